// The layout catalogue on a temporary folder tree: folder scans, addresses
// of layouts, jumps, the loader threads and their limit (held back by the
// process-wide loader lock), and the catalogue's settings.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "../StavixErrorOf.h"
#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/OwnerThreadExecutor.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "service/TS_StavixConfig.h"
#include "queries/TS_SQResult.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"
#include "layouts/TS_QVLayout.h"
#include "layouts/TS_QVLayoutFolder.h"
#include "layouts/TS_QVLayouts.h"
#include "layouts/TS_QVLayoutsConfig.h"
#include "LayoutTestElements.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Each test runs on its own folder, settings file and catalogue globals. The settings file name
// and the globals are process-wide, so what SetUp changes here TearDown has to put back, or the
// next test would start with it.
class QVLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    AddQVLayoutsClasses();
    // The process id keeps test processes that run side by side apart, the test name the tests
    // within one process. A folder left under the same name by an aborted run is cleared before
    // use, since leftover layouts would show up in the scans.
    dir_ = fs::temp_directory_path() / ("stavix-catalogue-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Read before it is replaced: TearDown needs the old name to hand the process back as it was.
    previousSettings_ = SettingsFileName();
    SetSettingsFileName((dir_ / "settings.ini").string());
    CreateQVLayoutGlobals();
  }
  // The steps undo SetUp in reverse: the globals go while the test's settings file is still the
  // current one, then the name is restored, and the folder is deleted last, when the settings no
  // longer point into it.
  void TearDown() override {
    FreeQVLayoutGlobals();
    SetSettingsFileName(previousSettings_);
    fs::remove_all(dir_);
  }

  // The name is appended as written, so a trailing slash survives: "other/" gives a path that ends
  // in the separator, which some tests compare with. The file need not exist.
  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }

  // Writes a layout file described as the name.
  String WriteLayout(const std::string& name, const String& description) {
    // Folders on the way are made on demand, so "tree/Deep/Inner/C.SLO" needs no preparation.
    // Writing the same name again replaces the layout, which the tests use to change a file behind
    // the catalogue's back.
    fs::create_directories((dir_ / name).parent_path());
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    doc->SetDescription(description);
    doc->SaveToFile(PathOf(name));
    return PathOf(name);
  }

  // The catalogue starts without an owner thread or timer factory; tests that start loaders set
  // OwnerThread first, and TimerFactory as well when the loader limit is reached.
  StavixPtr<TSClass_QVLayouts> NewCatalogue() { return TS_Stavix::CreateRoot<TSClass_QVLayouts>(); }

  // The entry as a loader takes it over: an empty working copy still to be read.
  static void LeaveToLoader(TSClass_QVLayout& entry) {
    entry.SGraphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
    // With this flag false ExecuteGraphicLoader has work to do; once it is true the answer is 0,
    // whether the read succeeded or failed.
    entry.SGraphicCalculated = false;
  }


  fs::path dir_;
  std::string previousSettings_;
};

// Takes the captions in display order, sub-folders and layouts alike, so that one comparison
// checks the order, the members and that nothing else is there.
std::vector<String> ChildNames(const TSClass_QVLayoutFolder& folder) {
  std::vector<String> names;
  TSClass_QVLayoutFolderObjects* objects = folder.FolderObjects();
  for (int i = 0; i < objects->Count(); ++i) names.push_back(objects->ObjectAt(i)->GetUserClassName());
  return names;
}

// The index counts all children, sub-folders included. With "Deep" at 0 the first layout of that
// folder is at 1. The pointer belongs to the folder and must not be used once the folder is
// deleted.
TSClass_QVLayout* EntryAt(const TSClass_QVLayoutFolder& folder, int index) {
  TS_Stavix* o = folder.FolderObjects()->ObjectAt(index);
  return o ? o->As<TSClass_QVLayout>() : nullptr;
}

// Uses the same index as EntryAt, so for a list's root 0 can be a report, 1 a group and 2 the
// folder of all its layouts.
TSClass_QVLayoutFolder* FolderAt(const TSClass_QVLayoutFolder& folder, int index) {
  TS_Stavix* o = folder.FolderObjects()->ObjectAt(index);
  return o ? o->As<TSClass_QVLayoutFolder>() : nullptr;
}

// ----------------------------------------------------------------------------- folders

TEST_F(QVLayoutsTest, FolderScanKeepsOnlyFoldersWithLayoutsBelowThem) {
  // The extensions differ in case on purpose: ".slo" and ".SLO" must both be taken as layouts.
  WriteLayout("tree/b.slo", u"Bravo");
  WriteLayout("tree/A.SLO", u"Alpha");
  WriteLayout("tree/Deep/Inner/C.SLO", u"Charlie");
  // Three ways of having no layout: an empty folder at the top, an empty one inside a folder that
  // is kept, and one that holds just a text file. None of them may appear in the tree.
  fs::create_directories(dir_ / "tree/Empty");
  fs::create_directories(dir_ / "tree/Deep/Nothing");
  fs::create_directories(dir_ / "tree/Other");
  WriteFileAtomic((dir_ / "tree/Other/readme.txt").string(), std::string("no layout"));
  // The extension is right and the content is not, so the scan takes the file in and the failure
  // comes when it is read.
  WriteFileAtomic((dir_ / "tree/Broken.SLO").string(), std::string("not a layout"));
  // a link back up the tree is not followed round in a circle
  fs::create_directory_symlink(dir_ / "tree", dir_ / "tree/Deep/Inner/Up");

  auto catalogue = NewCatalogue();
  TSClass_QVLayoutFolder* root = catalogue->AddFolder(PathOf("tree"));
  ASSERT_NE(root, nullptr);
  // A folder that does not exist gives null instead of an error, and the count of 1 below shows
  // that no empty root is left behind.
  EXPECT_EQ(catalogue->AddFolder(PathOf("missing")), nullptr);
  EXPECT_EQ(catalogue->LayoutFolders()->Count(), 1);

  // sub-folders first, then the files sorted ignoring case; a layout that
  // cannot be read keeps its entry (by file name) without a working copy
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{u"Deep", u"Alpha", u"Bravo", u"Broken"}));
  TSClass_QVLayoutFolder* deep = FolderAt(*root, 0);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(ChildNames(*deep), (std::vector<String>{u"Inner"}));
  EXPECT_EQ(ChildNames(*FolderAt(*deep, 0)), (std::vector<String>{u"Charlie"}));
  // Alpha, Bravo, Broken and Charlie: a layout that cannot be read counts as well, folders do not.
  EXPECT_EQ(catalogue->LayoutCount, 4);

  TSClass_QVLayout* alpha = EntryAt(*root, 1);
  ASSERT_TRUE(alpha->SGraphic);
  EXPECT_TRUE(alpha->SGraphicCalculated);
  EXPECT_TRUE(alpha->SGraphic->IsQuickLayout());
  EXPECT_EQ(alpha->GetCOMParameter(), PathOf("tree/A.SLO"));
  EXPECT_EQ(alpha->LayoutFileName(), PathOf("tree/A.SLO"));
  TSClass_QVLayout* broken = EntryAt(*root, 3);
  // A failed read shows in two places: there is no working copy, and LoadException holds the
  // reason. Code that uses SGraphic has to check it for null first.
  EXPECT_FALSE(broken->SGraphic);
  EXPECT_FALSE(broken->LoadException.empty());
  EXPECT_EQ(broken->GetFrameMainCaption(), GetMessage(3513));
  TTS_ClipboardInfo clip;
  root->GetClipboardInfo(&root->ClassInfo(), clip);
  EXPECT_EQ(clip.ClipboardInfo, 0);

  // File addresses are matched without regard to case, also on a file system that tells cases
  // apart: "tree/deep/inner/c.slo" finds "tree/Deep/Inner/C.SLO". The folder lookup below accepts
  // a trailing slash.
  EXPECT_EQ(catalogue->FindLayoutFile(PathOf("tree/deep/inner/c.slo")), EntryAt(*FolderAt(*deep, 0), 0));
  EXPECT_EQ(catalogue->FindFolder(PathOf("tree/Deep/")), deep);
  EXPECT_EQ(catalogue->FindFolder(PathOf("tree/Empty")), nullptr);
}

