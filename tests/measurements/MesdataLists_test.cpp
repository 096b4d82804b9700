// The measurement data of one object and of many inventory ids: batched
// loading per project part (one read per data type and part, read from the
// SQL trace), the cache of loaded data types, the lookup by inventory id,
// the completion of a data-type list by its complex ancestors, collecting
// the detail records of master records, and inserting a master record with
// its details under new sample ids, on SQLite and PostgreSQL.
//
// One small fixture: a system description with the short-model data type
// SDM (PH, NOTE), the long-model data type LDM (TEMP, NOTE) and the complex
// data type CPX (DEPTH) with a group holding the sub data types CS1 (A1)
// and CS2 (B1), all of inventory type PRB.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <thread>

#include "ProjectTestSupport.h"
#include "MesTestDatabase.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "database/SDO_CORE_Trace.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MesdataData.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "measurements/TS_MesdataInvidList.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_Plausibility.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using MDT = TSClass_MeasurementDataType;

// The group descriptor is fixed to G01, so a data type gets this group once. A field of type N is
// set up with width 20 and two decimals, any other type with none; those decimals are why
// calculated values appear later as "7.00" while read ones appear as "7".
void MdAddGroup(MDT& dt, std::initializer_list<std::pair<const char16_t*, const char16_t*>> fields) {
  TSClass_MeasurementParameterGroup* g = dt.MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(u"G01");
  g->SetDisplayNameCLDefault(u"Values");
  for (const auto& [name, type] : fields)
    g->ParamDefs()->AddField(name, type, 20, String(type) == u"N" ? 2 : 0, name)->SetField_Grp(u"G01");
}

// The pointer answered is the entry just added to the list, so the caller can go on to hang
// parameter groups or sub data types on it.
MDT* MdAddType(TSClass_MeasurementDataTypes& list, const String& descriptor, uint32_t options) {
  MDT* dt = list.AddDataType();
  dt->SetDescriptor(descriptor);
  dt->SetDisplayNameCLDefault(u"Type " + descriptor);
  dt->SetOptions(options);
  return dt;
}

// Answers the inner data-type list of the new group, not the group, so that sub data types can be
// added straight to it. The cast holds because the class info handed to AddClassToCollection is
// that of the class cast to.
TSClass_MeasurementDataTypes& MdAddDataTypeGroup(MDT& dt, const String& guid) {
  auto* group = static_cast<TSClass_MeasurementDataTypeGroup*>(
      dt.MeasurementDataTypeGroups()->AddClassToCollection(TSClass_MeasurementDataTypeGroup::StaticClassInfo()));
  group->SetName(u"Details");
  group->SetGUID(guid);
  return *group->MeasurementDataTypes();
}

// Each call builds a new, independent tree. Tests that add rules or fields to one tree therefore
// leave the trees of other calls as they were.
StavixPtr<TSClass_MeasurementDescription> MdSource() {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  TSClass_MeasurementDataTypes& roots = *d->GetDataTypes();
  MdAddGroup(*MdAddType(roots, u"SDM", 0), {{u"PH", u"N"}, {u"NOTE", u"C"}});
  // kLDM is a bit number, not a mask, hence the shift before it is passed as options.
  MdAddGroup(*MdAddType(roots, u"LDM", 1u << MDT::kLDM), {{u"TEMP", u"N"}, {u"NOTE", u"C"}});
  MDT* cpx = MdAddType(roots, u"CPX", 0);
  MdAddGroup(*cpx, {{u"DEPTH", u"N"}});
  // CS1 and CS2 go into the list of this group, below CPX, and not into the roots. That nesting is
  // what makes CPX their master data type in the tests.
  TSClass_MeasurementDataTypes& details = MdAddDataTypeGroup(*cpx, u"{00000000-0000-0000-0000-000000000023}");
  MdAddGroup(*MdAddType(details, u"CS1", 0), {{u"A1", u"N"}});
  MdAddGroup(*MdAddType(details, u"CS2", 0), {{u"B1", u"N"}});
  TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->SetDisplayNameCLDefault(u"Sample");
  // Just the three root data types are named for PRB; the sub data types are reached through CPX.
  for (const char16_t* t : {u"SDM", u"LDM", u"CPX"}) prb->DataTypes()->AddString(t);
  return d;
}

// Builds ids with a four-digit location and a three-digit serial: "PRJ001", 7 gives
// PRJ0010007PRB001. The leading project name is the project part by which the loading batches its
// reads. The zero padding keeps text order equal to number order as long as the numbers fit their
// width.
std::string MdInvID(const char* project, int location, int serial = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%04dPRB%03d", project, location, serial);
  return buf;
}

// Keeps the order and the duplicates of the input, which the tests use to pass unsorted and
// repeated ids.
std::vector<String> MdIDs(std::initializer_list<std::string> ids) {
  std::vector<String> out;
  for (const std::string& id : ids) out.push_back(FromUtf8(id));
  return out;
}

// The statements of the SQL trace that match the pattern, whitespace collapsed.
size_t MdTraced(const std::string& pattern) {
  // Count while a trace is running, between StartSQLTrace and StopSQLTrace. If there are no trace
  // lines the answer is 0, which an expectation of zero statements could not tell from a real
  // result.
  size_t n = 0;
  const std::regex re(pattern);
  if (const std::vector<String>* lines = SQLTraceLines())
    for (const String& l : *lines)
      if (std::regex_search(std::regex_replace(ToUtf8(l), std::regex("\\s+"), " "), re)) ++n;
  return n;
}
// The \S* before the table name lets a prefix stand in front of it. The optional blank at the
// start is what remains of leading whitespace after collapsing.
size_t MdRegisterReads() { return MdTraced("^ ?SELECT .* FROM \\S*MES_MESREG"); }
// Counts reads of whatever table, so an expected 0 also rules out lookups outside the register.
size_t MdSelects() { return MdTraced("^ ?SELECT "); }

// Values come in record order. A null table gives an empty vector just like a table without
// records, so tests that need the difference check the pointer itself.
std::vector<std::string> MdColumn(const TSClass_Table* t, int field) {
  std::vector<std::string> out;
  if (t)
    for (int i = 0; i < t->RecordCount(); ++i) out.push_back(ToUtf8(t->GetRecord(i)->GetValue(field)));
  return out;
}

