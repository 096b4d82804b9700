// The exchange form of one location object: building it from a loaded
// object, its class XML, inserting it into a project as a new object,
// stripping and merging, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "MacroObjectFixture.h"
#include "ObjectStoreFixture.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_DatabaseObject.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObjectParams.h"

namespace stavix {
namespace {

using namespace objtest;

// Runs each TEST_P below once per backend against a store whose object type has been extended by
// the sample table TLSMP. The helpers cover both ends of a test: AddSamples fills an object in
// memory, Stored reads one back from the database.
class DatabaseObject : public ObjectStore {
 protected:
  void SetUp() override {
    ObjectStore::SetUp();
    // The base set-up can leave db null, and the lines below dereference it.
    if (!db) return;
    // Registered before the test bodies run, because several of them insert through
    // ObjectManagerServices().
    RegisterDatabaseObjectServices();
    // a sample table with an inventory id field of the inventory type PRB
    TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
    TSClass_ObjectType* type = otd.FindObjectType(kType, false);
    TSClass_TableStructure* s = AddStructure(otd, *type, u"TLSMP", u"ASBFILTR", 9);
    // This type also appears inside the inventory ids the tests expect, as in ABCDEF0012PRB001.
    s->Description()->SetTab_InvestigationType(u"PRB");
    // Both calls follow the complete structure, since they work on the object type as it stands at
    // that moment. A test that adds more structures has to repeat the pair, as the one for TLVTIT
    // and TLVDET does.
    otd.CheckObjectTypeStructures();
    db->TABLES_CheckObjectTypeLOCTables(kType);
  }

  // Loads into a new root object on each call, so a check made on the result sees what reached the
  // database and not leftovers in memory. The caller owns the object; in a call such as
  // SyncBack(*project, *Stored(1)) the temporary lives until the end of that statement.
  StavixPtr<TSClass_StavixObject> Stored(int32_t locationID) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*o, locationID, TTableTypeSet(), TTableTypeSet());
    return o;
  }

  // Keeps the order of the collection, so comparing the result with a list checks the order of the
  // tables as well as their presence.
  static std::vector<String> Descriptors(const TSClass_Tables& tables) {
    std::vector<String> v;
    for (int i = 0; i < tables.Count(); ++i) v.push_back(tables.Table(i)->Descriptor());
    return v;
  }

  // Appends samples with record ids 1 to n. The prefix ZZZZZZ9999 matches none of the projects and
  // locations used here, so an id that insertion failed to renumber would be visible: sample 2
  // starts as ZZZZZZ9999PRB002.
  static void AddSamples(TSClass_StavixObject& o, int n) {
    TSClass_Table* smp = o.TABLES_TableNeeded(u"TLSMP");
    for (int i = 1; i <= n; ++i) {
      TSClass_Record* r = smp->AppendObjectRecord(false);
      r->RecordID = i;
      r->SetValueByFieldName(u"INVID", u"ZZZZZZ9999PRB" + Ext_Str::IntToStrZeroPad(i, 3));
      r->SetValueByFieldName(u"REMARK", u"sample " + IntToStr(i));
    }
  }
};

// Build moves the object's tables in its order and leaves the object without them.
TEST_P(DatabaseObject, BuildMovesTheTablesInOrder) {
  auto o = NewObject(1);
  AddSamples(*o, 2);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  const std::vector<String> moved = Descriptors(*x->DataTables());
  // the head first, then the layers (no layer register), then the samples; type 26 stays
  EXPECT_EQ(moved, (std::vector<String>{u"TLHEAD", u"TLLAYER", u"TLSMP"}));
  // Build changes its source: what was moved is gone from the object, and what is not exchanged
  // remains there.
  EXPECT_EQ(Descriptors(*o->DataTables()), std::vector<String>{u"TLVTI"});
  EXPECT_EQ(ToUtf8(x->ObjectDescriptor()), "TESTLOC");
  EXPECT_EQ(x->ObjectTypeDefinitions()->ObjectTypes()->Count(), 1);
  EXPECT_EQ(ToUtf8(x->Params()->ProjectID()), "PRJ001");
  // the record ids are written into the records
  TSClass_Table* layers = x->DataTables()->FindTableByDescriptor(u"TLLAYER");
  // Records are indexed from 0 and record ids count from 1, so index 2 holds id 3.
  EXPECT_EQ(ToUtf8(layers->GetRecord(2)->GetValue(u"RECID")), "3");
  // The expected name comes from the message table rather than from a literal, so the check does
  // not depend on the wording of the message.
  EXPECT_EQ(ToUtf8(x->GetUserClassName()), ToUtf8(GetMessage(1042)));
}

