/*
 * Turns the parameters named in macros into values for a measurement record.
 * CollectParameterReferences gathers the distinct parameters into one shared list. The Parse
 * methods then claim entries whose type is still undefined, so the order in which they are called
 * decides which meaning a name gets. The Set methods fill claimed entries and pass over those
 * marked mpast_ParameterMissing. Work is done on the shared list and handed to the macros through
 * PublishParsing and PublishValue, except for original values, which are written straight into the
 * macros' own parameters. Records and objects outside the current record come through the OnGet
 * callbacks.
 */
#include "measurements/TS_MacroParser.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <mutex>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_Plausibilities.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MacroParser, TS_Stavix)

void AddMacroParserClasses() {
  static std::once_flag once;
  // Only the class registration is limited to one run. The record formula hook below is outside
  // the guard and is simply assigned again on a further call.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_MacroParameter::StaticClassInfo());
    AddImplementedClass(TSClass_MacroParameters::StaticClassInfo());
    AddImplementedClass(TSClass_Macro::StaticClassInfo());
    AddImplementedClass(TSClass_Macros::StaticClassInfo());
    AddImplementedClass(TSClass_MacroParser::StaticClassInfo());
  });
  // A computed data sequence of a location is a record formula over its summary table.
  DataSeqServices().PrepareRecordFormula = [](const String& formula, const TSClass_FieldDefs& fields) {
    // Adapts a parser to the interface the data sequences expect. The object owns its parser,
    // prepares the formula once in the constructor and reuses it for the records passed to
    // Calculate, so the formula is not prepared again per record.
    class TParserFormula : public TDataSeqRecordFormula {
     public:
      TParserFormula(const String& formula, const TSClass_FieldDefs& fields)
          : parser_(TS_Stavix::CreateRoot<TSClass_MacroParser>()) {
        parser_->InitializeRecordFormula(formula, fields, 0);
      }
      double Calculate(TSClass_Record& record, bool& ok) override { return parser_->CalculateRecordFormula(record, ok); }

     private:
      StavixPtr<TSClass_MacroParser> parser_;
    };
    return std::unique_ptr<TDataSeqRecordFormula>(std::make_unique<TParserFormula>(formula, fields));
  };
}

namespace {

using PType = TMacroParameterType;
using PState = TMacroParameterState;

// Fixed positions of the standard fields of a measurement record.
constexpr int kParserINVID = 0;
// These positions are used as direct field indexes, so a record handed to the code below must keep
// this layout. Only the time field is confirmed by name before it is read.
constexpr int kParserSMPID = 2;
constexpr int kParserSMPDATE = 4;
constexpr int kParserSMPTIME = 5;

// The text after the first ":"; empty without one.
String ParserTextAfterColon(StringView name) {
  size_t colon = name.find(u':');
  // Only the first colon splits the text, so later ones stay in the result: "%NEXTID:A:B" gives
  // "A:B".
  return colon == StringView::npos ? String() : String(name.substr(colon + 1));
}

// The sample time of a measurement record: its date, with its time when the
// table has the time field and the date is set. A date-time before
// 30.12.1899 counts its time of day away from zero (29.12.1899 06:00 is
// -1.25), so it is given here on a scale that follows the clock on every day
// (day + time of day); samples are only compared with each other.
double ParserSampleTime(const TSClass_Record& record) {
  // A record without a date gets 0, so two undated records count as taken at the same time.
  if (record.GetValueEmpty(kParserSMPDATE)) return 0;
  // The time is used only if the field is found at exactly the expected position; otherwise -1
  // tells GetValueTimeStamp that there is no time field.
  const bool hasTime = record.FindFieldIndex(u"SMPTIME") == kParserSMPTIME;
  const double stamp = record.GetValueTimeStamp(kParserSMPDATE, hasTime ? kParserSMPTIME : -1);
  if (stamp >= 0) return stamp;
  // For -1.25 the day is -1 and day - stamp is 0.25, which gives -0.75. 18:00 on the same day is
  // stored as -1.75 and gives -0.25, so the later sample now has the larger value. Without this
  // step the two would compare in reverse.
  const double day = std::trunc(stamp);
  return day + (day - stamp);
}

// Compares as numbers, within a tolerance, when both texts can be read as numbers, so "12" matches
// "12.0". If either cannot be read, the trimmed texts must be identical.
bool ParserSameNumber(StringView a, StringView b) {
  bool okA = false, okB = false;
  double x = Ext_Str::TextToFloatCheck(a, okA), y = Ext_Str::TextToFloatCheck(b, okB);
  if (okA && okB) return Ext_math::SameValueTol(x, y);
  return Ext_Str::Trim(a) == Ext_Str::Trim(b);
}

String ParserStatisticResult(TMacroStatisticType type, const std::vector<double>& values) {
  // The count is answered before the check for an empty list because it has a result there too: no
  // values give "0", while the other statistics give an empty text.
  if (type == TMacroStatisticType::mpstat_Count) return IntToStr(int64_t(values.size()));
  // A statistic over no value has no value.
  if (values.empty()) return String();
  TSummaryStatisticResults st;
  Ext_math::CalcValueStatistics(values, st);
  double v = 0;
  switch (type) {
    case TMacroStatisticType::mpstat_Min: v = st.Res_Min; break;
    case TMacroStatisticType::mpstat_Max: v = st.Res_Max; break;
    case TMacroStatisticType::mpstat_Sum: v = st.Res_Sum; break;
    case TMacroStatisticType::mpstat_Mean: v = st.Res_Mean; break;
    case TMacroStatisticType::mpstat_StdDev: v = st.Res_StdDev; break;
    case TMacroStatisticType::mpstat_Variance: v = st.Res_Variance; break;
    case TMacroStatisticType::mpstat_VarianceCoeff: v = st.Res_VarianceCoefficient; break;
    default: return String();
  }
  return Ext_Str::FloatToDotStrGeneral(v);
}

}  // namespace

