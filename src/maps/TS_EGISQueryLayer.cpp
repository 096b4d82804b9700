/*
 * Turns the result of an object query into a vector layer and keeps the layer's selection,
 * settings and portal links in step with it. DoBuildLayer checks the query and gives a copy to a
 * worker, which reads the result table and makes shapes from stored geometries or from coordinate
 * columns; TakeLoaderResult then installs the layer and reports the end. In thread loading the
 * shapes are made on the worker thread, while the database reads run on the owner thread. The
 * column names must be set before the shapes are created, and the id index belongs to the layer,
 * so two loads must not overlap.
 */
#include "maps/TS_EGISQueryLayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISBehaviours.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISLayerConfig.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISMapSettings.h"
#include "database/SDO_CORE.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/TS_DatabaseProject.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQTemplate.h"
#include "queries/TS_SQVisuals.h"

namespace stavix {

// The first six characters of the template id are the project id: "ABC12345" gives "ABC123". A
// shorter or empty id names no project, and a generated id takes its place.
String EGIS_QueryLayerProjectID(StringView templateObjID) {
  if (templateObjID.size() >= 6) return String(templateObjID.substr(0, 6));
  return TPJO_Database::PRJMAN_GeneratePrjID();
}

// Destination fields 4, 5 and 6 are the X coordinate, the Y coordinate and the object id. A user
// join needs all three whatever coordinatesRequired says; a user template needs the id, and the
// coordinates only on request, because stored geometries can replace them. Names are trimmed, so a
// blank one counts as missing, and without a template definition every field does. Other query
// types pass unchecked, since SetColumns gives them the standard names.
void EGIS_CheckQueryLayerTemplateFields(const TSClass_SQSingleQuery& query, bool coordinatesRequired) {
  const TSClass_SQTemplateDef* def = query.TemplateDef();
  const TSClass_SQTemplateDestFields* dest = def ? def->DestFields() : nullptr;
  const auto field = [dest](uint8_t i) { return dest ? Ext_Str::Trim(dest->Field(i)) : String(); };
  switch (query.QueryType()) {
    case TSQ_SingleQueryType::sqsqt_UserJoin:
      if (field(6).empty() || field(4).empty() || field(5).empty())
        throw EStavixError::CreateRes(kEGISMsgUserJoinNotForGIS);
      break;
    case TSQ_SingleQueryType::sqsqt_UserTemplate:
      if (field(6).empty()) throw EStavixError::CreateResFmt(kEGISMsgTemplateFieldMissing, {String(u"OID")});
      if (coordinatesRequired) {
        if (field(4).empty()) throw EStavixError::CreateResFmt(kEGISMsgTemplateFieldMissing, {String(u"XCOORD")});
        if (field(5).empty()) throw EStavixError::CreateResFmt(kEGISMsgTemplateFieldMissing, {String(u"YCOORD")});
      }
      break;
    default:
      break;
  }
}

// Ids are compared without regard to ASCII case, and the first feature of an id wins. With "ab1"
// added for feature 0, adding "AB1" for feature 3 returns false and Find still gives 0.
bool TEGISQueryIDIndex::Add(StringView id, int32_t feature) {
  return index_.emplace(UpperCaseAscii(id), feature).second;
}

// Returns -1 for an unknown id, as 0 is a valid feature number.
int32_t TEGISQueryIDIndex::Find(StringView id) const {
  const auto it = index_.find(UpperCaseAscii(id));
  return it == index_.end() ? -1 : it->second;
}

// Joins a headline with the layer's name, an empty line and the collected error lines, one per
// row, with no line break after the last.
String EGIS_LoaderErrorDescription(StringView displayName, const std::exception& e) {
  String text = GetMessageFmt(kEGISMsgLayerNotCreated, {String(displayName)}) + u"\r\n\r\n";
  std::vector<String> lines;
  GetErrorsReversed(e, lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

// Finds the one coordinate system that the records with a usable code share. Codes 25832, 0, 25832
// give 25832; codes 25832 and 25833 give 0, because no single system fits the layer. A missing
// column also gives 0.
uint32_t EGIS_CommonEPSGCode(const TSClass_Table& table, const String& epsgField) {
  const int field = table.FieldDefs()->FindFieldIndex(epsgField);
  if (field < 0) return 0;
  uint32_t common = 0;
  for (int r = 0; r < table.RecordCount(); ++r) {
    bool ok = false;
    const double code = Ext_Str::TextToFloatCheck(table.GetRecord(r)->GetValue(field), ok);
    // codes 0 and 1 (and none) mark coordinates without a system
    if (!ok || !(code > 1 && code < 4294967296.0)) continue;
    if (common != 0 && uint32_t(code) != common) return 0;
    common = uint32_t(code);
  }
  return common;
}

// Makes one point for each record with readable coordinates. The index stores the position in the
// returned list, not the record number: if record 1 of three has no readable X, record 2 becomes
// point 1, and Record keeps the 2. The caller creates its shapes in the same order, so that
// position is also the number of the shape within this list.
std::vector<TEGISQueryPoint> EGIS_QueryTablePoints(const TSClass_Table& table, const TEGISQueryColumns& columns,
                                                   uint32_t mapEPSG, const TEGISPointTransform& transform,
                                                   TEGISQueryIDIndex& index) {
  const TSClass_FieldDefs* defs = table.FieldDefs();
  const int xField = defs->FindFieldIndex(columns.XField);
  const int yField = defs->FindFieldIndex(columns.YField);
  const int idField = columns.IDField.empty() ? -1 : defs->FindFieldIndex(columns.IDField);
  const int epsgField = columns.EPSGField.empty() ? -1 : defs->FindFieldIndex(columns.EPSGField);
  // Conversion needs a map system, a column with the record's own system and a callable transform.
  // If one of them is missing, the coordinates are taken over as read.
  const bool convert = mapEPSG > 0 && epsgField >= 0 && transform;
  std::vector<TEGISQueryPoint> points;
  if (xField < 0 || yField < 0) return points;
  for (int r = 0; r < table.RecordCount(); ++r) {
    const TSClass_Record* record = table.GetRecord(r);
    bool okX = false, okY = false;
    TEGISQueryPoint p;
    p.Record = r;
    p.X = Ext_Str::TextToFloatCheck(record->GetValue(xField), okX);
    p.Y = Ext_Str::TextToFloatCheck(record->GetValue(yField), okY);
    // Text that parses to infinity or to no number would spoil the layer's extent, so such a
    // record is left out like one without coordinates.
    if (!okX || !okY || !std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    if (convert) {
      bool okCode = false;
      const double code = Ext_Str::TextToFloatCheck(record->GetValue(epsgField), okCode);
      // codes 0 and 1 mark coordinates without a system: they stay as they are
      if (okCode && code > 1 && code < 4294967296.0 && uint32_t(code) != mapEPSG) {
        // The transform works on copies, so a conversion that reports failure leaves the point at
        // its original coordinates.
        double x = p.X, y = p.Y;
        if (transform(uint32_t(code), mapEPSG, x, y)) p.X = x, p.Y = y;
      }
    }
    if (idField >= 0) {
      p.ObjectID = record->GetValue(idField);
      // The index entry is made before the point is appended, while points.size() still equals the
      // point's position. A duplicate id keeps its point, but Indexed becomes false.
      if (!p.ObjectID.empty()) p.Indexed = index.Add(p.ObjectID, int32_t(points.size()));
    }
    p.Selected = record->RecordSelected;
    points.push_back(std::move(p));
  }
  return points;
}

// "The database '%s' could not be opened."
constexpr uint16_t kEGISMsgDatabaseNotOpened = 2729;

namespace {

constexpr char16_t kClassDataField[] = u"EGISCLSDAT";

// The name after the first "." (the whole name without one).
StringView AfterFirstDot(StringView name) {
  // Only the first dot separates: "A.B.C" gives "B.C".
  const size_t dot = name.find(u'.');
  return dot == StringView::npos ? name : name.substr(dot + 1);
}

// The field of a table that a column name of a query names: the same name,
// or the same name after the table part, on either side.
String TableColumn(const TSClass_Table& table, const String& wanted) {
  // Queries may qualify a column while the result table does not, or the reverse. A wanted
  // "T1.INVID" finds "INVID" as well as "T2.INVID"; the first match in field order wins. The
  // result is the table's own spelling, and an empty string means that there is no such column.
  if (wanted.empty()) return String();
  const TSClass_FieldDefs* defs = table.FieldDefs();
  const StringView bare = AfterFirstDot(wanted);
  for (int i = 0; i < defs->Count(); ++i) {
    const String field = defs->Field(i)->Field_Name();
    if (SameText(field, wanted) || SameText(field, bare) || SameText(AfterFirstDot(field), bare)) return field;
  }
  return String();
}

// The table name of a class-data description: "LOC_" + its descriptor with
// the database's owner prefix, trimmed.
String ClassDataTableName(const TPJO_Database& db, const TSClass_TableStructure& s) {
  return Ext_Str::Trim(db.SDO_GetOwnerPrefixTabName(u"LOC_" + s.Description()->Tab_Desc()));
}

// Returns nullptr when there is no active list or the list is empty; the callers test for it
// before using the query.
TSClass_SQSingleQuery* FirstSingleQuery(const TSClass_SQQuery& query) {
  TSClass_SQSingleQueries* list = query.Queries()->ActiveQueries();
  return list && list->Count() > 0 ? list->Query(0) : nullptr;
}

}  // namespace

// Extends the query so that its result also carries the stored geometry of each object. It looks
// for the first class-data table whose object type is the query's ObjectDescriptor, and returns
// false with the query unchanged if there is none or if the query does not read exactly one table.
// On success the query given is changed for good, and a second call would then meet two tables and
// return false.
bool EGIS_AddClassDataJoin(TSClass_SQQuery& query, const TPJO_Database& db) {
  TSClass_SQSingleQuery* single = FirstSingleQuery(query);
  TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
  if (!single || query.ObjectDescriptor.empty() || !otd) return false;
  const TSClass_TableStructure* classData = nullptr;
  TSClass_TableStructures* all = otd->TableStructures();
  for (int i = 0; all && i < all->Count() && !classData; ++i) {
    const TSClass_TableStructure* s = all->Structure(i);
    if (s && s->Description()->IsEGISClassData() &&
        SameText(otd->FindObjectTypeDescByTable(s->Description()->Tab_Desc()), query.ObjectDescriptor))
      classData = s;
  }
  if (!classData || single->Tables()->Count() != 1) return false;
  const String classTable = ClassDataTableName(db, *classData);
  // the names go into SQL: they must be plain identifiers
  SDO_CheckTableName(classTable);
  // Both names are checked before the first change to the query, so a rejected name cannot leave a
  // half-built join behind.
  const String base = single->Tables()->Table(0)->TableName();
  SDO_CheckTableName(base);
  single->Tables()->AddTable(classTable);
  // Records are paired by location and project together, so equal LOCID values of different
  // projects are not mixed. As an inner join, it drops locations without class data from the
  // result.
  single->TemplateDef()->Join()->SetJoinText(base + u" INNER JOIN " + classTable + u" ON (" + base + u".LOCID = " +
                                             classTable + u".LOCID) AND (" + base + u".PRJ_ID = " + classTable +
                                             u".PRJ_ID)");
  // This column is what CreateShapes looks for later to choose stored geometries over coordinates.
  single->ResultFields()->AddResultField(classTable + u"." + kClassDataField);
  return true;
}

// Gives the first class-data table that the query already reads. The query's tables are searched
// without the owner prefix, but the name is returned with it. No query, no definitions or no match
// gives an empty string.
String EGIS_QueryBlobTableName(const TSClass_SQQuery& query, const TPJO_Database& db) {
  const TSClass_SQSingleQuery* single = FirstSingleQuery(query);
  TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
  if (!single || !otd) return String();
  TSClass_TableStructures* all = otd->TableStructures();
  for (int i = 0; all && i < all->Count(); ++i) {
    const TSClass_TableStructure* s = all->Structure(i);
    if (!s || !s->Description()->IsEGISClassData()) continue;
    const String name = ClassDataTableName(db, *s);
    if (single->Tables()->HasTable(AfterFirstDot(name))) return name;
  }
  return String();
}

// Copies the values of a record to the fields of the same name on the shape. Empty values and
// names the layer does not have are passed over.
void EGIS_SetQueryShapeAttributes(const TSClass_Table& table, const TSClass_Record& record, gk::GkShape& shape,
                                  const String& objectID, String& errorDescription) {
  const TSClass_FieldDefs* defs = table.FieldDefs();
  gk::GkVectorLayer* layer = shape.Layer();
  for (int i = 0; i < defs->Count(); ++i) {
    const String value = record.GetValue(i);
    if (value.empty()) continue;
    const TSClass_FieldDef* def = defs->Field(i);
    const String name = def->Field_Name();
    if (!layer || !layer->HasField(name)) continue;
    // The try block encloses one field, so a value that cannot be assigned adds a line to the
    // error text and the remaining fields are still filled.
    try {
      const TStavixFieldType type = def->FieldTypeType();
      // Dates are read as dates and not as text, so the layer's field does not depend on how the
      // record writes them.
      if (type == TStavixFieldType::stavft_Date || type == TStavixFieldType::stavft_TimeStamp)
        shape.SetField(name, Variant::FromDate(record.GetValueDate(i)));
      else
        shape.SetField(name, Variant::FromString(value));
    } catch (const std::exception&) {
      errorDescription += GetMessageFmt(kEGISMsgAttributeNotAssigned, {objectID, name, name, value});
    }
  }
}

// ----------------------------------------------------------------------------- the loader

// What one build of a query layer loads: the query copy, the result table,
// the stored geometries of its records and the kit layer being filled.
class TEGISLayerLoaderQuery_Simple {
 public:
  String FDisplayName;
  String FTemplateObjID;
  String FErrorDescription;
  uint32_t FLayerEPSGCode = 0;
  uint32_t FMapEPSGCode = 0;
  TPJO_Database* FSourceDB = nullptr;
  TSClass_DatabaseProject* FSourcePrj = nullptr;
  // The worker's own copy, so changes made for this build do not reach the stored query.
  StavixPtr<TSClass_SQQuery> FQuery;
  TSClass_EGIS_MapObjectLink* FMapObjectLink = nullptr;
  bool FWasLoaded = false;
  bool FHasClassBlob = false;
  bool FDefaultLook = false;
  // Collects the stored geometries while the result table is read; CreateShapes takes them from
  // here.
  StavixPtr<TS_Stavix> FResBlobColl = TS_Stavix::CreateRoot<TS_Stavix>();
  // Points into the layer that started the build and is not owned. The layer must therefore
  // outlive the load.
  TEGISQueryIDIndex* FINVIDIndex = nullptr;
  StavixPtr<TSClass_Table> FTable;
  String FXField, FYField, FEPSGField, FINVIDField;
  // Empty when the preparation failed or an error dropped it; otherwise TakeLoaderResult moves it
  // out to the layer.
  std::unique_ptr<gk::GkVectorLayer> FTatukLayer;

  void PrepareKitLayer();
  // The database reads run through run (on the owner thread in thread loading).
  void ExecuteQuery(const std::function<void(const std::function<void()>&)>& run);
  void CreateShapes();
  void HandOverStructure();
  // Executes and creates; an error becomes the error description and, for a
  // layer not read from a stored map, drops the kit layer.
  void Load(const std::function<void(const std::function<void()>&)>& run);

 private:
  void RunSingleQuery(TSClass_SQSingleQuery& single, TSClass_Table& table, bool idOnly);
  void SetColumns(const TSClass_SQSingleQuery& single);
};

// The front a query layer creates for one build; it is the sender of the
// layer's DoLayerLoaded.
class TEGISLoaderQuery {
 public:
  TEGISLayerLoaderQuery_Simple Worker;
};

// Runs before Load, which expects the result table created here. The kit layer reaches FTatukLayer
// only as the last step, so a failure leaves no half-prepared layer, and Load creates shapes only
// when one is there.
void TEGISLayerLoaderQuery_Simple::PrepareKitLayer() {
  FErrorDescription.clear();
  try {
    auto layer = std::make_unique<gk::GkVectorLayer>();
    // the default look of a new layer without a stored configuration
    if (FDefaultLook)
      layer->LoadParamsFromText(
          u"Marker.Style=Circle\r\nMarker.Size=-8\r\nMarker.OutlineColor=Black\r\nMarker.OutlineWidth=2\r\n"
          u"Line.Width=-5");
    layer->SetName(FDisplayName);
    FTable = TS_Stavix::CreateRoot<TSClass_Table>();
    FQuery->TemplateObjID = FTemplateObjID;
    FTatukLayer = std::move(layer);
  } catch (const std::exception&) {
    FTatukLayer.reset();
  }
}

void TEGISLayerLoaderQuery_Simple::SetColumns(const TSClass_SQSingleQuery& single) {
  // a query over the register's default join names no destination fields:
  // its GIS statement reads the register's own columns
  const TSClass_SQTemplateDestFields* dest = single.TemplateDef()->DestFields();
  // A blank name falls back to the standard column: an X field of "" or "  " becomes XCOORD, while
  // "T1.EAST" is kept and matched later by TableColumn.
  const auto field = [](const String& named, const char16_t* standard) {
    return Ext_Str::Trim(named).empty() ? String(standard) : named;
  };
  FXField = field(dest->XField(), u"XCOORD");
  FYField = field(dest->YField(), u"YCOORD");
  FINVIDField = field(dest->INVIDField(), u"INVID");
  FEPSGField = field(dest->EPSGField(), u"EPSG");
}

// A template object id ties the query to its project: it then runs in the project's database with
// the project's id. Without one it runs on the source database with an empty project id. A read
// that yields no table becomes an error that names the layer. A template without a project returns
// early and leaves the table as it was.
void TEGISLayerLoaderQuery_Simple::RunSingleQuery(TSClass_SQSingleQuery& single, TSClass_Table& table, bool idOnly) {
  bool read = false;
  if (!FTemplateObjID.empty()) {
    if (!FSourcePrj) return;
    read = single.GetGISResultTable(FSourcePrj->NeedDatabase(), FSourcePrj->ProjectID(), table, FResBlobColl.get(),
                                    false, idOnly);
  } else if (FSourceDB) {
    read = single.GetGISResultTable(*FSourceDB, String(), table, FResBlobColl.get(), true, idOnly);
  }
  if (!read) throw EStavixError::CreateResFmt(kEGISMsgNoAttributeTable, {FDisplayName});
}

// Fills the result table in one of three ways: from the first single query of an SQL select, from
// the register entries of a fixed group of objects, or from the first query of a sequence whose
// later steps only narrow the selection. Each way sets the column names for CreateShapes before it
// reads.
void TEGISLayerLoaderQuery_Simple::ExecuteQuery(const std::function<void(const std::function<void()>&)>& run) {
  TSClass_SQQuery& query = *FQuery;
  TSClass_SQQueries* queries = query.Queries();
  if (!queries->ExecuteSequence()) {
    if (query.GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_sqlselect) {
      TSClass_SQSingleQuery* single = FirstSingleQuery(query);
      if (!single) return;
      SetColumns(*single);
      run([&] { RunSingleQuery(*single, *FTable, false); });
      return;
    }
    // a group: its result objects with their register entries
    if (query.ObjectCount() == 0) return;
    FXField = u"XCOORD";
    FYField = u"YCOORD";
    FINVIDField = u"INVID";
    FEPSGField = u"EPSG";
    // Replaces the empty table of PrepareKitLayer, because here no SQL result brings the columns
    // along.
    FTable = TSClass_Table::CreateFromSystemStructure(u"LOCREG");
    // the register of the project store keeps each location's coordinate
    // system beside its coordinates; the system structure predates it
    if (!FTable->FieldDefs()->HasField(u"EPSG"))
      FTable->FieldDefs()->AddFieldDef(u"EPSG", TStavixFieldType::stavft_Long, 10);
    // The whole loop is one piece of work for run, so thread loading changes to the owner thread
    // once and not for each object.
    run([&] {
      const TSClass_FieldDefs* defs = FTable->FieldDefs();
      for (int i = 0; i < query.ObjectCount(); ++i) {
        const TSClass_SQResultObject* object = query.ObjectAt(i);
        TPJO_LOCRegInfo* info =
            object ? query.ReadLOCREGInfo(*object, TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_metric)
                   : nullptr;
        // An object without a register entry gets no record, so the table can be shorter than the
        // group.
        if (!info) continue;
        TSClass_Record* r = FTable->AppendRecord();
        // Both helpers skip a column that the system structure does not have, so that a missing
        // column costs one value and not the load.
        const auto text = [&](const char16_t* name, const String& v) {
          if (const int f = defs->FindFieldIndex(name); f >= 0) r->SetValue(f, v);
        };
        const auto real = [&](const char16_t* name, double v) {
          if (const int f = defs->FindFieldIndex(name); f >= 0) r->SetValueReal(f, v);
        };
        text(u"INVID", info->InvID());
        // Without coordinates the two columns stay unset. Writing zeros would place the location
        // at the origin of the map.
        if (info->HasCoordinates()) {
          real(u"XCOORD", info->XCoord());
          real(u"YCOORD", info->YCoord());
        }
        real(u"ZCOORDB", info->ZCoordB());
        real(u"ZCOORDE", info->ZCoordE());
        text(u"SHORTNAME", info->ShortName());
        text(u"LONGNAME", info->LongName());
        text(u"LOCTYPE", info->LocType());
        text(u"PHYSFILE", info->PhysFile());
        if (const int f = defs->FindFieldIndex(u"EPSG"); f >= 0) r->SetValueInt(f, info->EPSG());
      }
    });
    return;
  }
  TSClass_SQSingleQueries* sequence = queries->SequenceQueries();
  if (!sequence || sequence->Count() == 0) return;
  TSClass_SQSingleQuery* first = sequence->Query(0);
  SetColumns(*first);
  run([&] { RunSingleQuery(*first, *FTable, false); });
  // All records start as selected and each step removes those it does not find, so the selection
  // is the intersection of the steps. With records A, B, C, a step that finds B and C and a step
  // that finds only C, just C stays selected. A and B remain in the table and get shapes too,
  // marked with 0 in the selection field.
  for (int i = 0; i < FTable->RecordCount(); ++i) FTable->GetRecord(i)->RecordSelected = true;
  const int idField = FTable->FieldDefs()->FindFieldIndex(TableColumn(*FTable, FINVIDField));
  for (int q = 1; q < sequence->Count(); ++q) {
    TSClass_SQSingleQuery* step = sequence->Query(q);
    auto ids = TS_Stavix::CreateRoot<TSClass_Table>();
    const String stepID = step->TemplateDef()->DestFields()->INVIDField();
    // a step over the default join names no id column of its own: it reads
    // its whole GIS statement, the register's id among it
    run([&] { RunSingleQuery(*step, *ids, !Ext_Str::Trim(stepID).empty()); });
    const int stepField =
        ids->FieldDefs()->FindFieldIndex(TableColumn(*ids, Ext_Str::Trim(stepID).empty() ? String(u"INVID") : stepID));
    // Only the keys matter here. They are in upper case, as are the lookups below, so ids that
    // differ in ASCII case count as equal.
    std::unordered_map<String, bool> found;
    for (int k = 0; stepField >= 0 && k < ids->RecordCount(); ++k)
      found[UpperCaseAscii(ids->GetRecord(k)->GetValue(stepField))] = true;
    for (int k = 0; k < FTable->RecordCount(); ++k) {
      TSClass_Record* r = FTable->GetRecord(k);
      // If the id column is missing in the main table or in the step's result, nothing can match
      // and all records lose their selection.
      if (idField < 0 || !found.count(UpperCaseAscii(r->GetValue(idField)))) r->RecordSelected = false;
    }
  }
}

// Fills the kit layer in a fixed order: fields first, then the shapes with their attributes, then
// the extent, and last the coordinate system. Stored geometries are used when the class-data
// column is in the result; otherwise each usable pair of coordinates becomes a point.
void TEGISLayerLoaderQuery_Simple::CreateShapes() {
  gk::GkVectorLayer& layer = *FTatukLayer;
  TSClass_Table& table = *FTable;
  const TSClass_FieldDefs* defs = table.FieldDefs();
  FHasClassBlob = !TableColumn(table, kClassDataField).empty();
  const String xField = TableColumn(table, FXField), yField = TableColumn(table, FYField);
  const String idField = TableColumn(table, FINVIDField), epsgField = TableColumn(table, FEPSGField);
  // Points are converted only when the map has a system and each record can name its own.
  const bool converting = FMapEPSGCode > 0 && !epsgField.empty();
  const bool sequence = FQuery->Queries()->ExecuteSequence();

  TEGISFormatConverter converter;
  converter.CreateStructureFromTable(table, layer);
  // Only a sequence needs this field. It carries each record's selection to the shape, where
  // ShapeSelectionChanged reads it.
  if (sequence && !layer.HasField(kEGISSelectionField))
    layer.AddField(kEGISSelectionField, gk::GkFieldType::Number, 1, 0);
  if (FMapObjectLink) TEGISFormatConverter::AddPortalLinkFields(layer);

  const auto setAttributes = [&](TSClass_Record& rec, gk::GkShape& shape, const String& objectID) {
    EGIS_SetQueryShapeAttributes(table, rec, shape, objectID, FErrorDescription);
    if (sequence) shape.SetField(kEGISSelectionField, Variant::FromInt32(rec.RecordSelected ? 1 : 0));
  };

  std::lock_guard<std::mutex> lock(layer.Lock());
  if (FHasClassBlob) {
    int shapes = 0;
    converter.OnShapeAdded = [&](TSClass_Record& rec, gk::GkShape& shape, int idIndex) {
      const String id = idIndex >= 0 ? rec.GetValue(idIndex) : String();
      // The counter gives each shape its number in order of creation, so the index means the same
      // as for points. A shape without an id is still counted, or the numbers after it would
      // shift.
      if (!id.empty()) FINVIDIndex->Add(id, shapes);
      ++shapes;
      setAttributes(rec, shape, id);
    };
    // AddObjectsToLayer takes the layer's lock for each shape itself
    layer.Lock().unlock();
    try {
      converter.AddObjectsToLayer(table, layer, FResBlobColl.get(), idField);
    } catch (...) {
      // The guard unlocks the mutex when the function is left, so it must be held again before the
      // exception passes on; unlocking a free std::mutex is undefined.
      layer.Lock().lock();
      throw;
    }
    layer.Lock().lock();
  } else if (defs->Count() > 0) {  // a query that ran nothing leaves the layer empty
    const TEGISPointTransform transform = [&converter](uint32_t from, uint32_t to, double& x, double& y) {
      // The outputs start with the input values, so a conversion that writes nothing leaves the
      // point where it was.
      double ox = x, oy = y;
      converter.CoordConvert2D(int32_t(from), int32_t(to), x, y, ox, oy);
      x = ox, y = oy;
      return true;
    };
    const std::vector<TEGISQueryPoint> points = EGIS_QueryTablePoints(
        table, {xField, yField, idField, epsgField}, converting ? FMapEPSGCode : 0, transform, *FINVIDIndex);
    // A missing column gives an empty point list above and would look like an empty result. The
    // error names the column that was expected.
    if (xField.empty()) throw EStavixError::CreateResFmt(8133, {FDisplayName, FXField.empty() ? String(u"XCOORD") : FXField});
    if (yField.empty()) throw EStavixError::CreateResFmt(8133, {FDisplayName, FYField.empty() ? String(u"YCOORD") : FYField});
    const int idIndex = idField.empty() ? -1 : defs->FindFieldIndex(idField);
    for (const TEGISQueryPoint& p : points) {
      gk::GkShape& shape = layer.CreateShape(gk::GkShapeKind::Point);
      shape.AddPart();
      shape.AddPoint({p.X, p.Y, 0});
      TSClass_Record& rec = *table.GetRecord(p.Record);
      setAttributes(rec, shape, p.ObjectID);
      if (FMapObjectLink) {
        layer.Lock().unlock();
        TEGISFormatConverter::SetPortalLinkValues(table, rec, shape, *FMapObjectLink, idIndex);
        layer.Lock().lock();
      }
    }
  }
  layer.RecalcExtent();
  // The layer's own code comes first. The map's code counts only when records could be converted
  // to it, because otherwise the points do not lie in the map's system.
  uint32_t code = FLayerEPSGCode ? FLayerEPSGCode : converting ? FMapEPSGCode : 0;
  // Without a system of the layer or the map, the points keep their own
  // coordinates: the layer has their system when they all share one.
  if (code == 0 && !epsgField.empty()) code = EGIS_CommonEPSGCode(table, epsgField);
  layer.SetCS(TEGISFormatConverter::GetCSByEPSG(int32_t(code)));
}

// The link gets a copy of the table structure because the result table ends with the worker.
// Release and cast pass the ownership of that copy on to the link.
void TEGISLayerLoaderQuery_Simple::HandOverStructure() {
  if (!FMapObjectLink || !FTable) return;
  StavixPtr<TS_Stavix> copy = FTable->TableStructure()->CreateCopy();
  FMapObjectLink->SetSourceLayerTabStruct(
      StavixPtr<TSClass_TableStructure>(static_cast<TSClass_TableStructure*>(copy.release())));
}

// An exception does not leave this method, so the thread that runs it always reaches its end
// notification. The error text replaces attribute messages collected up to then.
void TEGISLayerLoaderQuery_Simple::Load(const std::function<void(const std::function<void()>&)>& run) {
  try {
    ExecuteQuery(run);
    if (FTatukLayer) CreateShapes();
    HandOverStructure();
  } catch (const std::exception& e) {
    if (!FWasLoaded) FTatukLayer.reset();
    FErrorDescription = EGIS_LoaderErrorDescription(FDisplayName, e);
  }
}

// ----------------------------------------------------------------------------- the layer

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerQuery, TSClass_EGIS_LayerElementarVector)

void AddEGISQueryLayerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // a stored query layer holds an object query: its classes read it
    AddQueryObjectQueryClasses();
    AddImplementedClass(TSClass_EGIS_LayerQuery::StaticClassInfo());
  });
}

