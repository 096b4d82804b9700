/*
 * Reads a layer query from a stream of the current or an older version, looks up its definitions
 * and operations by id, and runs the operations over an object's layer table. Callers name an
 * operation by kind and id; SvqQueryRun passes it to a run object that fills a layer list, and the
 * calling method turns that list into pictures or table rows. Each run has its own local run
 * object, so one loaded query can serve several runs. What they share is the prepared state of the
 * clauses, which a mutex guards and a load resets.
 */
#include "queries/TS_SVQ_LayerQuery.h"

#include <algorithm>

#include "core/LegacyHooks.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "queries/TS_SVQ_Execute.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObject.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_SVQ_Classification.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_Paket.h"
#include "queries/TS_SVQ_PaketRuns.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_SVQ_ResultLayers.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Definitions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_LayerQuery, TS_Stavix)

namespace {

// The three collections are created through the class registry by these ids, so their classes must
// be registered before a definitions object is created.
constexpr uint16_t kSvqLayersClassId = 761;
constexpr uint16_t kSvqPaketeClassId = 766;
constexpr uint16_t kSvqFolgenClassId = 769;

// A negative id is refused before the cast, because -1 would otherwise be searched as 4294967295.
// An item of another type counts as not found.
template <class T>
T* SvqQueryFind(const TS_Stavix* collection, int32_t id) {
  if (id < 0) return nullptr;
  TS_Stavix* item = SVQ_FindItemByID(collection, uint32_t(id));
  return item ? item->As<T>() : nullptr;
}

// The entries of a comma-separated id list; an entry that is no integer is -1.
std::vector<int32_t> SvqQueryIDEntries(const String& ids) {
  std::vector<int32_t> out;
  for (const String& e : SVQ_SplitCommaList(ids)) {
    int32_t v = -1;
    // An unreadable entry is kept rather than dropped: "3,x" gives 3 and -1, and since no look-up
    // finds -1, CheckLayerIDList rejects the whole list.
    if (!Ext_Str::TryTextToInt(e, v)) v = -1;
    out.push_back(v);
  }
  return out;
}

String SvqQueryLayerText(const TSClass_SVQ_Layer& layer) {
  return u"ID: " + IntToStr(layer.LayerID()) + u" - " + layer.LayerName();
}

String SvqQueryFixed4(double v) { return Ext_Str::FloatToDotStrFixed(4, v); }

}  // namespace

const TSTMIdf& SVQ_LayerQueryIdentifier() {
  static const TSTMIdf idf = StreamIdentifier(47);
  return idf;
}

TSVQ_LayerQueryServices& SVQ_LayerQueryServices() {
  static TSVQ_LayerQueryServices services;
  return services;
}

// ---------------------------------------------------------------- definitions

void TSClass_SVQ_Definitions::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SVQ_Clausels>(1, 1);
  InitStavixClass(RequireStavixClass(kSvqLayersClassId), 2, 2);
  InitStavixClass(RequireStavixClass(kSvqPaketeClassId), 3, 3);
  InitStavixClass(RequireStavixClass(kSvqFolgenClassId), 4, 4);
}

String TSClass_SVQ_Definitions::GetUserClassName() const { return GetMessage(2100); }

// ---------------------------------------------------------------- query

void TSClass_SVQ_LayerQuery::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyDateTime>(3);
  InitStavixClass<TSClass_SVQ_Definitions>(4, 1);
  InitStavixClass<TSClass_SVQ_Execute>(5, 2);
}

void TSClass_SVQ_LayerQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The manager sets SourceFile after loading and IsSyntax only for syntax classes, so a fresh
  // object counts as an ordinary query without a file.
  SourceFile.clear();
  IsSyntax = false;
}

void TSClass_SVQ_LayerQuery::InitHelpClassID() {
  SetHelpClassID(6358);
  // The table is built in full before the loop runs, so a part below a missing parent has to
  // resolve to null here; the loop then skips it.
  const std::pair<TS_Stavix*, int32_t> parts[] = {
      {Definitions(), 6361},
      {Definitions() ? Definitions()->Clausels() : nullptr, 6363},
      {Definitions() ? Definitions()->Layers() : nullptr, 6387},
      {Definitions() ? Definitions()->Pakete() : nullptr, 6580},
      {Definitions() ? Definitions()->Folgen() : nullptr, 6615},
      {Execute(), 6565},
      {Execute() ? Execute()->Classifications() : nullptr, 6569},
      {Execute() ? Execute()->Generalisations() : nullptr, 6661},
      {Execute() ? Execute()->ProfileTypes() : nullptr, 6669},
      {Execute() ? Execute()->Calculations() : nullptr, 6691},
      {Execute() ? Execute()->Geothermics() : nullptr, 6677},
  };
  for (const auto& [part, id] : parts)
    if (part) part->SetHelpClassID(id);
}

