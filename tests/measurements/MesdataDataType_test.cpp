// The loaded values of measurement data types on SQLite and PostgreSQL:
// loads of inventory ids with selectors, depths from an offset parameter,
// unit conversion and interpretation, depth order, cancelled loads, the
// reload of single samples and the data source; the tops of measurement
// points from the project's location objects; related data types read by
// the macro parser; the set of loaded data types found by descriptor; what
// the selectors ask of the description.
// The fixture: a project with the short-model data types WAT (PH, COLOUR,
// LEVEL in m_ft), OFS (OFFS, DEPTH) and OFN (OFFS, TEMP), all of
// inventory type PRB.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "ProjectTestSupport.h"
#include "MesTestDatabase.h"
#include "SDO_TestFixtures.h"
#include "core/Ext_Str.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/MeasurementSelectorServices.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/TS_DatabaseProject.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_Selector.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using MDT = TSClass_MeasurementDataType;

// One parameter of a test data type. The options are a mask with the bit 1u << fob_... set for
// each option wanted, not the option's number itself.
struct MdtParam {
  const char16_t* name;
  const char16_t* type;
  const char16_t* unit;
  uint32_t options;  // field option bits
};

// The three types differ in what a load can do with them: WAT has a unit to convert, OFS has an
// offset and a DEPTH to compute, OFN has an offset but no DEPTH. The table is static, so the
// returned reference stays valid for the whole run.
const std::vector<std::pair<const char16_t*, std::vector<MdtParam>>>& MdtDataTypes() {
  constexpr uint32_t kOffset = 1u << fob_IsMesParamOffset;
  constexpr uint32_t kUnits = 1u << fob_UnitConversion;
  static const std::vector<std::pair<const char16_t*, std::vector<MdtParam>>> types = {
      {u"WAT", {{u"PH", u"N", u"", 0}, {u"COLOUR", u"C", u"", 0}, {u"LEVEL", u"N", u"m_ft", kUnits}}},
      {u"OFS", {{u"OFFS", u"N", u"", kOffset}, {u"DEPTH", u"N", u"", 0}}},
      {u"OFN", {{u"OFFS", u"N", u"", kOffset}, {u"TEMP", u"N", u"", 0}}}};
  return types;
}

// Builds the description in memory, and the caller owns it. Every data type gets a single group
// G01, and each field names that group again through SetField_Grp, so the two descriptors must
// stay equal. The types are also listed at the inventory type PRB.
StavixPtr<TSClass_MeasurementDescription> MdtSource() {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->SetDisplayNameCLDefault(u"Sample");
  for (const auto& [descriptor, parameters] : MdtDataTypes()) {
    MDT* dt = d->GetDataTypes()->AddDataType();
    dt->SetDescriptor(descriptor);
    dt->SetDisplayNameCLDefault(String(u"Type ") + descriptor);
    TSClass_MeasurementParameterGroup* g = dt->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"G01");
    g->SetDisplayNameCLDefault(u"Values");
    for (const MdtParam& p : parameters) {
      TSClass_FieldDef* f = g->ParamDefs()->AddField(p.name, p.type, 20, String(p.type) == u"N" ? 4 : 0, p.name);
      f->SetField_Grp(u"G01");
      f->SetField_Unit(p.unit);
      // The shift brings the option's bit down to 0 or 1, so each option is set or cleared
      // explicitly from the mask.
      f->SetOption(fob_IsMesParamOffset, (p.options >> fob_IsMesParamOffset) & 1u);
      f->SetOption(fob_UnitConversion, (p.options >> fob_UnitConversion) & 1u);
    }
    prb->DataTypes()->AddString(descriptor);
  }
  return d;
}

// Builds ids of 16 characters: location 1 and serial 1 give PRJ0010001PRB001. The first ten
// characters, project and four-digit location, are the same for all samples of a location. The
// widths hold for locations up to 9999 and serials up to 999.
std::string MdtInvID(int location, int serial) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "PRJ001%04dPRB%03d", location, serial);
  return buf;
}

// Measurement points with their tops, as the location objects would give them.
class MdtLocations : public IMesdataLocationObjects {
 public:
  // Counts its own creation in the caller's variable, so a test can tell how many sets of location
  // objects the loads asked for.
  explicit MdtLocations(std::map<String, std::pair<double, bool>> tops, int* created)
      : tops_(std::move(tops)) {
    ++*created;
  }
  TSClass_StavixObject* FormelStavixObjectNeeded(const String&) override { return nullptr; }
  // An id that is not in the map gives false and leaves top and imperial untouched; the load then
  // keeps the stored depth.
  bool MeasurementPointTop(const String& invID, double& top, bool& imperial) override {
    auto it = tops_.find(invID);
    if (it == tops_.end()) return false;
    top = it->second.first;
    imperial = it->second.second;
    return true;
  }

