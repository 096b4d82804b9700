// The pictures of data-sequence series: intervals and range values from a
// loaded table, gaps cut into curves, copies of location tables under a
// depth selection, stacking, colours from a data sequence, the master
// series and the ranges the element reads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesData.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Font.h"
#include "graphics/World.h"
#include "measurements/MesSoundingTables.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// The values are texts, as the table stores them. Label and angle may be left out and are then
// empty.
struct Row {
  const char16_t* depth;
  const char16_t* value;
  const char16_t* label = u"";
  const char16_t* angle = u"";
};

// Rows are appended in the order given, without sorting or clearing, so a second call on the same
// table extends it.
void Fill(TSClass_Table& table, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    TSClass_Record* rec = table.AppendRecord();
    rec->SetValue(sondi_Depth, r.depth);
    rec->SetValue(sondi_Value, r.value);
    rec->SetValue(sondi_Label, r.label);
    rec->SetValue(sondi_Angle, r.angle);
  }
}

// Top depth, bottom depth, validity and value. The value means something only while valid is true.
struct Pic {
  double hg, lg;
  bool valid;
  double value;
};

void ExpectPics(const TSVO_DataSeqPics& pics, const std::vector<Pic>& expected) {
  // A failed ASSERT leaves this helper and not the calling test; it keeps the loop from reading
  // past the expected list.
  ASSERT_EQ(pics.Count(), int(expected.size()));
  for (int i = 0; i < pics.Count(); ++i) {
    SCOPED_TRACE(testing::Message() << "picture " << i);
    EXPECT_NEAR(pics[i].HG, expected[size_t(i)].hg, 1e-9);
    EXPECT_NEAR(pics[i].LG, expected[size_t(i)].lg, 1e-9);
    EXPECT_EQ(pics[i].WertOK, expected[size_t(i)].valid);
    // The value of an invalid picture is not compared, so the expected lists may put 0 there.
    if (expected[size_t(i)].valid) EXPECT_DOUBLE_EQ(pics[i].Wert, expected[size_t(i)].value);
  }
}

class DataSeqPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddChartClasses();
    seq_ = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  }

  TSClass_DataSeqSeries& Series() { return *seq_->Serien(); }
  // Adds series up to index i, so the highest index used decides how many series a test has.
  // Stacking and the master series depend on that number.
  TSClass_DataSeqSerie& Serie(int i) {
    while (Series().Count() <= i) Series().AddSerie();
    return *Series().Serie(i);
  }
  // A new object data of series i holding the rows.
  TDataSequenceObjectData& Data(int i, const std::vector<Row>& rows, double elevation = 0) {
    // Each call appends another object to the series and replaces none. Two calls for one series
    // give ObjectData[0] and ObjectData[1].
    TDataSequenceObjectData& od = Serie(i).SeriesData()->AddObjectData(u"LOC", elevation);
    // Only the loaded table is filled; the pictures come into being when the test calls
    // CalcSONPic.
    Fill(*od.LoadedData, rows);
    return od;
  }
  // Pictures of series i straight from (top, bottom, value) triples.
  TDataSequenceObjectData& Pics(int i, const std::vector<Pic>& pics, double elevation = 0) {
    TDataSequenceObjectData& od = Serie(i).SeriesData()->AddObjectData(u"LOC", elevation);
    // The constructor takes the value before the validity, the reverse of the order in Pic.
    for (const Pic& p : pics) od.SONPics.Add(TSVO_DataSeqPic(p.hg, p.lg, p.value, p.valid, u"", 0));
    return od;
  }

  StavixPtr<TSClass_DataSeq> seq_;
};

TEST_F(DataSeqPicturesTest, AutomaticRangeDrawsEachValueFromThePreviousDepth) {
  TDataSequenceObjectData& od = Data(0, {{u"1", u"10"}, {u"2", u"30"}, {u"3", u"20"}});
  // With the last argument true the limits 0 and 0 do not restrict anything. Each record closes a
  // picture at its own depth that starts at the depth before it, or at 0 for the first.
  ASSERT_TRUE(Serie(0).CalcSONPic(od, 0, 0, true));
  ExpectPics(od.SONPics, {{0, 1, true, 10}, {1, 2, true, 30}, {2, 3, true, 20}});
  EXPECT_DOUBLE_EQ(od.MinValue, 10);
  EXPECT_DOUBLE_EQ(od.MaxValue, 30);
  EXPECT_TRUE(od.SONPics.RangeInfo.AutoRange);
  // The flags mark edges that were cut by a range. Here every edge is a recorded depth or the
  // start at 0, so none is set.
  EXPECT_FALSE(od.SONPics[0].HGCalculated);
  EXPECT_FALSE(od.SONPics[2].LGCalculated);
  EXPECT_EQ(od.SONPics[1].TheText, u"30");
}

