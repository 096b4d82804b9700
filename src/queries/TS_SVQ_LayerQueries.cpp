/*
 * Turns query files on disk into prepared queries that many callers share. A file is looked up by
 * name in the cache, read and prepared on a miss, and handed out as a shared pointer, so a run
 * keeps its query alive even after it leaves the cache. Syntax classes go through the same cache
 * and differ only by a flag. Selection texts carry an index into the file list of the last
 * rebuild. CreateLayerQueries sets up the global manager and hooks it into other services;
 * FreeLayerQueries clears these hooks before it destroys the manager.
 */
#include "queries/TS_SVQ_LayerQueries.h"

#include <climits>
#include <exception>
#include <utility>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectAGS.h"
#include "objects/TS_StavixObjectServices.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_RangeLegendItems.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Classification.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_PaketRuns.h"
#include "queries/TS_SVQ_ResultLayers.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

constexpr uint8_t kMaxSearchPaths = 100;
constexpr uint16_t kMsgInvalidSearchPath = 4401;

// Strips folder and extension. Only the last dot counts, so "q/soil.v2.SLQ" gives "soil.v2"; a dot
// in a folder name is ignored, so "a.b/soil" gives "soil".
String BaseName(const String& fileName) {
  size_t start = fileName.find_last_of(u"/\\");
  start = start == String::npos ? 0 : start + 1;
  size_t dot = fileName.rfind(u'.');
  if (dot == String::npos || dot < start) dot = fileName.size();
  return fileName.substr(start, dot - start);
}

}  // namespace

TSVQ_LayerQueries::TSVQ_LayerQueries(String systemFolder, String syslibFolder)
    : systemFolder_(std::move(systemFolder)), syslibFolder_(std::move(syslibFolder)) {
  if (TSClass_StavixConfig* config = StavixConfig()) {
    if (systemFolder_.empty()) systemFolder_ = config->GetConfigSystem()->QueryDefFolder();
    if (syslibFolder_.empty()) syslibFolder_ = config->GetConfigSystem()->SyslibFolder;
  }
  std::vector<String> extra;
  ReadRegStringList(kSLQSearchPathKey, kSLQSearchPathSection, u"P", extra, kMaxSearchPaths);
  // The system folder comes first and the stored extras follow. SetSearchPath relies on this when
  // it leaves the system folder out of the store.
  searchFolders_ = systemFolder_;
  std::vector<String> parts;
  for (const String& f : extra)
    if (!f.empty()) parts.push_back(f);
  if (!parts.empty()) searchFolders_ += u";" + Ext_Str::JoinNonEmpty(parts, u";");
}

String TSVQ_LayerQueries::GetSystemFolder() const { return systemFolder_; }

String TSVQ_LayerQueries::SearchFolders() const {
  std::lock_guard guard(lock_);
  return searchFolders_;
}

std::vector<String> TSVQ_LayerQueries::GetFileNames() {
  std::lock_guard guard(lock_);
  // The list is rebuilt on every call: files added or removed on disk are
  // seen at once.
  std::vector<String> found;
  try {
    GetFileList(searchFolders_, u"*.SLQ", found, false);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, kMsgInvalidSearchPath, -1, {searchFolders_});
  }
  // Replaced only after the search succeeded, so after a failure the indexes handed out earlier
  // still resolve against the old list.
  fileNames_ = std::move(found);
  return fileNames_;
}

// Takes no lock itself: lock_ is not recursive and the callers already hold it.
TSVQ_LayerQueries::QueryPtr TSVQ_LayerQueries::FindLoaded(const String& fileName) const {
  for (const auto& q : queries_)
    if (SameText(q->SourceFile, fileName)) return q;
  return nullptr;
}

TSVQ_LayerQueries::QueryPtr TSVQ_LayerQueries::GetLayerQuery(const String& fileName) const {
  std::lock_guard guard(lock_);
  return FindLoaded(fileName);
}

