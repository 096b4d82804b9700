// The value tables of measurement data types in a project database, the
// register extension, and the table steps of adding a data type.
#include "measurements/MEASUREMENTS_Tables.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

using MesTableCO = TCheckTableOption;

// One value table of a storage form: the suffix of its cache name and the
// layout it is built with.
struct TMesValueTable {
  // Follows the data type's descriptor: "ABC" and "TAB01" give the cache name ABCTAB01 and the
  // table name MES_ABCTAB01 before the prefix is resolved.
  // MEASUREMENTS_RemoveInvalidDataTypeStructures reads five characters after a descriptor of
  // three, so a suffix of another length would not be recognised there.
  const char16_t* suffix;
  TDataTypeTableType kind;
};
// The short model: TAB01 holds parameters as columns, TAB02 has the same row layout as VAL01 of
// the long model.
constexpr TMesValueTable kMesSDMTables[] = {{u"TAB01", TDataTypeTableType::dttt_tab01},
                                            {u"TAB02", TDataTypeTableType::dttt_val}};
// The long model splits values by kind: numbers in VAL01, text and memo in TXT01, the rest in
// DAT01. MEASUREMENTS_ParameterTableName repeats this split and has to change with it.
constexpr TMesValueTable kMesLDMTables[] = {{u"VAL01", TDataTypeTableType::dttt_val},
                                            {u"TXT01", TDataTypeTableType::dttt_txt},
                                            {u"DAT01", TDataTypeTableType::dttt_dat}};

// The storage form is read anew at each call. Once MEASUREMENTS_TestShortDataModel has changed a
// data type to the long model, the same call yields the other tables. The span refers to constant
// arrays and stays valid.
std::span<const TMesValueTable> MesTablesOf(const TSClass_MeasurementDataType& dt) {
  if (dt.Option_LDM()) return kMesLDMTables;
  return kMesSDMTables;
}

String MesValueTableName(const TPJO_Database& db, const String& cacheName) {
  return db.SDO_GetPrefixTabName(u"MES_" + cacheName);
}

// The structure belongs to the given collection; the returned pointer is only borrowed. The table
// kind set here is the mark by which the two clean-up functions tell value tables from other
// cached structures.
TSClass_TableStructure* MesNewValueStructure(TSClass_TableStructures& owner, const TSClass_MeasurementDataType& dt,
                                             const TMesValueTable& t) {
  auto* s = static_cast<TSClass_TableStructure*>(owner.AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  s->Description()->SetTab_Desc(dt.Descriptor() + t.suffix);
  s->Description()->SetDisplayNameCLDefault(String());
  s->Description()->SetTab_Type(kMeasurementValueTableKind);
  dt.FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*s->FieldDefs(), t.kind);
  return s;
}

// Checks (creating when missing) one value table and caches its structure;
// a table the database holds without the memo column MESCOMMENT is checked
// once more without it. Each attempt runs in a savepoint of its own, so
// that a failed attempt leaves the surrounding transaction usable.
void MesCheckValueTable(TPJO_Database& db, const TSClass_MeasurementDataType& dt, const TMesValueTable& t) {
  TSClass_TableStructures& cache = *db.DatabaseStructures();
  const String cacheName = dt.Descriptor() + t.suffix;
  // An older entry of the same name goes first, otherwise the cache would hold two structures for
  // one table.
  cache.DeleteTableStructure(cacheName);
  TSClass_TableStructure* s = MesNewValueStructure(cache, dt, t);
  TCheckTableOptions options{MesTableCO::ctopt_AllowAlternateOrder};
  if (t.kind != TDataTypeTableType::dttt_tab01) options.Include(MesTableCO::ctopt_ExpandStructure);
  const String tableName = MesValueTableName(db, cacheName);
  auto check = [&] {
    db.SDO_InTransaction(
        [&] { db.CheckTableInDB(tableName, TDDLAction::tddl_CheckOrCreate, *s->FieldDefs(), options); });
  };
  try {
    try {
      check();
    } catch (const std::exception&) {
      // A structure without MESCOMMENT has nothing to leave out, so its error goes on. Otherwise
      // the column is removed from the structure itself, and what stays in the cache describes the
      // table as it is. An error of the second attempt reaches the outer handler.
      if (!s->FieldDefs()->HasField(u"MESCOMMENT")) throw;
      s->FieldDefs()->RemoveField(u"MESCOMMENT");
      check();
    }
  } catch (...) {
    // The structure was put into the cache before the check, so it has to be taken out again when
    // neither attempt succeeds.
    cache.FreeCollectionItem(s);
    throw;
  }
  s->StructurePhysicalChecked = true;
}

