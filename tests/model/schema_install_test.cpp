// Parameter trees, name lists, the object-type browser and the installation
// of object types of a schema; collections presented as tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringList.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "model/TS_ObjectTypeListViews.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_Record.h"
#include "service/ServiceClasses.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder on disk and a clean set of install services. Those services are
// one global set of callbacks, and tests store lambdas in them that capture local variables by
// reference, so they are reset both before and after each test; a callback left over would use
// variables that no longer exist.
class SchemaInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    InitServiceClasses();
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    CreateSystemStructures();
    ObjectTypeInstallServices() = TObjectTypeInstallServices();
    // The process id and the test name together keep test programs that run at the same time from
    // sharing files.
    dir_ = fs::temp_directory_path() / ("stavix_install_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // The trailing slash lets tests append a subfolder directly, as in folder_ + u"src/".
    folder_ = FromUtf8(dir_.string() + "/");
  }
  void TearDown() override {
    ObjectTypeInstallServices() = TObjectTypeInstallServices();
    // The install check creates global definitions, and a type left in them would count as known
    // in later tests.
    FreeGlobalObjectTypeDefinitions();
    fs::remove_all(dir_);
  }

  // A structure of a kind with a field of each dictionary named.
  static TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& s, const String& desc, int kind,
                                              std::initializer_list<const char16_t*> dictionaries = {},
                                              bool main = false) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        s.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    // Each structure starts with INVID at index 0 and PRJID at 1, so the first dictionary field,
    // D0, has index 2. Tests rely on that when they ask for Field(2) or GetFieldDictionaryDesc(2).
    ts->FieldDefs()->AddField(u"INVID", u"C", 16, 0);
    ts->FieldDefs()->AddField(u"PRJID", u"C", 6, 0);
    int n = 0;
    for (const char16_t* d : dictionaries)
      ts->FieldDefs()->AddField(u"D" + IntToStr(n++), u"C", 20, 0, 0, 0, u"Coded " + String(d), d, u"", u"", u"",
                                u"");
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetDisplayNameCLDefault(u"Table " + desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    ts->Description()->SetFlag(0, main);
    return ts;
  }
  // The options are single bits, and their bit numbers are what GetObjectTypeNames and
  // CountObjectTypes are asked for; the default sets bit 2. The table names are plain text and
  // need no structure of that name, which one test uses with NOSUCH.
  static TSClass_ObjectType* AddType(TSClass_ObjectTypeDefinitions& s, const String& desc,
                                     std::initializer_list<const char16_t*> tables, uint32_t options = 1u << 2) {
    TSClass_ObjectType* t = s.ObjectTypes()->AddObjectType(desc, u"Type " + desc, options);
    for (const char16_t* n : tables) t->TableNames()->AddString(n);
    return t;
  }
  static std::vector<String> Texts(const TStringObjectList& list) {
    std::vector<String> out;
    for (const auto& [text, obj] : list) out.push_back(text);
    return out;
  }
  // Collects the direct children only. A null node gives an empty list, so a node that was not
  // built fails a comparison instead of crashing the test.
  static std::vector<String> Children(TSClass_StavixTreeNode* node) {
    std::vector<String> out;
    for (TSClass_StavixTreeNode* c = node ? node->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
      out.push_back(c->Text());
    return out;
  }

  fs::path dir_;
  String folder_;
  // Keeps the definitions used by the browser test alive after its lambda has returned the tree.
  StavixPtr<TSClass_ObjectTypeDefinitions> s_;
};

// ----------------------------------------------------------------- name lists and trees

TEST_F(SchemaInstall, ObjectTypeNamesFollowTheSchemaOrder) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"AAA", {});
  AddType(*s, u"KABLOKAT", {}, 1u << 7);
  AddType(*s, u"BBB", {}, (1u << 2) | (1u << 7));
  struct Case {
    int32_t spez1, spez2;
    const char16_t* only;
    std::vector<String> expected;
  };
  // Each bit number given must be set in the type and -1 asks for nothing, so {7, 2} leaves BBB,
  // which has both bits. The name list ignores letter case and its own order: "bbb,aaa" still
  // yields AAA first. An empty list selects all types, and $slqtypes takes KABLOKAT but not BBB,
  // although both have bit 7.
  const Case cases[] = {
      {-1, -1, u"bbb,aaa", {u"Type AAA [AAA]", u"Type BBB [BBB]"}},
      {-1, -1, u"", {u"Type AAA [AAA]", u"Type KABLOKAT [KABLOKAT]", u"Type BBB [BBB]"}},
      {-1, -1, u"$slqtypes", {u"Type KABLOKAT [KABLOKAT]"}},
      {7, -1, u"", {u"Type KABLOKAT [KABLOKAT]", u"Type BBB [BBB]"}},
      {7, 2, u"", {u"Type BBB [BBB]"}},
      {-1, -1, u"CCC", {}},
      {39, -1, u"", {}},  // beyond the 32 option bits: no type has it
      {-1, -1, u" , ", {}},  // a selection that names no type takes none
  };
  for (const Case& c : cases) {
    TStringObjectList list;
    s->GetObjectTypeNames(list, c.spez1, c.spez2, c.only);
    EXPECT_EQ(Texts(list), c.expected) << ToUtf8(c.only) << " " << c.spez1 << " " << c.spez2;
  }
  EXPECT_EQ(s->CountObjectTypes(7), 2);
  EXPECT_TRUE(s->HasADCTypes());
  EXPECT_TRUE(s->HasSLQTypes());
  EXPECT_TRUE(s->HasLayerQueryObjectTypes());
}

