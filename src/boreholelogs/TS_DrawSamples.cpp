#include "boreholelogs/TS_DrawSamples.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_LayerFill.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_TranslationTypes.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawSamples, TSClass_GraphicElementar)

namespace {

// The placeholder colours (red in the lowest byte): no frame object, pictures
// that could not be laid out, an object without samples.
constexpr gfx::TColor kSamplesNoLocationColor = 0xFF0000;
constexpr gfx::TColor kSamplesErrorColor = 0x0000FF;
constexpr gfx::TColor kSamplesNoPicturesColor = 0xFF00FF;
// A text width no sample text reaches: measured within it a text keeps its lines.
constexpr int32_t kSamplesUnbrokenWidth = 1000000;
// The base's calculation error of a picture taller than a page.
constexpr uint8_t kSamplesErrScale = 2;

bool SamplesUserBreaks(const TSClass_ScaleParams& sp) { return sp.UserBreak() && sp.UserBreakBy() > 0; }

// The loaded location object as the column reads it.
class TSampleLocation final : public ISampleLocation {
 public:
  explicit TSampleLocation(TSClass_StavixObject& o) : o_(o) {}
  bool HasSampleTable() const override { return o_.TABLES_FindTableByType(9) != nullptr; }
  uint8_t SampleTranslation() const override { return o_.TRC_GetPRBDrvNumb(); }
  String DefaultSampleMacro() const override { return o_.SAMPLES_CreateDefaultTranslation(); }
  double MaxSampleDepth() const override { return o_.TABLES_GetMaxTableDepth(9); }
  double Elevation() const override { return o_.GENDATA_GetElevation(); }
  int32_t CalculatePictures(const TPictureRequest& r, TSVO_SamplePics& pics) override {
    return o_.SAMPLES_CalculatePictures(r.SignTRC, r.TextTRC, r.RangeFrom, r.RangeTo, r.AngleFactor, r.AutoRange,
                                        r.SymbolField, r.TextMacro, r.Kinds, r.KindField, r.KindsExcluded,
                                        r.Selection, pics, r.BeginField, r.EndField);
  }
  void BuildSampleParameters(TSClass_StavixTree& tree, bool addLocVars) const override {
    const TSClass_ObjectTypeDefinitions* types = o_.ObjectTypeDefinitions();
    const String desc = types ? types->TableStructureDescByType(9, false) : String();
    if (!desc.empty()) o_.TRANSLATE_BuildParameters(desc, tree, nullptr, addLocVars);
  }

 private:
  TSClass_StavixObject& o_;
};

}  // namespace

std::unique_ptr<ISampleLocation> MakeSampleLocation(TSClass_StavixObject* Location) {
  if (!Location) return nullptr;
  return std::make_unique<TSampleLocation>(*Location);
}

TSClass_DrawSamples::~TSClass_DrawSamples() = default;

void TSClass_DrawSamples::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_Samples>(2, 2);
}

void TSClass_DrawSamples::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  PRBPics.reset();
  SignTRC = TextTRC = 0;
  CalcRes = 0;
  FHasLocation = false;
}

void TSClass_DrawSamples::FreeRuntimeFields() {
  ClearElementPictures();
  if (FText) FText->ParentStavix = nullptr;
  FText.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawSamples::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_EProben);
}

void TSClass_DrawSamples::InitHelpClassID() {
  SetHelpClassID(1155);
  if (TSClass_GraphicBasic* b = Basic()) b->SetHelpClassID(1157);
}

String TSClass_DrawSamples::GetUserClassName() const { return ElementNameOr(1069); }

void TSClass_DrawSamples::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  info = TTS_ClipboardInfo();
}

TS_Stavix* TSClass_DrawSamples::TreeViewUI_DefaultClass() const { return GetGroupScaleProperties(); }

