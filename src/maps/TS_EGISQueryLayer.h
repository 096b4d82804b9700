// The query layer's loader: the rules that turn the result table of an
// object query into point features of a map layer. The result table's
// records become points at their x and y columns, converted record by record
// from the coordinate system of their EPSG column into the map's; the object
// id of each record indexes its first feature; a sequence query marks the
// records that a later step of the sequence ruled out.
//
// The parts that need no map viewer stand here on their own: the project id
// of a layer's template object, the check of a user template's destination
// fields, the id index, the selection flag, the loader's error text and the
// point collection of a result table. A loader on a worker thread runs its
// database reads and viewer changes on the owner thread through the core's
// owner-thread executor (core/OwnerThreadExecutor.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/OwnerThreadExecutor.h"
#include "core/StavixTypes.h"
#include "maps/TS_EGISLayers.h"

namespace stavix {

class TSClass_SQQuery;
class TSClass_SQSingleQuery;
class TSClass_Table;
class TSClass_Record;

// "The relevant query contains user specific table connections. ..."
inline constexpr uint16_t kEGISMsgUserJoinNotForGIS = 3762;
// "The data field %s of the system query is not defined. ..."
inline constexpr uint16_t kEGISMsgTemplateFieldMissing = 4875;
// "The layer %s could not be created."
inline constexpr uint16_t kEGISMsgLayerNotCreated = 4876;
// "For layer %s no attribute table could be created."
inline constexpr uint16_t kEGISMsgNoAttributeTable = 4860;
// "\r\nThe attributes for object INVID=%s could not be created. ..."
inline constexpr uint16_t kEGISMsgAttributeNotAssigned = 8425;

// The field of a sequence query's features that is "0" for a record a later
// step of the sequence ruled out and "1" for the others.
inline constexpr char16_t kEGISSelectionField[] = u"%EGIS_SELECTION";

// The project id of a query layer: the first 6 characters of its template
// object's id when it has at least 6, else a newly generated project id.
String EGIS_QueryLayerProjectID(StringView templateObjID);

// Checks the destination fields of the first single query of a query
// layer: a user join needs the object id, x and y fields (else 3762); a user
// template needs the object id field and, when coordinates are required,
// the x and y fields (else 4875 with "OID", "XCOORD" or "YCOORD"). Default
// joins and user SQL are not checked.
void EGIS_CheckQueryLayerTemplateFields(const TSClass_SQSingleQuery& query, bool coordinatesRequired);

// Object id -> feature index of a query layer. Ids compare ignoring ASCII
// case; a second feature of the same id is not indexed.
class TEGISQueryIDIndex {
 public:
  // False (and nothing changes) when the id is indexed already.
  bool Add(StringView id, int32_t feature);
  // The feature of the id, -1 when it is not indexed.
  int32_t Find(StringView id) const;
  size_t Count() const { return index_.size(); }
  void Clear() { index_.clear(); }

 private:
  std::unordered_map<String, int32_t> index_;
};

// Whether a feature may be selected: not when its "%EGIS_SELECTION" value is "0".
inline bool EGIS_ShapeSelectable(StringView selectionValue) { return selectionValue != u"0"; }

// The error text of a failed load: message 4876 with the layer's name, a
// blank line, then the lines of the error newest first (a foreign exception
// gives its message), joined by line breaks.
String EGIS_LoaderErrorDescription(StringView displayName, const std::exception& e);

// Converts (x, y) in place from one EPSG code into another; false when it
// cannot (the point then keeps its coordinates).
using TEGISPointTransform = std::function<bool(uint32_t sourceEPSG, uint32_t destEPSG, double& x, double& y)>;

// One point feature made from one record of a result table.
struct TEGISQueryPoint {
  int32_t Record = -1;  // index of the record in the table
  double X = 0, Y = 0;
  String ObjectID;   // the record's value of the id column
  bool Indexed = false;  // the first feature of its object id
  bool Selected = true;  // the record's selected flag (sequence queries)
};

// The columns of a result table that a query layer reads.
struct TEGISQueryColumns {
  String XField, YField, IDField, EPSGField;
};

// The coordinate system code that every record of the table with a code
// in the EPSG column shares (codes 0 and 1 mark none); 0 when they differ,
// none has one or the column is missing.
uint32_t EGIS_CommonEPSGCode(const TSClass_Table& table, const String& epsgField);

// The point features of a result table: one per record whose x and y are
// numbers (records without coordinates make no feature). When mapEPSG is
// above 0 and the table has the EPSG column, each record's coordinates are
// converted from its own EPSG code (records with code 0 or 1, or none, keep
// theirs). The object ids go into index (first one wins).
std::vector<TEGISQueryPoint> EGIS_QueryTablePoints(const TSClass_Table& table, const TEGISQueryColumns& columns,
                                                   uint32_t mapEPSG, const TEGISPointTransform& transform,
                                                   TEGISQueryIDIndex& index);

class TEGISLoaderQuery;
class TSClass_EGIS_LayerConfig;
class TSClass_EGIS_MapObjectLink;
class TPJO_Database;
class TSClass_DatabaseProject;
struct TSimpleLink;

// "Not all parameters for the query were defined."
inline constexpr uint16_t kEGISMsgQueryParamsMissing = 2511;
// The field a portal link of a feature is read from.
inline constexpr char16_t kEGISWebActionField[] = u"%EGIS_WebAction";

// Adds the GIS class data of the query's object type to its first single
// query: the class-data table (kind 34 of the database schema, of the
// query's object descriptor) joined on LOCID and PRJ_ID to the query's one
// table, and its "EGISCLSDAT" column as a result field. False (nothing
// changed) when the query has no object descriptor, the schema no such
// table, or the single query not exactly one table.
bool EGIS_AddClassDataJoin(TSClass_SQQuery& query, const TPJO_Database& db);

// The class-data table the first single query of the query reads: the
// first table of kind 34 of the database schema whose name ("LOC_" + its
// descriptor, with the owner prefix) is, after its first ".", one of that
// single query's tables; empty when none.
String EGIS_QueryBlobTableName(const TSClass_SQQuery& query, const TPJO_Database& db);

// Sets every non-empty value of a result record on the shape's field of the
// same name: date and time-stamp fields as dates, the others as texts. A
// value the shape does not take appends message 8425 (the object id, the
// field and its value) to errorDescription and the next field follows.
void EGIS_SetQueryShapeAttributes(const TSClass_Table& table, const TSClass_Record& record, gk::GkShape& shape,
                                  const String& objectID, String& errorDescription);

// The query layer: the objects an object query of the map's database finds,
// as point features (or the shapes of their stored geometries) with the
// query's result columns as attributes.
class TSClass_EGIS_LayerQuery : public TSClass_EGIS_LayerElementarVector {
  STAVIX_CLASS(TSClass_EGIS_LayerQuery, TSClass_EGIS_LayerElementarVector)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;

