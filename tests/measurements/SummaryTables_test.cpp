// Linked summary tables over the series fixture: rows linked by sample
// name, by date with state-or-default data types, by depth offset (metric
// and imperial), the object's own columns, the layout, joined rows of a
// complex data type, the pre-selection, the failure cases, cancellation and
// two tables built at once over one description.
#include <gtest/gtest.h>

#include <thread>

#include "MesSeriesFixture.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "measurements/MesSoundingTables.h"
#include "measurements/MesSummaryLinker.h"
#include "model/ModelServices.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_UGLSamples.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"

namespace stavix::test {
namespace {

using Rows = std::vector<std::string>;

// Adds a result table and the formula services to the series fixture. Tests put samples into the
// series, call Make and compare whole columns as lists of strings, so one comparison covers row
// count, row order and cell text.
class SummaryTables : public MesSeriesTest {
 protected:
  void SetUp() override {
    MesSeriesTest::SetUp();
    // The copy is taken before the formula services are registered, so TearDown can put the global
    // services back as they were and other tests do not inherit them.
    savedModel = ModelServices();
    RegisterDictionaryFormulaServices();
    result = TS_Stavix::CreateRoot<TSClass_Table>();
  }
  void TearDown() override {
    ModelServices() = savedModel;
    MesSeriesTest::TearDown();
  }
  // Loads exactly the ids and data types it then asks for, and writes into the shared result. A
  // test may call it repeatedly, and each expectation then describes the latest call only.
  void Make(const std::vector<String>& dataTypes, const std::vector<String>& ids, uint8_t type,
            TSClass_StavixObject* object, TSVO_InterpretationTypes options = 0,
            const TSClass_PreSelection* pre = nullptr, const String& selection = String()) {
    series.Load(ids, dataTypes);
    series.list->MakeSummaryTable(series.Description(), object, String(), *result, options, selection, pre, dataTypes,
                                  ids, type);
  }
  // A column that does not exist gives "<no field>" for each row, which tells it apart from a
  // column whose cells are empty.
  Rows Col(StringView field) const { return MesSeries::Column(*result, field); }

  TModelServices savedModel;
  StavixPtr<TSClass_Table> result;
};

// ================================================================ linking

TEST_F(SummaryTables, RowsLinkedBySampleNameInOrderOfTheFirstDataType) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"7.1"}});
  series.AddSample(u"CHE", kSample1, u"P2", u"01.03.2020", {{u"PH", u"7.2"}});
  series.AddSample(u"PHY", kSample1, u"P2", u"01.03.2020", {{u"TEMP", u"11.5"}});
  series.AddSample(u"PHY", kSample1, u"P3", u"01.04.2020", {{u"TEMP", u"12.5"}});
  // The two nameless records share a date and still end up in separate rows, because an empty
  // sample name links nothing when rows are linked by name.
  series.AddSample(u"CHE", kSample1, u"", u"01.05.2020", {{u"PH", u"6.0"}});
  series.AddSample(u"PHY", kSample1, u"", u"01.05.2020", {{u"TEMP", u"9.0"}});
  // The linked rows must be the same with and without an object. Only the object's own columns,
  // such as the sample top INVZBEG, depend on it.
  for (TSClass_StavixObject* object : {static_cast<TSClass_StavixObject*>(nullptr), series.object.get()}) {
    SCOPED_TRACE(object ? "with object" : "without object");
    Make({u"CHE", u"PHY"}, {kSample1}, 9, object);
    // P1 alone, P2 of both, the nameless record alone, then what remains of PHY
    EXPECT_EQ(Col(u"CHE:SMPNAME"), (Rows{"P1", "P2", "", "", ""}));
    EXPECT_EQ(Col(u"CHE:PH"), (Rows{"7.1", "7.2", "6", "", ""}));
    EXPECT_EQ(Col(u"PHY:SMPNAME"), (Rows{"", "P2", "", "P3", ""}));
    EXPECT_EQ(Col(u"PHY:TEMP"), (Rows{"", "11.5", "", "12.5", "9"}));
    if (object) {
      EXPECT_EQ(Col(u"INVZBEG"), (Rows(5, "2.00")));
      EXPECT_EQ(Col(u"SMPNAME"), (Rows(5, "S1")));
    } else {
      EXPECT_EQ(Col(u"INVZBEG"), (Rows(5, "<no field>")));
    }
  }
}

