/*
 * Reads RTF into document text with one character format per character, searches and edits it,
 * writes it back as RTF and lays it out for drawing. The text and the format list run in parallel,
 * so an edit has to change both by the same length. Inside the document a single CR ends a
 * paragraph; other line ends are converted on entry. Reading goes through TRtfReader, which keeps
 * a stack of states for nested groups. Drawing goes through TRtfLayout, which breaks paragraphs
 * into lines made of equally formatted runs.
 */
#include "graphics/StavixRTF.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "core/CodePages.h"
#include "core/Ext_Str.h"

namespace stavix {

namespace {
// Texts put into the document: CR LF and LF become the paragraph mark CR.
String ToDocumentText(StringView text) {
  // CR LF has to be replaced before LF: the other way round, one CR LF would become two paragraph
  // marks.
  return Ext_Str::ReplaceAll(Ext_Str::ReplaceAll(String(text), u"\r\n", u"\r"), u"\n", u"\r");
}
}  // namespace

bool IsRTFText(StringView Value) { return StartsWithText(Value, u"{\\rtf"); }

// ----------------------------------------------------------------------------- reading

namespace {

enum class TRtfDest : uint8_t { Text, FontTable, ColorTable, Skip };

// What a group can change. An opening brace pushes a copy and the closing brace brings it back, so
// formatting set inside a group ends with it.
struct TRtfState {
  TRTFCharFormat Fmt;
  TRtfDest Dest = TRtfDest::Text;
  int32_t UcSkip = 1;
  int32_t FontNumber = -1;  // font table: the entry being read
  uint8_t FontCharSet = 0;
};

struct TRtfFont {
  int32_t Number = 0;
  String Name;
  uint8_t CharSet = 0;
};

// Groups nested deeper than this are passed over, which bounds the stack for any input.
constexpr size_t kMaxRtfDepth = 512;

// Destinations whose content is not document text. Without the list, style names or picture data
// would turn up as characters.
bool IsSkippedDestination(StringView word) {
  static const char16_t* const kSkip[] = {u"stylesheet", u"info",       u"pict",        u"header",     u"footer",
                                          u"headerl",    u"headerr",    u"headerf",     u"footerl",    u"footerr",
                                          u"footerf",    u"listtable",  u"listoverridetable", u"rsidtbl", u"generator",
                                          u"xmlnsdecl",  u"themedata",  u"colorschememapping", u"latentstyles",
                                          u"datastore",  u"filetbl",    u"revtbl",      u"object",     u"fldinst",
                                          u"bkmkstart",  u"bkmkend",    u"footnote",    u"annotation", u"mmathPr"};
  for (const char16_t* s : kSkip)
    if (word == s) return true;
  return false;
}

// One reader serves one Read call, as position and tables stay in its members. It appends to the
// caller's containers, which have to be empty at the start and outlive it.
class TRtfReader {
 public:
  TRtfReader(StringView rtf, String& text, std::vector<TRTFCharFormat>& formats)
      : src_(rtf), text_(text), formats_(formats) {}

