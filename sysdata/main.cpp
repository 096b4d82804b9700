// stavix-sysdata OUTDIR
// Writes a small system library and the service files into OUTDIR:
// STAVIX.INI, SYSLIB/LTPDEF.SYS (borehole and well object types),
// SYSLIB/DICREG.SYS with a few dictionaries (.SSD), SYSLIB/MSKREG.SYS with the
// general-data mask of the borehole (BHGENERAL.SBM), StavixService.cfg with
// the web site "Demo" and StavixService.ini, and the SQLite project
// database DEMO.db (configured in STAVIX.INI as the database "Demo") with
// the borehole and well object types registered and the project DEMO01;
// SYSLIB/STAVIXUNITCONVERSION.SYS with a few lengths, masses, times and
// temperatures; SYSLIB/INVDEF.SYS with the sample inventory type PRB and
// the water analysis W01, five samples of borehole 1 measured with it;
// SYSLIB/Methoden_Import.txt with two analytical methods;
// SYSLIB/STAVDEF.SGN with the fill signs of the soil codes and
// SYSLIB/STAVDEF.SYM with a few point symbols; the layouts web/Start.slo
// (the start page, linking to the portal page and the log of each borehole
// and to the site plan),
// web/Sounding.slo (the data sequence "CPT 1" of borehole 1, its cone
// resistance over depth), web/Probe.slo, web/SitePlan.slo (the site plan of the boreholes), web/Log.slo (the borehole log), web/Well.slo (the well design of borehole 1) and web/Profile.slo (the
// log with the pH values of the samples beside it), web/Report.slo (a report
// of the layers and the pH statistics of a borehole), web/Charts.slo (an XY
// chart of pH against conductivity and a Piper diagram of the main ions
// WAS of a borehole's samples), web/Map.slo (the GIS map
// "Site map" of the database's document archive: the site outline, written
// to maps/DemoSite.shp, under the boreholes); the layout list web/Demo.sll
// (the report "Logs" over copies of Log and Profile) and the reference list
// web/DemoRefs.slc made from it; the layer query
// QUERYDEF/DEMOGROUND.SLQ over the boreholes' ground descriptions; the AGS
// legend query SYSLIB/AGSLEGEND.SLQ; and
// DEMO.version with the version of the demo.
// stavix-sysdata --demo-version prints the version of the demo it writes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DemoCharts.h"
#include "DemoConfigFiles.h"
#include "DemoDIN4022Fields.h"
#include "DemoDepthScale.h"
#include "DemoGISMap.h"
#include "DemoGWater.h"
#include "DemoGroundDescription.h"
#include "DemoLayerQuery.h"
#include "DemoLayoutLists.h"
#include "DemoLayoutParts.h"
#include "DemoLogHead.h"
#include "DemoLogTexts.h"
#include "DemoMaps.h"
#include "DemoMasks.h"
#include "DemoMesImport.h"
#include "DemoPhotos.h"
#include "DemoPublications.h"
#include "DemoQuery.h"
#include "DemoQuickView.h"
#include "DemoSamples.h"
#include "DemoSamplesColumn.h"
#include "DemoSection.h"
#include "DemoSep3.h"
#include "DemoSepToLgrb.h"
#include "DemoSigns.h"
#include "DemoSounding.h"
#include "DemoTimeLine.h"
#include "DemoWellLayout.h"
#include "DemoWells.h"
#include "DemoXmlExport.h"
#include "LayerDescriptionCheck.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_ValueAxis.h"
#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "graphics/TS_DrawEllipse.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectIDs.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_Maps.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SUnitSystem.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQTemplate.h"
#include "queries/TS_SQVisuals.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportParams.h"
#include "reports/TS_ReportStat.h"
#include "reports/TS_Reports.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_StavixService.h"

namespace fs = std::filesystem;

