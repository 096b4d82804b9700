// The project database's life (reset, close), the rights it derives from its
// status flag, its location procedures, the SQL conditions and information
// queries the project store uses, and the table helpers.
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/PJO_Database.h"
#include "service/TS_MessageStack.h"

namespace stavix {

// Opens the project database, builds its in-memory state and answers the project store's questions
// about it. StavixOpen connects, looks at which tables exist, and then loads definitions and
// checks tables in a fixed order; a failure on the way closes the connection again. Closing goes
// through ResetParams, so the next open starts from fresh objects. The information queries build a
// condition, add the table prefix and end in ReadFieldValues, and the document queries depend on
// HasADCTabs. The hooks returned here are one shared set for the process, and the code tests each
// for presence before calling it.
TPJO_OpenServices& PJO_OpenServices() {
  static TPJO_OpenServices services;
  return services;
}

// ================================================================ life

void TPJO_Database::ResetParams() {
  // The roots are replaced, not emptied, so code that holds on to definitions or structures has to
  // fetch them again after a close.
  databaseStructures_ = TS_Stavix::CreateRoot<TSClass_TableStructures>();
  databaseOTD_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  databaseDEF_ = std::make_unique<TPJO_PrjDefs>();
  userRights_ = TS_Stavix::CreateRoot<TSClass_UserRights>();
  sysInfo_.reset();
  DatDictObjectTypes.clear();
  FOneTableSetDB = true;
  HasSLQTabs = false;
  HasADCTabs = false;
  LastPrjDefObjID = 0;
  LastADCObjID = 0;
  ADCAliasNames = std::make_unique<TADCAliasNames>();
  FMESREGField_PARSMPID = -1;
  FMESREGField_STAVIXGUID = -1;
  DatabaseINV.reset();
}

void TPJO_Database::SDO_CloseDataBase() {
  ResetParams();
  TSDOBASDatabase::SDO_CloseDataBase();
}

// ================================================================ open


namespace {

// True when the text is a whole number (an optional sign and digits).
bool IsIntegerText(const String& text) {
  const String t = Ext_Str::Trim(text);
  size_t i = (!t.empty() && (t[0] == u'-' || t[0] == u'+')) ? 1 : 0;
  // Empty text and a lone sign are no numbers: " -12 " passes, while "", "-" and "1.5" do not.
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < u'0' || t[i] > u'9') return false;
  return true;
}

}  // namespace

void TPJO_Database::StavixOpen(bool skipLogin, const String& accessFileName) {
  // An open database is left as it is, even when another file name is given.
  if (IsOpen()) return;
  // Progress titles (2325 "Open database", 1997, 1912, 2125) have no
  // display in the service; nothing is reported.
  if (accessFileName.empty()) {
    const auto& config = PJO_OpenServices().MainConfigFileName;
    SDO_OpenConfigDataBase(config ? config() : String(), skipLogin);
  } else {
    SDO_OpenMSAccessDataBase(accessFileName);
  }
  // From here on the connection exists, so each exception has to pass the handler below, which
  // closes it.
  try {
    // Empty means that neither the location table nor LOCPRMGR exists. Such a database stays open,
    // but none of the loads below run for it.
    const bool emptyDatabase =
        !TableInDBExists(SDO_GetPrefixTabName(u"LOC_LOCREG")) && !TableInDBExists(u"LOCPRMGR");

    // Projects whose ids are all whole numbers were written by a program
    // that numbers locations across the database: keep doing so.
    if (!DatabaseDefs().FUniqueLocationID && !emptyDatabase) {
      bool managerHasRows = false;
      // A failed count, for instance because LOCPRMGR does not exist, is treated like a table
      // without rows and must not stop the open.
      try {
        managerHasRows = GetRecordCount(u"LOCPRMGR", u"PRJ_ID", TSDO_SQLCondition(), TSDO_Distinct::tsdod_All) > 0;
      } catch (...) {
      }
      if (!managerHasRows) {
        try {
          std::vector<String> ids;
          INFO_GetValueList(String(), u"LOC_", ids, true, TSDO_SQLCondition(), u"LOCREG.PRJ_ID");
          // Starts as false for an empty list; a test over no ids at all would otherwise count as
          // "all whole numbers". The ids "12" and "7" switch the numbering on, "12" and "A7" do
          // not.
          bool allIntegers = !ids.empty();
          for (const String& id : ids) allIntegers = allIntegers && IsIntegerText(id);
          if (allIntegers) DatabaseDefs().FUniqueLocationID = true;
        } catch (...) {
        }
      }
    }

    if (!emptyDatabase) {
      // Location data without the object-type tables is marked as not being a one-table-set
      // database. The method returns normally with the connection open, but without definitions.
      if (!TableInDBExists(SDO_GetPrefixTabName(u"SYS_LOCTYPES"))) {
        FOneTableSetDB = false;
        return;
      }
      // The order matters: the system tables are checked before LOCTYPE_LoadSystemDataStavixDB
      // reads them, and the OENRMLOC correction searches the definitions which that load has
      // built.
      TABLES_CheckSystemTables(false);
      SYSINFO_CheckDBVersion();
      LOCTYPE_LoadSystemDataStavixDB();
      LOCTYPE_CorrectOENRMLOC();
      if (const auto& load = PJO_OpenServices().LoadMeasurementDescription) load(*this);
      DatDictObjectTypes.clear();
      PRJDEF_LoadDatabaseDEFs();
      LAYERQUERIES_CheckTables(emptyDatabase);
      DOCUMENTS_Check(emptyDatabase);
      USERRIGHTS_Check(emptyDatabase);
      if (const auto& opened = PJO_OpenServices().DatabaseOpened) opened(DatabaseName());
    }
  } catch (...) {
    SDO_CloseDataBase();
    // Passes on the original exception with its type, after the state has been reset.
    throw;
  }
}

