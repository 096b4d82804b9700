/*
 * Defines the settings tree of a borehole log: which data it draws, its graphic column, its texts
 * and its document pictures. Each class sets up its numbered properties and children in
 * InitProperties, and its accessors read them back by the same ids, so the ids must agree.
 * AddLogSettingsClasses registers the classes. For geothermic operations the code also resolves
 * the stored query file inside permitted folders, loads the query and brings the parameter values
 * in line with its definition. Two parallel sets of methods list the children an editor shows for
 * the current choices; the TreeViewUI set leaves out absent children.
 */
#include "boreholelogs/TS_LogSettings.h"

#include <initializer_list>
#include <vector>

#include <array>
#include <filesystem>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "graphics/TS_TranslationTypes.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "core/Ext_Str.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

// Each class implemented here is also listed in AddLogSettingsClasses. A new settings class needs
// both entries, one for its class information and one for its registration.
STAVIX_IMPLEMENT_CLASS(TSClass_LogLayerSingleQuery, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogLayerQueryOperation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogLayerQuery, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogDataSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LayerSign, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MainLayers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogLayers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogBorhole, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogPlasticity, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogFilters, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogSpecialElements, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogTable, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogGraphic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogTextOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogTextMacro, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogBoreholeDocumentsHeader, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LogBoreholeDocuments, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Log, TS_Stavix)

namespace {

// Classes of other subsystems the settings hold: the parameter values of a
// geothermic operation and its display options. Until those are built the
// registry's generic classes keep their stored data.
constexpr uint16_t kLogClassIdInputPropertiesValues = 867;
constexpr uint16_t kLogClassIdLayerQueryGeothermic = 869;

}  // namespace

