/*
 * Holds the values of one table record in two forms: a sparse live list in memory, on which
 * reading, writing, comparing and merging work, and a stored collection in property slot 1.
 * SetDefaults moves stored values into the live list and frees the stored ones; MaterializeValues
 * rebuilds the stored form from the live list, and FreeStoredValues drops it again. A field
 * without a live entry reads as empty text, and numbers and dates are converted from and to text
 * on access. Field names and definitions are looked up through the structure of the owning table,
 * so a record outside a table gets -1 or null from those lookups.
 */
#include "model/TS_Record.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Ext_math.h"
#include "core/Format.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"

namespace stavix {

namespace {

// Walks up the parent chain, so an object of a derived class matches its base class name too. A
// null object matches nothing.
bool ClassNamed(const TS_Stavix* o, const char16_t* name) {
  for (const TS_ClassInfo* c = o ? &o->ClassInfo() : nullptr; c; c = c->Parent)
    if (c->Name == name) return true;
  return false;
}

std::unique_ptr<TMEMClass_MesValueExtension> CopyExtension(const TMEMClass_MesValueExtension* source) {
  if (!source) return nullptr;
  return std::make_unique<TMEMClass_MesValueExtension>(*source);
}

// One row per table type: the comma-separated fields that form the comparison key, and those that
// feed the display name.
struct TCompareDefault {
  int Type;
  const char16_t* CompareFields;
  const char16_t* DisplayFields;
};

// The order inside a display list matters, because GenerateDisplayName picks the values by
// position. Key and display may differ: type 11 compares by SNDID and DEPTH but shows DEPTH and
// SNDVALUE.
const TCompareDefault kCompareDefaults[] = {
    {1, u"SHORTNAME,LONGNAME", u"SHORTNAME,LONGNAME,XCOORD,YCOORD"},
    {2, u"DEPTH", u"DEPTH"},
    {3, u"RECID", u"RECID"},
    {4, u"BLBEG,BLEND", u"BLBEG,BLEND,BLWIDE"},
    {5, u"VFBEG,VFEND", u"VFBEG,VFEND"},
    {6, u"ELBEG,ELEND", u"ELBEG,ELEND"},
    {7, u"ELBEG,ELEND", u"ELBEG,ELEND"},
    {8, u"INVZBEG,INVZEND", u"INVZBEG,INVZEND"},
    {9, u"INVZBEG,INVZEND", u"INVZBEG,INVZEND"},
    {10, u"SNDNAME", u"SNDNAME"},
    {11, u"SNDID,DEPTH", u"DEPTH,SNDVALUE"},
    {12, u"", u""},
    {13, u"", u""},
    {14, u"", u""},
    {15, u"SPBEG,SPEND", u"SPBEG,SPEND"},
    {16, u"RECID", u"RECID"},
    {17, u"SMPID", u"SMPID"},
    {18, u"INTV", u"INTV"},
    {19, u"INTV,DEPTHTO", u"DEPTHTO"},
    {36, u"SMPID", u"SMPID"},
};

}  // namespace

// Checks the range before narrowing to 16 bits. Without the check 65537 would wrap to 1 and the
// value would land in another field.
uint16_t RecordFieldIndex(int fieldIndex) {
  if (fieldIndex < 0 || fieldIndex > kMaxRecordFieldIndex)
    throw std::out_of_range("record field index " + std::to_string(fieldIndex) + " outside 0.." +
                            std::to_string(kMaxRecordFieldIndex));
  return uint16_t(fieldIndex);
}

// ---------------------------------------------------------------- live values

void TMEMClass_RecordValue::AssignClass(const TMEMClass_RecordValue& source) {
  FieldIndex = source.FieldIndex;
  Value = source.Value;
  MesValExt.reset();
  // The extension is duplicated because each value owns its own through a unique_ptr.
  MesValExt = CopyExtension(source.MesValExt.get());
}

TMEMClass_MesValueExtension* TMEMClass_RecordValue::MesValueExtensionNeed() {
  if (!MesValExt) MesValExt = std::make_unique<TMEMClass_MesValueExtension>();
  return MesValExt.get();
}

TMEMClass_RecordValue* TMEMClass_RecordValues::AppendRecordValue() {
  auto v = std::make_unique<TMEMClass_RecordValue>();
  // Ownership passes to the list only after Insert has succeeded; if it throws, the unique_ptr
  // still frees the new value.
  Insert(v.get());
  return v.release();
}

TMEMClass_RecordValue* TMEMClass_RecordValues::GetRecordValue(int fieldIndex) const {
  // The first match wins, so of two entries with the same field index the later one stays hidden.
  for (TMEMClass_RecordValue* v : items_)
    if (v->FieldIndex == fieldIndex) return v;
  return nullptr;
}

TMEMClass_RecordValue* TMEMClass_RecordValues::RecordValueNeeded(int fieldIndex) {
  if (TMEMClass_RecordValue* v = GetRecordValue(fieldIndex)) return v;
  // The index is checked before the append, so an index out of range throws without leaving a
  // half-filled entry behind.
  const uint16_t index = RecordFieldIndex(fieldIndex);
  TMEMClass_RecordValue* v = AppendRecordValue();
  v->FieldIndex = index;
  return v;
}

void TMEMClass_RecordValues::RemoveRecordValue(int fieldIndex) {
  for (int i = 0; i < Count(); ++i)
    if (At(i)->FieldIndex == fieldIndex) {
      AtFree(i);
      return;
    }
}

void TMEMClass_RecordValues::AssignClass(const TMEMClass_RecordValues& source) {
  // The list is emptied before source is read, so source must be a different list.
  FreeAll();
  for (const TMEMClass_RecordValue* s : source) AppendRecordValue()->AssignClass(*s);
}

// ---------------------------------------------------------------- stored values

STAVIX_IMPLEMENT_CLASS(TSClass_RecordValue, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RecordValues, TS_Stavix)

void TSClass_RecordValue::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  // The extension slot is set up only when the loaded data contains it; otherwise the value has
  // none until MesValueExtensionNeed creates it.
  if (LoaderHasClass(3)) InitStavixClass<TSClass_MesValueExtension>(3);
}

