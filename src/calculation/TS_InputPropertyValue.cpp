/*
 * Holds one input property's value together with its variation (constant, list, range, statistic,
 * no value or auto), checks it, and writes it out as an engine parameter. A private copy of the
 * property's definitions supplies type, limits, defaults and units, and much of the behaviour
 * hangs on it and on the current unit GUID. Definitions are assigned first; that step picks the
 * unit and then fills in default value, range and list. PropertyValueInputType combines property
 * type, variation and enumerations into one input kind, which display, bounds and validation
 * branch on. TolvanXML finally copies the stored state into a parameter spec, turning dictionary
 * texts into codes.
 */
#include "calculation/TS_InputPropertyValue.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "calculation/TS_TolvanUnits.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix {

using namespace Ext_Str;

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertyValue, TS_Stavix)

namespace {

// Values that have a parent of this class are exempt from validation, see ClassIsValid.
constexpr uint16_t kIpvClassIdTolvanConfig = 793;
const String kIpvCrLf2 = u"\r\n\r\n";

// The ok flag is the way to tell an unreadable text from a real number. List checks, sorting and
// rounding depend on it, while RealValue drops it and passes the number on alone.
double IpvNumberOrZero(const String& text, bool& ok) { return TextToFloatCheck(text, ok); }

// The attribute of a tree node's name=value lines; empty when missing.
String IpvNodeAttribute(const TSClass_StavixTreeNode& node, StringView name) {
  // A node without attributes, a missing name and an attribute with nothing after the equals sign
  // all give an empty text, so callers cannot tell these cases apart.
  if (!node.Attributes) return String();
  for (const String& line : *node.Attributes) {
    // Only the first equals sign splits the line, so a value may contain more of them: "value=a=b"
    // yields "a=b" for the name "value". The first line with a matching name wins.
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    if (SameText(StringView(line).substr(0, eq), name)) return line.substr(eq + 1);
  }
  return String();
}

}  // namespace

// ----------------------------------------------------------------------------- object

void TSClass_InputPropertyValue::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // Constant is the starting variation. It is set only when InitProperty returns true for this
  // property, so the default depends on that result.
  if (InitProperty<TS_PropertyByte>(3)) SetVariationType(TInputPropertyVariationType::ipnt_constant);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyReal>(5);
  InitProperty<TS_PropertyReal>(6);
  InitProperty<TS_PropertyReal>(7);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyString>(9);
  InitProperty<TS_PropertyByte>(10);
}

void TSClass_InputPropertyValue::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Without definitions the object still answers: the unit-dependent getters fall back to zero,
  // false or empty, and the input kind is a plain numeric value. AssignInputPropertyDefinitions
  // ends this state.
  propertyDefinitions_.reset();
  Visible = true;
  InputPropertySortID = 0;
  ShowVariations = true;
  ShowUseInAnalysisName = true;
  AllowEdit = true;
  UseMinMaxAutoCorrect = false;
  DependenceUnvisible = false;
  SeriesValueCheck = TPropRefSeriesValueCheck::prrsvch_none;
  CurrentAutomaticType = TPropAutomaticType::prautot_without;
  ShowAutomaticType = false;
}

void TSClass_InputPropertyValue::FreeRuntimeFields() {
  propertyDefinitions_.reset();
  // The handlers are dropped together with the definitions, before the base class releases its
  // part, so nothing they captured is kept alive by this object afterwards.
  OnGetPossiblePickupItems = nullptr;
  OnGetDefaultPickupItems = nullptr;
  OnGetCurrentPickupItems = nullptr;
  OnSetCurrentPickupItems = nullptr;
  OnPropertyValueChange = nullptr;
  inherited::FreeRuntimeFields();
}

// Copies the state that lives outside the registered properties. A null source, or one of another
// class, ends after the inherited part and leaves the fields here as they were. The pickup and
// change handlers are not taken over, so a copy needs its own.
void TSClass_InputPropertyValue::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* s = source ? const_cast<TS_Stavix*>(source)->As<TSClass_InputPropertyValue>() : nullptr;
  if (!s) return;
  // The definitions are copied, not shared, because AssignInputPropertyDefinitions overwrites the
  // held object in place and would otherwise change the source as well.
  if (s->PropertyDefinitions())
    propertyDefinitions_ = s->PropertyDefinitions()->CreateCopy();
  else
    propertyDefinitions_.reset();
  Visible = s->Visible;
  InputPropertySortID = s->InputPropertySortID;
  ShowVariations = s->ShowVariations;
  ShowUseInAnalysisName = s->ShowUseInAnalysisName;
  AllowEdit = s->AllowEdit;
  UseMinMaxAutoCorrect = s->UseMinMaxAutoCorrect;
  DependenceUnvisible = s->DependenceUnvisible;
  SeriesValueCheck = s->SeriesValueCheck;
  CurrentAutomaticType = s->CurrentAutomaticType;
  ShowAutomaticType = s->ShowAutomaticType;
}

String TSClass_InputPropertyValue::GetUserClassName() const { return GetMessage(2230); }

// Null until definitions are assigned, which is why callers test the result before using it. The
// object remains owned by this value.
TSClass_InputProperty* TSClass_InputPropertyValue::PropertyDefinitions() const {
  return propertyDefinitions_ ? propertyDefinitions_->As<TSClass_InputProperty>() : nullptr;
}

bool TSClass_InputPropertyValue::IsNumericProperty() const {
  const auto* d = PropertyDefinitions();
  return d && d->PropertyType() == TInputPropertyType::iptp_numeric;
}

bool TSClass_InputPropertyValue::IsTextProperty() const {
  const auto* d = PropertyDefinitions();
  return d && d->PropertyType() == TInputPropertyType::iptp_text;
}

