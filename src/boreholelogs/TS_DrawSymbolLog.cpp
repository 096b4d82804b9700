/*
 * Draws a column of marks beside a borehole log, one group of marks per depth layer of a special
 * information table. CreateElementPictures must run first: it resolves the frame's location
 * through a small adapter and fills GrfPics and TrcNumb. CalcDraw then sets CalcOK, which needs
 * both these pictures and a group master that is already calculated. DrawToDevice and
 * LEGEND_AddItems only read that state, and the paging and page depths come from the master, not
 * from this element. When the marks cannot be drawn, DrawToDevice may paint a coloured placeholder
 * whose colour tells which stage failed.
 */
#include "boreholelogs/TS_DrawSymbolLog.h"

#include <algorithm>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_LayerFill.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_TranslationTypes.h"
#include "graphics/World.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SymbolLogDataSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SymbolLog, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawSymbolLog, TSClass_GraphicElementar)

namespace {

// The placeholder colours: no frame object, no pictures, pictures that
// could not be placed (the lowest byte is red).
constexpr gfx::TColor kSymbolLogNoFrameObjectColor = 0xFF0000;
constexpr gfx::TColor kSymbolLogNoPicturesColor = 0xFF00FF;
// With red in the lowest byte, 255 is pure red, while 0xFF0000 above is blue and 0xFF00FF is
// magenta.
constexpr gfx::TColor kSymbolLogNotCalculatedColor = 255;
// The draw type of a symbol mark ("*").
constexpr uint8_t kSymbolDrawType = 42;
// Problem: the object has no special information in the table.
constexpr uint16_t kProblemNoSpecialInfo = 1508;

// Forwards the location interface to a loaded object, so the element's picture code depends on the
// interface alone.
class TSymbolLogStavixLocation final : public ISymbolLogLocation {
 public:
  explicit TSymbolLogStavixLocation(TSClass_StavixObject& location) : loc_(location) {}
  bool HasTableStructure(const String& TableDesc) const override {
    return loc_.TABLES_FindStructure(TableDesc) != nullptr;
  }
  // Yields 0 both when the table is not found and when its structure has no description, so a
  // caller cannot tell these cases from a real 0.
  int32_t TableStandard(const String& TableDesc) const override {
    const TSClass_TableStructure* ts = loc_.TABLES_FindStructure(TableDesc);
    return ts && ts->Description() ? int32_t(ts->Description()->Tab_LanguageID()) : 0;
  }
  bool CalcSpecialPictures(const String& Desc, int32_t GroupCode, bool UseComponentData,
                           TSVO_SpecialPics& Pics) override {
    return loc_.LAYERS_CalcSpezialPictures(Desc, GroupCode, UseComponentData, Pics);
  }

 private:
  // Held by reference and not owned: the location object must outlive the adapter.
  // CreateElementPictures meets this by dropping the adapter when it returns.
  TSClass_StavixObject& loc_;
};

}  // namespace

std::unique_ptr<ISymbolLogLocation> MakeSymbolLogLocation(TSClass_StavixObject* Location) {
  if (!Location) return nullptr;
  return std::make_unique<TSymbolLogStavixLocation>(*Location);
}

// Splits the column's width in integer steps: the marks start a quarter of the width in and take
// half of it. For XPos 200 and XWide 100 this gives X 225, Width 50 and Spacing 50. For XWide 7
// the halves round down: X is XPos + 3 - 1, and Width and Spacing are 3.
TSymbolLogMarkPlace SymbolLogMarkPlace(int32_t XPos, int32_t XWide) {
  TSymbolLogMarkPlace p;
  p.X = AddSaturated(XPos, XWide / 2 - XWide / 4);
  p.Spacing = XWide / 2;
  p.Width = XWide / 2;
  return p;
}

// ----------------------------------------------------------------------------- settings

