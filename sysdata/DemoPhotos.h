// The borehole photographs of the demo and the layouts that print them or
// the layer description: the describing document type whose description
// holds the depth calibration of a photograph, a generated core photograph
// of borehole 1, the layout "Photos" (the log with an image log beside it)
// and the DIN 4022 sheet layout "DIN4022".
#pragma once

#include "core/TS_String.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;
class TPJO_Database;

// The describing document type of the photographs and its description table.
inline constexpr const char16_t* kDemoPhotoType = u"BHPHOTO";
inline constexpr const char16_t* kDemoPhotoDescriptionTable = u"BHPHOTOD";
// The name of the core photograph of borehole 1, which the image log names.
inline constexpr const char16_t* kDemoPhotoName = u"Core photograph";

// Adds the photograph type with its description table (calibration fields).
void AddDemoPhotoTypes(TSClass_ObjectTypeDefinitions& defs);

// Registers the photograph type in the project database and stores the
// core photograph of borehole 1 (four bands, red, green, blue and yellow,
// calibrated to 0-8 m) in its documents.
void WriteDemoPhotos(TPJO_Database& db, TSClass_ObjectTypeDefinitions& defs, const String& projectID,
                     int32_t locationID);

// The layout "Photos": the log of BHLAYERS and an image log of the core
// photograph beside it.
void WritePhotosLayout(const String& fileName);
// The placeholder layout of the DIN 4022 layer-description sheet (A4 portrait).
void WriteDIN4022Layout(const String& fileName);

}  // namespace stavix
