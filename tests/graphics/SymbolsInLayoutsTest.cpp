// Symbols in layouts: the symbol definition, the graphic symbol drawn from
// a test library (scaling, rotation, fit factor, ellipses as polygons,
// background), the built-in mark sets, the mark preparations and the
// symbol element.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ElementTestFixture.h"
#include "OnePageTestDocument.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_SymbolLib.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// The test library: a filled square, a ring, an oval outline, a diagonal and
// a pie.
const std::vector<String> kTestSymbols = {
    u"[Square#1]",  u"FullRectangle=0,0,100,100", u"[Ring#2]",  u"Circle=50,50,50",
    u"[Oval#3]",    u"Ellipse=0,0,100,100",       u"[Cross#4]", u"Line=0,0,100,100",
    u"[Slice#5]",   u"FullPie=0,0,100,100,100,50,50,0",
};

// Records the mark drawings the built-in sets ask for.
class RecordingMarks final : public ISymbolMarkDrawing {
 public:
  // Writes the arguments into one line of text, flags as 0 or 1. It draws nothing, so a recording
  // made at the same time stays empty.
  void DrawSample(gfx::DeviceContext*, IGrfExpGroup*, const TWO_System&, uint8_t LayerNumb, bool BMPFill,
                  const TSVO_SamplePic& Sample, const TSClass_Line& SymbolLine, const TRect& R,
                  const String& SgnTabDesc, const String& SymTabDesc, bool UseColors) override {
    Calls.push_back("sample L" + std::to_string(LayerNumb) + " bmp" + std::to_string(BMPFill) + " type" +
                    std::to_string(Sample.DrawType) + " mainC" + std::to_string(Sample.FillSign.MainSignC) +
                    " symbol" + std::to_string(Sample.SymbolNr) + " line" + std::to_string(SymbolLine.Color()) +
                    " rect " + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) +
                    "," + std::to_string(R.Bottom) + " " + ToUtf8(SgnTabDesc) + "/" + ToUtf8(SymTabDesc) +
                    " colors" + std::to_string(UseColors));
  }
  // Records the types of the first two consistency entries but the fill sign of the first one
  // alone.
  void DrawKons(gfx::DeviceContext*, IGrfExpGroup*, const TWO_System&, uint8_t LayerNumb, const String& BlockName,
                bool BMPFill, int32_t X1, int32_t Y1, int32_t Y2, int32_t Breite, int32_t Abstand,
                const TConsistencyRefs& TheKons, const String& TheSymTable, const String& TheSgnTable,
                const TSClass_Line& LineType) override {
    Calls.push_back("kons L" + std::to_string(LayerNumb) + " [" + ToUtf8(BlockName) + "] bmp" +
                    std::to_string(BMPFill) + " x" + std::to_string(X1) + " y" + std::to_string(Y1) + "-" +
                    std::to_string(Y2) + " b" + std::to_string(Breite) + " a" + std::to_string(Abstand) + " types " +
                    std::to_string(TheKons[0].DrType) + "," + std::to_string(TheKons[1].DrType) + " fill" +
                    std::to_string(TheKons[0].FillSign.MainSign[0].Sign) + " [" + ToUtf8(TheSymTable) + "] " +
                    ToUtf8(TheSgnTable) + " line" + std::to_string(LineType.Color()));
  }
  // Both kinds of marks go into one list, so their order among each other is checked as well.
  std::vector<std::string> Calls;
};

