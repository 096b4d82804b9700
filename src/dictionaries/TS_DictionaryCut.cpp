// Cutting coded field contents into parts, and recoding their codes into
// their database forms.
#include "dictionaries/TS_DictionaryCut.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

namespace {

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
  if (!d || !d->GetDescription()->UseExtIntCodes()) return false;
  const auto& l = d->GetCodes()->ExtIntCodes();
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

String SEPFieldDictionaryDescriptor(StringView field, int kind) {
  static const char16_t* kSG[] = {u"STRAT", u"PETRO", u"GENES", u"FARBE", u"ZUSA",
                                  u"BSBG",  u"BSBV",  u"BOGRP", u"KALK"};
  if (!IsSEPKind(kind)) return String();
  const int i = kind - dck_FirstSEPField;
  const String sg = u"SG" + String(kSG[i]);
  for (const char16_t* two : {u"LB", u"BW", u"S3", u"RP", u"NU"})
    if (PrefixMatchesExactly(field, two)) return String(two) + kSG[i];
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
    String fz(u" ");
    if (d.SEARCH_CODEExt(text.substr(0, n), fz, restriction)) return n;
  }
  return 0;
}

TDictionaryParseHelper::TDictionaryParseHelper(StringView fieldContent, TSClass_DictionaryRegistration* registration)
    : ActContent(fieldContent),
      ContentLen(int32_t(fieldContent.size())),
      registration_(registration ? registration : GlobalDictionaryRegistration()) {}

TSClass_Dictionary* TDictionaryParseHelper::PartDictionary() const {
  return registration_ ? registration_->GetDictionaryByDescriptor(SEPWB) : nullptr;
}

void TDictionaryParseHelper::CutOnePart(const TSClass_Dictionary& d, bool useTheSEP) {
  CutTeil = ActContent;
  CutChar = 0;
  if (ActContent.empty()) {
    CutCode = dck_End;
    CutTeil.clear();
    return;
  }
  if (IsDelimiter(d, ActContent[0])) {
    CutCode = dck_LeadingDelimiter;
    CutChar = ActContent[0];
    CutTeil.clear();
    ActContent.erase(0, 1);
    return;
  }
  CutCode = dck_OpenText;
  bool parenthesisedStrat = false;
  if (d.GetDescription()->AllowKlartext() && ActContent[0] == u'\'') {
    const size_t close = ActContent.find(u'\'', 1);
    if (close == String::npos) return;  // the rest stays as it is
    CutCode = dck_Text;
    CutTeil = ActContent.substr(1, close - 1);
    ActContent.erase(0, close + 1);
    if (!ActContent.empty() && IsDelimiter(d, ActContent[0])) {
      CutChar = ActContent[0];
      ActContent.erase(0, 1);
    }
  } else {
    size_t i = 1;
    while (i < ActContent.size() && !IsDelimiter(d, ActContent[i])) ++i;
    if (i < ActContent.size()) {
      CutChar = ActContent[i];
      CutTeil = ActContent.substr(0, i);
      ActContent.erase(0, i + 1);
    } else {
      CutTeil = ActContent;
      ActContent.clear();
    }
    CutCode = dck_Code;
    if (useTheSEP)
      for (int k = 0; k < 5; ++k)
        if (PrefixMatchesExactly(CutTeil, kFieldPrefixes[k])) {
          CutTeil.erase(0, 2);
          CutCode = uint8_t(dck_FirstSEPField + k);
          if (k == 0 && CutTeil.empty() && CutChar == u'(') {
            // The stratigraphic text in parentheses belongs to the part.
            parenthesisedStrat = true;
            const size_t close = ActContent.find(u')');
            if (close == String::npos) {
              CutTeil = u"(" + ActContent;
              ActContent.clear();
              CutChar = 0;
            } else {
              CutTeil = u"(" + ActContent.substr(0, close + 1);
              ActContent.erase(0, close + 1);
              CutChar = 0;
              if (!ActContent.empty() && IsDelimiter(d, ActContent[0])) {
                CutChar = ActContent[0];
                ActContent.erase(0, 1);
              }
            }
          }
          break;
        }
    // "code:number": the code ends at the colon, the number is the next part.
    // A colon inside the parenthesised stratigraphic text stays in it.
    const size_t colon = parenthesisedStrat ? String::npos : CutTeil.find(u':');
    if (colon != String::npos) {
      String after = CutTeil.substr(colon + 1);
      if (CutChar != 0) after.push_back(CutChar);
      CutChar = u':';
      ActContent.insert(0, after);
      CutTeil.resize(colon);
    }
  }
  CutTeil = TrimBlanks(CutTeil);
}

