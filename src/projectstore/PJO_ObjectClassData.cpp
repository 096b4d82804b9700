// The class data of a location object's class-data tables (one zipped BLOB
// per location), the GIS class data (a plain BLOB per location) and the
// zipped value rows of its data sequences.
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/StavixZip.h"
#include "core/TS_ClassRegistry.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// The class-table fields of the database's structure of the descriptor, or nullptr.
const TSClass_FieldDefs* ClassTableFields(TSClass_ObjectTypeDefinitions* dbOTD, const String& descriptor) {
  // Looks only in the definitions of the database, not in those of the object. Missing
  // definitions, an unknown descriptor and a structure without class-table fields all give
  // nullptr, which ClassDataPlace turns into "no place". The static_cast is unchecked and relies
  // on ClassTableFieldDefs holding a TSClass_FieldDefs.
  TSClass_TableStructure* s = dbOTD ? dbOTD->TableStructureByDescriptor(descriptor) : nullptr;
  return s && s->ClassTableFieldDefs ? static_cast<const TSClass_FieldDefs*>(s->ClassTableFieldDefs.get()) : nullptr;
}

// The BLOB column of the class-table fields (the last field), empty when it is none.
String ClassDataColumn(const TSClass_FieldDefs& fields) {
  // Field 3 holds the class id, so the BLOB can come at index 4 at the earliest: with five fields
  // Count() - 1 is 4, with four it would be the class id itself.
  if (fields.Count() < 5) return String();
  const TSClass_FieldDef* f = fields.Field(fields.Count() - 1);
  return f->FieldTypeType() == TStavixFieldType::stavft_Blob ? f->Field_Name() : String();
}

// The range is tested before the cast: a kind of -1 would otherwise become a huge index. A kind
// outside 0 to 255 counts as not in the set.
bool InTypeSet(const TTableTypeSet& set, int kind) { return kind >= 0 && kind < 256 && set.test(size_t(kind)); }

// Where the class data of a descriptor live for one location: the class-table
// fields, their BLOB column, the table and the location's row condition.
struct TClassDataPlace {
  // Borrowed from the database's definitions, not owned, so a place is meant for use within one
  // call and not for keeping.
  const TSClass_FieldDefs* fields = nullptr;
  String column;
  String tableName;
  TSDO_SQLCondition condition;
};

// Loading, saving and inserting all find their target here, so they agree on the table, the column
// and the row. Without class-table fields or a BLOB column at their end there is no place, and the
// callers then return without an error.
std::optional<TClassDataPlace> ClassDataPlace(const TSClass_DatabaseProject& project, const String& descriptor,
                                              const String& pathRoot, int32_t locationID) {
  TClassDataPlace place;
  place.fields = ClassTableFields(project.DatabaseOTD(), descriptor);
  if (!place.fields) return std::nullopt;
  place.column = ClassDataColumn(*place.fields);
  if (place.column.empty()) return std::nullopt;
  place.tableName = project.OBJECT_TableName(pathRoot + descriptor);
  place.condition = project.SQL_GetLocIDClausel(locationID);
  return place;
}

// Calls classData or gisClassData for every class-data structure of the
// object's schema whose table type the filter lets through.
template <typename Filter, typename ClassData, typename GISClassData>
void ForEachClassDataStructure(TPJO_LocationObject& object, Filter filter, ClassData classData,
                               GISClassData gisClassData) {
  // Walks the definitions of the object, while the places are looked up in those of the database.
  // A structure that the object knows and the database lacks still reaches the callback, which
  // then finds no place and does nothing.
  TSClass_TableStructures& all = *object.LocationDefinitions()->TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    const TSClass_TableStructure& s = *all.Structure(i);
    if (!filter(s.Description()->Tab_Type())) continue;
    // The first test wins, so a structure is handed to one callback at most; one that is neither
    // kind is passed over.
    if (s.Description()->IsClassData())
      classData(s);
    else if (s.Description()->IsEGISClassData())
      gisClassData(s);
  }
}

// The column of the GIS class data and the class of the geometry it holds
// (the map area registers its implementation).
constexpr const char16_t* kEGISClassDataColumn = u"EGISCLSDAT";
constexpr uint16_t kClassIdEGISGeometry = 1011;

// Where the GIS class data of a descriptor live for one location: the
// checked table name and the location's row condition; none when the
// database's structure of the descriptor lacks the column.
struct TGISClassDataPlace {
  String tableName;
  TSDO_SQLCondition condition;
};