// The list view shows the same lines sorted, letter case ignored, in place
// of what it showed before, each line with its object type.
TEST_F(SchemaInstall, ObjectTypeNamesInAListViewAreSorted) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_ObjectType* zed = AddType(*s, u"ZED", {});
  zed->SetDisplayNameCLDefault(u"zed type");
  AddType(*s, u"KABLOKAT", {}, 1u << 7);
  TSClass_ObjectType* alpha = AddType(*s, u"ALPHA", {});
  alpha->SetDisplayNameCLDefault(u"Alpha type");
  TSE_MemoryListViewHandler view;
  view.AddDescItem(u"left over", u"OLD", nullptr);
  ListViewUI_GetObjectTypeNames(*s, view, u"");
  std::vector<String> captions;
  for (int i = 0; i < view.Count(); ++i) captions.push_back(view.Item(i)->Caption);
  EXPECT_EQ(captions, (std::vector<String>{u"Alpha type", u"Type KABLOKAT", u"zed type"}));
  ASSERT_EQ(view.Count(), 3);
  EXPECT_EQ(view.Item(0)->Data, alpha);
  EXPECT_EQ(view.Item(0)->SubItems, std::vector<String>{u"ALPHA"});
  // A level of 0 shows that each start of an update on the view was matched by an end.
  EXPECT_EQ(view.UpdateLevel, 0);
  ListViewUI_GetObjectTypeNames(*s, view, u"$SLQTYPES");
  ASSERT_EQ(view.Count(), 1);
  EXPECT_EQ(view.Item(0)->Data, s->FindObjectType(u"KABLOKAT", false));
}

// The field names of every table of the asked kinds (of one object type)
// replace what the list view showed: each name once, sorted, with its field.
TEST_F(SchemaInstall, FieldNamesOfTablesInAListView) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"BORE", {u"HEAD", u"LAYERS"});
  AddType(*s, u"WELL", {u"WHEAD"});
  // The structures are marked as checked by hand, since these tests build them in memory and load
  // nothing.
  AddStructure(*s, u"HEAD", 1, {u"ROCK"})->ObjectTypeStructureChecked = true;
  AddStructure(*s, u"LAYERS", 2, {u"SOIL"})->ObjectTypeStructureChecked = true;
  AddStructure(*s, u"WHEAD", 1, {u"PIPE", u"SCREEN"})->ObjectTypeStructureChecked = true;
  TSE_MemoryListViewHandler view;
  view.AddDescItem(u"left over", u"OLD", nullptr);
  // HEAD and LAYERS both have a field D0, with different dictionaries. The name is still shown
  // once, and its data is the field of HEAD, the first of the two tables.
  s->ListViewUI_GetFieldNamesExt(view, TTableKinds{1, 2}, LBOpt(lbtvo_FieldNames), 0, u"BORE");
  std::vector<String> captions;
  for (int i = 0; i < view.Count(); ++i) captions.push_back(view.Item(i)->Caption);
  // INVID and PRJID stand in both tables of the object type: shown once
  EXPECT_EQ(captions, (std::vector<String>{u"D0", u"INVID", u"PRJID"}));
  ASSERT_EQ(view.Count(), 3);
  EXPECT_EQ(view.Item(0)->Data, s->TableStructureByDescriptor(u"HEAD")->FieldDefs()->Field(2));
  EXPECT_EQ(view.UpdateLevel, 0);
  // Without an object type, kind 1 covers HEAD and WHEAD. The dictionary option drops INVID and
  // PRJID, which have no dictionary, and the captions are now the long texts, with the field name
  // moved to the first subitem.
  s->ListViewUI_GetFieldNamesExt(view, TTableKinds{1}, LBOpt(lbtvo_DictionaryFieldsOnly), 0, u"");
  captions.clear();
  for (int i = 0; i < view.Count(); ++i) captions.push_back(view.Item(i)->Caption);
  EXPECT_EQ(captions, (std::vector<String>{u"Coded PIPE", u"Coded ROCK", u"Coded SCREEN"}));
  EXPECT_EQ(view.Item(0)->SubItems, std::vector<String>{u"D0"});
}

