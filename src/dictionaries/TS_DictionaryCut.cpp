// Cutting coded field contents into parts, and recoding their codes into
// their database forms.
#include "dictionaries/TS_DictionaryCut.h"

#include <algorithm>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

namespace {

// Kinds 4 to 8 can be written as a prefix in the content. Kinds 9 to 12 count as SEP kinds too,
// but are reached only through the default field.
bool IsPrefixKind(int kind) { return kind >= dck_FirstSEPField && kind <= dck_LastPrefixField; }
bool IsSEPKind(int kind) { return kind >= dck_FirstSEPField && kind <= dck_LastSEPField; }

// The field prefixes of kinds 4 to 8, in kind order.
constexpr const char16_t* kFieldPrefixes[] = {u"S:", u"P:", u"G:", u"F:", u"Z:"};

bool PrefixMatchesExactly(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// In the list of codes that end with a digit (kept only when the dictionary
// uses that list): such a code keeps its digit.
bool InExtIntCodes(const TSClass_Dictionary* d, StringView code) {
  // A null dictionary is allowed, because NextCut passes PartDictionary(), which returns null when
  // the part's dictionary is not loaded.
  if (!d || !d->GetDescription()->UseExtIntCodes()) return false;
  const auto& l = d->GetCodes()->ExtIntCodes();
  // The binary search needs the list sorted by CompareStr; under another order, codes would be
  // missed and lose their digit.
  return std::binary_search(l.begin(), l.end(), String(code),
                            [](const String& a, const String& b) { return CompareStr(a, b) < 0; });
}

bool IsDelimiter(const TSClass_Dictionary& d, char16_t c) {
  const auto& cut = d.GetDescription()->Dic_CutChar;
  return std::find(cut.begin(), cut.end(), c) != cut.end();
}

String TrimBlanks(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return String(s.substr(b, e - b));
}

}  // namespace

void CheckCodedContentLength(StringView content) {
  if (content.size() > kMaxCodedContentLength)
    throw EStavixError::CreateResFmt(8894, {int(kMaxCodedContentLength)});
}

String SEPFieldDictionaryDescriptor(StringView field, int kind) {
  static const char16_t* kSG[] = {u"STRAT", u"PETRO", u"GENES", u"FARBE", u"ZUSA",
                                  u"BSBG",  u"BSBV",  u"BOGRP", u"KALK"};
  if (!IsSEPKind(kind)) return String();
  // The kind becomes the index into the name tables: kind 4 gives 0 and STRAT, kind 12 gives 8 and
  // KALK.
  const int i = kind - dck_FirstSEPField;
  const String sg = u"SG" + String(kSG[i]);
  // The two-letter beginnings take the full field name for all nine kinds, so S3SART with kind 5
  // gives S3PETRO.
  for (const char16_t* two : {u"LB", u"BW", u"S3", u"RP", u"NU"})
    if (PrefixMatchesExactly(field, two)) return String(two) + kSG[i];
  // The three longer beginnings know only the prefix kinds: SAB with kind 4 gives SABSTRA and LFWB
  // with kind 7 gives LFWBF. With kinds 9 to 12 they fall through to the SG dictionaries.
  if (i < 5) {
    static const char16_t* kFive[] = {u"STRA", u"PETR", u"GENE", u"FARB", u"ZUSA"};
    if (PrefixMatchesExactly(field, u"SAB")) return u"SAB" + String(kFive[i]);
    if (PrefixMatchesExactly(field, u"GSA")) return u"GSA" + String(kFive[i]);
    if (PrefixMatchesExactly(field, u"LFWB")) return u"LFWB" + String(1, u"SPGFZ"[i]);
  }
  return sg;
}

size_t LongestCodeLength(const TSClass_Dictionary& d) {
  size_t longest = 0;
  auto* codes = d.GetCodes();
  for (int i = 0; i < codes->Count(); ++i)
    if (auto* c = codes->CodeAt(i)) longest = std::max(longest, c->Code().size());
  return longest;
}

size_t ShortestCodePrefix(const TSClass_Dictionary& d, StringView text, TDictionaryQueryRestriction* restriction,
                          size_t longestCode) {
  for (size_t n = 1; n <= std::min(longestCode, text.size()); ++n) {
    // The mark is set back to a blank for each length, so that nothing a failed search left in it
    // reaches the next one.
    String fz(u" ");
    if (d.SEARCH_CODEExt(text.substr(0, n), fz, restriction)) return n;
  }
  return 0;
}

TDictionaryParseHelper::TDictionaryParseHelper(StringView fieldContent, TSClass_DictionaryRegistration* registration)
    : ContentLen(int32_t(fieldContent.size())),
      registration_(registration ? registration : GlobalDictionaryRegistration()),
      content_(fieldContent) {}

TSClass_Dictionary* TDictionaryParseHelper::PartDictionary() const {
  return registration_ ? registration_->GetDictionaryByDescriptor(SEPWB) : nullptr;
}

size_t TDictionaryParseHelper::NextDelimiter(const TSClass_Dictionary& d, size_t from) {
  DelimiterSearch* search = nullptr;
  for (auto& s : delimiterSearches_)
    if (s.dictionary == &d) search = &s;
  // The kept answer holds for a start anywhere between the old start and the delimiter found. In
  // "ab:3,c" the first search finds the comma at 4; after the cut at the colon, the search for "3"
  // also starts at 4 and reuses it.
  if (search && from >= search->from && from <= search->at) return search->at;
  size_t i = from;
  while (i < content_.size() && !IsDelimiter(d, content_[i])) ++i;
  if (search)
    *search = {&d, from, i};
  else
    delimiterSearches_.push_back({&d, from, i});
  return i;
}

void TDictionaryParseHelper::CutOnePart(const TSClass_Dictionary& d, bool useTheSEP) {
  CutChar = 0;
  const size_t n = content_.size();
  if (pos_ >= n) {
    CutCode = dck_End;
    CutTeil.clear();
    return;
  }
  // A delimiter at the start of the rest is a part of its own with empty text, so ",,a" gives two
  // such parts before the code and recoding can write both commas back.
  if (IsDelimiter(d, content_[pos_])) {
    CutCode = dck_LeadingDelimiter;
    CutChar = content_[pos_++];
    CutTeil.clear();
    return;
  }
  CutCode = dck_OpenText;
  if (d.GetDescription()->AllowKlartext() && content_[pos_] == u'\'') {
    const size_t close = content_.find(u'\'', pos_ + 1);
    // The position is not moved here, so another call would return the same open text again. A
    // caller has to stop at dck_OpenText.
    if (close == String::npos) {
      CutTeil = content_.substr(pos_);  // the rest stays as it is
      return;
    }
    CutCode = dck_Text;
    CutTeil = content_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    if (pos_ < n && IsDelimiter(d, content_[pos_])) CutChar = content_[pos_++];
    CutTeil = TrimBlanks(CutTeil);
    return;
  }
  // The part runs up to the next delimiter; only what is taken is copied.
  size_t begin = pos_;
  // The character at pos_ is known to be no delimiter, so the search starts one behind it, and the
  // part takes in at least one character.
  const size_t end = NextDelimiter(d, pos_ + 1);
  const char16_t delimiter = end < n ? content_[end] : char16_t(0);
  size_t after = end < n ? end + 1 : n;  // where the rest begins
  CutCode = dck_Code;
  bool parenthesisedStrat = false;
  if (useTheSEP)
    for (int k = 0; k < 5; ++k)
      if (PrefixMatchesExactly(StringView(content_).substr(begin, end - begin), kFieldPrefixes[k])) {
        begin += 2;
        CutCode = uint8_t(dck_FirstSEPField + k);
        // This applies where "(" is itself a delimiter and follows "S:" directly. In "S:(kro),x"
        // the part becomes "(kro)", the comma goes to CutChar and the rest is "x". Without a
        // closing parenthesis the part takes the whole rest.
        if (k == 0 && begin == end && delimiter == u'(') {
          // The stratigraphic text in parentheses belongs to the part.
          parenthesisedStrat = true;
          const size_t close = content_.find(u')', after);
          const size_t stop = close == String::npos ? n : close + 1;
          CutTeil = u"(" + content_.substr(after, stop - after);
          pos_ = stop;
          if (close != String::npos && pos_ < n && IsDelimiter(d, content_[pos_])) CutChar = content_[pos_++];
          CutTeil = TrimBlanks(CutTeil);
          return;
        }
        break;
      }
  // "code:number": the code ends at the colon, the number is the next part
  // (the rest begins behind the colon).
  size_t stop = end;
  CutChar = delimiter;
  if (!parenthesisedStrat) {
    // The search starts behind a field prefix, so the colon of "S:" is not taken for a number
    // colon. "S:ab:3" gives "ab" with CutChar ":", and the rest is "3".
    const size_t colon = StringView(content_).substr(begin, end - begin).find(u':');
    if (colon != StringView::npos) {
      stop = begin + colon;
      CutChar = u':';
      after = stop + 1;
    }
  }
  CutTeil = TrimBlanks(StringView(content_).substr(begin, stop - begin));
  pos_ = after;
}

void TDictionaryParseHelper::NextCut(StringView dictionaryDesc, bool useTheSEP, int32_t sepDefWB) {
  // Without the dictionary only CutCode changes; the other fields keep the values of the previous
  // part and the position stays.
  TSClass_Dictionary* d = registration_ ? registration_->GetDictionaryByDescriptor(dictionaryDesc) : nullptr;
  if (!d) {
    CutCode = dck_End;
    return;
  }
  ActCutPos = int32_t(pos_);
  FZ = u' ';
  Zahl = 0;
  SatzCode = 0;
  // The field's own dictionary is the starting value; it stays in force when the part belongs to
  // no SEP field or that field's dictionary is not loaded.
  SEPWB = d->GetDescription()->Descriptor();
  CutOnePart(*d, useTheSEP);
  int kind = CutCode;
  if (useTheSEP) {
    if (IsPrefixKind(kind)) {
      SatzCode = uint8_t(kind);
      // Each prefixed part decides afresh whether the next code continues its
      // field, so a "-" that ended an earlier field's part does not outlive
      // the "," that ends this one ("P:G-F:br,x": x is no colour).
      FieldZAn = CutChar == u'-' || (CutChar == u'=' && kind == 7);
      LenKorr = 2;
    } else {
      LenKorr = 0;
    }
    // A code without a prefix takes over the previous part's kind when that part left its field
    // open. In "F:br-gr,x" the code "gr" becomes kind 7; it uses the continuation up, so "x" is a
    // plain code again.
    if (kind == dck_Code && FieldZAn && IsPrefixKind(VCutCode)) kind = VCutCode;
    // Default fields are 0..9; another value chooses none.
    if (kind == dck_Code && sepDefWB > 0 && sepDefWB <= 9) kind += sepDefWB;
    if (IsSEPKind(kind)) {
      const String fieldDesc = SEPFieldDictionaryDescriptor(d->GetDescription()->Descriptor(), kind);
      if (auto* f = registration_->GetDictionaryByDescriptor(fieldDesc)) SEPWB = f->GetDescription()->Descriptor();
    }
    VCutCode = uint8_t(kind);
    if (LenKorr == 0) FieldZAn = false;
  } else {
    LenKorr = 0;
  }
  CutCode = uint8_t(kind);
  if (kind > dck_Text && !CutTeil.empty()) {
    // Marks come off before the digit, since they stand behind it: "ab3?" leaves "ab3" for the
    // digit split. Of several marks the last one is kept, so "ab?!" gives FZ "!".
    if (CutTeil.back() == u'?' || CutTeil.back() == u'!') {
      FZ = CutTeil.back();
      while (!CutTeil.empty() && (CutTeil.back() == u'?' || CutTeil.back() == u'!')) CutTeil.pop_back();
    }
    int digit = 0;
    if (useTheSEP && IsSEPKind(kind)) {
      // The text is copied for the call because CutTeil also receives the result. SEP fields use
      // the fixed range 1 to 5, other codes the range of their dictionary, where a minimum of 0
      // turns the split off.
      if (!InExtIntCodes(PartDictionary(), CutTeil)) Ext_Str::SplitTrailingDigit(String(CutTeil), 1, 5, CutTeil, digit);
    } else if (kind == dck_Code) {
      if (!InExtIntCodes(d, CutTeil) && d->FDic_MinZahl != 0)
        Ext_Str::SplitTrailingDigit(String(CutTeil), d->FDic_MinZahl, d->FDic_MaxZahl, CutTeil, digit);
    }
    Zahl = digit;
  }
}

void TDictionaryParseHelper::AppendCodeExtensionsTo(String& r) const {
  // The order is that of the written content: a part cut from "ab3?," gets "3?," appended again.
  if (Zahl != 0) r += IntToStr(Zahl);
  if (FZ != u' ') r.push_back(FZ);
  if (CutChar != 0) r.push_back(CutChar);
}

String TDictionaryParseHelper::AppendCodeExtensions(const String& woran) const {
  String r = woran;
  AppendCodeExtensionsTo(r);
  return r;
}

String TDictionaryParseHelper::AppendCode(const String& woran, StringView dicChars, const String& alternateCode) const {
  String r = woran;
  if (!r.empty() && dicChars.find(r.back()) == StringView::npos) r.push_back(u',');
  r += alternateCode.empty() ? CutTeil : alternateCode;
  AppendCodeExtensionsTo(r);
  return r;
}

// ---------------------------------------------------------------- recoding

String TSClass_Dictionary::EDIT_RecodeCodes(StringView fieldData, bool useTheSEP, int32_t sepDefWB) const {
  String result;
  if (fieldData.empty()) return result;
  CheckCodedContentLength(fieldData);
  result.reserve(fieldData.size() + fieldData.size() / 2);  // recoded codes are about as long as the codes
  const String own = GetDescription()->Descriptor();
  TDictionaryParseHelper cutter(fieldData);
  for (;;) {
    cutter.NextCut(own, useTheSEP, sepDefWB);
    // The loop also ends here at once, with an empty result, when this dictionary is not loaded in
    // the global registration.
    if (cutter.CutCode == dck_End) break;
    TSClass_Dictionary* part = cutter.PartDictionary();
    if (!part) break;
    if (cutter.CutCode == dck_Text) {
      result += u"'" + cutter.CutTeil + u"'";
      if (cutter.CutChar != 0) result.push_back(cutter.CutChar);
    } else if (cutter.CutCode == dck_OpenText) {
      result += cutter.CutTeil;  // begins with its apostrophe
    } else {
      // SatzCode is set only for a prefix that stood in the content, so a field chosen by default
      // or by continuation gets no prefix added.
      if (cutter.SatzCode >= dck_FirstSEPField && cutter.SatzCode <= dck_LastPrefixField)
        result += kFieldPrefixes[cutter.SatzCode - dck_FirstSEPField];
      if (!cutter.CutTeil.empty()) {
        const TSClass_Dictionary& by = useTheSEP ? *part : *this;
        result += by.SEARCH_GetRecodeDB(cutter.CutTeil, cutter.FZ == u' ' ? String() : String(1, cutter.FZ));
      }
      cutter.AppendCodeExtensionsTo(result);  // in place: the result grows once per part
    }
    // Open text does not move the cutter on; without this break the loop would append it
    // endlessly.
    if (cutter.CutCode <= dck_OpenText) break;
  }
  return result;
}

}  // namespace stavix
