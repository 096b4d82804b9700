/*
 * Implements the measurement data type, a tree node that owns parameter groups, formulas and other
 * parts as numbered children, plus groups of sub data types that nest the same structure again.
 * Field access rests on one record index: the identity fields come first, then the parameters of
 * the groups in order, numbered by WalkParameters. Name lookups, index lookups and the parameter
 * ID map have to agree on that order. The COMPLEX_ methods first flatten the tree with
 * COMPLEX_GetPointer and then handle the nodes one by one. Language, description type and
 * inventory types come from the owning measurement description, with a default when there is none.
 */
#include "measurements/TS_MeasurementDataType.h"

#include <algorithm>
#include <array>
#include <functional>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "database/SDO_CORE_Records.h"
#include "dictionaries/DictionaryServices.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_ShortCut.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDataType, TS_Stavix)

namespace {

// The identity fields of every record, in record order.
constexpr std::array<const char16_t*, 8> kIdentityFields = {u"INVID",   u"INVTYPE",  u"SMPID",    u"SMPNAME",
                                                            u"SMPDATE", u"SMPTIME", u"PARSMPID", u"STAVIXGUID"};

// Answers null both when there are no system structures and when the named one is not found, so
// callers check a single pointer. The definitions belong to the system structure; a caller that
// wants to alter one has to work on a copy.
TSClass_FieldDefs* SystemFields(StringView tabDesc) {
  TSClass_SystemStructures* s = SystemStructures();
  TSClass_TableStructure* t = s ? s->GetSystemStructure(tabDesc) : nullptr;
  return t ? t->FieldDefs() : nullptr;
}

// One optional column, with its members in the argument order of AddField.
struct TOptionField {
  const char16_t* Name;
  const char16_t* Type;
  int Len, Dec;
};

// The order of the entries is the order in which the columns are appended behind those of the
// system structure, here for the LDMVAL layout alone.
constexpr TOptionField kExtendedFields[] = {
    {u"MESLABORAT", u"C", 100, 0}, {u"MESLABNR", u"C", 50, 0},   {u"MESPREPARA", u"C", 100, 0},
    {u"MESCONFIDE", u"N", 16, 10}, {u"MESRESRELA", u"C", 100, 0}, {u"MESEVIDENC", u"N", 16, 10},
    {u"MESPLAUSI", u"C", 100, 0},  {u"MESEXTRACT", u"C", 100, 0}, {u"MESMATRIX", u"C", 100, 0},
    {u"MESINTERPR", u"C", 100, 0}, {u"MESLABDATE", u"D", 8, 0},   {u"MESLABTIME", u"C", 5, 0},
};
// Appended to both the value and the text table when the lab condition option is set, ahead of the
// quality check columns.
constexpr TOptionField kLabConditionFields[] = {
    {u"MESCOND", u"C", 100, 0},    {u"FIELD_LAB", u"C", 100, 0},  {u"MESMATURE", u"D", 8, 0},
    {u"MESCREADAT", u"S", 20, 10}, {u"MESCREAUSR", u"C", 50, 0},  {u"MESEDITDAT", u"S", 20, 10},
    {u"MESEDITUSR", u"C", 50, 0},
};
constexpr TOptionField kQualityCheckFields[] = {
    {u"QUALI_FLAG", u"N", 10, 10},
    {u"QUALI_TEXT", u"C", 250, 0},
    {u"QUALI_DATE", u"S", 20, 10},
    {u"QUALI_USER", u"C", 50, 0},
};

// N is deduced from the array, so a table can gain or lose entries without a separate count to
// maintain.
template <size_t N>
void AddOptionFields(TSClass_FieldDefs& defs, const TOptionField (&fields)[N]) {
  for (const TOptionField& f : fields) defs.AddField(f.Name, f.Type, f.Len, f.Dec);
}

// The parameters of all groups in record order, until visit answers true.
template <class Visit>
TSClass_FieldDef* WalkParameters(const TSClass_MeasurementParameterGroups* groups, Visit visit) {
  if (!groups) return nullptr;
  // Numbering starts behind the identity fields, so the index passed to visit is a record index
  // and not a position within a group.
  int index = TSClass_MeasurementDataType::kParameterStart;
  for (int g = 0; g < groups->Count(); ++g) {
    const TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs();
    // A group without definitions uses up no index; the next group continues where the last one
    // with definitions ended.
    if (!defs) continue;
    // The index runs on across groups. With groups of 3 and 2 parameters, the first parameter of
    // the second group gets kParameterStart + 3 and the last one kParameterStart + 4.
    for (int i = 0; i < defs->Count(); ++i, ++index)
      if (visit(defs->Field(i), index)) return defs->Field(i);
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- join state

TComplexDataTypeJoin::TComplexDataTypeJoin()
    : ComplexStructure(TS_Stavix::CreateRoot<TSClass_TableStructure>()) {}

TComplexDataTypeJoin::~TComplexDataTypeJoin() = default;

// ---------------------------------------------------------------- object

void TSClass_MeasurementDataType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitStavixClass<TSClass_MeasurementParameterGroups>(4);
  InitStavixClass<TSClass_CalcFormulas>(5);
  InitStavixClass<TSClass_Plausibilities>(6);
  InitStavixClass<TSClass_MesPrograms>(7);
  InitStavixClass<TSClass_ShortCut>(8);
  InitStavixClass<TSClass_CompListGroups>(9);
  // The new GUID is written only if InitProperty answers true, so a false answer leaves the stored
  // GUID as it is. The sort direction in slot 15 follows the same pattern.
  if (InitProperty<TS_PropertyString>(10)) SetGUID(Ext_Str::NewGUIDString());
  InitStavixClass<TSClass_MeasurementDataTypeGroups>(13);
  InitProperty<TS_PropertyString>(14);
  if (InitProperty<TS_PropertyString>(15)) SetSortFieldDown(false);
  InitProperty<TS_PropertyByte>(16);
  InitStavixClass<TSClass_LocalizeStrings>(17);
}

void TSClass_MeasurementDataType::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ComplexDataTypeJoin = std::make_unique<TComplexDataTypeJoin>();
  RecordCount = -1;
  DicsLoaded = false;
}

// Releases the join state before the base class frees its own runtime fields, the reverse of the
// order in InitRuntimeFields.
void TSClass_MeasurementDataType::FreeRuntimeFields() {
  ComplexDataTypeJoin.reset();
  inherited::FreeRuntimeFields();
}

// A data type without a display name still gets a readable label, taken from the message table.
String TSClass_MeasurementDataType::GetUserClassName() const {
  String name = GetDisplayNameUILocalized();
  return name.empty() ? GetMessage(6420) : name;
}

// Answers -1 when no measurement description owns this object. Callers must test for a negative
// value before they narrow the result, as INFO_Language does.
int32_t TSClass_MeasurementDataType::GetLanguageID() const {
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  return d ? d->DATATYPE_COMPLEX_ResourceLanguageID(Descriptor()) : -1;
}

int32_t TSClass_MeasurementDataType::GetHiddenResourceLanguage() const {
  return int32_t(ObjectResourceLanguage(*this));
}

Variant TSClass_MeasurementDataType::GetSortValue() const { return Variant::FromString(DisplayNameCLDefault()); }

// Items are identified by descriptor and not by GUID, which AfterAddCollectionItem replaces.
bool TSClass_MeasurementDataType::CollectionCompareItemID(String& id) const {
  id = Descriptor();
  return true;
}

// Replaces whatever GUID the object had, so a GUID noted before the object was added to a
// collection no longer finds it.
void TSClass_MeasurementDataType::AfterAddCollectionItem() { SetGUID(Ext_Str::NewGUIDString()); }

TSClass_MeasurementParameterGroups* TSClass_MeasurementDataType::MeasurementParameterGroups() const {
  return GetChild<TSClass_MeasurementParameterGroups>(4);
}
TSClass_CalcFormulas* TSClass_MeasurementDataType::CalcFormulas() const { return GetChild<TSClass_CalcFormulas>(5); }
TSClass_Plausibilities* TSClass_MeasurementDataType::Plausibilities() const {
  return GetChild<TSClass_Plausibilities>(6);
}
TSClass_MesPrograms* TSClass_MeasurementDataType::MesPrograms() const { return GetChild<TSClass_MesPrograms>(7); }
TSClass_ShortCut* TSClass_MeasurementDataType::ShortCut() const { return GetChild<TSClass_ShortCut>(8); }
TSClass_CompListGroups* TSClass_MeasurementDataType::CompareLists() const {
  return GetChild<TSClass_CompListGroups>(9);
}
TSClass_MeasurementDataTypeGroups* TSClass_MeasurementDataType::MeasurementDataTypeGroups() const {
  return GetChild<TSClass_MeasurementDataTypeGroups>(13);
}
TSClass_LocalizeStrings* TSClass_MeasurementDataType::DisplayName_LocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(17);
}

