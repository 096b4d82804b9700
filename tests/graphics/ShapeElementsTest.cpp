// The rectangle element, the line element and the outline holder: data,
// normal form of lines, extent and selection, dragging, drawing on devices
// and into export groups, and the stored forms.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ElementTestFixture.h"
#include "OnePageTestDocument.h"
#include "TestElementGroup.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {

// A document page whose real-world axes may run against the drawing direction.
class ShapeTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(ShapeTestDocument, OnePageTestDocument)
 public:
  // These two overrides let a test turn an axis round in the middle of its run, as the elements
  // ask their document again for each calculation.
  bool XAxisInDrawingDirection() const override { return XRight; }
  bool YAxisInDrawingDirection() const override { return YDown; }
  // Opens the document's position record to the tests: SetPosPoint writes its result there, and
  // DrawPositionFaks takes the outlines it draws from there.
  TSL_ObjPKoord& Pos() { return pos_; }
  bool XRight = true;
  bool YDown = true;
};
STAVIX_IMPLEMENT_CLASS(ShapeTestDocument, OnePageTestDocument)

namespace {

class ShapeElementsTest : public ElementTestFixture<ShapeTestDocument> {
 protected:

  // A line from (x1, y1) to (x2, y2) on the test page.
  StavixPtr<TSClass_DrawLine> Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TS_Stavix* parent = nullptr) {
    // The parent decides the surroundings: the document supplies the axis directions, while a
    // group limits dragging to its extent.
    auto l = TS_Stavix::CreateRuntime<TSClass_DrawLine>(parent ? parent : doc_.get());
    l->Basic()->SetLayer(1);
    // The widths are signed, so a line drawn up or to the left passes negative values, which the
    // element then brings into its normal form.
    l->SetElementPosition(x1, y1, x2 - x1, y2 - y1);
    return l;
  }
  // Gives the position and the signed widths, not the second end point: {100, 0, -100, 100} is the
  // line from (100, 0) to (0, 100).
  static std::vector<int32_t> Placement(const TSClass_GraphicElementar& e) {
    const TSClass_GraphicBasic* b = e.Basic();
    return {b->XPos(), b->YPos(), b->XWide(), b->YWide()};
  }

  StavixPtr<ShapeTestDocument> doc_ = TS_Stavix::CreateRoot<ShapeTestDocument>();
  // On this page one world unit is one device pixel, so the recorded coordinates can be compared
  // directly with those of the elements.
  TWO_System page_ = TWO_System::CreatePage(2100, 2970);
};

// The dump lines that are no selections (the geometry).
std::vector<std::string> Geometry(const gfx::TRecording& rec) {
  std::vector<std::string> out;
  const std::string all = rec.Dump();
  size_t at = 0;
  while (at < all.size()) {
    // Every record in the dump has to end with a newline, because the search goes on right behind
    // the one found here.
    const size_t nl = all.find('\n', at);
    const std::string line = all.substr(at, nl - at);
    at = nl + 1;
    if (line.rfind("Select", 0) != 0) out.push_back(line);
  }
  return out;
}

// ----------------------------------------------------------------------------- data

TEST_F(ShapeElementsTest, ClassIdsDefaultsAndNames) {
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawRectangle"), 111);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawLine"), 112);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_OutLine"), 190);

  auto r = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
  EXPECT_EQ(r->Basic()->Ident(), SLOT_Rectangle);
  EXPECT_FALSE(r->Rounded);
  EXPECT_EQ(r->GetUserClassName(), u"Rectangle");
  EXPECT_EQ(r->GetObjName(), u"Rectangle");
  // The general accessor must return the very object held by the fill and outline settings, so
  // that a change through either way reaches both.
  EXPECT_EQ(r->GetOutLine(), r->SignOutLine()->OutLine());
  // A name given to the element takes the place of the class name in the display.
  r->Basic()->SetElementName(u"Frame");
  EXPECT_EQ(r->GetUserClassName(), u"Frame");

  auto l = TS_Stavix::CreateRoot<TSClass_DrawLine>();
  EXPECT_EQ(l->Basic()->Ident(), SLOT_Line);
  EXPECT_EQ(l->GetUserClassName(), u"Line");
  EXPECT_EQ(l->ATTRIBUTES_GetType(), 2);
  ASSERT_NE(l->GetAttributes(), nullptr);
  EXPECT_EQ(l->GetAttributes()->AttributeType, 2);
  EXPECT_EQ(l->GetOutLine(), l->LineOutLine()->Line());
  // A line has no fill, so it offers only an outline, and callers must expect null here.
  EXPECT_EQ(l->GetSignOutLine(), nullptr);
  EXPECT_EQ(l->LineOutLine()->GetUserClassName(), u"Properties");
  EXPECT_EQ(l->LineOutLine()->GetClassChangeMsg(), 201);
}

