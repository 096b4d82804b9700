// The system branch of the object-manager tree over a configuration of its
// own: captions, the library files of the source folder and the lookups of
// the system-query and publication nodes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMSY_System.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

class SystemNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    AddObjectTreeClasses();
    // The process id keeps test programs that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("stavix-somsy-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The folder is handed over with its closing slash, as in the later calls that save and load
    // the measurement description.
    CreateStavixConfig(FromUtf8(folder_.string() + "/"));
  }
  void TearDown() override {
    // Runs after each test, including those that loaded no description. The shared objects are
    // released before the folder they were set up on is deleted.
    FreeSystemMeasurementDescription();
    FreeStavixConfig();
    fs::remove_all(folder_);
  }
  static std::vector<String> Captions(const TS_Stavix& node) {
    std::vector<String> list;
    // Looks at direct children only. An item may be something other than an object, so IsObject
    // has to be asked before the cast.
    for (TS_Object* item : node.Items())
      if (item->IsObject()) list.push_back(static_cast<TS_Stavix*>(item)->GetUserClassName());
    return list;
  }
  fs::path folder_;
};

TEST_F(SystemNodesTest, ListNodesShowTheirOwnCaptions) {
  auto dataTypes = TS_Stavix::CreateRoot<TSOMSY_DataTypes>();
  EXPECT_EQ(dataTypes->GetUserClassName(), GetMessage(7065));
  // The comparison with GetMessage would also hold if both sides were empty; the literal text
  // shows that the message tables are loaded.
  EXPECT_EQ(ToUtf8(dataTypes->GetUserClassName()), "Data types");
  auto dictionaries = TS_Stavix::CreateRoot<TSOMSY_Dictionaries>();
  EXPECT_EQ(dictionaries->GetUserClassName(), GetMessage(2426));
  EXPECT_EQ(ToUtf8(dictionaries->GetUserClassName()), "Dictionaries");
}

TEST_F(SystemNodesTest, LibraryFilesAreSortedIgnoringLetterCase) {
  // The folder comes from the configuration and may not exist yet, so it is created before the
  // files are written.
  const fs::path source = ToUtf8(StavixConfig()->GetConfigSystem()->SourceFolder());
  fs::create_directories(source);
  // Each stream is a temporary that closes its file at the end of the statement, so the files are
  // complete before a node looks for them.
  for (const char* name : {"b.SGA", "a.sga", "C.SGA", "c2.SYA", "B1.sya"}) std::ofstream(source / name) << "x";
  auto signs = TS_Stavix::CreateRoot<TSOMSY_Signs>();
  signs->TreeViewUI_AddChildsOnExpand();
  // Comparing character codes would put "C" in front of "a". Only the .sga files appear, whatever
  // the case of their extension, and the extension is cut off.
  EXPECT_EQ(Captions(*signs), (std::vector<String>{u"a", u"b", u"C"}));
  auto symbols = TS_Stavix::CreateRoot<TSOMSY_Symbols>();
  symbols->TreeViewUI_AddChildsOnExpand();
  EXPECT_EQ(Captions(*symbols), (std::vector<String>{u"B1", u"c2"}));
}

TEST_F(SystemNodesTest, SystemQueryIsFoundByFileNameInAnyLetterCase) {
  auto queries = TS_Stavix::CreateRoot<TSOMSY_SystemQueries>();
  auto* node =
      static_cast<TSOMSY_SystemQuery*>(queries->AddClassToCollection(TSOMSY_SystemQuery::StaticClassInfo()));
  // The name starts with a capital A umlaut and is sought with the small one, so folding only the
  // letters A to Z would not find it.
  node->FileName = u"/q/\u00c4nderungen.sqy";
  EXPECT_EQ(queries->FindQueryByFileName(u"/Q/\u00e4NDERUNGEN.SQY"), node);
  // Ignoring case does not mean ignoring the umlaut: a plain "a" is a different name.
  EXPECT_EQ(queries->FindQueryByFileName(u"/q/anderungen.sqy"), nullptr);
}

TEST_F(SystemNodesTest, AddPublicationBindsANodeToThePublication) {
  auto publications = TS_Stavix::CreateRoot<TSOMSY_Publications>();
  // A string list serves as the publication, since the node only needs a shared pointer to the
  // common base class.
  std::shared_ptr<const TS_Stavix> publication = TS_Stavix::CreateRoot<TSClass_StringList>();
  TSOMSY_Publication* node = publications->AddPublication({u"/x/PUB/Wells.spc", publication});
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->PPublication, publication);
  // The caption is the file name without folder and extension: "/x/PUB/Wells.spc" becomes "Wells".
  EXPECT_EQ(node->GetUserClassName(), u"Wells");
  EXPECT_EQ(Captions(*publications), std::vector<String>{u"Wells"});
}

