// The demo's layer description for the DIN 4022 sheet: a layer table of its
// own beside BHLAYERS (whose texts and SEP exchange stay as they are), marked
// as the table the sheet prints, holding the fields the sheet reads through
// its text macros: the soil's name and its supplement, its condition by the
// drilled material and by the drilling, its colour, its usual and geological
// name, its group, its lime content and a remark, each layer's values
// following its soil.
#pragma once

#include <cstdint>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_DictionaryRegistration;
class TSClass_ObjectTypeDefinitions;
class TSClass_StavixObject;

// The dictionary of the lime content: its codes carry the code-group option
// that the object-type variable KALK selects, and their norm texts are the
// marks of column i) ("0", "+", "++").
inline constexpr const char16_t* kDemoLimeDictionary = u"LIME";
inline constexpr int kDemoLimeCodeGroup = 7;

// Writes the lime dictionary into the system library and registers it.
void AddDemoLimeDictionary(TSClass_DictionaryRegistration& registration, const String& syslib);
// The layer table the sheet prints.
inline constexpr const char16_t* kDemoDIN4022Table = u"BHDINLAY";

// Adds the table to the borehole type, marked as the DIN 4022 form, and
// gives the type the variable KALK (the special text of the lime codes).
void AddDemoDIN4022Table(TSClass_ObjectTypeDefinitions& defs);
// Appends layer number k (its bottom at 2k m) of the soil code (S, G, U, T)
// and the colour code (br, gr, ye) to the borehole's DIN 4022 table.
void AddDemoDIN4022Layer(TSClass_StavixObject& borehole, int32_t k, const String& soil, const String& colour);

// The texts of a sand layer, which the service's end-to-end test reads back.
inline constexpr const char16_t* kDemoDIN4022SandName = u"Sand, schwach kiesig";
inline constexpr const char16_t* kDemoDIN4022SandStrat = u"Quart\u00e4r";

}  // namespace stavix
