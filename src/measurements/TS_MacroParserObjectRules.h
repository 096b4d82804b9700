// Lets the location objects run the plausibilities and formulas of a system
// structure on a record through a macro parser of their own.
#pragma once

namespace stavix {

// Registers the record-rule answers of StavixObjectServices(); runs once.
void RegisterMacroParserObjectServices();

}  // namespace stavix
