/*
 * Gives a matrix its two text properties, 1 for the name and 2 for the comment.
 */
#include "measurements/TS_MesValueMatrix.h"

#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueMatrix, TS_Stavix)

void TSClass_MesValueMatrix::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

}  // namespace stavix
