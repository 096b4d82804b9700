// Helpers shared by the editing, validation and value passes of tables.
#pragma once

#include "model/TS_FieldDef.h"

namespace stavix {

// The validation options of a field; a field whose options were never
// prepared reads as one without options (no validation type, no limits).
const TSClass_FieldValidate& FieldValidateOf(const TSClass_FieldDef& fd);

}  // namespace stavix