bool TSClass_DrawSamples::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                             TSClass_StavixTree& tree) const {
  (void)propId;
  infoHint = GetMessage(2715);
  const std::unique_ptr<ISampleLocation> location = FrameLocation();
  if (!location || !propStavix) return true;
  // The text macro also offers the location variables; the row selection
  // takes fields only.
  if (propStavix->Is<TSClass_SampleTextMacro>())
    location->BuildSampleParameters(tree, true);
  else if (propStavix->Is<TSClass_TableSelection>())
    location->BuildSampleParameters(tree, false);
  return true;
}

// ----------------------------------------------------------------------------- settings

int32_t TSClass_DrawSamples::WideForText() const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return 0;
  const TSClass_Samples* s = SampleParams();
  if (s->IsTable()) return b->XWide() - 40;
  return b->XWide() - InnerRight - (s->TextOptions()->DrawData() ? 40 : 0);
}

String TSClass_DrawSamples::GetPRBTxt(int32_t Index) const {
  if (!PRBPics || Index < 0 || Index >= PRBPics->Count()) return String();
  return (*PRBPics)[Index].TheText;
}

void TSClass_DrawSamples::GetCalculateParams(ISampleLocation* Location) {
  if (!Location) return;
  TSClass_Samples* s = SampleParams();
  const uint8_t sampleTRC = s->SampleGraphic()->SampleTRC();
  SignTRC = sampleTRC != 0 ? sampleTRC : Location->SampleTranslation();
  const uint8_t textTRC = s->TextOptions()->TextTRC();
  TextTRC = textTRC != 0 ? textTRC : Location->SampleTranslation();
  TSClass_SampleTextMacro* macro = s->SampleText()->SampleTextMacro();
  if (macro->TextType() != TSampleTextMacroType::dstmt_user) macro->SetTextMacro(Location->DefaultSampleMacro());
}

String TSClass_DrawSamples::GetDefaultTextMacro() const {
  const std::unique_ptr<ISampleLocation> location = FrameLocation();
  return location ? location->DefaultSampleMacro() : String();
}

TSClass_StavixObject* TSClass_DrawSamples::GetLoadedFrameObject() const {
  // The object of a multi-object frame the source names, else the frame's object.
  if (INFO_IsPartOfMFrame())
    return GetLoadedMFrameObject(int32_t(SampleParams()->SampleSourceOptions()->MFrameObjIndex()) - 1);
  return inherited::GetLoadedFrameObject();
}

std::unique_ptr<ISampleLocation> TSClass_DrawSamples::FrameLocation() const {
  return MakeSampleLocation(GetLoadedFrameObject());
}

// ----------------------------------------------------------------------------- element operations

String TSClass_DrawSamples::GetObjName() const {
  String name = GetMessage(1069);
  if (IsMaster) name += u" " + GetMessage(1082);
  return name;
}

void TSClass_DrawSamples::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  if (CalcOK || !FrameLocation()) return;
  uint16_t problem = 0, solution = 0;
  if (!PRBPics) {
    if (CalcRes == -2) {
      problem = 6227;
      solution = 6228;
    } else if (CalcRes == -1) {
      problem = 1238;
    }
  } else if (CalcError == kSamplesErrScale) {
    problem = 1237;
    solution = 1188;
  }
  if (problem == 0) return;
  ProblemInfo.Set(problem, solution);
}

void TSClass_DrawSamples::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  (void)ChangeSTAVDEF;
  SampleParams()->LoadSgnSymTabs();
}

void TSClass_DrawSamples::MFrameGetUsedObjects(std::vector<String>& Items) {
  MFrameAddUsedObject(Items, SampleParams()->SampleSourceOptions()->MFrameObjIndex());
}

// ----------------------------------------------------------------------------- pictures

void TSClass_DrawSamples::ClearElementPictures() { PRBPics.reset(); }