void TSClass_SymbolLogDataSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The defaults (group code 16, frame object 1, shown in the legend) are set only when
  // InitProperty returns true; otherwise the value is left alone.
  if (InitProperty<TS_PropertyInt16>(2)) SetGroupCode(16);
  if (InitProperty<TS_PropertyWord16>(3)) SetMFrameObjIndex(1);
  InitProperty<TS_PropertyByte>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetShowInLegend(true);
}

String TSClass_SymbolLogDataSource::GetUserClassName() const { return GetMessage(3141); }

void TSClass_SymbolLog::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SymbolLogDataSource>(1, 1);
  InitStavixClass<TSClass_Line>(2, 2);
}

String TSClass_SymbolLog::GetUserClassName() const { return GetMessage(2494); }

// The 2 is the child slot in which InitProperties creates the line; the two numbers must stay in
// step.
TSClass_Line* TSClass_SymbolLog::LineType() const { return GetChild<TSClass_Line>(2); }

// ----------------------------------------------------------------------------- element

TSClass_DrawSymbolLog::~TSClass_DrawSymbolLog() = default;

void TSClass_DrawSymbolLog::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_SymbolLog>(2, 2);
}

void TSClass_DrawSymbolLog::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  TrcNumb = 0;
  GrfPics.reset();
}

void TSClass_DrawSymbolLog::FreeRuntimeFields() {
  GrfPics.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawSymbolLog::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_ESonder);
}

String TSClass_DrawSymbolLog::GetUserClassName() const { return ElementNameOr(1507); }

void TSClass_DrawSymbolLog::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  // Overwrites whatever the caller passed with an empty info, whichever class is asked for.
  info = TTS_ClipboardInfo{};
}

TS_Stavix* TSClass_DrawSymbolLog::TreeViewUI_DefaultClass() const {
  const TSClass_SymbolLog* settings = SymbolLogParams();
  return settings ? settings->SymbolLogDataSource() : nullptr;
}

void TSClass_DrawSymbolLog::CheckStyle() {
  if (TSClass_GraphicBasic* b = Basic()) b->RemoveStyle(uint16_t(4 | 16));
}

String TSClass_DrawSymbolLog::GetObjName() const { return GetMessage(1507); }

void TSClass_DrawSymbolLog::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  // The missing information is reported only when a frame object exists but gave no pictures. If
  // pictures exist and only the placing failed, nothing is added here.
  if (!HasFrameObject() || CalcOK || GrfPics) return;
  ProblemInfo.Set(kProblemNoSpecialInfo, 0);
}

// MFrameObjIndex counts from 1 and the lookup from 0, so the default of 1 asks for object 0.
TSClass_StavixObject* TSClass_DrawSymbolLog::GetLoadedFrameObject() const {
  // The object of a multi-object frame the data source names, else the frame's object.
  if (INFO_IsPartOfMFrame())
    return GetLoadedMFrameObject(int32_t(SymbolLogParams()->SymbolLogDataSource()->MFrameObjIndex()) - 1);
  return inherited::GetLoadedFrameObject();
}

std::unique_ptr<ISymbolLogLocation> TSClass_DrawSymbolLog::FrameLocation() const {
  return MakeSymbolLogLocation(GetLoadedFrameObject());
}

String TSClass_DrawSymbolLog::DataSourceDesc() const {
  return GetFinalLogDataSourceDesc(SymbolLogParams()->SymbolLogDataSource()->DataSource());
}

// The table is the part of the data source description before the first colon: "A:B:C" gives "A",
// and a text without a colon is returned whole.
String TSClass_DrawSymbolLog::TableDesc() const {
  const String desc = DataSourceDesc();
  const size_t colon = desc.find(u':');
  return colon == String::npos ? desc : desc.substr(0, colon);
}

bool TSClass_DrawSymbolLog::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  // -1 means that the user set no width. The result is never below 20: -1 and 5 both give 20,
  // while 50 stays 50.
  ObjXWide = std::max(AUserWide == -1 ? 20 : AUserWide, 20);
  ObjYBeg = ObjYEnd = 0;
  return GrfPics != nullptr;
}

