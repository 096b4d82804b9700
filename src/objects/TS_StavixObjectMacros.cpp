// Text macros of the location object: the macro grammar, the translation of
// a macro text against a record, the head data or a value list, and the
// generated description field of layer tables.
#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "core/RichTextServices.h"
#include "dictionaries/StavixSelections.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

bool Has(TSVO_TransOpts opts, TSVO_TransOpt o) { return (opts & TransOpt(o)) != 0; }

size_t FindText(StringView s, StringView what, size_t from) {
  if (what.empty() || s.size() < what.size()) return String::npos;
  for (size_t i = from; i + what.size() <= s.size(); ++i)
    if (SameText(s.substr(i, what.size()), what)) return i;
  return String::npos;
}

void ReplaceEveryChar(String& s, char16_t what, StringView by) {
  for (size_t at = s.find(what); at != String::npos; at = s.find(what, at + by.size())) s.replace(at, 1, by);
}

// The parts of one macro ("$" ... "$").
struct TMacroParts {
  String Name, Prefix, Suffix, Format, Condition;
  bool Variable = false;
};

bool ParseMacro(StringView macro, TMacroParts& p) {
  if (macro.size() < 3) return false;
  String rest(macro.substr(1, macro.size() - 2));
  if (rest.find(u">DS:") == String::npos) {
    if (StartsWithText(rest, u"%COND")) {
      const size_t close = rest.find(u']');
      if (close != String::npos) {
        const size_t open = rest.find(u'[');
        if (open != String::npos && open < close) p.Condition = rest.substr(open + 1, close - open - 1);
        std::replace(p.Condition.begin(), p.Condition.end(), u'#', u'$');
        rest.erase(0, close + 1);
      }
    }
    if (rest.empty()) return false;
    if (rest.front() == u'[') {
      const size_t close = rest.find(u']');
      if (close != String::npos) {
        p.Prefix = rest.substr(1, close - 1);
        rest.erase(0, close + 1);
      }
    }
    if (!rest.empty() && rest.back() == u']') {
      const size_t open = rest.rfind(u'[', rest.size() - 1);
      if (open != String::npos) {
        p.Suffix = rest.substr(open + 1, rest.size() - open - 2);
        rest.erase(open);
      }
    }
  }
  const size_t at = rest.find(u'@');
  if (at != String::npos) {
    p.Format = rest.substr(at + 1);
    rest = Ext_Str::TrimRight(StringView(rest).substr(0, at));
  }
  p.Name = Ext_Str::Trim(rest);
  if (!p.Name.empty() && p.Name.front() == u'%') {
    p.Variable = true;
    p.Name.erase(0, 1);
  }
  return !p.Name.empty();
}

// The content of the last balanced parenthesis pair, empty without one.
String LastParenthesisContent(StringView s) {
  const size_t close = s.rfind(u')');
  if (close == StringView::npos) return String();
  int depth = 0;
  for (size_t i = close + 1; i-- > 0;) {
    if (s[i] == u')') ++depth;
    if (s[i] == u'(' && --depth == 0) return String(s.substr(i + 1, close - i - 1));
  }
  return String();
}

// Copy(b,e): characters b (1-based) on, e - b long; false when the format
// does not apply.
bool ApplyCopyFormat(StringView args, String& value) {
  const size_t comma = args.find(u',');
  if (comma == StringView::npos) return false;
  int32_t b = 0, e = 0;
  if (!Ext_Str::TryTextToInt(Ext_Str::Trim(args.substr(0, comma)), b) ||
      !Ext_Str::TryTextToInt(Ext_Str::Trim(args.substr(comma + 1)), e) || e <= b || b < 1)
    return false;
  value = b - 1 < int32_t(value.size()) ? value.substr(size_t(b - 1), size_t(e - b)) : String();
  return true;
}

