#pragma once
// The page producer of web maps: it replaces the tags of a template text by
// the texts a tag handler gives for them, with name=value settings beside
// it for the handler to read. A tag has the form
//   <#TagName Name1=Value1 Name2="a value with blanks">
// (a name, then parameters; a value in double quotes may hold blanks and
// ">"). Every tag is replaced: by its replacement text, or by nothing. From
// a "<#" whose tag does not close (no ">", or an open quote) on, the text
// stays as it is.
//
// Template texts come from files: the scanner is linear in the text and
// refuses a text, a tag's parameter list or a produced content past the
// caps below.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

struct TStavixTagParam {
  String Name;
  String Value;
};

// Answers true and sets the replacement text for a tag it handles; a tag it
// does not handle (false) is replaced by nothing.
using TStavixTagHandler =
    std::function<bool(StringView tagName, const std::vector<TStavixTagParam>& params, String& replaceText)>;

class TStavixPageProducer {
 public:
  static constexpr size_t kMaxTemplateChars = size_t(4) << 20;
  static constexpr size_t kMaxContentChars = size_t(16) << 20;
  static constexpr size_t kMaxTagParams = 64;

  TStavixPageProducer() = default;
  TStavixPageProducer(const TStavixPageProducer&) = delete;
  TStavixPageProducer& operator=(const TStavixPageProducer&) = delete;

  // name=value pairs the tag handler reads (names compare ignoring case).
  const std::vector<std::pair<String, String>>& Settings() const { return FSettings; }
  String Setting(StringView name) const;
  void SetSetting(const String& name, const String& value);

  // The template text and the handler.
  String HTMLDoc;
  TStavixTagHandler OnHTMLTag;
  // Whether the replacement texts go into HTML (escaped) or a script.
  bool ProducesHTML = false;

  // The template with every tag replaced; EStavixError past the caps.
  String Content() const;

 private:
  std::vector<std::pair<String, String>> FSettings;
};

// The scanner alone: the text with every tag replaced through the handler.
String StavixReplaceTemplateTags(StringView templateText, const TStavixTagHandler& handler);

// The value of the named parameter (name compared ignoring case), empty
// when absent.
String StavixTagParam(const std::vector<TStavixTagParam>& params, StringView name);

// A text as a URL query component: UTF-8 bytes other than letters, digits
// and "-_.~" percent-encoded.
String StavixURLEncode(StringView text);
// A text for HTML text or a quoted attribute: & < > " ' as references.
String StavixHTMLEscape(StringView text);

}  // namespace stavix