void TSClass_DrawSymbolLog::MFrameGetUsedObjects(std::vector<String>& Items) {
  MFrameAddUsedObject(Items, SymbolLogParams()->SymbolLogDataSource()->MFrameObjIndex());
}

// ----------------------------------------------------------------------------- pictures and calculation

void TSClass_DrawSymbolLog::CreateElementPictures() {
  // Dropped before anything can fail, so every early return below leaves the element without
  // pictures instead of with those of an earlier calculation.
  GrfPics.reset();
  const std::unique_ptr<ISymbolLogLocation> location = FrameLocation();
  if (!location) return;
  const String desc = DataSourceDesc();
  const String table = TableDesc();
  if (!location->HasTableStructure(table)) return;
  TrcNumb = location->TableStandard(table);
  const TSClass_SymbolLogDataSource* ds = SymbolLogParams()->SymbolLogDataSource();
  // Built in a local object and moved to GrfPics only at the end, so a failed calculation never
  // exposes half-filled pictures.
  auto pics = std::make_unique<TSVO_SpecialPics>();
  if (!location->CalcSpecialPictures(desc, ds->GroupCode(), ds->UseComponentData(), *pics)) return;
  if (UseAngleInGraphic()) pics->RecalcBoreholeAngle(GetAngleFactorFromFrame());
  // The depth factor goes through the same scaling call as the angle factor; when both are in use,
  // they are applied one after the other.
  if (UseDepthFactorInGraphic()) pics->RecalcBoreholeAngle(GetDepthFactorFromFrame());
  double maxElevation = 0;
  // Comes after the scaling, so the offset itself is not scaled. With a highest elevation of 120
  // and an own first elevation of 115, the pictures are recalculated with 5.
  if (MFrameUseElevation(maxElevation)) pics->RecalcElevation(maxElevation - GetFirstNNHoehe());
  GrfPics = std::move(pics);
}

void TSClass_DrawSymbolLog::CalcDraw(gfx::DeviceContext* CalcDC) {
  AddRectToUpdNew(ScreenRefreshRectangle);
  ClearScreenBuffer();
  // Cleared first, so that a failure below cannot leave the result of an earlier run in place.
  CalcOK = false;
  if (GrfPics) {
    // The master has to be calculated before this element. CalcError becomes 1 when the master is
    // not ready and 10 when the group has none; without pictures it is not touched here.
    const TSClass_GraphicElementar* master = GetMasterElementFromGroup();
    if (master && master->CalcOK)
      CalcOK = true;
    else
      CalcError = master ? 1 : 10;
  }
  CalcWorldCoord();
  inherited::CalcDraw(CalcDC);
}

// ----------------------------------------------------------------------------- legend

void TSClass_DrawSymbolLog::LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) {
  constexpr uint32_t kConsistency = 1u << uint32_t(TLegendItemType::legit_Consistency);
  auto* items = DestinationItems ? DestinationItems->As<TSClass_LegendItems>() : nullptr;
  const TSClass_SymbolLog* settings = SymbolLogParams();
  // GrfPics is tested before the settings are read. A destination of another class counts as none,
  // because the As cast above then gives null.
  if (!items || !(ItemTypes & kConsistency) || !GrfPics || !settings->SymbolLogDataSource()->ShowInLegend()) return;
  const TSClass_TranslationTypes* trc = TranslationTypes();
  const String signTable = trc ? trc->GetSignTable(uint16_t(TrcNumb)) : String();
  const TSClass_Line* line = settings->LineType();
  for (int i = 0; i < GrfPics->Count(); ++i) items->AddConsistencyLegendSymbol((*GrfPics)[i].Konsistenz, signTable, *line);
}

// ----------------------------------------------------------------------------- drawing

bool TSClass_DrawSymbolLog::NoDataPlaceholderColor(gfx::TColor& Color) const {
  // The order matters: a missing frame object is shown even in a section's object layer, while the
  // other two cases are suppressed there.
  if (!HasFrameObject()) {
    Color = kSymbolLogNoFrameObjectColor;
    return true;
  }
  if (ElementInSectionObjectLayer()) return false;
  Color = GrfPics ? kSymbolLogNotCalculatedColor : kSymbolLogNoPicturesColor;
  return true;
}

