// The sign-outline pair: its fill settings, names, pen and brush selection,
// shapes on devices and in export groups, arrow heads and groundwater signs.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "OnePageTestDocument.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"

namespace stavix {
namespace {

using gfx::RecordKind;

// Fixture for the pair on its own: each test starts with a fresh pair without a parent, and a test
// that needs a document hangs the pair under doc itself. The pair and the document are separate
// roots, so the link between them has to be cut again in TearDown.
class SignOutLineTest : public ::testing::Test {
 protected:
  // The pair is created last, when the messages, class tables and style palettes are in place. The
  // language is fixed to English because several tests compare user-visible names as literal text.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddPolyPointsClasses();  // registers the pair with the user polyline
    AddGraphicElementClasses();
    CreateStylePalettes();
    so = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  }
  void TearDown() override {
    // Some tests point the pair at doc. Members are destroyed in reverse order of declaration, so
    // doc goes before so; without this reset the pair would hold a dangling parent pointer while
    // it is being destroyed.
    so->ParentStavix = nullptr;
    FreeStylePalettes();
  }

  // Switches the fixture's pair from its default brush sign to vector sign 12. The background is a
  // parameter because it is the colour that SelectPenAndBrush turns into the solid brush for a
  // vector sign.
  void MakeVector(uint32_t back) {
    so->Sign()->SignDefs()->SetSignType(FTSL_Vector);
    so->Sign()->SignDefs()->MainSign(1)->SetIndex(12);
    so->Sign()->Colors()->SetBackColor(back);
  }

  // Empty until SetUp fills it, because it must be created after the class tables are registered.
  StavixPtr<TSClass_SignOutLine> so;
  // Built by the member initializer, so it already exists before SetUp runs. It stays unconnected
  // to the pair until a test sets ParentStavix.
  StavixPtr<OnePageTestDocument> doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
  // A page system: world coordinates are device coordinates.
  TWO_System page = TWO_System::CreatePage(2100, 2970);
};

// The shapes of a recording, one text per drawing record: "L" lines from the
// current position, "P" polylines, "G" polygons, "R" rectangles, "E"
// ellipses, "I" pies, "T" texts; selections and modes are left out.
std::vector<std::string> Shapes(const gfx::TRecording& rec) {
  std::vector<std::string> out;
  TPoint pos;
  auto pt = [](int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); };
  auto pts = [&](const std::vector<TPoint>& v) {
    std::string s;
    for (const TPoint& p : v) s += " " + pt(p.X, p.Y);
    return s;
  };
  for (const gfx::TRecord& r : rec.Records) {
    switch (r.Kind) {
      // A move yields no text of its own; it only sets the start of the next line. MoveTo 85 100
      // followed by LineTo 115 100 becomes "L 85,100 115,100".
      case RecordKind::MoveTo: pos = {r.I[0], r.I[1]}; break;
      case RecordKind::LineTo:
        out.push_back("L " + pt(pos.X, pos.Y) + " " + pt(r.I[0], r.I[1]));
        // The end of a line is the start of the next one, so a path of two LineTo records comes
        // out as two connected segments.
        pos = {r.I[0], r.I[1]};
        break;
      case RecordKind::Polyline: out.push_back("P" + pts(r.Pts)); break;
      case RecordKind::PolyPolygon: out.push_back("G" + pts(r.Pts)); break;
      case RecordKind::Rectangle: out.push_back("R " + pt(r.I[0], r.I[1]) + " " + pt(r.I[2], r.I[3])); break;
      case RecordKind::Ellipse: out.push_back("E " + pt(r.I[0], r.I[1]) + " " + pt(r.I[2], r.I[3])); break;
      case RecordKind::Pie: out.push_back("I " + pt(r.I[0], r.I[1]) + " " + pt(r.I[2], r.I[3])); break;
      case RecordKind::TextOut: out.push_back("T " + ToUtf8(r.Text) + " " + pt(r.I[0], r.I[1])); break;
      default: break;
    }
  }
  return out;
}

// Each comparison adds 0 or 1, so a kind that does not occur gives 0.
size_t CountKind(const gfx::TRecording& rec, RecordKind kind) {
  size_t n = 0;
  for (const gfx::TRecord& r : rec.Records) n += r.Kind == kind;
  return n;
}

// A device whose polygons fail, to see the selection put back.
class FailingPolygonDC final : public gfx::DeviceContext {
 public:
  FailingPolygonDC() : DeviceContext(96, 96, gfx::TextMeasure::Fonts) {}