TEST_F(SummaryTables, StateOrDefaultEntriesByDate) {
  // A state holds from its date until the next one. B lies before the first state and gets
  // nothing, A and C fall under the "on" of 01.01.2020, and D, dated the same day as the change,
  // already gets "off".
  series.AddSample(u"STA", kSample1, u"", u"01.01.2020", {{u"PUMP", u"on"}});
  series.AddSample(u"STA", kSample1, u"", u"01.06.2020", {{u"PUMP", u"off"}});
  series.AddSample(u"CHE", kSample1, u"A", u"15.03.2020", {{u"PH", u"7.0"}});
  series.AddSample(u"CHE", kSample1, u"B", u"31.12.2019", {{u"PH", u"7.1"}});
  series.AddSample(u"CHE", kSample1, u"C", u"20.03.2020", {{u"PH", u"7.2"}});
  series.AddSample(u"CHE", kSample1, u"D", u"01.06.2020", {{u"PH", u"7.3"}});
  // linked by date: table type 1 (and 8) without an object; the values load in date order
  Make({u"STA", u"CHE"}, {kSample1}, 1, nullptr);
  EXPECT_EQ(Col(u"CHE:SMPNAME"), (Rows{"B", "A", "C", "D"}));
  EXPECT_EQ(Col(u"STA:PUMP"), (Rows{"", "on", "on", "off"}));
  // the state data type never opens a row of its own, whatever its list position
  Make({u"STA"}, {kSample1}, 1, nullptr);
  EXPECT_EQ(result->RecordCount(), 0);
}

TEST_F(SummaryTables, StateOrDefaultEntriesByName) {
  // Linked by name, one state record serves each row with its sample name, so both P1 rows show
  // "on" although the dates differ. P2 has no state record and stays empty.
  series.AddSample(u"STA", kSample1, u"P1", u"01.01.2020", {{u"PUMP", u"on"}});
  series.AddSample(u"CHE", kSample1, u"P1", u"15.03.2020");
  series.AddSample(u"CHE", kSample1, u"P1", u"16.03.2020");
  series.AddSample(u"CHE", kSample1, u"P2", u"17.03.2020");
  Make({u"CHE", u"STA"}, {kSample1}, 9, nullptr);
  EXPECT_EQ(Col(u"STA:PUMP"), (Rows{"on", "on", ""}));
}

TEST_F(SummaryTables, DepthOffsetsBecomeDepthsBelowTheSampleTop) {
  // The deeper record is added first, so the expected order can only come from sorting by depth.
  series.AddSample(u"OFS", kSample1, u"O1", u"01.01.2020", {{u"OFFS", u"150"}, {u"VAL", u"1"}});
  series.AddSample(u"OFS", kSample1, u"O2", u"01.01.2020", {{u"OFFS", u"50"}, {u"VAL", u"2"}});
  struct Case {
    bool imperial;
    Rows depths;
  };
  // The sample top is 2.00. In metric units the offsets are centimetres: 2.00 + 50/100 = 2.50 and
  // 2.00 + 150/100 = 3.50. In imperial units they are inches added to feet: 2.00 + 50/12 = 6.17
  // and 2.00 + 150/12 = 14.50.
  for (const Case& c : {Case{false, {"2.50", "3.50"}}, Case{true, {"6.17", "14.50"}}}) {
    SCOPED_TRACE(c.imperial ? "imperial" : "metric");
    // Bit 3 of the object's options switches the depth calculation to imperial units.
    series.object->LocRegOptions = c.imperial ? (1 << 3) : 0;
    Make({u"OFS"}, {kSample1}, 9, series.object.get());
    EXPECT_EQ(Col(u"___:%BEG+OFF"), c.depths);
    EXPECT_EQ(Col(u"OFS:VAL"), (Rows{"2", "1"}));  // sorted by depth
  }
  // without an object the offsets stay as read
  Make({u"OFS"}, {kSample1}, 9, nullptr);
  // The order is numeric, since sorted as text "150" would come before "50".
  EXPECT_EQ(Col(u"___:%BEG+OFF"), (Rows{"50", "150"}));
  const TSClass_FieldDef* offset = result->FieldDefs()->FindFieldDef(u"___:%BEG+OFF");
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->Field_Unit(), u"cm");
  EXPECT_EQ(offset->Field_Dec(), 2);
}

