// User palettes: entries and their names, the palette registry's loading
// (folder order, active palette, the empty default, files left out), the
// stored form and applying the selected fill.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_ColorPalette.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLibraries.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_UserPalette.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary directory, told apart by the test
// name, and loads the message texts and class tables before a palette is created.
class UserPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddGraphicElementClasses();
    AddUserPaletteClasses();
    dir_ = fs::temp_directory_path() /
           ("stavix-userpal-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that broke off may have left the folder behind, and old palette files in it would be
    // counted by LoadPalettes.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The closing slash is needed because the registry joins folder and file name as they stand, as
  // the USER.PAL check further down shows.
  String Folder() const { return FromUtf8(dir_.string() + "/"); }
  void SavePalette(const std::string& file, const String& name, uint32_t firstColour = 0) {
    auto p = TS_Stavix::CreateRoot<TSClass_UserPalette>();
    p->SetPaletteName(name);
    p->ColorPalette()->Entry(0)->SetColor(firstColour);
    // SaveChanges writes to this file name, so it has to be set first. The colour given to entry 0
    // comes back through SelectedColor and lets a test tell which of several loaded palettes it
    // got.
    p->PaletteFileName = FromUtf8((dir_ / file).string());
    p->SaveChanges();
  }

  fs::path dir_;
};

TEST_F(UserPaletteTest, ClassesNamesAndUntitledEntries) {
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_UserPalette"), 285);
  int16_t old = 0;
  auto p = TS_Stavix::CreateRoot<TSClass_UserPalette>();
  const TSTMIdf idf = p->GetStmIdf(old);
  EXPECT_EQ(idf.STM_ID, u"Stavix-USRPAL");
  EXPECT_EQ(idf.STM_SVHi, 3);
  EXPECT_EQ(old, 1616);
  EXPECT_EQ(p->GetUserClassName(), GetMessage(1042));
  EXPECT_TRUE(p->AssignSignColor());
  EXPECT_TRUE(p->AssignSymbolOutLine());
  EXPECT_FALSE(p->AssignBackColor());
  for (TSClass_PaletteEntries* kind : std::vector<TSClass_PaletteEntries*>{
           p->SignPalette(), p->LinePalette(), p->FontPalette(), p->SymbolPalette()}) {
    ASSERT_NE(kind, nullptr);
    ASSERT_EQ(kind->Count(), 1) << ToUtf8(kind->GetUserClassName());
    EXPECT_EQ(kind->Entry(0)->EntryName(), GetMessage(1042));
  }
  TSClass_NamedPaletteEntry* e = p->LinePalette()->Entry(0);
  e->SetUserClassName(u"Dashed");
  EXPECT_EQ(e->GetUserClassName(), u"Dashed");
  e->SetUserClassName(String());
  // An empty name brings back the untitled text of message 1042 instead of leaving the entry
  // nameless. The look-up by name finds that text too, ignoring case.
  EXPECT_EQ(e->EntryName(), GetMessage(1042));
  EXPECT_EQ(p->GetEntryIndexByName(sbsUsrLine, u"UNTITLED"), 0);
  // Kinds without a user palette, here sbsBrush and sbsVector, are answered with -1 or a count of
  // 0, and an index past the end gives an empty name.
  EXPECT_EQ(p->GetEntryIndexByName(sbsBrush, u"untitled"), -1);
  EXPECT_EQ(p->PaletteCount(sbsUsrFill), 1);
  EXPECT_EQ(p->PaletteCount(sbsVector), 0);
  EXPECT_EQ(p->GetEntryNameByIdx(sbsUsrFont, 5), String());
}

