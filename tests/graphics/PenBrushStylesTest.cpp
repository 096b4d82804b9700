// The pen-style and brush-style palettes and the brushes made from them.
#include <gtest/gtest.h>

#include <vector>

#include "core/StavixMessages.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {
namespace {

// Checks the default pen and brush style palettes, then the brushes built from a palette index on
// a recording device context. The fixture selects English before it creates the palettes, because
// the expected names are English literals. Palettes are shared by the whole process and reached
// through PenStylePalette() and BrushStylePalette(), so they are created before a test and freed
// after it, and an entry added in one test does not reach the next. A style brush changes the
// colours of the device context and hands back the old ones, which ReleaseStyleBrush must receive
// again.
class PenBrushStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    CreateStylePalettes();
  }
  void TearDown() override { FreeStylePalettes(); }
};

TEST_F(PenBrushStylesTest, DefaultPenStylesCarryTheirWindowsStyleAndDashPattern) {
  struct Case {
    int Index;
    const char16_t* Name;
    uint32_t WinStyle;
    std::vector<uint32_t> Pattern;  // dash, gap, dash, gap ...
  };
  const std::vector<Case> cases = {
      {0, u"None", 5, {}},
      {1, u"Continuous", 0, {}},
      {2, u"Dashed line", 1, {600, 200}},
      {3, u"Dotted line", 2, {100, 100}},
      {4, u"Dash-dot", 3, {300, 200, 100, 200}},
      {5, u"Dash-dot-dot", 4, {300, 100, 100, 100, 100, 100}},
  };
  TSClass_PenStylePalette* palette = PenStylePalette();
  ASSERT_NE(palette, nullptr);
  // The count is asserted first, so the six cases cover the palette completely and their indexes 0
  // to 5 are in range.
  ASSERT_EQ(palette->Count(), 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    TSClass_NamedPenStyle* entry = palette->PenStyle(c.Index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->EntryName(), c.Name);
    EXPECT_EQ(palette->GetPenStyleName(c.Index), c.Name);
    EXPECT_EQ(entry->WinPenStyle(), c.WinStyle);
    std::vector<uint32_t> pattern;
    // Flattens the dash items into one list of alternating lengths: Dash-dot has the items 300/200
    // and 100/200, which become 300, 200, 100, 200. Solid and empty styles have no items and give
    // an empty list.
    for (int i = 0; i < entry->UserPenStyleItems()->Count(); ++i) {
      pattern.push_back(entry->UserPenStyleItems()->Item(i)->DashLen());
      pattern.push_back(entry->UserPenStyleItems()->Item(i)->SpaceLen());
    }
    EXPECT_EQ(pattern, c.Pattern);
  }
}

// Index look-ups outside the palette give an empty name instead of raising, and unknown names give
// -1. Names match without regard to case but only as a whole, so "Dashed" does not find "Dashed
// line".
TEST_F(PenBrushStylesTest, PaletteLookUpByIndexAndName) {
  TSClass_PenStylePalette* pens = PenStylePalette();
  EXPECT_EQ(pens->GetPenStyleName(6), u"");
  EXPECT_EQ(pens->GetPenStyleName(-1), u"");
  EXPECT_EQ(pens->GetPenStyleIndexByName(u"dashed LINE"), 2);
  EXPECT_EQ(pens->GetPenStyleIndexByName(u"Dashed"), -1);
  TSClass_BrushStylePalette* brushes = BrushStylePalette();
  EXPECT_EQ(brushes->GetBrushStyleName(19), u"Brick");
  EXPECT_EQ(brushes->GetBrushStyleName(20), u"");
  EXPECT_EQ(brushes->GetBrushStyleIndexByName(u"GRID"), 3);
  EXPECT_EQ(brushes->GetBrushStyleIndexByName(u"Lattice"), -1);
}

TEST_F(PenBrushStylesTest, UnnamedPenStyleShowsLineTypeAndRenamingToEmptyStoresUntitled) {
  TSClass_NamedPenStyle* entry = PenStylePalette()->AddPenStyle(u"", 0);
  EXPECT_EQ(entry->GetUserClassName(), u"Line type");
  // an unnamed entry is not found under the name it shows
  EXPECT_EQ(PenStylePalette()->GetPenStyleIndexByName(u"Line type"), -1);
  // The two ways of giving an empty name differ: AddPenStyle keeps it empty, so the display text
  // is shown, while SetUserClassName replaces it with "untitled", which is then the stored name.
  entry->SetUserClassName(u"");
  EXPECT_EQ(entry->EntryName(), u"untitled");
  entry->SetUserClassName(u"Thick");
  EXPECT_EQ(entry->GetUserClassName(), u"Thick");
}