TEST_P(DatabaseObject, AnEmptyHeadRecordContributesNoHeadTable) {
  auto o = NewObject(1);
  TSClass_Table* head = o->TABLES_FindTable(u"TLHEAD");
  // The filled head has to go first; the record appended next has no values set. The table then
  // still has one record, so Build must judge it by its content and not by its record count.
  head->TableData()->ClearRecords();
  head->AppendObjectRecord(false);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  EXPECT_EQ(x->DataTables()->FindTableByDescriptor(u"TLHEAD"), nullptr);
  EXPECT_NE(o->TABLES_FindTable(u"TLHEAD"), nullptr);
}

// The class XML is well-formed (checked by an outside reader) and reads back
// into the same exchange object.
TEST_P(DatabaseObject, ClassXMLRoundTrips) {
  auto o = NewObject(1);
  AddSamples(*o, 3);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  // This text serves twice: as input for the outside reader and as the reference for the second
  // save.
  const String xml = x->SaveToClassXMLString();
  const std::string file = file_ + ".xml";
  {
    // The inner block closes the stream, which flushes the file before xmllint opens it.
    std::ofstream out(file, std::ios::binary);
    out << ToUtf8(xml);
  }
  // Needs xmllint on the path, as a shell that cannot find it also returns a non-zero status. The
  // quotes keep a path with spaces in one argument. EXPECT does not end the test, so the file is
  // removed even after a failure.
  EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
  std::filesystem::remove(file);
  auto back = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  back->LoadFromClassXMLString(xml);
  // reading an object type adds its run-time variables again
  back->ObjectTypeDefinitions()->ObjectTypes()->ObjectType(0)->DeleteRuntimeObjectTypeVars();
  // Compares the whole text, so a lost value, a changed order or an extra element in the second
  // save would show.
  EXPECT_EQ(ToUtf8(back->SaveToClassXMLString()), ToUtf8(xml));
  EXPECT_EQ(back->DataTables()->FindTableByDescriptor(u"TLSMP")->RecordCount(), 3);
}

// Inserting numbers the records and their inventory ids from 1 in the new
// object's project and location.
TEST_P(DatabaseObject, InsertNumbersRecordsAndInventoryIDs) {
  auto o = NewObject(1);
  AddSamples(*o, 3);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  auto target = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The target is project ABCDEF, location 12. The location enters the inventory id with four
  // digits, which gives ABCDEF0012PRB001 for the first sample.
  target->RUNTIME_InitialisationNewInProject(project->DatabaseName(), u"ABCDEF", 12, *db->DatabaseOTD(), kType);
  // The results are read from the target in memory; the test does not save it.
  x->InsertObject_Prepare(nullptr, *target, false);
  TSClass_Table* smp = target->TABLES_FindTable(u"TLSMP");
  ASSERT_NE(smp, nullptr);
  ASSERT_EQ(smp->RecordCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The old id ZZZZZZ9999PRB001 has to become ABCDEF0012PRB001: project, location and running
    // number are all new.
    EXPECT_EQ(ToUtf8(smp->GetRecord(i)->GetValue(u"INVID")), "ABCDEF0012PRB00" + std::to_string(i + 1));
    EXPECT_EQ(smp->GetRecord(i)->RecordID, i + 1);
    // The moved records must count as changed, because they do not yet exist in the target's
    // database tables.
    EXPECT_EQ(smp->GetRecord(i)->RecordState(), TRecordState::trst_update);
  }
  // the exchange object is emptied
  for (int i = 0; i < x->DataTables()->Count(); ++i) EXPECT_EQ(x->DataTables()->Table(i)->RecordCount(), 0);
  EXPECT_FALSE(target->LocRegUpdate);
}

