/*
 * Builds the settings tree of a data sequence and answers the questions drawing code asks about
 * it. The root holds the drawn series, value axis, depth axis and layout; each series holds a
 * parameter definition, a graphic with its draw-type parts, axis parameters and legend macros.
 * InitProperties methods create numbered slots with defaults, and accessors read them back by the
 * same numbers. A series name resolves through GetFinalParamName, whose result
 * DataSequenceSourceOf sorts by its leading mark. AddDataSeqClasses must have run, along with the
 * registrations of the classes fetched by id, before such a tree is built.
 */
#include "charts/TS_DataSeq.h"

#include <cmath>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"

namespace stavix {

// Each class implemented here also has its entry in the list of AddDataSeqClasses, so a class
// added in one place needs adding in the other.
STAVIX_IMPLEMENT_CLASS(TSClass_DepthAxisParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DepthAxisText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DepthAxis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqGridLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqGrid, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqCaption, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqLayout, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqCurveLegend, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqCurve, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqTable, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqPeakValues, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqSerie, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqSeries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqSeriesOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqSeriesExtOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqDrawSeries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeq, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_DataSeqRangeSelElement, TSClass_QVC_Elementar)

namespace {

// The value-axis, scale, axis-drawing, angle and legend-macro classes of the
// settings, by class id: whichever class the registry holds for the id
// builds the child, so stored data survives either way.
constexpr uint16_t kClassIdAxisGraphic = 119;
constexpr uint16_t kClassIdValueAxisParams = 123;
constexpr uint16_t kClassIdValueAxis = 125;
constexpr uint16_t kClassIdAngleParam = 1018;
constexpr uint16_t kClassIdLegendMacros = 488;

// The comparison is exact, including case. substr cuts at the end of the text, so a text shorter
// than the prefix simply compares unequal: "ab" against "abc" gives false.
bool StartsWith(const String& text, const char16_t* prefix) {
  return StringView(text).substr(0, std::char_traits<char16_t>::length(prefix)) == StringView(prefix);
}

// The sign library of a fill, replaced first when a replacement is given,
// loaded into the sign registry.
void DataSeqLoadFillSign(TSClass_SignOutLine* fill, const String& changeSTAVDEF) {
  // Each step down from the fill may be missing, and then nothing is loaded.
  TSClass_GraphicSign* sign = fill ? fill->Sign() : nullptr;
  TSClass_MergedSign* defs = sign ? sign->SignDefs() : nullptr;
  if (!defs) return;
  // The replacement is written into the fill's own definitions before the name is read back, so
  // the library loaded next is the new one. An empty replacement leaves the stored name in force.
  if (!changeSTAVDEF.empty()) defs->SetSignTab(changeSTAVDEF);
  const String tab = defs->SignTab();
  if (!tab.empty())
    if (TSGN_SgnReg* registry = SignRegistry()) registry->LoadSignLib(tab, true);
}

// A pasted font replaces the object's font (resetting its simple
// parameters when asked); a pasted object of the same class replaces all.
void DataSeqPasteFont(TS_Stavix& self, TSClass_Font* font, const TS_Stavix& clipClass, bool resetSimple) {
  // Comparing the addresses of the class records asks for exactly the same class; a merely related
  // class does not pass and goes on to the font test.
  if (&clipClass.ClassInfo() == &self.ClassInfo()) {
    self.AssignClass(&clipClass);
    return;
  }
  // With no font to fill, or a pasted object that is not a font, the paste ends without changing
  // anything.
  if (!font || !const_cast<TS_Stavix&>(clipClass).Is<TSClass_Font>()) return;
  font->AssignClass(&clipClass);
  // The reset has to follow the assignment, because the assignment would otherwise bring the
  // pasted values back in.
  if (resetSimple) font->ResetSimpleFontParams();
}

// A copied font may be pasted onto an object that holds a font.
void OfferFontPaste(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) {
  // The option is ORed in, so options the base class has already offered stay available. This is
  // the counterpart of DataSeqPasteFont: what is offered here is what ExecutePasteFromClipboard
  // later has to accept.
  if (clipClass && clipClass->InheritsFrom(TSClass_Font::StaticClassInfo())) {
    info.ClipboardInfo |= ClipOption(tclpo_PasteClass);
    info.ItemClassName = GetMessage(1022);
  }
}

}  // namespace

// The base class fills the info first and the font offer is added on top; in the other order the
// base could overwrite it. The caption and the peak values follow the same pattern.
void TSClass_DepthAxisText::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  OfferFontPaste(clipClass, info);
}

void TSClass_DataSeqCaption::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  OfferFontPaste(clipClass, info);
}

void TSClass_DataSeqPeakValues::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  OfferFontPaste(clipClass, info);
}

