// The user rights of a project database, the tables of executed layer
// queries and the parameter text handed to report plug-ins.
#include <mutex>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/SDO_BAS.h"
#include "projectstore/PJO_Database.h"
#include "service/TS_MessageStack.h"

namespace stavix {

namespace {

// The user group whose rights apply to every user.
constexpr const char16_t* kAllUsers = u"ALLUSERS";

// The integer of a text, 0 when it is no integer.
int32_t IntOrZero(const String& text) {
  int32_t v = 0;
  return Ext_Str::TryTextToInt(text, v) ? v : 0;
}

// The layer-query tables: system structure and logical table name.
struct TSLQTable {
  const char16_t* structure;
  const char16_t* table;
};
constexpr TSLQTable kSLQTables[] = {
    {u"SLQEXEC", u"SLQ_EXECUTE"}, {u"SLQDESC", u"SLQ_RESDESC"}, {u"SLQLAYER", u"SLQ_LAYER"}};

// The id of a run in SLQ_EXECUTE, its first field.
constexpr const char16_t* kSLQRunIDField = u"SLQ_ID";

// True when the database holds an index of the name on the table; answered
// for the systems whose catalogue is known, else true (nothing is tried).
bool IndexExists(TPJO_Database& db, const String& table, const String& index) {
  using PT = TSDO_ProviderType;
  TSDO_SQLCondition q;
  switch (db.ProviderType()) {
    case PT::ProviderType_SQLite:
      q.Text(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ")
          .Value(table)
          .Text(u" COLLATE NOCASE AND name = ")
          .Value(index)
          .Text(u" COLLATE NOCASE");
      break;
    case PT::ProviderType_PostGre:
      q.Text(u"SELECT COUNT(*) FROM pg_indexes WHERE UPPER(tablename) = UPPER(")
          .Value(table)
          .Text(u") AND UPPER(indexname) = UPPER(")
          .Value(index)
          .Text(u")");
      break;
    case PT::ProviderType_MySQL:
      q.Text(u"SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
             u"UPPER(table_name) = UPPER(")
          .Value(table)
          .Text(u") AND UPPER(index_name) = UPPER(")
          .Value(index)
          .Text(u")");
      break;
    case PT::ProviderType_MSSQLServer:
      q.Text(u"SELECT COUNT(*) FROM sys.indexes WHERE object_id = OBJECT_ID(")
          .Value(table)
          .Text(u") AND UPPER(name) = UPPER(")
          .Value(index)
          .Text(u")");
      break;
    case PT::ProviderType_Oracle:
      q.Text(u"SELECT COUNT(*) FROM user_indexes WHERE table_name = UPPER(")
          .Value(table)
          .Text(u") AND index_name = UPPER(")
          .Value(index)
          .Text(u")");
      break;
    default:
      return true;
  }
  std::vector<String> count;
  db.GetValueListBoundSQL(q, &count);
  return !count.empty() && IntOrZero(Ext_Str::Trim(count.front())) > 0;
}

// Gives SLQ_EXECUTE the unique index on the run id that a new table is made
// with (the name the table's creation gives it), when it has none. Runs
// written before under one id (concurrent runs of a version without the key)
// keep the index from being made: the table then stays as it is, and the
// failed statement stands in the SQL trace.
void LayerQueryRunKeyNeeded(TPJO_Database& db) {
  const String table = db.SDO_GetPrefixTabName(u"SLQ_EXECUTE");
  db.TABLES_UniqueIndexNeeded(table, table + u"_I1", {kSLQRunIDField});
}

}  // namespace

void TPJO_Database::TABLES_UniqueIndexNeeded(const String& table, const String& index,
                                             const std::vector<String>& columns) {
  SDO_CheckTableName(table);
  SDO_CheckIdentifier(index);
  String list;
  for (const String& column : columns) {
    SDO_CheckIdentifier(column);
    list += (list.empty() ? String() : String(u",")) + column;
  }
  if (IndexExists(*this, table, index)) return;
  try {
    // in a transaction (a savepoint in an open one), which a failure ends alone
    SDO_InTransaction(
        [&] { ExecuteSQL(u"CREATE UNIQUE INDEX " + index + u" ON " + SDO_GetOwnerTabName(table) + u" (" + list + u")"); });
  } catch (const std::exception&) {
    // made by another writer meanwhile, or refused by keys used twice
  }
}

TPJO_RightsServices& PJO_RightsServices() {
  static TPJO_RightsServices services;
  return services;
}

// ================================================================ user rights

void TPJO_Database::USERRIGHTS_LoadFromDatabase(bool emptyDatabase) {
  userRights_->FreeAll();
  if (emptyDatabase) return;
  const String tableName = SDO_GetPrefixTabName(u"SYS_RIGHTS");
  if (!TableInDBExists(tableName)) return;

  auto readUser = [&](const String& user) {
    auto tmp = TS_Stavix::CreateRoot<TSClass_Table>();
    // The user name is bound as a parameter, never written into the statement.
    ReadUnstructuredTableData(tableName, u"*", TSDO_SQLCondition::Compare(u"DB_USER", u"=", user), String(), false,
                              *tmp, TReadTableContentOptions{});
    if (tmp->FieldDefs()->Count() < 7) throw EStavixError::CreateResFmt(kPJOMsgRightsColumns, {tableName});
    for (int i = 0; i < tmp->RecordCount(); ++i) {
      const TSClass_Record* rec = tmp->GetRecord(i);
      auto right = TS_Stavix::CreateWithParent(TSClass_UserRight::StaticClassInfo(), userRights_.get());
      right->SetPVInt32(1, IntOrZero(rec->GetValue(0)));
      right->SetPVString(2, rec->GetValue(1));
      right->SetPVInt32(3, IntOrZero(rec->GetValue(2)));
      right->SetPVInt32(4, IntOrZero(rec->GetValue(3)));
      right->SetPVString(5, rec->GetValue(4));
      right->SetPVString(6, rec->GetValue(5));
      right->SetPVString(7, rec->GetValue(6));
      userRights_->Insert(right.release());
    }
  };
  readUser(kAllUsers);
  const String owner = SDO_GetObjOwner();
  if (!owner.empty()) readUser(owner);
}

void TPJO_Database::USERRIGHTS_ApplyTableOptions() {
  DatabaseOTD()->SetUserRightTableOptions(*userRights_, String(), String(), false);
}

void TPJO_Database::USERRIGHTS_Check(bool emptyDatabase) {
  USERRIGHTS_LoadFromDatabase(emptyDatabase);
  USERRIGHTS_ApplyTableOptions();
  const TPJO_RightsServices& services = PJO_RightsServices();
  if (services.SetDataTypeOptions) services.SetDataTypeOptions(*this, *userRights_);
  USERRIGHTS_CheckDBConfig();
}

void TPJO_Database::USERRIGHTS_CheckDBConfig() {
  for (TS_Object* o : userRights_->Items()) {
    const auto* r = dynamic_cast<const TSClass_UserRight*>(o);
    if (!r) continue;
    if (r->Typ() == 5)
      SetStatusFlag(IntOrZero(r->Val()));
    else if (r->Typ() == 6)
      DatabaseDefs().FProjectListDataSource = r->Val();
  }
}

int32_t TPJO_Database::USERRIGHTS_CheckProjectConfig(const String& projectID, int32_t projectOptions) const {
  for (TS_Object* o : userRights_->Items()) {
    const auto* r = dynamic_cast<const TSClass_UserRight*>(o);
    if (!r || r->Typ() != 7) continue;
    const String val = r->Val();
    const size_t eq = val.find(u'=');
    if (eq == String::npos || val.substr(0, eq) != projectID) continue;
    int32_t v = 0;
    return Ext_Str::TryTextToInt(val.substr(eq + 1), v) ? v : projectOptions;
  }
  return projectOptions;
}

namespace {
bool HasMethodRight(const TSClass_UserRights& rights, int32_t typ, int32_t methodID) {
  if (methodID == -1) return false;
  for (TS_Object* o : rights.Items()) {
    const auto* r = dynamic_cast<const TSClass_UserRight*>(o);
    if (r && r->Typ() == typ && IntOrZero(r->Val()) == methodID) return true;
  }
  return false;
}
}  // namespace

bool TPJO_Database::USERRIGHTS_IsHiddenMethod(int32_t methodID) const {
  return HasMethodRight(*userRights_, 8, methodID);
}

bool TPJO_Database::USERRIGHTS_IsUserMethod(int32_t methodID) const {
  return HasMethodRight(*userRights_, 9, methodID);
}

String TPJO_Database::USERRIGHTS_GetLabParams() const { return userRights_->GetValByTyp(10); }

// ================================================================ layer-query tables

void TPJO_Database::LAYERQUERIES_CheckTables(bool emptyDatabase) {
  if (emptyDatabase) return;
  try {
    LAYERQUERIES_PrepareTables(TDDLAction::tddl_Check);
  } catch (...) {
    // A database without the tables opens normally.
  }
}

void TPJO_Database::LAYERQUERIES_PrepareTables(TDDLAction action) {
  // The request's connection first: no request waits for one under the lock.
  TakeConnectionForRequest();
  std::lock_guard<std::recursive_mutex> checking(tableCheckMutex_);
  TSClass_SystemStructures* sys = SystemStructures();
  const TSClass_TableStructure* structures[3] = {};
  TSDO_DF_DDLCommandSet set;
  TSDO_DF_DDLCommand* commands[3] = {};
  for (int i = 0; i < 3; ++i) {
    structures[i] = sys ? sys->GetSystemStructure(kSLQTables[i].structure) : nullptr;
    if (!structures[i])
      throw EStavixError::CreateStr(String(u"The system table ") + kSLQTables[i].structure +
                                    u" has no built-in structure.");
    commands[i] = AddDDLCommand(set, action, kSLQTables[i].table, *structures[i]->FieldDefs());
  }
  const bool creates = action == TDDLAction::tddl_CheckOrCreate || action == TDDLAction::tddl_Create;
  // a run's id is its key: a new SLQ_EXECUTE is made with a unique index on it
  if (creates)
    for (auto& field : commands[0]->TabDef.Items)
      if (SameText(field->FldName, kSLQRunIDField)) field->FldOpt |= 1 | 2;
  try {
    SDO_DDLCommandSet(set);
  } catch (const std::exception&) {
    // another writer (another service on the database) made a table at the
    // same time: once more, finding it made
    if (action != TDDLAction::tddl_CheckOrCreate) throw;
    SDO_DDLCommandSet(set);
  }
  // a table of a database made before has none: it gets it now
  if (creates) LayerQueryRunKeyNeeded(*this);
  for (int i = 0; i < 3; ++i) DatabaseStructures()->AddDatabaseStructure(*structures[i], commands[i]->TabDef, false);
  HasSLQTabs = true;
}

StavixPtr<TSClass_Table> TPJO_Database::LAYERQUERIES_GetExecutedQueries() {
  TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"SLQEXEC");
  if (!s) return nullptr;
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->TableStructure()->AssignClass(s);
  ReadTableContent(SDO_CreateSimpleSelect(SDO_GetPrefixTabName(u"SLQ_EXECUTE"), false, u"*", String(), String()),
                   *table, TReadTableContentOptions{});
  return table;
}

void TPJO_Database::LAYERQUERIES_DeleteExecutedQuery(int32_t layerQueryID) {
  TSDO_DF_ExecuteCommandSet set;
  for (const TSLQTable& t : kSLQTables) {
    const String tableName = SDO_GetPrefixTabName(t.table);
    SDO_CheckTableName(tableName);
    const TSDO_SQLCondition condition = TSDO_SQLCondition::Compare(u"SLQ_ID", u"=", int64_t(layerQueryID));
    TSDO_DF_ExecuteCommand* cmd = set.Add(u"DELETE FROM " + tableName + u" WHERE " + condition.Render());
    condition.AssignParams(*cmd->AppendRecord());
  }
  SDO_ExecuteCommandSet(set);
}

// ================================================================ plug-in parameters

void TPJO_Database::PLUGIN_GetParams(std::vector<String>& params, const std::vector<String>& objectIDs,
                                     const String& moduleName) const {
  params.push_back(u"[Params]");
  String database = u"Database=" + DatabaseName();
  if (StavixDBType() == TSDO_DataBaseType::ADO_DataBase || StavixDBType() == TSDO_DataBaseType::FDC_DataBase)
    database += u":" + DatabaseConnectionParam();
  params.push_back(database);
  params.push_back(u"Username=" + UserName());
  params.push_back(u"Password=" + Password());
  params.push_back(u"Owner=" + DBOwner());
  params.push_back(u"Module=" + moduleName);
  const TPJO_RightsServices& services = PJO_RightsServices();
  String solutionName, solutionVersion;
  if (services.ActiveSolution && services.ActiveSolution(solutionName, solutionVersion)) {
    params.push_back(u"SolutionName=" + solutionName);
    params.push_back(u"SolutionVersion=" + solutionVersion);
  }
  params.push_back(String());
  params.push_back(u"[Objects]");
  params.insert(params.end(), objectIDs.begin(), objectIDs.end());
}

}  // namespace stavix
