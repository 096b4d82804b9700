// The column definition of a report: whether the columns are written by
// hand or generated from the fields of the table the data source delivers,
// how the whole table is sized and aligned inside the report element, and
// the settings of the generated columns. With it, the step that turns one
// result table into a grid and the replacement of the columns by macro texts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "reports/TS_SReport.h"  // the grid handed to the caller

namespace stavix {

class TSClass_FieldDefs;
class TSClass_MesdataInvidList;
class TSClass_PlausiCalculator;
class TSClass_Report;
class TSClass_ScaleParams;
class TSClass_StavixObject;
class TSClass_Table;

enum class TReportHorizontalAlign : uint8_t { rha_Left, rha_Center, rha_Right };
enum class TReportVerticalAlign : uint8_t { rva_Top, rva_Center, rva_Bottom };
enum class TReportColumDefinitionType : uint8_t { rcdft_Manually, rcdft_DataSource };
enum class TReportColsAutoDefHeaderType : uint8_t { rpcadh_Short, rpcadh_Long };

// Settings of columns generated from a data source's fields:
// 1 AutoDefHeaderType, 2 StringFormat, 3 NumericFormat, 4 DateFormat,
// 5 RemoveTableNames, 6 DateTimeFormat. The formats are suffixes appended
// inside the cell macro of a field of that kind.
class TSClass_ReportColsAutoDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportColsAutoDef, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }

  TReportColsAutoDefHeaderType AutoDefHeaderType() const {
    return TReportColsAutoDefHeaderType(GetPVByte(1));
  }
  void SetAutoDefHeaderType(TReportColsAutoDefHeaderType v) { SetPVByte(1, uint8_t(v)); }
  String StringFormat() const { return GetPVString(2); }
  void SetStringFormat(const String& v) { SetPVString(2, v); }
  String NumericFormat() const { return GetPVString(3); }
  void SetNumericFormat(const String& v) { SetPVString(3, v); }
  String DateFormat() const { return GetPVString(4); }
  void SetDateFormat(const String& v) { SetPVString(4, v); }
  bool RemoveTableNames() const { return GetPVBoolean(5); }
  void SetRemoveTableNames(bool v) { SetPVBoolean(5, v); }
  String DateTimeFormat() const { return GetPVString(6); }
  void SetDateTimeFormat(const String& v) { SetPVString(6, v); }
};

// 1 ReportWidthFixed (1000), 2 UseReportWidthFixed, 3 ReportHorizontalAlign,
// 4 ReportVerticalAlign, 5 ColumDefinitionType, 6 ReportColsAutoDef.
class TSClass_ReportColsDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportColsDef, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 71; }

  int32_t ReportWidthFixed() const { return GetPVInt32(1); }
  void SetReportWidthFixed(int32_t v) { SetPVInt32(1, v); }
  bool UseReportWidthFixed() const { return GetPVBoolean(2); }
  void SetUseReportWidthFixed(bool v) { SetPVBoolean(2, v); }
  TReportHorizontalAlign ReportHorizontalAlign() const { return TReportHorizontalAlign(GetPVByte(3)); }
  void SetReportHorizontalAlign(TReportHorizontalAlign v) { SetPVByte(3, uint8_t(v)); }
  TReportVerticalAlign ReportVerticalAlign() const { return TReportVerticalAlign(GetPVByte(4)); }
  void SetReportVerticalAlign(TReportVerticalAlign v) { SetPVByte(4, uint8_t(v)); }
  TReportColumDefinitionType ColumDefinitionType() const { return TReportColumDefinitionType(GetPVByte(5)); }
  void SetColumDefinitionType(TReportColumDefinitionType v) { SetPVByte(5, uint8_t(v)); }
  TSClass_ReportColsAutoDef* ReportColsAutoDef() const { return GetChild<TSClass_ReportColsAutoDef>(6); }

  // The one child the object tree shows below this node: inside a report,
  // the automatic settings when the columns come from the data source, else
  // the report's column list; outside a report the automatic settings.
  TS_Stavix* TreeViewUI_ChildNode() const;
  void TreeViewUI_CreateChildNodes() override;
};

// The column definition and the plausibility calculator of a report
// definition; none when the report holds none of that class.
TSClass_ReportColsDef* ReportColsDefOf(const TSClass_Report& report);
TSClass_PlausiCalculator* PlausiCalculatorOf(const TSClass_Report& report);

// Empties the report's column list and adds one column per field of the
// list, in order, skipping binary fields: the column shows the field's
// macro with the format suffix of its kind, is 100 wide and is titled by
// the field's name (":" read as ".", without its table part when the
// automatic settings say so) or by its long name.
void DefineReportColsFromFields(TSClass_Report& report, const TSClass_ReportColsAutoDef& autoDef,
                                const TSClass_FieldDefs& fields);

// Turns one result table into the grid of a report (owned by the caller):
// one grid column per report column, computed from the table's rows for the
// object. The columns are the report's own, with the clean-up of lines and
// columns its data source asks for, or, when the column definition says so,
// generated from the table's fields without clean-up. None without a table,
// for a table without records and class data, and without the group's
// measurement data or scale parameters (the report element passes its
// group's).
StavixPtr<TSClass_SReport> CreateSReportFromTable(TSClass_Report& report, TSClass_StavixObject& object,
                                                  TSClass_Table* table, const std::vector<String>* invIDList,
                                                  uint8_t defaultTrc, const TSClass_MesdataInvidList* mesData,
                                                  const TSClass_ScaleParams* scaleParams);

// Replaces the report's columns by one column per macro text, in order,
// each with the defaults of a new column.
void DATA_DefineCols(TSClass_Report& report, const std::vector<String>& macros);

// Adds these classes to the class registry (once).
void AddReportColsDefClasses();

}  // namespace stavix