// ------------------------------------------------------------------ data

void TSClass_MacroParser::InitProperties() {
  inherited::InitProperties();
  // The numbers used here are the ones the accessors below pass to GetChild, so a property and its
  // accessor have to be renumbered together.
  InitStavixClass<TSClass_Macros>(1);
  InitStavixClass<TSClass_MacroParameters>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_Plausibilities>(4);
  InitStavixClass<TSClass_CalcFormulas>(5);
  InitStavixClass<TSClass_StringList>(6);
}

void TSClass_MacroParser::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FormulaCalculationOptions = 0;
  HasMissingParameters = false;
  DataBaseUserName.clear();
  MeasurementDescription = nullptr;
  ObjectTypeDefinitions = nullptr;
  calculatedFields_ = TS_Stavix::CreateRoot<TSClass_IDList>();
  OnGetStavixObject = nullptr;
  OnGetStavixObjectDescriptor = nullptr;
  OnGetOriginalRecord = nullptr;
  OnGetDataTypeData = nullptr;
}

void TSClass_MacroParser::FreeRuntimeFields() {
  calculatedFields_.reset();
  inherited::FreeRuntimeFields();
}

TSClass_Macros* TSClass_MacroParser::Macros() const { return GetChild<TSClass_Macros>(1); }
TSClass_MacroParameters* TSClass_MacroParser::ParameterReferences() const {
  return GetChild<TSClass_MacroParameters>(2);
}
TSClass_Plausibilities* TSClass_MacroParser::Plausibilities() const { return GetChild<TSClass_Plausibilities>(4); }
TSClass_CalcFormulas* TSClass_MacroParser::Formulas() const { return GetChild<TSClass_CalcFormulas>(5); }
TSClass_StringList* TSClass_MacroParser::FormulaActions() const { return GetChild<TSClass_StringList>(6); }

// ------------------------------------------------------------------ common steps

void TSClass_MacroParser::Clear() {
  Macros()->Clear();
  ParameterReferences()->Clear();
  Plausibilities()->Clear();
  Formulas()->Clear();
  FormulaActions()->Clear();
  // The list exists only between InitRuntimeFields and FreeRuntimeFields, so the check lets Clear
  // work on a parser without run-time fields.
  if (calculatedFields_) calculatedFields_->Clear();
  ruleMessageMacros_.clear();
}

// Gives another parser what it needs to resolve names in the same surroundings: the data type, the
// descriptions and the callbacks. Macros, parameters and results are not carried over, so a nested
// parser can work on its own formula without touching this one.
void TSClass_MacroParser::AssignSettings(TSClass_MacroParser& destination) const {
  destination.SetDataTypeDescriptor(DataTypeDescriptor());
  destination.MeasurementDescription = MeasurementDescription;
  destination.ObjectTypeDefinitions = ObjectTypeDefinitions;
  destination.OnGetStavixObject = OnGetStavixObject;
  destination.OnGetStavixObjectDescriptor = OnGetStavixObjectDescriptor;
  destination.OnGetOriginalRecord = OnGetOriginalRecord;
  destination.OnGetDataTypeData = OnGetDataTypeData;
}

// Rebuilds the parameters of the macros and copies those not yet found into the shared list, so a
// parameter used in three macros is resolved once. Types and values from an earlier run are
// dropped with the old entries, which is why this has to come before the Parse and Set methods.
void TSClass_MacroParser::CollectParameterReferences() {
  TSClass_MacroParameters* refs = ParameterReferences();
  refs->Clear();
  TSClass_Macros* macros = Macros();
  for (int m = 0; m < macros->Count(); ++m) {
    TSClass_Macro* macro = macros->Item(m);
    macro->MacroParameters()->Clear();
    macro->PrepareMacroParameters();
    TSClass_MacroParameters* own = macro->MacroParameters();
    for (int i = 0; i < own->Count(); ++i)
      if (!refs->FindMacroParameter(*own->Item(i))) refs->AddParameterCopy(*own->Item(i));
  }
}

// The shared list and the macros are reduced first. The last step must follow them because it
// compares the references with the macros that remain: a removed macro may have been the only user
// of another parameter that is not itself in the given state.
void TSClass_MacroParser::RemoveParametersByState(TMacroParameterState state) {
  ParameterReferences()->RemoveParametersByState(state);
  Macros()->RemoveMacrosByState(state);
  Macros()->RemoveUselessParameterReferences(*ParameterReferences());
}

