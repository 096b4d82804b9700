/*
 * Builds the quick-view part of a portal link's request text from a collection of settings, each a
 * class identifier with a child object of parameter values. The collection numbers its settings
 * and passes each the same output string, to which the setting and then its parameters append.
 * Display names and parameter descriptions come from a catalogue behind one global pointer, which
 * is read again on each call, so the texts follow the catalogue set at that moment.
 */
#include "graphics/TS_SLQLSettings.h"

#include <atomic>

#include "core/Format.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "graphics/TS_SLQLSettingParams.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLQLSetting, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLQLSettings, TS_Stavix)

namespace {
// Not owned here: whoever sets the catalogue must keep it alive while it is set. Being atomic, the
// pointer can be replaced while another thread reads it.
std::atomic<const ISLQuickViewClassCatalogue*> gSLQuickViewCatalogue{nullptr};
}  // namespace

void SetSLQuickViewClassCatalogue(const ISLQuickViewClassCatalogue* Catalogue) { gSLQuickViewCatalogue = Catalogue; }
const ISLQuickViewClassCatalogue* SLQuickViewClassCatalogue() { return gSLQuickViewCatalogue; }

void TSClass_SLQLSetting::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitStavixClass<TSClass_SLQLSettingParams>(2);
}

String TSClass_SLQLSetting::GetUserClassName() const {
  TSLQuickViewClassInfo info;
  const ISLQuickViewClassCatalogue* catalogue = SLQuickViewClassCatalogue();
  // Without a catalogue the first test ends the condition, so no lookup is made through a null
  // pointer.
  if (!catalogue || !catalogue->FindQuickViewClass(QVClassID(), info)) return GetMessage(3469);
  return info.UserName + u" (" + GetMessageFmt(5941, {Variant::FromInt32(info.ParamCount)}) + u")";
}

String TSClass_SLQLSetting::QVParamDescription(int index) const {
  TSLQuickViewClassInfo info;
  const ISLQuickViewClassCatalogue* catalogue = SLQuickViewClassCatalogue();
  // The bound is the number of descriptions, not ParamCount, which can be -1.
  if (catalogue && catalogue->FindQuickViewClass(QVClassID(), info) && index >= 0 &&
      size_t(index) < info.ParamDescriptions.size())
    return info.ParamDescriptions[size_t(index)];
  return GetMessage(5942);
}

TSClass_SLQLSettingParams* TSClass_SLQLSetting::QVCParams() const { return GetChild<TSClass_SLQLSettingParams>(2); }

void TSClass_SLQLSetting::AppendRequestText(int n, const TLinkValueTranslate& translate, String& request) const {
  request += u"&QLConfig" + IntToStr(int64_t(n)) + u"=" + IntToStr(int64_t(QVClassID()));
  if (const TSClass_SLQLSettingParams* params = QVCParams()) params->AppendRequestText(translate, request);
}

void TSClass_SLQLSettings::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SLQLSetting>();
}

void TSClass_SLQLSettings::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SLQLSetting::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.MinItemCount = 0;
}

String TSClass_SLQLSettings::GetUserClassName() const { return GetMessage(3512); }

TSClass_SLQLSetting* TSClass_SLQLSettings::Item(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SLQLSetting>() : nullptr;
}

TSClass_SLQLSetting* TSClass_SLQLSettings::AddSetting(uint16_t ClassID) {
  auto* item = static_cast<TSClass_SLQLSetting*>(AddClassToCollection(TSClass_SLQLSetting::StaticClassInfo()));
  item->SetQVClassID(ClassID);
  return item;
}

void TSClass_SLQLSettings::AppendRequestText(const TLinkValueTranslate& translate, String& request) const {
  // n counts only entries that yield a setting: if the second of three gives null, the others
  // become QLConfig1 and QLConfig2.
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SLQLSetting* s = Item(i)) s->AppendRequestText(++n, translate, request);
}

}  // namespace stavix
