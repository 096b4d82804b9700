#pragma once
// How a picture element shows a GIS map: which part of the map is shown (the
// map's full extent, a user extent or a user centre), the map frames, the
// legend, scale bar and north arrow, and the links that turn map objects into
// portal links. The settings draw nothing themselves; the map information of
// the owning element evaluates them, and the map document fills the run-time
// record while it draws.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_SitePlanFrame;
class TSClass_SLConditionLinks;
class TSClass_TableStructure;
class TSClass_EGIS_MapLayoutExtent;
class TSClass_SitePlanFrames;
class TSClass_EGIS_MapLegend;
class TSClass_EGIS_MapScaleBar;
class TSClass_EGIS_MapObjectLinks;
class TSClass_EGIS_MapNorthArrow;

// A rectangle of map coordinates.
struct TEGISExtent {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  // Both sides have a positive length.
  bool Proper() const { return XMin < XMax && YMin < YMax; }
  double CenterX() const { return XMin + (XMax - XMin) / 2; }
  double CenterY() const { return YMin + (YMax - YMin) / 2; }
  bool operator==(const TEGISExtent&) const = default;
};

// What the map layout reads of the map information of its layout element:
// the shown map extent and the map's rectangle on the page (page units).
class IEGISMapInfo {
 public:
  virtual ~IEGISMapInfo() = default;
  virtual TEGISExtent ShownExtent() const = 0;
  virtual int32_t MapWidth() const = 0;
  virtual int32_t MapHeight() const = 0;
};

// The layout element that owns a map layout (the variable picture element,
// maps/TS_DrawVarPicture.h): it hands its map information over and adds the
// furniture (EGIS_AddMapFurniture). It is found among the layout's parents,
// or set on the layout at run time; without one the centre reads 0 and
// neither the scale nor the element's aspect changes the centre extent.
class IEGISMapLayoutHost {
 public:
  virtual ~IEGISMapLayoutHost() = default;
  // The element's map information; nullptr while it has none.
  virtual IEGISMapInfo* EGIS_GetMapInfo() = 0;
  // The element's size on the page (page units).
  virtual int32_t EGIS_HostXWide() const = 0;
  virtual int32_t EGIS_HostYWide() const = 0;
  virtual bool EGIS_HostPortalEnabled() const = 0;
};

// One portal link of a map object: its point in map coordinates and what the
// link does.
struct TSimpleLink {
  double x = 0, y = 0;
  String URL, HREF, WebAction;
};

// Filled by the map document every time it updates its map information.
struct TMapRuntimeInformation {
  // The display names of the map's query layers.
  std::vector<String> FPossiblePortalLinkLayers;
  std::vector<std::unique_ptr<TSimpleLink>> FSimpleLinks;
};

// ----------------------------------------------------------------------------- map layout

// Children: 1 Extent, 2 Frames, 3 Legend, 4 ScaleBar, 5 MapObjectLinks,
// 6 NorthArrow.
class TSClass_EGIS_MapLayout : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapLayout, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 166; }

  TSClass_EGIS_MapLayoutExtent* Extent() const;
  TSClass_SitePlanFrames* Frames() const;
  TSClass_EGIS_MapLegend* Legend() const;
  TSClass_EGIS_MapScaleBar* ScaleBar() const;
  TSClass_EGIS_MapObjectLinks* MapObjectLinks() const;
  TSClass_EGIS_MapNorthArrow* NorthArrow() const;

  TMapRuntimeInformation* MapRuntimeInformation() const { return runtime_.get(); }
  // At least one map object link, and portal output enabled on the owning
  // element (or no owning element).
  bool NeedBuildPortalInformation() const;
  // The children shown in the tree: extent, frames, legend, scale bar, north
  // arrow, and the map object links when the owner has portal output.
  std::vector<TS_Stavix*> TreeViewChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  // The owning layout element: the one set here, else the nearest parent
  // that is one.
  IEGISMapLayoutHost* Host() const;
  void SetHost(IEGISMapLayoutHost* host) { host_ = host; }

 private:
  std::unique_ptr<TMapRuntimeInformation> runtime_;
  IEGISMapLayoutHost* host_ = nullptr;
};

// ----------------------------------------------------------------------------- map extent

