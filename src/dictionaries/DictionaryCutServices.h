// The registration that code cutting, translation and syntax checks resolve
// descriptors in, what they use of areas not built here (code-tree checks
// and translations, sign libraries), and the answers this part of the area
// gives the data model.
#pragma once

#include <functional>

#include "core/StavixTypes.h"
#include "core/TS_ValidInfo.h"
#include "model/ModelServices.h"

namespace stavix {

class TSClass_DictionaryRegistration;
class TSClass_Dictionary;

// The system library's registration: set once at start-up (a function, so a
// reload that replaces the registration is seen); null while there is none.
TSClass_DictionaryRegistration* GlobalDictionaryRegistration();
void SetGlobalDictionaryRegistration(TSClass_DictionaryRegistration* (*source)());

// The dictionary of a descriptor: the loaded one, else loaded on demand when
// the registration knows the descriptor; null when it cannot be used.
TSClass_Dictionary* UsableDictionary(TSClass_DictionaryRegistration* registration, StringView descriptor);

// SEP3 and KA4 layer descriptions are checked and translated by the code tree,
// which registers both (RegisterDictionaryCodeTreeServices); while none is
// registered a content is accepted and its translation is the content itself.
struct TDictionaryCodeTreeServices {
  // True when the content has no error node; fills the validation record otherwise.
  std::function<bool(const String& dictionaryDesc, bool isKA4, const String& content, TTS_ValidInfo& info)>
      CheckSyntax;
  std::function<String(const String& content, const String& dictionaryDesc, bool isKA4, uint16_t languageId,
                       TWB_WhatText what, bool replaceNodeChars, bool appendBlanks)>
      TranslateCodeText;
};
TDictionaryCodeTreeServices& DictionaryCodeTreeServices();

// Sign libraries of the table sets: the table-set list names the sign
// library of a table set (RegisterTranslationTypeSteps; unset: none).
// The sign registry of graphics registers LoadSignLib (unset: the named
// library is not loaded).
struct TDictionarySignServices {
  std::function<String(uint16_t tableSetId)> SignTable;
  std::function<void(const String& signLibrary)> LoadSignLib;
};
TDictionarySignServices& DictionarySignServices();

// Russian adjective endings by grammatical gender (read from the message
// tables once; PrepareRussianGrammatik reads them again).
String RussianGrammarEnding(uint8_t grammarType);
String RussianGrammarBaseEnding();

// Registers the translation of coded contents and the code-type query with
// the data model, resolving descriptors in the registration the function gives.
void RegisterDictionaryCutServices(TSClass_DictionaryRegistration* (*globalRegistration)());

}  // namespace stavix