TEST_F(QVLayoutsTest, RootFoldersPutListsFirstThenSortByName) {
  auto catalogue = NewCatalogue();
  // Added straight to the root collection, folders are just recorded with type, source and name.
  // Nothing is scanned, so the paths of this test need not exist.
  TSClass_QVLayoutFolders* roots = catalogue->LayoutFolders();
  roots->AddFolder(qvlft_folder, u"/x/zeta", u"/x/zeta");
  roots->AddFolder(qvlft_LayoutList, u"/l/B.sll", u"b");
  roots->AddFolder(qvlft_folder, u"/x/Alpha", u"/x/Alpha");
  roots->AddFolder(qvlft_LayoutList, u"/l/A.sll", u"A");
  // The roots were added as zeta, b, Alpha, A. Sorting puts the two lists in front, A then b, and
  // the folders Alpha and zeta after them, although "Alpha" would come before "b" by name alone.
  catalogue->ResortRootFolders();
  std::vector<String> names;
  for (int i = 0; i < roots->Count(); ++i) names.push_back(roots->Folder(i)->GetUserClassName());
  EXPECT_EQ(names, (std::vector<String>{u"A", u"b", u"Alpha", u"zeta"}));
  // The source is compared without regard to case, so "/L/b.SLL" finds "/l/B.sll". The type has to
  // match too: the same source asked for as a folder finds nothing.
  EXPECT_EQ(catalogue->FindARootFolder(qvlft_LayoutList, u"/L/b.SLL"), roots->Folder(1));
  EXPECT_EQ(catalogue->FindARootFolder(qvlft_folder, u"/l/B.sll"), nullptr);
}

TEST_F(QVLayoutsTest, EveryFolderShowsTheLastPartOfItsName) {
  auto catalogue = NewCatalogue();
  TSClass_QVLayoutFolders* roots = catalogue->LayoutFolders();
  // The name is cut at both kinds of separator whatever the platform, and a separator at the end
  // does not count: "/data/Layouts/" shows "Layouts", not an empty caption. A name without a
  // separator is shown whole.
  struct Case {
    TQVLayoutFolderType Type;
    const char16_t* Name;
    const char16_t* Shown;
  } cases[] = {
      {qvlft_folder, u"/data/Layouts/", u"Layouts"},  {qvlft_folder, u"C:\\Lay\\Logs", u"Logs"},
      {qvlft_LayoutList, u"lists/Logs", u"Logs"},     {qvlft_report, u"Water/Levels", u"Levels"},
      {qvlft_group, u"Pairs\\Deep", u"Deep"},          {qvlft_allLayouts, u"All layouts", u"All layouts"},
  };
  // Both sides are compared as UTF-8 so that a failure prints readable text.
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(roots->AddFolder(c.Type, c.Name, c.Name)->GetUserClassName()), ToUtf8(c.Shown))
        << ToUtf8(c.Name);
}

// ----------------------------------------------------------------------------- addresses

TEST_F(QVLayoutsTest, FileAddressesFindOrAddTheirEntry) {
  const String inTree = WriteLayout("tree/A.SLO", u"Alpha");
  const String elsewhere = WriteLayout("other/B.SLO", u"Bravo");
  auto catalogue = NewCatalogue();
  // Just "tree" is put into the catalogue. "other" stays outside, so its layout has to be added
  // when its address is asked for.
  TSClass_QVLayoutFolder* root = catalogue->AddFolder(PathOf("tree"));

  // An empty address is answered with null and no error, unlike an address that names something
  // which cannot be found.
  EXPECT_EQ(catalogue->COMLayoutNeeded(String(), true, nullptr), nullptr);
  EXPECT_EQ(catalogue->COMLayoutNeeded(inTree, true, nullptr), EntryAt(*root, 0));

  // Taken as a starting value, because the check below is about the one refresh that adding a
  // layout causes, not about the total.
  const int refreshes = catalogue->TreeRefreshCount;
  TSClass_QVLayout* added = catalogue->COMLayoutNeeded(elsewhere, true, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetUserClassName(), u"Bravo");
  // The added layout gets a root for the folder its file lies in. The source of that root ends in
  // the separator, here "other/".
  EXPECT_EQ(added->ParentFolder()->SourceName, PathOf("other/"));
  EXPECT_EQ(catalogue->TreeRefreshCount, refreshes + 1);
  // the second time it is found, not added again
  EXPECT_EQ(catalogue->COMLayoutNeeded(elsewhere, true, nullptr), added);
  // "tree" and the root made for "other". Asking twice for the same file must not leave a third.
  EXPECT_EQ(catalogue->LayoutFolders()->Count(), 2);

  struct Case {
    String Address;
    uint16_t Message;
  };
  // In a "LAYOUT:" or "REPORT:" address the part after the bar is the list's file. If that file is
  // missing, the error is the same as for a missing layout file. Without a bar the lists in the
  // catalogue are searched, and this catalogue holds none. The prefix may be in lower case.
  const Case cases[] = {
      {PathOf("tree/Missing.SLO"), kQVMsgUnableToOpenFile},
      {u"LAYOUT:Log|" + PathOf("Missing.sll"), kQVMsgUnableToOpenFile},
      {u"REPORT:Logs|" + PathOf("Missing.slc"), kQVMsgUnableToOpenFile},
      // no layout list in the catalogue holds the name
      {u"LAYOUT:Log", kQVMsgNotInLayoutList},
      {u"report:Logs", kQVMsgNotInLayoutList},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StavixErrorOf([&] { catalogue->COMLayoutNeeded(c.Address, false, nullptr); }), c.Message)
        << ToUtf8(c.Address);
  // The first case of the loop has already shown that this address throws; here the message text
  // is checked, which must name the file.
  try {
    catalogue->COMLayoutNeeded(PathOf("tree/Missing.SLO"), false, nullptr);
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), GetMessageFmt(kQVMsgUnableToOpenFile, {PathOf("tree/Missing.SLO")}));
  }
}

TEST_F(QVLayoutsTest, JumpsFindTheTargetOrNameTheFolderToConfigure) {
  WriteLayout("tree/A.SLO", u"Alpha");
  WriteLayout("tree/B.SLO", u"Bravo");
  const String outside = WriteLayout("other/C.SLO", u"Charlie");
  auto catalogue = NewCatalogue();
  TSClass_QVLayoutFolder* root = catalogue->AddFolder(PathOf("tree"));
  // Alpha is the source of each jump in this test. Outside favoured mode its folder decides which
  // targets are allowed.
  TSClass_QVLayout* alpha = EntryAt(*root, 0);

  // outside favoured mode: only the source's own folder
  EXPECT_EQ(catalogue->PortalLayoutNeeded(*alpha, PathOf("tree/b.slo")), EntryAt(*root, 1));
  try {
    // The file exists and can be read. It is refused because it lies in "other" while the source
    // lies in "tree".
    catalogue->PortalLayoutNeeded(*alpha, outside);
    FAIL() << "a layout outside the source's folder is no target";
  } catch (const EStavixError& e) {
    // The error carries the code of its first line. The text has a second line after a CR LF,
    // which tells the user to check the configured folders.
    EXPECT_EQ(e.SDError(), kQVMsgFileNotOpened);
    EXPECT_EQ(e.Message(),
              GetMessageFmt(kQVMsgFileNotOpened, {outside}) + u"\r\n" + GetMessage(kQVMsgCheckConfiguredFolders));
  }

  // in favoured mode a layout file anywhere is added and shown as a jump layout
  catalogue->ShowFavouredLayouts = true;
  // Favoured mode is set up by hand: the flag, and the source as the one favoured layout. Each
  // element pairs an address with its entry.
  catalogue->ActiveFavouredLayouts.emplace_back(alpha->GetCOMParameter(), alpha);
  TSClass_QVLayout* charlie = catalogue->PortalLayoutNeeded(*alpha, outside);
  ASSERT_NE(charlie, nullptr);
  ASSERT_EQ(catalogue->ActiveJumpLayouts.size(), 1u);
  EXPECT_EQ(catalogue->ActiveJumpLayouts[0].second, charlie);
  // A jump layout counts as shown although it is not among the favoured layouts, so the tree can
  // select it.
  EXPECT_TRUE(catalogue->IsShownInTree(charlie));
  // a shown target is not added twice
  catalogue->PortalLayoutNeeded(*alpha, outside);
  EXPECT_EQ(catalogue->ActiveJumpLayouts.size(), 1u);
  // Favoured mode widens where a target may lie, but the file must still exist. A missing one
  // gives the same error code as a refused one.
  EXPECT_EQ(StavixErrorOf([&] { catalogue->PortalLayoutNeeded(*alpha, PathOf("other/None.SLO")); }),
            kQVMsgFileNotOpened);

  // a selected jump layout stays, the others go
  catalogue->TreeSelected = charlie;
  catalogue->RemoveJumpLayouts();
  EXPECT_EQ(catalogue->ActiveJumpLayouts.size(), 1u);
  // With the selection moved to Alpha nothing protects Charlie any more, so the same call that
  // kept it before now drops it.
  catalogue->TreeSelected = alpha;
  catalogue->RemoveJumpLayouts();
  EXPECT_TRUE(catalogue->ActiveJumpLayouts.empty());
  EXPECT_FALSE(catalogue->IsShownInTree(charlie));
}

