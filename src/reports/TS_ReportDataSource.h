#pragma once
// Where the rows of a report come from: the data-source descriptor with its
// forms (a table of the current object, measurement data, queries, data
// sequences), the pre-selection and table selection, and the options the
// grid clean-up and the report element apply.
#include <cstdint>
#include <vector>

#include "boreholelogs/TS_TableSelection.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_PreSelection;
class TSClass_Report;

enum TSampleGDConnect : uint8_t { sgdc_all = 0, sgdc_top = 1 };

// The line-options node of a data source (no items of its own).
class TSClass_ReportLineOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLineOptions, TS_Stavix)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 206; }
  // A node for editing the line options; it holds nothing to copy.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }
};

// 1 DataSource, 2 INVArtenField, 3 INVArten, 4 INVArtenExcl,
// 5 RemoveEmptyLines, 6 EmptyCheckCol, 7 PreSelection, 8 TableSelection,
// 9 UseDistinctInQuery, 10 RemoveDuplicateLines,
// 11 RemoveEmptyMeasurementLines, 12 ObjectIDQuery, 13 UseSequenceObjectIDs,
// 14 MFrameObjIndex, 15 SampleGDConnect, 16 PageBreakOnNewObject,
// 17 InterpretSymbolValues.
class TSClass_ReportDataSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportDataSource, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // A data source stored before whole duplicate lines were removed takes
  // over the columns' duplicate-entry option.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  // The descriptor: "->SMPREP" for any stored "->SMPREP:..." form, else as stored.
  String DataSource() const;
  void SetDataSource(const String& v) { SetPVString(1, v); }
  String FullDataSource() const { return GetPVString(1); }
  String INVArtenField() const { return GetPVString(2); }
  void SetINVArtenField(const String& v) { SetPVString(2, v); }
  String INVArten() const { return GetPVString(3); }
  void SetINVArten(const String& v) { SetPVString(3, v); }
  bool INVArtenExcl() const { return GetPVBoolean(4); }
  void SetINVArtenExcl(bool v) { SetPVBoolean(4, v); }
  bool RemoveEmptyLines() const { return GetPVBoolean(5); }
  void SetRemoveEmptyLines(bool v) { SetPVBoolean(5, v); }
  uint8_t EmptyCheckCol() const { return GetPVByte(6); }
  void SetEmptyCheckCol(uint8_t v) { SetPVByte(6, v); }
  TSClass_PreSelection* PreSelection() const;
  // The table selection (kept as stored while its class is not part of this program).
  TSClass_TableSelection* TableSelection() const { return GetChild<TSClass_TableSelection>(8); }
  bool UseDistinctInQuery() const { return GetPVBoolean(9); }
  void SetUseDistinctInQuery(bool v) { SetPVBoolean(9, v); }
  bool RemoveDuplicateLines() const { return GetPVBoolean(10); }
  void SetRemoveDuplicateLines(bool v) { SetPVBoolean(10, v); }
  bool RemoveEmptyMeasurementLines() const { return GetPVBoolean(11); }
  void SetRemoveEmptyMeasurementLines(bool v) { SetPVBoolean(11, v); }
  String ObjectIDQuery() const { return GetPVString(12); }
  void SetObjectIDQuery(const String& v) { SetPVString(12, v); }
  bool UseSequenceObjectIDs() const { return GetPVBoolean(13); }
  void SetUseSequenceObjectIDs(bool v) { SetPVBoolean(13, v); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(14); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(14, v); }
  TSampleGDConnect SampleGDConnect() const { return TSampleGDConnect(GetPVByte(15)); }
  void SetSampleGDConnect(TSampleGDConnect v) { SetPVByte(15, uint8_t(v)); }
  bool PageBreakOnNewObject() const { return GetPVBoolean(16); }
  void SetPageBreakOnNewObject(bool v) { SetPVBoolean(16, v); }
  bool InterpretSymbolValues() const { return GetPVBoolean(17); }
  void SetInterpretSymbolValues(bool v) { SetPVBoolean(17, v); }

  // "->SMPREP", "->FILREP", "->LOCREP" or "->INVREP".
  bool HasMessReportDesc() const;
  // "->UTQREP" or a name after "-> ".
  bool HasQueryReportDesc() const;
  bool IsReportStatistic() const;
  bool IsReportBaseAndQueryStatistic() const;
  bool IsReportYearStatistic() const;
  bool CanUseObjectIDQuery() const;
  // The data-type codes named in the table selection's expression macro.
  void GetUsedDatTypes(std::vector<String>& list) const;
  // The table selection's resolved expression (when not empty), then the pre-selection's selectors.
  void GetSummarySelectorList(std::vector<String>& list) const;
  // The field names the table selection uses.
  void AddQueryFieldNames(std::vector<String>& list) const;
  // The stored and the resolved table-selection expression (empty without one).
  String TableSelectionExpressionMacro() const;
  String TableSelectionExpression() const;
  // Whether the pre-selection or the table selection offers selectors to the
  // quick view (both add theirs to the list; without one the first answers).
  bool HasQVSelectors(TQVSelectorList* List) const;
  // A quick-view value for the selectors of that name; both are asked.
  bool HasChangedQVSelectors(const String& SelectorName, const String& SelectorParam);
  // In a statistics report, rebuilds the tree nodes below the statistics
  // settings (their children depend on the data source); nothing for a
  // node that is not shown.
  void CheckRefreshStatisticNodes();

  // Nothing below an annual-statistics report; otherwise the line options,
  // the pre-selection (only its selectors for a descriptor that is no
  // measurement descriptor) and the table selection.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;

  // The nearest layout element above.
  TS_Stavix* GetFrameInfoHandler() const override;

  // The nearest report definition above.
  TSClass_Report* ParentReport() const;

  // Run-time fields.
  TSClass_ReportLineOptions* ReportLineOptions() const { return lineOptions_.get(); }
  bool NewPropertyRemoveDuplicateLines = false;

 private:
  StavixPtr<TSClass_ReportLineOptions> lineOptions_;
};

// Registers the data-source classes.
void AddReportDataSourceClasses();

}  // namespace stavix
