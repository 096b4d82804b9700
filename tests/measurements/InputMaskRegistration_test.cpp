// The input-mask registration MSKREG.SYS: its file, loading masks on demand,
// choosing the edit mask, user rights and the mask lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/EStavixError.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringList.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/TS_InputMaskRegistration.h"
#include "measurements/TS_Mask.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

using MT = TStavixMaskType;

// Each test gets a fresh registration working on a temporary folder. A mask is a registration
// item, an entry in one or more table lists and, usually, a file named after its descriptor with
// the ending .SBM.
class InputMaskRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClassTables();
    AddMeasurementInputMaskClasses();
    // The process id keeps test processes running side by side apart. Tests of one process share
    // the path, so TearDown has to empty it.
    dir_ = fs::temp_directory_path() / ("stavix-mskreg-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The trailing slash is needed because file names are appended directly: folder_ + LAY1 +
    // .SBM.
    folder_ = FromUtf8(dir_.string() + "/");
    reg_ = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
    reg_->MaskFolder = folder_;
    SetMaskEditDimension(0);
  }
  void TearDown() override {
    // Some tests load the global registration, which would otherwise carry over into the next
    // test.
    FreeGlobalInputMaskRegistration();
    std::error_code ec;
    // The form with an error code does not throw, so a folder that cannot be removed does not end
    // the test run.
    fs::remove_all(dir_, ec);
  }

  // Registers a mask (and writes its file unless told) under a table.
  void Mask(const String& table, const String& descriptor, MT type, bool primary = false, bool write = true,
            const String& categories = String()) {
    // Listing comes before the check for an existing item: the same mask may stand under several
    // tables but has one item and one file. Calling this for BHHEAD and BOREHOLE with H1 gives two
    // lists and one item.
    reg_->AddToMaskLists(table, descriptor);
    if (reg_->GetRegistrationItemByDescriptor(descriptor)) return;
    auto* item = static_cast<TSClass_InputMaskRegistrationItem*>(
        reg_->RegistrationItems()->AddClassToCollection(TSClass_InputMaskRegistrationItem::StaticClassInfo()));
    item->SetDescriptor(descriptor);
    item->SetDisplayNameCLDefault(u"Mask " + descriptor);
    item->SetMaskType(type);
    item->SetIsPrimaryMask(primary);
    // Without a file the mask is registered yet cannot be loaded, which several tests rely on.
    if (!write) return;
    auto m = TS_Stavix::CreateRoot<TSClass_Mask>();
    // The stored descriptor differs from the file name on purpose, so a test can see that loading
    // replaces it.
    m->SetDescriptor(u"stored name");
    // Differs from the display name of the item, Mask plus descriptor, so that a test can tell
    // which of the two was returned.
    m->SetName(u"Name of " + descriptor);
    m->SetMaskCategories(categories);
    m->SaveStavixClassToFile(ToUtf8(folder_ + descriptor + u".SBM"));
  }
  std::vector<String> Names(StringView search, MT type, const String& category = String()) {
    // The old entry must be gone from the result, which shows that the list is replaced and not
    // extended.
    std::vector<String> list{u"old"};
    reg_->GetMaskNames(search, type, category, list);
    return list;
  }

  fs::path dir_;
  String folder_;
  StavixPtr<TSClass_InputMaskRegistration> reg_;
};

TEST_F(InputMaskRegistrationTest, TheFileRoundTripsWithItsHeaderAndSavedCopies) {
  Mask(u"BHHEAD", u"HEAD1", MT::smaskt_GeneralData, true);
  Mask(u"BHLAYERS", u"LAY1", MT::smaskt_LayerData);
  reg_->SaveInputMaskRegistration(folder_);
  std::ifstream in(dir_ / "MSKREG.SYS", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header takes 4 bytes, 15 for the identity and 2 more, 21 in all; the indexes below are
  // valid only beyond this check.
  ASSERT_GT(bytes.size(), 21u);
  // Low byte first: 0x23 is 35 and 0x08 shifted by 8 is 2048, together 2083.
  EXPECT_EQ(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8), 2083);
  EXPECT_EQ(bytes.substr(4, 15), "Stavix20-MSKREG");
  // These two bytes follow the identity. The test for damaged files puts 3 in place of this 2 for
  // its newer file.
  EXPECT_EQ(bytes[19], 2);
  EXPECT_EQ(bytes[20], 0);

  // This registration is not given a mask folder; it has to take it from the path of the file it
  // loads.
  auto back = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  // The service is a replaceable function, so it is checked for being set before it is called.
  ASSERT_TRUE(bool(ModelServices().LoadInputMaskRegistration));
  ModelServices().LoadInputMaskRegistration(*back, (dir_ / "MSKREG.SYS").string());
  ASSERT_EQ(back->RegistrationItems()->Count(), 2);
  EXPECT_TRUE(back->GetRegistrationItemByDescriptor(u"head1")->IsPrimaryMask());
  EXPECT_EQ(back->GetRegistrationItemByDescriptor(u"LAY1")->GetMaskType(), MT::smaskt_LayerData);
  // The way back from a mask to the table that lists it; the descriptor is compared without regard
  // to case.
  EXPECT_EQ(back->FindMaskLink(u"lay1"), u"BHLAYERS");
  // Loading fills the saved copies too, although this object has saved nothing itself.
  EXPECT_EQ(back->SavedRegistrationItems()->Count(), 2);
  EXPECT_EQ(back->SavedMaskLists()->Count(), 2);
  // the masks are found beside the file
  EXPECT_NE(back->LoadStavixMask(u"HEAD1"), nullptr);
}

