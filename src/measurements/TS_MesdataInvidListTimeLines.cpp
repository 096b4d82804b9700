// Time lines of one parameter or formula, the legend macros of a chart and
// the statistics references of graph texts, all from the measurement data
// of an inventory-id list.
#include <algorithm>
#include <memory>

#include "core/Ext_Str.h"
#include "core/RichTextServices.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

namespace {

using Ext_Str::IsDollarMacro;
using Ext_Str::ParseMacroReference;

// The column of a frame result by its name after the colon, or of a summary
// table by the first data type's descriptor and the name.
int TlSourceField(const TSClass_Table& source, const std::vector<String>& dataTypes, StringView name) {
  // Further data types play no part here: with AB and CD given, SMPDATE is looked up as
  // AB:SMPDATE. A name that isn't found comes back as a negative index, which the callers have to
  // expect.
  if (dataTypes.empty()) return source.FieldDefs()->FindTableFieldIndex(name);
  return source.FieldDefs()->FindFieldIndex(dataTypes.front() + u":" + String(name));
}

// The parameter macros of a legend text for the field that the formula
// names: long name, name after the colon and unit.
void TlReplaceParameterMacros(String& text, const String& formula, const TSClass_Table& source,
                              std::initializer_list<const char16_t*> stems) {
  // The text stays as it is unless the formula is a single macro reference to a field of the
  // source. A calculated formula with several parameters has no one name or unit to show.
  const String trimmed = Ext_Str::Trim(formula);
  String name, leading, condition, suffix, trailing;
  bool percent = false;
  if (!ParseMacroReference(trimmed, name, leading, percent, condition, suffix, trailing)) return;
  int index = -1;
  const TSClass_FieldDef* field = source.FieldDefs()->FindFieldDef(name, index);
  if (!field) return;
  const String fieldName = field->Field_Name();
  // A field AB:PH yields the short name PH; a name without a colon is used whole.
  const size_t colon = fieldName.find(u':');
  const String shortName = colon == String::npos ? fieldName : fieldName.substr(colon + 1);
  for (const char16_t* stem : stems) {
    // The stems carry their own percent sign, so %MESPARAM leads to the placeholder
    // $%MESPARAMLONG$.
    text = Ext_Str::ReplaceAllText(text, u"$" + String(stem) + u"LONG$", field->Field_Long());
    text = Ext_Str::ReplaceAllText(text, u"$" + String(stem) + u"SHORT$", shortName);
    text = Ext_Str::ReplaceAllText(text, u"$" + String(stem) + u"UNIT$", field->Field_Unit());
  }
}

// Compares whole names ignoring case. The result decides whether a reference in a graph text is
// evaluated at all, so a statistic missing from this list leaves its references standing in the
// text.
bool TlIsStatistic(const String& name) {
  static const char16_t* const kNames[] = {u"PERCENTIL", u"COUNT",   u"LAST",    u"FIRST",    u"FIRSTDATE",
                                           u"LASTDATE",  u"MIN",     u"MAX",     u"MEAN",     u"SUM",
                                           u"MINDATE",   u"MAXDATE", u"STDDEV",  u"VARIANCE", u"VARIANCECOEFF"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char16_t* n) { return SameText(name, n); });
}

// "NAME(argument)" into its two parts; false when it is no call of a statistic.
bool TlStatisticCall(const String& call, String& name, String& argument) {
  // The first opening and the last closing parenthesis are taken, so parentheses inside the
  // argument stay part of it.
  const size_t open = call.find(u'(');
  const size_t close = call.rfind(u')');
  if (open == String::npos || close == String::npos || close < open) return false;
  if (!Ext_Str::Trim(StringView(call).substr(close + 1)).empty()) return false;
  // Both outputs are filled before the name is checked, so they may hold text even when the result
  // is false. The name is trimmed, the argument is passed on with its blanks.
  name = Ext_Str::Trim(StringView(call).substr(0, open));
  argument = call.substr(open + 1, close - open - 1);
  return TlIsStatistic(name);
}

// Callers hand over the result of a field search unchecked; a negative index ends in an empty
// string here instead of reaching the field definitions.
String TlStatistic(const TSClass_Table& table, int field, const String& statistic, const String& argument) {
  const TSClass_FieldDef* def = field >= 0 ? table.FieldDefs()->Field(field) : nullptr;
  return def ? table.CalculateStatisticMacro(*def, field, statistic, argument, nullptr) : String();
}

