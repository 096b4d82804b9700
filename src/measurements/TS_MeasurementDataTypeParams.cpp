// The parameter operations of a measurement data type: selecting, filtering,
// adding, removing and numbering its parameters, for the data type itself or
// for the whole tree of a complex data type.
#include <algorithm>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_String.h"
#include "database/SDO_CORE_Defs.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementParameterGroups.h"

namespace stavix {

namespace {

// Every field definition of every group, in group order.
template <class Visit>
void ForEachParameter(const TSClass_MeasurementParameterGroups* groups, Visit visit) {
  // A data type may have no groups and a group no definitions; both are passed over. The visitor
  // cannot end the walk early, so callers that search keep their own flag.
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g)
    if (TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs())
      for (int i = 0; i < defs->Count(); ++i) visit(*defs->Field(i));
}

// Ignores case, so names in a caller's list need not match the spelling of the definition.
bool ListHasFieldName(const std::vector<String>& list, StringView name) {
  return std::any_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, name); });
}

// The parameters of the data type, as the data type's parameter list gives them.
StavixPtr<TSClass_FieldDefs> ParameterListOf(const TSClass_MeasurementDataType& dataType) {
  // Builds a new list on each call, owned by the returned pointer and freed with it. Callers must
  // keep that pointer while they use fields from the list.
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dataType.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, TDataTypeFieldListType::dtfltp_ParametersOnly);
  return defs;
}

// Message 5222 over the lines "long name :   field name"; empty without lines.
String ReservedNamesMessage(const std::vector<String>& lines) {
  // An empty result is the sign that no reserved name was found, so callers can test the text
  // itself.
  if (lines.empty()) return String();
  String text = GetMessage(5222);
  // Adds the colon only when the message text does not already end with one, as translations may
  // differ.
  if (text.empty() || text.back() != u':') text += u':';
  text += u"\r\n\r\n";
  for (const String& line : lines) text += line + u"\r\n";
  return text;
}

}  // namespace

// ---------------------------------------------------------------- one data type

void TSClass_MeasurementDataType::MESPARAM_DATTYPE_AddFieldDef(const TSClass_FieldDef* fieldDef) {
  // The parameter goes to the group named by its Field_Grp. When no such group exists nothing is
  // added, so groups must be created before their parameters. A copy is stored; the caller keeps
  // its own definition.
  TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (!fieldDef || !groups) return;
  if (TSClass_MeasurementParameterGroup* group = groups->GROUPS_FindGroup(fieldDef->Field_Grp()))
    group->ParamDefs()->AddClassCopyToCollection(*fieldDef);
}

void TSClass_MeasurementDataType::MESPARAM_DATTYPE_AddFieldDefs(const TSClass_FieldDefs& fieldDefs) {
  for (int i = 0; i < fieldDefs.Count(); ++i) MESPARAM_DATTYPE_AddFieldDef(fieldDefs.Field(i));
}

// Empties the groups but leaves them in place, so MESPARAM_DATTYPE_AddFieldDef can fill them again
// afterwards.
void TSClass_MeasurementDataType::MESPARAM_DATTYPE_ClearAllParameters() {
  TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g) groups->Group(g)->ParamDefs()->FreeAll();
}

// Removes the parameters whose names occur in dropFields, then the groups that have none left.
void TSClass_MeasurementDataType::MESPARAM_DATATYPE_DropFields(const TSClass_FieldDefs& dropFields) {
  TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g) {
    TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs();
    // Runs backwards because AtFree moves later items down; a forward loop would skip the item
    // after each removed one.
    for (int i = defs->Count() - 1; i >= 0; --i)
      if (dropFields.HasField(defs->Field(i)->Field_Name())) defs->AtFree(i);
  }
  groups->GROUPS_RemoveEmptyGroups();
}

void TSClass_MeasurementDataType::MESPARAM_RemoveUnselected() {
  TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g) groups->Group(g)->ParamDefs()->MES_RemoveUnselected();
  // Comes after all groups have been reduced, so that groups which have just lost their last
  // parameter go too and the loop above does not run over a shrinking list.
  groups->GROUPS_RemoveEmptyGroups();
}

// The pointers in the list still belong to this data type. They become invalid when a group is
// removed, for example by MESPARAM_DATATYPE_DropFields.
void TSClass_MeasurementDataType::PARAMS_GetNames(
    std::vector<std::pair<String, TSClass_MeasurementParameterGroup*>>& nameList) const {
  nameList.clear();
  if (const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups())
    for (int g = 0; g < groups->Count(); ++g) nameList.emplace_back(groups->Group(g)->Descriptor(), groups->Group(g));
}