String TSClass_SVQ_LayerQuery::GetUserClassName() const { return GetMessage(2099); }

TSTMIdf TSClass_SVQ_LayerQuery::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kSVQ_LayerQueryOldStreamClassId;
  return SVQ_LayerQueryIdentifier();
}

// The header is read only to learn the version, then the stream is set back so that the actual
// reader starts at the header again. Major versions up to 7 go to the legacy converter; later ones
// use the inherited reading, with version 8 held to text mode 0.
void TSClass_SVQ_LayerQuery::LoadStavixClassFromStream(TStream& s) {
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, SVQ_LayerQueryIdentifier());
  s.SetPosition(start);
  if (v.VHi <= 7) {
    // Queries of the previous generation are converted by the legacy area;
    // without its converter such a file is refused, naming its version.
    const auto& convert = LegacyConversionHooks().ConvertLayerQuery;
    if (!convert) {
      // The version goes in as a further error line: the identifier followed by, for example,
      // "7.2".
      EStavixError e = EStavixError::CreateRes(1631);
      std::vector<String> lines = e.Errors();
      lines.push_back(SVQ_LayerQueryIdentifier().STM_ID + u" " + IntToStr(v.VHi) + u"." + IntToStr(v.VLo));
      e.SetErrors(lines);
      throw e;
    }
    (void)TakePendingTextMode();
    ConvertLegacyRecord(s, *this, convert);
    // Freshly converted clauses are not prepared yet. With the flag left set,
    // EnsureClauselsPrepared would skip them.
    std::lock_guard<std::mutex> lock(prepareMutex_);
    clauselsPrepared_ = false;
    return;
  }
  {
    // Major 8 stored its texts 8-bit; the mode ends with the reading, also on failure.
    TextModeScope mode(v.VHi == 8 ? 0 : PendingTextMode());
    inherited::LoadStavixClassFromStream(s);
  }
  std::lock_guard<std::mutex> lock(prepareMutex_);
  clauselsPrepared_ = false;
}

String TSClass_SVQ_LayerQuery::LayerTabDesc() const {
  const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  if (!defs || ObjectTypeDesc().empty()) return String();
  // The table layer queries read: the ground description first, else the
  // layer table of a layer standard.
  return defs->GetLayerQueryTableDescriptor(ObjectTypeDesc());
}

bool TSClass_SVQ_LayerQuery::QueryObjectGroundDescription() const {
  const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  return defs && !ObjectTypeDesc().empty() && defs->HasObjectGroundDescriptionStructure(ObjectTypeDesc());
}

bool TSClass_SVQ_LayerQuery::QueryUIS() const { return SameText(ObjectTypeDesc(), u"SNUISAG"); }
bool TSClass_SVQ_LayerQuery::QueryVOZE() const { return SameText(ObjectTypeDesc(), u"LGRBSTV2"); }
bool TSClass_SVQ_LayerQuery::QueryDORA() const {
  return SameText(ObjectTypeDesc(), u"ABDBHLUG") || SameText(ObjectTypeDesc(), u"ADIVOVU");
}

// ---------------------------------------------------------------- look-ups

