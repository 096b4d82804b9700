/*
 * Keeps one stored query in numbered properties and writes its part of the link's request. The
 * name comes first, then the parameter values from the child object, then the free text.
 */
#include "graphics/TS_SLQuery.h"

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "graphics/TS_SLQueryParams.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLQuery, TS_Stavix)

void TSClass_SLQuery::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_SLQueryParams>(2, 1);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_SLQuery::GetUserClassName() const {
  const String name = QueryName();
  return name.empty() ? GetMessage(2384) : name;
}

TS_Stavix* TSClass_SLQuery::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

TSClass_SLQueryParams* TSClass_SLQuery::QueryParams() const { return GetChild<TSClass_SLQueryParams>(2); }

void TSClass_SLQuery::AppendRequestText(int n, const TLinkValueTranslate& translate, String& request) const {
  request += u"&Query" + IntToStr(int64_t(n)) + u"=" + translate(QueryName());
  if (const TSClass_SLQueryParams* params = QueryParams()) params->AppendRequestText(translate, request);
  const String extended = ExtendedParams();
  // The free text gets no number or key of its own: query q with text a=1, numbered 1 and
  // unchanged by translation, gives &Query1=q~a=1.
  if (!extended.empty()) request += u"~" + translate(extended);
}

}  // namespace stavix
