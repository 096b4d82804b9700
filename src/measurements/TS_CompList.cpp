/*
 * Keeps lists of limit values, one per field, and exchanges a single list as text. A list finds
 * its surroundings by walking up its parents: export needs the group for the second line, import
 * needs the measurement data type to resolve field names. Export writes five header lines and then
 * one line per limit, with inner line breaks turned into bars. Import reads the same layout back,
 * gathers the limits in a temporary collection and replaces the list's own at the end.
 */
#include "measurements/TS_CompList.h"

#include "core/AtomicFile.h"
#include "core/CodePages.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_Collections.h"
#include "core/TS_Compare.h"
#include "measurements/MeasurementTextFiles.h"
#include "measurements/TS_CompListGroup.h"
#include "model/TS_FieldDef.h"
#include "model/TS_Record.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_CompListField, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CompListFields, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CompList, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CompLists, TS_Stavix)

TCompListServices& CompListServices() {
  static TCompListServices services;
  return services;
}

namespace {

constexpr char16_t kCompListMarker[] = u"[COMPLIST]";

// The lines of a text, with "|" in place of each line break.
String JoinedLines(const std::vector<String>& lines) {
  String r;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) r += u'|';
    r += lines[i];
  }
  return r;
}

String LineBreaksToBars(StringView text) {
  std::vector<String> lines;
  Ext_Str::SplitLines(text, &lines);
  return JoinedLines(lines);
}

// Reverses LineBreaksToBars on import: "a|b" becomes two lines separated by CR LF.
String BarsToLineBreaks(StringView text) { return Ext_Str::ReplaceAllText(text, u"|", u"\r\n"); }

// The text between the last two occurrences of the character (empty when there are fewer).
String BetweenLastTwo(StringView line, char16_t c) {
  const size_t last = line.rfind(c);
  // A hit at position 0 has nothing before it to search, and last - 1 would wrap round to the
  // largest size_t and search the whole line again.
  if (last == StringView::npos || last == 0) return String();
  const size_t before = line.rfind(c, last - 1);
  if (before == StringView::npos) return String();
  // For ";" in "A=5[mg];2|3;~x~" the hits are at 7 and 11, so the three characters from position 8
  // are returned: "2|3". Adjacent hits give an empty text.
  return String(line.substr(before + 1, last - before - 1));
}

}  // namespace

// ---------------------------------------------------------------- field

void TSClass_CompListField::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_FieldDef>(1, 1);
  InitProperty<TS_PropertyReal>(2);
  InitStavixClass<TSClass_StringList>(3);
  InitProperty<TS_PropertyInt32>(4);
  InitProperty<TS_PropertyString>(5);
}

TSClass_FieldDef* TSClass_CompListField::Field() const { return GetChild<TSClass_FieldDef>(1); }

String TSClass_CompListField::FieldName() const { return Field() ? Field()->Field_Name() : String(); }

String TSClass_CompListField::FieldUnit() const { return Field() ? Field()->Field_Unit() : String(); }

void TSClass_CompListField::CollectionItemToRecord(void* record) {
  // The pointer must really be a TSClass_Record, as the static_cast checks nothing.
  // CollectionItemFromRecord relies on the same columns: 0 long name, 1 name, 2 limit, 3 unit, 4
  // the whole definition as XML.
  auto* r = static_cast<TSClass_Record*>(record);
  TSClass_FieldDef* f = Field();
  r->SetValue(0, f ? f->Field_Long() : String());
  r->SetValue(1, FieldName());
  r->SetValueReal(2, Value());
  r->SetValue(3, FieldUnit());
  r->SetValue(4, f ? f->SaveToClassXMLString() : String());
}

void TSClass_CompListField::CollectionItemFromRecord(void* record) {
  auto* r = static_cast<TSClass_Record*>(record);
  TSClass_FieldDef* f = Field();
  // Without a field definition nothing is taken over, not even the limit.
  if (!f) return;
  const String xml = r->GetValue(4);
  // The XML comes first so that the long name, name and unit in columns 0, 1 and 3 win over those
  // inside it; the other order would undo edits made in these columns.
  if (!xml.empty()) f->LoadFromClassXMLString(xml);
  f->SetField_Long(r->GetValue(0));
  f->SetField_Name(r->GetValue(1));
  SetValue(r->GetValueReal(2));
  f->SetField_Unit(r->GetValue(3));
}

// ---------------------------------------------------------------- fields

