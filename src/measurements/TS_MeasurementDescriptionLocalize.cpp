// The description and the object-type definitions: resource languages and
// translations of the data types, inventory types of the object types'
// tables, and the data types an object type may add from the system library.
#include "core/TS_String.h"
#include "dictionaries/DictionaryServices.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

namespace {

// Stands in as the name of an inventory type that the system description does not know.
constexpr const char16_t* kUnknownInvTypeName = u"????????";

// If either side has no translations object, the target keeps what it has.
void AssignTranslations(TSClass_LocalizeStrings* target, const TSClass_LocalizeStrings* source) {
  if (target && source) target->AssignClass(source);
}

// The cast gives null for a missing or differently typed program list; the loop then does not run
// and the answer is false.
bool HasStandardProgram(const TSClass_MeasurementDataType& dt) {
  auto* programs = dynamic_cast<TSClass_MesPrograms*>(dt.MesPrograms());
  for (int i = 0; programs && i < programs->Count(); ++i)
    if (programs->Program(i)->Standard()) return true;
  return false;
}

}  // namespace

// Takes over the translations of the data type's name and of its groups' names. Groups are paired
// by descriptor, and one without a partner keeps its own texts. Parameters are not touched here;
// DESCRIPTION_AddSystemDataTypeParameters handles them field by field.
void TSClass_MeasurementDataType::PrepareLocalizeStrings(const TSClass_MeasurementDataType* source) {
  if (!source) return;
  AssignTranslations(DisplayName_LocalizeStrings(), source->DisplayName_LocalizeStrings());
  TSClass_MeasurementParameterGroups* groups = MeasurementParameterGroups();
  TSClass_MeasurementParameterGroups* sourceGroups = source->MeasurementParameterGroups();
  if (!groups || !sourceGroups) return;
  for (int g = 0; g < groups->Count(); ++g)
    if (TSClass_MeasurementParameterGroup* s = sourceGroups->GROUPS_FindGroup(groups->Group(g)->Descriptor()))
      AssignTranslations(groups->Group(g)->DisplayName_LocalizeStrings(), s->DisplayName_LocalizeStrings());
}

TResourceLanguage TSClass_MeasurementDescription::DATATYPE_COMPLEX_ResourceLanguage(
    StringView descriptor, const TSClass_ObjectTypeDefinitions* definitions) const {
  const int32_t id = DATATYPE_COMPLEX_ResourceLanguageID(descriptor, definitions);
  // A negative id means that no language was found, and German is used. The test must come before
  // the cast, which would turn -1 into 65535.
  return id < 0 ? TResourceLanguage::sstr_german : TableSetResourceLanguage(uint16_t(id));
}

// Enters each default name as the translation for the data type's own language, through all trees
// down to the single parameter.
void TSClass_MeasurementDescription::DESCRIPTION_PrepareSystemLocalizeStrings() {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i) {
    std::vector<TSClass_MeasurementDataType*> tree;
    roots->DataType(i)->COMPLEX_GetPointer(tree);
    for (TSClass_MeasurementDataType* dt : tree) {
      // Determined for each data type of the tree, not once for the root, so subs may differ from
      // it in language.
      const TResourceLanguage language = DATATYPE_COMPLEX_ResourceLanguage(dt->Descriptor());
      if (TSClass_LocalizeStrings* l = dt->DisplayName_LocalizeStrings())
        l->SetString(language, dt->DisplayNameCLDefault());
      TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
      for (int g = 0; groups && g < groups->Count(); ++g) {
        TSClass_MeasurementParameterGroup* group = groups->Group(g);
        if (TSClass_LocalizeStrings* l = group->DisplayName_LocalizeStrings())
          l->SetString(language, group->DisplayNameCLDefault());
        TSClass_FieldDefs* defs = group->ParamDefs();
        // The null source means that there is no other field to take translations from; the field
        // has only its own texts and the language.
        for (int f = 0; defs && f < defs->Count(); ++f) defs->Field(f)->PrepareLocalizeStrings(nullptr, language);
      }
    }
  }
}

