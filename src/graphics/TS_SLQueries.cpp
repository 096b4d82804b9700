/*
 * Holds a link's stored queries as a collection and joins their request texts. Each query appends
 * itself to the one string passed through, in collection order, and gets its number from the loop
 * here, so the number is not kept in the query.
 */
#include "graphics/TS_SLQueries.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "graphics/TS_SLQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLQueries, TS_Stavix)

void TSClass_SLQueries::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SLQuery>();
}

void TSClass_SLQueries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SLQuery::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_SLQueries::GetUserClassName() const { return GetMessage(2991); }

TS_Stavix* TSClass_SLQueries::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

TSClass_SLQuery* TSClass_SLQueries::Item(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SLQuery>() : nullptr;
}

TSClass_SLQuery* TSClass_SLQueries::AddQuery(const String& queryName) {
  auto* item = static_cast<TSClass_SLQuery*>(AddClassToCollection(TSClass_SLQuery::StaticClassInfo()));
  item->SetQueryName(queryName);
  return item;
}

void TSClass_SLQueries::AppendRequestText(const TLinkValueTranslate& translate, String& request) const {
  // The number rises only when Item returns a query, which keeps Query1, Query2 and so on free of
  // gaps even if an entry is skipped.
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SLQuery* q = Item(i)) q->AppendRequestText(++n, translate, request);
}

}  // namespace stavix