void TSClass_DrawSamples::CreateElementPictures() {
  ClearElementPictures();
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  std::unique_ptr<ISampleLocation> location = FrameLocation();
  FHasLocation = location != nullptr;
  if (!sp || !location || !location->HasSampleTable()) return;
  GetCalculateParams(location.get());
  TSClass_Samples* s = SampleParams();
  const TSClass_SampleSourceOptions* source = s->SampleSourceOptions();
  ISampleLocation::TPictureRequest r;
  r.SignTRC = SignTRC;
  r.TextTRC = TextTRC;
  r.EndField = source->SampleEndField();
  r.BeginField = source->SampleBeginField();
  r.Selection = source->Selection()->Expression();
  r.KindsExcluded = source->ProbenartenExl();
  r.KindField = source->ProbenartenField();
  r.Kinds = source->Probenarten();
  r.TextMacro = s->SampleText()->SampleTextMacro()->TextMacro();
  r.SymbolField = s->SampleGraphic()->SymbolField();
  r.AutoRange = sp->AutoRange();
  r.AngleFactor = sp->AngleFactor;
  r.RangeTo = sp->RangeFinalTo();
  r.RangeFrom = sp->RangeFinalFrom();
  auto pics = std::make_unique<TSVO_SamplePics>();
  CalcRes = location->CalculatePictures(r, *pics);
  if (CalcRes != 0) return;
  PRBPics = std::move(pics);
  if (sp->UseAngleInGraphic()) PRBPics->RecalcBoreholeAngle(sp->AngleFactor);
  if (sp->UseFactor()) PRBPics->RecalcBoreholeAngle(sp->ScaleFactor());
  double reference = 0;
  if (MFrameUseElevation(reference)) PRBPics->RecalcElevation(reference - location->Elevation());
}

double TSClass_DrawSamples::GetMaxTiefe() const { return PictCount() > 0 ? PictLG(PictCount() - 1) : 0.0; }

double TSClass_DrawSamples::GetMaxTiefeParams() const {
  const std::unique_ptr<ISampleLocation> location = FrameLocation();
  return location ? location->MaxSampleDepth() : 0.0;
}

double TSClass_DrawSamples::PictLG(int32_t Nr) const {
  return Nr >= 0 && Nr < PictCount() ? (*PRBPics)[Nr].LG : 0.0;
}

double TSClass_DrawSamples::PictHG(int32_t Nr) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || Nr < 0 || Nr >= PictCount()) return 0.0;
  if (Nr > 0) return (*PRBPics)[Nr].HG;
  return sp->AutoRange() ? 0.0 : sp->RangeFinalFrom();
}

void TSClass_DrawSamples::GetSumAndMae(double& SumM, double& Maecht) const {
  SumM = Maecht = 0;
  if (PictCount() == 0) return;
  double top = (*PRBPics)[0].HG, bottom = (*PRBPics)[0].LG;
  double previousTop = 0;
  for (int32_t i = 0; i < PictCount(); ++i) {
    const TSVO_SamplePic& p = (*PRBPics)[i];
    top = std::min(top, p.HG);
    bottom = std::max(bottom, p.LG);
    Maecht = std::max(Maecht, p.LG - p.HG);
    if (p.LG > previousTop) Maecht = std::max(Maecht, p.LG - previousTop);
    previousTop = p.HG;
  }
  SumM = bottom - top;
}

double TSClass_DrawSamples::GetPageEnd(int32_t OnPage) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !CalcOK || PictCount() == 0) return 0;
  if (SamplesUserBreaks(*sp)) return GetDrawBisUserBreak(OnPage);
  if (!IsMaster) {
    const TSClass_GraphicElementar* m = GetMasterElementFromGroup();
    return m && m != this ? m->GetPageEnd(OnPage) : 0;
  }
  const TFlexPages* fp = GetFlexPagesFromGroup();
  if (!fp) return 0;
  if (OnPage < GetPageC())
    return sp->AutoBreak() ? fp->BeginDepth(OnPage + 1) : PictHG(fp->BeginPic(OnPage + 1));
  return sp->AutoBreak() ? fp->EndDepth(OnPage) : PictLG(fp->EndPic(OnPage));
}

