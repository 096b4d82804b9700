/*
 * Keeps a set of input values in step with its configuration and turns it into formula text, table
 * fields, records, engine XML and variation counts. PrepareFromConfig prunes or hides unused
 * values, ensures the needed ones, sorts them and ends with CheckDependencies, which evaluates the
 * conditions on a temporary record made by AddToStructure and AddToRecord. Values find one another
 * by property GUID through their common set, which is how profiles and parameter groups are
 * linked. Sections lie one level above: a value can be checked against the previous section, and
 * the variation counts of the sections are multiplied.
 */
#include "calculation/TS_InputPropertiesValues.h"

#include <algorithm>
#include <mutex>

#include "boreholelogs/TS_LogSettings.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/StavixSelections.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

using namespace Ext_Str;

STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertiesValues, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_InputPropertiesValuesCollection, TS_Stavix)

namespace {

constexpr uint16_t kIpvsClassIdTolvanConfig = 793;
constexpr uint16_t kIpvsClassIdGraphicDocument = 135;
// Position given to hidden values, so that the sort in PrepareFromConfig puts them behind every
// value with a smaller position.
constexpr int32_t kIpvsUnusedSortID = 9999;

bool IpvsContainsGUID(const String& list, const String& guid) {
  for (const String& e : SplitInputPropertyList(list))
    if (e == guid) return true;
  return false;
}

// Replaces every occurrence of the pattern, letters compared without case.
String IpvsReplaceIgnoringCase(const String& text, const String& pattern, const String& replacement) {
  // An empty pattern would match everywhere without moving pos, and the loop would never end.
  if (pattern.empty()) return text;
  String out;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text.size() - pos >= pattern.size() && SameText(StringView(text).substr(pos, pattern.size()), pattern)) {
      // The inserted text is not scanned again in this call: "a$X$b" with the pattern "$x$" and
      // the replacement "5" gives "a5b".
      out += replacement;
      pos += pattern.size();
    } else {
      out += text[pos++];
    }
  }
  return out;
}

}  // namespace

// ============================================================================= value set

void TSClass_InputPropertiesValues::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputPropertyValue>();
}

void TSClass_InputPropertiesValues::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputPropertyValue::StaticClassInfo();
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

void TSClass_InputPropertiesValues::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  if (auto* foundation = FindAnalysisOwner(*this, ITolvanAnalysisOwner::TOwnerKind::Foundation))
    foundation->PrepareObjectProperties();
}

bool TSClass_InputPropertiesValues::HorizontalInputProperties() const { return !HasAsParent(kIpvsClassIdGraphicDocument); }

String TSClass_InputPropertiesValues::GetUserClassName() const {
  // Only a section of a collection is named by its contents; any other set gets a fixed message.
  // Two values may read "Width = 3, Depth = range", since lists, ranges, missing and automatic
  // values show a word instead of their data.
  if (!ParentStavix || !ParentStavix->Is<TSClass_InputPropertiesValuesCollection>()) return GetMessage(2235);
  using V = TInputPropertyVariationType;
  String text;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_InputPropertyValue* v = Value(i);
    if (i) text += u", ";
    const TSClass_InputProperty* d = v->PropertyDefinitions();
    String shown;
    switch (v->VariationType()) {
      case V::ipnt_list: shown = u"values"; break;
      case V::ipnt_increment: shown = u"range"; break;
      case V::ipnt_novalue: shown = u"noValue"; break;
      case V::ipnt_auto: shown = u"auto"; break;
      default: shown = v->ResultValue(); break;
    }
    // Without a definition the word chosen above is dropped and the plain result follows an empty
    // description, as in " = 3".
    if (!d) shown = v->ResultValue();
    text += (d ? d->Description() : String()) + u" = " + shown;
  }
  return text;
}