// ----------------------------------------------------------------------------- definitions and units

void TSClass_InputPropertyValue::AssignInputPropertyDefinitions(const TSClass_InputProperty& inputProperty,
                                                                const String& unitSystemGUID) {
  // An object that already exists is overwritten rather than replaced, so pointers handed out
  // earlier by PropertyDefinitions still refer to the held definitions.
  if (!propertyDefinitions_)
    propertyDefinitions_ = inputProperty.CreateCopy();
  else
    propertyDefinitions_->AssignClass(&inputProperty);
  SetPropertyGUID(inputProperty.PropertyGUID());
  // The order matters. The unit system gets the first say on the unit, InitializeTolvanUnit then
  // fills in the property's own unit only if none is set, and InitializeDefaultValue comes last
  // because default, decimals and limits are all looked up through the unit chosen before.
  if (!unitSystemGUID.empty()) SetupUnitSystem(unitSystemGUID);
  InitializeTolvanUnit();
  InitializeDefaultValue();
  InputPropertySortID = inputProperty.SortID;
}

// Reads the default from the definitions passed in, not from the held ones, and changes nothing
// but the variation type. File names and other property types keep the variation they have.
void TSClass_InputPropertyValue::AssignInputPropertyDefaultVariation(const TSClass_InputProperty& inputProperty) {
  if (inputProperty.PropertyType() == TInputPropertyType::iptp_numeric)
    SetVariationType(inputProperty.NumericDefinitions()->DefaultInputType());
  else if (inputProperty.PropertyType() == TInputPropertyType::iptp_text)
    SetVariationType(inputProperty.StringDefinitions()->DefaultInputType());
}

// A unit that is already set is left alone, so a choice made by SetupUnitSystem or stored earlier
// survives.
void TSClass_InputPropertyValue::InitializeTolvanUnit() {
  if (TolvanUnitGUID().empty() && IsNumericProperty())
    SetTolvanUnitGUID(PropertyDefinitions()->NumericDefinitions()->PropertyUnitGUID());
}

// Finds the numeric definitions that belong to the current unit. The UnitDepended getters go
// through here on each call and nothing is cached, so a new unit GUID switches defaults, decimals
// and limits at once.
const TSClass_InputPropertyNumeric* TSClass_InputPropertyValue::UnitNumericDef() const {
  const auto* d = PropertyDefinitions();
  return d ? d->TolvanNumericDef(TolvanUnitGUID()) : nullptr;
}

// Generates getters that fall back to the Empty argument when there are no definitions for the
// current unit. A limit of 0 therefore does not prove that a limit exists; ask
// UnitDependedHasErrorRange or UnitDependedHasWarningRange before comparing against one.
#define STAVIX_UNIT_DEPENDED(Type, Name, Empty) \
  Type TSClass_InputPropertyValue::UnitDepended##Name() const { \
    const auto* n = UnitNumericDef();                           \
    return n ? Type(n->Name()) : Empty;                         \
  }
STAVIX_UNIT_DEPENDED(double, DefaultValue, 0)
STAVIX_UNIT_DEPENDED(int, Decimals, 0)
STAVIX_UNIT_DEPENDED(double, SpinIncrement, 0)
STAVIX_UNIT_DEPENDED(double, MinValue, 0)
STAVIX_UNIT_DEPENDED(double, MaxValue, 0)
STAVIX_UNIT_DEPENDED(bool, MinValueExclude, false)
STAVIX_UNIT_DEPENDED(bool, MaxValueExclude, false)
STAVIX_UNIT_DEPENDED(double, MinValueWarning, 0)
STAVIX_UNIT_DEPENDED(double, MaxValueWarning, 0)
STAVIX_UNIT_DEPENDED(bool, MinValueWarningExclude, false)
STAVIX_UNIT_DEPENDED(bool, MaxValueWarningExclude, false)
STAVIX_UNIT_DEPENDED(String, DefaultValueList, String())
#undef STAVIX_UNIT_DEPENDED

bool TSClass_InputPropertyValue::UnitDependedHasWarningRange() const {
  const auto* n = UnitNumericDef();
  return n && n->HasWarningRange();
}

bool TSClass_InputPropertyValue::UnitDependedHasErrorRange() const {
  const auto* n = UnitNumericDef();
  return n && n->HasErrorRange();
}

const TSClass_Tolvan_Unit* TSClass_InputPropertyValue::GetCurrentTolvanUnit() const {
  if (TolvanUnitGUID().empty()) return nullptr;
  const TSClass_Tolvan_Config* config = TolvanConfig();
  return config ? config->FindUnit(TolvanUnitGUID()) : nullptr;
}

// The configured unit's short name comes first. Without a unit GUID, without a configuration or
// with a GUID the configuration does not find, a numeric property falls back to the unit text in
// its definitions.
String TSClass_InputPropertyValue::GetCurrentUnitAbbreviation() const {
  if (const auto* unit = GetCurrentTolvanUnit()) return unit->ShortName();
  if (IsNumericProperty()) return PropertyDefinitions()->NumericDefinitions()->PropertyUnit();
  return String();
}

// An empty abbreviation still gives "[]" here, whereas GetDisplayName leaves the brackets out in
// that case.
String TSClass_InputPropertyValue::GetCurrentUnitAbbreviationInBrackets() const {
  return u"[" + GetCurrentUnitAbbreviation() + u"]";
}

