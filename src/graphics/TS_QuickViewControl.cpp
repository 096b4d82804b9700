#include "graphics/TS_QuickViewControl.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Elementar, TS_Stavix)

}  // namespace stavix