// The once flag lets repeated or concurrent calls run the registration a single time. The
// sub-layer, font, sign outline and geothermic classes are added first, because the settings
// classes below create children of those types.
void AddLogSettingsClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddLogSubLayersClasses();
    AddFontClasses();
    AddSignOutLineClasses();
    AddLogLayerQueryGeothermicClasses();
    for (const TS_ClassInfo* cls : {
             &TSClass_LogLayerSingleQuery::StaticClassInfo(), &TSClass_LogLayerQueryOperation::StaticClassInfo(),
             &TSClass_LogLayerQuery::StaticClassInfo(), &TSClass_LogDataSource::StaticClassInfo(),
             &TSClass_LayerSign::StaticClassInfo(), &TSClass_MainLayers::StaticClassInfo(),
             &TSClass_LogLayers::StaticClassInfo(), &TSClass_LogBorhole::StaticClassInfo(),
             &TSClass_LogPlasticity::StaticClassInfo(), &TSClass_LogLines::StaticClassInfo(),
             &TSClass_LogFilters::StaticClassInfo(), &TSClass_LogSpecialElements::StaticClassInfo(),
             &TSClass_LogTable::StaticClassInfo(), &TSClass_LogGraphic::StaticClassInfo(),
             &TSClass_LogTextOptions::StaticClassInfo(), &TSClass_LogTextMacro::StaticClassInfo(),
             &TSClass_LogText::StaticClassInfo(), &TSClass_LogBoreholeDocumentsHeader::StaticClassInfo(),
             &TSClass_LogBoreholeDocuments::StaticClassInfo(), &TSClass_Log::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// One shared instance, created on the first call and handed out by reference so that other
// subsystems can install their hooks in it. PrepareOperationParams tests LoadLayerQuery and
// PrepareParamsFromConfig before using them, so either may stay unset.
TLogSettingsServices& LogSettingsServices() {
  static TLogSettingsServices services;
  return services;
}

// Translates the stored operation type into the one the query engine uses. Classification has no
// case of its own: it shares the default with unknown stored values, so both become slqo_class.
TSVQ_Operation LogEngineOperation(TLayerQueryOperationType type) {
  switch (type) {
    case TLayerQueryOperationType::dloglct_generalisation: return TSVQ_Operation::slqo_general;
    case TLayerQueryOperationType::dloglct_profiletype: return TSVQ_Operation::slqo_abfolge;
    case TLayerQueryOperationType::dloglct_geothermic: return TSVQ_Operation::slqo_geothermic;
    default: return TSVQ_Operation::slqo_class;
  }
}

// ----------------------------------------------------------------------------- single condition

void TSClass_LogLayerSingleQuery::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // The first number is the property id: QuerySign reads the child back with the same 3. Changing
  // an id here without its accessor would make the accessor miss the child.
  InitStavixClass<TSClass_GraphicSign>(3, 1);
}

String TSClass_LogLayerSingleQuery::GetUserClassName() const { return GetMessage(4567); }
TSClass_GraphicSign* TSClass_LogLayerSingleQuery::QuerySign() const { return GetChild<TSClass_GraphicSign>(3); }

// Cuts off everything up to and including the first point. "LAYER.COLOUR" gives "COLOUR", "A.B.C"
// gives "B.C", a name without a point comes back whole and one ending in its first point gives an
// empty string.
String TSClass_LogLayerSingleQuery::QueryFieldName() const {
  const String field = QueryField();
  const size_t point = field.find(u'.');
  return point == String::npos ? field : field.substr(point + 1);
}

// Joins field, message 4433 and value into one readable condition. Field "LAYER.COLOUR" with
// definition "red" gives COLOUR, the message text and then 'red' in single quotes.
String TSClass_LogLayerSingleQuery::ClauselName() const {
  return QueryFieldName() + u" " + GetMessage(4433) + u" '" + QueryDefinition() + u"'";
}

// ----------------------------------------------------------------------------- operation

void TSClass_LogLayerQueryOperation::InitProperties() {
  inherited::InitProperties();
  // The default is set only when InitProperty answers true, a pattern the other InitProperties
  // methods share. A property without such a condition gets no default from this class.
  if (InitProperty<TS_PropertyByte>(1)) SetOperationType(TLayerQueryOperationType::dloglct_classification);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyInt16>(3);
  // These two children are created from class numbers through the registry rather than from C++
  // types, so classes with those numbers must be registered before an operation is created.
  InitStavixClass(RequireStavixClass(kLogClassIdInputPropertiesValues), 4);
  InitStavixClass(RequireStavixClass(kLogClassIdLayerQueryGeothermic), 5);
}

String TSClass_LogLayerQueryOperation::GetUserClassName() const { return GetMessage(3145); }

// Clears the parameter values before storing unless the operation is geothermic, the one type that
// uses them. Only entries that are objects are removed. The loop runs from the last index down
// because AtFree shortens the list: going upwards, the entry after each removed one would be
// skipped.
void TSClass_LogLayerQueryOperation::BeforeTSStore() {
  inherited::BeforeTSStore();
  if (OperationType() == TLayerQueryOperationType::dloglct_geothermic) return;
  // Bringing the values in line with no definition removes every value.
  if (TS_Stavix* params = OperationParams())
    for (int i = params->Count() - 1; i >= 0; --i)
      if (params->At(i)->IsObject()) params->AtFree(i);
}

namespace {

// The folder as a canonical path without a trailing separator; empty when
// the name is empty or cannot be resolved.
std::filesystem::path CanonicalFolder(const String& folder) {
  namespace fs = std::filesystem;
  // Without this test an empty name would go on to path resolution instead of being reported as no
  // folder.
  if (folder.empty()) return fs::path();
  std::error_code ec;
  // weakly_canonical resolves links in the part of the path that exists and normalises the rest,
  // so the folder itself need not exist. The error_code form reports failure without throwing.
  fs::path base = fs::weakly_canonical(fs::path(ToUtf8(folder)), ec);
  if (ec) return fs::path();
  // A path such as "/data/lib/" has an empty file name as its last element; its parent path is
  // "/data/lib". This leaves LiesInside with real path elements to compare.
  if (base.filename().empty()) base = base.parent_path();
  return base;
}

// Compares whole path elements, not characters. For folder "/lib", the file "/lib/a/q" gives "a/q"
// and is inside, while "/library/q" gives "../library/q" and is not, although the text begins
// alike. The folder itself gives "." and does not count; paths with different roots give an empty
// result and do not count either.
bool LiesInside(const std::filesystem::path& full, const std::filesystem::path& folder) {
  // An empty folder is one CanonicalFolder could not resolve, so it matches nothing.
  if (folder.empty()) return false;
  const std::filesystem::path rel = full.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

// Turns the stored name into the canonical path of a file inside one of the permitted folders. An
// empty result covers every failure: no stored name, no configuration, an unresolvable path or a
// place outside the folders. PrepareOperationParams then stops without touching the values.
String TSClass_LogLayerQueryOperation::OperationFileName() const {
  namespace fs = std::filesystem;
  const String stored = OperationFile();
  const TSClass_StavixConfig* config = StavixConfig();
  if (stored.empty() || !config) return String();
  // Layer queries lie in the folders the layer-query manager searches (its
  // system folder first, the query-definition folder of the configuration)
  // or in the system library; a relative name is taken in the system library.
  const fs::path syslib = CanonicalFolder(config->GetConfigSystem()->SyslibFolder);
  // The system library is in the list from the start, whether or not a layer-query manager exists.
  // It may be empty here; LiesInside then passes over it.
  std::vector<fs::path> folders{syslib};
  if (const TSVQ_LayerQueries* manager = LayerQueries()) {
    folders.push_back(CanonicalFolder(manager->GetSystemFolder()));
    Ext_Str::StringList searched;
    Ext_Str::SplitByChar(manager->SearchFolders(), u';', searched, true, true);
    for (const String& folder : searched) folders.push_back(CanonicalFolder(folder));
  } else {
    // Without a manager, the query-definition folder of the configuration takes the place of the
    // manager's own folders.
    folders.push_back(CanonicalFolder(config->GetConfigSystem()->QueryDefFolder()));
  }
  const fs::path given(ToUtf8(config->ExpandRootPath(stored)));
  // A relative name needs the system library as its base. Without this return, joining it to an
  // empty path would leave it relative, to be resolved against the working directory of the
  // process.
  if (!given.is_absolute() && syslib.empty()) return String();
  std::error_code ec;
  // With the system library at "/lib", the name "q/a" becomes "/lib/q/a". The name "../a" becomes
  // "/a", which is then accepted only if one of the other folders contains it.
  const fs::path full = fs::weakly_canonical(given.is_absolute() ? given : syslib / given, ec);
  if (ec) return String();
  // Links are resolved first: the file itself must lie inside a folder.
  for (const fs::path& folder : folders)
    if (LiesInside(full, folder)) return FromUtf8(full.string());
  // The file resolved but lies in none of the folders, so it is treated like a missing name.
  return String();
}

// Loads the query, finds the geothermic definition with this operation's id and passes its input
// properties to the preparation hook together with the stored values. Any step that yields nothing
// ends the method early and leaves the values as they were. It can read a file on each call, so
// callers should not use it as a cheap getter.
void TSClass_LogLayerQueryOperation::PrepareOperationParams() {
  if (OperationType() != TLayerQueryOperationType::dloglct_geothermic) return;
  TS_Stavix* params = OperationParams();
  if (!params) return;
  std::shared_ptr<const TSClass_SVQ_LayerQuery> query;
  try {
    const String fileName = OperationFileName();
    if (fileName.empty()) return;
    // An installed hook supplies the query, for example one it shares with others. Otherwise a
    // fresh root object is read from the file, and query takes over its ownership.
    if (const auto& load = LogSettingsServices().LoadLayerQuery) {
      query = load(fileName);
    } else {
      auto own = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
      own->LoadStavixClassFromFile(ToUtf8(fileName));
      query = std::move(own);
    }
  } catch (const std::exception&) {
    return;  // an unreadable query leaves the values as they are
  }
  // The loading hook may answer without a query, so this is checked apart from the exceptions
  // above.
  if (!query) return;
  // The definition is a plain pointer obtained from the query. The shared pointer query must stay
  // alive until the hook below has finished with it.
  const TSClass_SVQ_Geothermic* definition = query->FindGeothermic(OperationID());
  if (!definition || !definition->InputProperties()) return;
  if (const auto& prepare = LogSettingsServices().PrepareParamsFromConfig) prepare(*params, *definition->InputProperties());
}

// ----------------------------------------------------------------------------- layer query and data source

void TSClass_LogLayerQuery::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetLayerQueryType(TLayerQueryType::dloglqt_operation);
  InitStavixClass<TSClass_LogLayerQueryOperation>(2);
  InitStavixClass<TSClass_LogLayerSingleQuery>(3);
}

String TSClass_LogLayerQuery::GetUserClassName() const { return GetMessage(2789); }

void TSClass_LogDataSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetSignSourceType(TSignSourceType::dlogsst_data);
  InitStavixClass<TSClass_LogLayerQuery>(3);
  if (InitProperty<TS_PropertyWord16>(4)) SetMFrameObjIndex(1);
  InitProperty<TS_PropertyString>(5);
}

String TSClass_LogDataSource::GetUserClassName() const { return GetMessage(3141); }
TS_Stavix* TSClass_LogDataSource::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

// Looks only at the start of the data source name, with case respected: ">DOC" followed by
// anything counts. TSClass_Log uses the answer to offer either the document pictures or the
// graphic and texts.
bool TSClass_LogDataSource::BuildFromDocuments() const { return DataSource().starts_with(u">DOC"); }

// ----------------------------------------------------------------------------- graphic column

void TSClass_LayerSign::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetSignType(TLayerSignType::dlogst_auto);
}

