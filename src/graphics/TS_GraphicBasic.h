#pragma once
// The placement block every layout element stores as its first child: the
// element kind, layer, permission bits, position and size in page units, the
// real-world values of the page projection, the inner offset, the name, and
// how the element follows a change of the page size (anchors, origin).
#include <cstdint>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"

namespace stavix {

// Permission bits of Style: a set bit grants.
enum TGraphicStyleBit : uint16_t {
  gsb_DeleteInGroup = 1,
  gsb_MoveH = 2,
  gsb_MoveV = 4,
  gsb_ScaleH = 8,
  gsb_ScaleV = 16,
  gsb_Fixed = 32,
  gsb_NotSelectable = 64
};
constexpr uint16_t kDefaultGraphicStyle = 31;

// Anchor bits of Anchors.
enum TGraphicAnchorBit : uint8_t { gab_Left = 1, gab_Top = 2, gab_Right = 4, gab_Bottom = 8 };

enum TGraphicAnchorType : uint8_t {
  at_LeftTop,
  at_Left,
  at_LeftBottom,
  at_Top,
  at_Center,
  at_Bottom,
  at_RightTop,
  at_Right,
  at_RightBottom
};

// Reference points of CoordinateOrigin.
enum TGraphicCoordinateOrigin : uint8_t {
  gco_TopLeft = 0,
  gco_TopCenter = 1,
  gco_TopRight = 2,
  gco_MiddleLeft = 3,
  gco_Center = 4,
  gco_MiddleRight = 5,
  gco_BottomLeft = 6,
  gco_BottomCenter = 7,
  gco_BottomRight = 8,
  gco_CenterXOnly = 9,
  gco_CenterYOnly = 10,
  gco_LeftOnly = 11,
  gco_RightOnly = 12,
  gco_TopOnly = 13,
  gco_BottomOnly = 14,
  gco_None = 255
};

bool OriginIsLeft(uint8_t origin);
bool OriginIsRight(uint8_t origin);
bool OriginIsCenterX(uint8_t origin);
bool OriginIsTop(uint8_t origin);
bool OriginIsBottom(uint8_t origin);
bool OriginIsCenterY(uint8_t origin);
// Only the x part (left 11, right 12, centre 9, else none) or only the y
// part (top 13, bottom 14, centre 10, else none) of an origin.
uint8_t RemoveOriginY(uint8_t origin);
uint8_t RemoveOriginX(uint8_t origin);

// The anchor type that a value of Anchors reads as, and the value stored for a type.
TGraphicAnchorType AnchorsToAnchorType(uint8_t anchors);
uint8_t AnchorTypeToAnchors(TGraphicAnchorType type);

// An element's extent record: position and size, not corners.
struct TElementRectangle {
  int32_t XPos = 0;
  int32_t YPos = 0;
  int32_t XWide = 0;
  int32_t YWide = 0;
  bool operator==(const TElementRectangle&) const = default;
};

class TSClass_GraphicBasic : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicBasic, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 24; }
  void InitHelpClassID() override { SetHelpClassID(8971); }
  // The placement block is edited in place, never pasted over.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }

  uint16_t Ident() const { return GetPVWord16(1); }
  void SetIdent(uint16_t v) { SetPVWord16(1, v); }
  bool Selected() const { return GetPVBoolean(2); }
  void SetSelected(bool v) { SetPVBoolean(2, v); }
  uint8_t Layer() const { return GetPVByte(3); }
  void SetLayer(uint8_t v) { SetPVByte(3, v); }
  uint16_t Style() const { return GetPVWord16(4); }
  void SetStyle(uint16_t v) { SetPVWord16(4, v); }
  int32_t XPos() const { return GetPVInt32(5); }
  void SetXPos(int32_t v) { SetPVInt32(5, v); }
  int32_t YPos() const { return GetPVInt32(6); }
  void SetYPos(int32_t v) { SetPVInt32(6, v); }
  int32_t XWide() const { return GetPVInt32(7); }
  void SetXWide(int32_t v) { SetPVInt32(7, v); }
  int32_t YWide() const { return GetPVInt32(8); }
  void SetYWide(int32_t v) { SetPVInt32(8, v); }
  int32_t MinXWide() const { return GetPVInt32(9); }
  void SetMinXWide(int32_t v) { SetPVInt32(9, v); }
  int32_t MinYWide() const { return GetPVInt32(10); }
  void SetMinYWide(int32_t v) { SetPVInt32(10, v); }
  double RXPos() const { return GetPVReal(11); }
  void SetRXPos(double v) { SetPVReal(11, v); }
  double RYPos() const { return GetPVReal(12); }
  void SetRYPos(double v) { SetPVReal(12, v); }
  double RXWide() const { return GetPVReal(13); }
  void SetRXWide(double v) { SetPVReal(13, v); }
  double RYWide() const { return GetPVReal(14); }
  void SetRYWide(double v) { SetPVReal(14, v); }
  int32_t BasePX() const { return GetPVInt32(15); }
  void SetBasePX(int32_t v) { SetPVInt32(15, v); }
  int32_t BasePY() const { return GetPVInt32(16); }
  void SetBasePY(int32_t v) { SetPVInt32(16, v); }
  String ElementName() const { return GetPVString(17); }
  void SetElementName(const String& v) { SetPVString(17, v); }
  uint8_t Anchors() const { return GetPVByte(18); }
  void SetAnchors(uint8_t v) { SetPVByte(18, v); }
  bool AnchorDynamic() const { return GetPVBoolean(19); }
  void SetAnchorDynamic(bool v) { SetPVBoolean(19, v); }
  uint8_t CoordinateOrigin() const { return GetPVByte(20); }
  void SetCoordinateOrigin(uint8_t v) { SetPVByte(20, v); }

  void AddStyle(uint16_t aStyle) { SetStyle(uint16_t(Style() | aStyle)); }
  void RemoveStyle(uint16_t aStyle) { SetStyle(uint16_t(Style() & ~aStyle)); }
  // Does nothing: the horizontal part of an origin is never added afterwards.
  void AddOriginHorizontal() {}

  // Derived values.
  TPoint XYPos() const { return TPoint{XPos(), YPos()}; }
  TPoint XYPosWide() const { return TPoint{XPos() + XWide(), YPos() + YWide()}; }
  int32_t BeginPX() const { return XPos() + BasePX(); }
  int32_t BeginPY() const { return YPos() + BasePY(); }
  int32_t XRight() const { return XPos() + XWide(); }
  void SetXRight(int32_t v) { SetXWide(v - XPos()); }
  int32_t YBottom() const { return YPos() + YWide(); }
  void SetYBottom(int32_t v) { SetYWide(v - YPos()); }
  TElementRectangle ElementRectangle() const { return TElementRectangle{XPos(), YPos(), XWide(), YWide()}; }
  void SetElementRectangle(const TElementRectangle& r);
  bool AnchorLeft() const { return (Anchors() & gab_Left) != 0; }
  bool AnchorTop() const { return (Anchors() & gab_Top) != 0; }
  bool AnchorRight() const { return (Anchors() & gab_Right) != 0; }
  bool AnchorBottom() const { return (Anchors() & gab_Bottom) != 0; }
  TGraphicAnchorType AnchorType() const { return AnchorsToAnchorType(Anchors()); }
  void SetAnchorType(TGraphicAnchorType t) { SetAnchors(AnchorTypeToAnchors(t)); }

  // Moves or stretches the block after the page grew by (XDiff, YDiff),
  // one rule per axis chosen by the anchors and the origin.
  void CalculatePositionWithOrigin(int32_t XDiff, int32_t YDiff);
};

}  // namespace stavix