TEST_F(UserPaletteTest, TheLastPaletteOfTheActiveNameIsActive) {
  // Palettes are listed in the order of their file names: A, B, C. The first two both match the
  // active name x, as case is ignored, and the last match wins: index 1 with colour 2. The
  // extension is matched without regard to case as well.
  SavePalette("A.PAL", u"x", 1);
  SavePalette("B.pal", u"X", 2);
  SavePalette("C.PAL", u"other", 3);
  {
    std::ofstream broken(dir_ / "D.PAL", std::ios::binary);
    broken << "not a palette";
  }
  std::ofstream(dir_ / "E.TXT") << "ignored";
  TSRF_UserPalettesREG reg;
  reg.LoadPalettes(Folder(), u"x");
  ASSERT_EQ(reg.Count(), 3) << "the broken file is left out";
  EXPECT_EQ(reg.ActiveIndex(), 1);
  ASSERT_NE(reg.ActivePalette(), nullptr);
  EXPECT_EQ(reg.ActivePalette()->SelectedColor(), 2u);
  EXPECT_EQ(reg.ActivePalette()->PaletteFileName, FromUtf8((dir_ / "B.pal").string()));

  // With no palette of the wanted name, the first one becomes active.
  reg.LoadPalettes(Folder(), u"nothing of that name");
  EXPECT_EQ(reg.ActiveIndex(), 0);
}

TEST_F(UserPaletteTest, AnEmptyOrMissingFolderGivesOneUnsavedDefaultPalette) {
  // A folder without palettes, a folder that does not exist and an empty folder name are treated
  // alike: one palette is made in memory, so there is still an active one. It gets a file name,
  // but loading writes no file.
  for (const String& folder : {Folder(), Folder() + u"missing/", String()}) {
    TSRF_UserPalettesREG reg;
    reg.LoadPalettes(folder, u"x");
    ASSERT_EQ(reg.Count(), 1);
    TSClass_UserPalette* p = reg.ActivePalette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PaletteFileName, folder + u"USER.PAL");
    EXPECT_EQ(p->PaletteName(), String());
    EXPECT_EQ(p->GetEntryNameByIdx(sbsUsrSymb, 0), GetMessage(1042));
    EXPECT_EQ(p->SelectedColor(), 0u);
    p->ColorPalette()->FreeAll();
    EXPECT_EQ(p->SelectedColor(), 0xFFFFFFu) << "no colour entry gives white";
  }
  EXPECT_FALSE(fs::exists(dir_ / "USER.PAL"));
}

TEST_F(UserPaletteTest, StoredPaletteKeepsFlagsAndBackColourNeverTouchesTheSymbols) {
  auto p = TS_Stavix::CreateRoot<TSClass_UserPalette>();
  p->SetPaletteName(u"Site");
  // A new palette starts with the sign colour flag on and the back colour flag off. Both are set
  // to the opposite, so a value lost in the file would show up as the default after loading.
  p->SetAssignSignColor(false);
  p->SetAssignBackColor(true);
  ASSERT_NE(p->SymbolPalette(), nullptr) << "the back-colour flag leaves the symbol palette";
  p->SymbolPalette()->Entry(0)->SetEntryName(u"Well");
  p->PaletteFileName = FromUtf8((dir_ / "SITE.PAL").string());
  p->SaveChanges();

  auto back = TS_Stavix::CreateRoot<TSClass_UserPalette>();
  back->LoadStavixClassFromFile((dir_ / "SITE.PAL").string());
  EXPECT_EQ(back->PaletteName(), u"Site");
  EXPECT_FALSE(back->AssignSignColor());
  EXPECT_TRUE(back->AssignSymbolOutLine());
  EXPECT_TRUE(back->AssignBackColor());
  ASSERT_NE(back->SymbolPalette(), nullptr);
  EXPECT_EQ(back->GetEntryNameByIdx(sbsUsrSymb, 0), u"Well");
}

