// The input masks of ground types: the layout a ground-description
// configuration computes, built as a mask object.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

struct TUGLMaskLayout;
class TSClass_Mask;

// The mask of the layout: one page, its labels, headings and edit items.
StavixPtr<TSClass_Mask> BuildUGLInputMask(const TUGLMaskLayout& layout);
// Lets the configurations build their masks through BuildUGLInputMask.
void RegisterUGLInputMaskBuilder();

}  // namespace stavix
