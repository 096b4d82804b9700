#pragma once
// What a graphic document tells an attached editor: status changes
// (sent messages are handled at once, posted ones are queued in the document
// until the editor takes them) and the message boxes of editing operations.
#include <cstdint>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "graphics/SL_TC.h"

namespace stavix {

// The first parameter of an editor message.
enum TGraphicEditorCode : int32_t {
  gec_StatusText = 1,        // the status text changed
  gec_InsertEnded = 2,       // an insertion by pointer ended
  gec_Position = 3,          // position display: 0 none, 1 one element, 2 pointer, 3 several
  gec_PageCount = 4,         // the page count was recomputed
  gec_ShowActLayer = 5,      // show the active layer
  gec_SignPreview = 16,      // the sign preview or data changed (1)
  gec_ShowProperties = 25,   // show the properties of the selected element
  gec_ElementsChanged = 26,  // elements were moved or resized (1)
  gec_FollowLink = 30,       // follow a portal link
  gec_PageFitted = 34,       // the page was fitted to a section's or site plan's drawing
};

struct TGraphicEditorMessage {
  int32_t Code = 0;
  int32_t Param = 0;
  bool operator==(const TGraphicEditorMessage&) const = default;
};

class IGraphicEditorNotify {
 public:
  virtual ~IGraphicEditorNotify() = default;
  // A message the document sends or one of its posted messages delivered.
  virtual void EditorMessage(const TGraphicEditorMessage& Message) = 0;
  // A message box of an editing operation (caption and text).
  virtual void EditorShowMessage(const String& Caption, const String& Text) = 0;
};

// The process-wide editor options; constants with their defaults.
struct TGraphicEditorOptions {
  static constexpr bool SnapToElements = true;
  static constexpr bool ShowPointerPosition = true;
  static constexpr bool ShowPositionAligns = true;
  static constexpr uint32_t PositionAlignColor = 0xFF6060;  // red 0x60, green 0x60, blue 0xFF
  static constexpr int32_t SelectionHandleSize = 3;         // screen pixels
  static constexpr bool MetafilePictureClipboard = true;
};


}  // namespace stavix
