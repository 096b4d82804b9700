// The log element's answers to the layout editor and the section tool:
// snap points at the layer boundaries, the layer under the mouse, the
// section tool's layer picks, movable boundary aids on the editing layer,
// the data tables of the property editor and the layer preview set-up.
// None of them changes the location's data.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boreholelogs/TS_DrawEditMarkers.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawLogColumn.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/WorldDraw.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// Length of the corner marks of the move outline, in pixels.
constexpr int32_t kLogFaksCornerMark = 5;

// The images of the data-table list: the log's own class image for the
// automatic entry and the layer tables, the groundwater column's for the
// groundwater table, the well column's for piezometers, the picture
// element's for the documents.
constexpr int32_t kImageBorehole = 23;
constexpr int32_t kImageGWater = 25;
constexpr int32_t kImagePiezo = 83;
constexpr int32_t kImageDocuments = 30;

// The name of the layer the boundary aids work on.
constexpr const char16_t* kEditLayerName = u"edit layer";

}  // namespace

// ----------------------------------------------------------------------------- hit tests

std::vector<TSClass_DrawLog::TLogHitLayer> TSClass_DrawLog::HitTestLayers(int32_t PageNr) const {
  std::vector<TLogHitLayer> r;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = Basic();
  // Without a scale, a basic part, layer pictures or at least one picture there is nothing to hit,
  // so the list stays empty. Callers treat an empty list as no hit.
  if (!sp || !b || !FLayerPics || PictCount() == 0) return r;
  const TSClass_GraphicElementar* master = IsMaster ? this : GetMasterElementFromGroup();
  // Pages count from 1, and the master element of the group decides how many there are, even when
  // this element is not the master itself.
  if (!master || master->GetPageC() < PageNr || PageNr < 1) return r;
  const double outScale = sp->GraphicOutScale();
  // The scale is a divisor below. Writing the test as a negated comparison turns away NaN as well
  // as zero and negative values.
  if (!(outScale > 0)) return r;
  // Here a page is a depth range, so every layer is tried against the begin and end depths.
  // Otherwise a page is a run of whole pictures taken from the flexible page table.
  if (!IsMaster || sp->UserBreak()) {
    const double begin = GetPageBeg(PageNr), end = GetPageEnd(PageNr);
    for (int32_t i = 0; i < PictCount(); ++i) {
      double s = 0, e = 0;
      TLogHitLayer h;
      h.Index = i;
      // Layers that CalculateLayerY turns down are skipped, so a position in the result can differ
      // from the picture number. Index keeps the picture number for callers that need the layer's
      // data.
      if (CalculateLayerY(begin, end, PictHG(i), PictLG(i), outScale, s, e, h.Top, h.Bottom)) r.push_back(h);
    }
    return r;
  }
  const TFlexPages* fp = GetFlexPagesFromGroup();
  if (!fp) return r;
  // The page table's picture range is clamped to the pictures that exist; if nothing is left
  // between first and last, the loop adds nothing.
  const int32_t first = std::max(fp->BeginPic(PageNr), 0), last = std::min(fp->EndPic(PageNr), PictCount() - 1);
  const double base = PictHG(first);
  for (int32_t i = first; i <= last; ++i) {
    TLogHitLayer h;
    h.Index = i;
    // Both edges are measured from the page's first layer top, not summed from rounded heights, so
    // neighbouring layers that share a depth also share a y. With a base of 1.0, a depth of 2.5
    // and a scale of 0.01, the edge lies 150 units below YPos.
    h.Top = b->YPos() + RoundHalfEven((PictHG(i) - base) / outScale);
    h.Bottom = b->YPos() + RoundHalfEven((PictLG(i) - base) / outScale);
    r.push_back(h);
  }
  return r;
}

