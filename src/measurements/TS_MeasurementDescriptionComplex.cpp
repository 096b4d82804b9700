// The operations of a measurement description on whole trees of complex data
// types: selecting and joining them for reading, adding a data type of
// another description, extending and merging data types, updating a whole
// description from another, deleting data types, and comparing data types
// of two descriptions.
#include <algorithm>
#include <functional>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/ComplexJoinPlan.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MeasurementDataTypeDiffs.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

using MesCplxDT = TSClass_MeasurementDataType;

// Calls visit for every sub data type of the data type's groups, in order.
template <class Visit>
void MesCplxEachSub(const MesCplxDT& dataType, Visit visit) {
  // A data type without groups, or a group without a list, simply has nothing to visit. Only
  // direct subs are reached; callers that need the whole tree recurse from visit.
  const TSClass_MeasurementDataTypeGroups* groups = dataType.MeasurementDataTypeGroups();
  for (int g = 0; groups && g < groups->Count(); ++g) {
    const auto* group = static_cast<const TSClass_MeasurementDataTypeGroup*>(groups->At(g));
    const TSClass_MeasurementDataTypes* subs = group->MeasurementDataTypes();
    for (int i = 0; subs && i < subs->Count(); ++i) visit(*subs->DataType(i));
  }
}

// The comparison is exact, so descriptors that differ only in case count as different entries.
bool MesCplxListHas(const std::vector<String>& list, const String& descriptor) {
  return std::find(list.begin(), list.end(), descriptor) != list.end();
}

// The result is null both when the data type has no groups and when none of them carries this
// GUID. The pointer leads into the data type's own collection, so changes through it change the
// data type.
TSClass_MeasurementDataTypeGroup* MesCplxGroupByGUID(const MesCplxDT& dataType, const String& guid) {
  TSClass_MeasurementDataTypeGroups* groups = dataType.MeasurementDataTypeGroups();
  for (int g = 0; groups && g < groups->Count(); ++g) {
    auto* group = static_cast<TSClass_MeasurementDataTypeGroup*>(groups->At(g));
    if (group->GUID() == guid) return group;
  }
  return nullptr;
}

// Looks through this one list and not into the subs of its items; the first exact match wins.
MesCplxDT* MesCplxSubByDescriptor(const TSClass_MeasurementDataTypes& list, const String& descriptor) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.DataType(i)->Descriptor() == descriptor) return list.DataType(i);
  return nullptr;
}

}  // namespace

// ================================================================ selection and join

void TSClass_MeasurementDescription::COMPLEX_ResetSelection(TComplexJoinPlan& plan) const { plan.ClearSelection(); }

// Climbs from each listed data type to its root and marks every step, so a data type marked here
// has all its parents marked too. COMPLEX_GetSelected and COMPLEX_PrepareJoin rely on that when
// they descend from the roots. In a tree Root > Mid > Leaf, the list {Leaf} marks Leaf, Mid and
// Root. A descriptor that is not found marks nothing. Marks already in the plan stay, which is why
// the callers reset the selection first.
void TSClass_MeasurementDescription::COMPLEX_SelectPaths(const std::vector<String>& datTypeList,
                                                         TComplexJoinPlan& plan) const {
  for (const String& descriptor : datTypeList)
    for (const MesCplxDT* dt = FindDataType(descriptor); dt; dt = dt->INFO_GetParentDataType())
      plan.Join(*dt).Selected = true;
}

// Walks down from the roots, parents before subs, and appends to datTypeList without clearing it.
void TSClass_MeasurementDescription::COMPLEX_GetSelected(std::vector<String>& datTypeList,
                                                         const TComplexJoinPlan& plan) const {
  std::function<void(const MesCplxDT&)> walk = [&](const MesCplxDT& dt) {
    // Leaving here cuts off the whole branch. No selection made by COMPLEX_SelectPaths is lost by
    // that, since it never marks a data type without its parents.
    if (!plan.Selected(dt)) return;
    // Entries the caller put into the list keep their place and are not repeated.
    if (!MesCplxListHas(datTypeList, dt.Descriptor())) datTypeList.push_back(dt.Descriptor());
    MesCplxEachSub(dt, walk);
  };
  const TSClass_MeasurementDataTypes& roots = *GetDataTypes();
  for (int i = 0; i < roots.Count(); ++i) walk(*roots.DataType(i));
}