TEST_F(SystemNodesTest, DataTypesAreListedByDescriptorWithTheirNames) {
  AddMeasurementDescriptionClasses();
  {
    // This description lives only within the block, so what the node lists later comes from the
    // saved files and not from this object.
    auto description = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    const struct {
      const char16_t* desc;
      const char16_t* name;
      bool system, changeable;
    } types[] = {{u"W01", u"Water analysis", false, false},
                 {u"Z10", u"Grain size", true, true},
                 {u"SYS", u"Fixed", true, false}};
    for (const auto& t : types) {
      TSClass_MeasurementDataType* type = description->GetDataTypes()->AddDataType();
      type->SetDescriptor(t.desc);
      type->SetDisplayNameCLDefault(t.name);
      type->SetOption(TSClass_MeasurementDataType::kSystem, t.system);
      // This flag separates the two system types: Z10 may be changed and is listed, SYS may not
      // and is left out. W01 is no system type, so its false does no harm.
      type->SetCanChangeSystemDT(t.changeable);
    }
    description->DESCRIPTION_SaveToFolder(FromUtf8(folder_.string() + "/"));
  }
  // The nodes read the description loaded for the whole system, so loading has to come before the
  // expansion; TearDown frees it.
  LoadSystemMeasurementDescription(FromUtf8(folder_.string() + "/"));
  auto dataTypes = TS_Stavix::CreateRoot<TSOMSY_DataTypes>();
  dataTypes->TreeViewUI_AddChildsOnExpand();
  std::vector<String> descriptors;
  for (TS_Object* item : dataTypes->Items())
    if (item->IsObject()) descriptors.push_back(static_cast<TSOMSY_DataType*>(item)->DataTypeDesc);
  // sorted by the shown name; system data types that may not be changed
  // (SYS and the grain-size analysis every description holds) are left out
  EXPECT_EQ(descriptors, (std::vector<String>{u"Z10", u"W01"}));
  // By descriptor W01 would come before Z10; the names turn the order round, because "Grain size"
  // sorts before "Water analysis".
  EXPECT_EQ(Captions(*dataTypes), (std::vector<String>{u"Grain size", u"Water analysis"}));
  // a data type that is not found shows its descriptor
  auto lone = TS_Stavix::CreateRoot<TSOMSY_DataType>();
  lone->DataTypeDesc = u"XYZ";
  EXPECT_EQ(lone->GetUserClassName(), u"XYZ");
}

TEST_F(SystemNodesTest, ADictionaryNodeStartsWithTheDictionaryEditorAsDefault) {
  auto dictionary = TS_Stavix::CreateRoot<TSOMSY_Dictionary>();
  EXPECT_EQ(dictionary->DefaultMethod, CWT_EditDic);
  EXPECT_EQ(dictionary->GetUserClassName(), u"");  // no registration entry
}

TEST_F(SystemNodesTest, OnlyTheUsersOwnLayerQueriesAreEditableOutsideEditMode) {
  TSClass_StavixConfigSystem* sys = StavixConfig()->GetConfigSystem();
  // Paired with FreeLayerQueries at the end of the test.
  CreateLayerQueries(nullptr);
  TSOM_MethodHost host;
  TSOM_MethodHostScope scope(&host);
  const auto methods = [&](TSOM_Elementar& node) {
    // One host serves all calls, so its list is emptied first; otherwise the methods of the
    // previous node would still be in it.
    host.ClearMethodList();
    node.GetMethodList();
    std::vector<String> names;
    for (const auto& m : host.MethodList) names.push_back(m->MethodName);
    return names;
  };
  auto system = TS_Stavix::CreateRoot<TSOMSY_LayerQuery>();
  // Where the file lies makes the difference between the two nodes: this one is in the folder of
  // the query definitions, the other under USER.
  system->PhysFileName = Ext_Str::UpperCaseLocale(sys->QueryDefFolder()) + u"Q1.SLQ";
  auto own = TS_Stavix::CreateRoot<TSOMSY_LayerQuery>();
  own->PhysFileName = FromUtf8(folder_.string()) + u"/USER/Q2.SLQ";
  sys->SystemEdit = false;
  EXPECT_FALSE(system->AllowEdit());
  // With editing refused, one method remains, and it is a different one from the two offered for
  // the user's own query.
  EXPECT_EQ(methods(*system), std::vector<String>{GetMessage(2430)});
  EXPECT_TRUE(own->AllowEdit());
  EXPECT_EQ(methods(*own), (std::vector<String>{GetMessage(2427), GetMessage(4426)}));
  // The switch is read when the node is asked, so the existing node changes its answer without
  // being created again.
  sys->SystemEdit = true;
  EXPECT_TRUE(system->AllowEdit());
  EXPECT_EQ(system->GetUserClassName(), u"Q1");
  FreeLayerQueries();
}

}  // namespace
}  // namespace stavix
