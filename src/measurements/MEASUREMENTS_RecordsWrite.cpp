// Writing measurement records: the register row and the value rows of one
// record, whole tables in batches, new sample ids, inventory-id changes
// and counts. Every logical write is one transaction; sample ids are taken
// inside it with the register locked against other writers.
#include <algorithm>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// The first eight positions of a record are fixed: 0 inventory id, 1 its type, 2 sample id, 3
// name, 4 date, 5 time, 6 parent sample id, 7 GUID. Parameter values start at 8.
constexpr int kMesWrParameterStart = 8;

// Cache names stand without the MES_ part: MESREG is looked up in the cached structures as it is,
// and becomes MES_MESREG plus the database's prefix only for SQL.
String MesWrTable(const TPJO_Database& db, const String& cacheName) { return db.SDO_GetPrefixTabName(u"MES_" + cacheName); }

// Callers take a null result as a structure that is not known, and either throw or leave that
// table out.
const TSClass_TableStructure* MesWrCached(const TPJO_Database& db, const String& cacheName) {
  return db.DatabaseStructures()->TableStructureByDescriptor(cacheName);
}

// The value tables of a data type's form with the type letters whose
// parameters they hold and whether the value itself is written.
struct MesWrValueTable {
  const char16_t* suffix;
  const char16_t* types;
  // When false, the table takes attributes only, and a value without attributes gets no row in it.
  bool writeValue;
};
// In this form the values themselves travel in the mapped TAB01 row, so TAB02 takes only their
// attributes, for all three type letters in one table.
constexpr MesWrValueTable kMesWrSDMValues[] = {{u"TAB02", u"NCM", false}};
// Here each value is a row of its own, in the table for its kind: a parameter of type C goes to
// TXT01 and one of type D to DAT01.
constexpr MesWrValueTable kMesWrLDMValues[] = {
    {u"VAL01", u"N", true}, {u"TXT01", u"CM", true}, {u"DAT01", u"D", true}};

std::vector<MesWrValueTable> MesWrValueTables(const TSClass_MeasurementDataType& dt) {
  if (dt.Option_LDM()) return {std::begin(kMesWrLDMValues), std::end(kMesWrLDMValues)};
  return {std::begin(kMesWrSDMValues), std::end(kMesWrSDMValues)};
}

// A sample id as the number it must be.
int64_t MesWrSampleID(const String& text) {
  int64_t id = 0;
  if (!SDO_TextToInt64(text, id))
    throw EStavixError::CreateStr(u"The sample id '" + text + u"' of a measurement record is no integer.");
  return id;
}

// The register keeps other writers out until the transaction ends, so that
// the next free id read inside it stays free. SQLite transactions take the
// write lock when they begin.
void MesWrLockRegister(TPJO_Database& db) {
  // Outside a transaction a lock could not outlast its own statement, so none is taken, and the id
  // read afterwards is not reserved.
  if (db.TransactionDepth() == 0) return;
  const String reg = db.SDO_GetOwnerTabName(MesWrTable(db, u"MESREG"));
  switch (db.ProviderType()) {
    case TSDO_ProviderType::ProviderType_PostGre:
    case TSDO_ProviderType::ProviderType_Oracle:
      // This mode conflicts with itself and with row changes, so a second writer waits here, while
      // plain SELECTs go on.
      db.ExecuteSQL(u"LOCK TABLE " + reg + u" IN EXCLUSIVE MODE");
      break;
    case TSDO_ProviderType::ProviderType_MySQL: {
      std::vector<String> ignored;
      // The query is run for its FOR UPDATE lock; the value it returns is not used.
      db.GetValueListUserSQL(u"SELECT MAX(SMPID) FROM " + reg + u" FOR UPDATE", &ignored);
      break;
    }
    case TSDO_ProviderType::ProviderType_MSSQLServer: {
      std::vector<String> ignored;
      // TABLOCKX asks for an exclusive lock on the whole table, and HOLDLOCK keeps it until the
      // transaction ends, not just until the statement ends.
      db.GetValueListUserSQL(u"SELECT MAX(SMPID) FROM " + reg + u" WITH (TABLOCKX, HOLDLOCK)", &ignored);
      break;
    }
    default:
      break;
  }
}