// The list is request and result in one: it is read to set the marks and then completed with the
// parents. With Root > Mid > Leaf, {Leaf} becomes {Leaf, Root, Mid}, so the result is not in tree
// order. A descriptor that was not found stays in the list as well.
void TSClass_MeasurementDescription::COMPLEX_CreateComplexList(std::vector<String>& datTypeList) const {
  TComplexJoinPlan plan;
  COMPLEX_ResetSelection(plan);
  COMPLEX_SelectPaths(datTypeList, plan);
  COMPLEX_GetSelected(datTypeList, plan);
}

// Lays the fields of all selected data types of a tree side by side in one structure held by the
// root's join, and notes for each data type which columns are its own. The selection is rebuilt
// from datTypeList, while rootDatTypeList is only appended to.
void TSClass_MeasurementDescription::COMPLEX_PrepareJoin(const std::vector<String>& datTypeList,
                                                         std::vector<String>& rootDatTypeList,
                                                         TComplexJoinPlan& plan) const {
  COMPLEX_ResetSelection(plan);
  COMPLEX_SelectPaths(datTypeList, plan);
  const TSClass_MeasurementDataTypes& roots = *GetDataTypes();
  for (int i = 0; i < roots.Count(); ++i) {
    const MesCplxDT& root = *roots.DataType(i);
    if (!plan.Selected(root)) continue;
    rootDatTypeList.push_back(root.Descriptor());
    // This reference stays in use while plan.Join is called for the subs, so Join must not move
    // existing entries.
    TComplexDataTypeJoin& rootJoin = plan.Join(root);
    TSClass_FieldDefs& joined = *rootJoin.ComplexStructure->FieldDefs();
    // Without this, a second call with the same plan would add its fields behind the old ones, and
    // the column numbers, which start at 0 again, would no longer fit.
    joined.FreeAll();
    // Index in the joined structure at which the next data type begins; shared by the whole
    // recursion below one root.
    int32_t counter = 0;
    // Appends a data type before its subs. It is a std::function because the lambda has to call
    // itself by name.
    std::function<void(const MesCplxDT&)> join = [&](const MesCplxDT& dt) {
      auto layout = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
      dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*layout, TDataTypeFieldListType::dtfltp_CompleteTable);
      // The descriptor as prefix keeps equal field names of different data types apart, such as
      // the SMPID that several of them may have.
      joined.AppendFields(*layout, 0, dt.Descriptor() + u":");
      TComplexDataTypeJoin& j = plan.Join(dt);
      j.DataTypeStart = counter;
      // The end is inclusive. A root with 10 fields takes columns 0 to 9; a sub with 5 fields then
      // takes 10 to 14, and the counter moves on to 15.
      j.DataTypeEnd = counter + layout->Count() - 1;
      // The index found counts within the data type's own layout; adding the counter turns it into
      // a column of the joined structure. With a start of 10 and SMPID at index 0, the result is
      // 10. If the field is absent, the value is left as it was.
      if (const int smpID = layout->FindFieldIndex(u"SMPID"); smpID >= 0) j.DataTypeSMPID = counter + smpID;
      j.DataTypeParentSMPID = layout->FindFieldIndex(u"PARSMPID");
      counter = j.DataTypeEnd + 1;
      // Unselected subs are passed over with everything below them. The flag goes to the root's
      // join whatever the depth of the sub, so it tells whether the tree is joined from more than
      // the root alone.
      MesCplxEachSub(dt, [&](const MesCplxDT& sub) {
        if (!plan.Selected(sub)) return;
        rootJoin.HasSelectedSubs = true;
        join(sub);
      });
    };
    join(root);
  }
}