// The order of the tests decides. A query name wins over whatever mark the parameter name carries,
// so a name marked as samples together with a query name "Q1" is still dsqsource_Query. A name
// without a known mark, including an empty one, counts as a plain data sequence.
TSV_DataSequenceSource DataSequenceSourceOf(const String& finalParamName, const String& queryName) {
  if (!queryName.empty()) return dsqsource_Query;
  if (StartsWith(finalParamName, kDataSeqMarkSamples)) return dsqsource_Samples;
  if (StartsWith(finalParamName, kDataSeqMarkLayers)) return dsqsource_Layers;
  if (StartsWith(finalParamName, kDataSeqMarkGeneralData)) return dsqsource_GeneralData;
  if (StartsWith(finalParamName, kDataSeqMarkMESSamples)) return dsqsource_MESSamples;
  if (StartsWith(finalParamName, kDataSeqMarkMESFilters)) return dsqsource_MESFilters;
  if (StartsWith(finalParamName, kDataSeqMarkMESObject)) return dsqsource_MESObject;
  return dsqsource_DataSequence;
}

// The table is built on the first call and shared by all callers. It is handed out by reference,
// so replacing an entry changes the behaviour for every later user, GetFinalParamName among them.
TDataSeqObjectServices& DataSeqObjectServices() {
  static TDataSeqObjectServices services = [] {
    TDataSeqObjectServices s;
    s.GetFirstName = [](TSClass_StavixObject& object) { return object.DATASEQ_GetFirstName(); };
    s.FindTableByName = [](TSClass_StavixObject& object, const String& name) {
      // The load check runs before the lookup so that the table can be found, and both get the
      // name with its mark removed.
      object.DATASEQ_CheckLoadGraphicData(false, DataSequenceNameOf(name));
      return object.DATASEQ_FindTableByName(DataSequenceNameOf(name));
    };
    s.GetRecordByLG = [](TSClass_Table& table, double lg) { return TSClass_StavixObject::DATASEQ_GetRecordByLG(table, lg); };
    return s;
  }();
  return services;
}

// The mark is looked for at the very start, before any trimming, so a blank ahead of it keeps it
// in the name. Blanks between the mark and the name, and at the end, are dropped.
String DataSequenceNameOf(const String& finalParamName) {
  const StringView mark = kDataSeqParamPrefix;
  StringView name = finalParamName;
  if (StartsWithText(name, mark)) name.remove_prefix(mark.size());
  return Ext_Str::Trim(name);
}

// call_once makes repeated calls harmless. The value-axis, angle and legend-macro classes are not
// registered here although the settings create them by id; AddChartClasses registers them ahead of
// this call.
void AddDataSeqClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Legend items, fonts and sign outlines come first because the classes below create them as
    // children.
    AddLegendItemClasses();
    AddFontClasses();
    AddSignOutLineClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_DepthAxisParams::StaticClassInfo(), &TSClass_DepthAxisText::StaticClassInfo(),
          &TSClass_DepthAxis::StaticClassInfo(), &TSClass_DataSeqGridLines::StaticClassInfo(),
          &TSClass_DataSeqGrid::StaticClassInfo(), &TSClass_DataSeqCaption::StaticClassInfo(),
          &TSClass_DataSeqLayout::StaticClassInfo(), &TSClass_DataSeqCurveLegend::StaticClassInfo(),
          &TSClass_DataSeqCurve::StaticClassInfo(), &TSClass_DataSeqTable::StaticClassInfo(),
          &TSClass_DataSeqPeakValues::StaticClassInfo(), &TSClass_DataSeqParam::StaticClassInfo(),
          &TSClass_DataSeqLink::StaticClassInfo(), &TSClass_DataSeqGraphic::StaticClassInfo(),
          &TSClass_DataSeqSerie::StaticClassInfo(), &TSClass_DataSeqSeries::StaticClassInfo(),
          &TSClass_DataSeqSeriesOptions::StaticClassInfo(), &TSClass_DataSeqSeriesExtOptions::StaticClassInfo(),
          &TSClass_DataSeqDrawSeries::StaticClassInfo(), &TSClass_DataSeq::StaticClassInfo(),
          &TSClass_QVC_DataSeqRangeSelElement::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- depth axis

void TSClass_DepthAxisParams::InitProperties() {
  // The pattern used throughout: a call creates the slot with the given number, and the default is
  // set only when the call reports true, which keeps values that already exist. The numbers must
  // match those the accessors read, as with the font of TSClass_DepthAxisText, created in slot 4
  // and fetched by GetChild from slot 4.
  inherited::InitProperties();
  if (InitProperty<TS_PropertyReal>(1)) SetStep(1);
  if (InitProperty<TS_PropertyByte>(2)) SetAnzahlTeil(1);
  if (InitProperty<TS_PropertyByte>(3)) SetUseAnzahlHaupt(false);
  if (InitProperty<TS_PropertyByte>(4)) SetAnzahlHaupt(2);
}

