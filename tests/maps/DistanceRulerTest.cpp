// The distance ruler's pieces (caption, texts at or between the objects,
// separators) and the grid-layer infos.
#include <gtest/gtest.h>

#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_DistanceRuler.h"
#include "core/TS_StavixTree.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SectionScenes.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {
namespace {

// The ruler is checked at two levels: RulerPieces works out the positions of texts and separators
// from plain numbers, and the drawing object's BreakOff puts matching elements on a layer of a
// graphic list. The grid-layer infos are checked for their names and index lookup. Message texts
// and class tables are loaded once for the suite, before a test creates objects or reads default
// names.
class DistanceRulerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddMapClasses();
  }
};

TEST_F(DistanceRulerTest, OneEntryBetweenObjectsSitsAtItsOwnPositionWithOneSeparator) {
  // The band starts at (100, 1000) and is 2000 wide and 50 high, with a line height of 35. The
  // caption stands 10 to the right of the band's start, while the entry's 700 is used as it is,
  // without adding the 100.
  const TRulerPieces p = RulerPieces(100, 1000, 2000, 50, 35, u"Distance:", {{700, u"12.50"}}, true);
  ASSERT_EQ(p.Texts.size(), 2u);
  EXPECT_EQ(p.Texts[0].Text, u"Distance:");
  EXPECT_EQ(p.Texts[0].X, 110);
  EXPECT_EQ(p.Texts[0].Y, 1000 + 7);  // (50 - 35) / 2 toward zero
  EXPECT_FALSE(p.Texts[0].Centered);
  EXPECT_EQ(p.Texts[1].X, 700);
  EXPECT_EQ(p.Texts[1].Y, 1007);
  EXPECT_TRUE(p.Texts[1].Centered);
  // The separator stands at the entry's own position and spans the full height of the band.
  ASSERT_EQ(p.Lines.size(), 1u);
  EXPECT_EQ(p.Lines[0].X, 700);
  EXPECT_EQ(p.Lines[0].Y, 1000);
  EXPECT_EQ(p.Lines[0].Height, 50);
}

TEST_F(DistanceRulerTest, TextPlacementByMode) {
  // The middle entry has no text and gives no text piece, yet its position still counts. Between
  // objects, "a" goes to (100 + 301) / 2 = 200, rounded down, and the empty entry still gets its
  // separator, which makes three.
  const std::vector<TRulerEntry> entries{{100, u"a"}, {301, u""}, {500, u"c"}};
  struct Case {
    bool between;
    std::vector<int32_t> textX;
    size_t lines;
  } const cases[] = {
      {true, {200, 500}, 3},   // half-way to the next entry; the last at its own position
      {false, {100, 500}, 0},  // below each object; no separators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    const TRulerPieces p = RulerPieces(0, 0, 600, 40, 0, u"D", entries, c.between);
    std::vector<int32_t> xs;
    // Piece 0 is the caption, so the entries' texts start at 1.
    for (size_t i = 1; i < p.Texts.size(); ++i) xs.push_back(p.Texts[i].X);
    EXPECT_EQ(xs, c.textX);
    EXPECT_EQ(p.Lines.size(), c.lines);
    EXPECT_EQ(p.Texts[0].Y, 20);  // a line height of 0 (never drawn): the middle
  }
  // a line height above the band: the row rises above it, toward zero
  EXPECT_EQ(RulerPieces(0, 0, 10, 10, 15, u"", {}, true).Texts[0].Y, -2);
}

TEST_F(DistanceRulerTest, GridLayerInfoWithoutANameReadsUntitled) {
  auto infos = TS_Stavix::CreateRoot<TSClass_SectionLayerInfos>();
  auto* info = static_cast<TSClass_SectionLayerInfo*>(
      infos->AddClassToCollection(TSClass_SectionLayerInfo::StaticClassInfo()));
  // The outline exists as soon as the info is created, without a call to set it.
  EXPECT_NE(info->SignOutLine(), nullptr);
  info->SetUserClassName(u"");
  // An empty name is replaced on reading, so callers get a text they can show.
  EXPECT_EQ(info->GetUserClassName(), u"untitled");
  info->SetUserClassName(u"Top of clay");
  EXPECT_EQ(info->SectionLayername(), u"Top of clay");
  EXPECT_EQ(infos->Info(0), info);
  // An index past the end gives null instead of an error.
  EXPECT_EQ(infos->Info(1), nullptr);
  EXPECT_EQ(infos->GetUserClassName(), u"Grid layer");
}

TEST_F(DistanceRulerTest, BreakOffLeavesPlainPiecesOnTheLayer) {
  auto ruler = TS_Stavix::CreateRoot<TSClass_DrawSectionObjectInfo>();
  EXPECT_EQ(ruler->Basic()->Ident(), SLOT_SectionObjectInfo);
  EXPECT_EQ(ruler->GetObjName(), u"Distance ruler");
  TSClass_GraphicBasic* b = ruler->Basic();
  b->SetXPos(100);
  b->SetYPos(1000);
  b->SetXWide(2000);
  b->SetYWide(50);
  TSClass_SectionObjectInfo* info = ruler->SectionObjectInfo();
  ASSERT_NE(info, nullptr);
  // This is the same band and entry as in the first test, so one caption, one entry text and one
  // separator are expected here too.
  info->SectionObjectTexts()->AddText(700, u"12.50");
  info->SectionObjectInfoOptions()->SetTextPositionType(spoitp_BetweenObjects);

  auto list = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
  EXPECT_FALSE(ruler->BreakOff(info, 3));  // not an element list
  ASSERT_TRUE(ruler->BreakOff(list.get(), 3));
  int rects = 0, texts = 0, lines = 0;
  for (int i = 0; i < list->Count(); ++i) {
    TSClass_GraphicElementar* e = list->Element(i);
    ASSERT_NE(e, nullptr);
    // The layer number passed to BreakOff must reach each element, whatever its kind.
    EXPECT_EQ(e->Basic()->Layer(), 3);
    if (e->Is<TSClass_DrawRectangle>()) ++rects;
    if (e->Is<TSClass_DrawText>()) ++texts;
    if (e->Is<TSClass_DrawLine>()) ++lines;
  }
  EXPECT_EQ(rects, 1);
  EXPECT_EQ(texts, 2);  // the caption and the one entry
  EXPECT_EQ(lines, 1);  // one separator
  EXPECT_EQ(ruler->FLastTextHeight, 0);  // never drawn: a line height of 0
  int32_t wide = 0;
  // Both start at 1 so that the zeros checked below prove that the call wrote them.
  double yBeg = 1, yEnd = 1;
  EXPECT_TRUE(ruler->GetMinElWide(0, wide, yBeg, yEnd));
  EXPECT_EQ(wide, 20);
  EXPECT_EQ(yBeg, 0);
  EXPECT_EQ(yEnd, 0);
}

TEST_F(DistanceRulerTest, WithoutADatabaseObjectTheMacroTreeStaysEmptyButIsOffered) {
  auto ruler = TS_Stavix::CreateRoot<TSClass_DrawSectionObjectInfo>();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  // The answer is true even though no node is added: it says that a tree is offered, not that it
  // has content.
  EXPECT_TRUE(ruler->BuildParameterTree(ruler->SectionObjectInfo(), 1, hint, *tree));
  EXPECT_EQ(tree->GetItems()->GetFirstNode(), nullptr);
}

}  // namespace
}  // namespace stavix
