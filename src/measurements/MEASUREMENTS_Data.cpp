// Copying, deleting and converting the measurement data of a project database.
//
// Samples travel in a form of their own between reading and writing: the
// register row, the identity of the sample and, per parameter name, the
// value text with its attribute columns. Reading understands both storage
// forms, writing produces either, so that a copy between data types of
// different forms and a conversion use the same two steps.
#include "measurements/MEASUREMENTS_Data.h"

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMsg.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

using MesDataRO = TReadTableContentOption;

constexpr const char16_t* kMesDataSDMSuffixes[] = {u"TAB01", u"TAB02"};
constexpr const char16_t* kMesDataLDMSuffixes[] = {u"VAL01", u"TXT01", u"DAT01"};

std::span<const char16_t* const> MesDataSuffixes(const TSClass_MeasurementDataType& dt) {
  if (dt.Option_LDM()) return kMesDataLDMSuffixes;
  return kMesDataSDMSuffixes;
}

bool MesDataIsIdentity(StringView column) {
  return SameText(column, u"INVID") || SameText(column, u"SMPID") || SameText(column, u"PARAM_DESC");
}

bool MesDataIsValueColumn(StringView column) {
  return SameText(column, u"MESVALUE") || SameText(column, u"MESTEXT") || SameText(column, u"MESDATE");
}

// One parameter value of a sample: the value text and the texts of the
// attribute columns that hold one.
struct MesDataValue {
  String value;
  std::vector<std::pair<String, String>> attributes;
};

// One sample in the form between reading and writing.
struct MesDataSample {
  String smpID;                                  // as stored
  std::vector<std::pair<String, String>> reg;    // register columns with a value
  std::vector<std::pair<String, String>> ident;  // TAB01 identity columns with a value
  std::map<String, MesDataValue> values;         // by upper-case parameter name
};

struct MesDataSamples {
  std::vector<MesDataSample> items;
  std::map<String, size_t> bySMPID;
  MesDataSample* Find(const String& smpID) {
    auto it = bySMPID.find(smpID);
    return it == bySMPID.end() ? nullptr : &items[it->second];
  }
};

String MesDataUpper(const String& s) { return UpperCaseAscii(s); }

// A table over a copy of the cached structure (none when not cached); the
// sample date of the register takes the time-stamp type when the register
// holds date and time.
StavixPtr<TSClass_Table> MesDataTable(const TPJO_Database& db, const String& cacheName) {
  StavixPtr<TSClass_Table> t = db.CreateTableFromDatabaseStr(cacheName);
  if (t && cacheName == u"MESREG" && MEASUREMENTS_MESREGHasDateTime(db))
    if (TSClass_FieldDef* f = t->FieldDefs()->FindFieldDef(u"SMPDATE")) f->MES_SMPDateToTimeStamp();
  return t;
}

// The rows of a cached table under the condition, ordered by sample id.
StavixPtr<TSClass_Table> MesDataRead(TPJO_Database& db, const String& cacheName, const TSDO_SQLCondition& condition) {
  StavixPtr<TSClass_Table> t = MesDataTable(db, cacheName);
  if (!t) return t;
  String fields;
  for (int i = 0; i < t->FieldDefs()->Count(); ++i) fields += (i ? u"," : u"") + t->FieldDefs()->GetFieldName(i);
  db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(u"MES_" + cacheName), fields, condition, u"SMPID", false, *t,
                               TReadTableContentOptions{MesDataRO::rtcoo_AllowAlternateOrder});
  return t;
}

std::vector<std::pair<String, String>> MesDataRowValues(const TSClass_Table& t, const TSClass_Record& r) {
  std::vector<std::pair<String, String>> out;
  for (int i = 0; i < t.FieldDefs()->Count(); ++i) {
    String v = r.GetValue(i);
    if (!v.empty()) out.emplace_back(t.FieldDefs()->GetFieldName(i), std::move(v));
  }
  return out;
}