void TSClass_DepthAxisText::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawText(true);
  if (InitProperty<TS_PropertyByte>(2)) SetAbsTiefe(false);
  if (InitProperty<TS_PropertyByte>(3)) SetAnzKomma(1);
  // The result is ignored because the font keeps the defaults it sets up for itself.
  InitStavixClass<TSClass_Font>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetUseObjectAngle(false);
}

TSClass_Font* TSClass_DepthAxisText::Schriftart() const { return GetChild<TSClass_Font>(4); }

// Only a class paste is handled here; other insert options go to the base class. A copied depth
// axis text replaces the whole object, while a copied font replaces only the font and has its
// simple parameters reset.
void TSClass_DepthAxisText::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass) return;
  if (insertOption != tclpo_PasteClass) return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  DataSeqPasteFont(*this, Schriftart(), *clipClass, true);
}

void TSClass_DepthAxis::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DepthAxisParams>(1);
  InitStavixClass<TSClass_DepthAxisText>(2);
  // The class is looked up by id in the registry, and InitNewDarstellung adjusts the child only
  // when it has just been created, so existing drawing settings are not overwritten.
  if (InitStavixClass(RequireStavixClass(kClassIdAxisGraphic), 3)) InitNewDarstellung();
  if (InitProperty<TS_PropertyByte>(4)) SetAlignElevation(false);
  if (InitProperty<TS_PropertyByte>(5)) SetUserStartElevation(false);
  if (InitProperty<TS_PropertyReal>(6)) SetStartElevation(0);
}

// ----------------------------------------------------------------------------- layout

void TSClass_DataSeqGridLines::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(1);
  InitStavixClass<TSClass_Line>(2);
}

// TSClass_DataSeqGrid holds two objects of this class, in slots 3 and 4, and FIdent tells them
// apart: 3 gives message 3097, any other value 3098.
String TSClass_DataSeqGridLines::GetUserClassName() const { return GetMessage(FIdent == 3 ? 3097 : 3098); }
TSClass_Line* TSClass_DataSeqGridLines::MainLine() const { return GetChild<TSClass_Line>(1); }
TSClass_Line* TSClass_DataSeqGridLines::HelpLine() const { return GetChild<TSClass_Line>(2); }

void TSClass_DataSeqGrid::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetBisEndtiefe(false);
  if (InitProperty<TS_PropertyByte>(2)) SetVordergrund(false);
  InitStavixClass<TSClass_DataSeqGridLines>(3, 1);
  InitStavixClass<TSClass_DataSeqGridLines>(4, 2);
  InitStavixClass<TSClass_Line>(5, 3);
  if (InitProperty<TS_PropertyByte>(6)) SetDrawWithOutData(false);
}

TSClass_Line* TSClass_DataSeqGrid::Begrenzungslinie() const { return GetChild<TSClass_Line>(5); }

void TSClass_DataSeqCaption::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawCaption(true);
  // Alignment 6 is the caption's own default and is applied to a new font only; a font that
  // already exists keeps the alignment it has.
  if (InitStavixClass<TSClass_Font>(2)) Schriftart()->SetTextAlign(6);
  if (InitProperty<TS_PropertyInt16>(3)) SetXOffset(0);
  if (InitProperty<TS_PropertyInt16>(4)) SetYOffset(0);
}

TSClass_Font* TSClass_DataSeqCaption::Schriftart() const { return GetChild<TSClass_Font>(2); }

void TSClass_DataSeqCaption::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass) return;
  if (insertOption != tclpo_PasteClass) return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  // Unlike the depth axis text and the peak values, the caption passes false, so a pasted font
  // keeps its simple parameters.
  DataSeqPasteFont(*this, Schriftart(), *clipClass, false);
}

void TSClass_DataSeqLayout::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DataSeqGrid>(1, 1);
  InitStavixClass<TSClass_SignOutLine>(2, 2);
  InitStavixClass<TSClass_DataSeqCaption>(3, 3);
}

TSClass_SignOutLine* TSClass_DataSeqLayout::BackFill() const { return GetChild<TSClass_SignOutLine>(2); }

// ----------------------------------------------------------------------------- series parts

void TSClass_DataSeqCurveLegend::InitProperties() {
  inherited::InitProperties();
  // With the legend off and both names empty, a new series answers false to UseChartLegend as well
  // as UseSeriesLegend until the user has chosen a legend and named its source.
  if (InitProperty<TS_PropertyByte>(1)) SetUseLegend(false);
  if (InitProperty<TS_PropertyString>(2)) SetChartName(String());
  if (InitProperty<TS_PropertyWord16>(3)) SetChartSerie(1);
  if (InitProperty<TS_PropertyByte>(4)) SetColorLegendType(TColorLegendType::tclt_chart);
  if (InitProperty<TS_PropertyString>(5)) SetDataSequenceParam(String());
}

