/*
 * Lays out a finished annual statistics table as blocks of four report lines and keeps the
 * settings that steer this. The settings hold the formula, the start month and an optional date
 * range, which they turn into a pre-selection; a child object adds captions, font, decimals and
 * cell width. GenerateFromReportYearStat reads both and sends each cell through TYearStatLines,
 * which applies the font and the number format. Record fields are read by fixed position, so the
 * table's field order and this layout must change together.
 */
#include "reports/TS_ReportYearStat.h"

#include <cmath>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_Font.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_SReport.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportYearStatConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportYearStat, TS_Stavix)

// ----------------------------------------------------------------------------- layout settings

void TSClass_ReportYearStatConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Font>(1, 1);
  // A default is written only when InitProperty returns true. The property numbers are those the
  // getters in the header read, so both must change together.
  if (InitProperty<TS_PropertyByte>(2)) SetDecimals(2);
  if (InitProperty<TS_PropertyString>(3)) SetMinCaption(u"Min");
  if (InitProperty<TS_PropertyString>(4)) SetMaxCaption(u"Max");
  if (InitProperty<TS_PropertyString>(5)) SetHalf1Caption(u"1. " + GetMessage(3498));
  if (InitProperty<TS_PropertyString>(6)) SetHalf2Caption(u"2. " + GetMessage(3498));
  if (InitProperty<TS_PropertyWord16>(7)) SetBasicCellWide(130);
  InitProperty<TS_PropertyByte>(8);
}

String TSClass_ReportYearStatConfig::GetUserClassName() const { return GetMessage(3500); }

TSClass_Font* TSClass_ReportYearStatConfig::Font() const { return GetChild<TSClass_Font>(1); }

// ----------------------------------------------------------------------------- settings

void TSClass_ReportYearStat::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  int year, month, day;
  Ext_Str::DecodeDate(Ext_Str::NowDateTime(), year, month, day);
  double date = 0;
  // InitProperty stands before the && so that it runs even if the date cannot be encoded. Settings
  // created during 2024 get the range 1 January 2024 to 1 January 2025.
  if (InitProperty<TS_PropertyDateTime>(3) && Ext_Str::TryEncodeDate(year, 1, 1, date)) SetUserRangeStart(date);
  if (InitProperty<TS_PropertyDateTime>(4) && Ext_Str::TryEncodeDate(year + 1, 1, 1, date)) SetUserRangeEnd(date);
  if (InitProperty<TS_PropertyByte>(5)) SetStartMonth(1);
  InitStavixClass<TSClass_ReportYearStatConfig>(6, 1);
  InitProperty<TS_PropertyByte>(7);
}

void TSClass_ReportYearStat::SetDefaults() {
  inherited::SetDefaults();
  if (StartMonth() == 0 || StartMonth() > 12) SetStartMonth(1);
}

String TSClass_ReportYearStat::GetUserClassName() const { return GetMessage(3495); }

TS_Stavix* TSClass_ReportYearStat::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

StavixPtr<TSClass_PreSelection> TSClass_ReportYearStat::CreatePreSelection() const {
  auto preSelection = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  if (UserRange()) {
    TSClass_Selector* selector = preSelection->Selectors()->AddSelector();
    // Both comparisons include their bound.
    selector->SetExpressionMacro(u"($SMPDATE$>=" + Ext_Str::DateToSQLStr(true, UserRangeStart()) + u")" +
                                 u" AND " + u"($" + u"SMPDATE" + u"$<=" +
                                 Ext_Str::DateToSQLStr(true, UserRangeEnd()) + u")");
  }
  return preSelection;
}

void TSClass_ReportYearStat::GetUsedDatTypes(std::vector<String>& list) const {
  Ext_Str::ExtractDataTypeCodes(Formula(), list);
}

// Leaves both strings as the caller passed them; false tells that no measurement program was
// filled in.
bool TSClass_ReportYearStat::GetMesProgram(String& dataType, String& programName) const {
  (void)dataType, (void)programName;
  return false;
}

bool TSClass_ReportYearStat::SetMesProgram(const String& dataType, const String& programName) {
  (void)dataType, (void)programName;
  return false;
}

// ----------------------------------------------------------------------------- rendering

namespace {

// Adds lines and cells to one report with the settings applied. It keeps only a reference and a
// raw pointer, so report and settings must outlive it. Without a Config child it uses width 130
// and 2 decimals, the same values InitProperties sets. config_ must stay declared before w_ and
// decimals_, whose initialisers read it.
class TYearStatLines {
 public:
  TYearStatLines(TSClass_GraphicDrawReport& report, const TSClass_ReportYearStat& settings)
      : report_(report), config_(settings.Config()), w_(config_ ? config_->BasicCellWide() : 130),
        decimals_(config_ ? config_->Decimals() : 2) {}

  TSClass_SReportCells& NewLine() {
    TSClass_SReportLine* line = report_.Lines()->AddLine();
    return *line->Cells();
  }

  TSClass_SReportCell& Cell(TSClass_SReportCells& cells, int width, const String& text, uint8_t horAlign) {
    TSClass_SReportCell* cell = cells.AddDesignCell(width, text);
    if (TSClass_Font* font = cell->CellDesign()->Font()) {
      // The font is copied first and the alignment set afterwards, so that the copy cannot replace
      // the alignment.
      if (config_ && config_->Font()) font->AssignClass(config_->Font());
      font->SetSpecialHorAlign(horAlign);
    }
    return *cell;
  }

