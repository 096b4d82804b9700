/*
 * Drives a graphic element through placement, selection, drags, page and group resizing, drawing
 * and screen buffering, with test doubles as its surroundings. TestElementDocument is both the
 * document and the page that an element asks for layers, projection and repaint areas, and it
 * records what it is told. TestRectElement draws its extent and logs the calls that reach it,
 * while TestSignOutline and RecordingSignFills supply and log the fill. Drawings go to a recording
 * device whose text dump or record count is compared. The sign fills are set globally and point to
 * a test's local object, so they must be reset before that object is gone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestElementGroup.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"

namespace stavix {

// ----------------------------------------------------------------------------- fixtures

// An element whose contour is its extent rectangle; counts the drawings.
class TestRectElement : public TSClass_GraphicElementar {
  STAVIX_CLASS(TestRectElement, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // Declares the placement block that Basic() returns. The plain element base has none, and its
    // Basic() is null, so positions and styles exist only from here on.
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
  // Points to an outline the test owns; null unless a test sets it. The outline has to outlive the
  // drawings made with it.
  IElementSignOutline* GetSignOutLine() const override { return Sign; }
  void DrawObjectContureToDevice(gfx::DeviceContext& dc, const TWO_System& w, TSL_DrawFillOptions) override {
    // Thrown before anything is drawn but after the caller has set up its pens and brushes, which
    // lets a test see whether the device state is put back.
    if (FailDrawing) throw std::runtime_error("contour failed");
    // The extent excludes its right and bottom edge, while the recorded rectangle runs one
    // further: an extent of 100..150 by 100..160 appears in the dumps as "Rectangle 100 100 151
    // 161".
    w.Rectangle(dc, ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom);
  }
  // Keeps the group it was handed, so that a test can tell a drawing into a nested block from one
  // straight into the export group.
  void DrawObjectContureToIO(IGrfExpGroup* parent, TSL_DrawFillOptions) override { IOCalls.push_back({"outline", parent}); }
  void DrawObjectHatchToIO(IGrfExpGroup* parent) override { IOCalls.push_back({"hatch", parent}); }
  // Logs the options and the position as they are at the moment of the call, because callers
  // change both for a while: buffering switches the destination and drag feedback moves the
  // element. The device may be null, in which case the call is counted and nothing is drawn.
  void IntDrawToDevice(gfx::DeviceContext* dc, IGrfExpGroup*, const TWO_System& w, TSL_DrawOptions& opt,
                       const TSL_RenderSettings&) override {
    ++IntDrawCount;
    DestSeen.push_back(opt.OutDest);
    DrawnAt.push_back(TPoint{Basic()->XPos(), Basic()->YPos()});
    FaksSeen.push_back(opt.DrawAsFaks);
    if (dc) w.Rectangle(*dc, ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom);
  }
  IElementSignOutline* Sign = nullptr;
  bool FailDrawing = false;
  int IntDrawCount = 0;
  std::vector<TSL_DestType> DestSeen;
  std::vector<TPoint> DrawnAt;
  std::vector<bool> FaksSeen;
  std::vector<std::pair<std::string, IGrfExpGroup*>> IOCalls;
};
STAVIX_IMPLEMENT_CLASS(TestRectElement, TSClass_GraphicElementar)

// A document with layers 1 (visible), 2 (hidden), 3 (site plan), 4 (not
// printed, not on a quick-view screen, first page only) and a page whose
// projection doubles page units and moves them by 1000.
class TestElementDocument : public TS_Stavix, public IGraphicElementDocument, public IGraphicElementPage {
  STAVIX_CLASS(TestElementDocument, TS_Stavix)
 public:
  void InitRuntimeFields() override {
    layers_ = TS_Stavix::CreateRoot<TSClass_Layers>();
    // Emptied first, so that the list holds just the four layers made below, whatever a new list
    // starts with.
    layers_->FreeAll();
    for (int n = 1; n <= 4; ++n) {
      auto* l = static_cast<TSClass_Layer*>(layers_->AddClassToCollection(TSClass_Layer::StaticClassInfo()));
      l->SetNumber(uint8_t(n));
      l->SetName(u"L" + IntToStr(n));
      l->SetVisible(n != 2);
      l->SetSitePlanLayer(n == 3);
      l->SetNoPrinter(n == 4);
      l->SetNoScreen(n == 4);
      if (n == 4) l->SetPageVisibility(TLayerPageVisibility::sslpvi_FirstPageOnly);
    }
    // Comes after the loop, when all four layers have their number and flags.
    layers_->CreateVisTab();
  }
  TSClass_Layers& Layers() { return *layers_; }

  const TSClass_Layers* GraphicLayerList() const override { return layers_.get(); }
  uint8_t ActLayer() const override { return Act; }
  bool UseAllLayers() const override { return AllLayers; }
  bool IsQuickViewLayout() const override { return QuickView; }
  bool Q4_PrimaryCalc() const override { return false; }
  // The document serves as its own page unless a test puts another one in place. PageOverride is
  // not owned and must stay alive as long as elements ask for the page.
  IGraphicElementPage* GraphicPage() override { return PageOverride ? PageOverride : this; }
  void AddRectToUpdOld(const TRect& r) override { UpdOld.push_back(r); }
  void AddRectToUpdNew(const TRect& r) override { UpdNew.push_back(r); }
  void ClearRectUpdNew() override { UpdNew.clear(); }
  void AddExceptionLines(const std::vector<String>& lines) override {
    Exceptions.insert(Exceptions.end(), lines.begin(), lines.end());
  }
  // Saves no pixels; it notes the area and reports success, so that the element goes on to draw
  // its feedback.
  bool FaksBufferSave(gfx::DeviceContext&, const TRect& area) override {
    FaksCalls.push_back("save " + std::to_string(area.Left) + " " + std::to_string(area.Top) + " " +
                        std::to_string(area.Right) + " " + std::to_string(area.Bottom));
    return true;
  }
  void FaksBufferRestore(gfx::DeviceContext&, TPoint at) override {
    FaksCalls.push_back("restore " + std::to_string(at.X) + " " + std::to_string(at.Y));
  }

  // A linear projection with easy numbers: page position 100 becomes 1000 + 2 * 100 = 1200.
  // Lengths take the scale alone, so a width of 50 becomes 100.
  double GetWX(int32_t x) const override { return 1000 + 2.0 * x; }
  double GetWY(int32_t y) const override { return 1000 + 2.0 * y; }
  double ScaleX() const override { return 2; }
  double ScaleY() const override { return 2; }
  // Returned by reference: the element writes its position record into it and the tests read the
  // same object.
  TSL_ObjPKoord& ObjPosPoint() override { return pos_; }
  int32_t ActiveGraphPage() const override { return ActivePage; }
  int32_t PageCount() const override { return Pages; }

  IGraphicElementPage* PageOverride = nullptr;
  uint8_t Act = 1;
  bool AllLayers = false;
  bool QuickView = false;
  int32_t ActivePage = 1;
  int32_t Pages = 1;
  std::vector<TRect> UpdOld, UpdNew;
  std::vector<String> Exceptions;
  std::vector<std::string> FaksCalls;

 private:
  StavixPtr<TSClass_Layers> layers_;
  TSL_ObjPKoord pos_;
};
STAVIX_IMPLEMENT_CLASS(TestElementDocument, TS_Stavix)

// A collection of elements.
class TestElementList : public TS_Stavix {
  STAVIX_CLASS(TestElementList, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    LoadClassCollection<TSClass_GraphicElementar>();
  }
};
STAVIX_IMPLEMENT_CLASS(TestElementList, TS_Stavix)

// A sign-outline pair with fixed values.
class TestSignOutline : public IElementSignOutline {
 public:
  TElementSignKind SignType() const override { return Kind; }
  int32_t MainSignIndex() const override { return 0; }
  String SignTab() const override { return Tab; }
  void SetSignTab(const String& d) override { Tab = d; }
  gfx::TColor BackColor() const override { return Back; }
  gfx::TColor SignColor() const override { return gfx::clBlack; }
  bool Transparent() const override { return IsTransparent; }
  int32_t PenWidth() const override { return Width; }
  bool HasSolidHatch() const override { return SolidHatch; }
  bool HasVectorSign() const override { return VectorSign; }
  uint8_t OutlineStyle() const override { return Style; }
  // Style 0 gives the null pen, other styles a solid red pen of width 3. Red stands in the low
  // byte of a colour, so the dumps show that pen as color=0000FF.
  gfx::Pen CreateOutlinePen(const TWO_System&) const override {
    return Style == 0 ? gfx::StockNullPen() : gfx::CreatePen(gfx::PenStyle::Solid, 3, gfx::clRed);
  }
  TElementSignKind Kind = TElementSignKind::Vector;
  String Tab = u"STAVDEF";
  gfx::TColor Back = gfx::clWhite;
  bool IsTransparent = false;
  int32_t Width = 0;
  bool SolidHatch = false;
  bool VectorSign = false;
  uint8_t Style = 1;
};

// The sign registry's fills as a recording double.
class RecordingSignFills : public IElementSignFills {
 public:
  // The region lives only during the call: its bounds are kept instead.
  void FillWithHatch(const TElementHatchRequest& r) override {
    Hatches.push_back(r);
    Hatches.back().Region = nullptr;
    // A request without a region is kept as an empty rectangle, so both lists stay the same length
    // and share their index.
    RegionBounds.push_back(r.Region ? r.Region->Bounds() : TRect{});
  }
  // Hands out the tile the test has set; without one it is a default bitmap.
  gfx::TBitmap CreateSignBitmap(const IElementSignOutline&, int32_t, bool, bool) override { return Tile; }
  // The prefix tells the two kinds of library apart in one list, which also keeps the order of
  // loading.
  void LoadSignLib(const String& d) override { Loaded.push_back(u"SGN:" + d); }
  void LoadSymbolLib(const String& d) override { Loaded.push_back(u"SYM:" + d); }
  std::vector<TElementHatchRequest> Hatches;
  std::vector<TRect> RegionBounds;
  std::vector<String> Loaded;
  gfx::TBitmap Tile;
};

namespace {

// Sets up message texts, class tables and a fresh document for a test, and offers helpers for
// elements inside the document, inside a group, or without any surroundings.
class GraphicElementarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddGraphicLayerClasses();
    AddGraphicElementClasses();
    doc_ = TS_Stavix::CreateRoot<TestElementDocument>();
  }
  // A test that installs a local RecordingSignFills leaves a pointer to it behind. Clearing it
  // here keeps the next test from calling an object that no longer exists.
  void TearDown() override { SetElementSignFills(nullptr); }

  // An element at (x, y) of size w × h on layer 1, inside the document (or the group).
  StavixPtr<TestRectElement> Element(int32_t x, int32_t y, int32_t w, int32_t h, TS_Stavix* parent = nullptr) {
    // The parent decides what the element can reach. With the document or a group above it, it
    // finds layers and projection. The caller holds the pointer, and the parent must outlive the
    // element.
    auto e = TS_Stavix::CreateRuntime<TestRectElement>(parent ? parent : doc_.get());
    // Layer 1 is visible and is also the document's active layer, so a new element can be selected
    // and drawn until a test changes that.
    e->Basic()->SetLayer(1);
    e->SetElementPosition(x, y, w, h);
    return e;
  }
  StavixPtr<TestElementGroup> Group() {
    auto g = TS_Stavix::CreateRuntime<TestElementGroup>(doc_.get());
    g->Pages.PageCount = 3;
    return g;
  }
  // Has no parent, therefore no layers, projection or repaint areas. It suits tests of pure
  // arithmetic and of the behaviour without a document.
  static StavixPtr<TestRectElement> Lone(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto e = TS_Stavix::CreateRoot<TestRectElement>();
    e->SetElementPosition(x, y, w, h);
    return e;
  }

  StavixPtr<TestElementDocument> doc_;
};

// ----------------------------------------------------------------------------- placement block

TEST_F(GraphicElementarTest, NewPlacementBlockHasItsDefaultsAndKeepsValuesThroughAStream) {
  auto b = TS_Stavix::CreateRoot<TSClass_GraphicBasic>();
  EXPECT_EQ(b->Ident(), 3);
  EXPECT_EQ(b->Style(), 31);
  // Anchors are bits: 1 left, 2 top, 4 right, 8 bottom. A new block has 1 + 2 = 3, and the 12 set
  // further down is 4 + 8, right and bottom.
  EXPECT_EQ(b->Anchors(), 3);
  EXPECT_EQ(b->AnchorType(), at_LeftTop);
  EXPECT_EQ(b->MinXWide(), -1);
  EXPECT_EQ(b->MinYWide(), -1);
  EXPECT_EQ(b->CoordinateOrigin(), 0);
  EXPECT_FALSE(b->Selected());
  EXPECT_FALSE(b->AnchorDynamic());
  EXPECT_EQ(b->GetUserClassName(), GetMessage(1256));
  EXPECT_EQ(GetStavixClass(109), &TSClass_GraphicBasic::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(110), &TSClass_GraphicElementar::StaticClassInfo());

  b->SetElementRectangle(TElementRectangle{10, 20, 30, 40});
  b->SetMinXWide(5);
  b->SetElementName(u"Kopf");
  b->SetAnchors(12);
  TStavixStream s;
  b->SaveStavixClassToStream(s);
  // Writing leaves the position at the end of the stream, so it goes back to the start before the
  // second block reads.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_GraphicBasic>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->ElementRectangle(), (TElementRectangle{10, 20, 30, 40}));
  EXPECT_EQ(back->MinXWide(), 5);
  EXPECT_EQ(back->MinYWide(), -1);
  EXPECT_EQ(back->ElementName(), u"Kopf");
  EXPECT_EQ(back->AnchorType(), at_RightBottom);
  // Right and bottom are derived from position and size: 10 + 30 = 40 and 20 + 40 = 60.
  EXPECT_EQ(back->XRight(), 40);
  EXPECT_EQ(back->YBottom(), 60);
}

TEST_F(GraphicElementarTest, AnchorsReadAsOnlyTheEightListedTypes) {
  // Indexed by the anchor bits. Two neighbouring sides name a corner (4 + 2 = 6 is right top),
  // three sides name the middle one (1 + 2 + 4 = 7 is top), and all four mean the centre. The
  // remaining combinations, 0 among them, read as left top.
  const TGraphicAnchorType want[16] = {at_LeftTop, at_LeftTop,     at_LeftTop, at_LeftTop, at_LeftTop, at_LeftTop,
                                       at_RightTop, at_Top,        at_LeftTop, at_LeftBottom, at_LeftTop, at_Left,
                                       at_RightBottom, at_Bottom, at_Right,   at_Center};
  for (uint8_t a = 0; a < 16; ++a) EXPECT_EQ(AnchorsToAnchorType(a), want[a]) << int(a);
  EXPECT_EQ(AnchorsToAnchorType(5), at_LeftTop);  // left and right together are no type
  // Goes through the types by number and converts there and back. This holds only while at_LeftTop
  // is the lowest and at_RightBottom the highest of them, so a type added outside that range would
  // not be covered.
  for (int t = at_LeftTop; t <= at_RightBottom; ++t) {
    const auto type = TGraphicAnchorType(t);
    EXPECT_EQ(AnchorsToAnchorType(AnchorTypeToAnchors(type)), type) << t;
  }
  EXPECT_EQ(AnchorTypeToAnchors(at_LeftTop), 3);
}

TEST_F(GraphicElementarTest, OriginTestsAndAxisParts) {
  struct Case {
    uint8_t origin;
    const char* x;  // L, R, C or -
    const char* y;  // T, B, C or -
    uint8_t onlyX, onlyY;
  };
  // Origins 0 to 8 form a grid, with the column in origin % 3 and the row in origin / 3: 5 is
  // right and centre. 9 to 14 fix one axis only, and 255 fixes neither.
  const Case cases[] = {{0, "L", "T", 11, 13}, {1, "C", "T", 9, 13},  {2, "R", "T", 12, 13}, {3, "L", "C", 11, 10},
                        {4, "C", "C", 9, 10},  {5, "R", "C", 12, 10}, {6, "L", "B", 11, 14}, {7, "C", "B", 9, 14},
                        {8, "R", "B", 12, 14}, {9, "C", "-", 9, 255}, {10, "-", "C", 255, 10}, {11, "L", "-", 11, 255},
                        {12, "R", "-", 12, 255}, {13, "-", "T", 255, 13}, {14, "-", "B", 255, 14}, {255, "-", "-", 255, 255}};
  for (const Case& c : cases) {
    const std::string x = OriginIsLeft(c.origin) ? "L" : OriginIsRight(c.origin) ? "R" : OriginIsCenterX(c.origin) ? "C" : "-";
    const std::string y = OriginIsTop(c.origin) ? "T" : OriginIsBottom(c.origin) ? "B" : OriginIsCenterY(c.origin) ? "C" : "-";
    EXPECT_EQ(x, c.x) << int(c.origin);
    EXPECT_EQ(y, c.y) << int(c.origin);
    // Taking away the vertical part leaves a code for the horizontal one alone: 5 (right, centre)
    // becomes 12 (right). Taking away the horizontal part turns the same 5 into 10 (centre). Where
    // the axis was not set, 255 comes back.
    EXPECT_EQ(RemoveOriginY(c.origin), c.onlyX) << int(c.origin);
    EXPECT_EQ(RemoveOriginX(c.origin), c.onlyY) << int(c.origin);
  }
}

TEST_F(GraphicElementarTest, FixedAxesClearOnlyTheirMoveAndScaleBits) {
  auto e = Lone(0, 0, 10, 10);
  e->SetFixedVertical(true);
  EXPECT_TRUE(e->FixedVertical());
  EXPECT_FALSE(e->FixedHorizontal());
  // Style bits 4 and 16 allow vertical moving and scaling, 2 and 8 the horizontal pair. Fixing the
  // vertical axis leaves 31 - 20 = 11, and fixing both leaves 1, a bit that belongs to neither
  // axis.
  EXPECT_EQ(e->Basic()->Style(), 31 & ~(4 | 16));
  e->SetFixedHorizontal(true);
  EXPECT_EQ(e->Basic()->Style(), 1);
  e->SetFixedVertical(false);
  e->SetFixedHorizontal(false);
  EXPECT_EQ(e->Basic()->Style(), 31);
}

TEST_F(GraphicElementarTest, ExtentRealWorldValuesAndDefaultsWithoutSurroundings) {
  auto e = Element(100, 200, 50, 60);
  // Right and bottom follow from position plus size: 100 + 50 and 200 + 60.
  EXPECT_EQ(e->ExtR, (TRect{100, 200, 150, 260}));
  EXPECT_EQ(e->ScreenRefreshRectangle, e->ExtR);
  // 1000 + 2 * 100 = 1200 from the document's projection; the width below is 2 * 50 = 100, without
  // the offset of 1000.
  EXPECT_DOUBLE_EQ(e->Basic()->RXPos(), 1200);
  EXPECT_DOUBLE_EQ(e->Basic()->RYPos(), 1400);
  EXPECT_DOUBLE_EQ(e->Basic()->RXWide(), 100);
  EXPECT_DOUBLE_EQ(e->Basic()->RYWide(), 120);
  EXPECT_EQ(e->GetPageC(), 1);

  // Outside a document: no real-world values, no work layer, no repaint areas.
  auto lone = Lone(100, 200, 50, 60);
  EXPECT_DOUBLE_EQ(lone->Basic()->RXPos(), 0);
  EXPECT_DOUBLE_EQ(lone->Basic()->RYWide(), 0);
  EXPECT_FALSE(lone->ElementInWorkLayer());
  EXPECT_FALSE(lone->InPrimaryCalc());
  lone->MoveBy(5, 5);
  EXPECT_EQ(lone->ExtR, (TRect{105, 205, 155, 265}));
  int32_t n = -1;
  EXPECT_EQ(lone->GetLayerName(n), u"");

  TSL_ProblemInfo problem;
  // Filled with old text to show that the call overwrites the record rather than adding to it.
  problem.TheProblemStr = u"old";
  lone->GetProblemInfo(problem);
  EXPECT_EQ(problem.TheProblem, 1180);
  EXPECT_EQ(problem.TheLoesung, 0);
  EXPECT_EQ(problem.TheProblemStr, u"");

  // The element base itself declares no placement block and changes nothing.
  auto bare = TS_Stavix::CreateRoot<TSClass_GraphicElementar>();
  // Without a placement block the calls below have to return quietly instead of reading through
  // the null pointer.
  EXPECT_EQ(bare->Basic(), nullptr);
  bare->MoveBy(1, 1);
  bare->SetExtention();
  EXPECT_EQ(bare->ExtR, (TRect{}));
}

// ----------------------------------------------------------------------------- selection and hits

TEST_F(GraphicElementarTest, HitTestIncludesLeftTopAndExcludesRightBottom) {
  auto e = Element(100, 100, 50, 40);
  struct Case {
    TPoint p;
    bool hit;
  };
  // The extent is 100..150 by 100..140 with right and bottom excluded, so 149, 139 is the last
  // point inside, while x = 150 or y = 140 misses.
  const Case cases[] = {{{100, 100}, true}, {{149, 139}, true}, {{150, 100}, false}, {{100, 140}, false},
                        {{99, 120}, false}};
  for (const Case& c : cases) EXPECT_EQ(e->IsSelectableOnPoint(c.p, 0), c.hit) << c.p.X << "," << c.p.Y;
  e->Basic()->AddStyle(gsb_NotSelectable);
  EXPECT_FALSE(e->IsSelectableOnPoint(TPoint{110, 110}, 0));
  e->Basic()->RemoveStyle(gsb_NotSelectable);
  // Only in the active layer, or in any visible one with all layers on.
  e->Basic()->SetLayer(4);
  // Layer 4 is visible but not the active layer 1, so the point misses until all layers are
  // switched on.
  EXPECT_FALSE(e->IsSelectableOnPoint(TPoint{110, 110}, 0));
  doc_->AllLayers = true;
  EXPECT_TRUE(e->IsSelectableOnPoint(TPoint{110, 110}, 0));
  e->Basic()->SetLayer(3);  // a site-plan layer is never worked on
  EXPECT_FALSE(e->IsSelectableOnPoint(TPoint{110, 110}, 0));
}

TEST_F(GraphicElementarTest, SelectionHandlesAreInvertedOnceAndNotOnASitePlanLayer) {
  auto e = Element(100, 100, 50, 40);
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  e->SetSelection(&dc, &page, 1, false, true);
  const std::string first = dc.Recording().Dump();
  // The element is selected already, so the second call may draw nothing: drawing by inversion a
  // second time would wipe the handles off the screen.
  e->SetSelection(&dc, &page, 1, false, true);
  EXPECT_EQ(dc.Recording().Dump(), first);
  EXPECT_TRUE(e->Basic()->Selected());
  // Four handles of 7 by 7, from 3 before a corner to 4 after it: the corner at 100 gives 97..104
  // and the one at 150 gives 147..154. Raster operation 10 combines with the background so that a
  // repeated drawing restores it. Afterwards pen, brush and operation 13, plain copying, are put
  // back in reverse order.
  EXPECT_EQ(first,
            "Rop2 10\n"
            "SelectBrush style=0 color=C0C0C0\n"
            "SelectPen style=0 cosmetic width=0 color=C0C0C0\n"
            "Rectangle 97 97 104 104\n"
            "Rectangle 147 97 154 104\n"
            "Rectangle 97 137 104 144\n"
            "Rectangle 147 137 154 144\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "Rop2 13\n");
  // Deselecting inverts once more.
  e->SetSelection(&dc, &page, 1, false, false);
  EXPECT_FALSE(e->Basic()->Selected());
  // A drawing of the handles makes ten records. Selecting and deselecting make twenty, the
  // repeated selection in between none.
  EXPECT_EQ(dc.Recording().Records.size(), 20u);
  // Another layer without all layers: nothing.
  e->SetSelection(&dc, &page, 2, false, true);
  EXPECT_FALSE(e->Basic()->Selected());

  auto site = Element(0, 0, 10, 10);
  site->Basic()->SetLayer(3);
  // Layer 3 is named explicitly here and still the element stays unselected, because it is a
  // site-plan layer. With null for the device only the state could change.
  site->SetSelection(nullptr, nullptr, 3, false, true);
  EXPECT_FALSE(site->Basic()->Selected());
  // Sets the flag directly, without the layer test that SetSelection makes.
  site->SetSelectionFlag(true);
  EXPECT_TRUE(site->Basic()->Selected());

  // A fixed element shows the fixed colour.
  e->Basic()->AddStyle(gsb_Fixed);
  EXPECT_EQ(e->GetSelectionColor(), SelectionColorFixed);
  // The alternate colour is remembered, but a fixed element answers with the fixed variant of it.
  e->SetSelectionColor(SelectionColorAlternate);
  EXPECT_EQ(e->GetSelectionColor(), SelectionColorAlternateFixed);

  std::vector<TSClass_GraphicElementar*> holder;
  // The element lies on layer 3, so it does not count for layer 1 until all layers are asked for.
  // Elements that count are also appended to the holder.
  EXPECT_EQ(site->CountSelected(1, false, holder), 0);
  EXPECT_EQ(site->CountSelected(1, true, holder), 1);
  ASSERT_EQ(holder.size(), 1u);
  EXPECT_EQ(holder[0], site.get());
}

TEST_F(GraphicElementarTest, ClipboardTakesSelectedElementsOrAllOfVisibleLayers) {
  auto shown = Element(10, 20, 30, 40);
  auto hidden = Element(0, 0, 5, 5);
  hidden->Basic()->SetLayer(2);
  hidden->Basic()->SetSelected(true);
  auto list = TS_Stavix::CreateRoot<TestElementList>();
  // With false, the selection decides: the unselected element on the visible layer is left out and
  // the selected one is taken, although its layer is hidden.
  shown->DoCopyToClipBoard(false, *list);
  hidden->DoCopyToClipBoard(false, *list);
  ASSERT_EQ(list->Count(), 1);
  // With true, layer visibility decides instead: the element on layer 1 is added, and the selected
  // one on the hidden layer 2 is not.
  shown->DoCopyToClipBoard(true, *list);
  hidden->DoCopyToClipBoard(true, *list);
  ASSERT_EQ(list->Count(), 2);
  auto* copy = dynamic_cast<TestRectElement*>(list->ObjectAt(1));
  ASSERT_NE(copy, nullptr);
  // The list receives an object of its own with the list as parent, so later changes to the
  // original do not reach the clipboard.
  EXPECT_NE(copy, shown.get());
  EXPECT_EQ(copy->ParentStavix, list.get());
  EXPECT_EQ(copy->ElementRectangle(), (TElementRectangle{10, 20, 30, 40}));
}

TEST_F(GraphicElementarTest, ElementsAndPlacementBlocksOfferNothingToPasteOrInsert) {
  auto list = TS_Stavix::CreateRoot<TestElementList>();
  auto* listed = static_cast<TestRectElement*>(list->AddClassToCollection(TestRectElement::StaticClassInfo()));
  auto lone = Lone(0, 0, 10, 10);
  const TS_Stavix* objects[] = {listed, listed->Basic(), lone.get(), lone->Basic()};
  for (const TS_Stavix* o : objects) {
    TTS_ClipboardInfo info;
    // An option is set beforehand, so the 0 expected below shows that the call clears it and does
    // not merely leave the record alone.
    info.ClipboardInfo = ClipOption(tclpo_AddItems);
    o->GetClipboardInfo(&o->ClassInfo(), info);
    EXPECT_EQ(info.ClipboardInfo, 0) << ToUtf8(o->GetUserClassName());
  }
}

TEST_F(GraphicElementarTest, SelectionOutlineLeavesOutCornersTakenByPositionAndAnchorPoints) {
  auto e = Element(100, 100, 50, 40);
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  // Of the four corners, (100, 100) is taken by the position point and (150, 140) by an anchor
  // point, which leaves two handles. The point (-1, 140) shares only its y with the lower left
  // corner, so that corner is still drawn. Half the handle size is 2: 148..153 around 150.
  e->SelectionOutline(dc, page, 2, TPoint{100, 100}, {TPoint{150, 140}, TPoint{-1, 140}});
  EXPECT_EQ(dc.Recording().Dump(), "Rectangle 148 98 153 103\nRectangle 98 138 103 143\n");
}

TEST_F(GraphicElementarTest, PointerSnapsToTheFirstCornerWithinTheSnapDistance) {
  auto e = Element(100, 100, 50, 40);
  struct Case {
    TPoint mouse;
    bool snaps;
    TPoint corner;
  };
  // The distance is measured for x and y apart and may be 20 at most: (170, 80) is 20 away from
  // the corner (150, 100) on both axes and snaps, while x = 171 is 21 away and does not. Where
  // several corners are near enough, the top ones win: (80, 120) is as close to (100, 140) as to
  // (100, 100).
  const Case cases[] = {{{170, 80}, true, {150, 100}},   {{171, 100}, false, {}},       {{80, 120}, true, {100, 100}},
                        {{130, 120}, true, {150, 100}},  {{150, 160}, true, {150, 140}}, {{100, 161}, false, {}}};
  for (const Case& c : cases) {
    TPoint s{-7, -7};
    EXPECT_EQ(e->SnapPoint(nullptr, c.mouse, s), c.snaps) << c.mouse.X << "," << c.mouse.Y;
    if (c.snaps) {
      EXPECT_EQ(s.X, c.corner.X);
      EXPECT_EQ(s.Y, c.corner.Y);
    }
  }
}

// ----------------------------------------------------------------------------- drags

TEST_F(GraphicElementarTest, CheckByXByYAppliesPermissionsShiftAndMinimumSizes) {
  // The drag offsets come in byX, byY and are corrected in place. Corner 0 moves the whole
  // element, 1 is top left, 2 top right, 3 bottom left and 4 bottom right.
  struct Case {
    const char* what;
    uint16_t style;
    int32_t minX, minY;
    uint8_t corner;
    bool shift;
    int32_t byX, byY;
    int32_t wantX, wantY;
  };
  // The element is 100 by 60 at (100, 100). Shift makes a square of the smaller new side: 120 by
  // 90 becomes 90, so x changes by -10. For the top left corner, 80 by 30 becomes 30, so the left
  // edge moves by 70. A minimum width of 80 cuts -40 to -20. With a minimum width set, a minimum
  // height of -1 is used as a number: 60 - 61 = -1. A corner drag needs both the move and the
  // scale bit of an axis.
  const Case cases[] = {
      {"move", 31, -1, -1, 0, false, 7, -9, 7, -9},
      {"fixed move", 31 | 32, -1, -1, 0, false, 7, -9, 0, 0},
      {"fixed corner", 31 | 32, -1, -1, 4, false, 7, -9, 0, 0},
      {"may move but not scale h", 31 & ~8, -1, -1, 4, false, 7, 9, 0, 9},
      {"may move but not scale h, a move", 31 & ~8, -1, -1, 0, false, 7, 9, 7, 9},
      {"may scale but not move v", 31 & ~4, -1, -1, 3, false, 7, 9, 7, 0},
      {"shift bottom right", 31, -1, -1, 4, true, 20, 30, -10, 30},
      {"shift top left", 31, -1, -1, 1, true, 20, 30, 70, 30},
      {"shift move unchanged", 31, -1, -1, 0, true, 20, 30, 20, 30},
      {"min width right", 31, 80, 50, 4, false, -40, -20, -20, -10},
      {"min width left", 31, 80, 50, 1, false, 40, 20, 20, 10},
      {"min y -1 still applies", 31, 80, -1, 2, false, 0, 100, 0, 61},
      {"min x -1 switches both off", 31, -1, 50, 4, false, -90, -50, -90, -50},
  };
  for (const Case& c : cases) {
    auto e = Lone(100, 100, 100, 60);
    e->Basic()->SetStyle(c.style);
    e->Basic()->SetMinXWide(c.minX);
    e->Basic()->SetMinYWide(c.minY);
    int32_t bx = c.byX, by = c.byY;
    e->CheckByXByY(c.corner, false, c.shift, 2, bx, by);
    EXPECT_EQ(bx, c.wantX) << c.what;
    EXPECT_EQ(by, c.wantY) << c.what;
  }
}

TEST_F(GraphicElementarTest, DragsInsideAGroupStayInsideIt) {
  auto g = Group();
  g->Extent = TRect{50, 50, 300, 300};
  auto e = Element(100, 100, 100, 100, g.get());
  struct Case {
    uint8_t corner;
    int32_t byX, byY, wantX, wantY;
  };
  // The group spans 50..300 and the element 100..200 on both axes, so there is room for 50 to the
  // left or top and 100 to the right or bottom. Larger drags are cut to these values, for a move
  // as well as for a corner.
  const Case cases[] = {{0, -80, -80, -50, -50}, {0, 150, 150, 100, 100}, {4, 150, 150, 100, 100},
                        {1, -80, -80, -50, -50}, {2, 150, -80, 100, -50}, {3, -80, 150, -50, 100}};
  for (const Case& c : cases) {
    int32_t bx = c.byX, by = c.byY;
    e->CheckByXByY(c.corner, false, false, 2, bx, by);
    EXPECT_EQ(bx, c.wantX) << int(c.corner);
    EXPECT_EQ(by, c.wantY) << int(c.corner);
  }
}

TEST_F(GraphicElementarTest, EllipseRulesAnswerTheNewFullSize) {
  struct Case {
    uint8_t corner;
    bool shift;
    int32_t minX, byX, byY, wantX, wantY;
  };
  // For a corner, the values come back as the new full width and height and not as offsets, so
  // callers must not add them to the old size. Dragging corner 4 of a 100 by 60 ellipse by (10, 5)
  // gives 100 + 2 * 10 = 120 and 60 + 2 * 5 = 70. Corner 1 subtracts instead. A move, corner 0,
  // keeps its offsets.
  const Case cases[] = {
      {4, false, -1, 10, 5, 120, 70},   // centre stays: twice the offsets
      {1, false, -1, 10, 5, 80, 50},
      {4, true, -1, 20, 30, 120, 120},  // a square of the smaller side
      {4, false, 90, 0, -2, 100, 56},   // no minimum for y unless set: just the size
      {4, false, 110, 1, 0, 110, 60},
      {4, false, -1, -51, 0, -2, 60},   // below World2 with its sign
      {0, false, -1, 3, 4, 3, 4},
  };
  for (const Case& c : cases) {
    auto e = Lone(200, 200, 100, 60);
    e->Basic()->SetMinXWide(c.minX);
    int32_t bx = c.byX, by = c.byY;
    e->CheckByXByYEllipse(c.corner, false, c.shift, 2, bx, by);
    EXPECT_EQ(bx, c.wantX) << int(c.corner) << " " << c.byX;
    EXPECT_EQ(by, c.wantY) << int(c.corner) << " " << c.byX;
  }
}

TEST_F(GraphicElementarTest, CornerMovesTurnOverAndKeepTheMinimumSize) {
  struct Case {
    uint8_t corner;
    int32_t byX, byY, world2;
    TElementRectangle want;
  };
  // Starts from 50 by 60 at (100, 100). Corner 4 dragged by -80 would give a width of -30, so the
  // element is turned over and runs from 70 to 100. Corner 1 dragged down by 100 puts the top at
  // 200, below the bottom at 160, which gives y = 160 and a height of 40. Corner 9 does not exist
  // and changes nothing.
  const Case cases[] = {
      {4, -80, 0, 2, {70, 100, 30, 60}},   // turned over at the fixed left edge
      {4, -49, 0, 2, {100, 100, 2, 60}},   // a width of 1 becomes World2
      {1, 10, 20, 2, {110, 120, 40, 40}},
      {2, 10, 20, 2, {100, 120, 60, 40}},
      {3, 10, 20, 2, {110, 100, 40, 80}},
      {1, 0, 100, 2, {100, 160, 50, 40}},  // top edge dragged below the bottom
      {9, 10, 10, 2, {100, 100, 50, 60}},
  };
  for (const Case& c : cases) {
    auto e = Element(100, 100, 50, 60);
    // Emptied after the element has been placed, so that the lists hold just what the corner move
    // reports.
    doc_->UpdOld.clear();
    doc_->UpdNew.clear();
    e->CornerMove(nullptr, c.corner, false, c.byX, c.byY, c.world2);
    EXPECT_EQ(e->ElementRectangle(), c.want) << int(c.corner) << " " << c.byX << "," << c.byY;
    EXPECT_EQ(e->ExtR.Left, c.want.XPos);
    // One old and one new area are marked, even when the rectangle stays the same. The old one has
    // to be taken before the change, or the former place would not be repainted.
    ASSERT_EQ(doc_->UpdOld.size(), 1u);
    EXPECT_EQ(doc_->UpdOld[0], (TRect{100, 100, 150, 160}));
    ASSERT_EQ(doc_->UpdNew.size(), 1u);
    EXPECT_EQ(doc_->UpdNew[0], e->ExtR);
    // The real-world values must follow the page units after the drag; the projection doubles
    // them.
    EXPECT_DOUBLE_EQ(e->Basic()->RXWide(), 2.0 * c.want.XWide);
  }
}

TEST_F(GraphicElementarTest, MoveByReportsToTheGroupUnlessAlreadyMovedVertically) {
  auto g = Group();
  auto e = Element(100, 100, 50, 60, g.get());
  e->MoveBy(10, 20);
  EXPECT_EQ(e->ElementRectangle(), (TElementRectangle{110, 120, 50, 60}));
  // The group is told about the move so that it can adjust itself to its members.
  ASSERT_EQ(g->Updates.size(), 1u);
  EXPECT_EQ(g->Updates[0], SLPU_Move);
  e->WasVertMoved = true;
  // While WasVertMoved is set, x still moves (110 to 120) but y stays at 120, and the group gets
  // no second report.
  e->MoveBy(10, 20);
  EXPECT_EQ(e->ElementRectangle(), (TElementRectangle{120, 120, 50, 60}));
  EXPECT_EQ(g->Updates.size(), 1u);
  e->ResetMoveStatus();
  // A group that is updating already gets no report, since its own update may be what moves the
  // element. The move itself still takes place, from y = 120 to 125.
  g->InUpdate = true;
  e->MoveBy(0, 5);
  EXPECT_EQ(e->Basic()->YPos(), 125);
  EXPECT_EQ(g->Updates.size(), 1u);
}

TEST_F(GraphicElementarTest, DragFeedbackRectanglesAndErrorOutline) {
  auto e = Element(100, 100, 50, 60);
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  // Corner 0 shifts the whole rectangle and corners 1 to 4 shift just their two edges. Corner 5
  // leaves no line, so six calls make five rectangles. The first is 100 + 10, 100 - 5, 150 + 10 +
  // 1 and 160 - 5 + 1.
  for (uint8_t corner = 0; corner <= 5; ++corner) e->DrawFaks(dc, fm_draw, page, corner, 10, -5);
  EXPECT_EQ(dc.Recording().Dump(),
            "Rectangle 110 95 161 156\n"
            "Rectangle 110 95 151 161\n"
            "Rectangle 100 95 161 161\n"
            "Rectangle 110 100 151 156\n"
            "Rectangle 100 100 161 156\n");
  gfx::RecordingDC err(TRect{0, 0, 2100, 2970});
  e->DrawErrorFaks(err, page, gfx::clRed);
  // A dotted red pen (style 2) and a hollow brush (style 1) leave the element under the outline
  // visible. Brush and pen are put back afterwards.
  EXPECT_EQ(err.Recording().Dump(),
            "SelectPen style=2 cosmetic width=1 color=0000FF\n"
            "SelectBrush style=1 color=FFFFFF\n"
            "Rectangle 100 100 151 161\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n");
}

TEST_F(GraphicElementarTest, BufferedFeedbackDrawsTheElementAtTheOffsetAndPutsTheAreaBack) {
  auto e = Element(100, 100, 50, 60);
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  e->DrawFaksXYBuffered(dc, fm_draw, page, 10, -5);
  // Erasing puts the saved area back and draws nothing, so it depends on the fm_draw call before
  // it with the same offset.
  e->DrawFaksXYBuffered(dc, fm_erase, page, 10, -5);
  EXPECT_EQ(doc_->FaksCalls, (std::vector<std::string>{"save 110 95 160 155", "restore 110 95"}));
  ASSERT_EQ(e->DrawnAt.size(), 1u);
  // The element really is moved to the offset while it draws. The position seen then is 110, 95,
  // and the original rectangle must be back once the call returns.
  EXPECT_EQ(e->DrawnAt[0].X, 110);
  EXPECT_EQ(e->DrawnAt[0].Y, 95);
  EXPECT_TRUE(e->FaksSeen[0]);
  EXPECT_EQ(e->ElementRectangle(), (TElementRectangle{100, 100, 50, 60}));
  EXPECT_EQ(dc.GetROP2(), gfx::Rop2::CopyPen);
}

TEST_F(GraphicElementarTest, GraphicPageGivesRealWorldValuesAndThePositionRecord) {
  AddGraphicPageClasses();
  auto gp = TS_Stavix::CreateRoot<TSClass_GraphicPage>();
  TSClass_ProjectionParams* proj = gp->ProjectionParams();
  proj->SetWorldPosX(500);
  proj->SetWorldPosY(700);
  // Two different scales show an exchange of the axes: a width of 40 gives 40 * 0.5 = 20 and a
  // height of 80 gives 80 * 0.25 = 20.
  proj->SetScaleX(0.5);
  proj->SetScaleY(0.25);
  gp->ActiveGraphPage = 2;
  gp->PageInformation.PageCount = 3;
  // Wraps the real page in the interface an element asks for. The access object is declared before
  // the element and therefore outlives it.
  TGraphicPageElementAccess access(*gp);
  doc_->PageOverride = &access;
  auto e = Element(100, 200, 40, 80);
  EXPECT_DOUBLE_EQ(e->Basic()->RXPos(), gp->GetWX(100));
  EXPECT_DOUBLE_EQ(e->Basic()->RYPos(), gp->GetWY(200));
  EXPECT_DOUBLE_EQ(e->Basic()->RXWide(), 20);
  EXPECT_DOUBLE_EQ(e->Basic()->RYWide(), 20);
  e->SetPosPoint(2, 4, 10, 20);
  // Corner 4 adds the drag to the size: 40 + 10 = 50, and the height (80 + 20) * 0.25 = 25 in
  // real-world units.
  EXPECT_EQ(gp->ObjPosPoint.ObjPointX2, 50);
  EXPECT_DOUBLE_EQ(gp->ObjPosPoint.ObjPointWY2, 25);
  EXPECT_EQ(access.ActiveGraphPage(), 2);
  EXPECT_EQ(access.PageCount(), 3);
}

TEST_F(GraphicElementarTest, PositionRecordFollowsTheDrag) {
  auto e = Element(100, 100, 50, 60);
  // Corner 1 moves the left and top edge: the position becomes 110, 120 and the size 50 - 10 = 40
  // and 60 - 20 = 40. The element itself is not changed, as the next call with the current values
  // shows.
  e->SetPosPoint(2, 1, 10, 20);
  const TSL_ObjPKoord& p = doc_->ObjPosPoint();
  EXPECT_EQ(p.ObjPointType, PPT_Rect);
  EXPECT_EQ(p.ObjFixed, 0);
  EXPECT_EQ(p.ObjPointX1, 110);
  EXPECT_EQ(p.ObjPointY1, 120);
  EXPECT_EQ(p.ObjPointX2, 40);
  EXPECT_EQ(p.ObjPointY2, 40);
  // Position with offset, 1000 + 2 * 110 = 1220; size with the scale alone, 2 * 40 = 80.
  EXPECT_DOUBLE_EQ(p.ObjPointWX1, 1220);
  EXPECT_DOUBLE_EQ(p.ObjPointWY2, 80);
  e->SetPosPoint(1, 1, 10, 20);  // not a drag: the current values
  EXPECT_EQ(p.ObjPointX1, 100);
  EXPECT_EQ(p.ObjPointX2, 50);
  // The ellipse version takes the new full size, the form in which CheckByXByYEllipse returns it,
  // and not an offset.
  e->SetPosPointEllipse(2, 4, 80, 90);
  EXPECT_EQ(p.ObjPointX1, 100);
  EXPECT_EQ(p.ObjPointX2, 80);
  EXPECT_EQ(p.ObjPointY2, 90);
}

// ----------------------------------------------------------------------------- page size and group size

TEST_F(GraphicElementarTest, PageSizeChangesFollowAnchorsAndOrigin) {
  struct Case {
    uint8_t anchors, origin;
    int32_t dx, dy;
    TElementRectangle want;
  };
  // The two axes are handled apart. An axis anchored on both sides is stretched: 7 holds left and
  // right, so the width grows from 50 to 90. Otherwise the element moves by the whole change for a
  // right or bottom origin and by half for a centred one. Right anchors with a left origin follow
  // the whole change too. In the last row x follows by 40, while y is stretched by 30 in spite of
  // its centred origin.
  const Case cases[] = {
      {3, 4, -3, 0, {99, 200, 50, 60}},    // centre: half the change, toward zero
      {3, 0, 40, 40, {100, 200, 50, 60}},
      {3, 8, 40, 30, {140, 230, 50, 60}},
      {6, 0, 40, 30, {140, 200, 50, 60}},  // right edge follows
      {6, 1, 40, 30, {120, 200, 50, 60}},
      {7, 0, 40, 30, {100, 200, 90, 60}},  // stretched
      {12, 0, 40, 30, {140, 230, 50, 60}},
      {15, 0, 40, 30, {100, 200, 90, 90}},
      {11, 5, 40, 30, {140, 200, 50, 90}},
  };
  for (const Case& c : cases) {
    auto e = Element(100, 200, 50, 60);
    e->Basic()->SetAnchors(c.anchors);
    e->Basic()->SetCoordinateOrigin(c.origin);
    e->PageSizeChanged(2100, 2970, 2100 + c.dx, 2970 + c.dy);
    EXPECT_EQ(e->ElementRectangle(), c.want) << int(c.anchors) << "/" << int(c.origin);
    EXPECT_EQ(e->ExtR.Left, c.want.XPos);
  }
}

TEST_F(GraphicElementarTest, DynamicAnchorsScaleWithThePage) {
  // Dynamic anchors scale the anchored edge with the page instead of keeping its distance. For 12
  // the right edge goes from 150 to 300 and the width stays, so x = 250. For 15 both edges scale
  // and the size doubles. Without anchors the element moves by half the growth: 100 + 2100 / 2 =
  // 1150.
  struct Case {
    uint8_t anchors;
    TElementRectangle want;
  };
  // The page doubles in both directions.
  const Case cases[] = {{3, {200, 400, 50, 60}}, {15, {200, 400, 100, 120}}, {12, {250, 460, 50, 60}},
                        {0, {1150, 1685, 50, 60}}};
  for (const Case& c : cases) {
    auto e = Element(100, 200, 50, 60);
    e->Basic()->SetAnchors(c.anchors);
    e->Basic()->SetAnchorDynamic(true);
    e->PageSizeChanged(2100, 2970, 4200, 5940);
    EXPECT_EQ(e->ElementRectangle(), c.want) << int(c.anchors);
  }
  // A page side of 0 gives no proportion: the element stays.
  auto e = Element(100, 200, 50, 60);
  e->Basic()->SetAnchorDynamic(true);
  e->PageSizeChanged(0, 0, 100, 100);
  EXPECT_EQ(e->ElementRectangle(), (TElementRectangle{100, 200, 50, 60}));
}

TEST_F(GraphicElementarTest, PageSizeCanChangeRefusesWhatAnchorsCannotFollow) {
  // Left anchors need the right edge at 1500 to stay on the page. Left and right together need a
  // width above 0: shrinking by 499 leaves 1, shrinking by 500 leaves nothing. Right anchors alone
  // need x above 0, so 2100 may go down to 1101 but not to 1100. The vertical rows repeat this for
  // 2970, and without anchors nothing is tested.
  struct Case {
    uint8_t anchors;
    int32_t newX, newY;
    bool ok;
  };
  // Element at (1000, 1000), 500 × 500 on a 2100 × 2970 page.
  const Case cases[] = {
      {1, 1499, 2970, false}, {1, 1500, 2970, true}, {5, 1601, 2970, true}, {5, 1600, 2970, false},
      {4, 1101, 2970, true},  {4, 1100, 2970, false}, {2, 2100, 1499, false}, {2, 2100, 1500, true},
      {10, 2100, 2471, true}, {10, 2100, 2470, false}, {8, 2100, 1971, true}, {8, 2100, 1970, false},
      {0, 10, 10, true},
  };
  for (const Case& c : cases) {
    auto e = Element(1000, 1000, 500, 500);
    e->Basic()->SetAnchors(c.anchors);
    EXPECT_EQ(e->PageSizeCanChange(2100, 2970, c.newX, c.newY), c.ok)
        << int(c.anchors) << " " << c.newX << "x" << c.newY;
  }
  auto e = Element(1000, 1000, 500, 500);
  e->Basic()->SetAnchors(1);
  e->Basic()->SetLayer(3);  // site plan: always
  EXPECT_TRUE(e->PageSizeCanChange(2100, 2970, 10, 10));
}

TEST_F(GraphicElementarTest, GroupResizeScalesPositionsAndRespectsPermissions) {
  auto g = Group();
  g->Extent = TRect{100, 100, 300, 200};
  auto e = Element(150, 120, 40, 30, g.get());
  // The group's width goes from 200 to 400 and its height from 100 to 200. Distances from its
  // corner double: x = 100 + 50 * 2 = 200, y = 100 + 20 * 2 = 140, and the size becomes 80 by 60.
  e->ScaleToNewGroupSize(TRect{100, 100, 500, 300});
  EXPECT_EQ(e->ElementRectangle(), (TElementRectangle{200, 140, 80, 60}));

  auto fixedW = Element(150, 120, 40, 30, g.get());
  fixedW->Basic()->RemoveStyle(gsb_ScaleH);
  // Without the permission to scale horizontally the position still follows the group, but the
  // width stays 40.
  fixedW->ScaleToNewGroupSize(TRect{100, 100, 500, 200});
  EXPECT_EQ(fixedW->ElementRectangle(), (TElementRectangle{200, 120, 40, 30}));

  // Pushed back inside the new right edge; the minimum size holds.
  auto edge = Element(260, 120, 40, 30, g.get());
  edge->Basic()->SetMinXWide(35);
  // The factor 0.5 gives x = 180 and a width of 20, which the minimum raises to 35. 180 + 35 would
  // pass the new right edge at 200, so x goes back to 165. The minimum therefore has to be applied
  // before the element is pushed inside.
  edge->ScaleToNewGroupSize(TRect{100, 100, 200, 200});
  EXPECT_EQ(edge->ElementRectangle(), (TElementRectangle{165, 120, 35, 30}));

  auto ell = Element(150, 120, 40, 30, g.get());
  ell->ScaleToNewGroupSizeEllipse(TRect{100, 100, 200, 150});
  EXPECT_EQ(ell->ElementRectangle(), (TElementRectangle{125, 110, 20, 15}));

  auto lone = Lone(150, 120, 40, 30);
  // Without a group there is no old extent to scale from, so nothing changes.
  lone->ScaleToNewGroupSize(TRect{0, 0, 10, 10});
  EXPECT_EQ(lone->ElementRectangle(), (TElementRectangle{150, 120, 40, 30}));
}

// ----------------------------------------------------------------------------- which elements draw

TEST_F(GraphicElementarTest, MatchesDrawOptionsFollowsItsRules) {
  struct Case {
    const char* what;
    uint8_t layer;
    bool selected;
    uint16_t ident;
    TSL_DestType dest;
    bool quickView;
    int32_t page;
    // Changes the prepared options for one row; the lambdas capture nothing and so convert to a
    // plain function pointer.
    void (*opts)(TSL_DrawOptions&);
    bool draws;
  };
  // The element covers 100..150 horizontally, so a clip area from 150 on misses it and one from
  // 149 on shares a single column. Layer 4 is kept off printer and quick-view screen and shown on
  // the first page only. The rows show that its page rule counts in quick-view HTML, but neither
  // on the ordinary screen nor for DXF.
  const Case cases[] = {
      {"screen", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions&) {}, true},
      {"empty clip", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.ClipRect = TRect{}; }, false},
      {"clip elsewhere", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1,
       [](TSL_DrawOptions& o) { o.ClipRect = TRect{150, 0, 300, 300}; }, false},
      {"clip touches", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1,
       [](TSL_DrawOptions& o) { o.ClipRect = TRect{149, 0, 300, 300}; }, true},
      {"hidden layer", 2, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions&) {}, false},
      {"unknown layer", 9, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions&) {}, false},
      {"only other layer", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.OnlyLayer = 3; }, false},
      {"only this layer", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.OnlyLayer = 1; }, true},
      {"only polys, a rectangle", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.OnlyPolys = true; }, false},
      {"only polys, a line", 1, false, SLOT_Line, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.OnlyPolys = true; }, true},
      {"only polys, a polyline", 1, false, SLOT_PolyLine, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.OnlyPolys = true; }, true},
      {"only selected", 1, false, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.DrawOnlySelected = true; }, false},
      {"only selected, selected", 1, true, SLOT_Rectangle, SLDT_Screen, false, 1, [](TSL_DrawOptions& o) { o.DrawOnlySelected = true; }, true},
      {"printer, printed layer", 1, false, SLOT_Rectangle, SLDT_Printer, false, 1, [](TSL_DrawOptions&) {}, true},
      {"printer, layer kept off", 4, false, SLOT_Rectangle, SLDT_Printer, false, 1, [](TSL_DrawOptions&) {}, false},
      {"screen, same layer", 4, false, SLOT_Rectangle, SLDT_Screen, false, 2, [](TSL_DrawOptions&) {}, true},
      {"quick-view screen, kept off", 4, false, SLOT_Rectangle, SLDT_Screen, true, 1, [](TSL_DrawOptions&) {}, false},
      {"quick-view html, first page", 4, false, SLOT_Rectangle, SLDT_HTML, true, 1, [](TSL_DrawOptions&) {}, true},
      {"quick-view html, second page", 4, false, SLOT_Rectangle, SLDT_HTML, true, 2, [](TSL_DrawOptions&) {}, false},
      {"dxf", 4, false, SLOT_Rectangle, SLDT_DXF, false, 2, [](TSL_DrawOptions&) {}, true},
  };
  for (const Case& c : cases) {
    auto e = Element(100, 100, 50, 60);
    e->Basic()->SetLayer(c.layer);
    e->Basic()->SetSelected(c.selected);
    e->Basic()->SetIdent(c.ident);
    doc_->QuickView = c.quickView;
    doc_->ActivePage = c.page;
    doc_->Pages = 2;
    TSL_DrawOptions o;
    SL_TC::InitDrawOptions(1, o);
    // Set before the row's own changes, so that a row can replace it. Without it the clip area is
    // empty and no row would draw.
    o.ClipRect = TRect{0, 0, 2100, 2970};
    o.OutDest = c.dest;
    c.opts(o);
    EXPECT_EQ(e->MatchesDrawOptions(o), c.draws) << c.what;
    std::vector<TSClass_GraphicElementar*> out;
    // Collecting the elements for output has to come to the same answer as the direct question.
    e->CreateOutPutCollection(o, out);
    EXPECT_EQ(out.size(), c.draws ? 1u : 0u) << c.what;
  }
}

TEST_F(GraphicElementarTest, ALayerNumberWithoutLayerHasNoPageVisibilityToApply) {
  auto e = Element(100, 100, 50, 60);
  e->Basic()->SetLayer(9);
  doc_->Pages = 2;
  doc_->ActivePage = 2;
  // No layer 9 exists, so there are no printer or page settings to refuse it. Drawing is still
  // prevented, because MatchesDrawOptions turns an unknown layer away.
  EXPECT_TRUE(e->ElementInOutputLayer(SLDT_Printer));
  doc_->QuickView = true;
  EXPECT_TRUE(e->ElementInOutputLayer(SLDT_HTML));
}

TEST_F(GraphicElementarTest, FreshDrawOptionsDrawNothingAndCheckDrawSaysSo) {
  auto e = Element(100, 100, 50, 60);
  TestSignOutline sign;
  sign.Kind = TElementSignKind::Brush;
  e->Sign = &sign;
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  TSL_DrawOptions o;
  SL_TC::InitDrawOptions(1, o);
  const TSL_RenderSettings render;
  // Fresh options have an empty clip area, which meets no element. The result tells the caller
  // that nothing was drawn, and the device must stay untouched.
  EXPECT_FALSE(e->CheckDraw(&dc, nullptr, page, o, render));
  EXPECT_TRUE(dc.Recording().Records.empty());
  o.ClipRect = TRect{0, 0, 2100, 2970};
  EXPECT_TRUE(e->CheckDraw(&dc, nullptr, page, o, render));
  EXPECT_FALSE(dc.Recording().Records.empty());
}

// ----------------------------------------------------------------------------- default fill and outline

struct FillDrawing {
  // The results of one fill, copied out because the device and the recording fills end with
  // DrawFill.
  std::string dump;
  std::vector<TElementHatchRequest> hatches;
  std::vector<TRect> regions;
};

// Draws the element's sign and outline once with the given settings. The recording fills are
// installed just for this call. e.Sign keeps pointing to the caller's outline afterwards, so the
// outline has to live as long as the element is drawn.
FillDrawing DrawFill(TestRectElement& e, TestSignOutline& sign, TSL_DestType dest, TSL_DrawFillOptions options,
                     const TSL_RenderSettings& render, const gfx::TBitmap& tile = gfx::TBitmap()) {
  RecordingSignFills fills;
  fills.Tile = tile;
  SetElementSignFills(&fills);
  e.Sign = &sign;
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  e.DrawSignOutlineToDevice(dc, page, dest, options, render);
  SetElementSignFills(nullptr);
  return FillDrawing{dc.Recording().Dump(), fills.Hatches, fills.RegionBounds};
}

constexpr TSL_DrawFillOptions kFillOutline = 3;  // back fill and outline

TEST_F(GraphicElementarTest, BrushSignWithoutFillOrOutlineStillDrawsAnInvisibleContour) {
  auto e = Element(100, 100, 50, 60);
  TestSignOutline sign;
  sign.Kind = TElementSignKind::Brush;
  const FillDrawing d = DrawFill(*e, sign, SLDT_Screen, 0, TSL_RenderSettings{});
  // Pen style 5 is the null pen and brush style 1 is hollow: the contour goes to the device
  // without leaving a mark. Stock brush and pen follow.
  EXPECT_EQ(d.dump,
            "SelectPen style=5 cosmetic width=0 color=000000\n"
            "SelectBrush style=1 color=FFFFFF\n"
            "Rectangle 100 100 151 161\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n");
  // With fill and outline: the outline pen and the palette's solid brush; transparent mode asked for.
  sign.IsTransparent = true;
  const FillDrawing full = DrawFill(*e, sign, SLDT_Screen, kFillOutline, TSL_RenderSettings{});
  EXPECT_NE(full.dump.find("SelectPen style=0 cosmetic width=3 color=0000FF\n"), std::string::npos) << full.dump;
  EXPECT_NE(full.dump.find("BkMode 1\nRectangle 100 100 151 161\n"), std::string::npos) << full.dump;
  // BkMode 1 is transparent and 2 opaque; the opaque mode has to be back after the drawing.
  EXPECT_TRUE(full.dump.ends_with("BkMode 2\n")) << full.dump;
}

TEST_F(GraphicElementarTest, FailingContourLeavesTheDeviceAsItWas) {
  struct Case {
    TElementSignKind kind;
    bool transparent;
    TSL_DestType dest;
  };
  // The rows take different ways through the drawing: a brush sign in transparent mode, the
  // inverted fill of a transparent vector sign, its plain fill for the printer, and the fill for
  // the screen.
  const Case cases[] = {{TElementSignKind::Brush, true, SLDT_Screen},
                        {TElementSignKind::Vector, true, SLDT_Printer},
                        {TElementSignKind::Vector, false, SLDT_Printer},
                        {TElementSignKind::Vector, false, SLDT_Screen}};
  for (const Case& c : cases) {
    auto e = Element(100, 100, 50, 60);
    e->FailDrawing = true;
    TestSignOutline sign;
    sign.Kind = c.kind;
    sign.IsTransparent = c.transparent;
    // Differs from the device's white, so a fill brush or background colour left behind would show
    // in the comparisons.
    sign.Back = gfx::RGB(1, 2, 3);
    e->Sign = &sign;
    const TWO_System page = TWO_System::CreatePage(2100, 2970);
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    // Noted before the drawing. The exception leaves in the middle of it, so the values can match
    // again only if the device is restored while the stack unwinds.
    const gfx::Pen pen = dc.CurrentPen();
    const gfx::Brush brush = dc.CurrentBrush();
    EXPECT_THROW(e->DrawSignOutlineToDevice(dc, page, c.dest, kFillOutline, TSL_RenderSettings{}), std::runtime_error);
    EXPECT_EQ(dc.CurrentPen(), pen);
    EXPECT_EQ(dc.CurrentBrush(), brush);
    EXPECT_EQ(dc.GetROP2(), gfx::Rop2::CopyPen);
    EXPECT_EQ(dc.GetBkMode(), gfx::BkMode::Opaque);
    EXPECT_EQ(dc.TextColor(), gfx::clBlack);
    EXPECT_EQ(dc.BkColor(), gfx::clWhite);
  }
}

TEST_F(GraphicElementarTest, OutlineOfStyleZeroDrawsNothingVisible) {
  auto e = Element(100, 100, 50, 60);
  TestSignOutline sign;
  sign.Style = 0;
  const FillDrawing d = DrawFill(*e, sign, SLDT_Screen, DrawFillOption(SLDT_OutLine), TSL_RenderSettings{});
  EXPECT_EQ(d.dump, "SelectPen style=5 cosmetic width=0 color=000000\nSelectBrush style=1 color=FFFFFF\nRectangle 100 100 151 161\n"
            "SelectBrush style=0 color=FFFFFF\nSelectPen style=0 cosmetic width=0 color=000000\n");
}

TEST_F(GraphicElementarTest, PrintedVectorSignHatchesWithThePrintLineFactor) {
  struct Case {
    int32_t factor, penWidth, want;
  };
  // The pen width is multiplied by the factor, and a width of 0 counts as 1 when the factor is
  // above 1: 3 * 1 = 3 and 3 * 2 = 6. Factor 1 leaves the width alone, so 0 stays 0.
  const Case cases[] = {{3, 0, 3}, {3, 2, 6}, {1, 2, 2}, {1, 0, 0}, {2, 0, 2}};
  for (const Case& c : cases) {
    auto e = Element(100, 100, 50, 60);
    TestSignOutline sign;
    sign.Width = c.penWidth;
    TSL_RenderSettings render;
    render.PrintLineFactor = c.factor;
    const FillDrawing d = DrawFill(*e, sign, SLDT_Printer, kFillOutline, render);
    ASSERT_EQ(d.hatches.size(), 1u);
    EXPECT_EQ(d.hatches[0].PenWidth, c.want) << c.factor << " " << c.penWidth;
    EXPECT_EQ(d.hatches[0].SHFactor, 1);
    EXPECT_EQ(d.hatches[0].MaxXWide, 100);
    EXPECT_EQ(d.hatches[0].SignTab, u"STAVDEF");
    EXPECT_TRUE(d.hatches[0].AutoScaleSign);
  }
}

TEST_F(GraphicElementarTest, VectorSignFollowsTheRenderSettingsOfItsOwnDrawing) {
  auto e = Element(100, 100, 50, 60);
  TestSignOutline sign;  // white background, not transparent
  TSL_RenderSettings hollow;
  hollow.WhiteToHollow = true;
  hollow.AutoScaleSigns = false;
  TSL_RenderSettings solid;
  // Two drawings of the same element with different settings, one after the other. The second must
  // not carry over anything of the first.
  const FillDrawing a = DrawFill(*e, sign, SLDT_Printer, kFillOutline, hollow);
  const FillDrawing b = DrawFill(*e, sign, SLDT_Printer, kFillOutline, solid);
  EXPECT_NE(a.dump.find("SelectBrush style=1 color=FFFFFF\nRectangle"), std::string::npos) << a.dump;
  EXPECT_NE(b.dump.find("SelectBrush style=0 color=FFFFFF\nRectangle"), std::string::npos) << b.dump;
  ASSERT_EQ(a.hatches.size(), 1u);
  EXPECT_TRUE(a.hatches[0].WhiteToHollow);
  EXPECT_FALSE(a.hatches[0].AutoScaleSign);
  ASSERT_EQ(b.hatches.size(), 1u);
  EXPECT_FALSE(b.hatches[0].WhiteToHollow);
  // The hatch region is the extent in page units (no shade factor needed).
  EXPECT_EQ(a.regions[0], (TRect{100, 100, 150, 160}));

  // Transparent: fill inverted with a null pen, then the outline over a hollow brush.
  sign.IsTransparent = true;
  sign.Back = gfx::RGB(10, 20, 30);
  // The fill and the outline are two passes. The null pen keeps the inverting first pass from
  // drawing an outline, and operation 13 is back before the second. The background RGB(10, 20, 30)
  // appears as 1E140A because red is the low byte.
  const FillDrawing t = DrawFill(*e, sign, SLDT_Printer, kFillOutline, solid);
  EXPECT_EQ(t.dump,
            "Rop2 10\n"
            "SelectPen style=5 cosmetic width=0 color=000000\n"
            "SelectBrush style=0 color=1E140A\n"
            "Rectangle 100 100 151 161\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n"
            "Rop2 13\n"
            "SelectPen style=0 cosmetic width=3 color=0000FF\n"
            "SelectBrush style=1 color=FFFFFF\n"
            "Rectangle 100 100 151 161\n"
            "SelectBrush style=0 color=FFFFFF\n"
            "SelectPen style=0 cosmetic width=0 color=000000\n");
}

TEST_F(GraphicElementarTest, ScreenFillCopiesOneTileClippedToTheContour) {
  auto e = Element(100, 100, 50, 60);
  TestSignOutline sign;
  const gfx::TBitmap tile(20, 25, 0xFF00FF00);
  const FillDrawing d = DrawFill(*e, sign, SLDT_Screen, DrawFillOption(SLDT_BackFill), TSL_RenderSettings{}, tile);
  // Contour 100..151 × 100..161: three columns and three rows of tiles.
  size_t bitmaps = 0;
  // Starts one character after the last hit, so each tile is counted once.
  for (size_t p = d.dump.find("Bitmap"); p != std::string::npos; p = d.dump.find("Bitmap", p + 1)) ++bitmaps;
  EXPECT_EQ(bitmaps, 9u) << d.dump;
  EXPECT_NE(d.dump.find("ClipPolygon 100,100 151,100 151,161 100,161\n"), std::string::npos) << d.dump;
  // The last tile starts at 100 + 2 * 20 = 140 and 100 + 2 * 25 = 150 and keeps its full size of
  // 20 by 25. It reaches past the contour, and the clip polygon cuts it. The clip itself is undone
  // by the saved device state.
  EXPECT_NE(d.dump.find("Bitmap 140 150 160 175"), std::string::npos) << d.dump;
  EXPECT_TRUE(d.dump.starts_with("SaveDC")) << d.dump;
  EXPECT_NE(d.dump.find("RestoreDC"), std::string::npos);
  EXPECT_TRUE(d.hatches.empty());
}

TEST_F(GraphicElementarTest, ExportGroupGetsOneBlockOnlyForSeveralParts) {
  auto e = Element(100, 100, 50, 60);
  TestSignOutline sign;
  sign.SolidHatch = true;
  e->Sign = &sign;
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  const TSL_RenderSettings render;
  TGrfExpRecorder group;
  // Two parts, hatch and outline, are put into one new block, and both receive that same block.
  // The hatch comes first, so the outline ends up above it.
  e->DrawSignOutlineToIO(&group, page, kFillOutline, render);
  ASSERT_EQ(group.Groups.size(), 1u);
  ASSERT_EQ(e->IOCalls.size(), 2u);
  EXPECT_EQ(e->IOCalls[0].first, "hatch");
  EXPECT_EQ(e->IOCalls[1].first, "outline");
  EXPECT_EQ(e->IOCalls[0].second, group.Groups[0].get());
  EXPECT_EQ(e->IOCalls[1].second, group.Groups[0].get());

  e->IOCalls.clear();
  TGrfExpRecorder plain;
  // A single part needs no block and goes straight into the group it was given.
  e->DrawSignOutlineToIO(&plain, page, DrawFillOption(SLDT_OutLine), render);
  EXPECT_TRUE(plain.Groups.empty());
  ASSERT_EQ(e->IOCalls.size(), 1u);
  EXPECT_EQ(e->IOCalls[0].second, &plain);

  // An outline of style 0 exports nothing.
  e->IOCalls.clear();
  sign.Style = 0;
  e->DrawSignOutlineToIO(&plain, page, DrawFillOption(SLDT_OutLine), render);
  EXPECT_TRUE(e->IOCalls.empty());

  // DrawToDevice with an export group goes there, not to the device.
  sign.Style = 1;
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  TSL_DrawOptions o;
  // The default options ask for hatch and outline again, which makes two export calls while the
  // device stays empty.
  e->DrawToDevice(&dc, &plain, page, o, render);
  EXPECT_TRUE(dc.Recording().Records.empty());
  EXPECT_EQ(e->IOCalls.size(), 2u);
}

// ----------------------------------------------------------------------------- screen buffer and recalculation

TEST_F(GraphicElementarTest, SecondScreenDrawingReplaysTheBuffer) {
  auto e = Element(100, 100, 254, 127);
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  const TSL_RenderSettings render;
  TSL_DrawOptions o;
  SL_TC::InitDrawOptions(1, o);
  gfx::RecordingDC first(TRect{0, 0, 2100, 2970});
  e->EMFDrawToDevice(&first, nullptr, page, o, render);
  EXPECT_EQ(e->IntDrawCount, 1);
  ASSERT_EQ(e->DestSeen.size(), 1u);
  // While the buffer is recorded, the destination is the printer, since a tile bitmap would not
  // scale. The caller's options must show the screen again afterwards.
  EXPECT_EQ(e->DestSeen[0], SLDT_Printer);  // recorded with vector fills
  EXPECT_EQ(o.OutDest, SLDT_Screen);
  ASSERT_TRUE(e->ScreenBuffer());
  // 254 × 127 page units are 96 × 48 screen pixels, recorded ten times finer.
  EXPECT_EQ(e->ScreenBuffer()->Frame, (TRect{0, 0, 960, 480}));
  EXPECT_EQ(e->ScreenBuffer()->Dump(), "Rectangle 0 0 961 481\n");

  gfx::RecordingDC second(TRect{0, 0, 2100, 2970});
  // The element is not drawn again: the count stays 1, and replaying the buffer gives the same
  // records as the first drawing.
  e->EMFDrawToDevice(&second, nullptr, page, o, render);
  EXPECT_EQ(e->IntDrawCount, 1);
  EXPECT_EQ(first.Recording().Dump(), second.Recording().Dump());

  // A recalculation drops the buffer.
  e->CalcDraw(nullptr);
  EXPECT_FALSE(e->ScreenBuffer());
  // The buffer is recorded even without a device to show it on, which raises the count to 2.
  e->EMFDrawToDevice(nullptr, nullptr, page, o, render);
  EXPECT_EQ(e->IntDrawCount, 2);
  e->PropertyChangeRedraw(nullptr);
  EXPECT_FALSE(e->ScreenBuffer());

  // Other destinations draw directly every time.
  o.OutDest = SLDT_Printer;
  gfx::RecordingDC print(TRect{0, 0, 2100, 2970});
  // A printer destination neither uses nor makes a buffer, so two calls take the count from 2 to
  // 4.
  e->EMFDrawToDevice(&print, nullptr, page, o, render);
  e->EMFDrawToDevice(&print, nullptr, page, o, render);
  EXPECT_EQ(e->IntDrawCount, 4);
  EXPECT_FALSE(e->ScreenBuffer());
}

TEST_F(GraphicElementarTest, ScreenBufferCopiedThroughABitmapAtTheOffset) {
  auto e = Element(0, 0, 254, 254);
  const TWO_System page = TWO_System::CreatePage(2100, 2970);
  const TSL_RenderSettings render;
  TSL_DrawOptions o;
  gfx::RecordingDC none(TRect{0, 0, 2100, 2970});
  e->OutBufferBMPToDevice(none, page, 0, 0, gfx::BitmapRop::SrcCopy);
  EXPECT_TRUE(none.Recording().Records.empty());  // nothing recorded yet
  // Called without a device just to fill the buffer that the next copy needs.
  e->EMFDrawToDevice(nullptr, nullptr, page, o, render);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  e->OutBufferBMPToDevice(dc, page, 10, 20, gfx::BitmapRop::SrcAnd);
  ASSERT_EQ(dc.Recording().Records.size(), 1u);
  const gfx::TRecord& r = dc.Recording().Records[0];
  EXPECT_EQ(r.Kind, gfx::RecordKind::Bitmap);
  // The element starts at 0, 0 and measures 254 by 254; with the offset (10, 20) the picture
  // covers 10..264 by 20..274.
  EXPECT_EQ(r.I[0], 10);
  EXPECT_EQ(r.I[1], 20);
  EXPECT_EQ(r.I[2], 264);
  EXPECT_EQ(r.I[3], 274);
  ASSERT_TRUE(r.Picture);
  ASSERT_EQ(r.Picture->Width, 254);
  // The element's outline is black at the left edge, the inside stays white.
  EXPECT_EQ(r.Picture->At(0, 100) & 0xFFFFFF, 0u);
  EXPECT_EQ(r.Picture->At(100, 100) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GraphicElementarTest, RecalculationChainsMarkTheRightAreas) {
  auto g = Group();
  auto e = Element(100, 100, 50, 60, g.get());
  auto master = Element(500, 500, 10, 10, g.get());
  g->Master = master.get();
  doc_->UpdNew = {TRect{1, 1, 2, 2}};
  // The area put in beforehand has to disappear. What remains is the extent of the group's master
  // and not that of the changed element, because the whole group is laid out anew: first scaled,
  // then its pictures.
  e->PropertyChangeRange(nullptr);
  // Emptied first; then only the master's new area.
  ASSERT_EQ(doc_->UpdNew.size(), 1u);
  EXPECT_EQ(doc_->UpdNew[0], (TRect{500, 500, 510, 510}));
  EXPECT_EQ(g->Calls, (std::vector<std::string>{"scale", "pictures"}));

  g->Master = nullptr;
  doc_->UpdNew.clear();
  // Without a master the element marks its own extent, as the last of two areas.
  e->PropertyChangeCalcDraw(nullptr, nullptr);
  EXPECT_EQ(doc_->UpdNew.size(), 2u);
  EXPECT_EQ(doc_->UpdNew[1], e->ExtR);

  // Exceptions of a calculation go to the document's stack.
  e->AddGraphException(EStavixError(0, u"Calculation failed"));
  ASSERT_EQ(doc_->Exceptions.size(), 1u);
  EXPECT_EQ(doc_->Exceptions[0], u"Calculation failed");
}

TEST_F(GraphicElementarTest, LoadSgnSymTabsSwitchesTheLibraryWhenAsked) {
  auto e = Element(0, 0, 10, 10);
  TestSignOutline sign;
  e->Sign = &sign;
  RecordingSignFills fills;
  SetElementSignFills(&fills);
  // An empty name loads the library the outline already names, STAVDEF. A given name is first
  // stored in the outline and then loaded, so both appear in order.
  e->LoadSgnSymTabs(String());
  e->LoadSgnSymTabs(u"MYSIGNS");
  EXPECT_EQ(sign.Tab, u"MYSIGNS");
  EXPECT_EQ(fills.Loaded, (std::vector<String>{u"SGN:STAVDEF", u"SGN:MYSIGNS"}));
  int32_t n = 0;
  // Returns the layer's name and writes its number into the argument.
  EXPECT_EQ(e->GetLayerName(n), u"L1");
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace stavix
