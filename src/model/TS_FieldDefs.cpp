/*
 * Keeps the list of columns of a table and finds, adds, removes, renames, compares and exports
 * them. Lookups by name scan the collection from the front and give the first match, or -1 or
 * null, and many of the changing methods start from such a lookup. The order in the list and the
 * stored Field_Cnt are separate: adding or moving a field does not renumber the others, so
 * RenumberFieldCnt must follow where positions have to run from 1 without gaps. Exchange with the
 * database layer's table definition pairs fields and entries by index, so the order must match
 * there.
 */
#include "model/TS_FieldDefs.h"

#include <algorithm>
#include <memory>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "model/ModelServices.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FieldDefs, TS_Stavix)

namespace {

// One history column: name, type letter, length, message number of its long name and the option
// word for Field_Opt.
struct THisDef {
  const char16_t* FName;
  const char16_t* FType;
  uint8_t FLen;
  uint16_t FLongRes;
  uint32_t FOpt;
};
// PrepareForHistory moves each row to the front in turn, so the finished table starts in the
// reverse order: HISID, HISDATE, HISTIME, DB_USER. The option value 3 of HISID sets bits 0 and 1,
// index and unique index.
const THisDef kHisDefs[] = {
    {u"DB_USER", u"C", 30, 3001, 0},
    {u"HISTIME", u"C", 5, 1945, 0},
    {u"HISDATE", u"D", 8, 1944, 0},
    {u"HISID", u"N", 10, 5841, 3},
};

// Compares without regard to case and scans the whole list, so the cost grows with both lists when
// it is called per field.
bool ListHasText(const std::vector<String>& list, StringView text) {
  for (const String& s : list)
    if (SameText(s, text)) return true;
  return false;
}

}  // namespace

void TSClass_FieldDefs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_FieldDef>();
}

void TSClass_FieldDefs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_FieldDef::StaticClassInfo();
  // An empty field list is allowed, which is why the methods below have to give a sensible result
  // for Count() 0.
  options.MinItemCount = 0;
  options.OrderImportant = false;
}

String TSClass_FieldDefs::GetUserClassName() const { return GetMessage(1119); }

// ---------------------------------------------------------------- lookups

int TSClass_FieldDefs::FindFieldIndex(StringView fieldName) const {
  // With duplicate names the field nearest the front wins, and the later one cannot be reached by
  // name.
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->IsField(fieldName)) return i;
  return -1;
}

// Compares just the name part from GetFieldNameAfterDoppelpunkt. When two tables bring a field
// with the same name part, the first in the list is returned.
int TSClass_FieldDefs::FindTableFieldIndex(StringView fieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Field(i)->GetFieldNameAfterDoppelpunkt(), fieldName)) return i;
  return -1;
}

// Tries the full name first, so an exact match anywhere in the list beats a match behind a dot.
// After that "DEPTH" also finds a field stored as "T1.DEPTH".
int TSClass_FieldDefs::FindAnyFieldIndex(StringView fieldName) const {
  int i = FindFieldIndex(fieldName);
  if (i >= 0) return i;
  for (i = 0; i < Count(); ++i) {
    const String n = Field(i)->Field_Name();
    // Takes the first dot, so "A.B.C" is found by "B.C" and not by "C".
    size_t dot = n.find(u'.');
    if (dot != String::npos && SameText(StringView(n).substr(dot + 1), fieldName)) return i;
  }
  return -1;
}

TSClass_FieldDef* TSClass_FieldDefs::FindFieldDef(StringView fieldName) const {
  int i;
  return FindFieldDef(fieldName, i);
}

TSClass_FieldDef* TSClass_FieldDefs::FindFieldDef(StringView fieldName, int& fldIndex) const {
  // The index is written in both cases and is -1 when null is returned.
  fldIndex = FindFieldIndex(fieldName);
  return fldIndex >= 0 ? Field(fldIndex) : nullptr;
}

// Asking for id 0 gives the first field that has no id yet, not null, as long as there is such a
// field.
TSClass_FieldDef* TSClass_FieldDefs::FindFieldDefByParamId(uint32_t aParamId) const {
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->Param_ID() == aParamId) return Field(i);
  return nullptr;
}

int TSClass_FieldDefs::FindFieldIndexLong(StringView fieldLong) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Field(i)->Field_Long(), fieldLong)) return i;
  return -1;
}

TSClass_FieldDef* TSClass_FieldDefs::FindFieldDefLong(StringView fieldLong) const {
  int i = FindFieldIndexLong(fieldLong);
  return i >= 0 ? Field(i) : nullptr;
}

// Finds a field by its long name even when the unit shown behind it differs. For a field with
// UnitConversion, "Depth [m]" matches "Depth [ft]" because both are cut to "Depth". Other fields
// need the full text. Both tests run field by field in one pass, so an earlier cut match comes
// before a later exact one.
TSClass_FieldDef* TSClass_FieldDefs::FindFieldLongDynUnits(StringView fieldLong) const {
  auto cut = [](StringView s) {
    // Cuts at the first bracket or tab. The trim then takes off the blank in front of the bracket,
    // without which "Depth [m]" would not equal a plain "Depth".
    size_t p = s.find_first_of(u"[\t");
    return Ext_Str::TrimRight(p == StringView::npos ? s : s.substr(0, p));
  };
  const String wanted = cut(fieldLong);
  for (int i = 0; i < Count(); ++i) {
    TSClass_FieldDef* f = Field(i);
    if (SameText(f->Field_Long(), fieldLong)) return f;
    if (f->UnitConversion() && SameText(cut(f->Field_Long()), wanted)) return f;
  }
  return nullptr;
}

