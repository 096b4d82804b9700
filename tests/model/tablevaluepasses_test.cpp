/*
 * Checks operations that run over all records of a table: turning a curve into device points,
 * merging layer tables, copying data for calculations, converting units and offsets, recoding
 * dictionary values and interpreting measurements. Tables are filled from short lists of texts,
 * one call changes them or fills a result table, and the cells are compared afterwards. Layer
 * tables are first written out as one line of text, which makes a whole result comparable at once.
 */
#include <gtest/gtest.h>

#include "core/TS_IDList.h"
#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"
#include "model_test_tables.h"

using namespace stavix;

namespace {

// Field types after '#' (field names may hold ':').
StavixPtr<TSClass_Table> MakeTable(std::initializer_list<const char16_t*> fields) {
  return testing_model::MakeTestTable(u"", 0, fields, u'#');
}

// Values go in from field 0 on; a list shorter than the field list leaves the remaining fields
// unset.
TSClass_Record* Row(TSClass_Table& t, std::initializer_list<const char16_t*> values) {
  TSClass_Record* r = t.AppendRecord();
  int i = 0;
  for (const char16_t* v : values) r->SetValue(i++, v);
  return r;
}

class TableValuePassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    saved = ModelServices();
  }
  void TearDown() override { ModelServices() = saved; }
  TModelServices saved;
};

// ---------------------------------------------------------------- curve points

struct TPoint {
  double y, x;
  int flag;
};

// TPoint is used both ways: a source point has u in y and v in x, while a result has the device
// position in y and x. The flag is in field 4 of both tables, so fields 2 and 3 are there to keep
// that place.
std::vector<TPoint> Curve(std::initializer_list<TPoint> source, bool stair, bool toEnd,
                          const TCurveWorld& world = TCurveWorld()) {
  auto t = MakeTable({u"U#N", u"V#N", u"A", u"B", u"FLAG#N"});
  for (const TPoint& p : source) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValueReal(0, p.y);  // the source holds u in field 0 and v in field 1
    r->SetValueReal(1, p.x);
    r->SetValueInt(4, p.flag);
  }
  auto points = MakeTable({u"Y#N", u"X#N", u"A", u"B", u"FLAG#N"});
  t->CalculateCurvePoints(world, *points, stair, toEnd);
  std::vector<TPoint> out;
  for (int i = 0; i < points->RecordCount(); ++i)
    out.push_back({points->GetRecord(i)->GetValueReal(0), points->GetRecord(i)->GetValueReal(1),
                   points->GetRecord(i)->GetValueInt(4)});
  return out;
}

TEST_F(TableValuePassesTest, CurvePointsWalk) {
  // source points as {u, v, flag}; device points as {y, x, flag} (identity world: y = -v)
  struct Case {
    const char* what;
    std::initializer_list<TPoint> source;
    bool stair, toEnd;
    std::vector<TPoint> expected;
  } cases[] = {
      {"leaves the chart between two points", {{0.2, 10, 0}, {0.6, 20, 0}, {1.3, 34, 0}}, false, true,
       {{-10, 0.2, 0}, {-20, 0.6, 0}, {-28, 1, 0}}},
      {"enters the chart from below 0", {{-0.5, 0, 1}, {0.5, 10, 0}}, false, false, {{-5, 0, 1}, {-10, 0.5, 0}}},
      {"drawn to the chart's end", {{-0.5, 0, 1}, {0.5, 10, 0}}, false, true,
       {{-5, 0, 1}, {-10, 0.5, 0}, {-10, 1, 0}}},
      {"from below 0 straight beyond 1", {{-1, 0, 0}, {2, 30, 0}}, false, true, {{-10, 0, 0}, {-20, 1, 0}}},
      {"stairs, the point at 1 dropped", {{0, 1, 0}, {0.5, 2, 0}, {1, 3, 0}}, true, true,
       {{-1, 0, 0}, {-1, 0.5, 0}, {-2, 0.5, 0}, {-2, 1, 0}}},
      {"stair step takes the flag 2", {{0, 1, 0}, {0.5, 2, 2}}, true, false, {{-1, 0, 0}, {-1, 0.5, 2}, {-2, 0.5, 0}}},
      {"no step after a flagged point", {{0, 1, 1}, {0.5, 2, 0}}, true, false, {{-1, 0, 1}, {-2, 0.5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TPoint> got = Curve(c.source, c.stair, c.toEnd);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-9) << i;
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-9) << i;
      EXPECT_EQ(got[i].flag, c.expected[i].flag) << i;
    }
  }
}

