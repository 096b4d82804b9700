// Removed at merge: the project definitions provide these.
#include "projectstore/PJO_Database.h"

namespace stavix {

void TPJO_Database::PRJDEF_LoadInfo(const String&, const TSDO_SQLCondition&, bool, TPJO_PrjDefs&) {}

TPJO_PrjDefObj* TPJO_Database::PRJDEF_CreateObjectTypeQuery(TPJO_PrjDefs&, const String&) { return nullptr; }

void TPJO_Database::PRJDEF_CreateInvTypeQueriesForObjectType(TPJO_PrjDefs&, const String&) {}

}  // namespace stavix
