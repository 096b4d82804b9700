#include "graphics/TS_QuickViewControl.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Elementar, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TextSelElement, TSClass_QVC_Elementar)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_PrintPageStartNumber, TSClass_QVC_Elementar)

void AddTextQuickViewControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls : {&TSClass_QVC_Elementar::StaticClassInfo(),
                                    &TSClass_QVC_TextSelElement::StaticClassInfo(),
                                    &TSClass_QVC_PrintPageStartNumber::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- base

void TSClass_QVC_Elementar::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  StateIndex = 0;
}

void TSClass_QVC_Elementar::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  info = TTS_ClipboardInfo{};
}

TS_Stavix* TSClass_QVC_Elementar::GetFrameInfoHandler() const {
  // The layout's offered classes, which own the controls, answer the search.
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* finder = dynamic_cast<IQuickViewHandlerFinder*>(p))
      return finder->QView_GetQVClassHandler(const_cast<TSClass_QVC_Elementar*>(this));
  return nullptr;
}

// ----------------------------------------------------------------------------- content for text elements

void TSClass_QVC_TextSelElement::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
}

void TSClass_QVC_TextSelElement::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  Elementar = nullptr;
}

String TSClass_QVC_TextSelElement::GetUserClassName() const { return GetMessage(3622); }

bool TSClass_QVC_TextSelElement::RefersTo(const TSClass_GraphicElementar& Element) const {
  if (Elementar) return Elementar == &Element;
  const String name = ElementName();
  const TSClass_GraphicBasic* basic = Element.Basic();
  return !name.empty() && basic && SameText(basic->ElementName(), name);
}

// ----------------------------------------------------------------------------- page print number

void TSClass_QVC_PrintPageStartNumber::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord16>(1)) SetStartNumber(1);
}

String TSClass_QVC_PrintPageStartNumber::GetUserClassName() const { return GetMessage(3615); }

}  // namespace stavix
