// The line style: its pens, its drawings on a device and into an export
// group, and the special lines of consistency marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {
namespace {

// Each test gets a new line with default values and two coordinate systems: page, where positions
// can be compared directly, and tenPerUnit, where any missed or doubled scaling shows up as a
// factor of 10.
class LineTest : public ::testing::Test {
 protected:
  // English is set because NameAndImageByOwner compares texts of the message tables. Classes and
  // palettes are in place before the line is created.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddLineClasses();
    CreateStylePalettes();
    line = TS_Stavix::CreateRoot<TSClass_Line>();
  }
  // The pen palette is shared by the process. A test that adds a style to it relies on this call
  // to keep the addition from reaching the next test.
  void TearDown() override { FreeStylePalettes(); }

  StavixPtr<TSClass_Line> line;
  // A page system: world coordinates are device coordinates.
  TWO_System page = TWO_System::CreatePage(2100, 2970);
  // 10 device pixels per world unit.
  TWO_System tenPerUnit{0, 100, 100, 0, 0, 1000, 1000, 0, false, FitType::UnFit};
};

// The shapes of a recording, one text per drawing record: "L x,y x,y" for
// a line from the current position, "A" arcs, "E" ellipses with their
// boxes, "B" brush selections; pen selections are left out.
std::vector<std::string> Segments(const gfx::TRecording& rec) {
  std::vector<std::string> out;
  // Position from which the next LineTo starts. A line record holds only its end, so the start has
  // to be carried along, and it moves on after each line so that a connected path gives adjoining
  // segments.
  TPoint pos;
  auto pt = [](int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); };
  for (const gfx::TRecord& r : rec.Records) {
    switch (r.Kind) {
      case gfx::RecordKind::MoveTo: pos = {r.I[0], r.I[1]}; break;
      case gfx::RecordKind::LineTo:
        out.push_back("L " + pt(pos.X, pos.Y) + " " + pt(r.I[0], r.I[1]));
        pos = {r.I[0], r.I[1]};
        break;
      // The first four numbers are the bounding box, the next two the start point and the last two
      // the end point of the arc.
      case gfx::RecordKind::Arc:
        out.push_back("A " + pt(r.I[0], r.I[1]) + "," + pt(r.I[2], r.I[3]) + " " + pt(r.I[4], r.I[5]) + " " +
                      pt(r.I[6], r.I[7]));
        break;
      case gfx::RecordKind::Ellipse:
        out.push_back("E " + pt(r.I[0], r.I[1]) + "," + pt(r.I[2], r.I[3]));
        break;
      // Rectangles are written as "R" with their box, right and bottom as the device receives
      // them, one more than the last world coordinate.
      case gfx::RecordKind::Rectangle:
        out.push_back("R " + pt(r.I[0], r.I[1]) + "," + pt(r.I[2], r.I[3]));
        break;
      // The colour is written in decimal: 0 is black and 16777215 white. This makes visible where
      // a drawing selects a brush and where it puts the old one back.
      case gfx::RecordKind::SelectBrush:
        out.push_back("B " + std::to_string(r.BrushObj->Color));
        break;
      default: break;
    }
  }
  return out;
}

TEST_F(LineTest, NewLineHasItsDefaultsAndLoadedValuesStay) {
  EXPECT_EQ(line->Style(), 1);
  EXPECT_EQ(line->Color(), 0);
  EXPECT_TRUE(line->ExtendedPen());
  EXPECT_EQ(line->Width(), 0);
  EXPECT_EQ(line->WidthHMM(), 10);
  EXPECT_EQ(line->GetClassChangeMsg(), 201);
  // The values set here are zero or false while the defaults are 1, true and 10. A copy that
  // filled in defaults for empty values would be caught by the checks below.
  line->SetStyle(0);
  line->SetExtendedPen(false);
  line->SetWidthHMM(0);
  StavixPtr<TS_Stavix> copy = line->CreateCopy();
  // A plain view of the object that copy owns; it is valid as long as copy is. The cast is
  // unchecked and relies on a copy having the class of its source.
  auto* loaded = static_cast<TSClass_Line*>(copy.get());
  EXPECT_EQ(loaded->Style(), 0);
  EXPECT_FALSE(loaded->ExtendedPen());
  EXPECT_EQ(loaded->WidthHMM(), 0);
}