TSVQ_LayerQueries::QueryPtr TSVQ_LayerQueries::LoadLayerQuery(const String& fileName) {
  std::lock_guard guard(lock_);
  if (QueryPtr loaded = FindLoaded(fileName)) return loaded;
  // Loaded under the lock: two requests asking for the same file read it once.
  std::shared_ptr<TSClass_SVQ_LayerQuery> query(TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>());
  query->LoadStavixClassFromFile(ToUtf8(fileName));
  query->SourceFile = fileName;
  // Prepared before the query enters the cache, so whoever gets it from there finds the clauses
  // ready.
  query->PrepareClausels();
  // Added last: if reading or preparing throws, the cache is unchanged and the next request tries
  // again.
  queries_.push_back(query);
  return query;
}

// Catches everything, also what is no std::exception, because an exception leaving a noexcept
// function would end the process.
TSVQ_LayerQueries::QueryPtr TSVQ_LayerQueries::LoadLayerQueryIgnExc(const String& fileName) noexcept {
  try {
    return LoadLayerQuery(fileName);
  } catch (...) {
    return nullptr;
  }
}

void TSVQ_LayerQueries::UnLoadLayerQuery(const TSClass_SVQ_LayerQuery* layerQuery) {
  std::lock_guard guard(lock_);
  // Matches by address, not by file name; an unknown pointer removes nothing. A later load of the
  // same file reads it from disk again.
  std::erase_if(queries_, [layerQuery](const auto& q) { return q.get() == layerQuery; });
}

void TSVQ_LayerQueries::LoadSyntaxClasses(const TSClass_ObjectTypeDefinitions& otd) {
  const TSClass_ObjectTypes* types = otd.ObjectTypes();
  for (int i = 0; types && i < types->Count(); ++i) {
    const TSClass_ObjectType* type = types->ObjectType(i);
    if (!type || !type->IsObjectType()) continue;
    const String fileName = IncludeTrailingPathDelimiter(syslibFolder_) + type->Descriptor() + u".SLS";
    try {
      // LoadLayerQuery takes the lock itself, so it has to run before the guard below; the other
      // way round the thread would block itself.
      QueryPtr query = LoadLayerQuery(fileName);
      std::lock_guard guard(lock_);
      // marked while no run can see it yet: the manager hands out syntax
      // classes only through GetSyntaxClass
      const_cast<TSClass_SVQ_LayerQuery&>(*query).IsSyntax = true;
    } catch (const std::exception&) {
      // an object type without a readable syntax class has none
    }
  }
}

TSVQ_LayerQueries::QueryPtr TSVQ_LayerQueries::GetSyntaxClass(const String& objectTypeDesc) const {
  std::lock_guard guard(lock_);
  // The cache also holds ordinary queries, perhaps for the same object type; the IsSyntax mark
  // keeps them out.
  for (const auto& q : queries_)
    if (q->IsSyntax && SameText(q->ObjectTypeDesc(), objectTypeDesc)) return q;
  return nullptr;
}

int32_t TSVQ_LayerQueries::GetSyntaxOperationID(const String& objectTypeDesc, const String& layerTabDesc) const {
  QueryPtr syntax = GetSyntaxClass(objectTypeDesc);
  if (!syntax) return -1;
  // Walks the classifications in order, so of two with the same name the first wins. Property 2 is
  // compared as the name, ignoring letter case.
  const TS_Stavix* items = SVQ_ExecuteItems(*syntax, TSVQ_ExecuteList::Classifications);
  for (int i = 0; items && i < items->Count(); ++i) {
    const TS_Stavix* item = items->ObjectAt(i);
    if (item && SameText(item->GetPVString(2), layerTabDesc)) return SVQ_ItemID(*item);
  }
  return -1;
}

// Classifies a single record: the syntax class of the location's type supplies the definitions,
// aDesc picks the classification, and only the given record is put into the layer list.
String TSVQ_LayerQueries::CheckSchichtSyntaxSLS(TSClass_StavixObject& location, const String& aDesc,
                                                TSClass_Table& theTab, TSClass_Record& theRecord) const {
  QueryPtr syntax = GetSyntaxClass(location.ObjectDescriptor());
  if (!syntax) return String();
  const int32_t opID = GetSyntaxOperationID(location.ObjectDescriptor(), aDesc);
  if (opID < 0) return String();
  TSVQ_ClassificationRun run(*syntax, location);
  run.PrepareClassification(uint16_t(opID), theTab.TableStructure()->Description()->Tab_Desc());
  TSVO_QSchichten layers;
  run.AddSchichtToQSchichten(theTab, theRecord, 0, 0, false, layers);
  run.CalcClassificationForSchichten(uint16_t(opID), *theTab.TableStructure(), layers);
  if (layers.Count() == 0) return String();
  // Only the first layer is examined, and the first true result whose definition exists gives the
  // name.
  const TSVQ_CalculatedLayers& results = layers[0].MSchicht->CalcLay;
  for (int i = 0; i < results.Count(); ++i) {
    const TSVQ_CalculatedSingleLayer& single = results[i];
    if (!single.LayerTrue) continue;
    if (const TSClass_SVQ_Layer* layer = syntax->FindLayer(single.LayerID)) return layer->LayerName();
  }
  return String();
}

