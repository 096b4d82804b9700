/*
 * Draws one picture of a layout, whatever its data source holds: a metafile, a raster image, a
 * graphic, a document or another picture of the layout list. PreparePicture lets the source load
 * its data, and WorldDrawDC then chooses the way of drawing by the picture type. LastDrawRectangle
 * is shared by the drawing methods: it starts in device units, shrinks to the area used and is
 * turned back into world units at the end. A document without anything to show gets an icon and
 * its name instead. The last part resolves picture names to files inside a set of allowed folders.
 */
#include "maps/TS_Picture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/Images.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "maps/TS_DrawVarPicture.h"
#include "maps/TS_PictureDataSource.h"
#include "maps/TS_PictureDrawOptions.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "service/DataFolderRoots.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLPortalLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Picture, TS_Stavix)

void AddPictureClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The classes of the children are registered ahead of the two that hold them.
    AddLineClasses();
    AddPortalLinkClasses();
    AddPictureDataSourceClasses();
    AddPictureDrawOptionsClasses();
    AddImplementedClass(TSClass_SLPortalLink::StaticClassInfo());
    AddImplementedClass(TSClass_Picture::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- portal link

void TSClass_SLPortalLink::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty reports true; otherwise the item keeps the value
  // it has.
  if (InitProperty<TS_PropertyWord16>(1)) SetMFrameObjIndex(1);
  InitStavixClass<TSClass_SLConditionLinks>(2, 1);
}

String TSClass_SLPortalLink::GetUserClassName() const { return GetMessage(5820); }

TSClass_SLConditionLinks* TSClass_SLPortalLink::SLConditionLinks() const {
  return GetChild<TSClass_SLConditionLinks>(2);
}

// ----------------------------------------------------------------------------- picture

void TSClass_Picture::InitProperties() {
  inherited::InitProperties();
  // The idents 1 to 3 are the ones the getters below read, so the two must change together.
  InitStavixClass<TSClass_PictureDataSource>(1, 1);
  InitStavixClass<TSClass_PictureDrawOptions>(2, 2);
  InitStavixClass<TSClass_SLPortalLink>(3);
}

String TSClass_Picture::GetUserClassName() const { return GetMessage(2494); }

TSClass_PictureDataSource* TSClass_Picture::PictureDataSource() const {
  return GetChild<TSClass_PictureDataSource>(1);
}
TSClass_PictureDrawOptions* TSClass_Picture::PictureDrawOptions() const {
  return GetChild<TSClass_PictureDrawOptions>(2);
}
TSClass_SLPortalLink* TSClass_Picture::SLPortalLink() const { return GetChild<TSClass_SLPortalLink>(3); }

// Climbs the parents from the nearest one upwards, so the innermost graphic element wins; the
// picture itself is not tested.
TSClass_GraphicElementar* TSClass_Picture::OwningElement() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* e = dynamic_cast<TSClass_GraphicElementar*>(p)) return e;
  return nullptr;
}

// A picture without an owner answers false, because dynamic_cast of a null pointer gives null.
bool TSClass_Picture::IsEGISMap() const {
  const auto* element = dynamic_cast<const TSClass_DrawVarPicture*>(OwningElement());
  return element && element->EGIS_MapInfo();
}

void TSClass_Picture::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewChildNodes()); }

std::vector<TS_Stavix*> TSClass_Picture::TreeViewChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  if (TS_Stavix* c = PictureDataSource()) nodes.push_back(c);
  const TSClass_GraphicElementar* owner = OwningElement();
  const auto* var = dynamic_cast<const TSClass_DrawVarPicture*>(owner);
  // An owner that shows a map but has no map layout falls through to the draw options.
  if (var && var->EGIS_MapInfo() && var->GetEGISMapLayout())
    nodes.push_back(var->GetEGISMapLayout());
  else if (TS_Stavix* c = PictureDrawOptions())
    nodes.push_back(c);
  if (owner && owner->PortalEnabled() && SLPortalLink()) nodes.push_back(SLPortalLink());
  return nodes;
}

// Has to come before drawing: WorldDrawDC draws from the source's CurrentPRDATA and returns false
// for a metafile or raster image that is not there.
void TSClass_Picture::PreparePicture() {
  if (TSClass_PictureDataSource* source = PictureDataSource()) source->PreparePictureClass();
  PrepareEffects();
}