// ---------------------------------------------------------------- options

void TSClass_MeasurementDataType::SetOption(int bit, bool on) {
  const uint32_t mask = 1u << bit;
  SetOptions(on ? (Options() | mask) : (Options() & ~mask));
}

// Copies the state in both directions: an option that is off in the source is also switched off
// here.
void TSClass_MeasurementDataType::OPTIONS_Update(const TSClass_MeasurementDataType& source, int option) {
  SetOption(option, source.HasOption(option));
}

// Takes over just these two options; the remaining bits keep the values they have in this data
// type.
void TSClass_MeasurementDataType::OPTIONS_AssignSystemOptionsToDatabase(const TSClass_MeasurementDataType& source) {
  OPTIONS_Update(source, kListCompare);
  OPTIONS_Update(source, kShowIonBalance);
}

String TSClass_MeasurementDataType::INFO_GetModelName() const { return GetMessage(Option_SDM() ? 5212 : 5213); }

// ---------------------------------------------------------------- information

bool TSClass_MeasurementDataType::INFO_UseTimeStamp() const {
  return Option_UseTimpStamp() && Option_WithDateTime() && Option_WithTime();
}

// True for a descriptor of exactly three characters, a capital L followed by a positive number:
// L05 gives 5 and passes, L00 gives 0 and fails, LAB has no number and fails. The length test
// comes first, so d[0] is not read from an empty descriptor.
bool TSClass_MeasurementDataType::INFO_IsGeotechnical() const {
  const String d = Descriptor();
  if (d.size() != 3 || d[0] != u'L') return false;
  int32_t value = 0;
  if (!Ext_Str::TryTextToInt(StringView(d).substr(1), value)) return false;  // not an integer: counts as 0
  return value > 0;
}

