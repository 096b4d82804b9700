// A measurement description holding real data types and inventory types,
// enough for the data types' own look-ups through the description.
#pragma once

#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "measurements/MeasurementDataTypeClasses.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_SystemStructures.h"
#include "service/TS_StavixConfig.h"

namespace stavix::test {

// Stands in for a full measurement description: it is a TS_Stavix object and also answers the
// IMeasurementDescription calls that data types make to their owner. Its two lists are child
// objects told apart only by position, so create it through Make, which inserts both.
class DataTypeDescription : public TS_Stavix, public IMeasurementDescription {
 public:
  // The function-local static is built on the first call, and later calls return the same object.
  // The lambda is the factory that gives the class info a way to create an instance.
  static const TS_ClassInfo& StaticClassInfo() {
    static const TS_ClassInfo info{u"TestDataTypeDescription", GetStavixClass(kClassIdMeasurementDescription),
                                   []() -> TS_Stavix* { return new DataTypeDescription(); }, 0};
    return info;
  }
  static StavixPtr<DataTypeDescription> Make(TMESDescriptionType type) {
    auto p = TS_Stavix::CreateRoot(StaticClassInfo());
    auto* d = static_cast<DataTypeDescription*>(p.release());
    d->Type = type;
    // The order of the two inserts is fixed: InvTypes() reads child 0 and DataTypes() reads child
    // 1, both by an unchecked cast. Swapping them, or inserting something earlier, would make the
    // accessors treat one list as the other.
    d->Insert(TS_Stavix::CreateWithParent(TSClass_MeasurementInvTypes::StaticClassInfo(), d).release());
    d->Insert(TS_Stavix::CreateWithParent(TSClass_MeasurementDataTypes::StaticClassInfo(), d).release());
    return StavixPtr<DataTypeDescription>(d);
  }
  TSClass_MeasurementInvTypes* InvTypes() const { return static_cast<TSClass_MeasurementInvTypes*>(ObjectAt(0)); }
  TSClass_MeasurementDataTypes* DataTypes() const { return static_cast<TSClass_MeasurementDataTypes*>(ObjectAt(1)); }

  // Walks every root's tree in complex order, exact comparison.
  IMeasurementDataType* DATATYPE_COMPLEX_FindDataType(StringView descriptor) const override {
    // Roots are searched in list order and the first match wins, so of two data types with the
    // same descriptor the one under the earlier root is returned. Each root gets its own fresh
    // vector.
    for (int i = 0; i < DataTypes()->Count(); ++i) {
      std::vector<const TSClass_MeasurementDataType*> tree;
      DataTypes()->DataType(i)->COMPLEX_GetPointer(tree);
      // The tree holds const pointers while the interface returns a mutable one, hence the cast.
      for (const TSClass_MeasurementDataType* dt : tree)
        if (dt->Descriptor() == descriptor) return const_cast<TSClass_MeasurementDataType*>(dt);
    }
    return nullptr;
  }
  int32_t DATATYPE_COMPLEX_ResourceLanguageID(StringView) const override { return -1; }
  bool HasParentDatabase() const override { return InDatabase; }
  TMESDescriptionType GetDescriptionType() const override { return Type; }

  TSClass_MeasurementDataType* AddRoot(const String& descriptor) {
    TSClass_MeasurementDataType* dt = DataTypes()->AddDataType();
    dt->SetDescriptor(descriptor);
    return dt;
  }
  // The data types are given by descriptor only, appended in the order listed; no check is made
  // here that the description holds data types of those names.
  TSClass_MeasurementInvType* AddInvType(const String& descriptor, uint32_t options,
                                         std::initializer_list<const char16_t*> dataTypes) {
    TSClass_MeasurementInvType* t = InvTypes()->AddInvType();
    t->SetDescriptor(descriptor);
    t->SetOptions(options);
    for (const char16_t* d : dataTypes) t->DataTypes()->AddString(d);
    return t;
  }

  TMESDescriptionType Type = TMESDescriptionType::mesdest_NotDefined;
  bool InDatabase = false;
};

// A data-type group of that name under the data type, holding new sub data types.
inline TSClass_MeasurementDataTypeGroup* AddDataTypeGroup(TSClass_MeasurementDataType& owner, const String& name,
                                                          std::initializer_list<const char16_t*> subs) {
  // The collection hands back a general pointer; the cast holds because the class info passed in
  // is that of the group itself.
  auto* group = static_cast<TSClass_MeasurementDataTypeGroup*>(
      owner.MeasurementDataTypeGroups()->AddClassToCollection(TSClass_MeasurementDataTypeGroup::StaticClassInfo()));
  group->SetName(name);
  for (const char16_t* s : subs) group->MeasurementDataTypes()->AddDataType()->SetDescriptor(s);
  return group;
}

inline TSClass_MeasurementParameterGroup* AddParameterGroup(TSClass_MeasurementDataType& dt, const String& descriptor,
                                                            std::initializer_list<const char16_t*> fields) {
  TSClass_MeasurementParameterGroup* g = dt.MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(descriptor);
  // The long text derives from the field name, so a field "A" gets "A long"; the other settings
  // are the same for each field.
  for (const char16_t* f : fields) g->ParamDefs()->AddField(f, u"N", 10, 2, String(f) + u" long");
  return g;
}

class DataTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeasurementDataTypeClasses();
    EnsureMessageTablesLoaded();
    CreateSystemStructures();
  }
  // The hook outlives the single test, so it is cleared after each one; otherwise the next test
  // could start with the previous system description.
  void TearDown() override { MeasurementDescriptionHooks().SystemDescription = nullptr; }
};

// The nodes of a tree, one line each, indented by two blanks per level.
inline void DumpNodes(const TSClass_StavixTreeNodes* items, int level, std::vector<String>& lines) {
  if (!items) return;
  for (int i = 0; i < items->Count(); ++i) {
    const TSClass_StavixTreeNode* node = items->Node(i);
    // Depth sets the indent: a node at level 2 gets four blanks before its text.
    lines.push_back(String(size_t(level) * 2, u' ') + node->Text());
    // Recursing before the next sibling puts children directly below their parent. A node without
    // an item list ends the descent through the null check.
    DumpNodes(node->GetItems(), level + 1, lines);
  }
}
inline std::vector<String> Dump(const TSClass_StavixTree& tree) {
  std::vector<String> lines;
  DumpNodes(tree.GetItems(), 0, lines);
  return lines;
}

}  // namespace stavix::test
