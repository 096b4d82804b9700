// What the description does for the project store and the system library:
// the data-type rights of a user, the id conditions of measurement records,
// the dictionaries the data types use and the clean-up of unused ones.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "projectstore/SDO_BAS.h"
#include "service/TS_MessageStack.h"

namespace stavix {

namespace {

// Only user rights of this type are read by USERRIGHTS_SetDataTypeOptions; all others are skipped.
constexpr int32_t kDataTypeRight = 2;
// The only option bits a user right may change. The mask is applied to the old options and to the
// new value, so every other bit of a data type survives.
constexpr uint32_t kRightOptionBits = (1u << TSClass_MeasurementDataType::kHidden) |
                                      (1u << TSClass_MeasurementDataType::kReadOnly);
constexpr uint16_t kMsgInvalidConditionID = 60811;
constexpr uint16_t kMsgNotSystemLibraryFolder = 60812;
constexpr uint16_t kMsgDictionaryObjectTypes = 4131;
constexpr uint16_t kMsgDictionaryDataTypes = 4173;

// Accepts an optional minus sign followed by 1 to 18 digits. Any number of 18 digits fits into
// int64_t, so the later conversion cannot overflow. "-42" passes; "-" fails because no digit
// follows the sign, and "+42" fails on its first character.
bool IsIntegerID(StringView id) {
  size_t start = !id.empty() && id[0] == u'-' ? 1 : 0;
  if (id.size() == start || id.size() - start > 18) return false;
  for (size_t i = start; i < id.size(); ++i)
    if (id[i] < u'0' || id[i] > u'9') return false;
  return true;
}

// Characters an object identifier may hold: letters, digits, blanks and "?_-.".
bool IsInvIDText(StringView id) {
  // The apostrophe is not among the accepted characters, so a value that passes cannot end the
  // quoted text IDClause writes around it.
  if (id.empty()) return false;
  for (char16_t c : id) {
    const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                    c == u' ' || c == u'?' || c == u'_' || c == u'-' || c == u'.';
    if (!ok) return false;
  }
  return true;
}

// Throws at the first id that fails, naming it. Callers run this before building anything, so no
// partial condition results. An empty list passes.
template <class Check>
void CheckIDs(const std::vector<String>& ids, Check check) {
  for (const String& id : ids)
    if (!check(id)) throw EStavixError::CreateResFmt(kMsgInvalidConditionID, {id});
}

// "<field> = v1 OR <field> = v2 ..." with each value as the caller writes it.
String IDClause(const String& field, const std::vector<String>& ids, bool quoted) {
  // Values go in without escaping, so the ids must have been through CheckIDs. For 3 and 7 the
  // result is "SMPID = 3 OR SMPID = 7". No brackets are set, so a caller that joins it with AND
  // has to add them. An empty list gives an empty string.
  String out;
  for (const String& id : ids) {
    if (!out.empty()) out += u" OR ";
    out += field + u" = " + (quoted ? u"'" + id + u"'" : id);
  }
  return out;
}

std::filesystem::path FolderPath(const String& folder) {
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist, and it resolves ".." and
  // links, so two spellings of one folder compare equal. An error gives an empty path, which
  // callers must test for.
  auto p = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(folder)), ec);
  return ec ? std::filesystem::path() : p;
}

}  // namespace

TMeasurementDictionaryServices& MeasurementDictionaryServices() {
  // Created on the first call and shared from then on. The reference is modifiable, so functions
  // can be installed in it; the methods below test each one before calling it.
  static TMeasurementDictionaryServices services;
  return services;
}

// A right's value has the form "<descriptor>=<number>": for "ABC=3" the number 3 is applied to
// data type "ABC". Entries without '=', with an unreadable number or with an unknown data type are
// skipped, and the rest still take effect.
void TSClass_MeasurementDescription::USERRIGHTS_SetDataTypeOptions(const TSClass_UserRights& userRights) {
  for (int i = 0; i < userRights.Count(); ++i) {
    auto* right = dynamic_cast<TSClass_UserRight*>(userRights.At(i));
    if (!right || right->Typ() != kDataTypeRight) continue;
    const String val = right->Val();
    const size_t eq = val.find(u'=');
    if (eq == String::npos) continue;
    int64_t number;
    if (!TryStrToInt64(StringView(val).substr(eq + 1), number)) continue;
    TSClass_MeasurementDataType* dt = FindDataType(StringView(val).substr(0, eq));
    if (!dt) continue;
    // Both bits are cleared before the new ones are set, so a right can also take an option away.
    // When several rights name one data type, the last one decides.
    dt->SetOptions((dt->Options() & ~kRightOptionBits) | (uint32_t(number) & kRightOptionBits));
  }
}