// The position n of "FIL(n)" or "SMP(n)"; 0 when none is given.
int TlPrefixPosition(const String& prefix) {
  const size_t open = prefix.find(u'(');
  const size_t close = prefix.rfind(u')');
  if (open == String::npos || close == String::npos || close < open) return 0;
  int32_t n = 0;
  // For "FIL(3)" the parentheses stand at 3 and 5, so the one character at 4 is read and gives 3.
  // Text that is no number, zero and negative numbers give 0, which the caller treats as no
  // position.
  return Ext_Str::TryTextToInt(Ext_Str::Trim(StringView(prefix).substr(open + 1, close - open - 1)), n) && n > 0 ? n
                                                                                                                : 0;
}

}  // namespace

// ---------------------------------------------------------------- time lines

void TSClass_MesdataInvidList::CalcDataTimeLine(
    const TSClass_MeasurementDescription& description, TSClass_StavixObject* object,
    TSClass_SQSingleQuery* sourceSingleQuery, TSQResultObjectType actFrameObjectType, uint8_t invIDType,
    const String& invID, const std::vector<String>& dataTypes, const TSClass_PreSelection* preSelection,
    bool useSerieTimeRange, double serieTimeStart, double serieTimeEnd, const String& formel, const String& textMacro,
    IMesLegendMacros* legendMacros, IMesLegendMacros* specialMacros, TSClass_Table& resultTable,
    TTimeLineCalculationOptions options) {
  // Works in three steps on one source table: load it, turn its rows into points of the result
  // table, then take the legend texts from the same rows. The points are appended, so rows already
  // in the result table stay. Without an inventory id neither points nor legends are made.
  if (invID.empty()) return;
  // The label is translated by the object, so a text macro without an object gives no labels.
  const bool withLabel = object && !textMacro.empty();
  auto source = TS_Stavix::CreateRoot<TSClass_Table>();
  // Both ways of loading convert the units already. That is why the interpretation of the rows
  // further down asks for no conversion; a second one would change the values again.
  if (sourceSingleQuery) {
    sourceSingleQuery->GetActFrameResult(actFrameObjectType, invID, nullptr, String(), InterpretOpt(tsvo_DoUnitConvert),
                                         *source);
  } else {
    MakeSummaryTableINVID(description, object, *source, InterpretOpt(tsvo_DoUnitConvert), String(), preSelection,
                          dataTypes, invID, invIDType);
    // An empty type list would make the column search below treat the summary table as a frame
    // result.
    if (dataTypes.empty()) return;
  }
  const TSClass_FieldDefs& fields = *source->FieldDefs();
  const int dateField = TlSourceField(*source, dataTypes, u"SMPDATE");
  const int timeField = TlSourceField(*source, dataTypes, u"SMPTIME");
  const int smpField = TlSourceField(*source, dataTypes, u"SMPID");

  int directField = -1;
  // "$AB:PH$" has seven characters, and the five from position 1 give AB:PH. A reference that
  // matches no field leaves the index negative and is handed to the formula parser like a
  // calculated expression.
  if (IsDollarMacro(formel)) directField = fields.FindFieldIndex(StringView(formel).substr(1, formel.size() - 2));
  StavixPtr<TSClass_MacroParser> parser;
  // The parser exists exactly when there is no direct field; the choice in the row loop relies on
  // this. The option that turns empty values into zero goes to the parser alone and has no effect
  // on a directly read field.
  if (directField < 0) {
    parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
    parser->InitializeRecordFormula(
        formel, fields,
        (options & TimeLineOpt(tlcop_NULLNumericToZero))
            ? FormulaCalculationOption(TFormulaCalculationOption::trecfcopt_EmptyValuesToZero)
            : TFormulaCalculationOptions(0));
  }

  const TSVO_InterpretationTypes interpret =
      InterpretOpt(tsvo_DoInterpret) | InterpretOpt(tsvo_Make8899ToNull) | InterpretOpt(tsvo_KeepNWG);
  for (int i = 0; i < source->RecordCount(); ++i) {
    // The handler sits inside the loop so that one failing row doesn't end the whole time line.
    try {
      TSClass_Record& row = *source->GetRecord(i);
      const double t = row.GetValueTimeStamp(dateField, timeField);
      // Both ends of the range belong to it. Rows outside are dropped before the costlier copying
      // and interpretation, and they yield no empty point either.
      if (useSerieTimeRange && (t < serieTimeStart || t > serieTimeEnd)) continue;
      // The copy has to be taken before the next line, which changes the row in place for the
      // calculation. The label is made from the copy, which gets a plainer interpretation of its
      // own.
      StavixPtr<TS_Stavix> labelRow = withLabel ? row.CreateCopy() : nullptr;
      row.MakeInterpretationAndUnitConvert(fields, interpret, TUnitConversionType::uvc_NoConversion);
      bool ok = false;
      const double value = directField >= 0 ? row.GetValueReal(directField, ok) : parser->CalculateRecordFormula(row, ok);
      if (!ok) {
        // Such a point carries its time alone; value, label and SMPID stay unset. Without the
        // option the row leaves no trace in the result.
        if (options & TimeLineOpt(tlcop_AddNULLValuePoints)) resultTable.AppendRecord()->SetValueReal(0, t, 8);
        continue;
      }
      String label;
      if (withLabel) {
        auto& copy = static_cast<TSClass_Record&>(*labelRow);
        copy.MakeInterpretationAndUnitConvert(fields, InterpretOpt(tsvo_DoInterpret),
                                              TUnitConversionType::uvc_NoConversion);
        label = object->TRANSLATE_RecordData(textMacro, &copy, source->TableStructure(), TransOpt(to_UseChar13), 0);
      }
      // The column numbers are fixed: time in 0, value in 1, label in 2 and SMPID in 5. The
      // caller's table must have its fields in these positions.
      TSClass_Record& point = *resultTable.AppendRecord();
      point.SetValueReal(0, t, 8);
      point.SetValueReal(1, value, 8);
      if (withLabel) point.SetValue(2, label);
      if ((options & TimeLineOpt(tlcop_AddSMPIDs)) && smpField >= 0) point.SetValueInt(5, row.GetValueInt(smpField));
    } catch (const std::exception&) {
      // a row that cannot be read yields no point; the others go on
    }
  }

  // The source is passed on with its rows, so the summary table is made anew there just when it
  // came back empty and no query supplied it. A time line has one formula, hence the empty second
  // one.
  CalculateLegendMacros(description, object, sourceSingleQuery, invIDType, invID, &dataTypes, preSelection, formel,
                        String(), legendMacros, specialMacros, *source);
  // Without this option the points keep the order of the source rows.
  if (options & TimeLineOpt(tlcop_SortResultByTime)) resultTable.SortByField(0, u'N');
}

