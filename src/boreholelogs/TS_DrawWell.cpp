/*
 * Builds and places the well column, a layout element that shows a location's well beside the
 * depth scale of its graphic group. CreateElementPictures asks the location for the picture lists
 * and the depth range, then brings both to the group's scale and elevation. CalcDraw follows it
 * and turns that range into base offsets, widths and, for the master column, a page count; other
 * columns take their pages from the group's master. The page, position and width queries read
 * these run-time fields, so they depend on both steps having run in that order. CalcOK and
 * CalcError carry the outcome.
 */
#include "boreholelogs/TS_DrawWell.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_QuickViewControl.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_QuickViewControls.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawWell, TSClass_GraphicElementar)

namespace {

// The calculation codes of the well column.
constexpr uint8_t kWellErrMasterNotCalculated = 1;
// Set when the depth scale is not positive or the page leaves no usable height; GetProblemInfo
// turns it into a message with a solution.
constexpr uint8_t kWellErrScale = 2;
constexpr uint8_t kWellErrPages = 4;
constexpr uint8_t kWellErrNoMaster = 7;
// Upper limit of the page count, so that a tiny scale or break interval cannot produce an endless
// page list.
constexpr int32_t kWellMaxPages = 1000;

// Layout values far beyond any page are held at ±1e9, so sums of a few of
// them stay in range.
int32_t WellClamp(double v) {
  // A NaN is unequal to itself and would pass through std::clamp, and converting it to an integer
  // is undefined, so it becomes 0.
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, -1e9, 1e9));
}

int32_t WellRound(double v) { return WellClamp(std::nearbyint(v)); }

// A break interval of 0 or less counts as no user break, which keeps the division by UserBreakBy
// in CalculateWellMaster away from 0.
bool WellUserBreaks(const TSClass_ScaleParams& sp) { return sp.UserBreak() && sp.UserBreakBy() > 0; }

// The quick-view control of a horizontal scale; nullptr for any other control.
TSClass_QVC_ScaleParamsHorScale* HorScaleControl(TSClass_QVC_Elementar* Config) {
  return dynamic_cast<TSClass_QVC_ScaleParamsHorScale*>(Config);
}

// The location object seen through what the well column asks of it.
class TWellLocation final : public IWellLocation {
 public:
  // Holds a reference and does not own the object, so the wrapper must not outlive the location it
  // was made for.
  explicit TWellLocation(TSClass_StavixObject& o) : o_(o) {}
  double Elevation() const override { return o_.GENDATA_GetElevation(); }
  uint8_t WellTranslation() const override { return o_.TRC_GetASBDrvNumb(); }
  // The table type goes in through the setting and the default text comes back in its Template
  // field.
  String DefaultTextMacro(uint8_t TextTRC, int TabType) const override {
    TWellTableTextSetting s;
    s.TabType = TabType;
    o_.WELL_CreateDefaultTranslations(TextTRC, s);
    return s.Template;
  }
  String VersionName(const String& Version) const override { return o_.WELL_GetVersionNameByDesc(Version); }
  void SaveVersion() override { o_.WELL_SaveCurentVersion(); }
  void SelectVersion(const String& Version) override { o_.WELL_PrepareVersionByName(Version); }
  void RestoreVersion() override { o_.WELL_RestoreCurentVersion(); }
  // Without type definitions or a table description the tree is left as it was.
  void BuildTableParameters(int tabType, TSClass_StavixTree& tree) const override {
    const TSClass_ObjectTypeDefinitions* types = o_.ObjectTypeDefinitions();
    const String desc = types ? types->TableStructureDescByType(tabType, false) : String();
    if (!desc.empty()) o_.TRANSLATE_BuildParameters(desc, tree, nullptr, true);
  }
  // The five list pointers of the result are dereferenced here, so the caller must set all of them
  // first, as CreateElementPictures does.
  bool CalcPictures(const TWellPictureRequest& q, TWellPictureResult& r) override {
    return o_.WELL_CalcPictures(q.SignTRC, q.TextTRC, q.BoreHolePercent, q.Texts, q.HideBorehole, q.HideSpecialCasing,
                                q.HideRT, q.AngleFactor, *r.BackFill, *r.Pipes, *r.Specials, *r.Depths, *r.Texts,
                                r.MinT, r.MaxT, r.MaxDum, r.RohrAbst, r.RohrBeg, r.NeedKorr, r.HasVFDum);
  }

 private:
  TSClass_StavixObject& o_;
};

}  // namespace

// A missing location gives nullptr, which the callers test as "nothing loaded".
std::unique_ptr<IWellLocation> MakeWellLocation(TSClass_StavixObject* Location) {
  return Location ? std::make_unique<TWellLocation>(*Location) : nullptr;
}

