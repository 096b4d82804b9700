// A calculation result as a location object: its head fields and its data
// sequences made from a set of input properties, through the object's
// services that the calculation area registers.
#include <gtest/gtest.h>

#include <vector>

#include "calculation/TS_Calculation.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "../objects/DataSeqTestTypes.h"

namespace stavix {
namespace {

using V = TInputPropertyVariationType;

// Builds a small configuration of three numeric properties, a value set prepared from it and an
// analysis object held in memory. The tests then let the object turn the set into head fields and
// data sequences.
class TolvanResultObject : public ::testing::Test {
 protected:
  void SetUp() override {
    AddCalculationClasses();
    AddObjectsClasses();
    EnsureMessageTablesLoaded();
    // The system structures are shared by the whole process, so they are created only if no
    // earlier test has done so.
    if (!SystemStructures()) CreateSystemStructures();
    config_ = TS_Stavix::CreateRoot<TSClass_InputProperties>();
    depth_ = config_->AddProperty(u"{P-DEPTH}", u"Depth", iptp_numeric);
    phi_ = config_->AddProperty(u"{P-PHI}", u"Phi", iptp_numeric);
    gamma_ = config_->AddProperty(u"{P-GAMMA}", u"Gamma", iptp_numeric);
    for (TSClass_InputProperty* p : {depth_, phi_, gamma_}) p->SetDescription(p->MacroName() + u" text");
    // Default 30 with one decimal is what the head field later shows as "30.0".
    phi_->NumericDefinitions()->SetDefaultValue(30);
    phi_->NumericDefinitions()->SetDecimals(1);
    phi_->NumericDefinitions()->SetPropertyUnitGUID(u"{U-DEG}");
    phi_->NumericDefinitions()->SetPropertyUnit(u"deg");
    depth_->NumericDefinitions()->SetEditProfile(true);
    // Links Gamma to Depth as its profile parameter; GetProfileValue on the depth value relies on
    // this link.
    depth_->NumericDefinitions()->SetProfileParam(u"{P-GAMMA}");
    for (int i = 0; i < config_->Count(); ++i) config_->Item(i)->SortID = i + 1;
    set_ = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
    // The set takes its values from the configuration, so the properties must be complete by now.
    set_->PrepareFromConfig(config_.get(), nullptr, 0, String());

    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    dstest::AddDataSeqObjectType(*otd_, u"G1GRANLY", u"Analysis", {u"RHEAD", u"RREG", u"RDATA"});
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, u"G1GRANLY", u"20240101", 0);
    head_ = object_->TABLES_TableNeeded(u"RHEAD");
    // The head needs a record before field contents can be written to it.
    head_->AppendObjectRecord(false)->RecordID = 1;
  }