namespace stavix {
namespace {

struct TField {
  const char16_t* Name;
  const char16_t* Type;
  int Width;
  int Decimals;
};

// A table structure of the kind, starting from the system structure of that kind.
void AddStructure(TSClass_ObjectTypeDefinitions& defs, const String& desc, const String& displayName, int kind,
                  const String& systemName, const std::vector<TField>& fields, bool main,
                  const String& investigationType = String()) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      defs.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  if (TSClass_TableStructure* sys = SystemStructures()->GetSystemStructure(systemName))
    ts->FieldDefs()->AssignClass(sys->FieldDefs());
  for (const TField& f : fields) ts->FieldDefs()->AddField(f.Name, f.Type, f.Width, f.Decimals);
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(desc);
  ts->Description()->SetDisplayNameCLDefault(displayName);
  ts->Description()->SetTab_Type(uint16_t(kind));
  ts->Description()->SetFlag(0, main);
  if (!investigationType.empty()) ts->Description()->SetTab_InvestigationType(investigationType);
}

// The soil field of a layer table names the soil dictionary, whose signs
// fill the layers of the borehole log (sign level 1).
void SoilDrawnWithSigns(TSClass_TableStructure& layers) {
  TSClass_FieldDef* soil = layers.FieldDefs()->Field(layers.FieldDefs()->FindFieldIndex(u"SOIL"));
  soil->SetField_Dic(u"SOIL");
  soil->SetOption(2, true);
}

StavixPtr<TSClass_ObjectTypeDefinitions> WriteObjectTypes(const String& syslib) {
  auto defs = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  // Object type option bit 2: a location object type.
  TSClass_ObjectType* borehole = defs->ObjectTypes()->AddObjectType(u"BOREHOLE", u"Borehole", 1u << 2);
  AddDemoPrintPageVariable(*borehole);
  AddDemoScaleVariable(*borehole);
  for (const char16_t* n : {u"BHHEAD", u"BHLAYERS", u"BHSAMPLE", kDemoGroundDescriptionTable, kDemoSoundingRegister,
                            kDemoSoundingValues, u"BHBORE", u"BHFILL", u"BHPIPE", u"BHFILTER"})
    borehole->TableNames()->AddString(n);
  TSClass_ObjectType* well = defs->ObjectTypes()->AddObjectType(u"WELL", u"Well", 1u << 2);
  for (const char16_t* n : {u"WLHEAD", u"WLLAYERS", u"WLFILTERS"}) well->TableNames()->AddString(n);

  // The head data hold the names the location register keeps (its
  // SHORTNAME and LONGNAME are taken from them when an object is saved).
  // Their coordinates, ground elevation and coordinate system go into the
  // register the same way.
  AddStructure(*defs, u"BHHEAD", u"Borehole data", 1, u"LOCHEAD",
               {{u"SHORTNAME", u"C", 15, 0}, {u"LONGNAME", u"C", 160, 0}, {u"DRILLER", u"C", 40, 0},
                {u"METHOD", u"C", 20, 0}, {u"XCOORD", u"N", 20, 4}, {u"YCOORD", u"N", 20, 4},
                {u"ZCOORDB", u"N", 8, 2}, {u"EPSG", u"N", 5, 0}, {u"GWSTART", u"N", 8, 2}, {u"GWEND", u"N", 8, 2},
                {u"DRILLDATE", u"D", 10, 0},
                // what the DIN 4022 sheet's head names: the project line and the drilling time
                {u"PROJEKT", u"C", 80, 0}, {u"BOHRZ_VON", u"D", 10, 0}, {u"BOHRZ_BIS", u"D", 10, 0}},
               true, u"BOH");
  {
    // the groundwater levels of the head data: kind 1 (struck) at the start,
    // kind 3 (risen) at the end of drilling
    TSClass_FieldDefs* head = defs->TableStructures()->Structure(defs->TableStructures()->Count() - 1)->FieldDefs();
    head->Field(head->FindFieldIndex(u"GWSTART"))->SetOption(2, true);
    head->Field(head->FindFieldIndex(u"GWEND"))->SetOption(4, true);
  }
  AddStructure(*defs, u"BHLAYERS", u"Layers", 2, u"LOCDEPTH", {{u"SOIL", u"C", 20, 0}, {u"COLOUR", u"C", 20, 0}},
               false);
  SoilDrawnWithSigns(*defs->TableStructures()->Structure(defs->TableStructures()->Count() - 1));
  // the layer table of the SEP exchange: its layers and their samples travel in SEP texts
  defs->TableStructures()->Structure(defs->TableStructures()->Count() - 1)->Description()->SetFlag(1, true);
  // the layers described through the ground-description configuration BHGROUND.UGL
  AddStructure(*defs, kDemoGroundDescriptionTable, u"Ground description", 2, u"LOCDEPTN",
               {{u"GEOLDESC", u"C", 254, 0}, {u"GROUNDUNIT", u"C", 254, 0}}, false);
  defs->TableStructures()->Structure(defs->TableStructures()->Count() - 1)->Description()->SetTab_Opt(0x500);
  AddStructure(*defs, u"BHSAMPLE", u"Samples", 9, u"LOCPRBS", {{u"SAMPLEKIND", u"C", 10, 0}}, false, u"PRB");
  DemoSampleKindDrawnWithSigns(*defs->TableStructures()->Structure(defs->TableStructures()->Count() - 1));
  // the data sequences: a register whose records keep their values as texts
  AddStructure(*defs, kDemoSoundingRegister, u"Data sequences", 10, u"SNDREG",
               {{u"PARDESC", u"C", 254, 0}, {u"SNDDATA", u"B", 0, 0}}, false);
  AddStructure(*defs, kDemoSoundingValues, u"Data-sequence values", 11, u"SNDDATA", {}, false);
  // the well construction: borehole sections, backfill, pipes and their filters
  AddStructure(*defs, u"BHBORE", u"Borehole sections", 4, u"ASBBOHRL", {}, false);
  AddStructure(*defs, u"BHFILL", u"Backfill", 5, u"ASBVERFL", {{u"VFTYP", u"C", 40, 0}}, false);
  {
    // the backfill's codes draw with the signs of their dictionary
    TSClass_FieldDefs* fill = defs->TableStructures()->Structure(defs->TableStructures()->Count() - 1)->FieldDefs();
    fill->Field(fill->FindFieldIndex(u"VFCODE"))->SetField_Dic(kDemoBackfillDictionary);
  }
  AddStructure(*defs, u"BHPIPE", u"Pipes", 6, u"ASBRTOUR", {{u"ELWS", u"N", 5, 1}, {u"ELTYP", u"C", 40, 0}}, false);
  {
    TSClass_FieldDefs* pipe = defs->TableStructures()->Structure(defs->TableStructures()->Count() - 1)->FieldDefs();
    pipe->Field(pipe->FindFieldIndex(u"ELCODE"))->SetField_Dic(kDemoPipeDictionary);
  }
  AddStructure(*defs, u"BHFILTER", u"Filters", 8, u"ASBFILTR", {}, false, u"FIL");
  AddStructure(*defs, u"WLHEAD", u"Well data", 1, u"LOCHEAD",
               {{u"SHORTNAME", u"C", 15, 0}, {u"LONGNAME", u"C", 160, 0}, {u"OPERATOR", u"C", 40, 0}}, true, u"BOH");
  AddStructure(*defs, u"WLLAYERS", u"Layers", 2, u"LOCDEPTH", {{u"SOIL", u"C", 20, 0}}, false);
  AddStructure(*defs, u"WLFILTERS", u"Filters", 8, u"ASBFILTR", {{u"SCREEN", u"C", 20, 0}}, false, u"FIL");
  BindLayerDictionaries(*defs);
  GiveLayerDepthsTwoDecimals(*defs);
  {
    // the head data name the drilling method by its code in the dictionary
    // of methods and show the coordinates to the centimetre
    TSClass_FieldDefs* head = defs->TableStructures()->TableStructureByDescriptor(u"BHHEAD")->FieldDefs();
    head->Field(head->FindFieldIndex(u"METHOD"))->SetField_Dic(u"METHOD");
    for (const char16_t* coordinate : {u"XCOORD", u"YCOORD"})
      head->Field(head->FindFieldIndex(coordinate))->SetField_FmtText(u"20.2");
  }
  AddDemoPhotoTypes(*defs);
  AddDemoDIN4022Table(*defs);
  defs->SaveUpdates(syslib);
  return defs;
}

// Three boreholes of the demo project, each made as a new object and then
// given its head data and four to six layers; answers their location ids.
// The ground description of the first is also written as class XML into
// the root's file kDemoGroundDescriptionFile.
std::vector<int32_t> WriteBoreholes(TPJO_Database& db, const String& projectID, const String& root) {
  auto project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
  project->ProjectParams()->SetPrjID(projectID);
  project->ProjectDatabase = &db;
  const TDemoDictionaryRegistration dictionaries(StavixConfig()->GetConfigSystem()->SyslibFolder);
  const char16_t* soils[] = {u"S", u"G", u"U", u"T"};
  const char16_t* colours[] = {u"br", u"gr", u"ye"};
  std::vector<int32_t> ids;
  for (int n = 1; n <= 3; ++n) {
    const int32_t id = project->OBJECT_AddNew(u"BOREHOLE", TUnitType::tuc_metric, true, -1);
    ids.push_back(id);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*o, id, TTableTypeSet(), TTableTypeSet());
    TSClass_Record* head = o->TABLES_TableNeeded(u"BHHEAD")->GetRecord(0);
    head->SetValueByFieldName(u"SHORTNAME", u"B" + IntToStr(n));
    head->SetValueByFieldName(u"LONGNAME", u"Borehole " + IntToStr(n));
    head->SetValueByFieldName(u"DRILLER", DemoDriller(n));
    head->SetValueByFieldName(u"METHOD", n % 2 ? u"RC" : u"PD");
    const TDemoBoreholePosition& at = kDemoBoreholePositions[n - 1];
    head->SetValueByFieldName(u"XCOORD", Ext_Str::FloatToDotStr(at.X));
    head->SetValueByFieldName(u"YCOORD", Ext_Str::FloatToDotStr(at.Y));
    head->SetValueByFieldName(u"ZCOORDB", Ext_Str::FloatToDotStr(at.Elevation));
    head->SetValueByFieldName(u"EPSG", IntToStr(kDemoEPSG));
    head->SetValueByFieldName(u"DRILLDATE", DemoDrillDate(n));
    head->SetValueByFieldName(u"PROJEKT", projectID + u" Demo project");
    head->SetValueByFieldName(u"BOHRZ_VON", DemoDrillDate(n));
    head->SetValueByFieldName(u"BOHRZ_BIS", DemoDrillEndDate(n));
    head->SetRecordState(TRecordState::trst_update);
    TSClass_Table* layers = o->TABLES_TableNeeded(u"BHLAYERS");
    const int count = 3 + n;  // 4, 5 and 6 layers
    for (int k = 1; k <= count; ++k) {
      TSClass_Record* r = layers->AppendObjectRecord(false);
      r->RecordID = k;
      r->SetValueByFieldName(u"DEPTH", IntToStr(k * 2));
      r->SetValueByFieldName(u"SOIL", soils[(k + n) % 4]);
      r->SetValueByFieldName(u"COLOUR", colours[(k * n) % 3]);
      AddDemoDIN4022Layer(*o, k, soils[(k + n) % 4], colours[(k * n) % 3]);
    }
    CheckLayerDescriptions(*layers);
    FillDemoGroundDescription(*o, n);
    if (n == 1) WriteDemoGroundDescriptionFile(*o, root + kDemoGroundDescriptionFile);
    if (n == 1) AddDemoSampleRegisterRows(*o->TABLES_TableNeeded(u"BHSAMPLE"), projectID, id);
    if (n == 1) AddDemoSounding(*o);
    if (n == 1) FillDemoWell(*o);
    if (n == 1) AddDemoDIN4022Groundwater(*o);
    o->TABLES_CalculateUpdated();
    o->LocRegUpdate = true;
    project->OBJECT_SaveUpdates(*o);
  }
  return ids;
}