 private:
  std::map<String, std::pair<double, bool>> tops_;
};

// The test parameter is the name of the back end, which the opening function compares with
// "SQLite" and "MariaDB". Each test gets a fresh database, its data types and an empty set of
// loaded types.
class MesdataDataTypeLoad : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    RegisterDatabaseMeasurementServices();
    RegisterDictionaryFormulaServices();
    AddMesdataDataTypeClasses();
    // Must come before the possible skip below: TearDown also runs for a skipped test and would
    // otherwise put empty services in place of the registered ones.
    savedServices_ = MesdataDataTypeServices();
    db = Open();
    if (!db) GTEST_SKIP() << skip_;
    source = MdtSource();
    // Copies the types from the in-memory description into the database's own one, under PRB. From
    // here on the tests work with the database's copies, which Type() returns.
    for (const auto& t : MdtDataTypes())
      ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *source->FindDataType(t.first), 0, nullptr, {u"PRB"}));
    set = TS_Stavix::CreateRoot<TSClass_MesdataDataTypes>();
  }
  // The services go back first, because a test may have installed a function that refers to its
  // local variables, and these are gone by now. The set is released before the connection its data
  // sources read from, and the connection before the SQLite file, which some platforms cannot
  // delete while it is open. For a server back end file_ stays empty.
  void TearDown() override {
    MesdataDataTypeServices() = savedServices_;
    set.reset();
    db.reset();
    if (!file_.empty()) fs::remove(file_);
  }

  std::unique_ptr<TPJO_Database> Open() {
    return test::OpenMeasurementTestDatabase(GetParam(), "mesdata_load", file_, skip_);
  }

  // The result is dereferenced at once, so the descriptor must be one of those in MdtDataTypes().
  const MDT& Type(const char16_t* d) const { return *MEASUREMENTS_DatabaseINV(*db)->FindDataType(d); }
  // The index counts in the complete table, system fields included, so it can be used directly on
  // a record.
  int Field(const char16_t* d, const char16_t* name) const { return Type(d).FIELDDEFS_DATTYPE_FindFieldIndex(name); }

  // Stores one sample through the same record action the program uses and returns its sample id.
  // The id is not set here: field 2 is read after the insert, when the action has filled it.
  // Fields 0, 1 and 4 take the inventory id, its type and the date. All samples share that date,
  // which the macro parser test needs to match samples of two data types.
  int32_t Insert(const char16_t* d, const std::string& invID,
                 std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    Type(d).FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, FromUtf8(invID));
    r->SetValue(1, u"PRB");
    r->SetValue(4, u"01.01.2020");
    for (const auto& [field, value] : values) r->SetValue(Field(d, field), value);
    MEASUREMENTS_RecordAction(*db, Type(d), *r, 0, TExeCmdAction::tecmd_insert);
    return r->GetValueInt(2);
  }
  static std::vector<String> Ids(const std::vector<std::string>& ids) {
    std::vector<String> out;
    for (const std::string& id : ids) out.push_back(FromUtf8(id));
    return out;
  }
  // Returns the same item on each call for a descriptor and creates it on the first. The true asks
  // for the table structure, without which Column() would find no fields.
  TSClass_MesdataDataType& Item(const char16_t* d) { return *set->NeedMesdataDataType(Type(d), true); }
  // Returns the texts of one field in the order of the loaded records, so a comparison checks the
  // order as well as the values.
  std::vector<std::string> Column(const char16_t* d, const char16_t* name) {
    std::vector<std::string> out;
    const TSClass_Table& t = *Item(d).LoadedDataTypeTable;
    for (int i = 0; i < t.RecordCount(); ++i) out.push_back(ToUtf8(t.GetRecord(i)->GetValue(Field(d, name))));
    return out;
  }

  std::string file_;
  std::string skip_;
  TMesdataDataTypeServices savedServices_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_MeasurementDescription> source;
  StavixPtr<TSClass_MesdataDataTypes> set;
};

