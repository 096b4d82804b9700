#pragma once
// The scale parameters of a depth-scaled group or frame (scale, depth range,
// page breaks, inclination, unit conversion) and the elevation alignment of
// a multi-object frame. They hold the settings and answer a few derived
// values; the elements that own them do the calculation.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

// The former unit conversion of the scale (converted when defaults are set).
enum TScaleUnitFactor : uint8_t { scuf_cmcm, scuf_cmft, scuf_inft, scuf_mft, scuf_ignore };
// The base unit of the scale number.
enum TScaleBaseFactor : uint8_t { scbf_cm, scbf_m, scbf_in, scbf_ft };

// The inclination settings of scale parameters shown as one group; it has
// no properties of its own.
class TSClass_ScaleParamsAngle : public TS_Stavix {
  STAVIX_CLASS(TSClass_ScaleParamsAngle, TS_Stavix)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 399; }
  uint16_t GetClassChangeMsg() const override { return 207; }
};

// Properties: 1 Scale (100), 2 AutoScale (true), 3 FitToPage, 4 ScaleField,
// 5 RangeFrom, 6 RangeTo, 7 AutoRange (true), 8 UserBreak, 9 UserBreakBy,
// 10 AutoBreak, 11 AngleField, 12 UseAngleInGraphic, 13 AngleNullHorizontal,
// 14 StartOnDataSequence, 15 MoveNullBase, 16 ScaleFactor (1),
// 17 ScaleUnitFactor (scuf_ignore), 18 ScaleBaseFactor (scbf_cm).
class TSClass_ScaleParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ScaleParams, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Converts a former unit factor into base factor and scale factor.
  void SetDefaults() override;
  // Copies AngleFactor.
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 5; }
  uint16_t GetClassChangeMsg() const override { return 206; }

  uint32_t Scale() const { return GetPVWord32(1); }
  void SetScale(uint32_t v) { SetPVWord32(1, v); }
  bool AutoScale() const { return GetPVBoolean(2); }
  void SetAutoScale(bool v) { SetPVBoolean(2, v); }
  bool FitToPage() const { return GetPVBoolean(3); }
  void SetFitToPage(bool v) { SetPVBoolean(3, v); }
  String ScaleField() const { return GetPVString(4); }
  void SetScaleField(const String& v) { SetPVString(4, v); }
  double RangeFrom() const { return GetPVReal(5); }
  void SetRangeFrom(double v) { SetPVReal(5, v); }
  double RangeTo() const { return GetPVReal(6); }
  void SetRangeTo(double v) { SetPVReal(6, v); }
  bool AutoRange() const { return GetPVBoolean(7); }
  void SetAutoRange(bool v) { SetPVBoolean(7, v); }
  bool UserBreak() const { return GetPVBoolean(8); }
  void SetUserBreak(bool v) { SetPVBoolean(8, v); }
  double UserBreakBy() const { return GetPVReal(9); }
  void SetUserBreakBy(double v) { SetPVReal(9, v); }
  bool AutoBreak() const { return GetPVBoolean(10); }
  void SetAutoBreak(bool v) { SetPVBoolean(10, v); }
  String AngleField() const { return GetPVString(11); }
  void SetAngleField(const String& v) { SetPVString(11, v); }
  bool UseAngleInGraphic() const { return GetPVBoolean(12); }
  void SetUseAngleInGraphic(bool v) { SetPVBoolean(12, v); }
  bool AngleNullHorizontal() const { return GetPVBoolean(13); }
  void SetAngleNullHorizontal(bool v) { SetPVBoolean(13, v); }
  bool StartOnDataSequence() const { return GetPVBoolean(14); }
  void SetStartOnDataSequence(bool v) { SetPVBoolean(14, v); }
  bool MoveNullBase() const { return GetPVBoolean(15); }
  void SetMoveNullBase(bool v) { SetPVBoolean(15, v); }
  double ScaleFactor() const { return GetPVReal(16); }
  void SetScaleFactor(double v) { SetPVReal(16, v); }
  TScaleUnitFactor ScaleUnitFactor() const { return TScaleUnitFactor(GetPVByte(17)); }
  void SetScaleUnitFactor(TScaleUnitFactor v) { SetPVByte(17, uint8_t(v)); }
  TScaleBaseFactor ScaleBaseFactor() const { return TScaleBaseFactor(GetPVByte(18)); }
  void SetScaleBaseFactor(TScaleBaseFactor v) { SetPVByte(18, uint8_t(v)); }

  // "cm/cm", "cm/ft", "in/ft", "m/ft", empty for scuf_ignore (and unknown values).
  String ScaleUnitFactorName() const;
  // "cm", "m", "in", "ft".
  String ScaleBaseFactorName() const;
  // 1 (cm), 100 (m), 2.54 (in), 30.48 (ft); 1 for an unknown value.
  double BaseFactor() const;

  // ScaleFactor is used when it is greater than 0 and not 1.
  bool UseFactor() const;
  // Depth units per page unit: Scale (times ScaleFactor when used) divided
  // by the base factor and by 10000 (0.01 at scale 100 in centimetres).
  double GraphicOutScale() const;
  double RangeFinalFrom() const { return RangeFrom(); }
  // RangeTo divided by ScaleFactor when that is used.
  double RangeFinalTo() const;

  // Run-time: the inclination group of the object tree (owned) and the
  // factor set by the elements that draw inclined boreholes.
  TSClass_ScaleParamsAngle* AngleOptions() const { return FAngleOptions.get(); }
  double AngleFactor = 1.0;

 private:
  StavixPtr<TSClass_ScaleParamsAngle> FAngleOptions;
};

// Properties: 1 AlignElevation, 2 UserStartElevation, 3 StartElevation.
class TSClass_MObjectFrameElevation : public TS_Stavix {
  STAVIX_CLASS(TSClass_MObjectFrameElevation, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 199; }

  bool AlignElevation() const { return GetPVBoolean(1); }
  void SetAlignElevation(bool v) { SetPVBoolean(1, v); }
  bool UserStartElevation() const { return GetPVBoolean(2); }
  void SetUserStartElevation(bool v) { SetPVBoolean(2, v); }
  double StartElevation() const { return GetPVReal(3); }
  void SetStartElevation(double v) { SetPVReal(3, v); }
  bool CanSetStartElevation() const { return AlignElevation() && UserStartElevation(); }
};

// Registers the scale-parameter classes (once).
void AddScaleParamsClasses();

}  // namespace stavix