bool TSClass_FieldDefs::HasField(const std::vector<String>& fields) const {
  for (const String& f : fields)
    if (HasField(f)) return true;
  return false;
}

String TSClass_FieldDefs::GetFieldName(int i) const {
  return i >= 0 && i < Count() ? Field(i)->Field_Name() : String();
}

String TSClass_FieldDefs::GetFieldLongName(int i) const {
  return i >= 0 && i < Count() ? Field(i)->Field_Long() : String();
}

String TSClass_FieldDefs::GetFieldDictionaryDesc(int i) const {
  return i >= 0 && i < Count() ? Field(i)->Field_Dic() : String();
}

String TSClass_FieldDefs::GetFieldDictionaryDesc(StringView fieldName) const {
  // An unknown name gives index -1, which the overload with an index turns into an empty string,
  // so no test is needed here.
  return GetFieldDictionaryDesc(FindFieldIndex(fieldName));
}

// An empty descriptor equals the empty dictionary entry of a field without a dictionary and then
// gives true.
bool TSClass_FieldDefs::HasDictionaryDesc(StringView descriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Field(i)->Field_Dic(), descriptor)) return true;
  return false;
}

void TSClass_FieldDefs::GetDisplayUnits(int i, int& len, int& decimals, int& formatNumberOptions) const {
  if (i >= 0 && i < Count()) {
    Field(i)->GetDisplayUnits(len, decimals, formatNumberOptions);
    return;
  }
  // Values for an index outside the list: length 0, two decimals, no format options. Callers can
  // thus use the results without testing the index.
  len = 0;
  decimals = 2;
  formatNumberOptions = 0;
}

void TSClass_FieldDefs::GetDisplayUnits(int i, int& len, int& decimals) const {
  int o;
  GetDisplayUnits(i, len, decimals, o);
}

int TSClass_FieldDefs::GetDisplayDecimals(int i) const {
  int l, d;
  GetDisplayUnits(i, l, d);
  return d;
}

int TSClass_FieldDefs::GetFirstPrimarySignField() const {
  // Sign use 1 is option bit 2, the same bit that GetOffsetFieldName reads through
  // IsMesParamOffset.
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->UseForSign(1)) return i;
  return -1;
}

int TSClass_FieldDefs::GetLastFixedCol() const {
  int r = -1;
  // Runs to the end on purpose: when several fields carry the flag, the last one counts. The
  // result is -1 when no field has it.
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->IsLastFixedCol()) r = i;
  return r;
}

void TSClass_FieldDefs::RemoveFixedColFlags() {
  for (int i = 0; i < Count(); ++i) Field(i)->SetIsLastFixedCol(false);
}

String TSClass_FieldDefs::GetOffsetFieldName() const {
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->IsMesParamOffset()) return Field(i)->Field_Name();
  return String();
}

int TSClass_FieldDefs::SAMPLES_GetBestZEndField(bool hasOffsets) const {
  // The field with the offset is preferred, but just when the caller has offsets. If it is not in
  // the list the search falls back to INVZEND, and -1 comes back when that is absent too.
  if (hasOffsets) {
    int i = FindFieldIndex(u"___:%BEG+OFF");
    if (i >= 0) return i;
  }
  return FindFieldIndex(u"INVZEND");
}

// Compares names index by index, so the same names in another order give false. Types and lengths
// are not compared.
bool TSClass_FieldDefs::HasSameFields(const TSClass_FieldDefs& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!SameText(Field(i)->Field_Name(), other.Field(i)->Field_Name())) return false;
  return true;
}

bool TSClass_FieldDefs::FldCntOK() const {
  // The index counts from 0 and Field_Cnt from 1. An empty list passes, and a list passes directly
  // after RenumberFieldCnt.
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->Field_Cnt() != i + 1) return false;
  return true;
}

int TSClass_FieldDefs::GetHighestFieldCnt() const {
  // The start value -1 is also the answer for an empty list, as a real Field_Cnt is never
  // negative.
  int r = -1;
  for (int i = 0; i < Count(); ++i) r = std::max(r, int(Field(i)->Field_Cnt()));
  return r;
}

// Turns a wished last index into a usable one. With 10 fields the last index is 9: a wish of 3
// stays 3, while -1, 9 and 20 all give 9. An empty list gives -1, so a loop up to the result does
// not run.
int TSClass_FieldDefs::CheckMaxField(int aMaxField) const {
  const int last = Count() - 1;
  return aMaxField >= 0 && aMaxField < last ? aMaxField : last;
}

