/*
 * Draws the groundwater column of a borehole: for each level a tick, a symbol and a text, then
 * arrows and lines between related levels. CreateElementPictures has the frame's location
 * calculate the levels into GWPics and stores NNHoehe and the symbol set DrawTRC. CalcDraw then
 * measures the texts, sets the width and ATextHigh, and sets CalcOK if the group's master is
 * calculated. DrawToDevice needs that flag; it works out the page's depth range and passes it to
 * DrawLevels, or else may paint a coloured placeholder. The settings classes at the top hold the
 * data source, text and graphic options.
 */
#include "boreholelogs/TS_DrawGWater.h"

#include <algorithm>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GWaterSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GWaterTextOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GWaterGraphicOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GWater, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawGWater, TSClass_GraphicElementar)

namespace {

// Placeholder colours of a column without data (red in the lowest byte).
constexpr gfx::TColor kGWNoLocationColor = 0xFF0000;
// With that byte order 0xFF0000 above is blue, this one is magenta and 0x0000FF below is red.
constexpr gfx::TColor kGWNoLevelsColor = 0xFF00FF;
constexpr gfx::TColor kGWOtherErrorColor = 0x0000FF;
// Calculation errors: a master that is not calculated, no master at all.
constexpr uint8_t kGWErrMasterNotCalculated = 1;
constexpr uint8_t kGWErrNoMaster = 10;
// The text measure counts at most this many characters.
constexpr size_t kGWMaxMeasureChars = 255;
// Kinds of levels with special handling.
constexpr uint8_t kGWTypeNoTick = 8;
// Kinds 8 and 9 also keep their true y in DrawLevels, where other kinds are pushed down to make
// room for the text.
constexpr uint8_t kGWTypeNoText = 9;
// The tick of this kind begins 80 units further right.
constexpr uint8_t kGWTypeIndentedTick = 10;
// Symbol and text of this kind stand 30 units further right.
constexpr uint8_t kGWTypeShifted = 14;

// The lines of a data text (separated by CR, LF or CR LF).
std::vector<String> GWTextLines(const String& text) {
  // The result has at least one entry, even for an empty text, so callers may use front() without
  // a check. "A", CR LF, LF, "B" gives "A", "" and "B": the pair counts as one break, the single
  // LF as another. A break at the very end adds an empty last line.
  std::vector<String> lines;
  String current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(current);
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
    }
  }
  lines.push_back(current);
  return lines;
}

// The text with an appendix after a blank (no blank around an empty part).
String GWAppend(const String& text, const String& appendix) {
  if (appendix.empty()) return text;
  return Ext_Str::ConcatWithSeparator(text, u" ", appendix);
}

// A colour of the level that replaces a setting's colour while the level is
// drawn: Set installs it when asked, the destructor puts the old one back.
template <class Get, class Put>
class TGWColorSwitch {
 public:
  TGWColorSwitch(bool use, int32_t levelColor, Get get, Put put) : put_(put) {
    // A level colour of -1 means the level has none; the switch then stays inactive and the
    // destructor changes nothing.
    if (!use || levelColor == -1) return;
    // The old colour must be read before the new one is installed, or the destructor would put
    // back the level's colour.
    old_ = get();
    active_ = true;
    put_(levelColor);
  }
  ~TGWColorSwitch() {
    if (active_) put_(old_);
  }
  // A copy would put the old colour back a second time, possibly after another level has set its
  // own.
  TGWColorSwitch(const TGWColorSwitch&) = delete;
  TGWColorSwitch& operator=(const TGWColorSwitch&) = delete;

 private:
  Put put_;
  int32_t old_ = 0;
  bool active_ = false;
};
template <class Get, class Put>
TGWColorSwitch(bool, int32_t, Get, Put) -> TGWColorSwitch<Get, Put>;

// A run-time helper object linked to the element while it draws (it finds
// the element's document through it) and unlinked before it is freed.
template <class T>
struct TGWLinked {
  StavixPtr<T> Object;
  explicit TGWLinked(TS_Stavix* owner) : Object(TS_Stavix::CreateRoot<T>()) { Object->ParentStavix = owner; }
  ~TGWLinked() { Object->ParentStavix = nullptr; }
  T* operator->() const { return Object.get(); }
  T& operator*() const { return *Object; }
};