TSClass_InputPropertyValue* TSClass_InputPropertiesValues::GetPropertyValueByGUID(const String& propertyGUID) const {
  // If a GUID occurs twice, the first value in set order wins, and IsProfileValue relies on this.
  // The value still belongs to the set; null means that the set has no such property.
  for (int i = 0; i < Count(); ++i)
    if (Value(i)->PropertyGUID() == propertyGUID) return Value(i);
  return nullptr;
}

TSClass_InputPropertyValue* TSClass_InputPropertiesValues::AddProperty(const TSClass_InputProperty& inputProperty,
                                                                       const String& unitSystemGUID,
                                                                       bool autoValueIsDefault) {
  auto* value = static_cast<TSClass_InputPropertyValue*>(
      AddClassToCollection(TSClass_InputPropertyValue::StaticClassInfo()));
  // Only a new value is given the default variation and the automatic default of its property.
  // EnsureValue hands an existing value just the definitions, so these two calls are not repeated
  // for it.
  value->AssignInputPropertyDefaultVariation(inputProperty);
  value->AssignInputPropertyDefinitions(inputProperty, unitSystemGUID);
  value->SetAutomaticValue(autoValueIsDefault);
  return value;
}

TSClass_InputPropertyValue* TSClass_InputPropertiesValues::EnsureValue(const TSClass_InputProperty& property,
                                                                       const String& unitSystemGUID,
                                                                       TPropRefSeriesValueCheck seriesValueCheck,
                                                                       TPropAutomaticType automaticType,
                                                                       bool showAutomaticType,
                                                                       bool autoValueIsDefault) {
  // autoValueIsDefault is passed on only when the value has to be added; for a value already in
  // the set it has no effect.
  TSClass_InputPropertyValue* value = GetPropertyValueByGUID(property.PropertyGUID());
  if (value)
    value->AssignInputPropertyDefinitions(property, unitSystemGUID);
  else
    value = AddProperty(property, unitSystemGUID, autoValueIsDefault);
  // These three are written on both paths, so changed settings of a reference also reach values
  // that already exist.
  value->SeriesValueCheck = seriesValueCheck;
  value->CurrentAutomaticType = automaticType;
  value->ShowAutomaticType = showAutomaticType;
  return value;
}

