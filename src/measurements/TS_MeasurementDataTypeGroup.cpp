/*
 * Sets up a group with its GUID, name and own list of data types, and shows that list as the
 * group's named items and as its child nodes in the tree view.
 */
#include "measurements/TS_MeasurementDataTypeGroup.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "measurements/TS_MeasurementDataTypes.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDataTypeGroup, TS_Stavix)

void TSClass_MeasurementDataTypeGroup::InitProperties() {
  inherited::InitProperties();
  // A new GUID is assigned when InitProperty returns true; otherwise the present value is kept.
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_MeasurementDataTypes>(4);
}

String TSClass_MeasurementDataTypeGroup::GetUserClassName() const {
  String name = Name();
  return name.empty() ? GetMessage(8317) : name;
}

TS_Stavix* TSClass_MeasurementDataTypeGroup::NamedCollectionItems() const { return MeasurementDataTypes(); }

TSClass_MeasurementDataTypes* TSClass_MeasurementDataTypeGroup::MeasurementDataTypes() const {
  return GetChild<TSClass_MeasurementDataTypes>(4);
}

void TSClass_MeasurementDataTypeGroup::TreeViewUI_CreateChildNodes() {
  // Without a connected tree view no nodes are built; a missing list gives none either.
  if (!TreeViewUI_HasConnection()) return;
  if (TSClass_MeasurementDataTypes* types = MeasurementDataTypes())
    for (int i = 0; i < types->Count(); ++i) TreeViewUI_AddChildClass(types->ObjectAt(i));
}

}  // namespace stavix