void TSClass_MacroParser::RemoveParametersByType(TMacroParameterType type) {
  ParameterReferences()->RemoveParametersByType(type);
  Macros()->RemoveMacrosByType(type);
  Macros()->RemoveUselessParameterReferences(*ParameterReferences());
}

// Reads by ParameterIndex alone, so the index must have been resolved against the structure of the
// table this record belongs to. The flag that GetValue returns beside the text is passed on with
// it, as the text alone would lose that information.
void TSClass_MacroParser::SetValueFromRecord(TSClass_MacroParameter& parameter, const TSClass_Record& record) {
  bool below = false;
  String value = record.GetValue(parameter.ParameterIndex(), below);
  parameter.SetRecordValueFromValue(value, below);
}

// Entries of the shared list are copies, so a change to one reaches the macros only through these
// two calls. A step that sets a type, index or state publishes the parsing, and one that sets a
// value publishes the value.
void TSClass_MacroParser::PublishParsing(const TSClass_MacroParameter& parameter) { Macros()->SetParsingInfo(parameter); }
void TSClass_MacroParser::PublishValue(const TSClass_MacroParameter& parameter) { Macros()->SetValueInfo(parameter); }

// Gives null without a description, for an unknown descriptor and for a data type of another
// class, so callers test the result before using it.
TSClass_MeasurementDataType* TSClass_MacroParser::FindParserDataType(StringView descriptor) const {
  if (!MeasurementDescription) return nullptr;
  return dynamic_cast<TSClass_MeasurementDataType*>(MeasurementDescription->DATATYPE_COMPLEX_FindDataType(descriptor));
}

// ------------------------------------------------------------------ means

String TSClass_MacroParser::MeanItemFormula(StringView item) {
  // Encloses the operands in "$" and leaves the four operators outside: "A+2" becomes "$A$+$2$".
  // Numbers are enclosed just like field names. Other characters, brackets included, stay part of
  // the operand they stand in.
  String formula = u"$";
  for (char16_t c : item) {
    if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
      formula += u'$';
      formula += c;
      formula += u'$';
    } else {
      formula += c;
    }
  }
  formula += u'$';
  return formula;
}

// Splits the parameter at ";" and calculates the items as separate formulas with a nested parser.
// Items that fail, are empty or give no number are left out of both the sum and the count: results
// of 2, empty and 4 give (2 + 4) / 2 = 3, not 2.
void TSClass_MacroParser::CalculateMeanParameters(TSClass_Record& record) {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterFormat() != TMacroParameterFormat::mpfmt_CalcMean) continue;
    p.SetParameterType(PType::mpaty_Mean);
    // The value is emptied first, so a mean without a single usable item ends up empty and does
    // not keep the result of an earlier record.
    p.SetRecordValueFromValue(String(), false);
    double sum = 0;
    int count = 0;
    Ext_Str::StringList items;
    Ext_Str::SplitByChar(p.Parameter(), u';', items, true, true);
    for (const String& item : items) {
      auto nested = TS_Stavix::CreateRoot<TSClass_MacroParser>();
      AssignSettings(*nested);
      String result;
      if (!nested->CalculateCompleteFormula(MeanItemFormula(item), record, result) || Ext_Str::Trim(result).empty())
        continue;
      bool ok = false;
      double v = Ext_Str::TextToFloatCheck(result, ok);
      if (!ok) continue;
      sum += v;
      ++count;
    }
    if (count > 0) p.RecordValueFromString(Ext_Str::FloatToDotStrGeneral(sum / count));
    PublishParsing(p);
    PublishValue(p);
  }
}

// ------------------------------------------------------------------ system values

namespace {
// Atomic, so the function can be set on one thread while another is resolving parameters.
std::atomic<TIonBalanceFunc> gIonBalanceFunc{nullptr};
}  // namespace

void SetIonBalanceFunc(TIonBalanceFunc func) { gIonBalanceFunc.store(func); }
TIonBalanceFunc GetIonBalanceFunc() { return gIonBalanceFunc.load(); }