void TSClass_EGIS_LayerQuery::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SQQuery>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyWord32>(4);
}

void TSClass_EGIS_LayerQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FObjIDFldName.clear();
  FContainsClassBlob = false;
  FInBuildProcess = false;
  PORTAL_MapObjectLink = nullptr;
  WEBMAP_JSONFile.clear();
  FPreloadedINVIDs.Clear();
}

// The wait serves the owner thread's queue, because the worker may be blocked in Synchronize and a
// plain join would then wait for ever. FLoading falls only in the queued end step, so after the
// wait that step has run and cannot touch the layer later. It does not join an abandoned thread,
// which is why the join follows here.
void TSClass_EGIS_LayerQuery::FreeRuntimeFields() {
  if (FLoaderThread.joinable()) {
    // a load still running is abandoned: its owner-thread work still runs
    // (so the worker never waits for ever), its result is dropped
    if (FAbandoned) *FAbandoned = true;
    if (OwnerThread && OwnerThread->OnOwnerThread())
      OwnerThread->RunUntil([this] { return !FLoading; });
    FLoaderThread.join();
  }
  FPreloadedINVIDs.Clear();
  inherited::FreeRuntimeFields();
}

void TSClass_EGIS_LayerQuery::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_EGIS_LayerConfig* config = QueryLayerConfig()) {
    // The first object method becomes the current one only while none is chosen (-1). Method and
    // cursor are set together so that they fit each other.
    TSClass_EGIS_SingleObjectMethods* methods = config->SingleObjectMethods();
    if (methods && methods->Count() > 0 && CurrentHotlinkMethodID() == -1)
      if (TSClass_EGIS_ObjectMethod* first = methods->Method(0)) {
        SetCurrentHotlinkMethodID(first->MethodID());
        FCurrentHotlinkCursorID = first->CursorID();
      }
  }
  if (TSClass_EGIS_LayerBasic* basic = LayerBasic()) basic->SetLayerType(lt_StavixQuery);
}