TEST_F(DataSeqPicturesTest, FixedRangeClipsAndRemembersTheValuesOutside) {
  TDataSequenceObjectData& od = Data(0, {{u"1", u"10"}, {u"2", u"30"}, {u"3", u"20"}});
  // The record at 1 lies above the range. The one at 2 gives 1 to 2, cut to 1.5 to 2, and the one
  // at 3 gives 2 to 3, cut to 2 to 2.5 while keeping its value 20.
  ASSERT_TRUE(Serie(0).CalcSONPic(od, 1.5, 2.5, false));
  ExpectPics(od.SONPics, {{1.5, 2, true, 30}, {2, 2.5, true, 20}});
  // A set flag means that this edge is the range limit and not a depth from the table: the top of
  // the first picture and the bottom of the last.
  EXPECT_TRUE(od.SONPics[0].HGCalculated);
  EXPECT_FALSE(od.SONPics[0].LGCalculated);
  EXPECT_FALSE(od.SONPics[1].HGCalculated);
  EXPECT_TRUE(od.SONPics[1].LGCalculated);
  const TSVO_DataSeqRangeInfo& r = od.SONPics.RangeInfo;
  EXPECT_FALSE(r.AutoRange);
  // The nearest record on each side is kept with its full depth. The record at 3 is therefore both
  // the clipped last picture and the value after the range.
  EXPECT_DOUBLE_EQ(r.BeforeRangeDepth, 1);
  EXPECT_DOUBLE_EQ(r.BeforeRangeValue, 10);
  EXPECT_TRUE(r.BeforeRangeFnd);
  EXPECT_DOUBLE_EQ(r.AfterRangeDepth, 3);
  EXPECT_DOUBLE_EQ(r.AfterRangeValue, 20);
  EXPECT_TRUE(r.AfterRangeFnd);
  // The extremes are taken from the pictures alone, so the 10 at depth 1, which lies outside, does
  // not lower the minimum.
  EXPECT_DOUBLE_EQ(od.MinValue, 20);
  EXPECT_DOUBLE_EQ(od.MaxValue, 30);
}

TEST_F(DataSeqPicturesTest, RecordAtTheRangeStartGivesAZeroHeightPicture) {
  TDataSequenceObjectData& od = Data(0, {{u"1", u"10"}, {u"2", u"30"}});
  // The record exactly at the limit belongs to the range, but its interval from 0 to 1 shrinks to
  // nothing. The picture is kept so that its value is not lost. The end at 3 adds nothing below
  // the last record at 2.
  ASSERT_TRUE(Serie(0).CalcSONPic(od, 1, 3, false));
  ExpectPics(od.SONPics, {{1, 1, true, 10}, {1, 2, true, 30}});
}

struct ValueCase {
  const char16_t* text;
  bool valid;
  double value;
};

TEST_F(DataSeqPicturesTest, ValueTextsReadWithoutTheirLimitSign) {
  // One leading "<" or ">" is taken off and a comma counts as the decimal sign. "<" leaves no
  // number and "<<1" leaves "<1", so both are invalid, as are empty and plain text.
  const std::vector<ValueCase> cases = {
      {u"<0.5", true, 0.5}, {u">12", true, 12}, {u"3,25", true, 3.25}, {u"", false, 0},
      {u"n.n.", false, 0},  {u"<", false, 0},   {u"<<1", false, 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases.data()));
    // Removes the object of the case before, since Data appends.
    Serie(0).ClearPictures();
    TDataSequenceObjectData& od = Data(0, {{u"1", c.text}});
    // The call succeeds even if the value cannot be read: the record still gives a picture, marked
    // invalid.
    ASSERT_TRUE(Serie(0).CalcSONPic(od, 0, 0, true));
    EXPECT_EQ(od.SONPics[0].WertOK, c.valid);
    if (c.valid) EXPECT_DOUBLE_EQ(od.SONPics[0].Wert, c.value);
    // The shown text keeps the limit sign that the number has lost.
    EXPECT_EQ(od.SONPics[0].TheText, c.text);
    // Without a valid value the range is 0..0.
    if (!c.valid) {
      EXPECT_EQ(od.MinValue, 0);
      EXPECT_EQ(od.MaxValue, 0);
    }
  }
}

