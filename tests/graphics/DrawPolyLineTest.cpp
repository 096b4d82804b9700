// The polyline element: closure, stored form, drawing and export, extent,
// drags and the editing of single vertices.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ElementTestFixture.h"
#include "OnePageTestDocument.h"
#include "TestElementGroup.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_PenBrushStyles.h"
#include "model/TS_Record.h"

namespace stavix {

// A one-page document with visible layers 1 to 3.
class PolyLineTestDocument : public OnePageTestDocument {
  STAVIX_CLASS(PolyLineTestDocument, OnePageTestDocument)
 public:
  void InitRuntimeFields() override {
    layers_ = TS_Stavix::CreateRoot<TSClass_Layers>();
    // The list is emptied first, so that it ends up with exactly these three layers, whatever it
    // was created with.
    layers_->FreeAll();
    for (int n = 1; n <= 3; ++n) {
      auto* l = static_cast<TSClass_Layer*>(layers_->AddClassToCollection(TSClass_Layer::StaticClassInfo()));
      l->SetNumber(uint8_t(n));
      l->SetName(u"L" + IntToStr(n));
      l->SetVisible(true);
    }
    // Called once the numbers and visible flags of all three layers are set.
    layers_->CreateVisTab();
  }
  const TSClass_Layers* GraphicLayerList() const override { return layers_.get(); }
  void AddRectToUpdNew(const TRect& r) override { UpdNew.push_back(r); }
  std::vector<TRect> UpdNew;

 private:
  StavixPtr<TSClass_Layers> layers_;
};
STAVIX_IMPLEMENT_CLASS(PolyLineTestDocument, OnePageTestDocument)

namespace {

class DrawPolyLineTest : public ::testing::Test {
 protected:
  // The document comes before the group, which gets it as parent; an element in the group thus has
  // both above it, one in the document only the latter.
  void SetUp() override {
    PrepareElementTests();
    doc = TS_Stavix::CreateRoot<PolyLineTestDocument>();
    group = TS_Stavix::CreateRoot<TestElementGroup>();
    group->InUpdate = true;
    group->ParentStavix = doc.get();
  }
  void TearDown() override { FreeStylePalettes(); }

  // A polyline of these vertices on the document (or in the group), layer 1.
  StavixPtr<TSClass_DrawPolyLine> Make(const std::vector<TPoint>& pts, bool inGroup = false) {
    auto p = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
    // The element is a root object, so its parent is set by hand, before the layer and the
    // vertices. Both branches are cast to the common base, because the conditional operator finds
    // no common type for the two pointers by itself.
    p->ParentStavix = inGroup ? static_cast<TS_Stavix*>(group.get()) : static_cast<TS_Stavix*>(doc.get());
    p->Basic()->SetLayer(1);
    for (const TPoint& v : pts) p->PolyPoints()->AddSimplePoint(v);
    // Position, size and ExtR are derived from the vertices here, so this has to follow the last
    // added point.
    p->SetExtention();
    return p;
  }
  using V = std::vector<std::pair<int32_t, int32_t>>;
  static V Vertices(const TSClass_DrawPolyLine& p) {
    V out;
    for (const TPoint& v : p.PolyPoints()->Points()) out.emplace_back(v.X, v.Y);
    return out;
  }
  static void SetFillSign(TSClass_DrawPolyLine& p, uint16_t index) {
    p.SignOutLinePair()->Sign()->SignDefs()->MainSign(1)->SetIndex(index);
  }