// The loaded location object as the column reads it.
class TGWaterLocation final : public IGWaterLocation {
 public:
  // Only a reference is kept, so the adapter must not outlive the location object.
  explicit TGWaterLocation(TSClass_StavixObject& location) : location_(location) {}
  double Elevation() const override { return location_.GENDATA_GetElevation(); }
  uint8_t LanguageSet() const override { return location_.TRC_GetMainDrvNumb(); }
  bool CalculatePictures(const String& DataSourceDesc, TSVO_GWaterPics& Pics) override {
    return location_.GWATER_CalculatePictures(DataSourceDesc, Pics, CWB_GWSet());
  }

 private:
  TSClass_StavixObject& location_;
};

}  // namespace

// A null location gives a null result, which the element reads as having no loaded location.
std::unique_ptr<IGWaterLocation> MakeGWaterLocation(TSClass_StavixObject* Location) {
  if (!Location) return nullptr;
  return std::make_unique<TGWaterLocation>(*Location);
}

// The offsets count from the column's left edge. The symbol set matters only when the column draws
// to the left; to the right all sets share one layout.
TGWaterColumnX GWaterColumnX(bool DrawToLeft, uint8_t DrawTRC) {
  if (!DrawToLeft) return {45, 90, 110};
  if (DrawTRC == 2) return {30, 60, 110};
  if (DrawTRC == 4) return {60, 60, 90};
  return {15, 60, 80};
}

int32_t GWaterSignWidth(uint8_t DrawTRC) { return DrawTRC == 2 ? 30 : 15; }
int32_t GWaterSignHeight(uint8_t DrawTRC) { return DrawTRC == 2 ? 20 : 30; }

// ----------------------------------------------------------------------------- settings

void TSClass_GWaterSource::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetDataSource(String());
  // The index counts from 1; GetLoadedFrameObject subtracts 1, so this default selects object 0 of
  // a multi-object frame.
  if (InitProperty<TS_PropertyWord16>(2)) SetMFrameObjIndex(1);
}

String TSClass_GWaterSource::GetUserClassName() const { return GetMessage(3141); }

void TSClass_GWaterTextOptions::InitProperties() {
  inherited::InitProperties();
  // Here and in the other settings a default is written only when InitProperty returns true. The
  // yes/no options are kept as byte properties.
  if (InitProperty<TS_PropertyByte>(1)) SetDrawDepth(true);
  if (InitProperty<TS_PropertyByte>(2)) SetAbsoluteDepth(false);
  if (InitProperty<TS_PropertyByte>(3)) SetDecimals(2);
  if (InitProperty<TS_PropertyByte>(4)) SetDrawData(true);
  if (InitProperty<TS_PropertyByte>(5)) SetDrawDataExt(false);
  InitStavixClass<TSClass_Font>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetUseObjectAngle(false);
}

String TSClass_GWaterTextOptions::GetUserClassName() const { return GetMessage(1118); }

TSClass_Font* TSClass_GWaterTextOptions::Schriftart() const { return GetChild<TSClass_Font>(6); }

void TSClass_GWaterTextOptions::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  if (clipClass && clipClass->InheritsFrom(TSClass_Font::StaticClassInfo())) {
    // The option is added with OR, so what the base already accepts remains possible beside the
    // font.
    info.ClipboardInfo |= ClipOption(tclpo_PasteClass);
    info.ClassChangeMsg = GetClassChangeMsg();
    info.ItemClassName = GetMessage(1022);
  }
}

void TSClass_GWaterTextOptions::ExecutePasteFromClipboard(const TS_Stavix* clipClass,
                                                          TClipInsertOption insertOption) {
  if (!clipClass) return;
  // Only pasting a whole class is handled here; other insert options are left to the base.
  if (insertOption != tclpo_PasteClass) return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  if (clipClass->InheritsFrom(TSClass_Font::StaticClassInfo())) {
    if (TSClass_Font* font = Schriftart()) {
      // The font goes into the existing child and does not replace it. Its simple parameters are
      // reset after the copy because the copy would otherwise overwrite the reset.
      font->AssignClass(clipClass);
      font->ResetSimpleFontParams();
    }
    return;
  }
  // Comparing the class infos by address demands exactly the same class; a derived class does not
  // match and is ignored without a message.
  if (&clipClass->ClassInfo() == &ClassInfo()) AssignClass(clipClass);
}