// The register's field list for writing, with SMPDATE as a time stamp for
// a data type that uses time stamps (a copy: the cached one stays).
StavixPtr<TSClass_FieldDefs> MesWrRegisterFields(const TPJO_Database& db, const TSClass_MeasurementDataType& dt) {
  const TSClass_TableStructure* s = MesWrCached(db, u"MESREG");
  if (!s) throw EStavixError::CreateStr(u"The structure of the sample register is unknown.");
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // Fields are copied in their cached order, so a position in the copy means the same column as in
  // the cached list.
  for (int i = 0; i < s->FieldDefs()->Count(); ++i) defs->AddClassCopyToCollection(*s->FieldDefs()->Field(i));
  if (dt.INFO_UseTimeStamp())
    if (TSClass_FieldDef* date = defs->FindFieldDef(u"SMPDATE")) date->MES_SMPDateToTimeStamp();
  return defs;
}

// The register row of a record appended to the register command.
void MesWrAppendRegisterRow(const TPJO_Database& db, const TSClass_MeasurementDataType& dt,
                            const TSClass_FieldDefs& fields, const TSClass_Record& record,
                            TSDO_DF_ExecuteCommand& cmd) {
  TSDO_DF_DataRecord& row = *cmd.AppendRecord();
  // Columns the register lacks and empty values are passed over, leaving that column of the row
  // unset. The position found in the field list is used directly in the row, so the command must
  // have been built from the same list.
  auto put = [&](const char16_t* column, const String& value) {
    const int k = fields.FindFieldIndex(column);
    if (k >= 0 && !value.empty()) row.SetStringValue(k, value);
  };
  put(u"SMPID", record.GetValue(2));
  put(u"INVID", record.GetValue(0));
  put(u"SMPNAME", record.GetValue(3));
  put(u"SMPDATE", record.GetValue(4));
  put(u"SMPTIME", record.GetValue(5));
  put(u"INV_TYPE", record.GetValue(1));
  // The data type comes from the caller's description, not from the record, which has no position
  // for it.
  put(u"DAT_TYPE", dt.Descriptor());
  // The database object holds the positions of these two columns, negative when the register has
  // none. They are used without a lookup, so the field list must not be reordered.
  if (db.FMESREGField_PARSMPID >= 0 && !record.GetValue(6).empty())
    row.SetStringValue(db.FMESREGField_PARSMPID, record.GetValue(6));
  if (db.FMESREGField_STAVIXGUID >= 0 && !record.GetValue(7).empty())
    row.SetStringValue(db.FMESREGField_STAVIXGUID, record.GetValue(7));
}

// The delete statement of one table of a sample, the id bound.
void MesWrDeleteBySMPID(TPJO_Database& db, TSDO_DF_ExecuteCommandSet& set, const String& cacheName, int64_t smpID) {
  db.DeleteTableData4ECS(MesWrTable(db, cacheName), TSDO_SQLCondition::Compare(u"SMPID", u"=", smpID), set);
}

// Runs the set; a provider error 80004005 gets the hint of message 5166.
void MesWrExecute(TPJO_Database& db, TSDO_DF_ExecuteCommandSet& set) {
  try {
    db.SDO_ExecuteCommandSet(set);
  } catch (const EStavixError& e) {
    if (e.HasADOError(u"80004005")) ReRaiseAddMessage(e, 5166, 8627);
    throw;
  }
}

// A GUID already in the record is kept, so an update does not change it. A new one is put into the
// caller's record and stays there even if the write then fails.
void MesWrSetGUID(const TSClass_MeasurementDataType& dt, TSClass_Record& record) {
  if (dt.Option_StavixGUID() && record.GetValueEmpty(7)) record.SetValue(7, Ext_Str::NewGUIDString());
}

