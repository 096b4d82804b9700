/*
 * Checks the validation of table content: single fields against required and mask rules, whole
 * records against rules tied to the kind of table, spell marks for edited text, and marks on
 * imported records. Helpers build a table and the list of field ids to validate; the call fills an
 * information object whose validity, field index and message are then compared. Dictionary answers
 * come from functions in the shared ModelServices, which tests replace and the fixture restores.
 * Some rules look at other records of the same table, so rows added for one case are visible to
 * the next.
 */
#include <gtest/gtest.h>

#include "core/StavixStream.h"

#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_GaussKrueger.h"
#include "model/TS_SMesImportRecordInfo.h"
#include "model/TS_Table.h"
#include "model_test_tables.h"

using namespace stavix;

namespace {

// A field is given as NAME or NAME:TYPE. Without a colon the type is C with no decimals; BZEITA:D
// becomes a date field and DEPTH:N a number with 2 decimals. The validation options are prepared
// last, when the field list is complete.
StavixPtr<TSClass_Table> MakeTable(const char16_t* desc, int kind, std::initializer_list<const char16_t*> fields) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->TableStructure()->Description()->SetTab_Desc(desc);
  t->TableStructure()->Description()->SetTab_Type(kind);
  for (String f : fields) {
    String type = u"C";
    size_t p = f.find(u':');
    if (p != String::npos) {
      // The type has to be read before the name is cut at the colon, since resize discards the
      // rest of the string.
      type = f.substr(p + 1);
      f.resize(p);
    }
    t->FieldDefs()->AddField(f, type, 10, type == u"N" ? 2 : 0);
  }
  t->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);
  return t;
}

// Adds to the caller's list without clearing it and returns the same list, so the call can stand
// as an argument. The loops below therefore use a new list for each case.
TSClass_IDList& Ids(TSClass_IDList& l, std::initializer_list<int> ids) {
  for (int i : ids) l.AddID(uint32_t(i));
  return l;
}

class TableValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    saved = ModelServices();
  }
  // Runs after a failed ASSERT too, so test doubles with their fixed answers do not leak into the
  // next test.
  void TearDown() override { ModelServices() = saved; }
  TModelServices saved;
};

TEST_F(TableValidationTest, RequiredFieldAndEditMask) {
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"NAME", u"CODE"});
  t->FieldDefs()->Field(2)->SetIsRequired(true);
  t->FieldDefs()->Field(2)->SetField_Long(u"Name");
  TSClass_FieldValidate* mask = t->FieldDefs()->Field(3)->ValidateOptions();
  mask->SetValidateType(TVAL_VType::VPxPV);
  mask->SetValidatePicture(u"00-LL;1;_");
  TSClass_Record* r = t->AppendRecord();
  TTS_ValidInfo info;
  t->TableStructure()->PrepareValidationInfo(2, info);
  // The name is set here by hand because the expected message quotes it; the content line of that
  // message stays blank, as the record has no value in field 2.
  info.InFieldLongName = u"Name";
  t->Edit_ValidateStaticFieldContent(*r, info);
  EXPECT_FALSE(info.IsValid);
  EXPECT_TRUE(info.InvalidEmpty);
  EXPECT_EQ(info.ErrorMessage, u"Data field: Name\r\nContent: \r\n\r\nAn entry is required here.");

  // The mask wants two digits, a hyphen and two letters. A content with just the hyphen counts as
  // not filled in and passes, since CODE is not required; 12-A fails because one letter is
  // missing.
  struct Case {
    const char16_t* content;
    bool valid;
  } cases[] = {{u"12-AB", true}, {u"  -  ", true}, {u"1x-AB", false}, {u"12-A", false}};
  for (const Case& c : cases) {
    TTS_ValidInfo mi;
    t->TableStructure()->PrepareValidationInfo(3, mi);
    String content = c.content;
    t->Edit_ValidateFieldContent(*r, mi, content);
    EXPECT_EQ(mi.IsValid, c.valid) << Ext_Str::Trim(String(c.content)).size();
  }
}

