/*
 * Holds an ordered collection of portal links, built through AddURL and read by index through URL.
 * A list standing alone and one placed inside a query's favourites are the same class; the parent
 * and the ident decide at each call which caption it shows.
 */
#include "objectmanager/TS_FavouredURLs.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "objectmanager/Q3_TC.h"
#include "objectmanager/TS_FavouredQueryURLs.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FavouredURLs, TS_Stavix)

namespace {

// A list inside a query's favourites is named by its place there.
String CaptionInQuery(const TS_Stavix& list) {
  // The parent test comes first because idents 1 and 2 mean query and results only below a query's
  // favourites. Under another parent the same ident gives an empty text, and the caller falls back
  // to message 5818.
  if (!list.ParentStavix || !list.ParentStavix->Is<TSClass_FavouredQueryURLs>()) return String();
  return list.FIdent == 1 ? GetMessage(1062) : list.FIdent == 2 ? GetMessage(1091) : String();
}

}  // namespace

// ----------------------------------------------------------------------------- favoured portal links

void TSClass_FavouredURLs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_FavouredURL>();
}

String TSClass_FavouredURLs::GetUserClassName() const {
  const String caption = CaptionInQuery(*this);
  return caption.empty() ? GetMessage(5818) : caption;
}

int32_t TSClass_FavouredURLs::GetClassImageIndex() const { return PR_Portal; }

void TSClass_FavouredURLs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_FavouredURL::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.HintRes = 3256;
}

// Null stands for no object at the index as well as for an object of another class.
TSClass_FavouredURL* TSClass_FavouredURLs::URL(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_FavouredURL>() : nullptr;
}

TSClass_FavouredURL* TSClass_FavouredURLs::AddURL(const String& urlMacro) {
  StavixPtr<TS_Stavix> made = CreateWithParent(TSClass_FavouredURL::StaticClassInfo(), this);
  auto* url = static_cast<TSClass_FavouredURL*>(made.get());
  url->ParentStavix = this;
  url->SetURLMacro(urlMacro);
  // Ownership passes to the collection here, after parent and URL are set; the raw pointer taken
  // earlier stays usable for the return value.
  Insert(made.release());
  return url;
}

}  // namespace stavix
