// Bulk work over the result objects of an executed object query: the
// measurement and document marks, and search and replace in the locations.
#include <algorithm>
#include <atomic>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "core/RequestScope.h"
#include "database/SDO_CORE.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_PrjDefs.h"

namespace stavix {

// Runs jobs over the result objects of a query. The two detail checks ask the database directly
// and set marks on the objects. The other jobs load one location at a time into a fresh object,
// with the table types they need, work on it, and save through the project that the load returned
// or collect the objects that need attention. The layer calculations come from one shared set of
// functions, which RegisterLayerDataServices must fill before the jobs run. A cancel is noticed
// between objects or blocks, so work finished before it stays.
TSQ_LayerDataServices& SQ_LayerDataServices() {
  static TSQ_LayerDataServices services;
  return services;
}

// Fills the shared services with lambdas that forward to methods of the location. The jobs test a
// service before they call it, so before this registration a search replaces nothing and a syntax
// check reports nothing, without an error.
void RegisterLayerDataServices() {
  TSQ_LayerDataServices& s = SQ_LayerDataServices();
  s.SearchAndReplace = [](TSClass_StavixObject& location, const String& table, const String& field,
                          const String& toSearch, const String& toReplace, bool withWildCard, bool& metReadOnly,
                          bool& tablesChanged) {
    const int count = location.TABLES_SearchAndReplace(table, field, toSearch, toReplace, metReadOnly, withWildCard);
    // The updates are worked out only after at least one replacement. A count above zero with
    // tablesChanged false is possible; DoSearchAndReplace then writes at most the register entry
    // and saves no tables.
    tablesChanged = count > 0 && location.TABLES_CalculateUpdated();
    return count;
  };
  s.CalculateSummaryTables = [](TSClass_StavixObject& location) {
    // The && keeps the order: updates are worked out only when the summary calculation reports
    // success, and the combined result decides whether CALCULATION_LAYERSUM saves the location.
    return location.LAYERS_CalculateSummaryTables() && location.TABLES_CalculateUpdated();
  };
  s.CheckSyntax = [](TSClass_StavixObject& location, const String& tableDescriptor, std::vector<String>& errorLog) {
    // The result passes through unchanged because CheckSVZSyntax compares it with -1, its value
    // for a table without errors.
    return location.LAYERS_CheckSyntax(tableDescriptor, &errorLog);
  };
  s.CalculateNEN = [](TSClass_StavixObject& location) { location.LAYERS_CalcDHV(); };
}

// Returned by reference so that a log function can be assigned to it. While none is set,
// SQOps_LogSwallowed writes to the standard error stream instead.
std::function<void(const String& text)>& SQ_OperationLog() {
  static std::function<void(const String& text)> log;
  return log;
}

namespace {

// Two flags can stop a job: the one handed in by the caller and the one of the current request.
// Either may be null, which counts as not cancelled.
bool SQOps_Cancelled(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load()) return true;
  const std::atomic<bool>* request = TRequestScope::CurrentCancelFlag();
  return request && request->load();
}

// The location's key: project id and location number as 4 digits.
String SQOps_LocationKey(const TSClass_SQResultObject& object) {
  // Location 37 of project "ABCD" gives "ABCD0037". The LIKE condition and SQOps_LocationMatches
  // both build on this form, so a change here must suit both.
  return object.PRJID() + Ext_Str::IntToStrZeroPad(object.LocationID(), 4);
}

// A value of INVID matches the location: its key followed by six characters
// (measurements), or by three characters and "000" (its own documents).
bool SQOps_LocationMatches(const String& key, const String& value, bool ownDocumentsOnly) {
  // The length is tested first, which keeps the compare at key.size() + 3 within the value. For
  // the key "ABCD0037", "ABCD0037001002" matches as a measurement but not as an own document,
  // while "ABCD0037001000" matches both ways.
  if (value.size() != key.size() + 6 || value.compare(0, key.size(), key) != 0) return false;
  return !ownDocumentsOnly || value.compare(key.size() + 3, 3, u"000") == 0;
}

// For callers that end an exception here instead of passing it on: the text names the interrupted
// work, so the message can be placed without a stack.
void SQOps_LogSwallowed(const char16_t* what, const std::exception& error) {
  const String text = String(what) + u": " + FromUtf8(error.what());
  if (const auto& log = SQ_OperationLog())
    log(text);
  else
    std::cerr << ToUtf8(text) << "\n";
}

}  // namespace

