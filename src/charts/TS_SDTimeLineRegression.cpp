/*
 * Explains the values of one data series, the master, by those of other series, the factors,
 * through a multiple linear regression, and writes the prediction as the points of the series that
 * owns the regression. The calculation runs in a fixed order on one shared work table: a row per
 * master point is made, the factor values are merged in, a curve kind is settled for each factor,
 * the factor columns are transformed by that curve, and the linear system is solved. Each step
 * reads what the one before left in the table and in the sources' run-time fields. Coefficients,
 * bands and statistics stay stored, and the text methods at the end only format them. Warnings go
 * to a list and, when a log name was settled beforehand, to files.
 */
#include "charts/TS_SDTimeLineRegression.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "charts/Ext_Regression.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_ValueAxis.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_StavixObject.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_StavixService.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_RegressionSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionSources, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionWarning, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionWarningList, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionLogOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDL_Matrix, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDL_Vector, TS_Stavix)

void TSClass_SDL_Matrix::InitFromTable(const TSClass_Table& Table, const std::vector<int32_t>& Fields,
                                       bool AddConstant) {
  const int rows = Table.RecordCount();
  // The constant column comes last, after the fields in the order of Fields, and RunRegression
  // counts on this when it reads the coefficients. Three fields with a constant give 4 columns,
  // the constant in column 3.
  const int cols = int(Fields.size()) + (AddConstant ? 1 : 0);
  FMatrix = TRegMatrix(rows, cols);
  for (int r = 0; r < rows; ++r) {
    const TSClass_Record& row = *Table.GetRecord(r);
    for (size_t c = 0; c < Fields.size(); ++c) FMatrix(r, int(c)) = row.GetValueReal(Fields[c]);
    if (AddConstant) FMatrix(r, cols - 1) = 1;
  }
}

void TSClass_SDL_Vector::InitFromTable(const TSClass_Table& Table, int32_t Field) {
  const int rows = Table.RecordCount();
  // Entry r belongs to record r, so the vector lines up with the rows of a matrix made from the
  // same table as long as no record is added or deleted in between.
  FVector.assign(size_t(rows), 0.0);
  for (int r = 0; r < rows; ++r) FVector[size_t(r)] = Table.GetRecord(r)->GetValueReal(Field);
}
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineRegression, TS_Stavix)

namespace {

// Guards gLogRoot, which SetRegressionLogRoot may change while another thread reads it.
std::mutex gLogRootMutex;
String gLogRoot;

String Num(double v) { return Ext_Str::FloatToDotStrGeneral(v); }
String Sci(double v) { return Ext_Str::FloatToDotStrExponent(v); }
String Fixed4(double v) { return Ext_Str::FloatToLocalStrFixed(4, v); }
// Rounds to four decimals: 0.123456 becomes 1234.56, then 1235, then 0.1235. NaN and infinity pass
// through unchanged, so a failed statistic stays recognisable.
double Round4(double v) { return std::isfinite(v) ? std::round(v * 10000.0) / 10000.0 : v; }

// The work table's fixed fields.
constexpr int kWorkDatum = 0;
// CalcRegression creates this column as a text field and copies the master's value into it as it
// stands; the calculations read it back through GetValueReal. The factor columns follow the fixed
// fields, from 3 on.
constexpr int kWorkMaster = 1;
constexpr int kWorkSMPID = 2;

// A new empty file (never an existing one).
bool CreateNewFile(const String& name) {
  const std::string path = ToUtf8(name);
  // O_EXCL makes the test for an existing file and the creation one step, so of two parallel calls
  // for the same name only one succeeds. A missing folder or a lack of rights also ends in false.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool LogFileExists(const String& name) {
  // With the error code the call does not throw; a path that cannot be examined counts as not
  // existing.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(ToUtf8(name)), ec);
}

// Identifies a work row in the log messages by its time and its master value.
String RowText(double T, const String& masterValue) { return Ext_Str::DateTimeToOrderedStr(T) + u"/" + masterValue; }

}  // namespace

void SetRegressionLogRoot(const String& Folder) {
  std::lock_guard<std::mutex> lock(gLogRootMutex);
  gLogRoot = Folder;
}

String RegressionLogRoot() {
  {
    // The inner block releases the lock before the service is asked. A folder set through
    // SetRegressionLogRoot takes precedence over the service's; without either the result is
    // empty, which turns file logging off.
    std::lock_guard<std::mutex> lock(gLogRootMutex);
    if (!gLogRoot.empty()) return gLogRoot;
  }
  // The service's own log folder (read only after start-up).
  const TSClass_StavixService* service = StavixService();
  const TSClass_HTTP_Server* server = service ? service->GetHTTP_Server() : nullptr;
  const TSClass_HTTP_ServerConfig* config = server ? server->GetServerConfig() : nullptr;
  return config ? config->LogFileFolder() : String();
}

// ----------------------------------------------------------------------------- sources

void TSClass_RegressionSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
  // The defaults here and below are set only when InitProperty returns true, so the setters do not
  // run on the other path and overwrite a value there.
  if (InitProperty<TS_PropertyByte>(3)) SetTimeShiftType(tiaxrt_days);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyByte>(5);
  if (InitProperty<TS_PropertyByte>(6)) SetPolynomGrad(3);
  if (InitProperty<TS_PropertyByte>(7)) SetMaxPolynomGrad(5);
  if (InitProperty<TS_PropertyInt32>(8)) SetTimeSlot(1);
  if (InitProperty<TS_PropertyByte>(9)) SetTimeSlotType(tiaxrt_days);
  InitProperty<TS_PropertyByte>(10);
}

void TSClass_RegressionSource::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FFittingResults = TFittingResults{};
  FInputValueInfo = TInputValueInfo{};
  // -1 means no column yet; CalcRegression assigns one when it builds the work table. NaN in the
  // coefficient means not calculated, which 0 could not express, as 0 is a possible result.
  FRegrTableFieldIndex = -1;
  FMultiLinRegrCoeff = std::nan("");
}

String TSClass_RegressionSource::GetUserClassName() const {
  if (!SourceSeriesName().empty()) return SourceSeriesName();
  return GetMessage(IsMasterSource() ? 8535 : 3730);
}

bool TSClass_RegressionSource::IsMasterSource() const {
  // Decided by position in the tree alone: a factor hangs below the TSClass_RegressionSources
  // collection, the master directly below the regression. A source without a parent therefore
  // counts as master too.
  return !(ParentStavix && ParentStavix->Is<TSClass_RegressionSources>());
}

TSClass_SDTimeLineRegression* TSClass_RegressionSource::Regression() const {
  return static_cast<TSClass_SDTimeLineRegression*>(GetParentClass(TSClass_SDTimeLineRegression::StaticClassInfo()));
}

TSClass_SDTimeLineSerie* TSClass_RegressionSource::SourceSerie() const {
  const TSClass_SDTimeLineRegression* r = Regression();
  const TSClass_SDTimeLineSeries* c = r ? r->SeriesCollection() : nullptr;
  // The first series of that caption; only a data series supplies values.
  const String name = SourceSeriesName();
  // The search ends at the first series with this caption. If that one is not a data series the
  // result is null, even when a data series of the same caption follows.
  for (int i = 0; c && i < c->Count(); ++i)
    if (TSClass_SDTimeLineSerie* s = c->Serie(i); s && s->UserCaption() == name)
      return s->SerieType() == sdtlsData ? s : nullptr;
  return nullptr;
}

