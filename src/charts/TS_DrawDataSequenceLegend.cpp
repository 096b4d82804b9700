// The data-sequence element's legend items, its link to a chart element's
// colour legend, the quick-view range control, the objects of a
// multi-object frame it uses, and the layout editor's operations.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesData.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementarData.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "graphics/WorldDraw.h"
#include "layouts/TS_QuickViewControls.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_Selector.h"

namespace stavix {

namespace {

// The editor image of the data-type list entry.
constexpr int32_t kTabListImageDataTypes = 122;
// The length of the corner marks of the move outline, in device pixels.
constexpr int32_t kFaksCornerMark = 5;
// The property of a parameter definition that names its depth field.
constexpr uint8_t kParamDefDepthFieldProp = 10;

// The series the edited property object lies below (itself when it is one).
TSClass_DataSeqSerie* SerieAbove(TS_Stavix* PropStavix) {
  // A null property yields no series. The callers then take the element's loaded object without
  // asking a series which one to use.
  if (!PropStavix) return nullptr;
  if (auto* s = PropStavix->As<TSClass_DataSeqSerie>()) return s;
  // GetParentClass is asked for exactly this class, which is what makes the static cast valid. A
  // null result stays null, so the caller still has to test it.
  return static_cast<TSClass_DataSeqSerie*>(PropStavix->GetParentClass(TSClass_DataSeqSerie::StaticClassInfo()));
}

// The measured parameters of the object's samples ("-}  "), filters ("-;  ")
// and of the object itself ("-:  "): per source the data types of the
// inventory type of the object's table of kind 9, 8 or 1, each parameter
// named by the source's mark, its data type and its field.
void AddMeasuredParameters(const TSClass_StavixObject& Object, const TSClass_MeasurementDescription* Description,
                           TSClass_StavixTree& Tree) {
  // Without a measurement description there are no data types to offer, and the tree stays as it
  // was.
  if (!Description) return;
  struct TSource {
    int Kind;
    const char16_t* Mark;
  };
  // The order of this list is the order in which the sources' parameters enter the tree.
  for (const TSource& source : {TSource{9, kDataSeqMarkMESSamples}, TSource{8, kDataSeqMarkMESFilters},
                                TSource{1, kDataSeqMarkMESObject}}) {
    // The object may have no table of the kind. The type name then stays empty and the source is
    // skipped, while the remaining ones are still tried.
    const TSClass_TableStructure* structure = Object.TABLES_FindStructure(source.Kind);
    const String invType = structure ? structure->Description()->GetInvTypeDesc() : String();
    if (!invType.empty())
      Description->GUI_COMPLEX_BuildParameters(Tree, nullptr, invType, source.Mark,
                                               TLTO_BuildFieldListOptions(1u << lbtvo_AppendDatTypeDesc));
  }
}

// The text after the first ":" of a parameter name, trimmed.
String AfterFirstColon(const String& Name) {
  // "Strata: Depth" gives "Depth". A name without a colon gives an empty string, so the field
  // lookup that follows gets an empty name.
  const size_t colon = Name.find(u':');
  return colon == String::npos ? String() : Ext_Str::Trim(Name.substr(colon + 1));
}

// The long, short and unit names of a field definition.
void TakeFieldNames(const TSClass_FieldDef* Def, String& Long, String& Short, String& Unit) {
  // A failed lookup leaves the three strings untouched. ResolveLegendMacros passes them in empty,
  // so its placeholders then vanish from the text instead of staying visible.
  if (!Def) return;
  Long = Def->Field_Long();
  Short = Def->Field_Name();
  Unit = Def->Field_Unit();
}

}  // namespace

// ----------------------------------------------------------------------------- legend

void TSClass_DrawDataSequence::ResolveLegendMacros(TSClass_DataSeqSerie& ASerie) {
  // Rewrites the legend text of each macro from its template, with the names and unit of the
  // series' first parameter filled in. A series whose parameter comes from a query is left alone,
  // and its legend texts keep their present values.
  if (ASerie.ParamDef()->ParamFromQuery()) return;
  TSClass_LegendMacros* macros = ASerie.LegendMacros();
  if (!macros) return;
  // The series counts its frame objects from 1, the loader from 0: index 3 asks for object 2. An
  // index of 0 asks for -1.
  TSClass_StavixObject* object = GetLoadedFrameObject(int32_t(ASerie.MFrameObjIndex()) - 1);
  for (int i = 0; i < macros->Count(); ++i) {
    TSClass_LegendMacro* macro = macros->Macro(i);
    if (!macro) continue;
    // Each run starts from the macro template and not from the last result, so the placeholders
    // are still there when the parameter or the object changes. Without an object the template
    // itself becomes the legend text.
    String text = macro->Macro();
    if (object) {
      String longName, shortName, unitName;
      const String name = ASerie.GetFinalFirstParamName(object);
      // A data-sequence table of that name is tried before the name marks are looked at. It
      // supplies the long name alone, so the short-name and unit placeholders are replaced by
      // nothing.
      if (object->DATASEQ_FindTableByName(name)) {
        longName = name;
      } else if (name.starts_with(u"-> ")) {
        // The mark "-> " is three characters long, so "-> Depth" looks up the field with the long
        // name "Depth" in the object's table of kind 9.
        if (const TSClass_Table* t = object->TABLES_FindTableByType(9))
          TakeFieldNames(t->FieldDefs()->FindFieldDefLong(name.substr(3)), longName, shortName, unitName);
      } else if (name.starts_with(u"-|  ")) {
        // For a layer parameter the name carries both parts: GetLayerTabName extracts the table,
        // and the text after the first colon is the field.
        if (const TSClass_Table* t = object->TABLES_FindTable(TSClass_DataSeqSerie::GetLayerTabName(name)))
          TakeFieldNames(t->FieldDefs()->FindFieldDefLong(AfterFirstColon(name)), longName, shortName, unitName);
      } else if (name.starts_with(u"-}  ") || name.starts_with(u"-;  ") || name.starts_with(u"-:  ")) {
        // The description is requested only when there is a database. Without one, or without a
        // matching data type, the names stay empty.
        const TSClass_MeasurementDescription* description = INFO_GetDatabase() ? INFO_GetINV() : nullptr;
        String field;
        if (const TSClass_MeasurementDataType* type = description ? description->COMPLEX_HasSndMesParam(name, field)
                                                                  : nullptr)
          TakeFieldNames(type->MESPARAM_DATTYPE_FindFieldDef(AfterFirstColon(name)), longName, shortName, unitName);
      }
      // With the names "Iron" and "mg/l", "$%MESPARAMLONG$ [$%MESPARAMUNIT$]" becomes "Iron
      // [mg/l]"; if the lookup found nothing it becomes " []". These placeholders are filled
      // before the general translation, which therefore works on the finished names.
      text = Ext_Str::ReplaceAllText(text, u"$%MESPARAMLONG$", longName);
      text = Ext_Str::ReplaceAllText(text, u"$%MESPARAMSHORT$", shortName);
      text = Ext_Str::ReplaceAllText(text, u"$%MESPARAMUNIT$", unitName);
      text = object->TRANSLATE_GeneralData(text, TransOpt(to_UseChar13), 0);
    }
    macro->SetLegendText(text);
  }
}

// Builds the legend anew from the series that have something to show. It reads the master
// pictures, so it has to run after they are calculated; a series whose pictures are still missing
// gets no entry.
void TSClass_DrawDataSequence::LEGEND_FinalCalculation() {
  if (!FLegendItems) return;
  // The old items go before the series are checked, so an element without series ends up with an
  // empty legend and not with the last one.
  FLegendItems->FreeAll();
  TSClass_DataSeqSeries* series = Series();
  if (!series) return;
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_DataSeqSerie* s = series->Serie(i);
    // Series of another type than the normal one take no place in the legend.
    if (!s || s->SerieType() != TDataSeqSerieType::dsst_normal) continue;
    const TSVO_DataSeqPics* pics = s->SeriesData()->GetMasterSONPics();
    if (!pics || pics->Count() == 0) continue;
    // The macros have to be resolved before the legend text is read two lines below, or the entry
    // would show the text of an earlier calculation.
    ResolveLegendMacros(*s);
    auto* item = static_cast<TSClass_LegendItem*>(FLegendItems->AddClassToCollection(TSClass_LegendItem::StaticClassInfo()));
    item->SetText(s->LegendMacros()->GetMasterLegendText());
    const TSClass_DataSeqGraphic& g = *s->Graphic();
    // The symbol follows the draw type. Bars take their outline from the curve settings, and a
    // curve with symbols puts two symbols into the same item, the curve first. A draw type without
    // a case leaves an item with text alone.
    switch (g.DrawType()) {
      case TDataSeqDrawType::dsqdt_Curve:
        item->AddCurveLegendSymbol(*g.Curve()->SignOutLine());
        break;
      case TDataSeqDrawType::dsqdt_bar:
        item->AddSignOutLineFromSignOutLine(*g.Curve()->SignOutLine());
        break;
      case TDataSeqDrawType::dsqdt_table:
        item->AddLineLegendSymbol(*g.Tabelle()->Zwischenlinie());
        break;
      case TDataSeqDrawType::dsqdt_symbols:
        item->AddSymbolLegendSymbol(*g.Symbol());
        break;
      case TDataSeqDrawType::dsqdt_CurveSymbols:
        item->AddCurveLegendSymbol(*g.Curve()->SignOutLine());
        item->AddSymbolLegendSymbol(*g.Symbol());
        break;
    }
  }
}