void MesForgetValueTables(TPJO_Database& db, const TSClass_MeasurementDataType& dt) {
  for (const TMesValueTable& t : MesTablesOf(dt)) db.DatabaseStructures()->DeleteTableStructure(dt.Descriptor() + t.suffix);
}

// The value tables of either storage form that the database lacks now.
std::vector<String> MesMissingValueTables(TPJO_Database& db, const TSClass_MeasurementDataType& dt) {
  // Both storage forms are looked at, five tables in all, because the creation that follows may
  // still change the data type from the short to the long model.
  std::vector<String> missing;
  for (std::span<const TMesValueTable> form : {std::span<const TMesValueTable>(kMesSDMTables),
                                                 std::span<const TMesValueTable>(kMesLDMTables)})
    for (const TMesValueTable& t : form) {
      const String name = MesValueTableName(db, dt.Descriptor() + t.suffix);
      if (!db.TableInDBExists(name)) missing.push_back(name);
    }
  return missing;
}

// Undoes a creation where the server committed its table statements, so
// that the rollback kept them: the system rows of the data type go, and of
// the tables missing before, those that exist now are dropped. Errors are
// left out: the failure that led here is the one to report.
void MesUndoCreation(TPJO_Database& db, TSClass_MeasurementDataType& dt, const std::vector<String>& missingBefore) {
  using A = TExeCmdAction;
  // Each step has a handler of its own, so that one failing deletion does not keep the others from
  // running.
  for (const auto& undo : std::initializer_list<std::function<void()>>{
           [&] { MEASUREMENTS_DATTYPES(db, A::tecmd_delete, dt); },
           [&] { MEASUREMENTS_STFGRP(db, A::tecmd_delete, dt); },
           [&] { MEASUREMENTS_MESSTRS(db, A::tecmd_delete, dt); },
           [&] { MEASUREMENTS_INVTYPESTABS(db, A::tecmd_delete, dt.Descriptor()); }})
    try {
      undo();
    } catch (const std::exception&) {
    }
  // A table that existed before the creation is not in the list and keeps its data.
  for (const String& name : missingBefore) try {
      if (db.TableInDBExists(name)) db.DropTableInDB(name);
    } catch (const std::exception&) {
    }
}

// Copies of the fields of a system structure in a list of their own.
StavixPtr<TSClass_FieldDefs> MesSystemFields(const char16_t* structure) {
  // The fields are copies because callers change them, for example the type of SMPDATE, and the
  // shared system structure must stay as it is. An unknown structure gives an empty list, not
  // null.
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  if (TSClass_SystemStructures* sys = SystemStructures())
    if (TSClass_TableStructure* s = sys->GetSystemStructure(structure))
      for (int i = 0; i < s->FieldDefs()->Count(); ++i) defs->AddClassCopyToCollection(*s->FieldDefs()->Field(i));
  return defs;
}

