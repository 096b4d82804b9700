/*
 * Gives each test a new project database with the tables and object types of the calculation area
 * and three objects: a ground model, a foundation and an execution. SetUp first defines the
 * structures, then attaches them to the object types by name, then has the tables checked, and
 * only then adds objects. Objects are changed through the project, while the small query helpers
 * read and write the database directly and so show what was really stored. TearDown undoes the
 * links between project, database and location services in a fixed order.
 */
#include "CalcProjectFixture.h"

#include <filesystem>
#include <vector>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "calculation/TS_Calculation.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "model/TS_SystemStructures.h"
#include "projectstore/SDO_BAS.h"

namespace stavix::calctest {

namespace {

// The field list is copied from a system structure and can then be extended by AddFields. The name
// in system has to be a known one, because the result of the lookup is used without a null check.
// The new structure belongs to the collection, not to the caller.
TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& otd, const char16_t* desc, const char16_t* system,
                                     int kind) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
  ts->Description()->SetTab_Desc(desc);
  ts->Description()->SetTab_Type(uint16_t(kind));
  return ts;
}

// A length of 0 stands for a number: OBJECTOPT with 0 becomes type "N" of length 10, while
// RESOBJNAME with 80 becomes type "C" of length 80. Fields already copied from the system
// structure are skipped, and the numbering is redone once at the end.
void AddFields(TSClass_TableStructure& ts, std::initializer_list<std::pair<const char16_t*, int>> fields) {
  for (const auto& [name, length] : fields)
    if (!ts.FieldDefs()->FindFieldDef(name)) ts.FieldDefs()->AddField(name, length ? u"C" : u"N", length ? length : 10, 0);
  ts.FieldDefs()->RenumberFieldCnt();
}

}  // namespace

void CalcProjectFixture::SetUp() {
  prjtest::PrepareProjectStore();
  AddObjectsClasses();
  AddCalculationClasses();
  AddMeasurementInputMaskClasses();  // the dynamic measurement data of G1GRDYDA
  file_ = prjtest::TestFileBase("calculation") + ".db";
  // A file left behind by an aborted run would bring its old rows along. Removing a file that does
  // not exist is no error.
  std::filesystem::remove(file_);
  db = prjtest::NewProjectDatabase(file_);
  project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  project->ProjectParams()->SetPrjID(u"PRJ001");
  // The project holds a plain pointer, so the database has to outlive it.
  project->ProjectDatabase = db.get();
  // the loaded objects find their project
  LocationObjectServices().FindProject = [this](const String&, const String& projectID) {
    return projectID == project->ProjectID() ? project.get() : nullptr;
  };

  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  // the shared fields of the calculation objects
  TSClass_TableStructure* shared = AddStructure(otd, u"G1GROOPT", u"LOCHEAD", 1);
  AddFields(*shared, {{u"RESOBJNAME", 80}, {u"OBJECTGUID", 40}, {u"PARENTGUID", 40},
                      {u"OBJECTOPT", 0}, {u"ANTYPEGUID", 40}});
  for (const char16_t* type : {u"G1GRGRM", u"G1GRACTN", u"G1GRANLY", u"G1GRPANL"}) {
    TSClass_ObjectType* t = otd.ObjectTypes()->AddObjectType(type, type, 0);
    // the general data that holds the class data comes first: it is the
    // object's general-data table
    TSClass_TableStructure* classData = AddStructure(otd, type, u"LOCHEAD", 1);
    AddFields(*classData, {{u"LONGNAME", 80}});
    classData->Description()->SetFlag(0, true);
    classData->Description()->SetFlag(10, true);
    classData->Description()->SetTab_InvestigationType(u"LOC");
    t->TableNames()->AddString(type);
    t->TableNames()->AddString(u"G1GROOPT");
  }
  // Only the two execution types get these tables. The structures are created in the G1GRANLY pass
  // alone, and G1GRPANL merely lists the names, which avoids defining them twice.
  for (const char16_t* type : {u"G1GRANLY", u"G1GRPANL"}) {
    TSClass_ObjectType* t = otd.FindObjectType(type, false);
    if (SameText(type, u"G1GRANLY")) {
      TSClass_TableStructure* messages = AddStructure(otd, u"G1GRWAER", u"LOCHEADN", 16);
      AddFields(*messages, {{u"MSGTYPE", 40}, {u"CATEGORY", 40}, {u"MESSAGE", 254}, {u"MSGID", 40},
                            {u"ANALYGUID", 40}});
      TSClass_TableStructure* points = AddStructure(otd, u"G1GRDYDA", u"LOCHEADN", 37);
      points->Description()->SetFlag(10, true);
      // the data sequences of a result
      TSClass_TableStructure* sequences = AddStructure(otd, u"G1GRSREG", u"SNDREG", 10);
      AddFields(*sequences, {{u"PARDESC", 254}});
      // AddFields can only make "C" and "N" fields, so this "B" field is added directly and the
      // numbering has to be repeated.
      sequences->FieldDefs()->AddField(u"SNDDATA", u"B", 0, 0);  // the values of a sequence as text
      sequences->FieldDefs()->RenumberFieldCnt();
      AddStructure(otd, u"G1GRSDAT", u"SNDDATA", 11);
      t->TableNames()->AddString(u"G1GRSREG");
      t->TableNames()->AddString(u"G1GRSDAT");
    }
    t->TableNames()->AddString(u"G1GRWAER");
    t->TableNames()->AddString(u"G1GRDYDA");
    if (SameText(type, u"G1GRPANL")) {
      // the results a post-processing execution takes as its input
      TSClass_TableStructure* chosen = AddStructure(otd, u"G1PCAREL", u"LOCHEADN", 16);
      AddFields(*chosen, {{u"CONSANGUID", 40}, {u"ANTYPEGUID", 40}});
      t->TableNames()->AddString(u"G1PCAREL");
    }
  }
  // The checks come after the last table name has been attached and before the first object is
  // added, since objects need complete types.
  otd.CheckObjectTypeStructures();
  for (const char16_t* type : {u"G1GRGRM", u"G1GRACTN", u"G1GRANLY", u"G1GRPANL"})
    db->TABLES_CheckObjectTypeLOCTables(type);

  GroundMassID = AddObject(u"G1GRGRM", u"Ground model A");
  FoundationID = AddObject(u"G1GRACTN", u"Strip footing B");
  ExecutionID = AddObject(u"G1GRANLY", u"Execution C");
}