String TSClass_LayerSign::GetUserClassName() const { return GetMessage(3133); }

void TSClass_MainLayers::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawMainLayers(true);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawColors(true);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_LayerSign>(5);
  InitStavixClass<TSClass_LayerSignLevel>(6);
  InitStavixClass<TSClass_LayerBorders>(7);
}

String TSClass_MainLayers::GetUserClassName() const { return GetMessage(3131); }

void TSClass_LogLayers::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawLayers(true);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetLogWidthAuto(true);
  // The width gets its default of 100 although automatic width is switched on just above, so a
  // value is already there when automatic width is switched off.
  if (InitProperty<TS_PropertyInt16>(4)) SetLogWidth(100);
  InitStavixClass<TSClass_MainLayers>(5);
  InitStavixClass<TSClass_SubLayers>(6);
}

String TSClass_LogLayers::GetUserClassName() const { return GetMessage(3130); }

void TSClass_LogBorhole::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LogLayers>(1, 1);
}

String TSClass_LogBorhole::GetUserClassName() const { return GetMessage(3128); }

void TSClass_LogPlasticity::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawPlasticity(true);
  InitStavixClass<TSClass_Line>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetShowInLegend(true);
}

String TSClass_LogPlasticity::GetUserClassName() const { return GetMessage(3155); }
TSClass_Line* TSClass_LogPlasticity::LineType() const { return GetChild<TSClass_Line>(2); }