TEST_F(LineTest, ToolkitPenStyleAndWindowsStyle) {
  struct Case {
    TToolkitPenStyle Toolkit;
    uint8_t Style;
    uint16_t WinStyle;
  };
  // For styles 1 to 5 the Windows style is one less than the line's own number. Style 0, which
  // draws nothing, maps to 5, the null pen of Windows.
  const std::vector<Case> cases = {
      {TToolkitPenStyle::psSolid, 1, 0},      {TToolkitPenStyle::psDash, 2, 1},
      {TToolkitPenStyle::psDot, 3, 2},        {TToolkitPenStyle::psDashDot, 4, 3},
      {TToolkitPenStyle::psDashDotDot, 5, 4}, {TToolkitPenStyle::psClear, 0, 5},
  };
  for (const Case& c : cases) {
    // Starts from a style that no row expects, so a call that changed nothing could not pass.
    line->SetStyle(9);
    line->SetToolkitPenStyle(c.Toolkit);
    EXPECT_EQ(line->Style(), c.Style) << int(c.Toolkit);
    EXPECT_EQ(line->WinStyle(), c.WinStyle) << int(c.Toolkit);
  }
  // These three have no counterpart among the line styles and leave the style as it was. The start
  // value 4 is a valid style, so a reset to 0 or 1 would show.
  for (TToolkitPenStyle unchanged :
       {TToolkitPenStyle::psInsideFrame, TToolkitPenStyle::psUserStyle, TToolkitPenStyle::psAlternate}) {
    line->SetStyle(4);
    line->SetToolkitPenStyle(unchanged);
    EXPECT_EQ(line->Style(), 4);
  }
  // A number without a palette entry is kept as style but gives Windows style 0, a solid pen.
  line->SetStyle(9);  // beyond the palette
  EXPECT_EQ(line->WinStyle(), 0);
}

TEST_F(LineTest, PensScaleWithTheWorldOrUseDeviceWidths) {
  // Extended decides which width counts: with it the pen is geometric and takes WidthHMM, in
  // hundredths of a millimetre, scaled with the world; without it the pen is cosmetic and takes
  // Width in device pixels times Factor.
  struct Case {
    const char* Name;
    uint8_t Style;
    bool Extended;
    uint8_t Width;
    uint16_t WidthHMM;
    int32_t Factor;
    gfx::PenStyle PenStyle;
    bool Geometric;
    int32_t PenWidth;
    std::vector<uint32_t> Dashes;
  };
  // A width of 10 hundredths is one world unit and so 10 pixels here; 30 give 30. For device pens
  // the factor multiplies the width, 2 * 3 = 6, and width 0 counts as 1, so that factor 3 gives 3.
  const std::vector<Case> cases = {
      {"solid 0.1 mm", 1, true, 0, 10, 1, gfx::PenStyle::Solid, true, 10, {}},
      {"dashed", 2, true, 0, 10, 1, gfx::PenStyle::User, true, 10, {600, 200}},
      {"dash-dot-dot 0.3 mm", 5, true, 0, 30, 1, gfx::PenStyle::User, true, 30, {300, 100, 100, 100, 100, 100}},
      {"extended ignores the print factor", 1, true, 0, 10, 3, gfx::PenStyle::Solid, true, 10, {}},
      {"device width", 1, false, 2, 10, 1, gfx::PenStyle::Solid, false, 2, {}},
      {"device dotted", 3, false, 1, 10, 1, gfx::PenStyle::Dot, false, 1, {}},
      {"print factor on width 0", 1, false, 0, 10, 3, gfx::PenStyle::Solid, false, 3, {}},
      {"print factor on width 2", 1, false, 2, 10, 3, gfx::PenStyle::Solid, false, 6, {}},
      {"no palette entry", 9, true, 0, 10, 1, gfx::PenStyle::Solid, true, 10, {}},
      {"palette entry without dashes", 6, true, 0, 10, 1, gfx::PenStyle::Dash, true, 10, {}},
  };
  // The palette has entries for the styles 1 to 5, so the added one becomes style 6. It has a
  // Windows style but no dash lengths of its own, and the pen falls back on the plain dashed style
  // with an empty list.
  PenStylePalette()->AddPenStyle(u"Custom", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same line object serves all rows, so the four properties are set anew each time;
    // otherwise a value of the row before would remain.
    line->SetStyle(c.Style);
    line->SetExtendedPen(c.Extended);
    line->SetWidth(c.Width);
    line->SetWidthHMM(c.WidthHMM);
    gfx::Pen pen = line->CreatePen(tenPerUnit, c.Factor);
    EXPECT_EQ(pen->Style, c.PenStyle);
    EXPECT_EQ(pen->Geometric, c.Geometric);
    EXPECT_EQ(pen->Width, c.PenWidth);
    EXPECT_EQ(pen->Dashes, c.Dashes);
    EXPECT_EQ(pen->Color, 0u);
  }
}