void WriteStartLayout(const String& fileName, const String& projectID, const std::vector<int32_t>& boreholes);

// The demo project database: its system tables and the object types of the
// system library registered in it; then the start page that links to its boreholes.
// An empty project database (system tables and project manager, no object
// types and no projects): the template the sent data are copied into.
void WriteEmptyProjectDatabase(const String& file) {
  const std::string path = ToUtf8(file);
  fs::remove(path);
  std::ofstream(path, std::ios::binary).close();  // an empty file is an empty SQLite database
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Template");
  db.SDO_OpenConnection(u"DriverID=SQLite;Database=" + file, String(), true);
  db.TABLES_CheckSystemTables(true);
  db.PRJMAN_Prepare();
  db.SDO_CloseDataBase();
}

void WriteProjectDatabase(const String& root, TSClass_ObjectTypeDefinitions& objectTypes) {
  const std::string file = ToUtf8(root) + "DEMO.db";
  fs::remove(file);
  std::ofstream(file, std::ios::binary).close();  // an empty file is an empty SQLite database
  const String connection = u"DriverID=SQLite;Database=" + FromUtf8(file);
  {
    // the configuration names the database file relative to the root, so a
    // copied or moved demo folder serves its own database
    TMemIniFile ini(root + u"STAVIX.INI");
    ini.WriteString(u"SystemDataBases", u"DB1", u"Demo");
    ini.WriteString(u"Demo", u"FireDACConnection", u"DriverID=SQLite;Database=DEMO.db");
    ini.UpdateFile();
  }
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
  db.SDO_OpenConnection(connection, String(), true);
  db.TABLES_CheckSystemTables(true);
  for (const char16_t* type : {u"BOREHOLE", u"WELL"}) {
    db.LOCTYPE_Register(type, &objectTypes,
                        TObjectTypeRegisterOptions(TObjectTypeRegisterOption::otrop_WithoutLoadingDictionaries));
    db.TABLES_CheckObjectTypeLOCTables(type);
  }
  // One project in the project manager.
  db.PRJMAN_Prepare();
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  String errorText;
  if (!db.PRJMAN_PrepareProjectParams(*params, u"DEMO01", u"Demo project", u"STAVIX", u"DEMO", {}, false,
                                      errorText))
    throw EStavixError::CreateStr(errorText);
  params->SetPrjDatabaseName(u"Demo");
  db.PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, *params);
  const std::vector<int32_t> boreholes = WriteBoreholes(db, params->PrjID(), root);
  WriteDemoSamples(db, StavixConfig()->GetConfigSystem()->SyslibFolder, params->PrjID(), boreholes.front());
  WriteDemoWaterAnalyses(db, StavixConfig()->GetConfigSystem()->SyslibFolder, params->PrjID(), boreholes.front());
  WriteDemoFilterReadings(db, StavixConfig()->GetConfigSystem()->SyslibFolder, DemoFilterINVID());
  WriteDemoPhotos(db, objectTypes, params->PrjID(), boreholes.front());
  db.SDO_CloseDataBase();
  WriteStartLayout(root + u"web/Start.slo", params->PrjID(), boreholes);
  WriteEmptyProjectDatabase(StavixConfig()->GetConfigSystem()->SyslibFolder + u"dbtemplate04.sys");
  WriteSectionLayout(root + u"web/Section.slo", params->PrjID(), boreholes);
}