TSClass_DrawWell::~TSClass_DrawWell() = default;

void TSClass_DrawWell::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_Well>(2, 2);
}

void TSClass_DrawWell::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // While this is false the depth queries return 0 and CalcDraw does not calculate the column;
  // CreateElementPictures sets it from the location's answer.
  AnyASBExist = false;
  NNHoehe = 0;
  FHasLocation = false;
}

void TSClass_DrawWell::FreeRuntimeFields() {
  ClearElementPictures();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawWell::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_EAusbau);
}

void TSClass_DrawWell::InitHelpClassID() {
  SetHelpClassID(1327);
  if (TSClass_GraphicBasic* b = Basic()) b->SetHelpClassID(1328);
}

String TSClass_DrawWell::GetUserClassName() const { return ElementNameOr(1065); }

void TSClass_DrawWell::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  info = TTS_ClipboardInfo();
}

TS_Stavix* TSClass_DrawWell::TreeViewUI_DefaultClass() const { return GetGroupScaleProperties(); }

// The hint is set for any property, but the tree is filled just for a table text, with the
// parameters of that text's table type.
bool TSClass_DrawWell::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                          TSClass_StavixTree& tree) const {
  (void)propId;
  infoHint = GetMessage(2715);
  const auto* text = propStavix ? propStavix->As<TSClass_WellTableText>() : nullptr;
  if (!text) return true;
  if (const std::unique_ptr<IWellLocation> location = FrameLocation()) location->BuildTableParameters(text->TabType(), tree);
  return true;
}

// ----------------------------------------------------------------------------- horizontal geometry

double TSClass_DrawWell::BlFactor() const { return WellParams()->WellHorScale()->GetBlFactor(); }

// With a constant width the scale is worked backwards, so that the widest diameter, widened by the
// factor, fills exactly that width: 400 with factor 1.5 and width 300 gives 400 * 1.5 / 300 = 2.
// Otherwise the set scale applies.
double TSClass_DrawWell::DrawHorScale() const {
  const TSClass_WellHorScale* h = WellParams()->WellHorScale();
  if (h->UseConstantWide() && h->ConstantWide() > 0 && ASBMaxDum > 0) {
    // A widening of -100 % or less would give no divisor: the scale then stays.
    const double s = double(ASBMaxDum) * BlFactor() / double(h->ConstantWide());
    if (s > 0 && std::isfinite(s)) return s;
  }
  return h->GetOutHorScale();
}

// AScale holds ten times the divisor: a diameter of 300 with 20 percent and AScale 25 gives 300 *
// 1.2 / 2.5 = 144. An AScale of 0 divides by 0.1, the same as 1. A constant width is returned as
// it is, without scale or percent.
int32_t TSClass_DrawWell::GetGraphicWide(uint16_t AScale, int16_t APercent, bool AUseConstant,
                                         uint16_t AConstantWide) const {
  if (AUseConstant) return AConstantWide;
  const double scale = AScale < 1 ? 0.1 : double(AScale) / 10.0;
  return WellRound(double(ASBMaxDum) * (1.0 + double(APercent) / 100.0) / scale);
}

// The middle of the drawn column, measured from the element's left edge: the left margin plus half
// the scaled width.
int32_t TSClass_DrawWell::WellAxis() const {
  return Basic()->BasePX() + WellRound(double(ASBMaxDum) * BlFactor() / DrawHorScale() / 2);
}

// Gives the x of a point that lies a beside the axis of pipe sequence k, counted from 1. With
// automatic offsets the sequences stand side by side: a 0, distance 100, start 50, k 3 and scale 2
// give (200 + 50) / 2 = 125 right of the base x.
int32_t TSClass_DrawWell::PipeAxis(int32_t k, double a) const {
  const double s = DrawHorScale();
  const TSClass_Piezometers* pz = WellParams()->Piezometers();
  if (pz->AutoOffsets())
    return Basic()->BasePX() + WellRound((a + double(ASBRohrAbst) * (k - 1) + double(ASBRohrBeg)) / s);
  const TSClass_Piezometer* p = pz->Piezometer(k);
  // A manual offset is already in layout units and counts from the well axis, so it is not divided
  // by the scale. A sequence without settings sits on the axis.
  return (p ? p->PiezometerOffset() : 0) + WellAxis() + WellRound(a / s);
}