void TSClass_LogLines::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // Two children of the same class, told apart by id alone: 2 is read by CenterLine, 3 by
  // BottomLine.
  InitStavixClass<TSClass_Line>(2);
  InitStavixClass<TSClass_Line>(3);
}

String TSClass_LogLines::GetUserClassName() const { return GetMessage(3153); }
TSClass_Line* TSClass_LogLines::CenterLine() const { return GetChild<TSClass_Line>(2); }
TSClass_Line* TSClass_LogLines::BottomLine() const { return GetChild<TSClass_Line>(3); }

void TSClass_LogFilters::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
}

String TSClass_LogFilters::GetUserClassName() const { return GetMessage(1288); }

void TSClass_LogSpecialElements::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LogPlasticity>(1, 1);
  InitStavixClass<TSClass_LogLines>(2, 2);
  InitStavixClass<TSClass_LogFilters>(3, 3);
}

String TSClass_LogSpecialElements::GetUserClassName() const { return GetMessage(3156); }

void TSClass_LogTable::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetTableType(TLogTableType::dlogtt_table);
  // Three lines of one class differ only by id: 2 for the boundaries, 3 for the sides, 4 for the
  // ticks. Swapping ids would exchange the lines without any type error.
  InitStavixClass<TSClass_Line>(2);
  InitStavixClass<TSClass_Line>(3);
  InitStavixClass<TSClass_Line>(4);
  InitStavixClass<TSClass_SignOutLine>(5);
}

String TSClass_LogTable::GetUserClassName() const { return GetMessage(3129); }
TSClass_Line* TSClass_LogTable::Boundaries() const { return GetChild<TSClass_Line>(2); }
TSClass_Line* TSClass_LogTable::Sides() const { return GetChild<TSClass_Line>(3); }
TSClass_Line* TSClass_LogTable::Ticks() const { return GetChild<TSClass_Line>(4); }
TSClass_SignOutLine* TSClass_LogTable::SignOutLine() const { return GetChild<TSClass_SignOutLine>(5); }

void TSClass_LogGraphic::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetDrawType(TLogDrawType::dlogdt_Borhole);
  InitStavixClass<TSClass_LogBorhole>(2);
  InitStavixClass<TSClass_LogSpecialElements>(3);
  InitStavixClass<TSClass_LogTable>(4);
}

