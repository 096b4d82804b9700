/*
 * Gives the data model one function per question that a higher area may answer. Each function
 * fetches the shared hook table, calls the hook if it is set and otherwise returns a default. Two
 * of them fall back on a real look-up instead of a constant: the unit factor and the global table
 * structure. No lock is taken here, so the hooks must be in place before other threads start
 * asking.
 */
#include "model/ModelServices.h"

#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SUnitSystem.h"

namespace stavix {

TModelServices& ModelServices() {
  // Created on the first call, so a hook can be registered even during static initialisation of
  // another source file.
  static TModelServices services;
  return services;
}

TS_Stavix* ModelGetDictionary(const String& descriptor) {
  auto& s = ModelServices();
  // The test comes first because calling an empty std::function throws std::bad_function_call.
  return s.GetDictionary ? s.GetDictionary(descriptor) : nullptr;
}

bool ModelDictionaryUsable(const String& descriptor) {
  auto& s = ModelServices();
  return s.DictionaryUsable ? s.DictionaryUsable(descriptor) : true;
}

std::vector<String> ModelDictionaryLongTexts(const String& descriptor) {
  auto& s = ModelServices();
  return s.DictionaryLongTexts ? s.DictionaryLongTexts(descriptor) : std::vector<String>();
}

bool ModelDictionaryRecodes(const String& descriptor) {
  auto& s = ModelServices();
  return s.DictionaryRecodes ? s.DictionaryRecodes(descriptor) : false;
}

TResourceLanguage ModelTableSetResourceLanguage(uint16_t tableSetId) {
  auto& s = ModelServices();
  return s.TableSetResourceLanguage ? s.TableSetResourceLanguage(tableSetId) : TResourceLanguage::sstr_german;
}

bool ModelIsSEP3Dictionary(const String& descriptor) {
  auto& s = ModelServices();
  return s.IsSEP3Dictionary ? s.IsSEP3Dictionary(descriptor) : false;
}

bool ModelDictionaryBreakProz(const String& descriptor, int32_t& breakProz) {
  auto& s = ModelServices();
  // Without a hook breakProz keeps the caller's value, so it counts only when the result is true.
  return s.DictionaryBreakProz ? s.DictionaryBreakProz(descriptor, breakProz) : false;
}

String ModelTranslateContent(const TFieldTranslateRequest& request) {
  auto& s = ModelServices();
  return s.TranslateContent ? s.TranslateContent(request) : request.Content;
}

bool ModelUnitConversionFactor(const String& fromUnit, const String& toUnit, double& factor) {
  auto& s = ModelServices();
  // A registered hook has the last word: when it returns false, the catalogue is not tried.
  if (s.UnitConversionFactor) return s.UnitConversionFactor(fromUnit, toUnit, factor);
  const TSClass_SUnitSystem* catalogue = SystemUnitCatalogue();
  if (!catalogue) return false;
  TUnitConversionProtocol protocol;
  bool found = false;
  std::unique_ptr<TAffineConstant> affine = catalogue->GetConversionFactor(fromUnit, toUnit, protocol, found);
  // An affine map with an offset (temperatures) is no factor.
  if (!found || affine->offset != 0) return false;
  factor = affine->factor;
  return true;
}

TSClass_TableStructure* ModelGlobalTableStructure(StringView descriptor) {
  auto& s = ModelServices();
  if (s.GlobalObjectTypeStructures) {
    TSClass_TableStructures* all = s.GlobalObjectTypeStructures();
    // A hook that returns null means no structure; the global schema is not searched in its place.
    return all ? all->TableStructureByDescriptor(descriptor) : nullptr;
  }
  // the global schema's own look-up, under its lock
  TSClass_ObjectTypeDefinitions* g = GlobalObjectTypeDefinitions();
  return g ? g->TableStructureByDescriptor(descriptor) : nullptr;
}

bool ModelDictionaryHasCodeType(const String& descriptor, const String& content, int32_t codeTypeNumber) {
  auto& s = ModelServices();
  return s.DictionaryHasCodeType ? s.DictionaryHasCodeType(descriptor, content, codeTypeNumber) : false;
}

String ModelDictionaryRecodeCodes(const String& descriptor, const String& value, bool useTheSEP, int32_t sepDefWB) {
  auto& s = ModelServices();
  return s.DictionaryRecodeCodes ? s.DictionaryRecodeCodes(descriptor, value, useTheSEP, sepDefWB) : value;
}

bool ModelFormulaValue(const String& formula, double& value) {
  auto& s = ModelServices();
  return s.FormulaValue ? s.FormulaValue(formula, value) : false;
}

void ModelCopyMeasurementUnitSystem(const String& sourceGUID, const String& destGUID) {
  auto& s = ModelServices();
  // With no hook set the request is dropped silently, and the caller gets no sign of it.
  if (s.CopyMeasurementUnitSystem) s.CopyMeasurementUnitSystem(sourceGUID, destGUID);
}

void ModelRemoveMeasurementUnitSystem(const String& GUID) {
  auto& s = ModelServices();
  if (s.RemoveMeasurementUnitSystem) s.RemoveMeasurementUnitSystem(GUID);
}

bool ModelLaborSolution() {
  auto& s = ModelServices();
  return s.LaborSolution ? s.LaborSolution() : false;
}

}  // namespace stavix
