/*
 * Fills report columns cell by cell and builds the rows of list comparisons. For a report column,
 * layer tables go through a replaceable calculator and other tables through their records, while
 * the column title is translated along with the cells. For a list comparison the three functions
 * depend on one another: the fields come first and give the column p, then the limits are set in
 * the parameters, then the rows are written relative to p.
 */
#include "measurements/MesReportColumns.h"

#include <mutex>
#include <shared_mutex>

#include "core/Ext_Str.h"
#include "measurements/MesReportInterfaces.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesUnits.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// Lock is held shared while layer texts are calculated and exclusively while Calculator is
// replaced, so columns can be calculated in parallel.
struct TReportLayerTextsSlot {
  std::shared_mutex Lock;
  TReportLayerTextsCalculator Calculator;
};

// The slot is created on first use, so a calculator can be registered during start-up whatever the
// order of static initialisation.
TReportLayerTextsSlot& ReportLayerTextsSlot() {
  static TReportLayerTextsSlot slot;
  return slot;
}

// An empty list matches nothing; callers pass a null pointer instead of a list to keep all rows.
bool ReportColInList(const std::vector<String>& list, StringView invID) {
  for (const String& s : list)
    if (SameText(s, invID)) return true;
  return false;
}

// The column title translated once more against the record: each pass starts from the previous result.
void ReportColTranslateTitle(IReportCol& col, TSClass_StavixObject& object, TSClass_Record* record,
                             TSClass_TableStructure* structure, const TLTO_CalculatedLocTypeVars* vars,
                             TSVO_TransOpts options, uint8_t trc) {
  col.SetTranslatedTitle(object.TRANSLATE_RecordDataExtended(col.TranslatedTitle(), record, structure, vars, options, trc));
  col.SetTitleTranslated(true);
}

String ListComparisonNumber(int decimals, double value) { return Ext_Str::FloatToDotStrFixed(decimals, value); }

}  // namespace

// Waits for layer calculations that are still running. An empty function brings back the object's
// own calculation.
void SetReportLayerTextsCalculator(TReportLayerTextsCalculator calculator) {
  TReportLayerTextsSlot& slot = ReportLayerTextsSlot();
  std::unique_lock lock(slot.Lock);
  slot.Calculator = std::move(calculator);
}

