/*
 * Keeps a list of text lines as string properties and reads the same lines in three ways: as plain
 * text, as name=value pairs and as type=value conditions. Nothing is parsed ahead or cached:
 * lookups walk the lines from the start, so the first match wins and an edit counts at once.
 * SetText, SetItems and REGReadStrings all end in FreeAll followed by AddItems, which replaces the
 * whole list. The scans skip items that are no strings, while access by index raises for them.
 */
#include "core/TS_StringList.h"

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"

namespace stavix {

// ---------------------------------------------------------------- class

STAVIX_IMPLEMENT_CLASS(TSClass_StringList, TS_Stavix)

void TSClass_StringList::InitProperties() {
  inherited::InitProperties();
  InitPropertyCollection(kTagString);
}

void TSClass_StringList::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.PropertyClass = kTagString;
}

// Also false when GetStavixClass finds no class 818 or the list has no parent; the name is then
// empty and the image index 0.
static bool ParentIsObjectType(const TS_Stavix* o) {
  const TS_ClassInfo* objectType = GetStavixClass(818);
  return objectType && o->ParentStavix && o->ParentStavix->InheritsFrom(*objectType);
}

String TSClass_StringList::GetUserClassName() const {
  return ParentIsObjectType(this) ? GetMessage(1946) : String();
}

void TSClass_StringList::ListViewUI_AddClasses(std::vector<TS_Object*>& container) const {
  for (TS_Object* item : Items())
    if (!item->IsObject()) container.push_back(item);
}

int32_t TSClass_StringList::GetClassImageIndex() const { return ParentIsObjectType(this) ? 476 : 0; }

static TS_PropertyString* NewStringLine(const String& text) {
  auto* p = new TS_PropertyString();
  p->FIdent = 0;
  p->Value = text;
  return p;
}

TS_PropertyString* TSClass_StringList::Line(int index) const {
  TS_Object* o = At(index);  // raises for an invalid index
  // The tag has to be checked before the cast, since static_cast checks nothing and the callers
  // read or write Value directly through the result.
  if (o->Tag() != kTagString) throw std::out_of_range("TSClass_StringList: item is no string");
  return static_cast<TS_PropertyString*>(o);
}

static bool IsStringLine(const TS_Object* o) { return o->Tag() == kTagString; }
static const String& StringLineText(const TS_Object* o) { return static_cast<const TS_PropertyString*>(o)->Value; }

int TSClass_StringList::LineCount() const { return Count(); }

void TSClass_StringList::AddString(const String& text) { Insert(NewStringLine(text)); }

void TSClass_StringList::AtInsertString(int index, const String& text) {
  if (index == -1) {
    AddString(text);
    return;
  }
  // The unique_ptr owns the new line until AtInsert has taken it, so a raised exception frees the
  // line here. Releasing it earlier would leak it in that case; not releasing it at all would free
  // a line the list still holds.
  std::unique_ptr<TS_PropertyString> p(NewStringLine(text));
  AtInsert(index, p.get());  // raises for an index outside the list
  p.release();
}

String TSClass_StringList::GetString(int index) const { return Line(index)->Value; }

void TSClass_StringList::SetString(int index, const String& text) { Line(index)->Value = text; }

static bool LineTextEquals(StringView a, StringView b, bool ignoreCase) { return ignoreCase ? SameText(a, b) : a == b; }

// Items of another kind are passed over but still counted, so the result is a valid index for Line
// and AtFree. DeleteString and ReplaceString leave the list unchanged on -1.
int TSClass_StringList::IndexOfString(StringView text, bool ignoreCase) const {
  for (int i = 0; i < Count(); ++i)
    if (IsStringLine(At(i)) && LineTextEquals(StringLineText(At(i)), text, ignoreCase)) return i;
  return -1;
}

void TSClass_StringList::DeleteString(StringView text, bool ignoreCase) {
  int i = IndexOfString(text, ignoreCase);
  if (i >= 0) AtFree(i);
}

void TSClass_StringList::ReplaceString(StringView oldText, const String& newText, bool ignoreCase) {
  int i = IndexOfString(oldText, ignoreCase);
  if (i >= 0) Line(i)->Value = newText;
}

String TSClass_StringList::GetText() const {
  String out;
  for (TS_Object* o : TS_Stavix::Items())
    if (IsStringLine(o)) {
      out += StringLineText(o);
      out += u"\r\n";
    }
  return out;
}

// The lines are copied out before SetItems frees the old ones, so the text may be a view into a
// line of this list. For "a", CR LF, LF, "b" the result is "a", an empty line and "b". A break at
// the very end adds no empty line, so the output of GetText gives back the same lines.
void TSClass_StringList::SetText(StringView text) {
  std::vector<String> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    lines.emplace_back(text.substr(start, end - start));
    // CR LF is one break: without this step the LF would be read as the end of a further, empty
    // line.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
  SetItems(lines);
}