TEST_F(InputMaskRegistrationTest, ADamagedFileRaisesTheLoadersMessage) {
  // The bytes follow the layout of the real header: two bytes, the length of the identity in two
  // bytes, the identity, then two more. 15 is the length of Stavix20-MSKREG and 13 that of
  // Stavix20-MASK. Explicit lengths are given because a zero byte would end a plain literal.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {{"empty", ""},
               {"other identity", std::string("\x16\x08\x0d", 3) + std::string(1, '\0') + "Stavix20-MASK" +
                                      std::string("\x06\x00", 2)},
               {"newer", std::string("\x23\x08\x0f", 3) + std::string(1, '\0') + "Stavix20-MSKREG" +
                             std::string("\x03\x00", 2)},
               {"cut", std::string("\x23\x08\x0f", 3) + std::string(1, '\0') + "Stavix20-MSKREG" +
                           std::string("\x02\x00\x01\x02", 4)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(dir_ / "MSKREG.SYS", std::ios::binary | std::ios::trunc) << c.Bytes;
    auto r = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
    try {
      r->LoadStavixClassFromFile((dir_ / "MSKREG.SYS").string());
      // Reached only when nothing was thrown, which counts as a failure too.
      ADD_FAILURE() << "loaded";
    } catch (const EStavixError& e) {
      EXPECT_NE(std::string(e.what()).find("MSKREG.SYS"), std::string::npos) << e.what();
    }
  }
  // the global registration: nothing stays after a failed start
  EXPECT_THROW(LoadGlobalInputMaskRegistration(folder_), EStavixError);
  // The cut file of the last case still lies in the folder and makes the global load fail; no
  // half-loaded registration may remain.
  EXPECT_EQ(GlobalInputMaskRegistration(), nullptr);
}

TEST_F(InputMaskRegistrationTest, LoadingAMaskFailsCleanlyAndSetsItsKindAndDescriptor) {
  Mask(u"BHLAYERS", u"LAY1", MT::smaskt_LayerData);
  Mask(u"BHLAYERS", u"GONE", MT::smaskt_LayerData, false, false);
  // The kind given here is noted in the mask and also selects which last used mask is updated.
  TSClass_Mask* m = reg_->TryLoadStavixMask(MT::smaskt_LayerData, u"LAY1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Descriptor(), u"LAY1");  // whatever the file held
  EXPECT_EQ(m->MaskType, MT::smaskt_LayerData);
  // The mask is already in memory, so the same object comes back, whatever the case of the name.
  EXPECT_EQ(reg_->LoadStavixMask(u"lay1"), m);
  // This is the name kept in the mask itself, not the display name of its registration item, which
  // would be Mask LAY1.
  EXPECT_EQ(reg_->GetCurrentMaskDisplayName(MT::smaskt_LayerData), u"Name of LAY1");
  // GONE is registered without a file, two names carry a path and the last is empty. Each failure
  // must leave the last used mask as it was.
  for (const char16_t* bad : {u"GONE", u"../LAY1", u"sub/LAY1", u""}) {
    SCOPED_TRACE(ToUtf8(bad));
    EXPECT_THROW(reg_->TryLoadStavixMask(MT::smaskt_LayerData, bad), EStavixError);
    EXPECT_EQ(reg_->LastUsedMask(MT::smaskt_LayerData), u"LAY1");
    EXPECT_EQ(reg_->FindLoadStavixMask(bad), nullptr);
  }
  // Unloading drops the mask from memory but not its registration; the display name is empty
  // because it came from the loaded mask.
  reg_->UnloadStavixMask(u"LAY1");
  EXPECT_EQ(reg_->FindLoadStavixMask(u"LAY1"), nullptr);
  EXPECT_TRUE(reg_->GetCurrentMaskDisplayName(MT::smaskt_LayerData).empty());
}

TEST_F(InputMaskRegistrationTest, ThePrimaryMaskIsTheFirstPrimaryThatLoads) {
  // H1 comes first but is not primary, and L1 is primary but of another kind, so only H2 fits.
  Mask(u"BHHEAD", u"H1", MT::smaskt_GeneralData);
  Mask(u"BHHEAD", u"H2", MT::smaskt_GeneralData, true);
  Mask(u"BHHEAD", u"L1", MT::smaskt_LayerData, true);
  TSClass_Mask* m = reg_->PreparePrimaryMask(u"BHHEAD", MT::smaskt_GeneralData, String());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Descriptor(), u"H2");
  EXPECT_EQ(reg_->LastUsedMask(MT::smaskt_GeneralData), u"H2");
  // The mask has to leave memory before its file is removed, or the loaded one could still be
  // answered.
  reg_->UnloadStavixMask(u"H2");
  fs::remove(dir_ / "H2.SBM");
  // H1 still has its file, yet a mask that is not primary is no substitute.
  EXPECT_EQ(reg_->PreparePrimaryMask(u"BHHEAD", MT::smaskt_GeneralData, String()), nullptr);
}