TSClass_MesValueExtension* TSClass_RecordValue::MesValueExtensionNeed() {
  if (TSClass_MesValueExtension* e = MesValExt()) return e;
  return static_cast<TSClass_MesValueExtension*>(ResetStavixClass(TSClass_MesValueExtension::StaticClassInfo(), 3));
}

void TSClass_RecordValues::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_RecordValue>();
}

void TSClass_RecordValues::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_RecordValue::StaticClassInfo();
  // Position carries no meaning here: each value names its field by index, and lookups go by that
  // index.
  options.OrderImportant = false;
}

TSClass_RecordValue* TSClass_RecordValues::AppendRecordValue() {
  return static_cast<TSClass_RecordValue*>(AddClassToCollection(TSClass_RecordValue::StaticClassInfo()));
}

TSClass_RecordValue* TSClass_RecordValues::GetRecordValue(int fieldIndex) const {
  for (TS_Object* o : Items()) {
    auto* v = dynamic_cast<TSClass_RecordValue*>(o);
    if (v && v->FieldIndex() == fieldIndex) return v;
  }
  return nullptr;
}

TSClass_RecordValue* TSClass_RecordValues::RecordValueNeeded(int fieldIndex) {
  if (TSClass_RecordValue* v = GetRecordValue(fieldIndex)) return v;
  const uint16_t index = RecordFieldIndex(fieldIndex);
  TSClass_RecordValue* v = AppendRecordValue();
  v->SetFieldIndex(index);
  return v;
}

void TSClass_RecordValues::RemoveRecordValue(int fieldIndex) {
  if (TSClass_RecordValue* v = GetRecordValue(fieldIndex)) FreeCollectionItem(v);
}

// ---------------------------------------------------------------- enumerator

bool TRecordValueEnumerator::MoveNext() {
  // Advances first and tests afterwards, so Current may be read only after a call that returned
  // true.
  ++FValueIndex;
  return FValueIndex < FRecord->ValueCount();
}

TReadGRecValue TRecordValueEnumerator::Current() const {
  TReadGRecValue r;
  const TMEMClass_RecordValue* v = FRecord->GetRecordValueAt(FValueIndex);
  r.FieldIndex = v->FieldIndex;
  r.Value = v->Value;
  // This points at the extension owned by the record's value, so it must not be used after that
  // value or its extension is freed.
  r.ValueExt = v->MesValExt.get();
  return r;
}

// ---------------------------------------------------------------- record

STAVIX_IMPLEMENT_CLASS(TSClass_Record, TS_Stavix)

void TSClass_Record::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_RecordValues>(1);
  InitProperty<TS_PropertyByte>(2);
  // Stored class data is always read back, so that storing again keeps it.
  if (LoaderHasClass(3)) InitVariantStavixClass(3);
}

void TSClass_Record::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  RecordID = 0;
  RecordSelected = false;
  RecordLockType = TRecordLockType::rlockt_None;
  RecordReadOnlyType = TRecordReadOnlyType::rroyt_NotCalculated;
  StavixTag = nullptr;
  FMEMValues = std::make_unique<TMEMClass_RecordValues>();
}

void TSClass_Record::FreeRuntimeFields() {
  FMEMValues.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_Record::SetDefaults() {
  inherited::SetDefaults();
  // Keeps a live list that already exists; the stored values are appended to it.
  if (!FMEMValues) FMEMValues = std::make_unique<TMEMClass_RecordValues>();
  if (TSClass_RecordValues* stored = StoredValues()) {
    for (TS_Object* o : stored->Items()) {
      auto* v = dynamic_cast<TSClass_RecordValue*>(o);
      // Empty values are not carried over, since a missing live entry already reads as empty.
      if (!v || v->Value().empty()) continue;
      // Stored extension attributes come back with their value: dropping
      // them would lose a value's qualifier sign and attributes on every
      // store and reload of the record.
      AddValue(v->FieldIndex(), v->Value());
      if (const TSClass_MesValueExtension* e = v->MesValExt())
        if (TMEMClass_RecordValue* live = FMEMValues->GetRecordValue(v->FieldIndex()))
          e->AssignClass2MEMItems(*live->MesValueExtensionNeed());
    }
    // Once moved, the stored form has to go: if it stayed, another call would append the same
    // values again, because AddValue does not look for an existing entry.
    FreeObject(1);
  }
}

void TSClass_Record::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  auto* s = dynamic_cast<const TSClass_Record*>(source);
  // A source of another class has no record state to copy, so the fields below keep their values.
  if (!s) return;
  RecordID = s->RecordID;
  SetRecordState(s->RecordState());
  RecordSelected = s->RecordSelected;
  RecordLockType = s->RecordLockType;
  RecordReadOnlyType = s->RecordReadOnlyType;
  if (s->FMEMValues) FMEMValues->AssignClass(*s->FMEMValues);
}

