/*
 * Runs parameter operations over the ordered groups of a data type and sets up the editing frames
 * of that collection and of the data-type group collection. Most operations loop over the groups
 * and hand the work to each group's field definitions, so searches return the first hit in group
 * order. The reducing operations share one helper that also frees groups left without parameters.
 * Which buttons a frame offers depends on the owning description and on the system edit switch in
 * the configuration.
 */
#include "measurements/TS_MeasurementParameterGroups.h"

#include <algorithm>

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "model/TS_TableStructure.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementParameterGroups, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDataTypeGroups, TS_Stavix)

namespace {

// The data-type group class is reached through its model class ID, so this code needs no include
// of its header.
constexpr uint16_t kClassIdMeasurementDataTypeGroup = 1047;

// A missing configuration or system section counts as switched off, so editing stays hidden unless
// it is explicitly turned on.
bool SystemEditOn() {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  return system && system->SystemEdit;
}

}  // namespace

// ---------------------------------------------------------------- parameter groups

void TSClass_MeasurementParameterGroups::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MeasurementParameterGroup>();
}

void TSClass_MeasurementParameterGroups::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MeasurementParameterGroup::StaticClassInfo();
  options.PropsMsg = 0;
  options.MinItemCount = 0;
  options.OrderImportant = false;
  using B = TCollectionFrameButton;
  // The database test comes first and wins over the system edit switch: inside a database groups
  // can only be moved up and down, even when system editing is on.
  if (IsInDataBase()) {
    options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_SpecialButtonSet);
    options.CollectionFrameButton = {B::tcfbtn_Up, B::tcfbtn_Down};
  } else if (SystemEditOn()) {
    options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_SpecialButtonSet);
    options.CollectionFrameButton = {B::tcfbtn_Add, B::tcfbtn_Delete, B::tcfbtn_Up, B::tcfbtn_Down};
  } else {
    options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_hidebuttons);
    options.CollectionFrameButton.clear();
  }
}

void TSClass_MeasurementParameterGroups::TreeViewUI_CreateChildNodes() {
  // Outside a comparison the inherited call is left out, so no child nodes are created.
  if (Compare_HasCompareInfo()) inherited::TreeViewUI_CreateChildNodes();
}

bool TSClass_MeasurementParameterGroups::IsInDataBase() const {
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  return d && d->HasParentDatabase();
}

uint32_t TSClass_MeasurementParameterGroups::PARAMID_GetHighest() const {
  // Zero is the result when there are no groups, which lets the caller treat it as a starting
  // point for numbering.
  uint32_t highest = 0;
  for (int i = 0; i < Count(); ++i) highest = std::max(highest, Group(i)->ParamDefs()->PARAMID_GetHighest());
  return highest;
}

void TSClass_MeasurementParameterGroups::PARAMID_Actualize(uint32_t lastParamID) {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->PARAMID_Actualize(lastParamID);
}

void TSClass_MeasurementParameterGroups::PARAMID_ClearAll() {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->PARAMID_ClearAll();
}

TSClass_FieldDef* TSClass_MeasurementParameterGroups::MESPARAM_FindFieldDefByParamID(uint32_t paramId) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_FieldDef* f = Group(i)->ParamDefs()->FindFieldDefByParamId(paramId)) return f;
  return nullptr;
}

void TSClass_MeasurementParameterGroups::MESPARAM_GetParameters(TSClass_FieldDefs& fieldDefs) const {
  for (int i = 0; i < Count(); ++i) fieldDefs.AddCollectionClassItems(*Group(i)->ParamDefs());
}

void TSClass_MeasurementParameterGroups::MESPARAM_ResetValueCount() {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->MES_ResetValueCount();
}

bool TSClass_MeasurementParameterGroups::MESPARAM_WithoutValueCount(
    const std::vector<String>* optionalParameters) const {
  // One group that reports a parameter without values decides the result; with no groups the
  // answer is false.
  for (int i = 0; i < Count(); ++i)
    if (Group(i)->ParamDefs()->MES_WithoutValueCount(optionalParameters)) return true;
  return false;
}

void TSClass_MeasurementParameterGroups::MESPARAM_SetStateIndexes(int32_t value) {
  // Overwrites the state index of every parameter in all groups, so marks set earlier are lost.
  // MESPARAM_CountStateIndexes reads the same field to count the parameters holding a given value.
  for (int i = 0; i < Count(); ++i) {
    TSClass_FieldDefs* params = Group(i)->ParamDefs();
    for (int k = 0; k < params->Count(); ++k) params->Field(k)->StateIndex = value;
  }
}

int TSClass_MeasurementParameterGroups::MESPARAM_CountStateIndexes(int32_t value) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) {
    TSClass_FieldDefs* params = Group(i)->ParamDefs();
    for (int k = 0; k < params->Count(); ++k)
      if (params->Field(k)->StateIndex == value) ++n;
  }
  return n;
}

void TSClass_MeasurementParameterGroups::MESPARAM_GetByProperty(std::vector<String>& fieldList,
                                                                const String& aProperty) const {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->GetFieldNamesByProperty(fieldList, aProperty);
}

template <class Keep>
void TSClass_MeasurementParameterGroups::ReduceGroups(Keep keep) {
  // Runs backwards because AtFree shifts the later groups down. With groups 0, 1 and 2, freeing 1
  // moves the old 2 to position 1, which has already been handled; a forward loop would skip it.
  for (int i = Count() - 1; i >= 0; --i) {
    TSClass_FieldDefs* params = Group(i)->ParamDefs();
    // The callback returns nothing; it deletes the unwanted parameters from the collection in
    // place, and only the count afterwards decides whether the group survives.
    keep(*params);
    // A group that was already empty before the call is freed too, so pointers to groups must not
    // be kept across any reduction.
    if (params->Count() == 0) AtFree(i);
  }
}