TEST_F(SchemaInstall, LayerQueryTableAndFields) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"GSANHA", {u"GSAHEAD", u"GSALAY", u"GSASCHS3"});
  AddType(*s, u"OTHER", {u"OTLAY"});
  AddStructure(*s, u"GSAHEAD", 1);
  AddStructure(*s, u"GSALAY", 2, {u"ROCK"});
  AddStructure(*s, u"GSASCHS3", 2, {u"ROCK", u"COLOR"});
  AddStructure(*s, u"OTLAY", 2, {u"ROCK"});
  EXPECT_EQ(s->GetLayerQueryTableDescriptor(u"GSANHA"), u"GSASCHS3");  // only that table for this type
  // A table of kind 2 is not enough by itself: OTLAY is one and still gives no result, and for
  // GSANHA the earlier GSALAY is passed over in favour of GSASCHS3.
  EXPECT_EQ(s->GetLayerQueryTableDescriptor(u"OTHER"), u"");
  std::vector<String> fields;
  // The two entries match the two dictionary fields of GSASCHS3; OTLAY adds none because its type
  // has no layer query table.
  s->GetLayerQueryFields(fields);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_NE(fields[0].find(u"GSANHA"), String::npos);
}

TEST_F(SchemaInstall, LayerQueryOfAGroundDescriptionWithoutConfigurationIsSkipped) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"ABDBSEP3", {u"SEPLAY"});
  // Flag 10 makes this a ground description, whose query fields come from the
  // LayerQueryVariableNames service and not from the structure's own fields. The table is
  // therefore found at once, while its field list stays empty until the service is set.
  AddStructure(*s, u"SEPLAY", 2, {u"ROCK"})->Description()->SetFlag(10, true);
  EXPECT_EQ(s->GetLayerQueryTableDescriptor(u"ABDBSEP3"), u"SEPLAY");
  std::vector<String> fields;
  s->GetLayerQueryFields(fields);
  EXPECT_TRUE(fields.empty());
  ObjectTypeInstallServices().LayerQueryVariableNames = [](const String& table, std::vector<String>& names) {
    names = {table + u"_V1"};
    return true;
  };
  s->GetLayerQueryFields(fields);
  EXPECT_EQ(fields, std::vector<String>{u"SEPLAY_V1"});
}

TEST_F(SchemaInstall, AdditionalCommentsHint) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddStructure(*s, u"HEAD", 1);
  // HEAD is not of kind 16, so there is no table to name and the general text is used.
  EXPECT_EQ(s->GetHExtHint(), u"Additional comments");
  AddStructure(*s, u"EXT1", 16)->ObjectTypeStructureChecked = true;
  AddStructure(*s, u"EXT2", 16, {}, true)->ObjectTypeStructureChecked = true;
  AddStructure(*s, u"EXT3", 16);  // not checked
  AddStructure(*s, u"EXT4", 16)->ObjectTypeStructureChecked = true;
  // The main table EXT2 comes first although it was added second, and the others keep their order.
  // EXT3 is left out as unchecked. CR LF stands between the names and not after the last one.
  EXPECT_EQ(s->GetHExtHint(), u"Table EXT2\r\nTable EXT1\r\nTable EXT4");
}

