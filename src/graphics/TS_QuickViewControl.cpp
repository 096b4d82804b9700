/*
 * Answers what quick-view controls show of themselves and holds the two controls that text
 * elements handle. The base's getters look up the object's class name in one constant table
 * through ControlInfo and fall back to a neutral value when there is no row. A control thus gets
 * its name, image, change notice and help context from a table row instead of overrides. The text
 * control also decides which element it refers to, by bound pointer first and by name otherwise.
 */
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
  // Repeated calls register nothing more, and a call from another thread during the first one
  // waits until the classes are registered.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls : {&TSClass_QVC_Elementar::StaticClassInfo(),
                                    &TSClass_QVC_TextSelElement::StaticClassInfo(),
                                    &TSClass_QVC_PrintPageStartNumber::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- base

namespace {

// What the controls show of themselves: the message of the shown name, the
// image index, the class change notice and the help context (0: none).
struct TQuickViewControlInfo {
  const char16_t* ClassName;
  uint16_t NameMsg;
  int32_t Image;
  uint16_t ChangeMsg;
  uint16_t HelpContext;
};

constexpr TQuickViewControlInfo kQuickViewControls[] = {
    {u"TSClass_QVC_ScaleParamsVerScale", 3573, 5, 206, 3653},
    {u"TSClass_QVC_ScaleParamsHorScale", 3239, 80, 206, 3656},
    {u"TSClass_QVC_MFrameStartElevation", 4241, 199, 203, 0},
    {u"TSClass_QVC_TextSelElement", 3622, 21, 202, 3663},
    {u"TSClass_QVC_PrintPageStartNumber", 3615, 58, 202, 3666},
    {u"TSClass_QVC_ListComparison", 6186, 131, 203, 3685},
    {u"TSClass_QVC_MesProgram", 6124, 390, 203, 8483},
    {u"TSClass_QVC_SelectionSelElement", 3663, 119, 203, 4276},
    {u"TSClass_QVC_TimeLineStartRelative", 3572, 139, 203, 3697},
    {u"TSClass_QVC_TimeLineAxisRange", 3397, 139, 203, 4335},
    {u"TSClass_QVC_TimeLineLeftAxisParam", 3607, 110, 203, 3701},
    {u"TSClass_QVC_TimeLineRightAxisParam", 3582, 110, 203, 3707},
    {u"TSClass_QVC_XAxisParam", 3914, 110, 203, 4329},
    {u"TSClass_QVC_YAxisParam", 3915, 110, 203, 4331},
    {u"TSClass_QVC_XAxisRange", 5846, 55, 203, 5268},
    {u"TSClass_QVC_YAxisRange", 5847, 52, 203, 5269},
    {u"TSClass_QVC_XAxisScale", 5503, 55, 203, 0},
    {u"TSClass_QVC_YAxisScale", 5504, 52, 203, 0},
    {u"TSClass_QVC_TimeLineYAxisScaleLeft", 5505, 52, 203, 8998},
    {u"TSClass_QVC_TimeLineYAxisScaleRight", 5506, 52, 203, 8999},
    {u"TSClass_QVC_TimeLineTimeAxisScale", 5507, 55, 203, 8992},
    {u"TSClass_QVC_TimeLine_Wizzard", 5713, 134, 203, 0},
    {u"TSClass_QVC_SiteplanScale", 1120, 185, 244, 0},
    {u"TSClass_QVC_Coordinates", 2753, 350, 321, 0},
    {u"TSClass_QVC_Layers", 1083, 11, 0, 8775},
};

// Takes the first row whose name equals the class name exactly, so a renamed class loses its row
// until the table follows. The pointer leads into the constant table and stays valid for the whole
// run. TSClass_QVC_Elementar itself has no row and gives nullptr.
const TQuickViewControlInfo* ControlInfo(const TS_ClassInfo& cls) {
  for (const TQuickViewControlInfo& info : kQuickViewControls)
    if (cls.Name == info.ClassName) return &info;
  return nullptr;
}

}  // namespace

// Without a row, or with help context 0 as for TSClass_QVC_SiteplanScale, the help ID is left as
// it was.
void TSClass_QVC_Elementar::InitHelpClassID() {
  const TQuickViewControlInfo* info = ControlInfo(ClassInfo());
  if (info && info->HelpContext) SetHelpClassID(info->HelpContext);
}

String TSClass_QVC_Elementar::GetUserClassName() const {
  const TQuickViewControlInfo* info = ControlInfo(ClassInfo());
  return info ? GetMessage(info->NameMsg) : String();
}

int32_t TSClass_QVC_Elementar::GetClassImageIndex() const {
  const TQuickViewControlInfo* info = ControlInfo(ClassInfo());
  return info ? info->Image : -1;
}

uint16_t TSClass_QVC_Elementar::GetClassChangeMsg() const {
  const TQuickViewControlInfo* info = ControlInfo(ClassInfo());
  return info ? info->ChangeMsg : 0;
}

void TSClass_QVC_Elementar::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  StateIndex = 0;
}

// Overwrites the caller's info with an empty one, so that nothing from an earlier use remains in
// it.
void TSClass_QVC_Elementar::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  info = TTS_ClipboardInfo{};
}

// The nearest ancestor that implements the finder has the last word: even a nullptr from it ends
// the search. The control itself is not asked, as the walk starts at its parent.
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

// Elementar is not a property. Cleared here, it leaves RefersTo to go by name until an element is
// bound.
void TSClass_QVC_TextSelElement::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  Elementar = nullptr;
}


// With Elementar bound, another element of the same name is no match. Unbound, the name "Title"
// matches an element "TITLE", while an empty name matches nothing, so unnamed elements are not
// picked up.
bool TSClass_QVC_TextSelElement::RefersTo(const TSClass_GraphicElementar& Element) const {
  if (Elementar) return Elementar == &Element;
  const String name = ElementName();
  const TSClass_GraphicBasic* basic = Element.Basic();
  return !name.empty() && basic && SameText(basic->ElementName(), name);
}

// ----------------------------------------------------------------------------- page print number

void TSClass_QVC_PrintPageStartNumber::InitProperties() {
  inherited::InitProperties();
  // The default 1 is set only when InitProperty returns true; otherwise the value is left alone.
  if (InitProperty<TS_PropertyWord16>(1)) SetStartNumber(1);
}


}  // namespace stavix
