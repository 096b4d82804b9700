#include "service/TS_HTTP_RequestWorker.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "core/CodePages.h"
#include "core/TS_ClassRegistry.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/Variant.h"

namespace stavix {

// ---- built-in resources

namespace {

const uint8_t kGradientPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x58, 0xfd, 0x82,
    0xe0, 0x00, 0x00, 0x00, 0x46, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x05, 0xc1, 0x21, 0x0f, 0x40,
    0x40, 0x00, 0x80, 0xd1, 0xef, 0xdf, 0x8b, 0xa2, 0x28, 0x99, 0x20, 0x98, 0x74, 0xc9, 0x04, 0xc1,
    0x2e, 0x5d, 0x32, 0x41, 0x30, 0xe9, 0x92, 0x09, 0x82, 0x49, 0x9f, 0xf7, 0x50, 0x79, 0x3f, 0xb9,
    0x1f, 0xc9, 0x97, 0x1c, 0x59, 0xb6, 0x53, 0xd2, 0x2e, 0xcb, 0x2a, 0x53, 0x92, 0x10, 0xa5, 0x9f,
    0xa5, 0x1d, 0xa5, 0x0e, 0x52, 0x0d, 0x52, 0x76, 0x52, 0x34, 0xfe, 0x6f, 0x2b, 0x29, 0x41, 0x55,
    0x9a, 0x1b, 0x02, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const uint8_t kMastheadPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xf0, 0xca, 0xea,
    0x34, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x10, 0xb1, 0xa9, 0x80,
    0x23, 0x06, 0x64, 0x0e, 0x00, 0x4e, 0x3a, 0x06, 0x41, 0xfb, 0xc6, 0xdc, 0x6b, 0x00, 0x00, 0x00,
    0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const uint8_t kStavixPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a,
    0x73, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x38, 0x21, 0x07, 0x04,
    0x27, 0x18, 0x20, 0x14, 0x00, 0x1c, 0x7e, 0x04, 0x11, 0x5b, 0x9f, 0x2d, 0x1b, 0x00, 0x00, 0x00,
    0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The start page. The masthead picture is a few pixels of the header's
// colour: it tiles the header box as its background (shown as an image of
// its own it would be a stray dash), and the site list, paragraphs of its
// own, stands in the content box directly (a paragraph holds no paragraph).
const char kInfoHTML[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8" />
<title><#MainPageTitle></title>
<style type="text/css">
body { margin: 0; font-family: Arial, sans-serif; background: url(<#BaseURL>/Info?Image=Gradient) repeat-x; }
#header { padding: 12px; color: #ffffff; background: #143c78 url(<#BaseURL>/Info?Image=masthead) repeat; }
#header h1 { margin: 0; }
#content { padding: 12px; }
#footer { padding: 12px; font-size: small; }
</style>
</head>
<body>
<div id="header"><h1>Stavix Server</h1></div>
<div id="content"><#ListWebSites></div>
<div id="footer">&#169; <#Year> Stavix Server operator &#183; <#Time></div>
</body>
</html>
)";

const char kErrorHTML[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8" />
<title>Error page</title>
</head>
<body>
<div id="header"><img src="<#BaseURL>/Info?Image=masthead" alt="" /></div>
<div id="links"><a href="<#BaseURL>/Info">Portal home</a> | <a href="/">Operator's website</a></div>
<h1>Error page</h1>
<p>Sorry! You may have been trying to view a page that is not available.<br />Please use one of the above links to navigate further.</p>
<#ErrorMessage>
<p><img src="<#BaseURL>/Info?Image=stavix" alt="" /></p>
<div id="footer">&#169; <#Year> Stavix Server operator &#183; <#Time></div>
</body>
</html>
)";

std::string LoadResourceBytes(StringView name) {
  auto bytes = [](const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); };
  if (SameText(name, u"GRADIENT")) return bytes(kGradientPNG, sizeof kGradientPNG);
  if (SameText(name, u"MASTHEAD")) return bytes(kMastheadPNG, sizeof kMastheadPNG);
  if (SameText(name, u"STAVIX")) return bytes(kStavixPNG, sizeof kStavixPNG);
  if (SameText(name, u"INFOHTML")) return kInfoHTML;
  if (SameText(name, u"ERRORPAGE")) return kErrorHTML;
  return {};
}

String LoadResourceText(StringView name) { return FromUtf8(LoadResourceBytes(name)); }

std::string Utf8Of(const Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

bool StartsText(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

String NameOfLine(const String& line) {
  size_t eq = line.find(u'=');
  return eq == String::npos ? line : line.substr(0, eq);
}

String ValueOfLine(const String& line) {
  size_t eq = line.find(u'=');
  return eq == String::npos ? String() : line.substr(eq + 1);
}

String ZeroPad4(int32_t v) {
  String s = IntToStr(v < 0 ? -int64_t(v) : int64_t(v));
  if (s.size() < 4) s.insert(0, 4 - s.size(), u'0');
  return v < 0 ? u"-" + s : s;
}

bool ParseInt32(StringView text, int32_t& out) {
  int64_t v;
  if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = int32_t(v);
  return true;
}

// A name taken from a request that may only name a file directly inside a folder.
bool IsPlainFileName(StringView name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (name.find(u"..") != StringView::npos) return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c < 0x20) return false;
  return true;
}

// "The request gives %s but no %s: the two name a location together."
constexpr uint16_t kMsgLocationFieldMissing = 61977;

// Scrambled link parameter blocks restored from blocks: a link made on a page
// reached through a link nests one block in another, never this deep.
constexpr int kMaxLinkParamNesting = 8;

// The answer's HTTP status for a failed request.
int ErrorStatus(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ERequestTooLarge&) {
    return 413;
  } catch (const EStavixError& err) {
    switch (err.SDError()) {
      case 8146: case 8511: case 3692: return 404;
      // a report the request names that its layout list does not hold
      case 3304: return 404;
      // an object or project the request names that is not there
      case 2025: case 2466: case 2467: return 404;
      // a document or map (or a map's web-map template) the request names
      // that is not there
      case 1370: return 404;
      // an object id the request gives out of range or malformed
      case 60602: case 5931: return 400;
      // a report table the request asks for that is not there or holds no rows
      case 4614: return 404;
      // a report none of whose entries names a layout of its list: asked
      // again, it has nothing to print again
      case 1590: return 404;
      // a layout that would need more pages than a drawing may have (the
      // request's scale or the data): the same request fails again
      case 1191: return 422;
      // a request stopped at its time-out or by the service's stop
      case 61170: case 61171: return 503;
      default: break;
    }
    switch (err.ErrorCategorie()) {
      case TStavixErrorCategorie::EC_WebService_URL_Error: return 400;
      case TStavixErrorCategorie::EC_LayoutEngine_Error: return 503;
      default: return 500;
    }
  } catch (...) {
    return 500;
  }
}

// "The file %s does not exist." of a missing file, named without its
// folders, which are the server's; empty when the text is not of that form.
String MissingFileReason(const String& message) {
  const String form = GetMessage(3692);
  const size_t at = form.find(u"%s");
  if (at == String::npos) return String();
  const String before = form.substr(0, at), after = form.substr(at + 2);
  if (message.size() < before.size() + after.size() || message.compare(0, before.size(), before) != 0 ||
      message.compare(message.size() - after.size(), after.size(), after) != 0)
    return String();
  String name = message.substr(before.size(), message.size() - before.size() - after.size());
  const size_t slash = name.find_last_of(u"/\\");
  if (slash != String::npos) name.erase(0, slash + 1);
  return name.empty() ? String() : GetMessageFmt(3692, {name});
}

// The reason a failed request's error page gives: the error's text when the
// request itself is at fault (a 4xx answer), so that its sender can mend it.
// A missing file is named without its folders, which are the server's; the
// texts of the service's own faults are left out.
String ErrorPageReason(std::exception_ptr e, int status) {
  if (status < 400 || status >= 500) return String();
  try {
    std::rethrow_exception(e);
  } catch (const EStavixError& err) {
    if (err.SDError() == 3692) {
      // the line that names the file (a loader may add lines that name it
      // with its folders again)
      std::vector<String> lines = err.Errors();
      lines.push_back(err.Message());
      for (const String& line : lines)
        if (const String reason = MissingFileReason(line); !reason.empty()) return u"<p>" + HTMLEscape(reason) + u"</p>";
      return String();
    }
    String text;
    for (const String& line : err.Errors())
      if (!line.empty()) text += (text.empty() ? u"" : u"<br />") + HTMLEscape(line);
    if (text.empty()) text = HTMLEscape(err.Message());
    return text.empty() ? String() : u"<p>" + text + u"</p>";
  } catch (...) {
    return String();
  }
}

// The bytes form well-formed UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
bool IsWellFormedUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = uint8_t(s[i]);
    size_t extra;
    uint32_t cp, min;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const uint8_t t = uint8_t(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The text of bytes: by their byte-order mark (UTF-8, UTF-16 LE/BE); without
// one UTF-8 when they read as such (the layouts answer their data so, and
// templates written here are UTF-8), else the 8-bit code page.
String DecodeTextBytes(const Bytes& b) {
  String text;
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    text = FromUtf8(std::string_view(reinterpret_cast<const char*>(b.data()) + 3, b.size() - 3));
  } else if (b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool le = b[0] == 0xFF;
    for (size_t i = 2; i + 1 < b.size(); i += 2)
      text += char16_t(le ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]));
  } else if (const std::string bytes = Utf8Of(b); IsWellFormedUtf8(bytes)) {
    text = FromUtf8(bytes);
  } else {
    text = DecodeCodePage(bytes, TCodePage::Ansi);
  }
  return text;
}

// A text result as UTF-8 with byte-order mark.
std::string VariantToUTF8Stream(const TDataResult& r) {
  return "\xEF\xBB\xBF" + ToUtf8(r.Kind == TDataResult::TKind::Bytes ? DecodeTextBytes(r.Data) : r.Text);
}

bool CompressZlib(const std::string& in, std::string& out) {
  uLongf size = compressBound(uLong(in.size()));
  out.resize(size);
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
               uLong(in.size())) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

}  // namespace