TEST_F(SchemaInstall, ParameterTreeGroupsAndFields) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"G1TEST", {u"HEAD", u"SAMPLES"});
  AddStructure(*s, u"HEAD", 1, {u"ROCK"}, true)->ObjectTypeStructureChecked = true;
  AddStructure(*s, u"SAMPLES", 9, {u"COLOR"})->Description()->SetTab_InvestigationType(u"PRB");

  {  // variable kinds -1 give an empty group
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    s->BuildObjectTypeParameters(*tree, nullptr, u"G1TEST", {}, -1, -1, LBOpt(lbtvo_locvars), String());
    ASSERT_EQ(tree->GetItems()->Count(), 1);
    TSClass_StavixTreeNode* group = tree->GetItems()->Node(0);
    EXPECT_EQ(group->Text(), u"Calculated parameters   [CALCPARS]");
    EXPECT_FALSE(group->HasChildren());
  }
  {  // head-data mode: fields of the head tables directly under the group
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    s->BuildObjectTypeParameters(*tree, nullptr, u"G1TEST", {}, -1, -1, LBOpt(lbtvo_addsummaryheadtable),
                                 String());
    TSClass_StavixTreeNode* group = tree->GetItems()->Node(0);
    EXPECT_EQ(group->FNodeImage, 34);
    // HEAD has three fields, but INVID and PRJID are left out of the tree, so D0 is the one child.
    EXPECT_EQ(Children(group).size(), 1u);
  }
  {  // samples: the table, its fields and the summary-depth line; the code even without tree options
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    EXPECT_EQ(s->BuildInvTypeParameters(*tree, u"G1TEST", 9, 0), u"PRB");
    EXPECT_EQ(tree->GetItems()->Count(), 0);
    EXPECT_EQ(s->BuildInvTypeParameters(*tree, u"G1TEST", 9, LBOpt(lbtvo_AddInvTables)), u"PRB");
    TSClass_StavixTreeNode* table = tree->GetItems()->Node(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Text(), u"Table SAMPLES   [SAMPLES]");
    const std::vector<String> fields = Children(table);
    // Of the three fields in SAMPLES only D0 appears, and the depth line makes the second child.
    // That line is searched for, so the check does not depend on the order of the two.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_NE(std::find(fields.begin(), fields.end(), u"-}   " + GetMessage(5986) + u"   [___:%BEG+OFF]"),
              fields.end());
    // The type has no table of kind 7, so there is no code to return.
    EXPECT_EQ(s->BuildInvTypeParameters(*tree, u"G1TEST", 7, LBOpt(lbtvo_AddInvTables)), u"");
  }
}

// A field whose long text holds a bracketed unit keeps its field name as the
// node's descriptor: the last bracket pair of a line names the field.
TEST_F(SchemaInstall, AFieldTextWithABracketedUnitKeepsTheFieldAsDescriptor) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"G1TEST", {u"HEAD"});
  TSClass_TableStructure* head = AddStructure(*s, u"HEAD", 1, {}, true);
  head->ObjectTypeStructureChecked = true;
  head->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2, 0, 0, u"Depth [m]", u"", u"", u"", u"", u"");
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  s->BuildObjectTypeParameters(*tree, nullptr, u"G1TEST", {}, -1, -1, LBOpt(lbtvo_addallheadtables), String());
  ASSERT_EQ(tree->GetItems()->Count(), 1);
  // The unit is taken off the caption, so "Depth [m]" becomes "Depth" and the one bracket pair
  // left holds the field name.
  EXPECT_EQ(Children(tree->GetItems()->Node(0)), std::vector<String>{u"Depth   [DEPTH]"});
}

// ----------------------------------------------------------------- object-type browser

TEST_F(SchemaInstall, BrowserSkipsDiscontinuedFoldersUnlessAsked) {
  auto write = [&](const fs::path& folder, const String& type) {
    fs::create_directories(folder);
    auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    AddType(*s, type, {});
    // Writes the definitions to disk, because the browser finds object types by searching folders
    // and not in memory.
    s->SaveUpdates(FromUtf8(folder.string() + "/"));
  };
  write(dir_ / "Current", u"NEWTYPE");
  write(dir_ / "Discontinued" / "Old", u"OLDTYPE");
  auto browse = [&](uint32_t type, TObjectTypeEntries& entries) {
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    s_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    // The preselection is passed in lower case, so matching it with OLDTYPE also shows that letter
    // case is ignored.
    s_->BuildObjectTypesTV(folder_, *tree, entries, u"oldtype", type);
    return tree;
  };
  TObjectTypeEntries entries;
  auto tree = browse(0, entries);
  ASSERT_EQ(entries.Count(), 1);
  EXPECT_EQ(entries.Entry(0)->LTPDesc, u"NEWTYPE");
  EXPECT_EQ(entries.Entry(0)->LTPName, u"Type NEWTYPE");
  TSClass_StavixTreeNode* root = tree->GetItems()->Node(0);
  EXPECT_EQ(root->Text(), u"Object types");
  ASSERT_EQ(Children(root), std::vector<String>{u"Current"});
  EXPECT_EQ(Children(root->GetFirstChild()), std::vector<String>{u"Type NEWTYPE [NEWTYPE]"});
  EXPECT_EQ(root->GetFirstChild()->GetFirstChild()->StateIndex, 2);

  // With these option bits the Discontinued folder is searched too. The entries list is handed
  // over with its earlier content, and the counts of 2 here and 1 in the last run show that each
  // run fills it afresh.
  tree = browse(8 | 1, entries);
  ASSERT_EQ(entries.Count(), 2);
  TObjectTypeEntry* old = entries.FindEntry(u"OldType");
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->Checked);
  root = tree->GetItems()->Node(0);
  EXPECT_EQ(Children(root), (std::vector<String>{u"Current", u"Discontinued"}));

  tree = browse(8 | 2 | 1, entries);  // only the preselected ones
  ASSERT_EQ(entries.Count(), 1);
  EXPECT_EQ(entries.Entry(0)->LTPDesc, u"OLDTYPE");
}

