// The measurement data of many measurement points at once, one item per
// inventory id, kept in inventory-id order (case ignored). Charts, time
// lines, reports, logs and graphic texts fill one list with the data types
// they show and read the loaded tables from it.
//
// Loading is batched: the inventory ids of one project part (their first
// six characters) are read together, one read per data type, and data types
// already loaded for an id are never read again. The list belongs to one
// request; its cancel poll is that request's.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MesChartParams.h"
#include "measurements/TS_MesdataData.h"

namespace stavix {

class TPJO_Database;
class TSClass_FieldDefs;
class TSClass_MeasurementDescription;
class TSClass_PreSelection;
class TSClass_Record;
class TSClass_SQSingleQuery;
class TSClass_StavixObject;
class TSClass_Table;
enum class TSQResultObjectType : uint8_t;

// The items of a list by inventory id: sorted ignoring case, no duplicates.
class TIDO_SortedINVIDList {
 public:
  int Count() const { return int(items_.size()); }
  TSClass_MesdataData* At(int i) const { return items_.at(size_t(i)).get(); }
  // Binary search; index is where the key stands or would stand.
  bool Search(StringView invID, int& index) const;
  TSClass_MesdataData* Find(StringView invID) const;
  // Takes the item; when its id is taken already, the new item is freed and
  // the one held is returned.
  TSClass_MesdataData* Insert(StavixPtr<TSClass_MesdataData> item);
  void FreeAll() { items_.clear(); }

