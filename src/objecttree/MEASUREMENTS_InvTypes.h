// The inventory types of an object type for a measurement data entry,
// filled from the database's measurement description and object types.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

class TPJO_Database;
class TSClass_MESEditInvTypes;

// Appends one entry per named inventory type of the object type (each
// descriptor once, sorted ignoring letter case); a sample-based type (register
// type 3) is followed by one entry per named code type 1 to 20 of the
// dictionary of the first primary sign field of the object type's sample
// table (type 9). Nothing while the database is not open.
void MEASUREMENTS_GetInvTypes(TPJO_Database& db, const String& objectType, TSClass_MESEditInvTypes& list);

}  // namespace stavix
