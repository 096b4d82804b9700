#pragma once
// The rich-text converter: reads an RTF text into a document of characters
// with their formatting, gives back its plain text or its RTF, finds and
// replaces texts inside it keeping the formatting, reads text ranges and
// renders the formatted text into a rectangle.
//
// The document holds its paragraphs separated by one CR (positions of the
// find, replace and range operations count that CR as one character); the
// plain text separates them by CR LF. Malformed RTF gives what can be read:
// unknown control words and destinations are skipped. One converter holds
// one document and belongs to the thread that made it.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "graphics/GfxDeviceContext.h"

namespace stavix {

namespace gfx {
class RecordingDC;
}

// The formatting of one character (and, by Align, of its paragraph).
struct TRTFCharFormat {
  String Face = u"Arial";
  int32_t HalfPoints = 20;  // font size in half points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  gfx::TColor Color = 0;
  uint8_t CharSet = 0;
  uint8_t Align = 0;  // paragraph alignment: 0 left, 1 centre, 2 right
  bool operator==(const TRTFCharFormat&) const = default;
};

// Search options: a bit set.
enum TRTFSearchType : uint8_t { st_WholeWord = 1, st_MatchCase = 2 };
using TRTFSearchTypes = uint8_t;

class TStavixRTF {
 public:
  TStavixRTF() = default;

  // The document as RTF (pure ASCII: other characters as \u escapes).
  String RTFString() const;
  // Replaces the document; an empty string leaves it empty; a text that is
  // no RTF is taken as plain text.
  void SetRTFString(StringView value);
  // Paragraphs separated by CR LF.
  String PlainText() const;
  void SetPlainText(StringView value);

  // The position of the first match inside [StartPos, StartPos + Length), or -1.
  int32_t FindText(StringView SearchStr, int32_t StartPos, int32_t Length, TRTFSearchTypes Options) const;
  int32_t FindText(StringView SearchStr, int32_t StartPos, TRTFSearchTypes Options) const;
  // Replaces the match by ReplaceStr in the format of the match's first
  // character; answers its position, or the negative search result.
  int32_t ReplaceText(StringView SearchStr, StringView ReplaceStr, int32_t StartPos, int32_t Length,
                      TRTFSearchTypes Options);
  // Replaces every match, each search continuing after the inserted text.
  void ReplaceAll(StringView SearchStr, StringView ReplaceStr);
  // (0, -1): the whole text; StartPos < 0 or >= EndPos: empty.
  String GetTextRange(int32_t StartPos, int32_t EndPos) const;
  // The caret after the last replacement.
  int32_t SelStart() const { return selStart_; }

  // Lays the RTF out in ExtRect (tenths of a millimetre, left-top at 0, 0;
  // the units of DC's logical space): ExtRect's bottom becomes the bottom of
  // the used area (at most its height). With a target the text is drawn into
  // it as well. An empty RTF gives the empty rectangle.
  void PerformRender(gfx::DeviceContext& DC, StringView ARTFString, bool RenderTransparent,
                     gfx::DeviceContext* RenderTarget, TRect& ExtRect);

  // The document's characters and their formats (same length).
  const String& Text() const { return text_; }
  const std::vector<TRTFCharFormat>& Formats() const { return formats_; }

 private:
  void ReadRTF(StringView rtf);
  String text_;
  std::vector<TRTFCharFormat> formats_;
  TRTFCharFormat defaultFormat_;
  int32_t selStart_ = 0;
};

// The plain text of an RTF text; with RemoveLineFeeds paragraphs are
// separated by CR only.
String RTFToPlainText(StringView Value, bool RemoveLineFeeds);
// The RTF whose whole text is Text, in the format the document starts with.
String SetRTFPlainText(StringView Value, StringView Text);
// Whether a text is RTF (it starts with "{\rtf").
bool IsRTFText(StringView Value);

}  // namespace stavix