TEST_P(MesdataDataTypeLoad, LoadsTheIdsAndUnloadsKeepingTheFieldList) {
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"7.5"}});
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"6.5"}});
  Insert(u"WAT", MdtInvID(2, 1), {{u"PH", u"8"}});
  Insert(u"WAT", MdtInvID(3, 1), {{u"PH", u"9"}});
  TSClass_MesdataDataType& wat = Item(u"WAT");
  // The same object seen through the interface the macro parser uses. Its table is nullptr until a
  // load is done, although LoadedDataTypeTable already exists with its fields.
  const IMesdataDataType& parserView = wat;
  EXPECT_EQ(parserView.LoadedTable(), nullptr) << "nothing loaded yet";

  // an empty list is a load without records
  wat.LoadDataType(*db, Type(u"WAT"), std::vector<String>{}, 0, nullptr, TUnitConversionType::uvc_NoConversion, String());
  EXPECT_TRUE(wat.StateLoaded);
  EXPECT_EQ(wat.LoadedDataTypeTable->RecordCount(), 0);

  wat.LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(2, 1), MdtInvID(1, 1)}), 0, nullptr,
                   TUnitConversionType::uvc_NoConversion, String());
  ASSERT_TRUE(wat.StateLoaded);
  EXPECT_EQ(parserView.DataTypeDesc(), u"WAT");
  EXPECT_EQ(parserView.LoadedTable(), wat.LoadedDataTypeTable.get());
  // Two samples of location 1 and one of location 2; the sample of location 3 was not asked for.
  EXPECT_EQ(wat.LoadedDataTypeTable->RecordCount(), 3);
  std::vector<String> invIDs;
  wat.GetLoadedInvidList(invIDs);
  // Each id appears once although location 1 has two samples, and in the order of the request, not
  // sorted.
  EXPECT_EQ(invIDs, Ids({MdtInvID(2, 1), MdtInvID(1, 1)}));
  EXPECT_EQ(set->FindLoadedMesdataDataType(u"wat"), &wat);

  // Unloading drops the records but keeps fields and item, so a pointer such as wat stays valid
  // and can be loaded again.
  const int fields = wat.LoadedDataTypeTable->FieldDefs()->Count();
  set->UnloadMesdataDataTypes();
  EXPECT_FALSE(wat.StateLoaded);
  EXPECT_EQ(wat.LoadedDataTypeTable->RecordCount(), 0);
  EXPECT_EQ(wat.LoadedDataTypeTable->FieldDefs()->Count(), fields);
  EXPECT_EQ(set->FindLoadedMesdataDataType(u"WAT"), nullptr);
  EXPECT_EQ(set->Count(), 1);

  // a following load of a single id needs no new initialisation
  wat.LoadDataType(*db, Type(u"WAT"), FromUtf8(MdtInvID(3, 1)), 0, nullptr, TUnitConversionType::uvc_NoConversion);
  EXPECT_EQ(Column(u"WAT", u"PH"), (std::vector<std::string>{"9"}));
}

TEST_P(MesdataDataTypeLoad, SelectorsOfThisDataTypeOrOfNoneFilter) {
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"6"}, {u"COLOUR", u"red"}});
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"8"}, {u"COLOUR", u"blue"}});
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"9"}, {u"COLOUR", u"red"}});
  struct Case {
    std::vector<std::pair<const char16_t*, const char16_t*>> selectors;  // relation, expression
    std::vector<std::string> ph;
  };
  // A selector counts when its relation is empty or names this data type in any case. One for OFS
  // is passed over, so all three samples stay. In the fifth case PH > 7 leaves 8 and 9, and of
  // these the red one is 9.
  const std::vector<Case> cases = {
      {{}, {"6", "8", "9"}},
      {{{u"", u"$PH$ > 7"}}, {"8", "9"}},
      {{{u"wat", u"$PH$ > 7"}}, {"8", "9"}},
      {{{u"OFS", u"$PH$ > 7"}}, {"6", "8", "9"}},
      // in order, each on what the one before left
      {{{u"WAT", u"$PH$ > 7"}, {u"", u"$COLOUR$ = 'red'"}}, {"9"}},
      // the database's wildcards
      {{{u"", u"$COLOUR$ LIKE 'r%'"}}, {"6", "9"}},
  };
  for (const Case& c : cases) {
    auto selectors = TS_Stavix::CreateRoot<TSClass_Selectors>();
    for (const auto& [relation, expression] : c.selectors) {
      TSClass_Selector* s = selectors->AddSelector();
      s->SetSelectionObject(relation);
      s->SetExpressionMacro(expression);
    }
    // Unloading first lets each case start without the records of the case before.
    Item(u"WAT").UnLoadMesdataDataType();
    Item(u"WAT").LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(1, 1)}), 0, selectors.get(),
                              TUnitConversionType::uvc_NoConversion, String());
    EXPECT_EQ(Column(u"WAT", u"PH"), c.ph) << c.selectors.size();
  }
}

TEST_P(MesdataDataTypeLoad, UnitConversionAndInterpretationByOptions) {
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"-0.5"}, {u"LEVEL", u"10"}});
  struct Case {
    TUnitConversionType conversion;
    TMESLoadOptionWord options;
    std::string level;
    std::string ph;
  };
  // LEVEL holds 10 in the unit m_ft. Metric to imperial divides by 0.3048 and gives 32.8083989501;
  // the other way multiplies and gives 3.048. PH lacks the conversion option and stays as it is.
  // With mlopt_InterpreteText the negative -0.5 reads as "<0.5".
  const std::vector<Case> cases = {
      {TUnitConversionType::uvc_NoConversion, 0, "10", "-0.5"},
      {TUnitConversionType::ucv_Metric2Imperial, 0, "32.8083989501", "-0.5"},
      {TUnitConversionType::ucv_Imperial2Metric, 0, "3.048", "-0.5"},
      // a value below the detection limit shown as such
      {TUnitConversionType::uvc_NoConversion, TMESLoad::mlopt_InterpreteText, "10", "<0.5"},
  };
  for (const Case& c : cases) {
    Item(u"WAT").UnLoadMesdataDataType();
    Item(u"WAT").LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(1, 1)}), c.options, nullptr, c.conversion, String());
    EXPECT_EQ(Column(u"WAT", u"LEVEL"), std::vector<std::string>{c.level}) << int(c.conversion);
    EXPECT_EQ(Column(u"WAT", u"PH"), std::vector<std::string>{c.ph}) << int(c.conversion);
  }
}