void TSClass_DrawSymbolLog::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                         const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                         const TSL_RenderSettings& Render) {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return;
  const double outScale = sp->GraphicOutScale();
  const TSClass_GraphicElementar* master = GetMasterElementFromGroup();
  const TSClass_GraphicBasic* b = Basic();
  // If one of these is missing, control falls through to the placeholder at the end. Once inside,
  // the method returns without a placeholder, even if no layer falls on the page.
  if (master && CalcOK && GrfPics && b) {
    String signTable, symbolTable;
    if (const TSClass_TranslationTypes* trc = TranslationTypes())
      trc->GetSignSymbTables(uint16_t(TrcNumb), signTable, symbolTable);
    const TSGN_SgnReg* signs = SignRegistry();
    const int32_t page = GetGraphActPage();
    // The page's depth range is the master's, so the marks line up with the other columns of the
    // group.
    const double pageBegin = master->GetPageBeg(page), pageEnd = master->GetPageEnd(page);
    const TSymbolLogMarkPlace place = SymbolLogMarkPlace(b->XPos(), b->XWide());
    IGrfExpGroup* group = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
    const TSClass_Line* line = SymbolLogParams()->LineType();
    const bool bmpFill = DrawOpt.OutDest == SLDT_Screen;
    // Without a sign registry or a line the loop does not run at all, and the column stays empty.
    for (int i = 0; i < GrfPics->Count() && signs && line; ++i) {
      const TSVO_SpecialPic& pic = (*GrfPics)[i];
      int32_t top = 0, bottom = 0;
      // Computes the layer's top and bottom on this page; a layer for which this fails is skipped.
      // A layer from 8 to 12 whose first mark is a symbol is then left out on a page from 0 to 10,
      // as 12 lies beyond it, and drawn on the page from 10 to 20.
      if (!CalculateLayerY(pageBegin, pageEnd, pic.HG, pic.LG, outScale, top, bottom)) continue;
      // A symbol stands at the layer's bottom: only on the page that holds it.
      if (pic.Konsistenz[0].DrType == kSymbolDrawType && (pic.LG < pageBegin || pic.LG > pageEnd)) continue;
      DrawKons(*signs, DrawDC, group, World, Layer(), u"SYMBOLLOG", bmpFill, place.X, top, bottom, place.Width,
               place.Spacing, pic.Konsistenz, symbolTable, signTable, *line, Render);
    }
    return;
  }
  // The placeholder needs a device context and draw options that allow it, so exports without a
  // context get none.
  if (!DrawDC || !SL_TC::ShowNoData(DrawOpt)) return;
  gfx::TColor color = 0;
  if (NoDataPlaceholderColor(color)) DrawErrorFaks(*DrawDC, World, color);
}

void TSClass_DrawSymbolLog::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                     uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  // A dragged corner gets the base class's outline; the shape below is only for moving the whole
  // element.
  if (ActCorner != 0) {
    inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
    return;
  }
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const int32_t l = ExtR.Left + ByX, r = ExtR.Right + ByX, t = ExtR.Top + ByY, bottom = ExtR.Bottom + ByY;
  // Integer division: with a YWide of 100 the ellipse runs from 33 to 66 below the top edge.
  const int32_t third = b->YWide() / 3;
  World.Line(FaksDC, l, t, r, t);
  World.Line(FaksDC, l, bottom, r, bottom);
  World.Ellipse(FaksDC, l, t + third, r, t + 2 * third);
}

// ----------------------------------------------------------------------------- registration

void AddSymbolLogClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The base element classes are registered first, since the column's class derives from one of
    // them. call_once makes repeated calls harmless, also from several threads.
    AddGraphicElementClasses();
    for (const TS_ClassInfo* cls : {&TSClass_SymbolLogDataSource::StaticClassInfo(),
                                    &TSClass_SymbolLog::StaticClassInfo(), &TSClass_DrawSymbolLog::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