// Sets up the symbol registry of the process for each test, with STAVDEF as a file in the test's
// folder and TESTSYM handed over in memory. Symbol() makes a graphic symbol that refers to such a
// library by name, Draw() records it on a page and Shapes() reduces the recording to its geometry.
class SymbolsInLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareElementTests();
    dir_ = fs::temp_directory_path() / ("stavix-symlay-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    auto stavdef = Library(kTestSymbols);
    stavdef->SetDescriptor(u"STAVDEF");
    // The standard library is written before the registry is created, so that the folder already
    // holds it at that moment.
    stavdef->SaveStavixClassToFile((dir_ / "STAVDEF.SYM").string());
    CreateSymbolRegistry(FromUtf8(dir_.string() + "/"));
    SymbolRegistry()->RefreshSymbolLib(u"TESTSYM", Library(kTestSymbols));
  }
  void TearDown() override {
    // The tests register a mark drawing that lives on their own stack. It is gone by now, so the
    // pointer is cleared before anything else can draw.
    SetSymbolMarkDrawing(nullptr);
    FreeSymbolRegistry();
    FreeStylePalettes();
    fs::remove_all(dir_);
  }
  static StavixPtr<TSClass_SymbolLib> Library(const std::vector<String>& text) {
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    int32_t line = 0;
    lib->CreateFromASCII(text, line);
    return lib;
  }
  // The index is the symbol number from the library's header, not a position. Angles are in tenths
  // of a degree: 450 is 45 degrees.
  static StavixPtr<TSClass_GraphicSymbol> Symbol(const String& tab, uint16_t index, uint16_t angle = 0) {
    auto s = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
    s->SymbolDefs()->SetSymbTab(tab);
    s->SymbolDefs()->SetIndex(index);
    s->SymbolDefs()->SetSymbolAngle(angle);
    return s;
  }
  // The recording of a symbol drawn into (X, Y, XWide, YWide) on the page.
  std::string Draw(TSClass_GraphicSymbol& s, int32_t x, int32_t y, int32_t w, int32_t h,
                   const TSL_RenderSettings& render = {}) {
    // The device has the size of the page, so the recorded coordinates can be read as page
    // coordinates.
    gfx::RecordingDC dc(TRect{0, 0, 6000, 6000});
    s.DrawSymbolToWorld(&dc, nullptr, page_, 1, x, y, w, h, render);
    return dc.Recording().Dump();
  }
  // The geometry lines of a dump (no selections, modes or colours).
  static std::vector<std::string> Shapes(const std::string& dump) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < dump.size()) {
      // The loop relies on each line of the dump ending with a newline, since the next search
      // starts at nl + 1.
      const size_t nl = dump.find('\n', at);
      const std::string line = dump.substr(at, nl - at);
      at = nl + 1;
      // A line counts by the word it starts with. None of these words is the beginning of another,
      // so a line is taken once at most.
      for (const char* kind : {"Rectangle", "RoundRect", "Ellipse", "PolyPolygon", "Polyline", "MoveTo", "LineTo", "Pie"})
        if (line.rfind(kind, 0) == 0) out.push_back(line);
    }
    return out;
  }

  fs::path dir_;
  TWO_System page_ = TWO_System::CreatePage(6000, 6000);
};

// ----------------------------------------------------------------------------- data

TEST_F(SymbolsInLayoutsTest, DefinitionDefaultsAnglesAndBuiltInSets) {
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_SingleSymbol"), 143);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_GraphicSymbol"), 144);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawSymbol"), 145);

  auto s = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  // A reference into the symbol, not a copy: the changes made through s further down are seen
  // through d.
  const TSClass_SingleSymbol& d = *s->SymbolDefs();
  EXPECT_EQ(d.Index(), 1);
  EXPECT_EQ(d.SymbTab(), u"STAVDEF");
  EXPECT_EQ(d.SymbolAngle(), 0);
  EXPECT_TRUE(d.ScaleRotatedSymbol());
  EXPECT_TRUE(d.UseSymbolAngle());
  EXPECT_EQ(d.GetUserClassName(), u"Symbol");
  EXPECT_EQ(s->GetUserClassName(), u"Properties");
  // A new symbol's sign is prepared as a symbol sign: main sign 1, transparent.
  EXPECT_EQ(s->SignOutLine()->Sign()->SignDefs()->MainSign(1)->Index(), 1);
  EXPECT_TRUE(s->SignOutLine()->Sign()->Colors()->Transparent());

  struct SetCase {
    const char16_t* tab;
    // Which set is meant is read from the table name, without regard to case. For an ordinary
    // library all three flags are false.
    bool consistency, samples, groundwater;
  };
  const SetCase sets[] = {{u"$Consistency", true, false, false},
                          {u"$SAMPLETYPES", false, true, false},
                          {u"$groundwater", false, false, true},
                          {u"STAVDEF", false, false, false}};
  for (const SetCase& c : sets) {
    s->SymbolDefs()->SetSymbTab(c.tab);
    EXPECT_EQ(d.IsConsistencySymbol(), c.consistency) << ToUtf8(c.tab);
    EXPECT_EQ(d.IsSampleTypesSymbol(), c.samples) << ToUtf8(c.tab);
    EXPECT_EQ(d.IsGroundwaterSymbol(), c.groundwater) << ToUtf8(c.tab);
    // The marks of the built-in sets are not turned, so the angle is in use for ordinary libraries
    // alone.
    EXPECT_EQ(d.UseSymbolAngle(), !(c.consistency || c.samples || c.groundwater)) << ToUtf8(c.tab);
  }

  // Angles are brought into 0 to 3599 tenths of a degree: -10 becomes 3600 - 10 = 3590, -3601
  // becomes 3599 and a full turn becomes 0.
  const std::pair<int32_t, uint16_t> angles[] = {{-10, 3590}, {7200, 0}, {3599, 3599}, {3600, 0},
                                                 {-3600, 0},  {-3601, 3599}, {450, 450}};
  for (const auto& [in, out] : angles) EXPECT_EQ(TSClass_SingleSymbol::ConvertAngleToWord(in), out) << in;
}