TEST_F(TableValidationTest, RecordRules) {
  // These two answers make TESTTYPE count as a test type with numbering, which the rule on used
  // test numbers depends on.
  ModelServices().DictionarySampleTypeNumber = [](const String&, const String&) { return 1; };
  ModelServices().DictionaryHasCodeType = [](const String&, const String&, int32_t) { return true; };

  auto inv = MakeTable(u"SAMPLES", 9, {u"LOCID", u"INVID", u"INVZBEG:N", u"INVZEND:N"});
  auto tit = MakeTable(u"S3SCHTIT", 18, {u"LOCID", u"RECID", u"INTGRUPPE"});
  auto geo = MakeTable(u"DABOGEOA", 1, {u"LOCID", u"RECID", u"XCOORD:N", u"YCOORD:N", u"TK25"});
  auto g1 = MakeTable(u"G1SAMPLE", 9, {u"LOCID", u"INVID", u"TESTTYPE", u"INVNAME"});
  g1->FieldDefs()->Field(2)->SetField_Dic(u"TESTS");
  auto layers = MakeTable(u"S3SCHICH", 2, {u"LOCID", u"RECID", u"DEPTH:N"});

  auto rec = [](TSClass_Table& t, std::initializer_list<std::pair<int, const char16_t*>> values) {
    TSClass_Record* r = t.AppendRecord();
    for (auto [i, v] : values) r->SetValue(i, v);
    return r;
  };
  // These two rows are the existing data that later rows collide with: test number 7 under type A,
  // and a layer at depth 1.5.
  rec(*g1, {{2, u"A"}, {3, u"7"}});
  rec(*layers, {{2, u"1.5"}});

  // The rows are appended while this array is built, so they are in their tables before the first
  // check runs. A rule applies when the field it reports is listed: 5 to 3 is an error with fields
  // 2 and 3, but passes with field 2 alone. Depths are compared as numbers, so 1.50 repeats 1.5.
  // The number 7 is taken even under another type, while 7a is no integer and is not compared.
  struct Case {
    const char* what;
    TSClass_Table* table;
    TSClass_Record* record;
    std::initializer_list<int> fields;
    int message;  // 0: valid
    int field;
  } cases[] = {
      {"depth to above from", inv.get(), rec(*inv, {{2, u"5"}, {3, u"3"}}), {2, 3}, 1650, 3},
      {"only from listed", inv.get(), rec(*inv, {{2, u"5"}, {3, u"3"}}), {2}, 0, -1},
      {"depths in order", inv.get(), rec(*inv, {{2, u"3"}, {3, u"5"}}), {2, 3}, 0, -1},
      {"first data collection", tit.get(), rec(*tit, {{2, u"ERST"}}), {2}, 4454, 2},
      {"other interpretation", tit.get(), rec(*tit, {{2, u"ZWEI"}}), {2}, 0, -1},
      // Berlin, 52 deg 31' N 13 deg 24' E, lies on the sheet 3446
      {"wrong sheet", geo.get(), rec(*geo, {{2, u"4595024.30"}, {3, u"5821156.07"}, {4, u"3447"}}), {4}, 9011, 4},
      {"right sheet", geo.get(), rec(*geo, {{2, u"4595024.30"}, {3, u"5821156.07"}, {4, u"3446"}}), {4}, 0, -1},
      {"outside the sheet grid", geo.get(), rec(*geo, {{2, u"1000"}, {3, u"1000"}, {4, u"3447"}}), {4}, 0, -1},
      {"test number used", g1.get(), rec(*g1, {{2, u"B"}, {3, u"7"}}), {3}, 2805, 3},
      {"test number no integer", g1.get(), rec(*g1, {{2, u"B"}, {3, u"7a"}}), {3}, 0, -1},
      {"depth entered twice", layers.get(), rec(*layers, {{2, u"1.50"}}), {2}, 4749, 2},
      {"new depth", layers.get(), rec(*layers, {{2, u"2"}}), {2}, 0, -1},
  };
  for (const Case& c : cases) {
    TSClass_IDList fields;
    TTS_ValidInfo info;
    c.table->EDIT_ValidateRecordContent(*c.record, Ids(fields, c.fields), info);
    EXPECT_EQ(info.IsValid, c.message == 0) << c.what;
    if (c.message == 0) continue;
    EXPECT_EQ(info.InFieldIndex, c.field) << c.what;
    // Two of the messages have a placeholder: 9011 names the sheet computed from the coordinates,
    // not the one entered, and 4749 repeats the depth as typed, 1.50 and not 1.5.
    String expected = c.message == 9011   ? GetMessageFmt(9011, {String(u"3446")})
                      : c.message == 4749 ? GetMessageFmt(4749, {String(u"1.50")})
                                          : GetMessage(uint16_t(c.message));
    EXPECT_NE(info.ErrorMessage.find(expected), String::npos) << c.what;
  }
}

