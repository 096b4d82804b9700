#pragma once
// The locations placed on a site plan: identity, names, stored and
// calculated coordinates, the loaded location and the generated elements;
// whether a location lies in the final map frame and where it falls on the
// paper; the filling of its symbol, text and line elements from the scenes;
// and the label placement that puts each text block next to its symbol in
// one of 18 directions at the smallest free distance.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "maps/TS_MapLocationObject.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}

class TSClass_GraphicElementar;
class TSClass_DrawSymbol;
class TSClass_DrawText;
class TSClass_DrawLine;
class TSClass_StavixObject;
class TSClass_SitePlanScene;
class TSClass_SitePlanParams;

using gfx::DeviceContext;

// One generated element of a site-plan object with the offset of the scene
// it was made from (page units, from the object's paper point).
struct TSitePlanGraphicObject {
  TSClass_GraphicElementar* Element = nullptr;  // not owned: the graphic owns it
  int32_t SitePlanSceneOffsetX = 0;
  int32_t SitePlanSceneOffsetY = 0;
};

// ----------------------------------------------------------------------------- object

// Properties: 1 ProjectID, 2 LocationID, 3 ShortName, 4 LongName, 5 XCoord,
// 6 YCoord, 7 XCalcCoord, 8 YCalcCoord.
class TSClass_SitePlanObject : public TSMapLocationObject {
  STAVIX_CLASS(TSClass_SitePlanObject, TSMapLocationObject)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  Variant GetSortValue() const override;

  double XCalcCoord() const { return GetPVReal(7); }
  void SetXCalcCoord(double v) { SetPVReal(7, v); }
  double YCalcCoord() const { return GetPVReal(8); }
  void SetYCalcCoord(double v) { SetPVReal(8, v); }

  // Names and coordinates from the loaded location (nothing without one);
  // with a meridian other than 0 the calculated point is moved into its strip.
  void RefreshDataFromLocation(double meridian, const String& xFieldName, const String& yFieldName);
  // The calculated point from the stored one: moved into the strip of the
  // meridian, or the stored point itself when the meridian is 0.
  void CalcCoordinates(double meridian);
  // Inside the frame (edges included) and, when inside, the paper point. A
  // scale that gives no finite paper point leaves the object outside.
  bool CheckObjectInFinalPlan(double miR, double miH, double maR, double maH, double scale, double coordFactor,
                              int32_t papX, int32_t papY, bool southernHemisphere);
  // Fills the symbol element from a symbol scene and widens SymbolDimension.
  void CheckSymbolScene(TSClass_DrawSymbol& element, TSClass_SitePlanScene& scene, DeviceContext* calcDC);
  // Fills the text element from a text scene and widens the text block.
  void CheckTextScene(TSClass_DrawText& element, TSClass_SitePlanScene& scene, DeviceContext* calcDC);
  // The line element takes the scene's line.
  void CheckLineScene(TSClass_DrawLine& element, TSClass_SitePlanScene& scene);
  // Moves every generated element.
  void ChangeSitePlanPosition(int32_t byX, int32_t byY);
  // Adds a generated element made from the scene (its offsets are kept with it).
  void AddGraphicObject(TSClass_GraphicElementar* element, const TSClass_SitePlanScene& scene);
  // Empties the element list without freeing the elements.
  void ClearGraphicObjects() { GraphicObjects.clear(); }
  // Starts a rebuild of the generated elements: empty symbol dimension and text block.
  void ResetSceneDimensions();
  // The location object, owned from now on (nullptr frees the current one).
  void SetStavixObject(StavixPtr<TSClass_StavixObject> location);

  // --- run-time fields ---
  StavixPtr<TSClass_StavixObject> StavixObject;
  std::vector<TSitePlanGraphicObject> GraphicObjects;
  bool IsInFinalPlan = false;
  bool TextPosCalculated = false;
  bool HasRemovedGraphicElements = false;
  TRect SymbolDimension;
  TRect SymbolRect;
  TRect TextRect;
  int32_t CurrentTextW = 0, CurrentTextH = 0;
  int32_t FinalPapX = 0, FinalPapY = 0;
  int32_t MapPapX = 0, MapPapY = 0;
};