bool TSClass_MeasurementDataType::INFO_HasParentDatabase() const {
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  return d && d->HasParentDatabase();
}

TMESDescriptionType TSClass_MeasurementDataType::GetDescriptionType() const {
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  return d ? d->GetDescriptionType() : TMESDescriptionType::mesdest_NotDefined;
}

// Within the system description the stored byte decides. Elsewhere the data type with the same
// descriptor in the system description is asked, and the answer is false if there is no such
// description or no match. The test against this keeps the object from passing the question back
// to itself.
bool TSClass_MeasurementDataType::GetCanChangeSystemDT() const {
  if (GetDescriptionType() == TMESDescriptionType::mesdest_System) return GetPVByte(16) != 0;
  IMeasurementDescription* system = SystemMeasurementDescription();
  IMeasurementDataType* dt = system ? system->DATATYPE_COMPLEX_FindDataType(Descriptor()) : nullptr;
  // The system's own data type answers from its stored flag.
  return dt && dt != this && dt->CanChangeSystemDT();
}

TResourceLanguage TSClass_MeasurementDataType::INFO_Language() const {
  IMeasurementDescription* d = OwningMeasurementDescription(this);
  if (!d) return TResourceLanguage::sstr_german;
  const int32_t id = d->DATATYPE_COMPLEX_ResourceLanguageID(Descriptor());
  // The sign is tested before the cast, because -1 as uint16_t would become 65535 and pass for a
  // language ID.
  return id < 0 ? TResourceLanguage::sstr_german : TableSetResourceLanguage(uint16_t(id));
}