void TSClass_Record::MaterializeValues() {
  TSClass_RecordValues* stored = StoredValues();
  // SetDefaults frees the stored collection after loading, so it usually has to be created anew.
  // Its ident must be 1, the slot that InitProperties sets up and FreeStoredValues frees. The
  // release hands ownership to this record.
  if (!stored) {
    auto c = TS_Stavix::CreateWithParent(TSClass_RecordValues::StaticClassInfo(), this);
    c->FIdent = 1;
    stored = static_cast<TSClass_RecordValues*>(c.release());
    AtInsert(0, stored);
  }
  // Clears what an earlier call may have left, so that calling this twice does not store the
  // values twice.
  stored->FreeAll();
  for (const TMEMClass_RecordValue* v : *FMEMValues) {
    TSClass_RecordValue* sv = stored->AppendRecordValue();
    sv->SetFieldIndex(v->FieldIndex);
    sv->SetValue(v->Value);
    // An extension is created in the stored value only where the live one has it, which keeps
    // plain values without slot 3.
    if (v->MesValExt) sv->MesValueExtensionNeed()->AssignMEM2ClassItems(*v->MesValExt);
  }
}

void TSClass_Record::FreeStoredValues() { FreeObject(1); }

// Takes ownership of the data and puts it into slot 3; null removes what is there.
void TSClass_Record::SetRecordClassData(StavixPtr<TS_Stavix> data) {
  if (!data) {
    FreeObject(3);
    return;
  }
  SetObject(3, data.release());
}

TSClass_Table* TSClass_Record::ParentTable() const {
  return static_cast<TSClass_Table*>(GetParentClass(TSClass_Table::StaticClassInfo()));
}

int TSClass_Record::RecordIndex() const {
  TSClass_Table* t = ParentTable();
  if (!t) return -1;
  return t->TableData()->IndexOfRecord(this);
}

int TSClass_Record::MainLayerRecordIndex() const {
  TSClass_Table* t = ParentTable();
  if (!t) return -1;
  // Stays -1 unless the search in the table sets it. The const_cast is needed because that search
  // takes a non-const record.
  int mainIndex = -1;
  t->FindMainRecord(const_cast<TSClass_Record*>(this), mainIndex);
  return mainIndex;
}

// --- live values ---

void TSClass_Record::AddValue(int fieldIndex, const String& value, const TMEMClass_MesValueExtension* valueExt) {
  // Appends without searching for the field, which keeps bulk filling cheap. The caller must
  // therefore add a field once at most; SetValue is the call that replaces. Empty text and
  // negative indexes are ignored without an error, while an index above the maximum throws.
  if (value.empty() || fieldIndex < 0) return;
  const uint16_t index = RecordFieldIndex(fieldIndex);
  TMEMClass_RecordValue* v = FMEMValues->AppendRecordValue();
  v->FieldIndex = index;
  v->Value = value;
  if (valueExt) v->MesValExt = CopyExtension(valueExt);
}

TMEMClass_RecordValue* TSClass_Record::ValueNeeded(int fieldIndex) { return FMEMValues->RecordValueNeeded(fieldIndex); }

void TSClass_Record::ValuesOffsetFieldIndex(int offset) {
  // every shifted index is checked before any changes
  for (const TMEMClass_RecordValue* v : *FMEMValues) RecordFieldIndex(v->FieldIndex + offset);
  // With an offset of -3 the fields 3 and 7 become 0 and 4. An offset of -4 would make field 3
  // negative, so the check above throws while all indexes are still the old ones.
  for (TMEMClass_RecordValue* v : *FMEMValues) v->FieldIndex = uint16_t(v->FieldIndex + offset);
}

void TSClass_Record::AssignValues(const TSClass_Record& source) { FMEMValues->AssignClass(*source.FMEMValues); }

void TSClass_Record::ClearValues(int startField) {
  // Runs backwards because freeing an entry moves the later ones down; a forward loop would skip
  // the entry after each one freed.
  for (int i = FMEMValues->Count() - 1; i >= 0; --i)
    if (FMEMValues->At(i)->FieldIndex >= startField) FMEMValues->AtFree(i);
}

void TSClass_Record::MapValues(const std::vector<int>& destinationFields) {
  // The position in the vector is the old field index and the content the new one. With {2, -1, 0}
  // field 0 becomes 2, field 1 is dropped, field 2 becomes 0, and fields from 3 on are dropped.
  // All targets are checked first, so a bad one throws before any value has changed.
  for (int d : destinationFields)
    if (d >= 0) RecordFieldIndex(d);
  for (int i = FMEMValues->Count() - 1; i >= 0; --i) {
    TMEMClass_RecordValue* v = FMEMValues->At(i);
    // Each entry is visited once and judged by its own old index, so two fields can swap places
    // without a temporary list. Targets should be distinct, as lookups return just the first
    // match.
    size_t old = v->FieldIndex;
    if (old >= destinationFields.size() || destinationFields[old] < 0)
      FMEMValues->AtFree(i);
    else
      v->FieldIndex = uint16_t(destinationFields[old]);
  }
}