namespace {

// The device rectangle of a world rectangle, normalised (left <= right, top <= bottom).
TRect DeviceRect(const TWO_System& World, const TRect& R) {
  // The world's y axis may run against that of the device, which swaps the edges: 10, 200, 110, 50
  // becomes 10, 50, 110, 200.
  TRect d = World.ConWRect(R);
  if (d.Left > d.Right) std::swap(d.Left, d.Right);
  if (d.Top > d.Bottom) std::swap(d.Top, d.Bottom);
  return d;
}

// The world rectangle of a device rectangle, normalised.
TRect WorldRect(const TWO_System& World, const TRect& D) {
  // Rounds to the nearest unit, 12.6 to 13, where a plain cast would cut every edge towards zero.
  TRect w{int32_t(std::lround(World.ConXW(D.Left))), int32_t(std::lround(World.ConYW(D.Top))),
          int32_t(std::lround(World.ConXW(D.Right))), int32_t(std::lround(World.ConYW(D.Bottom)))};
  if (w.Left > w.Right) std::swap(w.Left, w.Right);
  if (w.Top > w.Bottom) std::swap(w.Top, w.Bottom);
  return w;
}

// A plain document symbol standing for a document that cannot be shown.
const gfx::TBitmap& DocumentIcon() {
  // Built at the first call and kept, so the returned reference stays valid while the program
  // runs.
  static const gfx::TBitmap icon = [] {
    constexpr int32_t kSize = 32;
    gfx::TBitmap b(kSize, kSize, 0xFFFFFFFF);
    for (int32_t y = 2; y < kSize - 2; ++y)
      for (int32_t x = 6; x < kSize - 6; ++x) {
        // The frame runs along x 6 and 25 and y 2 and 29; the text lines lie at y 12, 16, 20 and
        // 24, from x 10 to 21.
        const bool border = x == 6 || x == kSize - 7 || y == 2 || y == kSize - 3;
        const bool line = y > 8 && y < kSize - 6 && (y % 4) == 0 && x > 9 && x < kSize - 10;
        b.Pixels[size_t(y) * kSize + size_t(x)] = border || line ? 0xFF808080u : 0xFFFFFFFFu;
      }
    return b;
  }();
  return icon;
}

// Draws a document whose prepared data is a picture, a metafile, a graphic
// document or a map into Rect (device units; shrunk to the area drawn).
// The document draws itself where the display services can draw its kind.
bool DrawADCObject(TADCObject& Doc, gfx::DeviceContext& DC, TRect& Rect, int32_t PixelsPerInch, bool Fit,
                   const TRect& Clip, const TSL_DrawOptions& Options) {
  // A display service that is set takes precedence, as the document then draws itself through
  // StrBlt. The code after each test is the fallback that draws the prepared object directly. Maps
  // have no fallback and go to StrBlt in any case.
  const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  if (Doc.IsPreparedEGISMap() || Doc.IsEGISMap()) return Doc.StrBlt(DC, Rect, PixelsPerInch, true, Fit, Clip);
  if (Doc.IsPreparedStavixGraphic()) {
    if (display.DrawGraphic) return Doc.StrBlt(DC, Rect, PixelsPerInch, true, Fit, Clip);
    if (auto* g = dynamic_cast<TSClass_Graphic*>(Doc.PreparedObject())) {
      TSL_ExtendedDrawOptions extended;
      extended.DrawOptions = Options;
      extended.KeepAspect = Fit;
      return g->DrawStavixClass(DC, PixelsPerInch, Rect, Clip, &extended);
    }
    return false;
  }
  if (display.DrawPicture) return Doc.StrBlt(DC, Rect, PixelsPerInch, true, Fit, Clip);
  if (TSJPGImage* image = ADCRasterPicture(Doc)) {
    // FitAspectRect takes the height before the width, while GetPictureSize below gives the width
    // first.
    if (Fit) FitAspectRect(image->Height(), image->Width(), Rect);
    image->DrawWithoutEffects(DC, Rect, false);
    return true;
  }
  if (const TSMetafile* metafile = ADCMetafilePicture(Doc)) {
    if (Fit) {
      int32_t w = 0, h = 0;
      metafile->GetPictureSize(w, h);
      FitAspectRect(h, w, Rect);
    }
    return metafile->StrBlt(DC, Rect, false);
  }
  return false;
}

}  // namespace