void TSClass_RegressionSource::GetAllPossibleSourceSeriesNames(std::vector<String>& AList) const {
  const TSClass_SDTimeLineRegression* r = Regression();
  const TSClass_SDTimeLineSeries* c = r ? r->SeriesCollection() : nullptr;
  // Cleared before the collection is tested, so the caller gets an empty list and not its old
  // content when there is no collection.
  AList.clear();
  if (c) c->GetSerieNamesByType(sdtlsData, AList);
}

double TSClass_RegressionSource::ShiftDateTime(double AInputDataTime) const {
  // Moves by calendar units, not by a fixed number of days: with months the day is clipped, so 31
  // January plus one month falls on the last day of February.
  return timeline::IncTimeRange(AInputDataTime, TimeShift(), TimeShiftType());
}

void TSClass_RegressionSource::GetTimeFrame(double& AStart, double& AStop, double AMasterDateTime) const {
  // The window lies around the shifted time, not around the master's own time. With a master time
  // of 100, a shift of 2 days and a slot of 1 day, a is 102 and the window runs from 101 to 103,
  // or from 101 to 102 when the direction is backward.
  const double a = ShiftDateTime(AMasterDateTime);
  // Widened to 64 bits before the sign changes, because the smallest 32-bit value has no positive
  // counterpart in 32 bits.
  AStart = timeline::IncTimeRange(a, -int64_t(TimeSlot()), TimeSlotType());
  AStop = TimeSlotDirection() == tisldir_backward ? a : timeline::IncTimeRange(a, TimeSlot(), TimeSlotType());
}

void TSClass_RegressionSource::RegisterInputValue(TValueType t) {
  // MergeFactor calls this once for each row it visits, so the three counters together give the
  // number of rows examined for this factor.
  switch (t) {
    case vt_Ignore: ++FInputValueInfo.FIgnoredValueCount; break;
    case vt_Merge: ++FInputValueInfo.FMergedValueCount; break;
    case vt_Match: ++FInputValueInfo.FMatchingValueCount; break;
  }
}

void TSClass_RegressionSource::FitCurve_DoCalculate(const TCurveFit& ACurveFitObject, double& AFitValue,
                                                    TRegressionFitting& AFitResultType) {
  // Takes over a candidate only when its quality is strictly higher than the best so far. On a tie
  // the earlier kind stays, and the negated comparison also turns away a NaN quality. The results
  // are reset first, so that no coefficient of a longer, earlier candidate is left behind a
  // shorter one.
  auto keep = [&](TRegressionFitting kind, const std::vector<double>& c, double q, int grade) {
    if (!(q > AFitValue)) return;
    AFitValue = q;
    AFitResultType = kind;
    FFittingResults = TFittingResults{};
    FFittingResults.BestPolynomGrad = grade;
    for (size_t i = 0; i < c.size() && i < 10; ++i) FFittingResults.CoeffArray[i] = c[i];
  };
  // Runs one kind of fit and offers it to keep. A kind that throws is passed over, so one
  // unsuitable kind, such as a logarithm on unsuitable data, does not end the search over the
  // others.
  auto tryFit = [&](TRegressionFitting kind, int grade) {
    try {
      // The fit sets its quality: it runs before the quality is read.
      double q = 0;
      std::vector<double> c;
      switch (kind) {
        case rf_LinearFit: c = ACurveFitObject.CalcLinFit(q); break;
        case rf_ParabolFit: c = ACurveFitObject.CalcParabolFit(q); break;
        case rf_HyperbolFit: c = ACurveFitObject.CalcHyperbolFit(q); break;
        case rf_LogFit: c = ACurveFitObject.CalcLogFit(q); break;
        case rf_PolyFit: {
          bool nearSingular = false;
          c = ACurveFitObject.CalcPolyFit(grade, q, nearSingular);
          // A nearly singular polynomial is dropped before its quality is compared, since its
          // coefficients would be numerically unreliable however good the quality looks.
          if (nearSingular) return;
          break;
        }
        default: return;
      }
      keep(kind, c, q, grade);
    } catch (const std::exception&) {
      // the kit rejects the data for this kind
    }
  };
  if (AutoCurveFit()) {
    // The search starts from 0, so a candidate must have a quality above 0 to be taken. If none
    // has, AFitResultType keeps the kind the caller passed in.
    AFitValue = 0;
    for (TRegressionFitting k : {rf_LinearFit, rf_ParabolFit, rf_HyperbolFit, rf_LogFit}) tryFit(k, 0);
    // Grade 1 is the linear fit and grade 2 the parabola, both tried above, so polynomials begin
    // at 3. A maximum of 5 tries the grades 3, 4 and 5; a maximum below 3 tries none.
    for (int g = 3; g <= MaxPolynomGrad(); ++g) tryFit(rf_PolyFit, g);
    // The search chooses the transformation of the factor.
    SetCurveFitType(AFitResultType);
  } else {
    // With a fixed kind the grade comes from the settings and is stored even when the fit is not
    // accepted, because the polynomial loops elsewhere run up to the stored grade.
    FFittingResults.BestPolynomGrad = PolynomGrad();
    tryFit(CurveFitType(), PolynomGrad());
    FFittingResults.BestPolynomGrad = PolynomGrad();
  }
}

double TSClass_RegressionSource::GetFitCurve_Coeff(int AIndex) const {
  // The index is the power of x for the polynomial kinds. An index outside the ten stored
  // coefficients gives NaN instead of reading past the array.
  return AIndex >= 0 && AIndex < 10 ? FFittingResults.CoeffArray[AIndex] : std::nan("");
}

double TSClass_RegressionSource::FitCurve_GetY(double x) const {
  // Evaluates the curve of this single factor, not the multiple regression. For a parabola with
  // the coefficients 1, 2 and 3, x = 2 gives 1 + 4 + 12 = 17. Cleared coefficients make the result
  // NaN.
  const auto c = [&](int i) { return GetFitCurve_Coeff(i); };
  switch (CurveFitType()) {
    case rf_LinearFit: return c(0) + c(1) * x;
    case rf_ParabolFit: return c(0) + c(1) * x + c(2) * x * x;
    case rf_PolyFit: {
      double r = c(0);
      // The second condition keeps the sum within the ten stored coefficients whatever grade is
      // set; otherwise GetFitCurve_Coeff would return NaN and spoil the sum.
      for (int j = 1; j <= BestPolynomGrad() && j < 10; ++j) r += c(j) * std::pow(x, j);
      return r;
    }
    case rf_HyperbolFit: return c(0) + c(1) / x;
    case rf_LogFit: return c(0) + c(1) * std::log(x);
    default: return std::nan("");
  }
}

void TSClass_RegressionSource::FitCurve_Formula(String& AText) const {
  const auto c = [&](int i) { return Fixed4(GetFitCurve_Coeff(i)); };
  switch (CurveFitType()) {
    case rf_LinearFit: AText = c(1) + u"x + " + c(0); break;
    case rf_ParabolFit: AText = c(2) + u"x\u00B2 + " + c(1) + u"x + " + c(0); break;
    case rf_PolyFit:
      AText.clear();
      // Terms run from the highest power down to 1, each ending in a plus sign, so the constant
      // can be appended without a separator. A negative coefficient keeps its own sign after that
      // plus.
      for (int j = BestPolynomGrad(); j >= 1; --j) AText += c(j) + u" x^" + Num(j) + u" + ";
      AText += c(0);
      break;
    case rf_HyperbolFit: AText = c(1) + u"* 1/x + " + c(0); break;
    case rf_LogFit: AText = c(1) + u"* ln(x) + " + c(0); break;
    default: AText = GetMessage(2893); break;
  }
}