TEST_F(DataSeqPicturesTest, RepeatedDepthsTakeTheLinkedValuesInTurn) {
  TDataSequenceObjectData& od = Data(0, {{u"1", u"5"}, {u"2", u"6"}, {u"2", u"7"}});
  // The linked rows are deliberately not in depth order. At depth 2 the first loaded record gets
  // the first linked one, 60, and the repeated record gets the next, 70.
  Fill(*od.LinkedData, {{u"2", u"60"}, {u"1", u"50"}, {u"2", u"70"}});
  ASSERT_TRUE(Serie(0).CalcSONPic(od, 0, 0, true));
  // Pictures 0-1, 1-2 and the zero-height 2-2 of the repeated depth.
  ExpectPics(od.SONPics, {{0, 1, true, 5}, {1, 2, true, 6}, {2, 2, true, 7}});
  EXPECT_DOUBLE_EQ(od.SONPics[0].SecWert, 50);
  EXPECT_DOUBLE_EQ(od.SONPics[1].SecWert, 60);
  EXPECT_DOUBLE_EQ(od.SONPics[2].SecWert, 70);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(od.SONPics[i].SecWertOK);
  // Without linked records the second values stay unset.
  TDataSequenceObjectData& alone = Data(0, {{u"1", u"5"}});
  ASSERT_TRUE(Serie(0).CalcSONPic(alone, 0, 0, true));
  EXPECT_FALSE(alone.SONPics[0].SecWertOK);
}

// The values just outside the range take the linked value of their own
// depth: a record nearer the range without a linked record leaves none.
TEST_F(DataSeqPicturesTest, ValuesOutsideTheRangeTakeTheLinkedValueOfTheirOwnDepth) {
  // For the range 1.5 to 2.5 the nearest records outside are at 1 and 3, and neither has a linked
  // row. The linked values at 0.5 and 3.5 belong to records further away and must not be used
  // instead.
  TDataSequenceObjectData& od =
      Data(0, {{u"0.5", u"1"}, {u"1", u"2"}, {u"2", u"3"}, {u"3", u"4"}, {u"3.5", u"5"}});
  Fill(*od.LinkedData, {{u"0.5", u"10"}, {u"2", u"30"}, {u"3.5", u"50"}});
  ASSERT_TRUE(Serie(0).CalcSONPic(od, 1.5, 2.5, false));
  // A reference into the object data, so after the second calculation below it shows the new
  // results without being fetched again.
  const TSVO_DataSeqRangeInfo& r = od.SONPics.RangeInfo;
  EXPECT_DOUBLE_EQ(r.BeforeRangeDepth, 1);
  EXPECT_DOUBLE_EQ(r.BeforeRangeValue, 2);
  EXPECT_FALSE(r.BeforeRangeSecFnd);
  EXPECT_DOUBLE_EQ(r.AfterRangeDepth, 3);
  EXPECT_FALSE(r.AfterRangeSecFnd);
  // With a linked record at that depth it is taken.
  Fill(*od.LinkedData, {{u"1", u"20"}, {u"3", u"40"}});
  // The linked table now reads 0.5, 2, 3.5, 1, 3. The match goes by depth, so the unsorted
  // additions are found as well.
  ASSERT_TRUE(Serie(0).CalcSONPic(od, 1.5, 2.5, false));
  EXPECT_TRUE(r.BeforeRangeSecFnd);
  EXPECT_DOUBLE_EQ(r.BeforeRangeSecValue, 20);
  EXPECT_TRUE(r.AfterRangeSecFnd);
  EXPECT_DOUBLE_EQ(r.AfterRangeSecValue, 40);
}

TEST_F(DataSeqPicturesTest, LabelsComeFromTheMacroColumnAndAnglesForSymbols) {
  TSClass_DataSeqSerie& s = Serie(0);
  // The macro makes the picture text come from the label column, "S1" in place of "7.2"; the
  // number is still read from the value column.
  s.Graphic()->Tabelle()->SetOptionalMacro(u"$SAMPLE$");
  s.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_symbols);
  TDataSequenceObjectData& od = Data(0, {{u"1", u"7.2", u"S1", u"45"}});
  ASSERT_TRUE(s.CalcSONPic(od, 0, 0, true));
  EXPECT_EQ(od.SONPics[0].TheText, u"S1");
  EXPECT_DOUBLE_EQ(od.SONPics[0].Angle, 45);
  // The same record with its angle of 45 is calculated again. A curve does not read the angle
  // column, so the picture reports 0.
  s.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  ASSERT_TRUE(s.CalcSONPic(od, 0, 0, true));
  EXPECT_DOUBLE_EQ(od.SONPics[od.SONPics.Count() - 1].Angle, 0);
}

TEST_F(DataSeqPicturesTest, NoRecordsGiveNoPictures) {
  TDataSequenceObjectData& od = Data(0, {});
  EXPECT_FALSE(Serie(0).CalcSONPic(od, 0, 10, false));
  // Records all above the range give none either.
  TDataSequenceObjectData& above = Data(0, {{u"1", u"3"}});
  // The result is false because there is nothing to draw, yet the nearest record above the range
  // is still remembered.
  EXPECT_FALSE(Serie(0).CalcSONPic(above, 5, 10, false));
  EXPECT_DOUBLE_EQ(above.SONPics.RangeInfo.BeforeRangeDepth, 1);
}

