/*
 * Turns macro texts with "$...$" references into texts that can be calculated, shown or tested. A
 * macro first scans its text into parameters; the parser then spreads types, definitions and
 * values to them through SetParsingInfo and SetValueInfo. FormatValues computes a final value per
 * parameter, and only after that may BuildFinalMacros run. Numeric and text macros get the values
 * written into the text, while condition macros get them as fields of a selection record that the
 * text refers to. The values and states live in the parameters, so ResetValueInfo has to come
 * before the next record's values wherever an old state would mislead.
 */
#include "measurements/TS_Macros.h"

#include "core/Ext_Str.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MacroParameter, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MacroParameters, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Macro, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Macros, TS_Stavix)

namespace {

using TMPType = TMacroParameterType;
using TMPState = TMacroParameterState;
using TMPFormat = TMacroParameterFormat;

// The text between "(" and ")" of a format; empty when it holds no "(".
String MacroFormatBracketText(StringView format) {
  // "B(0.5)" gives "0.5"; when the closing bracket is absent, the rest of the text counts as the
  // content.
  size_t open = format.find(u'(');
  if (open == StringView::npos) return String();
  size_t close = format.find(u')', open + 1);
  StringView inner = close == StringView::npos ? format.substr(open + 1) : format.substr(open + 1, close - open - 1);
  return Ext_Str::Trim(inner);
}

bool MacroTypeIsOneOf(TMPType t, std::initializer_list<TMPType> types) {
  for (TMPType x : types)
    if (x == t) return true;
  return false;
}

// The n-th part (from 1) of a text split at "|"; empty when there are fewer parts.
String MacroPipePart(StringView text, int n) {
  // For "a|b|c" and n = 2 the first bar moves start behind "a|" and part to 2, so "b" is returned.
  // An n below 1 never matches and ends with the empty text once the bars run out.
  int part = 1;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find(u'|', start);
    if (part == n) return String(text.substr(start, bar == StringView::npos ? StringView::npos : bar - start));
    if (bar == StringView::npos) return String();
    start = bar + 1;
    ++part;
  }
}

}  // namespace

// ------------------------------------------------------------------ parameter

void TSClass_MacroParameter::InitProperties() {
  inherited::InitProperties();
  // The numbers are the property idents that the accessors in the header read and write, so a
  // number or type changed here must be changed there too.
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
  InitStavixClass<TSClass_FieldDef>(6);
  // The index starts at -1, since 0 is a real field position.
  if (InitProperty<TS_PropertyInt16>(7)) SetParameterIndex(-1);
  // Idents 8 to 15 are the text properties from TextBefore up to RecordValue.
  for (uint8_t ident = 8; ident <= 15; ++ident) InitProperty<TS_PropertyString>(ident);
  InitProperty<TS_PropertyByte>(16);
  InitProperty<TS_PropertyReal>(17);
  InitProperty<TS_PropertyString>(18);
  if (InitProperty<TS_PropertyInt16>(19)) SetDepthFieldIndex(-1);
  InitProperty<TS_PropertyByte>(20);
}

TSClass_FieldDef* TSClass_MacroParameter::ParameterDef() const { return GetChild<TSClass_FieldDef>(6); }

void TSClass_MacroParameter::ParseFormatSettings() {
  const String format = Format();
  if (format.empty()) return;
  // Only the first character counts and it must be a capital; for "R(2)" the bracket content is
  // read later by FormatValue.
  switch (format[0]) {
    case u'B': SetParameterFormat(TMPFormat::mpfmt_CalcDetectionLimit); break;
    case u'D': SetParameterFormat(TMPFormat::mpfmt_UseDefaultValue); break;
    case u'M': SetParameterFormat(TMPFormat::mpfmt_CalcMean); break;
    case u'O': SetParameterFormat(TMPFormat::mpfmt_OriginalValue); break;
    case u'R': SetParameterFormat(TMPFormat::mpfmt_DictionaryRecode); break;
    default: break;
  }
}

bool TSClass_MacroParameter::IsSameMacroParameter(const TSClass_MacroParameter& other) const {
  // The condition belongs to the identity: two references to one name with different conditions
  // select different values. The format does not, so "same" parameters may still be formatted
  // differently.
  return SameText(Parameter(), other.Parameter()) && SameText(SubDataTypeCondition(), other.SubDataTypeCondition());
}