// The attribute of a value in the column of a column-map item, by its read type.
void MesWrSetAttribute(TSDO_DF_DataRecord& row, const TMesValueExtensionItem& item,
                       const TMEMClass_MesValueExtension& ext) {
  using RT = TMesValueExtensionReadType;
  // The item gives both ends of the transfer: MVExt_Value selects the attribute and MVExt_Index
  // the column. Read types without a case of their own are passed as text.
  switch (item.MVExt_Read) {
    case RT::mvert_integer: row.SetIntValue(item.MVExt_Index, ext.GetExtensionValueInt(item.MVExt_Value)); break;
    case RT::mvert_date: row.SetDateValue(item.MVExt_Index, ext.GetExtensionValueDate(item.MVExt_Value)); break;
    case RT::mvert_datetime:
      row.SetTimeStamp(item.MVExt_Index, ext.GetExtensionValueDateTime(item.MVExt_Value));
      break;
    default: row.SetStringValue(item.MVExt_Index, ext.GetExtensionValue(item.MVExt_Value)); break;
  }
}

// The value rows of one record for one value table.
void MesWrAppendValueRows(TSDO_DF_ExecuteCommand& cmd, const TSClass_MeasurementDataType& dt, bool writeValue,
                          const TMesValueExtensionItems& columns, const char16_t* types, const TSClass_Record& record,
                          const TSClass_FieldDefs& recordFields) {
  // Both ids are read once from the record, so a new sample id must be set in it before this call.
  const String invID = record.GetValue(0);
  const String smpID = record.GetValue(2);
  for (int i = 0; i < record.ValueCount(); ++i) {
    const TMEMClass_RecordValue& v = *record.GetRecordValueAt(i);
    // An empty value gets no row, even if it carries attributes.
    if (v.FieldIndex < kMesWrParameterStart || v.Value.empty()) continue;
    if (v.FieldIndex >= recordFields.Count()) continue;
    const TSClass_FieldDef& f = *recordFields.Field(v.FieldIndex);
    const String type = f.Field_Type();
    // Only the first letter of the field type counts, in upper case: a type starting with c is
    // found in CM and written to TXT01, but is not found in N and so is skipped for VAL01.
    if (type.empty() || String(types).find(UpCaseAscii(type[0])) == String::npos) continue;
    if (!writeValue && !v.MesValExt) continue;
    // The row is appended before it is known whether an attribute will fill it; an attribute-only
    // row that stays empty is taken back below.
    TSDO_DF_DataRecord& row = *cmd.AppendRecord();
    bool attribute = false;
    if (v.MesValExt)
      for (const TMesValueExtensionItem& item : columns.Items)
        if (!v.MesValExt->GetExtensionValue(item.MVExt_Value).empty()) {
          MesWrSetAttribute(row, item, *v.MesValExt);
          attribute = true;
        }
    if (!writeValue && !attribute) {
      // The row is still the last one, so removing the last item removes exactly it. The reference
      // to it is invalid from here on, hence the immediate continue.
      cmd.DataRecords.Items.pop_back();
      continue;
    }
    row.SetStringValue(columns.INVIDIndex, invID);
    row.SetStringValue(columns.SMPIDIndex, smpID);
    // MEASUREMENTS_CountFieldValues searches with the same descriptor text, so both must go on
    // building it in the same way.
    row.SetStringValue(columns.PARAMDESCIndex, f.GetParamDesc(dt.Descriptor()));
    if (writeValue) row.SetStringValue(columns.VALUEIndex, v.Value);
  }
}

// One work table of a write: the cached structure, its column map and the
// insert statement with its table definition.
struct MesWrWork {
  String cacheName;
  // Null if the structure is not cached; the statement and table definition are then empty and the
  // work must be skipped.
  const TSClass_TableStructure* structure = nullptr;
  // Filled by MesWrValueWorks for value tables only; the register and TAB01 do not use it.
  TMesValueExtensionItems columns;
  const char16_t* types = u"";
  bool writeValue = false;
  String insertSQL;
  TSDO_DF_TabDef tabDef;
};

