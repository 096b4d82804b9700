// The catalogue of measurement units of the system library
// (STAVIXUNITCONVERSION.SYS): the SI base units and the units grouped by
// kind, each with names and symbols per language and a defining expression.
// It answers whether a symbol is known, the definition of a unit and the
// conversion between two unit expressions.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "model/TS_UnitAlgebra.h"

namespace stavix {

class TSClass_LocalizeStrings;
class TSClass_StavixTree;
class TTS_ValidInfo;

class TSClass_SUnitSystem_BaseSIUnit : public TS_Stavix {
  STAVIX_CLASS(TSClass_SUnitSystem_BaseSIUnit, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint32_t NameResourceID() const { return GetPVWord32(1); }
  void SetNameResourceID(uint32_t id) { SetPVWord32(1, id); }
  String Symbol() const { return GetPVString(2); }
  void SetSymbol(const String& s) { SetPVString(2, s); }
};

class TSClass_SUnitSystem_BaseSIUnits : public TS_Stavix {
  STAVIX_CLASS(TSClass_SUnitSystem_BaseSIUnits, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override { return GetMessage(9401); }
  TSClass_SUnitSystem_BaseSIUnit* Item(int index) const;
  // The base unit with exactly that symbol, else nil.
  TSClass_SUnitSystem_BaseSIUnit* FindBaseSIUnit(StringView symbol) const;
  TSClass_SUnitSystem_BaseSIUnit* AddBaseSIUnit(uint32_t nameResourceId, const String& symbol);
};

class TSClass_SUnitSystem_Unit : public TS_Stavix {
  STAVIX_CLASS(TSClass_SUnitSystem_Unit, TS_Stavix)
 public:
  void InitProperties() override;
  // The name in the user-interface language, "not defined" when empty.
  String GetUserClassName() const override;
  Variant GetSortValue() const override { return Variant::FromString(GetUserClassName()); }
  TSClass_LocalizeStrings* NameLocalizeStrings() const;
  TSClass_LocalizeStrings* SymbolLocalizeStrings() const;
  String Expression() const { return GetPVString(3); }
  void SetExpression(const String& e) { SetPVString(3, e); }
  // The symbol in the user-interface language (with the usual fallback).
  String Symbol() const;
  String GetCurrentSymbol() const { return Symbol(); }
  // An empty expression or German symbol makes the unit invalid (1035).
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_SUnitSystem_Units : public TS_Stavix {
  STAVIX_CLASS(TSClass_SUnitSystem_Units, TS_Stavix)
 public:
  void InitProperties() override;
  // After creation and loading the units are sorted by display name.
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override { return GetMessage(9414); }
  TSClass_SUnitSystem_Unit* Item(int index) const;
  // The first unit whose German or Russian symbol is the text (case-sensitive).
  TSClass_SUnitSystem_Unit* SearchSymbol(StringView symbol) const;
  void GetSymbolsAsList(std::vector<String>& list) const;
  // A new unit with the text as name and symbol in the given languages.
  TSClass_SUnitSystem_Unit* AddUnit(const std::vector<std::pair<TResourceLanguage, String>>& names,
                                    const std::vector<std::pair<TResourceLanguage, String>>& symbols,
                                    const String& expression);
};

class TSClass_SUnitSystem_UnitsGroup : public TS_Stavix {
  STAVIX_CLASS(TSClass_SUnitSystem_UnitsGroup, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  Variant GetSortValue() const override { return Variant::FromString(GetUserClassName()); }
  TSClass_LocalizeStrings* NameLocalizeStrings() const;
  TSClass_SUnitSystem_Units* Units() const;
  void GetSymbolsAsList(std::vector<String>& list) const;
};

class TSClass_SUnitSystem_UnitsGroups : public TS_Stavix {
  STAVIX_CLASS(TSClass_SUnitSystem_UnitsGroups, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override { return GetMessage(9409); }
  TSClass_SUnitSystem_UnitsGroup* Item(int index) const;
  TSClass_SUnitSystem_Unit* SearchSymbol(StringView symbol) const;
  TSClass_SUnitSystem_UnitsGroup* AddGroup(const std::vector<std::pair<TResourceLanguage, String>>& names);
};

class TSClass_SUnitSystem : public TS_Stavix, public SymbolSource {
  STAVIX_CLASS(TSClass_SUnitSystem, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override { return GetMessage(4586); }
  // Before an editor shows the catalogue, the symbol index is rebuilt.
  void BeforeConnectFrame() { RebuildUnitList(); }

  TSClass_SUnitSystem_BaseSIUnits* GetBaseSIUnits() const;
  TSClass_SUnitSystem_UnitsGroups* GetUnitGroups() const;
  uint32_t Version() const { return GetPVWord32(3); }

  // Every symbol of every unit in every language, the first entered symbol winning.
  void RebuildUnitList();
  // Exact (case-sensitive) look-up in the symbol index.
  TSClass_SUnitSystem_Unit* FindUnit(const String& symbol) const;

  // The symbol source of the unit algebra.
  bool ExistsSymbol(const String& name) const override;
  bool ExistsRule(const String& name) const override;
  String GetResult(const String& name) const override;

  // The conversion between two unit expressions; nil when there is none.
  std::unique_ptr<TAffineConstant> GetConversionFactor(const String& sourceUnit, const String& destinationUnit,
                                                       TUnitConversionProtocol& protocol,
                                                       bool& factorFounded) const;
  // targetValue := (sourceValue + offset) * factor; false (target untouched) without conversion.
  bool Convert(const String& sourceUnit, const String& destinationUnit, double& targetValue,
               double sourceValue) const;
  // The text form: numbers read with "." or ",", an invalid text as 0; the
  // target is always written back with 12 significant digits.
  bool Convert(const String& sourceUnit, const String& destinationUnit, String& targetValue,
               const String& sourceValue) const;
  bool IsConvertable(const String& sourceUnit, const String& destinationUnit) const;

  TSClass_SUnitSystem_UnitsGroup* GetUnitsGroup(const String& unitSymbol) const;
  void GetUnitsGroupUnitList(const String& unitSymbol, std::vector<String>& list) const;
  String GetUnitsGroupName(const String& unitSymbol) const;
  // One node per group, below it one node per unit (symbol as descriptor).
  void BuildUnitTree(TSClass_StavixTree& tree) const;

 private:
  std::map<String, TSClass_SUnitSystem_Unit*> unitList_;  // FUnitList: not owned
};

// The unit catalogue of the system library: set at start-up (nil while the
// core is stopped) and only read while requests run.
TSClass_SUnitSystem* SystemUnitCatalogue();
// Creates the catalogue and loads the file when it exists (an empty catalogue otherwise).
void LoadSystemUnitCatalogue(const String& syslibFolder);
void FreeSystemUnitCatalogue();
inline constexpr const char16_t* kUnitCatalogueFileName = u"STAVIXUNITCONVERSION.SYS";

}  // namespace stavix
