/*
 * Sorts a measurement record into a class by an ordered group of limit lists, and compares single
 * values with one list. Both ways turn the text value into a number and then into the limit's unit
 * through LISTCOMPARE_TryGetRecordCompareValue, but they treat zero limits and unconvertible units
 * differently. The lists sit in a tree: the collection holds data type entries, an entry holds
 * groups, and a group holds its lists in order of rising class. That order alone decides a
 * classification. Loading the collection picks the current reader or the legacy converter by the
 * version in the stream header.
 */
#include "measurements/TS_CompListGroup.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixLoaded.h"
#include "measurements/TS_MesUnits.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_CompListGroup, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CompListGroups, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CompListDatTyp, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CompListCollection, TS_Stavix)

namespace {

constexpr int16_t kCompListOldStreamClassId = 2109;

// A record value as a number: comma accepted, blanks trimmed, 0 when not a number.
double ValueAsNumber(StringView text) {
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(text, ok);
  // Text that is no number counts as 0, which classification skips like an empty value.
  return ok ? v : 0;
}

}  // namespace

// ---------------------------------------------------------------- group

void TSClass_CompListGroup::InitProperties() {
  // The numbers are the indexes by which the accessors in the header reach each property or child,
  // so both must change together.
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_CompLists>(3);
  InitStavixClass<TSClass_StringList>(4);
  InitProperty<TS_PropertyWord32>(5);
}

String TSClass_CompListGroup::GetUserClassName() const {
  String n = GroupName();
  return n.empty() ? GetMessage(6955) : n;
}

// A name must be present and, ignoring case, unique among the sibling groups. A group whose parent
// is not a TSClass_CompListGroups is checked for the empty name only.
bool TSClass_CompListGroup::ClassIsValid(TTS_ValidInfo& info) const {
  auto fail = [&](uint16_t id) {
    info.IsValid = false;
    // The check itself is const, but the info holds a mutable pointer to the failing object, hence
    // the cast.
    info.InvalidClass = const_cast<TSClass_CompListGroup*>(this);
    info.ErrorMessage = GetMessage(id);
    return false;
  };
  if (GroupName().empty()) return fail(5667);
  if (auto* groups = dynamic_cast<const TSClass_CompListGroups*>(ParentStavix))
    for (int i = 0; i < groups->Count(); ++i)
      if (groups->Group(i) != this && SameText(groups->Group(i)->GroupName(), GroupName())) return fail(5666);
  return true;
}

TSClass_CompList* TSClass_CompListGroup::AddList(const String& listName, const String& shortName) {
  auto* list = static_cast<TSClass_CompList*>(CompLists()->AddClassToCollection(TSClass_CompList::StaticClassInfo()));
  list->SetListName(listName);
  list->SetShort(shortName);
  return list;
}

// Appends to the list without clearing it, unlike GROUPS_GetList and LISTS_GetAll.
void TSClass_CompListGroup::COMPLIST_GetListNames(std::vector<String>& list) const {
  const TSClass_CompLists* lists = CompLists();
  for (int i = 0; i < lists->Count(); ++i) list.push_back(lists->List(i)->ListName());
}

bool TSClass_CompListGroup::LISTCOMPARE_TryGetRecordCompareValue(const TSClass_FieldDef& recordFieldDef,
                                                                 const TSClass_CompListField& compListField,
                                                                 double& compareValue, double recordValue) {
  // The factor leads from the record's unit to the unit of the limit: with a factor of 1000, a
  // record value of 0.5 is compared as 500.
  double factor = 1;
  if (!MesUnitsTryGetFactor(recordFieldDef.Field_Unit(), compListField.FieldUnit(), factor)) return false;
  compareValue = recordValue * factor;
  return true;
}