// Painted: a dashed 0.1 mm line at 10 pixels per world unit is 10 pixels
// wide, with dashes of 600 and gaps of 200 pixels (round caps narrow the
// gaps by half a width at each end).
TEST_F(LineTest, DashedLinePaintedAtTenPixelsPerUnit) {
  // 200 by 20 world units on 2000 by 200 pixels, so again 10 pixels per unit, but wide enough for
  // more than one dash.
  TWO_System wide{0, 20, 200, 0, 0, 200, 2000, 0, false, FitType::UnFit};
  gfx::CairoRasterDC dc(2000, 200);
  line->SetStyle(2);
  line->DrawDCWorld(dc, wide, 1, 10, 181, 10);  // device (10, 100) to (1810, 100)
  // Counts the black pixels of one column in the 40 rows around the line's centre at 100. Where a
  // dash is drawn this is the pen width, in a gap it is 0.
  auto blackRows = [&](int32_t x) {
    int rows = 0;
    for (int32_t y = 80; y < 120; ++y) rows += dc.Pixel(x, y) == gfx::clBlack;
    return rows;
  };
  // The first dash runs from 100 to 700 and the second starts at 900. 310 and 600 lie in the
  // first; 710 is just past its round cap, which ends at 705; 910 is in the second. The tolerance
  // of 1 allows for pixels at the rim of the line that are not fully black.
  EXPECT_NEAR(blackRows(310), 10, 1);   // middle of the first dash
  EXPECT_NEAR(blackRows(600), 10, 1);   // its end
  EXPECT_EQ(blackRows(710), 0);         // middle of the first gap
  EXPECT_NEAR(blackRows(910), 10, 1);   // middle of the second dash
  int gap = 0;
  // Between 400 and 1000 the centre row crosses one gap, from 700 to 900. The caps reach into it
  // by half the pen width from both sides: 200 - 5 - 5 = 190.
  for (int32_t x = 400; x < 1000; ++x) gap += dc.Pixel(x, 100) != gfx::clBlack;
  EXPECT_NEAR(gap, 190, 2);
}

TEST_F(LineTest, StyleZeroGivesANullPenAndDrawsAndExportsNothing) {
  line->SetStyle(0);
  // The colour is set to show that a null pen does not take it over; the pen's colour stays 0. It
  // returns in the last check as 1193046, the decimal form of 0x123456.
  line->SetColor(0x123456);
  gfx::Pen pen = line->CreatePen(page);
  EXPECT_EQ(pen->Style, gfx::PenStyle::Null);
  EXPECT_EQ(pen->Width, 0);
  EXPECT_EQ(pen->Color, 0u);

  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  TGrfExpRecorder exp;
  line->DrawDCWorld(dc, page, 0, 0, 10, 10);
  line->DrawDCDevice(dc, page, 0, 0, 10, 10);
  line->DrawWorld(&dc, nullptr, page, 1, 0, 0, 10, 10);
  line->DrawWorld(&dc, &exp, page, 1, 0, 0, 10, 10);
  line->DrawWorldAnstrich(&dc, nullptr, page, 1, 4, 0, 0, 1, 1, 2, 2, 3, 3);
  line->DrawWorldAnstrich(nullptr, &exp, page, 1, 4, 0, 0, 1, 1, 2, 2, 3, 3);
  line->DrawCircle(&dc, nullptr, page, 1, 50, 50, 5, true);
  line->DrawCircle(nullptr, &exp, page, 1, 50, 50, 5, true);
  line->DrawCircle(dc, page, 50, 50, 5);
  line->DrawRectangle(dc, page, 0, 0, 5, 5);
  line->DrawArcChordPie(&dc, nullptr, page, 1, SymPie, 0, 0, 10, 10, 0, 5, 10, 5);
  line->DrawArcChordPie(nullptr, &exp, page, 1, SymArc, 0, 0, 10, 10, 0, 5, 10, 5);
  for (int type = 1; type <= 14; ++type) {
    line->DrawWorldSpecial(&dc, nullptr, page, 1, type, 100, 0, 100, 40, 20, 5, true, true);
    line->DrawWorldSpecial(nullptr, &exp, page, 1, type, 100, 0, 100, 40, 20, 5, true, true);
  }
  // Not even a pen selection is recorded: the Draw operations return before they touch the device
  // or the group. That is why no operation above needs a recorder of its own.
  EXPECT_TRUE(dc.Recording().Records.empty()) << dc.Recording().Dump();
  EXPECT_TRUE(exp.Items.empty());

  // the Make operations leave the decision to their callers
  line->MakeLine(nullptr, &exp, page, 1, 0, 0, 10, 10);
  ASSERT_EQ(exp.Items.size(), 1u);
  EXPECT_EQ(exp.Items[0], "Line L1 s0 c1193046 w10 0 0 10 10");
}