bool TSClass_DrawLog::SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) {
  const TSClass_GraphicBasic* b = Basic();
  if (!CalcOK || PictCount() == 0 || !b) return false;
  bool layerPoints = false, centrePoints = false;
  int32_t x0 = 0, x1 = 0;
  if (IsTableMode()) {
    layerPoints = IsPlainTable();
    x0 = b->XPos();
    x1 = b->XPos() + b->XWide();
  } else {
    const TSClass_LogLayers* layers = LogParams()->LogLayers();
    layerPoints = layers->DrawLayers() && layers->MainLayers()->DrawMainLayers();
    centrePoints = LogParams()->LogGraphic()->LogSpecialElements()->LogLines()->DrawLines();
    x0 = BeginPX();
    x1 = BeginPX() + TRCBSWide;
  }
  // With the layers and the centre line both switched off, nothing is drawn that a point could
  // snap to.
  if (!layerPoints && !centrePoints) return false;
  const int32_t page = ThePage ? ThePage->ActiveGraphPage() : GetGraphActPage();
  // On pages after the first, the hit-test positions are moved down by BasePY before they are
  // compared with the mouse.
  const int32_t shift = page > 1 ? b->BasePY() : 0;
  bool found = false;
  double best = 0;
  const auto consider = [&](int32_t x, int32_t y) {
    // The catch area is a square: with a SnapDistance of 10, an offset of 8 by 8 counts although
    // its distance is about 11.3. Widening to 64 bits keeps the subtraction from overflowing.
    if (std::abs(int64_t(MousePnt.X) - x) > SnapDistance || std::abs(int64_t(MousePnt.Y) - y) > SnapDistance) return;
    const double d = std::hypot(double(MousePnt.X) - x, double(MousePnt.Y) - y);
    // a later candidate at the same distance wins
    if (!found || d <= best) {
      found = true;
      best = d;
      // SPoint is written only for an accepted candidate, so when the method returns false the
      // caller's value is unchanged.
      SPoint = TPoint{x, y};
    }
  };
  for (const TLogHitLayer& h : HitTestLayers(page))
    for (int32_t y : {h.Top + shift, h.Bottom + shift}) {
      if (layerPoints) {
        consider(x0, y);
        consider(x1, y);
      }
      if (centrePoints) consider((x0 + x1) / 2, y);
    }
  return found;
}

void TSClass_DrawLog::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  // The inherited call has to come first, because the offsets below are added to the point it
  // leaves behind.
  inherited::SetPosPoint(AMode, ActCorner, ByX, ByY);
  if (IsTableMode()) return;
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  // the object point lies at the column centre, not at the element's corner
  TSL_ObjPKoord& p = page->ObjPosPoint();
  // PositionPointToColumn takes off exactly these two offsets again. Whoever changes one method
  // must change the other, or the outline drawn while positioning will jump away from the element.
  p.ObjPointX1 += b->BasePX() + TRCBSWide / 2;
  p.ObjPointY1 += b->BasePY();
  // The world coordinates are derived from the page point, so they are computed again after the
  // shift.
  p.ObjPointWX1 = page->GetWX(p.ObjPointX1);
  p.ObjPointWY1 = page->GetWY(p.ObjPointY1);
}

void TSClass_DrawLog::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                               uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  const TSClass_GraphicBasic* b = Basic();
  // The outline with the column is drawn only for a move of the whole graphic log, which is corner
  // 0. Other corners, tables and image logs keep the inherited outline.
  if (!b || ActCorner != 0 || IsTableMode() || IsImageLog())
    return inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
  const int32_t L = ExtR.Left + ByX, R = ExtR.Right + ByX, T = ExtR.Top + ByY, B = ExtR.Bottom + ByY;
  DrawLogFaksOutline(FaksDC, World, L, T, R, B, BeginPX() + ByX);
}

void TSClass_DrawLog::PositionPointToColumn(int32_t& X, int32_t& Y) const {
  const TSClass_GraphicBasic* b = Basic();
  // In table mode SetPosPoint adds no offset, so none is taken off here.
  if (!b || IsTableMode()) return;
  X -= b->BasePX() + TRCBSWide / 2;
  Y -= b->BasePY();
}

void TSClass_DrawLog::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  // x, y: the position point (the column centre in graphic mode); w, h: the size
  auto outline = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    // x and y are the lambda's own copies, so the stored position point is not altered. After the
    // call they hold the element's corner, and adding BasePX gives the left edge of the column.
    PositionPointToColumn(x, y);
    DrawLogFaksOutline(FaksDC, World, x, y, x + w, y + h, x + b->BasePX());
  };
  // Status 1 draws the old and the new outline, status 2 only the old one and status 0 only the
  // new one; other values draw nothing.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2)
    outline(p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2, p.OldNewPointY2);
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1) outline(p.NewPointX1, p.NewPointY1, p.NewPointX2, p.NewPointY2);
}

