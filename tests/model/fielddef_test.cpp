/*
 * Pins down the rules for a single field definition: its storage type, permitted names and
 * lengths, dictionary input, properties and stream format. The tests build fields in a list that
 * owns them and then check what the field derives from its letter code, length, decimals and
 * option bits. Several rules depend on each other, since the storage type follows from letter,
 * length and decimals together and in turn limits which lengths may be set later. Expected
 * messages are looked up in the message table, so the language is fixed before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TreeViewTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_String.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"

using namespace stavix;

namespace {

class FieldDefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    list_ = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  }
  // Leaves the long name unset, so such a field is meant for rules that do not require one.
  // Repeated names are accepted, and tests add several fields with the same name.
  TSClass_FieldDef* Add(const String& name, const String& type, int len, int dec) {
    return list_->AddField(name, type, len, dec);
  }
  // Owns the fields; the raw pointers in the tests are valid while this list lives.
  StavixPtr<TSClass_FieldDefs> list_;
};

using treetest::ShownBelow;

// A field shows its localized long names in a tree only while it is compared.
TEST_F(FieldDefTest, TheLongNamesAreShownOnlyInAComparison) {
  TSClass_FieldDef* f = Add(u"DEPTH", u"N", 8, 2);
  f->Field_LongLocalizeStrings()->SetString(TResourceLanguage::sstr_german, u"Tiefe");
  EXPECT_TRUE(ShownBelow(*f).empty());
  // Marking the field for comparison makes the localized names visible, and clearing the mark must
  // hide them again without removing the stored text.
  f->Compare_StavixCompareNeeded();
  EXPECT_EQ(ShownBelow(*f), std::vector<TS_Stavix*>{f->Field_LongLocalizeStrings()});
  f->Compare_StavixCompareClear();
  EXPECT_TRUE(ShownBelow(*f).empty());
}

TEST_F(FieldDefTest, RoundTripThroughTheStreamKeepsEveryIdent) {
  // The two option bits together make the field required and subject to unit conversion, as the
  // checks after loading show.
  auto* f = list_->AddField(u"DEPTH", u"N", 8, 2, 3, (1u << 5) | (1u << 19), u"Depth", u"", u"GRP", u"m_ft",
                            u"8.2", u"0");
  f->SetParam_ID(42);
  f->SetField_Dtl(u"0.1");
  f->SetField_Met(u"DIN");
  f->SetField_Lab(u"L1,L2");
  f->SetField_Com(u"c");
  f->SetField_Prp(u"A=1");
  f->Field_LongLocalizeStrings()->SetString(TResourceLanguage::sstr_german, u"Tiefe");
  // Carries a dictionary, which the first field leaves empty, so that this entry is covered too.
  list_->AddField(u"NAME", u"C", 20, 0, 4, 0, u"Name", u"DIC1", u"", u"", u"", u"");

  TStavixStream s;
  list_->SaveStavixClassToStream(s);
  auto back = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  s.SetPosition(0);
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->Count(), 2);
  TSClass_FieldDef* b = back->Field(0);
  EXPECT_EQ(b->Field_Name(), u"DEPTH");
  EXPECT_EQ(b->Field_Type(), u"N");
  EXPECT_EQ(b->Field_Len(), 8);
  EXPECT_EQ(b->Field_Dec(), 2);
  EXPECT_EQ(b->Field_Cnt(), 3);
  EXPECT_TRUE(b->IsRequired());
  EXPECT_TRUE(b->UnitConversion());
  EXPECT_EQ(b->Field_Long(), u"Depth");
  EXPECT_EQ(b->Field_Grp(), u"GRP");
  EXPECT_EQ(b->Field_Unit(), u"m_ft");
  EXPECT_EQ(b->Field_Fmt(), u"8.2");
  EXPECT_EQ(b->Field_Def(), u"0");
  EXPECT_EQ(b->Param_ID(), 42u);
  EXPECT_EQ(b->Field_Dtl(), u"0.1");
  EXPECT_EQ(b->Field_Met(), u"DIN");
  EXPECT_EQ(b->Field_Lab(), u"L1,L2");
  EXPECT_EQ(b->Field_Com(), u"c");
  EXPECT_EQ(b->Field_Prp(), u"A=1");
  EXPECT_EQ(b->Field_LongLocalizeStrings()->GetString(TResourceLanguage::sstr_german), u"Tiefe");
  EXPECT_EQ(back->Field(1)->Field_Dic(), u"DIC1");
  // Compares the complete lists in addition to the single values read above.
  EXPECT_TRUE(list_->Compare_ClassIdenticalWith(back.get()));
}

// For N without decimals, up to 4 digits give Small, 5 to 10 give Long and 11 or more give Double.
// A decimal place makes the field Double at once, as 4 digits with 1 decimal show. An empty letter
// counts as text, and an unknown one is reported as such instead of raising an error.
TEST_F(FieldDefTest, FieldTypeFollowsLetterLengthAndDecimals) {
  struct Case {
    const char16_t* type;
    int len, dec;
    TStavixFieldType expected;
  } cases[] = {
      {u"N", 4, 0, TStavixFieldType::stavft_Small},   {u"N", 5, 0, TStavixFieldType::stavft_Long},
      {u"N", 10, 0, TStavixFieldType::stavft_Long},   {u"N", 11, 0, TStavixFieldType::stavft_Double},
      {u"N", 4, 1, TStavixFieldType::stavft_Double},  {u"C", 10, 0, TStavixFieldType::stavft_Text},
      {u"", 10, 0, TStavixFieldType::stavft_Text},    {u"D", 8, 0, TStavixFieldType::stavft_Date},
      {u"S", 20, 0, TStavixFieldType::stavft_TimeStamp}, {u"M", 0, 0, TStavixFieldType::stavft_Memo},
      {u"B", 0, 0, TStavixFieldType::stavft_Blob},    {u"X", 1, 0, TStavixFieldType::stavft_Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.type) + std::to_string(c.len) + "." + std::to_string(c.dec));
    auto* f = Add(u"F", c.type, c.len, c.dec);
    EXPECT_EQ(f->FieldTypeType(), c.expected);
  }
  EXPECT_EQ(Add(u"E", u"", 1, 0)->Field_TypeC(), u"C");
}

TEST_F(FieldDefTest, SettingTheTypeInitialisesLengthDecimalsAndFormat) {
  auto* f = list_->AddClassToCollection(TSClass_FieldDef::StaticClassInfo())->As<TSClass_FieldDef>();
  // On a new field the type brings its own defaults, 20 digits with 4 decimals, and the format is
  // built from them as 20.4.
  f->SetFieldTypeType(TStavixFieldType::stavft_Double);
  EXPECT_EQ(f->Field_Type(), u"N");
  EXPECT_EQ(f->Field_Len(), 20);
  EXPECT_EQ(f->Field_Dec(), 4);
  EXPECT_EQ(f->Field_Fmt(), u"20.4");
  f->SetField_FmtText(u"10.2");
  // Called without an argument after a format was entered, this must keep 10.2 and not return to
  // the default.
  f->SetField_Fmt();
  EXPECT_EQ(f->Field_Fmt(), u"10.2");

  auto* c = list_->AddField(u"C", u"C", 10, 0, 0, 0, u"C", u"DICT", u"", u"", u"", u"");
  // A number cannot keep the text field's dictionary, so the change of type has to drop it. The
  // length 10 is also the upper end of the Long range.
  c->SetFieldTypeType(TStavixFieldType::stavft_Long);
  EXPECT_EQ(c->Field_Dic(), u"");
  EXPECT_EQ(c->Field_Len(), 10);
  EXPECT_EQ(c->FieldTypeName(), GetMessage(5183) + u" (Long)");
  // The type is found by its display name, so the name must come from the same language as the
  // current messages.
  c->SetFieldTypeName(GetMessage(5185));
  EXPECT_EQ(c->Field_Type(), u"D");
  std::vector<String> names;
  TSClass_FieldDef::BuildFieldTypesList(names);
  EXPECT_EQ(names.size(), 7u);
}

// Name and long name must be present and the type letter known. Text may be 1 to 254 long, numbers
// 1 to 20 with at most 10 decimals. The exception holds two messages, first the specific one and
// last the general 1900, while its code is that of the specific one.
TEST_F(FieldDefTest, BasicCheckRaisesWrappedMessages) {
  struct Case {
    const char16_t* name;
    const char16_t* longName;
    const char16_t* type;
    int len, dec;
    uint16_t first;
  } cases[] = {
      {u"", u"Long", u"C", 10, 0, 1896}, {u"A", u"", u"C", 10, 0, 1896}, {u"A", u"L", u"X", 10, 0, 1897},
      {u"A", u"L", u"C", 0, 0, 1899},    {u"A", u"L", u"C", 255, 0, 1899}, {u"A", u"L", u"N", 0, 0, 1898},
      {u"A", u"L", u"N", 21, 0, 1898},   {u"A", u"L", u"N", 20, 11, 1898},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    auto* f = list_->AddField(c.name, c.type, c.len, c.dec, c.longName);
    // The silent variant applies the same rules but answers with false instead of throwing.
    EXPECT_FALSE(f->CheckBasicPropertiesSilent());
    try {
      f->CheckBasicProperties();
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      ASSERT_EQ(e.Errors().size(), 2u);
      EXPECT_EQ(e.Errors().back(), GetMessage(1900));
      EXPECT_EQ(e.SDError(), c.first);
    }
  }
  // Sits exactly on both upper bounds for numbers, where the case with 11 decimals above fails.
  auto* ok = list_->AddField(u"A", u"N", 20, 10, u"L");
  EXPECT_NO_THROW(ok->CheckBasicProperties());
  // A blob has no length of its own, so 0 is accepted here although it is refused for text and
  // numbers.
  auto* blob = list_->AddField(u"B", u"B", 0, 0, u"L");
  EXPECT_TRUE(blob->CheckBasicPropertiesSilent());
  auto* f = list_->AddField(u"T", u"C", 255, 0, u"L");
  try {
    f->CheckBasicProperties();
  } catch (const EStavixError& e) {
    // The specific message names the field and the offending length.
    EXPECT_EQ(e.Errors().front(), GetMessageFmt(1899, {u"T", 255}));
  }
}

// A valid name starts with an upper-case letter, continues with upper-case letters, digits or
// underscores and has at most 10 characters. Being reserved is a separate question: SELECT is
// valid yet reserved, and select is reserved although its case already makes it invalid.
TEST_F(FieldDefTest, NameRulesAndReservedNames) {
  struct Case {
    const char16_t* name;
    bool valid, reserved;
  } cases[] = {
      {u"DEPTH", true, false},      {u"A1_B", true, false},        {u"ABCDEFGHIJ", true, false},
      {u"ABCDEFGHIJK", false, false}, {u"1ABC", false, false},     {u"depth", false, false},
      {u"", false, false},          {u"A-B", false, false},        {u"LOCID", true, true},
      {u"select", false, true},     {u"SELECT", true, true},       {u"STAVIXGUID", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    auto* f = Add(c.name, u"C", 10, 0);
    EXPECT_EQ(f->IsValidFieldName(), c.valid);
    EXPECT_EQ(f->HasReservedName(), c.reserved);
  }
  // The list check only looks at the SQL words.
  auto other = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  list_->GetFieldsWithReservedName(*other);
  std::vector<String> names;
  other->GetDescriptorList(names);
  // LOCID and STAVIXGUID are missing here although the single field reports them as reserved.
  EXPECT_EQ(names, (std::vector<String>{u"select", u"SELECT"}));
}

// A new length is valid only if the field keeps its storage type. Small stays within 4 digits and
// Long within 5 to 10. A Double may become 11 without decimals, which is still Double, but not 10,
// which would be Long.
TEST_F(FieldDefTest, LengthRulesAndDataCompatibility) {
  auto* small = Add(u"S", u"N", 4, 0);
  EXPECT_TRUE(small->IsValidFieldLen(4, 0));
  EXPECT_FALSE(small->IsValidFieldLen(5, 0));
  EXPECT_FALSE(small->IsValidFieldLen(2, 1));
  auto* lng = Add(u"L", u"N", 10, 0);
  EXPECT_TRUE(lng->IsValidFieldLen(5, 0));
  EXPECT_FALSE(lng->IsValidFieldLen(4, 0));
  EXPECT_FALSE(lng->IsValidFieldLen(11, 0));
  auto* dbl = Add(u"D", u"N", 8, 2);
  EXPECT_TRUE(dbl->IsValidFieldLen(8, 2));
  EXPECT_FALSE(dbl->IsValidFieldLen(3, 2));
  EXPECT_TRUE(dbl->IsValidFieldLen(11, 0));
  EXPECT_FALSE(dbl->IsValidFieldLen(10, 0));
  EXPECT_FALSE(dbl->IsValidFieldLen(21, 2));
  auto* txt = Add(u"T", u"C", 10, 0);
  // A length beyond the limit is cut to the largest one allowed for text.
  txt->SetValidFieldLen(300);
  EXPECT_EQ(txt->Field_Len(), 254);

  // The field on the left receives the data of the argument, so it must be at least as long.
  // Taking decimals into a Long, a Long into a Small or text into a number is refused.
  EXPECT_FALSE(Add(u"A", u"C", 5, 0)->CanAssignData(*Add(u"B", u"C", 6, 0)));
  EXPECT_TRUE(Add(u"A", u"C", 6, 0)->CanAssignData(*Add(u"B", u"C", 6, 0)));
  EXPECT_FALSE(Add(u"A", u"N", 10, 0)->CanAssignData(*Add(u"B", u"N", 8, 2)));
  EXPECT_FALSE(Add(u"A", u"N", 4, 0)->CanAssignData(*Add(u"B", u"N", 6, 0)));
  EXPECT_FALSE(Add(u"A", u"N", 4, 0)->CanAssignData(*Add(u"B", u"C", 4, 0)));
}

TEST_F(FieldDefTest, DictionaryInputTypesRoundTrip) {
  auto* f = list_->AddField(u"CODE", u"C", 10, 0, 0, 0, u"Code", u"DIC", u"", u"", u"", u"");
  // Relies on the input types being numbered without gaps from 1 to 8, matching the eight
  // descriptions.
  for (int i = int(TVAL_InpFldType::TVQC_Single); i <= int(TVAL_InpFldType::TVKK_EditK); ++i) {
    SCOPED_TRACE(i);
    // Starting with all bits set shows that the setter clears the bits of other input types and
    // does not merely add its own.
    f->SetField_Opt(0xFFFFFFFFu);
    f->SetDictionaryInputType(TVAL_InpFldType(i));
    EXPECT_EQ(f->GetDictionaryInputType(), TVAL_InpFldType(i));
    std::vector<String> list;
    TSClass_FieldDef::BuildDictionaryInputTypeList(list);
    ASSERT_EQ(list.size(), 8u);
    // Moves to another type first, so that the next call has to change something for every type
    // but this one.
    f->SetDictionaryInputType(TVAL_InpFldType::TVQC_Multi);
    // Descriptions come in the order of the enumeration, which starts at 1, hence the offset.
    f->SetDictionaryInputTypeFromDescription(list[size_t(i - 1)]);
    EXPECT_EQ(f->GetDictionaryInputType(), TVAL_InpFldType(i));
  }
  EXPECT_EQ(TSClass_FieldDef::DictionaryInputTypeText(TVAL_InpFldType::TVQC_Single),
            GetMessage(5237) + u", " + GetMessage(5238));
  EXPECT_EQ(TSClass_FieldDef::DictionaryInputTypeText(TVAL_InpFldType::TV_NoDict), u"-");

  auto* nodic = Add(u"N", u"C", 10, 0);
  // Without a dictionary the chosen input type has no effect.
  nodic->SetDictionaryInputType(TVAL_InpFldType::TVKK_NoEditC);
  EXPECT_EQ(nodic->GetDictionaryInputType(), TVAL_InpFldType::TV_NoDict);
  f->SetField_Opt(0);
  f->SetDictionaryInputType(TVAL_InpFldType::TV_NoDict);
  EXPECT_EQ(f->Field_Opt(), 0u);
  // The two settings are tied together: switching this one on also turns on the long query, and
  // switching that off turns this off.
  f->SetDictionaryCodeToDB(true);
  EXPECT_TRUE(f->DictionaryEditLongQuery());
  f->SetDictionaryEditLongQuery(false);
  EXPECT_FALSE(f->DictionaryCodeToDB());
}

TEST_F(FieldDefTest, SmallHelpers) {
  auto* f = Add(u"LOCDEPTH:DEPTH", u"N", 8, 2);
  EXPECT_EQ(f->GetFieldNameAfterDoppelpunkt(), u"DEPTH");
  f->SetParam_ID(12);
  // The id is padded with zeros to five digits behind the prefix.
  EXPECT_EQ(f->GetParamDesc(u"LDM"), u"LDM00012");
  f->SetField_Lab(u"Lab A,LABB");
  // Laboratories are compared as whole entries of the comma list, ignoring case. Lab alone is not
  // enough to match "Lab A".
  EXPECT_TRUE(f->IsAssigned2Lab(u"labb"));
  EXPECT_FALSE(f->IsAssigned2Lab(u"Lab"));
  f->SetField_Prp(u"COLOR=red\r\nSIZE=\r\nW=3");
  // A leading percent sign in the requested name is ignored.
  EXPECT_EQ(f->GetProperty(u"%COLOR"), u"red");
  // A property with an empty value counts as not set, yet its name is still listed by the call
  // below.
  EXPECT_FALSE(f->HasProperty(u"SIZE"));
  std::vector<String> names{u"W"};
  f->GetPropertyNames(names);
  // Names are appended to what the vector already holds. W is not added twice and keeps its place
  // at the front.
  EXPECT_EQ(names, (std::vector<String>{u"W", u"COLOR", u"SIZE"}));
  EXPECT_EQ(f->FieldTypeDescription(), u"N (8:2)");
  auto* invid = Add(u"INVID", u"C", 16, 0);
  EXPECT_TRUE(invid->WithoutChangeProtocol());
  EXPECT_TRUE(invid->CheckFieldInHeader());
  // Unlike the laboratory lookup, this check distinguishes upper and lower case.
  EXPECT_FALSE(Add(u"invid", u"C", 16, 0)->CheckFieldInHeader());
}

}  // namespace
