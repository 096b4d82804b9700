// Creation, import and deletion of location objects and the inventory ids
// of a location, on SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "ObjectStoreFixture.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "database/SDO_CORE_Trace.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

using namespace objtest;

class ObjectLifecycle : public ObjectStore {
 protected:
  // Today as the register's creation date "YYYYMMDD".
  static String Today() { return Ext_Str::FormatDateTime(u"yyyymmdd", Ext_Str::NowDateTime()); }
  void Register(int32_t locationID) {
    TPJO_LocRegObjectData v;
    v.ProjectID = u"PRJ001";
    v.LocationID = locationID;
    v.ObjectType = kType;
    v.InvID = u"PRJ001" + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000";
    project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
  }
  int Registered(int32_t locationID) {
    return Rows(u"STAVIX_LOC_LOCREG", u"PRJ_ID = 'PRJ001' AND LOCID = " + IntToStr(locationID));
  }
};

TEST_P(ObjectLifecycle, NewObjectIDRules) {
  struct Case {
    std::vector<int32_t> existing;
    int32_t given;
    int32_t id;        // the new object's id, or 0
    uint16_t message;  // the error, or 0
  } cases[] = {
      {{}, -1, 1, 0},                    // an empty project starts at 1
      {{1, 2, 5, 17}, -1, 18, 0},        // the highest + 1, gaps are not reused
      {{9998}, -1, 0, 2012},             // the last id is taken
      {{}, 42, 42, 0},                   // a caller's id is taken as it is
      {{}, 0, 0, 60602},                 // a caller's id outside 1..9998
      {{}, kPJODefaultsLocationID, 0, 60602},
      {{}, 10000, 0, 60602},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "given " << c.given << ", " << c.existing.size() << " existing");
    db->DeleteTableData(u"STAVIX_LOC_LOCREG", TSDO_SQLCondition());
    project->LastLocRegLocID = 0;
    for (int32_t id : c.existing) Register(id);
    const int before = Rows(u"STAVIX_LOC_LOCREG");
    try {
      const int32_t id = project->OBJECT_AddNew(kType, TUnitType::tuc_metric, true, c.given);
      EXPECT_EQ(id, c.id);
      EXPECT_EQ(Registered(id), 1);
      EXPECT_EQ(project->LastLocRegLocID, id);
      EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LOCID = " + IntToStr(id) + u" AND LONGNAME = 'New object'"), 1);
      // created today
      EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG", u"LOCID = " + IntToStr(id) + u" AND PHYSFILE = '" + Today() + u"'"), 1);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.message) << ToUtf8(GetErrorTextOneLine(e));
      ASSERT_FALSE(e.Errors().empty());
      EXPECT_EQ(ToUtf8(e.Errors().back()), ToUtf8(GetMessage(2013)));
      if (c.message == 2012) {
        EXPECT_EQ(ToUtf8(e.Errors().front()), "The project already holds 9998 objects!");
      }
      EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), before);  // nothing written
    }
  }
}