// Claims names that start with "%" and gives them their value in the same pass. Names with "%DP_"
// are left undefined for ParseObjectParameters, which needs the location's object to answer them.
void TSClass_MacroParser::ParseSystemParameters(const TSClass_TableStructure* tableStructure,
                                                const TSClass_Record& record) {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    const String name = p.Parameter();
    if (p.ParameterType() != PType::mpaty_undefined || name.empty() || name[0] != u'%' ||
        name.find(u"%DP_") != String::npos)
      continue;
    p.SetParameterType(PType::mpaty_System);
    // Assumes a known name; the last branch below replaces this state when no name matches.
    p.SetParameterState(PState::mpast_RecordValue);
    TSClass_FieldDef* def = p.ParameterDef();
    if (SameText(name, u"%PI")) {
      def->SetField_Type(u"N");
      p.RecordValueFromString(u"3.141592653589793");
    } else if (SameText(name, u"%IONB")) {
      def->SetField_Type(u"N");
      // The ion balance of the record, rounded half away from zero to two
      // decimals.
      String value;
      const TSClass_FieldDefs* fields = tableStructure ? tableStructure->FieldDefs() : nullptr;
      if (!fields && record.TableStructure()) fields = record.TableStructure()->FieldDefs();
      // The pointer is read once into a local, so the test and the call use the same function even
      // if it is replaced meanwhile. Without a function or field definitions the value stays
      // empty.
      if (TIonBalanceFunc ionBalance = GetIonBalanceFunc(); ionBalance && fields) {
        const double balance = ionBalance(record, *fields);
        // Rounding works on the magnitude and the sign is put back afterwards, so negative
        // balances mirror positive ones: -1.236 becomes 123.6, then 124, and finally -1.24. Taking
        // floor of the signed number would treat the two sides differently.
        const double rounded = std::copysign(std::floor(std::fabs(balance) * 100 + 0.5), balance) / 100;
        value = Ext_Str::FloatToDotStrGeneral(rounded);
      }
      p.RecordValueFromString(value);
    } else if (name.rfind(u"%LCCLASS:", 0) == 0) {
      def->SetField_Type(u"C");
      String value;
      // The compare lists are taken from the system-wide description, not from the parser's own
      // MeasurementDescription, so this value does not depend on that member being set.
      IMeasurementDescription* system = SystemMeasurementDescription();
      auto* dataType = system ? dynamic_cast<TSClass_MeasurementDataType*>(
                                    system->DATATYPE_COMPLEX_FindDataType(DataTypeDescriptor()))
                              : nullptr;
      TSClass_CompListGroups* groups = dataType ? dataType->CompareLists() : nullptr;
      // The prefix "%LCCLASS:" is nine characters long, so the group name starts at position 9. An
      // unknown group or data type leaves the value empty.
      if (TSClass_CompListGroup* group = groups ? groups->GROUP_Get(name.substr(9)) : nullptr)
        value = group->LISTCOMPARE_ClassificateRecord(record);
      p.RecordValueFromString(value);
    } else if (SameText(name, u"%USERNAME")) {
      def->SetField_Type(u"C");
      // The database user is trimmed and put in capitals. If nothing is left, the Windows user
      // name is taken as it is returned.
      String user = Ext_Str::Trim(Ext_Str::UpperCaseLocale(DataBaseUserName));
      if (user.empty()) user = Ext_Str::GetWindowsUserName();
      p.RecordValueFromString(user);
    } else if (StartsWithText(name, u"%FIRSTID") || StartsWithText(name, u"%NEXTID")) {
      def->SetField_Type(u"C");
      SetFreeIDValue(p, record);
    } else {
      p.SetParameterState(PState::mpast_ParameterMissing);
    }
    PublishParsing(p);
    PublishValue(p);
  }
}

// Finds a free number among the other records of the same INVID in the parent table. With 1, 2 and
// 4 in use, %FIRSTID gives 3, the lowest gap from 1 upwards, and %NEXTID gives 5, one above the
// highest. If no number is in use, or the table or a field is not found, the result is 1.
void TSClass_MacroParser::SetFreeIDValue(TSClass_MacroParameter& parameter, const TSClass_Record& record) {
  const String fieldName = ParserTextAfterColon(parameter.Parameter());
  std::vector<int64_t> used;
  TSClass_Table* table = record.ParentTable();
  const int field = fieldName.empty() ? -1 : record.FindFieldIndex(fieldName);
  const int invField = record.FindFieldIndex(u"INVID");
  if (table && field >= 0 && invField >= 0) {
    const String invID = record.GetValue(invField);
    for (int i = 0; i < table->RecordCount(); ++i) {
      const TSClass_Record* other = table->GetRecord(i);
      // The record itself is skipped, so a number it already holds does not count as taken.
      if (other == &record || other->GetValue(invField) != invID) continue;
      String value = other->GetValue(field);
      // Only the part after the last dot is counted, so "B1.7" counts as 7. Values whose last part
      // is not an integer are ignored.
      size_t dot = value.rfind(u'.');
      if (dot != String::npos) value = value.substr(dot + 1);
      int32_t n;
      if (Ext_Str::TryTextToInt(Ext_Str::Trim(value), n)) used.push_back(n);
    }
  }
  int64_t result = 1;
  if (!used.empty()) {
    if (StartsWithText(parameter.Parameter(), u"%FIRSTID")) {
      while (std::find(used.begin(), used.end(), result) != used.end()) ++result;
    } else {
      // The numbers are held in 64 bits, so adding one to the largest 32-bit value does not
      // overflow.
      result = *std::max_element(used.begin(), used.end()) + 1;
    }
  }
  parameter.RecordValueFromString(IntToStr(result));
}

// ------------------------------------------------------------------ data types