  // Walks the input once and returns the format of the first character, which becomes the
  // document's default. Font and colour numbers are resolved when their word is read, so the
  // tables have to come before the text that uses them.
  TRTFCharFormat Read() {
    std::vector<TRtfState> stack;
    TRtfState st;
    TRTFCharFormat first;
    size_t skipChars = 0;  // characters left to skip after \u
    while (pos_ < src_.size()) {
      const char16_t c = src_[pos_];
      if (c == u'{') {
        ++pos_;
        if (stack.size() >= kMaxRtfDepth) {
          // No state was pushed for this group, so its closing brace has to be consumed here as
          // well; otherwise it would pop an outer group.
          SkipGroup();
          continue;
        }
        stack.push_back(st);
        skipChars = 0;
        continue;
      }
      if (c == u'}') {
        ++pos_;
        // Completes an entry whose name had no closing semicolon. After a semicolon FontNumber is
        // -1 and nothing happens.
        if (st.Dest == TRtfDest::FontTable) FinishFont(st);
        // A closing brace without an open group ends the document; what follows is not read.
        if (stack.empty()) break;
        st = stack.back();
        stack.pop_back();
        skipChars = 0;
        continue;
      }
      if (c == u'\r' || c == u'\n') {
        ++pos_;
        continue;
      }
      if (c != u'\\') {
        ++pos_;
        if (skipChars > 0) {
          --skipChars;
          continue;
        }
        Char(st, c);
        continue;
      }
      // a control symbol or word
      ++pos_;
      if (pos_ >= src_.size()) break;
      const char16_t s = src_[pos_];
      if (s == u'\\' || s == u'{' || s == u'}') {
        ++pos_;
        if (skipChars > 0) {
          --skipChars;
          continue;
        }
        Char(st, s);
        continue;
      }
      if (s == u'\'') {
        ++pos_;
        const int hi = pos_ < src_.size() ? Hex(src_[pos_]) : -1;
        const int lo = pos_ + 1 < src_.size() ? Hex(src_[pos_ + 1]) : -1;
        // Without two hex digits the escape is dropped and what follows is read as ordinary input.
        if (hi < 0 || lo < 0) continue;
        pos_ += 2;
        if (skipChars > 0) {
          --skipChars;
          continue;
        }
        const std::string byte(1, char(hi * 16 + lo));
        // A font name is decoded with the charset of its own table entry, document text with that
        // of the current font.
        const uint8_t cs = st.Dest == TRtfDest::FontTable ? st.FontCharSet : st.Fmt.CharSet;
        const String decoded = DecodeCodePage(byte, cs == 204 ? TCodePage::Cyrillic : TCodePage::Ansi);
        for (char16_t d : decoded) Char(st, d);
        continue;
      }
      if (s == u'*') {
        ++pos_;
        // \* marks a destination that readers may ignore, so the group is switched to Skip; its
        // closing brace restores the outer destination.
        st.Dest = TRtfDest::Skip;
        continue;
      }
      if (s == u'~' || s == u'_' || s == u'-' || s == u'\r' || s == u'\n') {
        ++pos_;
        if (s == u'~') Char(st, u'\u00A0');
        if (s == u'_') Char(st, u'\u2011');
        if (s == u'\r' || s == u'\n') Char(st, u'\r');  // an escaped line end is a paragraph
        continue;
      }
      if (!IsAsciiLetter(s)) {
        ++pos_;
        continue;
      }
      String word;
      while (pos_ < src_.size() && IsAsciiLetter(src_[pos_]) && word.size() < 32) word += src_[pos_++];
      bool hasParam = false;
      bool negative = false;
      int64_t param = 0;
      if (pos_ < src_.size() && src_[pos_] == u'-') {
        negative = true;
        ++pos_;
      }
      while (pos_ < src_.size() && src_[pos_] >= u'0' && src_[pos_] <= u'9') {
        hasParam = true;
        // Further digits are consumed but no longer counted. The largest result is 999999999,
        // which still fits the int32_t passed to Word.
        if (param < 100000000) param = param * 10 + (src_[pos_] - u'0');
        ++pos_;
      }
      if (negative) param = -param;
      // One space ends a control word and belongs to it; a second one is text.
      if (pos_ < src_.size() && src_[pos_] == u' ') ++pos_;
      if (word == u"u" && hasParam) {
        int64_t v = param;
        if (v < 0) v += 65536;
        if (v >= 0 && v <= 0xFFFF) Char(st, char16_t(v));
        skipChars = size_t(std::max(st.UcSkip, 0));
        continue;
      }
      Word(st, word, hasParam, int32_t(param));
    }
    // Taken before the last mark is removed: in a document without text that mark may be the only
    // character that carries the format.
    if (!formats_.empty()) first = formats_.front();
    else first = st.Fmt;
    // the document's last paragraph mark belongs to no line
    if (!text_.empty() && text_.back() == u'\r') {
      text_.pop_back();
      formats_.pop_back();
    }
    return first;
  }

