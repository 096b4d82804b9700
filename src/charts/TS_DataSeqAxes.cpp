// The parts of the data-sequence settings that work on the value axes, the
// axis drawing, the angle settings and the legend macros.
#include "charts/TS_AngleParam.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_ValueAxis.h"
#include "graphics/TS_Font.h"

namespace stavix {

namespace {

// Writes DefaultLength alone and leaves the current tick length as it is. A null axis, or one
// without a main or help tick, is skipped without notice.
void DataSeqSetTickDefaults(TSClass_Axis* axis, int32_t mainLength, int32_t helpLength) {
  if (!axis) return;
  if (TSClass_TickLine* t = axis->MainTick()) t->DefaultLength = mainLength;
  if (TSClass_TickLine* t = axis->HelpTick()) t->DefaultLength = helpLength;
}

}  // namespace

// ----------------------------------------------------------------------------- depth axis

TSClass_AxisGraphic* TSClass_DepthAxis::Darstellung() const { return GetChild<TSClass_AxisGraphic>(3); }

// Sets the length itself to 0 for both tick kinds of the bottom-right axis, whereas SetDefaults
// writes default lengths through DataSeqSetTickDefaults. Without a graphic or that axis nothing
// happens.
void TSClass_DepthAxis::InitNewDarstellung() {
  TSClass_AxisGraphic* graphic = Darstellung();
  TSClass_Axis* bottomRight = graphic ? graphic->BottomRight() : nullptr;
  if (!bottomRight) return;
  if (TSClass_TickLine* t = bottomRight->MainTick()) t->SetTickLength(0);
  if (TSClass_TickLine* t = bottomRight->HelpTick()) t->SetTickLength(0);
}

// The inherited defaults run first, so that the tick defaults written here are the ones that
// remain: 10 for the top-left main tick and 0 for the other three.
void TSClass_DepthAxis::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_AxisGraphic* graphic = Darstellung()) {
    DataSeqSetTickDefaults(graphic->TopLeft(), 10, 0);
    DataSeqSetTickDefaults(graphic->BottomRight(), 0, 0);
  }
}

// ----------------------------------------------------------------------------- series

TSClass_AngleParam* TSClass_DataSeqGraphic::AngleParam() const { return GetChild<TSClass_AngleParam>(7); }

void TSClass_DataSeqGraphic::InitNewAngleParam() {
  if (TSClass_AngleParam* angle = AngleParam()) {
    angle->SetZeroPosition(0);
    angle->SetDirection(TRotationDir::rot_positiv);
  }
}

TSClass_ValueAxisParams* TSClass_DataSeqSerie::ParamAxisSerie() const { return GetChild<TSClass_ValueAxisParams>(3); }
TSClass_LegendMacros* TSClass_DataSeqSerie::LegendMacros() const { return GetChild<TSClass_LegendMacros>(5); }

// While the value axis uses its master scale, a newly added series takes over that scale at once.
// ParamAxisChange does the same for series already in the list, so both paths must copy the same
// parameters.
void TSClass_DataSeqSerie::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  const auto* dataSeq = static_cast<const TSClass_DataSeq*>(GetParentClass(TSClass_DataSeq::StaticClassInfo()));
  const TSClass_ValueAxis* axis = dataSeq ? dataSeq->ParameterAchse() : nullptr;
  if (axis && axis->UseMasterSkala() && axis->Skala() && ParamAxisSerie()) ParamAxisSerie()->AssignClass(axis->Skala());
}

// A table has no separate parameter axis, whatever its DrawAxis setting says.
bool TSClass_DataSeqSerie::DrawSeparateParamAxis() const {
  return Graphic()->DrawType() != TDataSeqDrawType::dsqdt_table && ParamAxisSerie() && ParamAxisSerie()->DrawAxis();
}

// The parameters may belong to a series of this very list; the address comparison keeps that
// series from being assigned to itself.
void TSClass_DataSeqSeries::ParamAxisChange(const TSClass_ValueAxisParams& masterParams) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DataSeqSerie* s = Serie(i); s && s->ParamAxisSerie() && s->ParamAxisSerie() != &masterParams)
      s->ParamAxisSerie()->AssignClass(&masterParams);
}

// ----------------------------------------------------------------------------- root

TSClass_ValueAxis* TSClass_DataSeq::ParameterAchse() const { return GetChild<TSClass_ValueAxis>(3); }

void TSClass_DataSeq::SetDefaults() {
  inherited::SetDefaults();
  TSClass_ValueAxis* axis = ParameterAchse();
  if (axis && axis->Beschriftung())
    if (TSClass_Font* font = axis->Beschriftung()->Schriftart()) font->SetTextAlign(14);
  if (TSClass_Font* font = TiefenAchse()->Beschriftung()->Schriftart()) font->SetTextAlign(10);
  // Runs after the inherited defaults, so that the series receive the scale as it stands once
  // those are set.
  if (axis && axis->UseMasterSkala() && axis->Skala()) Serien()->ParamAxisChange(*axis->Skala());
}

}  // namespace stavix
