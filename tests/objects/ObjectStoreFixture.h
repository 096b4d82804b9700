// The fixture of the location-object tests: a project PRJ001 over SQLite or
// PostgreSQL with the object type TESTLOC (general data, layers with
// history, well versions).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix::objtest {

namespace fs = std::filesystem;

// SetUp runs this before each test, so both calls must tolerate being repeated within one process.
inline void Prepare() {
  prjtest::PrepareProjectStore();
  AddObjectsClasses();
}

inline constexpr const char16_t* kType = u"TESTLOC";

// Adds a structure of the object type: a copy of the system structure with one extra field.
inline TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type,
                                     const char16_t* desc, const char16_t* system, int kind, bool history = false) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  // The fields are copied, so the additions below go to this structure's own list and not to the
  // system structure.
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
  ts->FieldDefs()->AddField(u"REMARK", u"C", 40, 0);
  // A structure of kind 1 gets LONGNAME as a second extra field, which NewObject fills in TLHEAD.
  if (kind == 1) ts->FieldDefs()->AddField(u"LONGNAME", u"C", 60, 0);
  // Renumbering comes after the last AddField so that it covers the appended fields too.
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(desc);
  ts->Description()->SetTab_Type(uint16_t(kind));
  if (kind == 1) {
    ts->Description()->SetFlag(0, true);
    ts->Description()->SetTab_InvestigationType(u"LOC");
  }
  if (history) ts->Description()->SetFlag(9, true);
  // The type refers to its structures by descriptor, so the name listed here must equal the
  // Tab_Desc set above.
  type.TableNames()->AddString(desc);
  return ts;
}

// Runs each test against the backend named by its parameter: "SQLite" selects a database file, any
// other value PostgreSQL. Each test gets its own connection, definitions and project.
class ObjectStore : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    Prepare();
    file_ = prjtest::TestFileBase("objects");
    // Names of parameterised tests contain slashes, which would act as directories in the path.
    // Only those after the last "objects_" are replaced: "tmp/objects_A/SQLite" becomes
    // "tmp/objects_A_SQLite". The base name must therefore contain "objects_".
    for (char& c : file_)
      if (c == '/' && &c > &file_[file_.rfind("objects_")]) c = '_';
    file_ += ".db";
    db = Connect(true);
    // The skip leaves only this SetUp; an overriding SetUp goes on after calling it and must test
    // db itself before using it.
    if (!db) GTEST_SKIP() << skip_;
    project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    project->ProjectParams()->SetPrjID(u"PRJ001");
    // The project gets a plain pointer while the fixture keeps ownership, so db has to outlive
    // project.
    project->ProjectDatabase = db.get();
    db->TABLES_CheckObjectTypeLOCTables(kType);
  }
  // A connection to the test database with the definitions of TESTLOC;
  // fresh: a new database (on the server), the tables of an earlier run
  // dropped first; else another connection to the test's database.
  std::unique_ptr<TPJO_Database> Connect(bool fresh) {
    // Builds a TPJO_Database behind the base class pointer that the open helpers expect; the
    // downcast below relies on this.
    auto make = [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    };
    std::unique_ptr<TSDODatabase> made;
    if (GetParam() == "SQLite") {
      if (fresh) {
        made = sdotest::OpenSQLite(file_, make);
      } else {
        // A further SQLite connection opens the same file, so file_ must still hold the name SetUp
        // gave it.
        made = make(TSDO_DataBaseType::FDC_DataBase, u"DB1");
        made->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file_), String(), true);
      }
    } else if (fresh || !db) {
      // On failure the result is null, and SetUp then reports skip_ as the reason for skipping.
      made = sdotest::OpenPostgres(skip_, make);
      if (!made) return nullptr;
    } else {
      made = sdotest::OpenSameDatabase(*db, make);  // the test's database
    }
    std::unique_ptr<TPJO_Database> c(static_cast<TPJO_Database*>(made.release()));
    // Old tables go before the system tables are checked, or the new ones would be dropped with
    // them. The names are collected first, so no table is dropped while the list is being read.
    if (fresh) {
      std::vector<String> tables;
      c->GetTableNames(tables, false);
      for (const String& t : tables)
        if (t.size() > 7 && SameText(StringView(t).substr(0, 7), u"STAVIX_")) c->DropTableInDB(t);
    }
    c->TABLES_CheckSystemTables(true);
    TSClass_ObjectTypeDefinitions& otd = *c->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(kType, u"Test location", 0);
    AddStructure(otd, *type, u"TLHEAD", u"LOCHEAD", 1);
    AddStructure(otd, *type, u"TLLAYER", u"LOCDEPTH", 2, true);
    AddStructure(otd, *type, u"TLVTI", u"ASBVTI", 26);
    // Runs once all three structures are listed in the type, so that the check sees the complete
    // set.
    otd.CheckObjectTypeStructures();
    return c;
  }
  void TearDown() override {
    // The project goes first because it points to the database, and the connection closes before
    // its file is removed. With PostgreSQL there is no such file, and fs::remove then just returns
    // false.
    project.reset();
    db.reset();
    if (!file_.empty()) fs::remove(file_);
  }

  // Builds an object in memory with one head record, three layers and 1001 well versions; nothing
  // is saved here, so a test must call the save itself.
  StavixPtr<TSClass_StavixObject> NewObject(int32_t locationID) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", locationID, *db->DatabaseOTD(), kType,
                                             u"20240101", 0);
    TSClass_Record* head = o->TABLES_TableNeeded(u"TLHEAD")->AppendObjectRecord(false);
    head->RecordID = 1;
    // The quotes are part of the value, so a save has to carry them through its SQL intact.
    head->SetValueByFieldName(u"LONGNAME", u"Borehole 'one'");
    TSClass_Table* layers = o->TABLES_TableNeeded(u"TLLAYER");
    for (int i = 1; i <= 3; ++i) {
      TSClass_Record* r = layers->AppendObjectRecord(false);
      r->RecordID = i;
      r->SetValueByFieldName(u"DEPTH", IntToStr(i));
      r->SetValueByFieldName(u"REMARK", u"layer " + IntToStr(i));
    }
    TSClass_Table* vti = o->TABLES_TableNeeded(u"TLVTI");
    for (int i = 1; i <= 1001; ++i) {
      TSClass_Record* r = vti->AppendObjectRecord(false);
      r->RecordID = i;
      r->SetValueByFieldName(u"REMARK", u"v" + IntToStr(i));
    }
    // Both calls follow the last appended record, the status first, since the second works out the
    // updated tables from the records' state.
    o->TABLES_SetAllUpdStatus();
    o->TABLES_CalculateUpdated();
    return o;
  }

  // Counts through the fixture's own connection. A result of -1 means the query gave no value,
  // which keeps a failed read apart from an empty table's 0.
  int Rows(const String& table, const String& where = u"1=1") {
    std::vector<String> v;
    db->GetValueListUserSQL(u"SELECT COUNT(*) FROM " + table + u" WHERE " + where, &v);
    return v.empty() ? -1 : Ext_Str::TextToInt(v[0]);
  }

  static int Count(const String& text, const String& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(what); at != String::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::string file_;
  std::string skip_;
  // Declared before project, so that even without TearDown the project is destroyed first.
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_DatabaseProject> project;
};


}  // namespace stavix::objtest
