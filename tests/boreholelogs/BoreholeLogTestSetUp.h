#pragma once
// The start of every column test's set-up: messages in English, the class
// tables, the scale settings and the borehole log classes.
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_ScaleParams.h"

namespace stavix {

inline void PrepareBoreholeLogTests() {
  EnsureMessageTablesLoaded();
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  RegisterAllClassTables();
  AddScaleParamsClasses();
  AddBoreholeLogClasses();
}

}  // namespace stavix