bool TSClass_DrawSamples::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  ObjXWide = std::max(AUserWide == -1 ? 200 : AUserWide, 100);
  ObjYBeg = ObjYEnd = 0;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) {
    ObjXWide = 0;
    return false;
  }
  if (!PRBPics) ObjXWide = 0;
  if (sp->AutoRange()) {
    ObjYEnd = GetMaxTiefe();
  } else {
    ObjYBeg = sp->RangeFrom();
    ObjYEnd = sp->RangeTo();
  }
  return true;
}

void TSClass_DrawSamples::LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) {
  auto* items = dynamic_cast<TSClass_LegendItems*>(DestinationItems);
  const uint32_t samples = 1u << uint32_t(TLegendItemType::legit_Samples);
  if (!items || (ItemTypes & samples) == 0 || !PRBPics) return;
  const TSClass_Samples* s = SampleParams();
  if (!s->SampleGraphic()->ShowInLegend()) return;
  String signTable, symbolTable;
  if (const TSClass_TranslationTypes* sets = TranslationTypes()) sets->GetSignSymbTables(SignTRC, signTable, symbolTable);
  const TSClass_Line& line = *s->SampleDrawType()->SampleGraphicOptions()->SymbolLine();
  for (int32_t i = 0; i < PRBPics->Count(); ++i) items->AddSampleLegendSymbol((*PRBPics)[i], signTable, symbolTable, line);
}

// ----------------------------------------------------------------------------- calculation

void TSClass_DrawSamples::CalcDraw(gfx::DeviceContext* CalcDC) {
  AddRectToUpdOld(ScreenRefreshRectangle);
  ClearScreenBuffer();
  DoCalculation(CalcDC, false);
  CalcWorldCoord();
  inherited::CalcDraw(CalcDC);
  IGraphicElementGroup* g = GetGroup();
  if (g && !g->InParentUpdate()) g->ParentUpdate(*this, IsMaster ? SLPU_Master : SLPU_NoMaster);
}

TSClass_DrawText& TSClass_DrawSamples::MeasuringText() {
  if (!FText) {
    FText = TS_Stavix::CreateRoot<TSClass_DrawText>();
    FText->PrepareSimpleText(this, Layer(), SampleParams()->SampleText()->Schriftart());
    FText->BuildExpGroup = false;
  }
  return *FText;
}

uint8_t TSClass_DrawSamples::PrepareCalculation(const TWO_System& World) {
  std::unique_ptr<ISampleLocation> location = FrameLocation();
  GetCalculateParams(location.get());
  CorrectBasePX(World);
  TSClass_GraphicBasic* b = Basic();
  if (!b) return 0;
  TSClass_Samples* s = SampleParams();
  InnerRight = s->IsTable() ? b->XWide() - 20 : s->SampleGraphic()->RectangleWidth();
  // a fresh measuring text in the current font
  if (FText) FText->ParentStavix = nullptr;
  FText.reset();
  if (s->SampleDrawType()->AutoXWide()) {
    int32_t widest = 0;
    if (s->TextOptions()->DrawData() && PRBPics) {
      gfx::MeasureDC measure;
      TSClass_DrawText& text = MeasuringText();
      for (int32_t i = 0; i < PRBPics->Count(); ++i) {
        const String& t = (*PRBPics)[i].TheText;
        if (t.empty()) continue;
        // measured on one line: no break within the widest width there is
        int32_t w = 0, h = 0;
        text.CalcTextExtentionWordBreak(measure, World, t, kSamplesUnbrokenWidth, w, h);
        widest = std::max(widest, w);
      }
    }
    const int32_t needed = widest + (s->IsTable() ? 40 : InnerRight + 40);
    if (b->XWide() < needed) b->SetXWide(needed);
  }
  return 0;
}

