// Node commands: method lists, portal and plug-in methods, plug-in texts
// and the document methods.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ObjectTreeTestSupport.h"
#include "ProjectTestSupport.h"
#include "core/ExtIniFile.h"
#include "core/TS_StringResources.h"
#include "objecttree/TSOM_PluginTexts.h"
#include "projectstore/ADC_OBJ.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_Selector.h"

namespace stavix {
namespace {

using somtest::TestNode;
using somtest::TestTree;

// Converts to UTF-8 so that expectations can compare with narrow literals and a failing one prints
// readable text.
std::string S(const String& s) { return ToUtf8(s); }

// A tree under a database node over a SQLite project database, a project
// node DEMO01 and an object node below it, with a method host of its own.
class CommandsTest : public ::testing::Test {
 protected:
  // Builds the three levels by hand instead of expanding nodes. The tree gets plain pointers to
  // db_ and params_, which the fixture keeps owning. The object's identifier is composed of the
  // project id DEMO01, the location number 0001 and the part BOH000. No project is opened here,
  // and several expected texts below depend on that.
  void SetUp() override {
    prjtest::PrepareProjectStore();
    base_ = prjtest::TestFileBase("somcmd");
    // Clears a file an aborted run may have left, so that the new database does not meet old
    // content.
    std::filesystem::remove(base_ + ".db");
    db_ = prjtest::NewProjectDatabase(base_ + ".db");
    tree_.Root->Kind = TSOMNodeKind::Database;
    tree_.Root->Db = db_.get();
    project_ = tree_.Root->AddChild(TSOMNodeKind::Project, u"DEMO01");
    params_ = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params_->SetPrjID(u"DEMO01");
    project_->Params = params_.get();
    object_ = project_->AddChild(TSOMNodeKind::Object, u"B1");
    object_->InvId = u"DEMO010001BOH000";
  }
  void TearDown() override {
    // The service hooks are shared beyond one fixture object, and a test may install a lambda that
    // captures its own locals by reference. They are cleared here so that no later test calls into
    // a finished one.
    SOMServices().FavouredURLEntries = nullptr;
    SOMServices().SolutionHidesMethod = nullptr;
    SOMServices().ExpandUserWGIS = nullptr;
    // The database object goes before its file is removed.
    db_.reset();
    std::filesystem::remove(base_ + ".db");
    std::filesystem::remove(base_ + ".ini");
  }
  // Keeps the order of the method list, so a comparison with the result checks order and count as
  // well as the idents.
  std::vector<int> Idents() const {
    std::vector<int> list;
    for (const auto& m : host_.MethodList) list.push_back(m->MethodIdent);
    return list;
  }
  std::string base_;
  std::unique_ptr<TPJO_Database> db_;
  TestTree tree_;
  TestNode* project_ = nullptr;
  TestNode* object_ = nullptr;
  StavixPtr<TSClass_ProjectParams> params_;
  TSOM_MethodHost host_;
  // Declared after host_, so it is constructed after the host it points to and destroyed before
  // it.
  TSOM_MethodHostScope scope_{&host_};
};

// Placeholders have the form $%NAME$, and each spelling of INVID in the text is replaced. The URLs
// come from a hook, so no configuration is needed.
TEST_F(CommandsTest, PortalURLPlaceholdersIgnoreCase) {
  SOMServices().FavouredURLEntries = [](const TSOM_Elementar&) {
    return std::vector<std::pair<String, String>>{
        {u"http://h/?p=$%PRJ_ID$&i=$%invid$&I=$%INVID$", u"Portal"}, {String(), u"empty"}};
  };
  // This node hangs directly below the database, so there is no project above it. Its PRJ_ID
  // placeholder then becomes "*", while INVID is still taken from the node itself.
  TestNode* outside = tree_.Root->AddChild(TSOMNodeKind::Object, u"outside");
  outside->InvId = u"X";
  struct Case {
    TestNode* node;
    const char* url;
  } cases[] = {{object_, "http://h/?p=DEMO01&i=DEMO010001BOH000&I=DEMO010001BOH000"},
               {outside, "http://h/?p=*&i=X&I=X"}};
  for (const Case& c : cases) {
    // Both cases write into the fixture's host, so the list must be emptied before the size is
    // checked.
    host_.ClearMethodList();
    c.node->AddWebPortalMethods();
    ASSERT_EQ(host_.MethodList.size(), 1u);  // the empty URL adds nothing
    const TQ3_Method& m = *host_.MethodList[0];
    EXPECT_EQ(m.MethodIdent, CWT_WebPortalDisplay);
    EXPECT_EQ(m.MethodImage, 54);
    EXPECT_EQ(S(m.MethodName), "Portal");
    EXPECT_EQ(S(m.MethodURL()), c.url);
  }
}

TEST_F(CommandsTest, PortalURLTakesTheLocationRegister) {
  SOMServices().FavouredURLEntries = [](const TSOM_Elementar&) {
    // The text is no real URL: each placeholder stands behind its own key, so a wrong value can be
    // told by its letter. The values go in as they are, without URL encoding: the blank of "B 1"
    // and the question marks of the identifier come out unchanged.
    return std::vector<std::pair<String, String>>{
        {u"x=$%XCOORD$&y=$%ycoord$&s=$%ShortName$&r=$%LOCREGINVID$&w=$%WebPortalObjects$", String()}};
  };
  object_->LocReg_LTDesc = u"BOREHOLE";  // read already
  object_->LocReg_X = u"3512345.5";
  object_->LocReg_Y = u"5712345";
  object_->LocReg_Shortname = u"B 1";
  object_->LocReg_INVID = u"DEMO010001???000";
  // This one value comes from the definitions of the database, the others from the LocReg fields
  // of the node.
  db_->DatabaseDefs().FWebPortalObjects = u"objs";
  object_->AddWebPortalMethods();
  ASSERT_EQ(host_.MethodList.size(), 1u);
  EXPECT_EQ(S(host_.MethodList[0]->MethodName), "Show in Web Portal");  // no name of its own
  EXPECT_EQ(S(host_.MethodList[0]->MethodURL()),
            "x=3512345.5&y=5712345&s=B 1&r=DEMO010001???000&w=objs");
}

TEST_F(CommandsTest, PortalURLTakesTheWebGISSettingsOfTheObjectOwner) {
  SOMServices().FavouredURLEntries = [](const TSOM_Elementar&) {
    return std::vector<std::pair<String, String>>{{u"http://h/?u=$%INVID$", String()}};
  };
  String owner = u"(none)";
  // Records the owner name it is asked for and hands the URL back unchanged. The start value
  // "(none)" tells a hook that was not called from one called with an empty name.
  SOMServices().ExpandUserWGIS = [&owner](const String& ownerName, const String& url) {
    owner = ownerName;
    return url;
  };
  // the user who owns the database's objects is the login, not the schema owner
  db_->SetUserName(u" alice ");
  db_->DatabaseDefs().FDBOwner = u"dbo";
  object_->AddWebPortalMethods();
  ASSERT_EQ(host_.MethodList.size(), 1u);
  // The login is trimmed and raised to capitals: " alice " arrives as "ALICE". Had the schema
  // owner been taken, the name would have come from "dbo".
  EXPECT_EQ(S(owner), "ALICE");
}

// The items depend on the class of the object passed in: project parameters add nothing, a
// selector adds the data types. The node must also reach an open database.
TEST_F(CommandsTest, SelectorTablesOfferAllDataTypesWhileTheDatabaseIsOpen) {
  auto selector = TS_Stavix::CreateRoot(TSClass_Selector::StaticClassInfo());
  auto other = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  std::vector<String> list;
  object_->TabList_AddListItems(other.get(), 2, list);
  EXPECT_TRUE(list.empty());
  object_->TabList_AddListItems(selector.get(), 2, list);
  ASSERT_FALSE(list.empty());
  // An entry is a number and its caption, parted by a tab.
  EXPECT_EQ(S(list[0]), "122\t(All data types)");
  list.clear();
  TestTree loose;
  loose.Root->TabList_AddListItems(selector.get(), 2, list);  // no database
  EXPECT_TRUE(list.empty());
}

TEST_F(CommandsTest, HiddenMethodsAreNotAdded) {
  // Links the ident to the number 2280, and the hiding rule is asked with that number. The second
  // call below passes the same 2280 for an ident without a definition, so the rule does not apply
  // and the method is added.
  host_.AddDefinition(CWT_ADCPreview, 2280);
  SOMServices().SolutionHidesMethod = [](int32_t number) { return number == 2280; };
  EXPECT_EQ(object_->AddIconMethod(CWT_ADCPreview, 19, 2280), nullptr);
  EXPECT_NE(object_->AddIconMethod(CWT_Refresh, 1, 2280), nullptr);  // no definition: never hidden
  EXPECT_EQ(Idents(), (std::vector<int>{CWT_Refresh}));
}

// The insert index counts from 1. With the methods a and b in the list, "1" puts the plug-in at
// position 0 and "2" at position 1. An index below 1, one past the end or a text that is no number
// appends it, which is position 2 here.
TEST_F(CommandsTest, PluginMethodsGoToTheirInsertIndex) {
  struct Case {
    const char16_t* index;
    size_t position;
  } cases[] = {{u"1", 0}, {u"0", 2}, {u"-3", 2}, {u"3", 2}, {u"99", 2}, {u"2", 1}, {u"x", 2}};
  for (const Case& c : cases) {
    TSOM_MethodHost host;
    // Each case has a fresh host, whose scope takes the place of the fixture's until the end of
    // the loop body. GetPluginMethodList therefore fills this host and not host_.
    TSOM_MethodHostScope scope(&host);
    host.AppendMethod(std::make_unique<TQ3_Method>(CWT_Refresh, MCT_Popup, 0, -1, -1, true, u"a", u""));
    host.AppendMethod(std::make_unique<TQ3_Method>(CWT_EditData, MCT_Popup, 0, -1, -1, true, u"b", u""));
    TQ3_MethodDefinition& def = host.AddDefinition(CWT_ExecutePIFunc, 1);
    def.Plugin = std::make_unique<TQ3_PluginReferenz>();
    def.Plugin->VisibleName = u"Plug";
    auto desc = std::make_unique<TQ3_PluginNodeDesc>();
    desc->NodeID = 7;
    // Node parameters are separated by line feeds. The three leading empty ones leave database,
    // open state and project id unrestricted, and the insert index is the fourth.
    desc->ReadNodeParams(String(u"\n\n\n") + c.index);
    def.Plugin->DBNodes.push_back(std::move(desc));
    // Must equal the NodeID of the descriptor, otherwise the plug-in is not offered on this node.
    object_->PluginId = 7;
    object_->GetPluginMethodList();
    ASSERT_EQ(host.MethodList.size(), 3u) << S(c.index);
    const TQ3_Method& m = *host.MethodList[c.position];
    EXPECT_EQ(m.MethodIdent, CWT_ExecutePIFunc) << S(c.index);
    EXPECT_EQ(m.MethodCallType, MCT_Popup);
    EXPECT_EQ(m.PopupImage, 259);
    EXPECT_EQ(m.GlobalMethodIndex, 0);
    EXPECT_EQ(S(m.MethodName), "Plug");
  }
}

// A descriptor must pass every check: the node id, the project id if one is given, and the
// acceptance by the database node above. Without parameters the node id alone decides on this
// side.
TEST_F(CommandsTest, PluginNodesMatchKindDatabaseAndProject) {
  TQ3_PluginReferenz plugin;
  TQ3_PluginNodeDesc desc;
  desc.NodeID = 7;
  object_->PluginId = 7;
  EXPECT_TRUE(object_->PluginNodeMatches(plugin, desc));
  desc.ReadNodeParams(u"\n\ndemo01");
  EXPECT_TRUE(object_->PluginNodeMatches(plugin, desc));  // project id ignoring case
  desc.ReadNodeParams(u"\n\nOTHER1");
  EXPECT_FALSE(object_->PluginNodeMatches(plugin, desc));
  desc.NodeID = 8;
  // The parameters are emptied again, so that the differing node id is the one reason for the
  // refusal.
  desc.ReadNodeParams(u"");
  EXPECT_FALSE(object_->PluginNodeMatches(plugin, desc));
  desc.NodeID = 7;
  // Id and parameters match again here, so the refusal can come only from the database node.
  tree_.Root->PluginDBAccepts = false;
  EXPECT_FALSE(object_->PluginNodeMatches(plugin, desc));
}

TEST_F(CommandsTest, CommandLineParameterTexts) {
  TestTree loose;
  EXPECT_EQ(S(loose.Root->GetPluginProjectParams()), " \"DB\"");
  EXPECT_EQ(S(loose.Root->GetPluginDBParams()), "");
  EXPECT_EQ(S(tree_.Root->GetPluginProjectParams()), " \"DB\"");
  EXPECT_EQ(S(object_->GetPluginProjectParams()), " \"DB\"");  // its project is not open
  // An empty login is written as a quoted blank, so that both arguments keep their place on the
  // command line. The last eight characters checked below are those two arguments, each with a
  // blank in front.
  db_->SetUserName(String());
  db_->SetPassword(String());
  const std::string text = S(object_->GetPluginDBParams());
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("\"", 0), 0u);
  EXPECT_NE(text.find(S(db_->DatabaseName())), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), " \" \" \" \"");
  EXPECT_EQ(S(object_->GetPluginExecuteParams(10, 20)), " 10 20 0 ");
}

