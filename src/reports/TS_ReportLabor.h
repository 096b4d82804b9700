#pragma once
// The laboratory control report: for every measurement record of a
// location (one sample or analysis) a block of grid rows laid out by a row
// definition: one row per selected parameter with its value, unit, methods,
// limits and laboratory metadata, fixed text rows, page breaks and rows of
// dynamic column captions. The report columns' macros read the
// "%MESPARAM..." fields this unit appends to the data table and fills for
// each parameter row. With multiple analyses several consecutive records
// form one block and their values stand side by side.
//
// A calculation works on the data table it is given and on run-time state
// of the settings object (the report element's own copy of the layout); the
// measurement data it reads are never written back.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "reports/TS_Report.h"  // IReportKindSettings

namespace stavix {

class TSClass_CompList;
class TSClass_Font;
class TSClass_GraphicElementar;
class TSClass_MeasurementDescription;
class TSClass_MesValueMethods;
class TSClass_Record;
class TSClass_ReportCols;
class TSClass_SignOutLine;
class TSClass_SReport;
class TSClass_StavixObject;
class TSClass_StavixTree;
class TSClass_Table;
class TSClass_TableStructure;
class TSClass_TextParams;

// What a row of the definition produces.
enum TSReportLaborLine : uint8_t {
  rplb_MesParam = 0,
  rplb_Text = 1,
  rplb_NewPage = 2,
  rplb_MesProg = 3,
  rplb_DynamicCaptions = 4
};

// The parameter of a parameter row: 1 ParameterName (data type, ":" and name).
class TSClass_ReportLaborLineParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLaborLineParam, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  String ParameterName() const { return GetPVString(1); }
  void SetParameterName(const String& v) { SetPVString(1, v); }
  // The text before the first ":" (empty without one).
  String GetDatType() const;
};

// A text: 1 TextParams, 2 Font, 3 BackGround (a new one without outline).
class TSClass_ReportLaborLineText : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLaborLineText, TS_Stavix)
 public:
  void InitProperties() override;
  // The font's Cyrillic setting follows the text.
  void SetDefaults() override;

  TSClass_TextParams* TextParams() const;
  TSClass_Font* Font() const;
  TSClass_SignOutLine* BackGround() const;
  String Text() const;
  // The text with "\", line breaks and tabs as blanks, cut to 30 characters
  // ("..." appended when longer).
  String DisplayName() const;
};

// The parameters of a measurement program: 1 DatType, 2 MesProgName,
// 3 UseSignifikant, 4 SignifikantAnzahl (default 2).
class TSClass_ReportLaborLineMesProg : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLaborLineMesProg, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t GetClassImageIndex() const override { return 205; }

  String DatType() const { return GetPVString(1); }
  void SetDatType(const String& v) { SetPVString(1, v); }
  String MesProgName() const { return GetPVString(2); }
  void SetMesProgName(const String& v) { SetPVString(2, v); }
  bool UseSignifikant() const { return GetPVBoolean(3); }
  void SetUseSignifikant(bool v) { SetPVBoolean(3, v); }
  uint8_t SignifikantAnzahl() const { return GetPVByte(4); }
  void SetSignifikantAnzahl(uint8_t v) { SetPVByte(4, v); }
  // DatType ":" MesProgName; "All parameters" without program;
  // "Measurement program" without data type.
  String DisplayName() const;
};

// The captions of a caption row, one per column from the left.
class TSClass_ReportLaborDynamicCaptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLaborDynamicCaptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  int CaptionCount() const { return Count(); }
  TSClass_ReportLaborLineText* Caption(int index) const;
  TSClass_ReportLaborLineText* AddCaption(const String& text);
};

// One row of the definition: 1 LineName, 2 LineType, 3 LineParam,
// 4 LineText, 5 LineMesProg, 6 RemoveHeaders, 7 DynamicCaptions,
// 8 RepeatDynamicCaptions.
class TSClass_ReportLaborLine : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLaborLine, TS_Stavix)
 public:
  void InitProperties() override;
  // Its sort position, ": " and its name (or a name by type).
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 206; }

  String LineName() const { return GetPVString(1); }
  void SetLineName(const String& v) { SetPVString(1, v); }
  TSReportLaborLine LineType() const { return TSReportLaborLine(GetPVByte(2)); }
  void SetLineType(TSReportLaborLine v) { SetPVByte(2, uint8_t(v)); }
  TSClass_ReportLaborLineParam* LineParam() const;
  TSClass_ReportLaborLineText* LineText() const;
  TSClass_ReportLaborLineMesProg* LineMesProg() const;
  bool RemoveHeaders() const { return GetPVBoolean(6); }
  void SetRemoveHeaders(bool v) { SetPVBoolean(6, v); }
  TSClass_ReportLaborDynamicCaptions* DynamicCaptions() const;
  bool RepeatDynamicCaptions() const { return GetPVBoolean(8); }
  void SetRepeatDynamicCaptions(bool v) { SetPVBoolean(8, v); }
};