TEST_F(InputMaskRegistrationTest, MaskNamesFilterByKindAndCategoryAndKeepInspectedMasksLoaded) {
  Mask(u"BHHEAD", u"H1", MT::smaskt_GeneralData, false, true, u"Drilling");
  Mask(u"BHHEAD", u"H2", MT::smaskt_GeneralData, false, true, u"Lab,Field");
  Mask(u"BHHEAD", u"H3", MT::smaskt_GeneralData, false, false);  // no file: skipped silently
  Mask(u"BHHEAD", u"L1", MT::smaskt_LayerData);
  // A table without a list still clears the entries passed in.
  EXPECT_TRUE(Names(u"NOLIST", MT::smaskt_GeneralData).empty());
  // The table is found in either case of letters. Without a category no file is read, so H3 is
  // listed although it has none, and L1 drops out by its kind.
  EXPECT_EQ(Names(u"bhhead", MT::smaskt_GeneralData),
            (std::vector<String>{u"Mask H1 [H1]", u"Mask H2 [H2]", u"Mask H3 [H3]"}));
  EXPECT_EQ(reg_->FindLoadStavixMask(u"H1"), nullptr);  // no category: nothing loads
  // The categories of a mask are parted by commas and compared without regard to case: lab matches
  // the first part of Lab,Field.
  EXPECT_EQ(Names(u"BHHEAD", MT::smaskt_GeneralData, u"lab"), (std::vector<String>{u"Mask H2 [H2]"}));
  // H1 did not match, but it had to be loaded to read its categories, and it stays loaded.
  EXPECT_NE(reg_->FindLoadStavixMask(u"H1"), nullptr);
  EXPECT_NE(reg_->FindLoadStavixMask(u"H2"), nullptr);
  // The last pair of brackets counts, so a display name may contain brackets of its own.
  EXPECT_EQ(MaskDescriptorOfEntry(u"Mask [x] [H2]"), u"H2");
}

TEST_F(InputMaskRegistrationTest, TheEditMaskChooserFollowsItsSteps) {
  Mask(u"BHHEAD", u"ONLY", MT::smaskt_GeneralData);
  // An output of the chooser: it tells whether the caller now has to deal with another mask than
  // before.
  bool changed = false;
  // step 8: not loaded, not remembered, no dialog: the first mask loads
  TSClass_Mask* m = reg_->LoadStavixEditMask(u"BHHEAD", MT::smaskt_GeneralData, {}, changed);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(changed);
  // Choosing records the mask twice, as the last used one of its kind and as the remembered one of
  // its table.
  EXPECT_EQ(reg_->LastUsedMask(MT::smaskt_GeneralData), u"ONLY");
  EXPECT_EQ(reg_->GetIniMask(u"BHHEAD", MT::smaskt_GeneralData), u"ONLY");
  // step 6: the same mask, now loaded and last used
  EXPECT_EQ(reg_->LoadStavixEditMask(u"BHHEAD", MT::smaskt_GeneralData, {}, changed), m);
  EXPECT_FALSE(changed);
  // a forced dialog without a handler: nil, yet changed
  EXPECT_EQ(reg_->LoadStavixEditMask(u"BHHEAD", MT::smaskt_GeneralData,
                                     {TMaskSelectionOption::mslop_ShowDialog}, changed),
            nullptr);
  EXPECT_TRUE(changed);
  // With a dialog forced and no handler to show it, nothing can be selected, and a loaded mask
  // does not count as an answer.
  EXPECT_FALSE(reg_->SelectNewStavixEditMask(u"BHHEAD", MT::smaskt_GeneralData, changed, true));
  // allowing a dialog still answers the last used mask first
  EXPECT_TRUE(reg_->SelectNewStavixEditMask(u"BHHEAD", MT::smaskt_GeneralData, changed, false));
  EXPECT_FALSE(changed);
  // a table without masks gives nil
  EXPECT_EQ(reg_->LoadStavixEditMask(u"OTHER", MT::smaskt_GeneralData, {}, changed), nullptr);
}

