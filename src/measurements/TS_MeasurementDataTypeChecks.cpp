// The validity check and the warning of a measurement data type, and its
// comparison with the data type of the same descriptor in another
// measurement description.
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypeDiffs.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_ShortCut.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgDtChkNameMissing = 1643;
constexpr uint16_t kMsgDtChkDescriptorLength = 7049;
constexpr uint16_t kMsgDtChkDescriptorTwice = 5687;
constexpr uint16_t kMsgDtChkNoInvType = 5699;
constexpr uint16_t kMsgDtChkShortCut = 8629;
constexpr uint16_t kMsgDtChkWarning = 6291;
constexpr uint16_t kMsgDtChkRenameAdvice = 5223;
constexpr uint16_t kMsgDtChkRenameQuestion = 5226;
// The missing-parameter text takes no argument. The unit and long-name texts take this data type's
// value, and the field-type text takes both type descriptions, this data type's first.
constexpr uint16_t kMsgDtDiffParameterMissing = 4677;
constexpr uint16_t kMsgDtDiffUnit = 4678;
constexpr uint16_t kMsgDtDiffLongName = 4679;
constexpr uint16_t kMsgDtDiffFieldType = 5175;

// Puts the descriptor back when the look-up under the placeholder ends, also by an error.
class DtChkDescriptorRestore {
 public:
  // Keeps a reference to the data type, which must outlive this object, but its own copy of the
  // descriptor, so a later SetDescriptor cannot change what is put back.
  DtChkDescriptorRestore(TSClass_MeasurementDataType& dataType, String saved)
      : dataType_(dataType), saved_(std::move(saved)) {}
  ~DtChkDescriptorRestore() { dataType_.SetDescriptor(saved_); }
  DtChkDescriptorRestore(const DtChkDescriptorRestore&) = delete;
  DtChkDescriptorRestore& operator=(const DtChkDescriptorRestore&) = delete;

 private:
  TSClass_MeasurementDataType& dataType_;
  String saved_;
};

// The long name without a trailing bracketed part (or the text after a tab), right-trimmed.
String DtDiffLongName(const TSClass_FieldDef& field) {
  return Ext_Str::TextBeforeDelimiterOrTab(field.Field_Long(), u'[', false);
}

// Without an at sign, find returns npos and substr keeps the whole text.
String DtDiffCutAtSign(const String& text) { return text.substr(0, text.find(u'@')); }

// The unit as compared: a converted field's "metric_imperial" pair, each
// without what follows its at sign; other fields' unit unchanged.
String DtDiffUnit(const TSClass_FieldDef& field) {
  const String unit = field.Field_Unit();
  if (!field.UnitConversion()) return unit;
  // The pair is split before the at signs are cut: "m@1_ft@2" gives "m" and "ft@2", then "m_ft".
  // Cutting first would stop at the first at sign and lose the second unit. An empty second half
  // drops the underscore too, so "m_" compares equal to "m".
  const size_t p = unit.find(u'_');
  if (p == String::npos) return DtDiffCutAtSign(unit);
  const String second = unit.substr(p + 1);
  String result = DtDiffCutAtSign(unit.substr(0, p));
  if (!second.empty()) result += u"_" + DtDiffCutAtSign(second);
  return result;
}

int DtDiffIndexOf(const std::vector<TFieldNameEntry>& list, const String& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i].Text, name)) return int(i);
  return -1;
}

}  // namespace

// The checks run in a fixed order and the first failure fills info; on success info is left
// untouched. Without an owning description, the duplicate and inventory-type checks are skipped.
// The inventory lists are tidied before the short cut is checked, so they may have changed even
// when the result is false.
bool TSClass_MeasurementDataType::ClassIsValid(TTS_ValidInfo& info) {
  auto fail = [&](uint16_t id) {
    info.IsValid = false;
    info.InvalidClass = this;
    info.ErrorMessage = GetMessage(id);
    return false;
  };
  if (DisplayNameCLDefault().empty()) return fail(kMsgDtChkNameMissing);
  if (Descriptor().size() != 3) return fail(kMsgDtChkDescriptorLength);

  if (IMeasurementDescription* description = OwningMeasurementDescription(this)) {
    bool duplicate = false;
    {
      // This data type must not find itself: it answers to a placeholder meanwhile.
      const String saved = Descriptor();
      // The guard is created before the placeholder is set, so an error in the search still
      // restores the descriptor. The inner block ends its life before the code below reads
      // Descriptor() again for the inventory types.
      DtChkDescriptorRestore restore(*this, saved);
      SetDescriptor(u"***");
      duplicate = description->DATATYPE_COMPLEX_FindDataType(saved) != nullptr;
    }
    if (duplicate) return fail(kMsgDtChkDescriptorTwice);

    TSClass_MeasurementInvTypes* invTypes = MeasurementDescriptionInvTypes(description);
    // A sub data type passes without an inventory type of its own, because the lists are checked
    // and completed from its root.
    if (INFO_IsRootDataType() && invTypes) {
      if (!invTypes->HasDataType(Descriptor())) return fail(kMsgDtChkNoInvType);
      // The inventory types holding the root hold its whole tree, and no data type the description lacks.
      std::vector<String> tree;
      INFO_COMPLEX_GetDescriptors(tree);
      invTypes->CheckComplexDataTypes(Descriptor(), tree);
      invTypes->RemoveUselessDataTypes();
    }
  }

  // A data type without a short cut object is valid; only an existing one is tested.
  if (const TSClass_ShortCut* shortCut = ShortCut(); shortCut && !shortCut->IsValidCombination())
    return fail(kMsgDtChkShortCut);
  return true;
}

