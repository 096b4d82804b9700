// Point lists: building, smoothing, drawing, extents and regions, values
// read off curves, the place of a new vertex, ungenerate text, clipping,
// curve settings and user polylines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_PolyPoints.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

using Pts = std::vector<TPoint>;

// Exercises point lists from construction through smoothing, drawing, clipping and saving, with
// small shapes whose results can be worked out by hand. Most tests build a list with List, run one
// operation and compare the resulting integer points through SamePoints, printing them with Text
// on failure. Drawing is compared as dump lines of a recording device context, without the
// selection records. Two orders of calls matter: the spline matrix must be prepared before single
// spline points are read, and a stream must be rewound between saving and loading.
bool SamePoint(const TPoint& p, const TPoint& q) { return p.X == q.X && p.Y == q.Y; }

// The sizes are compared first because std::equal gets no end for b and would read past it if b
// were shorter.
bool SamePoints(const Pts& a, const Pts& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SamePoint);
}

// Writes the points for failure messages, for example "5,5 10,10 " for two points.
std::string Text(const Pts& pts) {
  std::string s;
  for (const TPoint& p : pts) s += std::to_string(p.X) + "," + std::to_string(p.Y) + " ";
  return s;
}

// The dump lines of the records that are no selections.
std::vector<std::string> PolyGeometry(const gfx::TRecording& rec) {
  std::vector<std::string> out;
  const std::string all = rec.Dump();
  size_t at = 0;
  while (at < all.size()) {
    const size_t nl = all.find('\n', at);
    std::string line = all.substr(at, nl - at);
    at = nl + 1;
    // rfind with position 0 can only match at the start of the line, so this drops lines that
    // begin with "Select" and keeps those that merely contain the word.
    if (line.rfind("Select", 0) != 0) out.push_back(line);
  }
  return out;
}

// Two world units per device pixel, y down as on a page.
TWO_System PolyHalfScale() { return TWO_System(0, 200, 200, 0, 0, 100, 100, 0, false, FitType::UnFit); }

// English is selected because the tests compare class names with English literals. The class
// tables are registered before the test body runs, since it looks classes up by id.
class PolyPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddPolyPointsClasses();
  }

  // A list of the points; the vertices at the indexes in breaks are breaks.
  static StavixPtr<TSClass_PolyPoints> List(const Pts& pts, std::initializer_list<int> breaks = {}) {
    auto list = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
    for (size_t i = 0; i < pts.size(); ++i) {
      // The position in pts is the vertex index, so breaks {2} marks the third vertex.
      const bool brk = std::find(breaks.begin(), breaks.end(), int(i)) != breaks.end();
      list->AddSimplePoint(pts[i], brk);
    }
    return list;
  }

  // A refused smoothing is recorded as a failure but does not stop the caller, which still gets
  // the list. Callers that index into the result therefore assert its size first where a wrong
  // count is possible.
  static Pts Smoothed(const TSClass_PolyPoints& list, bool closed, int32_t quality, TStavixPolyCurveType type) {
    Pts out;
    EXPECT_TRUE(list.Spline_NeedPoly(closed, quality, out, type));
    return out;
  }
};

TEST_F(PolyPointsTest, ClassIdsAndNames) {
  EXPECT_EQ(GetStavixClass(113), &TSClass_PolyPoint::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(114), &TSClass_PolyPoints::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(647), &TSClass_PolyCurve::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(403), &TSClass_UserPolyLine::StaticClassInfo());
  auto list = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  EXPECT_EQ(list->GetUserClassName(), u"Polygon points");
  // The name shows the real coordinates 1.5 and -2 with six decimals, not the integer pair 1, 2
  // given before them.
  EXPECT_EQ(list->AddPoint(1, 2, 1.5, -2, false)->GetUserClassName(), u"Point (1.500000  -2.000000)");
  auto line = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
  // A line without a name shows the text of its class; once a name is set, that name is shown
  // instead.
  EXPECT_EQ(line->GetUserClassName(), u"Surfaces");
  line->SetName(u"Limit");
  EXPECT_EQ(line->GetUserClassName(), u"Limit");
  EXPECT_EQ(line->PolyCurve()->GetUserClassName(), u"Curve type");
}

