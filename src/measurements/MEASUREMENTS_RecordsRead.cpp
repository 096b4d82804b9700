// Reading measurement records: the register rows of a list of ids in
// chunks, the values of the short or long model in one read set per chunk,
// sorting and the order of the ids; and the register information of
// time-line displays.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/EStavixError.h"
#include "core/TS_Collections.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

bool MesRdHas(TMESLoadOptionWord options, uint16_t bit) { return (options & bit) != 0; }

// "!" escapes the wildcards of a LIKE pattern (and itself, and the bracket
// that some databases read as a character class).
String MesRdLikeLiteral(const String& text) {
  // The caller appends its own "%" after this text, so that one stays the sole wildcard. "A_5%"
  // becomes "A!_5!%", which matches those four characters literally. The escape sign here and the
  // ESCAPE clause in MEASUREMENTS_MESREGClause must stay the same character.
  String out;
  for (char16_t c : text) {
    if (c == u'!' || c == u'%' || c == u'_' || c == u'[') out += u'!';
    out += c;
  }
  return out;
}

// The text of a range value for a date or time-stamp column: a date column
// holds whole days, so day d lies in [start, end) exactly when d lies in
// [ceil(start), ceil(end)).
void MesRdSetRangeValue(TSDO_DF_DataRecord& record, int32_t position, const TSDO_DF_FldEntry& entry, double value) {
  // A time stamp is bound unchanged. For a date column, a start of 100.25 is bound as day 101,
  // because day 100 began before it. Subtracting 1e-9 first keeps rounding noise from pushing a
  // bound such as 103.0000000001 on to day 104.
  if (entry.FldType == TStavixFieldType::stavft_TimeStamp)
    record.SetTimeStamp(position, value);
  else
    record.SetDateValue(position, std::ceil(value - 1e-9));
}

// A read command over the listed fields (names checked by the statement
// builder of the database layer) of one table, with a condition whose
// values are bound and, with a range, "((SMPDATE>=:P<start>) AND
// (SMPDATE<:P<end>))" where the end is an appended copy of SMPDATE.
struct MesRdRange {
  // While this is false, start and end are ignored and the read has no date restriction.
  bool active = false;
  double start = 0;
  double end = 0;
};

// The returned command belongs to the set. Callers run SDO_ReadCommandSet and then take the rows
// from the command's DataRecords while the set is still in scope.
TSDO_DF_ReadCommand* MesRdAddCommand(TPJO_Database& db, TSDO_DF_ReadCommandSet& set, const String& tableName,
                                     const TSDO_DF_TabDef& fields, TSDO_SQLCondition condition, const String& orderBy,
                                     const MesRdRange& range) {
  TSDO_DF_ReadCommand* cmd = set.Add();
  cmd->TabDef.Assign(fields);
  cmd->RecIDField = -1;
  // The column count is fixed before a second SMPDATE is appended below, so that the extra entry
  // defines a parameter and not a result column.
  cmd->ReadColumns = fields.Count();
  String list;
  for (int i = 0; i < fields.Count(); ++i) list += (i ? u"," : u"") + fields[i]->FldName;
  int32_t start = -1;
  int32_t end = -1;
  if (range.active) {
    // A field list without SMPDATE leaves both positions at -1, and the table is then read without
    // a date restriction even though a range is active.
    for (int i = 0; i < fields.Count() && start < 0; ++i)
      if (SameText(fields[i]->FldName, u"SMPDATE")) start = i;
    if (start >= 0) {
      const TSDO_DF_FldEntry& date = *fields[start];
      cmd->TabDef.Add(date.FldName, date.FldType, date.FldLen);
      end = cmd->TabDef.Count() - 1;
      // With 8 fields and SMPDATE at position 4, the copy lands at position 8 and the text names
      // :P4 and :P8. The text begins with AND, so a range needs a condition that is not empty, and
      // it must be added before the condition is rendered.
      condition.Text(u" AND ((SMPDATE>=:P" + IntToStr(start) + u") AND (SMPDATE<:P" + IntToStr(end) + u"))");
    }
  }
  cmd->SQLCmd.SQLCmd = db.SDO_CreateSimpleSelect(tableName, false, list, condition.Render(), orderBy);
  // The parameter record goes into the same DataRecords list from which the rows are taken after
  // the read, so the values have to be bound before the set is executed.
  if (condition.ParamCount() > 0 || end >= 0) {
    TSDO_DF_DataRecord* params = cmd->DataRecords.Add();
    condition.AssignParams(*params);
    if (end >= 0) {
      MesRdSetRangeValue(*params, start, *cmd->TabDef[start], range.start);
      MesRdSetRangeValue(*params, end, *cmd->TabDef[end], range.end);
    }
  }
  return cmd;
}

