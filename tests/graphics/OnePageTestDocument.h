#pragma once
// A document with one page for element tests: projection 1:1, a position
// record, every layer shown and nothing recorded for the screen. Tests derive
// from it to answer more of the document.
#include <cstdint>
#include <vector>

#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

class OnePageTestDocument : public TS_Stavix, public IGraphicElementDocument, public IGraphicElementPage {
  STAVIX_CLASS(OnePageTestDocument, TS_Stavix)
 public:
  const TSClass_Layers* GraphicLayerList() const override { return nullptr; }
  uint8_t ActLayer() const override { return 1; }
  bool UseAllLayers() const override { return true; }
  bool IsQuickViewLayout() const override { return false; }
  bool Q4_PrimaryCalc() const override { return false; }
  IGraphicElementPage* GraphicPage() override { return this; }
  void AddRectToUpdOld(const TRect&) override {}
  void AddRectToUpdNew(const TRect&) override {}
  void ClearRectUpdNew() override {}
  void AddExceptionLines(const std::vector<String>&) override {}
  bool FaksBufferSave(gfx::DeviceContext&, const TRect&) override { return false; }
  void FaksBufferRestore(gfx::DeviceContext&, TPoint) override {}
  double GetWX(int32_t x) const override { return x; }
  double GetWY(int32_t y) const override { return y; }
  double ScaleX() const override { return 1; }
  double ScaleY() const override { return 1; }
  TSL_ObjPKoord& ObjPosPoint() override { return pos_; }
  int32_t ActiveGraphPage() const override { return 1; }
  int32_t PageCount() const override { return 1; }

 protected:
  TSL_ObjPKoord pos_;
};
inline STAVIX_IMPLEMENT_CLASS(OnePageTestDocument, TS_Stavix)

}  // namespace stavix