// DepthDec(n): every depth with unit m or ft rounded to n decimals.
bool ApplyDepthDecFormat(StringView args, String& value) {
  int32_t n = 0;
  if (!Ext_Str::TryTextToInt(Ext_Str::Trim(args), n) || n < 0 || n > 15) return false;
  String out;
  size_t from = 0;
  for (size_t i = 0; i < value.size();) {
    // a run of digits, a point, digits, one blank, then "m" or "ft"
    size_t j = i;
    while (j < value.size() && value[j] >= u'0' && value[j] <= u'9') ++j;
    if (j == i || j >= value.size() || value[j] != u'.') {
      i = j > i ? j : i + 1;
      continue;
    }
    size_t k = j + 1;
    while (k < value.size() && value[k] >= u'0' && value[k] <= u'9') ++k;
    if (k == j + 1 || k >= value.size() || !(value[k] == u' ' || value[k] == u'\t' || value[k] == u'\r' ||
                                             value[k] == u'\n' || value[k] == u'\f' || value[k] == u'\v')) {
      i = k;
      continue;
    }
    size_t unitLen = 0;
    if (value.compare(k + 1, 2, u"ft") == 0)
      unitLen = 2;
    else if (k + 1 < value.size() && value[k + 1] == u'm')
      unitLen = 1;
    if (unitLen == 0) {
      i = k;
      continue;
    }
    out += value.substr(from, i - from);
    out += Ext_Str::FloatToDotStrFixed(n, Ext_Str::TextToFloat(StringView(value).substr(i, k - i)));
    out += u' ';
    out += value.substr(k + 1, unitLen);
    i = from = k + 1 + unitLen;
  }
  out += value.substr(from);
  value = out;
  return true;
}

// The driver number of the head structure (word 5 of its description).
uint8_t MainDriverNumber(const TSClass_StavixObject& o) {
  return o.TRC_GetMainDrvNumb();
}

}  // namespace

// ---------------------------------------------------------------- the translation

namespace {

enum class TMacroResult : uint8_t { NoMacro, Unknown, Value };

class TMacroTranslation {
 public:
  TMacroTranslation(TSClass_StavixObject& o, TSClass_Record* record, TSClass_TableStructure* structure,
                    int32_t language, const TLTO_CalculatedLocTypeVars* values, TSVO_TransOpts opts,
                    TStavixFieldType& fieldType, const String& invid)
      : O(o), Record(record), Structure(structure), Language(language), Values(values), Opts(opts),
        FieldType(fieldType), Invid(invid) {}

  String Run(const String& macro);

 private:
  TSClass_StavixObject& O;
  TSClass_Record* Record;
  TSClass_TableStructure* Structure;
  int32_t Language;
  const TLTO_CalculatedLocTypeVars* Values;
  TSVO_TransOpts Opts;
  TStavixFieldType& FieldType;
  String Invid;
  bool DepthFlag = false;
  bool ElevationRead = false;
  double ElevationValue = 0;