// The fields of a cached structure as a table definition; SMPDATE becomes
// a time stamp for a data type that uses time stamps (the cache stays).
bool MesRdStructureFields(const TPJO_Database& db, const String& cacheName, const TSClass_MeasurementDataType& dt,
                          TSDO_DF_TabDef& fields) {
  // False means that the structure cache has no such table. Callers then skip the read instead of
  // raising an error.
  const TSClass_TableStructure* s = db.DatabaseStructures()->TableStructureByDescriptor(cacheName);
  if (!s) return false;
  s->FieldDefs()->AssignToDFTabDef(fields);
  // The changed type also decides in MesRdSetRangeValue whether a range bound is used to the exact
  // time or rounded up to a whole day.
  if (dt.INFO_UseTimeStamp())
    if (TSDO_DF_FldEntry* date = fields.FindField(u"SMPDATE")) date->FldType = TStavixFieldType::stavft_TimeStamp;
  return true;
}

// A null load information or a load mode other than dtlm_timerange gives an inactive range.
MesRdRange MesRdRangeOf(const TMESLoadInformation* info) {
  MesRdRange r;
  if (info && info->LoadMode == TDataTypeLoadMode::dtlm_timerange) {
    r.active = true;
    r.start = info->LoadStart;
    r.end = info->LoadEnd;
  }
  return r;
}

// Value tables are asked for as descriptor plus suffix, so a descriptor "GW" with "TAB01" leads to
// "MES_GWTAB01" before the database's own prefixing.
String MesRdTable(const TPJO_Database& db, const String& cacheName) { return db.SDO_GetPrefixTabName(u"MES_" + cacheName); }

// The data type of the same descriptor in the system library's description.
const TSClass_MeasurementDataType* MesRdLibraryDataType(const TSClass_MeasurementDataType& dt) {
  // Null when there is no system description or it lacks the descriptor. Callers then use the
  // default order.
  const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription();
  return system ? system->FindDataType(dt.Descriptor()) : nullptr;
}

// The field name inside the brackets of a sort definition.
String MesRdSortFieldName(const String& sortDefinition) {
  // "A[DEPTH]" has its brackets at 1 and 7 and gives the 5 characters "DEPTH". The closing bracket
  // is searched from the opening one onward. Missing or empty brackets give an empty name, which
  // MesRdSort takes as no sort field.
  const size_t open = sortDefinition.find(u'[');
  const size_t close = sortDefinition.find(u']', open == String::npos ? 0 : open);
  if (open == String::npos || close == String::npos || close <= open + 1) return String();
  return sortDefinition.substr(open + 1, close - open - 1);
}

// 250 ids give chunks of 100, 100 and 50. An empty list gives no chunk at all, which is why the
// loads of all samples supply one empty chunk themselves.
std::vector<std::vector<String>> MesRdChunks(const std::vector<String>& ids) {
  std::vector<std::vector<String>> chunks;
  for (size_t i = 0; i < ids.size(); i += kMESLoadChunk)
    chunks.emplace_back(ids.begin() + long(i), ids.begin() + long(std::min(ids.size(), i + kMESLoadChunk)));
  return chunks;
}

// The function object is tested before the call because calling an empty std::function throws.
bool MesRdCancelled(const TMESCancel& cancel) { return cancel && cancel(); }