TEST_F(DataSeqPicturesTest, LongIntervalsAreCutIntoAGapAndAShortPicture) {
  TSClass_DataSeqSerie& s = Serie(0);
  s.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  TSVO_DataSeqPics pics;
  pics.Add(TSVO_DataSeqPic(0, 1, 10, true, u"10", 0));
  pics.Add(TSVO_DataSeqPic(1, 4, 20, true, u"20", 0));
  // The true forces cutting with the distance 2 passed here. The interval 1 to 4 is 3 long and is
  // split 0.001 above its end: an invalid gap to 3.999, then a short picture with the value and
  // text. The interval 0 to 1 is too short to be cut.
  s.SchneideLeerStellen(pics, true, 2);
  ExpectPics(pics, {{0, 1, true, 10}, {1, 3.999, false, 0}, {3.999, 4, true, 20}});
  EXPECT_EQ(pics[1].TheText, u"");
  EXPECT_EQ(pics[2].TheText, u"20");

  // The series' own setting: off cuts nothing, on cuts by its distance.
  TSVO_DataSeqPics own;
  own.Add(TSVO_DataSeqPic(0, 5, 1, true, u"1", 0));
  // Without force the distance argument is ignored and the curve's own switch and distance decide.
  s.SchneideLeerStellen(own, false, 2);
  EXPECT_EQ(own.Count(), 1);
  s.Graphic()->Curve()->SetCutCurve(true);
  s.Graphic()->Curve()->SetCutCurveDistance(10);
  s.SchneideLeerStellen(own, false, 2);
  EXPECT_EQ(own.Count(), 1);
  // The limit is inclusive: the interval of length 5 stays whole at distance 10 and is cut at
  // distance 5.
  s.Graphic()->Curve()->SetCutCurveDistance(5);
  s.SchneideLeerStellen(own, false, 2);
  EXPECT_EQ(own.Count(), 2);

  // Tables and symbols are never cut.
  for (TDataSeqDrawType t : {TDataSeqDrawType::dsqdt_table, TDataSeqDrawType::dsqdt_symbols}) {
    s.Graphic()->SetDrawType(t);
    TSVO_DataSeqPics other;
    other.Add(TSVO_DataSeqPic(0, 9, 1, true, u"1", 0));
    // The draw type outweighs the force flag, so even a length of 9 against a distance of 2 stays
    // one picture.
    s.SchneideLeerStellen(other, true, 2);
    EXPECT_EQ(other.Count(), 1);
  }
}

TEST_F(DataSeqPicturesTest, LocationTableCopyLeavesAGapWhereTheSelectionRejects) {
  auto source = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs* f = source->FieldDefs();
  for (const char16_t* name : {u"ID", u"A", u"B", u"DEPTH", u"VALUE"}) f->AddField(name, u"C", 40, 0);
  // Source is captured by reference, so once the variable holds a new table below, the same lambda
  // fills that one. Columns 3 and 4 are DEPTH and VALUE.
  const auto add = [&](const char16_t* depth, const char16_t* value) {
    TSClass_Record* r = source->AppendRecord();
    r->SetValue(3, depth);
    r->SetValue(4, value);
  };
  add(u"1", u"5");
  add(u"2", u"6");
  add(u"3", u"7");
  add(u"4", u"8");
  TSondiContext context;
  // Depths 1 and 4 pass, 2 and 3 are rejected.
  context.DepthPasses = [](double d) { return d < 1.5 || d > 3.5; };

  auto dest = CreateSondiTable();
  TSClass_DataSeqSerie::AddValuesFromSndTable(*dest, *source, context);
  // The two rejected neighbours give one gap and not two: a record without value 0.001 above the
  // next accepted depth, 4. Without it a picture would run from 1 to 4 as if the value at 4 held
  // throughout.
  ASSERT_EQ(dest->RecordCount(), 3);
  EXPECT_EQ(dest->GetRecord(0)->GetValue(sondi_Depth), u"1");
  EXPECT_EQ(dest->GetRecord(0)->GetValue(sondi_Value), u"5");
  EXPECT_DOUBLE_EQ(dest->GetRecord(1)->GetValueReal(sondi_Depth), 3.999);
  EXPECT_EQ(dest->GetRecord(1)->GetValue(sondi_Value), u"");
  EXPECT_EQ(dest->GetRecord(2)->GetValue(sondi_Depth), u"4");
  EXPECT_EQ(dest->GetRecord(2)->GetValue(sondi_Value), u"8");

  // A last copied record without value moves down instead of a new gap record;
  // depth 0 becomes 0.0001.
  source = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* name : {u"ID", u"A", u"B", u"DEPTH", u"VALUE"}) source->FieldDefs()->AddField(name, u"C", 40, 0);
  add(u"0", u"4");
  add(u"1", u"");
  add(u"2", u"6");
  add(u"4", u"8");
  // Only the depth 2 is rejected. The copied record before it, at 1, has no value and can serve as
  // the gap, so its depth is moved to 3.999 and the count stays at three.
  context.DepthPasses = [](double d) { return d != 2; };
  dest = CreateSondiTable();
  TSClass_DataSeqSerie::AddValuesFromSndTable(*dest, *source, context);
  ASSERT_EQ(dest->RecordCount(), 3);
  EXPECT_DOUBLE_EQ(dest->GetRecord(0)->GetValueReal(sondi_Depth), 0.0001);
  EXPECT_DOUBLE_EQ(dest->GetRecord(1)->GetValueReal(sondi_Depth), 3.999);
  EXPECT_EQ(dest->GetRecord(1)->GetValue(sondi_Value), u"");
  EXPECT_EQ(dest->GetRecord(2)->GetValue(sondi_Value), u"8");

  // Without an object every record is copied.
  dest = CreateSondiTable();
  // This overload takes the object in place of a context. With null there is no depth selection
  // and all four source rows arrive.
  TSClass_DataSeqSerie::AddValuesFromSndTable(*dest, nullptr, *source, nullptr);
  EXPECT_EQ(dest->RecordCount(), 4);
}

