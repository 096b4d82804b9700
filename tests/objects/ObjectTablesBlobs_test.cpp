// Loading and saving of the tables that do not fit plain rows: the filter and
// sample registers, class data, the values of data sequences in BLOBs, and
// the layers of a database of the ZORIDO data scheme; on SQLite and
// PostgreSQL.
#include <gtest/gtest.h>

#include <set>

#include "ObjectStoreFixture.h"
#include "core/EStavixError.h"
#include "model/ModelServices.h"
#include "database/SDO_CORE_Records.h"
#include "database/SDO_CORE_Trace.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "service/TS_MessageStack.h"

namespace stavix {
namespace {

using namespace objtest;

inline constexpr const char16_t* kSndType = u"TESTSND";

struct TField {
  const char16_t* name;
  const char16_t* type;
  int len;
  int dec;
};

// A structure of the given fields (LOCID and RECID first).
TSClass_TableStructure* AddFields(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type, const char16_t* desc,
                                  int kind, std::initializer_list<TField> fields) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AddField(u"LOCID", u"N", 4, 0);
  ts->FieldDefs()->AddField(u"RECID", u"N", 4, 0);
  // the location key; a general-data table has one record per location
  ts->FieldDefs()->Field(0)->SetField_Opt(kind == 1 ? 3u : 1u);
  for (const TField& f : fields) ts->FieldDefs()->AddField(f.name, f.type, f.len, f.dec);
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(desc);
  ts->Description()->SetTab_Type(uint16_t(kind));
  type.TableNames()->AddString(desc);
  return ts;
}

class ObjectTables : public ObjectStore {
 protected:
  void SetUp() override {
    ObjectStore::SetUp();
    if (!db) return;
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(kSndType, u"Test sounding", 0);
    AddStructure(otd, *type, u"TSHEAD", u"LOCHEAD", 1);
    AddStructure(otd, *type, u"TSFIL", u"ASBFILTR", 8);
    AddStructure(otd, *type, u"TSPRB", u"LOCPRBS", 9);
    AddFields(otd, *type, u"TSREG", 10, {{u"SNDID", u"N", 3, 0}, {u"SNDNAME", u"C", 40, 0}, {u"SNDDATA", u"B", 0, 0}});
    AddFields(otd, *type, u"TSVAL", 11, {{u"SNDID", u"N", 3, 0}, {u"DEPTH", u"N", 20, 4}, {u"SNDVALUE", u"C", 20, 0}});
    AddFields(otd, *type, u"TSCLS", 40, {{u"REMARK", u"C", 20, 0}})->Description()->SetFlag(10, true);
    otd.CheckObjectTypeStructures();
    // a structure of a kind without a reference structure counts once it is marked checked
    otd.TableStructureByDescriptor(u"TSCLS")->ObjectTypeStructureChecked = true;
    db->TABLES_CheckObjectTypeLOCTables(kSndType);
  }
  StavixPtr<TSClass_StavixObject> NewSounding(int32_t locationID) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", locationID, *db->DatabaseOTD(),
                                             kSndType, u"20240101", 0);
    const String inv = u"PRJ001" + Ext_Str::IntToStrZeroPad(locationID, 4);
    Row(*o, u"TSHEAD", 1, {{u"LONGNAME", u"Sounding"}});
    Row(*o, u"TSFIL", 1, {{u"INVID", inv + u"FIL001"}, {u"INVNAME", u"F1"}});
    Row(*o, u"TSPRB", 1, {{u"INVID", inv + u"PRB001"}, {u"INVNAME", u"P1"}});
    Row(*o, u"TSPRB", 2, {{u"INVID", inv + u"PRB002"}, {u"INVNAME", u"P2"}});
    for (int s = 1; s <= 2; ++s) {
      Row(*o, u"TSREG", s, {{u"SNDID", IntToStr(s)}, {u"SNDNAME", u"CPT " + IntToStr(s)}});
      for (int v = 1; v <= 3; ++v)
        Row(*o, u"TSVAL", s * 10 + v,
            {{u"SNDID", IntToStr(s)}, {u"DEPTH", IntToStr(v)}, {u"SNDVALUE", IntToStr(s * 100 + v)}});
    }
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    return o;
  }
  static TSClass_Record* Row(TSClass_StavixObject& o, const char16_t* table, int recID,
                             std::initializer_list<std::pair<const char16_t*, String>> values) {
    TSClass_Record* r = o.TABLES_TableNeeded(table)->AppendObjectRecord(false);
    r->RecordID = recID;
    for (const auto& [name, value] : values) r->SetValueByFieldName(name, value);
    return r;
  }
  // The values of the soundings as loaded: "id:depth=value" in order.
  static std::vector<std::string> Values(const TSClass_StavixObject& o) {
    std::vector<std::string> out;
    const TSClass_Table* t = o.TABLES_FindTable(u"TSVAL");
    for (int i = 0; t && i < t->RecordCount(); ++i) {
      const TSClass_Record& r = *t->GetRecord(i);
      out.push_back(ToUtf8(r.GetValue(2)) + ":" + ToUtf8(r.GetValue(3)) + "=" + ToUtf8(r.GetValue(4)));
    }
    return out;
  }
  // The register entry of a saved sounding.
  void RegisterSounding(int32_t locationID) {
    TPJO_LocRegObjectData v;
    v.ProjectID = u"PRJ001";
    v.LocationID = locationID;
    v.ObjectType = kSndType;
    v.InvID = u"PRJ001" + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
    v.LongName = u"Sounding";
    v.ShortName = u"S" + IntToStr(locationID);
    project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
  }
  StavixPtr<TSClass_StavixObject> Load(int32_t locationID, const TTableTypeSet& skip = {}) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_Load(*o, locationID, 0, skip, TTableTypeSet(), TUnitType::tuc_original, 0, u"20240101", kSndType);
    return o;
  }
};

