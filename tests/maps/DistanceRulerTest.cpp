// The distance ruler's pieces (caption, texts at or between the objects,
// separators) and the grid-layer infos.
#include <gtest/gtest.h>

#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_DistanceRuler.h"
#include "maps/TS_Maps.h"

namespace stavix {
namespace {

class DistanceRulerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddMapClasses();
  }
};

TEST_F(DistanceRulerTest, OneEntryBetweenObjectsSitsAtItsOwnPositionWithOneSeparator) {
  const TRulerPieces p = RulerPieces(100, 1000, 2000, 50, 35, u"Distance:", {{700, u"12.50"}}, true);
  ASSERT_EQ(p.Texts.size(), 2u);
  EXPECT_EQ(p.Texts[0].Text, u"Distance:");
  EXPECT_EQ(p.Texts[0].X, 110);
  EXPECT_EQ(p.Texts[0].Y, 1000 + 7);  // (50 - 35) / 2 toward zero
  EXPECT_FALSE(p.Texts[0].Centered);
  EXPECT_EQ(p.Texts[1].X, 700);
  EXPECT_EQ(p.Texts[1].Y, 1007);
  EXPECT_TRUE(p.Texts[1].Centered);
  ASSERT_EQ(p.Lines.size(), 1u);
  EXPECT_EQ(p.Lines[0].X, 700);
  EXPECT_EQ(p.Lines[0].Y, 1000);
  EXPECT_EQ(p.Lines[0].Height, 50);
}

TEST_F(DistanceRulerTest, TextPlacementByMode) {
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
  EXPECT_NE(info->SignOutLine(), nullptr);
  info->SetUserClassName(u"");
  EXPECT_EQ(info->GetUserClassName(), u"untitled");
  info->SetUserClassName(u"Top of clay");
  EXPECT_EQ(info->SectionLayername(), u"Top of clay");
  EXPECT_EQ(infos->Info(0), info);
  EXPECT_EQ(infos->Info(1), nullptr);
  EXPECT_EQ(infos->GetUserClassName(), u"Grid layer");
}

}  // namespace
}  // namespace stavix
