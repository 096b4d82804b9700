// The tables of a location object's dynamic measurement data, addressed as
// ">DYM:" and a table descriptor.
#include <gtest/gtest.h>

#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// The fixture builds an object of type DYMTEST from two tables, DHEAD of kind 1 and G1GRDYDA of
// kind 37. The dynamic data is left out here, so a test can look at the object before it calls
// AddData.
class DynMesDataObject : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddObjectsClasses();
    AddImplementedClass(TSClass_DynamicMeasurementData::StaticClassInfo());
    // SetUp runs before each test, so the structures are created only if an earlier test has not
    // left them behind.
    if (!SystemStructures()) CreateSystemStructures();
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"DYMTEST", u"Dynamic test", 0);
    const std::pair<const char16_t*, int> tables[] = {{u"DHEAD", 1}, {u"G1GRDYDA", 37}};
    for (const auto& [desc, kind] : tables) {
      // Kind 1 takes its fields from LOCHEAD, kind 37 from LOCHEADN. The structure and the object
      // type are tied together by the descriptor alone, so both get the same text.
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd_->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(
          SystemStructures()->GetSystemStructure(kind == 1 ? u"LOCHEAD" : u"LOCHEADN")->FieldDefs());
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(desc);
      ts->Description()->SetTab_Type(uint16_t(kind));
      if (kind == 1) ts->Description()->SetFlag(0, true);
      type->TableNames()->AddString(desc);
    }
    // This needs the structures and the table names in place, and the object below is initialised
    // from the result.
    otd_->CheckObjectTypeStructures();
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, u"DYMTEST", u"20240101", 0);
  }

  // Gives the object dynamic measurement data with tables of these descriptors.
  void AddData(const std::vector<const char16_t*>& descriptors) {
    // The dynamic data hangs on G1GRDYDA as its class data, which is where the DYNMESDATA calls
    // find it.
    TSClass_Table* table = object_->TABLES_TableNeeded(u"G1GRDYDA");
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(table, nullptr);
    table->SetTableClassData(TS_Stavix::CreateRoot<TSClass_DynamicMeasurementData>());
    // The owning pointer went into the call above, so a plain pointer is read back from the table
    // that now holds the data.
    auto* data = static_cast<TSClass_DynamicMeasurementData*>(table->TableClassData());
    for (const char16_t* d : descriptors) {
      auto* t = static_cast<TSClass_Table*>(data->GetDataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
      t->TableStructure()->Description()->SetTab_Desc(d);
      t->TableStructure()->Description()->SetDisplayNameCLDefault(String(d) + u" table");
      // The parameter tree test counts on exactly two fields per table.
      t->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2);
      t->FieldDefs()->AddField(u"VALUE", u"N", 10, 2);
    }
  }

  // Declared before object_ and so destroyed after it, because the object was initialised from
  // these definitions.
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object_;
};

TEST_F(DynMesDataObject, TablesAreFoundByTheirPrefixedName) {
  EXPECT_TRUE(object_->DYNMESDATA_Tables().empty());
  EXPECT_EQ(object_->DYNMESDATA_FindTable(u">DYM:LAYERS"), nullptr);
  AddData({u"LAYERS", u"POINTS"});
  TSClass_Table* t = object_->DYNMESDATA_FindTable(u">DYM:layers");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Descriptor(), u"LAYERS");
  // The prefix is required, and the prefix alone names no table.
  EXPECT_EQ(object_->DYNMESDATA_FindTable(u"LAYERS"), nullptr);
  EXPECT_EQ(object_->DYNMESDATA_FindTable(u">DYM:"), nullptr);
  std::vector<String> names;
  object_->DYNMESDATA_AddTableNames(names);
  // An entry is a number, a tab, the display name and the prefixed name in brackets. The 71 is the
  // number the tree test expects as the node image.
  EXPECT_EQ(names, (std::vector<String>{u"71\tLAYERS table [>DYM:LAYERS]", u"71\tPOINTS table [>DYM:POINTS]"}));
}

TEST_F(DynMesDataObject, ParameterTreesOfTheSelectedTables) {
  AddData({u"LAYERS", u"POINTS"});
  // An empty selection takes both tables; a prefixed name, in either case of letters, takes one.
  // The last member tells whether field nodes carry the prefix, which the second case asks for
  // through its option.
  struct Case {
    String selected;
    TLTO_BuildFieldListOptions options;
    std::vector<String> tables;
    bool prefixed;
  } cases[] = {{String(), 0, {u"LAYERS table   [LAYERS]", u"POINTS table   [POINTS]"}, false},
               {u">DYM:points", LBOpt(lbtvo_DynForXY), {u"POINTS table   [POINTS]"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.selected));
    auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
    TSClass_StavixTreeNode* root = tree->AddNameNode(nullptr, u"root", nullptr, 0);
    object_->DYNMESDATA_BuildParameters(*tree, root, c.options, c.selected);
    std::vector<String> tables;
    bool prefixed = false;
    int fields = 0;
    for (TSClass_StavixTreeNode* n = root->GetFirstChild(); n; n = root->GetNextChild(n)) {
      tables.push_back(n->Text());
      EXPECT_EQ(n->FNodeImage, 71);
      for (TSClass_StavixTreeNode* f = n->GetFirstChild(); f; f = n->GetNextChild(f)) {
        ++fields;
        // One prefixed field node is enough to set the flag for the whole tree.
        if (f->Text().find(u">DYM:") != String::npos) prefixed = true;
      }
    }
    EXPECT_EQ(tables, c.tables);
    // Two tables give 4 field nodes, one table gives 2.
    EXPECT_EQ(fields, 2 * int(c.tables.size()));
    EXPECT_EQ(prefixed, c.prefixed);
  }
}

}  // namespace
}  // namespace stavix