 private:
  static bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
  static int Hex(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  void SkipGroup() {
    size_t depth = 1;
    while (pos_ < src_.size() && depth > 0) {
      const char16_t c = src_[pos_++];
      if (c == u'\\') {
        // Stepping over the escaped character keeps \{ and \} from changing the depth. pos_ may
        // end one past the input, which the callers' less-than tests allow.
        ++pos_;
      } else if (c == u'{') {
        ++depth;
      } else if (c == u'}') {
        --depth;
      }
    }
  }

  void Char(TRtfState& st, char16_t c) {
    switch (st.Dest) {
      case TRtfDest::Text:
        text_ += c;
        formats_.push_back(st.Fmt);
        break;
      case TRtfDest::FontTable:
        if (c == u';')
          FinishFont(st);
        else
          fontName_ += c;
        break;
      case TRtfDest::ColorTable:
        if (c == u';') {
          // An entry is stored when its semicolon comes. The bare semicolon that usually opens the
          // table therefore stores 0, 0, 0 as entry 0.
          colors_.push_back(gfx::RGB(uint8_t(red_), uint8_t(green_), uint8_t(blue_)));
          red_ = green_ = blue_ = 0;
        }
        break;
      case TRtfDest::Skip:
        break;
    }
  }

  void FinishFont(TRtfState& st) {
    // Resetting the number to -1 below keeps a closing brace after the semicolon from storing the
    // same font twice.
    if (st.FontNumber < 0) return;
    fonts_.push_back(TRtfFont{st.FontNumber, Ext_Str::Trim(fontName_), st.FontCharSet});
    fontName_.clear();
    st.FontNumber = -1;
  }

  const TRtfFont* FontOf(int32_t number) const {
    for (const TRtfFont& f : fonts_)
      if (f.Number == number) return &f;
    return nullptr;
  }

  void Word(TRtfState& st, const String& w, bool hasParam, int32_t p) {
    // A switch word counts as on unless its number is 0: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParam || p != 0;
    if (w == u"fonttbl") {
      st.Dest = TRtfDest::FontTable;
      return;
    }
    if (w == u"colortbl") {
      st.Dest = TRtfDest::ColorTable;
      return;
    }
    if (IsSkippedDestination(w)) {
      st.Dest = TRtfDest::Skip;
      return;
    }
    if (st.Dest == TRtfDest::FontTable) {
      if (w == u"f") {
        // A new \f also closes the entry before it, so entries need not sit in groups of their
        // own.
        FinishFont(st);
        st.FontNumber = p;
        st.FontCharSet = 0;
        fontName_.clear();
      } else if (w == u"fcharset") {
        st.FontCharSet = uint8_t(p);
      }
      // Leaves before the text words below, where \f selects a font instead of defining one.
      return;
    }
    if (st.Dest == TRtfDest::ColorTable) {
      if (w == u"red") red_ = std::clamp(p, 0, 255);
      if (w == u"green") green_ = std::clamp(p, 0, 255);
      if (w == u"blue") blue_ = std::clamp(p, 0, 255);
      return;
    }
    if (st.Dest == TRtfDest::Skip) return;
    if (w == u"uc") {
      st.UcSkip = std::clamp(p, 0, 8);
    } else if (w == u"par" || w == u"line" || w == u"sect" || w == u"page") {
      Char(st, u'\r');
    } else if (w == u"tab") {
      Char(st, u'\t');
    } else if (w == u"emdash") {
      Char(st, u'\u2014');
    } else if (w == u"endash") {
      Char(st, u'\u2013');
    } else if (w == u"bullet") {
      Char(st, u'\u2022');
    } else if (w == u"lquote") {
      Char(st, u'\u2018');
    } else if (w == u"rquote") {
      Char(st, u'\u2019');
    } else if (w == u"ldblquote") {
      Char(st, u'\u201C');
    } else if (w == u"rdblquote") {
      Char(st, u'\u201D');
    } else if (w == u"plain") {
      // \plain resets the character format only; alignment belongs to the paragraph and is carried
      // over.
      const uint8_t align = st.Fmt.Align;
      st.Fmt = TRTFCharFormat{};
      if (const TRtfFont* f = FontOf(defaultFont_)) {
        st.Fmt.Face = f->Name;
        st.Fmt.CharSet = f->CharSet;
      }
      st.Fmt.Align = align;
    } else if (w == u"deff") {
      defaultFont_ = p;
    } else if (w == u"b") {
      st.Fmt.Bold = on;
    } else if (w == u"i") {
      st.Fmt.Italic = on;
    } else if (w == u"ul") {
      st.Fmt.Underline = on;
    } else if (w == u"ulnone") {
      st.Fmt.Underline = false;
    } else if (w == u"strike") {
      st.Fmt.StrikeOut = on;
    } else if (w == u"f") {
      if (const TRtfFont* f = FontOf(p)) {
        st.Fmt.Face = f->Name;
        st.Fmt.CharSet = f->CharSet;
      }
    } else if (w == u"fs" && hasParam && p > 0) {
      st.Fmt.HalfPoints = std::min(p, 3276);
    } else if (w == u"cf") {
      // Entry 0 and numbers outside the table give colour 0. The index counts the automatic entry,
      // so \cf1 is the first real colour.
      st.Fmt.Color = p > 0 && size_t(p) < colors_.size() ? colors_[size_t(p)] : 0;
    } else if (w == u"pard") {
      st.Fmt.Align = 0;
    } else if (w == u"ql" || w == u"qj") {
      // Justified paragraphs are treated as left aligned.
      st.Fmt.Align = 0;
    } else if (w == u"qc") {
      st.Fmt.Align = 1;
    } else if (w == u"qr") {
      st.Fmt.Align = 2;
    }
  }

  StringView src_;
  size_t pos_ = 0;
  String& text_;
  std::vector<TRTFCharFormat>& formats_;
  std::vector<TRtfFont> fonts_;
  String fontName_;
  // colour table entries; the first is the automatic colour
  std::vector<gfx::TColor> colors_;
  int32_t red_ = 0, green_ = 0, blue_ = 0;
  int32_t defaultFont_ = 0;
};

}  // namespace

void TStavixRTF::ReadRTF(StringView rtf) {
  text_.clear();
  formats_.clear();
  TRtfReader reader(rtf, text_, formats_);
  defaultFormat_ = reader.Read();
}

void TStavixRTF::SetRTFString(StringView value) {
  text_.clear();
  formats_.clear();
  // SetPlainText takes its format from here once the lists are empty, so plain input gets the
  // default format and not that of the previous content.
  defaultFormat_ = TRTFCharFormat{};
  selStart_ = 0;
  if (value.empty()) return;
  if (!IsRTFText(value)) {
    SetPlainText(value);
    return;
  }
  ReadRTF(value);
}

// ----------------------------------------------------------------------------- writing

namespace {

// The output is pure ASCII. Control characters other than the tab are dropped.
void AppendRtfText(std::string& out, StringView text) {
  for (char16_t c : text) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += char(c);
    } else if (c == u'\t') {
      out += "\\tab ";
    } else if (c >= 0x20 && c < 0x80) {
      out += char(c);
    } else if (c < 0x20) {
      continue;
    } else {
      out += "\\u" + std::to_string(int16_t(c)) + "?";
    }
  }
}

}  // namespace

