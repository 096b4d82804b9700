// A code dictionary as a table (codes, parameters and type parameters with
// one column per language) and the refresh of its codes from such a table.
#pragma once

#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_Table;
class TSClass_Dictionary;

// Fields CODE_INP, CODE_DB, CODE_OPT, one CODE_L<id> per language (the
// default language first) and, when not for editing and the dictionary has
// type parameters, CODE_TYP1 to 3; one row per code, parameter and type
// parameter, each row tagged with the object it shows.
void Dictionary_BuildTable(TSClass_Table& table, TSClass_Dictionary& dictionary, bool forDictionaryEdit);

// Makes the dictionary's codes equal to the codes of the table's records
// (field indexes given; -1: no such field). Raises 1737 for a record without
// long text and, unless sep3Raz, 1740 for a repeated code; input categories
// not among inputCategoriesCodes add 9319 to errors once each.
void Dictionary_RefreshCodes(const TSClass_Table& table, TSClass_Dictionary& dictionary, int codeTextIdx,
                             int longTextIdx, int normTextIdx, int categoriesIdx, uint32_t defaultCodeBaseOptions,
                             const String& inputCategoriesCodes, bool sep3Raz, std::vector<String>& errors);

}  // namespace stavix
