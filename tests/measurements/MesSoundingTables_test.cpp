// Sounding tables from measurement rows: the point representations of
// depth intervals (step, middle, top), point samples, the last row with a
// value, the depth selection, point mode, and query rows.
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "measurements/MesSoundingTables.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// One linked row: top, bottom, value, angle (depth = top for point mode).
struct SondiRow {
  const char16_t* Top;
  const char16_t* Bottom;
  const char16_t* Value;
  const char16_t* Angle;
};

// Builds the linked-row table the tests feed in. The columns stand in the order that kColumns
// names by index, and they are text columns, so a depth given as "1.0" can come back as "1.0"
// rather than as a reformatted number.
StavixPtr<TSClass_Table> SondiRows(const std::vector<SondiRow>& rows) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* name : {u"INVZBEG", u"INVZEND", u"W01:PH", u"W01:ANGLE"}) t->FieldDefs()->AddField(name, u"C", 20, 0);
  for (const SondiRow& r : rows) {
    TSClass_Record* rec = t->AppendRecord();
    rec->SetValue(0, r.Top);
    rec->SetValue(1, r.Bottom);
    rec->SetValue(2, r.Value);
    rec->SetValue(3, r.Angle);
  }
  return t;
}

// The destination as "depth:value" items, one per row, separated by blanks.
std::string SondiText(const TSClass_Table& t) {
  // A row without a value ends in its colon, so "1.0: 2.0:5" reads as an empty row at 1.0 followed
  // by the value 5 at 2.0.
  std::string s;
  for (int i = 0; i < t.RecordCount(); ++i) {
    if (!s.empty()) s += ' ';
    s += ToUtf8(t.GetRecord(i)->GetValue(sondi_Depth)) + ":" + ToUtf8(t.GetRecord(i)->GetValue(sondi_Value));
  }
  return s;
}

class SondiTest : public ::testing::Test {
 protected:
  void SetUp() override { AddModelClasses(); }
  // Indices of top, bottom, value and angle in SondiRows; the last one is the depth column of
  // point mode, which reuses column 0.
  const TSondiLinkColumns kColumns{0, 1, 2, 3, 0};
};

TEST_F(SondiTest, IntervalsOfEachInventoryIdAsRepresented) {
  // Each inventory id: its rows; all ids go into one destination, then sorted.
  struct Case {
    const char* Name;
    uint8_t Representation;
    std::vector<std::vector<SondiRow>> Ids;
    std::string Expected;
  };
  // Step turns 1.0-2.0 with value 5 into an empty row at the top and the value at the bottom.
  // Middle gives (1.0 + 2.0) / 2 as "1.5000": calculated depths carry four decimals, copied ones
  // keep their text. A point sample at 4 gets an empty row 0.0001 above it, while at 0 there is no
  // room above and a single row at 0.0001 remains.
  const std::vector<Case> cases = {
      {"step: the shared top is not repeated", sondipt_Step,
       {{{u"1.0", u"2.0", u"5", u""}}, {{u"2.0", u"3.0", u"7", u""}}}, "1.0: 2.0:5 3.0:7"},
      {"step: a gap repeats the top", sondipt_Step,
       {{{u"1.0", u"2.0", u"5", u""}}, {{u"2.5", u"3.0", u"7", u""}}}, "1.0: 2.0:5 2.5: 3.0:7"},
      {"middle", sondipt_Middle, {{{u"1.0", u"2.0", u"5", u""}}}, "1.5000:5"},
      {"top", sondipt_Top, {{{u"1.0", u"2.0", u"5", u""}}}, "1.0000:5"},
      {"point sample at 0 m", sondipt_Step, {{{u"0", u"0", u"3", u""}}}, "0.0001:3"},
      {"point sample at 4 m", sondipt_Middle, {{{u"4", u"4", u"3", u""}}}, "3.9999: 4:3"},
      {"the last row with a value", sondipt_Step,
       {{{u"1.0", u"2.0", u"5", u""}, {u"1.0", u"2.0", u"6", u""}, {u"1.0", u"2.0", u"", u""}}}, "1.0: 2.0:6"},
      {"no row with a value: the first row, no value", sondipt_Middle,
       {{{u"1.0", u"3.0", u"", u""}, {u"5.0", u"6.0", u"", u""}}}, "2.0000:"},
      {"an id without rows adds nothing", sondipt_Step, {{}, {{u"1.0", u"2.0", u"5", u""}}}, "1.0: 2.0:5"},
      {"sorted by depth as numbers", sondipt_Middle,
       {{{u"10", u"12", u"1", u""}}, {{u"2", u"4", u"2", u""}}}, "3.0000:2 11.0000:1"},
  };
  for (const Case& c : cases) {
    // One destination serves all ids of a case, because the step form depends on what an earlier
    // id left there: a top of 2.0 after a bottom of 2.0 is dropped, a top of 2.5 is added.
    auto dest = CreateSondiTable();
    for (const auto& rows : c.Ids)
      SondiAppendLinkedRows(*SondiRows(rows), kColumns, false, c.Representation, TSondiContext(), *dest);
    // Sorting waits until all ids are in. The last case needs numeric order, since as text
    // "11.0000" would come before "3.0000".
    SondiSortByDepth(*dest);
    EXPECT_EQ(SondiText(*dest), c.Expected) << c.Name;
  }
}