void TSClass_MacroParser::ParseDataTypeParameters(bool withStatistic) {
  if (!MeasurementDescription) return;
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_undefined) continue;
    String name = p.Parameter();
    // With statistics, only names with a known statistic before ">" are taken and the rest is read
    // like a plain name. Without, "x>ABC:F" fails the colon test below, so it stays undefined for
    // another pass.
    if (withStatistic) {
      size_t gt = name.find(u'>');
      if (gt == String::npos) continue;
      // Detection runs on a scratch parameter, so a prefix that is not a statistic leaves the real
      // one unchanged.
      auto probe = TS_Stavix::CreateRoot<TSClass_MacroParameter>();
      if (!probe->DetectStatisticType(StringView(name).substr(0, gt))) continue;
      p.SetStatisticType(probe->StatisticType());
      name = name.substr(gt + 1);
    }
    size_t colon = name.find(u':');
    // A descriptor has exactly three characters, so the colon must stand at position 3: "ABC:F1"
    // gives descriptor "ABC" and field "F1". Other names are left undefined for later steps.
    if (colon != 3) continue;
    const String descriptor = name.substr(0, 3);
    const String fieldName = name.substr(4);
    p.SetDataTypeDescriptor(descriptor);
    p.SetParameterType(SameText(descriptor, DataTypeDescriptor()) ? PType::mpaty_DataType
                                                                   : PType::mpaty_RelatedDataType);
    int index = -1;
    TSClass_MeasurementDataType* dataType = FindParserDataType(descriptor);
    TSClass_FieldDef* def = dataType ? dataType->FIELDDEFS_DATTYPE_FindFieldDef(fieldName, index) : nullptr;
    if (def && index >= 0) {
      p.ParameterDef()->AssignClass(def);
      p.SetParameterIndex(index);
    } else {
      // The type stays set although the field was not found, so later Parse methods do not claim
      // the name for another meaning.
      p.SetParameterState(PState::mpast_ParameterMissing);
    }
    PublishParsing(p);
  }
}

// Fills data type parameters from three sources: the record itself, a statistic over its table, or
// the table of a related data type supplied by the callback. With statisticsOnly, parameters
// without a statistic keep their present value.
void TSClass_MacroParser::SetDataTypeValues(const TSClass_Record& record, bool statisticsOnly) {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    const PType type = p.ParameterType();
    if ((type != PType::mpaty_DataType && type != PType::mpaty_RelatedDataType) ||
        p.ParameterState() == PState::mpast_ParameterMissing)
      continue;
    const bool withStatistic = p.StatisticType() != TMacroStatisticType::mpstat_None;
    if (statisticsOnly && !withStatistic) continue;
    if (type == PType::mpaty_DataType) {
      if (withStatistic)
        SetStatisticValue(p, record);
      else
        SetValueFromRecord(p, record);
    } else {
      p.SetRecordValueFromValue(String(), false);
      if (OnGetDataTypeData)
        if (IMesdataDataType* data = OnGetDataTypeData(*this, DataTypeDescriptor(), p.DataTypeDescriptor()))
          SetRelatedDataTypeValue(p, *data, record);
    }
    PublishValue(p);
  }
  // Original values go straight into the macros, so they are set after the publishing above and
  // cannot be replaced by it.
  SetOriginalValues(record);
}

// Only minimum and maximum are calculated here; any other statistic gives an empty value. A new or
// changed record is passed as the one to leave out, so that its values can be held against those
// of the other records. In other states nothing is left out.
void TSClass_MacroParser::SetStatisticValue(TSClass_MacroParameter& parameter, const TSClass_Record& record) {
  const TMacroStatisticType type = parameter.StatisticType();
  String value;
  if (type == TMacroStatisticType::mpstat_Min || type == TMacroStatisticType::mpstat_Max) {
    const TRecordState state = record.RecordState();
    const bool leaveOut = state == TRecordState::trst_update || state == TRecordState::trst_new;
    value = record.CalcStatisticValue(parameter.ParameterIndex(),
                                      type == TMacroStatisticType::mpstat_Min ? u"MIN" : u"MAX",
                                      leaveOut ? &record : nullptr);
  }
  parameter.SetRecordValueFromValue(value, false);
}

// Chooses the one record of the related table that belongs to the current sample. A sub data type
// goes to its master sample; any other data type is matched by location and sample time. Where
// nothing fits, the method returns without a value and the parameter keeps the empty one its
// caller has just set.
void TSClass_MacroParser::SetRelatedDataTypeValue(TSClass_MacroParameter& parameter, const IMesdataDataType& data,
                                                  const TSClass_Record& record) {
  TSClass_MeasurementDataType* own = FindParserDataType(DataTypeDescriptor());
  TSClass_Table* related = data.LoadedTable();
  if (!own || !related) return;
  if (TSClass_MeasurementDataType* parent = own->INFO_GetParentDataType()) {
    // A sub data type reads its master sample.
    if (!SameText(parent->Descriptor(), data.DataTypeDesc())) return;
    const int parsmpid = related->FieldDefs()->FindFieldIndex(u"PARSMPID");
    if (parsmpid < 0) return;
    const String masterID = record.GetValue(parsmpid);
    if (Ext_Str::Trim(masterID).empty()) return;
    for (int i = 0; i < related->RecordCount(); ++i)
      if (ParserSameNumber(related->GetRecord(i)->GetValue(kParserSMPID), masterID)) {
        SetValueFromRecord(parameter, *related->GetRecord(i));
        return;
      }
    return;
  }
  const double sampleTime = ParserSampleTime(record);
  const String invID = record.GetValue(kParserINVID);
  const TSClass_Record *before = nullptr, *exact = nullptr, *after = nullptr;
  for (int i = 0; i < related->RecordCount(); ++i) {
    const TSClass_Record* r = related->GetRecord(i);
    if (r->GetValue(kParserINVID) != invID) continue;
    const double t = ParserSampleTime(*r);
    // An earlier sample overwrites the previous one, while only the first later sample is kept.
    // This finds the nearest neighbours if the rows of a location are in ascending time: with rows
    // at 1, 3, 5 and 7 and a sample at 4, before is 3 and after is 5. Unsorted rows would give
    // other neighbours.
    if (Ext_math::SameValueTol(t, sampleTime))
      exact = r;
    else if (t < sampleTime)
      before = r;
    else if (!after)
      after = r;
  }
  // The text after the parameter names the relation, and none means the same time. For "<=" and
  // ">=" a sample at the same time wins over a neighbour. An unknown relation chooses no record.
  const String relation = UpperCaseAscii(Ext_Str::Trim(parameter.TextAfter()));
  const TSClass_Record* chosen = nullptr;
  if (relation.empty() || relation == u"=SMPDATE")
    chosen = exact;
  else if (relation == u"<SMPDATE")
    chosen = before;
  else if (relation == u"<=SMPDATE")
    chosen = exact ? exact : before;
  else if (relation == u">SMPDATE")
    chosen = after;
  else if (relation == u">=SMPDATE")
    chosen = exact ? exact : after;
  if (chosen) SetValueFromRecord(parameter, *chosen);
}