// ----------------------------------------------------------------------------- loaders

// A timer that ticks only when the test says so.
struct FakeTimers {
  // A timer enters itself in its owner's count and leaves the count and the list on destruction,
  // so Live and Timers describe the timers that exist now. The destructor writes into the owner,
  // which therefore has to outlive the timers it made.
  struct Timer : IQVTimer {
    FakeTimers* Owner;
    std::function<void()> Tick;
    Timer(FakeTimers* owner, std::function<void()> tick) : Owner(owner), Tick(std::move(tick)) { ++Owner->Live; }
    ~Timer() override {
      --Owner->Live;
      std::erase(Owner->Timers, this);
    }
  };
  TQVTimerFactory Factory() {
    // The interval is only recorded; no time passes in the test. The lambda holds the address of
    // this object, so the object must not be moved or destroyed while the factory is in use.
    return [this](int32_t interval, std::function<void()> tick) {
      Intervals.push_back(interval);
      auto timer = std::make_unique<Timer>(this, std::move(tick));
      // The raw pointer is noted before the unique_ptr is moved out. The caller owns the timer,
      // and this list merely lets the test reach it.
      Timers.push_back(timer.get());
      return std::unique_ptr<IQVTimer>(std::move(timer));
    };
  }
  void TickAll() {
    // Works on a copy, since a tick may end its timer and so change Timers during the loop. A
    // timer that an earlier tick of the same round destroyed is no longer found in Timers and is
    // skipped.
    const std::vector<Timer*> timers = Timers;
    for (Timer* t : timers)
      if (std::find(Timers.begin(), Timers.end(), t) != Timers.end()) t->Tick();
  }
  // Grows by one for each timer made and is not shortened when a timer ends. Its size tells how
  // many timers were ever asked for, Live how many are left.
  std::vector<int32_t> Intervals;
  std::vector<Timer*> Timers;
  int Live = 0;
};

// Stands for the list item that waits for a thumbnail. It keeps the last caption and counts the
// redraws, so a test can tell one notification from two.
struct FakeListItem : IQVListItem {
  void SetCaption(const String& caption) override { Caption = caption; }
  void Refresh() override { ++Refreshes; }
  String Caption;
  int Refreshes = 0;
};

TEST_F(QVLayoutsTest, SixLoadsStartFiveLoadersAndTheSixthRetries) {
  for (int i = 1; i <= 6; ++i) WriteLayout("late/L" + std::to_string(i) + ".SLO", u"Layout " + IntToStr(i));
  auto catalogue = NewCatalogue();
  // The loaders report to their entries through this executor, on the thread that runs it. The
  // test decides with RunUntil when the reports are taken in.
  TOwnerThreadExecutor owner;
  FakeTimers timers;
  catalogue->OwnerThread = &owner;
  catalogue->TimerFactory = timers.Factory();
  // The layouts are read by loaders.
  TSClass_QVLayoutFolder* root = catalogue->AddFolder(PathOf("late"));
  // An ASSERT, because the loops below use the entries 0 to 5 without checking for null.
  ASSERT_EQ(root->FolderObjects()->Count(), 6);
  // AddFolder has read the six layouts at once. Each entry is put back to the unread state,
  // otherwise ExecuteGraphicLoader would answer 0 and no loader would start.
  for (int i = 0; i < 6; ++i) LeaveToLoader(*EntryAt(*root, i));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(EntryAt(*root, i)->SGraphic);
    ASSERT_FALSE(EntryAt(*root, i)->SGraphicCalculated);
  }

  FakeListItem item;
  {
    // the test holds the loaders' lock: they start and wait
    std::shared_ptr<std::mutex> lock = QVLoaderLock();
    // Held to the end of the block. The loaders started in it cannot finish, so the number of
    // running loaders stays at 5 and the checks do not depend on timing.
    std::unique_lock held(*lock);
    // The answers of ExecuteGraphicLoader: 2 means a loader was started, 1 that the entry has to
    // wait, for its own running loader or for a free one, and 0 that there is nothing left to
    // load.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(EntryAt(*root, i)->ExecuteGraphicLoader(nullptr), 2) << i;
    EXPECT_EQ(QVRunningLoaders(), 5);
    TSClass_QVLayout* sixth = EntryAt(*root, 5);
    // Five loaders are the limit, so the sixth entry gets a retry timer instead. The list item is
    // handed in here and has to be remembered until the layout is read.
    EXPECT_EQ(sixth->ExecuteGraphicLoader(&item), 1);
    // The flag is for an entry with a loader at work. Waiting for a retry must not set it, or the
    // tick would take the entry for one that is already being loaded.
    EXPECT_FALSE(sixth->InGraphicLoader);
    EXPECT_EQ(timers.Intervals, (std::vector<int32_t>{kQVLoaderRetryMs}));
    // a tick while all loaders are busy keeps the one timer
    timers.TickAll();
    // Still one interval, so the tick has kept the old timer and not asked for another; otherwise
    // a long wait would pile up timers.
    EXPECT_EQ(timers.Intervals.size(), 1u);
    EXPECT_EQ(timers.Live, 1);
    EXPECT_EQ(QVRunningLoaders(), 5);
    // an entry whose loader works answers 1 and starts nothing
    EXPECT_EQ(EntryAt(*root, 0)->ExecuteGraphicLoader(nullptr), 1);
    EXPECT_EQ(QVRunningLoaders(), 5);
  }
  // one loader reports back; the next tick starts the sixth
  owner.RunUntil([] { return QVRunningLoaders() < 5; });
  // A loader has become free, so this tick starts the sixth load. The timer has done its work and
  // is gone, as Live shows.
  timers.TickAll();
  EXPECT_EQ(timers.Live, 0);
  EXPECT_TRUE(EntryAt(*root, 5)->InGraphicLoader);
  // Waits for the flag of each entry and not for the number of loaders, because the flag is set
  // when the result has reached the entry.
  owner.RunUntil([&] {
    for (int i = 0; i < 6; ++i)
      if (!EntryAt(*root, i)->SGraphicCalculated) return false;
    return true;
  });
  EXPECT_EQ(QVRunningLoaders(), 0);
  for (int i = 0; i < 6; ++i) {
    TSClass_QVLayout* entry = EntryAt(*root, i);
    EXPECT_FALSE(entry->InGraphicLoader);
    ASSERT_TRUE(entry->SGraphic) << ToUtf8(entry->LoadException);
    // The files L1 to L6 are sorted by name, so entry 0 holds "Layout 1" and entry 5 "Layout 6".
    // One-digit numbers keep that order equal to the numeric one.
    EXPECT_EQ(entry->SGraphic->Description(), u"Layout " + IntToStr(i + 1));
    EXPECT_TRUE(entry->SGraphic->IsQuickLayout());
    EXPECT_EQ(entry->ExecuteGraphicLoader(nullptr), 0);
  }
  // the waiting list item was told to draw its thumbnail
  EXPECT_EQ(item.Caption, u"_");
  EXPECT_EQ(item.Refreshes, 1);
  // The entry lets go of the item once it has told it. A pointer kept longer could outlive the
  // item, which belongs to the list.
  EXPECT_EQ(EntryAt(*root, 5)->QVListItem, nullptr);
}

TEST_F(QVLayoutsTest, LoaderFailuresAndWaitsReachTheEntry) {
  WriteLayout("late/Good.SLO", u"Good");
  auto catalogue = NewCatalogue();
  TOwnerThreadExecutor owner;
  catalogue->OwnerThread = &owner;
  // Added through the root collection, the folder is not scanned. It starts empty, and the test
  // puts in the entries it needs in the state it needs.
  TSClass_QVLayoutFolder* root = catalogue->LayoutFolders()->AddFolder(qvlft_folder, PathOf("late"), PathOf("late"));

  // waiting for a loader: GraphicNeeded
  TSClass_QVLayout* good = root->FolderObjects()->AddLayout();
  good->FileName = PathOf("late/Good.SLO");
  LeaveToLoader(*good);
  // GraphicNeeded starts the loader and waits until the layout is there. It answers true when it
  // had to load, and false for the second call below, when the working copy is already calculated.
  EXPECT_TRUE(good->GraphicNeeded());
  EXPECT_TRUE(good->SGraphicCalculated);
  EXPECT_EQ(good->GetUserClassName(), u"Good");
  EXPECT_FALSE(good->GraphicNeeded());

  // a file that went missing: the loader's error, no working copy
  WriteLayout("late/Gone.SLO", u"Gone");
  TSClass_QVLayout* gone = root->FolderObjects()->AddLayout();
  gone->FileName = PathOf("late/Gone.SLO");
  LeaveToLoader(*gone);
  // Removed after the entry is set up and before the loader starts, so the error arises in the
  // loader and has to be carried over to the entry.
  fs::remove(dir_ / "late/Gone.SLO");
  EXPECT_EQ(gone->ExecuteGraphicLoader(nullptr), 2);
  // A failed load sets the flag too. Without that this wait would not end, and the entry would be
  // tried again on each call.
  owner.RunUntil([&] { return gone->SGraphicCalculated; });
  EXPECT_FALSE(gone->SGraphic);
  EXPECT_NE(gone->LoadException.find(PathOf("late/Gone.SLO")), String::npos);
  EXPECT_EQ(gone->ExecuteGraphicLoader(nullptr), 0);
  // The layout was not read, so there is no description to show. The caption is the file name
  // without its extension: "Gone.SLO" gives "Gone".
  EXPECT_EQ(gone->GetUserClassName(), u"Gone");
}

