/*
 * Checks object identifiers character by character and reads or builds them by fixed positions.
 */
#include "queries/SQObjectID.h"

#include "core/EStavixError.h"
#include "core/Ext_Str.h"

namespace stavix {

bool SQ_IsObjectIDChar(char16_t c) {
  if (c < 0x21 || c > 0x7E) return false;
  switch (c) {
    case u'\'':
    case u'"':
    case u'`':
    case u'%':
    case u'_':
    case u'$':
      return false;
    default:
      return true;
  }
}

bool SQ_IsValidObjectID(StringView id) {
  if (id.size() != kSQObjectIDLength) return false;
  for (char16_t c : id)
    if (!SQ_IsObjectIDChar(c)) return false;
  return true;
}

void SQ_CheckObjectID(StringView id) {
  if (!SQ_IsValidObjectID(id)) throw EStavixError::CreateResFmt(kSQMsgInvalidObjectID, {String(id)});
}

// The length is tested first because substr throws when its start lies beyond the end.
bool SQ_ObjectIDIsLocation(StringView id) { return id.size() == kSQObjectIDLength && id.substr(13, 3) == u"000"; }

bool SQ_ObjectIDHasAnyInvType(StringView id) {
  return id.size() == kSQObjectIDLength && id.substr(10, 3) == u"???";
}

String SQ_ObjectIDLikePattern(StringView id) {
  String pattern(id);
  if (SQ_ObjectIDHasAnyInvType(id)) pattern.replace(10, 3, u"___");
  return pattern;
}

String SQ_LocationObjectID(StringView projectID, int32_t locationID) {
  return String(projectID) + Ext_Str::IntToStrZeroPad(locationID, 4) + u"???000";
}

}  // namespace stavix
