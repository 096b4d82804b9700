/*
 * Checks mask registration items, the named lists of mask descriptors and the tables of dynamic
 * measurement data. Objects are created by class or by class id, filled through their collections,
 * and then examined directly or after a trip through a stream or file. The second fixture builds
 * on the first, whose class registration has to run before anything is created. The language hook
 * is state shared between tests, so it is cleared after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TreeViewTestSupport.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TSE_ViewHandlers.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "measurements/TS_InputMaskLists.h"
#include "measurements/TS_InputMaskRegistrationItem.h"
#include "measurements/TS_InputMaskRegistrationItems.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// The registration is created by this number and held as a plain TS_Stavix, so its concrete type
// is not needed here.
constexpr uint16_t kClassIdRegistration = 936;

class InputMaskListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClassTables();
    AddMeasurementInputMaskClasses();
  }
  // One test installs a lambda that refers to its own local variables; left in place, it would
  // point at dead objects in the next test.
  void TearDown() override { InputMaskRegistrationHooks().FindMaskTranslationID = nullptr; }
};

// The comparison is by address, so an id must lead to the one class info object of that class. The
// same ids create objects, as 897 does in FileKeepsTheTables.
TEST_F(InputMaskListsTest, ClassIdsNameTheImplementations) {
  EXPECT_EQ(GetStavixClass(934), &TSClass_InputMaskRegistrationItem::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(935), &TSClass_InputMaskRegistrationItems::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(937), &TSClass_InputMaskList::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(938), &TSClass_InputMaskLists::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(897), &TSClass_DynamicMeasurementData::StaticClassInfo());
}

TEST_F(InputMaskListsTest, MaskTypeNamesInValueOrder) {
  // The entry put in beforehand must vanish: 11 names are expected, not 12.
  std::vector<String> names{u"left over"};
  TSClass_InputMaskRegistrationItem::GetMaskTypeNamesAsList(names);
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names[0], u"General data");
  EXPECT_EQ(names[2], u"Layer data");
  // Values 2 and 5 share one name, so a name does not always lead back to a single value.
  EXPECT_EQ(names[5], names[2]);
  EXPECT_EQ(names[6], u"Sublayer description");
  EXPECT_EQ(names[10], u"Documents");
}

TEST_F(InputMaskListsTest, RegisteredMaskAsksItsRegistrationForTheLanguage) {
  auto registration = TS_Stavix::CreateStavixClassByID(kClassIdRegistration);
  // The registration is passed as the owner of the items. An item reaches it through its
  // collection, and the hook below receives that same object.
  auto items = TS_Stavix::CreateRuntime<TSClass_InputMaskRegistrationItems>(registration.get());
  auto* item = static_cast<TSClass_InputMaskRegistrationItem*>(
      items->AddClassToCollection(TSClass_InputMaskRegistrationItem::StaticClassInfo()));
  // A new item starts as general data without being told.
  EXPECT_EQ(item->GetMaskType(), TStavixMaskType::smaskt_GeneralData);
  item->SetDescriptor(u"WELLHEAD");
  item->SetDisplayNameCLDefault(u"Well head");
  EXPECT_EQ(item->GetUserClassName(), u"Well head");
  EXPECT_EQ(item->GetSortValue().AsString(), u"Well head");
  EXPECT_EQ(item->GetLanguageID(), -1);  // nobody answers yet
  String asked;
  // The hook records which descriptor was asked for and checks that the owner handed over is the
  // registration created above.
  InputMaskRegistrationHooks().FindMaskTranslationID = [&](const TS_Stavix& r, const String& descriptor) {
    EXPECT_EQ(&r, registration.get());
    asked = descriptor;
    return 7;
  };
  EXPECT_EQ(item->GetLanguageID(), 7);
  EXPECT_EQ(asked, u"WELLHEAD");
  // Outside a registration there is no language.
  auto alone = TS_Stavix::CreateRoot<TSClass_InputMaskRegistrationItem>();
  // The hook is still installed and would answer 7, so the -1 comes from the missing owner.
  EXPECT_EQ(alone->GetLanguageID(), -1);
  EXPECT_EQ(items->GetUserClassName(), u"Input forms");
}

TEST_F(InputMaskListsTest, ListsKeepTheirMaskDescriptorsInAStream) {
  auto lists = TS_Stavix::CreateRoot<TSClass_InputMaskLists>();
  auto* l = static_cast<TSClass_InputMaskList*>(lists->AddClassToCollection(TSClass_InputMaskList::StaticClassInfo()));
  l->SetDescriptor(u"Drilling");
  l->GetMaskDescriptors()->AddString(u"HEAD");
  l->GetMaskDescriptors()->AddString(u"LAYERS");
  auto items = TS_Stavix::CreateRoot<TSClass_InputMaskRegistrationItems>();
  auto* item = static_cast<TSClass_InputMaskRegistrationItem*>(
      items->AddClassToCollection(TSClass_InputMaskRegistrationItem::StaticClassInfo()));
  item->SetMaskType(TStavixMaskType::smaskt_FilterData);
  item->SetIsPrimaryMask(true);
  item->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_english, u"Filter");

  TMemoryStream s;
  lists->SaveStavixClassToStream(s);
  items->SaveStavixClassToStream(s);
  // Both collections lie one after the other in the same stream, so they have to be read in the
  // order they were written: lists first, then items.
  s.SetPosition(0);
  auto listsBack = TS_Stavix::CreateRoot<TSClass_InputMaskLists>();
  listsBack->LoadStavixClassFromStream(s);
  auto itemsBack = TS_Stavix::CreateRoot<TSClass_InputMaskRegistrationItems>();
  itemsBack->LoadStavixClassFromStream(s);
  ASSERT_EQ(listsBack->Count(), 1);
  EXPECT_EQ(listsBack->List(0)->Descriptor(), u"Drilling");
  EXPECT_EQ(listsBack->List(0)->GetMaskDescriptors()->GetItems(), (std::vector<String>{u"HEAD", u"LAYERS"}));
  ASSERT_EQ(itemsBack->Count(), 1);
  EXPECT_EQ(itemsBack->Item(0)->GetMaskType(), TStavixMaskType::smaskt_FilterData);
  EXPECT_TRUE(itemsBack->Item(0)->IsPrimaryMask());
  EXPECT_EQ(itemsBack->Item(0)->DisplayName_LocalizeStrings()->GetString(TResourceLanguage::sstr_english), u"Filter");
}

// ---------------------------------------------------------------- dynamic measurement data

class DynamicMeasurementDataTest : public InputMaskListsTest {
 protected:
  // The base version registers the classes from which the data and its tables are created, so it
  // goes first.
  void SetUp() override {
    InputMaskListsTest::SetUp();
    data = TS_Stavix::CreateRoot<TSClass_DynamicMeasurementData>();
    res = AddTable(u"RES", {u"DEPTH", u"VALUE"});
    cpt = AddTable(u"CPT", {u"QC"});
  }
  // The returned pointer is borrowed; the table belongs to the collection inside data.
  TSClass_Table* AddTable(const char16_t* descriptor, std::initializer_list<const char16_t*> fields) {
    auto* t = static_cast<TSClass_Table*>(data->GetDataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    t->TableStructure()->Description()->SetTab_Desc(descriptor);
    for (const char16_t* f : fields) t->FieldDefs()->AddField(f, u"N", 10, 2);
    return t;
  }
  std::vector<String> FieldNames(const TSClass_Table& t) const {
    std::vector<String> n;
    for (int i = 0; i < t.FieldDefs()->Count(); ++i) n.push_back(t.FieldDefs()->Field(i)->Field_Name());
    return n;
  }
  // Keeps the tables alive that res and cpt point to.
  StavixPtr<TSClass_DynamicMeasurementData> data;
  TSClass_Table* res = nullptr;
  TSClass_Table* cpt = nullptr;
};

using treetest::ShownBelow;

TEST_F(DynamicMeasurementDataTest, TheTreeShowsTheResultTables) {
  // The expected pointers also fix the order, which is that of adding the tables.
  EXPECT_EQ(ShownBelow(*data), (std::vector<TS_Stavix*>{res, cpt}));
  auto item = TS_Stavix::CreateRoot<TSClass_InputMaskRegistrationItem>();
  EXPECT_EQ(ShownBelow(*item), std::vector<TS_Stavix*>{item->DisplayName_LocalizeStrings()});
}

// A reference stands between two $ signs, and the text before its dot, less the prefix, names the
// table: >DYM:RES.DEPTH leads to RES. With several references, all their tables must exist before
// the last one is answered.
TEST_F(DynamicMeasurementDataTest, TableOfAChartMacro) {
  const std::pair<const char16_t*, TSClass_Table*> cases[] = {
      {u"$>DYM:RES.DEPTH$ / $>DYM:CPT.QC$", cpt},            // the last reference
      {u"$>dym:RES.DEPTH$", res},                            // prefix found ignoring case
      {u"$>DYM:RES.DEPTH$ $>DYM:XYZ.QC$", nullptr},          // a missing table spoils all
      {u"$>DYM:XYZ.QC$ $>DYM:RES.DEPTH$", nullptr},
      {u"$RES.VALUE$", res},                                 // no prefix: the whole reference
      {u"$>DYM:RES$", nullptr},                              // no "."
      {u"depth without references", nullptr},
      {u"", nullptr},
  };
  for (const auto& [macro, table] : cases) EXPECT_EQ(data->FindGraphicMacroTable(macro), table) << ToUtf8(macro);
}

TEST_F(DynamicMeasurementDataTest, DynamicFieldNamesAndBack) {
  // The name gains the prefix, the table descriptor and a dot: DEPTH of RES becomes
  // >DYM:RES.DEPTH.
  TSClass_DynamicMeasurementData::PrepareDynFieldNames(*res);
  EXPECT_EQ(FieldNames(*res), (std::vector<String>{u">DYM:RES.DEPTH", u">DYM:RES.VALUE"}));
  TSClass_DynamicMeasurementData::ResetDynFieldNames(*res);
  EXPECT_EQ(FieldNames(*res), (std::vector<String>{u"DEPTH", u"VALUE"}));
  // A descriptor with a "." leaves its rest in the name; a name without "." empties.
  cpt->TableStructure()->Description()->SetTab_Desc(u"C.PT");
  TSClass_DynamicMeasurementData::PrepareDynFieldNames(*cpt);
  // Resetting cuts through the first dot. The field was >DYM:C.PT.QC, so PT.QC is left.
  TSClass_DynamicMeasurementData::ResetDynFieldNames(*cpt);
  EXPECT_EQ(FieldNames(*cpt), (std::vector<String>{u"PT.QC"}));
  // The first of these calls turns PT.QC into QC; the second finds no dot and leaves an empty
  // name.
  TSClass_DynamicMeasurementData::ResetDynFieldNames(*cpt);
  TSClass_DynamicMeasurementData::ResetDynFieldNames(*cpt);
  EXPECT_EQ(FieldNames(*cpt), (std::vector<String>{u""}));
}

TEST_F(DynamicMeasurementDataTest, FileKeepsTheTables) {
  // Starts at -1 so that the 0 below must have been written by the call.
  int16_t oldId = -1;
  const TSTMIdf idf = data->GetStmIdf(oldId);
  EXPECT_EQ(oldId, 0);
  EXPECT_EQ(idf.STM_ID, u"Stavix-DynamicMeasurementData");
  EXPECT_EQ(idf.STM_SVHi, 1);
  EXPECT_EQ(idf.STM_SVLo, 0);
  res->AppendRecord()->SetValue(0, u"1.50");
  const auto file = std::filesystem::path(::testing::TempDir()) / "dynamic-measurement-data.sys";
  data->SaveStavixClassToFile(file.string());
  // Created by id and loaded through the base class, as a reader would that knows only the number;
  // the concrete type is asked for afterwards.
  auto back = TS_Stavix::CreateStavixClassByID(897);
  back->LoadStavixClassFromFile(file.string());  // header checked
  // Removed before the assertions, since a failing ASSERT would leave the test and the file with
  // it.
  std::filesystem::remove(file);
  auto* loaded = back->As<TSClass_DynamicMeasurementData>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetUserClassName(), u"Result tables");
  // Finding the table this way shows that its descriptor survived the file, not just its record.
  TSClass_Table* t = loaded->FindGraphicMacroTable(u"$>DYM:RES.DEPTH$");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->RecordCount(), 1);
  EXPECT_EQ(t->GetRecord(0)->GetValue(0), u"1.50");
}

}  // namespace
