/*
 * Gives a laboratory two text properties, numbered 1 and 2, once the base class has set up its
 * own.
 */
#include "measurements/TS_MesValueLaboratory.h"

#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueLaboratory, TS_Stavix)

void TSClass_MesValueLaboratory::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

}  // namespace stavix