struct TCode {
  const char16_t* Code;
  const char16_t* Long;
};

// Each soil code is a main component (intensity 10) drawn with a hatch of
// its own.
void GiveSoilSigns(TSClass_Dictionary& soil) {
  const std::pair<const char16_t*, uint16_t> signs[] = {
      {u"S", kDemoSignSand}, {u"G", kDemoSignGravel}, {u"U", kDemoSignSilt}, {u"T", kDemoSignClay}};
  for (const auto& [code, number] : signs) {
    TSClass_DictionaryCodeSign* sign = soil.GetCodes()->SEARCH_SearchCode(code, false)->CodeDefs()->DefaultCodeDef()->Sign();
    sign->SetPVByte(1, 10);
    sign->SetPVWord16(2, number);
  }
}

void WriteDictionaries(const String& syslib) {
  auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  struct TDic {
    const char16_t* Descriptor;
    const char16_t* Name;
    std::vector<TCode> Codes;
  };
  const std::vector<TDic> dictionaries = {
      {u"SOIL", u"Soil kinds", {{u"S", u"Sand"}, {u"G", u"Gravel"}, {u"U", u"Silt"}, {u"T", u"Clay"}}},
      {u"COLOUR", u"Colours", {{u"br", u"brown"}, {u"gr", u"grey"}, {u"ye", u"yellow"}}},
      {u"METHOD", u"Drilling methods", {{u"RC", u"Rotary core"}, {u"PD", u"Percussion"}}},
      {kDemoPipeDictionary, u"Pipe codes", {{u"vr", u"Plain pipe"}, {kDemoFilterCode, u"Filter pipe"},
                                            {kDemoProtectiveCode, u"Protective pipe"}, {kDemoSumpCode, u"Sump cap"},
                                            {kDemoWaterLevelCode, u"Water level"}}},
  };
  for (const TDic& dic : dictionaries) {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(dic.Descriptor);
    d->GetDescription()->SetDisplayName(dic.Name);
    d->GetDescription()->SetLanguageID(kDemoTableSet);
    for (const TCode& c : dic.Codes) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c.Code);
      code->CodeDefs()->CheckDefaultItem();
      code->SetDefaultLong(c.Long);
    }
    d->GetCodes()->PrepareRuntimes();
    if (SameText(dic.Descriptor, u"SOIL")) GiveSoilSigns(*d);
    if (SameText(dic.Descriptor, kDemoPipeDictionary)) GivePipeCodeSigns(*d);
    d->SaveStavixClassToFile(ToUtf8(syslib + dic.Descriptor + u".SSD"));
    registration->AddRegistrationItem(dic.Descriptor, dic.Name, u",;", 0, 1, String());
  }
  AddDemoSep3Dictionaries(*registration, syslib);
  AddDemoLimeDictionary(*registration, syslib);
  AddDemoGroundwaterDictionary(*registration, syslib);
  AddDemoBackfillDictionary(*registration, syslib);
  AddDemoSampleKindDictionary(*registration, syslib);
  registration->SaveDictionaryRegistration(true, false, syslib);
}

// The unit catalogue: the SI base units of length, mass, time and
// temperature and a few units of each kind defined over them.
// The measurement description: the samples' inventory type PRB measures the
// water analysis W01 with three numeric parameters.
void WriteMeasurementDescription(const String& syslib) {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
  prb->SetDescriptor(u"PRB");
  prb->SetDisplayNameCLDefault(u"Samples");
  prb->SetOptions(uint32_t(TMesPointRegType::mprt_PrbReg));
  prb->DataTypes()->AddString(u"W01");
  TSClass_MeasurementDataType* w01 = d->GetDataTypes()->AddDataType();
  w01->SetDescriptor(u"W01");
  w01->SetDisplayNameCLDefault(u"Water analysis");
  TSClass_MeasurementParameterGroup* g = w01->MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(u"W01");
  g->SetDisplayNameCLDefault(u"Water analysis");
  // each parameter names its group, as the project's parameter table stores it
  g->ParamDefs()->AddField(u"PH", u"N", 5, 2, u"pH value")->SetField_Grp(u"W01");
  TSClass_FieldDef* lf = g->ParamDefs()->AddField(u"LF", u"N", 8, 1, u"Electrical conductivity");
  lf->SetField_Grp(u"W01");
  lf->SetField_Unit(kDemoConductivityUnit);
  g->ParamDefs()->AddField(u"TEMP", u"N", 5, 1, u"Water temperature")->SetField_Grp(u"W01");
  AddDemoWaterAnalysisType(*d);
  AddDemoFilterInvType(*d);
  d->DESCRIPTION_SaveToFolder(syslib);
}

// Two analytical methods as a method list to take in: the first start turns
// SYSLIB/Methoden_Import.txt into SYSLIB/MESVALEXT.SYS and deletes it.
void WriteMethodImport(const String& syslib) {
  Ext_Str::SaveTextFile(syslib + u"Methoden_Import.txt",
                        u"1;Electrode (pH);DIN 38404-5;glass electrode\r\n"
                        u"2;Conductivity;DIN EN 27888;at 25 degrees Celsius\r\n");
}

// The exchange-format filters of the previous file generation, read at
// start-up: an empty filter list (record 2006, its identity as an 8-bit text,
// version 0.1, no filters).
void WriteImportFilters(const String& syslib) {
  TMemoryStream s;
  {
    TSWriter w(s);
    w.WriteU16(2006);
    w.WriteSTM_ID(u"Stavix20-IXFLTS");
    w.WriteByte(0);
    w.WriteByte(1);
    w.WriteU32(0);
  }
  WriteFileAtomic(ToUtf8(syslib + u"IMEXFLTR.SYS"), s.Data());
}