// The short form takes the project's imperial flag; a new object sets the
// project's unit setting back to "as each object stores it".
TEST_P(ObjectLifecycle, ShortFormTakesTheProjectsUnitsAndResetsTheUnitSetting) {
  const std::string settings = (std::filesystem::temp_directory_path() /
                                ("stavix-lifecycle-" + std::to_string(::getpid()) + ".ini")).string();
  SetSettingsFileName(settings);
  struct Restore {
    std::string file;
    ~Restore() {
      SetSettingsFileName(std::string());
      std::filesystem::remove(file);
    }
  } restore{settings};
  WriteRegInteger(u"Projects", u"PRJ001", u"ObjectUnitsType", 1);
  for (bool imperial : {false, true}) {
    SCOPED_TRACE(imperial ? "imperial" : "metric");
    project->ProjectParams()->SetCreateObjectImperialUnit(imperial);
    const int32_t id = project->OBJECT_AddNew(kType);
    project->LOCREG_ReadInfo(int16_t(id), {TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_original);
    EXPECT_EQ(project->LOCRegInfo->ImperialUnit(), imperial);
    EXPECT_EQ(ReadRegInteger(u"Projects", u"PRJ001", u"ObjectUnitsType", 7), 0);
  }
}

// The first defaults of G1BORLOG and IBBORSND come from the project
// parameters; G1GRGRM takes its last-value option fields from the G1BORLOG
// defaults.
TEST_P(ObjectLifecycle, FirstDefaultsFromTheProjectParameters) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  auto addType = [&](const char16_t* name, const char16_t* head, std::initializer_list<const char16_t*> fields) {
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(name, name, 0);
    TSClass_TableStructure* s = AddStructure(otd, *type, head, u"LOCHEAD", 1);
    for (const char16_t* f : fields) s->FieldDefs()->AddField(f, u"C", 40, 0);
    s->FieldDefs()->RenumberFieldCnt();
    return s;
  };
  TSClass_TableStructure* borlog = addType(u"G1BORLOG", u"G1BHEAD", {u"PROJNAME", u"AUTHOR", u"REPORTNO", u"PROJTITLE",
                                                                     u"CLIENT", u"GEOGRZONE"});
  TSClass_TableStructure* sounding =
      addType(u"IBBORSND", u"IBHEAD", {u"PROJECTID", u"Project", u"SUBTITLE", u"PROJCITY", u"PROJECTASS"});
  TSClass_TableStructure* grgrm = addType(u"G1GRGRM", u"G1GROOPT", {u"CLIENT", u"REPORTNO"});
  grgrm->FieldDefs()->FindFieldDef(u"CLIENT")->SetMesParamLastValueDefault(true);
  otd.CheckObjectTypeStructures();
  for (const char16_t* type : {u"G1BORLOG", u"IBBORSND", u"G1GRGRM"}) db->TABLES_CheckObjectTypeLOCTables(type);
  ASSERT_TRUE(otd.ObjectTypeHasCheckedDefaultTable(u"G1BORLOG"));

  TSClass_ProjectParams& params = *project->ProjectParams();
  params.SetPrjName(u"Harbour");
  params.SetPrjAuthor(u"JS");
  params.SetPrjAlias(u"H-1");
  for (const char16_t* v : {u"R-17", u"Quay wall"}) params.EnhancedProjectParams()->AddString(v);
  project->LOCDEF_PrepareFirstG1BORLOGDefaults();
  project->LOCDEF_PrepareFIBV_WFMDefaults();
  auto def = [](const TSClass_TableStructure* s, const char16_t* f) { return ToUtf8(s->FieldDefs()->FindFieldDef(f)->Field_Def()); };
  EXPECT_EQ(def(borlog, u"PROJNAME"), "Harbour");
  EXPECT_EQ(def(borlog, u"AUTHOR"), "JS");
  EXPECT_EQ(def(borlog, u"REPORTNO"), "R-17");
  EXPECT_EQ(def(borlog, u"PROJTITLE"), "Quay wall");
  EXPECT_EQ(def(borlog, u"CLIENT"), "");  // the group ends at the first missing parameter
  EXPECT_EQ(def(sounding, u"PROJECTID"), "H-1");
  EXPECT_EQ(def(sounding, u"Project"), "R-17");
  EXPECT_EQ(def(sounding, u"SUBTITLE"), "Quay wall");
  EXPECT_EQ(def(sounding, u"PROJECTASS"), "");
  // stored as the type's defaults
  EXPECT_EQ(Rows(u"STAVIX_DEF_G1BHEAD", u"LOCID = 9999 AND REPORTNO = 'R-17'"), 1);

  params.EnhancedProjectParams()->AddString(u"City");
  project->LOCDEF_PrepareFirstG1BORLOGDefaults();
  project->LOCDEF_GetDefaults(u"G1GRGRM");
  EXPECT_EQ(def(grgrm, u"CLIENT"), "City");  // the last value of the G1BORLOG defaults
  EXPECT_EQ(def(grgrm, u"REPORTNO"), "");    // no last-value default
}

// A new object made for another item is linked to it when the link flag
// says so; the link is stored with the object (when it is saved).
TEST_P(ObjectLifecycle, ANewObjectIsLinkedToTheItemItWasMadeFor) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  AddStructure(otd, *otd.FindObjectType(kType, false), u"TLLINK", u"LNKREG", 12);
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(kType);
  struct Case {
    bool withLink;
    bool save;
    int links;
  } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "link " << c.withLink << ", save " << c.save);
    const int32_t id = project->OBJECT_AddNew(kType, TUnitType::tuc_metric, c.save, -1, u"FIL", u"PRJ0010001FIL001",
                                              12, c.withLink);
    EXPECT_EQ(Registered(id), 1);
    const String own = u"PRJ001" + Ext_Str::IntToStrZeroPad(id, 4) + u"LOC000";
    EXPECT_EQ(Rows(u"STAVIX_LOC_TLLINK", u"LOCID = " + IntToStr(id)), c.links);
    EXPECT_EQ(Rows(u"STAVIX_LOC_TLLINK", u"LOCID = " + IntToStr(id) + u" AND INVID = '" + own +
                                             u"' AND LNKINVID = 'PRJ0010001FIL001' AND LNKINVIDT = 'FIL'"),
              c.links);
  }
}