// ================================================================ rights

bool TPJO_Database::HasDatTypes() const {
  const auto& hook = PJO_OpenServices().HasDatTypes;
  return hook ? hook(*this) : false;
}

// Sets the lowest bit and keeps the others, so a status of 6 becomes 7 and a status of 7 stays 7.
void TPJO_Database::SetReadOnly() { SetStatusFlag(int32_t(uint32_t(StatusFlag()) | 1u)); }

bool TPJO_Database::LocCreateDOZA() const { return SameText(DatabaseDefs().FLocCreateProc, u"DOZA"); }
// The three edit tests compare the same setting with different names, so at most one of them
// holds.
bool TPJO_Database::LocEditDORA() const { return SameText(DatabaseDefs().FLocEditProc, u"DORA"); }
bool TPJO_Database::LocEditLRLP() const { return SameText(DatabaseDefs().FLocEditProc, u"LRLP"); }
bool TPJO_Database::LocEditZURUV() const { return SameText(DatabaseDefs().FLocEditProc, u"ZURUV"); }
bool TPJO_Database::LocLoadZORIDO() const { return SameText(DatabaseDefs().FLocLoadProc, u"ZORIDO"); }

// ================================================================ object manager

bool TPJO_Database::SOM_AddDBQueries() const {
  const TSClass_ObjectTypes* types = databaseOTD_ ? databaseOTD_->ObjectTypes() : nullptr;
  return types && types->Count() > 0;
}

// Each database has its own setting under its name. Details are shown by default, and also when
// reading the setting fails.
bool TPJO_Database::DetailsInObjectManager() const {
  try {
    return ReadRegBool(u"Database", DatabaseName(), u"DetailsInObjectManager", true);
  } catch (...) {
    return true;
  }
}

// Judges by the loaded structures, not by the tables in the database, so it also returns true
// after a reset, before any structures are loaded.
bool TPJO_Database::EmptyDatabase() const {
  return !databaseStructures_ || !databaseStructures_->TableStructureByDescriptor(u"LOCREG");
}

// ================================================================ SQL conditions

TSDO_SQLCondition TPJO_Database::GetSQLPrjID(const String& projectID) {
  TSDO_SQLCondition c(u"(PRJ_ID = ");
  c.Value(projectID).Text(u")");
  return c;
}

TSDO_SQLCondition TPJO_Database::GetSQLPrjIDLOCID(const String& projectID, int32_t locationID) {
  TSDO_SQLCondition c = GetSQLPrjID(projectID);
  c.Text(u" AND (LOCID = ").Value(int64_t(locationID)).Text(u")");
  return c;
}

// Builds a LIKE pattern for all ids of one location: "PRJ001" and 7 give "PRJ0010007" followed by
// six single-character wildcards, which fits "PRJ0010007BRG000".
String TPJO_Database::GetSQLINVIDJoker(const String& projectID, int32_t locationID) const {
  return projectID + Ext_Str::IntToStrZeroPad(locationID, 4) + SDO_SingleJoker(6);
}

// ================================================================ tables of a structure

StavixPtr<TSClass_Table> TPJO_Database::CreateTableFromDatabaseStr(const String& descriptor) const {
  // Returns null for an unknown descriptor, so callers have to test the result. A found structure
  // is assigned to the new table's own structure object.
  TSClass_TableStructure* s = databaseStructures_ ? databaseStructures_->TableStructureByDescriptor(descriptor) : nullptr;
  if (!s) return nullptr;
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->TableStructure()->AssignClass(s);
  return t;
}