// Appends copies of the listed parameters and returns how many were added; this data type keeps
// its own. The order is that of the data type, not of fieldList, and a name listed twice still
// adds one copy.
int TSClass_MeasurementDataType::MESPARAM_DATATYPE_FieldDefsByFieldList(TSClass_FieldDefs& fieldDefs,
                                                                        const std::vector<String>& fieldList) const {
  StavixPtr<TSClass_FieldDefs> params = ParameterListOf(*this);
  int moved = 0;
  for (int i = 0; i < params->Count(); ++i)
    if (ListHasFieldName(fieldList, params->Field(i)->Field_Name())) {
      fieldDefs.AddClassCopyToCollection(*params->Field(i));
      ++moved;
    }
  return moved;
}

// This and the next two methods pass the selection on to the groups; without groups there is
// nothing to reduce.
void TSClass_MeasurementDataType::MESPARAM_DATTYPE_ReduceOnFieldDefs(const TSClass_FieldDefs& fieldDefs) {
  if (TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups())
    groups->MESPARAM_ReduceOnFieldDefs(fieldDefs);
}

void TSClass_MeasurementDataType::MESPARAM_DATTYPE_ReduceOnFieldList(const std::vector<String>& fieldList) {
  if (TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups())
    groups->MESPARAM_ReduceOnFieldList(fieldList);
}

void TSClass_MeasurementDataType::MESPARAM_DATTYPE_ReduceOnProperty(const String& aProperty) {
  if (TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups())
    groups->MESPARAM_ReduceOnProperty(aProperty);
}

void TSClass_MeasurementDataType::MESPARAM_DATTYPE_GetByProperty(std::vector<String>& fieldList,
                                                                 const String& aProperty) const {
  // Cleared first, so a data type without groups gives an empty list rather than the caller's old
  // content.
  fieldList.clear();
  if (const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups())
    groups->MESPARAM_GetByProperty(fieldList, aProperty);
}

void TSClass_MeasurementDataType::MESPARAM_DATATYPE_ReduceListByLabor(std::vector<String>& fieldList,
                                                                      const String& labor) const {
  // Also drops names that this data type does not have, so each name left belongs to a parameter
  // assigned to the laboratory.
  std::erase_if(fieldList, [&](const String& name) {
    const TSClass_FieldDef* f = MESPARAM_DATTYPE_FindFieldDef(name);
    return !f || !f->IsAssigned2Lab(labor);
  });
}

void TSClass_MeasurementDataType::MESPARAM_DATTYPE_BuildGridFields(const std::vector<String>& fieldNames,
                                                                   TSClass_IDList& gridFields,
                                                                   StringView parameterGroupDescriptor) const {
  // Ids are added in the order of fieldNames, which thus decides the column order. Unknown names
  // are skipped, and an empty group descriptor turns the group filter off.
  for (const String& name : fieldNames) {
    int index = -1;
    const TSClass_FieldDef* f = FIELDDEFS_DATTYPE_FindFieldDef(name, index);
    if (!f || index == -1) continue;
    if (!parameterGroupDescriptor.empty()) {
      // Identity fields belong to no group and are left out.
      auto* group = dynamic_cast<TSClass_MeasurementParameterGroup*>(
          f->GetParentClass(TSClass_MeasurementParameterGroup::StaticClassInfo()));
      if (!group || !SameText(group->Descriptor(), parameterGroupDescriptor)) continue;
    }
    gridFields.AddID(uint32_t(index));
  }
}

// True as soon as one parameter uses the dictionary; without groups the answer is false.
bool TSClass_MeasurementDataType::DICT_Need(StringView dictionaryDescriptor) const {
  const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (groups)
    for (int g = 0; g < groups->Count(); ++g)
      if (groups->Group(g)->ParamDefs()->HasDictionaryDesc(dictionaryDescriptor)) return true;
  return false;
}

// Gives a new id to each parameter whose id is 0 or already taken by an earlier one, and returns
// true when nothing had to change. With lastUsedParamID 10, the ids 5, 0, 5, 7 become 5, 11, 12, 7
// and the result is false.
bool TSClass_MeasurementDataType::MESPARAM_DATATYPE_CheckParamIDs(uint32_t lastUsedParamID) {
  bool unchanged = true;
  std::set<uint32_t> seen;
  // The caller should pass the highest id in use. With 5 passed and the ids 0, 6, the first gets 6
  // and the existing 6 must then move to 7.
  uint32_t next = lastUsedParamID + 1;
  ForEachParameter(MeasurementParameterGroups(), [&](TSClass_FieldDef& f) {
    const uint32_t id = f.Param_ID();
    // The test for 0 comes first so that 0 is never recorded as taken. The first parameter with an
    // id keeps it.
    if (id != 0 && seen.insert(id).second) return;
    f.SetParam_ID(next);
    // Recording the new id lets a later parameter that already carries the same number be noticed
    // and renumbered.
    seen.insert(next);
    ++next;
    unchanged = false;
  });
  return unchanged;
}