  StavixPtr<PolyLineTestDocument> doc;
  StavixPtr<TestElementGroup> group;
  TWO_System page = TWO_System::CreatePage(2100, 2970);
};

// ----------------------------------------------------------------------------- data

TEST_F(DrawPolyLineTest, ClassDefaultsAndNames) {
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawPolyLine"), 115);
  EXPECT_TRUE(FindImplementedClass(u"TSClass_DrawPolyLine"));
  auto p = Make({{10, 10}, {100, 10}, {100, 80}});
  EXPECT_EQ(p->Basic()->Ident(), SLOT_PolyLine);
  EXPECT_EQ(p->GetUserClassName(), GetMessage(1005));
  EXPECT_EQ(p->GetObjName(), GetMessage(1005) + u" (3)");
  EXPECT_EQ(p->GetClassImageIndex(), 13);
  EXPECT_EQ(p->GetOutLine(), p->SignOutLinePair()->OutLine());
  EXPECT_EQ(p->CurrentCurveType(), tspdt_linear);
  EXPECT_EQ(p->CurrentCurveQuality(), 0);
  p->Basic()->SetElementName(u"Pond");
  EXPECT_EQ(p->GetUserClassName(), u"Pond");
  TPoint v;
  // GetPoint counts from 0, so 2 is the third vertex and 3 is past the end. ActSelPunkt in the
  // editing tests counts from 1 and uses 0 for no selection.
  EXPECT_TRUE(p->GetPoint(2, v));
  EXPECT_EQ(v.X, 100);
  EXPECT_FALSE(p->GetPoint(3, v));
  EXPECT_FALSE(p->GetPoint(-1, v));
  EXPECT_TRUE(p->KeepInSectionBreakOff());
  EXPECT_FALSE(Make({{1, 1}})->KeepInSectionBreakOff());
}

// Closing takes at least three vertices and a fill, which is either a sign index other than 0 or a
// background other than white. The last row has both fills and stays open for lack of a third
// vertex.
TEST_F(DrawPolyLineTest, ClosureFollowsTheFillAndTheVertexCount) {
  struct Case {
    const char* Name;
    int Vertices;
    uint16_t Sign;
    uint32_t Back;
    bool Closed;
  };
  const Case cases[] = {
      {"three vertices, no fill", 3, 0, 0xFFFFFF, false},
      {"three vertices, a fill sign", 3, 12, 0xFFFFFF, true},
      {"three vertices, a coloured background", 3, 0, 0x00FF00, true},
      {"two vertices, a fill sign", 2, 12, 0x00FF00, false},
  };
  const std::vector<TPoint> all{{10, 10}, {100, 10}, {100, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto p = Make(std::vector<TPoint>(all.begin(), all.begin() + c.Vertices));
    SetFillSign(*p, c.Sign);
    p->SignOutLinePair()->Sign()->Colors()->SetBackColor(c.Back);
    EXPECT_EQ(p->IsClosed(), c.Closed);
    EXPECT_EQ(p->ATTRIBUTES_GetType(), c.Closed ? 1 : 2);
    EXPECT_EQ(p->PointCount(), c.Vertices);  // closing never adds vertices
  }
}

TEST_F(DrawPolyLineTest, StreamAndClassXmlRoundTrip) {
  auto p = Make({{10, 20}, {300, 40}, {150, 400}, {12, 22}});
  p->PolyPoints()->PointAt(1)->SetUnstetig(true);
  p->PolyCurve()->SetPolyCurveType(tspdt_spline);
  p->PolyCurve()->SetSplineQuality(6);
  p->Basic()->SetElementName(u"Pond");
  SetFillSign(*p, 7);
  p->SignOutLinePair()->OutLine()->SetColor(0x0000FF);

  // Shared by the stream and the XML, so both forms must keep the same things. ASSERT_NE leaves
  // only the lambda when it fails, but that is enough to keep the line after it from reading
  // through a null pointer.
  auto check = [&](const TSClass_DrawPolyLine& back) {
    EXPECT_EQ(Vertices(back), Vertices(*p));
    EXPECT_TRUE(back.PolyPoints()->PointAt(1)->Unstetig());
    EXPECT_EQ(back.CurrentCurveType(), tspdt_spline);
    EXPECT_EQ(back.CurrentCurveQuality(), 6);
    EXPECT_EQ(back.GetUserClassName(), u"Pond");
    EXPECT_EQ(back.SignOutLinePair()->Sign()->MainSignIndex(), 7);
    EXPECT_EQ(back.GetOutLine()->Color(), 0x0000FF);
    EXPECT_TRUE(back.IsClosed());
    EXPECT_EQ(back.Basic()->Ident(), SLOT_PolyLine);
    ASSERT_NE(back.GetAttributes(), nullptr);  // rebuilt although not stored
    EXPECT_EQ(back.GetAttributes()->AttributeType, 1);
  };

  TStavixStream s;
  p->SaveStavixClassToStream(s);
  // After writing, the stream stands at its end; loading has to start from the beginning again.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  back->LoadStavixClassFromStream(s);
  check(*back);
  // the empty attributes are not written, and are back on the element after storing
  EXPECT_NE(p->GetAttributes(), nullptr);
  const String xml = p->SaveToClassXMLString();
  EXPECT_EQ(xml.find(u"<GraphicElementAttributes"), String::npos) << ToUtf8(xml);
  EXPECT_NE(xml.find(u"<PolyCurve ID=\"5\""), String::npos);
  EXPECT_NE(xml.find(u"Pond"), String::npos);
  auto fromXml = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  fromXml->LoadFromClassXMLString(xml);
  check(*fromXml);
}

TEST_F(DrawPolyLineTest, FilledAttributesAreStored) {
  auto p = Make({{10, 20}, {300, 40}, {150, 400}});
  // One value makes the attributes non-empty, and so they appear in the XML, in contrast to the
  // untouched ones of the round trip above.
  p->GetAttributes()->AttributeRecord()->AddValue(0, u"meadow");
  const String xml = p->SaveToClassXMLString();
  EXPECT_NE(xml.find(u"<GraphicElementAttributes ID=\"4\""), String::npos) << ToUtf8(xml);
  // storing keeps them on the element
  EXPECT_FALSE(p->GetAttributes()->IsEmpty());
}

TEST_F(DrawPolyLineTest, ManyVerticesAreCounted) {
  std::vector<TPoint> pts;
  // x runs from 0 to 8192, so the width is one less than the number of vertices; the remainder
  // keeps y between 0 and 499.
  for (int i = 0; i < 8193; ++i) pts.push_back(TPoint{i, (i * 7) % 500});
  auto p = Make(pts);
  EXPECT_EQ(p->PointCount(), 8193);
  EXPECT_EQ(p->Basic()->XWide(), 8192);
  EXPECT_EQ(p->GetObjName(), GetMessage(1005) + u" (8193)");
}

// ----------------------------------------------------------------------------- drawing and export

TEST_F(DrawPolyLineTest, DrawingGoldenStreams) {
  TSL_DrawOptions opt;
  TSL_RenderSettings render;
  {
    SCOPED_TRACE("open: the outline only");
    auto p = Make({{10, 10}, {100, 10}, {100, 80}});
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    p->DrawToDevice(&dc, nullptr, page, opt, render);
    // The whole dump is compared, so the order of the calls counts, and so do the last two, which
    // put brush and pen back. Brush style 1 is the hollow brush: nothing is filled under an open
    // line.
    EXPECT_EQ(dc.Recording().Dump(),
              "SelectPen style=0 geometric width=1 color=000000\n"
              "TextColor 0\n"
              "SelectBrush style=1 color=FFFFFF\n"
              "Polyline 10,10 100,10 100,80\n"
              "SelectBrush style=0 color=FFFFFF\n"
              "SelectPen style=0 cosmetic width=0 color=000000\n");
  }
  {
    SCOPED_TRACE("closed by a coloured background");
    auto p = Make({{10, 10}, {100, 10}, {100, 80}});
    p->SignOutLinePair()->Sign()->Colors()->SetBackColor(0x00FF00);
    // This also colours the outline, which is why the pen is 00FF00. The polygon lists three
    // points only, as a polygon draws its closing edge by itself.
    p->SignOutLinePair()->SetSolidSingleColor(0x00FF00);
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    p->DrawToDevice(&dc, nullptr, page, opt, render);
    EXPECT_EQ(dc.Recording().Dump(),
              "SelectPen style=0 geometric width=1 color=00FF00\n"
              "TextColor 65280\n"
              "SelectBrush style=0 color=00FF00\n"
              "PolyPolygon [3] 10,10 100,10 100,80\n"
              "SelectBrush style=0 color=FFFFFF\n"
              "SelectPen style=0 cosmetic width=0 color=000000\n"
              "TextColor 0\n");
  }
}

TEST_F(DrawPolyLineTest, ExportGroups) {
  TSL_DrawOptions opt;
  TSL_RenderSettings render;
  auto p = Make({{10, 10}, {100, 10}, {100, 80}});
  {
    TGrfExpRecorder exp;
    p->DrawToDevice(nullptr, &exp, page, opt, render);
    EXPECT_EQ(exp.Items, std::vector<std::string>{"Polyline L1 s1 c0 w10 10 10 100 10 100 80"});
  }
  // This call alone gives the element a fill, so the same three vertices are now exported as a
  // closed shape. Colour 65280 in the outline is 0x00FF00, and the base item carries the bounding
  // box 10 10 100 80.
  p->SignOutLinePair()->SetSolidSingleColor(0x00FF00);
  {
    TGrfExpRecorder exp;
    p->DrawToDevice(nullptr, &exp, page, opt, render);
    // fill and outline go into a block of their own
    ASSERT_EQ(exp.Groups.size(), 1u);
    EXPECT_EQ(exp.Groups[0]->Items, (std::vector<std::string>{"Base L1 10 10 100 80 Polygon", "PolylineHatch L1 10 10 100 10 100 80",
                                         "Polygon L1 s1 c65280 w10 10 10 100 10 100 80"}));
  }
}

TEST_F(DrawPolyLineTest, CheckDrawAddsVertexHandles) {
  auto p = Make({{10, 10}, {100, 10}, {100, 80}});
  // Counted from 1, so the black handle is the one around 100,10. Handles reach 3 units to each
  // side, here from 97 7 to 103 13.
  p->ActSelPunkt = 2;
  TSL_DrawOptions opt;
  opt.ClipRect = TRect{0, 0, 2100, 2970};
  opt.PolyKnoten = true;
  TSL_RenderSettings render;
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  // Rop2 10 is the Windows mode in which drawing the same handles a second time removes them
  // again. The final Rop2 13 goes back to plain copying, without which later drawing would be
  // combined with the background.
  ASSERT_TRUE(p->CheckDraw(&dc, nullptr, page, opt, render));
  // drawn in the inverted exclusive-or mode: blue handles, the selected one black
  EXPECT_EQ(dc.Recording().Dump(),
            "SelectPen style=0 geometric width=1 color=000000\n"
            "TextColor 0\n"
            "SelectBrush style=1 color=FFFFFF\n"
            "Polyline 10,10 100,10 100,80\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "Rop2 10\n"
            "SelectPen style=0 cosmetic width=1 color=FF0000\n"
            "SelectBrush style=0 color=808080\n"
            "Rectangle 7 7 13 13\n"
            "SelectPen style=0 cosmetic width=1 color=000000\n"
            "SelectBrush style=0 color=000000\n"
            "Rectangle 97 7 103 13\n"
            "SelectBrush style=0 color=808080\n"
            "SelectPen style=0 cosmetic width=1 color=FF0000\n"
            "Rectangle 97 77 103 83\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "Rop2 13\n");
}

// ----------------------------------------------------------------------------- extent and drags

TEST_F(DrawPolyLineTest, AHorizontalPolylineGetsTheMinimumHeight) {
  auto p = Make({{10, 50}, {100, 50}, {200, 50}});
  EXPECT_EQ(p->Basic()->YPos(), 50);
  // The height of 0 is raised to 2. ExtR also leaves 2 units above and below the line, 48 to 52,
  // but keeps 10 to 200 exactly in x.
  EXPECT_EQ(p->Basic()->YWide(), 2);
  EXPECT_EQ(p->Basic()->XWide(), 190);
  EXPECT_TRUE((p->ExtR == TRect{10, 48, 200, 52}));
}

TEST_F(DrawPolyLineTest, ShiftWhileDrawingANewSegment) {
  struct Case {
    int32_t X, Y, WantX, WantY;
  };
  // The drag is bent to horizontal, vertical or diagonal. The smaller part is dropped when it is
  // small against the larger, as 9 against 30, and otherwise raised to it: 10 becomes 30, and -20
  // becomes -30 with its sign kept.
  const Case cases[] = {{30, 9, 30, 0}, {30, 10, 30, 30}, {-9, 30, 0, 30}, {-30, -20, -30, -30}, {0, 0, -0, -0}};
  auto p = Make({{10, 10}, {100, 10}});
  for (const Case& c : cases) {
    int32_t x = c.X, y = c.Y;
    p->ShiftKorr(4, true, x, y);
    EXPECT_EQ(x, c.WantX) << c.X << "," << c.Y;
    EXPECT_EQ(y, c.WantY) << c.X << "," << c.Y;
  }
  int32_t x = 30, y = 9;
  p->ShiftKorr(0, true, x, y);  // no corner: nothing
  EXPECT_EQ(y, 9);
}

TEST_F(DrawPolyLineTest, MovesAndCornerDragsMapTheVertices) {
  auto p = Make({{100, 100}, {300, 100}, {200, 300}});
  p->MoveBy(10, -20);
  EXPECT_EQ(Vertices(*p), (V{{110, 80}, {310, 80}, {210, 280}}));
  EXPECT_EQ(p->Basic()->XPos(), 110);
  EXPECT_EQ(p->Basic()->YPos(), 80);
  // corner 4 (bottom right) by (100, -100): the left and top edges stay
  p->CornerMove(nullptr, 4, false, 100, -100, 2);
  // The width grows from 200 to 300, factor 1.5, so the vertex at 210 goes to 110 + 100 × 1.5 =
  // 260; the height halves from 200 to 100.
  EXPECT_EQ(Vertices(*p), (V{{110, 80}, {410, 80}, {260, 180}}));
  EXPECT_EQ(p->Basic()->XWide(), 300);
  EXPECT_EQ(p->Basic()->YWide(), 100);
  // corner 1 (top left) by (150, 50): the right and bottom edges stay
  p->CornerMove(nullptr, 1, false, 150, 50, 2);
  // The width halves against the fixed right edge: 410 - (410 - 260) / 2 = 335.
  EXPECT_EQ(Vertices(*p), (V{{260, 130}, {410, 130}, {335, 180}}));
  // the real-world coordinates follow (the page is 1:1)
  EXPECT_EQ(p->PolyPoints()->PointAt(2)->RX(), 335);
}

TEST_F(DrawPolyLineTest, GroupResizeAndSnapping) {
  auto p = Make({{100, 100}, {300, 100}, {200, 300}}, true);
  group->Extent = TRect{0, 0, 1000, 1000};
  // The group goes from 1000 by 1000 to 500 by 2000 with its corner at 100, 100, so 300, 300 would
  // map to 100 + 150 = 250 and 100 + 600 = 700. Extent must still hold the old size at this call.
  p->ScaleToNewGroupSize(TRect{100, 100, 600, 2100});
  EXPECT_EQ(Vertices(*p), (V{{150, 300}, {250, 300}, {200, 700}}));
  TPoint s;
  EXPECT_TRUE(p->SnapPoint(nullptr, TPoint{160, 310}, s));
  EXPECT_EQ(s.X, 150);
  // The catch range is 20 in each direction, and 171 is 21 away from 150.
  EXPECT_FALSE(p->SnapPoint(nullptr, TPoint{171, 300}, s));
  EXPECT_TRUE(p->SnapPoint(nullptr, TPoint{170, 320}, s));  // borders included
  // outside a group nothing changes
  auto q = Make({{100, 100}, {300, 100}});
  q->ScaleToNewGroupSize(TRect{0, 0, 10, 10});
  EXPECT_EQ(Vertices(*q), (V{{100, 100}, {300, 100}}));
}

// ----------------------------------------------------------------------------- vertex editing

TEST_F(DrawPolyLineTest, FindingAndDraggingAVertex) {
  auto p = Make({{100, 100}, {300, 100}, {200, 300}}, true);
  TPoint m{302, 97};
  // The point is passed by reference and moved onto the vertex found. Offsets of 2 and 3 are
  // within reach, 10 is not, and a miss clears the selection.
  ASSERT_TRUE(p->FoundSelKnoten(m, page));
  EXPECT_EQ(p->ActSelPunkt, 2);
  EXPECT_EQ(m.X, 300);
  EXPECT_EQ(m.Y, 100);
  TPoint far{310, 100};
  EXPECT_FALSE(p->FoundSelKnoten(far, page));
  EXPECT_EQ(p->ActSelPunkt, 0);
  // Selects the vertex again, since the miss has cleared the selection that the drag needs.
  ASSERT_TRUE(p->FoundSelKnoten(m, page));
  // the group keeps the vertex inside: 300 + 800 becomes 1000
  int32_t byX = 800, byY = -150;
  // Cuts the offset so that the selected vertex stays in the group: in y, 100 - 150 would pass the
  // edge at 0, so -100 is left. It runs before MoveKnoten, which then applies the corrected
  // offset.
  p->KorrPolyEdit(byX, byY);
  EXPECT_EQ(byX, 700);
  EXPECT_EQ(byY, -100);
  p->MoveKnoten(byX, byY);
  EXPECT_EQ(Vertices(*p)[1].first, 1000);
  EXPECT_EQ(Vertices(*p)[1].second, 0);
  EXPECT_EQ(p->Basic()->XWide(), 900);
  EXPECT_EQ(p->Basic()->RXWide(), 900);
  EXPECT_FALSE(doc->UpdNew.empty());
}

TEST_F(DrawPolyLineTest, InsertingAndDeletingVertices) {
  auto p = Make({{100, 100}, {300, 100}, {300, 300}});
  TRect upd;
  // next to the middle of the second segment
  ASSERT_TRUE(p->InsertKnoten(TPoint{305, 200}, upd));
  EXPECT_EQ(p->ActSelPunkt, 3);
  // The new vertex keeps the given 305 and is not pulled onto the segment at 300, so the width
  // grows to 305 - 100 = 205.
  EXPECT_EQ(Vertices(*p), (V{{100, 100}, {300, 100}, {305, 200}, {300, 300}}));
  EXPECT_EQ(p->Basic()->XWide(), 205);
  // deleting the selected last vertex moves the selection to the new last one
  p->ActSelPunkt = 4;
  ASSERT_TRUE(p->DeleteActKnoten(upd));
  EXPECT_EQ(p->ActSelPunkt, 3);
  ASSERT_TRUE(p->DeleteActKnoten(upd));
  EXPECT_EQ(p->PointCount(), 2);
  // two vertices are kept
  p->ActSelPunkt = 1;
  EXPECT_FALSE(p->DeleteActKnoten(upd));
  EXPECT_EQ(p->PointCount(), 2);
  // no selection, or one past the end, does nothing
  p->ActSelPunkt = 0;
  p->MoveKnoten(5, 5);
  p->ActSelPunkt = 9;
  p->MoveKnoten(5, 5);
  EXPECT_EQ(Vertices(*p), (V{{100, 100}, {300, 100}}));
  // inserting needs two vertices, and a point inside the group
  EXPECT_FALSE(Make({{1, 1}})->InsertKnoten(TPoint{2, 2}, upd));
  auto g = Make({{100, 100}, {300, 100}}, true);
  EXPECT_FALSE(g->InsertKnoten(TPoint{2000, 100}, upd));
  EXPECT_EQ(g->PointCount(), 2);
}

TEST_F(DrawPolyLineTest, DragOutlineOfAMovedVertex) {
  auto p = Make({{100, 100}, {300, 100}, {300, 300}});
  struct Case {
    int32_t Sel;
    std::string Dump;
  };
  // An end vertex has one neighbour and gives one line; the middle one gives two, to the next and
  // then to the previous vertex. Selection 4, one past the last, draws from the last vertex at 300
  // 300 to its offset position 310 320.
  const Case cases[] = {
      {1, "MoveTo 110 120\nLineTo 300 100\n"},
      {2, "MoveTo 310 120\nLineTo 300 300\nMoveTo 310 120\nLineTo 100 100\n"},
      {3, "MoveTo 310 320\nLineTo 300 100\n"},
      {4, "MoveTo 300 300\nLineTo 310 320\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sel);
    p->ActSelPunkt = c.Sel;
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    p->KnotenFaks(dc, page, 10, 20);
    EXPECT_EQ(dc.Recording().Dump(), c.Dump);
  }
}

}  // namespace
}  // namespace stavix