// Without localized strings the default name is used unchanged. Otherwise the default name is
// handed to the string builder along with the language of this object; the IP variant below works
// the same way.
String TSClass_MeasurementDataType::GetDisplayNameUILocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildUIString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_MeasurementDataType::GetDisplayNameIPLocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildIPString(ObjectResourceLanguage(*this), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_MeasurementDataType::GetDisplayNameUIWithDescriptor() const {
  return GetDisplayNameUILocalized() + u"  [" + Descriptor() + u"]";
}

int TSClass_MeasurementDataType::INFO_FieldCount() const {
  int n = 0;
  // The visitor counts and then answers false through the comma operator, so the walk does not
  // stop at the first parameter.
  WalkParameters(MeasurementParameterGroups(), [&](TSClass_FieldDef*, int) { return ++n, false; });
  return n;
}

// Adds up what the groups report through MES_ParamCount, whereas INFO_FieldCount counts the field
// definitions themselves. The two are separate measures and should not be swapped for each other.
int TSClass_MeasurementDataType::MESPARAM_DATATYPE_Count() const {
  const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  int n = 0;
  if (groups)
    for (int g = 0; g < groups->Count(); ++g)
      if (const TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs()) n += defs->MES_ParamCount();
  return n;
}

// The first group in order that names an offset field wins; later groups are not asked. An empty
// string means that no group has one.
String TSClass_MeasurementDataType::MESPARAM_DATTYPE_GetOffsetFieldName() const {
  const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (groups)
    for (int g = 0; g < groups->Count(); ++g)
      if (const TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs()) {
        String name = defs->GetOffsetFieldName();
        if (!name.empty()) return name;
      }
  return String();
}

// The empty name is caught first, so that it is not looked up as a field name and matched to a
// field without one.
int TSClass_MeasurementDataType::MESPARAM_DATTYPE_GetOffsetFieldIndex() const {
  const String name = MESPARAM_DATTYPE_GetOffsetFieldName();
  return name.empty() ? -1 : FIELDDEFS_DATTYPE_FindFieldIndex(name);
}

// Looks at this data type and all nested ones, so a parent answers true even if just a sub data
// type has the time stamp parameter.
bool TSClass_MeasurementDataType::INFO_HasTimeStampParameter() const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree)
    if (const TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
      if (groups->MESPARAM_HasTimeStampParameter()) return true;
  return false;
}

String TSClass_MeasurementDataType::INFO_FindFirstInvTypeDescriptor() const {
  TSClass_MeasurementInvTypes* invTypes = MeasurementDescriptionInvTypes(OwningMeasurementDescription(this));
  if (!invTypes) return String();
  const String desc = Descriptor();
  for (int i = 0; i < invTypes->Count(); ++i)
    if (invTypes->InvType(i)->HasDataType(desc)) return invTypes->InvType(i)->Descriptor();
  return String();
}

// The list is replaced only when inventory types are available. Without them the method returns
// before clear, and the caller's earlier content stays.
void TSClass_MeasurementDataType::INVTYPES_GetList(std::vector<String>& descList) const {
  TSClass_MeasurementInvTypes* invTypes = MeasurementDescriptionInvTypes(OwningMeasurementDescription(this));
  if (!invTypes) return;
  descList.clear();
  invTypes->INVTYPES_GetDescListForDatTyp(Descriptor(), descList);
}

// ---------------------------------------------------------------- field lookups

int TSClass_MeasurementDataType::FIELDDEFS_DATTYPE_FindFieldIndex(StringView fieldName) const {
  for (size_t i = 0; i < kIdentityFields.size(); ++i)
    if (SameText(fieldName, kIdentityFields[i])) return int(i);
  int found = -1;
  WalkParameters(MeasurementParameterGroups(), [&](TSClass_FieldDef* f, int index) {
    if (!SameText(f->Field_Name(), fieldName)) return false;
    found = index;
    return true;
  });
  return found;
}

TSClass_FieldDef* TSClass_MeasurementDataType::MESPARAM_DATTYPE_FindFieldDef(StringView fieldName) const {
  const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (groups)
    for (int g = 0; g < groups->Count(); ++g)
      if (const TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs())
        if (TSClass_FieldDef* f = defs->FindFieldDef(fieldName)) return f;
  return nullptr;
}

