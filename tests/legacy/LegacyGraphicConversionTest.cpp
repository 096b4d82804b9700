// Legacy graphics, scene files, layout lists, libraries and palettes handed
// by the loaders of the current classes to the converter, and the current
// objects that come out (read back as class XML by xmllint).
#include <limits>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "LegacyGraphicFixtures.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SitePlanFrame.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_UserPalette.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "legacy/LEG_GraphicConversion.h"
#include "legacy/LEG_GraphicRecords.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionParams.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SitePlanScenes.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {
namespace {

using legacytest::Rec;
using legacytest::W;

// Fixture for the tests that need the legacy classes registered. The two plain TESTs below call
// the font functions directly and do without it.
class LegacyGraphicConversion : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the registration has to stand being repeated within
  // one process.
  void SetUp() override { legacytest::EnsureLegacyGraphicClasses(); }

  // Takes the same way as a real file: the loader of the current class recognises the legacy bytes
  // and hands them to the converter. A failed load leaves as an exception, which the tests on
  // broken files catch. With calculate set, CALC_Initialization runs as well, which the text
  // correction test needs in order to see the moved positions.
  static StavixPtr<TSClass_Graphic> LoadGraphic(const Bytes& b, bool calculate = false) {
    auto g = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TStavixStream s(b);
    g->LoadStavixClassFromStream(s);
    if (calculate) g->CALC_Initialization();
    return g;
  }
  // The class XML of an object is well-formed for an outside reader.
  static void ExpectWellFormedXML(TS_Stavix& o, const std::string& name) {
    // The process id keeps test processes that run side by side from writing the same file; the
    // name keeps the tests of one process apart.
    const auto path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".xml");
    o.SaveToClassXMLFile(path.string());
    // ASSERT leaves only this helper, not the calling test. A machine without xmllint therefore
    // gets a failure here instead of a misleading exit code from the command below.
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/xmllint"));
    // With --noout the parser prints no document, so the exit status alone tells whether the XML
    // could be parsed. The quotes keep a temp path with spaces in one piece.
    const std::string cmd = "/usr/bin/xmllint --noout '" + path.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::filesystem::remove(path);
  }
};

TEST(LegacyFontSize, HeightsBecomePointSizes) {
  struct Case {
    // The size is minus three quarters of the height, rounded to a whole number: -13 gives 9.75
    // and so 10, -15 gives 11.25 and so 11, -2 gives 1.5 and so 2. The sign is turned, not
    // dropped, so the positive height 16 gives -12.
    int32_t Height, Points;
  } cases[] = {{-16, 12}, {-13, 10}, {-1, 1}, {0, 0}, {16, -12}, {-2, 2}, {-15, 11}};
  for (const Case& c : cases) EXPECT_EQ(LegFontPointSize(c.Height), c.Points) << c.Height;
}

// An escapement outside a full turn (3600 or more, or below 0) gives angle 0.
TEST(LegacyFontRule, EscapementsOutsideATurnGiveAngleZero) {
  struct Case {
    int32_t Escapement;
    // Escapements count in tenths of a degree, so 3599 is the last one that is kept. Values
    // outside are not reduced by whole turns: -900 becomes 0 and not 2700. Without the range rule
    // 7200 would still fit the 16-bit angle, and -1 would turn into 65535.
    uint16_t Angle;
  } cases[] = {{0, 0}, {900, 900}, {3599, 3599}, {3600, 0}, {7200, 0}, {-900, 0}, {-1, 0}};
  for (const Case& c : cases) {
    auto font = TS_Stavix::CreateRoot<TSClass_Font>();
    TLegLogFont f;
    f.lfHeight = -13;
    f.lfEscapement = c.Escapement;
    f.lfFaceName = u"Arial";
    ConvertFont(f, 0, *font);
    EXPECT_EQ(font->FontAngle(), c.Angle) << c.Escapement;
  }
}

// ----------------------------------------------------------------------------- elements built in memory

// A top-level wrapper of the kind holding the one member.
LegRecord Wrapper(uint8_t kind, LegRecord member) {
  // Builds in memory what Wrapped further down writes as bytes. The wrapper takes over the member,
  // so a record can be used for one wrapper only.
  auto group = std::make_unique<TSLO_EGroup>();
  group->Ident = kind;
  auto members = std::make_unique<TColl>();
  members->Insert(std::move(member));
  group->TheObjects = std::move(members);
  return group;
}

// Creates a legacy element with its member kind (the SLOT_E... values) and a fixed position;
// everything else keeps the defaults of the legacy record.
template <class T>
std::unique_ptr<T> Member(uint8_t kind) {
  auto m = std::make_unique<T>();
  m->Ident = kind;
  m->XPos = 10;
  m->YPos = 20;
  return m;
}

// Gives the fill parameters recognisable values. The ellipse and circle check below looks for this
// table name, color and width, so both places have to change together.
void SetOutline(TSLBT_BaseFillParam& p) {
  p.SignTab = u"STAVDEF";
  p.PenInd = 2;
  p.PenColor = 0x0000FF;
  p.PenWidth = 3;
}

// Counts child objects only. Items() also holds entries that are not objects, and these must not
// count even if they carry the same ident.
int ChildrenWithIdent(const TS_Stavix& o, uint8_t ident) {
  int n = 0;
  for (const TS_Object* item : o.Items()) n += item->IsObject() && item->FIdent == ident;
  return n;
}