TEST_P(MesdataDataTypeLoad, DepthsFromTheOffsetBelowTheMeasurementPointsTop) {
  const std::string imperial = MdtInvID(1, 1), metric = MdtInvID(2, 1), unknown = MdtInvID(3, 1),
                    deeper = MdtInvID(2, 2);
  int created = 0;
  // Replaces the source of the tops for the next loads. The function refers to local variables of
  // this test, so it is taken out again further down, before they go.
  MesdataDataTypeServices().CreateLocationObjects = [&](TPJO_Database&) {
    return std::make_unique<MdtLocations>(
        std::map<String, std::pair<double, bool>>{{FromUtf8(imperial), {10, true}}, {FromUtf8(metric), {10, false}},
                                                  {FromUtf8(deeper), {20, false}}},
        &created);
  };
  Insert(u"OFS", metric, {{u"OFFS", u"50"}, {u"DEPTH", u"1"}});
  Insert(u"OFS", unknown, {{u"OFFS", u"50"}, {u"DEPTH", u"3"}});
  Insert(u"OFS", imperial, {{u"OFFS", u"6"}, {u"DEPTH", u"2"}});
  Insert(u"OFS", deeper, {{u"OFFS", u"20"}, {u"DEPTH", u"1"}});
  struct Case {
    TMESLoadOptionWord options;
    std::vector<std::string> depths;
  };
  // The depth is the top plus the offset, in centimetres for a metric point and in inches for an
  // imperial one: 10 + 50/100 = 10.5, 10 + 6/12 = 10.5 and 20 + 20/100 = 20.2. The stored depths 1
  // and 2 are overwritten; the unknown point keeps its 3 and so comes first when sorted.
  const std::vector<Case> cases = {
      // a point whose location is not found keeps its depth
      {0, {"10.5", "3", "10.5", "20.2"}},
      {TMESLoad::mlopt_SortByDepth, {"3", "10.5", "10.5", "20.2"}},
  };
  for (const Case& c : cases) {
    Item(u"OFS").UnLoadMesdataDataType();
    Item(u"OFS").LoadDataType(*db, Type(u"OFS"), Ids({metric, unknown, imperial, deeper}), c.options, nullptr,
                              TUnitConversionType::uvc_NoConversion, String());
    std::vector<std::string> depths;
    // The texts go through a number and back, so the comparison does not depend on how many digits
    // the load writes.
    for (const std::string& d : Column(u"OFS", u"DEPTH"))
      depths.push_back(ToUtf8(Ext_Str::FloatToDotStrGeneral(Ext_Str::TextToFloat(FromUtf8(d)))));
    EXPECT_EQ(depths, c.depths) << c.options;
  }
  EXPECT_EQ(created, 2) << "one set of location objects per load";

  // the location objects of the database registry: this connection is none
  // of its databases, so no location is found and the depths stay
  MesdataDataTypeServices() = savedServices_;
  // With the registered services back, the same sample that gave 10.5 above shows its stored depth
  // 1.
  Item(u"OFS").UnLoadMesdataDataType();
  Item(u"OFS").LoadDataType(*db, Type(u"OFS"), Ids({metric}), 0, nullptr, TUnitConversionType::uvc_NoConversion,
                            String());
  EXPECT_EQ(Column(u"OFS", u"DEPTH"), (std::vector<std::string>{"1"}));

  // without a parameter DEPTH: no depths, no order, no location looked at
  Insert(u"OFN", metric, {{u"OFFS", u"90"}, {u"TEMP", u"2"}});
  Insert(u"OFN", metric, {{u"OFFS", u"10"}, {u"TEMP", u"1"}});
  std::vector<std::vector<std::string>> orders;
  // The offsets 90 and 10 were inserted in falling order, so sorting by offset instead of depth
  // would show up as a difference between the two loads.
  for (TMESLoadOptionWord options : std::vector<TMESLoadOptionWord>{0, TMESLoad::mlopt_SortByDepth}) {
    Item(u"OFN").UnLoadMesdataDataType();
    Item(u"OFN").LoadDataType(*db, Type(u"OFN"), Ids({metric}), options, nullptr,
                              TUnitConversionType::uvc_NoConversion, String());
    orders.push_back(Column(u"OFN", u"OFFS"));
  }
  EXPECT_EQ(orders[0], orders[1]);
  EXPECT_EQ(created, 2);
}