// ================================================================ adding and deleting

TSClass_MeasurementDataType* TSClass_MeasurementDescription::DATATYPE_COMPLEX_AddDataType(
    TSClass_MeasurementDataTypes& destinationDataTypes, const TSClass_MeasurementDescription& sourceDescription,
    const TSClass_MeasurementDataType& sourceDataType, const std::vector<String>& validInvTypes,
    const std::vector<String>* selectedFields) {
  // The source stays unchanged; everything from here on works on the copy, which the destination
  // collection holds already.
  auto* copy = static_cast<MesCplxDT*>(destinationDataTypes.AddClassCopyToCollection(sourceDataType));
  // Reducing comes before the numbering, so that ids are given out only for the fields that
  // remain.
  if (selectedFields) copy->MESPARAM_DATTYPE_ReduceOnFieldList(*selectedFields);
  // cleared first: the highest id of this description never counts the copy's old ids
  copy->MESPARAM_COMPLEX_PARAMID_ClearAll();
  copy->MESPARAM_COMPLEX_PARAMID_Actualize(COMPLEX_PARAMID_GetLast());
  if (TSClass_CalcFormulas* formulas = copy->CalcFormulas()) formulas->DeaktivateAll();
  // Comes last because it reads the descriptors of the finished copy, subs included.
  DATATYPE_COMPLEX_UpdateInvTypes(sourceDescription, *copy, validInvTypes);
  return copy;
}

TSClass_MeasurementDataType* TSClass_MeasurementDescription::DATATYPE_COMPLEX_AddDataType(
    const TSClass_MeasurementDescription& sourceDescription, const TSClass_MeasurementDataType& sourceDataType,
    const std::vector<String>& validInvTypes, const std::vector<String>* selectedFields) {
  // Same steps, with the copy placed among the roots of this description.
  return DATATYPE_COMPLEX_AddDataType(*GetDataTypes(), sourceDescription, sourceDataType, validInvTypes,
                                      selectedFields);
}

void TSClass_MeasurementDescription::DATATYPE_COMPLEX_AddToSystemConfiguration(
    const TSClass_MeasurementDescription& sourceDescription, const TSClass_MeasurementDataType& sourceDataType) {
  TSClass_MeasurementDataTypes& roots = *GetDataTypes();
  // The old count is also the index the copy will get: with 4 roots before, it is item 4. The
  // handler uses this to find the copy when the addition raised before returning a pointer.
  const int before = roots.Count();
  MesCplxDT* added = nullptr;
  try {
    // A null field list means that the copy keeps all its fields.
    added = DATATYPE_COMPLEX_AddDataType(sourceDescription, sourceDataType, {}, nullptr);
    const TSClass_StavixConfig* config = StavixConfig();
    const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
    // Thrown inside the try block on purpose: the copy is already in the description by now and
    // has to be taken out again by the handler.
    if (!system || system->SyslibFolder.empty())
      throw EStavixError::CreateStr(u"The folder of the system library is not set.");
    DESCRIPTION_SaveToFolder(IncludeTrailingPathDelimiter(system->SyslibFolder));
  } catch (...) {
    // Only the copy added here goes: a data type of the same descriptor that
    // the description held before stays, and so do its inventory types.
    // (the copy is the item appended at the old end, also when the addition itself raised)
    if (!added && roots.Count() > before) added = roots.DataType(before);
    // The IndexOf test makes sure that the pointer is still an item of the collection before it is
    // freed.
    if (added && roots.IndexOf(added) >= 0) DATATYPE_COMPLEX_FreeAddedDataType(added);
    // The caller gets the original error, with the added data type gone from memory.
    throw;
  }
}

