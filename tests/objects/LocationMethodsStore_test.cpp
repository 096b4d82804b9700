// Location methods that ask the project database: the archive-number check
// and the filter ids of the before-save rules, on SQLite and PostgreSQL.
#include "ObjectStoreFixture.h"

namespace stavix::objtest {
namespace {

// Runs its tests once per backend. On top of the database and project supplied by ObjectStore it
// routes the project lookup of location objects to that project, so the methods under test reach
// real tables through the lookup.
class LocationMethodsStore : public ObjectStore {
 protected:
  void SetUp() override {
    ObjectStore::SetUp();
    // A skip in the base SetUp ends only that function, so this one has to return by itself before
    // it takes the project pointer.
    if (IsSkipped()) return;
    TSClass_DatabaseProject* p = project.get();
    // The lookup ignores both arguments and answers with this project for whatever id is asked, so
    // a test can change an object's project id and still have a project.
    LocationObjectServices().FindProject = [p](const String&, const String&) { return p; };
  }
  void TearDown() override {
    // The lookup holds a plain pointer that does not keep the project alive, so it is removed
    // before the base class takes its own state down.
    LocationObjectServices().FindProject = nullptr;
    ObjectStore::TearDown();
  }
  // A new object of a type of this test made in the database's definitions.
  StavixPtr<TSClass_StavixObject> Make(const String& typeName, const std::vector<const char16_t*>& headFields,
                                       bool filters) {
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.ObjectTypes()->AddObjectType(typeName, u"Test", 0);
    TSClass_TableStructure* head = AddStructure(otd, *type, (typeName + u"H").c_str(), u"LOCHEAD", 1);
    for (const char16_t* f : headFields) head->FieldDefs()->AddField(f, u"C", 20, 0);
    head->FieldDefs()->RenumberFieldCnt();
    if (filters) {
      // The filter ids are kept in column 8, so the table is padded until it has nine columns,
      // each new one named after its index.
      TSClass_FieldDefs* f = AddStructure(otd, *type, u"LGR2FILT", u"ASBFILTR", 8)->FieldDefs();
      while (f->Count() < 9) f->AddField(u"F" + IntToStr(f->Count()), u"C", 20, 0);
      f->RenumberFieldCnt();
    }
    otd.CheckObjectTypeStructures();
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // The tests rely on project PRJ001 and location 3: the archive-number rows and the expected
    // idents ending in 00003 refer to them.
    o->RUNTIME_InitialisationLoadFromProject(project->DatabaseName(), u"PRJ001", 3, otd, typeName, u"20240101", 0);
    return o;
  }
};

// The project manager's entries join the project fields of an object
// prepared for graphics: the columns after PRJ_PATH by name, or the four
// entries of the extended project manager.
TEST_P(LocationMethodsStore, ProjectManagerEntriesJoinTheProjectFields) {
  db->PRJMAN_Prepare();
  TSClass_TableStructure* manager = db->DatabaseStructures()->TableStructureByDescriptor(u"PRJMGR");
  ASSERT_NE(manager, nullptr);
  for (const char16_t* v : {u"R-17", u"Dam", u"City", u"North"})
    project->ProjectParams()->EnhancedProjectParams()->AddString(v);
  manager->FieldDefs()->AddField(u"PRJ_EXTRA", u"C", 40, 0);
  auto plain = Make(u"PMPLAIN", {u"LONGNAME"}, false);
  plain->GENDATA_PrepareAllHeadRecords();
  plain->RUNTIME_PrepareForGraphic();
  EXPECT_EQ(plain->GENDATA_GetFieldContent(u"%Project_PRJ_EXTRA"), u"R-17");
  EXPECT_EQ(plain->GENDATA_GetFieldContent(u"%Project_PRJ_ID"), project->ProjectID());
  const TSClass_FieldDef* extra = plain->TABLES_FindGenDataStructure()->FieldDefs()->FindFieldDef(u"%Project_PRJ_EXTRA");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(ToUtf8(extra->Field_Long()), "Project PRJ_EXTRA");

  // Once the manager has PRJ_GEOPOS, the same four entries go to PRJ_REPORT, PRJ_TITLE, PRJ_CLIENT
  // and PRJ_GEOPOS in that order. PRJ_EXTRA is still a column of the manager but no longer becomes
  // a head field.
  manager->FieldDefs()->AddField(u"PRJ_GEOPOS", u"C", 40, 0);
  auto extended = Make(u"PMEXT", {u"LONGNAME"}, false);
  extended->GENDATA_PrepareAllHeadRecords();
  extended->RUNTIME_PrepareForGraphic();
  EXPECT_EQ(extended->GENDATA_GetFieldContent(u"%Project_PRJ_REPORT"), u"R-17");
  EXPECT_EQ(extended->GENDATA_GetFieldContent(u"%Project_PRJ_TITLE"), u"Dam");
  EXPECT_EQ(extended->GENDATA_GetFieldContent(u"%Project_PRJ_CLIENT"), u"City");
  EXPECT_EQ(extended->GENDATA_GetFieldContent(u"%Project_PRJ_GEOPOS"), u"North");
  EXPECT_EQ(extended->TABLES_FindGenDataStructure()->FieldDefs()->FindFieldDef(u"%Project_PRJ_EXTRA"), nullptr);
}

TEST_P(LocationMethodsStore, ArchiveNumberIsComparedAsAValue) {
  // The check is given the short name HLUGSTM and reads the table that carries the STAVIX_LOC_
  // prefix.
  db->ExecuteSQL(u"CREATE TABLE STAVIX_LOC_HLUGSTM (PRJ_ID VARCHAR(6), LOCID INTEGER, ARNUM VARCHAR(20))");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_HLUGSTM VALUES ('PRJ001', 1, '17')");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_HLUGSTM VALUES ('PRJ001', 3, '18')");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_HLUGSTM VALUES ('PRJ002', 4, '19')");
  auto o = Make(u"ABDBHLUG", {u"ARNUM"}, false);
  struct Case {
    const char16_t* arnum;
    bool exclude, free;
  } cases[] = {
      {u"17", true, false},          // another location has it
      {u"18", true, true},           // only this location has it
      {u"18", false, false},         // ... which counts without the exclusion
      {u"19", true, true},           // another project's number
      {u"", true, true},             // nothing to check
      {u"0' OR '1'='1", true, true},  // a text, never part of the statement
  };
  for (const Case& c : cases) {
    o->GENDATA_SetFieldContent(u"ARNUM", c.arnum, true, false);
    EXPECT_EQ(o->GENDATA_CHECK_HLUGARNUM(u"HLUGSTM", c.exclude), c.free) << ToUtf8(c.arnum) << c.exclude;
  }
}

// New ids continue after the highest one found in either the database or the table in memory. The
// database ends at 41 and one record already has 45, so the three empty records get 46, 47 and 48
// while 45 stays.
TEST_P(LocationMethodsStore, NewFilterIdsOfOneSaveAreDistinct) {
  db->ExecuteSQL(u"CREATE TABLE STAVIX_LOC_LGR2FILT (M_IDENT INTEGER)");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LGR2FILT VALUES (41)");
  db->DatabaseDefs().FLocCreateProc = u"DOZA";
  auto o = Make(u"LGRBSTV2", {u"LP_SYMCOL", u"LP_SYMNR", u"ZCOORDE"}, true);
  TSClass_Table* f = o->TABLES_TableNeeded(u"LGR2FILT");
  ASSERT_GT(f->FieldDefs()->Count(), 8);
  for (const char16_t* id : {u"", u"", u"45", u""}) f->AppendObjectRecord(false)->SetValue(8, id);
  o->TABLES_SpecialCalcBeforeSave(0);
  std::vector<String> ids;
  for (int i = 0; i < f->RecordCount(); ++i) ids.push_back(f->GetRecord(i)->GetValue(8));
  EXPECT_EQ(ids, (std::vector<String>{u"46", u"47", u"45", u"48"}));
  EXPECT_EQ(f->GetRecord(0)->RecordState(), TRecordState::trst_update);

  // the symbol colour by end depth
  struct Case {
    // The limit itself belongs to the deeper class: 19.99 gives colour 1, 20 already gives 3.
    const char16_t* end;
    const char16_t* colour;
  } cases[] = {{u"19.99", u"1"}, {u"20", u"3"}, {u"50", u"10"}, {u"100", u"14"}};
  for (const Case& c : cases) {
    o->GENDATA_SetFieldContent(u"ZCOORDE", c.end, true, false);
    o->TABLES_SpecialCalcBeforeSave(0);
    EXPECT_EQ(o->GENDATA_GetFieldContent(u"LP_SYMCOL"), c.colour) << ToUtf8(c.end);
  }
  EXPECT_EQ(o->GENDATA_GetFieldContent(u"LP_SYMNR"), u"17");  // no layer table
}

// The ident is the four-digit sheet followed by the location number in five digits: PR4711 and
// location 3 give 4711 and 00003. A project id without a sheet number falls back to 9999.
TEST_P(LocationMethodsStore, NewMapSheetObjectGetsSheetAndIdent) {
  db->DatabaseDefs().FLocCreateProc = u"DOZA";
  auto o = Make(u"LGRBSTV2", {u"TK25", u"GA_IDENT", u"ERFNAME", u"ERFDAT"}, false);
  struct Case {
    const char16_t* project;
    bool imported;
    const char16_t* tk25;
    const char16_t* ident;
  } cases[] = {{u"PR4711", false, u"4711", u"471100003"}, {u"PRABCD", true, u"9999", u"999900003"}};
  for (const Case& c : cases) {
    o->Params()->SetProjectID(c.project);
    // Cleared first, because the date set by the first case would otherwise still be there when
    // the imported object is expected to have none.
    o->GENDATA_SetFieldContent(u"ERFDAT", String(), true, false);
    o->RUNTIME_SpecialInitsAfterCreate(c.imported);
    EXPECT_EQ(o->GENDATA_GetFieldContent(u"TK25"), c.tk25);
    EXPECT_EQ(o->GENDATA_GetFieldContent(u"GA_IDENT"), c.ident);
    EXPECT_EQ(o->GENDATA_GetFieldContent(u"ERFDAT").empty(), c.imported);
  }
}

TEST_P(LocationMethodsStore, ALoadedObjectIsInitialisedForItsProject) {
  auto o = NewObject(5);
  project->OBJECT_Save(*o, 0);
  auto back = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*back, 5, 0, {}, {}, TUnitType::tuc_original, 0, u"20240101", kType);
  // The id joins the project id, the location number in four digits, a three-letter mark and three
  // more digits, here PRJ001, 0005, LOC and 000.
  EXPECT_EQ(ToUtf8(back->Params()->INVID()), "PRJ0010005LOC000");
  EXPECT_EQ(back->GENDATA_GetLongName(), u"Borehole 'one'");
  EXPECT_FALSE(back->TABLES_CalculateUpdated());  // nothing to write after loading
  EXPECT_EQ(back->TABLES_GetTypeDependedRecordCount(u"TLLAYER", -1), 3);
  EXPECT_EQ(back->TABLES_GetRecordCountByDescriptor(u"TLLAYER"),
            back->TABLES_FindTable(u"TLLAYER")->RecordCount());
  EXPECT_EQ(back->TABLES_GetRecordCountByDescriptor(u"NOSUCH"), 0);
  // prepared for graphics: the project fields are run-time head fields
  EXPECT_EQ(back->GENDATA_GetFieldContent(u"%Project_PRJ_ID"), u"PRJ001");