void TSClass_StringList::GetItems(std::vector<String>& lines, bool ignoreDuplicates) const {
  for (TS_Object* o : TS_Stavix::Items()) {
    if (!IsStringLine(o)) continue;
    const String& s = StringLineText(o);
    // The comparison runs against everything already in the vector, including what the caller put
    // there, and ignores case. The first spelling met is the one that stays.
    if (ignoreDuplicates &&
        std::any_of(lines.begin(), lines.end(), [&](const String& l) { return SameText(l, s); }))
      continue;
    lines.push_back(s);
  }
}

void TSClass_StringList::SetItems(const std::vector<String>& lines) {
  FreeAll();
  AddItems(lines);
}

void TSClass_StringList::AddItems(const std::vector<String>& lines) {
  // Room is reserved for the old and the new lines together, as AddString appends to what is
  // already there.
  ReserveItems(size_t(Count()) + lines.size());
  for (const String& l : lines) AddString(l);
}

std::vector<String> TSClass_StringList::GetItems() const {
  std::vector<String> lines;
  GetItems(lines, false);
  return lines;
}

// ---------------------------------------------------------------- name=value

int TSClass_StringList::IndexOfName(StringView name) const {
  for (int i = 0; i < Count(); ++i) {
    if (!IsStringLine(At(i))) continue;
    const String& s = StringLineText(At(i));
    size_t eq = s.find(u'=');
    // A line without an equals sign has no name and is never a match. Only the part before the
    // first sign counts, so "a=b=c" is found under "a".
    if (eq != String::npos && SameText(StringView(s).substr(0, eq), name)) return i;
  }
  return -1;
}

String TSClass_StringList::GetValue(StringView name) const {
  int i = IndexOfName(name);
  if (i < 0) return String();
  const String& s = StringLineText(At(i));
  // IndexOfName accepts only lines with an equals sign, so find succeeds here. "a=b=c" gives
  // "b=c", and "a=" gives an empty text, the same answer as for a missing name.
  return s.substr(s.find(u'=') + 1);
}

void TSClass_StringList::SetValue(const String& name, const String& value) {
  int i = IndexOfName(name);
  // An empty value means removal, so this method never stores a line that ends right after the
  // equals sign.
  if (value.empty()) {
    if (i >= 0) AtFree(i);
    return;
  }
  if (i >= 0)
    Line(i)->Value = name + u'=' + value;
  else
    AddString(name + u'=' + value);
}

void TSClass_StringList::GetParamList(std::vector<String>& lines) const {
  for (TS_Object* o : TS_Stavix::Items()) {
    if (!IsStringLine(o)) continue;
    String name = static_cast<const TS_PropertyString*>(o)->ParamName();
    if (!name.empty()) lines.push_back(name);
  }
}

// ---------------------------------------------------------------- conditions

static bool LineStartsWithType(StringView s, StringView prefix) {
  // The length is tested first so that a line shorter than the type cannot match. This compares a
  // prefix, not the whole name: the type "A" also takes the line "AB=1".
  return s.size() >= prefix.size() && CompareText(s.substr(0, prefix.size()), prefix) == 0;
}

// A matching line without an equals sign adds an empty value, so it still counts. Entries already
// in the vector are counted too; ConditionOR and ConditionContains therefore pass an empty one,
// where 0 means that the type does not occur.
int TSClass_StringList::GetConditionList(StringView type, std::vector<String>& lines) const {
  for (TS_Object* o : TS_Stavix::Items()) {
    if (!IsStringLine(o)) continue;
    const String& s = StringLineText(o);
    if (!LineStartsWithType(s, type)) continue;
    size_t eq = s.find(u'=');
    lines.push_back(eq == String::npos ? String() : s.substr(eq + 1));
  }
  return int(lines.size());
}

bool TSClass_StringList::ConditionOR(StringView type, StringView value) const {
  if (Count() == 0) return true;
  std::vector<String> values;
  if (GetConditionList(type, values) == 0) return true;
  return std::any_of(values.begin(), values.end(), [&](const String& v) { return SameText(v, value); });
}

bool TSClass_StringList::ConditionContains(StringView type, StringView value) const {
  if (Count() == 0) return true;
  std::vector<String> values;
  if (GetConditionList(type, values) == 0) return true;
  // Both sides upper-cased with the user locale (Latin, Greek and Cyrillic letters).
  const String upper = Ext_Str::UpperCaseLocale(value);
  // One missing value decides the result. With the lines "T=ab" and "T=c" the value "xABc" passes,
  // while "xab" fails for lack of "c". An empty value is contained in every text.
  for (const String& v : values)
    if (upper.find(Ext_Str::UpperCaseLocale(v)) == String::npos) return false;
  return true;
}

// ---------------------------------------------------------------- settings store

void TSClass_StringList::REGWriteStrings(const String& path, const String& section) const {
  WriteRegStringList(path, section, u"E", GetItems());
}

void TSClass_StringList::REGReadStrings(const String& path, const String& section) {
  // The values are gathered first and the list is replaced once at the end; if E0 is empty, the
  // list ends up empty.
  std::vector<String> lines;
  for (int i = 0; i <= 99; ++i) {
    String v = ReadRegString(path, section, u"E" + IntToStr(i), String());
    if (v.empty()) break;
    lines.push_back(std::move(v));
  }
  SetItems(lines);
}

}  // namespace stavix