TEST_F(TableValidationTest, WellGroundwaterAndDateRules) {
  // Just the code MP counts as a point; FI below is an ordinary element with extent and width.
  ModelServices().DictionaryCodeIsWellDesignPoint = [](const String&, const String& c) { return c == u"MP"; };
  ModelServices().DictionaryCodeIsMeasurementPoint = [](const String&, const String& c) { return c == u"MP"; };
  auto well = MakeTable(u"S3AUSBAU", 6, {u"LOCID", u"RECID", u"ELCODE", u"ELBEG:N", u"ELEND:N", u"ELWIDE:N"});
  well->FieldDefs()->Field(2)->SetField_Dic(u"WELL");
  auto gw = MakeTable(u"S3GRUNDW", 3, {u"LOCID", u"RECID", u"GW:N", u"GWF:N"});
  auto loc = MakeTable(u"DABOBOHR", 1, {u"LOCID", u"RECID", u"BZEITA:D", u"BZEITE:D"});
  auto sep = MakeTable(u"ABDBSEP3", 1, {u"LOCID", u"RECID", u"BZEITA:D", u"BZEITE:D", u"DATUM:D"});
  auto gsa = MakeTable(u"GSANHA", 1, {u"LOCID", u"RECID", u"BZEITA:D", u"BZEITE:D", u"BEDAT:D"});
  auto rec = [](TSClass_Table& t, std::initializer_list<std::pair<int, const char16_t*>> values,
                TRecordLockType lock = TRecordLockType::rlockt_None) {
    TSClass_Record* r = t.AppendRecord();
    for (auto [i, v] : values) r->SetValue(i, v);
    r->RecordLockType = lock;
    return r;
  };
  // The point MP may end above its top and have no width, which are errors for FI. The missing
  // water level is reported when its own field 2 is listed, not when field 3 is listed alone. The
  // dates of 1899 lie around 30 December 1899, day 0 of the date count: 29 December is -1 and 31
  // December is 1. Code that took zero or a negative number for an empty date would miss these
  // errors. The year 2999 keeps the future case independent of the day the test runs.
  struct Case {
    const char* what;
    TSClass_Table* table;
    TSClass_Record* record;
    std::initializer_list<int> fields;
    String message;  // empty: valid
    int field;
  } cases[] = {
      {"element ends above its top", well.get(), rec(*well, {{2, u"FI"}, {3, u"5"}, {4, u"3"}}), {2, 3, 4},
       GetMessage(1650), 4},
      {"element without width", well.get(), rec(*well, {{2, u"FI"}, {3, u"1"}, {4, u"3"}}), {3, 4, 5},
       GetMessage(1648), 5},
      {"well design point", well.get(), rec(*well, {{2, u"MP"}, {3, u"5"}, {4, u"3"}}), {2, 3, 4, 5}, String(), -1},
      {"locked by documents", well.get(), rec(*well, {{2, u"FI"}}, TRecordLockType::rlockt_HasDocuments), {2},
       GetMessageFmt(2683, {GetMessage(2857)}), 2},
      {"water level missing", gw.get(), rec(*gw, {{3, u"2"}}), {2, 3}, GetMessage(9000), 2},
      {"water level not listed", gw.get(), rec(*gw, {{3, u"2"}}), {3}, String(), -1},
      {"drilling ends before it starts", loc.get(), rec(*loc, {{2, u"02.01.2020"}, {3, u"01.01.2020"}}), {2, 3},
       GetMessage(2595), 3},
      {"drilling in 1899", loc.get(), rec(*loc, {{2, u"30.12.1899"}, {3, u"29.12.1899"}}), {2, 3}, GetMessage(2595),
       3},
      {"drilling in the future", loc.get(), rec(*loc, {{2, u"01.01.2999"}}), {2, 3}, GetMessage(1852), 2},
      {"profile before drilling", sep.get(), rec(*sep, {{2, u"01.01.2020"}, {4, u"01.01.2019"}}), {2, 4},
       GetMessage(2596), 4},
      {"profile on the first day", sep.get(), rec(*sep, {{2, u"31.12.1899"}, {4, u"30.12.1899"}}), {2, 4},
       GetMessage(2596), 4},
      {"profile date not listed", sep.get(), rec(*sep, {{2, u"01.01.2020"}, {4, u"01.01.2019"}}), {2}, String(), -1},
      {"annex before drilling", gsa.get(), rec(*gsa, {{3, u"01.01.2020"}, {4, u"01.01.2019"}}), {3, 4},
       GetMessage(9139), 4},
  };
  for (const Case& c : cases) {
    TSClass_IDList fields;
    TTS_ValidInfo info;
    c.table->EDIT_ValidateRecordContent(*c.record, Ids(fields, c.fields), info);
    EXPECT_EQ(info.IsValid, c.message.empty()) << c.what;
    if (c.message.empty()) continue;
    EXPECT_EQ(info.InFieldIndex, c.field) << c.what;
    // The whole message is compared here, so these rules must put no field name or content around
    // their text.
    EXPECT_EQ(info.ErrorMessage, c.message) << c.what;
  }
}

