/*
 * Turns the rows of a source table into records of one measurement data type, shows what would
 * become of each row, and writes the accepted ones to the database. BuildImportData does the first
 * part: it matches rows with stored samples, converts values, runs rules and formulas and adds
 * state columns for a preview. ExecuteImportData must follow on the same object and source table,
 * since it works on the importData_, dataType_ and field indexes left by the build. The attached
 * record info says whether a row may be imported, the record state whether it is inserted, updated
 * or left alone.
 */
#include "measurements/TS_SMesImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "core/TS_ValidInfo.h"
#include "core/Variant.h"
#include "database/SDO_DriverUtil.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MesdataData.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Record.h"
#include "model/TS_SMesImportRecordInfo.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

using namespace Ext_Str;

STAVIX_IMPLEMENT_CLASS(TSClass_SMesImport, TS_Stavix)

std::atomic<int>& MesImportLastErrorStage() {
  // One counter for the whole process, created on the first call. Concurrent imports share it, so
  // a value read here may come from another thread's import; being atomic covers single reads and
  // writes, not a sequence of them.
  static std::atomic<int> stage{0};
  return stage;
}

namespace {

using RS = TSMesImportRecordState;
using US = TSMesImportValueUpdateState;
using VS = TSMesImportValueValidState;

// Gives null when the record carries no class data or data of another class. FillImportData
// attaches an info to each record it appends, which is why several methods dereference the result
// without a test.
TSClass_SMesImportRecordInfo* InfoOf(const TSClass_Record& r) {
  return dynamic_cast<TSClass_SMesImportRecordInfo*>(r.RecordClassData());
}

// A record without info counts as not importable. This test looks only at the row's
// classification; whether something is to be written is a second question, answered by the record
// state.
bool ToImport(const TSClass_Record& r) {
  const TSClass_SMesImportRecordInfo* info = InfoOf(r);
  return info && info->StateImport();
}

// Decides which target fields TransferValue parses, scales and compares by value instead of by
// spelling.
bool IsNumeric(TStavixFieldType t) {
  return t == TStavixFieldType::stavft_Small || t == TStavixFieldType::stavft_Long ||
         t == TStavixFieldType::stavft_Double;
}

// Rounds half away from zero to the decimals.
double RoundHalfAway(double v, int decimals) {
  // Scales, rounds and scales back: 1.25 with 1 decimal becomes 12.5, then 13, then 1.3, and -2.5
  // with 0 decimals becomes -3.
  const double p = std::pow(10.0, decimals);
  return std::round(v * p) / p;
}

// The order matters: BuildImportData takes entry 0 for the value state, 1 for the update state and
// 2 for the write state. RestoreImportDataStructure finds the columns to remove by the same names.
const char16_t* const kStateFields[] = {u"MIMPRECVALSTATE", u"MIMPRECUPDSTATE", u"MIMPRECWRISTATE"};

// A time stamp in the text form a loaded sample holds it (DD.MM.YYYY
// hh:mm:ss:zzz), so that the key of a source row ("01.02.2020 12:30") meets
// the key of the sample stored at that time; a text that is no time stamp
// stays as it is.
String TimeStampKeyText(const String& text) {
  // A blank text goes back untouched and does not reach the parser.
  if (Trim(text).empty()) return text;
  try {
    return DateTimeToDMYStr(DMYStrToDateTime(Trim(text)));
  } catch (const EConvertError&) {
    return text;
  }
}

}  // namespace

void TSClass_SMesImport::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SMesImportDataSource>(1);
  InitStavixClass<TSClass_SMesImportMesPointLink>(2);
  InitStavixClass<TSClass_SMesImportParameterLink>(3);
  InitStavixClass<TSClass_SMesImportOptions>(4);
  InitProperty<TS_PropertyString>(5);
}

// existing_ is not created here. LoadExistingSamples makes it when a search needs it, so null
// means that no stored samples have been read.
void TSClass_SMesImport::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  mesdataData_ = TS_Stavix::CreateRoot<TSClass_MesdataData>();
  importData_ = TS_Stavix::CreateRoot<TSClass_Table>();
  searchIndex_ = TS_Stavix::CreateRoot<TSClass_StringSearchIDs>();
}

