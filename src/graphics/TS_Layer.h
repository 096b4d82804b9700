#pragma once
// One drawing layer of a graphic document: number 1..255, name, visibility
// and output switches, marks of generated contents, and the pages of a
// multi-page output on which it shows.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

// Pages of a multi-page output on which a layer shows (stored as a byte).
enum class TLayerPageVisibility : uint8_t {
  sslpvi_AllPages,
  sslpvi_ExceptFirstPage,
  sslpvi_ExceptLastPage,
  sslpvi_ExceptFirstLastPage,
  sslpvi_FirstPageOnly,
  sslpvi_LastPageOnly
};

// Whether a layer of that page visibility shows on page p (1 for the first)
// of a page count c.
bool LayerShowsOnPage(TLayerPageVisibility visibility, int32_t page, int32_t pageCount);

// Bits of a layer's Options.
enum TLayerOption : uint8_t {
  lo_Visible = 0,
  lo_NoScreen = 1,
  lo_NoPrinter = 2,
  lo_SectionObjectLayer = 3,
  lo_SitePlanLayer = 4,
  lo_QuickSetting = 5,
  lo_EmbeddedLayoutLayer = 6
};

// Properties: 1 Number (byte), 2 Name, 3 Options (32-bit; visible when
// new), 4 PageVisibility (byte).
class TSClass_Layer : public TS_Stavix {
  STAVIX_CLASS(TSClass_Layer, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override { ObjCount = 0; }
  String GetUserClassName() const override { return Name(); }
  Variant GetSortValue() const override { return Variant::FromString(Name()); }
  bool CollectionCompareItemID(String& id) const override {
    id = Name();
    return true;
  }

  uint8_t Number() const { return GetPVByte(1); }
  void SetNumber(uint8_t v) { SetPVByte(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  int32_t Options() const { return GetPVInt32(3); }
  void SetOptions(int32_t v) { SetPVInt32(3, v); }
  TLayerPageVisibility PageVisibility() const;
  void SetPageVisibility(TLayerPageVisibility v) { SetPVByte(4, uint8_t(v)); }

  // Bit n of Options (false for a bit outside 0..31).
  bool GetOption(int32_t bit) const;
  void SetOption(int32_t bit, bool on);
  bool Visible() const { return GetOption(lo_Visible); }
  void SetVisible(bool v) { SetOption(lo_Visible, v); }
  bool NoScreen() const { return GetOption(lo_NoScreen); }
  void SetNoScreen(bool v) { SetOption(lo_NoScreen, v); }
  bool NoPrinter() const { return GetOption(lo_NoPrinter); }
  void SetNoPrinter(bool v) { SetOption(lo_NoPrinter, v); }
  bool SectionObjectLayer() const { return GetOption(lo_SectionObjectLayer); }
  void SetSectionObjectLayer(bool v) { SetOption(lo_SectionObjectLayer, v); }
  bool SitePlanLayer() const { return GetOption(lo_SitePlanLayer); }
  void SetSitePlanLayer(bool v) { SetOption(lo_SitePlanLayer, v); }
  bool QuickSetting() const { return GetOption(lo_QuickSetting); }
  void SetQuickSetting(bool v) { SetOption(lo_QuickSetting, v); }
  bool EmbeddedLayoutLayer() const { return GetOption(lo_EmbeddedLayoutLayer); }
  void SetEmbeddedLayoutLayer(bool v) { SetOption(lo_EmbeddedLayoutLayer, v); }

  // The name fit for a DXF layer name.
  String DXFName() const;

  // A counter for presentation.
  int32_t ObjCount = 0;
};

}  // namespace stavix
