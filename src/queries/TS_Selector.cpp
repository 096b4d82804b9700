/*
 * Turns a selector's stored macro and parameter into a finished condition text, and converts the
 * parameter between stored text, dates, numbers and what a user sees. ParamType finds the
 * placeholder, Expression replaces it, and the two ContainsHas tests read that finished text, not
 * the macro. BuildParameters needs data from the measurement description and gets it through the
 * callbacks in SelectorMeasurementServices, so it adds nothing until these are registered.
 */
#include "queries/TS_Selector.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Selector, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Selectors, TS_Stavix)

namespace {

constexpr StringView kSelStringParam = u"%STRINGPARAM";
constexpr StringView kSelNumericParam = u"%NUMERICPARAM";
constexpr StringView kSelDateParam = u"%DATEPARAM";

}  // namespace

TSelectorMeasurementServices& SelectorMeasurementServices() {
  // The local static is built on the first call, so code that registers callbacks at start-up
  // finds a live object whatever the initialization order of the source files.
  static TSelectorMeasurementServices services;
  return services;
}

String EscapeSelectorText(StringView value) { return Ext_Str::ReplaceAll(value, u"'", u"''"); }

// ---------------------------------------------------------------- selector

void TSClass_Selector::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyWord32>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyString>(7);
}

String TSClass_Selector::GetUserClassName() const {
  const String name = SelectorName();
  return name.empty() ? GetMessage(3321) : name;
}

TSelectorParamType TSClass_Selector::ParamType() const {
  const String macro = ExpressionMacro();
  // The order of the tests matters: a macro holding both %STRINGPARAM and %NUMERICPARAM counts as
  // numeric, and Expression then replaces only %NUMERICPARAM.
  if (Ext_Str::ContainsText(kSelNumericParam, macro)) return TSelectorParamType::tspt_numeric;
  if (Ext_Str::ContainsText(kSelStringParam, macro)) return TSelectorParamType::tspt_string;
  if (Ext_Str::ContainsText(kSelDateParam, macro)) return TSelectorParamType::tspt_date;
  return TSelectorParamType::tspt_without;
}

String TSClass_Selector::Expression() const {
  const String macro = ExpressionMacro();
  const String param = SelectorDefaultParam();
  switch (ParamType()) {
    case TSelectorParamType::tspt_string:
      // With the parameter B1, NAME=%STRINGPARAM becomes NAME='B1'. The numeric case adds no
      // quotes, so DEPTH>%NUMERICPARAM with 2.5 becomes DEPTH>2.5.
      return Ext_Str::ReplaceAllText(macro, kSelStringParam, Ext_Str::QuoteWith(param, u'\''));
    case TSelectorParamType::tspt_numeric:
      return Ext_Str::ReplaceAllText(macro, kSelNumericParam, param);
    case TSelectorParamType::tspt_date:
      return Ext_Str::ReplaceAllText(macro, kSelDateParam, Ext_Str::QuoteWith(param, u'\''));
    default:
      return macro;
  }
}

bool TSClass_Selector::ContainsHasAny() const {
  const String e = Expression();
  return Ext_Str::ContainsText(u"HAS", e) && Ext_Str::ContainsText(u"%ANY", e);
}

bool TSClass_Selector::ContainsHasLoop() const { return Ext_Str::ContainsText(u"HASLOOP", Expression()); }

bool TSClass_Selector::UndefinedObject() const { return Ext_Str::Trim(SelectionObject()).empty(); }

bool TSClass_Selector::IsDataTypeSelection() const {
  // Blanks around the relation do not count: " G78 " is a data-type selection just as "G78" is.
  return UndefinedObject() || Ext_Str::Trim(SelectionObject()).size() == 3;
}

double TSClass_Selector::ParamAsDate() const {
  const String p = SelectorDefaultParam();
  // Length and digits are checked before the conversion: "2024-01-31" has ten characters and gives
  // 0, while "20240131" goes on to SQLStrToDate.
  if (p.size() != 8) return 0;
  for (char16_t c : p)
    if (c < u'0' || c > u'9') return 0;
  return Ext_Str::SQLStrToDate(p);
}

void TSClass_Selector::SetParamAsDate(double date) { SetSelectorDefaultParam(Ext_Str::DateToSQLStr(false, date)); }

double TSClass_Selector::ParamAsNumber() const {
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(SelectorDefaultParam(), ok);
  return ok ? v : 0;
}

void TSClass_Selector::SetParamAsNumber(double value) { SetSelectorDefaultParam(Ext_Str::FloatToDotStr(value)); }

String TSClass_Selector::GetParamFrameText(const Ext_Str::TLocaleSettings& ls) const {
  switch (ParamType()) {
    case TSelectorParamType::tspt_numeric:
      return Ext_Str::DotToDecimalSeparator(SelectorDefaultParam(), ls);
    case TSelectorParamType::tspt_date:
      return Ext_Str::DateToOrderedStr(ParamAsDate(), ls);
    default:
      return SelectorDefaultParam();
  }
}

bool TSClass_Selector::HasDictionary() const {
  const auto& has = TPJO_Database::PRJMAN_Services().HasDictionaryRegistrationItem;
  const String descriptor = SelectorDictionary();
  // The callback is tested before the call because calling an empty std::function throws; without
  // a registration the answer is simply false.
  return !descriptor.empty() && has && has(descriptor);
}

void TSClass_Selector::BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                       const TS_Stavix* measurementDescription) const {
  if (!measurementDescription || !IsDataTypeSelection()) return;
  const TSelectorMeasurementServices& s = SelectorMeasurementServices();
  if (!s.AddDataTypeParameters) return;
  if (!UndefinedObject()) {
    s.AddDataTypeParameters(*measurementDescription, Ext_Str::Trim(SelectionObject()), tree, parentNode);
    return;
  }
  // Without a relation the data types come from the second callback, which may be unset even when
  // the first one is registered.
  if (!s.ComplexDataTypeEntries) return;
  std::vector<String> entries;
  s.ComplexDataTypeEntries(*measurementDescription, entries);
  for (const String& entry : entries) {
    // An entry such as "Sieve [G78]" yields G78; an entry without a bracketed descriptor is
    // skipped.
    const String descriptor = Ext_Str::ExtractBracketed(entry, u'[', u']');
    if (!descriptor.empty()) s.AddDataTypeParameters(*measurementDescription, descriptor, tree, parentNode);
  }
}

String TSClass_Selector::RequestParamText(TSelectorParamType type, const String& value) {
  if (type != TSelectorParamType::tspt_numeric) return EscapeSelectorText(value);
  // A decimal comma is accepted, so " 1,5 " is stored as "1.5". The strict check must stay because
  // Expression inserts a numeric parameter without quotes, where other text would become part of
  // the condition.
  const String number = Ext_Str::ReplaceChar(Ext_Str::Trim(value), u',', u'.');
  Ext_Str::StrToFloatStrict(number);  // raises for a text that is no number
  return number;
}

// ---------------------------------------------------------------- collection

void TSClass_Selectors::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Selector>();
}

String TSClass_Selectors::GetUserClassName() const { return GetMessage(3322); }

void TSClass_Selectors::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Selector::StaticClassInfo();
}

TSClass_Selector* TSClass_Selectors::AddSelector() {
  return static_cast<TSClass_Selector*>(AddClassToCollection(TSClass_Selector::StaticClassInfo()));
}

}  // namespace stavix
