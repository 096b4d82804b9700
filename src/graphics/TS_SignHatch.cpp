/*
 * Fills a polygon with a repeating pattern of signs, on a device context or into an export group.
 * FillWithHatch checks its input and runs a THatchFill, which turns the sign description into
 * entries with placement codes, lays a grid of tiles over the region's bounds and draws the grid
 * twice, outlines before solid shapes. Coordinates pass from region units to world units (region
 * units times the scale factor) and, on a device, to pixels. The bitmap, preview and code-edit
 * functions set up a world and a region and then use the same fill.
 */
#include "graphics/TS_SignHatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "graphics/GfxCairo.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {
namespace {

// ----------------------------------------------------------------------------- placement tables

struct THatchPos {
  // Design units from the tile's top-left corner, in a tile of 100 by 100.
  int16_t X, Y;
};

// Set A: the fixed positions of rows A1-A4.
constexpr std::array<THatchPos, 12> kHatchSetA{{{15, 8}, {72, 37}, {13, 75}, {60, 66}, {19, 36}, {64, 15},
                                                {38, 89}, {85, 59}, {40, 22}, {85, 8}, {35, 60}, {80, 85}}};
// Set B by the number of additional signs (row 0: none or more than four).
constexpr std::array<std::array<THatchPos, 12>, 5> kHatchSetB{{
    {{{15, 8}, {75, 36}, {22, 83}, {45, 92}, {22, 36}, {50, 15}, {15, 59}, {85, 59}, {48, 43}, {85, 8}, {60, 66}, {80, 85}}},
    {{{15, 8}, {76, 39}, {18, 86}, {45, 92}, {18, 34}, {40, 15}, {11, 59}, {85, 59}, {48, 42}, {68, 10}, {65, 74}, {88, 87}}},
    {{{15, 8}, {75, 38}, {18, 86}, {45, 92}, {14, 31}, {57, 30}, {11, 59}, {90, 90}, {37, 40}, {68, 10}, {60, 56}, {65, 80}}},
    {{{15, 8}, {73, 69}, {14, 83}, {37, 91}, {11, 31}, {59, 28}, {26, 61}, {89, 56}, {32, 37}, {69, 10}, {54, 48}, {64, 89}}},
    {{{15, 8}, {70, 64}, {11, 85}, {40, 91}, {11, 31}, {90, 71}, {33, 46}, {89, 50}, {31, 27}, {69, 10}, {59, 49}, {63, 89}}},
}};
// Set C: the sub sign at the right-hand side (x shifted for narrow columns).
constexpr std::array<THatchPos, 6> kHatchSetC{{{69, 15}, {85, 46}, {69, 92}, {84, 22}, {70, 52}, {85, 72}}};
// Additional-sign positions by their count 1-4; sign a uses 2a-1 and 2a.
constexpr std::array<std::array<THatchPos, 8>, 4> kHatchAddPos{{
    {{{90, 19}, {37, 66}}},
    {{{90, 19}, {37, 66}, {40, 15}, {85, 59}}},
    {{{90, 19}, {49, 70}, {41, 15}, {89, 89}, {10, 55}, {78, 39}}},
    {{{90, 19}, {49, 70}, {42, 11}, {89, 89}, {10, 55}, {77, 38}, {55, 28}, {27, 69}}},
}};

enum class THatchSet : uint8_t { A, B, C };

// One placement of a row: command list (0-2) at position (1-12 or 1-6).
struct THatchSlot {
  // Pos counts from 1, so DrawRow takes one off before it reads a position table.
  uint8_t List, Pos;
};
struct THatchRow {
  THatchSet Set;
  // One variant per small sign type: Sgn12a repeats list 0 three times, Sgn12b mixes lists 0 and
  // 1, and Sgn12c gives lists 0, 1 and 2 one place each.
  std::array<THatchSlot, 3> Small12a, Small12b, Small12c;
};
// The values index kHatchRows, so both must keep the same order.
enum THatchRowId : uint8_t { RowA1, RowA2, RowA3, RowA4, RowB1, RowB2, RowB3, RowB4, RowC1, RowC2 };
// In set A each row keeps to one quarter of the tile: A1 top left, A2 top right, A3 bottom left,
// A4 bottom right. A1, for example, stands at (15, 8), (19, 36) and (40, 22). This lets small
// signs share a tile with signs drawn in quarters.
constexpr std::array<THatchRow, 10> kHatchRows{{
    {THatchSet::A, {{{0, 1}, {0, 5}, {0, 9}}}, {{{0, 1}, {0, 5}, {1, 9}}}, {{{0, 1}, {1, 5}, {2, 9}}}},
    {THatchSet::A, {{{0, 2}, {0, 6}, {0, 10}}}, {{{0, 6}, {1, 2}, {1, 10}}}, {{{0, 2}, {1, 6}, {2, 10}}}},
    {THatchSet::A, {{{0, 3}, {0, 7}, {0, 11}}}, {{{0, 7}, {1, 3}, {1, 11}}}, {{{0, 3}, {1, 7}, {2, 11}}}},
    {THatchSet::A, {{{0, 4}, {0, 8}, {0, 12}}}, {{{0, 4}, {0, 8}, {1, 12}}}, {{{0, 4}, {1, 8}, {2, 12}}}},
    {THatchSet::B, {{{0, 1}, {0, 6}, {0, 11}}}, {{{0, 1}, {0, 6}, {1, 11}}}, {{{0, 1}, {1, 11}, {2, 6}}}},
    {THatchSet::B, {{{0, 3}, {0, 8}, {0, 9}}}, {{{0, 8}, {1, 3}, {1, 9}}}, {{{0, 8}, {1, 3}, {2, 9}}}},
    {THatchSet::B, {{{0, 2}, {0, 7}, {0, 12}}}, {{{0, 7}, {1, 2}, {1, 12}}}, {{{0, 7}, {1, 2}, {2, 12}}}},
    {THatchSet::B, {{{0, 4}, {0, 5}, {0, 10}}}, {{{0, 5}, {0, 4}, {1, 10}}}, {{{0, 10}, {1, 5}, {2, 4}}}},
    {THatchSet::C, {{{0, 1}, {0, 2}, {0, 3}}}, {{{0, 1}, {0, 3}, {1, 2}}}, {{{0, 1}, {1, 2}, {2, 3}}}},
    {THatchSet::C, {{{0, 5}, {0, 6}, {0, 4}}}, {{{0, 5}, {1, 4}, {1, 6}}}, {{{0, 5}, {1, 6}, {2, 4}}}},
}};

constexpr int kHatchCodeCount = 18;
// The rows of each placement code (small signs).
const std::vector<THatchRowId>& HatchCodeRows(int code) {
  // Codes 1 to 4, 9, 10 and 13 use set A and cover the same quarters as in HatchCodeQuarters: code
  // 1 is A1 to A3 here and top left, top right and bottom left there. Codes 16 and 17 use set C,
  // the others set B. A change to one table needs the same change in the others.
  static const std::array<std::vector<THatchRowId>, kHatchCodeCount> kRows{{
      {RowB1, RowB2, RowB3, RowB4}, {RowA1, RowA2, RowA3}, {RowA4}, {RowA1, RowA4}, {RowA2, RowA3},
      {RowB1, RowB2, RowB3}, {RowB4}, {RowB1, RowB3}, {RowB2, RowB4}, {RowA2}, {RowA3}, {RowB2}, {RowB4},
      {RowA1}, {RowB1}, {RowB3}, {RowC1, RowC2}, {RowC1},
  }};
  static const std::vector<THatchRowId> kNone;
  // An unknown code yields the empty list, so the caller's loop draws nothing.
  return code >= 0 && code < kHatchCodeCount ? kRows[size_t(code)] : kNone;
}
// The points of a medium sign (Sgn4) for each code.
const std::vector<THatchPos>& HatchCodePoints(int code) {
  static const std::vector<THatchPos> kNone;
  // Codes 5 to 8, 11 and 12 stay empty: Prepare hands out the quarter codes as soon as a Sgn4 is
  // part of a mix.
  static const std::array<std::vector<THatchPos>, 14> kPoints{{
      {{25, 20}, {25, 70}, {75, 40}, {75, 90}}, {{25, 20}, {25, 70}, {75, 40}}, {{75, 75}},
      {{25, 25}, {75, 75}}, {{75, 25}, {25, 75}}, {}, {}, {}, {}, {{75, 25}}, {{25, 75}}, {}, {}, {{25, 25}},
  }};
  return code >= 0 && code < int(kPoints.size()) ? kPoints[size_t(code)] : kNone;
}
// The quarter offsets of a tile pattern (Sgn1A, SgnWA) for each code; code
// 0 is the whole tile at full size.
const std::vector<THatchPos>& HatchCodeQuarters(int code) {
  static const std::vector<THatchPos> kNone;
  constexpr THatchPos TL{0, 0}, TR{50, 0}, BL{0, 50}, BR{50, 50};
  static const std::array<std::vector<THatchPos>, 14> kQuarters{{
      {}, {TL, TR, BL}, {BR}, {TL, BR}, {BL, TR}, {}, {}, {}, {}, {TR}, {BL}, {}, {}, {TL},
  }};
  // Code 0 gives an empty list too; DrawEntry deals with it before it asks for quarters.
  return code >= 1 && code < int(kQuarters.size()) ? kQuarters[size_t(code)] : kNone;
}

bool HatchIsSmall(TSgnDrawType t) { return t == Sgn12a || t == Sgn12b || t == Sgn12c; }
bool HatchIsTilePattern(TSgnDrawType t) { return t == Sgn1A || t == Sgn1B || t == SgnWA || t == SgnWB; }

// The most tiles one pass visits (a page of a square metre in tiles of a
// square centimetre stays well below it): a degenerate tile size (a tile
// narrower than one region unit at a large scale factor) steps by one unit
// and must not turn into an unbounded loop; such a fill draws nothing.
constexpr int64_t kMaxHatchTiles = 4'000'000;
// The largest tile bitmap, in pixels across or down.
constexpr int32_t kMaxSignBitmapSide = 4096;

// ----------------------------------------------------------------------------- the region

// Tests of boxes and points against a region: a pixel (x, y) belongs to the
// region when its centre (x + 0.5, y + 0.5) lies inside the polygon (even-odd
// rule), so a rectangle region covers its pixels up to right and bottom
// exclusive, as a device does.
class THatchRegion {
 public:
  explicit THatchRegion(const TGraphicRegion& r) : pts_(r.Points) {}

