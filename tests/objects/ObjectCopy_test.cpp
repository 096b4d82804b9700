// Copies of location objects into other projects and copies of whole
// projects, within one project database and into another, on SQLite and
// PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "ObjectStoreFixture.h"
#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "projectstore/ADC_OBJ.h"

namespace stavix {
namespace {

using namespace objtest;

enum class Target { SameDatabase, OtherDatabase };

const char* TargetName(Target t) { return t == Target::SameDatabase ? "same database" : "other database"; }

// Adds a second database to the fixture, so that a test can run the same copy within one database
// and into another. Source and destination may share tables, so the row counts go by project id.
class ObjectCopy : public ObjectStore {
 protected:
  void TearDown() override {
    // The callback set by the abort test refers to a local variable of that test. It has to go
    // before another test polls it.
    SDAction().CancelRequested = nullptr;
    // The connection is closed before its file is deleted. The file name is empty for PostgreSQL
    // and when the second database was never opened.
    other_.reset();
    if (!otherFile_.empty()) fs::remove(otherFile_);
    ObjectStore::TearDown();
  }

  // A project database of its own that does not know the object type yet.
  TPJO_Database& OtherDatabase() {
    // Opened at the first call and then kept. Later calls in the same test therefore see the data
    // that earlier copies left there.
    if (other_) return *other_;
    // The open helpers work with the base class. This factory makes them create a TPJO_Database,
    // which is what makes the static_cast further down valid.
    auto make = [](TSDO_DataBaseType t, const String& n) {
      return std::unique_ptr<TSDODatabase>(new TPJO_Database(t, n));
    };
    std::unique_ptr<TSDODatabase> made;
    if (GetParam() == "SQLite") {
      otherFile_ = file_ + ".other.db";
      // Removes what an interrupted run may have left, so the database starts empty.
      fs::remove(otherFile_);
      made = sdotest::OpenSQLite(otherFile_, make);
    } else {
      made = sdotest::OpenPostgres(skip_, make);
    }
    EXPECT_NE(made, nullptr) << skip_;
    // Ownership moves from the base-class pointer to other_, which TearDown resets.
    other_.reset(static_cast<TPJO_Database*>(made.release()));
    other_->TABLES_CheckSystemTables(true);
    return *other_;
  }
  TPJO_Database& Destination(Target t) { return t == Target::SameDatabase ? *db : OtherDatabase(); }

  // The project receives a plain pointer to the database, so the database has to live as long as
  // the project is used.
  static StavixPtr<TSClass_DatabaseProject> Project(TPJO_Database& database, const String& projectID) {
    auto p = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    p->ProjectParams()->SetPrjID(projectID);
    p->ProjectDatabase = &database;
    return p;
  }

  // A stored object of the source project: head, three layers, 1001 rows of well versions.
  void Store(int32_t locationID, const String& name, const String& objectType = kType, const String& objectOpt = {}) {
    // The object is built without a location id, because OBJECT_Import assigns the given one.
    // Types other than kType start as an empty object and get just the head record.
    StavixPtr<TSClass_StavixObject> o;
    if (objectType == kType) {
      o = NewObject(0);
    } else {
      o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", 0, *db->DatabaseOTD(), objectType,
                                               u"20240101", 0);
    }
    TSClass_Table* head = o->GENDATA_Table();
    // An object just initialised may have no general data table yet; it is then created under the
    // head table name of its type.
    if (!head) head = o->TABLES_TableNeeded(objectType == kType ? u"TLHEAD" : u"GRHEAD");
    TSClass_Record* r = head->RecordCount() > 0 ? head->GetRecord(0) : head->AppendObjectRecord(false);
    r->RecordID = 1;
    r->SetValueByFieldName(u"LONGNAME", name);
    // Written on request only, since the head table of kType is not given this field.
    if (!objectOpt.empty()) r->SetValueByFieldName(u"OBJECTOPT", objectOpt);
    // The last argument ends up as OPT_PARAM in the register: location 9 is stored with 90,
    // location 2 with 20. The copy tests recognise the options by this.
    project->OBJECT_Import(locationID, *o, name, 0, locationID * 10);
  }

