/*
 * Turns locations into objects on a site plan: it takes names and coordinates from a location,
 * styles the elements of its scenes, finds its paper point and places its label and tick. The
 * order matters. CheckSymbolScene and CheckTextScene first gather the extents, starting from
 * ResetSceneDimensions; CalcFinalPosition then fixes the paper points and symbol rectangles of the
 * whole collection; only then can SitePlanCheckObjectPositions place the labels one object at a
 * time. Objects share their rectangles through the collection, so a label placed earlier takes
 * room from those placed later.
 */
#include "maps/TS_SitePlanObjects.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/Variant.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SitePlanFrame.h"
#include "model/TS_GaussKrueger.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_DrawText.h"
#include "maps/TS_SitePlanScenes.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanObject, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanObjects, TS_Stavix)

void AddSitePlanObjectClasses() {
  // Callers may come here repeatedly and from several threads; call_once lets the registrations
  // run a single time and makes the others wait until they are done.
  static std::once_flag once;
  std::call_once(once, [] {
    AddSitePlanSceneClasses();
    AddDrawSymbolClasses();
    AddDrawLineClasses();
    AddTextClasses();
    AddImplementedClass(TSClass_SitePlanObject::StaticClassInfo());
    AddImplementedClass(TSClass_SitePlanObjects::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- object

void TSClass_SitePlanObject::InitProperties() {
  inherited::InitProperties();
  for (uint8_t id = 7; id <= 8; ++id) InitProperty<TS_PropertyReal>(id);
}

// Starts with no location, no elements and off the map, so CalcPlace ignores the object until
// CheckObjectInFinalPlan has accepted it.
void TSClass_SitePlanObject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  StavixObject.reset();
  GraphicObjects.clear();
  IsInFinalPlan = false;
}

// The object's own references go before the inherited part is torn down. Clearing the list drops
// only the entries; elements are removed through the callback of SitePlanCheckObjectPositions.
void TSClass_SitePlanObject::FreeRuntimeFields() {
  StavixObject.reset();
  GraphicObjects.clear();
  inherited::FreeRuntimeFields();
}

// Uses the coordinate as read from the location, not the recalculated one, so another meridian
// leaves the sort value unchanged.
Variant TSClass_SitePlanObject::GetSortValue() const { return Variant::FromDouble(XCoord()); }

void TSClass_SitePlanObject::SetStavixObject(StavixPtr<TSClass_StavixObject> location) {
  StavixObject = std::move(location);
}

// ----------------------------------------------------------------------------- collection

void TSClass_SitePlanObjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SitePlanObject>();
}

// Brings the extent fields to a defined state at once; with no objects they hold the inverted
// range that CalcObjectsMinMax starts from.
void TSClass_SitePlanObjects::SetDefaults() {
  inherited::SetDefaults();
  HandleObjectsChange();
}

void TSClass_SitePlanObjects::InitHelpClassID() { SetHelpClassID(7434); }

String TSClass_SitePlanObjects::GetUserClassName() const { return GetMessage(1408); }

// Gives nullptr for an empty slot or an item of another class, which is why the loops over the
// collection test each result.
TSClass_SitePlanObject* TSClass_SitePlanObjects::Object(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SitePlanObject>() : nullptr;
}

TSClass_SitePlanObject* TSClass_SitePlanObjects::AddObject() {
  return AddClassToCollection(TSClass_SitePlanObject::StaticClassInfo())->As<TSClass_SitePlanObject>();
}

}  // namespace stavix

namespace stavix {

namespace {

// Left and top belong to the rectangle, right and bottom do not, so an empty rectangle contains no
// point.
bool PtInRect(const TRect& r, int32_t x, int32_t y) {
  return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
}

// Strict comparison: rectangles that only touch do not overlap. With one ending at X 10 and the
// next starting at X 10, 10 < 10 fails, so a label may lie directly against its neighbour.
bool RectsOverlap(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// Saturated sums pin an edge at the 32-bit limit instead of letting it wrap to the other side of
// the plan.
TRect OffsetRect(const TRect& r, int32_t dx, int32_t dy) {
  return TRect{AddSaturated(r.Left, dx), AddSaturated(r.Top, dy), AddSaturated(r.Right, dx),
               AddSaturated(r.Bottom, dy)};
}

// A paper coordinate from a real; false when it is no finite 32-bit value.
bool PaperCoordinate(int32_t base, double offset, int32_t& out) {
  // The range must be tested while the value is still a double, because converting an out-of-range
  // or non-finite double to int32_t is undefined. On failure out keeps its old value.
  if (!std::isfinite(offset)) return false;
  const double v = double(base) + RoundHalfEvenReal(offset);
  if (v < double(std::numeric_limits<int32_t>::min()) || v > double(std::numeric_limits<int32_t>::max())) return false;
  out = int32_t(v);
  return true;
}

// The factors of the text block of each direction (left, top, right, bottom)
// and its alignment word.
struct TDirectionBlock {
  // Multiples of the block's width and height, counted from the anchor. FL -1 puts the block left
  // of the anchor, -0.5 centres it and 0 starts it there; FT -1 puts it above and 0 below.
  double FL, FT, FR, FB;
  uint16_t Align;
};
// Entry 0 belongs to direction 1. Align follows the factors and must be changed with them: 8 is
// added where FT is -1, 6 where FL is -0.5 and 2 where FL is -1. Direction 2 has both -0.5 and -1,
// hence 14.
constexpr TDirectionBlock kDirectionBlocks[18] = {
    {0, -1, 1, 0, 8},      {-0.5, -1, 0.5, 0, 14}, {0, 0, 1, 1, 0},       {-0.5, 0, 0.5, 1, 6},
    {0, -1, 1, 0, 8},      {0, 0, 1, 1, 0},        {0, -1, 1, 0, 8},      {-0.5, -1, 0.5, 0, 14},
    {-1, -1, 0, 0, 10},    {0, 0, 1, 1, 0},        {-0.5, 0, 0.5, 1, 6},  {-1, 0, 0, 1, 2},
    {-0.5, 0, 0.5, 1, 6},  {-1, 0, 0, 1, 2},       {-0.5, -1, 0.5, 0, 14}, {-1, -1, 0, 0, 10},
    {-1, 0, 0, 1, 2},      {-1, -1, 0, 0, 10}};

// The point of a direction at distance d from the symbol rectangle.
TPoint DirectionPoint(int direction, const TRect& r, int32_t d) {
  // Half the extent is added to the edge, rather than halving the sum of both edges, which could
  // overflow for large coordinates.
  const int32_t cx = r.Left + (r.Right - r.Left) / 2;
  const int32_t cy = r.Top + (r.Bottom - r.Top) / 2;
  // Several directions share a point and differ only in how the block hangs on it: 7, 8 and 9 all
  // start above the middle, with the block to the right, centred and to the left. The order of the
  // numbers is also the order of preference in CalcPlace.
  switch (direction) {
    case 1: case 2: return {AddSaturated(r.Right, d), AddSaturated(r.Top, -d)};
    case 3: case 4: return {AddSaturated(r.Right, d), AddSaturated(r.Bottom, d)};
    case 5: case 6: return {AddSaturated(r.Right, d), cy};
    case 7: case 8: case 9: return {cx, AddSaturated(r.Top, -d)};
    case 10: case 11: case 12: return {cx, AddSaturated(r.Bottom, d)};
    case 13: case 14: return {AddSaturated(r.Left, -d), AddSaturated(r.Bottom, d)};
    case 15: case 16: return {AddSaturated(r.Left, -d), AddSaturated(r.Top, -d)};
    default: return {AddSaturated(r.Left, -d), cy};
  }
}

// The direction must be 1 to 18, as it indexes the table unchecked. The extra 1 makes right and
// bottom exclusive edges: direction 2 at anchor (100, 50) with a block of 40 by 10 gives left 80,
// top 40, right 121 and bottom 51.
TRect DirectionBlock(int direction, TPoint anchor, int32_t rb, int32_t rh) {
  const TDirectionBlock& f = kDirectionBlocks[direction - 1];
  return TRect{AddSaturated(anchor.X, RoundHalfEven(rb * f.FL)), AddSaturated(anchor.Y, RoundHalfEven(rh * f.FT)),
               AddSaturated(AddSaturated(anchor.X, RoundHalfEven(rb * f.FR)), 1),
               AddSaturated(AddSaturated(anchor.Y, RoundHalfEven(rh * f.FB)), 1)};
}

// The content of a general-data field as a real; false when it is no number.
bool FieldReal(TSClass_StavixObject& location, const String& field, double& value) {
  return TryStrToFloat(location.GENDATA_GetFieldContent(field), value) && std::isfinite(value);
}

}  // namespace

// A number outside 1 to 18 gets 8, the word of direction 1, so it never reaches the table.
uint16_t SitePlanDirectionAlign(int direction) {
  return direction >= 1 && direction <= 18 ? kDirectionBlocks[direction - 1].Align : 8;
}

// The exact comparison with a real holds because -0.5 has an exact binary form and comes unchanged
// from the table; the same goes for -1 in the next function.
bool SitePlanDirectionCentred(int direction) {
  return direction >= 1 && direction <= 18 && kDirectionBlocks[direction - 1].FL == -0.5;
}

bool SitePlanDirectionRightAligned(int direction) {
  return direction >= 1 && direction <= 18 && kDirectionBlocks[direction - 1].FL == -1;
}

// ----------------------------------------------------------------------------- object

void TSClass_SitePlanObject::RefreshDataFromLocation(double meridian, const String& xFieldName,
                                                     const String& yFieldName) {
  // Without a loaded location the stored names and coordinates stay as they are.
  if (!StavixObject) return;
  TSClass_StavixObject& location = *StavixObject;
  SetShortName(location.GENDATA_GetShortName());
  SetLongName(location.GENDATA_GetLongName());
  double x = 0, y = 0;
  // The reset is needed because FieldReal may already have written a non-finite value into x when
  // it reports failure. A missing or unreadable coordinate thus counts as 0.
  if (!FieldReal(location, xFieldName, x)) x = 0;
  if (!FieldReal(location, yFieldName, y)) y = 0;
  SetXCoord(x);
  SetYCoord(y);
  CalcCoordinates(meridian);
}

// The source coordinates stay untouched and only the calculated pair is written, so a change of
// meridian can be repeated without adding up errors. Meridian 0 means no transformation.
void TSClass_SitePlanObject::CalcCoordinates(double meridian) {
  const double x = XCoord(), y = YCoord();
  if (meridian != 0) {
    double e = x, n = y;
    // The transformation takes Y before X but returns its results in the order X, Y; swapping
    // either pair would mirror the plan.
    TGaussKrueger().TransformGKToStrip(meridian, y, x, e, n);
    SetXCalcCoord(e);
    SetYCalcCoord(n);
  } else {
    SetXCalcCoord(x);
    SetYCalcCoord(y);
  }
}

// The limits are inclusive, and a NaN coordinate fails the comparisons and stays off the map.
// FinalPapX and FinalPapY are valid only when the result is true, since a failure can leave old or
// half-updated values.
bool TSClass_SitePlanObject::CheckObjectInFinalPlan(double miR, double miH, double maR, double maH, double scale,
                                                    double coordFactor, int32_t papX, int32_t papY,
                                                    bool southernHemisphere) {
  const double x = XCalcCoord(), y = YCalcCoord();
  IsInFinalPlan = miR <= x && x <= maR && miH <= y && y <= maH;
  if (!IsInFinalPlan) return false;
  // A scale of 0 has no paper point: the object stays off the map.
  if (scale == 0 || !std::isfinite(scale)) return IsInFinalPlan = false;
  // Paper Y grows downwards, so the distance is normally taken from the upper limit maH; for the
  // southern hemisphere it is taken from miH. With factor 10000 and scale 25000, a point 250 below
  // maH lies 100 under papY.
  const double dy = southernHemisphere ? coordFactor * (y - miH) / scale : coordFactor * (maH - y) / scale;
  if (!PaperCoordinate(papX, (x - miR) * coordFactor / scale, FinalPapX) || !PaperCoordinate(papY, dy, FinalPapY))
    IsInFinalPlan = false;
  return IsInFinalPlan;
}

// Must run before the scenes of an object are checked again, because they only ever enlarge these
// values. The empty rectangle at 0, 0 stands for the object's point, so the symbol extent always
// includes that point.
void TSClass_SitePlanObject::ResetSceneDimensions() {
  SymbolDimension = TRect{};
  CurrentTextW = CurrentTextH = 0;
}

// The scene offsets are stored beside the element because the placement works from this list
// without looking at the scenes again.
void TSClass_SitePlanObject::AddGraphicObject(TSClass_GraphicElementar* element, const TSClass_SitePlanScene& scene) {
  GraphicObjects.push_back(TSitePlanGraphicObject{element, scene.OffsetX(), scene.OffsetY()});
}

void TSClass_SitePlanObject::CheckSymbolScene(TSClass_DrawSymbol& element, TSClass_SitePlanScene& scene,
                                              DeviceContext* calcDC) {
  TSClass_SitePlanSymbol* settings = scene.SymbolObject();
  TSClass_GraphicSymbol* symbol = element.Symbol();
  if (!settings || !symbol) return;
  TSClass_SitePlanSymbolType* type = settings->SymbolType();
  TSClass_SitePlanColorType* colorType = settings->ColorType();
  TSClass_SitePlanSizeType* sizeType = settings->SizeType();
  TSClass_SitePlanSymbolParams* params = settings->SymbolParams();
  // May be null. Settings read from the data then fall back: the index to the fixed one of the
  // type, the colour to 0 and the size to 20.
  TSClass_StavixObject* location = StavixObject.get();

  // 1-2: library, angle and index.
  if (TSClass_SingleSymbol* defs = symbol->SymbolDefs(); defs && type) {
    defs->SetSymbTab(type->SymbTab());
    defs->SetSymbolAngle(TSClass_SingleSymbol::ConvertAngleToWord(type->SymbolAngle()));
    defs->SetScaleRotatedSymbol(false);
    int32_t index = type->Index();
    if (type->MustReadFromData() && location) {
      String description;
      int32_t order = 0;
      index = location->GENDATA_GetSitePlanSymbol(type->DataSource(), description, order);
      // The legend entries are keyed by symbol index, so objects with the same symbol share one
      // entry.
      scene.SymbolLegendDescriptions.SetValue(IntToStr(index), description);
      scene.SymbolLegendOrders.SetValue(IntToStr(index), IntToStr(order));
    }
    defs->SetIndex(uint16_t(index));
  }

  // 3-4: fill colour and outline.
  uint32_t fill = 0;
  if (colorType) {
    if (colorType->MustReadFromData()) {
      if (location) {
        const int32_t n = location->GENDATA_GetFieldContentInteger(colorType->DataSource());
        if (TSGN_SgnReg* registry = SignRegistry()) {
          const String table = registry->DefaultSignTable();
          // The field counts colours from 1 and the table from 0, so a content of 3 reads entry 2.
          // Numbers outside the table leave the fill at 0.
          if (n >= 1 && n - 1 < registry->GetColorCount(table)) fill = registry->GetColorByIndex(table, n - 1);
        }
      }
    } else {
      fill = uint32_t(colorType->Color());
    }
  }
  if (TSClass_SignOutLine* signOutline = symbol->SignOutLine()) {
    if (TSClass_GraphicSign* sign = signOutline->Sign())
      if (TSClass_SignColors* colors = sign->Colors()) {
        colors->SetSignColor(fill);
        if (colorType) colors->SetTransparent(colorType->Transparent());
      }
    if (TSClass_Line* outline = signOutline->OutLine(); outline && params) {
      // The line settings are copied first; the other way round they would overwrite the colour
      // taken from the symbol.
      if (params->Line()) outline->AssignClass(params->Line());
      if (params->LineColorFromSymbol()) outline->SetColor(int32_t(fill));
    }
  }

  // 5: size.
  int32_t w = 20, h = 20;
  if (sizeType) {
    if (sizeType->MustReadFromData()) {
      double size = 0;
      // The bound of 1e8 keeps size * 10 inside 32 bits.
      const bool ok = location && FieldReal(*location, sizeType->DataSource(), size) && std::fabs(size) < 1e8;
      w = h = ok ? RoundHalfEven(size * 10) : 20;
      // A data size of 1.5 gives 15. One of 0.1 gives 1, too small to draw, and zero or negative
      // sizes end here too; all of them get the default of 20.
      if (w < 2) w = h = 20;
    } else {
      w = sizeType->SizeX();
      h = sizeType->SizeY();
    }
  }

  // 6: the symbol dimension around the object's point.
  const int32_t ox = scene.OffsetX(), oy = scene.OffsetY();
  // The union over all symbol scenes, relative to the object's point. A width of 20 at offset 0
  // spans -10 to 10; a second symbol of the same width at offset 15 extends the right edge to 25.
  SymbolDimension.Left = std::min(SymbolDimension.Left, ox - w / 2);
  SymbolDimension.Top = std::min(SymbolDimension.Top, oy - h / 2);
  SymbolDimension.Right = std::max(SymbolDimension.Right, ox + w / 2);
  SymbolDimension.Bottom = std::max(SymbolDimension.Bottom, oy + h / 2);

  // 7: the element.
  for (TSitePlanGraphicObject& g : GraphicObjects)
    if (g.Element == &element) {
      g.SitePlanSceneOffsetX = ox;
      g.SitePlanSceneOffsetY = oy;
    }
  if (TSClass_GraphicBasic* basic = element.Basic()) {
    basic->SetXWide(w);
    basic->SetYWide(h);
  }
  // Comes last, so that the calculation sees the index, colours and size set above.
  if (calcDC) element.CalcDraw(calcDC);
}

void TSClass_SitePlanObject::CheckTextScene(TSClass_DrawText& element, TSClass_SitePlanScene& scene,
                                            DeviceContext* calcDC) {
  TSClass_TextOut* textOut = scene.TextObject();
  String text;
  if (textOut && textOut->TextParams() && !textOut->TextParams()->Text().empty()) {
    text = textOut->TextParams()->Text();
    // Trailing backslashes (line breaks) go: those of the text before the
    // macros are replaced (the replacement turns them into line breaks),
    // those of a field's content after.
    while (!text.empty() && text.back() == u'\\') text.pop_back();
    if (StavixObject) {
      uint8_t trc = 0;
      uint32_t options = 0;
      // the location's main translation-code driver is the default
      textOut->TextParams()->PrepareTranslationParams(StavixObject->TRC_GetMainDrvNumb(), trc, options);
      text = StavixObject->TRANSLATE_GeneralData(text, TSVO_TransOpts(options), trc);
    }
    while (!text.empty() && text.back() == u'\\') text.pop_back();
  }
  // Font and text must be in place before CalcDraw, since the width and height read afterwards
  // make up the label block. Without a text the element is emptied rather than left with its old
  // content.
  if (TSClass_TextOut* target = element.TextO()) {
    if (target->Font() && textOut && textOut->Font()) target->Font()->AssignClass(textOut->Font());
    if (target->TextParams()) target->TextParams()->SetText(text);
  }
  if (calcDC) element.CalcDraw(calcDC);
  const int32_t ox = scene.OffsetX(), oy = scene.OffsetY();
  element.SitePlanSceneOffsetX = ox;
  element.SitePlanSceneOffsetY = oy;
  for (TSitePlanGraphicObject& g : GraphicObjects)
    if (g.Element == &element) {
      g.SitePlanSceneOffsetX = ox;
      g.SitePlanSceneOffsetY = oy;
    }
  const TSClass_GraphicBasic* basic = element.Basic();
  const int32_t xw = basic ? basic->XWide() : 0, yw = basic ? basic->YWide() : 0;
  // The block reaches from its left edge to the farthest text, offset included: a width of 120 at
  // offset 0 and one of 80 at offset 60 give 140, not 200.
  CurrentTextW = std::max(CurrentTextW, AddSaturated(xw, ox));
  CurrentTextH = std::max(CurrentTextH, AddSaturated(yw, oy));
}

// Takes over only the line style; the tick gets its end points in SitePlanCheckObjectPositions,
// once the label has its place.
void TSClass_SitePlanObject::CheckLineScene(TSClass_DrawLine& element, TSClass_SitePlanScene& scene) {
  TSClass_Line* line = scene.LineObject();
  TSClass_Line* outline = element.GetOutLine();
  if (line && outline) outline->AssignClass(line);
}

// Shifts the finished elements without a new label search. The object's paper point and rectangles
// are not shifted, so CalcFinalPosition must run before they are used again.
void TSClass_SitePlanObject::ChangeSitePlanPosition(int32_t byX, int32_t byY) {
  for (TSitePlanGraphicObject& g : GraphicObjects)
    if (g.Element) g.Element->MoveBy(byX, byY);
}

// ----------------------------------------------------------------------------- collection

void TSClass_SitePlanObjects::HandleObjectsChange() {
  SortDown(false);
  CalcObjectsMinMax();
}

bool TSClass_SitePlanObjects::CalcObjectsMinMax() {
  // Inverted start values let the first object set both ends. With no object they remain and false
  // is returned, so callers must check the result before using the range.
  ObjectsMinR = ObjectsMinH = 1e27;
  ObjectsMaxR = ObjectsMaxH = -1e27;
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SitePlanObject* o = Object(i);
    if (!o) continue;
    any = true;
    ObjectsMinR = std::min(ObjectsMinR, o->XCalcCoord());
    ObjectsMaxR = std::max(ObjectsMaxR, o->XCalcCoord());
    ObjectsMinH = std::min(ObjectsMinH, o->YCalcCoord());
    ObjectsMaxH = std::max(ObjectsMaxH, o->YCalcCoord());
  }
  if (!any) return false;
  // A single object, or several on one line, would give an extent of 0 and nothing to derive a
  // scale from. The range is widened on that axis alone: 3500 becomes 3450 to 3550.
  if (ObjectsMaxR == ObjectsMinR) {
    ObjectsMinR -= 50;
    ObjectsMaxR += 50;
  }
  if (ObjectsMaxH == ObjectsMinH) {
    ObjectsMinH -= 50;
    ObjectsMaxH += 50;
  }
  return true;
}

// Location numbers are compared together with their project, and the first match in collection
// order wins.
TSClass_SitePlanObject* TSClass_SitePlanObjects::ReturnBrg(const String& projectId, int16_t locationId) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SitePlanObject* o = Object(i); o && o->ProjectID() == projectId && o->LocationID() == locationId)
      return o;
  return nullptr;
}