// ------------------------------------------------------------------ sub data types

void TSClass_MacroParser::ParseSubDataTypeParameters() {
  if (!MeasurementDescription) return;
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_undefined) continue;
    const String name = p.Parameter();
    const size_t colon = name.find(u':');
    const String head = colon == String::npos ? name : name.substr(0, colon);
    // Searching only in front of the colon keeps a ">" in the field part from being read as the
    // end of the statistic name.
    const size_t gt = head.find(u'>');
    if (gt == String::npos) continue;
    auto probe = TS_Stavix::CreateRoot<TSClass_MacroParameter>();
    // ParseDataTypeParameters(true) accepts the same spelling, statistic, ">", descriptor and
    // field. Both take only undefined parameters, so whichever method runs first decides whether
    // the name means a related or a sub data type.
    if (!probe->DetectStatisticType(StringView(head).substr(0, gt))) continue;
    const String sub = head.substr(gt + 1);
    if (sub.size() != 3) continue;
    p.SetStatisticType(probe->StatisticType());
    p.SetDataTypeDescriptor(sub);
    p.SetParameterType(PType::mpaty_SubDataType);
    TSClass_MeasurementDataType* own = FindParserDataType(DataTypeDescriptor());
    // Only a direct child of the parser's own data type is accepted. A deeper descendant, or a
    // name without a field part, is marked as missing below.
    TSClass_MeasurementDataType* child = own ? own->INFO_FindDirectChildDataType(sub) : nullptr;
    int index = -1;
    TSClass_FieldDef* def =
        child && colon != String::npos ? child->FIELDDEFS_DATTYPE_FindFieldDef(name.substr(colon + 1), index) : nullptr;
    if (def && index >= 0) {
      p.ParameterDef()->AssignClass(def);
      p.SetParameterIndex(index);
    } else {
      p.SetParameterState(PState::mpast_ParameterMissing);
    }
    PublishParsing(p);
  }
}

// Calculates a statistic over the detail records of the current sample. The value is emptied
// before the table is requested, so it stays empty when no table is available.
void TSClass_MacroParser::SetSubDataTypeValues(const TSClass_Record& record) {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_SubDataType || p.StatisticType() == TMacroStatisticType::mpstat_None ||
        p.ParameterState() == PState::mpast_ParameterMissing)
      continue;
    p.SetRecordValueFromValue(String(), false);
    IMesdataDataType* data = OnGetDataTypeData ? OnGetDataTypeData(*this, DataTypeDescriptor(), p.DataTypeDescriptor())
                                               : nullptr;
    TSClass_Table* table = data ? data->LoadedTable() : nullptr;
    if (table) {
      // The detail records of the current sample (field references of the
      // condition syntax stand between "$").
      String condition = u"($PARSMPID$=" + IntToStr(record.GetValueInt(kParserSMPID)) + u")";
      // Sample 12 with the condition "$A$>5" gives "($PARSMPID$=12) AND ($A$>5)". The brackets
      // matter: without them, an OR inside the condition could let in records of other samples.
      if (!p.SubDataTypeCondition().empty()) condition += u" AND (" + p.SubDataTypeCondition() + u")";
      std::vector<TSClass_Record*> selected;
      bool selectionFailed = false;
      try {
        table->GetSelection(condition, selected, u"%", u"_");
      } catch (const EStavixError&) {
        // A condition that cannot be evaluated selects nothing.
        selectionFailed = true;
      }
      const TSClass_FieldDef* def = p.ParameterDef();
      const bool negativeAllowed = def && def->MesParamNegativeAllowed();
      double factor = 0;
      // Without a factor in the format, the value is used in full.
      if (!p.FormatFactor(factor)) factor = 1;
      std::vector<double> values;
      for (const TSClass_Record* r : selected) {
        bool ok = false;
        const String text = r->GetValue(p.ParameterIndex());
        double v = Ext_Str::TextToFloatCheck(text, ok);
        if (!ok || text.empty()) continue;
        // Where the field does not allow negative values, a minus sign marks a special entry.
        // Codes for missing values are skipped; otherwise the magnitude counts, so -0.5 enters as
        // 0.5, or as 0.25 with the detection limit format and a factor of 0.5.
        if (v < 0 && !negativeAllowed) {
          if (Ext_Str::IsMissingValueCode(text)) continue;
          v = -v;
          if (p.ParameterFormat() == TMacroParameterFormat::mpfmt_CalcDetectionLimit) v *= factor;
        }
        values.push_back(v);
      }
      // A failed selection leaves the value empty, whereas one that finds no records still gives a
      // count of "0".
      if (!selectionFailed) p.RecordValueFromString(ParserStatisticResult(p.StatisticType(), values));
    }
    PublishValue(p);
  }
}