bool TSClass_MeasurementDataType::MESPARAM_DATTYPE_HasProperty(const String& aProperty) const {
  // Named parameter properties are always those of the system library's data type.
  IMeasurementDescription* system = SystemMeasurementDescription();
  // The lookup uses this data type's descriptor; without a system library or a matching data type
  // there the answer is false.
  IMeasurementDataType* dt = system ? system->DATATYPE_COMPLEX_FindDataType(Descriptor()) : nullptr;
  if (!dt) return false;
  bool found = false;
  ForEachParameter(dt->GetMeasurementParameterGroups(), [&](TSClass_FieldDef& f) {
    // The walk cannot stop early, so the flag spares the remaining parameters the property test.
    if (!found && f.HasProperty(aProperty)) found = true;
  });
  return found;
}

// Asks whether another parameter already has this value for the property. The field named
// aFieldName is left out, so an unchanged value does not clash with itself. An empty value or
// field name counts as unique.
bool TSClass_MeasurementDataType::MESPARAM_DATTYPE_PropertyIsUnique(const String& aProperty,
                                                                    const String& aPropertyValue,
                                                                    const String& aFieldName) const {
  if (aPropertyValue.empty() || aFieldName.empty()) return true;
  StavixPtr<TSClass_FieldDefs> params = ParameterListOf(*this);
  for (int i = 0; i < params->Count(); ++i) {
    const TSClass_FieldDef* f = params->Field(i);
    // Both comparisons are exact, so values that differ only in case are distinct.
    if (f->Field_Name() != aFieldName && f->GetProperty(aProperty) == aPropertyValue) return false;
  }
  return true;
}

// Works like MESPARAM_DATTYPE_PropertyIsUnique but ignores case in the long name. An empty long
// name is not exempt: it clashes with another parameter whose long name is empty.
bool TSClass_MeasurementDataType::MESPARAM_DATTYPE_FieldLongIsUnique(const String& aLongName,
                                                                     const String& aFieldName) const {
  if (aFieldName.empty()) return true;
  const String wanted = Ext_Str::UpperCaseLocale(aLongName);
  StavixPtr<TSClass_FieldDefs> params = ParameterListOf(*this);
  for (int i = 0; i < params->Count(); ++i) {
    const TSClass_FieldDef* f = params->Field(i);
    if (f->Field_Name() != aFieldName && Ext_Str::UpperCaseLocale(f->Field_Long()) == wanted) return false;
  }
  return true;
}

// ---------------------------------------------------------------- the whole tree

int TSClass_MeasurementDataType::MESPARAM_COMPLEX_Count() const {
  // The pattern of the tree methods: COMPLEX_GetPointer collects the data types of the tree in a
  // flat list, and the work is then done on each in turn. The vector holds plain pointers and owns
  // nothing.
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  int n = 0;
  for (const TSClass_MeasurementDataType* dt : tree) n += dt->MESPARAM_DATATYPE_Count();
  return n;
}

uint32_t TSClass_MeasurementDataType::MESPARAM_COMPLEX_PARAMID_GetHighest() const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  // Stays 0 when no data type has groups, so 0 means that no id is in use.
  uint32_t highest = 0;
  for (const TSClass_MeasurementDataType* dt : tree)
    if (const TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
      highest = std::max(highest, groups->PARAMID_GetHighest());
  return highest;
}

void TSClass_MeasurementDataType::MESPARAM_COMPLEX_PARAMID_ClearAll() {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree)
    if (TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups()) groups->PARAMID_ClearAll();
}

void TSClass_MeasurementDataType::MESPARAM_COMPLEX_PARAMID_Actualize(uint32_t highestParamID) {
  constexpr uint32_t kLowestComplexStart = 50000;
  // Numbering starts from at least 50000, even when the given id is lower: 120 gives 50000, while
  // 60000 is kept.
  uint32_t start = std::max(highestParamID, kLowestComplexStart);
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree) {
    TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
    if (!groups) continue;
    // Each data type continues from the highest id reached so far. If the first ends at 50003, the
    // second starts from there, and one whose highest id is 40 leaves the counter at 50003 for the
    // next.
    groups->PARAMID_Actualize(start);
    // A data type without parameters (or with only lower ids) never moves
    // the counter back: later data types would reuse ids given before.
    start = std::max(start, groups->PARAMID_GetHighest());
  }
}