// The samples of one data type under the condition on INVID (none: all).
MesDataSamples MesDataReadSamples(TPJO_Database& db, const TSClass_MeasurementDataType& dt,
                                  const TSDO_SQLCondition& invCondition) {
  MEASUREMENTS_CheckDataTypeStructures(db, dt);
  MesDataSamples samples;
  TSDO_SQLCondition regCondition = TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dt.Descriptor());
  if (!invCondition.Empty()) regCondition.And(invCondition);
  StavixPtr<TSClass_Table> reg = MesDataRead(db, u"MESREG", regCondition);
  if (!reg) throw EStavixError::CreateStr(u"The sample register of the database is not known.");
  const int smpField = reg->FieldDefs()->FindFieldIndex(u"SMPID");
  for (int i = 0; i < reg->RecordCount(); ++i) {
    MesDataSample s;
    s.smpID = reg->GetRecord(i)->GetValue(smpField);
    s.reg = MesDataRowValues(*reg, *reg->GetRecord(i));
    samples.bySMPID[s.smpID] = samples.items.size();
    samples.items.push_back(std::move(s));
  }
  if (samples.items.empty()) return samples;

  // parameter names by id for the value rows
  auto params = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*params, TDataTypeFieldListType::dtfltp_ParametersOnly);
  std::map<String, String> nameOfDesc;
  for (int i = 0; i < params->Count(); ++i)
    nameOfDesc[params->Field(i)->GetParamDesc(dt.Descriptor())] = MesDataUpper(params->GetFieldName(i));

  for (const char16_t* suffix : MesDataSuffixes(dt)) {
    StavixPtr<TSClass_Table> rows = MesDataRead(db, dt.Descriptor() + suffix, invCondition);
    if (!rows) continue;
    const TSClass_FieldDefs& defs = *rows->FieldDefs();
    const int smpIdx = defs.FindFieldIndex(u"SMPID");
    const bool tab01 = String(suffix) == u"TAB01";
    const bool tab02 = String(suffix) == u"TAB02";
    const int descIdx = defs.FindFieldIndex(u"PARAM_DESC");
    for (int r = 0; r < rows->RecordCount(); ++r) {
      const TSClass_Record& rec = *rows->GetRecord(r);
      MesDataSample* s = samples.Find(rec.GetValue(smpIdx));
      if (!s) continue;  // a value row without register row is no sample
      if (tab01) {
        for (int f = 0; f < defs.Count(); ++f) {
          String v = rec.GetValue(f);
          if (v.empty()) continue;
          const String name = MesDataUpper(defs.GetFieldName(f));
          if (params->HasField(name))
            s->values[name].value = std::move(v);
          else
            s->ident.emplace_back(name, std::move(v));
        }
        continue;
      }
      auto nameIt = nameOfDesc.find(rec.GetValue(descIdx));
      if (nameIt == nameOfDesc.end()) continue;  // a parameter the data type no longer has
      MesDataValue& value = s->values[nameIt->second];
      for (int f = 0; f < defs.Count(); ++f) {
        const String column = defs.GetFieldName(f);
        if (MesDataIsIdentity(column)) continue;
        String v = rec.GetValue(f);
        if (v.empty()) continue;
        if (MesDataIsValueColumn(column)) {
          if (!tab02) value.value = std::move(v);  // the short form keeps the value in TAB01
        } else {
          value.attributes.emplace_back(MesDataUpper(column), std::move(v));
        }
      }
    }
  }
  return samples;
}

// A date text fitted to the field's type: a time stamp loses its time in a
// date field, a date gets midnight in a time-stamp field.
String MesDataFitDate(const TSClass_FieldDef& f, const String& v) {
  if (f.FieldTypeType() == TStavixFieldType::stavft_Date && v.size() > 10) return v.substr(0, 10);
  if (f.FieldTypeType() == TStavixFieldType::stavft_TimeStamp && v.size() == 10) return v + u" 00:00:00.000";
  return v;
}

void MesDataSet(TSClass_Table& t, TSClass_Record& r, const String& column, const String& v) {
  int idx = -1;
  if (TSClass_FieldDef* f = t.FieldDefs()->FindFieldDef(column, idx)) r.SetValue(idx, MesDataFitDate(*f, v));
}

const String* MesDataFind(const std::vector<std::pair<String, String>>& list, StringView name) {
  for (const auto& [k, v] : list)
    if (SameText(k, name)) return &v;
  return nullptr;
}