void TSClass_MacroParameter::SetParsingInfo(const TSClass_MacroParameter& parsed) {
  SetParameterType(parsed.ParameterType());
  SetParameterState(parsed.ParameterState());
  // The content is copied into this parameter's own definition, so the two parameters do not share
  // one object.
  if (ParameterDef() && parsed.ParameterDef()) ParameterDef()->AssignClass(parsed.ParameterDef());
  SetParameterIndex(parsed.ParameterIndex());
  SetStavixObjectTableName(parsed.StavixObjectTableName());
  SetStavixObjectFieldName(parsed.StavixObjectFieldName());
  SetDataTypeDescriptor(parsed.DataTypeDescriptor());
}

// The definition is not taken over here, so SetParsingInfo has to supply it before FormatValue can
// apply the field's rules. BelowDetectionValue is not copied either; FormatValue derives it from
// the value.
void TSClass_MacroParameter::SetValueInfo(const TSClass_MacroParameter& parsed) {
  SetParameterType(parsed.ParameterType());
  SetParameterState(parsed.ParameterState());
  SetRecordValue(parsed.RecordValue());
  SetBelowDetectionLimit(parsed.BelowDetectionLimit());
}

void TSClass_MacroParameter::RecordValueFromString(const String& value) {
  SetRecordValue(value);
  // An empty text is a state of its own, because FormatValue puts the default or a zero in its
  // place.
  SetParameterState(value.empty() ? TMPState::mpast_EmptyValue : TMPState::mpast_RecordValue);
}

void TSClass_MacroParameter::SetRecordValueFromValue(const String& value, bool belowDetectionLimit) {
  RecordValueFromString(value);
  SetBelowDetectionLimit(belowDetectionLimit);
}

bool TSClass_MacroParameter::DetectStatisticType(StringView statisticOperator) {
  static constexpr std::pair<const char16_t*, TMacroStatisticType> kNames[] = {
      {u"MIN", TMacroStatisticType::mpstat_Min},
      {u"MAX", TMacroStatisticType::mpstat_Max},
      {u"SUM", TMacroStatisticType::mpstat_Sum},
      {u"COUNT", TMacroStatisticType::mpstat_Count},
      {u"MEAN", TMacroStatisticType::mpstat_Mean},
      {u"STDDEV", TMacroStatisticType::mpstat_StdDev},
      {u"VARIANCE", TMacroStatisticType::mpstat_Variance},
      {u"VARIANCECOEFF", TMacroStatisticType::mpstat_VarianceCoeff}};
  // Whole names are compared, so "VARIANCECOEFF" is not caught by the earlier entry "VARIANCE".
  for (const auto& [name, type] : kNames)
    if (SameText(statisticOperator, name)) {
      SetStatisticType(type);
      return true;
    }
  return false;
}

TMacroType TSClass_MacroParameter::OwnerMacroType() const {
  auto* macro = static_cast<TSClass_Macro*>(GetParentClass(TSClass_Macro::StaticClassInfo()));
  return macro ? macro->MacroType() : TMacroType::mpmact_Numeric;
}

bool TSClass_MacroParameter::FormatFactor(double& factor) const {
  bool ok = false;
  String inner = MacroFormatBracketText(Format());
  // "B(0.5)" yields 0.5 and true; a plain "B" yields 0 and false, which makes FormatValue leave
  // the value as it is.
  factor = inner.empty() ? 0 : Ext_Str::TextToFloatCheck(inner, ok);
  return ok;
}

