// The child nodes that style objects show in the object tree: symbols by
// their symbol set, user polylines, and the entries of user palettes.
#include <gtest/gtest.h>

#include <vector>

#include "TreeViewTestSupport.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_UserPalette.h"

namespace stavix {
namespace {

// Creates style objects as roots and compares the nodes that treetest::ShownBelow reports under
// them with pointers to the objects' own parts. The vectors are compared whole, so a missing node,
// an extra node or a changed order fails a test. The class tables and element classes are
// registered once for the suite, before the first object is made.
class ElementTreeNodesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterAllClassTables();
    AddLineClasses();
    AddGraphicSignClasses();
    AddGraphicSymbolClasses();
    AddPolyPointsClasses();
    AddUserPaletteClasses();
  }
};

TEST_F(ElementTreeNodesTest, ASymbolShowsWhatItsSymbolSetDraws) {
  struct Case {
    const char16_t* table;
    uint16_t index;
    bool sign;     // the fill sign and the outline line instead of the pair
    bool pair;     // the sign-outline pair of an ordinary library
  };
  const Case cases[] = {
      {u"STAVDEF", 12, false, true},       {u"$Consistency", 43, true, false}, {u"$consistency", 5, false, false},
      {u"$Sampletypes", 0, true, false},   {u"$Sampletypes", 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index);
    auto symbol = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
    symbol->SymbolDefs()->SetSymbTab(c.table);
    symbol->SymbolDefs()->SetIndex(c.index);
    TSClass_SignOutLine* pair = symbol->SignOutLine();
    // The symbol definition comes first in each case. STAVDEF 12 then adds the pair as one node,
    // while $Consistency 43 adds the pair's sign and outline separately and $consistency 5 the
    // outline alone. $Sampletypes 0 and 3 differ too, so the table name alone does not decide.
    std::vector<TS_Stavix*> expected{symbol->SymbolDefs()};
    if (c.pair) {
      expected.push_back(pair);
    } else {
      if (c.sign) expected.push_back(pair->Sign());
      expected.push_back(pair->OutLine());
    }
    EXPECT_EQ(treetest::ShownBelow(*symbol), expected);
  }
}

TEST_F(ElementTreeNodesTest, AUserPolylineAndPaletteEntriesShowTheirStyleParts) {
  auto polyline = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
  // The fill sign is no node of its own: its definition and colours stand in its place, between
  // the points and the outline.
  TSClass_GraphicSign* fill = polyline->SignOutLine()->Sign();
  EXPECT_EQ(treetest::ShownBelow(*polyline),
            (std::vector<TS_Stavix*>{polyline->PolyPoints(), fill->SignDefs(), fill->Colors(),
                                     polyline->SignOutLine()->OutLine(), polyline->PolyCurve()}));

  auto sign = TS_Stavix::CreateRoot<TSClass_NamedGraphicSign>();
  EXPECT_EQ(treetest::ShownBelow(*sign),
            (std::vector<TS_Stavix*>{sign->GraphicSign()->SignDefs(), sign->GraphicSign()->Colors()}));
  auto symbol = TS_Stavix::CreateRoot<TSClass_NamedSymbol>();
  EXPECT_EQ(treetest::ShownBelow(*symbol),
            (std::vector<TS_Stavix*>{symbol->Symbol()->SymbolDefs(), symbol->Symbol()->SignOutLine()}));
}

}  // namespace
}  // namespace stavix