// Returns whether something was drawn. The aspect fit changes LastDrawRectangle and not R, so R
// still gives the full area for clipping or for a delegated draw.
bool TSClass_Picture::WorldDrawDC(const TWO_System& World, gfx::DeviceContext& DC, const TSL_DrawOptions& Options,
                                  const TRect& R) {
  TSClass_PictureDataSource* source = PictureDataSource();
  TSClass_PictureDrawOptions* draw = PictureDrawOptions();
  const bool keepAspect = draw ? draw->KeepAspect() : true;
  LastDrawRectangle = DeviceRect(World, R);
  // With a page unit of a tenth of a millimetre, 254 units are one inch, so their device length is
  // the resolution; abs drops the sign of a reversed scale.
  const int32_t pixelsPerInch = std::abs(World.ConWS(254));
  if (!source) return false;
  // The options are written to the image before each draw, so a change takes effect without
  // preparing again. SrcAnd combines the picture with the background: white pixels leave it
  // unchanged and black ones stay black.
  if (TSJPGImage* image = source->GetMCMImage(); image && draw) {
    image->UseTransparentColor = draw->TransparentByColor();
    image->TransparentColor = gfx::TColor(draw->TransparentColor());
    image->CopyMode = draw->Transparent() ? gfx::BitmapRop::SrcAnd : gfx::BitmapRop::SrcCopy;
    image->UseEffects = false;
  }
  bool result = false;
  switch (source->PictureType()) {
    case gpt_wmf: {
      if (!source->CurrentPRDATA || !source->CurrentPRDATA->Metafile) return false;
      const TSMetafile& metafile = *source->CurrentPRDATA->Metafile;
      if (keepAspect) {
        int32_t w = 0, h = 0;
        metafile.GetPictureSize(w, h);
        FitAspectRect(h, w, LastDrawRectangle);
      }
      result = metafile.StrBlt(DC, LastDrawRectangle, false);
      break;
    }
    case gpt_stavix:
      if (source->IsStavixGraphic())
        if (auto* g = dynamic_cast<TSClass_Graphic*>(source->CurrentPRDATA->Graphic.get())) {
          TSL_ExtendedDrawOptions extended;
          extended.DrawOptions = Options;
          extended.KeepAspect = keepAspect;
          g->DrawStavixClass(DC, pixelsPerInch, LastDrawRectangle, LastDrawRectangle, &extended);
          result = true;
        }
      break;
    case gpt_mcm: {
      if (!source->CurrentPRDATA || !source->CurrentPRDATA->Image) return false;
      TSJPGImage& image = *source->CurrentPRDATA->Image;
      if (keepAspect) FitAspectRect(image.Height(), image.Width(), LastDrawRectangle);
      image.DrawWithoutEffects(DC, LastDrawRectangle, false);
      result = true;
      break;
    }
    // The source only names another picture of the owner's layout list, which draws in place of
    // this one after taking over this one's draw options. A name that leads back to this picture
    // draws nothing, as it would otherwise call itself without end.
    case gpt_Layoutlist: {
      const TSClass_GraphicElementar* owner = OwningElement();
      auto* listPicture =
          owner ? dynamic_cast<TSClass_Picture*>(owner->GetLayoutListPictureByName(source->DataSourceName())) : nullptr;
      if (!listPicture || listPicture == this) break;
      if (draw && listPicture->PictureDrawOptions()) listPicture->PictureDrawOptions()->AssignProperties(draw);
      result = listPicture->WorldDrawDC(World, DC, Options, R);
      // After a draw the other picture has already turned its rectangle into world units, so this
      // returns at once instead of converting a second time.
      LastDrawRectangle = listPicture->LastDrawRectangle;
      return result;
    }
    case gpt_adc: result = DrawDocument(World, DC, Options, R, pixelsPerInch); break;
    default: break;  // nothing drawn; the rectangle is still given back in world units
  }
  LastDrawRectangle = WorldRect(World, LastDrawRectangle);
  return result;
}