TEST_P(MesdataDataTypeLoad, ACancelledLoadLeavesTheDataTypeUnloaded) {
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"7"}});
  TSClass_MesdataDataType& wat = Item(u"WAT");
  wat.LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(1, 1)}), 0, nullptr, TUnitConversionType::uvc_NoConversion,
                   String());
  ASSERT_EQ(wat.LoadedDataTypeTable->RecordCount(), 1);
  // The last argument is asked during the load whether to cancel, and here it says yes at once.
  // The record of the earlier load must not survive either, or a caller would take old values for
  // the result of this load.
  wat.LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(1, 1)}), 0, nullptr, TUnitConversionType::uvc_NoConversion,
                   String(), [] { return true; });
  EXPECT_FALSE(wat.StateLoaded);
  EXPECT_EQ(wat.LoadedDataTypeTable->RecordCount(), 0);
  EXPECT_EQ(set->FindLoadedMesdataDataType(u"WAT"), nullptr);
}

TEST_P(MesdataDataTypeLoad, RefreshReplacesTheRecordsOfTheSampleIds) {
  const int32_t first = Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"6"}});
  const int32_t second = Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"7"}});
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"8"}});
  TSClass_MesdataDataType& wat = Item(u"WAT");
  wat.LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(1, 1)}), 0, nullptr, TUnitConversionType::uvc_NoConversion,
                   String());
  // the first sample changes in the database, the second is deleted
  TSClass_Record* changed = wat.LoadedDataTypeTable->GetRecord(0);
  // The changes are made on records of a second table with the same fields. The loaded table thus
  // still shows 6, 7 and 8, and what it shows later can only come from the refresh.
  auto copy = TS_Stavix::CreateRoot<TSClass_Table>();
  copy->FieldDefs()->AssignClass(wat.LoadedDataTypeTable->FieldDefs());
  TSClass_Record* update = copy->AddRecord(*changed);
  update->SetValue(Field(u"WAT", u"PH"), u"6.5");
  MEASUREMENTS_RecordAction(*db, Type(u"WAT"), *update, 0, TExeCmdAction::tecmd_update);
  TSClass_Record* removed = copy->AddRecord(*wat.LoadedDataTypeTable->GetRecord(1));
  MEASUREMENTS_RecordAction(*db, Type(u"WAT"), *removed, 0, TExeCmdAction::tecmd_delete);

  // Both samples are taken out of the loaded table and read again by id. The changed one comes
  // back at the end, hence 8 before 6.5; the deleted one is no longer found. Sample 8 was not
  // named and is left alone.
  wat.RefreshSMPIds(*db, Type(u"WAT"), {IntToStr(first), IntToStr(second)}, 0);
  EXPECT_EQ(Column(u"WAT", u"PH"), (std::vector<std::string>{"8", "6.5"}));
  EXPECT_TRUE(wat.StateLoaded);
}

// A data-source load opens the short-form table of the ids: each sample's
// values are looked up there by its SMPID, with the fields of the loaded table.
TEST_P(MesdataDataTypeLoad, ADataSourceLoadOpensTheShortFormTable) {
  const int32_t first = Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"7"}, {u"COLOUR", u"grey"}});
  const int32_t second = Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"8.5"}});
  const int32_t other = Insert(u"WAT", MdtInvID(2, 1), {{u"PH", u"9"}});
  TSClass_MesdataDataType& wat = Item(u"WAT");
  // With mlopt_DBDataSource the load fills no records. It opens a source that fetches a sample's
  // values when asked for its id.
  wat.LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(1, 1)}), TMESLoad::mlopt_DBDataSource, nullptr,
                   TUnitConversionType::uvc_NoConversion, String());
  ASSERT_TRUE(wat.SDODataSource);
  TSDO_DF_DataSource& source = *wat.SDODataSource;
  EXPECT_TRUE(source.Active());
  EXPECT_EQ(source.KeyFieldNames, u"SMPID");
  EXPECT_EQ(source.TabDef.Count(), wat.LoadedDataTypeTable->FieldDefs()->Count());
  EXPECT_EQ(wat.LoadedDataTypeTable->RecordCount(), 0);  // nothing is loaded
  const int ph = Field(u"WAT", u"PH"), colour = Field(u"WAT", u"COLOUR");
  // An index other than -1 shows that PH was matched with a real column of the opened table.
  EXPECT_NE(source.TabDef[ph]->PhysIndex, -1);
  struct Case {
    int32_t smpID;
    bool found;
    const char* ph;
    const char* colour;
  };
  // The second sample has no colour and gives an empty text. The sample "other" exists in the
  // database but belongs to location 2, which this load did not ask for, so it is as unknown as
  // the invented id other + 100. In both cases the record's fields read as empty.
  for (const Case& c : {Case{first, true, "7", "grey"}, Case{second, true, "8.5", ""}, Case{other, false, "", ""},
                        Case{other + 100, false, "", ""}}) {
    TSDO_DF_DataRecord rec;
    EXPECT_EQ(source.GetRecordData(c.smpID, rec), c.found) << c.smpID;
    EXPECT_EQ(ToUtf8(rec.GetStringValue(ph)), c.ph) << c.smpID;
    EXPECT_EQ(ToUtf8(rec.GetStringValue(colour)), c.colour) << c.smpID;
  }
  // a second data-source load replaces the first
  wat.LoadDataType(*db, Type(u"WAT"), Ids({MdtInvID(2, 1)}), TMESLoad::mlopt_DBDataSource, nullptr,
                   TUnitConversionType::uvc_NoConversion, String());
  ASSERT_TRUE(wat.SDODataSource && wat.SDODataSource->Active());
  TSDO_DF_DataRecord rec;
  // The new source covers location 2, so the two samples change roles: the first is now unknown
  // and "other" is found.
  EXPECT_FALSE(wat.SDODataSource->GetRecordData(first, rec));
  EXPECT_TRUE(wat.SDODataSource->GetRecordData(other, rec));
  // Unloading also releases the data source, not only loaded records.
  wat.UnLoadMesdataDataType();
  EXPECT_FALSE(wat.SDODataSource);
}

