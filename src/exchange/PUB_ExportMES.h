#pragma once
// The measurement-data export method: the values of one data type of one
// measurement point, or of every point of a measurement query or
// selection, written to a spreadsheet file, a table of an export database
// (a SQLite file), a CSV file, or a CSV file in the GMS layout (one row per
// borehole top, sample top and sample bottom). Each row carries the
// identifying columns of the location register and, for file and sample
// points, of their registers.
#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/PUB_PublicationMethod.h"
#include "model/MESExportHeaderType.h"

namespace stavix {

class TSClass_MeasurementDataType;
class TSClass_MeasurementDescription;
class TSClass_Table;
class TSClass_FieldDefs;

enum TMESExportFileFormat : uint8_t { meff_Excel, meff_Access, meff_CSV, meff_GMS };

// 1 OutFileName, 2 HeaderType (meh_Shortname), 3 MesPointWorkSheets, 4 StartExcel (true).
class TSClass_ExportOptions_Excel : public TS_Stavix {
  STAVIX_CLASS(TSClass_ExportOptions_Excel, TS_Stavix)
 public:
  void InitProperties() override;
  String OutFileName() const { return GetPVString(1); }
  void SetOutFileName(const String& v) { SetPVString(1, v); }
  TMESExportHeaderType HeaderType() const { return TMESExportHeaderType(GetPVByte(2)); }
  void SetHeaderType(TMESExportHeaderType v) { SetPVByte(2, uint8_t(v)); }
  bool MesPointWorkSheets() const { return GetPVBoolean(3); }
  void SetMesPointWorkSheets(bool v) { SetPVBoolean(3, v); }
  bool StartExcel() const { return GetPVBoolean(4); }
  void SetStartExcel(bool v) { SetPVBoolean(4, v); }
};

// 1 OutFileName (the export database file), 2 Tablename.
class TSClass_ExportOptions_Access : public TS_Stavix {
  STAVIX_CLASS(TSClass_ExportOptions_Access, TS_Stavix)
 public:
  void InitProperties() override;
  String OutFileName() const { return GetPVString(1); }
  void SetOutFileName(const String& v) { SetPVString(1, v); }
  String Tablename() const { return GetPVString(2); }
  void SetTablename(const String& v) { SetPVString(2, v); }
};

// 1 OutFileName, 2 HeaderType (meh_Shortname).
class TSClass_ExportOptions_CSV : public TS_Stavix {
  STAVIX_CLASS(TSClass_ExportOptions_CSV, TS_Stavix)
 public:
  void InitProperties() override;
  String OutFileName() const { return GetPVString(1); }
  void SetOutFileName(const String& v) { SetPVString(1, v); }
  TMESExportHeaderType HeaderType() const { return TMESExportHeaderType(GetPVByte(2)); }
  void SetHeaderType(TMESExportHeaderType v) { SetPVByte(2, uint8_t(v)); }
};

// 1 OutFileName.
class TSClass_ExportOptions_GMS : public TS_Stavix {
  STAVIX_CLASS(TSClass_ExportOptions_GMS, TS_Stavix)
 public:
  void InitProperties() override;
  String OutFileName() const { return GetPVString(1); }
  void SetOutFileName(const String& v) { SetPVString(1, v); }
  // Appends the GMS rows of one point's table: per record with a value in
  // a parameter column, the top row of its borehole (once per name), the
  // sample-top and the sample-bottom row. Only when the options belong to a
  // measurement export (its ParameterSelection names the parameters).
  void GMSExportCSV(const TSClass_Table& source, TSClass_Table& target) const;
};

// 6 DataTypeDescriptor, 7 OutputFormat (meff_Excel), 8 ExportIdFields
// (false), 9-12 the options of the formats, 13 ParameterSelection.
class TSClass_PublicationMethodExportMES : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodExportMES, TSClass_PublicationMethod)
 public:
  void InitProperties() override;
  // Reads the last run's data type and switches from the settings store.
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(10605); }
  String GetUserClassName() const override;

  String DataTypeDescriptor() const { return GetPVString(6); }
  void SetDataTypeDescriptor(const String& v) { SetPVString(6, v); }
  TMESExportFileFormat OutputFormat() const { return TMESExportFileFormat(GetPVByte(7)); }
  void SetOutputFormat(TMESExportFileFormat v) { SetPVByte(7, uint8_t(v)); }
  bool ExportIdFields() const { return GetPVBoolean(8); }
  void SetExportIdFields(bool v) { SetPVBoolean(8, v); }
  TSClass_ExportOptions_Excel* ExportOptions_Excel() const { return GetChild<TSClass_ExportOptions_Excel>(9); }
  TSClass_ExportOptions_Access* ExportOptions_Access() const { return GetChild<TSClass_ExportOptions_Access>(10); }
  TSClass_ExportOptions_CSV* ExportOptions_CSV() const { return GetChild<TSClass_ExportOptions_CSV>(11); }
  TSClass_ExportOptions_GMS* ExportOptions_GMS() const { return GetChild<TSClass_ExportOptions_GMS>(12); }
  TSClass_MeasurementDataType* ParameterSelection() const;

  // Records written by the last run.
  int32_t ExportCount() const { return exportCount_; }

  bool GetExecuteEnabled() const override;
  // Exports the points' values in the chosen format; a descriptor naming no
  // data type ends without output and without storing the settings. A
  // cancel stops after the current point: no spreadsheet, CSV or GMS file
  // is written then, an export table keeps the rows inserted so far.
  void Execute() override;

  // The parameter columns of ParameterSelection (descriptors), in order.
  std::vector<String> SelectedParameters() const;

 private:
  struct Point {
    String INVID;
    String VisName;
  };
  struct Context;
  std::vector<Point> Points(bool& registerFlag, const TSClass_MeasurementDescription& description) const;
  // The point's export table; none when it has no values.
  StavixPtr<TSClass_Table> LoadPoint(Context& c, const Point& point) const;
  void ExportExcel(Context& c);
  void ExportAccess(Context& c);
  void ExportCSV(Context& c);
  void ExportGMS(Context& c);
  void StoreSettings() const;

  int32_t exportCount_ = 0;
};

void AddPublicationExportMESClasses();

}  // namespace stavix
