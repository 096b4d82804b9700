// Tables, head data, inventory ids, before-save calculations and run-time
// steps of a location object built in code: two head tables, a layer table,
// a filter table and one table whose structure is not checked.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ObjectStoreFixture.h"
#include "core/TS_String.h"
#include "objects/TS_StavixObjectServices.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix::objtest {
namespace {

// Holds one object type and one object of it, both built in memory. A test that needs rules bound
// to a type name calls Build again with that name, and one that needs a project calls GiveProject;
// without it the project lookup is not set.
class LocationMethods : public ::testing::Test {
 protected:
  void SetUp() override {
    Prepare();
    otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    Build(u"TESTOBJ");
  }
  // GiveProject leaves a plain pointer to the project in the shared lookup. It is removed here
  // because the project member is destroyed with the fixture, after this call.
  void TearDown() override { LocationObjectServices().FindProject = nullptr; }

  // The object type and a new object of it (project ABC123, location 7).
  void Build(const String& typeName) {
    // Types and structures are both emptied, so a second Build starts from nothing and type 0 is
    // the only type afterwards.
    otd->ObjectTypes()->FreeAll();
    otd->TableStructures()->FreeAll();
    TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(typeName, u"Test", 0);
    TSClass_TableStructure* h1 = AddStructure(*otd, *type, u"HEAD1", u"LOCHEAD", 1);
    // This mark becomes the letters in the location's inventory id, as in ABC1230007BOR000.
    h1->Description()->SetTab_InvestigationType(u"BOR");
    // The two decimals matter to the import test, which expects 3,14159 to arrive as 3.14.
    h1->FieldDefs()->AddField(u"DVAL", u"N", 10, 2);
    TSClass_TableStructure* h2 = AddStructure(*otd, *type, u"HEAD2", u"LOCHEAD", 1);
    h2->Description()->SetFlag(0, false);
    for (const char16_t* f :
         {u"TK25", u"ARNUM", u"LATIT_NS", u"LATITUDE", u"WHEN", u"STAMP", u"ERFNAME", u"ERFDATUM", u"ZCOORDE"})
      h2->FieldDefs()->AddField(f, u"C", 40, 0);
    h2->FieldDefs()->AddField(u"TAKEN", u"S", 20, 0);
    // Only the second head table has this default. The LONGNAME of HEAD1 starts empty, which lets
    // a test see a read pass on to HEAD2.
    h2->FieldDefs()->FindFieldDef(u"LONGNAME")->SetField_Def(u"default name");
    h2->FieldDefs()->RenumberFieldCnt();
    // The end-depth warning is tested for GSANHA with its layers in GSASCHGE, so the layer table
    // takes that name for this type.
    AddStructure(*otd, *type, typeName == u"GSANHA" ? u"GSASCHGE" : u"LAYERS", u"LOCDEPTH", 2);
    TSClass_TableStructure* filters = AddStructure(*otd, *type, u"FILTERS", u"ASBFILTR", 8);
    filters->Description()->SetTab_InvestigationType(u"FIL");
    // The check has to run before LOOSE is added. Run later it could also cover that structure,
    // and the tests for an unchecked one would lose their subject.
    otd->CheckObjectTypeStructures();
    // a structure without a reference is never checked
    auto* loose = static_cast<TSClass_TableStructure*>(
        otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    loose->Description()->SetTab_Desc(u"LOOSE");
    loose->Description()->SetTab_Type(99);
    loose->FieldDefs()->AddField(u"A", u"C", 10, 0);
    // The type lists LOOSE like its other tables, so a failed lookup is due to the missing check
    // and not to an unknown name.
    type->TableNames()->AddString(u"LOOSE");
    object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object->RUNTIME_Initialisation(u"ABC123", 7, *otd, typeName);
  }

  // Appends a layer that ends at the given depth, creating the table on the first call. Layers
  // stay in the order of the calls and are not sorted by depth, which the depth test relies on.
  TSClass_Record* AddLayer(double depthTo) {
    TSClass_Table* t = object->TABLES_TableNeeded(u"LAYERS");
    TSClass_Record* r = t->AppendObjectRecord(false);
    r->SetValue(t->TableStructure()->GetDepthToFldNr(), Ext_Str::FloatToDotStr(depthTo));
    return r;
  }

  // Adds a computed variable to the definitions the object itself uses. The target is a plain name
  // for a head field, such as STAMP, or table and field joined by a dot, such as LAYERS.REMARK.
  TSClass_ObjectTypeVar* AddVar(int type, const String& target, const String& macro) {
    TSClass_ObjectType* t = object->ObjectTypeDefinitions()->ObjectTypes()->ObjectType(0);
    return t->ObjectTypeVars()->AddVar(u"V", target, type, macro);
  }

  // A project the object belongs to (no database).
  void GiveProject() {
    project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    project->ProjectParams()->SetPrjID(u"ABC123");
    project->ProjectParams()->SetPrjName(u"Test project");
    // The lookup answers with this project for whatever names it is asked, and the pointer is
    // valid only as long as the project member.
    TSClass_DatabaseProject* p = project.get();
    LocationObjectServices().FindProject = [p](const String&, const String&) { return p; };
  }

  StavixPtr<TSClass_ObjectTypeDefinitions> otd;
  StavixPtr<TSClass_StavixObject> object;
  StavixPtr<TSClass_DatabaseProject> project;
};

// ---------------------------------------------------------------- tables

TEST_F(LocationMethods, LookupByDescriptorTypeAndTemporaryPrefixes) {
  EXPECT_TRUE(object->TABLES_FindStructure(u"layers"));
  // A part after a colon is ignored in the search, but neither side of the colon may be empty, as
  // the next two checks show.
  EXPECT_TRUE(object->TABLES_FindStructure(u"LAYERS:PART"));
  EXPECT_FALSE(object->TABLES_FindStructure(u":PART"));
  EXPECT_FALSE(object->TABLES_FindStructure(u"LAYERS:"));
  EXPECT_EQ(object->TABLES_FindStructure(8)->Description()->Tab_Desc(), u"FILTERS");
  // With two head structures in the type, the first one added counts as the head structure.
  EXPECT_EQ(object->TABLES_FindGenDataStructure()->Description()->Tab_Desc(), u"HEAD1");

  // a version table of the layer set, by id and letter case ignored
  object->CategorieTables[2] = TS_Stavix::CreateRoot<TSClass_Tables>();
  auto* v3 =
      static_cast<TSClass_Table*>(object->CategorieTables[2]->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  v3->TableStructure()->Description()->SetTab_Desc(u"SV_V0003");
  EXPECT_EQ(object->TABLES_FindTable(u"sv_v0003"), v3);
  // The part after the prefix must be readable as a number. Letters give no table, and neither
  // does the same number under another prefix.
  EXPECT_EQ(object->TABLES_FindTable(u"SV_Vabcd"), nullptr);
  EXPECT_EQ(object->TABLES_FindTable(u"HNMT0003"), nullptr);
}

// Class data that draw an edit preview: none of the classes built so far
// has one, so nothing is listed and nothing is drawn; a table that is
// missing or holds no class data draws nothing either.
TEST_F(LocationMethods, DrawableClassDataOfTheTables) {
  AddLayer(2.0);
  std::vector<TStavixDrawClassItem> list;
  object->TABLES_AddStavixDrawClasses(list);
  EXPECT_TRUE(list.empty());
  // Each name stands for another reason to draw nothing: a table without class data, a name that
  // does not exist, and a head table that has not been created yet. Nothing is drawn, so a null
  // target and an empty rectangle are enough.
  for (const char16_t* table : {u"LAYERS", u"NOSUCH", u"HEAD1"})
    EXPECT_FALSE(object->TABLES_DrawStavixClass(table, nullptr, TRect{})) << ToUtf8(table);
}

TEST_F(LocationMethods, UncheckedStructureIsNeitherFoundNorCreated) {
  // The table is put into the collection directly, because TABLES_TableNeeded would refuse to
  // create it. It is then present by name and still must not be found.
  auto* t = static_cast<TSClass_Table*>(object->DataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  t->TableStructure()->Description()->SetTab_Desc(u"LOOSE");
  EXPECT_EQ(object->TABLES_FindTable(u"LOOSE"), nullptr);
  EXPECT_EQ(object->TABLES_TableNeeded(u"LOOSE"), nullptr);
  // The count is still that of the table added by hand, so the refused request left no half-made
  // table behind.
  EXPECT_EQ(object->DataTables()->Count(), 1);
  // a checked one is created once
  TSClass_Table* layers = object->TABLES_TableNeeded(u"LAYERS");
  ASSERT_TRUE(layers);
  // Asking by type number leads to the same table as asking by name and does not create a second
  // one.
  EXPECT_EQ(object->TABLES_TableNeeded(2), layers);
  EXPECT_TRUE(layers->EmptyTableClassData());
  // A table without records or class data is removed here, so the layers pointer must not be used
  // after this call.
  object->TABLES_RemoveEmptyTables();
  EXPECT_EQ(object->TABLES_FindTable(u"LAYERS"), nullptr);
}

TEST_F(LocationMethods, MacroTableRecords) {
  AddLayer(1);
  AddLayer(2);
  // Numbers in brackets count from 1 while the result counts from 0, so LAYERS(2) gives 1. An
  // unreadable number gives -1, no brackets give -2, and ~ means the last record. For FILTERS(~)
  // the result is -2 because that table does not exist yet.
  struct Case {
    const char16_t* macro;
    int record;
  } cases[] = {{u"LAYERS(2)", 1}, {u"LAYERS(x)", -1}, {u"LAYERS", -2}, {u"LAYERS(~)", 1}, {u"FILTERS(~)", -2}};
  for (const Case& c : cases) {
    String name;
    // Starts at a value no case expects, so a call that leaves the record number unset is noticed.
    int record = 99;
    EXPECT_TRUE(object->TABLES_FindMacroTable(c.macro, u"", name, record)) << ToUtf8(c.macro);
    EXPECT_EQ(record, c.record) << ToUtf8(c.macro);
  }
  // Once the table exists but is empty, the last record is count minus one, 0 - 1 = -1, instead of
  // the -2 for a missing table.
  object->TABLES_TableNeeded(u"FILTERS");
  String name;
  int record = 0;
  object->TABLES_FindMacroTable(u"FILTERS(~)", u"", name, record);
  EXPECT_EQ(record, -1);  // the last record of an empty table
  EXPECT_EQ(name, u"FILTERS");
}

TEST_F(LocationMethods, MaxDepthOfLayerTableIsTheLastLayer) {
  // The deeper layer comes first on purpose: the result 12.5 shows that the last record decides
  // and not the largest depth.
  AddLayer(14);
  AddLayer(12.5);
  EXPECT_EQ(object->TABLES_GetMaxTableDepth(u"LAYERS"), 12.5);
  TSClass_Table* f = object->TABLES_TableNeeded(u"FILTERS");
  const int to = f->TableStructure()->GetDepthToFldNr();
  // For the filter table the largest depth counts instead. The values 14, 12.5 and -3 give 14,
  // although the last record holds -3.
  for (const char16_t* d : {u"14", u"12.5", u"-3"}) f->AppendObjectRecord(false)->SetValue(to, d);
  EXPECT_EQ(object->TABLES_GetMaxTableDepth(8), 14);
  EXPECT_EQ(object->TABLES_GetMaxTableDepth(u"MISSING"), 0);
}

// ---------------------------------------------------------------- head data

TEST_F(LocationMethods, HeadFieldsAcrossTwoHeadTables) {
  // reading creates both head tables, each with its default values
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"LONGNAME"), u"default name");
  ASSERT_TRUE(object->TABLES_FindTable(u"HEAD1"));
  ASSERT_EQ(object->TABLES_FindTable(u"HEAD2")->RecordCount(), 1);
  object->GENDATA_FindRecord(u"HEAD2")->SetValueByFieldName(u"LONGNAME", u"second");
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"LONGNAME"), u"second");  // the first is empty