// Works in two passes: the first gathers the fonts and colours in use, because the tables precede
// the text; the second writes the text with indexes into them.
String TStavixRTF::RTFString() const {
  // font and colour tables of what the document uses
  std::vector<std::pair<String, uint8_t>> fonts;
  std::vector<gfx::TColor> colors;
  // Finds the entry or appends it. Once the tables are written, calls only find entries, since the
  // first pass has added them.
  auto fontIndex = [&](const TRTFCharFormat& f) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i].first == f.Face && fonts[i].second == f.CharSet) return i;
    fonts.emplace_back(f.Face, f.CharSet);
    return fonts.size() - 1;
  };
  // Returns the position plus one, because entry 0 of the written table is the empty automatic
  // colour.
  auto colorIndex = [&](gfx::TColor c) {
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == c) return i + 1;
    colors.push_back(c);
    return colors.size();
  };
  const TRTFCharFormat& start = formats_.empty() ? defaultFormat_ : formats_.front();
  // Registered first, the start format gets font 0, which \deff0 names, and colour 1.
  fontIndex(start);
  colorIndex(start.Color);
  for (const TRTFCharFormat& f : formats_) {
    fontIndex(f);
    colorIndex(f.Color);
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(fonts[i].second) + " ";
    AppendRtfText(out, fonts[i].first);
    out += ";}";
  }
  out += "}{\\colortbl ;";
  // Red is the low byte: 0x0000FF gives \red255\green0\blue0.
  for (gfx::TColor c : colors)
    out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string((c >> 16) & 0xFF) + ";";
  out += "}\n";
  auto formatWords = [&](const TRTFCharFormat& f) {
    // \plain clears the switches first, so an attribute that is off needs no word.
    std::string w = "\\plain\\f" + std::to_string(fontIndex(f)) + "\\fs" + std::to_string(f.HalfPoints) + "\\cf" +
                    std::to_string(colorIndex(f.Color));
    if (f.Bold) w += "\\b";
    if (f.Italic) w += "\\i";
    if (f.Underline) w += "\\ul";
    if (f.StrikeOut) w += "\\strike";
    return w + " ";
  };
  auto paraWords = [](const TRTFCharFormat& f) {
    // \pard resets the alignment, so only centred and right need a word.
    return std::string("\\pard") + (f.Align == 1 ? "\\qc" : f.Align == 2 ? "\\qr" : "") + " ";
  };
  out += paraWords(start) + formatWords(start);
  const TRTFCharFormat* current = &start;
  for (size_t i = 0; i < text_.size(); ++i) {
    const TRTFCharFormat& f = formats_[i];
    // Format words are written only on a change; the reader keeps the character format across \par
    // and \pard.
    if (!(f == *current)) {
      out += formatWords(f);
      current = &f;
    }
    if (text_[i] == u'\r') {
      out += "\\par\n";
      // the paragraph format of the next paragraph comes from its first character
      if (i + 1 < text_.size()) out += paraWords(formats_[i + 1]);
      continue;
    }
    AppendRtfText(out, StringView(&text_[i], 1));
  }
  // The reader removes one final paragraph mark, so one is added here. In an empty document this
  // mark is also what carries the format.
  out += "\\par\n}";
  return FromUtf8(out);
}