// ----------------------------------------------------------------- installation

TEST_F(SchemaInstall, AddingAPresentObjectTypeDoesNothing) {
  auto target = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*target, u"G1TEST", {u"LAYERS"});
  AddStructure(*target, u"LAYERS", 17, {u"OLD"});
  auto source = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*source, u"G1TEST", {u"LAYERS", u"EXTRA"});
  AddStructure(*source, u"LAYERS", 17, {u"NEW"});
  AddStructure(*source, u"EXTRA", 17);
  // The type is present under another letter case, so the call ends without effect: EXTRA is not
  // added, and LAYERS keeps OLD although the first flag asks for existing structures to be
  // updated.
  target->AddObjectType(*source, u"g1test", true, false);
  EXPECT_EQ(target->TableStructures()->Count(), 1);
  EXPECT_EQ(target->TableStructureByDescriptor(u"LAYERS")->FieldDefs()->GetFieldDictionaryDesc(2), u"OLD");

  // a missing type brings its structures; an existing structure stays unless updated
  AddType(*source, u"SECOND", {u"LAYERS", u"EXTRA", u"NOSUCH"});
  target->AddObjectType(*source, u"SECOND", false, false);
  EXPECT_TRUE(target->FindObjectType(u"SECOND", false));
  EXPECT_EQ(target->TableStructures()->Count(), 2);
  EXPECT_EQ(target->TableStructureByDescriptor(u"LAYERS")->FieldDefs()->GetFieldDictionaryDesc(2), u"OLD");
  AddType(*source, u"THIRD", {u"LAYERS"});
  // The update flag replaces LAYERS as a whole. G1TEST names the same table, so it sees the new
  // fields too.
  target->AddObjectType(*source, u"THIRD", true, false);
  EXPECT_EQ(target->TableStructureByDescriptor(u"LAYERS")->FieldDefs()->GetFieldDictionaryDesc(2), u"NEW");
}

TEST_F(SchemaInstall, DictionaryListsByTableKind) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"ABDBHLUG", {u"HEAD", u"LAYERS", u"GROUND"});
  AddStructure(*s, u"HEAD", 1, {u"TOWN"});
  AddStructure(*s, u"LAYERS", 2, {u"ROCK", u"COLOR"});
  AddStructure(*s, u"GROUND", 2, {u"ROCK"})->Description()->SetFlag(10, true);
  // GROUND has flag 10, so its dictionaries are asked for here by table name, which gives
  // GROUNDDIC in the list.
  ObjectTypeInstallServices().ConfigurationDictionaries = [](const String& table) {
    return std::vector<String>{table + u"DIC"};
  };
  struct Case {
    bool filter;
    TTableKinds load, skip;
    std::vector<String> dictionaries, configs;
  };
  // The kind sets matter only when the filter is on. A kind in the skip set is left out even if
  // the load set names it, as the case with 2 in both shows, and an empty load set takes each kind
  // that is not skipped. The two BL names come with this object type in each case. GROUND is of
  // kind 2, so it is reported as a configuration only in the first case.
  const Case cases[] = {
      {false, {}, {}, {u"BL55817", u"BL55897", u"COLOR", u"GROUNDDIC", u"ROCK", u"TOWN"}, {u"GROUND"}},
      {true, {2}, {2}, {u"BL55817", u"BL55897"}, {}},
      {true, {1}, {}, {u"BL55817", u"BL55897", u"TOWN"}, {}},
      {true, {}, {2}, {u"BL55817", u"BL55897", u"TOWN"}, {}},
  };
  for (const Case& c : cases) {
    TSortedNames dics, configs;
    s->BuildDictionaryList(u"abdbhlug", c.filter, c.load, c.skip, dics, &configs);
    EXPECT_EQ(std::vector<String>(dics.begin(), dics.end()), c.dictionaries);
    EXPECT_EQ(std::vector<String>(configs.begin(), configs.end()), c.configs);
  }
  TSortedNames none;
  // A null pointer is accepted where the configurations are not wanted, and an unknown type adds
  // no names at all.
  s->BuildDictionaryList(u"MISSING", false, {}, {}, none, nullptr);
  EXPECT_TRUE(none.empty());
}

