/*
 * Checks how a data type description keeps its inventory types and data types. The fixture builds
 * a fresh description for each test and the tests change it in place, so a later step often works
 * on what an earlier one left behind. Types are looked up, gathered, deleted, repaired and copied
 * from a second description; the last two tests turn to the data type collection and its tree of
 * comparison lists. Expected lists are compared with their order.
 */
#include <gtest/gtest.h>

#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "measurements/TS_CompListGroup.h"
#include "DataTypeFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

// Gives the list in its stored order. t is dereferenced unchecked, so the inventory type must
// exist.
std::vector<String> Lines(const TSClass_MeasurementInvType* t) { return t->DataTypes()->GetItems(); }

std::vector<String> Descriptors(const TSClass_MeasurementInvTypes& types) {
  std::vector<String> d;
  for (int i = 0; i < types.Count(); ++i) d.push_back(types.InvType(i)->Descriptor());
  return d;
}

// A database description with the data types W01 (sub data type W02) and
// G78, a sample-register type PRB and a location-register type GWM.
class InvTypesTest : public DataTypeTest {
 protected:
  void SetUp() override {
    DataTypeTest::SetUp();
    db = DataTypeDescription::Make(TMESDescriptionType::mesdest_DBDefault);
    // W02 exists below W01 and is no root, so tests can tell a known sub data type from a root
    // one.
    AddDataTypeGroup(*db->AddRoot(u"W01"), u"Details", {u"W02"});
    db->AddRoot(u"G78");
    db->AddInvType(u"PRB", 3, {u"G78", u"W01"});
    db->AddInvType(u"GWM", 1, {u"W01", u"W02"});
    types = db->InvTypes();
  }
  StavixPtr<DataTypeDescription> db;
  TSClass_MeasurementInvTypes* types = nullptr;
};

// Inventory type names match in any letter case, the data types listed in them do not: Prb with
// g78 finds PRB, yet g78 is not in its list of G78 and W01.
TEST_F(InvTypesTest, LookupsIgnoreCaseOfInventoryTypesOnly) {
  struct Case {
    const char16_t* invType;
    const char16_t* dataType;
    bool found, listed;
    int regTab;
  } cases[] = {
      {u"PRB", u"G78", true, true, 9},    {u"prb", u"G78", true, true, 9},   {u"Prb", u"g78", true, false, 9},
      {u"GWM", u"W02", true, true, 1},    {u"GWM", u"", true, false, 1},     {u"XXX", u"G78", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.invType) + "/" + ToUtf8(c.dataType));
    TSClass_MeasurementInvType* t = types->FindInvType(c.invType);
    EXPECT_EQ(t != nullptr, c.found);
    if (t) { EXPECT_TRUE(SameText(t->Descriptor(), c.invType)); }
    EXPECT_EQ(types->InvTypeHasDataType(c.invType, c.dataType), c.listed);
    EXPECT_EQ(types->GetRegTabType(c.invType), c.regTab);
  }
  // Number 7 maps to no known register, so the type exists but answers the unknown register and
  // tab 0.
  db->AddInvType(u"ODD", 7, {u"G78"});
  EXPECT_EQ(types->GetRegType(u"odd"), TMesPointRegType::mprt_Unknown);
  EXPECT_EQ(types->GetRegTabType(u"ODD"), 0);
  types->FindInvType(u"PRB")->SetDisplayNameCLDefault(u"Sample");
  EXPECT_EQ(types->GetInvTypeName(u"prb"), u"Sample");
  EXPECT_EQ(types->GetInvTypeName(u"none"), u"");
  EXPECT_TRUE(types->HasDataType(u"W02"));
  EXPECT_FALSE(types->HasDataType(u"w02"));

  std::vector<String> list{u"first"};
  // The call appends: first stays in front, followed by the types listing W01 in collection order.
  // ODD lists G78 alone and is left out.
  types->INVTYPES_GetDescListForDatTyp(u"W01", list);
  EXPECT_EQ(list, (std::vector<String>{u"first", u"PRB", u"GWM", }));
  list = {u"W02"};
  // PRB adds G78 and W01 behind the given W02, NONE is skipped without an error, and GWM adds
  // nothing because W01 and W02 are already there.
  types->INVTYPES_GetDatTypesForInvTypes({u"prb", u"NONE", u"GWM"}, list);
  EXPECT_EQ(list, (std::vector<String>{u"W02", u"G78", u"W01"}));
}

