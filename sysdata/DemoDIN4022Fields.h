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
// The dictionary of the groundwater readings written into the layers of the
// sheet's table: codes of the groundwater symbol group, each a reading kind
// ("GWA" struck, "GWS" risen) followed by its depth in parentheses, as in
// "GWA(3.20)".
inline constexpr const char16_t* kDemoGroundwaterDictionary = u"GWCODES";
void AddDemoGroundwaterDictionary(TSClass_DictionaryRegistration& registration, const String& syslib);
// The layer table the sheet prints.
inline constexpr const char16_t* kDemoDIN4022Table = u"BHDINLAY";

// Adds the table to the borehole type, marked as the DIN 4022 form, and
// gives the type the variable KALK (the special text of the lime codes).
void AddDemoDIN4022Table(TSClass_ObjectTypeDefinitions& defs);
// Appends layer number k (its bottom at 2k m) of the soil code (S, G, U, T)
// and the colour code (br, gr, ye) to the borehole's DIN 4022 table.
void AddDemoDIN4022Layer(TSClass_StavixObject& borehole, int32_t k, const String& soil, const String& colour);

// Writes the groundwater levels of the borehole's head data (GWSTART struck,
// GWEND risen) as coded readings into the layers of its DIN 4022 table that
// hold their depths, where the sheet's remarks list them, and makes the sand
// and gravel layers below the higher of the two levels wet.
void AddDemoDIN4022Groundwater(TSClass_StavixObject& borehole);

// The texts of a sand layer, which the service's end-to-end test reads back.
inline constexpr const char16_t* kDemoDIN4022SandName = u"Sand, schwach kiesig";
inline constexpr const char16_t* kDemoDIN4022SandStrat = u"Quart\u00e4r";
// The moisture of a sand or gravel above the groundwater, and below it.
inline constexpr const char16_t* kDemoDIN4022Moist = u"erdfeucht";
inline constexpr const char16_t* kDemoDIN4022Wet = u"nass";

}  // namespace stavix