// Searches the system structures before the parameters and returns the definition itself, not a
// copy. If nothing is found, fieldIndex is left untouched, so the caller should preset it, as the
// overload below does with -1.
TSClass_FieldDef* TSClass_MeasurementDataType::FIELDDEFS_DATTYPE_FindFieldDef(StringView fieldName,
                                                                              int& fieldIndex) const {
  for (const char16_t* structure : {u"DATTABS", u"MESREGEXT"})
    if (TSClass_FieldDefs* defs = SystemFields(structure))
      if (TSClass_FieldDef* f = defs->FindFieldDef(fieldName)) {
        // The record index, not the position in the system structure.
        fieldIndex = FIELDDEFS_DATTYPE_FindFieldIndex(f->Field_Name());
        return f;
      }
  int found = -1;
  TSClass_FieldDef* f = WalkParameters(MeasurementParameterGroups(), [&](TSClass_FieldDef* p, int index) {
    if (!SameText(p->Field_Name(), fieldName)) return false;
    found = index;
    return true;
  });
  if (f) fieldIndex = found;
  return f;
}

TSClass_FieldDef* TSClass_MeasurementDataType::FIELDDEFS_DATTYPE_FindFieldDef(StringView fieldName) const {
  int index = -1;
  return FIELDDEFS_DATTYPE_FindFieldDef(fieldName, index);
}

TSClass_FieldDef* TSClass_MeasurementDataType::MESPARAM_DATTYPE_FindFieldDefByIndex(int fieldIndex) const {
  // Indexes below the start belong to identity fields, which have no parameter definition. An
  // index past the last parameter ends the walk without a match and also gives null.
  if (fieldIndex < kParameterStart) return nullptr;
  return WalkParameters(MeasurementParameterGroups(), [&](TSClass_FieldDef*, int index) { return index == fieldIndex; });
}

TSClass_FieldDef* TSClass_MeasurementDataType::MESPARAM_DATTYPE_FindFieldDefByParamID(uint32_t paramId) const {
  const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  return groups ? groups->MESPARAM_FindFieldDefByParamID(paramId) : nullptr;
}

// Fills the list in record order: database keys, name, date and time, the extra keys, then the
// parameters. CompleteTable yields the full order of kIdentityFields, and DatabaseTable leaves out
// PARSMPID and STAVIXGUID. The target is cleared first, so it must not be a collection that is
// read here.
void TSClass_MeasurementDataType::FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(TSClass_FieldDefs& fieldDefs,
                                                                        TDataTypeFieldListType listType) const {
  using L = TDataTypeFieldListType;
  fieldDefs.Clear();
  const bool useTimeStamp = INFO_UseTimeStamp();
  auto append = [&](StringView structure, StringView name) {
    TSClass_FieldDefs* defs = SystemFields(structure);
    TSClass_FieldDef* f = defs ? defs->FindFieldDef(name) : nullptr;
    if (!f) return;  // a field missing from its system structure is left out
    auto* copy = static_cast<TSClass_FieldDef*>(fieldDefs.AddClassCopyToCollection(*f));
    // The conversion is applied to the copy, so the shared DATTABS definition stays a plain date
    // for other data types.
    if (useTimeStamp && SameText(name, u"SMPDATE")) copy->MES_SMPDateToTimeStamp();
  };
  if (listType == L::dtfltp_CompleteTable || listType == L::dtfltp_DatabaseTable)
    for (const char16_t* name : {u"INVID", u"INVTYPE", u"SMPID"}) append(u"DATTABS", name);
  if (listType != L::dtfltp_ParametersOnly) {
    // Only the user list honours the options that hide name, date and time; the table layouts keep
    // these columns so that their positions stay fixed. With just Option_WithoutTime set, a user
    // list starts with SMPNAME and SMPDATE, followed by the parameters. Option_WithoutDateTime
    // drops both date and time.
    const bool user = listType == L::dtfltp_UserParameters;
    if (!user || !Option_WithoutName()) append(u"DATTABS", u"SMPNAME");
    if (!user || !Option_WithoutDateTime()) append(u"DATTABS", u"SMPDATE");
    if (!user || !(Option_WithoutDateTime() || Option_WithoutTime())) append(u"DATTABS", u"SMPTIME");
  }
  if (listType == L::dtfltp_CompleteTable)
    for (const char16_t* name : {u"PARSMPID", u"STAVIXGUID"}) append(u"MESREGEXT", name);
  WalkParameters(MeasurementParameterGroups(), [&](TSClass_FieldDef* f, int) {
    fieldDefs.AddClassCopyToCollection(*f);
    return false;
  });
}

