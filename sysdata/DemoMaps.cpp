/*
 * Runs the stored demo query over project DEMO01 and saves the boreholes it finds as a site plan
 * layout. The order matters: the configuration hook comes before the application, the refreshed
 * registry before the project, and the query before the plan, which takes its objects from the
 * query result. The plan's layers are made before the objects are placed on them. At the end the
 * application is freed and the hook cleared.
 */
#include "DemoMaps.h"

#include "DemoLayoutParts.h"
#include "DemoQuery.h"
#include "core/EStavixError.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_SitePlanFrame.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_SitePlan.h"
#include "maps/TS_SitePlanObjects.h"
#include "maps/TS_SitePlanScenes.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQuery.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

void WriteSitePlanLayout(const String& fileName, const String& queryFolder) {
  AddQueryObjectQueryClasses();
  PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
  TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
  // the database "Demo" was configured after the configuration was read
  registry->RefreshConfigDataBases();
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->LoadStavixClassFromFile(ToUtf8(queryFolder + kDemoQueryFileName));
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"DEMO01");
  params->SetPrjDatabaseName(u"Demo");
  // The parameters name both project and database, because the registry looks the project up by
  // them.
  TSClass_DatabaseProject* project = registry->ProjectNeeded(*params);
  query->ExecuteQuery(project->NeedDatabase(), project, 0, nullptr);

  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
  auto* plan = layout->GetChild<TSClass_SitePlan>(9);
  if (!plan) throw EStavixError::CreateStr(u"The layout holds no site plan: the map classes are not registered.");
  plan->SetSitePlanName(u"Boreholes");
  plan->SetUseInLayoutOverview(true);
  TSClass_SitePlanParams* p = plan->SitePlanParams();
  // a map of 16 x 12 cm on the A4 page, its scale chosen from the frame
  p->SetXPosition(250);
  p->SetYPosition(400);
  p->SetDefineMapSize(true);
  // Lengths are tenths of a millimetre: 1600 is 16 cm, and the map's right edge lies at 250 + 1600
  // = 1850 of the page's 2100.
  p->SetMapSizeX(1600);
  p->SetMapSizeY(1200);
  p->SetRoundStep(100);
  p->SetKonfigurePage(false);
  TSClass_SitePlanScenes* scenes = plan->SitePlanScenes();
  for (int i = 0; i < scenes->SceneCount(); ++i) {
    TSClass_SitePlanScene* scene = scenes->Scene(i);
    // A scene may lack a text or a frame object, so each is tested before it is set up.
    if (TSClass_TextOut* text = scene->TextObject()) {
      text->TextParams()->SetText(u"$SHORTNAME$");
      text->Font()->SetFontSize(10);
    }
    if (TSClass_SitePlanFrame* frame = scene->FrameObject()) frame->Grid()->SetGridStep(100);
  }
  // the scene layers, made as the work mode makes them
  plan->WorkStarted = true;
  // The flag is raised for this call alone and lowered before the objects are placed.
  plan->CheckSitePlanLayers(nullptr);
  plan->WorkStarted = false;
  plan->ObjectsFromLayoutOverview(query->QueryResult());
  // Checked before saving, so a query without usable boreholes leaves no empty map file behind.
  if (plan->SitePlanObjects()->ObjectCount() == 0)
    throw EStavixError::CreateStr(u"The demo query found no borehole with coordinates for the site plan.");
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
  FreeStavixApplication();
  PJO_OpenServices().MainConfigFileName = nullptr;
}

}  // namespace stavix