TSClass_SQQuery* TSClass_EGIS_LayerQuery::SQQuery() const { return GetChild<TSClass_SQQuery>(2); }

TSClass_EGIS_LayerConfig* TSClass_EGIS_LayerQuery::QueryLayerConfig() const {
  TSClass_SQQuery* query = SQQuery();
  TS_Stavix* config = query ? query->EGIS_LayerConfig() : nullptr;
  return config ? config->As<TSClass_EGIS_LayerConfig>() : nullptr;
}

bool TSClass_EGIS_LayerQuery::IsSequenceQuery() const {
  TSClass_SQQuery* query = SQQuery();
  return query && query->Queries()->ExecuteSequence();
}

// Returns true as soon as the map has a project-store database. The project can still be nullptr,
// when there is no application or no database list, so callers must test it on its own.
bool TSClass_EGIS_LayerQuery::SourceDatabaseAndProject(TPJO_Database*& db, TSClass_DatabaseProject*& project) const {
  db = nullptr;
  project = nullptr;
  IEGISMapHost* map = GISView();
  db = map ? dynamic_cast<TPJO_Database*>(map->MapDatabase()) : nullptr;
  if (!db) return false;
  const String projectID = EGIS_QueryLayerProjectID(TemplateObjID());
  TSClass_StavixApplication* app = StavixApplication();
  if (TSClass_Databases* databases = app ? app->GetDatabases() : nullptr)
    project = databases->VirtualProjectNeeded(*db, projectID);
  return true;
}