  // The earlier writes may have marked records as changed. Resetting the flags ties the update
  // state checked below to the next call alone.
  object->TABLES_ResetUpdateFlags();
  // A write goes to each head table that has the field, whereas a read takes the first one that is
  // not empty.
  object->GENDATA_SetFieldContent(u"LONGNAME", u"both", true, false);
  EXPECT_EQ(object->GENDATA_FindRecord(u"HEAD1")->GetValue(u"LONGNAME"), u"both");
  EXPECT_EQ(object->GENDATA_FindRecord(u"HEAD2")->GetValue(u"LONGNAME"), u"both");
  EXPECT_EQ(object->GENDATA_FindRecord(u"HEAD1")->RecordState(), TRecordState::trst_update);

  // A filled field is replaced only with override_. With onlyChanged the record must also be
  // marked as changed already, so the fourth case keeps its value and the fifth, which differs
  // only in the record state, takes the new one.
  struct Case {
    const char16_t* before;
    bool override_, onlyChanged, recordChanged;
    const char16_t* after;
  } cases[] = {
      {u"filled", false, false, false, u"filled"}, {u"", false, false, false, u"new"},
      {u"filled", true, false, false, u"new"},     {u"filled", true, true, false, u"filled"},
      {u"filled", true, true, true, u"new"},
  };
  for (const Case& c : cases) {
    TSClass_Record* r = object->GENDATA_FindRecord(u"HEAD2");
    r->SetValueByFieldName(u"TK25", c.before);
    // The state is set after the value, so that preparing the field cannot influence the state the
    // case asks for.
    r->SetRecordState(c.recordChanged ? TRecordState::trst_update : TRecordState::trst_read);
    object->GENDATA_SetFieldContent(u"TK25", u"new", c.override_, c.onlyChanged);
    EXPECT_EQ(r->GetValue(u"TK25"), c.after) << ToUtf8(c.before) << c.override_ << c.onlyChanged;
  }
  // the same value again leaves the record unchanged
  TSClass_Record* r = object->GENDATA_FindRecord(u"HEAD2");
  r->SetRecordState(TRecordState::trst_read);
  // The last case left the text new in TK25, so this write changes nothing and must not cause a
  // needless update.
  object->GENDATA_SetFieldContent(u"TK25", u"new", true, false);
  EXPECT_EQ(r->RecordState(), TRecordState::trst_read);
}