void TSClass_SitePlanObjects::CalcFinalPosition(double miR, double miH, double maR, double maH, double scale,
                                                double coordFactor, int32_t papX, int32_t papY,
                                                bool southernHemisphere) {
  // All objects need their symbol rectangle and a cleared label state before the first label is
  // placed, because CalcPlace tests each label against the whole collection. SymbolDimension must
  // be complete by then.
  for (int i = 0; i < Count(); ++i) {
    TSClass_SitePlanObject* o = Object(i);
    if (!o) continue;
    // Every text block is cleared; the label state starts over for the objects on the map.
    o->TextRect = TRect{};
    if (!o->CheckObjectInFinalPlan(miR, miH, maR, maH, scale, coordFactor, papX, papY, southernHemisphere)) continue;
    o->SymbolRect = OffsetRect(o->SymbolDimension, o->FinalPapX, o->FinalPapY);
    o->TextPosCalculated = false;
    o->HasRemovedGraphicElements = false;
  }
}

void TSClass_SitePlanObjects::ChangeSitePlanPosition(int32_t byX, int32_t byY) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SitePlanObject* o = Object(i)) o->ChangeSitePlanPosition(byX, byY);
}

TSClass_SitePlanObject* TSClass_SitePlanObjects::FirstInRect(TPoint point, int32_t w, int& index) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SitePlanObject* o = Object(i);
    if (!o) continue;
    // The search uses the map point, not the final paper point. 64-bit sums keep the window from
    // overflowing; with w 5 and X 100 it covers 95 to 104. The first hit in collection order is
    // returned, even if another lies nearer.
    const int64_t x = o->MapPapX, y = o->MapPapY;
    if (int64_t(point.X) - w <= x && x < int64_t(point.X) + w && int64_t(point.Y) - w <= y &&
        y < int64_t(point.Y) + w) {
      index = i;
      return o;
    }
  }
  index = -1;
  return nullptr;
}

