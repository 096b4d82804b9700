/*
 * Builds the depth and value rows of a sounding. The rows come either from linked measurement
 * tables through SondiAppendLinkedRows or from a query result through SondiAppendQueryRows; a
 * TSondiContext decides which depths pass and supplies the labels. Samples with a top and a bottom
 * become one point or a step of two rows, depending on the display mode. The step form looks at
 * the last row already in the destination, so the order in which samples are appended matters.
 * SondiSortByDepth orders the finished table.
 */
#include "measurements/MesSoundingTables.h"

#include <cmath>

#include "core/Ext_Str.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_PreSelection.h"

namespace stavix {

namespace {

// Equals one unit in the last of the four decimals that SondiDepthText writes; with fewer decimals
// the shift would vanish in the text.
constexpr double kSondiPointSampleShift = 0.0001;

// Two depths count as equal within the default resolution.
bool SondiSameDepth(double a, double b) {
  // The tolerance is relative to the larger depth: at 10 it is 1E-14, so 10 and 10.0001 differ.
  // Zero equals only zero.
  return a == b || std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * 1E-15;
}

String SondiDepthText(double depth) { return Ext_Str::FloatToDotStrFixed(4, depth); }

TSClass_Record& SondiAppendPoint(TSClass_Table& dest, const String& depth, const String& value, const String& label,
                                 const String& angle) {
  TSClass_Record* r = dest.AppendRecord();
  r->SetValue(sondi_Depth, depth);
  r->SetValue(sondi_Value, value);
  r->SetValue(sondi_Label, label);
  r->SetValue(sondi_Angle, angle);
  return *r;
}

// Marks the start of a step: value, label and angle are not set.
void SondiAppendDepthOnly(TSClass_Table& dest, const String& depth) {
  TSClass_Record* r = dest.AppendRecord();
  r->SetValue(sondi_Depth, depth);
}

// True when the table's last row lies at the depth.
bool SondiLastRowAt(const TSClass_Table& dest, double depth) {
  if (dest.RecordCount() == 0) return false;
  const TSClass_Record* last = dest.GetRecord(dest.RecordCount() - 1);
  return SondiSameDepth(Ext_Str::TextToFloat(last->GetValue(sondi_Depth)), depth);
}

// A negative column stands for a field the table does not have and yields an empty text, so
// callers need no check of their own.
String SondiCell(const TSClass_Record& r, int column) { return column >= 0 ? r.GetValue(column) : String(); }

}  // namespace

StavixPtr<TSClass_Table> CreateSondiTable() {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs* f = table->FieldDefs();
  // The rows are filled through the sondi_ column constants, so the order of the fields has to
  // agree with them.
  f->AddField(u"DEPTH", u"C", 40, 0);
  f->AddField(u"VALUE", u"C", 254, 0);
  f->AddField(u"LABEL", u"C", 254, 0);
  f->AddField(u"ANGLE", u"C", 40, 0);
  return table;
}

// Without an object neither function is set, and an empty macro leaves only Label unset. The
// functions keep the bare pointers to the object and the pre-selection, so both must outlive the
// context; the macro is copied.
TSondiContext MakeSondiContext(TSClass_StavixObject* object, const TSClass_PreSelection* preSelection,
                               const String& optionalLabelMacro) {
  TSondiContext context;
  if (!object) return context;
  context.DepthPasses = [object, preSelection](double depth) {
    return object->LAYERS_CheckDepthSelection(preSelection, depth);
  };
  if (optionalLabelMacro.empty()) return context;
  context.Label = [object, optionalLabelMacro](const TSClass_Record& row) {
    // The label reads the interpreted values of a copy: the source row stays as it is.
    TSClass_Table* table = row.ParentTable();
    auto copy = TS_Stavix::CreateRoot<TSClass_Table>();
    TSClass_TableStructure* structure = nullptr;
    if (table) {
      // The structure is assigned before the row is added, so that the copied record finds its
      // fields. A row without a parent table is neither interpreted nor given a structure.
      copy->TableStructure()->AssignClass(table->TableStructure());
      structure = copy->TableStructure();
    }
    TSClass_Record* r = copy->AddRecord(row);
    if (table)
      r->MakeInterpretationAndUnitConvert(*copy->FieldDefs(), InterpretOpt(tsvo_DoInterpret),
                                          TUnitConversionType::uvc_NoConversion);
    return object->TRANSLATE_RecordData(optionalLabelMacro, r, structure, 0, 0);
  };
  return context;
}

// In point mode each row that passes becomes its own point. Otherwise the rows together describe
// one sample and yield at most one value, so this is called once per sample.
void SondiAppendLinkedRows(const TSClass_Table& rows, const TSondiLinkColumns& c, bool pointMode,
                           uint8_t punktDarstellung, const TSondiContext& context, TSClass_Table& dest) {
  if (rows.RecordCount() == 0) return;
  if (pointMode) {
    for (int i = 0; i < rows.RecordCount(); ++i) {
      const TSClass_Record& r = *rows.GetRecord(i);
      const String depth = SondiCell(r, c.Depth);
      if (!context.Passes(Ext_Str::TextToFloat(depth))) continue;
      SondiAppendPoint(dest, depth, SondiCell(r, c.Value), context.LabelOf(r), SondiCell(r, c.Angle));
    }
    return;
  }
  // The interval: the last row that has a value (none: the first row, no value).
  const TSClass_Record* source = rows.GetRecord(0);
  String value;
  // Searching from the end makes the last filled value win: for the values empty, 3, 5, empty the
  // third row supplies value, depths, angle and label.
  for (int i = rows.RecordCount() - 1; i >= 0; --i) {
    const String v = SondiCell(*rows.GetRecord(i), c.Value);
    if (v.empty()) continue;
    source = rows.GetRecord(i);
    value = v;
    break;
  }
  const String topText = SondiCell(*source, c.Top);
  const String bottomText = SondiCell(*source, c.Bottom);
  const double t = Ext_Str::TextToFloat(topText);
  const double b = Ext_Str::TextToFloat(bottomText);
  const String angle = SondiCell(*source, c.Angle);
  if (!SondiSameDepth(t, b)) {
    if (punktDarstellung == sondipt_Middle) {
      // An interval from 2 to 5 gives 2 + 3 / 2 = 3.5. The depth selection is tested at this
      // depth, not at the interval's limits.
      const double m = t + (b - t) / 2;
      if (context.Passes(m)) SondiAppendPoint(dest, SondiDepthText(m), value, context.LabelOf(*source), angle);
    } else if (punktDarstellung == sondipt_Top) {
      if (context.Passes(t)) SondiAppendPoint(dest, SondiDepthText(t), value, context.LabelOf(*source), angle);
    } else if (context.Passes(b)) {
      // Adjoining intervals share their boundary: 1 to 2 followed by 2 to 4 gives rows at 1, 2 and
      // 4. A gap before the top needs the extra row, so that the value does not reach back to the
      // previous sample.
      if (!SondiLastRowAt(dest, t)) SondiAppendDepthOnly(dest, topText);
      SondiAppendPoint(dest, bottomText, value, context.LabelOf(*source), angle);
    }
    return;
  }
  // A point sample.
  if (!context.Passes(b)) return;
  // At the surface the step would have to start at -0.0001, so a single point at 0.0001 is written
  // instead.
  if (b == 0) {
    SondiAppendPoint(dest, SondiDepthText(kSondiPointSampleShift), value, context.LabelOf(*source), angle);
    return;
  }
  // A point sample has no thickness, so its step starts just above it: a sample at 3 gives a row
  // at 2.9999 without a value and then the point at 3.
  if (!SondiLastRowAt(dest, t)) SondiAppendDepthOnly(dest, SondiDepthText(t - kSondiPointSampleShift));
  SondiAppendPoint(dest, bottomText, value, context.LabelOf(*source), angle);
}

// Returns false, with dest unchanged, when either column is missing. True does not mean that rows
// were added, since the depth selection may have dropped them. The angle stays empty here.
bool SondiAppendQueryRows(const TSClass_Table& result, const String& depthFieldName, const String& mesParamName,
                          const TSondiContext& context, TSClass_Table& dest) {
  const int depth = result.FieldDefs()->FindFieldIndex(depthFieldName);
  const int value = result.FieldDefs()->FindFieldIndex(mesParamName);
  if (depth < 0 || value < 0) return false;
  for (int i = 0; i < result.RecordCount(); ++i) {
    const TSClass_Record& r = *result.GetRecord(i);
    if (!context.Passes(Ext_Str::TextToFloat(r.GetValue(depth)))) continue;
    SondiAppendPoint(dest, r.GetValue(depth), r.GetValue(value), context.LabelOf(r), String());
  }
  return true;
}

void SondiSortByDepth(TSClass_Table& dest) { dest.SortByField(sondi_Depth, u'N'); }

// Only the first data type counts: its name is put before the column name with a colon.
String SondiDepthColumnName(const std::vector<String>& datTypesList) {
  if (datTypesList.empty()) return u"DEPTH";
  return datTypesList.front() + u":DEPTH";
}

// Sources other than samples and filters fall back to type 1.
int SondiTableType(uint8_t dataSequenceSource) {
  switch (dataSequenceSource) {
    case dsqsource_MESSamples: return 9;
    case dsqsource_MESFilters: return 8;
    default: return 1;
  }
}

}  // namespace stavix