// The records move into the order of the ids: for each id the records whose
// field equals it exactly, in their order; records of no listed id are freed.
void MesRdReorder(TSClass_Table& table, int field, const std::vector<String>& ids, const TMESCancel& cancel) {
  TSClass_TableData& data = *table.TableData();
  std::map<String, std::vector<TSClass_Record*>> byID;
  // The groups are filled in table order, so a sort done beforehand survives inside each id.
  for (int i = 0; i < data.Count(); ++i) byID[data.Record(i)->GetValue(field)].push_back(data.Record(i));
  std::vector<TSClass_Record*> order;
  order.reserve(size_t(data.Count()));
  for (const String& id : ids) {
    // Nothing has been moved yet at this point, so leaving here keeps the table intact. The caller
    // polls the cancel again and empties it.
    if (MesRdCancelled(cancel)) return;
    auto it = byID.find(id);
    if (it == byID.end()) continue;
    order.insert(order.end(), it->second.begin(), it->second.end());
    // Erasing the group makes a repeated id in the list find nothing the second time. Otherwise
    // the same record would be inserted twice and later freed twice.
    byID.erase(it);
  }
  // Records up to this count belong to listed ids. With 5 records of which 3 are listed, the other
  // two are put back at positions 3 and 4 and then freed from the end.
  const int kept = int(order.size());
  for (auto& [id, records] : byID) order.insert(order.end(), records.begin(), records.end());
  // This must detach the records without freeing them, since the same pointers are inserted again
  // right after.
  data.DeleteAll();
  for (TSClass_Record* r : order) data.Insert(r);
  while (data.Count() > kept) data.AtFree(data.Count() - 1);
}

}  // namespace

// ================================================================ register

TSDO_SQLCondition MEASUREMENTS_MESREGClause(const std::vector<String>& ids, const String& dataTypeDescriptor,
                                            TMESLoadOptionWord options) {
  TSDO_SQLCondition c;
  const bool all = MesRdHas(options, TMESLoad::mlopt_AllSamples);
  // An empty condition here means that there is nothing to look for, not that everything matches.
  // MEASUREMENTS_LoadMESREGInfo skips a chunk on it.
  if (ids.empty() && !all) return c;
  TSDO_SQLCondition idPart;
  // The options are tested in order of precedence: all samples first, then the prefix, then sample
  // ids. Inventory ids are the default.
  if (all) {
    // no id restriction
  } else if (MesRdHas(options, TMESLoad::mlopt_INVIDPrefix)) {
    if (ids.size() > 1) throw EStavixError::CreateStr(u"Internal Error: 514B/150212");
    idPart.Text(u"INVID LIKE ").Value(MesRdLikeLiteral(ids.front()) + u"%").Text(u" ESCAPE '!'");
  } else if (MesRdHas(options, TMESLoad::mlopt_LoadSMPIds)) {
    idPart = TSClass_MeasurementDescription::SQL_GetConditionSMPIDList(ids);
  } else {
    idPart = TSClass_MeasurementDescription::SQL_GetConditionINVIDList(ids);
  }
  // The register is shared by the data types, so the descriptor is part of the condition even when
  // all samples are asked for.
  c.Text(u"(DAT_TYPE = ").Value(dataTypeDescriptor).Text(u")");
  // The brackets keep alternatives inside the id condition from reaching past the data type
  // restriction.
  if (!idPart.Empty()) c.Text(u" AND (").Append(idPart).Text(u")");
  return c;
}