// Applies a changed horizontal scale by moving the element left by half the growth, so the middle
// of the column keeps its place. From 200 to 300 wide, d is 50: x drops by 50, the box gets 50
// wider and its right edge stays. A shrinking column gives a negative d. The result is false when
// nothing was changed.
bool TSClass_DrawWell::SetNewHorScale(TRect& RefreshRect) {
  TSClass_WellHorScale* h = WellParams()->WellHorScale();
  TSClass_GraphicBasic* b = Basic();
  if (!CalcOK || !b || !h->DiffersFromApplied()) return false;
  // A scale below 1 takes the width 10 (no division by 0).
  auto wide = [this](uint16_t scale, int16_t percent, bool useConstant, uint16_t constant) {
    if (!useConstant && scale < 1) return int32_t(10);
    return GetGraphicWide(scale, percent, useConstant, constant);
  };
  const int32_t oldWide = wide(h->OldScale, h->OldBoreHolePercent, h->OldUseConstantWide, h->OldConstantWide);
  const int32_t newWide = wide(h->Scale(), h->BoreHolePercent(), h->UseConstantWide(), h->ConstantWide());
  RefreshRect = ExtR;
  const int32_t d = (newWide - oldWide) / 2;
  b->SetXPos(b->XPos() - d);
  b->SetXWide(b->XWide() + d);
  SetExtention();
  // The union of the old and the new extent, so that a repaint covers the place the column left as
  // well as the one it takes.
  RefreshRect = TRect{std::min(RefreshRect.Left, ExtR.Left), std::min(RefreshRect.Top, ExtR.Top),
                      std::max(RefreshRect.Right, ExtR.Right), std::max(RefreshRect.Bottom, ExtR.Bottom)};
  h->RememberApplied();
  return true;
}

bool TSClass_DrawWell::SetNewHorScale() {
  TRect r{};
  return SetNewHorScale(r);
}

// ----------------------------------------------------------------------------- element operations

String TSClass_DrawWell::GetObjName() const {
  String name = GetMessage(1065);
  if (IsMaster) name += u" " + GetMessage(1082);
  return name;
}

TSClass_StavixObject* TSClass_DrawWell::GetLoadedFrameObject() const {
  // One less than the stored index is looked up, so a stored 0 asks for -1.
  if (INFO_IsPartOfMFrame())
    return GetLoadedMFrameObject(int32_t(WellParams()->WellSourceOptions()->MFrameObjIndex()) - 1);
  return inherited::GetLoadedFrameObject();
}

// Makes a new wrapper on each call, owned by the caller; nullptr means no location is loaded.
std::unique_ptr<IWellLocation> TSClass_DrawWell::FrameLocation() const {
  return MakeWellLocation(GetLoadedFrameObject());
}

void TSClass_DrawWell::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  // Without a location there is nothing to say about the well itself; what concerns the frame
  // objects was handled by the call above.
  if (CalcOK || !FrameLocation()) return;
  uint16_t problem = 0, solution = 0;
  // Missing well data comes first, since the calculation codes mean little without it. Codes not
  // listed here, such as too many pages, leave the problem at 0 and set no message of their own.
  if (!AnyASBExist) {
    problem = 1197;
  } else if (CalcError == kWellErrScale) {
    problem = 1187;
    solution = 1188;
  } else if (CalcError == kWellErrPipesDoNotFit) {
    problem = 1198;
    solution = 1199;
  }
  if (problem == 0) return;
  ProblemInfo.Set(problem, solution);
}

void TSClass_DrawWell::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  (void)ChangeSTAVDEF;
  WellParams()->LoadSgnSymTabs();
}

void TSClass_DrawWell::MFrameGetUsedObjects(std::vector<String>& Items) {
  MFrameAddUsedObject(Items, WellParams()->WellSourceOptions()->MFrameObjIndex());
}

String TSClass_DrawWell::GetWellVersionName() const {
  const std::unique_ptr<IWellLocation> location = FrameLocation();
  return location ? location->VersionName(WellParams()->WellSourceOptions()->Version()) : String();
}

void TSClass_DrawWell::GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) {
  inherited::GetRightInfo(ThePage, MousePnt, RightInfo);
  if (CalcOK) RightInfo.RightIParam = 1;
}

bool TSClass_DrawWell::UseAbsoluteTiefenText() const {
  return WellParams()->WellText()->WellTextOptions()->AbsoluteDepth();
}

bool TSClass_DrawWell::UseAngleTiefenText() const {
  return WellParams()->WellText()->WellTextOptions()->UseObjectAngle();
}

// ----------------------------------------------------------------------------- pictures

void TSClass_DrawWell::ClearElementPictures() {
  // Just the picture lists go; the depth range and the flags keep their values and are reset
  // separately.
  ASBAPics.reset();
  ASBRPics.reset();
  ASBEPics.reset();
  ASBTeufen.reset();
  ASBElemente.reset();
}

void TSClass_DrawWell::SetDefaultTextMacro(TSClass_WellTableText& Text, IWellLocation* Location) const {
  Text.SetTextMacro(Location ? Location->DefaultTextMacro(TextTRC, Text.TabType()) : String());
}