// Every converted element keeps the kind of its own class (the one a new
// element of that class has), so that what selects elements by kind finds
// it; and it has each of its declared children once.
TEST_F(LegacyGraphicConversion, ConvertedElementsKeepTheKindOfTheirClass) {
  struct Case {
    uint8_t Wrapper;
    // A function instead of a finished record, because Wrapper takes the record over. Each call
    // makes a new one, which lets the ellipse and circle cases be used a second time after the
    // loop.
    std::function<LegRecord()> Make;
    const char16_t* Class;
    // The kind expected after conversion. It equals the wrapper's kind and not that of the member
    // inside: a rectangle goes in as SLOT_ERectangle and must come out as SLOT_Rectangle.
    uint16_t Kind;
  };
  // The order matters: the second half of the test takes the ellipse as cases[1] and the circle as
  // cases[2].
  const Case cases[] = {
      {SLOT_Rectangle,
       [] {
         auto m = Member<TSLO_ERectangle>(SLOT_ERectangle);
         SetOutline(m->DrawParam);
         return LegRecord(std::move(m));
       },
       u"TSClass_DrawRectangle", SLOT_Rectangle},
      {SLOT_Ellipse,
       [] {
         auto m = Member<TSLO_EEllipse>(SLOT_EEllipse);
         SetOutline(m->DrawParam);
         return LegRecord(std::move(m));
       },
       u"TSClass_DrawEllipse", SLOT_Ellipse},
      {SLOT_Circle,
       [] {
         auto m = Member<TSLO_ECircle>(SLOT_ECircle);
         m->Radius = 15;
         SetOutline(m->DrawParam);
         return LegRecord(std::move(m));
       },
       u"TSClass_DrawCircle", SLOT_Circle},
      {SLOT_Text, [] { return LegRecord(Member<TSLO_EText>(SLOT_EText)); }, u"TSClass_DrawText", SLOT_Text},
      {SLOT_Line, [] { return LegRecord(Member<TSLO_ELine>(SLOT_ELine)); }, u"TSClass_DrawLine", SLOT_Line},
      {SLOT_PolyLine,
       [] {
         auto m = Member<TSLO_EPolyline>(SLOT_EPolyLine);
         SetOutline(m->DrawParam);
         return LegRecord(std::move(m));
       },
       u"TSClass_DrawPolyLine", SLOT_PolyLine},
      {SLOT_Picture, [] { return LegRecord(Member<TSLO_EPicture>(SLOT_EPicture)); }, u"TSClass_DrawPicture",
       SLOT_Picture},
      {SLOT_Symbol, [] { return LegRecord(Member<TSLO_ESymbol>(SLOT_ESymbol)); }, u"TSClass_DrawSymbol",
       SLOT_Symbol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Class));
    TSL_Coll legacy;
    legacy.Items.push_back(Wrapper(c.Wrapper, c.Make()));
    auto g = TS_Stavix::CreateRoot<TSClass_Graphic>();
    ConvertGraphic(legacy, *g);
    // Wrapper and member together give one element; the wrapper does not come out as a group of
    // its own.
    ASSERT_EQ(g->GraphicObjects()->Count(), 1);
    TSClass_GraphicElementar* e = g->GraphicObjects()->Element(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ClassName(), c.Class);
    EXPECT_EQ(e->Basic()->Ident(), c.Kind);
    // A converter that adds a new child instead of filling the one the class already declares
    // would leave two children with the same ident, and the count would be 2.
    for (const TS_Object* item : e->Items())
      if (item->IsObject()) EXPECT_EQ(ChildrenWithIdent(*e, item->FIdent), 1) << int(item->FIdent);
  }
  // The fill and outline land in the declared sign outline of an ellipse and a circle.
  for (uint8_t kind : {uint8_t(SLOT_EEllipse), uint8_t(SLOT_ECircle)}) {
    TSL_Coll legacy;
    legacy.Items.push_back(Wrapper(kind == SLOT_EEllipse ? SLOT_Ellipse : SLOT_Circle,
                                   kind == SLOT_EEllipse ? cases[1].Make() : cases[2].Make()));
    auto g = TS_Stavix::CreateRoot<TSClass_Graphic>();
    ConvertGraphic(legacy, *g);
    TSClass_GraphicElementar* e = g->GraphicObjects()->Element(0);
    // Fetched by child number because ellipse and circle are handled here through their common
    // base class. Ident 2 is the outline the element declares itself, so a converted outline added
    // elsewhere would not be found.
    auto* outline = e->GetChild<TSClass_SignOutLine>(2);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->OutLine()->Width(), 3) << int(kind);
    EXPECT_EQ(outline->OutLine()->Color(), 0x0000FF) << int(kind);
    EXPECT_EQ(outline->Sign()->SignDefs()->SignTab(), u"STAVDEF") << int(kind);
  }
}

// A polyline's points keep their positions and world coordinates and are
// continuous.
TEST_F(LegacyGraphicConversion, PolylinePointsKeepTheirWorldCoordinates) {
  auto line = Member<TSLO_EPolyline>(SLOT_EPolyLine);
  auto points = std::make_unique<TColl>();
  struct P {
    int32_t X, Y;
    double RX, RY;
  } const stored[] = {{10, 20, 1.5, 2.5}, {30, 40, 0, 3.5}, {50, 60, 4.25, 0}};
  for (const P& p : stored) {
    auto pt = std::make_unique<TSLO_EPolyPoint>();
    pt->X = p.X;
    pt->Y = p.Y;
    pt->RX = p.RX;
    pt->RY = p.RY;
    points->Insert(std::move(pt));
  }
  line->PP = std::move(points);
  TSL_Coll legacy;
  legacy.Items.push_back(Wrapper(SLOT_PolyLine, std::move(line)));
  auto g = TS_Stavix::CreateRoot<TSClass_Graphic>();
  ConvertGraphic(legacy, *g);
  auto* poly = g->GraphicObjects()->Element(0)->As<TSClass_DrawPolyLine>();
  ASSERT_TRUE(poly);
  ASSERT_EQ(poly->PolyPoints()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TSClass_PolyPoint& p = *poly->PolyPoints()->PointAt(i);
    EXPECT_EQ(p.X(), stored[i].X);
    EXPECT_EQ(p.Y(), stored[i].Y);
    EXPECT_DOUBLE_EQ(p.RX(), stored[i].RX);
    EXPECT_DOUBLE_EQ(p.RY(), stored[i].RY);
    EXPECT_FALSE(p.Unstetig());
  }
}

// ----------------------------------------------------------------------------- graphics

Bytes SectionSceneFile(uint8_t minor);

// A top-level element stands in the wrapper (group) of its kind.
Bytes Wrapped(uint8_t minor, uint16_t wrapperId, uint8_t wrapperKind, const Bytes& member) {
  // The member arrives as finished bytes and is added unchanged behind a collection with a count
  // of 1. It has to be written for the same minor version as the wrapper, since the reader uses
  // one version for the whole graphic.
  return Rec(minor, [&](W& b) { b.Id(wrapperId).GroupBase(wrapperKind).Id(3030).U32(1).Raw(member); });
}

// Writes a text at 100, 200 with the size 50 x 20. Height and escapement go into the stored font,
// so -16 is expected back as font size 12, and 900 makes the line vertical.
Bytes TextElement(uint8_t minor, const std::string& text, int32_t height, int32_t escapement = 0) {
  return Wrapped(minor, 3037, SLOT_Text, Rec(minor, [&](W& b) {
    b.Id(3018).RectBase(SLOT_EText, 100, 200, 50, 20).TextParam(text, height, escapement);
  }));
}

// Graphics of the previous generation go up to version 0.15.
Bytes SampleLayout() {
  const uint8_t m = 15;
  // Six top-level elements go in and four objects come out: the bare line and the bare log column
  // drop out. A new element changes the counts and positions that GraphicConvertsThroughItsLoader
  // checks.
  std::vector<Bytes> elements;
  elements.push_back(TextElement(m, "Title", -16));
  // The count of 200 main signs is far above the four a merged sign has, so reading has to limit
  // it.
  elements.push_back(Wrapped(m, 3032, SLOT_Rectangle, Rec(m, [](W& b) {
    b.Id(3012).RectBase(SLOT_ERectangle, 10, 10, 30, 40).BaseFill("STAVDEF", 200);
  })));
  // A basic element outside its wrapper is skipped.
  elements.push_back(Rec(m, [](W& b) { b.Id(3015).RectBase(SLOT_ELine, 1, 2, 3, 4).Line(2, 0x0000FF, 3).Nil(); }));
  // A line wrapper: its member lands in the graphic itself.
  elements.push_back(Rec(m, [](W& b) {
    // Same line data as the bare element before it, but inside a group, which is what decides
    // whether it is converted.
    b.Id(3035).GroupBase(SLOT_Line).Id(3030).U32(1);
    b.Id(3015).RectBase(SLOT_ELine, 1, 2, 3, 4).Line(2, 0x0000FF, 3).Nil();
  }));
  // A log column outside an object frame is not converted.
  elements.push_back(Rec(m, [](W& b) { b.Id(3051).PGBase(SLOT_EDinCol).DinColDP(25); }));
  // An object frame with a log column and a well column.
  elements.push_back(Rec(m, [](W& b) {
    // The count has to match the member records that follow. With another number the reader would
    // take frame parameters for a member, or a member for frame parameters.
    b.Id(3053).GroupBase(SLOT_SObjectFrame).Id(3030).U32(2);
    b.Id(3051).PGBase(SLOT_EDinCol).DinColDP(25, 1, 900);
    // Both options have table type 6, which makes the order decide: FIRST must win over SECOND.
    b.Id(3054).PGBase(SLOT_EAusbau).AusbauDP(3, {{6, "FIRST"}, {6, "SECOND"}});
    // frame parameters: joined to data, project, location, scale
    b.U8(1).U8(0).Text("A").Text("B").Text("").U8(0).U8(0).Short("PRJ001", 6).Short("Name", 40).Short("", 40);
    // Rest of the project record. The same sequence of fields stands in the section test, there
    // for a project in a project list.
    b.U8('P').I32(0).Short("", 20).Double(0);
    // 42 and INV-1 are read back as location id and INVID of the converted frame.
    b.I16(42).Short("INV-1", 16).ScaleP(250).Text("SCALE").Bool(true).Bool(true).Real(2.5).Nil().Nil();
  }));
  return Rec(m, [&](W& b) { b.Coll(m, elements); });
}