// Two steps in fixed order: the inventory types for the root descriptor are updated from the
// source description, then the descriptors of the whole tree are checked against the root's.
void TSClass_MeasurementDescription::DATATYPE_COMPLEX_UpdateInvTypes(const TSClass_MeasurementDescription& sourceDescription,
                                                                     const TSClass_MeasurementDataType& rootDataType,
                                                                     const std::vector<String>& validInvTypes) {
  GetInvTypes()->UpdateInvTypes(rootDataType.Descriptor(), *sourceDescription.GetInvTypes(), validInvTypes);
  DATATYPE_COMPLEX_AddSubDataTypesToInvTypes(rootDataType);
}

void TSClass_MeasurementDescription::DATATYPE_COMPLEX_AddSubDataTypesToInvTypes(
    const TSClass_MeasurementDataType& dataType) {
  std::vector<String> tree;
  dataType.INFO_COMPLEX_GetDescriptors(tree);
  GetInvTypes()->CheckComplexDataTypes(dataType.Descriptor(), tree);
}

// Works on roots only; for the descriptor of a sub data type or an unknown one nothing happens and
// no error is raised.
void TSClass_MeasurementDescription::DATATYPE_COMPLEX_DeleteDataType(StringView dataTypeDescriptor) {
  MesCplxDT* root = DATATYPE_ROOT_FindDataType(dataTypeDescriptor);
  if (!root) return;
  std::vector<String> tree;
  // The descriptors must be collected before the tree is freed, since the inventory types are told
  // afterwards which ones are gone.
  root->INFO_COMPLEX_GetDescriptors(tree);
  GetDataTypes()->FreeCollectionItem(root);
  GetInvTypes()->DataTypeDeleted(tree);
}

// Unlike DATATYPE_COMPLEX_DeleteDataType, this takes the item itself rather than a descriptor,
// because the description may hold another data type with the same one.
void TSClass_MeasurementDescription::DATATYPE_COMPLEX_FreeAddedDataType(TSClass_MeasurementDataType* added) {
  std::vector<String> tree;
  added->INFO_COMPLEX_GetDescriptors(tree);
  GetDataTypes()->FreeCollectionItem(added);
  // Has to run after the copy is freed; before that, FindDataType could find the copy itself and
  // its descriptors would drop out of the list. If the copy had {Root, Sub} and the description
  // still holds another Sub, only Root is reported as deleted.
  std::erase_if(tree, [&](const String& d) { return FindDataType(d) != nullptr; });
  GetInvTypes()->DataTypeDeleted(tree);
}

void TSClass_MeasurementDescription::DESCRIPTION_RemoveUselessDataTypes(const TSClass_ObjectTypeDefinitions& definitions,
                                                                        const String& objectType) {
  std::vector<String> used;
  DATATYPE_ROOT_ObjectTypesDataTypes(definitions, {objectType}, used);
  TSClass_MeasurementDataTypes& roots = *GetDataTypes();
  // Runs backwards because freeing an item shifts those behind it. A tree is judged by its root
  // and goes or stays as a whole.
  for (int i = roots.Count() - 1; i >= 0; --i)
    if (!MesCplxListHas(used, roots.DataType(i)->Descriptor())) roots.AtFree(i);
  // One check after the loop covers all the roots removed.
  GetInvTypes()->CheckRelations();
}

// ================================================================ extending and merging