TEST_F(ShapeElementsTest, TreeViewsOpenOnTheFillSignDefinitionAndTheLineStyle) {
  auto r = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
  TSE_MemoryTreeViewHandler view;
  // The return value is the object the view opens on: the sign definition for a rectangle, the
  // line style for a line.
  EXPECT_EQ(r->TreeViewUI_AddRootClassTree(&view), r->SignOutLine()->Sign()->SignDefs());
  auto l = TS_Stavix::CreateRoot<TSClass_DrawLine>();
  TSE_MemoryTreeViewHandler view2;
  EXPECT_EQ(l->TreeViewUI_AddRootClassTree(&view2), l->GetOutLine());
}

TEST_F(ShapeElementsTest, StreamAndClassXmlKeepShapesAndLeaveEmptyAttributesOut) {
  auto r = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
  r->SetElementPosition(10, 20, 300, 100);
  r->SignOutLine()->SetBrushSign(3, 0x0000FF);
  r->SignOutLine()->OutLine()->SetStyle(2);
  auto l = TS_Stavix::CreateRoot<TSClass_DrawLine>();
  // Runs up and to the left from (100, 200) to (50, 100), so it is stored from its upper end as
  // {50, 100, 50, 100}. The loaded copies are compared with that form.
  l->SetElementPosition(100, 200, -50, -100);
  l->GetOutLine()->SetColor(0x00FF00);

  {
    TStavixStream s;
    r->SaveStavixClassToStream(s);
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
    back->LoadStavixClassFromStream(s);
    EXPECT_EQ(Placement(*back), (std::vector<int32_t>{10, 20, 300, 100}));
    EXPECT_EQ(back->SignOutLine()->MainSignIndex(), 3);
    EXPECT_EQ(back->SignOutLine()->OutLine()->Style(), 2);
  }
  {
    const String xml = l->SaveToClassXMLString();
    // Empty attributes are taken out of the line while it is written and put back afterwards. The
    // XML must not mention them, yet the source and the loaded line must both have them.
    EXPECT_EQ(xml.find(u"TSClass_GraphicElementAttributes"), String::npos);
    ASSERT_NE(l->GetAttributes(), nullptr) << "the attributes are put back after storing";
    auto back = TS_Stavix::CreateRoot<TSClass_DrawLine>();
    back->LoadFromClassXMLString(xml);
    EXPECT_EQ(Placement(*back), (std::vector<int32_t>{50, 100, 50, 100}));
    EXPECT_EQ(back->GetOutLine()->Color(), 0x00FF00);
    EXPECT_NE(back->GetAttributes(), nullptr);
  }
  {
    TStavixStream s;
    l->SaveStavixClassToStream(s);
    // Storing in the binary stream has to put the attributes back as well, not just the XML way.
    ASSERT_NE(l->GetAttributes(), nullptr);
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_DrawLine>();
    back->LoadStavixClassFromStream(s);
    EXPECT_EQ(Placement(*back), (std::vector<int32_t>{50, 100, 50, 100}));
  }
}

// ----------------------------------------------------------------------------- the line's shape