// Lets the database build the insert command once, so that MesWrAddInsert can repeat it for each
// batch without building it again. An override replaces the cached fields, as the register needs
// for its time stamp variant.
MesWrWork MesWrPrepare(TPJO_Database& db, const String& cacheName, const TSClass_FieldDefs* fieldsOverride) {
  MesWrWork w;
  w.cacheName = cacheName;
  w.structure = MesWrCached(db, cacheName);
  if (!w.structure) return w;
  const TSClass_FieldDefs& fields = fieldsOverride ? *fieldsOverride : *w.structure->FieldDefs();
  // This set is never run. It owns the command and ends with this function, so the text and table
  // definition are taken over before returning.
  TSDO_DF_ExecuteCommandSet scratch;
  TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, scratch,
                                                             MesWrTable(db, cacheName), u"SMPID", fields, -1, false);
  w.insertSQL = cmd->SQLCmd.SQLCmd;
  w.tabDef.Assign(cmd->TabDef);
  return w;
}

// The new command has no rows yet. It belongs to the set, so the pointer is good only while the
// set keeps the command.
TSDO_DF_ExecuteCommand* MesWrAddInsert(TSDO_DF_ExecuteCommandSet& set, const MesWrWork& w) {
  TSDO_DF_ExecuteCommand* cmd = set.Add(w.insertSQL);
  cmd->TabDef.Assign(w.tabDef);
  return cmd;
}

// Drops the commands of the set that got no rows.
void MesWrRemoveEmpty(TSDO_DF_ExecuteCommandSet& set) {
  auto& c = set.CommandSet;
  // The remaining commands keep their order. Pointers to the dropped ones become invalid.
  c.erase(std::remove_if(c.begin(), c.end(), [](const auto& cmd) { return cmd->DataRecords.Count() == 0; }), c.end());
}

std::vector<MesWrWork> MesWrValueWorks(TPJO_Database& db, const TSClass_MeasurementDataType& dt) {
  std::vector<MesWrWork> works;
  for (const MesWrValueTable& t : MesWrValueTables(dt)) {
    MesWrWork w = MesWrPrepare(db, dt.Descriptor() + t.suffix, nullptr);
    w.types = t.types;
    w.writeValue = t.writeValue;
    if (w.structure) MEASUREMENTS_PrepareValueColumns(*w.structure, w.columns);
    // A work without a structure is kept too, so that positions match the list of value tables.
    works.push_back(std::move(w));
  }
  return works;
}

// Null for a record without a table structure; its parameter types are then unknown and no value
// rows can be made.
const TSClass_FieldDefs* MesWrRecordFields(const TSClass_Record& record) {
  const TSClass_TableStructure* s = record.GetTableStructure();
  return s ? s->FieldDefs() : nullptr;
}

}  // namespace

void MEASUREMENTS_PrepareValueColumns(const TSClass_TableStructure& structure, TMesValueExtensionItems& columns) {
  const TSClass_FieldDefs& f = *structure.FieldDefs();
  columns.INVIDIndex = f.FindFieldIndex(u"INVID");
  columns.SMPIDIndex = f.FindFieldIndex(u"SMPID");
  columns.PARAMDESCIndex = f.FindFieldIndex(u"PARAM_DESC");
  columns.VALUEIndex = f.FindFieldIndex(u"MESVALUE");
  // The three kinds of value table name their value column differently; the first name found wins,
  // and the index stays negative if there is none.
  if (columns.VALUEIndex < 0) columns.VALUEIndex = f.FindFieldIndex(u"MESTEXT");
  if (columns.VALUEIndex < 0) columns.VALUEIndex = f.FindFieldIndex(u"MESDATE");
  columns.PrepareExtensionItems(structure);
}

// Call it inside the transaction that also inserts the register row, since the lock that keeps the
// id free ends with that transaction.
int32_t MEASUREMENTS_GetNewSMPID(TPJO_Database& db) {
  // The lock has to come before the read, or two writers could both read the same free id.
  MesWrLockRegister(db);
  return db.GetFreeID(MesWrTable(db, u"MESREG"), u"SMPID");
}