TEST_F(SummaryTables, WithOffsetsOnlyPartsWithAnOffsetJoinTheRow) {
  series.AddSample(u"OFS", kSample1, u"P1", u"01.01.2020", {{u"OFFS", u"150"}});
  series.AddSample(u"OFS", kSample1, u"P2", u"01.01.2020", {{u"OFFS", u"90"}});
  // The sample names 150 and 90 are chosen to equal the offsets of P1 and P2. A data type without
  // an offset field is linked through its sample name in that case, which brings CHE together with
  // the record at offset 90.
  series.AddSample(u"STA", kSample1, u"150", u"01.01.2020", {{u"PUMP", u"on"}});
  series.AddSample(u"CHE", kSample1, u"90", u"01.01.2020", {{u"PH", u"7.0"}});
  Make({u"CHE", u"STA", u"OFS"}, {kSample1}, 9, nullptr);
  // CHE opens its row and OFS joins it by the link value; the state data type
  // has no offset and joins no row, though its sample name is an offset
  EXPECT_EQ(Col(u"CHE:PH"), (Rows{"7", ""}));
  EXPECT_EQ(Col(u"OFS:OFFS"), (Rows{"90", "150"}));
  EXPECT_EQ(Col(u"STA:PUMP"), (Rows{"", ""}));
}

// ================================================================ object columns and layout

TEST_F(SummaryTables, AnObjectWithoutMeasurementsGivesOneRowOnlyOnRequest) {
  struct Case {
    TSVO_InterpretationTypes options;
    int rows;
  };
  // No samples were added for this id, so there is nothing to link. With the option set, a single
  // row carries the object's columns and leaves the measurement columns empty.
  for (const Case& c : {Case{0, 0}, Case{InterpretOpt(tsvo_AddEmptyMesDS), 1}}) {
    Make({u"CHE", u"PHY"}, {kSample2}, 9, series.object.get(), c.options);
    ASSERT_EQ(result->RecordCount(), c.rows);
  }
  // The result still holds the table of the last case, the one with the row.
  EXPECT_EQ(Col(u"INVID"), (Rows{ToUtf8(kSample2)}));
  EXPECT_EQ(Col(u"INVZBEG"), (Rows{"5.00"}));
  EXPECT_EQ(Col(u"CHE:PH"), (Rows{""}));
}

TEST_F(SummaryTables, LayoutOfDataTypesOffsetAndObjectColumns) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020");
  struct Case {
    uint8_t type;
    std::vector<String> tail;  // the columns after "___:%BEG+OFF"
  };
  // Type 9 has the sample columns with the geology, type 8 only the interval columns, and type 1
  // the head data of the object.
  const std::vector<Case> cases = {
      {9, {u"LOC_ID", u"RECID", u"INVID", u"INVZBEG", u"INVZEND", u"SMPNAME", u"%GEOLDESC", u"%GEOLDESC_FROM",
           u"%GEOLDESC_TO", u"%GEOLDESC_GROUNDUNIT"}},
      {8, {u"LOC_ID", u"RECID", u"INVID", u"INVZBEG", u"INVZEND"}},
      {1, {u"LOC_ID", u"RECID", u"SHORTNAME", u"ZCOORDB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    // XYZ is not a known data type. The column count below leaves no room for it, so an unknown
    // code must be passed over without adding columns.
    Make({u"CHE", u"XYZ"}, {kSample1}, c.type, series.object.get());
    const TSClass_FieldDefs& f = *result->FieldDefs();
    // The number of CHE columns is taken from the description itself, so the test stays right when
    // the fixture gains or loses parameters. The offset column follows directly at that index, and
    // the object's columns come after it.
    auto che = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    series.Type(u"CHE").FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*che, TDataTypeFieldListType::dtfltp_CompleteTable);
    const int parameters = che->Count();
    ASSERT_EQ(f.Count(), parameters + 1 + int(c.tail.size()));
    EXPECT_EQ(f.GetFieldName(0), u"CHE:INVID");
    EXPECT_EQ(f.GetFieldName(3), u"CHE:SMPNAME");
    EXPECT_EQ(f.GetFieldName(parameters), u"___:%BEG+OFF");
    for (size_t i = 0; i < c.tail.size(); ++i) EXPECT_EQ(f.GetFieldName(parameters + 1 + int(i)), c.tail[i]);
    EXPECT_EQ(result->Tab_Type(), c.type);
  }
  // the head data of a type-1 table fill every row, ZCOORDB included
  EXPECT_EQ(Col(u"SHORTNAME"), (Rows{"BH 1"}));
  EXPECT_EQ(Col(u"ZCOORDB"), (Rows{"101.50"}));
}