// Fills the master pictures with legend data, either from the linked chart element or from the
// series itself. The chart legend wins when both are switched on, and without master pictures
// neither is calculated.
void TSClass_DrawDataSequence::CheckLegendChart(TSClass_DataSeqSerie& ASerie) {
  TSVO_DataSeqPics* pics = ASerie.SeriesData()->GetMasterSONPics();
  if (!pics) return;
  if (ASerie.UseChartLegend()) {
    TSClass_GraphicElementar* chart = Link_GetLinkToElementar();
    // The link may lead to an element of another kind. SLOT_ESSL is the identifier
    // TSClass_DrawSDChart gives itself in SetDefaults, and any other element is refused before its
    // legend is asked for.
    if (!chart || !chart->Basic() || chart->Basic()->Ident() != SLOT_ESSL) return;
    // The chart series is stored counting from 1 and passed on counting from 0, so a setting of 1
    // means index 0.
    chart->CalculateLegend(int(ASerie.Graphic()->Curve()->CurveLegend()->ChartSerie()) - 1, *pics);
  } else if (ASerie.UseSeriesLegend()) {
    if (TSClass_StavixObject* object = GetLoadedFrameObject(int32_t(ASerie.MFrameObjIndex()) - 1))
      ASerie.CalculateSeriesLegend(object, RequestCancel());
  }
}