// The tab01 table has one column per parameter and reuses the field list above. The other types
// copy a whole system structure and then append optional columns, in a fixed order: extended, lab
// condition, quality check.
void TSClass_MeasurementDataType::FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(TSClass_FieldDefs& fieldDefs,
                                                                             TDataTypeTableType tableType) const {
  using T = TDataTypeTableType;
  if (tableType == T::dttt_tab01) {
    FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(fieldDefs, TDataTypeFieldListType::dtfltp_DatabaseTable);
    return;
  }
  fieldDefs.Clear();
  const char16_t* structure = tableType == T::dttt_val ? u"LDMVAL" : tableType == T::dttt_txt ? u"LDMTXT" : u"LDMDAT";
  if (TSClass_FieldDefs* defs = SystemFields(structure))
    for (int i = 0; i < defs->Count(); ++i) fieldDefs.AddClassCopyToCollection(*defs->Field(i));
  if (tableType == T::dttt_val && Option_ExtendedParameters()) AddOptionFields(fieldDefs, kExtendedFields);
  // The dat table takes none of the optional columns, whatever the options say.
  if (tableType == T::dttt_dat) return;
  if (Option_LabCondition()) AddOptionFields(fieldDefs, kLabConditionFields);
  if (Option_QualityCheck()) AddOptionFields(fieldDefs, kQualityCheckFields);
}

// Builds a vector sorted by parameter ID, fit for binary search, that leads to the position in the
// complete table. The list of definitions lives only during this call, which is why positions are
// stored and not pointers. They equal the record index as long as append found all identity
// fields.
void TSClass_MeasurementDataType::FIELDDEFS_GetParamIDMap(std::vector<std::pair<uint32_t, int>>& paramIDMap) const {
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*defs, TDataTypeFieldListType::dtfltp_CompleteTable);
  paramIDMap.clear();
  for (int i = 0; i < defs->Count(); ++i)
    if (uint32_t id = defs->Field(i)->Param_ID()) {
      auto pos = std::lower_bound(paramIDMap.begin(), paramIDMap.end(), id,
                                  [](const auto& e, uint32_t v) { return e.first < v; });
      // Inserting at the lower bound keeps the order, and for a repeated ID the first field stays.
      // IDs 30, 12 and 30 at positions 8, 9 and 10 give {12, 9}, {30, 8}; the second 30 is
      // dropped.
      if (pos == paramIDMap.end() || pos->first != id) paramIDMap.insert(pos, {id, i});
    }
}

void TSClass_MeasurementDataType::FIELDDEFS_GetFieldNames(std::vector<TFieldNameEntry>& list,
                                                          TLTO_BuildFieldListOptions options) const {
  list.clear();
  if (options & (1u << lbtvo_AddMesswerteHeader))
    if (TSClass_FieldDefs* defs = SystemFields(u"DATTABS"))
      for (const char16_t* name : {u"SMPNAME", u"SMPDATE", u"SMPTIME"})
        if (TSClass_FieldDef* f = defs->FindFieldDef(name)) {
          String text;
          // FieldNames takes precedence over FieldLongOnly if both are set. With neither, the text
          // combines both names, for example Date [SMPDATE]. A field without a short name shows
          // just its long name, which avoids empty brackets.
          if (options & LBOpt(lbtvo_FieldNames))
            text = f->Field_Name();
          else if (options & LBOpt(lbtvo_FieldLongOnly) || f->Field_Name().empty())
            text = f->Field_Long();
          else
            text = f->Field_Long() + u" [" + f->Field_Name() + u"]";
          list.push_back({text, f});
        }
  const TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g)
    if (const TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs()) {
      // Each group fills a vector of its own, so the header entries and those of earlier groups do
      // not depend on how GetFieldNamesExt treats existing content.
      std::vector<TFieldNameEntry> part;
      defs->GetFieldNamesExt(part, options);
      list.insert(list.end(), part.begin(), part.end());
    }
}

// ---------------------------------------------------------------- complex data types

TSClass_MeasurementDataType* TSClass_MeasurementDataType::INFO_GetParentDataType() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* dt = dynamic_cast<TSClass_MeasurementDataType*>(p)) return dt;
  return nullptr;
}