void TSClass_DrawLog::DrawLogFaksOutline(gfx::DeviceContext& DC, const TWO_System& World, int32_t L, int32_t T,
                                         int32_t R, int32_t B, int32_t ColumnLeft) const {
  WorldDraw::CornerMarks(DC, World, L, T, R, B, World.ConToW(kLogFaksCornerMark));
  // the column, kept inside the extent of a narrow element
  World.Rectangle(DC, std::min(ColumnLeft, R - 50), T, std::min(ColumnLeft + TRCBSWide, R - 20), B);
}

TRect TSClass_DrawLog::CalculateScreenRefreshRectangle() {
  TRect r = inherited::CalculateScreenRefreshRectangle();
  // For an image log the refresh area begins at the top of the group instead of the element's own
  // top. The widened rectangle is both stored and returned, so the two agree.
  if (IsImageLog())
    if (const IGraphicElementGroup* group = GetGroup()) r.Top = group->GroupExtent().Top;
  ScreenRefreshRectangle = r;
  return r;
}

TS_Stavix* TSClass_DrawLog::TreeViewUI_DefaultClass() const { return GetGroupScaleProperties(); }

void TSClass_DrawLog::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  // Whatever the caller passed in is reset, whichever class it asks about.
  info = TTS_ClipboardInfo();
}

void TSClass_DrawLog::GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) {
  // The inherited result stands unless a layer is hit below, in which case the layer replaces it.
  inherited::GetRightInfo(ThePage, MousePnt, RightInfo);
  const TSClass_GraphicBasic* b = Basic();
  if (CalcOK && PictCount() > 0 && b && GetGroupScaleProperties()) {
    const int32_t x0 = IsTableMode() ? b->XPos() : BeginPX();
    // In graphic mode the sensitive area runs from the column's left edge to InnerRight, measured
    // from XPos, so it is not tied to the column's width.
    const int32_t x1 = IsTableMode() ? b->XPos() + b->XWide() : b->XPos() + InnerRight;
    const int32_t page = ThePage ? ThePage->ActiveGraphPage() : GetGraphActPage();
    const std::vector<TLogHitLayer> layers = HitTestLayers(page);
    for (size_t k = 0; k < layers.size(); ++k) {
      const TRect r{x0, layers[k].Top, x1, layers[k].Bottom};
      // The edges count as inside, and the first match ends the search. On the boundary between
      // layers at 100 to 150 and 150 to 200, a mouse y of 150 therefore picks the upper one.
      if (MousePnt.X >= r.Left && MousePnt.X <= r.Right && MousePnt.Y >= r.Top && MousePnt.Y <= r.Bottom) {
        // This is the one-based position in the page's hit list, not the picture number.
        // FindSectionToolLayer relies on that when it looks up the picture.
        RightInfo.RightIParam = int32_t(k) + 1;
        RightInfo.RightRect = r;
        RightInfo.RightElement = this;
        break;
      }
    }
  }
  // The test lies outside the layer search, so a hit reported by the inherited call also receives
  // the data source.
  if (RightInfo.RightIParam != -1) RightInfo.RightDParam = DataSourceDesc();
}

// ----------------------------------------------------------------------------- section tool

bool TSClass_DrawLog::FindSectionToolLayer(TSClass_Graphic& Graphic, TPoint WorldMousePos, bool ShiftPress) {
  return FindSectionToolLayer(GetGraphicPage(), &Graphic.SectionTool, WorldMousePos, ShiftPress);
}