// An element's position is its own plus its group's offset; offsets of a
// crafted file that leave the range stop at its ends.
TEST_F(LegacyGraphicConversion, FarOffPositionsStopAtTheEndsOfTheRange) {
  const uint8_t m = 15;
  // Fits an int32_t by itself, but twice the value does not: 4,000,000,000 is above 2,147,483,647.
  // A plain 32-bit sum would overflow.
  const int32_t big = 2000000000;
  std::vector<Bytes> elements;
  elements.push_back(Wrapped(m, 3032, SLOT_Rectangle, Rec(m, [&](W& b) {
    // X is big + big and must stop at the maximum; Y is -big - big and must stop at the minimum.
    // One element thus covers both ends of the range.
    b.Id(3012).Basis(SLOT_ERectangle, big, -big, 1, big, -big).Coord(30).Coord(40).Real(3).Real(4).I16(30).I16(40);
    b.BaseFill("STAVDEF", 200);
  })));
  elements.push_back(Wrapped(m, 3032, SLOT_Rectangle, Rec(m, [&](W& b) {
    // The counterpart with ordinary numbers: 10 + 5 = 15 and 20 + 7 = 27. It shows that the limit
    // leaves normal sums alone.
    b.Id(3012).Basis(SLOT_ERectangle, 10, 20, 1, 5, 7).Coord(30).Coord(40).Real(3).Real(4).I16(30).I16(40);
    b.BaseFill("STAVDEF", 200);
  })));
  auto g = LoadGraphic(Rec(m, [&](W& b) { b.Coll(m, elements); }));
  TSClass_GraphicObjects& objects = *g->GraphicObjects();
  ASSERT_EQ(objects.Count(), 2);
  auto* far = objects.Element(0)->As<TSClass_DrawRectangle>();
  auto* near = objects.Element(1)->As<TSClass_DrawRectangle>();
  ASSERT_TRUE(far && near);
  EXPECT_EQ(far->Basic()->XPos(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(far->Basic()->YPos(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(near->Basic()->XPos(), 15);
  EXPECT_EQ(near->Basic()->YPos(), 27);
}

// A well column's base line is its inner top plus its ground level offset;
// far-off values of a crafted file stop at the end of the range.
TEST_F(LegacyGraphicConversion, AFarOffWellBaseLineStopsAtTheEndOfTheRange) {
  const uint8_t m = 15;
  // Stored for both parts of the sum, which makes 4,000,000,000 and passes the end of the range by
  // far.
  const int32_t big = 2000000000;
  std::vector<Bytes> elements;
  elements.push_back(Rec(m, [&](W& b) {
    b.Id(3053).GroupBase(SLOT_SObjectFrame).Id(3030).U32(1);
    // The two extra arguments are the values that get added. SampleLayout leaves them out for its
    // well column and so uses ordinary ones.
    b.Id(3054).PGBase(SLOT_EAusbau, big, big).AusbauDP(3, {{6, "FIRST"}});
    // The frame parameters must be complete even though only the well matters here, because they
    // are part of the frame record that the reader works through.
    b.U8(1).U8(0).Text("A").Text("B").Text("").U8(0).U8(0).Short("PRJ001", 6).Short("Name", 40).Short("", 40);
    b.U8('P').I32(0).Short("", 20).Double(0);
    b.I16(42).Short("INV-1", 16).ScaleP(250).Text("SCALE").Bool(true).Bool(true).Real(2.5).Nil().Nil();
  }));
  auto g = LoadGraphic(Rec(m, [&](W& b) { b.Coll(m, elements); }));
  ASSERT_EQ(g->GraphicObjects()->Count(), 1);
  auto* frame = g->GraphicObjects()->Element(0)->As<TSClass_SObjectFrame>();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->GroupObjects()->Count(), 1);
  TS_Stavix* well = frame->GroupObjects()->ObjectAt(0);
  // Child 1 of the well is its basic data. The check comes before the cast so that a missing child
  // fails the test instead of ending the process.
  ASSERT_TRUE(well && well->GetChild(1));
  auto* basic = well->GetChild(1)->As<TSClass_GraphicBasic>();
  ASSERT_TRUE(basic);
  EXPECT_EQ(basic->BasePY(), std::numeric_limits<int32_t>::max());
}

TEST_F(LegacyGraphicConversion, GraphicConvertsThroughItsLoader) {
  auto g = LoadGraphic(SampleLayout());
  // SampleLayout does not state the list id, the description or the layers; they come with the
  // graphic that Rec and Coll write around the elements.
  EXPECT_EQ(g->LListID(), 7);
  EXPECT_EQ(g->Description(), u"Legacy layout");
  EXPECT_TRUE(g->IsLayout());  // layout type 1
  // Layers in stored order with their visibility.
  TSClass_Layers& layers = *g->GraphicLayers()->Layers();
  ASSERT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers.Layer(0)->Name(), u"Base");
  EXPECT_EQ(g->GraphicLayers()->ActLayer(), 2);

  // The index checks below rely on the converted elements keeping their stored order, with no gaps
  // where an element was dropped.
  TSClass_GraphicObjects& objects = *g->GraphicObjects();
  ASSERT_EQ(objects.Count(), 4);  // text, rectangle, the wrapped line, the frame
  auto* text = objects.Element(0)->As<TSClass_DrawText>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->TextParams()->Text(), u"Title");
  // From the stored height -16: 16 x 3/4 = 12.
  EXPECT_EQ(text->GetFont()->FontSize(), 12);
  EXPECT_EQ(text->GetFont()->FontColor(), 0x112233);
  EXPECT_FALSE(text->GetFont()->Transparent());

  auto* rect = objects.Element(1)->As<TSClass_DrawRectangle>();
  ASSERT_TRUE(rect);
  TSClass_MergedSign& sign = *rect->SignOutLine()->Sign()->SignDefs();
  // A stored count of 200 main signs fills the four a merged sign has.
  EXPECT_EQ(sign.MainSign(4)->Index(), 8);
  EXPECT_EQ(sign.HelpSign()->Index(), 7);
  EXPECT_EQ(rect->SignOutLine()->OutLine()->Width(), 3);
  EXPECT_EQ(rect->Basic()->XPos(), 10);

  EXPECT_TRUE(objects.Element(2)->Is<TSClass_DrawLine>());
  auto* frame = objects.Element(3)->As<TSClass_SObjectFrame>();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->FrameParams()->LocationID(), 42);
  EXPECT_EQ(frame->FrameParams()->INVID(), u"INV-1");
  TSClass_GraphicObjects& members = *frame->GroupObjects();
  ASSERT_EQ(members.Count(), 2);
  auto* log = members.Element(0)->As<TSClass_DrawLog>();
  ASSERT_TRUE(log);
  EXPECT_EQ(log->Basic()->BasePY(), 40);
  TSClass_LogLayers& logLayers = *log->LogParams()->LogLayers();
  EXPECT_FALSE(logLayers.LogWidthAuto());
  // The width 25 given to DinColDP arrives unchanged as a fixed width, together with the automatic
  // width being off.
  EXPECT_EQ(logLayers.LogWidth(), 25);
  // An oblique-free vertical font gets the text alignment 6.
  EXPECT_EQ(log->LogParams()->LogText()->Schriftart()->TextAlign(), 6);

  // The well column: horizontal scale 2, constant width 3.
  TS_Stavix* well = members.ObjectAt(1);
  // The well is read as a plain TS_Stavix from here on. Each GetChild and GetPV call takes an
  // ident within its own parent, so renumbering a child or a property of the well classes means
  // adapting these paths.
  ASSERT_TRUE(well);
  EXPECT_EQ(well->ClassName(), u"TSClass_DrawWell");
  TS_Stavix* scale = well->GetChild(2)->GetChild(2);
  ASSERT_TRUE(scale);
  EXPECT_TRUE(scale->GetPVBoolean(2));
  // The stored width 3 comes out as 30, ten times the number in the legacy record.
  EXPECT_EQ(scale->GetPVWord16(3), 30);
  // The design text takes the first option of its table type.
  TS_Stavix* design = well->GetChild(2)->GetChild(5)->GetChild(5);
  ASSERT_TRUE(design);
  EXPECT_EQ(design->GetPVString(3), u"FIRST");
  // The filter text has no stored option: it keeps its default macro.
  EXPECT_EQ(well->GetChild(2)->GetChild(5)->GetChild(7)->GetPVString(3), u"");

  // The load context is back.
  EXPECT_EQ(StreamIdentifier(kLegCadGrf).STM_LVLo, 17);
  // Like the stream version above, the text mode does not belong to the graphic but is shared by
  // all loads. If a legacy load left its own value behind, the next load would start with the
  // wrong one.
  EXPECT_EQ(PendingTextMode(), 3);
  ExpectWellFormedXML(*g, "legacy_graphic");
}