// ----------------------------------------------------------------------------- label placement

// The text-alignment word of a direction (1-18).
uint16_t SitePlanDirectionAlign(int direction);
// The block lies centred (direction's block from -0.5 to 0.5 of its width).
bool SitePlanDirectionCentred(int direction);
// The block lies to the left of its anchor (right-aligned).
bool SitePlanDirectionRightAligned(int direction);

// The inputs of CalcPlace besides the object.
struct TSitePlanPlaceParams {
  int32_t RB = 0, RH = 0;  // text-block width and height
  int32_t MiniX = 0, MiniY = 0, MaxiX = 0, MaxiY = 0;  // map rectangle
  bool IgnoreLimit = false;
  int32_t BegDiff = 6, MaxDiff = 150, SFactor = 10, ToFactor = 15, LBDiff = 5;
};

// The outputs of CalcPlace.
struct TSitePlanPlaceResult {
  int32_t DXPos = 0, DYPos = 0;      // tick end
  int32_t DXToPos = 0, DYToPos = 0;  // near point
  int32_t GXPos = 0, GYPos = 0;      // text anchor
  int32_t DRichtung = 1;             // direction 1..18
  int32_t Distance = 0;              // the distance chosen (BegDiff when none)
  uint8_t Result = 0;                // 2 placed, 0 not placed
};

// ----------------------------------------------------------------------------- collection

// The collection of site-plan objects, in the order labels are placed.
class TSClass_SitePlanObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanObjects, TS_Stavix)
 public:
  void InitProperties() override;
  // HandleObjectsChange.
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 126; }
  // The objects get no nodes of their own.
  void TreeViewUI_CreateChildNodes() override {}

  int ObjectCount() const { return Count(); }
  TSClass_SitePlanObject* Object(int index) const;
  TSClass_SitePlanObject* AddObject();
  // Sorts by XCoord descending and recomputes the extent.
  void HandleObjectsChange();
  // The extent of the calculated points (a zero extent widened by 50 each
  // side); false for no objects.
  bool CalcObjectsMinMax();
  // The object with the project id (case-sensitive) and location id; nullptr when none.
  TSClass_SitePlanObject* ReturnBrg(const String& projectId, int16_t locationId) const;
  // CheckObjectInFinalPlan for every object, then the symbol rectangles on
  // paper of those inside; every text block is cleared.
  void CalcFinalPosition(double miR, double miH, double maR, double maH, double scale, double coordFactor,
                         int32_t papX, int32_t papY, bool southernHemisphere);
  void ChangeSitePlanPosition(int32_t byX, int32_t byY);
  // The first object whose preview point lies in the square of +-w around the point.
  TSClass_SitePlanObject* FirstInRect(TPoint point, int32_t w, int& index) const;
  // Places the object's label (its TextRect); see TSitePlanPlaceResult.
  TSitePlanPlaceResult CalcPlace(TSClass_SitePlanObject& object, const TSitePlanPlaceParams& params) const;

  // --- run-time fields ---
  double ObjectsMinR = 1e27, ObjectsMinH = 1e27, ObjectsMaxR = -1e27, ObjectsMaxH = -1e27;
};

// The placement of one object's symbols, label and tick with the site plan's
// parameters and map size (page units). `removeElement` takes a text or line
// element that is dropped (the object no longer lists it) and frees it from
// the graphic. Returns the placement's result.
TSitePlanPlaceResult SitePlanCheckObjectPositions(
    TSClass_SitePlanObjects& objects, TSClass_SitePlanObject& object, const TSClass_SitePlanParams& params,
    int32_t planLCMM, int32_t planHCMM, const std::function<void(TSClass_GraphicElementar*)>& removeElement);

// Registers the object and object collection classes, once.
void AddSitePlanObjectClasses();

}  // namespace stavix