  // Declared first and so destroyed last: the set and the property pointers below refer to what
  // this configuration owns.
  StavixPtr<TSClass_InputProperties> config_;
  TSClass_InputProperty *depth_ = nullptr, *phi_ = nullptr, *gamma_ = nullptr;
  StavixPtr<TSClass_InputPropertiesValues> set_;
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object_;
  TSClass_Table* head_ = nullptr;
};

TEST_F(TolvanResultObject, VisibleValuesBecomeHeadFields) {
  // Phi stays visible and is the counterpart: one property must appear in the head and the other
  // must not.
  set_->GetPropertyValueByGUID(u"{P-GAMMA}")->Visible = false;
  TSClass_TableStructure* general = object_->TABLES_FindGenDataStructure();
  ASSERT_NE(general, nullptr);
  // The field name is made of %, the prefix and the macro name, giving %G_Phi; the unit gets a
  // field of its own with _UNIT added.
  object_->TOLVAN_AddRuntimeGeneralData(*set_, *general, u"G_", u"Ground ");
  EXPECT_EQ(object_->GENDATA_GetFieldContent(u"%G_Phi"), u"30.0");
  EXPECT_EQ(object_->GENDATA_GetFieldContent(u"%G_Phi_UNIT"), u"deg");
  // a value without a visible reference gets no head field
  EXPECT_EQ(general->FieldDefs()->FindFieldIndex(u"%G_Gamma"), -1);
  EXPECT_GE(general->FieldDefs()->FindFieldIndex(u"%G_Phi"), 0);
}

TEST_F(TolvanResultObject, ProfileInputsBecomeDataSequences) {
  TSClass_InputPropertyValue* depth = set_->GetPropertyValueByGUID(u"{P-DEPTH}");
  depth->SetVariationType(V::ipnt_list);
  // Three depths meet only two gamma values, to show what happens to a depth left without one.
  depth->SetInputValueList(u"1,2,3.5");
  // The value of the profile parameter is reached through the depth value, not looked up in the
  // set.
  TSClass_InputPropertyValue* gamma = depth->GetProfileValue();
  ASSERT_NE(gamma, nullptr);
  gamma->SetVariationType(V::ipnt_list);
  gamma->SetInputValueList(u"17,19");
  ASSERT_TRUE(object_->TOLVAN_AddRuntimeProfilData(*set_, u"Calc "));
  // The sequence is named after the given prefix and the display name of the profile value, not
  // that of the depth.
  TSClass_Table* t = object_->DATASEQ_FindTableByName(u"Calc " + gamma->GetDisplayName());
  ASSERT_NE(t, nullptr);
  // the third depth has no value
  std::vector<String> rows;
  for (int i = 0; i < t->RecordCount(); ++i) rows.push_back(t->GetRecord(i)->GetValue(3) + u"=" + t->GetRecord(i)->GetValue(4));
  // Depths that have a value are written with three decimals, 1 as "1.000"; the third keeps its
  // text "3.5" as entered, with an empty value.
  EXPECT_EQ(rows, (std::vector<String>{u"1.000=17", u"2.000=19", u"3.5="}));
  // the same name again is an existing sequence
  EXPECT_THROW(object_->TOLVAN_AddRuntimeProfilData(*set_, u"Calc "), EStavixError);
}

// Needs a type of its own, because the head table must have the coordinate fields before the
// object is created from it.
TEST_F(TolvanResultObject, TheFirstSourceRecordGivesTheHeadFieldsThatTakeTheLastValue) {
  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  dstest::AddDataSeqObjectType(*otd, u"G1GRACTN", u"Action", {u"AHEAD", u"AREG", u"ADATA"});
  TSClass_FieldDefs* headFields = otd->TableStructureByDescriptor(u"AHEAD")->FieldDefs();
  for (const char16_t* name : {u"XCOORD", u"YCOORD", u"NOTE"}) headFields->AddField(name, u"C", 20, 0);
  // The fields were added one by one, so their numbers are set again before an object uses the
  // structure.
  headFields->RenumberFieldCnt();
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 2, *otd, u"G1GRACTN", u"20240101", 0);
  object->TABLES_TableNeeded(u"AHEAD")->AppendObjectRecord(false)->RecordID = 1;
  // Filled beforehand so that an unwanted overwrite by the source can be seen.
  object->GENDATA_SetFieldContent(u"NOTE", u"kept", true, false);
  auto source = TS_Stavix::CreateRoot<TSClass_Table>();
  // Only NOTE goes without the last-value mark. The string view makes this a comparison of text,
  // not of pointers. NOTE also stands between the coordinates, so fields must be matched by name,
  // not by position.
  for (const char16_t* name : {u"XCOORD", u"NOTE", u"YCOORD"})
    source->FieldDefs()->AddField(name, u"C", 20, 0)->SetMesParamLastValueDefault(name != std::u16string_view(u"NOTE"));
  object->TOLVAN_SetCoords(*source);  // no record: nothing
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"XCOORD"), u"");
  // The second row differs in every column, so taking the last record instead of the first would
  // show.
  const std::vector<std::vector<String>> rows = {{u"4500.25", u"other", u"-12"}, {u"1", u"2", u"3"}};
  for (const auto& row : rows) {
    TSClass_Record* r = source->AppendRecord();
    for (int i = 0; i < int(row.size()); ++i) r->SetValue(i, row[size_t(i)]);
  }
  object->TOLVAN_SetCoords(*source);
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"XCOORD"), u"4500.25");
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"YCOORD"), u"-12");
  // The first record has "other" here, but without the mark the field keeps its content.
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"NOTE"), u"kept");
}

TEST_F(TolvanResultObject, AResultIsKnownByTheOptionInAnyOfItsHeadTables) {
  // the option lives in the shared head table behind the one of the class data
  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* analysis = otd->ObjectTypes()->AddObjectType(u"G1GRANLY", u"Analysis", 0);
  dstest::AddSystemTableCopy(*otd, *analysis, u"G1GRANLY", u"LOCHEAD", 1);
  // Only this second table gets OBJECTOPT, so looking at the first head table alone would miss it.
  dstest::AddSystemTableCopy(*otd, *analysis, u"G1GROOPT", u"LOCHEAD", 1)->FieldDefs()->AddField(u"OBJECTOPT", u"N", 2, 0);
  TSClass_ObjectType* other = otd->ObjectTypes()->AddObjectType(u"G1OTHER", u"Other", 0);
  // The other type uses the same two tables by name, so its case differs from the first in the
  // type alone.
  for (const char16_t* table : {u"G1GRANLY", u"G1GROOPT"}) other->TableNames()->AddString(table);
  // Comes after both types have their tables, as the objects below are created from these
  // definitions.
  otd->CheckObjectTypeStructures();
  struct Case {
    const char16_t* type;
    const char16_t* option;
    bool result;
  } cases[] = {{u"G1GRANLY", u"2", true}, {u"G1GRANLY", u"1", false}, {u"G1GRANLY", u"", false},
               {u"G1OTHER", u"2", false}};
  // Option 2 counts only together with the analysis type: 1 and an empty option give no result,
  // and neither does 2 on G1OTHER.
  for (const Case& c : cases) {
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 3, *otd, c.type, u"20240101", 0);
    object->TABLES_TableNeeded(u"G1GRANLY")->AppendObjectRecord(false)->RecordID = 1;
    // Written by field name, so the test does not need to say which head table holds the option.
    object->GENDATA_SetFieldContent(u"OBJECTOPT", c.option, true, false);
    EXPECT_EQ(object->TOLVAN_IsResultObject(), c.result) << ToUtf8(c.type) << " " << ToUtf8(c.option);
  }
}

}  // namespace
}  // namespace stavix