void TSClass_DataSeqCurve::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetCloseToAxis(true);
  // These settings belong to a new fill only. The sign, its definitions and its colours are used
  // without a test, so a newly created TSClass_SignOutLine has to bring them along.
  if (InitStavixClass<TSClass_SignOutLine>(2)) {
    TSClass_GraphicSign* sign = SignOutLine()->Sign();
    sign->SignDefs()->SetSignType(FTSL_Brush);
    sign->SignDefs()->MainSign(1)->SetIndex(17);
    sign->Colors()->SetUserDefined(true);
    sign->Colors()->SetSignColor(65535);
  }
  if (InitProperty<TS_PropertyByte>(3)) SetCutCurve(false);
  if (InitProperty<TS_PropertyReal>(4)) SetCutCurveDistance(1);
  InitStavixClass<TSClass_DataSeqCurveLegend>(5);
}

TSClass_SignOutLine* TSClass_DataSeqCurve::SignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }

void TSClass_DataSeqTable::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawValues(false);
  if (InitProperty<TS_PropertyByte>(2)) SetUseNullValues(false);
  if (InitProperty<TS_PropertyByte>(3)) SetInterpretValues(false);
  InitStavixClass<TSClass_Font>(4);
  InitStavixClass<TSClass_Line>(5);
  if (InitProperty<TS_PropertyInt16>(6)) SetTextOffsetX(0);
  if (InitProperty<TS_PropertyInt16>(7)) SetTextOffsetY(0);
  if (InitProperty<TS_PropertyByte>(8)) SetVerticalTextAlign(0);
  if (InitProperty<TS_PropertyByte>(9)) SetUseDecimals(false);
  if (InitProperty<TS_PropertyByte>(10)) SetDecimals(2);
  if (InitProperty<TS_PropertyString>(11)) SetOptionalMacro(String());
}

// The name depends on where the table sits: below a graphic with a symbol draw type it is message
// 1292, otherwise 1173. Without a graphic above it, 1173 is used too. Changing the draw type
// therefore changes the name shown for the same object.
String TSClass_DataSeqTable::GetUserClassName() const {
  const auto* graphic = static_cast<const TSClass_DataSeqGraphic*>(GetParentClass(TSClass_DataSeqGraphic::StaticClassInfo()));
  return GetMessage(graphic && graphic->IsSymbolDrawType() ? 1292 : 1173);
}

TSClass_Font* TSClass_DataSeqTable::Schriftart() const { return GetChild<TSClass_Font>(4); }
TSClass_Line* TSClass_DataSeqTable::Zwischenlinie() const { return GetChild<TSClass_Line>(5); }

// The macro is open only to series whose values come from a measurement or a query. A table
// outside any series gets false.
bool TSClass_DataSeqTable::OptionalMacroAllowed() const {
  const auto* serie = static_cast<const TSClass_DataSeqSerie*>(GetParentClass(TSClass_DataSeqSerie::StaticClassInfo()));
  return serie && (serie->ParamDef()->ParamFromMeasurement() || serie->ParamDef()->ParamFromQuery());
}

void TSClass_DataSeqPeakValues::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawValues(false);
  InitStavixClass<TSClass_Font>(2);
  InitStavixClass<TSClass_Line>(3);
}

TSClass_Font* TSClass_DataSeqPeakValues::Schriftart() const { return GetChild<TSClass_Font>(2); }
TSClass_Line* TSClass_DataSeqPeakValues::Anstrich() const { return GetChild<TSClass_Line>(3); }

void TSClass_DataSeqPeakValues::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass) return;
  if (insertOption != tclpo_PasteClass) return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  DataSeqPasteFont(*this, Schriftart(), *clipClass, true);
}

// The same class serves twice in a series: directly as the first parameter, and inside
// TSClass_DataSeqLink as the second. A new default or slot here affects both.
void TSClass_DataSeqParam::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetParamName(String());
  if (InitProperty<TS_PropertyString>(2)) SetProbenarten(String());
  if (InitProperty<TS_PropertyByte>(3)) SetProbenartenExl(false);
  if (InitProperty<TS_PropertyByte>(4)) SetPunktDarstellung(0);
  if (InitProperty<TS_PropertyString>(5)) SetProbenartenField(String());
  InitStavixClass<TSClass_PreSelection>(6, 1);
  // The default 1 picks a single object. The value 0 is special: ShowAllMFrameObjects and
  // HasAllMFrameSeries read it as all objects.
  if (InitProperty<TS_PropertyWord16>(7)) SetMFrameObjIndex(1);
  if (InitProperty<TS_PropertyString>(8)) SetFormel(String());
  if (InitProperty<TS_PropertyString>(9)) SetQueryName(String());
  if (InitProperty<TS_PropertyString>(10)) SetDepthFieldName(String());
}