  // The layer's own copy of the object query; each build runs a copy of it.
  TSClass_SQQuery* SQQuery() const;
  // The query's layer configuration, or nil.
  TSClass_EGIS_LayerConfig* QueryLayerConfig() const;
  // The object the query belongs to; its first 6 characters are the project id.
  String TemplateObjID() const { return GetPVString(3); }
  void SetTemplateObjID(const String& v) { SetPVString(3, v); }
  // The layer's coordinate system; 0 = none.
  uint32_t LayerEPSGCode() const { return GetPVWord32(4); }
  void SetLayerEPSGCode(uint32_t v) { SetPVWord32(4, v); }

  bool ContainsClassBlob() const { return FContainsClassBlob; }
  const TEGISQueryIDIndex& INVIDIndex() const { return FPreloadedINVIDs; }
  bool IsSequenceQuery() const;
  // The map-object link that receives the result table's structure (not owned).
  TSClass_EGIS_MapObjectLink* PORTAL_MapObjectLink = nullptr;
  // Set and read by the web-map production.
  String WEBMAP_JSONFile;

  // The source database and project of the layer's query: the map's
  // database and the virtual project of the template object's project id;
  // false without a map or database.
  bool SourceDatabaseAndProject(TPJO_Database*& db, TSClass_DatabaseProject*& project) const;
  // Whether the query's parameters are all given (last values; while the map
  // loads its settings no dialog is allowed).
  bool CheckQueryParams();

  // Runs a copy of the query over the map's database and fills a new vector
  // layer; errors go to the error list. Complete loading does it all in the
  // calling thread. Thread loading (the database allows several requests and
  // an owner thread is set) runs the query on the owner thread, makes the
  // features on a worker thread and reports the loaded layer on the owner
  // thread, which must process its executor until the layer reports.
  void DoBuildLayer(TEGIS_LoadMode loadMode) override;
  void AssignLayerParams() override;
  void GetLayerParamsFromGIS() override;
  bool BeforeRefresh() override;
  void OnDoVisibleExtentChange(TS_Stavix* sender) override;
  bool QueryAllowsVisibleDataOnly() const override;
  bool LoadedResultHasClassData() const override { return FContainsClassBlob; }
  void ShapeSelectionChanged(gk::GkShape* shape) override;
  String GetObjIDFieldname() const override;

  // The children a settings tree shows: the query's layer configuration and
  // favoured layouts, and the digitizing object when the loaded result
  // allows digitizing and the layer takes digitized objects.
  std::vector<TS_Stavix*> TreeChildren() const;
  void TreeViewUI_CreateChildNodes() override;

  // The field name of the first visual field of the first single query.
  String GetFirstSQVisualField() const;
  // The class-data table the first single query reads; empty when none.
  String GetBlobTableName() const;
  // Appends a link for every feature inside the extent that has a web action.
  void PORTAL_GetLinkMap(std::vector<std::unique_ptr<TSimpleLink>>& links, const gk::GkExtent& mapExtent) const;

  // The thread that owns the map's viewer and database connection; without
  // one every load is complete loading.
  TOwnerThreadExecutor* OwnerThread = nullptr;
  bool Loading() const { return FLoading; }

 private:
  // Takes over the loader's kit layer and error text, then completes the build.
  void TakeLoaderResult(TEGISLoaderQuery& loader);
  bool FContainsClassBlob = false;
  bool FInBuildProcess = false;
  bool FLoading = false;
  std::thread FLoaderThread;
  std::shared_ptr<std::atomic<bool>> FAbandoned;
  TEGISQueryIDIndex FPreloadedINVIDs;
};

void AddEGISQueryLayerClasses();

}  // namespace stavix