// The insert hook stores a new object from the class XML; read back it holds the data.
TEST_P(DatabaseObject, InsertThroughTheHookStoresANewObject) {
  auto o = NewObject(1);
  AddSamples(*o, 2);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  // With -1 the insert picks the location number itself: 1 here, 2 for the second insert below.
  // The returned id joins project PRJ001, location 0001 and LOC000.
  const String invID = ObjectManagerServices().InsertDatabaseObject(*project, -1, x->SaveToClassXMLString());
  EXPECT_EQ(ToUtf8(invID), "PRJ0010001LOC000");
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), 1);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD"), 1);  // the head record replaces the registration's
  auto back = Stored(1);
  EXPECT_EQ(ToUtf8(back->GENDATA_GetLongName()), "Borehole 'one'");
  EXPECT_EQ(back->TABLES_FindTable(u"TLLAYER")->RecordCount(), 3);
  // Record index 1 is the second sample; its id was ZZZZZZ9999PRB002 before the insert.
  EXPECT_EQ(ToUtf8(back->TABLES_FindTable(u"TLSMP")->GetRecord(1)->GetValue(u"INVID")), "PRJ0010001PRB002");
  // a second insert takes the next location
  x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  // Build takes the tables out of back, so the checks on back have to stand before this line.
  x->Build(*db, *back);
  EXPECT_EQ(ToUtf8(ObjectManagerServices().InsertDatabaseObject(*project, -1, x->SaveToClassXMLString())),
            "PRJ0010002LOC000");
}

// A table the object type cannot make raises 8502 and leaves no new object.
TEST_P(DatabaseObject, AFailedInsertLeavesNoNewObject) {
  auto o = NewObject(1);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  // The copy belongs to the collection and is renamed there, which leaves the original TLLAYER
  // table in place. The exchange object thus holds valid tables beside the one that fails, and the
  // row counts below can show whether any of them was left stored.
  auto* foreign = static_cast<TSClass_Table*>(x->DataTables()->AddClassCopyToCollection(
      *x->DataTables()->FindTableByDescriptor(u"TLLAYER")));
  foreign->TableStructure()->Description()->SetTab_Desc(u"NOSUCH");
  const int before = Rows(u"STAVIX_LOC_LOCREG");
  try {
    ObjectManagerServices().InsertDatabaseObject(*project, -1, x->SaveToClassXMLString());
    // Records the missing error without leaving the test, so the row counts are still checked.
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 8502);
  }
  // The registration is compared with its count before the attempt; the head and layer tables must
  // have no rows at all.
  EXPECT_EQ(Rows(u"STAVIX_LOC_LOCREG"), before);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD"), 0);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLLAYER"), 0);
}

TEST_P(DatabaseObject, ReduceRemovesOnlyTheKeyFieldsPresent) {
  auto o = NewObject(1);
  AddSamples(*o, 1);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  TSClass_Table* smp = x->DataTables()->FindTableByDescriptor(u"TLSMP");
  // Taken before the reduction, so that the difference of three below shows that no field besides
  // INVID, LOCID and RECID was dropped.
  const int fields = smp->FieldDefs()->Count();
  // Set to changed on purpose, since otherwise the final check for trst_read could not tell a
  // reset from a state that was never touched.
  smp->GetRecord(0)->SetRecordState(TRecordState::trst_update);
  x->Compare_Reduce();
  for (const char16_t* f : {u"INVID", u"LOCID", u"RECID"}) EXPECT_FALSE(smp->FieldDefs()->HasField(f)) << ToUtf8(f);
  EXPECT_EQ(smp->FieldDefs()->Count(), fields - 3);
  // Removing fields can shift the positions of the others, so the value must still be found under
  // its name.
  EXPECT_EQ(ToUtf8(smp->GetRecord(0)->GetValue(u"REMARK")), "sample 1");
  EXPECT_EQ(smp->GetRecord(0)->RecordState(), TRecordState::trst_read);
}

