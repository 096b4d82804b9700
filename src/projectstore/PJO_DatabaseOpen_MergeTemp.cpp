// Removed at merge: the project definitions and the document archive provide these.
#include "projectstore/PJO_Database.h"

namespace stavix {

void TPJO_Database::DOCUMENTS_Check(bool) {}

}  // namespace stavix
