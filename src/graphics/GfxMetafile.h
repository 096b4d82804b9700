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
Bytes WriteMetafile(const TRecording& rec, MetafileKind kind);
// Writes the file through a temporary file renamed into place.
void SaveMetafile(const TRecording& rec, MetafileKind kind, const std::string& path);

}  // namespace stavix::gfx
