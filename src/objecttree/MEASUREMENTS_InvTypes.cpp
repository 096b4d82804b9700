/*
 * Fills a list with the inventory types an object type can use. The database's object type
 * definitions supply the descriptors, and its measurement description supplies their names and
 * register types. For sample-based types, the object type's sample table leads to a dictionary
 * whose named code types become further entries. The database must be open and both descriptions
 * present, otherwise the list stays as it was.
 */
#include "objecttree/MEASUREMENTS_InvTypes.h"

#include <set>
#include <vector>

#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objecttree/TS_MESEditInvTypes.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {
constexpr int kSampleTableType = 9;

// The dictionary of the first primary sign field of the object type's sample table, or none.
TSClass_Dictionary* SampleTypeDictionary(TPJO_Database& db, TSClass_ObjectTypeDefinitions& otd,
                                         const String& objectType) {
  TSClass_TableStructure* ts = otd.TableStructureByType(kSampleTableType, false, objectType);
  TSClass_FieldDefs* fields = ts ? ts->FieldDefs() : nullptr;
  const int sign = fields ? fields->GetFirstPrimarySignField() : -1;
  // A negative index means that the table, its fields or a primary sign field is missing.
  if (sign < 0) return nullptr;
  String dictionary;
  if (!fields->Field(sign)->DICT_GetDictDesc(dictionary) || dictionary.empty()) return nullptr;
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  if (!registration) return nullptr;
  try {
    if (registration->HasRegistrationItem(dictionary)) return registration->LoadDictionary(dictionary, &db);
    // Reached for unregistered names. One starting with "$" is not looked up by descriptor and
    // yields no dictionary; the emptiness test above makes reading the first character valid.
    if (dictionary[0] != u'$') return registration->GetDictionaryByDescriptor(dictionary);
  } catch (const std::exception&) {
    // a dictionary that does not load offers no sample types
  }
  return nullptr;
}
}  // namespace

void MEASUREMENTS_GetInvTypes(TPJO_Database& db, const String& objectType, TSClass_MESEditInvTypes& list) {
  TSClass_ObjectTypeDefinitions* otd = db.IsOpen() ? db.DatabaseOTD() : nullptr;
  TSClass_MeasurementDescription* inv = db.IsOpen() ? MEASUREMENTS_DatabaseINV(db) : nullptr;
  TSClass_MeasurementInvTypes* invTypes = inv ? inv->GetInvTypes() : nullptr;
  if (!otd || !invTypes) return;
  std::vector<String> found;
  otd->GetObjectTypeInvTypes(objectType, found);
  struct Less {
    bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
  };
  // Descriptors differing just in letter case count as one, and the spelling found first is kept.
  const std::set<String, Less> sorted(found.begin(), found.end());
  for (const String& desc : sorted) {
    const String name = invTypes->GetInvTypeName(desc);
    if (name.empty()) continue;
    const auto regType = uint8_t(invTypes->GetRegType(desc));
    auto add = [&](const String& sampleName, int32_t sampleNumber) {
      TSClass_MESEditInvType* entry = list.Add();
      entry->SetInvTypeDesc(desc);
      entry->SetInvTypeName(name);
      entry->SetInvTypeRegType(regType);
      entry->SetSampleTypeName(sampleName);
      entry->SetSampleTypeNumber(sampleNumber);
    };
    // The plain entry, with number 0 and no sample name, comes first and stays even if no
    // dictionary can be loaded.
    add(String(), 0);
    if (regType != uint8_t(TMesPointRegType::mprt_PrbReg)) continue;
    if (TSClass_Dictionary* dictionary = SampleTypeDictionary(db, *otd, objectType))
      for (int32_t type = 1; type <= 20; ++type) {
        // Unnamed code types are skipped without renumbering: if just 1 and 3 have names, the
        // entries carry 0, 1 and 3.
        const String typeName = dictionary->TYPES_GetCodeTypeName(uint32_t(type));
        if (!typeName.empty()) add(typeName, type);
      }
  }
}

}  // namespace stavix