  // A register row alone: the location id is taken in that project.
  static void RegisterOnly(TSClass_DatabaseProject& p, int32_t locationID) {
    TPJO_LocRegObjectData v;
    v.ProjectID = p.ProjectID();
    v.LocationID = locationID;
    v.ObjectType = kType;
    // For PRJ002 and location 4 this gives PRJ0020004LOC000, the id padded to four digits.
    v.InvID = p.ProjectID() + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
    p.LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
  }

  static int RowsIn(TPJO_Database& d, const String& table, const String& where) {
    std::vector<String> v;
    d.GetValueListUserSQL(u"SELECT COUNT(*) FROM " + table + u" WHERE " + where, &v);
    // An empty result gives -1 rather than 0, so it cannot pass for "no rows" in a test that
    // expects none.
    return v.empty() ? -1 : Ext_Str::TextToInt(v[0]);
  }
  // The rows of the project in the location table (none when the table is missing).
  static int Of(TPJO_Database& d, const char16_t* table, const String& projectID, const String& more = {}) {
    // A destination may not have the table yet, and a test may have dropped it. Both count as no
    // rows instead of ending in an SQL error.
    if (!d.TableInDBExists(table)) return 0;
    return RowsIn(d, table, u"PRJ_ID = '" + projectID + u"'" + (more.empty() ? String() : u" AND " + more));
  }

  // A document of the source project: at the location, or of the project itself (location id -1).
  void AddDocument(int32_t locationID, const String& name) {
    db->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
    TADCObject d;
    d.ADC_PRJID = u"PRJ001";
    // Documents of the project itself carry the fixed text PROJECT in place of a location's INVID.
    d.ADC_INVID = locationID < 0 ? String(u"PROJECT") : u"PRJ001" + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
    d.ADC_TYPE = u"TXT";
    d.ADC_NAME = name;
    d.ADC_DATETIME = 46000.5;
    const std::string text = "notes";
    d.ADC_DATA = std::make_unique<TMemoryStream>();
    d.ADC_DATA->Write(text.data(), text.size());
    // Writing leaves the position at the end; without going back there would be nothing left to
    // read for the document.
    d.ADC_DATA->SetPosition(0);
    d.ADC_SIZE = int32_t(text.size());
    db->DOCUMENTS_AddDocument(d, true);
  }

  std::unique_ptr<TPJO_Database> other_;
  std::string otherFile_;
};

// ================================================================ one object

TEST_P(ObjectCopy, ACopiedObjectTakesTheNextFreeIDOfTheDestination) {
  Store(9, u"Borehole nine");
  auto source = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // With both table type sets empty the object is loaded whole, layers and well versions included.
  project->OBJECT_LoadByID(*source, 9, TTableTypeSet(), TTableTypeSet());
  for (Target t : {Target::SameDatabase, Target::OtherDatabase}) {
    SCOPED_TRACE(TargetName(t));
    TPJO_Database& d = Destination(t);
    auto destination = Project(d, u"PRJ002");
    // Ids 1 to 3 stay free, yet the copy is expected at 5: the next id is the highest one in use
    // plus one, not the first gap.
    RegisterOnly(*destination, 4);
    project->OBJECT_CopyObject(*destination, *source);
    EXPECT_EQ(destination->LastLocRegLocID, 5);
    // the options as loaded: stored 90, the imperial bits (2, 3) cleared for a type without dynamic units
    EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", u"PRJ002",
                 u"LOCID = 5 AND LOCTYPE = 'TESTLOC' AND OPT_PARAM = 82 AND INVID = 'PRJ0020005LOC000'"),
              1);
    EXPECT_EQ(Of(d, u"STAVIX_LOC_TLHEAD", u"PRJ002", u"LOCID = 5 AND LONGNAME = 'Borehole nine'"), 1);
    EXPECT_EQ(Of(d, u"STAVIX_LOC_TLLAYER", u"PRJ002", u"LOCID = 5"), 3);
    EXPECT_EQ(Of(d, u"STAVIX_LOC_TLLAYER", u"PRJ002", u"LOCID = 5 AND RECID = 2 AND REMARK = 'layer 2'"), 1);
    EXPECT_EQ(Of(d, u"STAVIX_LOC_TLVTI", u"PRJ002", u"LOCID = 5"), 1001);
    // the source stays as it was
    EXPECT_EQ(source->ObjectID(), 9);
    EXPECT_EQ(ToUtf8(source->ProjectID()), "PRJ001");
    // In the same database the copied layers lie in this very table, but under PRJ002, so the
    // source's count has to stay at three.
    EXPECT_EQ(Of(*db, u"STAVIX_LOC_TLLAYER", u"PRJ001"), 3);
  }
  // the other database got the object type and its tables from the source's definitions
  EXPECT_TRUE(OtherDatabase().DatabaseOTD()->HasObjectType(kType, false));
  EXPECT_TRUE(OtherDatabase().LOCTYPE_IsInDatabase(kType));
}