TEST_P(ObjectTables, OnlyRegisterTablesWritesTheFilterAndSampleRegisters) {
  auto o = NewSounding(5);
  StartSQLTrace();
  project->OBJECT_Save(*o, uint8_t(TPJO_SaveLOCOption::slo_OnlyRegTabs));
  const String trace = SQLTraceText();
  StopSQLTrace();
  EXPECT_EQ(Rows(u"STAVIX_LOC_FILREG", u"LOCID = 5"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_PRBREG", u"LOCID = 5"), 2);
  EXPECT_EQ(Rows(u"STAVIX_LOC_PRBREG", u"INVID = 'PRJ0010005PRB002' AND INVNAME = 'P2'"), 1);
  for (const char16_t* table : {u"TSHEAD", u"TSFIL", u"TSPRB", u"TSREG", u"TSVAL", u"TSCLS"})
    EXPECT_EQ(Rows(String(u"STAVIX_LOC_") + table), 0) << ToUtf8(table);
  EXPECT_EQ(Count(trace, u"INSERT INTO"), 2) << ToUtf8(trace).substr(0, 2000);
  EXPECT_EQ(Count(trace, u"UPDATE STAVIX_LOC_TSREG"), 0);
}

// A save that writes sample or filter register rows makes the project's
// cached rows of that location be read again.
TEST_P(ObjectTables, SavedRegisterRowsReachTheCachedRegister) {
  auto o = NewSounding(5);
  project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, o->LocationStavix());
  project->OBJECT_Save(*o, uint8_t(TPJO_SaveLOCOption::slo_OnlyRegTabs));
  project->LOCREG_ReadInfo(5, {TPJ_LocRegLoad::lrlAll}, TUnitType::tuc_original);
  ASSERT_EQ(project->LOCRegInfo->FPRBREG_Data().RecordCount(), 2);
  ASSERT_EQ(project->LOCRegInfo->FFILREG_Data().RecordCount(), 1);
  Row(*o, u"TSPRB", 3, {{u"INVID", u"PRJ0010005PRB003"}, {u"INVNAME", u"P3"}});
  Row(*o, u"TSFIL", 2, {{u"INVID", u"PRJ0010005FIL002"}, {u"INVNAME", u"F2"}});
  o->TABLES_CalculateUpdated();
  project->OBJECT_Save(*o, uint8_t(TPJO_SaveLOCOption::slo_OnlyRegTabs));
  EXPECT_EQ(Rows(u"STAVIX_LOC_PRBREG", u"LOCID = 5"), 3);
  project->LOCREG_ReadInfo(5, {TPJ_LocRegLoad::lrlAll}, TUnitType::tuc_original);
  EXPECT_EQ(project->LOCRegInfo->FPRBREG_Data().RecordCount(), 3);
  EXPECT_EQ(project->LOCRegInfo->FFILREG_Data().RecordCount(), 2);
}

// An object with well versions keeps its filters in one table of all
// versions; the filter register follows that table: written alone with only
// the register rows, and completely again after each change, so that a
// changed or removed filter leaves no row behind. Other locations keep theirs.
TEST_P(ObjectTables, TheFilterRegisterFollowsTheFiltersOfTheWellVersions) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"TESTWEL", u"Test well", 0);
  AddStructure(otd, *type, u"TWHEAD", u"LOCHEAD", 1);
  AddStructure(otd, *type, u"TWVTI", u"ASBVTI", 26);
  AddStructure(otd, *type, u"TWVFI", u"ASBVFI", 31);
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(u"TESTWEL");
  auto make = [&](int32_t id, std::initializer_list<std::pair<int, const char16_t*>> filters) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", id, otd, u"TESTWEL", u"20240101", 0);
    Row(*o, u"TWHEAD", 1, {{u"LONGNAME", u"Well"}});
    Row(*o, u"TWVTI", 1, {{u"INTV", u"1"}});
    Row(*o, u"TWVTI", 2, {{u"INTV", u"2"}});
    int recID = 0;
    for (const auto& [version, name] : filters) {
      ++recID;
      Row(*o, u"TWVFI", recID,
          {{u"INTV", IntToStr(version)}, {u"INVID", u"INV" + String(name)}, {u"INVZBEG", IntToStr(recID)},
           {u"INVNAME", name}});
    }
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    return o;
  };
  // the register rows of a location: "RECID INVID INVZBEG INVNAME", ordered
  auto reg = [&](int32_t id) {
    std::vector<String> v;
    db->GetValueListUserSQL(u"SELECT RECID || ' ' || INVID || ' ' || CAST(INVZBEG AS INTEGER) || ' ' || INVNAME "
                            u"FROM STAVIX_LOC_FILREG WHERE LOCID = " + IntToStr(id) + u" ORDER BY RECID",
                            &v);
    std::vector<std::string> out;
    for (const String& s : v) out.push_back(ToUtf8(s));
    return out;
  };
  project->OBJECT_Save(*make(9, {{1, u"OTHER"}}), 0);

  auto o = make(8, {{1, u"F1"}, {2, u"F2"}, {2, u"F3"}});
  project->OBJECT_Save(*o, uint8_t(TPJO_SaveLOCOption::slo_OnlyRegTabs));
  EXPECT_EQ(reg(8), (std::vector<std::string>{"1 INVF1 1 F1", "2 INVF2 2 F2", "3 INVF3 3 F3"}));
  EXPECT_EQ(Rows(u"STAVIX_LOC_TWVFI", u"LOCID = 8"), 0);  // only the register rows
  project->OBJECT_Save(*make(8, {{1, u"F1"}, {2, u"F2"}, {2, u"F3"}}), 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TWVFI", u"LOCID = 8"), 3);
  project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, o->LocationStavix());
  project->LOCREG_ReadInfo(8, {TPJ_LocRegLoad::lrlAll}, TUnitType::tuc_original);
  ASSERT_EQ(project->LOCRegInfo->FFILREG_Data().RecordCount(), 3);

  // loaded, one filter renamed, one removed, one added, saved again
  auto loaded = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*loaded, 8, 0, {}, {}, TUnitType::tuc_original, 0, u"20240101", u"TESTWEL");
  TSClass_Table* filters = loaded->TABLES_FindTable(u"TWVFI");
  ASSERT_NE(filters, nullptr);
  ASSERT_EQ(filters->RecordCount(), 3);
  filters->GetRecord(1)->SetValueByFieldName(u"INVNAME", u"F2b");
  filters->GetRecord(1)->SetRecordState(TRecordState::trst_update);
  filters->DeleteRecord(2);
  Row(*loaded, u"TWVFI", 4, {{u"INTV", u"1"}, {u"INVID", u"INVF4"}, {u"INVZBEG", u"4"}, {u"INVNAME", u"F4"}});
  filters->TableData()->WasUpdateC = true;  // as the editing of a version marks it
  loaded->TABLES_CalculateUpdated();
  project->OBJECT_Save(*loaded, 0);
  EXPECT_EQ(reg(8), (std::vector<std::string>{"1 INVF1 1 F1", "2 INVF2 2 F2b", "4 INVF4 4 F4"}));
  EXPECT_EQ(reg(9), (std::vector<std::string>{"1 INVOTHER 1 OTHER"}));
  // the project's cached filter rows are read again
  project->LOCREG_ReadInfo(8, {TPJ_LocRegLoad::lrlAll}, TUnitType::tuc_original);
  const TSClass_Table& cached = project->LOCRegInfo->FFILREG_Data();
  ASSERT_EQ(cached.RecordCount(), 3);
  std::set<String> names;
  for (int i = 0; i < cached.RecordCount(); ++i) names.insert(cached.GetRecord(i)->GetValue(u"INVNAME"));
  EXPECT_EQ(names, (std::set<String>{u"F1", u"F2b", u"F4"}));
}