TEST_F(InputMaskRegistrationTest, TheChooserOffersTheSortedNamesToTheDialogWithTheCategoryName) {
  // Registered in the order B2, A1, so the offered names show whether they were sorted.
  Mask(u"T", u"B2", MT::smaskt_GeneralData);
  Mask(u"T", u"A1", MT::smaskt_GeneralData);
  // The empty category means no filter, while the name is only passed on for the dialog to show.
  reg_->OnGetInputCategory = [](TSClass_InputMaskRegistration&, String& c, String& n) {
    c.clear();
    n = u"Everything";
  };
  std::vector<String> offered;
  String categoryName;
  // Stands in for the dialog and picks the last name. From Mask B2 [B2] it takes the descriptor B2
  // and loads it through the registration it was handed.
  reg_->OnSelectInputMask = [&](TSClass_InputMaskRegistration& r, const std::vector<String>& names, MT type,
                                const String& name) {
    EXPECT_EQ(type, MT::smaskt_GeneralData);
    offered = names;
    categoryName = name;
    return r.LoadStavixMask(MaskDescriptorOfEntry(names.back()));
  };
  bool changed = false;
  // Nothing is loaded or remembered yet, so allowing the dialog is enough to reach it.
  TSClass_Mask* m = reg_->LoadStavixEditMask(u"T", MT::smaskt_GeneralData, {TMaskSelectionOption::mslop_AllowDialog},
                                             changed);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Descriptor(), u"B2");
  EXPECT_EQ(offered, (std::vector<String>{u"Mask A1 [A1]", u"Mask B2 [B2]"}));
  EXPECT_EQ(categoryName, u"Everything");
  EXPECT_TRUE(changed);
}

TEST_F(InputMaskRegistrationTest, SubLayerMasksAreRememberedApartFromLayerMasks) {
  Mask(u"BHLAYERS", u"L1", MT::smaskt_LayerData);
  Mask(u"BHLAYERS", u"S1", MT::smaskt_SubLayerData);
  // Both calls use the same table, so only the kind can keep the two remembered masks apart.
  reg_->LoadStavixEditMask(u"BHLAYERS", MT::smaskt_LayerData, {});
  reg_->LoadStavixEditMask(u"BHLAYERS", MT::smaskt_SubLayerData, {});
  EXPECT_EQ(reg_->GetIniMask(u"BHLAYERS", MT::smaskt_LayerData), u"L1");
  EXPECT_EQ(reg_->GetIniMask(u"BHLAYERS", MT::smaskt_SubLayerData), u"S1");
  // An empty descriptor forgets the remembered mask of this kind and leaves the other alone.
  reg_->PutIniMask(u"BHLAYERS", String(), MT::smaskt_SubLayerData);
  EXPECT_TRUE(reg_->GetIniMask(u"BHLAYERS", MT::smaskt_SubLayerData).empty());
  EXPECT_EQ(reg_->GetIniMask(u"BHLAYERS", MT::smaskt_LayerData), u"L1");
}