TEST_F(QVLayoutsTest, AnEntryFreedWhileItsLoaderRunsLeavesTheLoaderItsCopy) {
  WriteLayout("late/A.SLO", u"A");
  auto catalogue = NewCatalogue();
  TOwnerThreadExecutor owner;
  catalogue->OwnerThread = &owner;
  LeaveToLoader(*EntryAt(*catalogue->AddFolder(PathOf("late")), 0));
  {
    // The lock stops the loader between its start and its work, which gives the test time to free
    // the entry in that gap. The shared pointer keeps the mutex alive while it is held.
    std::shared_ptr<std::mutex> lock = QVLoaderLock();
    std::unique_lock held(*lock);
    TSClass_QVLayoutFolder* root = catalogue->FindARootFolder(qvlft_folder, PathOf("late"));
    EXPECT_EQ(EntryAt(*root, 0)->ExecuteGraphicLoader(nullptr), 2);
    // Frees the root folder together with the entry whose loader is waiting. From here on the
    // loader must not touch the entry, and the test must not use its pointer.
    catalogue->DeleteRunTimeFolder(qvlft_folder, PathOf("late"));
    EXPECT_EQ(catalogue->LayoutFolders()->Count(), 0);
  }
  // The block above has to end first, since it releases the lock the loader waits for. The loader
  // in turn has to be done before the executor it reports to goes out of scope.
  owner.RunUntil([] { return QVRunningLoaders() == 0; });
}

TEST_F(QVLayoutsTest, LoadersNeedTheProcessWideLock) {
  WriteLayout("late/A.SLO", u"A");
  // Undoes what SetUp did, so that the test starts from a process without the loader lock.
  FreeQVLayoutGlobals();
  EXPECT_EQ(QVLoaderLock(), nullptr);
  auto catalogue = NewCatalogue();
  TOwnerThreadExecutor owner;
  catalogue->OwnerThread = &owner;
  TSClass_QVLayoutFolder* root = catalogue->LayoutFolders()->AddFolder(qvlft_folder, PathOf("late"), PathOf("late"));
  TSClass_QVLayout* entry = root->FolderObjects()->AddLayout();
  entry->FileName = PathOf("late/A.SLO");
  LeaveToLoader(*entry);
  // The refusal must leave no trace: the entry is not marked as loading and no loader is counted.
  // A leftover count would take one of the five places from later loads.
  EXPECT_THROW(entry->ExecuteGraphicLoader(nullptr), EStavixError);
  EXPECT_FALSE(entry->InGraphicLoader);
  EXPECT_EQ(QVRunningLoaders(), 0);

  // the core's start creates the lock; its stop frees the catalogue in use
  CreateQVLayoutGlobals();
  EXPECT_NE(QVLoaderLock(), nullptr);
  // Ownership passes to the process-wide place, and the local pointer is empty afterwards.
  // FreeQVLayoutGlobals then destroys the catalogue, so root and entry must not be used below it.
  SetCurrentQVLayouts(std::move(catalogue));
  EXPECT_NE(CurrentQVLayouts(), nullptr);
  FreeQVLayoutGlobals();
  EXPECT_EQ(CurrentQVLayouts(), nullptr);
  EXPECT_EQ(QVLoaderLock(), nullptr);
  // Puts back the state SetUp had made, for TearDown to take down.
  CreateQVLayoutGlobals();
}

// ----------------------------------------------------------------------------- settings

TEST_F(QVLayoutsTest, SettingsRoundTripThroughTheirSections) {
  auto config = TS_Stavix::CreateRoot<TSClass_QVLayoutsConfig>();
  config->LayoutLists()->SetItems({u"/data/Logs.sll", u"/data/Refs.slc"});
  config->LayoutFolders()->SetItems({u"/data/Layouts", u"/data/More"});
  config->LastLayoutList = u"/data/Logs.sll";
  config->LastLayoutParent = u"REPORT:Logs";
  config->LastLayout = u"Log";
  config->AutoFullScreenType = qvft_startlayout;
  // A full save writes the lists, the folders and the options, each to its own section. The items
  // of a list are numbered from zero, so the second layout list is found under "E1".
  config->REGSave(CRG_FullSave);
  EXPECT_EQ(ReadRegString(kQVLayoutsRegKey, u"QVLayoutLists", u"E1", String()), u"/data/Refs.slc");
  EXPECT_EQ(ReadRegString(kQVLayoutsRegKey, u"QVLayoutFolders", u"E0", String()), u"/data/Layouts");
  // The mode is stored as a number; qvft_startlayout is 2.
  EXPECT_EQ(ReadRegInteger(kQVLayoutsRegKey, u"QVLayoutOptions", u"QVFullScreenMode", -1), 2);

  auto back = TS_Stavix::CreateRoot<TSClass_QVLayoutsConfig>();
  // Not a real layout, just a value other than null that is not dereferenced. Restoring has to
  // clear it, because an entry of an earlier tree means nothing after reading; the last layout is
  // carried by its names alone.
  back->LastLayoutObject = reinterpret_cast<TSClass_QVLayout*>(back.get());
  back->REGRestore(CRG_FullSave);
  EXPECT_EQ(back->LastLayoutObject, nullptr);
  EXPECT_EQ(back->LayoutLists()->GetItems(), config->LayoutLists()->GetItems());
  EXPECT_EQ(back->LayoutFolders()->GetItems(), config->LayoutFolders()->GetItems());
  EXPECT_EQ(back->LastLayoutList, u"/data/Logs.sll");
  EXPECT_EQ(back->LastLayoutParent, u"REPORT:Logs");
  EXPECT_EQ(back->LastLayout, u"Log");
  EXPECT_EQ(back->AutoFullScreenType, qvft_startlayout);

  // empty lists are written as an existing, empty section and read back empty
  config->LayoutLists()->SetItems({});
  config->REGSave(CRG_FullSave);
  // The section must exist although it has no items. The folders next to it keep their two lines,
  // so emptying one list does not touch the other.
  EXPECT_TRUE(RegSectionExists(kQVLayoutsRegKey, u"QVLayoutLists"));
  back->REGRestore(CRG_FullSave);
  EXPECT_TRUE(back->LayoutLists()->GetItems().empty());
  EXPECT_EQ(back->LayoutFolders()->LineCount(), 2);

  // a single list's catalogue keeps its options apart and leaves the lists alone
  config->LastLayout = u"Profile";
  config->AutoFullScreenType = qvft_ever;
  config->LayoutLists()->SetItems({u"/data/Single.sll"});
  config->REGSave(CRG_SingleLL);
  // The same options now go to the section "LayoutList". In "QVLayoutOptions" the last layout is
  // still "Log" from the full save, so the two kinds of catalogue do not overwrite each other.
  EXPECT_EQ(ReadRegString(kQVLayoutsRegKey, u"LayoutList", u"QVLastLayout", String()), u"Profile");
  EXPECT_EQ(ReadRegString(kQVLayoutsRegKey, u"QVLayoutOptions", u"QVLastLayout", String()), u"Log");
  auto single = TS_Stavix::CreateRoot<TSClass_QVLayoutsConfig>();
  single->LayoutLists()->SetItems({u"/mine.sll"});
  // Takes the options of the single-list section and leaves the lists as they were set:
  // "/mine.sll" stays, and "/data/Single.sll" does not appear.
  single->REGRestore(CRG_SingleLL);
  EXPECT_EQ(single->LastLayout, u"Profile");
  EXPECT_EQ(single->AutoFullScreenType, qvft_ever);
  EXPECT_EQ(single->LayoutLists()->GetItems(), (std::vector<String>{u"/mine.sll"}));
}