TEST_F(PolyPointsTest, BuildingTheList) {
  auto list = List({{10, 10}, {20, 20}});
  list->AddSimplePointFirst(5, 5);
  // Only the previous point counts as a duplicate. The list ends in (20, 20), so the same point is
  // refused with a null result and the count stays the same.
  EXPECT_EQ(list->AddSimplePointCheckPrevDuplicate(20, 20), nullptr);
  EXPECT_NE(list->AddPointCheckPrevDuplicate(30, 30, 3, 3, true), nullptr);
  // The new point goes in front of the one now at index 2: 5, 10, 20, 30 becomes 5, 10, 15, 20,
  // 30.
  list->AddPointAt(2, 15, 15, 0, 0, false);
  EXPECT_TRUE(SamePoints(list->Points(), {{5, 5}, {10, 10}, {15, 15}, {20, 20}, {30, 30}})) << Text(list->Points());
  EXPECT_TRUE(list->PointAt(4)->Unstetig());
  EXPECT_EQ(list->PointAt(4)->RX(), 3);
  EXPECT_EQ(list->HasPoint(15, 15), list->PointAt(2));
  EXPECT_EQ(list->HasPoint(15, 16), nullptr);
  // an index outside the list raises and changes nothing
  EXPECT_THROW(list->AddPointAt(6, 1, 1, 0, 0, false), std::out_of_range);
  EXPECT_THROW(list->AddPointAt(-1, 1, 1, 0, 0, false), std::out_of_range);
  EXPECT_THROW(list->PointAt(5), std::out_of_range);
  EXPECT_EQ(list->Count(), 5);
  // a quarter turn about (100, 100)
  auto turned = List({{10, 20}, {150, 0}});
  // With the centre value 100 the new x is the old y and the new y is 200 minus the old x, so (10,
  // 20) becomes (20, 190) and (150, 0) becomes (0, 50).
  turned->SwitchXY(100);
  EXPECT_TRUE(SamePoints(turned->Points(), {{20, 190}, {0, 50}})) << Text(turned->Points());
}