void WriteUnitCatalogue(const String& syslib) {
  using RL = TResourceLanguage;
  auto catalogue = TS_Stavix::CreateRoot<TSClass_SUnitSystem>();
  for (const char16_t* base : {u"m", u"kg", u"s", u"K"}) catalogue->GetBaseSIUnits()->AddBaseSIUnit(0, base);
  struct TUnitRow {
    const char16_t* Name;
    const char16_t* Symbol;
    const char16_t* Expression;
  };
  struct TGroupRow {
    const char16_t* Name;
    std::vector<TUnitRow> Units;
  };
  const std::vector<TGroupRow> groups = {
      {u"Length", {{u"metre", u"m", u"m"}, {u"kilometre", u"km", u"1000 * m"}, {u"centimetre", u"cm", u"m / 100"},
                   {u"millimetre", u"mm", u"m / 1000"}, {u"foot", u"ft", u"0.3048 * m"}}},
      {u"Mass", {{u"kilogram", u"kg", u"kg"}, {u"gram", u"g", u"kg / 1000"}, {u"tonne", u"t", u"1000 * kg"}}},
      {u"Time", {{u"second", u"s", u"s"}, {u"minute", u"min", u"60 * s"}, {u"hour", u"h", u"3600 * s"},
                 {u"day", u"d", u"86400 * s"}}},
      {u"Temperature", {{u"kelvin", u"K", u"K"}, {u"degree Celsius", u"°C", u"MakeAffine(273.15,1) * K"},
                        {u"degree Fahrenheit", u"°F", u"MakeAffine(459.67,0.5555555555555556) * K"}}},
  };
  for (const TGroupRow& g : groups) {
    TSClass_SUnitSystem_Units* units =
        catalogue->GetUnitGroups()->AddGroup({{RL::sstr_english, g.Name}, {RL::sstr_german, g.Name}})->Units();
    for (const TUnitRow& u : g.Units)
      units->AddUnit({{RL::sstr_english, u.Name}}, {{RL::sstr_german, u.Symbol}}, u.Expression);
  }
  catalogue->SaveStavixClassToFile(ToUtf8(syslib + kUnitCatalogueFileName));
}

// The start page of the site: a title and, for each demo borehole, a text
// that opens its portal page (the layout "Probe") and one that opens its log
// (the layout "Log"), each a portal link passing the borehole's object id;
// the first borehole's pH profile, report, water charts and pH time line;
// the site plan and the web map.
void WriteStartLayout(const String& fileName, const String& projectID, const std::vector<int32_t>& boreholes) {
  auto layout = NewDemoLayout();
  layout->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
  auto* title = AddDemoElement<TSClass_DrawVarText>(*layout->GraphicObjects(), SLOT_ESCText, u"Title",
                                                    TElementRectangle{150, 150, 1800, 120});
  title->SetText(u"Demo project " + projectID + u": boreholes");
  title->GetFont()->SetFontSize(20);
  title->GetFont()->SetFontBold(true);
  int32_t top = 400;
  for (size_t i = 0; i < boreholes.size(); ++i, top += 120) {
    const String number = IntToStr(int64_t(i + 1));
    String location = IntToStr(int64_t(boreholes[i]));
    location.insert(0, location.size() < 4 ? 4 - location.size() : 0, u'0');
    const String objectID = projectID + location + u"???000";
    const auto addLink = [&](const String& name, const String& text, int32_t left, const String& layoutName) {
      auto* t = AddDemoElement<TSClass_DrawVarText>(*layout->GraphicObjects(), SLOT_ESCText, name,
                                                    TElementRectangle{left, top, 800, 80});
      t->SetText(text);
      t->GetFont()->SetFontSize(12);
      t->GetFont()->SetFontUnderline(true);
      t->GetFont()->SetFontColor(kDemoLinkBlue);
      t->AddPortalPageLink(layoutName)->SLLink()->LinkGetPortalPage()->ObjectIDs()->AddObjectID(objectID);
    };
    addLink(u"Probe " + number, u"Borehole " + number + u": portal page", 150, u"Probe");
    addLink(u"Log " + number, u"Borehole " + number + u": log", 1050, u"Log");
    // the borehole with samples also links to its depth profile
    if (i == 0) {
      top += 120;
      addLink(u"Profile " + number, u"Borehole " + number + u": pH profile", 1050, u"Profile");
      top += 120;
      addLink(u"Report " + number, u"Borehole " + number + u": layers and pH report", 1050, u"Report");
      top += 120;
      addLink(u"Charts " + number, u"Borehole " + number + u": water charts", 1050, u"Charts");
      top += 120;
      addLink(u"TimeLine " + number, u"Borehole " + number + u": pH time line", 1050, u"TimeLine");
    }
  }
  // below the boreholes, the site plan of all of them
  auto* sitePlan = AddDemoElement<TSClass_DrawVarText>(*layout->GraphicObjects(), SLOT_ESCText, u"SitePlan",
                                                       TElementRectangle{150, top + 60, 800, 80});
  sitePlan->SetText(u"Site plan of the boreholes");
  sitePlan->GetFont()->SetFontSize(12);
  sitePlan->GetFont()->SetFontUnderline(true);
  sitePlan->GetFont()->SetFontColor(kDemoLinkBlue);
  sitePlan->AddPortalPageLink(u"SitePlan");
  // beside it, the web map of the same boreholes over the base map
  auto* webMap = AddDemoElement<TSClass_DrawVarText>(*layout->GraphicObjects(), SLOT_ESCText, u"WebMap",
                                                     TElementRectangle{1050, top + 60, 800, 80});
  webMap->SetText(u"Web map of the boreholes");
  webMap->GetFont()->SetFontSize(12);
  webMap->GetFont()->SetFontUnderline(true);
  webMap->GetFont()->SetFontColor(kDemoLinkBlue);
  if (TSClass_SLLink* link = webMap->AddPortalPageLink(String())->SLLink()) {
    link->SetLinkType(slinkt_GoToURL);
    link->LinkGoToURL()->SetURLMacro(u"/GetMap?WEBSITE=Demo&MapName=Site%20map");
  }
  layout->SaveToFile(fileName);
}

