// Sounding tables from measurements: a measurement parameter over depth, as
// a data-sequence curve of a borehole log or depth chart draws it instead of
// a recorded sounding. The points come from the rows of a single query or
// from the linked measurement rows of the location, its filters or its
// samples; one destination row per plotted point, sorted by depth.
//
// The destination table receives the columns 0 depth, 1 value, 2 label,
// 3 angle; rows are appended, never cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_PreSelection;
class TSClass_MeasurementDescription;
class TSClass_MesdataInvidList;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_TableStructure;

// The data-sequence sources that read measurements (a data sequence's source byte).
enum TSV_DataSequenceSource : uint8_t {
  dsqsource_DataSequence,
  dsqsource_Samples,
  dsqsource_Layers,
  dsqsource_GeneralData,
  dsqsource_MESSamples,
  dsqsource_MESObject,
  dsqsource_MESFilters,
  dsqsource_Query
};

// The columns of a sounding table.
enum TSondiColumn : int { sondi_Depth = 0, sondi_Value = 1, sondi_Label = 2, sondi_Angle = 3 };

// A new empty sounding table with the four columns above (all text).
StavixPtr<TSClass_Table> CreateSondiTable();

// What decides about a point besides its row: the depth selection of the
// object and the label of the source row. Either may be empty: every depth
// passes, no label is made.
struct TSondiContext {
  std::function<bool(double depth)> DepthPasses;
  std::function<String(const TSClass_Record& sourceRow)> Label;
  bool Passes(double depth) const { return !DepthPasses || DepthPasses(depth); }
  String LabelOf(const TSClass_Record& row) const { return Label ? Label(row) : String(); }
};

// The context of an object (may be none): its layer depth selection for the
// pre-selection, and, when a label macro is given, the label translated
// against the interpreted source row.
TSondiContext MakeSondiContext(TSClass_StavixObject* object, const TSClass_PreSelection* preSelection,
                               const String& optionalLabelMacro);

// The point representation of a depth interval.
enum TSondiPointRepresentation : uint8_t { sondipt_Step = 0, sondipt_Middle = 1, sondipt_Top = 2 };

// The columns of the linked rows of one inventory id (-1: missing).
struct TSondiLinkColumns {
  int Top = -1;
  int Bottom = -1;
  int Value = -1;
  int Angle = -1;
  int Depth = -1;
};

// Appends the points of one inventory id's linked rows. Point mode: one
// point per row at its depth. Interval mode: one interval, the last row
// with a value, drawn by the representation.
void SondiAppendLinkedRows(const TSClass_Table& rows, const TSondiLinkColumns& columns, bool pointMode,
                           uint8_t punktDarstellung, const TSondiContext& context, TSClass_Table& destTable);

// Appends one point per query result row whose depth passes; false (nothing
// appended) when the depth or the parameter column is missing.
bool SondiAppendQueryRows(const TSClass_Table& queryResult, const String& depthFieldName, const String& mesParamName,
                          const TSondiContext& context, TSClass_Table& destTable);

// Sorts the rows by depth as numbers.
void SondiSortByDepth(TSClass_Table& destTable);

// The sounding table of a measurement parameter of the loaded data of the
// list: see the header comment. An empty inventory-id list, a failed link
// structure or missing columns leave the destination as it was.
void MakeMesSondi(TSClass_MesdataInvidList& list, const TSClass_MeasurementDescription& description,
                  TSClass_StavixObject* stavixObject, const String& mesParamName, const String& optionalZEndFieldName,
                  const String& angleParam, const String& optionalLabelMacro, uint8_t dataSequenceSource,
                  const std::vector<String>& invIDList, const std::vector<String>& datTypesList,
                  const TSClass_PreSelection* preSelection, uint8_t punktDarstellung, TSClass_Table& destTable);

// The name of the depth column of the linked rows: "DEPTH", or the first
// data type's descriptor, ":" and "DEPTH".
String SondiDepthColumnName(const std::vector<String>& datTypesList);
// The table type of the rows a data-sequence source reads: 9 samples, 8 filters, else 1.
int SondiTableType(uint8_t dataSequenceSource);

}  // namespace stavix
