/*
 * Draws a vertical depth scale next to the depth columns of a graphic group and holds the settings
 * objects behind it. AxisInput gathers the settings and frame values into a TDepthScaleInput, and
 * DepthScalePageParameters turns that and a page's depth range into a clipped range and tick
 * indices. DepthScaleLabelValue, DepthScaleLabelText and DepthScaleValueY then give the value,
 * label and position of one tick index. CalcDraw has to succeed before DrawToDevice draws a scale,
 * because it sets CalcOK, the text height and the element width. CalcDraw in turn needs a master
 * element in the group that is already calculated.
 */
#include "boreholelogs/TS_DrawDepthScale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "layouts/TS_GraphicGroup.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DepthScaleAxis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DepthScaleText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DepthScaleGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DepthScale, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawDepthScale, TSClass_GraphicElementar)

namespace {

// The tick line of the value axes: 1 Line, 2 TickLength, 3 AutoLength.
constexpr uint16_t kTickLineClassId = 105;
// The placeholder colours of a scale without anything to draw.
constexpr gfx::TColor kDepthScaleNoFrameObjectColor = 0xFF0000;
constexpr gfx::TColor kDepthScaleNothingToDrawColor = 0xFF00FF;
// The elevation of a frame object that has none.
constexpr double kDepthScaleNoElevation = 9999;
// Text alignment of the labels: bottom-left and bottom-right.
constexpr uint16_t kAlignBottomLeft = 8;
constexpr uint16_t kAlignBottomRight = 10;
// A page draws at most this many main ticks: a step far below the page's
// depth range (a step of a micrometre on a page of a kilometre) stops there.
constexpr int32_t kMaxTicksPerPage = 100000;
// Label widths are measured on 4 characters when nothing is drawn, on 30 at most.
constexpr size_t kEmptyLabelChars = 4;
constexpr size_t kMaxLabelChars = 30;
// The byte items of the tick lengths.
constexpr int32_t kMaxTickLength = 255;

// x truncated towards 0 into the 32-bit range, with room for the margin
// ticks on either side.
int32_t TruncInt(double x) {
  // The limit stays 4 below the 32-bit maximum, so the 2 ticks that DepthScalePageParameters
  // subtracts or adds afterwards cannot overflow. NaN and infinite values give 0.
  constexpr double kLimit = double(std::numeric_limits<int32_t>::max() - 4);
  if (!std::isfinite(x)) return 0;
  return int32_t(std::clamp(std::trunc(x), -kLimit, kLimit));
}

// The tolerance is relative for depths above 1 and a fixed 1e-9 below: at 500 two depths may
// differ by 5e-7.
bool SameDepth(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); }

}  // namespace

// ----------------------------------------------------------------------------- settings

void TSClass_DepthScaleAxis::InitProperties() {
  inherited::InitProperties();
  // Defaults are set only where InitProperty returns true; the numbers are the item numbers by
  // which the accessors find the values, so they must stay as they are.
  if (InitProperty<TS_PropertyByte>(1)) SetDirection(TDepthScaleDirection::dsc_down);
  if (InitProperty<TS_PropertyByte>(2)) SetUserRange(false);
  InitProperty<TS_PropertyReal>(3);
  InitProperty<TS_PropertyReal>(4);
  if (InitProperty<TS_PropertyReal>(5)) SetStep(1.0);
  InitProperty<TS_PropertyByte>(6);
  if (InitProperty<TS_PropertyReal>(7)) SetFactor(1.0);
  if (InitProperty<TS_PropertyByte>(8)) SetUseAnzahlHaupt(false);
  if (InitProperty<TS_PropertyByte>(9)) SetAnzahlHaupt(2);
  InitProperty<TS_PropertyByte>(10);
  InitProperty<TS_PropertyByte>(11);
  InitProperty<TS_PropertyByte>(12);
}

String TSClass_DepthScaleAxis::GetUserClassName() const { return GetMessage(1281); }