TSClass_SVQ_Clausel* TSClass_SVQ_LayerQuery::FindClausel(int32_t id) const {
  // Like the look-ups below, returns null for a negative or unknown id and for an item of another
  // type. The pointer leads into the query's own list, so it must not outlive the query.
  return SvqQueryFind<TSClass_SVQ_Clausel>(SVQ_DefinitionItems(*this, TSVQ_DefinitionList::Clausels), id);
}
TSClass_SVQ_Layer* TSClass_SVQ_LayerQuery::FindLayer(int32_t id) const {
  return SvqQueryFind<TSClass_SVQ_Layer>(SVQ_DefinitionItems(*this, TSVQ_DefinitionList::Layers), id);
}
TSClass_SVQ_Paket* TSClass_SVQ_LayerQuery::FindPaket(int32_t id) const {
  return SvqQueryFind<TSClass_SVQ_Paket>(SVQ_DefinitionItems(*this, TSVQ_DefinitionList::Pakete), id);
}
TSClass_SVQ_Folge* TSClass_SVQ_LayerQuery::FindFolge(int32_t id) const {
  return SvqQueryFind<TSClass_SVQ_Folge>(SVQ_DefinitionItems(*this, TSVQ_DefinitionList::Folgen), id);
}
TSClass_SVQ_Operation* TSClass_SVQ_LayerQuery::FindClassification(int32_t id) const {
  // Operations are searched in the execute part, apart from the definitions. The same number can
  // therefore name a layer and a classification, and an id means something only together with its
  // kind.
  return SvqQueryFind<TSClass_SVQ_Operation>(SVQ_ExecuteItems(*this, TSVQ_ExecuteList::Classifications), id);
}
TSClass_SVQ_Operation* TSClass_SVQ_LayerQuery::FindGeneralisation(int32_t id) const {
  return SvqQueryFind<TSClass_SVQ_Operation>(SVQ_ExecuteItems(*this, TSVQ_ExecuteList::Generalisations), id);
}
TSClass_SVQ_Operation* TSClass_SVQ_LayerQuery::FindProfileType(int32_t id) const {
  return SvqQueryFind<TSClass_SVQ_Operation>(SVQ_ExecuteItems(*this, TSVQ_ExecuteList::ProfileTypes), id);
}
TSClass_SVQ_Calculation* TSClass_SVQ_LayerQuery::FindCalculation(int32_t id) const {
  return SvqQueryFind<TSClass_SVQ_Calculation>(SVQ_ExecuteItems(*this, TSVQ_ExecuteList::Calculations), id);
}
TSClass_SVQ_Geothermic* TSClass_SVQ_LayerQuery::FindGeothermic(int32_t id) const {
  return SvqQueryFind<TSClass_SVQ_Geothermic>(SVQ_ExecuteItems(*this, TSVQ_ExecuteList::Geothermics), id);
}

// ---------------------------------------------------------------- checks

bool TSClass_SVQ_LayerQuery::CheckLayerIDList(const String& ids) const {
  // One unknown or unreadable id fails the whole list; a list without entries passes.
  for (int32_t id : SvqQueryIDEntries(ids))
    if (!FindLayer(id)) return false;
  return true;
}

bool TSClass_SVQ_LayerQuery::HasLayerWithSearchMain(const String& ids, String& layerText) const {
  // The text follows the layer last looked at: the matching one on true, the last one found on
  // false, and "?" when no id was known.
  layerText = u"?";
  for (int32_t id : SvqQueryIDEntries(ids)) {
    const TSClass_SVQ_Layer* layer = FindLayer(id);
    if (!layer) continue;
    layerText = SvqQueryLayerText(*layer);
    if (layer->LayerSearch()->LayerSearch() == TSVQ_LayerSearch::qls_mainonly) return true;
  }
  return false;
}

bool TSClass_SVQ_LayerQuery::IsThisLayerIDInSubLayerDef(int32_t id, String& layerText) const {
  // Rewritten for each layer before the test, so on true it names the layer that refers to the id.
  // On false it merely holds the last layer's text, or nothing when there are no layers.
  layerText.clear();
  const TS_Stavix* layers = SVQ_DefinitionItems(*this, TSVQ_DefinitionList::Layers);
  for (int i = 0; layers && i < layers->Count(); ++i) {
    const TSClass_SVQ_Layer* layer = layers->ObjectAt(i)->As<TSClass_SVQ_Layer>();
    if (!layer) continue;
    layerText = SvqQueryLayerText(*layer);
    if (id >= 0 && layer->HasLinkToThisLayerID(uint16_t(id))) return true;
  }
  return false;
}

String TSClass_SVQ_LayerQuery::GetLayerDefSyntaxMsg(const String& condition) const {
  const auto& check = SVQ_LayerQueryServices().LayerDefSyntaxMsg;
  return check ? check(*this, condition) : String();
}

bool TSClass_SVQ_LayerQuery::ClassificationParamsHasThisID(int32_t id) const {
  std::vector<String> params;
  // Class id 0 collects from every layer definition, and idsOnly keeps just the "$12:" form. The
  // answer thus covers conditions and result expressions alike.
  AddClassificationParamsToList(0, params, true);
  for (const String& p : params)
    if (SVQ_IsClauselID(p) && SVQ_GetClauselID(p) == id) return true;
  return false;
}

