/*
 * Finds the layout element that a value object belongs to, first along its chain of parents and
 * then through the element the object itself names, and enters eight value classes in the class
 * registry. The untyped lookup is the typed one with its result widened to the base class.
 */
#include "graphics/LinkRequestValues.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SLObjectID.h"
#include "graphics/TS_SLObjectIDs.h"
#include "graphics/TS_SLQLSettingParam.h"
#include "graphics/TS_SLQLSettingParams.h"
#include "graphics/TS_SLQueries.h"
#include "graphics/TS_SLQuery.h"
#include "graphics/TS_SLQueryParam.h"
#include "graphics/TS_SLQueryParams.h"

namespace stavix {

TSClass_GraphicElementar* ParentGraphicElementar(const TS_Stavix& object) {
  if (TS_Stavix* element = object.GetParentClass(TSClass_GraphicElementar::StaticClassInfo()))
    return static_cast<TSClass_GraphicElementar*>(element);
  // the element that shows a section scene above
  TS_Stavix* handler = object.GetParentGraphicElementar();
  // The answer can be null or of another class, so both are tested before the downcast; either
  // case gives nullptr.
  return handler && handler->Is<TSClass_GraphicElementar>() ? static_cast<TSClass_GraphicElementar*>(handler)
                                                            : nullptr;
}

TS_Stavix* GetParentFrameInfoHandler(const TS_Stavix& object) { return ParentGraphicElementar(object); }

void AddLinkRequestValueClasses() {
  static std::once_flag once;
  // Later calls return without adding anything, and a thread that comes during the first call
  // waits until the list is complete.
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