// Walks the lists upwards, value by value, and keeps the highest list exceeded so far; the class
// is the list after it. With limits 10, 20, 50 for one field and 1, 2, 3 for another, a value of
// 15 exceeds list 0 and stops at list 1. A second value of 2.5 then starts at list 1, exceeds its
// limit 2 and stops at list 2, so the record gets the class of list 2.
String TSClass_CompListGroup::LISTCOMPARE_ClassificateRecord(const TSClass_Record& record) const {
  const TSClass_Table* table = record.ParentTable();
  if (!table) return String();
  const TSClass_FieldDefs* fieldDefs = table->FieldDefs();
  const TSClass_CompLists* lists = CompLists();
  const int last = lists->Count() - 1;
  // The values in field order.
  std::vector<std::pair<int, String>> values;
  for (int i = 0; i < record.ValueCount(); ++i) {
    const TMEMClass_RecordValue* v = record.GetRecordValueAt(i);
    values.emplace_back(v->FieldIndex, v->Value);
  }
  // Field order fixes which value is examined first, and so whether a unit error is met before the
  // loop ends early.
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Index of the highest list exceeded so far; -1 means none, so that exceeded + 1 is the first
  // list.
  int exceeded = -1;
  bool matched = false;
  for (const auto& [fieldIndex, text] : values) {
    const double value = ValueAsNumber(text);
    // Zero, negative and non-numeric values take no part; the negated test also drops NaN.
    if (!(value > 0)) continue;
    if (fieldIndex >= fieldDefs->Count()) continue;
    const TSClass_FieldDef* def = fieldDefs->Field(fieldIndex);
    // Lists up to the exceeded one are already ruled out by an earlier value, so the class can
    // only rise from here.
    for (int j = exceeded + 1; j <= last; ++j) {
      const TSClass_CompListField* limit = lists->List(j)->FIELD_Get(def->Field_Name());
      // A list without this field sets no limit for it and is passed over. If a later list is
      // exceeded, the skipped one counts as exceeded too.
      if (!limit) continue;
      matched = true;
      double compare = value;
      if (!LISTCOMPARE_TryGetRecordCompareValue(*def, *limit, compare, value)) return u"Unit Error";
      // A value equal to the limit still keeps it. The first list kept ends the search for this
      // value, so higher lists are not looked at.
      if (!(compare > limit->Value())) break;
      exceeded = j;
    }
    // No higher class is left, so the remaining values cannot change the answer.
    if (exceeded == last) break;
  }
  // This must come before the next test: in a group without lists both exceeded and last are -1,
  // and List(last) would be asked for an index that does not exist.
  if (!matched) return String();
  if (exceeded == last) return u">" + lists->List(last)->ClassName();
  return lists->List(exceeded + 1)->ClassName();
}

namespace {

// The converted value when it exceeds a limit above 0.
bool ExceedsLimit(const TSClass_Record& record, const TSClass_FieldDef& field,
                  const TSClass_CompListField& compListField, int fieldIndex, double& compare) {
  const String text = record.GetValue(fieldIndex);
  if (text.empty()) return false;
  const double value = ValueAsNumber(text);
  compare = value;
  // A unit that cannot be converted counts as not exceeded here, whereas classification answers
  // "Unit Error".
  if (!TSClass_CompListGroup::LISTCOMPARE_TryGetRecordCompareValue(field, compListField, compare, value)) return false;
  const double limit = compListField.Value();
  // A limit of 0 or less means no comparison, which also keeps the divisions by the limit in
  // LISTCOMPARE_CalculateField away from zero.
  return limit > 0 && compare > limit;
}

}  // namespace

bool TSClass_CompListGroup::LISTCOMPARE_CalculateField(const TSClass_Record& record, const TSClass_FieldDef& field,
                                                       TSClass_Record& compareResult,
                                                       const TSClass_CompListField& compListField, int fieldIndex) {
  double compare = 0;
  // On false the result record is left untouched, so a caller must not read it then.
  if (!ExceedsLimit(record, field, compListField, fieldIndex, compare)) return false;
  const double limit = compListField.Value();
  const TSClass_FieldDef* def = compListField.Field();
  compareResult.SetValue(0, compListField.FieldName());
  compareResult.SetValue(1, def ? def->Field_Long() : String());
  compareResult.SetValueReal(2, limit);
  compareResult.SetValue(3, compListField.FieldUnit());
  compareResult.SetValueReal(4, compare);
  // For a limit of 50 and a converted value of 60 the ratio is 1.2 and the excess 20 percent.
  compareResult.SetValueReal(5, Ext_math::RoundToDigit(compare / limit, -4));
  compareResult.SetValueReal(6, Ext_math::RoundToDigit((compare - limit) * 100 / limit, -2));
  compareResult.RecordID = fieldIndex;
  return true;
}

bool TSClass_CompListGroup::LISTCOMPARE_CalculateField(const TSClass_Record& record, const TSClass_FieldDef& field,
                                                       const TSClass_CompListField& compListField, int fieldIndex) {
  double compare = 0;
  return ExceedsLimit(record, field, compListField, fieldIndex, compare);
}

