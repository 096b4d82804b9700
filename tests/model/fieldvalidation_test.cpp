/*
 * Checks typed values against field definitions, and the validation options that are derived from
 * a field and its table. The fields live in a table structure because the table's own settings,
 * such as its lock, change the result for them. Options are a prepared result: a test sets up the
 * field and the table, calls PrepareValidationOptions and only then reads ValidateOptions, and a
 * later change shows after preparing again. The last test covers display formats and units, which
 * need no preparation.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_TableStructure.h"

using namespace stavix;

namespace {

class FieldValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    ts_ = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  }
  // The returned pointer refers to a field held by the list in ts_. Tests keep such pointers while
  // they add more fields, and must not use them after ts_ is gone.
  TSClass_FieldDef* Add(const String& name, const String& type, int len, int dec) {
    return ts_->FieldDefs()->AddField(name, type, len, dec);
  }
  StavixPtr<TSClass_TableStructure> ts_;
};

TEST_F(FieldValidationTest, CheckValueMessages) {
  Ext_Str::TLocaleSettings comma;
  comma.DecimalSeparator = u',';
  // For N fields the length includes the decimal point: 12345.67 fills length 8 with 5 digits
  // before the point, while 123456.7 is just as long but has 6 and fails. Without decimals, too
  // many digits and a fraction give different messages, 7772 and 7774. An empty text is not a
  // valid date.
  struct Case {
    const char16_t* type;
    int len, dec;
    const char16_t* value;
    bool commaLocale;
    String expected;  // empty: valid
  } cases[] = {
      {u"C", 5, 0, u"abcde", false, u""},
      {u"C", 5, 0, u"abcdef", false, GetMessageFmt(7771, {5})},
      {u"N", 4, 0, u"abc", false, GetMessageFmt(7773, {4, 0})},
      {u"N", 4, 0, u"12,5", true, GetMessage(7774)},
      {u"N", 4, 0, u"12.5", false, GetMessage(7774)},
      {u"N", 4, 0, u"12345", false, GetMessageFmt(7772, {4})},
      {u"N", 4, 0, u"1234", false, u""},
      {u"N", 8, 2, u"12345.67", false, u""},
      {u"N", 8, 2, u"123456.7", false, GetMessageFmt(7773, {8, 2})},
      {u"N", 8, 2, u"1.234", false, GetMessageFmt(7773, {8, 2})},
      {u"N", 8, 2, u"123456789", false, GetMessageFmt(7773, {8, 2})},
      {u"D", 8, 0, u"31.12.2020", false, u""},
      {u"D", 8, 0, u"32.13.2020", false, GetMessage(6045)},
      // typed without leading zeros, and the first day of the date scale
      {u"D", 8, 0, u"1.2.2024", false, u""},
      {u"D", 8, 0, u"30.12.1899", false, u""},
      {u"D", 8, 0, u"15.06.1850", false, u""},
      {u"D", 8, 0, u"", false, GetMessage(6045)},
      {u"M", 0, 0, u"anything", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    // Each case adds another field named F to the same list, so the field is used through the
    // returned pointer and not looked up by name.
    auto* f = Add(u"F", c.type, c.len, c.dec);
    // A valid value must leave the message alone, which an empty start value could not show.
    String err = u"untouched";
    bool ok = f->CheckValue(c.value, err, c.commaLocale ? comma : Ext_Str::DefaultLocaleSettings());
    EXPECT_EQ(ok, c.expected.empty());
    EXPECT_EQ(err, c.expected.empty() ? String(u"untouched") : c.expected);
  }
}

TEST_F(FieldValidationTest, FloatAndRangeValidation) {
  auto* d = Add(u"D", u"N", 8, 2);
  d->PrepareValidationOptions(TUnitType::tuc_metric);
  TSClass_FieldValidate* v = d->ValidateOptions();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ValidateType(), TVAL_VType::VRealV);
  // Length 8 less 2 decimals and the point leaves 5 digits before it.
  EXPECT_EQ(v->ValidateFloatMaxPre(), 5);
  EXPECT_EQ(v->ValidateFloatMaxDec(), 2);
  EXPECT_TRUE(v->ValidateFloatSigned());
  // An exponent is judged by the number it stands for: 1e3 is 1000 and fits into 5 digits, 1e6 has
  // 7 and does not.
  struct FloatCase {
    const char16_t* text;
    bool valid;
  } floats[] = {{u"12345.67", true}, {u"-1234.5", true}, {u"123456", false}, {u"1.234", false},
                {u"abc", false},     {u"1e3", true},     {u"1e6", false}};
  for (const FloatCase& c : floats) {
    SCOPED_TRACE(ToUtf8(c.text));
    TTS_ValidInfo info;
    EXPECT_EQ(d->ValidateFloat(c.text, info), c.valid);
    EXPECT_EQ(info.ErrorMessage, c.valid ? String() : GetMessageFmt(8895, {5, 2}));
  }
  // The value still fails for its three decimals, but with a minimum set the message changes to
  // the one that names both limits of each part.
  v->SetValidateFloatMinPre(1);
  TTS_ValidInfo info;
  EXPECT_FALSE(d->ValidateFloat(u"1.234", info));
  EXPECT_EQ(info.ErrorMessage, GetMessageFmt(1640, {1, 5, 0, 2}));

  auto* n = Add(u"N", u"N", 4, 0);
  n->PrepareValidationOptions(TUnitType::tuc_metric);
  EXPECT_EQ(n->ValidateOptions()->ValidateType(), TVAL_VType::VRangeV);
  TTS_ValidInfo r1;
  // The range has no limits until they are set, so -99999 passes although it is longer than the
  // field's length of 4.
  EXPECT_TRUE(n->ValidateRange(u"-99999", r1));
  TTS_ValidInfo r2;
  EXPECT_FALSE(n->ValidateRange(u"1.5", r2));
  EXPECT_EQ(r2.ErrorMessage, GetMessage(8897));
  // Both limits belong to the range: 10 passes and 11 fails.
  n->ValidateOptions()->SetValidateRangeMin(1);
  n->ValidateOptions()->SetValidateRangeMax(10);
  TTS_ValidInfo r3;
  EXPECT_FALSE(n->ValidateRange(u"11", r3));
  EXPECT_EQ(r3.ErrorMessage, GetMessageFmt(1639, {1, 10}));
  TTS_ValidInfo r4;
  EXPECT_TRUE(n->ValidateRange(u"10", r4));
}

TEST_F(FieldValidationTest, ValidationOptionsByLetterInputTypeAndTable) {
  auto* smptime = Add(u"SMPTIME", u"C", 5, 0);
  auto* btn = ts_->FieldDefs()->AddField(u"B", u"C", 50, 0, 0, 0, u"B", u"@BTN", u"", u"", u"", u"");
  auto* multi = ts_->FieldDefs()->AddField(u"QK", u"C", 40, 0, 0, 0, u"QK", u"DIC", u"", u"", u"", u"");
  // The input type decides how a dictionary field is edited. TVQK_Multi makes the text read-only
  // and reports a maximum length of 0 despite the field length of 40; TVKK_EditK gives a combo box
  // that accepts typed text and starts with one empty entry.
  multi->SetDictionaryInputType(TVAL_InpFldType::TVQK_Multi);
  auto* edit = ts_->FieldDefs()->AddField(u"INVID", u"C", 16, 0, 0, 0, u"I", u"DIC", u"", u"", u"", u"");
  edit->SetDictionaryInputType(TVAL_InpFldType::TVKK_EditK);
  auto* date = Add(u"DT", u"D", 8, 0);
  auto* memo = Add(u"REM", u"M", 200, 0);
  auto* ro = Add(u"RO", u"C", 5, 0);
  ro->SetIsReadOnly(true);
  auto* link = Add(u"INVIDT", u"C", 16, 0);
  ts_->Description()->SetTab_Type(12);
  // Preparing the list covers all fields added so far, so the input types, the read-only mark and
  // the table type have to be set before this call.
  ts_->FieldDefs()->PrepareValidationOptions(TUnitType::tuc_metric);

  EXPECT_EQ(smptime->ValidateOptions()->ValidateType(), TVAL_VType::VPxTime);
  EXPECT_EQ(smptime->ValidateOptions()->ValidateMaxLength(), 5);
  EXPECT_EQ(btn->ValidateOptions()->ValidateType(), TVAL_VType::VUserBtn);
  EXPECT_EQ(multi->ValidateOptions()->ValidateType(), TVAL_VType::VDictV);
  EXPECT_TRUE(multi->ValidateOptions()->ValidateFieldIsReadOnly());
  EXPECT_EQ(multi->ValidateOptions()->ValidateMaxLength(), 0);
  EXPECT_EQ(edit->ValidateOptions()->ValidateType(), TVAL_VType::VDictComboV);
  EXPECT_TRUE(edit->ValidateOptions()->DisableMouseWheel());
  EXPECT_TRUE(edit->ValidateOptions()->ValidateAllowLookupEdit());
  EXPECT_EQ(edit->ValidateOptions()->DictionaryLongItems.Texts(), std::vector<String>{String()});
  EXPECT_EQ(date->ValidateOptions()->ValidateType(), TVAL_VType::VPxDate);
  EXPECT_EQ(memo->ValidateOptions()->ValidateType(), TVAL_VType::VMemoV);
  EXPECT_EQ(memo->ValidateOptions()->ValidateMaxLength(), 200);
  EXPECT_TRUE(ro->ValidateOptions()->ValidateFieldIsReadOnly());
  EXPECT_EQ(link->ValidateOptions()->ValidateType(), TVAL_VType::VLinkV);
  EXPECT_TRUE(link->IsRequired());
  EXPECT_TRUE(link->ValidateOptions()->ValidateFieldIsReadOnly());

  // A dictionary the registration cannot use makes the field read-only.
  ModelServices().DictionaryUsable = [](const String&) { return false; };
  multi->PrepareValidationOptions(TUnitType::tuc_metric);
  // The hook is shared beyond this test and has to be removed again. The options were computed by
  // the call before, so the checks below still see the unusable dictionary.
  ModelServices().DictionaryUsable = nullptr;
  EXPECT_TRUE(multi->ValidateOptions()->ValidateDictionaryMissing());
  EXPECT_EQ(multi->ValidateOptions()->ValidateType(), TVAL_VType::VNoV);

  // A locked table makes every field read-only; kinds and descriptors set immediate change.
  ts_->Description()->SetFlag(4, true);
  ts_->Description()->SetTab_Desc(u"g1borlog");
  auto* wlm = Add(u"WLMX", u"C", 5, 0);
  wlm->PrepareValidationOptions(TUnitType::tuc_metric);
  EXPECT_TRUE(wlm->ValidateOptions()->ValidateFieldIsReadOnly());
  EXPECT_TRUE(wlm->ValidateOptions()->ValidateImmediateChangeEvent());
  EXPECT_FALSE(wlm->CanEditField());
}

TEST_F(FieldValidationTest, DisplayAndDynamicUnits) {
  auto* d = Add(u"D", u"N", 20, 4);
  d->SetField_FmtText(u"10.2");
  int len, dec;
  d->GetDisplayUnits(len, dec);
  EXPECT_EQ(len, 10);
  EXPECT_EQ(dec, 2);
  auto* plain = Add(u"P", u"N", 8, 3);
  // With an empty format text the display falls back to the field's own length and decimals.
  plain->SetField_FmtText(u"");
  plain->GetDisplayUnits(len, dec);
  EXPECT_EQ(len, 8);
  EXPECT_EQ(dec, 3);
  EXPECT_EQ(plain->GetDynamicUnit(TUnitType::tuc_metric), 0);
  EXPECT_EQ(plain->GetDynamicUnit(TUnitType::tuc_imperial), 1);
  EXPECT_EQ(plain->GetDynamicUnit(TUnitType::tuc_locreg), 1);

  auto* uc = Add(u"U", u"N", 8, 2);
  uc->SetUnitConversion(true);
  // The metric part stands before the underscore and the imperial part after it, each as
  // unit@format. Imperial therefore yields the unit "in" and the format 8.3.
  uc->SetField_Unit(u"cm@8.1_in@8.3");
  EXPECT_EQ(uc->GetUnitName(TUnitType::tuc_metric), u"cm");
  EXPECT_EQ(uc->GetUnitName(TUnitType::tuc_imperial), u"in");
  uc->SetDynamicUnitFldFmt(TUnitType::tuc_imperial);
  EXPECT_EQ(uc->Field_Fmt(), u"8.3");
  // The unit is added in brackets unless the label already has some, so "Depth [x]" stays as it
  // is.
  EXPECT_EQ(uc->CheckAddFieldUnit(u"Depth", TUnitType::tuc_metric), u"Depth [cm]");
  EXPECT_EQ(uc->CheckAddFieldUnit(u"Depth [x]", TUnitType::tuc_metric), u"Depth [x]");
  // Converting keeps the metric part alone: the format goes from 8.3, set above for imperial, to
  // 8.1, and the field grows from 8,2 to 20,4.
  uc->ConvertDynamicUnitToUCSSystem();
  EXPECT_EQ(uc->Field_Unit(), u"cm");
  EXPECT_EQ(uc->Field_Fmt(), u"8.1");
  EXPECT_EQ(uc->Field_Len(), 20);
  EXPECT_EQ(uc->Field_Dec(), 4);
}

}  // namespace