TEST_F(TableValidationTest, TestNumberWithSuggestionsStaysUnique) {
  ModelServices().DictionarySampleTypeNumber = [](const String&, const String&) { return 1; };
  ModelServices().DictionaryHasCodeType = [](const String&, const String&, int32_t) { return true; };
  auto g1 = MakeTable(u"G1SAMPLE", 9, {u"LOCID", u"INVID", u"TESTTYPE", u"INVNAME"});
  g1->FieldDefs()->Field(2)->SetField_Dic(u"TESTS");
  // the test number offers suggestions from a dictionary, any entry allowed
  g1->FieldDefs()->Field(3)->SetField_Dic(u"NAMES");
  g1->FieldDefs()->Field(3)->SetDictionaryInputType(TVAL_InpFldType::TVKK_EditK);
  // The input type is read back first, because with another type the check below would not cover a
  // field with free entry and suggestions.
  ASSERT_EQ(g1->FieldDefs()->Field(3)->GetDictionaryInputType(), TVAL_InpFldType::TVKK_EditK);
  for (const char16_t* type : {u"A", u"B"}) {
    TSClass_Record* r = g1->AppendRecord();
    r->SetValue(2, type);
    r->SetValue(3, u"7");
  }
  TSClass_IDList fields;
  TTS_ValidInfo info;
  // Validates the second record, type B with number 7, against the first, which has the same
  // number under type A. A dictionary on the number field must not switch off this comparison.
  g1->EDIT_ValidateRecordContent(*g1->GetRecord(1), Ids(fields, {3}), info);
  EXPECT_FALSE(info.IsValid);
  EXPECT_NE(info.ErrorMessage.find(GetMessage(2805)), String::npos);
}

TEST_F(TableValidationTest, MapSheetComparedAsNumber) {
  // a point on the island of Sylt lies on the sheet 0916, which a numeric field holds as 916
  double e, n;
  TGaussKrueger().GeographicToGK(55.02, 8.42, kGKNearestStrip, e, n);
  // A precondition for the cases: if the computed sheet were another one, the three results below
  // would say nothing about the leading zero.
  ASSERT_EQ(TK25FromGK(e, n), u"0916");
  auto geo = MakeTable(u"DABOGEOA", 1, {u"LOCID", u"RECID", u"XCOORD:N", u"YCOORD:N", u"TK25"});
  // 0916 and 916 are the same number and both pass, while 917 is the neighbouring number and
  // fails. A comparison of the texts would reject 916.
  for (const char16_t* sheet : {u"0916", u"916", u"917"}) {
    TSClass_Record* r = geo->AppendRecord();
    r->SetValue(2, Ext_Str::FloatToDotStr(e));
    r->SetValue(3, Ext_Str::FloatToDotStr(n));
    r->SetValue(4, sheet);
    TSClass_IDList fields;
    TTS_ValidInfo info;
    geo->EDIT_ValidateRecordContent(*r, Ids(fields, {4}), info);
    EXPECT_EQ(info.IsValid, String(sheet) != u"917") << ToUtf8(sheet);
  }
}

