#pragma once
// The row selection of a table of the bound object (samples of a borehole,
// measurement values of a chart, rows of a report): an expression macro with
// at most one parameter placeholder, its parameter value, and whether a
// portal request may change it through the quick view.
//
// The selection selects nothing itself: its users hand the resolved
// Expression to the table-data selection. A run-time selector carries the
// same values and decides the parameter kind and its display form.
//
// Items: 1 ExpressionMacro, 2 SelectionName, 3 SelectorDefaultParam
// ("YYYYMMDD" for a date), 4 AllowQuickConfig.
#include <cstddef>
#include <vector>

#include "core/TS_OBJ.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"

namespace stavix {

class TSClass_GraphicElementar;

class TSClass_TableSelection : public TS_Stavix {
  STAVIX_CLASS(TSClass_TableSelection, TS_Stavix)
 public:
  // The longest expression a quick-view request may put in place of the whole macro.
  static constexpr size_t kMaxQuickViewExpression = 1024;

  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Brings the selector in line with the items (after creation and after every read).
  void SetDefaults() override;
  // "Selection" inside the sample source options, else "Post-selection".
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  String ExpressionMacro() const { return GetPVString(1); }
  void SetExpressionMacro(const String& v);
  String SelectionName() const { return GetPVString(2); }
  void SetSelectionName(const String& v);
  String SelectorDefaultParam() const { return GetPVString(3); }
  void SetSelectorDefaultParam(const String& v);
  bool AllowQuickConfig() const { return GetPVBoolean(4); }
  void SetAllowQuickConfig(bool v);

  const TSClass_Selector* Selector() const { return FSelector.get(); }
  TSClass_Selector* Selector() { return FSelector.get(); }

  // The macro with its placeholder replaced by the parameter (a text or date
  // parameter between apostrophes, a number as it stands).
  String Expression() const;
  TSelectorParamType ParamType() const;
  bool HasParam() const { return ParamType() != TSelectorParamType::tspt_without; }
  // The selector's parameter as a date ("YYYYMMDD"; 0 when it is none) and
  // as a number (0 when it is none); writing goes through the selector into
  // SelectorDefaultParam.
  double ParamAsDate() const;
  void SetParamAsDate(double date);
  double ParamAsNumber() const;
  void SetParamAsNumber(double value);
  String GetParamFrameText() const;

  // The field names the macro refers to (upper case, ":" as "."), each once.
  void AddQueryFieldNames(std::vector<String>& List) const;
  // The data-type codes of references "CODE:field", each once.
  void AddUsedDatTypes(std::vector<String>& List) const;
  void GetUsedDatTypes(std::vector<String>& List) const { AddUsedDatTypes(List); }

  // False without AllowQuickConfig; otherwise true, and with a list the
  // selection's selector is added under SelectionName.
  bool HasQVSelector(TQVSelectorList* List) const;
  // A quick-view value for the selection named SelectorName (letter case
  // ignored). With a parameter the value becomes the parameter as one
  // literal (apostrophes doubled; a number parameter takes only a number and
  // raises EConvertError otherwise). Without a parameter the value replaces
  // the whole macro, but only when it is at most kMaxQuickViewExpression
  // long and the condition parser takes it (EStavixError 3291 otherwise).
  // The selector is refreshed either way. True when the selection changed.
  bool HasChangedQVSelector(const String& SelectorName, const String& SelectorParam);

  // The selector becomes a copy of the source's selector.
  void AssignRuntime(const TS_Stavix* source) override;

 private:
  void RefreshSelector();
  StavixPtr<TSClass_Selector> FSelector;
};

// Registers the table selection (once).
void AddTableSelectionClasses();

}  // namespace stavix
