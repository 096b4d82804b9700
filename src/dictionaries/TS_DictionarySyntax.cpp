// Syntax checks of coded field contents against their dictionary, spell
// marks of an edit, checks of entries by input type and of dictionary edits.
#include <cmath>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDef.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// Characters the code tree and the condition texts use as node markers and
// operators: refused in entered contents so they are never taken for those.
bool IsMarkerCharacter(char16_t c) {
  return c == u'\u009C' || c == u'\u009F' || c == u'\u00A5' || c == u'\u00B6' || c == u'\u00AE' || c == u'~' ||
         (c >= u'\u00C3' && c <= u'\u00CC');
}

// Gives the position of the first marker, which becomes ErrorStart, or npos if there is none.
size_t MarkerPosition(StringView s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (IsMarkerCharacter(s[i])) return i;
  return StringView::npos;
}

// Always returns false, so a check can record its error and leave in one statement. ErrorChar
// isn't touched here; a message that needs it must have it set before the call.
bool SyntaxFail(TTS_ValidInfo& info, int32_t number, int32_t start, int32_t length) {
  info.ErrorNumber = number;
  info.ErrorStart = start;
  info.ErrorLength = length;
  return false;
}

bool IsDelimiterOf(const TSClass_DictionaryDescription& d, char16_t c) {
  return std::find(d.Dic_CutChar.begin(), d.Dic_CutChar.end(), c) != d.Dic_CutChar.end();
}

// The depth in "(...)" after a code that demands one: its first item, up to
// the first of ";", "-", blank, "=", must be a number.
bool DepthItemIsNumber(const TSClass_Dictionary& d, StringView depthText) {
  // In "3.5-4" the item is "3.5". Without a delimiter end is npos and substr takes the whole text;
  // a text that starts with a delimiter gives an empty item, which is no number.
  const size_t end = depthText.find_first_of(u"; -=");
  return d.SYNTAX_CheckSimpleNumber(depthText.substr(0, end));
}

// The counterpart of SyntaxFail for dictionary edits: it stores the finished message text instead
// of a number and a position.
bool EditInvalid(TTS_ValidInfo& info, uint16_t message) {
  info.IsValid = false;
  info.ErrorMessage = GetMessage(message);
  return false;
}

}  // namespace

// Only in a SEP3 dictionary may percent signs follow, so "50%" is a number there and not
// elsewhere. Blank text is refused before the conversion, and isfinite refuses infinity and NaN,
// which a text conversion could yield.
bool TSClass_Dictionary::SYNTAX_CheckSimpleNumber(StringView s) const {
  String t(s);
  if (GetDescription()->IsSEP3())
    while (!t.empty() && t.back() == u'%') t.pop_back();
  if (Ext_Str::Trim(t).empty()) return false;
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(t, ok);
  return ok && std::isfinite(v);
}

bool TSClass_Dictionary::SYNTAX_CheckSingleCode(TDictionaryParseHelper& cutter, TTS_ValidInfo& info) const {
  TDictionaryQueryRestriction& r = info.InFieldDictionaryRestriction;
  // A copy of the mark: SEARCH_CODEExt may blank it when the marked form is a code of its own, and
  // the cutter's FZ stays as it was.
  String fz(1, cutter.FZ);
  const TSClass_DictionaryCode* c = SEARCH_CODEExt(cutter.CutTeil, fz, &r);
  if (c) {
    // Passes the code's demands on to SYNTAX_CheckField, which looks at them right after this call
    // to require a ":" or a "(...)" behind the code.
    cutter.SyntaxOptionColon = c->SyntaxOptionColon();
    cutter.SyntaxOptionParenthesis = c->SyntaxOptionParenthesis();
    // A code of another input category is still valid; the flag only lets SYNTAX_CodeSpell mark it
    // as a warning.
    r.InputCategoryWarning = !r.InputCategory.empty() && !c->HasInputCategory(r.InputCategory);
    return true;
  }
  r.InputCategoryWarning = false;
  cutter.SyntaxOptionColon = cutter.SyntaxOptionParenthesis = false;
  // A part that is no code passes if it is a plain number, and a number makes no demands on what
  // follows.
  return SYNTAX_CheckSimpleNumber(cutter.CutTeil);
}

