/*
 * Tests the schema of object types and table structures: building it, saving and loading it,
 * checking and repairing it, looking things up in it, and the holder and cache around it. Most
 * tests start from the small schema that MakeSchema builds out of the system structures, change
 * one thing and compare the outcome. File tests write into a folder of their own below the
 * system's temporary directory. Several tests replace process-wide state such as hooks, the user
 * language, the configuration or the global schema, and put it back or free it at their end, since
 * the tests share one process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "TreeViewTestSupport.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "model/ModelClasses.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "service/ServiceClasses.h"
#include "service/TS_MessageStack.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Prepares the classes, message tables, system structures and an empty folder that the tests need,
// and removes the folder afterwards. The user language is set to English before each test, so a
// test that changes it does not influence the next one's texts.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    InitServiceClasses();
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    // AddStructure copies fields out of these system structures, so they must exist before a test
    // builds a schema.
    CreateSystemStructures();
    // The process id and the test name together keep the folder apart from those of other tests
    // and of test programs running at the same time.
    dir_ = fs::temp_directory_path() / ("stavix_schema_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // The trailing slash belongs to the value: the tests append file names such as LTPDEF.SYS
    // directly.
    folder_ = FromUtf8(dir_.string() + "/");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A structure copied from the system structure of its kind, plus own fields.
  static TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& s, const String& desc, int kind,
                                              const String& sysName, int extraFields = 1, bool main = false) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        s.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    // The system fields come first because the structure check compares a table with the system
    // structure of its kind. An empty sysName leaves the table with its own fields alone, as for
    // DOCTAB.
    if (!sysName.empty()) ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(sysName)->FieldDefs());
    // The own fields are named F0, F1 and so on in every structure, so two structures built here
    // share those names. The merge test depends on that overlap.
    for (int i = 0; i < extraFields; ++i) ts->FieldDefs()->AddField(u"F" + SDO_IntText(i), u"C", 20, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetDisplayNameCLDefault(u"Table " + desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    ts->Description()->SetFlag(0, main);
    return ts;
  }

  // Builds two object types and five structures. G1TEST lists five tables, but MISSING
  // deliberately has no structure, so code walking the table names must cope with a name that
  // leads nowhere. HEAD is the main table. Several tests rely on the counts and on the order in
  // which the structures are added here.
  StavixPtr<TSClass_ObjectTypeDefinitions> MakeSchema() {
    auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* t = s->ObjectTypes()->AddObjectType(u"G1TEST", u"Test borehole", 1u << 2);
    for (const char16_t* n : {u"HEAD", u"LAYERS", u"SAMPLES", u"FILTERS", u"MISSING"}) t->TableNames()->AddString(n);
    s->ObjectTypes()->AddObjectType(u"DOCS", u"Documents", 1u << 7)->TableNames()->AddString(u"DOCTAB");
    AddStructure(*s, u"HEAD", 1, u"LOCHEAD", 2, true)->Description()->SetTab_InvestigationType(u"BOH");
    AddStructure(*s, u"LAYERS", 2, u"LOCDEPTH");
    AddStructure(*s, u"SAMPLES", 9, u"LOCPRBS")->Description()->SetTab_InvestigationType(u"PRB");
    AddStructure(*s, u"FILTERS", 8, u"ASBFILTR")->Description()->SetTab_InvestigationType(u"FIL");
    AddStructure(*s, u"DOCTAB", 17, u"", 3);
    // The run-time variables are added last, when the types and structures they belong to are in
    // place. Tests that count variables must therefore start from the count they find, not from
    // zero.
    s->AddRuntimeObjectTypeVars();
    return s;
  }

  fs::path dir_;
  String folder_;
};

using treetest::ShownBelow;

// In a definitions holder an object type, the structure list and each
// structure show their editable parts; a schema elsewhere shows none.
TEST_F(SchemaTest, DefinitionsHolderTreeShowsTypesAndStructuresParts) {
  auto holder = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitionsHolder>();
  TSClass_ObjectTypeDefinitions& s = *holder->ObjectTypeDefinitions();
  TSClass_ObjectType* t = s.ObjectTypes()->AddObjectType(u"G1TEST", u"Test borehole", 1u << 2);
  TSClass_TableStructure* head = AddStructure(s, u"HEAD", 1, u"LOCHEAD", 2, true);
  TSClass_TableStructure* layers = AddStructure(s, u"LAYERS", 2, u"LOCDEPTH");
  // The vectors are compared as a whole, so the order of the parts counts as well as their
  // presence. A new visible part has to be added at its proper place here.
  EXPECT_EQ(ShownBelow(*holder), (std::vector<TS_Stavix*>{s.ObjectTypes(), s.TableStructures(),
                                                          holder->InputMaskRegistration(),
                                                          holder->DictionaryRegistration()}));
  EXPECT_EQ(ShownBelow(*t), (std::vector<TS_Stavix*>{t->DisplayName_LocalizeStrings(), t->ObjectTypeVars(),
                                                     t->TableNames(), t->InputMasksRef(), t->InputCategories()}));
  EXPECT_EQ(ShownBelow(*s.TableStructures()), (std::vector<TS_Stavix*>{head, layers}));
  EXPECT_EQ(ShownBelow(*head),
            (std::vector<TS_Stavix*>{head->Description()->DisplayName_LocalizeStrings(), head->FieldDefs(),
                                     head->InputMasksRef(), head->Plausibilities(), head->CalcFormulas()}));
  // The variable list is a leaf even when it holds variables.
  t->ObjectTypeVars()->AddVar(u"VAR1", u"Variable", 1, u"1");
  ASSERT_EQ(t->ObjectTypeVars()->Count(), 1);
  EXPECT_TRUE(ShownBelow(*t->ObjectTypeVars()).empty());
  // The expected lists above are built with the same getters as the tree, so a getter answering
  // null could match a null in the tree. This loop rules that out.
  for (TS_Stavix* o : std::vector<TS_Stavix*>{t->DisplayName_LocalizeStrings(), t->ObjectTypeVars(), t->TableNames(),
                                              t->InputMasksRef(), t->InputCategories(), head->InputMasksRef()})
    EXPECT_NE(o, nullptr);

  auto outside = MakeSchema();
  EXPECT_TRUE(ShownBelow(*outside->ObjectTypes()->ObjectType(0)).empty());
  EXPECT_TRUE(ShownBelow(*outside->TableStructures()).empty());
  EXPECT_TRUE(ShownBelow(*outside->TableStructures()->Structure(0)).empty());
}

// The display names of an object type and its variables default to the
// language of the object type's head table: a definition written in English
// shows its own name to an English user, and the stored German translation
// to a German one.
TEST_F(SchemaTest, DisplayNamesDefaultToTheLanguageOfTheHeadTable) {
  auto savedHook = ObjectModelHooks().TableSetResourceLanguage;
  const TResourceLanguage savedInput = DataInputLanguage();
  // The hook is process-wide and is restored at the end. It gives table language 5 the meaning
  // English and every other id German, which the expected languages below mirror.
  ObjectModelHooks().TableSetResourceLanguage = [](int32_t id) {
    return id == 5 ? TResourceLanguage::sstr_english : TResourceLanguage::sstr_german;
  };
  SetDataInputLanguage(TResourceLanguage::sstr_automatic);
  auto s = MakeSchema();
  TSClass_ObjectType* t = s->ObjectTypes()->ObjectTypeByDescriptor(u"G1TEST");
  t->SetDisplayNameCLDefault(u"Borehole");
  t->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_german, u"Bohrung");
  TSClass_ObjectTypeVar* var = t->ObjectTypeVars()->AddVar(u"DEPTH", u"Final depth", 1, u"1");
  var->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_german, u"Endteufe");
  // The third case is the telling one: with head language 1 the default name counts as German
  // text, so a German user sees "Borehole" although "Bohrung" is stored as the German translation.
  // With head language 5 the same user gets "Bohrung".
  struct Case {
    uint16_t headLanguage;
    TResourceLanguage user;
    const char16_t* typeName;
    const char16_t* varName;
  } cases[] = {
      {5, TResourceLanguage::sstr_english, u"Borehole", u"Final depth"},
      {5, TResourceLanguage::sstr_german, u"Bohrung", u"Endteufe"},
      {1, TResourceLanguage::sstr_german, u"Borehole", u"Final depth"},
  };
  for (const Case& c : cases) {
    // All cases change the same schema, so the names have to follow the head table's current
    // language. A language remembered from the first call would fail the last case.
    s->TableStructureByDescriptor(u"HEAD", u"G1TEST")->Description()->SetTab_LanguageID(c.headLanguage);
    SetUserLanguageValue(c.user);
    SCOPED_TRACE(int(c.headLanguage) * 100 + int(c.user));
    EXPECT_EQ(t->GetHiddenResourceLanguage(), c.headLanguage == 5 ? int32_t(TResourceLanguage::sstr_english)
                                                                    : int32_t(TResourceLanguage::sstr_german));
    EXPECT_EQ(var->GetHiddenResourceLanguage(), t->GetHiddenResourceLanguage());
    EXPECT_EQ(ToUtf8(t->DisplayNameUILocalized()), ToUtf8(String(c.typeName)));
    EXPECT_EQ(ToUtf8(t->DisplayNameIPLocalized()), ToUtf8(String(c.typeName)));
    EXPECT_EQ(ToUtf8(s->ObjectTypeDisplayNameUILocalized(u"G1TEST")), ToUtf8(String(c.typeName)));
    EXPECT_EQ(ToUtf8(var->DisplayNameUILocalized()), ToUtf8(String(c.varName)));
    EXPECT_EQ(ToUtf8(var->DisplayNameIPLocalized()), ToUtf8(String(c.varName)));
  }
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  SetDataInputLanguage(savedInput);
  ObjectModelHooks().TableSetResourceLanguage = savedHook;
}

TEST_F(SchemaTest, FileHeaderAndRoundTripIsByteIdentical) {
  auto s = MakeSchema();
  s->SaveUpdates(folder_);
  Bytes first;
  {
    TMemoryStream m;
    m.LoadFromFile(ToUtf8(folder_ + u"LTPDEF.SYS"));
    first = m.Data();
  }
  // old class id 2081, identifier with its length, version 2.0
  ASSERT_GT(first.size(), 21u);
  // The header numbers are stored low byte first: 2081 is 8 * 256 + 33, so the file begins with 33
  // and 8. The length 15 fills bytes 2 and 3, the identifier bytes 4 to 18, and the major and
  // minor version bytes 19 and 20.
  EXPECT_EQ(first[0] | (first[1] << 8), 2081);
  EXPECT_EQ(first[2] | (first[3] << 8), 15);
  EXPECT_EQ(std::string(first.begin() + 4, first.begin() + 19), "Stavix20-LTPDEF");
  EXPECT_EQ(first[19], 2);
  EXPECT_EQ(first[20], 0);

  auto loaded = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  loaded->LoadStavixClassFromFile(ToUtf8(folder_ + u"LTPDEF.SYS"));
  ASSERT_EQ(loaded->ObjectTypes()->Count(), 2);
  EXPECT_EQ(loaded->TableStructures()->Count(), 5);
  // Saving the loaded schema again and comparing all bytes finds what the counts above cannot: a
  // value lost, added or reordered by loading.
  TStavixStream again;
  loaded->SaveStavixClassToStream(again);
  EXPECT_EQ(again.Data(), first);
}

TEST_F(SchemaTest, ReloadDoesNotDuplicateRuntimeVariables) {
  auto s = MakeSchema();
  TSClass_ObjectTypeVars* vars = s->FindObjectTypeVars(u"G1TEST");
  const int n = vars->Count();
  EXPECT_GT(n, 30);
  // A variable with a descriptor that the run-time set also uses is added on top of the n present
  // ones. Two further runs leave n + 1, so existing descriptors are reused, and this one's display
  // name is replaced by the text of message 4560.
  vars->AddVar(u"LAYERQ", u"stored", 1, u"36");
  s->AddRuntimeObjectTypeVars();
  s->AddRuntimeObjectTypeVars();
  EXPECT_EQ(vars->Count(), n + 1);
  EXPECT_EQ(s->FindObjectTypeVarByDescriptor(u"g1test", u"layerq")->DisplayNameCLDefault(), GetMessage(4560));
  EXPECT_NE(s->FindObjectTypeVarByDescriptor(u"G1TEST", u"QS_TIMELINE_START"), nullptr);
  s->DeleteRuntimeObjectTypeVars();
  EXPECT_EQ(vars->Count(), 0);  // the stored layer-query variable goes too
}

TEST_F(SchemaTest, HeaderErrorsAndOlderVersions) {
  auto s = MakeSchema();
  TStavixStream good;
  s->SaveStavixClassToStream(good);
  // Each case damages one place of a good stream. Bytes 19 and 20 are the major and minor version,
  // byte 10 lies inside the identifier, and a length of 8 ends within it. Error 1627 stands for a
  // newer version, 1633 for an unreadable identity and 1631 for an older version that nothing
  // converts.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> patch;
    uint16_t error;
  };
  const Case cases[] = {
      {"newer version 3.0", [](Bytes& b) { b[19] = 3; }, 1627},
      {"newer minor 2.1", [](Bytes& b) { b[20] = 1; }, 1627},
      {"wrong identifier", [](Bytes& b) { b[10] = 'X'; }, 1633},
      {"too short", [](Bytes& b) { b.resize(8); }, 1633},
      {"older version 1.0 without a converter", [](Bytes& b) { b[19] = 1; }, 1631},
  };
  for (const Case& c : cases) {
    // Every case patches a fresh copy and loads into a fresh schema, so neither the damage nor a
    // half-finished load carries over to the next case.
    Bytes b = good.Data();
    c.patch(b);
    TStavixStream in(b);
    auto target = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    try {
      target->LoadStavixClassFromStream(in);
      ADD_FAILURE() << c.what;
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.error) << c.what;
    }
  }
  // Through the file loader the header errors keep their numbers.
  Bytes b = good.Data();
  b[19] = 3;
  {
    std::ofstream f(dir_ / "LTPDEF.SYS", std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  auto target = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  try {
    target->LoadStavixClassFromFile(ToUtf8(folder_ + u"LTPDEF.SYS"));
    ADD_FAILURE();
  } catch (const EStavixError& e) {
    std::vector<String> lines;
    GetErrorList(e, lines);
    bool has1627 = false;
    // The text is looked for in every line of the error list, so the test does not depend on where
    // the file loader puts the header error among its own lines.
    for (const String& l : lines) has1627 = has1627 || l.find(u"higher than 2.0") != String::npos;
    EXPECT_TRUE(has1627);
  }
}

TEST_F(SchemaTest, OlderVersionGoesThroughTheLegacyConverter) {
  // A stored previous-generation record: its type id and the identity that
  // the record reads itself (the header the loader checks is its start).
  Bytes b;
  const std::string id = "Stavix20-LTPDEF";
  // The type id is written low byte first: 4711 is 18 * 256 + 103, giving 103 and 18. The
  // identifier's length 15 follows in two bytes, then its text, then the version 1.0, which sends
  // the loader down the conversion path.
  b = {uint8_t(4711 & 0xff), uint8_t(4711 >> 8), uint8_t(id.size()), 0};
  b.insert(b.end(), id.begin(), id.end());
  b.push_back(1);
  b.push_back(0);
  struct Legacy : TSObject {
    // Reads exactly what was put behind the type id, the identifier text and two version bytes, so
    // the stream is used up when the record is done.
    void Load(TSReader& r) override {
      (void)r.ReadIdText();
      r.ReadByte();
      r.ReadByte();
    }
  };
  RegisterStreamClass(u"TLegacyObjectTypes", 4711, [] { return std::unique_ptr<TSObject>(new Legacy()); });
  int calls = 0;
  // The converter receives the old record and fills the new schema. It captures the local counter
  // by reference and sits in a process-wide service, so it has to be removed before this test
  // returns.
  ModelServices().ConvertObjectTypeDefinitions = [&](TSObject&, TSClass_ObjectTypeDefinitions& schema) {
    ++calls;
    schema.ObjectTypes()->AddObjectType(u"OLDTYPE", u"converted", 0);
  };
  TStavixStream in(b);
  auto target = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  target->LoadStavixClassFromStream(in);
  ModelServices().ConvertObjectTypeDefinitions = nullptr;
  EXPECT_EQ(calls, 1);
  ASSERT_NE(target->FindObjectType(u"oldtype", false), nullptr);
  // SetDefaults ran after the conversion: run-time variables exist.
  EXPECT_NE(target->FindObjectTypeVarByDescriptor(u"OLDTYPE", u"INVID"), nullptr);
  EXPECT_EQ(PendingTextMode(), 3);
}

TEST_F(SchemaTest, StructureCheckRaises1919AndStops) {
  auto s = MakeSchema();
  s->CheckObjectTypeStructures();
  EXPECT_TRUE(s->TableStructureByDescriptor(u"HEAD")->ObjectTypeStructureChecked);
  EXPECT_FALSE(s->TableStructureByDescriptor(u"DOCTAB")->ObjectTypeStructureChecked);  // kind 17: never
  EXPECT_EQ(s->TableStructureByDescriptor(u"HEAD")->Description()->Tab_InvestigationType().size(), 3u);

  auto bad = MakeSchema();
  // Renaming one field behind the first makes LAYERS differ from its system structure, while HEAD
  // before it and SAMPLES after it stay correct.
  bad->TableStructureByDescriptor(u"LAYERS")->FieldDefs()->Field(1)->SetField_Name(u"WRONG");
  try {
    bad->CheckObjectTypeStructures();
    ADD_FAILURE();
  } catch (const EStavixError& e) {
    std::vector<String> lines;
    GetErrorList(e, lines);
    ASSERT_GE(lines.size(), 2u);
    // The last line of the error list names the table by descriptor and display name, so a user
    // can tell which structure was refused.
    EXPECT_EQ(lines.back(), GetMessageFmt(1919, {u"LAYERS", u"Table LAYERS"}));
  }
  // The check runs in the order of the structures and ends at the first bad one: HEAD is already
  // marked as checked, SAMPLES was not reached. After an exception the marks therefore describe
  // only a part of the schema.
  EXPECT_TRUE(bad->TableStructureByDescriptor(u"HEAD")->ObjectTypeStructureChecked);
  EXPECT_FALSE(bad->TableStructureByDescriptor(u"SAMPLES")->ObjectTypeStructureChecked);
}

TEST_F(SchemaTest, LongTableSplit) {
  // The first part holds at most 107 fields. With 100 fields all fit, and the second part has just
  // its two leading fields. With 150, F0 to F106 stay in the first part and the other 43, F107 to
  // F149, follow the two leading ones, making 45.
  for (int fields : {100, 150}) {
    auto s = MakeSchema();
    AddStructure(*s, u"DINT4022", 16, u"", fields);
    s->ObjectTypes()->ObjectType(0)->TableNames()->AddString(u"dint4022");
    s->CheckStructureUpdate();
    EXPECT_EQ(s->TableStructureByDescriptor(u"DINT4022"), nullptr);
    TSClass_TableStructure* a = s->TableStructureByDescriptor(u"D4022_01");
    TSClass_TableStructure* b = s->TableStructureByDescriptor(u"D4022_02");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->FieldDefs()->Count(), std::min(fields, 107));
    const int expectedB = fields == 150 ? 2 + 43 : 2;
    ASSERT_EQ(b->FieldDefs()->Count(), expectedB);
    if (fields == 150) {
      EXPECT_EQ(b->FieldDefs()->Field(2)->Field_Name(), u"F107");
      // The field numbers start anew in the second part and count from one, so the field at index
      // 2 has number 3 and the last, at index 44, has number 45.
      EXPECT_EQ(b->FieldDefs()->Field(2)->Field_Cnt(), 3);
      EXPECT_EQ(b->FieldDefs()->Field(44)->Field_Cnt(), 45);
    }
    EXPECT_EQ(b->Description()->DisplayNameCLDefault(), u"Angaben zum Kopfblatt DIN 4022 (02)");
    // The object type listed the old table in lower case, and the split still finds it there. Its
    // two successors stand at the end of the list, in order.
    std::vector<String> names = s->ObjectTypes()->ObjectType(0)->GetTableNames();
    EXPECT_EQ(names[names.size() - 2], u"D4022_01");
    EXPECT_EQ(names.back(), u"D4022_02");
  }
}

// A database's schema takes the system schema's variables and display names;
// each field's own long name is kept as the text of its table's language.
TEST_F(SchemaTest, SystemNamesAreCopiedIntoADatabaseSchema) {
  auto savedHook = ObjectModelHooks().TableSetResourceLanguage;
  ObjectModelHooks().TableSetResourceLanguage = [](int32_t id) {
    return id == 5 ? TResourceLanguage::sstr_english : TResourceLanguage::sstr_german;
  };
  // The system schema is one global object. It is freed at the end of the test, because a later
  // test would otherwise find G1TEST and HEAD in it.
  TSClass_ObjectTypeDefinitions* sys = CreateGlobalObjectTypeDefinitions();
  TSClass_ObjectType* st = sys->ObjectTypes()->AddObjectType(u"G1TEST", u"System borehole", 0);
  st->ObjectTypeVars()->AddVar(u"SYSVAR", u"System variable", 5, u"text");
  st->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_german, u"Bohrung");
  TSClass_TableStructure* sh = AddStructure(*sys, u"HEAD", 1, u"LOCHEAD", 2, true);
  sh->Description()->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_german, u"Kopf");
  sh->FieldDefs()->FindFieldDef(u"F0")->Field_LongLocalizeStrings()->SetString(TResourceLanguage::sstr_german,
                                                                               u"System-Feld");

  auto s = MakeSchema();
  TSClass_TableStructure* head = s->TableStructureByDescriptor(u"HEAD");
  head->Description()->SetTab_LanguageID(5);
  // Both fields get an own long name, but only F0 has a German text in the system schema. This
  // separates the two sources: the own names become the English texts, and F1 gets no German one.
  head->FieldDefs()->FindFieldDef(u"F0")->SetField_Long(u"Own field");
  head->FieldDefs()->FindFieldDef(u"F1")->SetField_Long(u"Second field");
  s->AddSystemObjectTypeParameters();

  TSClass_ObjectType* t = s->FindObjectType(u"G1TEST", false);
  // The schema came with its run-time variables, yet only SYSVAR is left: the variables are
  // replaced by the system's set, not merged with it.
  ASSERT_EQ(t->ObjectTypeVars()->Count(), 1);
  EXPECT_EQ(t->ObjectTypeVars()->Var(0)->Descriptor(), u"SYSVAR");
  EXPECT_EQ(t->DisplayName_LocalizeStrings()->GetString(TResourceLanguage::sstr_german), u"Bohrung");
  EXPECT_EQ(head->Description()->DisplayName_LocalizeStrings()->GetString(TResourceLanguage::sstr_german), u"Kopf");
  TSClass_LocalizeStrings* f0 = head->FieldDefs()->FindFieldDef(u"F0")->Field_LongLocalizeStrings();
  EXPECT_EQ(f0->GetString(TResourceLanguage::sstr_german), u"System-Feld");
  EXPECT_EQ(f0->GetString(TResourceLanguage::sstr_english), u"Own field");
  TSClass_LocalizeStrings* f1 = head->FieldDefs()->FindFieldDef(u"F1")->Field_LongLocalizeStrings();
  EXPECT_EQ(f1->GetString(TResourceLanguage::sstr_english), u"Second field");
  EXPECT_EQ(f1->GetString(TResourceLanguage::sstr_german), u"");
  FreeGlobalObjectTypeDefinitions();
  ObjectModelHooks().TableSetResourceLanguage = savedHook;
}

// The editor's schema checks: reserved field names in the list's spelling,
// the project-id field switched off and on again, and the depth-numbered
// layer table compared with its own system structure.
TEST_F(SchemaTest, ReservedNamesProjectIdAndDepthNumberedLayers) {
  auto s = MakeSchema();
  s->TableStructureByDescriptor(u"SAMPLES")->FieldDefs()->FindFieldDef(u"F0")->SetField_Name(u"select");
  std::vector<String> found;
  EXPECT_TRUE(s->SearchReservedWords(found));
  EXPECT_EQ(found, (std::vector<String>{u"SAMPLES:  SELECT"}));

  TSClass_FieldDefs* head = s->TableStructureByDescriptor(u"HEAD")->FieldDefs();
  // The second field's name is remembered because it moves to the front when the project id is
  // taken out. It then carries the unique index, and gives it up again once PRJ_ID is back at
  // index 0.
  const String second = head->Field(1)->Field_Name();
  s->RemoveFieldPrjID();
  EXPECT_EQ(head->Field(0)->Field_Name(), second);
  EXPECT_TRUE(head->Field(0)->HasUniqueIndex());
  s->AddFieldPrjID();
  EXPECT_EQ(head->Field(0)->Field_Name(), u"PRJ_ID");
  EXPECT_FALSE(head->Field(1)->HasUniqueIndex());

  // The same fields are checked twice, and only flag 8 differs. With it the table is compared with
  // the depth-numbered system structure and passes; without it the comparison is against another
  // structure and the check throws.
  for (bool depthNumbered : {true, false}) {
    SCOPED_TRACE(depthNumbered);
    auto d = MakeSchema();
    TSClass_TableStructure* layers = AddStructure(*d, u"LAYN", 2, u"LOCDEPTN");
    layers->Description()->SetFlag(8, depthNumbered);
    if (depthNumbered) {
      d->CheckObjectTypeStructures();
      EXPECT_TRUE(layers->ObjectTypeStructureChecked);
    } else {
      EXPECT_THROW(d->CheckObjectTypeStructures(), EStavixError);
      EXPECT_FALSE(layers->ObjectTypeStructureChecked);
    }
  }
}

TEST_F(SchemaTest, LookupsByTypeDescriptorAndRegister) {
  auto s = MakeSchema();
  // two kind-2 tables: the later main one wins
  AddStructure(*s, u"LAYERS2", 2, u"LOCDEPTH", 1, true);
  EXPECT_EQ(s->TableStructureDescByType(2, false), u"LAYERS2");
  // Giving an object type limits the search to the tables it lists. LAYERS2 is in the schema but
  // not in the list of G1TEST, so it wins the open search above and is not found in the limited
  // ones.
  EXPECT_EQ(s->TableStructureDescByType(2, false, u"G1TEST"), u"LAYERS");  // not listed by the type
  EXPECT_EQ(s->TableStructureByDescriptor(u"layers2", u"G1TEST"), nullptr);
  EXPECT_NE(s->TableStructureByDescriptor(u"layers2"), nullptr);
  EXPECT_EQ(s->TableStructureByDescriptor(u"HEAD", u"NOTYPE"), nullptr);
  EXPECT_EQ(s->TableStructureTypeByDescriptorExt(u"->SMPSND"), 0);
  AddStructure(*s, u"VERS", 19, u"LOCDEPTV");
  // A name beginning with sv_v, in any case, counts as kind 19, but only when something follows
  // the prefix: the bare sv_v gives 0.
  EXPECT_EQ(s->TableStructureTypeByDescriptorExt(u"SV_Vanything"), 19);
  EXPECT_EQ(s->TableStructureTypeByDescriptorExt(u"sv_v"), 0);
  // Register types are found by investigation type without regard to case: 2 for PRB, 1 for FIL
  // and 0 for BOH.
  EXPECT_EQ(s->GetRegisterType(u"prb"), 2);
  EXPECT_EQ(s->GetRegisterType(u"FIL"), 1);
  EXPECT_EQ(s->GetRegisterType(u"BOH"), 0);
  EXPECT_EQ(s->FindObjectTypeDescriptorForInvType(u"PRB"), u"G1TEST");
  std::vector<String> inv;
  s->GetAllInvTypes(inv);
  EXPECT_EQ(inv, (std::vector<String>{u"BOH", u"PRB", u"FIL"}));
  EXPECT_EQ(s->FindObjectType(u"g1test", false)->Descriptor(), u"G1TEST");
  // With true the search leaves out DOCS, in agreement with IsObjectType, which answers false for
  // it.
  EXPECT_NE(s->FindObjectType(u"G1TEST", true), nullptr);
  EXPECT_EQ(s->FindObjectType(u"DOCS", true), nullptr);
  EXPECT_TRUE(s->ObjectTypeIsDocumentDescription(u"DOCS"));
  EXPECT_FALSE(s->ObjectTypes()->ObjectTypeByDescriptor(u"DOCS")->IsObjectType());
  std::vector<String> locTypes;
  // The function answers the display names as text and fills the vector with the descriptors. The
  // table names are matched without regard to case.
  EXPECT_EQ(s->GetObjectTypesByTabList({u"head", u"samples"}, &locTypes, 0, true), u"Test borehole");
  EXPECT_EQ(locTypes, (std::vector<String>{u"G1TEST"}));
  // A run-time structure counts as checked from the start and is found through the object type
  // straight away, so the caller need not list it in the type's table names.
  TSClass_TableStructure* rt = s->AddRuntimeStructure(u"G1TEST", u"RUNTAB", u"Run time", 0, 40, 0);
  EXPECT_TRUE(rt->ObjectTypeStructureChecked);
  EXPECT_EQ(rt->FieldDefs()->Count(), 2);
  EXPECT_EQ(s->TableStructureByDescriptor(u"RUNTAB", u"G1TEST"), rt);
}

// Request threads look structures up while one adds run-time structures:
// every look-up walks the collections under the schema's lock, and a
// structure handed out keeps its address while others are added (built
// with -DSTAVIX_TSAN=ON this is the race check).
TEST_F(SchemaTest, LookupsRunWhileRuntimeStructuresAreAdded) {
  auto s = MakeSchema();
  TSClass_TableStructure* head = s->TableStructureByDescriptor(u"HEAD");
  ASSERT_NE(head, nullptr);
  constexpr int kReaders = 8;
  constexpr int kAdded = 200;
  // The vector has its full size before the threads start, so it does not move while they read it.
  // The writer fills slot k first and then stores k + 1 in the counter, so a reader that stays
  // below the counter value it loaded sees a finished entry.
  std::vector<TSClass_TableStructure*> added(kAdded, nullptr);
  std::atomic<int> addedCount{0};
  // The readers only raise this flag, and the main thread evaluates it after joining them, so one
  // failed look-up does not flood the output with messages from eight threads.
  std::atomic<bool> failed{false};
  auto fail = [&] { failed = true; };

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r)
    readers.emplace_back([&, r] {
      // A reader goes on until all structures are added and does at least 50 rounds, so a thread
      // that starts after the adding is over still performs look-ups.
      for (int i = 0; addedCount.load() < kAdded || i < 50; ++i) {
        if (s->TableStructureByDescriptor(u"HEAD") != head) fail();
        if (s->TableStructureByType(1, false, u"G1TEST", -1) != head) fail();
        if (s->FindObjectTypeByTable(u"HEAD") == nullptr) fail();
        int fieldIndex = -1;
        if (!s->GetTableField(u"LAYERS", u"LOCID", fieldIndex) || fieldIndex != 0) fail();
        TStringObjectList names;
        // Odd readers ask for the tables of G1TEST and even ones for those of the whole schema, so
        // both ways through the collections run against the additions. Each listed name must come
        // with its object.
        s->AddTableNames(names, TTableKinds{1, 2, 40}, 0, (r % 2) ? u"G1TEST" : u"");
        for (const auto& entry : names)
          if (!entry.second) fail();
        // a run-time structure, once added, is found at the address its addition answered
        const int n = addedCount.load();
        if (n > 0) {
          // The factor 7 and the reader number spread the look-ups over old and new entries: with
          // i = 3, r = 2 and n = 10 the index is 23 % 10 = 3. The remainder keeps it below n, and
          // n is above zero here.
          const int k = (i * 7 + r) % n;
          TSClass_TableStructure* rt = s->TableStructureByDescriptor(u"RT" + IntToStr(k), u"G1TEST");
          if (rt != added[size_t(k)] || rt->Description()->Tab_Type() != 40) fail();
        }
      }
    });
  for (int k = 0; k < kAdded; ++k) {
    // The pointer is kept for as long as the schema lives, and the readers compare addresses with
    // it. Moving structures when the collection grows would break them and every other caller
    // holding such a pointer.
    added[size_t(k)] = s->AddRuntimeStructure(u"G1TEST", u"RT" + IntToStr(k), u"Run time", 0, 40, 0);
    addedCount.store(k + 1);
  }
  for (std::thread& t : readers) t.join();
  EXPECT_FALSE(failed.load());
  EXPECT_EQ(s->TableStructureByDescriptor(u"HEAD"), head);
  EXPECT_EQ(s->TableStructureByDescriptor(u"RT0"), added[0]);
  EXPECT_EQ(s->CountTables(TTableKinds{40}, 0, u"G1TEST"), kAdded);
}

TEST_F(SchemaTest, UserRightTableOptions) {
  auto s = MakeSchema();
  auto rights = TS_Stavix::CreateRoot<TSClass_UserRights>();
  // Fills one right: property 3 takes its type, 7 the selection such as a group, and 5 the table
  // with its option number.
  auto add = [&](int typ, const String& sel, const String& val) {
    TS_Stavix* r = rights->AddClassToCollection(TSClass_UserRight::StaticClassInfo());
    r->SetPVInt32(3, typ);
    r->SetPVString(7, sel);
    r->SetPVString(5, val);
  };
  TSClass_TableDescription* d = s->TableStructureByDescriptor(u"SAMPLES")->Description();
  // Bits 6, 7 and 0 are set beforehand to show what a right replaces. Its value 48 is 16 + 32,
  // bits 4 and 5; afterwards 6 and 7 are gone, while bit 0, outside the replaced range, is still
  // there.
  d->SetTab_Opt((1u << 6) | (1u << 7) | 1u);
  add(1, u"group=ADMIN", u"samples=48");
  // Neither of the two HEAD rights has an effect: the first value is not a number, and the second
  // right is of type 2. HEAD keeps its option value of 1.
  add(1, u"Group=ADMIN", u"HEAD=x48");
  add(2, u"Group=ADMIN", u"HEAD=48");
  s->SetUserRightTableOptions(*rights, u"ignored", u"ADMIN", true);
  EXPECT_EQ(d->Tab_Opt(), (1u << 4) | (1u << 5) | 1u);
  EXPECT_EQ(s->TableStructureByDescriptor(u"HEAD")->Description()->Tab_Opt(), 1u);
  add(1, u"GROUP=admin", u"SAMPLES=64");
  s->SetUserRightTableOptions(*rights, u"", u"ADMIN", true);
  EXPECT_EQ(d->Tab_Opt(), (1u << 6) | 1u);  // the later right wins, bit by bit
  // The static form works on a single structure without a schema. The selection Query=Q1 matches
  // none of the rights and changes nothing, while GROUP=ADMIN matches and leaves 64, bit 6, from
  // the last right.
  auto lone = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  lone->Description()->SetTab_Desc(u"SAMPLES");
  TSClass_ObjectTypeDefinitions::SetUserRightStructureOptions(*lone, *rights, u"Query=Q1", u"", false);
  EXPECT_EQ(lone->Description()->Tab_Opt(), 0u);
  TSClass_ObjectTypeDefinitions::SetUserRightStructureOptions(*lone, *rights, u"GROUP=ADMIN", u"", false);
  EXPECT_EQ(lone->Description()->Tab_Opt(), 1u << 6);
}

TEST_F(SchemaTest, InputCategoriesFromConfigurationThenSettings) {
  {
    std::ofstream(dir_ / "STAVIX.INI") << "[System]\n";
  }
  // The settings go into the test's own folder, so the values written below do not end up in the
  // settings of whoever runs the test.
  SetSettingsFileName((dir_ / "settings.ini").string());
  TSClass_StavixConfig* config = CreateStavixConfig(folder_);
  auto s = MakeSchema();
  auto* docs = s->ObjectTypes()->ObjectTypeByDescriptor(u"DOCS");
  for (TSClass_ObjectType* t : {s->ObjectTypes()->ObjectTypeByDescriptor(u"G1TEST"), docs}) {
    for (auto [code, name] : {std::pair{u"A", u"Alpha"}, {u"B", u"Beta"}}) {
      auto* c = static_cast<TSClass_ObjectTypeInputCategory*>(
          t->InputCategories()->AddClassToCollection(TSClass_ObjectTypeInputCategory::StaticClassInfo()));
      c->SetCategoryCode(code);
      c->SetCategoryName(name);
    }
  }
  EXPECT_EQ(docs->InputCategories()->InputCategoriesCodes(), u"A,B");
  // Category codes are compared exactly, unlike descriptors and table names: "a" does not find
  // "A".
  EXPECT_FALSE(docs->InputCategories()->HasCategoryCode(u"a"));
  // The two types cover both outcomes. G1TEST has B configured, which wins over the A in the
  // settings and marks the category as given by the system. DOCS has Z configured, a code it does
  // not know, so the settings decide.
  config->GetConfigInputCategories()->Categories = {u"G1TEST=B", u"DOCS=Z"};
  WriteRegString(String(), u"InputCategories", u"DOCS", u"A");
  WriteRegString(String(), u"InputCategories", u"G1TEST", u"A");
  s->InitalizeInputCategories();
  String code, name;
  s->ObjectTypeInputCategoryInfo(u"G1TEST", code, name);
  EXPECT_EQ(code, u"B");
  EXPECT_EQ(name, u"Beta");
  EXPECT_TRUE(s->ObjectTypes()->ObjectTypeByDescriptor(u"G1TEST")->SystemInputCategory);
  EXPECT_EQ(docs->CurrentInputCategory, u"A");  // configured Z unknown: the settings store
  EXPECT_FALSE(docs->SystemInputCategory);
  WriteRegString(String(), u"InputCategories", u"DOCS", u"Q");
  // The category of the first run is cleared by hand, so that an A left over from it cannot be
  // taken for a result. Neither Z nor Q is known to DOCS, and it ends without a category.
  docs->CurrentInputCategory.clear();
  s->InitalizeInputCategories();
  EXPECT_EQ(docs->CurrentInputCategory, u"");
  FreeStavixConfig();
  SetSettingsFileName(std::string());
}

TEST_F(SchemaTest, VariablesAndCalculatedValues) {
  auto s = MakeSchema();
  TSClass_ObjectTypeVars* vars = s->FindObjectTypeVars(u"G1TEST");
  // Both variables give a sort order for the same table, one spelt in lower case. The later one
  // wins, so the answer is B.
  vars->AddVar(u"O1", u"HEAD", 27, u"A");
  vars->AddVar(u"O2", u"head", 27, u"B");
  auto* now = vars->AddVar(u"M", u"HEAD.F0", 15, u"$%now$");
  EXPECT_EQ(s->GetObjectTypeVarsSQLOrder(u"G1TEST", u"HEAD"), u"B");
  EXPECT_EQ(now->GetCalcMacroType(), TLocVarCalcMacroType::cmt_now);
  // The trailing blank matters: only a value that is nothing but the macro is recognised as
  // cmt_now, in either case. With anything around it the value is treated as a general macro text.
  now->SetVarValue(u"$%NOW$ ");
  EXPECT_EQ(now->GetCalcMacroType(), TLocVarCalcMacroType::cmt_macro);
  now->SetVarValue(u"$%AUTOCHARID$");
  EXPECT_TRUE(vars->IsAutoCharIDField(u"head", u"f0"));
  TLTO_CalculatedLocTypeVars calc;
  // The layer runs from depth 1.5 to 4 below a height of 100. Value 2 is the thickness 4 - 1.5 =
  // 2.50, values 15 and 16 are the two depths, and 17 and 18 their heights 100 - 1.5 = 98.50 and
  // 100 - 4 = 96.00.
  calc.SetLAYERInfo(1.5, 4, 100, 1, 2);
  EXPECT_EQ(calc.GetValue(2), u"2.50");
  EXPECT_EQ(calc.GetValue(15), u"1.50");
  EXPECT_EQ(calc.GetValue(16), u"4.00");
  EXPECT_EQ(calc.GetValue(17), u"98.50");
  EXPECT_EQ(calc.GetValue(18), u"96.00");
  EXPECT_EQ(calc.GetValue(19), u"");
  EXPECT_EQ(MesParamStatisticParams().size(), 24u);
}

// The table kinds a variable's macros reach: each macro is read as every
// macro is (leading options, conditions and unit suffixes set aside), its
// table part up to a "(".
TEST_F(SchemaTest, TableKindsOfAVariableFollowItsMacros) {
  auto s = MakeSchema();
  TSClass_ObjectTypeVars* vars = s->FindObjectTypeVars(u"G1TEST");
  // HEAD gives kind 1, LAYERS kind 2 and SAMPLES kind 9. The time macro and the two names without
  // a structure add nothing and raise no error.
  auto* v = vars->AddVar(u"TK", u"HEAD.F0", 15,
                         u"$[F2]HEAD.F0$ m, $LAYERS(2).F0@cm$, $%NOW$, $SAMPLES.F0$ and $UNKNOWN.X$ $NOTABLE$");
  EXPECT_EQ(s->GetTabSetForObjectTypeVar(*v), (TTableKinds{1, 2, 9}));
  v->SetVarValue(u"plain text");
  EXPECT_TRUE(s->GetTabSetForObjectTypeVar(*v).empty());
}

// Object types of an outdated definition version are listed for the update,
// again on every call; a new object type has version 1.
TEST_F(SchemaTest, OutdatedObjectTypesAreListedForUpdate) {
  auto s = MakeSchema();
  EXPECT_EQ(s->ObjectTypes()->ObjectType(0)->Version(), 1u);
  // Version 0 makes this type outdated, and the version has to survive saving and loading to be
  // noticed. SSGALTLA keeps the version 1 of a new type and so stays off the list.
  s->ObjectTypes()->AddObjectType(u"abwasser", u"Waste water", 0)->SetVersion(0);
  s->ObjectTypes()->AddObjectType(u"SSGALTLA", u"Current", 0);
  s->SaveUpdates(folder_);
  auto loaded = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  loaded->LoadStavixClassFromFile(ToUtf8(folder_ + u"LTPDEF.SYS"));
  EXPECT_EQ(loaded->FindObjectType(u"ABWASSER", false)->Version(), 0u);
  EXPECT_TRUE(loaded->CheckObjectTypesOnlineUpdate());
  EXPECT_EQ(loaded->UpdateList, (std::vector<String>{u"ABWASSER"}));
  // UpdateList is added to and not cleared, so a second call lists the same type twice. A caller
  // wanting a fresh result has to empty it first.
  loaded->CheckObjectTypesOnlineUpdate();
  EXPECT_EQ(loaded->UpdateList.size(), 2u);
  EXPECT_FALSE(MakeSchema()->CheckObjectTypesOnlineUpdate());
}

// A loaded SEP3 layer type gets its fixed description macros in the first
// variable of each kind present; a missing kind is not added.
TEST_F(SchemaTest, Sep3LayerTypeGetsItsDescriptionMacrosOnLoad) {
  auto s = MakeSchema();
  TSClass_ObjectTypeVars* vars = s->ObjectTypes()->AddObjectType(u"abdbsep3", u"SEP3", 0)->ObjectTypeVars();
  // Two variables of kind 6 and one of kind 5 are stored. On loading, the first of each kind is
  // overwritten, DIN2 keeps its value as the second of its kind, and no variable of kind 14
  // appears.
  vars->AddVar(u"DIN", u"DIN", 6, u"old");
  vars->AddVar(u"DIN2", u"DIN 2", 6, u"second");
  vars->AddVar(u"TEXT", u"Text", 5, u"old");
  s->SaveUpdates(folder_);
  auto loaded = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  loaded->LoadStavixClassFromFile(ToUtf8(folder_ + u"LTPDEF.SYS"));
  String value;
  ASSERT_TRUE(loaded->GetObjectTypeVarValueByType(u"ABDBSEP3", 6, value));
  EXPECT_EQ(value, u"$%DIN$\u00a7\\-{$%COND[#DEPTHTO#=0][ bei ]DEPTHFROM[m]$|$[ von ]DEPTHFROM[m]$$[ bis ]DEPTHTO[m]$} "
                   u"$SART$ $%DIN$\u00a7");
  EXPECT_EQ(loaded->FindObjectTypeVarByDescriptor(u"ABDBSEP3", u"DIN2")->VarValue(), u"second");
  ASSERT_TRUE(loaded->GetObjectTypeVarValueByType(u"ABDBSEP3", 5, value));
  EXPECT_EQ(value.substr(0, 19), u"$STRAT[  ]$$PETRO$$");
  EXPECT_FALSE(loaded->GetObjectTypeVarValueByType(u"ABDBSEP3", 14, value));
}

// The merged head-data structure of an object type carries the object
// type's own descriptor, however the caller spelt it.
TEST_F(SchemaTest, MergedHeadDataStructure) {
  auto s = MakeSchema();
  // HEAD2 has the same system fields as HEAD and also F0 and F1, so F2 is the one field whose name
  // is new. The merge goes by field name and puts it behind the fields of HEAD, at index
  // headFields.
  AddStructure(*s, u"HEAD2", 1, u"LOCHEAD", 3)->Description()->SetDisplayNameCLDefault(u"More head data");
  s->ObjectTypes()->ObjectType(0)->TableNames()->AddString(u"HEAD2");
  s->CheckObjectTypeStructures();
  auto merged = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  s->GeneralDataBuildTableStructure(u"g1test", *merged);
  EXPECT_EQ(merged->Description()->Tab_Desc(), u"G1TEST");
  const int headFields = s->TableStructureByDescriptor(u"HEAD")->FieldDefs()->Count();
  ASSERT_EQ(merged->FieldDefs()->Count(), headFields + 1);  // F2 of HEAD2; F0 and F1 are held already
  EXPECT_EQ(merged->FieldDefs()->Field(headFields)->Field_Name(), u"F2");
  // An unknown object type is no error here: the call returns and the target has no descriptor,
  // which is how a caller can tell.
  auto none = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  s->GeneralDataBuildTableStructure(u"NOTYPE", *none);
  EXPECT_EQ(none->Description()->Tab_Desc(), u"");
}

// A definitions holder loads the folder's schema first and stops at the
// first missing registration file; the input-mask reference of an object
// type finds the holder's current mask registration.
TEST_F(SchemaTest, HolderLoadsTheFolderAndMaskReferenceFollowsIt) {
  MakeSchema()->SaveUpdates(folder_);
  auto holder = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitionsHolder>();
  holder->FolderName = folder_;
  // The folder holds only LTPDEF.SYS, so loading throws, but the schema read before that stays in
  // the holder. After a failed load the holder is partly filled and not empty.
  EXPECT_THROW(holder->LoadFromFolder(), EStavixError);
  ASSERT_EQ(holder->ObjectTypeDefinitions()->ObjectTypes()->Count(), 2);
  // This pointer serves only for comparing addresses. ClearItems puts another registration object
  // in its place, so a pointer fetched earlier must not be used afterwards.
  TS_Stavix* first = holder->InputMaskRegistration();
  holder->ClearItems();
  EXPECT_EQ(holder->ObjectTypeDefinitions()->ObjectTypes()->Count(), 0);
  EXPECT_NE(holder->InputMaskRegistration(), first);
  EXPECT_THROW(holder->LoadFromFolder(), EStavixError);
  TSClass_ObjectType* t = holder->ObjectTypeDefinitions()->FindObjectType(u"G1TEST", false);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->InputMasksRef()->ParentIsObject());
  EXPECT_EQ(t->InputMasksRef()->Descriptor(), u"G1TEST");
  // The reference is resolved through the holder the object type lives in and so gives the
  // registration made after ClearItems. In a schema without a holder there is nothing to find, and
  // the answer is null.
  EXPECT_EQ(t->InputMasksRef()->InputMaskRegistration(), holder->InputMaskRegistration());
  auto outside = MakeSchema();
  EXPECT_EQ(outside->ObjectTypes()->ObjectType(0)->InputMasksRef()->InputMaskRegistration(), nullptr);
  EXPECT_EQ(outside->ObjectTypes()->ObjectType(0)->InputMasksRef()->Descriptor(), u"");
}

TEST_F(SchemaTest, ServesTheDefinitionsCache) {
  auto s = MakeSchema();
  auto cache = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitionsCache>();
  EXPECT_EQ(static_cast<const TS_Stavix&>(*cache).CollectionClassType(), &TSClass_ObjectTypeDefinitions::StaticClassInfo());
  // The copy is cut down to one object type and the structures it lists: HEAD, LAYERS, SAMPLES and
  // FILTERS. DOCTAB belongs to DOCS and is left out.
  TS_Stavix* copy = cache->AddObjectTypeDefinitions(*s, u"G1TEST");
  auto* defs = dynamic_cast<TSClass_ObjectTypeDefinitions*>(copy);
  ASSERT_NE(defs, nullptr);
  EXPECT_EQ(defs->ObjectTypes()->Count(), 1);
  EXPECT_EQ(defs->TableStructures()->Count(), 4);  // MISSING has no structure
  EXPECT_EQ(cache->FindObjectTypeDefinitions(u"g1test"), copy);
  // Adding the same object type again answers the copy already held, so earlier pointers to it
  // remain the current ones.
  EXPECT_EQ(cache->AddObjectTypeDefinitions(*s, u"G1TEST"), copy);
}

TEST_F(SchemaTest, DatabaseStructureAndDefinitionRows) {
  auto structures = TS_Stavix::CreateRoot<TSClass_TableStructures>();
  auto src = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  src->Description()->SetTab_Desc(u"LOCTYPES");
  src->FieldDefs()->AddField(u"PRJ_ID", u"C", 6, 0);
  src->FieldDefs()->AddField(u"NAME", u"C", 20, 0);
  TSDO_DF_TabDef phys;
  // The physical table differs from the definition on purpose: NAME is longer and EXTRA is unknown
  // to it. The result leaves out PRJ_ID, takes NAME with its length cut from 255 to 254 and its
  // physical index, and adds EXTRA behind it as field number 2.
  phys.Add(u"PRJ_ID", TStavixFieldType::stavft_Text, 6)->FldBDETyp = TSDO_FieldType::ftString;
  phys.Add(u"NAME", TStavixFieldType::stavft_Text, 255)->PhysIndex = 1;
  phys.Add(u"EXTRA", TStavixFieldType::stavft_Long, 10);
  structures->AddDatabaseStructure(*src, phys, true);
  structures->AddDatabaseStructure(*src, TSDO_DF_TabDef(), false);  // kept: the first copy stays
  ASSERT_EQ(structures->Count(), 1);
  TSClass_FieldDefs* f = structures->Structure(0)->FieldDefs();
  ASSERT_EQ(f->Count(), 2);
  EXPECT_EQ(f->Field(0)->Field_Name(), u"NAME");
  EXPECT_EQ(f->Field(0)->Field_Len(), 254);
  EXPECT_EQ(f->Field(0)->PhysicalIndex, 1);
  EXPECT_EQ(f->Field(1)->Field_Name(), u"EXTRA");
  EXPECT_EQ(f->Field(1)->Field_Cnt(), 2);
  TSDO_DF_TabDef out;
  f->AssignToDFTabDef(out);
  ASSERT_EQ(out.Count(), 2);
  EXPECT_EQ(out[1]->FldType, TStavixFieldType::stavft_Long);

  // Definition rows read back; a bad row raises with 1901.
  TSDO_DF_ReadCommand cmd;
  auto* field = static_cast<TSClass_FieldDef*>(f->Field(0));
  field->SetField_Long(u"Name");
  field->SetField_Dic(u"DIC");
  // The same field is written once for TAB and once for OTHER. Reading back for "tab" gives one
  // field, so rows are chosen by table name without regard to case.
  TSDO_DF_DataRecord* row = cmd.DataRecords.Add();
  field->GetDFRecordLocStrs(u"TAB", *row);
  row = cmd.DataRecords.Add();
  field->GetDFRecordLocStrs(u"OTHER", *row);
  auto fresh = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  fresh->AssignFromReadCommand(cmd, u"SYS_LOCSTRS", u"tab");
  ASSERT_EQ(fresh->Count(), 1);
  EXPECT_EQ(fresh->Field(0)->Field_Name(), u"NAME");
  EXPECT_EQ(fresh->Field(0)->Field_Dic(), u"DIC");
  EXPECT_EQ(fresh->Field(0)->Field_Len(), 254);
  // Overwriting one value of the TAB row makes it unreadable as a definition. The reader then
  // raises an error naming the table and the source instead of skipping the row.
  cmd.DataRecords[0]->SetStringValue(2, u"X");
  try {
    fresh->AssignFromReadCommand(cmd, u"SYS_LOCSTRS", u"TAB");
    ADD_FAILURE();
  } catch (const EStavixError& e) {
    std::vector<String> lines;
    GetErrorList(e, lines);
    EXPECT_EQ(lines.back(), GetMessageFmt(1901, {u"TAB", u"SYS_LOCSTRS"}));
  }
  TSDO_DF_DataRecord param;
  field->SetParam_ID(12);
  field->GetDFRecord(u"DT1", param);
  // The key is the given prefix followed by the parameter id filled up with zeros to five digits:
  // DT1 and 12 give DT100012.
  EXPECT_EQ(param.GetStringValue(0), u"DT100012");
  EXPECT_EQ(param.Data.size(), 9u);  // empty values are not stored
}

}  // namespace