// Reads the last pair of brackets, so brackets in the file name do not matter: "Soil [old] [7]"
// gives 7. Missing or empty brackets, text that is no number and values below 0 or above INT32_MAX
// give -1.
int TSVQ_LayerQueries::SelectionIndex(const String& auswahl) {
  const size_t open = auswahl.rfind(u'[');
  const size_t close = auswahl.rfind(u']');
  if (open == String::npos || close == String::npos || close <= open + 1) return -1;
  int64_t value = 0;
  if (!TryStrToInt64(Ext_Str::Trim(auswahl.substr(open + 1, close - open - 1)), value)) return -1;
  return value < 0 || value > INT32_MAX ? -1 : int(value);
}

// The index is the position in the list just rebuilt: a first file "soil.SLQ" appears as "soil
// [0]". GetIndexFileName resolves it against the latest list, so an entry can name another file
// once a later rebuild has shifted the positions.
void TSVQ_LayerQueries::GetLayerQueriesList(std::vector<String>& list) {
  const std::vector<String> files = GetLayerQueries();
  for (size_t i = 0; i < files.size(); ++i) list.push_back(BaseName(files[i]) + u" [" + IntToStr(int32_t(i)) + u"]");
}

String TSVQ_LayerQueries::GetIndexFileName(const String& auswahl) const {
  const int i = SelectionIndex(auswahl);
  std::lock_guard guard(lock_);
  return i >= 0 && size_t(i) < fileNames_.size() ? fileNames_[size_t(i)] : String();
}

void TSVQ_LayerQueries::GetOperations(const String& auswahl, TSVQ_Operation slqOp, std::vector<String>& list,
                                      TSVQ_CalculationBasis calculationBasis) {
  // Cleared before the entry is checked, so a stale selection leaves the list empty instead of
  // with old contents. A file that fails to load raises to the caller.
  list.clear();
  const String fileName = GetIndexFileName(auswahl);
  if (fileName.empty()) return;
  LoadLayerQuery(fileName)->GetOperations(slqOp, list, calculationBasis);
}

void TSVQ_LayerQueries::SetSearchPath(const std::vector<String>& newPaths) {
  std::vector<String> paths;
  for (const String& p : newPaths)
    if (!p.empty()) paths.push_back(p);
  // The system folder is left out of the store because the constructor puts it in front anyway;
  // stored as well, it would be listed twice at the next start.
  std::vector<String> stored = paths;
  for (auto it = stored.begin(); it != stored.end(); ++it)
    if (SameText(*it, systemFolder_)) {
      stored.erase(it);
      break;
    }
  std::lock_guard guard(lock_);
  // The running search string takes the paths as given, so a list without the system folder stops
  // that folder from being searched in this manager.
  searchFolders_ = Ext_Str::JoinNonEmpty(paths, u";");
  WriteRegStringList(kSLQSearchPathKey, kSLQSearchPathSection, u"P", stored);
}

void TSVQ_LayerQueries::AddSearchPath(const String& newPath) {
  std::vector<String> parts;
  // SearchFolders and SetSearchPath lock by themselves, so no lock may be held here. A folder
  // already present, in whatever letter case, changes nothing.
  Ext_Str::SplitByChar(SearchFolders(), u';', parts, false, false);
  for (const String& p : parts)
    if (SameText(p, newPath)) return;
  parts.push_back(newPath);
  SetSearchPath(parts);
}

