/*
 * Keeps a list of identifier items that may be empty and turns it into numbered request fields.
 * The collection settings name the item class, AddObjectID creates and fills items of it, and
 * AppendRequestText reads them back through Item in list order.
 */
#include "graphics/TS_SLObjectIDs.h"

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "graphics/TS_SLObjectID.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLObjectIDs, TS_Stavix)

void TSClass_SLObjectIDs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SLObjectID>();
}

void TSClass_SLObjectIDs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SLObjectID::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_SLObjectIDs::GetUserClassName() const { return GetMessage(5886); }

TS_Stavix* TSClass_SLObjectIDs::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

TSClass_SLObjectID* TSClass_SLObjectIDs::Item(int index) const {
  // Callers have to expect null, both for a missing object and for one of another class.
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SLObjectID>() : nullptr;
}

TSClass_SLObjectID* TSClass_SLObjectIDs::AddObjectID(const String& objectId) {
  auto* item = static_cast<TSClass_SLObjectID*>(AddClassToCollection(TSClass_SLObjectID::StaticClassInfo()));
  item->SetObjectID(objectId);
  return item;
}

void TSClass_SLObjectIDs::AppendRequestText(const TLinkValueTranslate& translate, String& request) const {
  // The number counts the identifiers written, not the list positions, so a skipped item leaves no
  // gap: A, null, B gives "&ObjectID1=A&ObjectID2=B".
  int n = 0;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SLObjectID* item = Item(i);
    if (!item) continue;
    request += u"&ObjectID" + IntToStr(int64_t(++n)) + u"=" + translate(item->ObjectID());
  }
}

}  // namespace stavix