// Adds up the lengths of a text that is spread over numbered fields. With REM1 of length 254 and
// REM2 of length 100, the name "REM1" gives 354. A name that does not end in 1 gives the length of
// that one field, or 0 if it is unknown.
int TSClass_FieldDefs::JoinedMemoLength(StringView fieldName) const {
  if (fieldName.empty()) return 0;
  if (fieldName.back() != u'1') {
    TSClass_FieldDef* f = FindFieldDef(fieldName);
    return f ? f->Field_Len() : 0;
  }
  const String base(fieldName.substr(0, fieldName.size() - 1));
  int sum = 0;
  // Numbers run from 1 to 9 and the first gap ends the sum: with REM1 and REM3 but no REM2, REM3
  // is not counted.
  for (int n = 1; n <= 9; ++n) {
    TSClass_FieldDef* f = FindFieldDef(base + IntToStr(n));
    if (!f) break;
    sum += f->Field_Len();
  }
  return sum;
}

bool TSClass_FieldDefs::HasRecodeDictionaries() const {
  for (int i = 0; i < Count(); ++i) {
    const String d = Field(i)->Field_Dic();
    if (!d.empty() && ModelDictionaryRecodes(d)) return true;
  }
  return false;
}

bool TSClass_FieldDefs::HasFieldUnitConvert() const {
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->HasUnit()) return true;
  return false;
}

bool TSClass_FieldDefs::MES_WithoutValueCount(const std::vector<String>* optionalParameters) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_FieldDef* f = Field(i);
    // A null list means that the fields are all tested. Otherwise those not named in it are passed
    // over, even when they have no count.
    if (optionalParameters && !ListHasText(*optionalParameters, f->Field_Name())) continue;
    if (f->ValueCount == -1) return true;
  }
  return false;
}

// Gives 0 for an empty list or one without ids. The result suits PARAMID_Actualize as a start
// value, since that method raises the counter before it uses it.
uint32_t TSClass_FieldDefs::PARAMID_GetHighest() const {
  uint32_t r = 0;
  for (int i = 0; i < Count(); ++i) r = std::max(r, Field(i)->Param_ID());
  return r;
}

// ---------------------------------------------------------------- name lists

void TSClass_FieldDefs::GetDescriptorList(std::vector<String>& aList) const {
  for (int i = 0; i < Count(); ++i) aList.push_back(Field(i)->Field_Name());
}

void TSClass_FieldDefs::GetNameDescriptorList(std::vector<String>& aList) const {
  // Puts no blank before the bracket, "Depth[DEPTH]", whereas GetFieldNamesExt writes "Depth
  // [DEPTH]". Code that takes an entry apart has to know which list it came from.
  for (int i = 0; i < Count(); ++i) aList.push_back(Field(i)->Field_Long() + u"[" + Field(i)->Field_Name() + u"]");
}

// Builds display entries for the fields that pass the filters. The filters add up: a field must
// satisfy each one that is switched on. Entries are appended to the list and carry a pointer to
// the field itself, so they must not be used after that field has been removed.
void TSClass_FieldDefs::GetFieldNamesExt(std::vector<TFieldNameEntry>& list, TLTO_BuildFieldListOptions options,
                                         const String& tabDescPrefix, int startField, int endField) const {
  auto has = [options](TLTO_BuildFieldListOption o) { return (options & LBOpt(o)) != 0; };
  if (startField < 0) startField = 0;
  // A negative or too large end means the last field, so -1, -1 covers the whole list. In an empty
  // list the end becomes -1 and the loop does not run.
  if (endField < 0 || endField >= Count()) endField = Count() - 1;
  for (int i = startField; i <= endField; ++i) {
    TSClass_FieldDef* f = Field(i);
    if (has(lbtvo_NumberFieldsOnly) && f->Field_TypeC() != u"N") continue;
    if (has(lbtvo_WithoutReadOnlyField) && f->IsReadOnly()) continue;
    if (has(lbtvo_DictionaryFieldsOnly) && f->Field_Dic().empty()) continue;
    if (has(lbtvo_RemoveUGLStyleSheetFields) && f->IsUGLStyleSheetField()) continue;
    String prefix;
    if (!tabDescPrefix.empty()) prefix = tabDescPrefix + (has(lbtvo_PrefixDelCharDD) ? u":" : u".");
    String entry;
    // Field names take precedence over long names when both options are set, and the dollar signs
    // apply in this branch alone. Prefix "T" and field "DEPTH" give "T.DEPTH", or "$T.DEPTH$" with
    // the dollar option.
    if (has(lbtvo_FieldNames)) {
      entry = prefix + f->Field_Name();
      if (has(lbtvo_FieldNamesDollar)) entry = u"$" + entry + u"$";
    } else if (has(lbtvo_FieldLongOnly)) {
      entry = f->Field_LongDisplay();
    } else {
      entry = f->Field_LongDisplay() + u" [" + prefix + f->Field_Name() + u"]";
    }
    list.push_back({entry, f});
  }
}