void TSClass_SVQ_LayerQuery::PrepareClausels() {
  // Prepares on every call, even if it was done before; EnsureClauselsPrepared is the variant that
  // does the work once. Both set the flag only after Prepare has returned, so after a failed first
  // attempt the next call tries again.
  std::lock_guard<std::mutex> lock(prepareMutex_);
  if (Definitions()) Definitions()->Clausels()->Prepare();
  clauselsPrepared_ = true;
}

void TSClass_SVQ_LayerQuery::EnsureClauselsPrepared() const {
  // The lock is held during the work, so a second run arriving meanwhile waits and then finds the
  // clauses ready instead of preparing them in parallel.
  std::lock_guard<std::mutex> lock(prepareMutex_);
  if (clauselsPrepared_) return;
  if (Definitions()) Definitions()->Clausels()->Prepare();
  clauselsPrepared_ = true;
}

// ---------------------------------------------------------------- parameters

bool SVQ_IsClauselID(const String& s) { return s.size() >= 2 && s.front() == u'$' && s.back() == u':'; }

int32_t SVQ_GetClauselID(const String& s) {
  // The first and last characters are cut off below without a look at what they are, so test with
  // SVQ_IsClauselID first: "$12:" gives 12. The length test keeps size() - 2 from wrapping around.
  if (s.size() < 2) return -1;
  int32_t v = -1;
  return Ext_Str::TryTextToInt(s.substr(1, s.size() - 2), v) ? v : -1;
}

void SVQ_AddLayerParamsToList(const String& inhalt, std::vector<String>& paramList, bool idsOnly) {
  // Each parameter found is replaced in this copy by one "#", so the search can go on right behind
  // it. In "$12: and $ab$" the first pass takes "$12:" and leaves "# and $ab$"; the second finds
  // no colon and takes "$ab$".
  String work = inhalt;
  size_t start = work.find(u'$');
  while (start != String::npos) {
    // A colon anywhere behind the start is preferred; a closing "$" is looked for only when no
    // colon follows. A start with neither ends the scan.
    size_t end = work.find(u':', start + 1);
    if (end == String::npos) end = work.find(u'$', start + 1);
    if (end == String::npos) break;
    const String param = work.substr(start, end - start + 1);
    work.replace(start, end - start + 1, u"#");
    // Letter case is ignored and the first spelling stays. The list is not cleared on entry, so
    // calls for several texts gather one set without repeats.
    const bool known = std::any_of(paramList.begin(), paramList.end(), [&](const String& p) { return SameText(p, param); });
    if (!known && (!idsOnly || SVQ_IsClauselID(param))) paramList.push_back(param);
    start = work.find(u'$', start + 1);
  }
}

std::vector<uint16_t> SVQ_CreateClassLayerList(const TSClass_SVQ_LayerQuery& query, uint16_t aClassID) {
  const TSClass_SVQ_Operation* op = query.FindClassification(aClassID);
  if (!op) return {};
  std::vector<uint16_t> own;
  // An operation set to id 0 stands for every layer definition; otherwise the listed ids are taken
  // over without checking that they exist.
  if (op->OperationID0()) {
    const TS_Stavix* layers = SVQ_DefinitionItems(query, TSVQ_DefinitionList::Layers);
    for (int i = 0; layers && i < layers->Count(); ++i) own.push_back(SVQ_ItemID(*layers->ObjectAt(i)));
  } else {
    const TSClass_IDList& list = *op->IDs();
    for (int i = 0; i < list.Count(); ++i) own.push_back(uint16_t(list.GetID(i)));
  }
  return SVQ_CreateClassLayerList(query, own);
}

