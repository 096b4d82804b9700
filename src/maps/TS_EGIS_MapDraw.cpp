// The map document drawn in layouts: the hidden view it builds its layers
// into, the map information of the archive document that shows it (extents,
// units, north-arrow rotation, portal links) and the drawing of a part of
// the map into a device context, through a bitmap cache when asked.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"
#include "maps/GK_MapView.h"
#include "maps/TS_EGISMapFurniture.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "service/RequestNotes.h"

namespace stavix {

namespace {

TADC_EGISMapInfo* MapInfoOf(TADCObject* doc) { return doc ? doc->ADC_EGISMapInfo.get() : nullptr; }

TSClass_EGIS_MapLayout* MapLayoutOf(TADCObject* doc) {
  TADC_EGISMapInfo* info = MapInfoOf(doc);
  return info && info->FEGIS_MapLayout ? info->FEGIS_MapLayout->As<TSClass_EGIS_MapLayout>() : nullptr;
}

bool SameExtent(const gk::GkExtent& a, const gk::GkExtent& b) {
  return Ext_math::SameValueTol(a.XMin, b.XMin) && Ext_math::SameValueTol(a.YMin, b.YMin) && Ext_math::SameValueTol(a.XMax, b.XMax) &&
         Ext_math::SameValueTol(a.YMax, b.YMax);
}

TEGISExtent ToEGISExtent(const gk::GkExtent& e) {
  if (e.IsEmpty()) return TEGISExtent{};
  return TEGISExtent{e.XMin, e.XMax, e.YMin, e.YMax};
}

}  // namespace

// ----------------------------------------------------------------------------- preparing

void TSClass_EGIS_Map::PrepareDrawStavixClass(TS_DrawClassOptions* ExtendedPrepareOptions) {
  auto* doc = dynamic_cast<TADCObject*>(ExtendedPrepareOptions);
  if (!doc) return;
  SetCurrentMapADC(doc);
  bool failed = false;
  if (!FScreenDumpGIS) {
    // the hidden view: no window, 100 x 100 pixels until the first print;
    // its legend prints from the same view
    FScreenDumpGIS = std::make_unique<gk::MapView>();
    FScreenDumpGIS->SetSize(100, 100);
    FPrevGraphClipRect = TRect{};
    FPrevClipExtent = gk::GkExtent{0, 0, 0, 0};
    FScreenBuffer.reset();
    LoadMapSettings(FScreenDumpGIS.get(), UseCompleteLoading);
    // the map is printed as a whole: its full extent is the print extent
    const gk::GkExtent full = FScreenDumpGIS->FullExtent();
    if (!full.IsEmpty()) {
      FScreenDumpGIS->SetVisibleExtent(full);
      FPrintExtent = FScreenDumpGIS->VisibleExtent();
    }
    failed = ContainsErrorLayer();
  }
  // the map information is filled also when a layer failed: the layers that
  // loaded are drawn
  UpdateMapInfo(doc);
  if (failed) throw EStavixError::CreateRes(kEGISMsgMapLayersFailed);
}

void TSClass_EGIS_Map::UpdateMapInfo(TADCObject* ADoc) {
  TADC_EGISMapInfo* info = MapInfoOf(ADoc);
  if (!info || !FScreenDumpGIS) return;
  const TEGISExtent full = ToEGISExtent(FScreenDumpGIS->FullExtent());
  info->MapExtentXMin = full.XMin;
  info->MapExtentYMin = full.YMin;
  info->MapExtentXMax = full.XMax;
  info->MapExtentYMax = full.YMax;
  info->CurrentVXMin = FPrintExtent.XMin;
  info->CurrentVYMin = FPrintExtent.YMin;
  info->CurrentVXMax = FPrintExtent.XMax;
  info->CurrentVYMax = FPrintExtent.YMax;
  const String unit = FScreenDumpGIS->UnitName();
  if (!unit.empty()) info->MapUnits = unit;
  UpdateNorthArrowRotation(ADoc);
  PORTAL_FillLinkLayerNames(ADoc);
  PORTAL_BuildSimpleLinks(ADoc);
}

void TSClass_EGIS_Map::UpdateNorthArrowRotation(TADCObject* ADoc) {
  TSClass_EGIS_MapLayout* layout = MapLayoutOf(ADoc);
  if (!layout || !FScreenDumpGIS || !layout->NorthArrow()) return;
  const TSClass_EGIS_MapNorthArrow& arrow = *layout->NorthArrow();
  const float angle = -float(arrow.Angle()) * float(M_PI) / 180.0f;
  double x = 0, y = 0;
  arrow.GetRotationPoint(ToEGISExtent(FScreenDumpGIS->FullExtent()), x, y);
  const gk::GkPoint& current = FScreenDumpGIS->RotationPoint();
  if (Ext_math::SameValueTol(double(angle), FScreenDumpGIS->RotationAngle()) && Ext_math::SameValueTol(x, current.X) &&
      Ext_math::SameValueTol(y, current.Y))
    return;
  FScreenDumpGIS->SetRotation(gk::GkPoint{x, y, 0}, double(angle));
  FScreenDumpGIS->Update();
}

void TSClass_EGIS_Map::PORTAL_FillLinkLayerNames(TADCObject* ADoc) {
  TSClass_EGIS_MapLayout* layout = MapLayoutOf(ADoc);
  TMapRuntimeInformation* runtime = layout ? layout->MapRuntimeInformation() : nullptr;
  if (!runtime) return;
  runtime->FPossiblePortalLinkLayers.clear();
  for (TSClass_EGIS_LayerElementar* l : EGIS_Layers()->StavixQueryLayers())
    runtime->FPossiblePortalLinkLayers.push_back(l->DisplayName());
}

void TSClass_EGIS_Map::PORTAL_BuildSimpleLinks(TADCObject* ADoc) {
  TSClass_EGIS_MapLayout* layout = MapLayoutOf(ADoc);
  TMapRuntimeInformation* runtime = layout ? layout->MapRuntimeInformation() : nullptr;
  if (!runtime) return;
  runtime->FSimpleLinks.clear();
  const TADC_EGISMapInfo* info = MapInfoOf(ADoc);
  const gk::GkExtent extent{info->DisplayExtentXMin(), info->DisplayExtentYMin(), info->DisplayExtentXMax(),
                            info->DisplayExtentYMax()};
  for (TSClass_EGIS_LayerElementar* l : EGIS_Layers()->StavixQueryLayers())
    if (const auto* query = dynamic_cast<const TSClass_EGIS_LayerQuery*>(l); query && query->PORTAL_MapObjectLink)
      query->PORTAL_GetLinkMap(runtime->FSimpleLinks, extent);
}

void TSClass_EGIS_Map::PORTAL_ConnectMapObjectLinks(TADCObject* ADoc) {
  TSClass_EGIS_MapLayout* layout = MapLayoutOf(ADoc);
  if (!layout || !FScreenDumpGIS || !layout->NeedBuildPortalInformation()) return;
  const TSClass_EGIS_MapObjectLinks* links = layout->MapObjectLinks();
  for (TSClass_EGIS_LayerElementar* l : EGIS_Layers()->StavixQueryLayers()) {
    for (int i = 0; links && i < links->Count(); ++i) {
      TSClass_EGIS_MapObjectLink* link = links->Link(i);
      if (!link || !SameText(link->ConnectionLayer(), l->DisplayName())) continue;
      // the first match wins; a layer without one keeps the link it has.
      // The layer's loader gives the features their portal fields from it.
      if (auto* query = dynamic_cast<TSClass_EGIS_LayerQuery*>(l)) query->PORTAL_MapObjectLink = link;
      break;
    }
  }
}

TSClass_EGIS_MapObjectLink* TSClass_EGIS_Map::PORTAL_MapObjectLink(const TSClass_EGIS_LayerElementar* ALayer) const {
  const auto* query = dynamic_cast<const TSClass_EGIS_LayerQuery*>(ALayer);
  return query ? query->PORTAL_MapObjectLink : nullptr;
}

// ----------------------------------------------------------------------------- drawing

bool TSClass_EGIS_Map::DrawStavixClass(gfx::DeviceContext& DrawDC, int32_t PixelsPerInch, TRect& DestinationRectangle,
                                       const TRect& ClipRectangle, TS_DrawClassOptions* ExtendedDrawOptions) {
  auto* info = dynamic_cast<TADC_EGISMapInfo*>(ExtendedDrawOptions);
  if (!info) return false;
  const bool answer = !ContainsErrorLayer();
  if (!FScreenDumpGIS || FScreenDumpGIS->IsPainting() || FPainting) return answer;

  const double xMin = info->DisplayExtentXMin(), yMin = info->DisplayExtentYMin();
  const double xMax = info->DisplayExtentXMax(), yMax = info->DisplayExtentYMax();
  // a display extent without area has nothing to show
  if (!(xMax > xMin) || !(yMax > yMin) || !std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin)) return answer;
  const TRect& d = DestinationRectangle;
  if (d.Right <= d.Left || d.Bottom <= d.Top) return answer;
  // The extent fitted and centred in the destination. A world system counts
  // y downward like the device, so its world is the extent measured from its
  // top-left corner: world (0, 0) is (xMin, yMax), world (width, height) is
  // (xMax, yMin).
  const TWO_System world(0, yMax - yMin, xMax - xMin, 0, d.Left, d.Bottom, d.Right, d.Top, true, FitType::Center);
  DestinationRectangle = world.ViewPortRectangle();