TSClass_MeasurementDataType* TSClass_MeasurementDataType::INFO_GetRootDataType() {
  TSClass_MeasurementDataType* root = this;
  while (TSClass_MeasurementDataType* parent = root->INFO_GetParentDataType()) root = parent;
  return root;
}

// Groups alone do not count: a data type whose groups are all empty has no sub data types.
bool TSClass_MeasurementDataType::INFO_HasSubDataTypes() const {
  const TSClass_MeasurementDataTypeGroups* groups = MeasurementDataTypeGroups();
  if (!groups) return false;
  for (int g = 0; g < groups->Count(); ++g)
    if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g)))
      if (TSClass_MeasurementDataTypes* list = group->MeasurementDataTypes(); list && list->Count() > 0) return true;
  return false;
}

// Compares one level only, across all groups, and returns the first match. Deeper descendants are
// not found; COMPLEX_GetPointer reaches those.
TSClass_MeasurementDataType* TSClass_MeasurementDataType::INFO_FindDirectChildDataType(
    StringView childDescriptor) const {
  const TSClass_MeasurementDataTypeGroups* groups = MeasurementDataTypeGroups();
  if (!groups) return nullptr;
  for (int g = 0; g < groups->Count(); ++g)
    if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g)))
      if (TSClass_MeasurementDataTypes* list = group->MeasurementDataTypes())
        for (int i = 0; i < list->Count(); ++i)
          if (list->DataType(i)->Descriptor() == childDescriptor) return list->DataType(i);
  return nullptr;
}

// Appends to the list without clearing it, so the caller can gather several trees in one list.
void TSClass_MeasurementDataType::INFO_COMPLEX_GetDescriptors(std::vector<String>& list) const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree) list.push_back(dt->Descriptor());
}

// This data type counts as well, so the result is at least 1. The early return gives the same
// number as the walk would, without building the vector.
int TSClass_MeasurementDataType::INFO_COMPLEX_DataTypeCount() const {
  if (!INFO_HasSubDataTypes()) return 1;
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  return int(tree.size());
}

// Collects the tree depth first, each parent ahead of its children: if A holds B and D, and B
// holds C, the order is A, B, C, D. The vector is not cleared, since the recursion adds to the
// same one. The pointers are not owned and hold only while the tree is unchanged.
void TSClass_MeasurementDataType::COMPLEX_GetPointer(std::vector<const TSClass_MeasurementDataType*>& dataTypes) const {
  dataTypes.push_back(this);
  const TSClass_MeasurementDataTypeGroups* groups = MeasurementDataTypeGroups();
  if (!groups) return;
  for (int g = 0; g < groups->Count(); ++g)
    if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g)))
      if (TSClass_MeasurementDataTypes* list = group->MeasurementDataTypes())
        for (int i = 0; i < list->Count(); ++i) list->DataType(i)->COMPLEX_GetPointer(dataTypes);
}

void TSClass_MeasurementDataType::COMPLEX_GetPointer(std::vector<TSClass_MeasurementDataType*>& dataTypes) {
  // The const element type selects the const overload; with a vector of plain pointers this method
  // would call itself without end. Removing const afterwards is allowed, as the walk started from
  // a non-const object.
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree) dataTypes.push_back(const_cast<TSClass_MeasurementDataType*>(dt));
}

// Puts the nodes side by side in the target collection, in tree order. The pointers are gathered
// before the first copy is added, so added copies do not lengthen the walk.
void TSClass_MeasurementDataType::COMPLEX_GetCopy(TSClass_MeasurementDataTypes& dataTypes) const {
  std::vector<const TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree) dataTypes.AddClassCopyToCollection(*dt);
}

// Any value other than mdmc_toSDM converts to LDM. Sub data types are switched along with this
// one, so the tree keeps a single model.
void TSClass_MeasurementDataType::MODEL_COMPLEX_Set(TMESDataModelConversion model) {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree)
    model == TMESDataModelConversion::mdmc_toSDM ? dt->TABLE_SetSDM() : dt->TABLE_SetLDM();
}