bool TSClass_Dictionary::SYNTAX_CheckConcatCode(TDictionaryParseHelper& cutter, TTS_ValidInfo& info) const {
  TDictionaryQueryRestriction& r = info.InFieldDictionaryRestriction;
  // Run-together codes put no demands on the following delimiter, whatever options the single
  // codes have.
  cutter.SyntaxOptionColon = cutter.SyntaxOptionParenthesis = false;
  r.InputCategoryWarning = false;
  if (cutter.CutCode == 7 || cutter.SEPWB == u"S3FARBE") {
    bool complete = false;
    // Only a complete colour code is accepted here; an incomplete one goes on to the ordinary code
    // search.
    if (Ext_Str::ParseMunsellColorCode(cutter.CutTeil, complete) && complete) return true;
  }
  String fz(1, cutter.FZ);
  // The whole part is tried as one code before it is split, so a long code needs no shorter codes
  // to be made of.
  if (SEARCH_CODEExt(cutter.CutTeil, fz, &r)) return true;
  StringView rest(cutter.CutTeil);
  const size_t longest = LongestCodeLength(*this);
  while (!rest.empty()) {
    // Takes the shortest code off the front each time and never goes back to a longer one. With
    // the codes A and BC, "ABC" splits into A and BC and passes; in "ABX" nothing fits "BX", so
    // the whole part, not just the rest, must be a number.
    const size_t n = ShortestCodePrefix(*this, rest, &r, longest);
    if (n == 0) return SYNTAX_CheckSimpleNumber(cutter.CutTeil);
    rest.remove_prefix(n);
  }
  return true;
}

bool TSClass_Dictionary::SYNTAX_CheckCode(TDictionaryParseHelper& cutter, TTS_ValidInfo& info) const {
  // Cleared here because a part that no dictionary checks returns early, and demands of the part
  // before it must not apply to it.
  cutter.SyntaxOptionColon = cutter.SyntaxOptionParenthesis = false;
  const TSClass_Dictionary* by = nullptr;
  if (!info.InFieldLayerSEP1) {
    // Outside a layer description only code parts are checked, and against this dictionary; parts
    // of other kinds pass.
    if (cutter.CutCode == dck_Code) by = this;
  } else if (cutter.CutCode >= dck_FirstSEPField && cutter.CutCode <= dck_LastSEPField) {
    // Only parts whose field dictionary is loaded are checked (the cutter
    // falls back to this dictionary for the others).
    const String field = SEPFieldDictionaryDescriptor(GetDescription()->Descriptor(), cutter.CutCode);
    if (SameText(cutter.SEPWB, field)) by = cutter.PartDictionary();
  }
  if (!by) return true;
  // The check runs on the dictionary chosen for the part, so its own setting decides whether codes
  // may be run together.
  return by->GetDescription()->AllowConcatCode() ? by->SYNTAX_CheckConcatCode(cutter, info)
                                                 : by->SYNTAX_CheckSingleCode(cutter, info);
}