TEST_F(SchemaInstall, UninstallKeepsWhatAnotherObjectTypeNeeds) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"ONE", {u"T1", u"SHARED"});
  AddType(*s, u"TWO", {u"T2", u"SHARED"});
  // ONE and TWO overlap on purpose: they share the table SHARED, the dictionary BOTH through
  // separate tables, and the mask M2. Only what ONE alone uses may go, which is T1, OWN1 and M1.
  AddStructure(*s, u"T1", 2, {u"OWN1", u"BOTH"});
  AddStructure(*s, u"T2", 2, {u"OWN2", u"BOTH"});
  AddStructure(*s, u"SHARED", 3, {u"COMMON"});
  for (const char* f : {"OWN1.SSD", "BOTH.SSD", "COMMON.SSD", "OWN2.SSD", "M1.SBM", "M2.SBM"})
    std::ofstream(dir_ / f) << "x";
  std::vector<String> uninstalled, removedMasks, keptLists;
  auto& h = ObjectTypeInstallServices();
  h.UninstallDictionaries = [&](const std::vector<String>& d) {
    uninstalled = d;
    EXPECT_TRUE(fs::exists(dir_ / "OWN1.SSD"));  // the registration is saved before the files go
  };
  h.ObjectTypeMaskList = [](const TSClass_ObjectTypeDefinitions&, const String& t) {
    return SameText(t, u"ONE") ? std::vector<String>{u"M1", u"M2"} : std::vector<String>{};
  };
  h.MaskLists = [] {
    return std::vector<std::pair<String, std::vector<String>>>{{u"ONE", {u"M1", u"M2"}}, {u"TWO", {u"M2"}}};
  };
  // The keep function answers whether a mask list is still needed. Asking it about four names
  // records its answers: ONE and its table T1 are gone by now, so their lists are not kept, while
  // TWO and T2 still exist.
  h.UninstallMasks = [&](const std::vector<String>& masks, const std::function<bool(const String&)>& keep) {
    removedMasks = masks;
    for (const char16_t* l : {u"ONE", u"TWO", u"T2", u"T1"})
      if (keep(l)) keptLists.push_back(l);
  };
  s->DeleteObjectType(u"ONE", true, folder_);
  EXPECT_FALSE(s->FindObjectType(u"ONE", false));
  EXPECT_FALSE(s->HasTableStructureByDescriptor(u"T1"));
  EXPECT_TRUE(s->HasTableStructureByDescriptor(u"SHARED"));
  EXPECT_EQ(uninstalled, std::vector<String>{u"OWN1"});
  EXPECT_EQ(removedMasks, std::vector<String>{u"M1"});
  EXPECT_EQ(keptLists, (std::vector<String>{u"TWO", u"T2"}));
  EXPECT_FALSE(fs::exists(dir_ / "OWN1.SSD"));
  EXPECT_FALSE(fs::exists(dir_ / "M1.SBM"));
  // Files that TWO still needs must survive, even those that ONE used as well.
  for (const char* kept : {"BOTH.SSD", "COMMON.SSD", "OWN2.SSD", "M2.SBM"}) EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
  // a missing type changes nothing
  s->DeleteObjectType(u"ONE", true, folder_);
  EXPECT_TRUE(fs::exists(dir_ / "BOTH.SSD"));
}

TEST_F(SchemaInstall, InstallCheckWithoutUserInterfaceNeverCallsTheEvent) {
  TSClass_ObjectTypeDefinitions* system = CreateGlobalObjectTypeDefinitions();
  AddType(*system, u"KNOWN", {});
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"LOCAL", {});
  int calls = 0;
  String askedName;
  ObjectTypeInstallServices().UIInstallObjectType = [&](const String&, const String& name) {
    ++calls;
    askedName = name;
    return true;
  };
  // KNOWN stands in the global definitions and so counts as installed, whatever its letter case.
  // LOCAL exists only in s, which is not enough.
  EXPECT_TRUE(s->CheckInstallObjectType(u"known"));
  EXPECT_FALSE(s->CheckInstallObjectType(u"LOCAL"));
  EXPECT_EQ(calls, 0);
  // Until this service returns false the check assumes that there is no user interface and answers
  // by itself. From here on the event is called, and its answer becomes the result.
  ObjectTypeInstallServices().NoUserInterface = [] { return false; };
  EXPECT_TRUE(s->CheckInstallObjectType(u"LOCAL"));
  EXPECT_EQ(askedName, u"Type LOCAL");
  EXPECT_TRUE(s->CheckInstallObjectType(u"ELSEWHERE"));
  EXPECT_EQ(askedName, u"???");
}