  String ValueText(const TSClass_Record& record, int field) const {
    const String text = record.GetValue(field);
    // An empty field stays empty, so a month without a value is not shown as a zero.
    if (text.empty()) return text;
    return Ext_Str::FloatToDotStrFixed(decimals_, record.GetValueReal(field));
  }

  // The annual table holds a date as its day number ("n x" counts equal
  // extremes); a date text is read as day, month and year.
  static String DateText(const TSClass_Record& record, int field) {
    const String text = record.GetValue(field);
    // A count such as "3 x" leaves here, before it could be tested as a number or a date.
    if (text.empty() || text.find_first_of(u"xX") != String::npos) return text;
    bool isNumber = false;
    double date = Ext_Str::TextToFloatCheck(text, isNumber);
    if (!isNumber) date = record.GetValueDate(field);
    // Zero counts as no date, so the raw text is shown.
    if (date == 0) return text;
    const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings();
    return Ext_Str::FormatDateTime(ls.ShortDateFormat, date, ls);
  }

  int W() const { return w_; }
  const TSClass_ReportYearStatConfig* Config() const { return config_; }

 private:
  TSClass_GraphicDrawReport& report_;
  const TSClass_ReportYearStatConfig* config_;
  int w_;
  int decimals_;
};

}  // namespace

// Appends four lines per record; an empty table adds none. Field 0 is the year caption, 1 to 12
// are the months, 13 to 15 the half-years and the year, 16 and 17 the minimum and its date, 18 and
// 19 the maximum and its date. The four lines are equally wide: with w = 130, 13 cells make 1690,
// and 130 + 3 * 260 + 2 * (130 + 260) is 1690 too.
void TSClass_GraphicDrawReport::GenerateFromReportYearStat(const TSClass_Table& table,
                                                           const TSClass_ReportYearStat& settings) {
  TSClass_GraphicDrawReport& report = *this;
  if (TSClass_SReportHeader* header = report.Header()) header->SetDrawHeader(false);
  TYearStatLines lines(report, settings);
  const int w = lines.W();
  // Checked again here so that the month index below stays in range even if SetDefaults has not
  // run.
  const int startMonth = settings.StartMonth() >= 1 && settings.StartMonth() <= 12 ? settings.StartMonth() : 1;
  const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings();
  const TSClass_ReportYearStatConfig* config = lines.Config();
  const String minCaption = config ? config->MinCaption() : String(u"Min");
  const String maxCaption = config ? config->MaxCaption() : String(u"Max");
  const bool switchMinMax = config && config->SwitchMinMax();
  // The extremes in the order of the lines: caption, value field, date field.
  struct Extreme {
    String Caption;
    int ValueField;
    int DateField;
  };
  const Extreme minimum{minCaption, 16, 17};
  const Extreme maximum{maxCaption, 18, 19};
  // Captions and values both loop over this array, so each caption stays above its own value and
  // date in either order.
  const Extreme extremes[2] = {switchMinMax ? maximum : minimum, switchMinMax ? minimum : maximum};

  for (int r = 0; r < table.RecordCount(); ++r) {
    const TSClass_Record& record = *table.GetRecord(r);
    // 1. Year and month captions.
    TSClass_SReportCells& captions = lines.NewLine();
    lines.Cell(captions, w, GetMessage(3496), 0);
    for (int i = 0; i < 12; ++i) {
      int month = startMonth + i;
      // With startMonth 10, i = 2 gives 12, and i = 3 gives 13, which wraps to 1.
      if (month > 12) month -= 12;
      lines.Cell(captions, w, ls.ShortMonthNames[size_t(month - 1)], 0);
    }
    // 2. The year caption and the monthly values.
    TSClass_SReportCells& values = lines.NewLine();
    lines.Cell(values, w, record.GetValue(0), 0).SetCellType(rpct_SimpleLeft);
    // Values follow the field order without wrapping, so field 1 must belong to the start month
    // captioned above it.
    for (int field = 1; field <= 12; ++field) lines.Cell(values, w, lines.ValueText(record, field), 0);
    // 3. Half-year, year and extreme captions.
    TSClass_SReportCells& captions2 = lines.NewLine();
    lines.Cell(captions2, w, String(), 0).SetCellType(rpct_SimpleLeft);
    lines.Cell(captions2, 2 * w, config ? config->Half1Caption() : String(), 1);
    lines.Cell(captions2, 2 * w, config ? config->Half2Caption() : String(), 1);
    lines.Cell(captions2, 2 * w, GetMessage(3496), 1);
    for (const Extreme& e : extremes) {
      lines.Cell(captions2, w, e.Caption, 1);
      lines.Cell(captions2, 2 * w, GetMessage(1944), 1);
    }
    // 4. Half-year, year and extreme values.
    TSClass_SReportCells& values2 = lines.NewLine();
    lines.Cell(values2, w, String(), 0);
    for (int field = 13; field <= 15; ++field) lines.Cell(values2, 2 * w, lines.ValueText(record, field), 1);
    for (const Extreme& e : extremes) {
      lines.Cell(values2, w, lines.ValueText(record, e.ValueField), 0);
      lines.Cell(values2, 2 * w, TYearStatLines::DateText(record, e.DateField), 1);
    }
  }
}

void AddReportYearStatClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The configuration owns a font and CreatePreSelection creates selectors, so those classes are
    // registered first.
    AddFontClasses();
    AddQueryFieldAndSelectorClasses();
    AddImplementedClass(TSClass_ReportYearStatConfig::StaticClassInfo());
    AddImplementedClass(TSClass_ReportYearStat::StaticClassInfo());
  });
}

}  // namespace stavix