// Completes this description from the system description: translations and options for data types,
// translations for parameters and inventory types. What the system description does not know is
// still given its language.
void TSClass_MeasurementDescription::DESCRIPTION_AddSystemDataTypeParameters(
    const TSClass_ObjectTypeDefinitions* definitions) {
  const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription();
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i) {
    std::vector<TSClass_MeasurementDataType*> tree;
    roots->DataType(i)->COMPLEX_GetPointer(tree);
    for (TSClass_MeasurementDataType* dt : tree) {
      const TResourceLanguage language = DATATYPE_COMPLEX_ResourceLanguage(dt->Descriptor(), definitions);
      // Null without a system description or without a data type of this descriptor. The loop goes
      // on in both cases, because the fields below are prepared even without a source.
      const TSClass_MeasurementDataType* s = system ? system->FindDataType(dt->Descriptor()) : nullptr;
      if (s) {
        dt->PrepareLocalizeStrings(s);
        dt->OPTIONS_AssignSystemOptionsToDatabase(*s);
      }
      TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
      for (int g = 0; groups && g < groups->Count(); ++g) {
        TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs();
        for (int f = 0; defs && f < defs->Count(); ++f) {
          TSClass_FieldDef* field = defs->Field(f);
          // Looked up by name in the whole data type, so a parameter is found even if the system
          // keeps it in another group.
          const TSClass_FieldDef* source = s ? s->MESPARAM_DATTYPE_FindFieldDef(field->Field_Name()) : nullptr;
          field->PrepareLocalizeStrings(source, language);
        }
      }
    }
  }
  // Inventory types have no step that works without the system description, so the method can end
  // here.
  if (!system) return;
  TSClass_MeasurementInvTypes* invTypes = GetInvTypes();
  for (int i = 0; i < invTypes->Count(); ++i)
    if (TSClass_MeasurementInvType* s = system->GetInvTypes()->FindInvType(invTypes->InvType(i)->Descriptor()))
      AssignTranslations(invTypes->InvType(i)->DisplayName_LocalizeStrings(), s->DisplayName_LocalizeStrings());
}

// Makes sure that each inventory type used by the object types' tables has an entry. Entries that
// exist are not changed.
void TSClass_MeasurementDescription::INVTYPES_AddObjectsInvTypes(const TSClass_ObjectTypeDefinitions& definitions) {
  const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription();
  TSClass_TableStructures* structures = definitions.TableStructures();
  for (int i = 0; structures && i < structures->Count(); ++i) {
    const TSClass_TableDescription* table = structures->Structure(i)->Description();
    if (!table) continue;
    const String invType = table->Tab_InvestigationType();
    const TMesPointRegType regType = table->GetInvTypeRegType();
    // Only a descriptor of exactly three characters with a known registration type becomes an
    // inventory type; a table without one, whose text is empty, is passed over here as well.
    if (invType.size() != 3 || regType == TMesPointRegType::mprt_Unknown) continue;
    // This also covers several tables with the same inventory type: the first one adds it, the
    // later ones find it.
    if (GetInvTypes()->FindInvType(invType)) continue;
    TSClass_MeasurementInvType* t = GetInvTypes()->AddInvType();
    t->SetDescriptor(invType);
    // Set first as a fallback and replaced below if the system description has a name, so the
    // entry is never left without one.
    t->SetDisplayNameCLDefault(kUnknownInvTypeName);
    t->SetOptions(uint32_t(regType));
    if (const TSClass_MeasurementInvType* s = system ? system->GetInvTypes()->FindInvType(invType) : nullptr) {
      t->SetDisplayNameCLDefault(s->DisplayNameCLDefault());
      AssignTranslations(t->DisplayName_LocalizeStrings(), s->DisplayName_LocalizeStrings());
    }
  }
}

// Collects the root data types of the system description that belong to the object type, have a
// standard program and are not yet in this description. Results are appended to the list. The
// pointers lead into the system description, so they are not the caller's to free and are valid
// only as long as it is.
void TSClass_MeasurementDescription::DATATYPE_ROOT_ObjectTypeMesProgDataTypes(
    const String& objectType, std::vector<std::pair<String, TSClass_MeasurementDataType*>>& dataTypes) const {
  const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription();
  const TSClass_ObjectTypeDefinitions* definitions = GlobalObjectTypeDefinitions();
  if (!system || !definitions) return;
  std::vector<String> descriptors;
  system->DATATYPE_ROOT_ObjectTypesDataTypes(*definitions, {objectType}, descriptors);
  for (const String& d : descriptors) {
    // Checks the whole description, not just its roots, so a data type already present as a sub is
    // not offered again.
    if (FindDataType(d)) continue;
    TSClass_MeasurementDataType* s = system->DATATYPE_ROOT_FindDataType(d);
    if (s && HasStandardProgram(*s)) dataTypes.emplace_back(d, s);
  }
}

// Runs the full search on each call and keeps no result, so a caller that needs the list as well
// should fetch the list and take its size.
int TSClass_MeasurementDescription::DATATYPE_ROOT_ObjectTypeMesProgDataTypesCount(const String& objectType) const {
  std::vector<std::pair<String, TSClass_MeasurementDataType*>> dataTypes;
  DATATYPE_ROOT_ObjectTypeMesProgDataTypes(objectType, dataTypes);
  return int(dataTypes.size());
}

}  // namespace stavix
