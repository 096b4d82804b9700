// The project definitions of a project database: the stored queries and
// groups of the table SYS_PRJDEFS (a header row and the query object in the
// binary object stream as BLOB), their copies between projects and
// databases, and the default queries of object types and inventory types
// that exist only in memory.
//
// Every value (project id, definition id, kind, name, owner) is bound as a
// statement parameter; only checked column and table names enter the texts.
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SQQuery.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

constexpr const char16_t* kPrjDefsPool = u"SYS_";
constexpr const char16_t* kPrjDefsDescriptor = u"PRJDEFS";
constexpr const char16_t* kPrjDefsDataField = u"OBJ_DATA";
// The placeholder of an inventory type that is not set up.
constexpr const char16_t* kUnsetInvType = u"????????";

String PrjDefsTable(const TPJO_Database& db) {
  return db.SDO_GetPrefixTabName(String(kPrjDefsPool) + kPrjDefsDescriptor);
}

// "(PRJ_ID = <id>) AND (OBJ_ID = <definition id>)".
TSDO_SQLCondition RowCondition(const String& projectID, int32_t ident) {
  TSDO_SQLCondition c = TPJO_Database::GetSQLPrjID(projectID);
  c.Text(u" AND (OBJ_ID = ").Value(int64_t(ident)).Text(u")");
  return c;
}

TSClass_SQQueryHeader* QueryOf(const TPJO_PrjDefObj& d) { return dynamic_cast<TSClass_SQQueryHeader*>(d.Obj_TSData.get()); }

bool SameProject(const String& a, const String& b) { return SameText(a, b); }