// ----------------------------------------------------------------------------- plain text

String TStavixRTF::PlainText() const { return Ext_Str::ReplaceAll(text_, u"\r", u"\r\n"); }

void TStavixRTF::SetPlainText(StringView value) {
  // Copied before the text is replaced. The new text takes the format of the old first character,
  // and storing it as the default preserves it even when the new text is empty.
  const TRTFCharFormat f = formats_.empty() ? defaultFormat_ : formats_.front();
  text_ = ToDocumentText(value);
  formats_.assign(text_.size(), f);
  defaultFormat_ = f;
}

// ----------------------------------------------------------------------------- find and replace

namespace {

bool IsWordChar(char16_t c) {
  // From 0xC0 up, every code counts as part of a word except 0xD7 and 0xF7, the multiplication and
  // division signs.
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  // Latin-1 small letters lie 32 above their capitals, as 0xE4 and 0xC4 do. The division sign 0xF7
  // is left out, since it would fold to the multiplication sign.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
  return c;
}

}  // namespace

// A match has to lie wholly inside the range: "cd" is not found in "abcd" with StartPos 1 and
// Length 2, because the range ends before the d. The result is -1 when nothing matches or the
// arguments give no range.
int32_t TStavixRTF::FindText(StringView SearchStr, int32_t StartPos, int32_t Length, TRTFSearchTypes Options) const {
  const String search = ToDocumentText(SearchStr);
  if (search.empty() || StartPos < 0 || Length <= 0) return -1;
  // Summed in 64 bits, since StartPos plus a large Length could overflow int32_t.
  const int64_t end = std::min<int64_t>(int64_t(text_.size()), int64_t(StartPos) + Length);
  const bool matchCase = (Options & st_MatchCase) != 0;
  for (int64_t p = StartPos; p + int64_t(search.size()) <= end; ++p) {
    bool ok = true;
    for (size_t k = 0; k < search.size() && ok; ++k) {
      const char16_t a = text_[size_t(p) + k], b = search[k];
      ok = matchCase ? a == b : FoldCase(a) == FoldCase(b);
    }
    if (!ok) continue;
    if (Options & st_WholeWord) {
      const size_t after = size_t(p) + search.size();
      // Neighbours come from the whole text, not just the range, so the tail of a word does not
      // pass as a whole word when the range starts inside it.
      if ((p > 0 && IsWordChar(text_[size_t(p) - 1])) || (after < text_.size() && IsWordChar(text_[after])))
        continue;
    }
    return int32_t(p);
  }
  return -1;
}

