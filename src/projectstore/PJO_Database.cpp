/*
 * Compares the tables of a project database with their built-in structures and keeps what was
 * found in memory. A check turns field definitions into DDL commands, runs them as one set and
 * takes the result from each command's TabDef. System tables end up in DatabaseStructures, where
 * the EPSG upgrade, the MESREG positions and the version table look them up, so their check has to
 * come first. Data tables are marked on the structures of DatabaseOTD, so a repeated request for
 * an object type returns early. The version methods work on sysInfo_, which stays null while
 * SYSINFO is not cached.
 */
#include "projectstore/PJO_Database.h"

#include <mutex>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "service/TS_MessageStack.h"

namespace stavix {

namespace {

using CO = TCheckTableOption;
using DDL = TDDLAction;

// Raises when the structure or the whole system collection is missing, so callers use the
// reference without a test.
TSClass_TableStructure& SystemStructureOf(const String& descriptor) {
  TSClass_SystemStructures* sys = SystemStructures();
  TSClass_TableStructure* s = sys ? sys->GetSystemStructure(descriptor) : nullptr;
  if (!s) throw EStavixError::CreateStr(u"The system table " + descriptor + u" has no built-in structure.");
  return *s;
}

// The name with its first occurrence of "LOC_" (case ignored) replaced;
// empty when the name has none (a table of another pool, such as a document
// table, has no default or history table of its own).
String ReplaceFirstLOC(const String& name, const String& by) {
  // Writing the bound as i + 4 keeps names shorter than four characters out of the loop without
  // unsigned underflow. "LOC_KOPF" with "HIS_" gives "HIS_KOPF".
  for (size_t i = 0; i + 4 <= name.size(); ++i)
    if (SameText(StringView(name).substr(i, 4), u"LOC_")) return name.substr(0, i) + by + name.substr(i + 4);
  return String();
}

// The version number of an INFO_VAL text; 0 when it is no number.
int64_t VersionOf(const String& text) {
  int64_t v = 0;
  // Blanks on both sides are cut before the conversion, so " 3 " counts as 3; tabs are left in.
  String t = text;
  while (!t.empty() && t.back() == u' ') t.pop_back();
  while (!t.empty() && t.front() == u' ') t.erase(0, 1);
  return SDO_TextToInt64(t, v) ? v : 0;
}

}  // namespace

TPJO_Database::TPJO_Database(TSDO_DataBaseType databaseType, const String& databaseName)
    : TSDOBASDatabase(databaseType, databaseName) {
  AddModelClasses();
  ResetParams();
}

// Defined here because the header merely forward-declares classes its owning members hold, such as
// TSClass_ObjectTypeDefinitions.
TPJO_Database::~TPJO_Database() = default;

TSClass_ObjectTypeDefinitions* TPJO_Database::DatabaseOTD() const { return databaseOTD_.get(); }
TSClass_TableStructures* TPJO_Database::DatabaseStructures() const { return databaseStructures_.get(); }

String TPJO_Database::SysTableName(const String& pool, const String& descriptor) const {
  return SDO_GetPrefixTabName(pool + descriptor);
}

// ================================================================ system tables

void TPJO_Database::TABLES_CheckSystemTable(const String& pool, const String& descriptor, TDDLAction action,
                                            TCheckTableOptions options) {
  const TSClass_TableStructure& structure = SystemStructureOf(descriptor);
  // A call from the LTP creator uses pool and descriptor as they stand, without the prefix step of
  // SysTableName.
  const String tableName =
      options.Has(CO::ctopt_CallFromLTPCreator) ? pool + descriptor : SysTableName(pool, descriptor);
  // Added whatever the caller passed: SYSINFO_ReadTable, for one, learns of a missing table
  // through the exception.
  options.Include(CO::ctopt_RaiseException);
  TSDO_DF_DDLCommandSet set;
  TSDO_DF_DDLCommand* cmd = set.Add(action, tableName);
  cmd->CommandOptions = options;
  structure.FieldDefs()->AssignToDFTabDef(cmd->TabDef);
  SDO_DDLCommandSet(set);
  // Comes after the run because it caches the TabDef the command carries then; set owns the
  // command and must still be alive here.
  DatabaseStructures()->AddDatabaseStructure(structure, cmd->TabDef, options.Has(CO::ctopt_RemoveFieldPrjID));
}

void TPJO_Database::TABLES_CheckSystemTables(bool prepareNewDatabase) {
  const DDL a = prepareNewDatabase ? DDL::tddl_CheckOrCreate : DDL::tddl_Check;
  // Tables checked with this action are created in an existing database too: MESREG, INVTYPES,
  // INVTABS, DATTYPES, STFGRP and MESSTRS. Those checked with a are created only for a new one.
  const DDL create = DDL::tddl_CheckOrCreate;
  TABLES_CheckSystemTable(u"LOC_", u"LOCREG", a, TCheckTableOptions{CO::ctopt_ExpandStructure});
  if (TABLES_NeedAppendLOCREGStructure()) {
    // cache the register again as the database has it now, with EPSG
    DatabaseStructures()->DeleteTableStructure(u"LOCREG");
    TABLES_CheckSystemTable(u"LOC_", u"LOCREG", a, TCheckTableOptions{CO::ctopt_ExpandStructure});
  }
  TABLES_CheckSystemTable(u"LOC_", u"FILREG", a, TCheckTableOptions{CO::ctopt_RemoveFieldPrjID});
  TABLES_CheckSystemTable(u"LOC_", u"PRBREG", a, TCheckTableOptions{CO::ctopt_RemoveFieldPrjID});
  TABLES_CheckSystemTable(u"MES_", u"MESREG", create,
                          TCheckTableOptions{CO::ctopt_ExpandStructure, CO::ctopt_AllowAlternateOrder});
  // Needs the MESREG structure cached by the check just above; run earlier, it would leave both
  // positions at -1.
  MEASUREMENTS_FindMESREGExtensionFields();
  for (const char16_t* d : {u"LOCTYPES", u"LOCTABS", u"LOCTABTY", u"LOCSTRS", u"PRJDEFS"})
    TABLES_CheckSystemTable(u"SYS_", d, a, TCheckTableOptions{});
  for (const char16_t* d : {u"INVTYPES", u"INVTABS", u"DATTYPES", u"STFGRP"})
    TABLES_CheckSystemTable(u"SYS_", d, create, TCheckTableOptions{});
  TABLES_CheckSystemTable(u"SYS_", u"MESSTRS", create, TCheckTableOptions{CO::ctopt_ExpandStructure});
  // A new database has no version table yet; SYSINFO_WriteDBVersion creates it before it inserts
  // the row.
  if (prepareNewDatabase)
    SYSINFO_WriteDBVersion(1);
  else
    SYSINFO_ReadTable();
}

bool TPJO_Database::TABLES_NeedAppendLOCREGStructure() {
  TSClass_TableStructure* locreg = DatabaseStructures()->TableStructureByDescriptor(u"LOCREG");
  if (!locreg || locreg->FieldDefs()->HasField(u"EPSG")) return false;
  TSClass_FieldDefs& fields = *locreg->FieldDefs();
  // The column joins the cached structure first because AlterTableAddField takes its definition
  // from there. If the change fails it is taken out again, so the cache does not name a column the
  // table lacks.
  fields.AddField(u"EPSG", u"N", 5, 0, GetMessage(8563));
  try {
    AlterTableAddField(SysTableName(u"LOC_", u"LOCREG"), fields, u"EPSG");
  } catch (const EStavixError&) {
    // a database that cannot be changed (read-only) keeps working without it
    fields.RemoveField(u"EPSG");
    return false;
  }
  return true;
}

void TPJO_Database::TABLES_UniquePrepareDatabase() {
  std::vector<String> names;
  GetTableNames(names, false);
  // A single table of whatever kind in the list is enough to leave the database untouched.
  if (names.empty()) TABLES_CheckSystemTables(true);
}

void TPJO_Database::MEASUREMENTS_FindMESREGExtensionFields() {
  // Reset first, so positions from an earlier structure do not survive when MESREG is not cached.
  FMESREGField_PARSMPID = FMESREGField_STAVIXGUID = -1;
  if (TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"MESREG")) {
    FMESREGField_PARSMPID = s->FieldDefs()->FindFieldIndex(u"PARSMPID");
    FMESREGField_STAVIXGUID = s->FieldDefs()->FindFieldIndex(u"STAVIXGUID");
  }
}