ERequestTooLarge CommandTextTooLarge() {
  return ERequestTooLarge(EStavixError::CreateResFmt(7771, TStavixErrorCategorie::EC_WebService_URL_Error,
                                                     {int64_t(kMaxCommandText)}));
}

// ---- text helpers

String HTMLEscape(StringView text) {
  String out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string PercentEncode(StringView text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : ToUtf8(text)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

String SanitizeHeaderFileName(StringView name) {
  String out;
  for (char16_t c : name)
    out += ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
            c == u'_' || c == u'.')
               ? c
               : u'_';
  return out;
}

const String& CheckCommandValue(const String& value, const String& field) {
  for (char16_t c : value)
    if (c == u'\r' || c == u'\n' || c == 0 || c == 0x85 || c == 0x2028 || c == 0x2029)
      throw EStavixError::CreateResFmt(5163, TStavixErrorCategorie::EC_WebService_URL_Error,
                                       {field, String(u"ProduceData")});
  return value;
}

namespace {

// Writes a key of a command text; neither key nor value may break its line,
// and a key may not open a section or a comment.
void Put(TExtMemIniFile& ini, const String& section, const String& key, const String& value) {
  CheckCommandValue(key, key);
  if (key.empty() || key[0] == u'[' || key[0] == u';')
    throw EStavixError::CreateResFmt(5163, TStavixErrorCategorie::EC_WebService_URL_Error,
                                     {key, String(u"ProduceData")});
  ini.WriteString(section, key, CheckCommandValue(value, key));
}

}  // namespace

// ---- requests

std::vector<String> TStavixHTTPRequest::DecodeFormText(std::string_view text) {
  std::vector<String> lines;
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) amp = text.size();
    std::string_view piece = text.substr(pos, amp - pos);
    if (!piece.empty()) {
      std::string decoded;
      std::vector<size_t> plusAt;  // blanks that stand for a "+"
      for (size_t i = 0; i < piece.size(); ++i) {
        char c = piece[i];
        if (c == '+') {
          plusAt.push_back(decoded.size());
          decoded += ' ';
        } else if (c == '%' && i + 2 < piece.size() + 0 && hexValue(piece[i + 1]) >= 0 && hexValue(piece[i + 2]) >= 0) {
          decoded += char(hexValue(piece[i + 1]) * 16 + hexValue(piece[i + 2]));
          i += 2;
        } else {
          decoded += c;
        }
      }
      // A quick-view setting whose parts are joined by "+" (its value holds
      // no "~") keeps its "+": read as blanks, the parts would not split.
      const size_t eq = decoded.find('=');
      constexpr std::string_view kQuickView = "qlconfig";
      if (!plusAt.empty() && eq != std::string::npos && eq >= kQuickView.size() &&
          decoded.find('~', eq) == std::string::npos &&
          std::equal(kQuickView.begin(), kQuickView.end(), decoded.begin(),
                     [](char a, char b) { return a == char(std::tolower(static_cast<unsigned char>(b))); }))
        for (size_t at : plusAt)
          if (at > eq) decoded[at] = '+';
      lines.push_back(FromUtf8(decoded));
    }
    pos = amp + 1;
  }
  return lines;
}

void TStavixHTTPRequest::SetTarget(std::string_view target) {
  size_t q = target.find('?');
  std::string_view path = target.substr(0, q);
  // The path is percent-decoded like a field, except that "+" stays.
  std::string rawPath(path);
  for (char& c : rawPath)
    if (c == '+') c = '\x01';
  std::vector<String> p = DecodeFormText(rawPath);
  PathInfo = p.empty() ? String() : p[0];
  for (char16_t& c : PathInfo)
    if (c == 1) c = u'+';
  QueryFields = q == std::string_view::npos ? std::vector<String>() : DecodeFormText(target.substr(q + 1));
}