int32_t TStavixRTF::FindText(StringView SearchStr, int32_t StartPos, TRTFSearchTypes Options) const {
  return FindText(SearchStr, StartPos, int32_t(std::min<size_t>(text_.size(), INT32_MAX)), Options);
}

int32_t TStavixRTF::ReplaceText(StringView SearchStr, StringView ReplaceStr, int32_t StartPos, int32_t Length,
                                TRTFSearchTypes Options) {
  const int32_t found = FindText(SearchStr, StartPos, Length, Options);
  if (found < 0) return found;
  // Measured after conversion: a CR LF in SearchStr is one character in the document.
  const size_t len = ToDocumentText(SearchStr).size();
  // The replacement takes the format of the first replaced character. A copy is needed because the
  // erase below removes that element.
  const TRTFCharFormat f = formats_[size_t(found)];
  const String repl = ToDocumentText(ReplaceStr);
  text_.replace(size_t(found), len, repl);
  // The same span is exchanged in the format list, which keeps both lists equally long when the
  // replacement is shorter or longer.
  formats_.erase(formats_.begin() + found, formats_.begin() + found + std::ptrdiff_t(len));
  formats_.insert(formats_.begin() + found, repl.size(), f);
  selStart_ = found + int32_t(repl.size());
  return found;
}

void TStavixRTF::ReplaceAll(StringView SearchStr, StringView ReplaceStr) {
  // each search starts after the text inserted last, so a replacement
  // holding the search text is not found again
  int32_t from = 0;
  while (from <= int32_t(text_.size())) {
    const int32_t len = int32_t(text_.size()) - from;
    // Options 0 ignores case and also matches inside words. Replacing "a" by "aa" in "ba" finds
    // position 1 and goes on from 3, where the length is 0 and the loop ends.
    if (ReplaceText(SearchStr, ReplaceStr, from, len, 0) < 0) break;
    from = selStart_;
  }
}

String TStavixRTF::GetTextRange(int32_t StartPos, int32_t EndPos) const {
  // 0 and -1 together ask for the whole text. Paragraph marks stay a single CR, unlike in
  // PlainText.
  if (StartPos == 0 && EndPos == -1) return text_;
  if (StartPos < 0 || StartPos >= EndPos || size_t(StartPos) >= text_.size()) return String();
  return text_.substr(size_t(StartPos), size_t(EndPos - StartPos));
}

// ----------------------------------------------------------------------------- rendering