// The borehole layout of the portal: a single-object frame that a request
// binds to its location, holding a text that names the layout and leads
// back to the start page, and below it a rectangle, an ellipse and a circle
// filled with the sand sign.
void WriteProbeLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  layout->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
  auto* frame = AddDemoElement<TSClass_SObjectFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"Borehole",
                                                     TElementRectangle{100, 100, 1900, 400});
  // the title links back to the start page of the site
  auto* text = AddDemoElement<TSClass_DrawVarText>(*frame->GroupObjects(), SLOT_ESCText, u"Title",
                                                   TElementRectangle{150, 150, 1800, 150});
  text->SetText(u"Probe: $DRILLER$ ($METHOD@C$)");
  text->TextRenderOptions()->SetTextRenderType(ptro_html);
  text->AddPortalPageLink(u"Start");
  // below the frame, a rectangle hatched with the sand sign: black dots on white
  auto* sand = AddDemoElement<TSClass_DrawRectangle>(*layout->GraphicObjects(), SLOT_Rectangle, u"Sand",
                                                     kDemoSandRectangle);
  sand->SignOutLine()->Sign()->SetVectorSign(kStandardSignLib, kDemoSignSand, 0x000000, 0xFFFFFF);
  auto* ellipse = AddDemoElement<TSClass_DrawEllipse>(*layout->GraphicObjects(), SLOT_Ellipse, u"Pond", kDemoEllipse);
  ellipse->SignOutLine()->Sign()->SetVectorSign(kStandardSignLib, kDemoSignSand, 0x000000, 0xFFFFFF);
  ellipse->SignOutLine()->OutLine()->SetStyle(1);
  auto* circle = AddDemoElement<TSClass_DrawCircle>(*layout->GraphicObjects(), SLOT_Circle, u"Shaft", kDemoCircle);
  circle->SignOutLine()->Sign()->SetVectorSign(kStandardSignLib, kDemoSignSand, 0x000000, 0xFFFFFF);
  circle->SignOutLine()->OutLine()->SetStyle(1);
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
}

// The borehole log of the portal: a single-object frame that a request binds
// to its location, holding a title with the borehole's name and a log element that draws the layer table BHLAYERS
// as a column of bands filled with the signs of the soil codes, at a fixed
// scale from the top of the first layer.
// With a head, the title also names the borehole's long name and head lines
// below it give the project, drilling and position (the page "Log"), and a
// legend below the columns explains what the log draws.
void WriteLogLayout(const String& fileName, const String& dataSource = u"BHLAYERS", bool drawFilters = false,
                    bool quickView = false, bool withHead = false) {
  auto layout = NewDemoLayout();
  auto* frame = AddDemoBoreholeFrame(*layout, u"log");
  // the title above the column names the borehole
  auto* title = AddDemoElement<TSClass_DrawVarText>(
      *frame->GroupObjects(), SLOT_ESCText, u"Title",
      withHead ? kDemoLogTitleRectangle : TElementRectangle{kDemoLogRectangle.XPos, 150, 1500, 100});
  title->SetText(withHead ? kDemoLogTitle : u"Borehole $SHORTNAME$");
  if (withHead) AddDemoLogHead(*frame->GroupObjects());
  auto* log = AddDemoElement<TSClass_DrawLog>(*frame->GroupObjects(), SLOT_EDinCol, u"Log", kDemoLogRectangle);
  log->LogParams()->LogDataSource()->SetDataSource(dataSource);
  SetDemoLogTexts(*log, dataSource);
  // the filter sections of the well beside the layers
  log->LogParams()->LogGraphic()->LogSpecialElements()->LogFilters()->SetDrawFilters(drawFilters);
  AddDemoGWaterColumn(*frame->GroupObjects(), dataSource);
  AddDemoDepthScale(*frame->GroupObjects());
  AddDemoSamplesColumn(*frame->GroupObjects());
  if (withHead) AddDemoLogLegend(*frame->GroupObjects(), u"Log");
  if (quickView) AddDemoLogQuickView(*layout, *frame);
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
}

// The depth profile of the portal: the frame of the log layout holding the
// log of BHLAYERS and beside it a data sequence of the first parameter of
// W01 (pH) from the measurements of the samples, drawn as a curve on the
// log's depth scale against a value axis of fixed range and length.
void WriteProfileLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  auto* frame = AddDemoBoreholeFrame(*layout, u"profile");
  auto* title = AddDemoElement<TSClass_DrawVarText>(*frame->GroupObjects(), SLOT_ESCText, u"Title",
                                                    TElementRectangle{kDemoLogRectangle.XPos, 130, 560, 80});
  title->SetText(u"Borehole $SHORTNAME$: pH");
  // the log comes first: of two members reaching the same depth it leads the pages
  auto* log = AddDemoElement<TSClass_DrawLog>(*frame->GroupObjects(), SLOT_EDinCol, u"Log", kDemoLogRectangle);
  log->LogParams()->LogDataSource()->SetDataSource(u"BHLAYERS");
  auto* profile = AddDemoElement<TSClass_DrawDataSequence>(*frame->GroupObjects(), SLOT_ESondi, u"pH",
                                                           kDemoProfileRectangle);
  TSClass_DataSeq* params = profile->SOParams();
  TSClass_DataSeqSerie* serie = params->Serien()->Serie(0);
  serie->ParamDef()->SetParamName(kDemoProfileParameter);
  serie->Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  // a line only: the area beside the curve stays empty
  serie->Graphic()->Curve()->SetCloseToAxis(false);
  serie->Graphic()->Curve()->SignOutLine()->SetBrushSign(0, 0x000000);
  TSClass_ValueAxisParams* axis = params->ParameterAchse()->Skala();
  axis->SetUserRange(true);
  axis->SetUserVon(kDemoProfileFrom);
  axis->SetUserBis(kDemoProfileTo);
  axis->SetStep(0.5);
  axis->SetUserAbstCMM(int16_t(kDemoProfileAxisLength / ((kDemoProfileTo - kDemoProfileFrom) / 0.5)));
  params->ParameterAchse()->Beschriftung()->SetAnzKomma(1);
  params->Serien()->ParamAxisChange(*axis);
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
}

