#pragma once
// The curve areas of the grain-size configuration as the charts read them: a
// named band given by its lower and upper passing percentage at a list of
// grain diameters, with the curve smoothing of its outline. A grain-size
// series carries a copy of the band computed for its sample; a grain-size
// chart keeps a configured one.
//
// The grain-size macros of a grain-size series ("%GRAININDICATORS" ...
// "%GRAINDIN18196") are filled by the grain-size analysis of the sample,
// which the report area registers as the reader of stored analyses; the
// macro tables with their captions live with the grain calculation there.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_PolyCurve;
class TTS_ValidInfo;

// 1 Diameter (mm), 2 FromA, 3 ToA (passing percentages at that diameter).
class TSClass_GrainConfArea : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfArea, TS_Stavix)
 public:
  void InitProperties() override;
  Variant GetSortValue() const override;

  double Diameter() const { return GetPVReal(1); }
  void SetDiameter(double v) { SetPVReal(1, v); }
  double FromA() const { return GetPVReal(2); }
  void SetFromA(double v) { SetPVReal(2, v); }
  double ToA() const { return GetPVReal(3); }
  void SetToA(double v) { SetPVReal(3, v); }
};

// The ordered areas of a band; an empty list gets one area (63, 0, 100).
class TSClass_GrainConfAreas : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfAreas, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_GrainConfArea* Area(int index) const;
  TSClass_GrainConfArea* AddArea(double diameter, double fromA, double toA);
};

// 1 Name, 2 GrainConfAreas, 3 PolyCurve.
class TSClass_GrainConfCurveAreas : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrainConfCurveAreas, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  TSClass_GrainConfAreas* GrainConfAreas() const { return GetChild<TSClass_GrainConfAreas>(2); }
  TSClass_PolyCurve* PolyCurve() const;
  // Inside the grain-size configuration a set of more than one area is
  // sorted by diameter and needs a name (1643); elsewhere (the copies of
  // charts and analyses) everything is valid.
  bool ClassIsValid(TTS_ValidInfo& info);
  // The check tidies what it checks (sorting, inventory-type lists), so the
  // base's const entry point runs it on the object itself.
  bool ClassIsValid(TTS_ValidInfo& info) const override {
    return const_cast<TSClass_GrainConfCurveAreas*>(this)->ClassIsValid(info);
  }
};

// Adds the curve-area classes to the class registry (once).
void AddGrainConfCurveAreaClasses();

}  // namespace stavix