// Makes sure the parameters have values before the query runs. While the map loads its settings,
// dialogs are disabled and only last values are used. A sequence is checked as a whole, a plain
// query by its first single query; without a database or a single query the answer is false.
bool TSClass_EGIS_LayerQuery::CheckQueryParams() {
  IEGISMapHost* map = GISView();
  TPJO_Database* db = map ? dynamic_cast<TPJO_Database*>(map->MapDatabase()) : nullptr;
  if (!db) return false;
  const TSQ_ParamsSourceOptions options =
      map->MapInLoadSettings() ? TSQ_ParamsSourceOptions(tsqps_LastValue | tsqps_DisableDialog) : TSQ_ParamsSourceOptions(tsqps_LastValue);
  TSClass_SQQuery* query = SQQuery();
  if (query->Queries()->ExecuteSequence()) return query->CheckSequenceParams(*db, options);
  TSClass_SQSingleQuery* single = FirstSingleQuery(*query);
  return single && single->ParamsNeeded(options, db);
}

bool TSClass_EGIS_LayerQuery::QueryAllowsVisibleDataOnly() const {
  TSClass_SQQuery* query = SQQuery();
  return query && !query->Queries()->ExecuteSequence() && !query->HasParams();
}

// GetNewParams is raised only for the check, so that a refresh asks for fresh values. The former
// setting returns on both ways out, or later builds would ask as well. A query without parameters
// needs no check.
bool TSClass_EGIS_LayerQuery::BeforeRefresh() {
  TSClass_SQQuery* query = SQQuery();
  if (!query->HasParams()) return true;
  const bool saved = query->GetNewParams;
  query->GetNewParams = true;
  bool result = false;
  try {
    result = CheckQueryParams();
  } catch (...) {
    query->GetNewParams = saved;
    throw;
  }
  query->GetNewParams = saved;
  return result;
}