TEST_F(LineTest, DrawOperationsSelectTheirPenAndPutThePreviousBack) {
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  // The pen handle itself is kept, so the later comparison is for the same pen object and not just
  // for one with equal values.
  const gfx::Pen before = dc.CurrentPen();
  line->SetStyle(2);
  line->DrawDCWorld(dc, tenPerUnit, 1, 1, 3, 1);
  EXPECT_EQ(dc.CurrentPen(), before);
  const auto& recs = dc.Recording().Records;
  // Four records are a pen selection, a move, a line and the selection of the old pen. The check
  // is fatal because the last record is read by its index below.
  ASSERT_EQ(recs.size(), 4u) << dc.Recording().Dump();
  EXPECT_EQ(recs[0].Kind, gfx::RecordKind::SelectPen);
  EXPECT_EQ(recs[0].PenObj->Width, 10);
  EXPECT_EQ(recs[0].PenObj->Dashes, (std::vector<uint32_t>{600, 200}));
  // World 1, 1 to 3, 1 becomes device 10, 10 to 30, 10: the line is scaled by the same factor as
  // the pen.
  EXPECT_EQ(Segments(dc.Recording()), (std::vector<std::string>{"L 10,10 30,10"}));
  EXPECT_EQ(recs[3].Kind, gfx::RecordKind::SelectPen);
  EXPECT_EQ(recs[3].PenObj, before);
}

TEST_F(LineTest, DeviceLinesAreDrawnAsGivenWithAWorldScaledPen) {
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  line->SetWidthHMM(20);
  // Only the width goes through the system: 20 hundredths are 2 world units and so 20 pixels,
  // while 3, 4 and 50, 60 arrive unchanged.
  line->DrawDCDevice(dc, tenPerUnit, 3, 4, 50, 60);
  EXPECT_EQ(Segments(dc.Recording()), (std::vector<std::string>{"L 3,4 50,60"}));
  EXPECT_EQ(dc.Recording().Records[0].PenObj->Width, 20);
}