// Names the chart the element is linked to. Several series may use a chart legend, but the first
// one with a non-empty chart name decides for the whole element; an empty result means no link.
String TSClass_DrawDataSequence::GetLink_LinkToName() const {
  const TSClass_DataSeqSeries* series = Series();
  if (!series) return String();
  for (int i = 0; i < series->Count(); ++i) {
    const TSClass_DataSeqSerie* s = series->Serie(i);
    if (!s || !s->UseChartLegend()) continue;
    const String name = s->Graphic()->Curve()->CurveLegend()->ChartName();
    if (!name.empty()) return name;
  }
  return String();
}

// Unlike GetLink_LinkToName, which stops at the first named chart, this puts the question to the
// series collection as a whole. An empty name is refused beforehand, so that series without a
// chart name cannot match it.
bool TSClass_DrawDataSequence::Link_IsLinkedTo(StringView ALinkToName) const {
  if (ALinkToName.empty() || !Series()) return false;
  return Series()->IsLinkedTo(String(ALinkToName));
}

// ----------------------------------------------------------------------------- quick view

bool TSClass_DrawDataSequence::QView_HasQVSelectors(TQVSelectorList* List) const {
  // List may be null when the caller merely wants to know whether selectors exist, as
  // QView_IAmQVClassHandler does.
  return Series() && Series()->HasQVSelectors(List);
}

bool TSClass_DrawDataSequence::QView_SelectorParamChange(const String& SelectorName, const String& SelectorParam) {
  return Series() && Series()->HasChangedQVSelectors(SelectorName, SelectorParam);
}

// Returns this element when it takes charge of the control, otherwise null. The range control
// depends on the parameter axis allowing quick configuration, the selection control on the series
// having selectors.
TS_Stavix* TSClass_DrawDataSequence::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  if (!Config) return nullptr;
  if (Config->Is<TSClass_QVC_DataSeqRangeSelElement>() && SOParams()->ParameterAchse()->AllowQuickConfig()) return this;
  if (Config->Is<TSClass_QVC_SelectionSelElement>() && QView_HasQVSelectors(nullptr)) return this;
  return nullptr;
}