// ---- request parameters

std::optional<String> TRequestParams::Field(StringView name) const {
  for (const String& line : DecodedQueryFields) {
    size_t eq = line.find(u'=');
    if (eq != String::npos && SameText(StringView(line).substr(0, eq), name)) return line.substr(eq + 1);
  }
  return std::nullopt;
}

String TRequestParams::FieldText(StringView name) const {
  const auto v = Field(name);
  return v ? *v : String();
}

void TRequestParams::DecodeRequest() {
  // A field is name=value with a plain name; a line with another name is a
  // scrambled block when it carries the marker (its text may hold "="
  // itself), else a field too; a line without "=" is a block.
  const auto isField = [](const String& line) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos) return false;
    for (size_t k = 0; k < eq; ++k) {
      const char16_t c = line[k];
      if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
            c == u'-' || c == u'.'))
        return false;
    }
    return true;
  };
  // The restored text is a query text like the plain one: its values are
  // percent-decoded once. A block inside it travels percent-encoded and so
  // comes out whole, as one more line to restore.
  const auto restoredLines = [](const String& restored) {
    return TStavixHTTPRequest::DecodeFormText(ToUtf8(restored));
  };
  // The lines are scanned in order; a block's line is removed and its lines
  // follow all others, where they are scanned in turn, so a block restored
  // from a block is restored too. A link nests no deeper than a few blocks:
  // deeper nesting is refused, which bounds the work by the request's size.
  struct Line {
    String Text;
    int Depth;
  };
  std::deque<Line> pending;
  for (const String& line : request_.QueryFields) pending.push_back({line, 0});
  std::vector<String> fields;
  while (!pending.empty()) {
    Line line = std::move(pending.front());
    pending.pop_front();
    std::vector<String> lines;
    if (isField(line.Text)) {
      // A scrambled block can read like a field too: name characters up to
      // an "=" of its scrambled text. It carries the marker and restores to
      // plain fields and blocks only.
      if (Ext_Str::HasLinkParamMarker(line.Text)) {
        try {
          lines = restoredLines(Ext_Str::DecodeLinkParam(line.Text));
        } catch (const std::exception&) {
          lines.clear();
        }
      }
      if (lines.empty() || !std::all_of(lines.begin(), lines.end(), [&isField](const String& l) {
            return isField(l) || Ext_Str::HasLinkParamMarker(l);
          })) {
        fields.push_back(std::move(line.Text));
        continue;
      }
    } else {
      // A line with "=" that does not carry the marker is no block: a field
      // whose name holds other characters (brackets, blanks, umlauts).
      if (line.Text.find(u'=') != String::npos && !Ext_Str::HasLinkParamMarker(line.Text)) {
        fields.push_back(std::move(line.Text));
        continue;
      }
      // A block that does not decode is the client's error.
      if (line.Text.size() < 2) throw EStavixError(0, u"ISERR:RDS", TStavixErrorCategorie::EC_WebService_URL_Error);
      try {
        lines = restoredLines(Ext_Str::DecodeLinkParam(line.Text));
      } catch (const std::exception& e) {
        throw EStavixError(0, u"ISERR:RDS: " + ExceptionMessage(e), TStavixErrorCategorie::EC_WebService_URL_Error);
      }
    }
    if (line.Depth >= kMaxLinkParamNesting)
      throw EStavixError(0, u"ISERR:RDS: the link parameters are nested more than " +
                                IntToStr(int64_t(kMaxLinkParamNesting)) + u" blocks deep",
                         TStavixErrorCategorie::EC_WebService_URL_Error);
    for (String& restored : lines) pending.push_back({std::move(restored), line.Depth + 1});
  }
  DecodedQueryFields = std::move(fields);
}

void TRequestParams::PrepareWebSiteInfo(const TSClass_StavixConfigWebSites* sites) {
  sites_ = sites;
  WebSiteInfo = nullptr;
  if (!sites) return;
  const auto portal = Field(u"PORTAL");
  String portalValue = portal ? *portal : String();
  const auto website = Field(u"WEBSITE");
  String websiteValue = website ? *website : String();
  WebSiteInfo = ChooseWebSite(*sites, portal ? &portalValue : nullptr, website ? &websiteValue : nullptr);
}

void TRequestParams::PrepareStavixAdditionalSettings() {
  for (const String& line : DecodedQueryFields) {
    if (StartsText(line, u"ObjectID"))
      StavixObjectIDs.push_back(line);
    else if (StartsText(line, u"QLConfig"))
      StavixQuickSettings.push_back(line);
    else if (StartsText(line, u"Query"))
      StavixQueryParams.push_back(line);
  }
  if (!SameText(request_.Method, u"POST")) return;
  const int submit = Ext_Str::IndexOfName(request_.ContentFields, u"Submit");
  if (submit < 0) return;
  std::vector<String> items;
  Ext_Str::SplitByChar(ValueOfLine(request_.ContentFields[size_t(submit)]), u',', items, false, false);
  if (items.size() > kMaxQuickSettingItems)
    throw ERequestTooLarge(EStavixError(0, u"The form has more than " + IntToStr(int64_t(kMaxQuickSettingItems)) +
                                               u" Submit items.", TStavixErrorCategorie::EC_WebService_URL_Error));
  // Every line carries the same "~name=value" fields: they are built once.
  std::vector<std::pair<String, String>> params;
  for (const String& field : request_.ContentFields) {
    const size_t eq = field.find(u'=');
    if (field.compare(0, 5, u"Param") != 0) continue;
    if (params.size() == kMaxQuickSettingFields)
      throw ERequestTooLarge(EStavixError(0, u"The form has more than " + IntToStr(int64_t(kMaxQuickSettingFields)) +
                                                 u" Param fields.", TStavixErrorCategorie::EC_WebService_URL_Error));
    params.emplace_back(field.substr(0, eq), eq == String::npos ? String() : field.substr(eq + 1));
  }
  const bool dates = std::find(items.begin(), items.end(), u"476") != items.end();
  String suffix;
  for (auto& [name, value] : params) {
    if (dates) value = Ext_Str::FloatToDotStrGeneral(Ext_Str::MDYStrToDate(value));
    suffix += u"~" + name + u"=" + value;
  }
  size_t total = 0;
  for (size_t k = 0; k < items.size(); ++k) total += 16 + items[k].size() + suffix.size();
  if (total > kMaxCommandText) throw CommandTextTooLarge();
  for (size_t k = 0; k < items.size(); ++k)
    StavixQuickSettings.push_back(u"QLConfig" + IntToStr(int64_t(k + 1)) + u"=" + items[k] + suffix);
}

int32_t TRequestParams::PageField(StringView name) const {
  int32_t v;
  const auto f = Field(name);
  return f && ParseInt32(*f, v) && v >= 1 ? v : 1;
}

int32_t TRequestParams::Resolution() const {
  int32_t v;
  const auto f = Field(u"Resolution");
  return f && ParseInt32(*f, v) && v >= 200 && v <= 5000 ? v : 1000;
}

