/*
 * Keeps rows, table definitions and commands in memory and turns numbers and dates into the texts
 * those rows hold. A typed setter formats its value and ends in SetStringValue, which keeps one
 * entry per field number; a typed getter finds the text and parses it back, with zero for a
 * missing entry. SetStringValue stores no empty text, so setting an empty value and removing the
 * field are the same thing. The Add methods leave ownership with their container and return a
 * plain pointer for the caller to fill in.
 */
#include "database/SDO_CORE_Records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"

namespace stavix {

// The text, integer, float, date and blob groups do not overlap. ftBoolean and ftUnknown belong to
// none of them, so code that branches on the groups needs a case for the rest.
bool SDO_IsTextFieldType(TSDO_FieldType t) {
  using F = TSDO_FieldType;
  return t == F::ftString || t == F::ftMemo || t == F::ftFmtMemo || t == F::ftFixedChar || t == F::ftWideString ||
         t == F::ftOraClob || t == F::ftFixedWideChar || t == F::ftWideMemo;
}
bool SDO_IsIntegerFieldType(TSDO_FieldType t) {
  using F = TSDO_FieldType;
  return t == F::ftSmallint || t == F::ftInteger || t == F::ftWord || t == F::ftAutoInc || t == F::ftLargeint ||
         t == F::ftLongWord || t == F::ftShortint;
}
bool SDO_IsFloatFieldType(TSDO_FieldType t) {
  using F = TSDO_FieldType;
  return t == F::ftFloat || t == F::ftCurrency || t == F::ftBCD || t == F::ftFMTBcd;
}
bool SDO_IsNumericFieldType(TSDO_FieldType t) { return SDO_IsIntegerFieldType(t) || SDO_IsFloatFieldType(t); }
bool SDO_IsDateFieldType(TSDO_FieldType t) {
  using F = TSDO_FieldType;
  return t == F::ftDate || t == F::ftTime || t == F::ftDateTime || t == F::ftTimeStamp;
}
// Memo and CLOB types are left out, as they count as text.
bool SDO_IsBlobFieldType(TSDO_FieldType t) {
  using F = TSDO_FieldType;
  return t == F::ftBlob || t == F::ftGraphic || t == F::ftBytes || t == F::ftVarBytes;
}

void SDO_AssignIntText(String& out, int64_t v) {
  // digits from the end of a small buffer, written straight as UTF-16
  char16_t buf[24];
  char16_t* end = buf + 24;
  char16_t* p = end;
  // Negated as unsigned, because the smallest int64_t has no positive counterpart and negating it
  // as signed would overflow.
  uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  // The test stands at the end so that 0 still yields one digit.
  do {
    *--p = char16_t(u'0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = u'-';
  out.assign(p, end);
}

String SDO_IntText(int64_t v) {
  String out;
  SDO_AssignIntText(out, v);
  return out;
}

void SDO_AssignRealText(String& out, double v) {
  // Infinity and NaN become an empty text, which a record treats as no value.
  if (!std::isfinite(v)) {
    out.clear();
    return;
  }
  // Whole numbers below 1e15 convert to int64_t exactly and get no decimal point: 3.0 gives "3",
  // and -0.0 gives "0".
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    SDO_AssignIntText(out, int64_t(v));
    return;
  }
  // 15 significant digits; the rare exponent form is written out in full
  char buf[40];
  // The 15 digits hide binary rounding: 0.1 + 0.2 gives "0.3". Small values such as 0.00001 come
  // out with an exponent and take the branch below.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  for (const char* q = buf; q != r.ptr; ++q)
    if (*q == 'e') {
      out = Ext_Str::ExpandExponent(Ext_Str::FloatToDotStr(v));
      return;
    }
  out.assign(buf, r.ptr);
}

String SDO_RealText(double v) {
  String out;
  SDO_AssignRealText(out, v);
  return out;
}

// An invalid text and a real zero look the same to the caller. Each comma becomes a point, so
// thousands separators are not supported.
double SDO_TextToReal(StringView text) {
  String t(text);
  std::replace(t.begin(), t.end(), u',', u'.');
  bool ok = false;
  double v = Ext_Str::TextToFloatCheck(t, ok);
  return ok ? v : 0.0;
}

// Takes blanks around the number and one sign, but none between sign and digits. On false, value
// is left untouched.
bool SDO_TextToInt64(StringView text, int64_t& value) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  if (b == e) return false;
  bool neg = false;
  if (text[b] == u'-' || text[b] == u'+') {
    neg = text[b] == u'-';
    ++b;
  }
  if (b == e) return false;
  uint64_t acc = 0;
  for (size_t i = b; i < e; ++i) {
    char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    // Checked before the multiplication, so that acc * 10 + 9 still fits into 64 bits.
    if (acc > (UINT64_MAX - 9) / 10) return false;
    acc = acc * 10 + uint64_t(c - u'0');
  }
  // The negative side reaches one further: "-9223372036854775808" is accepted, the same digits
  // without the sign are not.
  if (acc > uint64_t(INT64_MAX) + (neg ? 1 : 0)) return false;
  value = neg ? int64_t(0 - acc) : int64_t(acc);
  return true;
}

// ---------------------------------------------------------------- records

int TSDO_DF_DataRecord::GetIdxOfIdx(int32_t idx) const {
  // Returns the position in Data, not a field number; that position shifts when an earlier entry
  // is erased.
  for (size_t i = 0; i < Data.size(); ++i)
    if (Data[i].Idx == idx) return int(i);
  return -1;
}

// The explicit copy is an rvalue and so selects the moving overload; passing value itself would
// call this one again without end.
void TSDO_DF_DataRecord::SetStringValue(int32_t fieldNr, const String& value) { SetStringValue(fieldNr, String(value)); }

void TSDO_DF_DataRecord::SetStringValue(int32_t fieldNr, String&& value) {
  // Field number -1 means no field, so writing to it does nothing.
  if (fieldNr == -1) return;
  int i = GetIdxOfIdx(fieldNr);
  if (value.empty()) {
    if (i >= 0) Data.erase(Data.begin() + i);
    return;
  }
  if (i >= 0)
    Data[size_t(i)].HDat = std::move(value);
  else
    Data.push_back({fieldNr, std::move(value)});
}

// The pointer leads into Data and holds only until the record is changed, as adding or erasing an
// entry can move the texts.
const String* TSDO_DF_DataRecord::FindValue(int32_t fieldNr) const {
  for (const auto& e : Data)
    if (e.Idx == fieldNr) return &e.HDat;
  return nullptr;
}

String TSDO_DF_DataRecord::GetStringValue(int32_t fieldNr) const {
  if (fieldNr == -1) return String();
  const String* v = FindValue(fieldNr);
  return v ? *v : String();
}

void TSDO_DF_DataRecord::SetIntValue(int32_t fieldNr, int64_t value) { SetStringValue(fieldNr, SDO_IntText(value)); }

int32_t TSDO_DF_DataRecord::GetIntValue(int32_t fieldNr) const {
  int64_t v = 0;
  const String* s = FindValue(fieldNr);
  // SetIntValue stores 64 bits but this reads 32: 3000000000 stays in the record as text and is
  // returned here as 0.
  if (!s || !SDO_TextToInt64(*s, v) || v < INT32_MIN || v > INT32_MAX) return 0;
  return int32_t(v);
}

// Trims blanks itself and, unlike SDO_TextToReal, passes commas on unchanged.
double TSDO_DF_DataRecord::GetRealValue(int32_t fieldNr) const {
  const String* s = FindValue(fieldNr);
  if (!s) return 0.0;
  String t = *s;
  while (!t.empty() && t.back() == u' ') t.pop_back();
  size_t b = t.find_first_not_of(u' ');
  if (b == String::npos) return 0.0;
  bool ok = false;
  double v = Ext_Str::TextToFloatCheck(StringView(t).substr(b), ok);
  return ok ? v : 0.0;
}

void TSDO_DF_DataRecord::SetDateValue(int32_t fieldNr, double date) {
  // Date 0 stands for no date and removes the entry; GetDateValue gives 0.0 for a missing one, so
  // the two agree.
  SetStringValue(fieldNr, date == 0 ? String() : Ext_Str::DateToDMYStr(date));
}
double TSDO_DF_DataRecord::GetDateValue(int32_t fieldNr) const {
  const String* s = FindValue(fieldNr);
  return s ? Ext_Str::DMYStrToDate(*s) : 0.0;
}
void TSDO_DF_DataRecord::SetTimeStamp(int32_t fieldNr, double dt) {
  SetStringValue(fieldNr, dt == 0 ? String() : Ext_Str::DateTimeToDMYStr(dt));
}
double TSDO_DF_DataRecord::GetTimeStamp(int32_t fieldNr) const {
  const String* s = FindValue(fieldNr);
  if (!s) return 0.0;
  // A text that raises EConvertError counts as no time stamp; other exceptions pass through.
  try {
    return Ext_Str::DMYStrToDateTime(*s);
  } catch (const EConvertError&) {
    return 0.0;
  }
}

void TSDO_DF_DataRecord::Assign(const TSDO_DF_DataRecord& source) {
  RecID = source.RecID;
  Data = source.Data;
}

// Each record has its own heap object, so the returned pointer stays valid while Items grows,
// until the record is removed.
TSDO_DF_DataRecord* TSDO_DF_DataRecords::Add() {
  Items.push_back(std::make_unique<TSDO_DF_DataRecord>());
  return Items.back().get();
}

// The source has to be another object, since the own rows are cleared before the source's are
// read.
void TSDO_DF_DataRecords::Assign(const TSDO_DF_DataRecords& source) {
  Items.clear();
  Items.reserve(source.Items.size());
  for (const auto& r : source.Items) Add()->Assign(*r);
}

// ---------------------------------------------------------------- table definitions

TSDO_DF_FldEntry* TSDO_DF_TabDef::Add(const String& name, TStavixFieldType type, uint16_t len, int32_t opt) {
  // The position in Items is the field number that ByIndex looks up, so the order of the Add calls
  // matters.
  Items.push_back(std::make_unique<TSDO_DF_FldEntry>(name, type, len, opt));
  return Items.back().get();
}

TSDO_DF_FldEntry* TSDO_DF_TabDef::FindField(StringView name) const {
  for (const auto& f : Items)
    if (SameText(f->FldName, name)) return f.get();
  return nullptr;
}

String TSDO_DF_TabDef::GetDataSourceFieldList() const {
  String out;
  for (const auto& f : Items) {
    // -1 marks a field without a physical column, which the list leaves out.
    if (f->PhysIndex == -1) continue;
    if (!out.empty()) out += u';';
    out += f->FldName;
  }
  return out;
}

// Copies the entries themselves, physical types and positions included, so later changes to the
// source do not show here.
void TSDO_DF_TabDef::Assign(const TSDO_DF_TabDef& source) {
  Items.clear();
  for (const auto& f : source.Items) Items.push_back(std::make_unique<TSDO_DF_FldEntry>(*f));
}

String TSDO_DF_SQLCmd::SQLCmdText() const {
  String t = SQLCmd;
  for (auto& c : t)
    if (c == u'\r' || c == u'\n') c = u' ';
  return t;
}

// ---------------------------------------------------------------- command sets

TSDO_DF_ReadCommand* TSDO_DF_ReadCommandSet::Add() {
  CommandSet.push_back(std::make_unique<TSDO_DF_ReadCommand>());
  return CommandSet.back().get();
}

void TSDO_DF_ReadCommandSet::GetStrings(int readCmdID, int32_t fldID, std::vector<String>& list) const {
  list.clear();
  // An unknown command number, negative ones included, raises std::out_of_range from at().
  for (const auto& r : CommandSet.at(size_t(readCmdID))->DataRecords.Items) {
    const String* v = r->FindValue(fldID);
    if (v && !v->empty()) list.push_back(*v);
  }
}

void TSDO_DF_ReadCommandSet::CheckUniqueEntries(int readCmdID, int32_t fldID, const String& tblName,
                                                const String& fldName) const {
  std::vector<String> values;
  GetStrings(readCmdID, fldID, values);
  std::set<String> unique(values.begin(), values.end());
  // Compares the distinct non-empty values with the number of all records, so an empty value fails
  // like a duplicate: "A", "B" and an empty one give 2 against 3.
  if (unique.size() != CommandSet.at(size_t(readCmdID))->DataRecords.Items.size())
    throw EStavixError::CreateResFmt(1904, {tblName, fldName});
}

// Compares both sets of values and stops at the first difference in sort order: {A, B} against {B,
// C} returns 1 with "A", and "C" is not reported. The result 2 means the first set lacks a value
// of the second; 0 means equal sets. Duplicates and empty values do not count.
int TSDO_DF_ReadCommandSet::TestRelation(int readCmdID1, int32_t fldID1, int readCmdID2, int32_t fldID2,
                                         String& errorEntry) const {
  std::vector<String> v1, v2;
  GetStrings(readCmdID1, fldID1, v1);
  GetStrings(readCmdID2, fldID2, v2);
  std::set<String> s1(v1.begin(), v1.end()), s2(v2.begin(), v2.end());
  for (const auto& v : s1)
    if (!s2.count(v)) {
      errorEntry = v;
      return 1;
    }
  for (const auto& v : s2)
    if (!s1.count(v)) {
      errorEntry = v;
      return 2;
    }
  errorEntry.clear();
  return 0;
}

TSDO_DF_DDLCommand* TSDO_DF_DDLCommandSet::Add(TDDLAction action, const String& tableName) {
  // The new command starts with ctopt_RaiseException set; a caller that wants no exception has to
  // exclude it.
  CommandSet.push_back(std::make_unique<TSDO_DF_DDLCommand>());
  CommandSet.back()->DDLAction = action;
  CommandSet.back()->TableName = tableName;
  return CommandSet.back().get();
}

TSDO_DF_ExecuteCommand* TSDO_DF_ExecuteCommandSet::Add(const String& sql) {
  CommandSet.push_back(std::make_unique<TSDO_DF_ExecuteCommand>());
  CommandSet.back()->SQLCmd.SQLCmd = sql;
  return CommandSet.back().get();
}

}  // namespace stavix
