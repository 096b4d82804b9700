#pragma once
// One picture of a layout: its data source, its draw options and its portal
// link; it draws itself into a rectangle of a device. The picture elements,
// the named pictures of a layout list and the thumbnail of a graphic document
// own one. Here also the folders picture names may resolve in.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/Ext_math.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class TWO_System;
struct TSL_DrawOptions;
class TSClass_PictureDataSource;
class TSClass_PictureDrawOptions;
class TSClass_SLConditionLinks;
class TSClass_GraphicElementar;

// Properties: 1 MFrameObjIndex (1), child 2 SLConditionLinks.
class TSClass_SLPortalLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLPortalLink, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 253; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  uint16_t MFrameObjIndex() const { return GetPVWord16(1); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(1, v); }
  TSClass_SLConditionLinks* SLConditionLinks() const;
};

// Children: 1 PictureDataSource, 2 PictureDrawOptions, 3 SLPortalLink.
// Ident 4 (picture effects) is not declared: a stored one is dropped.
class TSClass_Picture : public TS_Stavix {
  STAVIX_CLASS(TSClass_Picture, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  TSClass_PictureDataSource* PictureDataSource() const;
  TSClass_PictureDrawOptions* PictureDrawOptions() const;
  TSClass_SLPortalLink* SLPortalLink() const;
  // Always nullptr (effects are not kept).
  TS_Stavix* PictureEffects() const { return nullptr; }

  // The layout element the picture belongs to (nullptr: none).
  TSClass_GraphicElementar* OwningElement() const;
  // The tree: the data source; the owner's map layout when the owner shows
  // a map, else the draw options; the portal link when the owner is
  // portal-enabled.
  std::vector<TS_Stavix*> TreeViewChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  void PreparePicture();
  // The owning element reports map information.
  bool IsEGISMap() const;
  // Draws into the world rectangle R (page units); true when something was drawn.
  bool WorldDrawDC(const TWO_System& World, gfx::DeviceContext& DC, const TSL_DrawOptions& Options, const TRect& R);

  // Picture effects are not supported: these do nothing.
  void PrepareEffects() {}
  void PictureEffectsChanged() {}
  void PreparePictureEffectShadow() {}
  void RemovePictureEffectShadow() {}
  void PreparePictureEffectColoring() {}
  void RemovePictureEffectColoring() {}
  void PreparePictureEffectVignette() {}
  void RemovePictureEffectVignette() {}
  void PreparePictureEffectTransparency() {}
  void RemovePictureEffectTransparency() {}

  // Run time: the device rectangle during a draw, the world rectangle drawn into after it.
  TRect LastDrawRectangle;

 private:
  bool DrawDocument(const TWO_System& World, gfx::DeviceContext& DC, const TSL_DrawOptions& Options, const TRect& R,
                    int32_t PixelsPerInch);
};

// The folders picture names taken from macros and request values may resolve
// in (set at start-up, read afterwards; none set: the program-data folder of
// the configuration). A name resolves only to a file inside one of them or
// inside the folder of the layout itself.
void SetPictureRoots(std::vector<String> Roots);
std::vector<String> PictureRoots();
// The full name of the file inside one of the roots (or ExtraRoot when it
// is not empty) that a picture name names; empty when the name leaves them.
String ResolvePictureName(const String& Name, const String& ExtraRoot);

// Registers the picture, its data source, draw options and portal link.
void AddPictureClasses();

}  // namespace stavix