void TSClass_MeasurementParameterGroups::MESPARAM_ReduceOnFieldList(const std::vector<String>& fieldList) {
  ReduceGroups([&](TSClass_FieldDefs& p) { p.DeleteByNotInFieldList(fieldList); });
}

void TSClass_MeasurementParameterGroups::MESPARAM_ReduceOnProperty(const String& aProperty) {
  ReduceGroups([&](TSClass_FieldDefs& p) { p.DeleteByMissingProperty(aProperty); });
}

void TSClass_MeasurementParameterGroups::MESPARAM_ReduceOnFieldDefs(const TSClass_FieldDefs& fieldDefs) {
  ReduceGroups([&](TSClass_FieldDefs& p) { p.DeleteByNotInFieldDefs(fieldDefs); });
}

bool TSClass_MeasurementParameterGroups::MESPARAM_HasTimeStampParameter() const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_FieldDefs* params = Group(i)->ParamDefs();
    // A time stamp parameter is recognised by its field type code "S", not by its name.
    for (int k = 0; k < params->Count(); ++k)
      if (params->Field(k)->Field_TypeC() == u"S") return true;
  }
  return false;
}

StavixPtr<TSClass_FieldDef> TSClass_MeasurementParameterGroups::MESPARAM_DeleteParamByFieldName(StringView fieldName) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_FieldDefs* params = Group(i)->ParamDefs();
    for (int k = 0; k < params->Count(); ++k) {
      // The comparison is exact, letter case included, and the search ends at the first hit, so a
      // parameter of the same name in a later group stays in place.
      if (params->Field(k)->Field_Name() != fieldName) continue;
      auto* f = static_cast<TSClass_FieldDef*>(params->AtDelete(k));
      // The parent link is cleared because the parameter no longer belongs to that collection and
      // may outlive it. The group stays even if this was its last parameter;
      // GROUPS_RemoveEmptyGroups clears such groups.
      f->ParentStavix = nullptr;
      return StavixPtr<TSClass_FieldDef>(f);
    }
  }
  return nullptr;
}

void TSClass_MeasurementParameterGroups::DICT_GetList(std::vector<String>& dictionaries) const {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->GetDictionaryList(&dictionaries);
}

void TSClass_MeasurementParameterGroups::GROUPS_RemoveEmptyGroups() {
  // The callback deletes nothing, which leaves just the helper's removal of groups that have no
  // parameters.
  ReduceGroups([](TSClass_FieldDefs&) {});
}

TSClass_MeasurementParameterGroup* TSClass_MeasurementParameterGroups::GROUPS_FindGroup(StringView descriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (Group(i)->Descriptor() == descriptor) return Group(i);
  return nullptr;
}

TSClass_MeasurementParameterGroup* TSClass_MeasurementParameterGroups::GROUPS_FindGroupByFieldName(
    StringView fieldName) const {
  // The result is the group, not the field, so a caller that needs the definition has to look it
  // up again in the group's ParamDefs.
  for (int i = 0; i < Count(); ++i)
    if (Group(i)->ParamDefs()->FindFieldDef(fieldName)) return Group(i);
  return nullptr;
}

bool TSClass_MeasurementParameterGroups::FRAME_CanEdit() const {
  IMeasurementDataType* dt = OwningMeasurementDataType(this);
  // Three conditions must hold: system editing is on, an owning data type exists, and that data
  // type is not itself marked as a system one.
  return SystemEditOn() && dt && !dt->Option_System();
}

bool TSClass_MeasurementParameterGroups::FRAME_CanChangeSystemDT() const {
  IMeasurementDataType* dt = OwningMeasurementDataType(this);
  return dt && dt->CanChangeSystemDT();
}

void TSClass_MeasurementParameterGroups::CopyUnitSystem(const String& sourceGUID, const String& destGUID) {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->CopyUnitSystem(sourceGUID, destGUID);
}

void TSClass_MeasurementParameterGroups::RemoveUnitSystem(const String& guid) {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->RemoveUnitSystem(guid);
}

void TSClass_MeasurementParameterGroups::ConvertDynamicUnitToUCSSystem() {
  for (int i = 0; i < Count(); ++i) Group(i)->ParamDefs()->ConvertDynamicUnitToUCSSystem();
}

// ---------------------------------------------------------------- data-type groups

void TSClass_MeasurementDataTypeGroups::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection(ModelClassOfId(kClassIdMeasurementDataTypeGroup));
}

void TSClass_MeasurementDataTypeGroups::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &ModelClassOfId(kClassIdMeasurementDataTypeGroup);
  options.PropsMsg = 0;
  options.HintRes = 3256;
  options.MinItemCount = 0;
  // Property 1 of the items is declared as the one to be checked for uniqueness.
  options.CheckUniqueProperty = 1;
  IMeasurementDataType* dt = OwningMeasurementDataType(this);
  const bool systemType = dt && dt->DescriptionType() == TMESDescriptionType::mesdest_System;
  // The two options are alternatives: a system description with system editing on hides only the
  // work button, while every other case hides the buttons altogether.
  options.CollectionFrameOption.insert(systemType && SystemEditOn() ? TCollectionFrameOption::tcfb_hideworkbutton
                                                                    : TCollectionFrameOption::tcfb_hidebuttons);
  options.CollectionFrameButton.clear();
}

}  // namespace stavix