void CalcProjectFixture::TearDown() {
  // The service outlives the fixture, so the lambda with its captured pointer is removed first.
  LocationObjectServices().FindProject = nullptr;
  // The project goes before the database it points to, and the file is removed only after the
  // database has been released.
  project.reset();
  db.reset();
  if (!file_.empty()) std::filesystem::remove(file_);
}

// The name is written both to the class data and to the LONGNAME field, then the changes are
// marked and saved. For an object without class data the new identifier is still returned, but the
// name is not stored.
int32_t CalcProjectFixture::AddObject(const String& objectType, const String& name) {
  const int32_t id = project->OBJECT_AddNew(objectType, TUnitType::tuc_metric, -1);
  auto object = LoadObject(id);
  if (TS_Stavix* data = ClassData(*object)) {
    data->SObjectClassData_SetName(name);
    object->GENDATA_SetFieldContent(u"LONGNAME", name, true, false);
    object->GENDATA_SetStavixClassTableUpdated();
    object->TABLES_CalculateUpdated();
    project->OBJECT_SaveUpdates(*object);
  }
  return id;
}

// Each call loads a separate object, so unsaved changes in one are not visible in another.
StavixPtr<TSClass_StavixObject> CalcProjectFixture::LoadObject(int32_t locationID) {
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_LoadByID(*object, locationID, 0, TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_metric);
  return object;
}

// The pointer leads into the given object, so the caller has to keep that object while using it.
// It is null when there is no class table.
TS_Stavix* CalcProjectFixture::ClassData(TSClass_StavixObject& object) {
  TSClass_Table* t = object.GENDATA_GetStavixClassTable();
  return t ? t->TableClassData() : nullptr;
}

String CalcProjectFixture::ObjectGUID(int32_t locationID) {
  std::vector<String> v;
  db->GetValueListUserSQL(u"SELECT OBJECTGUID FROM STAVIX_LOC_G1GROOPT WHERE LOCID = " + IntToStr(locationID), &v);
  return v.empty() ? String() : v[0];
}

String CalcProjectFixture::ParentGUID(int32_t locationID) {
  std::vector<String> v;
  db->GetValueListUserSQL(u"SELECT PARENTGUID FROM STAVIX_LOC_G1GROOPT WHERE LOCID = " + IntToStr(locationID), &v);
  return v.empty() ? String() : v[0];
}

// -1 means that the object has no row, which keeps it apart from a stored 0.
int CalcProjectFixture::ObjectOpt(int32_t locationID) {
  std::vector<String> v;
  db->GetValueListUserSQL(u"SELECT OBJECTOPT FROM STAVIX_LOC_G1GROOPT WHERE LOCID = " + IntToStr(locationID), &v);
  return v.empty() ? -1 : Ext_Str::TextToInt(v[0]);
}

// Single quotes in the GUID text are doubled, so O'B is written as O''B and does not end the SQL
// string early. Objects loaded earlier keep their old values.
void CalcProjectFixture::SetResultFields(int32_t locationID, const String& parentGUID, int objectOpt) {
  Sql(u"UPDATE STAVIX_LOC_G1GROOPT SET PARENTGUID = '" + Ext_Str::ReplaceAll(parentGUID, u"'", u"''") +
      u"', OBJECTOPT = " + IntToStr(objectOpt) + u" WHERE LOCID = " + IntToStr(locationID));
}

// Both arguments go into the statement as they are, so the caller quotes its own values. The
// condition must not be empty; 1=1 counts the whole table.
int CalcProjectFixture::Rows(const String& table, const String& where) {
  std::vector<String> v;
  db->GetValueListUserSQL(u"SELECT COUNT(*) FROM " + table + u" WHERE " + where, &v);
  return v.empty() ? -1 : Ext_Str::TextToInt(v[0]);
}

void CalcProjectFixture::Sql(const String& text) { db->ExecuteSQL(text); }

}  // namespace stavix::calctest
