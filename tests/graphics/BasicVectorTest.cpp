// The vector model of signs and symbols: points, draw commands, signs,
// symbols and their clear-text CGM form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_BasicVector.h"

namespace stavix {
namespace {

// Builds signs and symbols from small lists of draw commands and checks them in three ways:
// directly, after a trip through a stream, and as clear-text CGM lines. AddCommand fills a list
// point by point, RoundTrip loads a saved object into a fresh one, and Cgm turns the exported
// lines into narrow strings that compare with plain literals. Symbol coordinates run from 0 to 100
// with y growing downward, while the CGM text uses -10000 to 10000 with y growing upward. Each
// test creates its own objects; only the message and class tables filled in SetUp are shared.
class BasicVectorTest : public ::testing::Test {
 protected:
  // gtest calls this before each test, so within one run the three calls repeat and have to
  // tolerate that. The class tables must be filled before a test looks up a class by its id.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddBasicVectorClasses();
  }

  template <class T>
  static StavixPtr<T> RoundTrip(T& source) {
    TStavixStream s;
    source.SaveStavixClassToStream(s);
    // Saving leaves the position behind the written data; without the rewind the load would start
    // at the end of the stream.
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<T>();
    back->LoadStavixClassFromStream(s);
    return back;
  }

  // The command stays in the list, and the returned pointer only saves the caller a lookup. The
  // order of the points carries meaning: the first one passed is read back as X1 and Y1.
  static TSClass_BasicDrawCommand* AddCommand(TSClass_BasicDrawCommands& list, TSymDrawType type,
                                              std::initializer_list<TPoint> points) {
    TSClass_BasicDrawCommand* c = list.AddCommand(type);
    for (const TPoint& p : points) c->Points()->AddPoint(p.X, p.Y);
    return c;
  }