// Reloads a layer that shows only the data of the visible area. The flag stops the recursion that
// would arise if the refresh itself changed the extent, and it is cleared on an exception too,
// since the layer would otherwise ignore all later changes. Queries with parameters are left out.
void TSClass_EGIS_LayerQuery::OnDoVisibleExtentChange(TS_Stavix* sender) {
  (void)sender;
  if (FInBuildProcess) return;
  FInBuildProcess = true;
  try {
    TSClass_EGIS_LayerBasic* basic = LayerBasic();
    IEGISMapHost* map = GISView();
    if (basic && basic->RequestVisibleDataOnly() && !SQQuery()->HasParams() && map) map->RefreshLayer(*this, true);
  } catch (...) {
    FInBuildProcess = false;
    throw;
  }
  FInBuildProcess = false;
}

// Checks and prepares on the calling thread and then loads either here or on a thread of its own.
// An error in the preparation is put on the error stack and reported through DoLayerLoaded, just
// like the end of a load, so a waiting receiver learns of it.
void TSClass_EGIS_LayerQuery::DoBuildLayer(TEGIS_LoadMode loadMode) {
  // a load still running finishes (and reports) before the next one starts:
  // two loaders never fill the id index at once
  if (FLoading && OwnerThread && OwnerThread->OnOwnerThread()) OwnerThread->RunUntil([this] { return !FLoading; });
  FErrorStack.clear();
  if (LayerType() != lt_StavixQuery) return;
  IEGISMapHost* map = GISView();
  TPJO_Database* db = nullptr;
  TSClass_DatabaseProject* project = nullptr;
  TSClass_SQQuery* query = SQQuery();
  // each build runs a fresh copy of the query; the class-data join goes into
  // the copy, so that the stored query never grows with the builds
  StavixPtr<TSClass_SQQuery> copy;
  const auto makeCopy = [&] {
    copy.reset(static_cast<TSClass_SQQuery*>(query->CreateCopy().release()));
    // EGIS_AddClassDataJoin finds the class-data table by this descriptor and gives up when it is
    // empty, so the copy must carry it.
    copy->ObjectDescriptor = query->ObjectDescriptor;
  };
  try {
    if (!SourceDatabaseAndProject(db, project)) throw EStavixError::CreateResFmt(kEGISMsgDatabaseNotOpened, {String()});
    if (query->GetQueryExecuteType() != TSQ_QueryExecuteType::sqqet_sqlselect) makeCopy();
    if (query->GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_sqlselect) {
      if (!CheckQueryParams()) throw EStavixError::CreateRes(kEGISMsgQueryParamsMissing);
      // The copy is made after the parameter check, so it starts from the query as that check
      // leaves it. A group has no such check and was copied above.
      makeCopy();
      TSClass_SQSingleQuery* single = FirstSingleQuery(*copy);
      if (!single) return;  // nothing to show, and nothing to report
      bool classData = false;
      if (copy->GetQueryType() == TSQ_QueryType::sqsqt_LocTypes) classData = EGIS_AddClassDataJoin(*copy, *db);
      // With the class-data join the geometries come from the database, so the template need not
      // name coordinate columns.
      EGIS_CheckQueryLayerTemplateFields(*single, !classData);
      FObjIDFldName = single->TemplateDef()->DestFields()->INVIDField();
    }
    if (FObjIDFldName.empty()) FObjIDFldName = u"INVID";
  } catch (const std::exception& e) {
    std::vector<String> lines;
    GetErrorsReversed(e, lines);
    // The general message stands first and the single errors follow it, so the stack reads from
    // the summary to the details.
    FErrorStack.push_back(MsgLoadError());
    FErrorStack.insert(FErrorStack.end(), lines.begin(), lines.end());
    DoLayerLoaded(this);
    return;
  }
  // The map is not null here: without one SourceDatabaseAndProject returns false and the method
  // has ended above.
  const TSClass_EGIS_MapSettings* settings = map->MapSettings();
  const uint32_t mapEPSG = settings ? settings->EPSGCode() : 0;
  uint32_t layerEPSG = LayerEPSGCode();
  // A layer without a system takes the map's if the settings allow it: layer 0 and map 25832 give
  // 25832. Otherwise it stays 0 and CreateShapes decides from the records.
  if (layerEPSG == 0 && settings && settings->UseMasterEPSG()) layerEPSG = mapEPSG;

  // Shared between the worker thread and the queued end step, so the worker's data lives until the
  // later of the two is done.
  auto front = std::make_shared<TEGISLoaderQuery>();
  TEGISLayerLoaderQuery_Simple& worker = front->Worker;
  worker.FDisplayName = DisplayName();
  worker.FTemplateObjID = TemplateObjID();
  worker.FLayerEPSGCode = layerEPSG;
  worker.FMapEPSGCode = mapEPSG;
  worker.FSourceDB = db;
  worker.FSourcePrj = project;
  worker.FQuery = std::move(copy);
  worker.FWasLoaded = FLoadedFromStream;
  TSClass_EGIS_LayerConfig* config = QueryLayerConfig();
  worker.FDefaultLook = !FLoadedFromStream && (!config || config->LayerConfigString().empty());
  // Cleared before the worker gets the pointer. Entries of the last build would keep their old
  // numbers, because the first entry of an id wins.
  FPreloadedINVIDs.Clear();
  worker.FINVIDIndex = &FPreloadedINVIDs;
  worker.FMapObjectLink = PORTAL_MapObjectLink;

  // Thread loading needs the request, an owner-thread executor and a database that allows several
  // requests. If one is missing, the same steps run directly and the result is in place on return.
  const bool threaded = loadMode == UseThreadLoading && OwnerThread && db->DatabaseDefs().FUseMultiRequest;
  if (!threaded) {
    worker.PrepareKitLayer();
    worker.Load([](const std::function<void()>& work) { work(); });
    TakeLoaderResult(*front);
    return;
  }
  // A finished thread stays joinable until it is joined, and assigning to a joinable std::thread
  // ends the program.
  if (FLoaderThread.joinable()) FLoaderThread.join();
  FLoading = true;
  // Each build gets its own flag, which the thread and the end step hold too, so a new build
  // cannot revive an abandoned one.
  FAbandoned = std::make_shared<std::atomic<bool>>(false);
  TOwnerThreadExecutor* owner = OwnerThread;
  std::shared_ptr<std::atomic<bool>> abandoned = FAbandoned;
  FLoaderThread = std::thread([this, front, owner, abandoned] {
    TEGISLayerLoaderQuery_Simple& w = front->Worker;
    w.PrepareKitLayer();
    // the database is read on the thread that owns its connection
    w.Load([owner](const std::function<void()>& work) { owner->Synchronize(work); });
    // the end notification runs on the owner thread, whatever happened
    owner->Queue([this, front, abandoned] {
      // Cleared first, because the waits in DoBuildLayer and FreeRuntimeFields end on it, also
      // when the load was abandoned.
      FLoading = false;
      if (!*abandoned) {
        // The worker has nothing left to do but return once it has queued this step, so the join
        // is short.
        FLoaderThread.join();
        TakeLoaderResult(*front);
      }
    });
  });
}