// The results expected in series 0 and series 1 for the inputs 2 and 3.
struct StackCase {
  bool percent;
  double master, second;
};

TEST_F(DataSeqPicturesTest, StackedSeriesAddUpInSeriesOrder) {
  // The sums build up from the last series to the first: series 1 keeps 3 and series 0 becomes 2 +
  // 3 = 5. In percent the total of 5 is 100, so series 1 becomes 3 / 5 = 60.
  for (const StackCase& c : {StackCase{false, 5, 3}, StackCase{true, 100, 60}}) {
    SCOPED_TRACE(c.percent);
    // Without this the second round would add a further object to each series and still find the
    // stacked pictures of the first.
    Series().ClearSeriesPictures();
    Pics(0, {{0, 1, true, 2}});
    Pics(1, {{0, 1, true, 3}});
    Series().CalcStapel(c.percent);
    ExpectPics(*Serie(0).SeriesData()->GetMasterSONPics(), {{0, 1, true, c.master}});
    ExpectPics(*Serie(1).SeriesData()->GetMasterSONPics(), {{0, 1, true, c.second}});
    // StapelPics is a working list: the results are in the master pictures and the list is empty
    // again afterwards.
    EXPECT_EQ(Serie(0).SeriesData()->StapelPics.Count(), 0);
  }
}

TEST_F(DataSeqPicturesTest, StackingDropsDepthsMissingInASeries) {
  Pics(0, {{0, 1, true, 2}, {1, 2, true, 4}, {2, 3, true, 1}});
  Pics(1, {{0, 1, true, 3}, {2, 3, false, 0}});
  // The negative value stays in its own series but adds nothing to those above: at depth 1 the
  // sums are 3 and 2 + 3 = 5, not 2 and 4. At depth 3 series 0 gets 1 + 1 = 2, passing over the
  // invalid value.
  Pics(2, {{0, 1, true, -1}, {2, 3, true, 1}});
  Series().CalcStapel(false);
  // Depth 2 misses in series 2 and 3. At depth 3 the invalid value stays.
  ExpectPics(*Serie(0).SeriesData()->GetMasterSONPics(), {{0, 1, true, 5}, {2, 3, true, 2}});
  ExpectPics(*Serie(1).SeriesData()->GetMasterSONPics(), {{0, 1, true, 3}, {2, 3, false, 0}});
  ExpectPics(*Serie(2).SeriesData()->GetMasterSONPics(), {{0, 1, true, -1}, {2, 3, true, 1}});

  // One series is never stacked.
  seq_ = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  Pics(0, {{0, 1, true, 2}});
  // With percent set a stacked value would read 100, so the unchanged 2 shows that a single series
  // is left alone.
  Series().CalcStapel(true);
  ExpectPics(*Serie(0).SeriesData()->GetMasterSONPics(), {{0, 1, true, 2}});
}

TEST_F(DataSeqPicturesTest, StackingMovesEachPictureOnce) {
  // Two master pictures end at 2; the other series has one there: it is
  // stacked once, on the first of them.
  Pics(0, {{1, 2, true, 2}, {2, 2, true, 4}});
  Pics(1, {{1, 2, true, 3}});
  Series().CalcStapel(false);
  ExpectPics(*Serie(0).SeriesData()->GetMasterSONPics(), {{1, 2, true, 5}, {2, 2, true, 4}});
  ExpectPics(*Serie(1).SeriesData()->GetMasterSONPics(), {{1, 2, true, 3}});
}

