/*
 * Keeps the parameter values of one quick-view setting as a list that may be empty, where the
 * position of an item decides which parameter it belongs to. AddParam appends at creation time,
 * Item gives checked access, and AppendRequestText writes the values with their positions.
 */
#include "graphics/TS_SLQLSettingParams.h"

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "graphics/TS_SLQLSettingParam.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLQLSettingParams, TS_Stavix)

void TSClass_SLQLSettingParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SLQLSettingParam>();
}

void TSClass_SLQLSettingParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SLQLSettingParam::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_SLQLSettingParams::GetUserClassName() const { return GetMessage(5924); }

TS_Stavix* TSClass_SLQLSettingParams::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

TSClass_SLQLSettingParam* TSClass_SLQLSettingParams::Item(int index) const {
  // The result is null for a missing object or one of another class, and the loops over the list
  // test for it.
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SLQLSettingParam>() : nullptr;
}

TSClass_SLQLSettingParam* TSClass_SLQLSettingParams::AddParam(const String& value) {
  auto* item =
      static_cast<TSClass_SLQLSettingParam*>(AddClassToCollection(TSClass_SLQLSettingParam::StaticClassInfo()));
  item->SetParam(value);
  return item;
}

void TSClass_SLQLSettingParams::AppendRequestText(const TLinkValueTranslate& translate, String& request) const {
  // The number is the list position plus one, so a skipped item leaves a gap and later values keep
  // their parameter. Empty values are written for the same reason: "a" and "" give
  // "~Param1=a~Param2=" when translation changes nothing.
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SLQLSettingParam* p = Item(i))
      request += u"~Param" + IntToStr(int64_t(i + 1)) + u"=" + translate(p->Param());
}

}  // namespace stavix