void TSClass_GWaterGraphicOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawTicks(true);
  if (InitProperty<TS_PropertyByte>(2)) SetAutoXWide(true);
  InitStavixClass<TSClass_Line>(3, 1);
  InitStavixClass<TSClass_Line>(4, 2);
  if (InitProperty<TS_PropertyByte>(5)) SetDrawSymbol(true);
  if (InitProperty<TS_PropertyByte>(6)) SetDrawToLeft(true);
  if (InitProperty<TS_PropertyByte>(7)) SetSymbolColorFromDictionary(false);
  if (InitProperty<TS_PropertyByte>(8)) SetTickColorFromDictionary(false);
  if (InitProperty<TS_PropertyByte>(9)) SetTextColorFromDictionary(false);
  // 0 selects no fixed symbol set: CreateElementPictures then takes the location's own.
  if (InitProperty<TS_PropertyByte>(10)) SetLanguage(0);
  if (InitProperty<TS_PropertyByte>(11)) SetShowInLegend(true);
}

String TSClass_GWaterGraphicOptions::GetUserClassName() const { return GetMessage(3240); }

TSClass_Line* TSClass_GWaterGraphicOptions::Symbols() const { return GetChild<TSClass_Line>(3); }
TSClass_Line* TSClass_GWaterGraphicOptions::Ticks() const { return GetChild<TSClass_Line>(4); }

void TSClass_GWater::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GWaterSource>(1, 1);
  InitStavixClass<TSClass_GWaterTextOptions>(2, 2);
  InitStavixClass<TSClass_GWaterGraphicOptions>(3, 3);
}

void TSClass_GWater::InitHelpClassID() {
  SetHelpClassID(62);
  // Each child is checked because the ids are also set on a settings object that lacks some of
  // them.
  if (TSClass_GWaterSource* s = GWaterDataSource()) s->SetHelpClassID(34);
  if (TSClass_GWaterTextOptions* t = TextOptions()) t->SetHelpClassID(35);
  if (TSClass_GWaterGraphicOptions* g = GraphicOptions()) {
    g->SetHelpClassID(36);
    if (TSClass_Line* l = g->Symbols()) l->SetHelpClassID(37);
    if (TSClass_Line* l = g->Ticks()) l->SetHelpClassID(45);
  }
}

String TSClass_GWater::GetUserClassName() const { return GetMessage(2494); }

// ----------------------------------------------------------------------------- element

TSClass_DrawGWater::~TSClass_DrawGWater() = default;

void TSClass_DrawGWater::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_GWater>(2, 2);
}

void TSClass_DrawGWater::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Without levels CalcDraw cannot set CalcOK, so the column has to go through
  // CreateElementPictures before it can draw its levels.
  GWPics.reset();
  NNHoehe = 0;
  DrawTRC = 0;
  ATextHigh = 0;
}

void TSClass_DrawGWater::FreeRuntimeFields() {
  // The levels are released before the base clears its own run-time fields.
  ClearElementPictures();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawGWater::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_EGrundW);
}

void TSClass_DrawGWater::InitHelpClassID() {
  SetHelpClassID(28);
  if (TSClass_GraphicBasic* b = Basic()) b->SetHelpClassID(60);
}

String TSClass_DrawGWater::GetUserClassName() const { return ElementNameOr(1231); }

void TSClass_DrawGWater::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  // The base is not asked: the result is reset to its default state whatever class the clipboard
  // holds.
  info = TTS_ClipboardInfo{};
}

TS_Stavix* TSClass_DrawGWater::TreeViewUI_DefaultClass() const {
  const TSClass_GWater* p = GWaterParams();
  return p ? p->TextOptions() : nullptr;
}

String TSClass_DrawGWater::GetObjName() const { return GetMessage(1231); }

// This and the next method follow the settings chain without null checks, so the children created
// by InitProperties must exist.
bool TSClass_DrawGWater::UseAbsoluteTiefenText() const { return GWaterParams()->TextOptions()->AbsoluteDepth(); }

bool TSClass_DrawGWater::UseAngleTiefenText() const { return GWaterParams()->TextOptions()->UseObjectAngle(); }

void TSClass_DrawGWater::CheckStyle() {
  // Only the flags for vertical moving and scaling are taken away; the other style flags stay.
  if (TSClass_GraphicBasic* b = Basic()) b->RemoveStyle(uint16_t(gsb_MoveV | gsb_ScaleV));
}

