// What the tests of ground masses, foundations and layout data share.
#pragma once

#include "CalcConfigFixture.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanGroundMass.h"

namespace stavix::calctest {

// The test configuration with the bottom-depth parameter of ground units
// ("m", 1 decimal, 0 to 100).
inline StavixPtr<TSClass_Tolvan_Config> ConfigWithBottomDepth() {
  StavixPtr<TSClass_Tolvan_Config> config = BuildCalcConfig();
  TSClass_InputProperty* bottom =
      config->InputProperties()->AddProperty(kTolvanBottomDepthGUID, u"GMM_ZBOT", iptp_numeric);
  bottom->SetDescription(u"Bottom depth");
  TSClass_InputPropertyNumeric* n = bottom->NumericDefinitions();
  n->SetPropertyUnit(u"m");
  n->SetPropertyUnitGUID(kUnitMeter);
  n->SetPropertyUnitSystemGUIDs(kUnitSystemSI);
  n->SetDecimals(1);
  n->SetMinValue(0);
  n->SetMaxValue(100);
  return config;
}

}  // namespace stavix::calctest