// Writes the text to a file and reads it back through the ini reader, so the check covers
// sections, keys and values but not the order of the lines.
TEST_F(CommandsTest, ServerTextReadsBackAsIni) {
  db_->SetUserName(u"alice");
  db_->SetPassword(u"s3cret");
  object_->PluginId = 3;
  object_->PluginObjectsText = u"1=DEMO010001BOH000";
  const String text = object_->GetPluginServerParams(5, 6, u"Module.dll", u"Viewer");
  const std::string file = base_ + ".ini";
  WritePluginParamsFile(file, text);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The text holds the password, so the file must be readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TMemIniFile ini(FromUtf8(file));
  struct Key {
    const char16_t* name;
    std::string value;
  } keys[] = {{u"Left", "5"},           {u"Top", "6"},         {u"PluginName", "Viewer"},
              {u"Module", "Module.dll"}, {u"DBNode", "3"},      {u"Database", S(db_->DatabaseName() + u":" + db_->DatabaseConnectionParam())},
              {u"Username", "alice"},    {u"Password", "s3cret"}, {u"PRJID", "DB"}};  // the object's project is not open
  for (const Key& k : keys) EXPECT_EQ(S(ini.ReadString(u"Params", k.name, u"?")), k.value) << S(k.name);
  EXPECT_EQ(S(ini.ReadString(u"Objects", u"1", u"?")), "DEMO010001BOH000");
  EXPECT_FALSE(ini.SectionExists(u"SolutionName"));
  // a project node lists no objects and names its own project
  const String projectText = project_->GetPluginServerParams(0, 0, u"", u"");
  EXPECT_NE(S(projectText).find("PRJID=DEMO01\r\n"), std::string::npos);
  EXPECT_EQ(S(projectText).find("[Objects]"), std::string::npos);
  // On the database node no project id exists and "DB" stands in its place. The empty line at the
  // end closes the section.
  EXPECT_EQ(S(tree_.Root->GetPluginServerProjectParams()), "PRJID=DB\r\n\r\n");
}