  bool PointIn(int32_t x, int32_t y) const { return CentreIn(x + 0.5, y + 0.5); }

  // True when every pixel of the box (right and bottom exclusive; an empty
  // box counts one unit wide or high) lies inside.
  bool BoxInside(TRect b) const {
    Widen(b);
    if (!CentreIn(b.Left + 0.5, b.Top + 0.5)) return false;
    // If no edge touches the rectangle of pixel centres, all centres lie on the same side as the
    // first, so testing that one is enough. In a region from 0 to 100, the tile from 0 to 100 has
    // centres from 0.5 to 99.5 and counts as inside.
    return !AnyEdgeMeets(b);
  }
  // True when some pixel of the box may lie inside (edges crossing the box count).
  bool BoxMeets(TRect b) const {
    Widen(b);
    // One centre inside settles it. Otherwise the region can still reach into the box from another
    // side, and then an edge crosses it.
    if (CentreIn(b.Left + 0.5, b.Top + 0.5)) return true;
    return AnyEdgeMeets(b);
  }

 private:
  static void Widen(TRect& b) {
    if (b.Right <= b.Left) b.Right = b.Left + 1;
    if (b.Bottom <= b.Top) b.Bottom = b.Top + 1;
  }
  bool CentreIn(double x, double y) const {
    bool in = false;
    const size_t n = pts_.size();
    // j trails i, so the first round tests the closing edge from the last point to the first. With
    // no points n - 1 wraps round, but the loop does not run.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const double yi = pts_[i].Y, yj = pts_[j].Y;
      // Skips edges that do not cross the height y, horizontal ones among them, so the division
      // below never has a zero divisor.
      if ((yi > y) == (yj > y)) continue;
      const double xi = pts_[i].X, xj = pts_[j].X;
      // Each crossing to the right of x flips the state; an odd number of them means inside.
      if (x < xi + (y - yi) * (xj - xi) / (yj - yi)) in = !in;
    }
    return in;
  }
  // Whether an edge of the polygon meets the rectangle of the box's pixel centres.
  bool AnyEdgeMeets(const TRect& b) const {
    const double l = b.Left + 0.5, t = b.Top + 0.5, r = b.Right - 0.5, bo = b.Bottom - 0.5;
    const size_t n = pts_.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      if (SegmentMeetsBox(pts_[j].X, pts_[j].Y, pts_[i].X, pts_[i].Y, l, t, r, bo)) return true;
    }
    return false;
  }
  // Liang-Barsky: does the segment meet the closed box?
  static bool SegmentMeetsBox(double x0, double y0, double x1, double y1, double l, double t, double r, double b) {
    // u0 and u1 bound the part of the segment still inside the sides checked so far, where 0 is
    // its start and 1 its end.
    double u0 = 0, u1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - l, r - x0, y0 - t, b - y0};
    for (int k = 0; k < 4; ++k) {
      // The segment runs parallel to this side: it is either outside for its whole length or not
      // limited by it.
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      const double u = q[k] / p[k];
      // A negative p means the segment enters across this side, a positive one that it leaves.
      if (p[k] < 0) {
        u0 = std::max(u0, u);
      } else {
        u1 = std::min(u1, u);
      }
      if (u0 > u1) return false;
    }
    return true;
  }

  std::vector<TPoint> pts_;
};