// Runs on the thread that called DoBuildLayer or, after thread loading, on the owner thread. The
// kit layer is installed before DoLayerLoaded, so receivers find it in place. After a failed load
// there may be none, and the error text is reported all the same.
void TSClass_EGIS_LayerQuery::TakeLoaderResult(TEGISLoaderQuery& loader) {
  TEGISLayerLoaderQuery_Simple& worker = loader.Worker;
  FContainsClassBlob = worker.FHasClassBlob;
  if (worker.FTatukLayer) {
    SetTatukLayer(std::move(worker.FTatukLayer));
    // the viewer owns the kit layer once it holds it; the layer keeps its pointer
    if (IEGISMapHost* map = GISView(); map && map->HasGISView()) map->AddLayerToViewer(ReleaseTatukLayer());
  }
  if (!worker.FErrorDescription.empty()) FErrorStack.push_back(worker.FErrorDescription);
  DoLayerLoaded(this);
}

// A layer from a stored map keeps to the inherited way. Any other takes the configuration of its
// query, if there is one, and also copies it to the layer's basic settings. The active state and
// the caption are set after the text is loaded, so the layer's own values win over those in the
// text.
void TSClass_EGIS_LayerQuery::AssignLayerParams() {
  if (!TatukLayer()) return;
  if (FLoadedFromStream) {
    inherited::AssignLayerParams();
    return;
  }
  IEGISMapHost* map = GISView();
  TSClass_EGIS_LayerConfig* config = QueryLayerConfig();
  if (config && !config->LayerConfigString().empty()) {
    TatukLayer()->LoadParamsFromText(config->LayerConfigString());
    if (TSClass_EGIS_LayerBasic* basic = LayerBasic()) basic->SetLayerConfigString(config->LayerConfigString());
    TatukLayer()->SetActive(Active());
    if (map) map->UpdateViewer();
  }
  if (map && map->MapInternalVersion() < 2) throw EStavixError::CreateStr(u"internal Error: 5253/050814");
  TatukLayer()->SetCaption(DisplayName());
}