// The sounding of a borehole: an object frame at the log's scale holding a
// title and the data sequence "CPT 1" drawn as a curve against a value axis
// of cone resistance. The title names the borehole's first stored sequence,
// or says it has none; the axis is captioned with what it measures (the
// parameter name itself, ">DS:CPT 1", is the layout's link to the sequence).
void WriteSoundingLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  auto* frame = AddDemoBoreholeFrame(*layout, u"sounding");
  auto* title = AddDemoElement<TSClass_DrawVarText>(*frame->GroupObjects(), SLOT_ESCText, u"Title",
                                                    TElementRectangle{kDemoSoundingRectangle.XPos, 130, 1200, 80});
  title->SetText(kDemoSoundingTitle);
  auto* sounding = AddDemoElement<TSClass_DrawDataSequence>(*frame->GroupObjects(), SLOT_ESondi, u"CPT 1",
                                                            kDemoSoundingRectangle);
  TSClass_DataSeq* params = sounding->SOParams();
  TSClass_DataSeqSerie* serie = params->Serien()->Serie(0);
  serie->ParamDef()->SetParamName(kDemoSoundingParameter);
  serie->SetUserCaption(kDemoSoundingCaption);
  serie->Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  serie->Graphic()->Curve()->SetCloseToAxis(false);
  serie->Graphic()->Curve()->SignOutLine()->SetBrushSign(0, 0x000000);
  TSClass_ValueAxisParams* axis = params->ParameterAchse()->Skala();
  axis->SetUserRange(true);
  axis->SetUserVon(kDemoSoundingFrom);
  axis->SetUserBis(kDemoSoundingTo);
  axis->SetStep(kDemoSoundingStep);
  axis->SetUserAbstCMM(
      int16_t(kDemoSoundingAxisLength / ((kDemoSoundingTo - kDemoSoundingFrom) / kDemoSoundingStep)));
  params->ParameterAchse()->Beschriftung()->SetAnzKomma(0);
  params->Serien()->ParamAxisChange(*axis);
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
}

// The report of the portal: a single-object frame that a request binds to
// its location, holding first a report of the borehole's layers (depth,
// soil and colour codes, read through the frame's query "Layers" over
// BHLAYERS, one line per layer) and below it a statistics report of the pH
// of W01 over the borehole's samples.
constexpr const char16_t* kDemoLayerTable = u"STAVIX_LOC_BHLAYERS";

TSClass_Report* AddDemoReport(TSClass_GraphicObjects& to, const String& name, const TElementRectangle& r,
                              std::initializer_list<std::pair<const char16_t*, const char16_t*>> columns) {
  auto* element = AddDemoElement<TSClass_DrawReport>(to, SLOT_ELTable, name, r);
  TSClass_Report* report = element->GetReport();
  TSClass_ReportCols* cols = report->ReportCols();
  cols->FreeAll();  // a new list holds one default column
  for (const auto& [macro, title] : columns) {
    TSClass_ReportCol* col = cols->AddCol();
    col->TextParams()->SetText(macro);
    col->TextParams()->SetIgnoreDBBackSlash(true);
    col->ColParams()->SetColumnTitle(title);
    col->ColParams()->SetColWide(300);
  }
  report->ReportHeader()->SetDrawHeader(true);
  report->ReportLayout()->SetLeftMargin(15);
  report->ReportLayout()->SetRightMargin(15);
  report->ReportLayout()->SetTopMargin(10);
  report->ReportLayout()->SetBottomMargin(10);
  return report;
}

void WriteReportLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  auto* frame = AddDemoElement<TSClass_SObjectFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"Borehole",
                                                     TElementRectangle{100, 100, 1900, 2770});
  // the frame's query: the layer rows of the bound borehole in depth order
  TSClass_SQSingleQuery* query = frame->FrameQueries()->AddQuery();
  query->SetName(u"Layers");
  query->SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  query->Tables()->AddTable(kDemoLayerTable);
  query->TemplateDef()->Join()->SetJoinText(kDemoLayerTable);
  query->SetDefaultTemplateFieldsToTable(kDemoLayerTable, TWhatFields::templateFields_Dest);
  query->Visuals()->AddVisual(String(kDemoLayerTable) + u".DEPTH");
  query->Visuals()->AddVisual(String(kDemoLayerTable) + u".SOIL");
  query->Visuals()->AddVisual(String(kDemoLayerTable) + u".COLOUR");

  auto* title = AddDemoElement<TSClass_DrawVarText>(*frame->GroupObjects(), SLOT_ESCText, u"Title",
                                                    TElementRectangle{150, 130, 1500, 100});
  title->SetText(u"Borehole $SHORTNAME$: layers and pH");
  TSClass_Report* layers = AddDemoReport(*frame->GroupObjects(), u"Layers", TElementRectangle{150, 300, 900, 1000},
                                         {{u"$STAVIX_LOC_BHLAYERS:DEPTH$", u"Depth"},
                                          {u"$STAVIX_LOC_BHLAYERS:SOIL@C$", u"Soil"},
                                          {u"$STAVIX_LOC_BHLAYERS:COLOUR@C$", u"Colour"}});
  layers->SetReportType(grfrp_basic);
  layers->ReportDataSource()->SetDataSource(u"-> Layers");

  TSClass_Report* stat = AddDemoReport(*frame->GroupObjects(), u"pH statistics",
                                       TElementRectangle{150, 1400, 900, 600},
                                       {{u"$%MESPARAMSHORT$", u"Parameter"},
                                        {u"$%MESPARAMCOUNT$", u"Count"},
                                        {u"$%MESPARAMMID$", u"Mean"}});
  stat->SetReportType(grfrp_calculated);
  stat->SetCalcReportType(grfcrp_Statistic);
  stat->ReportDataSource()->SetDataSource(u"->SMPREP");
  auto* settings = stat->ReportStat()->As<TSClass_ReportStat>();
  if (!settings) throw EStavixError::CreateStr(u"The statistics report has no statistics settings.");
  settings->SetParameterSourceType(pms_Manuell);
  // all samples of the borehole form one series of values
  settings->SetMergeMethod(repStat_MergeINVsOfLocation);
  settings->ManuellParams()->AddParam(u"W01:PH");
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
}

