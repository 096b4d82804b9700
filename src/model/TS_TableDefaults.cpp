// Default values of new records and the editor's view of table contents:
// stored values shown in edit controls and read back, grid columns, which
// fields may be edited, values that follow a changed field, and new sample
// test numbers.
#include <array>
#include <cmath>

#include "core/Ext_Str.h"
#include "core/TS_Collections.h"
#include "model/ModelServices.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableEditing.h"

namespace stavix {

const TSClass_FieldValidate& FieldValidateOf(const TSClass_FieldDef& fd) {
  if (const TSClass_FieldValidate* v = fd.ValidateOptions()) return *v;
  // created once, never changed afterwards
  static const StavixPtr<TSClass_FieldValidate> none = TS_Stavix::CreateRoot<TSClass_FieldValidate>();
  return *none;
}

namespace {

using Ext_Str::TLocaleSettings;

String ModelDefaultLong(const String& descriptor, const String& code, bool caseSensitive) {
  auto& h = ModelServices().DictionaryDefaultLong;
  return h ? h(descriptor, code, caseSensitive) : String();
}

String ModelInputLong(const String& descriptor, const String& code) {
  auto& h = ModelServices().DictionaryInputLong;
  return h ? h(descriptor, code) : String();
}

String ModelCodeByDefaultLong(const String& descriptor, const String& longText) {
  auto& h = ModelServices().DictionaryCodeByDefaultLong;
  return h ? h(descriptor, longText) : String();
}

bool IsTable(const TSClass_Table& t, StringView name) { return SameText(t.Descriptor(), name); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A number text in exponent form ("1.5E-3") in fixed form ("0.0015"), made
// by moving the decimal point through the digits, so nothing is rounded.
// Texts without an exponent, and texts that are no such number, come back
// unchanged.
String FixedFromExponent(const String& text) {
  const String t = Ext_Str::Trim(text);
  const size_t e = t.find_first_of(u"eE");
  if (e == String::npos) return text;
  size_t i = 0;
  String sign;
  if (i < e && (t[i] == u'-' || t[i] == u'+')) {
    if (t[i] == u'-') sign = u"-";
    ++i;
  }
  String digits;
  long point = -1;  // digits before the decimal point
  for (; i < e; ++i) {
    if (IsDigit(t[i])) {
      digits += t[i];
    } else if (t[i] == u'.' && point < 0) {
      point = long(digits.size());
    } else {
      return text;
    }
  }
  if (digits.empty()) return text;
  if (point < 0) point = long(digits.size());
  size_t j = e + 1;
  bool negative = false;
  if (j < t.size() && (t[j] == u'-' || t[j] == u'+')) negative = t[j++] == u'-';
  // a double has no more than 3 exponent digits
  if (j >= t.size() || t.size() - j > 4) return text;
  long exponent = 0;
  for (; j < t.size(); ++j) {
    if (!IsDigit(t[j])) return text;
    exponent = exponent * 10 + (t[j] - u'0');
  }
  point += negative ? -exponent : exponent;
  String whole, fraction;
  if (point <= 0) {
    fraction = String(size_t(-point), u'0') + digits;
  } else if (size_t(point) >= digits.size()) {
    whole = digits + String(size_t(point) - digits.size(), u'0');
  } else {
    whole = digits.substr(0, size_t(point));
    fraction = digits.substr(size_t(point));
  }
  size_t lead = whole.find_first_not_of(u'0');
  whole = lead == String::npos ? String(u"0") : whole.substr(lead);
  return sign + whole + (fraction.empty() ? String() : u"." + fraction);
}

// A number text with at least `decimals` decimals: shorter ones are padded,
// longer ones stay. A value in exponent form counts the decimals of its
// value and is padded in fixed form ("1.5E-3" with 6 decimals gives
// "0.001500"); padding its text would change the exponent. A leading '<'
// or '>' is kept; other texts stay.
String PadDecimals(const String& value, int decimals) {
  String sign, rest = value;
  if (!rest.empty() && (rest[0] == u'<' || rest[0] == u'>')) {
    sign = rest.substr(0, 1);
    rest = rest.substr(1);
  }
  bool ok;
  Ext_Str::TextToFloatCheck(rest, ok);
  if (!ok || decimals <= 0) return value;
  rest = FixedFromExponent(rest);
  size_t dot = rest.find(u'.');
  int have = dot == String::npos ? 0 : int(rest.size() - dot - 1);
  if (have > decimals) return value;
  if (dot == String::npos) rest += u'.';
  rest.append(size_t(decimals - have), u'0');
  return sign + rest;
}

// Splits off a leading '<' or '>' (a value beyond a bound); 0 when none.
char16_t TakeBoundMark(String& text) {
  if (text.empty() || (text[0] != u'<' && text[0] != u'>')) return 0;
  char16_t mark = text[0];
  text.erase(0, 1);
  return mark;
}

bool ValidNumber(const TSClass_Record& r, int field, double& v) {
  if (field < 0) return false;
  String s = r.GetValue(field);
  if (s.empty()) return false;
  bool ok;
  v = Ext_Str::TextToFloatCheck(s, ok);
  return ok;
}

// Dates of the editor. A stored date is "dd.mm.yyyy"; a shown date has the
// same parts in the configured order. The first day of the date count
// (30.12.1899, the date value 0) is a date like any other here, where the
// shared helpers read the value 0 as no date.

// The parts (day, month, year) of a stored date; false when it is no date.
bool StoredDateParts(StringView dmy, std::array<String, 3>& parts) {
  if (dmy.size() != 10 || dmy[2] != u'.' || dmy[5] != u'.') return false;
  int32_t d, m, y;
  double date;
  if (!Ext_Str::TryTextToInt(dmy.substr(0, 2), d) || !Ext_Str::TryTextToInt(dmy.substr(3, 2), m) ||
      !Ext_Str::TryTextToInt(dmy.substr(6, 4), y) || !Ext_Str::TryEncodeDate(y, m, d, date))
    return false;
  parts = {String(dmy.substr(0, 2)), String(dmy.substr(3, 2)), String(dmy.substr(6, 4))};
  return true;
}

// A stored date in the configured order; empty when it is no date.
String StoredDateToShown(StringView dmy, const TLocaleSettings& ls) {
  std::array<String, 3> parts;
  if (!StoredDateParts(dmy, parts)) return String();
  String r;
  for (int k = 0; k < 3; ++k) {
    if (k) r += ls.DateSeparator;
    r += parts[size_t(ls.DateOrder[size_t(k)])];
  }
  return r;
}

// A shown date in the configured order as a stored date; empty when it is
// no valid date.
String ShownDateToStored(StringView text, const TLocaleSettings& ls) {
  std::array<String, 3> parts;  // day, month, year
  size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    const int code = ls.DateOrder[size_t(k)];
    const size_t width = code == 2 ? 4 : 2;
    int32_t v;
    if (pos >= text.size() || !Ext_Str::TryTextToInt(text.substr(pos, width), v) || v < 0) return String();
    String digits = SDO_IntText(v);
    if (digits.size() > width) return String();
    parts[size_t(code)] = String(width - digits.size(), u'0') + digits;
    pos += width + 1;
  }
  String dmy = parts[0] + u"." + parts[1] + u"." + parts[2];
  return StoredDateParts(dmy, parts) ? dmy : String();
}

// Copies A to B when B exists and is empty and A is not empty.
bool CopyIfEmpty(TSClass_Record& r, int a, int b) {
  if (a < 0 || b < 0 || !r.GetValueEmpty(b) || r.GetValueEmpty(a)) return false;
  r.SetValue(b, r.GetValue(a));
  return true;
}

}  // namespace

// --- defaults ---

bool TSClass_Table::SetDefaultValues(TSClass_Record& destinationRecord) {
  TSClass_FieldDefs* fds = FieldDefs();
  TSClass_TableStructure* locReg = SystemStructures() ? SystemStructures()->GetSystemStructure(u"LOCREG") : nullptr;
  bool result = false;
  for (int i = 2; i < fds->Count(); ++i) {
    TSClass_FieldDef* fd = fds->Field(i);
    String def = fd->Field_Def();
    if (def.empty() || !destinationRecord.GetValueEmpty(i)) continue;
    String upper = Ext_Str::UpperCaseLocale(def);
    if (upper.find(u"$%NOW$") != String::npos) {
      String now = Ext_Str::FloatToDotStrFixed(8, Ext_Str::NowDateTime());
      String formula = def;
      for (size_t p; (p = Ext_Str::UpperCaseLocale(formula).find(u"$%NOW$")) != String::npos;)
        formula.replace(p, 6, now);
      double v;
      if (ModelFormulaValue(formula, v)) destinationRecord.SetValueDate(i, v);
    } else if (SameText(def, u"$%WSUSERNAME$")) {
      // The login name of the process the service runs as: it names the
      // service account, never the user of an HTTP request.
      destinationRecord.SetValue(i, Ext_Str::GetWindowsUserName());
    } else if (!SameText(def, u"$%ReadOnlyAfterCreate$")) {
      destinationRecord.SetValue(i, def);
    }
    if (locReg && locReg->FieldDefs()->HasField(fd->Field_Name())) result = true;
  }
  return result;
}

// --- shown values ---

String TSClass_Table::Edit_ContentToControl(const TSClass_Record& editRecord, int fieldIndex, bool toEditControl,
                                            const TLocaleSettings& ls) const {
  (void)toEditControl;
  String value = editRecord.GetValue(fieldIndex);
  TSClass_FieldDef* fd = fieldIndex >= 0 && fieldIndex < FieldDefs()->Count() ? FieldDefs()->Field(fieldIndex) : nullptr;
  if (value.empty() || !fd) return value;
  const TSClass_FieldValidate* vo = &FieldValidateOf(*fd);
  if (vo->ValidateJoinedMemoInput()) return editRecord.GetValueJoinedByFieldNameToControl(fd->Field_Name());
  // The dictionary's text, then the form of the field's type: a code the
  // dictionary does not know in a number field is shown as a number.
  switch (fd->GetDictionaryInputType()) {
    case TVAL_InpFldType::TVQK_Multi: {
      TFieldTranslateRequest rq;
      rq.Content = value;
      rq.DictionaryDesc = fd->Field_Dic();
      rq.TransOpts = TransOpt(to_AppendBlanks);
      value = ModelTranslateContent(rq);
      break;
    }
    case TVAL_InpFldType::TVQK_Single:
    case TVAL_InpFldType::TVQK_SingleNorm: {
      String l = ModelDefaultLong(fd->Field_Dic(), value, true);
      if (!l.empty()) value = l;
      break;
    }
    case TVAL_InpFldType::TVKK_NoEditC:
      // the long text of the code from the field's list (the code itself without one)
      value = vo->GetDictionaryLongString(value);
      break;
    default:
      break;
  }
  if (value.empty()) return value;
  String type = fd->Field_TypeC();
  // A stored text that is no date or time stamp is shown as stored.
  if (type == u"D") {
    // a date read with a time of day shows its date
    const bool withTime = value.size() > 10 && value[10] == u' ';
    String shown = StoredDateToShown(withTime ? StringView(value).substr(0, 10) : StringView(value), ls);
    return shown.empty() ? value : shown;
  }
  if (type == u"S") {
    String date = StoredDateToShown(StringView(value).substr(0, 10), ls);
    const StringView time = value.size() > 11 ? StringView(value).substr(11) : StringView();
    if (date.empty() || (value.size() > 10 && value[10] != u' ') || !Ext_Str::IsValidTimeText(time)) return value;
    return date + u" " + Ext_Str::FormatDateTime(ls.ShortTimeFormat, Ext_Str::HMSStrToTime(time), ls);
  }
  if (type != u"N") return value;
  if (vo->ValidateType() == TVAL_VType::VRealV) {
    if (fd->EditExponent()) {
      String sign;
      String rest = value;
      if (rest[0] == u'<' || rest[0] == u'>') {
        sign = rest.substr(0, 1);
        rest = rest.substr(1);
      }
      bool ok;
      double v = Ext_Str::TextToFloatCheck(rest, ok);
      return ok ? sign + Ext_Str::FloatToLocalStrExponent(v, ls) : value;
    }
    value = PadDecimals(value, vo->ValidateFloatMaxDec());
  } else if (vo->ValidateType() == TVAL_VType::VRangeV) {
    bool ok;
    double v = Ext_Str::TextToFloatCheck(value, ok);
    if (ok && v == std::trunc(v) && std::fabs(v) < 9.0e15) value = SDO_IntText(int64_t(v));
  }
  int32_t dec;
  if (Tab_Type() == 39 && !fd->Field_Fmt().empty() && Ext_Str::TryTextToInt(fd->Field_Fmt(), dec)) {
    bool ok;
    double v = Ext_Str::TextToFloatCheck(value, ok);
    if (ok) value = Ext_Str::FloatToDotStrFixed(dec, v);
  }
  return Ext_Str::ReplaceChar(value, u'.', ls.DecimalSeparator);
}

bool TSClass_Table::Edit_ContentFromControl(TSClass_Record& rec, int fieldIndex, const String& aEditContent,
                                            double aEditDateTime, TSClass_IDList* aUpdateFields,
                                            const TLocaleSettings& ls) {
  TSClass_FieldDef* fd = fieldIndex >= 0 && fieldIndex < FieldDefs()->Count() ? FieldDefs()->Field(fieldIndex) : nullptr;
  if (!fd) return false;
  const TSClass_FieldValidate* vo = &FieldValidateOf(*fd);
  TVAL_InpFldType inp = fd->GetDictionaryInputType();
  if (vo->ValidateFieldIsReadOnly() || inp == TVAL_InpFldType::TVQK_Multi) return false;
  auto changed = [&]() {
    rec.SetRecordState(TRecordState::trst_update);
    if (aUpdateFields) aUpdateFields->AddNotExistingID(uint32_t(fieldIndex));
    return true;
  };
  const String old = rec.GetValue(fieldIndex);
  TVAL_VType vt = vo->ValidateType();
  if (aEditDateTime > 0 &&
      (vt == TVAL_VType::VPxDate || vt == TVAL_VType::VPxDateTime || vt == TVAL_VType::VPxTime)) {
    String before = old;
    if (vt == TVAL_VType::VPxDate)
      rec.SetValueDate(fieldIndex, std::floor(aEditDateTime));
    else if (vt == TVAL_VType::VPxDateTime)
      rec.SetValueTimeStamp(fieldIndex, aEditDateTime);
    else
      rec.SetValueTime(fieldIndex, aEditDateTime);
    return rec.GetValue(fieldIndex) != before ? changed() : false;
  }
  String text = Ext_Str::TrimRight(aEditContent);
  if (vo->ValidateJoinedMemoInput()) {
    TSClass_IDList local;
    TSClass_IDList& upd = aUpdateFields ? *aUpdateFields : local;
    bool c = rec.SetValueJoinedByFieldNameFromControl(fd->Field_Name(), text, upd);
    if (c) upd.AddNotExistingID(uint32_t(fieldIndex));
    return c;
  }
  if (inp == TVAL_InpFldType::TVQK_Single || inp == TVAL_InpFldType::TVQK_SingleNorm) {
    String code = ModelCodeByDefaultLong(fd->Field_Dic(), text);
    if (!code.empty()) text = code;
  } else if (inp == TVAL_InpFldType::TVKK_NoEditC) {
    text = vo->GetDictionaryCodeString(text);
  }
  String type = fd->Field_TypeC();
  bool differs;
  if (type == u"D") {
    text = ShownDateToStored(text, ls);
    differs = text != old;
  } else if (type == u"N") {
    text = Ext_Str::ReplaceChar(text, ls.DecimalSeparator, u'.');
    if (text.empty() || old.empty()) {
      differs = text.empty() != old.empty();
    } else {
      // A value beyond a bound ("<0.5") compares by its mark and its number,
      // so its shown form ("<0,500") sent back unedited is no change.
      String a = text, b = old;
      const char16_t markA = TakeBoundMark(a), markB = TakeBoundMark(b);
      bool ok1, ok2;
      double x = Ext_Str::TextToFloatCheck(a, ok1), y = Ext_Str::TextToFloatCheck(b, ok2);
      differs = ok1 && ok2 ? markA != markB || x != y : text != old;
    }
  } else if (type == u"S") {
    // An invalid shown date is stored empty (an invalid date converts to an
    // empty text, which is no date either).
    if (!text.empty()) {
      String dmy = text.size() >= 10 ? ShownDateToStored(StringView(text).substr(0, 10), ls) : String();
      if (!dmy.empty()) {
        String time = text.size() > 11 ? Ext_Str::Trim(text.substr(11)) : String();
        text = time.empty() ? dmy : dmy + u" " + time;
      } else {
        text.clear();
      }
    }
    auto stamp = [](const String& s) {
      try {
        return s.empty() ? 0.0 : Ext_Str::DMYStrToDateTime(s);
      } catch (const std::exception&) {
        return -1.0;
      }
    };
    differs = stamp(text) != stamp(old) || (text.empty() != old.empty());
  } else {
    differs = text != old;
  }
  if (!differs) return false;
  rec.SetValue(fieldIndex, text);
  return changed();
}

// --- grid and edit rights ---

void TSClass_Table::EDIT_PrepareGridFields(TSClass_IDList& gridFields, int& fixedCols) const {
  if (gridFields.Count() == 0)
    for (int i = 0; i < FieldDefs()->Count(); ++i) gridFields.AddID(uint32_t(i));
  int last = FieldDefs()->GetLastFixedCol();
  if (last < 0 && Tab_Type() == 9) last = FieldDefs()->FindFieldIndex(u"INVZEND");
  int pos = last >= 0 ? gridFields.IndexOfID(uint32_t(last)) : -1;
  fixedCols = pos >= 0 ? pos + 1 : 0;
}

bool TSClass_Table::EDIT_CanEditField(int fieldIndex) const {
  if (TableStructure()->HasTableOption(4)) return false;
  if (fieldIndex < 0 || fieldIndex >= FieldDefs()->Count()) return false;
  return !FieldDefs()->Field(fieldIndex)->IsReadOnly();
}

// --- values that follow a changed field ---

void TSClass_Table::Edit_FieldContentChanged(TSClass_Record& r, int fieldIndex, TSClass_IDList& calculated,
                                             String& calculationMessage) {
  TSClass_FieldDefs* fds = FieldDefs();
  if (fieldIndex < 0 || fieldIndex >= fds->Count()) return;
  const String name = fds->Field(fieldIndex)->Field_Name();
  auto F = [&](StringView n) { return fds->FindFieldIndex(n); };
  auto is = [&](StringView n) { return SameText(name, n); };
  auto mark = [&](int f) { calculated.AddNotExistingID(uint32_t(f)); };
  auto copy = [&](StringView a, StringView b) {
    if (CopyIfEmpty(r, F(a), F(b))) mark(F(b));
  };
  auto put = [&](int f, const String& v) {
    if (f < 0) return;
    r.SetValue(f, v);
    mark(f);
  };
  double a, b, c;

  // table-specific rules
  if (IsTable(*this, u"SHSTDAGD") && (is(u"XCOORD") || is(u"YCOORD")) && F(u"DGK5") >= 0) {
    if (ValidNumber(r, F(u"XCOORD"), a) && ValidNumber(r, F(u"YCOORD"), b) && a != 0 && b != 0) {
      auto& h = ModelServices().MapSheetDGK5;
      String sheet = h ? h(a, b) : String();
      if (sheet.empty())
        calculationMessage = GetMessage(2272);
      else
        put(F(u"DGK5"), sheet);
    }
  }
  if (IsTable(*this, u"SHSTDAGD") && is(u"HFINHOEH")) copy(u"HFINHOEH", u"HFINGHOE");
  if (IsTable(*this, u"ABDBSEP3")) {
    static const char16_t* const kPairs[][2] = {
        {u"GEMEINDESL", u"GEMEINDE"}, {u"PROJEKTSL", u"PROJEKT"}, {u"AUFGEBSL", u"AUFGEB"}, {u"BFIRMASL", u"BFIRMA"}};
    for (auto& p : kPairs)
      if (is(p[0]) && fds->Field(fieldIndex)->IsDicField())
        put(F(p[1]), ModelDefaultLong(fds->Field(fieldIndex)->Field_Dic(), r.GetValue(fieldIndex), false));
  }
  if ((IsTable(*this, u"SHSTDAGD") || IsTable(*this, u"ABDBHLUG") || IsTable(*this, u"ADIVOVU")) && is(u"ZCOORDB"))
    copy(u"ZCOORDB", u"GHOEHE");
  if (IsTable(*this, u"DABOGEOA") && is(u"UID")) copy(u"UID", u"SUID");
  if (IsTable(*this, u"G1BORLOG") && F(u"WATERDEPTH") >= 0) {
    String method = r.GetValue(F(u"WDMETHOD"));
    if (is(u"WDMETHOD")) {
      put(F(u"WATERDEPTH"), method.empty() ? String() : r.GetValue(F(method)));
    } else if (!method.empty() && is(method) &&
               !(name.find(u"WLM") != String::npos && name.find(u"WLR") != String::npos)) {
      put(F(u"WATERDEPTH"), r.GetValue(fieldIndex));
    }
  }
  if (IsTable(*this, u"ZMBORLOG")) {
    if ((is(u"WLBEFPMP") || is(u"WADYNAM") || is(u"YIELD")) && ValidNumber(r, F(u"YIELD"), a) &&
        ValidNumber(r, F(u"WADYNAM"), b) && ValidNumber(r, F(u"WLBEFPMP"), c)) {
      // A drawdown of 0 has no specific capacity: the field stays empty.
      double q = a / (b - c);
      put(F(u"AQSPECCAP"), b - c != 0 && std::isfinite(q) ? Ext_Str::FloatToDotStrFixed(6, q) : String());
    }
    if ((is(u"AQUPPER") || is(u"AQLOWER")) && ValidNumber(r, F(u"AQUPPER"), a) && ValidNumber(r, F(u"AQLOWER"), b))
      put(F(u"AQTHICK"), Ext_Str::FloatToDotStrFixed(0, b - a));
  }

  // inventory depths
  if (Tab_Type() == 9) {
    const int zbeg = F(u"INVZBEG"), zend = F(u"INVZEND"), len = F(u"INVLENGTH");
    const int penetr = F(u"PENETR"), invpen = F(u"INVPEN");
    const bool g1 = IsTable(*this, u"G1SAMPLE");
    TSClass_FieldDef* depthFd = zbeg >= 0 ? fds->Field(zbeg) : nullptr;
    const bool imperial = depthFd && depthFd->UnitConversion() &&
                          depthFd->CurrentInputUnitSystem == TUnitType::tuc_imperial;
    const double factor = imperial ? 1.0 : 100.0;
    auto length = [&]() {
      if (len < 0 || !ValidNumber(r, zbeg, a) || !ValidNumber(r, zend, b) || b - a < 0) return;
      put(len, imperial ? Ext_Str::FloatToDotStrFixed(2, b - a)
                        : SDO_IntText(int64_t(std::nearbyint((b - a) * 100.0))));
    };
    auto pen = [&]() {
      if (invpen >= 0 && ValidNumber(r, zbeg, a) && ValidNumber(r, penetr, b))
        put(invpen, Ext_Str::FloatToDotStrFixed(2, a + b / factor));
    };
    if (is(u"INVZBEG")) {
      copy(u"INVZBEG", u"INVZEND");
      length();
      if (g1) pen();
    } else if (is(u"INVZEND")) {
      length();
    } else if (is(u"INVLENGTH")) {
      if (zend >= 0 && ValidNumber(r, zbeg, a) && ValidNumber(r, len, b))
        put(zend, Ext_Str::FloatToDotStrFixed(2, a + b / factor));
    } else if (is(u"TESTTYPE") && (g1 || IsTable(*this, u"G2SAMPLE"))) {
      String id = Edit_GetNewG1TestID(r);
      if (!id.empty()) put(F(u"INVNAME"), id);
    } else if (is(u"PENETR") && g1) {
      pen();
    } else if (is(u"INVPEN") && g1) {
      if (penetr >= 0 && ValidNumber(r, zbeg, a) && ValidNumber(r, invpen, b)) {
        r.SetValueReal(penetr, (b - a) * factor);
        mark(penetr);
      }
    }
  }

  // code types
  const int kind = Tab_Type();
  if (kind == 5 || kind == 6 || kind == 7) {
    int target = is(u"VFCODE") ? F(u"VFTYP") : is(u"ELCODE") ? F(u"ELTYP") : -1;
    String code = r.GetValue(fieldIndex);
    if (target >= 0 && !code.empty()) {
      TSClass_FieldDef* fd = fds->Field(fieldIndex);
      TVAL_InpFldType inp = fd->GetDictionaryInputType();
      String text;
      if (inp == TVAL_InpFldType::TVKK_NoEditK || inp == TVAL_InpFldType::TVKK_EditK)
        text = Ext_Str::TrimRight(code.substr(0, code.find(u'[')));
      else
        text = ModelInputLong(fd->Field_Dic(), code);
      if (!text.empty()) {
        int32_t maxLen = FieldValidateOf(*fds->Field(target)).ValidateMaxLength();
        if (maxLen > 0 && int32_t(text.size()) > maxLen) text.resize(size_t(maxLen));
        put(target, text);
        r.SetRecordState(TRecordState::trst_update);
      }
    }
  }
}

void TSClass_Table::Edit_AfterRecordDuplicate(TSClass_Record& editRecord) {
  int kind = Tab_Type();
  if (kind == 6 || kind == 9) editRecord.SetValue(FieldDefs()->FindFieldIndex(u"INVID"), String());
  if (kind == 17) editRecord.SetValue(FieldDefs()->FindFieldIndex(u"SMPID"), String());
}

void TSClass_Table::Edit_BeforeInsertRecord(const TSClass_Record* currentRecord) {
  if (!IsTable(*this, u"ASFKERN") || !currentRecord) return;
  TSClass_FieldDef* depth = FieldDefs()->FindFieldDef(u"DEPTH");
  TSClass_FieldDef* descr = FieldDefs()->FindFieldDef(u"DESCR");
  int to = TableStructure()->GetDepthToFldNr();
  if (depth) {
    double v = currentRecord->GetValueReal(to);
    depth->SetField_Def(Ext_Str::FloatToDotStrFixed(0, v + 1));
  }
  if (descr) descr->SetField_Def(u"KLF");
}

// --- sample test numbers ---

String TSClass_Table::Edit_GetNewG1TestID(const TSClass_Record& editRecord) const {
  const int type = FieldDefs()->FindFieldIndex(u"TESTTYPE"), name = FieldDefs()->FindFieldIndex(u"INVNAME");
  if (type < 0 || name < 0) return String();
  String dic = FieldDefs()->Field(type)->Field_Dic();
  String testType = editRecord.GetValue(type);
  if (dic.empty() || testType.empty()) return String();
  auto& h = ModelServices().DictionarySampleTypeNumber;
  int32_t group = h ? h(dic, testType) : -1;
  if (group == -1) return String();
  TStavixIntegerCollection used;
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* r = GetRecord(i);
    if (r == &editRecord || r->GetValueEmpty(type) || r->GetValueEmpty(name)) continue;
    if (!ModelDictionaryHasCodeType(dic, r->GetValue(type), group)) continue;
    int32_t n;
    if (Ext_Str::TryTextToInt(r->GetValue(name), n)) used.Add(n);
  }
  return SDO_IntText(used.GetFirstFreeValue());
}

bool TSClass_Table::Edit_FieldIsG1PENETR(const TSClass_FieldDef& fd) const {
  return IsTable(*this, u"G1SAMPLE") && fd.IsField(u"PENETR");
}
bool TSClass_Table::Edit_FieldIsG1INVPEN(const TSClass_FieldDef& fd) const {
  return IsTable(*this, u"G1SAMPLE") && fd.IsField(u"INVPEN");
}
bool TSClass_Table::Edit_FieldIsG1TestType(const TSClass_FieldDef& fd) const {
  return (IsTable(*this, u"G1SAMPLE") || IsTable(*this, u"G2SAMPLE")) && fd.IsField(u"TESTTYPE");
}
bool TSClass_Table::Edit_FieldIsG1TestID(const TSClass_FieldDef& fd) const {
  return (IsTable(*this, u"G1SAMPLE") || IsTable(*this, u"G2SAMPLE")) && fd.IsField(u"INVNAME");
}

}  // namespace stavix
