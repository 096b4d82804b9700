#pragma once
// The site plan of a graphic document: the locations of a query result or a
// table placed on a map frame at a scale. It is no element itself: for every
// object it generates ordinary elements of the document (symbol, text block
// and tick line, named "$" + INVID, fixed by style bit 32, on the layers of
// its scenes) and the frames of its frame scenes. The document holds one
// master site plan (child 9) and the sub-site-plans (child 14).
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_QuickViewControl.h"
#include "layouts/TS_GraphicSitePlans.h"
#include "maps/TS_SitePlanScenes.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}

class TSClass_Graphic;
class TSClass_GraphicElementar;
class TSClass_LegendItems;
class TSClass_ProjectList;
class TSClass_ProjectParams;
class TSClass_SitePlanObject;
class TSClass_SitePlanObjects;
class TSClass_SQResult;
class TSClass_Table;
class TPJO_Database;

// What changed before a recalculation.
enum class TSitePlanChangeFlag : uint8_t {
  sitecfl_SitePlanStart = 0,
  sitecfl_ScaleChanged = 1,
  sitecfl_DeleteObjects = 2,
  sitecfl_AddObjects = 3,
  sitecfl_CoordFrame = 4,
  sitecfl_ChangeHemisphere = 5,
  sitecfl_ChangeMeridian = 6,
  sitecfl_OffsetFrame = 7,
  sitecfl_OffsetObjects = 8,
  sitecfl_SceneVisibleFlag = 9,
  sitecfl_SceneAddDelete = 10,
  sitecfl_SceneProperties = 11,
  sitecfl_CalculationOptions = 12,
};

// The quick-view control of a site plan: 1 MapScale (25000), 2 MinX, 3 MinY.
class TSClass_QVC_SiteplanScale : public TSClass_QVC_Elementar {
  STAVIX_CLASS(TSClass_QVC_SiteplanScale, TSClass_QVC_Elementar)
 public:
  void InitProperties() override;
  double MapScale() const { return GetPVReal(1); }
  void SetMapScale(double v) { SetPVReal(1, v); }
  double MinX() const { return GetPVReal(2); }
  void SetMinX(double v) { SetPVReal(2, v); }
  double MinY() const { return GetPVReal(3); }
  void SetMinY(double v) { SetPVReal(3, v); }
  void SetParams(double scale, double minX, double minY, double stepWide);
  // The grid step of the last fit (run-time).
  double StepWide = 0;
};

