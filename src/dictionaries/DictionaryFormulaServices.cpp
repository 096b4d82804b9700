#include "dictionaries/DictionaryFormulaServices.h"

#include "dictionaries/Stavix_FormelTree.h"
#include "model/ModelServices.h"

namespace stavix {

void RegisterDictionaryFormulaServices() {
  TModelServices& s = ModelServices();
  s.FormulaValue = [](const String& formula, double& value) { return CalcFormulaValue(formula, value); };
}

}  // namespace stavix