// Sets the title back to its definition, adds the cells and translates the title once per cell,
// then once more against the first text or record. Tables of type 2, 19 or 40 take the layer path,
// where invIDList is not used; in a statistics report they are handled record by record.
void CalcSReportColumn(TSClass_StavixObject& object, TSClass_Table& dataTable, const std::vector<String>* invIDList,
                       IReportCol& col, int32_t defaultTrc, double angleFactor, IReportResultColumn& resultColumn) {
  TSClass_TableStructure* structure = dataTable.TableStructure();
  if (!structure || dataTable.FieldDefs()->Count() == 0) return;
  uint8_t trc = 0;
  TSVO_TransOpts options = 0;
  col.PrepareTranslationParams(defaultTrc, trc, options);
  const TSVO_TransOpts cellOptions = options | TransOpt(to_GKtoSymbol) | TransOpt(to_SymboltoGK);
  // The passes per cell keep macros of empty fields, so a later record can still fill them; the
  // closing pass runs without this option.
  TSVO_TransOpts titleOptions = cellOptions | TransOpt(to_KeepEmptyFieldMacro);
  TSVO_TransOpts finalTitleOptions = cellOptions;
  if (col.UseRTFColumnTitle()) {
    // Translation works on the translated title in place, so it must start from the definition
    // again; otherwise a second object would get the title already filled from the first.
    col.SetTranslatedTitle(col.ColumnTitleRTF());
    titleOptions |= TransOpt(to_AsRTF);
    finalTitleOptions |= TransOpt(to_AsRTF);
  } else {
    col.SetTranslatedTitle(col.ColumnTitle());
  }
  const String macro = col.CellTextMacro();
  const int tabType = dataTable.Tab_Type();

  if ((tabType == 2 || tabType == 19 || tabType == 40) && !col.IsReportStatistic()) {
    std::vector<TReportLayerText> texts;
    {
      TReportLayerTextsSlot& slot = ReportLayerTextsSlot();
      // The lock stays held during the whole calculation, so a calculator must not call
      // SetReportLayerTextsCalculator itself.
      std::shared_lock lock(slot.Lock);
      if (slot.Calculator) {
        slot.Calculator(object, dataTable, macro, angleFactor, cellOptions, trc, texts);
      } else {
        TSVO_LayerTexts layerTexts;
        object.LAYERS_CalculateMacro(&dataTable, dataTable.Descriptor(), trc, 0, 0, true, cellOptions, macro,
                                     angleFactor, layerTexts, nullptr);
        for (int i = 0; i < layerTexts.Count(); ++i)
          texts.push_back({layerTexts[i].TheText, const_cast<TSClass_Record*>(layerTexts[i].LayerRecord)});
      }
    }
    for (const TReportLayerText& t : texts) {
      IReportCell& cell = resultColumn.AddCell();
      cell.SetText(t.Text);
      col.CalculateCellDesignAndURL(cell, &object, structure, t.Record);
      ReportColTranslateTitle(col, object, t.Record, structure, nullptr, titleOptions, trc);
    }
    // Without any layer text the title stays as defined, untranslated.
    if (!texts.empty())
      ReportColTranslateTitle(col, object, texts.front().Record, structure, nullptr, finalTitleOptions, trc);
    return;
  }

  TLTO_CalculatedLocTypeVars vars;
  const double elevation = object.GENDATA_GetElevation();
  const int invIDField = dataTable.FieldDefs()->FindFieldIndex(u"INVID");
  const int topField = dataTable.FieldDefs()->FindFieldIndex(u"INVZBEG");
  const int bottomField = dataTable.FieldDefs()->FindFieldIndex(u"INVZEND");
  const uint8_t decimals = topField >= 0 ? uint8_t(dataTable.FieldDefs()->GetDisplayDecimals(topField)) : 2;
  // Rows of table type 1 are tested against this one id, so the list keeps or drops all of them
  // together.
  const String locationINVID = object.LocationINVID();
  for (int i = 0; i < dataTable.RecordCount(); ++i) {
    TSClass_Record* row = dataTable.GetRecord(i);
    if (tabType == 8 || tabType == 9) {
      // Without an INVID column the empty string is looked up, so a row stays only if the list
      // holds an empty id.
      if (invIDList && !ReportColInList(*invIDList, invIDField >= 0 ? row->GetValue(invIDField) : String())) continue;
      const double top = topField >= 0 ? row->GetValueReal(topField) : 0;
      const double bottom = bottomField >= 0 ? row->GetValueReal(bottomField) : 0;
      if (tabType == 8)
        vars.SetFILInfo(top, bottom, elevation, angleFactor, decimals);
      else
        vars.SetPRBInfo(top, bottom, elevation, angleFactor, decimals);
    } else if (tabType == 1 && invIDList && !ReportColInList(*invIDList, locationINVID)) {
      continue;
    }
    IReportCell& cell = resultColumn.AddCell();
    cell.SetText(object.TRANSLATE_RecordDataExtended(macro, row, structure, &vars, cellOptions, trc));
    col.CalculateCellDesignAndURL(cell, &object, structure, row);
    ReportColTranslateTitle(col, object, row, structure, &vars, titleOptions, trc);
  }
  // Runs even when the id list has dropped every row, so the title is translated although the
  // column has no cells.
  if (dataTable.RecordCount() > 0)
    ReportColTranslateTitle(col, object, dataTable.GetRecord(0), structure, &vars, finalTitleOptions, trc);
}

// The order of the fields from p on must match TListComparisonField, because rows are written by p
// plus the enum value. In a result table that was empty, p is 3 and lcf_MesValue (4) is column 7.
int AppendListComparisonFields(const IListComparison& lv, const TSClass_Table& source, TSClass_Table& result) {
  const String d = lv.GetBase().DataType + u":";
  TSClass_FieldDefs* f = result.FieldDefs();
  f->AddField(d + u"SMPNAME", u"C", 40, 0);
  // The date column follows the source: a time stamp field keeps its type, anything else, or no
  // such field, gives a plain date.
  const TSClass_FieldDef* sourceDate = source.FieldDefs()->FindFieldDef(d + u"SMPDATE");
  if (sourceDate && sourceDate->IsTimeStampField())
    f->AddField(d + u"SMPDATE", u"S", 20, 4);
  else
    f->AddField(d + u"SMPDATE", u"D", 10, 0);
  f->AddField(d + u"SMPTIME", u"C", 5, 0);
  const int p = f->Count();
  f->AddField(u"%MESPARAMLONG", u"C", 80, 0);
  f->AddField(u"%MESPARAMSHORT", u"C", 80, 0);
  f->AddField(u"%LISTPARAMUNIT", u"C", 80, 0);
  f->AddField(u"%LISTVALUE", u"N", 20, 4)->SetField_FmtText(u"D");
  f->AddField(u"%MESVALUE", u"N", 20, 4)->SetField_FmtText(u"D");
  f->AddField(u"%MESPERCENT", u"N", 20, 2);
  f->AddField(u"%MESFACTOR", u"N", 20, 2);
  f->AddField(u"%LISTVALUESENS", u"N", 20, 2);
  f->AddField(u"%SENSITIVITY", u"N", 20, 2);
  f->AddField(u"%MESPARAMVALUE", u"N", 20, 2)->SetField_FmtText(u"D");
  f->AddField(u"%MESPARAMUNIT", u"C", 80, 0);
  return p;
}

