// The well of demo borehole 1: its borehole section, a gravel-pack backfill, a pipe string
// with one filter, and two water levels in its head data.
#pragma once

#include <cstdint>

#include "DemoSigns.h"
#include "core/TS_String.h"

namespace stavix {

class TSClass_Dictionary;
class TSClass_DictionaryRegistration;
class TSClass_StavixObject;

// The pipe-code dictionary: a plain pipe and a filter pipe, the filter pipe
// a measuring-point code drawn with a fill of its own, a protective pipe, a
// sump cap and a water level. Their graphic types: pipes with walls (1),
// two lines (2), a groundwater mark (4) and a trapezoid (5); the texts of
// the pipes lead to their walls, that of the water level to its mark.
inline constexpr const char16_t* kDemoPipeDictionary = u"PIPECODE";
inline constexpr const char16_t* kDemoFilterCode = u"fir";
inline constexpr const char16_t* kDemoProtectiveCode = u"sp";
inline constexpr const char16_t* kDemoSumpCode = u"sk";
inline constexpr const char16_t* kDemoWaterLevelCode = u"wl";
// The wall thickness of the plain pipe (mm) and the depth of the water level
// in it (m): the level the water rose to after it was struck at 3.20 m, the
// one a well shows.
inline constexpr const char16_t* kDemoCasingWall = u"8.0";
inline constexpr const char16_t* kDemoWellWaterLevel = u"2.75";
// The type text of the backfill, in the language of the well's other texts.
inline constexpr const char16_t* kDemoGravelPack = u"Gravel pack";
inline constexpr const char16_t* kDemoFilterName = u"FILTER1";
inline constexpr uint16_t kDemoSignFilter = kDemoSignFilterScreen;
inline constexpr uint32_t kDemoFilterBackColor = 0xFFCC99;  // light blue (BGR)
void GivePipeCodeSigns(TSClass_Dictionary& pipes);

// The backfill-code dictionary of the backfill table's codes: the gravel
// pack (the code the location object writes for it) fills the annulus
// around the pipes with the gravel sign.
inline constexpr const char16_t* kDemoBackfillDictionary = u"FILLCODE";
inline constexpr const char16_t* kDemoGravelPackCode = u"fik";
// Writes it into the system library folder (ending with a delimiter) and registers it.
void AddDemoBackfillDictionary(TSClass_DictionaryRegistration& registration, const String& syslib);

// Fills the well tables of the object (borehole 1 of the demo): a section
// 0-8 m of 300 mm, a backfill 0-8 m, a pipe string of a plain pipe 0-5 m
// with 8 mm walls, a filter pipe 5-7 m (its filter record named FILTER1) and
// a sump cap below it, a protective pipe 0-1 m around it and the water level
// 2.75 m in it, and the head levels GWSTART 3.20 (kind 1) and GWEND 2.75
// (kind 2).
void FillDemoWell(TSClass_StavixObject& borehole);
// The inventory id the filter of the last well filled got.
String DemoFilterINVID();

}  // namespace stavix
