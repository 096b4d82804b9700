// A selector: one named filter condition on the data of a table or of a
// measurement data type. Its condition text (the expression macro) may hold
// one parameter placeholder, %STRINGPARAM, %NUMERICPARAM or %DATEPARAM, which
// the current parameter value replaces in the final expression. The
// expression is applied by whoever receives it (a row selection of a table,
// a record condition); a selector only builds it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StavixTree;
class TSClass_StavixTreeNode;

enum class TSelectorParamType : uint8_t { tspt_without = 0, tspt_string = 1, tspt_numeric = 2, tspt_date = 3 };

class TSClass_Selector : public TS_Stavix {
  STAVIX_CLASS(TSClass_Selector, TS_Stavix)
 public:
  void InitProperties() override;
  // The name, or "Selector" when it has none.
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  bool CollectionCompareItemID(String& id) const override {
    id = SelectorName();
    return true;
  }
  // A selector inside a layout element is edited in the element's frame:
  // the element answers the frame's questions.
  TS_Stavix* GetFrameInfoHandler() const override {
    if (TS_Stavix* element = GetParentGraphicElementar()) return element;
    return inherited::GetFrameInfoHandler();
  }

  // The name; quick-view pages address a selector by it.
  String SelectorName() const { return GetPVString(1); }
  void SetSelectorName(const String& v) { SetPVString(1, v); }
  // The relation: the descriptor of the table or measurement data type the
  // condition applies to; empty or blank for every relation.
  String SelectionObject() const { return GetPVString(2); }
  void SetSelectionObject(const String& v) { SetPVString(2, v); }
  String ExpressionMacro() const { return GetPVString(3); }
  void SetExpressionMacro(const String& v) { SetPVString(3, v); }
  uint32_t Options() const { return GetPVWord32(4); }
  void SetOptions(uint32_t v) { SetPVWord32(4, v); }
  // The current parameter value put in place of the placeholder.
  String SelectorDefaultParam() const { return GetPVString(5); }
  void SetSelectorDefaultParam(const String& v) { SetPVString(5, v); }
  // Offered on quick-view pages.
  bool AllowQuickConfig() const { return GetPVBoolean(6); }
  void SetAllowQuickConfig(bool v) { SetPVBoolean(6, v); }
  String SelectorDictionary() const { return GetPVString(7); }
  void SetSelectorDictionary(const String& v) { SetPVString(7, v); }

  // The placeholder of the expression macro (letter case ignored); the first
  // of %NUMERICPARAM, %STRINGPARAM, %DATEPARAM found decides.
  TSelectorParamType ParamType() const;
  bool HasParam() const { return ParamType() != TSelectorParamType::tspt_without; }
  // The macro with every occurrence of the deciding placeholder replaced:
  // a text or date parameter framed by apostrophes, a number as it stands.
  // The other placeholders stay.
  String Expression() const;
  // The expression holds both "HAS" and "%ANY".
  bool ContainsHasAny() const;
  bool ContainsHasLoop() const;
  // The relation is empty or blank.
  bool UndefinedObject() const;
  // No relation, or a relation of three characters (a data-type descriptor).
  bool IsDataTypeSelection() const;

  // The parameter read as YYYYMMDD (0 when it is no valid date); writing stores YYYYMMDD.
  double ParamAsDate() const;
  void SetParamAsDate(double date);
  // The parameter as a number (0 when it is none); writing stores it with a point.
  double ParamAsNumber() const;
  void SetParamAsNumber(double value);
  // The parameter as a user sees it: numbers with the user's decimal
  // separator, dates in the user's date order.
  String GetParamFrameText(const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;

  // The selector's dictionary is one of the dictionary registration.
  bool HasDictionary() const;
  // For a data-type selection: the parameters of the named data type, or,
  // without a relation, of every complex data type of the description, each
  // under a header of the measured values, below parentNode.
  void BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                       const TS_Stavix* measurementDescription) const;

  // The parameter text a selector of the type stores for a value that comes
  // from outside (a quick-view request): apostrophes are doubled, so that the
  // value stays one text of the expression; a number parameter takes only a
  // number, written with a point (EConvertError otherwise).
  static String RequestParamText(TSelectorParamType type, const String& value);
};

class TSClass_Selectors : public TS_Stavix {
  STAVIX_CLASS(TSClass_Selectors, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_Selector* Selector(int i) const { return static_cast<TSClass_Selector*>(At(i)); }
  TSClass_Selector* AddSelector();
};

// What selectors ask of the measurement description, which lives in a
// higher area.
struct TSelectorMeasurementServices {
  // The measurement description registers these at start-up
  // (RegisterSelectorMeasurementServices); unset, no complex data type is
  // listed and no data type adds parameters.
  // The entries of the description's complex data types, each holding its
  // descriptor in the last square brackets.
  std::function<void(const TS_Stavix& description, std::vector<String>& entries)> ComplexDataTypeEntries;
  // Adds the parameters of the data type of the descriptor, with a header of
  // the measured values; false when the description has no such data type.
  std::function<bool(const TS_Stavix& description, const String& descriptor, TSClass_StavixTree& tree,
                     TSClass_StavixTreeNode* parentNode)>
      AddDataTypeParameters;
};
TSelectorMeasurementServices& SelectorMeasurementServices();

// A value from outside as one text of a selector expression: apostrophes doubled.
String EscapeSelectorText(StringView value);

}  // namespace stavix