void TSClass_MeasurementDataType::COMPLEX_CopyUnitSystem(const String& sourceGUID, const String& destGUID) {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree)
    if (auto* groups = dt->MeasurementParameterGroups()) groups->CopyUnitSystem(sourceGUID, destGUID);
}

void TSClass_MeasurementDataType::COMPLEX_RemoveUnitSystem(const String& guid) {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree)
    if (auto* groups = dt->MeasurementParameterGroups()) groups->RemoveUnitSystem(guid);
}

void TSClass_MeasurementDataType::COMPLEX_ConvertDynamicUnitToUCSSystem() {
  std::vector<TSClass_MeasurementDataType*> tree;
  COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree)
    if (auto* groups = dt->MeasurementParameterGroups()) groups->ConvertDynamicUnitToUCSSystem();
}

// Writes the tree as rows linked by parent ID. With startID 10 and one group of two sub data
// types, the rows are 10 (parent 0), 11 (the group, parent 10), 12 and 13 (parent 11). The last
// number used is not returned, so a caller adding another tree has to work out the next startID
// itself.
void TSClass_MeasurementDataType::COMPLEX_BuildRelations(TSDO_DF_ExecuteCommand& command, int32_t startID) const {
  int32_t counter = startID - 1;
  const String root = Descriptor();
  auto writeRow = [&](int32_t parentId, int32_t sortId, int32_t type, const String& name, const String& guid) {
    TSDO_DF_DataRecord* r = command.AppendRecord();
    // The counter starts one below startID and is raised before use, so the first row gets startID
    // itself. The new ID is returned for the children to use as their parent.
    r->SetIntValue(0, ++counter);
    r->SetIntValue(1, parentId);
    r->SetIntValue(2, sortId);
    r->SetIntValue(3, type);
    r->SetStringValue(4, name);
    // Rows at every depth carry the descriptor of the top data type, so one value selects the
    // whole tree.
    r->SetStringValue(5, root);
    r->SetStringValue(6, guid);
    return counter;
  };
  // A std::function is needed because the lambda calls itself by name. It captures by reference,
  // so it must not outlive this call.
  std::function<void(const TSClass_MeasurementDataType&, int32_t, int32_t, int32_t)> writeDataType =
      [&](const TSClass_MeasurementDataType& dt, int32_t parentId, int32_t sortId, int32_t type) {
        const int32_t id = writeRow(parentId, sortId, type, dt.Descriptor(), dt.GUID());
        const TSClass_MeasurementDataTypeGroups* groups = dt.MeasurementDataTypeGroups();
        if (!groups) return;
        for (int g = 0; g < groups->Count(); ++g) {
          auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g));
          if (!group) continue;
          // The group row is written before its members, as they need its ID as parent. Sort
          // numbers count from 1 and follow the position in the collection, so a skipped entry
          // leaves a gap. Type 1 is the top data type, 2 a group and 3 a sub data type.
          const int32_t groupId = writeRow(id, g + 1, 2, group->Name(), group->GUID());
          if (TSClass_MeasurementDataTypes* list = group->MeasurementDataTypes())
            for (int i = 0; i < list->Count(); ++i) writeDataType(*list->DataType(i), groupId, i + 1, 3);
        }
      };
  writeDataType(*this, 0, 1, 1);
}

// The data-type groups are shown when there is at least one, or, for a data
// type outside a database, unless a comparison result is attached.
void TSClass_MeasurementDataType::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(MeasurementParameterGroups());
  // Programs, compare lists, formulas and plausibilities get nodes only within the system
  // description; elsewhere the parameter groups and possibly the sub data type groups are shown.
  if (GetDescriptionType() == TMESDescriptionType::mesdest_System) {
    TreeViewUI_AddChildClass(MesPrograms());
    if (Option_ListCompare()) TreeViewUI_AddChildClass(CompareLists());
    TreeViewUI_AddChildClass(CalcFormulas());
    TreeViewUI_AddChildClass(Plausibilities());
  }
  TSClass_MeasurementDataTypeGroups* groups = MeasurementDataTypeGroups();
  if ((!INFO_HasParentDatabase() && !Compare_HasCompareInfo()) || (groups && groups->Count() > 0))
    TreeViewUI_AddChildClass(groups);
}

}  // namespace stavix