// Settles version, translations and default texts before the pictures are requested. A translation
// of 0 in the settings stands for the location's own one.
void TSClass_DrawWell::GetCalculateParams(IWellLocation& Location) {
  TSClass_Well* w = WellParams();
  // A version name given from outside replaces the one in the settings and stays there afterwards.
  if (const String version = GetGraphCOMASBVersionName(); !version.empty())
    w->WellSourceOptions()->SetVersion(version);
  const uint8_t signTRC = w->WellGraphicOptions()->WellTRC();
  SignTRC = signTRC != 0 ? signTRC : Location.WellTranslation();
  const uint8_t textTRC = w->WellText()->WellTextOptions()->TextTRC();
  TextTRC = textTRC != 0 ? textTRC : Location.WellTranslation();
  // Runs after TextTRC is set, because SetDefaultTextMacro reads it. Texts that are not of the
  // default type keep their own macro.
  for (int k = 0; k < 5; ++k)
    if (TSClass_WellTableText* t = w->WellText()->TableText(k); t && t->TextType() == TWellTextMacroType::wtmt_default)
      SetDefaultTextMacro(*t, &Location);
}

// Rebuilds all picture lists and the depth range from the location. The steps build on each other:
// settle the parameters, calculate under the selected version, drop empty lists, scale, shift by
// elevation, and finally fit the base y to the finished range.
void TSClass_DrawWell::CreateElementPictures() {
  ClearElementPictures();
  AnyASBExist = false;
  ASBMinT = 0;
  ASBMaxT = 0;
  NeedKorr = false;
  HasVFDum = false;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  std::unique_ptr<IWellLocation> location = FrameLocation();
  FHasLocation = location != nullptr;
  // Leaves the element without pictures and with AnyASBExist false, so CalcDraw treats it as
  // having no data.
  if (!sp || !location) return;
  GetCalculateParams(*location);
  TSClass_Well* w = WellParams();
  ASBAPics = std::make_unique<TSVO_BackFillPics>();
  ASBRPics = std::make_unique<TSVO_WellPics>();
  ASBEPics = std::make_unique<TSVO_WellPics>();
  ASBTeufen = std::make_unique<TSVO_WellDepthPics>();
  ASBElemente = std::make_unique<TSVO_WellTextPics>();
  TWellPictureRequest q;
  q.SignTRC = SignTRC;
  q.TextTRC = TextTRC;
  q.BoreHolePercent = w->WellHorScale()->BoreHolePercent();
  q.Texts = w->WellText()->TextSettings();
  q.HideBorehole = w->WellGraphicOptions()->HideBorehole();
  q.HideSpecialCasing = w->WellGraphicOptions()->HideSpecialCasing();
  q.HideRT = w->Piezometers()->InitHideRT();
  q.AngleFactor = sp->AngleFactor;
  TWellPictureResult r;
  // The result merely points at the lists; the element keeps owning them.
  r.BackFill = ASBAPics.get();
  r.Pipes = ASBRPics.get();
  r.Specials = ASBEPics.get();
  r.Depths = ASBTeufen.get();
  r.Texts = ASBElemente.get();
  // The selected version is put back also when the calculation fails.
  struct TVersionRestore {
    IWellLocation& L;
    ~TVersionRestore() { L.RestoreVersion(); }
  };
  {
    // The guard is set up after the save and before the selection, so the restore matches a
    // finished save and also runs if an exception leaves the block.
    location->SaveVersion();
    TVersionRestore restore{*location};
    location->SelectVersion(w->WellSourceOptions()->Version());
    AnyASBExist = location->CalcPictures(q, r);
  }
  ASBMinT = r.MinT;
  ASBMaxT = r.MaxT;
  ASBMaxDum = r.MaxDum;
  ASBRohrAbst = r.RohrAbst;
  ASBRohrBeg = r.RohrBeg;
  NeedKorr = r.NeedKorr;
  HasVFDum = r.HasVFDum;
  // Whatever range the calculation may have written is dropped when it found no well.
  if (!AnyASBExist) {
    ASBMinT = ASBMaxT = 0;
  }
  // An empty list is replaced by nullptr, so a set pointer means there is something in it. The
  // steps below must therefore test each pointer.
  if (ASBAPics->Count() == 0) ASBAPics.reset();
  if (ASBRPics->Count() == 0) ASBRPics.reset();
  if (ASBEPics->Count() == 0) ASBEPics.reset();
  if (ASBElemente->Count() == 0) ASBElemente.reset();
  if (ASBTeufen->Count() == 0) {
    ASBTeufen.reset();
  } else {
    std::sort(ASBTeufen->Values().begin(), ASBTeufen->Values().end());
  }
  // The pictures and the range get the same factor; if one were left out, the column would be
  // drawn against the wrong depths or pages. ASBMaxDum is a horizontal measure and stays.
  auto scaleAll = [this](double f) {
    if (ASBAPics) ASBAPics->RecalcBoreholeAngle(f);
    if (ASBRPics) ASBRPics->RecalcBoreholeAngle(f);
    if (ASBEPics) ASBEPics->RecalcBoreholeAngle(f);
    if (ASBTeufen) ASBTeufen->RecalcBoreholeAngle(f);
    if (ASBElemente) ASBElemente->RecalcBoreholeAngle(f);
    ASBMinT *= f;
    ASBMaxT *= f;
  };
  // Both factors come before the elevation shift, because shifting first would scale the offset
  // too: an end depth of 10 with factor 0.5 and offset 3 must give 8, not 6.5.
  if (sp->UseAngleInGraphic()) scaleAll(sp->AngleFactor);
  if (sp->UseFactor()) scaleAll(sp->ScaleFactor());
  double reference = 0;
  if (MFrameUseElevation(reference)) {
    // A location lower than the reference moves down: reference 105 and elevation 100 give 5, so a
    // range of 0 to 20 becomes 5 to 25.
    const double offset = reference - location->Elevation();
    if (ASBAPics) ASBAPics->RecalcElevation(offset);
    if (ASBRPics) ASBRPics->RecalcElevation(offset);
    if (ASBEPics) ASBEPics->RecalcElevation(offset);
    if (ASBTeufen) ASBTeufen->RecalcElevation(offset);
    if (ASBElemente) ASBElemente->RecalcElevation(offset);
    ASBMinT += offset;
    ASBMaxT += offset;
  }
  const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
  // Comes last because CalculateBasePY works from ASBMinT, which the scaling and the shift have
  // just changed.
  CorrectBasePY(World);
}