// The range runs downwards, so From takes the upper elevation. In the absolute direction
// DepthScalePageParameters subtracts both from the elevation: at elevation 100 a section from 60
// to 95 becomes the depths 5 to 40. The direction itself is not changed here.
void TSClass_DepthScaleAxis::CheckCrossSectionHeight(double SectionMinNN, double SectionMaxNN) {
  SetUserRange(true);
  SetRangeFrom(SectionMaxNN);
  SetRangeTo(SectionMinNN);
}

void TSClass_DepthScaleText::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetTickOrientation(TDepthScaleTickOrientation::dsto_right);
  if (InitProperty<TS_PropertyByte>(2)) SetAnzKomma(1);
  InitStavixClass<TSClass_Font>(3);
}

String TSClass_DepthScaleText::GetUserClassName() const { return GetMessage(1118); }

TSClass_Font* TSClass_DepthScaleText::Schriftart() const { return GetChild<TSClass_Font>(3); }

void TSClass_DepthScaleText::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  if (clipClass && clipClass->InheritsFrom(TSClass_Font::StaticClassInfo())) {
    info.ClipboardInfo |= ClipOption(tclpo_PasteClass);
    info.ItemClassName = GetMessage(1022);
  }
}

// A font replaces the settings of the existing font child and is never passed on to the inherited
// method, even when there is no such child. Everything else goes to the inherited method.
void TSClass_DepthScaleText::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (clipClass && insertOption == tclpo_PasteClass && clipClass->Is<TSClass_Font>()) {
    if (TSClass_Font* font = Schriftart()) {
      font->AssignClass(clipClass);
      font->ResetSimpleFontParams();
    }
    return;
  }
  inherited::ExecutePasteFromClipboard(clipClass, insertOption);
}

void TSClass_DepthScaleGraphic::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawType(TDepthScaleDrawType::dsdt_simple);
  if (InitProperty<TS_PropertyByte>(2)) SetRectangleWidth(10);
  InitStavixClass<TSClass_Line>(3);
  const TS_ClassInfo& tick = RequireStavixClass(kTickLineClassId);
  InitStavixClass(tick, 4, 1);
  if (InitStavixClass(tick, 5, 2)) SetTickLength(HelpTick(), 15);
}

String TSClass_DepthScaleGraphic::GetUserClassName() const { return GetMessage(1117); }

TSClass_Line* TSClass_DepthScaleGraphic::AxisLine() const { return GetChild<TSClass_Line>(3); }

// A missing tick has length 0, which DrawToDevice takes as nothing to draw.
uint8_t TSClass_DepthScaleGraphic::TickLength(const TS_Stavix* Tick) { return Tick ? Tick->GetPVByte(2) : 0; }

void TSClass_DepthScaleGraphic::SetTickLength(TS_Stavix* Tick, uint8_t v) {
  if (Tick) Tick->SetPVByte(2, v);
}

bool TSClass_DepthScaleGraphic::AutoLength(const TS_Stavix* Tick) { return Tick && Tick->GetPVBoolean(3); }

void TSClass_DepthScaleGraphic::SetAutoLength(TS_Stavix* Tick, bool v) {
  if (Tick) Tick->SetPVBoolean(3, v);
}

TSClass_Line* TSClass_DepthScaleGraphic::TickLine(const TS_Stavix* Tick) {
  return Tick ? Tick->GetChild<TSClass_Line>(1) : nullptr;
}

void TSClass_DepthScale::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DepthScaleAxis>(1, 1);
  InitStavixClass<TSClass_DepthScaleText>(2, 2);
  InitStavixClass<TSClass_DepthScaleGraphic>(3, 3);
}

String TSClass_DepthScale::GetUserClassName() const { return GetMessage(2494); }

// ----------------------------------------------------------------------------- axis arithmetic