int32_t TRequestParams::Scale() const {
  int32_t v;
  const auto f = Field(u"Scale");
  return f && ParseInt32(*f, v) && v >= 1 ? v : 100;
}

namespace {

void DecodeImageType(const String& value, int32_t& type, String& contentType) {
  type = 12;
  contentType = u"image/png";
  if (value.empty()) return;
  struct Row {
    const char16_t* name;
    int32_t named;
    int32_t n1, n2;
    const char16_t* content;
  } static const rows[] = {{u"JPG", 2, 1, 2, u"image/jpg"},
                           {u"PNG", 12, 11, 12, u"image/png"},
                           {u"EMF", 22, 21, 22, u"image/emf"},
                           {u"WMF", 32, 31, 32, u"image/wmf"},
                           {u"PDF", 41, 41, 41, u"application/pdf"}};
  int32_t n;
  const bool isNumber = ParseInt32(value, n);
  for (const Row& r : rows) {
    if (SameText(value, r.name)) {
      type = r.named;
      contentType = r.content;
      return;
    }
    if (isNumber && (n == r.n1 || n == r.n2)) {
      type = n;
      contentType = r.content;
      return;
    }
  }
}

}  // namespace

int32_t TRequestParams::ImageType() const {
  int32_t t;
  String c;
  DecodeImageType(FieldText(u"ImageType"), t, c);
  return t;
}

String TRequestParams::ImageContentType() const {
  int32_t t;
  String c;
  DecodeImageType(FieldText(u"ImageType"), t, c);
  return c;
}

int32_t TRequestParams::LOCID() const {
  int32_t v;
  return ParseInt32(FieldText(u"LOCID"), v) ? v : -1;
}

bool TRequestParams::UseCompression() const {
  const String v = FieldText(u"Compression");
  return SameText(v, u"true") || v == u"1";
}

int32_t TRequestParams::PortalNb() const {
  if (!WebSiteInfo || !sites_) return 0;
  for (int i = 0; i < sites_->Count(); ++i)
    if (sites_->Site(i) == WebSiteInfo) return i + 1;
  return 0;
}

// The fields a page's go-to-page links repeat, as the decoding restored
// them: a scrambled block of the request may hold "&" and "=", and a link
// that splits the query at "&" would break it into pieces that restore to
// nothing. Restored, the fields keep their order of precedence (the first
// of a name counts), and the link scrambles them anew as one block. They
// are handed over as a query part, each name and value percent-encoded
// again: a value's own "&" or "=" (LAYOUT=A%26B) stays inside its field
// when the link splits the query at "&".
String TRequestParams::ServiceQuery() const {
  std::vector<String> fields;
  for (const String& field : DecodedQueryFields) {
    if (field.empty()) continue;
    const size_t eq = field.find(u'=');
    if (eq == String::npos)
      fields.push_back(FromUtf8(PercentEncode(field)));
    else
      fields.push_back(FromUtf8(PercentEncode(StringView(field).substr(0, eq))) + u"=" +
                       FromUtf8(PercentEncode(StringView(field).substr(eq + 1))));
  }
  return Ext_Str::JoinNonEmpty(fields, u"&");
}

TSClass_StavixConfigWebLayout* TRequestParams::AddSiteFileLayout(const String& name, const String& extension) const {
  // Only a plain name resolves, and only to a file directly in the site folder.
  if (!FIsPortalRequest || !IsPlainFileName(name)) return nullptr;
  const String file = WebSiteInfo->GetWebSiteRoot() + name + extension;
  if (!FileExists(file)) return nullptr;
  return WebSiteInfo->GetLayouts()->FindOrAddLayout(name, file);
}

TSClass_StavixConfigWebLayout* TRequestParams::Layout() const {
  if (!WebSiteInfo) throw EStavixError::CreateRes(8159, TStavixErrorCategorie::EC_WebService_URL_Error);
  if (const auto given = Field(u"LAYOUT")) {
    const String name = *given;
    if (auto* l = WebSiteInfo->GetLayouts()->FindByURLName(name, true)) return l;
    if (auto* l = AddSiteFileLayout(name, u".slo")) return l;
    throw EStavixError::CreateResFmt(8511, TStavixErrorCategorie::EC_WebService_URL_Error, {name});
  }
  if (auto* start = WebSiteInfo->GetStartLayout()) return start;
  throw EStavixError::CreateRes(8510, TStavixErrorCategorie::EC_WebService_URL_Error);
}

String TRequestParams::LayoutListName() const {
  if (!WebSiteInfo) throw EStavixError::CreateRes(8159, TStavixErrorCategorie::EC_WebService_URL_Error);
  const String name = FieldText(u"LAYOUTLIST");
  String file;
  if (!name.empty()) {
    if (auto* l = WebSiteInfo->GetLayouts()->FindByURLName(name, false))
      file = l->FileName();
    else if (auto* added = AddSiteFileLayout(name, u".slc"))
      file = added->FileName();
  }
  if (file.empty()) throw EStavixError::CreateResFmt(8511, TStavixErrorCategorie::EC_WebService_URL_Error, {name});
  return file;
}

// ---- worker

STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_RequestWorker, TS_Stavix)

TSClass_HTTP_RequestWorker::TSClass_HTTP_RequestWorker() : FStartTime(Ext_Str::NowDateTime()) {}
TSClass_HTTP_RequestWorker::~TSClass_HTTP_RequestWorker() = default;

TRequestParams& TSClass_HTTP_RequestWorker::RequestParams() {
  if (!FRequestParams) {
    auto params = std::make_unique<TRequestParams>(*Request, IsPortalRequest);
    params->DecodeRequest();
    params->PrepareWebSiteInfo(Context ? Context->WebSites : nullptr);
    params->PrepareStavixAdditionalSettings();
    FRequestParams = std::move(params);
  }
  return *FRequestParams;
}

void TSClass_HTTP_RequestWorker::CheckWebSite() {
  if (!RequestParams().WebSiteInfoOK())
    throw EStavixError::CreateRes(8159, TStavixErrorCategorie::EC_WebService_URL_Error);
}

String TSClass_HTTP_RequestWorker::BaseURL() const {
  if (Context && !Context->Settings.BaseURL.empty()) return Context->Settings.BaseURL;
  String url = u"http://" + Request->Host;
  if (Request->ServerPort != 80) url += u":" + IntToStr(Request->ServerPort);
  return url + Request->ScriptName;
}

void TSClass_HTTP_RequestWorker::WriteServiceParams(TExtMemIniFile& ini) {
  Put(ini, u"Params", u"Service", BaseURL());
  Put(ini, u"Params", u"ServiceQuery", RequestParams().ServiceQuery());
  Put(ini, u"Params", u"PORTAL", IntToStr(RequestParams().PortalNb()));
}

void TSClass_HTTP_RequestWorker::WriteDatabaseSection(TExtMemIniFile& ini) {
  TRequestParams& p = RequestParams();
  Put(ini, u"Database", u"Name", p.DatabaseName());
  Put(ini, u"Database", u"Username", p.UserName());
  Put(ini, u"Database", u"Password", p.Password());
}