String TSVQ_LayerQueries::LOCVAR_Macro(const String& slqName, int32_t slqOp, int32_t operationID,
                                       TSClass_StavixObject& svObj, TSClass_Table& layerTable,
                                       TSClass_Record* layerRecord) {
  // the operation as its stored code: 5 is the geothermal run
  constexpr int32_t kOpTypeGeothermic = 5;
  if (slqOp != kOpTypeGeothermic) return String();
  // Loaded before the id is checked, so an unreadable file raises even when the id is invalid.
  QueryPtr query = LoadLayerQuery(slqName);
  // Definition ids are 16-bit: an id outside that range names none, rather
  // than the definition its lower 16 bits happen to give.
  if (operationID < 0 || operationID > 0xFFFF) return String();
  TSVQ_PaketRun run(*query, svObj);
  TSVO_QSchichten layers;
  if (run.CalcGeothermicSchichten(uint16_t(operationID), nullptr, nullptr, layerTable, layerRecord, false, 0, 0, true,
                                  layers) != TSVQ_ClassError::slqce_OK)
    return String();
  // Layers whose value has an error count neither in the sum nor in the number: 2, an error and 3
  // give 5 / 2 = 2.5. Testing the count also avoids a division by zero.
  int count = 0;
  double sum = 0;
  for (const auto& entry : layers.Schichten)
    if (!entry->MSchicht->GeothermicValueError) {
      ++count;
      sum += entry->MSchicht->GeothermicValue;
    }
  if (count > 0 && sum > 0) return Ext_Str::FloatToDotStrGeneral(sum / count);
  return String();
}

std::shared_ptr<const TSClass_SVQ_Geothermic> TSVQ_LayerQueries::GeothermicLegendToDictionary(
    const String& fileName, const String& inMemDicDescriptor, int32_t operationID,
    TSClass_DictionaryRegistration* registration) {
  if (!registration) registration = GlobalDictionaryRegistration();
  if (!registration) throw EStavixError::CreateStr(u"No dictionary registration is loaded.");
  // the dictionary is filled before it is registered: no request sees it half-made
  StavixPtr<TSClass_Dictionary> dictionary = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dictionary->GetDescription()->SetDescriptor(inMemDicDescriptor);
  dictionary->GetDescription()->SetDisplayName(inMemDicDescriptor);
  dictionary->MaxLongLen = 0;
  std::shared_ptr<const TSClass_SVQ_Geothermic> result;
  if (QueryPtr query = LoadLayerQueryIgnExc(fileName))
    if (const TSClass_SVQ_Geothermic* geothermic =
            operationID >= 0 && operationID <= 0xFFFF ? query->FindGeothermic(operationID) : nullptr) {
      // Shares ownership with the query but points at the definition inside it, so the definition
      // stays valid while the caller holds the result, even if the query leaves the cache.
      result = std::shared_ptr<const TSClass_SVQ_Geothermic>(query, geothermic);
      const TSClass_RangeLegendItems* legend = geothermic->Legend();
      TSClass_DictionaryCodes* codes = dictionary->GetCodes();
      for (int i = 0; legend && i < legend->Count(); ++i) {
        const TSClass_RangeLegendItem* item = legend->Item(i);
        if (!item) continue;
        const String text = IntToStr(item->SortID);
        TSClass_DictionaryCode* code = codes->AddCode(text);
        code->CodeDefs()->CheckDefaultItem();
        code->SetDefaultLong(text);
        // Grows to the longest code text: the sort ids 5, 12 and 130 take it to 1, 2 and 3.
        dictionary->MaxLongLen = std::max(dictionary->MaxLongLen, int32_t(text.size()));
        TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
        TSClass_DictionaryCodeSign* sign = def ? def->Sign() : nullptr;
        if (!sign) continue;
        const TSVQ_SignStyle style = SVQ_ReadGraphicSign(item->Sign());
        sign->SetPVByte(1, 10);
        sign->SetPVWord16(2, uint16_t(style.SignNr));
        sign->SetPVWord32(5, style.BackColor);
        sign->SetPVWord32(4, style.SignColor);
      }
    }
  dictionary->GetCodes()->PrepareRuntimes();
  // A dictionary of the same descriptor is unloaded first, so a repeated call replaces it instead
  // of adding a second one.
  registration->UnLoadDictionary(inMemDicDescriptor);
  registration->AddLoadedDictionary(std::move(dictionary));
  return result;
}

