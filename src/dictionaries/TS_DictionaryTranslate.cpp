// Translation of coded contents into long or norm texts, with the
// dictionary's translation parameters (quantity words, percentages, plus and
// minus words), and the reading of groundwater codes.
#include <cmath>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

// ---------------------------------------------------------------- code texts

String TSClass_DictionaryCode::TranslationLong(uint16_t languageId) const {
  // Id 0 selects the default definition. A language without a definition gives an empty text and
  // does not fall back to the default.
  auto* defs = CodeDefs();
  auto* d = !defs ? nullptr : languageId == 0 ? defs->DefaultCodeDef() : defs->FindCodeDef(languageId);
  return d ? d->LongWithoutComment() : String();
}

// The order of the ids is the priority: the first language with a non-empty text wins, and the
// result is empty when none has one.
String TSClass_DictionaryCode::FindTranslationLong(const std::vector<uint16_t>& languageIds) const {
  for (uint16_t id : languageIds)
    if (String t = TranslationLong(id); !t.empty()) return t;
  return String();
}

String TSClass_DictionaryCode::FindTranslationLongForInputLanguage() const {
  TResourceLanguage language = DataInputLanguage();
  // The automatic setting names no language of its own, so it is replaced by the user's before the
  // search ids are filled.
  if (language == TResourceLanguage::sstr_automatic) language = UserLanguage();
  std::vector<uint16_t> ids;
  TableSetSearchIDs(language, ids);
  return FindTranslationLong(ids);
}

// With useInputLanguage set, languageId is ignored.
String TSClass_DictionaryCode::TranslationLong(uint16_t languageId, bool useInputLanguage) const {
  return useInputLanguage ? FindTranslationLongForInputLanguage() : TranslationLong(languageId);
}

// Falls back to the default long text, which FindTranslationLongForInputLanguage alone does not
// do.
String TSClass_DictionaryCode::TranslationInputLong() const {
  String t = FindTranslationLongForInputLanguage();
  return t.empty() ? DefaultLong() : t;
}

String TSClass_DictionaryCode::TranslationNorm(uint16_t languageId) const {
  auto* defs = CodeDefs();
  auto* d = !defs ? nullptr : languageId == 0 ? defs->DefaultCodeDef() : defs->FindCodeDef(languageId);
  if (!d) return String();
  String n = d->Norm();
  // A norm text that is just a blank is stored in apostrophes; here it becomes the bare blank.
  return n == u"' '" ? String(u" ") : n;
}

// ---------------------------------------------------------------- parameters

namespace {

// Reads a parameter's content under language id 0 as an integer. Missing and unreadable contents
// have separate fallbacks, though the callers here pass the same value for both.
int32_t ParamInteger(const TSClass_Dictionary& d, const String& name, int32_t whenEmpty, int32_t whenInvalid) {
  const String t = Ext_Str::Trim(d.GetParams()->GetParamContent(name, 0));
  if (t.empty()) return whenEmpty;
  int32_t v = 0;
  return Ext_Str::TryTextToInt(t, v) ? v : whenInvalid;
}

}  // namespace

String TSClass_Dictionary::PARAMS_GetNumberTranslation(int32_t number, uint16_t languageId,
                                                       TDictCodeTranslateNumberType numberType) const {
  // Indexed by the numeric value of the number type, so the order must match the enum. Number 3
  // with type value 1 reads $TRCODE3B; type value 0 or one beyond the table reads plain $TRCODE3.
  static constexpr const char16_t* kLetters[] = {u"", u"B", u"C", u"A", u"D", u"E", u"F"};
  if (number < 0 || number > 9) return String();
  const size_t t = size_t(numberType);
  const String letter = t < std::size(kLetters) ? kLetters[t] : u"";
  return GetParams()->GetParamContent(u"$TRCODE" + IntToStr(number) + letter, languageId);
}

// Takes the norm text of the same $TRNUMB parameter whose content PARAMS_GetProzent reads as a
// number. Outside 1 to 9 there is no extension.
String TSClass_Dictionary::PARAMS_GetNormExtension(int32_t number, uint16_t languageId) const {
  if (number < 1 || number > 9) return String();
  return GetParams()->GetParamNorm(u"$TRNUMB" + IntToStr(number), languageId);
}

int32_t TSClass_Dictionary::PARAMS_GetProzent(int32_t number) const {
  if (number < 1 || number > 9) return 0;
  return ParamInteger(*this, u"$TRNUMB" + IntToStr(number), 0, 0);
}

// 60 applies both when the parameter is empty and when it is no integer.
int32_t TSClass_Dictionary::PARAMS_GetBreakProzent() const { return ParamInteger(*this, u"$TRNUMBP", 60, 60); }