void TSClass_InputPropertyValue::SetupUnitSystem(const String& unitSystemGUID) {
  const auto* d = PropertyDefinitions();
  if (!d || !d->HasNumericUnit()) return;
  const String unit = d->FindUnitGUID(unitSystemGUID);
  // Without a unit for this system, or with the same unit as now, nothing is touched, not even
  // values that equal the defaults.
  if (unit.empty() || unit == TolvanUnitGUID()) return;
  // Numbers are never converted: only values still at the old unit's
  // defaults follow the new unit.
  const bool valueWasDefault = RealValue() == UnitDependedDefaultValue();
  // Both comparisons must be made before the unit GUID changes, because the defaults are read
  // through it; afterwards the old value would be compared with the new unit's default. With a
  // default of 20 in the old unit and 68 in the new one, a value of 20 becomes 68 and a value of
  // 25 stays 25.
  const bool listWasDefault = SameNumericValueList(InputValueList(), UnitDependedDefaultValueList());
  SetTolvanUnitGUID(unit);
  // The GUID is already the new one, so the default and the decimals used to write it both belong
  // to the new unit.
  if (valueWasDefault) SetRealValue(UnitDependedDefaultValue());
  if (listWasDefault) SetInputValueList(UnitDependedDefaultValueList());
}

// ----------------------------------------------------------------------------- texts and numbers

String TSClass_InputPropertyValue::FormatWithDecimals(double v) const {
  return FloatToDotStrFixed(UnitDependedDecimals(), v);
}

// The effective value as text: the user's input if there is one, otherwise the default of the
// definitions. Text defaults are returned as they stand, numeric ones are formatted with the
// unit's decimals. File names and other types have no fallback and give an empty text.
String TSClass_InputPropertyValue::ResultValue() const {
  String value = InputValue();
  if (!value.empty()) return value;
  const auto* d = PropertyDefinitions();
  if (!d) return value;
  switch (d->PropertyType()) {
    case TInputPropertyType::iptp_text:
      return d->StringDefinitions()->DefaultValue();
    case TInputPropertyType::iptp_numeric: {
      const auto v = VariationType();
      // An empty result tells ClassIsValid that a value is really missing. The no-value and auto
      // variations must not show a default either, as it would look like an entered number.
      if (d->NumericDefinitions()->WithoutDefaultValue() || v == TInputPropertyVariationType::ipnt_novalue ||
          v == TInputPropertyVariationType::ipnt_auto)
        return String();
      return FormatWithDecimals(UnitDependedDefaultValue());
    }
    default:
      return String();
  }
}

// Goes through ResultValue, so an empty input reads as the default. SetupUnitSystem relies on this
// to treat an untouched value as still being at its default.
double TSClass_InputPropertyValue::RealValue() const {
  bool ok;
  return IpvNumberOrZero(ResultValue(), ok);
}

void TSClass_InputPropertyValue::SetRealValue(double value) {
  // The value is stored as text, so digits beyond the unit's decimals are lost. Without
  // definitions the decimals would be 0 and cut off every fraction, hence the general format in
  // that case.
  if (PropertyDefinitions())
    SetInputValue(FormatWithDecimals(value));
  else
    SetInputValue(FloatToDotStrGeneral(value));
}

String TSClass_InputPropertyValue::DisplayValue() const {
  if (!PropertyDefinitions()) return String();
  const int decimals = UnitDependedDecimals();
  // A plain number shows its effective value, default included, in local notation, while the
  // stored text uses the dot notation. The other input kinds show what is stored, without a
  // default.
  if (PropertyValueInputType() == TPropertyValueInputType::ipft_numericValue)
    return FloatToLocalStrFixed(decimals, RealValue());
  switch (VariationType()) {
    case TInputPropertyVariationType::ipnt_list:
      return InputValueList();
    case TInputPropertyVariationType::ipnt_increment:
      return u"Min:" + FloatToLocalStrFixed(decimals, IncrementStart()) + u" Max:" +
             FloatToLocalStrFixed(decimals, IncrementEnd()) + u" Inc:" + FloatToLocalStrFixed(decimals, Increment());
    default:
      return InputValue();
  }
}

// Also heads the messages of ClassIsValid. The unit is added only if there is one, as in "Length
// [mm]"; without definitions the name is empty.
String TSClass_InputPropertyValue::GetDisplayName() const {
  const auto* d = PropertyDefinitions();
  if (!d) return String();
  const String unit = GetCurrentUnitAbbreviation();
  return unit.empty() ? d->Description() : d->Description() + u" [" + unit + u"]";
}

String TSClass_InputPropertyValue::GetDisplayNameWithoutUnit() const {
  const auto* d = PropertyDefinitions();
  return d ? d->Description() : String();
}

bool TSClass_InputPropertyValue::CanAddToStructure(const String& fldNamePrefix, String& fldName) const {
  // Clearing first makes sure that a refused property does not leave an older field name with the
  // caller. For a prefix "A_" and a macro name "Width" the result is "%A_Width".
  fldName.clear();
  if (!HasVisibleReference()) return false;
  fldName = u"%" + fldNamePrefix + PropertyDefinitions()->MacroName();
  return true;
}

bool TSClass_InputPropertyValue::HasUseFullDependencies() const {
  return HasVisibleReference() && PropertyDefinitions()->Dependencies()->Count() > 0;
}

// An automatic value counts only when the current automatic type is prautot_all; with another type
// it is still treated as having a value.
bool TSClass_InputPropertyValue::HasNoValueAutoAllVariation() const {
  const auto v = VariationType();
  return v == TInputPropertyVariationType::ipnt_novalue || v == TInputPropertyVariationType::ipnt_auto ||
         (AutomaticValue() && CurrentAutomaticType == TPropAutomaticType::prautot_all);
}

// ----------------------------------------------------------------------------- lists

