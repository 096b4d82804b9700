// Operations of a measurement description on whole trees of complex data
// types: selection and joined record layouts (per caller), adding, deleting,
// extending and merging data types, updating a description from another,
// dropping unused data types and comparing two descriptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

#include "TreeViewTestSupport.h"
#include "DescriptionFixture.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/ComplexJoinPlan.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MeasurementDataTypeDiffs.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_FieldDef.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "service/TS_StavixConfig.h"

namespace stavix::test {
namespace {

using DT = TSClass_MeasurementDataType;

// A parameter group whose parameters name their group, as stored ones do.
TSClass_MeasurementParameterGroup* AddNamedGroup(DT& dt, const String& group, std::initializer_list<const char16_t*> fields) {
  TSClass_MeasurementParameterGroup* g = AddParameterGroup(dt, group, fields);
  for (int i = 0; i < g->ParamDefs()->Count(); ++i) {
    // Extending a data type looks up the destination group by this name, and a field whose group
    // is found nowhere is skipped, so it has to match the group's descriptor.
    g->ParamDefs()->Field(i)->SetField_Grp(group);
    // Numbering starts at 1 again in each group. The extension test derives its expected counts
    // from these numbers.
    g->ParamDefs()->Field(i)->SetField_Cnt(uint16_t(i + 1));
  }
  return g;
}

// Asks for the parameters only, so the identity fields do not appear, and neither do the
// parameters of sub data types. The order is group by group, which lets a test see into which
// group a new parameter went.
std::vector<String> FieldNames(const DT& dt) {
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, TDataTypeFieldListType::dtfltp_ParametersOnly);
  std::vector<String> names;
  for (int i = 0; i < defs->Count(); ++i) names.push_back(defs->Field(i)->Field_Name());
  return names;
}

// Uses the same field list as FieldNames, so entries at the same index belong to the same
// parameter. A parameter that was never given an id shows as 0.
std::vector<uint32_t> ParamIDs(const DT& dt) {
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, TDataTypeFieldListType::dtfltp_ParametersOnly);
  std::vector<uint32_t> ids;
  for (int i = 0; i < defs->Count(); ++i) ids.push_back(defs->Field(i)->Param_ID());
  return ids;
}

// Looks at the top level only. A sub data type such as W02 is absent here even when it exists, so
// tests of whole trees use INFO_COMPLEX_GetDescriptors or FindDataType instead.
std::vector<String> RootDescriptors(const TSClass_MeasurementDescription& d) {
  std::vector<String> out;
  for (int i = 0; i < d.GetDataTypes()->Count(); ++i) out.push_back(d.GetDataTypes()->DataType(i)->Descriptor());
  return out;
}

// Gives one line per inventory type, such as "PRB: W01 W02 W03 B01". The order of the data types
// is kept, so the tests also fix where new entries are placed.
std::vector<String> InvTypeLists(const TSClass_MeasurementDescription& d) {
  std::vector<String> out;
  for (int i = 0; i < d.GetInvTypes()->Count(); ++i) {
    const TSClass_MeasurementInvType* t = d.GetInvTypes()->InvType(i);
    String line = t->Descriptor() + u":";
    for (const String& s : t->DataTypes()->GetItems()) line += u" " + s;
    out.push_back(line);
  }
  return out;
}

// Adds a third level to the standard trees: W01 holds W02 and W03, and W02 then holds W04. Only
// with that depth can depth-first order be told from level order. The fixtures for adding data
// types and for the system library build on it.
class DescriptionComplexTest : public DescriptionTest {
 protected:
  // The standard description, W02 with a sub data type W04 of its own, and
  // every parameter knowing its group.
  void BuildDeep() {
    BuildStandard();
    for (int i = 0; i < d->GetDataTypes()->Count(); ++i) {
      std::vector<DT*> tree;
      // Collects the data types of the tree as pointers, so that the parameters of W02 and W03 get
      // their group name too, not only those of the roots.
      d->GetDataTypes()->DataType(i)->COMPLEX_GetPointer(tree);
      for (DT* dt : tree) {
        TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
        for (int g = 0; g < groups->Count(); ++g)
          for (int f = 0; f < groups->Group(g)->ParamDefs()->Count(); ++f)
            groups->Group(g)->ParamDefs()->Field(f)->SetField_Grp(groups->Group(g)->Descriptor());
      }
    }
    // W04 can be added after the loop because AddNamedGroup sets the group names of its fields
    // itself.
    DT* w02 = d->FindDataType(u"W02");
    TSClass_MeasurementDataTypeGroup* g = AddDataTypeGroup(*w02, u"Detail", {u"W04"});
    AddNamedGroup(*g->MeasurementDataTypes()->DataType(0), u"W04", {u"FE"});
  }
};

// ================================================================ selection and join