// One parameter serves both kinds of output: its norm text for DIN, its content otherwise.
String TSClass_Dictionary::PARAMS_GetPlusTranslation(uint16_t languageId, TWB_WhatText what) const {
  return what == TWB_WhatText::DIN ? GetParams()->GetParamNorm(u"$TRPLUS", languageId)
                                   : GetParams()->GetParamContent(u"$TRPLUS", languageId);
}

String TSClass_Dictionary::PARAMS_GetMinusTranslation(uint16_t languageId, TWB_WhatText what) const {
  return what == TWB_WhatText::DIN ? GetParams()->GetParamNorm(u"$TRMINUS", languageId)
                                   : GetParams()->GetParamContent(u"$TRMINUS", languageId);
}

// ---------------------------------------------------------------- translation

namespace {

bool HasTransOpt(TSVO_TransOpts options, TSVO_TransOpt o) { return (options & TransOpt(o)) != 0; }

// The translation of one content: the walk's state shared by the code texts.
struct TTranslation {
  const TSClass_Dictionary& Own;
  uint16_t Language;
  TWB_WhatText What;
  TSVO_TransOpts Options;
  String Result;
  // Taken from the last code that CodeText found and cleared by TRANSLATE_Content before each
  // part, so that one code's option does not reach the delimiter of the next part.
  bool RemoveSeparator = false;

  // The text of code c with the cutter's mark (which the lookup may take
  // into the code); null when c is no code of d.
  const TSClass_DictionaryCode* CodeText(const TSClass_Dictionary& d, StringView c, TDictionaryParseHelper& cutter,
                                         String& text) {
    String fz(1, cutter.FZ);
    const TSClass_DictionaryCode* code = d.SEARCH_CODEExt(c, fz, nullptr);
    // The lookup can change the mark. An empty one is put back as a blank, which TRANSLATE_Content
    // reads as no mark to print.
    cutter.FZ = fz.empty() ? u' ' : fz[0];
    text.clear();
    if (!code) return nullptr;
    if (What == TWB_WhatText::DIN) {
      // In norm texts the quantity appears as an extension of the text; long texts get a word in
      // front from WithQuantityWord instead.
      text = Ext_Str::AppendSuffixOrMacron(code->TranslationNorm(Language),
                                           d.PARAMS_GetNormExtension(cutter.Zahl, Language));
    } else {
      text = code->TranslationLong(Language, HasTransOpt(Options, to_UseInputLanguage));
    }
    RemoveSeparator = code->TranslateOptionRemoveSeparator();
    return code;
  }

  // Puts the quantity word before a long text: word "stark" and text "sandig" give "stark sandig".
  // DIN texts are left alone because CodeText has already extended them.
  String WithQuantityWord(const TSClass_Dictionary& d, const TSClass_DictionaryCode* code, int32_t zahl,
                          const String& text) const {
    if (!code || What == TWB_WhatText::DIN) return text;
    const String word = d.PARAMS_GetNumberTranslation(zahl, Language, code->TranslateNumberType());
    return word.empty() ? text : word + u" " + text;
  }

  // Treats the whole part as one code. An unknown code is shown as written with its number put
  // back, so "xy" with 3 stays "xy3"; a known code without text shows the code itself.
  void Single(const TSClass_Dictionary& d, TDictionaryParseHelper& cutter) {
    const String c = cutter.CutTeil;
    String text;
    const TSClass_DictionaryCode* code = CodeText(d, c, cutter, text);
    String part = code && !text.empty() ? text : c;
    if (!code && cutter.Zahl != 0) part += IntToStr(cutter.Zahl);
    Result += WithQuantityWord(d, code, cutter.Zahl, part);
  }

  // The adjective form of a code's text for the languages that build one;
  // other languages take the text as it is.
  String Adjective(const String& text) const {
    if (Language != 1 && Language != 25 && Language != 34) return text;
    String r = text;
    // Every small a and o is changed, not just the last: "sand" becomes "sändlich".
    for (char16_t& ch : r) {
      if (ch == u'a') ch = u'\u00E4';
      if (ch == u'o') ch = u'\u00F6';
    }
    return r + u"lich";
  }