// Writes the samples into the destination data type's tables; with the
// register rows when writeRegister is set.
void MesDataWriteSamples(TPJO_Database& db, const TSClass_MeasurementDataType& dt, const MesDataSamples& samples,
                         bool writeRegister) {
  if (samples.items.empty()) return;
  MEASUREMENTS_CheckDataTypeStructures(db, dt);
  std::map<String, StavixPtr<TSClass_Table>> tables;
  auto table = [&](const String& suffix) -> TSClass_Table* {
    auto& t = tables[suffix];
    if (!t) t = MesDataTable(db, suffix == u"MESREG" ? suffix : dt.Descriptor() + suffix);
    if (!t) throw EStavixError::CreateStr(u"IERR:QK20120130");
    return t.get();
  };
  auto params = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*params, TDataTypeFieldListType::dtfltp_ParametersOnly);
  const bool ldm = dt.Option_LDM();

  for (const MesDataSample& s : samples.items) {
    const String* invID = MesDataFind(s.reg, u"INVID");
    const String* smpID = MesDataFind(s.reg, u"SMPID");
    if (!invID || !smpID) continue;
    if (writeRegister) {
      TSClass_Table& reg = *table(u"MESREG");
      TSClass_Record& r = *reg.AppendRecord();
      for (const auto& [k, v] : s.reg) MesDataSet(reg, r, k, v);
      MesDataSet(reg, r, u"DAT_TYPE", dt.Descriptor());
    }
    if (!ldm) {
      TSClass_Table& tab01 = *table(u"TAB01");
      TSClass_Record& r = *tab01.AppendRecord();
      // the identity from the register, the short form's own where it has one
      static constexpr std::pair<const char16_t*, const char16_t*> kIdent[] = {
          {u"INVID", u"INVID"},     {u"INVTYPE", u"INV_TYPE"}, {u"SMPID", u"SMPID"},
          {u"SMPNAME", u"SMPNAME"}, {u"SMPDATE", u"SMPDATE"},  {u"SMPTIME", u"SMPTIME"}};
      for (const auto& [column, regColumn] : kIdent) {
        const String* v = column == StringView(u"INVID") || column == StringView(u"SMPID") ? nullptr
                                                                                         : MesDataFind(s.ident, column);
        if (!v) v = MesDataFind(s.reg, regColumn);
        if (v) MesDataSet(tab01, r, column, *v);
      }
      for (const auto& [name, value] : s.values)
        if (!value.value.empty() && params->HasField(name)) MesDataSet(tab01, r, name, value.value);
    }
    for (const auto& [name, value] : s.values) {
      const TSClass_FieldDef* p = params->FindFieldDef(name);
      if (!p) continue;  // the destination lacks the parameter
      const String type = p->Field_Type();
      const char16_t letter = type.empty() ? u' ' : UpCaseAscii(type[0]);
      const char16_t* suffix = nullptr;
      const char16_t* valueColumn = nullptr;
      if (!ldm) {
        if (value.attributes.empty() || !(letter == u'N' || letter == u'C' || letter == u'M')) continue;
        suffix = u"TAB02";
      } else {
        if (value.value.empty()) continue;  // attributes without a value are not written
        suffix = letter == u'N' ? u"VAL01" : (letter == u'C' || letter == u'M') ? u"TXT01" : u"DAT01";
        valueColumn = letter == u'N' ? u"MESVALUE" : (letter == u'C' || letter == u'M') ? u"MESTEXT" : u"MESDATE";
      }
      TSClass_Table& t = *table(suffix);
      TSClass_Record& r = *t.AppendRecord();
      MesDataSet(t, r, u"INVID", *invID);
      MesDataSet(t, r, u"SMPID", *smpID);
      MesDataSet(t, r, u"PARAM_DESC", p->GetParamDesc(dt.Descriptor()));
      if (valueColumn) MesDataSet(t, r, valueColumn, value.value);
      for (const auto& [column, v] : value.attributes)
        if (!MesDataIsIdentity(column) && !MesDataIsValueColumn(column)) MesDataSet(t, r, column, v);
    }
  }
  auto insert = [&](const String& suffix) {
    auto it = tables.find(suffix);
    if (it == tables.end() || it->second->RecordCount() == 0) return;
    const String cacheName = suffix == u"MESREG" ? suffix : dt.Descriptor() + suffix;
    db.InsertTableData(db.SDO_GetPrefixTabName(u"MES_" + cacheName), *it->second, true);
  };
  insert(u"MESREG");
  for (const char16_t* suffix : MesDataSuffixes(dt)) insert(suffix);
}

void MesDataReplace(std::vector<std::pair<String, String>>& list, StringView name, const String& v) {
  for (auto& [k, old] : list)
    if (SameText(k, name)) {
      old = v;
      return;
    }
  if (!v.empty()) list.emplace_back(String(name), v);
}

void MesDataErase(std::vector<std::pair<String, String>>& list, StringView name) {
  std::erase_if(list, [&](const auto& e) { return SameText(e.first, name); });
}