bool TSClass_DrawSamples::CalculatePlace(gfx::DeviceContext* CalcDC, const TWO_System& World, int32_t PictNr,
                                         double PictHigh, String& TheText) {
  TSClass_Samples* s = SampleParams();
  const TSClass_SampleGraphic* g = s->SampleGraphic();
  TheText.clear();
  ScreenTextBlockHigh = 0;
  RealMLineTextXWide = 0;
  if (s->TextOptions()->DrawData() && !GetPRBTxt(PictNr).empty()) {
    TheText = GetPRBTxt(PictNr);
    gfx::MeasureDC measure;
    gfx::DeviceContext& dc = CalcDC ? *CalcDC : measure;
    int32_t w = 0, h = 0;
    MeasuringText().CalcTextExtentionWordBreak(dc, World, TheText, WideForText(), w, h);
    RealMLineTextXWide = w;
    ScreenTextBlockHigh = h;
  }
  const bool fits = WideForText() >= RealMLineTextXWide;
  int32_t net = ScreenTextBlockHigh;
  if (g->UseIntervallHeight()) {
    const double outScale = GetOutScaleFromFrame();
    if (outScale > 0) net = std::max(net, int32_t(RoundHalfEven(PictHigh / outScale)));
  } else if (net < g->RectangleHeight()) {
    net = g->RectangleHeight() + 5;
  }
  CheckTextAlign(s->TextOptions()->TextAlignTRC(), true, net, ScreenTextBlockHigh, AlignedTextBlockTop);
  return fits;
}

// ----------------------------------------------------------------------------- drawing

std::vector<TSClass_DrawSamples::TPagePicture> TSClass_DrawSamples::PagePictures(int32_t Page, double PageBegin,
                                                                                  double PageEnd) const {
  std::vector<TPagePicture> chosen;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !PRBPics) return chosen;
  const double outScale = sp->GraphicOutScale();
  if (!(outScale > 0)) return chosen;
  const TSClass_SampleGraphic* g = SampleParams()->SampleGraphic();
  const bool masterPages = IsMaster && !SamplesUserBreaks(*sp) && !sp->AutoBreak();
  if (masterPages) {
    // the pictures of the group's page division
    const TFlexPages* fp = GetFlexPagesFromGroup();
    if (!fp) return chosen;
    for (int32_t i = std::max(0, fp->BeginPic(Page)); i <= fp->EndPic(Page) && i < PictCount(); ++i) {
      const TSVO_SamplePic& p = (*PRBPics)[i];
      double ns = 0, ne = 0;
      int32_t lt = 0, lb = 0;
      if (!CalculateLayerY(PageBegin, PageEnd, p.HG, p.LG, outScale, ns, ne, lt, lb)) continue;
      chosen.push_back({i, p.LG - p.HG, lt, lb});
    }
    return chosen;
  }
  for (int32_t i = 0; i < PictCount(); ++i) {
    const TSVO_SamplePic& p = (*PRBPics)[i];
    double ns = 0, ne = 0;
    int32_t lt = 0, lb = 0;
    if (!CalculateLayerY(PageBegin, PageEnd, p.HG, p.LG, outScale, ns, ne, lt, lb)) continue;
    // a sample over two pages is drawn on the page of its bottom
    if (!g->UseIntervallHeight() && ne != p.LG) continue;
    chosen.push_back({i, ne - ns, lt, lb});
  }
  return chosen;
}

void TSClass_DrawSamples::GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt,
                                       TSL_RightInfo& RightInfo) {
  inherited::GetRightInfo(ThePage, MousePnt, RightInfo);
  const TSClass_GraphicBasic* b = Basic();
  if (!CalcOK || !PRBPics || !b || !GetGroupScaleProperties()) return;
  const int32_t page = ThePage ? ThePage->ActiveGraphPage() : GetGraphActPage();
  const TSClass_GraphicElementar* master = IsMaster ? this : GetMasterElementFromGroup();
  if (!master || page < 1 || page > master->GetPageC()) return;
  const int32_t L = b->XPos(), R = b->XPos() + b->XWide();
  if (MousePnt.X < L || MousePnt.X > R) return;
  for (const TPagePicture& p : PagePictures(page, GetPageBeg(page), GetPageEnd(page))) {
    if (MousePnt.Y < p.LT || MousePnt.Y > p.LB) continue;
    RightInfo.RightIParam = p.Index;
    RightInfo.RightRect = TRect{L, p.LT, R, p.LB};
    return;
  }
}

