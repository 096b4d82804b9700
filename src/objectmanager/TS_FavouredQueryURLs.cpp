/*
 * Groups two link lists of one class under a query, ident 1 for the query and ident 2 for its
 * results, and registers the whole family of favourites classes. The idents must agree with the
 * header's accessors and with the caption test in the list class.
 */
#include "objectmanager/TS_FavouredQueryURLs.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "objectmanager/Q3_TC.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FavouredQueryURLs, TS_Stavix)

void TSClass_FavouredQueryURLs::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_FavouredURLs>(1);
  InitStavixClass<TSClass_FavouredURLs>(2);
}

void TSClass_FavouredQueryURLs::InitHelpClassID() {
  SetHelpClassID(7818);
  for (TS_Stavix* list : {GetChild(1), GetChild(2)})
    if (list) list->SetHelpClassID(7818);
}

String TSClass_FavouredQueryURLs::GetUserClassName() const { return GetMessage(5818); }
int32_t TSClass_FavouredQueryURLs::GetClassImageIndex() const { return PR_PortalServer; }

void AddFavouredClasses() {
  static std::once_flag once;
  // Later calls do nothing, and a thread arriving during the first call waits until all six
  // classes are registered. An exception would leave the flag unset, so that the next call tries
  // again.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_FavouredLayout::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredLayouts::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredURL::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredURLs::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredQueryLayouts::StaticClassInfo());
    AddImplementedClass(TSClass_FavouredQueryURLs::StaticClassInfo());
  });
}

}  // namespace stavix