void TSClass_MeasurementDescription::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The description type is carried over only when the source is a measurement description too;
  // for another class the member stays as it is.
  if (auto* d = dynamic_cast<const TSClass_MeasurementDescription*>(source)) DescriptionType = d->DescriptionType;
}

StavixPtr<TSClass_MeasurementDescription> TSClass_MeasurementDescription::CloneForUser() const {
  // CreateCopy hands back an owning pointer to the base class; release and the cast move that
  // ownership into the typed pointer, so the object is freed once.
  StavixPtr<TSClass_MeasurementDescription> copy(static_cast<TSClass_MeasurementDescription*>(CreateCopy().release()));
  copy->ParentDatabase = ParentDatabase;
  return copy;
}

String TSClass_MeasurementDescription::SQL_GetClauselSMPIDList(const std::vector<String>& smpIDList) {
  CheckIDs(smpIDList, IsIntegerID);
  return IDClause(u"SMPID", smpIDList, false);
}

String TSClass_MeasurementDescription::SQL_GetClauselINVIDList(const std::vector<String>& invIDList) {
  CheckIDs(invIDList, IsInvIDText);
  return IDClause(u"INVID", invIDList, true);
}

// The bound forms are put in brackets when they hold more than one id, so
// that joining them with AND keeps their meaning.
TSDO_SQLCondition TSClass_MeasurementDescription::SQL_GetConditionSMPIDList(const std::vector<String>& smpIDList) {
  CheckIDs(smpIDList, IsIntegerID);
  TSDO_SQLCondition c;
  for (size_t i = 0; i < smpIDList.size(); ++i) {
    int64_t v = 0;
    // The result needs no test, because CheckIDs has already limited the text to what int64_t can
    // hold.
    TryStrToInt64(smpIDList[i], v);
    // The first piece opens the bracket only if more ids follow. For 3 and 7 the parts are "(SMPID
    // = ", 3, " OR SMPID = ", 7 and ")"; for 3 alone they are "SMPID = " and 3. An empty list
    // leaves the condition empty.
    c.Text(i ? u" OR SMPID = " : smpIDList.size() > 1 ? u"(SMPID = " : u"SMPID = ").Value(v);
  }
  if (smpIDList.size() > 1) c.Text(u")");
  return c;
}

TSDO_SQLCondition TSClass_MeasurementDescription::SQL_GetConditionINVIDList(const std::vector<String>& invIDList) {
  CheckIDs(invIDList, IsInvIDText);
  TSDO_SQLCondition c;
  for (size_t i = 0; i < invIDList.size(); ++i)
    c.Text(i ? u" OR INVID = " : invIDList.size() > 1 ? u"(INVID = " : u"INVID = ").Value(invIDList[i]);
  if (invIDList.size() > 1) c.Text(u")");
  return c;
}

void TSClass_MeasurementDescription::DICT_COMPLEX_GetList(std::vector<String>& dictionaries) const {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i) {
    std::vector<TSClass_MeasurementDataType*> tree;
    roots->DataType(i)->COMPLEX_GetPointer(tree);
    for (TSClass_MeasurementDataType* dt : tree)
      if (TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups())
        groups->DICT_GetList(dictionaries);
  }
}

namespace {
// Searches the root and all its subordinate data types and stops at the first parameter definition
// that refers to the dictionary. The loop condition tests groups as well, so a data type without
// parameter groups is passed over.
bool TreeNeedsDictionary(TSClass_MeasurementDataType& root, StringView descriptor) {
  std::vector<TSClass_MeasurementDataType*> tree;
  root.COMPLEX_GetPointer(tree);
  for (TSClass_MeasurementDataType* dt : tree) {
    TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
    for (int g = 0; groups && g < groups->Count(); ++g)
      if (TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs(); defs && defs->HasDictionaryDesc(descriptor))
        return true;
  }
  return false;
}
}  // namespace