void TSClass_HTTP_RequestWorker::WriteListToSection(TExtMemIniFile& ini, const std::vector<String>& list,
                                                    const String& section) {
  for (const String& line : list) Put(ini, section, NameOfLine(line), ValueOfLine(line));
}

void TSClass_HTTP_RequestWorker::WriteObjectIDs(TExtMemIniFile& ini) {
  TRequestParams& p = RequestParams();
  // A location id names a location of a project: without the project it is
  // as wrong as a project without a location id. Either way the answer names
  // the field the request lacks (an empty field is no field).
  const bool hasLocation = !p.FieldText(u"LOCID").empty();
  if (p.ProjectID().empty() && hasLocation)
    throw EStavixError::CreateResFmt(kMsgLocationFieldMissing, TStavixErrorCategorie::EC_WebService_URL_Error,
                                     {u"LOCID", u"PRJID"});
  if (!p.ProjectID().empty()) {
    if (!hasLocation)
      throw EStavixError::CreateResFmt(kMsgLocationFieldMissing, TStavixErrorCategorie::EC_WebService_URL_Error,
                                       {u"PRJID", u"LOCID"});
    // The inventory id splits into the project id (six of A-Z, 0-9) and the location id (four digits).
    const String prj = p.ProjectID();
    if (prj.size() != 6 || !std::all_of(prj.begin(), prj.end(), [](char16_t c) {
          return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        }))
      throw EStavixError::CreateRes(2005, TStavixErrorCategorie::EC_WebService_URL_Error);
    if (p.LOCID() < 0 || p.LOCID() > 9999)
      throw EStavixError::CreateResFmt(4699, TStavixErrorCategorie::EC_WebService_URL_Error,
                                       {p.FieldText(u"LOCID")});
    Put(ini, u"Objects", u"Name", p.DatabaseName());
    Put(ini, u"Objects", u"ObjectID1", p.ProjectID() + ZeroPad4(p.LOCID()) + u"???000");
  }
}

void TSClass_HTTP_RequestWorker::AppendPrefixSection(String& text, const String& prefix, const String& section) {
  std::vector<String> lines;
  for (const String& field : Request->QueryFields)
    if (StartsText(field, prefix)) lines.push_back(CheckCommandValue(field, NameOfLine(field)));
  if (lines.empty()) return;
  text += u"[" + section + u"]\r\n";
  for (const String& l : lines) text += l + u"\r\n";
  text += u"\r\n";
}

String TSClass_HTTP_RequestWorker::NewTempFileName(const String& extension) {
  String ext = extension;
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  const String name = GetUniqueFileName(RequestParams().WebSiteInfo->TmpFileFolder(), ext);
  if (OnRegisterTempFile) OnRegisterTempFile(name);
  return name;
}

TDataResult TSClass_HTTP_RequestWorker::ExecuteDataRequest(const String& text) {
  if (text.size() > kMaxCommandText) throw CommandTextTooLarge();
  std::vector<String> sqlLog;
  TDataResult result;
  if (Context && Context->Runner) {
    result = Context->Runner(text, sqlLog);
  } else {
    TInterface_DataRequest interpreter(Context ? Context->Backend : DefaultDataRequestBackend());
    interpreter.Execute(text, sqlLog, result);
  }
  if (OnSQLLog) {
    String log;
    for (const String& l : sqlLog) log += l + u"\r\n";
    OnSQLLog(log);
  }
  return result;
}

void TSClass_HTTP_RequestWorker::ProduceImage(bool pageCountOnly) {
  CheckWebSite();
  TRequestParams& p = RequestParams();
  TExtMemIniFile ini;
  Put(ini, u"Params", u"EXECUTE", u"ProducePortalImage");
  Put(ini, u"Params", u"Service", BaseURL());
  Put(ini, u"Params", u"LAYOUT", p.Layout()->FileName());
  Put(ini, u"Params", u"PageNumber", IntToStr(p.PageNumber()));
  Put(ini, u"Params", u"Scale", IntToStr(p.Scale()));
  Put(ini, u"Params", u"VersionName", p.Version());
  if (p.WebSiteInfo->EnableSQLLog()) Put(ini, u"Params", u"SQLLog", u"1");
  if (pageCountOnly) Put(ini, u"Params", u"RESULTTYPE", u"PageCount");
  WriteDatabaseSection(ini);
  WriteObjectIDs(ini);
  if (!p.StavixObjectIDs.empty()) Put(ini, u"Objects", u"ObjectID1", ValueOfLine(p.StavixObjectIDs[0]));
  Put(ini, u"Image", u"ImageType", IntToStr(p.ImageType()));
  Put(ini, u"Image", u"Resolution", IntToStr(p.Resolution()));
  Put(ini, u"Image", u"Compression", u"70");
  String text = ini.GetText();
  AppendPrefixSection(text, u"Query", u"QueryParams");
  AppendPrefixSection(text, u"QLConfig", u"QLConfigs");
  const TDataResult result = ExecuteDataRequest(text);
  if (pageCountOnly) {
    Response->Content = ToUtf8(result.AsText());
  } else {
    Response->ContentType = ToUtf8(p.ImageContentType());
    Response->Content = Utf8Of(result.AsBytes());
  }
}

void TSClass_HTTP_RequestWorker::SendFile(const String& fileName) {
  if (!FileExists(fileName)) throw EStavixError::CreateResFmt(3692, TStavixErrorCategorie::EC_WebService_URL_Error,
                                                              {ExtractFileName(fileName)});
  Response->Content = Utf8Of(FileToVariantBytes(fileName));
  TryDeleteFile(fileName);
  Response->ContentType = ContentTypeOfFile(fileName);
}