void TSClass_SMesImport::FreeRuntimeFields() {
  // The members go before the inherited part, in the reverse of the order in which they were made.
  existing_.reset();
  searchIndex_.reset();
  importData_.reset();
  mesdataData_.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_SMesImport::GetUserClassName() const { return GetMessage(3219); }

// Null when there is no database, no measurement description or no data type of the linked name.
// BuildImportData then stops with an empty table.
const TSClass_MeasurementDataType* TSClass_SMesImport::FindDataType() const {
  if (!database_) return nullptr;
  const TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(*database_);
  return d ? d->FindDataType(ParameterLink()->DataTypeDesc()) : nullptr;
}

// ============================================================================ building

void TSClass_SMesImport::PrepareImportDataStructure() {
  TSClass_FieldDefs& defs = *importData_->FieldDefs();
  // The data type's full field list is the base of the import table. All renaming and appending
  // below has to be finished before the field indexes are looked up, because the lookups go by
  // name.
  dataType_->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(defs, TDataTypeFieldListType::dtfltp_CompleteTable);
  if (sampleImport_) {
    // the measurement row's INVID becomes INVIDMI; the sample fields follow
    // (the sample's INVID keeps its name and holds the object's INVID, the
    // others are marked with "#")
    if (int i = defs.FindFieldIndex(u"INVID"); i >= 0) defs.Field(i)->SetField_Name(u"INVIDMI");
    const TSClass_FieldDefs& sample = *sampleStructure_->FieldDefs();
    const int first = defs.Count();
    // The sample's fields from index 2 on are appended. If the data type has 10 fields, first is
    // 10, the sample's INVID lands there with its name kept, and the fields from 11 on get the "#"
    // mark. The data type's own INVID has to be renamed before this, or two fields would carry the
    // same name.
    defs.AppendFields(sample, 2, sample.Count() - 1, 0, String());
    for (int i = first + 1; i < defs.Count(); ++i) defs.Field(i)->SetField_Name(u"#" + defs.Field(i)->Field_Name());
  }
  for (int i = 0; i < defs.Count(); ++i) {
    TSClass_FieldDef& f = *defs.Field(i);
    // ValueCount serves as a mark here: 1 for a field that a source column is linked to, 0 for the
    // others. ProtocolRecord reads it again when it counts values per field.
    f.ValueCount = ParameterLink()->HasDataTypeParameter(f.Field_Name()) ? 1 : 0;
  }
  // A field the data type lacks leaves -1. Later renames do not move fields and the state columns
  // are added at the end, so these indexes stay valid until the next build; inserting or removing
  // a field in between would shift them.
  fINVID_ = defs.FindFieldIndex(u"INVID");
  fINVTYPE_ = defs.FindFieldIndex(u"INVTYPE");
  fSMPID_ = defs.FindFieldIndex(u"SMPID");
  fPARSMPID_ = defs.FindFieldIndex(u"PARSMPID");
  fSMPNAME_ = defs.FindFieldIndex(u"SMPNAME");
  fSMPDATE_ = defs.FindFieldIndex(u"SMPDATE");
  fSMPTIME_ = defs.FindFieldIndex(u"SMPTIME");
  fINVIDMI_ = defs.FindFieldIndex(u"INVIDMI");
  fINVZBEG_ = defs.FindFieldIndex(u"#INVZBEG");
  fINVZEND_ = defs.FindFieldIndex(u"#INVZEND");
  fINVNAME_ = defs.FindFieldIndex(u"#INVNAME");
  if (fINVID_ >= 0) {
    defs.Field(fINVID_)->SetField_Long(GetMessage(sampleImport_ ? 2385 : 6681));
    // Marked as supplied even without a linked column, because the INVID comes from the
    // measurement point and not from a parameter link.
    defs.Field(fINVID_)->ValueCount = 1;
  }
  if (fSMPNAME_ >= 0) defs.Field(fSMPNAME_)->SetField_FmtText(u"20");
}

// Undoes the preview form that BuildImportData gives the table at its end: the state columns go,
// the time field gets its name back and the dates their types. It has to run before anything is
// written, so that the records meet the data type's field names and types again.
void TSClass_SMesImport::RestoreImportDataStructure() {
  std::vector<int> remove;
  for (const char16_t* name : kStateFields)
    if (int i = importData_->FieldDefs()->FindFieldIndex(name); i >= 0) remove.push_back(i);
  // (the table takes a new field list here)
  if (!remove.empty()) importData_->RemoveFields(remove);
  if (int t = importData_->FieldDefs()->FindFieldIndex(u"_SMPTIME"); t >= 0)
    importData_->FieldDefs()->Field(t)->SetField_Name(u"SMPTIME");
  // Fetched only now, since RemoveFields may have replaced the field list and a reference taken
  // earlier would point to the old one.
  TSClass_FieldDefs& now = *importData_->FieldDefs();
  // Types are restored by field name, so a field the data type does not know, such as one marked
  // with "#", keeps the text type of the preview.
  for (int i = 0; i < now.Count(); ++i)
    if (const TSClass_FieldDef* original = dataType_->FIELDDEFS_DATTYPE_FindFieldDef(now.Field(i)->Field_Name()))
      if (original->FieldTypeType() == TStavixFieldType::stavft_Date ||
          original->FieldTypeType() == TStavixFieldType::stavft_TimeStamp)
        now.Field(i)->SetField_Type(original->Field_Type());
  // The three columns no longer exist, so their indexes must not be used until the next build adds
  // them again.
  fValState_ = fUpdState_ = fWriState_ = -1;
}

// Finds the source columns the chosen search needs. False means that no stored samples are looked
// for: nothing is loaded, and a row with a measurement point is treated as new. The four indexes
// are reset first because the object serves several builds in a row.
bool TSClass_SMesImport::PrepareSearchFields(const TSClass_Table& source) {
  searchDate_ = searchTime_ = searchName_ = searchSmpID_ = -1;
  const TSClass_SMesImportOptionsRecords& o = *Options()->Records();
  if (!o.UpdateRecords()) return false;
  // Goes from a data type field to the source column linked to it; -1 when the field has no link
  // or the source has no such column.
  auto column = [&](const char16_t* field) {
    const String name = ParameterLink()->GetDataSourceFieldName(field);
    return name.empty() ? -1 : source.FieldDefs()->FindFieldIndex(name);
  };
  switch (o.SearchBy()) {
    case TSMesImportRecordSearchBy::smirsb_SmpDate:
      if (dataType_->Option_WithoutDateTime()) return false;
      searchDate_ = column(u"SMPDATE");
      if (searchDate_ < 0) return false;
      // The time column is optional. Only a missing date column makes the search by date
      // impossible.
      searchTime_ = dataType_->Option_WithoutTime() ? -1 : column(u"SMPTIME");
      return true;
    case TSMesImportRecordSearchBy::smirsb_SmpName:
      if (dataType_->Option_WithoutName()) return false;
      searchName_ = column(u"SMPNAME");
      return searchName_ >= 0;
    case TSMesImportRecordSearchBy::smirsb_SmpID:
      searchSmpID_ = column(u"SMPID");
      return searchSmpID_ >= 0;
  }
  return false;
}

// A fixed destination point wins over the row's own link. Otherwise the value in the link column
// is translated by the measurement point links. An empty result means the row has no point and
// ends as smirs_WithoutMesPointLink.
String TSClass_SMesImport::RowINVID(const TSClass_Table& source, int row) const {
  if (!DestinationMesPoint().empty()) return DestinationMesPoint();
  if (linkColumn_ < 0) return String();
  return MesPointLink()->GetINVID(source.GetRecord(row)->GetValue(linkColumn_));
}

// Builds two kinds of key. With withKind it starts with the search kind and LoadExistingSamples
// cuts the value for the register query out of it. Without it the text must equal what
// ExistingSearchKey makes of the stored sample, so the two methods have to be changed together. A
// search by name for INVID "AB" and the cell " B3 " gives "AB B3".
String TSClass_SMesImport::SourceSearchKey(const TSClass_Table& source, int row, const String& invID,
                                           bool withKind) const {
  const TSClass_SMesImportOptionsRecords& o = *Options()->Records();
  const TSClass_SMesImportOptionsValidation& v = *Options()->Validation();
  const TSClass_Record& r = *source.GetRecord(row);
  String key = withKind ? IntToStr(int(o.SearchBy())) + u" " : String();
  key += invID + u" ";
  switch (o.SearchBy()) {
    case TSMesImportRecordSearchBy::smirsb_SmpName: {
      String name = Trim(r.GetValue(searchName_));
      // The same automatic name that FillImportData later writes into such a row, so importing the
      // source again finds the samples created the first time.
      if (name.empty() && v.UseAutoName()) name = v.AutoName();
      return key + name;
    }
    case TSMesImportRecordSearchBy::smirsb_SmpID:
      return key + Trim(r.GetValue(searchSmpID_));
    case TSMesImportRecordSearchBy::smirsb_SmpDate: break;
  }
  const String text = Trim(r.GetValue(searchDate_));
  const String pattern = DataSource()->DateFormat();
  if (dataType_->INFO_UseTimeStamp()) {
    if (text.empty() && v.UseAutoDate()) return key + DateTimeToDMYStr(v.AutoDate());
    // Only the date part is read by the source's date pattern; the time is put back with its
    // leading blank. "01.02.2020 12:30" is split at position 10 into "01.02.2020" and " 12:30".
    const size_t blank = text.find(u' ');
    String date = DateTextByPattern(blank == String::npos ? text : text.substr(0, blank), pattern);
    if (blank != String::npos) date += text.substr(blank);
    return key + TimeStampKeyText(date);
  }
  String date = text.empty() && v.UseAutoDate() ? DateToDMYStr(v.AutoDate()) : DateTextByPattern(text, pattern);
  // The register is asked for the whole day. If a day holds samples at 08:00 and 12:30, both are
  // loaded, and the key with the time tells them apart afterwards.
  if (withKind) return key + date;
  // Cut to hh:mm, as ExistingSearchKey and TransferValue do. Without the cut "12:30:00" in the
  // source would miss a sample stored as "12:30".
  const String time = searchTime_ >= 0 ? Trim(r.GetValue(searchTime_)).substr(0, 5) : String();
  return key + DMYToSortableDateTime(date, time);
}

// The counterpart of SourceSearchKey without the kind: INVID, a blank, then the searched value in
// the same form. Any difference in spelling would turn an update into a new record.
String TSClass_SMesImport::ExistingSearchKey(const TSClass_Record& r) const {
  const String key = r.GetValue(u"INVID") + u" ";
  switch (Options()->Records()->SearchBy()) {
    case TSMesImportRecordSearchBy::smirsb_SmpName: return key + r.GetValue(u"SMPNAME");
    case TSMesImportRecordSearchBy::smirsb_SmpID: return key + r.GetValue(u"SMPID");
    case TSMesImportRecordSearchBy::smirsb_SmpDate: break;
  }
  if (dataType_->INFO_UseTimeStamp()) return key + TimeStampKeyText(r.GetValue(u"SMPDATE"));
  const String time = dataType_->Option_WithoutTime() ? String() : r.GetValue(u"SMPTIME").substr(0, 5);
  return key + DMYToSortableDateTime(r.GetValue(u"SMPDATE"), time);
}

// Collects the distinct search values of the source, asks the register for the matching sample ids
// and loads those samples into existing_. Both existing_ and searchedKeys_ outlive a build, so a
// repeated preview queries only keys it has not asked for yet. ExecuteImportData empties them.
void TSClass_SMesImport::LoadExistingSamples(const TSClass_Table& source) {
  const TSClass_SMesImportOptionsRecords& o = *Options()->Records();
  const char16_t* field = o.SearchBy() == TSMesImportRecordSearchBy::smirsb_SmpName ? u"SMPNAME"
                          : o.SearchBy() == TSMesImportRecordSearchBy::smirsb_SmpID ? u"SMPID"
                                                                                   : u"SMPDATE";
  const TStavixFieldType fieldType = o.SearchBy() == TSMesImportRecordSearchBy::smirsb_SmpDate
                                         ? TStavixFieldType::stavft_Date
                                     : o.SearchBy() == TSMesImportRecordSearchBy::smirsb_SmpID
                                         ? TStavixFieldType::stavft_Long
                                         : TStavixFieldType::stavft_Text;
  // the keys of the rows: kind, INVID and the value to look for, each once
  std::set<std::pair<String, String>> keys;
  for (int row = 0; row < source.RecordCount(); ++row) {
    if (source.GetRecord(row)->IsEmpty()) continue;
    const String invID = RowINVID(source, row);
    if (invID.empty()) continue;
    // The key is built with its prefix and then stripped of it. With kind 1, INVID "AB" and name
    // "B3" the key is "1 AB B3" and the prefix "1 AB " has 5 characters, which leaves "B3" as the
    // value to query.
    const String key = SourceSearchKey(source, row, invID, true);
    const String prefix = IntToStr(int(o.SearchBy())) + u" " + invID + u" ";
    keys.emplace(invID, key.substr(prefix.size()));
  }
  if (!existing_) {
    existing_ = TS_Stavix::CreateRoot<TSClass_Table>();
    dataType_->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*existing_->FieldDefs(),
                                                       TDataTypeFieldListType::dtfltp_CompleteTable);
  }
  // one bound query per key for the sample ids, then one load of them all
  std::set<String> loaded;
  // Starts with the ids already held from earlier builds, so a sample that several keys or several
  // builds lead to is loaded once.
  for (int i = 0; i < existing_->RecordCount(); ++i) loaded.insert(existing_->GetRecord(i)->GetValue(u"SMPID"));
  std::vector<String> collected;
  const String registerTable = database_->SDO_GetPrefixTabName(u"MES_MESREG");
  for (const auto& [invID, value] : keys) {
    const String searched = IntToStr(int(o.SearchBy())) + u" " + invID + u" " + value;
    // The key is entered before the query, so it is not asked for again even when it finds nothing
    // or its date cannot be read.
    if (!searchedKeys_.insert(searched).second) continue;
    if (value.empty()) continue;
    // a date travels in the ISO form every back end reads as a date (SQLite
    // compares it as the text it stores)
    String bound = value;
    if (fieldType == TStavixFieldType::stavft_Date && dataType_->INFO_UseTimeStamp()) {
      // the register holds the sample's date with its time
      double stamp = 0;
      try {
        stamp = DMYStrToDateTime(value);
      } catch (const EConvertError&) {
        // An unreadable date drops this key from the query, not the row from the import.
        continue;
      }
      bound = SDODriverUtil::FormatISODateTime(stamp, false);
    } else if (fieldType == TStavixFieldType::stavft_Date) {
      if (!IsValidDMYDate(value)) continue;
      bound = SDODriverUtil::FormatISODateTime(DMYStrToDate(value), true);
    }
    TSDO_SQLCondition condition = TSDO_SQLCondition::Compare(u"INVID", u"=", invID);
    condition.And(TSDO_SQLCondition::Compare(field, u"=", bound, fieldType));
    // Limits the hits to the imported data type, so a sample of another type at the same point and
    // date is not taken for a match.
    condition.And(TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dataType_->Descriptor()));
    std::vector<String> ids;
    database_->ReadFieldValues(registerTable, u"SMPID", condition, false, &ids);
    for (const String& id : ids)
      if (loaded.insert(id).second) collected.push_back(id);
  }
  if (collected.empty()) return;
  auto samples = TS_Stavix::CreateRoot<TSClass_Table>();
  // The list holds sample ids here, which mlopt_LoadSMPIds announces; the other loads in this code
  // pass INVIDs without that option. The value extensions come along, because an update may have
  // to keep attributes that are already set.
  MEASUREMENTS_LoadDataType(*database_, collected, *dataType_, nullptr, nullptr, 0,
                            TMESLoad::mlopt_LoadSMPIds | TMESLoad::mlopt_LoadExtMesVal, *samples);
  for (int i = 0; i < samples->RecordCount(); ++i) {
    TSClass_Record& r = *samples->GetRecord(i);
    // Samples under a read-only condition stay out of existing_, so a source row cannot match them
    // and overwrite their values.
    if (mesdataData_->RecordHasReadOnlyCondition(*database_, dataType_, r)) continue;
    existing_->AddRecord(r);
  }
  // The map points into existing_ and is built again on the next lookup. The early return above
  // adds no records, so the old map still holds there.
  existingBySMPID_.clear();
}