// ----------------------------------------------------------------------------- drawing library symbols

TEST_F(SymbolsInLayoutsTest, SymbolsScaleToTheRectangleAndUnknownNumbersDrawTheFirstSymbol) {
  auto square = Symbol(u"TESTSYM", 1);
  // The device call gets the right and bottom edge one further than the drawn edge: 100 + 300 + 1
  // = 401 and 200 + 150 + 1 = 351.
  EXPECT_EQ(Shapes(Draw(*square, 100, 200, 300, 150)), (std::vector<std::string>{"Rectangle 100 200 401 351"}));
  auto unknown = Symbol(u"testsym", 999);
  // The search by number answers 0 for 999, which is the square's index. The library name is found
  // in small letters too.
  EXPECT_EQ(Draw(*unknown, 100, 200, 300, 150), Draw(*square, 100, 200, 300, 150));
  // The ring keeps round in a flat rectangle: the smaller side gives its radius.
  auto ring = Symbol(u"TESTSYM", 2);
  // The smaller side, 200, gives radius 100 around the centre 200,100. The ring thus spans 100 to
  // 300 across and 0 to 200 down, plus 1 at the right and bottom edges.
  EXPECT_EQ(Shapes(Draw(*ring, 0, 0, 400, 200)), (std::vector<std::string>{"Ellipse 100 0 301 201"}));
  auto missing = Symbol(u"NOLIB", 1);
  // Without the library not even a pen or brush is selected, so the whole dump is empty.
  EXPECT_EQ(Draw(*missing, 0, 0, 100, 100), "");
}

TEST_F(SymbolsInLayoutsTest, ARotatedSquareShrinksToStayInItsSquareAndCirclesAlwaysShrink) {
  auto square = Symbol(u"TESTSYM", 1, 450);
  // Turned by 45 degrees, the corners would lie 500 x 1.414 = 707 from the centre. Scaling by
  // 0.707 brings them back to 500, on the middle of each side. The fifth point closes the outline.
  EXPECT_EQ(Shapes(Draw(*square, 0, 0, 1000, 1000)),
            (std::vector<std::string>{"PolyPolygon [5] 500,0 1000,500 500,1000 0,500 500,0"}));
  square->SymbolDefs()->SetScaleRotatedSymbol(false);
  // Without scaling the corners keep their distance of 707: 500 - 707 = -207 and 500 + 707 = 1207.
  EXPECT_EQ(Shapes(Draw(*square, 0, 0, 1000, 1000)),
            (std::vector<std::string>{"PolyPolygon [5] 500,-207 1207,500 500,1207 -207,500 500,-207"}));

  // r = 500 drawn as Round(500 x 0.707) = 354, with or without scaling.
  auto ring = Symbol(u"TESTSYM", 2, 450);
  ring->SymbolDefs()->SetScaleRotatedSymbol(false);
  // The edges are 500 - 354 = 146 and 500 + 354 + 1 = 855.
  EXPECT_EQ(Shapes(Draw(*ring, 0, 0, 1000, 1000)), (std::vector<std::string>{"Ellipse 146 146 855 855"}));
  // A quarter turn needs no shrinking.
  auto quarter = Symbol(u"TESTSYM", 1, 900);
  // The corners just change places. The first one, top left, moves to the top right, so positive
  // angles turn clockwise on the page.
  EXPECT_EQ(Shapes(Draw(*quarter, 0, 0, 1000, 1000)),
            (std::vector<std::string>{"PolyPolygon [5] 1000,0 1000,1000 0,1000 0,0 1000,0"}));
}