// Renews the marks of a single object with one query per requested mark. Measurement results are
// looked up by INVID, others by project and location number. Without a project or database the
// marks keep their old values, and an exception is logged, not passed on.
void TSClass_SQQuery::CheckObjectDetailData(TSClass_SQResultObject& object, TSQ_ChkDetailData chk) {
  try {
    TSClass_DatabaseProject* project = ProjektNeeded(object);
    if (!project || !project->Database()) return;
    TPJO_Database& db = *project->Database();
    const bool mesPoint = GetQueryResultType() == TSQ_QueryResultType::sqqrt_mes;
    if (chk & chkd_mes) {
      object.HasINV = false;
      // Without data types in the project no query is made and HasINV stays false.
      if (project->HasDatTypes())
        object.HasINV = mesPoint ? db.INFO_MesPointHasINV(object.INVID())
                                 : db.INFO_LocationHasINV(object.PRJID(), object.LocationID());
    }
    if (chk & chkd_adc) {
      // Cleared before the query, so an exception in it leaves false and not the mark of an
      // earlier check.
      object.HasADC = false;
      object.HasADC = mesPoint ? db.INFO_MesPointHasADC(object.INVID())
                               : db.INFO_LocationHasADC(object.PRJID(), object.LocationID());
    }
  } catch (const std::exception& error) {
    SQOps_LogSwallowed(u"detail check of a result object", error);
  }
}

// Does the work of CheckObjectDetailData for the whole result, but with one query per mark and
// block in place of one per object. All objects are looked up in the database passed in. Marks are
// cleared block by block, so after a cancel or an exception the objects of later blocks still
// carry their old marks.
void TSClass_SQQuery::CheckAllObjectDetailData(TPJO_Database& db, TSQ_ChkDetailData chk,
                                               const std::atomic<bool>* cancel) {
  if ((chk & (chkd_adc | chkd_mes)) == 0) return;
  try {
    const bool mesPoint = GetQueryResultType() == TSQ_QueryResultType::sqqrt_mes;
    const int count = ObjectCount();
    for (int start = 0; start < count; start += kSQDetailBlockSize) {
      if (SQOps_Cancelled(cancel)) break;
      // The last block may be shorter. With a block size of 100, for example, 250 objects would
      // give the ranges 0 to 99, 100 to 199 and 200 to 249.
      const int end = std::min(count, start + kSQDetailBlockSize);
      TSDO_SQLCondition mesCondition, adcCondition;
      // Joins the objects of a block with OR. Measurement points are compared by their full INVID;
      // locations by their key and six single-character wildcards, the same length that
      // SQOps_LocationMatches expects.
      auto addCondition = [&](TSDO_SQLCondition& list, const TSClass_SQResultObject& object) {
        if (!list.Empty()) list.Text(u" OR ");
        if (mesPoint)
          list.Text(u"(INVID = ").Value(object.INVID()).Text(u")");
        else
          list.Text(u"(INVID LIKE ").Value(SQOps_LocationKey(object) + db.SDO_SingleJoker(6)).Text(u")");
      };
      // Clears the requested marks while it builds the conditions, because the marking step below
      // only ever sets them to true.
      for (int i = start; i < end; ++i) {
        TSClass_SQResultObject& object = *ObjectAt(i);
        if (chk & chkd_mes) {
          object.HasINV = false;
          addCondition(mesCondition, object);
        }
        if (chk & chkd_adc) {
          object.HasADC = false;
          addCondition(adcCondition, object);
        }
      }
      // Reads the INVID values for the whole block at once and then assigns them to its objects.
      // An empty condition means that this mark was not requested.
      auto mark = [&](const TSDO_SQLCondition& condition, const String& table, bool documents) {
        if (condition.Empty()) return;
        std::vector<String> values;
        db.ReadFieldValues(db.SDO_GetPrefixTabName(table), u"INVID", condition, true, &values);
        // Both comparisons below cover the full length of the value, so trailing blanks left in
        // place would make them fail.
        for (String& value : values) value = Ext_Str::TrimRight(value);
        for (int i = start; i < end; ++i) {
          TSClass_SQResultObject& object = *ObjectAt(i);
          bool found = false;
          if (mesPoint) {
            found = std::find(values.begin(), values.end(), object.INVID()) != values.end();
          } else {
            const String key = SQOps_LocationKey(object);
            // The LIKE condition also brings in documents that belong to measurements of the
            // location. For the document mark, those are left out here by the test for the final
            // "000".
            found = std::any_of(values.begin(), values.end(),
                                [&](const String& v) { return SQOps_LocationMatches(key, v, documents); });
          }
          if (found) (documents ? object.HasADC : object.HasINV) = true;
        }
      };
      mark(mesCondition, u"MES_MESREG", false);
      // Without the document tables there is nothing to query, and HasADC stays false from the
      // clearing above.
      if (db.HasADCTabs) mark(adcCondition, u"ADC_ADCLINK", true);
    }
  } catch (const std::exception& error) {
    SQOps_LogSwallowed(u"detail check of the result objects", error);
  }
}