namespace {

// Page units (tenths of a millimetre) of a size in half points.
int32_t FontHeightOf(const TRTFCharFormat& f) { return std::max(1, int32_t(f.HalfPoints * 127 / 72)); }

gfx::Font DeviceFontOf(const TRTFCharFormat& f) {
  gfx::TFontDesc d;
  d.Face = f.Face;
  // 24 half points, a 12 point font, are 24 * 127 / 72 = 42 page units, passed as -42.
  d.Height = -FontHeightOf(f);
  d.Weight = f.Bold ? 700 : 400;
  d.Italic = f.Italic;
  d.Underline = f.Underline;
  d.StrikeOut = f.StrikeOut;
  d.CharSet = f.CharSet;
  return gfx::CreateFont(d);
}

struct TRtfRun {
  size_t From = 0, To = 0;  // characters of the document
  int32_t X = 0;            // offset in the line
  int32_t Width = 0;
  int32_t Ascent = 0;
};
struct TRtfLine {
  std::vector<TRtfRun> Runs;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Ascent = 0;
  uint8_t Align = 0;
};

// Breaks the document into lines, measuring with the context it is given. Text and formats are
// held by reference and must not change while it is in use.
class TRtfLayout {
 public:
  TRtfLayout(gfx::DeviceContext& dc, const String& text, const std::vector<TRTFCharFormat>& fmts)
      : dc_(dc), text_(text), fmts_(fmts) {}

  std::vector<TRtfLine> Lines(int32_t maxWidth) {
    std::vector<TRtfLine> lines;
    size_t p = 0;
    // The test includes the end position, so a text ending in a paragraph mark gets an empty last
    // line and an empty text gets one line.
    while (p <= text_.size()) {
      size_t end = text_.find(u'\r', p);
      if (end == String::npos) end = text_.size();
      Paragraph(p, end, maxWidth, lines);
      p = end + 1;
    }
    return lines;
  }

 private:
  // Measures each stretch of equal format with its own font, so a range may mix formats.
  int32_t Width(size_t from, size_t to) {
    int32_t w = 0;
    for (size_t a = from; a < to;) {
      size_t b = a + 1;
      while (b < to && fmts_[b] == fmts_[a]) ++b;
      gfx::FontSelection sel(dc_, DeviceFontOf(fmts_[a]));
      w += dc_.GetTextExtent(StringView(text_).substr(a, b - a)).CX;
      a = b;
    }
    return w;
  }

  void Paragraph(size_t from, size_t to, int32_t maxWidth, std::vector<TRtfLine>& lines) {
    size_t start = from;
    if (from == to) {
      // The loop below yields no line for an empty paragraph, so it is added here.
      lines.push_back(MakeLine(from, to));
      return;
    }
    while (start < to) {
      // the longest run of whole words from start that fits
      size_t end = start, p = start;
      while (p < to) {
        size_t q = p;
        while (q < to && text_[q] == u' ') ++q;
        while (q < to && text_[q] != u' ') ++q;
        // The first word is taken even if it is too wide; otherwise end would stay at start and
        // the loop would never finish. With a width of 5 and characters 1 wide, "ab cd ef" breaks
        // into "ab cd" and "ef".
        if (end > start && Width(start, q) > maxWidth) break;
        end = q;
        p = q;
      }
      lines.push_back(MakeLine(start, end));
      // Spaces at the break belong to neither line.
      start = end;
      while (start < to && text_[start] == u' ') ++start;
    }
  }

  TRtfLine MakeLine(size_t from, size_t to) {
    TRtfLine line;
    // The format at the line start decides the alignment. For an empty paragraph that is its own
    // mark, or the last character when it stands at the end of the text.
    const size_t fmtAt = std::min(from, fmts_.empty() ? 0 : fmts_.size() - 1);
    line.Align = fmts_.empty() ? 0 : fmts_[fmtAt].Align;
    int32_t descent = 0;
    for (size_t a = from; a < to;) {
      size_t b = a + 1;
      while (b < to && fmts_[b] == fmts_[a]) ++b;
      gfx::FontSelection sel(dc_, DeviceFontOf(fmts_[a]));
      const gfx::TTextMetrics tm = dc_.GetTextMetrics();
      TRtfRun run{a, b, line.Width, dc_.GetTextExtent(StringView(text_).substr(a, b - a)).CX, tm.Ascent};
      line.Width += run.Width;
      line.Ascent = std::max(line.Ascent, tm.Ascent);
      // Ascent and descent are tracked apart, as their maxima can come from different runs: ascent
      // 30 with descent 10 beside ascent 20 with descent 15 makes a height of 45.
      descent = std::max(descent, tm.Height - tm.Ascent + tm.ExternalLeading);
      line.Runs.push_back(run);
      a = b;
    }
    if (line.Runs.empty() && !fmts_.empty()) {
      // An empty line has no run to measure, so the font found above gives its height.
      gfx::FontSelection sel(dc_, DeviceFontOf(fmts_[fmtAt]));
      const gfx::TTextMetrics tm = dc_.GetTextMetrics();
      line.Ascent = tm.Ascent;
      descent = tm.Height - tm.Ascent + tm.ExternalLeading;
    }
    line.Height = line.Ascent + descent;
    return line;
  }