std::optional<TGISClassDataPlace> GISClassDataPlace(const TSClass_DatabaseProject& project, const String& descriptor,
                                                    const String& pathRoot, int32_t locationID) {
  TSClass_ObjectTypeDefinitions* dbOTD = project.DatabaseOTD();
  TSClass_TableStructure* s = dbOTD ? dbOTD->TableStructureByDescriptor(descriptor) : nullptr;
  if (!s || !s->FieldDefs()->FindFieldDef(kEGISClassDataColumn)) return std::nullopt;
  TGISClassDataPlace place;
  place.tableName = project.OBJECT_TableName(pathRoot + descriptor);
  // A table name cannot be bound as a parameter and goes into the SQL text as it is, so it has to
  // pass this check before a statement is built with it.
  SDO_CheckTableName(place.tableName);
  place.condition = project.SQL_GetLocIDClausel(locationID);
  return place;
}

}  // namespace

void TSClass_DatabaseProject::OBJECT_LoadClassDataTables(TPJO_LocationObject& object, const TTableTypeSet& load,
                                                         const String& pathRoot, const TTableTypeSet& skip) {
  // Skip wins over load, and an empty load set stands for every type. Load {37} with an empty skip
  // takes type 37 alone; an empty load with skip {37} takes everything but 37; 37 in both sets
  // loads nothing.
  ForEachClassDataStructure(
      object, [&](int kind) { return !InTypeSet(skip, kind) && (load.none() || InTypeSet(load, kind)); },
      [&](const TSClass_TableStructure& s) { OBJECT_LoadClassData(object, s, pathRoot); },
      [&](const TSClass_TableStructure& s) { OBJECT_LoadEGISClassData(object, s, pathRoot); });
}

// Reads the zipped BLOB, creates an object of the class named by the row's class id, fills it from
// the unzipped bytes and hands it to the table. When the place, the BLOB or the table is missing,
// it returns and sets no class data.
void TSClass_DatabaseProject::OBJECT_LoadClassData(TPJO_LocationObject& object, const TSClass_TableStructure& structure,
                                                   const String& pathRoot) {
  TPJO_Database& db = NeedDatabase();
  const String descriptor = structure.Description()->Tab_Desc();
  const std::optional<TClassDataPlace> place = ClassDataPlace(*this, descriptor, pathRoot, object.LocationID());
  if (!place) return;
  const TSClass_FieldDefs* fields = place->fields;
  const String& column = place->column;
  const String& tableName = place->tableName;
  const TSDO_SQLCondition& condition = place->condition;
  TSDO_DF_DataRecord params;
  // The rendered condition and these parameters must come from the same condition object, since
  // the values are passed beside the SQL text.
  condition.AssignParams(params);
  TMemoryStream blob;
  if (!db.SDO_GetBlobData(u"SELECT " + column + u" FROM " + tableName + u" WHERE " + condition.Render(), params, blob) ||
      blob.Size() == 0)
    return;
  String classID;
  // Index 3 is where OBJECT_InsertClassDataRow writes the class id. The id stands in the row and
  // not in the BLOB, so it is needed before the bytes can be read.
  db.GetFieldValue(tableName, fields->Field(3)->Field_Name(), condition, classID);
  TSClass_Table* table = object.TABLES_TableNeeded(descriptor);
  if (!table) return;
  UnzipFirstEntry(blob);
  blob.SetPosition(0);
  // The id has to fit into 16 bits, because the cast keeps only the low ones: 65537 would be
  // looked up as 1.
  StavixPtr<TS_Stavix> data = TS_Stavix::CreateStavixClassByID(uint16_t(Ext_Str::TextToInt(classID)));
  // Type 37 is stored as a class stream, the other types as class XML. OBJECT_SaveClassData makes
  // the same choice; changing one side alone makes stored BLOBs unreadable.
  if (structure.Description()->Tab_Type() == 37)
    data->LoadStavixClassFromStream(blob);
  else
    data->LoadFromClassXMLStream(blob);
  // The plain pointer is taken before the move, which leaves data empty. The table owns the object
  // from then on, and the after-load step runs when the object is already in its table.
  TS_Stavix* loaded = data.get();
  table->SetTableClassData(std::move(data));
  loaded->SObjectClassData_AfterLoad();
}

