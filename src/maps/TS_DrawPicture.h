#pragma once
// The picture element of layouts: it shows the picture of its
// TSClass_Picture (stored bytes, a layout-list picture, a document of the
// archive or an object-class drawing of the bound object), picks the picture
// of the current page when it has several, reports its problems, and
// contributes its portal link.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SLLink.h"

namespace stavix {

class TADCGraphicADCs;
class TSClass_Picture;
class TSClass_PictureDataSource;

// Child 1 the placement block, child 2 Picture.
class TSClass_DrawPicture : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawPicture, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 47; }
  String GetObjName() const override;
  TRect CalculateScreenRefreshRectangle() override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  void CreateElementPictures() override;
  void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) override;
  // The portal link parameters of the bound object (no data-source query).
  // The editor opens the data source first.
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  bool BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                          TSClass_StavixTree& Tree) const override;
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List) override;
  // Called before a document is prepared for display; nothing here.
  virtual void BeforeADCPrepare() {}

  TSClass_Picture* Picture() const;
  // The editor's notices of changed effect settings: each removes and
  // prepares the effects of its picture (which keeps none, so they change
  // nothing): all effects, then shadow, colouring (with vignette and
  // transparency), vignette (with transparency), transparency.
  void PictureEffectsChanged();
  void PictureEffectsShadowChanged();
  void PictureEffectsColoringChanged();
  void PictureEffectsVignetteChanged();
  void PictureEffectsTransparencyChanged();
  // The picture's data source (nullptr when the picture has none).
  TSClass_PictureDataSource* DataSource() const;

  // Picks and prepares the picture of the current page; problems go to
  // ActProblem and are not passed on.
  void PreparePictureElement();
  // Finds the picture file of that name (also with the picture extensions)
  // inside the picture folders and stores it in the data source.
  void CheckLoadGraphDisplayFile(const String& PictureName);
  // Prepares the current document for display through the element's database.
  void CheckADCPrepare();
  // Fills the page.
  void ScaleToPage();
  // Sizes a raster picture so that a portal image of PW x PH pixels shows it pixel for pixel.
  void ScaleToPortalResolution(int32_t PortalWidth, int32_t PortalHeight);
  // The portal link calculation of the picture element.
  void CalculatePortalLink();

  // --- run-time fields ---
  std::unique_ptr<TADCGraphicADCs> GraphicADCs;
  bool LastDrawOK = false;
  std::optional<TSLLinkParams> SLLinkParams;
  int32_t ConditionFontColor = 0;

 protected:
  // The element rectangle in page units.
  TRect ElementWorldRect() const;
  // The layout-list picture of that name is shown (2953 when there is none).
  void ShowLayoutListPicture(const String& PictureName);
};

void AddDrawPictureClasses();

}  // namespace stavix