bool TSClass_DrawGWater::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  // A user width of -1 stands for none and gives 200; a given width is raised to at least 50, so
  // 30 becomes 50. The depth range stays 0 to 0, and the result is false while there are no
  // levels.
  ObjXWide = std::max(AUserWide == -1 ? 200 : AUserWide, 50);
  ObjYBeg = ObjYEnd = 0;
  return GWPics != nullptr;
}

TSClass_StavixObject* TSClass_DrawGWater::GetLoadedFrameObject() const {
  // In a multi-object frame the data source chooses the object by its index, 1 meaning the first;
  // otherwise the base finds the frame's single object.
  if (INFO_IsPartOfMFrame())
    return GetLoadedMFrameObject(int32_t(GWaterParams()->GWaterDataSource()->MFrameObjIndex()) - 1);
  return inherited::GetLoadedFrameObject();
}

std::unique_ptr<IGWaterLocation> TSClass_DrawGWater::FrameLocation() const {
  return MakeGWaterLocation(GetLoadedFrameObject());
}

void TSClass_DrawGWater::MFrameGetUsedObjects(std::vector<String>& Items) {
  MFrameAddUsedObject(Items, GWaterParams()->GWaterDataSource()->MFrameObjIndex());
}

void TSClass_DrawGWater::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  // The message is meant for a loaded location that yielded no levels. With a location missing,
  // only the frame check above reports.
  if (CalcOK || GWPics || !FrameLocation()) return;
  ProblemInfo.Set(1239, 0);
}

void TSClass_DrawGWater::LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) {
  // ItemTypes is a bit mask in which the enum value is the bit number, so the groundwater bit must
  // be set for anything to be added.
  if (!(ItemTypes & (1u << uint32_t(TLegendItemType::legit_Groundwater))) || !GWPics || !DestinationItems) return;
  auto* items = DestinationItems->As<TSClass_LegendItems>();
  const TSClass_GWaterGraphicOptions* g = GWaterParams()->GraphicOptions();
  if (!items || !g->ShowInLegend() || !g->Symbols()) return;
  for (int i = 0; i < GWPics->Count(); ++i)
    items->AddGroundwaterLegendSymbol((*GWPics)[i], DrawTRC, *g->Symbols(), g->SymbolColorFromDictionary());
}

// ----------------------------------------------------------------------------- levels

void TSClass_DrawGWater::ClearElementPictures() { GWPics.reset(); }

void TSClass_DrawGWater::CreateElementPictures() {
  // Cleared first, so that a missing location or a failed calculation leaves no levels of an
  // earlier run behind.
  ClearElementPictures();
  const std::unique_ptr<IGWaterLocation> location = FrameLocation();
  if (!location) return;
  const TSClass_GWater* p = GWaterParams();
  NNHoehe = location->Elevation();
  const uint8_t language = p->GraphicOptions()->Language();
  // Set before the calculation, since the symbol set also decides the sizes in CalcDraw and the
  // layout in DrawLevels.
  DrawTRC = language != 0 ? language : location->LanguageSet();
  auto pics = std::make_unique<TSVO_GWaterPics>();
  // The new levels stay in a local object until the calculation succeeds; GWPics is therefore
  // either null or a finished set.
  if (!location->CalculatePictures(GetFinalLogDataSourceDesc(p->GWaterDataSource()->DataSource()), *pics)) return;
  GWPics = std::move(pics);
  // The angle and the depth factor go through the same recalculation and can both apply, one after
  // the other. The shift to the common elevation comes last.
  if (UseAngleInGraphic()) GWPics->RecalcBoreholeAngle(GetAngleFactorFromFrame());
  if (UseDepthFactorInGraphic()) GWPics->RecalcBoreholeAngle(GetDepthFactorFromFrame());
  double reference = 0;
  // The shift is the reference elevation less the location's own: 105 and 100 give 5. DrawToDevice
  // works out the same difference for the depth texts.
  if (MFrameUseElevation(reference)) GWPics->RecalcElevation(reference - NNHoehe);
}

// ----------------------------------------------------------------------------- calculation

String TSClass_DrawGWater::MeasureDepthText(const TSVO_GWaterPic& Pic) const {
  const TSClass_GWaterTextOptions* t = GWaterParams()->TextOptions();
  // With NNHoehe 100 and a level at 3.5 the absolute value is 96.5, otherwise it is 3.5. The text
  // serves only to count characters; the drawn one comes from GetAngleTiefenText.
  const double value = t->AbsoluteDepth() ? NNHoehe - Pic.LG : Pic.LG;
  return Ext_Str::FloatToLocalStrFixed(t->Decimals(), value);
}