TEST_F(ShapeElementsTest, LinesAreStoredInTheirNormalForm) {
  struct Case {
    TPoint from, to;
    std::vector<int32_t> stored;
  };
  // A line starts at its upper end, or at its left end if it is horizontal, so the height is never
  // negative while the width may be. From (0, 100) to (100, 0) the upper end is (100, 0), which
  // gives {100, 0, -100, 100}. Both drawing directions of a line end in the same form.
  const Case cases[] = {
      {{100, 200}, {50, 100}, {50, 100, 50, 100}},
      {{100, 50}, {20, 50}, {20, 50, 80, 0}},
      {{20, 50}, {100, 50}, {20, 50, 80, 0}},
      {{100, 0}, {0, 100}, {100, 0, -100, 100}},
      {{0, 100}, {100, 0}, {100, 0, -100, 100}},
      {{30, 30}, {30, 10}, {30, 10, 0, 20}},
  };
  for (const Case& c : cases) {
    auto l = Line(c.from.X, c.from.Y, c.to.X, c.to.Y);
    EXPECT_EQ(Placement(*l), c.stored) << c.from.X << "," << c.from.Y << " " << c.to.X << "," << c.to.Y;
  }
}

TEST_F(ShapeElementsTest, ExtentWidensStraightLinesAndSelectionFollowsTheLine) {
  // A straight line would have an extent without width or height, so it is widened by 2 on both
  // sides: x 100 becomes 98 to 102. The diagonal already spans an area and keeps its box.
  auto v = Line(100, 100, 100, 300);
  EXPECT_EQ(v->ExtR, (TRect{98, 100, 102, 300}));
  auto h = Line(100, 100, 300, 100);
  EXPECT_EQ(h->ExtR, (TRect{100, 98, 300, 102}));
  auto d = Line(0, 200, 200, 0);
  EXPECT_EQ(d->ExtR, (TRect{0, 0, 200, 200}));

  struct Case {
    TSClass_DrawLine* line;
    TPoint mouse;
    bool hit;
  };
  // With a tolerance of 5, a point 3 or 4 away hits and one exactly 5 away misses. For the
  // diagonal the distance is measured across the line: (103, 102) is about 3.5 away, (106, 106)
  // about 8.5. The point (250, -50) lies on the diagonal's extension but past its end, so it
  // misses, as does (100, 310) below the vertical line.
  const Case cases[] = {
      {v.get(), {103, 200}, true},   {v.get(), {105, 200}, false}, {v.get(), {100, 310}, false},
      {h.get(), {200, 96}, true},    {d.get(), {100, 100}, true},  {d.get(), {106, 106}, false},
      {d.get(), {103, 102}, true},   {d.get(), {250, -50}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.line->IsSelectableOnPoint(c.mouse, 5), c.hit) << c.mouse.X << "," << c.mouse.Y;
}

TEST_F(ShapeElementsTest, RealWorldWidthsFollowTheProjectionsAxes) {
  // The X axis now runs against the drawing direction, so the drawn width of 100 becomes -100 in
  // the real world, while Y keeps its sign.
  doc_->XRight = false;
  auto l = Line(10, 20, 110, 70);
  EXPECT_DOUBLE_EQ(l->Basic()->RXWide(), -100);
  EXPECT_DOUBLE_EQ(l->Basic()->RYWide(), 50);
  doc_->YDown = false;
  // Moves the end point by (10, 10) to (120, 80), which makes the widths 110 and 60. Both axes are
  // reversed by now, so the real-world end lies at 10 - 110 = -100 and 20 - 60 = -40.
  l->SetPosPoint(2, 4, 10, 10);
  const TSL_ObjPKoord& p = doc_->Pos();
  EXPECT_EQ(p.ObjPointType, PPT_Line);
  EXPECT_EQ(p.ObjPointX2, 120);
  EXPECT_EQ(p.ObjPointY2, 80);
  EXPECT_DOUBLE_EQ(p.ObjPointWX2, 10 - 110);
  EXPECT_DOUBLE_EQ(p.ObjPointWY2, 20 - 60);

  // Without a document there are no axes to ask, and the real-world width stays 0.
  auto lone = TS_Stavix::CreateRoot<TSClass_DrawLine>();
  lone->SetElementPosition(10, 20, 100, 50);
  EXPECT_DOUBLE_EQ(lone->Basic()->RXWide(), 0);
}

TEST_F(ShapeElementsTest, EndPointsSnapAndGetHandlesUnlessTheyArePositionOrAnchorPoints) {
  auto l = Line(100, 100, 300, 200);
  TPoint s;
  // The snap range is 20 on each axis, measured separately: (120, 80) is off by 20 in both and
  // still snaps to (100, 100), while 21 in X alone is too far.
  EXPECT_TRUE(l->SnapPoint(doc_.get(), TPoint{120, 80}, s));
  EXPECT_EQ(std::make_pair(s.X, s.Y), std::make_pair(100, 100));
  EXPECT_TRUE(l->SnapPoint(doc_.get(), TPoint{290, 210}, s));
  EXPECT_EQ(std::make_pair(s.X, s.Y), std::make_pair(300, 200));
  EXPECT_FALSE(l->SnapPoint(doc_.get(), TPoint{121, 100}, s));

  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  // A handle reaches 3 units to each side of an end point, and the right and bottom edges are
  // recorded one further: 97 to 104 around 100. The first call draws both handles. The second
  // leaves out the start, which is the position point, and the third the end, which is an anchor
  // point. That makes four rectangles.
  l->SelectionOutline(dc, page_, 3, TPoint{-1, -1}, {});
  l->SelectionOutline(dc, page_, 3, TPoint{100, 100}, {});
  l->SelectionOutline(dc, page_, 3, TPoint{-1, 0}, {TPoint{300, 200}});
  EXPECT_EQ(Geometry(dc.Recording()), (std::vector<std::string>{"Rectangle 97 97 104 104", "Rectangle 297 197 304 204",
                                                                "Rectangle 297 197 304 204",
                                                                "Rectangle 97 97 104 104"}));
}

// ----------------------------------------------------------------------------- dragging

TEST_F(ShapeElementsTest, ShiftKeepsDraggedLinesHorizontalVerticalOrDiagonal) {
  struct Case {
    uint8_t corner;
    int32_t byX, byY;
    std::vector<int32_t> stored;
  };
  // The corners are 1 for the start and 4 for the end. Moving the end to (100, 20) is nearly flat
  // and gives a horizontal line, (10, 60) a vertical one, and (100, 60) a diagonal with the longer
  // side, 100, both ways. In the last row the start goes to (10, 80), 90 by 80 from the fixed end,
  // so the diagonal takes 90 and starts at (10, 90).
  const Case cases[] = {
      {4, 0, 20, {0, 0, 100, 0}},
      {4, -90, 60, {0, 0, 0, 60}},
      {4, 0, 60, {0, 0, 100, 100}},
      {1, 10, 80, {100, 0, -90, 90}},
  };
  for (const Case& c : cases) {
    auto l = Line(0, 0, 100, 0);
    int32_t x = c.byX, y = c.byY;
    // Corrects x and y in place. It has to run before CornerMove, which is given the corrected
    // distances.
    l->CheckByXByY(c.corner, false, true, 2, x, y);
    l->CornerMove(nullptr, c.corner, false, x, y, 2);
    EXPECT_EQ(Placement(*l), c.stored) << int(c.corner) << " " << c.byX << "," << c.byY;
  }
}

TEST_F(ShapeElementsTest, DraggedPointNeverLandsOnTheOtherEndAndStaysInsideItsGroup) {
  auto l = Line(0, 0, 100, 0);
  // This distance would put the start exactly on the end at (100, 0). The check moves it 2 further
  // to (102, 0), so the line keeps a length, and its normal form then starts at 100 with width 2.
  int32_t x = 100, y = 0;
  l->CheckByXByY(1, false, false, 2, x, y);
  l->CornerMove(nullptr, 1, false, x, y, 2);
  EXPECT_EQ(Placement(*l), (std::vector<int32_t>{100, 0, 2, 0}));

  auto g = TS_Stavix::CreateRuntime<TestElementGroup>(doc_.get());
  g->Extent = TRect{0, 0, 500, 400};
  auto m = Line(100, 100, 300, 200, g.get());
  struct Case {
    uint8_t corner;
    int32_t byX, byY, wantX, wantY;
  };
  // The distances are cut so that the moved points stay inside the group's 500 by 400. The end at
  // (300, 200) has 200 left in both directions, the start at (100, 100) can go back by 100, and
  // corner 0, which moves the whole line, is bound by both. A move that fits is not changed.
  const Case cases[] = {
      {4, 300, 300, 200, 200}, {1, -150, -150, -100, -100}, {0, 300, -150, 200, -100}, {4, 50, 20, 50, 20}};
  for (const Case& c : cases) {
    int32_t bx = c.byX, by = c.byY;
    m->CheckByXByY(c.corner, false, false, 2, bx, by);
    EXPECT_EQ(bx, c.wantX) << int(c.corner);
    EXPECT_EQ(by, c.wantY) << int(c.corner);
  }
  // The group grows from 500 to 1000 across and shrinks from 400 to 200 down, so X values double
  // and Y values halve: {100, 100, 200, 100} becomes {200, 50, 400, 50}.
  m->ScaleToNewGroupSize(TRect{0, 0, 1000, 200});
  EXPECT_EQ(Placement(*m), (std::vector<int32_t>{200, 50, 400, 50}));
}

TEST_F(ShapeElementsTest, DragOutlinesShowTheMovedLine) {
  auto l = Line(100, 100, 300, 200);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  // Corner 0 moves both ends, 1 only the start and 4 only the end. Corner 2 does not exist on a
  // line, so that call adds nothing to the records.
  l->DrawFaks(dc, fm_draw, page_, 0, 10, 20);
  l->DrawFaks(dc, fm_draw, page_, 1, 10, 20);
  l->DrawFaks(dc, fm_draw, page_, 4, 10, 20);
  l->DrawFaks(dc, fm_draw, page_, 2, 10, 20);
  TSL_ObjPKoord& p = doc_->Pos();
  // With this status set, the former outline is drawn from the Old values first and then the new
  // one, which gives the last four records.
  p.ChangeStatus = 1;
  p.OldNewPointX1 = 1;
  p.OldNewPointY1 = 2;
  p.OldNewPointX2 = 3;
  p.OldNewPointY2 = 4;
  p.NewPointX1 = 5;
  p.NewPointY1 = 6;
  p.NewPointX2 = 7;
  p.NewPointY2 = 8;
  l->DrawPositionFaks(dc, page_);
  EXPECT_EQ(Geometry(dc.Recording()),
            (std::vector<std::string>{"MoveTo 110 120", "LineTo 310 220", "MoveTo 110 120", "LineTo 300 200",
                                      "MoveTo 100 100", "LineTo 310 220", "MoveTo 1 2", "LineTo 3 4", "MoveTo 5 6",
                                      "LineTo 7 8"}))
      << dc.Recording().Dump();
}

// ----------------------------------------------------------------------------- drawing

TEST_F(ShapeElementsTest, RectanglesDrawFillAndOutlineOnDevicesAndIntoExportGroups) {
  auto r = TS_Stavix::CreateRuntime<TSClass_DrawRectangle>(doc_.get());
  r->Basic()->SetLayer(4);
  r->SetElementPosition(100, 200, 300, 100);
  r->SignOutLine()->SetBrushSign(1, 0x0000FF);
  r->SignOutLine()->OutLine()->SetStyle(1);
  TSL_DrawOptions opt;
  {
    // The device gets the right and bottom edges one pixel further, 401 and 301, because they are
    // exclusive. After the rectangle, the device's former brush, pen and text colour are selected
    // again.
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    r->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
    EXPECT_EQ(dc.Recording().Dump(),
              "SelectPen style=0 geometric width=1 color=000000\n"
              "TextColor 255\n"
              "SelectBrush style=0 color=0000FF\n"
              "Rectangle 100 200 401 301\n"
              "SelectBrush style=0 color=FFFFFF\n"
              "SelectPen style=0 cosmetic width=0 color=000000\n"
              "TextColor 0\n");
    r->Rounded = true;
    gfx::RecordingDC rounded(TRect{0, 0, 2100, 2970});
    r->DrawToDevice(&rounded, nullptr, page_, opt, TSL_RenderSettings{});
    EXPECT_NE(rounded.Recording().Dump().find("\nRoundRect 100 200 401 301 25 25\n"), std::string::npos)
        << rounded.Recording().Dump();
  }
  // With an export group in place of the device, the element opens a group of its own for its base
  // data, hatch and outline. The corners stay 400 and 300 here, without the extra pixel.
  TGrfExpRecorder exp;
  r->DrawToDevice(nullptr, &exp, page_, opt, TSL_RenderSettings{});
  ASSERT_EQ(exp.Groups.size(), 1u);
  EXPECT_EQ(exp.Groups[0]->Items,
            (std::vector<std::string>{"Base L4 100 200 400 300 Rectangle", "RectangleHatch L4 100 200 400 300",
                                      "Rectangle L4 s1 c0 w10 100 200 400 300"}));
}

TEST_F(ShapeElementsTest, BorrowedRectanglesDrawForTheirOwnerAndBackgroundsHaveNoOutline) {
  auto owner = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
  auto so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  so->SetBrushSign(1, 0x00FF00);
  so->OutLine()->SetStyle(1);
  TSL_DrawOptions opt;
  auto temp = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
  TGrfExpRecorder exp;
  // The rectangle draws on behalf of the owner: the call makes the owner its parent and takes
  // layer and place from the arguments, not from its own settings.
  temp->SimpleRectangleOut(owner.get(), 7, nullptr, &exp, page_, so.get(), opt, TRect{10, 20, 110, 70});
  EXPECT_EQ(temp->ParentStavix, owner.get());
  EXPECT_EQ(temp->ExtR, (TRect{10, 20, 110, 70}));
  ASSERT_EQ(exp.Groups.size(), 1u);
  EXPECT_EQ(exp.Groups[0]->Items.back(), "Rectangle L7 s1 c0 w10 10 20 110 70");

  TGrfExpRecorder back;
  temp->SimpleBackGroundOut(owner.get(), 7, nullptr, &back, page_, so->Sign(), opt, TRect{0, 0, 50, 50});
  // A background opens no group of its own. Its hatch goes straight into the group passed in, and
  // no outline follows.
  EXPECT_EQ(back.Items, (std::vector<std::string>{"RectangleHatch L7 0 0 50 50"}));
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  temp->SimpleBackGroundOut(owner.get(), 7, &dc, nullptr, page_, nullptr, opt, TRect{0, 0, 50, 50});
  EXPECT_NE(dc.Recording().Dump().find("SelectPen style=5"), std::string::npos) << dc.Recording().Dump();
  // The rectangle was created as a root and only borrowed its owner, so the link is cut before
  // both objects are destroyed.
  temp->ParentStavix = nullptr;
}

TEST_F(ShapeElementsTest, LinesDrawOnlyTheirLine) {
  auto l = Line(100, 200, 50, 100);
  l->GetOutLine()->SetStyle(1);
  l->GetOutLine()->SetColor(0x0000FF);
  l->Basic()->SetLayer(3);
  TSL_DrawOptions opt;
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  l->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
  // Drawing starts at the upper end (50, 100) although the line was created from (100, 200),
  // because the stored normal form is what gets drawn.
  EXPECT_EQ(Geometry(dc.Recording()), (std::vector<std::string>{"MoveTo 50 100", "LineTo 100 200"}))
      << dc.Recording().Dump();
  TGrfExpRecorder exp;
  l->DrawToDevice(nullptr, &exp, page_, opt, TSL_RenderSettings{});
  // A line goes directly into the group passed in, without a group of its own, so the record is
  // found in Items and not in Groups.
  EXPECT_EQ(exp.Items, (std::vector<std::string>{"Line L3 s1 c255 w10 50 100 100 200"}));
  // Style 0 means no line, so not even the moves may be recorded.
  l->GetOutLine()->SetStyle(0);
  gfx::RecordingDC none(TRect{0, 0, 2100, 2970});
  l->DrawToDevice(&none, nullptr, page_, opt, TSL_RenderSettings{});
  EXPECT_TRUE(Geometry(none.Recording()).empty());
}

}  // namespace
}  // namespace stavix
