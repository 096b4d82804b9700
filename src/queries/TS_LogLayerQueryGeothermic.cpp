/*
 * Turns the stored display options into adjoining depth intervals and tells whether an object's
 * depth range can still add to them. BuildIntervalls makes a fresh list for the caller, while
 * PrepareIntervalls stores one in the object. IsHelpFullObject looks only at that stored list, so
 * it answers false until PrepareIntervalls has built one.
 */
#include "queries/TS_LogLayerQueryGeothermic.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_LogLayerQueryGeothermic, TS_Stavix)

namespace {

// Two reals are equal when they differ by no more than the default
// resolution, relative to the smaller magnitude (1E-15).
bool GeothermicSameValue(double a, double b) {
  // The tolerance grows with the values but has a floor: comparing 100 with 130 allows 1E-13, and
  // for magnitudes below 1 it stays at 1E-15.
  const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1E-15, 1E-15);
  return std::fabs(a - b) <= eps;
}

}  // namespace

bool SVQ_DepthRangesOverlap(double t1, double b1, double t2, double b2) {
  // A second range whose ends are equal within the resolution is empty.
  if (GeothermicSameValue(t2, b2)) return false;
  // The first range starts inside the second, ends inside it, or encloses it. Ranges 0 to 40 and
  // 40 to 50 only touch and fail all three tests.
  return (t2 <= t1 && t1 < b2) || (t2 < b1 && b1 <= b2) || (t1 <= t2 && b1 >= b2);
}

void TSClass_LogLayerQueryGeothermic::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_Layers);
  if (InitProperty<TS_PropertyString>(2)) SetIntervalls(u"40,50,60,70,80,90,100,130");
  if (InitProperty<TS_PropertyReal>(3)) SetEndDepth(130);
  if (InitProperty<TS_PropertyByte>(4)) SetGeothermicText(TLayerQueryGeothermicText::lqgtv_specific);
  if (InitProperty<TS_PropertyByte>(5)) SetIgnoreUnknownLayers(false);
}

String TSClass_LogLayerQueryGeothermic::GetUserClassName() const { return GetMessage(3167); }

std::vector<std::unique_ptr<TGeothermicIntervall>> TSClass_LogLayerQueryGeothermic::BuildIntervalls() const {
  std::vector<std::unique_ptr<TGeothermicIntervall>> out;
  switch (GeothermicDisplay()) {
    case TLayerQueryGeothermicDisplay::lqgtd_Intervalls: {
      double previous = 0;
      const String list = Intervalls();
      size_t start = 0;
      // The last entry sets the start to one past the size, which ends the loop; a trailing comma
      // only causes one more round with an empty entry.
      while (start <= list.size()) {
        size_t comma = list.find(u',', start);
        if (comma == String::npos) comma = list.size();
        const String entry = Ext_Str::Trim(list.substr(start, comma - start));
        start = comma + 1;
        if (entry.empty()) continue;
        bool ok = false;
        const double depth = Ext_Str::TextToFloatCheck(entry, ok);
        // A dropped entry leaves the previous depth in place, so no gap arises: "40,30,60" gives 0
        // to 40 and 40 to 60.
        if (!ok || !(depth > previous)) continue;
        out.push_back(std::make_unique<TGeothermicIntervall>(previous, depth));
        previous = depth;
      }
      break;
    }
    case TLayerQueryGeothermicDisplay::lqgtd_SingleLog:
      if (EndDepth() > 0) out.push_back(std::make_unique<TGeothermicIntervall>(0, EndDepth()));
      break;
    // The per-layer display needs no intervals, so PrepareIntervalls returns false for it without
    // anything being wrong.
    default:
      break;
  }
  return out;
}

bool TSClass_LogLayerQueryGeothermic::PrepareIntervalls() {
  CalcIntervalls = BuildIntervalls();
  return !CalcIntervalls.empty();
}

bool TSClass_LogLayerQueryGeothermic::IsHelpFullObject(double abdBereichVon, double abdBereichBis) const {
  for (const auto& i : CalcIntervalls) {
    // MinDepth starts at the bottom and MaxDepth at the top, so an interval without data counts as
    // wholly open. With 40 to 50 covered from 43 to 47, an object at 44 to 46 is no help, but one
    // at 46 to 48 is.
    if (i->MinDepth > i->HG && SVQ_DepthRangesOverlap(abdBereichVon, abdBereichBis, i->HG, i->MinDepth)) return true;
    if (i->MaxDepth < i->LG && SVQ_DepthRangesOverlap(abdBereichVon, abdBereichBis, i->MaxDepth, i->LG)) return true;
  }
  return false;
}

void AddLogLayerQueryGeothermicClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_LogLayerQueryGeothermic::StaticClassInfo()); });
}

}  // namespace stavix