// Loading registers the object type with the tables of its load and skip
// sets, which choose the dictionaries to load.
TEST_P(ObjectTables, LoadingNamesTheTablesOfItsSetsForTheDictionaries) {
  auto o = NewSounding(5);
  project->OBJECT_Save(*o, 0);
  std::vector<String> loaded, skipped;
  auto& hook = PJO_ObjectTypeServices().LoadObjectTypeDictionaries;
  const auto saved = hook;
  hook = [&](TPJO_Database&, const String&, const std::vector<String>& load, const std::vector<String>& skip, bool) {
    loaded = load;
    skipped = skip;
  };
  auto back = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*back, 5, 0, TableTypes({11}), TableTypes({1, 10}), TUnitType::tuc_original, 0, u"20240101",
                       kSndType);
  hook = saved;
  EXPECT_EQ(loaded, (std::vector<String>{u"TSHEAD", u"TSREG"}));
  EXPECT_EQ(skipped, (std::vector<String>{u"TSVAL"}));
}

// Saving recodes the input codes of the changed records through the
// dictionaries of their fields; unchanged tables keep their codes.
TEST_P(ObjectTables, SavingRecodesTheInputCodesOfChangedRecords) {
  db->DatabaseOTD()->TableStructureByDescriptor(u"TSREG")->FieldDefs()->FindFieldDef(u"SNDNAME")->SetField_Dic(u"RCD");
  TModelServices saved = ModelServices();
  // a test double of the dictionaries: RCD recodes "old" to "new"
  ModelServices().DictionaryRecodes = [](const String& d) { return d == u"RCD"; };
  ModelServices().DictionaryRecodeCodes = [](const String&, const String& v, bool, int32_t) {
    return v == u"old" ? String(u"new") : v;
  };
  auto o = NewSounding(7);
  o->TABLES_FindTable(u"TSREG")->GetRecord(0)->SetValueByFieldName(u"SNDNAME", u"old");
  project->OBJECT_Save(*o, 0);
  auto loaded = Load(7);
  EXPECT_EQ(loaded->TABLES_FindTable(u"TSREG")->GetRecord(0)->GetValue(u"SNDNAME"), u"new");
  EXPECT_EQ(loaded->TABLES_FindTable(u"TSREG")->GetRecord(1)->GetValue(u"SNDNAME"), u"CPT 2");
  ModelServices() = saved;
}

