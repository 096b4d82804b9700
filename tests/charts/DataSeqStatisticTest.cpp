// Statistic lines of a data-sequence series: the constant and trend lines
// over the ground description, the tolerance bounds, one line per ground
// unit with the log of the units that give none, the legend text, the
// equation classes, and the stored settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ChartTestSupport.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesData.h"
#include "charts/TS_DataSeqStatistic.h"
#include "charts/TS_DrawDataSequence.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawText.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// A data-sequence element whose location object is replaced by hand-made
// ground units (top, bottom, name) and a fixed ground-description range.
class GroundUnitElement : public TSClass_DrawDataSequence {
  STAVIX_CLASS(GroundUnitElement, TSClass_DrawDataSequence)
 public:
  struct TUnit {
    double Top, Bottom;
    String Name;
  };
  void AddGroundUnitData(TSClass_Table& ADataTable, TSClass_Table& ADepthTable,
                         const String& GroundUnitField) const override {
    LastField = GroundUnitField;
    std::vector<String> seen;
    for (int i = 0; i < ADataTable.RecordCount(); ++i) {
      TSClass_Record& r = *ADataTable.GetRecord(i);
      const double depth = r.GetValueReal(0);
      for (const TUnit& u : Units) {
        if (depth < u.Top || depth >= u.Bottom) continue;
        r.SetValue(2, u.Name);
        if (std::find(seen.begin(), seen.end(), u.Name) != seen.end()) break;
        seen.push_back(u.Name);
        for (const TUnit& layer : Units) {
          if (layer.Name != u.Name) continue;
          TSClass_Record* d = ADepthTable.AppendRecord();
          d->SetValue(0, Ext_Str::FloatToDotStr(layer.Top));
          d->SetValue(1, Ext_Str::FloatToDotStr(layer.Bottom));
          d->SetValue(2, layer.Name);
        }
        break;
      }
    }
  }
  void GetSVMinMaxDepth(double& AMinDepth, double& AMaxDepth) const override {
    AMinDepth = Top;
    AMaxDepth = Bottom;
  }
  std::vector<TUnit> Units;
  double Top = 0, Bottom = 10;
  mutable String LastField;
};
STAVIX_IMPLEMENT_CLASS(GroundUnitElement, TSClass_DrawDataSequence)

struct TPoint3 {
  double Depth, Value;
  bool PenUp;
};

class DataSeqStatisticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::RegisterChartClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    element_ = TS_Stavix::CreateRoot<GroundUnitElement>();
    element_->SetDefaults();
    serie_ = element_->Series()->Serie(0);
    serie_->ParamDef()->SetParamName(u"PH");
    options_ = TS_Stavix::CreateRuntime<TSClass_DataSeqStatisticOptions>(serie_);
    options_->DataSeqStatistics()->SetDefaults();
    statistic_ = options_->DataSeqStatistics()->Statistic(0);
  }
  // Values of one more object of the series: {depth, value}.
  void AddValues(std::initializer_list<std::pair<double, double>> values) {
    TDataSequenceObjectData& od = serie_->SeriesData()->AddObjectData(u"X", 0);
    for (const auto& [depth, value] : values) {
      TSClass_Record* r = od.LoadedData->AppendRecord();
      r->SetValue(0, Ext_Str::FloatToDotStr(depth));
      r->SetValue(1, Ext_Str::FloatToDotStr(value));
    }
  }
  std::vector<TPoint3> Points() const {
    std::vector<TPoint3> points;
    const TSClass_Table& t = *statistic_->MergedValueTab();
    for (int i = 0; i < t.RecordCount(); ++i) {
      const TSClass_Record& r = *t.GetRecord(i);
      points.push_back({r.GetValueReal(0), r.GetValueReal(1), r.GetValue(4) == u"1"});
    }
    return points;
  }
  static void ExpectPoints(const std::vector<TPoint3>& actual, const std::vector<TPoint3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(actual[i].Depth, expected[i].Depth, 1e-12) << i;
      EXPECT_NEAR(actual[i].Value, expected[i].Value, 1e-12) << i;
      EXPECT_EQ(actual[i].PenUp, expected[i].PenUp) << i;
    }
  }

  StavixPtr<GroundUnitElement> element_;
  TSClass_DataSeqSerie* serie_ = nullptr;
  StavixPtr<TSClass_DataSeqStatisticOptions> options_;
  TSClass_DataSeqStatistic* statistic_ = nullptr;
};