String TSClass_LogGraphic::GetUserClassName() const { return GetMessage(1152); }

// ----------------------------------------------------------------------------- texts

void TSClass_LogTextOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetDrawDepth(true);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetDrawData(true);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_Line>(7);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyByte>(9);
}

TSClass_Line* TSClass_LogTextOptions::TextTicks() const { return GetChild<TSClass_Line>(7); }

namespace {

// The layer text kinds in the order of their stored ordinals.
constexpr std::array<TWB_WhatText, 4> kLogTextTypeOrder{TWB_WhatText::DIN, TWB_WhatText::SEP, TWB_WhatText::Klartext,
                                                        TWB_WhatText::UserDef};

}  // namespace

// Position in kLogTextTypeOrder is the stored number: DIN 0, SEP 1, Klartext 2, UserDef 3.
// Reordering the array would change the meaning of stored settings. A kind missing from the array
// gives 2, the ordinal of Klartext, which matches the fallback of LogTextTypeOfOrdinal.
uint8_t LogTextTypeOrdinal(TWB_WhatText v) {
  for (size_t i = 0; i < kLogTextTypeOrder.size(); ++i)
    if (kLogTextTypeOrder[i] == v) return uint8_t(i);
  return 2;
}

// Inverse of LogTextTypeOrdinal for 0 to 3. The bound is checked before the array is read, so 4 or
// more gives Klartext instead of reading past its end.
TWB_WhatText LogTextTypeOfOrdinal(uint8_t ordinal) {
  return ordinal < kLogTextTypeOrder.size() ? kLogTextTypeOrder[ordinal] : TWB_WhatText::Klartext;
}

void TSClass_LogTextMacro::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetTextType(TWB_WhatText::Klartext);
  InitProperty<TS_PropertyString>(2);
  for (uint8_t id = 3; id <= 5; ++id) InitProperty<TS_PropertyByte>(id);
}

String TSClass_LogTextMacro::GetUserClassName() const { return GetMessage(1142); }
TS_Stavix* TSClass_LogTextMacro::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

void TSClass_LogText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LogTextOptions>(1);
  InitStavixClass<TSClass_LogTextMacro>(2, 1);
  InitStavixClass<TSClass_Font>(3, 2);
}

// When the font has character set 204, the macro text is converted to Cyrillic. It looks at two
// sibling children, macro and font, which is why the step sits in their parent; if either is
// absent nothing is done.
void TSClass_LogText::SetDefaults() {
  inherited::SetDefaults();
  TSClass_LogTextMacro* macro = LogTextMacro();
  const TSClass_Font* font = Schriftart();
  if (!macro || !font || font->FontCharSet() != 204) return;
  // Only a macro read as 8-bit text keeps its stored bytes.
  const auto* text = dynamic_cast<const TS_PropertyString*>(macro->GetProperty(2));
  // The cast gives null when property 2 is not a string property, and the conversion is then
  // skipped.
  if (text && text->FAnsiValue) macro->PropertyValue2Cyrillic(2);
}

String TSClass_LogText::GetUserClassName() const { return GetMessage(1118); }
TSClass_Font* TSClass_LogText::Schriftart() const { return GetChild<TSClass_Font>(3); }

// ----------------------------------------------------------------------------- document pictures

void TSClass_LogBoreholeDocumentsHeader::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetRepeatHeader(true);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyInt32>(4);
  InitProperty<TS_PropertyInt32>(5);
}

// Pixel is a plain field, not a numbered property, so InitProperties does not cover it. It is
// reset here and copied in AssignRuntime; a further run-time field needs both places.
void TSClass_LogBoreholeDocumentsHeader::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  Pixel = 0;
}

// A source of another class makes the cast null, and Pixel keeps its value.
void TSClass_LogBoreholeDocumentsHeader::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = dynamic_cast<const TSClass_LogBoreholeDocumentsHeader*>(source)) Pixel = s->Pixel;
}

String TSClass_LogBoreholeDocumentsHeader::GetUserClassName() const { return GetMessage(5355); }

void TSClass_LogBoreholeDocuments::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyInt32>(3);
  InitProperty<TS_PropertyInt32>(4);
  InitStavixClass<TSClass_LogBoreholeDocumentsHeader>(5, 1);
  InitProperty<TS_PropertyInt32>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetAlign(FitType::LeftLower);
  InitStavixClass<TSClass_SignOutLine>(8, 2);
  InitProperty<TS_PropertyByte>(9);
}

