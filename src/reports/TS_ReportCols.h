#pragma once
// The columns of a report definition: what each column shows (a text macro
// evaluated per row), its width, heading, alignment and clean-up options,
// its conditional cell designs and portal links, and the one computation a
// column does: choosing the design and the link of a cell.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Ext_math.h"  // TSummaryStatisticResults
#include "core/TS_OBJ.h"
#include "graphics/TS_DrawText.h"  // TSClass_TextParams
#include "graphics/TS_SLLink.h"     // TSLLinkParams
#include "measurements/MesReportInterfaces.h"
#include "model/TS_FieldDef.h"

namespace stavix {

class TSClass_Font;
class TSClass_GraphicElementar;
class TSClass_SignOutLine;
class TSClass_SLConditionLinks;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_StavixTree;
class TSClass_TableStructure;
class TSClass_SReportCellDesign;
enum class TStavixFieldType : uint8_t;

// The side of a grid cell that a column's design and link computation
// changes. The grid's cell implements it (besides its text, IReportCell).
class IReportDesignCell : public IReportCell {
 public:
  // Creates the cell's design when it has none and makes its font and fill
  // copies of those of the condition design.
  virtual void ApplyConditionCellDesign(const TSClass_SReportCellDesign& design) = 0;
  // The run-time link state: a condition link matched, and its font colour.
  virtual void SetTrueLink(bool hasTrueLink, int32_t trueLinkColor) = 0;
  // Creates the link parameters when absent and fills them.
  virtual void SetSLLinkParams(const TSLLinkParams& params) = 0;
  virtual void RemoveSLLinkParams() = 0;
};

// Heading node of a column (a tree node through which the heading is edited; no items).
class TSClass_ReportColHeaderText : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportColHeaderText, TS_Stavix)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 188; }
};

// The legend entry of a column: 1 ShowAlways, 2 LegendText.
class TSClass_ReportColLegendText : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportColLegendText, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }

  bool ShowAlways() const { return GetPVBoolean(1); }
  void SetShowAlways(bool v) { SetPVBoolean(1, v); }
  String LegendText() const { return GetPVString(2); }
  void SetLegendText(const String& v) { SetPVString(2, v); }
};

// Width, alignment, heading and clean-up options of a column:
// 1 ColWide, 2 HorAlign, 3 VerAlign, 4 RemoveDuplicateEntrys, 5 ColumnName,
// 6 ColumnTitle, 7 CellTextFormat, 8 Visible, 9 RemoveDuplicateHorLines,
// 10 UseInFooter, 11 UseRTFColumnTitle, 12 ColumnTitleRTF,
// 13 RemoveEmptyColumn, 14 RemoveEmptyColumnString.
class TSClass_ReportColParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportColParams, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }

  uint16_t ColWide() const { return GetPVWord16(1); }
  void SetColWide(uint16_t v) { SetPVWord16(1, v); }
  uint8_t HorAlign() const { return GetPVByte(2); }
  void SetHorAlign(uint8_t v) { SetPVByte(2, v); }
  uint8_t VerAlign() const { return GetPVByte(3); }
  void SetVerAlign(uint8_t v) { SetPVByte(3, v); }
  bool RemoveDuplicateEntrys() const { return GetPVBoolean(4); }
  void SetRemoveDuplicateEntrys(bool v) { SetPVBoolean(4, v); }
  String ColumnName() const { return GetPVString(5); }
  void SetColumnName(const String& v) { SetPVString(5, v); }
  String ColumnTitle() const { return GetPVString(6); }
  void SetColumnTitle(const String& v) { SetPVString(6, v); }
  uint8_t CellTextFormat() const { return GetPVByte(7); }
  void SetCellTextFormat(uint8_t v) { SetPVByte(7, v); }
  bool Visible() const { return GetPVBoolean(8); }
  void SetVisible(bool v) { SetPVBoolean(8, v); }
  bool RemoveDuplicateHorLines() const { return GetPVBoolean(9); }
  void SetRemoveDuplicateHorLines(bool v) { SetPVBoolean(9, v); }
  bool UseInFooter() const { return GetPVBoolean(10); }
  void SetUseInFooter(bool v) { SetPVBoolean(10, v); }
  bool UseRTFColumnTitle() const { return GetPVBoolean(11); }
  void SetUseRTFColumnTitle(bool v) { SetPVBoolean(11, v); }
  String ColumnTitleRTF() const { return GetPVString(12); }
  void SetColumnTitleRTF(const String& v) { SetPVString(12, v); }
  bool RemoveEmptyColumn() const { return GetPVBoolean(13); }
  void SetRemoveEmptyColumn(bool v) { SetPVBoolean(13, v); }
  String RemoveEmptyColumnString() const { return GetPVString(14); }
  void SetRemoveEmptyColumnString(const String& v) { SetPVString(14, v); }

  // The object's rich text is the RTF heading; setting it resets the title translation.
  String GetRTFText() const { return ColumnTitleRTF(); }
  void SetRTFText(const String& v);

  // The translated heading, else the RTF heading when it is used, else the plain heading.
  String FinalTitle() const;
  void ResetTitleTranslation();

  // Run-time fields.
  bool TitleTranslated = false;
  String TranslatedTitle;
  bool IsEmptyColumn = false;
  int32_t ColWideDynamic = 0;
  TSClass_ReportColHeaderText* ReportColHeaderText() const { return headerText_.get(); }

 private:
  StavixPtr<TSClass_ReportColHeaderText> headerText_;
};

// One conditional cell design: 1 CellDesignName, 2 CellConditionType,
// 3 Condition, 4 CellTextFormat, 5 Font, 6 BackGround.
enum Tcdtype : uint8_t { tcd_recordcondition = 0, tcd_resultcondition = 1, tcd_ConfidenceCondition = 2 };