// SQLite cannot change the type of a column: the table is rebuilt with the
// changed column, keeping its rows, its further columns and its indexes.
void MesRebuildSQLiteTable(TPJO_Database& db, const String& tableName, const char16_t* systemStructure,
                           const TSClass_FieldDef& changed) {
  // The index statements have to be read before the table is dropped, since SQLite removes them
  // from sqlite_master with it. Indexes that SQLite makes itself for constraints have no statement
  // there and are left out.
  std::vector<String> indexes;
  db.GetValueListBoundSQL(TSDO_SQLCondition(u"SELECT sql FROM sqlite_master WHERE type = ")
                              .Value(u"index")
                              .Text(u" AND sql IS NOT NULL AND tbl_name = ")
                              .Value(tableName)
                              .Text(u" COLLATE NOCASE"),
                          &indexes);
  auto defs = MesSystemFields(systemStructure);
  db.CheckTableInDB(tableName, TDDLAction::tddl_Check, *defs,
                    TCheckTableOptions{MesTableCO::ctopt_ExpandStructure, MesTableCO::ctopt_AllowAlternateOrder});
  // The new type is set only after the check above, which compares the list with a table that
  // still has the old type.
  if (TSClass_FieldDef* f = defs->FindFieldDef(changed.Field_Name())) f->SetFieldTypeType(changed.FieldTypeType());
  String columns;
  // Both sides of the later INSERT name the columns in this order, so the rows land correctly even
  // if the old table had its columns in another order.
  for (int i = 0; i < defs->Count(); ++i) columns += (i ? u"," : u"") + defs->GetFieldName(i);
  const String owner = db.SDO_GetOwnerTabName(tableName);
  const String keep = tableName + u"_R";
  // CREATE TABLE AS takes over column names and rows but no indexes or constraints, so this table
  // serves only to hold the rows until the real one exists again.
  db.ExecuteSQL(u"CREATE TABLE " + db.SDO_GetOwnerTabName(keep) + u" AS SELECT * FROM " + owner);
  db.DropTableInDB(tableName);
  TSDO_DF_DDLCommandSet set;
  TSDO_DF_DDLCommand* cmd = set.Add(TDDLAction::tddl_Create, tableName);
  cmd->CommandOptions = TCheckTableOptions{MesTableCO::ctopt_RaiseException};
  defs->AssignToDFTabDef(cmd->TabDef);
  // Clears the two lowest bits and keeps the rest: an option value of 7 becomes 4.
  for (auto& e : cmd->TabDef.Items) e->FldOpt &= ~int32_t(3);  // the indexes come back as they were
  db.SDO_DDLCommandSet(set);
  db.ExecuteSQL(u"INSERT INTO " + owner + u" (" + columns + u") SELECT " + columns + u" FROM " +
                db.SDO_GetOwnerTabName(keep));
  db.DropTableInDB(keep);
  // The stored statements name the original table, so they can run only now that it exists again
  // under its old name.
  for (const String& sql : indexes) db.ExecuteSQL(sql);
}

}  // namespace

// Null both for a database without a description and for one whose description is of another
// class. The database keeps the ownership.
TSClass_MeasurementDescription* MEASUREMENTS_DatabaseINV(const TPJO_Database& db) {
  return dynamic_cast<TSClass_MeasurementDescription*>(db.DatabaseINV.get());
}

// ================================================================ value tables

void MEASUREMENTS_CheckDataTypeStructures(TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  TSClass_TableStructures& cache = *db.DatabaseStructures();
  const auto tables = MesTablesOf(dataType);
  const String desc = dataType.Descriptor();
  // One table without the flag is enough to have all tables of the storage form checked again.
  if (std::all_of(tables.begin(), tables.end(), [&](const TMesValueTable& t) { return cache.StructureChecked(desc + t.suffix); }))
    return;
  try {
    db.SDO_InTransaction([&] {
      for (const TMesValueTable& t : tables) MesCheckValueTable(db, dataType, t);
    });
  } catch (...) {
    // Tables checked before the failing one are already cached, but the rollback may have taken
    // their creation back, so the entries of the whole data type go.
    MesForgetValueTables(db, dataType);
    throw;
  }
  for (const TMesValueTable& t : tables)
    if (!cache.SetStructureFlag(desc + t.suffix)) throw EStavixError::CreateStr(u"IERR:QK20120130");
}

void MEASUREMENTS_CheckComplexDataTypeStructures(TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  std::vector<const TSClass_MeasurementDataType*> tree;
  dataType.COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree) MEASUREMENTS_CheckDataTypeStructures(db, *dt);
}

