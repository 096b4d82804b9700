// Fill patterns drawn as layouts: the sign built from the tile and the
// strokes (lines and symbol shapes inside the tile only), the private sign
// library of each document and the sample shapes filled with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LayoutTestElements.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_DrawEllipse.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Builds small documents holding a tile and strokes, turns them into signs and checks the sign
// text, the registered library and the fill of sample shapes. The fixture writes one sign and one
// symbol library named STAVDEF into a folder of the test and opens both registries on it.
// PatternDocument supplies the document and Add puts further shapes on named layers; SIG_Change or
// PrepareBackFunction then runs the refresh. Tests read the outcome back from the sign registry
// and from the shapes' sign definitions. The documents of a test share that registry and are told
// apart by SignLibraryName.
const std::vector<String> kSigns = {u"[Lines#7]\t[TYP3B]\t[$00FFFF]\t[100,100]", u"Line=0,50,100,50"};
const std::vector<String> kSymbols = {u"[Square#1]", u"FullRectangle=0,0,100,100", u"[Ring#2]", u"Circle=50,50,50"};

// The folder name holds the process id and the test name, so test processes running side by side
// do not overwrite each other's STAVDEF files.
class FillPatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterLayoutTestClasses();
    dir_ = fs::temp_directory_path() / ("stavix-fillpattern-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    auto signs = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    signs->CreateFromASCII(kSigns, 0, line);
    signs->SetDescriptor(u"STAVDEF");
    signs->SaveStavixClassToFile((dir_ / "STAVDEF.SGN").string());
    auto symbols = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    // Back to the first row: the same variable was handed to the sign import above, and the symbol
    // list has to be read from its own start.
    line = 0;
    symbols->CreateFromASCII(kSymbols, line);
    symbols->SetDescriptor(u"STAVDEF");
    symbols->SaveStavixClassToFile((dir_ / "STAVDEF.SYM").string());
    CreateSymbolRegistry(FromUtf8(dir_.string() + "/"));
    CreateSignRegistry(FromUtf8(dir_.string() + "/"));
  }
  // The documents are locals of the test bodies and are gone before this runs, so a document that
  // takes its library away on destruction still finds the sign registry. The registries are freed
  // before their folder is deleted.
  void TearDown() override {
    FreeSignRegistry();
    FreeSymbolRegistry();
    fs::remove_all(dir_);
  }

  // The class info of T decides which class the collection creates, which is what makes the
  // static_cast valid. The layer has to be added first, because its number is looked up by name at
  // the moment of the call. The returned pointer is borrowed; the callers never delete it.
  template <class T>
  static T* Add(TSClass_Graphic& doc, const String& layer, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* e = static_cast<T*>(doc.GraphicObjects()->AddClassToCollection(T::StaticClassInfo()));
    e->Basic()->SetLayer(uint8_t(doc.GraphicLayers()->Layers()->NumberByName(layer)));
    e->SetElementPosition(x, y, w, h);
    return e;
  }
  // A document with the pattern layers (the preview layer when asked), a tile
  // of 300 x 200 at (1000, 1000), two lines and two ring symbols.
  static StavixPtr<TSClass_Graphic> PatternDocument(bool preview) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetDescription(u"Pattern");
    TSClass_Layers* layers = doc->GraphicLayers()->Layers();
    layers->AddNewLayer(u"fill pattern rectangle");
    layers->AddNewLayer(u"fill pattern symbols");
    if (preview) layers->AddNewLayer(u"fill pattern preview");
    Add<TSClass_DrawRectangle>(*doc, u"fill pattern rectangle", 1000, 1000, 300, 200);
    Add<TSClass_DrawLine>(*doc, u"fill pattern symbols", 1000, 1000, 300, 200);
    // Ends at x = 1000 + 301 = 1301, one unit past the tile's right edge at 1300, so this line
    // must be missing from the sign.
    Add<TSClass_DrawLine>(*doc, u"fill pattern symbols", 1000, 1000, 301, 100);
    // A symbol's position is its centre here. The ring at y 1150 with radius 50 reaches down to
    // 1200, exactly the tile's lower edge, and is kept; the one at 1160 reaches 1210 and is
    // dropped.
    for (int32_t y : {1150, 1160}) {
      auto* s = Add<TSClass_DrawSymbol>(*doc, u"fill pattern symbols", 1100, y, 100, 100);
      s->Symbol()->SymbolDefs()->SetSymbTab(u"STAVDEF");
      // Index 2 picks [Ring#2] from kSymbols, which reaches the sign as a Circle row.
      s->Symbol()->SymbolDefs()->SetIndex(2);
    }
    return doc;
  }

  fs::path dir_;
};

