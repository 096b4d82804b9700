/*
 * Sets up the transition rule with its two permission flags and two search definitions, and checks
 * them against each other. The checks run in a fixed order and the first that fails decides the
 * message.
 */
#include "queries/TS_SVQ_ClauselTransition.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_ClauselTransition, TS_Stavix)

void TSClass_SVQ_ClauselTransition::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetClauselTransition(TSVQ_CodePosMain::qcpm_egal);
  if (InitProperty<TS_PropertyByte>(2)) SetAllowTransition(false);
  if (InitProperty<TS_PropertyByte>(3)) SetAllowSequence(false);
  InitStavixClass<TSClass_SVQ_SearchDef>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetClauselMainOE(TSVQ_CodePosOnlyExcl::qcp_only);
  InitStavixClass<TSClass_SVQ_SearchDef>(6);
}

String TSClass_SVQ_ClauselTransition::GetUserClassName() const { return GetMessage(2813); }

bool TSClass_SVQ_ClauselTransition::ClassIsValid(TTS_ValidInfo& info) const {
  const TSVQ_CodePosMain rule = ClauselTransition();
  const bool canOrMust = rule == TSVQ_CodePosMain::qcpm_can || rule == TSVQ_CodePosMain::qcpm_must;
  // Both flags start as false, so changing the rule from qcpm_egal to qcpm_can or qcpm_must
  // without setting a flag ends here with 4118.
  if (canOrMust && !AllowTransition() && !AllowSequence()) return SVQ_InvalidWith(info, *this, GetMessage(4118));
  const String must = ClauselMainMust()->SingleDef(), oe = ClauselMainOEDef()->SingleDef();
  // Only qcpm_can with both flags and no codes is refused; qcpm_must, or qcpm_can with a single
  // flag, passes with empty texts.
  if (rule == TSVQ_CodePosMain::qcpm_can && AllowTransition() && AllowSequence() && must.empty() && oe.empty())
    return SVQ_InvalidWith(info, *this, GetMessage(4447));
  if (must.find(u':') != String::npos || oe.find(u':') != String::npos)
    return SVQ_InvalidWith(info, *this, GetMessage(4449));
  return true;
}

}  // namespace stavix