TEST_P(ObjectTables, SoundingValuesRoundTripThroughTheirBlobs) {
  auto o = NewSounding(6);
  project->OBJECT_Save(*o, 0);
  // the values live in the register's BLOB, not in rows of their own
  EXPECT_EQ(Rows(u"STAVIX_LOC_TSVAL"), 0);
  auto loaded = Load(6);
  EXPECT_TRUE(loaded->DataSeqDataLoaded);
  const std::vector<std::string> all{"1:1=101", "1:2=102", "1:3=103", "2:1=201", "2:2=202", "2:3=203"};
  EXPECT_EQ(Values(*loaded), all);

  // a changed value of sounding 2 rewrites its BLOB
  TSClass_Table* values = loaded->TABLES_FindTable(u"TSVAL");
  values->GetRecord(4)->SetValueByFieldName(u"SNDVALUE", u"2.5e1");
  loaded->TABLES_FindTable(u"TSREG")->GetRecord(1)->SetRecordState(TRecordState::trst_update);
  loaded->TABLES_CalculateUpdated();
  project->OBJECT_Save(*loaded, 0);
  std::vector<std::string> changed = all;
  changed[4] = "2:2=2.5e1";
  EXPECT_EQ(Values(*Load(6)), changed);
}

TEST_P(ObjectTables, AnObjectLoadedWithoutItsValuesKeepsTheStoredOnes) {
  auto o = NewSounding(7);
  project->OBJECT_Save(*o, 0);
  auto partial = Load(7, TableTypes({11}));
  EXPECT_FALSE(partial->DataSeqDataLoaded);
  EXPECT_EQ(partial->TABLES_FindTable(u"TSVAL"), nullptr);
  // the sounding's name changes; its values were never read
  TSClass_Record* sounding = partial->TABLES_FindTable(u"TSREG")->GetRecord(0);
  sounding->SetValueByFieldName(u"SNDNAME", u"renamed");
  sounding->SetRecordState(TRecordState::trst_update);
  partial->TABLES_CalculateUpdated();
  StartSQLTrace();
  project->OBJECT_Save(*partial, 0);
  const String trace = SQLTraceText();
  StopSQLTrace();
  EXPECT_EQ(Count(trace, u"UPDATE STAVIX_LOC_TSREG"), 1) << ToUtf8(trace).substr(0, 2000);
  EXPECT_EQ(Count(trace, u"SNDDATA"), 0) << ToUtf8(trace).substr(0, 2000);
  auto back = Load(7);
  EXPECT_EQ(ToUtf8(back->TABLES_FindTable(u"TSREG")->GetRecord(0)->GetValue(u"SNDNAME")), "renamed");
  EXPECT_EQ(Values(*back).size(), 6u);
}

// Loaded without its data-sequence values, through its register entry; a
// parent node brings the table options its user rights give.
TEST_P(ObjectTables, LoadingWithoutDataSequenceValuesTakesTheNodesTableRights) {
  project->OBJECT_Save(*NewSounding(8), 0);
  RegisterSounding(8);
  TS_Stavix* right = db->FUserRights()->AddClassToCollection(TSClass_UserRight::StaticClassInfo());
  right->SetPVInt32(3, 1);
  right->SetPVString(7, u"Group=ADMIN");
  right->SetPVString(5, u"TSPRB=48");
  struct Case {
    const char16_t* node;
    bool group;
    uint32_t rightBits;
  };
  for (const Case& c : {Case{u"", true, 0}, Case{u"ADMIN", false, 0}, Case{u"ADMIN", true, 48}}) {
    auto loaded = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadWithoutDataSequenceData(*loaded, 8, c.group, c.node, 0, TUnitType::tuc_original);
    EXPECT_FALSE(loaded->DataSeqDataLoaded);
    EXPECT_EQ(loaded->TABLES_FindTable(u"TSVAL"), nullptr);
    ASSERT_NE(loaded->TABLES_FindTable(u"TSREG"), nullptr);
    EXPECT_EQ(loaded->TABLES_FindTable(u"TSREG")->RecordCount(), 2);
    const uint32_t options =
        loaded->LocationDefinitions()->TableStructureByDescriptor(u"TSPRB")->Description()->Tab_Opt();
    EXPECT_EQ(options & 0xF0u, c.rightBits) << ToUtf8(c.node) << " " << c.group;
  }
  EXPECT_ANY_THROW(project->OBJECT_LoadWithoutDataSequenceData(*TS_Stavix::CreateRoot<TSClass_StavixObject>(), 99,
                                                                false, String(), 0, TUnitType::tuc_original));
}

// The short load takes type, date and options from the register entry read
// last, and honours its table sets.
TEST_P(ObjectTables, TheShortLoadTakesTheTypeFromTheRegisterEntryReadLast) {
  project->OBJECT_Save(*NewSounding(9), 0);
  RegisterSounding(9);
  project->LOCREG_ReadInfo(9, {TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_original);
  auto loaded = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*loaded, 9, TableTypes({11}), TTableTypeSet());
  EXPECT_EQ(ToUtf8(loaded->LocationDescriptor()), ToUtf8(kSndType));
  EXPECT_EQ(loaded->LocationID(), 9);
  EXPECT_FALSE(loaded->DataSeqDataLoaded);
  EXPECT_EQ(loaded->TABLES_FindTable(u"TSVAL"), nullptr);
  ASSERT_NE(loaded->TABLES_FindTable(u"TSREG"), nullptr);
  EXPECT_EQ(loaded->TABLES_FindTable(u"TSREG")->RecordCount(), 2);
  // a load set reads only its tables
  auto sampleOnly = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*sampleOnly, 9, TTableTypeSet(), TableTypes({9}));
  ASSERT_NE(sampleOnly->TABLES_FindTable(u"TSPRB"), nullptr);
  EXPECT_EQ(sampleOnly->TABLES_FindTable(u"TSPRB")->RecordCount(), 2);
  EXPECT_EQ(sampleOnly->TABLES_FindTable(u"TSREG"), nullptr);
}