TEST_F(DataSeqStatisticTest, ClassesAreRegisteredAndStoredWithTheirDefaults) {
  const std::pair<uint16_t, const TS_ClassInfo*> ids[] = {
      {772, &TSClass_DataSeqStatistic::StaticClassInfo()},
      {773, &TSClass_DataSeqStatistics::StaticClassInfo()},
      {774, &TSClass_DataSeqStatisticOptions::StaticClassInfo()},
      {779, &TSClass_Math_EquationElementar::StaticClassInfo()},
      {780, &TSClass_Math_EquationLinear::StaticClassInfo()},
      {1012, &TSClass_Math_EquationTransform::StaticClassInfo()}};
  for (const auto& [id, info] : ids) EXPECT_EQ(GetStavixClass(id), info) << id;

  auto options = TS_Stavix::CreateRoot<TSClass_DataSeqStatisticOptions>();
  options->DataSeqStatistics()->SetDefaults();
  ASSERT_EQ(options->DataSeqStatistics()->Count(), 1);
  TSClass_DataSeqStatistic& s = *options->DataSeqStatistics()->Statistic(0);
  EXPECT_EQ(s.StatisticMethod(), TDataSeqStatisticMethod::lin_trend);
  EXPECT_FALSE(s.CombinePerGU());
  EXPECT_EQ(s.CombineField(), u"$G1GROUND.GROUNDUNIT$");
  EXPECT_EQ(s.Tolerance(), 5);
  EXPECT_NE(s.SignOutLine(), nullptr);
  EXPECT_EQ(s.GetUserClassName(), u"Trend linear");
  EXPECT_EQ(options->GetUserClassName(), u"Processing options");

  s.SetStatisticMethod(TDataSeqStatisticMethod::stm_max);
  s.SetCombinePerGU(true);
  s.SetTolerance(-7);
  options->DataSeqStatistics()->AddStatistic()->SetStatisticMethod(TDataSeqStatisticMethod::lin_transformation);
  auto back = charttest::StreamRoundTrip(*options);
  ASSERT_EQ(back->DataSeqStatistics()->Count(), 2);
  const TSClass_DataSeqStatistic& b = *back->DataSeqStatistics()->Statistic(0);
  EXPECT_EQ(b.StatisticMethod(), TDataSeqStatisticMethod::stm_max);
  EXPECT_TRUE(b.CombinePerGU());
  EXPECT_EQ(b.Tolerance(), -7);
  EXPECT_EQ(back->DataSeqStatistics()->Statistic(1)->GetUserClassName(), u"Statistic function");
}

// One line over the ground description 0..10 from the values of every
// object of the series: the line's value at the top and the bottom and
// again just below the bottom with the pen lifted.
TEST_F(DataSeqStatisticTest, LinesOverTheGroundDescription) {
  struct TCase {
    TDataSeqStatisticMethod Method;
    int16_t Tolerance;
    double AtTop, AtBottom;
    const char16_t* Text;
  };
  // 2, 4, 6 at 1, 2, 3: y = 2x; the span of the values is 4.
  const TCase cases[] = {
      {TDataSeqStatisticMethod::lin_trend, 5, 0, 20, u"y=  2.0000x +   0.0000"},
      {TDataSeqStatisticMethod::lin_tolleranceBound, 5, 0.2, 20.2, u"y=  2.0000x +   0.0000 (+5%)"},
      {TDataSeqStatisticMethod::lin_tolleranceBound, -5, -0.2, 19.8, u"y=  2.0000x +   0.0000 (-5%)"},
      {TDataSeqStatisticMethod::lin_tolleranceBound, 0, 0, 20, u"y=  2.0000x +   0.0000 (0%)"},
      {TDataSeqStatisticMethod::stm_min, 5, 2, 2, u"y=  2.0000"},
      {TDataSeqStatisticMethod::stm_max, 5, 6, 6, u"y=  6.0000"},
      {TDataSeqStatisticMethod::stm_mean, 5, 4, 4, u"y=  4.0000"},
  };
  AddValues({{3, 6}, {1, 2}});
  AddValues({{2, 4}});  // a second object's values join the first's
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    statistic_->SetStatisticMethod(c.Method);
    statistic_->SetTolerance(c.Tolerance);
    statistic_->CalculateDataSeqStatistic();
    ExpectPoints(Points(), {{0, c.AtTop, false}, {10, c.AtBottom, false}, {10.0000001, c.AtBottom, true}});
    ASSERT_EQ(statistic_->FEquationStrings.size(), 1u);
    EXPECT_EQ(statistic_->FEquationStrings[0], c.Text);
  }
  EXPECT_TRUE(options_->Protokoll().empty());
  EXPECT_EQ(statistic_->FEquation, nullptr);

  // a function of two lines is not drawn here: the values stay as they are
  statistic_->SetStatisticMethod(TDataSeqStatisticMethod::lin_transformation);
  statistic_->CalculateDataSeqStatistic();
  EXPECT_EQ(Points().size(), 3u);
  EXPECT_TRUE(statistic_->FEquationStrings.empty());
}