// Runs the cheap tests on the whole content first, then cuts it into parts and checks each with
// its delimiter. It stops at the first error, whose number and position stay in info for the
// message.
bool TSClass_Dictionary::SYNTAX_CheckField(StringView content, TTS_ValidInfo& info) const {
  info.ErrorStart = info.ErrorLength = 0;
  info.ErrorNumber = 0;
  info.InFieldDictionaryRestriction.EmptyClass = false;
  if (content.empty()) return true;
  const int32_t len = int32_t(content.size());
  if (len > info.InFieldMaxLen) return SyntaxFail(info, 8894, 0, len);
  const TSClass_DictionaryDescription& desc = *GetDescription();
  // SEP3 content gets only the length test here; ValidateDictionary sends it to
  // SYNTAX_CheckSEP3KA4 instead.
  if (desc.IsSEP3()) return true;
  if (size_t p = MarkerPosition(content); p != StringView::npos) return SyntaxFail(info, 1857, int32_t(p), 1);

  const char16_t first = content.front(), last = content.back();
  // Of the delimiters only an opening bracket or a minus may begin the content, since any other
  // would have no part in front of it.
  if (IsDelimiterOf(desc, first) && first != u'(' && first != u'[' && first != u'-') return SyntaxFail(info, 1853, 0, 0);
  info.ErrorStart = len - 1;
  const char16_t main = desc.Dic_CutMain;
  // At the end a closing bracket, "=" or the main delimiter is allowed. Other delimiters there
  // would announce a part that never comes.
  if (IsDelimiterOf(desc, last) && last != u')' && last != u']' && last != u'=' && (main == 0 || last != main))
    return SyntaxFail(info, 1853, len - 1, 0);
  if (main != 0) {
    const size_t first_main = content.find(main), last_main = content.rfind(main);
    // The main delimiter may occur once at most. Comparing the first and last position covers its
    // absence as well, as both are npos then; ErrorChar is set because SyntaxFail doesn't do it.
    if (first_main != last_main) {
      info.ErrorChar = main;
      return SyntaxFail(info, 1855, int32_t(last_main), 0);
    }
  }

  TDictionaryParseHelper cutter(content);
  const String own = desc.Descriptor();
  const int32_t sepDefWB = info.InFieldLayerSEP1Dict & 0xFF;
  // State carried from part to part: whether the next part must be a number, how many brackets are
  // open, and where the latest one was opened, for the message if it is never closed.
  bool numberDemanded = false;
  int32_t depth = 0, openPosition = 0;
  for (;;) {
    cutter.NextCut(own, info.InFieldLayerSEP1, sepDefWB);
    if (cutter.CutCode == dck_End) break;
    const int32_t L = int32_t(cutter.CutTeil.size());
    const int32_t pos = cutter.ActCutPos;
    info.ErrorStart = pos;
    // The part after a code that demanded a colon is tested as a number only, never looked up as a
    // code. For such a code A in "A:5", the first round sets numberDemanded and the second tests
    // "5".
    if (numberDemanded) {
      if (!SYNTAX_CheckSimpleNumber(cutter.CutTeil)) return SyntaxFail(info, 1849, pos, L);
      numberDemanded = false;
    } else if (!cutter.CutTeil.empty() && cutter.CutCode != dck_Text && cutter.CutCode != dck_OpenText) {
      // LenKorr is added so that the marked stretch covers the part as it stands in the content,
      // which can differ in length from CutTeil.
      if (!SYNTAX_CheckCode(cutter, info)) return SyntaxFail(info, 1857, pos, L + cutter.LenKorr);
      if (cutter.SyntaxOptionColon) {
        if (cutter.CutChar != u':') return SyntaxFail(info, 1849, pos, L);
        numberDemanded = true;
      }
      // A part that ends at ")" is excused from the demand, as it closes a bracket opened earlier
      // and can't have its own "(...)" directly behind it.
      if (cutter.SyntaxOptionParenthesis && cutter.CutChar != u')') {
        if (cutter.CutChar != u'(') return SyntaxFail(info, 1856, pos, L);
        const size_t close = cutter.Rest().find(u')');
        if (close == String::npos) return SyntaxFail(info, 1851, L + pos, 0);
        const String depthText(cutter.Rest().substr(0, close));
        if (!DepthItemIsNumber(*this, depthText)) return SyntaxFail(info, 1856, pos, L);
        // The bracket is used up here as a whole, and continue passes over the depth count below.
        // For "A(3.5)" the rest is "3.5)", close is 3, and 4 characters are skipped. Without
        // continue the "(" would be counted but its ")" never seen, and the content would fail as
        // unclosed.
        cutter.Skip(close + 1);
        continue;
      }
    }
    // The delimiter that ended the part stands just before the rest.
    const int32_t delimiterPosition = int32_t(cutter.Position()) - 1;
    if (cutter.CutChar == u'(') {
      ++depth;
      openPosition = delimiterPosition;
    } else if (cutter.CutChar == u')') {
      // Fails at once on a ")" without an open bracket, so depth never becomes negative and a
      // later "(" can't make up for it.
      if (depth == 0) return SyntaxFail(info, 1850, pos, 0);
      --depth;
    }
    if (cutter.CutCode == dck_OpenText) return SyntaxFail(info, 1847, pos, 0);
    if (cutter.CutCode == dck_Text && cutter.CutChar == 0 && !cutter.Rest().empty())
      return SyntaxFail(info, 1848, L + pos + 2, 0);
    // In a layer description a ";" may not stand inside brackets; elsewhere it is accepted there.
    if (info.InFieldLayerSEP1 && cutter.CutChar == u';' && depth > 0) return SyntaxFail(info, 1854, pos + L, 0);
  }
  if (depth > 0) return SyntaxFail(info, 1851, openPosition, 0);
  // A code that demands a number must get one, also at the end of the content.
  if (numberDemanded) return SyntaxFail(info, 1849, len, 0);
  // The loop moved ErrorStart along with each part, so it has to be reset for valid content.
  info.ErrorStart = info.ErrorLength = 0;
  return true;
}

