// Data-sequence parameters of a location object: name lists, parameter
// trees, curves built from samples, head data and layers, summary tables
// joining sequences by depth, and sequences computed from formulas.
#include "objects/TS_StavixObject.h"

namespace stavix {}  // namespace stavix
