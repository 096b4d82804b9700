// The structure checks of a measurement description and of its data types:
// duplicate inventory types, data-type descriptors and names across all trees,
// duplicate parameter groups and parameter names inside each data type.
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgInvTypeTwice = 6835;
constexpr uint16_t kMsgDataTypeTwice = 6819;
constexpr uint16_t kMsgDataTypeNameTwice = 6822;
constexpr uint16_t kMsgStructureError = 6834;
constexpr uint16_t kMsgGroupTwice = 6843;
constexpr uint16_t kMsgParameterTwice = 8331;

// True when two items have texts equal under the comparison; the text of
// the later of the two, as that item writes it, goes to duplicate.
template <class Items, class Text, class Equal>
bool FindLaterDuplicate(const Items& items, Text text, Equal equal, String& duplicate) {
  for (size_t i = 1; i < items.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (equal(text(items[j]), text(items[i]))) {
        duplicate = text(items[i]);
        return true;
      }
  return false;
}

// The first item, in order, that another item repeats (case ignored): its
// index goes to index, the first other item's text, as that one writes it, to other.
template <class Items, class Text>
bool FindFirstWithDuplicate(const Items& items, Text text, size_t& index, String& other) {
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = 0; j < items.size(); ++j)
      if (j != i && SameText(text(items[i]), text(items[j]))) {
        index = i;
        other = text(items[j]);
        return true;
      }
  return false;
}

bool SameTextIgnoringCase(const String& a, const String& b) { return SameText(a, b); }
bool SameTextExactly(const String& a, const String& b) { return a == b; }

}  // namespace

void TSClass_MeasurementDataType::COMPLEX_CheckBasicDataTypeDefs() const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree) {
    if (TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups()) {
      std::vector<const TSClass_MeasurementParameterGroup*> list;
      for (int g = 0; g < groups->Count(); ++g) list.push_back(groups->Group(g));
      const auto descriptor = [](const TSClass_MeasurementParameterGroup* g) { return g->Descriptor(); };
      size_t index = 0;
      String other;
      if (FindFirstWithDuplicate(list, descriptor, index, other))
        throw EStavixError::CreateResFmt(kMsgGroupTwice, {other, list[index]->DisplayNameUILocalized()});
    }
    auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    dt->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, TDataTypeFieldListType::dtfltp_CompleteTable);
    std::vector<String> names;
    for (int f = 0; f < defs->Count(); ++f) names.push_back(defs->Field(f)->Field_Name());
    size_t index = 0;
    String other;
    if (FindFirstWithDuplicate(names, [](const String& s) { return s; }, index, other))
      throw EStavixError::CreateResFmt(kMsgParameterTwice, {other});
  }
}

void TSClass_MeasurementDataTypes::COMPLEX_CheckBasicDataTypeDefs() const {
  for (int i = 0; i < Count(); ++i) DataType(i)->COMPLEX_CheckBasicDataTypeDefs();
}

void TSClass_MeasurementDescription::DESCRIPTION_COMPLEX_CheckBasicDataTypeDefs() const {
  try {
    TSClass_MeasurementInvTypes* invTypes = GetInvTypes();
    std::vector<const TSClass_MeasurementInvType*> types;
    for (int i = 0; i < invTypes->Count(); ++i) types.push_back(invTypes->InvType(i));
    String duplicate;
    if (FindLaterDuplicate(types, [](const TSClass_MeasurementInvType* t) { return t->Descriptor(); },
                           SameTextIgnoringCase, duplicate))
      throw EStavixError::CreateResFmt(kMsgInvTypeTwice, {duplicate});

    // Every data type of every tree, roots in collection order, each tree in complex order.
    std::vector<const TSClass_MeasurementDataType*> all;
    TSClass_MeasurementDataTypes* dataTypes = GetDataTypes();
    for (int i = 0; i < dataTypes->Count(); ++i) dataTypes->DataType(i)->COMPLEX_GetPointer(all);
    if (FindLaterDuplicate(all, [](const TSClass_MeasurementDataType* d) { return d->Descriptor(); },
                           SameTextIgnoringCase, duplicate))
      throw EStavixError::CreateResFmt(kMsgDataTypeTwice, {duplicate});
    if (FindLaterDuplicate(all, [](const TSClass_MeasurementDataType* d) { return d->DisplayNameCLDefault(); },
                           SameTextExactly, duplicate))
      throw EStavixError::CreateResFmt(kMsgDataTypeNameTwice, {duplicate});

    dataTypes->COMPLEX_CheckBasicDataTypeDefs();
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, kMsgStructureError);
  }
}

}  // namespace stavix