// Rows follow the order of the given names, and a name missing from the list or from the field
// definitions is passed over. The field definitions must be those of the record's table, because
// the index found in them is used to read the record's value.
void TSClass_CompListGroup::LISTCOMPARE_CalculateRecord(const TSClass_CompList& compList, const TSClass_Record& record,
                                                        TSClass_Table& results, const std::vector<String>& fields,
                                                        const TSClass_FieldDefs& fieldDefs) {
  auto result = TS_Stavix::CreateRoot<TSClass_Record>();
  for (const String& name : fields) {
    const TSClass_CompListField* limit = compList.FIELD_Get(name);
    int fieldIndex = -1;
    const TSClass_FieldDef* def = fieldDefs.FindFieldDef(name, fieldIndex);
    if (!limit || !def) continue;
    // One record serves all names, so it is emptied before each comparison.
    result->Clear();
    if (LISTCOMPARE_CalculateField(record, *def, *result, *limit, fieldIndex)) {
      TSClass_Record* added = results.AddRecord(*result);
      // The field index is carried over as the id, so that a row can be traced back to its field.
      added->RecordID = result->RecordID;
    }
  }
}

// ---------------------------------------------------------------- groups

void TSClass_CompListGroups::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_CompListGroup>();
}

String TSClass_CompListGroups::GetUserClassName() const { return GetMessage(5663); }

void TSClass_CompListGroups::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_CompListGroup::StaticClassInfo();
}

// Adds the group without looking for an equal name; ClassIsValid reports such duplicates.
TSClass_CompListGroup* TSClass_CompListGroups::AddGroup(const String& groupName) {
  auto* g = static_cast<TSClass_CompListGroup*>(AddClassToCollection(TSClass_CompListGroup::StaticClassInfo()));
  g->SetGroupName(groupName);
  return g;
}

// Ignores case, and the first match wins; null when no group has the name.
TSClass_CompListGroup* TSClass_CompListGroups::GROUP_Get(StringView groupName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Group(i)->GroupName(), groupName)) return Group(i);
  return nullptr;
}

void TSClass_CompListGroups::GROUPS_GetList(std::vector<String>& list) const {
  list.clear();
  for (int i = 0; i < Count(); ++i) list.push_back(Group(i)->GroupName());
}

void TSClass_CompListGroups::LISTS_GetAll(std::vector<String>& list) const {
  list.clear();
  for (int i = 0; i < Count(); ++i) {
    const TSClass_CompLists* lists = Group(i)->CompLists();
    for (int j = 0; j < lists->Count(); ++j) list.push_back(Group(i)->GroupName() + u": " + lists->List(j)->ListName());
  }
}

// ---------------------------------------------------------------- data type entry and file

void TSClass_CompListDatTyp::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_CompListGroups>(2);
  InitProperty<TS_PropertyWord32>(3);
}

void TSClass_CompListCollection::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_CompListDatTyp>();
}

void TSClass_CompListCollection::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_CompListDatTyp::StaticClassInfo();
}

TSTMIdf TSClass_CompListCollection::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kCompListOldStreamClassId;
  return StreamIdentifierOfClass(ClassName());
}

void TSClass_CompListCollection::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  // Remembered because the header must be read to learn the version, while the legacy converter
  // needs the stream from its beginning.
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, GetStmIdf(oldId));
  if (v.VHi >= 2) {
    TS_StavixLoaded::ReadFromStreamScoped(s, TakePendingTextMode(),
                                          [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
    return;
  }
  // The previous generation's comparison lists are converted by the legacy
  // area; without its converter such a file is refused with 1627. The
  // legacy record begins with the header just checked.
  const auto& convert = CompListServices().ConvertLegacyCollection;
  // Tested before the stream is moved back or the text mode changed; the error carries both parts
  // of the version found.
  if (!convert) throw EStavixError::CreateResFmt(1627, {int(v.VHi), int(v.VLo)});
  s.SetPosition(start);
  // The legacy reader reads 8-bit texts during the conversion only.
  TextModeScope mode(0);
  convert(s, *this);
}

void TSClass_CompListGroup::TreeViewUI_CreateChildNodes() {
  // Without a connected tree view there is nothing to attach the nodes to.
  if (!TreeViewUI_HasConnection()) return;
  if (TSClass_CompLists* lists = CompLists())
    for (int i = 0; i < lists->Count(); ++i) TreeViewUI_AddChildClass(lists->ObjectAt(i));
}

}  // namespace stavix
