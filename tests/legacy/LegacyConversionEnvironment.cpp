/*
 * Fills the class registries, message tables and legacy stream readers that the conversion tests
 * share. All of it is state of the whole process and is set up by one function, which every test
 * may call.
 */
#include "LegacyConversionEnvironment.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "dictionaries/DictionaryClasses.h"
#include "graphics/TS_GraphicSign.h"
#include "legacy/TS_Legacy.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/MeasurementSystemLibraryClasses.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/ModelClasses.h"
#include "model/TS_SystemStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ProjectStoreClasses.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix::legacytest {

// Calling this again is cheap, as the once flag lets the work run a single time, even when several
// threads ask. Should a step throw, the flag stays unset and the next call starts from the first
// step again.
void PrepareLegacyConversion() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddModelClasses();
    AddProjectStoreClasses();
    AddDocumentArchiveClasses();
    AddDictionaryClasses();
    AddObjectsClasses();
    AddMeasurementDescriptionClasses();
    AddMeasurementCompListClasses();
    AddMeasurementMethodClasses();
    AddMeasurementSystemLibraryClasses();
    AddMeasurementInputMaskClasses();
    AddGraphicSignClasses();
    AddLayerQueryDefinitionClasses();
    AddQueryFieldAndSelectorClasses();
    AddQueryConfigClasses();
    AddQuerySingleQueryClasses();
    AddQuerySingleQueryListClasses();
    AddQueryTableAndResultClasses();
    AddQueryObjectQueryClasses();
    EnsureMessageTablesLoaded();
    // Structures that already exist are kept, so anything that refers to them stays valid.
    if (!SystemStructures()) CreateSystemStructures();
    AddLegacyClasses();
    RegisterLegacyStreamClasses();
  });
}

}  // namespace stavix::legacytest
