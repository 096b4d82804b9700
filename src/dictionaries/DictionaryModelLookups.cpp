/*
 * Fills the model's dictionary hooks with functions that find the dictionary at the moment of the
 * call, so nothing is loaded or kept by the registration itself. Most work in two steps: resolve
 * the descriptor, then ask the dictionary or one of its codes. The answer without a dictionary
 * depends on the question: text look-ups give an empty text, the existence check accepts the code,
 * and recoding hands the value back. Validation is the exception in its path, as it goes through
 * the registration instead of a single dictionary.
 */
#include "dictionaries/DictionaryModelLookups.h"

#include "core/TS_ValidInfo.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"

namespace stavix {

namespace {

// The dictionary of a descriptor in the running system's registration.
TSClass_Dictionary* Dictionary(StringView descriptor) {
  // The result can be null, and the hooks below test it before use.
  return UsableDictionary(GlobalDictionaryRegistration(), descriptor);
}

// Guards the cast to TVAL_InpFldType in DictionaryValidate; both bounds are valid types.
bool ValidInputType(int inputType) {
  return inputType >= int(TVAL_InpFldType::TV_NoDict) && inputType <= int(TVAL_InpFldType::TVKK_EditK);
}

}  // namespace

void RegisterDictionaryModelLookups() {
  TModelServices& m = ModelServices();
  m.DictionaryDefaultLong = [](const String& descriptor, const String& code, bool caseSensitive) {
    TSClass_Dictionary* d = Dictionary(descriptor);
    // The search takes the opposite flag to the hook: caseSensitive false is passed on as true.
    return d ? d->SEARCH_DefaultLong(code, !caseSensitive) : String();
  };
  m.DictionaryInputLong = [](const String& descriptor, const String& code) {
    TSClass_Dictionary* d = Dictionary(descriptor);
    // Either step can fail, a missing dictionary or an unknown code, and both end in the same
    // empty text.
    TSClass_DictionaryCode* c = d ? d->GetCodes()->SEARCH_SearchCode(code, true) : nullptr;
    return c ? c->TranslationInputLong() : String();
  };
  m.DictionaryCodeByDefaultLong = [](const String& descriptor, const String& longText) {
    TSClass_Dictionary* d = Dictionary(descriptor);
    String code;
    // The search's own result is not used; the code stays empty unless the search fills it.
    if (d) d->SEARCH_CodeStringByDefaultLong(longText, code);
    return code;
  };
  m.DictionaryCodeByNormText = [](const String& descriptor, const String& content) {
    TSClass_Dictionary* d = Dictionary(descriptor);
    TSClass_DictionaryCode* c = d ? d->GetCodes()->SEARCH_SearchCodeByDefaultNormText(content) : nullptr;
    return c ? c->Code() : String();
  };
  m.DictionarySampleTypeNumber = [](const String& descriptor, const String& code) -> int32_t {
    TSClass_Dictionary* d = Dictionary(descriptor);
    // -1 stands for a dictionary that cannot be used.
    return d ? d->TYPES_GetSampleTypeNumber(code) : -1;
  };
  m.DictionaryValidate = [](const String& descriptor, const String& content, int inputType,
                            const TTS_ValidInfo& field, String& message) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    // Without a registration, or with a number outside the input types, the content counts as
    // valid and message is left as it was.
    if (!r || !ValidInputType(inputType)) return true;
    // The check writes its positions and numbers into a copy of the field's
    // record; the caller keeps its own.
    TTS_ValidInfo info = field;
    // The descriptor argument replaces whatever dictionary the field's record names, so the check
    // runs against the one asked for.
    info.InFieldDictionary = descriptor;
    if (r->ValidateDictionary(TVAL_InpFldType(inputType), content, info)) return true;
    message = info.ErrorMessage;
    return false;
  };
  m.DictionaryCodeExists = [](const String& descriptor, const String& code,
                              const TDictionaryQueryRestriction& restriction) {
    // A dictionary that cannot be used accepts every code, as the entry check does.
    TSClass_Dictionary* d = Dictionary(descriptor);
    if (!d) return true;
    TDictionaryQueryRestriction r;
    // The search wants a pointer to a restriction it may change, so it gets a local copy and the
    // caller's const one stays as it is.
    r.Assign(restriction);
    String fz;
    return d->SEARCH_CODEExistExt(code, fz, &r);
  };
  m.DictionaryCodeIsWellDesignPoint = [](const String& descriptor, const String& code) {
    TSClass_Dictionary* d = Dictionary(descriptor);
    // Here a missing dictionary means no, unlike the existence check above.
    return d && d->SEARCH_CODEIsWellDesignPoint(code);
  };
  m.DictionaryCodeIsMeasurementPoint = [](const String& descriptor, const String& code) {
    TSClass_Dictionary* d = Dictionary(descriptor);
    return d && d->SEARCH_CODEIsMeasurementPointCode(code);
  };
  m.DictionaryCodeSpell = [](const String& descriptor, TStavixEditSpellChecker& spell, TTS_ValidInfo& info) {
    if (TSClass_Dictionary* d = Dictionary(descriptor)) d->SYNTAX_CodeSpell(spell, info);
  };
  m.DictionaryRecodeCodes = [](const String& descriptor, const String& value, bool useTheSEP, int32_t sepDefWB) {
    TSClass_Dictionary* d = Dictionary(descriptor);
    return d ? d->EDIT_RecodeCodes(value, useTheSEP, sepDefWB) : value;
  };
  m.MapSheetDGK5 = [](double x, double y) {
    // The map sheet comes from one fixed dictionary, which is why this hook takes no descriptor.
    TSClass_Dictionary* d = Dictionary(u"SHDGK5R");
    return d ? d->ZAZI_GetDGK5(x, y) : String();
  };
}

}  // namespace stavix