// Between a data type with separate sample date and time and one with a
// time stamp, the time of day moves into the time stamp or out of it again,
// by the conversion of measurement tables.
void MesDataTransformTimeStamp(std::vector<std::pair<String, String>>& columns, bool sourceTimeStamp,
                               bool destinationTimeStamp) {
  if (sourceTimeStamp == destinationTimeStamp) return;
  const String* date = MesDataFind(columns, u"SMPDATE");
  const String* time = MesDataFind(columns, u"SMPTIME");
  if (!date && !time) return;
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  for (const char16_t* name : {u"INVID", u"INVTYPE", u"SMPID", u"SMPNAME", u"SMPDATE", u"SMPTIME"})
    t->FieldDefs()->AddField(name, u"C", 30, 0);
  TSClass_Record& r = *t->AppendRecord();
  r.SetValue(4, date ? *date : String());
  r.SetValue(5, time ? *time : String());
  t->TableData()->CheckTransformMeasurementTimeStamp(sourceTimeStamp, destinationTimeStamp);
  for (const auto& [name, field] : {std::pair{u"SMPDATE", 4}, std::pair{u"SMPTIME", 5}}) {
    if (r.GetValue(field).empty())
      MesDataErase(columns, name);
    else
      MesDataReplace(columns, name, r.GetValue(field));
  }
}

TSDO_SQLCondition MesDataInvIDLike(const String& pattern) {
  TSDO_SQLCondition c(u"INVID LIKE ");
  c.Value(pattern);
  return c;
}

// A project id goes into a LIKE pattern only when it is one: six letters or
// digits, no wildcard.
void CheckProjectID(const String& projectID) {
  if (!TPJO_Database::PRJMAN_IsValidPrjID(projectID)) throw EStavixError::CreateRes(2005);
}

TSClass_MeasurementDescription& MesDataNeedINV(const TPJO_Database& db) {
  TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(db);
  if (!d) throw EStavixError::CreateStr(u"The measurement description of the database is not loaded.");
  return *d;
}

}  // namespace

// ================================================================ copy

void MEASUREMENTS_CopyObject(TPJO_Database& db, TPJO_Database& destination, const String& objectType,
                             int32_t destinationObjectNr, int32_t sourceObjectNr,
                             const String& destinationProjectID, const String& sourceProjectID) {
  CheckProjectID(sourceProjectID);
  CheckProjectID(destinationProjectID);
  TSClass_MeasurementDescription* here = MEASUREMENTS_DatabaseINV(db);
  TSClass_MeasurementDescription* there = MEASUREMENTS_DatabaseINV(destination);
  if (!here || !there || !db.DatabaseOTD()) return;
  std::vector<String> roots;
  here->DATATYPE_ROOT_ObjectTypesDataTypes(*db.DatabaseOTD(), {objectType}, roots);
  if (roots.empty()) return;
  const bool sameDatabase = &db == &destination;
  const TSDO_SQLCondition source = MesDataInvIDLike(db.GetSQLINVIDJoker(sourceProjectID, sourceObjectNr));
  const String prefix = destinationProjectID + Ext_Str::IntToStrZeroPad(destinationObjectNr, 4);

  destination.SDO_InTransaction([&] {
    for (const String& descriptor : roots) {
      TSClass_MeasurementDataType* from = here->DATATYPE_ROOT_FindDataType(descriptor);
      TSClass_MeasurementDataType* to = there->DATATYPE_ROOT_FindDataType(descriptor);
      if (!from || !to) continue;  // a data type only the source has is skipped
      std::vector<const TSClass_MeasurementDataType*> tree;
      from->COMPLEX_GetPointer(tree);
      std::vector<std::pair<const TSClass_MeasurementDataType*, MesDataSamples>> read;
      size_t count = 0;
      for (const TSClass_MeasurementDataType* dt : tree) {
        const TSClass_MeasurementDataType* target = there->FindDataType(dt->Descriptor());
        if (!target) continue;  // a sub data type the destination lacks
        read.emplace_back(target, MesDataReadSamples(db, *dt, source));
        for (MesDataSample& s : read.back().second.items) {
          MesDataTransformTimeStamp(s.reg, dt->INFO_UseTimeStamp(), target->INFO_UseTimeStamp());
          MesDataTransformTimeStamp(s.ident, dt->INFO_UseTimeStamp(), target->INFO_UseTimeStamp());
        }
        count += read.back().second.items.size();
      }
      if (count == 0) continue;
      if (!destination.DatabaseStructures()->TableStructureByDescriptor(u"MESREG"))
        throw EStavixError::CreateStr(u"The sample register of the database is not known.");
      MEASUREMENTS_DataTypeCheckMESREGExtension(destination, *to);
      // new sample ids, taken in this transaction under the register lock, and
      // the parents mapped to them
      int32_t next = MEASUREMENTS_GetNewSMPID(destination);
      std::map<String, String> newID;
      for (auto& [target, samples] : read)
        for (MesDataSample& s : samples.items) newID[s.smpID] = IntToStr(next++);
      for (auto& [target, samples] : read)
        for (MesDataSample& s : samples.items) {
          const String* inv = MesDataFind(s.reg, u"INVID");
          const String invID = prefix + (inv && inv->size() >= 10 ? inv->substr(10) : String());
          MesDataReplace(s.reg, u"INVID", invID);
          MesDataReplace(s.reg, u"SMPID", newID[s.smpID]);
          if (const String* parent = MesDataFind(s.reg, u"PARSMPID")) {
            auto it = newID.find(*parent);
            if (it != newID.end())
              MesDataReplace(s.reg, u"PARSMPID", it->second);
            else
              MesDataErase(s.reg, u"PARSMPID");
          }
          // a global id names one sample: inside one database the copy gets its
          // own; a data type that keeps global ids gives one to a sample without
          if (sameDatabase) MesDataErase(s.reg, u"STAVIXGUID");
          if (target->Option_StavixGUID() && !MesDataFind(s.reg, u"STAVIXGUID"))
            MesDataReplace(s.reg, u"STAVIXGUID", Ext_Str::NewGUIDString());
          MesDataErase(s.ident, u"INVID");
          MesDataErase(s.ident, u"SMPID");
        }
      for (auto& [target, samples] : read) MesDataWriteSamples(destination, *target, samples, true);
    }
  });
}

