#include "measurements/MeasurementDataTypeClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementInvTypes.h"

namespace stavix {

void AddMeasurementDataTypeClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddMeasurementCompListClasses();
    AddMeasurementMethodClasses();
    AddImplementedClass(TSClass_MeasurementDataType::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementDataTypeGroup::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementDataTypes::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementInvTypes::StaticClassInfo());
  });
  // A comparison list's limits name parameters of the data type that owns it.
  CompListServices().FindDataTypeField = [](TS_Stavix& dataType, StringView fieldName) -> TSClass_FieldDef* {
    auto* dt = dynamic_cast<TSClass_MeasurementDataType*>(&dataType);
    return dt ? dt->MESPARAM_DATTYPE_FindFieldDef(fieldName) : nullptr;
  };
  // A formula of a sub data type lists the parameters its root data type offers.
  CalcFormulaServices().BuildFormulaParameters = [](TS_Stavix& dataType, TSClass_StavixTree& tree) {
    if (auto* dt = dynamic_cast<TSClass_MeasurementDataType*>(&dataType))
      dt->INFO_GetRootDataType()->BuildFormulaParameters(tree);
  };
}

}  // namespace stavix