TEST_F(LocationMethods, ImportConvertsNumbersAndDates) {
  auto record = TS_Stavix::CreateRoot<TSClass_Record>();
  record->SetValue(0, u"3,14159");
  record->SetValue(1, u"abc");
  // Each pair names a column of the source record and the head field that receives it.
  std::vector<TSClass_StavixObject::TImportCol> cols{{0, u"DVAL"}, {1, u"TK25"}};
  std::vector<String> protocol;
  // The decimal comma is accepted and the value is rounded to the two decimals of DVAL. The
  // protocol gets one line per field with the value as stored, not as read.
  object->GENDATA_ImportData(*record, cols, String(), &protocol);
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"DVAL"), u"3.14");
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"TK25"), u"abc");
  ASSERT_EQ(protocol.size(), 2u);
  EXPECT_EQ(protocol[0], u"DVAL = 3.14");
  record->SetValue(0, u"x1");
  object->GENDATA_ImportData(*record, {{0, u"DVAL"}}, String(), nullptr);
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"DVAL"), u"3.14");  // not a number: skipped
}

TEST_F(LocationMethods, ImportRewritesDatesByPattern) {
  auto record = TS_Stavix::CreateRoot<TSClass_Record>();
  // Without a pattern the text is stored as it is. With one, the date is rewritten to day, month
  // and year, and a valid time is kept: 14:30 stays, 99:99 is dropped. The cases share one object,
  // so the last expects the value stored by the third and their order matters.
  struct Case {
    const char16_t* in;
    const char16_t* format;
    const char16_t* stored;
  } cases[] = {{u"2024-03-05 14:30", u"", u"2024-03-05 14:30"},
               {u"2024-03-05 14:30", u"YYYY-MM-DD", u"05.03.2024 14:30"},
               {u"2024-03-05 99:99", u"YYYY-MM-DD", u"05.03.2024"},
               {u"2024-13-45 14:30", u"YYYY-MM-DD", u"05.03.2024"}};  // invalid: left as it was
  for (const Case& c : cases) {
    record->SetValue(0, c.in);
    std::vector<String> protocol;
    object->GENDATA_ImportData(*record, {{0, u"TAKEN"}}, c.format, &protocol);
    EXPECT_EQ(object->GENDATA_GetFieldContent(u"TAKEN"), c.stored) << ToUtf8(c.in);
    ASSERT_EQ(protocol.size(), 1u);
  }
}

