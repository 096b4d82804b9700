/*
 * Sets up the stored settings of a map's north arrow, legend and scale bar, and turns the
 * switched-on scale bar and arrow into graphic elements. Each InitProperties declares numbered
 * properties and child objects, and the getters read them back by the same numbers, so a number
 * must agree in both places. Defaults are written only for values the declaration reports as new.
 * When drawing, EGIS_AddMapFurniture reads these settings from the layout, combines them with the
 * placement it is given, appends elements to the collection and then calculates just those. Child
 * pointers can be null, and the drawing code leaves out a part whose settings are missing.
 */
#include "maps/TS_EGISMapFurniture.h"

#include <cmath>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapNorthArrow, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapLegend, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_MapScaleBar, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ScaleBarParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ScaleBar, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ScaleBarText, TS_Stavix)

void AddEGISMapFurnitureClasses() {
  static std::once_flag once;
  // Repeated or simultaneous calls register the classes once. The font and sign-out line classes
  // go first because the scale bar's children are made of them.
  std::call_once(once, [] {
    AddFontClasses();
    AddSignOutLineClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_MapNorthArrow::StaticClassInfo(), &TSClass_EGIS_MapLegend::StaticClassInfo(),
          &TSClass_EGIS_MapScaleBar::StaticClassInfo(), &TSClass_ScaleBarParams::StaticClassInfo(),
          &TSClass_ScaleBar::StaticClassInfo(), &TSClass_ScaleBarText::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- north arrow

void TSClass_EGIS_MapNorthArrow::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // The return value guards the default: 50 is written only for a property that was just created,
  // so a loaded position is kept. The same pattern applies to the other defaults here.
  if (InitProperty<TS_PropertyInt16>(2)) SetX1(50);
  if (InitProperty<TS_PropertyInt16>(3)) SetY1(50);
  if (InitProperty<TS_PropertyInt16>(4)) SetWidth(70);
  if (InitProperty<TS_PropertyInt16>(5)) SetHeight(70);
  InitProperty<TS_PropertyInt32>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyReal>(8);
  InitProperty<TS_PropertyReal>(9);
}

void TSClass_EGIS_MapNorthArrow::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetHelpClassID(10576);
}

String TSClass_EGIS_MapNorthArrow::GetUserClassName() const { return GetMessage(10095); }

TRotationPointType TSClass_EGIS_MapNorthArrow::RotationType() const {
  // Compares with 1 instead of casting the byte, so a stored 7 gives the view centre and not an
  // undeclared enumerator.
  return GetPVByte(7) == 1 ? TRotationPointType::rpt_UserPoint : TRotationPointType::rpt_CurrentViewCenter;
}

void TSClass_EGIS_MapNorthArrow::GetRotationPoint(const TEGISExtent& fullExtent, double& x, double& y) const {
  if (RotationType() == TRotationPointType::rpt_UserPoint) {
    x = UserRotationPointX();
    y = UserRotationPointY();
  } else {
    // The centre is that of the extent passed in, so the caller's choice of extent decides the
    // turning point. The stored user point is not consulted here.
    x = fullExtent.CenterX();
    y = fullExtent.CenterY();
  }
}

// ----------------------------------------------------------------------------- legend

void TSClass_EGIS_MapLegend::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // Negative, so a new legend starts left of the map: with the map's left edge at 2000,
  // EGIS_LegendPosition gives X = 1500.
  if (InitProperty<TS_PropertyInt16>(2)) SetXOffset(-500);
  InitProperty<TS_PropertyInt16>(3);
}

String TSClass_EGIS_MapLegend::GetUserClassName() const { return GetMessage(1335); }

TPoint EGIS_LegendPosition(const TSClass_EGIS_MapLegend& legend, const TPoint& mapTopLeft) {
  // Both offsets are simply added to the corner without clamping, so the legend may lie outside
  // the map.
  return TPoint{mapTopLeft.X + legend.XOffset(), mapTopLeft.Y + legend.YOffset()};
}

// ----------------------------------------------------------------------------- scale bar