TEST_F(DescriptionComplexTest, TheTreeShowsAGroupsDataTypesInOrder) {
  BuildStandard();
  auto* ions = static_cast<TSClass_MeasurementDataTypeGroup*>(
      d->FindDataType(u"W01")->MeasurementDataTypeGroups()->At(0));
  TSE_MemoryTreeViewHandler view;
  ions->TreeViewUI_AddRootClassTree(&view);
  const TSE_TreeNode* root = view.Root.FirstChild();
  // Has to end the test when nothing was added, since the next line reads through the pointer.
  ASSERT_NE(root, nullptr);
  std::vector<TS_Stavix*> shown;
  // Keeps the objects themselves, so the comparison asks for the very data types of the
  // description in their order, not for equal captions.
  for (const auto& child : root->Children) shown.push_back(child->Data);
  EXPECT_EQ(shown, (std::vector<TS_Stavix*>{d->FindDataType(u"W02"), d->FindDataType(u"W03")}));
  // Done while the view still exists: it is a local of this test, whereas the group lives on in
  // the description.
  ions->TreeViewUI_ClearConnection();
}

using treetest::ShownBelow;

TEST_F(DescriptionComplexTest, TheTreeShowsADataTypesPartsByKindAndComparison) {
  BuildStandard();
  TSClass_MeasurementDataType* w01 = d->FindDataType(u"W01");  // one data-type group
  TSClass_MeasurementDataType* b01 = d->FindDataType(u"B01");  // none
  using V = std::vector<TS_Stavix*>;
  // A database's own description: parameter groups, then the groups.
  d->DescriptionType = TMESDescriptionType::mesdest_DBDefault;
  EXPECT_EQ(ShownBelow(*w01), (V{w01->MeasurementParameterGroups(), w01->MeasurementDataTypeGroups()}));
  // B01 has no data type groups, yet outside a comparison its empty group list is shown. The same
  // list is missing from the expectation below, once the comparison is on.
  EXPECT_EQ(ShownBelow(*b01), (V{b01->MeasurementParameterGroups(), b01->MeasurementDataTypeGroups()}));
  // In a comparison an empty group list is left out; the description shows its data types.
  EXPECT_TRUE(ShownBelow(*d).empty());
  // The comparison state is set on each object by itself, here on the description and on B01; the
  // parameter group further down still shows nothing until it is marked too.
  d->Compare_StavixCompareNeeded();
  b01->Compare_StavixCompareNeeded();
  EXPECT_EQ(ShownBelow(*b01), V{b01->MeasurementParameterGroups()});
  EXPECT_EQ(ShownBelow(*d), V{d->GetDataTypes()});
  // A parameter group lists its parameters only in a comparison.
  TS_Stavix* group = b01->MeasurementParameterGroups()->ObjectAt(0);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(ShownBelow(*group).empty());
  group->Compare_StavixCompareNeeded();
  auto* paramGroup = static_cast<TSClass_MeasurementParameterGroup*>(group);
  EXPECT_EQ(ShownBelow(*group), V{paramGroup->ParamDefs()->ObjectAt(0)});
  // The comparison state is cleared on all three objects before the description type changes, so
  // that the lists expected below depend on the type and the option alone.
  group->Compare_StavixCompareClear();
  b01->Compare_StavixCompareClear();
  d->Compare_StavixCompareClear();
  // The system description adds programs, comparison lists (with the
  // option), formulas and plausibilities.
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  EXPECT_EQ(ShownBelow(*w01), (V{w01->MeasurementParameterGroups(), w01->MesPrograms(), w01->CalcFormulas(),
                            w01->Plausibilities(), w01->MeasurementDataTypeGroups()}));
  // Option 0 is what brings in the comparison lists; they take their place between the programs
  // and the formulas, not at the end.
  w01->SetOption(0, true);
  EXPECT_EQ(ShownBelow(*w01), (V{w01->MeasurementParameterGroups(), w01->MesPrograms(), w01->CompareLists(),
                            w01->CalcFormulas(), w01->Plausibilities(), w01->MeasurementDataTypeGroups()}));
  // A list group shows its lists.
  TSClass_CompListGroup* lists = w01->CompareLists()->AddGroup(u"Limits");
  TSClass_CompList* first = lists->AddList(u"A", u"a");
  TSClass_CompList* second = lists->AddList(u"B", u"b");
  EXPECT_EQ(ShownBelow(*lists), (V{first, second}));
}

TEST_F(DescriptionComplexTest, ComplexListAddsTheAncestorsOnce) {
  BuildDeep();
  struct Case {
    std::vector<String> list, expected;
  } cases[] = {
      {{u"W04"}, {u"W04", u"W01", u"W02"}},
      {{u"W03", u"B01"}, {u"W03", u"B01", u"W01"}},
      {{u"W04", u"W03"}, {u"W04", u"W03", u"W01", u"W02"}},
      {{u"W01"}, {u"W01"}},           // the subs of a selected root are not selected
      {{u"XXX", u"w04"}, {u"XXX", u"w04"}},  // unknown, and descriptors compare exactly
      {{}, {}},
  };
  for (Case& c : cases) {
    // The call extends the list it is given, so it works on a copy and the row keeps its input for
    // the failure text. Ancestors go behind the whole selection, from the root down: W04 gives
    // W04, W01, W02. For W04 and W03 the shared root W01 is added once.
    std::vector<String> list = c.list;
    d->COMPLEX_CreateComplexList(list);
    EXPECT_EQ(list, c.expected) << ToUtf8(c.list.empty() ? String() : c.list[0]);
  }
}