TEST_F(LocationMethods, EndDepthBelowTheLastLayerIsWarnedAbout) {
  Build(u"GSANHA");
  GiveProject();
  TSClass_Table* t = object->TABLES_TableNeeded(u"GSASCHGE");
  t->AppendObjectRecord(false)->SetValue(t->TableStructure()->GetDepthToFldNr(), u"8");
  // The layers end at 8, so an end depth of 10 lies below them and warns. An end depth equal to
  // the last layer does not.
  object->GENDATA_SetFieldContent(u"ZCOORDE", u"10", true, false);
  EXPECT_TRUE(object->RUNTIME_SpecialWarningAfterEditAfterSave());
  object->GENDATA_SetFieldContent(u"ZCOORDE", u"8", true, false);
  EXPECT_FALSE(object->RUNTIME_SpecialWarningAfterEditAfterSave());
}

TEST_F(LocationMethods, MapSheetFromProjectID) {
  EXPECT_EQ(object->GENDATA_CHECK_GETTK25PRJID(u"X5018A"), 5018);
  EXPECT_EQ(object->GENDATA_CHECK_GETTK25PRJID(u"ABCDEF"), 0);
  // A project id without a sheet number has nothing to contradict, so the check passes.
  EXPECT_TRUE(object->GENDATA_CHECK_TK25PRJID(u"ABCDEF"));
  object->GENDATA_SetFieldContent(u"TK25", u"5018", true, false);
  EXPECT_TRUE(object->GENDATA_CHECK_TK25PRJID(u"X5018A"));
  EXPECT_FALSE(object->GENDATA_CHECK_TK25PRJID(u"X4711A"));
  EXPECT_TRUE(object->GENDATA_CHECK_HLUGARNUM(u"HLUGSTM", true));  // no project: nothing to compare with
}

