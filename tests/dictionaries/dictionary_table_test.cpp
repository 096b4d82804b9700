// A dictionary as a table and the refresh of its codes from a table.
#include <gtest/gtest.h>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryTable.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// Checks the traffic between a dictionary and a table in both directions: a dictionary written out
// as records, and the codes of a dictionary brought into line with the records of a table. The
// same four texts fill a dictionary through MakeDictionary or a table through MakeTable, and texts
// left out of a row stay empty. Refresh changes the dictionary in place and collects messages in a
// list, after which Codes reads the outcome back as pairs of code and long text.
struct Row {
  String Code, Long, Norm, Categories;
};

class DictionaryTable : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDictionaryClasses();
    EnsureMessageTablesLoaded();
    // The error texts are compared literally in English further down, so the language is fixed
    // before each test.
    SetUserLanguageValue(TResourceLanguage::sstr_english);
  }

  static StavixPtr<TSClass_Dictionary> MakeDictionary(const String& descriptor, const std::vector<Row>& rows) {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(descriptor);
    d->GetDescription()->SetLanguageID(1);
    for (const Row& r : rows) {
      auto* c = d->GetCodes()->AddCode(r.Code);
      c->CodeDefs()->CheckDefaultItem();
      c->SetDefaultLong(r.Long);
      c->SetDefaultNormText(r.Norm);
      c->SetCodeCategories(r.Categories);
    }
    d->REFRESH_CodesRuntimes();
    return d;
  }
  // A table of code, long text, norm text and categories.
  static StavixPtr<TSClass_Table> MakeTable(const std::vector<Row>& rows) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    // The order of the fields matters: Refresh hands over the positions 0 to 3 for code, long
    // text, norm text and categories.
    for (const char16_t* f : {u"CODE", u"LONG", u"NORM", u"CATS", u"SEP"}) t->FieldDefs()->AddField(f, u"C", 80, 0);
    for (const Row& r : rows) {
      TSClass_Record* rec = t->AppendRecord();
      rec->AddValue(0, r.Code);
      rec->AddValue(1, r.Long);
      rec->AddValue(2, r.Norm);
      rec->AddValue(3, r.Categories);
      // Filled in every record so that a SEP3 dictionary does not skip it; a test that wants the
      // skip empties this field itself.
      rec->AddValue(4, u"x");
    }
    return t;
  }
  // The pairs come in collection order, so a comparison with an expected list checks the order of
  // the codes as well as their texts.
  static std::vector<std::pair<String, String>> Codes(const TSClass_Dictionary& d) {
    std::vector<std::pair<String, String>> out;
    for (int i = 0; i < d.GetCodes()->Count(); ++i)
      out.emplace_back(d.GetCodes()->CodeAt(i)->Code(), d.GetCodes()->CodeAt(i)->DefaultLong());
    return out;
  }
  // The value 0x10 can be found again in the base options of a code. The default list of known
  // categories has a blank after its comma, and HE still counts as known.
  static void Refresh(const TSClass_Table& t, TSClass_Dictionary& d, bool sep3Raz, std::vector<String>& errors,
                      const String& known = u"BY, HE") {
    Dictionary_RefreshCodes(t, d, 0, 1, 2, 3, 0x10, known, sep3Raz, errors);
  }
};