// One changed, one removed and one added layer merge into the original.
TEST_P(DatabaseObject, MergeTakesChangedRemovedAndAddedRecords) {
  auto o = NewObject(1);
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  // Reduced before copying, so both sides lack the key fields. The merge then has no RECID to pair
  // the layers by, and an added record needs none.
  x->Compare_Reduce();
  // CreateCopy returns a pointer of a more general type. Releasing it and wrapping the cast
  // pointer hands over ownership, so the copy is still deleted exactly once.
  auto changed = StavixPtr<TSClass_DatabaseObject>(static_cast<TSClass_DatabaseObject*>(x->CreateCopy().release()));
  TSClass_Table* layers = changed->DataTables()->FindTableByDescriptor(u"TLLAYER");
  layers->GetRecord(0)->SetValueByFieldName(u"REMARK", u"changed");
  // Index 1 is the second layer; the third moves up to index 1 in the copy.
  layers->DeleteRecord(1);
  TSClass_Record* added = layers->AppendObjectRecord(false);
  added->SetValueByFieldName(u"DEPTH", u"4");
  added->SetValueByFieldName(u"REMARK", u"layer 4");
  // The object called on is the original and receives the changes; the argument is the edited
  // version.
  x->Compare_HandleAllChanges(*changed);
  TSClass_Table* merged = x->DataTables()->FindTableByDescriptor(u"TLLAYER");
  // Three layers, less one removed, plus one added, makes three again, so the count alone proves
  // little and the remarks are compared too.
  ASSERT_EQ(merged->RecordCount(), 3);
  std::vector<std::string> remarks;
  for (int i = 0; i < 3; ++i) remarks.push_back(ToUtf8(merged->GetRecord(i)->GetValue(u"REMARK")));
  EXPECT_EQ(remarks, (std::vector<std::string>{"changed", "layer 3", "layer 4"}));
  EXPECT_EQ(merged->GetRecord(0)->RecordState(), TRecordState::trst_update);
  // The untouched layer keeps trst_read: the merge must flag the records that differ, not the
  // whole table.
  EXPECT_EQ(merged->GetRecord(1)->RecordState(), TRecordState::trst_read);
  EXPECT_EQ(merged->GetRecord(2)->RecordState(), TRecordState::trst_update);
  // the head is unchanged
  EXPECT_EQ(x->DataTables()->FindTableByDescriptor(u"TLHEAD")->GetRecord(0)->RecordState(),
            TRecordState::trst_read);
}

// A merged exchange object synchronised back stores its changes in the
// location object: the changed, the removed and the added layer.
TEST_P(DatabaseObject, SyncBackStoresTheMergedChanges) {
  auto first = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  // The object from NewObject dies at the end of this statement, so the exchange object has to own
  // the tables it took over.
  first->Build(*db, *NewObject(1));
  ObjectManagerServices().InsertDatabaseObject(*project, -1, first->SaveToClassXMLString());
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  // Built from the stored object rather than from first, so the original side of the merge is the
  // state of the database.
  x->Build(*db, *Stored(1));
  x->Compare_Reduce();
  auto changed = StavixPtr<TSClass_DatabaseObject>(static_cast<TSClass_DatabaseObject*>(x->CreateCopy().release()));
  TSClass_Table* layers = changed->DataTables()->FindTableByDescriptor(u"TLLAYER");
  layers->GetRecord(0)->SetValueByFieldName(u"REMARK", u"changed");
  layers->DeleteRecord(1);
  TSClass_Record* added = layers->AppendObjectRecord(false);
  added->SetValueByFieldName(u"DEPTH", u"4");
  added->SetValueByFieldName(u"REMARK", u"layer 4");
  x->Compare_HandleAllChanges(*changed);
  // Takes a newly loaded object, because Build has already moved the tables out of the one it was
  // given.
  x->SyncBack(*project, *Stored(1));

  auto back = Stored(1);
  TSClass_Table* stored = back->TABLES_FindTable(u"TLLAYER");
  ASSERT_NE(stored, nullptr);
  std::vector<std::string> rows;
  for (int i = 0; i < stored->RecordCount(); ++i)
    rows.push_back(ToUtf8(stored->GetRecord(i)->GetValue(u"DEPTH") + u" " + stored->GetRecord(i)->GetValue(u"REMARK")));
  // The row with depth 2 must be gone, not merely unchanged, and the new layer must follow the
  // kept ones.
  EXPECT_EQ(rows, (std::vector<std::string>{"1 changed", "3 layer 3", "4 layer 4"}));
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLLAYER"), 3);
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLHEAD"), 1);
  EXPECT_EQ(ToUtf8(back->GENDATA_GetLongName()), "Borehole 'one'");
}