// Works from RecordValue to FinalValue in three steps: replace an empty value, recode or apply the
// detection limit, then dress the result for the type of the owning macro. RecordValue stays
// unchanged, but the state, the below-limit mark and BelowDetectionValue may be updated on the
// way.
void TSClass_MacroParameter::FormatValue() {
  const TMacroType macroType = OwnerMacroType();
  const bool numeric = macroType == TMacroType::mpmact_Numeric;
  const TMPType type = ParameterType();
  TSClass_FieldDef* def = ParameterDef();
  String value = RecordValue();
  switch (ParameterState()) {
    case TMPState::mpast_undefined:
    case TMPState::mpast_ParameterMissing:
      // A numeric text needs an operand in this place to remain a formula, hence the "0". The
      // early return also keeps the surrounding text away from a value that does not exist.
      SetFinalValue(numeric ? u"0" : u"");
      return;
    case TMPState::mpast_EmptyValue:
      if (ParameterFormat() == TMPFormat::mpfmt_UseDefaultValue) {
        value = MacroFormatBracketText(Format());
        // With "D(1,5)" a field of type N receives "1.5", while other field types keep the comma
        // as written.
        if (def && def->Field_TypeC() == u"N") value = Ext_Str::Trim(Ext_Str::ReplaceChar(value, u',', u'.'));
      } else {
        value = numeric ? u"0" : u"";
      }
      break;
    case TMPState::mpast_RecordValue: {
      if (MacroTypeIsOneOf(type, {TMPType::mpaty_StavixObject, TMPType::mpaty_DataType, TMPType::mpaty_RecordStructure}) &&
          ParameterFormat() == TMPFormat::mpfmt_DictionaryRecode && def) {
        if (auto* dictionary = dynamic_cast<TSClass_Dictionary*>(def->DICT_GetDictionary())) {
          String recoded = Ext_Str::ReplaceChar(dictionary->SEARCH_CODEGetDefaultNormText(value), u',', u'.');
          // If the recoded text is "a|b", the format "R(2)" selects "b". A plain "R", or a bracket
          // without a number of at least 1, keeps the whole text; a number beyond the last part
          // gives an empty one.
          if (recoded.find(u'|') != String::npos && Format().size() > 1) {
            int32_t n = 0;
            if (!Ext_Str::TryTextToInt(MacroFormatBracketText(Format()), n)) n = 0;
            if (n >= 1) recoded = MacroPipePart(recoded, n);
          }
          value = recoded;
        }
      }
      // Where a field allows no negative values, a minus sign is free to mean "below the detection
      // limit". Fields that do allow them skip this block, so their sign stays an ordinary sign.
      if (MacroTypeIsOneOf(type, {TMPType::mpaty_DataType, TMPType::mpaty_RelatedDataType, TMPType::mpaty_SubDataType,
                                  TMPType::mpaty_RecordStructure}) &&
          def && !def->MesParamNegativeAllowed()) {
        bool isNumber = false;
        double v = Ext_Str::TextToFloatCheck(value, isNumber);
        if (isNumber) {
          // A missing-value code is a number by form only. Marking it empty keeps
          // HasOnlyDetectionLimits from counting it as a measured value.
          if (Ext_Str::IsMissingValueCode(value)) {
            value = u"0";
            SetParameterState(TMPState::mpast_EmptyValue);
          } else {
            // The mark and the sign are brought into line in both directions: a marked 0.2 becomes
            // -0.2 here, and an unmarked -0.2 gets the mark below. The minus is put before the
            // text, so the digits keep their notation.
            if (BelowDetectionLimit() && v > 0) {
              v = -v;
              value = u"-" + value;
            }
            if (v < 0) {
              SetBelowDetectionLimit(true);
              // Stored before the factor is applied, so the limit itself remains available, with
              // its negative sign.
              SetBelowDetectionValue(v);
            }
            double factor = 0;
            if (BelowDetectionLimit() && ParameterFormat() == TMPFormat::mpfmt_CalcDetectionLimit &&
                FormatFactor(factor)) {
              // The factor -1 takes the marking sign away again: -0.2 with "B(0.5)" becomes 0.1,
              // half the limit. Without the B format the value stays -0.2.
              v = v * factor * -1;
              value = Ext_Str::FloatToDotStrGeneral(v);
            }
          }
        }
      }
      break;
    }
  }
  if (numeric) {
    if (def && def->EditExponent()) value = Ext_Str::ExpandExponent(value, Ext_Str::TLocaleSettings());
    // The brackets keep the sign apart from an operator before it: "3-$X$" with -0.2 becomes
    // "3-(-0.2)" and not "3--0.2".
    if (!Ext_Str::Trim(value).empty() && Ext_Str::Trim(value)[0] == u'-') value = u"(" + value + u")";
  } else if (macroType == TMacroType::mpmact_Text && !value.empty()) {
    // The trailing bracket of a related data type holds its date relation, no text.
    value = TextBefore() + value + (type == TMPType::mpaty_RelatedDataType ? String() : TextAfter());
  }
  // A condition macro gets the value without brackets or surrounding text, because it goes into a
  // record field and not into the macro text.
  SetFinalValue(value);
}