// The parameter is the name of the database backend. Each test starts with its own opened database
// holding the data types of MdSource but no samples.
class MesdataLists : public ::testing::TestWithParam<std::string> {
 protected:
  // The classes and the database services are registered first, because opening the database,
  // building the description and adding the data types to it come after and work with them.
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    AddMesdataDataTypeClasses();
    AddMesdataClasses();
    RegisterDatabaseMeasurementServices();
    std::string skip;
    // A backend that cannot be opened leaves db null and its reason in skip; the test is then
    // skipped instead of failed. TearDown still runs in that case, with db null.
    db = test::OpenMeasurementTestDatabase(GetParam(), "mesdata_lists", file_, skip);
    if (!db) GTEST_SKIP() << skip;
    source = MdSource();
    // Only root data types are added here. CS1 and CS2 come along inside CPX, and later calls of
    // Type for them rely on that.
    for (const char16_t* d : {u"SDM", u"LDM", u"CPX"})
      ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *source->FindDataType(d), 0, nullptr, {u"PRB"}));
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its own StopSQLTrace, so the trace is ended here as
    // well and cannot run on into the next test.
    StopSQLTrace();
    // The database is closed before its file is removed, as an open file cannot be deleted on
    // every platform. Without a file name there is nothing to remove.
    db.reset();
    if (!file_.empty()) fs::remove(file_);
  }

  // Looks in the description held by the database, not in source. The result is dereferenced
  // unchecked, so the descriptor must be one that SetUp added.
  const MDT& Type(const char16_t* d) const { return *MEASUREMENTS_DatabaseINV(*db)->FindDataType(d); }
  // Parameter fields are looked up by name because their position depends on the data type; the
  // fixed sample fields are addressed by number instead.
  int Field(const char16_t* d, const char16_t* name) const { return Type(d).FIELDDEFS_DATTYPE_FindFieldIndex(name); }

  // Inserts one sample and answers its sample id.
  int32_t Insert(const char16_t* d, const std::string& invID,
                 std::initializer_list<std::pair<const char16_t*, const char16_t*>> values = {},
                 const String& parent = String(), int32_t keepID = 0) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    // The complete field list is needed since the fixed fields in front are written by index: 0
    // inventory id, 1 inventory type, 2 sample id, 4 date, 6 id of the master sample.
    Type(d).FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, FromUtf8(invID));
    r->SetValue(1, u"PRB");
    r->SetValue(4, u"01.01.2020");
    // With keepID 0 the sample id stays unset and the insert assigns one. Any other value is
    // written here and must go together with the msop_KeepSMPID option below, which makes the
    // insert keep it.
    if (keepID) r->SetValue(2, SDO_IntText(keepID));
    // The master id is passed as text and is not checked here, so a test can store a detail whose
    // master does not exist.
    if (!parent.empty()) r->SetValue(6, parent);
    for (const auto& [field, value] : values) r->SetValue(Field(d, field), value);
    MEASUREMENTS_RecordAction(*db, Type(d), *r, keepID ? TMESSave::msop_KeepSMPID : 0, TExeCmdAction::tecmd_insert);
    // The insert writes the assigned sample id back into the record, which is why it can be read
    // after the action.
    return r->GetValueInt(2);
  }

  std::string file_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_MeasurementDescription> source;
};

// ================================================================ loading by inventory ids

TEST_P(MesdataLists, OneReadPerDataTypeAndProjectPartAndRecordsGoToTheirIds) {
  // a1 and a2 share the project part PRJ001 while b1 is alone in PRJ002, so three ids make two
  // parts.
  const std::string a1 = MdInvID("PRJ001", 1), a2 = MdInvID("PRJ001", 2), b1 = MdInvID("PRJ002", 1);
  Insert(u"SDM", a1, {{u"PH", u"7.1"}});
  Insert(u"SDM", a2, {{u"PH", u"6.2"}});
  Insert(u"SDM", a1, {{u"PH", u"7.3"}});
  Insert(u"SDM", b1, {{u"PH", u"5.4"}});
  Insert(u"LDM", b1, {{u"TEMP", u"11.5"}});
  struct Case {
    std::vector<String> dataTypes;
    size_t registerReads;
  };
  // The expected reads are known data types times parts: 1 x 2 = 2 for SDM, 2 x 2 = 4 for SDM and
  // LDM, and again 2 when XYZ drops out.
  const std::vector<Case> cases = {
      {{u"SDM"}, 2},              // one per project part
      {{u"SDM", u"LDM"}, 4},      // one per data type and part
      {{u"SDM", u"XYZ"}, 2},      // an unknown descriptor is skipped
  };
  for (const Case& c : cases) {
    // Each case takes a new list; a reused one would already hold SDM and its read count would be
    // too low.
    auto owned = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
    StartSQLTrace();
    // The ids are passed as a1, b1, a2 on purpose. In this order the parts are interleaved, and
    // the order check below would fail if the list simply kept the order of the call.
    owned->LoadDataGraphic(*db, MdIDs({a1, b1, a2}), c.dataTypes, 0, String());
    EXPECT_EQ(MdRegisterReads(), c.registerReads) << ToUtf8(c.dataTypes.back());
    StopSQLTrace();
    const int ph = Field(u"SDM", u"PH");
    EXPECT_EQ(MdColumn(owned->GetTableData(FromUtf8(a1), u"SDM"), ph), (std::vector<std::string>{"7.1", "7.3"}));
    EXPECT_EQ(MdColumn(owned->GetTableData(FromUtf8(a2), u"SDM"), ph), (std::vector<std::string>{"6.2"}));
    EXPECT_EQ(MdColumn(owned->GetTableData(FromUtf8(b1), u"SDM"), ph), (std::vector<std::string>{"5.4"}));
    // Field 0 of each record must name the id it was filed under, which proves the batch was split
    // correctly among a1 and a2.
    for (const std::string& id : {a1, a2, b1})
      for (const std::string& inv : MdColumn(owned->GetTableData(FromUtf8(id), u"SDM"), 0)) EXPECT_EQ(inv, id);
    // the list stands in inventory-id order
    ASSERT_EQ(owned->Invids().Count(), 3);
    EXPECT_EQ(ToUtf8(owned->Invids().At(0)->MesdataDataINVID()), a1);
    EXPECT_EQ(ToUtf8(owned->Invids().At(2)->MesdataDataINVID()), b1);
  }
}