void TSClass_RegressionSource::ClearFitCurveCoeff() {
  // NaN marks the values as not calculated. The stored grade and the curve kind are left as they
  // are, since they do not belong to the displayed numbers.
  for (double& v : FFittingResults.CoeffArray) v = std::nan("");
  FMultiLinRegrCoeff = std::nan("");
}

bool TSClass_RegressionSource::CollectSourceObjectInfo() {
  // Starts from an empty record, so after a failure it holds only what was found up to that point.
  // A text for the user is set only when the source series is missing; the other failures just
  // return false.
  FSourceObjectInfo = TSourceObjectInfo{};
  const TSClass_SDTimeLineSerie* s = SourceSerie();
  if (!s) {
    FSourceObjectInfo.ProblemText = GetMessageFmt(8582, {SourceSeriesName()});
    return false;
  }
  const TSClass_SDTimeLineDataSource* ds = s->DataSource();
  FSourceObjectInfo.UsedParam = ds ? ds->Formula() : String();
  const auto* chart = static_cast<const TSClass_DrawSDChart*>(GetParentClass(TSClass_DrawSDChart::StaticClassInfo()));
  if (!chart) return false;
  TSClass_StavixObject* object = nullptr;
  if (chart->INFO_IsPartOfMFrame()) {
    // Frame objects count from 1; 0 names no object of the frame.
    const int32_t index = ds ? int32_t(ds->MFrameObjIndex()) : 0;
    // Rejects an index outside the frame before it is used. The name is looked up by the count
    // from 1, the loaded object by the position from 0: index 3 loads the object at position 2 and
    // takes the name at 3.
    if (index <= 0 || index > chart->MFrameObjectCount()) return false;
    object = chart->GetLoadedMFrameObject(index - 1);
    if (!object) return false;
    FSourceObjectInfo.INVID = object->LocationINVID();
    FSourceObjectInfo.ObjName = chart->MFrameObjectName(index);
  } else {
    object = chart->GetLoadedFrameObject();
    if (!object) return false;
    FSourceObjectInfo.INVID = chart->GetINVIDFromGroup();
    FSourceObjectInfo.ObjName = chart->GetLocationShortName();
  }
  FSourceObjectInfo.PRJID = object->ProjectID();
  return true;
}

void TSClass_RegressionSources::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_RegressionSource>();
}
String TSClass_RegressionSources::GetUserClassName() const { return GetMessage(8540); }
void TSClass_RegressionSources::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_RegressionSource::StaticClassInfo();
  options.MinItemCount = 0;
  // AddSource checks the same limit itself and returns nullptr when it is reached, so its callers
  // must test the result.
  options.MaxItemCount = kMaxRegressionSources;
}
TSClass_RegressionSource* TSClass_RegressionSources::Source(int index) const {
  // An index out of range and an entry of another class both give nullptr, so loops over Count
  // still have to test each entry.
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_RegressionSource>() : nullptr;
}
TSClass_RegressionSource* TSClass_RegressionSources::AddSource() {
  if (Count() >= kMaxRegressionSources) return nullptr;
  return static_cast<TSClass_RegressionSource*>(AddClassToCollection(TSClass_RegressionSource::StaticClassInfo()));
}

// ----------------------------------------------------------------------------- warnings and logs

void TSClass_RegressionWarning::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_RegressionWarningList::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_RegressionWarning>();
}

TSClass_RegressionWarning* TSClass_RegressionWarningList::Warning(int index) const {
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_RegressionWarning>() : nullptr;
}

void TSClass_RegressionWarningList::InitNewCalulation(const TSClass_RegressionLogOptions* ALogOptions) {
  // Starts a calculation with no warnings and no log names. An empty name is the sign for the
  // methods below that this log is not written, so names of the previous run must not survive.
  FreeAll();
  FWarningsLogName.clear();
  FMatchLogName.clear();
  FInputLogName.clear();
  FInvolveLogName.clear();
  if (!ALogOptions || ALogOptions->FLogFileName.empty()) return;
  const String& base = ALogOptions->FLogFileName;
  // The name is kept only when the file could be newly created. If not, it stays empty and the
  // messages for this log are skipped, while the calculation goes on.
  if (ALogOptions->CanLogWarnigns() && CreateNewFile(base + u"_Warnings.txt")) FWarningsLogName = base + u"_Warnings.txt";
  if (ALogOptions->CanLogParamEvents() && CreateNewFile(base + u"_MergeResults.txt"))
    FMatchLogName = base + u"_MergeResults.txt";
  // The two table logs are only named here; their files come into being when the tables are saved
  // later in the calculation.
  if (ALogOptions->CanLogInputValues()) {
    FInvolveLogName = base + u"_InvolvedMeasures.txt";
    FInputLogName = base + u"_InputValues.csv";
  }
}

void TSClass_RegressionWarningList::AddError(TRegressionWarningType AErrorType, const String& ADescription) {
  // The warning is added to the list whether or not a file is written, so GetErrorText reports it
  // without any logging.
  auto* w = static_cast<TSClass_RegressionWarning*>(AddClassToCollection(TSClass_RegressionWarning::StaticClassInfo()));
  w->SetErrorType(AErrorType);
  w->SetDescription(ADescription);
  if (!FWarningsLogName.empty()) AppendLineUTF8(FWarningsLogName, ADescription);
}

void TSClass_RegressionWarningList::AddPreProcessMessage(const String& AMessage) {
  if (!FMatchLogName.empty()) AppendLineUTF8(FMatchLogName, AMessage);
}

void TSClass_RegressionWarningList::LogInputValues(const TSClass_Table& ATable) {
  if (FInputLogName.empty()) return;
  ATable.SaveToSimpleCSV(FInputLogName, meh_Shortname);
}

void TSClass_RegressionWarningList::LogInvolvedMeasures(const TSClass_Table& ATable) {
  if (FInvolveLogName.empty()) return;
  // The Datum column is transformed in a copy, because CalcRegression goes on calculating with the
  // numeric Datum values of the work table right after this call.
  StavixPtr<TS_Stavix> copy = ATable.CreateCopy();
  auto* t = static_cast<TSClass_Table*>(copy.get());
  t->TableData()->TransformFieldValues(kWorkDatum, TValueTransformType(0));
  t->SaveToSimpleCSV(FInvolveLogName, meh_Shortname);
}

void TSClass_RegressionWarningList::GetErrorText(String& AText) const {
  AText.clear();
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_RegressionWarning* w = Warning(i)) AText += w->Description() + u"\r\n";
}

void TSClass_RegressionLogOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // Properties 2 to 5, the switches, start as true where InitProperty returns true.
  for (uint8_t id = 2; id <= 5; ++id)
    if (InitProperty<TS_PropertyByte>(id)) SetPVBoolean(id, true);
}

String TSClass_RegressionLogOptions::GetUserClassName() const { return GetMessage(6634); }

