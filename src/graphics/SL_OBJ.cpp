/*
 * Answers which pictures or depths belong to a page by looking up 1-based page numbers in the
 * lists of ranges, with 0 as the reply where a page has no entry.
 */
#include "graphics/SL_OBJ.h"

namespace stavix {

namespace {

template <class T>
const T* FlexPageEntry(const std::vector<std::unique_ptr<T>>& list, int32_t onPage) {
  // Page 0 has to be caught here: it would pass the size test and then index entry -1.
  if (onPage < 1 || size_t(onPage) > list.size()) return nullptr;
  return list[size_t(onPage - 1)].get();
}

}  // namespace

void TFlexPages::Clear() {
  PagePictures.clear();
  PageDepths.clear();
  PageCount = 1;
}

int32_t TFlexPages::BeginPic(int32_t OnPage) const {
  const TPagePictRange* r = FlexPageEntry(PagePictures, OnPage);
  return r ? r->BeginPic : 0;
}

int32_t TFlexPages::EndPic(int32_t OnPage) const {
  const TPagePictRange* r = FlexPageEntry(PagePictures, OnPage);
  return r ? r->EndPic : 0;
}

double TFlexPages::BeginDepth(int32_t OnPage) const {
  const TPageDepthRange* r = FlexPageEntry(PageDepths, OnPage);
  return r ? r->BeginDepth : 0;
}

double TFlexPages::EndDepth(int32_t OnPage) const {
  const TPageDepthRange* r = FlexPageEntry(PageDepths, OnPage);
  return r ? r->EndDepth : 0;
}

}  // namespace stavix