TEST_F(TableValuePassesTest, CurvePointsMirrorAboutTheDevicePositionOfZero) {
  struct World : TCurveWorld {
    double ConWX(double x) const override { return 100 * x; }
    double ConWY(double y) const override { return 50 - 10 * y; }
  } world;
  std::vector<TPoint> got = Curve({{0.5, 2, 0}}, false, false, world);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(got[0].x, 50);
  EXPECT_DOUBLE_EQ(got[0].y, 70);  // 2 * 50 - (50 - 20)
}

// ---------------------------------------------------------------- summary layer table

StavixPtr<TSClass_Table> Layers(std::initializer_list<std::tuple<const char16_t*, const char16_t*, const char16_t*>> l) {
  auto t = MakeTable({u"ID", u"FROM#N", u"TO#N", u"VALUE"});
  for (auto [f, to, v] : l) Row(*t, {u"", f, to, v});
  return t;
}

// An empty value is written as a dot, so a layer without a value differs from a missing layer.
String Summary(const TSClass_Table& t, int values) {
  String s;
  for (int i = 0; i < t.RecordCount(); ++i) {
    const TSClass_Record* r = t.GetRecord(i);
    s += Ext_Str::FloatToDotStr(r->GetValueReal(1)) + u"-" + Ext_Str::FloatToDotStr(r->GetValueReal(2));
    for (int k = 0; k < values; ++k) s += u" " + (r->GetValueEmpty(3 + k) ? String(u".") : r->GetValue(3 + k));
    s += u";";
  }
  return s;
}

TEST_F(TableValuePassesTest, SummaryLayerTable) {
  auto result = MakeTable({u"ID", u"FROM#N", u"TO#N", u"V1", u"V2"});
  // The borders of both tables together are 0, 1, 2, 3 and 5, and each piece takes the value valid
  // in its range from either table.
  auto a = Layers({{u"0", u"2", u"A"}, {u"2", u"5", u"B"}});
  auto b = Layers({{u"1", u"3", u"X"}, {u"3", u"5", u"X"}});
  result->CalculateSummaryLayerTable({a.get(), b.get()}, false);
  // 0-1 has no layer of the second table; equal neighbours 2-3 and 3-5 become one layer
  EXPECT_EQ(Summary(*result, 2), u"0-1 A .;1-2 A X;2-5 B X;");
  // The source tables are emptied by the call, so a caller that still needs its layers has to pass
  // copies.
  EXPECT_EQ(a->RecordCount() + b->RecordCount(), 0);

  // With the last argument true, the pieces join without gaps. In the overlap 0-3 and 2-4 the
  // later start wins, so the upper layer ends at 2. For 1-2 and 1-4 the same cut would leave 1-1,
  // a layer without thickness, which is dropped.
  struct Case {
    const char* what;
    std::initializer_list<std::tuple<const char16_t*, const char16_t*, const char16_t*>> layers;
    const char16_t* expected;
  } holes[] = {
      {"a gap gets a filler", {{u"0", u"1", u"A"}, {u"2", u"3", u"B"}}, u"0-1 A;1-2 .;2-3 B;"},
      {"an overlap shortens the upper layer", {{u"0", u"3", u"A"}, {u"2", u"4", u"B"}}, u"0-2 A;2-4 B;"},
      {"a layer covered from its top is dropped", {{u"1", u"2", u"A"}, {u"1", u"4", u"B"}}, u"1-4 B;"},
  };
  for (const Case& c : holes) {
    auto r = MakeTable({u"ID", u"FROM#N", u"TO#N", u"V1"});
    auto l = Layers(c.layers);
    r->CalculateSummaryLayerTable({l.get()}, true);
    EXPECT_EQ(Summary(*r, 1), c.expected) << c.what;
  }
  auto none = MakeTable({u"ID", u"FROM#N", u"TO#N", u"V1"});
  auto empty = Layers({});
  none->CalculateSummaryLayerTable({empty.get()}, true);
  EXPECT_EQ(none->RecordCount(), 0);
}