TEST_F(CommandsTest, ServerTextNamesTheSolutionDesign) {
  auto design = TS_Stavix::CreateRoot<TSClass_SolutionDesign>();
  // The two string resources 8 and 9 give the solution's name and version: 8 becomes "Geo" and 9
  // becomes "2.1".
  for (uint32_t id : {8u, 9u}) {
    auto* entry = static_cast<TSClass_StringResourceEntry*>(
        design->StringResources()->AddClassToCollection(TSClass_StringResourceEntry::StaticClassInfo()));
    entry->SetPVWord32(1, id);
    entry->SetPVString(TSClass_StringResourceEntry::LanguageIdent(TResourceLanguage::sstr_english),
                       id == 8 ? u"Geo" : u"2.1");
  }
  // The current design is a plain pointer that does not own the object. It is set back to null
  // before design goes out of scope, and the last expectation then sees a text without the
  // solution lines.
  CurrentSolutionDesign() = design.get();
  const std::string text = S(object_->GetPluginServerParams(0, 0, u"M", u"P"));
  CurrentSolutionDesign() = nullptr;
  EXPECT_NE(text.find("DBNode=0\r\nSolutionName=Geo\r\nSolutionVersion=2.1\r\nDatabase="), std::string::npos)
      << text;
  EXPECT_EQ(S(object_->GetPluginServerParams(0, 0, u"M", u"P")).find("SolutionName="), std::string::npos);
}