// --- reading ---

String TSClass_Record::GetValue(int fieldIndex) const {
  // A failed name lookup yields -1, so an unknown field name ends here and reads as empty.
  if (fieldIndex < 0) return String();
  const TMEMClass_RecordValue* v = FMEMValues->GetRecordValue(fieldIndex);
  return v ? v->Value : String();
}

String TSClass_Record::GetValue(StringView fieldName) const { return GetValue(FindFieldIndex(fieldName)); }

String TSClass_Record::GetValue(int fieldIndex, bool& belowDetectionLimit) const {
  // Reset first, so that the early returns for a missing value leave the flag false.
  belowDetectionLimit = false;
  if (fieldIndex < 0) return String();
  const TMEMClass_RecordValue* v = FMEMValues->GetRecordValue(fieldIndex);
  if (!v) return String();
  belowDetectionLimit = v->MesValExt && v->MesValExt->HasBelowChar();
  return v->Value;
}

int32_t TSClass_Record::GetValueInt(int fieldIndex) const {
  int32_t r;
  // A missing or unreadable value gives 0, which the caller cannot tell from a stored 0.
  return Ext_Str::TryTextToInt(Ext_Str::Trim(GetValue(fieldIndex)), r) ? r : 0;
}

double TSClass_Record::GetValueReal(int fieldIndex) const {
  bool ok;
  return GetValueReal(fieldIndex, ok);
}

double TSClass_Record::GetValueReal(int fieldIndex, bool& valueOK) const {
  return Ext_Str::TextToFloatCheck(GetValue(fieldIndex), valueOK);
}

double TSClass_Record::GetValueReal(int fieldIndex, int signifikant, bool& valueOK) const {
  String s = GetValue(fieldIndex);
  if (s.empty()) {
    valueOK = false;
    return 0;
  }
  // Rounds by way of text: the number is written with the wanted count of significant digits and
  // read back, so 1234.567 with 3 digits gives 1230. If the text cannot be read back, the
  // unrounded number is returned.
  double v = Ext_Str::TextToFloatCheck(s, valueOK);
  if (!valueOK) return 0;
  double r;
  if (TryStrToFloat(FloatToStrGeneral(v, signifikant), r)) return r;
  return v;
}

double TSClass_Record::GetValueReal(int fieldIndex, int roundToDecimals) const {
  // Halves away from zero, also for a decimal half such as 1.005 whose
  // binary value lies just below it.
  return Ext_math::SimpleRoundToUp(GetValueReal(fieldIndex), -roundToDecimals);
}

String TSClass_Record::GetValueRealDisplay(int fieldIndex, const Ext_Str::TLocaleSettings& ls) const {
  return Ext_Str::ReplaceChar(GetValue(fieldIndex), u'.', ls.DecimalSeparator);
}

String TSClass_Record::GetValueRealDisplayFormat(int fieldIndex, const Ext_Str::TLocaleSettings& ls) const {
  String s = GetValue(fieldIndex);
  if (s.empty()) return s;
  TSClass_FieldDef* fd = HasFieldDef(fieldIndex);
  // Without a field definition there is no display format, so just the decimal point is exchanged.
  if (!fd) return Ext_Str::ReplaceChar(s, u'.', ls.DecimalSeparator);
  if (fd->EditExponent()) {
    bool ok;
    double v = Ext_Str::TextToFloatCheck(s, ok);
    // Text that does not parse as a number is shown as it is stored.
    return ok ? Ext_Str::FloatToLocalStrExponent(v, ls) : s;
  }
  int len, decimals, options;
  fd->GetDisplayUnits(len, decimals, options);
  String f = Ext_Str::FormatQualifiedNumber(s, decimals, (options & Ext_Str::kDUPlusSign) != 0);
  // The separator is exchanged last, because the formatting above works on the stored text with
  // its point.
  return Ext_Str::ReplaceChar(f, u'.', ls.DecimalSeparator);
}

double TSClass_Record::GetValueDate(int fieldIndex) const { return Ext_Str::DMYStrToDate(GetValue(fieldIndex)); }

String TSClass_Record::GetValueDateDisplay(int fieldIndex, const Ext_Str::TLocaleSettings& ls) const {
  double d = GetValueDate(fieldIndex);
  // 0 stands for no date, so the zero day 30.12.1899 itself is also shown as empty.
  return d == 0 ? String() : Ext_Str::DateToOrderedStr(d, ls);
}

double TSClass_Record::GetValueTimeStamp(int fieldIndex) const {
  String s = GetValue(fieldIndex);
  if (s.empty()) return 0;
  // Text that is no valid time stamp gives 0 like an empty field; the conversion error does not
  // reach the caller.
  try {
    return Ext_Str::DMYStrToDateTime(s);
  } catch (const EConvertError&) {
    return 0;
  }
}

double TSClass_Record::GetValueTimeStamp(int dateFieldIndex, int timeFieldIndex) const {
  // A time already held by the date field wins: 45000.5 is returned unchanged, while the whole
  // number 45000 takes its time from the second field. A time index of -1 means that there is no
  // such field.
  double r = GetValueTimeStamp(dateFieldIndex);
  // The shared helper joins the time so that a date before 30.12.1899 keeps
  // its day (there the time of day moves the value away from zero).
  if (timeFieldIndex != -1 && r == std::trunc(r)) r = Ext_Str::AddHMTextToDate(GetValue(timeFieldIndex), r);
  return r;
}