void TSClass_MeasurementDescription::DATATYPE_COMPLEX_ExtendDataType(const TSClass_MeasurementDataType& sourceDataType,
                                                                     TSClass_MeasurementDataType& destinationDataType,
                                                                     const TSClass_FieldDefs* selectedFields,
                                                                     TSClass_FieldDefs* addedFields) {
  // Read anew on each call, so that repeated calls, as in the merge below, continue behind the ids
  // given out before.
  uint32_t last = COMPLEX_PARAMID_GetLast();
  auto candidates = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  if (selectedFields)
    for (int i = 0; i < selectedFields->Count(); ++i) candidates->AddClassCopyToCollection(*selectedFields->Field(i));
  else
    sourceDataType.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*candidates, TDataTypeFieldListType::dtfltp_ParametersOnly);
  TSClass_MeasurementParameterGroups* groups = destinationDataType.MeasurementParameterGroups();
  const TSClass_MeasurementParameterGroups* sourceGroups = sourceDataType.MeasurementParameterGroups();
  // Without parameter groups the destination has no place for fields, so nothing is added.
  if (!groups) return;
  for (int i = 0; i < candidates->Count(); ++i) {
    const TSClass_FieldDef& field = *candidates->Field(i);
    // A field the destination already has stays as it is, even if the source defines it
    // differently.
    if (destinationDataType.MESPARAM_DATTYPE_HasField(field.Field_Name())) continue;
    TSClass_MeasurementParameterGroup* group = groups->GROUPS_FindGroup(field.Field_Grp());
    if (!group) {
      const TSClass_MeasurementParameterGroup* sourceGroup =
          sourceGroups ? sourceGroups->GROUPS_FindGroup(field.Field_Grp()) : nullptr;
      // A field whose group exists on neither side is left out silently.
      if (!sourceGroup) continue;
      group = static_cast<TSClass_MeasurementParameterGroup*>(groups->AddClassCopyToCollection(*sourceGroup));
      // The copied group brings the source's fields along. They are removed because the candidates
      // are added one at a time, with new ids, and a selection may want only some of them.
      group->ParamDefs()->FreeAll();
    }
    auto* added = static_cast<TSClass_FieldDef*>(group->ParamDefs()->AddClassCopyToCollection(field));
    // Counts up before use: if the highest id was 120, the first added field gets 121.
    added->SetParam_ID(++last);
    // The new field is already in the group here, so its copied counter takes part in the maximum.
    // With a highest of 7 and a copied 3 it gets 8; with a copied 12 it gets 13.
    added->SetField_Cnt(uint16_t(group->ParamDefs()->GetHighestFieldCnt() + 1));
    // Copied after both numbers are set, so the caller sees the field as it stands in the
    // destination.
    if (addedFields) addedFields->AddClassCopyToCollection(*added);
  }
}

void TSClass_MeasurementDescription::DESCRIPTION_COMPLEX_UpdateDataType(
    const TSClass_MeasurementDescription& sourceDescription, const TSClass_MeasurementDataType& sourceDataType,
    TSClass_MeasurementDataType& destinationDataType, const std::vector<String>& validInvTypes) {
  // Walks both trees in parallel and only adds: fields, groups and subs that exist in the
  // destination alone are left in place.
  std::function<void(const MesCplxDT&, MesCplxDT&)> merge = [&](const MesCplxDT& source, MesCplxDT& destination) {
    DATATYPE_COMPLEX_ExtendDataType(source, destination, nullptr, nullptr);
    const TSClass_MeasurementDataTypeGroups* sourceGroups = source.MeasurementDataTypeGroups();
    TSClass_MeasurementDataTypeGroups* destinationGroups = destination.MeasurementDataTypeGroups();
    for (int g = 0; sourceGroups && destinationGroups && g < sourceGroups->Count(); ++g) {
      const auto& p = *static_cast<const TSClass_MeasurementDataTypeGroup*>(sourceGroups->At(g));
      TSClass_MeasurementDataTypeGroup* q = MesCplxGroupByGUID(destination, p.GUID());
      // A group the destination lacks is taken over whole, so there is nothing in it left to
      // merge.
      if (!q) {
        destinationGroups->AddClassCopyToCollection(p);
        continue;
      }
      const TSClass_MeasurementDataTypes* subs = p.MeasurementDataTypes();
      TSClass_MeasurementDataTypes* destinationSubs = q->MeasurementDataTypes();
      for (int i = 0; subs && destinationSubs && i < subs->Count(); ++i) {
        const MesCplxDT& s = *subs->DataType(i);
        // Subs are paired within groups of the same GUID; a sub with the same descriptor under
        // another group does not count as a match.
        if (MesCplxDT* d = MesCplxSubByDescriptor(*destinationSubs, s.Descriptor()))
          merge(s, *d);
        else
          destinationSubs->AddClassCopyToCollection(s);
      }
    }
  };
  merge(sourceDataType, destinationDataType);
  // Must follow the merge, because only then does the destination's tree include the subs just
  // added.
  DATATYPE_COMPLEX_UpdateInvTypes(sourceDescription, destinationDataType, validInvTypes);
}