TEST_F(DataSeqStatisticTest, MeanLegendTextAndItsMessage) {
  AddValues({{1, 1}, {2, 2}, {3, 6}});
  statistic_->SetStatisticMethod(TDataSeqStatisticMethod::stm_mean);
  statistic_->CalculateDataSeqStatistic();
  EXPECT_EQ(statistic_->FEquationStrings, std::vector<String>{GetMessageFmt(4989, {Variant(3.0)})});
  EXPECT_EQ(statistic_->GetLegendText(), u"Mean value\ry=  3.0000\r\n");
}

// Per ground unit: each unit's line runs over each of its layers; a unit
// with one value keeps that point with the pen lifted and is logged.
TEST_F(DataSeqStatisticTest, OneLinePerGroundUnit) {
  element_->Units = {{0, 2, u"U1"}, {2, 5, u"U2"}, {5, 8, u"U1"}};
  AddValues({{0.5, 1}, {1.5, 3}, {6, 12}, {3, 7}});
  statistic_->SetCombinePerGU(true);
  statistic_->SetCombineField(u"$GDLAYERS.GROUNDUNIT$");
  statistic_->CalculateDataSeqStatistic();
  EXPECT_EQ(element_->LastField, u"$GDLAYERS.GROUNDUNIT$");
  // U1: y = 2x over 0..2 and 5..8; U2 keeps its single value
  ExpectPoints(Points(), {{0, 0, false},
                          {2, 4, false},
                          {2.0000001, 4, true},
                          {3, 7, true},
                          {5, 10, false},
                          {8, 16, false},
                          {8.0000001, 16, true}});
  EXPECT_EQ(statistic_->FEquationStrings, std::vector<String>{u"y=  2.0000x +   0.0000 [U1]"});
  EXPECT_EQ(statistic_->GUResultValueTabs()->Count(), 2);
  EXPECT_EQ(options_->Protokoll(),
            (std::vector<String>{u"", u"The series PH can not be displayed completely.",
                                 u"The calculation for ground unit [U2] is not possible.",
                                 u"Can not calculate the statistic element [Trend linear]. There are only 1 values "
                                 u"available on dataset."}));
}

// A value outside every layer belongs to no unit, whatever label it has:
// the units of values and layers differ and no line is drawn.
TEST_F(DataSeqStatisticTest, AValueOutsideEveryGroundUnitGivesNoLine) {
  element_->Units = {{0, 2, u"U1"}};
  AddValues({{0.5, 1}, {1.5, 3}, {4, 13}});
  serie_->SeriesData()->ObjectData[0]->LoadedData->GetRecord(2)->SetValue(2, u"U1");
  statistic_->SetCombinePerGU(true);
  statistic_->CalculateDataSeqStatistic();
  EXPECT_TRUE(Points().empty());
  EXPECT_EQ(options_->Protokoll(), std::vector<String>{u""});
}

// Our rule: a trend whose depths are all equal has no slope; it draws no
// line and is logged. Too few values over the whole range log 4945 and 4944.
TEST_F(DataSeqStatisticTest, TrendsThatCannotBeComputed) {
  AddValues({{2, 1}, {2, 5}});
  statistic_->CalculateDataSeqStatistic();
  EXPECT_TRUE(Points().empty());
  EXPECT_TRUE(statistic_->FEquationStrings.empty());
  EXPECT_EQ(options_->Protokoll(), (std::vector<String>{u"", u"The series PH can not be displayed completely."}));

  options_->Protokoll().clear();
  serie_->SeriesData()->ClearPictures();
  AddValues({{2, 1}});
  statistic_->CalculateDataSeqStatistic();
  ExpectPoints(Points(), {{2, 1, true}});
  EXPECT_EQ(options_->Protokoll().size(), 3u);

  // without the options no line is computed and nothing is logged
  auto alone = TS_Stavix::CreateRuntime<TSClass_DataSeqStatistics>(serie_);
  alone->SetDefaults();
  serie_->SeriesData()->ClearPictures();
  AddValues({{1, 1}, {2, 2}});
  alone->Statistic(0)->CalculateDataSeqStatistic();
  EXPECT_TRUE(alone->Statistic(0)->FEquationStrings.empty());
}

