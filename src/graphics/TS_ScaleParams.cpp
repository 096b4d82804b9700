/*
 * Stores scale and elevation settings as numbered properties and derives the output scale and the
 * depth range from them. InitProperties creates the properties with their defaults, and
 * SetDefaults rewrites the former combined unit setting as a base unit plus a scale factor, the
 * form the calculations read. The angle group and AngleFactor live beside the properties and have
 * their own set-up, release and copy steps.
 */
#include "graphics/TS_ScaleParams.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ScaleParamsAngle, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ScaleParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MObjectFrameElevation, TS_Stavix)

void AddScaleParamsClasses() {
  // call_once lets several callers, also on different threads, ask for the registration while the
  // three classes are added a single time.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ScaleParamsAngle::StaticClassInfo());
    AddImplementedClass(TSClass_ScaleParams::StaticClassInfo());
    AddImplementedClass(TSClass_MObjectFrameElevation::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- scale parameters

void TSClass_ScaleParams::InitProperties() {
  inherited::InitProperties();
  // A default is written only when InitProperty returns true. The numbers and types here must
  // match those the accessors in the class use.
  if (InitProperty<TS_PropertyWord32>(1)) SetScale(100);
  if (InitProperty<TS_PropertyByte>(2)) SetAutoScale(true);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyReal>(5);
  InitProperty<TS_PropertyReal>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetAutoRange(true);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyReal>(9);
  InitProperty<TS_PropertyByte>(10);
  InitProperty<TS_PropertyString>(11);
  for (uint8_t id = 12; id <= 15; ++id) InitProperty<TS_PropertyByte>(id);
  if (InitProperty<TS_PropertyReal>(16)) SetScaleFactor(1.0);
  if (InitProperty<TS_PropertyByte>(17)) SetScaleUnitFactor(scuf_ignore);
  if (InitProperty<TS_PropertyByte>(18)) SetScaleBaseFactor(scbf_cm);
}

void TSClass_ScaleParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FAngleOptions = CreateRuntime<TSClass_ScaleParamsAngle>(this);
  AngleFactor = 1.0;
}

void TSClass_ScaleParams::FreeRuntimeFields() {
  FAngleOptions.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_ScaleParams::SetDefaults() {
  inherited::SetDefaults();
  switch (ScaleUnitFactor()) {
    case scuf_cmcm:
      SetScaleUnitFactor(scuf_ignore);
      return;
    case scuf_cmft:
    case scuf_inft:
    case scuf_mft:
      if (ScaleUnitFactor() == scuf_inft) SetScaleBaseFactor(scbf_in);
      if (ScaleUnitFactor() == scuf_mft) SetScaleBaseFactor(scbf_m);
      // The factor takes in the 30.48 centimetres of a foot: in/ft with factor 1 ends as base inch
      // and factor 30.48. Setting scuf_ignore afterwards keeps a second call from multiplying
      // again.
      SetScaleFactor(ScaleFactor() * 30.48);
      SetScaleUnitFactor(scuf_ignore);
      return;
    default:
      return;
  }
}

void TSClass_ScaleParams::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The cast gives null for a null source or another class, and AngleFactor then stays as it is.
  if (const auto* s = dynamic_cast<const TSClass_ScaleParams*>(source)) AngleFactor = s->AngleFactor;
}

String TSClass_ScaleParams::GetUserClassName() const { return GetMessage(1120); }

String TSClass_ScaleParams::ScaleUnitFactorName() const {
  switch (ScaleUnitFactor()) {
    case scuf_cmcm: return u"cm/cm";
    case scuf_cmft: return u"cm/ft";
    case scuf_inft: return u"in/ft";
    case scuf_mft: return u"m/ft";
    default: return String();
  }
}

String TSClass_ScaleParams::ScaleBaseFactorName() const {
  switch (ScaleBaseFactor()) {
    case scbf_m: return u"m";
    case scbf_in: return u"in";
    case scbf_ft: return u"ft";
    default: return u"cm";
  }
}

double TSClass_ScaleParams::BaseFactor() const {
  switch (ScaleBaseFactor()) {
    case scbf_m: return 100.0;
    case scbf_in: return 2.54;
    case scbf_ft: return 30.48;
    default: return 1.0;
  }
}

bool TSClass_ScaleParams::UseFactor() const {
  const double f = ScaleFactor();
  // A factor of zero, below zero or NaN fails this test, so RangeFinalTo never divides by zero.
  return f != 1.0 && f > 0.0;
}

double TSClass_ScaleParams::GraphicOutScale() const {
  const double scale = UseFactor() ? double(Scale()) * ScaleFactor() : double(Scale());
  // With Scale 100, factor 30.48 and base inch this is 3048 / 2.54 / 10000 = 0.12.
  return scale / BaseFactor() / 10000.0;
}

double TSClass_ScaleParams::RangeFinalTo() const { return UseFactor() ? RangeTo() / ScaleFactor() : RangeTo(); }

String TSClass_ScaleParamsAngle::GetUserClassName() const { return GetMessage(5821); }

// ----------------------------------------------------------------------------- elevation alignment

void TSClass_MObjectFrameElevation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyReal>(3);
}

String TSClass_MObjectFrameElevation::GetUserClassName() const { return GetMessage(4241); }

}  // namespace stavix