bool TSClass_DrawLog::FindSectionToolLayer(const IGraphicElementPage* ThePage, TSO_SectionTool* Tool,
                                           TPoint MousePnt, bool ShiftPress) {
  if (!Tool) return false;
  TSL_RightInfo info;
  GetRightInfo(ThePage, MousePnt, info);
  // A hit counts only if it is a layer of this element; inherited hits with another element or a
  // smaller number are refused.
  if (info.RightIParam < 1 || info.RightElement != this) return false;
  std::vector<TSO_SectionToolItem>& items = Tool->SectionToolItems;
  const auto own = std::find_if(items.begin(), items.end(),
                                [this](const TSO_SectionToolItem& i) { return i.GraphicElement == this; });
  if (own != items.end()) {
    // An element has one item in the tool at most. Without Shift an existing item is left as it is
    // and the pick reports false.
    if (!ShiftPress) return false;
    // r refers to the rectangle inside the item, so the changes below take effect at once. It must
    // not be used after the item has been erased.
    TRect& r = own->RightInfo.RightRect;
    const int32_t top = info.RightRect.Top, bottom = info.RightRect.Bottom;
    // The old area is registered before r changes, so that the part the item gives up is redrawn
    // too.
    AddRectToUpdNew(r);
    bool remove = false;
    // The comparisons are strict, so a layer that merely touches the item extends it. For an item
    // from 100 to 300, picking 100 to 150 leaves 150 to 300, picking 200 to 250 removes the item,
    // and picking 300 to 340 gives 100 to 340.
    if (top < r.Bottom && bottom > r.Top) {
      if (top == r.Top)
        r.Top = bottom;  // the item's top layer leaves it
      else if (bottom == r.Bottom)
        r.Bottom = top;  // the item's bottom layer leaves it
      else
        remove = true;  // a layer in the middle ends the item
      // Taking away the only layer leaves a height of zero, which ends the item as well.
      if (r.Bottom - r.Top <= 0) remove = true;
    } else {
      // The item stays one continuous range, so a gap is filled: 100 to 150 joined with 200 to 250
      // becomes 100 to 250.
      r.Top = std::min(r.Top, top);
      r.Bottom = std::max(r.Bottom, bottom);
    }
    if (remove)
      items.erase(own);
    else
      AddRectToUpdNew(r);
    return true;
  }
  const int32_t page = ThePage ? ThePage->ActiveGraphPage() : GetGraphActPage();
  // The page is chosen by the same rule as in GetRightInfo, so the list is built alike and the
  // one-based position still fits it.
  const std::vector<TLogHitLayer> layers = HitTestLayers(page);
  const int32_t index = layers[size_t(info.RightIParam - 1)].Index;
  TSO_SectionToolItem item;
  item.GraphicElement = this;
  item.RightInfo = info;
  item.LayerSign = (*FLayerPics)[index].FillSign;
  String symbolTable;
  GetSignSymbolTables(item.SignTab, symbolTable);
  item.SignMergeTRC = FSignMergeTRC;
  item.BreakProz = FLayerPics->BreakProz;
  Tool->AddItem(item);
  AddRectToUpdNew(info.RightRect);
  return true;
}

// ----------------------------------------------------------------------------- boundary aids

void TSClass_DrawLog::BuildGraphicSubElements() {
  const TSClass_GraphicBasic* b = Basic();
  if (!CalcOK || PictCount() == 0 || !b) return;
  int32_t layerNumber = 0;
  // The aids are created only while the element lies on the editing layer; elsewhere the method
  // leaves the graphic's objects untouched.
  if (!SameText(GetLayerName(layerNumber), kEditLayerName)) return;
  auto* graphic = dynamic_cast<TSClass_Graphic*>(GetParentGraphic());
  TSClass_GraphicObjects* objects = graphic ? graphic->GraphicObjects() : nullptr;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!objects || !sp) return;
  // The depths of page 1 are used, so boundaries on later pages get no aid.
  const double begin = GetPageBeg(1), end = GetPageEnd(1), outScale = sp->GraphicOutScale();
  if (!(outScale > 0)) return;
  int32_t previous = 0;
  for (int32_t i = 0; i < PictCount(); ++i) {
    const double lg = PictLG(i);
    // A boundary exactly at the page's begin would give an aid without height and is left out,
    // while one exactly at the end is kept.
    if (!(lg > begin && lg <= end)) continue;
    const int32_t g = RoundHalfEven((lg - begin) / outScale);
    auto* aid = static_cast<TSClass_DrawEdit_LayerBoundary*>(
        objects->AddClassToCollection(TSClass_DrawEdit_LayerBoundary::StaticClassInfo()));
    aid->ParentStavix = this;
    // The defaults are set before the individual values, which they could otherwise overwrite.
    aid->SetDefaults();
    TSClass_GraphicBasic* ab = aid->Basic();
    ab->SetLayer(b->Layer());
    // Clearing this style bit takes away sideways movement, since a boundary has only a depth to
    // change.
    ab->SetStyle(uint16_t(ab->Style() & ~uint16_t(gsb_MoveH)));
    // Each aid reaches from the previous boundary to its own. With a begin of 0, a scale of 0.01
    // and bottoms at 1.2 and 3.0, the first is 120 high and the second starts at 120 and is 180
    // high.
    aid->SetElementPosition(b->XPos(), b->YPos() + previous, b->XWide(), g - previous);
    if (TSClass_Line* line = aid->SignOutLine()->OutLine()) {
      line->SetColor(255);
      line->SetWidthHMM(50);
    }
    aid->LayerIndex = i;
    // Together with the scale and the top these tie page position to depth: the depth is PageBeg
    // plus the distance from BoreholeTop times OutScale. PicLayerBottom holds the exact depth,
    // free of rounding.
    aid->PageBeg = begin;
    aid->BoreholeTop = b->YPos();
    aid->OutScale = outScale;
    aid->PicLayerBottom = lg;
    previous = g;
  }
}