// ------------------------------------------------------------------ location object

bool TSClass_MacroParser::ParseObjectParameters(const TSClass_TableStructure* tableStructure, const String& invID,
                                                const TSClass_Record* record) {
  // Without the definitions, the callback or an object type for the location, the parameters stay
  // undefined and false is returned. True means that at least one parameter was resolved.
  if (!ObjectTypeDefinitions || !OnGetStavixObjectDescriptor) return false;
  const String objectType = OnGetStavixObjectDescriptor(*this, invID);
  if (objectType.empty()) return false;
  bool result = false;
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_undefined || p.Parameter().find(u"%DP_") == String::npos) continue;
    p.SetParameterType(PType::mpaty_DesignProfile);
    // A design profile is read at the depth of the record, so the parameter is unusable if the
    // table has no DEPTH field.
    const int depth = tableStructure ? tableStructure->FieldDefs()->FindFieldIndex(u"DEPTH") : -1;
    p.SetDepthFieldIndex(depth);
    if (depth < 0)
      p.SetParameterState(PState::mpast_ParameterMissing);
    else
      result = true;
    PublishParsing(p);
  }
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    const String name = p.Parameter();
    const size_t dot = name.find(u'.');
    // A number with a decimal point is a constant, not an object field.
    if (p.ParameterType() != PType::mpaty_undefined || dot == String::npos || dot == 0 ||
        Ext_Str::IsNumericText(name))
      continue;
    // The name is split at its first dot into table and field. Three fixed names select a table by
    // its type within the location's object type; other names are looked up as table descriptors.
    p.SetParameterType(PType::mpaty_StavixObject);
    const String tableName = name.substr(0, dot);
    const String fieldName = name.substr(dot + 1);
    p.SetStavixObjectTableName(tableName);
    p.SetStavixObjectFieldName(fieldName);
    TSClass_TableStructure* structure = nullptr;
    if (SameText(tableName, u"LOCREG"))
      structure = ObjectTypeDefinitions->TableStructureByType(1, false, objectType);
    else if (SameText(tableName, u"FILREG"))
      structure = ObjectTypeDefinitions->TableStructureByType(8, false, objectType);
    else if (SameText(tableName, u"PRBREG"))
      structure = ObjectTypeDefinitions->TableStructureByType(9, false, objectType);
    else
      structure = ObjectTypeDefinitions->TableStructureByDescriptor(tableName, objectType);
    int index = -1;
    TSClass_FieldDef* def = structure ? structure->FieldDefs()->FindFieldDef(fieldName, index) : nullptr;
    if (def) {
      // The name as written is replaced by the table's real descriptor, because SetObjectValues
      // searches the object's tables by it.
      p.SetStavixObjectTableName(structure->Description()->Tab_Desc());
      p.ParameterDef()->AssignClass(def);
      p.SetParameterIndex(index);
      result = true;
    } else {
      p.SetParameterState(PState::mpast_ParameterMissing);
    }
    PublishParsing(p);
  }
  // The object is requested only after something was resolved, which spares the callback when no
  // parameter needs it.
  if (result && OnGetStavixObject)
    if (TSClass_StavixObject* object = OnGetStavixObject(*this, invID)) {
      SetObjectValues(*object, invID);
      // Design profile values depend on the depth in a record, so without one only the object
      // fields are filled.
      if (record) SetDesignProfileValues(*object, *record);
    }
  return result;
}

void TSClass_MacroParser::SetObjectValues(TSClass_StavixObject& object, const String& invID) {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_StavixObject || p.ParameterState() == PState::mpast_ParameterMissing)
      continue;
    p.SetRecordValueFromValue(String(), false);
    if (TSClass_Table* table = object.TABLES_FindTable(p.StavixObjectTableName())) {
      // A table of type 1 is read by field name through the object itself. Other tables use the
      // record found for the INVID and the index resolved during parsing; without such a record
      // the value stays empty.
      if (table->Tab_Type() == 1)
        p.RecordValueFromString(object.GENDATA_GetFieldContent(p.StavixObjectFieldName()));
      else if (const TSClass_Record* r = table->FindRecordByINVID(invID))
        SetValueFromRecord(p, *r);
    }
    PublishValue(p);
  }
}

