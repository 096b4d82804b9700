/*
 * Calculates and draws one column of a borehole log, either from the layers of a location or from
 * its documents. CreateElementPictures builds the pictures, CalcDraw works out placement and tells
 * the group, and DrawToDevice draws the current page. The depth queries read the layer pictures,
 * so they answer 0 until those exist. InnerRight, BasePX and TRCBSWide together fix where the
 * drawn column ends and the text begins, and have to change together. Page count and page limits
 * depend on a master element, which may be this log or another one in its group.
 */
#include "boreholelogs/TS_DrawLog.h"

#include <cmath>
#include <mutex>

#include "boreholelogs/TS_DIN4022.h"
#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawEditMarkers.h"
#include "boreholelogs/TS_DrawGWater.h"
#include "boreholelogs/TS_DrawSymbolLog.h"
#include "boreholelogs/TS_DrawSamples.h"
#include "boreholelogs/TS_DrawGraphicLegend.h"
#include "boreholelogs/TS_DrawWell.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_ScaleParams.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawLog, TSClass_GraphicElementar)

namespace {

// The placeholder colours of a column without data (red in the lowest byte).
constexpr gfx::TColor kLogNoLocationColor = 0xFF0000;
constexpr gfx::TColor kLogNoLayersColor = 0xFF00FF;
constexpr gfx::TColor kLogOtherErrorColor = 0x0000FF;
// The base's calculation error of a layer that does not fit on a page.
constexpr uint8_t kLogErrScale = 2;

bool LogNearlyEqual(double a, double b) {
  // The tolerance is relative, with 1e-12 as its floor near zero. Two depths around 25 count as
  // equal up to a difference of 2.5e-11.
  return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
}

}  // namespace

TSClass_DrawLog::~TSClass_DrawLog() = default;

void TSClass_DrawLog::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_Log>(2);
}

void TSClass_DrawLog::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // SetNewBSWide works with the difference to this value, so it has to match the width the
  // placement was made for.
  TRCBSWide = 100;
  FSignTRC = 0;
  FSignMergeTRC = TLayerSignType::dlogst_auto;
  FNullBased = false;
  FTextTRC = 0;
  FTextAlignTC = 1;
  FTRCTNach = 2;
  FClassError = TSVQ_ClassError::slqce_OK;
  FHasLocation = false;
  // Created only when missing, so running this again keeps the existing object.
  if (!FGraphicADCs) FGraphicADCs = std::make_unique<TADCGraphicADCs>();
  if (!FLegendItems) FLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
}

void TSClass_DrawLog::FreeRuntimeFields() {
  // The pictures are cleared while the runtime fields of the base still exist.
  ClearElementPictures();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawLog::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_EDinCol);
}

String TSClass_DrawLog::GetUserClassName() const {
  return ElementNameOr(1064);
}

// ----------------------------------------------------------------------------- settings

bool TSClass_DrawLog::IsTableMode() const {
  const TSClass_Log* log = LogParams();
  return log && log->LogGraphic()->DrawType() == TLogDrawType::dlogdt_table;
}

// The room left for texts. Outside table mode it depends on the InnerRight set by
// PrepareCalculation: with XWide 1000 and InnerRight 300 it is 580. A table of the same width has
// 960.
int32_t TSClass_DrawLog::WideForText() const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return 0;
  return IsTableMode() ? b->XWide() - 40 : b->XWide() - InnerRight - 120;
}

bool TSClass_DrawLog::IsFramelessColumn() const {
  return IsTableMode() || LogParams()->LogDataSource()->BuildFromDocuments();
}

// In table mode exactly one of IsPlainTable and IsFramedTable is true; outside it both are false.
bool TSClass_DrawLog::IsPlainTable() const {
  return IsTableMode() && LogParams()->LogGraphic()->LogTable()->TableType() == TLogTableType::dlogtt_table;
}