TEST_F(LineTest, TagLinesAreOnePathOnADeviceAndOneLinePerSegmentExported) {
  // C is the number of points to use out of the four that are passed, and Exported the number of
  // lines, one less than the points.
  struct Case {
    int32_t C;
    std::vector<std::string> Device;
    size_t Exported;
  };
  // The count is held between 2 and 4: 1 still gives the first segment, and 7 gives no more than
  // the three segments that four points allow.
  const std::vector<Case> cases = {
      {1, {"L 0,0 10,0"}, 1},
      {2, {"L 0,0 10,0"}, 1},
      {3, {"L 0,0 10,0", "L 10,0 10,10"}, 2},
      {4, {"L 0,0 10,0", "L 10,0 10,10", "L 10,10 20,10"}, 3},
      {7, {"L 0,0 10,0", "L 10,0 10,10", "L 10,10 20,10"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.C);
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    line->DrawWorldAnstrich(&dc, nullptr, page, 2, c.C, 0, 0, 10, 0, 10, 10, 20, 10);
    EXPECT_EQ(Segments(dc.Recording()), c.Device);
    // one connected path: a single move at its start
    int moves = 0;
    // Each comparison adds 1 or 0. A second move would mean that the path was broken up, which the
    // list of segments alone would not show.
    for (const gfx::TRecord& r : dc.Recording().Records) moves += r.Kind == gfx::RecordKind::MoveTo;
    EXPECT_EQ(moves, 1);
    TGrfExpRecorder exp;
    line->DrawWorldAnstrich(&dc, &exp, page, 2, c.C, 0, 0, 10, 0, 10, 10, 20, 10);
    EXPECT_EQ(exp.Items.size(), c.Exported);
  }
  // A new recorder, because the exact items are compared here. Each exported segment carries both
  // its ends, as an export has no current position.
  TGrfExpRecorder exp;
  line->DrawWorldAnstrich(nullptr, &exp, page, 2, 4, 0, 0, 10, 0, 10, 10, 20, 10);
  EXPECT_EQ(exp.Items, (std::vector<std::string>{"Line L2 s1 c0 w10 0 0 10 0", "Line L2 s1 c0 w10 10 0 10 10",
                                                 "Line L2 s1 c0 w10 10 10 20 10"}));
}

TEST_F(LineTest, CirclesOnADeviceAndFilledCirclesExported) {
  // The box on the device is one larger at the right and the bottom, since those sides are
  // excluded: 50 - 4 = 46 and 50 + 4 + 1 = 55. The radius of 2.4 is rounded only after it is
  // applied: 7.6 becomes 8 and 12.4 becomes 12, plus 1 gives 13.
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  line->MakeCircle(&dc, nullptr, page, 0, 50, 60, 4, true);
  line->MakeCircle(&dc, nullptr, page, 0, 50, 60, 0, false);  // radius 0: one pixel
  line->DrawCircle(dc, page, 10, 10, 2.4);
  EXPECT_EQ(Segments(dc.Recording()), (std::vector<std::string>{"E 46,56,55,65", "L 50,60 51,61", "E 8,8,13,13"}));

  TGrfExpRecorder exp;
  // An export has no brush, so a filled circle is a set of rings whose radius falls by 1 from 4
  // down to 1. On the device above the same flag gave a single ellipse.
  line->MakeCircle(nullptr, &exp, page, 3, 5, 6, 4, true);
  EXPECT_EQ(exp.Items, (std::vector<std::string>{"Circle L3 s1 c0 w10 5 6 4", "Circle L3 s1 c0 w10 5 6 3",
                                                 "Circle L3 s1 c0 w10 5 6 2", "Circle L3 s1 c0 w10 5 6 1"}));
  exp.Items.clear();
  line->MakeCircle(nullptr, &exp, page, 3, 5, 6, 0, true);  // radius 0: the outer circle only
  EXPECT_EQ(exp.Items.size(), 1u);
  exp.Items.clear();
  line->DrawCircle(nullptr, &exp, page, 3, 5, 6, 4, true);  // the fill flag is not used
  EXPECT_EQ(exp.Items.size(), 1u);
}

TEST_F(LineTest, ArcsChordsAndPiesOnADeviceOnlyArcsExported) {
  // Records and Exported are counts. With Records at 0 the Kind of the row is not looked at, as
  // for SymLine, which is not an arc shape.
  struct Case {
    TSymDrawType What;
    gfx::RecordKind Kind;
    size_t Records;
    size_t Exported;
  };
  const std::vector<Case> cases = {
      {SymArc, gfx::RecordKind::Arc, 1, 1},
      {SymChord, gfx::RecordKind::Chord, 1, 0},
      {SymPie, gfx::RecordKind::Pie, 1, 0},
      {SymLine, gfx::RecordKind::Arc, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.What));
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    // The Make operation draws with the pen that is already selected, so there is one record and
    // no pen selection around it.
    line->MakeArcChordPie(&dc, nullptr, page, 0, c.What, 10, 20, 30, 40, 10, 30, 30, 30);
    ASSERT_EQ(dc.Recording().Records.size(), c.Records);
    if (c.Records == 1) {
      const gfx::TRecord& r = dc.Recording().Records[0];
      EXPECT_EQ(r.Kind, c.Kind);
      // The first eight numbers are the box and the two points that limit the arc. Only the right
      // and bottom of the box grow by one; the points stay as given.
      EXPECT_EQ((std::vector<int32_t>(r.I, r.I + 8)), (std::vector<int32_t>{10, 20, 31, 41, 10, 30, 30, 30}));
    }
    TGrfExpRecorder exp;
    line->DrawArcChordPie(&dc, &exp, page, 0, c.What, 10, 20, 30, 40, 10, 30, 30, 30);
    EXPECT_EQ(exp.Items.size(), c.Exported);
  }
}

