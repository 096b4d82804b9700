#pragma once
// The cross-section model of a graphic document: the objects of the section,
// the line of section and the projection of the objects onto it, the
// section's layers and object frames with one element per scene, and the
// placement of the frames at their distance along the line and their
// ground elevation.
//
// The graphic holds one master section (its child 8) and a collection of
// further sections (child 13). A section is no layout element: it builds
// ordinary elements (object frames and what they hold) on layers of its own.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "maps/TS_SectionObjects.h"
#include "maps/TS_SectionParams.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SectionWorkMode.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class TSClass_DrawSectionObjectInfo;
class TSClass_ProjectList;
class TSClass_ProjectParams;
class TSClass_LegendItems;
class TSClass_Graphic;
class TSClass_GraphicElementar;
class TSClass_SObjectFrame;
class TSClass_StavixObject;
class TSClass_SQQuery;
class TSClass_SQResultObject;
class TSClass_DocumentLinksChangeInfo;
class TSClass_PolyPoints;
struct TLocRegInfo;
class TSClass_ProjectionParams;
class TSClass_WorldPoints3D;
class TSClass_World3DObjects;

// What changed before the section rebuilds and places its elements.
enum TSectionObjectsChangeFlag : uint8_t {
  socfl_SectionStart = 0,
  socfl_RecalcAllObjects = 1,
  socfl_NewObject = 2,
  socfl_DeleteObject = 3,
  socfl_ScenesChanged = 4,
  socfl_ScenesLoaded = 5,
  socfl_SceneObjectsChanged = 6,
  socfl_DimensionChanged = 7,
  socfl_BreakOff = 8,
  socfl_RefreshObjectData = 9,
};

// The location-register information an object is added from: coordinates
// (HasCoords false: none), elevations, EPSG code and names.
struct TSectionLocationInfo {
  bool HasCoords = false;
  double X = 0, Y = 0;
  double ZBegin = 0, ZEnd = 0;
  uint32_t EPSG = 0;
  String ShortName;
  String LongName;
};

