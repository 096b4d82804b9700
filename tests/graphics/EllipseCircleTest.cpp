// The ellipse and circle elements: extent, drag checks and corner moves,
// group scaling, drag outlines, drawing on devices and into export groups,
// the elliptic fill region and the stored form.
#include <gtest/gtest.h>

#include <string>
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
#include "graphics/TS_DrawEllipse.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {
namespace {

// Places ellipses and circles at known coordinates and compares their extents, drag limits,
// recorded drawing and reloaded values with numbers worked out by hand. The two helpers create an
// element under the document, or under a group if one is passed, and position it before a test
// reads it. Google Test builds a new fixture for each test, so changes to the document or its
// position record do not reach the next one. Drawing goes to recorders, whose text is searched for
// the expected shapes.
class EllipseCircleTest : public ElementTestFixture<OnePageTestDocument> {
 protected:

  StavixPtr<TSClass_DrawEllipse> Ellipse(int32_t x, int32_t y, int32_t w, int32_t h, TS_Stavix* parent = nullptr) {
    auto e = TS_Stavix::CreateRuntime<TSClass_DrawEllipse>(parent ? parent : doc_.get());
    e->Basic()->SetLayer(1);
    e->SetElementPosition(x, y, w, h);
    return e;
  }
  StavixPtr<TSClass_DrawCircle> Circle(int32_t x, int32_t y, int32_t r, TS_Stavix* parent = nullptr) {
    auto c = TS_Stavix::CreateRuntime<TSClass_DrawCircle>(parent ? parent : doc_.get());
    c->Basic()->SetLayer(1);
    // A circle passes its radius where an ellipse passes its width; the height argument is 0.
    c->SetElementPosition(x, y, r, 0);
    return c;
  }

  StavixPtr<OnePageTestDocument> doc_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
  TWO_System page_ = TWO_System::CreatePage(2100, 2970);
};

std::vector<int32_t> Rect(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

TEST_F(EllipseCircleTest, ClassIdsKindsAndNames) {
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawEllipse"), 146);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawCircle"), 161);
  auto e = TS_Stavix::CreateRoot<TSClass_DrawEllipse>();
  auto c = TS_Stavix::CreateRoot<TSClass_DrawCircle>();
  EXPECT_EQ(e->Basic()->Ident(), SLOT_Ellipse);
  EXPECT_EQ(c->Basic()->Ident(), SLOT_Circle);
  EXPECT_EQ(e->GetUserClassName(), u"Ellipse");
  EXPECT_EQ(c->GetUserClassName(), u"Circle");
  EXPECT_EQ(c->GetClassImageIndex(), 16);
  EXPECT_EQ(e->GetOutLine(), e->SignOutLine()->OutLine());
  // A given element name replaces the class name in GetUserClassName, but GetObjName goes on
  // returning the class's own name.
  c->Basic()->SetElementName(u"Well head");
  EXPECT_EQ(c->GetUserClassName(), u"Well head");
  EXPECT_EQ(c->GetObjName(), u"Circle");
}

TEST_F(EllipseCircleTest, TreeViewsOpenOnTheFillSignDefinition) {
  auto e = TS_Stavix::CreateRoot<TSClass_DrawEllipse>();
  auto c = TS_Stavix::CreateRoot<TSClass_DrawCircle>();
  TSE_MemoryTreeViewHandler view;
  EXPECT_EQ(e->TreeViewUI_AddRootClassTree(&view), e->SignOutLine()->Sign()->SignDefs());
  TSE_MemoryTreeViewHandler view2;
  EXPECT_EQ(c->TreeViewUI_AddRootClassTree(&view2), c->SignOutLine()->Sign()->SignDefs());
}

TEST_F(EllipseCircleTest, ExtentsAreCentredAndOddSizesLoseTheirLastUnit) {
  auto e = Ellipse(1000, 500, 101, 50);
  // Half of 101 is 50 in whole numbers, so the extent runs from 1000 - 50 to 1000 + 50 and is 100
  // wide.
  EXPECT_EQ(Rect(e->ExtR), (std::vector<int32_t>{950, 475, 1050, 525}));
  auto c = Circle(300, 400, 120);
  EXPECT_EQ(Rect(c->ExtR), (std::vector<int32_t>{180, 280, 420, 520}));
  int32_t mx = 0, my = 0;
  c->GetMinXY(mx, my);
  // With no minimum radius set, GetMinXY answers -1 for both; a radius of 40 gives its diameter,
  // 80.
  EXPECT_EQ(mx, -1);
  EXPECT_EQ(my, -1);
  c->SetMinRadius(40);
  c->GetMinXY(mx, my);
  EXPECT_EQ(mx, 80);
  EXPECT_EQ(my, 80);
}