bool TSClass_Dictionary::SYNTAX_CheckLong(StringView longText, bool longEdit, TTS_ValidInfo& info) const {
  info.ErrorStart = info.ErrorLength = 0;
  info.InFieldDictionaryRestriction.EmptyClass = false;
  // While long texts are being edited any text is accepted, even beyond the maximum length;
  // otherwise it must equal a default long text exactly, case included.
  if (longEdit || longText.empty()) return true;
  const int32_t len = int32_t(longText.size());
  if (len > info.InFieldMaxLen) return SyntaxFail(info, 8894, 0, len);
  if (GetCodes()->SEARCH_CodeByDefaultLong(longText)) return true;
  return SyntaxFail(info, 1866, 0, len);
}

bool TSClass_Dictionary::SYNTAX_CheckSEP3KA4(StringView inp, TTS_ValidInfo& info) const {
  info.ErrorStart = info.ErrorLength = 0;
  if (inp.empty()) return true;
  const int32_t len = int32_t(inp.size());
  if (len > info.InFieldMaxLen) return SyntaxFail(info, 8894, 0, len);
  if (size_t p = MarkerPosition(inp); p != StringView::npos) return SyntaxFail(info, 1857, int32_t(p), 1);
  auto& tree = DictionaryCodeTreeServices();
  // The check of the code tree is an optional service. If it isn't set, content that passed the
  // length and marker tests counts as valid.
  if (!tree.CheckSyntax) return true;
  return tree.CheckSyntax(GetDescription()->Descriptor(), GetDescription()->IsKA4(), String(inp), info);
}

// Cuts the content just as SYNTAX_CheckField does, but goes on after an error to collect every
// doubtful part. It tests neither bracket balance nor demanded numbers, and it appends to
// FSpellElements without clearing it.
void TSClass_Dictionary::SYNTAX_CodeSpell(TStavixEditSpellChecker& spell, TTS_ValidInfo& info) const {
  const String content = spell.FContent;
  TDictionaryParseHelper cutter(content);
  const String own = GetDescription()->Descriptor();
  const int32_t sepDefWB = info.InFieldLayerSEP1Dict & 0xFF;
  constexpr int32_t kError = 0, kInputCategoryWarning = 1;  // mispct_Error, mispct_InputCategoryWarning
  for (;;) {
    cutter.NextCut(own, info.InFieldLayerSEP1, sepDefWB);
    if (cutter.CutCode == dck_End) break;
    if (cutter.CutTeil.empty() || cutter.CutCode == dck_Text || cutter.CutCode == dck_OpenText) continue;
    const int32_t p = cutter.ActCutPos;
    // Taken from the content rather than from CutTeil, so that the element's text and position
    // match what the edit shows.
    const String text = content.substr(size_t(p), size_t(cutter.CutTeil.size() + cutter.LenKorr));
    if (SYNTAX_CheckCode(cutter, info)) {
      if (info.InFieldDictionaryRestriction.InputCategoryWarning)
        spell.FSpellElements.push_back(std::make_unique<TSpellElement>(p, text, kInputCategoryWarning));
      // The depth in brackets belongs to the code before it and is stepped over, or its items
      // would be checked as codes. If the ")" is missing, marking ends here, since the end of the
      // depth can't be told.
      if (cutter.SyntaxOptionParenthesis && cutter.CutChar == u'(') {
        const size_t close = cutter.Rest().find(u')');
        if (close == String::npos) break;
        cutter.Skip(close + 1);
      }
    } else {
      spell.FSpellElements.push_back(std::make_unique<TSpellElement>(p, text, kError));
    }
  }
}