TEST_F(DataSeqPicturesTest, StackingAZeroSumGivesZeros) {
  Pics(0, {{0, 1, true, 0}});
  Pics(1, {{0, 1, true, 0}});
  // The percent form divides by the total, which is 0 here. The pictures stay valid with value 0
  // instead of turning into undefined numbers.
  Series().CalcStapel(true);
  ExpectPics(*Serie(0).SeriesData()->GetMasterSONPics(), {{0, 1, true, 0}});
  ExpectPics(*Serie(1).SeriesData()->GetMasterSONPics(), {{0, 1, true, 0}});
}

TEST_F(DataSeqPicturesTest, MasterSeriesReachesDeepestAndTheFirstWinsTies) {
  Pics(0, {{0, 12, true, 1}});
  Pics(1, {{0, 12, true, 2}});
  TSVO_DataSeqPics* pics = nullptr;
  // Both reach 12, so the earlier series is returned, and pics is set to the pictures of the
  // object that reaches deepest.
  EXPECT_EQ(Series().GetMasterSerie(pics), &Serie(0));
  EXPECT_EQ(pics, &Serie(0).SeriesData()->ObjectData[0]->SONPics);
  // Appended as ObjectData[1] of that series; its bottom of 13 beats 12, so both the series and
  // the object change.
  Pics(1, {{12, 13, true, 2}});  // a second object of series 2 reaches deeper
  EXPECT_EQ(Series().GetMasterSerie(pics), &Serie(1));
  EXPECT_EQ(pics, &Serie(1).SeriesData()->ObjectData[1]->SONPics);

  // Pictures ending at 0 do not count; masterPics stays as given.
  seq_ = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  Pics(0, {{0, 0, true, 1}});
  // Its address differs from anything the series own, so an unwanted write to the pointer would be
  // noticed.
  TSVO_DataSeqPics sentinel;
  pics = &sentinel;
  EXPECT_EQ(Series().GetMasterSerie(pics), nullptr);
  EXPECT_EQ(pics, &sentinel);
}

TEST_F(DataSeqPicturesTest, RangesOfValuesDepthsAndElevations) {
  Series().CalcMinMaxValues();
  EXPECT_EQ(Series().MinSonValue, 0);
  EXPECT_EQ(Series().MaxSonValue, 0);
  double minDepth = 0, maxDepth = 0;
  Series().CalculateMinMaxDepth(minDepth, maxDepth);
  // Without pictures the depth range keeps its start values, which callers have to recognise,
  // while the value range falls back to 0.
  EXPECT_EQ(minDepth, kDataSeqNoMin);
  EXPECT_EQ(maxDepth, kDataSeqNoMax);
  EXPECT_EQ(Series().FirstSeriesElevation(), 0);

  TDataSequenceObjectData& a = Data(0, {{u"0.5", u"3"}, {u"2", u"-1"}}, 100);
  // Elevation 98 against 100 for the first object; this difference of 2 is the shift expected from
  // CalcElevations.
  TDataSequenceObjectData& b = Data(1, {{u"1", u"8"}, {u"6", u"4"}}, 98);
  ASSERT_TRUE(Serie(0).CalcSONPic(a, 0, 0, true));
  ASSERT_TRUE(Serie(1).CalcSONPic(b, 0, 0, true));
  Series().CalcMinMaxValues();
  EXPECT_DOUBLE_EQ(Series().MinSonValue, -1);
  EXPECT_DOUBLE_EQ(Series().MaxSonValue, 8);
  EXPECT_DOUBLE_EQ(Serie(1).SeriesData()->MinValue, 4);
  Series().CalculateMinMaxDepth(minDepth, maxDepth);
  // The smallest depth is that of the first picture's bottom, a recorded depth, and not its top,
  // which is 0 for automatic ranges.
  EXPECT_DOUBLE_EQ(minDepth, 0.5);
  EXPECT_DOUBLE_EQ(maxDepth, 6);
  EXPECT_DOUBLE_EQ(Series().FirstSeriesElevation(), 100);

  // Aligned to the highest elevation the lower object moves down by 2.
  Series().CalcElevations(100);
  EXPECT_DOUBLE_EQ(b.SONPics[0].HG, 0);  // a top of 0 stays
  EXPECT_DOUBLE_EQ(b.SONPics[0].LG, 3);
  EXPECT_DOUBLE_EQ(b.SONPics[1].LG, 8);
  EXPECT_DOUBLE_EQ(a.SONPics[1].LG, 2);

  EXPECT_FALSE(Serie(0).IsEmptySerie());
  Series().ClearSeriesPictures();
  EXPECT_TRUE(Serie(0).IsEmptySerie());
  EXPECT_TRUE(Serie(0).SeriesData()->ObjectData.empty());
}