TEST_P(MesdataDataTypeLoad, TheMacroParserReadsRelatedDataTypesFromTheLoadedValues) {
  AddMacroParserClasses();
  // Location 1 has samples in both data types, location 2 only in WAT. The parser starts from the
  // OFN sample of location 1 and must pick 7.5, not 9.
  Insert(u"WAT", MdtInvID(1, 1), {{u"PH", u"7.5"}});
  Insert(u"WAT", MdtInvID(2, 1), {{u"PH", u"9"}});
  Insert(u"OFN", MdtInvID(1, 1), {{u"TEMP", u"12"}});
  for (const char16_t* d : {u"WAT", u"OFN"})
    Item(d).LoadDataType(*db, Type(d), Ids({MdtInvID(1, 1), MdtInvID(2, 1)}), 0, nullptr,
                         TUnitConversionType::uvc_NoConversion, String());
  auto parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
  parser->MeasurementDescription = MEASUREMENTS_DatabaseINV(*db);
  // The parser does not load anything itself: it gets what the set holds for the related type, or
  // nullptr when that type is not loaded.
  parser->OnGetDataTypeData = [this](TSClass_MacroParser&, const String&, const String& related) -> IMesdataDataType* {
    return set->FindLoadedMesdataDataType(related);
  };
  // The reference points into the loaded OFN table. It stays valid for both evaluations because
  // only WAT is unloaded in between.
  TSClass_Record& record = *Item(u"OFN").LoadedDataTypeTable->GetRecord(0);
  // Runs the whole chain from an empty parser, so the second call cannot reuse the value of the
  // first. References are collected and the parameters parsed before the record's values go in;
  // formatting and building the final macro come last, since they work on those values.
  auto evaluate = [&] {
    parser->Clear();
    parser->SetDataTypeDescriptor(u"OFN");
    parser->Macros()->CheckAddMacro(u"\u00A7T>$WAT:PH$", TMacroType::mpmact_Text);
    parser->CollectParameterReferences();
    parser->ParseDataTypeParameters(false);
    parser->ParseDataTypeParameters(true);
    parser->SetDataTypeValues(record, false);
    parser->Macros()->FormatValues();
    parser->Macros()->BuildFinalMacros();
    return ToUtf8(parser->Macros()->Item(0)->CalculationMacro());
  };
  // the sample of the same measurement point and time
  EXPECT_EQ(evaluate(), "7.5");
  Item(u"WAT").UnLoadMesdataDataType();
  EXPECT_EQ(evaluate(), "") << "nothing loaded: no value";
}