 protected:
  void OnState(StateChange, int32_t) override {}
  void OnClipRect(const TRect&) override {}
  void OnClipPolygon(std::span<const TPoint>) override {}
  void OnResetClip() override {}
  void DoLine(TPoint, TPoint) override {}
  void DoPolyline(std::span<const TPoint>) override {}
  void DoPolyPolygon(std::span<const TPoint>, std::span<const int32_t>) override {
    throw std::runtime_error("device lost");
  }
  void DoPolyBezier(std::span<const TPoint>) override {}
  // Rectangles reach the device through a hook of their own, so DrawRectangle needs this second
  // failure point besides the polygon one.
  void DoRectangle(const TRect&) override { throw std::runtime_error("device lost"); }
  void DoRoundRect(const TRect&, int32_t, int32_t) override {}
  void DoEllipse(const TRect&) override {}
  void DoArc(int, const TRect&, TPoint, TPoint) override {}
  void DoFillRect(const TRect&, const gfx::Brush&) override {}
  void DoSetPixel(int32_t, int32_t, gfx::TColor) override {}
  void DoTextOut(int32_t, int32_t, StringView) override {}
  void DoBitmap(const TRect&, const gfx::TBitmap&, const TRect&, gfx::BitmapRop) override {}
};

// ----------------------------------------------------------------------------- data

TEST_F(SignOutLineTest, ClassIdDefaultsAndPlaceInUserPolylines) {
  // The lookup goes by name and so depends on the class tables registered in SetUp.
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_SignOutLine"), 106);
  EXPECT_EQ(so->GetClassChangeMsg(), 201);
  // ASSERT instead of EXPECT: the lines below dereference both children, so the test has to stop
  // here if one is missing.
  ASSERT_NE(so->Sign(), nullptr);
  ASSERT_NE(so->OutLine(), nullptr);
  EXPECT_EQ(so->SignType(), TElementSignKind::Brush);
  EXPECT_EQ(so->BackColor(), 0xFFFFFFu);
  EXPECT_EQ(so->OutlineStyle(), 1);
  EXPECT_EQ(so->SignTab(), u"STAVDEF");
  EXPECT_EQ(so->GetUserClassName(), u"Properties");
  EXPECT_EQ(so->GetClassImageIndex(), 35);
  // the outline is named as the outline of a pair
  EXPECT_EQ(so->OutLine()->GetUserClassName(), u"Outline");
  // a user polyline holds a typed pair as its fill and outline
  auto poly = TS_Stavix::CreateRoot<TSClass_UserPolyLine>();
  ASSERT_NE(poly->SignOutLine(), nullptr);
  EXPECT_EQ(poly->SignOutLine()->ClassName(), u"TSClass_SignOutLine");
}