TEST_F(SchemaInstall, ObjectTypeConditions) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"ONE", {});
  auto conditions = TS_Stavix::CreateRoot<TSClass_StringList>();
  // An empty list passes. Each LOCTYPE entry names a type that must exist in the schema, letter
  // case ignored, so "one" passes, and adding TWO, which is absent, fails the whole list.
  EXPECT_TRUE(s->CheckObjectTypeConditions(*conditions));
  conditions->AddString(u"LOCTYPE=one");
  EXPECT_TRUE(s->CheckObjectTypeConditions(*conditions));
  conditions->AddString(u"LOCTYPE=TWO");
  EXPECT_FALSE(s->CheckObjectTypeConditions(*conditions));
}

TEST_F(SchemaInstall, DictionariesOfATypeLoadOnce) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"G1GRANLY", {u"T1"});
  AddStructure(*s, u"T1", 2, {u"ROCK"})->Description()->SetTab_LanguageID(1);
  int loads = 0, prepared = 0;
  std::vector<String> signs, symbols;
  auto& h = ObjectTypeInstallServices();
  h.LoadDictionaryList = [&](TSDODatabase*, const std::vector<String>& d) {
    ++loads;
    EXPECT_EQ(d, std::vector<String>{u"ROCK"});
  };
  h.PrepareCalculationDictionaries = [&] { ++prepared; };
  h.SignLibraryName = [](int32_t id) { return id == 1 ? String(u"SIGNS1") : String(); };
  h.SymbolLibraryName = [](int32_t) { return String(); };
  h.LoadSignLibrary = [&](const String& n) { signs.push_back(n); };
  h.LoadSymbolLibrary = [&](const String& n) { symbols.push_back(n); };
  s->LoadObjectTypeDictionaries(nullptr, u"G1GRANLY", 0, {}, {});
  // The name differs only in letter case, so the type must be recognised as loaded. The counters
  // and both library lists then stay at one entry.
  s->LoadObjectTypeDictionaries(nullptr, u"g1granly", 0, {}, {});
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(signs, std::vector<String>{u"SIGNS1"});
  // The symbol service returns an empty name here, so this library comes from the loader itself
  // and not from the table's language id.
  EXPECT_EQ(symbols, std::vector<String>{u"SLAYSYMB"});
}

TEST_F(SchemaInstall, AFailedLoadNamesTheObjectTypeAndIsTriedAgain) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"G1TEST", {u"T1"});
  AddStructure(*s, u"T1", 2, {u"ROCK"});
  int loads = 0;
  ObjectTypeInstallServices().LoadDictionaryList = [&](TSDODatabase*, const std::vector<String>&) {
    // Only the first load fails. A type remembered as loaded in spite of the error would be
    // skipped on the second call, and the count would stay at 1.
    if (++loads == 1) throw std::runtime_error("ROCK.SSD unreadable");
  };
  try {
    s->LoadObjectTypeDictionaries(nullptr, u"G1TEST", 0, {}, {});
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    // The error that arrives is an EStavixError whose text holds both the display name of the type
    // and the message of the cause, so it shows which type failed and why.
    EXPECT_NE(GetErrorText(e, false).find(u"Type G1TEST"), String::npos);
    EXPECT_NE(GetErrorText(e, false).find(u"ROCK.SSD unreadable"), String::npos);
  }
  s->LoadObjectTypeDictionaries(nullptr, u"G1TEST", 0, {}, {});
  EXPECT_EQ(loads, 2);
}

TEST_F(SchemaInstall, ObjectTypesUsingADictionary) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"ONE", {u"T1"});
  AddType(*s, u"TWO", {u"T2", u"T3"});
  AddType(*s, u"THREE", {u"GROUND"});
  AddStructure(*s, u"T1", 2, {u"ROCK"});
  AddStructure(*s, u"T2", 2, {u"ROCK"});
  AddStructure(*s, u"T3", 2, {u"ROCK"});
  AddStructure(*s, u"GROUND", 2);
  std::vector<String> list;
  // TWO uses ROCK through two tables but is listed once. The last argument chooses the form of the
  // names: true gives descriptors, false gives display names as in the next call.
  s->ListOfObjectTypesUseDictionary(u"ROCK", false, {}, list, true);
  EXPECT_EQ(list, (std::vector<String>{u"ONE", u"TWO"}));
  list.clear();
  // No field refers to UGLDIC. The type is found through the table name GROUND, passed as a
  // further place where the dictionary is used.
  s->ListOfObjectTypesUseDictionary(u"UGLDIC", true, u"GROUND", list, false);
  EXPECT_EQ(list, std::vector<String>{u"Type THREE"});
  EXPECT_FALSE(s->ObjectTypesUseDictionary(u"NONE", false, {}));
}