TEST_F(CommandsTest, ServerTextNamesTheQuery) {
  TestNode* query = project_->AddChild(TSOMNodeKind::ObjectQuery, u"q");
  // A query node takes the query's name from the definition it owns, so the definition needs a
  // query object before the text is asked for.
  query->OwnDef = std::make_unique<TPJO_PrjDefObj>();
  query->OwnDef->Obj_TSData = TS_Stavix::CreateRoot(TSClass_SQQuery::StaticClassInfo());
  static_cast<TSClass_SQQuery*>(query->OwnDef->Obj_TSData.get())->SetQueryName(u"All objects");
  EXPECT_EQ(S(query->GetPluginServerProjectParams()), "PRJID=DB\r\nQueryName=All objects\r\n\r\n");
}

TEST_F(CommandsTest, ParameterFilesAreExclusiveAndOwnerOnly) {
  const std::string file = base_ + ".ini";
  WritePluginParamsFile(file, u"[Params]\r\nPassword=one\r\n");
  // An existing file is refused, not overwritten. Reading it again below shows that the failed
  // call left the first content whole.
  EXPECT_THROW(WritePluginParamsFile(file, u"[Params]\r\nPassword=two\r\n"), EStavixError);
  std::ifstream in(file);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "[Params]\r\nPassword=one\r\n");
  const std::string temp = CreatePluginParamsTempFile(u"x");
  struct stat st {};
  ASSERT_EQ(::stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The temporary file outlives the call that created it, and removing it is up to the caller.
  std::filesystem::remove(temp);
}