TEST_F(SummaryTables, SampleStructureInLowerLettersStillGetsTheGeologyColumns) {
  // The structure and the object type's table list are both changed to lower case, so they still
  // agree with each other and only the comparison with the sample table's usual name depends on
  // letter case.
  series.object->ObjectTypeDefinitions()->TableStructureByDescriptor(u"G1SAMPLE")->Description()->SetTab_Desc(
      u"g1sample");
  series.object->ObjectTypeDefinitions()->ObjectTypes()->ObjectType(0)->TableNames()->AddString(u"g1sample");
  Make({u"CHE"}, {kSample1}, 9, series.object.get());
  EXPECT_TRUE(result->FieldDefs()->HasField(u"%GEOLDESC"));
  EXPECT_TRUE(result->FieldDefs()->HasField(u"%GEOLDESC_GROUNDUNIT"));
}

TEST_F(SummaryTables, NothingForUnusableInput) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020");
  struct Case {
    const char* what;
    std::vector<String> ids;
    uint8_t type;
    bool load;
    bool fields;
    int rows;
  };
  // The first two cases fail before a layout exists and leave the table without fields. In the
  // last two the request itself is valid, so the columns are built and only the rows are missing.
  const std::vector<Case> cases = {
      {"a table type other than 1, 8, 9", {kSample1}, 3, true, false, 0},
      {"no inventory ids", {}, 9, true, false, 0},
      {"an id that is not loaded", {kSample1}, 9, false, true, 0},
      {"an id the object does not hold", {u"PRJ0010001PRB099"}, 9, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Data loaded for the previous case would otherwise remain in the list, and the case that
    // skips loading would find its id after all.
    series.list->UnloadData();
    if (c.load) series.Load(c.ids, {u"CHE"});
    series.list->MakeSummaryTable(series.Description(), series.object.get(), String(), *result, 0, String(), nullptr,
                                  {u"CHE"}, c.ids, c.type);
    EXPECT_EQ(result->FieldDefs()->Count() > 0, c.fields);
    EXPECT_EQ(result->RecordCount(), c.rows);
  }
}

// ================================================================ complex data types

TEST_F(SummaryTables, ComplexDataTypeGivesOneJoinedRowPerDetailChain) {
  // The returned record id becomes the parent of both detail records below, which is what ties CPD
  // to CPX.
  const int32_t m1 = series.AddSample(u"CPX", kSample1, u"M1", u"01.01.2020", {{u"DEPTH", u"1"}});
  series.AddSample(u"CPX", kSample1, u"M2", u"01.01.2020", {{u"DEPTH", u"2"}});
  series.AddSample(u"CPD", kSample1, u"D1", u"01.01.2020", {{u"A1", u"10"}}, String(), m1);
  series.AddSample(u"CPD", kSample1, u"D2", u"01.01.2020", {{u"A1", u"20"}}, String(), m1);
  // Only the detail type CPD is requested. The load option brings in the records of the complex
  // type it belongs to, so the CPX columns can be filled too.
  series.list->LoadDataGraphic(*series.db, {kSample1}, {u"CPD"},
                               InvIDListLoadOption(TInvIDList_LoadOption::ivllo_LoadComplexSubDatTypes), String());
  series.list->MakeSummaryTable(series.Description(), nullptr, String(), *result, 0, String(), nullptr, {u"CPD"},
                                {kSample1}, 9);
  // M1 is repeated for each of its two details, and M2, which has none, still gives one row with
  // empty detail columns.
  EXPECT_EQ(Col(u"CPX:DEPTH"), (Rows{"1", "1", "2"}));
  EXPECT_EQ(Col(u"CPD:A1"), (Rows{"10", "20", ""}));
}

// ================================================================ selections