// Insert and update collect all statements for one record in one command set and run it inside a
// transaction; delete builds its own set and returns early. On success of an insert or update the
// record holds its final sample id and is marked as read.
void MEASUREMENTS_RecordAction(TPJO_Database& db, const TSClass_MeasurementDataType& dataType, TSClass_Record& record,
                               TMESSaveOptionWord options, TExeCmdAction action) {
  using A = TExeCmdAction;
  MEASUREMENTS_CheckDataTypeStructures(db, dataType);
  MesWrSetGUID(dataType, record);
  const bool ldm = dataType.Option_LDM();
  if (action == A::tecmd_delete) {
    const int64_t smpID = MesWrSampleID(record.GetValue(2));
    TSDO_DF_ExecuteCommandSet set;
    for (const char16_t* suffix : ldm ? std::vector<const char16_t*>{u"VAL01", u"TXT01", u"DAT01"}
                                      : std::vector<const char16_t*>{u"TAB01", u"TAB02"})
      MesWrDeleteBySMPID(db, set, dataType.Descriptor() + suffix, smpID);
    // The register row is deleted last, after the value tables of the sample.
    MesWrDeleteBySMPID(db, set, u"MESREG", smpID);
    MesWrExecute(db, set);
    return;
  }
  if (action != A::tecmd_insert && action != A::tecmd_update)
    throw EStavixError::CreateStr(u"A measurement record is inserted, updated or deleted.");
  // Remembered because the new id is written into the caller's record before the database has
  // accepted anything.
  const String keptID = record.GetValue(2);
  try {
    db.SDO_InTransaction([&] {
      // With msop_KeepSMPID an insert uses the id already in the record; an update does so in
      // every case.
      if (action == A::tecmd_insert && !(options & TMESSave::msop_KeepSMPID))
        record.SetValue(2, SDO_IntText(MEASUREMENTS_GetNewSMPID(db)));
      const int64_t smpID = MesWrSampleID(record.GetValue(2));
      TSDO_DF_ExecuteCommandSet set;
      // Only an update can leave the register out; an insert writes its register row whatever the
      // option says.
      if (!(action == A::tecmd_update && (options & TMESSave::msop_WithOutMESREGUpdate))) {
        auto regFields = MesWrRegisterFields(db, dataType);
        TSDO_DF_ExecuteCommand* reg =
            db.IDCMD_RecordActionCommand(action, nullptr, set, MesWrTable(db, u"MESREG"), u"SMPID", *regFields, -1, false);
        MesWrAppendRegisterRow(db, dataType, *regFields, record, *reg);
      }
      if (!ldm) {
        const TSClass_TableStructure* tab01 = MesWrCached(db, dataType.INFO_TableTab01());
        if (!tab01) throw EStavixError::CreateStr(u"The structure of the table " + dataType.INFO_TableTab01() + u" is unknown.");
        auto mapped = TS_Stavix::CreateRoot<TSClass_Record>();
        // The TAB01 row is made from a mapped copy, so the caller's record keeps its in-memory
        // form.
        mapped->MES_MapMemoryToDatabaseRecord(record);
        db.IDCMD_RecordActionCommand(action, mapped.get(), set, MesWrTable(db, dataType.INFO_TableTab01()), u"SMPID",
                                     *tab01->FieldDefs(), -1, true);
      }
      const TSClass_FieldDefs* recordFields = MesWrRecordFields(record);
      for (const MesWrWork& w : MesWrValueWorks(db, dataType)) {
        if (!w.structure) continue;
        // an update replaces the value rows of the sample
        if (action == A::tecmd_update) MesWrDeleteBySMPID(db, set, w.cacheName, smpID);
        if (!recordFields) continue;
        TSDO_DF_ExecuteCommand* cmd = MesWrAddInsert(set, w);
        MesWrAppendValueRows(*cmd, dataType, w.writeValue, w.columns, w.types, record, *recordFields);
        // The insert was added last, so this removes just that command; a delete queued for the
        // same table stays and clears values that no longer exist.
        if (cmd->DataRecords.Count() == 0) set.CommandSet.pop_back();
      }
      MesWrExecute(db, set);
    });
  } catch (...) {
    // the record keeps the sample id it had
    if (keptID != record.GetValue(2)) record.SetValue(2, keptID);
    throw;
  }
  // Reached only after the transaction has succeeded, so a failed write leaves the state alone.
  record.SetRecordState(TRecordState::trst_read);
}