TEST_F(SymbolsInLayoutsTest, RotatedEllipsesBecomePolygonsOfTwentyToFiveHundredSides) {
  struct Case {
    int32_t w, h;
    size_t points;
  };
  // The point count is the number of sides plus 1, because the closing point repeats the first.
  // The smallest oval is held at 20 sides and the widest at 500; the third lies between the limits
  // with 100.
  const Case cases[] = {{10, 10, 21}, {5000, 100, 501}, {500, 100, 101}};
  for (const Case& c : cases) {
    // A turn of 10 degrees is enough: an oval that is not parallel to the axes cannot be drawn
    // with the Ellipse call, which takes an upright rectangle.
    auto oval = Symbol(u"TESTSYM", 3, 100);
    gfx::RecordingDC dc(TRect{0, 0, 6000, 6000});
    oval->DrawSymbolToWorld(&dc, nullptr, page_, 1, 0, 0, c.w, c.h);
    size_t found = 0;
    for (const gfx::TRecord& r : dc.Recording().Records)
      if (r.Kind == gfx::RecordKind::Polyline) found = r.Pts.size();
    // Without a polyline in the recording found stays 0 and the case fails.
    EXPECT_EQ(found, c.points) << c.w << "x" << c.h;
  }
}

TEST_F(SymbolsInLayoutsTest, OpaqueSignsGetAWhiteBackgroundUnlessWhiteIsHollow) {
  auto cross = Symbol(u"TESTSYM", 4);
  EXPECT_EQ(Shapes(Draw(*cross, 10, 10, 100, 100)), (std::vector<std::string>{"MoveTo 10 10", "LineTo 110 110"}));
  cross->SignOutLine()->Sign()->Colors()->SetTransparent(false);
  const std::string opaque = Draw(*cross, 10, 10, 100, 100);
  // The background covers the symbol's rectangle and comes before the line; drawn later, it would
  // hide the symbol.
  EXPECT_EQ(Shapes(opaque), (std::vector<std::string>{"Rectangle 10 10 111 111", "MoveTo 10 10", "LineTo 110 110"}));
  // The brush must be selected directly before the rectangle, which ties the white colour to the
  // background.
  EXPECT_NE(opaque.find("SelectBrush style=0 color=FFFFFF\nRectangle 10 10 111 111"), std::string::npos) << opaque;
  TSL_RenderSettings hollow;
  // With this setting white areas are left unpainted, so an opaque sign gives the same shapes as a
  // transparent one.
  hollow.WhiteToHollow = true;
  EXPECT_EQ(Shapes(Draw(*cross, 10, 10, 100, 100, hollow)),
            (std::vector<std::string>{"MoveTo 10 10", "LineTo 110 110"}));
}

TEST_F(SymbolsInLayoutsTest, SymbolsExportTheirShapes) {
  auto square = Symbol(u"TESTSYM", 1);
  square->SignOutLine()->OutLine()->SetColor(255);
  TGrfExpRecorder exp;
  // There is no device here, just the export group, and layer 6 is passed on to each item. A
  // filled shape is exported as a hatch followed by its outline, and the edges come without the
  // extra 1 of the device calls.
  square->DrawSymbolToWorld(nullptr, &exp, page_, 6, 0, 0, 200, 100);
  EXPECT_EQ(exp.Items, (std::vector<std::string>{"RectangleHatch L6 0 0 200 100", "Rectangle L6 s1 c255 w10 0 0 200 100"}));
}