int TSClass_InputPropertyValue::GetNumericValueList(std::vector<String>& list) const {
  // The entries are returned as texts and are not checked; NumericValueListOK does that.
  list = SplitInputPropertyList(InputValueList());
  return int(list.size());
}

// Despite its name this counts the entries of text lists too, and VariationCount uses it for both
// kinds.
int TSClass_InputPropertyValue::GetNumericValueListCount() const { return int(SplitInputPropertyList(InputValueList()).size()); }

String TSClass_InputPropertyValue::FirstValueFromList() const {
  const String list = InputValueList();
  const size_t comma = list.find(u',');
  return comma == String::npos ? String() : list.substr(0, comma);
}

std::vector<double> TSClass_InputPropertyValue::GetSortedNumericValueList() const {
  std::vector<double> out;
  for (const String& e : SplitInputPropertyList(InputValueList())) {
    bool ok;
    const double v = IpvNumberOrZero(e, ok);
    // Unreadable entries are skipped and duplicates stay, so "3,x,1,3" becomes 1, 3, 3. The result
    // can be shorter than GetNumericValueListCount says.
    if (ok) out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Compares by number, not by spelling, so "1.0,2" equals "1,2". The order counts: "1,2" and "2,1"
// are different lists.
bool TSClass_InputPropertyValue::SameNumericValueList(const String& list1, const String& list2) {
  const std::vector<String> a = SplitInputPropertyList(list1), b = SplitInputPropertyList(list2);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    bool ok;
    if (IpvNumberOrZero(a[i], ok) != IpvNumberOrZero(b[i], ok)) return false;
  }
  return true;
}

String TSClass_InputPropertyValue::RoundNumericValueList(const String& list) const {
  std::vector<String> entries = SplitInputPropertyList(list);
  const int decimals = UnitDependedDecimals();
  for (String& e : entries) {
    bool ok;
    const double v = IpvNumberOrZero(e, ok);
    // An entry that is not a number keeps its text, so the list does not lose what the user typed
    // and validation can still report it.
    if (!ok) continue;
    // Half away from zero on the decimals as written: a text like 1.005 is
    // a half even though its binary number lies just below it.
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    double r = v;
    // The small push away from zero lifts a half that is stored slightly too low. For 1.005 and 2
    // decimals, scaled is just under 100.5; the push takes it just over, round gives 101 and the
    // entry becomes 1.01. The push grows with the size of the number so that it still counts for
    // large ones. If scaling overflows, the value is left unrounded.
    if (std::isfinite(scaled))
      r = std::round(scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled)) / scale;
    e = FloatToDotStrFixed(decimals, r);
  }
  return JoinInputPropertyList(entries);
}

String TSClass_InputPropertyValue::GetCodesForStringValueList() const {
  const auto* d = PropertyDefinitions();
  // Meant for text properties, as the dictionary is taken from the string definitions. Without any
  // definitions there is nothing to look up, and the list is returned unchanged.
  if (!d) return InputValueList();
  const TSClass_Dictionary* dict = d->StringDefinitions()->Dictionary();
  std::vector<String> entries = SplitInputPropertyList(InputValueList());
  for (String& e : entries) {
    String code;
    // An entry without a code becomes an empty text, unlike a single value in EngineParameterSpec,
    // which then keeps its text.
    e = dict && dict->SEARCH_CodeStringByDefaultLong(e, code) ? code : String();
  }
  return JoinInputPropertyList(entries);
}

bool TSClass_InputPropertyValue::ValueOutsideErrorRange(double value, String& lowerQualifier,
                                                        String& upperQualifier) const {
  const bool minEx = UnitDependedMinValueExclude(), maxEx = UnitDependedMaxValueExclude();
  // The qualifiers are set before the early return, so callers get them even when the value is in
  // range or no range applies. They describe the limits, not which of the two was broken.
  lowerQualifier = minEx ? u">" : u"";
  upperQualifier = maxEx ? u"<" : u"";
  // With UseMinMaxAutoCorrect set, no value counts as outside the error range.
  // ValueOutsideWarningRange does not look at this flag.
  if (UseMinMaxAutoCorrect || !UnitDependedHasErrorRange()) return false;
  const double lo = UnitDependedMinValue(), hi = UnitDependedMaxValue();
  // A value equal to a limit is outside only if that limit is exclusive. For a range of 0 to 10
  // with an exclusive minimum, 0 is outside and 10 is inside.
  return value < lo || (value == lo && minEx) || value > hi || (value == hi && maxEx);
}

bool TSClass_InputPropertyValue::ValueOutsideWarningRange(double value, String& lowerQualifier,
                                                          String& upperQualifier) const {
  const bool minEx = UnitDependedMinValueWarningExclude(), maxEx = UnitDependedMaxValueWarningExclude();
  lowerQualifier = minEx ? u">" : u"";
  upperQualifier = maxEx ? u"<" : u"";
  if (!UnitDependedHasWarningRange()) return false;
  const double lo = UnitDependedMinValueWarning(), hi = UnitDependedMaxValueWarning();
  return value < lo || (value == lo && minEx) || value > hi || (value == hi && maxEx);
}

// Returns 0 for a good list, 1 for an empty list or an unreadable entry, 2 for an entry outside
// the error range and 3 for one outside the warning range only. ClassIsValid has messages for 1
// and 2 and lets 3 pass.
int TSClass_InputPropertyValue::NumericValueListOK() const {
  const std::vector<String> entries = SplitInputPropertyList(InputValueList());
  if (entries.empty()) return 1;
  int result = 0;
  const bool defs = PropertyDefinitions() != nullptr;
  for (const String& e : entries) {
    bool ok;
    const double v = IpvNumberOrZero(e, ok);
    if (!ok) return 1;
    // Without definitions there are no limits to test, but the remaining entries must still be
    // readable numbers.
    if (!defs) continue;
    String lq, uq;
    if (ValueOutsideErrorRange(v, lq, uq)) return 2;
    // A warning is only remembered and the loop goes on, because a later entry may still be
    // unreadable or outside the error range, and both of these outrank it.
    if (ValueOutsideWarningRange(v, lq, uq)) result = 3;
  }
  return result;
}

