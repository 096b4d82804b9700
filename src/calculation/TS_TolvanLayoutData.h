// The execution data that layouts draw: before a calculation execution is
// drawn, its location object gets run-time general-data fields for the
// execution, its analyses, its first ground mass and first foundation, and
// run-time tables of the ground units and the foundation sections. Nothing
// here is saved.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StavixObject;
class TSClass_TolvanO_AnalyseExecute;
class TSClass_TolvanO_GroundMass;
class TSClass_TolvanO_Foundation;

// One run-time general-data field with its content.
struct TTolvanLayoutField {
  String Name, LongName;
  String Type = u"C";
  uint8_t Length = 254, Decimals = 0;
  String Value;
};

// The general-data fields of an execution, in the order of creation; the
// ground mass and the foundation may be none.
std::vector<TTolvanLayoutField> TolvanExecutionLayoutFields(const TSClass_TolvanO_AnalyseExecute& execution,
                                                            const TSClass_TolvanO_GroundMass* groundMass,
                                                            const TSClass_TolvanO_Foundation* foundation);

// The field and long-name prefixes of the section sets of a foundation with
// that many sections: the first ten numbered from 01, then the last set.
struct TTolvanSectionPrefix {
  int SetIndex;  // 0-based
  String FieldPrefix, LongPrefix;
};
std::vector<TTolvanSectionPrefix> TolvanSectionPrefixes(int sectionCount);

// Prepares the enclosing location object of the execution (class data of a
// G1GRANLY or G1GRPANL object) for drawing; nothing without one. The
// execution's SObjectClassData_PrepareForGraphic calls this. The ground
// mass and foundation are read from the object's project.
void TolvanPrepareExecutionForGraphic(TSClass_TolvanO_AnalyseExecute& execution);
// The same with the first ground mass and foundation given (none: left out).
void TolvanPrepareExecutionForGraphic(TSClass_TolvanO_AnalyseExecute& execution, TSClass_StavixObject& object,
                                      TSClass_TolvanO_GroundMass* groundMass, TSClass_TolvanO_Foundation* foundation);

// "dd.mm.yyyy hh:nn:ss" of a date-time (days since 1899-12-30).
String TolvanKernelRunText(double dateTime);

}  // namespace stavix
