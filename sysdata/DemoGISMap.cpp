#include "DemoGISMap.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoLayoutParts.h"
#include "DemoMaps.h"
#include "DemoQuery.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectIDs.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_DrawVarPicture.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapFurniture.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_PictureDataSource.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQVisuals.h"

namespace stavix {

namespace {

// The holder of database-wide documents.
constexpr const char16_t* kDatabaseHolderPrjID = u"DBDEF";
constexpr const char16_t* kDatabaseHolderINVID = u"DATABASE";

String ColorParam(gfx::TColor c) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  String s = u"#";
  for (uint8_t v : {gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)}) {
    s += hex[v >> 4];
    s += hex[v & 15];
  }
  return s;
}

// The site outline: a polygon around the boreholes, kDemoSiteMargin beyond
// the outermost ones, in the demo's coordinate system.
void WriteSiteOutline(const String& fileName) {
  gk::GkVectorLayer site;
  site.SetCS(gk::GkCSByEPSG(kDemoEPSG));
  site.AddField(u"NAME", gk::GkFieldType::String, 40, 0);
  double xmin = kDemoBoreholePositions[0].X, xmax = xmin, ymin = kDemoBoreholePositions[0].Y, ymax = ymin;
  for (const TDemoBoreholePosition& p : kDemoBoreholePositions) {
    xmin = std::min(xmin, p.X), xmax = std::max(xmax, p.X);
    ymin = std::min(ymin, p.Y), ymax = std::max(ymax, p.Y);
  }
  xmin -= kDemoSiteMargin, ymin -= kDemoSiteMargin, xmax += kDemoSiteMargin, ymax += kDemoSiteMargin;
  gk::GkShape& s = site.CreateShape(gk::GkShapeKind::Polygon);
  s.AddPart();
  // clockwise, as shape files keep outer rings
  for (auto [x, y] : {std::pair{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}, {xmin, ymin}})
    s.AddPoint({x, y, 0});
  s.SetField(u"NAME", Variant::FromString(u"Demo site"));
  gk::GkWriteVectorFile(site, fileName);
}

// Stores the document at the database level and files it in the folder of
// the archive's tree.
void StoreDocument(TPJO_Database& db, TADCObject& doc, bool withContent, const String& folderName) {
  doc.ADC_DB = &db;
  doc.ADC_PRJID = kDatabaseHolderPrjID;
  doc.ADC_INVID = kDatabaseHolderINVID;
  if (doc.ADC_DATETIME == 0) doc.ADC_DATETIME = Ext_Str::NowDateTime();
  db.DOCUMENTS_AddDocument(doc, withContent);
  TADCObjects list;
  list.PRJID = kDatabaseHolderPrjID;
  list.INVID = kDatabaseHolderINVID;
  db.DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_select, list);
  if (!list.DocumentStructure) return;
  TSClass_DocumentStructureNode* folder = list.DocumentStructure->FindFolder(folderName);
  if (!folder) folder = list.DocumentStructure->AddPath(folderName, TADC_TreeEntryType::AdcTet_Unknown, nullptr);
  list.AddDocument(folder, doc);
  db.DOCUMENTS_HandleStructure(list.NewDocTree ? TExeCmdAction::tecmd_insert : TExeCmdAction::tecmd_update, list);
}

}  // namespace

