// stavix-dev ROOT maplayer OUTDIR
// Loads the demo query "All boreholes" of the configuration's query folder
// as a query layer of a map in EPSG 4326 (WGS 84, longitude first) over the
// demo project DEMO01: each borehole at its register coordinates, converted
// from the register's own EPSG code, with the query's result columns (the
// register's short name and EPSG code added) as attributes. Exports the
// layer as a shape file (code 1152) and as GeoJSON (code 1156) into OUTDIR
// ("boreholes.shp", "boreholes.geojson") and prints one line a feature:
// short name, longitude, latitude.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "maps/GK_Export.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISLayerListMap.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_Maps.h"
#include "model/TS_SystemStructures.h"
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

int ExportLayer(TSClass_EGIS_LayerQuery& layer, const std::filesystem::path& outDir) {
  const gk::GkVectorLayer* kit = layer.TatukVectorLayer();
  if (!kit || layer.HasLoadErrors()) {
    std::fprintf(stderr, "stavix-dev maplayer: %s\n", ToUtf8(layer.ErrorText()).c_str());
    return 1;
  }
  const int32_t nameField = kit->FindField(u"SHORTNAME");
  for (const auto& shape : kit->Shapes()) {
    if (shape->PointCount() == 0) continue;
    const gk::GkPoint& p = shape->Parts()[0][0];
    std::printf("%s %.9f %.9f\n", ToUtf8(nameField >= 0 ? shape->GetFieldByIndex(size_t(nameField)).AsString() : String()).c_str(),
                p.X, p.Y);
  }
  std::filesystem::create_directories(outDir);
  if (!gk::GkExportLayer(*kit, 1152, FromUtf8((outDir / "boreholes.shp").string())) ||
      !gk::GkExportLayer(*kit, 1156, FromUtf8((outDir / "boreholes.geojson").string()))) {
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
  TDevDemoSession session;
  if (!session.Open("maplayer", root)) return 1;
  EnsureMessageTablesLoaded();
  AddQueryObjectQueryClasses();
  AddMapClasses();
  const std::string file = session.DemoQueryFile("maplayer");
  if (file.empty()) return 1;
  int result = 0;
  try {
    TSClass_DatabaseProject* project = session.DemoProject();
    auto map = TS_Stavix::CreateRoot<TSClass_EGIS_LayerListMap>();
    map->Database = &project->NeedDatabase();
    map->MapSettings()->SetEPSGCode(kMapEPSG);
    map->MapSettings()->SetUseMasterEPSG(true);
    auto* layer = static_cast<TSClass_EGIS_LayerQuery*>(
        map->MapLayers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
    layer->SetDefaults();
    layer->SetDisplayName(u"All boreholes");
    layer->SetTemplateObjID(u"DEMO01");
    layer->SQQuery()->LoadStavixClassFromFile(file);
    // the layer's attributes: the register's names and coordinate systems
    TSClass_SQSingleQueries* singles = layer->SQQuery()->Queries()->ActiveQueries();
    for (int i = 0; i < singles->Count(); ++i) {
      singles->Query(i)->ResultFields()->AddResultField(u"LOCREG.SHORTNAME");
      singles->Query(i)->ResultFields()->AddResultField(u"LOCREG.EPSG");
    }
    layer->BuildLayer(UseCompleteLoading);
    result = ExportLayer(*layer, args[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev maplayer: %s\n", ToUtf8(GetErrorText(e, true)).c_str());
    result = 1;
  }
  return result;
}

}  // namespace stavix