// The size counts records, not rows. Where each value is a row, 100 records with 30 number values
// each already make 3000 rows for VAL01, hence the smaller batch for that form.
int MEASUREMENTS_InsertBatchSize(const TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  if (!db.SupportArrayDML()) return 10;
  return dataType.Option_LDM() ? 100 : 500;
}

// Writes the table's records in batches inside one transaction. Statements are prepared once, each
// batch fills fresh commands with rows, and an error undoes all batches together. The result is
// false only after a cancel.
bool MEASUREMENTS_InsertTable(TPJO_Database& db, const TSClass_MeasurementDataType& dataType, TSClass_Table& table,
                              TMESSaveOptionWord options, uint16_t captionID, const TMESCancel& cancel) {
  (void)captionID;  // the caption of the progress, which has no display in the service
  const int count = table.RecordCount();
  if (count == 0) return true;
  MEASUREMENTS_CheckDataTypeStructures(db, dataType);
  const bool ldm = dataType.Option_LDM();
  // Without this option the records keep their sample ids and no register rows are written, only
  // the value tables.
  const bool newIDs = (options & TMESSave::msop_NewSMPID) != 0;
  auto regFields = MesWrRegisterFields(db, dataType);
  const MesWrWork reg = MesWrPrepare(db, u"MESREG", regFields.get());
  const MesWrWork tab01 = ldm ? MesWrWork{} : MesWrPrepare(db, dataType.INFO_TableTab01(), nullptr);
  const std::vector<MesWrWork> values = MesWrValueWorks(db, dataType);
  const TSClass_FieldDefs* recordFields = table.FieldDefs();
  const int batch = MEASUREMENTS_InsertBatchSize(db, dataType);
  // Stays empty when ids are kept, so the restoring loop in the error branch then does nothing.
  std::vector<String> oldIDs;
  if (newIDs)
    for (int i = 0; i < count; ++i) oldIDs.push_back(table.GetRecord(i)->GetValue(2));
  bool cancelled = false;
  try {
    db.SDO_InTransaction([&] {
      int32_t first = 0;
      const int regSMPID = regFields->FindFieldIndex(u"SMPID");
      const int regDatType = regFields->FindFieldIndex(u"DAT_TYPE");
      // Inserts, and at the end deletes, one register row just behind the range. With first = 101
      // and count = 5 the records get 101 to 105 and this row 106, so a writer counting on from
      // the highest id starts at 107.
      auto placeholder = [&](TExeCmdAction action) {
        TSDO_DF_ExecuteCommandSet set;
        TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(action, nullptr, set, MesWrTable(db, u"MESREG"),
                                                                   u"SMPID", *regFields, -1, false);
        TSDO_DF_DataRecord& row = *cmd->AppendRecord();
        // The sum is formed in 64 bits, so it cannot overflow the 32-bit id.
        row.SetIntValue(regSMPID, int64_t(first) + count);
        row.SetStringValue(regDatType, dataType.Descriptor());
        MesWrExecute(db, set);
      };
      if (newIDs) {
        first = MEASUREMENTS_GetNewSMPID(db);
        // reserves the range against writers that take the next free id
        if (count > 1) placeholder(TExeCmdAction::tecmd_insert);
      }
      TSDO_DF_ExecuteCommandSet set;
      // These pointers refer to commands inside the set and are renewed by fresh whenever it is
      // emptied.
      TSDO_DF_ExecuteCommand* regCmd = nullptr;
      TSDO_DF_ExecuteCommand* tabCmd = nullptr;
      std::vector<TSDO_DF_ExecuteCommand*> valueCmds;
      auto fresh = [&] {
        set.CommandSet.clear();
        regCmd = newIDs && reg.structure ? MesWrAddInsert(set, reg) : nullptr;
        tabCmd = tab01.structure ? MesWrAddInsert(set, tab01) : nullptr;
        valueCmds.clear();
        // Null entries hold the place of tables without a structure, so that index k means the
        // same table in values and valueCmds.
        for (const MesWrWork& w : values) valueCmds.push_back(w.structure ? MesWrAddInsert(set, w) : nullptr);
      };
      // Commands without rows are dropped first, so that no insert runs without data. Since this
      // and the clearing invalidate the pointers, new commands are always set up afterwards.
      auto flush = [&] {
        MesWrRemoveEmpty(set);
        if (!set.CommandSet.empty()) MesWrExecute(db, set);
        fresh();
      };
      fresh();
      int inBatch = 0;
      for (int i = 0; i < count; ++i) {
        TSClass_Record& record = *table.GetRecord(i);
        MesWrSetGUID(dataType, record);
        if (newIDs) {
          // Ids follow the order of the table, so the record at index i gets first + i, within the
          // reserved range.
          record.SetValue(2, SDO_IntText(int64_t(first) + i));
          if (regCmd) MesWrAppendRegisterRow(db, dataType, *regFields, record, *regCmd);
        }
        if (tabCmd) {
          auto mapped = TS_Stavix::CreateRoot<TSClass_Record>();
          mapped->MES_MapMemoryToDatabaseRecord(record);
          // The mapped copy is turned into a row of the batch command here, not into a command of
          // its own as in MEASUREMENTS_RecordAction.
          mapped->AddDFRecord(*tabCmd);
        }
        for (size_t k = 0; k < values.size(); ++k)
          if (valueCmds[k])
            MesWrAppendValueRows(*valueCmds[k], dataType, values[k].writeValue, values[k].columns, values[k].types,
                                 record, *recordFields);
        // The cancel callback is asked only when a batch is full, before it is sent; a table
        // smaller than one batch does not ask it.
        if (++inBatch == batch) {
          // The progress of the batches (messages 6574 and 3293) has no display in the service.
          if (cancel && cancel()) {
            cancelled = true;
            // This leaves the loop without an error, so nothing is rolled back: the full batch
            // still waiting is sent by the flush below, and later records are left unwritten with
            // their ids unchanged.
            break;
          }
          flush();
          inBatch = 0;
        }
      }
      // Sends what the loop left over: with 1200 records and a batch of 500, flushes run after 500
      // and 1000, and the last 200 go here.
      flush();
      // The condition matches that of the insert, so the extra row is removed in the same
      // transaction, also after a cancel.
      if (newIDs && count > 1) placeholder(TExeCmdAction::tecmd_delete);
    });
  } catch (...) {
    // nothing was written: the records keep their sample ids
    for (size_t i = 0; i < oldIDs.size(); ++i) table.GetRecord(int(i))->SetValue(2, oldIDs[i]);
    throw;
  }
  return !cancelled;
}