// A sequence's BLOB holds "depth<TAB>value<CR><LF>" lines; an object loaded
// without its values reads a requested sequence alone, once.
TEST_P(ObjectTables, ARequestedSequenceAloneIsReadFromItsBlob) {
  auto o = NewSounding(11);
  project->OBJECT_Save(*o, 0);
  EXPECT_EQ(db->LOCATION_ReadDataSequenceBlob(u"PRJ001", 11, 2, u"TSREG"), u"1\t201\r\n2\t202\r\n3\t203\r\n");
  auto partial = Load(11, TableTypes({11}));
  TSClass_DatabaseProject* p = project.get();
  LocationObjectServices().FindProject = [p](const String&, const String&) { return p; };
  StartSQLTrace();
  partial->DATASEQ_CheckLoadGraphicData(false, u"cpt 2");
  partial->DATASEQ_CheckLoadGraphicData(false, u"CPT 2");
  const String trace = SQLTraceText();
  StopSQLTrace();
  LocationObjectServices().FindProject = nullptr;
  EXPECT_EQ(Count(trace, u"SELECT SNDDATA"), 1) << ToUtf8(trace).substr(0, 2000);
  TSClass_Table* second = partial->DATASEQ_FindTableByName(u"CPT 2");
  ASSERT_NE(second, nullptr);
  std::vector<std::string> values;
  for (int i = 0; i < second->RecordCount(); ++i)
    values.push_back(ToUtf8(second->GetRecord(i)->GetValue(3)) + "=" + ToUtf8(second->GetRecord(i)->GetValue(4)));
  EXPECT_EQ(values, (std::vector<std::string>{"1=201", "2=202", "3=203"}));
  const TSClass_Table* first = partial->DATASEQ_FindTableByName(u"CPT 1");
  EXPECT_TRUE(!first || first->RecordCount() == 0);
}

// Without a BLOB column the values are rows of their own: an object loaded
// without them reads them all once, on demand, and splits them by sequence.
TEST_P(ObjectTables, TableFormSequencesLoadOnceOnDemand) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"TESTTAB", u"Test table form", 0);
  AddStructure(otd, *type, u"TTHEAD", u"LOCHEAD", 1);
  AddFields(otd, *type, u"TTREG", 10, {{u"SNDID", u"N", 3, 0}, {u"SNDNAME", u"C", 40, 0}});
  AddFields(otd, *type, u"TTVAL", 11, {{u"SNDID", u"N", 3, 0}, {u"DEPTH", u"N", 20, 4}, {u"SNDVALUE", u"C", 20, 0}});
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(u"TESTTAB");
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", 12, otd, u"TESTTAB", u"20240101", 0);
  ASSERT_FALSE(o->DATASEQ_HasBlobs());
  Row(*o, u"TTHEAD", 1, {{u"LONGNAME", u"Table form"}});
  for (int s = 1; s <= 2; ++s) {
    o->DATASEQ_CreateNew(u"Seq " + IntToStr(s));
    for (int v = 1; v <= 2; ++v) {
      TSClass_Record* r = o->DATASEQ_GetTable(s)->AppendObjectRecord(false);
      r->SetValue(3, IntToStr(v));
      r->SetValue(4, IntToStr(s * 10 + v));
    }
  }
  o->DATASEQ_UpdatedTempTables();
  o->TABLES_SetAllUpdStatus();
  o->TABLES_CalculateUpdated();
  project->OBJECT_Save(*o, 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TTVAL"), 4);

  auto partial = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*partial, 12, 0, TableTypes({11}), TTableTypeSet(), TUnitType::tuc_original, 0, u"20240101",
                       u"TESTTAB");
  EXPECT_FALSE(partial->DataSeqDataLoaded);
  TSClass_DatabaseProject* p = project.get();
  LocationObjectServices().FindProject = [p](const String&, const String&) { return p; };
  StartSQLTrace();
  partial->DATASEQ_CheckLoadGraphicData(false, u"seq 2");
  partial->DATASEQ_CheckLoadData();
  const String trace = SQLTraceText();
  StopSQLTrace();
  LocationObjectServices().FindProject = nullptr;
  EXPECT_TRUE(partial->DataSeqDataLoaded);
  EXPECT_EQ(Count(trace, u"STAVIX_LOC_TTVAL"), 1) << ToUtf8(trace).substr(0, 2000);
  for (int s = 1; s <= 2; ++s) {
    const TSClass_Table* t = partial->DATASEQ_FindTableByName(u"SEQ " + IntToStr(s));
    ASSERT_NE(t, nullptr) << s;
    ASSERT_EQ(t->RecordCount(), 2) << s;
    EXPECT_EQ(t->GetRecord(1)->GetValue(4), IntToStr(s * 10 + 2));
    EXPECT_EQ(t->DisplayName(), u"Seq " + IntToStr(s));
  }
  partial->DATASEQ_UnloadData();
  EXPECT_FALSE(partial->DataSeqDataLoaded);
  EXPECT_EQ(partial->DATASEQ_FindTableByName(u"Seq 1")->RecordCount(), 0);
}

