/*
 * Gives a query definition its four plain properties and an optional query under identifier 5, and
 * binds the list class to that definition type.
 */
#include "queries/TS_SQQueryDef.h"

#include "core/TS_Collections.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQQueryDef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQQueryDefs, TS_Stavix)

void TSClass_SQQueryDef::InitProperties() {
  inherited::InitProperties();
  // Identifiers and types must match the header's accessors: 1 is read as an integer, 2 to 4 as
  // strings.
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  // The query is not declared: only a stored one is read.
  if (LoaderHasClass(5)) InitVariantStavixClass(5);
}

TSClass_SQQuery* TSClass_SQQueryDef::GetSQQuery() const { return GetChild<TSClass_SQQuery>(5); }

void TSClass_SQQueryDef::SetSQQuery(StavixPtr<TSClass_SQQuery> query) {
  if (!query) {
    FreeObject(5);
    return;
  }
  // release() gives up the pointer's ownership, leaving the definition as sole owner.
  SetObject(5, query.release());
}

void TSClass_SQQueryDefs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQQueryDef>();
}

void TSClass_SQQueryDefs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Must stay the type loaded in InitProperties, since Definition() casts entries unchecked.
  options.CollectionClass = &TSClass_SQQueryDef::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
}

}  // namespace stavix