void MEASUREMENTS_ChangeINVID(TPJO_Database& db, const String& objectType, const String& oldINVID,
                              const String& newINVID) {
  const TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
  TSClass_ObjectTypeDefinitions* definitions = db.DatabaseOTD();
  // Without a measurement description or object type definitions nothing can be looked up, and the
  // call ends quietly without a change.
  if (!description || !definitions) return;
  std::vector<String> dataTypes;
  description->DATATYPE_COMPLEX_ObjectTypesDataTypes(*definitions, {objectType}, dataTypes);
  if (dataTypes.empty()) return;
  TSDO_DF_ExecuteCommandSet set;
  // Queues one update for a table. Both ids are bound as parameters, the new one first and the old
  // one second, in the order of the statement text.
  auto update = [&](const String& cacheName) {
    TSDO_SQLCondition statement(u"UPDATE " + db.SDO_GetOwnerTabName(MesWrTable(db, cacheName)) + u" SET INVID = ");
    statement.Value(newINVID).Text(u" WHERE INVID = ").Value(oldINVID);
    TSDO_DF_ExecuteCommand* cmd = set.Add(statement.Render());
    // The parameter values go into a single row of the command, so the statement is executed once.
    statement.AssignParams(*cmd->AppendRecord());
  };
  for (const String& descriptor : dataTypes) {
    const TSClass_MeasurementDataType* dt = description->FindDataType(descriptor);
    if (!dt) continue;
    MEASUREMENTS_CheckDataTypeStructures(db, *dt);
    for (const char16_t* suffix : dt->Option_LDM() ? std::vector<const char16_t*>{u"VAL01", u"TXT01", u"DAT01"}
                                                  : std::vector<const char16_t*>{u"TAB01", u"TAB02"})
      update(descriptor + suffix);
    update(u"MESREG");
  }
  // All tables are updated through one set, after every statement has been built; an error while
  // building leaves the database untouched.
  MesWrExecute(db, set);
}