// Each row applies one setter to a new pair and then compares the whole fill state, so side
// effects show as well. Colours carry red in the low byte: 0x0000FF is red and 0xFF0000 is blue.
// SetSolidSingleColor also recolours the outline, whereas SetBrushSign leaves it at 0.
TEST_F(SignOutLineTest, FillSettersTable) {
  struct Case {
    const char* Name;
    // A plain function pointer is enough, since the lambdas capture nothing and work only on the
    // pair passed in.
    void (*Apply)(TSClass_SignOutLine&);
    TSLBT_FillType Type;
    uint16_t Index;
    bool UserDefined;
    uint32_t Back, Sign;
    bool Transparent;
    int32_t OutlineColor;
  };
  const Case cases[] = {
      {"brush sign 5 in blue", [](TSClass_SignOutLine& s) { s.SetBrushSign(5, 0xFF0000); }, FTSL_Brush, 5, true,
       0xFFFFFF, 0xFF0000, false, 0},
      {"solid red", [](TSClass_SignOutLine& s) { s.SetSolidSingleColor(0x0000FF); }, FTSL_Brush, 1, true, 0xFFFFFF,
       0x0000FF, false, 0x0000FF},
      {"a vector sign becomes a brush sign",
       [](TSClass_SignOutLine& s) {
         s.Sign()->SignDefs()->SetSignType(FTSL_Vector);
         // Green is set first so that the expected white background proves that SetBrushSign
         // resets it, along with the sign type.
         s.Sign()->Colors()->SetBackColor(0x00FF00);
         s.SetBrushSign(3, 0x123456);
       },
       FTSL_Brush, 3, true, 0xFFFFFF, 0x123456, false, 0},
      {"symbol pair",
       [](TSClass_SignOutLine& s) {
         // Index 7 is put in beforehand so that the expected index 1 must come from
         // PrepareSymbolSignOutLine. That call also makes the fill transparent and leaves the
         // colours not user defined.
         s.Sign()->SignDefs()->MainSign(1)->SetIndex(7);
         s.PrepareSymbolSignOutLine();
       },
       FTSL_Brush, 1, false, 0xFFFFFF, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto s = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
    c.Apply(*s);
    EXPECT_EQ(s->Sign()->SignDefs()->SignType(), c.Type);
    EXPECT_EQ(s->Sign()->SignDefs()->MainSign(1)->Index(), c.Index);
    EXPECT_EQ(s->Sign()->SignDefs()->MainSign(1)->Intensity(), 1);
    EXPECT_EQ(s->Sign()->Colors()->UserDefined(), c.UserDefined);
    EXPECT_EQ(s->BackColor(), c.Back);
    EXPECT_EQ(s->SignColor(), c.Sign);
    EXPECT_EQ(s->Transparent(), c.Transparent);
    EXPECT_EQ(s->OutLine()->Color(), c.OutlineColor);
  }
}

// The pair is written to a stream and read into a second, new pair. The sign table and the outline
// style are set away from their defaults, STAVDEF and 1, so a field that is not stored would show
// up as its default value.
TEST_F(SignOutLineTest, RoundTripKeepsSignAndOutline) {
  so->SetSolidSingleColor(0x0000FF);
  so->Sign()->SignDefs()->SetSignTab(u"DIN4023");
  so->Sign()->Colors()->SetPenWidth(3);
  so->OutLine()->SetStyle(4);
  so->OutLine()->SetWidthHMM(35);
  TStavixStream s;
  so->SaveStavixClassToStream(s);
  // Writing leaves the stream positioned behind the saved data, so it must be rewound before it
  // can be read back.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->MainSignIndex(), 1);
  EXPECT_EQ(back->SignColor(), 0x0000FFu);
  EXPECT_EQ(back->SignTab(), u"DIN4023");
  EXPECT_EQ(back->PenWidth(), 3);
  EXPECT_EQ(back->OutLine()->Style(), 4);
  EXPECT_EQ(back->OutLine()->Color(), 0x0000FF);
  EXPECT_EQ(back->OutLine()->WidthHMM(), 35);
}

// The name depends on the class of the owner together with the identifier under which the pair
// hangs there, not on the pair's own content. Under TSClass_SDTimeLineGraphic, for example,
// identifier 2 gives "Curve", 4 gives "Batch" and 7 gives "Bar chart". The image is 33 for the
// drawn rectangle and circle and 35 in the other rows.
TEST_F(SignOutLineTest, NameAndImageByOwner) {
  struct Case {
    const char16_t* Owner;
    uint8_t Ident;
    const char16_t* Name;
    int32_t Image;
  };
  const std::vector<Case> cases = {
      {u"TSClass_DataSeqLayout", 1, u"Background", 35},
      {u"TSClass_SDTimeLineGraphic", 2, u"Curve", 35},
      {u"TSClass_SDTimeLineGraphic", 7, u"Bar chart", 35},
      {u"TSClass_SDTimeLineGraphic", 4, u"Batch", 35},
      {u"TSClass_SDChartGrain", 1, u"Area curve", 35},
      {u"TSClass_ScaleBarParams", 3, u"1. Filling pattern", 35},
      {u"TSClass_ScaleBarParams", 4, u"2. Filling pattern", 35},
      {u"TSClass_SectionLayerInfo", 2, u"Fill", 35},
      {u"TSClass_SectionObjectInfo", 2, u"Frame", 35},
      {u"TSClass_GraphicLegend", 9, u"Frame", 35},
      {u"TSClass_GraphicSymbol", 2, u"Fill / Color / Outline", 35},
      {u"TSClass_SubLayersZ1Symbols", 2, u"Fill / Color / Outline", 35},
      {u"TSClass_DrawRectangle", 2, u"Properties", 33},
      {u"TSClass_DrawCircle", 2, u"Properties", 33},
      {u"TSClass_UserPolyLine", 3, u"Properties", 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Owner));
    // The owner has to outlive the checks below, because the child takes its name and image from
    // it.
    StavixPtr<TS_Stavix> owner = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(c.Owner));
    // The cast is unchecked; it relies on ResetStavixClass being asked for exactly this class.
    auto* child =
        static_cast<TSClass_SignOutLine*>(owner->ResetStavixClass(TSClass_SignOutLine::StaticClassInfo(), c.Ident));
    EXPECT_EQ(child->GetUserClassName(), c.Name);
    EXPECT_EQ(child->GetClassImageIndex(), c.Image);
  }
}