TDepthScalePage DepthScalePageParameters(const TDepthScaleInput& In, double TBeg, double TEnd, int32_t Y) {
  TDepthScalePage r;
  // Scale and factor are divisors further down, here and in DepthScaleValueY, so values that are
  // not positive are replaced by 1. The scale c is depth per world unit; a depth times F is the
  // value on the labels.
  const double c = In.OutScale > 0 ? In.OutScale : 1.0;
  r.UsedFactor = In.Factor > 0 ? In.Factor : 1.0;
  const double F = r.UsedFactor;
  double S = In.Step;
  r.RoundToRange = 0;
  if (In.UseAnzahlHaupt) {
    // The step comes from the wanted number of main ticks and the labelled length of a page. The
    // digit is clamped so that it fits the 8-bit field; DepthScaleLabelValue rounds with it.
    int digit = 0;
    S = 1;
    Ext_math::CalcAxisSteps(In.AnzahlHaupt, S, digit, In.PageMeter * F, 0);
    r.RoundToRange = int8_t(std::clamp(digit, -20, 20));
  }
  // Written as a negation so that NaN is caught too, besides zero and negative steps.
  if (!(S > 0) || !std::isfinite(S)) S = 1;
  r.UsedStep = S;
  // Tick 0 of an absolute scale sits on a multiple of the step, not on the surface. Elevation
  // 123.4 with step 5 gives 120, so the labels read 120, 115, 110 and so on.
  r.StartNN = In.Direction == TDepthScaleDirection::dsc_absolute ? std::trunc(In.Elevation / S) * S : 0.0;
  if (In.UserRange) {
    // The user range is converted to depths v to w. In the up direction the user enters negative
    // values: -2 to -10 become the depths 2 to 10.
    double v = In.RangeFrom, w = In.RangeTo;
    if (In.Direction == TDepthScaleDirection::dsc_up) {
      v = -In.RangeFrom;
      w = -In.RangeTo;
    } else if (In.Direction == TDepthScaleDirection::dsc_absolute) {
      v = In.Elevation - In.RangeFrom;
      w = In.Elevation - In.RangeTo;
    }
    // B is the depth at the top edge of the element and TEnd + X the depth at its bottom edge, so
    // a user range may reach beyond the data of the page. With c 0.01, YWide 2500, Y 500 and
    // depths 0 to 10, B is -5 and TEnd + X is 20. A user range of 2 to 15 then gives TBeg 2, TEnd
    // 15 and Y 700.
    const double B = TBeg - c * Y;
    const double X = c * (double(In.YWide) - double(RoundHalfEven((TEnd - TBeg) / c)) - double(Y));
    if (B >= w || TEnd + X <= v) {
      // The user range lies wholly outside the element. TBeg, TEnd and Y keep their values and the
      // tick indices are still filled, so callers must test Empty first.
      r.Empty = true;
    } else {
      const double newBeg = std::max(B, v);
      TEnd = std::min(TEnd + X, w);
      // Y has to move before TBeg is overwritten, as the shift is measured from the old start.
      Y = AddSaturated(Y, RoundHalfEven((newBeg - TBeg) / c));
      TBeg = newBeg;
    }
  } else if (TBeg < 0 && In.StartByNull) {
    // Cuts off the part above depth 0 and moves the axis down by its height: a start at -1 with c
    // 0.01 shifts Y by 100. With a user range StartByNull has no effect.
    Y = AddSaturated(Y, RoundHalfEven(std::fabs(TBeg) / c));
    TBeg = 0;
  }
  r.TBeg = TBeg;
  r.TEnd = TEnd;
  r.Y = Y;
  // Two spare ticks on each side are needed because truncation goes towards 0, absolute ticks are
  // offset from the depth by up to a step, and the interval before a tick is drawn together with
  // that tick. Depths 3.2 to 17.8 with step 5 give the indices -2 to 5; DrawToDevice clips what
  // lies outside.
  r.BegM = TruncInt(TBeg * F / S) - 2;
  r.EndM = TruncInt(TEnd * F / S) + 2;
  // The difference is taken in double because it can exceed 32 bits. The cut keeps the upper ticks
  // of the page.
  if (double(r.EndM) - double(r.BegM) > kMaxTicksPerPage) r.EndM = r.BegM + kMaxTicksPerPage;
  return r;
}

