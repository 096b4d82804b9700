/*
 * Groups two layout lists of the same class under one parent, told apart by their child ident
 * alone: 1 for the query and 2 for its results. The header's accessors and the list's own caption
 * rely on these numbers, so they have to change together.
 */
#include "objectmanager/TS_FavouredQueryLayouts.h"

#include "core/StavixMessages.h"
#include "core/TS_Property.h"
#include "objectmanager/Q3_TC.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FavouredQueryLayouts, TS_Stavix)

// ----------------------------------------------------------------------------- a query's favourites

void TSClass_FavouredQueryLayouts::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_FavouredLayouts>(1);
  InitStavixClass<TSClass_FavouredLayouts>(2);
}

// The list class sets no help ID itself, so the parent passes its own on to both children,
// skipping one that does not exist.
void TSClass_FavouredQueryLayouts::InitHelpClassID() {
  SetHelpClassID(7816);
  for (TS_Stavix* list : {GetChild(1), GetChild(2)})
    if (list) list->SetHelpClassID(7816);
}

String TSClass_FavouredQueryLayouts::GetUserClassName() const { return GetMessage(1058); }
int32_t TSClass_FavouredQueryLayouts::GetClassImageIndex() const { return PR_Favoured; }

}  // namespace stavix