// ----------------------------------------------------------------------------- the fill

struct THatchEntry {
  const TSClass_BasicSign* Sign;
  // Index into HatchCodeRows, HatchCodePoints or HatchCodeQuarters, depending on the sign's type.
  int Code;
};

// The fill's state for one call.
class THatchFill {
 public:
  // lib and p are kept by reference and must outlive the object, while ds is copied because
  // Prepare may rewrite it. p.FiRgn must not be null. A scale factor below 1 counts as 1, since
  // sh_ is a divisor.
  THatchFill(const TSClass_SignLib& lib, const THatchFillParams& p, const TDrawSign& ds)
      : lib_(lib), p_(p), ds_(ds), rgn_(*p.FiRgn), sh_(std::max<int32_t>(1, p.SHFactor)) {}

  void Run();

 private:
  const TSClass_BasicSign* SignOf(uint16_t number) const { return lib_.GetSignByNumber(number); }
  void Prepare();
  void Pass(bool fill);
  void DrawTile(bool fill, int32_t tileLeft, int32_t tileTop, bool full);
  void DrawEntry(const THatchEntry& e, bool fill);
  void DrawRow(const TSClass_BasicSign& sign, THatchRowId row, bool fill);
  void DrawPlaced(const TSClass_BasicSign& sign, int list, int32_t px, int32_t py, bool fill);
  void DrawWhole(const TSClass_BasicSign& sign, int32_t ox, int32_t oy, double scale, bool fill);
  // Tests a box of design coordinates placed at (ox, oy) against the region.
  bool PlacedBoxInside(TRect box, int32_t ox, int32_t oy) const;
  // With testEach (whole tiles and quarters of a partial tile) a shape
  // crossing the region's edge is left out and a straight line clipped.
  void DrawCommand(const TSClass_BasicDrawCommand& c, int32_t ox, int32_t oy, double s, bool fill, bool testEach);
  void DrawClippedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DrawRun(const TPoint& a, const TPoint& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // An export target takes precedence: with ParentIO set, the device context is ignored.
  gfx::DeviceContext* Dev() const { return p_.ParentIO ? nullptr : p_.DrawDC; }

  const TSClass_SignLib& lib_;
  const THatchFillParams& p_;
  TDrawSign ds_;
  THatchRegion rgn_;
  const int32_t sh_;

  int32_t tileW_ = 100, tileH_ = 100;
  std::vector<THatchEntry> entries_;
  const TSClass_BasicSign* sub_ = nullptr;
  int subCode_ = -1;
  // Divisors that squeeze the tile's drawing in narrow regions; 1 leaves the full size.
  int32_t rx_ = 1, ry_ = 1;
  int32_t subShift_ = 0;
  int setB_ = 0;
  StavixPtr<TSClass_SignOutLine> carrier_;
  uint8_t layer_ = 0;

  // Per tile.
  const TWO_System* world_ = nullptr;
  int32_t tx_ = 0, ty_ = 0;  // tile origin, world units
  // True when the tile lies wholly inside the region, which lets the drawing skip the edge tests.
  bool full_ = true;
};

// Sets the tile size, entries_, the sub sign and the layout choices from the sign description. An
// invalid main list leaves entries_ empty, while sub and additional signs can still be drawn.
void THatchFill::Prepare() {
  const int mainC = std::min<int>(ds_.MainSignC, 4);
  // 1. tile size: a wide sign makes the fill a single-sign fill.
  for (int i = 0; i < mainC; ++i) {
    const TDrawSignEntry& e = ds_.MainSign[size_t(i)];
    const TSClass_BasicSign* s = e.Sign >= 1 ? SignOf(e.Sign) : nullptr;
    if (!s) break;
    if (s->SignType() == SgnWA || s->SignType() == SgnWB) {
      tileW_ = s->SignHWide();
      tileH_ = s->SignVWide();
      // e refers into MainSign, so the copy must be made before the array is cleared.
      const TDrawSignEntry wide{e.Sign, 1};
      ds_.MainSign = {};
      ds_.MainSign[0] = wide;
      ds_.MainSignC = 1;
      break;
    }
  }
  // 2. the draw list of the main signs.
  const int count = std::min<int>(ds_.MainSignC, 4);
  std::vector<const TSClass_BasicSign*> signs;
  bool valid = count > 0;
  for (int i = 0; i < count && valid; ++i) {
    const TDrawSignEntry& e = ds_.MainSign[size_t(i)];
    const TSClass_BasicSign* s = e.Sign >= 1 ? SignOf(e.Sign) : nullptr;
    // One unknown sign or a quantity outside 1 to 4 drops the whole main list. A null pushed next
    // is not read, because valid is then false.
    if (!s || e.Quantity < 1 || e.Quantity > 4) valid = false;
    signs.push_back(s);
  }
  if (valid && count == 1) {
    // A lone sign takes the whole tile, whatever its quantity.
    entries_.push_back({signs[0], 0});
  } else if (valid) {
    struct TMix {
      const TSClass_BasicSign* Sign;
      int Quantity;
    };
    std::vector<TMix> mix;
    bool quarters = false;
    for (int i = 0; i < count; ++i) {
      // A Sgn1B sign covers the whole tile, so it takes no share of the mix and is added after the
      // others.
      if (signs[size_t(i)]->SignType() == Sgn1B) continue;
      mix.push_back({signs[size_t(i)], ds_.MainSign[size_t(i)].Quantity});
      const TSgnDrawType t = signs[size_t(i)]->SignType();
      // One sign of these types is enough to switch the whole mix to the codes that divide the
      // tile into quarters.
      if (t == Sgn1A || t == Sgn4) quarters = true;
    }
    // More than two signs were given but Sgn1B ones took no share, so the two left split the tile
    // in halves.
    if (mix.size() == 2 && count > 2) mix[0].Quantity = mix[1].Quantity = 3;
    if (mix.size() == 3 && count == 4) {
      // Three of four signs are left: the first gets half the tile, the others a quarter each.
      mix[0].Quantity = 3;
      mix[1].Quantity = mix[2].Quantity = 4;
    }
    switch (mix.size()) {
      case 1:
        entries_.push_back({mix[0].Sign, 0});
        break;
      case 2: {
        // The codes stand in the order three quarters, one quarter, first half, second half.
        const std::array<int, 4> c = quarters ? std::array<int, 4>{1, 2, 3, 4} : std::array<int, 4>{5, 6, 7, 8};
        if (mix[0].Quantity == 2 || mix[1].Quantity == 2) {
          // Quantity 2 stands for three quarters, and the partner gets the rest: small signs with
          // quantities 2 and 1 receive codes 5 and 6, which are nine and three positions.
          for (const TMix& m : mix) entries_.push_back({m.Sign, m.Quantity == 2 ? c[0] : c[1]});
        } else if (mix[0].Quantity == 3 || mix[1].Quantity == 3) {
          entries_.push_back({mix[0].Sign, c[2]});
          entries_.push_back({mix[1].Sign, c[3]});
        }
        break;
      }
      case 3: {
        // An entry of quantity 1 or 2 has no place in a mix of three: it is left out.
        const std::array<int, 3> c = quarters ? std::array<int, 3>{3, 9, 10} : std::array<int, 3>{7, 11, 12};
        // Quantity 3 takes half the tile. The first sign of quantity 4 takes one remaining
        // quarter, a later one the other, so that they do not overlap.
        bool firstFour = true;
        for (const TMix& m : mix) {
          if (m.Quantity == 3) {
            entries_.push_back({m.Sign, c[0]});
          } else if (m.Quantity == 4) {
            entries_.push_back({m.Sign, firstFour ? c[1] : c[2]});
            firstFour = false;
          }
        }
        break;
      }
      case 4: {
        // Four signs take one quarter each in list order; their quantities play no part.
        const std::array<int, 4> c =
            quarters ? std::array<int, 4>{13, 9, 10, 2} : std::array<int, 4>{14, 11, 15, 12};
        for (size_t i = 0; i < 4; ++i) entries_.push_back({mix[i].Sign, c[i]});
        break;
      }
      default:
        break;
    }
    for (const TSClass_BasicSign* s : signs)
      if (s->SignType() == Sgn1B) entries_.push_back({s, 0});
  }
  // 3. the sub sign.
  if (ds_.SubSign.Sign > 0) {
    const TSClass_BasicSign* s = SignOf(ds_.SubSign.Sign);
    // Codes 16 and 17 exist only as rows, and rows place small signs, so other types are not
    // accepted as a sub sign.
    if (s && HatchIsSmall(s->SignType()) && (ds_.SubSign.Quantity == 1 || ds_.SubSign.Quantity == 2)) {
      sub_ = s;
      // Quantity 1 fills both rows of set C, six places; quantity 2 only the first, three places.
      subCode_ = ds_.SubSign.Quantity == 1 ? 16 : 17;
    }
  }
  setB_ = ds_.AddSignC >= 1 && ds_.AddSignC <= 4 ? ds_.AddSignC : 0;
  // 7. the sub-sign shift of a narrow column.
  if (p_.MaxXWide < 100) subShift_ = std::min<int32_t>(90 - p_.MaxXWide, 60);
}

void THatchFill::Run() {
  Prepare();
  if (entries_.empty() && !sub_ && ds_.AddSignC == 0) return;
  // The size may come from a wide sign in the library; zero or less leaves nothing to tile.
  if (tileW_ <= 0 || tileH_ <= 0) return;
  // 6. compression of narrow regions.
  const TRect bounds = p_.FiRgn->Bounds();
  if (p_.AutoScaleSign) {
    bool tilePattern = false, medium = false;
    for (int i = 0; i < std::min<int>(ds_.MainSignC, 4); ++i) {
      const TSClass_BasicSign* s = SignOf(ds_.MainSign[size_t(i)].Sign);
      if (!s) continue;
      tilePattern = tilePattern || HatchIsTilePattern(s->SignType());
      medium = medium || s->SignType() == Sgn4;
    }
    if (!tilePattern) {
      // Widened to 64 bits, since the region's size times the scale factor may not fit in 32.
      const int64_t w = int64_t(bounds.Right - bounds.Left) * sh_, h = int64_t(bounds.Bottom - bounds.Top) * sh_;
      const auto factor = [medium](int64_t v) {
        // Medium signs: 10 to 24 world units give 3, 25 to 49 give 2, anything else 1. In a region
        // 20 wide the 100-unit tile is squeezed to about 33, so more of the pattern shows.
        if (medium) return v > 24 && v < 50 ? 2 : (v > 9 && v < 25 ? 3 : 1);
        // Small signs: 10 to 29 world units give 2, anything else 1.
        return v > 9 && v < 30 ? 2 : 1;
      };
      // Width and height are judged apart, so a tall narrow column is squeezed only sideways.
      rx_ = factor(w);
      ry_ = factor(h);
    }
  }
  // 8. the carrier of the shapes.
  carrier_ = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  carrier_->SetSolidSingleColor(ds_.SignColor);
  if (p_.ParentIO) layer_ = p_.ParentIO->BaseInfoLayer();
  // 9. the pen of both passes; then the passes with their brushes.
  gfx::DeviceContext* dc = Dev();
  // The pen selection outlasts both brush scopes below and ends with Run, also when an exception
  // leaves it.
  std::optional<gfx::PenSelection> pen;
  if (dc) pen.emplace(*dc, gfx::CreatePen(gfx::PenStyle::Solid, p_.PenWidth, ds_.SignColor));
  {
    std::optional<gfx::BrushSelection> brush;
    if (dc)
      brush.emplace(*dc, ds_.Transparent ? gfx::StockHollowBrush() : CreateColorBrush(ds_.BackColor, p_.WhiteToHollow));
    // The outlines of all tiles come before any solid shape, so a solid shape is not covered by
    // the background-filled figure of a neighbouring tile.
    Pass(false);
  }
  {
    std::optional<gfx::BrushSelection> brush;
    if (dc) brush.emplace(*dc, gfx::CreateSolidBrush(ds_.SignColor));
    Pass(true);
  }
}

void THatchFill::Pass(bool fill) {
  const TRect b = p_.FiRgn->Bounds();
  // A tile smaller than one region unit would give a step of 0: 100 world units at a scale factor
  // of 254 divide to 0. The step is then 1, so the column count stays defined.
  const int32_t stepX = std::max<int32_t>(1, tileW_ / sh_), stepY = std::max<int32_t>(1, tileH_ / sh_);
  const int32_t tw = tileW_ / sh_, th = tileH_ / sh_;
  // Rounded up: a width of 250 and a step of 100 give 249 / 100 + 1 = 3 columns, the last one
  // partly outside.
  const int64_t cols = std::llabs(int64_t(b.Right) - b.Left - 1) / stepX + 1;
  const int64_t rows = std::llabs(int64_t(b.Bottom) - b.Top - 1) / stepY + 1;
  if (cols * rows > kMaxHatchTiles) return;
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < cols; ++c) {
      const int32_t left = int32_t(b.Left + c * stepX), top = int32_t(b.Top + r * stepY);
      // tw and th can be 0 here; the region tests then count one unit.
      const TRect tile{left, top, left + tw, top + th};
      if (!rgn_.BoxMeets(tile)) continue;
      DrawTile(fill, left, top, rgn_.BoxInside(tile));
    }
  }
}