TEST_P(ObjectCopy, AFailedObjectCopyLeavesNothingInTheDestination) {
  Store(9, u"Borehole nine");
  // Loaded whole before the loop, so the copies work from memory and the source does not suffer
  // when the last case drops a table of its database.
  auto source = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_LoadByID(*source, 9, TTableTypeSet(), TTableTypeSet());
  struct Case {
    const char* what;
    // Brings the destination into the faulty state before the copy starts; message is the error
    // number the copy must then raise.
    std::function<void(TSClass_DatabaseProject& destination, TPJO_Database& d)> fault;
    uint16_t message;
  };
  // For the second case, 9998 is the last id below 9999, which belongs to the defaults. The next
  // id would be 9999, so the copy has to refuse with 2012.
  const Case cases[] = {
      {"write-protected destination", [](TSClass_DatabaseProject& p, TPJO_Database&) {
         p.ProjectParams()->SetPrjOptions(1);
       }, 2011},
      {"no location id left", [](TSClass_DatabaseProject& p, TPJO_Database&) { RegisterOnly(p, 9998); }, 2012},
      // the last case: it breaks the same database's layer table for good
      {"a table of the destination is gone", [&](TSClass_DatabaseProject& p, TPJO_Database& d) {
         RegisterOnly(p, 3);
         // The tables are prepared first, so there is a layer table to drop. The expected error
         // rests on the copy not creating it again.
         p.PROJECT_PrepareCopyObjects(kType, db->DatabaseOTD());
         d.DropTableInDB(u"STAVIX_LOC_TLLAYER");
       }, 2035},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The other database comes first, so the drop in the shared one happens in the very last run.
    for (Target t : {Target::OtherDatabase, Target::SameDatabase}) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << TargetName(t));
      TPJO_Database& d = Destination(t);
      // Gives PRJ101 to PRJ106, a project of its own for each of the six runs, so rows of one run
      // cannot be counted in another.
      const String id = u"PRJ10" + IntToStr(++n);
      auto destination = Project(d, id);
      c.fault(*destination, d);
      // Counted after the fault, which may itself register a location: 0 rows for the
      // write-protected project, 1 in the other two cases. A failed copy must leave this number as
      // it is.
      const int registered = Of(d, u"STAVIX_LOC_LOCREG", id);
      try {
        project->OBJECT_CopyObject(*destination, *source);
        ADD_FAILURE() << "no error";
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.SDError(), c.message) << ToUtf8(GetErrorTextOneLine(e));
        // Error 2035 comes with a list of messages, and the last entry names the object that could
        // not be stored.
        if (c.message == 2035) { EXPECT_EQ(ToUtf8(e.Errors().back()), "The object Borehole nine could not be imported."); }
      }
      EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", id), registered);
      EXPECT_EQ(Of(d, u"STAVIX_LOC_TLHEAD", id), 0);
      EXPECT_EQ(Of(d, u"STAVIX_LOC_TLVTI", id), 0);
    }
  }
}

// ================================================================ object-type versions