  const TRect& v = DestinationRectangle;
  const TRect part{std::max(v.Left, ClipRectangle.Left), std::max(v.Top, ClipRectangle.Top),
                   std::min(v.Right, ClipRectangle.Right), std::min(v.Bottom, ClipRectangle.Bottom)};
  if (part.Right <= part.Left || part.Bottom <= part.Top) return answer;
  const gk::GkExtent partExtent{xMin + world.ConXW(part.Left), yMax - world.ConYW(part.Bottom),
                                xMin + world.ConXW(part.Right), yMax - world.ConYW(part.Top)};
  const int32_t width = part.Right - part.Left, height = part.Bottom - part.Top;
  // the cached bitmap has the device pixels of the part (the logical units
  // of a context with a mapping are not pixels)
  const gfx::TMapping mapping = DrawDC.Effective();
  const double scale = std::max(std::fabs(mapping.ScaleX), std::fabs(mapping.ScaleY));
  const double pixelsX = std::ceil(width * std::fabs(mapping.ScaleX)), pixelsY = std::ceil(height * std::fabs(mapping.ScaleY));
  const bool fitsCache = pixelsX >= 1 && pixelsY >= 1 && pixelsX * pixelsY <= double(gfx::kMaxRasterPixels);
  const int32_t bitmapW = fitsCache ? int32_t(pixelsX) : 0, bitmapH = fitsCache ? int32_t(pixelsY) : 0;
  const int32_t bitmapPPI = std::max(1, int32_t(std::lround(PixelsPerInch * scale)));
  const TRect source{0, 0, bitmapW, bitmapH};