  double Elevation();
  TMacroResult Evaluate(StringView macro, String& result);
  String Decorate(const TMacroParts& p, const String& value);
  bool EvaluateVariable(const TMacroParts& p, String& value);
  String NumberedVariable(int32_t number, const TMacroParts& p);
  String Calculation(StringView range);
  TSClass_TableStructure* HeadField(StringView name, TSClass_Record*& record, int& index) const;
};

double TMacroTranslation::Elevation() {
  if (!ElevationRead) {
    ElevationRead = true;
    TSClass_Record* r = nullptr;
    int idx = -1;
    if (HeadField(u"ZCOORDB", r, idx) && r) ElevationValue = Ext_Str::TextToFloat(r->GetValue(idx));
  }
  return ElevationValue;
}

// The head structure that answers a head field (the first with a non-empty
// value, else the first with the field), its head record and the field's index.
TSClass_TableStructure* TMacroTranslation::HeadField(StringView name, TSClass_Record*& record, int& index) const {
  TSClass_TableStructure* first = nullptr;
  record = nullptr;
  index = -1;
  if (!O.GENDATA_FindField(name, &first)) return nullptr;
  for (TSClass_TableStructure* s : O.GENDATA_Structures()) {
    const int idx = s->FieldDefs()->FindFieldIndex(name);
    if (idx < 0) continue;
    TSClass_Record* r = O.GENDATA_FindRecord(s->Description()->Tab_Desc());
    if (s == first) {
      record = r;
      index = idx;
    }
    if (r && !r->GetValue(idx).empty()) {
      record = r;
      index = idx;
      return s;
    }
  }
  return first;
}

String TMacroTranslation::Decorate(const TMacroParts& p, const String& value) {
  String prefix = p.Prefix;
  if (DepthFlag) {
    size_t n = 0;
    while (n < prefix.size() && prefix[n] == u',') ++n;
    prefix.erase(0, n);
    DepthFlag = false;
  }
  return prefix + value + p.Suffix;
}

String TMacroTranslation::Calculation(StringView range) {
  String inner = Ext_Str::Trim(range.substr(5));
  if (!inner.empty() && inner.front() == u'[') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == u']') inner.pop_back();
  inner = Ext_Str::Trim(inner);
  String format;
  if (const size_t at = inner.find(u'@'); at != String::npos) {
    format = inner.substr(at + 1);
    inner.erase(at);
  }
  if (inner.empty()) return String();
  for (char16_t& c : inner) {
    if (c == u',') c = u'.';
    if (c == u'<') c = u' ';
  }
  // Only the formula evaluator calculates: the expression never reaches
  // any other interpreter.
  double value = 0;
  if (!CalcFormulaValue(inner, value) || !std::isfinite(value)) return String();
  if (!format.empty()) return Ext_Str::FormatWithDisplayUnit(Ext_Str::FloatToDotStr(value), format, Elevation());
  return Ext_Str::FloatToLocalStr(value);
}

String TMacroTranslation::NumberedVariable(int32_t n, const TMacroParts& p) {
  if (n < 0 || n > 77 || n == 0 || n == 61) return String();
  const bool quote = Has(Opts, to_StringInApostroph);
  auto quoted = [&](const String& s) { return quote ? Ext_Str::QuoteWith(s, u'\'') : s; };
  const String invid = Invid.empty() ? O.Params()->INVID() : Invid;
  switch (n) {
    case 1:
      if (!Record || !Structure) return String();
      return quoted(O.LAYERS_CalculateRecordNormText(*Record, *Structure, uint8_t(Language), 0));
    case 34:
    case 35:
      if (!Record || !Structure) return String();
      return quoted(O.LAYERS_CalcDABOTextDS(*Record, Structure->Description()->Tab_Desc(), n, uint8_t(Language)));
    case 36:
    case 37:
    case 38: {
      if (!Record || !Structure) return String();
      const int count = Structure->FieldDefs()->Count();
      if (n == 36) return Record->GetValue(count);
      if (n == 37) return quoted(Record->GetValue(count + 1));
      const String v = Record->GetValue(count + 2);
      return Has(Opts, to_WithOutReformat) || v.empty() ? v
                                                       : Ext_Str::FormatWithDisplayUnit(v, p.Format, Elevation());
    }
    case 54:
      return quoted(invid);
    case 62:
      return quoted(invid.substr(0, 6));
    case 63: {
      int32_t id = 0;
      return invid.size() >= 10 && Ext_Str::TryTextToInt(StringView(invid).substr(6, 4), id) ? IntToStr(id)
                                                                                             : String();
    }
    case 64:
      return u"SelectedSOMObject";
    case 70:
      return Ext_Str::NewGUIDString();
    case 75:
      return quoted(O.ObjectDescriptor());
    default:
      break;
  }
  // the rest come from the value list
  if (!Values) return String();
  const String v = Values->GetValue(n);
  switch (n) {
    case 3: case 4: case 5: case 7: case 8: case 69: case 71: case 72: case 73: case 74:
      return Has(Opts, to_WithOutReformat) ? v : Ext_Str::ApplyNumberFormat(v, p.Format, Elevation());
    case 11: case 55: case 56: case 57: case 58: case 59: case 60: case 65: case 66: case 67: {
      if (Has(Opts, to_DateToFloat)) return v;
      const double d = Ext_Str::TextToFloat(v);
      String s = Ext_Str::DateToDMYStr(d);
      FieldType = TStavixFieldType::stavft_Date;
      if (!Has(Opts, to_WithOutReformat) && !s.empty()) s = Ext_Str::FormatDateText(s, p.Format);
      return s;
    }
    case 12: case 68: {
      if (Has(Opts, to_DateToFloat)) return v;
      const double t = Ext_Str::TextToFloat(v);
      const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings();
      if (!Has(Opts, to_WithOutReformat) && !p.Format.empty()) return Ext_Str::FormatDateTime(p.Format, t, ls);
      return Ext_Str::FormatDateTime(ls.LongTimeFormat, t, ls);
    }
    case 13: case 14: case 39: case 40: case 41: case 76: case 77:
      if (n == 14) FieldType = TStavixFieldType::stavft_Text;
      return quoted(v);
    case 33:
      if (p.Format.empty() || v.empty()) return v;
      return IntToStr(int64_t(Ext_Str::TextToInt(v)) + Ext_Str::TextToInt(p.Format) - 1);
    default:
      FieldType = TStavixFieldType::stavft_Double;
      if (Has(Opts, to_WithOutReformat) || v.empty()) return v;
      return Ext_Str::FormatWithDisplayUnit(v, p.Format, Elevation());
  }
}

