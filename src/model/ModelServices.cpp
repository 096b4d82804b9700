#include "model/ModelServices.h"

#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

TModelServices& ModelServices() {
  static TModelServices services;
  return services;
}

TS_Stavix* ModelGetDictionary(const String& descriptor) {
  auto& s = ModelServices();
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

bool ModelIsSEP3Dictionary(const String& descriptor) {
  auto& s = ModelServices();
  return s.IsSEP3Dictionary ? s.IsSEP3Dictionary(descriptor) : false;
}

bool ModelDictionaryBreakProz(const String& descriptor, int32_t& breakProz) {
  auto& s = ModelServices();
  return s.DictionaryBreakProz ? s.DictionaryBreakProz(descriptor, breakProz) : false;
}

String ModelTranslateContent(const TFieldTranslateRequest& request) {
  auto& s = ModelServices();
  return s.TranslateContent ? s.TranslateContent(request) : request.Content;
}

bool ModelUnitConversionFactor(const String& fromUnit, const String& toUnit, double& factor) {
  auto& s = ModelServices();
  return s.UnitConversionFactor ? s.UnitConversionFactor(fromUnit, toUnit, factor) : false;
}

TSClass_TableStructure* ModelGlobalTableStructure(StringView descriptor) {
  auto& s = ModelServices();
  if (s.GlobalObjectTypeStructures) {
    TSClass_TableStructures* all = s.GlobalObjectTypeStructures();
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

bool ModelFormulaValue(const String& formula, double& value) {
  auto& s = ModelServices();
  return s.FormulaValue ? s.FormulaValue(formula, value) : false;
}

bool ModelLaborSolution() {
  auto& s = ModelServices();
  return s.LaborSolution ? s.LaborSolution() : false;
}

}  // namespace stavix