std::string TSClass_HTTP_RequestWorker::ContentTypeOfFile(const String& fileName) {
  // The registered media types of the files the service writes for a site:
  // page images, web maps (page, script, GeoJSON), reports and data.
  static constexpr struct {
    const char16_t* Extension;
    const char* MediaType;
  } kMediaTypes[] = {
      {u"png", "image/png"},         {u"jpg", "image/jpeg"},          {u"jpeg", "image/jpeg"},
      {u"gif", "image/gif"},         {u"bmp", "image/bmp"},           {u"tif", "image/tiff"},
      {u"tiff", "image/tiff"},       {u"svg", "image/svg+xml"},       {u"emf", "image/emf"},
      {u"wmf", "image/wmf"},         {u"html", "text/html"},          {u"htm", "text/html"},
      {u"js", "text/javascript"},    {u"json", "application/json"},   {u"geojson", "application/geo+json"},
      {u"css", "text/css"},          {u"txt", "text/plain"},          {u"csv", "text/csv"},
      {u"xml", "application/xml"},   {u"pdf", "application/pdf"},     {u"zip", "application/zip"},
      {u"dxf", "image/vnd.dxf"},     {u"odt", "application/vnd.oasis.opendocument.text"},
      {u"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  };
  const String ext = FileExtNoDot(fileName);
  for (const auto& t : kMediaTypes)
    if (SameText(ext, t.Extension)) return t.MediaType;
  // anything else goes out as bytes a browser offers to save
  return "application/octet-stream";
}

void TSClass_HTTP_RequestWorker::SetAttachment(const String& fileName) {
  Response->CustomHeaders.clear();
  Response->CustomHeaders.emplace_back("Content-Disposition",
                                       "attachment;filename=" + ToUtf8(SanitizeHeaderFileName(fileName)));
}

void TSClass_HTTP_RequestWorker::Guarded(const std::function<void()>& op) {
  try {
    op();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// ---- operations

void TSClass_HTTP_RequestWorker::ExecuteGetInfo() {
  const String image = Ext_Str::GetValue(Request->QueryFields, u"Image");
  if (SameText(image, u"Gradient") || SameText(image, u"MastHead") || SameText(image, u"Stavix")) {
    Response->ContentType = "image/png";
    Response->Content = LoadResourceBytes(UpperCaseAscii(image));
    return;
  }
  if (Request->QueryFields.empty()) {
    Response->ContentType = "text/html";
    Response->Content = ToUtf8(FillTemplate(LoadResourceText(u"INFOHTML")));
    return;
  }
  // Other query fields ask for nothing this page has: an empty answer, and
  // a status that says so.
  Response->StatusCode = 404;
}

void TSClass_HTTP_RequestWorker::ExecuteGetImage() {
  Guarded([this] { ProduceImage(false); });
}

void TSClass_HTTP_RequestWorker::ExecuteGetImageTools() {
  Guarded([this] {
    CheckWebSite();
    TSClass_StavixConfigWebLayout* layout = RequestParams().Layout();
    const String templateFile = layout->WrapperTemplate();
    if (templateFile.empty())
      throw EStavixError::CreateResFmt(8466, TStavixErrorCategorie::EC_WebService_Config_Error, {layout->URLName()});
    if (!FileExists(templateFile))
      throw EStavixError::CreateResFmt(3692, TStavixErrorCategorie::EC_WebService_Config_Error, {templateFile});
    ProduceImage(true);
    int32_t count;
    FCurrentPageCount = ParseInt32(FromUtf8(Response->Content), count) ? count : 1;
    const String html = DecodeTextBytes(FileToVariantBytes(templateFile));
    Response->ContentType = "text/html";
    Response->Content = ToUtf8(FillTemplate(html));
  });
}

void TSClass_HTTP_RequestWorker::ExecuteGetPortalPage() {
  Guarded([this] {
    CheckWebSite();
    TRequestParams& p = RequestParams();
    const String layoutFile = p.Layout()->FileName();
    const String imageName = NewTempFileName(u".png");
    TExtMemIniFile ini;
    Put(ini, u"Params", u"EXECUTE", u"ProducePortalPage");
    WriteServiceParams(ini);
    Put(ini, u"Params", u"LAYOUT", layoutFile);
    Put(ini, u"Params", u"PageNumber", IntToStr(p.PageNumber()));
    Put(ini, u"Params", u"TmpImageFileName", imageName);
    if (p.ImageOnly()) Put(ini, u"Params", u"IMAGEONLY", u"1");
    if (p.WebSiteInfo->EnableSQLLog()) Put(ini, u"Params", u"SQLLog", u"1");
    if (!p.WebSiteInfo->EncodeURL()) Put(ini, u"Params", u"EncodeURL", u"0");
    WriteDatabaseSection(ini);
    WriteListToSection(ini, p.StavixObjectIDs, u"Objects");
    WriteListToSection(ini, p.StavixQueryParams, u"QueryParams");
    WriteListToSection(ini, p.StavixQuickSettings, u"QLConfigs");
    const TDataResult result = ExecuteDataRequest(ini.GetText());
    if (p.ImageOnly()) {
      SendFile(imageName);
    } else {
      Response->ContentType = "text/html";
      Response->Content = ToUtf8(FillTemplate(result.AsText()));
    }
  });
}

void TSClass_HTTP_RequestWorker::ExecuteGetPortalFile() {
  Guarded([this] {
    CheckWebSite();
    TRequestParams& p = RequestParams();
    const String file = p.PortalFile();
    // a request that names no file has nothing to be answered with
    if (file.empty())
      throw EStavixError::CreateResFmt(5163, TStavixErrorCategorie::EC_WebService_URL_Error,
                                       {String(u"FILE"), String(u"GetPortalFile")});
    // Only a plain file name directly inside the temporary-file folder is served.
    if (!IsPlainFileName(file))
      throw EStavixError::CreateResFmt(3692, TStavixErrorCategorie::EC_WebService_URL_Error, {file});
    SendFile(IncludeTrailingPathDelimiter(p.WebSiteInfo->TmpFileFolder()) + file);
  });
}

void TSClass_HTTP_RequestWorker::ExecuteGetPortalReport() {
  Guarded([this] {
    CheckWebSite();
    TRequestParams& p = RequestParams();
    TExtMemIniFile ini;
    Put(ini, u"Params", u"EXECUTE", u"ProducePortalReport");
    WriteServiceParams(ini);
    Put(ini, u"Params", u"LAYOUTLIST", p.LayoutListName());
    Put(ini, u"Params", u"REPORTNAME", p.ReportName());
    if (p.WebSiteInfo->EnableSQLLog()) Put(ini, u"Params", u"SQLLog", u"1");
    WriteDatabaseSection(ini);
    WriteListToSection(ini, p.StavixObjectIDs, u"Objects");
    WriteListToSection(ini, p.StavixQueryParams, u"QueryParams");
    const TDataResult result = ExecuteDataRequest(ini.GetText());
    Response->ContentType = "application/pdf";
    Response->Content = Utf8Of(result.AsBytes());
    SetAttachment(p.ReportName() + u".PDF");
  });
}

void TSClass_HTTP_RequestWorker::ExecuteGetPortalData() {
  Guarded([this] {
    CheckWebSite();
    TRequestParams& p = RequestParams();
    TSClass_StavixConfigWebLayout* layout = p.Layout();
    TExtMemIniFile ini;
    Put(ini, u"Params", u"EXECUTE", u"ProducePortalData");
    WriteServiceParams(ini);
    Put(ini, u"Params", u"LAYOUT", layout->FileName());
    Put(ini, u"Params", u"Dataformat", p.DataFormat());
    if (p.WebSiteInfo->EnableSQLLog()) Put(ini, u"Params", u"SQLLog", u"1");
    WriteDatabaseSection(ini);
    WriteListToSection(ini, p.StavixObjectIDs, u"Objects");
    WriteListToSection(ini, p.StavixQueryParams, u"QueryParams");
    const TDataResult result = ExecuteDataRequest(ini.GetText());
    const String format = p.DataFormat() == u"2" || SameText(p.DataFormat(), u"json") ? u"json" : u"csv";
    Response->ContentType = "application/" + ToUtf8(format) + "; charset=UTF-8";
    SetAttachment(layout->URLName() + u"." + format);
    const std::string utf8 = VariantToUTF8Stream(result);
    if (p.UseCompression()) {
      Response->ContentEncoding = "zip";
      if (!CompressZlib(utf8, Response->Content)) Response->Content.clear();
    } else {
      Response->Content = utf8;
    }
  });
}

void TSClass_HTTP_RequestWorker::WriteObjectCommandHead(TExtMemIniFile& ini, const String& command) {
  TRequestParams& p = RequestParams();
  Put(ini, u"Params", u"EXECUTE", command);
  if (p.WebSiteInfo->EnableSQLLog()) Put(ini, u"Params", u"SQLLog", u"1");
  WriteServiceParams(ini);
  WriteDatabaseSection(ini);
  WriteListToSection(ini, p.StavixObjectIDs, u"Objects");
}

void TSClass_HTTP_RequestWorker::ExecuteShowDocument() {
  Guarded([this] {
    CheckWebSite();
    TRequestParams& p = RequestParams();
    TExtMemIniFile ini;
    WriteObjectCommandHead(ini, u"ProducePortalDocument");
    Put(ini, u"DOCUMENT", u"Name", p.DocumentName());
    const TDataResult result = ExecuteDataRequest(ini.GetText());
    std::vector<String> lines;
    Ext_Str::SplitLines(result.AsText(), &lines);
    const String fileName = Ext_Str::GetValue(lines, u"FileName");
    const String documentType = SanitizeHeaderFileName(Ext_Str::GetValue(lines, u"DocumentType"));
    String name = Ext_Str::GetValue(lines, u"Name");
    if (name.empty()) name = u"DOCUMENT";
    if (!FileExists(fileName))
      throw EStavixError::CreateResFmt(3692, TStavixErrorCategorie::EC_WebService_System_Error,
                                       {ExtractFileName(fileName)});
    Response->Content = Utf8Of(FileToVariantBytes(fileName));
    if (Ext_Str::GetValue(lines, u"DeleteTempFile") == u"1") TryDeleteFile(fileName);
    Response->ContentType = "application/" + ToUtf8(documentType);
    SetAttachment(name + u"." + documentType);
  });
}

void TSClass_HTTP_RequestWorker::ExecuteGetPrintFile() {
  Guarded([this] {
    CheckWebSite();
    TRequestParams& p = RequestParams();
    TExtMemIniFile ini;
    Put(ini, u"Params", u"EXECUTE", u"ProducePrintFile");
    Put(ini, u"Params", u"LAYOUT", p.Layout()->FileName());
    Put(ini, u"Params", u"StartPageNumber", IntToStr(p.StartPageNumber()));
    Put(ini, u"Params", u"EndPageNumber", IntToStr(p.EndPageNumber()));
    Put(ini, u"Params", u"Scale", IntToStr(p.Scale()));
    Put(ini, u"Params", u"VersionName", p.Version());
    if (p.WebSiteInfo->EnableSQLLog()) Put(ini, u"Params", u"SQLLog", u"1");
    Put(ini, u"Params", u"PrintDevice", u"PDF");
    WriteDatabaseSection(ini);
    WriteObjectIDs(ini);
    const TDataResult result = ExecuteDataRequest(ini.GetText());
    Response->ContentType = "application/pdf";
    Response->Content = Utf8Of(result.AsBytes());
    SetAttachment(p.ProjectID() + ZeroPad4(p.LOCID()) + u".pdf");
  });
}

void TSClass_HTTP_RequestWorker::ExecuteGetMap() {
  Guarded([this] {
    CheckWebSite();
    TRequestParams& p = RequestParams();
    TExtMemIniFile ini;
    WriteObjectCommandHead(ini, u"GetMap");
    Put(ini, u"Params", u"MapName", p.MapName());
    Put(ini, u"Params", u"TempFileFolder", p.WebSiteInfo->TmpFileFolder());
    Put(ini, u"Params", u"WEBSITE", p.WebSiteInfo->Name());
    const TDataResult result = ExecuteDataRequest(ini.GetText());
    std::vector<String> files;
    Ext_Str::SplitLines(result.AsText(), &files);
    for (const String& f : files) {
      if (OnRegisterTempFile) OnRegisterTempFile(f);
      if (SameText(ExtractFileExt(f), u".JSON")) {
        const String shadow = ChangeExt(f, u".~json");
        if (FileExists(shadow)) TryDeleteFile(shadow);
      }
    }
    // a map that made no page has nothing to show
    if (files.empty())
      throw EStavixError::CreateResFmt(1370, TStavixErrorCategorie::EC_WebService_URL_Error, {p.MapName()});
    Response->ContentType = "text/html";
    Response->Content = Utf8Of(FileToVariantBytes(files[0]));
    TryDeleteFile(files[0]);
  });
}

// ---- pages

String TSClass_HTTP_RequestWorker::LinkWithFields(const String& path,
                                                 const std::vector<std::pair<String, String>>& replace) {
  // name, value; a line without "=" (a scrambled link block) has no value
  // and goes out as it came
  std::vector<std::pair<String, std::optional<String>>> fields;
  for (const String& f : Request->QueryFields)
    fields.emplace_back(NameOfLine(f), f.find(u'=') == String::npos ? std::nullopt : std::optional(ValueOfLine(f)));
  for (const auto& [name, value] : replace) {
    auto it = std::find_if(fields.begin(), fields.end(),
                           [&name = name](const auto& f) { return f.second && SameText(f.first, name); });
    if (it != fields.end())
      it->second = value;
    else
      fields.emplace_back(name, value);
  }
  std::string query;
  for (const auto& [name, value] : fields) {
    if (name.empty() && (!value || value->empty())) continue;
    if (!query.empty()) query += '&';
    query += PercentEncode(name);
    if (value) query += "=" + PercentEncode(*value);
  }
  return BaseURL() + path + FromUtf8(query);
}

String TSClass_HTTP_RequestWorker::PageLink(int32_t n) {
  return LinkWithFields(u"/getimagetools?", {{u"PageNumber", IntToStr(n)}});
}

String TSClass_HTTP_RequestWorker::WebSiteListHTML() {
  String html = u"<p>" + HTMLEscape(GetMessage(10041)) + u":</p><br>";
  TSClass_StavixConfigWebSites* sites = Context ? Context->WebSites : nullptr;
  if (!sites) return html;
  for (int i = 0; i < sites->Count(); ++i) {
    TSClass_StavixConfigWebSite* site = sites->Site(i);
    if (!site->GetStartLayout()) continue;
    const String href = BaseURL() + u"/getportalpage?WEBSITE=" + FromUtf8(PercentEncode(site->Name()));
    html += u"<p><a href=\"" + HTMLEscape(href) + u"\">" + HTMLEscape(site->Name()) + u"</a></p>";
  }
  return html;
}

String TSClass_HTTP_RequestWorker::HTMLTagHandler(const String& tag,
                                                  const std::vector<std::pair<String, String>>& params) {
  auto param = [&](StringView name) -> String {
    for (const auto& [n, v] : params)
      if (SameText(n, name)) return v;
    return String();
  };
  auto is = [&](StringView name) { return SameText(tag, name); };
  if (is(u"BaseUrl")) return HTMLEscape(BaseURL());
  if (is(u"TIME")) return HTMLEscape(DateTimeToStrDefault(Ext_Str::NowDateTime()));
  if (is(u"YEAR")) {
    int y, m, d;
    Ext_Str::DecodeDate(Ext_Str::NowDateTime(), y, m, d);
    return IntToStr(y);
  }
  if (is(u"CURRENTPAGE")) return IntToStr(RequestParams().PageNumber());
  if (is(u"CurrentScale")) return IntToStr(RequestParams().Scale());
  if (is(u"CurrentResolution")) return IntToStr(RequestParams().Resolution());
  if (is(u"FIRSTPAGE")) return HTMLEscape(PageLink(1));
  if (is(u"PREVPAGE")) {
    const int32_t page = RequestParams().PageNumber();
    return HTMLEscape(PageLink(page >= 2 ? page - 1 : 1));
  }
  if (is(u"NEXTPAGE")) {
    const int32_t page = RequestParams().PageNumber();
    return HTMLEscape(PageLink(page < FCurrentPageCount ? page + 1 : FCurrentPageCount));
  }
  if (is(u"LASTPAGE")) return HTMLEscape(PageLink(FCurrentPageCount));
  if (is(u"PageCount")) return IntToStr(FCurrentPageCount);
  if (is(u"Image")) return HTMLEscape(LinkWithFields(u"/getimage?", {}));
  if (is(u"Resource")) {
    int32_t id;
    return ParseInt32(param(u"ID"), id) && id >= 0 && id <= 0xFFFF ? HTMLEscape(GetMessage(uint16_t(id))) : String();
  }
  if (is(u"Scale")) {
    int32_t v;
    if (!ParseInt32(param(u"ScaleValue"), v)) return String();
    return HTMLEscape(LinkWithFields(u"/getimagetools?", {{u"Scale", IntToStr(v)}, {u"PageNumber", u"1"}}));
  }
  if (is(u"ListWebSites")) return WebSiteListHTML();
  if (is(u"QueryFields")) return HTMLEscape(RequestParams().ServiceQuery());
  if (is(u"ErrorMessage")) return FErrorReason;
  if (is(u"MainPageTitle")) return HTMLEscape(Context ? Context->Settings.MainPageTitle : String());
  if (is(u"SQLLogEnabledWarning")) {
    TSClass_StavixConfigWebSite* site = RequestParams().WebSiteInfo;
    if (site && site->EnableSQLLog())
      return u"<div data-role=\"footer\" data-position=\"fixed\"><h4><font color=\"#ff3333\">SQL log is a debug option "
             u"for single user mode. Please disable this option for regular use!</h4></div>";
    return String();
  }
  return String();
}

String TSClass_HTTP_RequestWorker::FillTemplate(const String& html) {
  String out;
  size_t pos = 0;
  while (pos < html.size()) {
    const size_t open = html.find(u"<#", pos);
    if (open == String::npos) break;
    const size_t close = html.find(u'>', open);
    if (close == String::npos) break;
    out.append(html, pos, open - pos);
    // "<#Tag name=value name="value with blanks" ...>"
    const String inner = html.substr(open + 2, close - open - 2);
    size_t i = 0;
    while (i < inner.size() && inner[i] != u' ' && inner[i] != u'\t') ++i;
    const String tag = inner.substr(0, i);
    std::vector<std::pair<String, String>> params;
    while (i < inner.size()) {
      while (i < inner.size() && (inner[i] == u' ' || inner[i] == u'\t')) ++i;
      size_t nameStart = i;
      while (i < inner.size() && inner[i] != u'=' && inner[i] != u' ') ++i;
      String name = inner.substr(nameStart, i - nameStart);
      String value;
      if (i < inner.size() && inner[i] == u'=') {
        ++i;
        if (i < inner.size() && inner[i] == u'"') {
          size_t end = inner.find(u'"', i + 1);
          if (end == String::npos) end = inner.size();
          value = inner.substr(i + 1, end - i - 1);
          i = end + 1;
        } else {
          size_t start = i;
          while (i < inner.size() && inner[i] != u' ') ++i;
          value = inner.substr(start, i - start);
        }
      }
      if (!name.empty()) params.emplace_back(std::move(name), std::move(value));
    }
    out += HTMLTagHandler(tag, params);
    pos = close + 1;
  }
  if (pos < html.size()) out.append(html, pos, String::npos);
  return out;
}

void TSClass_HTTP_RequestWorker::SendErrorPage() {
  String page;
  try {
    String templ;
    const String file = Context ? Context->Settings.ErrorPageHTML : String();
    if (!file.empty() && FileExists(file))
      templ = DecodeTextBytes(FileToVariantBytes(file));
    else
      templ = LoadResourceText(u"ERRORPAGE");
    page = FillTemplate(templ);
  } catch (...) {
    // A page that cannot be filled must not hide the first error.
    page = u"<html><body><h1>Error page</h1></body></html>";
  }
  Response->CustomHeaders.clear();
  Response->ContentEncoding.clear();
  Response->ContentType = "text/html";
  Response->Content = ToUtf8(page);
}

void TSClass_HTTP_RequestWorker::HandleException(std::exception_ptr e) {
  const int status = ErrorStatus(e);
  FErrorReason = ErrorPageReason(e, status);
  SendErrorPage();
  Response->StatusCode = status;
  if (!OnError) return;
  // The source names the request as received; an error of the request's own
  // decoded parameters names them decoded (scrambled link blocks restored).
  const String source = Request->PathInfo + u"?" + Ext_Str::JoinNonEmpty(Request->QueryFields, u"\r\n");
  try {
    std::rethrow_exception(e);
  } catch (const EStavixError& err) {
    String message;
    for (size_t i = 0; i < err.Errors().size(); ++i) message += (i ? u"\r\n" : u"") + err.Errors()[i];
    if (message.empty()) message = err.Message();
    const String decoded =
        FRequestParams ? Request->PathInfo + u"?" + Ext_Str::JoinNonEmpty(FRequestParams->DecodedQueryFields, u"\r\n")
                       : source;
    OnError(err.ErrorCategorie(), message, decoded);
  } catch (const std::exception& err) {
    // A memory fault is no exception in this program (it ends the process),
    // so no request reports EC_AccessViolation: every other error is EC_Unknown.
    OnError(TStavixErrorCategorie::EC_Unknown, ExceptionMessage(err), source);
  } catch (...) {
    OnError(TStavixErrorCategorie::EC_Unknown, u"Unknown exception", source);
  }
}

void AddServiceHTTPRequestClasses() { AddImplementedClass(TSClass_HTTP_RequestWorker::StaticClassInfo()); }

}  // namespace stavix