namespace {
// The range control of Config when it is bound to the element and the
// element allows the quick configuration; none otherwise.
TSClass_QVC_DataSeqRangeSelElement* OwnRangeControl(TSClass_QVC_Elementar* Config,
                                                   const TSClass_DrawDataSequence& Element) {
  auto* control = Config ? Config->As<TSClass_QVC_DataSeqRangeSelElement>() : nullptr;
  // Several elements can share a quick view. The comparison by address keeps this element from
  // reading or changing a range control bound to another one.
  if (!control || control->Elementar != &Element) return nullptr;
  return Element.SOParams()->ParameterAchse()->AllowQuickConfig() ? control : nullptr;
}
}  // namespace

// Loads the axis bounds into the control, the counterpart of QView_DoPropChange. False tells the
// caller that the control was left unchanged.
bool TSClass_DrawDataSequence::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  TSClass_QVC_DataSeqRangeSelElement* control = OwnRangeControl(Config, *this);
  if (!control) return false;
  const TSClass_ValueAxisParams* skala = SOParams()->ParameterAchse()->Skala();
  control->SetUserFrom(skala->UserVon());
  control->SetUserTo(skala->UserBis());
  return true;
}

void TSClass_DrawDataSequence::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  (void)TheAction;
  const TSClass_QVC_DataSeqRangeSelElement* control = OwnRangeControl(Config, *this);
  if (!control) return;
  TSClass_ValueAxisParams* skala = SOParams()->ParameterAchse()->Skala();
  // The user range is switched on together with the bounds, since the control can be used while
  // the axis is still set to something else.
  skala->SetUserRange(true);
  skala->SetUserVon(control->UserFrom());
  skala->SetUserBis(control->UserTo());
  // The axis change is announced once both bounds are stored, and the recalculation comes last so
  // that it works with the new range.
  ParamAxisChange();
  CalcDrawDC();
}

// Collects the frame objects the series refer to, and does nothing for an element outside a
// multi-object frame.
void TSClass_DrawDataSequence::MFrameGetUsedObjects(std::vector<String>& Items) {
  if (!INFO_IsPartOfMFrame() || !Series()) return;
  for (int i = 0; i < Series()->Count(); ++i) {
    const TSClass_DataSeqSerie* s = Series()->Serie(i);
    if (!s) continue;
    // Index 0 is entered for "all objects". It covers whatever the remaining series could name, so
    // the loop ends here.
    if (s->ShowAllMFrameObjects()) {
      MFrameAddUsedObject(Items, 0);
      return;
    }
    MFrameAddUsedObject(Items, s->MFrameObjIndex());
  }
}

// ----------------------------------------------------------------------------- editor

TS_Stavix* TSClass_DrawDataSequence::TreeViewUI_DefaultClass() const { return GetGroupScaleProperties(); }

void TSClass_DrawDataSequence::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  // Whatever the caller left in the structure is overwritten with the defaults, whichever class is
  // on the clipboard.
  info = TTS_ClipboardInfo();
}

// Draws the outline that follows the mouse while the whole element is moved. A corner other than
// 0, or an element without basic data, is left to the base class.
void TSClass_DrawDataSequence::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                        uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  const TSClass_GraphicBasic* b = Basic();
  if (ActCorner != 0 || !b) return inherited::DrawFaks(FaksDC, FaxMode, World, ActCorner, ByX, ByY);
  // The stored extent is only shifted for drawing and stays unchanged: a left edge of 100 moved by
  // 20 is drawn at 120.
  const int32_t L = ExtR.Left + ByX, R = ExtR.Right + ByX, T = ExtR.Top + ByY, B = ExtR.Bottom + ByY;
  // The mark length is converted from device pixels to world units, so the marks look equally long
  // at every zoom.
  WorldDraw::CornerMarks(FaksDC, World, L, T, R, B, World.ConToW(kFaksCornerMark));
  World.Rectangle(FaksDC, b->BeginPX() + ByX, T, b->XPos() + b->XWide() + ByX, B);
}

void TSClass_DrawDataSequence::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  // The second pair of coordinates in this structure is used as width and height, not as a corner:
  // a point at 100 with a second value of 40 reaches to 140.
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  const double mark = World.ConToW(kFaksCornerMark);
  // the point's rectangle with its corner marks and the rectangle from the
  // point to the base offsets further
  auto point = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    WorldDraw::CornerMarks(FaksDC, World, x, y, x + w, y + h, mark);
    World.Rectangle(FaksDC, x, y, x + b->BasePX(), y + b->BasePY());
  };
  // Status 0 draws the new position, 1 the old and the new one, and 2 the old one alone.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2) point(p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2, p.OldNewPointY2);
  if (p.ChangeStatus < 2) point(p.NewPointX1, p.NewPointY1, p.NewPointX2, p.NewPointY2);
}