void TSClass_FieldDefs::AddFieldNamesToTree(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                            TLTO_BuildFieldListOptions options, const String& prefix) const {
  std::vector<TFieldNameEntry> entries;
  // Takes the whole list. Selection is left to the options, so the tree shows the same fields as a
  // list built with them.
  GetFieldNamesExt(entries, options, prefix, -1, -1);
  // A sorted list of texts: ordered and kept once each ignoring the case of
  // their letters, the first entry of a text winning.
  auto less = [](const TFieldNameEntry& a, const TFieldNameEntry& b) { return CompareText(a.Text, b.Text) < 0; };
  std::vector<TFieldNameEntry> sorted;
  for (auto& e : entries) {
    // The binary search finds the first entry that is not smaller. It works because each insertion
    // keeps the list sorted, and an equal text at that place means a duplicate, which is dropped.
    auto at = std::lower_bound(sorted.begin(), sorted.end(), e, less);
    if (at == sorted.end() || CompareText(at->Text, e.Text) != 0) sorted.insert(at, e);
  }
  for (auto& e : sorted) {
    // The node takes name and descriptor separately, so an entry such as "Depth [T.DEPTH]" is
    // split at its brackets again.
    String name = Ext_Str::TrimRight(Ext_Str::TextBeforeChar(e.Text, u'[', true));
    String desc = Ext_Str::ExtractBracketed(e.Text, u'[', u']');
    tree.AddNameDescriptorNode(parentNode, name, e.Field, 110, desc);
  }
}

// Returns how many fields have a dictionary, while the list receives each descriptor once. Three
// fields with A, A and B give 3 and the entries A and B. The list may be null when just the number
// is wanted. Descriptors that differ in case are kept as separate entries.
int TSClass_FieldDefs::GetDictionaryList(std::vector<String>* list) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) {
    const String d = Field(i)->Field_Dic();
    if (d.empty()) continue;
    ++n;
    if (list && std::find(list->begin(), list->end(), d) == list->end()) list->push_back(d);
  }
  return n;
}

void TSClass_FieldDefs::GetFieldsWithReservedName(TSClass_FieldDefs& destination) const {
  // The second argument is false, so just the SQL words count and system field names are not
  // reported. The destination gets copies and is not cleared first.
  for (int i = 0; i < Count(); ++i)
    if (IsReservedFieldName(Field(i)->Field_Name(), false)) destination.AddClassCopyToCollection(*Field(i));
}

void TSClass_FieldDefs::GetTableNames(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i) {
    const String n = Field(i)->Field_Name();
    size_t c = n.find(u':');
    // Takes names such as "SMP:ID", which gives "SMP". A name without a colon has no table, and
    // one that starts with a colon would give an empty table name, so both are passed over.
    if (c == String::npos || c == 0) continue;
    String t = n.substr(0, c);
    if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
  }
}

void TSClass_FieldDefs::GetFieldNamesByProperty(std::vector<String>& list, const String& aProperty) const {
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->HasProperty(aProperty))
      list.push_back(Field(i)->Field_Name() + u"," + Field(i)->GetProperty(aProperty));
}

// ---------------------------------------------------------------- SQL

void TSClass_FieldDefs::GetSQLFieldList(int startField, int endField, std::vector<String>& sql) const {
  // Delivers the brackets and the names as separate lines, with a comma after each name but the
  // last. The indexes are used as given, so both must lie within the list. An end below the start
  // leaves just the two brackets.
  sql.push_back(u"(");
  for (int i = startField; i <= endField; ++i) sql.push_back(Field(i)->Field_Name() + (i < endField ? u"," : u""));
  sql.push_back(u")");
}

// The one-line form without brackets. Fields A and B with table name T give "T.A, T.B". The
// indexes are not limited here either.
String TSClass_FieldDefs::GetSQLFieldList(int startField, int endField, const String& optionalTabName) const {
  String r;
  for (int i = startField; i <= endField; ++i) {
    if (i > startField) r += u", ";
    if (!optionalTabName.empty()) r += optionalTabName + u".";
    r += Field(i)->Field_Name();
  }
  return r;
}

// The placeholder number is the field's index from 0, so parameters have to be bound in list
// order. Fields A and B with both options give "A=:P0," and "B=:P1" on two lines. With
// placeholders alone the lines are ":P0," and ":P1".
String TSClass_FieldDefs::SQL_FieldList(bool aWithNames, bool aWithPlaceHolder) const {
  String r;
  for (int i = 0; i < Count(); ++i) {
    String line;
    if (aWithNames) line = Field(i)->Field_Name();
    if (aWithPlaceHolder) line += (aWithNames ? u"=:P" : u":P") + IntToStr(i);
    if (i < Count() - 1) line += u",";
    r += line + u"\r\n";
  }
  return r;
}

// ---------------------------------------------------------------- adding, removing, renaming

// The settings a new field takes beside its name and type.
static TSClass_FieldDef* FillNewField(TSClass_FieldDef* f, int cnt, uint32_t opt, const String& longName,
                                      const String& dic, const String& grp, const String& unit, const String& fmt,
                                      const String& def, TPhysicalFieldType physicalDataType) {
  f->SetField_Cnt(uint16_t(cnt));
  f->SetField_Opt(opt);
  f->SetField_Long(longName);
  f->SetField_Dic(dic);
  f->SetField_Grp(grp);
  f->SetField_Unit(unit);
  f->SetField_FmtText(fmt);
  f->SetField_Def(def);
  f->PhysicalDataType = physicalDataType;
  // Takes no arguments, so it can work just from what the field already holds. It therefore comes
  // last, after type, length, unit and format text are in place.
  f->SetField_Fmt();
  return f;
}