TEST_F(QVLayoutsTest, TheSystemListsAndFoldersAreAddedOnReadAndNeverWritten) {
  // The content does not matter in this test; what counts is that the file exists, in contrast to
  // "sys/Gone.sll", which is named in the ini file and not there.
  const String sysList = WriteLayout("sys/System.sll", u"not read here");
  fs::create_directories(dir_ / "sys/Layouts");
  fs::create_directories(dir_ / "program");
  WriteFileAtomic((dir_ / "program/STAVIX.INI").string(),
                  "[LayoutLists]\nL1=" + ToUtf8(sysList) + "\nL2=" + (dir_ / "sys/Gone.sll").string() +
                      "\n[LayoutFolders]\nF1=" + (dir_ / "sys/Layouts").string() + "\n");
  // Reads the ini file of the given program folder into a process-wide configuration. It has to
  // come before the first TSClass_QVLayoutsConfig of the test, which looks there for the system
  // entries.
  CreateStavixConfig(PathOf("program/"));
  EXPECT_TRUE(TSClass_QVLayoutsConfig::IsListFromIniFile(sysList));
  // This question is asked with regard to case: the upper-case spelling of the path is not the
  // entry of the ini file.
  EXPECT_FALSE(TSClass_QVLayoutsConfig::IsListFromIniFile(UpperCaseAscii(sysList)));
  EXPECT_TRUE(TSClass_QVLayoutsConfig::IsFolderFromIniFile(PathOf("sys/Layouts")));

  auto config = TS_Stavix::CreateRoot<TSClass_QVLayoutsConfig>();
  // a new configuration holds the main configuration's layout folder
  EXPECT_EQ(config->LayoutFolders()->GetItems(), (std::vector<String>{PathOf("program/LAYOUTS/")}));
  // One own list, then the system list in another spelling. Saving writes just the first: "E1"
  // stays empty, so here the spelling in upper case does count as the system list.
  config->LayoutLists()->SetItems({u"/data/Mine.sll", UpperCaseAscii(sysList)});
  config->LayoutFolders()->SetItems({PathOf("sys/Layouts")});
  config->REGSave(CRG_FullSave);
  EXPECT_EQ(ReadRegString(kQVLayoutsRegKey, u"QVLayoutLists", u"E0", String()), u"/data/Mine.sll");
  EXPECT_EQ(ReadRegString(kQVLayoutsRegKey, u"QVLayoutLists", u"E1", String()), String());
  EXPECT_EQ(ReadRegString(kQVLayoutsRegKey, u"QVLayoutFolders", u"E0", String()), String());

  // on reading, the system list whose file exists and the existing folder come back
  config->REGRestore(CRG_FullSave);
  // Own entries come first and the system list follows in the spelling of the ini file. "Gone.sll"
  // is left out because it does not exist, while the user's own "/data/Mine.sll" is kept without
  // such a test.
  EXPECT_EQ(config->LayoutLists()->GetItems(), (std::vector<String>{u"/data/Mine.sll", sysList}));
  EXPECT_EQ(config->LayoutFolders()->GetItems(), (std::vector<String>{PathOf("sys/Layouts")}));
  // The configuration is process-wide; left in place it would add the system list and folder to
  // the configurations of later tests.
  FreeStavixConfig();
}

TEST_F(QVLayoutsTest, OnlyKnownFullScreenModesAreTaken) {
  struct Case {
    int32_t Stored;  // -100: none stored
    QVLConfigAutoFullScreenType Expected;
  };
  // With nothing stored the mode becomes qvft_startportallayout. The numbers 0 to 3 stand for the
  // four modes in order, and 7, -1 and 4 end as qvft_ever.
  const Case cases[] = {{-100, qvft_startportallayout}, {0, qvft_never},        {1, qvft_ever},
                        {2, qvft_startlayout},          {3, qvft_startportallayout},
                        {7, qvft_ever},                 {-1, qvft_ever},         {4, qvft_ever}};
  for (const Case& c : cases) {
    // The cases share one settings file, so the number of the case before has to go, above all for
    // a case that stores nothing.
    ClearRegSection(kQVLayoutsRegKey, u"QVLayoutOptions");
    if (c.Stored != -100) WriteRegInteger(kQVLayoutsRegKey, u"QVLayoutOptions", u"QVFullScreenMode", c.Stored);
    auto config = TS_Stavix::CreateRoot<TSClass_QVLayoutsConfig>();
    // Set to something other than the default, so that the case without a stored value shows that
    // REGRestore itself brings in qvft_startportallayout.
    config->AutoFullScreenType = qvft_ever;
    config->REGRestore(CRG_FullSave);
    EXPECT_EQ(config->AutoFullScreenType, c.Expected) << c.Stored;
  }
}

TEST_F(QVLayoutsTest, ThumbPreviewsListTheChosenObjects) {
  auto catalogue = NewCatalogue();
  TSClass_QVLayoutFolder* folder = catalogue->LayoutFolders()->AddFolder(qvlft_folder, u"f", u"f");
  // With no objects chosen the text is empty, without a leading dash or line break.
  EXPECT_EQ(folder->GetThumbPreviewText(), String());
  catalogue->SOMObjects()->MakeResultFromObjectID(u"Demo", u"DEMO010001???000", false);
  catalogue->SOMObjects()->MakeResultFromObjectID(u"Demo", u"DEMO010002???000", false);
  auto* second = catalogue->SOMObjects()->GetObjects()->ObjectAt(1)->As<TSClass_SQResultObject>();
  // Five characters more than the preview shows: the 45 are cut to 40 and three dots are added.
  // The first object has no such name and is listed by its id. Each object stands on its own line
  // after " - ", with CR LF between the lines.
  second->SetVisName(String(45, u'x'));
  EXPECT_EQ(folder->GetThumbPreviewText(), u" - DEMO010001???000\r\n - " + String(40, u'x') + u"...");
  // objects from anything but an object-manager node are cleared
  catalogue->QVLayoutsHandleDataFromSOMObject(folder, true);
  EXPECT_EQ(catalogue->SOMObjects()->GetObjects()->Count(), 0);
  EXPECT_EQ(catalogue->ActiveNode, nullptr);
}

// The folder option is kept for the catalogue's user; the layouts of the
// folder are read at once either way.
TEST_F(QVLayoutsTest, AFolderNotCalculatedAtOnceStillReadsItsLayouts) {
  WriteLayout("late/A.SLO", u"Alpha");
  {
    // This folder serves only to write the option. It is stored in the settings under the source
    // name, so it outlives the object and applies to the root made below for the same source.
    auto folder = TS_Stavix::CreateRoot<TSClass_QVLayoutFolder>();
    folder->SourceName = PathOf("late");
    folder->SetImmediateCalculate(false);
  }
  auto catalogue = NewCatalogue();
  TSClass_QVLayoutFolder* root = catalogue->AddFolder(PathOf("late"));
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->ImmediateCalculate());
  TSClass_QVLayout* entry = EntryAt(*root, 0);
  ASSERT_NE(entry, nullptr);
  // An entry has no option of its own here and takes over that of its folder.
  EXPECT_FALSE(entry->ImmediateCalculate());
  ASSERT_TRUE(entry->SGraphic);
  EXPECT_TRUE(entry->SGraphicCalculated);
  EXPECT_EQ(entry->SGraphic->Description(), u"Alpha");
  EXPECT_EQ(entry->ExecuteGraphicLoader(nullptr), 0);
}

TEST_F(QVLayoutsTest, FolderOptionsAndTheDefaultList) {
  auto catalogue = NewCatalogue();
  // The source holds a colon, a backslash and a slash, because its name becomes part of a settings
  // key. Both separators are replaced by an underscore and the colon stays: "C:\\Lay/outs" is kept
  // under "C:_Lay_outs".
  TSClass_QVLayoutFolder* folder = catalogue->LayoutFolders()->AddFolder(qvlft_folder, u"C:\\Lay/outs", u"x");
  EXPECT_TRUE(folder->ImmediateCalculate());
  // Written past the object to show which key is used and that a number other than 0 counts as
  // true. The object reads the setting again on each question, so no refresh is needed.
  WriteRegInteger(kQVLayoutsRegKey, u"QVLayoutOptions\\FolderOptions\\C:_Lay_outs", u"ImmediateCalculate", 7);
  EXPECT_TRUE(folder->ImmediateCalculate());
  folder->SetImmediateCalculate(false);
  EXPECT_EQ(ReadRegInteger(kQVLayoutsRegKey, u"QVLayoutOptions\\FolderOptions\\C:_Lay_outs", u"ImmediateCalculate", -1),
            0);
  EXPECT_FALSE(folder->ImmediateCalculate());
  // an entry outside a catalogue calculates at once
  auto loose = TS_Stavix::CreateRoot<TSClass_QVLayout>();
  EXPECT_TRUE(loose->ImmediateCalculate());
  // The entry gets a working copy first, so what it lacks is a catalogue to take the objects from.
  // That is answered with an exception and not silently ignored.
  EXPECT_THROW(
      {
        loose->SGraphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
        loose->AssignQVSOMObjects(false);
      },
      EStavixError);

  // A new configuration takes the default list straight from the settings when it is created,
  // without a call of REGRestore.
  WriteRegString(kQVLayoutsRegKey, u"LayoutList", u"Default", u"/data/Default.sll");
  auto config = TS_Stavix::CreateRoot<TSClass_QVLayoutsConfig>();
  EXPECT_EQ(config->LayoutLists()->GetItems(), (std::vector<String>{u"/data/Default.sll"}));
}