// Sign coordinates count from the tile's corner in steps of ten layout units: the 300 x 200 tile
// gives 30 x 20, and the ring centred at (1100, 1150) with radius 50 gives Circle=10,15,5. The
// preview layer is not needed for building a sign, only for the library.
TEST_F(FillPatternTest, TheSignKeepsOnlyStrokesInsideTheTile) {
  auto doc = PatternDocument(false);
  EXPECT_TRUE(doc->IsSignGraphic());
  std::vector<String> ascii;
  StavixPtr<TSClass_BasicSign> sign = doc->CreateSignFromGraphic(ascii);
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->SignHWide(), 30);
  EXPECT_EQ(sign->SignVWide(), 20);
  EXPECT_EQ(sign->SignType(), SgnWA);
  EXPECT_EQ(sign->SignName(), u"Signatur");
  // the line one unit right of the tile and the ring crossing its lower edge are left out
  EXPECT_EQ(ascii, (std::vector<String>{u"Pattern[30,20]", u"Symbol1:", u"Line=0,0,30,20", u"Circle=10,15,5"}));
  ASSERT_NE(sign->GetCommands(0, false), nullptr);
  // The two commands are the Line and the Circle; the Pattern and Symbol1 rows are headings and do
  // not count.
  EXPECT_EQ(sign->GetCommands(0, false)->Count(), 2);

  // A document without the pattern layers is refused by both calls, the second one returning a
  // null sign.
  auto plain = TS_Stavix::CreateRoot<TSClass_Graphic>();
  EXPECT_FALSE(plain->IsSignGraphic());
  ascii.clear();
  EXPECT_FALSE(plain->CreateSignFromGraphic(ascii));
}

TEST_F(FillPatternTest, EachDocumentHasItsOwnLibraryWhichGoesWithIt) {
  // Compared as a count taken beforehand, since the registry may already have libraries loaded.
  const size_t before = SignRegistry()->LoadedDescriptors().size();
  {
    auto noPreview = PatternDocument(false);
    noPreview->SIG_Change();
    EXPECT_EQ(SignRegistry()->LoadedDescriptors().size(), before) << "without the three layers no library";
  }
  auto a = PatternDocument(true);
  auto b = PatternDocument(true);
  auto* sample = Add<TSClass_DrawEllipse>(*a, u"fill pattern preview", 500, 500, 200, 100);
  a->PrepareBackFunction();  // every undo step builds the sign first
  // The second document takes the direct way, so both the undo step and the plain refresh are
  // shown to create a library.
  b->SIG_Change();
  const String nameA = a->SignLibraryName(), nameB = b->SignLibraryName();
  EXPECT_NE(nameA, nameB);
  EXPECT_EQ(nameA.substr(0, 3), u"$MS");
  EXPECT_EQ(nameA.size(), 8u);
  ASSERT_TRUE(SignRegistry()->FindSignLib(nameA));
  ASSERT_TRUE(SignRegistry()->FindSignLib(nameB));
  EXPECT_EQ(SignRegistry()->GetSignCount(nameA), 1);
  EXPECT_EQ(SignRegistry()->FindSignLib(nameA)->DisplayName(), nameA);
  const TSClass_GraphicSign* filled = sample->SignOutLine()->Sign();
  EXPECT_TRUE(filled->HasVectorSign());
  EXPECT_EQ(filled->SignDefs()->SignTab(), nameA);
  // Signs are numbered from 1, so this is the single sign of the library.
  EXPECT_EQ(filled->MainSignIndex(), 1);

  a->SIG_Change();
  EXPECT_EQ(SignRegistry()->GetSignCount(nameA), 1) << "a refresh replaces the library";
  // Destroys the shapes too: sample and filled must not be used after this line.
  a.reset();
  EXPECT_FALSE(SignRegistry()->FindSignLib(nameA)) << "removed with its document";
  EXPECT_TRUE(SignRegistry()->FindSignLib(nameB));
}