TEST_F(SummaryTables, PreSelectionAndTableSelectionFilterRows) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"6.5"}});
  series.AddSample(u"CHE", kSample1, u"P2", u"01.03.2020", {{u"PH", u"7.5"}});
  series.AddSample(u"PHY", kSample1, u"P1", u"01.02.2020", {{u"TEMP", u"10"}});
  auto pre = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  TSClass_Selector* s = pre->Selectors()->AddSelector();
  // The selector is bound to CHE, so its expression names the field without a prefix and leaves
  // PHY alone. It works on the records before they are linked, which is why a filtered record
  // cannot pull its partner into a row.
  s->SetSelectionObject(u"CHE");
  s->SetExpressionMacro(u"$PH$ > 7");
  Make({u"CHE", u"PHY"}, {kSample1}, 9, nullptr, 0, pre.get());
  // P1 of CHE is filtered out: PHY's P1 opens its own row
  EXPECT_EQ(Col(u"CHE:SMPNAME"), (Rows{"P2", ""}));
  EXPECT_EQ(Col(u"PHY:SMPNAME"), (Rows{"", "P1"}));

  struct Case {
    const char* selection;
    Rows names;
  };
  // The table selection works on the finished table and so needs the prefixed column names. The
  // underscore stands for one character, so both names match. An expression that cannot be
  // evaluated filters nothing, so both rows stay.
  for (const Case& c : {Case{"$CHE:SMPNAME$ LIKE 'P_'", {"P1", "P2"}}, Case{"$CHE:PH$ < 7", {"P1"}},
                        Case{"NOSUCHFIELD ((( >", {"P1", "P2"}}}) {
    SCOPED_TRACE(c.selection);
    Make({u"CHE"}, {kSample1}, 9, nullptr, 0, nullptr, FromUtf8(c.selection));
    EXPECT_EQ(Col(u"CHE:SMPNAME"), c.names);
  }
}

// ================================================================ requests

TEST_F(SummaryTables, CancelledRequestLeavesNoRows) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020");
  series.Load({kSample1}, {u"CHE"});
  // Set after loading, so the data are present and it is the building of the table that gets
  // cancelled. The callback says yes from its first call.
  series.list->Cancel = [] { return true; };
  series.list->MakeSummaryTable(series.Description(), nullptr, String(), *result, 0, String(), nullptr, {u"CHE"},
                                {kSample1}, 9);
  EXPECT_EQ(result->RecordCount(), 0);
}

TEST_F(SummaryTables, TwoTablesAtOnceOverOneDescription) {
  const int32_t m1 = series.AddSample(u"CPX", kSample1, u"M1", u"01.01.2020", {{u"DEPTH", u"1"}});
  series.AddSample(u"CPD", kSample1, u"D1", u"01.01.2020", {{u"A1", u"10"}}, String(), m1);
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"7"}});
  // each request has its own list; the description is shared
  std::vector<StavixPtr<TSClass_MesdataInvidList>> lists;
  for (int i = 0; i < 2; ++i) {
    lists.push_back(TS_Stavix::CreateRoot<TSClass_MesdataInvidList>());
    lists.back()->LoadDataGraphic(*series.db, {kSample1}, {u"CPD", u"CHE"},
                                  InvIDListLoadOption(TInvIDList_LoadOption::ivllo_LoadComplexSubDatTypes), String());
  }
  // Fetched once before the threads start. Both threads then only use this const reference, which
  // is the shared access the test is about.
  const TSClass_MeasurementDescription& description = series.Description();
  // Sized in advance, so each thread writes its own element and the vector is never moved while
  // they run.
  std::vector<Rows> seen(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      // The loop index is captured by value, since the loop goes on while the thread runs. Thread
      // 0 builds the complex data type and thread 1 the plain one, so different paths run over the
      // same description.
      const std::vector<String> types = i == 0 ? std::vector<String>{u"CPD"} : std::vector<String>{u"CHE"};
      // Many rounds make it likely that the two builds really overlap. Each round uses a table of
      // its own, and only the last result is kept.
      for (int round = 0; round < 50; ++round) {
        auto table = TS_Stavix::CreateRoot<TSClass_Table>();
        lists[size_t(i)]->MakeSummaryTable(description, nullptr, String(), *table, 0, String(), nullptr, types,
                                           {kSample1}, 9);
        seen[size_t(i)] = MesSeries::Column(*table, i == 0 ? u"CPD:A1" : u"CHE:PH");
      }
    });
  // The results may be read only after both threads have ended.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(seen[0], (Rows{"10"}));
  EXPECT_EQ(seen[1], (Rows{"7"}));
}