bool TMacroTranslation::EvaluateVariable(const TMacroParts& p, String& value) {
  int32_t type = 0;
  String text;
  const String desc = O.ObjectDescriptor();
  if (!O.ObjectTypeDefinitions()->FindObjectTypeVarDefs(desc, p.Name, type, text)) {
    TSClass_ObjectTypeDefinitions* global = GlobalObjectTypeDefinitions();
    if (!global || !global->FindObjectTypeVarDefs(desc, p.Name, type, text)) return false;
  }
  value.clear();
  switch (type) {
    case 1: case 3: case 4: case 12: case 22: {
      int32_t n = 0;
      if (Ext_Str::TryTextToInt(Ext_Str::Trim(text), n)) value = NumberedVariable(n, p);
      break;
    }
    case 2: {
      int32_t code = 0;
      if (!Record || !Structure || !Ext_Str::TryTextToInt(Ext_Str::Trim(text), code) || code < 0 || code > 32) break;
      const char16_t first = p.Format.empty() ? u'\0' : p.Format[0];
      const TWB_WhatText kind = first == u'C' || first == u'c'   ? TWB_WhatText::SEP
                                : first == u'R' || first == u'r' ? TWB_WhatText::DIN
                                                                 : TWB_WhatText::Klartext;
      const String special =
          O.LAYERS_CalculateRecordSpecialText(*Record, *Structure, uint8_t(Language), uint8_t(code), kind);
      // a blank after every separator that has none
      String spaced;
      for (size_t i = 0; i < special.size(); ++i) {
        spaced += special[i];
        if ((special[i] == u',' || special[i] == u';') && i + 1 < special.size() && special[i + 1] != u' ')
          spaced += u' ';
      }
      value = Has(Opts, to_StringInApostroph) ? Ext_Str::QuoteWith(spaced, u'\'') : spaced;
      break;
    }
    default:
      break;
  }
  return true;
}

