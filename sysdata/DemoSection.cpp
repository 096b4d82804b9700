/*
 * Builds a section layout in memory and saves it to a file. The section object is taken from the
 * new layout, given its scales and coordinate system, and its log scene is pointed at the layer
 * table. Each borehole is then added as a section object while its position is collected, and the
 * collected points become the section line before the horizontal order is calculated.
 */
#include "DemoSection.h"

#include "DemoMaps.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionParams.h"
#include "maps/TS_SectionScenes.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

void WriteSectionLayout(const String& fileName, const String& projectID, const std::vector<int32_t>& boreholes) {
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  layout->SetDescription(u"Section");
  TS_Stavix* master = layout->GetChild(8);
  auto* section = master ? master->As<TSClass_Section>() : nullptr;
  // Child 8 may be absent or of another class; both cases end here, before the section is used.
  if (!section) throw EStavixError::CreateStr(u"The demo layout has no cross-section: the map classes are missing.");
  section->SetSectionName(u"Demo section");
  TSClass_SectionParams* params = section->SectionParams();
  params->SetHorizontalScale(kDemoSectionHorizontalScale);
  params->ScaleParams()->SetScale(kDemoSectionScale);
  params->ScaleParams()->SetAutoScale(false);
  params->SetXPosition(kDemoSectionXPosition);
  params->SetYPosition(kDemoSectionYPosition);
  // the page keeps its size: a layout is bound anew for every request
  params->SetKonfigurePage(false);
  params->SetEPSG(uint32_t(kDemoEPSG));
  params->SetCoordinateHandlingMode(chm_UseEPSG);

  // the log scene draws the layer table of every borehole
  TSClass_SectionScenes* scenes = section->SectionScenes();
  // If the scene, its object or the log class is missing, the data source stays as it was and no
  // error is raised.
  if (TSClass_SectionScene* log = scenes->FindSceneByID(1))
    if (auto* settings = log->SceneObject() ? log->SceneObject()->As<TSClass_Log>() : nullptr)
      settings->LogDataSource()->SetDataSource(u"BHLAYERS");

  auto project = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  project->SetPrjID(projectID);
  project->SetPrjDatabaseName(u"Demo");
  std::vector<TDoublePoint> line;
  // Ids are matched to positions by index, so their order matters. Ids after the third are
  // ignored, and fewer than three give a shorter line.
  for (size_t i = 0; i < boreholes.size() && i < 3; ++i) {
    const TDemoBoreholePosition& at = kDemoBoreholePositions[i];
    TSectionLocationInfo info;
    info.HasCoords = true;
    info.X = at.X;
    info.Y = at.Y;
    info.ZBegin = at.Elevation;
    info.EPSG = uint32_t(kDemoEPSG);
    info.ShortName = u"B" + IntToStr(int64_t(i + 1));
    info.LongName = u"Borehole " + IntToStr(int64_t(i + 1));
    section->AddSectionObject(*project, boreholes[i], info, String());
    line.push_back(TDoublePoint{at.X, at.Y});
  }
  // the line runs through the boreholes: each becomes a node of it
  section->LoadSLine({line});
  section->CalcHorizontalOrder();
  layout->SaveToFile(fileName);
}

}  // namespace stavix
