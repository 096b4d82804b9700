/*
 * Registers the object id, query and setting classes in the class registry, and finds the graphic
 * element an object belongs to.
 */
#include "layouts/LinkRequestValues.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_SLObjectID.h"
#include "layouts/TS_SLObjectIDs.h"
#include "layouts/TS_SLQLSettingParam.h"
#include "layouts/TS_SLQLSettingParams.h"
#include "layouts/TS_SLQueries.h"
#include "layouts/TS_SLQuery.h"
#include "layouts/TS_SLQueryParam.h"
#include "layouts/TS_SLQueryParams.h"

namespace stavix {

// The cast relies on GetParentClass answering an object of the class asked for; a null answer
// stays null.
TSClass_GraphicElementar* GetParentGraphicElementar(const TS_Stavix& object) {
  return static_cast<TSClass_GraphicElementar*>(object.GetParentClass(TSClass_GraphicElementar::StaticClassInfo()));
}

void AddLinkRequestValueClasses() {
  static std::once_flag once;
  // Repeated or simultaneous calls register once; a concurrent caller returns only after the
  // registration is complete.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SLObjectID::StaticClassInfo());
    AddImplementedClass(TSClass_SLObjectIDs::StaticClassInfo());
    AddImplementedClass(TSClass_SLQueryParam::StaticClassInfo());
    AddImplementedClass(TSClass_SLQueryParams::StaticClassInfo());
    AddImplementedClass(TSClass_SLQuery::StaticClassInfo());
    AddImplementedClass(TSClass_SLQueries::StaticClassInfo());
    AddImplementedClass(TSClass_SLQLSettingParam::StaticClassInfo());
    AddImplementedClass(TSClass_SLQLSettingParams::StaticClassInfo());
  });
}

}  // namespace stavix
