// The range legend of a geothermal definition: value ranges, each with the
// sign that values inside it are drawn with.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/SVQ_ExecuteTypes.h"

namespace stavix {

class TCollectionOptions;

// One value range with its sign.
class TSClass_RangeLegendItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_RangeLegendItem, TS_Stavix)
 public:
  void InitProperties() override;
  // The bounds as text: ">"/">=" and the lower bound, "<"/"<=" and the
  // upper bound, joined by "  And  " when both are set.
  String GetUserClassName() const override;
  // Invalid (2281) without any bound, or with both bounds set and equal.
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  TRangeLegendItemComp MinState() const { return TRangeLegendItemComp(GetPVByte(1)); }
  void SetMinState(TRangeLegendItemComp v) { SetPVByte(1, uint8_t(v)); }
  double MinValue() const { return GetPVReal(2); }
  void SetMinValue(double v) { SetPVReal(2, v); }
  TRangeLegendItemComp MaxState() const { return TRangeLegendItemComp(GetPVByte(3)); }
  void SetMaxState(TRangeLegendItemComp v) { SetPVByte(3, uint8_t(v)); }
  double MaxValue() const { return GetPVReal(4); }
  void SetMaxValue(double v) { SetPVReal(4, v); }
  // The sign of values in the range (a graphic sign).
  TS_Stavix* Sign() const { return GetChild(5); }

  // True when the value lies inside the bounds; reals within the default
  // resolution of a bound count as equal to it.
  bool HoldsValue(double value) const;
};

// The ranges of a legend, in order.
class TSClass_RangeLegendItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_RangeLegendItems, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_RangeLegendItem* Item(int i) const { return static_cast<TSClass_RangeLegendItem*>(At(i)); }
  TSClass_RangeLegendItem* AddItem();
  // The first item, in order, whose bounds hold the value; none when no item does.
  TSClass_RangeLegendItem* FindLegendItem(double value) const;
  // The sign of that item, or none.
  TS_Stavix* FindLegendSign(double value) const;
};

}  // namespace stavix