// Counts register rows, so a sample counts once however many values it has.
int MEASUREMENTS_CountRecords(TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  return db.GetRecordCount(MesWrTable(db, u"MESREG"), u"SMPID",
                           TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dataType.Descriptor()),
                           TSDO_Distinct::tsdod_All);
}

int MEASUREMENTS_CountRecords(TPJO_Database& db, const String& dataTypeDescriptor, const String& invTypeDescriptor) {
  TSDO_SQLCondition condition = TSDO_SQLCondition::Compare(u"INV_TYPE", u"=", invTypeDescriptor);
  // Both conditions must hold, which narrows the count to one data type on one inventory type.
  condition.And(TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dataTypeDescriptor));
  return db.GetRecordCount(MesWrTable(db, u"MESREG"), u"SMPID", condition, TSDO_Distinct::tsdod_All);
}

int MEASUREMENTS_CountFieldValues(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                  const String& parameterName) {
  const TSClass_FieldDef* parameter = dataType.MESPARAM_DATTYPE_FindFieldDef(parameterName);
  // A parameter the data type does not know counts as having no values; this is no error.
  if (!parameter) return 0;
  const String table = MEASUREMENTS_ParameterTableName(db, dataType, *parameter);
  // In this form a parameter is a column of the table, so its values are the rows where that
  // column is not null.
  if (dataType.Option_SDM()) {
    const String column = parameter->Field_Name();
    // A column name cannot be bound as a parameter and goes into the SQL text itself, so it must
    // pass the identifier check first.
    SDO_CheckIdentifier(column);
    return db.GetRecordCount(table, column, TSDO_SQLCondition(column + u" IS NOT NULL"), TSDO_Distinct::tsdod_All);
  }
  // Otherwise each value is a row marked with its parameter descriptor, and counting those rows
  // counts the values.
  return db.GetRecordCount(table, u"PARAM_DESC",
                           TSDO_SQLCondition::Compare(u"PARAM_DESC", u"=", parameter->GetParamDesc(dataType.Descriptor())),
                           TSDO_Distinct::tsdod_All);
}

void MEASUREMENTS_GetChildSMPIDs(TPJO_Database& db, const String& dataTypeDescriptor, const String& parentSMPID,
                                 std::vector<String>& list) {
  TSDO_SQLCondition condition(u"(PARSMPID=");
  // The parent id is converted to a number before it is bound. Text that is no integer throws
  // here, before the caller's list is cleared.
  condition.Value(MesWrSampleID(parentSMPID)).Text(u") AND (DAT_TYPE=").Value(dataTypeDescriptor).Text(u")");
  // Earlier content is dropped, so a sample without children gives an empty list.
  list.clear();
  db.ReadFieldValues(MesWrTable(db, u"MESREG"), u"SMPID", condition, false, &list);
}

}  // namespace stavix