TSClass_FieldDef* TSClass_FieldDefs::AddField(const String& name, const String& type, int len, int dec, int cnt,
                                              uint32_t opt, const String& longName, const String& dic,
                                              const String& grp, const String& unit, const String& fmt,
                                              const String& def, TPhysicalFieldType physicalDataType) {
  auto* f = static_cast<TSClass_FieldDef*>(AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
  f->SetField_Name(name);
  f->SetField_Type(type);
  // The casts cut to one byte, so lengths and decimals above 255 must not be passed.
  f->SetField_Len(uint8_t(len));
  f->SetField_Dec(uint8_t(dec));
  return FillNewField(f, cnt, opt, longName, dic, grp, unit, fmt, def, physicalDataType);
}

TSClass_FieldDef* TSClass_FieldDefs::AddField(const String& name, const String& type, int len, int dec, int cnt,
                                              uint32_t opt, uint16_t longResId) {
  return AddField(name, type, len, dec, cnt, opt, GetMessage(longResId));
}

TSClass_FieldDef* TSClass_FieldDefs::AddFieldDef(const String& name, TStavixFieldType type, int len, int cnt,
                                                 uint32_t opt, const String& longName, const String& dic,
                                                 const String& grp, const String& unit, const String& fmt,
                                                 const String& def, TPhysicalFieldType physicalDataType) {
  auto* f = static_cast<TSClass_FieldDef*>(AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
  f->SetField_Name(name);
  f->SetFieldTypeType(type);
  // Set after the type, so that the caller's length stands whatever SetFieldTypeType does to the
  // field. This form has no argument for decimals.
  f->SetField_Len(uint8_t(len));
  return FillNewField(f, cnt, opt, longName, dic, grp, unit, fmt, def, physicalDataType);
}

void TSClass_FieldDefs::AppendFields(const TSClass_FieldDefs& source, int aFrom, int aTo,
                                     TAppendFieldsOptions options, const String& prefix) {
  // The end index is included and both ends are limited to the source list, so a large aTo simply
  // means up to the last field.
  for (int i = std::max(0, aFrom); i <= aTo && i < source.Count(); ++i) {
    TSClass_FieldDef* s = source.Field(i);
    // Looks in the growing list, so without a prefix a name that occurs twice in the source is
    // also taken just once.
    if ((options & AppOpt(appfo_WithoutDuplicates)) && HasField(s->Field_Name())) continue;
    auto* c = static_cast<TSClass_FieldDef*>(AddClassCopyToCollection(*s));
    // Prefix and negative flag go to the copy, and the source field stays as it is.
    if (!prefix.empty()) c->SetField_Name(prefix + c->Field_Name());
    if (options & AppOpt(appfo_SetAllowNegative)) c->SetMesParamNegativeAllowed(true);
  }
}

void TSClass_FieldDefs::RemoveField(StringView fieldName) {
  int i = FindFieldIndex(fieldName);
  // Removes the first field of that name. Field_Cnt of the others is left alone, so renumber if
  // the positions matter.
  if (i >= 0) AtFree(i);
}

void TSClass_FieldDefs::DeleteByMissingProperty(const String& aProperty) {
  // Counts down because a removal shifts the fields behind it. Counting up would skip the field
  // that moves into the freed place. The other deleting loops below do the same.
  for (int i = Count() - 1; i >= 0; --i)
    if (!Field(i)->HasProperty(aProperty)) AtFree(i);
}

void TSClass_FieldDefs::DeleteByNotInFieldDefs(const TSClass_FieldDefs& fieldDefs) {
  for (int i = Count() - 1; i >= 0; --i)
    if (!fieldDefs.HasField(Field(i)->Field_Name())) AtFree(i);
}

void TSClass_FieldDefs::DeleteByNotInFieldList(const std::vector<String>& fieldList) {
  for (int i = Count() - 1; i >= 0; --i)
    if (!ListHasText(fieldList, Field(i)->Field_Name())) AtFree(i);
}

void TSClass_FieldDefs::MES_RemoveUnselected() {
  // A StateIndex of -1 marks a field as not selected, so the selection has to be set before this
  // call.
  for (int i = Count() - 1; i >= 0; --i)
    if (Field(i)->StateIndex == -1) AtFree(i);
}

void TSClass_FieldDefs::Split(const std::vector<String>& selected, TSClass_FieldDefs& notSelected) const {
  // The target is emptied first, so it must be a different list from this one. This list keeps its
  // fields, including those copied to notSelected.
  notSelected.FreeAll();
  for (int i = 0; i < Count(); ++i)
    if (!ListHasText(selected, Field(i)->Field_Name())) notSelected.AddClassCopyToCollection(*Field(i));
}

void TSClass_FieldDefs::RenameField(StringView fieldName, const String& newFieldName) {
  if (TSClass_FieldDef* f = FindFieldDef(fieldName)) f->SetField_Name(newFieldName);
}

void TSClass_FieldDefs::RenameFieldNames(const std::vector<String>& newFieldNames) {
  // Works by index, not by old name. A shorter list leaves the remaining fields as they are, and
  // extra names are ignored.
  for (int i = 0; i < Count() && i < int(newFieldNames.size()); ++i) Field(i)->SetField_Name(newFieldNames[size_t(i)]);
}

void TSClass_FieldDefs::RenameDotFieldNames() {
  // Brings names like "T1.DEPTH" into the form "T1:DEPTH", the form GetTableNames reads.
  // FindAnyFieldIndex looks for a dot and no longer finds such a field by "DEPTH".
  for (int i = 0; i < Count(); ++i) Field(i)->SetField_Name(Ext_Str::ReplaceChar(Field(i)->Field_Name(), u'.', u':'));
}

void TSClass_FieldDefs::AddFieldNamePrefix(const String& prefix) {
  for (int i = 0; i < Count(); ++i) Field(i)->SetField_Name(prefix + Field(i)->Field_Name());
}

void TSClass_FieldDefs::SetFldLongFromFldName() {
  for (int i = 0; i < Count(); ++i) Field(i)->SetField_Long(Field(i)->Field_Name());
}

void TSClass_FieldDefs::RenumberFieldCnt() {
  for (int i = 0; i < Count(); ++i) Field(i)->SetField_Cnt(uint16_t(i + 1));
}

void TSClass_FieldDefs::RenumberFldCntStructureGroups() {
  int n = 0;
  String group;
  for (int i = 0; i < Count(); ++i) {
    const String g = Field(i)->Field_Grp();
    // Compares with the group of the field before, so a group that returns later starts again at
    // 1. The groups A, A, B, A give the numbers 1, 2, 1, 1.
    if (i == 0 || g != group) n = 0;
    group = g;
    Field(i)->SetField_Cnt(uint16_t(++n));
  }
}

void TSClass_FieldDefs::AddFieldPrjID() {
  TSClass_FieldDef* f = AddField(u"PRJ_ID", u"C", 6, 0, 1, 1, 2126);
  // AddField appends, so the field is moved to the front. That puts the others one place back, and
  // the new numbering brings Field_Cnt in line again.
  MoveItem(IndexOf(f), 0);
  RenumberFieldCnt();
}

void TSClass_FieldDefs::RemoveFieldPrjID() {
  if (Count() == 0) return;
  // Removes the first field whatever its name is, so call this just for a list that has PRJ_ID in
  // front, as AddFieldPrjID leaves it.
  AtFree(0);
  RenumberFieldCnt();
}

void TSClass_FieldDefs::RemoveUniqueIndexes() {
  for (int i = 0; i < Count(); ++i) Field(i)->SetHasUniqueIndex(false);
}

void TSClass_FieldDefs::SetIsNegativeAllowed() {
  for (int i = 0; i < Count(); ++i) Field(i)->SetMesParamNegativeAllowed(true);
}

void TSClass_FieldDefs::SetDateFieldDefToString() {
  // Changes the type letter alone. Length, decimals and format stay as they were for the date.
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->IsDateField() || Field(i)->IsTimeStampField()) Field(i)->SetField_Type(u"C");
}

void TSClass_FieldDefs::SetDisplayLen(StringView fieldName, int displayLen) {
  if (TSClass_FieldDef* f = FindFieldDef(fieldName)) f->SetField_FmtText(IntToStr(displayLen));
}

void TSClass_FieldDefs::AssignDefaultValues(const TSClass_FieldDefs& sourceFields) {
  // Matches by name, so the order of the two lists does not matter. A field that the source lacks
  // keeps its default.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_FieldDef* s = sourceFields.FindFieldDef(Field(i)->Field_Name())) Field(i)->SetField_Def(s->Field_Def());
}

void TSClass_FieldDefs::AddStringFields() {
  // Makes FLD1 to FLD255 as texts of 254 characters. They get Field_Cnt 0, so FldCntOK fails until
  // RenumberFieldCnt has run.
  for (int i = 1; i <= 255; ++i) {
    const String n = u"FLD" + IntToStr(i);
    AddField(n, u"C", 254, 0, 0, 0, n);
  }
}

void TSClass_FieldDefs::ExtendPrMgr_ZeruvO() {
  struct Row {
    const char16_t* Name;
    int Len, Cnt;
  };
  // The positions 9 to 14 are fixed, so they are consecutive just when the list already holds the
  // eight fields before them.
  const Row rows[] = {{u"PRJ_REPORT", 30, 9},  {u"PRJ_TITLE", 80, 10},  {u"PRJ_CLIENT", 80, 11},
                      {u"PRJ_GEOPOS", 10, 12}, {u"PRJ_FDCLNT", 38, 13}, {u"PRJ_FDCONT", 38, 14}};
  for (const Row& r : rows) AddField(r.Name, u"C", r.Len, 0, r.Cnt, 0, r.Name);
}

void TSClass_FieldDefs::MES_ResetValueCount() {
  for (int i = 0; i < Count(); ++i) Field(i)->ValueCount = -1;
}

void TSClass_FieldDefs::MES_ChangeSMPDateField(bool changeToTimeStamp) {
  if (TSClass_FieldDef* f = FindFieldDef(u"SMPDATE"))
    f->SetFieldTypeType(changeToTimeStamp ? TStavixFieldType::stavft_TimeStamp : TStavixFieldType::stavft_Date);
}

void TSClass_FieldDefs::PARAMID_ClearAll() {
  for (int i = 0; i < Count(); ++i) Field(i)->SetParam_ID(0);
}

void TSClass_FieldDefs::PARAMID_Actualize(uint32_t& paramID) {
  // Raises the counter before using it, so it must hold the highest id in use. With a counter of 7
  // and two fields without an id these get 8 and 9, and the caller has 9 afterwards. Existing ids
  // are kept.
  for (int i = 0; i < Count(); ++i)
    if (Field(i)->Param_ID() == 0) Field(i)->SetParam_ID(++paramID);
}

// ---------------------------------------------------------------- unit systems and validation

void TSClass_FieldDefs::SetDynamicUnitFldFmt(TUnitType unitType) {
  for (int i = 0; i < Count(); ++i) Field(i)->SetDynamicUnitFldFmt(unitType);
}

void TSClass_FieldDefs::SetUnitSystemFldFmt(const String& aUnitSystemGUID) {
  for (int i = 0; i < Count(); ++i) Field(i)->SetUnitSystemFldFmt(aUnitSystemGUID);
}

void TSClass_FieldDefs::ConvertDynamicUnitToUCSSystem() {
  for (int i = 0; i < Count(); ++i) Field(i)->ConvertDynamicUnitToUCSSystem();
}

void TSClass_FieldDefs::PrepareValidationOptions(TUnitType inputUnitSystem) {
  // The unit system is applied to the whole list before the first field prepares its validation,
  // so the two steps never mix units within the list.
  SetDynamicUnitFldFmt(inputUnitSystem);
  for (int i = 0; i < Count(); ++i) Field(i)->PrepareValidationOptions(inputUnitSystem);
}

void TSClass_FieldDefs::PrepareZURUVValidateImmediateChange() {
  for (const char16_t* n : {u"ZCOORDB", u"TK25", u"ARFACH"})
    if (TSClass_FieldDef* f = FindFieldDef(n))
      if (TSClass_FieldValidate* v = f->ValidateOptions()) v->SetValidateImmediateChangeEvent(true);
}

// ---------------------------------------------------------------- structure check and history

void TSClass_FieldDefs::CompareFieldDefs(const TSClass_FieldDefs& comp, int bisFeld) const {
  // Zero or a negative number asks for the whole required list, and a larger number is cut to it.
  // This list may have more fields than that, and the extra ones are not looked at.
  if (bisFeld <= 0) bisFeld = comp.Count();
  bisFeld = std::min(bisFeld, comp.Count());
  if (Count() < bisFeld) throw EStavixError::CreateResFmt(1887, {Count(), bisFeld});
  for (int i = 0; i < bisFeld; ++i) {
    const TSClass_FieldDef* req = comp.Field(i);
    const TSClass_FieldDef* own = Field(i);
    if (!SameText(req->Field_Name(), own->Field_Name()))
      throw EStavixError::CreateResFmt(1888, {i + 1, req->Field_Name(), own->Field_Name()});
    if (req->Field_TypeC() != own->Field_TypeC())
      throw EStavixError::CreateResFmt(1916, {req->Field_Name(), req->Field_TypeC()});
    // A field may be larger than required but not smaller: with 30 required, 38 passes and 20
    // raises 1917. The same goes for the decimals.
    if (own->Field_Len() < req->Field_Len() || own->Field_Dec() < req->Field_Dec())
      throw EStavixError::CreateResFmt(1917, {req->Field_Name(), int(req->Field_Len()), int(req->Field_Dec())});
    // The mask 3 keeps bits 0 and 1, index and unique index. Differences in other options do not
    // matter for the structure.
    if ((own->Field_Opt() & 3u) != (req->Field_Opt() & 3u))
      throw EStavixError::CreateResFmt(1918, {req->Field_Name(), int(req->Field_Opt())});
  }
}

void TSClass_FieldDefs::PrepareForHistory(const TSClass_FieldDefs& source) {
  AssignClass(&source);
  // Must run before the history columns are added, because it would clear the unique bit that
  // HISID brings along.
  RemoveUniqueIndexes();
  for (const THisDef& h : kHisDefs) {
    String longName = GetMessage(5841);
    // The long names start with message 5841 and add the column's own text. HISID has 5841 itself
    // as its text, so it gets "ID" instead of the same words twice.
    longName += h.FLongRes == 5841 ? String(u": ID") : u": " + GetMessage(h.FLongRes);
    TSClass_FieldDef* f = AddField(h.FName, h.FType, h.FLen, 0, 0, h.FOpt, longName);
    MoveItem(IndexOf(f), 0);
  }
  SetSortIDsByOrder();
  // The history columns were added with position 0 and the others have moved back by four, so the
  // positions are set anew at the end.
  RenumberFieldCnt();
}

// ---------------------------------------------------------------- import columns

void TImportCols::Setup(const std::vector<String>& list, const TSClass_FieldDefs& fieldDefs) {
  // Reads lines of the form "destination=field" and appends to Items. With the fields FLD1, FLD2
  // and FLD3, "LONGNAME=FLD3" gives index 2. Lines without an equals sign, without a destination
  // or with an unknown field are passed over silently. The stored index holds just as long as the
  // field order stays the same.
  for (const String& line : list) {
    size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    String dest = line.substr(0, eq);
    int idx = fieldDefs.FindFieldIndex(line.substr(eq + 1));
    if (idx < 0 || dest.empty()) continue;
    auto c = std::make_unique<TImportCol>();
    c->ImportIdx = idx;
    c->DestName = dest;
    Items.push_back(std::move(c));
  }
}

int TImportCols::HasLONGNAME() const {
  for (const auto& c : Items)
    if (SameText(c->DestName, u"LONGNAME")) return c->ImportIdx;
  return -1;
}

}  // namespace stavix

