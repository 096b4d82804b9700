/*
 * Connects the data model to the dictionaries: two callbacks find the current registration through
 * a stored function, look up the descriptor in it and ask the dictionary found. The process-wide
 * state lives here too: that function, two tables of service hooks and the Russian endings, which
 * are filled at first use under their own lock.
 */
#include "dictionaries/DictionaryCutServices.h"

#include <atomic>
#include <mutex>

#include "core/StavixMessages.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

namespace {
std::atomic<TSClass_DictionaryRegistration* (*)()> gRegistrationSource{nullptr};

// The endings of the genders gcgrat_unknown..gcgrat_mehrzahl, then the base ending.
struct TRussianEndings {
  std::mutex Lock;
  bool Prepared = false;
  String Endings[5];
  String Base;
};
TRussianEndings& RussianEndings() {
  static TRussianEndings e;
  return e;
}
void FillRussianEndings(TRussianEndings& e) {
  // Indexed by grammar type: 0 and 1 share message 9235, while 2 to 4 take 9236 to 9238. The
  // caller must hold Lock.
  static constexpr uint16_t kIds[5] = {9235, 9235, 9236, 9237, 9238};
  for (int i = 0; i < 5; ++i) e.Endings[i] = GetMessageInLanguage(kIds[i], TResourceLanguage::sstr_russian);
  e.Base = GetMessageInLanguage(9234, TResourceLanguage::sstr_russian);
  e.Prepared = true;
}
}  // namespace

TSClass_DictionaryRegistration* GlobalDictionaryRegistration() {
  auto* source = gRegistrationSource.load();
  return source ? source() : nullptr;
}

void SetGlobalDictionaryRegistration(TSClass_DictionaryRegistration* (*source)()) { gRegistrationSource = source; }

// Looks up twice because CanUseDictionary may load the dictionary; the second lookup can still
// give null, so callers test the result.
TSClass_Dictionary* UsableDictionary(TSClass_DictionaryRegistration* registration, StringView descriptor) {
  if (!registration || descriptor.empty()) return nullptr;
  if (auto* d = registration->GetDictionaryByDescriptor(descriptor)) return d;
  if (!registration->CanUseDictionary(descriptor)) return nullptr;
  return registration->GetDictionaryByDescriptor(descriptor);
}

TDictionaryCodeTreeServices& DictionaryCodeTreeServices() {
  static TDictionaryCodeTreeServices s;
  return s;
}

TDictionarySignServices& DictionarySignServices() {
  static TDictionarySignServices s;
  return s;
}

// Refills even when Prepared is set; under the lock a reader gets an ending from before or after
// the refill, not a half-written string.
void TSClass_DictionaryRegistration::PrepareRussianGrammatik() {
  auto& e = RussianEndings();
  std::lock_guard<std::mutex> lk(e.Lock);
  FillRussianEndings(e);
}

String RussianGrammarEnding(uint8_t grammarType) {
  auto& e = RussianEndings();
  std::lock_guard<std::mutex> lk(e.Lock);
  if (!e.Prepared) FillRussianEndings(e);
  // A type of 5 or more gives an empty ending instead of reading past the array.
  return grammarType < 5 ? e.Endings[grammarType] : String();
}

String RussianGrammarBaseEnding() {
  auto& e = RussianEndings();
  std::lock_guard<std::mutex> lk(e.Lock);
  if (!e.Prepared) FillRussianEndings(e);
  return e.Base;
}

void RegisterDictionaryCutServices(TSClass_DictionaryRegistration* (*globalRegistration)()) {
  SetGlobalDictionaryRegistration(globalRegistration);
  auto& m = ModelServices();
  m.TranslateContent = [](const TFieldTranslateRequest& q) -> String {
    // Resolved anew on each call, so a replaced registration takes effect at once; without a
    // usable dictionary the content comes back unchanged.
    TSClass_Dictionary* d = UsableDictionary(GlobalDictionaryRegistration(), q.DictionaryDesc);
    if (!d) return q.Content;
    return d->TRANSLATE_Content(q.Content, uint16_t(q.Language), q.WhatText, q.TransOpts, q.SEPCompatible,
                                q.SEPColumn);
  };
  m.DictionaryHasCodeType = [](const String& descriptor, const String& content, int32_t codeTypeNumber) {
    TSClass_Dictionary* d = UsableDictionary(GlobalDictionaryRegistration(), descriptor);
    TSClass_IDList* types = d ? d->TYPES_GetCodeTypes(content) : nullptr;
    // Negative numbers are ruled out before the cast, which would turn -1 into 4294967295.
    return types && codeTypeNumber >= 0 && types->HasID(uint32_t(codeTypeNumber));
  };
}

}  // namespace stavix