TMacroResult TMacroTranslation::Evaluate(StringView macro, String& result) {
  TMacroParts p;
  if (!ParseMacro(macro, p)) return TMacroResult::NoMacro;
  if (p.Variable) {
    String v;
    if (EvaluateVariable(p, v)) {
      result = v.empty() ? String() : Decorate(p, v);
      return TMacroResult::Value;
    }
    p.Name.insert(0, 1, u'%');
  }

  TSClass_Record* record = Record;
  TSClass_TableStructure* structure = Structure;
  String fieldName = p.Name;
  const bool literal =
      !p.Condition.empty() && p.Name.size() >= 2 && p.Name.front() == u'\'' && p.Name.back() == u'\'';
  if (!literal) {
    Ext_Str::StringList parts;
    Ext_Str::SplitByChar(p.Name, u'.', parts, true, true);
    if (parts.empty() || parts.size() > 3) return TMacroResult::Unknown;
    fieldName = parts.back();
    if (parts.size() == 2) {
      String tablePart = parts[0];
      if (Values && tablePart.find(u'(') != String::npos &&
          StartsWithText(LastParenthesisContent(tablePart), u"%Find:")) {
        tablePart = Ext_Str::ReplaceAllText(tablePart, u"%BoreholeVersion", Values->GetValue(76));
        tablePart = Ext_Str::ReplaceAllText(tablePart, u"%WellVersion", Values->GetValue(77));
      }
      String tabName;
      int recNo = -2;
      TSClass_TableStructure* s = O.TABLES_FindMacroTable(tablePart, Invid, tabName, recNo);
      if (s) {
        const int named = s->Description()->Tab_Type();
        const int own = Structure ? Structure->Description()->Tab_Type() : -1;
        if (recNo != -2) {
          record = O.TABLES_GetRecord(tabName, recNo, -1);
        } else if (Record && named == 18 && (own == 2 || own == 19)) {
          record = O.TTABS_GetGenRecordByVersion(TVersionTableType::vttps_Layer, Record->GetValueInt(2));
        } else if (Record && named == 22 && own == 23) {
          record = O.TTABS_GetGenRecordByVersion(TVersionTableType::vttps_Pumping, Record->GetValueInt(2));
        }
        structure = s;
      } else if (SameText(tabName, u"LOCREGHD")) {
        structure = O.ObjectTypeDefinitions()->TableStructureByType(1, false);
        record = nullptr;
      } else {
        return TMacroResult::Unknown;
      }
    } else if (parts.size() == 3) {
      String masterName, detailName;
      int masterNo = -2, detailNo = -2;
      TSClass_TableStructure* master = O.TABLES_FindMacroTable(parts[0], Invid, masterName, masterNo);
      TSClass_TableStructure* detail = O.TABLES_FindMacroTable(parts[1], Invid, detailName, detailNo);
      if (!master || !detail) return TMacroResult::Unknown;
      const int mt = master->Description()->Tab_Type(), dt = detail->Description()->Tab_Type();
      TSClass_Record* masterRecord = O.TABLES_GetRecord(masterName, masterNo, -1);
      record = nullptr;
      int position = -1;
      if (mt == 22 && dt == 23) position = 3;
      if (mt == 18 && (dt == 2 || dt == 19)) position = 2;
      if (masterRecord && position >= 0) {
        TSClass_Table* t = TSClass_StavixObject::TTABS_FindTempTable(O.CategorieTables[size_t(position)].get(),
                                                                     masterRecord->GetValueInt(2));
        if (t) record = t->FindTypeDependedRecord(detailNo);
      }
      structure = detail;
    }
  }

  bool found = false;
  String value;
  TSClass_FieldDef* fd = nullptr;
  if (literal) {
    if (!record && structure && structure->Description()->Tab_Type() == 1) {
      TSClass_TableStructures* all = O.ObjectTypeDefinitions()->TableStructures();
      for (int i = 0; !record && i < all->Count(); ++i) {
        TSClass_TableStructure* s = all->Structure(i);
        if (s->Description()->Tab_Type() != 1) continue;
        if (TSClass_Table* t = O.TABLES_FindTable(s->Description()->Tab_Desc()); t && t->RecordCount() > 0) {
          record = t->GetRecord(0);
          structure = s;
        }
      }
    }
    value = p.Name.substr(1, p.Name.size() - 2);
  } else if (!structure) {
    return TMacroResult::Unknown;
  } else if (structure->Description()->Tab_Type() == 1) {
    int idx = -1;
    TSClass_Record* r = nullptr;
    if (TSClass_TableStructure* s = HeadField(fieldName, r, idx)) {
      structure = s;
      record = r;
      fd = s->FieldDefs()->Field(idx);
      value = r ? r->GetValue(idx) : String();
      found = true;
    }
  } else {
    int idx = -1;
    fd = structure->FieldDefs()->FindFieldDef(fieldName, idx);
    if (fd) {
      found = true;
      value = record ? record->GetValue(idx) : String();
    }
  }
  if (!found && !literal) {
    if (!Has(Opts, to_IgnoreUnknownFields)) return TMacroResult::Unknown;
    result.clear();
    return TMacroResult::Value;
  }
  if (!p.Condition.empty() && record && structure &&
      !IsRecordConditionTrueDefault(p.Condition, record, structure->FieldDefs()))
    value.clear();
  if (literal) {
    result = value;
    return TMacroResult::Value;
  }

  FieldType = fd->FieldTypeType();
  result.clear();
  if (!value.empty()) {
    const size_t open = p.Format.find(u'(');
    const String word = Ext_Str::Trim(StringView(p.Format).substr(0, open == String::npos ? p.Format.size() : open));
    const String args = open == String::npos ? String() : LastParenthesisContent(p.Format);
    bool special = false;
    if (open != String::npos && SameText(word, u"Copy")) special = ApplyCopyFormat(args, value);
    if (open != String::npos && SameText(word, u"DepthDec")) special = ApplyDepthDecFormat(args, value);
    if (!special)
      value = structure->FormatFieldData(fd->Field_Name(), value, p.Format, Language, Elevation(), Opts);
    if (Has(Opts, to_DBFieldCharSpace))
      std::replace(value.begin(), value.end(), u'\\', u' ');
    else if (Has(Opts, to_DBFieldChar182))
      std::replace(value.begin(), value.end(), u'\\', u'\u00B6');
    if (!value.empty()) result = Decorate(p, value);
  }
  if (SameText(fd->Field_Name(), u"DEPTH")) DepthFlag = true;
  return TMacroResult::Value;
}