// Each value is computed from its index instead of by adding up steps, so errors do not
// accumulate. Rounding removes the remainder of products such as 3 * 0.1. Absolute values count
// down from StartNN: with 120 and step 5, index 1 gives 115.
double DepthScaleLabelValue(const TDepthScaleInput& In, const TDepthScalePage& Page, int32_t m) {
  double v = double(m) * Page.UsedStep;
  if (In.UseAnzahlHaupt) v = Ext_math::RoundToDigit(v, Page.RoundToRange);
  return In.Direction == TDepthScaleDirection::dsc_absolute ? Page.StartNN - v : v;
}

// In the up direction the minus sign is put only into the text. The value stays a positive depth,
// which is what DepthScaleValueY expects.
String DepthScaleLabelText(const TDepthScaleInput& In, const TDepthScalePage& Page, int32_t m) {
  String text = Ext_Str::FloatToLocalStrFixed(In.AnzKomma, DepthScaleLabelValue(In, Page, m));
  if (In.Direction == TDepthScaleDirection::dsc_up) text.insert(text.begin(), u'-');
  return text;
}

// The inverse of the labelling: converts a label value back to a world position, where l is the
// position of Page.TBeg. With elevation 123.4, value 115, TBeg 0, factor 1 and c 0.01 the result
// is l + 840. Values outside the page give positions outside the axis, which the caller must clip.
int32_t DepthScaleValueY(const TDepthScaleInput& In, const TDepthScalePage& Page, int32_t l, double V) {
  const double c = In.OutScale > 0 ? In.OutScale : 1.0;
  const double F = Page.UsedFactor;
  const double T0 = Page.TBeg;
  if (In.Direction == TDepthScaleDirection::dsc_absolute)
    return AddSaturated(l, RoundHalfEven((In.Elevation - V - T0 * F) / (F * c)));
  return AddSaturated(l, RoundHalfEven((V - T0 * F) / (F * c)));
}

// ----------------------------------------------------------------------------- element

void TSClass_DrawDepthScale::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_DepthScale>(2, 2);
}

void TSClass_DrawDepthScale::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ATextHigh = 0;
  BegM = EndM = 0;
  UsedStep = UsedFactor = 1;
  StartNN = 0;
  RoundToRange = 0;
  MainTickDefaultLength = 10;
  HelpTickDefaultLength = 15;
}

void TSClass_DrawDepthScale::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_EMSkala);
}

String TSClass_DrawDepthScale::GetUserClassName() const { return ElementNameOr(1214); }

void TSClass_DrawDepthScale::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  // Clears what the caller passed in and skips the inherited method, so the element itself offers
  // no clipboard action.
  info = TTS_ClipboardInfo{};
}

TS_Stavix* TSClass_DrawDepthScale::TreeViewUI_DefaultClass() const {
  const TSClass_DepthScale* settings = DrawParam();
  return settings ? settings->Axis() : nullptr;
}

void TSClass_DrawDepthScale::CheckStyle() {
  if (TSClass_GraphicBasic* b = Basic()) b->RemoveStyle(uint16_t(4 | 16));
}

String TSClass_DrawDepthScale::GetObjName() const { return GetMessage(1214); }

void TSClass_DrawDepthScale::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
}

bool TSClass_DrawDepthScale::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  // A width of -1 means the default of 200, and no width goes below 50, so a requested 30 becomes
  // 50. The depth range stays 0 to 0, so the scale reports no extent of its own.
  ObjXWide = std::max(AUserWide == -1 ? 200 : AUserWide, 50);
  ObjYBeg = ObjYEnd = 0;
  return true;
}