String TSClass_RegressionLogOptions::ResolvedLogFolder() const {
  // Gives the log folder as a path below the log root, or an empty string when it cannot be used.
  // With the root "/logs" and the folder "regr/a" the result is "/logs/regr/a", provided that this
  // folder exists.
  const String root = RegressionLogRoot();
  const String folder = LogFolder();
  if (root.empty() || folder.empty()) return String();
  const std::filesystem::path rel(ToUtf8(folder));
  // Tested before the paths are joined, because joining with an absolute path discards the left
  // side and would leave the root out of the result.
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return String();
  // Compares whole path parts: "a/../b" is refused, while a folder called "a..b" is accepted.
  for (const auto& part : rel)
    if (part == "..") return String();
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::path(ToUtf8(root)) / rel;
  // The folder is not created here; one that does not exist gives an empty result, which
  // CheckGenerateLogFileName can turn into an error.
  if (!std::filesystem::is_directory(full, ec)) return String();
  return FromUtf8(full.lexically_normal().string());
}

bool TSClass_RegressionLogOptions::CanLog() const {
  // Needs the regression as direct parent with its detail protocol on, a folder that resolves, and
  // at least one of the four kinds of log switched on.
  const auto* r = ParentStavix ? ParentStavix->As<TSClass_SDTimeLineRegression>() : nullptr;
  if (!r || !r->UseDetailProtocol() || ResolvedLogFolder().empty()) return false;
  return LogMissingInfluencingParam() || LogMergedInfluencingParams() || LogUsedInputValues() || LogWarnings();
}

void TSClass_RegressionLogOptions::CheckGenerateLogFileName(bool CheckNeeded) {
  // Cleared first, because CalcRegression takes an empty name as the sign that nothing is logged
  // to files, and the returns below must leave it so.
  FLogFileName.clear();
  const String folder = ResolvedLogFolder();
  // When the user asked for the detail protocol, an unusable folder stops the calculation with an
  // error instead of silently running without logs. Without CheckNeeded it only means no logging.
  if (CheckNeeded && folder.empty()) throw EStavixError::CreateResFmt(8212, {LogFolder()});
  if (!CanLog()) return;
  const double now = timeline::Now();
  const String base = folder + u"/LOG_" + Ext_Str::FormatDateTime(u"dd.mm.yyyy", now) + u" (" +
                      Ext_Str::FormatDateTime(u"hh.nn.ss", now) + u")";
  // A second calculation in the same second gets a number of its own, so
  // that no calculation overwrites the logs of another (requests run in
  // parallel).
  auto taken = [](const String& b) {
    for (const char16_t* suffix : {u"_Warnings.txt", u"_MergeResults.txt", u"_InvolvedMeasures.txt", u"_InputValues.csv"})
      if (LogFileExists(b + suffix)) return true;
    return false;
  };
  String name = base;
  // A base name is taken as soon as one of its four files exists, so the files of one calculation
  // keep a common base. The numbering starts at 2: the plain base, then "base 2", "base 3". The
  // limit on n ends the search in a folder where the names stay taken.
  for (int n = 2; taken(name) && n < 10000; ++n) name = base + u" " + Num(n);
  FLogFileName = name;
}

// ----------------------------------------------------------------------------- regression

TSClass_SDTimeLineRegression::~TSClass_SDTimeLineRegression() = default;

void TSClass_SDTimeLineRegression::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_RegressionSource>(2, 1);
  InitStavixClass<TSClass_RegressionSources>(3, 2);
  InitStavixClass<TSClass_RegressionVisualResults>(4, 3);
  InitStavixClass<TSClass_RegressionTextResults>(5, 4);
  if (InitProperty<TS_PropertyByte>(6)) SetUseTimeAsInput(true);
  InitProperty<TS_PropertyByte>(7);
  InitStavixClass<TSClass_RegressionLogOptions>(8);
}

void TSClass_SDTimeLineRegression::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FRegrWorkTable = TS_Stavix::CreateRoot<TSClass_Table>();
  // Not created here: RunPairAnalysis makes this table when it first needs it.
  FPairResults.reset();
  FRegressionLOG = TS_Stavix::CreateRoot<TSClass_RegressionWarningList>();
  FRegrTextResultValues = TRegresionTextResultValues{};
  FRegrResult_DatumCoeff = FRegrResult_KonstCoeff = FStartDateTime = std::nan("");
}

void TSClass_SDTimeLineRegression::FreeRuntimeFields() {
  // The objects owned here are released before the base class frees its part, the reverse of the
  // order in InitRuntimeFields.
  FRegrWorkTable.reset();
  FPairResults.reset();
  FRegressionLOG.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_SDTimeLineRegression::GetUserClassName() const { return GetMessage(8538); }

TSClass_RegressionVisualResults* TSClass_SDTimeLineRegression::RegressionVisualResults() const {
  return GetChild<TSClass_RegressionVisualResults>(4);
}
TSClass_RegressionTextResults* TSClass_SDTimeLineRegression::RegressionTextResults() const {
  return GetChild<TSClass_RegressionTextResults>(5);
}

// Children that do not exist are left out, and the log options appear only while the detail
// protocol is on.
std::vector<TS_Stavix*> TSClass_SDTimeLineRegression::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  const auto add = [&nodes](TS_Stavix* child) {
    if (child) nodes.push_back(child);
  };
  add(RegressionMasterSource());
  add(RegressionSources());
  add(RegressionVisualResults());
  add(RegressionTextResults());
  if (UseDetailProtocol()) add(RegressionLogOptions());
  return nodes;
}

void TSClass_SDTimeLineRegression::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

TSClass_SDTimeLineSerie* TSClass_SDTimeLineRegression::Serie() const {
  // The parent series is where RunRegression writes the predicted points; its time range also
  // limits the master values that are used.
  return ParentStavix ? ParentStavix->As<TSClass_SDTimeLineSerie>() : nullptr;
}

TSClass_SDTimeLineSeries* TSClass_SDTimeLineRegression::SeriesCollection() const {
  const TSClass_SDTimeLineSerie* s = Serie();
  return s ? s->Collection() : nullptr;
}

int32_t TSClass_SDTimeLineRegression::DestDataSourceType() const {
  const TSClass_RegressionSource* m = RegressionMasterSource();
  const TSClass_SDTimeLineSerie* s = m ? m->SourceSerie() : nullptr;
  // -1 stands for no master, no data series behind it, or a series without a data source.
  return s && s->DataSource() ? s->DataSource()->DataSourceType() : -1;
}

namespace {
// Fills the list in the order of the array and returns the position of the first entry with the
// current value, or -1 if there is none. With the values 5, 7, 7 and the current value 7 the
// result is 1.
int FillChoiceList(TRegressionChoiceList& AList, const std::vector<TRegressionConstEntry>& AConstArray,
                   int32_t ACurrentValue) {
  AList.clear();
  int current = -1;
  for (const TRegressionConstEntry& e : AConstArray) {
    if (current < 0 && e.Value == ACurrentValue) current = int(AList.size());
    AList.emplace_back(GetMessage(e.MessageId), e.Value);
  }
  return current;
}
}  // namespace

int TSClass_SDTimeLineRegression::ESO_FillListFromTimeConstArray(TRegressionChoiceList& AList,
                                                                 const std::vector<TRegressionConstEntry>& AConstArray,
                                                                 int32_t ACurrentValue) {
  return FillChoiceList(AList, AConstArray, ACurrentValue);
}