// Covers the cache of a list: what a first call loads, with or without records, is kept until
// UnloadData.
TEST_P(MesdataLists, ASecondCallReadsNothingAndAnIdListedTwiceIsOneItem) {
  const std::string a1 = MdInvID("PRJ001", 1);
  Insert(u"SDM", a1, {{u"PH", u"7.1"}});
  Insert(u"SDM", a1, {{u"PH", u"7.2"}});
  auto list = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  // The same id twice must not double the records either: the two stored samples stay two, not
  // four.
  list->LoadDataGraphic(*db, MdIDs({a1, a1}), {u"SDM", u"LDM"}, 0, String());
  ASSERT_EQ(list->Invids().Count(), 1);
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"SDM")->RecordCount(), 2);

  StartSQLTrace();
  // The last argument differs from the first call. The data types still count as loaded, LDM
  // included although it has no records, so not one SELECT is expected.
  list->LoadDataGraphic(*db, MdIDs({a1}), {u"SDM", u"LDM"}, 0, u"metric");
  EXPECT_EQ(MdSelects(), 0) << "loaded data types are never read again";
  StopSQLTrace();
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"SDM")->RecordCount(), 2);

  // another letter case finds the item; the data type without records is
  // loaded with an empty table; one never asked for has no table at all
  std::string lower = a1;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  EXPECT_EQ(list->GetInvid(FromUtf8(lower)), list->Invids().At(0));
  TSClass_MesdataDataType* ldm = list->GetInvid(FromUtf8(a1))->GetMesdataDataTypes()->FindMesdataDataType(u"LDM");
  ASSERT_NE(ldm, nullptr);
  EXPECT_TRUE(ldm->StateLoaded);
  EXPECT_EQ(ldm->LoadedDataTypeTable->RecordCount(), 0);
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"CPX"), nullptr);
  EXPECT_EQ(list->GetTableData(u"PRJ0090001PRB001", u"SDM"), nullptr);

  // UnloadData drops the items themselves, not just their tables, so the load after it starts from
  // an empty list.
  list->UnloadData();
  EXPECT_EQ(list->Invids().Count(), 0);

  // without table structures the records still reach their id
  list->LoadDataGraphic(*db, MdIDs({a1}), {u"SDM"},
                        InvIDListLoadOption(TInvIDList_LoadOption::ivllo_WithoutTableStructures), String());
  // The table exists and holds both records although its field list is empty; the record count
  // must therefore not be taken from the structure.
  ASSERT_NE(list->GetTableData(FromUtf8(a1), u"SDM"), nullptr);
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"SDM")->FieldDefs()->Count(), 0);
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"SDM")->RecordCount(), 2);
}

// Shows that cancelling works at the border of project parts: a part already read stays loaded,
// and a part not started is not marked as loaded, so a repeated call fetches it.
TEST_P(MesdataLists, ACancelledLoadKeepsTheIdsUnloadedForALaterCall) {
  const std::string a1 = MdInvID("PRJ001", 1), b1 = MdInvID("PRJ002", 1);
  Insert(u"SDM", a1, {{u"PH", u"7.1"}});
  Insert(u"SDM", b1, {{u"PH", u"5.4"}});
  auto list = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  // cancelled after the first project part was read
  int polls = 0;
  bool cancelled = false;
  // The callback looks into the list being loaded and asks for the stop as soon as a1 has records,
  // that is, once PRJ001 has been read and before PRJ002. It captures local variables by reference
  // and must not be called after this test ends.
  list->Cancel = [&] {
    ++polls;
    if (list->GetTableData(FromUtf8(a1), u"SDM") && list->GetTableData(FromUtf8(a1), u"SDM")->RecordCount() > 0)
      cancelled = true;
    return cancelled;
  };
  list->LoadDataGraphic(*db, MdIDs({a1, b1}), {u"SDM"}, 0, String());
  EXPECT_GT(polls, 0);
  ASSERT_NE(list->GetInvid(FromUtf8(a1)), nullptr);
  EXPECT_TRUE(list->GetInvid(FromUtf8(a1))->GetMesdataDataTypes()->HasLoadedMesdataDataType(u"SDM"));
  EXPECT_EQ(list->GetTableData(FromUtf8(b1), u"SDM"), nullptr) << "the second part was not started";

  // Without clearing it the second load would be cancelled again at once, because a1 still has its
  // records.
  list->Cancel = nullptr;
  StartSQLTrace();
  list->LoadDataGraphic(*db, MdIDs({a1, b1}), {u"SDM"}, 0, String());
  // PRJ001 is served from the list, so one data type times one remaining part leaves one read.
  EXPECT_EQ(MdRegisterReads(), 1u) << "only the part not loaded yet";
  StopSQLTrace();
  EXPECT_EQ(MdColumn(list->GetTableData(FromUtf8(b1), u"SDM"), Field(u"SDM", u"PH")), (std::vector<std::string>{"5.4"}));
}

TEST_P(MesdataLists, ComplexSubDataTypesLoadTheirMastersAndTheCopyKeepsTheRecords) {
  const std::string a1 = MdInvID("PRJ001", 1);
  const int32_t master = Insert(u"CPX", a1, {{u"DEPTH", u"2.5"}});
  // The detail is tied to its master by storing the master's sample id as text in the parent
  // field.
  Insert(u"CS1", a1, {{u"A1", u"1"}}, SDO_IntText(master));
  auto list = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  // Only CS1 is asked for. The option brings in its master data type CPX too, but not the sibling
  // CS2, which stays without a table.
  list->LoadDataGraphic(*db, MdIDs({a1}), {u"CS1"},
                        InvIDListLoadOption(TInvIDList_LoadOption::ivllo_LoadComplexSubDatTypes), String());
  ASSERT_NE(list->GetTableData(FromUtf8(a1), u"CPX"), nullptr);
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"CPX")->RecordCount(), 1);
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"CS1")->RecordCount(), 1);
  EXPECT_EQ(list->GetTableData(FromUtf8(a1), u"CS2"), nullptr);

  auto copy = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
  // The copy gets items of its own, as the pointer comparison below shows, while the loaded
  // records are still found in it.
  copy->AssignRuntime(list.get());
  ASSERT_EQ(copy->Invids().Count(), 1);
  EXPECT_NE(copy->Invids().At(0), list->Invids().At(0));
  ASSERT_NE(copy->GetTableData(FromUtf8(a1), u"CS1"), nullptr);
  EXPECT_EQ(copy->GetTableData(FromUtf8(a1), u"CS1")->RecordCount(), 1);
}

// ================================================================ one object: complex trees