TEST_F(CommandsTest, APIServerTextIsAnObjectPath) {
  const String xml = object_->GetAPIPluginServerParams(1, 2);
  const std::string utf8 = S(xml);
  // Parsing proves that the text is well-formed XML. XML_PARSE_NONET keeps libxml2 from going to
  // the network for it.
  xmlDocPtr doc = xmlReadMemory(utf8.data(), int(utf8.size()), "path.xml", nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr) << utf8;
  EXPECT_NE(xmlDocGetRootElement(doc), nullptr);
  xmlFreeDoc(doc);
  for (const char* step : {"StavixApplication", "Databases", "Database"})
    EXPECT_NE(utf8.find(step), std::string::npos) << step << "\n" << utf8;
  EXPECT_NE(utf8.find(S(db_->DatabaseName())), std::string::npos);
}

TEST_F(CommandsTest, DocumentMethods) {
  struct Case {
    const char16_t* type;
    bool readOnly;
    std::vector<int> methods;
    TMethodIdent defaultMethod;
    // An RTF document shows the rule for the default: writable, it has preview and start and the
    // default is start; read-only, start is missing and the default falls back to preview. The
    // NULL type lists nothing and still has a default method.
    const char* startName;
  } cases[] = {
      {u"SHP", false, {}, CWT_Unknown, ""},
      {u"ECW", false, {}, CWT_Unknown, ""},
      {u"PDF", false, {CWT_ADCStartMethod}, CWT_ADCStartMethod, "Show document"},
      {u"SGM", true, {}, CWT_Unknown, ""},
      {u"SGM", false, {CWT_ADCStartMethod}, CWT_ADCStartMethod, "Maps Modul"},
      {u"NULL", false, {}, CWT_StartADCManager, ""},
      {u"RTF", false, {CWT_ADCPreview, CWT_ADCStartMethod}, CWT_ADCStartMethod, "Edit document"},
      {u"RTF", true, {CWT_ADCPreview}, CWT_ADCPreview, ""},
      {u"TXT", false, {CWT_ADCPreview}, CWT_ADCPreview, ""},
      {u"SLO", false, {CWT_ADCPreview, CWT_ADCPrintGraphics, CWT_ADCStartMethod}, CWT_ADCStartMethod,
       "Edit graphic"},
  };
  for (const Case& c : cases) {
    host_.ClearMethodList();
    // A new node for each case, because the default method is stored on the node and would carry
    // over.
    TestNode* doc = object_->AddChild(TSOMNodeKind::DocumentElement, u"doc");
    TADCObject document;
    document.ADC_TYPE = c.type;
    document.SetReadOnlyFlag(c.readOnly);
    doc->CheckADCPreviewOrSpecialMethod(document);
    EXPECT_EQ(Idents(), c.methods) << S(c.type) << c.readOnly;
    EXPECT_EQ(doc->DefaultMethod, c.defaultMethod) << S(c.type) << c.readOnly;
    // Where the start method is offered it stands last, so only the last entry is looked at. The
    // empty names in the table belong to cases that have no start method and are not compared.
    if (!host_.MethodList.empty() && host_.MethodList.back()->MethodIdent == CWT_ADCStartMethod)
      EXPECT_EQ(S(host_.MethodList.back()->MethodName), c.startName) << S(c.type);
  }
}