// Writes the configuration back to the query as well, since AssignLayerParams reads it from there
// for a layer that is built anew. A negative system number of the kit layer is stored as 0, the
// value for no system.
void TSClass_EGIS_LayerQuery::GetLayerParamsFromGIS() {
  inherited::GetLayerParamsFromGIS();
  if (!TatukLayer()) return;
  if (TSClass_EGIS_LayerConfig* config = QueryLayerConfig())
    if (TSClass_EGIS_LayerBasic* basic = LayerBasic()) config->SetLayerConfigString(basic->LayerConfigString());
  SetLayerEPSGCode(uint32_t(std::max<int32_t>(0, TatukLayer()->CS().EPSG())));
}

// Keeps the list of selected ids equal to what the viewer shows. An id enters the list once, even
// if several shapes carry it, and shapes without an id are not listed. A shape whose record a
// sequence ruled out is deselected at once and leaves the list as it is.
void TSClass_EGIS_LayerQuery::ShapeSelectionChanged(gk::GkShape* shape) {
  if (!shape || FObjIDFldName.empty()) return;
  gk::GkVectorLayer* layer = TatukVectorLayer();
  if (layer && layer->HasField(kEGISSelectionField) &&
      !EGIS_ShapeSelectable(shape->GetField(kEGISSelectionField).AsString())) {
    shape->SetSelected(false);  // a record the sequence ruled out
    return;
  }
  const String field = GetObjIDFieldname();
  const String id = field.empty() ? String() : shape->GetField(field).AsString();
  auto& ids = SelectedObjectIDsRef();
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (!shape->Selected()) {
    if (at != ids.end()) ids.erase(at);
  } else if (!id.empty() && at == ids.end()) {
    ids.push_back(id);
  }
}