int TSClass_SDTimeLineRegression::ESO_FillListFromSearchDirectionArray(
    TRegressionChoiceList& AList, const std::vector<TRegressionConstEntry>& AConstArray, int32_t ACurrentValue) {
  return FillChoiceList(AList, AConstArray, ACurrentValue);
}

// Passes the time range of the owning series on to the series of each factor. Factors whose series
// cannot be found are skipped, and without a range or without sources nothing changes.
void TSClass_SDTimeLineRegression::SetDependentSeriesTimeRanges() {
  const TSClass_SDTimeLineSerie* own = Serie();
  const TSClass_SDTimeLineSerieTimeRange* range = own ? own->TimeRange() : nullptr;
  const TSClass_RegressionSources* sources = RegressionSources();
  if (!range || !sources) return;
  for (int i = 0; i < sources->Count(); ++i) {
    TSClass_RegressionSource* src = sources->Source(i);
    TSClass_SDTimeLineSerie* s = src ? src->SourceSerie() : nullptr;
    if (!s) continue;
    s->FUseRegressionTimeRange = range->UseTimeRange();
    if (s->FRegressionTimeRange) s->FRegressionTimeRange->AssignProperties(range);
  }
}

void TSClass_SDTimeLineRegression::ClearGraphicResults() {
  // Resets what is displayed: coefficients, statistics, bands and texts. The work table and the
  // points of the owning series are not touched.
  FRegrResult_DatumCoeff = FRegrResult_KonstCoeff = std::nan("");
  FRegrTextResultValues.Clear();
  if (TSClass_RegressionVisualResults* v = RegressionVisualResults()) v->ClearDisplay();
  if (TSClass_RegressionTextResults* t = RegressionTextResults()) t->ClearDisplay();
  if (TSClass_RegressionSources* sources = RegressionSources())
    for (int i = 0; i < sources->Count(); ++i)
      if (TSClass_RegressionSource* s = sources->Source(i)) s->ClearFitCurveCoeff();
}

// Turns the band times into axis positions: with a start of 100 and a scale of 2, the time 110
// becomes 5. The tables are overwritten in place, so this may run only once after each
// calculation, and AxisScale must not be 0.
void TSClass_SDTimeLineRegression::NormiereDisplayXResults(double AxisScale, double StartDTValue) {
  TSClass_RegressionVisualResults* v = RegressionVisualResults();
  for (int i = 0; v && i < v->Count(); ++i) {
    TSClass_RegressionVisualResult* r = v->Result(i);
    if (!r) continue;
    for (TSClass_Table* t : {r->HighBand(), r->LowBand()})
      for (int k = 0; t && k < t->RecordCount(); ++k) {
        TSClass_Record& rec = *t->GetRecord(k);
        rec.SetValueReal(0, (rec.GetValueReal(0) - StartDTValue) / AxisScale);
      }
  }
}

// Column 1 holds the band limits that RunRegression wrote. Both bands go through the same axis, so
// that they keep their position relative to each other.
void TSClass_SDTimeLineRegression::NormiereDisplayYResults(TSClass_ValueAxisParams& YAxis) {
  TSClass_RegressionVisualResults* v = RegressionVisualResults();
  for (int i = 0; v && i < v->Count(); ++i)
    if (TSClass_RegressionVisualResult* r = v->Result(i))
      for (TSClass_Table* t : {r->HighBand(), r->LowBand()})
        if (t) YAxis.NormiereWerte(*t, 1);
}

bool TSClass_SDTimeLineRegression::CarriesSMPIDs() const {
  const TSClass_SDTimeLineSerie* own = Serie();
  // Decides whether CalcRegression copies the SMPID of each master point into the work table, from
  // where MergeFactor and RunRegression hand it to the event handlers.
  return UseDetailProtocol() || (own && own->NeedSMPIds());
}

// Unsuitable input, such as no sources, an unknown series or too few rows, is entered in the
// warning list and ends the calculation without an exception. A log folder that cannot be used
// while the detail protocol is on does throw, before the work table is rebuilt.
void TSClass_SDTimeLineRegression::CalcRegression() {
  TSClass_RegressionLogOptions* logOptions = RegressionLogOptions();
  // The name must be settled before InitNewCalulation, which derives the names of the single logs
  // from it.
  if (logOptions) logOptions->CheckGenerateLogFileName(UseDetailProtocol());
  if (!FRegressionLOG) FRegressionLOG = TS_Stavix::CreateRoot<TSClass_RegressionWarningList>();
  TSClass_RegressionWarningList& log = *FRegressionLOG;
  log.InitNewCalulation(logOptions && !logOptions->FLogFileName.empty() ? logOptions : nullptr);
  TSClass_RegressionSources* sources = RegressionSources();
  TSClass_RegressionSource* master = RegressionMasterSource();
  if (!sources || sources->Count() == 0) {
    log.AddError(ret_SourceData, GetMessage(8558));
    return;
  }
  TSClass_SDTimeLineSerie* masterSerie = master ? master->SourceSerie() : nullptr;
  if (!masterSerie) {
    log.AddError(ret_SourceSerie, GetMessageFmt(8556, {master ? master->SourceSeriesName() : String()}));
    return;
  }
  // Checked for all factors before the table is built, because the loops below dereference each
  // source without a test.
  for (int i = 0; i < sources->Count(); ++i) {
    TSClass_RegressionSource* f = sources->Source(i);
    if (!f || !f->SourceSerie()) {
      log.AddError(ret_SourceSerie, GetMessageFmt(8556, {f ? f->SourceSeriesName() : String()}));
      return;
    }
  }

  // The work table: Datum, the master's values, SMPID, one column per factor.
  FRegrWorkTable = TS_Stavix::CreateRoot<TSClass_Table>();
  // The column numbers given to the sources must match the order of the AddField calls: with two
  // factors the columns are 0 Datum, 1 master, 2 SMPID, 3 and 4 the factors.
  TSClass_Table& work = *FRegrWorkTable;
  work.FieldDefs()->AddField(u"Datum", u"N", 20, 8);
  work.FieldDefs()->AddField(master->SourceSeriesName(), u"C", 50, 0);
  work.FieldDefs()->AddField(u"SMPID", u"N", 20, 0);
  master->FRegrTableFieldIndex = kWorkMaster;
  for (int i = 0; i < sources->Count(); ++i) {
    TSClass_RegressionSource* f = sources->Source(i);
    work.FieldDefs()->AddField(f->SourceSeriesName(), u"N", 20, 8);
    f->FRegrTableFieldIndex = 3 + i;
  }
  const TSClass_SDTimeLineSerie* own = Serie();
  const TSClass_SDTimeLineSerieTimeRange* ownRange = own ? own->TimeRange() : nullptr;
  const bool smpids = CarriesSMPIDs();
  if (const TSClass_Table* pics = masterSerie->Pictures())
    for (int i = 0; i < pics->RecordCount(); ++i) {
      const TSClass_Record& p = *pics->GetRecord(i);
      const double t = p.GetValueReal(kTLFieldTime);
      // Only the master is filtered by the time range here. Factor points may lie outside it,
      // since a shift or a window can reach beyond its ends.
      if (ownRange && !ownRange->Contains(t)) continue;
      // A point without a value (a break mark of the curve) is no
      // measurement: read as 0 it would enter the regression.
      bool hasValue = false;
      p.GetValueReal(kTLFieldValue, hasValue);
      if (!hasValue) continue;
      TSClass_Record* row = work.AppendRecord();
      row->SetValueReal(kWorkDatum, t, 8);
      row->SetValue(kWorkMaster, p.GetValue(kTLFieldValue));
      if (smpids) row->SetValue(kWorkSMPID, p.GetValue(kTLFieldSMPID));
    }
  // Each merge deletes the rows for which its factor has no value, and the next merge sees only
  // the rest. The rows left at the end have a value for each factor.
  for (int i = 0; i < sources->Count(); ++i) MergeFactor(*sources->Source(i));

  const int rows = work.RecordCount();
  if (rows == 0) {
    log.AddError(ret_SourceData, GetMessage(8557));
    return;
  }
  // Checked after the merges, as they may have removed rows; at least three must remain for a
  // regression.
  if (rows <= 2) {
    log.AddError(ret_SourceData, GetMessageFmt(10109, {Num(rows)}));
    return;
  }
  const bool logInput = logOptions && !logOptions->FLogFileName.empty() && logOptions->CanLogInputValues();
  // Has to come before the subtraction below, so that this log shows the real times, while
  // LogInputValues afterwards shows the values as they enter the calculation.
  if (logInput) log.LogInvolvedMeasures(work);
  // Datum now counts in days from the first row: 100.5 and 102 become 0 and 1.5. This keeps the
  // column small next to the constant column. RunRegression adds FStartDateTime again when it
  // writes points and bands.
  FStartDateTime = work.GetRecord(0)->GetValueReal(kWorkDatum);
  for (int i = 0; i < rows; ++i) {
    TSClass_Record& r = *work.GetRecord(i);
    r.SetValueReal(kWorkDatum, r.GetValueReal(kWorkDatum) - FStartDateTime, 8);
  }
  if (logInput) log.LogInputValues(work);
  // Without a project database the calculation ends here, with the work table filled but no fit
  // made.
  if (!FHasProjectDatabase) return;
  // The order is binding: the pair analysis needs the raw factor values and settles the curve kind
  // and its coefficients, the transformation applies them, and the regression works on the
  // transformed columns.
  RunPairAnalysis();
  TransformFactorColumns();
  RunRegression();
}

