/*
 * Moves a sign's number and two colours between a small style record and the graphic sign's stored
 * tree of child objects and properties. Reading keeps a default wherever a part of the tree is
 * missing. Both writers go through helpers that create a child or property only where it is
 * absent, so writing into an existing sign reuses its parts.
 */
#include "queries/SVQ_GraphicSign.h"

#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "queries/SVQ_QueryParts.h"

namespace stavix {

namespace {

constexpr uint16_t kMergedSignClassId = 101;
constexpr uint16_t kSignColorsClassId = 102;
constexpr uint16_t kSingleSignClassId = 100;

// The value is touched only on success, which lets the reader share one variable between its three
// look-ups and keep a default on failure.
bool SignPropertyValue(const TS_Stavix* o, uint8_t ident, uint32_t& value) {
  if (!o) return false;
  const TS_Property* p = o->GetProperty(ident);
  if (!p) return false;
  value = uint32_t(p->GetVariantValue().AsInt64());
  return true;
}

// An existing child is handed back whatever its class; the class id matters only when the child
// has to be created.
TS_Stavix* SignPartNeeded(TS_Stavix& owner, uint8_t ident, uint16_t classId) {
  if (TS_Stavix* c = owner.GetChild(ident)) return c;
  owner.InitStavixClass(RequireStavixClass(classId), ident);
  return owner.GetChild(ident);
}

template <class P, class V>
void SetSignProperty(TS_Stavix& o, uint8_t ident, V value) {
  if (!o.GetProperty(ident)) o.InitProperty<P>(ident);
  // Going through a 64-bit integer keeps a 32-bit colour with its top bit set positive.
  o.GetProperty(ident)->SetVariantValue(Variant::FromInt64(int64_t(value)));
}

}  // namespace

TSVQ_SignStyle SVQ_ReadGraphicSign(const TS_Stavix* sign) {
  TSVQ_SignStyle style;
  if (!sign) return style;
  uint32_t v = 0;
  const TS_Stavix* defs = sign->GetChild(1);
  if (SignPropertyValue(defs ? defs->GetChild(3) : nullptr, 1, v)) style.SignNr = int32_t(v);
  const TS_Stavix* colors = sign->GetChild(2);
  if (SignPropertyValue(colors, 2, v)) style.BackColor = v;
  if (SignPropertyValue(colors, 3, v)) style.SignColor = v;
  return style;
}

void SVQ_WriteGraphicSign(TS_Stavix& sign, const TSVQ_SignStyle& style) {
  TS_Stavix* defs = SignPartNeeded(sign, 1, kMergedSignClassId);
  TS_Stavix* main1 = SignPartNeeded(*defs, 3, kSingleSignClassId);
  // The cast keeps the low 16 bits: 65535 is stored unchanged, 65537 would be stored as 1.
  SetSignProperty<TS_PropertyWord16>(*main1, 1, uint16_t(style.SignNr));
  TS_Stavix* colors = SignPartNeeded(sign, 2, kSignColorsClassId);
  SetSignProperty<TS_PropertyWord32>(*colors, 2, style.BackColor);
  SetSignProperty<TS_PropertyWord32>(*colors, 3, style.SignColor);
}

void SVQ_SetVectorSign(TS_Stavix& sign, const String& signTab, const TSVQ_SignStyle& style) {
  constexpr uint8_t kVectorSignType = 1;
  TS_Stavix* defs = SignPartNeeded(sign, 1, kMergedSignClassId);
  SetSignProperty<TS_PropertyByte>(*defs, 1, kVectorSignType);
  if (!defs->GetProperty(2)) defs->InitProperty<TS_PropertyString>(2);
  defs->GetProperty(2)->SetVariantValue(Variant::FromString(signTab));
  // main signs 1 to 4 and the line sign, then the four additional signs
  for (uint8_t ident = 3; ident <= 7; ++ident) {
    TS_Stavix* single = SignPartNeeded(*defs, ident, kSingleSignClassId);
    // Writing 0 to children 4 to 7 matters on a sign that is reused, because numbers left from its
    // former definition would otherwise remain.
    SetSignProperty<TS_PropertyWord16>(*single, 1, uint16_t(ident == 3 ? style.SignNr : 0));
    SetSignProperty<TS_PropertyByte>(*single, 2, uint8_t(1));
  }
  // Unlike the five signs above, these are plain number properties of the definition, not child
  // objects.
  for (uint8_t ident = 8; ident <= 11; ++ident) SetSignProperty<TS_PropertyWord16>(*defs, ident, uint16_t(0));
  TS_Stavix* colors = SignPartNeeded(sign, 2, kSignColorsClassId);
  SetSignProperty<TS_PropertyByte>(*colors, 1, uint8_t(1));
  SetSignProperty<TS_PropertyWord32>(*colors, 2, style.BackColor);
  SetSignProperty<TS_PropertyWord32>(*colors, 3, style.SignColor);
}

}  // namespace stavix
