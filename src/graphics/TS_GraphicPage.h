#pragma once
// The graphic page of a document: the page parameters (the layout's paper
// size), the projection that relates page coordinates to real-world
// coordinates, the units in which positions and sizes are shown, and the
// history of page views of an editor.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_PaperSizes.h"

namespace stavix {

// Properties: 1 OldPageFormat (byte, 1), 2 OldPageLandscape, 3 PrevPageSizeX
// (2100), 4 PrevPageSizeY (2970), 5 PaperSize (child; new: the previous
// page size in centimetres), 6 AllowQuickConfig, 7 PaperSizes (child).
// Properties 1 to 4 are written on every save for readers of the previous
// file generation.
class TSClass_PageParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_PageParams, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(1895); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 60; }
  void BeforeTSStore() override;

  uint8_t OldPageFormat() const { return GetPVByte(1); }
  bool OldPageLandscape() const { return GetPVBoolean(2); }
  int32_t PrevPageSizeX() const { return GetPVInt32(3); }
  int32_t PrevPageSizeY() const { return GetPVInt32(4); }
  TSClass_PaperSize* PaperSize() const { return GetChild<TSClass_PaperSize>(5); }
  bool AllowQuickConfig() const { return GetPVBoolean(6); }
  void SetAllowQuickConfig(bool v) { SetPVBoolean(6, v); }
  TSClass_PaperSizes* PaperSizes() const { return GetChild<TSClass_PaperSizes>(7); }

  // The page size in page units, from the paper size.
  int32_t PageSizeX() const;
  int32_t PageSizeY() const;
  void SetPageSizeX(int32_t v);
  void SetPageSizeY(int32_t v);
  // The exact standard format of the page size.
  int32_t DefaultPageFormat() const;
  // The standard size of format 0-5 (swapped for landscape); false and
  // nothing changed for any other index.
  bool SetDefaultPageSizes(int32_t StavixFormat, bool Landscape);
  // Keeps a copy of the paper size and restores it.
  void SetOldPaperSize();
  void RestorePaperSize();

  int32_t OldPageSizeX = 0;
  int32_t OldPageSizeY = 0;
  StavixPtr<TSClass_PaperSize> OldPaperSize;
};

// Properties: 1 PaperPosX, 2 PaperPosY (page units), 3 WorldPosX,
// 4 WorldPosY (centimetres), 5 ScaleX, 6 ScaleY (centimetres per page unit,
// 0.01), 7 XDirectionRight, 8 YDirectionDown (true), 9 UseProjection.
class TSClass_ProjectionParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ProjectionParams, TS_Stavix)
 public:
  void InitProperties() override;

  int32_t PaperPosX() const { return GetPVInt32(1); }
  void SetPaperPosX(int32_t v) { SetPVInt32(1, v); }
  int32_t PaperPosY() const { return GetPVInt32(2); }
  void SetPaperPosY(int32_t v) { SetPVInt32(2, v); }
  double WorldPosX() const { return GetPVReal(3); }
  void SetWorldPosX(double v) { SetPVReal(3, v); }
  double WorldPosY() const { return GetPVReal(4); }
  void SetWorldPosY(double v) { SetPVReal(4, v); }
  double ScaleX() const { return GetPVReal(5); }
  void SetScaleX(double v) { SetPVReal(5, v); }
  double ScaleY() const { return GetPVReal(6); }
  void SetScaleY(double v) { SetPVReal(6, v); }
  bool XDirectionRight() const { return GetPVBoolean(7); }
  void SetXDirectionRight(bool v) { SetPVBoolean(7, v); }
  bool YDirectionDown() const { return GetPVBoolean(8); }
  void SetYDirectionDown(bool v) { SetPVBoolean(8, v); }
  bool UseProjection() const { return GetPVBoolean(9); }
  void SetUseProjection(bool v) { SetPVBoolean(9, v); }
};

// Properties: 1 ProjectionUnitFactor (centimetres per unit), 2 ProjectionUnitName.
class TSClass_ProjectionUnit : public TS_Stavix {
  STAVIX_CLASS(TSClass_ProjectionUnit, TS_Stavix)
 public:
  void InitProperties() override;
  Variant GetSortValue() const override { return Variant::FromDouble(ProjectionUnitFactor()); }

  double ProjectionUnitFactor() const { return GetPVReal(1); }
  void SetProjectionUnitFactor(double v) { SetPVReal(1, v); }
  String ProjectionUnitName() const { return GetPVString(2); }
  void SetProjectionUnitName(const String& v) { SetPVString(2, v); }
};

// Units kept sorted by descending factor.
class TSClass_ProjectionUnits : public TS_Stavix {
  STAVIX_CLASS(TSClass_ProjectionUnits, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_ProjectionUnit* Unit(int index) const {
    TS_Stavix* o = ObjectAt(index);
    return o ? o->As<TSClass_ProjectionUnit>() : nullptr;
  }
  TSClass_ProjectionUnit* AddUnit(double AUnitFactor, const String& AUnitName);
};

// Properties: 1 CenterX, 2 CenterY (page units), 3 Zoom.
class TSClass_PageView : public TS_Stavix {
  STAVIX_CLASS(TSClass_PageView, TS_Stavix)
 public:
  void InitProperties() override;