// Under a graphic symbol the outline and the fill are pasted separately: the outline is taken in
// both pastes, the fill only if its sign is a brush sign. A pair without such an owner takes both
// parts.
TEST_F(SignOutLineTest, PasteIntoASymbolTakesOnlyBrushFills) {
  StavixPtr<TS_Stavix> symbol = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(u"TSClass_GraphicSymbol"));
  auto* target =
      static_cast<TSClass_SignOutLine*>(symbol->ResetStavixClass(TSClass_SignOutLine::StaticClassInfo(), 2));
  auto vector = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  // Sign 12 from STAVDEF with sign colour 0 and a yellow background. The last paste of this test
  // looks for that background, 0x00FFFF, in the target.
  vector->Sign()->SetVectorSign(u"STAVDEF", 12, 0x000000, 0x00FFFF);
  vector->OutLine()->SetColor(0x00FF00);
  target->ExecutePasteFromClipboard(vector.get(), tclpo_PasteClass);
  EXPECT_EQ(target->OutLine()->Color(), 0x00FF00);
  EXPECT_EQ(target->SignType(), TElementSignKind::Brush);  // the vector fill stays out

  auto brush = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  brush->SetSolidSingleColor(0xFF0000);
  target->ExecutePasteFromClipboard(brush.get(), tclpo_PasteClass);
  EXPECT_EQ(target->SignColor(), 0xFF0000u);
  EXPECT_EQ(target->OutLine()->Color(), 0xFF0000);

  // outside a symbol the whole pair is taken; copying changes nothing
  so->ExecutePasteFromClipboard(vector.get(), tclpo_CopyClass);
  EXPECT_EQ(so->SignType(), TElementSignKind::Brush);
  // The call through the base class has to arrive at the pair's own paste by virtual dispatch; the
  // three checks below see its effect on both the fill and the outline.
  TS_Stavix& asObject = *so;  // the object model's paste reaches the outline's own
  asObject.ExecutePasteFromClipboard(vector.get(), tclpo_PasteClass);
  EXPECT_EQ(so->SignType(), TElementSignKind::Vector);
  EXPECT_EQ(so->BackColor(), 0x00FFFFu);
  EXPECT_EQ(so->OutLine()->Color(), 0x00FF00);
}

// ----------------------------------------------------------------------------- device selection

TEST_F(SignOutLineTest, VectorSignSelectsASolidBrushOfItsBackground) {
  MakeVector(0x00FF00);
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  so->SelectPenAndBrush(dc, page);
  EXPECT_EQ(dc.CurrentBrush()->Style, gfx::BrushStyle::Solid);
  EXPECT_EQ(dc.CurrentBrush()->Color, 0x00FF00u);
  so->ReleasePenAndBrush(dc);
  EXPECT_EQ(CountKind(dc.Recording(), RecordKind::BkColor), 0u);
  EXPECT_EQ(CountKind(dc.Recording(), RecordKind::TextColor), 0u);
}

TEST_F(SignOutLineTest, BrushSignSetsDeviceColoursAndReleaseRestoresEverything) {
  so->SetBrushSign(3, 0x0000FF);
  so->Sign()->Colors()->SetBackColor(0x00FFFF);
  so->OutLine()->SetColor(0x123456);
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  // Two values that differ from the device's initial white background and black text, so restoring
  // the caller's colours cannot be confused with resetting to defaults.
  dc.SetBkColor(0x111111);
  dc.SetTextColor(0x222222);
  const gfx::Pen pen0 = dc.CurrentPen();
  const gfx::Brush brush0 = dc.CurrentBrush();
  so->SelectPenAndBrush(dc, page);
  EXPECT_EQ(dc.CurrentPen()->Color, 0x123456u);
  // The setters return the previous colour, which makes them usable as getters. Writing the
  // expected value again leaves the device state unchanged before the release.
  EXPECT_EQ(dc.SetTextColor(0x0000FF), 0x0000FFu);  // sign colour as text colour
  EXPECT_EQ(dc.SetBkColor(0x00FFFF), 0x00FFFFu);    // background colour for index 3
  so->ReleasePenAndBrush(dc);
  EXPECT_EQ(dc.CurrentPen(), pen0);
  EXPECT_EQ(dc.CurrentBrush(), brush0);
  // These two reads overwrite the restored colours with 0, so each can be done only once.
  EXPECT_EQ(dc.SetTextColor(0), 0x222222u);
  EXPECT_EQ(dc.SetBkColor(0), 0x111111u);
  // a second release without selection changes nothing
  so->ReleasePenAndBrush(dc);
  EXPECT_EQ(dc.CurrentPen(), pen0);
}

// The selection must be undone when a drawing call is left by an exception, not only on the normal
// way out. The three calls fail at different depths: a closed polygon, a rectangle, and a
// groundwater sign whose filled triangle is itself a polygon. The state is compared only after the
// third, so a selection leaked by one of them and not undone later would be noticed.
TEST_F(SignOutLineTest, DrawReleasesTheSelectionWhenTheDeviceFails) {
  auto points = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  points->AddSimplePoint(0, 0);
  points->AddSimplePoint(10, 0);
  points->AddSimplePoint(10, 10);
  FailingPolygonDC dc;
  dc.SetTextColor(0x222222);
  const gfx::Pen pen0 = dc.CurrentPen();
  const gfx::Brush brush0 = dc.CurrentBrush();
  so->SetBrushSign(3, 0x0000FF);
  EXPECT_THROW(so->DrawPoly(&dc, nullptr, page, 0, *points, true), std::runtime_error);
  EXPECT_THROW(so->DrawRectangle(&dc, nullptr, page, 0, 0, 0, 10, 10, true), std::runtime_error);
  EXPECT_THROW(so->DrawGW(&dc, nullptr, page, 0, 1, 4, 100, 100, false), std::runtime_error);
  EXPECT_EQ(dc.CurrentPen(), pen0);
  EXPECT_EQ(dc.CurrentBrush(), brush0);
  EXPECT_EQ(dc.SetTextColor(0), 0x222222u);
}

