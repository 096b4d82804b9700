#include <gtest/gtest.h>

#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

StavixPtr<TSClass_Table> MakeTable(const char16_t* desc, int kind, std::initializer_list<const char16_t*> fields) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->TableStructure()->Description()->SetTab_Desc(desc);
  t->TableStructure()->Description()->SetTab_Type(kind);
  for (String f : fields) {
    String type = u"C";
    size_t p = f.find(u':');
    if (p != String::npos) {
      type = f.substr(p + 1);
      f.resize(p);
    }
    t->FieldDefs()->AddField(f, type, 10, type == u"N" ? 2 : 0);
  }
  t->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);
  return t;
}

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
  info.InFieldLongName = u"Name";
  t->Edit_ValidateStaticFieldContent(*r, info);
  EXPECT_FALSE(info.IsValid);
  EXPECT_TRUE(info.InvalidEmpty);
  EXPECT_EQ(info.ErrorMessage, u"Data field: Name\r\nContent: \r\n\r\nAn entry is required here.");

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
  // Test double of the TK25 routine: always the sheet 3825.
  ModelServices().TK25FromGK = [](double, double) { return String(u"3825"); };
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
  rec(*g1, {{2, u"A"}, {3, u"7"}});
  rec(*layers, {{2, u"1.5"}});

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
      {"wrong sheet", geo.get(), rec(*geo, {{2, u"3500000"}, {3, u"5800000"}, {4, u"3826"}}), {4}, 9011, 4},
      {"right sheet", geo.get(), rec(*geo, {{2, u"3500000"}, {3, u"5800000"}, {4, u"3825"}}), {4}, 0, -1},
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
    String expected = c.message == 9011   ? GetMessageFmt(9011, {String(u"3825")})
                      : c.message == 4749 ? GetMessageFmt(4749, {String(u"1.50")})
                                          : GetMessage(uint16_t(c.message));
    EXPECT_NE(info.ErrorMessage.find(expected), String::npos) << c.what;
  }
}

}  // namespace