void TSClass_InputPropertiesValues::PrepareFromConfig(const TSClass_InputProperties* config,
                                                      const TSClass_InputPropertyRefs* propertyRefs,
                                                      TIpvPrepareOptions prepareOptions,
                                                      const String& unitSystemGUID) {
  // A value counts as used when the configuration knows its GUID and, if references are given, one
  // of them names it too. Removing wins over hiding: with both options the mask is 1 | 2 = 3 and
  // an unused value is freed, not hidden.
  const bool remove = prepareOptions & IpvPrepareOption(tipvpo_RemoveNotUsed);
  const bool hide = prepareOptions & IpvPrepareOption(tipvpo_UnvisibleNotUsed);
  // Runs backwards because AtFree(i) moves the later values down one place; a forward loop would
  // skip the value after each freed one.
  for (int i = Count() - 1; i >= 0; --i) {
    TSClass_InputPropertyValue* value = Value(i);
    value->Visible = true;
    const String guid = value->PropertyGUID();
    // Without a configuration no value is used, so the remove option then empties the whole set.
    bool used = config != nullptr && config->FindByGUID(guid) != nullptr;
    if (used && propertyRefs) used = propertyRefs->FindByGUID(guid) != nullptr;
    if (used) continue;
    if (remove) {
      AtFree(i);
    } else if (hide) {
      value->Visible = false;
      value->InputPropertySortID = kIpvsUnusedSortID;
    }
  }
  // Without a configuration there is nothing to add, and the set is neither sorted nor checked for
  // dependences.
  if (!config) return;
  if (propertyRefs) {
    for (int i = 0; i < propertyRefs->Count(); ++i) {
      const auto* ref = propertyRefs->Item(i);
      const TSClass_InputProperty* property = config->FindByGUID(ref->GUID());
      // A reference whose property is not in the configuration makes no value and raises no error.
      if (!property) continue;
      EnsureValue(*property, unitSystemGUID, ref->SeriesValueCheck(), ref->CurrentAutomaticType,
                  propertyRefs->ShouldShowAutoCheckBox, ref->AutomaticValueIsDefault());
    }
  } else if (prepareOptions & IpvPrepareOption(tipvpo_PrepareExisting)) {
    // Gives the values already present their definitions again and adds none. The option is looked
    // at only when no references are given.
    for (int i = 0; i < Count(); ++i)
      if (const TSClass_InputProperty* property = config->FindByGUID(Value(i)->PropertyGUID()))
        Value(i)->AssignInputPropertyDefinitions(*property, unitSystemGUID);
  } else {
    // With neither references nor that option, the set gets a value for every property of the
    // configuration, without a series check and without the automatic choice.
    for (int i = 0; i < config->Count(); ++i)
      EnsureValue(*config->Item(i), unitSystemGUID, TPropRefSeriesValueCheck::prrsvch_none,
                  TPropAutomaticType::prautot_without, false, false);
  }
  // Stable: values of equal position keep their order.
  std::vector<TS_Object*> items(Items().begin(), Items().end());
  std::stable_sort(items.begin(), items.end(), [](const TS_Object* a, const TS_Object* b) {
    return static_cast<const TSClass_InputPropertyValue*>(a)->InputPropertySortID <
           static_cast<const TSClass_InputPropertyValue*>(b)->InputPropertySortID;
  });
  // The copied pointers go straight back into the set, so DeleteAll must only unlink the values,
  // unlike AtFree, which disposes of one above.
  DeleteAll();
  for (TS_Object* item : items) Insert(item);
  // Runs last because the conditions may refer to any value of the set, including those just
  // added.
  CheckDependencies();
}

String TSClass_InputPropertiesValues::ReplaceFormelParams(const String& calcFormel) const {
  String text = calcFormel;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_InputPropertyValue* value = Value(i);
    const TSClass_InputProperty* d = value->PropertyDefinitions();
    if (!d || d->MacroName().empty()) continue;
    // With the macro name B and the result 2, "3*$b$" becomes "3*2". Each value works on the text
    // left by the one before, so a result that itself contains the macro of a later value is
    // replaced in turn.
    text = IpvsReplaceIgnoringCase(text, u"$" + d->MacroName() + u"$", value->ResultValue());
  }
  return text;
}

void TSClass_InputPropertiesValues::AddToStructure(TSClass_FieldDefs& structure, const String& fldNamePrefix,
                                                   const String& longNamePrefix) const {
  using V = TInputPropertyVariationType;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_InputPropertyValue* value = Value(i);
    String fldName;
    // An existing field stays as it is, so of two values with the same field name the first
    // decides the type, the length and whether there is a unit field.
    if (!value->CanAddToStructure(fldNamePrefix, fldName) || structure.HasField(fldName)) continue;
    const TSClass_InputProperty* d = value->PropertyDefinitions();
    const String longName = longNamePrefix + d->Description();
    switch (d->PropertyType()) {
      case TInputPropertyType::iptp_numeric: {
        const V v = value->VariationType();
        // A list or range does not fit into one number, so its field is text. The field type
        // follows the variation at the time of the call; a structure made earlier does not follow
        // a later change of the variation.
        if (v == V::ipnt_list || v == V::ipnt_increment)
          structure.AddField(fldName, u"C", 254, 0, longName);
        else
          structure.AddField(fldName, u"N", 20, value->UnitDependedDecimals(), longName);
        // The unit goes into a companion field: a numeric field B also makes B_UNIT, and
        // AddToRecord looks for the same suffix.
        if (!d->NumericDefinitions()->PropertyUnitGUID().empty() && !structure.HasField(fldName + u"_UNIT"))
          structure.AddField(fldName + u"_UNIT", u"C", 60, 0, longName + u" " + GetMessage(6317));
        break;
      }
      case TInputPropertyType::iptp_text:
      case TInputPropertyType::iptp_filename:
        structure.AddField(fldName, u"C", 254, 0, longName);
        break;
      default:
        break;
    }
  }
}

