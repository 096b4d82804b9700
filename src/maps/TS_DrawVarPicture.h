#pragma once
// The variable picture element: it chooses its pictures at run time from the
// object bound to its frame (a file, layout-list picture or document name
// made from object macros, once or once per record of a data-source query),
// shows one per page, and can show a GIS map document of the archive with
// its frames, scale bar, north arrow and the portal links of map objects.
#include <cstdint>
#include <memory>

#include <vector>

#include "graphics/World.h"
#include "maps/TS_DrawPicture.h"
#include "maps/TS_EGISMapLayout.h"
#include "maps/TS_PictureDataSource.h"

namespace stavix {

class TADC_EGISMapInfo;
class TADCObject;
class TStavixStream;
class TSClass_Graphic;
enum class TADC_TreeEntryType : uint8_t;

// The children of the picture element plus child 4, the map layout.
class TSClass_DrawVarPicture : public TSClass_DrawPicture, public IEGISMapLayoutHost {
  STAVIX_CLASS(TSClass_DrawVarPicture, TSClass_DrawPicture)
 public:
  TSClass_DrawVarPicture();
  ~TSClass_DrawVarPicture() override;

  void InitProperties() override;
  void SetDefaults() override;
  void InitHelpClassID() override;
  // The run-time picture bytes are never stored.
  void BeforeTSStore() override;
  void AfterTSStore() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 48; }
  String GetObjName() const override;
  TRect CalculateScreenRefreshRectangle() override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                  int32_t World2) override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  int32_t GetPageC() const override;
  void GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) override;
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  void ClearElementPictures() override;
  void CreateElementPictures() override;
  void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) override;
  bool DOCUMENTS_ADCDataChanged(TPJO_Database* DataBase) override;
  void BeforeADCPrepare() override;

  TSClass_EGIS_MapLayout* GetEGISMapLayout() const override;

  // --- editor lists and trees ---
  // Every list of the element says that it is empty while the element is
  // bound to no object (message 2715).
  String TabList_GetInfoHint(uint8_t Ident) const override;
  // The data source's choices: "(Automatic)", the object manager's query,
  // the query data sources of the enclosing frame and the class-data
  // drawings of the bound object; for a quick-view setting the quick-view
  // names of its layout.
  void TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID, std::vector<String>& List) const override;
  // For the data source and the map extent: the parameters of the bound
  // object's type with all head tables while no data-source query is set,
  // else the query's parameters; below a map object link the fields of that
  // link's table; otherwise the portal link parameters of the data-source
  // query. Always true.
  bool BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                          TSClass_StavixTree& Tree) const override;

  // --- maps ---
  // The map information of the current document when it is a GIS map; else nullptr.
  TADC_EGISMapInfo* EGIS_MapInfo() const;
  // Binds the element to the map document when it shows a document named
  // "Map"; true when it did.
  bool EGIS_AssignMap(const TADCObject& MapADC, TADC_TreeEntryType MapLinkType) override;
  // Replaces the prepared map of the shown document by Map (itself, or a
  // copy); true when the element shows that document.
  bool EGIS_RefreshMap(TS_Stavix& Map, int32_t MapADCID, bool UseMapInstance) override;
  // Sizes the element for the map scale; the resulting scale (1 without a map).
  double EGIS_ScaleMap(double NewScale);
  bool EGIS_ContainsMap(int32_t MapDocumentID) const;
  void EGIS_CheckUserCenterCoordinates();
  // Hands the map layout's settings to the map information.
  void EGIS_RefreshMapInfo();
  // Frames, scale bar and north arrow over the drawn map.
  void DrawEGISFeatures(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                        TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  void EGIS_AddSingleFrame();

  // --- the map layout's host ---
  IEGISMapInfo* EGIS_GetMapInfo() override;
  int32_t EGIS_HostXWide() const override;
  int32_t EGIS_HostYWide() const override;
  bool EGIS_HostPortalEnabled() const override;

  // --- run-time fields ---
  TGraphPictureType OriginalPictureType = gpt_empty;
  std::unique_ptr<TStavixStream> OriginalPictureData;

 private:
  // Documents of the data source's link level for the element's object.
  bool PrepareDocuments();
  String TranslateMacro(const String& Text, uint8_t Language) const;
  uint8_t MacroLanguage() const;
  class MapInfoView;
  std::unique_ptr<MapInfoView> mapInfoView_;
};

// The page system that shows the display extent centred in the element
// rectangle (page units); its world is the extent measured from its top-left
// corner (x - XMin, YMax - y) and its viewport is the part of the element the
// map covers.
TWO_System EGIS_MapPageSystem(const TEGISExtent& Display, const TRect& ElementRect);
// One link map item per link whose point lies strictly inside the display
// extent: a square from 10 device units left and above to 10 right and below
// the point.
void EGIS_AddMapLinkItems(const TEGISExtent& Display, const TRect& ElementRect, const TWO_System& World,
                          const std::vector<std::unique_ptr<TSimpleLink>>& Links, TSClass_LinkMapItems& Items);

// Hands the map layout's settings to the map information: the user extent
// and centre, the map's rectangle inside the element, legend, scale bar and
// north arrow.
void EGIS_RefreshMapInfo(TADC_EGISMapInfo& Info, const TSClass_EGIS_MapLayout& Layout, const TRect& ElementRect);
// A coordinate text: a number with a point or a comma, blanks around it
// ignored; false (value unchanged) for anything else.
bool EGIS_CoordinateFromText(const String& Text, double& Value);

void AddDrawVarPictureClasses();

// Turns an empty graphic document into a map print layout of Width x Height:
// one single-object frame with a variable picture element showing the
// document "Map" 20 mm inside the page, with a single map frame.
void EGIS_PrepareFormatLayout(TSClass_Graphic& Graphic, int32_t Width, int32_t Height, bool Landscape,
                              const String& AName, const TEGISExtent* CurrentMapView);

}  // namespace stavix