// Tries all 18 directions at one distance before moving outwards, so the shortest tick wins and,
// at equal length, the lowest direction number. Although const for the collection, it writes the
// TextRect of the object.
TSitePlanPlaceResult TSClass_SitePlanObjects::CalcPlace(TSClass_SitePlanObject& object,
                                                        const TSitePlanPlaceParams& p) const {
  TSitePlanPlaceResult result;
  const TRect& symbol = object.SymbolRect;
  int direction = 1;
  int32_t distance = p.BegDiff;
  // An object without text needs no room: it counts as placed, in direction 1 at the first
  // distance.
  if (p.RB == 0 && p.RH == 0) {
    result.Result = 2;
  } else {
    bool enabled[19];
    std::fill(std::begin(enabled), std::end(enabled), true);
    bool chosen = false;
    int32_t d = p.BegDiff;
    for (;;) {
      for (int dir = 1; dir <= 18; ++dir) {
        if (!enabled[dir]) continue;
        const TPoint anchor = DirectionPoint(dir, symbol, AddSaturated(d, p.LBDiff));
        const TPoint nearPoint = DirectionPoint(dir, symbol, p.ToFactor);
        const TRect block = DirectionBlock(dir, anchor, p.RB, p.RH);
        bool fail = false;
        // Right and bottom are exclusive, so the last covered unit is one less and may lie exactly
        // on the limit. A block over the limit skips the object tests and does not disable its
        // direction.
        if (!p.IgnoreLimit && (block.Left < p.MiniX || int64_t(block.Right) - 1 > p.MaxiX || block.Top < p.MiniY ||
                               int64_t(block.Bottom) - 1 > p.MaxiY)) {
          fail = true;
        } else {
          for (int i = 0; i < Count(); ++i) {
            const TSClass_SitePlanObject* other = Object(i);
            // An object off the map keeps the rectangles of an earlier pass, which must not block
            // anything now.
            if (!other || other == &object || !other->IsInFinalPlan) continue;
            const TRect& os = other->SymbolRect;
            if (PtInRect(os, anchor.X, anchor.Y) || PtInRect(os, nearPoint.X, nearPoint.Y)) {
              fail = true;
              // An anchor or tick point inside another symbol rules the direction out for all
              // further distances, while a mere overlap of the block may clear up farther out.
              enabled[dir] = false;
            }
            if (RectsOverlap(block, os)) fail = true;
            // TextRect is also filled when no place was found, so only this flag tells whether a
            // label really stands there.
            if (other->TextPosCalculated) {
              const TRect& ot = other->TextRect;
              if (RectsOverlap(block, ot) || PtInRect(ot, anchor.X, anchor.Y) || PtInRect(ot, nearPoint.X, nearPoint.Y))
                fail = true;
            }
          }
        }
        if (!fail && !chosen) {
          chosen = true;
          direction = dir;
          distance = d;
        }
      }
      d = AddSaturated(d, p.SFactor);
      const bool allDisabled = std::none_of(enabled + 1, enabled + 19, [](bool e) { return e; });
      // A step of 0 would never reach the limit.
      if (d >= p.MaxDiff || chosen || allDisabled || p.SFactor <= 0) break;
    }
    result.Result = chosen ? 2 : 0;
  }
  result.DRichtung = direction;
  result.Distance = distance;
  // Without a free place this still describes direction 1 at BegDiff, which the caller uses when
  // overlapping labels are allowed. The text anchor lies LBDiff beyond the tick's end, leaving a
  // gap between them.
  const TPoint anchor = DirectionPoint(direction, symbol, AddSaturated(distance, p.LBDiff));
  object.TextRect = DirectionBlock(direction, anchor, p.RB, p.RH);
  result.GXPos = anchor.X;
  result.GYPos = anchor.Y;
  const TPoint tickEnd = DirectionPoint(direction, symbol, distance);
  const TPoint nearPoint = DirectionPoint(direction, symbol, p.ToFactor);
  result.DXPos = tickEnd.X;
  result.DYPos = tickEnd.Y;
  result.DXToPos = nearPoint.X;
  result.DYToPos = nearPoint.Y;
  return result;
}