void TSClass_EGIS_MapScaleBar::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyInt16>(2);
  InitProperty<TS_PropertyInt16>(3);
  if (InitProperty<TS_PropertyInt16>(4)) SetScaleBarHeight(20);
  InitStavixClass<TSClass_ScaleBarParams>(5, 0);
  // A percentage of the map's width on the page, not a length; AddScaleBar converts it each time
  // the bar is drawn.
  if (InitProperty<TS_PropertyInt16>(6)) SetScaleBarWidthPercent(20);
}

void TSClass_EGIS_MapScaleBar::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetHelpClassID(10569);
}

String TSClass_EGIS_MapScaleBar::GetUserClassName() const { return GetMessage(8144); }

TSClass_ScaleBarParams* TSClass_EGIS_MapScaleBar::ScaleBarParams() const {
  return GetChild<TSClass_ScaleBarParams>(5);
}

void TSClass_EGIS_MapScaleBar::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewChildNodes()); }

// The parameter object itself gets no node; its children are listed directly under the scale bar.
// Without parameters the list is empty, and a missing child is skipped, so callers get no null
// entries.
std::vector<TS_Stavix*> TSClass_EGIS_MapScaleBar::TreeViewChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  if (const TSClass_ScaleBarParams* p = ScaleBarParams())
    for (TS_Stavix* c : {static_cast<TS_Stavix*>(p->ScaleBar()), static_cast<TS_Stavix*>(p->ScaleBarText()),
                         static_cast<TS_Stavix*>(p->FirstBar()), static_cast<TS_Stavix*>(p->SecondBar())})
      if (c) nodes.push_back(c);
  return nodes;
}

void TSClass_ScaleBarParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ScaleBar>(1, 1);
  InitStavixClass<TSClass_ScaleBarText>(2, 2);
  // Both results are kept because SetDefaults needs them later to tell new bars from loaded ones.
  // InitProperties must therefore run before SetDefaults; otherwise the flags are still false and
  // no colours are set.
  InitFirstBar = InitStavixClass<TSClass_SignOutLine>(3, 3);
  InitSecondBar = InitStavixClass<TSClass_SignOutLine>(4, 4);
}

void TSClass_ScaleBarParams::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_SignOutLine* bar = FirstBar(); bar && InitFirstBar) bar->SetSolidSingleColor(0x000000);
  if (TSClass_SignOutLine* bar = SecondBar(); bar && InitSecondBar) {
    bar->SetSolidSingleColor(0xFFFFFF);
    // The black outline keeps the white segments visible on a white page.
    if (TSClass_Line* outline = bar->OutLine()) outline->SetColor(0);
  }
}

void TSClass_ScaleBarParams::InitHelpClassID() {
  inherited::InitHelpClassID();
  // Both bars are of the same class, so a help number set by that class could not tell them apart.
  // The owner gives each its own, after the inherited step.
  if (TS_Stavix* bar = FirstBar()) bar->SetHelpClassID(10560);
  if (TS_Stavix* bar = SecondBar()) bar->SetHelpClassID(10561);
}

String TSClass_ScaleBarParams::GetUserClassName() const { return GetMessage(2494); }

TSClass_ScaleBar* TSClass_ScaleBarParams::ScaleBar() const { return GetChild<TSClass_ScaleBar>(1); }
TSClass_ScaleBarText* TSClass_ScaleBarParams::ScaleBarText() const { return GetChild<TSClass_ScaleBarText>(2); }
TSClass_SignOutLine* TSClass_ScaleBarParams::FirstBar() const { return GetChild<TSClass_SignOutLine>(3); }
TSClass_SignOutLine* TSClass_ScaleBarParams::SecondBar() const { return GetChild<TSClass_SignOutLine>(4); }

void TSClass_ScaleBar::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDividers(4);
  if (InitProperty<TS_PropertyString>(2)) SetMapUnits(u"m");
  InitProperty<TS_PropertyByte>(3);
}

void TSClass_ScaleBar::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetHelpClassID(10572);
}

String TSClass_ScaleBar::GetUserClassName() const { return GetMessage(1117); }

TAlignment TSClass_ScaleBar::Alignment() const {
  const uint8_t v = GetPVByte(3);
  // The range is checked before the cast: 2 gives taCenter, while 3 becomes taLeftJustify. The
  // byte is unsigned, so no lower check is needed.
  return v <= 2 ? TAlignment(v) : TAlignment::taLeftJustify;
}