// ----------------------------------------------------------------------------- built-in sets

TEST_F(SymbolsInLayoutsTest, GroundwaterSymbolsDrawTheFirstPairOfTheirRow) {
  auto gw = Symbol(u"$Groundwater", 1);
  const std::string drawn = Draw(*gw, 100, 100, 60, 60);
  auto direct = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
  // The copied sign and outline settings make both recordings comparable down to pens and colours.
  direct->AssignClass(gw->SignOutLine());
  gfx::RecordingDC dc(TRect{0, 0, 6000, 6000});
  direct->DrawGW(&dc, nullptr, page_, 1, 2, 0, 130, 135, true);  // row 1: (0, -10), pair (2, 0)
  // Two empty recordings would be equal as well, so the symbol must have drawn something.
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(drawn, dc.Recording().Dump());

  // The rows are numbered 0 to 20, so 21 is the first without a row. Unlike in a library, an
  // unknown number draws nothing and does not fall back to the first symbol.
  for (uint16_t n : {uint16_t(21), uint16_t(999)}) {
    auto none = Symbol(u"$Groundwater", n);
    EXPECT_EQ(Draw(*none, 100, 100, 60, 60), "") << n;
  }
}

TEST_F(SymbolsInLayoutsTest, ConsistencyAndSampleSymbolsDrawTheirMarks) {
  auto kons = Symbol(u"$Consistency", 43);
  kons->SignOutLine()->Sign()->SignDefs()->SetSignTab(u"NENNORM");
  kons->SignOutLine()->Sign()->SignDefs()->MainSign(1)->SetIndex(12);
  kons->SignOutLine()->OutLine()->SetColor(7);
  auto sample = Symbol(u"$Sampletypes", 8);
  sample->SignOutLine()->Sign()->SignDefs()->SetSignTab(u"SYMS");
  sample->SignOutLine()->Sign()->SignDefs()->MainSign(1)->SetIndex(4);
  // Without the mark drawings nothing is drawn.
  EXPECT_EQ(Draw(*kons, 100, 200, 40, 80), "");

  RecordingMarks marks;
  // The object is registered by its address and has to outlive the drawing below.
  SetSymbolMarkDrawing(&marks);
  // The symbol leaves the drawing to the registered object, which only takes notes, so the device
  // stays empty here too.
  EXPECT_EQ(Draw(*kons, 100, 200, 40, 80), "");
  EXPECT_EQ(Draw(*sample, 100, 200, 40, 80), "");
  kons->SymbolDefs()->SetIndex(5);
  Draw(*kons, 100, 200, 40, 80);
  // The rectangle 100,200 of 40 x 80 gives x 100 + 40 / 2 = 120 and y 200 to 280. Type 43 receives
  // the main sign 12, type 5 does not and shows fill0. A sample passes its main sign 4 on as the
  // symbol number and its sign table as both tables.
  EXPECT_EQ(marks.Calls, (std::vector<std::string>{
                             "kons L1 [] bmp0 x120 y200-280 b30 a0 types 43,0 fill12 [] NENNORM line7",
                             "sample L1 bmp0 type8 mainC1 symbol4 line0 rect 100,200,140,280 SYMS/SYMS colors1",
                             "kons L1 [] bmp0 x120 y200-280 b30 a0 types 5,0 fill0 [] NENNORM line7"}));
}

