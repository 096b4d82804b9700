// The dictionary code transformers and the layer-description code
// transformer: CSV forms, look-ups, alternatives, phrase replacement and the
// import of a stored transformer file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Ext_Str.h"
#include "core/EXT_RegExSearch.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "exchange/TS_DictCodeTransformer.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_SvzCodeTransformer.h"
#include "core/TS_OBJ.h"

namespace stavix {

using namespace Ext_Str;
namespace {

// Fixture shared by the transformer tests: both set-up calls run again before each test, so a test
// can start straight away with CreateRoot. The tests then fill a transformer, dictionary or item
// list by hand, from CSV lines or from a stored stream or file, and compare what look-ups and
// written lists give back.
class CodeTransformerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddExchangeClasses();
    EnsureMessageTablesLoaded();
  }
};

// The case table drives both directions: its lines are read in one call, checked item by item, and
// the same items are then written back to a list that already holds text.
TEST_F(CodeTransformerTest, DictItemsCsvReadsAndWritesFourFields) {
  struct Case {
    const char16_t* Line;
    const char16_t *Input, *Output, *Alternative;
    bool Tag;
  };
  // Blanks around a field are trimmed and missing fields read as empty. The tag is on only for a 1
  // beside a filled alternative field, so the 2 in the third row and the 1 in the fourth both read
  // as false.
  const Case cases[] = {
      {u" BT ;TB", u"BT", u"TB", u"", false},
      {u"A;M;KFIND;1", u"A", u"M", u"KFIND", true},
      {u"A;M;KFIND;2", u"A", u"M", u"KFIND", false},
      {u"A;M;;1", u"A", u"M", u"", false},  // the tag needs an alternative field
      {u"A", u"A", u"", u"", false},
  };
  auto items = TS_Stavix::CreateRoot<TSClass_DictCodeTransformItems>();
  StringList lines;
  for (const Case& c : cases) lines.push_back(c.Line);
  items->AddFromCsv(lines);
  // The loop below uses the item position as an index into cases, so a differing count has to stop
  // the test here.
  ASSERT_EQ(items->Count(), int(std::size(cases)));
  for (int i = 0; i < items->Count(); ++i) {
    SCOPED_TRACE(ToUtf8(cases[i].Line));
    EXPECT_EQ(items->Item(i)->InputCode(), cases[i].Input);
    EXPECT_EQ(items->Item(i)->OutputCode(), cases[i].Output);
    EXPECT_EQ(items->Item(i)->AlternativField(), cases[i].Alternative);
    EXPECT_EQ(items->Item(i)->UseDescriptionTag(), cases[i].Tag);
  }
  // The old entry must disappear: SetToCsv replaces the content of the list and does not append to
  // it.
  StringList back{u"stale"};
  items->SetToCsv(back);
  // Written lines have four fields whatever the input had, with the tag as 0 or 1: "A" comes back
  // as "A;;;0" and the 2 of the third line as 0.
  EXPECT_EQ(back, (StringList{u"BT;TB;;0", u"A;M;KFIND;1", u"A;M;KFIND;0", u"A;M;;0", u"A;;;0"}));
}