// The later of the data's start and the range's start; GetMaxTiefe takes the earlier of the ends.
// A fixed range of 5 to 30 over data from 0 to 20 gives 5 to 20. Without data both are 0.
double TSClass_DrawWell::GetMinTiefe() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!AnyASBExist || !sp) return 0;
  return std::max(ASBMinT, sp->AutoRange() ? ASBMinT : sp->RangeFinalFrom());
}

double TSClass_DrawWell::GetMaxTiefe() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!AnyASBExist || !sp) return 0;
  return std::min(ASBMaxT, sp->AutoRange() ? ASBMaxT : sp->RangeFinalTo());
}

void TSClass_DrawWell::GetSumAndMae(double& SumM, double& Maecht) const {
  SumM = GetMaxTiefe() - GetMinTiefe();
  Maecht = 0;
}

// ----------------------------------------------------------------------------- placement

int32_t TSClass_DrawWell::CalculateBasePX(const TWO_System& World) {
  const TSClass_WellText* text = WellParams()->WellText();
  if (!text->WellTextOptions()->DrawDepth() && !text->DataTextOn()) return 150;
  int32_t xWide = 0, yWide = 0;
  if (TSClass_Font* font = text->Schriftart()) font->GetTextExtend(&World, u"888.00", xWide, yWide);
  ALineHigh = yWide;
  return xWide + 50;
}

// Room above depth zero for a column that starts higher: a start of -2 at 0.01 per layout unit
// needs 200. A start at or below zero needs none.
int32_t TSClass_DrawWell::CalculateBasePY(const TWO_System& World) {
  (void)World;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return 0;
  const double outScale = sp->GraphicOutScale();
  // Written as a negation so that a NaN scale also ends here.
  if (!(outScale > 0)) return 0;
  int32_t b = 0;
  if (sp->AutoRange())
    b = WellRound(ASBMinT / outScale);
  else if (sp->RangeFinalFrom() < 0)
    b = WellRound(sp->RangeFinalFrom() / outScale);
  return b < 0 ? -b : 0;
}

uint8_t TSClass_DrawWell::PrepareCalculation(const TWO_System& World) {
  // Must come before InnerRight, which is measured from the element's left edge and includes the
  // base x: base 150 and a constant width of 300 give 450.
  CorrectBasePX(World);
  const TSClass_GraphicBasic* b = Basic();
  const TSClass_WellHorScale* h = WellParams()->WellHorScale();
  if (b)
    InnerRight = h->UseConstantWide() ? b->BasePX() + h->ConstantWide()
                                      : b->BasePX() + WellRound(BlFactor() * ASBMaxDum / h->GetOutHorScale());
  return 0;
}

void TSClass_DrawWell::CalcWorldCoord() {
  inherited::CalcWorldCoord();
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  if (const IGraphicElementPage* page = GetGraphicPage()) {
    // The reference point lies on the middle of the column, half its width to the right, rather
    // than at a corner of the element.
    b->SetRXPos(page->GetWX(BeginPX() + (InnerRight - b->BasePX()) / 2));
    b->SetRYPos(page->GetWY(b->BeginPY()));
  } else {
    b->SetRXPos(0);
    b->SetRYPos(0);
  }
}