// Changes this description in memory and writes the dictionary registration to destinationFolder;
// saving the description itself is left to the caller.
void TSClass_MeasurementDescription::DESCRIPTION_SYSTEM_Update(const TSClass_MeasurementDescription& sourceDescription,
                                                               const TSClass_DictionaryRegistration& sourceDicREG,
                                                               TSClass_DictionaryRegistration& destinationDicREG,
                                                               const String& sourceFolder,
                                                               const String& destinationFolder) {
  const TSClass_MeasurementDataTypes& sources = *sourceDescription.GetDataTypes();
  const int count = sources.Count();
  for (int i = 0; i < count; ++i) {
    const MesCplxDT& source = *sources.DataType(i);
    if (MesCplxDT* destination = DATATYPE_ROOT_FindDataType(source.Descriptor()))
      DESCRIPTION_COMPLEX_UpdateDataType(sourceDescription, source, *destination, {});
    else
      DATATYPE_COMPLEX_AddDataType(sourceDescription, source, {}, nullptr);
  }
  std::vector<String> dictionaries;
  // Asked after the loop, so that dictionaries of data types just added or extended are in the
  // list too.
  DICT_COMPLEX_GetList(dictionaries);
  if (dictionaries.empty()) return;
  destinationDicREG.CopyDictionariesByList(dictionaries, &sourceDicREG, sourceFolder, destinationFolder);
  destinationDicREG.SaveDictionaryRegistration(true, false, destinationFolder);
}

// ================================================================ comparison

void TSClass_MeasurementDescription::CalculateDataTypeDiffs(const TSClass_MeasurementDescription& sourceDescription,
                                                            const std::vector<String>& dataTypes,
                                                            TSClass_MeasurementDataTypeDiffs& dataTypeDiffs) const {
  // The first pass reports data types that the source has and this description lacks, so these
  // entries precede all differences in detail. Descriptors unknown to the source are passed over
  // in both passes.
  for (const String& descriptor : dataTypes) {
    const MesCplxDT* source = sourceDescription.FindDataType(descriptor);
    if (!source || FindDataType(descriptor)) continue;
    TSClass_MeasurementDataTypeDiff* diff = dataTypeDiffs.AddDiff();
    diff->SetDataTypeDiffType(TMeasurementDataTypeDiffType::measdtdt_DataTypeMissing);
    diff->SetDataTypeName(source->GetDisplayNameUILocalized() + u" [" + source->Descriptor() + u"]");
    diff->SetSourceParameterName(u"(" + GetMessage(1733) + u")");
    diff->SetDiffDescription(GetMessage(5170));
  }
  for (const String& descriptor : dataTypes) {
    const MesCplxDT* source = sourceDescription.FindDataType(descriptor);
    const MesCplxDT* own = FindDataType(descriptor);
    if (!source || !own) continue;
    // A collection of its own for each data type keeps the sorting within that data type, while
    // the data types follow each other in the order of the list.
    auto diffs = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypeDiffs>();
    own->CalculateDataTypeDiffs(*source, *diffs);  // sorted
    for (int i = 0; i < diffs->Count(); ++i) dataTypeDiffs.AddClassCopyToCollection(*diffs->Diff(i));
  }
}

}  // namespace stavix
