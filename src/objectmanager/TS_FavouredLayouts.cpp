/*
 * Holds an ordered collection of layout entries and answers lookups over it. AddLayout fills an
 * entry before putting it into the collection, and the lookups walk from index 0 through Layout,
 * so the first match wins. The list's caption and the text identifying its content are worked out
 * at each call from the current parent and entries, so nothing is cached that could go stale.
 */
#include "objectmanager/TS_FavouredLayouts.h"

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "objectmanager/Q3_TC.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FavouredLayouts, TS_Stavix)

namespace {

// A list inside a query's favourites is named by its place there.
String CaptionInQuery(const TS_Stavix& list) {
  // An empty result tells GetUserClassName to use its general caption. It arises with no parent, a
  // parent of another class, or a place other than 1 and 2.
  if (!list.ParentStavix || !list.ParentStavix->Is<TSClass_FavouredQueryLayouts>()) return String();
  return list.FIdent == 1 ? GetMessage(1062) : list.FIdent == 2 ? GetMessage(1091) : String();
}

}  // namespace

// ----------------------------------------------------------------------------- favoured layouts

void TSClass_FavouredLayouts::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_FavouredLayout>();
}

String TSClass_FavouredLayouts::GetUserClassName() const {
  const String caption = CaptionInQuery(*this);
  return caption.empty() ? GetMessage(1058) : caption;
}

int32_t TSClass_FavouredLayouts::GetClassImageIndex() const { return PR_LayoutList; }

void TSClass_FavouredLayouts::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_FavouredLayout::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.HintRes = 3256;
}

// Yields null when the collection has no object at the index or holds one of another class, which
// is why the loops below test each result.
TSClass_FavouredLayout* TSClass_FavouredLayouts::Layout(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_FavouredLayout>() : nullptr;
}

TSClass_FavouredLayout* TSClass_FavouredLayouts::AddLayout(const String& file, const String& name, bool isStart) {
  StavixPtr<TS_Stavix> made = CreateWithParent(TSClass_FavouredLayout::StaticClassInfo(), this);
  auto* layout = static_cast<TSClass_FavouredLayout*>(made.get());
  // The parent and all three values are set before Insert, so the collection receives a complete
  // entry. The smart pointer owns it until release, and an exception in a setter would still free
  // it.
  layout->ParentStavix = this;
  layout->SetFavLayoutFile(file);
  layout->SetFavLayoutName(name);
  layout->SetIsStartLayout(isStart);
  Insert(made.release());
  return layout;
}

// The order of entries counts: the same two layouts swapped give a different text. The start flag
// has no part in it.
String TSClass_FavouredLayouts::GetFullIdent() const {
  String ident;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_FavouredLayout* layout = Layout(i))
      ident += UpperCaseAscii(layout->FavLayoutFile()) + UpperCaseAscii(layout->FavLayoutName());
  return ident;
}

// With flags no, yes, yes the result is index 1; with no, no it is index 0, kept in "first" in
// case no flag turns up.
TSClass_FavouredLayout* TSClass_FavouredLayouts::FindStartLayout() const {
  TSClass_FavouredLayout* first = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TSClass_FavouredLayout* layout = Layout(i);
    if (!layout) continue;
    if (layout->IsStartLayout()) return layout;
    if (!first) first = layout;
  }
  return first;
}

TSClass_FavouredLayout* TSClass_FavouredLayouts::HasLayout(const String& comParameter) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_FavouredLayout* layout = Layout(i); layout && SameText(layout->GetCOMParameter(), comParameter))
      return layout;
  return nullptr;
}

}  // namespace stavix