// ------------------------------------------------------------------ parameter list

void TSClass_MacroParameters::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MacroParameter>();
}

void TSClass_MacroParameters::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MacroParameter::StaticClassInfo();
}

TSClass_MacroParameter* TSClass_MacroParameters::AddParameter() {
  return static_cast<TSClass_MacroParameter*>(AddClassToCollection(TSClass_MacroParameter::StaticClassInfo()));
}

TSClass_MacroParameter* TSClass_MacroParameters::AddParameterCopy(const TSClass_MacroParameter& source) {
  return static_cast<TSClass_MacroParameter*>(AddClassCopyToCollection(source));
}

TSClass_MacroParameter* TSClass_MacroParameters::FindMacroParameter(StringView parameter) const {
  // Compares the name alone, unlike the overload below, which also compares the sub data-type
  // condition.
  for (int i = 0; i < Count(); ++i)
    if (SameText(Item(i)->Parameter(), parameter)) return Item(i);
  return nullptr;
}

TSClass_MacroParameter* TSClass_MacroParameters::FindMacroParameter(const TSClass_MacroParameter& parameter) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->IsSameMacroParameter(parameter)) return Item(i);
  return nullptr;
}

bool TSClass_MacroParameters::HasParametersState(TMacroParameterState state) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->ParameterState() == state) return true;
  return false;
}

bool TSClass_MacroParameters::HasParametersType(TMacroParameterType type) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->ParameterType() == type) return true;
  return false;
}

bool TSClass_MacroParameters::HasParametersFormat(TMacroParameterFormat format) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->ParameterFormat() == format) return true;
  return false;
}

void TSClass_MacroParameters::RemoveParametersByState(TMacroParameterState state) {
  // Runs from the end, so that freeing an entry does not shift those still to be visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (Item(i)->ParameterState() == state) AtFree(i);
}

void TSClass_MacroParameters::RemoveParametersByType(TMacroParameterType type) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Item(i)->ParameterType() == type) AtFree(i);
}

void TSClass_MacroParameters::FormatValues() {
  for (int i = 0; i < Count(); ++i) Item(i)->FormatValue();
}

namespace {

// A parameter whose value lies below its detection limit and is not turned into a value by the B format.
bool MacroParameterIsOnlyLimit(const TSClass_MacroParameter& p) {
  // FormatValue sets the mark for negative values and stores BelowDetectionValue, so the three
  // methods below belong after FormatValues.
  return p.ParameterState() == TMPState::mpast_RecordValue && p.BelowDetectionLimit() &&
         p.ParameterFormat() != TMPFormat::mpfmt_CalcDetectionLimit;
}

}  // namespace

bool TSClass_MacroParameters::HasOnlyDetectionLimits() const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_MacroParameter& p = *Item(i);
    // Parameters without a value are passed over; a single real value decides the answer.
    if (p.ParameterState() == TMPState::mpast_RecordValue && !MacroParameterIsOnlyLimit(p)) return false;
  }
  return true;
}

double TSClass_MacroParameters::GetMinBelowDetectionValue() const {
  // Below-limit values are negative, so 0 works as the start: -0.5 and -0.2 give -0.5, the limit
  // of largest magnitude.
  double result = 0;
  for (int i = 0; i < Count(); ++i)
    if (MacroParameterIsOnlyLimit(*Item(i)) && Item(i)->BelowDetectionValue() < result)
      result = Item(i)->BelowDetectionValue();
  return result;
}

double TSClass_MacroParameters::GetMaxBelowDetectionValue() const {
  // Here 0 cannot serve as the start, since it would beat every negative value. The flag lets the
  // first match in, so -0.5 and -0.2 give -0.2.
  bool any = false;
  double result = 0;
  for (int i = 0; i < Count(); ++i)
    if (MacroParameterIsOnlyLimit(*Item(i)) && (!any || Item(i)->BelowDetectionValue() > result)) {
      result = Item(i)->BelowDetectionValue();
      any = true;
    }
  return result;
}

// ------------------------------------------------------------------ macro

