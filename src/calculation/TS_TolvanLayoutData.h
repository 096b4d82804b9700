// The execution data that layouts draw: before a calculation execution is
// drawn, its location object gets run-time general-data fields for the
// execution, its analyses, its first ground mass and first foundation, and
// run-time tables of the ground units and the foundation sections. Nothing
// here is saved.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StavixObject;

// Prepares the enclosing location object of the execution (class data of a
// G1GRANLY or G1GRPANL object) for drawing; nothing without one. The
// execution's SObjectClassData_PrepareForGraphic calls this.
void TolvanPrepareExecutionForGraphic(TS_Stavix& execution);

// "dd.mm.yyyy hh:nn:ss" of a date-time (days since 1899-12-30).
String TolvanKernelRunText(double dateTime);

}  // namespace stavix
