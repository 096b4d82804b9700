// One entry of the list of sign and symbol table sets: the libraries of
// signs and symbols used for a drawing standard and a language.
#pragma once

#include <cstdint>

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"

namespace stavix {

enum class TDrawBoreholeOption : uint8_t { tdbopt_Din, tdbopt_Nen };

class TSClass_TranslationType : public TS_Stavix {
  STAVIX_CLASS(TSClass_TranslationType, TS_Stavix)
 public:
  void InitProperties() override;
  // The name of the set.
  String GetUserClassName() const override { return TranslationName(); }

  uint16_t TranslationID() const { return GetPVWord16(1); }
  void SetTranslationID(uint16_t v) { SetPVWord16(1, v); }
  String TranslationName() const { return GetPVString(2); }
  void SetTranslationName(const String& v) { SetPVString(2, v); }
  String TranslationSignTable() const { return GetPVString(3); }
  void SetTranslationSignTable(const String& v) { SetPVString(3, v); }
  String TranslationSymbTable() const { return GetPVString(4); }
  void SetTranslationSymbTable(const String& v) { SetPVString(4, v); }
  TDrawBoreholeOption DrawBoreholeOption() const {
    return TDrawBoreholeOption(uint8_t(GetPropertyValueEnum(5).AsInt64()));
  }
  void SetDrawBoreholeOption(TDrawBoreholeOption v) { SetPropertyValueEnum(5, uint8_t(v)); }
  TResourceLanguage Language() const { return TResourceLanguage(uint8_t(GetPropertyValueEnum(6).AsInt64())); }
  void SetLanguage(TResourceLanguage v) { SetPropertyValueEnum(6, uint8_t(v)); }
};

// Adds the persistent classes of the core helpers to the implemented classes
// (before the registration tables run).
void AddCoreHelperClasses();

}  // namespace stavix
