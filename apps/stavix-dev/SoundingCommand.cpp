// stavix-dev ROOT sounding
// The sounding table of the first parameter of the demo data type W01 for
// the samples of demo borehole 1: the samples' depth intervals as steps,
// one line a point with its depth and value (a top without value alone).
#include <cstdio>

#include "DemoSamples.h"
#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/MesSoundingTables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

constexpr int32_t kSoundingDemoLocation = 1;
// The parameters of a measurement record begin at field 8.
constexpr int kSoundingFirstParameterField = 8;

}  // namespace

int RunSoundingCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT sounding\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("sounding", root)) return 1;
  int result = 0;
  try {
    TDevDemoSamples demo = session.DemoSamples(kSoundingDemoLocation);
    TPJO_Database& db = *demo.Db;
    const TSClass_MeasurementDescription* description = demo.Description;
    const TSClass_MeasurementDataType* w01 = demo.W01;
    auto fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    w01->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*fields, TDataTypeFieldListType::dtfltp_CompleteTable);
    if (fields->Count() <= kSoundingFirstParameterField)
      throw EStavixError::CreateStr(u"The demo data type W01 has no parameter.");
    const String parameter = u"W01:" + fields->GetFieldName(kSoundingFirstParameterField);

    TSClass_StavixObject* borehole = demo.Borehole.get();
    const std::vector<String>& samples = demo.Samples;
    auto list = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
    list->LoadDataGraphic(db, samples, {u"W01"}, 0, String());
    auto sounding = CreateSondiTable();
    MakeMesSondi(*list, *description, borehole, parameter, String(), String(), String(), dsqsource_MESSamples,
                 samples, {u"W01"}, nullptr, sondipt_Step, *sounding);
    std::printf("%s\n", ToUtf8(parameter).c_str());
    for (int i = 0; i < sounding->RecordCount(); ++i) {
      const TSClass_Record& r = *sounding->GetRecord(i);
      String line = r.GetValue(sondi_Depth);
      if (!r.GetValueEmpty(sondi_Value)) line += u" " + r.GetValue(sondi_Value);
      std::printf("%s\n", ToUtf8(line).c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev sounding: %s\n", ToUtf8(GetErrorTextOneLine(e)).c_str());
    result = 1;
  }
  return result;
}

}  // namespace stavix