// The sample shapes are the shapes on the preview layer and the members of a
// group there; the editor learns of the new preview by a posted notice.
TEST_F(FillPatternTest, TheRefreshFillsTheSamplesAndPostsThePreviewNotice) {
  auto doc = PatternDocument(true);
  auto* loose = Add<TSClass_DrawEllipse>(*doc, u"fill pattern preview", 500, 500, 200, 100);
  auto* elsewhere = Add<TSClass_DrawEllipse>(*doc, u"fill pattern symbols", 2000, 2000, 50, 50);
  auto* group = Add<TSClass_GraphicGroup>(*doc, u"fill pattern preview", 500, 800, 400, 200);
  // The member gets neither layer nor position of its own; it counts as a sample through its
  // group.
  auto* member = static_cast<TSClass_DrawRectangle*>(
      group->GroupObjects()->AddClassToCollection(TSClass_DrawRectangle::StaticClassInfo()));
  struct Editor : IGraphicEditorNotify {
    void EditorMessage(const TGraphicEditorMessage& m) override { Sent.push_back(m); }
    void EditorShowMessage(const String&, const String&) override {}
    std::vector<TGraphicEditorMessage> Sent;
  } editor;
  // Attached before the refresh, so a notice sent directly would land in Sent.
  doc->AttachEditor(&editor);
  doc->SIG_Change();
  const String name = doc->SignLibraryName();
  for (const TSClass_GraphicSign* sign : {loose->SignOutLine()->Sign(), member->SignOutLine()->Sign()}) {
    EXPECT_EQ(sign->SignDefs()->SignTab(), name);
    EXPECT_EQ(sign->MainSignIndex(), 1);
  }
  EXPECT_NE(elsewhere->SignOutLine()->Sign()->SignDefs()->SignTab(), name) << "a stroke is no sample";
  EXPECT_TRUE(editor.Sent.empty()) << "the preview notice is posted, not sent";
  ASSERT_EQ(doc->PostedEditorMessages.size(), 1u);
  EXPECT_EQ(doc->PostedEditorMessages.front(), (TGraphicEditorMessage{gec_SignPreview, 1}));
  // The editor is declared after the document and so destroyed before it; without detaching, the
  // document would keep a pointer to a dead object.
  doc->AttachEditor(nullptr);
}

// The switch of the default sign table: the setting names the table that
// the document's fills take; without it nothing changes.
TEST_F(FillPatternTest, TheDefaultSignTableIsSwitchedByTheUsersSetting) {
  const std::string previous = SettingsFileName();
  // Points the settings at a file that does not exist yet, so the first switch finds no entry and
  // the later write stays out of the user's own settings.
  SetSettingsFileName((dir_ / "settings.ini").string());
  auto other = TS_Stavix::CreateRoot<TSClass_SignLib>();
  int32_t line = 0;
  other->CreateFromASCII(kSigns, 0, line);
  other->SetDescriptor(u"OTHERSGN");
  other->SaveStavixClassToFile((dir_ / "OTHERSGN.SGN").string());

  auto doc = PatternDocument(false);
  auto* rect = Add<TSClass_DrawRectangle>(*doc, u"fill pattern symbols", 2000, 2000, 100, 100);
  rect->SignOutLine()->Sign()->SignDefs()->SetSignTab(u"STAVDEF");
  doc->PrepareBackFunction();
  // Cleared so that a true value later can only come from the switch.
  doc->IsBadGraph = false;
  doc->ChangeSTAVDEFSign();
  EXPECT_FALSE(doc->IsBadGraph);
  // The one step is the explicit PrepareBackFunction above; a switch that changes nothing adds
  // none, while the effective one below brings the count to 2.
  EXPECT_EQ(doc->GetBackStepCount(), 1);

  WriteRegString(u"ChildWindows\\GRFMAIN", u"UserPalOpt", u"ChangeSTAVDEF", u"OTHERSGN");
  doc->ChangeSTAVDEFSign();
  EXPECT_TRUE(SignRegistry()->FindSignLib(u"OTHERSGN"));
  EXPECT_EQ(rect->SignOutLine()->Sign()->SignDefs()->SignTab(), u"OTHERSGN");
  EXPECT_TRUE(doc->IsBadGraph);
  EXPECT_EQ(doc->GetBackStepCount(), 2);
  String caption = GetMessage(1667);
  // The second text goes in front of the tab inside the first message. That message must contain a
  // tab: find would otherwise give npos and insert would throw.
  caption.insert(caption.find(u'\t'), u": " + GetMessage(4594));
  EXPECT_EQ(doc->GetBackStepMenuName(), caption);
  // The settings file name outlives the test, so it is put back for the tests that follow.
  SetSettingsFileName(previous);
}

}  // namespace
}  // namespace stavix