// The table leaves out indexes 13 to 16; the loop over the whole palette after it still checks
// that their pattern pictures exist.
TEST_F(PenBrushStylesTest, DefaultBrushStyles) {
  struct Case {
    int Index;
    const char16_t* Name;
    uint32_t Style, Hatch;
    const char16_t* Resource;
  };
  const std::vector<Case> cases = {
      {0, u"None", 1, 0, u""},           {1, u"Full", 0, 0, u""},
      {2, u"Diagonal right 1", 2, 3, u""}, {3, u"Grid", 2, 4, u""},
      {4, u"Diagonal grid", 2, 5, u""},  {5, u"Diagonal left 1", 2, 2, u""},
      {6, u"Horizontal 1", 2, 0, u""},   {7, u"Vertical 1", 2, 1, u""},
      {8, u"Diagonal left 2", 3, 0, u"Left2"}, {9, u"Diagonal right 2", 3, 0, u"Right2"},
      {10, u"Vertical 2", 3, 0, u"Down2"}, {11, u"Horizontal 2", 3, 0, u"Up2"},
      {12, u"Dot 1", 3, 0, u"Dot1"},     {17, u"Dot 6", 3, 0, u"Dot6"},
      {18, u"Block", 3, 0, u"Block"},    {19, u"Brick", 3, 0, u"Wand"},
  };
  TSClass_BrushStylePalette* palette = BrushStylePalette();
  ASSERT_EQ(palette->Count(), 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    const TSClass_NamedBrushStyle* entry = palette->BrushStyle(c.Index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->EntryName(), c.Name);
    EXPECT_EQ(entry->WinBrushStyle(), c.Style);
    EXPECT_EQ(entry->WinBrushHatch(), c.Hatch);
    EXPECT_EQ(entry->HatchResourceName(), c.Resource);
  }
  // every pattern name of the palette has its picture
  for (int i = 0; i < palette->Count(); ++i) {
    const TSClass_NamedBrushStyle* entry = palette->BrushStyle(i);
    if (entry->WinBrushStyle() == kWinBrushPattern) {
      // A width of 8 proves that the picture was found, since an unknown resource name yields a
      // bitmap of width 0. The colours passed here do not matter for that.
      EXPECT_EQ(StylePatternBitmap(entry->HatchResourceName(), 0, gfx::clWhite).Width, 8) << i;
    }
  }
}

TEST_F(PenBrushStylesTest, ColorBrushTurnsOnlyWhiteHollowAndOnlyWhenAsked) {
  struct Case {
    gfx::TColor Color;
    bool WhiteToHollow;
    gfx::BrushStyle Style;
  };
  const std::vector<Case> cases = {
      {gfx::clWhite, true, gfx::BrushStyle::Hollow},
      {gfx::clWhite, false, gfx::BrushStyle::Solid},
      {gfx::RGB(255, 255, 254), true, gfx::BrushStyle::Solid},
      {gfx::clRed, true, gfx::BrushStyle::Solid},
  };
  for (const Case& c : cases) {
    gfx::Brush b = CreateColorBrush(c.Color, c.WhiteToHollow);
    EXPECT_EQ(b->Style, c.Style) << std::hex << c.Color << " " << c.WhiteToHollow;
    // The colour is compared for solid brushes only; a hollow brush paints nothing, so its colour
    // is left open. White with one channel at 254 must already stay solid.
    if (c.Style == gfx::BrushStyle::Solid) {
      EXPECT_EQ(b->Color, c.Color);
    }
  }
  EXPECT_EQ(CreateHollowBrush()->Style, gfx::BrushStyle::Hollow);
}