double TSClass_Record::GetValueTime(int fieldIndex) const {
  String s = GetValue(fieldIndex);
  if (s.empty()) return 0;
  try {
    return Ext_Str::HMSStrToTime(s);
  } catch (const EConvertError&) {
    return 0;
  }
}

bool TSClass_Record::GetValueHasCodeType(StringView fieldName, int32_t codeTypeNumber) const {
  TSClass_FieldDef* fd = FindFieldDef(fieldName);
  if (!fd || fd->Field_Dic().empty()) return false;
  String v = GetValue(fieldName);
  if (v.empty()) return false;
  return ModelDictionaryHasCodeType(fd->Field_Dic(), v, codeTypeNumber);
}

String TSClass_Record::GetValueJoinedByFieldNameToControl(StringView fieldName) const {
  // A name ending in 1 stands for a numbered series: NOTE1 joins NOTE1 to NOTE9 without a
  // separator. Any other name reads a single field.
  if (fieldName.empty() || fieldName.back() != u'1') return GetValue(fieldName);
  String base(fieldName.substr(0, fieldName.size() - 1));
  String r;
  // A missing number adds nothing and does not end the loop, so later parts are still joined.
  for (char16_t c = u'1'; c <= u'9'; ++c) r += GetValue(StringView(base + c));
  return r;
}

String TSClass_Record::CalcStatisticValue(int fieldIndex, const String& statisticName,
                                          const TSClass_Record* excludeRecord) const {
  TSClass_Table* t = ParentTable();
  if (!t || fieldIndex < 0) return String();
  TSClass_FieldDef* fd = HasFieldDef(fieldIndex);
  return fd ? t->CalculateStatisticMacro(*fd, fieldIndex, statisticName, String(), excludeRecord) : String();
}

// --- writing ---

void TSClass_Record::SetValue(int fieldIndex, const String& value) {
  if (fieldIndex < 0) return;
  // Setting empty text removes the entry together with its extension, whereas replacing the text
  // of an existing entry leaves the extension in place.
  if (value.empty()) {
    FMEMValues->RemoveRecordValue(fieldIndex);
    return;
  }
  FMEMValues->RecordValueNeeded(fieldIndex)->Value = value;
}

void TSClass_Record::SetValueByFieldName(StringView fieldName, const String& value) {
  int i = FindFieldIndex(fieldName);
  if (i >= 0) SetValue(i, value);
}

void TSClass_Record::SetValueCheckUpdate(int fieldIndex, const String& value) {
  if (fieldIndex < 0) return;
  // Writing the same text again must not mark the record as changed, hence the comparison before
  // the write.
  if (GetValue(fieldIndex) != value) {
    SetValue(fieldIndex, value);
    SetRecordState(TRecordState::trst_update);
  }
}

bool TSClass_Record::ChangeValue(int fieldIndex, const String& newValue, bool overwrite) {
  if (fieldIndex < 0) return false;
  // Without overwrite a field that already has a value is left alone. True means that the value
  // was written, even if the new text equals the old.
  if (!overwrite && !GetValueEmpty(fieldIndex)) return false;
  SetValue(fieldIndex, newValue);
  return true;
}

void TSClass_Record::SetValueReal(int fieldIndex, double value, int decimals, char16_t decSeparator) {
  SetValue(fieldIndex, Ext_Str::ReplaceChar(Ext_Str::FloatToDotStrFixed(decimals, value), u'.', decSeparator));
}

void TSClass_Record::SetValueReal(int fieldIndex, double value, int decimals) {
  SetValue(fieldIndex, Ext_Str::FloatToDotStrFixed(decimals, value));
}

void TSClass_Record::SetValueReal(int fieldIndex, double value) {
  SetValue(fieldIndex, Ext_Str::FloatToDotStrGeneral(value));
}

void TSClass_Record::SetValueInt(int fieldIndex, int64_t value) { SetValue(fieldIndex, SDO_IntText(value)); }

void TSClass_Record::SetValueDate(int fieldIndex, double value) {
  // Writes 0 as an empty field, matching GetValueDateDisplay, which shows 0 as no date.
  SetValue(fieldIndex, value == 0 ? String() : Ext_Str::DateToDMYStr(value));
}

void TSClass_Record::SetValueTime(int fieldIndex, double value) { SetValue(fieldIndex, Ext_Str::TimeToHMStr(value)); }

void TSClass_Record::SetValueTimeStamp(int fieldIndex, double value) {
  String s = Ext_Str::DateTimeToDMYStr(value);
  // DD.MM.YYYY hh:mm:ss without milliseconds
  if (s.size() > 19) s.resize(19);
  SetValue(fieldIndex, s);
}

void TSClass_Record::SetValueTimeStamp(int dateFieldIndex, int timeFieldIndex, double value) {
  // The day is the whole part towards zero: before 30.12.1899 the time of
  // day lies below the day's value, not above it.
  double day = std::trunc(value);
  SetValueDate(dateFieldIndex, day);
  // 45000.25 fills the date field with day 45000 and the time field with a quarter of a day,
  // 06:00. A value without a fraction clears the time field, so that no old time remains beside
  // the new date.
  if (value != day)
    SetValueTime(timeFieldIndex, value);
  else
    SetValue(timeFieldIndex, String());
}