TEST_F(DictionaryTable, BuildTableFieldsAndRows) {
  auto d = MakeDictionary(u"ROCK", {{u"G", u"gravel", u"", u"BY,HE"}, {u"S", u"sand", u"", u""}});
  // Only S has a text in language 7, yet the whole table is expected to get a field CODE_L7. That
  // field is optional, while CODE_L1 is required.
  d->GetCodes()->CodeAt(1)->CodeDefs()->LanguageCodeDefNeeded(7)->SetLong(u"Sand");
  d->GetCodes()->PrepareLanguageList();
  auto* p = static_cast<TSClass_DictionaryParam*>(
      d->GetParams()->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
  p->SetParamName(u"SEPARATOR");
  p->SetDefaultContent(u"and ");
  auto* n = static_cast<TSClass_DictionaryParam*>(
      d->GetParams()->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
  n->SetParamName(u"$trnumb1");
  n->SetDefaultContent(u"5 ");

  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  Dictionary_BuildTable(*table, *d, false);
  TSClass_FieldDefs* f = table->FieldDefs();
  ASSERT_EQ(f->Count(), 5);
  const char16_t* names[] = {u"CODE_INP", u"CODE_DB", u"CODE_OPT", u"CODE_L1", u"CODE_L7"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f->Field(i)->Field_Name(), names[i]);
  EXPECT_EQ(f->Field(0)->Field_Long(), u"Code");
  EXPECT_TRUE(f->Field(0)->IsRequired());
  EXPECT_EQ(f->Field(0)->Field_Fmt(), u"30");
  EXPECT_TRUE(f->Field(3)->IsRequired());
  EXPECT_FALSE(f->Field(4)->IsRequired());

  // Two codes and two parameters give four records, the codes first: G, S, SEPARATOR, $trnumb1.
  ASSERT_EQ(table->RecordCount(), 4);
  const TSClass_Record* gravel = table->GetRecord(0);
  EXPECT_EQ(gravel->GetValue(0), u"G");
  // The input categories have no field of their own; they travel as the comment on the value of
  // the code field.
  EXPECT_EQ(gravel->GetValueExtRead(0)->MesComment(), u"BY,HE");
  // The tag is the address of the code object and not a copy, so it is of use only as long as the
  // dictionary keeps that code.
  EXPECT_EQ(gravel->StavixTag, d->GetCodes()->CodeAt(0));
  EXPECT_EQ(table->GetRecord(1)->GetValue(4), u"Sand");
  // a trailing blank shows as "'"; a number parameter goes to the options field
  EXPECT_EQ(table->GetRecord(2)->GetValue(3), u"and '");
  EXPECT_EQ(table->GetRecord(3)->GetValue(2), u"5 ");
  EXPECT_EQ(table->GetRecord(3)->GetValue(3), u"");

  auto edit = TS_Stavix::CreateRoot<TSClass_Table>();
  Dictionary_BuildTable(*edit, *d, true);
  // With the last argument true, the content of the number parameter stands in the language field,
  // and its trailing blank is not shown as "'".
  EXPECT_EQ(edit->GetRecord(3)->GetValue(3), u"5 ");
}

// OLD is missing from the table and goes. NEW repeats the long text of S and gets its norm text in
// brackets; X repeats that of G but has no norm text, so its code is used instead.
TEST_F(DictionaryTable, RefreshAddsRemovesAndMarksRepeatedTexts) {
  auto d = MakeDictionary(u"ROCK", {{u"G", u"gravel"}, {u"OLD", u"old"}, {u"S", u"sand"}});
  auto t = MakeTable({{u"G", u"gravel"}, {u"S", u"sand"}, {u"NEW", u"sand", u"fine sand"}, {u"X", u"gravel"}});
  std::vector<String> errors;
  Refresh(*t, *d, false, errors);
  // NEW is the third record but stands before S, because the outcome is ordered by code.
  EXPECT_EQ(Codes(*d), (std::vector<std::pair<String, String>>{
                           {u"G", u"gravel"}, {u"NEW", u"sand [fine sand]"}, {u"S", u"sand"}, {u"X", u"gravel [X]"}}));
  EXPECT_EQ(d->GetCodes()->SEARCH_SearchCode(u"NEW", false)->CodeBaseOptions(), 0x10u);
  EXPECT_TRUE(errors.empty());
}

// An equal long text must not end the comparison early: the norm text is replaced too. It is not
// appended here, since no other code shares the long text.
TEST_F(DictionaryTable, RefreshTakesANewNormTextOfAnUnchangedLongText) {
  auto d = MakeDictionary(u"ROCK", {{u"G", u"gravel", u"old"}});
  auto t = MakeTable({{u"G", u"gravel", u"coarse"}});
  std::vector<String> errors;
  Refresh(*t, *d, false, errors);
  EXPECT_EQ(d->GetCodes()->SEARCH_SearchCode(u"G", false)->DefaultNormText(), u"coarse");
  EXPECT_EQ(Codes(*d), (std::vector<std::pair<String, String>>{{u"G", u"gravel"}}));
}

// With this descriptor the norm text is appended even though no long text repeats; B has none and
// keeps its plain text.
TEST_F(DictionaryTable, RefreshAppendsTheNormTextForTheMapDictionaries) {
  auto d = MakeDictionary(u"BL30192", {});
  auto t = MakeTable({{u"A", u"Alpha", u"a1"}, {u"B", u"Beta"}});
  std::vector<String> errors;
  Refresh(*t, *d, false, errors);
  EXPECT_EQ(Codes(*d), (std::vector<std::pair<String, String>>{{u"A", u"Alpha [a1]"}, {u"B", u"Beta"}}));
}

TEST_F(DictionaryTable, RefreshErrors) {
  struct Case {
    std::vector<Row> rows;
    uint16_t error;
    String text;
  };
  // In both cases the first record is good and the second fails, once for an empty long text and
  // once for a repeated code.
  const Case cases[] = {
      {{{u"A", u"a"}, {u"B", u""}}, 1737, u"The dictionary contains no text in the chosen language ROCK."},
      {{{u"A", u"a"}, {u"A", u"b"}}, 1740, u"The dictionary contains the code 'A' twice."},
  };
  for (const Case& c : cases) {
    auto d = MakeDictionary(u"ROCK", {{u"Z", u"z"}});
    auto t = MakeTable(c.rows);
    std::vector<String> errors;
    try {
      Refresh(*t, *d, false, errors);
      ADD_FAILURE() << "no error " << c.error;
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.error);
      EXPECT_EQ(e.Message(), c.text);
    }
    // the changes up to the failing record stay
    EXPECT_NE(d->GetCodes()->SEARCH_SearchCode(u"A", false), nullptr);
  }
}

TEST_F(DictionaryTable, RefreshCollectsUnknownInputCategoriesOnce) {
  auto d = MakeDictionary(u"ROCK", {});
  auto t = MakeTable({{u"A", u"a", u"", u"BY, XX"}, {u"B", u"b", u"", u"XX,YY , HE"}});
  std::vector<String> errors;
  Refresh(*t, *d, false, errors);
  // An unknown category is reported but stays with the code; only the blank after the comma is
  // dropped.
  EXPECT_EQ(d->GetCodes()->SEARCH_SearchCode(u"A", false)->CodeCategories(), u"BY,XX");
  // XX occurs in both records and is reported once, followed by YY, in the order in which they
  // first appear.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(u"'XX'"), String::npos);
  EXPECT_NE(errors[1].find(u"'YY'"), String::npos);
}

// With the flag set, the sub code A.1 and the empty code are passed over, and the second A is
// ignored where it would otherwise raise error 1740. The first text of A stays.
TEST_F(DictionaryTable, RefreshForSEP3SkipsSubCodesAndRepeats) {
  auto d = MakeDictionary(u"ROCK", {});
  auto t = MakeTable({{u"A", u"a"}, {u"A.1", u"sub"}, {u"", u"none"}, {u"A", u"again"}, {u"B", u"b"}});
  std::vector<String> errors;
  Refresh(*t, *d, true, errors);
  EXPECT_EQ(Codes(*d), (std::vector<std::pair<String, String>>{{u"A", u"a"}, {u"B", u"b"}}));
  // a SEP3 dictionary also skips rows without the fifth field
  auto sep3 = MakeDictionary(u"SEPROCK", {});
  sep3->GetDescription()->SetIsSEP3(true);
  // Record 4 is B, so only A is left for the SEP3 dictionary.
  t->GetRecord(4)->SetValue(4, u"");
  Refresh(*t, *sep3, true, errors);
  EXPECT_EQ(Codes(*sep3), (std::vector<std::pair<String, String>>{{u"A", u"a"}}));
}

}  // namespace