// Loads each location with the tables of tabSet, replaces in it and saves it before the next one
// is loaded. Returns the number of replacements; readOnlyCount gets the number of locations that
// were read-only or where the replacement met something read-only. A location that could not be
// loaded appears in neither number.
int TSClass_SQQuery::DoSearchAndReplace(const String& table, const String& fieldName, const String& toSearch,
                                        const String& toReplace, const TTableTypeSet& tabSet,
                                        std::vector<String>& protocol, int& readOnlyCount, bool withWildCard,
                                        const std::atomic<bool>* cancel) {
  readOnlyCount = 0;
  int total = 0;
  const auto& replace = SQ_LayerDataServices().SearchAndReplace;
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQOps_Cancelled(cancel)) break;
    const TSClass_SQResultObject& object = *ObjectAt(i);
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_DatabaseProject* project =
        QLoadStavixObject(object, *location, TUnitType::tuc_original, tabSet, TTableTypeSet(), 0);
    if (!project) continue;
    bool metReadOnly = false;
    const bool readOnly = location->ObjectReadOnly();
    // A read-only location is not searched at all. It is still counted below, whether or not it
    // contains the text.
    if (!readOnly && replace) {
      bool tablesChanged = false;
      const int count =
          replace(*location, table, fieldName, toSearch, toReplace, withWildCard, metReadOnly, tablesChanged);
      if (count > 0) {
        // Replacements count here even if no table is saved, so the total can be greater than the
        // sum of the numbers in the protocol.
        total += count;
        // The register entry follows the replaced values whether or not a
        // table is saved; the save then leaves the entry alone.
        project->NeedDatabase().SDO_InTransaction([&] {
          // Clearing the flag after the register entry is written keeps the table save below from
          // writing the entry a second time. Both writes share one transaction, so they take
          // effect together or not at all.
          if (location->LocationRegUpdate()) {
            project->LOCREG_InsertUpdate(TExeCmdAction::tecmd_update, *location);
            location->SetLocationRegUpdate(false);
          }
          if (tablesChanged) project->OBJECT_SaveUpdates(*location);
        });
        // Added after the transaction, so a save that throws leaves no line for its location.
        // Twelve replacements give "(0012)  " followed by the visible name.
        if (tablesChanged)
          protocol.push_back(u"(" + Ext_Str::IntToStrZeroPad(count, 4) + u")  " + object.VisName());
      }
    }
    if (readOnly || metReadOnly) ++readOnlyCount;
  }
  return total;
}