// Finds a stored sample by its SMPID, which is field 2 of the records. The map is filled on the
// first lookup, an empty map meaning "not built yet"; if an id occurs twice, the first record
// stays. Null is the normal answer for a new record, which has no stored form.
TSClass_Record* TSClass_SMesImport::ExistingBySMPID(const String& smpID) {
  if (smpID.empty() || !existing_) return nullptr;
  if (existingBySMPID_.empty())
    for (int i = 0; i < existing_->RecordCount(); ++i)
      existingBySMPID_.emplace(existing_->GetRecord(i)->GetValue(2), existing_->GetRecord(i));
  auto it = existingBySMPID_.find(smpID);
  return it == existingBySMPID_.end() ? nullptr : it->second;
}

// The order of the steps is fixed. Stored samples must be there before the rows are filled, the
// handlers before rules and formulas run, and the change protocol comes after the formulas so that
// it works on the final values. The switch to the preview form comes last, because the steps
// before it need the real date types. Each early return leaves an empty import table.
void TSClass_SMesImport::BuildImportData(TPJO_Database& db, const TSClass_Table* importTable,
                                         const TSClass_TableStructure* sampleTableStructure) {
  database_ = &db;
  CountNewRecords = CountUpdateRecords = CountKeepRecords = CountNoImportRecords = 0;
  sampleImport_ = sampleTableStructure != nullptr;
  // Borrowed from the caller for the build only and dropped after CheckSamples. ExecuteImportData
  // gets the structure again as its own argument.
  sampleStructure_ = sampleTableStructure;
  importData_ = TS_Stavix::CreateRoot<TSClass_Table>();
  fValState_ = fUpdState_ = fWriState_ = -1;
  if (!importTable) return;
  dataType_ = FindDataType();
  if (!dataType_) return;
  linkColumn_ = importTable->FieldDefs()->FindFieldIndex(MesPointLink()->LinkField());
  // Without a fixed point and without a link column no row could get an INVID, so there is nothing
  // to build.
  if (DestinationMesPoint().empty() && linkColumn_ < 0) return;
  // "$SI" is exempt from the structure check. A sample import of that type ends after the samples
  // and writes no measurement rows.
  if (!SameText(dataType_->Descriptor(), u"$SI")) MEASUREMENTS_CheckDataTypeStructures(db, *dataType_);
  PrepareImportDataStructure();
  searchPrepared_ = PrepareSearchFields(*importTable);
  // A sample import does not look for stored measurements. Its rows start as new, and CheckSamples
  // then compares them with the sample tables.
  if (!sampleImport_ && searchPrepared_) LoadExistingSamples(*importTable);
  FillImportData(*importTable);
  // The index holds positions in existing_ and is needed only while the rows are filled.
  searchIndex_->FreeAll();
  PrepareEventHandlers();
  if (sampleImport_) CheckSamples();
  sampleStructure_ = nullptr;
  if (!Options()->Validation()->IgnorePlausibilityErrors()) ApplyPlausibility();
  {
    // Lists the fields the check is to pass over: the keys that the import fills itself, and the
    // name, date and time fields that this data type does not use. Otherwise a data type without
    // names could have its empty names reported.
    auto ignore = TS_Stavix::CreateRoot<TSClass_IDList>();
    for (const char16_t* name : {u"INVID", u"INVIDMI", u"INVTYPE", u"SMPID"})
      if (int i = importData_->FieldDefs()->FindFieldIndex(name); i >= 0) ignore->AddID(uint32_t(i));
    if (dataType_->Option_WithoutName() && fSMPNAME_ >= 0) ignore->AddID(uint32_t(fSMPNAME_));
    if (dataType_->Option_WithoutDateTime() && fSMPDATE_ >= 0) ignore->AddID(uint32_t(fSMPDATE_));
    if ((dataType_->Option_WithoutDateTime() || dataType_->Option_WithoutTime()) && fSMPTIME_ >= 0)
      ignore->AddID(uint32_t(fSMPTIME_));
    importData_->EDIT_ValidateImportData(*ignore);
  }
  // Skips the records that the plausibility rules have just refused, so it has to come after them.
  ApplyFormulas();
  WriteChangeProtocol();
  // the preview form: time renamed, dates as text, the three state fields
  TSClass_FieldDefs& defs = *importData_->FieldDefs();
  // From here on the table is in its preview form. RestoreImportDataStructure has to mirror any
  // change made to this block.
  if (fSMPTIME_ >= 0) defs.Field(fSMPTIME_)->SetField_Name(u"_SMPTIME");
  for (int i = 0; i < defs.Count(); ++i)
    if (defs.Field(i)->FieldTypeType() == TStavixFieldType::stavft_Date ||
        defs.Field(i)->FieldTypeType() == TStavixFieldType::stavft_TimeStamp)
      defs.Field(i)->SetField_Type(u"C");
  for (const char16_t* name : kStateFields) defs.AddField(name, u"C", 5, 0, 0, 0, GetMessage(5990));
  fValState_ = defs.FindFieldIndex(kStateFields[0]);
  fUpdState_ = defs.FindFieldIndex(kStateFields[1]);
  fWriState_ = defs.FindFieldIndex(kStateFields[2]);
  FillStateFields();
}