// Moves the recorded point from the element's corner to the top of the column's axis: base x 150
// and InnerRight 450 add 300. PosPoint2XY subtracts the same amounts, so both must be changed
// together.
void TSClass_DrawWell::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  inherited::SetPosPoint(AMode, ActCorner, ByX, ByY);
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  TSL_ObjPKoord& p = page->ObjPosPoint();
  p.ObjPointX1 += b->BasePX() + (InnerRight - b->BasePX()) / 2;
  p.ObjPointY1 += b->BasePY();
  // Converted after the shift, so the world coordinates belong to the axis point too.
  p.ObjPointWX1 = page->GetWX(p.ObjPointX1);
  p.ObjPointWY1 = page->GetWY(p.ObjPointY1);
}

void TSClass_DrawWell::PosPoint2XY(int32_t& X, int32_t& Y) const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  X -= b->BasePX() + (InnerRight - b->BasePX()) / 2;
  Y -= b->BasePY();
}

void TSClass_DrawWell::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  const TSClass_GraphicBasic* b = Basic();
  // The outline with the column inside is drawn for corner 0; other corners are left to the base
  // class.
  if (ActCorner != 0 || !b) return inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
  const int32_t L = ExtR.Left + ByX, R = ExtR.Right + ByX, T = ExtR.Top + ByY, B = ExtR.Bottom + ByY;
  World.Line(FaksDC, L, T, R, T);
  World.Line(FaksDC, R, T, R, B);
  World.Line(FaksDC, R, B, L, B);
  World.Line(FaksDC, L, B, L, T);
  World.Rectangle(FaksDC, b->XPos() + b->BasePX() + ByX, T, b->XPos() + InnerRight + ByX, B);
}

void TSClass_DrawWell::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  // The outline at the corner the axis point gives, of the recorded size.
  auto outline = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    // x and y are copies, so the recorded points stay unchanged.
    PosPoint2XY(x, y);
    World.Line(FaksDC, x, y, x + w, y);
    World.Line(FaksDC, x + w, y, x + w, y + h);
    World.Line(FaksDC, x + w, y + h, x, y + h);
    World.Line(FaksDC, x, y + h, x, y);
    World.Rectangle(FaksDC, x + b->BasePX(), y, x + InnerRight, y + h);
  };
  // Status 1 draws both the old and the new outline, 2 just the old one and 0 just the new one.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2)
    outline(p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2, p.OldNewPointY2);
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1) outline(p.NewPointX1, p.NewPointY1, p.NewPointX2, p.NewPointY2);
}

bool TSClass_DrawWell::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  (void)AUserWide;
  // The outputs are zeroed first, so a caller that gets false still finds defined values.
  ObjXWide = 0;
  ObjYBeg = ObjYEnd = 0;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !AnyASBExist) return false;
  const TSClass_WellHorScale* h = WellParams()->WellHorScale();
  // 150 is added for the margin and 500 more for data texts, with 400 as the least width: a column
  // of 144 gives 294 and is raised to 400, or 794 with texts.
  ObjXWide = GetGraphicWide(h->Scale(), h->BoreHolePercent(), h->UseConstantWide(), h->ConstantWide()) + 150;
  if (WellParams()->WellText()->DataTextOn()) ObjXWide += 500;
  ObjXWide = std::max(ObjXWide, int32_t(400));
  if (sp->AutoRange()) {
    ObjYBeg = 0;
    ObjYEnd = ASBMaxT;
  } else {
    ObjYBeg = sp->RangeFrom();
    ObjYEnd = sp->RangeTo();
  }
  // The part above zero lengthens the range: an automatic range with data from -2 to 20 gives 0 to
  // 22.
  if (ASBMinT < 0) ObjYEnd += -ASBMinT;
  return true;
}

// ----------------------------------------------------------------------------- calculation