TEST_P(MesdataLists, LoadingATreeReadsEachDataTypeOnce) {
  const std::string a1 = MdInvID("PRJ001", 1);
  const int32_t master = Insert(u"CPX", a1, {{u"DEPTH", u"2.5"}});
  Insert(u"CS2", a1, {{u"B1", u"4"}}, SDO_IntText(master));
  auto data = TS_Stavix::CreateRoot<TSClass_MesdataData>();
  data->SetMesdataDataINVID(FromUtf8(a1));
  EXPECT_FALSE(data->COMPLEX_DataTypeLoaded(Type(u"CPX")));
  // The call answers false both after a complete load and, further down, when there was nothing to
  // load. The result alone does not tell that data is present, hence the separate
  // COMPLEX_DataTypeLoaded check.
  EXPECT_FALSE(data->COMPLEX_LoadSubDataTypes(*db, Type(u"CPX"), FromUtf8(a1), 0, TUnitConversionType::uvc_NoConversion));
  EXPECT_TRUE(data->COMPLEX_DataTypeLoaded(Type(u"CPX")));
  StartSQLTrace();
  EXPECT_FALSE(data->COMPLEX_LoadSubDataTypes(*db, Type(u"CPX"), FromUtf8(a1), 0, TUnitConversionType::uvc_NoConversion));
  // All data types of the tree count as loaded, including CS1, for which no sample was stored, so
  // the second call needs no read.
  EXPECT_EQ(MdSelects(), 0);
  StopSQLTrace();
  // Goes from the CS2 record by its parent id to the CPX record in the loaded tables and answers
  // that record's inventory id. Both tables must be loaded for this.
  EXPECT_EQ(ToUtf8(data->COMPLEX_GetMasterRecordINVID(
                Type(u"CS2"), *data->GetMesdataDataTypes()->FindMesdataDataType(u"CS2")->LoadedDataTypeTable->GetRecord(0))),
            a1);
  // Unloading by the root alone is enough to make the whole tree count as not loaded.
  data->COMPLEX_UnloadSubDataTypes(Type(u"CPX"));
  EXPECT_FALSE(data->COMPLEX_DataTypeLoaded(Type(u"CPX")));
  // a data type without sub data types loads nothing here
  EXPECT_FALSE(data->COMPLEX_LoadSubDataTypes(*db, Type(u"SDM"), FromUtf8(a1), 0, TUnitConversionType::uvc_NoConversion));
  EXPECT_EQ(data->GetMesdataDataTypes()->FindMesdataDataType(u"SDM"), nullptr);
}

// The sample ids and master ids of the stored samples of a data type, in id order.
std::vector<std::pair<std::string, std::string>> MdStored(TPJO_Database& db, const MDT& type, const std::string& invID) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  // Reads from the database into a new table, independent of what a TSClass_MesdataData object
  // holds in memory.
  EXPECT_TRUE(MEASUREMENTS_LoadDataType(db, std::vector<String>{FromUtf8(invID)}, type, nullptr, nullptr, 0, 0, *t));
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < t->RecordCount(); ++i)
    out.push_back({ToUtf8(t->GetRecord(i)->GetValue(2)), ToUtf8(t->GetRecord(i)->GetValue(6))});
  // The pairs are sorted as text, which equals id order only while the ids have the same number of
  // digits, as 500 to 502 do.
  std::sort(out.begin(), out.end());
  return out;
}