TEST_F(LegacyGraphicConversion, BrokenGraphicFailsWithTheLoadersMessages) {
  Bytes b = SampleLayout();
  // Cuts off the end only, so the reader gets through the larger part of the layout before the
  // data runs out.
  b.resize(b.size() - 30);
  try {
    LoadGraphic(b);
    // Records the failure without leaving the test, so the state checks at the end still run.
    ADD_FAILURE();
  } catch (const EStavixError& e) {
    // The error carries a list of messages. At least two are asked for, so the lowest reading
    // error alone is not enough.
    EXPECT_GE(e.Errors().size(), 2u);
  }
  // Checked after a failed load too: version and text mode have to be put back on the way out
  // through an exception, not only after success.
  EXPECT_EQ(StreamIdentifier(kLegCadGrf).STM_LVLo, 17);
  EXPECT_EQ(PendingTextMode(), 3);
}

TEST_F(LegacyGraphicConversion, EveryCutAndEveryChangedByteLoadsOrFailsCleanly) {
  const Bytes full = SampleLayout();
  // Success and EStavixError are both accepted; another kind of exception is not caught and fails
  // the test. Writing the XML makes the test walk through the whole converted object, so bad
  // values that loading let pass get used as well.
  auto tryLoad = [](const Bytes& b) {
    try {
      auto g = LoadGraphic(b);
      (void)g->SaveToClassXMLString();
    } catch (const EStavixError&) {
    }
    // Runs after success and failure alike. A context that is still active would be picked up by
    // whatever is loaded next.
    EXPECT_EQ(ActiveLegacyLoadContext(), nullptr);
    EXPECT_EQ(PendingTextMode(), 3);
  };
  // The header is kept so that each variant reaches the legacy converter.
  const size_t header = 2 + 2 + 15 + 2;
  // The header is 21 bytes: 2 for the class id, 2 for the length, 15 characters of identity and 2
  // version bytes. The step of 7 keeps the number of loads down while the cuts still fall at
  // varying places within the fields.
  for (size_t cut = header; cut < full.size(); cut += 7) tryLoad(Bytes(full.begin(), full.begin() + std::ptrdiff_t(cut)));
  for (size_t i = header; i < full.size(); i += 5) {
    Bytes changed = full;
    // XOR with a value other than 0 changes the byte for certain, so no variant is a copy of the
    // good file.
    changed[i] = uint8_t(changed[i] ^ 0xA5);
    tryLoad(changed);
  }
}

// Changed bytes of each converted family through its loader: every variant
// loads or fails with the system's error, and leaves no load state behind.
TEST_F(LegacyGraphicConversion, ChangedFilesOfEveryFamilyLoadOrFailCleanly) {
  std::vector<std::pair<const TS_ClassInfo*, Bytes>> files = {
      {&TSClass_Graphic::StaticClassInfo(), SampleLayout()},
      {&TSClass_SectionScenes::StaticClassInfo(), SectionSceneFile(12)},
  };
  W sym;
  // A small symbol library with one symbol and one command list; the Nil at the end stands for the
  // second list.
  sym.Id(1605).Identity("Stavix20-SYMLIB", 1, 0).Desc("Y", 9).Text("Y").I32(0).Id(50).U32(1).Id(1604).I16(3).Text("");
  sym.Id(50).U32(1).Id(1602).U8(5).I16(1).I16(2).I16(3).I16(4).I16(5).I16(6).I16(7).I16(8).Nil();
  files.emplace_back(&TSClass_SymbolLib::StaticClassInfo(), sym.B);
  // A fixed start value gives the same changes on every run, so a failure can be repeated.
  uint32_t state = 12345;
  // A linear congruential generator on 32 bits, where unsigned overflow is the intended
  // wrap-around. The lowest bits of such a generator repeat after a few steps, so they are shifted
  // out before use.
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (const auto& [cls, bytes] : files) {
    // Bytes 2 and 3 hold the length of the identity text, low byte first. With 15 characters the
    // header is 6 + 15 = 21 bytes, the same number as in the test above, and stays unchanged so
    // that the file is still recognised.
    const size_t header = 6 + size_t(bytes[2] | (bytes[3] << 8));
    for (int round = 0; round < 400; ++round) {
      Bytes b = bytes;
      // Changes one to four bytes per round. The number is drawn once, when the loop starts, not
      // again at each step.
      for (int k = 0, n = 1 + int(next() % 4); k < n; ++k) {
        // The remainder plus the header stays within header and size - 1. The file must be longer
        // than its header, or this would divide by 0.
        const size_t at = header + next() % (b.size() - header);
        // About every third change writes 0xFF, which makes large counts and negative numbers more
        // frequent than evenly drawn bytes would.
        b[at] = uint8_t(next() % 3 == 0 ? 0xFF : next());
      }
      try {
        // The class is only known at run time here, so the object is created from the class info
        // stored beside the bytes.
        StavixPtr<TS_Stavix> o = TS_Stavix::CreateRoot(*cls);
        TStavixStream s(b);
        o->LoadStavixClassFromStream(s);
        (void)o->SaveToClassXMLString();
      } catch (const EStavixError&) {
      }
      // ASSERT ends the test at the first round that leaves state behind, since later rounds would
      // already start from the wrong state.
      ASSERT_EQ(ActiveLegacyLoadContext(), nullptr);
      ASSERT_EQ(PendingTextMode(), 3);
    }
  }
}