bool TSClass_MeasurementDescription::DICT_COMPLEX_NeedDictionary(StringView descriptor) const {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i)
    if (TreeNeedsDictionary(*roots->DataType(i), descriptor)) return true;
  return false;
}

void TSClass_MeasurementDescription::DICT_COMPLEX_ListOfDatTypesUseDictionary(StringView descriptor,
                                                                              std::vector<String>& dataTypeList) const {
  TSClass_MeasurementDataTypes* roots = GetDataTypes();
  for (int i = 0; i < roots->Count(); ++i)
    if (TreeNeedsDictionary(*roots->DataType(i), descriptor))
      dataTypeList.push_back(roots->DataType(i)->GetDisplayNameUILocalized());
}

// Builds a text with up to two sections, the object types and the data types that use the
// dictionary. An empty result means that no use was found.
String TSClass_MeasurementDescription::DICT_DictionaryUsage(
    const TSClass_DictionaryRegistrationItem& registrationItem) const {
  auto lines = [](const std::vector<String>& list) {
    String text;
    for (const String& s : list) text += s + u"\r\n";
    return text;
  };
  const String name = registrationItem.DisplayNameUILocalized();
  String result;
  std::vector<String> objectTypes;
  // An installed function replaces the look-up in the global schema, and its list is taken in the
  // order it delivers; only the schema's own list is sorted here.
  if (const auto& list = MeasurementDictionaryServices().ListOfObjectTypesUseDictionary) {
    list(registrationItem, objectTypes);
  } else if (const TSClass_ObjectTypeDefinitions* schema = GlobalObjectTypeDefinitions()) {
    schema->ListOfObjectTypesUseDictionary(registrationItem.Descriptor(), registrationItem.Dic_UGLDict(),
                                           registrationItem.Dic_UGLConfigDescriptor, objectTypes, false);
    std::sort(objectTypes.begin(), objectTypes.end(),
              [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  }
  if (!objectTypes.empty()) result = GetMessageFmt(kMsgDictionaryObjectTypes, {name}) + u":\r\n\r\n" + lines(objectTypes);
  std::vector<String> dataTypes;
  DICT_COMPLEX_ListOfDatTypesUseDictionary(registrationItem.Descriptor(), dataTypes);
  if (!dataTypes.empty())
    result += u"\r\n\r\n" + GetMessageFmt(kMsgDictionaryDataTypes, {name}) + u":\r\n\r\n" + lines(dataTypes);
  return result;
}

int TSClass_MeasurementDescription::DICT_COMPLEX_RemoveUnusedDictionaries(const String& folder,
                                                                          std::vector<String> checkDictionaries) const {
  // Dictionary files are deleted in the system library only.
  const std::filesystem::path libraryFolder = FolderPath(DictionarySystemLibraryFolder());
  // The test for an empty path matters: if neither folder could be resolved, both paths would be
  // empty and would compare equal, and the deletion below would go ahead.
  if (libraryFolder.empty() || FolderPath(folder) != libraryFolder)
    throw EStavixError::CreateResFmt(kMsgNotSystemLibraryFolder, {folder});
  // Takes dictionaries that are still needed out of the list. The parameter is passed by value, so
  // the caller's list does not change.
  if (const auto& removeNeeded = MeasurementDictionaryServices().RemoveNeededDicsUGLFromList)
    removeNeeded(checkDictionaries);
  const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription();
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  int removed = 0;
  for (const String& descriptor : checkDictionaries) {
    // A descriptor that is no plain file name names no dictionary file of the library.
    if (!IsPlainDictionaryDescriptor(descriptor)) continue;
    // Use is looked up in the system description, not in the one this method is called on.
    if (system && system->DICT_COMPLEX_NeedDictionary(descriptor)) continue;
    if (registration) registration->RemoveRegistrationItemByDescriptor(descriptor);
    std::error_code ec;  // a file that cannot be deleted is left
    std::filesystem::remove(libraryFolder / std::filesystem::path(ToUtf8(descriptor + u".SSD")), ec);
    // Counts the descriptors handled, not the files deleted: it also goes up when the file did not
    // exist or could not be removed.
    ++removed;
  }
  return removed;
}

}  // namespace stavix