// Copies a loaded master with two details to another inventory id, once with the master itself and
// once with the details alone under a given master id.
TEST_P(MesdataLists, AMasterWithItsDetailsIsInsertedUnderCountedDownIds) {
  const std::string from = MdInvID("PRJ001", 1), to = MdInvID("PRJ001", 7);
  const int32_t master = Insert(u"CPX", from, {{u"DEPTH", u"2.5"}});
  Insert(u"CS1", from, {{u"A1", u"1"}}, SDO_IntText(master));
  Insert(u"CS1", from, {{u"A1", u"2"}}, SDO_IntText(master));
  // This sample is stored under a third inventory id and is never deleted in the test, so it keeps
  // 499 as the highest used id for both cases.
  Insert(u"SDM", MdInvID("PRJ001", 9), {}, String(), 499);  // the next sample id is 500

  struct Case {
    TMESInsertDetailRecordOptions options;
    int32_t posted;
    std::vector<std::pair<std::string, std::string>> cpx, cs1;
  };
  const auto without = InsertDetailRecordOption(TMESInsertDetailRecordOption::midro_WithoutRootRecord);
  const auto add = InsertDetailRecordOption(TMESInsertDetailRecordOption::midro_AddToMesdataDataType);
  // In the first case one master and two details need three ids: the master takes the top one,
  // 502, and the details 501 and 500 below it, pointing to 502. In the second the master is left
  // out, so two ids suffice, and the posted 77 becomes the parent of both details.
  const std::vector<Case> cases = {
      {add, 0, {{"502", ""}}, {{"500", "502"}, {"501", "502"}}},
      {without, 77, {}, {{"500", "77"}, {"501", "77"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posted);
    auto data = TS_Stavix::CreateRoot<TSClass_MesdataData>();
    data->SetMesdataDataINVID(FromUtf8(from));
    ASSERT_FALSE(data->COMPLEX_LoadSubDataTypes(*db, Type(u"CPX"), FromUtf8(from), 0, TUnitConversionType::uvc_NoConversion));
    TSClass_Record& root = *data->GetMesdataDataTypes()->FindMesdataDataType(u"CPX")->LoadedDataTypeTable->GetRecord(0);
    TComplexDataTypeRecordReferences refs;
    data->COMPLEX_CollectSubDataTypeRecords(Type(u"CPX"), root, refs);
    // The total counts the collected details only; the root record is passed separately and not
    // included.
    ASSERT_EQ(refs.TotalRecordCount, 2);
    // The copy goes through a second object, so the records added to loaded tables can be counted
    // without the source's own two details.
    auto target = TS_Stavix::CreateRoot<TSClass_MesdataData>();
    target->SetMesdataDataINVID(FromUtf8(to));
    target->COMPLEX_InsertComplexDataTypeRecords(*db, Type(u"CPX"), root, refs, FromUtf8(to), c.options, c.posted);
    EXPECT_EQ(MdStored(*db, Type(u"CPX"), to), c.cpx);
    EXPECT_EQ(MdStored(*db, Type(u"CS1"), to), c.cs1);
    if (c.options & add) {
      EXPECT_EQ(target->GetMesdataDataTypes()->FindMesdataDataType(u"CS1")->LoadedDataTypeTable->RecordCount(), 2);
    }
    // the next case starts from the same free id again
    for (const char16_t* d : {u"CS1", u"CPX"}) {
      // Both data types are emptied again, details before masters. With 500 to 502 gone, 499 is
      // the highest id once more and the next case can expect the same numbers.
      auto stored = TS_Stavix::CreateRoot<TSClass_Table>();
      ASSERT_TRUE(MEASUREMENTS_LoadDataType(*db, std::vector<String>{FromUtf8(to)}, Type(d), nullptr, nullptr, 0, 0, *stored));
      for (int i = 0; i < stored->RecordCount(); ++i)
        MEASUREMENTS_RecordAction(*db, Type(d), *stored->GetRecord(i), 0, TExeCmdAction::tecmd_delete);
    }
  }
}

// The insert of master and details must work as one unit, both in the database and in the loaded
// tables.
TEST_P(MesdataLists, AFailedDetailInsertLeavesNoPartOfTheCopy) {
  const std::string from = MdInvID("PRJ001", 1), to = MdInvID("PRJ001", 7);
  const int32_t master = Insert(u"CPX", from, {{u"DEPTH", u"2.5"}});
  Insert(u"CS1", from, {{u"A1", u"1"}}, SDO_IntText(master));
  auto data = TS_Stavix::CreateRoot<TSClass_MesdataData>();
  ASSERT_FALSE(data->COMPLEX_LoadSubDataTypes(*db, Type(u"CPX"), FromUtf8(from), 0, TUnitConversionType::uvc_NoConversion));
  TSClass_Record& root = *data->GetMesdataDataTypes()->FindMesdataDataType(u"CPX")->LoadedDataTypeTable->GetRecord(0);
  TComplexDataTypeRecordReferences refs;
  data->COMPLEX_CollectSubDataTypeRecords(Type(u"CPX"), root, refs);
  // Removing the table for CS1's values after the records were collected leaves the collecting
  // intact and makes only the insert of the detail fail.
  db->DropTableInDB(db->SDO_GetPrefixTabName(u"MES_CS1TAB01"));
  EXPECT_ANY_THROW(data->COMPLEX_InsertComplexDataTypeRecords(
      *db, Type(u"CPX"), root, refs, FromUtf8(to),
      InsertDetailRecordOption(TMESInsertDetailRecordOption::midro_AddToMesdataDataType), 0));
  // No CPX sample may be left under the target id, even though CPX's own tables are intact.
  EXPECT_TRUE(MdStored(*db, Type(u"CPX"), to).empty());
  // The one record is the source master loaded before; a second one would be a copy added in
  // memory although the insert failed.
  EXPECT_EQ(data->GetMesdataDataTypes()->FindMesdataDataType(u"CPX")->LoadedDataTypeTable->RecordCount(), 1)
      << "nothing is added to the loaded tables";
}

// Runs each test of the suite once per backend and uses the backend name as the suffix of the test
// name, which must therefore consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, MesdataLists, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

// ================================================================ rules of records

// The system description: CPX read-only when deeper than 5 m, an error rule
// on CPX, and formulas that set CS2's B1 to 7 and CPX's DEPTH to 3.
StavixPtr<TSClass_MeasurementDescription> MdSystemWithRules() {
  // The rules are added to a new tree and not to the one stored in the database, so they take
  // effect only through the system description hook set by the fixture.
  auto d = MdSource();
  MDT& cpx = *d->FindDataType(u"CPX");
  // A formula states what is plausible, and the rule applies when it is false. With "$CPX:DEPTH$
  // <= 5" a depth of 7 makes the record read-only and a depth of 1 does not.
  auto rule = [&cpx](const String& name, const String& condition, TPlausiType type) {
    TSClass_Plausibility* r = cpx.Plausibilities()->AddRule();
    r->SetName(name);
    r->SetFormula(condition);
    // The field reference between the dollar signs is replaced by the record's value, so the rule
    // "too deep" reports "too deep 12" for a depth of 12.
    r->SetMessageMacro(name + u" $CPX:DEPTH$");
    r->SetPlausiType(type);
    r->SetPlausiEnabled(true);
    r->SetPlausiMode(TPlausiMode::pm_Plausible);
  };
  rule(u"locked", u"$CPX:DEPTH$ <= 5", TPlausiType::pt_RecordReadOnly);
  rule(u"too deep", u"$CPX:DEPTH$ <= 10", TPlausiType::pt_Error);
  // Overwriting is switched on because the samples in the tests already have a value in the
  // destination field, for example 4 in B1, that the result has to replace.
  auto formula = [](MDT& dt, const String& formel, const String& destination) {
    TSClass_CalcFormula* f = dt.CalcFormulas()->AddFormula(u"F1", formel, destination);
    f->SetActive(true);
    f->SetOverwrite(true);
  };
  // Multiplying by 0 makes the result independent of the old value: 4*0+7 is 7, and 7*0+7 is 7
  // again. A second run thus changes nothing, which the test for needless saving depends on.
  formula(*d->FindDataType(u"CS2"), u"$CS2:B1$*0+7", u"B1");
  formula(cpx, u"$CPX:DEPTH$*0+3", u"DEPTH");
  return d;
}

// Adds the system description with rules and an object for one inventory id to the database
// fixture. The rules are reached through a global hook, while Type still answers the data types of
// the database.
class MesdataRules : public MesdataLists {
 protected:
  void SetUp() override {
    MesdataLists::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
    // tested here before anything builds on an open database.
    if (IsSkipped() || HasFatalFailure()) return;
    system = MdSystemWithRules();
    // The hook is global and captures this fixture, so it is valid only until TearDown clears it.
    MeasurementDescriptionHooks().SystemDescription = [this]() -> IMeasurementDescription* { return system.get(); };
    data = TS_Stavix::CreateRoot<TSClass_MesdataData>();
    data->SetMesdataDataINVID(FromUtf8(kInv));
  }
  void TearDown() override {
    // Cleared before the fixture and its system description are destroyed; otherwise later tests
    // would call into a dead object.
    MeasurementDescriptionHooks().SystemDescription = nullptr;
    MesdataLists::TearDown();
  }
  // Dereferences the lookup unchecked, so LoadTree must have run first.
  TSClass_Table& Loaded(const char16_t* d) {
    return *data->GetMesdataDataTypes()->FindMesdataDataType(d)->LoadedDataTypeTable;
  }
  void LoadTree() {
    ASSERT_FALSE(data->COMPLEX_LoadSubDataTypes(*db, Type(u"CPX"), FromUtf8(kInv), 0, TUnitConversionType::uvc_NoConversion));
  }
  // Initialised with the object and so already set when SetUp hands it to data.
  const std::string kInv = MdInvID("PRJ001", 1);
  StavixPtr<TSClass_MeasurementDescription> system;
  StavixPtr<TSClass_MesdataData> data;
};

// Tests the read-only rule with its stored answer, and after it the error rule, which is evaluated
// through ValidateRecordContent.
TEST_P(MesdataRules, TheReadOnlyTestRunsOncePerRecord) {
  Insert(u"CPX", kInv, {{u"DEPTH", u"7"}});
  Insert(u"CPX", kInv, {{u"DEPTH", u"1"}});
  LoadTree();
  TSClass_Table& cpx = Loaded(u"CPX");
  const int depth = Field(u"CPX", u"DEPTH");
  struct Case {
    int record;
    bool readOnly;
  };
  for (const Case& c : std::vector<Case>{{0, true}, {1, false}}) {
    TSClass_Record& r = *cpx.GetRecord(c.record);
    EXPECT_EQ(data->RecordHasReadOnlyCondition(*db, &Type(u"CPX"), r), c.readOnly) << c.record;
    // the answer is kept: a changed value is not evaluated again
    r.SetValue(depth, c.readOnly ? u"1" : u"7");
    EXPECT_EQ(data->RecordHasReadOnlyCondition(*db, &Type(u"CPX"), r), c.readOnly) << c.record;
  }
  // Without a data type the answer is false, even for record 0, whose stored state is read-only.
  EXPECT_FALSE(data->RecordHasReadOnlyCondition(*db, nullptr, *cpx.GetRecord(0)));
  // a data type without read-only rules
  TSClass_Record& fresh = *cpx.GetRecord(1);
  // The stored state has to be reset, or the call would answer from it and never look at CS1's
  // rules. With no rule present the result is false and is stored like an evaluated one.
  fresh.RecordReadOnlyType = TRecordReadOnlyType::rroyt_NotCalculated;
  EXPECT_FALSE(data->RecordHasReadOnlyCondition(*db, &Type(u"CS1"), fresh));
  EXPECT_EQ(fresh.RecordReadOnlyType, TRecordReadOnlyType::rroyt_ReadOnlyConditionFalse);

  TTS_ValidInfo info;
  // 12 is above the limit of 10 in the error rule, so the record is invalid and the message
  // carries the value.
  cpx.GetRecord(0)->SetValue(depth, u"12");
  data->ValidateRecordContent(*db, Type(u"CPX"), *cpx.GetRecord(0), info);
  EXPECT_FALSE(info.IsValid);
  EXPECT_NE(info.ErrorMessage.find(u"too deep 12"), String::npos) << ToUtf8(info.ErrorMessage);
  TTS_ValidInfo untouched;
  // The same record checked as CS1 meets no rules, and the info object keeps its valid state.
  data->ValidateRecordContent(*db, Type(u"CS1"), *cpx.GetRecord(0), untouched);
  EXPECT_TRUE(untouched.IsValid);
}

// Runs the formulas in both directions over loaded records: from a master to its own details, then
// from a detail's key to its master.
TEST_P(MesdataRules, RecalculationRunsDownToDetailsAndUpToMasters) {
  const int32_t master = Insert(u"CPX", kInv, {{u"DEPTH", u"1"}});
  Insert(u"CS2", kInv, {{u"B1", u"4"}}, SDO_IntText(master));
  // This detail has the same inventory id but parent 999, so it must keep its 5 when the other
  // master's details are calculated.
  Insert(u"CS2", kInv, {{u"B1", u"5"}}, u"999");  // another master's detail
  LoadTree();
  const int b1 = Field(u"CS2", u"B1"), depth = Field(u"CPX", u"DEPTH");

  data->COMPLEX_CalculateDetailRecords(*db, Type(u"CPX"), *Loaded(u"CPX").GetRecord(0), TUnitType::tuc_original);
  EXPECT_EQ(data->CalculatedDataTypes, (std::set<String>{u"CS2"}));
  // The calculated value is formatted with the field's two decimals as "7.00"; the untouched one
  // keeps the text it was loaded with.
  EXPECT_EQ(MdColumn(&Loaded(u"CS2"), b1), (std::vector<std::string>{"7.00", "5"}));
  auto stored = TS_Stavix::CreateRoot<TSClass_Table>();
  // A new read from the database shows what was saved. The number comes back there as "7", without
  // the decimals of the in-memory text.
  ASSERT_TRUE(MEASUREMENTS_LoadDataType(*db, std::vector<String>{FromUtf8(kInv)}, Type(u"CS2"), nullptr, nullptr, 0, 0, *stored));
  std::vector<std::string> values = MdColumn(stored.get(), b1);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"5", "7"})) << "the changed detail is saved";

  // a run that changes nothing saves nothing
  data->CalculatedDataTypes.clear();
  StartSQLTrace();
  data->COMPLEX_CalculateDetailRecords(*db, Type(u"CPX"), *Loaded(u"CPX").GetRecord(0), TUnitType::tuc_original);
  EXPECT_EQ(MdTraced("^ ?(UPDATE|INSERT|DELETE) "), 0u);
  StopSQLTrace();
  EXPECT_TRUE(data->CalculatedDataTypes.empty());

  // up: the detail's master takes its formula and is saved
  data->COMPLEX_CalculateMasterRecords(*db, Type(u"CS2"), SDO_IntText(master), TUnitType::tuc_original);
  EXPECT_EQ(data->CalculatedDataTypes, (std::set<String>{u"CPX"}));
  EXPECT_EQ(ToUtf8(Loaded(u"CPX").GetRecord(0)->GetValue(depth)), "3.00");
  EXPECT_EQ(data->CalcFormulasResults()->Count(), 1);
  // no master for an empty key or a root data type
  data->CalculatedDataTypes.clear();
  // Neither call has a master to find: the first has no key, and for the second CPX is itself a
  // root, so its own id leads nowhere.
  data->COMPLEX_CalculateMasterRecords(*db, Type(u"CS2"), String(), TUnitType::tuc_original);
  data->COMPLEX_CalculateMasterRecords(*db, Type(u"CPX"), SDO_IntText(master), TUnitType::tuc_original);
  EXPECT_TRUE(data->CalculatedDataTypes.empty());
}

