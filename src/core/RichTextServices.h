// A rich text worked on through its visible characters, so that replacing a
// text keeps the formatting around it. The converter belongs to the
// graphics area, which registers it at start-up; without it (tools and
// tests that do not load graphics) a rich text is worked on as it stands.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/StavixTypes.h"

namespace stavix {

class IRichTextDocument {
 public:
  virtual ~IRichTextDocument() = default;
  // The visible characters; paragraphs are separated by one CR.
  virtual const String& Text() const = 0;
  // Replaces `length` (at least 1) characters of Text() at `position` by
  // `replacement`, written in the format of the first replaced character.
  virtual void Replace(size_t position, size_t length, StringView replacement) = 0;
  // The document as rich text.
  virtual String RTFString() const = 0;
};

struct TRichTextServices {
  // Opens a rich text; set once at start-up, read afterwards.
  std::function<std::unique_ptr<IRichTextDocument>(StringView rtf)> Open;
};

inline TRichTextServices& RichTextServices() {
  static TRichTextServices services;
  return services;
}

}  // namespace stavix