// ---------------------------------------------------------------- inventory ids

TEST_F(LocationMethods, InventoryIdentifiers) {
  // The id is the project id, the location number in four digits, the mark of the head table and
  // 000.
  EXPECT_EQ(object->INVID_GetLocationINVID(), u"ABC1230007BOR000");
  EXPECT_EQ(object->Params()->INVID(), u"ABC1230007BOR000");
  TSClass_Table* f = object->TABLES_TableNeeded(u"FILTERS");
  EXPECT_EQ(object->TABLES_GetNewInvID(*f, 2), u"ABC1230007FIL001");
  // The next number follows the highest readable one: 004 leads to 005. The gap at 002 and 003 is
  // not filled, and the ending X9Z is passed over.
  for (const char16_t* id : {u"ABC1230007FIL001", u"ABC1230007FIL004", u"ABC1230007FILX9Z"})
    f->AppendObjectRecord(false)->SetValue(2, id);
  EXPECT_EQ(object->TABLES_GetNewInvID(*f, 2), u"ABC1230007FIL005");
  // Project and location are exchanged and the tail FIL004 is kept, so the record stays
  // recognisable under its new owner.
  EXPECT_EQ(object->INVID_ChangeObject(u"ABC1230007FIL004", u"XYZ999", 12), u"XYZ9990012FIL004");
  // long names: the location's, or a filter's name with its range
  object->GENDATA_SetFieldContent(u"LONGNAME", u"B1", true, false);
  // Columns 3 and 4 hold the range and column 5 the name, which together make up F4 (2 - 5).
  f->GetRecord(1)->SetValue(3, u"2");
  f->GetRecord(1)->SetValue(4, u"5");
  f->GetRecord(1)->SetValue(5, u"F4");
  std::vector<String> lines;
  // Both calls append to the same list: one line for the location, then three for the filters.
  // That puts FIL004 at index 2.
  object->INVID_GetInvIDList(1, lines);
  object->INVID_GetInvIDList(2, lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], u"B1\t[ABC1230007BOR000]");
  EXPECT_EQ(lines[2], u"F4 (2 - 5)\t[ABC1230007FIL004]");
  // Positions count from 1. Position 1 is FIL001, whose name and range are empty, while the named
  // FIL004 would be position 2. A position past the end gives an empty text.
  EXPECT_EQ(object->INVID_GetLongNameByDataSourcePosition(8, 1), u" ( - )");  // a filter without name fields
  EXPECT_EQ(object->INVID_GetLongNameByDataSourcePosition(8, 9), u"");

  // A location of -1 keeps the present number, so only the project part changes, in the object's
  // own id and in the table records.
  object->INVID_ChangeINVID(u"NEW001", -1);
  EXPECT_EQ(object->Params()->INVID(), u"NEW0010007BOR000");
  EXPECT_EQ(f->GetRecord(1)->GetValue(2), u"NEW0010007FIL004");
  EXPECT_EQ(f->GetRecord(1)->RecordState(), TRecordState::trst_update);
  // Four digits are a minimum width. A location of five digits is not cut, which makes the id 6 +
  // 5 + 3 + 3 = 17 characters long.
  object->Params()->SetLocationID(12345);
  EXPECT_EQ(object->INVID_GetLocationINVID().size(), 17u);
}

// An item found both as a filter and as a sample is named after the sample.
TEST_F(LocationMethods, LongNameOfASampleReplacesThatOfAFilter) {
  // The object already exists, so the sample table is added to the definitions it uses. These are
  // then checked again, as an unchecked structure would not be found.
  TSClass_ObjectTypeDefinitions* own = object->ObjectTypeDefinitions();
  AddStructure(*own, *own->ObjectTypes()->ObjectType(0), u"SAMPLES", u"ASBFILTR", 9);
  own->CheckObjectTypeStructures();
  const char16_t* id = u"ABC1230007FIL001";
  struct Item {
    const char16_t* table;
    const char16_t *from, *to, *name;
  } items[] = {{u"FILTERS", u"1", u"2", u"F1"}, {u"SAMPLES", u"3", u"4", u"S1"}};
  for (const Item& item : items) {
    TSClass_Record* r = object->TABLES_TableNeeded(item.table)->AppendObjectRecord(false);
    r->SetValue(2, id);
    r->SetValue(3, item.from);
    r->SetValue(4, item.to);
    r->SetValue(5, item.name);
    // Runs for the first item only, while the sample table has no record yet, and so shows the
    // filter's name before the sample replaces it.
    if (item.table == items[0].table) EXPECT_EQ(object->INVID_GetLongName(id), u"F1 (1 - 2)");
  }
  EXPECT_EQ(object->INVID_GetLongName(id), u"S1 (3 - 4)");
}