TEST_F(LineTest, RectangleIsFilledWithTheCurrentBrush) {
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  // Right and bottom become 31 and 41 because the device excludes them. Segments would list a
  // brush selection as "B"; its absence shows that the operation leaves the brush to the caller.
  line->DrawRectangle(dc, page, 10, 20, 30, 40);
  EXPECT_EQ(Segments(dc.Recording()), (std::vector<std::string>{"R 10,20,31,41"}));
}

// The special lines between heights 0 and 50 around x 100, width 40,
// period 20, gap 5: d6 3, d4 5, half width 20, two full periods and a rest of 10.
TEST_F(LineTest, SpecialLinesGoldenSegments) {
  // Doppelt asks for the doubled form. The height of 50 is used in all rows, so each shows both
  // whole periods and what happens to the rest.
  struct Case {
    int Type;
    bool Doppelt;
    std::vector<std::string> Segments;
  };
  // Type 6: black brush, a dot of radius 3 around 15 and around 35, white brush back. A dot sits
  // at period minus gap, 20 - 5 = 15, and the rest of 10 is too short for a third.
  const std::vector<std::string> dots0 = {"B 0", "E 97,12,104,19", "E 97,32,104,39", "B 16777215"};
  // Doubled lines stand 3 to each side, 97 and 103, doubled dots 5 to each side, 95 and 105.
  // Dashes are 20 - 5 = 15 long and the last is cut at 50. The zigzag of type 4 needs 20 for its
  // way from 105 to 95, so the rest of 10 ends halfway at 100. Type 5 ignores the doubling. Types
  // 10 to 12 repeat the dots of 6 to 8 without selecting a brush, and types outside 1 to 14 draw
  // nothing.
  const std::vector<Case> cases = {
      {1, false, {"L 100,0 100,50"}},
      {1, true, {"L 97,0 97,50", "L 103,0 103,50"}},
      {2, false, {"L 100,0 100,15", "L 100,20 100,35", "L 100,40 100,50"}},
      {2, true,
       {"L 97,0 97,15", "L 97,20 97,35", "L 97,40 97,50", "L 103,0 103,15", "L 103,20 103,35", "L 103,40 103,50"}},
      {3, false,
       {"L 100,0 100,0", "A 95,-1,116,20 100,0 100,18", "L 100,18 100,18", "A 85,17,106,38 100,36 100,18",
        "L 100,36 100,36", "A 95,35,116,56 100,36 96,50"}},
      {4, false,
       {"L 105,0 95,20", "L 95,20 105,20", "L 105,20 95,40", "L 95,40 105,40", "L 105,40 100,50"}},
      {4, true,
       {"L 102,0 92,20", "L 92,20 102,20", "L 102,20 92,40", "L 92,40 102,40", "L 102,40 97,50", "L 108,0 98,20",
        "L 98,20 108,20", "L 108,20 98,40", "L 98,40 108,40", "L 108,40 103,50"}},
      {5, false, {"A 90,0,111,21 90,10 110,10", "A 90,20,111,41 90,30 110,30"}},
      {5, true, {"A 90,0,111,21 90,10 110,10", "A 90,20,111,41 90,30 110,30"}},
      {6, false, dots0},
      {6, true,
       {"B 0", "E 92,12,99,19", "E 92,32,99,39", "B 16777215", "B 0", "E 102,12,109,19", "E 102,32,109,39",
        "B 16777215"}},
      {7, false, {"L 98,0 98,50", "B 0", "E 102,12,109,19", "E 102,32,109,39", "B 16777215"}},
      {8, false,
       {"B 0", "E 92,12,99,19", "E 92,32,99,39", "B 16777215", "B 0", "E 102,12,109,19", "E 102,32,109,39",
        "B 16777215", "L 100,0 100,50"}},
      {9, false, {"E 99,14,102,17", "E 99,34,102,37"}},
      {9, true, {"E 94,14,97,17", "E 94,34,97,37", "E 104,14,107,17", "E 104,34,107,37"}},
      {10, false, {"E 97,12,104,19", "E 97,32,104,39"}},
      {11, false, {"L 98,0 98,50", "E 102,12,109,19", "E 102,32,109,39"}},
      {12, false, {"E 92,12,99,19", "E 92,32,99,39", "E 102,12,109,19", "E 102,32,109,39", "L 100,0 100,50"}},
      {13, false, {"L 80,0 80,50", "L 120,0 120,50", "L 80,20 120,20", "L 80,40 120,40"}},
      {14, false, {"L 80,0 80,50", "L 120,0 120,50", "L 80,20 120,20", "L 80,40 120,40", "L 100,0 100,50"}},
      {0, false, {}},
      {15, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + (c.Doppelt ? " doubled" : ""));
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    // Pen and brush are compared with these after the drawing. Types 6 to 8 change the brush as
    // well, so both have to be watched.
    const gfx::Pen pen = dc.CurrentPen();
    const gfx::Brush brush = dc.CurrentBrush();
    line->DrawWorldSpecial(&dc, nullptr, page, 0, c.Type, 100, 0, 50, 40, 20, 5, c.Doppelt, false);
    EXPECT_EQ(Segments(dc.Recording()), c.Segments);
    EXPECT_EQ(dc.CurrentPen(), pen);
    EXPECT_EQ(dc.CurrentBrush(), brush);
  }
}