  // Tries the whole part as one code first and splits it into shorter codes only when that fails.
  // An equals sign after the part asks for the adjective form.
  void Concatenated(const TSClass_Dictionary& d, TDictionaryParseHelper& cutter) {
    const String c = cutter.CutTeil;
    const bool adjective = cutter.CutChar == u'=';
    String part, text;
    const TSClass_DictionaryCode* last = CodeText(d, c, cutter, text);
    if (last) {
      part = adjective ? Adjective(text) : text;
    } else {
      StringView rest(c);
      const size_t longest = LongestCodeLength(d);
      while (!rest.empty()) {
        size_t n = ShortestCodePrefix(d, rest, nullptr, longest);
        // When no code starts here, the whole remainder becomes one piece. This also guarantees
        // that the loop moves on and ends.
        if (n == 0) n = rest.size();
        const StringView piece = rest.substr(0, n);
        last = CodeText(d, piece, cutter, text);
        // A piece that is no code is shown as written, not dropped.
        if (!last) text = String(piece);
        rest.remove_prefix(n);
        // Only the final piece of a compound takes the adjective form; the pieces before it keep
        // their plain text.
        if (adjective && rest.empty()) {
          part += Adjective(text);
        } else {
          // Language 5 joins the pieces with a hyphen, so "x" and "y" give "x-y" where other
          // languages give "xy".
          if (Language == 5 && !part.empty()) part.push_back(u'-');
          part += text;
        }
      }
    }
    // The quantity word goes once before the whole compound, chosen by the last piece's code. If
    // that piece is no code, no word is added.
    part = WithQuantityWord(d, last, cutter.Zahl, part);
    Result += part.empty() ? c : part;
  }

  void AppendDelimiter(char16_t ch) {
    // Zero means that no delimiter followed the part. A second comma in a row is dropped, while
    // other delimiters may repeat.
    if (ch == 0) return;
    if (ch == u',' && !Result.empty() && Result.back() == u',') return;
    Result.push_back(ch);
  }

};

}  // namespace

// Cuts the content into parts and appends, for each one, its text, its mark and its delimiter to
// one result. SEP3 dictionaries leave early through the code tree service. With to_OnlyKlarTexte
// the codes are passed over and just the free texts and their delimiters remain.
String TSClass_Dictionary::TRANSLATE_Content(StringView content, uint16_t languageId, TWB_WhatText what,
                                             TSVO_TransOpts options, bool useTheSEP, int32_t sepDefWB) const {
  CheckCodedContentLength(content);
  size_t end = content.size();
  while (end > 0 && content[end - 1] < u'!') --end;
  // Content made up of blanks and control characters counts as empty.
  if (end == 0) return String();
  const uint16_t language = languageId != 0 ? languageId : GetDescription()->LanguageID();
  const bool onlyTexts = HasTransOpt(options, to_OnlyKlarTexte);
  const bool appendBlanks = HasTransOpt(options, to_AppendBlanks);
  const String own = GetDescription()->Descriptor();
  if (GetDescription()->IsSEP3()) {
    if (onlyTexts) return String();
    const String trimmed = Ext_Str::TrimRight(content);
    auto& tree = DictionaryCodeTreeServices();
    // The service is optional. Without it the coded content is returned untranslated, trimmed on
    // the right.
    return tree.TranslateCodeText
               ? tree.TranslateCodeText(trimmed, own, GetDescription()->IsKA4(), language, what, false, appendBlanks)
               : trimmed;
  }
  TTranslation t{*this, language, what, options, String()};
  t.Result.reserve(2 * content.size());  // texts are longer than their codes: fewer copies while it grows
  TDictionaryParseHelper cutter(content);
  for (;;) {
    cutter.NextCut(own, useTheSEP, sepDefWB);
    // Ends the walk; what has been translated up to here is still returned.
    if (cutter.CutCode <= dck_OpenText) break;
    TSClass_Dictionary* part = cutter.PartDictionary();
    if (!part) break;
    t.RemoveSeparator = false;
    const int kind = cutter.CutCode;
    // In SEP mode each part belongs to the dictionary the cutter reports, and its plus and minus
    // words come from there too.
    const TSClass_Dictionary& by = useTheSEP ? *part : *this;
    if (kind == dck_Text) {
      t.Result += cutter.CutTeil;
    } else if (!onlyTexts && kind <= dck_LastSEPField && !cutter.CutTeil.empty()) {
      // In SEP mode a plain code (default field 0) is translated with this
      // dictionary like the codes of the SEP fields with theirs.
      if (by.GetDescription()->AllowConcatCode())
        t.Concatenated(by, cutter);
      else
        t.Single(by, cutter);
    }
    if (onlyTexts) {
      // A delimiter is kept only after some text, so skipped codes at the start leave no stray
      // separators.
      if (!t.Result.empty()) t.AppendDelimiter(cutter.CutChar);
      continue;
    }
    // The mark is printed after the text and before the delimiter. It is read after the lookup
    // because CodeText may have cleared it.
    if (cutter.FZ != u' ') t.Result.push_back(cutter.FZ);
    const char16_t ch = cutter.CutChar;
    // The equals sign is not printed; its effect is the adjective form chosen in Concatenated.
    if (ch == 0 || ch == u'=') continue;
    if (ch == u'-' || ch == u'+') {
      // The word is appended without added blanks, so spacing around it has to be part of the
      // parameter's text.
      const String word = ch == u'-' ? by.PARAMS_GetMinusTranslation(language, what)
                                     : by.PARAMS_GetPlusTranslation(language, what);
      if (word.empty())
        t.AppendDelimiter(ch);
      else
        t.Result += word;
    } else if (kind == dck_LeadingDelimiter) {
      t.AppendDelimiter(ch);
    } else if (ch == u'(') {
      t.Result += u" (";
    } else if (t.RemoveSeparator) {
      // Such a code turns the delimiter after it into a blank, so "," after "Sand" gives "Sand ".
      // A closing bracket is kept to match the opening one.
      t.Result.push_back(ch == u')' ? u')' : u' ');
    } else {
      t.AppendDelimiter(ch);
    }
  }
  // Removes one delimiter left dangling after the last free text, provided it is among the
  // dictionary's cut characters. A closing bracket stays.
  if (onlyTexts && !t.Result.empty() && t.Result.back() != u')') {
    const auto& cut = GetDescription()->Dic_CutChar;
    if (std::find(cut.begin(), cut.end(), t.Result.back()) != cut.end()) t.Result.pop_back();
  }
  return appendBlanks ? Ext_Str::SpaceAfterSeparators(t.Result) : t.Result;
}

