#pragma once
// The segment settings of circle and rose charts (a plain segment count, or
// segments coloured along a gradient between a few source colours) and the
// angle settings that turn a measured angle into a drawing angle.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/TS_ColorPalette.h"
#include "measurements/MesSeriesParams.h"

namespace stavix {

enum class TRotationDir : uint8_t { rot_positiv, rot_negativ };

class TSClass_SimpleSegmentDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_SimpleSegmentDef, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  uint8_t SegmentCount() const { return GetPVByte(1); }
  void SetSegmentCount(uint8_t v) { SetPVByte(1, v); }
};

class TSClass_ColoredSegmentDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_ColoredSegmentDef, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;

  int32_t SegmentCount() const { return GetPVInt32(1); }
  void SetSegmentCount(int32_t v) { SetPVInt32(1, v); }
  TSClass_ColorPalette* SourceColors() const { return GetChild<TSClass_ColorPalette>(2); }

  // The run-time palette of SegmentCount colours graded along SourceColors.
  TSClass_ColorPalette* GradienColors() const { return FNamedGradienColors.get(); }
  void CalculateGradient();

  StavixPtr<TSClass_ColorPalette> FNamedGradienColors;
};

class TSClass_SegmentDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_SegmentDef, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_SimpleSegmentDef* SimpleSegmentDef() const { return GetChild<TSClass_SimpleSegmentDef>(1); }
  TSClass_ColoredSegmentDef* ColoredSegmentDef() const { return GetChild<TSClass_ColoredSegmentDef>(2); }
};

// The angle of a circle chart or of data-sequence symbols.
class TSClass_AngleParam : public TS_Stavix, public IAngleParam {
  STAVIX_CLASS(TSClass_AngleParam, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  String Formula() const override { return GetPVString(1); }
  void SetFormula(const String& v) { SetPVString(1, v); }
  String Title() const { return GetPVString(2); }
  void SetTitle(const String& v) { SetPVString(2, v); }
  TSClass_SegmentDef* SegmentDef() const { return GetChild<TSClass_SegmentDef>(3); }
  uint16_t ZeroPosition() const { return GetPVWord16(4); }
  void SetZeroPosition(uint16_t v) { SetPVWord16(4, v); }
  TRotationDir Direction() const { return TRotationDir(GetPVByte(5)); }
  void SetDirection(TRotationDir v) { SetPVByte(5, uint8_t(v)); }

  // The object lies within a circle chart.
  bool IsCircleChart() const;
  // The drawing angle of the value 0, in degrees.
  double ZeroAngle() const;
  // The drawing angle of the value, in degrees.
  double Angle(double AAngleValue) const;
};

void AddAngleParamClasses();

}  // namespace stavix