// A changed value of a layer version's detail row, merged into the original
// and synchronised back, reaches the database: the merge flags the copied
// detail table as changed (saving writes only flagged tables), the copy takes
// the place of the object's own table of that version, and the rows keep
// their version where it differs from the title's record id.
TEST_P(DatabaseObject, SyncBackStoresAChangedDetailValueOfARegisterRecord) {
  TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  TSClass_ObjectType* type = otd.FindObjectType(kType, false);
  // The types 18 and 19 are the pair that TTABS_CreateTempTableSet is given below: 18 for the
  // titles, 19 for their detail rows.
  AddStructure(otd, *type, u"TLVTIT", u"LOCSVZN", 18);
  AddStructure(otd, *type, u"TLVDET", u"LOCDEPTV", 19);
  otd.CheckObjectTypeStructures();
  db->TABLES_CheckObjectTypeLOCTables(kType);
  auto o = NewObject(1);
  TSClass_Table* titles = o->TABLES_TableNeeded(u"TLVTIT");
  TSClass_Table* rows = o->TABLES_TableNeeded(u"TLVDET");
  // the versions 1 and 3 in the title records 1 and 2
  for (int v : {1, 3}) {
    TSClass_Record* t = titles->AppendObjectRecord(false);
    // The count is read after the append, so the ids are 1 and 2 while INTV is 1 and 3. Title 2
    // therefore stands for version 3, and code that confuses the two numbers gives a wrong result.
    t->RecordID = titles->RecordCount();
    t->SetValueByFieldName(u"INTV", IntToStr(v));
    t->SetValueByFieldName(u"REMARK", u"version " + IntToStr(v));
    // Two rows per version give four detail rows with the ids 1 to 4, from v1d1 to v3d2.
    for (int d = 1; d <= 2; ++d) {
      TSClass_Record* r = rows->AppendObjectRecord(false);
      r->RecordID = rows->RecordCount();
      r->SetValueByFieldName(u"INTV", IntToStr(v));
      r->SetValueByFieldName(u"DEPTH", IntToStr(d));
      r->SetValueByFieldName(u"REMARK", u"v" + IntToStr(v) + u"d" + IntToStr(d));
    }
  }
  o->TABLES_SetAllUpdStatus();
  o->TABLES_CalculateUpdated();
  // Must run before Build, which takes the details from the tables per version and attaches them
  // to the title records.
  o->TTABS_CreateTempTableSet(18, 19, 2, o->CategorieTables[2]);
  auto first = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  first->Build(*db, *o);
  ObjectManagerServices().InsertDatabaseObject(*project, -1, first->SaveToClassXMLString());
  // Makes sure that all four detail rows were stored, since the rest of the test changes one of
  // them.
  ASSERT_EQ(Rows(u"STAVIX_LOC_TLVDET"), 4);

  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *Stored(1));
  x->Compare_Reduce();
  auto changed = StavixPtr<TSClass_DatabaseObject>(static_cast<TSClass_DatabaseObject*>(x->CreateCopy().release()));
  TSClass_Table* changedTitles = changed->DataTables()->FindTableByDescriptor(u"TLVTIT");
  ASSERT_NE(changedTitles, nullptr);
  // Index 1 is the title of version 3. RecordClassData can hold different classes (sample records
  // carry a TSClass_Tables), so the cast is checked before use.
  auto* detail = dynamic_cast<TSClass_Table*>(changedTitles->GetRecord(1)->RecordClassData());
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(detail->RecordCount(), 2);
  // Changes v3d1 in the copy; the title record itself stays as it was.
  detail->GetRecord(0)->SetValueByFieldName(u"REMARK", u"changed");
  x->Compare_HandleAllChanges(*changed);
  x->SyncBack(*project, *Stored(1));

  auto back = Stored(1);
  TSClass_Table* stored = back->TABLES_FindTable(u"TLVDET");
  ASSERT_NE(stored, nullptr);
  std::vector<std::string> got;
  for (int i = 0; i < stored->RecordCount(); ++i)
    got.push_back(ToUtf8(stored->GetRecord(i)->GetValue(u"INTV") + u" " + stored->GetRecord(i)->GetValue(u"REMARK")));
  // Sorted because the order of the loaded rows is not what is tested here.
  std::sort(got.begin(), got.end());
  // If the title's record id were written as the version, the changed row would read "2 changed"
  // instead of "3 changed".
  EXPECT_EQ(got, (std::vector<std::string>{"1 v1d1", "1 v1d2", "3 changed", "3 v3d2"}));
  // Still four rows: the merged detail table replaces the old rows of version 3 instead of being
  // added to them.
  EXPECT_EQ(Rows(u"STAVIX_LOC_TLVDET"), 4);
}