// Contrasts the run over a master's details, which leaves out read-only records, with the
// calculation of a single record, which does not.
TEST_P(MesdataRules, AReadOnlyDetailIsNotRecalculated) {
  const int32_t master = Insert(u"CPX", kInv, {{u"DEPTH", u"1"}});
  Insert(u"CS2", kInv, {{u"B1", u"4"}}, SDO_IntText(master));
  LoadTree();
  // The state is set by hand because CS2 has no read-only rule; a stored answer is used as it is.
  Loaded(u"CS2").GetRecord(0)->RecordReadOnlyType = TRecordReadOnlyType::rroyt_ReadOnlyConditionTrue;
  data->COMPLEX_CalculateDetailRecords(*db, Type(u"CPX"), *Loaded(u"CPX").GetRecord(0), TUnitType::tuc_original);
  EXPECT_TRUE(data->CalculatedDataTypes.empty());
  EXPECT_EQ(MdColumn(&Loaded(u"CS2"), Field(u"CS2", u"B1")), (std::vector<std::string>{"4"}));
  // a single record is calculated, not saved
  data->COMPLEX_CalculateSingleRecord(*db, Type(u"CS2"), *Loaded(u"CS2").GetRecord(0), TUnitType::tuc_original, false);
  EXPECT_EQ(MdColumn(&Loaded(u"CS2"), Field(u"CS2", u"B1")), (std::vector<std::string>{"7.00"}));
  EXPECT_EQ(Loaded(u"CS2").GetRecord(0)->RecordState(), TRecordState::trst_update);
  EXPECT_EQ(data->CalcFormulasResults()->Count(), 1);
}