String TSClass_DataSeqParam::GetUserClassName() const {
  const String name = ParamName();
  return name.empty() ? GetMessage(3050) : name;
}

// The caller passes the resolved name, so that a name starting with "$" is judged by what it
// translates to. The query name is taken from this object and has priority over it.
TSV_DataSequenceSource TSClass_DataSeqParam::DataSequenceSource(const String& finalParamName) const {
  return DataSequenceSourceOf(finalParamName, QueryName());
}

// Three of the sources count as measurement: samples, filters and the measurement object itself. A
// parameter with a query name does not, whatever its mark, since the query is tested first.
bool TSClass_DataSeqParam::ParamFromMeasurement() const {
  const TSV_DataSequenceSource s = DataSequenceSource();
  return s == dsqsource_MESSamples || s == dsqsource_MESObject || s == dsqsource_MESFilters;
}

bool TSClass_DataSeqParam::ParamFromQuery() const { return DataSequenceSource() == dsqsource_Query; }

void TSClass_DataSeqLink::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetUseLink(false);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawValues(true);
  InitStavixClass<TSClass_DataSeqParam>(3);
  InitStavixClass<TSClass_Line>(4);
  InitStavixClass<TSClass_Font>(5);
  if (InitProperty<TS_PropertyByte>(6)) SetAnzahlKomma(0);
}

// As with the table, the graphic above decides the name: 2604 for symbol draw types, 4576 for the
// others and for a link without a graphic above it.
String TSClass_DataSeqLink::GetUserClassName() const {
  const auto* graphic = static_cast<const TSClass_DataSeqGraphic*>(GetParentClass(TSClass_DataSeqGraphic::StaticClassInfo()));
  return GetMessage(graphic && graphic->IsSymbolDrawType() ? 2604 : 4576);
}

TSClass_Line* TSClass_DataSeqLink::Line() const { return GetChild<TSClass_Line>(4); }
TSClass_Font* TSClass_DataSeqLink::Schriftart() const { return GetChild<TSClass_Font>(5); }

// The parts for every draw type are created at once, whichever type is chosen. That lets the
// methods here reach the curve, table and link without null tests, and settings of one type
// survive a switch to another and back.
void TSClass_DataSeqGraphic::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawType(TDataSeqDrawType::dsqdt_bar);
  InitStavixClass<TSClass_DataSeqCurve>(2);
  InitStavixClass<TSClass_DataSeqTable>(3);
  InitStavixClass<TSClass_DataSeqSymbol>(4);
  InitStavixClass<TSClass_DataSeqPeakValues>(5);
  InitStavixClass<TSClass_DataSeqLink>(6);
  if (InitStavixClass(RequireStavixClass(kClassIdAngleParam), 7)) InitNewAngleParam();
}

TSClass_DataSeqSymbol* TSClass_DataSeqGraphic::Symbol() const { return GetChild<TSClass_DataSeqSymbol>(4); }

// The small table accompanies a curve or bars. A series drawn as dsqdt_table is itself the table
// and gives false, as do the symbol types, even when the table's DrawValues is on.
bool TSClass_DataSeqGraphic::DrawMiniTable() const {
  const TDataSeqDrawType t = DrawType();
  return (t == TDataSeqDrawType::dsqdt_Curve || t == TDataSeqDrawType::dsqdt_bar) && Tabelle()->DrawValues();
}

bool TSClass_DataSeqGraphic::LinkAsBand() const {
  const TDataSeqDrawType t = DrawType();
  return t == TDataSeqDrawType::dsqdt_Curve || t == TDataSeqDrawType::dsqdt_bar;
}

// ----------------------------------------------------------------------------- one series

void TSClass_DataSeqSerie::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DataSeqParam>(1);
  InitStavixClass<TSClass_DataSeqGraphic>(2);
  InitStavixClass(RequireStavixClass(kClassIdValueAxisParams), 3);
  if (InitProperty<TS_PropertyString>(4)) SetUserCaption(String());
  InitStavixClass(RequireStavixClass(kClassIdLegendMacros), 5);
}

// The run-time data is created after the base class has set up its fields and released before the
// base class frees them, so it lives strictly inside the base's lifetime.
void TSClass_DataSeqSerie::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  seriesData_ = std::make_unique<TDataSequenceSeriesData>();
}

void TSClass_DataSeqSerie::FreeRuntimeFields() {
  seriesData_.reset();
  inherited::FreeRuntimeFields();
}

// A parameter "Cl" with the caption "Chloride" reads "Cl (Chloride)". Without a parameter name,
// message 1038 in brackets stands in its place, and a caption is still appended.
String TSClass_DataSeqSerie::GetUserClassName() const {
  String name = ParamDef() ? ParamDef()->ParamName() : String();
  if (name.empty()) name = u"(" + GetMessage(1038) + u")";
  const String caption = UserCaption();
  if (!caption.empty()) name += u" (" + caption + u")";
  return name;
}