TEST_F(LineTest, DoubledWaveWithItsSecondLineDotted) {
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  line->DrawWorldSpecial(&dc, nullptr, page, 0, 3, 100, 0, 20, 40, 20, 5, true, true);
  std::vector<std::string> got;
  for (const gfx::TRecord& r : dc.Recording().Records) {
    if (r.Kind == gfx::RecordKind::SelectPen) got.push_back("P" + std::to_string(int(r.PenObj->Style)));
    // The fifth number is the X of the arc's start, 97 for the first line and 103 for the second.
    // That is enough to tell which of the two was drawn under which pen.
    if (r.Kind == gfx::RecordKind::Arc) got.push_back("A" + std::to_string(r.I[4]));
  }
  // the line's pen for both, the dotted one (User dashes 100/100) around the second
  EXPECT_EQ(got, (std::vector<std::string>{"P0", "A97", "P7", "A103", "P0", "P0"}));

  TGrfExpRecorder exp;  // an export keeps the line's style
  line->DrawWorldSpecial(nullptr, &exp, page, 0, 3, 100, 0, 20, 40, 20, 5, true, true);
  // The dotted pen of the second line exists only on the device; in a group both lines have to
  // keep style number 1.
  for (const std::string& item : exp.Items) EXPECT_NE(item.find(" s1 "), std::string::npos) << item;
}