void MEASUREMENTS_LoadMESREG(TPJO_Database& db, const std::vector<String>& ids,
                             const TSClass_MeasurementDataType& dataType, const TMESLoadInformation* loadInfo,
                             TMESLoadOptionWord options, TStavixSortedIDIndexCollection& idIndex, TSClass_Table& table,
                             const TMESCancel& cancel) {
  const bool all = MesRdHas(options, TMESLoad::mlopt_AllSamples);
  if (ids.empty() && !all) return;
  // The clause sees one chunk at a time and comes after the structure lookup. Checking here raises
  // the error before anything is read and on the full list.
  if (MesRdHas(options, TMESLoad::mlopt_INVIDPrefix) && ids.size() > 1)
    throw EStavixError::CreateStr(u"Internal Error: 514B/150212");
  TSDO_DF_TabDef fields;
  if (!MesRdStructureFields(db, u"MESREG", dataType, fields)) return;
  const bool timeStamp = dataType.INFO_UseTimeStamp();
  // With time stamps SMPDATE carries the time of day as well, so SMPTIME is not needed as a
  // further key.
  String order = timeStamp ? u"INVID,SMPDATE" : u"INVID,SMPDATE,SMPTIME";
  // The descending order is used here only if the library names no sort field. When it does name
  // one, MesRdSort applies the direction later.
  const TSClass_MeasurementDataType* library = MesRdLibraryDataType(dataType);
  if (library && library->SortField().empty() && library->SortFieldDown())
    order = timeStamp ? u"INVID,SMPDATE DESC" : u"INVID,SMPDATE DESC,SMPTIME DESC";
  // register column -> record field
  struct Map {
    int column;
    int field;
  };
  std::vector<Map> maps;
  // The pairs give the register column and its fixed record field. A column that the cached
  // structure lacks is left out, and its field stays unset.
  for (auto [name, field] : {std::pair{u"SMPID", 2}, {u"INVID", 0}, {u"SMPNAME", 3}, {u"SMPDATE", 4},
                             {u"SMPTIME", 5}, {u"INV_TYPE", 1}}) {
    for (int i = 0; i < fields.Count(); ++i)
      if (SameText(fields[i]->FldName, name)) maps.push_back({i, field});
  }
  // These two columns are found by positions kept in the database object. A negative or too large
  // position means the register is read without them.
  if (db.FMESREGField_PARSMPID >= 0 && db.FMESREGField_PARSMPID < fields.Count())
    maps.push_back({db.FMESREGField_PARSMPID, 6});
  if (db.FMESREGField_STAVIXGUID >= 0 && db.FMESREGField_STAVIXGUID < fields.Count())
    maps.push_back({db.FMESREGField_STAVIXGUID, 7});
  int smpColumn = 0;
  for (int i = 0; i < fields.Count(); ++i)
    if (SameText(fields[i]->FldName, u"SMPID")) smpColumn = i;

  const String reg = MesRdTable(db, u"MESREG");
  const MesRdRange range = MesRdRangeOf(loadInfo);
  // For all samples the single empty chunk makes the loop run once, with the data type as the only
  // restriction.
  const std::vector<std::vector<String>> chunks = all ? std::vector<std::vector<String>>{{}} : MesRdChunks(ids);
  // Numbering continues after records already in the table. With 5 records present, the first new
  // row is paired with number 5.
  int32_t recordNumber = table.RecordCount();
  bool cancelled = false;
  for (const std::vector<String>& chunk : chunks) {
    TSDO_DF_ReadCommandSet set;
    TSDO_DF_ReadCommand* cmd = MesRdAddCommand(
        db, set, reg, fields, MEASUREMENTS_MESREGClause(chunk, dataType.Descriptor(), options), order, range);
    db.SDO_ReadCommandSet(set);
    for (int r = 0; r < cmd->DataRecords.Count() && !cancelled; ++r) {
      const TSDO_DF_DataRecord& row = *cmd->DataRecords[r];
      TSClass_Record* record = table.AppendRecord();
      for (const Map& m : maps)
        if (const String* v = row.FindValue(m.column)) record->SetValue(m.field, *v);
      // The number must equal the record's position in the table, because the value load finds its
      // target record through it. The table may therefore not be sorted or reordered until the
      // values are in.
      idIndex.Insert(new TStavixIDIndexItem(row.GetIntValue(smpColumn), recordNumber++));
      cancelled = MesRdCancelled(cancel);
    }
    // The progress of the chunks (messages 2385 and 1707) has no display in the service.
    if (cancelled || MesRdCancelled(cancel)) {
      cancelled = true;
      break;
    }
  }
  // This also removes records that were in the table before the call. The id index keeps its
  // entries, which no longer point at records, so the caller must not go on to load values.
  if (cancelled) table.TableData()->ClearRecords();
}

void MEASUREMENTS_LoadMESREG(TPJO_Database& db, const String& id, const TSClass_MeasurementDataType& dataType,
                             const TMESLoadInformation* loadInfo, TMESLoadOptionWord options, TSClass_Table& table,
                             const TMESCancel& cancel) {
  // The index is discarded, so this form suits callers that need the register fields but no
  // values.
  TStavixSortedIDIndexCollection idIndex;
  MEASUREMENTS_LoadMESREG(db, std::vector<String>{id}, dataType, loadInfo, options, idIndex, table, cancel);
}

// ================================================================ values

