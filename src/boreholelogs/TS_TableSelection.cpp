/*
 * Keeps a row selection as four stored properties and mirrors them in a run-time selector, which
 * decides the parameter kind. The plain setters write the property first and then the selector;
 * the date and number setters go the other way and store the text the selector has formed.
 * Expression merges macro and parameter, while the two field queries scan the macro's "$...$"
 * references. A quick-view value enters through HasChangedQVSelector, which stores it and then
 * refreshes the selector.
 */
#include "boreholelogs/TS_TableSelection.h"

#include <mutex>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "dictionaries/StavixSelections.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TableSelection, TS_Stavix)

namespace {

// The sample source options: a selection inside them is the samples' own.
constexpr uint16_t kClassIdSampleSourceOptions = 260;

// Whether a whole expression received from a request may replace the macro:
// a bounded length, no control characters, closed quotes, and a text the
// condition parser takes.
bool AcceptableQuickViewExpression(const String& text) {
  // A text of exactly kMaxQuickViewExpression characters still passes; the length is tested first
  // so that an overlong one is neither scanned nor parsed.
  if (text.size() > TSClass_TableSelection::kMaxQuickViewExpression) return false;
  size_t quotes = 0;
  for (char16_t c : text) {
    // Tabs and line breaks lie below 0x20 too, so a multi-line expression is refused.
    if (c < 0x20) return false;
    if (c == u'\'') ++quotes;
  }
  // A doubled apostrophe adds two to the count: 'O''Brien' has four and passes, 'abc has one and
  // is refused.
  if (quotes % 2 != 0) return false;
  try {
    String prepared;
    int_OpParams params;
    // Called for its exceptions alone: the prepared text and the parameters are thrown away, and a
    // parser error becomes false below.
    PrepareOpParams(nullptr, TStavixFieldType::stavft_Unknown, text, prepared, params);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The field names of the "$...$" references of a selection expression: each
// reference taken apart by the macro-reference parser, whose remaining name
// (without "%" marker, bracketed options and "@" format) is the field. A
// qualified name keeps its qualifier, since the selection filters on it.
std::vector<String> SelectionFieldNames(StringView text) {
  std::vector<String> names;
  size_t from = 0;
  for (;;) {
    // Dollar signs are paired from left to right, so in "$A$ > $B$" the text between the
    // references is not taken for one. A last "$" without a partner ends the scan.
    const size_t first = text.find(u'$', from);
    if (first == StringView::npos) break;
    const size_t second = text.find(u'$', first + 1);
    if (second == StringView::npos) break;
    String name, lead, cond, unit, trail;
    bool percent = false;
    Ext_Str::ParseMacroReference(text.substr(first, second - first + 1), name, lead, percent, cond, unit, trail);
    if (!name.empty()) names.push_back(name);
    from = second + 1;
  }
  return names;
}

}  // namespace

void AddTableSelectionClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_TableSelection::StaticClassInfo()); });
}

void TSClass_TableSelection::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
}

void TSClass_TableSelection::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FSelector = TS_Stavix::CreateRoot<TSClass_Selector>();
}

void TSClass_TableSelection::FreeRuntimeFields() {
  FSelector.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_TableSelection::SetDefaults() {
  inherited::SetDefaults();
  RefreshSelector();
}

void TSClass_TableSelection::RefreshSelector() {
  // Creates the selector when it is missing, so this can be called before InitRuntimeFields or
  // after FreeRuntimeFields.
  if (!FSelector) FSelector = TS_Stavix::CreateRoot<TSClass_Selector>();
  FSelector->SetSelectorName(SelectionName());
  FSelector->SetExpressionMacro(ExpressionMacro());
  FSelector->SetSelectorDefaultParam(SelectorDefaultParam());
  FSelector->SetAllowQuickConfig(AllowQuickConfig());
}

void TSClass_TableSelection::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* src = dynamic_cast<const TSClass_TableSelection*>(source);
  // A source of another class, or one without a selector, leaves the present selector as it is.
  if (!src || !src->FSelector) return;
  if (!FSelector) FSelector = TS_Stavix::CreateRoot<TSClass_Selector>();
  FSelector->AssignProperties(src->FSelector.get());
}

String TSClass_TableSelection::GetUserClassName() const {
  return GetMessage(HasAsParent(kClassIdSampleSourceOptions) ? 7550 : 3323);
}

TS_Stavix* TSClass_TableSelection::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

void TSClass_TableSelection::SetExpressionMacro(const String& v) {
  SetPVString(1, v);
  if (FSelector) FSelector->SetExpressionMacro(v);
}