// ---------------------------------------------------------------- legend macros

void TSClass_MesdataInvidList::CalculateLegendMacros(
    const TSClass_MeasurementDescription& description, TSClass_StavixObject* object,
    TSClass_SQSingleQuery* sourceSingleQuery, uint8_t invIDType, const String& invID,
    const std::vector<String>* dataTypes, const TSClass_PreSelection* preSelection, const String& formelX,
    const String& formelY, IMesLegendMacros* legendMacros, IMesLegendMacros* spezialMacros,
    TSClass_Table& tempResult) {
  // The object translates the legend texts, so without one the macros keep the texts they have.
  if (!object) return;
  const bool anyMacro = (legendMacros && legendMacros->Count() > 0) || (spezialMacros && spezialMacros->Count() > 0);
  // The rows are made before the first macro, so that every macro, the first
  // included, finds the fields its parameter macros name.
  if (anyMacro && tempResult.RecordCount() == 0 && !sourceSingleQuery && dataTypes)
    MakeSummaryTableINVID(description, object, tempResult,
                          InterpretOpt(tsvo_DoUnitConvert) | InterpretOpt(tsvo_AddEmptyMesDS), String(), preSelection,
                          *dataTypes, invID, invIDType);
  // Both lists are optional and go through the same steps.
  for (IMesLegendMacros* macros : {legendMacros, spezialMacros}) {
    if (!macros) continue;
    for (int i = 0; i < macros->Count(); ++i) {
      IMesLegendMacro& macro = macros->Item(i);
      // Works on a copy of the macro text; the outcome is stored through SetLegendText.
      String text = macro.Macro();
      // The parameter placeholders are filled before the record translation, which then gets a
      // text with the names and units already in it. The first formula serves two stems, so a
      // legend may use either %MESPARAM or %XAXISPARAM for it.
      TlReplaceParameterMacros(text, formelX, tempResult, {u"%MESPARAM", u"%XAXISPARAM"});
      TlReplaceParameterMacros(text, formelY, tempResult, {u"%YAXISPARAM"});
      // The first record alone supplies the values. If the table is still empty, the text is
      // stored with its remaining macros untranslated.
      if (tempResult.RecordCount() > 0)
        text = object->TRANSLATE_RecordData(text, tempResult.GetRecord(0), tempResult.TableStructure(),
                                            TransOpt(to_UseChar13), 0);
      macro.SetLegendText(text);
    }
  }
}

// ---------------------------------------------------------------- graph texts

