// The model's hooks that the formula evaluator and the record conditions
// answer: a formula's numeric value and the record condition of a table
// selection.
#pragma once

namespace stavix {

void RegisterDictionaryFormulaServices();

}  // namespace stavix
