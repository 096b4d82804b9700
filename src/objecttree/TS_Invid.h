// An inventory identifier taken apart: project id (characters 1 to 6),
// location number (7 to 10), inventory type (11 to 13) and counter (14 to
// 16), with the SQL condition that selects its location.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Invid : public TS_Stavix {
  STAVIX_CLASS(TSClass_Invid, TS_Stavix)
 public:
  void InitProperties() override;

  // property 1: the identifier
  String Invid() const { return GetPVString(1); }
  void SetInvid(const String& v) { SetPVString(1, v); }

  // Characters 1 to 6 (fewer for a shorter identifier).
  String PrjId() const;
  // Characters 11 to 13 of a 16-character identifier; else empty.
  String InvTyp() const;
  // Characters 7 to 10 as a number; -1 when the identifier is shorter than
  // 10 characters or they are no number.
  int32_t Locid() const;
  // Characters 14 to 17 as a number; a counter that is no number raises
  // the conversion error.
  int32_t Nr() const;
  // A negative value changes nothing; else characters 1 to 13 followed by
  // the value with at least three digits.
  void SetNr(int32_t value);
  // PRJ_ID = '<project id>' AND LOCID = <location number>, quotes inside
  // the project id doubled so that an identifier from outside cannot end the
  // text literal and add SQL of its own. Callers that can bind values use
  // PrjId and Locid as parameters instead.
  String GetClauselPrjIDLocId() const;
  // Exact comparisons (letter case counts).
  bool HasSameInvid(const String& other) const { return Invid() == other; }
  bool HasSameInvTyp(const String& invTyp) const { return InvTyp() == invTyp; }
};

}  // namespace stavix
