// The converters of the previous file generation that the loaders of the
// lower areas call when they meet such a stream. The legacy area registers
// them at start-up; every hook that is unset gives the answer stated beside it.
#pragma once

#include <functional>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;

struct TLegacyConversionHooks {
  // The inventory definition of the previous generation (its stream at the
  // header), with the data-type options and comparison lists beside its file,
  // into a measurement description. Unset: the file is refused with 1627.
  std::function<void(TStream& s, TS_Stavix& description)> ConvertMeasurementDescription;
  // A stored object query (record tree read from the stream) into a query.
  // Unset: the stream is refused with 1631 and its version.
  std::function<void(TSObject& legacy, TS_Stavix& query)> ConvertObjectQuery;
  // A layer query of major version 7 or below into a layer query.
  // Unset: the stream is refused with 1631 and its version.
  std::function<void(TSObject& legacy, TS_Stavix& layerQuery)> ConvertLayerQuery;
  // A location object into a location object (without run-time preparation).
  // Unset: the stream is refused with the location object's format message.
  std::function<void(TSObject& legacy, TS_Stavix& location)> ConvertLocationObject;
  // A project's document tree into its document structure; false when the
  // stream is of the current generation (the caller reads it itself).
  // Unset: false.
  std::function<bool(TStream& s, TS_Stavix& structure)> ConvertDocumentTree;
  // Whether the exchange-format filters read at start-up hold a SEP filter
  // for the object-type descriptor. Unset: false.
  std::function<bool(StringView descriptor)> HasSEPFilter;
  // A user palette of the previous generation (record tree read from the
  // stream) into a user palette. Unset: the file is refused with 1631.
  std::function<void(TSObject& legacy, TS_Stavix& palette)> ConvertUserPalette;
};

// The process-wide hooks (set at start-up, only read afterwards).
TLegacyConversionHooks& LegacyConversionHooks();

// Reads the record tree that starts at the stream's position (its type id and
// identity first) in text mode 0 and hands it to the converter; the tree is
// freed afterwards and the text mode is 3 again on every path. A missing
// record raises 1631.
void ConvertLegacyRecord(TStream& s, TS_Stavix& target,
                         const std::function<void(TSObject& legacy, TS_Stavix& target)>& convert);

}  // namespace stavix