// ----------------------------------------------------------------------------- property editor

void TSClass_DrawLog::TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID, std::vector<String>& List) const {
  (void)PropStavix;
  (void)PropID;
  // The automatic entry comes first and is offered even when no location is loaded; all others
  // need one.
  TabList_AddListItem(List, u"(" + GetMessage(1038) + u")", kImageBorehole);
  TSClass_StavixObject* location = GetLoadedFrameObject();
  if (!location) return;
  std::vector<String> tables;
  location->LAYERS_AddTableNames(tables, false);
  for (const String& t : tables) TabList_AddListItem(List, t, kImageBorehole);
  const TSClass_ObjectTypeDefinitions* defs = location->ObjectTypeDefinitions();
  const String type = location->ObjectDescriptor();
  if (defs) {
    if (const TSClass_TableStructure* gw = defs->TableStructureByDescriptor(u"ONGRUNDW");
        gw && defs->FindObjectType(type, false) && defs->FindObjectType(type, false)->HasTableName(u"ONGRUNDW"))
      TabList_AddListItem(List, gw->Description()->DisplayNameDesc(), kImageGWater);
    // Kind by kind, every visible table of the kind that the object type has,
    // with the table's own image: an object type may hold several tables of one kind.
    for (int tableType : {9, 8, 4, 5, 6, 7, 15}) {
      TStringObjectList kindTables;
      defs->AddTableNames(kindTables, TTableKinds{tableType},
                          BTLOpt(lbtlo_excludeUnvisible) | BTLOpt(lbtlo_addImageIndex) | BTLOpt(lbtlo_localizeUIName),
                          type);
      // These names were requested with their image index already added, so they go straight into
      // the list instead of through TabList_AddListItem.
      for (const auto& entry : kindTables) List.push_back(entry.first);
    }
    if (defs->TableStructureByType(6, true, type, -1))
      for (int n = 1; n <= 9; ++n)
        TabList_AddListItem(List,
                            GetMessage(3248) + u" " + IntToStr(int64_t(n)) + u" [ABRT" +
                                Ext_Str::IntToStrZeroPad(n, 4) + u"]",
                            kImagePiezo);
  }
  TabList_AddListItem(List, GetMessage(2857) + u" [>DOC]", kImageDocuments);
}

String TSClass_DrawLog::TabList_GetInfoHint(uint8_t PropID) const {
  (void)PropID;
  return GetMessage(2715);
}