namespace stavix {

namespace {

void AddDFEntry(TSDO_DF_TabDef& destination, const TSClass_FieldDef& f) {
  // Add returns the new entry, so the physical type and index, which its arguments do not cover,
  // are filled in afterwards. Decimals are not handed over.
  TSDO_DF_FldEntry* e = destination.Add(f.Field_Name(), f.FieldTypeType(), f.Field_Len(), int32_t(f.Field_Opt()));
  e->FldBDETyp = TSDO_FieldType(f.PhysicalDataType);
  e->PhysIndex = f.PhysicalIndex;
}

}  // namespace

void TSClass_FieldDefs::AssignToDFTabDef(TSDO_DF_TabDef& destination) const {
  destination.Clear();
  for (int i = 0; i < Count(); ++i) AddDFEntry(destination, *Field(i));
}

void TSClass_FieldDefs::AssignToDFTabDefWithPrjID(TSDO_DF_TabDef& destination) const {
  // the PRJ_ID entry as AddFieldPrjID makes its field; built once, read only afterwards
  static const TSDO_DF_FldEntry prjID = [] {
    // The entry comes from a temporary list through AddFieldPrjID, so its name, length and options
    // are defined in one place.
    auto one = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    one->AddFieldPrjID();
    TSDO_DF_TabDef def;
    one->AssignToDFTabDef(def);
    // Returns the entry by value, because def and its entries end with this function.
    return *def[0];
  }();
  destination.Clear();
  // Each destination gets its own copy, so changes to it do not reach the shared static entry.
  destination.Items.push_back(std::make_unique<TSDO_DF_FldEntry>(prjID));
  for (int i = 0; i < Count(); ++i) AddDFEntry(destination, *Field(i));
}

void TSClass_FieldDefs::AppendFieldsFromDFTabDef(const TSDO_DF_TabDef& dfTabDef) {
  // Starts behind the present fields, which are taken to stand for the first entries. With 3
  // fields and 5 entries, the last two are added with positions 4 and 5.
  for (int i = Count(); i < dfTabDef.Count(); ++i) {
    const TSDO_DF_FldEntry* e = dfTabDef[i];
    TSClass_FieldDef* f = AddFieldDef(e->FldName, e->FldType, e->FldLen);
    f->SetField_Cnt(uint16_t(i + 1));
    f->PhysicalDataType = TPhysicalFieldType(e->FldBDETyp);
    f->PhysicalIndex = e->PhysIndex;
  }
}

void TSClass_FieldDefs::GetPhysDataTypesFromDFTabDef(const TSDO_DF_TabDef& dfTabDef) {
  // A definition with fewer entries than fields leaves the fields without
  // an entry unchanged.
  for (int i = 0; i < Count() && i < dfTabDef.Count(); ++i) {
    TSClass_FieldDef* f = Field(i);
    const TSDO_DF_FldEntry* e = dfTabDef[i];
    f->PhysicalDataType = TPhysicalFieldType(e->FldBDETyp);
    f->PhysicalIndex = e->PhysIndex;
    // Text lengths are limited to 254: a reported 255 becomes 254 and 80 stays 80. Fields of other
    // types keep the length they have.
    if (f->IsCharField()) f->SetField_Len(uint8_t(e->FldLen == 255 ? 254 : std::min<int>(e->FldLen, 254)));
  }
}

void TSClass_FieldDefs::AssignFromReadCommand(const TSDO_DF_ReadCommand& cmd, const String& tableName,
                                              const String& strDesc) {
  // The old fields go before the reading starts. After a failure the list therefore holds what was
  // read up to then and not its former content.
  FreeAll();
  try {
    for (int i = 0; i < cmd.DataRecords.Count(); ++i) {
      const TSDO_DF_DataRecord& r = *cmd.DataRecords[i];
      // Value 0 of a record names its owner, so records of other tables in the same answer are
      // passed over.
      if (!SameText(r.GetStringValue(0), strDesc)) continue;
      auto* f = static_cast<TSClass_FieldDef*>(AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
      f->SetFromDFRecord(r);
    }
  } catch (const std::exception& e) {
    // Raises the error again with message 1901, which adds the descriptor and table name, as an
    // error from a single record would not tell which table was being read.
    ReRaiseWithMessage(e, 2, 1901, -1, {strDesc, tableName});
  }
}

}  // namespace stavix