// ================================================================ object-type tables

void TPJO_Database::TABLES_CheckObjectTypeTables(const String& objectType, const String& pathRoot, bool appendPrjID) {
  // The request's connection first: no request waits for one under the lock.
  TakeConnectionForRequest();
  // Held to the end: it covers the check marks and also the time during which the shared
  // definitions carry the additional project id field.
  std::lock_guard<std::recursive_mutex> checking(tableCheckMutex_);
  TSClass_ObjectTypeDefinitions& otd = *DatabaseOTD();
  // Tested under the lock, so a second request for the same type waits for the first and then
  // leaves here.
  if (otd.ObjectTypeStructuresPhysicalChecked(objectType)) return;
  TSClass_ObjectType* type = otd.FindObjectType(objectType, false);
  if (!type) return;

  struct Checked {
    TSClass_TableStructure* structure;
    bool physical;      // a command of its own (or class-table) fields
    bool defaultTable;  // followed by the command of its default table
    bool history;       // followed by the command of its history table
  };
  // This alters the shared definitions, not a copy, so both the normal and the error path must
  // undo it.
  if (appendPrjID) otd.AddFieldPrjID();
  try {
    TSDO_DF_DDLCommandSet set;
    std::vector<Checked> order;
    for (const String& name : type->GetTableNames()) {
      TSClass_TableStructure* s = otd.TableStructureByDescriptor(name);
      if (!s) continue;
      TSClass_TableDescription& d = *s->Description();
      const String tableName = pathRoot + d.Tab_Desc();
      Checked c{s, false, false, false};
      // The mark sits on the structure, not on the object type; a table already checked gets no
      // second command for its own fields.
      if (!s->StructurePhysicalChecked) {
        c.physical = true;
        const TSClass_FieldDefs* fields = s->FieldDefs();
        if (d.IsClassData()) {
          if (!s->ClassTableFieldDefs) {
            // A table with class data has the columns of STAVIXCL instead of its own fields. They
            // are copied because the physical types of this database are written into them later.
            auto copy = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
            copy->AssignClass(SystemStructureOf(u"STAVIXCL").FieldDefs());
            s->ClassTableFieldDefs.reset(copy.release());
            s->ClassTableChecked = true;
          }
          fields = static_cast<TSClass_FieldDefs*>(s->ClassTableFieldDefs.get());
        }
        TSDO_DF_DDLCommand* cmd = set.Add(DDL::tddl_CheckOrCreate, tableName);
        cmd->CommandOptions = TCheckTableOptions{CO::ctopt_RaiseException};
        fields->AssignToDFTabDef(cmd->TabDef);
        const String defName = ReplaceFirstLOC(tableName, u"DEF_");
        // Default tables exist just for tables of type 1 that hold no class data and have "LOC_"
        // in their name.
        if (d.Tab_Type() == 1 && !d.IsClassData() && !s->DefaultTableChecked && !defName.empty()) {
          c.defaultTable = true;
          TSDO_DF_DDLCommand* def = set.Add(DDL::tddl_CheckOrCreate, defName);
          // Without ctopt_RaiseException, unlike the other commands here: the outcome is judged
          // after the run by TabExists and StrCheckOK.
          def->CommandOptions = TCheckTableOptions{};
          s->FieldDefs()->AssignToDFTabDef(def->TabDef);
          // Widens PRJ_ID to 30 in this command's TabDef alone; the field definitions and the
          // command for the location table keep their length.
          if (DatabaseDefs().FUniqueLocationID)
            for (int i = 0; i < def->TabDef.Count(); ++i)
              if (SameText(def->TabDef[i]->FldName, u"PRJ_ID")) def->TabDef[i]->FldLen = 30;
        }
      }
      const String hisName = ReplaceFirstLOC(tableName, u"HIS_");
      // Independent of the physical check, so a structure checked before can still get its history
      // table here.
      if (d.HasHistory() && !s->HistoryTableFieldDefs && !hisName.empty()) {
        auto hist = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
        hist->PrepareForHistory(*s->FieldDefs());
        s->HistoryTableFieldDefs.reset(hist.release());
        s->HistoryTableChecked = true;
        c.history = true;
        TSDO_DF_DDLCommand* his = set.Add(DDL::tddl_CheckOrCreate, hisName);
        his->CommandOptions = TCheckTableOptions{CO::ctopt_RaiseException};
        static_cast<TSClass_FieldDefs*>(s->HistoryTableFieldDefs.get())->AssignToDFTabDef(his->TabDef);
      } else if (!d.HasHistory() || hisName.empty()) {
        s->HistoryTableChecked = false;
      }
      // Structures without a command are left out, since the read-back below counts on order and
      // set running in step.
      if (c.physical || c.history) order.push_back(c);
    }
    if (!set.CommandSet.empty()) {
      SDO_DDLCommandSet(set);
      // k follows the commands in the order they were added. A first structure with own, default
      // and history table takes 0, 1 and 2, and the next one starts at 3. A command added above
      // without a matching k++ here would shift all later results to the wrong structure.
      size_t k = 0;
      for (const Checked& c : order) {
        TSClass_TableStructure& s = *c.structure;
        if (c.physical) {
          TSClass_FieldDefs* fields = s.Description()->IsClassData()
                                          ? static_cast<TSClass_FieldDefs*>(s.ClassTableFieldDefs.get())
                                          : s.FieldDefs();
          fields->GetPhysDataTypesFromDFTabDef(set.CommandSet[k++]->TabDef);
          // Set after the run, so a failed command set leaves the structure to be checked again.
          s.StructurePhysicalChecked = true;
          if (c.defaultTable) {
            const TSDO_DF_DDLCommand& def = *set.CommandSet[k++];
            s.DefaultTableChecked = def.TabExists && def.StrCheckOK;
          }
        }
        if (c.history)
          static_cast<TSClass_FieldDefs*>(s.HistoryTableFieldDefs.get())
              ->GetPhysDataTypesFromDFTabDef(set.CommandSet[k++]->TabDef);
      }
    }
  } catch (...) {
    // Without this, the next call would add the field to definitions that still have it.
    if (appendPrjID) otd.RemoveFieldPrjID();
    throw;
  }
  if (appendPrjID) otd.RemoveFieldPrjID();
}

