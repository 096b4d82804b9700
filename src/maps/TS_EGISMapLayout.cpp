/*
 * Holds the settings tree of a map in a layout and works out which part of the map is shown. The
 * layout owns the extent, frames, furniture and object links as numbered children, and their
 * accessors must use the numbers given in InitProperties. Children reach shared data by walking up
 * the parent chain to the nearest layout, which in turn finds its host; the host supplies map
 * information, page proportions and whether portal links are enabled. The extent object picks
 * between user, centred and full extents, and its setters write the centred one back. Data kept
 * for the running session is created and released in the runtime field methods, apart from the
 * stored properties.
 */
#include "maps/TS_EGISMapLayout.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SitePlanFrame.h"
#include "graphics/World.h"
#include "maps/TS_EGISMapFurniture.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapLayout, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapLayoutExtent, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanFrames, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapObjectLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapObjectLinks, TS_Stavix)

void AddEGISMapLayoutClasses() {
  static std::once_flag once;
  // The classes used as children are registered before the ones that contain them. The furniture
  // registration has its own once flag, so it may also be called separately.
  std::call_once(once, [] {
    AddSitePlanFrameClasses();
    AddPortalLinkClasses();
    AddEGISMapFurnitureClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_MapLayout::StaticClassInfo(), &TSClass_EGIS_MapLayoutExtent::StaticClassInfo(),
          &TSClass_SitePlanFrames::StaticClassInfo(), &TSClass_EGIS_MapObjectLink::StaticClassInfo(),
          &TSClass_EGIS_MapObjectLinks::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- map layout

void TSClass_EGIS_MapLayout::InitProperties() {
  // The first argument of each declaration is the number GetChild uses below; changing one without
  // the other makes the accessor look in the wrong place.
  inherited::InitProperties();
  InitStavixClass<TSClass_EGIS_MapLayoutExtent>(1, 1);
  InitStavixClass<TSClass_SitePlanFrames>(2, 2);
  InitStavixClass<TSClass_EGIS_MapLegend>(3, 3);
  InitStavixClass<TSClass_EGIS_MapScaleBar>(4, 4);
  InitStavixClass<TSClass_EGIS_MapObjectLinks>(5, 5);
  InitStavixClass<TSClass_EGIS_MapNorthArrow>(6, 6);
}

void TSClass_EGIS_MapLayout::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Each initialisation starts with a fresh object, so results from an earlier run are not carried
  // over.
  runtime_ = std::make_unique<TMapRuntimeInformation>();
}

void TSClass_EGIS_MapLayout::FreeRuntimeFields() {
  // Released before the inherited cleanup, the reverse of the order in InitRuntimeFields.
  runtime_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_EGIS_MapLayout::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetHelpClassID(10558);
  if (TS_Stavix* c = Extent()) c->SetHelpClassID(10563);
  if (TS_Stavix* c = Frames()) c->SetHelpClassID(10565);
  // The legend class does not set a help number itself, so the layout does it. The scale bar and
  // north arrow set theirs in their own InitHelpClassID.
  if (TS_Stavix* c = Legend()) c->SetHelpClassID(10567);
}

String TSClass_EGIS_MapLayout::GetUserClassName() const { return GetMessage(4958); }

TSClass_EGIS_MapLayoutExtent* TSClass_EGIS_MapLayout::Extent() const {
  return GetChild<TSClass_EGIS_MapLayoutExtent>(1);
}
TSClass_SitePlanFrames* TSClass_EGIS_MapLayout::Frames() const { return GetChild<TSClass_SitePlanFrames>(2); }
TSClass_EGIS_MapLegend* TSClass_EGIS_MapLayout::Legend() const { return GetChild<TSClass_EGIS_MapLegend>(3); }
TSClass_EGIS_MapScaleBar* TSClass_EGIS_MapLayout::ScaleBar() const { return GetChild<TSClass_EGIS_MapScaleBar>(4); }
TSClass_EGIS_MapObjectLinks* TSClass_EGIS_MapLayout::MapObjectLinks() const {
  return GetChild<TSClass_EGIS_MapObjectLinks>(5);
}
TSClass_EGIS_MapNorthArrow* TSClass_EGIS_MapLayout::NorthArrow() const {
  return GetChild<TSClass_EGIS_MapNorthArrow>(6);
}

IEGISMapLayoutHost* TSClass_EGIS_MapLayout::Host() const {
  // A host set directly takes precedence. Otherwise the nearest ancestor implementing the
  // interface is used; the search begins at the parent, so the layout itself is not considered.
  // The result is null if there is none, and callers must test it.
  if (host_) return host_;
  for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* host = dynamic_cast<IEGISMapLayoutHost*>(const_cast<TS_Stavix*>(p))) return host;
  return nullptr;
}

bool TSClass_EGIS_MapLayout::NeedBuildPortalInformation() const {
  const TSClass_EGIS_MapObjectLinks* links = MapObjectLinks();
  if (!links || links->Count() == 0) return false;
  const IEGISMapLayoutHost* host = Host();
  // With links present, a missing host counts as enabled, and only a host that reports the portal
  // as off prevents the build. TreeViewChildNodes decides the other way and hides the links when
  // there is no host.
  return !host || host->EGIS_HostPortalEnabled();
}

void TSClass_EGIS_MapLayout::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewChildNodes()); }