void THatchFill::DrawTile(bool fill, int32_t tileLeft, int32_t tileTop, bool full) {
  // Back from region units to world units, in which the signs are placed.
  tx_ = sh_ * tileLeft;
  ty_ = sh_ * tileTop;
  full_ = full;
  std::optional<TWO_System> own;
  world_ = p_.World;
  if (rx_ > 1 || ry_ > 1 || tileW_ != 100 || tileH_ != 100) {
    const TWO_System& w = *p_.World;
    // Maps the full tile onto the device rectangle of its part at the origin, 1/rx_ wide and 1/ry_
    // high. With rx_ at 2, design x 100 lands where x 50 otherwise would, so the drawing code
    // keeps its normal coordinates.
    own.emplace(tx_, ty_ + tileH_, tx_ + tileW_, ty_, w.ConWX(tx_), w.ConWY(ty_ + tileH_ / ry_),
                w.ConWX(tx_ + tileW_ / rx_), w.ConWY(ty_), false, FitType::UnFit);
    // From here world_ points at a local object; the reset at the end of the method keeps it from
    // outliving that object.
    world_ = &*own;
  }
  // Main signs come first, then the sub sign, then the additional signs, so within one pass the
  // later ones lie on top.
  for (const THatchEntry& e : entries_) DrawEntry(e, fill);
  if (sub_)
    for (THatchRowId row : HatchCodeRows(subCode_)) DrawRow(*sub_, row, fill);
  if (ds_.AddSignC >= 1 && ds_.AddSignC <= 4) {
    // Each count has its own layout. With two signs, the second uses the third and fourth
    // positions, (40, 15) and (85, 59).
    const auto& pos = kHatchAddPos[size_t(ds_.AddSignC - 1)];
    for (int a = 1; a <= ds_.AddSignC; ++a) {
      const TSClass_BasicSign* s = SignOf(ds_.AddSign[size_t(a - 1)]);
      if (!s) continue;
      const THatchPos p1 = pos[size_t(2 * a - 2)], p2 = pos[size_t(2 * a - 1)];
      DrawPlaced(*s, 0, tx_ + p1.X, ty_ + p1.Y, fill);
      // An additional sign appears twice: SgnAddA repeats its list 0, other types show list 1 at
      // the second place.
      DrawPlaced(*s, s->SignType() == SgnAddA ? 0 : 1, tx_ + p2.X, ty_ + p2.Y, fill);
    }
  }
  world_ = p_.World;
}