// Properties: 1..4 ExtentXMin, ExtentYMin, ExtentXMax, ExtentYMax,
// 5 UserExtent, 6 RoundMapLimits (true), 7 RoundStep (1000), 8 KeepScale,
// 9 UserCenter, 10..13 CenterExtentXMin, ..YMin, ..XMax, ..YMax,
// 14 XCoordMacro, 15 YCoordMacro.
class TSClass_EGIS_MapLayoutExtent : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapLayoutExtent, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 185; }

  double ExtentXMin() const { return GetPVReal(1); }
  void SetExtentXMin(double v) { SetPVReal(1, v); }
  double ExtentYMin() const { return GetPVReal(2); }
  void SetExtentYMin(double v) { SetPVReal(2, v); }
  double ExtentXMax() const { return GetPVReal(3); }
  void SetExtentXMax(double v) { SetPVReal(3, v); }
  double ExtentYMax() const { return GetPVReal(4); }
  void SetExtentYMax(double v) { SetPVReal(4, v); }
  bool UserExtent() const { return GetPVBoolean(5); }
  void SetUserExtent(bool v) { SetPVBoolean(5, v); }
  bool RoundMapLimits() const { return GetPVBoolean(6); }
  void SetRoundMapLimits(bool v) { SetPVBoolean(6, v); }
  double RoundStep() const { return GetPVReal(7); }
  void SetRoundStep(double v) { SetPVReal(7, v); }
  bool KeepScale() const { return GetPVBoolean(8); }
  void SetKeepScale(bool v) { SetPVBoolean(8, v); }
  bool UserCenter() const { return GetPVBoolean(9); }
  void SetUserCenter(bool v) { SetPVBoolean(9, v); }
  double CenterExtentXMin() const { return GetPVReal(10); }
  void SetCenterExtentXMin(double v) { SetPVReal(10, v); }
  double CenterExtentYMin() const { return GetPVReal(11); }
  void SetCenterExtentYMin(double v) { SetPVReal(11, v); }
  double CenterExtentXMax() const { return GetPVReal(12); }
  void SetCenterExtentXMax(double v) { SetPVReal(12, v); }
  double CenterExtentYMax() const { return GetPVReal(13); }
  void SetCenterExtentYMax(double v) { SetPVReal(13, v); }
  String XCoordMacro() const { return GetPVString(14); }
  void SetXCoordMacro(const String& v) { SetPVString(14, v); }
  String YCoordMacro() const { return GetPVString(15); }
  void SetYCoordMacro(const String& v) { SetPVString(15, v); }

  TEGISExtent UserExtentRect() const { return {ExtentXMin(), ExtentXMax(), ExtentYMin(), ExtentYMax()}; }
  TEGISExtent CenterExtent() const {
    return {CenterExtentXMin(), CenterExtentXMax(), CenterExtentYMin(), CenterExtentYMax()};
  }
  void SetCenterExtent(const TEGISExtent& e);

  // The extent shown for a map whose full extent is given: the proper user
  // extent (rounded), else the proper centre extent, else the full extent
  // (rounded).
  TEGISExtent ShownExtent(const TEGISExtent& fullExtent) const;
  // The extent rounded outward to multiples of RoundStep when RoundMapLimits
  // is set and the step is positive; unchanged otherwise.
  TEGISExtent RoundedExtent(const TEGISExtent& e) const;

  // The layout element the map layout lies in (for the property frame);
  // nullptr when none.
  TS_Stavix* GetFrameInfoHandler() const override;
  // The map information of the owning layout element; nullptr when none.
  IEGISMapInfo* GetEGISMapInfo() const;
  // The centre extent becomes the view extent widened to the owning
  // element's aspect ratio; nothing outside an element or for an empty view.
  void AdjustUserCenter(double XMin, double XMax, double YMin, double YMax);
  // The same with the shown extent of the map information.
  void AdjustUserCenter();
  // The centre extent at scale 1:s around the current centre; nothing for
  // s = 0 or without map information.
  void SetCenterScale(double s);
  // The centre of the shown extent of the map information (0 without one);
  // writing shifts the centre extent by the difference.
  double CenterX() const;
  double CenterY() const;
  void SetCenterX(double x);
  void SetCenterY(double y);
};

// ----------------------------------------------------------------------------- frames

// The collection of the map's frames (TSClass_SitePlanFrame items).
class TSClass_SitePlanFrames : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanFrames, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 338; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SitePlanFrame* Frame(int index) const;
};

// ----------------------------------------------------------------------------- map object links

// Properties: 1 ConnectionLayer, 2 SLConditionLinks.
class TSClass_EGIS_MapObjectLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapObjectLink, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 249; }

  String ConnectionLayer() const { return GetPVString(1); }
  void SetConnectionLayer(const String& v) { SetPVString(1, v); }
  TSClass_SLConditionLinks* SLConditionLinks() const;

  // The table structure of the source layer (owned), set by a link editor.
  TSClass_TableStructure* SourceLayerTabStruct() const { return sourceLayerTabStruct_.get(); }
  void SetSourceLayerTabStruct(StavixPtr<TSClass_TableStructure> v);

  // The possible connection layers of the map layout the link lies in
  // (cleared first; empty outside a map layout).
  void GetMapLayerNames(std::vector<String>& names) const;

 private:
  StavixPtr<TSClass_TableStructure> sourceLayerTabStruct_;
};

class TSClass_EGIS_MapObjectLinks : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapObjectLinks, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 269; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_EGIS_MapObjectLink* Link(int index) const;
};

void AddEGISMapLayoutClasses();

}  // namespace stavix
