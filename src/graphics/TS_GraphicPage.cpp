/*
 * Keeps a page's paper size, converts between page units and real-world centimetres, formats
 * coordinates for the status bar and keeps a history of views. TSClass_GraphicPage owns the other
 * objects as numbered child properties and reads them afresh on each call, so a changed projection
 * or unit list takes effect at once. The text methods pass a page value together with its world
 * value to GetKoordTxt, which picks one of them by UseProjection. The page parameters must be set
 * up before the views, because the first view is the centre of the page.
 */
#include "graphics/TS_GraphicPage.h"

#include <cmath>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/GraphicRound.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PageParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ProjectionParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ProjectionUnit, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ProjectionUnits, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PageView, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PageViews, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicPage, TS_Stavix)

namespace {

// Views added through AddView have indexes 0 to 15, which fit the byte that stores the active
// view.
constexpr int kPageMaxViews = 16;

// Status-bar labels.
constexpr uint16_t kPageMsgWidth = 1242, kPageMsgHeight = 1243, kPageMsgEndX = 1244, kPageMsgEndY = 1245, kPageMsgRadius = 1246,
                   kPageMsgCurX = 1247, kPageMsgCurY = 1248, kPageMsgPosX = 1249, kPageMsgPosY = 1250;

String PageStatusText(uint16_t label, const String& coordinateText) {
  return u" " + GetMessage(label) + coordinateText;
}

}  // namespace

// ---------------------------------------------------------------- page parameters

void TSClass_PageParams::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetPVByte(1, 1);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyInt32>(3)) SetPVInt32(3, 2100);
  if (InitProperty<TS_PropertyInt32>(4)) SetPVInt32(4, 2970);
  // A page stored without a paper size takes the previous page size.
  if (InitStavixClass<TSClass_PaperSize>(5)) {
    // Properties 3 and 4 must be initialised before this point, since the size is read from them:
    // 2100 and 2970 become 21.0 and 29.7.
    PaperSize()->SetWidth(PrevPageSizeX() / 100.0);
    PaperSize()->SetHeight(PrevPageSizeY() / 100.0);
  }
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_PaperSizes>(7);
}

void TSClass_PageParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  OldPageSizeX = 0;
  OldPageSizeY = 0;
  // The copy is held by this field and not as a numbered property, so FreeRuntimeFields has to
  // release it.
  OldPaperSize = TS_Stavix::CreateRoot<TSClass_PaperSize>();
}

void TSClass_PageParams::FreeRuntimeFields() {
  OldPaperSize.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_PageParams::GetUserClassName() const { return GetMessage(1045); }

void TSClass_PageParams::BeforeTSStore() {
  inherited::BeforeTSStore();
  int32_t format = 0;
  bool landscape = false;
  // The four old values are derived from the paper size at each save, so changes made to PaperSize
  // since loading reach them without any other bookkeeping.
  ExactPageFormat(PageSizeX(), PageSizeY(), format, landscape);
  SetPVByte(1, uint8_t(format));
  SetPVBoolean(2, landscape);
  SetPVInt32(3, PageSizeX());
  SetPVInt32(4, PageSizeY());
}

// A width of 21.0 gives 2100. Rounding matters because a decimal size times 100 can land just
// beside the whole number, and truncation would then lose a unit.
int32_t TSClass_PageParams::PageSizeX() const { return RoundHalfEven(PaperSize()->Width() * 100); }

int32_t TSClass_PageParams::PageSizeY() const { return RoundHalfEven(PaperSize()->Height() * 100); }

void TSClass_PageParams::SetPageSizeX(int32_t v) { PaperSize()->SetWidth(v / 100.0); }

void TSClass_PageParams::SetPageSizeY(int32_t v) { PaperSize()->SetHeight(v / 100.0); }

int32_t TSClass_PageParams::DefaultPageFormat() const {
  int32_t format = 0;
  bool landscape = false;
  // ExactPageFormat reports the orientation as well, which is dropped here.
  ExactPageFormat(PageSizeX(), PageSizeY(), format, landscape);
  return format;
}

bool TSClass_PageParams::SetDefaultPageSizes(int32_t StavixFormat, bool Landscape) {
  int32_t w = 0, h = 0;
  // The size is looked up into locals first, so an unknown format returns before either side of
  // the paper size is touched.
  if (!StandardPageFormatSize(StavixFormat, Landscape, w, h)) return false;
  SetPageSizeX(w);
  SetPageSizeY(h);
  return true;
}

void TSClass_PageParams::SetOldPaperSize() {
  if (!OldPaperSize) OldPaperSize = TS_Stavix::CreateRoot<TSClass_PaperSize>();
  // There is one copy only, and each call overwrites the one before.
  OldPaperSize->AssignClass(PaperSize());
}

void TSClass_PageParams::RestorePaperSize() {
  // Call SetOldPaperSize first: InitRuntimeFields already creates the copy object, so this check
  // does not tell whether a size has been kept.
  if (OldPaperSize) PaperSize()->AssignClass(OldPaperSize.get());
}

// ---------------------------------------------------------------- projection

void TSClass_ProjectionParams::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyReal>(3);
  InitProperty<TS_PropertyReal>(4);
  // At 0.01, 2100 page units are 21 cm. The scales must not be zero, because GetPX and GetPY
  // divide by them.
  if (InitProperty<TS_PropertyReal>(5)) SetScaleX(0.01);
  if (InitProperty<TS_PropertyReal>(6)) SetScaleY(0.01);
  if (InitProperty<TS_PropertyByte>(7)) SetXDirectionRight(true);
  if (InitProperty<TS_PropertyByte>(8)) SetYDirectionDown(true);
  InitProperty<TS_PropertyByte>(9);
}