namespace {

// One value table of a load: its read command and column map.
struct MesRdValueRead {
  // The reads are kept outside the chunk loop, so structures and column maps are worked out once
  // and reused for each chunk.
  String suffix;
  TSDO_DF_TabDef fields;
  TMesValueExtensionItems columns;
  bool cached = false;
};

// Loads the values of the ids into the records of the table; false when cancelled.
bool MesRdLoadValues(TPJO_Database& db, const std::vector<String>& ids, const TSClass_MeasurementDataType& dt,
                     const TMESLoadInformation* loadInfo, TMESLoadOptionWord options,
                     const TStavixSortedIDIndexCollection& idIndex, TSClass_Table& table, const TMESCancel& cancel) {
  // This happens when a pattern load finds only records without an inventory id. There are no
  // values to look up, and the load still counts as complete.
  if (ids.empty()) return true;
  const bool ldm = dt.Option_LDM();
  const bool ext = MesRdHas(options, TMESLoad::mlopt_LoadExtMesVal);
  const bool bySample = MesRdHas(options, TMESLoad::mlopt_LoadSMPIds);
  std::vector<MesRdValueRead> reads;
  // The long model spreads values over three tables. The short model needs TAB01 alone unless
  // value attributes are asked for, which adds TAB02.
  for (const char16_t* suffix :
       ldm ? std::vector<const char16_t*>{u"VAL01", u"TXT01", u"DAT01"}
           : ext ? std::vector<const char16_t*>{u"TAB01", u"TAB02"} : std::vector<const char16_t*>{u"TAB01"}) {
    MesRdValueRead r;
    r.suffix = suffix;
    r.cached = MesRdStructureFields(db, dt.Descriptor() + suffix, dt, r.fields);
    if (r.cached && r.suffix != u"TAB01")
      MEASUREMENTS_PrepareValueColumns(*db.DatabaseStructures()->TableStructureByDescriptor(dt.Descriptor() + suffix),
                                       r.columns);
    reads.push_back(std::move(r));
  }
  // The tables other than TAB01 are assigned through parameter ids, so this map leads from the id
  // to the record field that takes the value.
  std::vector<std::pair<uint32_t, int>> paramIDs;
  dt.FIELDDEFS_GetParamIDMap(paramIDs);
  TStavixSortedIDIndexCollection paramMap;
  for (auto [id, field] : paramIDs) paramMap.Insert(new TStavixIDIndexItem(int32_t(id), field));

  const MesRdRange range = MesRdRangeOf(loadInfo);
  for (const std::vector<String>& chunk : MesRdChunks(ids)) {
    if (MesRdCancelled(cancel)) return false;
    // For a prefix load the ids arriving here are already the full inventory ids found in the
    // register, so an exact list condition is enough.
    const TSDO_SQLCondition idCondition = bySample ? TSClass_MeasurementDescription::SQL_GetConditionSMPIDList(chunk)
                                                   : TSClass_MeasurementDescription::SQL_GetConditionINVIDList(chunk);
    TSDO_SQLCondition condition;
    // Without the brackets, the date range appended later could bind to just the last part of the
    // id condition.
    condition.Text(u"(").Append(idCondition).Text(u")");
    TSDO_DF_ReadCommandSet set;
    std::vector<TSDO_DF_ReadCommand*> commands;
    for (const MesRdValueRead& r : reads) {
      if (!r.cached) {
        // The null entry keeps the commands at the same positions as the reads, which the
        // assignment loop below relies on.
        commands.push_back(nullptr);
        continue;
      }
      const bool tab01 = r.suffix == u"TAB01";
      // The date range goes to TAB01 alone. The other tables are read for the ids whatever the
      // date, while the id index holds just the samples that the register load kept.
      commands.push_back(MesRdAddCommand(db, set, MesRdTable(db, dt.Descriptor() + r.suffix), r.fields, condition,
                                         tab01 ? String() : String(u"SMPID"), tab01 ? range : MesRdRange{}));
    }
    db.SDO_ReadCommandSet(set);
    if (MesRdCancelled(cancel)) return false;
    for (size_t k = 0; k < reads.size(); ++k) {
      if (!commands[k]) continue;
      if (reads[k].suffix == u"TAB01") {
        table.TableData()->AssignDataFromSDOSDMDataTable(commands[k]->DataRecords, idIndex);
      } else {
        int found = 0;
        table.TableData()->AssignDataFromSDOLDMDataTable(commands[k]->DataRecords, idIndex, found, ext, reads[k].columns,
                                                         paramMap);
      }
    }
    // The progress of the records (messages 6260 and 3293) has no display in the service.
  }
  // A cancel raised while the last chunk was being assigned still makes the whole load count as
  // cancelled.
  return !MesRdCancelled(cancel);
}

void MesRdSort(const TSClass_MeasurementDataType& dt, TSClass_Table& table) {
  // The offset field has precedence and sorts ascending. The library's sort field, with its
  // direction, is used only when the data type has no offset field.
  int field = dt.MESPARAM_DATTYPE_GetOffsetFieldIndex();
  bool down = false;
  if (field < 0) {
    const TSClass_MeasurementDataType* library = MesRdLibraryDataType(dt);
    const String name = library ? MesRdSortFieldName(library->SortField()) : String();
    if (!name.empty()) {
      // The name is looked up in the loaded table because its field list need not match the
      // library's. An unknown name gives no valid index, and the register order stays.
      field = table.FieldDefs()->FindFieldIndex(name);
      down = library->SortFieldDown();
    }
  }
  if (field < 0 || field >= table.FieldDefs()->Count()) return;
  // a stable sort: records of equal value keep the order of the register
  const String type = table.FieldDefs()->Field(field)->Field_Type();
  TSortTableData compare;
  compare.SortFieldNr = field;
  // The comparison goes by the first letter of the field type, in upper case. A field without a
  // type is compared as 'C'.
  compare.SortFieldType = type.empty() ? u'C' : UpCaseAscii(type[0]);
  TSClass_TableData& data = *table.TableData();
  std::vector<TSClass_Record*> order;
  for (int i = 0; i < data.Count(); ++i) order.push_back(data.Record(i));
  // Descending order tests c > 0 and does not negate the ascending result. Equal records must
  // compare false both ways, or the sort would lose its stability and its valid ordering.
  std::stable_sort(order.begin(), order.end(), [&](const TSClass_Record* a, const TSClass_Record* b) {
    const int c = compare.Compare(a, b);
    return down ? c > 0 : c < 0;
  });
  data.DeleteAll();
  for (TSClass_Record* r : order) data.Insert(r);
}

}  // namespace