TEST_P(ObjectTables, ClassDataAreWrittenOnlyWhenThereAreSome) {
  for (bool withData : {false, true}) {
    SCOPED_TRACE(withData);
    const int32_t id = withData ? 9 : 8;
    auto o = NewSounding(id);
    TSClass_Table* table = o->TABLES_TableNeeded(u"TSCLS");
    if (withData) {
      auto list = TS_Stavix::CreateRoot<TSClass_StringList>();
      list->AddString(u"class data");
      table->SetTableClassData(StavixPtr<TS_Stavix>(list.release()));
    }
    o->TABLES_CalculateUpdated();
    table->TableData()->WasUpdateC = true;  // the class data were edited
    ASSERT_EQ(table->EmptyTableClassData(), !withData);
    project->OBJECT_Save(*o, 0);
    // not even the key row of empty class data
    EXPECT_EQ(Rows(u"STAVIX_LOC_TSCLS", u"LOCID = " + IntToStr(id)), withData ? 1 : 0);
    auto back = Load(id);
    TSClass_Table* loaded = back->TABLES_FindTable(u"TSCLS");
    if (!withData) {
      EXPECT_EQ(loaded, nullptr);
      continue;
    }
    ASSERT_NE(loaded, nullptr);
    auto* data = dynamic_cast<TSClass_StringList*>(loaded->TableClassData());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->Count(), 1);
    EXPECT_EQ(ToUtf8(data->GetString(0)), "class data");
  }
}