bool TSClass_DrawLog::BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                                         TSClass_StavixTree& Tree) const {
  (void)PropStavix;
  (void)PropID;
  // The hint is set before the location is checked, so the caller gets it even when the tree stays
  // empty.
  InfoHint = GetMessage(2715);
  const TSClass_StavixObject* location = GetLoadedFrameObject();
  if (!location) return true;
  // Query texts take precedence: an image log that uses them gets the variables of the queries,
  // not those of the head tables.
  if (UsesQueryTexts()) {
    // the location's variables and those of the layer queries
    location->DATASEQ_BuildLayerParameters(Tree, nullptr);
  } else if (IsImageLog()) {
    // the head tables name the documents: every head table of the object type
    if (const TSClass_ObjectTypeDefinitions* defs = location->ObjectTypeDefinitions())
      defs->BuildObjectTypeParameters(Tree, nullptr, location->ObjectDescriptor(), {}, -1, -1,
                                      LBOpt(lbtvo_addallheadtables), String());
  } else {
    location->TRANSLATE_BuildParameters(TableDesc(), Tree, nullptr, true);
  }
  return true;
}

// ----------------------------------------------------------------------------- layer preview

void TSClass_DrawLog::LayerPreview_Init(const String& LTPDesc, const String& SVDesc,
                                        TSClass_GraphicElementar* TemplateDrawLog, int32_t TranslationID) {
  TSClass_Log& log = *LogParams();
  // every setting back to its default, then the template's sources, graphic and texts
  log.AssignClass(TS_Stavix::CreateRoot<TSClass_Log>().get());
  // A null template and an element of another class both end up as no template, and the preview
  // then uses the defaults further down.
  const auto* templ = dynamic_cast<const TSClass_DrawLog*>(TemplateDrawLog);
  if (templ) {
    log.LogDataSource()->AssignClass(templ->LogParams()->LogDataSource());
    log.LogGraphic()->AssignClass(templ->LogParams()->LogGraphic());
    log.LogText()->AssignClass(templ->LogParams()->LogText());
  }
  // This has to follow the copying above, which would otherwise replace the requested source and
  // draw type with the template's.
  log.LogDataSource()->SetDataSource(SVDesc);
  log.LogGraphic()->SetDrawType(TLogDrawType::dlogdt_Borhole);
  log.LogLayers()->SetLogWidthAuto(false);
  if (!templ) log.LogLayers()->SubLayers()->SetDrawSubLayers(true);
  TSClass_LogTextOptions* options = log.LogText()->LogTextOptions();
  options->SetDrawDepth(false);
  options->SetDrawData(false);
  TSClass_LogTextMacro* macro = log.LogText()->LogTextMacro();
  macro->SetIgnoreUnknownFields(true);
  // The number is narrowed to a byte, so only values from 0 to 255 arrive unchanged.
  options->SetTextTRC(uint8_t(TranslationID));
  // With a template, its text type is kept. What follows chooses settings by table for a preview
  // that has none.
  if (templ) return;
  macro->SetTextType(TWB_WhatText::Klartext);
  if (SameText(LTPDesc, u"ABDBHLUG") || SameText(LTPDesc, u"ADIVOVU")) {
    for (TSClass_LayerSignLevel* level :
         {log.LogLayers()->MainLayers()->LayerSignLevel(),
          log.LogLayers()->SubLayers()->SubLayersDORA()->SubLayersDORALayers()->LayerSignLevel()}) {
      // The main layers and the sub-layers get the same merged signs, and a level that does not
      // exist is passed over.
      if (!level) continue;
      level->SetLevelType(TSignLevelType::dlogsl_merge);
      level->SetBackColorLevel(2);
      level->SetSignLevel(1);
    }
  } else if (SameText(LTPDesc, u"G1BORLOG")) {
    // This replaces the plain text type set just above.
    macro->SetTextType(TWB_WhatText::DIN);
  }
}

void TSClass_DrawLog::SetLayerTextTranslation(int32_t TranslationID) {
  LogParams()->LogText()->LogTextOptions()->SetTextTRC(uint8_t(TranslationID));
}

String TSClass_DrawLog::LayerTextMacro() {
  // The table's settings are applied before the macro is read, so that the answer reflects them.
  // Without a frame location the current settings are used as they stand.
  if (const std::unique_ptr<ILogLocation> location = FrameLocation()) ApplyTableSettings(*location, TableDesc());
  const String own = LogParams()->LogText()->LogTextMacro()->TextMacro();
  // An empty macro means that none was set for this log, and the default one is returned in its
  // place.
  return own.empty() ? GetDefaultTextMacro() : own;
}

}  // namespace stavix
