/*
 * Builds small lists of field definitions in memory, then searches them, turns them into SQL text,
 * compares them or edits them in bulk. Each test makes its own lists after the fixture has
 * registered the model classes and set the language. Expected message texts are fetched by number
 * at run time, so the tests pin the message and its arguments, not its wording.
 */
#include <gtest/gtest.h>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"

using namespace stavix;

namespace {

// Builds a list of C fields that differ only in name. Renumbering follows the last add, so the
// field counts run from 1 in list order; the checks of FldCntOK and GetHighestFieldCnt rely on
// that.
StavixPtr<TSClass_FieldDefs> Fields(std::initializer_list<const char16_t*> names, int len = 10) {
  auto l = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  for (const char16_t* n : names) l->AddField(n, u"C", len, 0);
  l->RenumberFieldCnt();
  return l;
}

class FieldDefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
  }
};

TEST_F(FieldDefsTest, Lookups) {
  // DEPTH stands here with a colon at index 1 and with a dot at index 2, which tells the two
  // lookups apart: FindTableFieldIndex answers 1, FindAnyFieldIndex 2.
  auto l = Fields({u"INVID", u"LOCDEPTH:DEPTH", u"LOCDEPTH.DEPTH", u"X"});
  EXPECT_EQ(l->FindFieldIndex(u"invid"), 0);
  EXPECT_EQ(l->FindFieldIndex(u"missing"), -1);
  EXPECT_EQ(l->FindTableFieldIndex(u"DEPTH"), 1);
  EXPECT_EQ(l->FindAnyFieldIndex(u"DEPTH"), 2);
  auto colonOnly = Fields({u"LOCDEPTH:DEPTH"});
  EXPECT_EQ(colonOnly->FindAnyFieldIndex(u"DEPTH"), -1);
  // Indexes past the end are answered, not rejected: the name is empty, and GetDisplayUnits still
  // writes both outputs, 0 and 2.
  EXPECT_EQ(l->GetFieldName(7), u"");
  int len, dec;
  l->GetDisplayUnits(9, len, dec);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(dec, 2);
  auto ten = Fields({u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J"});
  // Both a negative and a too large index become the last valid one, 9 for ten fields.
  EXPECT_EQ(ten->CheckMaxField(-1), 9);
  EXPECT_EQ(ten->CheckMaxField(99), 9);
  EXPECT_EQ(ten->CheckMaxField(4), 4);
  EXPECT_TRUE(ten->FldCntOK());
  EXPECT_EQ(ten->GetHighestFieldCnt(), 10);
}

TEST_F(FieldDefsTest, SQLFieldLists) {
  auto l = Fields({u"A", u"B"});
  // The first flag writes the names, the second the parameters, numbered from 0 by position. Each
  // line ends with a line break, but the last one has no comma.
  EXPECT_EQ(l->SQL_FieldList(true, true), u"A=:P0,\r\nB=:P1\r\n");
  EXPECT_EQ(l->SQL_FieldList(false, true), u":P0,\r\n:P1\r\n");
  EXPECT_EQ(l->SQL_FieldList(true, false), u"A,\r\nB\r\n");
  EXPECT_EQ(l->GetSQLFieldList(0, 1, u"T"), u"T.A, T.B");
  EXPECT_EQ(l->GetSQLFieldList(0, 1, u""), u"A, B");
  EXPECT_EQ(l->GetSQLFieldList(1, 0, u"T"), u"");
  std::vector<String> lines;
  l->GetSQLFieldList(0, 1, lines);
  EXPECT_EQ(lines, (std::vector<String>{u"(", u"A,", u"B", u")"}));
  lines.clear();
  // A range that ends before it starts holds no fields. The string form gives an empty text, while
  // the line form still writes both parentheses.
  l->GetSQLFieldList(1, 0, lines);
  EXPECT_EQ(lines, (std::vector<String>{u"(", u")"}));
}

TEST_F(FieldDefsTest, HistoryFieldList) {
  auto src = Fields({u"LOCID", u"RECID", u"A", u"B", u"C"});
  // Option 3 sets bits 1 and 2. In the history list RECID must come out with option 1, because
  // HISID at index 0 is the one field left with a unique index.
  src->Field(1)->SetField_Opt(3);
  auto h = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  h->PrepareForHistory(*src);
  ASSERT_EQ(h->Count(), 9);
  std::vector<String> names;
  h->GetDescriptorList(names);
  EXPECT_EQ(names, (std::vector<String>{u"HISID", u"HISDATE", u"HISTIME", u"DB_USER", u"LOCID", u"RECID", u"A",
                                        u"B", u"C"}));
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(h->Field(i)->Field_Cnt(), i + 1);
    EXPECT_EQ(h->Field(i)->HasUniqueIndex(), i == 0) << i;
  }
  EXPECT_EQ(h->Field(0)->Field_Long(), GetMessage(5841) + u": ID");
  EXPECT_EQ(h->Field(3)->Field_Long(), GetMessage(5841) + u": " + GetMessage(3001));
  EXPECT_EQ(h->Field(1)->Field_Type(), u"D");
  EXPECT_EQ(h->Field(5)->Field_Opt(), 1u);
}

TEST_F(FieldDefsTest, CompareFieldDefsReportsTheFirstDifference) {
  auto req = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  req->AddField(u"LOCID", u"N", 4, 0, 1, 1, u"L");
  req->AddField(u"RECID", u"N", 4, 0, 2, 0, u"R");
  req->AddField(u"DEPTH", u"N", 8, 2, 3, 0, u"D");
  // Message 0 means the comparison must pass. A table may be wider than required (length 10
  // against 8) but not narrower (1 decimal against 2), and option 32 does not matter where a
  // changed index bit does. The "too few" case frees index 3 before index 2, so that the first
  // removal cannot shift the second; 2 of 3 required fields remain.
  struct Case {
    const char* name;
    std::function<void(TSClass_FieldDefs&)> change;
    uint16_t message;
    String text;
  } cases[] = {
      {"same", [](TSClass_FieldDefs&) {}, 0, u""},
      {"longer passes", [](TSClass_FieldDefs& t) { t.Field(2)->SetField_Len(10); }, 0, u""},
      {"other bits pass", [](TSClass_FieldDefs& t) { t.Field(2)->SetField_Opt(32); }, 0, u""},
      {"third column renamed", [](TSClass_FieldDefs& t) { t.Field(2)->SetField_Name(u"TIEFE"); }, 1888,
       GetMessageFmt(1888, {3, u"DEPTH", u"TIEFE"})},
      {"too few", [](TSClass_FieldDefs& t) { t.AtFree(3); t.AtFree(2); }, 1887, GetMessageFmt(1887, {2, 3})},
      {"letter", [](TSClass_FieldDefs& t) { t.Field(1)->SetField_Type(u"C"); }, 1916,
       GetMessageFmt(1916, {u"RECID", u"N"})},
      {"shorter", [](TSClass_FieldDefs& t) { t.Field(2)->SetField_Dec(1); }, 1917,
       GetMessageFmt(1917, {u"DEPTH", 8, 2})},
      {"index bit", [](TSClass_FieldDefs& t) { t.Field(0)->SetField_Opt(3); }, 1918,
       GetMessageFmt(1918, {u"LOCID", 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    table->AssignClass(req.get());
    // A column that the required list does not know must not count as a difference, so each case
    // carries one.
    table->AddField(u"EXTRA", u"C", 5, 0);
    c.change(*table);
    if (c.message == 0) {
      EXPECT_NO_THROW(table->CompareFieldDefs(*req, 0));
      continue;
    }
    try {
      table->CompareFieldDefs(*req, 0);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.message);
      EXPECT_EQ(e.Message(), c.text);
    }
  }
  auto two = Fields({u"LOCID"});
  EXPECT_THROW(two->CompareFieldDefs(*req, 2), EStavixError);
}

TEST_F(FieldDefsTest, BulkEdits) {
  auto g = Fields({u"A", u"B", u"C", u"D"});
  const char16_t* groups[] = {u"A", u"A", u"B", u"A"};
  for (int i = 0; i < 4; ++i) g->Field(i)->SetField_Grp(groups[i]);
  // Counting restarts wherever the group differs from that of the field before. The last A follows
  // a B and gets 1, not 3.
  g->RenumberFldCntStructureGroups();
  std::vector<int> cnt;
  for (int i = 0; i < 4; ++i) cnt.push_back(g->Field(i)->Field_Cnt());
  EXPECT_EQ(cnt, (std::vector<int>{1, 2, 1, 1}));

  auto memo = Fields({u"REM1", u"REM2", u"REM3", u"REM5"}, 254);
  // REM1 to REM3 follow each other without a gap, giving 3 * 254 = 762; REM5 is left out because
  // there is no REM4. Asking for REM2 gives just its own 254.
  EXPECT_EQ(memo->JoinedMemoLength(u"REM1"), 762);
  EXPECT_EQ(memo->JoinedMemoLength(u"REM2"), 254);
  EXPECT_EQ(memo->JoinedMemoLength(u"NOPE"), 0);
  EXPECT_EQ(memo->JoinedMemoLength(u""), 0);

  auto dst = Fields({u"A"});
  auto src = Fields({u"A", u"B"});
  // Duplicates are recognised by the name without the prefix: A is already there and is skipped,
  // while B is added as P_B.
  dst->AppendFields(*src, AppOpt(appfo_WithoutDuplicates) | AppOpt(appfo_SetAllowNegative), u"P_");
  std::vector<String> names;
  dst->GetDescriptorList(names);
  EXPECT_EQ(names, (std::vector<String>{u"A", u"P_B"}));
  EXPECT_TRUE(dst->Field(1)->MesParamNegativeAllowed());

  auto prj = Fields({u"LOCID", u"X"});
  prj->AddFieldPrjID();
  EXPECT_EQ(prj->GetFieldName(0), u"PRJ_ID");
  EXPECT_EQ(prj->Field(0)->Field_Long(), GetMessage(2126));
  EXPECT_TRUE(prj->FldCntOK());
  prj->RemoveFieldPrjID();
  EXPECT_EQ(prj->GetFieldName(0), u"LOCID");
  EXPECT_EQ(prj->Field(1)->Field_Cnt(), 2);

  auto pm = Fields({u"PRJ_ID"});
  EXPECT_FALSE(pm->HasExtendPrMgr_ZeruvO());
  pm->ExtendPrMgr_ZeruvO();
  EXPECT_TRUE(pm->HasExtendPrMgr_ZeruvO());
  EXPECT_EQ(pm->Count(), 7);
  EXPECT_EQ(pm->Field(6)->Field_Cnt(), 14);

  TImportCols cols;
  // One of the four lines survives. The others have no equals sign, nothing before it, or a target
  // that is not a field of src.
  cols.Setup({u"LONGNAME=B", u"NOEQUALS", u"=A", u"X=MISSING"}, *src);
  ASSERT_EQ(cols.Items.size(), 1u);
  EXPECT_EQ(cols.HasLONGNAME(), 1);
}

TEST_F(FieldDefsTest, NameLists) {
  auto l = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  l->AddField(u"A", u"N", 8, 2, u"Alpha");
  l->AddField(u"B", u"C", 8, 0, 0, 0, u"Beta", u"DIC", u"", u"", u"", u"");
  l->Field(1)->SetIsReadOnly(true);
  std::vector<TFieldNameEntry> e;
  l->GetFieldNamesExt(e, 0, u"T", -1, -1);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Text, u"Alpha [T.A]");
  e.clear();
  // The options combine as bits: the dollar form encloses the name, and PrefixDelCharDD puts a
  // colon instead of a dot after the table prefix.
  l->GetFieldNamesExt(e, LBOpt(lbtvo_FieldNames) | LBOpt(lbtvo_FieldNamesDollar) | LBOpt(lbtvo_PrefixDelCharDD),
                      u"T", -1, -1);
  EXPECT_EQ(e[1].Text, u"$T:B$");
  e.clear();
  l->GetFieldNamesExt(e, LBOpt(lbtvo_WithoutReadOnlyField) | LBOpt(lbtvo_FieldLongOnly));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Text, u"Alpha");
  std::vector<String> dics;
  EXPECT_EQ(l->GetDictionaryList(&dics), 1);
  EXPECT_EQ(dics, std::vector<String>{u"DIC"});
}

// The tree lists the entries sorted and once each, both ignoring the case
// of their letters, each node named by the text before "[".
TEST_F(FieldDefsTest, FieldNameTree) {
  auto l = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // The two D fields have long names that differ only in case, so one node is expected for both,
  // with the spelling added first. Sorting by character code would put "depth" after "Zone".
  l->AddField(u"Z", u"C", 8, 0, u"Zone");
  l->AddField(u"D", u"C", 8, 0, u"depth");
  l->AddField(u"A", u"C", 8, 0, u"Area");
  l->AddField(u"D", u"C", 8, 0, u"Depth");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  l->AddFieldNamesToTree(*tree, nullptr, 0, u"T");
  std::vector<String> texts;
  for (int i = 0; i < tree->GetItems()->Count(); ++i) {
    texts.push_back(tree->GetItems()->Node(i)->Text());
    EXPECT_EQ(tree->GetItems()->Node(i)->FNodeImage, 110);
  }
  EXPECT_EQ(texts, (std::vector<String>{u"Area   [T.A]", u"depth   [T.D]", u"Zone   [T.Z]"}));
}

}  // namespace