TEST_P(ObjectCopy, APreparedObjectTakesTheDataByFieldNames) {
  // the destination's layers keep REMARK as a number: the source's texts do not fit
  TPJO_Database& d = OtherDatabase();
  TSClass_ObjectTypeDefinitions& otd = *d.DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(kType, u"Test location", 0);
  AddStructure(otd, *type, u"TLHEAD", u"LOCHEAD", 1);
  // Changed before the definitions are checked and before an object is prepared, so both work with
  // the numeric REMARK.
  AddStructure(otd, *type, u"TLLAYER", u"LOCDEPTH", 2, true)->FieldDefs()->FindFieldDef(u"REMARK")->SetField_Type(u"N");
  AddStructure(otd, *type, u"TLVTI", u"ASBVTI", 26);
  otd.CheckObjectTypeStructures();
  auto destination = Project(d, u"PRJ002");
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "source cleared" : "source kept");
    // Built anew in each pass, because the pass with clear empties the layers of its source.
    auto source = NewObject(7);
    auto prepared = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    destination->OBJECT_AssignObjectTypeVersions(*source, *prepared, clear);
    // Preparing an object does not assign a location id; project and database, however, are
    // already those of the destination.
    EXPECT_EQ(prepared->ObjectID(), 0);
    EXPECT_EQ(ToUtf8(prepared->ProjectID()), "PRJ002");
    EXPECT_EQ(ToUtf8(prepared->DatabaseName), ToUtf8(d.DatabaseName()));
    EXPECT_EQ(ToUtf8(prepared->GENDATA_Table()->GetRecord(0)->GetValue(u"LONGNAME")), "Borehole 'one'");
    TSClass_Table* layers = prepared->TABLES_FindTable(u"TLLAYER");
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->RecordCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(layers->GetRecord(i)->RecordID, i + 1);
      EXPECT_EQ(ToUtf8(layers->GetRecord(i)->GetValue(u"DEPTH")), std::to_string(i + 1));
      // "layer 1" is not a number, so the field stays empty. This is no error, and the other
      // fields of the record, such as DEPTH, are still taken over.
      EXPECT_TRUE(layers->GetRecord(i)->GetValue(u"REMARK").empty()) << "a text does not go into a number";
    }
    EXPECT_EQ(prepared->TABLES_FindTable(u"TLVTI")->RecordCount(), 1001);
    // With clear set, the layers leave the source as they are taken over, three records down to
    // none, while the general data keep their record.
    EXPECT_EQ(source->TABLES_FindTable(u"TLLAYER")->RecordCount(), clear ? 0 : 3);
    EXPECT_EQ(source->GENDATA_Table()->RecordCount(), 1) << "the general data are never cleared";
  }
}

// ================================================================ whole projects