// Turns the stored name into the one to look up. A blank name falls back on the object's first
// data sequence; a name starting with "$" is translated by the object; any other name is returned
// as it is. Without an object, a blank name gives an empty string and a "$" name stays
// untranslated.
String TSClass_DataSeqSerie::GetFinalParamName(const String& paramDefParamName, TSClass_StavixObject* stavixObject) {
  if (Ext_Str::Trim(paramDefParamName).empty()) {
    // The service entry is tested as well, since the shared table can be changed by its users and
    // the entry may be empty.
    if (stavixObject && DataSeqObjectServices().GetFirstName)
      return DataSeqObjectServices().GetFirstName(*stavixObject);
    return String();
  }
  // Reading the first character relies on the blank test above, which has ruled out an empty
  // string. Only the very first character counts: " $X" with a leading blank is not translated.
  if (stavixObject && paramDefParamName[0] == u'$') return stavixObject->TRANSLATE_GeneralData(paramDefParamName, 0, 0);
  return paramDefParamName;
}

String TSClass_DataSeqSerie::GetFinalFirstParamName(TSClass_StavixObject* stavixObject) const {
  return GetFinalParamName(ParamDef()->ParamName(), stavixObject);
}

String TSClass_DataSeqSerie::GetFinalSecondParamName(TSClass_StavixObject* stavixObject) const {
  // The second parameter belongs to the link inside the graphic and follows the same rules as the
  // first, including the fallback to the first data sequence when it is blank.
  return GetFinalParamName(Graphic()->Link()->ParamDef()->ParamName(), stavixObject);
}

String TSClass_DataSeqSerie::GetCaptionParamName(TSClass_StavixObject* stavixObject) const {
  const String caption = UserCaption();
  // A user caption is returned untouched, before any name is resolved.
  if (!caption.empty()) return caption;
  const String name = GetFinalFirstParamName(stavixObject);
  const bool marked = StartsWith(name, kDataSeqMarkSamples) || StartsWith(name, kDataSeqMarkLayers) ||
                      StartsWith(name, kDataSeqMarkGeneralData) || StartsWith(name, kDataSeqMarkMESSamples) ||
                      StartsWith(name, kDataSeqMarkMESFilters) || StartsWith(name, kDataSeqMarkMESObject);
  const size_t colon = name.find(u':');
  // Only marked names are shortened, to what follows their first colon. An unmarked name such as
  // "a:b" keeps its colon and is returned whole.
  if (marked && colon != String::npos) return Ext_Str::Trim(StringView(name).substr(colon + 1));
  return name;
}

// Skips the first four characters, then takes the text up to the next colon: "XXXXTab1:pH" gives
// "Tab1". The four characters are not examined, so the caller has to pass a name that carries a
// layer mark. Names that are too short, or have no colon after the fourth character, give an empty
// string.
String TSClass_DataSeqSerie::GetLayerTabName(const String& finalParamName) {
  if (finalParamName.size() < 4) return String();
  const String rest = finalParamName.substr(4);
  const size_t colon = rest.find(u':');
  if (colon == String::npos) return String();
  return Ext_Str::Trim(StringView(rest).substr(0, colon));
}

// Tests the stored name, not the resolved one, so a "$" name is not translated for this question.
bool TSClass_DataSeqSerie::IsBasedOnGeneralData() const {
  return StartsWith(ParamDef()->ParamName(), kDataSeqMarkGeneralData);
}

// Only the presence of a macro text is tested; the limit on the source of the values is kept in
// OptionalMacroAllowed.
bool TSClass_DataSeqSerie::ShouldUseOptionalMacro() const { return !Graphic()->Tabelle()->OptionalMacro().empty(); }

namespace {

// The draw types that can be coloured by a legend. For other types both legend questions below
// answer false, while the legend settings stay stored.
bool DataSeqColorLegendDrawType(TDataSeqDrawType t) {
  return t == TDataSeqDrawType::dsqdt_Curve || t == TDataSeqDrawType::dsqdt_bar ||
         t == TDataSeqDrawType::dsqdt_CurveSymbols;
}

}  // namespace

// UseChartLegend and UseSeriesLegend exclude each other, because the legend type must be
// tclt_chart for one and tclt_serie for the other. Each also needs its own source name, so a
// legend that is switched on but names nothing has no effect.
bool TSClass_DataSeqSerie::UseChartLegend() const {
  const TSClass_DataSeqCurveLegend* legend = Graphic()->Curve()->CurveLegend();
  return legend->UseLegend() && legend->ColorLegendType() == TColorLegendType::tclt_chart &&
         !legend->ChartName().empty() && DataSeqColorLegendDrawType(Graphic()->DrawType());
}

