/*
 * Checks the structures built for the system tables against the raw definition arrays, a stored
 * text file and single known entries, then works on structure lists filled with copies. Lookups by
 * descriptor lead to a structure, and from there to its description and field definitions. Names
 * can come from numbered messages, so the fixture registers the model classes and sets the
 * language before it asks for the structures. The unit test also needs the global object type
 * definitions, which it creates and frees itself.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"

using namespace stavix;

namespace {

class SystemStructuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    sys_ = CreateSystemStructures();
  }
  TSClass_SystemStructures* sys_ = nullptr;
};

TEST_F(SystemStructuresTest, HoldsEverySystemTableAndFieldInOrder) {
  size_t tables = 0, fields = 0;
  const TSysTableDef* t = SysTableDefs(tables);
  const TSysFldDef* f = SysFldDefs(fields);
  EXPECT_EQ(tables, 74u);
  EXPECT_EQ(fields, 406u);
  TSClass_TableStructures* list = sys_->TableStructures();
  ASSERT_EQ(list->Count(), 74);
  int total = 0;
  for (int i = 0; i < list->Count(); ++i) {
    // Structures and raw definitions are paired by index, so a table in the wrong place fails even
    // when every name is present.
    EXPECT_EQ(list->Structure(i)->Description()->Tab_Desc(), t[i].TAB_DESC);
    total += list->Structure(i)->FieldDefs()->Count();
  }
  // The field counts of all tables are summed, so a field that reached no table leaves the sum
  // short of the raw array's 406.
  EXPECT_EQ(total, 406);
  EXPECT_EQ(String(t[0].TAB_DESC), u"ADCALIAS");
  EXPECT_EQ(String(t[73].TAB_DESC), u"MESREGEXT");
  EXPECT_EQ(String(f[405].FIELD_NAME), u"INFO_VAL");
}

TEST_F(SystemStructuresTest, LocationRegisterMatchesTheGoldenList) {
  TSClass_TableStructure* s = sys_->GetSystemStructure(u"locreg");
  ASSERT_NE(s, nullptr);
  std::ostringstream out;
  TSClass_FieldDefs* f = s->FieldDefs();
  for (int i = 0; i < f->Count(); ++i) {
    TSClass_FieldDef* d = f->Field(i);
    // The casts make length and decimals print as numbers even if their type is a character-sized
    // integer.
    out << ToUtf8(d->Field_Name()) << ' ' << ToUtf8(d->Field_Type()) << ' ' << int(d->Field_Len()) << ' '
        << int(d->Field_Dec()) << ' ' << d->Field_Cnt() << ' ' << d->Field_Opt() << ' ' << ToUtf8(d->Field_Fmt())
        << '\n';
  }
  // Only the last "data" in the path is replaced, so a path ending in tests/data becomes
  // tests/model/data. The path must contain "data", or replace throws.
  std::ifstream in(std::string(STAVIX_TEST_DATA).replace(std::string(STAVIX_TEST_DATA).rfind("data"), 4,
                                                          "model/data") +
                   "/locreg_golden.txt");
  ASSERT_TRUE(in.good());
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(out.str(), golden.str());
  EXPECT_EQ(s->Description()->DisplayNameCLDefault(), GetMessage(2527));
  EXPECT_EQ(f->Field(0)->Field_Long(), GetMessage(2126));
}

TEST_F(SystemStructuresTest, NamesQuirksAndLookups) {
  EXPECT_EQ(sys_->GetSystemStructure(u"NOSUCH"), nullptr);
  // Display names have several sources: LOCSTRS has none, ASBVERFL has a fixed German text, and
  // LOCREG takes its name from a message.
  EXPECT_EQ(sys_->GetSystemStructure(u"LOCSTRS")->Description()->DisplayNameCLDefault(), u"");
  EXPECT_EQ(sys_->GetSystemStructure(u"ASBVERFL")->Description()->DisplayNameCLDefault(), u"Ausbau Verf\u00FCllung");
  TSClass_TableStructure* r = sys_->GetSystemStructure(u"REGRPAIR");
  EXPECT_EQ(r->FieldDefs()->FindFieldDef(u"REGRID")->Field_Long(), u"");
  TSClass_FieldDef* cc = r->FieldDefs()->FindFieldDef(u"CORRCOEF");
  EXPECT_EQ(cc->Field_Len(), 2);  // kept as defined
  EXPECT_EQ(cc->Field_Dec(), 8);
  EXPECT_EQ(r->FieldDefs()->FindFieldDef(u"MACROPAR")->Field_Dic(), u"@BTNMACRO");
  EXPECT_EQ(sys_->GetSystemStructure(u"ADCALIAS")->FieldDefs()->Field(1)->Field_Fmt(), u"15");
  EXPECT_EQ(sys_->GetSystemStructure(u"MESIMPORTPARAMETERLINK")->FieldDefs()->Field(2)->Field_Len(), 255);
  for (int k = 0; k < sys_->TableStructures()->Count(); ++k)
    EXPECT_EQ(sys_->TableStructures()->Structure(k)->Description()->Tab_Type(), 0);
}

// A change of language takes the display names given by a message and every
// field's long name from the message tables again.
TEST_F(SystemStructuresTest, LanguageChangeRefreshesNamesFromMessages) {
  TSClass_TableStructure* loc = sys_->GetSystemStructure(u"LOCREG");
  TSClass_TableStructure* prj = sys_->GetSystemStructure(u"PRJDEFS");
  // The names are spoiled first, so that a refresh can be told from names that were right all
  // along.
  loc->Description()->SetDisplayNameCLDefault(u"stale");
  loc->FieldDefs()->FindFieldDef(u"XCOORD")->SetField_Long(u"stale");
  prj->Description()->SetDisplayNameCLDefault(u"edited");
  sys_->LanguageChanged();
  EXPECT_EQ(loc->Description()->DisplayNameCLDefault(), GetMessage(2527));
  EXPECT_EQ(loc->FieldDefs()->FindFieldDef(u"XCOORD")->Field_Long(), GetMessage(2517));
  EXPECT_EQ(prj->Description()->DisplayNameCLDefault(), u"edited");  // a German name has no message
  // LanguageChanged does not undo this edit, so the name is written back by hand in case the
  // structures are used again after this test.
  prj->Description()->SetDisplayNameCLDefault(u"Projektdefinitionen");
}

// Unit structures are copies of the global schema's structures of a kind
// that can have units, holding only their Double fields; inserting
// structures copies the fields both sides have over the fields here.
TEST_F(SystemStructuresTest, UnitStructuresAndInsertedFields) {
  TSClass_ObjectTypeDefinitions* global = CreateGlobalObjectTypeDefinitions();
  // The four fields probe what counts as Double: DEPTH does by its decimals and LEVEL by its 20
  // digits, while COUNT with 4 digits and the text field NAME do not.
  auto add = [](TSClass_TableStructures& list, const char16_t* desc, uint16_t kind) {
    auto* s = static_cast<TSClass_TableStructure*>(list.AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(kind);
    s->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
    s->FieldDefs()->AddField(u"DEPTH", u"N", 8, 2);
    s->FieldDefs()->AddField(u"COUNT", u"N", 4, 0);
    s->FieldDefs()->AddField(u"LEVEL", u"N", 20, 0);
    return s;
  };
  add(*global->TableStructures(), u"HEAD", 1);
  add(*global->TableStructures(), u"SOUNDING", 11);
  auto list = TS_Stavix::CreateRoot<TSClass_TableStructures>();
  // One suitable name in the list is enough, in any case of letters. Kind 1 qualifies, while kind
  // 11 and unknown names do not.
  EXPECT_TRUE(TSClass_TableStructures::CanHaveUnits({u"SOUNDING", u"head"}));
  EXPECT_FALSE(TSClass_TableStructures::CanHaveUnits({u"SOUNDING", u"NOSUCH"}));
  // Of the three names only HEAD yields a structure; the other two are passed over without an
  // error.
  list->AddTableStructuresForUnits({u"SOUNDING", u"head", u"NOSUCH"});
  ASSERT_EQ(list->Count(), 1);
  TSClass_FieldDefs* f = list->Structure(0)->FieldDefs();
  ASSERT_EQ(f->Count(), 2);
  EXPECT_EQ(f->Field(0)->Field_Name(), u"DEPTH");
  EXPECT_EQ(f->Field(1)->Field_Name(), u"LEVEL");
  // A Double field alone is not enough here: the answer turns true once a field has a unit.
  EXPECT_FALSE(list->HasFieldsConvertUnits({u"HEAD"}));
  f->Field(0)->SetField_Unit(u"m");
  EXPECT_TRUE(list->HasFieldsConvertUnits({u"HEAD"}));

  auto other = TS_Stavix::CreateRoot<TSClass_TableStructures>();
  TSClass_TableStructure* o = add(*other, u"HEAD", 1);
  o->FieldDefs()->FindFieldDef(u"DEPTH")->SetField_Long(u"Depth");
  o->FieldDefs()->FindFieldDef(u"NAME")->SetField_Long(u"Name");
  add(*other, u"SOUNDING", 11);
  // Only what exists on both sides is touched: SOUNDING and NAME are not added. A matching field
  // is overwritten with its empty values too, so the unit "m" set above is lost.
  list->InsertStructures(*other);
  ASSERT_EQ(list->Count(), 1);
  ASSERT_EQ(f->Count(), 2);
  EXPECT_EQ(f->Field(0)->Field_Long(), u"Depth");
  EXPECT_EQ(f->Field(0)->Field_Unit(), u"");
  FreeGlobalObjectTypeDefinitions();
}

TEST_F(SystemStructuresTest, CollectionOperations) {
  auto list = TS_Stavix::CreateRoot<TSClass_TableStructures>();
  TSClass_TableStructure* loc = sys_->GetSystemStructure(u"LOCREG");
  list->AddClassCopyToCollection(*loc);
  EXPECT_FALSE(list->StructureChecked(u"locreg"));
  // The result tells whether the name was found, so an unknown name gives false.
  EXPECT_TRUE(list->SetStructureFlag(u"LOCREG"));
  EXPECT_TRUE(list->StructureChecked(u"locreg"));
  EXPECT_FALSE(list->SetStructureFlag(u"NONE"));
  EXPECT_EQ(list->TableStructureByName(GetMessage(2527)), list->Structure(0));
  EXPECT_TRUE(list->HasFieldsConvertUnits({u"LOCREG"}) == false);
  EXPECT_FALSE(TSClass_TableStructures::CanHaveUnits({u"LOCREG"}));
  // A name refused by CanHaveUnits adds nothing, so the count stays at the one copy.
  list->AddTableStructuresForUnits({u"LOCREG"});
  EXPECT_EQ(list->Count(), 1);
  list->DeleteTableStructure(u"locreg");
  EXPECT_EQ(list->Count(), 0);
}

}  // namespace
