/*
 * Sets up the six stored properties of a translation entry under the idents its accessors use, and
 * offers AddCoreHelperClasses to register the class.
 */
#include "core/TS_TranslationType.h"

#include "core/TS_ClassRegistry.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TranslationType, TS_Stavix)

void TSClass_TranslationType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
}

void AddCoreHelperClasses() { AddImplementedClass(TSClass_TranslationType::StaticClassInfo()); }

}  // namespace stavix
