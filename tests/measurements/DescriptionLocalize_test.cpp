/*
 * Checks how a measurement description fills its translated names, takes over data from the system
 * description and answers which data types belong to an object type. The tests work on two
 * descriptions: d, built in code by the shared fixture, and system, a global one that a test fills
 * with the entries it needs. Tables join the parts: a table structure names an inventory type, the
 * inventory type lists data types, and the language id of the table leads to their resource
 * language. Process-wide definitions and hooks have to be released again, or they would change the
 * answers in later tests.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "EmptySystemLibrary.h"
#include "dictionaries/DictionaryServices.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "DescriptionFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

constexpr TResourceLanguage kGerman = TResourceLanguage::sstr_german;
constexpr TResourceLanguage kEnglish = TResourceLanguage::sstr_english;

class DescriptionLocalizeTest : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    BuildStandard();
    // The base set-up has to run first, since it registers the classes that loading creates
    // objects of. The loaded description is global and system only borrows it: the base TearDown
    // frees it, so the pointer must not be used after that.
    LoadSystemMeasurementDescription(mestest::EmptySystemLibraryFolder());
    system = GetSystemMeasurementDescription();
  }
  void TearDown() override {
    // One test creates process-wide definitions. Freeing them here keeps a later test that relies
    // on having none, such as the German fallback, from finding the old tables.
    FreeGlobalObjectTypeDefinitions();
    DescriptionTest::TearDown();
  }
  TSClass_MeasurementDescription* system = nullptr;
};

// Without table sets every data type's resource language is German: the
// system description's own names become its German translations.
TEST_F(DescriptionLocalizeTest, SystemNamesBecomeTranslationsOfTheResourceLanguage) {
  // The group gets a name different from that of its data type, so the checks below can tell
  // whether each level received its own text.
  d->FindDataType(u"W02")->MeasurementParameterGroups()->Group(0)->SetDisplayNameCLDefault(u"Cation group");
  d->DESCRIPTION_PrepareSystemLocalizeStrings();
  TSClass_MeasurementDataType* w02 = d->FindDataType(u"W02");
  EXPECT_EQ(d->DATATYPE_COMPLEX_ResourceLanguage(u"W02"), kGerman);
  EXPECT_EQ(w02->DisplayName_LocalizeStrings()->GetString(kGerman), u"Cations");
  EXPECT_EQ(w02->MeasurementParameterGroups()->Group(0)->DisplayName_LocalizeStrings()->GetString(kGerman),
            u"Cation group");
  EXPECT_EQ(w02->MESPARAM_DATTYPE_FindFieldDef(u"CA")->Field_LongLocalizeStrings()->GetString(kGerman), u"CA long");
}

// A database description takes the system's translations and system options
// for the data types and inventory types both have.
TEST_F(DescriptionLocalizeTest, DatabaseDescriptionTakesTheSystemTranslations) {
  // W02 is a root data type here but a sub data type of W01 in d. The match therefore goes by
  // descriptor and does not depend on the place in the tree.
  TSClass_MeasurementDataType* sys = system->GetDataTypes()->AddDataType();
  sys->SetDescriptor(u"W02");
  sys->SetOption(TSClass_MeasurementDataType::kListCompare, true);
  sys->DisplayName_LocalizeStrings()->SetString(kEnglish, u"Cations (system)");
  TSClass_MeasurementParameterGroup* g = AddParameterGroup(*sys, u"W02", {u"CA"});
  g->DisplayName_LocalizeStrings()->SetString(kEnglish, u"Cation group (system)");
  g->ParamDefs()->Field(0)->Field_LongLocalizeStrings()->SetString(kEnglish, u"Calcium");
  TSClass_MeasurementInvType* sysPrb = system->GetInvTypes()->AddInvType();
  // Written in lower case to show that inventory types are matched ignoring case: the English name
  // still reaches PRB in d.
  sysPrb->SetDescriptor(u"prb");
  sysPrb->DisplayName_LocalizeStrings()->SetString(kEnglish, u"Sample");

  d->DESCRIPTION_AddSystemDataTypeParameters();
  TSClass_MeasurementDataType* w02 = d->FindDataType(u"W02");
  EXPECT_TRUE(w02->Option_ListCompare());
  EXPECT_EQ(w02->DisplayName_LocalizeStrings()->GetString(kEnglish), u"Cations (system)");
  EXPECT_EQ(w02->MeasurementParameterGroups()->Group(0)->DisplayName_LocalizeStrings()->GetString(kEnglish),
            u"Cation group (system)");
  TSClass_FieldDef* ca = w02->MESPARAM_DATTYPE_FindFieldDef(u"CA");
  EXPECT_EQ(ca->Field_LongLocalizeStrings()->GetString(kEnglish), u"Calcium");
  // The system text is added beside the parameter's own long name, not in its place: English comes
  // from the system, German from d itself.
  EXPECT_EQ(ca->Field_LongLocalizeStrings()->GetString(kGerman), u"CA long");
  // W03 has no system counterpart: its own long name only.
  EXPECT_EQ(d->FindDataType(u"W03")->MESPARAM_DATTYPE_FindFieldDef(u"CL")->Field_LongLocalizeStrings()->GetString(
                kEnglish),
            u"");
  EXPECT_EQ(d->GetInvTypes()->FindInvType(u"PRB")->DisplayName_LocalizeStrings()->GetString(kEnglish), u"Sample");
  EXPECT_EQ(d->GetInvTypes()->FindInvType(u"GWM")->DisplayName_LocalizeStrings()->GetString(kEnglish), u"");
}

// A database description takes the resource language of its data types from
// the object-type definitions it is given (the database's own), not from the
// process-wide ones: there PRB is a table of the table set 7 (English).
TEST_F(DescriptionLocalizeTest, TheGivenObjectTypeDefinitionsNameTheResourceLanguage) {
  // Stands in for the lookup of a table set's language: id 7 gives English and any other id
  // German.
  DictionaryTableSetServices().ResourceLanguage = [](uint16_t id) { return id == 7 ? kEnglish : kGerman; };
  // The hook is process-wide, so a destructor resets it. That also happens when an exception
  // leaves the test early.
  struct Restore {
    ~Restore() { DictionaryTableSetServices().ResourceLanguage = nullptr; }
  } restore;
  auto definitions = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  auto* s = static_cast<TSClass_TableStructure*>(
      definitions->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  // The path for W02 is: PRB lists W02, this table belongs to PRB, its language id is 7, and the
  // hook turns 7 into English.
  s->Description()->SetTab_Type(9);
  s->Description()->SetTab_InvestigationType(u"PRB");
  s->Description()->SetTab_LanguageID(7);

  EXPECT_EQ(d->DATATYPE_COMPLEX_ResourceLanguageID(u"W02", definitions.get()), 7);
  EXPECT_EQ(d->DATATYPE_COMPLEX_ResourceLanguage(u"W02", definitions.get()), kEnglish);
  EXPECT_EQ(d->DATATYPE_COMPLEX_ResourceLanguage(u"W02"), kGerman);  // no process-wide definitions
  // With these definitions the parameter's own long name is stored as its English text, where the
  // default would have stored it as German.
  d->DESCRIPTION_AddSystemDataTypeParameters(definitions.get());
  TSClass_FieldDef* ca = d->FindDataType(u"W02")->MESPARAM_DATTYPE_FindFieldDef(u"CA");
  EXPECT_EQ(ca->Field_LongLocalizeStrings()->GetString(kEnglish), u"CA long");
}

TEST_F(DescriptionLocalizeTest, InventoryTypesOfTheObjectTypesTables) {
  TSClass_MeasurementInvType* sysGwx = system->GetInvTypes()->AddInvType();
  sysGwx->SetDescriptor(u"GWX");
  sysGwx->SetDisplayNameCLDefault(u"Gauge");
  auto definitions = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  struct Table {
    const char16_t* invType;
    uint16_t tabType;
  } tables[] = {{u"prb", 9}, {u"GWX", 1}, {u"FLT", 8}, {u"ABC", 2}, {u"AB", 9}, {u"ABCD", 9}};
  // Of the six tables two add something. The type prb is already there as PRB, ignoring case, and
  // ABC with table type 2, AB and ABCD add nothing. GWX and FLT are new.
  for (const Table& t : tables) {
    auto* s = static_cast<TSClass_TableStructure*>(
        definitions->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->Description()->SetTab_Type(t.tabType);
    s->Description()->SetTab_InvestigationType(t.invType);
  }
  d->INVTYPES_AddObjectsInvTypes(*definitions);
  std::vector<String> added;
  // Starts at 2 because BuildStandard has already put PRB and GWM at positions 0 and 1.
  for (int i = 2; i < d->GetInvTypes()->Count(); ++i) {
    TSClass_MeasurementInvType* t = d->GetInvTypes()->InvType(i);
    // Writes the options as a single digit, which works for values from 0 to 9.
    added.push_back(t->Descriptor() + u"/" + t->DisplayNameCLDefault() + u"/" + String(1, char16_t(u'0' + t->Options())));
  }
  // GWX takes its name from the system description, while FLT has no counterpart there and gets
  // question marks. The literal is split because two question marks followed by a slash form a
  // trigraph for a backslash where trigraphs are enabled.
  EXPECT_EQ(added, (std::vector<String>{u"GWX/Gauge/1", u"FLT/????????" u"/2"}));
}

// The object type BOR has a sample table (PRB) and a location table (GWM).
TEST_F(DescriptionLocalizeTest, DataTypesOfObjectTypes) {
  // These are the process-wide definitions, since the program lookups at the end of the test are
  // given just an object type name and no definitions.
  TSClass_ObjectTypeDefinitions* definitions = CreateGlobalObjectTypeDefinitions();
  TSClass_ObjectType* bor = definitions->ObjectTypes()->AddObjectType(u"BOR", u"Borehole", 0);
  for (auto [table, invType, kind] : {std::tuple{u"BSAMPLE", u"PRB", 9}, std::tuple{u"BHEAD", u"GWM", 1}}) {
    auto* s = static_cast<TSClass_TableStructure*>(
        definitions->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->Description()->SetTab_Desc(table);
    s->Description()->SetTab_Type(uint16_t(kind));
    s->Description()->SetTab_InvestigationType(invType);
    bor->TableNames()->AddString(table);
  }
  // The list starts with B01 to show that results are appended without duplicates: B01 stays in
  // front and PRB does not add it again. The unknown object type XXX adds nothing.
  std::vector<String> dataTypes{u"B01"};
  d->DATATYPE_COMPLEX_ObjectTypesDataTypes(*definitions, {u"BOR", u"XXX"}, dataTypes);
  EXPECT_EQ(dataTypes, (std::vector<String>{u"B01", u"W01", u"W02", u"W03"}));
  dataTypes.clear();
  d->DATATYPE_ROOT_ObjectTypesDataTypes(*definitions, {u"BOR"}, dataTypes);
  // The root form leaves out W02 and W03, which are sub data types of W01.
  EXPECT_EQ(dataTypes, (std::vector<String>{u"W01", u"B01"}));
  EXPECT_EQ(d->DATATYPE_ROOT_ObjectTypesDataTypesCount(*definitions, u"BOR"), 2);

  // The inventory types are taken in alphabetical order ignoring letter case:
  // gwm before ZZZ, so B01 of ZZZ comes after the data types of GWM.
  AddInvType(u"ZZZ", 3, {u"B01"});
  TSClass_ObjectType* mix = definitions->ObjectTypes()->AddObjectType(u"MIX", u"Mixed", 0);
  // The table of ZZZ comes first and gwm is in lower case, so neither table order nor a plain
  // character comparison, where Z sorts before g, would give the expected list.
  for (auto [table, invType] : {std::pair{u"MZZZ", u"ZZZ"}, std::pair{u"MGWM", u"gwm"}}) {
    auto* s = static_cast<TSClass_TableStructure*>(
        definitions->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->Description()->SetTab_Desc(table);
    s->Description()->SetTab_Type(1);
    s->Description()->SetTab_InvestigationType(invType);
    mix->TableNames()->AddString(table);
  }
  dataTypes.clear();
  d->DATATYPE_COMPLEX_ObjectTypesDataTypes(*definitions, {u"MIX"}, dataTypes);
  EXPECT_EQ(dataTypes, (std::vector<String>{u"W01", u"W02", u"W03", u"B01"}));

  // The system offers W01 (present here), X01 (standard program) and Y01 (none).
  TSClass_MeasurementInvType* prb = system->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  // Each system data type gets one program, and only that of Y01 is not marked as standard.
  for (const char16_t* desc : {u"W01", u"X01", u"Y01"}) {
    TSClass_MeasurementDataType* dt = system->GetDataTypes()->AddDataType();
    dt->SetDescriptor(desc);
    prb->DataTypes()->AddString(desc);
    auto* program = static_cast<TSClass_MesProgram*>(
        dt->MesPrograms()->AddClassToCollection(TSClass_MesProgram::StaticClassInfo()));
    program->SetStandard(String(desc) != u"Y01");
  }
  std::vector<std::pair<String, TSClass_MeasurementDataType*>> offered;
  d->DATATYPE_ROOT_ObjectTypeMesProgDataTypes(u"BOR", offered);
  // Stops the test on a wrong size, because the next checks read element 0.
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].first, u"X01");
  // The offered pointer is the system description's own object, not a copy, so it is valid only as
  // long as that description is loaded.
  EXPECT_EQ(offered[0].second, system->DATATYPE_ROOT_FindDataType(u"X01"));
  EXPECT_EQ(d->DATATYPE_ROOT_ObjectTypeMesProgDataTypesCount(u"BOR"), 1);
}

}  // namespace