TEST_F(SymbolsInLayoutsTest, SymbolsArePreparedFromSampleConsistencyAndGroundwaterMarks) {
  auto line = TS_Stavix::CreateRoot<TSClass_Line>();
  line->SetColor(0x123456);
  auto s = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  const TSClass_SignColors& colors = *s->SignOutLine()->Sign()->Colors();

  TDrawSign withSign;
  withSign.MainSign[0] = {7, 1};
  withSign.MainSignC = 1;
  // With type 0 the symbol takes over the sample's own fill: main sign 7 from the table SGN. Since
  // the sample has a main sign, the line colour becomes the sign colour.
  s->PrepareFromSample(TSVO_SamplePic::Create(1, 2, withSign, 0, 0, u"", u"", 0), u"SGN", u"SYM", *line);
  EXPECT_EQ(s->SymbolDefs()->SymbTab(), u"$Sampletypes");
  EXPECT_EQ(s->SymbolDefs()->Index(), 0);
  EXPECT_EQ(s->SignOutLine()->Sign()->SignDefs()->SignTab(), u"SGN");
  EXPECT_EQ(s->SignOutLine()->Sign()->SignDefs()->MainSign(1)->Index(), 7);
  EXPECT_EQ(colors.SignColor(), 0x123456u);
  EXPECT_EQ(s->SignOutLine()->OutLine()->Color(), 0x123456);

  auto plain = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  plain->PrepareFromSample(TSVO_SamplePic::Create(1, 2, TDrawSign{}, 0, 0, u"", u"", 0), u"SGN", u"SYM", *line);
  // Without a main sign the line colour goes to the background.
  EXPECT_EQ(plain->SignOutLine()->Sign()->Colors()->BackColor(), 0x123456u);

  auto typed = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  typed->PrepareFromSample(TSVO_SamplePic::Create(1, 2, withSign, 8, 0, u"", u"", 33), u"SGN", u"SYM", *line);
  EXPECT_EQ(typed->SymbolDefs()->Index(), 8);
  // With a type other than 0, here 8, the type becomes the index. The main sign is then the
  // sample's symbol number 33, and the table is the symbol table SYM.
  EXPECT_EQ(typed->SignOutLine()->Sign()->SignDefs()->SignTab(), u"SYM");
  EXPECT_EQ(typed->SignOutLine()->Sign()->SignDefs()->MainSign(1)->Index(), 33);

  TConsistencyRef ref;
  ref.DrType = 43;
  ref.FillSign = withSign;
  auto kons = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
  kons->PrepareFromConsistency(ref, u"NEN", *line);
  EXPECT_EQ(kons->SymbolDefs()->SymbTab(), u"$Consistency");
  // The mark type is used as the symbol number, and the fill sign 7 of the reference becomes the
  // main sign.
  EXPECT_EQ(kons->SymbolDefs()->Index(), 43);
  EXPECT_EQ(kons->SignOutLine()->Sign()->SignDefs()->SignTab(), u"NEN");
  EXPECT_EQ(kons->SignOutLine()->Sign()->SignDefs()->MainSign(1)->Index(), 7);

  struct GwCase {
    int32_t language;
    uint8_t type;
    int32_t color;
    // A mark's own colour is used if it comes from the dictionary and is not -1. The third case
    // has the colour 0xFF but no dictionary, so the line colour stays.
    bool fromDictionary;
    // The row is not the type itself: under language 0 type 18 gives row 20, and type 9 under
    // language 2 gives row 0.
    uint16_t row;
    int32_t lineColor;
  };
  const GwCase cases[] = {{2, 1, -1, true, 1, 0x123456},  {4, 6, 0xFF, true, 2, 0xFF},
                          {3, 1, 0xFF, false, 2, 0x123456}, {0, 18, -1, false, 20, 0x123456},
                          {2, 9, -1, false, 0, 0x123456}};
  for (const GwCase& c : cases) {
    auto gw = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
    TSVO_GWaterPic pic;
    pic.GWType = c.type;
    pic.GWColor = c.color;
    gw->PrepareFromGroundwater(pic, c.language, *line, c.fromDictionary);
    EXPECT_EQ(gw->SymbolDefs()->SymbTab(), u"$Groundwater");
    EXPECT_EQ(gw->SymbolDefs()->Index(), c.row) << c.language << "/" << int(c.type);
    EXPECT_EQ(gw->SignOutLine()->OutLine()->Color(), c.lineColor) << c.language << "/" << int(c.type);
    EXPECT_EQ(gw->SignOutLine()->Sign()->Colors()->SignColor(), uint32_t(c.lineColor));
  }
}

// ----------------------------------------------------------------------------- the symbol element