void TSClass_DrawSamples::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                   uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  const TSClass_GraphicBasic* b = Basic();
  if (ActCorner != 0 || !b) return inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
  const int32_t L = ExtR.Left + ByX, R = ExtR.Right + ByX, T = ExtR.Top + ByY, B = ExtR.Bottom + ByY;
  const int32_t third = b->YWide() / 3;
  World.Line(FaksDC, L, T, R, T);
  World.Line(FaksDC, L, B, R, B);
  World.Rectangle(FaksDC, L, T + third, R, T + 2 * third);
}

bool TSClass_DrawSamples::NoDataPlaceholderColor(gfx::TColor& Color) const {
  if (!FrameLocation()) {
    Color = kSamplesNoLocationColor;
    return true;
  }
  if (PRBPics) {
    Color = kSamplesErrorColor;
    return true;
  }
  if (ElementInSectionObjectLayer()) return false;
  Color = kSamplesNoPicturesColor;
  return true;
}

void TSClass_DrawSamples::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                       const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                       const TSL_RenderSettings& Render) {
  if (!CalcOK) {
    gfx::TColor color = 0;
    if (SL_TC::ShowNoData(DrawOpt) && DrawDC && NoDataPlaceholderColor(color)) DrawErrorFaks(*DrawDC, World, color);
    return;
  }
  const int32_t page = GetGraphActPage();
  const TSClass_GraphicElementar* master = IsMaster ? this : GetMasterElementFromGroup();
  if (!master || page < 1 || page > master->GetPageC()) return;
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
  DrawProben(DrawDC, group, page, GetPageBeg(page), GetPageEnd(page), DrawOpt, World, Render);
}