TEST_F(LocationMethods, PrepareINVIDsExcludesKinds) {
  TSClass_Table* f = object->TABLES_TableNeeded(u"FILTERS");
  const int kind = f->FieldDefs()->FindFieldIndex(u"REMARK");
  const char16_t* kinds[] = {u"A", u"B", u"C", u""};
  for (int i = 0; i < 4; ++i) {
    TSClass_Record* r = f->AppendObjectRecord(false);
    r->SetValue(2, u"ABC1230007FIL00" + IntToStr(i + 1));
    r->SetValue(kind, kinds[i]);
  }
  TSClass_StavixObject::TINVIDList list;
  // With the flag set the listed kinds are left out. A and B drop out by name, and the record
  // without a kind is not listed either, which leaves FIL003.
  object->INVID_PrepareINVIDs(8, u"", u"A,B", u"REMARK", true, String(), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, u"ABC1230007FIL003");
  list.clear();
  // included kinds and a record condition
  object->INVID_PrepareINVIDs(8, u"", u"A,B", u"REMARK", false, u"$REMARK$='B'", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, u"ABC1230007FIL002");
  list.clear();
  object->INVID_PrepareINVIDs(1, u"", u"", u"", false, String(), list);
  EXPECT_TRUE(list.empty());  // no head table yet
  object->GENDATA_PrepareAllHeadRecords();
  object->INVID_PrepareINVIDs(1, u"", u"", u"", false, String(), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, u"ABC1230007BOR000");
}

// ---------------------------------------------------------------- before save

TEST_F(LocationMethods, NothingIsCalculatedWithoutProject) {
  AddVar(15, u"STAMP", u"$%NOW$");
  object->TABLES_SpecialCalcBeforeSave(0);
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"STAMP"), u"");
}

TEST_F(LocationMethods, ComputedHeadFieldsFillOnceOrAlways) {
  GiveProject();
  // The two variables differ only in type and target: type 24 fills a field that is still empty,
  // type 15 writes it again on each save.
  AddVar(24, u"WHEN", u"$%NOW$");
  AddVar(15, u"STAMP", u"$%NOW$");
  object->TABLES_SpecialCalcBeforeSave(0);
  const String when = object->GENDATA_GetFieldContent(u"WHEN");
  EXPECT_FALSE(when.empty());
  // Both fields get an old date so that the second run shows which of them is overwritten.
  object->GENDATA_SetFieldContent(u"WHEN", u"01.01.2000", true, false);
  object->GENDATA_SetFieldContent(u"STAMP", u"01.01.2000", true, false);
  object->TABLES_SpecialCalcBeforeSave(0);
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"WHEN"), u"01.01.2000");
  EXPECT_NE(object->GENDATA_GetFieldContent(u"STAMP"), u"01.01.2000");
}

TEST_F(LocationMethods, ComputedTableFieldsUnderBaseEdit) {
  GiveProject();
  TSClass_Table* layers = object->TABLES_TableNeeded(u"LAYERS");
  TSClass_Record* unchanged = AddLayer(1);
  TSClass_Record* changed = AddLayer(2);
  // The states are set by hand so that exactly one of the two records counts as changed.
  unchanged->SetRecordState(TRecordState::trst_read);
  changed->SetRecordState(TRecordState::trst_update);
  const int remark = layers->FieldDefs()->FindFieldIndex(u"REMARK");
  AddVar(15, u"LAYERS.REMARK", u"always");
  object->TABLES_SpecialCalcBeforeSave(uint8_t(TPJO_ImportLOCOption::ilo_BaseEdit));
  EXPECT_EQ(unchanged->GetValue(remark), u"");
  EXPECT_EQ(changed->GetValue(remark), u"always");
  // The same variable is switched to type 28, which also reaches the unchanged record during a
  // base edit. Type 15 had left that record empty.
  object->ObjectTypeDefinitions()->FindObjectTypeVars(object->ObjectDescriptor())->Var(0)->SetVarType(28);
  object->TABLES_SpecialCalcBeforeSave(uint8_t(TPJO_ImportLOCOption::ilo_BaseEdit));
  EXPECT_EQ(unchanged->GetValue(remark), u"always");
}