// ----------------------------------------------------------------------------- favoured layouts

TEST_F(QVLayoutsTest, FavouredLayoutsSelectTheirStartLayout) {
  const String a = WriteLayout("tree/A.SLO", u"Alpha");
  const String b = WriteLayout("tree/B.SLO", u"Bravo");
  auto catalogue = NewCatalogue();
  catalogue->AddFolder(PathOf("tree"));
  auto set = TS_Stavix::CreateRoot<TSClass_FavouredLayouts>();
  set->AddLayout(a, String(), false);
  // The last argument marks the start layout. Bravo is second in the set and is still the one
  // selected below.
  set->AddLayout(b, String(), true);
  set->AddLayout(PathOf("tree/Missing.SLO"), String(), false);

  struct Case {
    QVLConfigAutoFullScreenType Mode;
    bool FullScreen;
  };
  for (const Case& c : {Case{qvft_never, false}, Case{qvft_ever, true}, Case{qvft_startlayout, true},
                        Case{qvft_startportallayout, false}}) {
    catalogue->Config()->AutoFullScreenType = c.Mode;
    std::vector<String> errors;
    // Starts with the opposite of the expected value, so a call that leaves the output untouched
    // fails the test.
    bool fullScreen = !c.FullScreen;
    catalogue->HandleFavouredLayouts(set.get(), errors, fullScreen);
    EXPECT_EQ(fullScreen, c.FullScreen) << int(c.Mode);
    EXPECT_TRUE(catalogue->ShowFavouredLayouts);
    // the missing file's error is collected once, when the set is taken
    EXPECT_EQ(errors.size(), c.Mode == qvft_never ? 1u : 0u);
    // The set has three layouts; the one whose file is missing gets no entry, and the other two
    // stay usable.
    ASSERT_EQ(catalogue->ActiveFavouredLayouts.size(), 2u);
    // The ident remembers which set is in use. Later rounds pass the same set, and its missing
    // file is not reported again.
    EXPECT_EQ(catalogue->LastFavouredLayouts, set->GetFullIdent());
    ASSERT_NE(catalogue->TreeSelected, nullptr);
    EXPECT_EQ(catalogue->TreeSelected->GetUserClassName(), u"Bravo");
  }
  EXPECT_EQ(catalogue->GetUserClassName(), GetMessage(1058));

  // without a set the catalogue shows its folders again
  std::vector<String> errors;
  bool fullScreen = true;
  catalogue->HandleFavouredLayouts(nullptr, errors, fullScreen);
  EXPECT_FALSE(fullScreen);
  EXPECT_FALSE(catalogue->ShowFavouredLayouts);
  EXPECT_TRUE(catalogue->ActiveFavouredLayouts.empty());
  EXPECT_TRUE(catalogue->LastFavouredLayouts.empty());
  // The favoured layouts are gone, so the selection falls back to the first root folder instead of
  // staying on Bravo.
  EXPECT_EQ(catalogue->TreeSelected, catalogue->LayoutFolders()->Folder(0));
  EXPECT_EQ(catalogue->GetUserClassName(), GetMessage(3511));
}

TEST_F(QVLayoutsTest, MapPrintFormatsAreMadeAndThumbnailedByLoaders) {
  struct Made {
    int32_t Width, Height;
    bool Landscape;
    String Name;
  };
  std::vector<Made> made;
  // Takes the place of the real preparation and notes what it is asked for. The services are
  // process-wide and the lambda refers to a local vector, so it is removed right after use.
  QVLayoutServices().PrepareFormatLayout = [&](TSClass_Graphic&, int32_t w, int32_t h, bool landscape,
                                               const String& name, const TEGISExtent*) {
    made.push_back({w, h, landscape, name});
  };
  auto catalogue = NewCatalogue();
  TOwnerThreadExecutor owner;
  catalogue->OwnerThread = &owner;
  catalogue->ShowEGISPrintLayouts = true;
  TSClass_QVLayoutFolder* folder = catalogue->LayoutFolders()->AddFolder(qvlft_folder, u"print", u"print");
  folder->AddEGISFormatLayouts(nullptr);
  QVLayoutServices().PrepareFormatLayout = nullptr;
  // Five paper formats, each upright and then across. Sizes are in tenths of a millimetre: A4
  // across is made[1] with 2970 by 2100, and made[8] is the fifth format upright, 8410 by 11890,
  // which is A0.
  ASSERT_EQ(made.size(), 10u);
  EXPECT_EQ(made[0].Name, u"A4 " + GetMessage(1052));
  EXPECT_EQ(made[1].Name, u"A4 " + GetMessage(1053));
  EXPECT_EQ((std::vector<int32_t>{made[1].Width, made[1].Height}), (std::vector<int32_t>{2970, 2100}));
  EXPECT_TRUE(made[1].Landscape);
  EXPECT_EQ((std::vector<int32_t>{made[8].Width, made[8].Height}), (std::vector<int32_t>{8410, 11890}));
  TSClass_QVLayout* a4 = EntryAt(*folder, 0);
  EXPECT_TRUE(a4->IsEGISPrintLayout());
  EXPECT_EQ(a4->GetFrameMainCaption(), GetMessage(4192));
  EXPECT_EQ(a4->GetUserClassName(), u"A4 " + GetMessage(1052));
  // not prepared: a loader makes the thumbnail
  EXPECT_EQ(a4->ExecuteGraphicLoader(nullptr), 2);
  // The thumbnail is made by a loader like any other, although these layouts have no file. The
  // entry is ready once its flag is set.
  owner.RunUntil([&] { return a4->SGraphicCalculated; });
  ASSERT_TRUE(a4->SGraphic);
  EXPECT_NE(a4->ThumbNeeded(), nullptr);
}

// ----------------------------------------------------------------------------- layout lists

class QVLayoutListsTest : public QVLayoutsTest {
 protected:
  static TSClass_Graphic* AddListLayout(TSClass_LayoutList& list, const String& description) {
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    layout->SetIsLayout(true);
    layout->SetDescription(description);
    // The list takes the layout over and the local pointer is empty afterwards, so the layout has
    // to be fetched again by the id it was given. The returned pointer belongs to the list.
    const int32_t id = list.AddLayout(std::move(layout));
    return list.GetLayoutByLListID(id, false);
  }
  // T must be the class the collection holds: the new object is made from T's class info and then
  // cast without a check. The ids are added in the order given, and the tree shows a report in
  // that order.
  template <class T>
  static T* AddNamed(TS_Stavix& collection, const String& name, const std::vector<uint32_t>& ids) {
    auto* group = static_cast<T*>(collection.AddClassToCollection(T::StaticClassInfo()));
    group->SetName(name);
    for (uint32_t id : ids) group->AddID(id);
    return group;
  }
  // A list with "Log" (id 1), "Profile" (2) and a second "Log" (3), report
  // "Logs" of 2 and 1, group "Pair" of 3 and 2.
  String WriteList(const std::string& name) {
    // Ids are given out from 1 in the order of adding, and the numbers used for the report and the
    // group below rely on that.
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    AddListLayout(*list, u"Log");
    AddListLayout(*list, u"Profile");
    AddListLayout(*list, u"Log");
    AddNamed<TSClass_LayoutReport>(*list->Reports(), u"Logs", {2, 1});
    AddNamed<TSClass_LayoutGroup>(*list->LayoutGroups(), u"Pair", {3, 2});
    fs::create_directories((dir_ / name).parent_path());
    list->SaveToFileExt(PathOf(name));
    return PathOf(name);
  }
  // Goes through a configuration of its own and the settings file, the way a user's settings would
  // arrive. It has to run before the catalogue is built from them.
  void Configure(const std::vector<String>& lists, const std::vector<String>& folders) {
    auto config = TS_Stavix::CreateRoot<TSClass_QVLayoutsConfig>();
    config->LayoutLists()->SetItems(lists);
    config->LayoutFolders()->SetItems(folders);
    config->REGSave(CRG_FullSave);
  }
};

