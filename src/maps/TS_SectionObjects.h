#pragma once
// The drilling objects of a cross-section: which database object each one
// is, its coordinates as read and as transformed, its projection onto the
// line of section, the scenes it shows with per-scene offsets, and at run
// time its frame on the graphic and its placement.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "maps/TS_MapLocationObject.h"

namespace stavix {

class TSClass_IDList;
class TSClass_SObjectFrame;

// How an object lies on the line of section.
enum TSectionPositionType : uint8_t { spt_none = 0, spt_direct = 1, spt_projection = 2 };
// The object's horizontal role among the positioned objects.
enum TSectionObjectHorPosition : uint8_t { sohp_left = 0, sohp_middle = 1, sohp_right = 2, sohp_none = 3 };

// Properties: 1 SceneID, 2 X, 3 Y: the page offset of this object's element
// of the scene.
class TSClass_SectionObjectScenePosition : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionObjectScenePosition, TS_Stavix)
 public:
  void InitProperties() override;

  uint32_t SceneID() const { return GetPVWord32(1); }
  void SetSceneID(uint32_t v) { SetPVWord32(1, v); }
  int32_t X() const { return GetPVInt32(2); }
  void SetX(int32_t v) { SetPVInt32(2, v); }
  int32_t Y() const { return GetPVInt32(3); }
  void SetY(int32_t v) { SetPVInt32(3, v); }
};

// At most one position per scene id.
class TSClass_SectionObjectScenePositions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionObjectScenePositions, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SectionObjectScenePosition* Position(int index) const;
  TSClass_SectionObjectScenePosition* FindPosition(uint32_t sceneId) const;
  // The entry of the scene, created with offset (0, 0) when missing.
  TSClass_SectionObjectScenePosition* PositionNeed(uint32_t sceneId);
  // The offset of the scene; (0, 0) without an entry.
  void GetPosition(uint32_t sceneId, int32_t& x, int32_t& y) const;
  void DeletePosition(uint32_t sceneId);
};

// Properties: 1 ProjectID, 2 LocationID, 3 ShortName, 4 LongName, 5 XCoord,
// 6 YCoord, 7 ZCoordB, 8 ZCoordE, 9 XCalcCoord, 10 YCalcCoord, 11 XICoord,
// 12 YICoord, 13 LineSection (-1), 14 PositionType (spt_none), 15 SceneIDs,
// 16 GraphicLayerID, 17 ScenePositions, 18 EPSG.
class TSClass_SectionObject : public TSMapLocationObject {
  STAVIX_CLASS(TSClass_SectionObject, TSMapLocationObject)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Objects sort by their distance along the line.
  Variant GetSortValue() const override;

  double ZCoordB() const { return GetPVReal(7); }
  void SetZCoordB(double v) { SetPVReal(7, v); }
  double ZCoordE() const { return GetPVReal(8); }
  void SetZCoordE(double v) { SetPVReal(8, v); }
  double XCalcCoord() const { return GetPVReal(9); }
  void SetXCalcCoord(double v) { SetPVReal(9, v); }
  double YCalcCoord() const { return GetPVReal(10); }
  void SetYCalcCoord(double v) { SetPVReal(10, v); }
  double XICoord() const { return GetPVReal(11); }
  void SetXICoord(double v) { SetPVReal(11, v); }
  double YICoord() const { return GetPVReal(12); }
  void SetYICoord(double v) { SetPVReal(12, v); }
  int16_t LineSection() const { return GetPVInt16(13); }
  void SetLineSection(int16_t v) { SetPVInt16(13, v); }
  TSectionPositionType PositionType() const { return TSectionPositionType(GetPVByte(14)); }
  void SetPositionType(TSectionPositionType v) { SetPVByte(14, uint8_t(v)); }
  TSClass_IDList* SceneIDs() const;
  int16_t GraphicLayerID() const { return GetPVInt16(16); }
  void SetGraphicLayerID(int16_t v) { SetPVInt16(16, v); }
  TSClass_SectionObjectScenePositions* ScenePositions() const;
  uint32_t EPSG() const { return GetPVWord32(18); }
  void SetEPSG(uint32_t v) { SetPVWord32(18, v); }

  bool HasPosition() const { return PositionType() != spt_none; }
  // Positioned, with a frame on the graphic that holds a database object.
  bool CanUsedForConstruction() const;

  // --- run-time fields ---
  int32_t MapPapX = 0, MapPapY = 0, MapVIX = 0, MapVIY = 0;
  double Abstand = -1.0;  // distance along the line; -1 without a position
  bool AnyUse = false;
  double NNHoehe = 0;  // ground elevation; 9999 = none
  double BegT = 0;
  int32_t PapX = 0, PapY = 0;
  double MaxYWide = 0;
  int32_t PapYWide = 0;
  bool DrawEgo = false;
  TSectionObjectHorPosition ObjectHorPosition = sohp_left;
  TSClass_SObjectFrame* ObjectFrame = nullptr;  // not owned
};

// The objects of a section, in order.
class TSClass_SectionObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionObjects, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Counts the positioned objects.
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(7396); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 126; }

  int ObjectCount() const { return Count(); }
  TSClass_SectionObject* Object(int index) const;
  TSClass_SectionObject* AddObject();

  // Extent of XCalcCoord/YCalcCoord; false for an empty list (minima 1e27,
  // maxima -1e27); an axis of no extent is widened by 50 on both sides.
  bool CalcMinMax(double& minX, double& minY, double& maxY, double& maxX) const;
  // The first object whose overview-map position lies in (x-w, y-w, x+w, y+w)
  // (left and top edges inside, right and bottom outside).
  TSClass_SectionObject* FirstInRect(int32_t x, int32_t y, int32_t halfWidth) const;
  TSClass_SectionObject* ReturnBrg(const String& projectId, int16_t locationId) const;
  // The first object whose calculated point lies strictly within 0.009 of (x, y).
  TSClass_SectionObject* FirstOnPnt(double x, double y) const;
  // The number of positioned objects.
  int32_t SchnittBrgC() const;
  void ResetSceneIDs();
  void AddSceneID(uint32_t id);
  void DeleteSceneID(uint32_t id);
  bool HasObjectsWithTableClassData() const;
  bool HasProjectedObjects() const;
  TSClass_SectionObject* FindSectionObjectByLayer(int16_t layer) const;
  bool IsLayerOfSection(int16_t layer) const { return FindSectionObjectByLayer(layer) != nullptr; }
  TSClass_SectionObject* FindPreviousObjectInSection(int index) const;
  TSClass_SectionObject* FindNextObjectInSection(int index) const;
  // PapX of the first and of the last positioned object (0, 0 without one).
  void GetObjectsStartEnd(int32_t& start, int32_t& end) const;

  int32_t LoadedUsedObjectCount = 0;
};

void AddSectionObjectClasses();

}  // namespace stavix