// The text colour is set to the sign colour in all cases, even for a hollow brush. The background
// changes for hatched and pattern styles, and also for index 25, which lies past the 20 entries
// and still gives a hollow brush; index -1 leaves the background alone.
TEST_F(PenBrushStylesTest, StyleBrushByPaletteIndexAndTheColoursItSets) {
  struct Case {
    int Index;
    gfx::BrushStyle Style;
    bool SetsBackground;
  };
  const std::vector<Case> cases = {
      {0, gfx::BrushStyle::Hollow, false},  {1, gfx::BrushStyle::Solid, false},
      {2, gfx::BrushStyle::Hatched, true},  {7, gfx::BrushStyle::Hatched, true},
      {8, gfx::BrushStyle::Pattern, true},  {19, gfx::BrushStyle::Pattern, true},
      {25, gfx::BrushStyle::Hollow, true},  {-1, gfx::BrushStyle::Hollow, false},
  };
  const gfx::TColor full = gfx::RGB(10, 20, 30), sign = gfx::RGB(200, 0, 0);
  const gfx::TColor startBk = gfx::RGB(1, 2, 3), startText = gfx::RGB(4, 5, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    gfx::RecordingDC dc(TRect{0, 0, 100, 100});
    // The start colours differ from full and sign, so a colour left alone, a colour set and a
    // colour restored can be told apart.
    dc.SetBkColor(startBk);
    dc.SetTextColor(startText);
    gfx::TColor oldBk = 0, oldText = 0;
    gfx::Brush b = CreateStyleBrush(dc, c.Index, full, sign, oldBk, oldText);
    EXPECT_EQ(b->Style, c.Style);
    EXPECT_EQ(dc.TextColor(), sign);
    EXPECT_EQ(dc.BkColor(), c.SetsBackground ? full : startBk);
    // Both old colours are handed back even when the background was not changed, so the caller can
    // release the brush in the same way for any style.
    EXPECT_EQ(oldBk, startBk);
    EXPECT_EQ(oldText, startText);
    if (c.Style != gfx::BrushStyle::Hollow && c.Style != gfx::BrushStyle::Pattern) {
      EXPECT_EQ(b->Color, sign);
    }
    ReleaseStyleBrush(dc, oldBk, oldText);
    EXPECT_EQ(dc.BkColor(), startBk);
    EXPECT_EQ(dc.TextColor(), startText);
  }
  gfx::RecordingDC dc(TRect{0, 0, 100, 100});
  gfx::TColor oldBk = 0, oldText = 0;
  // The palette's hatch number selects the hatch: entry 2 holds 3 and gives BDiagonal, entry 4
  // holds 5 and gives DiagCross.
  EXPECT_EQ(CreateStyleBrush(dc, 2, full, sign, oldBk, oldText)->Hatch, gfx::HatchStyle::BDiagonal);
  EXPECT_EQ(CreateStyleBrush(dc, 4, full, sign, oldBk, oldText)->Hatch, gfx::HatchStyle::DiagCross);
}

// The pattern bitmap already contains the final colours: its set pixels take the sign colour, here
// red, and the others the full colour, here white. Four neighbouring pixels are enough to show the
// alternation in both directions.
TEST_F(PenBrushStylesTest, PatternBrushIsDrawnInSignColourOverFullColour) {
  gfx::RecordingDC dc(TRect{0, 0, 10, 10});
  gfx::TColor oldBk = 0, oldText = 0;
  gfx::Brush b = CreateStyleBrush(dc, 17, gfx::clWhite, gfx::clRed, oldBk, oldText);  // "Dot 6": a checkerboard
  ASSERT_EQ(b->Style, gfx::BrushStyle::Pattern);
  ASSERT_TRUE(b->Pattern);
  EXPECT_EQ(b->Pattern->At(0, 0), 0xFFFF0000u);  // red as 0xAARRGGBB
  EXPECT_EQ(b->Pattern->At(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b->Pattern->At(0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(b->Pattern->At(1, 1), 0xFFFF0000u);
  EXPECT_EQ(StylePatternBitmap(u"left2", 0, 0).Width, 8);  // names ignore case
  EXPECT_EQ(StylePatternBitmap(u"Stripes", 0, 0).Width, 0);
}

// Index 1 is solid while the palettes exist, so a hollow result here comes from their absence.
// TearDown frees the palettes a second time after this test, so FreeStylePalettes has to accept
// being called when there are none.
TEST_F(PenBrushStylesTest, WithoutPalettesEveryStyleBrushIsHollow) {
  FreeStylePalettes();
  EXPECT_EQ(PenStylePalette(), nullptr);
  gfx::RecordingDC dc(TRect{0, 0, 10, 10});
  gfx::TColor oldBk = 0, oldText = 0;
  EXPECT_EQ(CreateStyleBrush(dc, 1, gfx::clWhite, gfx::clRed, oldBk, oldText)->Style, gfx::BrushStyle::Hollow);
}

}  // namespace
}  // namespace stavix