TEST_F(EllipseCircleTest, CircleDragChecksKeepTheMinimumOutsideGroupsAndTheGroupInside) {
  auto g = TS_Stavix::CreateRuntime<TestElementGroup>(doc_.get());
  g->Extent = TRect{0, 0, 1000, 1000};
  struct Case {
    const char* name;
    bool inGroup;
    int32_t x, y, r, minR;
    uint8_t corner;
    int32_t byX, byY, wantX, wantY;
  };
  // For corners 1 to 4 both values come back as the new radius, not as a distance; for corner 0
  // they are the permitted shift. Dragging corner 1 by +80 shrinks 150 to 70, which the minimum
  // raises to 100 outside a group only. A circle at x 900 has 100 units to the group's right edge
  // at 1000, so its radius stops there. Moved with radius 50, it may go right by 50 and up by 450.
  const Case cases[] = {
      {"minimum outside a group", false, 500, 500, 150, 100, 1, 80, 0, 100, 100},
      {"no minimum inside a group", true, 500, 500, 150, 100, 1, 80, 0, 70, 70},
      {"right corner grows by ByX, ByY ignored", false, 500, 500, 150, -1, 4, 30, -500, 180, 180},
      {"group edge limits the radius", true, 900, 500, 50, -1, 2, 200, 0, 100, 100},
      {"group's top edge limits the radius", true, 500, 60, 50, -1, 4, 100, 0, 60, 60},
      {"never below World2", false, 500, 500, 10, -1, 1, 50, 0, 2, 2},
      {"move limited to the group", true, 900, 500, 50, -1, 0, 200, -600, 50, -450},
      {"move outside a group unchanged", false, 900, 500, 50, -1, 0, 200, -600, 200, -600},
  };
  for (const Case& k : cases) {
    auto c = Circle(k.x, k.y, k.r, k.inGroup ? static_cast<TS_Stavix*>(g.get()) : doc_.get());
    c->SetMinRadius(k.minR);
    int32_t bx = k.byX, by = k.byY;
    c->CheckByXByY(k.corner, false, false, 2, bx, by);
    EXPECT_EQ(bx, k.wantX) << k.name;
    EXPECT_EQ(by, k.wantY) << k.name;
  }
  auto fixed = Circle(500, 500, 150);
  fixed->Basic()->SetStyle(fixed->Basic()->Style() | gsb_Fixed);
  int32_t bx = 40, by = 40;
  fixed->CheckByXByY(3, false, false, 2, bx, by);
  // A fixed circle answers a corner drag with its present radius, 150, and a move with a shift of
  // 0.
  EXPECT_EQ(bx, 150) << "a fixed circle keeps its radius";
  bx = by = 40;
  fixed->CheckByXByY(0, false, false, 2, bx, by);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(by, 0);
}

TEST_F(EllipseCircleTest, CornerMovesAndGroupScalingSetRadiusAndWorldValues) {
  auto c = Circle(500, 500, 150);
  // The two 180s are the new radius, in the form CheckByXByY returns it, and not a distance to add
  // to 150.
  c->CornerMove(nullptr, 4, false, 180, 180, 2);
  EXPECT_EQ(c->Radius(), 180);
  EXPECT_DOUBLE_EQ(c->RRadius(), 180.0);
  EXPECT_EQ(Rect(c->ExtR), (std::vector<int32_t>{320, 320, 680, 680}));

  auto g = TS_Stavix::CreateRuntime<TestElementGroup>(doc_.get());
  g->Extent = TRect{0, 0, 1000, 1000};
  auto m = Circle(300, 400, 100, g.get());
  // The factors are new size over group extent, here 2 and 1. The centre follows each axis, 300 to
  // 600 and 400 to 400, while the radius takes the smaller factor so that the circle stays round.
  // The later call has factors 0.5 and 0.25, which gives 100 * 0.25 = 25.
  m->ScaleToNewGroupSize(TRect{0, 0, 2000, 1000});
  EXPECT_EQ(m->Radius(), 100) << "min(2, 1) keeps the radius";
  EXPECT_EQ(m->Basic()->XPos(), 600);
  EXPECT_EQ(m->Basic()->YPos(), 400);
  m->ScaleToNewGroupSize(TRect{0, 0, 500, 250});
  EXPECT_EQ(m->Radius(), 25);

  auto e = Ellipse(300, 400, 200, 100, g.get());
  // An ellipse scales each axis by itself: its extent of 200 to 400 across becomes 400 to 800, and
  // its height stays 100.
  e->ScaleToNewGroupSize(TRect{0, 0, 2000, 1000});
  EXPECT_EQ(Rect(e->ExtR), (std::vector<int32_t>{400, 350, 800, 450}));
}