// The tops of the measurement points come from the location objects of the
// project, one load per location; the register's options say whether a
// location shows imperial units.
TEST_P(MesdataDataTypeLoad, TheTopsComeFromTheLocationObjectsOfTheProject) {
  AddObjectsClasses();
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"MDTBH", u"Borehole", 1u << 6);  // dynamic units
  // Defines an object type with two tables, a head table and one for the measurement points, each
  // taking its fields from a system structure. The descriptors are added to the type's table
  // names, by which the objects below ask for them.
  for (const auto& [desc, system, kind] : {std::tuple{u"MDTHEAD", u"LOCHEAD", 1}, std::tuple{u"MDTPRB", u"LOCPRBS", 9}}) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    if (kind == 1) {
      ts->Description()->SetFlag(0, true);
      ts->Description()->SetTab_InvestigationType(u"LOC");
    }
    type->TableNames()->AddString(desc);
  }
  // The structures are completed and checked before the location tables are created from them.
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(u"MDTBH");
  auto project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  project->ProjectParams()->SetPrjID(u"PRJ001");
  // The project gets a plain pointer and does not own the connection. It is a local of the test
  // and is gone before TearDown closes the database.
  project->ProjectDatabase = db.get();
  // location 1 metric, location 2 imperial; location 3 is not registered
  for (int32_t location : {1, 2}) {
    TPJO_LocRegObjectData v;
    v.ProjectID = u"PRJ001";
    v.LocationID = location;
    v.ObjectType = u"MDTBH";
    // Keeps the ten characters of project and location, as in PRJ0010001, and appends LOC000 for
    // the location itself.
    v.InvID = FromUtf8(MdtInvID(location, 0).substr(0, 10)) + u"LOC000";
    // These options decide how offsets are read: location 2 counts as imperial, location 1 as
    // metric.
    v.RegOptions = location == 2 ? kLocOptImperialUnit | kLocOptShowImperialUnit : 0;
    v.LongName = u"B" + IntToStr(location);
    v.CreateDate = u"20240101";
    project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", location, otd, u"MDTBH", u"20240101",
                                             v.RegOptions);
    TSClass_Record* head = o->TABLES_TableNeeded(u"MDTHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    head->SetValue(2, v.InvID);
    TSClass_Table& points = *o->TABLES_TableNeeded(u"MDTPRB");
    TSClass_Record* point = points.AppendObjectRecord(false);
    point->RecordID = 1;
    point->SetValue(2, FromUtf8(MdtInvID(location, 1)));
    // INVZBEG is the top the load will find for the point: 4 at location 1 and 10 at location 2.
    point->SetValueByFieldName(u"INVZBEG", location == 2 ? u"10" : u"4");
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    project->OBJECT_Save(*o, 0);
  }
  const TPJO_InventoryServices savedInventory = PJO_InventoryServices();
  int asked = 0;
  // Stands in for the inventory's project lookup and hands out the project built above, counting
  // the requests. It refers to local variables, so the saved services are put back right after the
  // load.
  PJO_InventoryServices().VirtualProjectNeeded = [&](TPJO_Database&, const String& projectID) {
    ++asked;
    return projectID == u"PRJ001" ? project.get() : nullptr;
  };
  Insert(u"OFS", MdtInvID(1, 1), {{u"OFFS", u"50"}, {u"DEPTH", u"1"}});
  Insert(u"OFS", MdtInvID(1, 1), {{u"OFFS", u"150"}, {u"DEPTH", u"1"}});
  Insert(u"OFS", MdtInvID(2, 1), {{u"OFFS", u"6"}, {u"DEPTH", u"2"}});
  Insert(u"OFS", MdtInvID(3, 1), {{u"OFFS", u"6"}, {u"DEPTH", u"3"}});
  Item(u"OFS").LoadDataType(*db, Type(u"OFS"), Ids({MdtInvID(1, 1), MdtInvID(2, 1), MdtInvID(3, 1)}),
                            TMESLoad::mlopt_SortByDepth, nullptr, TUnitConversionType::uvc_NoConversion, String());
  PJO_InventoryServices() = savedInventory;
  std::vector<std::string> depths;
  for (const std::string& d : Column(u"OFS", u"DEPTH"))
    depths.push_back(ToUtf8(Ext_Str::FloatToDotStrGeneral(Ext_Str::TextToFloat(FromUtf8(d)))));
  // Location 1 has its top at 4 and gives 4 + 50/100 = 4.5 and 4 + 150/100 = 5.5; location 2 gives
  // 10 + 6/12 = 10.5. Location 3 is not registered and keeps its stored 3. The load sorts all four
  // by depth. The project is asked for three times for four samples, so the two samples of
  // location 1 share one lookup.
  EXPECT_EQ(depths, (std::vector<std::string>{"3", "4.5", "5.5", "10.5"}));
  EXPECT_EQ(asked, 3) << "each location once";
}