TEST_F(InputMaskRegistrationTest, RightsHideAndShowMasksBySelector) {
  // HEAD1 stands in two lists but has one item, so hiding it has to reach both lists.
  Mask(u"BHHEAD", u"HEAD1", MT::smaskt_GeneralData);
  Mask(u"WLHEAD", u"HEAD1", MT::smaskt_GeneralData);
  Mask(u"BHHEAD", u"HEAD2", MT::smaskt_GeneralData);
  // The rights below work against this saved state: a hidden mask can come back only because a
  // copy of it was kept.
  reg_->SaveRegistration();
  // Each right is a type number, a selector and a text of descriptor=value. Only the first entry
  // takes effect: it has type 4, a descriptor and an integer, and 0 hides the mask. The last has
  // an empty descriptor and names no mask.
  std::vector<TMaskUserRight> hide{{4, u"ENGINEER", u"head1=0"},
                                   {4, u"ENGINEER", u"HEAD2=x"},  // no integer: ignored
                                   {3, u"ENGINEER", u"HEAD2=0"},  // another type
                                   {4, u"ENGINEER", u"=0"}};
  // The selector is compared without regard to case, as is the descriptor head1 in the right.
  reg_->SetUserRights(hide, u"engineer");
  EXPECT_EQ(reg_->GetRegistrationItemByDescriptor(u"HEAD1"), nullptr);
  EXPECT_FALSE(reg_->InputMaskListHasItem(u"BHHEAD", u"HEAD1"));
  EXPECT_FALSE(reg_->InputMaskListHasItem(u"WLHEAD", u"HEAD1"));
  EXPECT_TRUE(reg_->InputMaskListHasItem(u"BHHEAD", u"HEAD2"));
  // The value 1 shows the mask again, and it returns to both of its lists, not just to the items.
  reg_->SetUserRights({{4, u"ADMIN", u"HEAD1=1"}}, u"ADMIN");
  EXPECT_NE(reg_->GetRegistrationItemByDescriptor(u"HEAD1"), nullptr);
  EXPECT_TRUE(reg_->InputMaskListHasItem(u"BHHEAD", u"HEAD1"));
  EXPECT_TRUE(reg_->InputMaskListHasItem(u"WLHEAD", u"HEAD1"));
  // an empty selector starts from the saved state
  reg_->SetUserRights(hide, u"engineer");
  reg_->SetUserRights({}, u"");
  // HEAD1 and HEAD2 make 2; the hidden mask is back although no right shows it.
  EXPECT_EQ(reg_->RegistrationItems()->Count(), 2);
}

TEST_F(InputMaskRegistrationTest, DeletingTheLastMaskOfATableRemovesItsList) {
  Mask(u"BHHEAD", u"H1", MT::smaskt_GeneralData, false, false);
  reg_->AddToMaskLists(u"BHHEAD", u"H1");  // once only
  EXPECT_TRUE(reg_->InputMaskListHasItem(u"BHHEAD", u"H1"));
  EXPECT_FALSE(reg_->InputMaskListHasItem(u"bhhead", u"H1"));  // the list's name counts exactly
  // The mask was added twice, so this single deletion empties the list only if the second call
  // added no duplicate. An empty list is removed as a whole.
  reg_->DeleteFromMaskLists(u"BHHEAD", u"H1");
  EXPECT_FALSE(reg_->InputMaskListHasItem(u"BHHEAD", u"H1"));
  EXPECT_EQ(reg_->FindMaskList(u"BHHEAD"), nullptr);
}

TEST_F(InputMaskRegistrationTest, GridAndDecimalLookupsSwallowMissingMasks) {
  Mask(u"GRID", u"G1", MT::smaskt_GridData, false, false);
  // G1 is listed but has no file, and NONE has no list at all. Both end in a null pointer, where
  // TryLoadStavixMask would throw for a missing file.
  EXPECT_EQ(reg_->TryLoadGridMask(u"GRID"), nullptr);
  EXPECT_EQ(reg_->TryLoadGridMask(u"NONE"), nullptr);
  // Built by hand because the masks written by the helper have no pages. The file is written
  // first, and the mask is then registered with writing turned off so that it is not replaced.
  auto m = TS_Stavix::CreateRoot<TSClass_Mask>();
  auto* page =
      static_cast<TSClass_MaskPage*>(m->MaskPages()->AddClassToCollection(TSClass_MaskPage::StaticClassInfo()));
  auto* e = static_cast<TSClass_MaskItem_Edit*>(
      page->MaskItems()->AddClassToCollection(TSClass_MaskItem_Edit::StaticClassInfo()));
  e->SetFieldName(u"DEPTH");
  e->SetValidationType(TVAL_VType::VRealV);
  e->EditValidFloat()->SetMaxDecimals(3);
  m->SaveStavixClassToFile(ToUtf8(folder_ + u"P.SBM"));
  // It has to be primary, since the decimals are looked up in the primary mask of the table.
  Mask(u"BHHEAD", u"P", MT::smaskt_GeneralData, true, false);
  // The 3 comes from the edit item for DEPTH, whose name is matched without regard to case. A
  // field the mask lacks gives 0.
  EXPECT_EQ(reg_->PrimaryMaskFieldDecimals(u"BHHEAD", u"depth"), 3);
  EXPECT_EQ(reg_->PrimaryMaskFieldDecimals(u"BHHEAD", u"OTHER"), 0);
}