// Two dictionaries share input field and table and differ in their output field, so the look-ups
// below show which keys tell them apart and which dictionary is asked first. The third one has
// another table and no items.
TEST_F(CodeTransformerTest, DictTransformerLookups) {
  auto t = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  auto* dicts = t->DictCodeTransformDictionaries();
  auto* first = dicts->AddDictionary();
  first->SetInputFieldName(u"S3STAMM.KOORDFIN");
  first->SetOutputFieldName(u"KFIND");
  first->SetInputTableName(u"S3STAMM");
  first->AddSimpleTransformItem(u"A", u"M");
  auto* second = dicts->AddDictionary();
  second->SetInputFieldName(u"S3STAMM.KOORDFIN");
  second->SetOutputFieldName(u"KFIND2");
  second->SetInputTableName(u"S3STAMM");
  // AddSimpleTransformItem returns the new item, so the alternative field can be set in the same
  // statement. The next line reaches that item again as Item(0), being the first one of this
  // dictionary.
  second->AddSimpleTransformItem(u"L", u"D")->SetAlternativField(u"BEM");
  second->DictCodeTransformItems()->Item(0)->SetUseDescriptionTag(true);
  second->AddSimpleTransformItem(u"A", u"X");  // the first dictionary's item wins
  auto* plain = dicts->AddDictionary();
  plain->SetInputFieldName(u"BOHRVERF");
  plain->SetInputTableName(u"OTHER");

  // Exact, case-sensitive conversions.
  EXPECT_EQ(first->ConvertCode(u"A"), u"M");
  // A dictionary answers an unknown code with an empty string, while the transformer hands the
  // code back unchanged: "a" gives "" here and "a" in the next line. A caller of ConvertCode has
  // to treat empty as not found.
  EXPECT_EQ(first->ConvertCode(u"a"), u"");
  EXPECT_EQ(t->TranformCode(u"S3STAMM.KOORDFIN", u"a"), u"a");
  EXPECT_EQ(t->TranformCode(u"S3STAMM.KOORDFIN", u"A"), u"M");
  // TranformCode compares the field name with regard to case, so the lower-case name finds no
  // dictionary and the code passes through. GetDictionary further down ignores case.
  EXPECT_EQ(t->TranformCode(u"s3stamm.koordfin", u"A"), u"A");
  bool tag = true;
  String alternative = u"old", output;
  // "L" is missing from the first dictionary, yet the search goes on to the second one with the
  // same input field and takes output, alternative field and tag from its item.
  t->TranformCode(u"S3STAMM.KOORDFIN", u"L", tag, alternative, output);
  EXPECT_EQ(output, u"D");
  EXPECT_EQ(alternative, u"BEM");
  EXPECT_TRUE(tag);
  tag = true;
  alternative = u"old";
  // An empty code clears the output, which still held "D", but leaves alternative and tag as the
  // caller passed them. Callers that reuse these variables must not read them as a result of this
  // call.
  t->TranformCode(u"S3STAMM.KOORDFIN", u"", tag, alternative, output);
  EXPECT_EQ(output, u"");
  EXPECT_EQ(alternative, u"old");
  EXPECT_TRUE(tag);
  // A code that is found overwrites both variables: the item for "A" in the first dictionary has
  // no alternative field and no tag, so "old" becomes empty and true becomes false.
  t->TranformCode(u"S3STAMM.KOORDFIN", u"A", tag, alternative, output);
  EXPECT_EQ(alternative, u"");
  EXPECT_FALSE(tag);

  // The output field name decides between the two dictionaries of S3STAMM.KOORDFIN, and all three
  // names match without regard to case.
  EXPECT_EQ(t->GetDictionary(u"s3stamm.koordfin", u"kfind2", u"s3stamm"), second);
  // Field names alone are not enough: the first dictionary has both of them, but its table is
  // S3STAMM.
  EXPECT_EQ(t->GetDictionary(u"S3STAMM.KOORDFIN", u"KFIND", u"OTHER"), nullptr);
  EXPECT_TRUE(dicts->HasDestination(u"other"));
  EXPECT_FALSE(dicts->HasDestination(u"S3SCHICHT"));
  StringList list;
  dicts->GetSourceTabList(list);
  // The two S3STAMM dictionaries give a single entry here, with the table name on both sides of
  // the bar.
  EXPECT_EQ(list, StringList{u"S3STAMM|S3STAMM"});
  dicts->DestinationSrcFieldList(u"s3stamm", list);
  // Unlike the table list, the field list keeps duplicates, one entry for each of the two
  // dictionaries. The entry left in the list by the call before is gone.
  EXPECT_EQ(list, (StringList{u"S3STAMM.KOORDFIN", u"S3STAMM.KOORDFIN"}));

  // The items are applied to parts of the text, so both "A" in "xAyA" become "M". If nothing was
  // replaced the result is empty and not the text itself, as "xy" shows.
  EXPECT_EQ(first->ConvertCodeParts(u"xAyA"), u"xMyM");
  EXPECT_EQ(first->ConvertCodeParts(u"xy"), u"");

  auto all = TS_Stavix::CreateRoot<TSClass_DictCodeTransformers>();
  all->AddTransformer()->SetDstTabName(u"S3STAMM");
  EXPECT_NE(all->GetDictTransformer(u"s3stamm"), nullptr);
  EXPECT_EQ(all->GetDictTransformer(u"S3SCHICHT"), nullptr);
}