std::vector<TS_Stavix*> TSClass_EGIS_MapLayout::TreeViewChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  for (TS_Stavix* c : {static_cast<TS_Stavix*>(Extent()), static_cast<TS_Stavix*>(Frames()),
                       static_cast<TS_Stavix*>(Legend()), static_cast<TS_Stavix*>(ScaleBar()),
                       static_cast<TS_Stavix*>(NorthArrow())})
    if (c) nodes.push_back(c);
  const IEGISMapLayoutHost* host = Host();
  // The links come last and need a host with the portal enabled, so the same layout can show
  // different nodes under different hosts.
  if (host && host->EGIS_HostPortalEnabled() && MapObjectLinks()) nodes.push_back(MapObjectLinks());
  return nodes;
}

// ----------------------------------------------------------------------------- map extent

void TSClass_EGIS_MapLayoutExtent::InitProperties() {
  inherited::InitProperties();
  for (uint8_t id = 1; id <= 4; ++id) InitProperty<TS_PropertyReal>(id);
  InitProperty<TS_PropertyByte>(5);
  // A new extent rounds outward in steps of 1000, so a full extent from 1234 to 5678 is shown as
  // 1000 to 6000. Loaded settings keep their own choice.
  if (InitProperty<TS_PropertyByte>(6)) SetRoundMapLimits(true);
  if (InitProperty<TS_PropertyReal>(7)) SetRoundStep(1000);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyByte>(9);
  for (uint8_t id = 10; id <= 13; ++id) InitProperty<TS_PropertyReal>(id);
  InitProperty<TS_PropertyString>(14);
  InitProperty<TS_PropertyString>(15);
}

String TSClass_EGIS_MapLayoutExtent::GetUserClassName() const { return GetMessage(1120) + u"/" + GetMessage(1450); }

void TSClass_EGIS_MapLayoutExtent::SetCenterExtent(const TEGISExtent& e) {
  SetCenterExtentXMin(e.XMin);
  SetCenterExtentYMin(e.YMin);
  SetCenterExtentXMax(e.XMax);
  SetCenterExtentYMax(e.YMax);
}

TEGISExtent TSClass_EGIS_MapLayoutExtent::RoundedExtent(const TEGISExtent& e) const {
  const double r = RoundStep();
  // Written as !(r > 0) so that NaN is caught along with zero and negative steps. In these cases
  // the extent comes back unchanged, which avoids a division by zero below.
  if (!RoundMapLimits() || !(r > 0) || !std::isfinite(r)) return e;
  // Outward: downward for the minimum, upward to the next multiple for the
  // maximum, also for negative coordinates. Trunc((v - 1) / r) * r + r would
  // cut a fraction above a multiple off the map (5000.5 gave 5000) and whole
  // steps of a step below one unit (1.6 at 0.25 gave 0.75). A quotient within
  // rounding noise of a whole number counts as that number.
  auto steps = [r](double v) {
    // In doubles 0.3 / 0.1 is slightly below 3, and floor alone would move a minimum of 0.3 down
    // to 0.2; snapping to 3 keeps it. The tolerance grows with the quotient, but is at least 1e-9
    // so that it still works near zero.
    const double q = v / r;
    const double n = std::round(q);
    return std::abs(q - n) <= 1e-9 * std::max(1.0, std::abs(q)) ? n : q;
  };
  // Floor and ceil round by direction, not towards zero: with a step of 1000, -1500 becomes -2000
  // as a minimum and -1000 as a maximum. Exact multiples stay where they are.
  auto lower = [r, &steps](double v) { return std::floor(steps(v)) * r; };
  auto upper = [r, &steps](double v) { return std::ceil(steps(v)) * r; };
  // The members are filled in the order XMin, XMax, YMin, YMax; both X limits come before the Y
  // limits.
  return {lower(e.XMin), upper(e.XMax), lower(e.YMin), upper(e.YMax)};
}