StavixPtr<TSClass_Table> TPJO_Database::CreateTableFromSystemStr(const String& descriptor) const {
  TSClass_SystemStructures* sys = SystemStructures();
  if (!sys || !sys->GetSystemStructure(descriptor)) return nullptr;
  return TSClass_Table::CreateFromSystemStructure(descriptor);
}

// ================================================================ information

int TPJO_Database::INFO_GetValueList(const String& projectID, const String& pool, std::vector<String>& valueList,
                                     bool distinct, const TSDO_SQLCondition& condition, const String& tableAndField) {
  // Splits at the first dot: "LOCREG.PRJ_ID" with the pool "LOC_" reads the field PRJ_ID of
  // LOC_LOCREG.
  const size_t dot = tableAndField.find(u'.');
  const String table = dot == String::npos ? tableAndField : tableAndField.substr(0, dot);
  const String field = dot == String::npos ? String() : tableAndField.substr(dot + 1);
  TSDO_SQLCondition where;
  if (!projectID.empty()) where = GetSQLPrjID(projectID);
  if (!condition.Empty()) {
    // The braces keep an OR inside the caller's condition together. Without them "project AND a OR
    // b" would also return rows of other projects that satisfy b.
    TSDO_SQLCondition braced(u"(");
    braced.Append(condition);
    braced.Text(u")");
    where.And(braced);
  }
  std::vector<String> values;
  const int n = ReadFieldValues(SDO_GetPrefixTabName(pool + table), field, where, distinct, &values);
  // Appends to the caller's list, so several calls can collect into one; the return value counts
  // this read alone.
  valueList.insert(valueList.end(), values.begin(), values.end());
  return n;
}

bool TPJO_Database::INFO_ObjektHasRecords(const String& table, const String& field,
                                          const TSDO_SQLCondition& condition) {
  std::vector<String> values;
  return ReadFieldValues(SDO_GetPrefixTabName(table), field, condition, true, &values) > 0;
}

bool TPJO_Database::INFO_LocationHasINV(const String& projectID, int32_t locationID) {
  TSDO_SQLCondition c(u"INVID LIKE ");
  c.Value(GetSQLINVIDJoker(projectID, locationID));
  return INFO_ObjektHasRecords(u"MES_MESREG", u"INVID", c);
}

bool TPJO_Database::INFO_MesPointHasINV(const String& invID) {
  return INFO_ObjektHasRecords(u"MES_MESREG", u"INVID", TSDO_SQLCondition(u"INVID = ").Value(invID));
}

bool TPJO_Database::ADCQuery(const TSDO_SQLCondition& condition) {
  // Without document tables the answer is no, and no query is sent to a table that may not exist.
  if (!HasADCTabs) return false;
  return INFO_ObjektHasRecords(u"ADC_ADCLINK", u"ADC_ID", condition);
}

bool TPJO_Database::INFO_LocationHasADC(const String& projectID, int32_t locationID) {
  if (!HasADCTabs) return false;
  return ADCQuery(TSDO_SQLCondition(u"INVID LIKE ").Value(GetSQLINVIDJoker(projectID, locationID)));
}

bool TPJO_Database::INFO_MesPointHasADC(const String& invID) {
  return ADCQuery(TSDO_SQLCondition(u"INVID = ").Value(invID));
}

bool TPJO_Database::INFO_ProjektHasADC(const String& projectID) {
  return ADCQuery(TSDO_SQLCondition(u"PRJ_ID = ").Value(projectID));
}

// Documents that belong to the database as a whole are found under the fixed text "DATABASE" in
// place of a measuring point id.
bool TPJO_Database::INFO_DataBaseHasADC() { return ADCQuery(TSDO_SQLCondition(u"INVID = ").Value(u"DATABASE")); }

// All groups of conditions must hold, and the first that fails ends the check. Each object type
// listed under LOCTYPE has to be loaded; an empty list excludes nothing.
bool TPJO_Database::INFO_CheckConfigConditions(const TSClass_StringList& conditions) const {
  if (!conditions.ConditionOR(u"Username", SDO_GetObjOwner())) return false;
  if (!conditions.ConditionOR(u"WORKSTATIONLOGIN", Ext_Str::GetWindowsUserName())) return false;
  if (!conditions.ConditionContains(u"ADOConnectionHas", DatabaseConnectionString())) return false;
  std::vector<String> types;
  conditions.GetConditionList(u"LOCTYPE", types);
  for (const String& t : types)
    if (!databaseOTD_ || !databaseOTD_->HasObjectType(Ext_Str::Trim(t), false)) return false;
  std::vector<String> dataTypes;
  if (conditions.GetConditionList(u"DatType", dataTypes) == 0) return true;
  const auto& hook = PJO_OpenServices().DataTypeConditionsHold;
  // Data type conditions that no hook can evaluate count as not met.
  return hook ? hook(*this, conditions) : false;
}

}  // namespace stavix