// MaxCutLeft is a run-time field as well, handled like Pixel in the header class: reset here and
// copied in AssignRuntime.
void TSClass_LogBoreholeDocuments::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  MaxCutLeft = 0;
}

void TSClass_LogBoreholeDocuments::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = dynamic_cast<const TSClass_LogBoreholeDocuments*>(source)) MaxCutLeft = s->MaxCutLeft;
}

String TSClass_LogBoreholeDocuments::GetUserClassName() const { return GetMessage(5309); }
TSClass_SignOutLine* TSClass_LogBoreholeDocuments::SignOutLine() const { return GetChild<TSClass_SignOutLine>(8); }

// ----------------------------------------------------------------------------- root

void TSClass_Log::InitProperties() {
  inherited::InitProperties();
  // The ids here run from 2 to 5; this method sets up no property 1.
  InitStavixClass<TSClass_LogDataSource>(2);
  InitStavixClass<TSClass_LogGraphic>(3);
  InitStavixClass<TSClass_LogText>(4);
  InitStavixClass<TSClass_LogBoreholeDocuments>(5);
}

String TSClass_Log::GetUserClassName() const { return GetMessage(2494); }

// The layer settings must exist before this call, since their LogTRC() is read straight away.
void TSClass_Log::LoadSgnSymTabs() const { TryLoadSignSymbTables(LogLayers()->LogTRC()); }

// ----------------------------------------------------------------------------- editor tree

std::vector<TS_Stavix*> TSClass_Log::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  // The scale node comes first, but only when the settings belong to a graphic element that has
  // group scale properties. Settings without such a parent simply start with the data source.
  if (const TSClass_GraphicElementar* element = ParentGraphicElementar(*this))
    if (TSClass_ScaleParams* scale = element->GetGroupScaleProperties()) nodes.push_back(scale);
  nodes.push_back(LogDataSource());
  // The two kinds of source exclude each other: a log built from documents offers its document
  // pictures, any other its graphic and texts.
  if (LogDataSource()->BuildFromDocuments()) {
    nodes.push_back(LogBoreholeDocuments());
  } else {
    nodes.push_back(LogGraphic());
    nodes.push_back(LogText());
  }
  return nodes;
}

// The layer query matters only when the signs come from a query; for other sources the node has no
// children.
std::vector<TS_Stavix*> TSClass_LogDataSource::EditorChildNodes() const {
  if (SignSourceType() != TSignSourceType::dlogsst_query) return {};
  return {LayerQuery()};
}

std::vector<TS_Stavix*> TSClass_LogLayerQuery::EditorChildNodes() const {
  if (LayerQueryType() == TLayerQueryType::dloglqt_singlequery)
    return {LayerSingleQuery(), LayerSingleQuery()->QuerySign()};
  return {LayerQueryOperation()};
}

// Not const, unlike the other lists: the parameter values are brought in line with the query
// definition first, so that the nodes returned show current values. Types other than geothermic
// return before that work is done.
std::vector<TS_Stavix*> TSClass_LogLayerQueryOperation::EditorChildNodes() {
  if (OperationType() != TLayerQueryOperationType::dloglct_geothermic) return {};
  PrepareOperationParams();
  return {OperationParams(), GeothermicOptions()};
}

// Goes past the borehole node straight to its layers, whereas TreeViewUI_ChildNodes of this class
// offers the borehole node itself.
std::vector<TS_Stavix*> TSClass_LogGraphic::EditorChildNodes() const {
  if (DrawType() == TLogDrawType::dlogdt_table) return {LogTable()};
  return {LogBorhole()->LogLayers(), LogSpecialElements()};
}

// Switching the layers off hides both nodes, and with them everything below, but leaves their
// settings in place.
std::vector<TS_Stavix*> TSClass_LogLayers::EditorChildNodes() const {
  if (!DrawLayers()) return {};
  return {MainLayers(), SubLayers()};
}

std::vector<TS_Stavix*> TSClass_MainLayers::EditorChildNodes() const {
  if (!DrawMainLayers()) return {};
  return {LayerSign(), LayerSignLevel(), LayerBorders()};
}

std::vector<TS_Stavix*> TSClass_LogTable::EditorChildNodes() const {
  if (TableType() != TLogTableType::dlogtt_table) return {SignOutLine()};
  return {Boundaries(), Sides(), Ticks()};
}