// The row definition.
class TSClass_ReportLaborLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportLaborLines, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  int LineCount() const { return Count(); }
  TSClass_ReportLaborLine* Line(int index) const;
  TSClass_ReportLaborLine* AddLine(TSReportLaborLine type);
  // A non-empty descriptor replaces the sign library of every text row's
  // background; the libraries named are loaded.
  void LoadSgnSymTabs(const String& changeSTAVDEF);
};

// One prepared cell content of a parameter row.
struct TLaborCellContent {
  int32_t FldIndex = 0;
  String CellContent;
};
// The prepared default contents of one parameter row.
struct TLaborParameter {
  std::vector<TLaborCellContent> Contents;
};
// A list-comparison value offered as "%LCVALUE:group#list".
struct TLaborListCompareReference {
  String FieldName;
  String DatType;
  const TSClass_CompList* CompList = nullptr;
};

// The relative field numbers of the report fields (see AddLaborParams).
namespace laborfld {
constexpr int Value = 2;
constexpr int DefaultQuantifLimit = 5;
constexpr int DetectionLimit = 17;
constexpr int DefaultDetectionLimit = 34;
constexpr int Count = 59;
}  // namespace laborfld

// Cancel poll of a calculation: the request's own (the TMESCancel of the
// group's measurement cache), never a process-wide flag; empty: the cancel
// flag of the request the calling thread works for.
using TLaborCancel = std::function<bool()>;
// The parameters of a measurement program (the report element's
// GetParamsFromMesProg); empty: none.
using TLaborProgramParams =
    std::function<void(const String& datType, const String& mesProgName, std::vector<String>& params)>;

// The laboratory settings: 1 LaborLines, 2 ShowMultiAnalyses,
// 3 MultiAnalysesCount (default 1).
class TSClass_ReportLabor : public TS_Stavix, public IReportKindSettings {
  STAVIX_CLASS(TSClass_ReportLabor, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 205; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_ReportLaborLines* LaborLines() const;
  bool ShowMultiAnalyses() const { return GetPVBoolean(2); }
  void SetShowMultiAnalyses(bool v) { SetPVBoolean(2, v); }
  uint16_t MultiAnalysesCount() const { return GetPVWord16(3); }
  void SetMultiAnalysesCount(uint16_t v) { SetPVWord16(3, v); }

  bool UseMultiAnalyses() const;
  // IReportKindSettings
  void GetUsedDatTypes(std::vector<String>& list) const override;
  void AddQueryFieldNames(std::vector<String>& list) const override;
  // The first measurement-program row; false when there is none.
  bool GetMesProgram(String& dataType, String& programName) const override;
  bool SetMesProgram(const String& dataType, const String& programName) override;

  // Appends the report fields to the structure (list-comparison values
  // with addLCValues, then the further analysis values).
  void AddLaborParams(TSClass_TableStructure& destStructure, bool addLCValues);
  // A node "CALCPARS" with the report fields, for macro selection.
  void AddLaborParameters(TSClass_StavixTree& tree) const;
  // Rebuilds the list-comparison references from the columns' macros and
  // the process-wide measurement description.
  void PrepareListCompareReferences();
  void PrepareLaborParameters(int laborStart, const TSClass_MeasurementDescription* prjInv);
  // The grid of the location's data table; none without table or columns.
  // The data table gets the report fields; nothing else is written.
  StavixPtr<TSClass_SReport> CreateSReportFromData(TSClass_StavixObject* stavixObject, TSClass_Table* dataTable,
                                                   int32_t defaultTrc, TSClass_ReportCols* reportCols,
                                                   bool removeDuplicateLines, bool removeEmptyMeasurementLines,
                                                   bool removeEmptyLines, uint8_t emptyCheckCol,
                                                   const TSClass_MeasurementDescription* prjInv);
  // Collects the records of several locations for multiple analyses.
  void AppendToObjectData(const TSClass_Table& source, TSClass_StavixObject* currentObject);
  void DoneObjectData();
  TSClass_Table* ObjectData() const { return FObjectData.get(); }

  // Run-time hooks for one calculation. Without ProgramParams the layout
  // element above names the program's parameters; without Methods the
  // catalogue of the process's value extensions names the methods; without
  // Cancel the calculation polls the cancel of the request it runs for.
  TLaborCancel Cancel;
  TLaborProgramParams ProgramParams;
  const TSClass_MesValueMethods* Methods = nullptr;

  // Run-time state of the last preparation.
  std::vector<TLaborParameter> LaborParameters;
  std::vector<TLaborListCompareReference> ListCompareReferences;
  int32_t MultiAnalysesStartFld = -1;
  int32_t LCValuesStartFld = -1;

 private:
  int32_t FLaborStart = 0;
  StavixPtr<TSClass_Table> FObjectData;
  // The location object of each record of ObjectData.
  std::vector<TSClass_StavixObject*> FObjectDataObjects;
  friend class TLaborReportBuilder;
  friend struct TLaborRun;
};

// A number rounded to that many significant digits in the general number
// format; a text that is not a number comes back as it is.
String LaborRoundSignificant(const String& value, int digits);
// A number text with an exponent in fixed notation with 18 decimals
// (trailing zeros dropped); any other text unchanged.
String LaborFixedNotation(const String& value);

void AddReportLaborClasses();

}  // namespace stavix