TEST_F(EllipseCircleTest, DragOutlinesAreTheShapesAroundTheCentre) {
  auto e = Ellipse(1000, 500, 200, 100);
  auto c = Circle(300, 400, 100);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  e->DrawFaks(dc, fm_draw, page_, 0, 10, 20);
  // For corner 0 the last two numbers shift the centre; for another corner they are the new width
  // and height. Here 300 by 50 around (1000, 500) gives 850 to 1150 and 475 to 525, and the
  // recorded right and bottom lie one unit further.
  e->DrawFaks(dc, fm_draw, page_, 3, 300, 50);
  c->DrawFaks(dc, fm_draw, page_, 0, 10, 20);
  c->DrawFaks(dc, fm_draw, page_, 2, 40, 40);
  TSL_ObjPKoord& p = doc_->ObjPosPoint();
  // With this status both the old and the new circle are drawn: radius 30 around (100, 100) and
  // radius 5 around (200, 210). X2 holds the radius, not a second point.
  p.ChangeStatus = 1;
  p.OldNewPointX1 = 100;
  p.OldNewPointY1 = 100;
  p.OldNewPointX2 = 30;
  p.NewPointX1 = 200;
  p.NewPointY1 = 210;
  p.NewPointX2 = 5;
  c->DrawPositionFaks(dc, page_);
  const std::string dump = dc.Recording().Dump();
  for (const char* want : {"Ellipse 910 470 1111 571", "Ellipse 850 475 1151 526", "Ellipse 210 320 411 521",
                           "Ellipse 260 360 341 441", "Ellipse 70 70 131 131", "Ellipse 195 205 206 216"})
    EXPECT_NE(dump.find(want), std::string::npos) << want << "\n" << dump;
}

TEST_F(EllipseCircleTest, CirclePositionRecordHoldsCentreAndRadius) {
  auto c = Circle(300, 400, 100);
  c->SetPosPoint(2, 4, 130, 130);
  const TSL_ObjPKoord& p = doc_->ObjPosPoint();
  EXPECT_EQ(p.ObjPointType, PPT_Circ);
  EXPECT_EQ(p.ObjPointX1, 300);
  EXPECT_EQ(p.ObjPointY1, 400);
  EXPECT_EQ(p.ObjPointX2, 130);
  EXPECT_DOUBLE_EQ(p.ObjPointWX2, 130.0);
  // Corner 0 adds 5 and 7 to the centre and records the circle's own radius, 100, again: the
  // earlier 130 went into the position record only. The reference p sees the new values because it
  // refers to the document's record.
  c->SetPosPoint(2, 0, 5, 7);
  EXPECT_EQ(p.ObjPointX1, 305);
  EXPECT_EQ(p.ObjPointY1, 407);
  EXPECT_EQ(p.ObjPointX2, 100);
}