// The base class publishes the element's position first, and the base offsets are then added to
// it. The call has to stay in front, because the additions build on the values it has just
// written.
void TSClass_DrawDataSequence::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  inherited::SetPosPoint(AMode, ActCorner, ByX, ByY);
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  TSL_ObjPKoord& p = page->ObjPosPoint();
  p.ObjPointX1 += b->BasePX();
  p.ObjPointY1 += b->BasePY();
  // The world coordinates are derived again from the shifted point; otherwise they would still
  // describe the position without the offsets.
  p.ObjPointWX1 = page->GetWX(p.ObjPointX1);
  p.ObjPointWY1 = page->GetWY(p.ObjPointY1);
}

// Takes back the shift made by SetPosPoint: with a base offset of 30, a point at 130 gives the
// element position 100. Without basic data the point is returned as it is.
void TSClass_DrawDataSequence::PosPoint2XY(int32_t PosPX, int32_t PosPY, int32_t& AX, int32_t& AY) const {
  const TSClass_GraphicBasic* b = Basic();
  AX = PosPX - (b ? b->BasePX() : 0);
  AY = PosPY - (b ? b->BasePY() : 0);
}

String TSClass_DrawDataSequence::TabList_GetInfoHint(uint8_t PropID) const {
  (void)PropID;
  return GetMessage(2715);
}

void TSClass_DrawDataSequence::TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID,
                                                    std::vector<String>& List) const {
  (void)PropID;
  if (!PropStavix) return;
  const TSClass_DataSeqSerie* serie = SerieAbove(PropStavix);
  TSClass_StavixObject* object = nullptr;
  bool fromMeasurement = false;
  if (serie) {
    // Index 0 and index 1 both lead to the first loaded object, and 3 leads to object 2. The test
    // for 0 keeps the index from becoming -1.
    const int32_t index = serie->MFrameObjIndex() == 0 ? 0 : int32_t(serie->MFrameObjIndex()) - 1;
    object = GetLoadedFrameObject(index);
    fromMeasurement = serie->ParamDef()->ParamFromMeasurement();
  } else {
    object = GetLoadedFrameObject();
  }
  if (PropStavix->Is<TSClass_Selector>()) {
    if (fromMeasurement) {
      TabList_AddListItem(List, u"(" + GetMessage(3325) + u")", kTabListImageDataTypes);
      if (TSClass_MeasurementDescription* description = INFO_GetINV()) {
        std::vector<std::pair<String, TSClass_MeasurementDataType*>> types;
        description->GUI_BuildDataTypesList({}, types, {TDataTypeListOption::datatlopt_ComplexDataTypes});
        // A caption can come without a data type, and then gets -1 as its image.
        for (const auto& [caption, type] : types)
          TabList_AddListItem(List, caption, type ? type->GetClassImageIndex() : -1);
      }
    }
    if (object) {
      // This heading entry appears only when no data types were listed before it. With measurement
      // parameters the layer tables simply follow the data types.
      if (List.empty()) TabList_AddListItem(List, u"(" + GetMessage(3343) + u")", -1);
      std::vector<String> names;
      if (IElementLayerTables* layers = ElementLayerTables()) layers->LayerTableNames(*object, names);
      for (const String& name : names) TabList_AddListItem(List, name, -1);
    }
  } else if (PropStavix->Is<TSClass_DataSeqParam>()) {
    // A fixed entry comes first, so the list has a choice even when the frame offers no query
    // sources.
    TabList_AddListItem(List, GetMessage(1326), -1);
    std::vector<TSQDataSourceEntry> sources;
    INFO_AddFrameQueryDataSources(sources);
    for (const TSQDataSourceEntry& source : sources) TabList_AddListItem(List, source.Text, -1);
  }
}