// Returns 0 if every entry is among the possible items, 1 for an empty list and 2 for an unknown
// entry. Names must match exactly. An installed OnGetPossiblePickupItems handler decides what is
// possible here too.
int TSClass_InputPropertyValue::StringValueListOK() const {
  const std::vector<String> entries = SplitInputPropertyList(InputValueList());
  if (entries.empty()) return 1;
  TInputPickupItems possible;
  GetPossiblePickupItems(possible, TInputPropertyVariationType::ipnt_list);
  for (const String& e : entries) {
    const bool found = std::any_of(possible.begin(), possible.end(),
                                   [&](const TInputPickupItem& item) { return item.Name == e; });
    if (!found) return 2;
  }
  return 0;
}

namespace {

// The smallest (or largest) numeric value the property value can take.
bool InputPropertyBoundValue(const TSClass_InputPropertyValue& v, bool largest, double& value) {
  // Set first, so the caller finds 0 rather than an old number when the function returns false.
  value = 0;
  switch (v.PropertyValueInputType()) {
    case TPropertyValueInputType::ipft_numericValue:
      value = v.RealValue();
      return true;
    case TPropertyValueInputType::ipft_numericList: {
      if (v.NumericValueListOK() != 0) return false;
      const auto list = v.GetSortedNumericValueList();
      if (list.empty()) return false;
      // Taking the first or last element works only because GetSortedNumericValueList sorts in
      // ascending order.
      value = largest ? list.back() : list.front();
      return true;
    }
    case TPropertyValueInputType::ipft_numericIncrement:
      value = largest ? v.IncrementEnd() : v.IncrementStart();
      return true;
    // Pickups, statistics and texts have no bound that could be given, so the caller must look at
    // the result before using the value.
    default:
      return false;
  }
}

}  // namespace

bool TSClass_InputPropertyValue::GetMinRealValue(double& value) const {
  return InputPropertyBoundValue(*this, false, value);
}

bool TSClass_InputPropertyValue::GetMaxRealValue(double& value) const {
  return InputPropertyBoundValue(*this, true, value);
}

void TSClass_InputPropertyValue::GetPossiblePickupItems(TInputPickupItems& items,
                                                        TInputPropertyVariationType variationType) const {
  // A handler replaces the built-in lookup completely. In the built-in path items are appended,
  // not replaced, so callers pass an empty list if they want just these.
  if (OnGetPossiblePickupItems) {
    OnGetPossiblePickupItems(items, variationType);
    return;
  }
  const auto* d = PropertyDefinitions();
  if (!d) return;
  std::vector<String> lines;
  if (d->PropertyType() == TInputPropertyType::iptp_numeric) {
    if (const auto* n = UnitNumericDef()) n->HasEnumerations(lines);
  } else if (d->PropertyType() == TInputPropertyType::iptp_text) {
    const auto* s = d->StringDefinitions();
    if (s->PropertyType() == TInpPropTp::tipt_Dict) {
      if (const TSClass_Dictionary* dict = s->Dictionary()) {
        // The dictionary's long texts become the item names. They are also what the value stores,
        // and they are turned into codes only when the engine input is written.
        TDictionaryLongList longs;
        dict->GetDefaultLongs(longs, dicblo_OrderByTreeStructure, nullptr, TResourceLanguage(0));
        for (auto& [text, code] : longs) lines.push_back(text);
      }
    } else {
      s->HasEnumerations(lines);
    }
  }
  for (String& line : lines) items.push_back({std::move(line), nullptr});
}

void TSClass_InputPropertyValue::GetDefaultPickupItems(TInputPickupItems& items) const {
  if (OnGetDefaultPickupItems) {
    OnGetDefaultPickupItems(items);
    return;
  }
  // Numeric properties offer no default items here; their default list reaches the value through
  // InitializeDefaultValue.
  if (IsTextProperty()) {
    const String def = PropertyDefinitions()->StringDefinitions()->DefaultValue();
    if (!def.empty()) items.push_back({def, nullptr});
  }
}

void TSClass_InputPropertyValue::GetCurrentPickupItems(TInputPickupItems& items) const {
  if (OnGetCurrentPickupItems) {
    OnGetCurrentPickupItems(items);
    return;
  }
  for (String& e : SplitInputPropertyList(InputValueList())) items.push_back({std::move(e), nullptr});
}

void TSClass_InputPropertyValue::SetCurrentPickupItems(TInputPickupItems& items) {
  // Unlike the handlers of the three getters, this one does not replace the built-in step: the
  // names are joined and stored in any case. Items "A" and "B" are stored as "A,B", the form that
  // GetCurrentPickupItems splits again.
  if (OnSetCurrentPickupItems) OnSetCurrentPickupItems(items);
  String joined;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) joined += u',';
    joined += items[i].Name;
  }
  SetInputValueList(joined);
}

// Replaces the current selection. If the property has no default, asking for the default items
// leaves the list empty.
void TSClass_InputPropertyValue::SelectAllOrDefaultPickupItems(bool defaultItems) {
  TInputPickupItems items;
  if (defaultItems)
    GetDefaultPickupItems(items);
  else
    GetPossiblePickupItems(items, TInputPropertyVariationType::ipnt_listAllButton);
  SetCurrentPickupItems(items);
}