// A smoothed part has quality times segments plus one points. Three open vertices at quality 10
// give 2 * 10 + 1 = 21, and a closed square at quality 4 has four segments and gives 17. A break
// splits the list into parts counted separately: 9 + 9 = 18. A part of only two vertices is not
// smoothed and adds just its end point: 9 + 1 = 10.
TEST_F(PolyPointsTest, SplinePointCounts) {
  struct Case {
    const char* Name;
    Pts Vertices;
    std::vector<int> Breaks;
    bool Closed;
    int32_t Quality;
    size_t Count;
  };
  const Pts five = {{0, 0}, {100, 100}, {200, 0}, {300, 100}, {400, 0}};
  const Case cases[] = {
      {"three vertices", {{0, 0}, {100, 100}, {200, 0}}, {}, false, 10, 21},
      {"closed square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {}, true, 4, 17},
      {"two parts of three", five, {2}, false, 4, 18},
      {"a straight second part", {five[0], five[1], five[2], five[3]}, {2}, false, 4, 10},
  };
  for (const Case& c : cases) {
    auto list = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
    for (size_t i = 0; i < c.Vertices.size(); ++i) {
      // The list is built by hand because List takes its breaks as an initializer list, while the
      // cases hold them in a vector.
      list->AddSimplePoint(c.Vertices[i], std::find(c.Breaks.begin(), c.Breaks.end(), int(i)) != c.Breaks.end());
    }
    const Pts out = Smoothed(*list, c.Closed, c.Quality, tspdt_spline);
    ASSERT_EQ(out.size(), c.Count) << c.Name;
    // A closed curve returns to its first vertex, so that vertex is expected at both ends.
    const TPoint last = c.Closed ? c.Vertices.front() : c.Vertices.back();
    EXPECT_TRUE(SamePoints({out.front(), out.back()}, {c.Vertices.front(), last})) << c.Name << ": " << Text(out);
  }
}

// For the arch, the natural spline has the height 68.75 halfway along the first segment, which is
// rounded to 69. The vertices themselves must appear unchanged.
TEST_F(PolyPointsTest, SplineRunsThroughItsVertices) {
  // the natural spline of an arch, two points a segment
  EXPECT_TRUE(SamePoints(Smoothed(*List({{0, 0}, {100, 100}, {200, 0}}), false, 2, tspdt_spline),
                         {{0, 0}, {50, 69}, {100, 100}, {150, 69}, {200, 0}}));
  // four vertices: the forward pass carries the first right-hand side on
  EXPECT_TRUE(SamePoints(Smoothed(*List({{0, 0}, {100, 100}, {200, 0}, {300, 100}}), false, 2, tspdt_spline),
                         {{0, 0}, {50, 75}, {100, 100}, {150, 51}, {200, 0}, {250, 27}, {300, 100}}));
  // a closed square passes its corners every fourth point
  const Pts square = Smoothed(*List({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), true, 4, tspdt_spline);
  ASSERT_EQ(square.size(), 17u);
  EXPECT_TRUE(SamePoints({square[4], square[8], square[12]}, {{100, 0}, {100, 100}, {0, 100}})) << Text(square);
  // a break vertex ends one part and starts the next: twice in a row
  const Pts broken =
      Smoothed(*List({{0, 0}, {100, 100}, {200, 0}, {300, 100}, {400, 0}}, {2}), false, 4, tspdt_spline);
  // The first part has two segments of four steps and fills indexes 0 to 8; the second part starts
  // again at the break vertex, at index 9.
  EXPECT_TRUE(SamePoints({broken[8], broken[9]}, {{200, 0}, {200, 0}})) << Text(broken);
  // the straight part after a break adds only its end
  const Pts straight = Smoothed(*List({{0, 0}, {100, 100}, {200, 0}, {300, 100}}, {2}), false, 4, tspdt_spline);
  // Index 8 is the break vertex that ends the smoothed part. The two vertices left form a straight
  // part, which does not repeat the break vertex, so index 9 is already the last vertex.
  EXPECT_TRUE(SamePoints({straight[7], straight[8], straight[9]}, {{175, 37}, {200, 0}, {300, 100}}))
      << Text(straight);
}

TEST_F(PolyPointsTest, NoSmoothingForShortListsOrBadQuality) {
  // The vector starts with a point in it, so the check for an empty vector shows that a refused
  // smoothing clears old content.
  Pts out{{1, 1}};
  EXPECT_FALSE(List({{0, 0}, {100, 100}})->Spline_NeedPoly(false, 10, out, tspdt_spline));
  EXPECT_TRUE(out.empty());
  auto three = List({{0, 0}, {100, 100}, {200, 0}});
  EXPECT_FALSE(three->Spline_NeedPoly(false, 0, out, tspdt_spline));
  EXPECT_FALSE(three->Spline_NeedPoly(false, -3, out, tspdt_spline));
  // a quality beyond the bound of smoothed points is refused, not allocated
  EXPECT_FALSE(three->Spline_NeedPoly(false, 2000000000, out, tspdt_spline));
  EXPECT_FALSE(three->Spline_NeedPoly(false, 2000000000, out, tspdt_bezier));
  EXPECT_FALSE(three->Spline_NeedPoly(false, 10, out, tspdt_linear));
  // into a point list: its old points go on success and stay on failure
  auto into = List({{7, 7}});
  // A point list as target behaves differently from a vector: on failure it keeps its old point,
  // and only a successful smoothing replaces it.
  EXPECT_FALSE(three->Spline_NeedPoly(false, 0, *into, tspdt_spline));
  EXPECT_EQ(into->Count(), 1);
  EXPECT_TRUE(three->Spline_NeedPoly(false, 2, *into, tspdt_spline));
  EXPECT_TRUE(SamePoints(into->Points(), {{0, 0}, {50, 69}, {100, 100}, {150, 69}, {200, 0}}));
}

TEST_F(PolyPointsTest, BezierChain) {
  // a straight chain: control points a quarter segment from the vertices
  EXPECT_TRUE(SamePoints(Smoothed(*List({{0, 0}, {100, 0}, {200, 0}}), false, 2, tspdt_bezier),
                         {{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}}));
  // points that round to the same integer point appear once
  EXPECT_TRUE(SamePoints(Smoothed(*List({{0, 0}, {1, 0}, {2, 0}}), false, 10, tspdt_bezier), {{0, 0}, {1, 0}, {2, 0}}));
  // a symmetric arch gives a symmetric chain through its vertices
  const Pts arch = Smoothed(*List({{0, 0}, {100, 100}, {200, 0}}), false, 4, tspdt_bezier);
  // Two segments of four steps plus the start point make nine, with the middle vertex at index 4.
  ASSERT_EQ(arch.size(), 9u) << Text(arch);
  EXPECT_TRUE(SamePoints({arch[0], arch[4], arch[8]}, {{0, 0}, {100, 100}, {200, 0}})) << Text(arch);
  // The arch is symmetric about x = 100, so a point and its partner from the other end have x
  // values that add up to 200 and equal y values.
  for (size_t i = 0; i < arch.size(); ++i) {
    EXPECT_EQ(arch[i].X, 200 - arch[arch.size() - 1 - i].X) << Text(arch);
    EXPECT_EQ(arch[i].Y, arch[arch.size() - 1 - i].Y) << Text(arch);
  }
  // closed: starts at the first vertex and ends back at it
  const Pts closed = Smoothed(*List({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), true, 4, tspdt_bezier);
  ASSERT_EQ(closed.size(), 17u) << Text(closed);
  EXPECT_TRUE(SamePoints({closed.front(), closed.back()}, {{0, 0}, {0, 0}})) << Text(closed);
  // a small closed chain drops repeated points and still runs once around from the first vertex
  const Pts small = Smoothed(*List({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), true, 10, tspdt_bezier);
  // Five is the least possible count: the four corners and the return to the first one. At this
  // size many of the ten steps a segment round to the same point and are dropped.
  ASSERT_GE(small.size(), 5u) << Text(small);
  EXPECT_TRUE(SamePoints({small.front(), small.back()}, {{0, 0}, {0, 0}})) << Text(small);
  for (const TPoint corner : {TPoint{2, 0}, TPoint{2, 2}, TPoint{0, 2}}) {
    // The first corner is left out of this check because it appears twice, at the start and at the
    // end. Any other corner found twice would mean that the chain ran around more than once or
    // kept a repeated point.
    EXPECT_EQ(std::count_if(small.begin(), small.end(), [&](const TPoint& p) { return SamePoint(p, corner); }), 1)
        << Text(small);
  }
}

TEST_F(PolyPointsTest, DrawingCommands) {
  // World coordinates are halved for the device, so the vertex (100, 100) is drawn at 50,50. The
  // smoothed point (50, 69) is expected at 25,34, which shows that smoothing happens in world
  // units before the conversion.
  const TWO_System w = PolyHalfScale();
  auto arch = List({{0, 0}, {100, 100}, {200, 0}});
  struct Case {
    const char* Name;
    std::function<void(gfx::DeviceContext&)> Draw;
    std::vector<std::string> Want;
  };
  const Case cases[] = {
      {"open", [&](gfx::DeviceContext& dc) { arch->Draw(dc, w, false); }, {"Polyline 0,0 50,50 100,0"}},
      {"closed", [&](gfx::DeviceContext& dc) { arch->Draw(dc, w, true); }, {"PolyPolygon [3] 0,0 50,50 100,0"}},
      {"one vertex", [&](gfx::DeviceContext& dc) { List({{10, 10}})->Draw(dc, w, true); }, {}},
      {"linear", [&](gfx::DeviceContext& dc) { arch->DrawExt(dc, w, tspdt_linear, false, 2); },
       {"Polyline 0,0 50,50 100,0"}},
      {"spline", [&](gfx::DeviceContext& dc) { arch->DrawExt(dc, w, tspdt_spline, false, 2); },
       {"Polyline 0,0 25,34 50,50 75,34 100,0"}},
      {"spline of quality 0 falls back to the list",
       [&](gfx::DeviceContext& dc) { arch->DrawExt(dc, w, tspdt_spline, false, 0); },
       {"Polyline 0,0 50,50 100,0"}},
      {"unknown curve type", [&](gfx::DeviceContext& dc) { arch->DrawExt(dc, w, TStavixPolyCurveType(3), false, 2); },
       {}},
  };
  for (const Case& c : cases) {
    // A fresh recording for each case keeps the records of one drawing out of the next. Too few
    // vertices and an unknown curve type must leave no geometry at all, while a refused spline
    // still draws the plain list.
    gfx::RecordingDC dc(TRect{0, 0, 100, 100});
    c.Draw(dc);
    EXPECT_EQ(PolyGeometry(dc.Recording()), c.Want) << c.Name;
  }
}

TEST_F(PolyPointsTest, Extents) {
  // The rectangle starts with other values to show that an empty list sets all four sides to zero
  // instead of leaving them.
  TRect r{1, 2, 3, 4};
  TS_Stavix::CreateRoot<TSClass_PolyPoints>()->CalculateExtention(r);
  EXPECT_EQ(r, (TRect{0, 0, 0, 0}));
  auto arch = List({{10, 50}, {100, -20}, {200, 40}});
  arch->CalculateExtention(r);
  EXPECT_EQ(r, (TRect{10, -20, 200, 50}));
  // a closed spline of a square swings out beyond its corners
  auto square = List({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // The extent is taken from the smoothed curve and not from the vertices, so it can be larger
  // than the linear extent of the same list.
  square->CalculateExtentionExt(true, tspdt_spline, 4, r);
  EXPECT_LT(r.Left, 0);
  EXPECT_GT(r.Right, 100);
  square->CalculateExtentionExt(true, tspdt_linear, 4, r);
  EXPECT_EQ(r, (TRect{0, 0, 100, 100}));
  // An unknown curve type leaves the caller's rectangle untouched, unlike an empty list, which
  // zeroes it.
  r = TRect{7, 7, 7, 7};
  square->CalculateExtentionExt(true, TStavixPolyCurveType(5), 4, r);
  EXPECT_EQ(r, (TRect{7, 7, 7, 7}));
}

TEST_F(PolyPointsTest, DrawRegions) {
  const TWO_System w = PolyHalfScale();
  // The shade starts at a value that is not expected back, so the 1 shows that it is written even
  // when there is no region.
  int32_t shade = 9;
  EXPECT_FALSE(TS_Stavix::CreateRoot<TSClass_PolyPoints>()->GetDrawRegion(SLDT_Screen, w, shade).has_value());
  EXPECT_EQ(shade, 1);
  // Two vertices give a region that exists but has no points. Callers must tell this apart from no
  // region at all, which is what an empty list returns.
  const auto two = List({{0, 0}, {10, 10}})->GetDrawRegion(SLDT_Printer, w, shade);
  ASSERT_TRUE(two.has_value());
  EXPECT_TRUE(two->Points.empty());
  // large world coordinates are divided by the shade factor for the printer
  auto big = List({{0, 0}, {100000, 0}, {100000, 50000}, {0, 50000}});
  const auto printer = big->GetDrawRegion(SLDT_Printer, w, shade);
  ASSERT_TRUE(printer.has_value());
  // The caller gets the divisor along with the region: with a shade of 4, x 100000 becomes 25000
  // and y 50000 becomes 12500. The HTML region after it keeps its coordinates and resets the shade
  // to 1.
  EXPECT_EQ(shade, 4);
  EXPECT_TRUE(SamePoints(printer->Points, {{0, 0}, {25000, 0}, {25000, 12500}, {0, 12500}}));
  const auto html = List({{0, 0}, {300, 0}, {300, 200}})->GetDrawRegion(SLDT_HTML, w, shade);
  ASSERT_TRUE(html.has_value());
  EXPECT_EQ(shade, 1);
  EXPECT_TRUE(SamePoints(html->Points, {{0, 0}, {300, 0}, {300, 200}}));
  // the screen region is in device coordinates
  const auto screen = List({{0, 0}, {200, 0}, {200, 100}})->GetDrawRegion(SLDT_Screen, w, shade);
  ASSERT_TRUE(screen.has_value());
  EXPECT_TRUE(SamePoints(screen->Points, {{0, 0}, {100, 0}, {100, 50}}));
  // all vertices on one point: no region
  EXPECT_FALSE(List({{5, 5}, {5, 5}, {5, 5}})->GetDrawRegion(SLDT_Printer, w, shade).has_value());
  // smoothed as a closed list; an unknown curve type gives none
  const auto smooth =
      List({{0, 0}, {100, 0}, {100, 100}, {0, 100}})->GetDrawRegionExt(SLDT_Printer, w, tspdt_spline, 4, shade);
  ASSERT_TRUE(smooth.has_value());
  // The list is smoothed as a closed one though no flag says so: four segments of four steps and
  // the closing point make 17, where an open list would give 13.
  EXPECT_EQ(smooth->Points.size(), 17u);
  EXPECT_FALSE(big->GetDrawRegionExt(SLDT_Printer, w, TStavixPolyCurveType(3), 4, shade).has_value());
}

TEST_F(PolyPointsTest, RealCoordinatePolygon) {
  // The integer coordinates are all zero, so the results below can only come from the real
  // coordinates.
  auto tri = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  tri->AddPoint(0, 0, 0, 0, false);
  tri->AddPoint(0, 0, 4, 0, false);
  tri->AddPoint(0, 0, 0, 4.0005, false);
  struct Case {
    double X, Y;
    bool In;
  };
  // The slanted side runs close to x + y = 4. The point (0.5, 3) adds up to 3.5 and lies inside,
  // while (3, 3) adds up to 6 and lies outside.
  for (const Case& c : {Case{1, 1, true}, Case{3, 3, false}, Case{-1, 1, false}, Case{0.5, 3, true}}) {
    EXPECT_EQ(tri->PointInPoly(c.X, c.Y), c.In) << c.X << "," << c.Y;
  }
  tri->CreatePolyRegion1000();
  ASSERT_NE(tri->PolyRegion1000(), nullptr);
  // The region holds the real coordinates times 1000 as integers: 4 becomes 4000, and 4.0005 is
  // expected as 4000 too, so digits beyond the third decimal are lost.
  EXPECT_TRUE(SamePoints(tri->PolyRegion1000()->Points, {{0, 0}, {4000, 0}, {0, 4000}}));
  tri->FreePolyRegion1000();
  EXPECT_EQ(tri->PolyRegion1000(), nullptr);
  auto two = List({{0, 0}, {1, 1}});
  // Fewer than three points enclose no area, so no region is created and the pointer stays null.
  two->CreatePolyRegion1000();
  EXPECT_EQ(two->PolyRegion1000(), nullptr);
}

// The list holds integers scaled by the decimals, so with two decimals the position 0.5 means x =
// 50. The line from (0, 0) to (100, 500) has y = 250 there, which is returned as 2.5. Reading x at
// 5.0 looks for y = 500 and gives 1.0. Positions outside the curve, unknown interpolations and
// unusable decimals return 0, which a caller cannot tell from a real value of 0.
TEST_F(PolyPointsTest, ValuesOffACurve) {
  struct Case {
    const char* Name;
    double At;
    int32_t Interpol;
    int32_t Decimals;
    bool ReadX;
    double Want;
  };
  const Case cases[] = {
      {"linear", 0.5, 0, 2, false, 2.5},
      {"below the first vertex", -0.1, 0, 2, false, 0},
      {"beyond the last vertex", 2.5, 0, 2, false, 0},
      {"at the last vertex", 2.0, 0, 2, false, 10},
      {"spline of a straight curve", 0.5, 1, 2, false, 2.5},
      {"Bezier", 0.5, 2, 2, false, 2.5},
      {"Bezier at the last vertex", 2.0, 2, 2, false, 10},
      {"unknown interpolation", 0.5, 3, 2, false, 0},
      {"decimals beyond 64 bits", 0.5, 0, 30, false, 0},
      {"negative decimals", 0.5, 0, -1, false, 0},
      {"x at a y", 5.0, 0, 2, true, 1.0},
      {"x by spline", 7.5, 1, 2, true, 1.5},
  };
  for (const Case& c : cases) {
    // The list is built anew for each case because reading a value may move points of the list it
    // is given, as the next test shows.
    auto curve = List({{0, 0}, {100, 500}, {200, 1000}});
    const double v = c.ReadX ? TSClass_PolyPoints::GetValueX(c.At, *curve, c.Interpol, c.Decimals, 10)
                             : TSClass_PolyPoints::GetValueY(c.At, *curve, c.Interpol, c.Decimals, 10);
    EXPECT_DOUBLE_EQ(v, c.Want) << c.Name;
  }
}

TEST_F(PolyPointsTest, EqualNeighboursAreSeparatedInTheCallersList) {
  auto curve = List({{5, 0}, {5, 10}, {5, 20}, {100, 30}});
  TSClass_PolyPoints::GetValueY(0.05, *curve, 0, 0, 10);
  // Reading a y moves a vertex that has the same x as the one before it by one unit. The second 5
  // becomes 6; the third vertex is then compared with 6, differs, and stays at 5. The change
  // remains in the caller's list.
  EXPECT_TRUE(SamePoints(curve->Points(), {{5, 0}, {6, 10}, {5, 20}, {100, 30}})) << Text(curve->Points());
  auto steps = List({{0, 7}, {10, 7}, {20, 50}});
  // Reading an x separates equal y values in the same way, so the second 7 becomes 8.
  TSClass_PolyPoints::GetValueX(7, *steps, 0, 0, 10);
  EXPECT_EQ(steps->PointAt(1)->Y(), 8);
}

TEST_F(PolyPointsTest, SplineMatrixIsNeededForSplinePoints) {
  auto curve = List({{0, 0}, {100, 100}, {200, 0}});
  double v = -1;
  // Without the matrix a spline point is refused, and the same holds again after the release
  // further down.
  EXPECT_FALSE(curve->Spline_Point_Y(1.5, v));
  curve->Spline_PrepareMatrix();
  ASSERT_TRUE(curve->Spline_Point_Y(1.5, v));
  // The position counts vertices from 1, so 1.5 is halfway between the first and the second. The
  // height stays unrounded here, 68.75, where the smoothed list holds 69. Position 3 is the last
  // vertex, and 3.5 is already refused.
  EXPECT_DOUBLE_EQ(v, 68.75);
  EXPECT_TRUE(curve->Spline_Point_X(3, v));
  EXPECT_DOUBLE_EQ(v, 200);
  EXPECT_FALSE(curve->Spline_Point_X(3.5, v));
  curve->Spline_ReleaseMatrix();
  EXPECT_FALSE(curve->Spline_Point_X(2, v));
  // Two vertices are too few for a spline matrix; this raises instead of returning false.
  EXPECT_THROW(List({{0, 0}, {1, 1}})->Spline_PrepareMatrix(), std::exception);
}

TEST_F(PolyPointsTest, GaussElimination) {
  std::vector<double> x;
  // 2a + b = 5, a + 3b = 10
  ASSERT_TRUE(TSClass_PolyPoints::GaussLGS({2, 1, 1, 3}, {5, 10}, 2, x));
  // The matrix is passed row by row. The solution 1 and 3 fits both rows: 2 * 1 + 3 = 5 and 1 + 3
  // * 3 = 10.
  EXPECT_DOUBLE_EQ(x[0], 1);
  EXPECT_DOUBLE_EQ(x[1], 3);
  // a zero pivot row is skipped and its unknown stays 0
  ASSERT_TRUE(TSClass_PolyPoints::GaussLGS({0, 0, 0, 2}, {1, 4}, 2, x));
  // The skipped row has the right-hand side 1 and cannot be met by any value, yet the call
  // succeeds. The second row still gives 4 / 2 = 2.
  EXPECT_DOUBLE_EQ(x[0], 0);
  EXPECT_DOUBLE_EQ(x[1], 2);
  EXPECT_FALSE(TSClass_PolyPoints::GaussLGS({1}, {1}, 101, x));
  // The matrix must have n * n values; three values for two unknowns are refused.
  EXPECT_FALSE(TSClass_PolyPoints::GaussLGS({1, 2, 3}, {1, 2}, 2, x));
}

// The result is the index at which the new vertex is to be inserted, so 2 places it between the
// vertices 1 and 2. Points before the first or after the last vertex still go into the nearest end
// segment, which keeps the ends of the list in place. An empty list gives 0 and a single vertex
// gives 1.
TEST_F(PolyPointsTest, PlaceOfANewVertex) {
  const Pts straight = {{0, 0}, {100, 0}, {200, 0}};
  const Pts corner = {{0, 0}, {100, 0}, {100, 100}};
  struct Case {
    const char* Name;
    Pts Vertices;
    TPoint At;
    int Best, Bad;
  };
  const Case cases[] = {
      {"beside the second segment", straight, {150, 10}, 2, 2},
      {"beside the first segment", straight, {60, -10}, 1, 1},
      {"before the first vertex", straight, {-50, 10}, 1, 1},
      {"after the last vertex", straight, {250, 5}, 2, 2},
      {"outside a corner", corner, {120, -20}, 2, 2},
      {"one vertex", {{5, 5}}, {9, 9}, 1, 1},
      {"no vertex", {}, {9, 9}, 0, 0},
  };
  for (const Case& c : cases) {
    auto list = List(c.Vertices);
    EXPECT_EQ(list->FindBestAddPolyPoint(c.At.X, c.At.Y), c.Best) << c.Name;
    EXPECT_EQ(list->FindBadAddPolyPoint(c.At.X, c.At.Y), c.Bad) << c.Name;
  }
  // The point at x = -50 has no foot on any segment of the line from 0 to 200, and a single vertex
  // has no segment, so both return -1.
  EXPECT_EQ(List(straight)->FindBestVerticalIntersection(-50, 10), -1);
  EXPECT_EQ(List({{0, 0}})->FindBestVerticalIntersection(0, 0), -1);
}

TEST_F(PolyPointsTest, UngenerateText) {
  auto list = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  list->AddPoint(10, 20, 1.25, -3, false);
  list->AddPoint(30, 40, 2.000004, 4.5, false);
  std::vector<String> lines;
  list->AddToUngenerate(lines, 1, false, false);
  EXPECT_EQ(lines, (std::vector<String>{u"1", u"10.00000 20.00000", u"30.00000 40.00000", u"END"}));
  lines.clear();
  list->AddToUngenerate(lines, 17, true, true);
  // With both flags set, the real coordinates are written and the first point is repeated at the
  // end to close the outline. Five decimals are kept, so 2.000004 is written as 2.00000.
  EXPECT_EQ(lines, (std::vector<String>{u"17", u"1.25000 -3.00000", u"2.00000 4.50000", u"1.25000 -3.00000", u"END"}));

  const fs::path dir = fs::temp_directory_path() / ("stavix-ungen-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "line.gen";
  // The old file is longer than the new text, so any rest of it left behind would show up in the
  // comparison of the whole file.
  WriteFileAtomic(file.string(), std::string("old content that is longer than the new one\r\n"));
  list->SaveToUngenerate(FromUtf8(file.string()), false, false);
  const Bytes data = ReadWholeFile(file.string());
  // The saved file has two END lines: the first closes the line with number 1, the second closes
  // the file.
  EXPECT_EQ(std::string(data.begin(), data.end()), "1\r\n10.00000 20.00000\r\n30.00000 40.00000\r\nEND\r\nEND\r\n");
  fs::remove_all(dir);
}

TEST_F(PolyPointsTest, ClippingToARectangle) {
  struct Case {
    const char* Name;
    Pts Vertices;
    bool Closed;
    TRect Clip;
    std::vector<Pts> Parts;  // each part starting at its smallest point
  };
  const Case cases[] = {
      {"square quarter", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, {50, 50, 150, 150},
       {{{50, 50}, {50, 100}, {100, 100}, {100, 50}}}},
      {"line through", {{0, 50}, {200, 50}}, false, {50, 0, 150, 100}, {{{50, 50}, {150, 50}}}},
      {"line leaves and comes back", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false, {-10, -10, 110, 50},
       {{{0, 0}, {0, 50}}, {{100, 50}, {100, 0}}}},
      {"rectangle given right to left", {{0, 50}, {200, 50}}, false, {150, 100, 50, 0}, {{{50, 50}, {150, 50}}}},
      {"crossed outline made valid", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, true, {-10, -10, 110, 110},
       {{{0, 0}, {0, 100}, {50, 50}}, {{50, 50}, {100, 0}, {100, 100}}}},
      {"outside", {{0, 0}, {100, 0}, {100, 100}}, true, {500, 500, 600, 600}, {}},
      {"too few vertices for a polygon", {{0, 0}, {100, 0}}, true, {0, 0, 50, 50}, {}},
  };
  for (const Case& c : cases) {
    auto dest = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
    // The return value is the number of parts. The target list receives one point list for each
    // part as a child object, not the points themselves.
    const int n = List(c.Vertices)->GIS_Intersection(c.Clip, c.Closed, *dest);
    ASSERT_EQ(n, int(c.Parts.size())) << c.Name;
    ASSERT_EQ(dest->Count(), n) << c.Name;
    std::vector<Pts> got;
    for (int i = 0; i < n; ++i) {
      Pts part = static_cast<TSClass_PolyPoints*>(dest->ObjectAt(i))->Points();
      if (c.Closed) {
        // a ring may start anywhere and run either way
        auto smallest = std::min_element(part.begin(), part.end(), [](const TPoint& a, const TPoint& b) {
          return a.X != b.X ? a.X < b.X : a.Y < b.Y;
        });
        std::rotate(part.begin(), smallest, part.end());
        ASSERT_GT(part.size(), 2u) << c.Name;
        const TPoint& second = part[1];
        const TPoint& last = part.back();
        // After the rotation the smallest point is first, and only the direction is still open.
        // The smaller of its two neighbours is put second: a ring 50,50 100,50 100,100 50,100 has
        // the larger neighbour second, so all points but the first are reversed, giving 50,50
        // 50,100 100,100 100,50. Open parts skip this step, so their direction is checked as
        // returned.
        if (second.X > last.X || (second.X == last.X && second.Y > last.Y)) std::reverse(part.begin() + 1, part.end());
      }
      got.push_back(part);
    }
    // The order of the parts is not part of the expectation. Sorting by the first x is enough
    // because the parts of a case start at different x values.
    std::sort(got.begin(), got.end(), [](const Pts& a, const Pts& b) { return a[0].X < b[0].X; });
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(SamePoints(got[i], c.Parts[i])) << c.Name << ": " << Text(got[i]);
    }
  }
}

TEST_F(PolyPointsTest, ShapePartsAreRounded) {
  TGisShape shape;
  shape.Parts = {{{1.5, 2.5}, {-0.5, 7.49}}, {{3, 3}}};
  // The list is appended as a further part behind the two already in the shape, so it comes back
  // at index 2.
  List({{9, 9}, {8, 8}})->GIS_AddToShape(shape);
  auto dest = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  EXPECT_EQ(TSClass_PolyPoints::GIS_GetPartsFromShape(&shape, *dest), 3);
  // Halves go to the even neighbour: 1.5 and 2.5 both become 2, and -0.5 becomes 0. The value 7.49
  // is simply rounded down to 7.
  EXPECT_TRUE(SamePoints(static_cast<TSClass_PolyPoints*>(dest->ObjectAt(0))->Points(), {{2, 2}, {0, 7}}));
  EXPECT_TRUE(SamePoints(static_cast<TSClass_PolyPoints*>(dest->ObjectAt(2))->Points(), {{9, 9}, {8, 8}}));
  // A missing shape counts as one without parts and leaves the target list with the three it
  // already has.
  EXPECT_EQ(TSClass_PolyPoints::GIS_GetPartsFromShape(nullptr, *dest), 0);
  EXPECT_EQ(dest->Count(), 3);
}

TEST_F(PolyPointsTest, UserPolyLineRoundTrip) {
  auto line = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
  EXPECT_EQ(line->Decimals(), 2);
  EXPECT_EQ(line->PolyCurve()->PolyCurveType(), tspdt_linear);
  EXPECT_EQ(line->PolyCurve()->SplineQuality(), 10);
  line->SetName(u"Area A");
  line->SetFormula(u"x*2");
  line->SetDecimals(4);
  line->SetAbsoluteCoords(true);
  line->PolyCurve()->SetPolyCurveType(tspdt_bezier);
  // Zero differs from the default of 10, so the loaded object can only show it if the value was
  // stored and not replaced by the default.
  line->PolyCurve()->SetSplineQuality(0);
  line->PolyPoints()->AddPoint(10, -20, 0.125, 99.5, true);
  line->PolyPoints()->AddSimplePoint(30, 40);
  ASSERT_NE(line->SignOutLine(), nullptr);

  TStavixStream s;
  line->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data, so the stream is rewound before it is
  // read.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->Name(), u"Area A");
  EXPECT_EQ(back->Formula(), u"x*2");
  EXPECT_EQ(back->Decimals(), 4);
  EXPECT_TRUE(back->AbsoluteCoords());
  // This flag was not set before saving and must come back as false, although the flag for
  // absolute coordinates was stored as true.
  EXPECT_FALSE(back->ClipPoly());
  EXPECT_EQ(back->PolyCurve()->PolyCurveType(), tspdt_bezier);
  // a stored quality of 0 stays 0
  EXPECT_EQ(back->PolyCurve()->SplineQuality(), 0);
  ASSERT_EQ(back->PolyPoints()->Count(), 2);
  const TSClass_PolyPoint* p = back->PolyPoints()->PointAt(0);
  EXPECT_EQ(p->X(), 10);
  EXPECT_EQ(p->Y(), -20);
  // The values 0.125 and 99.5 have exact binary forms, so they can be compared without a
  // tolerance.
  EXPECT_EQ(p->RX(), 0.125);
  EXPECT_EQ(p->RY(), 99.5);
  EXPECT_TRUE(p->Unstetig());
  // The break flag belongs to the single vertex: the first was added with it, the second without,
  // and loading must not carry it over.
  EXPECT_FALSE(back->PolyPoints()->PointAt(1)->Unstetig());
}

}  // namespace
}  // namespace stavix