TSClass_TableStructure* MEASUREMENTS_GetExtMesValStructure(const TPJO_Database& db,
                                                           const TSClass_MeasurementDataType& dataType,
                                                           char16_t typeLetter) {
  const char16_t t = UpCaseAscii(typeLetter);
  const char16_t* suffix = nullptr;
  // The short model keeps N, C and M together in TAB02 and has no table for D, so D gives null
  // there; in the long model D leads to DAT01. Small letters count as capitals, and other letters
  // give null in both.
  if (dataType.Option_SDM()) {
    if (t == u'N' || t == u'C' || t == u'M') suffix = u"TAB02";
  } else if (t == u'N') {
    suffix = u"VAL01";
  } else if (t == u'C' || t == u'M') {
    suffix = u"TXT01";
  } else if (t == u'D') {
    suffix = u"DAT01";
  }
  if (!suffix) return nullptr;
  return db.DatabaseStructures()->TableStructureByDescriptor(dataType.Descriptor() + suffix);
}

String MEASUREMENTS_ParameterTableName(const TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                       const TSClass_FieldDef& parameter) {
  const String type = parameter.Field_Type();
  // An empty type becomes a blank, which matches no letter below and ends at DAT01 in the long
  // model. In the short model the type does not matter, as all parameters are columns of TAB01.
  const char16_t t = type.empty() ? u' ' : UpCaseAscii(type[0]);
  const char16_t* suffix = u"DAT01";
  if (dataType.Option_SDM())
    suffix = u"TAB01";
  else if (t == u'N')
    suffix = u"VAL01";
  else if (t == u'C' || t == u'M')
    suffix = u"TXT01";
  return MesValueTableName(db, dataType.Descriptor() + suffix);
}

void MEASUREMENTS_ClearDataTypeStructures(TPJO_Database& db) {
  TSClass_TableStructures& cache = *db.DatabaseStructures();
  // Runs backwards because freeing an entry moves the later ones down; forwards, the entry after a
  // freed one would be skipped.
  for (int i = cache.Count() - 1; i >= 0; --i)
    if (cache.Structure(i)->Description()->Tab_Type() == kMeasurementValueTableKind) cache.AtFree(i);
}

void MEASUREMENTS_RemoveInvalidDataTypeStructures(TPJO_Database& db) {
  TSClass_TableStructures& cache = *db.DatabaseStructures();
  const TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
  for (int i = cache.Count() - 1; i >= 0; --i) {
    const TSClass_TableDescription& d = *cache.Structure(i)->Description();
    if (d.Tab_Type() != kMeasurementValueTableKind) continue;
    const String name = d.Tab_Desc();
    // The first three characters are the descriptor. Without a description no data type is found,
    // and all cached value tables go.
    const TSClass_MeasurementDataType* dt = description ? description->FindDataType(StringView(name).substr(0, 3)) : nullptr;
    bool fits = false;
    if (dt && name.size() > 3) {
      // An entry fits only if its suffix belongs to the present storage form: ABCTAB01 stays while
      // ABC uses the short model and is freed once it uses the long one.
      const StringView suffix = StringView(name).substr(3, 5);
      for (const TMesValueTable& t : MesTablesOf(*dt)) fits = fits || SameText(suffix, t.suffix);
    }
    if (!fits) cache.AtFree(i);
  }
}

// ================================================================ register extension

bool MEASUREMENTS_MESREGHasDateTime(const TPJO_Database& db) {
  // Answers from the cached structure, not from the database, so after a change of the register
  // the cache has to be renewed first. A missing structure or field counts as no date and time.
  const TSClass_TableStructure* s = db.DatabaseStructures()->TableStructureByDescriptor(u"MESREG");
  const TSClass_FieldDef* f = s ? s->FieldDefs()->FindFieldDef(u"SMPDATE") : nullptr;
  if (!f) return false;
  return f->PhysicalDataType == TPhysicalFieldType(TSDO_FieldType::ftDateTime) ||
         f->PhysicalDataType == TPhysicalFieldType(TSDO_FieldType::ftTimeStamp);
}