// Items in this form have up to three fields parted by §: input code, output code and remark. The
// flag of AddFromCsv decides whether input codes are put in single quotes.
TEST_F(CodeTransformerTest, SvzItemsCsv) {
  auto items = TS_Stavix::CreateRoot<TSClass_SvzCodeTransformItems>();
  // One of the five lines survives. "A§A" changes nothing, "A§" has no output, the third line has
  // no separator, and " A §A" equals "A§A" once its blanks are trimmed.
  items->AddFromCsv({u"A§A", u"A§", u"no separator", u" A §B§note", u" A §A"}, false);
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Item(0)->InputCode(), u"A");
  EXPECT_EQ(items->Item(0)->OutputCode(), u"B");
  EXPECT_EQ(items->Item(0)->Remarks(), u"note");
  items->AddFromCsv({u"abc§x", u"'abc'§y"}, true);
  // The second call appends to the item already there. With the flag set, abc becomes 'abc', and a
  // code that is already quoted gets no second pair; equal input codes may stand side by side.
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Item(1)->InputCode(), u"'abc'");
  EXPECT_EQ(items->Item(2)->InputCode(), u"'abc'");
  StringList back;
  items->SetToCsv(back);
  // Both separators are written even for an empty remark, hence the trailing § of the last two
  // lines.
  EXPECT_EQ(back, (StringList{u"A§B§note", u"'abc'§x§", u"'abc'§y§"}));
  String alternative = u"kept";
  // The code is compared with regard to case, and a miss leaves the alternative of the caller
  // untouched.
  EXPECT_EQ(items->ConvertCode(u"a", alternative), u"");
  EXPECT_EQ(alternative, u"kept");
  EXPECT_TRUE(items->HasTransformation(u"A"));
  EXPECT_FALSE(items->HasTransformation(u"a"));
}

// The alternatives of an item are the outputs of other items with the same input code. They are
// checked on a transformer loaded from a stream, so they have to be there without any further call
// after loading.
TEST_F(CodeTransformerTest, AlternativesAreRebuiltWhenReadBack) {
  auto t = TS_Stavix::CreateRoot<TSClass_SvzCodeTransformer>();
  // AddDictionary takes the table name first, while GetDictionary below takes it last, after input
  // and output field.
  auto* d = t->SvzCodeTransformDictionaries()->AddDictionary(u"S3PETRO", u"CODE", u"CODE");
  for (const char16_t* out : {u"G", u"S", u"G"}) d->SvzCodeTransformItems()->AddItem(u"gs", out);
  d->SvzCodeTransformItems()->AddItem(u"x", u"X");
  TStavixStream s;
  t->SaveStavixClassToStream(s);
  // Writing leaves the position at the end of the data, so it has to go back to 0 before the
  // second object can read.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SvzCodeTransformer>();
  back->LoadStavixClassFromStream(s);
  auto* items = back->GetDictionary(u"code", u"code", u"s3petro")->SvzCodeTransformItems();
  ASSERT_EQ(items->Count(), 4);
  // The items for "gs" have the outputs G, S and G. Outputs equal to an item's own are left out,
  // so the first and third get "S"; the second gets "G,G", because repeated values are not merged.
  // "x" stands alone and gets none.
  EXPECT_EQ(items->Item(0)->AlternativTranslation(), u"S");
  EXPECT_EQ(items->Item(1)->AlternativTranslation(), u"G,G");
  EXPECT_EQ(items->Item(2)->AlternativTranslation(), u"S");
  EXPECT_EQ(items->Item(3)->AlternativTranslation(), u"");
  String alternative;
  // Of several items with the same code the first one supplies both the output and the
  // alternatives.
  EXPECT_EQ(items->ConvertCode(u"gs", alternative), u"G");
  EXPECT_EQ(alternative, u"S");
  StringList list;
  back->GetDictionary(u"CODE", u"CODE", u"S3PETRO")->GetListForDestinationClass(u"G", list);
  // The items at positions 0 and 2 both lead to G, so their input code is listed twice.
  EXPECT_EQ(list, (StringList{u"gs", u"gs"}));
}