void TSClass_InputPropertiesValues::AddToRecord(TSClass_Record& destinationRecord,
                                                const TSClass_FieldDefs& recordStructure,
                                                const String& fldNamePrefix) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_InputPropertyValue* value = Value(i);
    String fldName;
    if (!value->CanAddToStructure(fldNamePrefix, fldName)) continue;
    // Fields are matched by name, so the structure has to be made with the same prefix as is
    // passed here. A value whose field is missing is left out without an error.
    const int index = recordStructure.FindFieldIndex(fldName);
    if (index < 0) continue;
    destinationRecord.SetValue(index, value->ResultValue());
    const int unitIndex = recordStructure.FindFieldIndex(fldName + u"_UNIT");
    if (unitIndex >= 0) destinationRecord.SetValue(unitIndex, value->GetCurrentUnitAbbreviation());
  }
}

void TSClass_InputPropertiesValues::TolvanXML(TTolvanXmlOut& parentNode) const {
  for (const TSClass_InputPropertyValue* v : EngineInputValues()) v->TolvanXML(parentNode);
}

std::vector<TSClass_InputPropertyValue*> TSClass_InputPropertiesValues::EngineInputValues() const {
  // A value needs a visible reference and must not be hidden by a dependence. The dependence flags
  // are only as fresh as the last CheckDependencies, so that has to run after a change of values
  // and before the engine input is written.
  std::vector<TSClass_InputPropertyValue*> out;
  for (int i = 0; i < Count(); ++i)
    if (Value(i)->HasVisibleReference() && !Value(i)->DependenceUnvisible) out.push_back(Value(i));
  return out;
}

int TSClass_InputPropertiesValues::VariationCount() const {
  // Saturates instead of overflowing: each factor is capped already.
  int64_t count = 1;
  // Variations combine by multiplication: values with 3, 1 and 4 variations make 12, and a set in
  // which no value counts makes 1.
  for (int i = 0; i < Count(); ++i)
    if (Value(i)->HasVisibleReference()) count = std::min<int64_t>(count * Value(i)->VariationCount(), INT32_MAX);
  return int(count);
}

void TSClass_InputPropertiesValues::SetupUnitSystem(const String& unitSystemGUID) {
  for (int i = 0; i < Count(); ++i) Value(i)->SetupUnitSystem(unitSystemGUID);
}

bool TSClass_InputPropertiesValues::HasUseFullDependencies() const {
  for (int i = 0; i < Count(); ++i)
    if (Value(i)->HasUseFullDependencies()) return true;
  return false;
}

void TSClass_InputPropertiesValues::CheckDependencies() {
  // Without any condition the temporary record is not built and the flags stay as they are.
  if (!HasUseFullDependencies()) return;
  auto structure = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  // The prefixes are empty, so the conditions refer to the values by their bare field names.
  AddToStructure(*structure, String(), String());
  auto record = TS_Stavix::CreateRoot<TSClass_Record>();
  AddToRecord(*record, *structure, String());
  // All flags are cleared before the loop and only set inside it. Clearing them value by value
  // would undo a flag that an earlier value has put on its profile value or on a member of its
  // group.
  ResetDependenceUnvisible();
  for (int i = 0; i < Count(); ++i) {
    TSClass_InputPropertyValue* value = Value(i);
    if (!value->HasUseFullDependencies()) continue;
    const TSClass_InputPropertyDependencies* dependencies = value->PropertyDefinitions()->Dependencies();
    // The conditions work as alternatives: one that holds is enough to hide the value, and a later
    // one that fails does not show it again.
    for (int k = 0; k < dependencies->Count(); ++k) {
      const String expression = dependencies->Item(k)->Expression();
      bool holds = false;
      try {
        holds = IsRecordConditionTrueDefault(expression, record.get(), structure.get());
      } catch (const EStavixError&) {
        holds = false;  // a condition that cannot be evaluated hides nothing
      }
      if (holds) {
        value->DependenceUnvisible = true;
        value->SetSubValuesDependenceUnvisible();
      }
    }
  }
}

