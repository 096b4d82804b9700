// Feeds arbitrary parameter texts to the measurement import: the input is
// the text and, after a NUL byte, the CSV file it may name as "$CSV". The
// import runs on one SQLite project (made once in the scratch folder) with
// the short-model data type SDM (PH, COLOUR, TAKEN) of inventory type PRB:
// configuration, the CSV read, the build and the protocol preview, never the
// write. Configuration errors are answers, never exceptions; a password of
// the text never appears in them.
#include <exception>
#include <fstream>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/MesImportClasses.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_SMesImport.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"

using namespace stavix;

namespace {

TPJO_Database& Project() {
  static std::unique_ptr<TPJO_Database> db = [] {
    AddProjectStoreClasses();
    AddMeasurementDescriptionClasses();
    AddMesImportClasses();
    RegisterDatabaseMeasurementServices();
    if (!SystemStructures()) CreateSystemStructures();
    const auto file = fuzz::ScratchFolder() / "project.db";
    { std::ofstream(file, std::ios::binary | std::ios::trunc); }
    auto made = std::make_unique<TPJO_Database>(TSDO_DataBaseType::FDC_DataBase, u"DB1");
    made->SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file.string()), String(), true);
    made->TABLES_CheckSystemTables(true);
    MEASUREMENTS_LoadSystemData(*made);
    auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    d->DescriptionType = TMESDescriptionType::mesdest_System;
    TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
    prb->SetDescriptor(u"PRB");
    TSClass_MeasurementDataType* dt = d->GetDataTypes()->AddDataType();
    dt->SetDescriptor(u"SDM");
    TSClass_MeasurementParameterGroup* g = dt->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"G01");
    for (const auto& [name, type] : {std::pair{u"PH", u"N"}, {u"COLOUR", u"C"}, {u"TAKEN", u"D"}})
      g->ParamDefs()->AddField(name, type, 20, 2, name)->SetField_Grp(u"G01");
    prb->DataTypes()->AddString(u"SDM");
    MEASUREMENTS_ROOT_AddDataType(*made, *d->FindDataType(u"SDM"), 0, nullptr, {u"PRB"});
    return made;
  }();
  return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  TPJO_Database& project = Project();
  TSClass_SMesImport::SetDatabaseOpener([](const String& name, const String&, const String&) -> TPJO_Database* {
    if (name == u"DB1") return &Project();
    throw EStavixError::CreateStr(u"unknown database");
  });
  fuzz::Input in(data, size);
  const auto parts = in.Parts(2);
  const std::filesystem::path csv = fuzz::WriteScratchFile("source.csv", parts[1]);
  const String text = Ext_Str::ReplaceAll(FromUtf8(parts[0]), u"$CSV", FromUtf8(csv.string()));
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  std::vector<String> errors;
  TPJO_Database* db = (in.Selector & 1) ? &project : nullptr;
  try {
    import->InitializeFromParams(db, text, errors);
  } catch (const std::exception&) {
    STAVIX_FUZZ_CHECK(!"configuration errors are answers");
  }
  STAVIX_FUZZ_CHECK(errors.size() <= 2 || !db);
  if (!errors.empty() || !db) return 0;
  try {
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    MesImportReadSourceTable(*import, *table);
    import->BuildImportData(*db, table.get(), nullptr);
    STAVIX_FUZZ_CHECK(import->ImportData()->RecordCount() <= table->RecordCount());
    import->ProtocolPreview(*table);
  } catch (const std::exception&) {
  }
  return 0;
}