// The key row of a class-data table: one per call, under the location; a
// descriptor without a class-data structure inserts nothing.
TEST_P(ObjectTables, TheKeyRowOfClassDataIsInsertedOnItsOwn) {
  auto o = NewSounding(10);
  TSClass_Table* table = o->TABLES_TableNeeded(u"TSCLS");
  auto list = TS_Stavix::CreateRoot<TSClass_StringList>();
  table->SetTableClassData(StavixPtr<TS_Stavix>(list.release()));
  ASSERT_EQ(Rows(u"STAVIX_LOC_TSCLS", u"LOCID = 10"), 0);
  project->OBJECT_InsertClassDataRow(*table, 10, u"TSCLS", u"LOC_");
  EXPECT_EQ(Rows(u"STAVIX_LOC_TSCLS", u"LOCID = 10"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TSCLS", u"LOCID = 11"), 0);
  project->OBJECT_InsertClassDataRow(*table, 10, u"TSHEAD", u"LOC_");
  EXPECT_EQ(Rows(u"STAVIX_LOC_TSHEAD", u"LOCID = 10"), 0);
}

// ================================================================ ZORIDO layers

class ZoridoLayers : public ObjectStore {
 protected:
  void SetUp() override {
    ObjectStore::SetUp();
    if (!db) return;
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    for (const char16_t* name : {u"BOZORIDO", u"BKZORIDO"}) {
      const bool bo = name[1] == u'O';
      TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(name, u"Borehole", 0);
      AddFields(otd, *type, bo ? u"BOHEAD" : u"BKHEAD", 1, {{u"PKEY", u"C", 20, 0}, {u"LONGNAME", u"C", 40, 0}});
      AddFields(otd, *type, bo ? u"BOBISTYP" : u"BKBISTYP", 18,
                {{u"INTV", u"N", 4, 0}, {u"TKEY", u"C", 20, 0}, {u"TNAME", u"C", 40, 0}});
      TSClass_TableStructure* layers;
      if (bo)
        layers = AddFields(otd, *type, u"BOBISSCH", 19,
                  {{u"INTV", u"N", 4, 0}, {u"LAYERID", u"N", 4, 0}, {u"LAYERCNTR", u"N", 4, 0},
                   {u"DEPTHFROM", u"N", 20, 4}, {u"DEPTHTO", u"N", 20, 4}, {u"PETRO", u"C", 20, 0},
                   {u"SBESTFOLGE", u"N", 4, 0}});
      else
        layers = AddFields(otd, *type, u"BKBISSCH", 19,
                           {{u"INTV", u"N", 4, 0}, {u"LAYERID", u"N", 4, 0}, {u"LAYERCNTR", u"N", 4, 0},
                            {u"DEPTHFROM", u"N", 20, 4}, {u"DEPTHTO", u"N", 20, 4}, {u"PETRO", u"C", 20, 0}});
      layers->Description()->SetFlag(8, true);  // numbered by depth
    }
    otd.CheckObjectTypeStructures();
    db->TABLES_CheckObjectTypeLOCTables(u"BOZORIDO");
    db->TABLES_CheckObjectTypeLOCTables(u"BKZORIDO");
    Sql(u"CREATE TABLE STAVIX_BIS_TYP (TKEY VARCHAR(20), MASTERKEY VARCHAR(20), TNAME VARCHAR(40))");
    for (const char16_t* t : {u"STAVIX_BIS_BOSCH", u"STAVIX_BIS_BKSCH"})
      Sql(String(u"CREATE TABLE ") + t +
          u" (SKEY VARCHAR(20), FKEY VARCHAR(20), A1 VARCHAR(5), A2 VARCHAR(5), TEUFE_VON INTEGER, TEUFE_BIS INTEGER, "
          u"PARENT VARCHAR(20), PETRO VARCHAR(20), SBESTFOLGE INTEGER)");
  }
  void Sql(const String& text) { db->ExecuteSQL(text); }
  // A borehole whose head names the master key, with one stored layer row
  // that the scheme's own tables replace.
  void Borehole(const char16_t* type, int32_t locationID, const String& masterKey) {
    const bool bo = type[1] == u'O';
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", locationID, *db->DatabaseOTD(), type,
                                             u"20240101", 0);
    TSClass_Record* head = o->TABLES_TableNeeded(bo ? u"BOHEAD" : u"BKHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    head->SetValueByFieldName(u"PKEY", masterKey);
    TSClass_Record* stored = o->TABLES_TableNeeded(bo ? u"BOBISSCH" : u"BKBISSCH")->AppendObjectRecord(false);
    stored->RecordID = 1;
    stored->SetValueByFieldName(u"PETRO", u"stored");
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    project->OBJECT_Save(*o, 0);
  }
  static std::vector<std::string> Layers(const TSClass_StavixObject& o, const char16_t* table) {
    std::vector<std::string> out;
    const TSClass_Table* t = o.TABLES_FindTable(table);
    for (int i = 0; t && i < t->RecordCount(); ++i) {
      const TSClass_Record& r = *t->GetRecord(i);
      std::string line = std::to_string(r.RecordID);
      for (int f = 2; f < t->FieldDefs()->Count(); ++f) line += " " + ToUtf8(r.GetValue(f));
      out.push_back(line);
    }
    return out;
  }
};

TEST_P(ZoridoLayers, LayersComeFromTheSchemeTables) {
  Sql(u"INSERT INTO STAVIX_BIS_TYP VALUES ('T1', 'M1', 'first'), ('T2', 'M1', 'second'), ('T9', 'M9', 'other')");
  // T1: two main layers (one with a sub-layer), an orphan sub-layer; T2: one layer
  Sql(u"INSERT INTO STAVIX_BIS_BOSCH VALUES "
      u"('L2', 'T1', '', '', 150, 300, '0', 'clay', 1), "
      u"('L1', 'T1', '', '', 0, 150, '0', 'sand', 1), "
      u"('S1', 'T1', '', '', 0, 150, 'L1', 'silt', 2), "
      u"('S9', 'T1', '', '', 0, 150, 'LX', 'lost', 3), "
      u"('K1', 'T2', '', '', 0, 250, '0', 'gravel', 1)");
  Sql(u"INSERT INTO STAVIX_BIS_BKSCH VALUES ('L1', 'T1', '', '', 125, 1250, '0', 'peat', 0)");
  Borehole(u"BOZORIDO", 1, u"M1");
  Borehole(u"BOZORIDO", 2, String());
  Borehole(u"BKZORIDO", 3, u"M1");

  struct Case {
    const char16_t* type;
    int32_t id;
    bool zorido;
    const char16_t* layerTable;
    std::vector<std::string> types;
    std::vector<std::string> layers;  // record id, INTV, LAYERID, LAYERCNTR, from, to, PETRO[, SBESTFOLGE]
  } cases[] = {
      // the rows as stored when the database does not use the scheme
      {u"BOZORIDO", 1, false, u"BOBISSCH", {}, {"1      stored "}},
      {u"BOZORIDO", 1, true, u"BOBISSCH", {"1 1 T1 first", "2 2 T2 second"},
       {"1 1 1 0 0.00 150.00 sand 1", "2 1 1 1 0.00 150.00 silt 2", "3 1 2 0 150.00 300.00 clay 3",
        "4 2 1 0 0.00 250.00 gravel 1"}},
      // no master key: nothing from the scheme, and no stored layers either
      {u"BOZORIDO", 2, true, u"BOBISSCH", {}, {}},
      // depths in centimetres, three decimals, no sequence field
      {u"BKZORIDO", 3, true, u"BKBISSCH", {"1 1 T1 first", "2 2 T2 second"}, {"1 1 1 0 1.250 12.500 peat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.type) << " " << c.id << " zorido " << c.zorido);
    db->DatabaseDefs().FLocLoadProc = c.zorido ? u"zorido" : u"";
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_Load(*o, c.id, 0, TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_original, 0, u"20240101",
                         c.type);
    EXPECT_EQ(Layers(*o, c.type[1] == u'O' ? u"BOBISTYP" : u"BKBISTYP"), c.types);
    EXPECT_EQ(Layers(*o, c.layerTable), c.layers);
  }
}

// The rows of a sub table of a head table (type 23) are read in the order of
// the structure's field 4 as the read sees it, with the PRJ_ID column in
// front: the second field after the record id. A structure without that
// field orders by SUBID.
TEST_P(ObjectTables, SubTablesOfAHeadTableAreReadInTheOrderOfTheirFourthColumn) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"TESTSUB", u"Test sub tables", 0);
  AddStructure(otd, *type, u"TBHEAD", u"LOCHEAD", 1);
  AddFields(otd, *type, u"TBSUB", 23, {{u"SUBID", u"N", 4, 0}, {u"SUBPOS", u"N", 4, 0}, {u"REMARK", u"C", 20, 0}});
  AddFields(otd, *type, u"TBSUBX", 23, {{u"SUBID", u"N", 4, 0}});
  otd.CheckObjectTypeStructures();
  for (const char16_t* d : {u"TBSUB", u"TBSUBX"}) otd.TableStructureByDescriptor(d)->ObjectTypeStructureChecked = true;
  db->TABLES_CheckObjectTypeLOCTables(u"TESTSUB");
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", 4, otd, u"TESTSUB", u"20240101", 0);
  Row(*o, u"TBHEAD", 1, {{u"LONGNAME", u"Head"}});
  // ordered by SUBID: 1 2 3, by SUBPOS: 2 3 1, by REMARK: 1 3 2
  Row(*o, u"TBSUB", 1, {{u"SUBID", u"1"}, {u"SUBPOS", u"3"}, {u"REMARK", u"a"}});
  Row(*o, u"TBSUB", 2, {{u"SUBID", u"2"}, {u"SUBPOS", u"1"}, {u"REMARK", u"c"}});
  Row(*o, u"TBSUB", 3, {{u"SUBID", u"3"}, {u"SUBPOS", u"2"}, {u"REMARK", u"b"}});
  Row(*o, u"TBSUBX", 1, {{u"SUBID", u"2"}});
  Row(*o, u"TBSUBX", 2, {{u"SUBID", u"1"}});
  o->TABLES_SetAllUpdStatus();
  o->TABLES_CalculateUpdated();
  project->OBJECT_Save(*o, 0);
  auto back = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*back, 4, 0, {}, {}, TUnitType::tuc_original, 0, u"20240101", u"TESTSUB");
  auto ids = [&](const char16_t* desc) {
    std::vector<int32_t> out;
    const TSClass_Table* t = back->TABLES_FindTable(desc);
    for (int i = 0; t && i < t->RecordCount(); ++i) out.push_back(t->GetRecord(i)->RecordID);
    return out;
  };
  EXPECT_EQ(ids(u"TBSUB"), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(ids(u"TBSUBX"), (std::vector<int32_t>{2, 1}));
}

// A load reads the database's definitions, which all requests share, without
// changing them: the object works on a copy of its own (it adds run-time
// fields and formats to it), and the read of each table takes its columns
// from the object's structure in place. The columns read are exactly those of
// a copy of the structure given the PRJ_ID column; the run-time tables built
// from the data (one per sounding) hold the loaded values, however often the
// object is loaded.
TEST_P(ObjectTables, ALoadReadsTheSharedDefinitionsWithoutChangingThem) {
  auto o = NewSounding(5);
  project->OBJECT_Save(*o, 0);
  TSClass_ObjectTypeDefinitions& shared = *db->DatabaseOTD();
  auto fieldsOf = [](const TSClass_ObjectTypeDefinitions& otd) {
    std::vector<std::string> out;
    const TSClass_TableStructures& all = *otd.TableStructures();
    for (int i = 0; i < all.Count(); ++i) {
      const TSClass_FieldDefs& f = *all.Structure(i)->FieldDefs();
      std::string line = ToUtf8(all.Structure(i)->Description()->Tab_Desc()) + ":";
      for (int k = 0; k < f.Count(); ++k) line += " " + ToUtf8(f.Field(k)->Field_Name());
      out.push_back(line);
    }
    return out;
  };
  const std::vector<std::string> before = fieldsOf(shared);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto back = Load(5);
    EXPECT_NE(back->ObjectTypeDefinitions(), &shared);
    EXPECT_EQ(fieldsOf(shared), before);
    EXPECT_EQ(Values(*back), (std::vector<std::string>{"1:1=101", "1:2=102", "1:3=103", "2:1=201", "2:2=202",
                                                        "2:3=203"}));
    for (int s = 1; s <= 2; ++s) {
      const TSClass_Table* sounding = back->DATASEQ_GetTable(s);
      ASSERT_NE(sounding, nullptr) << s;
      EXPECT_EQ(sounding->RecordCount(), 3) << s;
    }
    const TSClass_Tables& tables = *back->DataTables();
    ASSERT_GT(tables.Count(), 0);
    for (int i = 0; i < tables.Count(); ++i) {
      const TSClass_FieldDefs& fields = *tables.Table(i)->FieldDefs();
      SCOPED_TRACE(ToUtf8(tables.Table(i)->Descriptor()));
      auto copy = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
      copy->AssignClass(&fields);
      copy->AddFieldPrjID();
      TSDO_DF_TabDef expected, inPlace;
      copy->AssignToDFTabDef(expected);
      fields.AssignToDFTabDefWithPrjID(inPlace);
      ASSERT_EQ(inPlace.Count(), expected.Count());
      for (int k = 0; k < expected.Count(); ++k) {
        const TSDO_DF_FldEntry& a = *inPlace[k];
        const TSDO_DF_FldEntry& b = *expected[k];
        EXPECT_EQ(ToUtf8(a.FldName), ToUtf8(b.FldName)) << k;
        EXPECT_EQ(a.FldType, b.FldType) << k;
        EXPECT_EQ(a.FldLen, b.FldLen) << k;
        EXPECT_EQ(a.FldOpt, b.FldOpt) << k;
        EXPECT_EQ(a.FldBDETyp, b.FldBDETyp) << k;
        EXPECT_EQ(a.PhysIndex, b.PhysIndex) << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectTables, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Backends, ZoridoLayers, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
