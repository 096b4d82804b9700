// Loading one record tree of the previous generation from a file, and the
// registration routines of the record families' stream type ids.
#pragma once

#include <cstdint>
#include <memory>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

namespace stavix {
namespace SL3_SClasses {

// Loads the single legacy record tree of a file and returns it (the caller
// owns it). A missing file raises 1626; a foreign identity or a file shorter
// than its identity plus six bytes 1633, a newer version 1627, both with 1629
// (the file name) added; a failed read gets `readErrorMessage` added; every
// failure finally gets 1686 (the file name). The load runs in a load context
// of its own unless the caller installed one (LegacyLoadScope); the text mode
// is the caller's (TextModeScope), 3 again afterwards on every path.
std::unique_ptr<TSObject> LoadSObjectFromFile(const TSTMIdf& identity, const String& fileName,
                                              uint16_t readErrorMessage);

// The registration routines, one per family; each registers its classes with
// RegisterStreamClass. AddLegacyStreamRegistrations hands those of the
// non-graphic families to AddLegacyStreamClassRegistration (run once at
// start-up by RegisterLegacyStreamClasses).
void RegisterCollectionStreamClasses();       // 50
void RegisterObjectTypeStreamClasses();       // 2070, 2071, 2076, 2080, 2081, 2084
void RegisterLocationStreamClasses();         // 2000-2003
void RegisterFilterStreamClasses();           // 2004-2008, 2073, 2082, 2083, 2085, 2086
void RegisterValidatorStreamClasses();        // 1554-1558
void RegisterMaskStreamClasses();             // 2020-2022
void RegisterDictionaryStreamClasses();       // 2040-2051, 2053-2057
void RegisterInventoryStreamClasses();        // 2100-2104, 2118
void RegisterInventoryOptionStreamClasses();  // 2120-2134, 2150
void RegisterCompListStreamClasses();         // 2105-2109
void RegisterObjectQueryStreamClasses();      // 3600-3606, 3614
void RegisterLayerQueryStreamClasses();       // 3607-3613, 3615-3623, 3626, 3627
void RegisterDocumentTreeStreamClasses();     // 2092-2094
// The graphic families (signs and symbols; graphics, layouts, scenes, charts,
// palettes) are defined with their records.
void RegisterSymbolStreamClasses();   // 1600-1607
void RegisterGraphicStreamClasses();  // 71, 1559, 1608-1616, 3000-3110, 3500-3556

void AddLegacyStreamRegistrations();

}  // namespace SL3_SClasses
}  // namespace stavix
