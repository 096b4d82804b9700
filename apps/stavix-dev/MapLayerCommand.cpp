// stavix-dev ROOT maplayer OUTDIR
// Loads the demo query "All boreholes" of the configuration's query folder
// over the demo project DEMO01 as the point layer of a map in EPSG 4326
// (WGS 84, longitude first): each borehole at its register coordinates,
// converted from the register's own EPSG code, with the register's
// columns as attributes. Exports the layer as a shape file (code 1152) and
// as GeoJSON (code 1156) into OUTDIR ("boreholes.shp", "boreholes.geojson")
// and prints one line a feature: short name, longitude, latitude.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "DemoQuery.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Export.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISQueryLayer.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQVisuals.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

constexpr uint32_t kMapEPSG = 4326;

// The column of the result table named `name`, alone or table-qualified.
String ResultColumn(const TSClass_Table& table, StringView name) {
  const TSClass_FieldDefs* defs = table.FieldDefs();
  for (int i = 0; i < defs->Count(); ++i) {
    const String field = defs->Field(i)->Field_Name();
    const size_t dot = field.find(u'.');
    if (SameText(field, name) || (dot != String::npos && SameText(StringView(field).substr(dot + 1), name)))
      return field;
  }
  return String();
}

// The map layer of the result table: string attributes of every column, one
// point a record, in EPSG 4326.
int ExportLayer(const TSClass_Table& table, const std::filesystem::path& outDir) {
  const TEGISQueryColumns columns{ResultColumn(table, u"XCOORD"), ResultColumn(table, u"YCOORD"),
                                  ResultColumn(table, u"INVID"), ResultColumn(table, u"EPSG")};
  const String nameColumn = ResultColumn(table, u"SHORTNAME");
  const std::filesystem::path configFolder = ToUtf8(StavixConfig()->GetConfigSystem()->ConfigFolder());
  const TEGISPointTransform transform = [&configFolder](uint32_t from, uint32_t to, double& x, double& y) {
    return gk::GkConvertPoint(gk::GkCSByEPSG(int32_t(from), configFolder), gk::GkCSByEPSG(int32_t(to), configFolder),
                              x, y);
  };
  TEGISQueryIDIndex index;
  const std::vector<TEGISQueryPoint> points = EGIS_QueryTablePoints(table, columns, kMapEPSG, transform, index);

  gk::GkVectorLayer layer;
  layer.SetName(u"All boreholes");
  layer.SetCS(gk::GkCSByEPSG(int32_t(kMapEPSG)));
  const TSClass_FieldDefs* defs = table.FieldDefs();
  std::vector<String> names;
  for (int i = 0; i < defs->Count(); ++i) {
    String name = defs->Field(i)->Field_Name();
    if (const size_t dot = name.find(u'.'); dot != String::npos) name = name.substr(dot + 1);
    names.push_back(name);
    layer.AddField(name, gk::GkFieldType::String, 254, 0);
  }
  for (const TEGISQueryPoint& p : points) {
    gk::GkShape& shape = layer.CreateShape(gk::GkShapeKind::Point);
    shape.AddPart();
    shape.AddPoint({p.X, p.Y, 0});
    const TSClass_Record* record = table.GetRecord(p.Record);
    for (int i = 0; i < defs->Count(); ++i) {
      const String value = record->GetValue(i);
      if (!value.empty()) shape.SetFieldByIndex(size_t(i), Variant(value));
    }
    std::printf("%s %.9f %.9f\n", ToUtf8(nameColumn.empty() ? p.ObjectID : record->GetValue(nameColumn)).c_str(), p.X,
                p.Y);
  }
  layer.RecalcExtent();
  std::filesystem::create_directories(outDir);
  if (!gk::GkExportLayer(layer, 1152, FromUtf8((outDir / "boreholes.shp").string())) ||
      !gk::GkExportLayer(layer, 1156, FromUtf8((outDir / "boreholes.geojson").string()))) {
    std::fprintf(stderr, "stavix-dev maplayer: the layer could not be exported\n");
    return 1;
  }
  return 0;
}

}  // namespace

int RunMapLayerCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT maplayer OUTDIR\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI")) {
    std::fprintf(stderr, "stavix-dev maplayer: %s holds no STAVIX.INI\n", folder.string().c_str());
    return 1;
  }
  EnsureMessageTablesLoaded();
  AddQueryObjectQueryClasses();
  RegisterAllClassTables();
  CreateSystemStructures();
  CreateStavixConfig(FromUtf8(folder.string() + "/"));
  const std::string file = ToUtf8(StavixConfig()->GetConfigSystem()->QueryDefFolder() + kDemoQueryFileName);
  int result = 0;
  if (!std::filesystem::is_regular_file(file)) {
    std::fprintf(stderr, "stavix-dev maplayer: the query folder holds no %s\n", ToUtf8(kDemoQueryFileName).c_str());
    result = 1;
  } else {
    PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
    TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
    registry->InitConfigDataBases();
    try {
      auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
      query->LoadStavixClassFromFile(file);
      auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
      params->SetPrjID(EGIS_QueryLayerProjectID(u"DEMO01"));
      params->SetPrjDatabaseName(u"Demo");
      TSClass_DatabaseProject* project = registry->ProjectNeeded(*params);
      TSClass_SQSingleQuery* single = query->Queries()->ActiveQueries()->Count() > 0
                                          ? query->Queries()->ActiveQueries()->Query(0)
                                          : nullptr;
      if (!single) throw EStavixError::CreateStr(u"The query holds no single query.");
      EGIS_CheckQueryLayerTemplateFields(*single, true);
      // the layer's attributes: the register's names and coordinate system
      single->ResultFields()->AddResultField(u"LOCREG.SHORTNAME");
      single->ResultFields()->AddResultField(u"LOCREG.EPSG");
      auto table = TS_Stavix::CreateRoot<TSClass_Table>();
      if (!single->GetGISResultTable(project->NeedDatabase(), params->PrjID(), *table, nullptr, false, false))
        throw EStavixError::CreateResFmt(kEGISMsgNoAttributeTable, {String(u"All boreholes")});
      result = ExportLayer(*table, args[0]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "stavix-dev maplayer: %s\n", ToUtf8(GetErrorText(e, true)).c_str());
      result = 1;
    }
    FreeStavixApplication();
    PJO_OpenServices().MainConfigFileName = nullptr;
  }
  FreeStavixConfig();
  FreeSystemStructures();
  return result;
}

}  // namespace stavix