bool TSClass_DrawLog::IsFramedTable() const {
  return IsTableMode() && LogParams()->LogGraphic()->LogTable()->TableType() != TLogTableType::dlogtt_table;
}

bool TSClass_DrawLog::ShowsDataTicks() const {
  return !IsTableMode() && LogParams()->LogText()->LogTextOptions()->DrawData();
}

bool TSClass_DrawLog::ShowsDepthTicks() const {
  return !IsTableMode() && LogParams()->LogText()->LogTextOptions()->DrawDepth();
}

bool TSClass_DrawLog::IsCutAboveTableEnd() const {
  // Compares the depth the location reports for the table with the lower end of the last picture.
  // A difference in either direction counts, and without a location the answer is false.
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  return location && !LogNearlyEqual(location->MaxLayerDepth(TableDesc()), GetMaxTiefe());
}

String TSClass_DrawLog::DataSourceDesc() const {
  return GetFinalLogDataSourceDesc(LogParams()->LogDataSource()->DataSource());
}

String TSClass_DrawLog::TableDesc() const {
  return GetFinalLogDataTableDesc(LogParams()->LogDataSource()->DataSource());
}

TSClass_StavixObject* TSClass_DrawLog::GetLoadedFrameObject() const {
  // The object of a multi-object frame the data source names, else the frame's object.
  if (INFO_IsPartOfMFrame())
    return GetLoadedMFrameObject(int32_t(LogParams()->LogDataSource()->MFrameObjIndex()) - 1);
  return inherited::GetLoadedFrameObject();
}

// Each call makes a new adapter that the caller owns. It can be null, which callers use as the
// test for a missing location.
std::unique_ptr<ILogLocation> TSClass_DrawLog::FrameLocation() const { return MakeLogLocation(GetLoadedFrameObject()); }

// ----------------------------------------------------------------------------- element operations

String TSClass_DrawLog::GetObjName() const {
  String name = GetMessage(IsTableMode() ? 1081 : 1064);
  // The parts are appended in a fixed order: message 1064 or 1081, message 1082 for a master, then
  // the table name in brackets when there is a location.
  if (IsMaster) name += u" " + GetMessage(1082);
  if (FrameLocation()) name += u" [" + TableDesc() + u"]";
  return name;
}

void TSClass_DrawLog::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  // Without a location only the entries of GetProblemInfoFrameObjects apply.
  if (CalcOK || !FrameLocation()) return;
  const TSClass_LogDataSource* ds = LogParams()->LogDataSource();
  uint16_t problem = 0, solution = 0;
  // A failed query is reported first, because it also leaves the log without layers and would
  // otherwise appear as 1186.
  if (ds->SignSourceType() == TSignSourceType::dlogsst_query && FClassError != TSVQ_ClassError::slqce_OK) {
    const bool single = ds->LayerQuery()->LayerQueryType() == TLayerQueryType::dloglqt_singlequery;
    GetLayerQueryErrorMsgIDs(FClassError, single, problem, solution);
  } else if (ds->BuildFromDocuments()) {
    if (GetMasterElementFromGroup()) {
      problem = 2880;
      solution = 2882;
    } else {
      // An image log without a master in its group has no depth range to follow. This message
      // comes without a solution number.
      problem = 2910;
    }
  } else if (!FLayerPics || FLayerPics->Count() == 0) {
    problem = 1186;
  } else if (CalcError == kLogErrScale) {
    problem = 1187;
    solution = 1188;
  }
  // A failure with no message of its own adds nothing.
  if (problem == 0) return;
  ProblemInfo.Set(problem, solution);
}

void TSClass_DrawLog::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  (void)ChangeSTAVDEF;
  LogParams()->LoadSgnSymTabs();
}

void TSClass_DrawLog::MFrameGetUsedObjects(std::vector<String>& Items) {
  MFrameAddUsedObject(Items, LogParams()->LogDataSource()->MFrameObjIndex());
}