// Gathering the data types of several inventory types keeps a descriptor
// once whatever its letter case: the list's look-up ignores case.
TEST_F(InvTypesTest, GatheredDataTypesAreKeptOnceIgnoringCase) {
  // The spelling that comes first stays: g78 keeps out the G78 of PRB and BRH, and W01 from PRB
  // keeps out the w01 of BRH. GWM contributes W02.
  db->AddInvType(u"BRH", 1, {u"w01", u"G78"});
  std::vector<String> list{u"g78"};
  types->INVTYPES_GetDatTypesForInvTypes({u"PRB", u"GWM", u"BRH"}, list);
  EXPECT_EQ(list, (std::vector<String>{u"g78", u"W01", u"W02"}));
}

// The unknown register means no filter; a known one has to fit the inventory type, so PRB answers
// nothing for the location register.
TEST_F(InvTypesTest, DataTypesForAnInventoryTypeOfARegister) {
  struct Case {
    const char16_t* invType;
    TMesPointRegType reg;
    std::vector<String> expected;
  } cases[] = {
      {u"PRB", TMesPointRegType::mprt_Unknown, {u"G78", u"W01"}},
      {u"prb", TMesPointRegType::mprt_PrbReg, {u"G78", u"W01"}},
      {u"PRB", TMesPointRegType::mprt_LocReg, {}},
      {u"NONE", TMesPointRegType::mprt_Unknown, {}},
  };
  for (const Case& c : cases) {
    // Unlike the gathering calls above, this one replaces the list: old must be gone even when the
    // result is empty.
    std::vector<String> list{u"old"};
    types->API_GetDataTypesForInvType(c.invType, list, c.reg);
    EXPECT_EQ(list, c.expected) << ToUtf8(c.invType);
  }
}

TEST_F(InvTypesTest, DeletingAndRepairingLists) {
  // The small-letter descriptor removes the capital entry; a list left
  // empty frees its inventory type.
  types->DataTypeDeleted({u"w01", u"W02"});
  EXPECT_EQ(Descriptors(*types), std::vector<String>{u"PRB"});
  EXPECT_EQ(Lines(types->FindInvType(u"PRB")), std::vector<String>{u"G78"});

  // Entries the description does not know are dropped, then empty types.
  db->AddInvType(u"OLD", 2, {u"X01"});
  db->AddInvType(u"MIX", 2, {u"X01", u"G78", u"g78"});
  // OLD holds nothing but the unknown X01 and disappears. MIX loses X01 and also the second
  // spelling g78, which leaves G78 once.
  types->CheckRelations();
  EXPECT_EQ(Descriptors(*types), (std::vector<String>{u"PRB", u"MIX"}));
  EXPECT_EQ(Lines(types->FindInvType(u"MIX")), std::vector<String>{u"G78"});

  // A complex data type joins every inventory type listing its root.
  types->CheckComplexDataTypes(u"G78", {u"G78", u"W01", u"W02"});
  EXPECT_EQ(Lines(types->FindInvType(u"PRB")), (std::vector<String>{u"G78", u"W01", u"W02"}));
  EXPECT_EQ(Lines(types->FindInvType(u"MIX")), (std::vector<String>{u"G78", u"W01", u"W02"}));
}

TEST_F(InvTypesTest, BringingInventoryTypesOver) {
  auto source = DataTypeDescription::Make(TMESDescriptionType::mesdest_System);
  source->AddInvType(u"gwm", 1, {u"W01", u"X01"});
  source->AddInvType(u"NEW", 3, {u"W02", u"X01", u"G78"});
  source->AddInvType(u"SKIP", 3, {u"X01"});
  // The first argument picks source types by a data type they list: NEW lists W02, while gwm and
  // SKIP do not.
  types->UpdateInvTypes(u"W02", *source->InvTypes(), {});
  // GWM exists (case ignored) and already lists W02; NEW is copied and drops X01.
  EXPECT_EQ(Descriptors(*types), (std::vector<String>{u"PRB", u"GWM", u"NEW"}));
  EXPECT_EQ(Lines(types->FindInvType(u"NEW")), (std::vector<String>{u"W02", u"G78"}));
  types->UpdateInvTypes(u"W01", *source->InvTypes(), {});
  EXPECT_EQ(Lines(types->FindInvType(u"GWM")), (std::vector<String>{u"W01", u"W02"}));

  // From the system description: only types this one lacks, kept only when
  // a data type of theirs is known here.
  MeasurementDescriptionHooks().SystemDescription = [&] { return static_cast<IMeasurementDescription*>(source.get()); };
  // None of the three is added: the skip type would bring X01 alone, GWM is already here, and
  // UNKNOWN is missing in the source too. False goes with an unchanged list.
  EXPECT_FALSE(types->AddPossibleInvTypes({u"skip", u"GWM", u"UNKNOWN"}));
  EXPECT_EQ(Descriptors(*types), (std::vector<String>{u"PRB", u"GWM", u"NEW"}));
  types->FreeI(types->FindInvType(u"NEW"));
  // With NEW freed, the name new finds the source type in another letter case; the copy drops X01
  // again and true reports the addition.
  EXPECT_TRUE(types->AddPossibleInvTypes({u"new"}));
  EXPECT_EQ(Descriptors(*types), (std::vector<String>{u"PRB", u"GWM", u"NEW"}));
  EXPECT_EQ(Lines(types->FindInvType(u"NEW")), (std::vector<String>{u"W02", u"G78"}));
}

