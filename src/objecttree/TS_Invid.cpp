/*
 * Cuts an identifier by fixed character positions on each call; only the string is stored.
 * ABCDEF0012XYZ007 gives project ABCDEF, location 12, type XYZ and counter 7.
 */
#include "objecttree/TS_Invid.h"

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Invid, TS_Stavix)

void TSClass_Invid::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_Invid::PrjId() const { return Invid().substr(0, 6); }

String TSClass_Invid::InvTyp() const {
  const String id = Invid();
  return id.size() == 16 ? id.substr(10, 3) : String();
}

int32_t TSClass_Invid::Locid() const {
  const String id = Invid();
  if (id.size() < 10) return -1;
  int32_t value = 0;
  return Ext_Str::TryTextToInt(StringView(id).substr(6, 4), value) ? value : -1;
}

int32_t TSClass_Invid::Nr() const {
  const String id = Invid();
  // The size test keeps substr from starting beyond the end, which would throw a different error.
  const String counter = id.size() > 13 ? id.substr(13, 4) : String();
  int32_t value = 0;
  if (!Ext_Str::TryTextToInt(counter, value)) throw EConvertError(u"'" + counter + u"' is not a valid integer value");
  return value;
}

void TSClass_Invid::SetNr(int32_t value) {
  if (value < 0) return;
  // 7 is written as 007 and 1000 as 1000, which Nr reads back because it takes up to four
  // characters.
  SetInvid(Invid().substr(0, 13) + Ext_Str::IntToStrZeroPad(value, 3));
}

String TSClass_Invid::GetClauselPrjIDLocId() const {
  return u"PRJ_ID = '" + Ext_Str::ReplaceAll(PrjId(), u"'", u"''") + u"' AND LOCID = " + IntToStr(Locid());
}

}  // namespace stavix