TEST_P(ObjectCopy, AProjectCopyKeepsEveryLocationID) {
  Store(2, u"Borehole two");
  Store(5, u"Borehole five");
  Store(9, u"Borehole nine");
  AddDocument(5, u"Field notes");
  // One document at a location and one of the project itself, so both kinds can be checked apart.
  // Location 2 gets none and serves as the counter-check.
  AddDocument(-1, u"Site report");
  {
    auto defaults = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // No defaults are stored yet, so this load serves to set up the object for its type; the head
    // table and its record are then added by hand.
    project->LOCDEF_LoadDefaults(kType, *defaults);
    TSClass_Record* r = defaults->TABLES_TableNeeded(u"TLHEAD")->AppendObjectRecord(false);
    r->RecordID = 1;
    r->SetValueByFieldName(u"REMARK", u"drilled dry");
    defaults->TABLES_SetAllUpdStatus();
    project->LOCDEF_StoreDefaults(*defaults);
    ASSERT_EQ(Of(*db, u"STAVIX_DEF_TLHEAD", u"PRJ001"), 1);
  }
  const uint8_t documents = uint8_t(TCopyObjectOption::cpop_documents);
  struct Case {
    Target target;
    uint8_t options;
    const char16_t* id;
  } cases[] = {
      {Target::SameDatabase, documents, u"PRJ002"},
      {Target::OtherDatabase, documents, u"PRJ003"},
      {Target::OtherDatabase, 0, u"PRJ004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << TargetName(c.target) << ", options " << int(c.options));
    TPJO_Database& d = Destination(c.target);
    auto destination = Project(d, c.id);
    project->PROJECT_CopyProject(*destination, c.options);
    EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", c.id), 3);
    for (int32_t loc : {2, 5, 9}) {
      const String at = u"LOCID = " + IntToStr(loc);
      // A project copy keeps the options as stored, 20, 50 and 90. The copy of a loaded single
      // object above turns 90 into 82 instead.
      EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", c.id, at + u" AND OPT_PARAM = " + IntToStr(loc * 10)), 1) << loc;
      EXPECT_EQ(Of(d, u"STAVIX_LOC_TLLAYER", c.id, at), 3) << loc;
      EXPECT_EQ(Of(d, u"STAVIX_LOC_TLVTI", c.id, at), 1001) << loc;
    }
    EXPECT_EQ(Of(d, u"STAVIX_LOC_TLHEAD", c.id, u"LOCID = 5 AND LONGNAME = 'Borehole five'"), 1);
    EXPECT_EQ(Of(d, u"STAVIX_DEF_TLHEAD", c.id, u"LOCID = 9999 AND REMARK = 'drilled dry'"), 1) << "the defaults";
    // The document option is the only one used here, so a non-zero value also tells whether
    // documents are expected.
    EXPECT_EQ(d.INFO_LocationHasADC(c.id, 5), c.options != 0);
    EXPECT_EQ(d.INFO_LocationHasADC(c.id, 2), false);
    EXPECT_EQ(d.INFO_ProjektHasADC(c.id), c.options != 0);
  }
  EXPECT_EQ(Of(*db, u"STAVIX_LOC_LOCREG", u"PRJ001"), 3) << "the source keeps its objects";
}

TEST_P(ObjectCopy, AFailedProjectCopyLeavesNothingInTheDestination) {
  Store(2, u"Borehole two");
  Store(5, u"Borehole five");
  Store(9, u"Borehole nine");
  AddDocument(-1, u"Site report");
  for (Target t : {Target::SameDatabase, Target::OtherDatabase}) {
    SCOPED_TRACE(TargetName(t));
    TPJO_Database& d = Destination(t);
    auto destination = Project(d, u"PRJ002");
    // the destination holds location 5 already: the third object cannot be stored
    RegisterOnly(*destination, 5);
    try {
      project->PROJECT_CopyProject(*destination, uint8_t(TCopyObjectOption::cpop_documents));
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 2035);
      EXPECT_EQ(ToUtf8(e.Errors().back()), "The object Borehole five could not be imported.");
    }
    // The one row is the one registered above. Objects stored before the collision must be gone
    // too, unlike after an abort, which keeps them.
    EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", u"PRJ002"), 1);
    for (const char16_t* table : {u"STAVIX_LOC_TLHEAD", u"STAVIX_LOC_TLLAYER", u"STAVIX_LOC_TLVTI"})
      EXPECT_EQ(Of(d, table, u"PRJ002"), 0) << ToUtf8(table);
    EXPECT_FALSE(d.INFO_ProjektHasADC(u"PRJ002"));
  }
}

TEST_P(ObjectCopy, AnAbortedProjectCopyKeepsTheObjectsCopiedSoFar) {
  Store(2, u"Borehole two");
  Store(5, u"Borehole five");
  AddDocument(-1, u"Site report");
  int polls = 0;
  // The first poll gives 1 > 1, false, and lets one object through; the second gives 2 > 1, true,
  // and stops the copy. Hence exactly one object, location 2, arrives.
  SDAction().CancelRequested = [&] { return ++polls > 1; };
  TPJO_Database& d = OtherDatabase();
  auto destination = Project(d, u"PRJ002");
  project->PROJECT_CopyProject(*destination, uint8_t(TCopyObjectOption::cpop_documents));
  EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", u"PRJ002"), 1);
  EXPECT_EQ(Of(d, u"STAVIX_LOC_TLLAYER", u"PRJ002", u"LOCID = 2"), 3);
  EXPECT_FALSE(d.INFO_ProjektHasADC(u"PRJ002")) << "no documents after an abort";
}