// Must run before ListComparisonRows, which reads both the limit and the unit to convert to from
// the parameters.
void SetListComparisonLimits(const TSClass_MeasurementDescription* listDescription, IListComparison& lv) {
  if (!listDescription) return;
  const TListComparisonBase base = lv.GetBase();
  const TSClass_CompList* list = listDescription->COMPLIST_FindList(base.DataType, base.ListGroup, base.Listname);
  if (!list || !list->CompListFields()) return;
  const TSClass_CompListFields& fields = *list->CompListFields();
  for (int i = 0; i < fields.Count(); ++i) {
    const TSClass_CompListField& field = *fields.ListField(i);
    const String name = base.DataType + u":" + field.FieldName();
    for (int k = 0; k < lv.ParamCount(); ++k) {
      IListComparisonParam& param = lv.Param(k);
      if (param.ParameterName() != name) continue;
      param.SetListValue(field.Value());
      param.SetListValueUnit(field.FieldUnit());
      // Only the first parameter of a name gets the limit. If the list holds a field twice, its
      // later entry wins.
      break;
    }
  }
}

// Converts each value to the unit of the limit, decides whether it is shown and writes one row.
// With limit 50, sensitivity 80 and a value of 45, the share is 40; 45 exceeds it, so the row
// appears with percent 90.00 and factor 0.90.
void ListComparisonRows(const TSClass_MeasurementDescription* description, const TSClass_Table& source,
                        IListComparison& lv, int p, TSClass_Table& result) {
  for (int i = 0; i < source.RecordCount(); ++i) {
    const TSClass_Record& row = *source.GetRecord(i);
    for (int k = 0; k < lv.ParamCount(); ++k) {
      IListComparisonParam& param = lv.Param(k);
      const int column = source.FieldDefs()->FindFieldIndex(param.ParameterName());
      if (column < 0) continue;
      const String valueText = row.GetValue(column);
      // An empty value gives no row, even when all parameters are to be shown.
      if (valueText.empty()) continue;
      const double v = Ext_Str::TextToFloat(valueText);
      const TSClass_FieldDef* def = description ? description->COMPLEX_FindGraphicParam(param.ParameterName()) : nullptr;
      double m = v;
      if (def) {
        double factor = 1;
        MesUnitsTryGetFactor(def->Field_Unit(), param.ListValueUnit(), factor);
        // Brings the value from the field's unit to the limit's: with a factor of 1000, 0.05
        // becomes 50. Without a definition the value is compared as it stands.
        m = v * factor;
      }
      const double limit = param.ListValue();
      const bool hasLimit = limit != -1;
      const double sensitivityShare = param.Sensitivity() / 100.0 * limit;
      // A value equal to the share does not count as exceeding. The check of hasLimit keeps the
      // marker -1 from being used as a real limit.
      const bool exceeds = hasLimit && m > sensitivityShare;
      const bool shown = hasLimit ? (param.ViewOptListParam() == lcmpAll || exceeds)
                                  : param.ViewOptNILParam() == lcmpDisplayNILParam;
      if (!shown) continue;

      TSClass_Record& out = *result.AppendRecord();
      out.AddValuesByName(row, *source.FieldDefs());
      int decimals = 4;
      if (def) {
        out.SetValue(p + lcf_MesParamLong, def->Field_Long());
        out.SetValue(p + lcf_MesParamShort, def->Field_Name());
        out.SetValue(p + lcf_ListParamUnit, param.ListValueUnit());
        decimals = def->GetDisplayDecimals();
      } else {
        out.SetValue(p + lcf_MesParamLong, param.ParameterName());
        out.SetValue(p + lcf_MesParamShort, param.ParameterName());
      }
      if (hasLimit) out.SetValue(p + lcf_ListValue, ListComparisonNumber(decimals, limit));
      // A value of 0 is written as its source text instead of a formatted number. Otherwise
      // lcf_MesValue holds the converted value and lcf_MesParamValue the one in the field's own
      // unit.
      if (m != 0) {
        out.SetValue(p + lcf_MesValue, ListComparisonNumber(decimals, m));
        out.SetValue(p + lcf_MesParamValue, ListComparisonNumber(decimals, v));
      } else {
        out.SetValue(p + lcf_MesValue, valueText);
        out.SetValue(p + lcf_MesParamValue, valueText);
      }
      out.SetValue(p + lcf_MesParamUnit, def ? def->Field_Unit() : String());
      // Without a limit, the percent, factor and sensitivity columns stay unset.
      if (!hasLimit) continue;
      // A limit of 0 has no share to express: the measured value stays without percent and factor.
      if (m > 0 && limit != 0) {
        out.SetValue(p + lcf_MesPercent, ListComparisonNumber(2, m * 100 / limit));
        out.SetValue(p + lcf_MesFactor, ListComparisonNumber(2, m / limit));
      }
      out.SetValue(p + lcf_ListValueSens, ListComparisonNumber(2, sensitivityShare));
      out.SetValue(p + lcf_Sensitivity, IntToStr(param.Sensitivity()));
    }
  }
}

}  // namespace stavix