void TSClass_InputPropertiesValues::ResetDependenceUnvisible() {
  for (int i = 0; i < Count(); ++i) Value(i)->DependenceUnvisible = false;
}
void TSClass_InputPropertiesValues::DisableShowUseInAnalysisName() {
  for (int i = 0; i < Count(); ++i) Value(i)->ShowUseInAnalysisName = false;
}
void TSClass_InputPropertiesValues::DisableShowVariations() {
  for (int i = 0; i < Count(); ++i) Value(i)->ShowVariations = false;
}
void TSClass_InputPropertiesValues::DisableAllowEdit() {
  for (int i = 0; i < Count(); ++i) Value(i)->AllowEdit = false;
}

// ============================================================================= relations of a value

TSClass_InputPropertiesValues* TSClass_InputPropertyValue::ParentValues() const {
  // Null while the value stands outside a set; the relations below then answer with null, false or
  // no members.
  return ParentStavix ? ParentStavix->As<TSClass_InputPropertiesValues>() : nullptr;
}

TSClass_InputPropertyValue* TSClass_InputPropertyValue::GetProfileValue() const {
  const auto* d = PropertyDefinitions();
  const auto* set = ParentValues();
  // The partner is named by a GUID in the definition and looked up in the same set. The result is
  // null without profile input and also when the set lacks the partner, so callers have to test
  // it.
  if (!d || !set || !d->ProfileInput()) return nullptr;
  return set->GetPropertyValueByGUID(d->NumericDefinitions()->ProfileParam());
}

bool TSClass_InputPropertyValue::IsProfileValue() const {
  const auto* set = ParentValues();
  if (!set) return false;
  const String guid = PropertyGUID();
  // Searches the set for another value whose definition names this GUID as its profile. A value
  // that names itself does not count.
  bool owned = false;
  for (int i = 0; i < set->Count(); ++i) {
    const TSClass_InputPropertyValue* v = set->Value(i);
    const TSClass_InputProperty* d = v->PropertyDefinitions();
    if (v != this && d && d->ProfileInput() && d->NumericDefinitions()->ProfileParam() == guid) owned = true;
  }
  // The owner's profile value is the first value of the set with the GUID.
  return owned && set->GetPropertyValueByGUID(guid) == this;
}

void TSClass_InputPropertyValue::GetProfileDepthValues(std::vector<String>& list) const {
  using V = TInputPropertyVariationType;
  if (VariationType() == V::ipnt_list) {
    GetNumericValueList(list);
    return;
  }
  if (VariationType() != V::ipnt_increment) return;
  const double start = IncrementStart(), end = IncrementEnd(), step = Increment();
  // Written as negations so that NaN is turned away too. A step of 0 would otherwise repeat the
  // start until the cap is reached.
  if (!(step > 0) || !(start < end)) return;
  list.push_back(FloatToDotStrGeneral(start));
  // Start 0, end 10 and step 4 give 0, 4 and 8; the end is listed only when a step lands on it.
  // The cap limits the entries after the start to kMaxProfileRangeSteps, however small the step
  // is.
  double running = start + step;
  for (int n = 0; n < kMaxProfileRangeSteps && running <= end; ++n, running += step)
    list.push_back(FloatToDotStrGeneral(running));
}

