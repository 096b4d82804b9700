/*
 * Holds the placement block of a layout element and the rules by which it follows a change of the
 * page size. Two small codes steer this: the anchor bits choose a rule for each axis, and the
 * coordinate origin decides how far the position shifts under that rule.
 * CalculatePositionWithOrigin reads both, works on local copies of position and size and writes
 * the four values back together. The other functions translate between anchor bits and anchor
 * types and split an origin into its x and y parts.
 */
#include "graphics/TS_GraphicBasic.h"

#include "core/StavixMessages.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicBasic, TS_Stavix)

bool OriginIsLeft(uint8_t o) { return o == 0 || o == 3 || o == 6 || o == 11; }
bool OriginIsRight(uint8_t o) { return o == 2 || o == 5 || o == 8 || o == 12; }
bool OriginIsCenterX(uint8_t o) { return o == 1 || o == 4 || o == 7 || o == 9; }
// Codes 0 to 8 form a grid of three rows, so the row is o / 3 and the column o % 3: code 5 is
// middle row, right column. Codes 9 to 14 fix one axis alone and fail the tests of the other.
bool OriginIsTop(uint8_t o) { return o == 0 || o == 1 || o == 2 || o == 13; }
bool OriginIsBottom(uint8_t o) { return o == 6 || o == 7 || o == 8 || o == 14; }
bool OriginIsCenterY(uint8_t o) { return o == 3 || o == 4 || o == 5 || o == 10; }

// Code 8 (bottom right) becomes 12 (right only). Code 13 has no x part and becomes 255.
uint8_t RemoveOriginY(uint8_t o) {
  if (OriginIsLeft(o)) return gco_LeftOnly;
  if (OriginIsRight(o)) return gco_RightOnly;
  if (OriginIsCenterX(o)) return gco_CenterXOnly;
  return gco_None;
}

uint8_t RemoveOriginX(uint8_t o) {
  if (OriginIsTop(o)) return gco_TopOnly;
  if (OriginIsBottom(o)) return gco_BottomOnly;
  if (OriginIsCenterY(o)) return gco_CenterYOnly;
  return gco_None;
}

TGraphicAnchorType AnchorsToAnchorType(uint8_t anchors) {
  switch (anchors) {
    case 6: return at_RightTop;
    case 7: return at_Top;
    case 9: return at_LeftBottom;
    case 11: return at_Left;
    case 12: return at_RightBottom;
    case 13: return at_Bottom;
    case 14: return at_Right;
    case 15: return at_Center;
    // Catches 3 and also the values without a type of their own, such as 0, 5 or 10. Reading 0 as
    // a type and storing that type therefore yields 3.
    default: return at_LeftTop;
  }
}

uint8_t AnchorTypeToAnchors(TGraphicAnchorType type) {
  switch (type) {
    case at_Left: return 11;
    case at_LeftBottom: return 9;
    case at_Top: return 7;
    case at_Center: return 15;
    case at_Bottom: return 13;
    case at_RightTop: return 6;
    case at_Right: return 14;
    case at_RightBottom: return 12;
    case at_LeftTop: break;
  }
  return 3;
}

void TSClass_GraphicBasic::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord16>(1)) SetIdent(3);  // an element of no particular kind
  if (InitProperty<TS_PropertyByte>(2)) SetSelected(false);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyWord16>(4)) SetStyle(kDefaultGraphicStyle);
  for (uint8_t id = 5; id <= 8; ++id) InitProperty<TS_PropertyInt32>(id);
  // A minimum of -1 stands for no limit; the code that limits drags tests for it.
  if (InitProperty<TS_PropertyInt32>(9)) SetMinXWide(-1);
  if (InitProperty<TS_PropertyInt32>(10)) SetMinYWide(-1);
  for (uint8_t id = 11; id <= 14; ++id) InitProperty<TS_PropertyReal>(id);
  InitProperty<TS_PropertyInt32>(15);
  InitProperty<TS_PropertyInt32>(16);
  InitProperty<TS_PropertyString>(17);
  if (InitProperty<TS_PropertyByte>(18)) SetAnchors(gab_Left | gab_Top);
  if (InitProperty<TS_PropertyByte>(19)) SetAnchorDynamic(false);
  InitProperty<TS_PropertyByte>(20);
}

String TSClass_GraphicBasic::GetUserClassName() const { return GetMessage(1256); }

void TSClass_GraphicBasic::SetElementRectangle(const TElementRectangle& r) {
  SetXPos(r.XPos);
  SetYPos(r.YPos);
  SetXWide(r.XWide);
  SetYWide(r.YWide);
}

namespace {

enum class BasicAxisRule : uint8_t { ByOrigin, ToFarEdge, Stretched };

// One axis of a page-size change: pos and wide of the axis, the change, and
// the origin tests of that axis.
void ApplyBasicAxisRule(BasicAxisRule rule, int32_t diff, bool originCenter, bool originFar, int32_t& pos,
                        int32_t& wide) {
  switch (rule) {
    case BasicAxisRule::ByOrigin:
      // The halves are cut toward zero, so a change of 5 or -5 shifts a centred origin by 2 or -2.
      // A near origin stays put.
      if (originCenter)
        pos += diff / 2;
      else if (originFar)
        pos += diff;
      break;
    case BasicAxisRule::ToFarEdge:
      // Unlike ByOrigin, a near origin moves by the full change here too.
      pos += originCenter ? diff / 2 : diff;
      break;
    case BasicAxisRule::Stretched:
      wide += diff;
      break;
  }
}

}  // namespace

void TSClass_GraphicBasic::CalculatePositionWithOrigin(int32_t XDiff, int32_t YDiff) {
  BasicAxisRule rx = BasicAxisRule::ByOrigin;
  BasicAxisRule ry = BasicAxisRule::ByOrigin;
  switch (Anchors()) {
    case 6: rx = BasicAxisRule::ToFarEdge; break;
    case 7: rx = BasicAxisRule::Stretched; break;
    case 9: ry = BasicAxisRule::ToFarEdge; break;
    case 11: ry = BasicAxisRule::Stretched; break;
    case 12: rx = ry = BasicAxisRule::ToFarEdge; break;
    case 13: rx = BasicAxisRule::Stretched; ry = BasicAxisRule::ToFarEdge; break;
    case 14: rx = BasicAxisRule::ToFarEdge; ry = BasicAxisRule::Stretched; break;
    case 15: rx = ry = BasicAxisRule::Stretched; break;
    // Left and top (3) ends here, as do unpaired values such as 5, so both axes go by the origin.
    default: break;
  }
  const uint8_t origin = CoordinateOrigin();
  int32_t x = XPos(), w = XWide(), y = YPos(), h = YWide();
  ApplyBasicAxisRule(rx, XDiff, OriginIsCenterX(origin), OriginIsRight(origin), x, w);
  ApplyBasicAxisRule(ry, YDiff, OriginIsCenterY(origin), OriginIsBottom(origin), y, h);
  SetElementRectangle(TElementRectangle{x, y, w, h});
}

}  // namespace stavix