// Handles each row in a fixed sequence: append a record, look for a stored sample, classify the
// row, transfer the linked cells, fill in defaults, and finally take rows without data out of the
// import. The column targets and factors are worked out once before the loop.
void TSClass_SMesImport::FillImportData(const TSClass_Table& source) {
  const TSClass_FieldDefs& defs = *importData_->FieldDefs();
  const TSClass_SMesImportOptionsRecords& o = *Options()->Records();
  const TSClass_SMesImportOptionsValidation& v = *Options()->Validation();
  const int paramStart = TSClass_MeasurementDataType::MESPARAM_DATATYPE_ParameterStart();
  // One entry per source column: the target field, or -1 for a column that is not linked, and the
  // factor its numbers are multiplied by.
  columnTarget_.assign(size_t(source.FieldDefs()->Count()), -1);
  columnFactor_.assign(columnTarget_.size(), 1.0);
  hasParameterLinks_ = false;
  for (int c = 0; c < source.FieldDefs()->Count(); ++c) {
    double factor = 1.0;
    const String field = ParameterLink()->GetDataTypeFieldName(source.FieldDefs()->Field(c)->Field_Name(), factor);
    if (field.empty()) continue;
    columnTarget_[size_t(c)] = defs.FindFieldIndex(field);
    columnFactor_[size_t(c)] = factor;
    // At least one link to a parameter field is needed. If only key fields such as name or date
    // are linked, each row ends as smirs_WithoutMesParamLink.
    if (columnTarget_[size_t(c)] >= paramStart) hasParameterLinks_ = true;
    // In a sample import a link to a sample field counts as well: "#INVZBEG" is looked up as
    // "INVZBEG" in the sample structure.
    if (sampleImport_ && field.size() > 1 && field[0] == u'#' &&
        sampleStructure_->FieldDefs()->HasField(StringView(field).substr(1)))
      hasParameterLinks_ = true;
  }
  // attribute columns the source keeps in each value's comment
  valueExtItems_.clear();
  if (const auto* extra = dynamic_cast<const TSClass_FieldDefs*>(source.TableClassData()))
    for (int k = 0; k < extra->Count(); ++k) {
      double ignored = 1;
      const String linked = ParameterLink()->GetDataTypeFieldName(extra->Field(k)->Field_Name(), ignored);
      // The number k is kept as the line to read: the attribute of the third extra column (k = 2)
      // is expected in the third line of each value's comment. The order of the extra field list
      // and of the comment lines must therefore agree.
      for (const TMesValueExtensionType& t : kMesValueExtensionTypes)
        if (!linked.empty() && SameText(linked, t.MVExt_Type)) {
          valueExtItems_.push_back({t.MVExt_Value, uint8_t(t.MVExt_Read), k});
          break;
        }
    }
  // the existing samples by key
  searchIndex_->FreeAll();
  if (existing_)
    for (int i = 0; i < existing_->RecordCount(); ++i)
      searchIndex_->AddStringID(ExistingSearchKey(*existing_->GetRecord(i)), i);
  searchIndex_->SetDefaults();

  for (int row = 0; row < source.RecordCount(); ++row) {
    const TSClass_Record& src = *source.GetRecord(row);
    if (src.IsEmpty()) continue;
    TSClass_Record& rec = *importData_->AppendRecord();
    auto info = TS_Stavix::CreateRoot<TSClass_SMesImportRecordInfo>();
    TSClass_SMesImportRecordInfo* ri = info.get();
    rec.SetRecordClassData(std::move(info));
    // A borrowed pointer to the source row, which ProtocolRecord reads to print the original
    // cells. The source table must therefore live, with its records in place, until
    // ExecuteImportData has finished.
    rec.StavixTag = const_cast<TSClass_Record*>(&src);
    // Read is the state for "nothing to write". TransferValue raises it to new or update when a
    // value really goes in.
    rec.SetRecordState(TRecordState::trst_read);
    const String invID = RowINVID(source, row);
    int32_t found = -1;
    if (!sampleImport_ && searchPrepared_ && !invID.empty())
      found = searchIndex_->FindStringID(SourceSearchKey(source, row, invID, false));
    if (found >= 0) {
      // The stored values are copied in first. Fields without a link keep their contents, the
      // SMPID is there for the later update, and TransferValue can compare old with new.
      rec.AssignValues(*existing_->GetRecord(found));
    } else {
      if (fINVID_ >= 0) rec.SetValue(fINVID_, invID);
      // In a normal import the type is cut out of the INVID, behind six characters of project and
      // four of location: "ABCDEF0012GWM" gives "GWM". An INVID shorter than 13 characters gives
      // an empty type.
      if (fINVTYPE_ >= 0)
        rec.SetValue(fINVTYPE_, sampleImport_        ? sampleStructure_->Description()->Tab_InvestigationType()
                                : invID.size() >= 13 ? invID.substr(10, 3)
                                                     : String());
    }
    // The first case that fits wins, so a missing parameter link is reported even if the row's
    // measurement point is missing too.
    if (!hasParameterLinks_) ri->SetRecordState(RS::smirs_WithoutMesParamLink);
    else if (invID.empty()) ri->SetRecordState(RS::smirs_WithoutMesPointLink);
    else if (found >= 0) {
      if (o.UpdateType() == TSMesImportRecordUpdateType::smirup_Ignore) {
        ri->SetRecordState(RS::smirs_UpdateIgnore);
      } else {
        ri->SetRecordState(RS::smirs_UpdateImport);
        // Every field from the INVID on starts as "keep"; TransferValue replaces that entry where
        // the source has something different.
        for (int f = std::max(fINVID_, 0); f < defs.Count(); ++f) ri->ValueInfos()->AddUpdateInfo(f, US::smius_Keep);
      }
    } else {
      ri->SetRecordState(o.AddRecords() ? RS::smirs_NewImport : RS::smirs_NewIgnore);
    }
    // A row whose update is ignored shows the stored values unchanged. Other rows that will not be
    // imported still take over their cells, so the preview shows what the source holds.
    if (ri->RecordState() == RS::smirs_UpdateIgnore) continue;
    if (hasParameterLinks_)
      for (int c = 0; c < source.FieldDefs()->Count(); ++c) {
        // A cell of blanks counts as empty and is skipped, so it cannot wipe out a stored value.
        const String text = TrimRight(src.GetValue(c));
        if (text.empty() || columnTarget_[size_t(c)] < 0) continue;
        TransferValue(rec, columnTarget_[size_t(c)], text, columnFactor_[size_t(c)]);
        TransferValueExtension(src, c, rec, columnTarget_[size_t(c)]);
      }
    if (PARSMPID != 0 && fPARSMPID_ >= 0) rec.SetValue(fPARSMPID_, IntToStr(PARSMPID));
    if (fSMPDATE_ >= 0) {
      // A data type without dates gets today's date, whatever the source says.
      if (!dataType_->Option_WithDateTime()) rec.SetValue(fSMPDATE_, DateToDMYStr(NowDateTime()));
      // with time stamps the date for missing dates keeps its time, as the
      // search key of such a row has it
      else if (v.UseAutoDate() && rec.GetValueEmpty(fSMPDATE_))
        rec.SetValue(fSMPDATE_, dataType_->INFO_UseTimeStamp() ? DateTimeToDMYStr(v.AutoDate())
                                                               : DateToDMYStr(v.AutoDate()));
    }
    if (fSMPNAME_ >= 0 && dataType_->Option_WithName() && v.UseAutoName() && rec.GetValueEmpty(fSMPNAME_))
      rec.SetValue(fSMPNAME_, v.AutoName());
    if (!ri->StateImport()) continue;
    if (sampleImport_) {
      // All three are required because FindSample identifies a sample by depth from, depth to and
      // name.
      const bool hasSample = fINVZBEG_ >= 0 && fINVZEND_ >= 0 && fINVNAME_ >= 0 && !rec.GetValueEmpty(fINVZBEG_) &&
                             !rec.GetValueEmpty(fINVZEND_) && !rec.GetValueEmpty(fINVNAME_);
      if (!hasSample) {
        ri->SetRecordState(RS::smirs_WithoutSampleData);
        rec.SetRecordState(TRecordState::trst_read);
      }
      continue;
    }
    bool hasData = false;
    // One filled parameter is enough. For an update the stored values were copied in and count
    // too.
    for (int f = paramStart; f < defs.Count() && !hasData; ++f) hasData = !rec.GetValueEmpty(f);
    if (!hasData) {
      ri->SetRecordState(RS::smirs_WithoutData);
      // Set back because a linked name or date may already have marked the record as new.
      rec.SetRecordState(TRecordState::trst_read);
    }
  }
}

// Works in two stages: the cell text is converted by the target's field type, then the result is
// stored according to the row's classification. A field type not handled here gives an empty
// value.
void TSClass_SMesImport::TransferValue(TSClass_Record& rec, int target, const String& sourceText, double factor) {
  const TSClass_FieldDef& field = *importData_->FieldDefs()->Field(target);
  const TSClass_SMesImportOptionsValidation& v = *Options()->Validation();
  const TStavixFieldType type = field.FieldTypeType();
  String value;
  if (IsNumeric(type)) {
    // Two texts of the message table are accepted in the source and turned into the marker numbers
    // -88 and -99, without scaling.
    if (sourceText == GetMessage(6771)) {
      value = u"-88";
    } else if (sourceText == GetMessage(6773)) {
      value = u"-99";
    } else {
      String rest = sourceText;
      // A value below a limit is held as a negative number. "<0.5" with the factor 1000 becomes
      // 0.5, then -0.5, then -500.
      const bool below = !rest.empty() && rest.front() == u'<';
      if (below) rest = TrimLeft(rest.substr(1));
      double number = 0;
      if (!below && IsMissingValueCode(rest)) {
        // A missing-value marker (-66, -77, -88, -99, -999) is no measured
        // value: scaled by the column's factor it would read as a detection
        // limit, so it is taken as the marker it is.
        value = FloatToStrGeneral(std::round(TextToFloat(rest)));
      } else if (TryStrToFloat(rest, number)) {
        if (below) number = -number;
        number *= factor;
        // Rounds after scaling, so the decimals are those of the target field: 1234.5 with the
        // factor 0.001 and 2 decimals gives 1.23.
        if (v.RoundNumbers()) number = RoundHalfAway(number, field.GetDisplayDecimals());
        value = FloatToStrGeneral(number);
      } else {
        // Text that is no number is kept instead of dropped, so it stays visible and reaches the
        // checks that BuildImportData runs later.
        value = sourceText;
      }
    }
  } else if (type == TStavixFieldType::stavft_Date || type == TStavixFieldType::stavft_TimeStamp) {
    const size_t blank = sourceText.find(u' ');
    value = DateTextByPattern(blank == String::npos ? sourceText : sourceText.substr(0, blank),
                              DataSource()->DateFormat());
    if (type == TStavixFieldType::stavft_TimeStamp && !value.empty()) {
      const String time = blank == String::npos ? String() : Trim(sourceText.substr(blank + 1));
      // A time stamp needs a time, so a missing or unusable one becomes 00:00:00.
      value += u" " + (IsValidTimeText(time) ? time : String(u"00:00:00"));
    }
  } else if (type == TStavixFieldType::stavft_Text || type == TStavixFieldType::stavft_Memo) {
    value = target == fSMPTIME_ ? sourceText.substr(0, 5) : sourceText;
    // Only text fields are cut, not memos, and a field length of 0 means that there is no limit.
    if (type == TStavixFieldType::stavft_Text && v.CutText() && field.Field_Len() > 0 &&
        value.size() > field.Field_Len())
      value.resize(field.Field_Len());
  }
  TSClass_SMesImportRecordInfo& ri = *InfoOf(rec);
  // Rows that update nothing take the value without a comparison. Only a row accepted as new
  // becomes writable by it; the others stay in the read state.
  if (ri.RecordState() != RS::smirs_UpdateImport) {
    rec.SetValue(target, value);
    if (ri.RecordState() == RS::smirs_NewImport) rec.SetRecordState(TRecordState::trst_new);
    return;
  }
  const String old = rec.GetValue(target);
  if (value.empty() || value == old) return;
  // numbers equal in value are no change, whatever their spelling
  double a = 0, b = 0;
  // "1.50" and "1.5" are the same number. Without this test a mere difference in format would mark
  // the sample as changed and have it written.
  if (IsNumeric(type) && TryStrToFloat(value, a) && TryStrToFloat(old, b) && a == b) return;
  // so are dates and times of the same moment ("12:30" and a stored "12:30:00:000")
  if ((type == TStavixFieldType::stavft_Date || type == TStavixFieldType::stavft_TimeStamp) &&
      TimeStampKeyText(value) == TimeStampKeyText(old))
    return;
  // An empty stored field is filled under each update type that gets this far; rows with
  // smirup_Ignore were left out by FillImportData.
  if (old.empty()) {
    rec.SetValue(target, value);
    rec.SetRecordState(TRecordState::trst_update);
    ri.ValueInfos()->AddUpdateInfo(target, US::smius_New);
  } else if (Options()->Records()->UpdateType() == TSMesImportRecordUpdateType::smirup_Replace) {
    rec.SetValue(target, value);
    rec.SetRecordState(TRecordState::trst_update);
    ri.ValueInfos()->AddUpdateInfo(target, US::smius_Update)->SetOldValue(old);
  } else {
    // The stored value stays. The old-value slot carries the refused source value here, the
    // reverse of the replace case above. The record state is not raised, so a row with nothing but
    // refused values is counted as kept and not written.
    ri.ValueInfos()->AddUpdateInfo(target, US::smius_NoUpdate)->SetOldValue(value);
  }
}

