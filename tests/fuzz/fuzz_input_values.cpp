// Feeds engine XML value attributes, value lists and formulas to the input
// property values: the attribute lines (name=value) of a result node are read
// back into a numeric or a text value, which then counts its variations,
// checks and rounds its list, lists profile depths and validates; a value set
// replaces its "$name$" macros in a formula. Range counts stop at their cap
// and profiles at 52 depths, so the work stays linear in the input.
#include "FuzzInput.h"
#include "calculation/TS_Calculation.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ValidInfo.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    AddCalculationClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  try {
    const auto parts = in.Parts(3);
    auto property = TS_Stavix::CreateRoot<TSClass_InputProperty>();
    property->SetMacroName(u"P");
    property->SetPropertyType((in.Selector & 1) ? iptp_text : iptp_numeric);
    property->NumericDefinitions()->SetDecimals(in.Selector % 7);
    property->NumericDefinitions()->SetMaxValue(100);
    property->NumericDefinitions()->SetEditProfile((in.Selector & 2) != 0);
    property->StringDefinitions()->SetEnumeration(u"a\r\nb");

    auto set = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
    TSClass_InputPropertyValue* value = set->AddProperty(*property, String(), false);
    auto node = TS_Stavix::CreateRoot<TSClass_StavixTreeNode>();
    std::vector<String>& lines = node->AttributesNeeded();
    std::string_view attributes = parts[0];
    while (!attributes.empty()) {
      const size_t nl = attributes.find('\n');
      lines.push_back(FromUtf8(attributes.substr(0, nl)));
      if (nl == std::string_view::npos) break;
      attributes.remove_prefix(nl + 1);
    }
    value->ContentFromXMLValue(*node);
    if (!parts[1].empty()) value->SetInputValueList(FromUtf8(parts[1]));

    (void)value->VariationCount();
    (void)value->PropertyValueInputType();
    (void)value->NumericValueListOK();
    (void)value->StringValueListOK();
    (void)value->RoundNumericValueList(value->InputValueList());
    (void)value->DisplayValue();
    (void)value->GetSortedNumericValueList();
    std::vector<String> depths;
    value->GetProfileDepthValues(depths);
    TTS_ValidInfo info;
    (void)value->ClassIsValid(info);
    (void)set->VariationCount();
    (void)set->ReplaceFormelParams(FromUtf8(parts[2]));
  } catch (const std::exception&) {
  }
  return 0;
}