void TSClass_DrawWell::CalculateWellMaster() {
  TSClass_ScaleParams* sp = GetGroupScaleProperties();
  TFlexPages* fp = GetFlexPagesFromGroup();
  TSClass_GraphicBasic* b = Basic();
  if (!sp || !fp || !b) return;
  fp->Clear();
  const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
  double pages = 0;
  if (!WellUserBreaks(*sp)) {
    // The scale is settled first, since the base y and the length on paper both depend on it.
    CheckAutoScaling();
    CorrectBasePY(World);
    // 100 units at the foot of the page are kept free.
    YWideForUse = b->YWide() - b->BasePY() - 100;
    const double s = sp->GraphicOutScale();
    if (!(s > 0) || YWideForUse <= 1) {
      // No usable page height or no scale: nothing fits.
      CalcError = kWellErrScale;
      return;
    }
    const double length = sp->AutoRange() ? std::nearbyint(ASBMaxT / s)
                                          : std::nearbyint((std::min(sp->RangeFinalTo(), GetMaxTiefe()) -
                                                            sp->RangeFinalFrom()) / s);
    // A length of 2500 with 1001 usable units gives 2.5, cut to 2, plus 1 = 3 pages. A length of
    // exactly 1000 already takes 2, and a negative one counts as 0 and takes 1.
    pages = std::trunc(std::max(length, 0.0) / double(YWideForUse - 1)) + 1;
  } else {
    const double d = sp->UserBreakBy();
    const double length = sp->AutoRange() ? GetMaxTiefe()
                                          : std::min(sp->RangeFinalTo(), GetMaxTiefe()) - sp->RangeFinalFrom();
    // Rounds up to whole intervals: 25 by 10 gives 3 pages, 20 by 10 gives 2.
    pages = std::trunc(length / d);
    if (pages < length / d) pages += 1;
    YWideForUse = b->YWide() - b->BasePY() - 100;
  }
  // The negated comparison also rejects NaN, and it must precede the conversion to an integer.
  if (!(pages <= kWellMaxPages)) {
    CalcError = kWellErrPages;
    return;
  }
  fp->PageCount = std::max(int32_t(pages), int32_t(1));
  CalcOK = true;
}

// Calculates size, base offsets and pages from the pictures made before. The master counts the
// pages itself, while another column needs a master that is already calculated. The group is told
// at the end, once the element's own values are final.
void TSClass_DrawWell::CalcDraw(gfx::DeviceContext* CalcDC) {
  AddRectToUpdOld(ScreenRefreshRectangle);
  ClearScreenBuffer();
  CalcOK = false;
  CalcError = 0;
  NNHoehe = 0;
  TSClass_GraphicBasic* b = Basic();
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !b) return;
  const std::unique_ptr<IWellLocation> location = FrameLocation();
  if (location && AnyASBExist) {
    // A constant width needs a diameter above 0 to derive its scale from, see DrawHorScale; 100
    // stands in before the widths are prepared.
    if (WellParams()->WellHorScale()->UseConstantWide() && ASBMaxDum == 0) ASBMaxDum = 100;
    NNHoehe = location->Elevation();
    const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
    CalcError = PrepareCalculation(World);
    CorrectBasePY(World);
    if (NeedKorr) {
      // Pipe sequences that do not fit side by side would overlap: the
      // column reports it instead of drawing them.
      CalcError = kWellErrPipesDoNotFit;
    } else if (CalcError == 0) {
      if (IsMaster) {
        CalculateWellMaster();
      } else {
        TSClass_GraphicElementar* m = GetMasterElementFromGroup();
        const TSClass_GraphicBasic* mb = m ? m->Basic() : nullptr;
        // A column that is not the master but is found as the group's master cannot follow itself,
        // so it counts as having none.
        if (!m || !mb || m == this) {
          CalcError = kWellErrNoMaster;
        } else if (!m->CalcOK) {
          CalcError = kWellErrMasterNotCalculated;
        } else {
          // The height below the base y must reach at least as far as the master's: 2000 with base
          // 200 leaves 1800, so a base of 100 here needs 1900.
          if (b->YWide() - b->BasePY() < mb->YWide() - mb->BasePY())
            b->SetYWide(mb->YWide() - mb->BasePY() + b->BasePY());
          YWideForUse = b->YWide() - b->BasePY() - 100;
          CalcOK = true;
        }
      }
    }
  }
  // Without a valid column the top margin is folded into the position: the top moves down by the
  // base y and the height shrinks by it, so the lower edge stays. With the base then 0, a repeat
  // changes nothing.
  if (!CalcOK) {
    b->SetYPos(b->YPos() + b->BasePY());
    b->SetYWide(b->YWide() - b->BasePY());
    b->SetBasePY(0);
    InnerRight = 150;
  }
  InnerBottom = b->YWide();
  CalcWorldCoord();
  inherited::CalcDraw(CalcDC);
  IGraphicElementGroup* g = GetGroup();
  // Skipped while the group is itself updating its members, as the call would otherwise lead back
  // into that update.
  if (g && !g->InParentUpdate()) {
    g->ParentUpdate(*this, IsMaster ? SLPU_Master : SLPU_NoMaster);
    // The column's base y may have changed: the group's largest one, which
    // the pages and texts of its members start below, follows it.
    if (auto* group = dynamic_cast<TSClass_GraphicGroup*>(g)) group->CalcMaxBasePY();
  }
  if (CalcOK) WellParams()->WellHorScale()->RememberApplied();
}

// ----------------------------------------------------------------------------- pages