// ============================================================================ rule events

namespace {

// The project id and location number of an inventory id; false when it is no such key.
bool SplitINVID(const String& invID, String& projectID, int32_t& location) {
  // "ABCDEF0012" gives the project "ABCDEF" and location 12. Characters 6 to 9 are checked to be
  // digits, so stoi cannot fail; what follows them is ignored.
  if (invID.size() < 10) return false;
  for (size_t i = 6; i < 10; ++i)
    if (invID[i] < u'0' || invID[i] > u'9') return false;
  projectID = invID.substr(0, 6);
  location = int32_t(std::stoi(ToUtf8(invID.substr(6, 4))));
  return true;
}

}  // namespace

// Loads the location object on first use and keeps it in objects_ under the full INVID. The cache
// owns the object, so the pointer is valid until ExecuteImportData clears it. Returning the same
// instance each time matters to the sample import, which collects new samples in the object's
// tables. A failed lookup is not remembered, and an exception from the load leaves no entry
// behind.
TSClass_StavixObject* TSClass_SMesImport::ObjectOfINVID(const String& invID) {
  if (auto it = objects_.find(invID); it != objects_.end()) return it->second.get();
  String projectID;
  int32_t location = 0;
  if (!database_ || !SplitINVID(invID, projectID, location)) return nullptr;
  TSClass_DatabaseProject* project = ProjectOfID(projectID);
  if (!project) return nullptr;
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_LoadByID(*object, location, TTableTypeSet(), TTableTypeSet());
  return (objects_[invID] = std::move(object)).get();
}

TSClass_DatabaseProject* TSClass_SMesImport::ProjectOfID(const String& projectID) const {
  // The project comes from a registered service. Without that service or a database the answer is
  // null and callers act as if the project were not available.
  const auto& virtualProject = PJO_InventoryServices().VirtualProjectNeeded;
  return database_ && virtualProject ? virtualProject(*database_, projectID) : nullptr;
}

// Uses the link table as its cache: field 0 is the INVID, and field 2 the object type, fetched
// from the database on the first question and written back. An INVID that is not among the links
// gives an empty text.
String TSClass_SMesImport::ObjectDescriptorOfINVID(const String& invID) {
  TSClass_Table& links = *MesPointLink()->LinkItems();
  for (int i = 0; i < links.RecordCount(); ++i) {
    TSClass_Record& link = *links.GetRecord(i);
    if (link.GetValue(0) != invID) continue;
    if (link.GetValue(2).empty()) {
      String projectID;
      int32_t location = 0;
      if (database_ && SplitINVID(invID, projectID, location))
        link.SetValue(2, database_->LOCATION_GetObjectTypeDesc(projectID, location));
    }
    return link.GetValue(2);
  }
  return String();
}

// The stored records of another data type that a rule or formula of the
// record under calculation names: that data type's records of the record's
// inventory id, read once per inventory id and kept beside the import's
// data. None when the database has no such data type.
IMesdataDataType* TSClass_SMesImport::RelatedDataOfCurrentINVID(const String& descriptor) {
  if (!database_) return nullptr;
  const TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(*database_);
  const TSClass_MeasurementDataType* type = description ? description->FindDataType(descriptor) : nullptr;
  if (!type) return nullptr;
  TSClass_MesdataDataType* data = mesdataData_->GetMesdataDataTypes()->NeedMesdataDataType(*type, true);
  // Marked as loaded although the table grows one INVID at a time. LoadedIDs is what tells which
  // INVIDs are really in it.
  data->StateLoaded = true;
  if (currentFormulaRecINVID_.empty() || data->LoadedIDs.count(currentFormulaRecINVID_)) return data;
  // Read into a table of its own first, so a cancelled load adds no partial set of records.
  auto loaded = TS_Stavix::CreateRoot<TSClass_Table>();
  loaded->FieldDefs()->AssignClass(data->LoadedDataTypeTable->FieldDefs());
  if (!MEASUREMENTS_LoadDataType(*database_, {currentFormulaRecINVID_}, *type, nullptr, nullptr, 0,
                                 TMESLoad::mlopt_LoadExtMesVal, *loaded, mesdataData_->Cancel))
    return data;  // cancelled: asked again on the next record
  for (int i = 0; i < loaded->RecordCount(); ++i) data->LoadedDataTypeTable->AddRecord(*loaded->GetRecord(i));
  // Entered even when no record was found, so the database is not asked again for this point.
  data->LoadedIDs.insert(currentFormulaRecINVID_);
  return data;
}

// LoadedIDs has to be cleared together with the tables. Otherwise the next import would take the
// removed records for loaded and calculate without them.
void TSClass_SMesImport::FreeRelatedData() {
  TSClass_MesdataDataTypes* types = mesdataData_ ? mesdataData_->GetMesdataDataTypes() : nullptr;
  if (!types) return;
  for (int i = 0; i < types->Count(); ++i)
    if (TSClass_MesdataDataType* data = types->Item(i)) {
      data->UnLoadMesdataDataType();
      data->LoadedIDs.clear();
    }
  currentFormulaRecINVID_.clear();
}

// The parser's questions while rules and formulas run: the location object
// of an inventory id (loaded once), its object type, the stored form of a
// record to update and the data of another data type.
void TSClass_SMesImport::PrepareEventHandlers() {
  mesdataData_->OnGetStavixObject = [this](TSClass_MacroParser&, const String& invID) { return ObjectOfINVID(invID); };
  mesdataData_->OnGetStavixObjectDescriptor = [this](TSClass_MacroParser&, const String& invID) {
    return ObjectDescriptorOfINVID(invID);
  };
  // Field 2 is the SMPID. For a new record the answer is null, since it has no stored form.
  mesdataData_->OnGetOriginalRecord = [this](TSClass_MacroParser&, const TSClass_Record& record) {
    return ExistingBySMPID(record.GetValue(2));
  };
  // The record in question is not passed on; it is implied by currentFormulaRecINVID_, which
  // ApplyPlausibility and ApplyFormulas must set before they handle each record.
  mesdataData_->OnGetDataTypeData = [this](TSClass_MacroParser&, const String&, const String& related) {
    return RelatedDataOfCurrentINVID(related);
  };
}