// Ground-unit names are one unit whatever the case of their letters, umlauts,
// Greek and Cyrillic letters included: the first spelling names the group,
// the groups follow the names without regard to case, and every record lands
// in the group of its name, also one spelt in another case.
TEST_F(DataSeqStatisticTest, SplittingByGroundUnit) {
  struct TGroup {
    const char16_t* Name;
    int Records;
  };
  struct TCase {
    const char* Label;
    std::vector<const char16_t*> Units;
    std::vector<TGroup> Groups;
  };
  const TCase cases[] = {
      {"ASCII letters", {u"b", u"A", u"a", u"A", u""}, {{u"", 1}, {u"A", 3}, {u"b", 1}}},
      {"umlaut, small first", {u"\u00FCber", u"\u00DCber"}, {{u"\u00FCber", 2}}},
      {"umlaut, capital first", {u"\u00DCber", u"\u00FCBER", u"\u00FCber"}, {{u"\u00DCber", 3}}},
      {"umlaut beside its base letter", {u"\u00DC", u"u", u"\u00FC", u"U"}, {{u"u", 2}, {u"\u00DC", 2}}},
      {"order without regard to case", {u"\u00E4", u"Z", u"a", u"\u00C4"}, {{u"a", 1}, {u"Z", 1}, {u"\u00E4", 2}}},
      {"Cyrillic", {u"\u0433\u043B\u0438\u043D\u0430", u"\u0413\u041B\u0418\u041D\u0410"},
       {{u"\u0433\u043B\u0438\u043D\u0430", 2}}},
      {"Greek", {u"\u0386\u039C\u039C\u039F\u03A3", u"\u03AC\u03BC\u03BC\u03BF\u03C2"},
       {{u"\u0386\u039C\u039C\u039F\u03A3", 2}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    auto source = CreateDataSeqStatisticTable();
    for (const char16_t* unit : c.Units) source->AppendRecord()->SetValue(2, unit);
    auto target = TS_Stavix::CreateRoot<TSClass_Tables>();
    target->AddClassToCollection(TSClass_Table::StaticClassInfo());  // emptied first
    EXPECT_EQ(SplitDataSeqTableByGroundUnit(*source, *target), int(c.Groups.size()));
    EXPECT_EQ(target->Count(), int(c.Groups.size()));
    for (size_t i = 0; i < c.Groups.size() && int(i) < target->Count(); ++i) {
      const TSClass_Table* group = target->Table(int(i));
      EXPECT_EQ(group->RecordCount(), c.Groups[i].Records) << i;
      if (group->RecordCount() > 0) EXPECT_EQ(group->GetRecord(0)->GetValue(2), c.Groups[i].Name) << i;
    }
  }
}

TEST_F(DataSeqStatisticTest, EquationClasses) {
  auto table = CreateDataSeqStatisticTable();
  for (auto [x, y] : {std::pair{0.0, 1.0}, {1.0, 3.0}, {2.0, 5.0}}) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, Ext_Str::FloatToDotStr(x));
    r->SetValue(1, Ext_Str::FloatToDotStr(y));
  }
  auto linear = TS_Stavix::CreateRoot<TSClass_Math_EquationLinear>();
  EXPECT_TRUE(std::isnan(linear->GetY(1)));
  linear->DetermineEquationFromValueTab(*table);
  EXPECT_DOUBLE_EQ(linear->FM, 2);
  EXPECT_DOUBLE_EQ(linear->FN, 1);
  EXPECT_DOUBLE_EQ(linear->GetTolerantY(1, 50), 3 + 2);  // half the span 1..5
  EXPECT_EQ(linear->GetUserClassName(), u"Linear equation");

  auto base = TS_Stavix::CreateRoot<TSClass_Math_EquationElementar>();
  String text = u"kept";
  base->GetEquationString(text);
  EXPECT_EQ(text, u"kept");
  EXPECT_TRUE(std::isnan(base->GetY(0)));

  // the second line's value, also where the first line is 0 (x = -0.5)
  auto second = CreateDataSeqStatisticTable();
  for (auto [x, y] : {std::pair{0.0, 4.0}, {1.0, 1.0}}) {
    TSClass_Record* r = second->AppendRecord();
    r->SetValue(0, Ext_Str::FloatToDotStr(x));
    r->SetValue(1, Ext_Str::FloatToDotStr(y));
  }
  auto transform = TS_Stavix::CreateRoot<TSClass_Math_EquationTransform>();
  EXPECT_TRUE(std::isnan(transform->GetY(0)));
  transform->DetermineEquation(*table, *second);
  EXPECT_DOUBLE_EQ(transform->GetY(-0.5), 5.5);
  EXPECT_DOUBLE_EQ(transform->GetY(2), -2);
}

// The element hands the statistics its frame object's ground description;
// without a location object the values stay as they were.
TEST_F(DataSeqStatisticTest, ElementWithoutLocationLeavesTheRange) {
  auto element = TS_Stavix::CreateRoot<TSClass_DrawDataSequence>();
  element->SetDefaults();
  double top = -1, bottom = -2;
  element->GetSVMinMaxDepth(top, bottom);
  EXPECT_EQ(top, -1);
  EXPECT_EQ(bottom, -2);
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  element->FStatisticMasterSV = location.get();
  EXPECT_EQ(element->StatisticLocation(), location.get());
  element->GetSVMinMaxDepth(top, bottom);  // no ground description
  EXPECT_EQ(top, -1);
}

}  // namespace
}  // namespace stavix