TEST_F(SondiTest, DepthSelectionAngleAndLabel) {
  TSondiContext context;
  // The limit is strict, so a depth of exactly 3 fails. The second interval then adds nothing: its
  // top 2.0 is already there as the first one's bottom, and its bottom is 3.0.
  context.DepthPasses = [](double depth) { return depth < 3; };
  // The callback receives the linked source row, where column 2 is the value, hence "PH 5".
  context.Label = [](const TSClass_Record& r) { return u"PH " + r.GetValue(2); };
  auto dest = CreateSondiTable();
  SondiAppendLinkedRows(*SondiRows({{u"1.0", u"2.0", u"5", u"30"}}), kColumns, false, sondipt_Step, context, *dest);
  SondiAppendLinkedRows(*SondiRows({{u"2.0", u"3.0", u"7", u"40"}}), kColumns, false, sondipt_Step, context, *dest);
  SondiAppendLinkedRows(*SondiRows({{u"1.0", u"5.0", u"9", u""}}), kColumns, false, sondipt_Middle, context, *dest);
  // The bottom 3.0 and the middle 3.0 are excluded.
  ASSERT_EQ(SondiText(*dest), "1.0: 2.0:5");
  // Row 1 is the bottom of the step and carries angle and label along with the value; row 0, the
  // top, has an empty label.
  EXPECT_EQ(dest->GetRecord(1)->GetValue(sondi_Angle), u"30");
  EXPECT_EQ(dest->GetRecord(1)->GetValue(sondi_Label), u"PH 5");
  EXPECT_EQ(dest->GetRecord(0)->GetValue(sondi_Label), u"");
}

TEST_F(SondiTest, PointModeTakesEveryRowAtItsDepth) {
  TSondiContext context;
  context.DepthPasses = [](double depth) { return depth != 2; };
  auto dest = CreateSondiTable();
  // Unlike intervals, which give one value per id, point mode keeps the rows separately: 2 is
  // dropped by the selection, 1.25 stays although it has no value, and no extra top rows appear
  // despite the step representation.
  SondiAppendLinkedRows(*SondiRows({{u"3.5", u"", u"8", u"10"}, {u"2", u"", u"9", u""}, {u"1.25", u"", u"", u""}}),
                        kColumns, true, sondipt_Step, context, *dest);
  SondiSortByDepth(*dest);
  EXPECT_EQ(SondiText(*dest), "1.25: 3.5:8");
  EXPECT_EQ(dest->GetRecord(1)->GetValue(sondi_Angle), u"10");
}

TEST_F(SondiTest, QueryRowsNeedBothColumns) {
  auto result = TS_Stavix::CreateRoot<TSClass_Table>();
  result->FieldDefs()->AddField(u"TIEFE", u"N", 10, 2);
  result->FieldDefs()->AddField(u"PH", u"N", 10, 2);
  // Class template deduction turns the literals into pointers, so both pairs have the same type
  // and can share one braced list. The depths run downwards to give the later sort something to
  // do.
  for (auto [depth, value] : {std::pair{u"4.5", u"7.1"}, std::pair{u"0.5", u"6.9"}}) {
    TSClass_Record* r = result->AppendRecord();
    r->SetValue(0, depth);
    r->SetValue(1, value);
  }
  auto dest = CreateSondiTable();
  // First the depth column is missing, then the value column. Either way the call answers false
  // and leaves the destination empty.
  EXPECT_FALSE(SondiAppendQueryRows(*result, u"DEPTH", u"PH", TSondiContext(), *dest));
  EXPECT_FALSE(SondiAppendQueryRows(*result, u"TIEFE", u"LF", TSondiContext(), *dest));
  EXPECT_EQ(dest->RecordCount(), 0);
  EXPECT_TRUE(SondiAppendQueryRows(*result, u"TIEFE", u"PH", TSondiContext(), *dest));
  SondiSortByDepth(*dest);
  EXPECT_EQ(SondiText(*dest), "0.5:6.9 4.5:7.1");
}

TEST_F(SondiTest, DepthColumnAndTableTypeOfTheSource) {
  EXPECT_EQ(SondiDepthColumnName({}), u"DEPTH");
  // Of several source names the first one becomes the prefix; without names the column stays
  // unqualified.
  EXPECT_EQ(SondiDepthColumnName({u"W01", u"B01"}), u"W01:DEPTH");
  EXPECT_EQ(SondiTableType(dsqsource_MESSamples), 9);
  EXPECT_EQ(SondiTableType(dsqsource_MESFilters), 8);
  EXPECT_EQ(SondiTableType(dsqsource_MESObject), 1);
  EXPECT_EQ(SondiTableType(dsqsource_Layers), 1);
}

}  // namespace