// Falls back to constant when the definitions do not allow the current variation. Only the type
// changes; a stored list or range stays and is there again if the variation is switched back.
void TSClass_InputPropertyValue::CheckAllowVariation() {
  const auto* d = PropertyDefinitions();
  if (!d) return;
  using V = TInputPropertyVariationType;
  const V v = VariationType();
  // These two are accepted without asking the definitions, which also means that the fallback
  // itself can never be refused.
  if (v == V::ipnt_constant || v == V::ipnt_listAllButton) return;
  bool allowed = true;
  if (d->PropertyType() == TInputPropertyType::iptp_numeric) {
    const auto* n = d->NumericDefinitions();
    switch (v) {
      case V::ipnt_statistic: allowed = n->AllowInputTypeStatistic(); break;
      case V::ipnt_increment: allowed = n->AllowInputTypeIncrement(); break;
      case V::ipnt_list: allowed = n->AllowInputTypeList(); break;
      case V::ipnt_novalue: allowed = n->AllowInputTypeNoValue(); break;
      case V::ipnt_auto: allowed = n->AllowInputTypeAuto(); break;
      default: break;
    }
  } else if (d->PropertyType() == TInputPropertyType::iptp_text) {
    const auto* s = d->StringDefinitions();
    switch (v) {
      case V::ipnt_list: allowed = s->AllowInputTypeList(); break;
      case V::ipnt_novalue: allowed = s->AllowInputTypeNoValue(); break;
      case V::ipnt_auto: allowed = s->AllowInputTypeAuto(); break;
      default: break;
    }
  }
  if (!allowed) SetVariationType(V::ipnt_constant);
}

// ----------------------------------------------------------------------------- variation

TPropertyValueInputType TSClass_InputPropertyValue::PropertyValueInputType() const {
  using T = TPropertyValueInputType;
  using V = TInputPropertyVariationType;
  const auto* d = PropertyDefinitions();
  // Without definitions the value counts as a plain number. DisplayValue and ClassIsValid handle
  // missing definitions on their own before they get here.
  if (!d) return T::ipft_numericValue;
  const V v = VariationType();
  switch (d->PropertyType()) {
    case TInputPropertyType::iptp_numeric: {
      std::vector<String> lines;
      const auto* n = UnitNumericDef();
      // Enumerations are looked up for the current unit, so changing the unit can turn a free
      // number into a pickup or back. The lines are only needed for the call; the result is what
      // counts.
      const bool enumerated = n && n->HasEnumerations(lines);
      switch (v) {
        case V::ipnt_constant:
        case V::ipnt_novalue:
        case V::ipnt_auto: return enumerated ? T::ipft_numericPickup : T::ipft_numericValue;
        case V::ipnt_list: return enumerated ? T::ipft_numericPickupList : T::ipft_numericList;
        case V::ipnt_increment: return T::ipft_numericIncrement;
        case V::ipnt_statistic: return T::ipft_numericStatistic;
        default: return T::ipft_numericValue;
      }
    }
    case TInputPropertyType::iptp_text:
      switch (v) {
        case V::ipnt_constant:
        case V::ipnt_novalue:
        case V::ipnt_auto:
          return d->StringDefinitions()->PropertyType() != TInpPropTp::tipt_Simple ? T::ipft_stringPickup
                                                                                   : T::ipft_stringValue;
        case V::ipnt_list: return T::ipft_stringPickupList;
        default: return T::ipft_numericValue;
      }
    case TInputPropertyType::iptp_filename: return T::ipft_stringFileName;
    default: return T::ipft_numericValue;
  }
}

int TSClass_InputPropertyValue::VariationCount() const {
  using V = TInputPropertyVariationType;
  const auto* d = PropertyDefinitions();
  // Profile input, profile values and parameter group values count as a single variation whatever
  // list or range they hold.
  if (!d || d->ProfileInput() || IsProfileValue() || IsParameterGroupValue()) return 1;
  if (d->PropertyType() == TInputPropertyType::iptp_text) {
    // An empty list still counts as one, so a product of such counts does not become zero.
    if (VariationType() == V::ipnt_list) return std::max(1, GetNumericValueListCount());
    return 1;
  }
  if (d->PropertyType() != TInputPropertyType::iptp_numeric) return 1;
  if (d->NumericDefinitions()->DoNotCountVariations()) return 1;
  if (VariationType() == V::ipnt_list) return std::max(1, GetNumericValueListCount());
  if (VariationType() == V::ipnt_increment) {
    const double start = IncrementStart(), end = IncrementEnd(), step = Increment();
    // Written with negations so that a step or limit that is not a number also ends here instead
    // of entering the loop.
    if (!(step > 0) || !(start < end)) return 1;
    // Counted by repeated addition as the engine input enumerates the
    // values; a range that would count more than the cap stops there.
    int count = 1;
    // Start counts as the first value and the end is included when it is hit: 0 to 10 in steps of
    // 2.5 gives 5, in steps of 4 it gives 3 (0, 4, 8). A division could round differently from the
    // repeated addition and give another count.
    double running = start + step;
    while (running <= end && count < kMaxRangeVariations) {
      ++count;
      const double next = running + step;
      // Near 1e17 neighbouring doubles lie 16 apart, so adding 1 changes nothing and running would
      // never reach the end. The loop would then count up to the cap anyway; this takes the result
      // directly.
      if (next == running) {  // the step vanishes against the running value
        count = kMaxRangeVariations;
        break;
      }
      running = next;
    }
    return count;
  }
  return 1;
}

