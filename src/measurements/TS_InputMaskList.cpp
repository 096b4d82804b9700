/*
 * Gives each list its string property and the child list that holds its entries.
 */
#include "measurements/TS_InputMaskList.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_InputMaskList, TS_Stavix)

void TSClass_InputMaskList::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StringList>(2);
}

}  // namespace stavix