class TSClass_SReportCellDesign : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportCellDesign, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 142; }

  String CellDesignName() const { return GetPVString(1); }
  void SetCellDesignName(const String& v) { SetPVString(1, v); }
  Tcdtype CellConditionType() const { return Tcdtype(GetPVByte(2)); }
  void SetCellConditionType(Tcdtype v) { SetPVByte(2, uint8_t(v)); }
  String Condition() const { return GetPVString(3); }
  void SetCondition(const String& v) { SetPVString(3, v); }
  uint8_t CellTextFormat() const { return GetPVByte(4); }
  void SetCellTextFormat(uint8_t v) { SetPVByte(4, v); }
  TSClass_Font* Font() const;
  TSClass_SignOutLine* BackGround() const;

  // 2 number, 4 date, 8 date and time, anything else text.
  TStavixFieldType CellFieldType() const;
  // The nearest layout element above.
  TS_Stavix* GetFrameInfoHandler() const override;
  // Font, then the fill and the outline of the background.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // Adds "CALCPARS" with "%CELLTEXT", the macro of the cell's own text.
  void BuildCellTextParameters(TSClass_StavixTree& tree) const;
  // Whether the design applies to a cell (the condition of a record
  // condition against the row, of a result condition against the cell's
  // text); a malformed condition counts as no match.
  bool Matches(const String& cellText, const TSClass_Record* record, const TSClass_TableStructure* structure,
               bool emptyValuesStayEmpty) const;
};

class TSClass_SReportCellDesigns : public TS_Stavix {
  STAVIX_CLASS(TSClass_SReportCellDesigns, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 143; }

  TSClass_SReportCellDesign* Item(int index) const;
  TSClass_SReportCellDesign* AddCellDesign();
  // The field names of the conditions of all record-condition designs.
  void AddQueryFieldNames(std::vector<String>& list) const;
  // Sets every design's fill-sign library (when the name is not empty) and loads the libraries.
  void LoadSgnSymTabs(const String& signLibName);
};

// One report column: 1 TextParams, 2 ColParams, 3 Font, 4 CellDesigns,
// 5 ConditionLinks, 6 ReportColLegendText.
class TSClass_ReportCol : public TS_Stavix, public IReportCol {
  STAVIX_CLASS(TSClass_ReportCol, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  String GetClipboardName() const override;
  int32_t GetClassImageIndex() const override { return 34; }

  TSClass_TextParams* TextParams() const;
  TSClass_ReportColParams* ColParams() const;
  TSClass_Font* Font() const;
  TSClass_SReportCellDesigns* CellDesigns() const;
  TSClass_SLConditionLinks* ConditionLinks() const;
  TSClass_ReportColLegendText* ReportColLegendText() const;

  // The heading node, parameters, font and designs; the legend text for a
  // basic report, the condition links when portal output is enabled.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // The nearest layout element above has portal output enabled.
  bool PortalEnabled() const;
  // Gives the cell its conditional design and portal link.
  void CalculateCellDesignAndURL(IReportDesignCell& cell, TSClass_StavixObject* object, TSClass_Record* record,
                                 TSClass_TableStructure* structure, bool emptyValuesStayEmpty);
  // Gives the cell the first confidence design; nothing when there is none.
  void CalculateCellConfidence(IReportDesignCell& cell);

  // IReportCol (the measurement-data calculation: empty values count as 0).
  String CellTextMacro() const override;
  void PrepareTranslationParams(int32_t defaultTrc, uint8_t& trc, TSVO_TransOpts& transOpts) const override;
  String ColumnTitle() const override;
  bool UseRTFColumnTitle() const override;
  String ColumnTitleRTF() const override;
  String TranslatedTitle() const override;
  void SetTranslatedTitle(const String& title) override;
  bool TitleTranslated() const override;
  void SetTitleTranslated(bool translated) override;
  bool IsReportStatistic() const override;
  void CalculateCellDesignAndURL(IReportCell& cell, TSClass_StavixObject* object,
                                 const TSClass_TableStructure* structure, TSClass_Record* record) override;

  // Run-time fields, only while footers are computed (ColumnValuesCells not owned).
  std::vector<double> ColumnValues;
  std::unique_ptr<std::vector<IReportDesignCell*>> ColumnValuesCells;
  std::unique_ptr<TSummaryStatisticResults> SumStatisticResults;
  // The field a column defined automatically from a data source shows (owned).
  StavixPtr<TSClass_FieldDef> AutoColField;
};

// The column list; never empty after initialisation.
class TSClass_ReportCols : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportCols, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 58; }

  int ColCount() const { return Count(); }
  TSClass_ReportCol* Col(int index) const;
  TSClass_ReportCol* AddCol();

  // An empty list gets one "$DEPTH$" column; the sort ids follow the positions.
  void CheckAfterInit();
  // Sum of the widths of the first n columns that are not empty (n = 0 or
  // beyond the count: all).
  int32_t GetSumColWide(int n) const;
  int32_t GetSumColWideDynamic(int n) const;
  void GetColTextMacros(std::vector<String>& list) const;
  void GetUsedDatTypes(std::vector<String>& list) const;
  void AddQueryFieldNames(std::vector<String>& list) const;
  bool RemoveDuplicateEntrysOnAllCols() const;
  void DisableDuplicateEntrysOnAllCols();
  // Creates every column's list of value cells and its statistics record
  // (alpha statistics and the GOST confidence test).
  void PrepareFootersCalculation();
  // Empties the values and frees the list and the record.
  void ReleaseFootersCalculation();
  void LoadSgnSymTabs(const String& signLibName);
  void ResetTitleTranslation();
};

// Registers the column classes.
void AddReportColClasses();

}  // namespace stavix