TEST_F(CommandsTest, DocumentElementsAndTheirOwner) {
  TestNode* docs = object_->AddChild(TSOMNodeKind::Documents, u"Documents");
  TestNode* folder = docs->AddChild(TSOMNodeKind::DocumentElement, u"folder");
  TestNode* doc = folder->AddChild(TSOMNodeKind::DocumentElement, u"doc");
  doc->AdcId = 42;
  EXPECT_EQ(tree_.Root->FindDocument(42), doc);
  EXPECT_EQ(tree_.Root->FindDocument(43), nullptr);
  // The search for the owner climbs past the folder and the Documents node to the object. An
  // object asked for its owner gives itself.
  EXPECT_EQ(doc->GetDocumentsOwnerNode(), object_);
  EXPECT_EQ(object_->GetDocumentsOwnerNode(), object_);
}

TEST_F(CommandsTest, DocumentsNodeOnlyWithDocumentsWhenAsked) {
  // Builds the node the way the tree expects it from a factory: created as a child of the parent,
  // with an empty document list of its own.
  TSOM_Elementar::NodeFactories().Documents = [](TSOM_Elementar& parent) -> TSOM_Elementar* {
    auto* node = static_cast<TestNode*>(parent.AddClassToCollection(TestNode::StaticClassInfo()));
    node->Kind = TSOMNodeKind::Documents;
    node->Caption = u"Documents";
    node->Documents = std::make_unique<TADCObjects>();
    return node;
  };
  object_->OfferLink = true;
  object_->PrjId = u"DEMO01";
  EXPECT_EQ(object_->AddDocumentsNode(), nullptr);  // no document: no node
  EXPECT_EQ(object_->Count(), 0);
  object_->OnlyWithDocuments = false;
  TSOM_Elementar* node = object_->AddDocumentsNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(object_->Count(), 1);
  TADCObjects* list = node->NodeDocumentList();
  // AddDocumentsNode hands project id, identifier and owner to the list, which needs them to find
  // the object's documents.
  EXPECT_EQ(S(list->PRJID), "DEMO01");
  EXPECT_EQ(S(list->INVID), "DEMO010001BOH000");
  EXPECT_EQ(list->DocOwner, object_);
  // Marks the present node, since the address of a rebuilt one could be the same. A caption of
  // "Documents" afterwards proves that the factory ran again.
  static_cast<TestNode*>(node)->Caption = u"old";
  TSOM_Elementar* rebuilt = object_->RefreshDocumentsNode();  // removed and built again
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(S(rebuilt->GetUserClassName()), "Documents");
  EXPECT_EQ(object_->Count(), 1);
  // TearDown does not reset the factories, so it is done here.
  TSOM_Elementar::NodeFactories().Documents = nullptr;
}

TEST_F(CommandsTest, DoubleClickStartsTheDefaultMethodOfAChildlessNode) {
  std::vector<TMainWindowRequest> posted;
  // The receiver collects into a local list, so the previous one must be back before the test
  // ends.
  auto previous = SetMainWindowRequestReceiver([&](const TMainWindowRequest& r) { posted.push_back(r); });
  object_->DefaultMethod = CWT_EditData;
  object_->TreeViewUI_HandleOnDblClick();  // not in the list: nothing
  host_.AppendMethod(std::make_unique<TQ3_Method>(CWT_EditData, MCT_Popup, 0, -1, -1, true, u"Edit", u""));
  object_->TreeViewUI_HandleOnDblClick();
  project_->DefaultMethod = CWT_EditData;
  project_->TreeViewUI_HandleOnDblClick();  // has children: nothing
  // Three double clicks were made, and one request came: the method must be in the host's list and
  // the node must have no children.
  SetMainWindowRequestReceiver(previous);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Code, 2);
  EXPECT_EQ(posted[0].Argument, CWT_EditData);
}

}  // namespace
}  // namespace stavix