// An object created with its inventory items leaves its type as the last
// created one in the process-wide definitions; a failed creation does not.
TEST_P(ObjectLifecycle, CreatingWithInventoryRemembersTheObjectType) {
  auto global = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  auto& services = PJO_ObjectTypeServices();
  const auto saved = services.SystemObjectTypeDefinitions;
  services.SystemObjectTypeDefinitions = [&] { return global.get(); };
  struct Restore {
    TPJO_ObjectTypeServices& services;
    std::function<TSClass_ObjectTypeDefinitions*()> saved;
    ~Restore() { services.SystemObjectTypeDefinitions = saved; }
  } restore{services, saved};
  EXPECT_EQ(global->LastCreatedObjectType(), u"");
  const int32_t id = project->OBJECT_CreateWithInv(kType, TUnitType::tuc_metric, -1);
  EXPECT_EQ(Registered(id), 1);
  EXPECT_EQ(ToUtf8(global->LastCreatedObjectType()), ToUtf8(kType));
  global->SetLastCreatedObjectType(u"OTHER");
  project->ProjectParams()->SetPrjOptions(1);  // write-protected
  EXPECT_THROW(project->OBJECT_CreateWithInv(kType, TUnitType::tuc_metric, -1), EStavixError);
  EXPECT_EQ(ToUtf8(global->LastCreatedObjectType()), "OTHER");
}

// A new object's layer table (table type 2) becomes the one the input masks
// used last; an object type without one leaves the remembered table as it is.
TEST_P(ObjectLifecycle, TheNewObjectsLayerTableIsRememberedForTheInputMasks) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  AddStructure(otd, *otd.ObjectTypes()->AddObjectType(u"TESTHEAD", u"Head only", 0), u"THHEAD", u"LOCHEAD", 1);
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(u"TESTHEAD");
  auto& keep = ModelServices().SetInputMaskLastUsedLayerTable;
  const auto saved = keep;
  struct Restore {
    std::function<void(const String&)>& keep;
    std::function<void(const String&)> saved;
    ~Restore() { keep = saved; }
  } restore{keep, saved};
  String last = u"EARLIER";
  keep = [&](const String& table) { last = table; };
  project->OBJECT_AddNew(u"TESTHEAD", TUnitType::tuc_metric, true, -1);
  EXPECT_EQ(ToUtf8(last), "EARLIER");
  project->OBJECT_AddNew(kType, TUnitType::tuc_metric, true, -1);
  EXPECT_EQ(ToUtf8(last), "TLLAYER");
}

TEST_P(ObjectLifecycle, AReadOnlyProjectTakesNoObject) {
  project->ProjectParams()->SetPrjOptions(1);
  try {
    project->OBJECT_AddNew(kType);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2011);
  }
  auto o = NewObject(0);
  EXPECT_THROW(project->OBJECT_Import(-1, *o, u"copy", 0, 0), EStavixError);
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), 0);
}

TEST_P(ObjectLifecycle, ImportStoresUnderTheNextIDAndAFailedImportLeavesNoRow) {
  Register(3);
  auto o = NewObject(77);
  project->OBJECT_Import(-1, *o, u"imported", uint8_t(TPJO_ImportLOCOption::ilo_RemoveLink), 5);
  EXPECT_EQ(o->ObjectID(), 4);
  EXPECT_EQ(ToUtf8(o->Params()->INVID()), "PRJ0010004LOC000");
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG", u"LOCID = 4 AND OPT_PARAM = 5"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLLAYER", u"LOCID = 4"), 3);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLVTI", u"LOCID = 4"), 1001);

  // the layer table is gone: the register row written first is taken back
  db->DropTableInDB(u"STAVIX_LOC_TLLAYER");
  auto bad = NewObject(0);
  try {
    project->OBJECT_Import(-1, *bad, u"broken 'one'", 0, 0);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2035);
    ASSERT_GE(e.Errors().size(), 2u);
    EXPECT_EQ(ToUtf8(e.Errors().back()), "The object broken 'one' could not be imported.");
  }
  EXPECT_EQ(Registered(5), 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), 2);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LOCID = 5"), 0);
}