String TMacroTranslation::Run(const String& macro) {
  // A rich text is worked on through its visible characters: every
  // replacement goes into the document too, so the formatting around a
  // macro stays, and the result is the document's rich text.
  std::unique_ptr<IRichTextDocument> document;
  if (Has(Opts, to_AsRTF) && RichTextServices().Open) document = RichTextServices().Open(macro);
  String text = document ? document->Text() : macro;
  auto replace = [&](size_t at, size_t length, const String& by) {
    if (document && length > 0) document->Replace(at, length, by);
    text.replace(at, length, by);
  };
  auto replaceEvery = [&](StringView what, const String& by) {
    for (size_t at = text.find(what); at != String::npos; at = text.find(what, at + by.size()))
      replace(at, what.size(), by);
  };
  FieldType = TStavixFieldType::stavft_Text;
  DepthFlag = false;

  // 1. macros; inserted values are never scanned again
  for (size_t pos = text.find(u'$'); pos != String::npos;) {
    const size_t close = text.find(u'$', pos + 1);
    if (close == String::npos) break;
    String value;
    TMacroResult r = Evaluate(StringView(text).substr(pos, close - pos + 1), value);
    // a macro naming no table, field or variable vanishes on request,
    // whichever part of its name was not found
    if (r == TMacroResult::Unknown && Has(Opts, to_IgnoreUnknownFields)) {
      r = TMacroResult::Value;
      value.clear();
    }
    if (r != TMacroResult::Value || (value.empty() && Has(Opts, to_KeepEmptyFieldMacro))) {
      pos = text.find(u'$', close + 1);
      continue;
    }
    if (Has(Opts, to_GKtoSymbol)) {
      ReplaceEveryChar(value, u'{', u"RuvekGKL");
      ReplaceEveryChar(value, u'}', u"RuvekGKR");
    }
    replace(pos, close - pos + 1, value);
    pos = text.find(u'$', pos + value.size());
  }

  // 2. calculations
  if (!Has(Opts, to_WithOutCalc)) {
    for (size_t at = FindText(text, u"%CALC", 0); at != String::npos; at = FindText(text, u"%CALC", 0)) {
      const size_t close = text.find(u']', at);
      if (close == String::npos) {
        replace(at, 5, u"%CERR");
        break;
      }
      const String value = Calculation(StringView(text).substr(at, close - at + 1));
      replace(at, close - at + 1, value);
    }
  }

  // 3. alternatives
  if (!Has(Opts, to_WithOutOr)) {
    for (size_t open = text.find(u'{'); open != String::npos;) {
      const size_t close = text.find(u'}', open + 1);
      if (close == String::npos) break;
      String chosen;
      Ext_Str::StringList parts;
      Ext_Str::SplitByChar(StringView(text).substr(open + 1, close - open - 1), u'|', parts, false, false);
      for (const String& part : parts)
        if (!part.empty()) {
          chosen = part;
          break;
        }
      replace(open, close - open + 1, chosen);
      open = text.find(u'{', open + chosen.size());
    }
  }

  // 4. to 6. line breaks and escaped braces
  if (Has(Opts, to_UseChar13)) {
    replaceEvery(u"\\", document ? u"\r\n" : u"\r");
    if (Has(Opts, to_DBFieldChar182)) replaceEvery(u"\u00B6", u"\\");
  }
  if (Has(Opts, to_SymboltoGK)) {
    replaceEvery(u"RuvekGKL", u"{");
    replaceEvery(u"RuvekGKR", u"}");
  }
  if (document) return document->RTFString();
  text.erase(std::remove(text.begin(), text.end(), u'\n'), text.end());
  return text;
}

}  // namespace

