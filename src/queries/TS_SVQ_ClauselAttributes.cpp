/*
 * Sets up the attribute rule's two choices and two search definitions, and refuses combinations
 * that ClassIsValid finds empty or that hold a colon.
 */
#include "queries/TS_SVQ_ClauselAttributes.h"

#include "core/StavixMessages.h"
#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_ClauselAttributes, TS_Stavix)

void TSClass_SVQ_ClauselAttributes::InitProperties() {
  inherited::InitProperties();
  // Property numbers must match the header's accessors: 1 and 3 are bytes, 2 and 4 search
  // definitions.
  if (InitProperty<TS_PropertyByte>(1)) SetClauselAttributes(TSVQ_CodePosAttr::qcpa_egal);
  InitStavixClass<TSClass_SVQ_SearchDef>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetClauselAttrOE(TSVQ_CodePosOnlyExcl::qcp_only);
  InitStavixClass<TSClass_SVQ_SearchDef>(4);
}

String TSClass_SVQ_ClauselAttributes::GetUserClassName() const { return GetMessage(2814); }

bool TSClass_SVQ_ClauselAttributes::ClassIsValid(TTS_ValidInfo& info) const {
  const String must = ClauselAttrMust()->SingleDef(), oe = ClauselAttrOEDef()->SingleDef();
  // One filled text is enough to pass here: must filled and oe empty goes on to the colon test.
  if (ClauselAttributes() == TSVQ_CodePosAttr::qcpa_can && must.empty() && oe.empty())
    return SVQ_InvalidWith(info, *this, GetMessage(4448));
  if (must.find(u':') != String::npos || oe.find(u':') != String::npos)
    return SVQ_InvalidWith(info, *this, GetMessage(4449));
  return true;
}

}  // namespace stavix
