// Frame and GIS results of a single query.
//
// A layout frame shows one object (a location or a measurement point); its
// frame query (a single query of type user SQL or user template) reads the
// rows of that object once and keeps them in its cache of loaded results
// until the cache is cleared. GIS layers ask the query for the SELECT, FROM
// and WHERE parts of all matching objects with their coordinates, or for the
// table itself.
//
// Loaded results are shared, read-only tables: a caller may keep the result
// it was handed after the cache was cleared.
#pragma once

#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "model/TS_Table.h"
#include "projectstore/SDO_BAS.h"
#include "queries/TS_SQResult.h"

namespace stavix {

// "The GIS query %s gives no SELECT or FROM text; it is not run."
inline constexpr uint16_t kSQMsgGISNoSQL = 60910;
// Request errors of portal query parameters:
// "'%s' is not a valid date for the query parameter %s."
inline constexpr uint16_t kSQMsgPortalNoDate = 60911;
// "'%s' is not an allowed table extension of a measurement-data query."
inline constexpr uint16_t kSQMsgPortalQueryExt = 60912;
// "'%s' is not a valid number for the query parameter %s."
inline constexpr uint16_t kSQMsgPortalNoNumber = 60913;

// One cached frame result: the rows read for one object.
struct TLoadedSingleQueryResult {
  TSQResultObjectType ResultObjectType = TSQResultObjectType::tmofot_location;
  String ResultINVID;
  StavixPtr<TSClass_Table> ResultTable;
};

// The frame results a single query has read, in the order they were read.
class TLoadedSingleQueryResults {
 public:
  // The first entry of that kind and exactly that id (case regarded), else none.
  std::shared_ptr<const TLoadedSingleQueryResult> FindResult(TSQResultObjectType objectType, StringView invID) const;
  void Add(std::shared_ptr<const TLoadedSingleQueryResult> entry) { items_.push_back(std::move(entry)); }
  // Frees the entries whose id is empty.
  void ClearEmptyINVIDResults();
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }

 private:
  std::vector<std::shared_ptr<const TLoadedSingleQueryResult>> items_;
};

// The parts of the SQL of a GIS layer. The WHERE part keeps its values
// bound; Select and From are texts of stored definitions only.
struct TSQLGisParams {
  String Select;
  String From;
  TSDO_SQLCondition Where;
  String XField;
  String YField;
  String INVIDField;
};

// The constant name lists of the register fields copied into frame results.
inline constexpr const char16_t* kSQRegisterFieldNames[] = {u"INVID", u"INVZBEG", u"INVZEND", u"INVNAME"};
inline constexpr const char16_t* kSQSoundingRegisterFieldNames[] = {u"SNDID", u"SNDNAME"};

// The names behind " AS " (letter case ignored) of a real-field list,
// joined as comma text (an entry with a blank, comma or double quote in
// double quotes, inner double quotes doubled).
String SQ_GISRealFieldCommaText(const std::vector<String>& realFieldList);

}  // namespace stavix