// Properties and children: 1 SitePlanObjects, 2 ProjectList, 3 SitePlanParams,
// 4 SitePlanScenes, 5 SitePlanName, 6 UseInLayoutOverview, 7 LegendItems.
class TSClass_SitePlan : public TS_Stavix, public ISitePlanModel, public ILayoutSitePlan {
  STAVIX_CLASS(TSClass_SitePlan, TS_Stavix)
 public:
  // The quick-view actions.
  static constexpr int32_t kQVResetAction = 245;
  static constexpr int32_t kQVMapStartAction = 246;

  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(7432); }
  // A layout-overview site plan in a layout stores no objects and no projects.
  void BeforeTSStore() override;
  void AfterTSStore() override;
  // SitePlanName, or "Site plan".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 94; }
  // A duplicate lies 10 mm right of and below its original.
  void AfterUserDuplicateCollectionItem() override;
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) override;
  // Only while the work mode runs: the objects, the parameters and the scenes.
  void TreeViewUI_CreateChildNodes() override;
  // With listed projects: the parameters of the object types of the first
  // project's database with their head tables; true.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;

  TSClass_SitePlanObjects* SitePlanObjects() const;
  TSClass_ProjectList* ProjectList() const;
  TSClass_SitePlanParams* SitePlanParams() const;
  TSClass_SitePlanScenes* SitePlanScenes() const override;
  TSClass_LegendItems* LegendItems() const;
  String SitePlanName() const { return GetPVString(5); }
  void SetSitePlanName(const String& v) { SetPVString(5, v); }
  bool UseInLayoutOverview() const { return GetPVBoolean(6); }
  void SetUseInLayoutOverview(bool v) { SetPVBoolean(6, v); }

  // The document the site plan belongs to; nullptr when none.
  TSClass_Graphic* ParentGraphic() const;
  // No site-plan collection among the owners.
  bool IsMasterSiteplan() const;
  // The master site plan, and no sub-site-plan holds an object.
  bool AllowPreparePage() const;
  bool AllowRoundCorners() const;
  // The general-data field names of the listed projects (plain and in
  // dollar form), sorted, each once.
  void GetGenDataFieldNames(std::vector<String>& List) const;

  // --- objects ---
  // The location with coordinates as a new object (nullptr: it has none).
  TSClass_SitePlanObject* AddSitePlanObject(const TSClass_ProjectParams& Params, int32_t LocationID);
  void ObjectsFromLayoutOverview(TSClass_SQResult* SQResult) override;
  // The locations of a table with PRJ_ID and LOCID in the database's projects.
  void ObjectsFromTable(TPJO_Database& Database, const TSClass_Table& Table);
  // Loads every object without a location again; the messages of the
  // objects that fail are raised together after the loop.
  void RefreshSitePlanObjects();
  void ClearSitePlanObjects();
  void SetFrameToObjectMax();

  // --- recalculation ---
  void CheckSitePlanObjects(TSitePlanChangeFlag Flag);
  void CheckSitePlanPositions(TSitePlanChangeFlag Flag);
  void CheckSitePlanObjectsProperties();
  void SetSitePlanPosition(int32_t NewX, int32_t NewY);
  void CheckSitePlanLayers(TSClass_SitePlanScene* Scene) override;
  void BeforeSceneDelete(TSClass_SitePlanScene& Scene);
  void SitePlanSceneBeforeDelete(TSClass_SitePlanScene* Scene) override {
    if (Scene) BeforeSceneDelete(*Scene);
  }
  void BeforeDelete();
  void CalcMapDimension();
  void CheckPrepareGraphicPage();
  void DrawRahmenScenes();
  // Places one object in the final plan: its symbols at its paper point, its
  // label where CalcPlace finds room (or, without room and without
  // CTPIgnoreOverlapping, drops its texts and ticks) and its tick. The flag
  // is not used.
  void CheckObjectPositions(TSClass_SitePlanObject& Object, TSitePlanChangeFlag Flag);
  // Builds (or removes) the elements of one object.
  void CheckSceneGraphicObjects(TSClass_SitePlanObject& Object, TSitePlanChangeFlag Flag, gfx::DeviceContext* CalcDC);
  void CheckRemoveSceneGraphicObjects(TSClass_SitePlanObject& Object);
  void BuildLegendItems();
  void TransGauss();
  // The element name of an object's elements: "$" + INVID of its location.
  static String GetSingleObjectName(const TSClass_SitePlanObject& Object);

  // --- work mode and break-off ---
  void SitePlanStartStop();
  bool CanBreakoff() const;
  void ExecuteBreakOff();

  // --- quick view ---
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config);
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config);
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t Action);
  void QView_ParametersChanged() override;
  TS_Stavix* LayoutSitePlanQVHandler(TSClass_QVC_Elementar* Config) override { return QView_IAmQVClassHandler(Config); }
  bool LayoutSitePlanQVPrepare(TSClass_QVC_Elementar* Config) override { return QView_PrepareConfigClass(Config); }
  void LayoutSitePlanQVDoPropChange(TSClass_QVC_Elementar* Config, int32_t Action) override {
    QView_DoPropChange(Config, Action);
  }

  // --- what the scenes, parameters and document ask ---
  bool SitePlanHasObjects() const override;
  String LayoutSitePlanName() const override { return SitePlanName(); }
  double LayoutSitePlanMapScale() const override;
  bool LayoutSitePlanHasObjects() const override { return SitePlanHasObjects(); }
  TS_Stavix& LayoutSitePlanObject() override { return *this; }
  bool LayoutSitePlanPageDrawing(int32_t& L, int32_t& H) const override;
  void LayoutSitePlanGeothermicObjects(TPJO_Database& Database, const TSClass_Table& Table, const String& XField,
                                       const String& YField, double MinX, double MaxX, double MinY,
                                       double MaxY) override;

  // --- run-time fields ---
  TS_Object* SaveSitePlanObjects = nullptr;  // held while the layout is stored
  TS_Object* SaveProjectList = nullptr;
  int32_t PlanLCMM = 0, PlanHCMM = 0;
  bool WorkStarted = false;
  bool PrevShowGitt = false, PrevShowNames = true;
  double MapScreenScale = 1.0;
  int32_t MapScaleFactor = 1;
  // The cancel the object loops poll (the request's own when there is one).
  bool Cancelled() const;

 private:
  bool StoresWithoutObjects() const;
  void FreeLayerElements(int32_t Layer);
  void RemoveElement(TSClass_GraphicElementar* Element);
  int saveObjectsIndex_ = -1;
  int saveProjectsIndex_ = -1;
};

// The sub-site-plans of a document.
class TSClass_Siteplans : public TS_Stavix {
  STAVIX_CLASS(TSClass_Siteplans, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7432); }
  // "Site plans".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 94; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Add, duplicate and delete buttons, no multi-selection, the first item
  // cannot be deleted.
  // A site plan with objects is deleted only after a confirmation, which a
  // program without a user interface never gives.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  // Under a graphic: the graphic's master site plan first, then the site
  // plans of the collection in order.
  void TreeViewUI_CreateChildNodes() override;
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;
  std::vector<TSClass_SitePlan*> ShownSitePlans() const;

  int SitePlanCount() const { return Count(); }
  TSClass_SitePlan* SitePlan(int index) const;
  TSClass_SitePlan* AddSitePlan();
};

// Registers the site plan, the site-plan collection and their quick-view
// parameter, once.
void AddSitePlanClasses();

}  // namespace stavix