namespace {

// The type number is used directly as the position in the set, so it must lie within the size of
// TTableTypeSet.
TTableTypeSet SQOps_TableTypes(std::initializer_list<int> types) {
  TTableTypeSet set;
  for (int type : types) set.set(size_t(type));
  return set;
}

// Where a loaded location keeps the tables of the versions of its layer
// description (SV_V0001 ...), one per version, split from its table of type 19.
constexpr size_t kSQOpsLayerVersionTables = 2;

// The layer-description tables of a structure of type 19: each version's
// table that has records. The table of type 19 itself holds all versions
// in one and is never read as one sequence of layers.
std::vector<TSClass_Table*> SQOps_LayerVersionTables(const TSClass_StavixObject& location) {
  // The pointers lead to tables held by the location, so the list must not be used after the
  // location is gone. It is empty when the location has no version tables.
  std::vector<TSClass_Table*> out;
  const TSClass_Tables* versions = location.CategorieTables[kSQOpsLayerVersionTables].get();
  for (int i = 0; versions && i < versions->Count(); ++i)
    if (TSClass_Table* t = versions->Table(i); t && t->RecordCount() > 0) out.push_back(t);
  return out;
}

// The structures of the location's object type that are valid for it, in the type's order.
std::vector<TSClass_TableStructure*> SQOps_TypeStructures(const TSClass_StavixObject& location) {
  // Stays empty when the location has no definitions or its object type is unknown to them. Table
  // names for which the location finds no structure are left out.
  std::vector<TSClass_TableStructure*> out;
  TSClass_ObjectTypeDefinitions* otd = location.ObjectTypeDefinitions();
  const TSClass_ObjectType* type = otd ? otd->ObjectTypes()->ObjectTypeByDescriptor(location.ObjectDescriptor()) : nullptr;
  if (!type) return out;
  for (const String& name : type->GetTableNames())
    if (TSClass_TableStructure* s = location.TABLES_FindStructure(name)) out.push_back(s);
  return out;
}

}  // namespace

// Checks the tables of type 2 and the version tables behind type 19 in each location. Returns the
// number of locations with errors; each of these is added to resGroup once, however many errors it
// has, while errorLog gathers the messages of the whole run.
int TSClass_SQQuery::CheckSVZSyntax(TSClass_SQQuery& resGroup, std::vector<String>& errorLog,
                                    const std::atomic<bool>* cancel) {
  const auto& check = SQ_LayerDataServices().CheckSyntax;
  const TTableTypeSet tables = SQOps_TableTypes({1, 2, 18, 19});
  int count = 0;
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQOps_Cancelled(cancel)) break;
    const TSClass_SQResultObject& object = *ObjectAt(i);
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    if (!QLoadStavixObject(object, *location, TUnitType::tuc_original, tables, TTableTypeSet(), 0) || !check)
      continue;
    // The loop goes on after the first error, so that errorLog also gets the messages of the
    // remaining tables of this location.
    bool faulty = false;
    for (const TSClass_TableStructure* structure : SQOps_TypeStructures(*location)) {
      const int type = structure->Description()->Tab_Type();
      if (type == 2) {
        if (check(*location, structure->Description()->Tab_Desc(), errorLog) != -1) faulty = true;
      } else if (type == 19) {
        // The structure of type 19 only shows that versions may exist; the check is made with the
        // descriptor of each version table.
        for (const TSClass_Table* version : SQOps_LayerVersionTables(*location))
          if (check(*location, version->Descriptor(), errorLog) != -1) faulty = true;
      }
    }
    if (!faulty) continue;
    resGroup.QueryResult()->AddSQResultObject(*QueryResult(), object);
    ++count;
  }
  return count;
}

// Recalculates the summary tables of each location and saves it only if the calculation succeeded
// and left updates to write.
void TSClass_SQQuery::CALCULATION_LAYERSUM(const std::atomic<bool>* cancel) {
  const auto& calculate = SQ_LayerDataServices().CalculateSummaryTables;
  const TTableTypeSet layers = SQOps_TableTypes({2, 18, 19});
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQOps_Cancelled(cancel)) break;
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_DatabaseProject* project =
        QLoadStavixObject(*ObjectAt(i), *location, TUnitType::tuc_original, layers, TTableTypeSet(), 0);
    if (project && calculate && calculate(*location)) project->OBJECT_SaveUpdates(*location);
  }
}

// The calculation returns no result, so each loaded location is handed to the save without a test
// for changes. The returned count is therefore the number of locations processed, not the number
// changed.
int TSClass_SQQuery::DoCalcNEN(const std::atomic<bool>* cancel) {
  const auto& calculate = SQ_LayerDataServices().CalculateNEN;
  const TTableTypeSet layers = SQOps_TableTypes({2, 18, 19});
  int count = 0;
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQOps_Cancelled(cancel)) break;
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_DatabaseProject* project =
        QLoadStavixObject(*ObjectAt(i), *location, TUnitType::tuc_original, layers, TTableTypeSet(), 0);
    if (!project) continue;
    if (calculate) calculate(*location);
    project->OBJECT_SaveUpdates(*location);
    ++count;
  }
  return count;
}

