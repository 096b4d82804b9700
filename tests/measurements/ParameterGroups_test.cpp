/*
 * Exercises groups of measurement parameters below a data type: validation, lookup by descriptor
 * or field name, numbering, pruning, edit rights and the sorted tree lists built from them.
 * Fixture tests work on one description root holding data type W01 and its group collection, which
 * they fill through a helper and then query. Some results depend on state outside that tree,
 * namely the class registry, the configuration, the system structures and a description hook.
 * Classes must therefore be registered before objects are created, and a hook set by a test has to
 * be reset before its fixture goes away.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableStructure.h"
#include "MeasurementFakes.h"
#include "TreeViewTestSupport.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;
using namespace stavix::test;

namespace {

// Only description is a managing pointer. desc is the same object under its concrete type, and
// dataType and groups are raw pointers, so none of them may be used once description has released
// the tree.
class ParameterGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before every fixture test, so the registration has to tolerate being repeated within
    // one process. It comes first because the objects created below rely on registered classes.
    AddMeasurementMethodClasses();
    description = TS_Stavix::CreateRoot(FakeDescription::StaticClassInfo());
    desc = static_cast<FakeDescription*>(description.get());
    dataType = desc->AddDataType({u"W01"});
    groups = MakeChild<TSClass_MeasurementParameterGroups>(*dataType);
    dataType->Groups = groups;
  }
  // Appends a group whose fields are all of type N, with a long name derived from the field name,
  // so CL gets "CL long". An empty list gives a group without parameters. The returned pointer
  // refers to the group inside the collection and must not be used after a call that removes that
  // group.
  TSClass_MeasurementParameterGroup* AddGroup(const String& descriptor, const String& name,
                                              std::initializer_list<const char16_t*> fields) {
    TSClass_MeasurementParameterGroup* g = groups->AddGroup();
    g->SetDescriptor(descriptor);
    g->SetDisplayNameCLDefault(name);
    for (const char16_t* f : fields) g->ParamDefs()->AddField(f, u"N", 10, 2, String(f) + u" long");
    return g;
  }
  std::vector<String> Descriptors() const {
    std::vector<String> d;
    for (int i = 0; i < groups->Count(); ++i) d.push_back(groups->Group(i)->Descriptor());
    return d;
  }
  // The message id of the first invalid group, 0 when all are valid.
  int Check() const {
    // Stops at the first invalid group, so an earlier group's error hides those of later ones. An
    // error text matching none of the listed messages gives -1, which keeps an unexpected failure
    // distinct from a valid collection.
    for (int i = 0; i < groups->Count(); ++i) {
      TTS_ValidInfo info;
      if (groups->Group(i)->ClassIsValid(info)) continue;
      // The validation result is matched by its text, so each candidate id is turned into its
      // message before comparing.
      for (int id : {6933, 5691, 5685})
        if (info.ErrorMessage == GetMessage(uint16_t(id))) return id;
      return -1;
    }
    return 0;
  }
  StavixPtr<TS_Stavix> description;
  FakeDescription* desc = nullptr;
  FakeDataType* dataType = nullptr;
  TSClass_MeasurementParameterGroups* groups = nullptr;
};

TEST_F(ParameterGroupsTest, Validation) {
  AddGroup(u"ION", u"Ions", {});
  TSClass_MeasurementParameterGroup* g = AddGroup(u"MET", u"Metals", {});
  // Each row sets both descriptor and name of the second group, so rows don't depend on each
  // other, while ION stays as the group to collide with. An empty name is refused, and so is one
  // with text in square brackets, but empty brackets pass. Descriptors must differ by more than
  // case: "ion" collides with ION, "ION2" does not.
  const struct {
    const char16_t* descriptor;
    const char16_t* name;
    int message;
  } cases[] = {
      {u"MET", u"", 6933},
      {u"MET", u"Metals [MET]", 5691},
      {u"MET", u"Metals [[x]]", 5691},
      {u"MET", u"Metals []", 0},
      {u"ion", u"Metals", 5685},  // differs only in letter case
      {u"ION2", u"Metals", 0},
  };
  for (const auto& c : cases) {
    g->SetDescriptor(c.descriptor);
    g->SetDisplayNameCLDefault(c.name);
    EXPECT_EQ(Check(), c.message) << ToUtf8(c.name) << " " << ToUtf8(c.descriptor);
  }
}

TEST_F(ParameterGroupsTest, FindGroups) {
  AddGroup(u"ION", u"Ions", {u"CL", u"NA"});
  AddGroup(u"MET", u"Metals", {u"PB"});
  EXPECT_EQ(groups->GROUPS_FindGroup(u"MET"), groups->Group(1));
  EXPECT_EQ(groups->GROUPS_FindGroup(u"met"), nullptr);  // exact
  // NA is the second field of its group, so the search has to look past the first field.
  EXPECT_EQ(groups->GROUPS_FindGroupByFieldName(u"NA"), groups->Group(0));
  EXPECT_EQ(groups->GROUPS_FindGroupByFieldName(u"ZN"), nullptr);
  String id;
  // The call hands back the group's descriptor through its argument.
  EXPECT_TRUE(groups->Group(1)->CollectionCompareItemID(id));
  EXPECT_EQ(id, u"MET");
}

TEST_F(ParameterGroupsTest, ParameterIds) {
  AddGroup(u"ION", u"Ions", {u"CL", u"NA"});
  AddGroup(u"MET", u"Metals", {u"PB"});
  EXPECT_EQ(groups->PARAMID_GetHighest(), 0u);
  // The argument is the last number taken, so numbering starts at 101. It runs on through the
  // fields of one group into the next: CL 101, NA 102, PB 103.
  groups->PARAMID_Actualize(100);
  EXPECT_EQ(groups->Group(0)->ParamDefs()->Field(0)->Param_ID(), 101u);
  EXPECT_EQ(groups->Group(0)->ParamDefs()->Field(1)->Param_ID(), 102u);
  EXPECT_EQ(groups->Group(1)->ParamDefs()->Field(0)->Param_ID(), 103u);
  EXPECT_EQ(groups->PARAMID_GetHighest(), 103u);
  EXPECT_EQ(groups->MESPARAM_FindFieldDefByParamID(103)->Field_Name(), u"PB");
  groups->PARAMID_ClearAll();
  EXPECT_EQ(groups->PARAMID_GetHighest(), 0u);
  EXPECT_EQ(groups->MESPARAM_FindFieldDefByParamID(103), nullptr);
}

TEST_F(ParameterGroupsTest, ReduceFreesEmptyGroupsAndKeepsOrder) {
  AddGroup(u"A", u"a", {u"X1", u"X2"});
  AddGroup(u"B", u"b", {u"Y1"});
  AddGroup(u"C", u"c", {u"Z1", u"Z2"});
  // The list says which fields to keep, and its order has no effect. A keeps X1, B loses its only
  // field and disappears, and C keeps Z2 and moves from index 2 to 1.
  groups->MESPARAM_ReduceOnFieldList({u"Z2", u"X1"});
  EXPECT_EQ(Descriptors(), (std::vector<String>{u"A", u"C"}));
  EXPECT_EQ(groups->Group(0)->ParamDefs()->Count(), 1);
  EXPECT_EQ(groups->Group(1)->ParamDefs()->Field(0)->Field_Name(), u"Z2");

  AddGroup(u"D", u"d", {});
  groups->GROUPS_RemoveEmptyGroups();
  EXPECT_EQ(Descriptors(), (std::vector<String>{u"A", u"C"}));
}

TEST_F(ParameterGroupsTest, ParametersAcrossGroups) {
  AddGroup(u"A", u"a", {u"X1", u"X2"});
  TSClass_MeasurementParameterGroup* b = AddGroup(u"B", u"b", {u"Y1"});
  b->ParamDefs()->Field(0)->SetField_Dic(u"DICY");

  auto copies = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  groups->MESPARAM_GetParameters(*copies);
  EXPECT_EQ(copies->Count(), 3);
  EXPECT_EQ(groups->Group(0)->ParamDefs()->Count(), 2);  // copies, the groups keep theirs

  // All three fields get index 4, then X2 is changed to 1, which leaves two to count.
  groups->MESPARAM_SetStateIndexes(4);
  groups->Group(0)->ParamDefs()->Field(1)->StateIndex = 1;
  EXPECT_EQ(groups->MESPARAM_CountStateIndexes(4), 2);

  std::vector<String> dictionaries;
  // Only Y1 has a dictionary; fields without one add no empty entry to the list.
  groups->DICT_GetList(dictionaries);
  EXPECT_EQ(dictionaries, std::vector<String>{u"DICY"});

  EXPECT_FALSE(groups->MESPARAM_HasTimeStampParameter());
  b->ParamDefs()->AddField(u"TS", u"s", 20, 0);
  EXPECT_FALSE(groups->MESPARAM_HasTimeStampParameter());  // exact type letter
  b->ParamDefs()->AddField(u"TS2", u"S", 20, 0);
  EXPECT_TRUE(groups->MESPARAM_HasTimeStampParameter());

  // The removed field passes to the caller, so it can still be read after its group has dropped
  // it. A name that isn't found gives an empty pointer.
  StavixPtr<TSClass_FieldDef> taken = groups->MESPARAM_DeleteParamByFieldName(u"X2");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Field_Name(), u"X2");
  EXPECT_EQ(groups->Group(0)->ParamDefs()->Count(), 1);
  EXPECT_FALSE(groups->MESPARAM_DeleteParamByFieldName(u"x1"));  // exact
}

TEST_F(ParameterGroupsTest, EditingFollowsTheDataTypeAndTheConfiguration) {
  TSClass_StavixConfig* config = StavixConfig();
  // No configuration at all is acceptable, but one without a system part would be dereferenced on
  // the next line. The expected edit right is read from the configuration because this test
  // doesn't set it.
  ASSERT_TRUE(config == nullptr || config->GetConfigSystem());
  const bool systemEdit = config && config->GetConfigSystem()->SystemEdit;
  dataType->CanChange = true;
  dataType->System = true;
  EXPECT_FALSE(groups->FRAME_CanEdit());  // a system data type, even when it allows changes
  EXPECT_TRUE(groups->FRAME_CanChangeSystemDT());
  dataType->System = false;
  EXPECT_EQ(groups->FRAME_CanEdit(), systemEdit);

  // A collection with no data type above it answers no to all three questions.
  auto alone = TS_Stavix::CreateRoot<TSClass_MeasurementParameterGroups>();
  EXPECT_FALSE(alone->FRAME_CanEdit());
  EXPECT_FALSE(alone->FRAME_CanChangeSystemDT());
  EXPECT_FALSE(alone->IsInDataBase());

  TCollectionOptions options;
  // The flag is set on the description root, and the collection two levels below reports it.
  desc->InDatabase = true;
  EXPECT_TRUE(groups->IsInDataBase());
  EXPECT_EQ(groups->GetHelpClassID(), 8630);
  groups->GetCollectionClassInfo(options);
  EXPECT_EQ(options.CollectionFrameButton,
            (std::set<TCollectionFrameButton>{TCollectionFrameButton::tcfbtn_Up, TCollectionFrameButton::tcfbtn_Down}));
  EXPECT_TRUE(options.CollectionFrameOption.count(TCollectionFrameOption::tcfb_SpecialButtonSet));
}

TEST_F(ParameterGroupsTest, LanguageAndNames) {
  // Without a display name the group shows the text of message 6690 instead.
  TSClass_MeasurementParameterGroup* g = AddGroup(u"A", u"", {});
  EXPECT_EQ(g->GetUserClassName(), GetMessage(6690));
  g->SetDisplayNameCLDefault(u"Anions");
  EXPECT_EQ(g->GetUserClassName(), u"Anions");
  dataType->LanguageID = 3;
  EXPECT_EQ(g->GetLanguageID(), 3);
  // Without a data type above there is no language to take over, which gives -1.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_MeasurementParameterGroup>()->GetLanguageID(), -1);
  g->SetIsVisible(true);
  EXPECT_EQ(g->MeasurementGroupOptions(), 1u);
  EXPECT_EQ(g->GetObjectPathCollectionItemIdentifier(), u"A");
}

TEST_F(ParameterGroupsTest, BuildParametersSortsByLongName) {
  TSClass_MeasurementParameterGroup* g = AddGroup(u"ION", u"Ions", {});
  g->ParamDefs()->AddField(u"NA", u"N", 10, 2, u"Sodium");
  g->ParamDefs()->AddField(u"CL", u"N", 10, 2, u"Chloride");
  g->ParamDefs()->AddField(u"REM", u"C", 50, 0, u"Remark");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();

  auto build = [&](TLTO_BuildFieldListOptions options) {
    // Empties the tree first so that node 0 is the group added by this call. The result holds the
    // group caption at index 0 and the parameters from index 1.
    tree->GetItems()->FreeAll();
    g->BuildParameters(*tree, nullptr, u"W01", u"P.", options);
    std::vector<String> out;
    TSClass_StavixTreeNode* groupNode = tree->GetItems()->Node(0);
    out.push_back(groupNode->Text());
    for (TSClass_StavixTreeNode* n = groupNode->GetFirstChild(); n; n = n->GetNextSibling()) out.push_back(n->Text());
    return out;
  };
  EXPECT_EQ(build(0), (std::vector<String>{u"Ions   [ION]", u"Chloride   [P.CL]", u"Remark   [P.REM]",
                                            u"Sodium   [P.NA]"}));
  // The number filter drops Remark, which is of type C. The data type descriptor goes between
  // prefix and field name: "P." and "W01:" and "CL" give P.W01:CL.
  EXPECT_EQ(build(LBOpt(lbtvo_NumberFieldsOnly) | (1u << lbtvo_AppendDatTypeDesc)),
            (std::vector<String>{u"Ions   [ION]", u"Chloride   [P.W01:CL]", u"Sodium   [P.W01:NA]"}));

  // CAS numbers come from the system description's data type of that descriptor
  g->ParamDefs()->Field(1)->SetField_Prp(u"CAS=16887-00-6");
  const auto cas = LBOpt(lbtvo_NumberFieldsOnly) | (1u << lbtvo_AddCASNumber);
  EXPECT_EQ(build(cas)[1], u"Chloride   [P.CL]");  // no system description
  // The hook captures this fixture, so it must be cleared before the test ends or later callers
  // would reach a destroyed object.
  MeasurementDescriptionHooks().SystemDescription = [this] { return desc; };
  EXPECT_EQ(build(cas)[1], u"Chloride   [P.CL|16887-00-6]");
  // Once a description is available the separator appears even for a field without a CAS number.
  EXPECT_EQ(build(cas)[2], u"Sodium   [P.NA|]");
  MeasurementDescriptionHooks().SystemDescription = nullptr;
}

// The sample name, date and time of the measurement table join the
// parameters, sorted with them by long name; number-only lists leave them out.
TEST_F(ParameterGroupsTest, BuildParametersWithTheSampleHeader) {
  // The structures are shared by the whole process, so they are created only when no earlier test
  // has done so.
  if (!SystemStructures()) CreateSystemStructures();
  TSClass_MeasurementParameterGroup* g = AddGroup(u"ION", u"Ions", {});
  g->ParamDefs()->AddField(u"NA", u"N", 10, 2, u"Sodium");
  g->ParamDefs()->AddField(u"CL", u"N", 10, 2, u"Chloride");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  auto build = [&](TLTO_BuildFieldListOptions options) {
    tree->GetItems()->FreeAll();
    g->BuildParameters(*tree, nullptr, u"W01", u"", options);
    std::vector<String> out;
    for (TSClass_StavixTreeNode* n = tree->GetItems()->Node(0)->GetFirstChild(); n; n = n->GetNextSibling())
      out.push_back(n->Text());
    return out;
  };
  const auto header = 1u << lbtvo_AddMesswerteHeader;
  EXPECT_EQ(build(header), (std::vector<String>{u"Chloride   [CL]", u"Sample date   [SMPDATE]", u"Sample name   [SMPNAME]",
                                                u"Sample time   [SMPTIME]", u"Sodium   [NA]"}));
  EXPECT_EQ(build(header | LBOpt(lbtvo_NumberFieldsOnly)),
            (std::vector<String>{u"Chloride   [CL]", u"Sodium   [NA]"}));
}

// The groups are listed below the collection only in a comparison.
TEST_F(ParameterGroupsTest, GroupsShowInTheTreeOnlyInAComparison) {
  TSClass_MeasurementParameterGroup* a = AddGroup(u"A", u"a", {u"X1"});
  EXPECT_TRUE(treetest::ShownBelow(*groups).empty());
  // Switches the comparison state on; the clearing call below ends it again.
  groups->Compare_StavixCompareNeeded();
  EXPECT_EQ(treetest::ShownBelow(*groups), std::vector<TS_Stavix*>{a});
  groups->Compare_StavixCompareClear();
}

TEST(DataTypeGroupsTest, CollectionSettings) {
  // This test has no fixture, so it registers the classes itself.
  AddMeasurementMethodClasses();
  auto groups = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypeGroups>();
  TCollectionOptions options;
  groups->GetCollectionClassInfo(options);
  EXPECT_EQ(options.HintRes, 3256);
  EXPECT_EQ(options.CheckUniqueProperty, 1);
  EXPECT_TRUE(options.CollectionFrameOption.count(TCollectionFrameOption::tcfb_hidebuttons));
  EXPECT_EQ(groups->GetUserClassName(), GetMessage(8316));
}

// The table structures of the data model hold their plausibility rules in
// the class registered under its id: this area's class.
TEST(ParameterGroupsRegistration, RealClassesReplaceTheStandIns) {
  AddMeasurementMethodClasses();
  for (uint16_t id : {576, 577, 580, 599, 600, 662, 663, 845, 1048}) {
    const TS_ClassInfo* cls = GetStavixClass(id);
    // Ends the test on an unregistered id, since the next line dereferences the class.
    ASSERT_TRUE(cls) << id;
    EXPECT_FALSE(cls->InheritsFrom(TS_StavixGeneric::StaticClassInfo())) << ToUtf8(cls->Name);
  }
  auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  ASSERT_TRUE(structure->Plausibilities());
  EXPECT_TRUE(structure->Plausibilities()->Is<TSClass_Plausibilities>());
  // a parameter names its field beside its long name inside a group
  auto group = TS_Stavix::CreateRoot<TSClass_MeasurementParameterGroup>();
  // The caption has one space before the bracket, while the tree lists use three.
  EXPECT_EQ(group->ParamDefs()->AddField(u"CL", u"N", 10, 2, u"Chloride")->GetUserClassName(), u"Chloride [CL]");
}

}  // namespace