TEST_F(TableValidationTest, SpellMarks) {
  auto t = MakeTable(u"TAB", 1, {u"LOCID", u"RECID", u"REAL:N", u"COMBO", u"DICT", u"TEXT"});
  t->FieldDefs()->Field(2)->ValidateOptions()->SetValidateType(TVAL_VType::VRealV);
  TSClass_FieldDef* combo = t->FieldDefs()->Field(3);
  combo->SetField_Dic(u"SOILS");
  combo->SetDictionaryInputType(TVAL_InpFldType::TVKK_NoEditK);
  combo->ValidateOptions()->SetValidateType(TVAL_VType::VDictComboV);
  auto gravel = TS_Stavix::CreateRoot(testing_model::TestDictionaryCodeInfo());
  gravel->SetPVString(1, u"G");
  gravel->SetPVString(9, u"A, B");
  // The items keep a plain pointer to gravel, so gravel has to live until the loop is done. Sand
  // has no code information, so no input category can be checked for it.
  combo->ValidateOptions()->SetDictionaryLongItems({{u"Sand", nullptr}, {u"Kies", gravel.get()}});
  TSClass_FieldDef* dict = t->FieldDefs()->Field(4);
  dict->SetField_Dic(u"SOILS");
  dict->SetDictionaryInputType(TVAL_InpFldType::TVQC_Single);
  dict->ValidateOptions()->SetValidateType(TVAL_VType::VDictV);
  // Test double of the dictionary spell check: marks a content "xx" at position 1.
  ModelServices().DictionaryCodeSpell = [](const String& dic, TStavixEditSpellChecker& spell, TTS_ValidInfo&) {
    if (dic == u"SOILS" && spell.FContent == u"xx")
      spell.FSpellElements.push_back(std::make_unique<TSpellElement>(1, u"x", 0));
  };
  // Lehm is not among the items and is marked whole from position 0 as an error. For Kies the
  // category is looked up in the list A, B without regard to case: b is found, C is not and gives
  // a warning of type 1, and an empty category is not checked. Field 9 does not exist and must be
  // passed over without a mark.
  struct Case {
    int field;
    const char16_t* content;
    const char16_t* category;
    int position;  // -1: no mark
    const char16_t* marked;
    int type;  // 0 error, 1 input-category warning
  } cases[] = {
      {2, u"abc", u"", 0, u"abc", 0}, {2, u"1.5", u"", -1, u"", 0},  {2, u"", u"", -1, u"", 0},
      {3, u"Lehm", u"", 0, u"Lehm", 0}, {3, u"Sand", u"X", -1, u"", 0}, {3, u"Kies", u"b", -1, u"", 0},
      {3, u"Kies", u"C", 0, u"Kies", 1}, {3, u"Kies", u"", -1, u"", 0}, {4, u"xx", u"", 1, u"x", 0},
      {4, u"ok", u"", -1, u"", 0},      {5, u"abc", u"", -1, u"", 0},   {9, u"abc", u"", -1, u"", 0},
  };
  for (const Case& c : cases) {
    TStavixEditSpellChecker spell;
    spell.FContent = c.content;
    TTS_ValidInfo info;
    info.InFieldIndex = c.field;
    info.InFieldDictionaryRestriction.InputCategory = c.category;
    t->Edit_SpellFieldContent(spell, info);
    SCOPED_TRACE(testing::Message() << c.field << " " << Ext_Str::Trim(String(c.content)).size() << " "
                                    << Ext_Str::Trim(String(c.category)).size());
    ASSERT_EQ(spell.FSpellElements.size(), c.position < 0 ? 0u : 1u);
    if (c.position < 0) continue;
    EXPECT_EQ(spell.FSpellElements[0]->ErrorPosition, c.position);
    EXPECT_EQ(spell.FSpellElements[0]->ErrorString, c.marked);
    EXPECT_EQ(spell.FSpellElements[0]->ErrorType, c.type);
  }
}