void TSClass_InputPropertyValue::InitializeDefaultValue() {
  // Writes the effective value back, so a default becomes a stored input. From then on it no
  // longer follows the definitions by itself, only through SetupUnitSystem.
  SetInputValue(ResultValue());
  const auto* d = PropertyDefinitions();
  if (!d) return;
  // Equal limits, such as 0 and 0, are taken as a range not yet entered. The warning range is
  // preferred as the start. With 10 to 50 the increment becomes 40, which VariationCount counts as
  // the two values 10 and 50.
  if (IncrementStart() == IncrementEnd()) {
    if (UnitDependedHasWarningRange()) {
      SetIncrementStart(UnitDependedMinValueWarning());
      SetIncrementEnd(UnitDependedMaxValueWarning());
    } else {
      SetIncrementStart(UnitDependedMinValue());
      SetIncrementEnd(UnitDependedMaxValue());
    }
    SetIncrement(IncrementEnd() - IncrementStart());
  }
  // A list that is already filled is kept, so assigning definitions again does not overwrite the
  // user's entries.
  if (InputValueList().empty()) {
    if (d->PropertyType() == TInputPropertyType::iptp_numeric)
      SetInputValueList(UnitDependedDefaultValueList());
    else if (d->PropertyType() == TInputPropertyType::iptp_text)
      SetInputValueList(d->StringDefinitions()->DefaultValue());
  }
}

void TSClass_InputPropertyValue::ContentFromXMLValue(const TSClass_StavixTreeNode& node) {
  using V = TInputPropertyVariationType;
  if (!node.Attributes) return;
  const String value = IpvNodeAttribute(node, u"value");
  const String values = IpvNodeAttribute(node, u"values");
  const String variation = IpvNodeAttribute(node, u"variation");
  // No value and auto return at once, so stored value, list and range keep their earlier content.
  if (SameText(variation, u"noValue")) {
    SetVariationType(V::ipnt_novalue);
    return;
  }
  if (SameText(variation, u"auto")) {
    SetVariationType(V::ipnt_auto);
    return;
  }
  if (SameText(variation, u"values")) {
    // The list may come in either attribute; "values" goes first and "value" is used when it is
    // empty.
    const String list = values.empty() ? value : values;
    SetInputValueList(list);
    // A list with a single entry is read as a constant: "7" becomes the value 7 with constant
    // variation, "7,8" stays a list. The list text is stored in both cases.
    if (const std::vector<String> entries = SplitInputPropertyList(list); entries.size() == 1) {
      SetInputValue(entries.front());  // the entry itself, without blanks or empty entries
      SetVariationType(V::ipnt_constant);
    } else {
      SetVariationType(V::ipnt_list);
    }
  } else if (SameText(variation, u"range")) {
    bool ok;
    SetIncrementStart(IpvNumberOrZero(IpvNodeAttribute(node, u"min-value"), ok));
    SetIncrementEnd(IpvNumberOrZero(IpvNodeAttribute(node, u"max-value"), ok));
    SetIncrement(IpvNumberOrZero(IpvNodeAttribute(node, u"inc-value"), ok));
    SetVariationType(V::ipnt_increment);
  } else {
    // Reached for a missing or unknown variation as well, so a node with nothing but a value is
    // read as a constant. The "values" text steps in only if the input is still empty.
    SetInputValue(value);
    SetVariationType(V::ipnt_constant);
    if (InputValue().empty()) SetInputValue(values);
  }
  if (IsTextProperty() && PropertyDefinitions()->StringDefinitions()->PropertyType() == TInpPropTp::tipt_Dict) {
    if (const TSClass_Dictionary* dict = PropertyDefinitions()->StringDefinitions()->Dictionary()) {
      String longText;
      // Replaces the text read from the node by the dictionary's long text, the form in which the
      // value is kept and shown. If the search finds nothing, the text stays as read.
      if (dict->SEARCH_DefaultLong(InputValue(), longText, false)) SetInputValue(longText);
    }
  }
}

// ----------------------------------------------------------------------------- validation