// CalcDraw and DrawToDevice both take their input from here, so labels are measured with the same
// settings as they are drawn. The axis and text settings must exist, as they are read without a
// test.
TDepthScaleInput TSClass_DrawDepthScale::AxisInput() const {
  TDepthScaleInput in;
  const TSClass_DepthScale* ds = DrawParam();
  const TSClass_DepthScaleAxis* axis = ds->Axis();
  in.Direction = axis->Direction();
  in.UserRange = axis->UserRange();
  in.RangeFrom = axis->RangeFrom();
  in.RangeTo = axis->RangeTo();
  in.Step = axis->Step();
  in.UseAnzahlHaupt = axis->UseAnzahlHaupt();
  in.AnzahlHaupt = axis->AnzahlHaupt();
  in.StartByNull = axis->StartByNull();
  in.AnzKomma = ds->Text()->AnzKomma();
  // The order decides: UseAngleInGraphic overrides everything with factor 1, then comes the angle
  // factor of the frame, and the axis's own factor counts only when neither applies.
  if (UseAngleInGraphic())
    in.Factor = 1;
  else if (axis->UseObjectAngle())
    in.Factor = GetAngleFactorFromFrame();
  else
    in.Factor = axis->Factor();
  in.OutScale = GetOutScaleFromFrame();
  in.Elevation = in.Direction == TDepthScaleDirection::dsc_absolute ? FrameElevation() : 0.0;
  const TSClass_GraphicBasic* b = Basic();
  in.YPos = b ? b->YPos() : 0;
  in.YWide = b ? b->YWide() : 0;
  if (const TSClass_GraphicElementar* master = GetMasterElementFromGroup())
    in.PageMeter = master->GetPageMeter();
  else
    in.PageMeter = in.YWide * in.OutScale;
  return in;
}

// TBeg, TEnd and Y are both input and output: the caller gets the clipped range back, while the
// other figures go to the element's fields. Returns true when the page is empty.
bool TSClass_DrawDepthScale::PageParameters(const TDepthScaleInput& In, double& TBeg, double& TEnd, int32_t& Y) {
  const TDepthScalePage page = DepthScalePageParameters(In, TBeg, TEnd, Y);
  UsedFactor = page.UsedFactor;
  UsedStep = page.UsedStep;
  StartNN = page.StartNN;
  RoundToRange = page.RoundToRange;
  BegM = page.BegM;
  EndM = page.EndM;
  TBeg = page.TBeg;
  TEnd = page.TEnd;
  Y = page.Y;
  return page.Empty;
}

void TSClass_DrawDepthScale::SetNewWidth(int32_t NewWidth) {
  TSClass_GraphicBasic* b = Basic();
  if (!b || NewWidth == b->XWide()) return;
  // With labels on the left the axis stands at the right edge, so that edge must stay in place:
  // position 100 and width 80 widened to 100 gives position 80. This uses the old width and
  // therefore comes before SetXWide.
  if (DrawParam()->Text()->TickOrientation() == TDepthScaleTickOrientation::dsto_left)
    b->SetXPos(AddSaturated(AddSaturated(b->XPos(), b->XWide()), -NewWidth));
  b->SetXWide(NewWidth);
}