// ================================================================ delete

void MEASUREMENTS_DeleteDataTypeRows(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                     const TSDO_SQLCondition& condition) {
  const TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
  std::vector<String> descriptors;
  dataType.INFO_COMPLEX_GetDescriptors(descriptors);
  for (auto it = descriptors.rbegin(); it != descriptors.rend(); ++it) {
    const TSClass_MeasurementDataType* dt = description ? description->FindDataType(*it) : nullptr;
    if (!dt) continue;
    TSDO_DF_ExecuteCommandSet set;
    for (const char16_t* suffix : MesDataSuffixes(*dt)) {
      const String table = db.SDO_GetPrefixTabName(u"MES_" + dt->Descriptor() + suffix);
      if (db.TableInDBExists(table)) db.DeleteTableData4ECS(table, condition, set);
    }
    if (!set.CommandSet.empty()) db.SDO_ExecuteCommandSet(set);
  }
}

void MEASUREMENTS_DeleteMESREGRows(TPJO_Database& db, const TSDO_SQLCondition& condition) {
  db.DeleteTableData(db.SDO_GetPrefixTabName(u"MES_MESREG"), condition);
}

void MEASUREMENTS_DeleteObject(TPJO_Database& db, const String& objectType, const String& projectID,
                               int32_t objectNr) {
  CheckProjectID(projectID);
  TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
  const TSDO_SQLCondition condition = MesDataInvIDLike(db.GetSQLINVIDJoker(projectID, objectNr));
  db.SDO_InTransaction([&] {
    if (description && db.DatabaseOTD()) {
      std::vector<String> roots;
      description->DATATYPE_ROOT_ObjectTypesDataTypes(*db.DatabaseOTD(), {objectType}, roots);
      for (const String& d : roots)
        if (const TSClass_MeasurementDataType* dt = description->DATATYPE_ROOT_FindDataType(d))
          MEASUREMENTS_DeleteDataTypeRows(db, *dt, condition);
    }
    if (db.TableInDBExists(db.SDO_GetPrefixTabName(u"MES_MESREG"))) MEASUREMENTS_DeleteMESREGRows(db, condition);
  });
}

void MEASUREMENTS_DeleteProject(TPJO_Database& db, const String& projectID) {
  CheckProjectID(projectID);
  const TSDO_SQLCondition condition = MesDataInvIDLike(projectID + db.DatabaseDefs().FMultiJoker);
  db.SDO_InTransaction([&] {
    if (TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db)) {
      TSClass_MeasurementDataTypes& roots = *description->GetDataTypes();
      for (int i = 0; i < roots.Count(); ++i) MEASUREMENTS_DeleteDataTypeRows(db, *roots.DataType(i), condition);
    }
    if (db.TableInDBExists(db.SDO_GetPrefixTabName(u"MES_MESREG"))) MEASUREMENTS_DeleteMESREGRows(db, condition);
  });
}