bool TSClass_InputPropertyValue::ClassIsValid(TTS_ValidInfo& info) const {
  using T = TPropertyValueInputType;
  using V = TInputPropertyVariationType;
  const auto* d = PropertyDefinitions();
  // Values that cannot be edited, have no definitions, are hidden by a dependency or carry no
  // value of their own pass without a check. info is not touched then, so its earlier content
  // remains.
  if (!AllowEdit || !d || HasAsParent(kIpvClassIdTolvanConfig) || DependenceUnvisible ||
      VariationType() == V::ipnt_novalue || VariationType() == V::ipnt_auto)
    return true;
  // Only failures write to info, and the first one ends the check. The const_cast is needed
  // because info takes a non-const pointer to the object that failed.
  auto fail = [&](const String& text) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_InputPropertyValue*>(this);
    info.ErrorMessage = text;
    return false;
  };
  auto failMsg = [&](uint16_t id) { return fail(GetDisplayName() + u":" + kIpvCrLf2 + GetMessage(id)); };
  const int decimals = UnitDependedDecimals();
  // The message quotes the limits of the error range, the only range that makes a value invalid
  // here. The qualifiers mark exclusive limits, as in "> 0".
  auto rangeMessage = [&](const String& lq, const String& uq) {
    return fail(GetMessageFmt(
        4227, {Variant::FromString(GetDisplayName()),
               Variant::FromString(u" " + lq + FloatToLocalStrFixed(decimals, UnitDependedMinValue()) + u" "),
               Variant::FromString(u" " + uq + FloatToLocalStrFixed(decimals, UnitDependedMaxValue()))}));
  };
  String lq, uq;
  switch (PropertyValueInputType()) {
    case T::ipft_numericValue:
      // Tests the effective value, so an empty input is accepted as long as a default stands in
      // for it. The text kinds further down test the input itself, where a default does not help.
      if (ResultValue().empty()) return failMsg(4579);
      if (ValueOutsideErrorRange(RealValue(), lq, uq)) return rangeMessage(lq, uq);
      break;
    case T::ipft_numericList:
      switch (NumericValueListOK()) {
        case 1: return failMsg(4226);
        // The qualifiers are left empty because NumericValueListOK keeps its own and returns just
        // a code.
        case 2: return rangeMessage(String(), String());
        default: break;
      }
      break;
    case T::ipft_numericIncrement:
      // Start must lie strictly below end; equal limits are refused. The step may be as large as
      // the whole range but no larger: for 0 to 10 a step of 10 passes and 12 fails.
      if (!(IncrementStart() < IncrementEnd())) return failMsg(7326);
      if (Increment() == 0 || Increment() > IncrementEnd() - IncrementStart()) return failMsg(4225);
      // Testing both ends is enough, since the values in between lie inside the error range if the
      // ends do.
      if (ValueOutsideErrorRange(IncrementStart(), lq, uq) || ValueOutsideErrorRange(IncrementEnd(), lq, uq))
        return rangeMessage(lq, uq);
      break;
    case T::ipft_stringValue:
    case T::ipft_stringFileName:
      // File names that may stay empty are accepted here and also skip the series check at the
      // end.
      if (d->PropertyType() == TInputPropertyType::iptp_filename && d->FileNameDefinitions()->AllowInputTypeNoValue())
        return true;
      if (InputValue().empty()) return failMsg(5908);
      break;
    case T::ipft_stringPickup:
      if (InputValue().empty()) return failMsg(5908);
      break;
    case T::ipft_stringPickupList:
      switch (StringValueListOK()) {
        case 1: return failMsg(5908);
        case 2: return failMsg(1866);
        default: break;
      }
      break;
    default:
      break;
  }
  // The series check runs only after the value's own checks have passed, so their messages take
  // precedence.
  return SeriesValueIsValid(info);
}

// ----------------------------------------------------------------------------- registration

void AddInputPropertyValueClasses() {
  // Registration happens once, however often and from however many threads this is called.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_InputPropertyValue::StaticClassInfo()); });
}

// ---------------------------------------------------------------- engine input

namespace {

TTolvanParamVariation EngineVariationOf(TInputPropertyVariationType t) {
  switch (t) {
    case ipnt_list:
    // The variation used by the select-all button reaches the engine as an ordinary list.
    case ipnt_listAllButton:
      return TTolvanParamVariation::List;
    case ipnt_increment:
      return TTolvanParamVariation::Increment;
    case ipnt_statistic:
      return TTolvanParamVariation::Statistic;
    case ipnt_novalue:
      return TTolvanParamVariation::NoValue;
    case ipnt_auto:
      return TTolvanParamVariation::Auto;
    default:
      return TTolvanParamVariation::Constant;
  }
}

// The parameter element of one input-property value.
TTolvanParameterSpec EngineParameterSpec(const TSClass_InputPropertyValue& v) {
  // Value, list and range are all copied whatever the variation is, so p.Variation is what tells
  // which of them applies.
  TTolvanParameterSpec p;
  p.GUID = v.PropertyGUID();
  const TSClass_InputProperty* def = v.PropertyDefinitions();
  p.Name = def ? def->XMLName() : String();
  p.UseInObjectIds = v.UseInAnalysisName();
  p.Automatic = v.AutomaticValue();
  p.Variation = EngineVariationOf(v.VariationType());
  p.Value = v.InputValue();
  p.ValueList = v.InputValueList();
  p.IncrementStart = v.IncrementStart();
  p.IncrementEnd = v.IncrementEnd();
  p.Increment = v.Increment();
  // Without definitions the parameter goes out as numeric, with an empty name and 0 decimals.
  switch (def ? def->PropertyType() : iptp_numeric) {
    case iptp_numeric:
      p.PropertyType = TTolvanParamPropertyType::Numeric;
      p.Decimals = v.UnitDependedDecimals();
      p.UnitShortName = v.GetCurrentUnitAbbreviation();
      break;
    case iptp_text: {
      p.PropertyType = TTolvanParamPropertyType::Text;
      const TSClass_InputPropertyString* text = def->StringDefinitions();
      const TInpPropTp kind = text ? text->PropertyType() : tipt_Simple;
      p.IsEnum = kind != tipt_Simple;
      // a dictionary property writes the codes of its long texts: a single
      // value the code of its text (a text no code has stays as it is), a
      // list the codes of its entries
      if (kind == tipt_Dict) {
        // text cannot be null at this point, since a missing one would have made kind tipt_Simple.
        const TSClass_Dictionary* dictionary = text->Dictionary();
        const String code = dictionary && !p.Value.empty() ? dictionary->SEARCH_CodeStringByDefaultLong(p.Value, true)
                                                           : String();
        if (!code.empty()) p.Value = code;
        p.ValueList = v.GetCodesForStringValueList();
      }
      break;
    }
    case iptp_filename:
      p.PropertyType = TTolvanParamPropertyType::FileName;
      break;
    // Every type other than numeric, text and file name is written as a date.
    default:
      p.PropertyType = TTolvanParamPropertyType::Date;
      break;
  }
  return p;
}

}  // namespace

// Adds one parameter to the parent and writes the state as stored. Nothing is validated on the
// way; that is left to ClassIsValid.
void TSClass_InputPropertyValue::TolvanXML(TTolvanXmlOut& parentNode) const {
  parentNode.AddParameter(EngineParameterSpec(*this));
}

}  // namespace stavix
