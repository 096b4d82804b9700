// The measurement samples of the demo project: five samples of demo
// borehole 1, taken over depth ranges and measured with the water analysis
// W01, written through the project's measurement writers.
#pragma once

#include <cstdint>

#include "core/TS_String.h"

namespace stavix {

class TPJO_Database;
class TSClass_DictionaryRegistration;
class TSClass_TableStructure;
class TSClass_Table;

// The version of the demo the generator writes; raised whenever it writes
// more, so that an older demo is written anew.
inline constexpr int kDemoDataVersion = 38;
inline constexpr int kDemoSampleCount = 5;

// The inventory id of demo sample serial (1 to 5) of the location.
String DemoSampleINVID(const String& projectID, int32_t locationID, int serial);
// The dictionary of the sample kinds: the kind field of the sample register
// names it and draws with its signs, so that the samples column, its legend
// and the DIN 4022 sheet's column "Art" show the kind.
inline constexpr const char16_t* kDemoSampleKindDictionary = u"SAMPLEKD";
inline constexpr const char16_t* kDemoWaterSampleKind = u"W";
inline constexpr const char16_t* kDemoWaterSampleText = u"Water sample";
void AddDemoSampleKindDictionary(TSClass_DictionaryRegistration& registration, const String& syslib);
// Makes the field SAMPLEKIND of the sample register the first sign field,
// coded by the sample-kind dictionary.
void DemoSampleKindDrawnWithSigns(TSClass_TableStructure& samples);
// The depth range of sample serial (1 to 5), e.g. "3.20-4.00 m", which the
// log's samples column writes beside it.
String DemoSampleDepthRange(int serial);
// Appends the register rows of the five samples (inventory id, top and
// bottom depth, the serial as the sample's number, its kind) to the sample
// table of the location.
void AddDemoSampleRegisterRows(TSClass_Table& samples, const String& projectID, int32_t locationID);
// Adds W01 of the system library's description in syslib to the project
// database and writes the five samples of the location.
void WriteDemoSamples(TPJO_Database& db, const String& syslib, const String& projectID, int32_t locationID);

}  // namespace stavix