TEST_F(DataSeqPicturesTest, ObjectDataAnswersByIndexAndPageStart) {
  TDataSequenceObjectData& od = Pics(0, {{0, 1, true, 10}, {1, 3, true, 20}, {3, 5, false, 0}});
  double y = 0, w = 0, sec = 0;
  // Calc starts as true, so the false checked below must have been written by the call.
  bool ok = false, secOK = false, calc = true;
  String text;
  uint32_t color = 0;
  // Valid indices are 0 to 2 here. An index on either side is refused by the return value and does
  // not read outside the list.
  EXPECT_FALSE(od.GetSonYWert(-1, y, w, sec, ok, secOK, calc, text, color));
  EXPECT_FALSE(od.GetSonYWert(3, y, w, sec, ok, secOK, calc, text, color));
  ASSERT_TRUE(od.GetSonYWert(1, y, w, sec, ok, secOK, calc, text, color));
  // The depth returned is the bottom of the picture, so picture 1 answers 3 and not its top 1.
  EXPECT_DOUBLE_EQ(y, 3);
  EXPECT_DOUBLE_EQ(w, 20);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(calc);
  // White is the colour of a picture that was given none.
  EXPECT_EQ(color, 0xFFFFFFu);
  double angle = -1;
  EXPECT_FALSE(od.GetSonAngle(5, angle));
  EXPECT_TRUE(od.GetSonAngle(0, angle));
  // The last picture counts even though its value is invalid.
  EXPECT_EQ(od.GetLastPic()->LG, 5);

  TSVO_DataSeqRangeInfo info;
  // A picture ending exactly at the page start belongs to the part before it, so picture 1, from 1
  // to 3, is the last one there and supplies depth and value.
  od.GetBeforePageRangeInfo(3, info);
  EXPECT_EQ(info.BeforeBegPicture, 1);
  EXPECT_DOUBLE_EQ(info.BeforeRangeDepth, 3);
  EXPECT_DOUBLE_EQ(info.BeforeRangeValue, 20);

  // Nothing above the page start of a fixed range: the range's own values.
  od.SONPics.RangeInfo.AutoRange = false;
  od.SONPics.RangeInfo.BeforeRangeValue = 7;
  od.SONPics.RangeInfo.BeforeRangeFnd = true;
  TSVO_DataSeqRangeInfo first;
  // Picture 0 ends at 1, below the page start of 0.5, so no picture lies wholly before it. The
  // index stays -1 and the values remembered for the range are used.
  od.GetBeforePageRangeInfo(0.5, first);
  EXPECT_EQ(first.BeforeBegPicture, -1);
  EXPECT_DOUBLE_EQ(first.BeforeRangeValue, 7);
  EXPECT_TRUE(first.BeforeRangeFnd);

  TDataSequenceSeriesData& data = *Serie(0).SeriesData();
  // The index picks the object within the series. This series has one, so index 1 gives null.
  EXPECT_EQ(data.GetParamValueTab(0), od.LoadedData.get());
  EXPECT_EQ(data.GetParamValueTab(1), nullptr);
}

TEST_F(DataSeqPicturesTest, WidestTextIsMeasuredAsDigitsInTheTableAndPeakFonts) {
  const TWO_System world = TWO_System::CreatePage(2100, 2970);
  // Start values of -1 show that the widths are really set to 0 when there are no series.
  int32_t einzel = -1, peak = -1;
  Series().GetMaxTxtLen(world, einzel, peak);
  EXPECT_EQ(einzel, 0);
  EXPECT_EQ(peak, 0);

  TDataSequenceObjectData& od = Pics(0, {{0, 1, true, 1}, {1, 2, true, 2}});
  od.SONPics[0].TheText = u"7";
  // The longest text has five characters and is measured as "88888": each character, the decimal
  // point included, counts as a digit.
  od.SONPics[1].TheText = u"112.5";
  TSClass_DataSeqGraphic& g = *Serie(0).Graphic();
  g.Tabelle()->Schriftart()->SetFontSize(10);
  // Twice the table's size, so the same text must come out wider in the peak font.
  g.Ausreisser()->Schriftart()->SetFontSize(20);
  int32_t w5 = 0, h = 0, w4 = 0;
  g.Tabelle()->Schriftart()->GetTextExtend(&world, u"88888", w5, h);
  g.Tabelle()->Schriftart()->GetTextExtend(&world, u"8888", w4, h);
  // Makes sure that five and four digits differ in width; otherwise the check could not tell
  // whether the point was counted.
  ASSERT_GT(w5, w4);
  Series().GetMaxTxtLen(world, einzel, peak);
  EXPECT_EQ(einzel, w5);
  EXPECT_GT(peak, einzel);
  // Tables have no peak values.
  g.SetDrawType(TDataSeqDrawType::dsqdt_table);
  Series().GetMaxTxtLen(world, einzel, peak);
  EXPECT_EQ(einzel, w5);
  EXPECT_EQ(peak, 0);
}

