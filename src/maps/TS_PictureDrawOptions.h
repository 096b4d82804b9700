#pragma once
// How a picture is drawn: copied or combined with the background, fitted
// keeping its proportions, one colour transparent, and the pen of
// object-class drawings.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Line;

// Properties: 1 Transparent, 2 MonochromeColor, 3 KeepAspect (true),
// 4 TransparentByColor, 5 TransparentColor (white), child 6
// StavixObjectLineStyle.
class TSClass_PictureDrawOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureDrawOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  bool Transparent() const { return GetPVBoolean(1); }
  void SetTransparent(bool v) { SetPVBoolean(1, v); }
  int32_t MonochromeColor() const { return GetPVInt32(2); }
  void SetMonochromeColor(int32_t v) { SetPVInt32(2, v); }
  bool KeepAspect() const { return GetPVBoolean(3); }
  void SetKeepAspect(bool v) { SetPVBoolean(3, v); }
  bool TransparentByColor() const { return GetPVBoolean(4); }
  void SetTransparentByColor(bool v) { SetPVBoolean(4, v); }
  int32_t TransparentColor() const { return GetPVInt32(5); }
  void SetTransparentColor(int32_t v) { SetPVInt32(5, v); }
  TSClass_Line* StavixObjectLineStyle() const;

  // The tree shows the line style only for object-class drawings.
  std::vector<TS_Stavix*> TreeViewChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

void AddPictureDrawOptionsClasses();

}  // namespace stavix