 private:
  std::vector<StavixPtr<TSClass_MesdataData>> items_;
};

enum class TInvIDList_LoadOption : uint8_t { ivllo_LoadComplexSubDatTypes, ivllo_WithoutTableStructures };
using TInvIDList_LoadOptions = uint8_t;  // bit n = option n
constexpr TInvIDList_LoadOptions InvIDListLoadOption(TInvIDList_LoadOption o) {
  return TInvIDList_LoadOptions(1u << uint8_t(o));
}

class TSClass_MesdataInvidList : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesdataInvidList, TS_Stavix)
 public:
  void AssignRuntime(const TS_Stavix* source) override;

  TIDO_SortedINVIDList& Invids() { return invids_; }
  const TIDO_SortedINVIDList& Invids() const { return invids_; }
  // The request's cancel poll (none: never cancelled); polled before each
  // group and after each data type.
  TMESCancel Cancel;

  TSClass_MesdataData* GetInvid(StringView invID) const { return invids_.Find(invID); }
  // The loaded table of the data type of the id; none when the id is not in
  // the list or the data type was never added to it.
  TSClass_Table* GetTableData(StringView invID, StringView dataTypeDescriptor) const;
  void UnloadData() { invids_.FreeAll(); }

  // Loads the data types for the ids from the database of the registry;
  // an unknown database loads nothing.
  void LoadDataGraphic(const String& databaseName, const std::vector<String>& invIDs,
                       const std::vector<String>& dataTypes, TInvIDList_LoadOptions options, const String& unitSystem);
  void LoadDataGraphic(const String& databaseName, const String& invID, const std::vector<String>& dataTypes,
                       TInvIDList_LoadOptions options, const String& unitSystem);
  void LoadDataGraphic(const String& databaseName, const String& invID, const String& dataType,
                       TInvIDList_LoadOptions options, const String& unitSystem);
  // The same on an open project database.
  void LoadDataGraphic(TPJO_Database& db, const std::vector<String>& invIDs, const std::vector<String>& dataTypes,
                       TInvIDList_LoadOptions options, const String& unitSystem);

  // The first non-empty value, in the order of the data types, of the field
  // "<data type>:<field name>" of a record of a linked summary table.
  static String FindMESFieldContent(const String& fieldName, const std::vector<String>& dataTypes,
                                    const TSClass_Record& record, const TSClass_FieldDefs& fieldDefs);

  // --- linked summary tables (TS_MesdataInvidListSummary.cpp) ---
  // One flat table of the loaded data of the ids: a row per sample (linked
  // by sample name for table type 9, by sample date for 1 and 8, or by depth
  // offset), the columns of every data type side by side, then the head data
  // of the object. The joins are the call's own; the request's cancel poll
  // is read before each id (cancelled: the result is left without rows).
  void MakeSummaryTable(const TSClass_MeasurementDescription& description, TSClass_StavixObject* object,
                        const String& datasourceDesc, TSClass_Table& resultTable, TSVO_InterpretationTypes options,
                        const String& tableSelectionString, const TSClass_PreSelection* preSelection,
                        const std::vector<String>& dataTypes, const std::vector<String>& invIDs, uint8_t invIDType);
  void MakeSummaryTableINVID(const TSClass_MeasurementDescription& description, TSClass_StavixObject* object,
                             TSClass_Table& resultTable, TSVO_InterpretationTypes options,
                             const String& tableSelectionString, const TSClass_PreSelection* preSelection,
                             const std::vector<String>& dataTypes, const String& invID, uint8_t invIDType);
  // Frees the rows whose value in the field lies outside the object's layer
  // depth selection; nothing without a field, an object or a selection.
  static void CheckDepthSelection(int depthToField, const TSClass_PreSelection* preSelection,
                                  TSClass_Table& resultTable, const TSClass_StavixObject* object);
  // Appends the fields of the object's structures: for 8 or 9 that type's,
  // for 0 the filter, the sample and all head structures, else all head structures.
  static void AddObjectTableStructures(const TSClass_StavixObject& object, int invIDType, TSClass_Table& table);

  // --- time lines, legend macros and graph texts (TS_MesdataInvidListTimeLines.cpp) ---
  // Appends one row per source row of the id to the result (column 0 time
  // stamp, 1 value, 2 label, 5 sample id): the rows come from the frame
  // result of the single query, else from the linked summary table; the
  // value is a field (formula "$FIELD$") or a formula over the row.
  void CalcDataTimeLine(const TSClass_MeasurementDescription& description, TSClass_StavixObject* object,
                        TSClass_SQSingleQuery* sourceSingleQuery, TSQResultObjectType actFrameObjectType,
                        uint8_t invIDType, const String& invID, const std::vector<String>& dataTypes,
                        const TSClass_PreSelection* preSelection, bool useSerieTimeRange, double serieTimeStart,
                        double serieTimeEnd, const String& formel, const String& textMacro,
                        IMesLegendMacros* legendMacros, IMesLegendMacros* specialMacros, TSClass_Table& resultTable,
                        TTimeLineCalculationOptions options);
  // Fills the legend texts of the macros: parameter names and units of the
  // fields the X and Y formulas name, then the field macros of the first row
  // of tempResult (filled with the id's summary table when empty).
  void CalculateLegendMacros(const TSClass_MeasurementDescription& description, TSClass_StavixObject* object,
                             TSClass_SQSingleQuery* sourceSingleQuery, uint8_t invIDType, const String& invID,
                             const std::vector<String>* dataTypes, const TSClass_PreSelection* preSelection,
                             const String& formelX, const String& formelY, IMesLegendMacros* legendMacros,
                             IMesLegendMacros* spezialMacros, TSClass_Table& tempResult);
  // Replaces the statistics references ("$[before]NAME@STAT(arg)[after]$") of
  // a graph text by their results.
  void MakeGrfText(const TSClass_MeasurementDescription* description, TSClass_StavixObject* object,
                   TSClass_Table* optionalDataTable, const String& databaseName, const String& aINVID, bool asRTF,
                   String& aMacro);

 private:
  TIDO_SortedINVIDList invids_;
};

// The list completed by the ancestors of its data types, in complex order
// (each descriptor once). The selection is the call's own: the shared
// description is only read.
void MESDATA_CompleteComplexList(const TSClass_MeasurementDescription& description, std::vector<String>& dataTypes);

void AddMesdataClasses();

}  // namespace stavix