TEST_F(TableValidationTest, ImportValidationMarksInvalidFieldsOfRecordsToImport) {
  auto t = MakeTable(u"MESDATA", 1, {u"INVID", u"INVTYPE", u"NAME", u"SHORT"});
  t->FieldDefs()->Field(2)->SetIsRequired(true);
  t->FieldDefs()->Field(3)->SetField_Len(3);
  // Leaves NAME empty on purpose, so each record breaks the required rule and just its state
  // decides whether that is marked. The record takes over the import information, and the variable
  // is empty after the move.
  auto importRecord = [&](TSMesImportRecordState state, const char16_t* shortValue) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(3, shortValue);
    auto info = TS_Stavix::CreateRoot<TSClass_SMesImportRecordInfo>();
    info->SetRecordState(state);
    r->SetRecordClassData(std::move(info));
    return r;
  };
  TSClass_Record* fresh = importRecord(TSMesImportRecordState::smirs_NewImport, u"ABCD");
  TSClass_Record* update = importRecord(TSMesImportRecordState::smirs_UpdateImport, u"AB");
  TSClass_Record* ignored = importRecord(TSMesImportRecordState::smirs_NewIgnore, u"ABCD");
  TSClass_Record* plain = t->AppendRecord();
  plain->SetValue(3, u"ABCD");

  TSClass_IDList ignore;
  ignore.AddID(0);
  t->EDIT_ValidateImportData(ignore);

  auto infos = [](TSClass_Record* r) {
    // The cast is unchecked and the result is used at once, so this works for records made by
    // importRecord; plain has no class data.
    return static_cast<TSClass_SMesImportRecordInfo*>(r->RecordClassData())->ValueInfos();
  };
  // ABCD has 4 characters where 3 are allowed, so field 3 of fresh is invalid, while AB in update
  // fits and gets no entry. The ignored record has the same faults as fresh and stays unmarked
  // because of its state.
  struct Case {
    TSClass_Record* record;
    int field;
    int state;  // -1: no information
  } cases[] = {
      {fresh, 2, int(TSMesImportValueValidState::smivs_IsInValidEmpty)},
      {fresh, 3, int(TSMesImportValueValidState::smivs_IsInValid)},
      {update, 2, int(TSMesImportValueValidState::smivs_IsInValidEmpty)},
      {update, 3, -1},
      {ignored, 2, -1},
      {ignored, 3, -1},
  };
  for (const Case& c : cases) {
    auto* v = infos(c.record)->FindValueInfo(c.field);
    EXPECT_EQ(v ? int(v->ValidState()) : -1, c.state) << c.record->RecordIndex() << "/" << c.field;
  }
  EXPECT_NE(infos(fresh)->FindValueInfo(3)->ValidMessage().find(GetMessageFmt(8894, {3})), String::npos);
  EXPECT_EQ(infos(fresh)->Count(), 2);  // the ignored field 0 was not checked
  // Validation must not attach information to a record that came without it.
  EXPECT_EQ(plain->RecordClassData(), nullptr);

  // the records to import, and their invalid values emptied (values invalid
  // because empty stay as they are)
  EXPECT_TRUE(fresh->SMesImportStateImport());
  EXPECT_TRUE(update->SMesImportStateImport());
  EXPECT_FALSE(ignored->SMesImportStateImport());
  EXPECT_FALSE(plain->SMesImportStateImport());
  // Gives field 2 a value to lose while it is still marked as invalid because empty. Clearing goes
  // by the stored marks and not by a new check, so ABCD is removed and this value stays.
  fresh->SetValue(2, u"kept");
  fresh->ClearInvalidValues();
  EXPECT_EQ(fresh->GetValue(3), u"");
  EXPECT_EQ(fresh->GetValue(2), u"kept");
  plain->ClearInvalidValues();
  EXPECT_EQ(plain->GetValue(3), u"ABCD");
}

TEST_F(TableValidationTest, ImportRecordInfoRoundTrips) {
  auto info = TS_Stavix::CreateRoot<TSClass_SMesImportRecordInfo>();
  EXPECT_EQ(info->RecordState(), TSMesImportRecordState::smirs_WithoutMesPointLink);
  info->SetRecordState(TSMesImportRecordState::smirs_UpdateImport);
  info->ValueInfos()->AddValidInfo(4, TSMesImportValueValidState::smivs_IsInValid, u"bad");
  // A second entry for the same field replaces the first, so the count remains 1 and the message
  // read back is the later one.
  info->ValueInfos()->AddValidInfo(4, TSMesImportValueValidState::smivs_IsInValidEmpty, u"empty");
  ASSERT_EQ(info->ValueInfos()->Count(), 1);
  EXPECT_EQ(info->ClassInfo().RegisteredId, 1159);
  TStavixStream s;
  info->SaveStavixClassToStream(s);
  // Writing leaves the position at the end, so reading has to start from 0 again.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SMesImportRecordInfo>();
  back->LoadStavixClassFromStream(s);
  auto* c = back.get();
  EXPECT_EQ(c->RecordState(), TSMesImportRecordState::smirs_UpdateImport);
  EXPECT_EQ(c->ValueInfos()->FindValueInfo(4)->ValidMessage(), u"empty");
  EXPECT_EQ(c->ValueInfos()->FindValueInfo(4)->UpdateState(), TSMesImportValueUpdateState::smius_New);
}

}  // namespace
