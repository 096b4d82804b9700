// Cutting a coded field content into its parts (codes, plain texts in
// apostrophes, numbers after a colon, quantity digits, marks and, in SEP
// layer fields, field prefixes such as "S:" that switch to another
// dictionary), one part per call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_Dictionary;
class TSClass_DictionaryRegistration;
class TDictionaryQueryRestriction;

// Kinds of part (CutCode).
enum TDictionaryCutKind : uint8_t {
  dck_End = 0,             // nothing left
  dck_OpenText = 1,        // plain text without closing apostrophe (CutTeil: the rest, apostrophe included)
  dck_Text = 2,            // plain text in apostrophes (CutTeil without them)
  dck_Code = 3,            // a code of the field's own dictionary
  dck_FirstSEPField = 4,   // 4..8: after "S:", "P:", "G:", "F:", "Z:"
  dck_LastPrefixField = 8,
  dck_LastSEPField = 12,   // 9..12: further SEP fields chosen by the default field
  dck_LeadingDelimiter = 13
};

// The longest content that translation and recoding take (a stored memo is
// far shorter); a longer one raises the system's error 8894.
constexpr size_t kMaxCodedContentLength = 262144;
void CheckCodedContentLength(StringView content);

// The descriptor of the SEP field dictionary of a kind (4..12) for a field
// dictionary descriptor; empty for other kinds.
String SEPFieldDictionaryDescriptor(StringView fieldDictionary, int kind);

// The length of the longest code of the dictionary.
size_t LongestCodeLength(const TSClass_Dictionary& dictionary);
// The length of the shortest beginning of text, up to longestCode
// characters, that is a code of the dictionary (under the restriction when
// given); 0 when none is.
size_t ShortestCodePrefix(const TSClass_Dictionary& dictionary, StringView text,
                          TDictionaryQueryRestriction* restriction, size_t longestCode);

class TDictionaryParseHelper {
 public:
  // Dictionaries are resolved in the registration (the global one when null).
  explicit TDictionaryParseHelper(StringView fieldContent, TSClass_DictionaryRegistration* registration = nullptr);

  // Cuts the next part. useTheSEP: SEP layer field; sepDefWB (0..9) is added
  // to the kind of a plain code in SEP mode.
  void NextCut(StringView dictionaryDesc, bool useTheSEP, int32_t sepDefWB);
  // woran, then the quantity digit, the mark and the delimiter of the part.
  String AppendCodeExtensions(const String& woran) const;
  // The same, appended to r in place.
  void AppendCodeExtensionsTo(String& r) const;
  // woran, a "," unless it ends with one of dicChars, the alternate code (or
  // the part) and the extensions.
  String AppendCode(const String& woran, StringView dicChars, const String& alternateCode) const;
  // The dictionary of the current part (SEPWB) when it is loaded.
  TSClass_Dictionary* PartDictionary() const;
  TSClass_DictionaryRegistration* Registration() const { return registration_; }

  // What is left of the content after the parts cut so far.
  StringView Rest() const { return StringView(content_).substr(pos_); }
  // Where the rest begins (0-based).
  size_t Position() const { return pos_; }
  // Moves the beginning of the rest on by n characters.
  void Skip(size_t n) { pos_ = std::min(content_.size(), pos_ + n); }

  int32_t ContentLen = 0;
  String SEPWB;
  String CutTeil;
  char16_t CutChar = 0;
  char16_t FZ = u' ';
  uint8_t CutCode = 0, VCutCode = 0, SatzCode = 0, LenKorr = 0;
  int32_t Zahl = 0;
  int32_t ActCutPos = 1;
  bool FieldZAn = false;
  bool SyntaxOptionColon = false, SyntaxOptionParenthesis = false;

 private:
  void CutOnePart(const TSClass_Dictionary& dictionary, bool useTheSEP);
  // The position of the first delimiter of the dictionary at or after from
  // (the content's length when none follows). Parts are cut forwards only, so
  // the last answer per dictionary is kept and a later search starting before
  // it costs nothing: walking a whole content stays linear in its length.
  size_t NextDelimiter(const TSClass_Dictionary& dictionary, size_t from);

  struct DelimiterSearch {
    const TSClass_Dictionary* dictionary;
    size_t from, at;
  };
  TSClass_DictionaryRegistration* registration_;
  String content_;
  size_t pos_ = 0;
  std::vector<DelimiterSearch> delimiterSearches_;
};

}  // namespace stavix