TEST_F(InputMaskRegistrationTest, ParallelChoosersShareTheLoadedMasks) {
  // Four tables with one mask each. M0 and M2 are primary and M1 and M3 are not, so the threads go
  // both ways through the chooser.
  for (int i = 0; i < 4; ++i) Mask(u"T" + IntToStr(i), u"M" + IntToStr(i), MT::smaskt_GeneralData, i % 2 == 0);
  // Counted by several threads at once, hence atomic.
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Thread and step together pick the table: thread 1 starts at T1 and reaches T0 at step 3.
      // The threads therefore keep meeting on the same masks, first while these are being loaded
      // and later when they are in memory.
      for (int k = 0; k < 50; ++k) {
        const String table = u"T" + IntToStr((t + k) % 4);
        if (reg_->LoadStavixEditMask(table, MT::smaskt_GeneralData, {TMaskSelectionOption::mslop_AutoSelectPrimaryMask}))
          ++found;
        // The copy is not checked, because another thread may not have loaded that mask yet. The
        // point is to copy while others load.
        auto copy = reg_->CopyLoadedMask(u"M" + IntToStr(k % 4));
        // Mixes a write of shared state into the reads, at steps 0, 10, 20, 30 and 40 of each
        // thread.
        if (k % 10 == 0) reg_->SetLastUsedLayerTable(table);
      }
    });
  // The threads use local variables and the registration, so they must all have ended before the
  // results are read.
  for (auto& th : threads) th.join();
  // 4 threads with 50 steps each, none of which may come back without a mask.
  EXPECT_EQ(found.load(), 200);
  int loaded = 0;
  for (int i = 0; i < 4; ++i) loaded += reg_->FindLoadStavixMask(u"M" + IntToStr(i)) != nullptr;
  EXPECT_EQ(loaded, 4);
}


TEST_F(InputMaskRegistrationTest, AnObjectTypesMasksAreCopiedWithTheirItemsAndLists) {
  // H1 belongs to the object type twice, through its table BHHEAD and under its own name BOREHOLE.
  // X1 is listed under a table the type does not have and must stay behind.
  Mask(u"BHHEAD", u"H1", MT::smaskt_GeneralData);
  Mask(u"BHLAYERS", u"L1", MT::smaskt_LayerData);
  Mask(u"BOREHOLE", u"H1", MT::smaskt_GeneralData);
  Mask(u"OTHER", u"X1", MT::smaskt_GeneralData);
  auto types = TS_Stavix::CreateRoot<TSClass_ObjectTypes>();
  TSClass_ObjectType* borehole = types->AddObjectType(u"BOREHOLE", u"Borehole", 0);
  borehole->TableNames()->AddString(u"BHHEAD");
  borehole->TableNames()->AddString(u"BHLAYERS");
  const fs::path target = dir_ / "target";
  fs::create_directories(target);
  // a newer copy of L1 in the target stays; H1 is written
  { std::ofstream(target / "L1.SBM") << "newer"; }
  // The time is set relative to the source file, so the comparison does not depend on how fast the
  // files were written or how finely the file system keeps time.
  fs::last_write_time(target / "L1.SBM", fs::last_write_time(dir_ / "L1.SBM") + std::chrono::hours(1));
  auto dest = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  reg_->CopyObjectTypeMasks(*types, u"BOREHOLE", *dest, folder_, FromUtf8((target / "").string()));
  EXPECT_TRUE(fs::exists(target / "H1.SBM"));
  EXPECT_FALSE(fs::exists(target / "X1.SBM"));
  std::ifstream kept(target / "L1.SBM");
  // Had the file been copied, its text would be replaced by a stored mask.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "newer");
  EXPECT_NE(dest->GetRegistrationItemByDescriptor(u"H1"), nullptr);
  // The item is copied even though the file of L1 was kept.
  EXPECT_EQ(dest->GetRegistrationItemByDescriptor(u"L1")->GetMaskType(), MT::smaskt_LayerData);
  EXPECT_EQ(dest->GetRegistrationItemByDescriptor(u"X1"), nullptr);
  EXPECT_TRUE(dest->InputMaskListHasItem(u"BHLAYERS", u"L1"));
  EXPECT_TRUE(dest->InputMaskListHasItem(u"BOREHOLE", u"H1"));
  // the destination's registration file is written beside the masks
  auto back = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  // Two items, H1 and L1: standing in two lists does not make H1 count twice.
  back->LoadStavixClassFromFile((target / "MSKREG.SYS").string());
  EXPECT_EQ(back->RegistrationItems()->Count(), 2);
  // an unknown object type copies nothing
  auto none = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  reg_->CopyObjectTypeMasks(*types, u"WELL", *none, folder_, folder_ + u"nowhere/");
  EXPECT_EQ(none->RegistrationItems()->Count(), 0);
}