// Items: 1 SectionObjects, 2 ProjectList, 3 SectionParams, 4 SectionPoints,
// 5 SectionScenes, 6 SectionName, 7 LegendItems.
class TSClass_Section : public TS_Stavix {
  STAVIX_CLASS(TSClass_Section, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // A section without scenes gets the four default scenes.
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(7393); }
  // The SectionName, else message 2382 "Cross-section".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 167; }
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) override;
  // The copy of a section: its paper origin moves by 100 in x and y and every
  // object gets a layer and frame of its own.
  void AfterUserDuplicateCollectionItem() override;
  // A scene deleted through the tree leaves every object's scene ids.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* Item) override;
  // Only while the work mode runs: the objects, the line of section, the
  // parameters and the scenes.
  void TreeViewUI_CreateChildNodes() override;

  // --- items ---
  TSClass_SectionObjects* SectionObjects() const;
  TSClass_ProjectList* ProjectList() const;
  TSClass_SectionParams* SectionParams() const;
  TSClass_SectionPoints* SectionPoints() const;
  TSClass_SectionScenes* SectionScenes() const;
  String SectionName() const { return GetPVString(6); }
  void SetSectionName(const String& v) { SetPVString(6, v); }
  TSClass_LegendItems* LegendItems() const;

  // --- the graphic ---
  // The graphic the section belongs to (as master or sub-section), or nullptr.
  TSClass_Graphic* GetParentGraphic() const;
  // No collection of sections above: the graphic's child 8.
  bool IsMasterSection() const;
  // Only then may the section resize the page.
  bool AllowPreparePage() const;

  // --- line of section and projection ---
  // Frees every node; every object loses its position.
  void ClearSchnittLine();
  // Rebuilds the line from the first polyline: a vertex strictly closer than
  // 0.009 in x and y to an object's calculated coordinates binds that object.
  void LoadSLine(const std::vector<std::vector<TDoublePoint>>& Polylines);
  // The node's coordinates, or those of the object bound to it.
  void GetKnotenKoord(const TSClass_SectionPoint& Node, double& X, double& Y) const;
  void CalcLenDistanz();
  void TransformSingleCoordinate(TSClass_SectionObject& Obj) const;
  void TransformCoordinates();
  // Projects the object's calculated point onto the nearest segment whose
  // foot lies on it (the earlier on a tie).
  bool CheckBrgVertical(TSClass_SectionObject& Obj) const;
  bool RecalcPrjBrg();
  double CalcAbstand(TSectionPositionType PositionType, int32_t LineSection, double X, double Y,
                     const String& ProjectID, int32_t LocationID) const;
  // Distances, order (positioned objects last, by distance) and horizontal roles.
  void CalcHorizontalOrder();
  bool SetSectionObjectParams(TSClass_SectionObject& Obj, double X, double Y, double ZB, double ZE, uint32_t EPSG);
  TSClass_SectionObject* AddSectionObject(const TSClass_ProjectParams& Project, int32_t LocationID,
                                          const TSectionLocationInfo& Info, const String& AltName);
  // A location of a query's result as a new object, named by the result's
  // display name; nullptr when the section holds it already, its register
  // entry cannot be read, its project is not among the result's projects or
  // it has no coordinates.
  TSClass_SectionObject* AddQueryResult(TSClass_SQQuery& Query, const TSClass_SQResultObject& Result);
  void CheckObjectsCoordinates(TSClass_SectionObject& Obj, TSClass_StavixObject& Loaded);
  // The page x of a world point projected onto the line; OK false when it
  // does not project, there is no graphic or the horizontal scale is 0.
  int32_t CalculatePaperX(double X, double Y, bool& OK);
  void GetGenDataFieldNames(std::vector<String>& List) const;
  bool RequiresObjectLink() const;

  // --- elements (layers, frames, scenes) ---
  void SectionObjectsChanged(TSectionObjectsChangeFlag Flag);
  void CheckSectionObjects(TSectionObjectsChangeFlag Flag);
  void CheckAddGraphicObjectsLayer(TSClass_SectionObject& Obj);
  void CheckRemoveGraphicObjects(TSClass_SectionObject& Obj);
  void BreakOfGraphicObjectsLayer(TSClass_SectionObject& Obj);
  void CheckSectionLayerNames();
  void CheckSceneGraphicObjects(TSClass_SectionObject& Obj, TSectionObjectsChangeFlag Flag);
  // Passes a scene's edited properties to its elements (the action codes of
  // the property editor: 201..204, 209..213 and 233; 293 only marks the
  // graphic changed).
  void SectionPropChange(TS_Stavix* Sender, int32_t Action);
  // DC measures the elements that calculate again.
  void ScenePropertiesToGraphicObjects(TSClass_SectionScene& Scene, TS_Stavix* Sender, gfx::DeviceContext* DC,
                                       int32_t Action);
  void SetObjectLinkType(TSClass_SectionObject& Obj);
  void ChangeVisible(bool Visible);
  // Collects the legend items of the log, sample and groundwater scenes.
  void CollectLegendItems();
  // The scene whose id is the element's name, when the element lies on a
  // layer of this section's objects.
  TSClass_SectionScene* SceneOfElement(const TSClass_GraphicElementar& Element) const;

  // --- placement ---
  void SectionDimensionChanged(uint8_t Flag);
  void CheckSectionObjectsPositions();
  void CheckSceneGraphicObjectsPositions(TSClass_SectionObject& Obj);
  double CalculateMeanElevation();
  void CalculateSceneElevations();
  double CalcNN(TSClass_StavixObject& Loaded) const;
  // The frames of the usable objects are bound to their database objects
  // again (a layout stores no binding) and everything is placed anew.
  void RefreshSectionData();

  // The page y of a ruler or legend below or above the placed elements.
  int32_t SpanningSceneTop(const TSClass_SectionScene& Scene) const;
  // The distance rulers and the legends span the objects from the first to
  // the last positioned one; a ruler names the distance of each usable
  // object to the next.
  void PlaceDistanceRulers();
  void PlaceLegends();

  // --- terrain lines and 3D objects ---
  // Appends the page points of the 3D points that project onto the line
  // (in list order); true when the polyline then has a point. False (and
  // nothing appended) when a scale of the projection is 0.
  bool LoadTin(const TSClass_ProjectionParams& Projection, const TSClass_WorldPoints3D& Points,
               TSClass_PolyPoints& PolyPoints);
  // World X, Y and elevation Z of a page point in the real (centimetre)
  // coordinates of the drawing; beyond the ends of the line the first or
  // last segment is extended. False without a usable segment.
  bool CalcWorldVertex(double PX, double PY, double& X, double& Y, double& Z);
  // Turns the drawn polylines and lines into 3D objects.
  void Create3DObjects(const std::vector<TSClass_GraphicElementar*>& Elements, TSClass_World3DObjects& Objects);
  // Writes the nodes as TIN points (z: the distance along the line in cm).
  void SaveSectionLineAsUngenerateTin(const String& FName);

  // --- life cycle: work mode, finishing, break-off, deletion ---
  void SectionStartStop();
  bool MustShowFinishSectionDialog() const;
  bool FinishSection(bool UserCall);
  // Re-reads the location-register entries of the objects without a
  // position and rebuilds the section from the databases.
  void RefreshSectionObjects();
  bool CanBreakoff() const;
  void ExecuteBreakOff();
  void BeforeDelete();
  void BeforeDeleteScene(TSClass_SectionScene& Scene);
  void DeleteScene(TSClass_SectionScene& Scene);
  // Breaks the legend of a legend scene off into plain elements of the
  // graphic and deletes the scene; nothing for other scenes.
  void BreakOffLegendScene(TSClass_SectionScene& Scene);
  void SetFullSceneUsing();
  void RemoveUselessSceneIDs();
  bool FindSectionSceneName(int32_t Layer, int32_t SceneID, String& Name) const;
  // 0 when the page's projection matches the section, else the code of
  // the first mismatch (1..9).
  int32_t SectionProjectionOK() const;
  // --- overview map ---
  void CalcMap();
  // MapScreenScale for a paint box of that size.
  void CalcMapScreenScale(int32_t Width, int32_t Height);
  void CalcBrgKoord();
  void MapZoom(TSectionMapToolType Tool, TPoint Mouse, TSectionMapScrollBar& Vertical,
               TSectionMapScrollBar& Horizontal);

  // The problem of the last placement (a scale or length of 0), empty when none.
  const String& ProblemText() const { return FProblemText; }

  // --- run-time fields ---
  double FMaxExtend = 0;
  double MinRO = 0, MaxRO = 0, MinHO = 0, MaxHO = 0;
  double MaxNN = 0, MinNN = 0, LowNN = 0;
  double SchnittLen = 0;
  double SchnittHigh = 0;
  int32_t SchnittLCMM = 0, SchnittHCMM = 0;
  int32_t MinElementX = 0, MaxElementX = 0, MinElementY = 0, MaxElementY = 0;
  int32_t XLKorr = 0, XRKorr = 0, YOKorr = 0, YUKorr = 0;
  double MapScreenScale = 1.0;
  int32_t MapScaleFactor = 1;
  int32_t MapScrollX = 0, MapScrollY = 0;
  bool WorkStarted = false;
  TRect ToolScreenRect{};
  bool CoordinatesChanged = false;

 private:
  bool ScalesUsable();
  void PlaceSpanningScenes();
  void FillRulerTexts(const TSClass_SectionScene& Scene, TSClass_DrawSectionObjectInfo& Ruler);
  TSClass_GraphicElementar* FindSpanningElement(const TSClass_SectionScene& Scene) const;

  String FProblemText;
};

// The further sections of a graphic (its child 13).
class TSClass_Sections : public TS_Stavix {
  STAVIX_CLASS(TSClass_Sections, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7393); }
  // Message 4310 "Cross sections".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 167; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // A section with positioned objects is deleted only when the user
  // confirms; its layers and elements go with it.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  // Under a graphic: the graphic's master section first (sort id 1), then the
  // sections of the collection (sort ids 2, 3, ...).
  void TreeViewUI_CreateChildNodes() override;
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;
  // The master section and the sections in that order, with their sort ids set.
  std::vector<TSClass_Section*> ShownSections() const;
  TSClass_Section* Section(int i) const {
    TS_Stavix* o = ObjectAt(i);
    return o ? o->As<TSClass_Section>() : nullptr;
  }
};

// Adds the section and the collection of sections to the class registry and
// lets the graphic document ask its sections (once).
void AddSectionClasses();

}  // namespace stavix
