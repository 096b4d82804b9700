// The description's look-ups over its data types and inventory types, the
// lists it builds for editors and other areas, and its run-time counters.
#include <algorithm>
#include <map>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_String.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

namespace {

// Serves both as the descriptor of the data type made by DATATYPE_AddEmptyDataTypeSampleImport and
// as the entry in the inventory type's list, so the two have to stay the same text.
constexpr const char16_t* kSampleImportDataType = u"$SI";
constexpr uint16_t kMsgWithoutImportOfMeasurements = 6133;
constexpr uint16_t kMsgAllParameters = 6568;
constexpr uint16_t kMsgUsedParameters = 7775;
constexpr uint16_t kMsgLaboratoryContract = 6036;

// Every data type of every tree: roots in collection order, each tree in complex order.
std::vector<TSClass_MeasurementDataType*> AllDataTypes(const TSClass_MeasurementDescription& d) {
  std::vector<TSClass_MeasurementDataType*> all;
  TSClass_MeasurementDataTypes* roots = d.GetDataTypes();
  // One vector goes through every root in turn, so the result depends on COMPLEX_GetPointer
  // appending to it. The pointers are borrowed from the description and are not freed by the
  // callers here.
  for (int i = 0; i < roots->Count(); ++i) roots->DataType(i)->COMPLEX_GetPointer(all);
  return all;
}

// Linear search with ==, so the order of first appearance is kept, and the list may already hold
// entries when the call comes.
void AppendMissing(std::vector<String>& list, const String& s) {
  if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

}  // namespace

// An unknown descriptor and a data type without formulas both end in false, since each pointer is
// tested before it is followed. The two condition queries below work the same way on
// Plausibilities().
bool TSClass_MeasurementDescription::DATATYPE_COMPLEX_HasActiveFormulas(StringView dataTypeDescriptor) const {
  TSClass_MeasurementDataType* dt = FindDataType(dataTypeDescriptor);
  return dt && dt->CalcFormulas() && dt->CalcFormulas()->HasActiveFormulas();
}

bool TSClass_MeasurementDescription::DATATYPE_COMPLEX_HasReadOnlyConditions(StringView dataTypeDescriptor) const {
  TSClass_MeasurementDataType* dt = FindDataType(dataTypeDescriptor);
  return dt && dt->Plausibilities() && dt->Plausibilities()->HasReadOnlyConditions();
}

bool TSClass_MeasurementDescription::DATATYPE_COMPLEX_HasValidationConditions(StringView dataTypeDescriptor) const {
  TSClass_MeasurementDataType* dt = FindDataType(dataTypeDescriptor);
  return dt && dt->Plausibilities() && dt->Plausibilities()->HasValidationConditions();
}

// Null stands for an unknown data type, a data type without compare lists or an unknown group
// alike; COMPLIST_FindList builds on this and passes the null on.
TSClass_CompListGroup* TSClass_MeasurementDescription::COMPLIST_FindGroup(StringView dataTypeDescriptor,
                                                                          StringView groupName) const {
  TSClass_MeasurementDataType* dt = FindDataType(dataTypeDescriptor);
  return dt && dt->CompareLists() ? dt->CompareLists()->GROUP_Get(groupName) : nullptr;
}

TSClass_CompList* TSClass_MeasurementDescription::COMPLIST_FindList(StringView dataTypeDescriptor,
                                                                    StringView groupName,
                                                                    StringView listName) const {
  TSClass_CompListGroup* group = COMPLIST_FindGroup(dataTypeDescriptor, groupName);
  return group && group->CompLists() ? group->COMPLIST_Get(listName) : nullptr;
}

// An empty string is returned when the data type or the field is not found, so a caller cannot
// tell that case from a property that is itself empty.
String TSClass_MeasurementDescription::COMPLEX_GetFieldProperty(StringView dataType, StringView fieldName,
                                                                const String& propertyName) const {
  TSClass_MeasurementDataType* dt = FindDataType(dataType);
  TSClass_FieldDef* f = dt ? dt->FIELDDEFS_DATTYPE_FindFieldDef(fieldName) : nullptr;
  return f ? f->GetProperty(propertyName) : String();
}

// The first three characters are the data type descriptor, the fourth is a separator that is
// skipped without being checked, and the rest is the field name. "ABC:LEVEL" looks up field
// "LEVEL" in data type "ABC". With "ABC" or "ABC:" nothing is left after the separator, so the
// field look-up runs with an empty name.
TSClass_FieldDef* TSClass_MeasurementDescription::COMPLEX_FindGraphicParam(StringView graphicParam) const {
  if (graphicParam.size() < 3) return nullptr;
  TSClass_MeasurementDataType* dt = FindDataType(graphicParam.substr(0, 3));
  if (!dt) return nullptr;
  return dt->FIELDDEFS_DATTYPE_FindFieldDef(graphicParam.size() > 4 ? graphicParam.substr(4) : StringView());
}

// Resolves a parameter reference made of a four-character prefix, a three-character data type
// descriptor and a field given by long name after ':' or by name after '$'. For "-}  ABC$TEMP" the
// reference is "ABC$TEMP", the data type "ABC" and the name "TEMP"; if that field is found,
// fieldName becomes "ABC:" plus its field name. On any failure null is returned and fieldName
// stays empty, because it is cleared first.
TSClass_MeasurementDataType* TSClass_MeasurementDescription::COMPLEX_HasSndMesParam(StringView sndParamName,
                                                                                   String& fieldName) const {
  fieldName.clear();
  StringView reference;
  bool prefixed = false;
  for (const char16_t* prefix : {u"-}  ", u"-;  ", u"-:  "})
    if (sndParamName.substr(0, 4) == StringView(prefix)) {
      reference = sndParamName.substr(4);
      prefixed = true;
      break;
    }
  // The length test comes before the descriptor is cut out, so a reference shorter than three
  // characters is turned down instead of being looked up as a shortened descriptor.
  if (!prefixed || reference.size() < 3) return nullptr;
  TSClass_MeasurementDataType* dt = FindDataType(reference.substr(0, 3));
  if (!dt) return nullptr;
  // Takes everything behind the first occurrence of the character, trimmed. A missing character
  // and an empty remainder both give an empty string, which the selection below treats as "not
  // given".
  auto after = [&](char16_t c) {
    size_t p = reference.find(c);
    return p == StringView::npos ? String() : Ext_Str::Trim(String(reference.substr(p + 1)));
  };
  const String longName = after(u':');
  const String name = after(u'$');
  // The search runs over a temporary list limited to the user parameters, so a field of another
  // kind is not found even if its name fits. The list lives until the method returns, which is why
  // the field's name is copied out and the field itself is not handed back.
  auto params = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dt->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*params, TDataTypeFieldListType::dtfltp_UserParameters);
  TSClass_FieldDef* f = nullptr;
  // The long name takes precedence. When one is given but does not match, the short name is not
  // tried as a second chance.
  if (!longName.empty())
    f = params->FindFieldLongDynUnits(longName);
  else if (!name.empty())
    f = params->FindFieldDef(name);
  if (!f) return nullptr;
  fieldName = dt->Descriptor() + u":" + f->Field_Name();
  return dt;
}

