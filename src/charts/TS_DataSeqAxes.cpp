// The parts of the data-sequence settings that work on the value axes, the
// axis drawing, the angle settings and the legend macros.
#include "charts/TS_DataSeq.h"

namespace stavix {

void TSClass_DepthAxis::InitNewDarstellung() {}
void TSClass_DepthAxis::SetDefaults() { inherited::SetDefaults(); }
TSClass_AxisGraphic* TSClass_DepthAxis::Darstellung() const { return nullptr; }
void TSClass_DataSeqGraphic::InitNewAngleParam() {}
TSClass_AngleParam* TSClass_DataSeqGraphic::AngleParam() const { return nullptr; }
TSClass_ValueAxisParams* TSClass_DataSeqSerie::ParamAxisSerie() const { return nullptr; }
TSClass_LegendMacros* TSClass_DataSeqSerie::LegendMacros() const { return nullptr; }
void TSClass_DataSeqSerie::AfterAddCollectionItem() { inherited::AfterAddCollectionItem(); }
bool TSClass_DataSeqSerie::DrawSeparateParamAxis() const { return false; }
void TSClass_DataSeqSeries::ParamAxisChange(const TSClass_ValueAxisParams&) {}
TSClass_ValueAxis* TSClass_DataSeq::ParameterAchse() const { return nullptr; }
void TSClass_DataSeq::SetDefaults() { inherited::SetDefaults(); }

}  // namespace stavix