TEST_F(DescriptionComplexTest, JoinedLayoutOfARootAndOneSelectedSub) {
  BuildDeep();
  const DT& r = *d->FindDataType(u"W01");
  const DT& s = *d->FindDataType(u"W03");
  auto layout = [](const DT& dt) {
    auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, TDataTypeFieldListType::dtfltp_CompleteTable);
    return defs;
  };
  // Counts both layouts on their own first, so the joined positions can be expressed through n and
  // m. W03 has the eight identity fields and CL, which makes 9.
  const int n = layout(r)->Count(), m = layout(s)->Count();
  ASSERT_EQ(n, 10);  // eight identity fields, PH and LF
  ASSERT_EQ(m, 9);

  TComplexJoinPlan plan;
  std::vector<String> roots{u"B01"};
  // Selecting W03 brings in its root W01, which is added to the roots. B01 stands in that list
  // already but is not selected, so the plan holds nothing for it, as checked further down.
  d->COMPLEX_PrepareJoin({u"W03"}, roots, plan);
  EXPECT_EQ(roots, (std::vector<String>{u"B01", u"W01"}));  // appended, not emptied
  const TSClass_FieldDefs& joined = *plan.Find(r)->ComplexStructure->FieldDefs();
  ASSERT_EQ(joined.Count(), n + m);
  // Both parts contain the same identity fields, so each joined name carries its data type's
  // descriptor; otherwise INVID would occur twice.
  EXPECT_EQ(joined.Field(0)->Field_Name(), u"W01:INVID");
  EXPECT_EQ(joined.Field(n - 1)->Field_Name(), u"W01:LF");
  EXPECT_EQ(joined.Field(n)->Field_Name(), u"W03:INVID");
  EXPECT_EQ(joined.Field(n + m - 1)->Field_Name(), u"W03:CL");
  // Positions are zero-based and the end is inclusive: W01 takes 0 to 9 and W03 takes 10 to 18.
  // The smpID moves with the start, from 2 to 10 + 2 = 12. The parentSMPID is 6 in both rows, so
  // no start is added to it for W03.
  struct Expect {
    const DT* dt;
    int32_t start, end, smpID, parentSMPID;
  } expects[] = {{&r, 0, n - 1, 2, 6}, {&s, n, n + m - 1, n + 2, 6}};
  for (const Expect& e : expects) {
    const TComplexDataTypeJoin* j = plan.Find(*e.dt);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->DataTypeStart, e.start) << ToUtf8(e.dt->Descriptor());
    EXPECT_EQ(j->DataTypeEnd, e.end) << ToUtf8(e.dt->Descriptor());
    EXPECT_EQ(j->DataTypeSMPID, e.smpID) << ToUtf8(e.dt->Descriptor());
    EXPECT_EQ(j->DataTypeParentSMPID, e.parentSMPID) << ToUtf8(e.dt->Descriptor());
  }
  EXPECT_TRUE(plan.Find(r)->HasSelectedSubs);
  EXPECT_FALSE(plan.Selected(*d->FindDataType(u"W02")));
  EXPECT_EQ(plan.Find(*d->FindDataType(u"B01")), nullptr);
  // the shared data types keep no join state of the call
  EXPECT_FALSE(r.ComplexDataTypeJoin->Selected);
  EXPECT_EQ(r.ComplexDataTypeJoin->ComplexStructure->FieldDefs()->Count(), 0);

  // a later join of the root alone: its own layout; the subs flag stays set
  roots.clear();
  // The same plan is used again on purpose. W01's layout must be built anew with 10 fields, not
  // appended to the 19 from before, and W03 must lose its selection.
  d->COMPLEX_PrepareJoin({u"W01"}, roots, plan);
  EXPECT_EQ(plan.Find(r)->ComplexStructure->FieldDefs()->Count(), n);
  EXPECT_TRUE(plan.Find(r)->HasSelectedSubs);
  EXPECT_FALSE(plan.Selected(s));

  // a second level: W04 joins after W02, depth first
  TComplexJoinPlan deep;
  roots.clear();
  // W04 is named before W03 and W02 not at all, yet the layout follows the tree: W01 at 0 to 9,
  // W02 at 10 to 18, W04 at 19 to 27 and W03 at 28 to 36, 37 fields together. W02 comes in as the
  // parent of W04.
  d->COMPLEX_PrepareJoin({u"W04", u"W03"}, roots, deep);
  const TSClass_FieldDefs& all = *deep.Find(r)->ComplexStructure->FieldDefs();
  const int w02 = layout(*d->FindDataType(u"W02"))->Count(), w04 = layout(*d->FindDataType(u"W04"))->Count();
  EXPECT_EQ(all.Count(), n + w02 + w04 + m);
  EXPECT_EQ(deep.Find(*d->FindDataType(u"W04"))->DataTypeStart, n + w02);
  EXPECT_EQ(deep.Find(s)->DataTypeStart, n + w02 + w04);
  EXPECT_EQ(all.Field(n + w02)->Field_Name(), u"W04:INVID");
}

