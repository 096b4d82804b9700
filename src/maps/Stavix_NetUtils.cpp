/*
 * Expands tags in web-map page templates and encodes text for addresses and HTML.
 * TStavixPageProducer keeps named settings and passes its document and tag handler to
 * StavixReplaceTemplateTags, which reads each tag, asks the handler for its text and joins the
 * pieces. Limits on template size, content size and parameters per tag end the work with an
 * EStavixError.
 */
#include "maps/Stavix_NetUtils.h"

#include <string>

#include "core/EStavixError.h"
#include "service/TS_HTTP_RequestWorker.h"

namespace stavix {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'-' || c == u'.' || c == u':';
}

[[noreturn]] void TooLarge(const char16_t* what) {
  throw EStavixError::CreateStr(String(u"The web-map template cannot be produced: ") + what);
}

// Reads the tag that starts at pos ("<#"); on success sets end (one past
// ">"), the name and the parameters. False when the text ends first.
bool ReadTag(StringView t, size_t pos, size_t& end, String& name, std::vector<TStavixTagParam>& params) {
  size_t i = pos + 2;
  const size_t n = t.size();
  while (i < n && IsNameChar(t[i])) name.push_back(t[i++]);
  // Each pass reads one parameter and consumes at least one character, so the loop ends. The text
  // width="20 px" wrap gives width with the value 20 px, and wrap with an empty value.
  for (;;) {
    while (i < n && IsBlank(t[i])) ++i;
    if (i >= n) return false;
    if (t[i] == u'>') {
      end = i + 1;
      return true;
    }
    TStavixTagParam p;
    while (i < n && t[i] != u'=' && t[i] != u'>' && !IsBlank(t[i])) p.Name.push_back(t[i++]);
    if (i < n && t[i] == u'=') {
      ++i;
      if (i < n && t[i] == u'"') {
        // A quoted value runs to the next quote and may hold blanks or the tag's closing bracket.
        // Without a closing quote the tag counts as unfinished.
        const size_t close = t.find(u'"', i + 1);
        if (close == StringView::npos) return false;
        p.Value.assign(t.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        while (i < n && t[i] != u'>' && !IsBlank(t[i])) p.Value.push_back(t[i++]);
      }
    }
    if (params.size() >= TStavixPageProducer::kMaxTagParams) TooLarge(u"a tag has too many parameters.");
    // A lone equals sign leaves both name and value empty and is not stored.
    if (!p.Name.empty() || !p.Value.empty()) params.push_back(std::move(p));
  }
}

}  // namespace

// Makes a single pass over the template: the handler's text goes straight to the output, so tags
// inside it are not expanded and a handler cannot cause endless expansion.
String StavixReplaceTemplateTags(StringView templateText, const TStavixTagHandler& handler) {
  if (templateText.size() > TStavixPageProducer::kMaxTemplateChars) TooLarge(u"the template is too large.");
  String out;
  out.reserve(templateText.size());
  size_t pos = 0;
  while (pos < templateText.size()) {
    const size_t start = templateText.find(u"<#", pos);
    if (start == StringView::npos) break;
    size_t end = 0;
    String name;
    std::vector<TStavixTagParam> params;
    if (!ReadTag(templateText, start, end, name, params)) {
      // No tag closes after this point: the rest is plain text.
      break;
    }
    out.append(templateText.substr(pos, start - pos));
    String replacement;
    // Without a handler, or when it returns false, the tag vanishes from the output and any text
    // it put in the replacement is ignored.
    if (handler && handler(name, params, replacement)) out += replacement;
    // Checked after each tag so that many large replacements stop early; the check after the loop
    // covers the remaining text.
    if (out.size() > TStavixPageProducer::kMaxContentChars) TooLarge(u"the content is too large.");
    pos = end;
  }
  if (pos < templateText.size()) out.append(templateText.substr(pos));
  if (out.size() > TStavixPageProducer::kMaxContentChars) TooLarge(u"the content is too large.");
  return out;
}

// The first match wins when a name is repeated. An absent parameter and one with an empty value
// both give an empty string.
String StavixTagParam(const std::vector<TStavixTagParam>& params, StringView name) {
  for (const auto& p : params)
    if (SameText(p.Name, name)) return p.Value;
  return String();
}

String TStavixPageProducer::Setting(StringView name) const {
  for (const auto& [n, v] : FSettings)
    if (SameText(n, name)) return v;
  return String();
}

// A name that differs only in case replaces the value in place, keeping the first spelling and
// position, so no second entry arises that Setting would never reach.
void TStavixPageProducer::SetSetting(const String& name, const String& value) {
  for (auto& [n, v] : FSettings)
    if (SameText(n, name)) {
      v = value;
      return;
    }
  FSettings.emplace_back(name, value);
}

// Expands the template anew on each call, so changes to the document or settings show up in the
// next result.
String TStavixPageProducer::Content() const { return StavixReplaceTemplateTags(HTMLDoc, OnHTMLTag); }

// Encodes the UTF-8 bytes, so a character outside ASCII gives several escapes. "a b/c" becomes
// "a%20b%2Fc": a space is written as %20 and not as a plus sign, and a slash is escaped, so pass
// single values and not whole addresses.
String StavixURLEncode(StringView text) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  const std::string utf8 = ToUtf8(text);
  String out;
  out.reserve(utf8.size());
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(char16_t(c));
    } else {
      out.push_back(u'%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

String StavixHTMLEscape(StringView text) { return HTMLEscape(text); }

}  // namespace stavix