TEST_F(LegacyGraphicConversion, SectionObjectsTakeTheirSceneIdsFromTheFlags) {
  const uint8_t m = 15;
  const Bytes section = Rec(m, [](W& b) {
    b.Id(3105);
    // A collection with one section object. It belongs to PRJ001, while the project list below
    // holds PRJ002, so the two cannot be mistaken for each other in the checks.
    b.Id(3103).U32(1).Id(3102).Short("PRJ001", 6).I16(5).Extended(10).Extended(20).Extended(11).Extended(21);
    b.Real(1.5).Real(2.5).I16(2).Text("B1").Text("Borehole 1").Real(0).Real(12.5).U8(2);
    // Fifty flags, one per scene. Flag n stands for scene id n + 1, so the flags 0, 2 and 49 give
    // the ids 1, 3 and 50, the first and the last possible one included.
    for (int n = 0; n < 50; ++n) b.U8(n == 0 || n == 2 || n == 49 ? 1 : 0);
    b.Bool(false);  // duplicates flag
    // one project of the version-2 form
    b.Id(50).U32(1).Id(2085).U8(0).Text("C:\\data\\LocDataBase").Text("").Text("").U8(0).U8(0);
    b.Short("PRJ002", 6).Short("Project two", 40).Short("", 40).U8('P').I32(0).Short("", 20).Double(0);
    // The line of section as a collection with a single node, again tied to PRJ001 and location 5.
    b.Id(50).U32(1).Id(3104).Extended(3).Extended(4).Short("PRJ001", 6).I16(5);
    b.Nil();  // scenes
    b.Extended(9).ScaleP(500).Real(2).Coord(1).Coord(2).Bool(true).Bool(false).Bool(true);
    b.Bool(true).Real(100).Bool(false).Text("$Z$");
  });
  // The graphic has no elements of its own. The lambda is called on the spot and supplies the
  // bytes behind the empty element list: the section, then two zero bytes as the empty record.
  const Bytes doc = Rec(m, [&](W& b) { b.Coll(m, {}, [&] {
    Bytes t = section;
    t.push_back(0);
    t.push_back(0);  // no site plan
    return t;
  }()); });
  std::vector<String> projects;
  // The hook stands in for the conversion of project data and only notes which project it was
  // called for. It holds a reference to the local vector.
  LegDataConversionHooks().ConvertProjectParams = [&projects](const TPJO_PrjID& p, TS_Stavix&) {
    projects.push_back(p.PrjId);
  };
  auto g = LoadGraphic(doc);
  // The hooks are shared by all tests. This one is removed before the first ASSERT can leave the
  // test, because a later conversion would otherwise write into a vector that no longer exists.
  LegDataConversionHooks().ConvertProjectParams = nullptr;
  auto* s = g->GetChild<TSClass_Section>(8);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->SectionObjects()->Count(), 1);
  TSClass_SectionObject* o = s->SectionObjects()->Object(0);
  // Only the ids of set flags appear, in ascending order.
  EXPECT_EQ(o->SceneIDs()->GetSeparatedIDs(u','), u"1,3,50");
  EXPECT_EQ(o->ShortName(), u"B1");
  EXPECT_DOUBLE_EQ(o->ZCoordE(), 12.5);
  EXPECT_EQ(o->PositionType(), TSectionPositionType::spt_projection);
  // The project list gets one project parameters object per legacy project.
  EXPECT_EQ(s->ProjectList()->Count(), 1);
  EXPECT_EQ(projects, std::vector<String>{u"PRJ002"});
  // The line of section: its node at the stored X (RX 3) and Y (RY 4).
  ASSERT_EQ(s->SectionPoints()->PointCount(), 1);
  const TSClass_SectionPoint& node = *s->SectionPoints()->Point(0);
  EXPECT_DOUBLE_EQ(node.XCoord(), 3);
  EXPECT_DOUBLE_EQ(node.YCoord(), 4);
  EXPECT_EQ(node.ProjectID(), u"PRJ001");
  EXPECT_EQ(node.LocationID(), 5);
}

// ----------------------------------------------------------------------------- scenes

Bytes SectionSceneFile(uint8_t minor) {
  W b;
  // Set before anything is written, so that the records follow the same version as the one the
  // identity announces to the reader.
  b.Minor = minor;
  b.Id(3101).Identity("Stavix20-SSCENE", 0, minor).ScaleP();
  b.Id(50).U32(2);
  // Two scenes, of which only the log column is converted. The text scene is still written in
  // full: the reader has to get through its data before the scene can be left out.
  for (uint8_t type : {uint8_t(SLOT_DinCol), uint8_t(SLOT_Text)}) {
    b.Id(3100).Text(type == SLOT_DinCol ? "Log" : "Skipped").U8(type).I16(300).I16(-5).I16(7);
    // Each scene carries the parameters of all kinds whatever its own kind is. The kind only
    // selects which of them the converter uses.
    b.DinColDP(33).AusbauDP(0).SondiDP().ProbenDP().GrundwDP().MSkalaDP().TextParam("$NAME$").Zero(16);
    // These parameters exist from minor version 5 on. Writing them for an older version would
    // shift everything the reader takes after them.
    if (minor > 4) b.SonderDP();
  }
  return b.B;
}

TEST_F(LegacyGraphicConversion, SceneFileReadByItselfUsesItsOwnVersion) {
  // The graphic version in force is 0.17; the file's scenes follow 0.12.
  auto scenes = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  TStavixStream s(SectionSceneFile(12));
  scenes->LoadStavixClassFromStream(s);
  ASSERT_EQ(scenes->SceneCount(), 1);  // a section scene of the text kind is skipped
  TSClass_SectionScene* scene = scenes->Scene(0);
  EXPECT_EQ(scene->SceneName(), u"Log");
  // The second of the three numbers 300, -5 and 7 in the scene record; the negative value shows
  // that the sign survives.
  EXPECT_EQ(scene->OffsetX(), -5);
  auto* log = scene->SceneObject()->As<TSClass_Log>();
  ASSERT_TRUE(log);
  EXPECT_EQ(log->LogLayers()->LogWidth(), 33);
  EXPECT_EQ(StreamIdentifier(kLegCadGrf).STM_LVLo, 17);
  EXPECT_EQ(PendingTextMode(), 3);
}