TEST_F(SymbolsInLayoutsTest, SymbolElementIsPlacedByItsCentre) {
  auto doc = TS_Stavix::CreateRoot<OnePageTestDocument>();
  auto e = TS_Stavix::CreateRuntime<TSClass_DrawSymbol>(doc.get());
  EXPECT_EQ(e->Basic()->Ident(), SLOT_Symbol);
  EXPECT_EQ(e->GetUserClassName(), u"Symbol");
  EXPECT_EQ(e->GetClassImageIndex(), 19);
  EXPECT_EQ(e->GetSymbol(), e->Symbol());
  EXPECT_EQ(e->GetOutLine(), e->Symbol()->SignOutLine()->OutLine());
  e->Basic()->SetLayer(2);
  e->Symbol()->SymbolDefs()->SetSymbTab(u"TESTSYM");
  e->SetElementPosition(500, 400, 101, 61);
  // The position is the centre and the edges are inclusive: 101 units around 500 reach from 450 to
  // 550, and 61 units around 400 from 370 to 430.
  EXPECT_EQ(e->ExtR, (TRect{450, 370, 550, 430}));

  TSL_DrawOptions opt;
  gfx::RecordingDC dc(TRect{0, 0, 6000, 6000});
  e->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
  // The symbol gets the full width and height, so its edges are 450 + 101 = 551 and 370 + 61 =
  // 431, each plus 1 for the device.
  EXPECT_EQ(Shapes(dc.Recording().Dump()), (std::vector<std::string>{"Rectangle 450 370 552 432"}));
  TGrfExpRecorder exp;
  e->DrawToDevice(nullptr, &exp, page_, opt, TSL_RenderSettings{});
  ASSERT_EQ(exp.Groups.size(), 1u);
  // The element makes a group of its own for the export. The group starts with the element's
  // extent, followed by the shapes of the symbol.
  EXPECT_EQ(exp.Groups[0]->Items.front(), "Base L2 450 370 550 430 Symbol");
  EXPECT_EQ(exp.Groups[0]->Items.back(), "Rectangle L2 s1 c0 w10 450 370 551 431");

  TPoint snapped;
  // The cursor snaps to the centre if it is at most 20 away on each axis, so 520,420 still counts
  // and 521,400 does not.
  EXPECT_TRUE(e->SnapPoint(doc.get(), TPoint{520, 420}, snapped));
  EXPECT_EQ(snapped.X, 500);
  EXPECT_EQ(snapped.Y, 400);
  EXPECT_FALSE(e->SnapPoint(doc.get(), TPoint{521, 400}, snapped));
  int32_t w = 0;
  // Starts from 1, so that the 0 checked below must have been set by the call.
  double beg = 1, end = 1;
  EXPECT_TRUE(e->GetMinElWide(0, w, beg, end));
  EXPECT_EQ(w, 20);
  EXPECT_EQ(beg, 0);

  gfx::RecordingDC faks(TRect{0, 0, 6000, 6000});
  e->DrawFaks(faks, fm_draw, page_, 4, 40, 20);
  e->DrawFaks(faks, fm_draw, page_, 0, 10, 10);
  // With 4 the frame takes the new size 40 x 20 around the centre: 480 to 520 and 390 to 410. With
  // 0 the whole extent is moved by 10,10 to 460,380 and 560,440. The right and bottom edges again
  // get 1 more.
  EXPECT_EQ(Shapes(faks.Recording().Dump()),
            (std::vector<std::string>{"Rectangle 480 390 521 411", "Rectangle 460 380 561 441"}));

  TStavixStream s;
  e->SaveStavixClassToStream(s);
  // After saving, the stream stands at its end and has to be rewound before it is read.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_DrawSymbol>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->Symbol()->SymbolDefs()->SymbTab(), u"TESTSYM");
  EXPECT_EQ(back->Basic()->XWide(), 101);
  auto viaXml = TS_Stavix::CreateRoot<TSClass_DrawSymbol>();
  // The XML form is a second way of storing the element, so table name and transparency, both deep
  // inside the nested objects, are checked for it as well.
  viaXml->LoadFromClassXMLString(e->SaveToClassXMLString());
  EXPECT_EQ(viaXml->Symbol()->SymbolDefs()->SymbTab(), u"TESTSYM");
  EXPECT_TRUE(viaXml->Symbol()->SignOutLine()->Sign()->Colors()->Transparent());
}

}  // namespace
}  // namespace stavix