void TSClass_ScaleBarText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Font>(1, 1);
}

void TSClass_ScaleBarText::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetHelpClassID(10573);
}

String TSClass_ScaleBarText::GetUserClassName() const { return GetMessage(1118); }

TSClass_Font* TSClass_ScaleBarText::Font() const { return GetChild<TSClass_Font>(1); }

// ----------------------------------------------------------------------------- drawing

namespace {

// Translates the stored alignment into the enumeration the scale bar builder expects. Left
// alignment is handled by the default branch.
TScaleBarAlignment BarAlignment(TAlignment a) {
  switch (a) {
    case TAlignment::taRightJustify: return TScaleBarAlignment::RightJustify;
    case TAlignment::taCenter: return TScaleBarAlignment::Center;
    default: return TScaleBarAlignment::LeftJustify;
  }
}

void AddScaleBar(TSClass_GraphicObjects& objects, uint8_t layer, const TSClass_EGIS_MapScaleBar& bar,
                 const TEGISFurniturePlacement& placement) {
  const TSClass_ScaleBarParams* params = bar.ScaleBarParams();
  const TSClass_ScaleBar* divisions = params ? params->ScaleBar() : nullptr;
  const TSClass_SignOutLine* first = params ? params->FirstBar() : nullptr;
  const TSClass_SignOutLine* second = params ? params->SecondBar() : nullptr;
  const TSClass_ScaleBarText* text = params ? params->ScaleBarText() : nullptr;
  const TSClass_Font* font = text ? text->Font() : nullptr;
  // All four are dereferenced in the builder call, so one missing part means no bar. Null
  // parameters or a null text object need no test of their own, since they leave these pointers
  // null.
  if (!divisions || !first || !second || !font) return;
  const int32_t mapWidth = placement.Map.Right - placement.Map.Left;
  // Dividing by 100.0 keeps the fraction: 20 percent of a map 3000 wide gives 600. One percent of
  // a width of 30 is 0.3, which rounds to 0 and is turned away by the check below.
  const int32_t length = RoundHalfEven(bar.ScaleBarWidthPercent() / 100.0 * mapWidth);
  // No map width, no extent or no bar length: there is no distance to show
  // (the builder divides by the map width and the page length of a unit).
  if (mapWidth <= 0 || length <= 0 || !(placement.Shown.XMax > placement.Shown.XMin)) return;
  // The builder gets the map limits in world coordinates and the widths in page units, which
  // together relate page length to distance. The bar's position counts from the map's corner.
  objects.EGIS_AddHorizontalScaleBar(layer, placement.Shown.XMin, placement.Shown.XMax, mapWidth, length,
                                     divisions->Dividers(), placement.Map.Left + bar.X1(),
                                     placement.Map.Top + bar.Y1(), bar.ScaleBarHeight(),
                                     BarAlignment(divisions->Alignment()), *first, *second, *font,
                                     placement.UnitName);
}

}  // namespace

void EGIS_AddMapFurniture(TSClass_GraphicObjects& objects, uint8_t layer, const TSClass_EGIS_MapLayout& layout,
                          const TEGISFurniturePlacement& placement) {
  // Remembers where the new elements begin. With 12 elements already present, the loop below
  // starts at index 12 and leaves the earlier ones untouched.
  const int first = objects.Count();
  if (const TSClass_EGIS_MapScaleBar* bar = layout.ScaleBar(); bar && bar->DrawScaleBar())
    AddScaleBar(objects, layer, *bar, placement);
  // Unlike the scale bar, the arrow is placed from the corner of the picture element, not of the
  // map inside it.
  if (const TSClass_EGIS_MapNorthArrow* arrow = layout.NorthArrow(); arrow && arrow->DrawNorthArrow())
    objects.EGIS_AddNorthArrow(layer, placement.Element.Left + arrow->X1(), placement.Element.Top + arrow->Y1(),
                               arrow->Width(), arrow->Height(), arrow->Angle());
  // What was added is calculated, so that it draws without a further pass.
  for (int i = first; i < objects.Count(); ++i)
    if (TSClass_GraphicElementar* e = objects.Element(i)) {
      e->CalcDrawDC();
      e->CalcWorldCoord();
      e->SetExtention();
    }
}

}  // namespace stavix