bool TSClass_Record::SetValueJoinedByFieldNameFromControl(StringView fieldName, const String& value,
                                                          TSClass_IDList& updateFields) {
  bool changed = false;
  // Writes a single field and does the bookkeeping for it: a missing field or unchanged text is
  // skipped, otherwise the record is marked as updated and the index is noted once in
  // updateFields.
  auto put = [&](int idx, const String& text) {
    if (idx < 0 || GetValue(idx) == text) return;
    SetValue(idx, text);
    SetRecordState(TRecordState::trst_update);
    updateFields.AddNotExistingID(uint32_t(idx));
    changed = true;
  };
  if (fieldName.empty() || fieldName.back() != u'1') {
    put(FindFieldIndex(fieldName), value);
    return changed;
  }
  String base(fieldName.substr(0, fieldName.size() - 1));
  size_t pos = 0;
  for (char16_t c = u'1'; c <= u'9'; ++c) {
    String name = base + c;
    int idx = FindFieldIndex(name);
    // A number missing from the structure is passed over without using up text, so the next
    // existing field continues where the last one ended.
    if (idx < 0) continue;
    TSClass_FieldDef* fd = HasFieldDef(idx);
    size_t len = fd ? fd->Field_Len() : 0;
    // Cuts the text by field length: 100 characters over fields of 40 become 40, 40 and 20. Once
    // the text is used up, the remaining fields get empty text, which clears what a longer earlier
    // text left there.
    String part = pos < value.size() ? value.substr(pos, len) : String();
    pos += part.size();
    put(idx, part);
  }
  return changed;
}

// --- value extensions ---

TMEMClass_MesValueExtension* TSClass_Record::GetValueExtRead(int fieldIndex) const {
  if (fieldIndex < 0) return nullptr;
  const TMEMClass_RecordValue* v = FMEMValues->GetRecordValue(fieldIndex);
  return v ? v->MesValExt.get() : nullptr;
}

TMEMClass_MesValueExtension* TSClass_Record::GetValueExtWrite(int fieldIndex) {
  if (fieldIndex < 0) return nullptr;
  TMEMClass_RecordValue* v = FMEMValues->GetRecordValue(fieldIndex);
  // An extension is created only for a field that already has a value. For an empty field the
  // result is null, so set the value first and test the pointer.
  return v ? v->MesValueExtensionNeed() : nullptr;
}

void TSClass_Record::ValueExtClear(int fieldIndex) {
  if (fieldIndex < 0) return;
  if (TMEMClass_RecordValue* v = FMEMValues->GetRecordValue(fieldIndex)) v->MesValueExtensionClear();
}

// --- field lookups ---

TSClass_TableStructure* TSClass_Record::GetTableStructure() const {
  TSClass_Table* t = ParentTable();
  return t ? t->TableStructure() : nullptr;
}

int TSClass_Record::FindFieldIndex(StringView fieldName) const {
  TSClass_TableStructure* s = GetTableStructure();
  return s ? s->FieldDefs()->FindFieldIndex(fieldName) : -1;
}

TSClass_FieldDef* TSClass_Record::FindFieldDef(StringView fieldName) const {
  TSClass_TableStructure* s = GetTableStructure();
  return s ? s->FieldDefs()->FindFieldDef(fieldName) : nullptr;
}

TSClass_FieldDef* TSClass_Record::HasFieldDef(int fieldIndex) const {
  TSClass_TableStructure* s = GetTableStructure();
  // The bounds test matters because live values may carry an index that the current structure does
  // not have.
  if (!s || fieldIndex < 0 || fieldIndex >= s->FieldDefs()->Count()) return nullptr;
  return s->FieldDefs()->Field(fieldIndex);
}

// --- comparison and merging ---

bool TSClass_Record::CompareRecord(const TSClass_Record& aRecord, int fromValue, int toValue) const {
  // Both ends of the range are included, and the texts must match exactly. A missing value equals
  // an empty one, as both read as empty.
  for (int i = fromValue; i <= toValue; ++i)
    if (GetValue(i) != aRecord.GetValue(i)) return false;
  return true;
}

void TSClass_Record::Compare_GetDifferentFields(const TSClass_Record& aRecord,
                                                TStavixIntegerCollection& aDiffList) const {
  // Looks from this side only: a field filled just in aRecord is not reported, so a full
  // comparison needs a second call with the records exchanged. Unlike CompareRecord, SameText
  // ignores case.
  for (const TMEMClass_RecordValue* v : *FMEMValues) {
    const TMEMClass_RecordValue* o = aRecord.FMEMValues->GetRecordValue(v->FieldIndex);
    if (!o || !SameText(o->Value, v->Value)) aDiffList.Add(v->FieldIndex);
  }
}

void TSClass_Record::AddValues(const TSClass_Record& aRecord, int sourceCount, int startIndex, bool copyExtMesData) {
  for (int i = 0; i < sourceCount; ++i) {
    // With startIndex 5 the source fields 0 to 2 land in 5 to 7. An empty source field clears its
    // destination, since SetValue removes the entry for empty text.
    SetValue(startIndex + i, aRecord.GetValue(i));
    if (!copyExtMesData) continue;
    const TMEMClass_MesValueExtension* ext = aRecord.GetValueExtRead(i);
    TMEMClass_RecordValue* v = FMEMValues->GetRecordValue(startIndex + i);
    // The destination keeps its own extension when the source has none.
    if (ext && v) v->MesValExt = CopyExtension(ext);
  }
}