// ----------------------------------------------------------------------------- shapes

TEST_F(SignOutLineTest, ShapesOnADevice) {
  auto points = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  points->AddSimplePoint(0, 0);
  points->AddSimplePoint(20, 0);
  points->AddSimplePoint(20, 10);
  struct Case {
    const char* Name;
    // A std::function is needed because the lambdas capture the fixture and the local points; they
    // run while both are still alive.
    std::function<void(gfx::DeviceContext&)> Draw;
    std::vector<std::string> Shapes;
  };
  const std::vector<Case> cases = {
      {"rectangle", [&](gfx::DeviceContext& dc) { so->DrawRectangle(&dc, nullptr, page, 0, 10, 20, 30, 40, false); },
       {"R 10,20 31,41"}},
      {"rectangle of two points",
       [&](gfx::DeviceContext& dc) { so->DrawRectangle(&dc, nullptr, page, 0, TPoint{10, 20}, TPoint{30, 40}, true); },
       {"R 10,20 31,41"}},
      {"rectangle of a rectangle",
       [&](gfx::DeviceContext& dc) { so->DrawRectangle(&dc, nullptr, page, 0, TRect{10, 20, 30, 40}, true); },
       {"R 10,20 31,41"}},
      {"filled triangle",
       [&](gfx::DeviceContext& dc) { so->DrawDreieck(&dc, nullptr, page, 0, 50, 60, 15, 30, 1, true); },
       {"G 50,60 35,30 65,30"}},
      {"hollow triangle",
       [&](gfx::DeviceContext& dc) { so->DrawDreieck(&dc, nullptr, page, 0, 50, 60, 15, 30, 1, false); },
       {"P 50,60 35,30 65,30 50,60"}},
      {"half triangle",
       [&](gfx::DeviceContext& dc) { so->MakeHalfDreieck(&dc, nullptr, page, 0, 50, 60, 15, 30, true); },
       {"G 50,60 65,30 50,30"}},
      {"ellipse", [&](gfx::DeviceContext& dc) { so->MakeEllipse(&dc, nullptr, page, 0, 10, 20, 30, 40, true); },
       {"E 10,20 31,41"}},
      {"ellipse of two points",
       [&](gfx::DeviceContext& dc) { so->MakeEllipse(&dc, nullptr, page, 0, TPoint{10, 20}, TPoint{30, 40}, false); },
       {"E 10,20 31,41"}},
      {"circle", [&](gfx::DeviceContext& dc) { so->DrawCircle(&dc, nullptr, page, 0, 50, 60, 4, true); },
       {"E 46,56 55,65"}},
      {"polygon", [&](gfx::DeviceContext& dc) { so->DrawPoly(&dc, nullptr, page, 0, *points, true); },
       {"G 0,0 20,0 20,10"}},
      {"open polyline", [&](gfx::DeviceContext& dc) { so->DrawPoly(&dc, nullptr, page, 0, *points, false); },
       {"P 0,0 20,0 20,10"}},
      {"pie",
       [&](gfx::DeviceContext& dc) { so->DrawPie(&dc, nullptr, page, 0, 0, 0, 40, 40, 40, 20, 20, 0); },
       {"I 0,0 41,41"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new device for every case, so that only the shapes of that case are in the recording.
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    c.Draw(dc);
    EXPECT_EQ(Shapes(dc.Recording()), c.Shapes) << dc.Recording().Dump();
  }
}

// With an export group a filled shape gives two items, first the hatch and then the outline;
// unfilled ones give the outline alone. Ellipses are exported without a hatch even when filled,
// and a pie leaves the group empty. The Make calls work with a null device here.
TEST_F(SignOutLineTest, ShapesIntoAnExportGroup) {
  auto points = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  points->AddSimplePoint(0, 0);
  points->AddSimplePoint(20, 0);
  points->AddSimplePoint(20, 10);
  // One device for all cases, checked once after the loop: a record written by a single case is
  // enough to fail the test.
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  struct Case {
    const char* Name;
    std::function<void(IGrfExpGroup&)> Draw;
    std::vector<std::string> Kinds;
  };
  const std::vector<Case> cases = {
      {"filled rectangle", [&](IGrfExpGroup& g) { so->DrawRectangle(&dc, &g, page, 2, 1, 2, 3, 4, true); },
       {"RectangleHatch", "Rectangle"}},
      {"rectangle", [&](IGrfExpGroup& g) { so->MakeRectangle(nullptr, &g, page, 2, 1, 2, 3, 4, false); }, {"Rectangle"}},
      {"filled triangle", [&](IGrfExpGroup& g) { so->DrawDreieck(&dc, &g, page, 2, 5, 6, 7, 8, 1, true); },
       {"DreieckHatch", "Dreieck"}},
      {"half triangle", [&](IGrfExpGroup& g) { so->MakeHalfDreieck(nullptr, &g, page, 2, 5, 6, 7, 8, true); },
       {"HalfDreieckHatch", "HalfDreieck"}},
      {"ellipse exports its outline only",
       [&](IGrfExpGroup& g) { so->MakeEllipse(nullptr, &g, page, 2, 1, 2, 3, 4, true); }, {"Ellipse"}},
      {"pies are not exported",
       [&](IGrfExpGroup& g) { so->DrawPie(&dc, &g, page, 2, 0, 0, 40, 40, 40, 20, 20, 0); }, {}},
      {"open polyline without hatch", [&](IGrfExpGroup& g) { so->MakePoly(nullptr, &g, page, 2, *points, false); },
       {"Polyline"}},
      {"filled polygon", [&](IGrfExpGroup& g) { so->DrawPoly(&dc, &g, page, 2, *points, true); },
       {"PolylineHatch", "Polygon"}},
      {"circle", [&](IGrfExpGroup& g) { so->DrawCircle(&dc, &g, page, 2, 5, 6, 4, false); }, {"Circle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGrfExpRecorder exp;
    c.Draw(exp);
    std::vector<std::string> kinds;
    // Only the word before the first space is kept, which drops the layer, pen and coordinates. If
    // an item has no space, find returns npos and substr keeps the whole text.
    for (const std::string& item : exp.Items) kinds.push_back(item.substr(0, item.find(' ')));
    EXPECT_EQ(kinds, c.Kinds);
  }
  // the device is not touched when an export group is given
  EXPECT_TRUE(dc.Recording().Records.empty()) << dc.Recording().Dump();
}

// ----------------------------------------------------------------------------- arrow heads and groundwater signs

TEST_F(SignOutLineTest, ArrowHeads) {
  struct Case {
    int32_t Set;
    bool ToDown, Unten;
    std::vector<std::string> Path;
  };
  const Case cases[] = {
      {1, true, false, {"L 85,70 100,100", "L 100,100 115,70"}},
      {1, false, false, {"L 85,100 100,70", "L 100,70 115,100"}},
      {1, true, true, {"L 85,100 100,130", "L 100,130 115,100"}},
      {4, true, false, {"L 90,85 100,100", "L 100,100 110,85"}},
      {4, false, true, {"L 90,115 100,100", "L 100,100 110,115"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path[0]);
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    so->DrawPfeil(&dc, nullptr, page, 0, c.Set, 100, 100, c.ToDown, c.Unten);
    EXPECT_EQ(Shapes(dc.Recording()), c.Path);
  }
}

// For these kinds even the pen and brush selection must be skipped: the recording has to be
// completely empty, not just free of shapes. The second call passes no device, so the export path
// must manage without one.
TEST_F(SignOutLineTest, GroundwaterKindsWithoutSignDrawNothing) {
  for (int32_t kind : {8, 9, 19, 40, -1}) {
    SCOPED_TRACE(kind);
    gfx::RecordingDC dc(TRect{0, 0, 500, 500});
    TGrfExpRecorder exp;
    so->DrawGW(&dc, nullptr, page, 0, 1, kind, 100, 100, true);
    so->DrawGW(nullptr, &exp, page, 0, 1, kind, 100, 100, true);
    EXPECT_TRUE(dc.Recording().Records.empty()) << dc.Recording().Dump();
    EXPECT_TRUE(exp.Items.empty());
  }
}

// Pins the exact geometry by set, kind and legend flag at the point 100,100; the order of the
// shapes counts too. The legend form can move parts: for set 1 kind 13 the triangle tip goes from
// 140,100 back to 100,100, while the water lines start at x 50 instead of 90. Those lines lie 8,
// 15, 23 and 30 below the point and shrink by 4 at both ends: 90..120, 94..116, 98..112, 102..108.
TEST_F(SignOutLineTest, GroundwaterSignGoldenShapes) {
  struct Case {
    int32_t Set, Kind;
    bool Legend;
    std::vector<std::string> Shapes;
  };
  // The rows with label text are drawn with a document as the parent; TearDown cuts the link
  // again.
  so->ParentStavix = doc.get();
  const std::vector<Case> cases = {
      {1, 0, false, {"G 100,100 85,70 115,70", "R 85,100 116,103"}},
      {1, 1, false, {"P 100,100 85,70 115,70 100,100", "L 85,100 115,100"}},
      {1, 2, false, {"P 100,100 85,70 115,70 100,100", "G 100,100 115,70 100,70", "L 85,100 115,100"}},
      {1, 3, false, {"P 100,100 85,70 115,70 100,100", "G 100,100 115,70 100,70", "L 85,100 115,100"}},
      {1, 4, false, {"G 100,100 85,70 115,70", "L 85,100 115,100"}},
      {1, 5, false, {"P 100,100 85,70 115,70 100,100", "L 100,70 100,55"}},
      {1, 6, false, {"P 100,100 85,70 115,70 100,100", "G 100,100 115,70 100,70", "L 85,100 115,100"}},
      {1, 7, false, {"P 100,100 85,70 115,70 100,100", "L 85,100 115,100"}},
      {1, 7, true, {"P 100,100 85,70 115,70 100,100", "L 85,100 145,100", "L 110,100 125,130", "L 125,130 140,100", "L 125,130 125,165", "L 110,135 125,165", "L 125,165 140,135", "L 85,100 115,100"}},
      {1, 10, false, {"R 85,95 126,106", "G 155,100 125,85 125,115"}},
      {1, 11, false, {"L 85,100 115,100"}},
      {1, 11, true, {"L 85,70 100,100", "L 100,100 115,70", "L 85,100 115,100"}},
      {1, 13, false, {"P 140,100 125,70 155,70 140,100", "L 125,100 155,100", "L 90,108 120,108", "L 94,115 116,115", "L 98,123 112,123", "L 102,130 108,130", "T BW 124,110"}},
      {1, 13, true, {"P 100,100 85,70 115,70 100,100", "L 85,100 115,100", "L 45,100 85,100", "L 50,108 80,108", "L 54,115 76,115", "L 58,123 72,123", "L 62,130 68,130", "T BW 84,110"}},
      {1, 14, false, {"P 140,100 125,70 155,70 140,100", "L 125,100 155,100", "L 60,108 90,108", "L 64,115 86,115", "L 68,123 82,123", "L 72,130 78,130", "L 90,130 110,70", "L 100,130 120,70", "T KW 124,110"}},
      {1, 15, false, {"L 85,100 115,100", "L 115,100 88,108", "L 88,108 109,108", "L 109,108 94,114", "L 94,114 103,114", "L 103,114 96,118"}},
      {1, 16, false, {"L 85,100 115,100", "L 88,108 112,108", "L 91,115 109,115", "L 94,123 106,123", "L 97,130 103,130"}},
      {1, 17, false, {"L 115,100 85,100", "L 85,100 112,92", "L 112,92 91,92", "L 91,92 106,82", "L 106,82 104,89", "L 106,82 100,80"}},
      {1, 18, false, {"L 115,100 85,100", "L 85,100 112,108", "L 112,108 91,108", "L 91,108 106,118", "L 106,118 104,111", "L 106,118 100,120"}},
      {2, 0, false, {"P 100,100 85,80 115,80 100,100", "L 70,100 130,100", "L 82,105 118,105", "L 94,110 106,110"}},
      {2, 2, false, {"P 100,100 85,80 115,80 100,100", "L 70,100 130,100", "L 82,105 118,105", "L 94,110 106,110", "L 70,100 70,125", "L 76,100 76,125", "L 73,135 67,120", "L 73,135 79,120"}},
      {2, 3, false, {"P 100,100 85,80 115,80 100,100", "L 70,100 130,100", "L 82,105 118,105", "L 94,110 106,110", "L 70,110 70,135", "L 76,110 76,135", "L 73,100 67,115", "L 73,100 79,115"}},
      {2, 4, false, {"G 100,100 85,80 115,80", "L 70,100 130,100", "L 82,105 118,105", "L 94,110 106,110"}},
      {2, 5, false, {"P 100,100 85,70 115,70 100,100", "L 100,70 100,55"}},
      {4, 1, false, {"P 100,100 85,70 115,70 100,100", "L 85,100 115,100", "L 50,108 80,108", "L 54,115 76,115", "L 58,123 72,123", "L 62,130 68,130"}},
      {4, 2, false, {"G 100,100 85,70 115,70", "L 85,100 115,100", "L 50,108 80,108", "L 54,115 76,115", "L 58,123 72,123", "L 62,130 68,130"}},
      {4, 6, false, {"P 100,100 85,70 115,70 100,100", "L 85,100 115,100"}},
      {4, 7, true, {"P 100,100 85,70 115,70 100,100", "L 35,100 115,100", "L 40,108 90,108", "L 47,115 83,115", "L 55,123 75,123", "L 62,130 68,130", "T SW 84,110"}},
      {4, 13, false, {"P 100,100 85,70 115,70 100,100", "L 85,100 115,100", "L 50,108 80,108", "L 54,115 76,115", "L 58,123 72,123", "L 62,130 68,130", "T BW 84,110"}},
      {4, 11, true, {"L 90,85 100,100", "L 100,100 110,85", "L 85,100 115,100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set " + std::to_string(c.Set) + " kind " + std::to_string(c.Kind) +
                 (c.Legend ? " legend" : ""));
    // Fixed text advances keep the label positions independent of the fonts installed on the
    // machine.
    gfx::RecordingDC dc(TRect{0, 0, 500, 500}, 96, gfx::TextMeasure::FixedAdvance);
    so->DrawGW(&dc, nullptr, page, 0, c.Set, c.Kind, 100, 100, c.Legend);
    EXPECT_EQ(Shapes(dc.Recording()), c.Shapes) << dc.Recording().Dump();
  }
}

// Compares selections and colours as well, which Shapes leaves out. No BkColor is written when
// solid sign 1 is selected, but the release writes the background back all the same. The line
// selects its own pen and then puts the outline pen back; only after that does the release restore
// brush, colours and the first pen. TextColor 255 is the red 0x0000FF in decimal.
TEST_F(SignOutLineTest, GroundwaterSignGoldenStream) {
  // the whole stream of a filled sign: pen and brush selected once, lines with pens of their own
  so->SetSolidSingleColor(0x0000FF);
  gfx::RecordingDC dc(TRect{0, 0, 500, 500}, 96, gfx::TextMeasure::FixedAdvance);
  so->DrawGW(&dc, nullptr, page, 0, 1, 4, 100, 100, false);
  EXPECT_EQ(dc.Recording().Dump(),
            "SelectPen style=0 geometric width=1 color=0000FF\n"
            "TextColor 255\n"
            "SelectBrush style=0 color=0000FF\n"
            "PolyPolygon [3] 100,100 85,70 115,70\n"
            "SelectPen style=0 geometric width=1 color=0000FF\n"
            "MoveTo 85 100\n"
            "LineTo 115 100\n"
            "SelectPen style=0 geometric width=1 color=0000FF\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "BkColor 16777215\n"
            "TextColor 0\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n");
}

// The items show what the group receives: L3 is the layer passed to DrawGW and c65280 is the green
// outline colour 0x00FF00 in decimal. Rectangles arrive with their true corners, 85 100 115 102,
// while the device drawing of the same sign records 85,100 116,103.
TEST_F(SignOutLineTest, GroundwaterSignsIntoAnExportGroup) {
  so->ParentStavix = doc.get();
  so->OutLine()->SetColor(0x00FF00);
  struct Case {
    int32_t Kind;
    std::vector<std::string> Items;
  };
  const Case cases[] = {
      {0, {"DreieckHatch L3 100 100 15 30 1", "Dreieck L3 s1 c65280 w10 100 100 15 30 1",
           "Rectangle L3 s1 c65280 w10 85 100 115 102"}},
      {5, {"Dreieck L3 s1 c65280 w10 100 100 15 30 1", "Line L3 s1 c65280 w10 100 70 100 55"}},
      {13, {"Dreieck L3 s1 c65280 w10 140 100 15 30 1", "Line L3 s1 c65280 w10 125 100 155 100",
            "Line L3 s1 c65280 w10 90 108 120 108", "Line L3 s1 c65280 w10 94 115 116 115",
            "Line L3 s1 c65280 w10 98 123 112 123", "Line L3 s1 c65280 w10 102 130 108 130", "Text L3 124 110 BW"}},
  };
  gfx::RecordingDC dc(TRect{0, 0, 500, 500});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    TGrfExpRecorder exp;
    so->DrawGW(&dc, &exp, page, 3, 1, c.Kind, 100, 100, false);
    EXPECT_EQ(exp.Items, c.Items);
  }
  EXPECT_TRUE(dc.Recording().Records.empty()) << dc.Recording().Dump();
}

// The sign colour stays at its default and only the outline is made red, so a label written in the
// sign colour would be caught.
TEST_F(SignOutLineTest, GroundwaterLabelIsWrittenInTheOutlineColour) {
  so->ParentStavix = doc.get();
  so->OutLine()->SetColor(0x0000FF);
  gfx::RecordingDC dc(TRect{0, 0, 500, 500}, 96, gfx::TextMeasure::FixedAdvance);
  so->DrawGW(&dc, nullptr, page, 0, 1, 14, 100, 100, false);
  // Starts at 0, which differs from the expected red, so a label without a preceding TextColor
  // record fails too.
  gfx::TColor text = 0;
  bool written = false;
  for (const gfx::TRecord& r : dc.Recording().Records) {
    // Follows the text colour through the stream, so that at a TextOut record the variable holds
    // the colour in force at that moment.
    if (r.Kind == RecordKind::TextColor) text = gfx::TColor(r.I[0]);
    if (r.Kind == RecordKind::TextOut) {
      written = true;
      EXPECT_EQ(text, 0x0000FFu);
      EXPECT_EQ(ToUtf8(r.Text), "KW");
    }
  }
  // Without this check the test would pass if no label were drawn, because the expectations in the
  // loop would never run.
  EXPECT_TRUE(written);
}

}  // namespace
}  // namespace stavix