TEST_F(LegacyGraphicConversion, SitePlanScenesByKind) {
  W b;
  b.Id(3109).Identity("Stavix20-PSCENE", 0, 15).ScaleP();
  b.Id(50).U32(3);
  // The three scenes differ in nothing but their kind, so the different objects that come out
  // result from the kind alone.
  for (uint8_t type : {uint8_t(SLOT_SCText), uint8_t(SLOT_Rectangle), uint8_t(SLOT_Symbol)}) {
    b.Id(3108).Text("Scene").U8(type).I16(0).I16(1).I16(2);
    // frame: border sides top, bottom, left, right = on, off, on, off; grids; texts
    b.Line(2, 0x0000FF, 1).Bool(true).Bool(false).Bool(true).Bool(false).Line(3, 0, 1).Bool(true).Bool(false);
    b.Real(100).Font(-13).U32(0).Bool(true).Bool(false).U8(2);
    // symbol: the default symbol parameters with symbol 4, read from the field SYM, size 30
    b.SymbolParam(4).U8(1).Text("SYM").U8(0).Text("").U8(0).Text("").I16(30).U8(0);
    // The text scene takes this text and this font; -16 gives the size 12 checked below. The
    // frame's font, with -13, would give 10.
    b.Line(1, 0, 1).TextParam("$SHORTNAME$", -16);
    b.DinColDP(0).AusbauDP(0).SondiDP().ProbenDP().GrundwDP().MSkalaDP().Zero(16);
  }
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  TStavixStream s(b.B);
  scenes->LoadStavixClassFromStream(s);
  ASSERT_EQ(scenes->SceneCount(), 3);
  // A site-plan scene of the variable-text kind becomes a text scene.
  TSClass_TextOut* text = scenes->Scene(0)->TextObject();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->TextParams()->Text(), u"$SHORTNAME$");
  EXPECT_EQ(text->Font()->FontSize(), 12);
  // A scene of the rectangle kind becomes a frame. Its borders are stored alternately on and off,
  // so exchanging two neighbours such as bottom and left would show up in the four checks.
  TSClass_SitePlanFrame* frame = scenes->Scene(1)->FrameObject();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->Borders()->DrawTopBorder());
  EXPECT_FALSE(frame->Borders()->DrawBottomBorder());
  EXPECT_TRUE(frame->Borders()->DrawLeftBorder());
  EXPECT_FALSE(frame->Borders()->DrawRightBorder());
  // The border line has style 2 and the grid line style 3, so a mix-up of the two lines is
  // noticed.
  EXPECT_EQ(frame->Borders()->BorderLine()->Style(), 2);
  EXPECT_DOUBLE_EQ(frame->Grid()->GridStep(), 100);
  EXPECT_EQ(frame->GridText()->TextDecimals(), 2);
  TSClass_SitePlanSymbol* symbol = scenes->Scene(2)->SymbolObject();
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->SymbolType()->Index(), 4);
  EXPECT_TRUE(symbol->SymbolType()->ReadFromData());
  EXPECT_EQ(symbol->SymbolType()->DataSource(), u"SYM");
  EXPECT_EQ(symbol->SizeType()->SizeX(), 30);
  EXPECT_TRUE(symbol->ColorType()->Transparent());
  EXPECT_TRUE(symbol->SymbolParams()->LineColorFromSymbol());
  ExpectWellFormedXML(*scenes, "legacy_siteplan_scenes");
}

// ----------------------------------------------------------------------------- text correction

TEST_F(LegacyGraphicConversion, VerticalSingleLineOfAVersion12LayoutMovesOnce) {
  const std::string text = "A vertical single line of text";
  // Loads the same vertical text (escapement 900) as a layout of the given version and calculates
  // it. The calculation is needed because the correction depends on the measured size of the line.
  auto place = [&](uint8_t minor) {
    auto g = LoadGraphic(Rec(minor, [&](W& b) { b.Coll(minor, {TextElement(minor, text, -13, 900)}); }), true);
    auto* t = g->GraphicObjects()->Element(0)->As<TSClass_DrawText>();
    return std::make_pair(t->Basic()->XPos(), t->Basic()->YPos());
  };
  // Version 12 gets the correction and 13 does not, so the difference between the two positions is
  // the correction itself. The absolute positions are not compared because the measured text size
  // depends on the installed fonts.
  const auto [x12, y12] = place(12);
  const auto [x13, y13] = place(13);
  // Left and top aligned at 900: both move by X/2 - Y/2 (the line is longer than high).
  EXPECT_GT(x12 - x13, 0);
  // The shift is the same in both directions for this alignment, whatever the font measures.
  EXPECT_EQ(x12 - x13, y12 - y13);
}

TEST_F(LegacyGraphicConversion, VerticalLineCorrectionTable) {
  // Measured width 101 and height 21 before the swap: X/2 - Y/2 = 50 - 10 = 40.
  struct Case {
    // Alignment combines a horizontal part (0 left, 2 right, 6 centre) with 8 for bottom, so 14 is
    // centre and bottom. At 900 the vertical part sets the sign of DX, and the horizontal part
    // sets DY: plus for left, 0 for centre, minus for right. At 2700 all signs are reversed.
    uint16_t Angle, Align;
    int32_t DX, DY;
  } cases[] = {
      {900, 0, 40, 40},    {900, 8, -40, 40},    // left, top / bottom
      {900, 6, 40, 0},     {900, 14, -40, 0},    // centre
      {900, 2, 40, -40},   {900, 10, -40, -40},  // right
      {2700, 0, -40, -40}, {2700, 8, 40, -40},   {2700, 6, -40, 0},
      {2700, 14, 40, 0},   {2700, 2, -40, 40},   {2700, 10, 40, 40},
  };
  for (const Case& c : cases) {
    // Packs both values into one number for the failure message: angle 900 with alignment 14 shows
    // as 90014.
    SCOPED_TRACE(c.Angle * 100 + c.Align);
    auto text = TS_Stavix::CreateRoot<TSClass_DrawText>();
    text->GetFont()->SetFontAngle(c.Angle);
    text->GetFont()->SetTextAlign(c.Align);
    // The start differs in X and Y and lies well away from 0; the checks subtract it again, so
    // only the shift is compared.
    text->Basic()->SetXPos(1000);
    text->Basic()->SetYPos(2000);
    text->CorrectLegacyVerticalLine(101, 21);
    EXPECT_EQ(text->Basic()->XPos() - 1000, c.DX);
    EXPECT_EQ(text->Basic()->YPos() - 2000, c.DY);
  }
}

// ----------------------------------------------------------------------------- libraries, lists, palettes

