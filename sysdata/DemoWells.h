// The well of demo borehole 1: its borehole section, backfill, a pipe string
// with one filter, and two water levels in its head data.
#pragma once

#include <cstdint>

#include "core/TS_String.h"

namespace stavix {

class TSClass_Dictionary;
class TSClass_StavixObject;

// The pipe-code dictionary: a plain pipe and a filter pipe, the filter pipe
// a measuring-point code drawn with a fill of its own.
inline constexpr const char16_t* kDemoPipeDictionary = u"PIPECODE";
inline constexpr const char16_t* kDemoFilterCode = u"fir";
inline constexpr const char16_t* kDemoFilterName = u"FILTER1";
inline constexpr uint16_t kDemoSignFilter = 102;
inline constexpr uint32_t kDemoFilterBackColor = 0xFFCC99;  // light blue (BGR)
void GivePipeCodeSigns(TSClass_Dictionary& pipes);

// Fills the well tables of the object (borehole 1 of the demo): a section
// 0-8 m of 300 mm, a backfill 0-8 m, a pipe string of a plain pipe 0-5 m
// and a filter pipe 5-7 m (its filter record named FILTER1), and the head
// levels GWSTART 3.20 (kind 1) and GWEND 2.75 (kind 2).
void FillDemoWell(TSClass_StavixObject& borehole);

}  // namespace stavix