void TSClass_TableSelection::SetSelectionName(const String& v) {
  SetPVString(2, v);
  if (FSelector) FSelector->SetSelectorName(v);
}

void TSClass_TableSelection::SetSelectorDefaultParam(const String& v) {
  SetPVString(3, v);
  if (FSelector) FSelector->SetSelectorDefaultParam(v);
}

void TSClass_TableSelection::SetAllowQuickConfig(bool v) {
  SetPVBoolean(4, v);
  if (FSelector) FSelector->SetAllowQuickConfig(v);
}

TSelectorParamType TSClass_TableSelection::ParamType() const {
  // Without a selector the selection counts as having no parameter, so Expression returns the
  // macro unchanged.
  return FSelector ? FSelector->ParamType() : TSelectorParamType::tspt_without;
}

String TSClass_TableSelection::Expression() const {
  const String macro = ExpressionMacro();
  const String param = SelectorDefaultParam();
  // With a string parameter, "$A$ = %STRINGPARAM" and abc give "$A$ = 'abc'". A placeholder of
  // another kind than ParamType stays in the text.
  switch (ParamType()) {
    case TSelectorParamType::tspt_string:
      return Ext_Str::ReplaceAllText(macro, u"%STRINGPARAM", Ext_Str::QuoteWith(param, u'\''));
    case TSelectorParamType::tspt_numeric:
      return Ext_Str::ReplaceAllText(macro, u"%NUMERICPARAM", param);
    case TSelectorParamType::tspt_date:
      return Ext_Str::ReplaceAllText(macro, u"%DATEPARAM", Ext_Str::QuoteWith(param, u'\''));
    default:
      return macro;
  }
}

double TSClass_TableSelection::ParamAsDate() const { return FSelector ? FSelector->ParamAsDate() : 0.0; }

void TSClass_TableSelection::SetParamAsDate(double date) {
  if (!FSelector) return;
  FSelector->SetParamAsDate(date);
  // The text is read back from the selector, so the stored property and the selector hold the same
  // formatted parameter.
  SetPVString(3, FSelector->SelectorDefaultParam());
}

double TSClass_TableSelection::ParamAsNumber() const { return FSelector ? FSelector->ParamAsNumber() : 0.0; }

void TSClass_TableSelection::SetParamAsNumber(double value) {
  if (!FSelector) return;
  FSelector->SetParamAsNumber(value);
  SetPVString(3, FSelector->SelectorDefaultParam());
}

String TSClass_TableSelection::GetParamFrameText() const {
  return FSelector ? FSelector->GetParamFrameText() : SelectorDefaultParam();
}

void TSClass_TableSelection::AddQueryFieldNames(std::vector<String>& List) const {
  // The macro is put in upper case before it is taken apart, so "$abc:x$" and "$ABC:X$" both
  // become "ABC.X" and are added once.
  for (const String& name : SelectionFieldNames(UpperCaseAscii(ExpressionMacro()))) {
    const String field = Ext_Str::ReplaceChar(name, u':', u'.');
    if (Ext_Str::IndexOfStr(List, field) < 0) List.push_back(field);
  }
}

void TSClass_TableSelection::AddUsedDatTypes(std::vector<String>& List) const {
  for (const String& name : SelectionFieldNames(ExpressionMacro())) {
    // A code has exactly three characters before the colon: "ABC:X" yields "ABC", while "AB:X" and
    // an unqualified name are passed over.
    if (name.find(u':') != 3) continue;
    const String code = name.substr(0, 3);
    if (Ext_Str::IndexOfStr(List, code) < 0) List.push_back(code);
  }
}

bool TSClass_TableSelection::HasQVSelector(TQVSelectorList* List) const {
  if (!AllowQuickConfig()) return false;
  // The entry is built from the selector's raw pointer while FSelector stays the owner, so it must
  // not be used after this selection is freed.
  if (List) List->emplace_back(SelectionName(), FSelector.get());
  return true;
}

bool TSClass_TableSelection::HasChangedQVSelector(const String& SelectorName, const String& SelectorParam) {
  if (!AllowQuickConfig()) return false;
  if (!SameText(SelectorName, SelectionName())) return false;
  if (HasParam()) {
    // one literal of the expression, never a piece of it
    SetPVString(3, TSClass_Selector::RequestParamText(ParamType(), SelectorParam));
  } else {
    // The test comes before the write, so a refused expression leaves the old macro in place.
    if (!AcceptableQuickViewExpression(SelectorParam)) throw EStavixError::CreateRes(3291);
    SetPVString(1, SelectorParam);
  }
  // The selector follows at once, so that the quick view and the expression
  // never show two different parameters until the settings are next read.
  RefreshSelector();
  return true;
}

}  // namespace stavix
