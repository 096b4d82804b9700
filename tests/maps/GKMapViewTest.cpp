// The GIS kit's map view: small shape and raster files written by the test
// are opened through the kit, printed into a raster page, and the page's PNG
// is read back with libpng; the layer groups' text form, the extents, the
// rotation and the screen conversions.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "graphics/GfxCairo.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_MapView.h"
#include "maps/GK_RasterLayer.h"
#include "maps/GK_VectorLayer.h"
#include "GKTestSupport.h"

namespace stavix::gk {
namespace {

using test::GkTempDir;

// An RGB image read back from PNG bytes by libpng.
struct RgbImage {
  int W = 0, H = 0;
  std::vector<uint8_t> Px;
  gfx::TColor At(int x, int y) const {
    const uint8_t* p = &Px[(size_t(y) * size_t(W) + size_t(x)) * 3];
    return gfx::RGB(p[0], p[1], p[2]);
  }
};

RgbImage ReadPng(const Bytes& png) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size())) << img.message;
  img.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.W = int(img.width), out.H = int(img.height);
  out.Px.resize(PNG_IMAGE_SIZE(img));
  EXPECT_TRUE(png_image_finish_read(&img, nullptr, out.Px.data(), 0, nullptr)) << img.message;
  return out;
}

RgbImage PrintPng(MapView& view, int w, int h, const GkExtent& e, TRect rect = {}, bool* ok = nullptr) {
  gfx::CairoRasterDC page(w, h, 96);
  if (rect.Right == 0) rect = {0, 0, w, h};
  bool r = view.Print(page, rect, e, 96);
  if (ok) *ok = r;
  return ReadPng(page.EncodePNG());
}

bool Near(gfx::TColor a, gfx::TColor b, int tol = 8) {
  return std::abs(gfx::GetRValue(a) - gfx::GetRValue(b)) <= tol && std::abs(gfx::GetGValue(a) - gfx::GetGValue(b)) <= tol &&
         std::abs(gfx::GetBValue(a) - gfx::GetBValue(b)) <= tol;
}

constexpr gfx::TColor kSite = gfx::RGB(0x40, 0xA0, 0x40);
constexpr gfx::TColor kHole = gfx::RGB(0xFF, 0x00, 0x00);
constexpr gfx::TColor kWhite = gfx::clWhite;

// A site outline (the square 100..300 × 100..300 with a hole 180..220) and
// three boreholes, written as shape files and opened again through the kit.
struct Fixture {
  GkTempDir dir;
  MapView view;
  GkLayer* site = nullptr;
  GkLayer* holes = nullptr;

  Fixture() {
    GkVectorLayer area;
    area.SetCS(GkCSByEPSG(25832));
    area.AddField(u"NAME", GkFieldType::String, 20, 0);
    GkShape& s = area.CreateShape(GkShapeKind::Polygon);
    s.AddPart();
    for (auto [x, y] : {std::pair{100.0, 100.0}, {100.0, 300.0}, {300.0, 300.0}, {300.0, 100.0}, {100.0, 100.0}})
      s.AddPoint({x, y, 0});
    s.AddPart();
    for (auto [x, y] : {std::pair{180.0, 180.0}, {220.0, 180.0}, {220.0, 220.0}, {180.0, 220.0}, {180.0, 180.0}})
      s.AddPoint({x, y, 0});
    s.SetField(u"NAME", Variant::FromString(u"Site"));
    GkWriteVectorFile(area, dir.File("site.shp"));

    GkVectorLayer pts;
    pts.SetCS(GkCSByEPSG(25832));
    pts.AddField(u"NAME", GkFieldType::String, 20, 0);
    for (auto [x, y, n] : {std::tuple{150.0, 150.0, u"B1"}, {250.0, 150.0, u"B2"}, {150.0, 250.0, u"B3"}}) {
      GkShape& p = pts.CreateShape(GkShapeKind::Point);
      p.AddPoint({x, y, 0});
      p.SetField(u"NAME", Variant::FromString(n));
    }
    GkWriteVectorFile(pts, dir.File("holes.shp"));

    view.SetCS(GkCSByEPSG(25832));
    site = &view.Add(GkOpenFileLayer(dir.File("site.shp"), u"Site"));
    site->SetParam(kGkAreaColor, u"#40A040");
    site->SetParam(kGkAreaOutlineColor, u"#000000");
    holes = &view.Add(GkOpenFileLayer(dir.File("holes.shp"), u"Holes"));
    holes->SetParam(kGkMarkerColor, u"#FF0000");
    holes->SetParam(kGkMarkerSize, u"12");
  }
};