bool MEASUREMENTS_DataTypeNeedMESREGExtension(const TSClass_MeasurementDataType& dataType) {
  // One of the three is enough: sub data types, the GUID option or the use of time stamps.
  return dataType.INFO_HasSubDataTypes() || dataType.Option_StavixGUID() || dataType.INFO_UseTimeStamp();
}

bool MEASUREMENTS_DataBaseNeedMESREGExtension(const TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  if (!MEASUREMENTS_DataTypeNeedMESREGExtension(dataType)) return false;
  // A negative field position means that the register lacks the column. This function only asks;
  // MEASUREMENTS_DataTypeCheckMESREGExtension tests the same four parts and adds what is missing.
  return db.FMESREGField_PARSMPID < 0 || db.FMESREGField_STAVIXGUID < 0 || !MEASUREMENTS_MESREGHasDateTime(db) ||
         !db.DatabaseStructures()->TableStructureByDescriptor(u"DATRELAT");
}

void MEASUREMENTS_DataTypeCheckMESREGExtension(TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  if (!MEASUREMENTS_DataTypeNeedMESREGExtension(dataType)) return;
  TSClass_TableStructures& cache = *db.DatabaseStructures();
  // Remembered for the handler, which may drop the cached DATRELAT only if this call put it there.
  const bool hadRelations = cache.TableStructureByDescriptor(u"DATRELAT") != nullptr;
  const TCheckTableOptions registerCheck{MesTableCO::ctopt_ExpandStructure, MesTableCO::ctopt_AllowAlternateOrder};
  // The old entry goes first so that the table is read anew; the extension fields are looked up
  // last, because they depend on the fresh structure. Both the normal end and the handler use
  // this.
  auto recheckRegister = [&] {
    cache.DeleteTableStructure(u"MESREG");
    db.TABLES_CheckSystemTable(u"MES_", u"MESREG", TDDLAction::tddl_Check, registerCheck);
    db.MEASUREMENTS_FindMESREGExtensionFields();
  };
  try {
    db.SDO_InTransaction([&] {
      // The parts are tested one by one, so a register that has some of them gets only the others.
      if (db.FMESREGField_PARSMPID < 0 || db.FMESREGField_STAVIXGUID < 0 || !MEASUREMENTS_MESREGHasDateTime(db)) {
        const String reg = db.SDO_GetPrefixTabName(u"MES_MESREG");
        auto ext = MesSystemFields(u"MESREGEXT");
        if (db.FMESREGField_PARSMPID < 0) db.AlterTableAddField(reg, *ext, u"PARSMPID");
        if (db.FMESREGField_STAVIXGUID < 0) {
          db.AlterTableAddField(reg, *ext, u"STAVIXGUID");
          db.ExecuteSQL(u"CREATE UNIQUE INDEX " + reg + u"_I8 ON " + db.SDO_GetOwnerTabName(reg) + u" (STAVIXGUID)");
        }
        // The cache still shows the register as it was before the two columns, which is enough
        // here because they do not touch SMPDATE.
        if (!MEASUREMENTS_MESREGHasDateTime(db)) {
          auto fields = MesSystemFields(u"MESREG");
          TSClass_FieldDef* smpDate = fields->FindFieldDef(u"SMPDATE");
          if (!smpDate) throw EStavixError::CreateStr(u"The register structure has no field SMPDATE.");
          smpDate->MES_SMPDateToTimeStamp();
          // The rebuild also carries over the columns added just above, as further columns, and
          // the index on STAVIXGUID, whose statement it reads from the database.
          if (db.ProviderType() == TSDO_ProviderType::ProviderType_SQLite)
            MesRebuildSQLiteTable(db, reg, u"MESREG", *smpDate);
          else
            db.AlterTableModifyField(reg, *smpDate);
        }
        recheckRegister();
      }
      if (!cache.TableStructureByDescriptor(u"DATRELAT"))
        db.TABLES_CheckSystemTable(u"SYS_", u"DATRELAT", TDDLAction::tddl_CheckOrCreate, TCheckTableOptions{});
      // Written in the same transaction as the structure changes, so a failure takes both back.
      // That is why the handler reads the system information again.
      db.SYSINFO_WriteDBVersion(2);
    });
  } catch (...) {
    // the database is as it was: so is the cache
    try {
      // Errors of this clean-up are swallowed, so that the caller gets the one that stopped the
      // extension.
      recheckRegister();
      if (!hadRelations) cache.DeleteTableStructure(u"DATRELAT");
      db.SYSINFO_ReadTable();
    } catch (...) {
    }
    throw;
  }
}

