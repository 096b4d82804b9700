/*
 * Carries out list-wide work on measurement data types by walking the items in index order and
 * handing the work to each item, its parameter groups or its comparison lists. Whether the list
 * belongs to a project database is asked of the owning description at every call, and the answer
 * decides the editing buttons here and the help page in the class declaration. The loops visit the
 * direct items; anything deeper is up to the item methods they call.
 */
#include "measurements/TS_MeasurementDataTypes.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDataTypes, TS_Stavix)

namespace {
constexpr int32_t kCompListImage = 131;
}  // namespace

void TSClass_MeasurementDataTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MeasurementDataType>();
}

void TSClass_MeasurementDataTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MeasurementDataType::StaticClassInfo();
  // The inherited call may have filled both sets, so they are emptied before the choice below: a
  // list in a database hides its buttons and name input, any other list offers Add and Delete.
  options.CollectionFrameOption.clear();
  options.CollectionFrameButton.clear();
  if (IsInDataBase()) {
    options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_hidebuttons);
    options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_HideNameInput);
  } else {
    options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_SpecialButtonSet);
    options.CollectionFrameButton.insert(TCollectionFrameButton::tcfbtn_Add);
    options.CollectionFrameButton.insert(TCollectionFrameButton::tcfbtn_Delete);
  }
  options.OrderImportant = false;
  options.PropsMsg = 0;
  options.HintRes = 3256;
  options.MinItemCount = 0;
  options.CheckUniqueProperty = 10;
}

bool TSClass_MeasurementDataTypes::IsInDataBase() const {
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  // A list without an owning description counts as outside a database.
  return d && d->HasParentDatabase();
}

void TSClass_MeasurementDataTypes::ROOT_GetDataTypeNames(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  GetCollectionItemNamesAndObjects(list, 1, 0, -1);
}

void TSClass_MeasurementDataTypes::FIXInvalidFieldDefGroup() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_MeasurementParameterGroups* groups = DataType(i)->MeasurementParameterGroups();
    if (!groups) continue;
    for (int g = 0; g < groups->Count(); ++g) {
      TSClass_MeasurementParameterGroup* group = groups->Group(g);
      TSClass_FieldDefs* defs = group->ParamDefs();
      if (!defs) continue;
      const String desc = group->Descriptor();
      // With the descriptor "ABC", a parameter group name "abc" stays as it is, while "ABD" is
      // overwritten.
      for (int f = 0; f < defs->Count(); ++f)
        if (!SameText(defs->Field(f)->Field_Grp(), desc)) defs->Field(f)->SetField_Grp(desc);
    }
  }
}

void TSClass_MeasurementDataTypes::COMPLISTS_BuildParameters(TSClass_StavixTree& tree) const {
  // This top node is added before any data type is looked at, so the tree has it even when there
  // are no comparison lists.
  TSClass_StavixTreeNode* root = tree.AddNameNode(nullptr, GetMessage(4070), nullptr, kCompListImage);
  for (int i = 0; i < Count(); ++i) {
    TSClass_MeasurementDataType* dt = DataType(i);
    TSClass_CompListGroups* groups = dt->CompareLists();
    if (!groups || groups->Count() == 0) continue;
    TSClass_StavixTreeNode* dtNode = tree.AddNameNode(root, dt->GetDisplayNameUILocalized(), dt, kCompListImage);
    for (int g = 0; g < groups->Count(); ++g) {
      TSClass_CompListGroup* group = groups->Group(g);
      // The node is added before the lists are checked, so a group without lists still shows,
      // unlike a data type without groups.
      TSClass_StavixTreeNode* groupNode = tree.AddNameNode(dtNode, group->GroupName(), group, kCompListImage);
      TSClass_CompLists* lists = group->CompLists();
      if (!lists) continue;
      for (int l = 0; l < lists->Count(); ++l) {
        TSClass_CompList* list = lists->List(l);
        // The list "TYPE" in the group "SOIL" reads "TYPE   [%LCVALUE:SOIL#TYPE]".
        const String text = list->ListName() + u"   [%LCVALUE:" + group->GroupName() + u"#" + list->ListName() + u"]";
        tree.AddNameNode(groupNode, text, list, kCompListImage);
      }
    }
  }
}

void TSClass_MeasurementDataTypes::CopyUnitSystem(const String& sourceGUID, const String& destGUID) {
  for (int i = 0; i < Count(); ++i) DataType(i)->COMPLEX_CopyUnitSystem(sourceGUID, destGUID);
}

void TSClass_MeasurementDataTypes::RemoveUnitSystem(const String& guid) {
  for (int i = 0; i < Count(); ++i) DataType(i)->COMPLEX_RemoveUnitSystem(guid);
}

}  // namespace stavix