void TSClass_Record::AddValuesByName(const TSClass_Record& source, const TSClass_FieldDefs& sourceFields) {
  TSClass_TableStructure* s = GetTableStructure();
  if (!s) return;
  TSClass_FieldDefs* own = s->FieldDefs();
  for (int i = 0; i < own->Count(); ++i) {
    int si = sourceFields.FindFieldIndex(own->Field(i)->Field_Name());
    // Fields are matched by name because the two structures may order them differently. A field
    // that the source structure lacks keeps its value; one that it has but that is empty there is
    // cleared. Extensions are not copied.
    if (si >= 0) SetValue(i, source.GetValue(si));
  }
}

void TSClass_Record::CopyValue(const TSClass_Record& sourceRecord, int sourceIndex, int destinationIndex) {
  if (destinationIndex < 0) return;
  const TMEMClass_RecordValue* s = sourceIndex >= 0 ? sourceRecord.FMEMValues->GetRecordValue(sourceIndex) : nullptr;
  // A missing or empty source clears the destination, so that no old value survives the copy.
  if (!s || s->Value.empty()) {
    SetValue(destinationIndex, String());
    return;
  }
  // This may append to the list that s came from when both records are the same. The pointer s
  // stays usable, because the list holds pointers and the value objects themselves do not move.
  TMEMClass_RecordValue* d = FMEMValues->RecordValueNeeded(destinationIndex);
  d->Value = s->Value;
  if (s->MesValExt) d->MesValExt = CopyExtension(s->MesValExt.get());
}

bool TSClass_Record::CanCombineRecord(const TSClass_Record& combineRecord, int startField) const {
  for (const TMEMClass_RecordValue* v : *combineRecord.FMEMValues) {
    if (v->FieldIndex < startField) continue;
    String own = GetValue(v->FieldIndex);
    // An empty field on this side is no conflict: empty against B can be combined, A against B
    // cannot.
    if (!own.empty() && own != v->Value) return false;
  }
  return true;
}

void TSClass_Record::CombineRecord(const TSClass_Record& combineRecord, int startField) {
  // Only gaps are filled, so own values win even without a prior CanCombineRecord. The text alone
  // is taken over, not the extension.
  for (const TMEMClass_RecordValue* v : *combineRecord.FMEMValues)
    if (v->FieldIndex >= startField && GetValueEmpty(v->FieldIndex)) SetValue(v->FieldIndex, v->Value);
}

bool TSClass_Record::HasValueForFieldList(const std::vector<String>& fieldList) const {
  for (const String& f : fieldList) {
    int i = FindFieldIndex(f);
    if (i >= 0 && !GetValueEmpty(i)) return true;
  }
  return false;
}

bool TSClass_Record::FieldsContains(StringView searchString, const TSClass_IDList& fieldList) const {
  // Both sides are raised to upper case, so the search ignores case.
  String needle = Ext_Str::UpperCaseLocale(searchString);
  for (int i = 0; i < fieldList.Count(); ++i) {
    String v = Ext_Str::UpperCaseLocale(GetValue(int(fieldList.GetID(i))));
    if (v.find(needle) != String::npos) return true;
  }
  return false;
}

// --- database layer ---

void TSClass_Record::AssignToDFRecord(TSDO_DF_DataRecord& destination) const {
  destination.Data.clear();
  destination.Data.reserve(size_t(FMEMValues->Count()));
  // Just index and text go across; the extensions and the record id are not part of this copy.
  for (const TMEMClass_RecordValue* v : *FMEMValues) destination.Data.push_back({v->FieldIndex, v->Value});
}

void TSClass_Record::AssignFromDFRecord(const TSDO_DF_DataRecord& source) {
  // The old content has to go first, because AddValue appends without replacing.
  Clear();
  RecordID = source.RecID;
  for (const TSDO_DF_ColEntry& e : source.Data) AddValue(e.Idx, e.HDat);
}

void TSClass_Record::AssignFromDFRecordOffset(const TSDO_DF_DataRecord& source, int sourceStart,
                                              int destinationOffset) {
  Clear();
  RecordID = source.RecID;
  // With a start of 3 and an offset of -3, column 3 becomes field 0 and column 5 becomes field 2,
  // while columns below 3 are left out. A target below 0 is dropped by AddValue.
  for (const TSDO_DF_ColEntry& e : source.Data)
    if (e.Idx >= sourceStart) AddValue(e.Idx + destinationOffset, e.HDat);
}

TSDO_DF_DataRecord* TSClass_Record::AddDFRecord(TSDO_DF_ExecuteCommand& executeCommand) const {
  TSDO_DF_DataRecord* r = executeCommand.AppendRecord();
  r->RecID = 0;
  // values the command gives every record (a location insert's ids) stay
  const size_t preset = r->Data.size();
  r->Data.reserve(preset + size_t(FMEMValues->Count()));
  for (const TMEMClass_RecordValue* v : *FMEMValues) {
    bool held = false;
    // Only the entries present before the loop are searched. Where the command has already filled
    // a field, its value wins over the one in this record.
    for (size_t k = 0; k < preset && !held; ++k) held = r->Data[k].Idx == v->FieldIndex;
    if (!held) r->Data.push_back({v->FieldIndex, v->Value});
  }
  return r;
}

