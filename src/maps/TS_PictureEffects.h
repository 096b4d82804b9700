#pragma once
// The effect settings of pictures (shadow, colouring, vignette,
// transparency) as persistent classes, so that stored objects of these
// classes are read and written with their meaning. No picture of this system
// holds them (TSClass_Picture declares no effects child) and drawing applies
// none; the classes keep stored data intact.
#include <cstdint>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

// Properties 1 DrawShadow, 2 XOffset, 3 YOffset, 4 Alpha, 5 Color.
class TSClass_PictureEffectShadow : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureEffectShadow, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 4; }
  uint16_t GetClassChangeMsg() const override { return 217; }

  bool DrawShadow() const { return GetPVBoolean(1); }
  void SetDrawShadow(bool v) { SetPVBoolean(1, v); }
  int16_t XOffset() const { return GetPVInt16(2); }
  void SetXOffset(int16_t v) { SetPVInt16(2, v); }
  int16_t YOffset() const { return GetPVInt16(3); }
  void SetYOffset(int16_t v) { SetPVInt16(3, v); }
  uint8_t Alpha() const { return GetPVByte(4); }
  void SetAlpha(uint8_t v) { SetPVByte(4, v); }
  int32_t Color() const { return GetPVInt32(5); }
  void SetColor(int32_t v) { SetPVInt32(5, v); }
  // The opacity as the editor shows it: 255 - Alpha.
  uint8_t GUIAlpha() const { return uint8_t(255 - Alpha()); }
  void SetGUIAlpha(uint8_t v) { SetAlpha(uint8_t(255 - v)); }
};

// Properties 1 Coloring, 2 Hue, 3 Saturation, 4 Brightness.
class TSClass_PictureEffectColoring : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureEffectColoring, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 68; }
  uint16_t GetClassChangeMsg() const override { return 218; }

  bool Coloring() const { return GetPVBoolean(1); }
  void SetColoring(bool v) { SetPVBoolean(1, v); }
  uint8_t Hue() const { return GetPVByte(2); }
  void SetHue(uint8_t v) { SetPVByte(2, v); }
  uint8_t Saturation() const { return GetPVByte(3); }
  void SetSaturation(uint8_t v) { SetPVByte(3, v); }
  int16_t Brightness() const { return GetPVInt16(4); }
  void SetBrightness(int16_t v) { SetPVInt16(4, v); }
};

// Properties 1 DrawVignette, 2 Dimension.
class TSClass_PictureEffectVignette : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureEffectVignette, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 69; }
  uint16_t GetClassChangeMsg() const override { return 219; }

  bool DrawVignette() const { return GetPVBoolean(1); }
  void SetDrawVignette(bool v) { SetPVBoolean(1, v); }
  int16_t Dimension() const { return GetPVInt16(2); }
  void SetDimension(int16_t v) { SetPVInt16(2, v); }
};

// Properties 1 UseTransparency, 2 Transparency.
class TSClass_PictureEffectTransparency : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureEffectTransparency, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 450; }
  uint16_t GetClassChangeMsg() const override { return 220; }

  bool UseTransparency() const { return GetPVBoolean(1); }
  void SetUseTransparency(bool v) { SetPVBoolean(1, v); }
  uint8_t Transparency() const { return GetPVByte(2); }
  void SetTransparency(uint8_t v) { SetPVByte(2, v); }
  // The opacity as the editor shows it: 255 - Transparency.
  uint8_t GUITransparency() const { return uint8_t(255 - Transparency()); }
  void SetGUITransparency(uint8_t v) { SetTransparency(uint8_t(255 - v)); }
};

// Property 1 UseEffects; children 2 EffectShadow, 3 EffectColoring, 4
// EffectVignette, 5 EffectTransparency (shown in the tree, transparency
// first, only while UseEffects is set).
class TSClass_PictureEffects : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureEffects, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 85; }
  uint16_t GetClassChangeMsg() const override { return 216; }
  void TreeViewUI_CreateChildNodes() override;

  bool UseEffects() const { return GetPVBoolean(1); }
  void SetUseEffects(bool v) { SetPVBoolean(1, v); }
  TSClass_PictureEffectShadow* EffectShadow() const { return GetChild<TSClass_PictureEffectShadow>(2); }
  TSClass_PictureEffectColoring* EffectColoring() const { return GetChild<TSClass_PictureEffectColoring>(3); }
  TSClass_PictureEffectVignette* EffectVignette() const { return GetChild<TSClass_PictureEffectVignette>(4); }
  TSClass_PictureEffectTransparency* EffectTransparency() const {
    return GetChild<TSClass_PictureEffectTransparency>(5);
  }
};

void AddPictureEffectClasses();

}  // namespace stavix
