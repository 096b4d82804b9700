// The five demo samples of borehole 1 in the demo project database.
#include "DemoSamples.h"

#include "DemoDictionaries.h"
#include "DemoSigns.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// Each value is kept as text and handed on unchanged. The depth range repeats top and bottom, and
// no code here derives it from them, so a changed depth must be changed in both places.
struct TDemoSample {
  const char16_t* depths;  // its depth range, the name of its measurements
  const char16_t* top;
  const char16_t* bottom;
  const char16_t* date;
  const char16_t* ph;
  const char16_t* lf;
  const char16_t* temp;
};

// Water samples, taken while drilling from where the groundwater was struck
// (3.20 m, in the clay's fine-sand layers) down to the bottom of the
// borehole: none lies above the struck water.
const TDemoSample kDemoSamples[kDemoSampleCount] = {
    {u"3.20-4.00 m", u"3.20", u"4.00", u"04.03.2024", u"7.2", u"512", u"10.5"},
    {u"4.00-5.00 m", u"4.00", u"5.00", u"04.03.2024", u"7.4", u"498", u"10.1"},
    {u"5.00-6.00 m", u"5.00", u"6.00", u"05.03.2024", u"7.1", u"530", u"9.8"},
    {u"6.00-7.00 m", u"6.00", u"7.00", u"05.03.2024", u"6.9", u"575", u"9.6"},
    {u"7.00-8.00 m", u"7.00", u"8.00", u"06.03.2024", u"6.8", u"601", u"9.5"}};

}  // namespace

// The register rows and the measurement rows both build their key here, which is what ties a
// measurement to its sample. Location 12 and serial 3 give the project id followed by
// "0012PRB003".
String DemoSampleINVID(const String& projectID, int32_t locationID, int serial) {
  return projectID + Ext_Str::IntToStrZeroPad(locationID, 4) + u"PRB" + Ext_Str::IntToStrZeroPad(serial, 3);
}

void AddDemoSampleKindDictionary(TSClass_DictionaryRegistration& registration, const String& syslib) {
  auto d = NewDemoDictionary(kDemoSampleKindDictionary, u"Sample kinds");
  TSClass_DictionaryCode* code = d->GetCodes()->AddCode(kDemoWaterSampleKind);
  // The sign below is reached through the default definition, so this check comes first.
  code->CodeDefs()->CheckDefaultItem();
  code->SetDefaultLong(kDemoWaterSampleText);
  d->GetCodes()->PrepareRuntimes();
  // a water sample's mark is filled light cyan (BGR; the well filter's light blue is another)
  TSClass_DictionaryCodeSign* sign = code->CodeDefs()->DefaultCodeDef()->Sign();
  sign->SetPVByte(1, 10);
  // In BGR order the bytes read blue FF, green FF, red 99.
  sign->SetPVWord32(5, 0xFFFF99);
  SaveDemoDictionary(*d, registration, syslib, u",;");
}

void DemoSampleKindDrawnWithSigns(TSClass_TableStructure& samples) {
  const int kind = samples.FieldDefs()->FindFieldIndex(u"SAMPLEKIND");
  // A negative index means the field is absent; stopping here keeps it from being used to reach a
  // field below.
  if (kind < 0) throw EStavixError::CreateStr(u"The demo sample register has no field SAMPLEKIND.");
  samples.FieldDefs()->Field(kind)->SetField_Dic(kDemoSampleKindDictionary);
  samples.FieldDefs()->Field(kind)->SetOption(2, true);
}

String DemoSampleDepthRange(int serial) {
  // Serials count from 1 and the array from 0, so serial 1 reads entry 0; a serial of 0 or 6 gives
  // an empty string instead of a read outside the array.
  return serial >= 1 && serial <= kDemoSampleCount ? String(kDemoSamples[serial - 1].depths) : String();
}

void AddDemoSampleRegisterRows(TSClass_Table& samples, const String& projectID, int32_t locationID) {
  for (int i = 0; i < kDemoSampleCount; ++i) {
    TSClass_Record* r = samples.AppendObjectRecord(false);
    // Record ids restart at 1 on each call and equal the serial used in INVID and INVNAME.
    r->RecordID = i + 1;
    r->SetValueByFieldName(u"INVID", DemoSampleINVID(projectID, locationID, i + 1));
    r->SetValueByFieldName(u"INVZBEG", kDemoSamples[i].top);
    r->SetValueByFieldName(u"INVZEND", kDemoSamples[i].bottom);
    r->SetValueByFieldName(u"INVNAME", IntToStr(int64_t(i + 1)));
    r->SetValueByFieldName(u"SAMPLEKIND", kDemoWaterSampleKind);
  }
}

void WriteDemoSamples(TPJO_Database& db, const String& syslib, const String& projectID, int32_t locationID) {
  auto system = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  system->DESCRIPTION_LoadFromFolder(syslib);
  const TSClass_MeasurementDataType* w01 = system->FindDataType(u"W01");
  // Checked before the project database is touched, so a system library without W01 leaves it
  // unchanged.
  if (!w01) throw EStavixError::CreateStr(u"The demo measurement description has no data type W01.");
  MEASUREMENTS_LoadSystemData(db);
  // the samples and the filters measure it
  MEASUREMENTS_ROOT_AddDataType(db, *w01, 0, nullptr, {u"PRB", u"FIL"});
  // Field definitions and insertion use the project database's own W01, looked up after the call
  // above has added it, and not the one loaded from the system library.
  const TSClass_MeasurementDataType& dataType = *MEASUREMENTS_DatabaseINV(db)->FindDataType(u"W01");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  dataType.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*table->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
  for (int i = 0; i < kDemoSampleCount; ++i) {
    const TDemoSample& s = kDemoSamples[i];
    TSClass_Record* r = table->AppendRecord();
    // The leading columns are addressed by position and the analysis values by field name; column
    // 2 is left unset here.
    r->SetValue(0, DemoSampleINVID(projectID, locationID, i + 1));
    r->SetValue(1, u"PRB");
    r->SetValue(3, s.depths);
    r->SetValue(4, s.date);
    r->SetValueByFieldName(u"PH", s.ph);
    r->SetValueByFieldName(u"LF", s.lf);
    r->SetValueByFieldName(u"TEMP", s.temp);
  }
  MEASUREMENTS_InsertTable(db, dataType, *table, TMESSave::msop_NewSMPID, 0);
}

}  // namespace stavix