String TSClass_StavixObject::TRANSLATE_Core(const String& theMacro, TSClass_Record* translateRecord,
                                            TSClass_TableStructure* tableStructure, int32_t languageID,
                                            const TLTO_CalculatedLocTypeVars* theValueList, TSVO_TransOpts transOpts,
                                            TStavixFieldType& calcVarType, const String& anInvid) {
  TMacroTranslation t(*this, translateRecord, tableStructure, languageID, theValueList, transOpts, calcVarType,
                      anInvid);
  return t.Run(theMacro);
}

String TSClass_StavixObject::TRANSLATE_RecordDataExtendedSpezVar(const String& textMacro,
                                                                 TSClass_Record* translateRecord,
                                                                 TSClass_TableStructure* tableStructure,
                                                                 const TLTO_CalculatedLocTypeVars* theValueList,
                                                                 TStavixFieldType& calcVarType, const String& anInvid,
                                                                 TSVO_TransOpts transOpts, uint8_t atrc) {
  if (textMacro.empty()) return String();
  if (atrc == 0) atrc = MainDriverNumber(*this);
  return TRANSLATE_Core(textMacro, translateRecord, tableStructure, atrc, theValueList, transOpts, calcVarType,
                        anInvid);
}

String TSClass_StavixObject::TRANSLATE_RecordDataExtended(const String& textMacro, TSClass_Record* translateRecord,
                                                          TSClass_TableStructure* tableStructure,
                                                          const TLTO_CalculatedLocTypeVars* theValueList,
                                                          TSVO_TransOpts transOpts, uint8_t atrc) {
  TStavixFieldType type = TStavixFieldType::stavft_Text;
  return TRANSLATE_RecordDataExtendedSpezVar(textMacro, translateRecord, tableStructure, theValueList, type,
                                             String(), transOpts, atrc);
}

String TSClass_StavixObject::TRANSLATE_RecordData(const String& textMacro, TSClass_Record* translateRecord,
                                                  TSClass_TableStructure* tableStructure, TSVO_TransOpts transOpts,
                                                  uint8_t atrc) {
  return TRANSLATE_RecordDataExtended(textMacro, translateRecord, tableStructure, nullptr, transOpts, atrc);
}

String TSClass_StavixObject::TRANSLATE_GeneralDataExtended(const String& textMacro,
                                                           const TLTO_CalculatedLocTypeVars* theValueList,
                                                           TStavixFieldType& calcVarType, const String& anInvid,
                                                           TSVO_TransOpts transOpts, uint8_t atrc) {
  return TRANSLATE_RecordDataExtendedSpezVar(textMacro, nullptr,
                                             ObjectTypeDefinitions()->TableStructureByType(1, false), theValueList,
                                             calcVarType, anInvid, transOpts, atrc);
}

String TSClass_StavixObject::TRANSLATE_GeneralData(const String& textMacro, TSVO_TransOpts transOpts, uint8_t atrc) {
  return TRANSLATE_GeneralData(textMacro, nullptr, transOpts, atrc);
}