bool MEASUREMENTS_LoadDataType(TPJO_Database& db, const std::vector<String>& ids,
                               const TSClass_MeasurementDataType& dataType, TSDO_DF_DataSource* dataSource,
                               const TMESLoadInformation* loadInfo, uint16_t captionID, TMESLoadOptionWord options,
                               TSClass_Table& table, const TMESCancel& cancel) {
  (void)captionID;  // the caption of the progress, which has no display in the service
  const bool all = MesRdHas(options, TMESLoad::mlopt_AllSamples);
  // An empty list is a successful load of nothing and leaves the table untouched, including its
  // field list and description.
  if (ids.empty() && !all) return true;
  MEASUREMENTS_CheckDataTypeStructures(db, dataType);
  // A field list brought by the caller is kept, so it must already have the fixed fields 0 to 7 in
  // their places.
  if (table.FieldDefs()->Count() == 0)
    dataType.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*table.FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
  TSClass_TableDescription& description = *table.TableStructure()->Description();
  description.SetDisplayNameCLDefault(dataType.DisplayNameCLDefault());
  description.SetTab_Desc(dataType.Descriptor());
  description.SetTab_Type(kMeasurementValueTableKind);

  // In this mode the ids are taken as inventory ids. Without a data source the call does nothing
  // and returns true, and an empty condition opens the whole table.
  if (MesRdHas(options, TMESLoad::mlopt_DBDataSource)) {
    if (!dataSource) return true;
    TSDO_SQLCondition statement(u"SELECT * FROM " + db.SDO_GetOwnerTabName(MesRdTable(db, dataType.INFO_TableTab01())));
    const TSDO_SQLCondition condition = TSClass_MeasurementDescription::SQL_GetConditionINVIDList(ids);
    if (!condition.Empty()) statement.Text(u" WHERE ").Append(condition);
    dataSource->SQL = statement.Render();
    // The parameters are reset so that values of an earlier statement cannot remain beside the new
    // ones.
    dataSource->SQLParams = TSDO_DF_DataRecord();
    statement.AssignParams(dataSource->SQLParams);
    db.SDO_OpenDataSource(*dataSource);
    return true;
  }

  const bool pattern = all || MesRdHas(options, TMESLoad::mlopt_INVIDPrefix);
  TStavixSortedIDIndexCollection idIndex;
  MEASUREMENTS_LoadMESREG(db, ids, dataType, loadInfo, options, idIndex, table, cancel);
  // The register load returns no result, so the cancel is polled again before its index is used.
  if (MesRdCancelled(cancel)) {
    table.TableData()->ClearRecords();
    return false;
  }
  if (table.RecordCount() == 0) return true;
  const int idField = MesRdHas(options, TMESLoad::mlopt_LoadSMPIds) ? 2 : 0;
  std::vector<String> valueIDs;
  // the order of the records after sorting: by the ids, for a pattern the
  // ids found in register order (a record without id keeps its place last)
  std::vector<String> orderIDs;
  // Inventory ids A, A, B and one empty give the value ids A, B and the order ids A, B and empty.
  // The empty entry is needed because MesRdReorder frees records whose id is not listed.
  if (pattern) {
    std::set<String> seen;
    bool withoutID = false;
    for (int i = 0; i < table.RecordCount(); ++i) {
      const String v = table.GetRecord(i)->GetValue(idField);
      if (v.empty())
        withoutID = true;
      else if (seen.insert(v).second)
        valueIDs.push_back(v);
    }
    orderIDs = valueIDs;
    if (withoutID) orderIDs.emplace_back();
  } else {
    valueIDs = ids;
    orderIDs = ids;
  }
  // The values go in before sorting because the id index refers to records by their position.
  if (!MesRdLoadValues(db, valueIDs, dataType, loadInfo, options, idIndex, table, cancel)) {
    table.TableData()->ClearRecords();
    return false;
  }
  // Sorting the whole table first and grouping by id afterwards leaves the records of each id
  // sorted among themselves.
  MesRdSort(dataType, table);
  if (orderIDs.size() > 1) MesRdReorder(table, idField, orderIDs, cancel);
  if (MesRdCancelled(cancel)) {
    table.TableData()->ClearRecords();
    return false;
  }
  return true;
}