  gfx::DeviceContext& dc_;
  const String& text_;
  const std::vector<TRTFCharFormat>& fmts_;
};

}  // namespace

// Lays the text out on DC and draws it when there is a RenderTarget; a null target only measures.
// ExtRect supplies the available size and comes back with Bottom set to the end of the lines that
// fit. Loading the string replaces the object's current content.
void TStavixRTF::PerformRender(gfx::DeviceContext& DC, StringView ARTFString, bool RenderTransparent,
                               gfx::DeviceContext* RenderTarget, TRect& ExtRect) {
  if (ARTFString.empty()) {
    ExtRect = TRect{0, 0, 0, 0};
    return;
  }
  SetRTFString(ARTFString);
  const int32_t width = ExtRect.Right - ExtRect.Left;
  const int32_t height = ExtRect.Bottom - ExtRect.Top;
  gfx::StateGuard keep(DC);
  TRtfLayout layout(DC, text_, formats_);
  const std::vector<TRtfLine> lines = layout.Lines(width);
  // as many lines as fit into the height
  int32_t used = 0;
  size_t count = 0;
  for (const TRtfLine& l : lines) {
    // Stops at the first line that does not fit whole: a height of 100 holds two lines of 40, and
    // Bottom becomes Top + 80.
    if (used + l.Height > height) break;
    used += l.Height;
    ++count;
  }
  ExtRect.Bottom = ExtRect.Top + used;
  if (!RenderTarget) return;
  gfx::DeviceContext& out = *RenderTarget;
  gfx::StateGuard keepTarget(out);
  out.SetBkMode(gfx::BkMode::Transparent);
  (void)RenderTransparent;  // the text is written without background either way
  out.SetTextAlign(gfx::TextAlign::Left | gfx::TextAlign::Top);
  // Output starts at the target's origin; ExtRect gives the size but does not shift the text.
  int32_t y = 0;
  for (size_t i = 0; i < count; ++i) {
    const TRtfLine& l = lines[i];
    const int32_t dx = l.Align == 1 ? (width - l.Width) / 2 : l.Align == 2 ? width - l.Width : 0;
    for (const TRtfRun& r : l.Runs) {
      const TRTFCharFormat& f = formats_[r.From];
      gfx::FontSelection sel(out, DeviceFontOf(f));
      out.SetTextColor(f.Color);
      // Text is placed by its top edge, so a run with a smaller ascent moves down to share the
      // baseline: a run ascent of 20 in a line of 30 starts 10 lower.
      out.TextOut(dx + r.X, y + l.Ascent - r.Ascent, StringView(text_).substr(r.From, r.To - r.From));
    }
    y += l.Height;
  }
}

// ----------------------------------------------------------------------------- free functions

String RTFToPlainText(StringView Value, bool RemoveLineFeeds) {
  TStavixRTF rtf;
  rtf.SetRTFString(Value);
  String r = rtf.PlainText();
  // PlainText ends paragraphs with CR LF, so a single CR remains for each.
  if (RemoveLineFeeds) r = Ext_Str::ReplaceAll(r, u"\n", u"");
  return r;
}

String SetRTFPlainText(StringView Value, StringView Text) {
  TStavixRTF rtf;
  // Value is loaded for its format: SetPlainText then gives the new text the format of the first
  // character found here.
  rtf.SetRTFString(Value);
  rtf.SetPlainText(Text);
  return rtf.RTFString();
}

}  // namespace stavix