// ----------------------------------------------------------------------------- the process-wide manager

namespace {
std::unique_ptr<TSVQ_LayerQueries> gLayerQueries;
}

TSVQ_LayerQueries* LayerQueries() { return gLayerQueries.get(); }

// The code starts as the load failure and is overwritten only when a run takes place. Loading
// errors end in that code, while exceptions from the run itself go to the caller.
int SVQ_ClassifyLayersWithQuery(TSVQ_LayerQueries& manager, TSClass_StavixObject& object, const String& queryFile,
                                TSClass_Table& layerTable, String& errorText) {
  TSVQ_LayerQueries::QueryPtr query;
  TSVQ_ClassError code = TSVQ_ClassError::slqce_classfile;
  try {
    query = manager.LoadLayerQuery(queryFile);
  } catch (const std::exception&) {
    query.reset();
  }
  if (query) {
    // the legend's classification is the first of the query's execute part
    const TS_Stavix* items = SVQ_ExecuteItems(*query, TSVQ_ExecuteList::Classifications);
    const TS_Stavix* first = items && items->Count() > 0 ? items->ObjectAt(0) : nullptr;
    TSVO_LayerPics pictures;
    // The 16-bit id is passed signed and turned back before the run: 40000 travels as -25536 and
    // becomes 40000 again. Without any classification 0 is passed. The pictures are dropped here;
    // only the error code is used.
    code = query->SVQ_CalcClassificationSign(object, TSVQ_Operation::slqo_class, layerTable, 0, 0, true,
                                             first ? int16_t(SVQ_ItemID(*first)) : int16_t(0), pictures);
  }
  uint16_t problemID = 0, solutionID = 0;
  GetLayerQueryErrorMsgIDs(code, false, problemID, solutionID);
  errorText = problemID ? GetMessage(problemID) : String();
  return int(code);
}

void CreateLayerQueries(const TSClass_ObjectTypeDefinitions* otd) {
  gLayerQueries = std::make_unique<TSVQ_LayerQueries>();
  if (otd) gLayerQueries->LoadSyntaxClasses(*otd);
  // Each hook asks LayerQueries() when it is called instead of capturing the manager, so it keeps
  // no pointer that could go stale. Without a manager, the two hooks that run a query file raise
  // 4402; the two syntax hooks answer as if there were no syntax class.
  AGSServices().ClassifyLayers = [](TSClass_StavixObject& object, const String& queryFile, TSClass_Table& layerTable,
                                    String& errorText) {
    TSVQ_LayerQueries* manager = LayerQueries();
    if (!manager) throw EStavixError::CreateRes(4402);
    return SVQ_ClassifyLayersWithQuery(*manager, object, queryFile, layerTable, errorText);
  };
  StavixObjectServices().LayerQueryVariable = [](TSClass_StavixObject& location, const String& queryFile,
                                                 int32_t operation, int32_t operationID, TSClass_Table& layerTable,
                                                 TSClass_Record* layerRecord) {
    TSVQ_LayerQueries* manager = LayerQueries();
    if (!manager) throw EStavixError::CreateRes(4402);
    return manager->LOCVAR_Macro(queryFile, operation, operationID, location, layerTable, layerRecord);
  };
  StavixObjectServices().LayerSyntaxOperationID = [](const String& objectTypeDesc, const String& layerTabDesc) {
    TSVQ_LayerQueries* manager = LayerQueries();
    return manager ? manager->GetSyntaxOperationID(objectTypeDesc, layerTabDesc) : int32_t(-1);
  };
  StavixObjectServices().CheckLayerSyntax = [](TSClass_StavixObject& location, const String& layerTabDesc,
                                               TSClass_Table& table, TSClass_Record& record) {
    TSVQ_LayerQueries* manager = LayerQueries();
    return manager ? manager->CheckSchichtSyntaxSLS(location, layerTabDesc, table, record) : String();
  };
  RegisterLayerDataServices();
}

void FreeLayerQueries() {
  AGSServices().ClassifyLayers = nullptr;
  StavixObjectServices().LayerQueryVariable = nullptr;
  StavixObjectServices().LayerSyntaxOperationID = nullptr;
  StavixObjectServices().CheckLayerSyntax = nullptr;
  gLayerQueries.reset();
}

}  // namespace stavix
