/*
 * Defines the angle settings of a chart and the segment definitions nested in them, and converts
 * an angle value into a signed chart angle. The InitProperties methods create the numbered
 * properties and set their defaults, while CalculateGradient derives a runtime palette from the
 * stored source colors. Angle builds on ZeroAngle, and both choose the sign from the rotation
 * direction and from whether the parent is a circle chart.
 */
#include "charts/TS_AngleParam.h"

#include <mutex>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"

namespace stavix {

// A class implemented here also has to be listed in AddAngleParamClasses, which passes its class
// info on for registration.
STAVIX_IMPLEMENT_CLASS(TSClass_SimpleSegmentDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ColoredSegmentDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SegmentDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_AngleParam, TS_Stavix)

void AddAngleParamClasses() {
  static std::once_flag once;
  // Repeated and concurrent calls register once. The palette classes go first because
  // TSClass_ColoredSegmentDef holds a palette.
  std::call_once(once, [] {
    AddColorPaletteClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SimpleSegmentDef::StaticClassInfo(), &TSClass_ColoredSegmentDef::StaticClassInfo(),
          &TSClass_SegmentDef::StaticClassInfo(), &TSClass_AngleParam::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// The circle chart, by its class id (the chart kinds register their classes
// on their own).
constexpr uint16_t kClassSDChartCircle = 1152;

}  // namespace

// ----------------------------------------------------------------------------- segments

void TSClass_SimpleSegmentDef::InitProperties() {
  inherited::InitProperties();
  // The default is set only when InitProperty returns true; the other defaults follow the same
  // pattern.
  if (InitProperty<TS_PropertyByte>(1)) SetSegmentCount(8);
}

String TSClass_SimpleSegmentDef::GetUserClassName() const { return GetMessage(8206); }

void TSClass_ColoredSegmentDef::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyInt32>(1)) SetSegmentCount(15);
  if (InitStavixClass<TSClass_ColorPalette>(2, 1)) {
    TSClass_ColorPalette* colors = SourceColors();
    colors->FreeAll();
    colors->AddColor(u"0xFF0000", 16711680);
    colors->AddColor(u"0x008000", 32768);
    colors->AddColor(u"0x00FFFF", 65535);
    colors->AddColor(u"0x0000FF", 255);
    // Called after the four colors are in, as it sets the sort IDs by their order.
    colors->SetSortIDsByOrder();
  }
}

void TSClass_ColoredSegmentDef::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FNamedGradienColors = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  FNamedGradienColors->FreeAll();
}

void TSClass_ColoredSegmentDef::FreeRuntimeFields() {
  // The palette is released before the base class frees its own runtime fields, the reverse of the
  // order of creation.
  FNamedGradienColors.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_ColoredSegmentDef::GetUserClassName() const { return GetMessage(8205); }

void TSClass_ColoredSegmentDef::CalculateGradient() {
  // Creates the palette again if the runtime fields have been freed. Without source colors an
  // empty list is passed on.
  if (!FNamedGradienColors) FNamedGradienColors = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  std::vector<uint32_t> colors;
  if (const TSClass_ColorPalette* source = SourceColors())
    for (int i = 0; i < source->Count(); ++i) colors.push_back(source->GetColor(i));
  FNamedGradienColors->AddGradientColors(colors, SegmentCount());
}

void TSClass_SegmentDef::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SimpleSegmentDef>(1);
  InitStavixClass<TSClass_ColoredSegmentDef>(2);
}

// ----------------------------------------------------------------------------- angle

void TSClass_AngleParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_SegmentDef>(3, 0);
  if (InitProperty<TS_PropertyWord16>(4)) SetZeroPosition(270);
  if (InitProperty<TS_PropertyByte>(5)) SetDirection(TRotationDir::rot_negativ);
}

String TSClass_AngleParam::GetUserClassName() const { return GetMessage(1202); }

bool TSClass_AngleParam::IsCircleChart() const { return HasAsParent(kClassSDChartCircle); }

double TSClass_AngleParam::ZeroAngle() const {
  // A circle chart reverses the meaning of the direction. With zero position 270 and rot_negativ
  // the result is 270 there and -270 elsewhere.
  const TRotationDir negativeWhen = IsCircleChart() ? TRotationDir::rot_positiv : TRotationDir::rot_negativ;
  const double zero = ZeroPosition();
  return Direction() == negativeWhen ? -zero : zero;
}

double TSClass_AngleParam::Angle(double AAngleValue) const {
  // This choice has to match the one in ZeroAngle, so that zero position and value carry the same
  // sign. With zero position 270 and value 30 the result is 300 or -300; it is not reduced to a
  // single turn.
  const TRotationDir negativeWhen = IsCircleChart() ? TRotationDir::rot_positiv : TRotationDir::rot_negativ;
  return Direction() == negativeWhen ? ZeroAngle() - AAngleValue : ZeroAngle() + AAngleValue;
}

}  // namespace stavix