TEST_F(QVLayoutListsTest, BuildingCollectsTheErrorsOfListsThatCannotBeRead) {
  const String good = WriteList("lists/Good.sll");
  WriteFileAtomic((dir_ / "lists/Bad.sll").string(), std::string("no layout list"));
  WriteLayout("tree/A.SLO", u"Alpha");
  // Four lists, of which one is usable: the first is not there, the second is damaged, and the
  // last has an extension that is not a list's. Of the two folders only "tree" exists.
  Configure({PathOf("lists/Missing.sll"), PathOf("lists/Bad.sll"), good, PathOf("lists/Other.txt")},
            {PathOf("tree"), PathOf("no-folder")});
  auto catalogue = NewCatalogue();
  std::vector<String> errors;
  catalogue->PrepareFromConfig(errors);
  // the missing list adds nothing and no error; the damaged one its error
  ASSERT_FALSE(errors.empty());
  bool namesBad = false;
  // The damaged list may give more than one line, so the lines are searched for its name instead
  // of comparing a fixed text.
  for (const String& line : errors) namesBad = namesBad || line.find(u"Bad.sll") != String::npos;
  EXPECT_TRUE(namesBad) << ToUtf8(errors.front());
  ASSERT_EQ(catalogue->LayoutFolders()->Count(), 2);
  EXPECT_EQ(catalogue->LayoutLists()->Count(), 1);
  TSClass_QVLayoutFolder* root = catalogue->LayoutFolders()->Folder(0);
  EXPECT_EQ(root->LayoutFolderType, qvlft_LayoutList);
  EXPECT_EQ(root->GetUserClassName(), u"Good");
  // The children of a list come in a fixed order: reports, then groups, then the folder with all
  // its layouts. The index numbers used further down depend on it.
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{u"Logs", u"Pair", GetMessage(3514)}));
  // The report was made with the ids 2 and 1 and keeps that order. It is not sorted by name,
  // unlike the folder of all layouts.
  EXPECT_EQ(ChildNames(*FolderAt(*root, 0)), (std::vector<String>{u"Profile", u"Log"}));
  // both layouts named "Log" are in the all-layouts folder, sorted by name
  EXPECT_EQ(ChildNames(*FolderAt(*root, 2)), (std::vector<String>{u"Log", u"Log", u"Profile"}));
  EXPECT_EQ(catalogue->LayoutCount, 4 + 1);  // report and group entries, then the folder's file
  EXPECT_EQ(catalogue->LayoutFolders()->Folder(1)->SourceName, PathOf("tree"));

  // the first of the two "Log" layouts
  TSClass_QVLayoutFolder* report = nullptr;
  // Neither the prefix nor the name depends on case. Without a list in the address the lists of
  // the catalogue are searched. The report stays null, because the address names a layout.
  TSClass_QVLayout* log = catalogue->COMLayoutNeeded(u"layout:LOG", false, &report);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(report, nullptr);
  EXPECT_EQ(log->LayoutListID, 1);
  EXPECT_EQ(log->GetCOMParameter(), u"LAYOUT:Log|" + good);
  // A layout of a list has no file of its own. It is addressed by its name and the list's file,
  // and code that needs a path has to expect an empty one.
  EXPECT_EQ(log->LayoutFileName(), String());
  ASSERT_TRUE(log->SGraphic);
  EXPECT_EQ(log->SGraphic->QVLayoutList, catalogue->LayoutLists()->LayoutList(0));
  // The address of a report gives its first layout, here id 2, and hands out the report's folder
  // through the last argument.
  TSClass_QVLayout* first = catalogue->COMLayoutNeeded(u"REPORT:Logs|" + good, false, &report);
  EXPECT_EQ(report, FolderAt(*root, 0));
  EXPECT_EQ(first->LayoutListID, 2);
  EXPECT_EQ(first->GetCOMParameter(), u"REPORT:Logs|" + good);
  EXPECT_EQ(StavixErrorOf([&] { catalogue->COMLayoutNeeded(u"LAYOUT:Nope|" + good, false, nullptr); }),
            kQVMsgNotInLayoutList);
  // "Pair" exists in the list, but as a group. A "REPORT:" address does not find groups.
  EXPECT_EQ(StavixErrorOf([&] { catalogue->COMLayoutNeeded(u"REPORT:Pair", false, nullptr); }), kQVMsgNotInLayoutList);

  // a jump from a list layout goes to the list's layout of that name
  EXPECT_EQ(catalogue->PortalLayoutNeeded(*first, u"Profile")->LayoutListID, 2);
  EXPECT_EQ(StavixErrorOf([&] { catalogue->PortalLayoutNeeded(*first, u"Nope"); }), kQVMsgFileNotOpened);

  // the last layout is remembered with its list and group and found again
  // when the catalogue is built anew
  TSClass_QVLayout* inGroup = EntryAt(*FolderAt(*root, 1), 1);
  ASSERT_EQ(inGroup->GetUserClassName(), u"Profile");
  // "Profile" stands in the report, in the group and among all layouts. The parent "GROUP:Pair" is
  // what lets the rebuilt catalogue pick the right one of the three.
  catalogue->Config()->MerkeLastLayout(inGroup);
  EXPECT_EQ(catalogue->Config()->LastLayoutList, good);
  EXPECT_EQ(catalogue->Config()->LastLayoutParent, u"GROUP:Pair");
  EXPECT_EQ(catalogue->Config()->LastLayout, u"Profile");
  errors.clear();
  // Builds the tree again, so the entries and folders fetched before must not be used any more.
  // The last layout is looked up anew by its names.
  catalogue->RefreshFromConfig(errors);
  TSClass_QVLayout* last = catalogue->Config()->LastLayoutObject;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->ParentFolder()->FolderName(), u"Pair");
  EXPECT_EQ(last->LayoutListID, 2);
  // the configured lists are kept by the refresh's save
  EXPECT_EQ(catalogue->Config()->LayoutLists()->LineCount(), 4);
}

TEST_F(QVLayoutListsTest, AReportOfAListNotYetShownAddsTheListAtRunTime) {
  const String list = WriteList("lists/Later.sll");
  auto catalogue = NewCatalogue();
  TSClass_QVLayoutFolder* report = nullptr;
  // The report is asked for as "logs" and the list is not in the catalogue yet. The call loads the
  // list, adds its root and then finds the report, whose folder keeps its own spelling "Logs".
  TSClass_QVLayout* entry = catalogue->COMLayoutNeeded(u"REPORT:logs|" + list, true, &report);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(catalogue->TreeRefreshCount, 1);
  ASSERT_EQ(catalogue->LayoutFolders()->Count(), 1);
  EXPECT_EQ(catalogue->LayoutFolders()->Folder(0)->SourceName, list);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->FolderName(), u"Logs");
  EXPECT_EQ(entry->ParentFolder(), report);
  EXPECT_EQ(entry->GetUserClassName(), u"Profile");
  EXPECT_TRUE(entry->SGraphicCalculated);
  // asked again, the list is not added twice
  EXPECT_EQ(catalogue->COMLayoutNeeded(u"REPORT:Logs|" + list, true, nullptr), entry);
  EXPECT_EQ(catalogue->LayoutFolders()->Count(), 1);

  // Takes away the root and also the loaded list behind it; the entry and the report found above
  // are gone with them.
  catalogue->DeleteRunTimeFolder(qvlft_LayoutList, list);
  EXPECT_EQ(catalogue->LayoutFolders()->Count(), 0);
  EXPECT_EQ(catalogue->LayoutLists()->Count(), 0);
}