TEST_F(LegacyGraphicConversion, SymbolAndSignLibrariesConvertThroughTheirLoaders) {
  W sym;
  sym.Id(1605).Identity("Stavix20-SYMLIB", 1, 0).Desc("OLDSYM", 9).Text("Old").I32(0);
  // The symbol has number 3 and an empty name. The converter then uses the number as the name,
  // hence the expected "3".
  sym.Id(50).U32(1).Id(1604).I16(3).Text("");
  // First the commands for the empty symbol: eight numbers make four points, and the seventh of
  // them, 7, is X4.
  sym.Id(50).U32(1).Id(1602).U8(5).I16(1).I16(2).I16(3).I16(4).I16(5).I16(6).I16(7).I16(8);
  // Then the commands for the filled symbol. This record states its number of points, 2, ahead of
  // the four coordinates.
  sym.Id(50).U32(1).Id(1603).U8(4).I16(2).I16(10).I16(11).I16(12).I16(13);
  auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
  TStavixStream s(sym.B);
  lib->LoadStavixClassFromStream(s);
  EXPECT_EQ(lib->Descriptor(), u"OLDSYM");
  ASSERT_EQ(lib->SymbolCount(), 1);
  TSClass_BasicSymbol* symbol = lib->Symbol(0);
  EXPECT_EQ(symbol->SymbolName(), u"3");
  ASSERT_EQ(symbol->EmptyDrawCommands()->Count(), 1);
  EXPECT_EQ(symbol->EmptyDrawCommands()->Command(0)->PointCount(), 4);
  EXPECT_EQ(symbol->EmptyDrawCommands()->Command(0)->X4(), 7);
  EXPECT_EQ(symbol->FillDrawCommands()->Command(0)->PointCount(), 2);
  EXPECT_EQ(lib->GetSymbolIndexByNumber(3), 0);
  ExpectWellFormedXML(*lib, "legacy_symbollib");
}

TEST_F(LegacyGraphicConversion, SignLibraryConvertsWithItsTablesRebuilt) {
  W b;
  b.Id(1607).Identity("Stavix20-SGNLIB", 1, 1).Desc("OLDSGN", 9).Text("Old signs").I32(0);
  b.Id(50).U32(2);
  // The signs are stored as 12 and then 5, not in ascending order. The lookup by number must give
  // the stored position, so number 5 is found at index 1.
  for (int16_t number : {12, 5}) {
    // Only sign 5 has a name; sign 12 is expected to take its number as its name.
    b.Id(1606).I16(number).Text(number == 5 ? "Clay" : "").U8(8).U32(0x00AABB);
    // Six command lists follow for each sign. The line is in the second, the sixth is an empty
    // collection and the others are Nil. The Nil ones must come out as empty lists too, since the
    // checks expect three in each set.
    b.Nil().Id(50).U32(1).Id(1601).U8(3).I16(0).I16(0).I16(50).I16(50);
    b.Nil().Nil().Nil().Id(50).U32(0);
    // Read back below are the right edge 105, the color 0x123456 and the width 80.
    b.I16(-5).I16(-6).I16(105).I16(106).U32(0x123456).I16(80).I16(60);
  }
  auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
  TStavixStream s(b.B);
  lib->LoadStavixClassFromStream(s);
  EXPECT_EQ(lib->DisplayName(), u"Old signs");
  ASSERT_EQ(lib->SignCount(), 2);
  TSClass_BasicSign* first = lib->Sign(0);
  EXPECT_EQ(first->SignName(), u"12");
  EXPECT_EQ(first->SignHWide(), 80);
  EXPECT_EQ(first->SYColor(), 0x123456);
  EXPECT_EQ(first->DrawExt()->Right(), 105);
  // Three command lists in each set; the line went to list 1 of the fill set.
  EXPECT_EQ(first->FillDrawCommandsSet()->Count(), 3);
  EXPECT_EQ(first->EmptyDrawCommandsSet()->Count(), 3);
  EXPECT_EQ(first->GetCommands(0, true)->Count(), 1);
  EXPECT_EQ(first->GetCommands(2, true)->Count(), 0);
  // The number index is rebuilt.
  EXPECT_EQ(lib->GetSignIndexByNumber(5), 1);
  EXPECT_EQ(lib->GetSignNameByIndex(1), u"Clay");
  EXPECT_EQ(PendingTextMode(), 3);
  ExpectWellFormedXML(*lib, "legacy_signlib");
}

TEST_F(LegacyGraphicConversion, LayoutListOfMinor12HasNoGroups) {
  W b;
  b.Id(3006).Identity("Stavix20-LAYLST", 0, 12).U8(0);
  b.Id(50).U32(1).Raw(Rec(12, [](W& w) { w.Coll(12, {TextElement(12, "In list", -13)}); })).U8(0);
  // Reads the legacy record without converting it, so that the list can be looked at and converted
  // by hand. Stream and reader end with the lambda; the record is returned and lives on.
  auto legacy = [&] {
    TMemoryStream s(b.B);
    TSReader r(s, 0);
    return r.Get();
  }();
  auto* list = dynamic_cast<TSL_LayoutList*>(legacy.get());
  ASSERT_TRUE(list);
  // In this version the groups are not stored, and LegItems has to give an empty range for them so
  // that the converter can loop without a special case.
  EXPECT_TRUE(LegItems(list->LayoutGroups).empty());
  auto target = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  // The target is not cleared at the start of a conversion, so a caller who wants only the new
  // layouts has to pass an empty list.
  ConvertLayoutList(*list, *target);
  ConvertLayoutList(*list, *target);
  // Converting twice appends the layouts twice.
  EXPECT_EQ(target->LayoutCount(), 2);
  ExpectWellFormedXML(*target, "legacy_layoutlist");

  // Read as a file of its own, the list converts and calculates its layouts:
  // each gets a list id of its own and is a layout.
  auto read = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  TStavixStream s(b.B);
  read->LoadStavixClassFromStream(s);
  ASSERT_EQ(read->LayoutCount(), 1);
  EXPECT_GE(read->Layout(0)->LListID(), 1);
  EXPECT_TRUE(read->Layout(0)->IsLayout());
  EXPECT_FALSE(read->BadLayoutList);
  EXPECT_EQ(PendingTextMode(), 3);
}

TEST_F(LegacyGraphicConversion, UserPaletteNamesEveryEntryUntitled) {
  // Has to come before the palette is created, because the class is looked up by its id.
  AddUserPaletteClasses();
  W b;
  b.Id(1616).Identity("Stavix-USRPAL", 2, 0);
  b.Id(50).U32(1).Id(1609).Desc("FILL", 9).Text("Fills").I32(0).Id(50).U32(2);
  // The stored names "first" and "second" are not taken over. Both entries get the text of message
  // 1042, while the sign table of the second one, OTHER, is kept.
  b.Id(1608).Text("first").BaseFill().Id(1608).Text("second").BaseFill("OTHER");
  // The three other palette kinds are missing altogether, which leads to the default entries
  // checked at the end.
  b.Nil().Nil().Nil();
  TMemoryStream s(b.B);
  TSReader r(s, 0);
  auto legacy = r.Get();
  auto* pals = dynamic_cast<TPALO_UserPals*>(legacy.get());
  ASSERT_TRUE(pals);
  auto palette = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(u"TSClass_UserPalette"));
  ConvertUserPalette(*pals, *palette);
  EXPECT_EQ(palette->GetPVString(1), u"USER");
  // Child 2 holds the fill signs; 4, 5 and 6 hold lines, fonts and symbols.
  TS_Stavix* signs = palette->GetChild(2);
  ASSERT_EQ(signs->Count(), 2);
  EXPECT_EQ(signs->ObjectAt(0)->GetPVString(1), GetMessage(1042));
  EXPECT_EQ(signs->ObjectAt(1)->GetChild<TSClass_GraphicSign>(2)->SignDefs()->SignTab(), u"OTHER");
  // a kind without entries gets one default entry
  for (uint8_t kind : {4, 5, 6}) {
    ASSERT_EQ(palette->GetChild(kind)->Count(), 1) << int(kind);
    EXPECT_EQ(palette->GetChild(kind)->ObjectAt(0)->GetPVString(1), GetMessage(1042));
  }
  ExpectWellFormedXML(*palette, "legacy_palette");
}

