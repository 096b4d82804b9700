#pragma once
// The graphic document: a layout (.SLO) or graphic file (.SGF) with its pages,
// layers and elements.

namespace stavix {

class TSClass_Graphic;

}  // namespace stavix