void TSClass_ProjectionUnit::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_ProjectionUnits::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ProjectionUnit>();
}

void TSClass_ProjectionUnits::SetDefaults() {
  inherited::SetDefaults();
  // GetKoordTxt takes the first unit that fits, so the largest factor has to come first, also in a
  // collection that did not come from AddUnit.
  SortDown(false);
}

void TSClass_ProjectionUnits::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ProjectionUnit::StaticClassInfo();
}

TSClass_ProjectionUnit* TSClass_ProjectionUnits::AddUnit(double AUnitFactor, const String& AUnitName) {
  auto* unit = static_cast<TSClass_ProjectionUnit*>(AddClassToCollection(TSClass_ProjectionUnit::StaticClassInfo()));
  unit->SetProjectionUnitFactor(AUnitFactor);
  unit->SetProjectionUnitName(AUnitName);
  // The factor is the sort value, so sorting has to wait until it is set. The unit may move here,
  // which is why callers get the pointer and not an index.
  SortDown(false);
  return unit;
}

// ---------------------------------------------------------------- views

void TSClass_PageView::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyReal>(3);
}

void TSClass_PageViews::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_PageView>();
}

void TSClass_PageViews::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_PageView::StaticClassInfo();
}

bool TSClass_PageViews::AddView(int32_t CenterX, int32_t CenterY, double Zoom) {
  // Only the newest view is compared, so going back to an older position adds a new entry. The
  // zoom must match exactly. The test comes before the trimming, so a rejected duplicate does not
  // push out an old view.
  if (Count() > 0) {
    const TSClass_PageView* last = View(Count() - 1);
    if (last && last->CenterX() == CenterX && last->CenterY() == CenterY && last->Zoom() == Zoom) return false;
  }
  while (Count() >= kPageMaxViews) AtFree(0);
  // At most 15 views are left at this point, so the new one is at most the sixteenth.
  auto* view = static_cast<TSClass_PageView*>(AddClassToCollection(TSClass_PageView::StaticClassInfo()));
  view->SetCenterX(CenterX);
  view->SetCenterY(CenterY);
  view->SetZoom(Zoom);
  return true;
}

// ---------------------------------------------------------------- page

void TSClass_GraphicPage::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_PageParams>(1);
  InitStavixClass<TSClass_ProjectionParams>(2);
  // With a factor of 100, a projected position of 1234 cm is shown as 12.34.
  if (InitStavixClass<TSClass_ProjectionUnits>(3)) PositionUnits()->AddUnit(100, String());
  if (InitStavixClass<TSClass_ProjectionUnits>(4)) {
    SizeUnits()->AddUnit(100000, u"km");
    SizeUnits()->AddUnit(100, u"m");
    SizeUnits()->AddUnit(1, u"cm");
  }
  if (InitProperty<TS_PropertyReal>(5)) SetDefaultUnitFactor(100);
  if (InitProperty<TS_PropertyString>(6)) SetDefaultUnitName(u"cm");
  // This needs property 1 in place. A new page of 2100 by 2970 gets the view 1050, 1485 at zoom 1.
  if (InitStavixClass<TSClass_PageViews>(7))
    PageViews()->AddView(PageParams()->PageSizeX() / 2, PageParams()->PageSizeY() / 2, 1);
  InitProperty<TS_PropertyByte>(8);
}

void TSClass_GraphicPage::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ActiveGraphPage = 0;
  PageInformation = TSL_PageInformation{};
  ObjPosPoint = TSL_ObjPKoord{};
}