// Needed in addition to the one for MesdataLists, since a derived fixture forms a suite of its
// own; the tests of the base suite are not repeated here.
INSTANTIATE_TEST_SUITE_P(Backends, MesdataRules, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

// ================================================================ without a database

class MesdataInMemory : public ::testing::Test {
 protected:
  // No database is opened: the description comes straight from MdSource, and the loaded tables are
  // filled by hand.
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    AddMesdataDataTypeClasses();
    AddMesdataClasses();
    description = MdSource();
    data = TS_Stavix::CreateRoot<TSClass_MesdataData>();
    data->SetMesdataDataINVID(u"PRJ0010001PRB001");
  }
  const MDT& Type(const char16_t* d) const { return *description->FindDataType(d); }
  // Loaded records of a data type: SMPID and PARSMPID each.
  TSClass_MesdataDataType& Loaded(const char16_t* d, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
    // Creates the entry with its table if it is missing, so each data type can be filled without a
    // load.
    TSClass_MesdataDataType& m = *data->GetMesdataDataTypes()->NeedMesdataDataType(Type(d), true);
    for (const auto& [smp, par] : rows) {
      TSClass_Record* r = m.LoadedDataTypeTable->AppendRecord();
      r->SetValue(0, u"PRJ0010001PRB001");
      r->SetValue(2, smp);
      r->SetValue(6, par);
    }
    // Set by hand as no load has run. An empty row list therefore still gives a loaded data type,
    // which the tests of the tree state use.
    m.StateLoaded = true;
    return m;
  }
  StavixPtr<TSClass_MeasurementDescription> description;
  StavixPtr<TSClass_MesdataData> data;
};

TEST_F(MesdataInMemory, DetailRecordsAreCollectedByTheTextOfTheMasterId) {
  Loaded(u"CPX", {{u"12", u""}});
  // Master ids are compared as text: "012" is not "12" and "13" is another master, so of the three
  // records only "20" belongs to the master.
  Loaded(u"CS1", {{u"20", u"12"}, {u"21", u"012"}, {u"22", u"13"}});
  Loaded(u"CS2", {{u"30", u"12"}});
  TComplexDataTypeRecordReferences refs;
  // The old text is there to show that the collection replaces the message instead of appending to
  // it.
  refs.InfoMsg = u"old";
  data->COMPLEX_CollectSubDataTypeRecords(
      Type(u"CPX"), *data->GetMesdataDataTypes()->FindMesdataDataType(u"CPX")->LoadedDataTypeTable->GetRecord(0), refs);
  ASSERT_EQ(refs.Count(), 2);
  EXPECT_EQ(refs.TotalRecordCount, 2);
  // Looking up a data type in the references ignores letter case, unlike the completion of a
  // data-type list further down.
  ASSERT_EQ(refs.FindDataType(u"cs1")->RecordReferences.size(), 1u) << "a leading zero is another text";
  EXPECT_EQ(ToUtf8(refs.FindDataType(u"CS1")->RecordReferences[0]->GetValue(2)), "20");
  EXPECT_EQ(refs.FindDataType(u"CS2")->RecordReferences.size(), 1u);
  EXPECT_EQ(ToUtf8(refs.InfoMsg), "Type CS1: 1 Records\r\nType CS2: 1 Records\r\n");
  EXPECT_EQ(refs.FindDataType(u"XYZ"), nullptr);
}

TEST_F(MesdataInMemory, ASubDataTypeWithoutLoadedDataStopsTheCollection) {
  Loaded(u"CPX", {{u"12", u""}});
  // CS2 has a matching record, yet nothing is collected, because the run ends at CS1 and does not
  // skip ahead to the next sub data type.
  Loaded(u"CS2", {{u"30", u"12"}});  // CS1, the first, has no loaded data
  TComplexDataTypeRecordReferences refs;
  data->COMPLEX_CollectSubDataTypeRecords(
      Type(u"CPX"), *data->GetMesdataDataTypes()->FindMesdataDataType(u"CPX")->LoadedDataTypeTable->GetRecord(0), refs);
  EXPECT_EQ(refs.Count(), 0);
  EXPECT_EQ(refs.TotalRecordCount, 0);
}