  FPainting = true;
  struct PaintingEnd {
    bool& flag;
    ~PaintingEnd() { flag = false; }
  } paintingEnd{FPainting};

  if (info->UseScreenBuffer && FScreenBuffer && FScreenBuffer->Width == bitmapW && FScreenBuffer->Height == bitmapH &&
      FPrevGraphClipRect.Right - FPrevGraphClipRect.Left == width &&
      FPrevGraphClipRect.Bottom - FPrevGraphClipRect.Top == height && SameExtent(partExtent, FPrevClipExtent)) {
    DrawDC.DrawBitmap(part, *FScreenBuffer, source);
  } else {
    bool drawn = false;
    // the cache keeps the pixel limit of pictures; a larger part prints directly
    if (info->UseScreenBuffer && fitsCache) {
      FScreenBuffer.reset();
      try {
        auto bitmap = std::make_unique<gfx::TBitmap>(
            FScreenDumpGIS->PrintToBitmap(bitmapW, bitmapH, partExtent, bitmapPPI));
        ++FRenderCount;
        DrawDC.DrawBitmap(part, *bitmap, source);
        FScreenBuffer = std::move(bitmap);
        FPrevGraphClipRect = part;
        FPrevClipExtent = partExtent;
        drawn = true;
      } catch (const std::exception&) {
        FScreenBuffer.reset();
      }
    }
    if (!drawn) {
      FScreenDumpGIS->Print(DrawDC, part, partExtent, PixelsPerInch);
      ++FRenderCount;
      FPrevGraphClipRect = TRect{};
    }
  }
  if (info->DrawLegend) {
    const int32_t w = info->LegendOutWide;
    FScreenDumpGIS->PrintLegend(
        DrawDC, TRect{info->LegendOutX, info->LegendOutY, info->LegendOutX + w, info->LegendOutY + w}, PixelsPerInch);
  }
  return answer;
}

// ----------------------------------------------------------------------------- the archive's map documents

namespace {

StavixPtr<TSClass_EGIS_Map> LoadMapContent(TMemoryStream& content) {
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  content.SetPosition(0);
  map->LoadStavixClassFromStream(content);
  return map;
}

void RegisterDisplayServices() {
  TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  display.PrepareEGISMap = [](TADCObject& doc) -> std::unique_ptr<TADCPreparedData> {
    if (!doc.ADC_DATA) return nullptr;
    StavixPtr<TSClass_EGIS_Map> map = LoadMapContent(*doc.ADC_DATA);
    try {
      map->PrepareDrawStavixClass(&doc);
    } catch (const EStavixError&) {
      // A layer that could not be created leaves the map with the layers
      // that loaded, as the map draws them; why it failed (with its file)
      // goes to the service's log. Any other failure passes on.
      if (!map->ContainsErrorLayer()) throw;
      ReportRequestNote(TStavixErrorCategorie::EC_LayoutEngine_Error,
                        GetMessage(kEGISMsgMapLayersFailed) + u" (" + doc.ADC_NAME + u")\r\n" +
                            map->GetMapLoadErrorsText());
    }
    return std::make_unique<TADCPreparedObject>(std::move(map));
  };
  display.ChangeEGISMapLinks = [](TMemoryStream& content, const TSClass_DocumentLinksChangeInfo& change) {
    StavixPtr<TSClass_EGIS_Map> map = LoadMapContent(content);
    map->ChangeInternalDocumentLinks(change);
    TMemoryStream written;
    map->SaveStavixClassToStream(written);
    content.Data() = std::move(written.Data());
    content.SetPosition(0);
  };
  display.DrawEGISMap = [](TS_Stavix& object, gfx::DeviceContext& dc, TRect& target, const TRect& clip,
                           int32_t resolution, TADC_EGISMapInfo& info) {
    return object.DrawStavixClass(dc, resolution, target, clip, &info);
  };
  display.NiceGridStep = [](int32_t intervals, double length) { return NiceGridStep(intervals, length); };
  display.ProduceWebMap = WEBMAP_ProduceDocument;
}

}  // namespace

void AddEGISMapDisplayServices() {
  // registered once at start-up; requests only read the services
  static std::once_flag once;
  std::call_once(once, RegisterDisplayServices);
}

}  // namespace stavix