void THatchFill::DrawEntry(const THatchEntry& e, bool fill) {
  const TSClass_BasicSign& s = *e.Sign;
  switch (s.SignType()) {
    case Sgn12a:
    case Sgn12b:
    case Sgn12c:
      for (THatchRowId row : HatchCodeRows(e.Code)) DrawRow(s, row, fill);
      break;
    case Sgn4:
      for (const THatchPos& p : HatchCodePoints(e.Code)) DrawPlaced(s, 0, tx_ + p.X, ty_ + p.Y, fill);
      break;
    case Sgn1A:
    case SgnWA:
      if (e.Code == 0) {
        DrawWhole(s, tx_, ty_, 1.0, fill);
      } else {
        // Half scale fits the 100-unit design into the 50-unit quarter that starts at q.
        for (const THatchPos& q : HatchCodeQuarters(e.Code)) DrawWhole(s, tx_ + q.X, ty_ + q.Y, 0.5, fill);
      }
      break;
    case Sgn1B:
    case SgnWB:
      DrawWhole(s, tx_, ty_, 1.0, fill);
      break;
    default:
      // Other types, such as the additional signs, draw nothing as a main sign.
      break;
  }
}

void THatchFill::DrawRow(const TSClass_BasicSign& sign, THatchRowId rowId, bool fill) {
  const THatchRow& row = kHatchRows[rowId];
  const std::array<THatchSlot, 3>& slots =
      sign.SignType() == Sgn12a ? row.Small12a : (sign.SignType() == Sgn12b ? row.Small12b : row.Small12c);
  for (const THatchSlot& slot : slots) {
    THatchPos p{};
    switch (row.Set) {
      case THatchSet::A: p = kHatchSetA[size_t(slot.Pos - 1)]; break;
      // The layout depends on how many additional signs share the tile: position 2 is (75, 36)
      // with none and (76, 39) with one.
      case THatchSet::B: p = kHatchSetB[size_t(setB_)][size_t(slot.Pos - 1)]; break;
      case THatchSet::C:
        p = kHatchSetC[size_t(slot.Pos - 1)];
        // The shift is 90 less MaxXWide, at most 60, for a column under 100: at 50 it is 40 and x
        // 69 becomes 29; at 20 it is capped at 60 and x 69 becomes 9.
        p.X = int16_t(p.X - subShift_);
        break;
    }
    DrawPlaced(sign, slot.List, tx_ + p.X, ty_ + p.Y, fill);
  }
}

void THatchFill::DrawPlaced(const TSClass_BasicSign& sign, int list, int32_t px, int32_t py, bool fill) {
  const TSClass_BasicDrawCommands* cmds = sign.GetCommands(list, fill);
  if (!cmds || cmds->Count() == 0) return;
  // In a tile cut by the region's edge the placed sign is drawn entirely or not at all, judged by
  // its full extent. That is why the commands below are passed on without a test of their own.
  if (!full_ && !PlacedBoxInside(sign.DrawExt()->Rect(), px, py)) return;
  for (int i = 0; i < cmds->Count(); ++i) DrawCommand(*cmds->Command(i), px, py, 1.0, fill, false);
}

bool THatchFill::PlacedBoxInside(TRect box, int32_t ox, int32_t oy) const {
  if (rx_ > 1) {
    // Repeats the squeeze that DrawTile's world applies, since the region test does not go through
    // that world. With tx_ 200, rx_ 2 and ox 272 the place becomes 236.
    ox = tx_ + (ox - tx_) / rx_;
    // The extra unit makes up for integer division, which cuts towards zero: -5 / 2 is -2, and the
    // box must not shrink.
    box.Left = box.Left / rx_ - 1;
    box.Right = box.Right / rx_ + 1;
  }
  if (ry_ > 1) {
    oy = ty_ + (oy - ty_) / ry_;
    box.Top = box.Top / ry_ - 1;
    box.Bottom = box.Bottom / ry_ + 1;
  }
  const auto scaled = [this](int64_t v) { return RoundHalfEven(double(v) / sh_); };
  return rgn_.BoxInside(TRect{scaled(int64_t(box.Left) + ox), scaled(int64_t(box.Top) + oy),
                              scaled(int64_t(box.Right) + ox), scaled(int64_t(box.Bottom) + oy)});
}

void THatchFill::DrawWhole(const TSClass_BasicSign& sign, int32_t ox, int32_t oy, double scale, bool fill) {
  const TSClass_BasicDrawCommands* cmds = sign.GetCommands(0, fill);
  if (!cmds) return;
  // These signs cover the tile, so leaving one out as a whole would bare the region's edge; in a
  // cut tile each command is tested alone instead.
  for (int i = 0; i < cmds->Count(); ++i) DrawCommand(*cmds->Command(i), ox, oy, scale, fill, !full_);
}