void TSClass_MesdataInvidList::MakeGrfText(const TSClass_MeasurementDescription* description,
                                           TSClass_StavixObject* object, TSClass_Table* optionalDataTable,
                                           const String& databaseName, const String& aINVID, bool asRTF,
                                           String& aMacro) {
  // Replaces the statistics references between dollar signs in aMacro, which is both input and
  // result. With a data table the names are looked up there; otherwise the data is loaded by
  // inventory id and data type.
  if (!description || aMacro.empty()) return;
  // A rich text is worked on through its visible characters; each
  // replacement goes into the document too, which gives the result.
  std::unique_ptr<IRichTextDocument> document;
  // If the service is not set or returns no document, the text is worked on as plain text and
  // written back as such.
  if (asRTF && RichTextServices().Open) document = RichTextServices().Open(aMacro);
  String text = document ? document->Text() : aMacro;

  // One reference: false when it cannot be evaluated.
  auto evaluate = [&](const String& reference, String& result) -> bool {
    // A false result leaves the reference in the text unchanged, while true with an empty result
    // removes it. Unknown names therefore stay visible, and known parameters without data vanish.
    String name, leading, condition, call, trailing;
    bool percent = false;
    if (!ParseMacroReference(reference, name, leading, percent, condition, call, trailing)) return false;
    String statistic, argument;
    if (!TlStatisticCall(call, statistic, argument)) return false;
    if (optionalDataTable) {
      // The name is searched whole, without splitting off a prefix, and neither aINVID nor
      // databaseName matters on this path.
      const int field = optionalDataTable->FieldDefs()->FindFieldIndex(name);
      if (field < 0) return false;
      result = TlStatistic(*optionalDataTable, field, statistic, argument);
    } else {
      String prefix, qualified = name;
      const size_t point = name.find(u'.');
      // A point counts as the end of a prefix only before the colon. "LOC.AB:PH" has them at 3 and
      // 6 and splits into LOC and AB:PH, whereas in "AB:P.1" the point belongs to the parameter.
      if (point != String::npos && point < name.find(u':')) {
        prefix = Ext_Str::Trim(StringView(name).substr(0, point));
        qualified = name.substr(point + 1);
      }
      const size_t colon = qualified.find(u':');
      if (colon == String::npos) return false;
      const String dataType = Ext_Str::UpperCaseLocale(Ext_Str::Trim(StringView(qualified).substr(0, colon)));
      const String parameter = Ext_Str::UpperCaseLocale(Ext_Str::Trim(StringView(qualified).substr(colon + 1)));
      if (dataType.empty() || parameter.empty()) return false;
      String invID;
      if (prefix.empty()) {
        // Without a prefix the given id has priority over the location of the object. If both are
        // missing, the id stays empty and the reference is later replaced by nothing.
        invID = !aINVID.empty() ? aINVID : (object ? object->INVID_GetLocationINVID() : String());
      } else if (SameText(prefix, u"LOC")) {
        if (!object) return false;
        invID = object->INVID_GetLocationINVID();
      } else {
        // The first three letters decide the kind, and the number in parentheses is required:
        // "SMP(2)" asks the object for position 2, a bare "SMP" is not evaluated.
        const String kind = Ext_Str::UpperCaseLocale(prefix.substr(0, 3));
        const int position = TlPrefixPosition(prefix);
        if ((kind != u"FIL" && kind != u"SMP") || position == 0 || !object) return false;
        invID = object->INVID_GetINVIDByDataSourcePosition(kind == u"FIL" ? 8 : 9, position);
      }
      // Type and parameter are checked against the description before anything is loaded, so a
      // mistyped reference costs no data access.
      const TSClass_MeasurementDataType* definition = description->DATATYPE_ROOT_FindDataType(dataType);
      if (!definition || !definition->FIELDDEFS_DATTYPE_FindFieldDef(parameter)) return false;
      result.clear();
      if (!invID.empty()) {
        // The table has to be loaded before GetTableData can be asked for it; a null table leaves
        // the result empty.
        LoadDataGraphic(databaseName, invID, dataType, 0, String());
        if (const TSClass_Table* loaded = GetTableData(invID, dataType))
          result = TlStatistic(*loaded, loaded->FieldDefs()->FindFieldIndex(parameter), statistic, argument);
      }
    }
    // The texts around the value are added just when there is a value, so that no lone unit or
    // bracket remains.
    if (!result.empty()) result = leading + result + trailing;
    return true;
  };

  size_t start = text.find(u'$');
  while (start != String::npos) {
    const size_t end = text.find(u'$', start + 1);
    if (end == String::npos) break;
    String result;
    if (!evaluate(text.substr(start, end - start + 1), result)) {
      // The search goes on behind the closing dollar sign, so that sign isn't taken as the start
      // of another reference.
      start = text.find(u'$', end + 1);
      continue;
    }
    // Document and text get the same replacement at the same position. The positions come from the
    // text, so a change to one alone would shift the later replacements in the document.
    if (document) document->Replace(start, end - start + 1, result);
    text.replace(start, end - start + 1, result);
    // Continues behind the inserted result, so dollar signs within it are not evaluated again.
    // With a reference from 5 to 20 and a result of 4 characters, 16 characters are replaced and
    // the search resumes at 9.
    start = text.find(u'$', start + result.size());
  }
  aMacro = document ? document->RTFString() : text;
}

}  // namespace stavix