// Appends the fixed choices first, then the programs of the data type. Fixed choices carry the
// numbers 1 to 3 and a null program; real programs carry 0 and their pointer, so the number tells
// the two kinds apart. The fixed choices are added even when the descriptor is unknown, and the
// list is not cleared beforehand.
void TSClass_MeasurementDescription::DATATYPE_COMPLEX_GetMesPrograms(StringView descriptor, bool addLabor,
                                                                     std::vector<TMesProgramListEntry>& list) const {
  list.push_back({GetMessage(kMsgAllParameters), 1, nullptr});
  list.push_back({GetMessage(kMsgUsedParameters), 2, nullptr});
  if (addLabor) list.push_back({GetMessage(kMsgLaboratoryContract), 3, nullptr});
  TSClass_MeasurementDataType* dt = FindDataType(descriptor);
  // A dynamic_cast of a null pointer yields null, so a data type without programs needs no test of
  // its own.
  auto* programs = dt ? dynamic_cast<TSClass_MesPrograms*>(dt->MesPrograms()) : nullptr;
  if (!programs) return;
  for (int i = 0; i < programs->Count(); ++i) list.push_back({programs->Program(i)->Name(), 0, programs->Program(i)});
}

void TSClass_MeasurementDescription::DATATYPE_COMPLEX_GetMesProgramFields(StringView descriptor,
                                                                          StringView mesProgram,
                                                                          std::vector<String>& fields) const {
  TSClass_MeasurementDataType* dt = FindDataType(descriptor);
  auto* programs = dt ? dynamic_cast<TSClass_MesPrograms*>(dt->MesPrograms()) : nullptr;
  if (!programs) return;
  // The name is compared with ==, and the search ends at the first program that matches. When none
  // matches, fields is left as it was.
  for (int i = 0; i < programs->Count(); ++i)
    if (programs->Program(i)->Name() == mesProgram) {
      programs->Program(i)->GetFields(fields);
      return;
    }
}