// Unlike OBJECT_LoadClassData, this reads no class id and unzips nothing: the class is fixed and
// the bytes are the object stream itself.
void TSClass_DatabaseProject::OBJECT_LoadEGISClassData(TPJO_LocationObject& object,
                                                       const TSClass_TableStructure& structure,
                                                       const String& pathRoot) {
  TPJO_Database& db = NeedDatabase();
  const String descriptor = structure.Description()->Tab_Desc();
  const std::optional<TGISClassDataPlace> place = GISClassDataPlace(*this, descriptor, pathRoot, object.LocationID());
  if (!place) return;
  TSDO_DF_DataRecord params;
  place->condition.AssignParams(params);
  TMemoryStream blob;
  if (!db.SDO_GetBlobData(u"SELECT " + String(kEGISClassDataColumn) + u" FROM " + place->tableName + u" WHERE " +
                              place->condition.Render(),
                          params, blob) ||
      blob.Size() == 0)
    return;
  TSClass_Table* table = object.TABLES_TableNeeded(descriptor);
  if (!table) return;
  // A plain object stream: read into a new geometry first, so that a BLOB
  // that is none raises the stream's error and leaves the table as it was.
  TStavixStream stream(std::move(blob.Data()));
  StavixPtr<TS_Stavix> data = TS_Stavix::Create(RequireStavixClass(kClassIdEGISGeometry));
  int16_t oldStreamClassId = 0;
  const TSTMIdf idf = data->GetStmIdf(oldStreamClassId);
  // A class with an empty stream identification is read without this check. For the others it
  // comes before the load, so that foreign bytes are not taken for geometry.
  if (!idf.Empty()) stream.CheckStream(idf);
  data->LoadStavixClassFromStream(stream);
  table->SetTableClassData(std::move(data));
}

void TSClass_DatabaseProject::OBJECT_SaveClassDataTables(TPJO_LocationObject& object, const TTableTypeSet& tables,
                                                         const String& pathRoot) {
  // An empty set stands for all table types, as in loading, but there is no skip set here.
  ForEachClassDataStructure(
      object, [&](int kind) { return tables.none() || InTypeSet(tables, kind); },
      [&](const TSClass_TableStructure& s) { OBJECT_SaveClassData(object, s, pathRoot); },
      [&](const TSClass_TableStructure& s) { OBJECT_SaveEGISClassData(object, s, pathRoot); });
}

// Makes sure that the location's row exists, then writes the class data, serialized and zipped,
// into its BLOB column.
void TSClass_DatabaseProject::OBJECT_SaveClassData(TPJO_LocationObject& object, const TSClass_TableStructure& structure,
                                                   const String& pathRoot) {
  TPJO_Database& db = NeedDatabase();
  const String descriptor = structure.Description()->Tab_Desc();
  TSClass_Table* table = object.TABLES_FindTable(descriptor);
  // Each of these conditions ends the save before the first query, so an object without class data
  // leaves a stored BLOB as it is. The dereference of TableClassData() below relies on this test.
  if (!table || !table->TableData()->WasUpdateC || table->EmptyTableClassData()) return;
  const std::optional<TClassDataPlace> place = ClassDataPlace(*this, descriptor, pathRoot, object.LocationID());
  if (!place) return;
  const TSClass_FieldDefs* fields = place->fields;
  const String& column = place->column;
  const String& tableName = place->tableName;
  const TSDO_SQLCondition& condition = place->condition;
  TS_Stavix& data = *table->TableClassData();
  // The BLOB goes into a row picked by the condition, so the row has to be there first. The
  // condition names the location, and a count of zero means that it has none yet.
  if (db.GetRecordCount(tableName, fields->Field(1)->Field_Name(), condition, TSDO_Distinct::tsdod_All) == 0)
    OBJECT_InsertClassDataRow(*table, object.LocationID(), descriptor, pathRoot);
  TMemoryStream stream;
  if (structure.Description()->Tab_Type() == 37)
    data.SaveStavixClassToStream(stream);
  else
    data.SaveToClassXMLStream(stream);
  // Zips the stream's content in place. Loading asks for the first entry, not for this name, so
  // the archive has to hold the class data as its first entry.
  ZipToStream(stream, u"SCLASSDATA");
  stream.SetPosition(0);
  TSDO_DF_DataRecord params;
  condition.AssignParams(params);
  db.SDO_PutBlobData(tableName, column, condition.Render(), params, TSDO_FieldType::ftBlob, stream);
  // A ground description raises the database version to 3; a failure of that
  // step does not fail the save.
  if (data.StavixClassRegGUID() == 1270) {
    // By now the BLOB has been handed to the database. Exceptions not derived from std::exception
    // still pass to the caller.
    try {
      db.SYSINFO_WriteDBVersion(3);
    } catch (const std::exception&) {
    }
  }
}

