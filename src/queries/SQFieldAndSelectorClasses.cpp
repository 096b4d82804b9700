#include "queries/SQFieldAndSelectorClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "queries/TS_SQVisuals.h"

namespace stavix {

void AddQueryFieldAndSelectorClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SQVisual::StaticClassInfo());
    AddImplementedClass(TSClass_SQVisuals::StaticClassInfo());
    AddImplementedClass(TSClass_SQOrder::StaticClassInfo());
    AddImplementedClass(TSClass_SQOrders::StaticClassInfo());
    AddImplementedClass(TSClass_SQResultField::StaticClassInfo());
    AddImplementedClass(TSClass_SQResultFields::StaticClassInfo());
  });
}

}  // namespace stavix
