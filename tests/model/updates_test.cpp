// Update lists: where a file of an update goes, the copy rules, the
// completion test, build numbers and the "STAVIX-UPDATES" file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../EightBitTexts.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "model/ModelClasses.h"
#include "model/TS_UnitSystems.h"
#include "model/TS_Updates.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Runs update lists against real files in a temporary folder made for each test. SetUp creates an
// UPDATE folder there and then the global configuration, through which the actions work out their
// paths, so the configuration must exist before an action is asked for a file. Put writes files
// with chosen date stamps, because both copying and completion depend on comparing stamps, and
// Text reads back what ended up on disk. Build makes a build update that the tests check for
// completion, compare by number or add to lists.
class UpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    // The process id and the test's name keep the folder unique, so tests running in parallel
    // processes do not touch each other's files.
    dir_ = fs::temp_directory_path() / ("stavix_updates_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "UPDATE");
    // The trailing slash lets tests append a relative name directly, as in pd_ + u"BACKUP".
    pd_ = FromUtf8(dir_.string() + "/");
    CreateStavixConfig(pd_);
    system_ = StavixConfig()->GetConfigSystem();
  }
  void TearDown() override {
    FreeStavixConfig();
    fs::remove_all(dir_);
  }
  // A file with the text and the date (days since 1899-12-30).
  static void Put(const String& file, const std::string& text, double date) {
    ForceFileDirectory(file);
    std::ofstream(ToUtf8(file), std::ios::binary) << text;
    // The stream above is a temporary and is closed at the end of its statement. Setting the date
    // any earlier would let the write replace it with the current time.
    SetFileDate(file, date);
  }
  static std::string Text(const String& file) {
    std::ifstream in(ToUtf8(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Gives version 8.0.1 to each build; a test that needs another version calls SetVersion on the
  // result. The caller owns the object, and several tests drop it right after adding it, so a list
  // must hold its own copy.
  StavixPtr<TSClass_BuildUpdate> Build(const String& nr, double time, std::vector<String> files) {
    auto b = TS_Stavix::CreateRoot<TSClass_BuildUpdate>();
    b->SetVersion(u"8.0.1");
    b->SetBuildNr(nr);
    b->SetBuildTime(time);
    b->UpdateActions()->FillUpdateActionsFiles(files);
    return b;
  }
  fs::path dir_;
  String pd_;
  // Borrowed from the global configuration and valid only until FreeStavixConfig in TearDown.
  TSClass_StavixConfigSystem* system_ = nullptr;
};

TEST_F(UpdatesTest, DestinationFollowsTheFirstFolder) {
  auto actions = TS_Stavix::CreateRoot<TSClass_UpdateActions>();
  // The first folder, in any case, selects the target: CONFIG and SOURCE map to their configured
  // folders and bin to BIN. An unknown first folder such as OTHER is dropped, so OTHER\sub\z.txt
  // becomes sub/z.txt below the program folder. Deeper folders are kept, with slashes instead of
  // backslashes.
  actions->FillUpdateActionsFiles({u"CONFIG\\x.ini", u"config\\sub\\y.set", u"OTHER\\sub\\z.txt", u"plain.txt",
                                   u"bin\\tool", u"SOURCE\\s.dat"});
  const String expected[] = {system_->ConfigFolder() + u"x.ini", system_->ConfigFolder() + u"sub/y.set",
                             pd_ + u"sub/z.txt", pd_ + u"plain.txt", pd_ + u"BIN/tool",
                             system_->SourceFolder() + u"s.dat"};
  ASSERT_EQ(actions->Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ToUtf8(actions->Action(i)->GetDestFile()), ToUtf8(expected[i])) << i;
  std::vector<String> names;
  actions->GetFileList(names);
  // The file list returns names as they were given, not as destinations.
  EXPECT_EQ(names.front(), u"CONFIG\\x.ini");
}

TEST_F(UpdatesTest, CopyRulesOnEqualStampsAndBackup) {
  // With equal stamps, rules 0 and 2 overwrite the destination. Rules 1 and 3 leave it alone but
  // still count as done. Rule 4 neither copies nor finishes, and leaves an error message.
  struct Case {
    uint8_t rule;
    bool copied;
    bool done;
  } cases[] = {{0, true, true}, {1, false, true}, {2, true, true}, {3, false, true}, {4, false, false}};
  const double stamp = 45000.5;
  for (const Case& c : cases) {
    const String name = u"CONFIG\\r" + IntToStr(c.rule) + u".ini";
    auto actions = TS_Stavix::CreateRoot<TSClass_UpdateActions>();
    actions->FillUpdateActionsFiles({name});
    TSClass_UpdateAction* a = actions->Action(0);
    a->SetUpdatemode(c.rule);
    // Both files carry the same stamp, so only the rule decides, and the contents show which file
    // won.
    Put(a->GetSourceFile(), "new", stamp);
    Put(a->GetDestFile(), "old", stamp);
    a->DoAction(pd_ + u"BACKUP");
    EXPECT_EQ(Text(a->GetDestFile()), c.copied ? "new" : "old") << int(c.rule);
    EXPECT_EQ(a->Done(), c.done) << int(c.rule);
    EXPECT_EQ(a->ErrorMsg().empty(), c.done) << int(c.rule);
    // The old file is expected in the backup for all five rules, even those that copy nothing. The
    // backup keeps the CONFIG folder of the listed name.
    EXPECT_EQ(Text(pd_ + u"BACKUP/CONFIG/r" + IntToStr(c.rule) + u".ini"), "old");
  }
  // Rule 1 copies a newer source; a missing destination is always made.
  auto actions = TS_Stavix::CreateRoot<TSClass_UpdateActions>();
  actions->FillUpdateActionsFiles({u"newer.txt", u"fresh\\f.txt"});
  actions->Action(0)->SetUpdatemode(1);
  Put(actions->Action(0)->GetSourceFile(), "new", stamp + 1);
  Put(actions->Action(0)->GetDestFile(), "old", stamp);
  actions->Action(0)->DoAction(pd_ + u"BACKUP");
  EXPECT_EQ(Text(actions->Action(0)->GetDestFile()), "new");
  // Rule 3 left an existing file alone above, but here there is no destination yet. The unknown
  // folder "fresh" is dropped, so the file arrives as f.txt directly in the program folder.
  actions->Action(1)->SetUpdatemode(3);
  Put(actions->Action(1)->GetSourceFile(), "f", stamp);
  actions->Action(1)->DoAction(pd_ + u"BACKUP");
  EXPECT_EQ(Text(pd_ + u"f.txt"), "f");
}

TEST_F(UpdatesTest, RefusedActionsRecordTheirErrorAndTouchNothing) {
  auto actions = TS_Stavix::CreateRoot<TSClass_UpdateActions>();
  // Three reasons to refuse: a source that is gone, a path that climbs out of its folder, and the
  // program's own file.
  actions->FillUpdateActionsFiles({u"missing.txt", u"CONFIG\\..\\..\\evil.txt", u"stavix.exe"});
  for (int i = 0; i < 3; ++i) Put(actions->Action(i)->GetSourceFile(), "x", 45000);
  // All sources are written first and only this one is removed again, so the other two actions
  // cannot fail merely because a source is missing.
  fs::remove(ToUtf8(actions->Action(0)->GetSourceFile()));
  for (int i = 0; i < 3; ++i) actions->Action(i)->DoAction(pd_ + u"BACKUP");
  EXPECT_EQ(actions->Action(0)->ErrorMsg(), GetMessageFmt(3692, {Variant(actions->Action(0)->GetSourceFile())}));
  for (int i = 1; i < 3; ++i) {
    EXPECT_FALSE(actions->Action(i)->Done());
    EXPECT_EQ(actions->Action(i)->ErrorMsg(), GetMessageFmt(5637, {Variant(actions->Action(i)->GetSourceFile())}));
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil.txt"));
  // The destination may be absent or present, as long as it does not hold the "x" of the source.
  // The && keeps Text from reading a file that does not exist.
  EXPECT_FALSE(fs::exists(ToUtf8(actions->Action(2)->GetDestFile())) &&
               Text(actions->Action(2)->GetDestFile()) == "x");
}

TEST_F(UpdatesTest, OwnBuildOfTheProgramIsDoneALaterOneNot) {
  bool save = false;
  // Nothing is copied here: matching the running program's own number and time is enough to be
  // done, and save reports that there is a change to store.
  auto own = Build(OwnBuildNr(), OwnBuildTime(), {u"stavix.exe"});
  EXPECT_TRUE(own->IsDone(false, save));
  EXPECT_TRUE(save);
  // The number differs only in case, so the later time is what keeps this build from being done.
  auto later = Build(LowerCaseAscii(OwnBuildNr()), OwnBuildTime() + 0.02, {u"stavix.exe"});
  EXPECT_FALSE(later->IsDone(false, save));
  // A done action of a later build is taken back.
  later->UpdateActions()->Action(0)->SetDone(true);
  EXPECT_FALSE(later->IsDone(false, save));
  EXPECT_TRUE(save);
  // Other files: done when source and destination carry the same stamp.
  auto files = Build(u"S8000102", 1, {u"CONFIG\\a.ini"});
  TSClass_UpdateAction* a = files->UpdateActions()->Action(0);
  Put(a->GetSourceFile(), "a", 45000.25);
  Put(a->GetDestFile(), "a", 45000.25);
  // An old error is planted to show that IsDone clears it once the stamps match.
  a->SetErrorMsg(u"old error");
  EXPECT_TRUE(files->IsDone(true, save));
  EXPECT_TRUE(a->ErrorMsg().empty());
  EXPECT_FALSE(fs::exists(dir_ / "UPDATE"));  // deleted when done
}

TEST_F(UpdatesTest, CompareBuildNumbers) {
  // The result orders this build against the given one: X5000101 against X5010101 gives -1,
  // against X4990101 gives 1. The leading letter counts too, so Y5000101 is higher, but its case
  // does not.
  auto b = Build(u"X5000101", 0, {});
  struct Case {
    const char16_t* given;
    int result;
  } cases[] = {{u"X5010101", -1}, {u"X4990101", 1}, {u"x5000101", 0}, {u"Y5000101", -1},
               {u"X5000201", -1}, {u"X5000100", 1}, {u"X5000001", 1}};
  for (const Case& c : cases) EXPECT_EQ(b->CompareBuildNr(c.given), c.result) << ToUtf8(c.given);
  // A letter among the digits raises an error instead of being given some order.
  EXPECT_THROW(b->CompareBuildNr(u"X5a00101"), EConvertError);
}

TEST_F(UpdatesTest, UpdateListsRoundTripAndFindTheBuildsOfAFile) {
  auto list = TS_Stavix::CreateRoot<TSClass_Updates>();
  // A null build is accepted and adds nothing.
  list->AddBuildUpdate(nullptr);
  list->AddBuildUpdate(Build(u"S8000101", 1, {u"stavix.exe", u"CONFIG\\a.ini"}).get());
  list->AddBuildUpdate(Build(u"S8000101", 1, {u"stavix.exe", u"CONFIG\\a.ini"}).get());  // equal: not again
  list->AddBuildUpdate(Build(u"S8000102", 2, {u"CONFIG\\b.ini"}).get());
  list->AddBuildUpdate(Build(u"S8000103", 3, {u"stavix.exe"}).get());
  auto nine = Build(u"S9000101", 4, {u"stavix.exe"});
  nine->SetVersion(u"9");
  list->AddBuildUpdate(nine.get());
  // Entries stand for versions, not builds: the three different 8.0.1 builds share one entry and
  // version 9 gets the second.
  ASSERT_EQ(list->Count(), 2);
  // S9000101 was added last, yet the answer comes from version 8.
  EXPECT_EQ(list->GetLastBuildUpdate()->BuildNr(), u"S8000103");
  auto bad = Build(u"S8000104", 4, {});
  bad->SetVersion(u"eight.1");
  EXPECT_THROW(list->AddBuildUpdate(bad.get()), EConvertError);

  const String file = pd_ + u"updates.sul";
  list->SaveStavixClassToFile(ToUtf8(file));
  auto read = TS_Stavix::CreateRoot<TSClass_Updates>();
  // The third argument counts back from the newest build that contains the file, the fourth
  // selects the version. For stavix.exe, 0 gives S8000103 and 1 gives S8000101, because S8000102
  // does not contain it; 2 finds nothing left.
  EXPECT_EQ(read->GetLastUpdateFromFileByUpdateFile(file, u"stavix.exe", 0, 8)->BuildNr(), u"S8000103");
  EXPECT_EQ(read->GetLastUpdateFromFileByUpdateFile(file, u"stavix.exe", 1, 8)->BuildNr(), u"S8000101");
  EXPECT_EQ(read->GetLastUpdateFromFileByUpdateFile(file, u"stavix.exe", 2, 8), nullptr);
  // The file is found by its bare name, although it is listed as CONFIG\a.ini.
  EXPECT_EQ(read->GetLastUpdateFromFileByUpdateFile(file, u"a.ini", 0, 8)->BuildNr(), u"S8000101");
  EXPECT_EQ(read->GetLastUpdateFromFileByUpdateFile(file, u"stavix.exe", 0, 7), nullptr);
  // A list file that does not exist gives null, not an error.
  EXPECT_EQ(read->GetLastUpdateFromFileByUpdateFile(pd_ + u"none.sul", u"stavix.exe", 0, 8), nullptr);

  // Version 1 of the file: 8-bit texts.
  auto umlaut = TS_Stavix::CreateRoot<TSClass_Updates>();
  // The name needs a character outside ASCII, otherwise the 8-bit conversion would not be put to
  // the test.
  auto named = Build(u"S8000101", 1, {u"CONFIG\\\u00e4.ini"});
  umlaut->AddBuildUpdate(named.get());
  TStavixStream current;
  umlaut->SaveStavixClassToStream(current);
  const Bytes& data = current.Data();
  // Bytes 2 and 3 hold the length of the identity text, low byte first. Four bytes before the text
  // and two after it complete the header, so a length of 14 gives 20 bytes and puts the version
  // byte at index 18.
  const size_t headerSize = 4 + size_t(data[2] | (data[3] << 8)) + 2;
  Bytes legacy(data.begin(), data.begin() + long(headerSize));
  legacy[headerSize - 2] = 1;
  size_t pos = headerSize;
  testsupport::ToEightBitTexts(data, pos, legacy);
  TMemoryStream in;
  in.Data() = legacy;
  auto old = TS_Stavix::CreateRoot<TSClass_Updates>();
  old->LoadStavixClassFromStream(in);
  ASSERT_EQ(old->Count(), 1);
  auto* builds = dynamic_cast<TSClass_BuildUpdates*>(old->Entry(0)->GetBuildUpdates());
  ASSERT_NE(builds, nullptr);
  EXPECT_EQ(builds->Build(0)->UpdateActions()->Action(0)->FileName(), u"CONFIG\\\u00e4.ini");
  EXPECT_EQ(PendingTextMode(), 3);
}

// A version entry shows its build updates as its only tree child.
TEST_F(UpdatesTest, AVersionEntryShowsItsBuildUpdatesInATree) {
  auto list = TS_Stavix::CreateRoot<TSClass_Updates>();
  list->AddBuildUpdate(Build(u"S8000101", 1, {u"stavix.exe"}).get());
  ASSERT_EQ(list->Count(), 1);
  TS_Stavix& entry = *list->Entry(0);
  TSE_MemoryTreeViewHandler view;
  entry.TreeViewUI_AddRootClassTree(&view);
  const TSE_TreeNode* node = view.Root.FirstChild();
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->Children.size(), 1u);
  // The node points to the entry's own object, not to a copy.
  EXPECT_EQ(node->Children[0]->Data, list->Entry(0)->GetBuildUpdates());
  // The view is declared after the list and is destroyed first, so the entry is detached while the
  // view still exists.
  entry.TreeViewUI_ClearConnection();
}

TEST_F(UpdatesTest, EveryUpdateListNamesItsItemClass) {
  // Asked through the object base, as the collection operations ask it.
  struct Case {
    StavixPtr<TS_Stavix> list;
    const TS_ClassInfo* item;
  };
  Case cases[] = {{TS_Stavix::CreateRoot<TSClass_Updates>(), &TSClass_Update::StaticClassInfo()},
                  {TS_Stavix::CreateRoot<TSClass_BuildUpdates>(), &TSClass_BuildUpdate::StaticClassInfo()},
                  {TS_Stavix::CreateRoot<TSClass_UpdateActions>(), &TSClass_UpdateAction::StaticClassInfo()}};
  for (Case& c : cases) {
    const TS_Stavix& list = *c.list;
    EXPECT_EQ(list.CollectionClassType(), c.item) << ToUtf8(list.GetUserClassName());
  }
  auto actions = TS_Stavix::CreateRoot<TSClass_UpdateActions>();
  TS_Stavix& base = *actions;
  ASSERT_NE(base.CollectionClassType(), nullptr);
  // The reported class must be enough to create an item through the base, without knowing the
  // concrete list.
  base.AddClassToCollection(*base.CollectionClassType());
  ASSERT_EQ(actions->Count(), 1);
  EXPECT_NE(actions->Action(0), nullptr);
}

TEST_F(UpdatesTest, LocalHistoryAppendsCopies) {
  auto local = TS_Stavix::CreateRoot<TSClass_BuildUpdates>();
  EXPECT_FALSE(local->GetLocalBuildUpdates());
  // The build is a temporary that is gone after this statement, so what is read back below must
  // come from a stored copy.
  Build(u"S8000101", 1, {u"a"})->AddToLocalCollection();
  Build(u"S8000102", 2, {u"b"})->AddToLocalCollection();
  EXPECT_TRUE(local->GetLocalBuildUpdates());
  EXPECT_EQ(local->GetLastBuildUpdateFromLocal()->BuildNr(), u"S8000102");
  EXPECT_EQ(local->Count(), 2);
}

}  // namespace