void WriteDemoGISMap(const String& root, const String& dbFile, const String& queryFolder) {
  AddQueryObjectQueryClasses();
  const String shapeFile = root + FromUtf8(kDemoSiteShapeFile);
  std::filesystem::create_directories(std::filesystem::path(ToUtf8(shapeFile)).parent_path());
  WriteSiteOutline(shapeFile);
  WriteDemoWebMapTemplate(root + FromUtf8(kDemoWebMapTemplateFile));

  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
  db.SDO_OpenConnection(u"DriverID=SQLite;Database=" + dbFile, String(), true);
  db.DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);

  // the site outline, linked where the generator wrote it
  TADCObject site;
  site.ADC_TYPE = u"SHP";
  site.ADC_NAME = kDemoMapSiteLayerName;
  site.ADC_FILE = shapeFile;
  StoreDocument(db, site, false, u"Maps");

  // the map: the site outline under the boreholes of the demo query
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->GetMapSettings()->SetEPSGCode(uint32_t(kDemoEPSG));
  TSClass_EGIS_Layers* layers = map->EGIS_Layers();
  auto* outline = static_cast<TSClass_EGIS_LayerADC*>(
      layers->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  TSClass_EGIS_Map::SetLayerADCInfo(*outline, site, String());
  outline->SetEPSGCode(uint32_t(kDemoEPSG));
  outline->LayerBasic()->SetLayerConfigString(u"Area.Color=" + ColorParam(kDemoMapSiteColor) +
                                              u"\r\nArea.OutlineColor=#2E7D32\r\nArea.OutlineWidth=2");

  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->LoadStavixClassFromFile(ToUtf8(queryFolder + kDemoQueryFileName));
  auto* holes = static_cast<TSClass_EGIS_LayerQuery*>(
      layers->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
  holes->SQQuery()->AssignClass(query.get());
  // the layer's table holds the register's id and coordinates; the short
  // name joins them as a result field, so that the labels can show it, and
  // the coordinate system, so that a borehole registered in another system
  // is converted into the map's
  TSClass_SQSingleQueries* singles = holes->SQQuery()->Queries()->UnionQueries();
  TSClass_SQSingleQuery* single = singles && singles->Count() > 0 ? singles->Query(0) : nullptr;
  if (!single) throw EStavixError::CreateStr(u"The demo query has no single query.");
  single->ResultFields()->AddResultField(u"LOCREG.SHORTNAME");
  single->ResultFields()->AddResultField(u"LOCREG.EPSG");
  holes->SetTemplateObjID(u"DEMO01");
  holes->SetLayerEPSGCode(uint32_t(kDemoEPSG));
  holes->SetDisplayName(kDemoMapQueryLayerName);
  holes->LayerBasic()->SetLayerConfigString(u"Marker.Color=" + ColorParam(kDemoMapBoreholeColor) +
                                            u"\r\nMarker.Size=10\r\nLabel.Field=SHORTNAME\r\nLabel.Size=9");

  TMemoryStream content;
  map->SaveStavixClassToStream(content);
  TADCObject doc;
  doc.ADC_TYPE = u"SGM";
  doc.ADC_NAME = kDemoMapDocumentName;
  doc.ADC_SIZE = int32_t(content.Size());
  doc.ADC_DATA = std::make_unique<TMemoryStream>(content.Data());
  StoreDocument(db, doc, true, u"Maps");

  // the map's web-map template, linked where the generator wrote it: the
  // service's GetMap request finds it by the map's name with ".smt"
  TADCObject webMap;
  webMap.ADC_TYPE = u"SMT";
  webMap.ADC_NAME = String(kDemoMapDocumentName) + u".smt";
  webMap.ADC_FILE = root + FromUtf8(kDemoWebMapTemplateFile);
  StoreDocument(db, webMap, false, u"Maps");
  db.SDO_CloseDataBase();
}

void WriteDemoWebMapTemplate(const String& fileName) {
  auto tmpl = TS_Stavix::CreateRoot<TSClass_WebMap_Template>();
  tmpl->WebMap_MasterPage()->SetHTML(
      u"<!DOCTYPE html>\n"
      u"<html lang=\"en\">\n"
      u"<head>\n"
      u"<meta charset=\"utf-8\">\n"
      u"<title>Site map</title>\n"
      u"<link rel=\"stylesheet\" href=\"https://cdn.jsdelivr.net/npm/ol@v7.5.2/ol.css\">\n"
      u"<script src=\"https://cdn.jsdelivr.net/npm/ol@v7.5.2/dist/ol.js\"></script>\n"
      u"<script src=\"https://cdn.jsdelivr.net/npm/proj4@2.9.0/dist/proj4.js\"></script>\n"
      u"<#StavixWebMap ID=MapScript>\n"
      u"<style>\n"
      u".borehole-label { font: bold 13px sans-serif; color: #202020; background: rgba(255, 255, 255, 0.85);\n"
      u"  border: 1px solid #D01010; border-radius: 3px; padding: 1px 4px; white-space: nowrap; }\n"
      u"</style>\n"
      u"</head>\n"
      u"<body>\n"
      u"<div id=\"map\" style=\"width: 100%; height: 600px\"></div>\n"
      u"</body>\n"
      u"</html>\n");
  // The map centre and the GeoJSON are in the map's system (Gauss-Krueger
  // zone 3, EPSG 31467), which the map library does not know by itself: the
  // script declares it, and the view and the GeoJSON use it, so that the base
  // map's tiles are placed under the boreholes. The view starts on the map's
  // centre at a site's scale (a metre a pixel) and, once the GeoJSON has
  // loaded, fits the boreholes with a margin of 60 pixels, never finer than
  // the base map's finest tiles (about 0.2 m a pixel here). Each borehole is
  // a red dot with its short name (SHORTNAME of the GeoJSON) in a label
  // above it, so that the boreholes can be told apart. The map is the page's
  // SiteMap, for scripts that work with it.
  tmpl->WebMap_MapScript()->SetJavaScript(
      u"proj4.defs('EPSG:31467', '+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel '\n"
      u"  + '+towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7 +units=m +no_defs');\n"
      u"ol.proj.proj4.register(proj4);\n"
      u"ol.proj.get('EPSG:31467').setExtent([3250000, 5200000, 3750000, 6100000]);\n"
      u"<#StavixWebMap ID=BaseMapLayer>\n"
      u"var MapCenter = [<#StavixWebMap ID=MapCenter>];\n"
      u"var VectorLayer = new ol.layer.Vector({source: new ol.source.Vector({\n"
      u"  url: '<#StavixWebMap ID=VectorLayerSource>',\n"
      u"  format: new ol.format.GeoJSON({dataProjection: 'EPSG:31467'})}),\n"
      u"  style: new ol.style.Style({image: new ol.style.Circle({radius: 6, fill: new ol.style.Fill({color: '#D01010'}),\n"
      u"    stroke: new ol.style.Stroke({color: '#FFFFFF', width: 2})})})});\n"
      u"window.addEventListener('load', function () {\n"
      u"  var view = new ol.View({projection: 'EPSG:31467', center: MapCenter, resolution: 1});\n"
      u"  window.SiteMap = new ol.Map({target: 'map', layers: [BaseMapLayer, VectorLayer], view: view});\n"
      u"  VectorLayer.getSource().once('featuresloadend', function () {\n"
      u"    VectorLayer.getSource().getFeatures().forEach(function (feature) {\n"
      u"      var name = feature.get('SHORTNAME');\n"
      u"      if (name === undefined || name === null || name === '') return;\n"
      u"      var label = document.createElement('div');\n"
      u"      label.className = 'borehole-label';\n"
      u"      label.textContent = String(name);\n"
      u"      window.SiteMap.addOverlay(new ol.Overlay({element: label, stopEvent: false,\n"
      u"        position: ol.extent.getCenter(feature.getGeometry().getExtent()),\n"
      u"        positioning: 'bottom-center', offset: [0, -10]}));\n"
      u"    });\n"
      u"    var extent = VectorLayer.getSource().getExtent();\n"
      u"    if (!ol.extent.isEmpty(extent))\n"
      u"      view.fit(extent, {padding: [60, 60, 60, 60], minResolution: 0.25});\n"
      u"  });\n"
      u"});\n");
  tmpl->SaveStavixClassToFile(ToUtf8(fileName));
}

void WriteMapLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  layout->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);

  // a frame bound to the demo project (no single object): the element reads
  // the documents of the project's database
  auto* frame = AddDemoElement<TSClass_SObjectFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"Site",
                                                     TElementRectangle{100, 100, 1900, 2770});
  frame->FrameParams()->SetConnectionType(SLSCon_Project);
  frame->FrameParams()->ProjectParams()->SetPrjID(u"DEMO01");
  frame->FrameParams()->ProjectParams()->SetPrjDatabaseName(u"Demo");
  auto* element = AddDemoElement<TSClass_DrawVarPicture>(
      *frame->GroupObjects(), SLOT_EVarPict, u"Map",
      TElementRectangle{kDemoMapLeft, kDemoMapTop, kDemoMapWidth, kDemoMapHeight});
  TSClass_PictureDataSource* source = element->DataSource();
  if (!source) throw EStavixError::CreateStr(u"The picture element has no data source.");
  source->SetPictureType(gpt_adc);
  source->SetVarPictureSource(gvps_adc);
  source->SetPictureADCLink(gpadcl_database);
  source->SetPictureSourceMacro(kDemoMapDocumentName);

  TSClass_EGIS_MapLayout* mapLayout = element->GetEGISMapLayout();
  if (!mapLayout) throw EStavixError::CreateStr(u"The picture element has no map layout.");
  mapLayout->Extent()->SetRoundMapLimits(true);
  mapLayout->Extent()->SetRoundStep(kDemoMapRoundStep);
  mapLayout->ScaleBar()->SetDrawScaleBar(true);
  mapLayout->NorthArrow()->SetDrawNorthArrow(true);
  // each borehole of the query layer opens its log
  auto* link = static_cast<TSClass_EGIS_MapObjectLink*>(
      mapLayout->MapObjectLinks()->AddClassToCollection(TSClass_EGIS_MapObjectLink::StaticClassInfo()));
  link->SetConnectionLayer(kDemoMapQueryLayerName);
  TSClass_SLConditionLink* condition = link->SLConditionLinks()->AddConditionLink();
  condition->SetConditionLinkType(tcl_withoutcondition);
  if (TSClass_SLLink* l = condition->SLLink()) {
    l->SetLinkType(slinkt_GetPortalPage);
    l->LinkGetPortalPage()->SetLayoutName(u"Log");
    // the borehole's own id from its record of the layer
    l->LinkGetPortalPage()->ObjectIDs()->AddObjectID(u"$INVID$");
  }
  layout->SaveToFile(fileName);
}

}  // namespace stavix