bool TSClass_DrawDataSequence::BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                                                  TSClass_StavixTree& Tree) const {
  // The hint is set before the early exits, so the caller has it even when the tree stays empty.
  // The result is true on each path and says nothing about whether parameters were found.
  InfoHint = GetMessage(2715);
  if (!PropStavix) return true;
  const TSClass_DataSeqSerie* serie = SerieAbove(PropStavix);
  TSClass_StavixObject* object = nullptr;
  // A series that shows all objects has no single one to ask, so the first loaded object supplies
  // the parameter names on behalf of the others.
  if (serie)
    object = GetLoadedFrameObject(serie->ShowAllMFrameObjects() ? 0 : int32_t(serie->MFrameObjIndex()) - 1);
  else
    object = GetLoadedFrameObject();
  if (!object) return true;
  const TSClass_MeasurementDescription* description = INFO_GetINV();
  const TLTO_BuildFieldListOptions fields = LBOpt(lbtvo_FieldNames);
  const TLTO_BuildFieldListOptions macros = LBOpt(lbtvo_FieldNamesDollar);
  // a parameter read from a query offers the query's fields
  const TSClass_DataSeqParam* param = serie ? serie->ParamDef() : nullptr;
  // A parameter that is set to a query but has no query name counts as not read from a query, and
  // so still gets the object's own parameters.
  const String queryName = param && param->ParamFromQuery() ? param->QueryName() : String();
  const bool fromQuery = !queryName.empty();
  if (auto* selector = PropStavix->As<TSClass_Selector>()) {
    if (fromQuery) {
      AddQueryTemplateStructures(queryName, Tree, 0);
    } else {
      selector->BuildParameters(Tree, nullptr, description);
      // Field names are added only once a table has been chosen; a selection by data type has no
      // such table.
      if (!selector->IsDataTypeSelection() && !selector->SelectionObject().empty())
        object->TABLES_AddFieldNames(selector->SelectionObject(), Tree, nullptr, fields, String());
    }
  } else if (PropStavix->Is<TSClass_DataSeqCurveLegend>()) {
    object->DATASEQ_BuildParameters(Tree, nullptr, fields);
  } else if (PropStavix->Is<TSClass_AngleParam>()) {
    String field;
    // The choices for an angle depend on the series' first parameter: they are the fields of that
    // parameter's data type. Without a series or a matching type nothing is offered.
    const String name = serie ? serie->GetFinalFirstParamName(object) : String();
    if (const TSClass_MeasurementDataType* type = description ? description->COMPLEX_HasSndMesParam(name, field) : nullptr) {
      // The data type writes its own hint into this local string, so the hint set at the start
      // stays the one shown.
      String hint;
      type->BuildParameterTree(Tree, hint);
    }
  } else if (PropStavix->Is<TSClass_DataSeqParam>()) {
    // The query is tested before the property number, so the depth field of a query parameter is
    // also chosen from the query's fields.
    if (fromQuery) {
      AddQueryTemplateStructures(queryName, Tree, 0);
    } else if (PropID == kParamDefDepthFieldProp) {
      // A depth field can come from the samples or the filters, the table kinds 9 and 8, so the
      // full parameter list is not built here.
      object->TABLES_AddFieldNames(9, Tree, nullptr, fields, String());
      object->TABLES_AddFieldNames(8, Tree, nullptr, fields, String());
    } else {
      String sampleType;
      object->DATASEQ_BuildParameters(Tree, nullptr, fields);
      object->DATASEQ_BuildSampleParameters(Tree, nullptr, sampleType);
      AddMeasuredParameters(*object, description, Tree);
      object->DATASEQ_BuildLayerParameters(Tree, nullptr);
      // Fields of the object's own table carry the mark "-+  ", which tells them apart from the
      // other sources in the same tree.
      object->TABLES_AddFieldNames(1, Tree, nullptr, fields, u"-+  ");
    }
  } else if (PropStavix->Is<TSClass_LegendMacro>()) {
    // Texts need the fields in their macro form, hence the dollar variant here in place of the
    // plain names used for parameters.
    object->TABLES_AddFieldNames(1, Tree, nullptr, macros, String());
    if (fromQuery)
      AddQueryTemplateStructures(queryName, Tree, 0);
    else
      AddMesParam(Tree);
  } else if (auto* table = PropStavix->As<TSClass_DataSeqTable>()) {
    // A table whose settings allow no optional macro gets an empty tree.
    if (!table->OptionalMacroAllowed()) return true;
    object->TABLES_AddFieldNames(1, Tree, nullptr, macros, String());
    if (fromQuery) {
      AddQueryTemplateStructures(queryName, Tree, 0);
    } else {
      for (const int kind : {9, 8, 1}) object->TABLES_AddFieldNames(kind, Tree, nullptr, macros, String());
    }
  }
  return true;
}

}  // namespace stavix