TEST_F(LocationMethods, FormulasAreComputedAndDivisionIsGuarded) {
  GiveProject();
  TSClass_Table* layers = object->TABLES_TableNeeded(u"LAYERS");
  const int remark = layers->FieldDefs()->FindFieldIndex(u"REMARK");
  TSClass_Record* r = AddLayer(4);
  AddVar(29, u"LAYERS.REMARK", u"$DEPTH$*2");
  object->TABLES_SpecialCalcBeforeSave(0);
  // Compared as a number, because the exact text of the result, 4 * 2 = 8, is not what matters.
  EXPECT_EQ(Ext_Str::TextToFloat(r->GetValue(remark)), 8);
  // With a depth of 4 the divisor becomes 4 - 4 = 0. The field must then keep its present text
  // instead of receiving a result.
  object->ObjectTypeDefinitions()
      ->FindObjectTypeVars(object->ObjectDescriptor())
      ->Var(0)
      ->SetVarValue(u"1/($DEPTH$-4)");
  r->SetValue(remark, u"kept");
  object->TABLES_SpecialCalcBeforeSave(0);
  EXPECT_EQ(r->GetValue(remark), u"kept");
}

TEST_F(LocationMethods, SpecialMacros) {
  AddLayer(3.5);
  // Starts as true so that the first call has to clear it itself.
  bool error = true;
  // Macro names are matched without regard to case, while unknown macros and a single dollar sign
  // stay in the text. The count check gives the true value although FILTERS has no table, since
  // one layer in LAYERS is enough.
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {{u"$%MAXDEPTH:LAYERS$ m", u"3.5 m"},
               {u"$OTHER$ and $%maxdepth:LAYERS$", u"$OTHER$ and 3.5"},
               {u"one $ only", u"one $ only"},
               {u"$%CHECKTABLECOUNT:VALUEFALSE=no;TABLES=FILTERS,LAYERS;VALUETRUE=yes$", u"yes"}};
  for (const Case& c : cases) {
    EXPECT_EQ(object->TABLES_LOCVARS_SpecialMacros(0, c.in, nullptr, nullptr, false, error), c.out) << ToUtf8(c.in);
    EXPECT_FALSE(error);
  }
  // The loop left the error flag false, so a true value afterwards comes from this call: with
  // general data only, the layer depth is not available to the macro.
  object->TABLES_LOCVARS_SpecialMacros(uint8_t(TPJO_ImportLOCOption::ilo_ImportGeneralData), u"$%MAXDEPTH:LAYERS$",
                                       nullptr, nullptr, false, error);
  EXPECT_TRUE(error);
}