// ---------------------------------------------------------------- dictionary edits

bool TSClass_Dictionary::VALID_IsValidCode(const TSClass_DictionaryCode& code, TTS_ValidInfo& info) const {
  const String c = code.Code();
  if (c.empty()) return EditInvalid(info, 1770);
  if (!GetDescription()->CheckSpaces(c)) return EditInvalid(info, 1801);
  auto* codes = GetCodes();
  for (int i = 0; i < codes->Count(); ++i)
    if (auto* o = codes->CodeAt(i); o && o != &code && o->Code() == c) return EditInvalid(info, 1771);
  return true;
}

// Long texts must be unique because the search from long text back to code returns a single code;
// with two equal texts one of the codes could not be reached that way.
bool TSClass_Dictionary::VALID_IsValidDefaultLong(const TSClass_DictionaryCode& code, TTS_ValidInfo& info) const {
  const String l = code.DefaultLong();
  if (l.empty()) return EditInvalid(info, 1769);
  auto* codes = GetCodes();
  for (int i = 0; i < codes->Count(); ++i)
    if (auto* o = codes->CodeAt(i); o && o != &code && o->DefaultLong() == l) return EditInvalid(info, 1772);
  return true;
}

bool TSClass_Dictionary::VALID_IsValidTypeParam(const TSClass_DictionaryTypeParam& param, TTS_ValidInfo& info) const {
  auto* params = GetTypeParams();
  for (int i = 0; params && i < params->Count(); ++i) {
    TS_Stavix* o = params->ObjectAt(i);
    // The list holds general objects, so the type is tested before the cast. A missing list means
    // there is nothing to collide with.
    if (o && o != &param && o->Is<TSClass_DictionaryTypeParam>() &&
        static_cast<TSClass_DictionaryTypeParam*>(o)->TypeID() == param.TypeID())
      return EditInvalid(info, 1771);
  }
  return true;
}

// Parameter names are compared ignoring case, unlike codes and long texts, so "Abc" and "ABC"
// collide.
bool TSClass_Dictionary::VALID_IsValidParam(const TSClass_DictionaryParam& param, TTS_ValidInfo& info) const {
  const String name = param.ParamName();
  if (name.empty()) return EditInvalid(info, 1770);
  auto* params = GetParams();
  for (int i = 0; i < params->Count(); ++i)
    if (auto* o = params->ParamAt(i); o && o != &param && SameText(o->ParamName(), name)) return EditInvalid(info, 1771);
  return true;
}

// ---------------------------------------------------------------- entries by input type

namespace {

bool ZAZIMapDictionary(StringView dictionary) {
  TSClass_StavixConfig* c = StavixConfig();
  // A missing configuration or missing special functions simply give false, so the general
  // messages are used.
  auto* f = c ? c->GetConfigSpecialFunctions() : nullptr;
  return f && f->NetworkZAZI && SameText(dictionary, u"SHBPKART");
}

}  // namespace

String TSClass_DictionaryRegistration::ValidateMessage_EmptyClass(const TTS_ValidInfo& info) const {
  if (ZAZIMapDictionary(info.InFieldDictionary)) return GetMessage(9317);
  return GetMessageFmt(2803, {info.InFieldDictionary});
}

