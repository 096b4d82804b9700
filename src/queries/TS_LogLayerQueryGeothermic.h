// The presentation options of geothermal values of a layer query: per
// layer, averaged over fixed depth intervals, or over one interval from the
// surface to an end depth. The options turn into a list of depth intervals
// that the geothermal run fills with its sums.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

enum class TLayerQueryGeothermicDisplay : uint8_t { lqgtd_Layers = 0, lqgtd_Intervalls = 1, lqgtd_SingleLog = 2 };
enum class TLayerQueryGeothermicText : uint8_t { lqgtv_specific = 0, lqgtv_sum = 1 };

// One depth interval with the sums of the layer parts in it and the depths
// covered by data so far.
class TGeothermicIntervall {
 public:
  TGeothermicIntervall(double top, double bottom) : HG(top), LG(bottom), MinDepth(bottom), MaxDepth(top) {}
  double HG, LG;
  double SummeEntzug = 0;  // value x thickness of the parts summed
  double SummeMaecht = 0;  // thickness of the parts summed
  bool HasErrors = false;  // a part had no valid value
  double MinDepth, MaxDepth;
  int32_t ObjectCount = 0;
  int32_t MaxDistance = 0;
  // The data cover the whole interval.
  bool Complete() const { return MinDepth <= HG && MaxDepth >= LG; }
};

// Two depth ranges overlap (touching is no overlap; an empty second range
// never overlaps).
bool SVQ_DepthRangesOverlap(double t1, double b1, double t2, double b2);

class TSClass_LogLayerQueryGeothermic : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogLayerQueryGeothermic, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6361); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }

  TLayerQueryGeothermicDisplay GeothermicDisplay() const { return TLayerQueryGeothermicDisplay(GetPVByte(1)); }
  void SetGeothermicDisplay(TLayerQueryGeothermicDisplay v) { SetPVByte(1, uint8_t(v)); }
  String Intervalls() const { return GetPVString(2); }
  void SetIntervalls(const String& v) { SetPVString(2, v); }
  double EndDepth() const { return GetPVReal(3); }
  void SetEndDepth(double v) { SetPVReal(3, v); }
  TLayerQueryGeothermicText GeothermicText() const { return TLayerQueryGeothermicText(GetPVByte(4)); }
  void SetGeothermicText(TLayerQueryGeothermicText v) { SetPVByte(4, uint8_t(v)); }
  bool IgnoreUnknownLayers() const { return GetPVByte(5) != 0; }
  void SetIgnoreUnknownLayers(bool v) { SetPVByte(5, v ? 1 : 0); }

  // Run-time: the intervals built by PrepareIntervalls. A run fills its own
  // copy (BuildIntervalls), so shared options stay untouched.
  std::vector<std::unique_ptr<TGeothermicIntervall>> CalcIntervalls;

  // The intervals of the options, in depth order, with zeroed sums.
  std::vector<std::unique_ptr<TGeothermicIntervall>> BuildIntervalls() const;
  // Rebuilds CalcIntervalls; true when there is at least one.
  bool PrepareIntervalls();
  // The object's depth range overlaps the part of some interval above or
  // below the data that cover it.
  bool IsHelpFullObject(double abdBereichVon, double abdBereichBis) const;
};

// Adds the options class to the class registry (once per process).
void AddLogLayerQueryGeothermicClasses();

}  // namespace stavix