namespace {
void IpvsClearRecords(TSClass_Table& table) {
  while (table.RecordCount() > 0) table.DeleteRecord(table.RecordCount() - 1);
}
String IpvsNumberText(const String& text) {
  bool ok;
  const double v = TextToFloatCheck(text, ok);
  // Text that is not a number becomes 0, so the cell holds a number in every case.
  return FloatToDotStrGeneral(ok ? v : 0);
}
}  // namespace

void TSClass_InputPropertyValue::BuildProfileInputTable(TSClass_Table& inputTable) const {
  IpvsClearRecords(inputTable);
  const TSClass_InputPropertyValue* profile = GetProfileValue();
  if (!profile) return;
  std::vector<String> depths;
  GetProfileDepthValues(depths);
  // Depths and values are paired by position. If the second of three depths is not a number, the
  // rows hold the first depth with the first value and the third depth with the third value;
  // closing the gap would shift the later pairs.
  const std::vector<String> values = SplitInputPropertyList(profile->InputValueList());
  for (size_t i = 0; i < depths.size(); ++i) {
    bool ok;
    const double depth = TextToFloatCheck(depths[i], ok);
    if (!ok) continue;  // keeps its position for the pairing
    TSClass_Record* record = inputTable.AppendRecord();
    record->SetValue(0, FloatToDotStrGeneral(depth));
    record->SetValue(1, IpvsNumberText(i < values.size() ? values[i] : String()));
  }
}

void TSClass_InputPropertyValue::BuildParameterGroupInputTable(TSClass_Table& inputTable) {
  using V = TInputPropertyVariationType;
  IpvsClearRecords(inputTable);
  // The first column holds labels, followed by one column for this value and one for each group
  // member, so the table needs one field more than the group has values. The variation of this
  // value decides the rows and is imposed on every member, which is why building the table changes
  // the set.
  std::vector<TSClass_InputPropertyValue*> group{this};
  GetParameterGroupValues(group);
  const V kind = VariationType();
  std::vector<String> labels;
  if (kind == V::ipnt_list) {
    // The list of this value alone sets the number of rows: "5,6,7" gives the labels 1, 2 and 3.
    // Shorter lists of members are filled up, and entries beyond the third do not appear in the
    // table.
    const size_t n = SplitInputPropertyList(InputValueList()).size();
    for (size_t i = 0; i < n; ++i) labels.push_back(IntToStr(int64_t(i + 1)));
  } else if (kind == V::ipnt_increment) {
    // The order has to match rows[0] to rows[2] below.
    labels = {u"Min", u"Max", u"Inc"};
  } else {
    labels = {u"1"};
  }
  std::vector<TSClass_Record*> rows;
  for (const String& label : labels) {
    rows.push_back(inputTable.AppendRecord());
    rows.back()->SetValue(0, label);
  }
  for (size_t column = 0; column < group.size(); ++column) {
    TSClass_InputPropertyValue* v = group[column];
    v->SetVariationType(kind);
    const int field = int(column + 1);
    if (kind == V::ipnt_list) {
      const std::vector<String> entries = SplitInputPropertyList(v->InputValueList());
      for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->SetValue(field, IpvsNumberText(i < entries.size() ? entries[i] : String()));
    } else if (kind == V::ipnt_increment) {
      rows[0]->SetValue(field, FloatToDotStrGeneral(v->IncrementStart()));
      rows[1]->SetValue(field, FloatToDotStrGeneral(v->IncrementEnd()));
      rows[2]->SetValue(field, FloatToDotStrGeneral(v->Increment()));
    } else {
      rows[0]->SetValue(field, IpvsNumberText(v->InputValue()));
    }
  }
}

void TSClass_InputPropertyValue::GetParameterGroupValues(std::vector<TSClass_InputPropertyValue*>& items) const {
  const auto* d = PropertyDefinitions();
  const auto* set = ParentValues();
  if (!d || !set || !d->EditParameterGroup()) return;
  // Members are appended in the order of the GUID list, and those missing from the set are
  // skipped. Callers that treat this value as part of the group put it into the vector first.
  for (const String& guid : SplitInputPropertyList(d->ParameterGroupParams()))
    if (auto* member = set->GetPropertyValueByGUID(guid)) items.push_back(member);
}