// ================================================================ linker and object structures

TEST(SummaryLinker, PartsOrderedByPositionStatePartsLast) {
  TIDO_Linker linker;
  // Inserted out of order and with the state part first, so the expected order can only come from
  // the linker.
  for (int index : {TIDO_LinkPart::kStateIndex, 2, 0, 1}) {
    auto* p = new TIDO_LinkPart();
    p->StateIndex = index;
    linker.Insert(p);
  }
  std::vector<int> order;
  for (int i = 0; i < linker.Count(); ++i) order.push_back(linker.At(i)->StateIndex);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, TIDO_LinkPart::kStateIndex}));
  EXPECT_EQ(linker.SearchPartWithData(), nullptr);  // no part holds records
}

TEST_F(SummaryTables, ObjectTableStructuresByTableType) {
  struct Case {
    int type;
    int fields;
  };
  // G1HEAD 4 fields, G1FILTER 5, G1SAMPLE 6
  for (const Case& c : {Case{8, 5}, Case{9, 6}, Case{0, 15}, Case{1, 4}, Case{3, 4}}) {
    SCOPED_TRACE(c.type);
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    TSClass_MesdataInvidList::AddObjectTableStructures(*series.object, c.type, *t);
    EXPECT_EQ(t->FieldDefs()->Count(), c.fields);
  }
}