void TSClass_DrawDepthScale::CalcDraw(gfx::DeviceContext* CalcDC) {
  AddRectToUpdNew(ScreenRefreshRectangle);
  ClearScreenBuffer();
  // Stays false on each error path below, which keeps DrawToDevice from drawing a scale with
  // outdated measurements.
  CalcOK = false;
  TSClass_DepthScale* ds = DrawParam();
  TSClass_DepthScaleGraphic* graphic = ds->Graphic();
  const int32_t a = graphic->DrawType() == TDepthScaleDrawType::dsdt_rectangles ? graphic->RectangleWidth() : 0;
  const TSClass_GraphicElementar* master = GetMasterElementFromGroup();
  const bool absolute = ds->Axis()->Direction() == TDepthScaleDirection::dsc_absolute;
  // The tests build on each other: the master must exist before its CalcOK is read, and its
  // elevation matters only for an absolute scale.
  if (!master) {
    CalcError = 10;
  } else if (!master->CalcOK) {
    CalcError = 1;
  } else if (absolute && MasterFrameElevation(*master) == kDepthScaleNoElevation) {
    CalcError = 11;
  } else {
    const TDepthScaleInput in = AxisInput();
    // The longest label over all pages of the master sets the width, so the element is equally
    // wide on each page.
    size_t widest = 0;
    const int32_t masterY = master->Basic() ? master->Basic()->YPos() : 0;
    for (int32_t p = 1; p <= master->GetPageC(); ++p) {
      const TDepthScalePage page = DepthScalePageParameters(in, master->GetPageBeg(p), master->GetPageEnd(p), masterY);
      if (page.Empty) continue;
      for (int32_t m = page.BegM; m <= page.EndM; ++m)
        widest = std::max(widest, DepthScaleLabelText(in, page, m).size());
    }
    if (widest == 0) widest = kEmptyLabelChars;
    widest = std::min(widest, kMaxLabelChars);
    int32_t w = 0, h = 0;
    const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
    // Measures a row of the digit 8 as long as the longest label, so "120,50" is measured as
    // "888888". Without a font the width and height stay 0.
    if (TSClass_Font* font = ds->Text()->Schriftart()) font->GetTextExtend(&World, String(widest, u'8'), w, h, CalcDC);
    ATextHigh = h;
    // The 20 is the gap that DrawToDevice leaves between band and label in labelX; the two must be
    // changed together.
    SetNewWidth(w + a + 20);
    CalcOK = true;
  }
  CalcWorldCoord();
  const TSClass_GraphicBasic* b = Basic();
  const int32_t xWide = b ? b->XWide() : 0;
  // An automatic main tick spans the whole width beside the band: width 90 with a band of 10 gives
  // 80.
  MainTickDefaultLength = xWide - a;
  HelpTickDefaultLength = 15;
  const struct {
    TS_Stavix* Tick;
    int32_t Default;
  } ticks[] = {{graphic->MainTick(), MainTickDefaultLength}, {graphic->HelpTick(), HelpTickDefaultLength}};
  for (const auto& t : ticks) {
    if (!t.Tick) continue;
    if (TSClass_DepthScaleGraphic::AutoLength(t.Tick)) {
      // The item is a byte: a longer tick is stored as the longest one.
      TSClass_DepthScaleGraphic::SetTickLength(t.Tick, uint8_t(std::clamp(t.Default, 0, kMaxTickLength)));
    } else if (b && b->XWide() < a + TSClass_DepthScaleGraphic::TickLength(t.Tick)) {
      // A fixed tick length is kept and the element grows instead: with a band of 10 and a tick of
      // 70 it becomes at least 80 wide. The width is read anew for each tick, as the one before
      // may have changed it.
      SetNewWidth(a + TSClass_DepthScaleGraphic::TickLength(t.Tick));
    }
  }
  inherited::CalcDraw(CalcDC);
}

void TSClass_DrawDepthScale::GroupPageBegEnd(int32_t Page, double& BegT, double& EndT, int32_t& MinYPos) const {
  IGraphicElementGroup* g = GetGroup();
  if (const auto* group = dynamic_cast<const TSClass_GraphicGroup*>(g)) {
    group->GetMaxPageBegEndT(Page, BegT, EndT, MinYPos);
    return;
  }
  // A group of another kind: the master's page alone.
  const TSClass_GraphicElementar* master = GetMasterElementFromGroup();
  // The outputs are left untouched here, so the caller has to preset them with a range that reads
  // as empty.
  if (!g || !master || !master->Basic()) return;
  BegT = master->GetPageBeg(Page);
  EndT = master->GetPageEnd(Page);
  // The position is relative to the top of the group; DrawToDevice adds its own YPos to it.
  MinYPos = master->Basic()->BeginPY() - g->GroupExtent().Top;
}

bool TSClass_DrawDepthScale::NoDataPlaceholderColor(gfx::TColor& Color) const {
  // A missing frame object is reported first, even in the object layer of a section, where other
  // empty scales get no placeholder.
  if (!HasFrameObject()) {
    Color = kDepthScaleNoFrameObjectColor;
    return true;
  }
  if (ElementInSectionObjectLayer()) return false;
  Color = kDepthScaleNothingToDrawColor;
  return true;
}