// ----------------------------------------------------------------------------- calculation

void TSClass_DrawLog::CreateElementPictures() {
  // The old pictures go first, as each branch builds its own set from nothing.
  ClearElementPictures();
  if (LogParams()->LogDataSource()->BuildFromDocuments()) {
    CreateDocumentPictures();
  } else {
    CreateLayerPictures();
    CreateLayerTexts();
    // Merging comes last, when both the pictures and the texts exist to be compared.
    MergeEqualLayers();
  }
  LEGEND_FinalCalculation();
  RecalcBoreholeAngle();
  double maxElevation = 0;
  if (MFrameUseElevation(maxElevation)) CalcElevations(maxElevation);
  const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
  // The vertical base is derived from the upper depth of the first picture, so this has to wait
  // until the pictures are built.
  CorrectBasePY(World);
}

void TSClass_DrawLog::CalcDraw(gfx::DeviceContext* CalcDC) {
  // The area occupied so far is noted before the calculation can move or resize the element.
  AddRectToUpdOld(ScreenRefreshRectangle);
  ClearScreenBuffer();
  TSClass_GraphicBasic* b = Basic();
  if (LogParams()->LogDataSource()->BuildFromDocuments()) {
    // The pages are rendered again from the documents after each calculation.
    if (FGraphicADCs) FGraphicADCs->ClearPictureLogPages();
    if (b) b->SetMinXWide(10);
    // An image log has no depth range of its own: it follows a layer log.
    if (IsMaster) {
      CalcOK = false;
      CalcError = 0;
    } else {
      // An image log is calculated without the null-based option, whatever FNullBased says.
      DoCalculation(CalcDC, false);
    }
  } else {
    if (b) b->SetMinXWide(IsTableMode() ? 30 : 400);
    DoCalculation(CalcDC, FNullBased);
  }
  CalcWorldCoord();
  inherited::CalcDraw(CalcDC);
  IGraphicElementGroup* g = GetGroup();
  // While the group is itself updating its members it is not told again, which would lead back
  // into the same update.
  if (g && !g->InParentUpdate()) g->ParentUpdate(*this, IsMaster ? SLPU_Master : SLPU_NoMaster);
}

uint8_t TSClass_DrawLog::PrepareCalculation(const TWO_System& World) {
  // An image log has no layer table to take settings from.
  if (!IsImageLog()) {
    // The table settings are applied before the base is corrected and InnerRight is derived from
    // it.
    if (const std::unique_ptr<ILogLocation> location = FrameLocation()) ApplyTableSettings(*location, TableDesc());
  }
  CorrectBasePX(World);
  const TSClass_GraphicBasic* b = Basic();
  // WideForText reads this value. With BasePX 200 and TRCBSWide 100 the column ends at 300; a
  // table instead keeps 20 units free at its right edge.
  if (b) InnerRight = IsTableMode() ? b->XWide() - 20 : b->BasePX() + TRCBSWide;
  return 0;
}

void TSClass_DrawLog::CalcWorldCoord() {
  inherited::CalcWorldCoord();
  TSClass_GraphicBasic* b = Basic();
  if (!b || IsTableMode()) return;
  if (const IGraphicElementPage* page = GetGraphicPage()) {
    // The reference point is the middle of the drawn column at its upper end. A table has no such
    // column and keeps what the base calculated.
    b->SetRXPos(page->GetWX(BeginPX() + TRCBSWide / 2));
    b->SetRYPos(page->GetWY(BeginPY()));
  } else {
    b->SetRXPos(0);
    b->SetRYPos(0);
  }
}

// ----------------------------------------------------------------------------- pictures and depths

double TSClass_DrawLog::GetMinTiefe() const { return PictHG(0); }

// Without pictures the index is -1, which PictLG answers with 0.
double TSClass_DrawLog::GetMaxTiefe() const { return PictLG(PictCount() - 1); }