// Readers preparing joins over one description at the same time each get their own layout.
TEST_F(DescriptionComplexTest, JoinsOfParallelReadersDoNotMeet) {
  BuildDeep();
  const TSClass_MeasurementDescription& shared = *d;
  // One counter per thread. Each thread writes only its own element, so no lock is needed, and the
  // counters are read after all threads are joined.
  std::vector<int> faults(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      const std::vector<String> lists[] = {{u"W03"}, {u"W04"}, {u"W01"}};
      const int expected[] = {19, 28, 10};  // W01 + W03, W01 + W02 + W04, W01
      for (int i = 0; i < 300; ++i) {
        // Shifts the choice by the thread number, so different selections run side by side: in the
        // first round thread 0 joins W03, thread 1 W04 and thread 2 W01. All three use the data
        // type W01, where a layout shared between calls would show up as a wrong count.
        const int k = (i + t) % 3;
        TComplexJoinPlan plan;
        std::vector<String> roots;
        shared.COMPLEX_PrepareJoin(lists[k], roots, plan);
        const TComplexDataTypeJoin* j = plan.Find(*shared.FindDataType(u"W01"));
        // The null test comes first because the count is read through j. One root is expected in
        // each case, as all three selections lie in the tree of W01.
        if (!j || j->ComplexStructure->FieldDefs()->Count() != expected[k] || roots.size() != 1) ++faults[size_t(t)];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(faults, std::vector<int>(8, 0));
}

// ================================================================ adding and deleting

class AddDataTypeTest : public DescriptionComplexTest {
 protected:
  void SetUp() override {
    DescriptionComplexTest::SetUp();
    source = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    // BuildDeep always fills the member d. The new description is therefore put in its place for
    // the build and swapped back afterwards, which leaves the trees in source and d as the project
    // that receives them.
    std::swap(source, d);  // build the standard trees in the source
    BuildDeep();
    std::swap(source, d);
    DT* w01 = source->FindDataType(u"W01");
    // Both the root W01 and its sub data type W02 get an active formula, because adding treats
    // them differently: only the root's formulas are switched off in the copy.
    w01->CalcFormulas()->AddFormula(u"F", u"PH*2", u"LF")->SetActive(true);
    source->FindDataType(u"W02")->CalcFormulas()->AddFormula(u"G", u"CA", u"CA")->SetActive(true);
    // the project already holds a data type with ids up to 50007
    DT* own = AddRoot(u"X01", u"Own");
    AddNamedGroup(*own, u"X01", {u"Q"});
    // Sets the highest id of the project, so the first new parameter must get 50008.
    own->MESPARAM_DATTYPE_FindFieldDef(u"Q")->SetParam_ID(50007);
    // PRB exists in both descriptions with different data types, while GWM exists only in the
    // source. This covers both an inventory type that is extended and one that is copied.
    AddInvType(u"PRB", 3, {u"X01"});
  }
  // The description that data types are copied from. The tests also check that it stays unchanged.
  StavixPtr<TSClass_MeasurementDescription> source;
};

TEST_F(AddDataTypeTest, ACopyOfTheTreeWithNewIdsInactiveFormulasAndItsInventoryTypes) {
  DT* added = d->DATATYPE_COMPLEX_AddDataType(*source, *source->FindDataType(u"W01"), {u"PRB"}, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(RootDescriptors(*d), (std::vector<String>{u"X01", u"W01"}));
  // ids go on after the description's highest, through the whole tree
  EXPECT_EQ(ParamIDs(*added), (std::vector<uint32_t>{50008, 50009}));
  EXPECT_EQ(ParamIDs(*d->FindDataType(u"W02")), std::vector<uint32_t>{50010});
  EXPECT_EQ(ParamIDs(*d->FindDataType(u"W04")), std::vector<uint32_t>{50011});
  EXPECT_EQ(ParamIDs(*d->FindDataType(u"W03")), std::vector<uint32_t>{50012});
  // the copy's own formulas are off, its sub data types' stay as they were
  EXPECT_FALSE(added->CalcFormulas()->HasActiveFormulas());
  EXPECT_TRUE(d->FindDataType(u"W02")->CalcFormulas()->HasActiveFormulas());
  EXPECT_TRUE(source->FindDataType(u"W01")->CalcFormulas()->HasActiveFormulas());
  // PRB gains W01 and its tree in complex order (W04 too, which the source's
  // PRB lacks); GWM comes over and gets W04 as well
  EXPECT_EQ(InvTypeLists(*d), (std::vector<String>{u"PRB: X01 W01 W02 W04 W03", u"GWM: W01 W02 W03 W04"}));
  // the source is untouched
  EXPECT_EQ(source->FindDataType(u"W01")->MESPARAM_DATTYPE_FindFieldDef(u"PH")->Param_ID(), 0u);
}

TEST_F(AddDataTypeTest, SelectedFieldsAndAnotherDestinationList) {
  // Works as a filter by name on the source's parameters; passing nullptr instead takes all of
  // them.
  const std::vector<String> selected{u"LF"};
  DT* added = d->DATATYPE_COMPLEX_AddDataType(*source, *source->FindDataType(u"B01"), {}, &selected);
  EXPECT_EQ(FieldNames(*added), std::vector<String>{});  // B01's only parameter WG is not selected
  // A group that loses all its parameters to the filter is not kept as an empty group.
  EXPECT_EQ(added->MeasurementParameterGroups()->Count(), 0);
  DT* w01 = d->DATATYPE_COMPLEX_AddDataType(*source, *source->FindDataType(u"W01"), {}, &selected);
  EXPECT_EQ(FieldNames(*w01), std::vector<String>{u"LF"});
  EXPECT_EQ(FieldNames(*d->FindDataType(u"W02")), std::vector<String>{u"CA"});  // only the root is reduced

  // into a group's list: the highest id is still this description's
  auto* group = AddDataTypeGroup(*d->FindDataType(u"X01"), u"More", {});
  DT* sub = d->DATATYPE_COMPLEX_AddDataType(*group->MeasurementDataTypes(), *source, *source->FindDataType(u"W03"),
                                            {}, nullptr);
  EXPECT_EQ(sub->INFO_GetParentDataType(), d->FindDataType(u"X01"));
  // The new id equals the highest of the whole description, read after the call. Counting only
  // within the group's own list, which was empty, would have begun again and collided with ids in
  // use.
  EXPECT_EQ(ParamIDs(*sub), std::vector<uint32_t>{d->COMPLEX_PARAMID_GetLast()});
  EXPECT_GT(ParamIDs(*sub)[0], 50009u);
}

TEST_F(DescriptionComplexTest, DeletingARootDataTypeTakesItsTreeAndItsInventoryListings) {
  struct Case {
    const char16_t* descriptor;
    std::vector<String> roots, invTypes;
  } cases[] = {
      {u"W01", {u"B01"}, {u"PRB: B01"}},  // GWM is left without data types and goes
      {u"B01", {u"W01"}, {u"PRB: W01 W02 W03", u"GWM: W01 W02 W03"}},
      {u"W02", {u"W01", u"B01"}, {u"PRB: W01 W02 W03 B01", u"GWM: W01 W02 W03"}},  // a sub data type: nothing
      {u"w01", {u"W01", u"B01"}, {u"PRB: W01 W02 W03 B01", u"GWM: W01 W02 W03"}},  // exact descriptors only
      {u"", {u"W01", u"B01"}, {u"PRB: W01 W02 W03 B01", u"GWM: W01 W02 W03"}},
  };
  for (const Case& c : cases) {
    // Every row starts from a new standard description, so that no row sees the deletions of the
    // one before.
    d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    BuildStandard();
    // Only a root descriptor has an effect. For W01 the list of PRB, "W01 W02 W03 B01", loses the
    // whole tree and keeps B01; for B01 it loses that single entry.
    d->DATATYPE_COMPLEX_DeleteDataType(c.descriptor);
    EXPECT_EQ(RootDescriptors(*d), c.roots) << ToUtf8(c.descriptor);
    EXPECT_EQ(InvTypeLists(*d), c.invTypes) << ToUtf8(c.descriptor);
  }
}

TEST_F(DescriptionComplexTest, RemovingDataTypesAnObjectTypeDoesNotUse) {
  BuildStandard();
  AddRoot(u"C01", u"Unused");
  // C01 is listed in PRB, which also holds data types that stay, and in FLT, which holds nothing
  // else. So one list must shrink and the other must vanish.
  d->GetInvTypes()->InvType(0)->DataTypes()->AddString(u"C01");
  AddInvType(u"FLT", 8, {u"C01"});
  auto definitions = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* bor = definitions->ObjectTypes()->AddObjectType(u"BOR", u"Borehole", 0);
  auto* s = static_cast<TSClass_TableStructure*>(
      definitions->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  s->Description()->SetTab_Desc(u"BHEAD");
  s->Description()->SetTab_Type(1);
  // Closes the chain that decides what is used: the object type BOR names the table BHEAD, the
  // structure described as BHEAD names GWM, and GWM lists W01, W02 and W03. B01 and C01 are not
  // reached this way and go.
  s->Description()->SetTab_InvestigationType(u"GWM");
  bor->TableNames()->AddString(u"BHEAD");
  d->DESCRIPTION_RemoveUselessDataTypes(*definitions, u"BOR");
  EXPECT_EQ(RootDescriptors(*d), std::vector<String>{u"W01"});
  // the inventory types drop what is gone; FLT is left with nothing and goes
  EXPECT_EQ(InvTypeLists(*d), (std::vector<String>{u"PRB: W01 W02 W03", u"GWM: W01 W02 W03"}));
}

// ================================================================ extending and merging

TEST_F(DescriptionComplexTest, ExtendingTakesMissingParametersIntoTheirGroups) {
  BuildDeep();
  // Makes 60 the highest id of the description, so the four new parameters get 61 to 64. WG is
  // already there and keeps its 0.
  d->FindDataType(u"W02")->MESPARAM_DATTYPE_FindFieldDef(u"CA")->SetParam_ID(60);
  auto sourceDescription = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  DT* src = sourceDescription->GetDataTypes()->AddDataType();
  src->SetDescriptor(u"B01");
  AddNamedGroup(*src, u"B01", {u"WG", u"GL", u"WN"});    // WG exists
  AddNamedGroup(*src, u"NEW", {u"K1", u"K2"});           // a group the destination lacks
  // Differs from the position in the group, so the test can see that the source's number is used
  // and not a fresh count.
  src->MESPARAM_DATTYPE_FindFieldDef(u"K2")->SetField_Cnt(9);
  src->MeasurementParameterGroups()->Group(1)->SetDisplayNameCLDefault(u"New group");
  DT& b01 = *d->FindDataType(u"B01");
  auto added = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // Without a selection all parameters of the source are candidates. The last argument collects
  // those really added, with their new ids, so WG is not among them.
  d->DATATYPE_COMPLEX_ExtendDataType(*src, b01, nullptr, added.get());
  EXPECT_EQ(FieldNames(b01), (std::vector<String>{u"WG", u"GL", u"WN", u"K1", u"K2"}));
  EXPECT_EQ(ParamIDs(b01), (std::vector<uint32_t>{0, 61, 62, 63, 64}));
  struct Cnt {
    const char16_t* name;
    uint16_t cnt;
  } counts[] = {{u"GL", 3}, {u"WN", 4}, {u"K1", 2}, {u"K2", 10}};
  // Each expected number is the source's own plus one: GL 2 to 3, WN 3 to 4, K1 1 to 2 and K2 9 to
  // 10.
  for (const Cnt& c : counts) EXPECT_EQ(b01.MESPARAM_DATTYPE_FindFieldDef(c.name)->Field_Cnt(), c.cnt) << ToUtf8(c.name);
  TSClass_MeasurementParameterGroup* copied = b01.MeasurementParameterGroups()->GROUPS_FindGroup(u"NEW");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->DisplayNameCLDefault(), u"New group");
  ASSERT_EQ(added->Count(), 4);
  EXPECT_EQ(added->Field(3)->Param_ID(), 64u);

  // selected fields: one whose group exists nowhere is skipped, one already present too
  auto selected = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  selected->AddField(u"Z1", u"N", 10, 2, u"z")->SetField_Grp(u"NOWHERE");
  selected->AddField(u"WG", u"N", 10, 2, u"w")->SetField_Grp(u"B01");
  // Z2 does not exist in src, yet it is added: the fields are taken from this list itself, which
  // is not a filter on the source.
  selected->AddField(u"Z2", u"N", 10, 2, u"z")->SetField_Grp(u"B01");
  d->DATATYPE_COMPLEX_ExtendDataType(*src, b01, selected.get(), nullptr);
  // Z2 was added last but belongs to the group B01, so it is listed before K1 and K2 of the group
  // NEW.
  EXPECT_EQ(FieldNames(b01), (std::vector<String>{u"WG", u"GL", u"WN", u"Z2", u"K1", u"K2"}));
  EXPECT_EQ(b01.MESPARAM_DATTYPE_FindFieldDef(u"Z2")->Param_ID(), 65u);
}

TEST_F(DescriptionComplexTest, MergingTreesByGroupGUIDAndSubDescriptor) {
  BuildDeep();
  DT& w01 = *d->FindDataType(u"W01");
  auto* ions = static_cast<TSClass_MeasurementDataTypeGroup*>(w01.MeasurementDataTypeGroups()->At(0));
  // The source's group gets the same GUID but another name, so a match by name would create a
  // second group instead of merging into this one.
  ions->SetGUID(u"{IONS}");
  // the source: W01 with a new parameter; Ions with W02 (a new parameter) and
  // a new W05; a new group with W06
  auto sourceDescription = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  DT* s = sourceDescription->GetDataTypes()->AddDataType();
  s->SetDescriptor(u"W01");
  AddNamedGroup(*s, u"W01", {u"PH", u"O2"});
  TSClass_MeasurementDataTypeGroup* sIons = AddDataTypeGroup(*s, u"Ions (new name)", {u"W02", u"W05"});
  sIons->SetGUID(u"{IONS}");
  AddNamedGroup(*sIons->MeasurementDataTypes()->DataType(0), u"W02", {u"CA", u"MG"});
  AddNamedGroup(*sIons->MeasurementDataTypes()->DataType(1), u"W05", {u"SO4"});
  // A sub data type that is missing in the destination is copied whole and keeps this id. It is
  // not numbered anew, unlike parameters that are added to an existing data type.
  sIons->MeasurementDataTypes()->DataType(1)->MESPARAM_DATTYPE_FindFieldDef(u"SO4")->SetParam_ID(7);
  TSClass_MeasurementDataTypeGroup* gas = AddDataTypeGroup(*s, u"Gases", {u"W06"});
  gas->SetGUID(u"{GAS}");
  TSClass_MeasurementInvType* prb = sourceDescription->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->DataTypes()->AddString(u"W01");

  d->DESCRIPTION_COMPLEX_UpdateDataType(*sourceDescription, *s, w01, {});
  EXPECT_EQ(FieldNames(w01), (std::vector<String>{u"PH", u"LF", u"O2"}));
  EXPECT_EQ(FieldNames(*d->FindDataType(u"W02")), (std::vector<String>{u"CA", u"MG"}));
  std::vector<String> tree;
  w01.INFO_COMPLEX_GetDescriptors(tree);
  // W05 is placed behind W03 in the matched group, and W06 follows with its new group. W04, which
  // the source does not have, stays below W02.
  EXPECT_EQ(tree, (std::vector<String>{u"W01", u"W02", u"W04", u"W03", u"W05", u"W06"}));
  EXPECT_EQ(ions->Name(), u"Ions");  // a matched group keeps its own name
  EXPECT_EQ(d->FindDataType(u"W05")->MESPARAM_DATTYPE_FindFieldDef(u"SO4")->Param_ID(), 7u);  // copied as it is
  // the inventory types listing W01 list the new sub data types too
  EXPECT_EQ(InvTypeLists(*d), (std::vector<String>{u"PRB: W01 W02 W03 B01 W04 W05 W06", u"GWM: W01 W02 W03 W04 W05 W06"}));
}

TEST_F(DescriptionComplexTest, UpdatingADescriptionMergesAddsAndCopiesTheDictionariesItUses) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("stavix_cplx_" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart; leftovers under the same name are removed, because
  // the test later asks whether the folder "to" is empty.
  fs::remove_all(dir);
  fs::create_directories(dir / "from");
  fs::create_directories(dir / "to");
  BuildStandard();
  auto sourceDescription = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  DT* b01 = sourceDescription->GetDataTypes()->AddDataType();
  // B01 exists in both descriptions and is merged, C01 is missing and is added, and W01 is not in
  // the source and must stay as it is.
  b01->SetDescriptor(u"B01");
  AddNamedGroup(*b01, u"B01", {u"WG", u"KF"});
  DT* c01 = sourceDescription->GetDataTypes()->AddDataType();
  c01->SetDescriptor(u"C01");
  AddNamedGroup(*c01, u"C01", {u"SOIL"});
  c01->MESPARAM_DATTYPE_FindFieldDef(u"SOIL")->SetField_Dic(u"BODEN");

  auto from = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  auto to = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  d->DESCRIPTION_SYSTEM_Update(*sourceDescription, *from, *to, FromUtf8((dir / "from").string() + "/"),
                               FromUtf8((dir / "to").string() + "/"));
  EXPECT_EQ(RootDescriptors(*d), (std::vector<String>{u"W01", u"B01", u"C01"}));
  EXPECT_EQ(FieldNames(*d->FindDataType(u"B01")), (std::vector<String>{u"WG", u"KF"}));
  EXPECT_GE(d->FindDataType(u"C01")->MESPARAM_DATTYPE_FindFieldDef(u"SOIL")->Param_ID(), 50001u);
  // a dictionary is used: the destination registration is written into its folder
  EXPECT_FALSE(fs::is_empty(dir / "to"));
  fs::remove_all(dir);
}

// ================================================================ adding to the system library

class SystemConfigurationTest : public AddDataTypeTest {
 protected:
  void SetUp() override {
    AddDataTypeTest::SetUp();
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("stavix_cplxcfg_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "SYSLIB");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the configuration is created from the folder.
    std::ofstream(dir_ / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (dir_ / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
  }
  void TearDown() override {
    // The configuration is released before its folder is deleted; the steps run in the reverse
    // order of SetUp.
    FreeStavixConfig();
    std::filesystem::remove_all(dir_);
    AddDataTypeTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(SystemConfigurationTest, TheAddedDataTypeIsWrittenOrTakenBack) {
  d->DATATYPE_COMPLEX_AddToSystemConfiguration(*source, *source->FindDataType(u"B01"));
  // (writing the description brings the system data type G78 in)
  EXPECT_EQ(RootDescriptors(*d), (std::vector<String>{u"X01", u"B01", u"G78"}));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "SYSLIB" / "INVDEF.SYS"));
  auto back = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  // Loads the file into a new description, which shows that B01 was really stored and not merely
  // that a file exists.
  back->DESCRIPTION_LoadFromFolder(FromUtf8((dir_ / "SYSLIB").string() + "/"));
  EXPECT_NE(back->FindDataType(u"B01"), nullptr);

  // the folder cannot be written: the copy goes again, the B01 held before stays
  std::filesystem::remove_all(dir_ / "SYSLIB");
  // An ordinary file in place of the folder makes writing fail for every user. Taking away write
  // permission would not stop a run as root.
  std::ofstream(dir_ / "SYSLIB", std::ios::binary) << "a file, not a folder";
  const std::vector<String> invTypesBefore = InvTypeLists(*d);
  // Remembered as a pointer, because the failed call adds a second B01 for a while. Taking back by
  // descriptor could remove the earlier one, and comparing descriptors alone would not notice.
  const DT* b01 = d->FindDataType(u"B01");
  EXPECT_ANY_THROW(d->DATATYPE_COMPLEX_AddToSystemConfiguration(*source, *source->FindDataType(u"B01")));
  EXPECT_EQ(RootDescriptors(*d), (std::vector<String>{u"X01", u"B01", u"G78"}));
  EXPECT_EQ(d->FindDataType(u"B01"), b01);
  EXPECT_EQ(InvTypeLists(*d), invTypesBefore);
  // W01 is new to the description, so here the sub data types and the inventory type entries that
  // came with it have to go as well.
  EXPECT_ANY_THROW(d->DATATYPE_COMPLEX_AddToSystemConfiguration(*source, *source->FindDataType(u"W01")));
  EXPECT_EQ(RootDescriptors(*d), (std::vector<String>{u"X01", u"B01", u"G78"}));
  EXPECT_EQ(d->FindDataType(u"W02"), nullptr);
  EXPECT_EQ(InvTypeLists(*d), invTypesBefore);  // GWM came over only with W01 and went with it
}

// ================================================================ comparison

TEST_F(DescriptionComplexTest, ComparingListsMissingDataTypesFirstThenEachCommonOnesSortedDifferences) {
  BuildStandard();
  auto sourceDescription = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  std::map<String, DT*> sources;
  for (const char16_t* desc : {u"W01", u"N01", u"B01", u"N02"}) {
    DT* dt = sourceDescription->GetDataTypes()->AddDataType();
    dt->SetDescriptor(desc);
    // The prefix shows whose name is used: a missing data type is listed under the source's name,
    // a common one under the name in d, such as "Soil probe".
    dt->SetDisplayNameCLDefault(String(u"Source ") + desc);
    sources[desc] = dt;
  }
  // W01: the same PH, a renamed LF, a ZN the standard lacks; B01: WG with a unit
  AddParameterGroup(*sources[u"W01"], u"W01", {u"ZN", u"PH"});
  sources[u"W01"]->MeasurementParameterGroups()->Group(0)->ParamDefs()->AddField(u"LF", u"N", 10, 2, u"Conductivity");
  AddParameterGroup(*sources[u"B01"], u"B01", {u"WG"});
  sources[u"B01"]->MeasurementParameterGroups()->Group(0)->ParamDefs()->Field(0)->SetField_Unit(u"%");

  auto diffs = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypeDiffs>();
  // An entry from before the call must remain in first place, as the comparison appends its
  // results and does not empty the list.
  diffs->AddDiff()->SetSourceParameterName(u"kept");
  // The order of this selection decides, not that of the source: N02 and N01 as missing, then B01
  // and W01. XXX is unknown to the source and gives no entry.
  d->CalculateDataTypeDiffs(*sourceDescription, {u"N02", u"B01", u"XXX", u"W01", u"N01"}, *diffs);

  std::vector<String> names, owners;
  for (int i = 0; i < diffs->Count(); ++i) {
    names.push_back(diffs->Diff(i)->SourceParameterName());
    owners.push_back(diffs->Diff(i)->DataTypeName());
  }
  const String all = u"(" + GetMessage(1733) + u")";
  // Within W01 the entries are sorted by their text, so "Conductivity [LF]" precedes "ZN long
  // [ZN]" although ZN was added first. PH is equal on both sides and is left out.
  EXPECT_EQ(names, (std::vector<String>{u"kept", all, all, u"WG long [WG] [%]", u"Conductivity [LF]", u"ZN long [ZN]"}));
  EXPECT_EQ(owners, (std::vector<String>{u"", u"Source N02 [N02]", u"Source N01 [N01]", u"Soil probe [B01]",
                                         u"Water analysis [W01]", u"Water analysis [W01]"}));
  const TSClass_MeasurementDataTypeDiff& missing = *diffs->Diff(1);
  EXPECT_EQ(missing.DataTypeDiffType(), TMeasurementDataTypeDiffType::measdtdt_DataTypeMissing);
  EXPECT_EQ(missing.DiffDescription(), GetMessage(5170));
  EXPECT_EQ(diffs->Diff(3)->DataTypeDiffType(), TMeasurementDataTypeDiffType::measdtdt_ParameterUnitDiff);
  EXPECT_EQ(diffs->Diff(4)->DataTypeDiffType(), TMeasurementDataTypeDiffType::measdtdt_ParameterLongNameDiff);
  EXPECT_EQ(diffs->Diff(5)->DataTypeDiffType(), TMeasurementDataTypeDiffType::measdtdt_ParameterMissing);
}

}  // namespace
}  // namespace stavix::test