void TSClass_Macro::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetMacroType(TMacroType::mpmact_Numeric);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_MacroParameters>(4);
  InitStavixClass<TSClass_Record>(5);
  InitStavixClass<TSClass_FieldDefs>(6);
}

TSClass_Record* TSClass_Macro::SelectionRecord() const { return GetChild<TSClass_Record>(5); }
TSClass_FieldDefs* TSClass_Macro::SelectionFieldDefs() const { return GetChild<TSClass_FieldDefs>(6); }

// Takes the first "$...$" pair from a working copy, records it and erases it until no pair is
// left. "$A$+$B$*$A$" gives A, then B, and the second A is already known, so two parameters
// result. A single "$" without a partner ends the scan. Existing parameters are kept, so a second
// call adds nothing new.
void TSClass_Macro::PrepareMacroParameters() {
  String work = Macro();
  TSClass_MacroParameters* params = MacroParameters();
  for (;;) {
    size_t first = work.find(u'$');
    if (first == String::npos) return;
    size_t second = work.find(u'$', first + 1);
    if (second == String::npos) return;
    const String reference = work.substr(first, second - first + 1);
    bool known = false;
    // The whole reference is compared exactly, so the same name with another format or letter case
    // gets its own parameter, as BuildFinalMacro needs one per distinct text to replace.
    for (int i = 0; i < params->Count() && !known; ++i) known = params->Item(i)->ParameterRelation() == reference;
    if (!known) {
      TSClass_MacroParameter* p = params->AddParameter();
      p->SetParameterRelation(reference);
      String name, before, condition, format, after;
      bool percent = false;
      Ext_Str::ParseMacroReference(reference, name, before, percent, condition, format, after);
      // The percent sign comes back separately from the parser of the reference and is put in
      // front again, so "%X" and "X" stay different names.
      p->SetParameter(percent ? u"%" + name : name);
      p->SetTextBefore(before);
      p->SetTextAfter(after);
      p->SetFormat(format);
      p->SetSubDataTypeCondition(condition);
      // Reads the format property, so it must follow SetFormat.
      p->ParseFormatSettings();
    }
    work.erase(first, second - first + 1);
  }
}

void TSClass_Macro::SetParsingInfo(const TSClass_MacroParameter& parsed) {
  TSClass_MacroParameters* params = MacroParameters();
  // Does not stop at the first match, because references that differ only in format are separate
  // parameters with the same source.
  for (int i = 0; i < params->Count(); ++i)
    if (params->Item(i)->IsSameMacroParameter(parsed)) params->Item(i)->SetParsingInfo(parsed);
}

void TSClass_Macro::SetValueInfo(const TSClass_MacroParameter& parsed) {
  TSClass_MacroParameters* params = MacroParameters();
  for (int i = 0; i < params->Count(); ++i)
    if (params->Item(i)->IsSameMacroParameter(parsed)) params->Item(i)->SetValueInfo(parsed);
}

void TSClass_Macro::ResetValueInfo() {
  TSClass_MacroParameters* params = MacroParameters();
  for (int i = 0; i < params->Count(); ++i) params->Item(i)->ResetValueInfo();
}

// Needs the final values from FormatValues. It starts from the original text on each call, so the
// macro can be built again for the next record.
void TSClass_Macro::BuildFinalMacro() {
  String text = Macro();
  TSClass_MacroParameters* params = MacroParameters();
  if (MacroType() != TMacroType::mpmact_Condition) {
    for (int i = 0; i < params->Count(); ++i)
      text = Ext_Str::ReplaceAll(text, params->Item(i)->ParameterRelation(), params->Item(i)->FinalValue());
    SetFinalMacro(text);
    return;
  }
  TSClass_Record* record = SelectionRecord();
  TSClass_FieldDefs* defs = SelectionFieldDefs();
  // Both lists are emptied for each build because field i must stand at position i in the
  // definitions as well as in the record.
  record->Clear();
  defs->Clear();
  for (int i = 0; i < params->Count(); ++i) {
    const TSClass_MacroParameter& p = *params->Item(i);
    const String relation = p.ParameterRelation();
    StringView inner = relation;
    if (!inner.empty() && inner.front() == u'$') inner.remove_prefix(1);
    if (!inner.empty() && inner.back() == u'$') inner.remove_suffix(1);
    // The position makes the field name unique even when references share a name. As parameter 0,
    // "$PH$" becomes the field "FLD0#PH", and the text "$PH$>7" becomes "$FLD0#PH$>7".
    const String fieldName = u"FLD" + IntToStr(i) + u"#" + String(inner);
    // The copied definition brings the field's own properties into the selection; only the name is
    // replaced.
    auto* def = static_cast<TSClass_FieldDef*>(defs->AddClassCopyToCollection(*p.ParameterDef()));
    def->SetField_Name(fieldName);
    record->SetValue(i, p.FinalValue());
    text = Ext_Str::ReplaceAll(text, relation, u"$" + fieldName + u"$");
  }
  SetFinalMacro(text);
}