double TSClass_DrawLog::GetMaxTiefeParams() const {
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  return location ? location->MaxLayerDepth(TableDesc()) : 0.0;
}

bool TSClass_DrawLog::HasPict() const {
  // An image log has no layer pictures, so its documents are counted instead.
  if (IsImageLog()) return FGraphicADCs && FGraphicADCs->ADCList.Count() > 0;
  return PictCount() > 0;
}

int32_t TSClass_DrawLog::PictCount() const { return FLayerPics ? FLayerPics->Count() : 0; }

double TSClass_DrawLog::PictLG(int32_t Nr) const {
  // Indices out of range give 0, which lets callers ask for the first or last picture without
  // testing the count.
  return Nr >= 0 && Nr < PictCount() ? (*FLayerPics)[Nr].LG : 0.0;
}

double TSClass_DrawLog::PictHG(int32_t Nr) const {
  return Nr >= 0 && Nr < PictCount() ? (*FLayerPics)[Nr].HG : 0.0;
}

// Sum of the thicknesses and the greatest single one. Layers 0 to 2, 2 to 5 and 5 to 6 give 6 and
// 3; a gap between layers is not counted.
void TSClass_DrawLog::GetSumAndMae(double& SumM, double& Maecht) const {
  SumM = 0;
  Maecht = 0;
  for (int32_t i = 0; i < PictCount(); ++i) {
    const double thickness = (*FLayerPics)[i].LG - (*FLayerPics)[i].HG;
    SumM += thickness;
    Maecht = std::max(Maecht, thickness);
  }
}

bool TSClass_DrawLog::UseAbsoluteTiefenText() const {
  return LogParams()->LogText()->LogTextOptions()->AbsoluteDepth();
}

bool TSClass_DrawLog::UseAngleTiefenText() const {
  return LogParams()->LogText()->LogTextOptions()->UseObjectAngle();
}

// ----------------------------------------------------------------------------- placement

int32_t TSClass_DrawLog::CalculateBasePX(const TWO_System& World) {
  if (IsTableMode()) return 50;
  int32_t xWide = 0, yWide = 0;
  // The room left of the column is sized by a sample depth text. If it measures 130, the base is
  // 180; without a font the 50 remain.
  if (TSClass_Font* font = LogParams()->LogText()->Schriftart()) font->GetTextExtend(&World, u"888.00", xWide, yWide);
  return xWide + 50;
}

int32_t TSClass_DrawLog::CalculateBasePY(const TWO_System& World) {
  (void)World;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return 0;
  const double first = PictHG(0);
  // With a fixed range, a log that starts below zero depth needs no base offset.
  if (!sp->AutoRange() && first > 0) return 0;
  const double outScale = sp->GraphicOutScale();
  // Written as a negation so that a scale that is not a number is refused as well as zero and
  // negative ones.
  if (!(outScale > 0)) return 0;
  // A first depth of 1.5 at a scale of 0.01 gives 150. The sign is dropped, so -1.5 gives the
  // same.
  return RoundHalfEven(std::fabs(first) / outScale);
}

bool TSClass_DrawLog::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  // -1 asks for the default width of 800. The width is set even when the function answers false;
  // both depths are then 0.
  ObjXWide = AUserWide == -1 ? 800 : AUserWide;
  ObjYBeg = ObjYEnd = 0;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !FLayerPics) return false;
  if (sp->AutoRange()) {
    ObjYBeg = 0;
    ObjYEnd = GetMaxTiefe();
  } else {
    ObjYBeg = sp->RangeFrom();
    ObjYEnd = sp->RangeTo();
  }
  return true;
}