void TSClass_SDTimeLineRegression::MergeFactor(TSClass_RegressionSource& Factor) {
  TSClass_Table& work = *FRegrWorkTable;
  const TSClass_SDTimeLineSerie* serie = Factor.SourceSerie();
  const TSClass_Table* pics = serie ? serie->Pictures() : nullptr;
  struct TPoint {
    double t;
    double v;
  };
  std::vector<TPoint> copy;
  // Points without a value are left out, as a break mark read as 0 would distort the mean. Without
  // a series or points the list stays empty, and each row is then dropped as missing this factor.
  for (int i = 0; pics && i < pics->RecordCount(); ++i) {
    const TSClass_Record& p = *pics->GetRecord(i);
    bool ok = false;
    const double v = p.GetValueReal(kTLFieldValue, ok);
    if (ok) copy.push_back({p.GetValueReal(kTLFieldTime), v});
  }
  const TSClass_RegressionLogOptions* opts = RegressionLogOptions();
  const int column = Factor.FRegrTableFieldIndex;
  const String name = Factor.SourceSeriesName();
  // No step in the loop header: after a deletion the next row moves to index r, so r grows only
  // when the row is kept.
  for (int r = 0; r < work.RecordCount();) {
    TSClass_Record& row = *work.GetRecord(r);
    const double T = row.GetValueReal(kWorkDatum);
    const int32_t smpid = int32_t(row.GetValueReal(kWorkSMPID));
    double start = 0, stop = 0;
    Factor.GetTimeFrame(start, stop, T);
    const double shifted = Factor.ShiftDateTime(T);
    std::vector<TPoint> found;
    for (size_t k = 0; k < copy.size();) {
      const double t = copy[k].t;
      // Both bounds are exclusive, but a point exactly at the shifted time counts as well. With a
      // backward window stop equals the shifted time, so the second test is what lets that point
      // in: for 4 to 5, the times 4.5 and 5 are taken and 4 is not.
      if ((start < t && t < stop) || t == shifted) {
        found.push_back(copy[k]);
        ++k;
      } else if (t < T) {
        copy.erase(copy.begin() + std::ptrdiff_t(k));
      } else if (t == T) {
        ++k;
      } else {
        break;
      }
    }
    // Built before the row can be deleted, since the message for a missing value needs its time
    // and master value.
    const String rowText = RowText(T, row.GetValue(kWorkMaster));
    if (found.empty()) {
      Factor.RegisterInputValue(vt_Ignore);
      if (opts && opts->LogMissingInfluencingParam())
        FRegressionLOG->AddPreProcessMessage(GetMessageFmt(8135, {rowText, name}));
      if (FMissingInfluencingParamEvent) FMissingInfluencingParamEvent(smpid, name);
      // The reference row must not be used after this, which is why the message and the event come
      // first.
      work.DeleteRecord(r);
      continue;
    }
    if (found.size() == 1) {
      row.SetValueReal(column, found.front().v, 8);
      Factor.RegisterInputValue(vt_Match);
    } else {
      double sum = 0;
      String values;
      for (const TPoint& p : found) {
        sum += p.v;
        if (!values.empty()) values += u",";
        values += Ext_Str::DateTimeToOrderedStr(p.t) + u"/" + Num(p.v);
      }
      // Several values in the window are merged into their plain mean, regardless of their
      // distance from the shifted time: 2, 4 and 9 give 5. The log lists the single values beside
      // it.
      const double mean = sum / double(found.size());
      row.SetValueReal(column, mean, 8);
      Factor.RegisterInputValue(vt_Merge);
      if (opts && opts->LogMergedInfluencingParams())
        FRegressionLOG->AddPreProcessMessage(
            GetMessageFmt(8139, {rowText, Num(double(found.size())), name + u" (" + values + u")", Num(mean)}));
      if (FMergedInfluencingParamValuesEvent)
        FMergedInfluencingParamValuesEvent(smpid, name, mean, int(found.size()));
    }
    ++r;
  }
}

void TSClass_SDTimeLineRegression::RunPairAnalysis() {
  // The pair results have the structure of the system table "REGRPAIR"
  // (the project database's system structures are the system library's);
  // made on first need, emptied before each analysis.
  if (!FPairResults) FPairResults = TSClass_Table::CreateFromSystemStructure(u"REGRPAIR");
  TSClass_Table& pairs = *FPairResults;
  // The structure is kept between calculations and only the records are emptied, so that the
  // results of an earlier run do not mix with the new ones.
  pairs.TableData()->ClearRecords();
  TSClass_RegressionSources* sources = RegressionSources();
  const TSClass_Table& work = *FRegrWorkTable;
  for (int i = 0; sources && i < sources->Count(); ++i) {
    TSClass_RegressionSource* f = sources->Source(i);
    const TSClass_SDTimeLineSerie* s = f ? f->SourceSerie() : nullptr;
    if (!s) {
      FRegressionLOG->AddError(ret_SourceSerie, GetMessageFmt(8556, {f ? f->SourceSeriesName() : String()}));
      continue;
    }
    TCurveFit fit;
    for (int r = 0; r < work.RecordCount(); ++r)
      fit.EnterXY(work.GetRecord(r)->GetValueReal(kWorkMaster), work.GetRecord(r)->GetValueReal(f->FRegrTableFieldIndex));
    double fstat = 0, sse = 0;
    fit.LinearAnova(fstat, sse);
    TSClass_Record* row = pairs.AppendRecord();
    // Field 0 is the factor's position in the collection, counted from 0; a factor that was
    // skipped leaves no row, so the row number may differ from it. Fields 4 to 7 take correlation,
    // error sum, F statistic and fit quality, each rounded to four decimals.
    row->SetValueInt(0, i);
    row->SetValueInt(1, s->DataSource() ? s->DataSource()->MFrameObjIndex() : 0);
    row->SetValue(2, s->DataSource() ? s->DataSource()->Formula() : String());
    row->SetValueReal(4, Round4(fit.CorrelationCoefficient()), 4);
    row->SetValueReal(5, Round4(sse), 4);
    row->SetValueReal(6, Round4(fstat), 4);
    double quality = 0;
    // Starts as the configured kind and may be replaced by the automatic search, so field 3 is
    // written only after the fit.
    TRegressionFitting kind = f->CurveFitType();
    f->FitCurve_DoCalculate(fit, quality, kind);
    row->SetValueInt(3, int(kind));
    row->SetValueReal(7, Round4(quality), 4);
  }
}

