/*
 * Answers questions about project definitions held in memory: which kind a definition is, by
 * comparing its descriptor with the kind constants ignoring case, and which definition of a list
 * fits an id, a kind or the descriptor of a default query. The list lookups walk the collection in
 * order and return at the first match, so the order of the list decides between duplicates. The
 * two default query lookups build on the kind tests and look into the definition's loaded object.
 */
#include "projectstore/PJO_PrjDefs.h"

#include "database/SDO_CORE.h"
#include "model/TS_SQQuery.h"

namespace stavix {

void TPJO_PrjDefObj::SetObjOwner(const TSDODatabase& database) {
  const String owner = database.SDO_GetObjOwner();
  if (owner.empty()) return;
  Obj_Owner = UpperCaseAscii(owner);
  Obj_System = SameText(owner, database.SysQueryOwner());
}

bool TPJO_PrjDefObj::IsDBLocQueryOrGroup() const { return IsLocQuery() || IsDBLocGroup(); }
// Takes both group kinds; the tests with DB in their name leave the ex-group kind out.
bool TPJO_PrjDefObj::IsLocGroup() const { return IsDBLocGroup() || SameText(Obj_Desc, kPrjDefLocExGroup); }
bool TPJO_PrjDefObj::IsDBLocGroup() const { return SameText(Obj_Desc, kPrjDefLocGroup); }
bool TPJO_PrjDefObj::IsLocQuery() const { return SameText(Obj_Desc, kPrjDefLocQuery); }
bool TPJO_PrjDefObj::IsDBMesQueryOrGroup() const { return IsMesQuery() || IsDBMesGroup(); }
bool TPJO_PrjDefObj::IsMesGroup() const { return IsDBMesGroup() || SameText(Obj_Desc, kPrjDefMesExGroup); }
bool TPJO_PrjDefObj::IsDBMesGroup() const { return SameText(Obj_Desc, kPrjDefMesGroup); }
bool TPJO_PrjDefObj::IsMesQuery() const { return SameText(Obj_Desc, kPrjDefMesQuery); }
bool TPJO_PrjDefObj::IsZODIProjektQuery() const { return SameText(Obj_EnhDesc, kPrjDefZODIProjectQuery); }

TPJO_PrjDefObj* TPJO_PrjDefs::GetDefObjByIdent(int32_t ident, StringView enhDesc) const {
  for (TPJO_PrjDefObj* d : *this)
    if (d->Obj_Ident == ident && (ident != -1 || SameText(d->Obj_EnhDesc, enhDesc))) return d;
  return nullptr;
}

bool TPJO_PrjDefs::HasObjects(StringView kind) const {
  for (TPJO_PrjDefObj* d : *this)
    if (SameText(d->Obj_Desc, kind)) return true;
  return false;
}

// Gives null when no object is loaded or when it is no query header; both lookups below then pass
// over the definition.
static const TSClass_SQQueryHeader* PrjDefQuery(const TPJO_PrjDefObj& d) {
  return dynamic_cast<const TSClass_SQQueryHeader*>(d.Obj_TSData.get());
}

TPJO_PrjDefObj* TPJO_PrjDefs::QUERREL_HasObjectTypeQuery(StringView objectType) const {
  for (TPJO_PrjDefObj* d : *this)
    if (d->Obj_Ident == -1 && d->IsLocQuery())
      if (const auto* q = PrjDefQuery(*d); q && SameText(q->ObjectDescriptor, objectType)) return d;
  return nullptr;
}

TPJO_PrjDefObj* TPJO_PrjDefs::QUERREL_HasInvTypeQuery(StringView invType) const {
  for (TPJO_PrjDefObj* d : *this)
    if (d->Obj_Ident == -1 && d->IsMesQuery())
      if (const auto* q = PrjDefQuery(*d); q && q->ObjectDescriptor == invType) return d;
  return nullptr;
}

}  // namespace stavix