TEGISExtent TSClass_EGIS_MapLayoutExtent::ShownExtent(const TEGISExtent& fullExtent) const {
  // The user extent wins over the user centre, and a choice that is switched on but fails Proper()
  // falls through to the next one.
  if (UserExtent() && UserExtentRect().Proper()) return RoundedExtent(UserExtentRect());
  // Returned without rounding, because moving its edges to whole steps would alter the scale and
  // proportions that SetCenterScale and AdjustUserCenter put into it.
  if (UserCenter() && CenterExtent().Proper()) return CenterExtent();
  return RoundedExtent(fullExtent);
}

TS_Stavix* TSClass_EGIS_MapLayoutExtent::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

IEGISMapInfo* TSClass_EGIS_MapLayoutExtent::GetEGISMapInfo() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (const auto* layout = p->As<TSClass_EGIS_MapLayout>()) {
      // The search ends at the nearest layout even if that has no host; layouts further up are not
      // tried.
      IEGISMapLayoutHost* host = layout->Host();
      return host ? host->EGIS_GetMapInfo() : nullptr;
    }
  return nullptr;
}

void TSClass_EGIS_MapLayoutExtent::AdjustUserCenter(double XMin, double XMax, double YMin, double YMax) {
  const TSClass_EGIS_MapLayout* layout = nullptr;
  // The loop condition stops as soon as a layout is found, so the nearest one is used.
  for (TS_Stavix* p = ParentStavix; p && !layout; p = p->ParentStavix)
    layout = p->As<TSClass_EGIS_MapLayout>();
  IEGISMapLayoutHost* host = layout ? layout->Host() : nullptr;
  if (!host) return;
  TEGISExtent widened;
  // The rectangle is fitted to the host's proportions and stored only if the fit succeeds. On
  // failure, or without a host, the previous centre extent stays.
  if (FitRectToAspect(XMin, XMax, YMin, YMax, host->EGIS_HostXWide(), host->EGIS_HostYWide(), widened.XMin,
                      widened.XMax, widened.YMin, widened.YMax))
    SetCenterExtent(widened);
}

void TSClass_EGIS_MapLayoutExtent::AdjustUserCenter() {
  const IEGISMapInfo* info = GetEGISMapInfo();
  if (!info) return;
  // Starts from what the map shows now, so the current view becomes the basis of the centre
  // extent.
  const TEGISExtent e = info->ShownExtent();
  AdjustUserCenter(e.XMin, e.XMax, e.YMin, e.YMax);
}

void TSClass_EGIS_MapLayoutExtent::SetCenterScale(double s) {
  const IEGISMapInfo* info = GetEGISMapInfo();
  // A scale of zero would shrink the extent to a point, and a non-finite one would store unusable
  // limits. The existing extent is kept instead.
  if (s == 0 || !std::isfinite(s) || !info) return;
  // The centre is read before anything is written, since the shown extent it comes from can itself
  // depend on the stored centre extent.
  const double cx = CenterX(), cy = CenterY();
  // With a scale of 5000 and a map width of 2000 the full width is 1000, so half is 500; around a
  // centre of 3000 the limits become 2500 and 3500.
  const double halfWidth = s * info->MapWidth() / 10000 / 2;
  const double halfHeight = s * info->MapHeight() / 10000 / 2;
  SetCenterExtent({cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight});
}

double TSClass_EGIS_MapLayoutExtent::CenterX() const {
  const IEGISMapInfo* info = GetEGISMapInfo();
  return info ? info->ShownExtent().CenterX() : 0;
}

