// The inventory types of an object for a measurement data entry, and the
// choice list with the last choice preselected.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "objecttree/TS_MESEditInvType.h"

namespace stavix {

class TSClass_MESEditInvTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_MESEditInvTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MESEditInvType* Item(int i) const { return static_cast<TSClass_MESEditInvType*>(At(i)); }
  TSClass_MESEditInvType* Add();

  // Fills the list (caption and entry per line) and answers the index to
  // preselect from the last choice in the settings store; 0 for a list
  // without a stored choice, -1 for an empty one.
  int BuildList(std::vector<std::pair<String, TSClass_MESEditInvType*>>& list) const;
  // The first entry of that registration type / inventory type (exact), or none.
  TSClass_MESEditInvType* FindINVType(uint8_t mesPointRegType) const;
  TSClass_MESEditInvType* FindINVType(const String& invTypeDescriptor) const;
  // The inventory type of the first entry of the registration type; the
  // result stays as it was when there is none.
  void FindINVTypeDesc(uint8_t mesPointRegType, String& result) const;
};


}  // namespace stavix