TEST_P(ObjectCopy, AProjectCopySkipsStoredCalculationResults) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(u"G1GRANLY", u"Analysis", 0);
  TSClass_TableStructure* head = AddStructure(otd, *type, u"GRHEAD", u"LOCHEAD", 1);
  // Added after the structure was made, so the fields must be renumbered and the definitions
  // checked before the tables are set up from them.
  head->FieldDefs()->AddField(u"OBJECTOPT", u"N", 2, 0);
  head->FieldDefs()->RenumberFieldCnt();
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(u"G1GRANLY");
  Store(1, u"Analysis", u"G1GRANLY", u"1");
  // OBJECTOPT decides: the object with 1 is copied, the one with 2 counts as a stored result and
  // is left out. Of the three objects, two arrive.
  Store(2, u"Result", u"G1GRANLY", u"2");
  Store(3, u"Borehole three");
  TPJO_Database& d = OtherDatabase();
  auto destination = Project(d, u"PRJ002");
  project->PROJECT_CopyProject(*destination, 0);
  EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", u"PRJ002"), 2);
  EXPECT_EQ(Of(d, u"STAVIX_LOC_GRHEAD", u"PRJ002", u"LOCID = 1 AND OBJECTOPT = 1"), 1);
  EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", u"PRJ002", u"LOCID = 2"), 0) << "a stored result is not copied";
  EXPECT_EQ(Of(d, u"STAVIX_LOC_LOCREG", u"PRJ002", u"LOCID = 3"), 1);
}

// Writers with connections of their own copy objects into the same project
// at the same time: every copy gets an id of its own.
TEST_P(ObjectCopy, ParallelCopiesGetDistinctIDs) {
  Store(9, u"Borehole nine");
  constexpr int kThreads = 4;
  constexpr int kEach = 3;
  // Members are destroyed in reverse order, so the object and both projects go before the
  // connection the projects point to.
  struct Writer {
    std::unique_ptr<TPJO_Database> connection;
    StavixPtr<TSClass_DatabaseProject> source, destination;
    StavixPtr<TSClass_StavixObject> object;
  };
  std::vector<Writer> writers(kThreads);
  for (Writer& w : writers) {
    w.connection = Connect(false);
    ASSERT_NE(w.connection, nullptr);
    w.source = Project(*w.connection, u"PRJ001");
    w.destination = Project(*w.connection, u"PRJ002");
    w.object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    w.source->OBJECT_LoadByID(*w.object, 9, TTableTypeSet(), TTableTypeSet());
    // Done for one writer after another before a thread starts, so the threads compete for
    // location ids and not over creating tables.
    w.destination->PROJECT_PrepareCopyObjects(kType, w.connection->DatabaseOTD());
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // The lambda refers to an element of the vector, which keeps its size until the threads are
  // joined, so the reference stays valid.
  for (Writer& w : writers)
    threads.emplace_back([&] {
      try {
        for (int k = 0; k < kEach; ++k) w.source->OBJECT_CopyObject(*w.destination, *w.object);
      } catch (const std::exception& e) {
        ++failures;
        ADD_FAILURE() << ToUtf8(GetErrorTextOneLine(e));
      }
    });
  // The rows are counted after the last writer has finished; an earlier count could miss copies
  // still under way.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Of(*db, u"STAVIX_LOC_LOCREG", u"PRJ002"), kThreads * kEach);
  // Four writers with three copies each make twelve rows. Ids 1 to 12 for twelve copies also mean
  // that no number was skipped.
  EXPECT_EQ(Of(*db, u"STAVIX_LOC_LOCREG", u"PRJ002", u"LOCID BETWEEN 1 AND " + IntToStr(kThreads * kEach)),
            kThreads * kEach);
  // Three layers for each of the twelve copies, 36 in all: none was lost or stored under another
  // copy's id.
  EXPECT_EQ(Of(*db, u"STAVIX_LOC_TLLAYER", u"PRJ002"), 3 * kThreads * kEach);
  writers.clear();
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectCopy, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