TEST_F(LocationMethods, LayerQueryVariableMacro) {
  TSClass_Record* layer = AddLayer(3.5);
  TSClass_Table* layers = object->TABLES_TableNeeded(u"LAYERS");
  GiveProject();
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  // The project only points to this local database, so the pointer has to be cleared before the
  // test ends.
  project->ProjectDatabase = &db;
  struct Call {
    String File;
    int32_t Operation = 0, OperationID = 0;
    const TSClass_Record* Record = nullptr;
  } call;
  bool raise = false;
  // Stands in for the query and notes its arguments. It captures local variables by reference and
  // must not outlive this test.
  StavixObjectServices().LayerQueryVariable = [&](TSClass_StavixObject&, const String& file, int32_t operation,
                                                  int32_t operationID, TSClass_Table&, TSClass_Record* record) {
    // Thrown before the call is noted. The macro code has to turn the exception into its error
    // flag and not let it reach the test.
    if (raise) throw std::runtime_error("damaged query");
    call = {file, operation, operationID, record};
    return String(u"12.5");
  };
  // The key GEO in the macro selects three settings: GEO for the file, GEOOPERATION and
  // GEOOPERATIONID for the two numbers. The error cases break one condition at a time.
  struct Case {
    const char* Name;
    std::vector<String> Params;
    uint8_t Options;
    bool Raise;
    bool Error;
  } cases[] = {
      {"the value of the query's variable", {u"GEO=/q/geo.SLQ", u"GEOOPERATION=5", u"GEOOPERATIONID=3"}, 0, false, false},
      {"an unreadable operation id", {u"GEO=/q/geo.SLQ", u"GEOOPERATION=5", u"GEOOPERATIONID=x"}, 0, false, true},
      {"no file under the key", {u"GEOOPERATION=5", u"GEOOPERATIONID=3"}, 0, false, true},
      {"only general data",
       {u"GEO=/q/geo.SLQ", u"GEOOPERATION=5", u"GEOOPERATIONID=3"},
       uint8_t(TPJO_ImportLOCOption::ilo_ImportGeneralData),
       false,
       true},
      {"a failing query", {u"GEO=/q/geo.SLQ", u"GEOOPERATION=5", u"GEOOPERATIONID=3"}, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    db.DatabaseDefs().ConfigParams = c.Params;
    raise = c.Raise;
    bool error = false;
    const String out = object->TABLES_LOCVARS_SpecialMacros(c.Options, u"T=$%SLQ=GEO$", layers, layer, false, error);
    EXPECT_EQ(error, c.Error);
    if (!c.Error) {
      EXPECT_EQ(out, u"T=12.5");
      EXPECT_EQ(call.File, u"/q/geo.SLQ");
      EXPECT_EQ(call.Operation, 5);
      EXPECT_EQ(call.OperationID, 3);
      EXPECT_EQ(call.Record, layer);
    }
  }
  // Both resets must be reached, since TearDown clears neither. An ASSERT in the loop above would
  // leave the function early and skip them.
  project->ProjectDatabase = nullptr;
  StavixObjectServices().LayerQueryVariable = nullptr;
}

TEST_F(LocationMethods, CoordinateSignsBeforeSaveAndBeforeEdit) {
  Build(u"G1BORLOG");
  GiveProject();
  // A lower-case s makes the saved latitude negative, while a capital S leaves it as entered, so
  // letter case matters here.
  struct Case {
    const char16_t* hemisphere;
    const char16_t* saved;
  } cases[] = {{u"s", u"-33.5"}, {u"S", u"33.5"}};
  for (const Case& c : cases) {
    // The latitude is set anew for each case because saving may have changed its sign.
    object->GENDATA_SetFieldContent(u"LATITUDE", u"33.5", true, false);
    object->GENDATA_SetFieldContent(u"LATIT_NS", c.hemisphere, true, false);
    object->TABLES_SpecialCalcBeforeSave(0);
    EXPECT_EQ(object->GENDATA_GetFieldContent(u"LATITUDE"), c.saved);
  }
  object->GENDATA_SetFieldContent(u"LATITUDE", u"-33.5", true, false);
  object->GENDATA_SetFieldContent(u"LATIT_NS", u"", true, false);
  // Before an edit the sign is turned back into the letter: -33.5 without a hemisphere becomes
  // 33.5 with s, the reverse of the step before saving.
  object->RUNTIME_SpecialInitsBeforeEdit();
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"LATITUDE"), u"33.5");
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"LATIT_NS"), u"s");
}

// ---------------------------------------------------------------- run time

TEST_F(LocationMethods, NewSEP3ObjectGetsArchiveNumber) {
  Build(u"ABDBSEP3");
  // The archive number is derived from the location number, 17 giving 9017, so the location has to
  // be set before the initialisation runs.
  object->Params()->SetLocationID(17);
  object->RUNTIME_SpecialInitsAfterCreate(false);
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"ARNUM"), u"9017");
  EXPECT_FALSE(object->GENDATA_GetFieldContent(u"ERFDATUM").empty());
}

TEST_F(LocationMethods, ProjectInfoIsAddedOnce) {
  GiveProject();
  object->GENDATA_PrepareAllHeadRecords();
  object->RUNTIME_PrepareForGraphic();
  project->ProjectParams()->SetPrjName(u"Renamed");
  // The second preparation finds the project fields already there. It must refresh their values,
  // here to the new name, without adding the columns again.
  object->RUNTIME_PrepareForGraphic();
  TSClass_FieldDefs* fields = object->TABLES_FindTable(u"HEAD1")->FieldDefs();
  int n = 0;
  for (int i = 0; i < fields->Count(); ++i) n += fields->Field(i)->Field_Name() == u"%Project_PRJ_NAME";
  EXPECT_EQ(n, 1);
  // long names per language only where the message has a text
  TSClass_LocalizeStrings* names = fields->FindFieldDef(u"%Project_PRJ_NAME")->Field_LongLocalizeStrings();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->GetString(TResourceLanguage::sstr_english), u"Project Name");
  EXPECT_EQ(names->GetString(TResourceLanguage::sstr_german), u"");
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"%Project_PRJ_NAME"), u"Renamed");
  EXPECT_EQ(object->GENDATA_GetFieldContent(u"%Project_PRJ_ID"), u"ABC123");
}

}  // namespace
}  // namespace stavix::objtest