bool TSClass_DrawLog::SetNewBSWide() {
  TSClass_GraphicBasic* b = Basic();
  const int32_t logWidth = LogParams()->LogLayers()->LogWidth();
  if (!b || logWidth == TRCBSWide) return false;
  const int32_t d = logWidth - TRCBSWide;
  AddRectToUpdOld(ScreenRefreshRectangle);
  b->SetXPos(b->XPos() - d);
  b->SetXWide(b->XWide() + d);
  // The column widens around its middle while the right edge of the element stays. From 100 to
  // 141, d is 41: XPos goes back by 41 and BasePX grows by 21, so the column's left edge moves 20
  // to the left and its right edge 21 to the right.
  b->SetBasePX(b->BasePX() + d - d / 2);
  InnerRight = b->BasePX() + logWidth;
  SetExtention();
  // Stored only after the old width has served for the difference; a second call with the same
  // setting then changes nothing.
  TRCBSWide = logWidth;
  AddRectToUpdNew(CalculateScreenRefreshRectangle());
  if (IGraphicElementGroup* g = GetGroup()) g->ParentUpdate(*this, SLPU_Move);
  return true;
}

void TSClass_DrawLog::SwitchDrawType() {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
  const int32_t moveBy = CalculateBasePX(World) - b->BasePX();
  b->SetXPos(b->XPos() + moveBy);
  // What is added to the position is taken from the width, so the right edge stays where it was.
  b->SetXWide(b->XWide() - moveBy);
}

// ----------------------------------------------------------------------------- drawing

bool TSClass_DrawLog::NoDataPlaceholderColor(gfx::TColor& Color) const {
  if (!FrameLocation()) {
    Color = kLogNoLocationColor;
    return true;
  }
  if (PictCount() == 0 && FClassError == TSVQ_ClassError::slqce_OK) {
    // On a section-object layer a log without layers is left blank instead of marked.
    if (ElementInSectionObjectLayer()) return false;
    Color = kLogNoLayersColor;
    return true;
  }
  // Reached when there are pictures but the calculation failed, or when the query reported an
  // error.
  Color = kLogOtherErrorColor;
  return true;
}

void TSClass_DrawLog::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                   TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  if (!CalcOK) {
    // The screen and other outputs have separate switches for the no-data mark.
    const bool marks = DrawOpt.OutDest == SLDT_Screen ? DrawOpt.NoDataScreen : DrawOpt.NoDataOther;
    gfx::TColor color = 0;
    if (marks && DrawDC && NoDataPlaceholderColor(color)) DrawErrorFaks(*DrawDC, World, color);
    return;
  }
  const int32_t page = GetGraphActPage();
  const TSClass_GraphicElementar* master = IsMaster ? this : GetMasterElementFromGroup();
  // The master decides how many pages there are. Without one, or on a page beyond its last,
  // nothing is drawn.
  if (!master || page < 1 || page > master->GetPageC()) return;
  const double pageBegin = GetPageBeg(page), pageEnd = GetPageEnd(page);
  IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
  if (LogParams()->LogDataSource()->BuildFromDocuments()) {
    DrawPictureLog(DrawDC, group, pageEnd, pageBegin, page, DrawOpt, World, Render);
    return;
  }
  if (!IsTableMode()) DrawBoreholeColumn(DrawDC, group, pageEnd, pageBegin, page, DrawOpt, World, Render);
  // Drawn after the column, and in table mode the only part that is drawn.
  DrawLayerTexts(DrawDC, group, pageEnd, pageBegin, page, DrawOpt, World, Render);
}

// ----------------------------------------------------------------------------- registration

void AddBoreholeLogClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The element and settings classes are registered ahead of the log and the columns that build
    // on them.
    AddGraphicElementClasses();
    AddLogSettingsClasses();
    AddImplementedClass(TSClass_DrawLog::StaticClassInfo());
    AddDrawEditMarkerClasses();
    AddGWaterClasses();
    AddDepthScaleClasses();
    AddSymbolLogClasses();
    AddSampleClasses();
    AddDrawGraphicLegendClasses();
    AddWellClasses();
    AddDIN4022Classes();
  });
}

}  // namespace stavix