  static std::vector<std::string> Cgm(const TSClass_BasicSymbol& symbol) {
    std::vector<String> lines;
    symbol.CreateCGM(lines);
    std::vector<std::string> out;
    for (const String& l : lines) out.push_back(ToUtf8(l));
    return out;
  }
};

TEST_F(BasicVectorTest, ClassIdsNameTheImplementations) {
  struct Case {
    uint16_t Id;
    const TS_ClassInfo& Info;
  };
  const Case cases[] = {
      {784, TSClass_IntPoint2D::StaticClassInfo()},        {785, TSClass_IntPoints2D::StaticClassInfo()},
      {947, TSClass_BasicDrawCommand::StaticClassInfo()},  {948, TSClass_BasicDrawCommands::StaticClassInfo()},
      {972, TSClass_BasicDrawCommandsSet::StaticClassInfo()}, {974, TSClass_IntRectangle::StaticClassInfo()},
      {949, TSClass_BasicSymbol::StaticClassInfo()},       {950, TSClass_BasicSymbols::StaticClassInfo()},
      {973, TSClass_BasicSign::StaticClassInfo()},         {975, TSClass_BasicSigns::StaticClassInfo()},
  };
  // Compares addresses: an id has to lead to the very class info object of the type, not to
  // another one with equal contents.
  for (const Case& c : cases) EXPECT_EQ(GetStavixClass(c.Id), &c.Info) << c.Id;
}

// The end point with the smaller y comes first, and for equal y the one with the smaller x. Whole
// points are exchanged, so {10,80},{50,20} becomes {50,20},{10,80} and x may run from right to
// left afterwards.
TEST_F(BasicVectorTest, RotateLineOrdersEndPoints) {
  struct Case {
    TPoint From1, From2, Want1, Want2;
  };
  const Case cases[] = {
      {{90, 40}, {10, 40}, {10, 40}, {90, 40}},  // horizontal right to left
      {{10, 40}, {90, 40}, {10, 40}, {90, 40}},
      {{30, 80}, {30, 20}, {30, 20}, {30, 80}},  // vertical bottom to top
      {{50, 80}, {10, 20}, {10, 20}, {50, 80}},  // runs upward: exchanged
      {{10, 20}, {50, 80}, {10, 20}, {50, 80}},  // already downward
      {{10, 80}, {50, 20}, {50, 20}, {10, 80}},
  };
  for (const Case& c : cases) {
    auto list = TS_Stavix::CreateRoot<TSClass_BasicDrawCommands>();
    TSClass_BasicDrawCommand* line = AddCommand(*list, SymLine, {c.From1, c.From2});
    line->RotateLine();
    EXPECT_EQ(line->X1(), c.Want1.X) << c.From1.X << "," << c.From1.Y;
    EXPECT_EQ(line->Y1(), c.Want1.Y) << c.From1.X << "," << c.From1.Y;
    EXPECT_EQ(line->X2(), c.Want2.X) << c.From1.X << "," << c.From1.Y;
    EXPECT_EQ(line->Y2(), c.Want2.Y) << c.From1.X << "," << c.From1.Y;
  }
}

TEST_F(BasicVectorTest, MissingPointsReadZeroAndIgnoreWrites) {
  auto list = TS_Stavix::CreateRoot<TSClass_BasicDrawCommands>();
  EXPECT_EQ(list->AddCommand(SymNull)->CommandType(), SymNull);
  TSClass_BasicDrawCommand* line = AddCommand(*list, SymLine, {{7, 8}, {9, 10}});
  // A line of two points has no third or fourth one; reading them gives 0 instead of failing.
  EXPECT_EQ(line->X3(), 0);
  EXPECT_EQ(line->Y4(), 0);
  // Two points give 1 here and the five points of the polyline below give 2: half the number,
  // rounded down.
  EXPECT_EQ(line->XYPointsCount(), 1);
  // Writes outside the existing indices are dropped. The list does not grow to reach index 5, so
  // the count stays 2.
  line->Points()->SetX(5, 99);
  line->Points()->SetY(-1, 99);
  EXPECT_EQ(line->Points()->Count(), 2);
  EXPECT_EQ(line->Points()->X(5), 0);
  EXPECT_EQ(line->Points()->Y(-1), 0);
  // Point indices start at 0 but the shorthand names at 1, so index 1 shows up as Y2.
  line->Points()->SetY(1, 44);
  EXPECT_EQ(line->Y2(), 44);
  TSClass_BasicDrawCommand* poly = AddCommand(*list, SymPoly, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  EXPECT_EQ(poly->XYPointsCount(), 2);
  EXPECT_EQ(poly->X4(), 4);
}

TEST_F(BasicVectorTest, CommandWordsByCodeIgnoringCase) {
  struct Case {
    const char16_t* Word;
    int32_t Code;
  };
  const Case cases[] = {{u"Ellipse", 1},  {u"fullellipse", 2}, {u"RECTANGLE", 3}, {u"Line", 5},
                        {u"polyline", 6}, {u"FullPolyLine", 7}, {u"FullPie", 12}, {u"FULLCIRCLE", 14},
                        {u"Polygon", 0},  {u"", 0},            {u"Line ", 0}};
  // Case is ignored, but the whole word must match: the trailing blank in "Line " already gives 0,
  // the code for unknown and empty words.
  for (const Case& c : cases) EXPECT_EQ(SymCommandCode(c.Word), c.Code) << ToUtf8(c.Word);
  const auto& names = SymCommandNames();
  ASSERT_EQ(names.size(), 14u);
  // A code is the position in this table plus one: FullPolyLine has code 7 and stands at index 6.
  // Moving an entry would break that match.
  EXPECT_EQ(names[6].CommandType, SymPoly);
  EXPECT_TRUE(names[6].Fill);
  EXPECT_EQ(names[7].CommandType, SymArc);
  EXPECT_FALSE(names[7].Fill);
  EXPECT_EQ(names[13].CommandType, SymCircle);
  EXPECT_TRUE(names[13].Fill);
}

TEST_F(BasicVectorTest, NewSignHasDefaultsAndThreeListsPerSet) {
  auto sign = TS_Stavix::CreateRoot<TSClass_BasicSign>();
  EXPECT_EQ(sign->SignType(), SgnInvalid);
  EXPECT_EQ(sign->SignHWide(), 100);
  EXPECT_EQ(sign->SignVWide(), 100);
  EXPECT_EQ(sign->BKColor(), 16777215);
  EXPECT_EQ(sign->SYColor(), 0);
  EXPECT_EQ(sign->FillDrawCommandsSet()->Count(), 3);
  EXPECT_EQ(sign->EmptyDrawCommandsSet()->Count(), 3);
  // Each set holds three lists from the start, so the answer depends on commands inside the lists
  // and not on the number of lists.
  EXPECT_FALSE(sign->HasCommands());
  // The index selects one of the three variants, the flag the fill set or the empty set. An index
  // outside 0 to 2 gives null.
  EXPECT_NE(sign->GetCommands(2, true), nullptr);
  EXPECT_NE(sign->GetCommands(2, true), sign->GetCommands(2, false));
  EXPECT_EQ(sign->GetCommands(3, true), nullptr);
  EXPECT_EQ(sign->GetCommands(-1, false), nullptr);
  // a command in the empty list of variant 3 counts
  AddCommand(*sign->GetCommands(2, false), SymLine, {{0, 0}, {5, 5}});
  EXPECT_TRUE(sign->HasCommands());
}

TEST_F(BasicVectorTest, SignRoundTripKeepsStoredValuesAndCommands) {
  auto sign = TS_Stavix::CreateRoot<TSClass_BasicSign>();
  sign->SetSignNumber(12);
  sign->SetSignName(u"Sand");
  sign->SetSignType(SgnWA);
  sign->SetSignHWide(200);
  sign->SetSignVWide(150);
  sign->SetBKColor(0x00FFFF);
  sign->SetSYColor(0x0000FF);
  sign->DrawExt()->SetRect(TRect{-2, -3, 202, 153});
  // The two commands go to different variants and different sets, so a load that mixed up either
  // would leave an expected list empty.
  AddCommand(*sign->GetCommands(0, true), SymPoly, {{0, 0}, {100, 0}, {50, 75}});
  AddCommand(*sign->GetCommands(1, false), SymCircle, {{50, 50}, {10, 10}});

  auto back = RoundTrip(*sign);
  EXPECT_EQ(back->SignNumber(), 12);
  EXPECT_EQ(back->SignName(), u"Sand");
  EXPECT_EQ(back->SignType(), SgnWA);
  EXPECT_EQ(back->SignHWide(), 200);
  EXPECT_EQ(back->SignVWide(), 150);
  EXPECT_EQ(back->BKColor(), 0x00FFFF);
  EXPECT_EQ(back->SYColor(), 0x0000FF);
  EXPECT_EQ(back->DrawExt()->Rect(), (TRect{-2, -3, 202, 153}));
  // A new sign already owns three lists per set. A count of 3 after loading shows that the stored
  // lists were not added behind them.
  EXPECT_EQ(back->FillDrawCommandsSet()->Count(), 3);
  ASSERT_EQ(back->GetCommands(0, true)->Count(), 1);
  const TSClass_BasicDrawCommand* poly = back->GetCommands(0, true)->Command(0);
  EXPECT_EQ(poly->CommandType(), SymPoly);
  EXPECT_EQ(poly->PointCount(), 3);
  EXPECT_EQ(poly->X3(), 50);
  EXPECT_EQ(poly->Y3(), 75);
  ASSERT_EQ(back->GetCommands(1, false)->Count(), 1);
  EXPECT_EQ(back->GetCommands(1, false)->Command(0)->CommandType(), SymCircle);

  // a stored sign keeps its own zero values; defaults are only for new properties
  auto black = TS_Stavix::CreateRoot<TSClass_BasicSign>();
  // Zero differs from both defaults, 16777215 and 100, so a load that took zero for a missing
  // value would fail here.
  black->SetBKColor(0);
  black->SetSignHWide(0);
  auto blackBack = RoundTrip(*black);
  EXPECT_EQ(blackBack->BKColor(), 0);
  EXPECT_EQ(blackBack->SignHWide(), 0);
}

TEST_F(BasicVectorTest, SymbolCollectionRoundTrip) {
  auto symbols = TS_Stavix::CreateRoot<TSClass_BasicSymbols>();
  TSClass_BasicSymbol* s = symbols->AddSymbol();
  s->SetSymbolNumber(7);
  s->SetSymbolName(u"Well");
  AddCommand(*s->FillDrawCommands(), SymCircle, {{50, 50}, {20, 20}});
  AddCommand(*s->EmptyDrawCommands(), SymRectangle, {{0, 0}, {100, 100}});
  symbols->AddSymbol()->SetSymbolNumber(8);
  auto back = RoundTrip(*symbols);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->Symbol(0)->SymbolNumber(), 7);
  EXPECT_EQ(back->Symbol(0)->SymbolName(), u"Well");
  EXPECT_EQ(back->Symbol(0)->FillDrawCommands()->Command(0)->X2(), 20);
  EXPECT_EQ(back->Symbol(0)->EmptyDrawCommands()->Command(0)->CommandType(), SymRectangle);
  EXPECT_EQ(back->Symbol(1)->SymbolNumber(), 8);
  EXPECT_EQ(back->Symbol(2), nullptr);
}

// Points are mapped as x * 200 - 10000 and 10000 - y * 200: the line from {10,20} to {50,80}
// becomes -8000 6000 0 -6000. The empty list is written first, then INTSTYLE SOLID and the fill
// list.
TEST_F(BasicVectorTest, CgmOfEveryCommandKind) {
  auto symbol = TS_Stavix::CreateRoot<TSClass_BasicSymbol>();
  symbol->SetSymbolName(u"Test symbol");
  TSClass_BasicDrawCommands& empty = *symbol->EmptyDrawCommands();
  // The points are opposite corners of the bounding box. Its centre 20,30 is written as -6000
  // 4000, followed by the middle of the left side, -8000 4000, and of the top side, -6000 6000.
  AddCommand(empty, SymEllipse, {{10, 20}, {30, 40}});
  AddCommand(empty, SymRectangle, {{0, 0}, {100, 100}});
  AddCommand(empty, SymLine, {{10, 20}, {50, 80}});
  // The second point is a size and not a position: 10 becomes the radius 2000, scaled by 200 but
  // not shifted.
  AddCommand(empty, SymCircle, {{50, 50}, {10, 10}});
  AddCommand(empty, SymPoly, {{0, 0}, {50, 50}, {100, 0}});
  AddCommand(empty, SymPoly, {{10, 10}});  // one point: nothing
  // The first two points bound the full ellipse, the other two mark the ends of the arc, here
  // 10000 0 and 0 10000 after mapping.
  AddCommand(empty, SymArc, {{0, 0}, {100, 100}, {100, 50}, {50, 0}});
  AddCommand(empty, SymNull, {{1, 1}, {2, 2}});
  TSClass_BasicDrawCommands& fill = *symbol->FillDrawCommands();
  AddCommand(fill, SymPoly, {{0, 0}, {100, 0}, {50, 100}});
  AddCommand(fill, SymPoly, {{0, 0}, {100, 0}});  // two points: a line, no polygon
  // A chord adds one line between the ends of the arc, the pie below it two lines from the ends to
  // the centre 0 0.
  AddCommand(fill, SymChord, {{0, 0}, {100, 100}, {100, 50}, {50, 0}});
  AddCommand(fill, SymPie, {{0, 0}, {100, 100}, {100, 50}, {50, 0}});
  const std::vector<std::string> want = {
      "BEGMF;",
      "BEGPIC \"Test symbol\";",
      "vdcext -10000 -10000 10000 10000;",
      "BEGPICBODY;",
      "linewidth 2;",
      "ELLIPSE -6000 4000 -8000 4000 -6000 6000;",
      "RECT -10000 10000 10000 -10000;",
      "LINE -8000 6000 0 -6000;",
      "CIRCLE 0 0 2000;",
      "LINE -10000 10000 0 0;",
      "LINE 0 0 10000 10000;",
      "ARCCTR 0 0 0 -10000 -10000 0 10000;",
      "INTSTYLE SOLID;",
      "POLYGON -10000 10000 10000 10000 0 -10000;",
      "LINE -10000 10000 10000 10000;",
      "ARCCTR 0 0 0 -10000 -10000 0 10000;",
      "LINE 10000 0 0 10000;",
      "ARCCTR 0 0 0 -10000 -10000 0 10000;",
      "LINE 10000 0 0 0;",
      "LINE 0 10000 0 0;",
      "ENDPIC;",
      "ENDMF;",
  };
  EXPECT_EQ(Cgm(*symbol), want);
}

TEST_F(BasicVectorTest, CgmSectionsFollowTheLists) {
  auto fillOnly = TS_Stavix::CreateRoot<TSClass_BasicSymbol>();
  fillOnly->SetSymbolName(u"F");
  AddCommand(*fillOnly->FillDrawCommands(), SymRectangle, {{25, 25}, {75, 75}});
  EXPECT_EQ(Cgm(*fillOnly),
            (std::vector<std::string>{"BEGMF;", "BEGPIC \"F\";", "vdcext -10000 -10000 10000 10000;", "BEGPICBODY;",
                                      "linewidth 2;", "INTSTYLE SOLID;", "RECT -5000 5000 5000 -5000;", "ENDPIC;",
                                      "ENDMF;"}));
  auto none = TS_Stavix::CreateRoot<TSClass_BasicSymbol>();
  // Without commands the frame lines remain and an empty name still gives a quoted empty string,
  // but INTSTYLE SOLID is missing.
  EXPECT_EQ(Cgm(*none), (std::vector<std::string>{"BEGMF;", "BEGPIC \"\";", "vdcext -10000 -10000 10000 10000;",
                                                  "BEGPICBODY;", "linewidth 2;", "ENDPIC;", "ENDMF;"}));
}

}  // namespace
}  // namespace stavix