void TSClass_DrawGWater::CalcDraw(gfx::DeviceContext* CalcDC) {
  // The old rectangle has to be recorded before the new calculation changes it.
  AddRectToUpdOld(ScreenRefreshRectangle);
  ClearScreenBuffer();
  CalcOK = false;
  CalcError = 0;
  if (GWPics) {
    const TSClass_GraphicElementar* master = GetMasterElementFromGroup();
    if (!master) {
      CalcError = kGWErrNoMaster;
    } else if (!master->CalcOK) {
      CalcError = kGWErrMasterNotCalculated;
    } else {
      const TSClass_GWater* p = GWaterParams();
      const TSClass_GWaterTextOptions* t = p->TextOptions();
      // The longest depth and the longest data text are found separately and added, even if they
      // belong to different levels. Only the first line of the data counts; second lines and the
      // extra text Txt2 do not widen the column.
      size_t depthChars = 0, dataChars = 0;
      for (int i = 0; i < GWPics->Count(); ++i) {
        const TSVO_GWaterPic& pic = (*GWPics)[i];
        if (t->DrawDepth()) depthChars = std::max(depthChars, MeasureDepthText(pic).size());
        if (t->DrawData()) dataChars = std::max(dataChars, GWTextLines(pic.Txt).front().size());
      }
      const size_t n = std::min(depthChars + dataChars, kGWMaxMeasureChars);
      const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
      int32_t textWide = 0, textHigh = 0;
      // The width is measured on a row of the digit 8: 5 depth characters and 10 data characters
      // give 15 digits. Without a font both sizes stay 0.
      if (TSClass_Font* font = t->Schriftart())
        font->GetTextExtend(&World, String(n, u'8'), textWide, textHigh, CalcDC);
      ATextHigh = textHigh;
      if (p->GraphicOptions()->AutoXWide())
        if (TSClass_GraphicBasic* b = Basic())
          b->SetXWide(std::max(b->XWide(), 2 * GWaterSignWidth(DrawTRC) + textWide + 65));
      CalcOK = true;
      // The line height must also hold a symbol, so it is at least 30 for symbol set 2 and 40 for
      // the others. DrawLevels uses it as the smallest distance between levels.
      ATextHigh = std::max(ATextHigh, GWaterSignHeight(DrawTRC) + 10);
    }
  }
  // Runs after the width is settled, and also when the calculation failed, so that the world
  // coordinates fit the current size.
  CalcWorldCoord();
  inherited::CalcDraw(CalcDC);
}

// ----------------------------------------------------------------------------- drawing

bool TSClass_DrawGWater::NoDataPlaceholderColor(gfx::TColor& Color) const {
  // A missing location is tested first and so is shown in a section's object layer too, where the
  // other two cases draw nothing.
  if (!FrameLocation()) {
    Color = kGWNoLocationColor;
    return true;
  }
  if (ElementInSectionObjectLayer()) return false;
  Color = GWPics ? kGWOtherErrorColor : kGWNoLevelsColor;
  return true;
}

void TSClass_DrawGWater::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                      TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  const TSClass_GraphicElementar* master = GetMasterElementFromGroup();
  const TSClass_ScaleParams* scale = GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = Basic();
  if (CalcOK && master && scale && b && master->Basic()) {
    double reference = 0;
    const double elevationOffset = MFrameUseElevation(reference) ? reference - NNHoehe : 0.0;
    const int32_t page = GetGraphActPage();
    double pageBegin = 0;
    // Later pages take their begin from the master. On the first page an automatic range starts
    // where the column does: y 250 with the master's BeginPY at 200 and scale 0.01 gives a depth
    // of 0.5. A fixed range supplies its own start.
    if (page > 1)
      pageBegin = master->GetPageBeg(page);
    else if (scale->AutoRange())
      pageBegin = double(b->YPos() - master->Basic()->BeginPY()) * GetOutScaleFromFrame();
    else
      pageBegin = scale->RangeFinalFrom();
    const double pageEnd = master->GetPageEnd(page);
    IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
    // Only one target is passed on: once there is an export block the device is null, so the
    // levels are not drawn twice.
    DrawLevels(group ? nullptr : DrawDC, group, World, DrawOpt, Render, pageBegin, pageEnd, elevationOffset);
    return;
  }
  gfx::TColor color = 0;
  if (DrawDC && SL_TC::ShowNoData(DrawOpt) && NoDataPlaceholderColor(color)) DrawErrorFaks(*DrawDC, World, color);
}