// ================================================================ conversion

bool MEASUREMENTS_ConvertDataModel(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                   TMESDataModelConversion direction) {
  const bool toLDM = direction == TMESDataModelConversion::mdmc_toLDM;
  if (dataType.Option_LDM() == toLDM) return false;
  TSClass_MeasurementDescription& description = MesDataNeedINV(db);
  auto toForm = [&](TSClass_MeasurementDataType& dt) {
    if (toLDM)
      dt.TABLE_SetLDM();
    else
      dt.TABLE_SetSDM();
  };
  if (!toLDM) {
    auto target = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
    target->AssignClass(&dataType);
    toForm(*target);
    auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    target->FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*defs, TDataTypeTableType::dttt_tab01);
    bool fits = true;
    try {
      db.SDO_InTransaction([&] {
        db.CreateTestTableInDB(*defs, db.SDO_GetPrefixTabName(u"MES_" + target->INFO_TableTab01()), true);
      });
    } catch (const std::exception&) {
      fits = false;
    }
    if (!fits) {
      MessageDlgResFmt(7985, {target->GetDisplayNameUILocalized()}, 6255, TMsgDlgType::mtError);
      return false;
    }
  }
  // the data type in its old form, for dropping its tables
  auto old = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
  StavixPtr<TSClass_MeasurementDataType> copy;
  try {
    db.SDO_InTransaction([&] {
      // the long form names each value row by its parameter id: every parameter needs its own
      if (toLDM && !dataType.MESPARAM_DATATYPE_CheckParamIDs(description.COMPLEX_PARAMID_GetLast()))
        MEASUREMENTS_MESSTRS(db, TExeCmdAction::tecmd_update, dataType);
      old->AssignClass(&dataType);
      copy = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
      copy->AssignClass(&dataType);
      toForm(*copy);
      MesDataSamples samples = MesDataReadSamples(db, dataType, TSDO_SQLCondition());
      MEASUREMENTS_CreateDataTypeTables(db, *copy);
      MesDataWriteSamples(db, *copy, samples, false);
      MEASUREMENTS_DATTYPES(db, TExeCmdAction::tecmd_update, *copy);
    });
  } catch (const std::exception& e) {
    // the transaction took the new tables back: so does the cache
    if (copy)
      for (const char16_t* suffix : MesDataSuffixes(*copy))
        db.DatabaseStructures()->DeleteTableStructure(copy->Descriptor() + suffix);
    MEASUREMENTS_RemoveInvalidDataTypeStructures(db);
    ReRaiseAddMessage(e, 6046);
  }
  // the new form is committed with the data: the old tables go now
  toForm(dataType);
  try {
    db.SDO_InTransaction([&] { MEASUREMENTS_DropDataTypeTables(db, *old); });
  } catch (const std::exception&) {
    // the data are safe in the new tables: old tables left behind hold
    // nothing the data type reads any more (a later conversion back into
    // their form fails on them and changes nothing)
    MEASUREMENTS_RemoveInvalidDataTypeStructures(db);
    return true;
  }
  MEASUREMENTS_RemoveInvalidDataTypeStructures(db);
  return true;
}

// ================================================================ hooks

void RegisterMeasurementDataServices() {
  TPJO_Database::PRJMAN_Services().DeleteProjectMeasurements = [](TPJO_Database& db, const String& projectID) {
    MEASUREMENTS_DeleteProject(db, projectID);
  };
  ObjectCopyServices().CopyMeasurements = [](TPJO_Database& source, TPJO_Database& destination,
                                              const String& objectType, int32_t destinationLocationID,
                                              int32_t sourceLocationID, const String& destinationProjectID,
                                              const String& sourceProjectID) {
    MEASUREMENTS_CopyObject(source, destination, objectType, destinationLocationID, sourceLocationID,
                            destinationProjectID, sourceProjectID);
  };
  ObjectCopyServices().DeleteMeasurements = [](TPJO_Database& db, const String& objectType, const String& projectID,
                                                int32_t locationID) {
    MEASUREMENTS_DeleteObject(db, objectType, projectID, locationID);
  };
}

}  // namespace stavix