// Each converted palette entry holds its one sign, line, font or symbol,
// converted from its legacy entry.
TEST_F(LegacyGraphicConversion, PaletteEntriesHoldTheirOneConvertedObject) {
  AddUserPaletteClasses();
  TPALO_UserPals legacy;
  // Puts one entry into the nesting the converter expects: a list of palettes, a palette in it,
  // and its entries. Each level takes over the one below.
  auto palettes = [](std::unique_ptr<TSObject> entry) {
    auto pal = std::make_unique<TPALO_UsrPal>();
    auto entries = std::make_unique<TColl>();
    entries->Insert(std::move(entry));
    pal->Entries = std::move(entries);
    auto list = std::make_unique<TColl>();
    list->Insert(std::move(pal));
    return list;
  };
  auto fill = std::make_unique<TPALO_UsrFillEntry>();
  // Each of the four entries gets one value of its own (OTHER, 4, -16 and 9), so the checks at the
  // end can tell a converted object from a default one.
  fill->FillParam.SignTab = u"OTHER";
  legacy.FillPals = palettes(std::move(fill));
  auto line = std::make_unique<TPALO_UsrLineEntry>();
  line->LineParam.PenWidth = 4;
  legacy.LinePals = palettes(std::move(line));
  auto font = std::make_unique<TPALO_UsrFontEntry>();
  font->TextParam.TheFont.lfHeight = -16;
  font->TextParam.TheFont.lfFaceName = u"Arial";
  legacy.TextPals = palettes(std::move(font));
  auto symbol = std::make_unique<TPALO_UsrSymbEntry>();
  symbol->SymbParam.SymbNr = 9;
  legacy.SymbPals = palettes(std::move(symbol));

  auto palette = TS_Stavix::CreateRoot<TSClass_UserPalette>();
  ConvertUserPalette(legacy, *palette);
  for (uint8_t kind : {2, 4, 5, 6}) {
    SCOPED_TRACE(int(kind));
    ASSERT_EQ(palette->GetChild(kind)->Count(), 1);
    // The entry already declares its object as child 2. A converted object added beside it would
    // make the count 2, and readers could find the default one first.
    EXPECT_EQ(ChildrenWithIdent(*palette->GetChild(kind)->ObjectAt(0), 2), 1);
  }
  // Returns the object held by the first entry of a kind. The caller casts it to the class that
  // belongs to the kind.
  auto entry = [&](uint8_t kind) { return palette->GetChild(kind)->ObjectAt(0)->GetChild(2); };
  EXPECT_EQ(entry(2)->As<TSClass_GraphicSign>()->SignDefs()->SignTab(), u"OTHER");
  EXPECT_EQ(entry(4)->As<TSClass_Line>()->Width(), 4);
  EXPECT_EQ(entry(5)->As<TSClass_Font>()->FontSize(), 12);
  EXPECT_EQ(entry(6)->As<TSClass_GraphicSymbol>()->SymbolDefs()->Index(), 9);
}

// A converted file that held time-line elements warns once that their axis
// settings need a look; one without them loads without a warning.
TEST_F(LegacyGraphicConversion, ConvertedTimeLineElementsLeaveOneWarning) {
  const uint8_t m = 15;
  const auto frameWith = [m](int timeLines) {
    return Rec(m, [&](W& b) {
      // The count covers one element of another kind plus the time lines, so the frame is never
      // empty, even with 0 time lines.
      b.Id(3053).GroupBase(SLOT_SObjectFrame).Id(3030).U32(uint32_t(timeLines + 1));
      b.Id(3064).PGBase(SLOT_ESondi).SondiDP();
      // a time-line chart without a stored chart: picture kind 0, no chart record
      for (int i = 0; i < timeLines; ++i)
        b.Id(3070).RectBase(SLOT_ESSL, 10 + i, 20, 300, 200).U8(0).Bool(false).U32(0).Bool(false).Zero(3).Nil().Zero(4);
      b.U8(1).U8(0).Text("A").Text("B").Text("").U8(0).U8(0).Short("PRJ001", 6).Short("Name", 40).Short("", 40);
      b.U8('P').I32(0).Short("", 20).Double(0);
      b.I16(42).Short("INV-1", 16).ScaleP(250).Text("SCALE").Bool(true).Bool(true).Real(2.5).Nil().Nil();
    });
  };
  // The case with 2 shows that the warning is given once per file and not once per element.
  for (int timeLines : {0, 1, 2}) {
    SCOPED_TRACE(timeLines);
    auto g = LoadGraphic(Rec(m, [&](W& b) { b.Coll(m, {frameWith(timeLines)}); }));
    ASSERT_EQ(g->GraphicObjects()->Count(), 1);
    const TSClass_GraphicObjects& members = *g->GraphicObjects()->Element(0)->As<TSClass_SObjectFrame>()->GroupObjects();
    ASSERT_EQ(members.Count(), timeLines + 1);
    // Starts at 1 because member 0 is the element that is not a time line.
    for (int i = 1; i <= timeLines; ++i) EXPECT_EQ(members.ObjectAt(i)->ClassName(), u"TSClass_DrawSDChart");
    const std::vector<String> expected = timeLines > 0 ? std::vector<String>{GetMessage(3438)} : std::vector<String>{};
    // Compares the whole list, so an additional message of another kind fails the test as well.
    EXPECT_EQ(g->ExceptionStack, expected);
  }
}

TEST_F(LegacyGraphicConversion, OldPaletteFilesLoadAsUserPalettes) {
  AddUserPaletteClasses();
  W b;
  // Major version 1, where the palette test above writes version 2; here the file also goes
  // through the loader and not directly to the converter.
  b.Id(1616).Identity("Stavix-USRPAL", 1, 0);
  b.Id(50).U32(1).Id(1609).Desc("FILL", 9).Text("Fills").I32(0).Id(50).U32(1);
  b.Id(1608).Text("first").BaseFill("OTHER");
  b.Nil().Nil().Nil();
  TStavixStream s(b.B);
  auto palette = TS_Stavix::CreateRoot<TSClass_UserPalette>();
  palette->LoadStavixClassFromStream(s);
  EXPECT_EQ(palette->PaletteName(), u"USER");
  ASSERT_EQ(palette->PaletteCount(sbsUsrFill), 1);
  // An entry is already selected after loading, without a call that selects one, and it is the one
  // from the file.
  ASSERT_NE(palette->SelectedGraphicSign(), nullptr);
  EXPECT_EQ(palette->SelectedGraphicSign()->SignDefs()->SignTab(), u"OTHER");
  EXPECT_TRUE(palette->AssignSignColor()) << "the current defaults of what the old file does not hold";
}

}  // namespace
}  // namespace stavix