// ---------------------------------------------------------------- value passes

TEST_F(TableValuePassesTest, PreparedCopyForCalculations) {
  auto source = MakeTable({u"INVID", u"INVTYPE", u"VAL#N"});
  source->FieldDefs()->Field(2)->SetMesParamNegativeAllowed(false);
  Row(*source, {u"A", u"", u"1"});
  Row(*source, {u"B", u"", u"2"});
  Row(*source, {u"A", u"", u"3"});
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  std::vector<String> ids{u"A"};
  // Two records have the id A, with the values 1 and 3; %LAST keeps the later one. The copy allows
  // negative values although the source field forbids them, and the source must stay as it was.
  t->PrepareDataForCalulation(*source, &ids, u"", {u"%LAST"});
  ASSERT_EQ(t->RecordCount(), 1);
  EXPECT_EQ(t->GetRecord(0)->GetValue(2), u"3");
  EXPECT_TRUE(t->FieldDefs()->Field(2)->MesParamNegativeAllowed());
  EXPECT_EQ(source->RecordCount(), 3);
  EXPECT_FALSE(source->FieldDefs()->Field(2)->MesParamNegativeAllowed());
  // a selector that cannot be evaluated is ignored
  t->PrepareDataForCalulation(*source, {u"VAL > 1"});
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(TableValuePassesTest, UnitConversionOfAllRecords) {
  auto t = MakeTable({u"ID", u"NR", u"DEPTH#N", u"PLAIN#N"});
  t->FieldDefs()->Field(2)->SetUnitConversion(true);
  t->FieldDefs()->Field(2)->SetField_Unit(u"m@6.2_ft@6.2");
  // 10 m are 32.808 ft, rounded to 32.81. Zero stays 0 and not 0.00, and empty or non-numeric text
  // is left alone. Converting back gives 32.81 * 0.3048 = 10.0005, which rounds to 10.
  struct Case {
    const char16_t* value;
    const char16_t* expected;
  } cases[] = {{u"10", u"32.81"}, {u"0", u"0"}, {u"", u""}, {u"abc", u"abc"}};
  for (const Case& c : cases) Row(*t, {u"", u"", c.value, u"10"});
  t->UnitConvert(TUnitType::tuc_metric, TUnitConversionType::ucv_Metric2Imperial);
  for (int i = 0; i < t->RecordCount(); ++i) {
    EXPECT_EQ(t->GetRecord(i)->GetValue(2), cases[i].expected) << i;
    EXPECT_EQ(t->GetRecord(i)->GetValue(3), u"10");
  }
  t->UnitConvert(TUnitType::tuc_metric, TUnitConversionType::ucv_Imperial2Metric);
  EXPECT_EQ(t->GetRecord(0)->GetValue(2), u"10");
}

TEST_F(TableValuePassesTest, OffsetsBecomeDepths) {
  // The expected depths are the begin minus 10 / offset, or 12 / offset for imperial: 2 - 10 / 50
  // = 1.80 and 2 + 10 / 20 = 2.50. An empty offset gives the begin itself, not a division by zero.
  struct Case {
    bool imperial;
    const char16_t* offsets[3];
    const char16_t* expected[3];
  } cases[] = {
      {false, {u"50", u"", u"-20"}, {u"1.80", u"2.00", u"2.50"}},
      {true, {u"6", u"", u"-24"}, {u"0.00", u"2.00", u"2.50"}},
  };
  for (const Case& c : cases) {
    auto t = MakeTable({u"ID", u"NR", u"ZBEG#N", u"___:%BEG+OFF#N"});
    Row(*t, {u"", u"", u"2", c.offsets[0]});
    Row(*t, {u"", u"", u"2", c.offsets[1]});
    Row(*t, {u"", u"", u"2", c.offsets[2]});
    t->ReCalculateOffsets(2, true, c.imperial);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->GetRecord(i)->GetValue(3), c.expected[i]) << c.imperial << i;
  }
  auto without = MakeTable({u"ID", u"NR", u"ZBEG#N"});
  Row(*without, {u"", u"", u"2"});
  without->ReCalculateOffsets(2, true, false);
  EXPECT_EQ(without->GetRecord(0)->GetValue(2), u"2");
}