TEST_P(ObjectLifecycle, DeleteRemovesEveryTableInOneSetWithBoundValues) {
  const int32_t keep = project->OBJECT_AddNew(kType);
  auto o = NewObject(0);
  project->OBJECT_Import(-1, *o, u"to delete", 0, 0);
  const int32_t id = o->ObjectID();
  ASSERT_GT(Rows(u"STAVIX_HIS_TLLAYER"), 0);
  StartSQLTrace();
  project->OBJECT_DeleteObject(id, 0);
  const String trace = SQLTraceText();
  StopSQLTrace();
  for (const char16_t* t : {u"STAVIX_LOC_TLHEAD", u"STAVIX_LOC_TLLAYER", u"STAVIX_LOC_TLVTI", u"STAVIX_HIS_TLLAYER",
                            u"STAVIX_LOC_FILREG", u"STAVIX_LOC_PRBREG", u"STAVIX_LOC_LOCREG"}) {
    EXPECT_NE(trace.find(u"DELETE FROM " + String(t)), String::npos) << ToUtf8(t);
    EXPECT_EQ(Rows(t, u"LOCID = " + IntToStr(id)), 0) << ToUtf8(t);
  }
  // the project and location are parameters, never part of the text
  EXPECT_EQ(trace.find(u"'PRJ001'"), String::npos);
  EXPECT_EQ(Registered(keep), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LOCID = " + IntToStr(keep)), 1);

  // a location without a register row: 2025, then 2029 with the id
  try {
    project->OBJECT_DeleteObject(id, 0);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    ASSERT_GE(e.Errors().size(), 2u);
    EXPECT_EQ(ToUtf8(e.Errors().front()), ToUtf8(GetMessageFmt(2025, {id})));
    EXPECT_EQ(ToUtf8(e.Errors().back()), ToUtf8(GetMessageFmt(2029, {id})));
  }
}

TEST_P(ObjectLifecycle, LockPatternAndInventoryIDsOfALocation) {
  EXPECT_EQ(ToUtf8(project->OBJECT_INVPatternForLock(7, u"")), "PRJ0010007______");
  EXPECT_EQ(ToUtf8(project->OBJECT_INVPatternForLock(7, u"FIL")), "PRJ0010007FIL___");
  Register(7);
  Register(70);
  std::vector<String> list{u"replaced"};
  EXPECT_EQ(project->OBJECT_GetINVListForLock(7, u"LOC_LOCREG", u"", list), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(ToUtf8(list[0]), "PRJ0010007LOC000");
  // a type with a quote is a value, not SQL
  EXPECT_EQ(project->OBJECT_GetINVListForLock(7, u"LOC_LOCREG", u"L'C", list), 0);
}

// Eight writers, each with its own connection, create objects in the same
// project at the same time: every object gets an id of its own.
TEST_P(ObjectLifecycle, ParallelWritersGetDistinctIDs) {
  constexpr int kThreads = 8;
  constexpr int kEach = 4;
  std::vector<std::unique_ptr<TPJO_Database>> connections;
  std::vector<StavixPtr<TSClass_DatabaseProject>> projects;
  for (int t = 0; t < kThreads; ++t) {
    connections.push_back(Connect(false));
    ASSERT_NE(connections.back(), nullptr);
    auto p = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    p->ProjectParams()->SetPrjID(u"PRJ001");
    p->ProjectDatabase = connections.back().get();
    p->PROJECT_RegisterLocType(kType, nullptr, {}, {}, 0);
    connections.back()->TABLES_CheckObjectTypeLOCTables(kType);
    projects.push_back(std::move(p));
  }
  std::vector<std::vector<int32_t>> ids(kThreads);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        for (int k = 0; k < kEach; ++k) ids[t].push_back(projects[t]->OBJECT_AddNew(kType));
      } catch (const std::exception& e) {
        ++failures;
        ADD_FAILURE() << ToUtf8(GetErrorTextOneLine(e));
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  std::set<int32_t> all;
  for (const auto& v : ids) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), size_t(kThreads * kEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), kThreads * kEach);
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), kThreads * kEach);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD"), kThreads * kEach);
  projects.clear();
  connections.clear();
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectLifecycle, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