// Returns true when there is nothing to warn about, and then leaves caption and text as they were.
bool TSClass_MeasurementDataType::CheckClassWarning(String& caption, String& text) const {
  const String reserved = MESPARAM_COMPLEX_BuildFieldListWithReservedNameMessage();
  if (reserved.empty()) return true;
  caption = GetMessage(kMsgDtChkWarning);
  text = reserved + u"\r\n" + GetMessage(kMsgDtChkRenameAdvice) + u"\r\n\r\n" + GetMessage(kMsgDtChkRenameQuestion);
  return false;
}

// The comparison runs one way: a parameter that exists only in this data type yields no entry. One
// source parameter can yield several entries, since unit, field type and long name are tested
// independently.
void TSClass_MeasurementDataType::CalculateDataTypeDiffs(const TSClass_MeasurementDataType& source,
                                                         TSClass_MeasurementDataTypeDiffs& diffs) const {
  std::vector<TFieldNameEntry> own, sourceList;
  // Both lists are built with the same option, so their texts can be matched by name. The entries
  // point to field definitions that are dereferenced below without a null check.
  FIELDDEFS_GetFieldNames(own, LBOpt(lbtvo_FieldNames));
  source.FIELDDEFS_GetFieldNames(sourceList, LBOpt(lbtvo_FieldNames));
  const String dataTypeName = GetDisplayNameUILocalized() + u" [" + Descriptor() + u"]";

  for (const TFieldNameEntry& entry : sourceList) {
    const TSClass_FieldDef& s = *entry.Field;
    const String sourceLong = DtDiffLongName(s);
    const String sourceUnit = DtDiffUnit(s);
    // A source parameter with long name "Chloride", field CL and unit mg/l is shown as "Chloride
    // [CL] [mg/l]"; the last bracket is left out when the unit is empty.
    String parameterName = sourceLong + u" [" + s.Field_Name() + u"]";
    if (!sourceUnit.empty()) parameterName += u" [" + sourceUnit + u"]";
    auto add = [&](TMeasurementDataTypeDiffType type, const String& description) {
      TSClass_MeasurementDataTypeDiff* diff = diffs.AddDiff();
      diff->SetDataTypeDiffType(type);
      diff->SetDataTypeName(dataTypeName);
      diff->SetSourceParameterName(parameterName);
      diff->SetDiffDescription(description);
    };

    const int index = DtDiffIndexOf(own, entry.Text);
    // A missing parameter gets this single entry, as there is no own field to compare further.
    if (index < 0) {
      add(TMeasurementDataTypeDiffType::measdtdt_ParameterMissing, GetMessage(kMsgDtDiffParameterMissing));
      continue;
    }
    const TSClass_FieldDef& t = *own[size_t(index)].Field;
    const String ownUnit = DtDiffUnit(t);
    const String ownLong = DtDiffLongName(t);
    // Units are compared exactly, so "mg/L" and "mg/l" differ, although the field names were
    // matched without regard to case.
    if (ownUnit != sourceUnit)
      add(TMeasurementDataTypeDiffType::measdtdt_ParameterUnitDiff, GetMessageFmt(kMsgDtDiffUnit, {ownUnit}));
    if (!t.CanAssignData(s))
      add(TMeasurementDataTypeDiffType::measdtdt_ParameterUnitDiff,
          GetMessageFmt(kMsgDtDiffFieldType, {t.FieldTypeDescription(), s.FieldTypeDescription()}));
    // Both names have lost their trailing bracketed part, so "Chloride [mg/l]" against "Chloride
    // [g/l]" is no long-name difference.
    if (ownLong != sourceLong)
      add(TMeasurementDataTypeDiffType::measdtdt_ParameterLongNameDiff, GetMessageFmt(kMsgDtDiffLongName, {ownLong}));
  }
  diffs.SortUp(false);
}

}  // namespace stavix