void TSClass_MeasurementDescription::DATATYPE_COMPLEX_ObjectTypesDataTypes(
    const TSClass_ObjectTypeDefinitions& definitions, const std::vector<String>& objectTypes,
    std::vector<String>& dataTypes) const {
  // The work runs in two stages: object types are turned into inventory types, then these into
  // data types. The result follows the sorted inventory types and, within one, the order of its
  // own list.
  std::vector<String> invTypes;
  definitions.GetObjectInvTypes(objectTypes, invTypes);
  // a sorted list without duplicates: inventory types compare ignoring case
  std::stable_sort(invTypes.begin(), invTypes.end(),
                   [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  // std::unique drops only neighbouring duplicates, so it relies on the sort above. Given "b",
  // "A", "a" the sort yields "A", "a", "b", and "A", "b" remain; the stable sort makes the
  // spelling that came first the one that survives.
  invTypes.erase(std::unique(invTypes.begin(), invTypes.end(),
                             [](const String& a, const String& b) { return SameText(a, b); }),
                 invTypes.end());
  // Inventory types this description does not hold are passed over. A data type listed by several
  // of them is entered once, at its first appearance.
  for (const String& inv : invTypes)
    if (TSClass_MeasurementInvType* t = GetInvTypes()->FindInvType(inv))
      for (const String& d : t->DataTypes()->GetItems()) AppendMissing(dataTypes, d);
}

void TSClass_MeasurementDescription::DATATYPE_ROOT_ObjectTypesDataTypes(const TSClass_ObjectTypeDefinitions& definitions,
                                                                        const std::vector<String>& objectTypes,
                                                                        std::vector<String>& dataTypes) const {
  DATATYPE_COMPLEX_ObjectTypesDataTypes(definitions, objectTypes, dataTypes);
  // The filter covers the whole list, so entries the caller had put in before the call are also
  // dropped when they are not root data types.
  std::erase_if(dataTypes, [&](const String& d) { return !DATATYPE_ROOT_FindDataType(d); });
}

int TSClass_MeasurementDescription::DATATYPE_ROOT_ObjectTypesDataTypesCount(
    const TSClass_ObjectTypeDefinitions& definitions, const String& objectType) const {
  // Starting from a fresh list keeps the count to this one object type, and a data type shared by
  // several of its inventory types counts once.
  std::vector<String> dataTypes;
  DATATYPE_ROOT_ObjectTypesDataTypes(definitions, {objectType}, dataTypes);
  return int(dataTypes.size());
}

// Forms an intersection: a root data type is added when every given inventory type lists it. If
// one type lists "ABC" and "DEF" and the other only "DEF", just "DEF" is added. With an empty list
// of inventory types all_of is true, so all the roots are added.
void TSClass_MeasurementDescription::INVTYPES_AddPossibleDataTypes(const std::vector<String>& mesEditInvTypes,
                                                                   std::vector<String>& dataTypesList) const {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i) {
    const String desc = roots->DataType(i)->Descriptor();
    const bool everyListsIt = std::all_of(mesEditInvTypes.begin(), mesEditInvTypes.end(), [&](const String& inv) {
      return GetInvTypes()->InvTypeHasDataType(inv, desc);
    });
    if (everyListsIt) dataTypesList.push_back(desc);
  }
}

// Unlike the overload above, this one copies the list of a single inventory type as it stands,
// without testing for duplicates or checking that the descriptors name known data types.
void TSClass_MeasurementDescription::INVTYPES_AddPossibleDataTypes(StringView invTypeDescriptor,
                                                                   std::vector<String>& dataTypesList) const {
  if (TSClass_MeasurementInvType* t = GetInvTypes()->FindInvType(invTypeDescriptor))
    for (const String& d : t->DataTypes()->GetItems()) dataTypesList.push_back(d);
}

void TSClass_MeasurementDescription::API_AddMeasurementDescription(const String& invType,
                                                                   const TSClass_MeasurementDescription& source) {
  if (invType.empty()) return;
  TSClass_MeasurementInvType* sourceType = source.GetInvTypes()->FindInvType(invType);
  if (!sourceType) return;
  GetInvTypes()->AddClassCopyToCollection(*sourceType);
  for (const String& d : sourceType->DataTypes()->GetItems()) {
    // A root this description already has keeps its own definition; only missing ones are copied
    // from the source. Listed descriptors that are not roots in the source add nothing.
    if (DATATYPE_ROOT_FindDataType(d)) continue;
    if (TSClass_MeasurementDataType* sourceDT = source.DATATYPE_ROOT_FindDataType(d))
      GetDataTypes()->AddClassCopyToCollection(*sourceDT);
  }
}

void TSClass_MeasurementDescription::DATATYPE_AddEmptyDataTypeSampleImport(const String& invTypeDesc) {
  TSClass_MeasurementDataType* dt = GetDataTypes()->AddDataType();
  dt->SetDescriptor(kSampleImportDataType);
  dt->SetDisplayNameCLDefault(GetMessage(kMsgWithoutImportOfMeasurements));
  // The two constants are bit positions, so they are shifted into masks before being joined.
  // SetOptions stores the complete value, which leaves every other option bit at zero.
  dt->SetOptions((1u << TSClass_MeasurementDataType::kWithoutDateTime) |
                 (1u << TSClass_MeasurementDataType::kWithoutName));
  // An existing inventory type is reused, found without regard to case; otherwise a new one is
  // created with the descriptor as the caller spelled it.
  TSClass_MeasurementInvType* t = GetInvTypes()->FindInvType(invTypeDesc);
  if (!t) {
    t = GetInvTypes()->AddInvType();
    t->SetDescriptor(invTypeDesc);
  }
  t->DataTypes()->AddString(kSampleImportDataType);
}

// Collects the data types of the wanted inventory types in a map keyed by display text, then
// appends them to list in text order. Hidden data types and those flagged Option_StavixClass are
// left out.
void TSClass_MeasurementDescription::GUI_BuildDataTypesList(
    const std::vector<String>& invTypesList, std::vector<std::pair<String, TSClass_MeasurementDataType*>>& list,
    TDataTypeListOptions options) const {
  const bool complex = options.count(TDataTypeListOption::datatlopt_ComplexDataTypes) != 0;
  // Sorted by text, a text entering once.
  std::map<String, TSClass_MeasurementDataType*, bool (*)(const String&, const String&)> working(
      [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  auto addInvType = [&](const TSClass_MeasurementInvType& t) {
    for (const String& d : t.DataTypes()->GetItems()) {
      // Without the complex option a descriptor that names a subordinate data type is not found
      // among the roots and is therefore skipped.
      TSClass_MeasurementDataType* dt = complex ? FindDataType(d) : DATATYPE_ROOT_FindDataType(d);
      if (!dt || dt->Option_Hidden() || dt->Option_StavixClass()) continue;
      working.emplace(dt->GetDisplayNameUIWithDescriptor(), dt);
    }
  };
  TSClass_MeasurementInvTypes* invTypes = GetInvTypes();
  for (const String& entry : invTypesList) {
    // An empty entry stands for all inventory types. Overlap with entries named explicitly does no
    // harm, since the map takes each text once.
    if (entry.empty()) {
      for (int i = 0; i < invTypes->Count(); ++i) addInvType(*invTypes->InvType(i));
    } else if (TSClass_MeasurementInvType* t = invTypes->FindInvType(entry)) {
      addInvType(*t);
    }
  }
  // The prefix is put on after sorting, so it plays no part in the order or in the test for equal
  // texts.
  const bool image = options.count(TDataTypeListOption::datatlopt_AddImage) != 0;
  for (const auto& [text, dt] : working) list.emplace_back(image ? u"111\t" + text : text, dt);
}

// Adds one node per matching inventory type and lets each of its root data types build its own
// parameters below it. An empty invTypeDesc matches all of them. A matching type gets its node
// even if none of its data types is a root here.
void TSClass_MeasurementDescription::GUI_COMPLEX_BuildParameters(TSClass_StavixTree& tree,
                                                                 TSClass_StavixTreeNode* parentNode,
                                                                 const String& invTypeDesc, const String& prefix,
                                                                 TLTO_BuildFieldListOptions options) const {
  TSClass_MeasurementInvTypes* invTypes = GetInvTypes();
  for (int i = 0; i < invTypes->Count(); ++i) {
    TSClass_MeasurementInvType* t = invTypes->InvType(i);
    if (!invTypeDesc.empty() && !SameText(t->Descriptor(), invTypeDesc)) continue;
    // The method is const but the tree node takes a pointer to a modifiable object, hence the
    // cast; nothing in the description is changed here.
    TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(
        parentNode, t->DisplayNameUILocalized(), const_cast<TSClass_MeasurementDescription*>(this), 98,
        t->Descriptor());
    std::vector<std::pair<String, TSClass_MeasurementDataType*>> roots;
    for (const String& d : t->DataTypes()->GetItems())
      if (TSClass_MeasurementDataType* dt = DATATYPE_ROOT_FindDataType(d))
        roots.emplace_back(dt->GetDisplayNameUILocalized(), dt);
    // Sorted by the localized name ignoring case; data types with equal names keep the order of
    // the inventory type's list.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    for (const auto& [name, dt] : roots) dt->BuildParameters(tree, node, prefix, options);
  }
}

// Marks the record count of every root as not determined. The value -1 is what
// DATATYPE_ROOT_WithoutRecordCount looks for, so the two must agree; 0 remains a valid count.
// Subordinate data types are not touched.
void TSClass_MeasurementDescription::DESCRIPTION_ROOT_ResetRecordCount() {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i) roots->DataType(i)->RecordCount = -1;
}

// One root still at -1 is enough for true. A description without data types yields false.
bool TSClass_MeasurementDescription::DATATYPE_ROOT_WithoutRecordCount() const {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i)
    if (roots->DataType(i)->RecordCount == -1) return true;
  return false;
}

// Unlike the record count, this goes through all the data types of each tree, and those without
// parameter groups are skipped.
void TSClass_MeasurementDescription::DESCRIPTION_COMPLEX_ResetValueCount() {
  for (TSClass_MeasurementDataType* dt : AllDataTypes(*this))
    if (TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups()) groups->MESPARAM_ResetValueCount();
}

// Takes the maximum over the highest id of each data type, so values of 12, 40 and 7 give 40. The
// result is 0 when no data type has parameter groups.
uint32_t TSClass_MeasurementDescription::COMPLEX_PARAMID_GetLast() const {
  uint32_t last = 0;
  for (TSClass_MeasurementDataType* dt : AllDataTypes(*this))
    if (TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
      last = std::max(last, groups->PARAMID_GetHighest());
  return last;
}

void TSClass_MeasurementDescription::ConvertDynamicUnitToUCSSystem() {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i) roots->DataType(i)->COMPLEX_ConvertDynamicUnitToUCSSystem();
}

int32_t TSClass_MeasurementDescription::DATATYPE_COMPLEX_ResourceLanguageID(StringView descriptor) const {
  return DATATYPE_COMPLEX_ResourceLanguageID(descriptor, nullptr);
}

// The language comes from the object type definitions, by way of the first inventory type in
// collection order that lists the data type. A null argument falls back to the global definitions.
// The result is -1 when those are absent too or when no inventory type lists the descriptor, which
// is compared exactly, including case.
int32_t TSClass_MeasurementDescription::DATATYPE_COMPLEX_ResourceLanguageID(
    StringView descriptor, const TSClass_ObjectTypeDefinitions* definitions) const {
  if (!definitions) definitions = GlobalObjectTypeDefinitions();
  if (!definitions) return -1;
  std::vector<String> invTypes;
  GetInvTypes()->INVTYPES_GetDescListForDatTyp(descriptor, invTypes);
  return invTypes.empty() ? -1 : definitions->FindInvTypeTranslationID(invTypes.front());
}

}  // namespace stavix
