#pragma once
// Recordings written as metafiles: an enhanced metafile (EMF) or a placeable
// Windows metafile (WMF), through libUEMF. Coordinates are the recording's
// device pixels at its resolution; the frame is the recording's frame.
// Pattern brushes are written as solid brushes of their first pixel's colour.
#include <string>

#include "core/StavixTypes.h"
#include "graphics/GfxRecording.h"

namespace stavix::gfx {

enum class MetafileKind : uint8_t { EMF, WMF };

// The file's bytes; a WMF with coordinates beyond 16 bits raises an error.
// A WMF's placeable box is the recording's frame at its resolution.
Bytes WriteMetafile(const TRecording& rec, MetafileKind kind);
// A placeable WMF of the given box (device pixels of the recording) at the
// given units per inch. Its records start with the anisotropic mapping and
// the box as window origin and extent, so that a reader maps exactly the box
// onto the picture's size in both directions.
Bytes WriteWindowsMetafile(const TRecording& rec, const TRect& box, int32_t unitsPerInch);
// Writes the file through a temporary file renamed into place.
void SaveMetafile(const TRecording& rec, MetafileKind kind, const std::string& path);

}  // namespace stavix::gfx