void TSClass_GraphicPage::SetDefaults() {
  inherited::SetDefaults();
  // A stored index of 5 with three views becomes 2. Without views, last is -1 and the index
  // becomes 0.
  const int last = PageViews()->Count() - 1;
  if (ActivePageView() > last) SetActivePageView(uint8_t(last < 0 ? 0 : last));
}

double TSClass_GraphicPage::GetWX(int32_t PX) const {
  const TSClass_ProjectionParams* p = ProjectionParams();
  // PaperPosX and WorldPosX name the same point, and d is the distance from it in page units. With
  // PaperPosX 100, WorldPosX 50 and scale 0.01, PX 300 gives d = 200 and 52 cm, or 48 cm when X
  // runs to the left. Working in double keeps the subtraction from overflowing.
  const double d = p->XDirectionRight() ? double(PX) - p->PaperPosX() : double(p->PaperPosX()) - PX;
  return p->WorldPosX() + p->ScaleX() * d;
}

double TSClass_GraphicPage::GetWY(int32_t PY) const {
  const TSClass_ProjectionParams* p = ProjectionParams();
  // With YDirectionDown, a larger page Y means a larger world Y; otherwise the sign of the
  // distance is turned.
  const double d = p->YDirectionDown() ? double(PY) - p->PaperPosY() : double(p->PaperPosY()) - PY;
  return p->WorldPosY() + p->ScaleY() * d;
}

int32_t TSClass_GraphicPage::GetPX(double WX) const {
  const TSClass_ProjectionParams* p = ProjectionParams();
  // Reverses GetWX: 52 cm with the anchor 100 / 50 cm and scale 0.01 gives r = 200 and page
  // position 300. The distance is rounded on its own before the anchor is added, and the 64-bit r
  // keeps that sum from overflowing.
  const int64_t r = RoundHalfEven((WX - p->WorldPosX()) / p->ScaleX());
  return RoundHalfEven(double(p->XDirectionRight() ? p->PaperPosX() + r : p->PaperPosX() - r));
}

int32_t TSClass_GraphicPage::GetPY(double WY) const {
  const TSClass_ProjectionParams* p = ProjectionParams();
  const int64_t r = RoundHalfEven((WY - p->WorldPosY()) / p->ScaleY());
  return RoundHalfEven(double(p->YDirectionDown() ? p->PaperPosY() + r : p->PaperPosY() - r));
}

String TSClass_GraphicPage::GetKoordTxt(int32_t APCoord, double AWCoord, const TSClass_ProjectionUnits* UnitDefs) const {
  double value = 0;
  String unit;
  // With projection only AWCoord and the unit list count; without it only APCoord and the default
  // unit do.
  if (ProjectionParams()->UseProjection()) {
    value = AWCoord;
    unit = DefaultUnitName();
    const TSClass_ProjectionUnit* chosen = nullptr;
    const int n = UnitDefs ? UnitDefs->Count() : 0;
    for (int i = 0; i < n && !chosen; ++i) {
      const TSClass_ProjectionUnit* u = UnitDefs->Unit(i);
      // The comparison is strict and ignores the sign. With km, m and cm, 250 cm shows as 2.50 m
      // and -250 cm as -2.50 m, while exactly 100 cm stays 100.00 cm.
      if (u && u->ProjectionUnitFactor() < std::fabs(AWCoord)) chosen = u;
    }
    // A value no larger than any factor takes the last, smallest unit, so 0.5 cm shows as 0.50 cm.
    if (!chosen && n > 0) chosen = UnitDefs->Unit(n - 1);
    // A unit of factor 0 cannot divide: the value stays in centimetres.
    if (chosen && chosen->ProjectionUnitFactor() != 0) {
      value = AWCoord / chosen->ProjectionUnitFactor();
      unit = chosen->ProjectionUnitName();
    }
  } else {
    const double factor = DefaultUnitFactor();
    // A default factor of 0 shows the bare page value instead of dividing by zero.
    value = factor != 0 ? APCoord / factor : double(APCoord);
    unit = DefaultUnitName();
  }
  return u": " + Ext_Str::FloatToDotStrFixed(2, value) + u" " + unit;
}

String TSClass_GraphicPage::GetPosXTxt() const {
  const uint16_t label = ObjPosPoint.ObjPointType != PPT_Curs ? kPageMsgPosX : kPageMsgCurX;
  return PageStatusText(label, GetKoordTxt(ObjPosPoint.ObjPointX1, ObjPosPoint.ObjPointWX1, PositionUnits()));
}