void TSClass_MacroParser::SetDesignProfileValues(TSClass_StavixObject& object, const TSClass_Record& record) {
  TSClass_MacroParameters* refs = ParameterReferences();
  bool any = false;
  // Checks for a design profile parameter first, so the data sequences are not loaded when nothing
  // would use them.
  for (int i = 0; i < refs->Count() && !any; ++i) any = refs->Item(i)->ParameterType() == PType::mpaty_DesignProfile;
  if (!any) return;
  // the object's data sequences, read on demand in either storage form
  object.DATASEQ_CheckLoadGraphicData(false, String());
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_DesignProfile || p.ParameterState() == PState::mpast_ParameterMissing)
      continue;
    p.SetParameterState(PState::mpast_EmptyValue);
    // "%DP_column:profile"
    const String name = p.Parameter();
    const size_t colon = name.find(u':');
    const String profile = colon == String::npos ? String() : name.substr(colon + 1);
    String value;
    if (!profile.empty()) {
      // The prepared table is left in the object's DesignProfile member and read from there, so
      // this call has to come first for the profile named by the parameter.
      object.DATASEQ_PrepareDesignProfileTable(profile);
      if (const TSClass_Table* table = object.DesignProfile.get()) {
        const String head = name.substr(0, colon);
        // The column starts after the first underscore: "%DP_A_B:P1" gives column "A_B" and
        // profile "P1".
        const size_t underscore = head.find(u'_');
        const String column = underscore == String::npos ? String() : head.substr(underscore + 1);
        const int depthIndex = table->FieldDefs()->FindFieldIndex(u"DEPTH");
        const int columnIndex = column.empty() ? -1 : table->FieldDefs()->FindFieldIndex(column);
        // The profile's depth column, its value column and the record's depth field are all
        // needed; if one is absent, the value stays empty.
        if (depthIndex >= 0 && columnIndex >= 0 && p.DepthFieldIndex() >= 0) {
          const double depth = record.GetValueReal(p.DepthFieldIndex());
          value = SameText(p.Format(), u"AREA")
                      ? object.DATASEQ_CalculateDesignProfileArea(depthIndex, columnIndex, depth)
                      : object.DATASEQ_CalculateDesignProfileInterpolate(depthIndex, columnIndex, depth);
        }
      }
    }
    p.SetRecordValueFromValue(value, false);
    PublishValue(p);
  }
}

// ------------------------------------------------------------------ record fields, originals, constants

void TSClass_MacroParser::ParseRecordStructureParameters(const TSClass_FieldDefs& fieldDefs) {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_undefined) continue;
    int index = -1;
    TSClass_FieldDef* def = fieldDefs.FindFieldDef(p.Parameter(), index);
    // A name that is no field stays undefined and is not marked as missing, so a later step such
    // as the one for constants can still claim it.
    if (!def) continue;
    p.SetParameterType(PType::mpaty_RecordStructure);
    p.ParameterDef()->AssignClass(def);
    p.SetParameterIndex(index);
    PublishParsing(p);
  }
}

void TSClass_MacroParser::SetRecordStructureValues(const TSClass_Record& record) {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_RecordStructure || p.ParameterState() == PState::mpast_ParameterMissing)
      continue;
    SetValueFromRecord(p, record);
    PublishValue(p);
  }
  SetOriginalValues(record);
}

// Works on the macros' own parameters, not on the shared list, and so depends on PublishParsing
// having handed them their index. The callback is asked once for the whole record, and only if
// some parameter has the original value format.
void TSClass_MacroParser::SetOriginalValues(const TSClass_Record& record) {
  TSClass_Macros* macros = Macros();
  if (!macros->HasMacroParametersFormat(TMacroParameterFormat::mpfmt_OriginalValue)) return;
  TSClass_Record* original = OnGetOriginalRecord ? OnGetOriginalRecord(*this, record) : nullptr;
  for (int m = 0; m < macros->Count(); ++m) {
    TSClass_MacroParameters* own = macros->Item(m)->MacroParameters();
    for (int i = 0; i < own->Count(); ++i) {
      TSClass_MacroParameter& p = *own->Item(i);
      if (p.ParameterFormat() != TMacroParameterFormat::mpfmt_OriginalValue ||
          p.ParameterState() == PState::mpast_ParameterMissing)
        continue;
      if (original)
        SetValueFromRecord(p, *original);
      else
        p.SetParameterState(PState::mpast_EmptyValue);
    }
  }
}

// Takes numeric names that are still undefined and stores them with a decimal point, so "1,5"
// becomes "1.5". Run after ParseRecordStructureParameters, it leaves a field whose name is a
// number to that method.
void TSClass_MacroParser::ParseConstantParameters() {
  TSClass_MacroParameters* refs = ParameterReferences();
  for (int i = 0; i < refs->Count(); ++i) {
    TSClass_MacroParameter& p = *refs->Item(i);
    if (p.ParameterType() != PType::mpaty_undefined || !Ext_Str::IsNumericText(p.Parameter())) continue;
    p.SetParameterType(PType::mpaty_Constant);
    p.RecordValueFromString(Ext_Str::ReplaceChar(Ext_Str::Trim(p.Parameter()), u',', u'.'));
    PublishParsing(p);
    PublishValue(p);
  }
}

}  // namespace stavix