void TPJO_Database::TABLES_CheckObjectTypeLOCTables(const String& objectType) {
  // Location tables are checked with the project id field, the ADC tables below without it.
  TABLES_CheckObjectTypeTables(objectType, SDO_GetPrefixTabName(u"LOC_"), true);
}

void TPJO_Database::TABLES_CheckObjectTypeADCTables(const String& objectType) {
  TABLES_CheckObjectTypeTables(objectType, SDO_GetPrefixTabName(u"ADC_"), false);
}

TSClass_TableStructure* TPJO_Database::TABLES_GetHeadTabStructByOTDescriptor(const String& objectType) const {
  TSClass_ObjectType* type = DatabaseOTD()->FindObjectType(objectType, false);
  if (!type) return nullptr;
  TSClass_TableStructures& all = *DatabaseOTD()->TableStructures();
  // Takes the first match in schema order; the answer is null for an unknown type as well as for
  // one without a main table of type 1.
  for (int i = 0; i < all.Count(); ++i) {
    TSClass_TableStructure* s = all.Structure(i);
    const TSClass_TableDescription& d = *s->Description();
    if (type->HasTableName(d.Tab_Desc()) && d.IsMainTab() && d.Tab_Type() == 1) return s;
  }
  return nullptr;
}

// ================================================================ database version