// --- keys and display names ---

void TSClass_Record::GetValuesByCompareDefaults(const TSClass_TableStructure* aStruc, TCombineMethod aMeth,
                                                std::vector<String>& aList) const {
  if (!aStruc) return;
  int type = aStruc->Description()->Tab_Type();
  for (const TCompareDefault& d : kCompareDefaults) {
    if (d.Type != type) continue;
    Ext_Str::StringList names;
    Ext_Str::SplitByChar(aMeth == TCombineMethod::trec_comb_ID ? d.CompareFields : d.DisplayFields, u',', names,
                         false, true);
    // A field missing from the structure is left out, so the list can be shorter than the row; a
    // field that exists but is empty still adds an empty string. GenerateDisplayName has to cope
    // with both.
    for (const String& n : names) {
      int i = aStruc->FieldDefs()->FindFieldIndex(n);
      if (i >= 0) aList.push_back(GetValue(i));
    }
    return;
  }
}

bool TSClass_Record::CollectionCompareItemID(String& id) const {
  std::vector<String> values;
  GetValuesByCompareDefaults(GetTableStructure(), TCombineMethod::trec_comb_ID, values);
  id.clear();
  // The values are joined in table order without a separator: a type 4 record with BLBEG 1.5 and
  // BLEND 2.0 gets 1.52.0. The result is true even when no value was found.
  for (const String& v : values) id += v;
  return true;
}

String TSClass_Record::GenerateDisplayName(int aTabType, const std::vector<String>& v) {
  // Guards against the short lists described above: a position past the end reads as empty.
  auto at = [&](size_t i) { return i < v.size() ? v[i] : String(); };
  switch (aTabType) {
    case 1: {
      String r = at(0);
      // The long form needs all four values, for example B1 - Well (x:10 | y:20). If one of the
      // fields is missing from the structure, just the first value is shown.
      if (v.size() >= 4) r += Format(u" - %s (x:%s | y:%s)", {v[1], v[2], v[3]});
      return r;
    }
    case 2:
    case 19:
      return GetMessage(2791) + u": " + at(0);
    case 4: case 5: case 6: case 7: case 8: case 9: case 15:
      // Type 4 also delivers BLWIDE as a third value, which does not appear in the name.
      return v.size() < 2 ? String() : Format(u"%s - %s", {v[0], v[1]});
    case 11:
      return Format(u"%s : %s", {at(0), at(1)});
    case 18: {
      int32_t n;
      // The stored number is raised by one for display, so 0 is shown as 1. Widening to 64 bits
      // first keeps the addition from overflowing at the largest 32-bit value.
      if (Ext_Str::TryTextToInt(at(0), n)) return GetMessageFmt(10110, {SDO_IntText(int64_t(n) + 1)});
      return GetMessage(3957);
    }
    default:
      return at(0);
  }
}

String TSClass_Record::GetUserClassName() const {
  std::vector<String> values;
  TSClass_TableStructure* s = GetTableStructure();
  GetValuesByCompareDefaults(s, TCombineMethod::trec_comb_Display, values);
  // The structure cannot be null here: without one, GetValuesByCompareDefaults returns before
  // adding anything.
  if (!values.empty()) return GenerateDisplayName(s->Description()->Tab_Type(), values);
  // Without key fields the name depends on the kind of class data attached to the record, and
  // without class data it is empty.
  TS_Stavix* cd = RecordClassData();
  if (!cd) return String();
  String r;
  if (cd->Is<TSClass_Table>()) {
    TSClass_Table* own = ParentTable();
    if (own) r = own->TableStructure()->Description()->DisplayNameCLDefault();
  }
  // The classes are matched by name, so their headers are not needed here, and objects of derived
  // classes match too.
  for (const char16_t* n : {u"TSClass_UGL_ObjectGroundDescription", u"TSClass_TolvanO_GroundMass",
                            u"TSClass_TolvanO_Foundation", u"TSClass_TolvanO_AnalyseExecute",
                            u"TSClass_DynamicMeasurementData"})
    if (ClassNamed(cd, n)) r = u"TolvanObject";
  if (ClassNamed(cd, u"TSClass_EGIS_Geometry")) r = u"Geometrie";
  return r;
}

void TSClass_Record::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TS_Stavix* cd = RecordClassData();
  if (!cd) return;
  // A single table becomes one child node, while a collection of tables gives one node per table
  // and none for the collection itself. Other class data adds no nodes.
  if (cd->Is<TSClass_Table>()) {
    TreeViewUI_AddChildClass(cd);
  } else if (auto* tables = cd->As<TSClass_Tables>()) {
    for (int i = 0; i < tables->Count(); ++i) TreeViewUI_AddChildClass(tables->Table(i));
  }
}

int32_t TSClass_Record::GetClassImageIndex() const {
  TS_Stavix* cd = RecordClassData();
  // The condition covers both tests, so a record without class data gets 506 as well.
  return cd && cd->Is<TSClass_Table>() ? 129 : 506;
}

}  // namespace stavix