// Ascending, ignoring case, each text once.
void SortUnique(std::vector<String>& list) {
  std::stable_sort(list.begin(), list.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  list.erase(std::unique(list.begin(), list.end(), [](const String& a, const String& b) { return SameText(a, b); }),
             list.end());
}

// The structure of the definitions table as the database holds it.
TSClass_TableStructure& PrjDefsStructure(const TPJO_Database& db) {
  TSClass_TableStructures* all = db.DatabaseStructures();
  TSClass_TableStructure* s = all ? all->TableStructureByDescriptor(kPrjDefsDescriptor) : nullptr;
  if (!s || s->FieldDefs()->Count() < 2)
    throw EStavixError::CreateResFmt(TPJO_Database::kPrjDefMsgNoStructure, {db.DatabaseName(), PrjDefsTable(db)});
  return *s;
}

// The header statement (insert or update) of one definition with its
// parameter record, or the delete of its row.
void ExecuteHeader(TPJO_Database& db, int32_t action, const String& projectID, const TPJO_PrjDefObj& d,
                   const TSClass_FieldDefs& fields) {
  const String table = PrjDefsTable(db);
  SDO_CheckTableName(table);
  const TSDO_SQLCondition row = RowCondition(projectID, d.Obj_Ident);
  if (action != TPJO_Database::kPrjDefInsert && action != TPJO_Database::kPrjDefUpdate) {
    db.DeleteTableData(table, row);
    return;
  }
  const int n = fields.Count();
  String sql;
  if (action == TPJO_Database::kPrjDefInsert) {
    // every header column (all but the BLOB), the project id included, as a parameter
    String names, values;
    for (int i = 0; i <= n - 2; ++i) {
      const String name = fields.GetFieldName(i);
      SDO_CheckIdentifier(name);
      names += name + (i < n - 2 ? u"," : u")");
      values += u":P" + IntToStr(i) + (i < n - 2 ? u"," : u")");
    }
    sql = u"INSERT INTO " + db.SDO_GetOwnerTabName(table) + u" (" + names + u" VALUES (" + values;
  } else {
    // project id and definition id stay as they are
    String sets;
    for (int i = 2; i <= n - 2; ++i) {
      const String name = fields.GetFieldName(i);
      SDO_CheckIdentifier(name);
      sets += name + u" = :P" + IntToStr(i) + (i < n - 2 ? u"," : u"");
    }
    sql = u"UPDATE " + db.SDO_GetOwnerTabName(table) + u"  SET " + sets + u" WHERE " + row.Render();
  }
  TSDO_DF_ExecuteCommandSet set;
  TSDO_DF_ExecuteCommand* cmd = set.Add(sql);
  fields.AssignToDFTabDef(cmd->TabDef);
  TSDO_DF_DataRecord* rec = cmd->AppendRecord();
  if (action == TPJO_Database::kPrjDefInsert) rec->SetStringValue(0, projectID);
  rec->SetIntValue(1, d.Obj_Ident);
  rec->SetStringValue(2, d.Obj_Desc);
  rec->SetStringValue(3, d.Obj_Name);
  rec->SetIntValue(4, d.Obj_Opt);
  rec->SetStringValue(5, d.Obj_Owner);
  if (action == TPJO_Database::kPrjDefUpdate) row.AssignParams(*rec);
  db.SDO_ExecuteCommandSet(set);
}

// Writes the query object of the definition into OBJ_DATA of its row.
void WriteQueryBlob(TPJO_Database& db, const String& projectID, const TPJO_PrjDefObj& d,
                    const TSClass_FieldDefs& fields) {
  const TSClass_FieldDef* blob = fields.FindFieldDef(kPrjDefsDataField);
  if (!d.Obj_TSData || !blob) return;
  TStavixStream stream;
  d.Obj_TSData->SaveStavixClassToStream(stream);
  const TSDO_SQLCondition row = RowCondition(projectID, d.Obj_Ident);
  TSDO_DF_DataRecord params;
  row.AssignParams(params);
  TSDO_FieldType physical = TSDO_FieldType(blob->PhysicalDataType);
  if (physical == TSDO_FieldType::ftUnknown) physical = TSDO_FieldType::ftBlob;
  db.SDO_PutBlobData(db.SDO_GetOwnerTabName(PrjDefsTable(db)), kPrjDefsDataField, row.Render(), params, physical,
                     stream);
}

// A new query of that name.
StavixPtr<TSClass_SQQueryHeader> NewQuery(const String& name) {
  auto q = CreateSQQuery();
  q->SetQueryName(name);
  return q;
}

// True when the project holds a definition of the id.
bool PrjDefRowExists(TPJO_Database& db, const String& projectID, int32_t ident) {
  try {
    return db.GetRecordCount(PrjDefsTable(db), u"OBJ_ID", RowCondition(projectID, ident), TSDO_Distinct::tsdod_All) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool RegFlag(const TPJO_Database& db, const char16_t* ident) {
  try {
    return ReadRegBool(u"Database", db.DatabaseName(), ident, true);
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace

// ================================================================ services

TPJO_Database::TPrjDefQueryServices& TPJO_Database::PRJDEF_QueryServices() {
  static TPrjDefQueryServices services;
  return services;
}

TPJO_Database::TPrjDefMeasurementServices& TPJO_Database::PRJDEF_MeasurementServices() {
  static TPrjDefMeasurementServices services;
  return services;
}

// ================================================================ ids and rights

int32_t TPJO_Database::PRJDEF_GetFirstFreeID() {
  return GetFreeID(PrjDefsTable(*this), u"OBJ_ID", TSDO_SQLCondition(), LastPrjDefObjID);
}

void TPJO_Database::PRJDEF_InsertUnderFreeID(const String& projectID, TPJO_PrjDefObj& definition) {
  // the row key of project and definition id (a copy keeps the id of its
  // source, so one id may stand in several projects)
  const String table = PrjDefsTable(*this);
  TABLES_UniqueIndexNeeded(table, table + u"_KEY", {u"PRJ_ID", u"OBJ_ID"});
  for (int attempt = 1;; ++attempt) {
    try {
      TPJO_PrjDefObj* written = &definition;
      // SQLite begins the transaction as a writer: no other writer reads the
      // same highest id; on a server the key refuses the second row
      SDO_InTransaction([&] {
        definition.Obj_Ident = PRJDEF_GetFirstFreeID();
        PRJDEF_HandleData(kPrjDefInsert, projectID, nullptr, written);
      });
      return;
    } catch (const std::exception&) {
      if (attempt < kPJONewIDAttempts && PrjDefRowExists(*this, projectID, definition.Obj_Ident)) {
        // writers racing for the same ids spread out instead of clashing again
        thread_local std::minstd_rand jitter{std::random_device{}()};
        TRequestScope::ThrowIfCancelled();
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % (2 * attempt)));
        continue;
      }
      throw;
    }
  }
}

bool TPJO_Database::PRJDEF_CanModify(const TPJO_PrjDefObj& definition) const {
  return !definition.Obj_System || SameText(SDO_GetObjOwner(), SysQueryOwner());
}

// ================================================================ rows

void TPJO_Database::PRJDEF_HandleData(int32_t action, const String& projectID, TPJO_PrjDefs* list,
                                      TPJO_PrjDefObj*& definition) {
  if (!definition) return;
  const bool write = action == kPrjDefInsert || action == kPrjDefUpdate;
  // a default query lives in memory only
  if (definition->Obj_Ident != -1) {
    try {
      const TSClass_FieldDefs& fields = *PrjDefsStructure(*this).FieldDefs();
      // the header and its query are one write
      SDO_InTransaction([&] {
        ExecuteHeader(*this, action, projectID, *definition, fields);
        if (write) WriteQueryBlob(*this, projectID, *definition, fields);
      });
    } catch (const std::exception& e) {
      const uint16_t msg = action == kPrjDefInsert ? 2344 : action == kPrjDefUpdate ? 2345 : 2349;
      ReRaiseWithMessage(e, 2, msg, -1, {definition->Obj_Name, definition->Obj_Desc, definition->Obj_Ident});
    }
  }
  if (!write && list && list->IndexOf(definition) >= 0) {
    list->FreeItem(definition);
    definition = nullptr;
  }
}


namespace {

// base + " AND " + "(" + extra + ")", the extra condition keeping its own values.
TSDO_SQLCondition AndBraced(TSDO_SQLCondition base, const TSDO_SQLCondition& extra) {
  if (extra.Empty()) return base;
  TSDO_SQLCondition inner(u"(");
  inner.Append(extra);
  inner.Text(u")");
  base.And(inner);
  return base;
}

}  // namespace

void TPJO_Database::PRJDEF_LoadInfo(const String& projectID, const TSDO_SQLCondition& extraCondition, bool allOwners,
                                    TPJO_PrjDefs& list) {
  TSDO_SQLCondition where = AndBraced(GetSQLPrjID(projectID), extraCondition);
  const String owner = SDO_GetObjOwner();
  if (!allOwners && !owner.empty()) {
    // his own definitions and, unless switched off, those of the system-query owner
    TSDO_SQLCondition owners(u"(OBJ_OWNER = ");
    owners.Value(owner);
    if (RegFlag(*this, u"QShowDBConfig") && !SameText(owner, SysQueryOwner()))
      owners.Text(u" OR OBJ_OWNER = ").Value(SysQueryOwner());
    owners.Text(u")");
    where.And(owners);
  }
  // the five columns take their definitions from the result
  auto tmp = TS_Stavix::CreateRoot<TSClass_Table>();
  ReadUnstructuredTableData(PrjDefsTable(*this), u"OBJ_ID,OBJ_DESC,OBJ_NAME,OBJ_OPT,OBJ_OWNER", where, u"OBJ_NAME",
                            false, *tmp, TReadTableContentOptions{});
  for (int i = 0; i < tmp->RecordCount(); ++i) {
    const TSClass_Record* r = tmp->GetRecord(i);
    auto d = std::make_unique<TPJO_PrjDefObj>();
    d->Obj_Ident = r->GetValueInt(0);
    d->Obj_Desc = r->GetValue(1);
    d->Obj_Name = r->GetValue(2);
    d->Obj_Opt = r->GetValueInt(3);
    LastPrjDefObjID = std::max(LastPrjDefObjID, d->Obj_Ident);
    const String stored = Ext_Str::TrimRight(r->GetValue(4));
    if (!stored.empty()) {
      d->Obj_Owner = stored;
      d->Obj_System = SameText(stored, SysQueryOwner());
    }
    list.Insert(d.release());
  }
}

void TPJO_Database::PRJDEF_LoadData(const String& projectID, TPJO_PrjDefObj& definition,
                                    const String& streamIdentification) {
  try {
    const TSDO_SQLCondition row = RowCondition(projectID, definition.Obj_Ident);
    TSDO_DF_DataRecord params;
    row.AssignParams(params);
    TStavixStream stream;
    SDO_GetBlobData(SDO_CreateSimpleSelect(PrjDefsTable(*this), false, kPrjDefsDataField, row.Render(), String()),
                    params, stream);
    if (!SameText(streamIdentification, kSQQueryStreamIdentifier)) return;
    // the definition's former query goes with the new one
    definition.Obj_TSData.reset();
    auto query = CreateSQQuery();
    stream.SetPosition(0);
    query->LoadStavixClassFromStream(stream);
    definition.Obj_TSData = std::move(query);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 2343, -1, {definition.Obj_Name, definition.Obj_Desc, definition.Obj_Ident});
  }
}

void TPJO_Database::PRJDEF_LoadDatabaseDEFs() {
  try {
    PRJDEF_LoadInfo(kPrjDefDatabaseID, TSDO_SQLCondition(), false, *DatabaseDEF());
  } catch (...) {
    // a database without readable definitions opens without them
  }
}

// ================================================================ copies

void TPJO_Database::PRJDEF_CopyDEFs(TPJO_PrjDefs& definitions, TPJO_Database& destination,
                                    const String& destinationProjectID, const String& sourceProjectID,
                                    const TSClass_ProjectParams* destinationProjectParams) {
  if (definitions.Count() == 0) return;
  TSAction& progress = SDAction();
  progress.Max = definitions.Count();
  const bool otherProject = !SameProject(sourceProjectID, destinationProjectID);
  const TPrjDefQueryServices& queries = PRJDEF_QueryServices();
  for (TPJO_PrjDefObj* d : definitions) {
    if (progress.CheckShowHandCancel(true)) break;
    progress.IncProgressPosition();
    // stored queries and groups only: a default query has no row to copy
    if (d->Obj_Ident == -1 || !(d->IsDBLocQueryOrGroup() || d->IsDBMesQueryOrGroup())) continue;
    PRJDEF_LoadData(sourceProjectID, *d, kSQQueryStreamIdentifier);
    auto copy = std::make_unique<TPJO_PrjDefObj>();
    copy->Obj_Ident = d->Obj_Ident;
    copy->Obj_Desc = d->Obj_Desc;
    copy->Obj_Name = d->Obj_Name;
    copy->Obj_Opt = d->Obj_Opt;
    copy->Obj_Owner = d->Obj_Owner;
    if (copy->Obj_Owner.empty()) copy->SetObjOwner(destination);
    if (d->Obj_TSData) {
      copy->Obj_TSData = TS_Stavix::CreateRoot(d->Obj_TSData->ClassInfo());
      copy->Obj_TSData->AssignClass(d->Obj_TSData.get());
    }
    if (otherProject) {
      if (TSClass_SQQueryHeader* q = QueryOf(*copy)) {
        const bool group = d->IsDBLocGroup() || d->IsDBMesGroup();
        if (group && destinationProjectParams && queries.ChangeGroupProjectParams)
          queries.ChangeGroupProjectParams(*q, *destinationProjectParams);
        if (!group && queries.ChangeQueryPrjID) queries.ChangeQueryPrjID(*q, sourceProjectID, destinationProjectID);
      }
    }
    TPJO_PrjDefObj* written = copy.get();
    destination.PRJDEF_HandleData(kPrjDefInsert, destinationProjectID, nullptr, written);
  }
  progress.Stop();
}

void TPJO_Database::PRJDEF_CopyDatabaseDEFs(TPJO_Database& destination) {
  TSAction& progress = SDAction();
  progress.Start(2373, 100, TSDActionOptions{TSDActionOption::sdaOpt_AllowCancel});
  TPJO_PrjDefs definitions;
  PRJDEF_LoadInfo(kPrjDefDatabaseID, TSDO_SQLCondition(), false, definitions);
  PRJDEF_CopyDEFs(definitions, destination, kPrjDefDatabaseID, kPrjDefDatabaseID, nullptr);
  progress.Stop();
}

// ================================================================ default queries

TPJO_PrjDefObj* TPJO_Database::PRJDEF_CreateObjectTypeQuery(TPJO_PrjDefs& list, const String& objectType) {
  if (TPJO_PrjDefObj* found = list.QUERREL_HasObjectTypeQuery(objectType)) return found;
  StavixPtr<TSClass_SQQueryHeader> query;
  if (objectType.empty()) {
    query = NewQuery(GetMessage(2316));
  } else {
    if (DatabaseDefs().FHideLocationTypes || !RegFlag(*this, u"QShowLocationTypes")) return nullptr;
    TSClass_ObjectTypeDefinitions* otd = DatabaseOTD();
    if (!otd || !otd->HasObjectType(objectType, false) || otd->ObjectTypeIsGraphicAttribute(objectType) ||
        otd->ObjectTypeIsDocumentDescription(objectType))
      return nullptr;
    query = NewQuery(otd->ObjectTypeDisplayNameUILocalized(objectType));
  }
  const TPrjDefQueryServices& queries = PRJDEF_QueryServices();
  const StavixPtr<TSClass_SQQueryHeader> replacing =
      queries.FindReplaceDefaultQuery
          ? queries.FindReplaceDefaultQuery(*this, TSQ_QueryResultType::sqqrt_loc, query->QueryName())
          : nullptr;
  if (replacing)
    query->AssignClass(replacing.get());
  else if (queries.InitLocTypeQuery)
    queries.InitLocTypeQuery(*query, objectType, OneTableSetPrefix());
  if (objectType.empty()) {
    query->SetQueryType(replacing ? TSQ_QueryType::sqsqt_AllObjectsReplace : TSQ_QueryType::sqsqt_AllObjects);
  } else {
    query->SetQueryType(TSQ_QueryType::sqsqt_LocTypes);
    query->ObjectDescriptor = objectType;
    if (DatabaseDefs().FHideEmptyLocationTypes && queries.SetHideEmptyTypes) queries.SetHideEmptyTypes(*query);
  }
  auto d = std::make_unique<TPJO_PrjDefObj>();
  d->Obj_Ident = -1;
  d->Obj_Desc = kPrjDefLocQuery;
  d->Obj_Name = query->QueryName();
  d->Obj_EnhDesc = objectType.substr(0, 8);
  d->Obj_TSData = std::move(query);
  TPJO_PrjDefObj* result = d.get();
  list.Insert(d.release());
  return result;
}

TPJO_PrjDefObj* TPJO_Database::PRJDEF_CreateInvTypeQuery(TPJO_PrjDefs& list, const String& invType) {
  if (TPJO_PrjDefObj* found = list.QUERREL_HasInvTypeQuery(invType)) return found;
  if (DatabaseDefs().FHideMesPointTypes || !RegFlag(*this, u"QShowMesPointTypes")) return nullptr;
  const TPrjDefMeasurementServices& mes = PRJDEF_MeasurementServices();
  TPrjDefInvType info;
  if (!mes.FindInvType || !mes.FindInvType(*this, invType, true, info) || info.Property2 == kUnsetInvType)
    return nullptr;
  auto query = NewQuery(info.DisplayName);
  const TPrjDefQueryServices& queries = PRJDEF_QueryServices();
  const StavixPtr<TSClass_SQQueryHeader> replacing =
      queries.FindReplaceDefaultQuery
          ? queries.FindReplaceDefaultQuery(*this, TSQ_QueryResultType::sqqrt_mes, query->QueryName())
          : nullptr;
  if (replacing)
    query->AssignClass(replacing.get());
  else if (queries.InitInvTypeQuery)
    queries.InitInvTypeQuery(*query, invType, info.RegisterType, *this);
  // set after copying a replacing system query, which brings its own kind
  // and no descriptor: the node stays the inventory type's
  query->SetQueryType(TSQ_QueryType::sqsqt_InvTypes);
  query->ObjectDescriptor = invType;
  if (DatabaseDefs().FHideEmptyMesPointTypes && queries.SetHideEmptyTypes) queries.SetHideEmptyTypes(*query);
  auto d = std::make_unique<TPJO_PrjDefObj>();
  d->Obj_Ident = -1;
  d->Obj_Desc = kPrjDefMesQuery;
  d->Obj_Name = query->QueryName();
  d->Obj_EnhDesc = invType;
  d->Obj_TSData = std::move(query);
  TPJO_PrjDefObj* result = d.get();
  list.Insert(d.release());
  return result;
}

void TPJO_Database::PRJDEF_CreateInvTypeQueriesForObjectType(TPJO_PrjDefs& list, const String& objectType) {
  std::vector<String> invTypes;
  if (DatabaseOTD()) DatabaseOTD()->GetObjectTypeInvTypes(objectType, invTypes);
  SortUnique(invTypes);
  for (const String& t : invTypes) PRJDEF_CreateInvTypeQuery(list, t);
}

void TPJO_Database::PRJDEF_CreateDefaultProjectQueries(const String& /*projectID*/, TPJO_PrjDefs& list) {
  PRJDEF_CreateObjectTypeQuery(list, String());
  TSClass_ObjectTypeDefinitions* otd = DatabaseOTD();
  if (!otd) return;
  TSClass_ObjectTypes* types = otd->ObjectTypes();
  for (int i = 0; i < types->Count(); ++i) PRJDEF_CreateObjectTypeQuery(list, types->ObjectType(i)->Descriptor());
  // the measurement-point queries in the order of their display names
  std::vector<String> invTypes;
  otd->GetAllInvTypes(invTypes);
  const TPrjDefMeasurementServices& mes = PRJDEF_MeasurementServices();
  std::vector<std::pair<String, String>> byName;  // display name + tab + descriptor, descriptor
  for (const String& t : invTypes) {
    TPrjDefInvType info;
    if (mes.FindInvType && mes.FindInvType(*this, t, true, info)) byName.emplace_back(info.DisplayName + u"\t" + t, t);
  }
  std::stable_sort(byName.begin(), byName.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  byName.erase(std::unique(byName.begin(), byName.end(),
                           [](const auto& a, const auto& b) { return SameText(a.first, b.first); }),
               byName.end());
  for (const auto& entry : byName) PRJDEF_CreateInvTypeQuery(list, entry.second);
}

// ================================================================ new definitions

namespace {

// The new definition of AddQuery: an id, a query of the types and name
// (with the content of the given query), stored and appended to the list.
TPJO_PrjDefObj* AddQueryWith(TPJO_Database& db, TSQ_QueryExecuteType executeType, TSQ_QueryResultType resultType,
                             TPJO_PrjDefs& list, const String& projectID, const String& name,
                             const TSClass_SQQueryHeader* content) {
  int32_t ident = 0;
  try {
    ident = db.PRJDEF_GetFirstFreeID();
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 1, 2347, -1);
  }
  const bool group = executeType == TSQ_QueryExecuteType::sqqet_group;
  auto d = std::make_unique<TPJO_PrjDefObj>();
  d->Obj_Ident = ident;
  try {
    auto query = CreateSQQuery();
    query->SetQueryExecuteType(executeType);
    query->SetQueryResultType(resultType);
    query->SetQueryName(!name.empty() ? name : GetMessage(group ? 2350 : 2341));
    if (resultType == TSQ_QueryResultType::sqqrt_mes)
      d->Obj_Desc = group ? kPrjDefMesGroup : kPrjDefMesQuery;
    else
      d->Obj_Desc = group ? kPrjDefLocGroup : kPrjDefLocQuery;
    d->Obj_Name = query->QueryName();
    d->SetObjOwner(db);
    // the given query's content goes into the same write as the header
    if (content) query->AssignClass(content);
    d->Obj_TSData = std::move(query);
    // stored under the id that is free when its row is written
    if (ident != 0) db.PRJDEF_InsertUnderFreeID(projectID, *d);
  } catch (const std::exception& e) {
    const String kind = d->Obj_Desc, defName = d->Obj_Name;
    ident = d->Obj_Ident;
    d.reset();
    ReRaiseWithMessage(e, 2, 2346, -1, {defName, kind, ident});
  }
  TPJO_PrjDefObj* result = d.get();
  list.Insert(d.release());
  return result;
}

}  // namespace

TPJO_PrjDefObj* TPJO_Database::PRJDEF_AddQuery(TSQ_QueryExecuteType executeType, TSQ_QueryResultType resultType,
                                               TPJO_PrjDefs& list, const String& projectID, const String& name) {
  return AddQueryWith(*this, executeType, resultType, list, projectID, name, nullptr);
}

TPJO_PrjDefObj* TPJO_Database::PRJDEF_AddQuery(const TSClass_SQQueryHeader& query, const String& projectID,
                                               TPJO_PrjDefs& list) {
  return AddQueryWith(*this, query.GetQueryExecuteType(), query.GetQueryResultType(), list, projectID,
                      query.QueryName(), &query);
}

TPJO_PrjDefObj* TPJO_Database::PRJDEF_AddDatabaseQuery(TSQ_QueryExecuteType executeType,
                                                       TSQ_QueryResultType resultType, const String& name) {
  return PRJDEF_AddQuery(executeType, resultType, *DatabaseDEF(), kPrjDefDatabaseID, name);
}

// ================================================================ groups

namespace {

// Removes the object from every group stored under groupsProjectID; a
// group that fails is left as it is.
void DeleteObjectsInProjectGroups(TPJO_Database& db, const String& groupsProjectID, const String& projectID,
                                  int32_t locationID) {
  TSDO_SQLCondition groups(u"(OBJ_DESC=");
  groups.Value(kPrjDefLocGroup).Text(u") OR (OBJ_DESC=").Value(kPrjDefMesGroup).Text(u")");
  TPJO_PrjDefs list;
  db.PRJDEF_LoadInfo(groupsProjectID, groups, true, list);
  const auto& deleteResultObj = TPJO_Database::PRJDEF_QueryServices().DeleteResultObj;
  for (int i = 0; i < list.Count(); ++i) {
    TPJO_PrjDefObj* d = list.Item(i);
    try {
      // each group in a transaction (a savepoint inside the caller's) of its
      // own: a group that fails leaves the caller's transaction usable
      db.SDO_InTransaction([&] {
        db.PRJDEF_LoadData(groupsProjectID, *d, kSQQueryStreamIdentifier);
        TSClass_SQQueryHeader* q = QueryOf(*d);
        if (q && deleteResultObj && deleteResultObj(*q, projectID, locationID))
          db.PRJDEF_HandleData(TPJO_Database::kPrjDefUpdate, groupsProjectID, &list, d);
      });
    } catch (...) {
      // the next group is processed
    }
  }
}

}  // namespace

void TPJO_Database::PRJDEF_DeleteObjectsInGroups(const String& projectID, int32_t locationID) {
  if (locationID != -1) DeleteObjectsInProjectGroups(*this, projectID, projectID, locationID);
  DeleteObjectsInProjectGroups(*this, kPrjDefDatabaseID, projectID, locationID);
}

// ================================================================ names

String TPJO_Database::PRJDEF_GetSOMName(const TPJO_PrjDefObj* definition) const {
  if (!definition) return String();
  String name = definition->Obj_Name;
  const TSClass_SQQueryHeader* q = QueryOf(*definition);
  if (!q) return name;
  switch (q->GetQueryType()) {
    case TSQ_QueryType::sqsqt_AllObjects:
    case TSQ_QueryType::sqsqt_AllObjectsReplace:
      return GetMessage(2316);
    case TSQ_QueryType::sqsqt_LocTypes:
      if (DatabaseOTD() && DatabaseOTD()->HasObjectType(q->ObjectDescriptor, false))
        return DatabaseOTD()->ObjectTypeDisplayNameUILocalized(q->ObjectDescriptor);
      return name;
    case TSQ_QueryType::sqsqt_InvTypes: {
      const auto& find = PRJDEF_MeasurementServices().FindInvType;
      TPrjDefInvType info;
      if (find && find(*this, q->ObjectDescriptor, false, info)) return info.DisplayName;
      return name;
    }
    default:
      return name;
  }
}

}  // namespace stavix
