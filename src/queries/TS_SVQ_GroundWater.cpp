/*
 * Stores the groundwater rule as a single byte property that starts as qlw_egal, and supplies its
 * display name.
 */
#include "queries/TS_SVQ_GroundWater.h"

#include "core/StavixMessages.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_GroundWater, TS_Stavix)

void TSClass_SVQ_GroundWater::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetGroundWater(TSVQ_GrundWasser::qlw_egal);
}

String TSClass_SVQ_GroundWater::GetUserClassName() const { return GetMessage(1068); }

}  // namespace stavix