  // an edit of the prepared object saves the stored columns only and reloads
  back->GENDATA_SetFieldContent(u"LONGNAME", u"Borehole two", true, false);
  back->TABLES_FindTable(u"TLLAYER")->GetRecord(1)->SetValueByFieldName(u"REMARK", u"clay");
  back->TABLES_FindTable(u"TLLAYER")->GetRecord(1)->SetRecordState(TRecordState::trst_update);
  ASSERT_TRUE(back->TABLES_CalculateUpdated());
  project->OBJECT_Save(*back, 0);
  // A fresh object makes sure that the values compared come from the database and not from the
  // edited object.
  auto again = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_Load(*again, 5, 0, {}, {}, TUnitType::tuc_original, 0, u"20240101", kType);
  EXPECT_EQ(again->GENDATA_GetLongName(), u"Borehole two");
  EXPECT_EQ(again->TABLES_FindTable(u"TLLAYER")->GetRecord(1)->GetValue(u"REMARK"), u"clay");
  EXPECT_EQ(again->TABLES_GetTypeDependedRecordCount(u"TLVTI", -1), 1001);
  // Two saves of the same location leave a single head row, so the second one must not add
  // another.
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD", u"LOCID = 5"), 1);
  int projectFields = 0;
  const TSClass_FieldDefs* head = again->TABLES_FindTable(u"TLHEAD")->FieldDefs();
  for (int i = 0; i < head->Count(); ++i) projectFields += head->Field(i)->Field_Name().rfind(u"%Project_", 0) == 0;
  EXPECT_EQ(projectFields, 5);  // added once by the load, never read from the table
}

// The parameter doubles as the suffix of the test name, so a new backend name should consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Backends, LocationMethodsStore, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix::objtest