TEST_F(LineTest, SpecialLinesShorterThanOnePeriod) {
  struct Case {
    int Type;
    int32_t Y2;
    std::vector<std::string> Segments;
  };
  // Dashes and the wave adapt to a short rest: at 12 the dash is cut, at 18 it is complete with 15
  // and the gap has begun. Loops, dots and rungs need a full period of 20, so at 19 type 13 keeps
  // only its two sides. Type 6 still selects its brush and puts it back, though no dot follows.
  const std::vector<Case> cases = {
      {2, 12, {"L 100,0 100,12"}},
      {2, 18, {"L 100,0 100,15"}},
      {3, 5, {}},
      {3, 12, {"A 95,-1,116,20 100,0 95,12"}},
      {5, 19, {}},
      {6, 19, {"B 0", "B 16777215"}},
      {10, 19, {}},
      {13, 19, {"L 80,0 80,19", "L 120,0 120,19"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " to " + std::to_string(c.Y2));
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    line->DrawWorldSpecial(&dc, nullptr, page, 0, c.Type, 100, 0, c.Y2, 40, 20, 5, false, false);
    EXPECT_EQ(Segments(dc.Recording()), c.Segments);
  }
}

TEST_F(LineTest, SpecialLinesExportedGoldenItems) {
  TGrfExpRecorder exp;
  // Type 7 over 40 has two periods, so there are dots at 15 and 35. Each is exported as rings of
  // radius 3, 2 and 1, and no item stands for the brush.
  line->DrawWorldSpecial(nullptr, &exp, page, 4, 7, 100, 0, 40, 40, 20, 5, false, false);
  EXPECT_EQ(exp.Items, (std::vector<std::string>{
                           "Line L4 s1 c0 w10 98 0 98 40",
                           "Circle L4 s1 c0 w10 105 15 3", "Circle L4 s1 c0 w10 105 15 2",
                           "Circle L4 s1 c0 w10 105 15 1", "Circle L4 s1 c0 w10 105 35 3",
                           "Circle L4 s1 c0 w10 105 35 2", "Circle L4 s1 c0 w10 105 35 1",
                       }));
  exp.Items.clear();
  line->DrawWorldSpecial(nullptr, &exp, page, 4, 5, 100, 0, 20, 40, 20, 5, false, false);
  // The exported box ends at 110 and 20, without the extra 1 of the device, and layer 4 and the
  // line's style and width are part of each item.
  EXPECT_EQ(exp.Items, (std::vector<std::string>{"Arc L4 s1 c0 w10 90 0 110 20 90 10 110 10"}));
  // a period of 0 draws nothing instead of dividing by zero
  exp.Items.clear();
  line->DrawWorldSpecial(nullptr, &exp, page, 4, 2, 100, 0, 20, 40, 0, 5, false, false);
  EXPECT_TRUE(exp.Items.empty());
}

TEST_F(LineTest, NameAndImageByOwner) {
  // Ident is the number of the line within its owner. It matters for owners with several lines, as
  // TSClass_ReportLayout shows: 5 is the outline and 6 the horizontal grid lines, with different
  // images.
  struct Case {
    const char16_t* Owner;
    uint8_t Ident;
    const char16_t* Name;
    int32_t Image;
  };
  const std::vector<Case> cases = {
      {u"TSClass_GraphicSymbol", 1, u"Line type", 87},
      {u"TSClass_SignOutLine", 2, u"Outline", 31},
      {u"TSClass_DataSeqGridLines", 1, u"Main division", 87},
      {u"TSClass_DataSeqGridLines", 2, u"Help division", 87},
      {u"TSClass_SDChartTemplate", 7, u"Main help tags", 87},
      {u"TSClass_SDChartTemplate", 9, u"Minor help tags", 87},
      {u"TSClass_LogTable", 2, u"Top/bottom", 87},
      {u"TSClass_ReportLayout", 5, u"Outline", 31},
      {u"TSClass_ReportLayout", 6, u"Horizontal grid lines", 87},
      {u"TSClass_GWaterGraphicOptions", 3, u"Groundwater symbols", 19},
      {u"TSClass_SampleGraphicOptions", 2, u"Sample symbol", 19},
      {u"TSClass_SampleGraphicOptions", 4, u"Depth tag", 87},
      {u"TSClass_SubLayersZORIDOLines", 2, u"Layer separator line", 87},
      {u"TSClass_OutLine", 1, u"Line type", 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Owner));
    StavixPtr<TS_Stavix> owner = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(c.Owner));
    // The line is obtained through its owner, since name and image depend on the class of the
    // owner and on Ident. The pointer is a plain view and is used only while owner is alive.
    auto* child = static_cast<TSClass_Line*>(owner->ResetStavixClass(TSClass_Line::StaticClassInfo(), c.Ident));
    EXPECT_EQ(child->GetUserClassName(), c.Name);
    EXPECT_EQ(child->GetClassImageIndex(), c.Image);
  }
  // The line of the fixture was created as a root and has no owner, so it gives the general name
  // and image.
  EXPECT_EQ(line->GetUserClassName(), u"Line type");
  EXPECT_EQ(line->GetClassImageIndex(), 87);
  // A search for a class that is not among the owners ends with null, so callers have to test the
  // result before using it.
  EXPECT_EQ(FindOwnerOfClass(*line, u"TSClass_NoSuchClass"), nullptr);
}

}  // namespace
}  // namespace stavix