void TSClass_DrawSamples::DrawProben(gfx::DeviceContext* DC, IGrfExpGroup* Group, int32_t Page, double PageBegin,
                                     double PageEnd, TSL_DrawOptions& DrawOpt, const TWO_System& World,
                                     const TSL_RenderSettings& Render) {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = Basic();
  if (!sp || !b || !PRBPics) return;
  TSClass_Samples* s = SampleParams();
  const bool table = s->IsTable();
  const TSClass_SampleGraphic* g = s->SampleGraphic();
  const TSClass_SampleGraphicOptions* go = s->SampleDrawType()->SampleGraphicOptions();
  const TSClass_SampleTable* tableLines = s->SampleDrawType()->SampleTable();
  const bool drawData = s->TextOptions()->DrawData();
  const bool overlapping = s->TextOptions()->AllowOverlapping();
  const double outScale = sp->GraphicOutScale();
  if (!(outScale > 0)) return;

  String signTable, symbolTable;
  if (const TSClass_TranslationTypes* sets = TranslationTypes()) sets->GetSignSymbTables(SignTRC, signTable, symbolTable);
  const TSGN_SgnReg* reg = SignRegistry();
  const int32_t L = b->XPos(), R = b->XPos() + b->XWide(), T0 = b->YPos();
  const int32_t bottomEdge = T0 + b->YWide();
  ScreenActTextBegin = T0;
  const int32_t textX = table ? L + 20 : L + InnerRight + 20;
  const uint8_t layer = Layer();
  const bool screen = DrawOpt.OutDest == SLDT_Screen;
  const int32_t lineFactor = 1;
  (void)lineFactor;

  const std::vector<TPagePicture> chosen = PagePictures(Page, PageBegin, PageEnd);
  TSClass_DrawText& text = MeasuringText();
  gfx::MeasureDC measure;
  for (const TPagePicture& c : chosen) {
    const TSVO_SamplePic& p = (*PRBPics)[c.Index];
    ScreenRealPictureBegin = c.LT;
    ScreenActTextEnd = c.LB;
    String pictureText;
    CalculatePlace(DC ? DC : &measure, World, c.Index, c.High, pictureText);
    if (overlapping) ScreenActTextBegin = c.LB;
    const int32_t E = ScreenActTextBegin, A = AlignedTextBlockTop;
    if (screen && E > bottomEdge) break;
    const int32_t F = c.LB < E ? E : c.LB;
    if (!table) {
      const int32_t width = g->RectangleWidth();
      if (width != 0 && reg) {
        const int32_t top = g->UseIntervallHeight() ? E - (c.LB - c.LT) : E - g->RectangleHeight();
        const TRect rect{L, top, L + width, E};
        DrawSample(*reg, DC, Group, World, layer, screen, p, *go->SymbolLine(), rect, signTable, symbolTable,
                   g->DrawColors(), Render);
      }
      if (g->DrawIntervall()) {
        const TRect bar{R - 24, c.LT, R - 20, c.LB};
        if (Group) {
          go->BottomTick()->DrawExpWorld(Group, World, layer, bar.Left, bar.Top, bar.Left, bar.Bottom);
        } else if (DC) {
          DC->FillRect(World.ConWRect(bar), gfx::CreateSolidBrush(gfx::TColor(go->BottomTick()->Color())));
        }
        if (g->DrawTicks() && go->DepthTick()->Style() != 0) {
          go->DepthTick()->DrawWorld(DC, Group, World, layer, R - 24, c.LT, R, c.LT);
          go->DepthTick()->DrawWorld(DC, Group, World, layer, R - 24, c.LB, R, c.LB);
        }
      }
    }
    if (drawData && !pictureText.empty()) {
      const TRect rect{textX, A, textX + WideForText(), A + ScreenTextBlockHigh};
      text.RectangleTextOut(Group ? nullptr : DC, Group, World, DrawOpt, 0, true, rect, pictureText, Render);
    }
    if (table) {
      const TSClass_Line* boundaries = tableLines->Boundaries();
      const TSClass_Line* ticks = tableLines->Ticks();
      const TSClass_Line* sides = tableLines->Sides();
      if (boundaries->Style() != 0) {
        boundaries->DrawWorld(DC, Group, World, layer, L + 20, F, R - 20, F);
        boundaries->DrawWorld(DC, Group, World, layer, L, A, R, A);
      }
      if (ticks->Style() != 0) {
        ticks->DrawWorldAnstrich(DC, Group, World, layer, 3, L, c.LB, L + 10, c.LB, L + 20, F, 0, 0);
        ticks->DrawWorldAnstrich(DC, Group, World, layer, 3, R - 20, F, R - 10, c.LB, R, c.LB, 0, 0);
      }
      if (sides->Style() != 0) {
        sides->DrawWorld(DC, Group, World, layer, L, A, L, c.LB);
        sides->DrawWorld(DC, Group, World, layer, R, A, R, c.LB);
      }
    } else if (g->DrawTicks()) {
      if (go->BottomTick()->Style() != 0) go->BottomTick()->DrawWorld(DC, Group, World, layer, L + InnerRight, F, R - 20, F);
      if (go->DepthTick()->Style() != 0)
        go->DepthTick()->DrawWorldAnstrich(DC, Group, World, layer, 3, R - 20, F, R - 10, c.LB, R, c.LB, 0, 0);
    }
  }
}

// ----------------------------------------------------------------------------- registration

void AddSampleClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddGraphicElementClasses();
    AddTextClasses();
    AddSampleSettingsClasses();
    AddImplementedClass(TSClass_DrawSamples::StaticClassInfo());
  });
}

}  // namespace stavix