// The back end's name becomes the end of the test name. Where the database cannot be opened, SetUp
// skips the test with the reason.
INSTANTIATE_TEST_SUITE_P(Backends, MesdataDataTypeLoad, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

// ================================================================ without a database

TEST(MesdataDataTypes, ItemsAreFoundByDescriptorWhateverTheCase) {
  AddMeasurementDescriptionClasses();
  AddMesdataDataTypeClasses();
  auto description = MdtSource();
  auto set = TS_Stavix::CreateRoot<TSClass_MesdataDataTypes>();
  TSClass_MesdataDataType* wat = set->NeedMesdataDataType(*description->FindDataType(u"WAT"), true);
  // An item that exists is returned as it is, whatever the flag says; the flag matters when the
  // item is created, as the empty field list of OFS shows below.
  EXPECT_EQ(set->NeedMesdataDataType(*description->FindDataType(u"WAT"), false), wat);
  TSClass_MesdataDataType* ofs = set->NeedMesdataDataType(*description->FindDataType(u"OFS"), false);
  EXPECT_EQ(set->Count(), 2);
  auto complete = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  description->FindDataType(u"WAT")->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*complete,
                                                                           TDataTypeFieldListType::dtfltp_CompleteTable);
  EXPECT_EQ(wat->LoadedDataTypeTable->FieldDefs()->Count(), complete->Count());
  EXPECT_EQ(ofs->LoadedDataTypeTable->FieldDefs()->Count(), 0) << "no table structure asked for";
  EXPECT_EQ(set->FindMesdataDataType(u"wAt"), wat);
  EXPECT_EQ(set->FindMesdataDataType(u"XXX"), nullptr);
  // found, but not loaded
  EXPECT_EQ(set->FindLoadedMesdataDataType(u"WAT"), nullptr);
  EXPECT_FALSE(set->HasLoadedMesdataDataType(u"WAT"));
  // The flag alone decides whether an item counts as loaded; the table still has no records here.
  wat->StateLoaded = true;
  EXPECT_TRUE(set->HasLoadedMesdataDataType(u"wat"));

  // a copy takes the loaded records
  wat->LoadedDataTypeTable->AppendRecord()->SetValue(0, u"PRJ0010001PRB001");
  auto copy = TS_Stavix::CreateRoot<TSClass_MesdataDataType>();
  // The copy is checked after a record was added by hand, so both the record and its value must
  // have been carried over.
  copy->AssignRuntime(wat);
  EXPECT_EQ(copy->LoadedDataTypeTable->RecordCount(), 1);
  EXPECT_EQ(copy->LoadedDataTypeTable->GetRecord(0)->GetValue(0), u"PRJ0010001PRB001");
}

// The object to fill is passed in, and the 0 is the index of the field holding its class XML. With
// no record or an empty field the object keeps its state, so its name is still empty after the
// first two calls.
TEST(MesdataDataTypes, AnObjectIsTakenFromTheClassXMLOfTheFirstRecord) {
  AddMeasurementDescriptionClasses();
  AddMesdataDataTypeClasses();
  auto item = TS_Stavix::CreateRoot<TSClass_MesdataDataType>();
  item->LoadedDataTypeTable->FieldDefs()->AddField(u"XML", u"M", 0, 0);
  auto selector = TS_Stavix::CreateRoot<TSClass_Selector>();
  item->StavixClassNeeded(*selector, 0);  // no record: nothing
  EXPECT_EQ(selector->SelectorName(), u"");
  item->LoadedDataTypeTable->AppendRecord();
  item->StavixClassNeeded(*selector, 0);  // empty field: nothing
  auto stored = TS_Stavix::CreateRoot<TSClass_Selector>();
  stored->SetSelectorName(u"deep");
  item->LoadedDataTypeTable->GetRecord(0)->SetValue(0, stored->SaveToClassXMLString());
  item->StavixClassNeeded(*selector, 0);
  EXPECT_EQ(selector->SelectorName(), u"deep");
}

TEST(MesdataDataTypes, SelectorsListTheDescriptionsDataTypesAndTheirParameters) {
  AddMeasurementDescriptionClasses();
  auto& services = SelectorMeasurementServices();
  // The services are shared by the whole program, so they are saved before the registration and
  // put back at the end for the tests that follow.
  const TSelectorMeasurementServices saved = services;
  RegisterSelectorMeasurementServices();
  auto description = MdtSource();
  std::vector<String> entries;
  services.ComplexDataTypeEntries(*description, entries);
  std::vector<String> descriptors;
  // Each entry carries its descriptor in square brackets. The descriptors are cut out and sorted,
  // so the test does not depend on the order of the entries.
  for (const String& e : entries) descriptors.push_back(Ext_Str::ExtractBracketed(e, u'[', u']'));
  std::sort(descriptors.begin(), descriptors.end());
  EXPECT_EQ(descriptors, (std::vector<String>{u"OFN", u"OFS", u"WAT"}));

  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  // An unknown data type gives false and adds nothing to the tree, so the tree can be used again
  // for WAT.
  EXPECT_FALSE(services.AddDataTypeParameters(*description, u"XXX", *tree, nullptr));
  EXPECT_EQ(tree->GetItems()->Count(), 0);
  EXPECT_TRUE(services.AddDataTypeParameters(*description, u"WAT", *tree, nullptr));
  EXPECT_GT(tree->GetItems()->Count(), 0);
  // anything else than a description lists nothing
  entries.clear();
  services.ComplexDataTypeEntries(*tree, entries);
  EXPECT_TRUE(entries.empty());
  services = saved;
}

}  // namespace
}  // namespace stavix