bool TSClass_DataSeqSerie::UseSeriesLegend() const {
  const TSClass_DataSeqCurveLegend* legend = Graphic()->Curve()->CurveLegend();
  return legend->UseLegend() && legend->ColorLegendType() == TColorLegendType::tclt_serie &&
         !legend->DataSequenceParam().empty() && DataSeqColorLegendDrawType(Graphic()->DrawType());
}

// Index 0 alone is not enough: the graphic element holding the series must also be part of an
// MFrame. HasAllMFrameSeries looks at the index only.
bool TSClass_DataSeqSerie::ShowAllMFrameObjects() const {
  if (MFrameObjIndex() != 0) return false;
  const TSClass_GraphicElementar* element = ParentGraphicElementar(*this);
  return element && element->INFO_IsPartOfMFrame();
}

// ----------------------------------------------------------------------------- the series

void TSClass_DataSeqSeries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DataSeqSerie>();
}

void TSClass_DataSeqSeries::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  MinSonValue = 0;
  MaxSonValue = 0;
}

void TSClass_DataSeqSeries::SetDefaults() {
  inherited::SetDefaults();
  // A new collection starts with one series, in line with the MinItemCount of 1 given in
  // GetCollectionClassInfo. The sort ids are set afterwards so that the added series is included.
  if (Count() == 0) AddClassToCollection(TSClass_DataSeqSerie::StaticClassInfo());
  SetSortIDsByOrder();
}

void TSClass_DataSeqSeries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.CollectionClass = &TSClass_DataSeqSerie::StaticClassInfo();
  options.MinItemCount = 1;
  options.HintRes = 3101;
}

// New entries are placed first when the series are stacked. The flag sits in the options next to
// this collection, so the way there leads over the common parent; without that parent the answer
// is false.
bool TSClass_DataSeqSeries::ListViewUI_AddFirst() const {
  const auto* draw = static_cast<const TSClass_DataSeqDrawSeries*>(GetParentClass(TSClass_DataSeqDrawSeries::StaticClassInfo()));
  return draw && draw->SeriesOptions()->DrawStapel();
}

// Returns null for an index out of range or an empty entry, which is why the loops below test each
// series before using it.
TSClass_DataSeqSerie* TSClass_DataSeqSeries::Serie(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_DataSeqSerie>() : nullptr;
}

TSClass_DataSeqSerie* TSClass_DataSeqSeries::AddSerie() {
  return static_cast<TSClass_DataSeqSerie*>(AddClassToCollection(TSClass_DataSeqSerie::StaticClassInfo()));
}

// A chart name counts only while the series really uses the chart legend; a name left over in a
// series whose legend is off, or of another type, does not link it.
bool TSClass_DataSeqSeries::IsLinkedTo(const String& aLinkToName) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DataSeqSerie* s = Serie(i); s && s->UseChartLegend() &&
                                                   SameText(s->Graphic()->Curve()->CurveLegend()->ChartName(), aLinkToName))
      return true;
  return false;
}

// Looks for a series that is not a table, so a collection without series gives true.
bool TSClass_DataSeqSeries::AllSeriesAsTabelle() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DataSeqSerie* s = Serie(i); s && s->Graphic()->DrawType() != TDataSeqDrawType::dsqdt_table)
      return false;
  return true;
}

bool TSClass_DataSeqSeries::HasGraphWithTab() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DataSeqSerie* s = Serie(i); s && s->Graphic()->DrawMiniTable()) return true;
  return false;
}

bool TSClass_DataSeqSeries::HasQVSelectors(TQVSelectorList* list) const {
  bool found = false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_DataSeqSerie* s = Serie(i);
    if (!s || !s->ParamDef()->PreSelection()) continue;
    if (s->ParamDef()->PreSelection()->HasQVSelectors(list)) {
      found = true;
      // Without a list the question is only whether there is a selector, and the first hit settles
      // it. With a list the loop must go on, so that the remaining series can add theirs.
      if (!list) return true;
    }
  }
  return found;
}

// The call stands left of the || on purpose: with "changed" in front, the first change would
// short-circuit the rest and later series would not be told about the new selector value.
bool TSClass_DataSeqSeries::HasChangedQVSelectors(const String& selectorName, const String& selectorParam) {
  bool changed = false;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DataSeqSerie* s = Serie(i); s && s->ParamDef()->PreSelection())
      changed = s->ParamDef()->PreSelection()->HasChangedQVSelectors(selectorName, selectorParam) || changed;
  return changed;
}

bool TSClass_DataSeqSeries::HasMeasurementSerie() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DataSeqSerie* s = Serie(i); s && s->ParamDef()->ParamFromMeasurement()) return true;
  return false;
}