void TSClass_DrawGWater::DrawLevels(gfx::DeviceContext* DC, IGrfExpGroup* Group, const TWO_System& World,
                                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render, double PageBegin,
                                    double PageEnd, double ElevationOffset) {
  if (!GWPics || (!DC && !Group)) return;
  const TSClass_GWater* p = GWaterParams();
  const TSClass_GWaterGraphicOptions* g = p->GraphicOptions();
  const TSClass_GWaterTextOptions* t = p->TextOptions();
  const TSClass_GraphicBasic* b = Basic();
  // Both lines are needed as patterns for the copies below; without either one nothing is drawn.
  if (!g->Symbols() || !g->Ticks()) return;
  const uint8_t layer = Layer();
  const int32_t X = b->XPos(), xWide = b->XWide();
  const int32_t bottomEdge = b->YPos() + b->YWide();
  const double outScale = GetOutScaleFromFrame();
  const TGWaterColumnX pos = GWaterColumnX(g->DrawToLeft(), DrawTRC);

  // The text element with the text font, the sign outline of the symbols
  // (outline a copy of Symbols, filled solid in its colour) and a copy of
  // the tick line: the level colours switch these copies only.
  TGWLinked<TSClass_DrawText> text(this);
  text->PrepareSimpleText(this, layer, t->Schriftart());
  TSClass_Font* font = text->GetFont();
  TGWLinked<TSClass_SignOutLine> sign(this);
  sign->SetSolidSingleColor(uint32_t(g->Symbols()->Color()));
  TSClass_Line* outline = sign->OutLine();
  // The outline is copied from Symbols here, and its colour is what symbolColor later reads as the
  // one to restore.
  outline->AssignClass(g->Symbols());
  TGWLinked<TSClass_Line> ticks(this);
  ticks->AssignClass(g->Ticks());
  auto symbolColor = [&](const TSVO_GWaterPic& pic) {
    return TGWColorSwitch(
        g->SymbolColorFromDictionary(), pic.GWColor, [&] { return outline->Color(); },
        [&](int32_t c) { sign->SetSolidSingleColor(uint32_t(c)); });
  };

  // The texts stand clear of the connections' arrow heads. At the column's
  // text x a depth would begin only 5 units right of an arrow's wing and
  // touch it on the page, so when the column draws arrows (the kinds and
  // sets of the second pass below) every text starts at least 15 units
  // (1.5 mm) right of the wings; a column without arrows keeps its text x.
  int32_t textX = pos.Text;
  if (g->DrawSymbol()) {
    bool arrows = false;
    for (int i = 0; i < GWPics->Count() && !arrows; ++i) {
      const uint8_t kind = (*GWPics)[i].GWType;
      // This test has to agree with the switch of the second pass. Kinds 13 and 14, and kind 7
      // with set 4, draw only a line there and therefore do not move the text.
      arrows = ((kind == 2 || kind == 3) && DrawTRC != 2) || (kind == 7 && DrawTRC != 4) || kind == 11 || kind == 12;
    }
    const int32_t arrowHalfWidth = DrawTRC == 4 ? 10 : 15;
    // For a column drawn to the left with the general set, 60 + 15 + 15 = 90 replaces the text x
    // of 80. With set 4 the sum is 60 + 10 + 15 = 85, so its 90 stays.
    if (arrows) textX = std::max(textX, pos.Connection + arrowHalfWidth + 15);
  }

  // First pass: ticks, symbols and texts, each level at least ATextHigh
  // below the one before.
  int32_t P = b->YPos();
  // P is the lowest y used so far. With P 200, ATextHigh 40 and levels at 210 and 225, the first
  // moves to 240 because 210 - 200 is under 40, and the second to 280.
  for (int i = 0; i < GWPics->Count(); ++i) {
    const TSVO_GWaterPic& pic = (*GWPics)[i];
    int32_t a = 0;
    // A level without a position on this page is skipped and leaves P as it is, so it takes no
    // room.
    if (!CalculateLayerY(PageBegin, PageEnd, pic.LG, outScale, a)) continue;
    int32_t y = a;
    if (pic.GWType != kGWTypeNoTick && pic.GWType != kGWTypeNoText && int64_t(a) - P < ATextHigh) y = P + ATextHigh;
    // A level pushed below the column's lower edge loses its tick, symbol and text together; the
    // second pass does not look at this limit.
    if (y > bottomEdge) continue;
    // The colour lasts until the end of this loop turn, when the destructor restores the outline
    // for the next level.
    auto symbolSwitch = symbolColor(pic);
    const int32_t shift = pic.GWType == kGWTypeShifted ? 30 : 0;
    if (g->DrawTicks() && pic.GWType != kGWTypeNoTick) {
      TGWColorSwitch tickSwitch(
          g->TickColorFromDictionary(), pic.GWColor, [&] { return ticks->Color(); },
          [&](int32_t c) { ticks->SetColor(c); });
      const int32_t d = pic.GWType == kGWTypeIndentedTick ? 80 : 0;
      // The tick runs through four points and joins the true depth a to the shifted y of the text.
      // Drawing to the left, a lies at the right edge and y at the left; to the right it is the
      // other way round.
      if (g->DrawToLeft())
        ticks->DrawWorldAnstrich(DC, Group, World, layer, 4, X + d, y, X + xWide - 20, y, X + xWide - 10, a, X + xWide,
                                 a);
      else
        ticks->DrawWorldAnstrich(DC, Group, World, layer, 4, X + d, a, X + d + 10, a, X + d + 20, y, X + xWide, y);
    }
    if (g->DrawSymbol()) sign->DrawGW(DC, Group, World, layer, DrawTRC, pic.GWType, X + pos.Symbol + shift, y, false);
    int32_t h2 = 0;
    if (t->DrawAText() && pic.GWType != kGWTypeNoText && font) {
      // At most two lines are drawn. With depth 3.50, the data lines "a" and "b" and the extra
      // text "c", the first line reads "3.50 a" and the second "b c"; with only "a" as data, the
      // first reads "3.50 a c".
      const std::vector<String> lines = GWTextLines(pic.Txt);
      String line1 = t->DrawDepth() ? GetAngleTiefenText(pic.LG, NNHoehe, ElevationOffset, t->Decimals()) : String();
      String line2;
      if (t->DrawData()) {
        line1 = GWAppend(line1, Ext_Str::Trim(lines.front()));
        if (lines.size() > 1) line2 = lines[1];
      }
      if (t->DrawDataExt() && !pic.Txt2.empty()) {
        if (lines.size() < 2)
          line1 = GWAppend(line1, pic.Txt2);
        else
          line2 = GWAppend(line2, pic.Txt2);
      }
      TGWColorSwitch textSwitch(
          g->TextColorFromDictionary(), pic.GWColor, [&] { return font->FontColor(); },
          [&](int32_t c) { font->SetFontColor(c); });
      // Without symbols nothing has to be kept clear, so the text begins at the column's left
      // edge.
      const int32_t tx = X + (g->DrawSymbol() ? textX + shift : 0);
      if (!line1.empty()) text->AlignedTextOut(DC, Group, World, DrawOpt, 8, false, tx, y, line1, false, Render);
      if (!line2.empty()) {
        const TRect r = text->AlignedTextOut(DC, Group, World, DrawOpt, 0, false, tx, y + 10, line2, false, Render);
        // The height of the second line is added to P, so the next level also keeps its distance
        // from that line.
        h2 = r.Bottom - r.Top;
      }
    }
    P = y + h2;
  }
  if (!g->DrawSymbol()) return;

  // Second pass: the arrows and lines between a level and its second level.
  const int32_t C = X + pos.Connection;
  // Both helpers draw at the fixed connection x. The heights they get are true depths, not the
  // shifted heights of the first pass.
  auto arrow = [&](int32_t y, bool down, bool shifted) {
    sign->DrawPfeil(DC, Group, World, layer, DrawTRC, y, C, down, shifted);
  };
  auto line = [&](int32_t y1, int32_t y2) { outline->DrawWorld(DC, Group, World, layer, C, y1, C, y2); };
  for (int i = 0; i < GWPics->Count(); ++i) {
    const TSVO_GWaterPic& pic = (*GWPics)[i];
    const uint8_t kind = pic.GWType;
    // The other kinds have no connection. Symbol set 2 also draws none for kinds 2 and 3.
    if (kind != 2 && kind != 3 && kind != 7 && (kind < 11 || kind > 14)) continue;
    if ((kind == 2 || kind == 3) && DrawTRC == 2) continue;
    auto symbolSwitch = symbolColor(pic);
    int32_t y1 = 0, y2 = 0;
    // y1 and y2 count only if has1 or has2 is true; otherwise they may still be 0. A level without
    // a partner can still draw its own arrow, but a line between two levels needs both on the
    // page.
    const bool has1 = CalculateLayerY(PageBegin, PageEnd, pic.LG, outScale, y1);
    const TSVO_GWaterPic* second = GWPics->FindSecondGW(pic);
    const bool has2 = second && CalculateLayerY(PageBegin, PageEnd, second->LG, outScale, y2);
    const bool both = has1 && has2;
    // The line stops 30 units above the lower of the two levels: for y1 500 and y2 300 it runs
    // from 470 to 300, for y1 300 and y2 500 from 300 to 470.
    auto lineAsSeepage = [&] {
      if (!both) return;
      if (y2 < y1)
        line(y1 - 30, y2);
      else
        line(y1, y2 - 30);
    };
    switch (kind) {
      case 2:
        // Set 4 has a single arrow, raised by 30, and starts the line at the same raised point.
        // The other sets put an arrow at each level and end the line at y2 + 30, so 500 and 300
        // give a line from 500 to 330.
        if (DrawTRC == 4) {
          if (has1) arrow(y1 - 30, true, false);
          if (both) line(y1 - 30, y2);
        } else {
          if (has1) arrow(y1, true, false);
          if (has2) arrow(y2, true, true);
          if (both) line(y1, y2 + 30);
        }
        break;
      case 3:
        if (has1) arrow(y1, false, true);
        // Set 4 leaves out the arrow at the second level, but the line still ends 30 units above
        // it.
        if (has2 && DrawTRC != 4) arrow(y2, false, false);
        if (both) line(y1, y2 - 30);
        break;
      case 7:
        if (DrawTRC == 4) {
          lineAsSeepage();
        } else if (DrawTRC == 22) {
          if (!both) break;
          if (y2 < y1) {
            arrow(y1, true, false);
            arrow(y2, true, true);
            line(y1, y2 + 30);
          } else {
            arrow(y1, false, true);
            arrow(y2, false, false);
            line(y1, y2 - 30);
          }
        } else if (has1) {
          arrow(y1 + 100, true, false);
          arrow(y1, true, true);
          line(y1 + 100, y1 + 30);
        }
        break;
      case 11:
      case 12: {
        if (has1) arrow(y1, true, false);
        if (has2) arrow(y2, false, true);
        if (!both) break;
        if (kind == 12) {
          // Kind 12 differs from 11 only in its line style. The outline is shared by all levels,
          // so the style is put back straight after the line.
          const uint8_t style = outline->Style();
          outline->SetStyle(3);
          line(y1, y2);
          outline->SetStyle(style);
        } else {
          line(y1, y2);
        }
        break;
      }
      default:  // 13, 14
        lineAsSeepage();
        break;
    }
  }
}