TEST_F(InvTypesTest, DataTypeCollection) {
  TSClass_MeasurementDataTypes* dataTypes = db->DataTypes();
  std::vector<std::pair<String, TS_Stavix*>> names;
  dataTypes->ROOT_GetDataTypeNames(names);
  // Two names for three data types, since the child W02 is not listed. The assertion also guards
  // the index 1 below.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].first, dataTypes->DataType(1)->GetUserClassName() + u" [G78]");
  EXPECT_EQ(names[1].second, dataTypes->DataType(1));

  TCollectionOptions options;
  dataTypes->GetCollectionClassInfo(options);
  EXPECT_EQ(options.CheckUniqueProperty, 10);
  EXPECT_TRUE(options.CollectionFrameButton.count(TCollectionFrameButton::tcfbtn_Add));
  EXPECT_EQ(dataTypes->GetHelpClassID(), 8084);
  db->InDatabase = true;
  TCollectionOptions dbOptions;
  dataTypes->GetCollectionClassInfo(dbOptions);
  EXPECT_TRUE(dbOptions.CollectionFrameOption.count(TCollectionFrameOption::tcfb_HideNameInput));
  EXPECT_TRUE(dbOptions.CollectionFrameButton.empty());
  EXPECT_EQ(dataTypes->GetHelpClassID(), 8619);

  // Group names repaired, except where only the letter case differs; sub
  // data types are left alone.
  TSClass_MeasurementDataType* w01 = dataTypes->DataType(0);
  TSClass_MeasurementParameterGroup* g = AddParameterGroup(*w01, u"ION", {u"CA", u"MG"});
  g->ParamDefs()->Field(0)->SetField_Grp(u"OLD");
  g->ParamDefs()->Field(1)->SetField_Grp(u"ion");
  TSClass_MeasurementDataType* w02 = w01->INFO_FindDirectChildDataType(u"W02");
  AddParameterGroup(*w02, u"SUB", {u"X"})->ParamDefs()->Field(0)->SetField_Grp(u"OLD");
  // The field CA gets ION, the name of the group that holds it, in place of OLD; the ion of MG
  // differs in case alone and stays.
  dataTypes->FIXInvalidFieldDefGroup();
  EXPECT_EQ(g->ParamDefs()->Field(0)->Field_Grp(), u"ION");
  EXPECT_EQ(g->ParamDefs()->Field(1)->Field_Grp(), u"ion");
  EXPECT_EQ(w02->MESPARAM_DATTYPE_FindFieldDef(u"X")->Field_Grp(), u"OLD");
}

TEST_F(InvTypesTest, ComparisonListTree) {
  TSClass_MeasurementDataType* w01 = db->DataTypes()->DataType(0);
  w01->SetDisplayNameCLDefault(u"Water");
  TSClass_CompListGroup* soil = w01->CompareLists()->AddGroup(u"Soil");
  soil->AddList(u"Z0", u"");
  soil->AddList(u"Z1", u"");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // Fills the empty tree with four levels: a root node, the data type, the group Soil and its
  // lists Z0 and Z1.
  db->DataTypes()->COMPLISTS_BuildParameters(*tree);
  TSClass_StavixTreeNode* root = tree->RootNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text(), GetMessage(4070));
  EXPECT_EQ(root->FNodeImage, 131);
  // Only W01 has comparison lists.
  TSClass_StavixTreeNode* dt = root->GetFirstChild();
  ASSERT_NE(dt, nullptr);
  EXPECT_EQ(dt->GetNextSibling(), nullptr);
  EXPECT_EQ(dt->Text(), u"Water");
  EXPECT_EQ(dt->Data, w01);
  TSClass_StavixTreeNode* group = dt->GetFirstChild();
  EXPECT_EQ(group->Text(), u"Soil");
  // The text of a list node carries the macro for its value, built from group and list name joined
  // by #.
  EXPECT_EQ(group->GetLastChild()->Text(), u"Z1   [%LCVALUE:Soil#Z1]");
  EXPECT_EQ(group->GetLastChild()->FNodeImage, 131);
}

}  // namespace
