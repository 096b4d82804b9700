/*
 * Gives the tree-level rule its single stored byte, which starts as qcpt_egal, and the name shown
 * to the user.
 */
#include "queries/TS_SVQ_ClauselTreePos.h"

#include "core/StavixMessages.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_ClauselTreePos, TS_Stavix)

void TSClass_SVQ_ClauselTreePos::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetClauselTreePosition(TSVQ_CodePosTree::qcpt_egal);
}

String TSClass_SVQ_ClauselTreePos::GetUserClassName() const { return GetMessage(2040); }

}  // namespace stavix