double TSClass_DrawWell::GetPageBeg(int32_t OnPage) const {
  // Pages of a non-master follow the master, so that equal depths stand at equal heights.
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !CalcOK) return 0;
  if (!IsMaster) {
    const TSClass_GraphicElementar* m = GetMasterElementFromGroup();
    double r = m && m != this ? m->GetPageBeg(OnPage) : 0;
    const TSClass_GraphicBasic* b = Basic();
    // On the first page a column with room above zero starts at its own top, which may differ from
    // the master's.
    if (OnPage == 1 && sp->AutoRange() && b && b->BasePY() > 0) r = ASBMinT;
    return r;
  }
  if (OnPage <= 1) return sp->AutoRange() ? ASBMinT : sp->RangeFinalFrom();
  // When the zero line is moved, the group's largest base y takes its share of each page, so less
  // height is left for depth.
  const double H = sp->MoveNullBase() ? double(YWideForUse - GetGroupMaxBasePY()) : double(YWideForUse);
  // 1000 usable units at 0.01 put the start of page 3 at 1000 * 2 * 0.01 = 20.
  const double a = WellUserBreaks(*sp) ? GetDrawVonUserBreak(OnPage) : H * (OnPage - 1) * sp->GraphicOutScale();
  return sp->AutoRange() || a >= sp->RangeFinalFrom() ? a : sp->RangeFinalFrom();
}

double TSClass_DrawWell::GetPageEnd(int32_t OnPage) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !CalcOK || OnPage > GetPageC()) return 0;
  if (!IsMaster) {
    const TSClass_GraphicElementar* m = GetMasterElementFromGroup();
    return m && m != this ? m->GetPageEnd(OnPage) : 0;
  }
  const double H = sp->MoveNullBase() ? double(YWideForUse - GetGroupMaxBasePY()) : double(YWideForUse);
  double a = WellUserBreaks(*sp) ? GetDrawBisUserBreak(OnPage) : H * OnPage * sp->GraphicOutScale();
  // The last page ends with the data, not at the foot of the paper; a fixed range can end it
  // earlier.
  a = std::min(a, ASBMaxT);
  return sp->AutoRange() || a <= sp->RangeFinalTo() ? a : sp->RangeFinalTo();
}

// ----------------------------------------------------------------------------- quick view

TS_Stavix* TSClass_DrawWell::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  return HorScaleControl(Config) ? this : nullptr;
}

bool TSClass_DrawWell::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  TSClass_QVC_ScaleParamsHorScale* control = HorScaleControl(Config);
  if (!control) return false;
  control->SetScale(WellParams()->WellHorScale()->Scale());
  return true;
}

void TSClass_DrawWell::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  (void)TheAction;
  TSClass_WellHorScale* h = WellParams()->WellHorScale();
  const TSClass_QVC_ScaleParamsHorScale* control = HorScaleControl(Config);
  // With a constant width the scale has no effect on the column, so the control's value is not
  // taken over.
  if (!control || h->UseConstantWide()) return;
  // Kept before it is overwritten, because SetNewHorScale works out the shift from the old and the
  // new scale.
  h->OldScale = h->Scale();
  // Capped before narrowing to 16 bits; 70000 would otherwise wrap round to 4464.
  h->SetScale(uint16_t(std::min<uint32_t>(control->Scale(), 65535u)));
  SetNewHorScale();
  // The pictures must be ready before CalcDraw, which reads their range and diameter.
  CreateElementPictures();
  CalcDraw(nullptr);
}

// ----------------------------------------------------------------------------- variable text values

uint16_t TSClass_DrawWell::WellHorizontalScale() const { return WellParams()->WellHorScale()->Scale(); }
int16_t TSClass_DrawWell::WellBoreHolePercent() const { return WellParams()->WellHorScale()->BoreHolePercent(); }
double TSClass_DrawWell::WellWidthFactor() const { return BlFactor(); }

std::vector<double> TSClass_DrawWell::WellPipeSequenceLengths() const {
  std::vector<double> lengths;
  if (!ASBRPics) return lengths;
  // Sequences count from 1, so entry 0 of the result belongs to sequence 1. Without pipe pictures
  // the list is empty instead of nine entries long.
  for (int k = 1; k <= 9; ++k) lengths.push_back(ASBRPics->GetRohrFolgenLen(k));
  return lengths;
}

// ----------------------------------------------------------------------------- registration

void AddWellClasses() {
  static std::once_flag once;
  // call_once lets several callers, also from different threads, ask for the registration while it
  // runs to completion once. The element and settings classes go in before the column that uses
  // them.
  std::call_once(once, [] {
    AddGraphicElementClasses();
    AddWellSettingsClasses();
    AddImplementedClass(TSClass_DrawWell::StaticClassInfo());
  });
}

}  // namespace stavix