void THatchFill::DrawCommand(const TSClass_BasicDrawCommand& c, int32_t ox, int32_t oy, double s, bool fill,
                             bool testEach) {
  const TSymDrawType type = c.CommandType();
  if (type == SymNull) return;
  // Rounded after scaling and shifting: with s 0.5 and ox 50, design x 30 becomes 65.
  const auto px = [&](int n) { return RoundHalfEven(s * c.PointX(n) + ox); };
  const auto py = [&](int n) { return RoundHalfEven(s * c.PointY(n) + oy); };
  // Design points of the shape, scaled for quarters (before the placement).
  const auto dx = [&](int n) { return RoundHalfEven(s * c.PointX(n)); };
  const auto dy = [&](int n) { return RoundHalfEven(s * c.PointY(n)); };

  if (testEach) {
    if (type == SymLine) {
      DrawClippedLine(px(1), py(1), px(2), py(2));
      return;
    }
    TRect box{};
    switch (type) {
      case SymEllipse: case SymRectangle: case SymArc: case SymChord: case SymPie:
        // The two corners may come in either order. For arcs, chords and pies only points 1 and 2
        // count here, not 3 and 4.
        box = TRect{std::min(dx(1), dx(2)), std::min(dy(1), dy(2)), std::max(dx(1), dx(2)), std::max(dy(1), dy(2))};
        break;
      case SymPoly: {
        const int n = c.PointCount();
        // Point 1 seeds the box below, so a shape without points must end here.
        if (n == 0) return;
        box = TRect{dx(1), dy(1), dx(1), dy(1)};
        for (int k = 2; k <= n; ++k) {
          box.Left = std::min(box.Left, dx(k));
          box.Top = std::min(box.Top, dy(k));
          box.Right = std::max(box.Right, dx(k));
          box.Bottom = std::max(box.Bottom, dy(k));
        }
        break;
      }
      case SymCircle: {
        // Point 2 of a circle holds the radius in X, so it is scaled but takes no offset.
        const int32_t r = RoundHalfEven(s * c.PointX(2));
        box = TRect{dx(1) - r, dy(1) - r, dx(1) + r, dy(1) + r};
        break;
      }
      default:
        return;
    }
    // Two units on each side, so a shape that almost touches the region's edge is left out too.
    box.Left -= 2;
    box.Top -= 2;
    box.Right += 2;
    box.Bottom += 2;
    if (!PlacedBoxInside(box, ox, oy)) return;
  }

  gfx::DeviceContext* dc = Dev();
  IGrfExpGroup* io = p_.ParentIO;
  const TWO_System& w = *world_;
  TSClass_SignOutLine& so = *carrier_;
  switch (type) {
    case SymEllipse: so.MakeEllipse(dc, io, w, layer_, px(1), py(1), px(2), py(2), fill); break;
    case SymRectangle: so.MakeRectangle(dc, io, w, layer_, px(1), py(1), px(2), py(2), fill); break;
    case SymLine: so.OutLine()->MakeLine(dc, io, w, layer_, px(1), py(1), px(2), py(2)); break;
    case SymArc:
    case SymChord:
    case SymPie:
      // fill does not reach these calls: the passes differ for them only in the command list and,
      // on a device, in the selected brush.
      so.OutLine()->MakeArcChordPie(dc, io, w, layer_, type, px(1), py(1), px(2), py(2), px(3), py(3), px(4), py(4));
      break;
    case SymCircle: so.MakeCircle(dc, io, w, layer_, px(1), py(1), s * c.PointX(2), fill); break;
    case SymPoly: {
      const int n = c.PointCount();
      if (n < 2) break;
      if (io) {
        std::vector<TDoublePoint> pts;
        for (int k = 1; k <= n; ++k) pts.push_back(TDoublePoint{double(px(k)), double(py(k))});
        // These two export calls get no world object; the points go out in world units, the hatch
        // before its outline.
        if (fill && so.Sign()) io->AddPolylineHatch(*so.Sign(), layer_, pts);
        io->AddPolyline(*so.OutLine(), layer_, pts, fill);
      } else if (dc) {
        std::vector<TPoint> dev;
        for (int k = 1; k <= n; ++k) dev.push_back(TPoint{w.ConWX(px(k)), w.ConWY(py(k))});
        if (fill) {
          // Polygon closes the shape and fills it with the selected brush; Polyline leaves it
          // open.
          dc->Polygon(dev);
        } else {
          dc->Polyline(dev);
        }
      }
      break;
    }
    default:
      break;
  }
}

void THatchFill::DrawClippedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The points of the line one world unit apart: straight along x or y, or
  // the pixel path of the line between the corners of its box.
  std::vector<TPoint> path;
  // Points across and down with both ends included: x from 10 to 13 gives 4.
  const int64_t w = std::llabs(int64_t(x2) - x1) + 1, h = std::llabs(int64_t(y2) - y1) + 1;
  // The sloped case allocates w times h bytes, so the limit has to come first.
  if (w * h > 4'000'000) return;  // far beyond any sign's size
  if (y1 == y2) {
    const int32_t dir = x2 >= x1 ? 1 : -1;
    // The end test follows the push, so the end point is included and a line of no length still
    // yields one point.
    for (int32_t x = x1;; x += dir) {
      path.push_back(TPoint{x, y1});
      if (x == x2) break;
    }
  } else if (x1 == x2) {
    const int32_t dir = y2 >= y1 ? 1 : -1;
    for (int32_t y = y1;; y += dir) {
      path.push_back(TPoint{x1, y});
      if (y == y2) break;
    }
  } else {
    // The pixel path from the top-left to the bottom-right corner of the box
    // (or top-right to bottom-left), as a line is drawn on a bitmap.
    const int32_t W = int32_t(w), H = int32_t(h);
    std::vector<uint8_t> on(size_t(W) * size_t(H), 0);
    const bool right = x1 < x2;
    {
      int32_t x = right ? 0 : W - 1, y = 0;
      const int32_t ex = right ? W - 1 : 0, ey = H - 1;
      const int32_t adx = std::abs(ex - x), ady = ey - y, sx = right ? 1 : -1;
      // err weighs progress in x against progress in y, using integers only. A box 4 wide and 3
      // high marks (0, 0), (1, 1), (2, 1) and (3, 2).
      int32_t err = adx - ady;
      while (true) {
        on[size_t(y) * size_t(W) + size_t(x)] = 1;
        if (x == ex && y == ey) break;
        const int32_t e2 = 2 * err;
        if (e2 > -ady) {
          err -= ady;
          x += sx;
        }
        if (e2 < adx) {
          err += adx;
          ++y;
        }
      }
    }
    // Asking for a place outside the bitmap is allowed and answers false.
    const auto isOn = [&](int32_t x, int32_t y) {
      return x >= 0 && x < W && y >= 0 && y < H && on[size_t(y) * size_t(W) + size_t(x)] != 0;
    };
    const int32_t sx = right ? 1 : -1;
    const int32_t ox = right ? x1 : x2;  // world x of bitmap column 0
    int32_t bx = right ? 0 : W - 1, by = 0;
    const int32_t ex = right ? W - 1 : 0, ey = H - 1;
    // The walk follows the path to its end point, also down the last column
    // of a steep line.
    while (true) {
      path.push_back(TPoint{ox + bx, y1 + by});
      if (bx == ex && by == ey) break;
      if (bx != ex && isOn(bx + sx, by)) {
        bx += sx;
      } else if (by != ey && isOn(bx, by + 1)) {
        ++by;
      } else {
        // No straight neighbour is marked, so the path goes on diagonally, except along an axis
        // that has already reached its end.
        if (bx != ex) bx += sx;
        if (by != ey) ++by;
      }
    }
  }
  // Runs of points inside the region.
  const auto inside = [this](const TPoint& p) {
    // Compression needs no handling here: clipped lines come from DrawWhole, whose sign types keep
    // rx_ and ry_ at 1.
    return rgn_.PointIn(RoundHalfEven(double(p.X) / sh_), RoundHalfEven(double(p.Y) / sh_));
  };
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && !inside(path[i])) ++i;
    if (i >= path.size()) break;
    const size_t start = i;
    while (i + 1 < path.size() && inside(path[i + 1])) ++i;
    // A run reaches on to the first point outside, so that the line meets
    // the region's edge; at the end of the walk it ends at its last point.
    const size_t end = i + 1 < path.size() ? i + 1 : i;
    DrawRun(path[start], path[end], x1, y1, x2, y2);
    // The point at end is either outside the region or the last one, so nothing is skipped. With
    // points 3 to 6 inside, the run goes from 3 to 7 and the search resumes at 8.
    i = end + 1;
  }
}