TEST_F(EllipseCircleTest, ShapesDrawOnDevicesAndIntoExportGroups) {
  auto e = Ellipse(1000, 500, 200, 100);
  e->Basic()->SetLayer(3);
  e->SignOutLine()->SetBrushSign(1, 0x0000FF);
  e->SignOutLine()->OutLine()->SetStyle(1);
  auto c = Circle(300, 400, 100);
  c->SignOutLine()->SetBrushSign(1, 0x00FF00);
  c->SignOutLine()->OutLine()->SetStyle(1);
  TSL_DrawOptions opt;
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  e->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
  c->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
  const std::string dump = dc.Recording().Dump();
  // The line break inside the text makes sure that the brush is selected directly before its
  // shape. The device gets right and bottom edges one unit beyond the extent, 1101 and 551 for
  // 1100 and 550.
  EXPECT_NE(dump.find("SelectBrush style=0 color=0000FF\nEllipse 900 450 1101 551\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("SelectBrush style=0 color=00FF00\nEllipse 200 300 401 501\n"), std::string::npos) << dump;

  TGrfExpRecorder exp;
  e->DrawToDevice(nullptr, &exp, page_, opt, TSL_RenderSettings{});
  c->DrawToDevice(nullptr, &exp, page_, opt, TSL_RenderSettings{});
  bool ellipse = false, circle = false;
  // The export keeps the plain extent for the ellipse and centre with radius for the circle, each
  // marked with its layer. A shape may be recorded at the top level or in a direct subgroup, so
  // both places are searched.
  for (const std::string& item : exp.Items) {
    if (item.rfind("Ellipse L3", 0) == 0 && item.find("900 450 1100 550") != std::string::npos) ellipse = true;
    if (item.rfind("Circle L1", 0) == 0 && item.find("300 400 100") != std::string::npos) circle = true;
  }
  for (const auto& grp : exp.Groups)
    for (const std::string& item : grp->Items) {
      if (item.rfind("Ellipse L3", 0) == 0 && item.find("900 450 1100 550") != std::string::npos) ellipse = true;
      if (item.rfind("Circle L1", 0) == 0 && item.find("300 400 100") != std::string::npos) circle = true;
    }
  EXPECT_TRUE(ellipse);
  EXPECT_TRUE(circle);
}

TEST_F(EllipseCircleTest, EllipticRegionsFollowTheShapeAndGrowTheShadeFactorUntilTheyFit) {
  auto e = Ellipse(1000, 500, 200, 100);
  int32_t sf = 0;
  const TGraphicRegion screen = e->GetObjectContureRegion(SLDT_Screen, page_, sf);
  EXPECT_EQ(sf, 1);
  const TRect b = screen.Bounds();
  EXPECT_EQ(Rect(b), (std::vector<int32_t>{900, 450, 1101, 551}));
  for (const TPoint& p : screen.Points) {
    // The bounds 900 to 1101 and 450 to 551 put the centre at (1000.5, 500.5) with half axes 100.5
    // and 50.5. Points on the outline then give about 1 in the ellipse equation, and the tolerance
    // allows for whole-number coordinates.
    const double dx = (p.X - 1000.5) / 100.5, dy = (p.Y - 500.5) / 50.5;
    EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.05) << p.X << "," << p.Y;
  }
  // 80000 units across: the factor of the coordinates (2) still leaves 40000
  // units, more than a region holds; the retry raises it to 3.
  auto big = Circle(0, 0, 40000);
  const TGraphicRegion vec = big->GetObjectContureRegion(SLDT_Printer, page_, sf);
  // At factor 3 the 80000 units shrink to about 26667. The points are returned in these reduced
  // coordinates, so a caller needs sf to get back to the real size.
  EXPECT_EQ(sf, 3);
  EXPECT_FALSE(vec.Points.empty());
  EXPECT_LE(vec.Bounds().Right - vec.Bounds().Left, kEllipticRegionMaxSize);
}

TEST_F(EllipseCircleTest, StreamKeepsShapes) {
  auto c = Circle(300, 400, 100);
  c->SetMinRadius(20);
  c->SignOutLine()->SetBrushSign(3, 0x0000FF);
  TStavixStream s;
  c->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data, so the stream is set back to its start
  // before loading.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_DrawCircle>();
  back->LoadStavixClassFromStream(s);
  // The extent is worked out again from the loaded centre and radius before ExtR is read: 300 and
  // 400, each plus and minus 100.
  back->SetExtention();
  EXPECT_EQ(back->Radius(), 100);
  EXPECT_EQ(back->MinRadius(), 20);
  EXPECT_EQ(back->SignOutLine()->MainSignIndex(), 3);
  EXPECT_EQ(Rect(back->ExtR), (std::vector<int32_t>{200, 300, 400, 500}));
}

}  // namespace
}  // namespace stavix
