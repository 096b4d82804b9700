/*
 * Checks the editing services of a location object: versions, field locks, choice lists, record
 * validation and the text built for a profile. Most tests call MakeObject, which builds an object
 * type in memory, loads an empty object from it and appends one head record. They then set values
 * on that record by field name and ask the object what may be edited, refreshed or reported. The
 * descriptor given to the head or layer table matters, because the special rules under test are
 * tied to it. The map-sheet test also replaces process-wide state (configuration, dictionary
 * registration and point reader) and has to put it back itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ObjectStoreFixture.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectServices.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

// The fixture owns the type definitions and the object, while head_ only points to a record inside
// the object. Another MakeObject call replaces all three, so record pointers and field indices
// taken earlier must not be used after it. On destruction the object goes before the definitions
// it was loaded from.
class RecordEditing : public ::testing::Test {
 protected:
  void SetUp() override { objtest::Prepare(); }

  static TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type,
                                              const char16_t* desc, const char16_t* system, int kind,
                                              const std::vector<const char16_t*>& extra = {}) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    // The system fields are copied first and the extra ones appended, so the indices of the system
    // fields stay as the system structure defines them. Renumbering has to wait until the last
    // field is in.
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
    for (const char16_t* f : extra) ts->FieldDefs()->AddField(f, u"C", 40, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    if (kind == 1) ts->Description()->SetFlag(0, true);
    // The structure belongs to the definitions; this name is what ties it to the object type.
    type.TableNames()->AddString(desc);
    return ts;
  }

  // An object of the type whose head table has that descriptor and the extra fields.
  TSClass_StavixObject& MakeObject(const char16_t* typeName, const char16_t* headDesc,
                                   const std::vector<const char16_t*>& headFields) {
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(typeName, u"Edit test", 0);
    TSClass_TableStructure* head = AddStructure(*otd_, *type, headDesc, u"LOCHEAD", 1, headFields);
    // The default text is a marker, not a value: Edit_CanEditField takes it to mean that the field
    // closes once the head record holds something in it. It has to be in place before the object
    // is loaded from these definitions.
    if (TSClass_FieldDef* f = head->FieldDefs()->FindFieldDef(u"FIXED")) f->SetField_Def(u"$%ReadOnlyAfterCreate$");
    AddStructure(*otd_, *type, u"WDTITLE", u"ASBVTI", 26);
    AddStructure(*otd_, *type, u"DABOSCHV", u"LOCDEPTH", 2, {u"HBS1", u"F1", u"F2"});
    // Runs after all three structures are added, so that the check covers the complete type.
    otd_->CheckObjectTypeStructures();
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, typeName, u"20240101", 0);
    head_ = object_->TABLES_TableNeeded(headDesc)->AppendObjectRecord(false);
    head_->RecordID = 1;
    return *object_;
  }
  // Looks in the head record of the latest MakeObject call, so the result holds for that object
  // only.
  int Field(StringView name) const { return head_->FindFieldIndex(name); }

  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object_;
  TSClass_Record* head_ = nullptr;
};

TEST_F(RecordEditing, FirstVersionWithoutVersions) {
  struct Case {
    const char16_t* type;
    // The first version number depends on the type name: LGRBSTV2 starts at 1, the other type at
    // 0.
    int32_t expected;
  } cases[] = {{u"LGRBSTV2", 1}, {u"OTHERTYP", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.type));
    MakeObject(c.type, u"HEAD", {});
    // Both start at -1, a value the call must overwrite, so the checks below prove that it really
    // filled them.
    int32_t version = -1, index = -1;
    String master, detail;
    TSClass_Table* t =
        object_->EDIT_PrepareVersion(TVersionTableType::vttps_WellDesign, version, index, master, detail);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(version, c.expected);
    EXPECT_EQ(master, u"WDTITLE");
    EXPECT_EQ(index, 0);
    // an existing version is the first one now
    int32_t again = -1;
    // A second call must find the version made by the first one. If it created another, the number
    // would go up by one.
    object_->EDIT_PrepareVersion(TVersionTableType::vttps_WellDesign, again);
    EXPECT_EQ(again, c.expected);
    // a new version, then back to the first
    const int32_t made = object_->EDIT_NavigateVersion(TVersionTableType::vttps_WellDesign,
                                                       TEditorNavigation::engd_Create, index);
    // The index is both input and output: creating moves it from 0 to 1, and the step back starts
    // from there. For LGRBSTV2 the calls return 2, then 1, then -1.
    EXPECT_EQ(made, c.expected + 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(object_->EDIT_NavigateVersion(TVersionTableType::vttps_WellDesign, TEditorNavigation::engd_GotoPrev,
                                            index),
              c.expected);
    // The first version is already current, so there is nothing before it and the result is -1
    // rather than a repeated first version.
    EXPECT_EQ(object_->EDIT_NavigateVersion(TVersionTableType::vttps_WellDesign, TEditorNavigation::engd_GotoPrev,
                                            index),
              -1);
  }
  // no version table at all
  MakeObject(u"OTHERTYP", u"HEAD", {});
  // The type has no table for pumping versions. That gives a null table, so callers have to test
  // the result before using it.
  int32_t v = -1;
  EXPECT_EQ(object_->EDIT_PrepareVersion(TVersionTableType::vttps_Pumping, v), nullptr);
}

TEST_F(RecordEditing, LayerSyntaxMessageBlamesTheBracketedField) {
  MakeObject(u"OTHERTYP", u"HEAD", {u"SOIL"});
  // Only the last bracketed name counts: in the second case [a] stays in the text, while [SOIL]
  // and the blanks around it are cut off. When the name is no field of the record, the message is
  // shown unchanged with field -1, so that nothing of it gets lost.
  struct Case {
    String message;
    int field;
    String shown;
  } cases[] = {
      {u"Unknown soil code [SOIL]", Field(u"SOIL"), u"Unknown soil code"},
      {u"See [a] and then [SOIL]  ", Field(u"SOIL"), u"See [a] and then"},
      {u"Unknown field [NOSUCH]", -1, u"Unknown field [NOSUCH]"},
      {u"No brackets", -1, u"No brackets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.message));
    TTS_ValidInfo info;
    object_->Edit_SyntaxMessageToValidInfo(*head_, c.message, info);
    EXPECT_FALSE(info.IsValid);
    EXPECT_EQ(info.InFieldIndex, c.field);
    EXPECT_EQ(info.ErrorMessage, c.shown);
  }
}

TEST_F(RecordEditing, BoreholeLogChoiceListsFollowTheirParent) {
  // The head descriptor ZMBORLOG brings in the chain of dependent place fields. PROVINCE is filled
  // now because the restriction at the end is built from it.
  MakeObject(u"OTHERTYP", u"ZMBORLOG", {u"PROVINCE", u"DISTRICT", u"CONSTITNCY", u"WARD", u"DRAINAREA"});
  head_->SetValueByFieldName(u"PROVINCE", u"Coast");
  auto idsOf = [](const TSClass_IDList& l) {
    std::vector<uint32_t> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(l.GetID(i));
    return r;
  };
  // A change refreshes everything further down the chain, not just the next field: PROVINCE
  // reaches three fields, CONSTITNCY only WARD, and WARD as the last one none. The lists are
  // compared in order, so the sequence from parent to child counts too.
  struct Case {
    const char16_t* changed;
    std::vector<const char16_t*> refreshed;
  } cases[] = {{u"PROVINCE", {u"DISTRICT", u"CONSTITNCY", u"WARD"}},
               {u"CONSTITNCY", {u"WARD"}},
               {u"DRAINAREA", {}},  // its dependants are not in the structure
               {u"WARD", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.changed));
    auto calculated = TS_Stavix::CreateRoot<TSClass_IDList>();
    auto refresh = TS_Stavix::CreateRoot<TSClass_IDList>();
    String message;
    object_->Edit_FieldContentChanged(*head_, Field(c.changed), *calculated, *refresh, message);
    std::vector<uint32_t> expected;
    for (const char16_t* f : c.refreshed) expected.push_back(uint32_t(Field(f)));
    EXPECT_EQ(idsOf(*refresh), expected);
    EXPECT_TRUE(message.empty());
  }
  TDictionaryQueryRestriction r;
  // The choice for DISTRICT is narrowed by the value of its parent, here Coast. PROVINCE has no
  // parent, so the call returns false; r is reused on purpose to show that the old class node is
  // cleared and not left behind.
  EXPECT_TRUE(object_->Edit_GetDictionaryRestriction(*head_, Field(u"DISTRICT"), String(), r));
  EXPECT_EQ(r.ClassNodes, u"U\tCoast");
  EXPECT_FALSE(object_->Edit_GetDictionaryRestriction(*head_, Field(u"PROVINCE"), String(), r));
  EXPECT_TRUE(r.ClassNodes.empty());
}

TEST_F(RecordEditing, EditableFields) {
  // The two name fields each come with a key field ending in SL. Only one of the keys is filled
  // below, so the other pair shows the unlocked state.
  MakeObject(u"OTHERTYP", u"ABDBSEP3", {u"FIXED", u"GEMEINDE", u"GEMEINDESL", u"PROJEKT", u"PROJEKTSL"});
  // read-only after create: editable while the head value is empty
  EXPECT_TRUE(object_->Edit_CanEditField(*head_, Field(u"FIXED")));
  head_->SetValueByFieldName(u"FIXED", u"set");
  EXPECT_FALSE(object_->Edit_CanEditField(*head_, Field(u"FIXED")));
  // a name with its key filled is taken from the key
  head_->SetValueByFieldName(u"GEMEINDESL", u"12345");
  EXPECT_FALSE(object_->Edit_CanEditField(*head_, Field(u"GEMEINDE")));
  // PROJEKT stays open because its key is empty, and the filled key GEMEINDESL stays open so that
  // it can still be changed.
  EXPECT_TRUE(object_->Edit_CanEditField(*head_, Field(u"PROJEKT")));
  EXPECT_TRUE(object_->Edit_CanEditField(*head_, Field(u"GEMEINDESL")));
}

TEST_F(RecordEditing, DescribedMainLayersOfSurveyTablesOpenOnlyBaseAndRemark) {
  MakeObject(u"OTHERTYP", u"HEAD", {});
  using Values = std::vector<std::pair<const char16_t*, const char16_t*>>;
  // A record is a main layer when its LAYERCNTR is 0; 1 or 2 makes it a sub-layer, which stays
  // fully editable. The last case has no depth numbering, so the 5 in its fourth field must not be
  // taken for a counter.
  struct Case {
    const char16_t *desc, *system;
    int kind;
    bool depthNumbered;
    Values values;
    bool main;
  } cases[] = {
      {u"HLUGSD", u"LOCDEPTN", 2, true, {{u"LAYERID", u"1"}, {u"LAYERCNTR", u"0"}}, true},
      {u"HLUGSD", u"LOCDEPTN", 2, true, {{u"LAYERID", u"1"}, {u"LAYERCNTR", u"2"}}, false},
      // a version layer table holds the layer id where the other one holds the counter
      {u"LRLPSD", u"LOCDEPNV", 19, true, {{u"INTV", u"1"}, {u"LAYERID", u"3"}, {u"LAYERCNTR", u"0"}}, true},
      {u"LRLPSD", u"LOCDEPNV", 19, true, {{u"INTV", u"1"}, {u"LAYERID", u"3"}, {u"LAYERCNTR", u"1"}}, false},
      // without sub-layers every record is a main layer, whatever its fourth field holds
      {u"HLUGSD", u"LOCDEPTH", 2, false, {{u"P3", u"5"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.desc) + std::string(" ") + ToUtf8(c.system) + " " + ToUtf8(c.values.back().second));
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    TSClass_TableStructure* s = table->TableStructure();
    s->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(c.system)->FieldDefs());
    // the description in field 7, then a coded field and the remark
    while (s->FieldDefs()->Count() < 7) s->FieldDefs()->AddField(u"P" + IntToStr(s->FieldDefs()->Count()), u"C", 40, 0);
    for (const char16_t* f : {u"DESCR", u"SOIL", u"PETBEM"}) s->FieldDefs()->AddField(f, u"C", 40, 0);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(c.desc);
    s->Description()->SetTab_Type(uint16_t(c.kind));
    // Flag 8 tells the object that the table numbers its layers and sub-layers, so it has to agree
    // with the system structure chosen for the case.
    s->Description()->SetFlag(8, c.depthNumbered);
    TSClass_Record* r = table->AppendObjectRecord(false);
    for (const auto& [name, value] : c.values) r->SetValueByFieldName(name, value);
    auto editable = [&](const char16_t* name) { return object_->Edit_CanEditField(*r, r->FindFieldIndex(name)); };
    // Checked before DESCR is filled: an empty description leaves even a main layer open, so it
    // can still be entered.
    EXPECT_TRUE(editable(u"SOIL"));  // not described yet
    r->SetValueByFieldName(u"DESCR", u"Sand");
    EXPECT_EQ(editable(u"SOIL"), !c.main);
    // The description locks itself as well. For a main layer, filling it closes DESCR and SOIL
    // together, while the remark and the base below stay open.
    EXPECT_EQ(editable(u"DESCR"), !c.main);
    EXPECT_TRUE(editable(u"PETBEM"));
    // The base is checked only where the structure has a DEPTHTO field; a missing field gives a
    // negative index.
    if (r->FindFieldIndex(u"DEPTHTO") >= 0) EXPECT_TRUE(editable(u"DEPTHTO"));
  }
}

TEST_F(RecordEditing, DABOLayerRecordsFollowTheDABORules) {
  MakeObject(u"OTHERTYP", u"HEAD", {});
  // MakeObject gave every test type a layer table with this descriptor, and the descriptor is what
  // selects the DABO rules.
  TSClass_Table* table = object_->TABLES_TableNeeded(u"DABOSCHV");
  ASSERT_NE(table, nullptr);
  TSClass_Record* r = table->AppendObjectRecord(false);
  r->SetValueByFieldName(u"DEPTH", u"2");
  r->SetValueByFieldName(u"F1", u"red");
  auto fields = TS_Stavix::CreateRoot<TSClass_IDList>();
  const int f2 = r->FindFieldIndex(u"F2");
  // Only F2 is handed over for checking, although the rule compares it with F1. Repeating "red" is
  // therefore reported at F2, the field being edited, and "blue" passes.
  fields->AddID(uint32_t(f2));
  struct Case {
    const char16_t* second;
    bool valid;
  } cases[] = {{u"red", false}, {u"blue", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.second));
    r->SetValue(f2, c.second);
    // Each case starts with a fresh result, so the error from the repeated value cannot carry over
    // into the valid one.
    TTS_ValidInfo info;
    object_->Edit_ValidateRecordContent(*r, *fields, info);
    EXPECT_EQ(info.IsValid, c.valid);
    if (!c.valid) {
      EXPECT_EQ(info.InFieldIndex, f2);
      EXPECT_EQ(info.ErrorMessage, GetMessage(9002));
    }
  }
}

// The map-sheet files of a ZAZI borehole point are read where the
// configuration names them, also outside the program-data folder.
TEST_F(RecordEditing, ZAZIMapSheetKeysAreReadFromTheConfiguredFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("stavix_edit_zazi_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  CreateStavixConfig(FromUtf8(dir.string() + "/"));
  TSClass_StavixConfigSpecialFunctions& special = *StavixConfig()->GetConfigSpecialFunctions();
  special.NetworkZAZI = true;
  // The path lies outside the configured folder on purpose: it must reach the reader unchanged,
  // without the program-data path put in front. The file need not exist, because the reader is
  // replaced below.
  const String sheetFile = FromUtf8((fs::temp_directory_path() / "elsewhere" / "tk25.shp").string());
  special.ZAZISettings.GISTK25 = sheetFile;
  special.ZAZISettings.GISTK25Field = u"SHEET";
  // Static, so that the lambda passed as the global callback can reach it without a capture. It is
  // only a plain pointer to the local registration and has to be cleared before that one is
  // destroyed.
  static TSClass_DictionaryRegistration* current = nullptr;
  auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  current = registration.get();
  SetGlobalDictionaryRegistration([]() { return current; });
  auto dictionary = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dictionary->GetDescription()->SetDescriptor(u"SHBPKART");
  // This is the same code that the replaced reader returns, so the sheet found at the point has a
  // matching dictionary entry.
  dictionary->GetCodes()->AddCode(u"5916")->CodeDefs()->CheckDefaultItem();
  registration->AddLoadedDictionary(std::move(dictionary));
  // A reference to the service slot itself, so assigning to it swaps the reader for the whole
  // process. The copy in saved is needed to put the old one back.
  auto& read = StavixObjectServices().GISPointValue;
  const auto saved = read;
  std::vector<String> files;
  // Notes each file asked for and answers with the same sheet for any point, so the test depends
  // neither on map data nor on the coordinates.
  read = [&files](double, double, const String& fileName, const std::vector<String>&, int32_t) {
    files.push_back(fileName);
    return Variant(String(u"5916"));
  };

  MakeObject(u"ABDBSEP3", u"ABDBSEP3", {u"XCOORD", u"YCOORD", u"KSYS"});
  head_->SetValueByFieldName(u"XCOORD", u"3500000");
  head_->SetValueByFieldName(u"YCOORD", u"5800000");
  head_->SetValueByFieldName(u"KSYS", u"31467");
  EXPECT_TRUE(object_->Edit_PrepareZAZI_DictionaryBPKART());
  // Exactly one read is expected, that of the configured sheet file.
  EXPECT_EQ(files, std::vector<String>{sheetFile});
  EXPECT_EQ(object_->EDIT_ZAZIValidKeys, std::vector<String>{u"5916"});

  // The replaced reader holds a reference to the local files vector, so it must go before the test
  // returns. The object is released while the dictionaries and the configuration still exist, and
  // only then are those taken away. The checks above use EXPECT and not ASSERT, so a failed one
  // still reaches this clean-up.
  read = saved;
  object_.reset();
  SetGlobalDictionaryRegistration(nullptr);
  current = nullptr;
  FreeStavixConfig();
  fs::remove_all(dir);
}

TEST_F(RecordEditing, ProfileSequenceText) {
  // surplus depths stay without values
  EXPECT_EQ(TOLVAN_ProfileBlobText({u"1", u"2.5", u"4"}, {u"10", u"20"}), u"1.000\t10\r\n2.500\t20\r\n4\r\n");
  // The depths decide the number of lines, so a value without a depth is dropped and the text is
  // empty.
  EXPECT_EQ(TOLVAN_ProfileBlobText({}, {u"10"}), u"");
}

}  // namespace
}  // namespace stavix