// a and b are the ends of the run, while x1 to y2 describe the whole line and give its direction,
// which a run of a single point could not.
void THatchFill::DrawRun(const TPoint& a, const TPoint& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (p_.ParentIO) {
    carrier_->OutLine()->MakeLine(nullptr, p_.ParentIO, *world_, layer_, a.X, a.Y, b.X, b.Y);
    return;
  }
  gfx::DeviceContext* dc = Dev();
  if (!dc) return;
  const TWO_System& w = *world_;
  TPoint s{w.ConWX(a.X), w.ConWY(a.Y)}, e{w.ConWX(b.X), w.ConWY(b.Y)};
  if (x1 == x2 || y1 == y2) {
    // A straight line moves one pixel to the right as a whole; a sloped one only has its end moved
    // on by a pixel.
    ++s.X;
    ++e.X;
  } else if (x2 > x1) {
    e.X += 1;
    e.Y += 1;
  } else {
    e.X -= 1;
    e.Y += 1;
  }
  dc->MoveTo(s.X, s.Y);
  dc->LineTo(e.X, e.Y);
}

// ----------------------------------------------------------------------------- services

class TSignHatchElementFills final : public IElementSignFills {
 public:
  void FillWithHatch(const TElementHatchRequest& r) override {
    const TSGN_SgnReg* reg = SignRegistry();
    const auto* so = dynamic_cast<const TSClass_SignOutLine*>(r.Sign);
    // If one of these is missing, the request ends without drawing and without an error.
    if (!reg || !so || !so->Sign() || !r.World || !r.Region) return;
    THatchFillParams p;
    p.DrawDC = r.DC;
    p.World = r.World;
    p.FiRgn = r.Region;
    p.WhiteToHollow = r.WhiteToHollow;
    p.AutoScaleSign = r.AutoScaleSign;
    p.PenWidth = r.PenWidth;
    p.SHFactor = r.SHFactor;
    p.MaxXWide = r.MaxXWide;
    p.ParentIO = r.Target;
    // Qualified, because the member of the same name hides the free function.
    stavix::FillWithHatch(*reg, r.SignTab, p, so->Sign()->GetDrawSign());
  }
  // The tile in device pixels of a world of one unit a pixel.
  gfx::TBitmap CreateSignBitmap(const IElementSignOutline& sign, int32_t MaxXWide, bool AutoScaleSign,
                                bool WhiteToHollow) override {
    const TSGN_SgnReg* reg = SignRegistry();
    const auto* so = dynamic_cast<const TSClass_SignOutLine*>(&sign);
    if (!reg || !so || !so->Sign()) return gfx::TBitmap();
    const TWO_System world = TWO_System::CreatePage(1, 1);
    // The call needs somewhere to put the raster size, which is not passed on.
    int32_t h = 0, v = 0;
    return stavix::CreateSignBitmap(*reg, world, so->SignTab(), so->Sign()->GetDrawSign(), WhiteToHollow,
                                    AutoScaleSign, MaxXWide, h, v);
  }
  void LoadSignLib(const String& descriptor) override {
    if (TSGN_SgnReg* reg = SignRegistry()) reg->LoadSignLib(descriptor, true);
  }
  void LoadSymbolLib(const String& descriptor) override {
    const auto& load = TableSetLibraryServices().LoadSymbolLib;
    if (!load) return;
    // Only EStavixError is absorbed; other exceptions reach the caller.
    try {
      load(descriptor);
    } catch (const EStavixError&) {
      // A library that cannot be loaded draws no symbols.
    }
  }
};

TSignHatchElementFills& HatchElementFills() {
  // One lasting object, because its address is registered as a service and compared again on
  // unregistering.
  static TSignHatchElementFills fills;
  return fills;
}

void HatchPreviewFill(const TSignPreviewFill& f) {
  TSGN_SgnReg* reg = SignRegistry();
  if (!reg || !f.DC || !f.World) return;
  // Must precede the fill, which gets its library through FindSignLib.
  reg->LoadSignLib(f.SignTab, true);
  // Capped at 2^20 while still a double, because converting a value too large for an int is
  // undefined, then raised to at least 1.
  const int32_t sh = std::max<int32_t>(1, int32_t(std::min<double>(f.SHFactor, 1 << 20)));
  // The fill multiplies by the same factor again, so the preview's region is divided by it first:
  // 2540 at factor 254 becomes 10.
  const TGraphicRegion region = HatchRectRegion(
      TRect{f.Region.Left / sh, f.Region.Top / sh, f.Region.Right / sh, f.Region.Bottom / sh});
  THatchFillParams p;
  p.DrawDC = f.DC;
  p.World = f.World;
  p.FiRgn = &region;
  p.WhiteToHollow = f.WhiteToHollow;
  p.AutoScaleSign = f.AutoScale;
  p.PenWidth = f.PenWidth;
  p.SHFactor = sh;
  p.MaxXWide = f.MaxXWide;
  FillWithHatch(*reg, f.SignTab, p, f.Sign);
}

}  // namespace

TGraphicRegion HatchRectRegion(const TRect& r) {
  TGraphicRegion g;
  // The first corner is not repeated at the end; the region tests join the last point to it.
  g.Points = {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom}, TPoint{r.Left, r.Bottom}};
  return g;
}

