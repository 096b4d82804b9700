/*
 * Registers the project store's classes after the model classes they build on, then loads the
 * message tables, all in one guarded step.
 */
#include "projectstore/ProjectStoreClasses.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "model/ModelClasses.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_DatabaseProjects.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

void AddProjectStoreClasses() {
  static std::once_flag once;
  // Concurrent callers wait until the first has finished; if a step throws, the flag stays unset
  // and the next call runs all steps again.
  std::call_once(once, [] {
    AddModelClasses();
    AddImplementedClass(TSClass_ProjectParams::StaticClassInfo());
    AddImplementedClass(TSClass_ProjectList::StaticClassInfo());
    AddImplementedClass(TSClass_DatabaseProject::StaticClassInfo());
    AddImplementedClass(TSClass_DatabaseProjects::StaticClassInfo());
    AddImplementedClass(TSClass_DatabaseProjectsCache::StaticClassInfo());
    AddDocumentArchiveClasses();
    EnsureMessageTablesLoaded();
  });
}

}  // namespace stavix