void TPJO_Database::SYSINFO_ResetTable() {
  // Leaves an empty table with the structure alone, or null when SYSINFO is not cached. The
  // version falls back to 1 until SYSINFO_CheckDBVersion finds a row.
  sysInfo_.reset();
  if (TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"SYSINFO")) {
    sysInfo_ = TS_Stavix::CreateRoot<TSClass_Table>();
    sysInfo_->TableStructure()->AssignClass(s);
  }
  FCheckedDBVersion = 1;
}

void TPJO_Database::SYSINFO_CreateTable() {
  TABLES_CheckSystemTable(u"SYS_", u"SYSINFO", DDL::tddl_CheckOrCreate, TCheckTableOptions{});
  SYSINFO_ResetTable();
}

void TPJO_Database::SYSINFO_ReadTable() {
  try {
    // The order matters: the check caches the structure, the reset builds the table from it, and
    // the read fills in the rows.
    TABLES_CheckSystemTable(u"SYS_", u"SYSINFO", DDL::tddl_Check, TCheckTableOptions{});
    SYSINFO_ResetTable();
    if (sysInfo_) ReadFullTableContent(SysTableName(u"SYS_", u"SYSINFO"), *sysInfo_, TReadTableContentOptions{});
  } catch (const std::exception&) {
    // a database without a readable version table has no version record
  }
}

