/*
 * Maps a number to the first legend item whose bounds hold it, and from there to that item's sign.
 * Bounds are compared with a small tolerance, so a value that misses a bound only by rounding
 * counts as lying on it. The look-up does not consult ClassIsValid: an item without bounds is
 * reported as invalid there, yet holds every value here and hides the items after it.
 */
#include "queries/TS_RangeLegendItems.h"

#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/SVQ_DefinitionSign.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_RangeLegendItem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RangeLegendItems, TS_Stavix)

namespace {

// Two reals are equal when they differ by no more than the default
// resolution, relative to the smaller magnitude (1E-15).
bool RangeLegendSameValue(double a, double b) {
  // The floor of 1E-15 keeps the tolerance from vanishing near zero; for two values around 100 it
  // is about 1E-13.
  const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1E-15, 1E-15);
  return std::fabs(a - b) <= eps;
}

}  // namespace

// ---------------------------------------------------------------- item

void TSClass_RangeLegendItem::InitProperties() {
  inherited::InitProperties();
  // Inclusive below and strict above by default, so neighbouring ranges share no value: with 0 to
  // 10 and 10 to 20, the value 10 belongs to the second alone.
  if (InitProperty<TS_PropertyByte>(1)) SetMinState(TRangeLegendItemComp::trltc_Equal);
  InitProperty<TS_PropertyReal>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetMaxState(TRangeLegendItemComp::trltc_notEqual);
  InitProperty<TS_PropertyReal>(4);
  SVQ_InitDefinitionSign(*this, 5, -1);
}

String TSClass_RangeLegendItem::GetUserClassName() const {
  String lower, upper;
  if (MinState() != TRangeLegendItemComp::trltc_no)
    lower = String(MinState() == TRangeLegendItemComp::trltc_notEqual ? u">" : u">=") + u" " +
            Ext_Str::FloatToLocalStrGeneral(MinValue());
  if (MaxState() != TRangeLegendItemComp::trltc_no)
    upper = String(MaxState() == TRangeLegendItemComp::trltc_notEqual ? u"<" : u"<=") + u" " +
            Ext_Str::FloatToLocalStrGeneral(MaxValue());
  if (!lower.empty() && !upper.empty()) return lower + u"  " + GetMessage(2402) + u"  " + upper;
  // At least one text is empty here, so joining them gives the single bound, or an empty name when
  // there is none.
  return lower + upper;
}

bool TSClass_RangeLegendItem::ClassIsValid(TTS_ValidInfo& info) const {
  const bool hasMin = MinState() != TRangeLegendItemComp::trltc_no;
  const bool hasMax = MaxState() != TRangeLegendItemComp::trltc_no;
  // Equal bounds are refused even when both are inclusive, so an item cannot stand for one single
  // value.
  if ((!hasMin && !hasMax) || (hasMin && hasMax && RangeLegendSameValue(MinValue(), MaxValue())))
    return SVQ_InvalidWith(info, *this, GetMessage(2281));
  return true;
}

bool TSClass_RangeLegendItem::HoldsValue(double value) const {
  switch (MinState()) {
    case TRangeLegendItemComp::trltc_notEqual:
      // A value within the tolerance counts as the bound itself and is refused. The negated
      // comparison also turns away NaN, for which every ordering test is false.
      if (!(value > MinValue()) || RangeLegendSameValue(value, MinValue())) return false;
      break;
    case TRangeLegendItemComp::trltc_Equal:
      if (!(value > MinValue()) && !RangeLegendSameValue(value, MinValue())) return false;
      break;
    default:
      break;
  }
  switch (MaxState()) {
    case TRangeLegendItemComp::trltc_notEqual:
      if (!(value < MaxValue()) || RangeLegendSameValue(value, MaxValue())) return false;
      break;
    case TRangeLegendItemComp::trltc_Equal:
      // The tolerance works in the value's favour here: 0.1 + 0.2 comes out slightly above 0.3 in
      // binary, yet an inclusive upper bound of 0.3 accepts it.
      if (!(value < MaxValue()) && !RangeLegendSameValue(value, MaxValue())) return false;
      break;
    default:
      break;
  }
  return true;
}

// ---------------------------------------------------------------- legend

void TSClass_RangeLegendItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_RangeLegendItem>();
}

String TSClass_RangeLegendItems::GetUserClassName() const { return GetMessage(1335); }

void TSClass_RangeLegendItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_RangeLegendItem::StaticClassInfo();
}

TSClass_RangeLegendItem* TSClass_RangeLegendItems::AddItem() {
  return static_cast<TSClass_RangeLegendItem*>(AddClassToCollection(TSClass_RangeLegendItem::StaticClassInfo()));
}

TSClass_RangeLegendItem* TSClass_RangeLegendItems::FindLegendItem(double value) const {
  // List order decides where ranges overlap, so moving items can change the result. Empty places
  // and objects of another class are skipped.
  for (int i = 0; i < Count(); ++i)
    if (auto* item = ObjectAt(i) ? ObjectAt(i)->As<TSClass_RangeLegendItem>() : nullptr)
      if (item->HoldsValue(value)) return item;
  return nullptr;
}

TS_Stavix* TSClass_RangeLegendItems::FindLegendSign(double value) const {
  TSClass_RangeLegendItem* item = FindLegendItem(value);
  // Null here means that no item holds the value, and callers have to expect it for numbers
  // outside the legend.
  return item ? item->Sign() : nullptr;
}

}  // namespace stavix