void TDictionaryParseHelper::NextCut(StringView dictionaryDesc, bool useTheSEP, int32_t sepDefWB) {
  TSClass_Dictionary* d = registration_ ? registration_->GetDictionaryByDescriptor(dictionaryDesc) : nullptr;
  if (!d) {
    CutCode = dck_End;
    return;
  }
  ActCutPos = ContentLen - int32_t(ActContent.size());
  FZ = u' ';
  Zahl = 0;
  SatzCode = 0;
  SEPWB = d->GetDescription()->Descriptor();
  CutOnePart(*d, useTheSEP);
  int kind = CutCode;
  if (useTheSEP) {
    if (IsPrefixKind(kind)) {
      SatzCode = uint8_t(kind);
      FieldZAn = CutChar == u'-' || (CutChar == u'=' && kind == 7);
      LenKorr = 2;
    } else {
      LenKorr = 0;
    }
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
    if (CutTeil.back() == u'?' || CutTeil.back() == u'!') {
      FZ = CutTeil.back();
      while (!CutTeil.empty() && (CutTeil.back() == u'?' || CutTeil.back() == u'!')) CutTeil.pop_back();
    }
    int digit = 0;
    if (useTheSEP && IsSEPKind(kind)) {
      if (!InExtIntCodes(PartDictionary(), CutTeil)) Ext_Str::SplitTrailingDigit(String(CutTeil), 1, 5, CutTeil, digit);
    } else if (kind == dck_Code) {
      if (!InExtIntCodes(d, CutTeil) && d->FDic_MinZahl != 0)
        Ext_Str::SplitTrailingDigit(String(CutTeil), d->FDic_MinZahl, d->FDic_MaxZahl, CutTeil, digit);
    }
    Zahl = digit;
  }
}

String TDictionaryParseHelper::AppendCodeExtensions(const String& woran) const {
  String r = woran;
  if (Zahl != 0) r += IntToStr(Zahl);
  if (FZ != u' ') r.push_back(FZ);
  if (CutChar != 0) r.push_back(CutChar);
  return r;
}

String TDictionaryParseHelper::AppendCode(const String& woran, StringView dicChars, const String& alternateCode) const {
  String r = woran;
  if (!r.empty() && dicChars.find(r.back()) == StringView::npos) r.push_back(u',');
  r += alternateCode.empty() ? CutTeil : alternateCode;
  return AppendCodeExtensions(r);
}

// ---------------------------------------------------------------- recoding

String TSClass_Dictionary::EDIT_RecodeCodes(StringView fieldData, bool useTheSEP, int32_t sepDefWB) const {
  String result;
  if (fieldData.empty()) return result;
  const String own = GetDescription()->Descriptor();
  TDictionaryParseHelper cutter(fieldData);
  for (;;) {
    cutter.NextCut(own, useTheSEP, sepDefWB);
    if (cutter.CutCode == dck_End) break;
    TSClass_Dictionary* part = cutter.PartDictionary();
    if (!part) break;
    if (cutter.CutCode == dck_Text) {
      result += u"'" + cutter.CutTeil + u"'";
      if (cutter.CutChar != 0) result.push_back(cutter.CutChar);
    } else if (cutter.CutCode == dck_OpenText) {
      result += cutter.CutTeil;  // begins with its apostrophe
    } else {
      if (cutter.SatzCode >= dck_FirstSEPField && cutter.SatzCode <= dck_LastPrefixField)
        result += kFieldPrefixes[cutter.SatzCode - dck_FirstSEPField];
      if (!cutter.CutTeil.empty()) {
        const TSClass_Dictionary& by = useTheSEP ? *part : *this;
        result += by.SEARCH_GetRecodeDB(cutter.CutTeil, cutter.FZ == u' ' ? String() : String(1, cutter.FZ));
      }
      result = cutter.AppendCodeExtensions(result);
    }
    if (cutter.CutCode <= dck_OpenText) break;
  }
  return result;
}

}  // namespace stavix