void TSClass_DrawGWater::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                  uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  const TSClass_GraphicBasic* b = Basic();
  // Only a move of the whole column gets the special shape; dragging a corner is left to the base.
  if (ActCorner != 0 || !b) return inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
  const int32_t L = ExtR.Left + ByX, R = ExtR.Right + ByX, T = ExtR.Top + ByY, B = ExtR.Bottom + ByY;
  // The shape is a line at one third of the height with a triangle hanging from it, its tip at two
  // thirds. With T 100 and a height of 300 these lie at 200 and 300; the integer division drops
  // any remainder.
  const int32_t third = T + b->YWide() / 3, twoThirds = T + 2 * (b->YWide() / 3), middle = L + (R - L) / 2;
  World.Line(FaksDC, L, T, R, T);
  World.Line(FaksDC, L, B, R, B);
  World.Line(FaksDC, L, third, R, third);
  World.Line(FaksDC, L, third, middle, twoThirds);
  World.Line(FaksDC, R, third, middle, twoThirds);
}

// ----------------------------------------------------------------------------- registration

void AddGWaterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The graphic element classes are added first, since the column derives from one of them. The
    // settings classes follow, and the element that contains them comes last.
    AddGraphicElementClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_GWaterGraphicOptions::StaticClassInfo(), &TSClass_GWaterTextOptions::StaticClassInfo(),
          &TSClass_GWaterSource::StaticClassInfo(), &TSClass_GWater::StaticClassInfo(),
          &TSClass_DrawGWater::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