std::vector<uint16_t> SVQ_CreateClassLayerList(const TSClass_SVQ_LayerQuery& query, const std::vector<uint16_t>& own) {
  // Adds the sub-layers of both lists one level deep; their own sub-layers are not followed. An
  // own id 5 with sub-layers 9 and 2 in one list and 5 and 7 in the other collects 5, 9, 2, 7 and
  // returns 2, 5, 7, 9.
  std::vector<uint16_t> ids;
  auto add = [&](uint32_t id) {
    if (std::find(ids.begin(), ids.end(), uint16_t(id)) == ids.end()) ids.push_back(uint16_t(id));
  };
  for (uint16_t id : own) {
    // Added before the look-up, so an id without a definition stays in the result, and users of
    // the list have to allow for that.
    add(id);
    const TSClass_SVQ_Layer* layer = query.FindLayer(id);
    if (!layer) continue;
    for (const TSClass_IDList* list : {layer->LayerSearch()->LayerSubMust(), layer->LayerSearch()->LayerSubOEDef()})
      for (int i = 0; list && i < list->Count(); ++i) add(list->GetID(i));
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void TSClass_SVQ_LayerQuery::AddLayerParamsToList(const std::vector<uint16_t>& layerIDs,
                                                  std::vector<String>& paramList, bool idsOnly) const {
  // Takes the ids as given, without adding sub-layers as SVQ_CreateClassLayerList does. Ids
  // without a definition are skipped.
  for (uint16_t id : layerIDs) {
    const TSClass_SVQ_Layer* l = FindLayer(id);
    if (!l) continue;
    if (!l->LayerDef().empty()) SVQ_AddLayerParamsToList(l->LayerDef(), paramList, idsOnly);
    const String expression = l->LayerResult()->ResultExpression();
    if (!expression.empty()) SVQ_AddLayerParamsToList(expression, paramList, idsOnly);
  }
}

void TSClass_SVQ_LayerQuery::AddClassificationParamsToList(uint16_t aClassID, std::vector<String>& paramList,
                                                           bool idsOnly) const {
  std::vector<const TSClass_SVQ_Layer*> layers;
  // A class id other than 0 stands for its layers and their sub-layers. 0 takes all definitions
  // directly, so there are no sub-layers to add.
  if (aClassID != 0) {
    for (uint16_t id : SVQ_CreateClassLayerList(*this, aClassID))
      if (const TSClass_SVQ_Layer* l = FindLayer(id)) layers.push_back(l);
  } else if (const TS_Stavix* all = SVQ_DefinitionItems(*this, TSVQ_DefinitionList::Layers)) {
    for (int i = 0; i < all->Count(); ++i)
      if (const TSClass_SVQ_Layer* l = all->ObjectAt(i)->As<TSClass_SVQ_Layer>()) layers.push_back(l);
  }
  for (const TSClass_SVQ_Layer* l : layers) {
    if (!l->LayerDef().empty()) SVQ_AddLayerParamsToList(l->LayerDef(), paramList, idsOnly);
    const String expression = l->LayerResult()->ResultExpression();
    if (!expression.empty()) SVQ_AddLayerParamsToList(expression, paramList, idsOnly);
  }
}

// ---------------------------------------------------------------- runs

namespace {

// Runs one operation into the result list.
TSVQ_ClassError SvqQueryRun(const TSClass_SVQ_LayerQuery& query, TSClass_StavixObject& location, TSVQ_Operation opType,
                            int16_t operationID, TSClass_Table& layerTable, bool rangeCheck, double von, double bis,
                            bool autoRange, TSVO_QSchichten& result, const TSVQ_FormelParams* operationParams,
                            const TSClass_LogLayerQueryGeothermic* geothermicOptions) {
  // The id arrives signed; the cast restores the upper half of the range, so -25536 is 40000
  // again.
  const uint16_t id = uint16_t(operationID);
  if (opType == TSVQ_Operation::slqo_class) {
    TSVQ_ClassificationRun run(query, location);
    return run.CalcClassificationSchichten(id, layerTable, nullptr, rangeCheck, von, bis, autoRange, result);
  }
  // Classifications have their own run class, the other kinds share this one. Only the geothermal
  // run receives the formula parameters and options, and a calculation takes no depth range.
  TSVQ_PaketRun run(query, location);
  switch (opType) {
    case TSVQ_Operation::slqo_general:
      return run.CalcGeneralSchichten(id, layerTable, rangeCheck, von, bis, autoRange, result);
    case TSVQ_Operation::slqo_abfolge:
      return run.CalcAbfolgeSchichten(id, layerTable, rangeCheck, von, bis, autoRange, result);
    case TSVQ_Operation::slqo_calculation:
      return run.CalcCalculationSchichten(id, layerTable, result);
    // Any kind not named above runs as a geothermal operation.
    default:
      return run.CalcGeothermicSchichten(id, operationParams, geothermicOptions, layerTable, nullptr, rangeCheck, von,
                                         bis, autoRange, result);
  }
}

}  // namespace

// Adds one picture per main layer of the result. The pictures are made only after the run has
// succeeded, so on an error nothing has been added to resDINPic.
TSVQ_ClassError TSClass_SVQ_LayerQuery::SVQ_CalcClassificationSign(TSClass_StavixObject& svObj, TSVQ_Operation opType,
                                                                   TSClass_Table& layerTable, double von, double bis,
                                                                   bool autoRange, int16_t aOperationID,
                                                                   TSVO_LayerPics& resDINPic,
                                                                   const TSVQ_FormelParams* operationParams,
                                                                   const TSClass_LogLayerQueryGeothermic* geothermicOptions) const {
  // A calculation is never drawn.
  if (opType == TSVQ_Operation::slqo_calculation) return TSVQ_ClassError::slqce_opid;
  TSVO_QSchichten result;
  const TSVQ_ClassError error = SvqQueryRun(*this, svObj, opType, aOperationID, layerTable, true, von, bis, autoRange,
                                            result, operationParams, geothermicOptions);
  if (error != TSVQ_ClassError::slqce_OK) return error;
  TConsistencyRefs kons;
  ClearConsistencyRefs(kons);
  const TSClass_TableStructure& ts = *layerTable.TableStructure();
  const TSClass_SVQ_Geothermic* geothermic =
      opType == TSVQ_Operation::slqo_geothermic ? FindGeothermic(aOperationID) : nullptr;
  // The elevation enters the signs of packets, sequences and geothermal values. A class sign is
  // made without it, so the object is not asked.
  const double absAnsatz = opType == TSVQ_Operation::slqo_class ? 0 : svObj.GENDATA_GetElevation();
  for (int i = 0; i < result.Count(); ++i) {
    const TSVO_QMSchicht& entry = result[i];
    const TSVO_QSSchicht& main = *entry.MSchicht;
    TLayerSign sign;
    if (opType == TSVQ_Operation::slqo_class) {
      main.GetClassSign(*this, ts, sign);
      resDINPic.Add(std::make_unique<TSVO_LayerPic>(main.RangeHG, main.RangeLG, sign, kons));
      for (const auto& sub : entry.SubSchichten) {
        TLayerSign subSign;
        sub->GetClassSign(*this, ts, subSign);
      }
      continue;
    }
    // Packets, sequences and geothermal values keep their result parameters.
    auto params = TS_Stavix::CreateRoot<TSClass_Record>();
    if (opType == TSVQ_Operation::slqo_general)
      main.GetGeneralSign(*this, sign, absAnsatz, *params);
    else if (opType == TSVQ_Operation::slqo_abfolge)
      main.GetFolgeSign(*this, sign, absAnsatz, *params);
    else
      main.GetGeothermicSign(geothermic, sign, absAnsatz, *params);
    auto pic = std::make_unique<TSVO_LayerPic>(main.RangeHG, main.RangeLG, sign, kons);
    // Moved only now, because the sign call above fills the record; from here on the picture owns
    // it.
    pic->SLQParams = std::move(params);
    resDINPic.Add(std::move(pic));
  }
  return TSVQ_ClassError::slqce_OK;
}

bool TSClass_SVQ_LayerQuery::SVQ_CalcOperationLayer(TSClass_StavixObject& svObj, TSVQ_Operation opType,
                                                    TSClass_Table& layerTable, int16_t aOperationID,
                                                    const String& prjID, int32_t slqID, TSClass_Table& resTab,
                                                    TSVQ_CalculationOptions options, bool& hasNotUniqueIDS) const {
  hasNotUniqueIDS = false;
  TSVO_QSchichten result;
  // Any other kind, the geothermal one included, is run as a calculation.
  const TSVQ_Operation kind = opType == TSVQ_Operation::slqo_class || opType == TSVQ_Operation::slqo_general ||
                                      opType == TSVQ_Operation::slqo_abfolge
                                  ? opType
                                  : TSVQ_Operation::slqo_calculation;
  // Runs without a range check, unlike the drawing, which passes von and bis on.
  const TSVQ_ClassError error =
      SvqQueryRun(*this, svObj, kind, aOperationID, layerTable, false, 0, 0, true, result, nullptr, nullptr);
  // After slqce_calc the rows are still written although the method returns false at the end. A
  // false result therefore does not mean that resTab got no rows.
  if (error != TSVQ_ClassError::slqce_OK && error != TSVQ_ClassError::slqce_calc) return false;

  const bool memas = (options & qlcop_Memas) != 0;
  // Without the project column everything moves one to the left: the object id goes to column 0
  // instead of 1 and the last value to column 8 instead of 9.
  const int shift = memas ? -1 : 0;
  auto writeRow = [&](const TSVO_QSSchicht& layer, const TSVO_SLQExecuteResult& r) {
    TSClass_Record* row = resTab.AppendRecord();
    if (!memas) row->SetValue(0, prjID);
    row->SetValue(1 + shift, IntToStr(svObj.ObjectID()));
    row->SetValue(2 + shift, IntToStr(layer.RECID));
    row->SetValue(3 + shift, IntToStr(slqID));
    if (r.PLayerRecord) {
      row->SetValue(4 + shift, SvqQueryFixed4(r.SHG));
      row->SetValue(5 + shift, SvqQueryFixed4(r.SLG));
      // The thickness is SLG minus SHG: 1.2 to 3.0 gives 1.8. A sub-layer gets one only if neither
      // HGTCalc nor LGTCalc is set; otherwise the column stays unset.
      if (!layer.IsSub || (!layer.HGTCalc && !layer.LGTCalc)) row->SetValue(6 + shift, SvqQueryFixed4(r.SLG - r.SHG));
    }
    row->SetValue(7 + shift, IntToStr(r.MainID));
    if (!r.ExprError) row->SetValue(8 + shift, SvqQueryFixed4(r.ExprValue));
    // The column marks the results that are not unique, so a unique one is "0". A single "1" among
    // the rows is enough to set hasNotUniqueIDS.
    row->SetValue(9 + shift, r.Unique ? u"0" : u"1");
    if (!r.Unique) hasNotUniqueIDS = true;
  };
  for (int i = 0; i < result.Count(); ++i) {
    const TSVO_QMSchicht& entry = result[i];
    TSVO_SLQExecuteResult summary;
    // Calculations have no branch of their own; they take the last one and are read like packets.
    if (kind == TSVQ_Operation::slqo_class)
      entry.MSchicht->GetExecuteResult(summary);
    else if (kind == TSVQ_Operation::slqo_abfolge)
      entry.MSchicht->GetFolgeResult(summary);
    else
      entry.MSchicht->GetGeneralResult(summary);
    writeRow(*entry.MSchicht, summary);
    // Only classifications write sub-layer rows, directly behind the row of their main layer, and
    // the option can turn them off.
    if (kind != TSVQ_Operation::slqo_class || (options & qlcop_WithoutSubLayers)) continue;
    for (const auto& sub : entry.SubSchichten) {
      sub->GetExecuteResult(summary);
      writeRow(*sub, summary);
    }
  }
  return error == TSVQ_ClassError::slqce_OK;
}

void TSClass_SVQ_LayerQuery::GetResultDescriptions(TSVQ_Operation slqOp, int16_t aOperationID, uint16_t aSLQID,
                                                   TSClass_Table& descriptionTable) const {
  auto row = [&](uint16_t id, const String& name, const String& expression, const String& guid) {
    // One row holds the query id, item id, name, expression and result GUID; a kind without one of
    // these passes an empty text.
    TSClass_Record* r = descriptionTable.AppendRecord();
    r->SetValue(0, IntToStr(aSLQID));
    r->SetValue(1, IntToStr(id));
    r->SetValue(2, name);
    r->SetValue(3, expression);
    r->SetValue(4, guid);
  };
  // The items an operation names: all of its collection for the single id 0.
  auto items = [&](const TSClass_SVQ_Operation& op, TSVQ_DefinitionList list) {
    std::vector<TS_Stavix*> out;
    const TS_Stavix* collection = SVQ_DefinitionItems(*this, list);
    if (!collection) return out;
    if (op.OperationID0()) {
      for (int i = 0; i < collection->Count(); ++i) out.push_back(collection->ObjectAt(i));
    } else {
      // Listed ids keep the operation's order, and an id without a definition is skipped.
      for (int i = 0; i < op.IDs()->Count(); ++i)
        if (TS_Stavix* item = SVQ_FindItemByID(collection, op.IDs()->GetID(i))) out.push_back(item);
    }
    return out;
  };
  auto guidText = [](const TSClass_SVQ_ResultParams* r) { return r ? IntToStr(r->ResultGUID()) : String(); };
  switch (slqOp) {
    case TSVQ_Operation::slqo_class:
      if (const TSClass_SVQ_Operation* op = FindClassification(aOperationID))
        for (TS_Stavix* item : items(*op, TSVQ_DefinitionList::Layers))
          if (const TSClass_SVQ_Layer* l = item->As<TSClass_SVQ_Layer>())
            row(l->LayerID(), l->LayerName(), l->LayerResult()->ResultExpression(), guidText(l->LayerResult()));
      break;
    case TSVQ_Operation::slqo_general:
      if (const TSClass_SVQ_Operation* op = FindGeneralisation(aOperationID))
        for (TS_Stavix* item : items(*op, TSVQ_DefinitionList::Pakete))
          if (const TSClass_SVQ_Paket* p = item->As<TSClass_SVQ_Paket>())
            row(p->PaketID(), p->PaketName(), p->PaketResult()->ResultExpression(), guidText(p->PaketResult()));
      break;
    case TSVQ_Operation::slqo_abfolge:
      if (const TSClass_SVQ_Operation* op = FindProfileType(aOperationID))
        for (TS_Stavix* item : items(*op, TSVQ_DefinitionList::Folgen))
          if (const TSClass_SVQ_Folge* f = item->As<TSClass_SVQ_Folge>())
            row(SVQ_ItemID(*f), SVQ_ItemName(*f), String(), guidText(f->FolgeResult()));
      break;
    case TSVQ_Operation::slqo_calculation:
      // A calculation describes itself in a single row, under its basis id rather than the
      // operation id it was found by.
      if (const TSClass_SVQ_Calculation* c = FindCalculation(aOperationID))
        row(c->BasisID(), c->CalculationName(), c->Expression(), String());
      break;
    default:
      break;
  }
}

void TSClass_SVQ_LayerQuery::GetOperations(TSVQ_Operation slqOp, std::vector<String>& list,
                                           TSVQ_CalculationBasis calculationBasis) const {
  const TSClass_SVQ_Execute* e = Execute();
  // Entries are appended without clearing the list here. The basis matters only for calculations;
  // the other kinds ignore it.
  if (!e) return;
  switch (slqOp) {
    case TSVQ_Operation::slqo_class: e->Classifications()->GetOperationList(list); break;
    case TSVQ_Operation::slqo_general: e->Generalisations()->GetOperationList(list); break;
    case TSVQ_Operation::slqo_abfolge: e->ProfileTypes()->GetOperationList(list); break;
    case TSVQ_Operation::slqo_calculation: e->Calculations()->GetOperationList(list, calculationBasis); break;
    default: e->Geothermics()->GetOperationList(list); break;
  }
}

int32_t TSClass_SVQ_LayerQuery::GetOperationID(TSVQ_Operation slqOp, const String& operationName) const {
  std::vector<String> list;
  // Searches the texts made for display, so their form "name [id]" must stay readable here: "Sand
  // [12]" splits at the first bracket into the name "Sand" and the id 12. Calculations of every
  // basis are included.
  GetOperations(slqOp, list, TSVQ_CalculationBasis::qlcb_all);
  for (const String& entry : list) {
    const size_t open = entry.find(u'[');
    if (open == String::npos || !SameText(Ext_Str::Trim(entry.substr(0, open)), Ext_Str::Trim(operationName)))
      continue;
    const size_t close = entry.find(u']', open);
    int32_t id = -1;
    // Once the name matches, an unreadable id ends the search with -1; later entries of the same
    // name are not tried.
    if (close == String::npos || !Ext_Str::TryTextToInt(entry.substr(open + 1, close - open - 1), id)) return -1;
    return id;
  }
  return -1;
}

String TSClass_SVQ_LayerQuery::GetOperationName(TSVQ_Operation slqOp, int32_t aOperationID) const {
  // Stays null for an unknown id, which gives an empty name. Kinds not listed below are looked up
  // among the geothermal definitions.
  const TS_Stavix* item = nullptr;
  switch (slqOp) {
    case TSVQ_Operation::slqo_class: item = FindClassification(aOperationID); break;
    case TSVQ_Operation::slqo_general: item = FindGeneralisation(aOperationID); break;
    case TSVQ_Operation::slqo_abfolge: item = FindProfileType(aOperationID); break;
    case TSVQ_Operation::slqo_calculation: item = FindCalculation(aOperationID); break;
    default: item = FindGeothermic(aOperationID); break;
  }
  return item ? SVQ_ItemName(*item) : String();
}

void AddLayerQueryClasses() {
  static std::once_flag once;
  // The parts are registered before the two classes built from them. Under call_once several
  // threads may ask at the same time, and if a registration throws, the next call runs the whole
  // block again.
  std::call_once(once, [] {
    AddLayerQueryDefinitionClasses();
    AddLayerQueryExecuteClasses();
    AddLogLayerQueryGeothermicClasses();
    AddImplementedClass(TSClass_SVQ_Definitions::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_LayerQuery::StaticClassInfo());
  });
}

}  // namespace stavix
