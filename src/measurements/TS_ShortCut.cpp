/*
 * Stores three modifier flags and a letter as properties 1 to 4, the same numbers that the
 * accessors read and write.
 */
#include "measurements/TS_ShortCut.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ShortCut, TS_Stavix)

void TSClass_ShortCut::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
}

bool TSClass_ShortCut::IsSameShortCut(const TSClass_ShortCut& other) const {
  return PropertiesEqualOneWay(this, &other) && PropertiesEqualOneWay(&other, this);
}

bool TSClass_ShortCut::IsValidCombination() const {
  const bool modifier = Shift() || Ctrl() || Alt();
  // Ctrl with K passes, and so does an entirely empty combination; K alone or Ctrl alone fails.
  return Letter().empty() ? !modifier : modifier;
}

}  // namespace stavix