// Offers the line of the sign outline, not the outline object as a whole.
std::vector<TS_Stavix*> TSClass_LogBoreholeDocuments::EditorChildNodes() const {
  return {LogBoreholeDocumentsHeader(), SignOutLine()->OutLine()};
}

// ----------------------------------------------------------------------------- editor tree

namespace {

// Keeps the order of the children given and drops null ones, so callers can pass accessors that
// may find nothing.
std::vector<TS_Stavix*> Shown(std::initializer_list<TS_Stavix*> children) {
  std::vector<TS_Stavix*> nodes;
  for (TS_Stavix* child : children)
    if (child) nodes.push_back(child);
  return nodes;
}

}  // namespace

std::vector<TS_Stavix*> TSClass_LogDataSource::TreeViewUI_ChildNodes() const {
  if (SignSourceType() != TSignSourceType::dlogsst_query) return {};
  return Shown({LayerQuery()});
}

void TSClass_LogDataSource::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

std::vector<TS_Stavix*> TSClass_MainLayers::TreeViewUI_ChildNodes() const {
  if (!DrawMainLayers()) return {};
  return Shown({LayerSign(), LayerSignLevel(), LayerBorders()});
}

void TSClass_MainLayers::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

std::vector<TS_Stavix*> TSClass_LogLayers::TreeViewUI_ChildNodes() const {
  if (!DrawLayers()) return {};
  return Shown({MainLayers(), SubLayers()});
}

void TSClass_LogLayers::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

std::vector<TS_Stavix*> TSClass_LogGraphic::TreeViewUI_ChildNodes() const {
  if (DrawType() == TLogDrawType::dlogdt_table) return Shown({LogTable()});
  return Shown({LogBorhole(), LogSpecialElements()});
}

void TSClass_LogGraphic::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

std::vector<TS_Stavix*> TSClass_LogLayerQuery::TreeViewUI_ChildNodes() const {
  if (LayerQueryType() != TLayerQueryType::dloglqt_singlequery) return Shown({LayerQueryOperation()});
  TSClass_LogLayerSingleQuery* single = LayerSingleQuery();
  // The query sign is reached through the single query, so that one is tested here; Shown could
  // filter a null only after the pointer had been followed.
  return Shown({single, single ? static_cast<TS_Stavix*>(single->QuerySign()) : nullptr});
}

void TSClass_LogLayerQuery::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }


namespace {

// Does the same as Shown for a list that already exists. It lets the tree view reuse
// EditorChildNodes where both views show the same nodes.
std::vector<TS_Stavix*> WithoutAbsent(std::vector<TS_Stavix*> nodes) {
  std::erase(nodes, nullptr);
  return nodes;
}

}  // namespace

// Asking for this list has the side effect of EditorChildNodes: for a geothermic operation the
// parameter values are prepared, which may load the query file.
std::vector<TS_Stavix*> TSClass_LogLayerQueryOperation::TreeViewUI_ChildNodes() {
  return WithoutAbsent(EditorChildNodes());
}

void TSClass_LogLayerQueryOperation::TreeViewUI_CreateChildNodes() {
  // the list prepares the parameter values: only for a node that is shown
  if (TreeViewUI_HasConnection()) TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes());
}

std::vector<TS_Stavix*> TSClass_LogTable::TreeViewUI_ChildNodes() const { return WithoutAbsent(EditorChildNodes()); }

void TSClass_LogTable::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

// The frame is tested before its line is read, which EditorChildNodes of this class does not do;
// that is why this list is built separately instead of filtering the other one.
std::vector<TS_Stavix*> TSClass_LogBoreholeDocuments::TreeViewUI_ChildNodes() const {
  TSClass_SignOutLine* frame = SignOutLine();
  return Shown({LogBoreholeDocumentsHeader(), frame ? static_cast<TS_Stavix*>(frame->OutLine()) : nullptr});
}

void TSClass_LogBoreholeDocuments::TreeViewUI_CreateChildNodes() {
  TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes());
}

// Filtering happens after EditorChildNodes has run, and that method already reads the data source
// to choose the nodes. The data source must therefore exist, while the other children may be
// absent.
std::vector<TS_Stavix*> TSClass_Log::TreeViewUI_ChildNodes() const { return WithoutAbsent(EditorChildNodes()); }

void TSClass_Log::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

}  // namespace stavix