bool MEASUREMENTS_LoadDataType(TPJO_Database& db, const String& id, const TSClass_MeasurementDataType& dataType,
                               const TMESLoadInformation* loadInfo, uint16_t captionID, TMESLoadOptionWord options,
                               TSClass_Table& table, const TMESCancel& cancel) {
  // No data source is passed, so with mlopt_DBDataSource this form returns true without loading
  // records.
  return MEASUREMENTS_LoadDataType(db, std::vector<String>{id}, dataType, nullptr, loadInfo, captionID, options, table,
                                   cancel);
}

// ================================================================ register information

void MEASUREMENTS_LoadMESREGInfo(TPJO_Database& db, TMESLoadInformation& loadInfo,
                                 const TSClass_MeasurementDataType& dataType, TMESLoadOptionWord options) {
  TSDO_DF_TabDef regFields;
  if (!MesRdStructureFields(db, u"MESREG", dataType, regFields)) return;
  const TSDO_DF_FldEntry* date = regFields.FindField(u"SMPDATE");
  if (!date) return;
  const bool timeStamp = dataType.INFO_UseTimeStamp();
  const String reg = MesRdTable(db, u"MESREG");
  // This is the counted interval, which is separate from LoadStart and LoadEnd. Those two play no
  // part in the register information.
  const MesRdRange interval{true, loadInfo.IntervalStart, loadInfo.IntervalEnd};
  const bool all = MesRdHas(options, TMESLoad::mlopt_AllSamples);
  const std::vector<std::vector<String>> chunks =
      all ? std::vector<std::vector<String>>{{}} : MesRdChunks(loadInfo.FIDs);
  // The table is emptied once before the loop, since the chunks add their rows to it one after
  // another.
  if (MesRdHas(options, TMESLoad::mlopt_LoadTimeInterval) && !MesRdHas(options, TMESLoad::mlopt_GetStatParams) &&
      loadInfo.FIntervalTable)
    loadInfo.FIntervalTable->TableData()->ClearRecords();
  for (const std::vector<String>& chunk : chunks) {
    const TSDO_SQLCondition condition = MEASUREMENTS_MESREGClause(chunk, dataType.Descriptor(), options);
    if (condition.Empty()) continue;
    TSDO_DF_ReadCommandSet set;
    TSDO_DF_TabDef fields;
    // Counts are added and dates compared across chunks, starting from what the load information
    // already holds. Chunks of 40 and 7 samples raise SampleCount by 47, and an id listed in two
    // chunks is counted twice. For fresh figures the caller passes a fresh structure.
    if (MesRdHas(options, TMESLoad::mlopt_GetStatParams)) {
      fields.Add(u"SMPIDCNT", TStavixFieldType::stavft_Long, 10);
      fields.Add(u"SMPDATEMIN", date->FldType, date->FldLen);
      fields.Add(u"SMPDATEMAX", date->FldType, date->FldLen);
      TSDO_DF_ReadCommand* cmd = set.Add();
      cmd->TabDef.Assign(fields);
      cmd->RecIDField = -1;
      cmd->ReadColumns = fields.Count();
      cmd->SQLCmd.SQLCmd = db.SDO_CreateSimpleSelect(
          reg, false, u"COUNT(SMPID) AS SMPIDCNT,MIN(SMPDATE) AS SMPDATEMIN,MAX(SMPDATE) AS SMPDATEMAX",
          condition.Render(), String());
      condition.AssignParams(*cmd->DataRecords.Add());
      db.SDO_ReadCommandSet(set);
      if (cmd->DataRecords.Count() == 0) continue;
      const TSDO_DF_DataRecord& row = *cmd->DataRecords[0];
      loadInfo.SampleCount += row.GetIntValue(0);
      // a chunk without samples has no dates to contribute
      auto dateOf = [&](int field) { return timeStamp ? row.GetTimeStamp(field) : row.GetDateValue(field); };
      // FirstDate starts at a very large value, so the first real date replaces it: the smaller of
      // 2147483647 and 100 is 100. LastDate works the other way round.
      if (!row.GetStringValue(1).empty()) loadInfo.FirstDate = std::min(loadInfo.FirstDate, dateOf(1));
      if (!row.GetStringValue(2).empty()) loadInfo.LastDate = std::max(loadInfo.LastDate, dateOf(2));
    } else if (MesRdHas(options, TMESLoad::mlopt_LoadTimeInterval)) {
      fields.Add(u"SMPDATE", date->FldType, date->FldLen);
      // The time of day is a separate column only for data types without time stamps.
      if (!timeStamp) fields.Add(u"SMPTIME", TStavixFieldType::stavft_Text, 5);
      TSDO_DF_ReadCommand* cmd = MesRdAddCommand(db, set, reg, fields, condition, String(), interval);
      db.SDO_ReadCommandSet(set);
      if (!loadInfo.FIntervalTable) continue;
      TSClass_Table& out = *loadInfo.FIntervalTable;
      if (out.FieldDefs()->Count() == 0)
        for (int i = 0; i < fields.Count(); ++i)
          out.FieldDefs()->AddFieldDef(fields[i]->FldName, fields[i]->FldType, fields[i]->FldLen);
      out.TableData()->AssignDataFromSDO(cmd->DataRecords, true);
    } else {
      // This branch runs whenever neither of the other two options is set. Entry 0 is the count,
      // while entries 1 and 2 are both SMPDATE and serve to type the parameters :P1 and :P2.
      fields.Add(u"SMPIDCNT", TStavixFieldType::stavft_Long, 10);
      fields.Add(u"SMPDATE", date->FldType, date->FldLen);
      TSDO_DF_ReadCommand* cmd = set.Add();
      cmd->TabDef.Assign(fields);
      cmd->TabDef.Add(u"SMPDATE", date->FldType, date->FldLen);
      cmd->RecIDField = -1;
      // Only the count comes back as a result column, although the definition has three entries.
      cmd->ReadColumns = 1;
      TSDO_SQLCondition counted = condition;
      counted.Text(u" AND (SMPDATE>= :P1) AND (SMPDATE< :P2)");
      cmd->SQLCmd.SQLCmd = db.SDO_CreateSimpleSelect(reg, false, u"COUNT(SMPID) AS SMPIDCNT", counted.Render(), String());
      TSDO_DF_DataRecord& params = *cmd->DataRecords.Add();
      counted.AssignParams(params);
      // On a date column an interval from 100.5 to 102 is bound as 101 and 102, so day 101 is the
      // one counted.
      MesRdSetRangeValue(params, 1, *cmd->TabDef[1], loadInfo.IntervalStart);
      MesRdSetRangeValue(params, 2, *cmd->TabDef[2], loadInfo.IntervalEnd);
      db.SDO_ReadCommandSet(set);
      if (cmd->DataRecords.Count() > 0) loadInfo.IntervalCount += cmd->DataRecords[0]->GetIntValue(0);
    }
  }
}

}  // namespace stavix