// Samples whose inventory ids have measurement values carry them as tables
// of type 36, one per data type with values; they survive the class XML.
TEST_P(DatabaseObject, SamplesCarryTheirMeasurementValues) {
  // The classes and services are registered before the system data is loaded and before any
  // measurement class is read from XML.
  AddMeasurementDescriptionClasses();
  AddMesdataDataTypeClasses();
  AddMesdataClasses();
  RegisterDatabaseMeasurementServices();
  MEASUREMENTS_LoadSystemData(*db);
  auto source = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  source->DescriptionType = TMESDescriptionType::mesdest_System;
  for (const char16_t* d : {u"SDM", u"LDM"}) {
    TSClass_MeasurementDataType* dt = source->GetDataTypes()->AddDataType();
    dt->SetDescriptor(d);
    dt->SetDisplayNameCLDefault(d);
    // The option is a bit number, so it is shifted into a mask. SDM is left without it, which puts
    // one data type with the option and one without it into the test.
    if (String(d) == u"LDM") dt->SetOptions(1u << TSClass_MeasurementDataType::kLDM);
    TSClass_MeasurementParameterGroup* g = dt->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"G01");
    g->ParamDefs()->AddField(u"PH", u"N", 20, 2, u"PH")->SetField_Grp(u"G01");
  }
  TSClass_MeasurementInvType* prb = source->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  for (const char16_t* d : {u"SDM", u"LDM"}) {
    prb->DataTypes()->AddString(d);
    // Adds the data type to the database for the inventory type PRB. A failure ends the test here,
    // because the lookups below dereference what they find.
    ASSERT_TRUE(MEASUREMENTS_ROOT_AddDataType(*db, *source->FindDataType(d), 0, nullptr, {u"PRB"}));
  }
  // These refer to the database's own descriptions, not to source, and the lambda below uses them
  // to build and insert its records.
  const TSClass_MeasurementDataType& sdm = *MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"SDM");
  const TSClass_MeasurementDataType& ldm = *MEASUREMENTS_DatabaseINV(*db)->FindDataType(u"LDM");
  // Inserts one measurement value. Inventory id, inventory type and date are set at the fixed
  // positions 0, 1 and 4; the position of PH is asked from the data type, as it depends on the
  // type's field list.
  auto insert = [&](const TSClass_MeasurementDataType& type, const String& invID, const String& ph) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    type.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, invID);
    r->SetValue(1, u"PRB");
    r->SetValue(4, u"01.01.2020");
    r->SetValue(type.FIELDDEFS_DATTYPE_FindFieldIndex(u"PH"), ph);
    MEASUREMENTS_RecordAction(*db, type, *r, 0, TExeCmdAction::tecmd_insert);
  };
  auto o = NewObject(1);
  TSClass_Table* smp = o->TABLES_TableNeeded(u"TLSMP");
  // These ids must equal the ones used for the measurement values below, since the id is what
  // links a value to its sample. AddSamples would give ids with another prefix.
  for (int i = 1; i <= 3; ++i) {
    TSClass_Record* r = smp->AppendObjectRecord(false);
    r->RecordID = i;
    r->SetValueByFieldName(u"INVID", u"PRJ0010001PRB00" + IntToStr(i));
  }
  // Sample 1 gets two SDM values and one LDM value, sample 3 one SDM value, and sample 2 none, so
  // that the case without values is covered as well.
  insert(sdm, u"PRJ0010001PRB001", u"7.1");
  insert(sdm, u"PRJ0010001PRB001", u"7.3");
  insert(ldm, u"PRJ0010001PRB001", u"6.9");
  insert(sdm, u"PRJ0010001PRB003", u"8.0");

  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(*db, *o);
  EXPECT_EQ(x->MeasurementDescription()->GetInvTypes()->Count(), 1);
  // Used for the built object and again for the one read from XML. An ASSERT inside returns from
  // the lambda alone, so the test goes on after it.
  auto check = [](const TSClass_DatabaseObject& e) {
    TSClass_Table* moved = e.DataTables()->FindTableByDescriptor(u"TLSMP");
    ASSERT_NE(moved, nullptr);
    struct Case {
      int record;
      std::vector<std::string> tables;  // descriptor:records
    } cases[] = {{0, {"SDM:2", "LDM:1"}}, {1, {}}, {2, {"SDM:1"}}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.record);
      // The cast gives null when nothing is attached. The loop condition tests for that, so a
      // sample without values yields an empty list, as expected for record 1.
      auto* tables = dynamic_cast<TSClass_Tables*>(moved->GetRecord(c.record)->RecordClassData());
      std::vector<std::string> got;
      for (int i = 0; tables && i < tables->Count(); ++i) {
        EXPECT_EQ(tables->Table(i)->Tab_Type(), 36);
        got.push_back(ToUtf8(tables->Table(i)->Descriptor()) + ":" + std::to_string(tables->Table(i)->RecordCount()));
      }
      // Compares the whole list, so an extra table, a missing one or a wrong order fails, as does
      // a wrong record count.
      EXPECT_EQ(got, c.tables);
    }
  };
  check(*x);
  auto back = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  back->LoadFromClassXMLString(x->SaveToClassXMLString());
  check(*back);
}