// ================================================================ adding a data type

bool MEASUREMENTS_TestShortDataModel(TPJO_Database& db, TSClass_MeasurementDataType& dataType) {
  if (!dataType.Option_SDM()) return true;
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dataType.FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*defs, TDataTypeTableType::dttt_tab01);
  try {
    // The test has a transaction of its own, so a refused table leaves the surrounding one usable.
    // The refusal is not passed on: the data type itself changes to the long model, and the result
    // is true either way.
    db.SDO_InTransaction(
        [&] { db.CreateTestTableInDB(*defs, MesValueTableName(db, dataType.INFO_TableTab01()), true); });
  } catch (const std::exception&) {
    // the short model's table is beyond what the database allows
    dataType.TABLE_SetLDM();
  }
  return true;
}

void MEASUREMENTS_CreateDataTypeTables(TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  const auto tables = MesTablesOf(dataType);
  auto structures = TS_Stavix::CreateRoot<TSClass_TableStructures>();
  TSDO_DF_DDLCommandSet set;
  // Structures and commands are added in the same order, and the loop after the execution relies
  // on it: structure i belongs to command i.
  for (const TMesValueTable& t : tables) {
    TSClass_TableStructure* s = MesNewValueStructure(*structures, dataType, t);
    db.AddDDLCommand(set, TDDLAction::tddl_Create, u"MES_" + dataType.Descriptor() + t.suffix, *s->FieldDefs());
  }
  db.SDO_DDLCommandSet(set);
  for (size_t i = 0; i < tables.size(); ++i) {
    // The cache is touched only after the commands have run, so a failed creation does not leave
    // entries for tables that do not exist.
    db.DatabaseStructures()->DeleteTableStructure(dataType.Descriptor() + tables[i].suffix);
    db.DatabaseStructures()->AddDatabaseStructure(*structures->Structure(int(i)), set.CommandSet[i]->TabDef, false);
  }
}

void MEASUREMENTS_DropDataTypeTables(TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  for (const TMesValueTable& t : MesTablesOf(dataType)) {
    db.DropTableInDB(MesValueTableName(db, dataType.Descriptor() + t.suffix));
    // The entry goes with its table, otherwise later checks would take the dropped table for
    // present.
    db.DatabaseStructures()->DeleteTableStructure(dataType.Descriptor() + t.suffix);
  }
}

bool MEASUREMENTS_CreateDataType(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                 TMESAddDataTypeOptions options) {
  const bool byHand = db.SDO_TableStatementsCommit();
  // Has to be read before anything is created; afterwards new tables could not be told from old
  // ones. Where the rollback covers tables too, the list is not needed and stays empty.
  const std::vector<String> missingBefore = byHand ? MesMissingValueTables(db, dataType) : std::vector<String>{};
  try {
    db.SDO_InTransaction([&] {
      // Comes first because it may change the storage form, on which the tables and the rows
      // written after it depend.
      if (options & uint8_t(TMESAddDataTypeOption::madtop_AskLDM)) MEASUREMENTS_TestShortDataModel(db, dataType);
      MEASUREMENTS_CreateDataTypeTables(db, dataType);
      MEASUREMENTS_DATTYPES(db, TExeCmdAction::tecmd_insert, dataType);
      MEASUREMENTS_STFGRP(db, TExeCmdAction::tecmd_insert, dataType);
      MEASUREMENTS_MESSTRS(db, TExeCmdAction::tecmd_insert, dataType);
      MEASUREMENTS_INVTYPESTABS(db, TExeCmdAction::tecmd_insert, dataType.Descriptor());
    });
  } catch (const std::exception& e) {
    // the transaction took the tables and rows back: so does the cache
    if (byHand) MesUndoCreation(db, dataType, missingBefore);
    MesForgetValueTables(db, dataType);
    ReRaiseWithMessage(e, 2, 7350, -1, {dataType.GetDisplayNameUILocalized()});
  }
  return true;
}

