// The 16-character object identifier of a location or measurement point:
// project id (characters 1-6), location number as four digits (7-10),
// inventory type (11-13) and a three-digit serial (14-16). A location's own
// identifier ends in "000"; "???" in place of the inventory type stands for
// any inventory type ("???000": a location whose type is not known yet).
//
// Every identifier that reaches a query from outside (a request, a frame, a
// template object, the $INVID$, $PRJID$ and $LOCID$ placeholders) passes
// SQ_CheckObjectID before it is used, and is then bound as a value.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

inline constexpr size_t kSQObjectIDLength = 16;
// "%s is not a valid Object-ID."
inline constexpr uint16_t kSQMsgInvalidObjectID = 5931;

// A character an object identifier may hold: printable ASCII without quotes
// (' " `), "%", "_", "$" and control characters, so that an identifier can
// neither end a literal, act as a LIKE wildcard nor form a placeholder.
bool SQ_IsObjectIDChar(char16_t c);
// Exactly 16 characters, each of the safe set.
bool SQ_IsValidObjectID(StringView id);
// Raises 5931 with the identifier when it is not valid.
void SQ_CheckObjectID(StringView id);

// The parts of an identifier (the caller has validated it).
inline StringView SQ_ObjectIDProject(StringView id) { return id.substr(0, 6); }
inline StringView SQ_ObjectIDLocation(StringView id) { return id.substr(6, 4); }
inline StringView SQ_ObjectIDInvType(StringView id) { return id.substr(10, 3); }
inline StringView SQ_ObjectIDSerial(StringView id) { return id.substr(13, 3); }
// The serial is "000": the identifier names a location.
bool SQ_ObjectIDIsLocation(StringView id);
// The inventory type is "???": any inventory type.
bool SQ_ObjectIDHasAnyInvType(StringView id);
// The identifier as a LIKE pattern: "???" in place of the inventory type
// becomes three single-character wildcards; a validated identifier holds
// no other wildcard.
String SQ_ObjectIDLikePattern(StringView id);
// The location identifier of the project and number: PRJID, the number as
// four digits with leading zeros, "???000".
String SQ_LocationObjectID(StringView projectID, int32_t locationID);

}  // namespace stavix