  int32_t CenterX() const { return GetPVInt32(1); }
  void SetCenterX(int32_t v) { SetPVInt32(1, v); }
  int32_t CenterY() const { return GetPVInt32(2); }
  void SetCenterY(int32_t v) { SetPVInt32(2, v); }
  double Zoom() const { return GetPVReal(3); }
  void SetZoom(double v) { SetPVReal(3, v); }
};

class TSClass_PageViews : public TS_Stavix {
  STAVIX_CLASS(TSClass_PageViews, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_PageView* View(int index) const {
    TS_Stavix* o = ObjectAt(index);
    return o ? o->As<TSClass_PageView>() : nullptr;
  }
  // Appends a view unless the last one has the same centre and zoom (then
  // false); at most 16 views are kept, the oldest going first.
  bool AddView(int32_t CenterX, int32_t CenterY, double Zoom);
};

// What the document's multi-page and portal output keep about the pages.
struct TSL_PageInformation {
  bool IsTiledQuickLayout = false;
  int32_t LinkMapItemsPageNumber = 0;
  String PortalServiceQuery;
  int32_t PageCount = 0;
  int32_t Tiled_SingleFrameCount = 0;
  int32_t Tiled_SOMObjectCount = 0;
  int32_t Tiled_ObjectStartIndex = 0;
  int32_t Tiled_MaxPageCount = 0;
  int32_t Tiled_CurrentPage = 0;
  int32_t QVPrint_CheckedSOMObjects = 0;
  int32_t QVPrint_ValidSOMObjects = 0;
  int32_t QVPrint_FirstValidSOMObject = 0;
};

// Properties: 1 PageParams, 2 ProjectionParams, 3 PositionUnits (new: one
// unit of factor 100 without name), 4 SizeUnits (new: km, m, cm),
// 5 DefaultUnitFactor (100), 6 DefaultUnitName ("cm"), 7 PageViews (new:
// the page centre at zoom 1), 8 ActivePageView (byte).
class TSClass_GraphicPage : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicPage, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // An active view beyond the last is lowered to the last.
  void SetDefaults() override;

  TSClass_PageParams* PageParams() const { return GetChild<TSClass_PageParams>(1); }
  TSClass_ProjectionParams* ProjectionParams() const { return GetChild<TSClass_ProjectionParams>(2); }
  TSClass_ProjectionUnits* PositionUnits() const { return GetChild<TSClass_ProjectionUnits>(3); }
  TSClass_ProjectionUnits* SizeUnits() const { return GetChild<TSClass_ProjectionUnits>(4); }
  double DefaultUnitFactor() const { return GetPVReal(5); }
  void SetDefaultUnitFactor(double v) { SetPVReal(5, v); }
  String DefaultUnitName() const { return GetPVString(6); }
  void SetDefaultUnitName(const String& v) { SetPVString(6, v); }
  TSClass_PageViews* PageViews() const { return GetChild<TSClass_PageViews>(7); }
  uint8_t ActivePageView() const { return GetPVByte(8); }
  void SetActivePageView(uint8_t v) { SetPVByte(8, v); }

  // Page units to real-world centimetres and back (the projection switch is
  // not consulted).
  double GetWX(int32_t PX) const;
  double GetWY(int32_t PY) const;
  int32_t GetPX(double WX) const;
  int32_t GetPY(double WY) const;
  // ": <value with two decimals> <unit name>": with projection the
  // real-world value in the largest unit smaller than it, else the page
  // value in the default unit (2100 page units give ": 21.00 cm").
  String GetKoordTxt(int32_t APCoord, double AWCoord, const TSClass_ProjectionUnits* UnitDefs) const;

  // Status texts: a blank, the label and the coordinate text.
  String GetPosXTxt() const;
  String GetPosYTxt() const;
  String GetPagePosXTxt(int32_t PosX) const;
  String GetPagePosYTxt(int32_t PosY) const;
  String GetWideXTxt() const;
  String GetWideYTxt() const;
  String GetPageSizeXTxt(int32_t SizeX) const;
  String GetPageSizeYTxt(int32_t SizeY) const;

  // Drops the views after the active one, appends the view and makes the
  // last view active.
  void AddView(int32_t CenterX, int32_t CenterY, double Zoom);
  // The previous or next view made active; false at either end.
  bool GetViewPrev(TSClass_PageView*& view);
  bool GetViewNext(TSClass_PageView*& view);

  // The page of a multi-page output being worked on.
  int32_t ActiveGraphPage = 0;
  TSL_PageInformation PageInformation;
  // The position point of the object being shown or moved.
  TSL_ObjPKoord ObjPosPoint;
};

}  // namespace stavix