TEST_F(TableValuePassesTest, RecodingOfUpdatedRecords) {
  // Test doubles of the dictionaries: REC recodes to upper case, PLAIN does not recode.
  ModelServices().DictionaryRecodes = [](const String& d) { return d == u"REC"; };
  ModelServices().DictionaryRecodeCodes = [](const String& d, const String& v, bool, int32_t) {
    return d == u"REC" ? (v == u"gone" ? String() : Ext_Str::UpperCaseLocale(v)) : v;
  };
  auto t = MakeTable({u"ID", u"NR", u"CODE", u"TEXT", u"MORE"});
  // Fields 0 and 1 get the recoding dictionary as well, to show that the two leading fields keep
  // their values in spite of it.
  for (int f : {0, 1, 2, 4}) t->FieldDefs()->Field(f)->SetField_Dic(u"REC");
  t->FieldDefs()->Field(3)->SetField_Dic(u"PLAIN");
  TSClass_Record* updated = Row(*t, {u"id", u"nr", u"gs", u"ms", u"gone"});
  updated->SetRecordState(TRecordState::trst_update);
  TSClass_Record* read = Row(*t, {u"id", u"nr", u"gs", u"ms"});
  t->RecodeInputCodes();
  struct Case {
    TSClass_Record* record;
    int field;
    const char16_t* expected;
  } cases[] = {{updated, 0, u"id"}, {updated, 1, u"nr"}, {updated, 2, u"GS"}, {updated, 3, u"ms"},
               {updated, 4, u""},   {read, 2, u"gs"}};
  for (const Case& c : cases) EXPECT_EQ(c.record->GetValue(c.field), c.expected) << c.field;
  // The code gone is recoded to an empty text, and an empty last value is cut off, so five values
  // become four.
  EXPECT_EQ(updated->ValueCount(), 4);

  // without the dictionaries' answer the values stay as they are
  ModelServices().DictionaryRecodeCodes = nullptr;
  updated->SetValue(2, u"gs");
  t->RecodeInputCodes();
  EXPECT_EQ(updated->GetValue(2), u"gs");
}

TEST_F(TableValuePassesTest, MeasurementRecordsAndLoadInterpretation) {
  auto t = MakeTable({u"INVID", u"SMPID", u"ABC:X#N"});
  t->FieldDefs()->Field(2)->SetMesParamNegativeAllowed(false);
  Row(*t, {u"A", u"1", u"-0.5"});
  Row(*t, {u"A", u"2", u"-99"});
  Row(*t, {u"A", u"3", u"4"});
  std::vector<TSClass_Record*> records;
  // The result follows the order asked for, 3 before 1, and the unknown 9 is left out without a
  // gap.
  t->GetMultipleMesRecords(u"3|9|1", records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], t->GetRecord(2));
  EXPECT_EQ(records[1], t->GetRecord(0));

  t->MakeMesLoadInterpretationAndUnitConvert(0, TUnitConversionType::uvc_NoConversion);
  EXPECT_EQ(t->GetRecord(0)->GetValue(2), u"-0.5");
  // The field forbids negative numbers, so a negative one is read as a marker: -0.5 becomes <0.5
  // and -99 becomes a message text. Without this option, as in the call before, the stored values
  // stay.
  t->MakeMesLoadInterpretationAndUnitConvert(MesLoadOpt(mlopt_InterpreteText), TUnitConversionType::uvc_NoConversion);
  EXPECT_EQ(t->GetRecord(0)->GetValue(2), u"<0.5");
  EXPECT_EQ(t->GetRecord(1)->GetValue(2), GetMessage(6773));
  EXPECT_EQ(t->GetRecord(2)->GetValue(2), u"4");

  auto source = MakeTable({u"A", u"B"});
  TSClass_Record* extra = Row(*source, {u"x", u"y"});
  // Copies two values to fields 5 and 6, which lie behind the three defined fields; records can
  // hold values beyond the field list.
  t->AddValuesToAllRecords(*extra, 2, 5, false);
  for (int i = 0; i < t->RecordCount(); ++i) {
    EXPECT_EQ(t->GetRecord(i)->GetValue(5), u"x");
    EXPECT_EQ(t->GetRecord(i)->GetValue(6), u"y");
  }
}

}  // namespace