// ----------------------------------------------------------------------------- placement of one object

TSitePlanPlaceResult SitePlanCheckObjectPositions(
    TSClass_SitePlanObjects& objects, TSClass_SitePlanObject& object, const TSClass_SitePlanParams& params,
    int32_t planLCMM, int32_t planHCMM, const std::function<void(TSClass_GraphicElementar*)>& removeElement) {
  // 1: the symbols at the object's point.
  for (const TSitePlanGraphicObject& g : object.GraphicObjects) {
    auto* symbol = g.Element ? g.Element->As<TSClass_DrawSymbol>() : nullptr;
    if (!symbol || !symbol->Basic()) continue;
    TSClass_GraphicBasic* basic = symbol->Basic();
    basic->SetXPos(AddSaturated(g.SitePlanSceneOffsetX, object.FinalPapX));
    basic->SetYPos(AddSaturated(g.SitePlanSceneOffsetY, object.FinalPapY));
    // Extent and world coordinates are recalculated after the new position is set, as for the
    // texts below; before it they would describe the old place.
    symbol->SetExtention();
    symbol->CalcWorldCoord();
    basic->SetRXPos(object.XCalcCoord() * 100);
    basic->SetRYPos(object.YCalcCoord() * 100);
  }

  // 2: the label.
  TSitePlanPlaceParams place;
  place.RB = object.CurrentTextW;
  place.RH = object.CurrentTextH;
  place.MiniX = params.XPosition();
  place.MiniY = params.YPosition();
  place.MaxiX = AddSaturated(params.XPosition(), planLCMM);
  place.MaxiY = AddSaturated(params.YPosition(), planHCMM);
  place.IgnoreLimit = params.CTPIgnoreLimits();
  place.BegDiff = 6;
  // The setting is multiplied by ten to match the other distances. A value of 5 gives 50, so the
  // search tries 6, 16, 26, 36 and 46 and stops at 56.
  place.MaxDiff = int32_t(params.CTPMaxTickLen()) * 10;
  place.SFactor = 10;
  place.ToFactor = 15;
  place.LBDiff = 5;
  const TSitePlanPlaceResult r = objects.CalcPlace(object, place);

  // 3: no free place: the texts and the tick go, the symbol stays.
  if (r.Result == 0 && !params.CTPIgnoreOverlapping()) {
    // TextPosCalculated stays false here, so the dropped label takes no room from objects placed
    // later.
    object.HasRemovedGraphicElements = true;
    std::vector<TSitePlanGraphicObject> kept;
    std::vector<TSClass_GraphicElementar*> dropped;
    for (const TSitePlanGraphicObject& g : object.GraphicObjects) {
      if (g.Element && (g.Element->Is<TSClass_DrawText>() || g.Element->Is<TSClass_DrawLine>()))
        dropped.push_back(g.Element);
      else
        kept.push_back(g);
    }
    object.GraphicObjects = std::move(kept);
    // The callback runs after the list has been replaced, so the object no longer refers to an
    // element while it is being removed. An empty callback only takes the elements out of the
    // list.
    if (removeElement)
      for (TSClass_GraphicElementar* e : dropped) removeElement(e);
    return r;
  }

  // 4: the texts in the block.
  object.TextPosCalculated = true;
  const bool align = params.CTPTextAlignToTick();
  const int32_t blockW = object.TextRect.Right - object.TextRect.Left;
  for (const TSitePlanGraphicObject& g : object.GraphicObjects) {
    auto* text = g.Element ? g.Element->As<TSClass_DrawText>() : nullptr;
    if (!text || !text->Basic()) continue;
    TSClass_GraphicBasic* basic = text->Basic();
    // Each text keeps its scene offset inside the block, so several texts of one object stay
    // arranged as in the scenes.
    int32_t x = AddSaturated(g.SitePlanSceneOffsetX, object.TextRect.Left);
    if (align) {
      // Narrower texts are shifted within the common block: in a block of 121 a text of 81 moves
      // by 20 when centred and by 40 when right-aligned. For the remaining directions it stays at
      // the left.
      if (SitePlanDirectionCentred(r.DRichtung))
        x = AddSaturated(x, (blockW - basic->XWide()) / 2);
      else if (SitePlanDirectionRightAligned(r.DRichtung))
        x = AddSaturated(x, blockW - basic->XWide());
    }
    basic->SetXPos(x);
    basic->SetYPos(AddSaturated(g.SitePlanSceneOffsetY, object.TextRect.Top));
    text->SetExtention();
    text->CalcWorldCoord();
    if (align)
      if (TSClass_Font* font = text->GetFont()) font->SetTextAlign(SitePlanDirectionAlign(r.DRichtung));
  }

  // 5: the tick.
  const int32_t endX = params.CTPTickToSymbolCenter() ? object.FinalPapX : r.DXToPos;
  const int32_t endY = params.CTPTickToSymbolCenter() ? object.FinalPapY : r.DYToPos;
  for (const TSitePlanGraphicObject& g : object.GraphicObjects)
    if (auto* line = g.Element ? g.Element->As<TSClass_DrawLine>() : nullptr)
      line->SetElementPosition(r.DXPos, r.DYPos, endX - r.DXPos, endY - r.DYPos);
  return r;
}

}  // namespace stavix