bool TSClass_DictionaryRegistration::ValidateDictionary(TVAL_InpFldType inpFldType, StringView fieldData,
                                                        TTS_ValidInfo& info) {
  info.ErrorMessage.clear();
  // info is reused between entries, so what an earlier check left in the message, EmptyClass and
  // the layer type is cleared before the early return for empty data.
  info.InFieldDictionaryRestriction.EmptyClass = false;
  info.InLayerValidType = TTS_ValidLayerType::rt_standard;
  if (fieldData.empty()) return true;
  TSClass_Dictionary* d = UsableDictionary(this, info.InFieldDictionary);
  TDictionaryQueryRestriction& r = info.InFieldDictionaryRestriction;
  // These two types hold a long text, so it is searched as such. Without a usable dictionary they
  // fail as not in the list, while all other types pass in that case.
  if (inpFldType == TVAL_InpFldType::TVQK_Single || inpFldType == TVAL_InpFldType::TVQK_SingleNorm) {
    bool emptyClass = false;
    String code;
    if (d && d->SEARCH_CodeStringByDefaultLong(fieldData, r.ClassNodes, code, emptyClass)) return true;
    r.EmptyClass = emptyClass;
    info.ErrorMessage = emptyClass ? ValidateMessage_EmptyClass(info) : Ext_Str::GetNotInListMessage(true);
    return false;
  }
  if (!d) return true;
  if (inpFldType == TVAL_InpFldType::TVQC_Multi) {
    bool ok;
    if (d->GetDescription()->IsSEP3()) {
      // Text and kind are recorded before the check, so they are available to the caller even if
      // the content turns out invalid.
      info.InLayerFieldData = String(fieldData);
      info.InLayerValidType = d->GetDescription()->IsKA4() ? TTS_ValidLayerType::rt_ka4 : TTS_ValidLayerType::rt_sep3;
      ok = d->SYNTAX_CheckSEP3KA4(fieldData, info);
    } else {
      ok = d->SYNTAX_CheckField(fieldData, info);
    }
    // the code-tree check of a layer description words its own message
    if (!ok && (info.ErrorMessage.empty() || r.EmptyClass))
      info.ErrorMessage = r.EmptyClass ? ValidateMessage_EmptyClass(info) : info.ValidMessageByErrorNumber();
    return ok;
  }
  // A trailing "?" or "!" is the entry's mark.
  StringView code = fieldData;
  String fz;
  // The length test leaves a lone "?" or "!" as the code itself. "A?" becomes code "A" with fz
  // "?", and SEARCH_CODEExt then tries "A?" before "A".
  if (code.size() > 1 && (code.back() == u'?' || code.back() == u'!')) {
    fz = String(1, code.back());
    code.remove_suffix(1);
  }
  if (d->SEARCH_CODEExistExt(code, fz, &r)) return true;
  // Tested first because an empty class explains the failure better than an unknown code;
  // EmptyClass was set by the search just made.
  if (r.EmptyClass)
    info.ErrorMessage = ValidateMessage_EmptyClass(info);
  else if (ZAZIMapDictionary(info.InFieldDictionary))
    info.ErrorMessage = GetMessageFmt(9318, {info.InFieldDictionary});
  else
    info.ErrorMessage = GetMessageFmt(1641, {info.InFieldDictionary});
  return false;
}

bool TSClass_DictionaryRegistration::ValidateMultiCode(StringView fieldData, const String& dictionary,
                                                       String& errorMsg) {
  TTS_ValidInfo info;
  info.InFieldDictionary = dictionary;
  // Has to be set before the call, as both the field check and the SEP3 check refuse content
  // longer than this.
  info.InFieldMaxLen = 254;
  const bool ok = ValidateDictionary(TVAL_InpFldType::TVQC_Multi, fieldData, info);
  errorMsg = info.ValidMessageByErrorNumber();
  return ok;
}

}  // namespace stavix