void TSClass_DrawDepthScale::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                          const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                          const TSL_RenderSettings& Render) {
  bool drawn = false;
  const TSClass_GraphicElementar* master = GetMasterElementFromGroup();
  const TSClass_GraphicBasic* b = Basic();
  if (CalcOK && InGroup() && master && b) {
    IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
    const double M = master->GetMaxTiefe();
    const int32_t p = GetGraphActPage();
    // A start greater than the end marks an empty range, which remains if GroupPageBegEnd finds
    // nothing.
    double T0 = 1, TEnd = 0;
    int32_t Y = 0;
    const TDepthScaleInput in = AxisInput();
    if (p <= master->GetPageC()) {
      GroupPageBegEnd(p, T0, TEnd, Y);
      // No depth column of the group reaches the page: nothing to draw.
      const bool pageFound = T0 <= TEnd;
      const TDepthScalePage page = DepthScalePageParameters(in, T0, TEnd, Y);
      // Stores the figures of the page in the element's fields; the drawing below reads them from
      // page.
      PageParameters(in, T0, TEnd, Y);
      if (pageFound && !page.Empty) {
        drawn = true;
        TSClass_DepthScale* ds = DrawParam();
        const TSClass_DepthScaleGraphic* graphic = ds->Graphic();
        const TSClass_DepthScaleAxis* axis = ds->Axis();
        const uint8_t layer = Layer();
        const TSClass_Line* axisLine = graphic->AxisLine();
        auto text = TS_Stavix::CreateRoot<TSClass_DrawText>();
        text->PrepareSimpleText(this, layer, ds->Text()->Schriftart());
        auto band = TS_Stavix::CreateRoot<TSClass_SignOutLine>();
        band->SetBrushSign(1, uint32_t(axisLine->Color()));
        if (TSClass_Line* outline = band->OutLine()) outline->AssignClass(axisLine);
        const bool rectangles = graphic->DrawType() == TDepthScaleDrawType::dsdt_rectangles;
        const int32_t h = rectangles ? graphic->RectangleWidth() : 0;
        const bool left = ds->Text()->TickOrientation() == TDepthScaleTickOrientation::dsto_left;
        // Mirrors the drawing: with labels on the left the axis is at the right edge and ticks,
        // band and labels extend to the left of it.
        const int32_t dir = left ? -1 : 1;
        const int32_t right = AddSaturated(b->XPos(), b->XWide());
        const int32_t axisX = left ? right : b->XPos();
        const int32_t mainLen = TSClass_DepthScaleGraphic::TickLength(graphic->MainTick());
        const int32_t helpLen = TSClass_DepthScaleGraphic::TickLength(graphic->HelpTick());
        const TSClass_Line* mainLine = TSClass_DepthScaleGraphic::TickLine(graphic->MainTick());
        const TSClass_Line* helpLine = TSClass_DepthScaleGraphic::TickLine(graphic->HelpTick());
        const int32_t bandX1 = left ? AddSaturated(axisX, -graphic->RectangleWidth()) : axisX;
        const int32_t bandX2 = left ? axisX : AddSaturated(axisX, graphic->RectangleWidth());
        const int32_t innerX = AddSaturated(axisX, dir * h);
        const int32_t labelX = left ? AddSaturated(right, -(h + 20)) : AddSaturated(b->XPos(), h + 20);
        const uint16_t align = left ? kAlignBottomRight : kAlignBottomLeft;
        const double c = in.OutScale > 0 ? in.OutScale : 1.0;
        // l and o are the top and bottom of the axis in world units, and everything below is
        // clipped to them. With YPos 1000, page.Y 700, depths 2 to 15 and c 0.01 they are 1700 and
        // 3000.
        const int32_t l = AddSaturated(b->YPos(), page.Y);
        const int32_t o = AddSaturated(l, RoundHalfEven((page.TEnd - page.TBeg) / c));
        if (axisLine) axisLine->DrawWorld(DrawDC, group, World, layer, axisX, l, axisX, o);
        const uint8_t teil = axis->AnzahlTeil();
        // The world distance between help ticks: step 5, c 0.01, factor 1 and 4 help ticks give
        // 500 / 5 = 100.
        const double s = page.UsedStep / (c * page.UsedFactor) / (teil + 1);
        for (int32_t m = page.BegM; m <= page.EndM; ++m) {
          // y belongs to tick m and y0 to the tick before it; each pass handles this tick and the
          // interval above it.
          const int32_t y = DepthScaleValueY(in, page, l, DepthScaleLabelValue(in, page, m));
          const int32_t y0 = DepthScaleValueY(in, page, l, DepthScaleLabelValue(in, page, m - 1));
          if (rectangles && y0 < o && y > l) {
            const int32_t top = std::max(y0, l), bottom = std::min(y, o);
            // Odd intervals are filled and even ones only get the line on their far side, which
            // makes the alternating pattern. The test against 0 also holds for negative indices,
            // where the remainder is -1.
            if (m % 2 != 0)
              band->DrawRectangle(DrawDC, group, World, layer, bandX1, top, bandX2, bottom, true);
            else if (axisLine)
              axisLine->DrawWorld(DrawDC, group, World, layer, innerX, top, innerX, bottom);
          }
          if (teil > 0 && helpLen > 0 && helpLine) {
            // Help ticks count from the previous main tick and are clipped one by one, so they
            // also appear in an interval whose main tick lies below the axis. Rounding s * i each
            // time keeps errors from adding up.
            for (int32_t i = 1; i <= teil; ++i) {
              const int32_t yi = AddSaturated(y0, RoundHalfEven(s * i));
              if (yi >= l && yi <= o)
                helpLine->DrawWorld(DrawDC, group, World, layer, innerX, yi, double(innerX) + dir * helpLen, yi);
            }
          }
          if (y >= l && y <= o) {
            if (mainLen != 0 && mainLine)
              mainLine->DrawWorld(DrawDC, group, World, layer, axisX, y, double(axisX) + dir * mainLen, y);
            // Labels stand on their tick, but a tick closer to the top than the text height gets
            // its label below it, as it would otherwise stick out above the axis. The difference
            // is taken in 64 bits to avoid overflow.
            const int32_t ty = int64_t(y) - l < ATextHigh ? AddSaturated(y, ATextHigh) : y;
            text->AlignedTextOut(DrawDC, group, World, DrawOpt, align, false, labelX, ty,
                                 DepthScaleLabelText(in, page, m), false, Render);
          }
        }
        // Where the page ends at the greatest depth of the master, an extra main tick without a
        // label closes the scale, even between two steps: a depth of 17.8 with step 5 is marked
        // this way.
        if (SameDepth(page.TEnd, M) && mainLen != 0 && mainLine) {
          const int32_t y = AddSaturated(l, RoundHalfEven((M - page.TBeg) / c));
          mainLine->DrawWorld(DrawDC, group, World, layer, axisX, y, double(axisX) + dir * mainLen, y);
        }
        text->ParentStavix = nullptr;
      }
    }
  }
  // The placeholder needs a device, so an output to an export group alone gets none.
  if (drawn || !DrawDC || !SL_TC::ShowNoData(DrawOpt)) return;
  gfx::TColor color = 0;
  if (NoDataPlaceholderColor(color)) DrawErrorFaks(*DrawDC, World, color);
}

