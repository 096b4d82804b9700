#include "maps/TS_DistanceRuler.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/TS_SignOutLine.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SectionLayerInfo, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionLayerInfos, TS_Stavix)

void AddDistanceRulerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_SectionLayerInfo::StaticClassInfo(), &TSClass_SectionLayerInfos::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- grid-layer infos

void TSClass_SectionLayerInfo::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_SignOutLine>(2);
}

void TSClass_SectionLayerInfo::SetUserClassName(const String& name) {
  SetSectionLayername(name.empty() ? GetMessage(1042) : name);
}

TSClass_SignOutLine* TSClass_SectionLayerInfo::SignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }

void TSClass_SectionLayerInfos::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionLayerInfo>();
}

void TSClass_SectionLayerInfos::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_SectionLayerInfo::StaticClassInfo();
  options.PropsMsg = 0;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_SectionLayerInfos::GetUserClassName() const { return GetMessage(3908); }

TSClass_SectionLayerInfo* TSClass_SectionLayerInfos::SectionLayerInfo() const {
  return GetChild<TSClass_SectionLayerInfo>(1);
}

TSClass_SectionLayerInfo* TSClass_SectionLayerInfos::Info(int index) const {
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_SectionLayerInfo>() : nullptr;
}

// ----------------------------------------------------------------------------- the ruler's pieces

TRulerPieces RulerPieces(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide, int32_t LineHeight,
                         const String& Caption, const std::vector<TRulerEntry>& Entries, bool BetweenObjects) {
  TRulerPieces pieces;
  pieces.XPos = XPos;
  pieces.YPos = YPos;
  pieces.XWide = XWide;
  pieces.YWide = YWide;
  // Positions and sizes come from stored elements: sums stay in 64 bits and
  // are saturated back.
  auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int32_t y = clamp(int64_t(YPos) + (int64_t(YWide) - LineHeight) / 2);
  pieces.Texts.push_back({clamp(int64_t(XPos) + 10), y, Caption, false});
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TRulerEntry& e = Entries[i];
    if (!e.ObjectText.empty()) {
      int64_t x = e.ObjectPosition;
      if (BetweenObjects && i + 1 < Entries.size())
        x += (int64_t(Entries[i + 1].ObjectPosition) - e.ObjectPosition) / 2;
      pieces.Texts.push_back({clamp(x), y, e.ObjectText, true});
    }
    if (BetweenObjects) pieces.Lines.push_back({e.ObjectPosition, YPos, YWide});
  }
  return pieces;
}

}  // namespace stavix
