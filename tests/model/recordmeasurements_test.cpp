/*
 * Checks how measured values are turned into display text and back, and how conditions and change
 * notes are kept beside them. The fixture's fields differ in the traits that decide about
 * conversion: number type, a colon in the name and whether negative values are allowed. Field 2
 * qualifies, and the fields next to it must come through untouched. Qualifiers such as < can sit
 * in a value extension apart from the number, so a conversion has to consider both.
 */
#include <gtest/gtest.h>

#include "model/ModelClasses.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

class RecordMeasurementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    table = TS_Stavix::CreateRoot<TSClass_Table>();
    auto* f = table->FieldDefs();
    f->AddField(u"INVID", u"C", 16, 0);
    f->AddField(u"SMPID", u"N", 10, 0);
    f->AddField(u"VAL:PH", u"N", 10, 2);      // 2: measurement value
    f->AddField(u"VAL:TMP", u"N", 10, 2);     // 3: negative values allowed
    f->AddField(u"PLAIN", u"N", 10, 2);       // 4: no ':' at the fourth character
    f->AddField(u"VAL:TXT", u"C", 10, 0);     // 5: no number field
    // Takes field 3 out of the conversion: a negative number is a real reading there and not a
    // code.
    f->Field(3)->SetMesParamNegativeAllowed(true);
  }
  StavixPtr<TSClass_Table> table;
};

TEST_F(RecordMeasurementsTest, Interpretation) {
  const TSVO_InterpretationTypes interpret = InterpretOpt(tsvo_DoInterpret);
  // Some negative numbers are codes, matched without their decimals: -77.3 gives X, -88 n.t., -99
  // n.d. and -66 an empty text. Others, such as -0.5, become "<" and the amount. The number counts
  // and not its spelling, so -7.7E1, which is -77, gives X too.
  struct Case {
    const char16_t* value;
    TSVO_InterpretationTypes extra;
    const char16_t* result;
  } cases[] = {
      {u"-77.3", 0, u"X"},
      {u"-77.3", InterpretOpt(tsvo_Make8899ToNull), u"0"},
      {u"-88", 0, u"n.t."},
      {u"-99", 0, u"n.d."},
      {u"-66", 0, u""},
      {u"-0.5", 0, u"<0.5"},
      {u"-0.5", InterpretOpt(tsvo_KeepNWG), u"-0.5"},
      {u"-0.5", InterpretOpt(tsvo_NWGToNull), u"0.5"},
      {u"-5E-1", 0, u"<5E-1"},  // the exponent keeps its sign
      {u"-7.7E1", 0, u"X"},
      {u"1.5", InterpretOpt(tsvo_ReplaceDecimalDelimiter), u"1.5"},
  };
  for (const Case& c : cases) {
    TSClass_Record* r = table->AppendRecord();
    for (int f : {2, 3, 4, 5}) r->SetValue(f, c.value);
    table->MakeInterpretationAndUnitConvert(interpret | c.extra, TUnitConversionType::uvc_NoConversion);
    EXPECT_EQ(r->GetValue(2), c.result);
    EXPECT_EQ(r->GetValue(3), c.value);  // negative values allowed
    EXPECT_EQ(r->GetValue(4), c.value);  // name without ':'
    EXPECT_EQ(r->GetValue(5), c.value);  // not a number field
    // The conversion runs over the whole table, so each case removes its record and the next one
    // starts with an empty table.
    table->DeleteRecord(0);
  }
  TSClass_Record* r = table->AppendRecord();
  r->SetValue(2, u"12");
  r->GetValueExtWrite(2)->SetMesChar(u">");
  table->MakeInterpretationAndUnitConvert(interpret, TUnitConversionType::uvc_NoConversion);
  EXPECT_EQ(r->GetValue(2), u">12");
}

TEST_F(RecordMeasurementsTest, ConditionsSymbolsAndProtocol) {
  TSClass_Record* r = table->AppendRecord();
  EXPECT_EQ(r->MES_LowestValueCondition(), 1);
  r->SetValue(2, u"1");
  r->SetValue(3, u"-77");
  r->SetValue(4, u"2");
  TSClass_IDList fields;
  for (int f : {2, 3, 4}) fields.AddID(uint32_t(f));
  EXPECT_TRUE(r->MES_SetValueCondition(fields, 2, 3));
  EXPECT_EQ(r->MES_ValueCondition(2), 3);
  EXPECT_EQ(r->MES_ValueCondition(3), 0);  // a marked value keeps its condition
  // A repeated call changes nothing any more and therefore returns false.
  EXPECT_FALSE(r->MES_SetValueCondition(fields, 2, 3));
  r->GetValueExtWrite(4)->SetMesCond(u"2");
  // The 0 of the marked value in field 3 does not count: fields 2 and 4 hold 3 and 2, so the
  // lowest is 2. A record without values gives 1, as checked at the start.
  EXPECT_EQ(r->MES_LowestValueCondition(), 2);
  EXPECT_EQ(TSClass_Record::MES_GetSymbolString(0), u"n.a.");
  EXPECT_EQ(TSClass_Record::MES_GetSymbolString(-99.2), u"n.d.");
  EXPECT_TRUE(TSClass_Record::MES_IsFieldSymbol(u"-88"));
  EXPECT_FALSE(TSClass_Record::MES_IsFieldSymbol(u"-77"));

  uint32_t color = 7;
  r->SetValue(2, u"-0.5");
  EXPECT_TRUE(r->MES_EditFrameColor(*table->FieldDefs()->Field(2), 2, color));
  EXPECT_EQ(color, 0xFF0000u);
  // Resetting the variable shows that a refused call leaves the caller's colour alone.
  color = 7;
  EXPECT_FALSE(r->MES_EditFrameColor(*table->FieldDefs()->Field(3), 3, color));
  EXPECT_EQ(color, 7u);

  TSClass_Record* c = table->AddRecord(*r);
  c->SetValue(4, u"3");
  // Compared with r, field 2 is unchanged and gets no note, while field 4 went from 2 to 3. With a
  // null record the next call has nothing to compare with and notes the value as inserted.
  c->MES_ChangeProtocol(r, u"anna");
  EXPECT_EQ(c->GetValueExtRead(2)->MesComment(), u"");
  EXPECT_NE(c->GetValueExtRead(4)->MesComment().find(u"2 by 3 replaced (anna/"), String::npos);
  c->MES_ChangeProtocol(nullptr, u"bob");
  EXPECT_NE(c->GetValueExtRead(2)->MesComment().find(u"-0.5 inserted (bob/"), String::npos);
}

TEST_F(RecordMeasurementsTest, MesLoadMakesBelowLimitNegative) {
  TSClass_Record* r = table->AppendRecord();
  r->SetValue(2, u"0.5");
  r->GetValueExtWrite(2)->SetMesChar(u"<");
  r->SetValue(3, u"-99");
  r->MakeMesLoadInterpretationAndUnitConvert(*table->FieldDefs(), MesLoadOpt(mlopt_InterpreteNumeric),
                                             TUnitConversionType::uvc_NoConversion);
  EXPECT_EQ(r->GetValue(2), u"-0.5");
  // This pass starts from the -0.5 left by the first one, so the two options undo each other.
  r->MakeMesLoadInterpretationAndUnitConvert(*table->FieldDefs(), MesLoadOpt(mlopt_InterpreteText),
                                             TUnitConversionType::uvc_NoConversion);
  EXPECT_EQ(r->GetValue(2), u"<0.5");
  EXPECT_EQ(r->GetValue(3), u"-99");  // negative values allowed
}

}  // namespace