// An exact name is preferred. Failing that, the first field that contains the name in any ASCII
// case matches, so "INVID" also finds a field "LOC_INVID" of a joined result. Deleted fields are
// ignored in both passes, and no match gives an empty string.
String TSClass_EGIS_LayerQuery::GetObjIDFieldname() const {
  const gk::GkVectorLayer* layer = TatukVectorLayer();
  if (!layer || FObjIDFldName.empty()) return String();
  for (const gk::GkFieldDef& f : layer->Fields())
    if (!f.Deleted && f.Name == FObjIDFldName) return f.Name;
  const String wanted = UpperCaseAscii(FObjIDFldName);
  for (const gk::GkFieldDef& f : layer->Fields()) {
    const String upper = UpperCaseAscii(f.Name);
    if (!f.Deleted && upper.find(wanted) != String::npos) return upper;
  }
  return String();
}

void TSClass_EGIS_LayerQuery::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeChildren()); }

// The order is configuration, query layouts, digitize object. The last one appears only if the
// layer can be digitized and is also marked for it; missing parts are left out.
std::vector<TS_Stavix*> TSClass_EGIS_LayerQuery::TreeChildren() const {
  std::vector<TS_Stavix*> r;
  if (TS_Stavix* config = QueryLayerConfig()) r.push_back(config);
  if (TSClass_SQQuery* query = SQQuery())
    if (TS_Stavix* layouts = query->FavouredQueryLayouts()) r.push_back(layouts);
  if (TSClass_EGIS_LayerBasic* basic = LayerBasic())
    if (basic->DigitizePossible() && basic->UseForDigitize())
      if (TS_Stavix* digitize = basic->DigitizeObject()) r.push_back(digitize);
  return r;
}

String TSClass_EGIS_LayerQuery::GetFirstSQVisualField() const {
  const TSClass_SQSingleQuery* single = FirstSingleQuery(*SQQuery());
  const TSClass_SQVisuals* visuals = single ? single->Visuals() : nullptr;
  if (!visuals || visuals->Count() == 0) return String();
  const auto* first = dynamic_cast<const TSClass_SQVisual*>(visuals->ObjectAt(0));
  return first ? first->FieldName() : String();
}

// Tests for a single query first, so that database and project are looked up only when there is
// something to search.
String TSClass_EGIS_LayerQuery::GetBlobTableName() const {
  TPJO_Database* db = nullptr;
  TSClass_DatabaseProject* project = nullptr;
  if (FirstSingleQuery(*SQQuery()) == nullptr || !SourceDatabaseAndProject(db, project)) return String();
  return EGIS_QueryBlobTableName(*SQQuery(), *db);
}

// Appends one link for each shape in the extent that has a web action, placed at the shape's
// centroid; the list is not cleared first. The link fields exist only on a layer that was built
// with a map object link, so other layers add nothing.
void TSClass_EGIS_LayerQuery::PORTAL_GetLinkMap(std::vector<std::unique_ptr<TSimpleLink>>& links,
                                                const gk::GkExtent& mapExtent) const {
  const gk::GkVectorLayer* layer = TatukVectorLayer();
  if (!layer || !layer->HasField(kEGISWebActionField)) return;
  for (gk::GkShape* shape : layer->ShapesInExtent(mapExtent)) {
    const String action = shape->GetField(kEGISWebActionField).AsString();
    if (action.empty()) continue;
    auto link = std::make_unique<TSimpleLink>();
    const gk::GkPoint c = shape->Centroid();
    link->x = c.X;
    link->y = c.Y;
    link->URL = shape->GetField(u"%EGIS_URL").AsString();
    link->WebAction = action;
    link->HREF = shape->GetField(u"%EGIS_HREF").AsString();
    links.push_back(std::move(link));
  }
}

}  // namespace stavix