bool TSClass_InputPropertyValue::IsParameterGroupValue() const {
  const auto* set = ParentValues();
  if (!set) return false;
  for (int i = 0; i < set->Count(); ++i) {
    const auto* head = set->Value(i);
    // A value that lists its own GUID does not become a member of its own group.
    if (head == this) continue;
    const auto* d = head->PropertyDefinitions();
    if (d && d->EditParameterGroup() && IpvsContainsGUID(d->ParameterGroupParams(), PropertyGUID())) return true;
  }
  return false;
}

void TSClass_InputPropertyValue::AdjustParameterGroupValueCount(int newCount) {
  std::vector<TSClass_InputPropertyValue*> group{this};
  GetParameterGroupValues(group);
  for (TSClass_InputPropertyValue* v : group) {
    std::vector<String> entries = SplitInputPropertyList(v->InputValueList());
    // Lists are cut or filled with "0" so that all members keep the same length: "1,2" becomes
    // "1,2,0,0" for a count of 4 and "1" for a count of 1. A negative count is taken as 0 and
    // empties the lists.
    entries.resize(size_t(std::max(0, newCount)), u"0");
    String joined;
    for (size_t i = 0; i < entries.size(); ++i) joined += (i ? u"," : u"") + entries[i];
    v->SetInputValueList(joined);
  }
}

void TSClass_InputPropertyValue::AdjustParameterIncrement(int valueCount) {
  // The values include both ends, so 5 values from 0 to 10 have 4 steps of 2.5. Fewer than two
  // values have no step, which also avoids a division by zero.
  SetIncrement(valueCount >= 2 ? (IncrementEnd() - IncrementStart()) / (valueCount - 1) : 0);
}

void TSClass_InputPropertyValue::AdjustParameterIncrementEnd(int valueCount) {
  // The reverse of AdjustParameterIncrement: start 0, step 2.5 and 5 values give the end 10. With
  // fewer than two values the end falls on the start.
  SetIncrementEnd(valueCount >= 2 ? IncrementStart() + Increment() * (valueCount - 1) : IncrementStart());
}

void TSClass_InputPropertyValue::AdjustParameterGroupIncrement(int valueCount) {
  std::vector<TSClass_InputPropertyValue*> group{this};
  GetParameterGroupValues(group);
  // Each member divides its own range, so the steps may differ while the number of values is the
  // same.
  for (TSClass_InputPropertyValue* v : group) v->AdjustParameterIncrement(valueCount);
}

void TSClass_InputPropertyValue::SetSubValuesDependenceUnvisible() {
  // Goes one level down only: the profile value or group of a member is not followed.
  if (auto* profile = GetProfileValue()) profile->DependenceUnvisible = true;
  std::vector<TSClass_InputPropertyValue*> members;
  GetParameterGroupValues(members);
  for (auto* m : members) m->DependenceUnvisible = true;
}