bool MEASUREMENTS_ROOT_AddDataType(TPJO_Database& db, const TSClass_MeasurementDataType& source,
                                   TMESAddDataTypeOptions options, const std::vector<String>* selectedFields,
                                   const std::vector<String>& validInvTypes) {
  if (!source.INFO_IsRootDataType()) throw EStavixError::CreateStr(u"IERR:QK20120316");
  auto* sourceDescription = dynamic_cast<const TSClass_MeasurementDescription*>(
      source.GetParentClass(TSClass_MeasurementDescription::StaticClassInfo()));
  // The source's description is needed to copy from. Without it nothing has been changed yet, and
  // false tells the caller so.
  if (!sourceDescription) return false;
  if (!MEASUREMENTS_DatabaseINV(db)) {
    auto description = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    description->DescriptionType = TMESDescriptionType::mesdest_DBDefault;
    description->ParentDatabase = &db;
    // The database takes over the new description, while ParentDatabase only points back to it.
    db.DatabaseINV.reset(description.release());
  }
  TSClass_MeasurementDescription& description = *MEASUREMENTS_DatabaseINV(db);
  MEASUREMENTS_DataTypeCheckMESREGExtension(db, source);
  const bool hasSubs = source.INFO_HasSubDataTypes();
  // The new tree belongs to the description from here on, before any table exists. If the creation
  // fails, the handler below has to take it out again.
  TSClass_MeasurementDataType* added =
      description.DATATYPE_COMPLEX_AddDataType(*sourceDescription, source, validInvTypes, selectedFields);
  std::vector<TSClass_MeasurementDataType*> tree;
  added->COMPLEX_GetPointer(tree);
  // The progress of the additions (message 7066) has no display in the service.
  // where the server commits table statements, the data types created
  // before a failure are undone by hand, with the tables each made
  const bool byHand = db.SDO_TableStatementsCommit();
  std::vector<std::pair<TSClass_MeasurementDataType*, std::vector<String>>> created;
  try {
    // a reserved field name would fail a table half-way: refused before any is created
    added->MESPARAM_COMPLEX_CheckDatabaseFieldNames();
    db.SDO_InTransaction([&] {
      for (TSClass_MeasurementDataType* dt : tree) {
        std::vector<String> missingBefore = byHand ? MesMissingValueTables(db, *dt) : std::vector<String>{};
        MEASUREMENTS_CreateDataType(db, *dt, options);
        // Entered only after success, because MEASUREMENTS_CreateDataType undoes its own failed
        // creation. If the third of three data types fails, the list holds the first two.
        if (byHand) created.emplace_back(dt, std::move(missingBefore));
      }
      // The relations of the whole tree are written once, after all its data types have their
      // rows.
      if (hasSubs) MEASUREMENTS_DATRELAT(db, TExeCmdAction::tecmd_insert, *added);
    });
  } catch (...) {
    if (byHand) {
      if (hasSubs) try {
          MEASUREMENTS_DATRELAT(db, TExeCmdAction::tecmd_delete, *added);
        } catch (const std::exception&) {
        }
      for (auto& [dt, missingBefore] : created) MesUndoCreation(db, *dt, missingBefore);
    }
    // Has to come before the tree is freed, since the cache names are built from its data types.
    for (TSClass_MeasurementDataType* dt : tree) MesForgetValueTables(db, *dt);
    description.DATATYPE_COMPLEX_FreeAddedDataType(added);
    try {
      db.SYSINFO_ReadTable();
    } catch (...) {
    }
    throw;
  }
  description.DESCRIPTION_AddSystemDataTypeParameters(db.DatabaseOTD());
  return true;
}

}  // namespace stavix