// Draws a document, or a symbol where only information about it is at hand. Away from the screen
// the symbol appears only if the source asks for it with PrintIcon; leaving it out still returns
// true, so the document counts as dealt with.
bool TSClass_Picture::DrawDocument(const TWO_System& World, gfx::DeviceContext& DC, const TSL_DrawOptions& Options,
                                   const TRect& R, int32_t PixelsPerInch) {
  TSClass_PictureDataSource* source = PictureDataSource();
  TADCObject* doc = source ? source->CurrentADCObject : nullptr;
  if (!doc) return false;
  const TSClass_PictureDrawOptions* draw = PictureDrawOptions();
  const bool keepAspect = draw ? draw->KeepAspect() : true;
  const TADCPreparedData* prepared = doc->ADC_PRDATA.get();
  const bool information = !prepared || dynamic_cast<const TADCInfo*>(prepared);
  // A map document is drawn even when nothing was prepared for it. The clip is the whole rectangle
  // R, not the part left after fitting.
  if (!information || doc->IsEGISMap())
    return DrawADCObject(*doc, DC, LastDrawRectangle, PixelsPerInch, keepAspect, DeviceRect(World, R), Options);

  // The document cannot be shown: its icon and name stand for it.
  if (Options.OutDest != SLDT_Screen && !(source && source->PrintIcon())) return true;
  try {
    // Declared first and so destroyed last, after the font selection below has been undone.
    gfx::StateGuard state(DC);
    const TRect frame = LastDrawRectangle;
    {
      // The inner block ends the selection of the dotted pen before the icon is drawn; the hollow
      // brush leaves the inside of the frame unpainted.
      gfx::PenSelection pen(DC, gfx::CreatePen(gfx::PenStyle::Dot, 1, 0));
      gfx::BrushSelection brush(DC, gfx::StockHollowBrush());
      DC.Rectangle(frame);
    }
    gfx::TFontDesc font;
    font.Face = u"Arial";
    // About 4 mm when the page unit is a tenth of a millimetre. The minus sign follows the Windows
    // convention that a negative height means the characters, not the whole line cell.
    font.Height = -std::abs(World.ConWS(40.5));
    gfx::FontSelection fontSelection(DC, gfx::CreateFont(font));
    // The icon is a square of at most 150 units, centred in R. With R from 0, 0 to 400, -100 the
    // side is 100 and the centre 200, -50, which gives 150, -100 to 250, 0. The height needs abs
    // because bottom may be less than top.
    const int32_t side = std::min({R.Right - R.Left, std::abs(R.Bottom - R.Top), 150});
    const int32_t cx = R.Left + (R.Right - R.Left) / 2;
    const int32_t cy = std::min(R.Top, R.Bottom) + std::abs(R.Bottom - R.Top) / 2;
    // The far edges are start plus side, not centre plus half, so an odd side keeps its size: 75
    // runs from -37 to +38.
    const TRect iconWorld{cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
    const TRect icon = DeviceRect(World, iconWorld);
    const gfx::TBitmap& bmp = DocumentIcon();
    DC.DrawBitmap(icon, bmp, TRect{0, 0, bmp.Width, bmp.Height});
    if (!doc->ADC_NAME.empty()) {
      // Measured after the font is selected, as the width depends on it. A name 100 wide in a
      // frame 300 wide starts 100 from the left; one wider than the frame starts outside it and is
      // clipped at both ends.
      const gfx::TSize extent = DC.GetTextExtent(doc->ADC_NAME);
      DC.SetTextAlign(0);
      DC.SetBkMode(gfx::BkMode::Transparent);
      DC.IntersectClipRect(frame);
      DC.TextOut(frame.Left + (frame.Right - frame.Left - extent.CX) / 2, icon.Bottom + 2, doc->ADC_NAME);
    }
  } catch (const std::exception&) {
    // the symbol is decoration: a failure leaves the frame as it is
  }
  return true;
}

// ----------------------------------------------------------------------------- picture folders

namespace {
TDataFolderRoots gPictureRoots;

std::filesystem::path NormalPath(const String& text) {
  String s = text;
  // Where the system does not treat a backslash as a separator, "a\..\b" would stay one single
  // name and its ".." would go unnoticed.
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return std::filesystem::path(ToUtf8(s)).lexically_normal();
}

// The name inside the folder, or empty when it leaves it.
String InsideRoot(const std::filesystem::path& root, const String& name) {
  if (root.empty()) return String();
  const std::filesystem::path n = NormalPath(name);
  // An absolute name is taken as it stands and must lie under the root like any other. For the
  // root /data/pics, "sub/../a.png" becomes /data/pics/a.png and is accepted, while "../a.png"
  // becomes /data/a.png.
  const std::filesystem::path candidate = (n.is_absolute() ? n : (root / n)).lexically_normal();
  const std::filesystem::path rel = candidate.lexically_relative(root);
  // Only a whole first component ".." means outside, so a file called "..a.png" is still accepted.
  // The root itself, ".", is refused because a file is wanted.
  if (rel.empty() || rel == "." || *rel.begin() == "..") return String();
  return FromUtf8(candidate.string());
}
}  // namespace

void SetPictureRoots(std::vector<String> Roots) { gPictureRoots.Set(std::move(Roots)); }

// None set: the program-data folder of the configuration.
std::vector<String> PictureRoots() { return gPictureRoots.Get(); }

// Tries ExtraRoot first and then the set folders in their order; the first one that holds the file
// wins, so a picture there hides one of the same name further on.
String ResolvePictureName(const String& Name, const String& ExtraRoot) {
  // A null character would end the name early in system calls, so the file opened could differ
  // from the name checked.
  if (Name.empty() || Name.find(u'\0') != String::npos) return String();
  std::vector<String> roots;
  if (!ExtraRoot.empty()) roots.push_back(ExtraRoot);
  for (const String& r : PictureRoots()) roots.push_back(r);
  for (const String& r : roots) {
    const std::filesystem::path root = NormalPath(r);
    const String inside = InsideRoot(root, Name);
    if (inside.empty()) continue;
    // The search may return a different name from the one it was given, so its result has to pass
    // the folder check again.
    const String found = FindPictureFile(inside, true);
    if (!found.empty() && !InsideRoot(root, found).empty()) return found;
  }
  return String();
}

}  // namespace stavix