String TSClass_StavixObject::TRANSLATE_GeneralData(const String& textMacro,
                                                   const TLTO_CalculatedLocTypeVars* theValueList,
                                                   TSVO_TransOpts transOpts, uint8_t atrc) {
  TStavixFieldType type = TStavixFieldType::stavft_Text;
  return TRANSLATE_GeneralDataExtended(textMacro, theValueList, type, String(), transOpts, atrc);
}

String TSClass_StavixObject::Translate_GeneralDataINVID(const String& textMacro, const String& anInvid,
                                                        const TLTO_CalculatedLocTypeVars* theValueList,
                                                        TSVO_TransOpts transOpts, uint8_t atrc) {
  TStavixFieldType type = TStavixFieldType::stavft_Text;
  return TRANSLATE_GeneralDataExtended(textMacro, theValueList, type, anInvid, transOpts, atrc);
}

// ---------------------------------------------------------------- description field

int32_t TSClass_StavixObject::TRANSLATE_GenerateDescriptionGetInfo(const TSClass_TableStructure& tableStructure,
                                                                   String& fieldName) const {
  fieldName.clear();
  const int type = tableStructure.Description()->Tab_Type();
  if (type != 2 && type != 17 && type != 19) return -1;
  for (const char16_t* name : {u"GEOLDESC", u"DESCRIPT"}) {
    const int idx = tableStructure.FieldDefs()->FindFieldIndex(name);
    if (idx >= 0) {
      fieldName = name;
      return idx;
    }
  }
  return -1;
}

void TSClass_StavixObject::TRANSLATE_GenerateDescription(TSClass_Record& translateRecord,
                                                         TSClass_TableStructure& tableStructure,
                                                         int32_t descriptionField, int32_t actLayerID) {
  if (descriptionField < 0) return;
  const String desc = tableStructure.Description()->Tab_Desc();
  String macro;
  if (SameText(desc, u"IBBSGRND")) {
    macro = u"$DEPTH$ $PARTTYPE[ ]$$DOMFRACT$$[, ]SECFRACT$$[, ]RDENSITY$$[, ]CONSIST$$[, ]CEMENT$$[, ]STRENGTH$"
            u"$[, ]STRUCPROP$$[, ]COLOUR$$[, ]ADDCOMP$";
  } else {
    const String kind = actLayerID == -1 ? u"MainLayerDescription" : u"SubLayerDescription";
    auto lookUp = [](const String& name, String& value) {
      TSClass_StavixConfig* config = StavixConfig();
      if (!config) return false;
      for (const String& line : config->TextMacros) {
        const size_t eq = line.find(u'=');
        if (eq != String::npos && SameText(StringView(line).substr(0, eq), name)) {
          value = line.substr(eq + 1);
          return true;
        }
      }
      return false;
    };
    if (!lookUp(desc + u"_" + kind, macro) && !lookUp(kind, macro))
      ObjectTypeDefinitions()->GetObjectTypeVarValueByType(ObjectDescriptor(), 13, macro);
  }
  String text =
      TRANSLATE_RecordData(macro, &translateRecord, &tableStructure, 0, uint8_t(tableStructure.Description()->Tab_LanguageID()));
  size_t n = 0;
  while (n < text.size() && (text[n] == u' ' || text[n] == u',')) ++n;
  text.erase(0, n);
  TSClass_FieldDef* fd = descriptionField < tableStructure.FieldDefs()->Count()
                             ? tableStructure.FieldDefs()->Field(descriptionField)
                             : nullptr;
  const size_t maxLen = fd && fd->Field_Len() > 0 ? fd->Field_Len() : 4096;
  if (text.size() > maxLen) text.resize(maxLen);
  if (SameText(desc, u"Z1SRCLAS") && !text.empty()) text[0] = Ext_Str::UpperCharLocale(text[0]);
  translateRecord.SetValue(descriptionField, text);
  translateRecord.SetRecordState(TRecordState::trst_update);
}

}  // namespace stavix