namespace {

TSClass_Record* FindVersionRecord(const TSClass_Table& table) {
  const int typeField = table.FieldDefs()->FindFieldIndex(u"INFO_TYPE");
  if (typeField < 0) return nullptr;
  for (int i = 0; i < table.RecordCount(); ++i) {
    TSClass_Record* r = table.GetRecord(i);
    // Compared as numbers, so a padded "1 " still matches; text that is no number counts as 0 and
    // is passed over.
    if (VersionOf(r->GetValue(typeField)) == kPJOInfoTypeDBVersion) return r;
  }
  return nullptr;
}

}  // namespace

void TPJO_Database::SYSINFO_WriteDBVersion(int32_t version) {
  if (!sysInfo_) SYSINFO_CreateTable();
  if (!sysInfo_) return;
  TSClass_Table& t = *sysInfo_;
  const String tableName = SysTableName(u"SYS_", u"SYSINFO");
  TSClass_Record* r = FindVersionRecord(t);
  TExeCmdAction action = TExeCmdAction::tecmd_update;
  if (r) {
    // The stored version is not lowered: with 3 in the row, a call with 2 or 3 changes nothing and
    // a call with 4 updates it.
    if (VersionOf(r->GetValue(u"INFO_VAL")) >= version) return;
  } else {
    action = TExeCmdAction::tecmd_insert;
    // The id is taken from the database table, not from the rows in memory.
    const int32_t id = GetFreeID(tableName, u"INFO_ID");
    r = t.AppendRecord();
    r->SetValueByFieldName(u"INFO_ID", IntToStr(id));
  }
  r->SetValueByFieldName(u"INFO_TYPE", IntToStr(kPJOInfoTypeDBVersion));
  r->SetValueByFieldName(u"INFO_DEF", kPJOInfoDefDBVersion);
  r->SetValueByFieldName(u"INFO_VAL", IntToStr(version));
  IDCMD_RecordActionExecute(action, r, tableName, u"INFO_ID", *t.FieldDefs(), -1, false);
  // Reached after the statement went through, so an error leaves the old value.
  FCheckedDBVersion = version;
}

void TPJO_Database::SYSINFO_CheckDBVersion() {
  if (!sysInfo_) return;
  const TSClass_Record* r = FindVersionRecord(*sysInfo_);
  if (!r) return;
  const String text = r->GetValue(u"INFO_VAL");
  const int64_t version = VersionOf(text);
  // Set before the test, so it holds the version found even when the error is raised.
  FCheckedDBVersion = int32_t(version);
  // With a maximum of 4, a stored 4 passes and a stored 5 raises, shown as "5.0" against "4.0".
  // Text that is no number counts as 0 and passes.
  if (version > kPJODatabaseVersionMax) {
    const String msg = GetMessageFmt(8986, {DatabaseName(), IntToStr(version) + u".0",
                                            IntToStr(kPJODatabaseVersionMax) + u".0"}) +
                       u"\r\n\r\n" + GetMessage(8987) + u"\r\n\r\n" + GetMessage(8988);
    throw EStavixError::CreateStr(msg);
  }
}

}  // namespace stavix