TEST_F(DataSeqPicturesTest, HeadDataValueHoldsDownToTheDeepestDepth) {
  TDataSequenceObjectData& od = Data(0, {{u"0", u"12.5"}});
  // The single value at depth 0 is repeated in a second record at 8, so the pictures calculated
  // from the table can reach down that far.
  od.SetGeneralDataMaxDepth(8);
  ASSERT_EQ(od.LoadedData->RecordCount(), 2);
  EXPECT_DOUBLE_EQ(od.LoadedData->GetRecord(1)->GetValueReal(sondi_Depth), 8);
  EXPECT_EQ(od.LoadedData->GetRecord(1)->GetValue(sondi_Value), u"12.5");
  TDataSequenceObjectData& empty = Data(0, {});
  // With no record there is no value to repeat, and the table stays empty.
  empty.SetGeneralDataMaxDepth(8);
  EXPECT_EQ(empty.LoadedData->RecordCount(), 0);
}

struct ColorCase {
  const char16_t* text;  // nullptr: no record at the depth
  uint32_t color;
};

TEST_F(DataSeqPicturesTest, ColoursFromADataSequenceColumn) {
  // The text is read as a number with a decimal comma and blanks around it ignored, then rounded
  // with halves going to the even neighbour: 16.5 gives 16 and 17.5 gives 18. Unreadable text
  // gives 0, while an empty text, a number too large for a colour or no record gives white.
  const std::vector<ColorCase> cases = {
      {u"255,0", 255}, {u" 65280 ", 65280}, {u"abc", 0}, {u"", 0xFFFFFF},
      {u"1e300", 0xFFFFFF}, {nullptr, 0xFFFFFF}, {u"16.5", 16}, {u"17.5", 18},
  };
  auto colors = TS_Stavix::CreateRoot<TSClass_Table>();
  for (int i = 0; i < 5; ++i) colors->FieldDefs()->AddField(u"F" + IntToStr(i), u"C", 40, 0);
  std::vector<Pic> pics;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Picture i ends at depth i + 1, which is the depth written to record i, so cases, pictures
    // and records share one index.
    pics.push_back({double(i), double(i + 1), true, 1});
    TSClass_Record* r = colors->AppendRecord();
    r->SetValue(0, IntToStr(int(i + 1)));
    r->SetValue(4, cases[i].text ? cases[i].text : u"");
  }
  TDataSequenceObjectData& od = Pics(0, pics);
  // The value 1 appears in no expected colour, so it marks pictures that were not touched.
  for (int i = 0; i < od.SONPics.Count(); ++i) od.SONPics[i].PicColor = 1;

  // The services are shared by the whole program and are put back at the end. The replacements
  // below refer to locals of this test and must not outlive it. The checks in between use EXPECT,
  // which does not leave the test early.
  TDataSeqObjectServices saved = DataSeqObjectServices();
  String asked;
  DataSeqObjectServices().FindTableByName = [&](TSClass_StavixObject&, const String& name) {
    asked = name;
    return colors.get();
  };
  // Turns the bottom depth back into the record index, 1 to 0 and so on, and returns null for the
  // case that has no record.
  DataSeqObjectServices().GetRecordByLG = [&](TSClass_Table& t, double lg) -> TSClass_Record* {
    const int i = int(lg) - 1;
    return cases[size_t(i)].text ? t.GetRecord(i) : nullptr;
  };
  TSClass_DataSeqSerie& s = Serie(0);
  s.Graphic()->Curve()->CurveLegend()->SetDataSequenceParam(u"COLORS");
  // Without an object nothing changes.
  s.CalculateSeriesLegend(nullptr);
  EXPECT_EQ(od.SONPics[0].PicColor, 1u);

  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  TSClass_StavixObject* object = location.get();
  s.CalculateSeriesLegend(object);
  EXPECT_EQ(asked, u"COLORS");
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(od.SONPics[int(i)].PicColor, cases[i].color);
  }

  // A request that stops keeps the colours given so far.
  for (int i = 0; i < od.SONPics.Count(); ++i) od.SONPics[i].PicColor = 1;
  int polls = 0;
  // The request is polled before each picture: the first two polls return false and colour
  // pictures 0 and 1, the third returns true and ends the run before picture 2.
  s.CalculateSeriesLegend(object, [&] { return ++polls > 2; });
  EXPECT_EQ(od.SONPics[0].PicColor, 255u);
  EXPECT_EQ(od.SONPics[1].PicColor, 65280u);
  EXPECT_EQ(od.SONPics[2].PicColor, 1u);
  DataSeqObjectServices() = saved;
}

}  // namespace
}  // namespace stavix