double TSClass_EGIS_MapLayoutExtent::CenterY() const {
  const IEGISMapInfo* info = GetEGISMapInfo();
  return info ? info->ShownExtent().CenterY() : 0;
}

void TSClass_EGIS_MapLayoutExtent::SetCenterX(double x) {
  // The shift is measured from the centre of the shown extent and applied to both stored limits,
  // so their distance is kept. With 100 to 300 stored and shown, a new centre of 250 shifts by 50
  // and gives 150 to 350.
  const double d = x - CenterX();
  SetCenterExtentXMin(CenterExtentXMin() + d);
  SetCenterExtentXMax(CenterExtentXMax() + d);
}

void TSClass_EGIS_MapLayoutExtent::SetCenterY(double y) {
  // Computed once before the first write; asking for CenterY again between the two setters could
  // give a different shift for the second limit.
  const double d = y - CenterY();
  SetCenterExtentYMin(CenterExtentYMin() + d);
  SetCenterExtentYMax(CenterExtentYMax() + d);
}

// ----------------------------------------------------------------------------- frames

void TSClass_SitePlanFrames::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SitePlanFrame>();
}

String TSClass_SitePlanFrames::GetUserClassName() const { return GetMessage(1476); }

void TSClass_SitePlanFrames::GetCollectionClassInfo(TCollectionOptions& options) const {
  // The inherited options are filled first, and the lines after it add to them or replace them for
  // frames.
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_SitePlanFrame::StaticClassInfo();
  options.PropsMsg = 201;
}

TSClass_SitePlanFrame* TSClass_SitePlanFrames::Frame(int index) const {
  // An index outside the collection gives null instead of reaching ObjectAt, and an item of
  // another class also ends as null.
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_SitePlanFrame>() : nullptr;
}

// ----------------------------------------------------------------------------- map object links

void TSClass_EGIS_MapObjectLink::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The conditions are found under 2, the first argument, as in SLConditionLinks(); the second
  // argument is not the lookup number.
  InitStavixClass<TSClass_SLConditionLinks>(2, 1);
}

void TSClass_EGIS_MapObjectLink::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Drops a table structure left from earlier use, so the link starts without one until
  // SetSourceLayerTabStruct supplies it.
  sourceLayerTabStruct_.reset();
}

void TSClass_EGIS_MapObjectLink::FreeRuntimeFields() {
  sourceLayerTabStruct_.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_EGIS_MapObjectLink::GetUserClassName() const { return GetMessage(8877); }

TSClass_SLConditionLinks* TSClass_EGIS_MapObjectLink::SLConditionLinks() const {
  return GetChild<TSClass_SLConditionLinks>(2);
}

void TSClass_EGIS_MapObjectLink::SetSourceLayerTabStruct(StavixPtr<TSClass_TableStructure> v) {
  // The parameter is the setter's own pointer, so it is moved into the field, replacing the one
  // held before. It stays there until replaced or until the runtime fields are initialised or
  // freed.
  sourceLayerTabStruct_ = std::move(v);
}

void TSClass_EGIS_MapObjectLink::GetMapLayerNames(std::vector<String>& names) const {
  // Cleared first, so the caller gets an empty list and not old names when there is no layout or
  // the layout has no runtime information.
  names.clear();
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (const auto* layout = p->As<TSClass_EGIS_MapLayout>()) {
      if (const TMapRuntimeInformation* info = layout->MapRuntimeInformation())
        names = info->FPossiblePortalLinkLayers;
      // Only the nearest layout counts, whether or not it had names to give. The list is a copy,
      // so the caller may change it freely.
      return;
    }
}

void TSClass_EGIS_MapObjectLinks::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_MapObjectLink>();
}

String TSClass_EGIS_MapObjectLinks::GetUserClassName() const { return GetMessage(10082); }

void TSClass_EGIS_MapObjectLinks::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_EGIS_MapObjectLink::StaticClassInfo();
}

TSClass_EGIS_MapObjectLink* TSClass_EGIS_MapObjectLinks::Link(int index) const {
  // Checks the index and then the class, as for frames, so callers looping over links should allow
  // for null.
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_MapObjectLink>() : nullptr;
}

}  // namespace stavix