// Rewrites the data sequences of locations that still hold them as blobs. Locations without blobs,
// or without a table of type 11, are passed over and not saved.
void TSClass_SQQuery::CALCULATION_DSBlobConvert(const std::atomic<bool>* cancel) {
  const TTableTypeSet sequences = SQOps_TableTypes({10, 11});
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQOps_Cancelled(cancel)) break;
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_DatabaseProject* project =
        QLoadStavixObject(*ObjectAt(i), *location, TUnitType::tuc_original, sequences, TTableTypeSet(), 0);
    if (!project || !location->DATASEQ_HasBlobs()) continue;
    TSClass_Table* values = location->TABLES_FindTableByType(11);
    if (!values) continue;
    // Must come before the save: it marks the loaded records as newly inserted, so that the save
    // treats them as rows to insert and not as unchanged ones.
    values->TableData()->RecordIDs_SetAllRecordsAsNewInserted();
    project->OBJECT_Save(*location, TPJO_SaveLOCOptions(TPJO_SaveLOCOption::slo_ExtractDSBlobs));
  }
}

// ---------------------------------------------------------------- layer-query runs

namespace {

constexpr uint16_t kMsgLayerQueries = 4084;     // "Layer queries"
constexpr uint16_t kMsgPrjDefAddFailed = 2346;  // "An error occured when adding the project definition ..."

// The OP_TYPE text of an operation kind.
String SQOps_OperationTypeText(TSVQ_Operation op) { return IntToStr(int(op) + 1); }

// The table types a run loads of each location.
TTableTypeSet SQOps_LayerRunTables() { return SQOps_TableTypes({1, 2, 16, 18, 19}); }

// The next SLQ_ID: one above the greatest in SLQ_EXECUTE (1 when empty).
uint16_t SQOps_NextSLQID(TPJO_Database& db) {
  std::vector<String> values;
  db.ReadFieldValues(u"SELECT MAX(SLQ_ID) FROM " + db.SDO_GetPrefixTabName(u"SLQ_EXECUTE"), &values);
  int64_t last = 0;
  // On an empty table MAX gives a null value, whose text is no number, so counting starts at 1.
  // With 41 as the greatest id the next one is 42.
  if (!values.empty() && !TryStrToInt64(Ext_Str::Trim(values.front()), last)) last = 0;
  // The id has 16 bits. 65534 still leads to 65535, but one more would wrap to 0, which DoSLQ uses
  // for "no id taken".
  if (last >= 0xFFFF) throw EStavixError::CreateStr(u"No free layer-query run id is left.");
  return uint16_t(last + 1);
}

// Writes the run's SLQ_EXECUTE row and its result descriptions in one
// transaction, under the next SLQ_ID (id, also when the write fails).
void SQOps_WriteRun(TPJO_Database& db, const TSClass_SVQ_LayerQuery& layerQuery, TSVQ_Operation op,
                    int16_t operationID, const String& comment, int32_t opt, uint16_t& id) {
  db.SDO_InTransaction([&] {
    // Stored in the caller's variable before anything is written, because DoSLQ needs the id after
    // a failure to find out whether another run holds it.
    id = SQOps_NextSLQID(db);
    StavixPtr<TSClass_Table> exec = db.CreateTableFromDatabaseStr(u"SLQEXEC");
    StavixPtr<TSClass_Table> descriptions = db.CreateTableFromDatabaseStr(u"SLQDESC");
    if (!exec || !descriptions) throw EStavixError::CreateStr(u"The layer-query tables have no structure.");
    TSClass_Record& row = *exec->AppendRecord();
    // Read once for both OP_DATE and OP_TIME, so the two cannot fall on different sides of
    // midnight.
    const double now = Ext_Str::NowDateTime();
    row.SetValueByFieldName(u"SLQ_ID", IntToStr(id));
    row.SetValueByFieldName(u"SLQ_NAME", layerQuery.SourceFile);
    // The stored kind is the value of the enumeration plus one, so the value 0 is written as "1".
    // Code that reads the column must subtract it again.
    row.SetValueByFieldName(u"OP_TYPE", SQOps_OperationTypeText(op));
    row.SetValueByFieldName(u"OP_ID", IntToStr(operationID));
    row.SetValueByFieldName(u"OP_NAME", layerQuery.GetOperationName(op, operationID));
    row.SetValueByFieldName(u"OP_COMMENT", comment);
    row.SetValueByFieldName(u"OP_OPT", IntToStr(opt));
    const TSClass_FieldDefs& fields = *exec->FieldDefs();
    row.SetValueDate(fields.FindFieldIndex(u"OP_DATE"), now);
    row.SetValueTime(fields.FindFieldIndex(u"OP_TIME"), now);
    db.InsertTableData(db.SDO_GetPrefixTabName(u"SLQ_EXECUTE"), *exec, true);
    // The descriptions carry the same id as the run row, which ties them to it. An operation
    // without any adds no rows to SLQ_RESDESC.
    layerQuery.GetResultDescriptions(op, operationID, id, *descriptions);
    if (descriptions->RecordCount() > 0)
      db.InsertTableData(db.SDO_GetPrefixTabName(u"SLQ_RESDESC"), *descriptions, true);
  });
}

// True when SLQ_EXECUTE holds a run of the id.
bool SQOps_SLQIDTaken(TPJO_Database& db, uint16_t id) {
  // Used after a failed write. If this query fails too, the answer is false, so DoSLQ passes on
  // the first error and does not try again.
  try {
    return db.GetRecordCount(db.SDO_GetPrefixTabName(u"SLQ_EXECUTE"), u"SLQ_ID",
                             TSDO_SQLCondition::Compare(u"SLQ_ID", u"=", int64_t(id)), TSDO_Distinct::tsdod_All) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Records a run, enters it as a project definition and then classifies the layers of each
// location, with slqID linking the rows. Returns the number of remarks, not of layers; one
// location can cause several. Layer rows are inserted table by table, and a cancel does not remove
// those already written or the run itself.
int TSClass_SQQuery::DoSLQ(TPJO_Database& db, const String& prjDefsPool, TPJO_PrjDefs& prjDefs,
                           const TSClass_SVQ_LayerQuery& layerQuery, TSVQ_Operation op, int16_t operationID,
                           TSClass_SQQuery* resGroup, const String& comment, int32_t opt, uint16_t& slqID,
                           const std::atomic<bool>* cancel) {
  slqID = 0;
  int remarks = 0;
  // Comes first because the run row, the descriptions and the layer rows are built from the table
  // structures found in the database.
  db.LAYERQUERIES_PrepareTables(TDDLAction::tddl_CheckOrCreate);

  // the run row and its result descriptions, under an id taken in the same
  // transaction; when another run took the id first (the unique key of
  // SLQ_ID refused the row), the next one
  for (int attempt = 1;; ++attempt) {
    // Reset for each attempt: a failure before an id was chosen leaves 0 here and is passed on,
    // not repeated.
    uint16_t id = 0;
    try {
      SQOps_WriteRun(db, layerQuery, op, operationID, comment, opt, id);
      slqID = id;
      break;
    } catch (const std::exception&) {
      // The failed transaction has withdrawn its own row, so an id that is present belongs to
      // another run. If two runs both read 41 and choose 42, the later one is refused, finds 42
      // taken and gets 43 on the next attempt. Other errors, and a conflict on the last permitted
      // attempt, are thrown on.
      if (id > 0 && attempt < kPJONewIDAttempts && SQOps_SLQIDTaken(db, id)) continue;
      throw;
    }
  }

  // the run as a project definition
  {
    auto definition = std::make_unique<TPJO_PrjDefObj>();
    definition->Obj_Desc = u"SLQEXEC";
    // The name is the run id as text, which leads from the definition back to its row in
    // SLQ_EXECUTE.
    definition->Obj_Name = IntToStr(slqID);
    definition->SetObjOwner(db);
    try {
      db.PRJDEF_InsertUnderFreeID(prjDefsPool, *definition);
    } catch (const std::exception& error) {
      // This call has to throw; if it returned, the definition would enter prjDefs below without
      // being stored in the database.
      ReRaiseWithMessage(error, 2, kMsgPrjDefAddFailed, -1,
                         {GetMessage(kMsgLayerQueries), String(u"SLQEXEC"), definition->Obj_Ident});
    }
    // prjDefs takes over the definition only after it is stored. Until then the unique pointer
    // frees it if an exception occurs.
    prjDefs.Insert(definition.release());
  }

  // Counts the remark even when there is no resGroup to hold the object. Otherwise the prefix in
  // the visible name of the copy tells the reason, and the original object keeps its name.
  auto remark = [&](const TSClass_SQResultObject& object, const char16_t* prefix) {
    ++remarks;
    if (!resGroup) return;
    if (TSClass_SQResultObject* copy = resGroup->QueryResult()->AddSQResultObject(*QueryResult(), object))
      copy->SetVisName(prefix + copy->VisName());
  };
  const String layerTableName = db.SDO_GetPrefixTabName(u"SLQ_LAYER");
  // one table of the location: its layers classified into SLQ_LAYER rows
  auto process = [&](TSClass_StavixObject& location, const TSClass_SQResultObject& object,
                     const TSClass_TableStructure& structure, TSClass_Table* table) {
    // Declared outside the branch below because table may point to it until the end of the
    // function.
    StavixPtr<TSClass_Table> prepared;
    const String descriptor = structure.Description()->Tab_Desc();
    // A ground description is read from a table prepared for the purpose, which replaces the one
    // passed in. The null test therefore comes after this branch.
    if (structure.Description()->IsObjectGroundDescription()) {
      prepared = TS_Stavix::CreateRoot<TSClass_Table>();
      location.SVQ_GroundDescriptionPrepareTable(descriptor, *prepared);
      if (prepared->RecordCount() == 0) return;
      table = prepared.get();
    }
    if (!table) return;
    StavixPtr<TSClass_Table> work = db.CreateTableFromDatabaseStr(u"SLQLAYER");
    bool notUnique = false;
    // If the calculation fails, none of this table's rows are written and the object is remarked
    // as PREPERR. Duplicate ids are no failure: the rows are written and the object is remarked as
    // well.
    if (!layerQuery.SVQ_CalcOperationLayer(location, op, *table, operationID, location.ProjectID(), slqID, *work,
                                           0, notUnique)) {
      remark(object, u"PREPERR: ");
      return;
    }
    if (work->RecordCount() > 0) db.InsertTableData(layerTableName, *work, true);
    if (notUnique) remark(object, u"DUPLIDS: ");
  };

  const TTableTypeSet loadTabs = SQOps_LayerRunTables();
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQOps_Cancelled(cancel)) break;
    const TSClass_SQResultObject& object = *ObjectAt(i);
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // a result object whose project cannot be opened is passed over
    if (!QLoadStavixObject(object, *location, TUnitType::tuc_original, loadTabs, TTableTypeSet(), 0)) continue;
    // The layer query is made for one object type. Locations of another type are remarked and left
    // out, with letter case ignored in the comparison.
    if (!SameText(location->ObjectDescriptor(), layerQuery.ObjectTypeDesc())) {
      remark(object, u"LOCTYPE: ");
      continue;
    }
    TSClass_ObjectTypeDefinitions* otd = location->ObjectTypeDefinitions();
    if (!otd) continue;
    const String descriptor = otd->GetLayerQueryTableDescriptor(location->ObjectDescriptor());
    TSClass_TableStructure* structure = descriptor.empty() ? nullptr : otd->TableStructureByDescriptor(descriptor);
    // A layer table of type 2 is the whole description of the location, so the versions are not
    // looked at in that case.
    if (structure && structure->Description()->Tab_Type() == 2) {
      process(*location, object, *structure, location->TABLES_FindTable(descriptor));
      continue;
    }
    // otherwise, with a table of type 19, every version of the location's
    // layer description that has records
    if (!location->TABLES_FindStructure(19)) continue;
    // Each version is classified as a sequence of its own. A location with three filled versions
    // gives up to three calls of process, each of which can add its own remarks.
    for (TSClass_Table* version : SQOps_LayerVersionTables(*location))
      if (TSClass_TableStructure* s = location->TABLES_FindStructure(version->Descriptor()))
        process(*location, object, *s, version);
  }
  return remarks;
}

}  // namespace stavix