// Writes the row without its BLOB, which OBJECT_SaveClassData puts in afterwards through the
// location condition.
void TSClass_DatabaseProject::OBJECT_InsertClassDataRow(const TSClass_Table& table, int32_t locationID,
                                                        const String& descriptor, const String& pathRoot) {
  TPJO_Database& db = NeedDatabase();
  const std::optional<TClassDataPlace> place = ClassDataPlace(*this, descriptor, pathRoot, locationID);
  if (!place) return;
  const TSClass_FieldDefs* fields = place->fields;
  const TS_Stavix* data = table.TableClassData();
  TSDO_DF_ExecuteCommandSet set;
  // With five fields Count() - 2 is 3, the index of the field just before the BLOB; the values set
  // below take indexes 0 to 3.
  TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, set, place->tableName,
                                                             fields->Field(1)->Field_Name(), *fields,
                                                             fields->Count() - 2, false);
  TSDO_DF_DataRecord* r = cmd->AppendRecord();
  // The indexes follow the order of the class-table fields, so a change in that order has to be
  // made here as well as in the reads of Field(1) and Field(3).
  r->SetStringValue(0, ProjectID());
  r->SetIntValue(1, locationID);
  r->SetIntValue(2, 1);
  // OBJECT_LoadClassData picks the class to create by this value. A table without class data
  // leaves the field unset.
  if (data) r->SetIntValue(3, GetStavixClassGUID(data->ClassName()));
  db.SDO_ExecuteCommandSet(set);
}

void TSClass_DatabaseProject::OBJECT_SaveEGISClassData(TPJO_LocationObject& object,
                                                       const TSClass_TableStructure& structure,
                                                       const String& pathRoot) {
  TPJO_Database& db = NeedDatabase();
  const String descriptor = structure.Description()->Tab_Desc();
  TSClass_Table* table = object.TABLES_FindTable(descriptor);
  if (!table) return;
  const std::optional<TGISClassDataPlace> place = GISClassDataPlace(*this, descriptor, pathRoot, object.LocationID());
  if (!place) return;
  // The row is made before the geometry is looked at, so a table without geometry still gets its
  // key row; OBJECT_SaveClassData returns earlier in that case.
  if (db.GetRecordCount(place->tableName, u"LOCID", place->condition, TSDO_Distinct::tsdod_All) == 0)
    OBJECT_InsertEGISClassDataRows(object, pathRoot);
  TS_Stavix* data = table->TableClassData();
  // Without geometry the stored BLOB stays as it is; it is not cleared.
  if (!data || table->EmptyTableClassData()) return;
  TMemoryStream stream;
  data->SaveStavixClassToStream(stream);
  stream.SetPosition(0);
  TSDO_DF_DataRecord params;
  place->condition.AssignParams(params);
  db.SDO_PutBlobData(place->tableName, kEGISClassDataColumn, place->condition.Render(), params,
                     TSDO_FieldType::ftBlob, stream);
}

// Adds a key row for each GIS class-data structure of the object, not just for the one being
// saved. With two such structures and no rows yet, the first save inserts both, and the second
// counts one row and goes straight to its BLOB.
void TSClass_DatabaseProject::OBJECT_InsertEGISClassDataRows(TPJO_LocationObject& object, const String& pathRoot) {
  TPJO_Database& db = NeedDatabase();
  TSDO_DF_ExecuteCommandSet set;
  ForEachClassDataStructure(
      object, [](int) { return true; }, [](const TSClass_TableStructure&) {},
      [&](const TSClass_TableStructure& s) {
        const String tableName = OBJECT_TableName(pathRoot + s.Description()->Tab_Desc());
        SDO_CheckTableName(tableName);
        // the key row of the location, its values bound
        TSDO_SQLCondition statement;
        statement.Text(u"INSERT INTO " + tableName + u" (PRJ_ID,LOCID,INVID) VALUES (")
            .Value(ProjectID())
            .Text(u",")
            .Value(int64_t(object.LocationID()))
            .Text(u",")
            .Value(object.LocationINVID())
            .Text(u")");
        // One command per table, with its parameter record filled from the same statement, so that
        // text and values match. Nothing is sent until all structures have been visited.
        TSDO_DF_ExecuteCommand* cmd = set.Add(statement.Render());
        statement.AssignParams(*cmd->AppendRecord());
      });
  // An object without GIS class-data structures leaves the set empty, and then the database is not
  // called.
  if (!set.CommandSet.empty()) db.SDO_ExecuteCommandSet(set);
}

