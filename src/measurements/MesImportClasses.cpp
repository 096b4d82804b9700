/*
 * Registers the class infos of the measurement import, its options, links and search ids with the
 * class registry, in one guarded pass. The model classes and the import classes share that pass.
 */
#include "measurements/MesImportClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "measurements/TS_MesImportLegacy.h"
#include "measurements/TS_SMesImport.h"
#include "measurements/TS_SMesImportDefs.h"
#include "model/ModelClasses.h"

namespace stavix {

void AddMesImportClasses() {
  static std::once_flag once;
  // Threads that arrive during the first run wait until it is finished, so each caller returns
  // with the classes in place. If the run throws, the next call tries again.
  std::call_once(once, [] {
    AddModelClasses();
    // A new import class needs its entry here to be registered by this function.
    for (const TS_ClassInfo* c :
         {&TSClass_SMesImport::StaticClassInfo(), &TSClass_SMesImportDataSource::StaticClassInfo(),
          &TSClass_SMesImportDataSourceLDM::StaticClassInfo(), &TSClass_SMesImportMesPointLink::StaticClassInfo(),
          &TSClass_SMesImportParameterLink::StaticClassInfo(), &TSClass_SMesImportOptions::StaticClassInfo(),
          &TSClass_SMesImportOptionsValidation::StaticClassInfo(),
          &TSClass_SMesImportOptionsRecords::StaticClassInfo(), &TSClass_StringSearchID::StaticClassInfo(),
          &TSClass_StringSearchIDs::StaticClassInfo(), &TSClass_MesImport::StaticClassInfo(),
          &TSClass_MesImportOptions::StaticClassInfo(), &TSClass_MesImportParams::StaticClassInfo(),
          &TSClass_MesImportParam::StaticClassInfo(), &TSClass_MesImportInvids::StaticClassInfo(),
          &TSClass_MesImportInvidlist::StaticClassInfo(), &TSClass_MesImportInvid::StaticClassInfo()})
      AddImplementedClass(*c);
  });
}

}  // namespace stavix