// Replaces each factor value by the term its curve needs, so that a regression that is linear in
// its coefficients can follow a curve. It overwrites the columns and therefore must run only once
// per work table; a second run would square a parabola's values again.
void TSClass_SDTimeLineRegression::TransformFactorColumns() {
  TSClass_RegressionSources* sources = RegressionSources();
  TSClass_Table& work = *FRegrWorkTable;
  for (int i = 0; sources && i < sources->Count(); ++i) {
    const TSClass_RegressionSource* f = sources->Source(i);
    if (!f) continue;
    const int col = f->FRegrTableFieldIndex;
    for (int r = 0; r < work.RecordCount(); ++r) {
      TSClass_Record& row = *work.GetRecord(r);
      const double x = row.GetValueReal(col);
      double y = x;
      switch (f->CurveFitType()) {
        // Only the square enters the regression, not the linear part of the parabola: x = 3
        // becomes 9.
        case rf_ParabolFit: y = x * x; break;
        case rf_PolyFit:
          y = 0;
          // The constant of the polynomial is left out, since the regression has a constant column
          // of its own. With the coefficients 2 for x and 1 for the square, x = 3 becomes 6 + 9 =
          // 15.
          for (int j = 1; j <= f->BestPolynomGrad() && j < 10; ++j) y += f->GetFitCurve_Coeff(j) * std::pow(x, j);
          break;
        case rf_HyperbolFit: y = 1 / x; break;
        case rf_LogFit: y = std::log(x); break;
        default: break;
      }
      row.SetValueReal(col, y, 12);
    }
  }
}

void TSClass_SDTimeLineRegression::RunRegression() {
  TSClass_RegressionSources* sources = RegressionSources();
  const TSClass_Table& work = *FRegrWorkTable;
  const int n = work.RecordCount();
  const bool withTime = UseTimeAsInput();
  const int factors = sources ? sources->Count() : 0;
  // the design matrix: Datum (with the time as input), the factors, a constant column
  std::vector<int32_t> columns;
  // The order of the columns fixes the order of the coefficients read further down: Datum if used,
  // the factors in collection order, then the constant.
  if (withTime) columns.push_back(kWorkDatum);
  for (int i = 0; i < factors; ++i) columns.push_back(sources->Source(i)->FRegrTableFieldIndex);
  auto X = TS_Stavix::CreateRoot<TSClass_SDL_Matrix>();
  X->InitFromTable(work, columns, true);
  auto y = TS_Stavix::CreateRoot<TSClass_SDL_Vector>();
  y->InitFromTable(work, kWorkMaster);
  auto reg = TRegression::CreateCustomRegression(X->FMatrix, y->FVector, true);
  // Columns that depend on each other, such as two factors with identical values, give no usable
  // solution. The return comes before any result is replaced, so the points, coefficients and
  // displays stay as they were.
  if (reg->FNearSingular) return;
  TSClass_SDTimeLineSerie* own = Serie();
  if (own) {
    // The earlier points of the owning series are replaced by one predicted point per work row.
    // FStartDateTime is added because Datum counts from the first row.
    own->ClearPictures();
    for (int r = 0; r < n; ++r) {
      TSClass_Record* pt = own->Pictures()->AppendRecord();
      pt->SetValueReal(kTLFieldTime, FStartDateTime + work.GetRecord(r)->GetValueReal(kWorkDatum), 8);
      pt->SetValueReal(kTLFieldValue, reg->FPrediction[size_t(r)], 8);
    }
  }
  // Runs through the coefficients in the order of the columns above. With the time and two
  // factors, 0 is the time, 1 and 2 are the factors and 3 is the constant; without the time each
  // moves down by one.
  int c = 0;
  FRegrResult_DatumCoeff = withTime ? reg->FCoefficients[size_t(c++)] : std::nan("");
  for (int i = 0; i < factors; ++i) sources->Source(i)->FMultiLinRegrCoeff = reg->FCoefficients[size_t(c++)];
  FRegrResult_KonstCoeff = reg->FCoefficients[size_t(c)];

  // May be null; then the bands stay empty and each result text is reported as unavailable.
  TRegression_ResidualStats* res = reg->ResidualStatistic();
  // Bands and events of every display.
  if (TSClass_RegressionVisualResults* displays = RegressionVisualResults())
    for (int d = 0; d < displays->Count(); ++d) {
      TSClass_RegressionVisualResult* v = displays->Result(d);
      if (!v) continue;
      // Emptied before the test for statistics, so that no band of an earlier calculation remains
      // next to the new curve.
      v->ClearDisplay();
      TRegression_PredictionStats* pred = res ? reg->PredictionStatistic() : nullptr;
      if (!pred) continue;
      TRegVector h;
      // h receives the half width of the band for each row. It is calculated anew for each display
      // because each has its own confidence level.
      pred->CalcSinglePredictionConfidenceBand(h, v->ConfidenceLevel());
      TSClass_Table* high = v->TABLE_HighBand();
      TSClass_Table* low = v->TABLE_LowBand();
      const TSClass_RegressionMesValueEvents* events = v->MesValueEvents();
      for (int r = 0; r < n; ++r) {
        const double t = FStartDateTime + work.GetRecord(r)->GetValueReal(kWorkDatum);
        const double yh = reg->FPrediction[size_t(r)];
        // The band is symmetric about the prediction: 10 with a half width of 1.5 gives 8.5 to
        // 11.5.
        const double hi = yh + h[size_t(r)], lo = yh - h[size_t(r)];
        if (high) {
          TSClass_Record* rec = high->AppendRecord();
          rec->SetValueReal(0, t, 8);
          rec->SetValueReal(1, hi, 8);
        }
        if (low) {
          TSClass_Record* rec = low->AppendRecord();
          rec->SetValueReal(0, t, 8);
          rec->SetValueReal(1, lo, 8);
        }
        if (!events || !FConfidenceCheckEvent) continue;
        // The measured master value, not the prediction, is compared with the band.
        const double m = y->FVector[size_t(r)];
        const int32_t smpid = int32_t(work.GetRecord(r)->GetValueReal(kWorkSMPID));
        for (int e = 0; e < events->Count(); ++e) {
          const TSClass_RegressionMesValueEvent* ev = events->Event(e);
          if (!ev) continue;
          // A side without a table is not checked. Both comparisons are strict, so a value exactly
          // on a limit lies neither above nor below.
          const bool above = high && m > hi, below = low && m < lo;
          switch (ev->EventTrigger()) {
            case mvet_OnExceed:
              if (above) FConfidenceCheckEvent(cvt_ToHigh, smpid, ev->EventDestField(), ev->EventValue());
              break;
            case mvet_OnBelow:
              if (below) FConfidenceCheckEvent(cvt_ToLow, smpid, ev->EventDestField(), ev->EventValue());
              break;
            case mvet_OnExceedOrBelow:
              if (above || below)
                FConfidenceCheckEvent(above ? cvt_ToHigh : cvt_ToLow, smpid, ev->EventDestField(), ev->EventValue());
              break;
            case mvet_OnGoodValue:
              // Needs both bands and a value strictly between them, so a value exactly on a limit
              // triggers no event of any kind.
              if (high && low && lo < m && m < hi)
                FConfidenceCheckEvent(cvt_GoodVal, smpid, ev->EventDestField(), ev->EventValue());
              break;
          }
        }
      }
    }
  if (res) {
    FRegrTextResultValues.FRSquare = res->FR_Squared;
    FRegrTextResultValues.FRSquareAdj = res->FCorrected_R_Squared;
    if (TRegression_ANOVA* anova = reg->AnovaTable()) {
      FRegrTextResultValues.FFStatistic = anova->FStatistic();
      FRegrTextResultValues.FPValue = anova->PValue();
    }
    if (TRegression_ParameterTable* table = reg->ParameterTable()) FRegrTextResultValues.FTValues = table->FTStatistics;
  }
  if (TSClass_RegressionTextResults* texts = RegressionTextResults())
    for (int i = 0; i < texts->Count(); ++i) {
      TSClass_RegressionTextResult* t = texts->Result(i);
      if (!t) continue;
      t->ClearDisplay();
      // Reported for each text separately, so that the warning names the text that stays empty.
      if (!res) {
        FRegressionLOG->AddError(ret_NoResidualStatAvail, GetMessageFmt(10106, {t->GetUserClassName()}));
        continue;
      }
      switch (t->TextType()) {
        case rrtt_ChiSquare:
          // Without settings the bin count is passed as 0. In this and the next cases a result
          // that cannot be calculated leaves the text cleared.
          if (const auto chi = res->CreateChiSquareStats(t->ChiTestSettings() ? t->ChiTestSettings()->BinCount() : 0))
            t->SetBufferedValue(chi->FChiSquare);
          break;
        case rrtt_CriticalT:
          if (const TSClass_RegressionTTestSettings* s = t->TTestSettings())
            t->SetBufferedValue(s->CuttingType() == Calc_OneSided ? res->CalcCriticalTOneSided(s->Signifikanz())
                                                                  : res->CalcCriticalTTwoSided(s->Signifikanz()));
          break;
        case rrtt_CriticalF:
          if (TRegression_ANOVA* anova = reg->AnovaTable(); anova && t->FTestSettings())
            t->SetBufferedValue(anova->CalcCriticalFValue(t->FTestSettings()->Probability()));
          break;
        default: break;
      }
    }
}