void TSClass_CompListFields::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_CompListField>();
}

void TSClass_CompListFields::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_CompListField::StaticClassInfo();
  options.MinItemCount = 1;
}

TSClass_CompListField* TSClass_CompListFields::FIELD_Get(StringView fieldName) const {
  // The first match wins if a name occurs twice.
  for (int i = 0; i < Count(); ++i)
    if (SameText(ListField(i)->FieldName(), fieldName)) return ListField(i);
  return nullptr;
}

void TSClass_CompListFields::FIELD_GetNameList(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_FieldDef* f = ListField(i)->Field();
    // Each item gets an entry, with an empty name if it has no definition. The pointers refer to
    // the collection's own items, and entries already in the list stay.
    list.emplace_back(f ? f->Field_Long() : String(), ListField(i));
  }
}

// ---------------------------------------------------------------- list

void TSClass_CompList::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_CompListFields>(4);
  InitStavixClass<TSClass_StringList>(5);
  InitProperty<TS_PropertyWord32>(6);
}

String TSClass_CompList::GetUserClassName() const {
  String n = ListName();
  return n.empty() ? GetMessage(6954) : n;
}

bool TSClass_CompList::GetDisplayCompareFrame() const {
  const TS_StavixCompare* c = Compare_CompareInfo();
  // Without compare information there is no frame; with it, only the state "same class, different
  // children" asks for one.
  return c && c->FCompareState == TClassCompareState::ccmpst_SameClassChildsDifferent;
}

bool TSClass_CompList::ClassIsValid(TTS_ValidInfo& info) const {
  auto fail = [&](uint16_t id) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_CompList*>(this);
    info.ErrorMessage = GetMessage(id);
    return false;
  };
  if (ListName().empty()) return fail(6936);
  // Names must be unique only within the owning collection; a list without such a parent is
  // checked for an empty name alone.
  if (auto* lists = dynamic_cast<const TSClass_CompLists*>(ParentStavix))
    for (int i = 0; i < lists->Count(); ++i)
      if (lists->List(i) != this && SameText(lists->List(i)->ListName(), ListName())) return fail(5668);
  return true;
}

TSClass_CompListField* TSClass_CompList::AddField(const TSClass_FieldDef& field, double limit) {
  auto* f = static_cast<TSClass_CompListField*>(
      CompListFields()->AddClassToCollection(TSClass_CompListField::StaticClassInfo()));
  // The definition is assigned to the item's own child, so the item does not hold on to the
  // caller's object.
  f->Field()->AssignClass(&field);
  f->SetValue(limit);
  return f;
}

String TSClass_CompList::ClassName() const {
  String s = Short();
  return s.empty() ? ListName() : s;
}

String TSClass_CompList::MemberOfDatTyp() const {
  // Property 1 of the data type is read through the base class; ImportText uses the same property
  // to refuse a data type without a name.
  TS_Stavix* dataType = GetParentClass(kClassIdMeasurementDataType);
  return dataType ? dataType->GetPVString(1) : String();
}

TSClass_CompListGroup* TSClass_CompList::Group() const {
  return static_cast<TSClass_CompListGroup*>(GetParentClass(TSClass_CompListGroup::StaticClassInfo()));
}

String TSClass_CompList::ExportText() const {
  TSClass_CompListGroup* group = Group();
  if (!group) return String();
  String text;
  auto line = [&](StringView s) {
    text += s;
    text += u"\r\n";
  };
  // The order of these five lines is fixed, as ImportText reads name, Stand and Short by their
  // positions 2, 3 and 4. It does not read the group name at position 1.
  line(kCompListMarker);
  line(group->GroupName());
  line(ListName());
  line(Stand());
  line(Short());
  const TSClass_CompListFields* fields = CompListFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const TSClass_CompListField* f = fields->ListField(i);
    const TSClass_FieldDef* def = f->Field();
    std::vector<String> factors;
    if (f->Faktoren_Unused()) f->Faktoren_Unused()->GetItems(factors, false);
    // A field "Pb" with limit text 0.5, unit mg/l, factors 1 and 2 and formula "x" gives
    // "Pb=0.5[mg/l];1|2;~x~". The separators are written even around empty parts, because import
    // finds factors and formula by them.
    line(f->FieldName() + u"=" + (def ? def->GetRealFormatIString(f->Value()) : Ext_Str::FloatToDotStrGeneral(f->Value())) +
         u"[" + f->FieldUnit() + u"];" + JoinedLines(factors) + u";~" + LineBreaksToBars(f->Formula_Unused()) + u"~");
  }
  return text;
}