TEST_F(CodeTransformerTest, ReplacePhrase) {
  struct Case {
    std::vector<std::pair<String, String>> Items;
    const char16_t *Text, *Result;
    StringList Actions;
  };
  // An output of "->" removes the phrase with its brackets or its spare comma. A plain item logs
  // one action however often it matched, an expression logs one per match with the expression
  // behind it. Items work in turn on the changed text, so a becomes b and then c. Both $1 and \1
  // insert a group, and a group that took no part gives nothing: "ac" becomes "[]". Case counts.
  const Case cases[] = {
      {{{u"xy", u"->"}}, u"a,xy,b", u"a,b", {u"xy|->"}},
      {{{u"xy", u"->"}}, u"a(xy),b", u"a,b", {u"xy|->"}},
      {{{u"Ton", u"T"}}, u"Ton,Ton", u"T,T", {u"Ton|T"}},
      // the quoted form is replaced after the plain one had its turn
      {{{u"'fest'", u"fe"}}, u"G,'(fest)'", u"G,fe", {u"'(fest)'|fe"}},
      {{{u"\"hart\"", u"hfe"}}, u"'(hart)'", u"hfe", {u"'(hart)'|hfe"}},
      {{{u"RE:(\\d)m", u"$1 m"}}, u"1m,2m,3m", u"1 m,2 m,3 m",
       {u"1m|1 m (RE:(\\d)m)", u"2m|2 m (RE:(\\d)m)", u"3m|3 m (RE:(\\d)m)"}},
      {{{u"RE:a(b)?c", u"[\\1]"}}, u"ac,abc", u"[],[b]", {u"ac|[] (RE:a(b)?c)", u"abc|[b] (RE:a(b)?c)"}},
      {{{u"RE:zz", u"y"}}, u"abc", u"abc", {}},
      {{{u"a", u"b"}, {u"b", u"c"}}, u"a", u"c", {u"a|b", u"b|c"}},
      {{{u"A", u"b"}}, u"a", u"a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    // Each row needs a dictionary of its own, since items left over from an earlier row would be
    // applied to the text as well.
    auto d = TS_Stavix::CreateRoot<TSClass_SvzCodeTransformDictionary>();
    for (const auto& [in, out] : c.Items) d->SvzCodeTransformItems()->AddItem(in, out);
    StringList actions;
    EXPECT_EQ(d->ReplacePhrase(c.Text, actions), c.Result);
    EXPECT_EQ(actions, c.Actions);
  }
}

TEST_F(CodeTransformerTest, BadOrRunawayExpressionNamesTheItem) {
  // The first expression lacks its closing bracket and cannot be compiled. The second one
  // compiles, but nested repeats over a long run of a that is not followed by the end of the text
  // allow a vast number of ways to split the run.
  for (const char16_t* pattern : {u"RE:(a", u"RE:(a+)+$"}) {
    auto d = TS_Stavix::CreateRoot<TSClass_SvzCodeTransformDictionary>();
    d->SvzCodeTransformItems()->AddItem(pattern, u"x");
    StringList actions;
    // Forty a and a final b: the b keeps $ from matching after the run, which forces the search
    // through the possible splits until it is given up with an error.
    const String text = String(40, u'a') + u"b";
    try {
      d->ReplacePhrase(text, actions);
      // Reached only if ReplacePhrase returned normally. The failure is recorded and the loop
      // still goes on to the other pattern.
      ADD_FAILURE() << "no error for " << ToUtf8(pattern);
    } catch (const ERegularExpressionError& e) {
      // The message has to hold the input code as it was entered, with its RE: prefix, so that a
      // user can find the item among many.
      EXPECT_NE(std::string(e.what()).find(ToUtf8(pattern)), std::string::npos) << e.what();
    }
    EXPECT_TRUE(actions.empty());
  }
}

// A stored dictionary transformer is read from file into a transformer of the other kind, which
// takes over names, remarks and items.
TEST_F(CodeTransformerTest, ImportOfAStoredDictCodeTransformer) {
  auto source = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  auto* d = source->DictCodeTransformDictionaries()->AddDictionary();
  d->SetInputFieldName(u"CODE");
  d->SetOutputFieldName(u"CODE");
  d->SetInputTableName(u"S3PETRO");
  d->SetRemarks(u"petrography");
  d->AddSimpleTransformItem(u"gs", u"G");
  d->AddSimpleTransformItem(u"gs", u"S");
  // The process id in the name keeps test processes that run at the same time from writing to the
  // same file.
  const std::string file = (std::filesystem::temp_directory_path() / ("sep3-import-" + std::to_string(::getpid()) + ".trl")).string();
  source->SaveStavixClassToFile(file);
  auto t = TS_Stavix::CreateRoot<TSClass_SvzCodeTransformer>();
  // The target already has a dictionary, so the count of 2 after the import shows that the import
  // adds to what is there.
  t->SvzCodeTransformDictionaries()->AddDictionary(u"S3FARBE", u"CODE", u"CODE");
  t->ImportDictCodeTransformer(FromUtf8(file));
  std::filesystem::remove(file);
  ASSERT_EQ(t->SvzCodeTransformDictionaries()->Count(), 2);
  auto* imported = t->GetDictionary(u"CODE", u"CODE", u"S3PETRO");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->Remarks(), u"petrography");
  StringList src, dst;
  imported->GetLists(src, dst);
  // Both items for "gs" arrive, in their stored order; the import does not reduce them to one per
  // code.
  EXPECT_EQ(src, (StringList{u"gs", u"gs"}));
  EXPECT_EQ(dst, (StringList{u"G", u"S"}));
  // The file was removed above, so this import must throw, and the count in the next line shows
  // that the dictionaries already present stay as they were.
  EXPECT_ANY_THROW(t->ImportDictCodeTransformer(FromUtf8(file)));
  EXPECT_EQ(t->SvzCodeTransformDictionaries()->Count(), 2);
}

}  // namespace
}  // namespace stavix