// A list or folder added at run time prepares every layout of the
// catalogue again: a layout changed on disk meanwhile shows its new state.
TEST_F(QVLayoutListsTest, AFolderAddedAtRunTimePreparesAllLayouts) {
  const String list = WriteList("lists/More.sll");
  WriteLayout("more/B.SLO", u"Bravo");
  struct Case {
    TQVLayoutFolderType Type;
    String Name;
  } cases[] = {{qvlft_LayoutList, list}, {qvlft_folder, PathOf("more")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    // Needed in each round: the round before has left "Alpha 2" in the file, and the new catalogue
    // must start with the old description.
    WriteLayout("tree/A.SLO", u"Alpha");
    auto catalogue = NewCatalogue();
    catalogue->AddFolder(PathOf("tree"));
    // The file changes after the catalogue has read it. Nothing tells the catalogue, so the entry
    // keeps showing "Alpha" until the layouts are prepared again.
    WriteLayout("tree/A.SLO", u"Alpha 2");
    ASSERT_NE(catalogue->AddRunTimeFolder(c.Type, c.Name), nullptr);
    ASSERT_EQ(catalogue->LayoutFolders()->Count(), 2);
    TSClass_QVLayoutFolder* tree = catalogue->FindARootFolder(qvlft_folder, PathOf("tree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(EntryAt(*tree, 0)->GetUserClassName(), u"Alpha 2");
  }
}

TEST_F(QVLayoutListsTest, WorkSavedOnAListLayoutReachesTheFileAndTheOtherEntries) {
  const String file = WriteList("lists/Work.sll");
  auto catalogue = NewCatalogue();
  catalogue->AddRunTimeFolder(qvlft_LayoutList, file);
  TSClass_QVLayoutFolder* root = catalogue->LayoutFolders()->Folder(0);
  // "Profile" stands in the report, the group and the all-layouts folder
  TSClass_QVLayout* inReport = EntryAt(*FolderAt(*root, 0), 0);
  TSClass_QVLayout* inGroup = EntryAt(*FolderAt(*root, 1), 1);
  // Two entries with one layout behind them: the id 2 is what links them, and saving through one
  // has to reach the other.
  ASSERT_EQ(inReport->LayoutListID, 2);
  ASSERT_EQ(inGroup->LayoutListID, 2);

  // Work is done on a copy; the entry's own working copy changes only when the work is saved.
  auto work = inReport->SGraphic->GetCopyOfGraphic(true, false);
  work->SetDescription(u"Profile 2");
  // Set by hand so that the check after saving shows that SaveQVWork resets it on the work copy.
  work->IsChangedGraph = true;
  inReport->SaveQVWork(*work, true);
  EXPECT_FALSE(work->IsChangedGraph);
  EXPECT_EQ(inReport->GetUserClassName(), u"Profile 2");
  EXPECT_TRUE(inReport->SGraphic->IsQuickLayout());
  EXPECT_EQ(inGroup->GetUserClassName(), u"Profile 2");

  // Read into a separate list, so the check sees what is in the file and not what the catalogue
  // holds in memory.
  auto back = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  back->LoadFromFile(file);
  ASSERT_NE(back->GetLayoutByLListID(2, false), nullptr);
  EXPECT_EQ(back->GetLayoutByLListID(2, false)->Description(), u"Profile 2");

  // saved under a new name: a new layout of the list in the all-layouts folder
  TSClass_QVLayout* copy = inReport->SaveQVWorkAs(*work, u"Profile copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ParentFolder(), FolderAt(*root, 2));
  // The list had the ids 1 to 3, so the new layout gets 4. The original with id 2 stays in place,
  // and the file holds four layouts afterwards.
  EXPECT_EQ(copy->LayoutListID, 4);
  // Tells whether a name is already taken, without regard to case, so that "profile COPY" is
  // recognised as the layout just saved.
  EXPECT_TRUE(inReport->HasSaveAsNewName(u"profile COPY"));
  EXPECT_EQ(catalogue->Config()->LastLayoutObject, copy);
  // The folder of all layouts is neither a report nor a group, so there is no parent to remember
  // and the name alone has to do.
  EXPECT_EQ(catalogue->Config()->LastLayoutParent, String());
  EXPECT_EQ(catalogue->Config()->LastLayout, u"Profile copy");
  back->LoadFromFile(file);
  EXPECT_EQ(back->LayoutCount(), 4);
}

TEST_F(QVLayoutListsTest, WorkSavedOnAFileReplacesItAndANewNameMakesANewFile) {
  const String a = WriteLayout("tree/A.SLO", u"Alpha");
  auto catalogue = NewCatalogue();
  TSClass_QVLayoutFolder* root = catalogue->AddFolder(PathOf("tree"));
  TSClass_QVLayout* alpha = EntryAt(*root, 0);
  auto work = alpha->SGraphic->GetCopyOfGraphic(true, false);
  work->SetDescription(u"Alpha 2");
  alpha->SaveQVWork(*work, true);
  // A fresh object reads the file again, which shows that the saved description is on disk.
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(a);
  EXPECT_EQ(back->Description(), u"Alpha 2");
  EXPECT_EQ(alpha->GetUserClassName(), u"Alpha 2");

  // Characters that do not belong in a file name become underscores, and the result lies next to
  // the source layout: "a/b:c" gives "a_b_c.SLO" in the same folder.
  EXPECT_EQ(alpha->GetSaveAsNewFileName(u"a/b:c"), PathOf("tree/a_b_c.SLO"));
  TSClass_QVLayout* copy = alpha->SaveQVWorkAs(*work, u"New.One");
  ASSERT_NE(copy, nullptr);
  // The dot is replaced as well, so that it cannot be taken for the start of an extension. Just
  // the file name changes; the caption below is still "New.One".
  EXPECT_EQ(copy->FileName, PathOf("tree/New_One.SLO"));
  EXPECT_TRUE(fs::exists(dir_ / "tree/New_One.SLO"));
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{u"Alpha 2", u"New.One"}));
  // A layout with a file of its own is remembered by its full path, and the list stays empty. That
  // is how it differs from a layout of a list, which is remembered by name.
  EXPECT_EQ(catalogue->Config()->LastLayout, PathOf("tree/New_One.SLO"));
  EXPECT_EQ(catalogue->Config()->LastLayoutList, String());

  // the remembered layout is found again when the catalogue is built anew
  std::vector<String> errors;
  // The rebuild goes by the configuration, so the folder has to stand there; otherwise the
  // remembered file would not be in the new tree.
  catalogue->Config()->LayoutFolders()->SetItems({PathOf("tree")});
  catalogue->Config()->LayoutLists()->SetItems({});
  catalogue->RefreshFromConfig(errors);
  ASSERT_NE(catalogue->Config()->LastLayoutObject, nullptr);
  EXPECT_EQ(catalogue->Config()->LastLayoutObject->FileName, PathOf("tree/New_One.SLO"));
  catalogue->CheckSelectDefaultNode();
  EXPECT_EQ(catalogue->TreeSelected, catalogue->Config()->LastLayoutObject);
}

TEST_F(QVLayoutListsTest, ReferenceListsShowTheirReportsOverTheirFiles) {
  WriteLayout("refs/A.SLO", u"Alpha");
  WriteLayout("refs/B.SLO", u"Bravo");
  auto refs = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  // Adds a reference to a layout file, named relative to the folder of the list. As in AddNamed,
  // the cast relies on the collection making the class it is asked for.
  const auto addReference = [&](const String& file, uint16_t id) {
    auto* reference = static_cast<TSClass_LayoutReference*>(
        refs->LayoutReferences()->AddClassToCollection(TSClass_LayoutReference::StaticClassInfo()));
    reference->SetRelativeFileName(file);
    reference->SetID(id);
  };
  // ids out of order: the report finds its references by id
  addReference(u"B.SLO", 2);
  addReference(u"A.SLO", 1);
  addReference(u"Missing.SLO", 3);
  // The ids are in yet another order than the references, and 3 belongs to a file that does not
  // exist.
  AddNamed<TSClass_LayoutReport>(*refs->LayoutReports(), u"Both", {1, 3, 2});
  refs->SaveToFile(PathOf("refs/Refs.Slc"));

  auto catalogue = NewCatalogue();
  catalogue->AddLayoutList(PathOf("refs/Refs.Slc"), true);
  ASSERT_EQ(catalogue->LayoutFolders()->Count(), 1);
  TSClass_QVLayoutFolder* root = catalogue->LayoutFolders()->Folder(0);
  EXPECT_EQ(root->GetUserClassName(), u"Refs");
  // Counted before the layouts are read, so the reference to the missing file is still among the
  // three.
  EXPECT_EQ(catalogue->LayoutCount, 3);
  // Reads the referenced files. The entry for the missing one drops out, which leaves Alpha and
  // Bravo in the order of the report.
  catalogue->PrepareAllLayouts();
  TSClass_QVLayoutFolder* both = FolderAt(*root, 0);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(ChildNames(*both), (std::vector<String>{u"Alpha", u"Bravo"}));
  EXPECT_EQ(EntryAt(*both, 0)->LayoutListID, 1);
  EXPECT_EQ(EntryAt(*both, 1)->LayoutListID, 0);
  EXPECT_EQ(EntryAt(*both, 0)->GetCOMParameter(), u"REPORT:Both|" + PathOf("refs/Refs.Slc"));
  // a plain extension other than a list's adds nothing
  catalogue->AddLayoutList(PathOf("refs/A.SLO"), true);
  EXPECT_EQ(catalogue->LayoutFolders()->Count(), 1);
}

}  // namespace
}  // namespace stavix