// 400 × 400 map units on 200 × 200 pixels: map (x, y) is pixel (x / 2, 200 - y / 2).
const GkExtent kWhole{0, 0, 400, 400};

TEST(GKMapViewPrint, ShapesWithTheirLooksReadBackFromThePng) {
  Fixture fx;
  bool ok = false;
  RgbImage img = PrintPng(fx.view, 200, 200, kWhole, {}, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(img.W, 200);
  EXPECT_TRUE(Near(img.At(60, 60), kSite)) << std::hex << img.At(60, 60);        // map (120, 280)
  EXPECT_TRUE(Near(img.At(100, 100), kWhite)) << std::hex << img.At(100, 100);  // the hole (200, 200)
  EXPECT_TRUE(Near(img.At(20, 20), kWhite));                                     // outside the site
  // the boreholes over the site, 12 pt = 16 pixels wide
  EXPECT_TRUE(Near(img.At(75, 125), kHole)) << std::hex << img.At(75, 125);  // B1 (150, 150)
  EXPECT_TRUE(Near(img.At(125, 125), kHole));                                // B2 (250, 150)
  EXPECT_TRUE(Near(img.At(75, 75), kHole));                                  // B3 (150, 250)
  EXPECT_TRUE(Near(img.At(75 + 12, 125), kSite));
  // the drawn shapes: the site and the three boreholes at their pixels
  ASSERT_EQ(fx.view.DrawnShapes().size(), 4u);
  const GkDrawnShape& b2 = fx.view.DrawnShapes()[2];
  EXPECT_EQ(b2.Layer, fx.holes);
  EXPECT_EQ(b2.Uid, 2);
  EXPECT_NEAR(b2.Center.X, 125, 1e-9);
  EXPECT_NEAR(b2.Center.Y, 125, 1e-9);
  EXPECT_EQ(b2.Bounds.Left, 125 - 8);
  EXPECT_EQ(b2.Bounds.Right, 125 + 9);
}

TEST(GKMapViewPrint, DrawsOnlyInsideItsRectangleAndSkipsInactiveLayers) {
  Fixture fx;
  // the whole map into the right half of the page
  RgbImage img = PrintPng(fx.view, 400, 200, kWhole, {200, 0, 400, 200});
  EXPECT_TRUE(Near(img.At(260, 60), kSite));
  EXPECT_TRUE(Near(img.At(60, 60), kWhite));
  EXPECT_TRUE(Near(img.At(200 + 125, 125), kHole));
  // a part of the map: the site reaches beyond the rectangle and is clipped
  RgbImage part = PrintPng(fx.view, 300, 300, {100, 100, 200, 200}, {100, 100, 200, 200});
  EXPECT_TRUE(Near(part.At(110, 110), kSite));  // map (110, 190)
  EXPECT_TRUE(Near(part.At(90, 150), kWhite));
  EXPECT_TRUE(Near(part.At(210, 150), kWhite));
  EXPECT_TRUE(Near(part.At(150, 90), kWhite));
  // B1 at (150, 150) lies in the middle of the rectangle
  EXPECT_TRUE(Near(part.At(150, 150), kHole));

  fx.holes->SetActive(false);
  RgbImage off = PrintPng(fx.view, 200, 200, kWhole);
  EXPECT_TRUE(Near(off.At(75, 125), kSite));
  EXPECT_EQ(fx.view.DrawnShapes().size(), 1u);
  // an extent without area draws nothing
  RgbImage none = PrintPng(fx.view, 50, 50, {10, 10, 10, 20});
  EXPECT_TRUE(Near(none.At(25, 25), kWhite));
}

TEST(GKMapViewPrint, TurnedMapAndScreenConversions) {
  Fixture fx;
  // a quarter turn counter-clockwise about the site's centre: B2 east of the
  // centre comes to lie north of it
  fx.view.SetRotation({200, 200, 0}, M_PI / 2);
  RgbImage img = PrintPng(fx.view, 200, 200, kWhole);
  EXPECT_TRUE(Near(img.At(125, 75), kHole)) << std::hex << img.At(125, 75);   // B2 (250,150) -> (250,250)
  EXPECT_TRUE(Near(img.At(125, 125), kHole));                                // B1 (150,150) -> (250,150)
  EXPECT_TRUE(Near(img.At(75, 125), kHole));                                 // B3 (150,250) -> (150,150)
  EXPECT_TRUE(Near(img.At(75, 75), kSite)) << std::hex << img.At(75, 75);    // no borehole there now
  TDoublePoint p = fx.view.PrintedPoint(250, 150);
  EXPECT_NEAR(p.X, 125, 1e-6);
  EXPECT_NEAR(p.Y, 75, 1e-6);

  // the modelled viewer: a wide extent is widened in height to the view's
  // square, screen and map points convert both ways with the turn
  fx.view.SetSize(100, 100);
  fx.view.SetVisibleExtent({0, 150, 400, 250});
  EXPECT_DOUBLE_EQ(fx.view.VisibleExtent().YMin, 0);
  EXPECT_DOUBLE_EQ(fx.view.VisibleExtent().YMax, 400);
  EXPECT_DOUBLE_EQ(fx.view.Zoom(), 0.25);
  GkPoint s = fx.view.MapToScreen(250, 150);
  EXPECT_NEAR(s.X, 62.5, 1e-9);
  EXPECT_NEAR(s.Y, 37.5, 1e-9);
  GkPoint m = fx.view.ScreenToMap(s.X, s.Y);
  EXPECT_NEAR(m.X, 250, 1e-9);
  EXPECT_NEAR(m.Y, 150, 1e-9);
  fx.view.SetZoom(0.5);
  EXPECT_DOUBLE_EQ(fx.view.VisibleExtent().XMin, 100);
  fx.view.CenterOn({0, 0, 0});
  EXPECT_DOUBLE_EQ(fx.view.VisibleExtent().XMax, 100);
}

TEST(GKMapViewPrint, RasterResampledUnderTheShapes) {
  GkTempDir dir;
  // 4 × 2 cells over 0..400 × 0..200: columns 0, 0, 100, 200 (stretched to
  // black, black, grey, white)
  std::vector<float> cells = {0, 0, 100, 200, 0, 0, 100, 200};
  GkRasterLayer::WriteGeoTIFF(dir.File("grid.tif"), {0, 0, 400, 200}, 4, 2, {cells}, 25832);
  MapView view;
  view.SetCS(GkCSByEPSG(25832));
  view.Add(GkOpenFileLayer(dir.File("grid.tif"), u"Grid"));
  RgbImage img = PrintPng(view, 200, 200, kWhole);
  EXPECT_TRUE(Near(img.At(50, 150), gfx::RGB(0, 0, 0))) << std::hex << img.At(50, 150);
  EXPECT_TRUE(Near(img.At(125, 150), gfx::RGB(128, 128, 128))) << std::hex << img.At(125, 150);
  EXPECT_TRUE(Near(img.At(175, 150), gfx::RGB(255, 255, 255)));
  EXPECT_TRUE(Near(img.At(100, 50), kWhite));  // above the raster
  EXPECT_TRUE(view.PrintErrors().empty());

  // half transparent over a red page
  view.Item(0)->SetTransparency(50);
  gfx::CairoRasterDC page(200, 200, 96, gfx::RGB(255, 0, 0));
  view.Print(page, {0, 0, 200, 200}, kWhole, 96);
  RgbImage half = ReadPng(page.EncodePNG());
  EXPECT_TRUE(Near(half.At(50, 150), gfx::RGB(128, 0, 0), 3)) << std::hex << half.At(50, 150);
}

TEST(GKMapViewPrint, ALayerThatCannotBeDrawnIsReportedAndTheOthersDrawn) {
  Fixture fx;
  static_cast<GkVectorLayer*>(fx.site)->SetScopeCondition(u"NAME = = 'x'");
  bool ok = true;
  RgbImage img = PrintPng(fx.view, 200, 200, kWhole, {}, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(fx.view.PrintErrors().size(), 1u);
  EXPECT_EQ(fx.view.PrintErrors()[0].substr(0, 6), u"Site: ");
  EXPECT_TRUE(Near(img.At(60, 60), kWhite));
  EXPECT_TRUE(Near(img.At(75, 125), kHole));
  // a scope condition that parses filters the shapes
  static_cast<GkVectorLayer*>(fx.holes)->SetScopeCondition(u"NAME = 'B2'");
  static_cast<GkVectorLayer*>(fx.site)->SetScopeCondition(u"");
  img = PrintPng(fx.view, 200, 200, kWhole, {}, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Near(img.At(75, 125), kSite));
  EXPECT_TRUE(Near(img.At(125, 125), kHole));
}

TEST(GKMapViewPrint, LabelsAndTheLegendStayInTheirRectangles) {
  Fixture fx;
  fx.holes->SetParam(kGkLabelField, u"NAME");
  fx.holes->SetParam(kGkLabelColor, u"#0000FF");
  fx.holes->SetParam(kGkLabelSize, u"14");
  RgbImage img = PrintPng(fx.view, 200, 200, kWhole);
  // label text of B2 right above its marker (x 135.., y ..116)
  int blue = 0;
  for (int y = 95; y < 118; ++y)
    for (int x = 134; x < 170; ++x)
      if (Near(img.At(x, y), gfx::RGB(0, 0, 255), 60)) ++blue;
  EXPECT_GT(blue, 10);

  fx.view.Hierarchy().CreateGroup(u"G", u"Borehole map");
  fx.view.Hierarchy().AddLayer(*fx.view.Hierarchy().FindGroup(u"G"), u"Holes");
  gfx::CairoRasterDC page(300, 300, 96);
  fx.view.PrintLegend(page, {10, 20, 110, 120}, 96);
  RgbImage leg = ReadPng(page.EncodePNG());
  int red = 0, green = 0, outside = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      bool in = x >= 10 && x < 110 && y >= 20 && y < 120;
      gfx::TColor c = leg.At(x, y);
      if (!in && !Near(c, kWhite)) ++outside;
      if (in && Near(c, kHole)) ++red;
      if (in && Near(c, kSite)) ++green;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(red, 4);
  EXPECT_GT(green, 4);
}

TEST(GKMapViewPrint, PrintsIntoABitmap) {
  Fixture fx;
  gfx::TBitmap bmp = fx.view.PrintToBitmap(100, 100, kWhole, 96);
  ASSERT_EQ(bmp.Width, 100);
  EXPECT_EQ(bmp.At(30, 30) & 0xFFFFFF, 0x40A040u);  // 0xAARRGGBB
}

TEST(GKMapView, ItemsExtentsAndUnits) {
  Fixture fx;
  EXPECT_EQ(fx.view.ItemCount(), 2u);
  EXPECT_EQ(fx.view.FindLayer(u"holes"), fx.holes);
  GkExtent full = fx.view.FullExtent();
  EXPECT_DOUBLE_EQ(full.XMin, 100);
  EXPECT_DOUBLE_EQ(full.YMax, 300);
  fx.view.Move(fx.holes, 0);
  EXPECT_EQ(fx.view.IndexOf(fx.holes), 0);
  EXPECT_EQ(fx.view.IndexOf(fx.site), 1);
  // the site now lies over the boreholes
  RgbImage img = PrintPng(fx.view, 200, 200, kWhole);
  EXPECT_TRUE(Near(img.At(75, 125), kSite));
  fx.view.Hierarchy().CreateGroup(u"All", u"All");
  fx.view.Hierarchy().AddLayer(*fx.view.Hierarchy().FindGroup(u"All"), u"Site");
  std::unique_ptr<GkLayer> gone = fx.view.Remove(fx.site);
  EXPECT_EQ(gone.get(), fx.site);
  EXPECT_EQ(fx.view.Hierarchy().GroupOfLayer(u"Site"), nullptr);
  EXPECT_EQ(fx.view.Remove(fx.site), nullptr);

  // a layer in another system is projected into the view's
  GkVectorLayer geo;
  geo.SetCS(GkWGS84());
  GkShape& p = geo.CreateShape(GkShapeKind::Point);
  p.AddPoint({9, 50, 0});
  geo.RecalcExtent();
  GkExtent pe = fx.view.ProjectedExtent(geo);
  EXPECT_NEAR(pe.XMin, 500000, 1);  // 9° E is the zone's central meridian

  EXPECT_EQ(fx.view.UnitName(), u"metre");
  fx.view.SetCS(GkWGS84());
  EXPECT_EQ(fx.view.UnitName(), u"degree");
  fx.view.SetCS(GkCoordSystem());
  EXPECT_EQ(fx.view.UnitName(), u"");

  // an update while locked repaints once at the last unlock
  uint64_t before = fx.view.UpdateCount();
  fx.view.Lock();
  fx.view.Lock();
  fx.view.Update();
  fx.view.Update();
  fx.view.Unlock();
  EXPECT_EQ(fx.view.UpdateCount(), before);
  fx.view.Unlock();
  EXPECT_EQ(fx.view.UpdateCount(), before + 1);
}

TEST(GKMapView, LookParameters) {
  struct Case {
    const char16_t* text;
    bool ok;
    gfx::TColor color;
  };
  for (const Case& c : {Case{u"#FF0000", true, gfx::RGB(255, 0, 0)}, Case{u" #00ff80 ", true, gfx::RGB(0, 255, 128)},
                        Case{u"255", true, gfx::RGB(255, 0, 0)}, Case{u"#GG0000", false, 0}, Case{u"#FFF", false, 0},
                        Case{u"16777216", false, 0}, Case{u"", false, 0}, Case{u"-1", false, 0}}) {
    gfx::TColor col = 0;
    EXPECT_EQ(GkParseColor(c.text, col), c.ok) << ToUtf8(c.text);
    if (c.ok) EXPECT_EQ(col, c.color) << ToUtf8(c.text);
  }
  GkVectorLayer l;
  l.SetParam(kGkMarkerSize, u"12,5");
  l.SetParam(kGkMarkerStyle, u"square");
  l.SetParam(kGkLineWidth, u"-3");  // out of range: default
  l.SetParam(kGkAreaPattern, u"Clear");
  GkVectorStyle s = GkVectorStyleOf(l);
  EXPECT_DOUBLE_EQ(s.MarkerSize, 12.5);
  EXPECT_EQ(s.MarkerStyle, GkMarkerStyle::Square);
  EXPECT_EQ(s.LineWidth, 1);
  EXPECT_FALSE(s.AreaFilled);
}

TEST(GKMapViewHierarchy, TextFormRoundTripsAndBadTextChangesNothing) {
  GkHierarchy h;
  GkLayerGroup& all = h.CreateGroup(u"All Layer", u"All Layer");
  GkLayerGroup& sub = h.CreateGroup(u"Docs", u"Documents", &all);
  h.AddLayer(all, u"Boreholes");
  h.AddLayer(sub, u"Site");
  sub.Collapsed = true;
  h.AddLayer(sub, u"Boreholes");  // moves it
  EXPECT_EQ(h.GroupOfLayer(u"BOREHOLES"), &sub);
  String text = h.GetHierarchy();
  EXPECT_EQ(text, u"[All Layer]\r\nCaption=All Layer\r\n[Docs]\r\nCaption=Documents\r\nParent=All Layer\r\n"
                  u"Collapsed=1\r\nLayer=Site\r\nLayer=Boreholes\r\n");
  GkHierarchy back;
  back.ParseHierarchy(text);
  EXPECT_EQ(back.GetHierarchy(), text);
  ASSERT_EQ(back.Groups().size(), 1u);
  ASSERT_EQ(back.Groups()[0]->Groups.size(), 1u);
  EXPECT_TRUE(back.Groups()[0]->Groups[0]->Collapsed);

  const std::u16string bad[] = {
      u"Caption=x",                          // outside a group
      u"[A]\nParent=B",                      // unknown parent
      u"[A]\n[A]",                           // named twice
      u"[A]\nColour=red",                    // unknown key
      u"[A]\nno equals",                     //
      u"[A]\nLayer=L\n[B]\nLayer=L",         // a layer in two groups
      u"[A]\nLayer=L\n[B]\nLayer=M\nParent=A",  // parent after layers
      u"[A]\n[B]\nParent=A\nParent=A",        // two parents
      u"[A]\nParent=A",                       // itself
      u"[]",                                 //
  };
  for (const auto& t : bad) {
    GkHierarchy keep;
    keep.CreateGroup(u"Kept", u"Kept");
    EXPECT_THROW(keep.ParseHierarchy(t), GkError) << ToUtf8(t);
    EXPECT_NE(keep.FindGroup(u"Kept"), nullptr);
  }
  // caps: nesting depth and text length
  std::u16string deep = u"[G0]\n";
  for (int i = 1; i <= 70; ++i) deep += u"[G" + IntToStr(i) + u"]\nParent=G" + IntToStr(i - 1) + u"\n";
  GkHierarchy d;
  EXPECT_THROW(d.ParseHierarchy(deep), GkError);
  EXPECT_THROW(d.ParseHierarchy(String(GkHierarchy::kMaxTextChars + 1, u' ')), GkError);
  EXPECT_TRUE(d.DeleteGroup(u"nothing") == false);
  h.DeleteGroup(u"docs");
  EXPECT_EQ(h.GroupOfLayer(u"Site"), nullptr);
}

}  // namespace
}  // namespace stavix::gk