void FillWithHatch(const TSClass_SignLib& Lib, const THatchFillParams& Params, const TDrawSign& TheDrawSign) {
  // THatchFill uses World and FiRgn without checking them, so it relies on this test. Fewer than
  // three points enclose no area.
  if (!Params.World || !Params.FiRgn || Params.FiRgn->Points.size() < 3) return;
  if (!Params.DrawDC && !Params.ParentIO) return;
  AddSignOutLineClasses();  // the carrier's classes
  try {
    THatchFill(Lib, Params, TheDrawSign).Run();
  } catch (const std::exception&) {
    // A failing fill ends here: what is drawn stays, the pen and brushes are back.
  }
}

void FillWithHatch(const TSGN_SgnReg& Reg, StringView Descriptor, const THatchFillParams& Params,
                   const TDrawSign& TheDrawSign) {
  // lib stays in scope until the fill ends, as the fill works on a reference to it. An unknown
  // descriptor draws nothing.
  const TSGN_SgnReg::LibPtr lib = Reg.FindSignLib(Descriptor);
  if (lib) FillWithHatch(*lib, Params, TheDrawSign);
}

gfx::TBitmap CreateSignBitmap(const TSGN_SgnReg& Reg, const TWO_System& World, StringView Descriptor,
                              const TDrawSign& TheS, bool WhiteToHollow, bool AutoScaleSign, int32_t MaxXWide,
                              int32_t& WMRastH, int32_t& WMRastV) {
  // Cleared first, so that each early return reports no size.
  WMRastH = WMRastV = 0;
  try {
    const TSGN_SgnReg::LibPtr lib = Reg.FindSignLib(Descriptor);
    int32_t tileW = 100, tileH = 100;
    if (lib) {
      for (int i = 0; i < std::min<int>(TheS.MainSignC, 4); ++i) {
        const uint16_t n = TheS.MainSign[size_t(i)].Sign;
        const TSClass_BasicSign* s = n >= 1 ? lib->GetSignByNumber(n) : nullptr;
        // The search ends at the first unknown sign, as in Prepare, so that bitmap and fill agree
        // on the tile size.
        if (!s) break;
        if (s->SignType() == SgnWA || s->SignType() == SgnWB) {
          tileW = s->SignHWide();
          tileH = s->SignVWide();
          break;
        }
      }
    }
    const int32_t w = std::max(1, World.ConWS(tileW)), h = std::max(1, World.ConWS(tileH));
    if (w > kMaxSignBitmapSide || h > kMaxSignBitmapSide) return gfx::TBitmap();
    gfx::CairoRasterDC dc(w, h, 96, gfx::TColor(TheS.BackColor), gfx::TextMeasure::Fonts);
    {
      gfx::BrushSelection brush(dc, gfx::CreateSolidBrush(TheS.BackColor));
      // One pixel larger on each side, so the rectangle's outline falls outside the bitmap.
      dc.Rectangle(TRect{-1, -1, w + 1, h + 1});
    }
    if (lib && w > 2) {
      // The tile maps to pixels 0 to w - 1 across and 0 to h - 1 down: at 40 pixels, design x 100
      // lands on pixel 39.
      const TWO_System tileWorld(0, tileH, tileW, 0, 0, h - 1, w - 1, 0, false, FitType::UnFit);
      const TGraphicRegion region = HatchRectRegion(TRect{0, 0, tileW, tileH});
      THatchFillParams p;
      p.DrawDC = &dc;
      p.World = &tileWorld;
      p.FiRgn = &region;
      p.WhiteToHollow = WhiteToHollow;
      p.AutoScaleSign = AutoScaleSign;
      p.MaxXWide = MaxXWide;
      // Exceptions during drawing are caught inside this call, so a failed pattern still returns a
      // bitmap with the background.
      FillWithHatch(*lib, p, TheS);
    }
    gfx::TBitmap bmp = dc.ToBitmap();
    WMRastH = w;
    WMRastV = h;
    return bmp;
  } catch (const std::exception&) {
    WMRastH = WMRastV = 0;
    return gfx::TBitmap();
  }
}

void ShowCodeEditSign(const TSGN_SgnReg& Reg, gfx::DeviceContext& DrawDC, const TRect& DestRect, int32_t Wide,
                      StringView Descriptor, const TCodeEditSign& FillS) {
  const TRect r{DestRect.Left + 8, DestRect.Top + 8, DestRect.Right - 8, DestRect.Bottom - 8};
  {
    gfx::BrushSelection brush(DrawDC, gfx::CreateSolidBrush(FillS.BackCol));
    DrawDC.Rectangle(r);
  }
  const TWO_System world(0, 0, Wide + 1, Wide + 1, r.Left, r.Top, r.Right, r.Bottom, false, FitType::UnFit);
  const auto number = [](int32_t n) {
    // A number that does not fit in 16 bits becomes 0; cutting it off could turn it into the
    // number of another sign.
    return n >= 1 && n <= int32_t(std::numeric_limits<uint16_t>::max()) ? uint16_t(n) : uint16_t(0);
  };
  const uint16_t n1 = number(FillS.SignNr1), n2 = number(FillS.SignNr2);
  const TSgnDrawType t1 = Reg.GetSignTypeByNumber(Descriptor, n1);
  TDrawSign ds;
  // Additional signs draw nothing from the main list, so they go into the list made for them.
  if (n1 != 0 && (t1 == SgnAddA || t1 == SgnAddB)) {
    ds.AddSign[0] = n1;
    ds.AddSignC = 1;
  } else {
    ds.MainSign[0] = TDrawSignEntry{n1, 1};
    ds.MainSignC = 1;
    if (FillS.SignNr2 != 0) {
      // Quantity 3 on both signs gives each of them half the tile.
      ds.MainSign[0].Quantity = 3;
      ds.MainSign[1] = TDrawSignEntry{n2, 3};
      ds.MainSignC = 2;
    }
  }
  ds.BackColor = FillS.BackCol;
  ds.SignColor = FillS.PenCol;
  ds.Transparent = false;
  const TGraphicRegion region = HatchRectRegion(TRect{0, 0, Wide, Wide});
  THatchFillParams p;
  p.DrawDC = &DrawDC;
  p.World = &world;
  p.FiRgn = &region;
  p.AutoScaleSign = true;
  p.MaxXWide = 100;
  FillWithHatch(Reg, Descriptor, p, ds);
}

void RegisterSignHatchServices() {
  SetElementSignFills(&HatchElementFills());
  SignRegistryServices().FillRect = HatchPreviewFill;
}

void UnregisterSignHatchServices() {
  // Another implementation registered in the meantime is left in place; the preview hook below is
  // cleared without such a check.
  if (ElementSignFills() == &HatchElementFills()) SetElementSignFills(nullptr);
  SignRegistryServices().FillRect = nullptr;
}

}  // namespace stavix