TEST_F(UserPaletteTest, SelectedFillTakesDefinitionsAndColoursAsTheFlagsSay) {
  auto p = TS_Stavix::CreateRoot<TSClass_UserPalette>();
  TSClass_GraphicSign* sel = p->SelectedGraphicSign();
  ASSERT_NE(sel, nullptr);
  sel->SetVectorSign(u"STAVDEF", 7, 0x112233, 0x445566);
  sel->Colors()->SetTransparent(true);

  struct Case {
    const char* name;
    TSL_OType type;
    bool signColor, backColor, result;
    uint16_t wantIndex;
    uint32_t wantSign, wantBack;
  };
  // On a symbol the definition of the vector sign is not taken, so the index stays 0 and just the
  // colours can be copied; with both flags off nothing is copied and the result is false. A
  // rectangle takes index 7 even with both flags off, while its colours stay 0 and 0xFFFFFF.
  const Case cases[] = {
      {"vector sign on a symbol: colour only", SLOT_Symbol, true, false, true, 0, 0x112233, 0xFFFFFF},
      {"vector sign on a symbol without colours", SLOT_Symbol, false, false, false, 0, 0, 0xFFFFFF},
      {"vector sign on a rectangle", SLOT_Rectangle, false, false, true, 7, 0, 0xFFFFFF},
      {"back colour too", SLOT_Rectangle, false, true, true, 7, 0, 0x445566},
  };
  for (const Case& c : cases) {
    p->SetAssignSignColor(c.signColor);
    p->SetAssignBackColor(c.backColor);
    auto dest = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
    EXPECT_EQ(p->SelectedGraphicSignToSign(*dest, c.type), c.result) << c.name;
    EXPECT_EQ(dest->MainSignIndex(), c.wantIndex) << c.name;
    EXPECT_EQ(dest->Colors()->SignColor(), c.wantSign) << c.name;
    EXPECT_EQ(dest->Colors()->BackColor(), c.wantBack) << c.name;
    // One copied colour is enough to mark the colours as user-defined. Transparent goes with the
    // back colour: the selected sign has it set, yet the target gets it only when the back colour
    // flag is on.
    EXPECT_EQ(dest->Colors()->UserDefined(), c.signColor || c.backColor) << c.name;
    EXPECT_EQ(dest->Colors()->Transparent(), c.backColor) << c.name;
  }
  p->SignPalette()->FreeAll();
  auto dest = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  EXPECT_FALSE(p->SelectedGraphicSignToSign(*dest, SLOT_Rectangle)) << "no selected sign";
}

TEST_F(UserPaletteTest, TheGraphicLibrariesStepLoadsThePalettesOfTheSettings) {
  // the system library: the two standard libraries
  fs::create_directories(dir_ / "syslib");
  fs::create_directories(dir_ / "palettes");
  auto signs = TS_Stavix::CreateRoot<TSClass_SignLib>();
  int32_t line = 0;
  signs->CreateFromASCII({u"[Lines#7]\t[TYP3B]\t[$00FFFF]\t[100,100]", u"Line=0,50,100,50"}, 0, line);
  signs->SetDescriptor(u"STAVDEF");
  signs->SaveStavixClassToFile((dir_ / "syslib" / "STAVDEF.SGN").string());
  auto symbols = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
  line = 0;
  symbols->CreateFromASCII({u"[Square#1]", u"FullRectangle=0,0,100,100"}, line);
  symbols->SetDescriptor(u"STAVDEF");
  symbols->SaveStavixClassToFile((dir_ / "syslib" / "STAVDEF.SYM").string());
  SavePalette("palettes/ONE.PAL", u"One");
  SavePalette("palettes/TWO.PAL", u"Two");
  // The settings file must be switched before the two writes, so that they land in the test
  // folder, where LoadGraphicLibraries then finds the palette folder and the active name.
  SetSettingsFileName((dir_ / "settings.ini").string());
  WriteRegString(u"ChildWindows\\GRFMAIN", u"UserPalOpt", u"Directory", FromUtf8((dir_ / "palettes").string() + "/"));
  WriteRegString(u"ChildWindows\\GRFMAIN", u"UserPalOpt", u"Active", u"two");

  LoadGraphicLibraries(FromUtf8((dir_ / "syslib").string() + "/"));
  ASSERT_NE(UserPalettes(), nullptr);
  EXPECT_EQ(UserPalettes()->Count(), 2);
  ASSERT_NE(UserPalettes()->ActivePalette(), nullptr);
  EXPECT_EQ(UserPalettes()->ActivePalette()->PaletteName(), u"Two");
  FreeGraphicLibraries();
  EXPECT_EQ(UserPalettes(), nullptr);
  EXPECT_EQ(SignRegistry(), nullptr);
  // The settings file lies in the folder that TearDown removes, so its name must not stay set for
  // later tests.
  SetSettingsFileName(std::string());
}

}  // namespace
}  // namespace stavix
