// What both object frames share.
#include "layouts/TS_ObjectFrame.h"

#include <mutex>

#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/ModelServices.h"
#include "objectmanager/TS_Databases.h"
#include "objects/TS_StavixObject.h"
#include "objectmanager/TS_StavixApplication.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_SObjectFrame.h"
#include "layouts/TS_GraphicPortal.h"

namespace stavix {

void AddObjectFrameClasses() {
  static std::once_flag once;
  // The guard makes repeated and concurrent calls harmless; if a registration throws, the next
  // call tries again.
  std::call_once(once, [] {
    AddObjectFrameParamClasses();
    AddImplementedClass(TSClass_SObjectFrame::StaticClassInfo());
    AddImplementedClass(TSClass_MObjectFrame::StaticClassInfo());
  });
}

// Returns nullptr while there is no application object, so the helpers below test the result
// before using it.
TSClass_Databases* FrameDatabaseRegistry() {
  TSClass_StavixApplication* app = StavixApplication();
  return app ? app->GetDatabases() : nullptr;
}

// Announces each project in the result's list to the registry. Without a registry or a project
// list it does nothing.
void FrameRequestedProjectsNeeded(const TSClass_SQResult& result) {
  TSClass_Databases* registry = FrameDatabaseRegistry();
  if (!registry) return;
  const TSClass_ProjectList* projects = result.GetProjects();
  for (int i = 0; projects && i < projects->Count(); ++i) registry->ProjectNeeded(*projects->Project(i));
}

// Looks the project up by database name and project id together; nullptr means either no registry
// or no match.
TSClass_DatabaseProject* FrameFindProject(const TSClass_ProjectParams& params) {
  TSClass_Databases* registry = FrameDatabaseRegistry();
  return registry ? registry->FindProject(params.PrjDatabaseName(), params.PrjID()) : nullptr;
}

TPJO_Database* FrameFindOpenDatabase(const String& name) {
  TSClass_Databases* registry = FrameDatabaseRegistry();
  TPJO_Database* db = registry ? registry->FindDataBase(name) : nullptr;
  // A database that is known but closed is reported like an unknown one, so callers need no open
  // test of their own.
  return db && db->IsOpen() ? db : nullptr;
}

void FrameSetPortalQueryParams(TSClass_SQSingleQueries* queries, const TSO_PortalData* PortalData,
                               TPJO_Database* DataBase) {
  if (!queries) return;
  const TPortalDataQueries portal(PortalData);
  queries->SetQueryParams(&portal, DataBase);
}

bool FrameRunMasterQuery(TSClass_SQQuery& Query, TSClass_SQSingleQueries* queries, const TSO_PortalData* PortalData,
                         TPJO_Database& DataBase) {
  // The first query of the list acts as the master. A missing list, an empty list or a template
  // without destination fields ends in false before Query has been changed.
  TSClass_SQSingleQuery* master = queries && queries->Count() > 0 ? queries->Query(0) : nullptr;
  const TSClass_SQTemplateDef* def = master ? master->TemplateDef() : nullptr;
  if (!def || !def->Dest_Fields_Defined()) return false;
  // The template decides the result type: sqqrt_loc if it defines the PRJIDLOCID destination,
  // otherwise sqqrt_mes.
  Query.SetQueryResultType(def->Dest_PRJIDLOCID_Defined() ? TSQ_QueryResultType::sqqrt_loc
                                                          : TSQ_QueryResultType::sqqrt_mes);
  TSClass_SQSingleQueries* own = Query.Queries()->UnionQueries();
  // The master is copied into the union list of Query, and the portal parameters are then set on
  // that list, not on the caller's. The copy must come first, or the parameters would miss it.
  own->AddClassCopyToCollection(*master);
  FrameSetPortalQueryParams(own, PortalData, &DataBase);
  // Runs without a dialog and with the cancel flag of the current request. The true below means
  // that the query was run, not that it found objects.
  Query.ExecuteQuery(DataBase, nullptr, tsqps_DisableDialog, TRequestScope::CurrentCancelFlag());
  return true;
}

// ----------------------------------------------------------------------------- one location in a layout

void GetImageGraph(TSClass_Graphic& Graphic, TSClass_DatabaseProject& TheProject, int32_t LocationID,
                   const String& VersionName, const String& LayoutFileName, int32_t Scale) {
  Graphic.LoadFromFileExt(LayoutFileName);
  TSClass_SObjectFrame* frame = nullptr;
  const TSClass_GraphicObjects* objects = Graphic.GraphicObjects();
  // The !frame condition ends the search at the first single-object frame; later ones in the
  // layout are left unbound.
  for (int i = 0; objects && i < objects->Count() && !frame; ++i)
    if (TSClass_GraphicElementar* e = objects->Element(i)) frame = e->As<TSClass_SObjectFrame>();
  // The layout is already loaded into Graphic when this throws, so the caller is left with a
  // changed document.
  if (!frame) throw EStavixError::CreateResFmt(2546, {LayoutFileName});
  // Scale and version name are set before SetNewSV binds the location, so they are in place when
  // the frame takes its data. The page step comes last because it follows from the bound content.
  frame->SetScale(Scale);
  Graphic.SetCOM_VersionName(VersionName);
  frame->SetNewSV(SLSCon_Link, &TheProject, LocationID, nullptr, nullptr, String(), false, true);
  Graphic.SetGRLPagesC();
}

Bytes GetImage(TSClass_Graphic& Graphic, TSClass_DatabaseProject& TheProject, int32_t LocationID,
               const String& VersionName, const String& LayoutFileName, const String& OutFileName, int32_t ImageType,
               int32_t MaxResolution, int32_t Compression, int32_t Scale, int32_t PageNumber, int32_t& PageCount) {
  GetImageGraph(Graphic, TheProject, LocationID, VersionName, LayoutFileName, Scale);
  // Reports the pages of the whole document, whichever page PageNumber selects. It can be read
  // only after GetImageGraph has bound the location, and it is set even if the output below
  // throws.
  PageCount = Graphic.PageCount();
  TGraphicDocumentOutput doc(Graphic);
  return TSClass_GraphicOutput(doc).GetImageData(OutFileName, ImageType, MaxResolution, Compression, PageNumber);
}

// ----------------------------------------------------------------------------- query results

int32_t TLayoutQueryResult::Count() const { return result_.GetObjects()->Count(); }

String TLayoutQueryResult::ObjectName(int32_t Index) const {
  const TSClass_SQResultObject* o = result_.GetObjects()->Object(Index);
  // An index without an object gives an empty name instead of an error.
  return o ? o->VisName() : String();
}

bool TLayoutQueryResult::OpenObjectProject(int32_t Index) {
  const TSClass_SQResultObject* o = result_.GetObjects()->Object(Index);
  if (!o) return false;
  try {
    // Turns a failed opening into a plain false, whether ProjektNeeded returns nullptr or throws a
    // standard exception.
    return result_.ProjektNeeded(*o) != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}

bool TLayoutQueryResult::EvaluateCondition(int32_t Index, const String& Condition) {
  const TSClass_SQResultObject* o = result_.GetObjects()->Object(Index);
  TSClass_DatabaseProject* project = o ? result_.ProjektNeeded(*o) : nullptr;
  // Without an object or a project the condition cannot be tested and counts as met, so such an
  // entry is not filtered out. Unlike in OpenObjectProject, an exception from ProjektNeeded
  // reaches the caller.
  if (!project) return true;
  // A temporary root object receives the location for this one test and is loaded with two empty
  // table-type sets.
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_LoadByID(*location, o->LocationID(), TTableTypeSet(), TTableTypeSet());
  // The to_ values are bit positions, so each is shifted into a mask before the two are combined.
  const TSVO_TransOpts options = (1u << to_WithOutReformat) | (1u << to_StringInApostroph);
  // Two stages: the condition text is first translated against the loaded location, then the
  // resulting text is evaluated as a formula.
  return CalcFormulaCondition(location->TRANSLATE_GeneralData(Condition, options, 0));
}

}  // namespace stavix
