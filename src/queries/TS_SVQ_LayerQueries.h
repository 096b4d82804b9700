// The layer-query manager: finds the query files (".SLQ") in the search
// folders, loads each file once and keeps it for the life of the process,
// and holds the syntax classes of the object types ("<descriptor>.SLS" in
// the system library).
//
// One process-wide instance serves every request. Its file list and its
// cache of loaded queries are guarded by a lock; a loaded query is shared
// read-only (runs keep their state in their own run context).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/StavixTypes.h"
#include "queries/SVQ_ExecuteTypes.h"

namespace stavix {

class TSClass_DictionaryRegistration;
class TSClass_ObjectTypeDefinitions;
class TSClass_Record;
class TSClass_SVQ_Geothermic;
class TSClass_StavixObject;
class TSClass_SVQ_LayerQuery;
class TSClass_Table;

// Where the user's extra search folders are kept in the settings store.
inline constexpr const char16_t* kSLQSearchPathKey = u"ChildWindows\\SLQEDIT";
inline constexpr const char16_t* kSLQSearchPathSection = u"SearchPath";

class TSVQ_LayerQueries {
 public:
  using QueryPtr = std::shared_ptr<const TSClass_SVQ_LayerQuery>;

  // The system folder is the configuration's query-definition folder and
  // the syntax classes lie in the system library folder (both from the
  // configuration when empty). The extra folders are read from the settings
  // store.
  explicit TSVQ_LayerQueries(String systemFolder = String(), String syslibFolder = String());

  String GetSystemFolder() const;
  // The folders searched, separated by ";".
  String SearchFolders() const;

  // Rebuilds and returns the list of query files (full names, sorted
  // ignoring case, without duplicates); a failing search raises with 4401.
  std::vector<String> GetFileNames();
  std::vector<String> GetLayerQueries() { return GetFileNames(); }

  // The loaded query of that file (letter case ignored), or none.
  QueryPtr GetLayerQuery(const String& fileName) const;
  // The query of the file, loaded on first use (each file once); a file that
  // cannot be loaded raises and is not kept.
  QueryPtr LoadLayerQuery(const String& fileName);
  // As LoadLayerQuery, none on any failure.
  QueryPtr LoadLayerQueryIgnExc(const String& fileName) noexcept;
  // Drops the query from the cache (runs still holding it keep their copy).
  void UnLoadLayerQuery(const TSClass_SVQ_LayerQuery* layerQuery);

  // Loads "<system library><descriptor>.SLS" of every real object type as
  // its syntax class; files that cannot be loaded are skipped.
  void LoadSyntaxClasses(const TSClass_ObjectTypeDefinitions& otd);
  QueryPtr GetSyntaxClass(const String& objectTypeDesc) const;
  // The id of the syntax class's classification named layerTabDesc; -1 when none.
  int32_t GetSyntaxOperationID(const String& objectTypeDesc, const String& layerTabDesc) const;
  // The name of the layer definition of the location type's syntax class that
  // the record satisfies; empty when none.
  String CheckSchichtSyntaxSLS(TSClass_StavixObject& location, const String& aDesc, TSClass_Table& theTab,
                               TSClass_Record& theRecord) const;

  // Rebuilds the file list and appends "<base name> [<index>]" per file.
  void GetLayerQueriesList(std::vector<String>& list);
  // The operations of the selected entry (the list of the last rebuild).
  void GetOperations(const String& auswahl, TSVQ_Operation slqOp, std::vector<String>& list,
                     TSVQ_CalculationBasis calculationBasis);
  // The file of the selected entry; empty when the index is invalid.
  String GetIndexFileName(const String& auswahl) const;

  // The non-empty paths become the search folders; all but the system
  // folder are stored in the settings store.
  void SetSearchPath(const std::vector<String>& newPaths);
  void AddSearchPath(const String& newPath);

  // The value of a location variable computed by a layer query: with the
  // operation code 5 (the stored code of the geothermal run) the unweighted mean of the geothermal values of the
  // record's layers ("" unless positive); any other operation "" without
  // loading the query.
  String LOCVAR_Macro(const String& slqName, int32_t slqOp, int32_t operationID, TSClass_StavixObject& svObj,
                      TSClass_Table& layerTable, TSClass_Record* layerRecord);

  // Creates the in-memory dictionary inMemDicDescriptor (descriptor and name)
  // in the registration (the process-wide one when none) and fills it from
  // the legend of the query's geothermal definition operationID: one code per
  // legend item, its sort id as code and long text, its sign (intensity 10,
  // the item's main sign number, sign and background colour) on the default
  // code definition. The definition (kept alive with its query), or none
  // when the file cannot be loaded or has no such definition; then the
  // dictionary stays empty.
  std::shared_ptr<const TSClass_SVQ_Geothermic> GeothermicLegendToDictionary(
      const String& fileName, const String& inMemDicDescriptor, int32_t operationID,
      TSClass_DictionaryRegistration* registration = nullptr);

 private:
  static int SelectionIndex(const String& auswahl);
  QueryPtr FindLoaded(const String& fileName) const;  // lock held

  mutable std::mutex lock_;
  String systemFolder_;
  String syslibFolder_;
  String searchFolders_;
  std::vector<String> fileNames_;
  std::vector<std::shared_ptr<TSClass_SVQ_LayerQuery>> queries_;
};

// The process-wide manager (none before the system library is loaded).
TSVQ_LayerQueries* LayerQueries();
// Loads the query of the file and runs its first classification over the
// whole layer table of the object; the run's error code (0: none) with its
// message in errorText (a query that cannot be loaded gives 1).
int SVQ_ClassifyLayersWithQuery(TSVQ_LayerQueries& manager, TSClass_StavixObject& object, const String& queryFile,
                                TSClass_Table& layerTable, String& errorText);

// Creates the manager, loads the syntax classes of the object types and
// registers the manager with the AGS legend and the location variables
// (the program registers it with the log settings).
void CreateLayerQueries(const TSClass_ObjectTypeDefinitions* otd);
void FreeLayerQueries();

}  // namespace stavix