void TSClass_DrawDepthScale::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                      uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  // Corner 0 draws the scale shifted by ByX and ByY as a simple outline: the axis at the left,
  // whatever the label side, and lines at the top, middle and bottom. Other corners are left to
  // the inherited method.
  if (ActCorner != 0) {
    inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
    return;
  }
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const int32_t x = b->XPos() + ByX, y = b->YPos() + ByY, r = x + b->XWide(), bottom = y + b->YWide();
  World.Line(FaksDC, x, y, x, bottom);
  World.Line(FaksDC, x, y, r, y);
  World.Line(FaksDC, x, bottom, r, bottom);
  World.Line(FaksDC, x, y + b->YWide() / 2, r, y + b->YWide() / 2);
}

// ----------------------------------------------------------------------------- registration

void AddDepthScaleClasses() {
  static std::once_flag once;
  // Runs once, even when several threads call it; the graphic element classes are added before the
  // classes of the scale.
  std::call_once(once, [] {
    AddGraphicElementClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_DepthScaleAxis::StaticClassInfo(), &TSClass_DepthScaleText::StaticClassInfo(),
          &TSClass_DepthScaleGraphic::StaticClassInfo(), &TSClass_DepthScale::StaticClassInfo(),
          &TSClass_DrawDepthScale::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