// The installation of object types asks the global registration (as the
// start-up registers it) for the masks: the masks node of an object type's
// dependencies, NeedMask, and uninstalling an object type, which removes the
// masks no remaining object type or table lists, with their lists, from the
// registration saved into MSKREG.SYS and deletes their files.
TEST_F(InputMaskRegistrationTest, ObjectTypesListKeepAndRemoveTheirMasksThroughTheGlobalRegistration) {
  // The lists for the object types below: ONE reaches M1 through T1, M2 under its own name and M3
  // through SHARED. TWO reaches M2, M4 and the same M3.
  Mask(u"T1", u"M1", MT::smaskt_LayerData);
  Mask(u"ONE", u"M2", MT::smaskt_GeneralData);
  Mask(u"TWO", u"M2", MT::smaskt_GeneralData);
  Mask(u"SHARED", u"M3", MT::smaskt_GridData);
  Mask(u"TWO", u"M4", MT::smaskt_GeneralData);
  // The global registration is a separate object read from this file, so the file has to be
  // written first. From here on reg_ no longer takes part.
  reg_->SaveInputMaskRegistration(folder_);
  LoadGlobalInputMaskRegistration(folder_);
  auto schema = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  for (const auto& [type, tables] : {std::pair<String, std::vector<String>>{u"ONE", {u"T1", u"SHARED"}},
                                     std::pair<String, std::vector<String>>{u"TWO", {u"T2", u"SHARED"}}}) {
    TSClass_ObjectType* t = schema->ObjectTypes()->AddObjectType(type, u"Type " + type, 0);
    for (const String& table : tables) t->TableNames()->AddString(table);
  }
  // NeedMask and the deletion also look at the tables that exist, so each table name gets a
  // structure.
  for (const char16_t* table : {u"T1", u"T2", u"SHARED"}) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        schema->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->Description()->SetTab_Desc(table);
  }

  // the second node under the object type lists its masks by display name
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  schema->DisplayDependencies(u"ONE", *tree);
  TSClass_StavixTreeNode* root = tree->GetItems()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  TSClass_StavixTreeNode* masksNode = root->GetFirstChild() ? root->GetFirstChild()->GetNextSibling() : nullptr;
  ASSERT_NE(masksNode, nullptr);
  std::vector<String> shown;
  for (TSClass_StavixTreeNode* n = masksNode->GetFirstChild(); n; n = n->GetNextSibling()) shown.push_back(n->Text());
  // M4 is missing because only TWO lists it.
  EXPECT_EQ(shown, (std::vector<String>{u"Mask M1   [M1]", u"Mask M2   [M2]", u"Mask M3   [M3]"}));
  EXPECT_TRUE(schema->NeedMask(u"m2"));
  EXPECT_FALSE(schema->NeedMask(u"M9"));

  // The folder is passed along because mask files and the registration file in it are changed as
  // well.
  schema->DeleteObjectType(u"ONE", true, folder_);
  // M2 and M3 are still listed for TWO and its table SHARED; M1 only for T1
  const auto check = [](const TSClass_InputMaskRegistration& r) {
    EXPECT_EQ(r.GetRegistrationItemByDescriptor(u"M1"), nullptr);
    for (const char16_t* kept : {u"M2", u"M3", u"M4"}) EXPECT_NE(r.GetRegistrationItemByDescriptor(kept), nullptr);
    EXPECT_EQ(r.FindMaskList(u"T1"), nullptr);
    EXPECT_EQ(r.FindMaskList(u"ONE"), nullptr);
    EXPECT_TRUE(r.InputMaskListHasItem(u"TWO", u"M2"));
    EXPECT_TRUE(r.InputMaskListHasItem(u"SHARED", u"M3"));
  };
  {
    SCOPED_TRACE("the global registration");
    check(*GlobalInputMaskRegistration());
  }
  {
    SCOPED_TRACE("the saved file");
    auto saved = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
    saved->LoadStavixClassFromFile((dir_ / "MSKREG.SYS").string());
    check(*saved);
  }
  EXPECT_FALSE(fs::exists(dir_ / "M1.SBM"));
  for (const char* kept : {"M2.SBM", "M3.SBM", "M4.SBM"}) EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
  // Its table T1 went with ONE, so nothing lists M1 now, while SHARED still lists M3.
  EXPECT_FALSE(schema->NeedMask(u"M1"));
  EXPECT_TRUE(schema->NeedMask(u"M3"));

  // without a registration an object type has no masks
  FreeGlobalInputMaskRegistration();
  EXPECT_FALSE(schema->NeedMask(u"M2"));
  auto empty = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  schema->DisplayDependencies(u"TWO", *empty);
  root = empty->GetItems()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetFirstChild(), nullptr);
  // The masks node is still there as the second child, only without entries.
  EXPECT_FALSE(root->GetFirstChild()->GetNextSibling()->HasChildren());
}

}  // namespace

