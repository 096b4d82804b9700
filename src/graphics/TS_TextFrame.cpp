/*
 * Sets up a text frame's two lines and four margins in numbered slots, which the accessors read
 * and write by the same numbers. A default is written when the Init call for its slot returns
 * true.
 */
#include "graphics/TS_TextFrame.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TextFrame, TS_Stavix)

void AddTextFrameClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The line class goes first because the frame creates two children of it.
    AddLineClasses();
    AddImplementedClass(TSClass_TextFrame::StaticClassInfo());
  });
}

void TSClass_TextFrame::InitProperties() {
  inherited::InitProperties();
  // both lines start as none
  if (InitStavixClass<TSClass_Line>(1)) TextLine()->SetStyle(0);
  if (InitStavixClass<TSClass_Line>(2)) TextBorder()->SetStyle(0);
  if (InitProperty<TS_PropertyWord16>(3)) SetTopMargin(0);
  if (InitProperty<TS_PropertyWord16>(4)) SetBottomMargin(0);
  if (InitProperty<TS_PropertyWord16>(5)) SetLeftMargin(0);
  if (InitProperty<TS_PropertyWord16>(6)) SetRightMargin(0);
}

String TSClass_TextFrame::GetUserClassName() const { return GetMessage(1030); }

// The arguments run left, top, right, bottom, while the slots run top, bottom, left, right.
void TSClass_TextFrame::SetMargins(uint16_t Left, uint16_t Top, uint16_t Right, uint16_t Bottom) {
  SetLeftMargin(Left);
  SetTopMargin(Top);
  SetRightMargin(Right);
  SetBottomMargin(Bottom);
}

}  // namespace stavix