// ----------------------------------------------------------------------------- result texts

void TSClass_SDTimeLineRegression::RegressionFormula(String& AText) const {
  const TSClass_RegressionSources* sources = RegressionSources();
  if (!sources || sources->Count() == 0) {
    AText = u"NaN";
    return;
  }
  AText = u"y = ";
  // The time term and each factor term bring their own plus sign at the end, so the constant can
  // simply follow. The x numbers count from 1 by position in the collection.
  if (UseTimeAsInput()) AText += Num(FRegrResult_DatumCoeff) + u" t +";
  for (int i = 0; i < sources->Count(); ++i) {
    const TSClass_RegressionSource* f = sources->Source(i);
    if (!f) continue;
    const String xi = u"x" + Num(i + 1);
    String term;
    switch (f->CurveFitType()) {
      case rf_LinearFit: term = u" " + xi; break;
      case rf_ParabolFit: term = u" " + xi + u"\u00B2"; break;
      case rf_PolyFit:
        // Writes the polynomial without its constant, matching what TransformFactorColumns put
        // into the column.
        for (int j = f->BestPolynomGrad(); j >= 1; --j) {
          if (!term.empty()) term += u" + ";
          term += Fixed4(f->GetFitCurve_Coeff(j)) + u" " + xi + u"^" + Num(j);
        }
        break;
      case rf_HyperbolFit: term = u" 1/" + xi; break;
      case rf_LogFit: term = u" ln(" + xi + u")"; break;
      default: break;
    }
    AText += Sci(f->FMultiLinRegrCoeff) + u" " + term + u" + ";
  }
  AText += u" " + Num(FRegrResult_KonstCoeff);
}

void TSClass_SDTimeLineRegression::RegCoefTimeYear(String& AText) const {
  AText.clear();
  if (!UseTimeAsInput()) return;
  // Datum counts in days, so the coefficient is a change per day; 0.01 per day is shown as 3.6525
  // per year. Without the time as input there is no such coefficient and the text stays empty.
  AText = GetMessage(10093) + u" = " + Num(FRegrResult_DatumCoeff * 365.25) + u" t";
}

void TSClass_SDTimeLineRegression::TValues(String& AText) const {
  const TSClass_RegressionSources* sources = RegressionSources();
  if (!sources || sources->Count() == 0) {
    AText = GetMessage(2893);
    return;
  }
  AText.clear();
  // The number after x is the position within FTValues, counted from 1.
  for (size_t i = 0; i < FRegrTextResultValues.FTValues.size(); ++i)
    AText += u"T(x" + Num(double(i + 1)) + u")=" + Sci(FRegrTextResultValues.FTValues[i]) + u" ";
}

void TSClass_SDTimeLineRegression::RSquare(String& AText) const {
  AText = GetMessage(8573) + u" = " + Num(FRegrTextResultValues.FRSquare);
}
void TSClass_SDTimeLineRegression::RSquareAdj(String& AText) const {
  AText = GetMessage(8578) + u" = " + Num(FRegrTextResultValues.FRSquareAdj);
}
void TSClass_SDTimeLineRegression::FStatistic(String& AText) const {
  AText = GetMessage(8545) + u" = " + Num(FRegrTextResultValues.FFStatistic);
}
void TSClass_SDTimeLineRegression::PValue(String& AText) const {
  AText = GetMessage(3382) + u" = " + Num(FRegrTextResultValues.FPValue);
}

void AddSDTimeLineRegressionClasses() {
  static std::once_flag once;
  // Threads calling at the same time wait until the registration is complete, and later calls do
  // nothing. If the registration throws, the next call tries it again.
  std::call_once(once, [] {
    AddRegressionResultClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_RegressionSource::StaticClassInfo(), &TSClass_RegressionSources::StaticClassInfo(),
          &TSClass_RegressionWarning::StaticClassInfo(), &TSClass_RegressionWarningList::StaticClassInfo(),
          &TSClass_RegressionLogOptions::StaticClassInfo(), &TSClass_SDL_Matrix::StaticClassInfo(),
          &TSClass_SDL_Vector::StaticClassInfo(), &TSClass_SDTimeLineRegression::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