String TSClass_Dictionary::TRANSLATE_Content(StringView content, TWB_WhatText what, TSVO_TransOpts options) const {
  return TRANSLATE_Content(content, 0, what, options, false, 0);
}

String TSClass_DictionaryRegistration::TRANSLATE_Content(StringView dicDesc, StringView content, TWB_WhatText what,
                                                         TSVO_TransOpts options) const {
  TSClass_Dictionary* d = GetDictionaryByDescriptor(dicDesc);
  // An unknown descriptor gives the content back unchanged.
  return d ? d->TRANSLATE_Content(content, what, options) : String(content);
}

// ---------------------------------------------------------------- groundwater

bool TSClass_Dictionary::TRANSLATE_GroundWater(uint16_t trcDrv, TDictionaryParseHelper& cutter, double& alg,
                                               int32_t& drawType, int32_t& drawColor, String& klarText,
                                               String& zusText, String& gesamtangabe) const {
  // The texts may already be filled when false is returned, and alg and drawType are set only on
  // success, so callers must go by the return value. A drawColor of -1 means no colour.
  klarText.clear();
  zusText.clear();
  gesamtangabe.clear();
  drawColor = -1;
  String fz(1, cutter.FZ);
  const TSClass_DictionaryCode* code = SEARCH_CODEExt(cutter.CutTeil, fz, nullptr);
  // Only codes of symbol group 2 are read as groundwater.
  if (!code || code->SymbolLogGroup() != 2) return false;
  const TSClass_DictionaryCodeDef* def =
      code->CodeDefs()->FindCodeDef(trcDrv != 0 ? trcDrv : GetDescription()->LanguageID());
  if (!def) return false;
  gesamtangabe = code->Code();
  klarText = code->DefaultLong();
  String number;
  if (cutter.CutChar == u'(') {
    const size_t close = cutter.Rest().find(u')');
    // Tested before Skip, so an unclosed bracket leaves the cutter where it was.
    if (close == String::npos) return false;
    const String text(cutter.Rest().substr(0, close));
    cutter.Skip(close + 1);
    gesamtangabe += u"(" + text + u")";
    // The first separator ends the number: "2;a/b" gives number "2" and extra text "a", carriage
    // return, "b". A separator at position 0 does not split, which lets "-2" keep its sign.
    const size_t split = text.find_first_of(u"; -=");
    if (split == String::npos || split == 0) {
      number = text;
    } else {
      number = text.substr(0, split);
      zusText = Ext_Str::Trim(StringView(text).substr(split + 1));
      for (char16_t& ch : zusText)
        if (ch == u'/') ch = u'\r';
    }
  }
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(number, ok);
  if (!ok || !std::isfinite(v)) return false;
  // A leading plus reverses the sign: "+2" is returned as -2, while "2" stays 2.
  alg = !number.empty() && number[0] == u'+' ? -v : v;
  drawType = def->Graphic() ? def->Graphic()->GetPVWord16(1) : 0;  // GraphicType
  // White as background counts as no colour and leaves -1.
  if (def->Sign() && def->Sign()->BackColor() != 0xFFFFFF) drawColor = int32_t(def->Sign()->BackColor());
  return true;
}

}  // namespace stavix