bool TSClass_InputPropertyValue::SeriesValueIsValid(TTS_ValidInfo& info) const {
  if (SeriesValueCheck == TPropRefSeriesValueCheck::prrsvch_none || HasAsParent(kIpvsClassIdTolvanConfig)) return true;
  const auto* set = ParentValues();
  const auto* sections = set && set->ParentStavix ? set->ParentStavix->As<TSClass_InputPropertiesValuesCollection>()
                                                  : nullptr;
  if (!sections) return true;
  const int index = sections->IndexOf(set);
  // The first section has no predecessor and is valid without a comparison.
  if (index <= 0) return true;
  const auto* previous = sections->Section(index - 1)->GetPropertyValueByGUID(PropertyGUID());
  if (!previous) return true;
  const double c = RealValue(), p = previous->RealValue();
  uint16_t message = 0;
  switch (SeriesValueCheck) {
    // The tests are negated so that NaN fails them. With 5 in the previous section, a current 5
    // breaks prrsvch_increase but satisfies prrsvch_increase_equal.
    case TPropRefSeriesValueCheck::prrsvch_increase: if (!(c > p)) message = 4324; break;
    case TPropRefSeriesValueCheck::prrsvch_decrease: if (!(c < p)) message = 4325; break;
    case TPropRefSeriesValueCheck::prrsvch_increase_equal: if (!(c >= p)) message = 4328; break;
    case TPropRefSeriesValueCheck::prrsvch_decrease_equal: if (!(c <= p)) message = 4329; break;
    default: break;
  }
  if (!message) return true;
  // info is written only on failure, so the caller has to pass it with IsValid already set.
  info.IsValid = false;
  info.InvalidClass = const_cast<TSClass_InputPropertyValue*>(this);
  info.ErrorMessage = GetDisplayName() + u":\r\n\r\n" + GetMessage(message);
  return false;
}

// ============================================================================= sections

void TSClass_InputPropertiesValuesCollection::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_InputPropertiesValues>();
}

void TSClass_InputPropertiesValuesCollection::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_InputPropertiesValues::StaticClassInfo();
  options.MinItemCount = 1;
}

String TSClass_InputPropertiesValuesCollection::GetUserClassName() const {
  if (const auto* foundation = FindAnalysisOwner(*this, ITolvanAnalysisOwner::TOwnerKind::Foundation)) {
    const String name = foundation->AnalysisOwnerSectionsName();
    if (!name.empty()) return name;
  }
  return GetMessage(1042);
}

void TSClass_InputPropertiesValuesCollection::AddToTable(TSClass_Table& table, const String& fldNamePrefix) const {
  for (int i = 0; i < Count(); ++i) {
    // Each section gets a record, even if none of its values has a field in the table. The fields
    // have to exist beforehand and be named with the same prefix, because AddToRecord skips names
    // it does not find.
    TSClass_Record* record = table.AppendRecord();
    Section(i)->AddToRecord(*record, *table.FieldDefs(), fldNamePrefix);
  }
}

int TSClass_InputPropertiesValuesCollection::VariationCount() const {
  int64_t count = 1;
  // Sections multiply like the values within one: two sections with 3 and 4 variations give 12.
  // Both factors are at most INT32_MAX, so the product fits into 64 bits before it is capped.
  for (int i = 0; i < Count(); ++i) count = std::min<int64_t>(count * Section(i)->VariationCount(), INT32_MAX);
  return int(count);
}

bool TSClass_InputPropertiesValuesCollection::IsInGenerator() const {
  const auto* foundation = FindAnalysisOwner(*this, ITolvanAnalysisOwner::TOwnerKind::Foundation);
  return foundation && foundation->IsGenerator();
}

// ============================================================================= registration

void AddInputPropertiesValuesClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_InputPropertiesValues::StaticClassInfo());
    AddImplementedClass(TSClass_InputPropertiesValuesCollection::StaticClassInfo());
    // The parameter values of a geothermic log operation keep only what
    // the operation's definition declares.
    LogSettingsServices().PrepareParamsFromConfig = [](TS_Stavix& values, const TS_Stavix& inputProperties) {
      auto* set = values.As<TSClass_InputPropertiesValues>();
      if (!set) return;
      // If inputProperties is of another class, config is null and PrepareFromConfig removes all
      // values. Otherwise, since no references are given, it drops the undeclared values and adds
      // one for each declared property that is missing.
      const auto* config = const_cast<TS_Stavix&>(inputProperties).As<TSClass_InputProperties>();
      set->PrepareFromConfig(config, nullptr, IpvPrepareOption(tipvpo_RemoveNotUsed), String());
    };
  });
}

}  // namespace stavix