String TSClass_Macro::CalculationMacro() const {
  const String final = FinalMacro();
  // The marker takes three characters, so "§T>abc" gives "abc", and a text of three characters or
  // fewer gives an empty one. Commas of a text macro stay, as they are not decimal signs there.
  if (MacroType() == TMacroType::mpmact_Text) return final.size() > 3 ? final.substr(3) : String();
  return Ext_Str::ReplaceChar(final, u',', u'.');
}

// ------------------------------------------------------------------ macro list

void TSClass_Macros::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Macro>();
}

void TSClass_Macros::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Macro::StaticClassInfo();
}

TSClass_Macro* TSClass_Macros::FindMacro(StringView macro) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Macro() == macro) return Item(i);
  return nullptr;
}

TSClass_Macro* TSClass_Macros::CheckAddMacro(const String& macro, TMacroType macroType) {
  // With empty texts refused here, a rule without a message adds no macro.
  if (macro.empty()) return nullptr;
  if (TSClass_Macro* existing = FindMacro(macro)) return existing;
  auto* m = static_cast<TSClass_Macro*>(AddClassToCollection(TSClass_Macro::StaticClassInfo()));
  // Only text and type are stored; the parameters come into being when PrepareMacroParameters is
  // called.
  m->SetMacro(macro);
  m->SetMacroType(macroType);
  return m;
}

void TSClass_Macros::SetParsingInfo(const TSClass_MacroParameter& parsed) {
  // A reference resolved once reaches its matching parameters in all macros of the list.
  for (int i = 0; i < Count(); ++i) Item(i)->SetParsingInfo(parsed);
}

void TSClass_Macros::SetValueInfo(const TSClass_MacroParameter& parsed) {
  for (int i = 0; i < Count(); ++i) Item(i)->SetValueInfo(parsed);
}

void TSClass_Macros::ResetValueInfo() {
  for (int i = 0; i < Count(); ++i) Item(i)->ResetValueInfo();
}

void TSClass_Macros::FormatValues() {
  // The result depends on the owning macro: the same empty value becomes "0" in a numeric macro
  // and an empty text in a text macro, unless a default applies.
  for (int i = 0; i < Count(); ++i) Item(i)->MacroParameters()->FormatValues();
}

void TSClass_Macros::BuildFinalMacros() {
  for (int i = 0; i < Count(); ++i) Item(i)->BuildFinalMacro();
}

void TSClass_Macros::RemoveMacrosByState(TMacroParameterState state) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Item(i)->MacroParameters()->HasParametersState(state)) AtFree(i);
}

void TSClass_Macros::RemoveMacrosByType(TMacroParameterType type) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Item(i)->MacroParameters()->HasParametersType(type)) AtFree(i);
}

bool TSClass_Macros::HasMacroParameter(StringView parameter) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->MacroParameters()->FindMacroParameter(parameter)) return true;
  return false;
}

bool TSClass_Macros::HasMacroParametersFormat(TMacroParameterFormat format) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->MacroParameters()->HasParametersFormat(format)) return true;
  return false;
}

void TSClass_Macros::RemoveUselessParameterReferences(TSClass_MacroParameters& parameterReferences) const {
  // Only the name decides, so a reference stays as long as some macro uses that name, even with a
  // different sub data-type condition.
  for (int i = parameterReferences.Count() - 1; i >= 0; --i)
    if (!HasMacroParameter(parameterReferences.Item(i)->Parameter())) parameterReferences.AtFree(i);
}

}  // namespace stavix