bool TSClass_DataSeqSeries::HasAllMFrameSeries() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DataSeqSerie* s = Serie(i); s && s->MFrameObjIndex() == 0) return true;
  return false;
}

// ----------------------------------------------------------------------------- options and root

void TSClass_DataSeqSeriesOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetArangeHorizontal(false);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawEmptySeries(true);
  if (InitProperty<TS_PropertyByte>(3)) SetDrawStapel(false);
  if (InitProperty<TS_PropertyByte>(4)) SetStapel100(false);
  if (InitProperty<TS_PropertyByte>(5)) SetAutoHorizontalWide(true);
  if (InitProperty<TS_PropertyInt16>(6)) SetUserHorizontalWide(400);
  if (InitProperty<TS_PropertyByte>(7)) SetAutoHorizontalDistance(true);
  if (InitProperty<TS_PropertyInt16>(8)) SetUserHorizontalDistance(100);
  if (InitProperty<TS_PropertyByte>(9)) SetParameterAxisEachSerie(false);
}

void TSClass_DataSeqSeriesExtOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetCutCurve(false);
  if (InitProperty<TS_PropertyReal>(2)) SetCutCurveDistance(1);
  if (InitProperty<TS_PropertyByte>(3)) SetOriginalDrawOrder(false);
}

void TSClass_DataSeqDrawSeries::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DataSeqSeries>(1, 1);
  InitStavixClass<TSClass_DataSeqSeriesOptions>(2, 0);
  InitStavixClass<TSClass_DataSeqSeriesExtOptions>(3, 2);
}

// The slots begin at 2; slot 1 is not set up here, so the accessors' numbers do not start at 1
// either. The value axis is created by class id like the axis parameters of a series.
void TSClass_DataSeq::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DataSeqDrawSeries>(2);
  InitStavixClass(RequireStavixClass(kClassIdValueAxis), 3);
  InitStavixClass<TSClass_DepthAxis>(4);
  InitStavixClass<TSClass_DataSeqLayout>(5);
}

// Visits each series for its fill and symbol library, then the background fill of the layout. The
// replacement name applies to fills only; symbol libraries are loaded under the name they have
// stored.
void TSClass_DataSeq::LoadSgnSymTabs(const String& changeSTAVDEF) {
  TSClass_DataSeqSeries* series = Serien();
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_DataSeqSerie* s = series->Serie(i);
    if (!s) continue;
    DataSeqLoadFillSign(s->Graphic()->Curve()->SignOutLine(), changeSTAVDEF);
    const TSClass_DataSeqSymbol* symbol = s->Graphic()->Symbol();
    const TSClass_GraphicSymbol* graphicSymbol = symbol ? symbol->Symbol() : nullptr;
    // A series without a complete symbol definition, or with no library named, is passed over
    // without stopping the loop.
    const TSClass_SingleSymbol* defs = graphicSymbol ? graphicSymbol->SymbolDefs() : nullptr;
    if (defs && !defs->SymbTab().empty())
      if (TSGN_SymReg* registry = SymbolRegistry()) registry->LoadSymbolLib(defs->SymbTab(), true);
  }
  DataSeqLoadFillSign(Layout()->BackFill(), changeSTAVDEF);
}

// ----------------------------------------------------------------------------- portal control

void TSClass_QVC_DataSeqRangeSelElement::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetElementName(String());
  if (InitProperty<TS_PropertyReal>(2)) SetUserFrom(0);
  if (InitProperty<TS_PropertyReal>(3)) SetUserTo(100);
  if (InitProperty<TS_PropertyString>(4)) SetPortalFrameHTML(String());
}

void TSClass_QVC_DataSeqRangeSelElement::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The state and the element pointer belong to the running session and start empty, unlike the
  // slots above, which hold the control's settings.
  StateIndex = 0;
  Elementar = nullptr;
}

String TSClass_QVC_DataSeqRangeSelElement::GetUserClassName() const {
  return GetMessage(1066) + u" - " + GetMessage(1148);
}

namespace {

// A finite number of request text (point or comma); false otherwise.
bool DataSeqRangeText(const String& text, double& value) {
  // Text that parses but gives infinity or NaN is rejected as well. The output is written only on
  // success, so the caller's value stays as it was after a failure.
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(text, ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

// On unreadable text the former bound is kept and false returned. The lower and upper bounds are
// set independently of each other, so a request can change one alone.
bool TSClass_QVC_DataSeqRangeSelElement::SetUserFromText(const String& text) {
  double v = 0;
  if (!DataSeqRangeText(text, v)) return false;
  SetUserFrom(v);
  return true;
}

bool TSClass_QVC_DataSeqRangeSelElement::SetUserToText(const String& text) {
  double v = 0;
  if (!DataSeqRangeText(text, v)) return false;
  SetUserTo(v);
  return true;
}

}  // namespace stavix