// The detail tables of a layer register travel attached to their register
// records; the plain layer table stays behind. Inserted, the details become
// the rows of the object's detail table, numbered from 1.
class DatabaseObjectDetails : public mactest::MacroObject {};

TEST_F(DatabaseObjectDetails, RegisterRecordsCarryTheirDetailTables) {
  Record(u"MLAYER", {{3, u"1.0"}});
  Record(u"MLVTIT", {{2, u"1"}, {3, u"first"}});
  Record(u"MLVTIT", {{2, u"2"}, {3, u"second"}});
  // Two rows for version 1 and one for version 2, which are the counts 2 and 1 expected further
  // down.
  for (const char16_t* v : {u"1", u"1", u"2"}) Record(u"MLVDET", {{2, v}, {3, u"2.5"}});
  // Splits the details by version while MLVDET still exists. Deleting it first would leave no rows
  // to split; deleting it afterwards leaves the tables per version as the source for Build.
  o->TTABS_CreateTempTableSet(18, 19, 2, o->CategorieTables[2]);
  o->TABLES_DeleteTable(u"MLVDET");
  // Never opened here: this Build has to manage with the object's tables alone.
  TPJO_Database closed(TSDO_DataBaseType::FDC_DataBase, u"closed");
  auto x = TS_Stavix::CreateRoot<TSClass_DatabaseObject>();
  x->Build(closed, *o);
  std::vector<String> moved;
  for (int i = 0; i < x->DataTables()->Count(); ++i) moved.push_back(x->DataTables()->Table(i)->Descriptor());
  EXPECT_EQ(moved, (std::vector<String>{u"MHEAD", u"MLVTIT"}));
  EXPECT_NE(o->TABLES_FindTable(u"MLAYER"), nullptr);  // no plain layers beside the register
  TSClass_Table* reg = x->DataTables()->FindTableByDescriptor(u"MLVTIT");
  const int counts[] = {2, 1};
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    auto* detail = dynamic_cast<TSClass_Table*>(reg->GetRecord(r)->RecordClassData());
    ASSERT_NE(detail, nullptr);
    // Title index 0 carries the two rows of version 1, index 1 the single row of version 2.
    EXPECT_EQ(detail->RecordCount(), counts[r]);
    EXPECT_EQ(ToUtf8(detail->Descriptor()), "MLVDET");
    EXPECT_EQ(o->TTABS_GetDetailTab(18, r + 1), nullptr);  // taken out of the object's versions
  }

  // The same object now serves as the target, so the plain layer table that Build left in it is
  // removed before the insertion.
  o->TABLES_DeleteTable(u"MLAYER");
  x->InsertObject_Prepare(nullptr, *o, false);
  TSClass_Table* details = o->TABLES_FindTable(u"MLVDET");
  ASSERT_NE(details, nullptr);
  // The tables of both versions, 2 and 1 rows, come together in one table with the running ids 1
  // to 3.
  ASSERT_EQ(details->RecordCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(details->GetRecord(i)->RecordID, i + 1);
    EXPECT_EQ(details->GetRecord(i)->RecordState(), TRecordState::trst_update);
  }
  EXPECT_EQ(o->TABLES_FindTable(u"MLVTIT")->RecordCount(), 2);
  // Once the rows are in the detail table, the register record must no longer carry them, or they
  // would exist twice.
  EXPECT_EQ(o->TABLES_FindTable(u"MLVTIT")->GetRecord(1)->RecordClassData(), nullptr);
}

// Applies to the TEST_P cases; DatabaseObjectDetails uses TEST_F and runs once. The lambda makes
// the backend name part of the test name, so a new value has to be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseObject, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace stavix