void TSClass_CompList::ExportToFile(const String& fileName) const {
  // Returns before touching the file, since ExportText would be empty without a group.
  if (!Group()) return;
  Ext_Str::SaveUTF8TextFile(fileName, ExportText());
}

bool TSClass_CompList::ImportFromFile(const String& fileName) {
  return ImportText(ReadMeasurementTextFile(fileName));
}

bool TSClass_CompList::ImportText(StringView text) {
  TS_Stavix* dataType = GetParentClass(kClassIdMeasurementDataType);
  // This refusal shows no message, unlike the one for a foreign text below.
  if (!dataType || dataType->GetPVString(1).empty()) return false;
  std::vector<String> lines;
  Ext_Str::SplitLines(text, &lines);
  // A text cut short before the list's own lines is refused like a foreign
  // one rather than emptying the list's name and limits.
  if (lines.size() < 5 || lines[0] != kCompListMarker) {
    MessageDlgRes(7380, 6037, TMsgDlgType::mtError);
    return false;
  }
  SetListName(lines[2]);
  SetStand(lines[3]);
  SetShort(lines[4]);
  // The data types register the look-up with their classes; without it
  // every limit line is skipped.
  const auto& find = CompListServices().FindDataTypeField;
  // Gathering the limits apart leaves the list's own fields in place until all lines have been
  // read.
  auto fields = TS_Stavix::CreateRoot<TSClass_CompListFields>();
  for (size_t i = 5; i < lines.size(); ++i) {
    const String& l = lines[i];
    const size_t eq = l.find(u'=');
    if (eq == String::npos) continue;
    const String name = l.substr(0, eq);
    const size_t eq2 = l.find(u'=', eq + 1);
    // The rest ends at a second "=", which may come from the formula: "Pb=0.5[mg/l];;~x=2~" leaves
    // "0.5[mg/l];;~x". Factors and formula are therefore taken from the whole line further down.
    const String rest = l.substr(eq + 1, eq2 == String::npos ? String::npos : eq2 - eq - 1);
    String number = rest, unit;
    if (rest.find(u'[') != String::npos) {
      // The unit lies between the last "]" and the nearest "[" before it, while the number ends at
      // the first "[". In "0.5[mg/l];;~x" this gives "mg/l" and "0.5".
      const size_t close = rest.rfind(u']');
      if (close != String::npos) {
        const size_t open = rest.rfind(u'[', close);
        if (open != String::npos) unit = rest.substr(open + 1, close - open - 1);
      }
      number = rest.substr(0, rest.find(u'['));
    }
    bool ok = false;
    const double limit = Ext_Str::TextToFloatCheck(number, ok);
    TSClass_FieldDef* def = find ? find(*dataType, name) : nullptr;
    // A line with an unreadable number or a field unknown to the data type is dropped without a
    // message, and the import still succeeds.
    if (!ok || !def) continue;
    auto* f = static_cast<TSClass_CompListField*>(
        fields->AddClassToCollection(TSClass_CompListField::StaticClassInfo()));
    f->Field()->AssignClass(def);
    // The list keeps the unit of the text; the data type keeps its own.
    if (!unit.empty()) f->Field()->SetField_Unit(unit);
    f->SetValue(limit);
    f->Faktoren_Unused()->SetText(BarsToLineBreaks(BetweenLastTwo(l, u';')));
    f->SetFormula_Unused(BarsToLineBreaks(BetweenLastTwo(l, u'~')));
  }
  TSClass_CompListFields* own = CompListFields();
  // The old limits are freed first so that the new ones replace them instead of being appended. If
  // no line was usable, the list ends up without limits and the result is still true.
  own->FreeAll();
  own->MoveCollectionItems(*fields);
  return true;
}

// ---------------------------------------------------------------- lists

void TSClass_CompLists::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_CompList>();
}

String TSClass_CompLists::GetUserClassName() const { return GetMessage(6302); }

void TSClass_CompLists::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_CompList::StaticClassInfo();
  options.OrderImportant = true;
}

TSClass_CompList* TSClass_CompLists::COMPLIST_Get(StringView listName) const {
  // Compares the full list name, not the short one that ClassName prefers.
  for (int i = 0; i < Count(); ++i)
    if (SameText(List(i)->ListName(), listName)) return List(i);
  return nullptr;
}

}  // namespace stavix