// The rules and formulas are those of the system's data type.
void TSClass_SMesImport::TransferValueExtension(const TSClass_Record& source, int column, TSClass_Record& rec,
                                                int target) {
  const TMEMClass_MesValueExtension* from = source.GetValueExtRead(column);
  if (!from) return;
  const String comment = from->MesComment();
  // Without linked attributes the whole extension is copied as it is. With them the comment is
  // taken apart instead and only the linked attributes are carried over.
  if (valueExtItems_.empty() || comment.empty()) {
    if (from->HasData()) *rec.GetValueExtWrite(target) = *from;
    return;
  }
  std::vector<String> lines;
  // Splits the comment at CR, LF or CRLF, the pair counting as one break: "a\r\nb" gives "a" and
  // "b". Empty lines are kept, because the attributes are found by line number.
  for (size_t start = 0; start <= comment.size();) {
    size_t end = comment.find_first_of(u"\r\n", start);
    if (end == String::npos) end = comment.size();
    lines.push_back(comment.substr(start, end - start));
    if (end + 1 < comment.size() && comment[end] == u'\r' && comment[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  // When an update may not replace values, an attribute that the stored sample already has is left
  // alone and only empty ones are filled.
  const bool keepSet = InfoOf(rec)->RecordState() == RS::smirs_UpdateImport &&
                       Options()->Records()->UpdateType() != TSMesImportRecordUpdateType::smirup_Replace;
  TMEMClass_MesValueExtension* to = rec.GetValueExtWrite(target);
  for (const TValueExtItem& item : valueExtItems_) {
    if (item.Line >= int(lines.size())) continue;
    const size_t colon = lines[size_t(item.Line)].find(u':');
    // The value is what follows the first colon, so "Time: 12:30" gives "12:30". A line without a
    // colon holds no value.
    const String text = colon == String::npos ? String() : Trim(lines[size_t(item.Line)].substr(colon + 1));
    if (text.empty() || (keepSet && !to->GetExtensionValue(item.Value).empty())) continue;
    switch (TMesValueExtensionReadType(item.Read)) {
      case TMesValueExtensionReadType::mvert_float: {
        double v = 0;
        // A text that cannot be read as the attribute's type is skipped; the attribute stays as it
        // was.
        if (TryStrToFloat(text, v)) to->SetExtensionValue(item.Value, FloatToStrGeneral(v));
        break;
      }
      case TMesValueExtensionReadType::mvert_integer: {
        int64_t v = 0;
        if (TryStrToInt64(text, v)) to->SetExtensionValue(item.Value, IntToStr(int32_t(v)));
        break;
      }
      case TMesValueExtensionReadType::mvert_date:
      case TMesValueExtensionReadType::mvert_datetime: {
        const String date = DateTextByPattern(text, DataSource()->DateFormat());
        if (IsValidDMYDate(date)) to->SetExtensionValue(item.Value, date);
        break;
      }
      default:
        to->SetExtensionValue(item.Value, text);
    }
  }
  // Write access was requested before it was known whether an attribute would be set, so an
  // extension left without data is removed again.
  if (!to->HasData()) rec.ValueExtClear(target);
}

// Checks each importable record against the rules of the system's data type. A record that fails
// becomes smirs_NotPlausible and so drops out of the formulas, the change protocol and the
// writing. Its message is kept for display.
void TSClass_SMesImport::ApplyPlausibility() {
  const TSClass_MeasurementDataType* system = SystemDataTypeOf(*dataType_);
  const TSClass_Plausibilities* rules = system ? system->Plausibilities() : nullptr;
  if (!rules || !rules->HasValidationConditions()) return;
  for (int i = 0; i < importData_->RecordCount(); ++i) {
    TSClass_Record& rec = *importData_->GetRecord(i);
    if (!ToImport(rec)) continue;
    // rules that name another data type read that type's data of this record's point
    currentFormulaRecINVID_ = fINVID_ >= 0 ? rec.GetValue(fINVID_) : String();
    TTS_ValidInfo info;
    mesdataData_->ValidateRecordContent(*database_, *dataType_, rec, info);
    if (info.IsValid) continue;
    InfoOf(rec)->SetRecordState(RS::smirs_NotPlausible);
    InfoOf(rec)->SetPlausiMessage(Ext_Str::ReplaceAll(info.ErrorMessage, u"\r\n\r\n", u"\r\n"));
  }
}

void TSClass_SMesImport::ApplyFormulas() {
  const TSClass_MeasurementDataType* system = SystemDataTypeOf(*dataType_);
  const TSClass_CalcFormulas* formulas = system ? system->CalcFormulas() : nullptr;
  if (!formulas || formulas->Count() == 0) return;
  for (int i = 0; i < importData_->RecordCount(); ++i) {
    TSClass_Record& rec = *importData_->GetRecord(i);
    if (!ToImport(rec)) continue;
    currentFormulaRecINVID_ = fINVID_ >= 0 ? rec.GetValue(fINVID_) : String();
    // Remembered and put back after the calculation, so that calculated values alone do not turn a
    // kept row into one to be written.
    const TRecordState state = rec.RecordState();
    std::vector<String> before;
    // A copy of all values, compared after the calculation to mark exactly the fields that the
    // formulas changed.
    for (int f = 0; f < importData_->FieldDefs()->Count(); ++f) before.push_back(rec.GetValue(f));
    try {
      mesdataData_->COMPLEX_CalculateSingleRecord(*database_, *dataType_, rec, TUnitType::tuc_original, false);
    } catch (...) {
      rec.SetRecordState(state);
      throw;
    }
    rec.SetRecordState(state);
    for (int f = 0; f < int(before.size()); ++f)
      if (rec.GetValue(f) != before[size_t(f)]) InfoOf(rec)->ValueInfos()->AddUpdateInfo(f, US::smius_Calculate);
  }
}

void TSClass_SMesImport::WriteChangeProtocol() {
  // Both the import option and the data type have to ask for the protocol. The user is the
  // database's object owner, or the Windows user when that name is empty.
  if (!Options()->Validation()->CalcRecordChanges() || !dataType_->Option_RecordChangeProtocol()) return;
  String user = database_->SDO_GetObjOwner();
  if (user.empty()) user = GetWindowsUserName();
  for (int i = 0; i < importData_->RecordCount(); ++i) {
    TSClass_Record& rec = *importData_->GetRecord(i);
    if (!ToImport(rec)) continue;
    rec.MES_ChangeProtocol(ExistingBySMPID(fSMPID_ >= 0 ? rec.GetValue(fSMPID_) : String()), user);
  }
}

// Translates the states into codes for the preview and counts each record under one heading. The
// write state is 1 for new, 2 for updated, 3 for kept and 4 for not imported. BuildImportData has
// reset the counters, so calling this twice in one build would double them.
void TSClass_SMesImport::FillStateFields() {
  for (int i = 0; i < importData_->RecordCount(); ++i) {
    TSClass_Record& rec = *importData_->GetRecord(i);
    const TSClass_SMesImportRecordInfo* ri = InfoOf(rec);
    if (!ri) continue;
    if (!ri->StateImport()) {
      rec.SetValue(fWriState_, u"4");
      ++CountNoImportRecords;
      // A refused row carries the same value state as one with an invalid field, so both can be
      // shown alike.
      if (ri->RecordState() == RS::smirs_NotPlausible) rec.SetValue(fValState_, u"1");
      continue;
    }
    if (rec.RecordState() == TRecordState::trst_read) {
      rec.SetValue(fWriState_, u"3");
      ++CountKeepRecords;
      continue;
    }
    const bool isNew = rec.RecordState() == TRecordState::trst_new;
    rec.SetValue(fWriState_, isNew ? u"1" : u"2");
    ++(isNew ? CountNewRecords : CountUpdateRecords);
    const TSClass_SMesImportRecordValueInfos& values = *ri->ValueInfos();
    // An invalid value outranks an invalid empty one when a record has both: 1 for invalid, 2 for
    // empty, 0 for neither.
    rec.SetValue(fValState_, values.HasValidState(VS::smivs_IsInValid)        ? u"1"
                             : values.HasValidState(VS::smivs_IsInValidEmpty) ? u"2"
                                                                              : u"0");
    // The update state is 1 as soon as one stored value is replaced and 2 when values were only
    // refused. It stays empty when neither happened.
    if (values.HasUpdateState(US::smius_Update)) rec.SetValue(fUpdState_, u"1");
    else if (values.HasUpdateState(US::smius_NoUpdate)) rec.SetValue(fUpdState_, u"2");
  }
}

// ============================================================================ protocol

void TSClass_SMesImport::ProtocolHeader() {
  // Starts a new protocol and drops the previous one. The counts printed below come from
  // FillStateFields, so a build must have run before.
  ImportProtocol.clear();
  String title = GetMessage(sampleImport_ ? 6125 : 7125);
  if (title.empty() || title.back() != u':') title += u":";
  ImportProtocol.push_back(title + u" " + FormatDateTime(u"dd.mm.yyyy hh:nn:ss", NowDateTime()));
  ImportProtocol.push_back(String());
  ImportProtocol.push_back(GetMessage(4899) + u":");
  ImportProtocol.push_back(String());
  ImportProtocol.push_back(GetMessage(8926) + u": " + IntToStr(CountNewRecords));
  ImportProtocol.push_back(GetMessage(8927) + u": " + IntToStr(CountUpdateRecords));
  ImportProtocol.push_back(GetMessage(8928) + u": " + IntToStr(CountKeepRecords));
  ImportProtocol.push_back(GetMessage(8925) + u": " + IntToStr(CountNoImportRecords));
  ImportProtocol.push_back(String());
  ImportProtocol.push_back(GetMessage(5210) + u":");
  ImportProtocol.push_back(String());
}

void TSClass_SMesImport::ProtocolRecord(const TSClass_Table& source, int recordIndex) {
  const TSClass_Record& rec = *importData_->GetRecord(recordIndex);
  String number = IntToStr(recordIndex + 1);
  // Padded to six digits: record index 41 is printed as 000042.
  if (number.size() < 6) number.insert(0, 6 - number.size(), u'0');
  String values;
  if (const auto* src = static_cast<const TSClass_Record*>(rec.StavixTag)) {
    const int count = std::min(source.FieldDefs()->Count(), 11);
    for (int c = 0; c < count; ++c) {
      if (!values.empty()) values += u"; ";
      values += src->GetValue(c);
    }
  }
  String line = number + u": " + values;
  // The first eleven source cells are joined, and a line of more than 50 characters, number
  // included, is cut there and marked with dots.
  if (line.size() > 50) line = line.substr(0, 50) + u"...";
  ImportProtocol.push_back(line);
  const TSClass_SMesImportRecordInfo* ri = InfoOf(rec);
  if (ri && ri->StateImport()) {
    const uint16_t kind = rec.RecordState() == TRecordState::trst_new      ? 8949
                          : rec.RecordState() == TRecordState::trst_update ? 8950
                                                                           : 8957;
    ImportProtocol.push_back(GetMessage(8947) + u" (" + GetMessage(kind) + u")");
    if (Options()->Validation()->DetailProtocol() && !sampleImport_) {
      int added = 0, updated = 0, unchanged = 0, invalid = 0;
      const TSClass_FieldDefs& defs = *importData_->FieldDefs();
      for (int f = TSClass_MeasurementDataType::MESPARAM_DATATYPE_ParameterStart(); f < defs.Count(); ++f) {
        VS valid;
        US update;
        ri->ValueInfos()->GetFieldStates(f, defs.Field(f)->ValueCount == 1, valid, update);
        if (update == US::smius_WithoutParameter) continue;
        // Invalid is tested first, so a new value that is also invalid is counted once, as
        // invalid.
        if (valid == VS::smivs_IsInValid) ++invalid;
        else if (update == US::smius_New) ++added;
        else if (update == US::smius_Update) ++updated;
        else if (update == US::smius_NoUpdate) ++unchanged;
      }
      ImportProtocol.push_back(GetMessage(5209) + u": " + GetMessage(1084) + u": " + IntToStr(added) + u"; " +
                               GetMessage(8951) + u": " + IntToStr(updated) + u"; " + GetMessage(8952) + u": " +
                               IntToStr(unchanged) + u"; " + GetMessage(8953) + u": " + IntToStr(invalid));
    }
  } else {
    ImportProtocol.push_back(GetMessage(8948) + u" " +
                             (ri ? ri->GetRecordStateText(Options()->Records()->UpdateRecords()) : String()));
  }
  ImportProtocol.push_back(String(100, u'-'));
  ImportProtocol.push_back(String());
}

void TSClass_SMesImport::ProtocolFooter(bool cancelled) {
  ImportProtocol.push_back(GetMessage(cancelled ? 8955 : 8954) + u" " + FormatDateTime(u"dd.mm.yyyy hh:nn:ss", NowDateTime()));
}

// The same protocol as an import writes, but without the footer and without touching the database.
// It needs the source table that the build was made from.
void TSClass_SMesImport::ProtocolPreview(const TSClass_Table& importTable) {
  ProtocolHeader();
  for (int i = 0; i < importData_->RecordCount(); ++i) ProtocolRecord(importTable, i);
}

// ============================================================================ samples

namespace {

// Depths are equal as numbers (2 and 2.00), otherwise as text.
bool SameDepth(const String& a, const String& b) {
  double x = 0, y = 0;
  if (TryStrToFloat(a, x) && TryStrToFloat(b, y)) return x == y;
  return Trim(a) == Trim(b);
}

// Either the import's own callback or the flag of the current request is enough. A missing
// callback or flag counts as not cancelled.
bool CancelAsked(const std::function<bool()>& cancelRequested) {
  const std::atomic<bool>* requestCancel = TRequestScope::CurrentCancelFlag();
  return (cancelRequested && cancelRequested()) || (requestCancel && requestCancel->load());
}

// Invalid values are emptied and the rest of the record is still written. This runs just before
// the writing, so the preview shows the invalid text until then.
void ClearInvalidValues(TSClass_Record& rec) {
  const TSClass_SMesImportRecordValueInfos& values = *InfoOf(rec)->ValueInfos();
  for (int k = 0; k < values.Count(); ++k)
    if (values.Item(k)->ValidState() == VS::smivs_IsInValid) rec.SetValue(values.Item(k)->FieldIndex(), String());
}

}  // namespace

TSClass_Table* TSClass_SMesImport::SampleTableOf(const String& invID, const TSClass_TableStructure& structure) {
  TSClass_StavixObject* object = ObjectOfINVID(invID);
  return object ? object->TABLES_TableNeeded(structure.Description()->Tab_Desc()) : nullptr;
}

// The sample table holds the INVID in its third field, then depth from,
// depth to and name; the name is compared without letter case.
const TSClass_Record* TSClass_SMesImport::FindSample(const TSClass_Table& table, const TSClass_Record& rec) const {
  // The table must have at least six fields, because fields 3, 4 and 5 are read below. Of several
  // matching samples the first is taken.
  if (fINVZBEG_ < 0 || fINVZEND_ < 0 || fINVNAME_ < 0 || table.FieldDefs()->Count() < 6) return nullptr;
  const String from = rec.GetValue(fINVZBEG_), to = rec.GetValue(fINVZEND_), name = rec.GetValue(fINVNAME_);
  for (int i = 0; i < table.RecordCount(); ++i) {
    const TSClass_Record& sample = *table.GetRecord(i);
    if (SameDepth(sample.GetValue(3), from) && SameDepth(sample.GetValue(4), to) &&
        SameText(Trim(sample.GetValue(5)), Trim(name)))
      return &sample;
  }
  return nullptr;
}

void TSClass_SMesImport::CheckSamples() {
  const TSClass_FieldDefs& defs = *importData_->FieldDefs();
  for (int i = 0; i < importData_->RecordCount(); ++i) {
    TSClass_Record& rec = *importData_->GetRecord(i);
    if (!ToImport(rec)) continue;
    TSClass_Table* table = nullptr;
    try {
      table = SampleTableOf(rec.GetValue(fINVID_), *sampleStructure_);
    } catch (const EStavixError&) {
      table = nullptr;  // a location the project does not hold: no object
    }
    if (!table) {
      InfoOf(rec)->SetRecordState(RS::smirs_ErrorInSampleData);
      rec.SetRecordState(TRecordState::trst_read);
      continue;
    }
    const TSClass_Record* sample = FindSample(*table, rec);
    // No such sample yet: the row stays new and ExecuteSampleImport will create the sample.
    if (!sample) continue;
    // The fields from index 3 on are overwritten with the stored sample's values, so the preview
    // shows the sample as it is in the project.
    for (int k = 3; k < table->FieldDefs()->Count(); ++k)
      if (int f = defs.FindFieldIndex(u"#" + table->FieldDefs()->Field(k)->Field_Name()); f >= 0)
        rec.SetValue(f, sample->GetValue(k));
    if (fINVIDMI_ >= 0) rec.SetValue(fINVIDMI_, sample->GetValue(2));
    InfoOf(rec)->SetRecordState(RS::smirs_ExistingSampleData);
    // The read state keeps both passes of ExecuteSampleImport from writing this row, as they take
    // only new records.
    rec.SetRecordState(TRecordState::trst_read);
  }
}

// New samples go into the sample tables of their location objects (saved
// once per object), then the measurement rows are inserted under the
// samples' INVIDs. False when cancelled.
bool TSClass_SMesImport::ExecuteSampleImport(const TSClass_Table& importTable,
                                             const TSClass_TableStructure& structure) {
  const TSClass_FieldDefs& defs = *importData_->FieldDefs();
  const TSClass_FieldDefs& sampleFields = *structure.FieldDefs();
  std::vector<std::pair<String, int>> matched;  // sample field name, import field
  // Pairs the sample fields with the import columns marked "#". The first three fields are left
  // out; the INVID at index 2 is set separately for each new sample.
  for (int k = 3; k < sampleFields.Count(); ++k)
    if (int f = defs.FindFieldIndex(u"#" + sampleFields.Field(k)->Field_Name()); f >= 0)
      matched.emplace_back(sampleFields.Field(k)->Field_Name(), f);
  bool cancelled = false;
  std::vector<TSClass_StavixObject*> changed;
  for (int i = 0; i < importData_->RecordCount(); ++i) {
    ProtocolRecord(importTable, i);
    TSClass_Record& rec = *importData_->GetRecord(i);
    if (!ToImport(rec) || rec.RecordState() != TRecordState::trst_new) continue;
    // New samples exist only in memory during this loop, so a cancel here leaves all sample tables
    // unsaved.
    if (CancelAsked(CancelRequested)) {
      cancelled = true;
      break;
    }
    ClearInvalidValues(rec);
    TSClass_StavixObject* object = ObjectOfINVID(rec.GetValue(fINVID_));
    TSClass_Table* table = object ? object->TABLES_TableNeeded(structure.Description()->Tab_Desc()) : nullptr;
    if (!table) {
      // the object went away since the build: nothing of the row is written
      InfoOf(rec)->SetRecordState(RS::smirs_ErrorInSampleData);
      rec.SetRecordState(TRecordState::trst_read);
      continue;
    }
    // Asked again because an earlier row of this run may have added the sample to the same cached
    // table. Two rows with equal depths and name then share one sample and one INVID.
    if (const TSClass_Record* sample = FindSample(*table, rec)) {
      rec.SetValue(fINVIDMI_, sample->GetValue(2));
      continue;
    }
    const String invID = object->TABLES_GetNewInvID(*table, 2);
    TSClass_Record* sample = table->AppendObjectRecord(false);
    sample->SetValue(2, invID);
    // The target field is looked up by name in the project's own table, whose field order may
    // differ from the given structure.
    for (const auto& [name, f] : matched)
      if (int k = table->FieldDefs()->FindFieldIndex(name); k >= 0) sample->SetValue(k, rec.GetValue(f));
    // Carries the new INVID to the second pass, which inserts the measurement row under it.
    rec.SetValue(fINVIDMI_, invID);
    if (std::find(changed.begin(), changed.end(), object) == changed.end()) changed.push_back(object);
  }
  for (TSClass_StavixObject* object : changed) {
    // Asked again before each object. After a cancel the remaining objects are not saved and no
    // measurement rows are inserted.
    if (cancelled || (cancelled = CancelAsked(CancelRequested))) break;
    if (!object->TABLES_CalculateUpdated()) continue;
    TSClass_DatabaseProject* project = ProjectOfID(object->ProjectID());
    if (!project) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {object->ProjectID()});
    project->OBJECT_SaveUpdates(*object);
  }
  if (cancelled || SameText(dataType_->Descriptor(), u"$SI")) return !cancelled;
  // the measurement rows: the sample's INVID is the row's INVID
  TSClass_FieldDefs& now = *importData_->FieldDefs();
  // The location's INVID has to give up its name first; then the sample's INVID takes it, and the
  // lookup by name below picks the sample's. The names are not put back, since each build creates
  // a new import table.
  if (fINVID_ >= 0) now.Field(fINVID_)->SetField_Name(u"$INVID");
  if (fINVIDMI_ >= 0) now.Field(fINVIDMI_)->SetField_Name(u"INVID");
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  dataType_->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*rows->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
  std::vector<int> from;
  for (int j = 0; j < rows->FieldDefs()->Count(); ++j)
    from.push_back(now.FindFieldIndex(rows->FieldDefs()->Field(j)->Field_Name()));
  for (int i = 0; i < importData_->RecordCount(); ++i) {
    const TSClass_Record& rec = *importData_->GetRecord(i);
    if (!ToImport(rec) || rec.RecordState() != TRecordState::trst_new) continue;
    if (CancelAsked(CancelRequested)) return false;
    // The table is reused with a single row at a time, so it does not grow with the import.
    rows->TableData()->FreeAll();
    TSClass_Record& row = *rows->AppendRecord();
    for (int j = 0; j < int(from.size()); ++j) {
      if (from[size_t(j)] < 0) continue;
      row.SetValue(j, rec.GetValue(from[size_t(j)]));
      if (const TMEMClass_MesValueExtension* ext = rec.GetValueExtRead(from[size_t(j)]); ext && ext->HasData())
        *row.GetValueExtWrite(j) = *ext;
    }
    row.SetRecordState(TRecordState::trst_new);
    MEASUREMENTS_RecordAction(*database_, *dataType_, row, 0, TExeCmdAction::tecmd_insert);
  }
  return true;
}

// ============================================================================ executing

bool TSClass_SMesImport::ExecuteImportData(const TSClass_Table& importTable,
                                           const TSClass_TableStructure* sampleTableStructure) {
  // True although nothing was done: false is reserved for a cancelled import, and errors are
  // thrown.
  if (!dataType_ || !database_) return true;
  ProtocolHeader();
  RestoreImportDataStructure();
  bool cancelled = false;
  try {
    if (sampleImport_) {
      // without the sample structure there is no sample table to write to
      if (sampleTableStructure) cancelled = !ExecuteSampleImport(importTable, *sampleTableStructure);
    } else {
      for (int i = 0; i < importData_->RecordCount(); ++i) {
        ProtocolRecord(importTable, i);
        TSClass_Record& rec = *importData_->GetRecord(i);
        // A row passes only if it may be imported and also has something to write. Kept rows,
        // which are in the read state, appear in the protocol and nowhere else.
        if (!ToImport(rec) || rec.RecordState() == TRecordState::trst_read) continue;
        if (CancelAsked(CancelRequested)) {
          cancelled = true;
          break;
        }
        ClearInvalidValues(rec);
        const auto action =
            rec.RecordState() == TRecordState::trst_new ? TExeCmdAction::tecmd_insert : TExeCmdAction::tecmd_update;
        MEASUREMENTS_RecordAction(*database_, *dataType_, rec, 0, action);
      }
    }
  } catch (...) {
    // The caches are dropped on failure too, so the next build reads the database afresh.
    // existingBySMPID_ points into existing_, so the two must go together.
    existing_.reset();
    existingBySMPID_.clear();
    searchedKeys_.clear();
    objects_.clear();
    FreeRelatedData();
    throw;
  }
  existing_.reset();
  existingBySMPID_.clear();
  searchedKeys_.clear();
  objects_.clear();
  FreeRelatedData();
  ProtocolFooter(cancelled);
  return !cancelled;
}

// ============================================================================ archive

bool TSClass_SMesImport::AddDataToArchive(TPJO_Database& sourceDatabase, TPJO_Database& destinationDatabase,
                                          TSClass_StavixObject& sourceObject,
                                          TSClass_StavixObject& destinationObject) {
  const TSClass_MeasurementDescription* sourceINV = MEASUREMENTS_DatabaseINV(sourceDatabase);
  const TSClass_MeasurementDescription* destinationINV = MEASUREMENTS_DatabaseINV(destinationDatabase);
  if (!sourceINV || !destinationINV) return true;
  const String savedDestination = DestinationMesPoint();
  // A fixed destination point would win in RowINVID and send every row to one place. It is emptied
  // so that the links made below decide, and restored at the end.
  SetDestinationMesPoint(String());
  bool result = true;
  for (const int tableType : {1, 8, 9}) {
    const TSClass_MeasurementInvType* invType =
        destinationINV->GetInvTypes()->FindInvType(destinationObject.INVID_GetTableInvType(tableType));
    if (!invType) continue;
    std::vector<String> ids;
    // Type 1 is the location itself with its single INVID. For types 8 and 9 the INVIDs are read
    // from field 2 of the object's tables, skipping empty ones.
    if (tableType == 1) {
      ids.push_back(sourceObject.INVID_GetLocationINVID());
    } else if (const TSClass_Table* t = sourceObject.TABLES_FindTableByType(tableType)) {
      for (int i = 0; i < t->RecordCount(); ++i)
        if (const String id = t->GetRecord(i)->GetValue(2); !id.empty()) ids.push_back(id);
    }
    if (ids.empty()) continue;
    // The links of the previous table type are removed first, so that its points do not take part
    // in this round.
    MesPointLink()->SetDefaults();
    MesPointLink()->LinkItems()->TableData()->FreeAll();
    MesPointLink()->DataSourceItems.clear();
    // Links each source INVID to the same INVID rewritten for the destination object.
    for (const String& id : ids) MesPointLink()->AddLink(destinationObject.INVID_ChangeObject(id), id);
    MesPointLink()->PrepareAddedLinks(u"INVID");
    const TSClass_StringList* dataTypes = invType->DataTypes();
    for (int d = 0; dataTypes && d < dataTypes->LineCount(); ++d) {
      const String descriptor = dataTypes->GetString(d);
      const TSClass_MeasurementDataType* sourceType = sourceINV->DATATYPE_ROOT_FindDataType(descriptor);
      const TSClass_MeasurementDataType* destinationType = destinationINV->DATATYPE_ROOT_FindDataType(descriptor);
      // A data type that either database lacks is passed over; it is no failure of the archive.
      if (!sourceType || !destinationType) continue;
      auto table = TS_Stavix::CreateRoot<TSClass_Table>();
      // A load that does not complete ends both loops and makes the result false.
      if (!MEASUREMENTS_LoadDataType(sourceDatabase, ids, *sourceType, nullptr, nullptr, 0, 0, *table)) {
        result = false;
        break;
      }
      if (table->RecordCount() == 0) continue;
      ParameterLink()->PrepareDataTypeLinks(*destinationType);
      // The loaded table must outlive both calls, because the records of the build point back to
      // its rows.
      BuildImportData(destinationDatabase, table.get(), nullptr);
      ExecuteImportData(*table, nullptr);
    }
    if (!result) break;
  }
  // the measurement points of the archive are forgotten again
  MesPointLink()->MesPointDictionary.clear();
  MesPointLink()->INVIDs.clear();
  SetDestinationMesPoint(savedDestination);
  return result;
}

// ============================================================================ source text

void MesImportReadSourceText(const std::string& bytes, char16_t separator, bool firstLineHeader,
                             TSClass_Table& table) {
  if (int64_t(bytes.size()) > kMesImportMaxSourceBytes) throw EStavixError::CreateResFmt(1044, {String(u"CSV")});
  String text;
  // A text that starts with the bytes EF BB BF is read as UTF-8 without those three bytes;
  // anything else is read as ANSI.
  const bool bom = bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB &&
                   uint8_t(bytes[2]) == 0xBF;
  text = bom ? FromUtf8(bytes.substr(3)) : Ext_Str::AnsiToWide(bytes, false);
  std::vector<String> lines;
  size_t start = 0;
  // Runs one step past the end so that a last line without a line break is taken too. "a;b\r\nc"
  // gives the two lines "a;b" and "c".
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\n' && text[i] != u'\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
  // Blank lines were dropped only at the end of the text. Those in between are handed on, and
  // FillImportData skips the rows that turn out empty.
  table.ReadFromASCII(lines, separator, firstLineHeader);
}

void MesImportReadSourceTable(const TSClass_SMesImport& import, TSClass_Table& table) {
  const String& file = import.ParamsImportFile();
  const String& separator = import.ParamsImportTable();
  // For a text source the import table parameter holds the column separator, which must be exactly
  // one character.
  if (separator.size() != 1) throw EStavixError::CreateResFmt(7882, {separator});
  std::error_code ec;
  const std::filesystem::path path(ToUtf8(file));
  // With the error code argument a path that is missing or cannot be examined gives false here
  // instead of a filesystem exception, and is reported like any other unusable file.
  if (!std::filesystem::is_regular_file(path, ec)) throw EStavixError::CreateResFmt(3692, {file});
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before reading, so a file that is too large is not pulled into memory.
  // MesImportReadSourceText repeats the check for callers that bring their own bytes.
  if (ec || int64_t(size) > kMesImportMaxSourceBytes) throw EStavixError::CreateResFmt(1044, {file});
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const TSClass_SMesImportDataSource& source = *import.DataSource();
  if (source.ImportFormat() != TSMesImportFormat::smipfo_ldm) {
    MesImportReadSourceText(bytes, separator[0], import.ParamsFirstLineHeader(), table);
    return;
  }
  // one value per row: one record per group, one column per parameter
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  MesImportReadSourceText(bytes, separator[0], import.ParamsFirstLineHeader(), *rows);
  const TSClass_SMesImportDataSourceLDM& ldm = *source.OptionsLDM();
  // Rows with group S1, parameter Pb and value 5, then S1, Zn and 7, become one record for S1 with
  // 5 under Pb and 7 under Zn. After that the table can be linked and imported like one with a
  // column per parameter.
  table.TransformLDMTable(*rows, ldm.GroupFieldList(), ldm.ParameterField(), ldm.ValueField());
}

}  // namespace stavix
