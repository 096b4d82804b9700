/*
 * Implements one named parameter group of a measurement data type: its properties, display names,
 * validity check and branch in a parameter tree. Building the branch collects the group's field
 * definitions, can add sample header fields, sorts them, filters them by option bits and encodes
 * each choice in the descriptor text of its node. CAS numbers are not taken from the group itself
 * but looked up by field name in the system description's data type of the same descriptor.
 */
#include "measurements/TS_MeasurementParameterGroup.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementParameterGroup, TS_Stavix)

void TSClass_MeasurementParameterGroup::InitProperties() {
  // These numbers are the ones the accessors in the class declaration use, from GetPVString(1) to
  // child 6. Number 4 is not registered here, so closing the gap would mean changing the accessors
  // as well.
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitStavixClass<TSClass_FieldDefs>(5);
  InitStavixClass<TSClass_LocalizeStrings>(6);
}

String TSClass_MeasurementParameterGroup::GetUserClassName() const {
  String n = DisplayNameUILocalized();
  return n.empty() ? GetMessage(6690) : n;
}

int32_t TSClass_MeasurementParameterGroup::GetLanguageID() const {
  TS_Stavix* dataType = GetParentClass(kClassIdMeasurementDataType);
  // The language is not stored in the group; it is read from the enclosing data type at each call,
  // so a detached group reports -1.
  return dataType ? dataType->GetLanguageID() : -1;
}

int32_t TSClass_MeasurementParameterGroup::GetHiddenResourceLanguage() const {
  return int32_t(ObjectResourceLanguage(*this));
}

bool TSClass_MeasurementParameterGroup::CollectionCompareItemID(String& id) const {
  // Descriptors that differ only in ASCII letter case give the same comparison ID, while
  // GROUPS_FindGroup on the collection compares them exactly.
  id = UpperCaseAscii(Descriptor());
  return true;
}

String TSClass_MeasurementParameterGroup::DisplayNameIPLocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildIPString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_MeasurementParameterGroup::DisplayNameUILocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildUIString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

void TSClass_MeasurementParameterGroup::BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                                        const String& dataTypeDesc, const String& prefix,
                                                        TLTO_BuildFieldListOptions options) const {
  // The option constants are bit numbers, not masks: lbtvo_AddCASNumber is 18, so the test is
  // against 1 << 18.
  auto has = [options](int o) { return (options & (1u << o)) != 0; };
  // The CAS numbers come from the system description's data type.
  IMeasurementDescription* system = SystemMeasurementDescription();
  // Each missing link leaves systemGroups null, and the CAS suffix is then skipped rather than the
  // build failing.
  IMeasurementDataType* systemDataType = system ? system->DATATYPE_COMPLEX_FindDataType(dataTypeDesc) : nullptr;
  TSClass_MeasurementParameterGroups* systemGroups =
      systemDataType ? systemDataType->GetMeasurementParameterGroups() : nullptr;

  TSClass_StavixTreeNode* groupNode = tree.AddNameDescriptorNode(
      parentNode, DisplayNameUILocalized(), const_cast<TSClass_MeasurementParameterGroup*>(this), 109, Descriptor());

  std::vector<TFieldNameEntry> entries;
  if (TSClass_FieldDefs* params = ParamDefs()) params->GetFieldNamesExt(entries, LBOpt(lbtvo_FieldLongOnly));
  // The header fields go in before the sort, so they are mixed alphabetically with the parameters
  // and pass through the same filters below.
  if (has(lbtvo_AddMesswerteHeader)) {
    TSClass_SystemStructures* structures = SystemStructures();
    TSClass_TableStructure* dattabs = structures ? structures->GetSystemStructure(u"DATTABS") : nullptr;
    if (dattabs && dattabs->FieldDefs())
      for (const char16_t* name : {u"SMPNAME", u"SMPDATE", u"SMPTIME"})
        if (TSClass_FieldDef* f = dattabs->FieldDefs()->FindFieldDef(name)) entries.push_back({f->Field_Long(), f});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TFieldNameEntry& a, const TFieldNameEntry& b) { return CompareText(a.Text, b.Text) < 0; });

  for (const TFieldNameEntry& e : entries) {
    TSClass_FieldDef* f = e.Field;
    if (has(lbtvo_NumberFieldsOnly) && f->Field_TypeC() != u"N") continue;
    if (has(lbtvo_WithoutReadOnlyField) && f->IsReadOnly()) continue;
    // With data type "A", field "PH", an empty prefix and a CAS property "X", both descriptor
    // options together give "A:PH|X"; without them the descriptor is just "PH".
    String descriptor = prefix;
    if (has(lbtvo_AppendDatTypeDesc)) descriptor += dataTypeDesc + u":";
    descriptor += f->Field_Name();
    // The search covers all groups of the system data type, so the parameter is found even if it
    // sits in a different group there.
    if (has(lbtvo_AddCASNumber) && systemGroups)
      if (TSClass_MeasurementParameterGroup* g = systemGroups->GROUPS_FindGroupByFieldName(f->Field_Name()))
        if (TSClass_FieldDef* systemParam = g->ParamDefs()->FindFieldDef(f->Field_Name()))
          descriptor += u"|" + systemParam->GetProperty(u"CAS");
    tree.AddNameDescriptorNode(groupNode, f->Field_LongDisplay(), f, 110, descriptor);
  }
}

bool TSClass_MeasurementParameterGroup::ClassIsValid(TTS_ValidInfo& info) const {
  auto fail = [&](uint16_t id) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_MeasurementParameterGroup*>(this);
    info.ErrorMessage = GetMessage(id);
    return false;
  };
  const String name = DisplayNameCLDefault();
  // The checks stop at the first failure, so the record carries one message only: missing name,
  // then bracketed text in the name, then duplicate.
  if (name.empty()) return fail(6933);
  if (name.find(u'[') != String::npos && !Ext_Str::ExtractBracketed(name, u'[', u']').empty()) return fail(5691);
  if (CollectionItemNameDuplicate(1, true)) return fail(5685);
  return true;
}

void TSClass_MeasurementParameterGroup::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection() || !Compare_HasCompareInfo()) return;
  if (TSClass_FieldDefs* defs = ParamDefs())
    for (int i = 0; i < defs->Count(); ++i) TreeViewUI_AddChildClass(defs->ObjectAt(i));
}

}  // namespace stavix