// For each changed sounding, gathers the value rows with its id, turns them into text and writes
// that text, zipped, into the sounding's SNDDATA column. Soundings belong to table type 10, their
// values to type 11.
void TSClass_DatabaseProject::OBJECT_SaveSoundingBlobs(TPJO_LocationObject& object) {
  TPJO_Database& db = NeedDatabase();
  TSClass_ObjectTypeDefinitions& otd = *object.LocationDefinitions();
  TSClass_TableStructure* registerStructure = otd.TableStructureByType(10, false);
  // Without an SNDDATA column in the object's definitions there is nowhere to put the values, and
  // nothing is done.
  if (!registerStructure || !registerStructure->FieldDefs()->FindFieldDef(u"SNDDATA")) return;
  TSClass_Table* soundings = object.TABLES_FindTable(registerStructure->Description()->Tab_Desc());
  if (!soundings) return;
  TSClass_TableStructure* valuesStructure = otd.TableStructureByType(11, false);
  const TSClass_Table* values =
      valuesStructure ? object.TABLES_FindTable(valuesStructure->Description()->Tab_Desc()) : nullptr;
  const String tableName = OBJECT_TableName(u"LOC_" + soundings->Descriptor());
  // one sequence's value rows at a time, written as the object writes them
  StavixPtr<TSClass_Table> sequence = TS_Stavix::CreateRoot<TSClass_Table>();
  if (valuesStructure) sequence->TableStructure()->AssignClass(valuesStructure);
  // The soundings are written without a progress display: the service has
  // none to show one in.
  for (int r = 0; r < soundings->RecordCount(); ++r) {
    const TSClass_Record& sounding = *soundings->GetRecord(r);
    // Soundings in any other state keep the BLOB they have.
    if (sounding.RecordState() != TRecordState::trst_update) continue;
    const int32_t soundingID = sounding.GetValueInt(2);
    // The sequence table is reused for all soundings; without clearing it, the rows of the
    // sounding before would end up in this one's BLOB.
    sequence->TableData()->ClearRecords();
    bool hasValues = false;
    // Goes through all value rows for each changed sounding, so the rows need not be sorted: 100
    // soundings and 2000 rows make 200,000 comparisons. Without a values table the loop does not
    // run.
    for (int v = 0; values && v < values->RecordCount(); ++v) {
      const TSClass_Record& row = *values->GetRecord(v);
      // Column 2 holds the sounding id in both tables and is what ties a value row to its
      // sounding.
      if (row.GetValueInt(2) != soundingID) continue;
      hasValues = true;
      sequence->AddRecord(row);
    }
    // An empty sequence also gives a text. If the values were loaded and a sounding has none left,
    // that text replaces the stored one; if they were not loaded, the sounding is skipped below.
    const String text = object.DATASEQ_CreateSndBlobString(*sequence);
    // an object loaded without its values keeps the stored ones
    if (!hasValues && !object.LocationDataSeqDataLoaded()) continue;
    TMemoryStream stream;
    // Windows-1252 takes one byte per character, and code that reads the BLOB has to decode with
    // the same code page.
    const std::string bytes = Ext_Str::WideToCodePage(text, 1252);
    stream.Write(bytes.data(), bytes.size());
    ZipToStream(stream, u"SNDDATA");
    stream.SetPosition(0);
    // Built anew for every sounding, because the SNDID part is appended to it. The location alone
    // would match the rows of all its soundings and give them the same BLOB.
    TSDO_SQLCondition condition = SQL_GetLocIDClausel(object.LocationID());
    condition.Text(u" AND (SNDID = ").Value(int64_t(soundingID)).Text(u")");
    TSDO_DF_DataRecord params;
    condition.AssignParams(params);
    db.SDO_PutBlobData(tableName, u"SNDDATA", condition.Render(), params, TSDO_FieldType::ftBlob, stream);
  }
}

}  // namespace stavix
