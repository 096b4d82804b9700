/*
 * Keeps the parameter values of one query as a collection and writes the defined ones into the
 * request. A value's place in the collection is its parameter number, so inserting, removing or
 * moving an entry changes which parameter the later values go to.
 */
#include "graphics/TS_SLQueryParams.h"

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "graphics/TS_SLQueryParam.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLQueryParams, TS_Stavix)

void TSClass_SLQueryParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SLQueryParam>();
}

void TSClass_SLQueryParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SLQueryParam::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_SLQueryParams::GetUserClassName() const { return GetMessage(5911); }

TS_Stavix* TSClass_SLQueryParams::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

TSClass_SLQueryParam* TSClass_SLQueryParams::Item(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SLQueryParam>() : nullptr;
}

TSClass_SLQueryParam* TSClass_SLQueryParams::AddParam(const String& value) {
  auto* item = static_cast<TSClass_SLQueryParam*>(AddClassToCollection(TSClass_SLQueryParam::StaticClassInfo()));
  item->SetParam(value);
  return item;
}

void TSClass_SLQueryParams::AppendRequestText(const TLinkValueTranslate& translate, String& request) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SLQueryParam* p = Item(i);
    // An undefined entry writes nothing, yet i still moves on: the values a, empty and c give
    // ~Param1=a~Param3=c when translation leaves them as they are. Closing the gap would hand c to
    // parameter 2.
    if (!p || !p->IsDefined()) continue;
    request += u"~Param" + IntToStr(int64_t(i + 1)) + u"=" + translate(p->Param());
  }
}

}  // namespace stavix