void TSClass_MeasurementDataType::MESPARAM_COMPLEX_ResetValueCount() {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree)
    if (TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
      groups->MESPARAM_ResetValueCount();
}

void TSClass_MeasurementDataType::MESPARAM_COMPLEX_SetStateIndexes(int32_t value) {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree)
    if (TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
      groups->MESPARAM_SetStateIndexes(value);
}

// Adds up the counts that the groups of each data type report for this state index; data types
// without groups add nothing.
int TSClass_MeasurementDataType::MESPARAM_COMPLEX_CountStateIndexes(int32_t value) const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  int n = 0;
  for (const TSClass_MeasurementDataType* dt : tree)
    if (const TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
      n += groups->MESPARAM_CountStateIndexes(value);
  return n;
}

void TSClass_MeasurementDataType::MESPARAM_COMPLEX_RemoveUnselected() {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  // Each data type also loses the groups left empty. The data types themselves remain, and
  // MESPARAM_COMPLEX_WithoutParameters can then name one that has no parameters.
  for (TSClass_MeasurementDataType* dt : tree) dt->MESPARAM_RemoveUnselected();
}

// Returns the display name of the first data type in tree order without parameters. An empty text
// means that none was found, so the result serves as both test and message part.
String TSClass_MeasurementDataType::MESPARAM_COMPLEX_WithoutParameters() const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree)
    if (dt->MESPARAM_DATATYPE_Count() == 0) return dt->GetDisplayNameUILocalized();
  return String();
}

void TSClass_MeasurementDataType::DICT_COMPLEX_GetList(std::vector<String>& dictionaries) const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  // One list is passed through the whole tree and is not cleared here, so the caller decides
  // whether it starts empty.
  for (const TSClass_MeasurementDataType* dt : tree)
    if (const TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
      groups->DICT_GetList(dictionaries);
}

void TSClass_MeasurementDataType::MESPARAM_COMPLEX_GetFieldsWithReservedName(
    TSClass_FieldDefs& destinationFields) const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree) {
    const TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
    if (!groups) continue;
    // A new list for each data type: with a shared one, the fields of earlier data types would be
    // checked again and reported more than once. The findings gather in destinationFields.
    auto params = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    groups->MESPARAM_GetParameters(*params);
    params->GetFieldsWithReservedName(destinationFields);
  }
}

// Adds one line per field in the form "long name :   field name", the layout ReservedNamesMessage
// expects. Lines already in the list stay.
void TSClass_MeasurementDataType::MESPARAM_COMPLEX_BuildFieldListWithReservedName(std::vector<String>& list) const {
  auto fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  MESPARAM_COMPLEX_GetFieldsWithReservedName(*fields);
  for (int i = 0; i < fields->Count(); ++i)
    list.push_back(fields->Field(i)->Field_Long() + u" :   " + fields->Field(i)->Field_Name());
}

// Returns the text without raising an error; it is empty when no name is reserved.
// MESPARAM_COMPLEX_CheckDatabaseFieldNames is the variant that throws.
String TSClass_MeasurementDataType::MESPARAM_COMPLEX_BuildFieldListWithReservedNameMessage() const {
  std::vector<String> lines;
  MESPARAM_COMPLEX_BuildFieldListWithReservedName(lines);
  return ReservedNamesMessage(lines);
}

// Goes through the complete list before throwing, so one error names each reserved field and the
// user need not correct them one at a time.
void MESPARAM_CheckDatabaseFieldNames(const TSClass_FieldDefs& params) {
  std::vector<String> lines;
  for (int i = 0; i < params.Count(); ++i)
    if (SDO_IsReservedWord(params.Field(i)->Field_Name()))
      lines.push_back(params.Field(i)->Field_Long() + u" :   " + params.Field(i)->Field_Name());
  if (!lines.empty()) throw EStavixError::CreateStr(ReservedNamesMessage(lines));
}

void TSClass_MeasurementDataType::MESPARAM_COMPLEX_CheckDatabaseFieldNames() const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  // Parameters of the whole tree are copied into one list first. A check per data type would throw
  // at the first one affected and hide the reserved names in the others.
  auto params = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  for (const TSClass_MeasurementDataType* dt : tree)
    ForEachParameter(dt->MeasurementParameterGroups(),
                     [&](const TSClass_FieldDef& f) { params->AddClassCopyToCollection(f); });
  MESPARAM_CheckDatabaseFieldNames(*params);
}

}  // namespace stavix
