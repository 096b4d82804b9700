/*
 * Decides whether a layer appears on a given page and keeps the layer's name, page rule and option
 * flags as stored properties. The flags share one 32-bit value, which GetOption and SetOption read
 * and change bit by bit.
 */
#include "graphics/TS_Layer.h"

#include "core/Ext_Str.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Layer, TS_Stavix)

bool LayerShowsOnPage(TLayerPageVisibility visibility, int32_t page, int32_t pageCount) {
  using V = TLayerPageVisibility;
  // Pages count from 1. On a single page the first is also the last, so both "only" rules show the
  // layer and the three "except" rules hide it.
  switch (visibility) {
    case V::sslpvi_AllPages:
      return true;
    case V::sslpvi_ExceptFirstPage:
      return page != 1;
    case V::sslpvi_ExceptLastPage:
      return page != pageCount;
    case V::sslpvi_ExceptFirstLastPage:
      return page != 1 && page != pageCount;
    case V::sslpvi_FirstPageOnly:
      return page == 1;
    case V::sslpvi_LastPageOnly:
      return page == pageCount;
  }
  return true;
}

void TSClass_Layer::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  // A new option value has just the visible bit set.
  if (InitProperty<TS_PropertyInt32>(3)) SetOptions(1 << lo_Visible);
  InitProperty<TS_PropertyByte>(4);
}

TLayerPageVisibility TSClass_Layer::PageVisibility() const {
  const uint8_t v = GetPVByte(4);
  // A stored value this program does not know shows on every page.
  return v <= uint8_t(TLayerPageVisibility::sslpvi_LastPageOnly) ? TLayerPageVisibility(v)
                                                                    : TLayerPageVisibility::sslpvi_AllPages;
}

bool TSClass_Layer::GetOption(int32_t bit) const {
  if (bit < 0 || bit > 31) return false;
  return (uint32_t(Options()) >> bit) & 1u;
}

void TSClass_Layer::SetOption(int32_t bit, bool on) {
  if (bit < 0 || bit > 31) return;
  // Working unsigned keeps bit 31, the sign bit, usable like the others.
  uint32_t o = uint32_t(Options());
  o = on ? (o | (1u << bit)) : (o & ~(1u << bit));
  SetOptions(int32_t(o));
}

String TSClass_Layer::DXFName() const { return Ext_Str::ToDXFName(Name()); }

}  // namespace stavix