void WriteServiceFiles(const String& root) {
  auto service = TS_Stavix::CreateRoot<TSClass_StavixService>();
  service->ProgramFolder = root;
  service->SetAutostartHTTP(true);
  TSClass_HTTP_ServerConfig* config = service->GetHTTP_Server()->GetServerConfig();
  config->SetPort(8080);
  config->SetLogFileFolder(root + u"log/");
  config->SetMainPageTitle(u"Stavix Server");
  auto* site = static_cast<TSClass_StavixConfigWebSite*>(
      config->ConfigWebSites()->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
  site->SetName(u"Demo");
  site->SetWebSiteRoot(root + u"web/");
  // the site's requests read the demo project database
  site->SetDBAlias(u"Demo");
  site->SetPVPathString(6, root + u"tmp/");
  site->GetLayouts()->AddLayout(u"Start", root + u"web/Start.slo")->SetIsStartLayout(true);
  // the borehole layout is served by name to image requests as well
  site->GetLayouts()->AddLayout(u"Probe", root + u"web/Probe.slo");
  site->GetLayouts()->AddLayout(u"Log", root + u"web/Log.slo");
  site->GetLayouts()->AddLayout(u"Well", root + u"web/Well.slo");
  site->GetLayouts()->AddLayout(u"LogGD", root + u"web/LogGD.slo");
  site->GetLayouts()->AddLayout(u"Profile", root + u"web/Profile.slo");
  site->GetLayouts()->AddLayout(u"Sounding", root + u"web/Sounding.slo");
  site->GetLayouts()->AddLayout(u"Report", root + u"web/Report.slo");
  site->GetLayouts()->AddLayout(u"Charts", root + u"web/Charts.slo");
  site->GetLayouts()->AddLayout(u"TimeLine", root + u"web/TimeLine.slo");
  site->GetLayouts()->AddLayout(u"Section", root + u"web/Section.slo");
  // the site plan of the demo boreholes, written once the project holds them
  site->GetLayouts()->AddLayout(u"SitePlan", root + u"web/SitePlan.slo");
  // the GIS map of the database's document archive
  site->GetLayouts()->AddLayout(u"Map", root + u"web/Map.slo");
  // the layout list with the report "Logs" (its reference list web/DemoRefs.slc is found by name)
  site->GetLayouts()->AddLayout(u"Demo", root + u"web/Demo.sll");
  // the core photograph beside the log, and the DIN 4022 sheet
  site->GetLayouts()->AddLayout(u"Photos", root + u"web/Photos.slo");
  site->GetLayouts()->AddLayout(u"DIN4022", root + u"web/DIN4022.slo");
  AddLayoutClasses();
  AddBoreholeLogClasses();
  AddChartClasses();
  AddReportClasses();
  AddMapClasses();
  WriteProbeLayout(root + u"web/Probe.slo");
  WriteLogLayout(root + u"web/Log.slo", u"BHLAYERS", true, true, true);
  WriteWellLayout(root + u"web/Well.slo");
  // the same log over the ground-description table
  WriteLogLayout(root + u"web/LogGD.slo", kDemoGroundDescriptionTable, false, true);
  WriteProfileLayout(root + u"web/Profile.slo");
  WriteSoundingLayout(root + u"web/Sounding.slo");
  WriteReportLayout(root + u"web/Report.slo");
  WriteChartsLayout(root + u"web/Charts.slo");
  WriteTimeLineLayout(root + u"web/TimeLine.slo");
  WriteMapLayout(root + u"web/Map.slo");
  WriteDemoLayoutLists(root + u"web/");
  WritePhotosLayout(root + u"web/Photos.slo");
  WriteDIN4022Layout(root + u"web/DIN4022.slo");
  service->SaveAllConfig();

  TMemIniFile ini(service->ConfigFileName_INI());
  ini.WriteInteger(u"StavixService", u"AdminPort", int32_t(TSClass_StavixService::kDefaultAdminPort));
  ini.UpdateFile();
}

}  // namespace
}  // namespace stavix

int main(int argc, char** argv) {
  using namespace stavix;
  if (argc == 2 && std::string(argv[1]) == "--demo-version") {
    std::printf("%d\n", kDemoDataVersion);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: stavix-sysdata OUTDIR\n");
    return 2;
  }
  try {
    const fs::path out = fs::absolute(argv[1]).lexically_normal();
    for (const char* sub : {"SYSLIB", "log", "web", "tmp"}) fs::create_directories(out / sub);
    const String root = FromUtf8(out.string() + "/");
    AddModelClasses();
    AddProjectStoreClasses();
    AddDictionaryClasses();
    AddObjectsClasses();
    AddMeasurementDescriptionClasses();
    AddMeasurementInputMaskClasses();
    {
      // The system library lies in the default folder SYSLIB of the root.
      TMemIniFile ini(root + u"STAVIX.INI");
      ini.WriteString(u"System", u"SysPath", u"");
      // print files and reports go to the built-in PDF printer
      ini.WriteString(u"PrintDevices", u"PDF", u"Stavix PDF");
      ini.UpdateFile();
    }
    // The configuration of the root makes the stored paths relative to it.
    CreateStavixConfig(root);
    const String syslib = StavixConfig()->GetConfigSystem()->SyslibFolder;
    CreateSystemStructures();
    auto objectTypes = WriteObjectTypes(syslib);
    WriteDictionaries(syslib);
    WriteDemoGroundDescriptionConfig(syslib);
    WriteDemoInputMasks(syslib, *objectTypes);
    WriteUnitCatalogue(syslib);
    WriteImportFilters(syslib);
    WriteMethodImport(syslib);
    WriteMeasurementDescription(syslib);
    WriteDemoGraphicLibraries(syslib);
    WriteServiceFiles(root);
    WriteProjectDatabase(root, *objectTypes);
    WriteDemoQuery(StavixConfig()->GetConfigSystem()->QueryDefFolder());
    WriteDemoLayerQuery(StavixConfig()->GetConfigSystem()->QueryDefFolder());
    WriteDemoAGSLegendQuery(syslib);
    WriteSitePlanLayout(root + u"web/SitePlan.slo", StavixConfig()->GetConfigSystem()->QueryDefFolder());
    WriteDemoGISMap(root, root + u"DEMO.db", StavixConfig()->GetConfigSystem()->QueryDefFolder());
    WriteDemoMesImport(root);
    WriteDemoUsers(StavixConfig()->GetConfigSystem()->ConfigFolder());
    WriteDemoGoogleConfig(StavixConfig()->GetConfigSystem()->ConfigFolder());
    WriteDemoSep3CodeList(StavixConfig()->GetConfigSystem()->ConfigFolder());
    WriteDemoSepToLgrbCodeList(syslib);
    WriteDemoPublications(StavixConfig()->GetConfigSystem()->ConfigFolder());
    WriteDemoXmlTemplates(StavixConfig()->GetConfigSystem()->ConfigFolder());
    WriteDemoReportTemplate(root + u"web/");
    std::ofstream(out / "DEMO.version") << kDemoDataVersion << "\n";
    FreeSystemStructures();
    FreeStavixConfig();
    std::printf("%s\n", out.string().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-sysdata: %s\n", e.what());
    return 1;
  }
}