namespace {
// Binding a mask by the field lists of the global schema: a general-data mask
// takes the fields of the object type's head-data tables, another mask those
// of the table it is linked to; items the list lacks keep their field.
TEST_F(InputMaskRegistrationTest, MasksBindByTheFieldListsOfTheGlobalSchema) {
  // A general-data mask is linked to the name of the object type, the other to the name of a
  // table.
  Mask(u"OT", u"GEN", MT::smaskt_GeneralData);
  Mask(u"LAYERS", u"LAY", MT::smaskt_LayerData);
  reg_->SaveInputMaskRegistration(folder_);
  LoadGlobalInputMaskRegistration(folder_);
  // The global schema is not covered by TearDown, so the test frees it itself at its end.
  TSClass_ObjectTypeDefinitions* schema = CreateGlobalObjectTypeDefinitions();
  TSClass_ObjectType* t = schema->ObjectTypes()->AddObjectType(u"OT", u"Type OT", 0);
  // Indexed by table kind less one: the DEPTH field of HEAD goes to 0 and the SOIL field of LAYERS
  // to 1.
  TSClass_FieldDef* fields[2] = {};
  int kind = 1;
  for (const char16_t* table : {u"HEAD", u"LAYERS"}) {
    t->TableNames()->AddString(table);
    auto* ts = static_cast<TSClass_TableStructure*>(
        schema->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->Description()->SetTab_Desc(table);
    ts->Description()->SetTab_Type(uint16_t(kind));
    ts->ObjectTypeStructureChecked = true;
    fields[kind - 1] = ts->FieldDefs()->AddFieldDef(kind == 1 ? u"DEPTH" : u"SOIL", TStavixFieldType::stavft_Text, 10);
    ++kind;
  }
  // Both masks get the same two items, so the differing results come from the field list alone.
  // The lower-case depth also shows that names match without regard to case.
  auto edits = [](TSClass_Mask& m) {
    auto* page = static_cast<TSClass_MaskPage*>(m.MaskPages()->AddClassToCollection(TSClass_MaskPage::StaticClassInfo()));
    std::vector<TSClass_MaskItem_Edit*> items;
    for (const char16_t* name : {u"depth", u"SOIL"}) {
      items.push_back(static_cast<TSClass_MaskItem_Edit*>(
          page->MaskItems()->AddClassToCollection(TSClass_MaskItem_Edit::StaticClassInfo())));
      items.back()->SetFieldName(name);
    }
    return items;
  };
  // A field definition from a structure outside the schema. Its name equals that of a real field,
  // so only the pointer reveals whether the binding replaced it.
  auto elsewhere = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  TSClass_FieldDef* other = elsewhere->FieldDefs()->AddFieldDef(u"SOIL", TStavixFieldType::stavft_Text, 10);
  auto gen = TS_Stavix::CreateRoot<TSClass_Mask>();
  gen->SetDescriptor(u"GEN");
  std::vector<TSClass_MaskItem_Edit*> g = edits(*gen);
  g[1]->EditFieldDef = other;
  gen->PrepareMaskEditFieldDefInfo(u"OT");
  EXPECT_EQ(g[0]->EditFieldDef, fields[0]);
  EXPECT_EQ(g[1]->EditFieldDef, other);  // not a head-data field

  auto lay = TS_Stavix::CreateRoot<TSClass_Mask>();
  // The descriptor is what links the mask to its registration item, and that item decides which
  // field list is used.
  lay->SetDescriptor(u"LAY");
  std::vector<TSClass_MaskItem_Edit*> l = edits(*lay);
  lay->PrepareMaskEditFieldDefInfo(u"LAYERS");
  // LAYERS has no DEPTH field, so the item keeps the null pointer it started with.
  EXPECT_EQ(l[0]->EditFieldDef, nullptr);
  EXPECT_EQ(l[1]->EditFieldDef, fields[1]);

  // an unregistered mask binds nothing
  auto loose = TS_Stavix::CreateRoot<TSClass_Mask>();
  loose->SetDescriptor(u"NONE");
  std::vector<TSClass_MaskItem_Edit*> n = edits(*loose);
  loose->PrepareMaskEditFieldDefInfo(u"LAYERS");
  // LAYERS does have a SOIL field, so this item would have been bound had the mask been
  // registered.
  EXPECT_EQ(n[1]->EditFieldDef, nullptr);
  // Comes after the last comparison, because the expected field pointers belong to this schema.
  FreeGlobalObjectTypeDefinitions();
}
}  // namespace