String TSClass_GraphicPage::GetPosYTxt() const {
  const uint16_t label = ObjPosPoint.ObjPointType != PPT_Curs ? kPageMsgPosY : kPageMsgCurY;
  return PageStatusText(label, GetKoordTxt(ObjPosPoint.ObjPointY1, ObjPosPoint.ObjPointWY1, PositionUnits()));
}

String TSClass_GraphicPage::GetPagePosXTxt(int32_t PosX) const {
  // Takes the position from the caller and not from ObjPosPoint, so the world value has to be
  // computed here.
  return PageStatusText(kPageMsgPosX, GetKoordTxt(PosX, GetWX(PosX), PositionUnits()));
}

String TSClass_GraphicPage::GetPagePosYTxt(int32_t PosY) const {
  return PageStatusText(kPageMsgPosY, GetKoordTxt(PosY, GetWY(PosY), PositionUnits()));
}

String TSClass_GraphicPage::GetWideXTxt() const {
  const TSL_ObjPType t = ObjPosPoint.ObjPointType;
  // A cursor position has no extent. For a circle, this text carries the radius and GetWideYTxt
  // stays empty.
  if (t == PPT_Curs) return String();
  const uint16_t label = t == PPT_Line ? kPageMsgEndX : t == PPT_Circ ? kPageMsgRadius : kPageMsgWidth;
  return PageStatusText(label, GetKoordTxt(ObjPosPoint.ObjPointX2, ObjPosPoint.ObjPointWX2, SizeUnits()));
}

String TSClass_GraphicPage::GetWideYTxt() const {
  const TSL_ObjPType t = ObjPosPoint.ObjPointType;
  if (t == PPT_Curs || t == PPT_Circ) return String();
  const uint16_t label = t == PPT_Line ? kPageMsgEndY : kPageMsgHeight;
  return PageStatusText(label, GetKoordTxt(ObjPosPoint.ObjPointY2, ObjPosPoint.ObjPointWY2, SizeUnits()));
}

String TSClass_GraphicPage::GetPageSizeXTxt(int32_t SizeX) const {
  // A size is only scaled. GetWX would also add the world position of the anchor, which is wrong
  // for a length.
  return PageStatusText(kPageMsgWidth, GetKoordTxt(SizeX, ProjectionParams()->ScaleX() * SizeX, SizeUnits()));
}

String TSClass_GraphicPage::GetPageSizeYTxt(int32_t SizeY) const {
  return PageStatusText(kPageMsgHeight, GetKoordTxt(SizeY, ProjectionParams()->ScaleY() * SizeY, SizeUnits()));
}

void TSClass_GraphicPage::AddView(int32_t CenterX, int32_t CenterY, double Zoom) {
  // After steps back, the views ahead of the active one are dropped, even if the new view then
  // turns out to be a duplicate. With five views and view 2 active, views 4 and 3 go and the new
  // view becomes 3.
  TSClass_PageViews* views = PageViews();
  while (views->Count() > ActivePageView() + 1) views->AtFree(views->Count() - 1);
  views->AddView(CenterX, CenterY, Zoom);
  // Taken from the count, not by adding one: a rejected duplicate leaves the index as it is, and a
  // full history stays at 15.
  SetActivePageView(uint8_t(std::max(views->Count() - 1, 0)));
}

bool TSClass_GraphicPage::GetViewPrev(TSClass_PageView*& view) {
  const int active = ActivePageView();
  // An index equal to the count is accepted, since one step back from it lands on the last view.
  if (active == 0 || active > PageViews()->Count()) return false;
  SetActivePageView(uint8_t(active - 1));
  view = PageViews()->View(active - 1);
  return view != nullptr;
}

bool TSClass_GraphicPage::GetViewNext(TSClass_PageView*& view) {
  const int active = ActivePageView();
  // Also covers an empty history. On this return the caller's view pointer is left unchanged.
  if (active + 1 >= PageViews()->Count()) return false;
  SetActivePageView(uint8_t(active + 1));
  view = PageViews()->View(active + 1);
  return view != nullptr;
}

void AddGraphicPageClasses() {
  // The flag makes repeated calls harmless, also from several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_PaperSize::StaticClassInfo());
    AddImplementedClass(TSClass_PaperSizes::StaticClassInfo());
    AddImplementedClass(TSClass_PageParams::StaticClassInfo());
    AddImplementedClass(TSClass_ProjectionParams::StaticClassInfo());
    AddImplementedClass(TSClass_ProjectionUnit::StaticClassInfo());
    AddImplementedClass(TSClass_ProjectionUnits::StaticClassInfo());
    AddImplementedClass(TSClass_PageView::StaticClassInfo());
    AddImplementedClass(TSClass_PageViews::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicPage::StaticClassInfo());
  });
}

}  // namespace stavix