// The geology of the sample rows comes from the object's ground-description
// borehole: main layers end at 2.4 (U1) and 5.0 (U2), the sample (top 2.00)
// has the layers sand (0-0.5) and clay (0.5-1.0); the rows sit at the
// offsets 0 and 20 cm.
TEST_F(SummaryTables, SampleGeologyComesFromTheGroundDescriptionBorehole) {
  AddObjectsClasses();
  TSClass_StavixObject& o = *series.object;
  // The borehole is reached through a table of the object, so a structure named GD is added to the
  // definitions and, further down, its name is entered in the object type's table list.
  auto* gd = static_cast<TSClass_TableStructure*>(
      o.ObjectTypeDefinitions()->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  gd->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
  gd->Description()->SetTab_Desc(u"GD");
  gd->Description()->SetTab_Type(2);
  gd->Description()->SetFlag(10, true);  // class data
  gd->ObjectTypeStructureChecked = true;
  o.ObjectTypeDefinitions()->ObjectTypes()->ObjectType(0)->TableNames()->AddString(u"GD");
  auto borehole = TS_Stavix::CreateRoot<TSClass_UGL_Borehole>();
  TSClass_UGL_Layers* main = borehole->LayerData()->UGL_Layers();
  // The number is the lower end of the layer, and the layer starts where the one before it ended.
  // Main layers are measured from the borehole top, but the sample's own layers from the sample
  // top, so the clay at 0.5 to 1.0 really lies at 2.5 to 3.0.
  main->AddLayer(2.4)->SetGroundUnit(u"U1");
  main->AddLayer(5.0)->SetGroundUnit(u"U2");
  auto* samples = dynamic_cast<TSClass_UGL_SampleData*>(borehole->SampleData());
  ASSERT_NE(samples, nullptr);
  TSClass_UGL_Sample* sample = samples->UGL_Samples()->AddSample(kSample1);
  TSClass_UGL_Layers* own = dynamic_cast<TSClass_UGL_LayerData*>(sample->LayerData())->UGL_Layers();
  own->AddLayer(0.5)->SetDescription(u"sand");
  own->AddLayer(1.0)->SetDescription(u"clay");
  // The mark must be cleared for each new table. If it were taken over, the clay would count as
  // already shown and the third case would lose its extra row.
  own->Item(1)->WasAddedToReport = true;  // left from an earlier report
  // The table takes over the borehole here, so release gives up ownership without deleting it. The
  // pointers to its sample and layers stay valid as long as the object keeps the table data.
  o.TABLES_TableNeeded(String(u"GD"))->SetTableClassData(StavixPtr<TS_Stavix>(borehole.release()));

  series.AddSample(u"OFS", kSample1, u"O1", u"01.02.2020", {{u"OFFS", u"0"}, {u"VAL", u"1"}});
  series.AddSample(u"OFS", kSample1, u"O2", u"01.02.2020", {{u"OFFS", u"20"}, {u"VAL", u"2"}});
  const TSVO_InterpretationTypes atTop = InterpretOpt(tsvo_SampleGroundDescriptionAtTop);
  const TSVO_InterpretationTypes addEmpty = InterpretOpt(tsvo_AddEmptyMesDS);
  struct Case {
    TSVO_InterpretationTypes options;
    Rows depths, values, geology, from, to, units;
  } cases[] = {
      // the second row lies inside the sand
      {0, {"2.00", "2.20"}, {"1", "2"}, {"sand", "sand"}, {"0.00", "0.00"}, {"0.50", "0.50"}, {"U1", "U1"}},
      // only a layer starting at the offset
      {atTop, {"2.00", "2.20"}, {"1", "2"}, {"sand", ""}, {"0.00", ""}, {"0.50", ""}, {"U1", "U1"}},
      // the clay no row reached gets its own row at its top
      {atTop | addEmpty,
       {"2.00", "2.20", "2.50"}, {"1", "2", ""}, {"sand", "", "clay"}, {"0.00", "", "0.50"}, {"0.50", "", "1.00"},
       {"U1", "U1", "U2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Make({u"OFS"}, {kSample1}, 9, &o, c.options);
    EXPECT_EQ(Col(u"___:%BEG+OFF"), c.depths);
    EXPECT_EQ(Col(u"OFS:VAL"), c.values);
    EXPECT_EQ(Col(u"%GEOLDESC"), c.geology);
    EXPECT_EQ(Col(u"%GEOLDESC_FROM"), c.from);
    EXPECT_EQ(Col(u"%GEOLDESC_TO"), c.to);
    EXPECT_EQ(Col(u"%GEOLDESC_GROUNDUNIT"), c.units);
    // The sample top is the same in each row, including the one added for the clay.
    EXPECT_EQ(Col(u"INVZBEG"), Rows(c.depths.size(), "2.00"));
  }
}


// A sounding of sample measurements: each sample's interval as a step, or,
// for a data type with a depth offset, one point per record at its depth.
TEST_F(SummaryTables, SoundingOfSampleMeasurementsThroughTheLinkedRows) {
  series.AddSample(u"CHE", kSample1, u"P1", u"01.02.2020", {{u"PH", u"7.1"}});
  series.AddSample(u"CHE", kSample2, u"P2", u"01.02.2020", {{u"PH", u"6.5"}});
  series.AddSample(u"OFS", kSample1, u"O1", u"01.02.2020", {{u"OFFS", u"50"}, {u"VAL", u"4"}});
  series.AddSample(u"OFS", kSample2, u"O2", u"01.02.2020", {{u"OFFS", u"20"}, {u"VAL", u"5"}});
  // Writes each record as depth, colon, value, with a space between records. An empty value leaves
  // the colon at the end, as in "2.00:".
  auto text = [](const TSClass_Table& t) {
    std::string s;
    for (int i = 0; i < t.RecordCount(); ++i)
      s += (s.empty() ? "" : " ") + ToUtf8(t.GetRecord(i)->GetValue(0)) + ":" + ToUtf8(t.GetRecord(i)->GetValue(1));
    return s;
  };
  struct Case {
    const char16_t* dataType;
    const char16_t* param;
    std::string expected;
  } cases[] = {
      {u"CHE", u"CHE:PH", "2.00: 3.00:7.1 5.00: 6.00:6.5"},
      {u"OFS", u"OFS:VAL", "2.50:4 5.20:5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.dataType));
    // The deeper sample is named first here and in the call below, yet the points must come out
    // from top to bottom.
    series.Load({kSample2, kSample1}, {c.dataType});
    auto dest = CreateSondiTable();
    MakeMesSondi(*series.list, series.Description(), series.object.get(), c.param, String(), String(), String(),
                 dsqsource_MESSamples, {kSample2, kSample1}, {c.dataType}, nullptr, sondipt_Step, *dest);
    EXPECT_EQ(text(*dest), c.expected);
  }
}

}  // namespace
}  // namespace stavix::test