// ----------------------------------------------------------------- collections as tables

TEST_F(SchemaInstall, CollectionRoundTripThroughATable) {
  auto coll = TS_Stavix::CreateRoot<TSClass_ObjectTypeVars>();
  coll->AddVar(u"V1", u"First", 12, u"7");
  coll->AddVar(u"V2", u"Second", 4, u"8");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->FieldDefs()->AddField(u"DESC", u"C", 20, 0);
  table->FieldDefs()->AddField(u"KIND", u"N", 10, 0);
  // One number for each column, choosing the property that fills it: 1 gives the descriptor and 3
  // the variable type. Display names and values are not listed, so the table does not show them.
  const std::vector<uint8_t> idents{1, 3};
  table->CollectionClassToTable(*coll, idents);
  ASSERT_EQ(table->RecordCount(), 2);
  EXPECT_EQ(table->GetRecord(1)->GetValue(0), u"V2");
  EXPECT_EQ(table->GetRecord(1)->GetValue(1), u"4");
  // The record keeps a pointer to the item it came from. The way back needs it to recover
  // properties without a column, so the items have to live until then.
  EXPECT_EQ(table->GetRecord(0)->StavixTag, coll->Var(0));

  table->GetRecord(0)->SetValue(1, u"15");
  // This record has no tag, so its new item gets just the listed properties and an empty display
  // name.
  TSClass_Record* added = table->AppendRecord();
  added->AddValue(0, u"V3");
  added->AddValue(1, u"2");
  // The target is the same collection that the tags point into, so the tagged items must be copied
  // before the old ones are released. V1 keeps its display name this way while its type changes
  // from 12 to 15.
  table->CollectionTableToClass(coll.get(), idents);
  ASSERT_EQ(coll->Count(), 3);
  EXPECT_EQ(coll->Var(0)->VarType(), 15);
  EXPECT_EQ(coll->Var(0)->DisplayNameCLDefault(), u"First");  // copied from the tagged item
  EXPECT_EQ(coll->Var(2)->Descriptor(), u"V3");
  EXPECT_EQ(coll->Var(2)->DisplayNameCLDefault(), u"");
}

}  // namespace

namespace {

TEST_F(SchemaInstall, SignAndSymbolLibrariesAreCopiedWhereMissingOrOlder) {
  auto s = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  AddType(*s, u"G1TEST", {u"T1", u"T2"});
  AddStructure(*s, u"T1", 17)->Description()->SetTab_LanguageID(1);
  AddStructure(*s, u"T2", 17)->Description()->SetTab_LanguageID(2);
  auto& h = ObjectTypeInstallServices();
  // Id 1 gives a plain library name, while id 2 gives one that leads out of the source folder and
  // must not be followed.
  h.SignLibraryName = [](int32_t id) { return id == 1 ? String(u"SIGNS") : String(u"../ESCAPE"); };
  h.SymbolLibraryName = [](int32_t id) { return id == 2 ? String(u"SYMBOLS") : String(); };
  fs::create_directories(dir_ / "src");
  fs::create_directories(dir_ / "dst");
  for (const char* f : {"SIGNS.SGN", "SYMBOLS.SYM"}) std::ofstream(dir_ / "src" / f) << "new";
  // Placed where src/ joined with ../ESCAPE would lead, so the file could be found if the name
  // were used as it is.
  std::ofstream(dir_ / "ESCAPE.SGN") << "outside";
  s->CopyObjectTypeSign(u"G1TEST", folder_ + u"src/", folder_ + u"dst/");
  EXPECT_TRUE(fs::exists(dir_ / "dst" / "SIGNS.SGN"));
  EXPECT_TRUE(fs::exists(dir_ / "dst" / "SYMBOLS.SYM"));
  // Counting the entries shows that nothing beyond the two libraries arrived in the target, under
  // whatever name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "dst"), fs::directory_iterator()), 2);
  // An unknown type ends the call before the target folder is created.
  s->CopyObjectTypeSign(u"MISSING", folder_ + u"src/", folder_ + u"elsewhere/");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

}  // namespace
