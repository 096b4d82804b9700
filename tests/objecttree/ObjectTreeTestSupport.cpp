/*
 * Implements the class information of TestNode, with TSOM_Elementar as parent.
 */
#include "ObjectTreeTestSupport.h"

namespace stavix::somtest {
STAVIX_IMPLEMENT_CLASS(TestNode, TSOM_Elementar)
}  // namespace stavix::somtest