// A tree counts as loaded only when its root and each of its sub data types are loaded, with or
// without records. The second half looks up masters in memory.
TEST_F(MesdataInMemory, LoadedStateOfATreeAndMasterLookups) {
  struct Case {
    std::vector<const char16_t*> loaded;
    const char16_t* root;
    bool expected;
  };
  const std::vector<Case> cases = {
      {{}, u"CPX", false},
      {{u"SDM"}, u"SDM", true},  // no sub data types: the root alone
      {{u"CPX"}, u"CPX", false},
      {{u"CPX", u"CS1"}, u"CPX", false},
      {{u"CPX", u"CS1", u"CS2"}, u"CPX", true},
  };
  for (const Case& c : cases) {
    // Drops the tables of the previous case, which would otherwise make a later tree look more
    // complete than its list says.
    data->GetMesdataDataTypes()->FreeAll();
    for (const char16_t* d : c.loaded) Loaded(d, {});
    EXPECT_EQ(data->COMPLEX_DataTypeLoaded(Type(c.root)), c.expected) << c.loaded.size();
  }
  data->GetMesdataDataTypes()->FreeAll();
  Loaded(u"CPX", {{u"12", u""}, {u"14", u""}});
  // The first record has the existing master 14, the second names 99, for which no CPX record is
  // loaded.
  Loaded(u"CS1", {{u"20", u"14"}, {u"21", u"99"}});
  const TSClass_Table& cs1 = *data->GetMesdataDataTypes()->FindMesdataDataType(u"CS1")->LoadedDataTypeTable;
  ASSERT_NE(data->COMPLEX_GetMasterRecord(Type(u"CPX"), u"14"), nullptr);
  EXPECT_EQ(ToUtf8(data->COMPLEX_GetMasterRecord(Type(u"CPX"), u"14")->GetValue(2)), "14");
  EXPECT_EQ(data->COMPLEX_GetMasterRecord(Type(u"CPX"), u"13"), nullptr);
  // CS2 has no loaded table here, which gives the same null as an id that is not found.
  EXPECT_EQ(data->COMPLEX_GetMasterRecord(Type(u"CS2"), u"14"), nullptr);
  EXPECT_EQ(ToUtf8(data->COMPLEX_GetMasterRecordINVID(Type(u"CS1"), *cs1.GetRecord(0))), "PRJ0010001PRB001");
  EXPECT_TRUE(data->COMPLEX_GetMasterRecordINVID(Type(u"CS1"), *cs1.GetRecord(1)).empty());
  EXPECT_TRUE(data->COMPLEX_GetMasterRecordINVID(Type(u"CPX"), *cs1.GetRecord(0)).empty()) << "a root has no master";
}

TEST_F(MesdataInMemory, MovingLoadedTablesToAnotherTreeKeepsTheValuesByName) {
  auto other = MdSource();
  MDT& cs1 = *other->FindDataType(u"CS1");
  TSClass_MeasurementParameterGroup* g = cs1.MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(u"G02");
  // The field is added to one tree only, so the two CS1 structures differ and field positions
  // cannot be taken as equal.
  g->ParamDefs()->AddField(u"A0", u"N", 20, 2, u"A0")->SetField_Grp(u"G02");
  TSClass_MesdataDataType& m = Loaded(u"CS1", {{u"20", u"12"}});
  m.LoadedDataTypeTable->GetRecord(0)->SetValue(Type(u"CS1").FIELDDEFS_DATTYPE_FindFieldIndex(u"A1"), u"4.5");
  // The roots of the old and the new tree are passed, and the loaded table of the sub data type
  // CS1 is converted along with them.
  data->COMPLEX_ChangeTableStructures(*description->FindDataType(u"CPX"), *other->FindDataType(u"CPX"));
  const TSClass_Table& moved = *data->GetMesdataDataTypes()->FindMesdataDataType(u"CS1")->LoadedDataTypeTable;
  EXPECT_TRUE(moved.FieldDefs()->HasField(u"A0"));
  ASSERT_EQ(moved.RecordCount(), 1);
  // A1 is looked up in the new tree, since its value must follow the name and not the former
  // position.
  EXPECT_EQ(ToUtf8(moved.GetRecord(0)->GetValue(cs1.FIELDDEFS_DATTYPE_FindFieldIndex(u"A1"))), "4.5");
  EXPECT_EQ(ToUtf8(moved.GetRecord(0)->GetValue(2)), "20");
}

// Missing ancestors are appended at the end; the given entries keep their order and are not
// removed, even when unknown.
TEST(MesdataComplexList, AListIsCompletedByTheAncestorsOfItsDataTypes) {
  AddMeasurementDescriptionClasses();
  auto description = MdSource();
  struct Case {
    std::vector<String> in, out;
  };
  // CPX is a root and needs nothing more, CS2 and CS1 each bring in CPX, and XYZ stays without
  // effect. The lower-case cs1 matches no data type and so gets no ancestor.
  const std::vector<Case> cases = {
      {{u"CPX"}, {u"CPX"}},
      {{u"CS2"}, {u"CS2", u"CPX"}},
      {{u"XYZ", u"CS1", u"SDM"}, {u"XYZ", u"CS1", u"SDM", u"CPX"}},
      {{u"cs1"}, {u"cs1"}},  // data-type descriptors are compared exactly
  };
  for (const Case& c : cases) {
    std::vector<String> list = c.in;
    MESDATA_CompleteComplexList(*description, list);
    EXPECT_EQ(list, c.out) << ToUtf8(c.in[0]);
  }
  // the selection is each call's own: eight threads over one description agree
  std::vector<std::vector<String>> results(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element of results, whose size is fixed beforehand, so no lock
  // is needed. The index is captured by value because the loop variable moves on while the threads
  // run.
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 200; ++k) {
        std::vector<String> list = {i % 2 ? String(u"CS1") : String(u"CS2")};
        MESDATA_CompleteComplexList(*description, list);
        if (k == 0 || list != results[i]) results[i] = list;
      }
    });
  // All threads must have ended before results is read and before the description they share goes
  // out of scope.
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i], (std::vector<String>{i % 2 ? String(u"CS1") : String(u"CS2"), u"CPX"}));
}

// In a summary record a field is named by data type and field, such as BBB:SMPNAME. The lookup
// tries the data types in the given order and takes the first one with content.
TEST(MesdataInvidList, FieldContentOfASummaryRecordFollowsTheDataTypeOrder) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"AAA:SMPNAME", u"C", 40, 0, u"AAA:SMPNAME");
  table->FieldDefs()->AddField(u"BBB:SMPNAME", u"C", 40, 0, u"BBB:SMPNAME");
  TSClass_Record* record = table->AppendRecord();
  // Only field 1, BBB:SMPNAME, gets a value; AAA:SMPNAME stays empty.
  record->SetValue(1, u"Well water");
  struct Case {
    std::vector<String> dataTypes;
    const char16_t* field;
    std::string expected;
  };
  // With AAA first, its empty field is passed over and BBB answers. With AAA alone, with an
  // unknown field or with no data types the result is an empty text.
  const std::vector<Case> cases = {
      {{u"AAA", u"BBB"}, u"SMPNAME", "Well water"},  // the first one's field is empty
      {{u"BBB", u"AAA"}, u"SMPNAME", "Well water"},
      {{u"AAA"}, u"SMPNAME", ""},
      {{u"AAA", u"BBB"}, u"SMPDATE", ""},  // no such field
      {{}, u"SMPNAME", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(TSClass_MesdataInvidList::FindMESFieldContent(c.field, c.dataTypes, *record, *table->FieldDefs())),
              c.expected);
}

}  // namespace
}  // namespace stavix
