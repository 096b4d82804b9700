// Linked summary tables of the measurement data of many inventory ids: the
// linker and its parts, the table layout, the joined rows of complex data
// types, the linking of the rows of several data types by sample name, date
// or depth offset, and the head data of the object beside them.
#include <algorithm>
#include <functional>
#include <map>

#include "core/EStavixError.h"
#include "core/Ext_math.h"
#include "core/Ext_Str.h"
#include "core/Variant.h"
#include "dictionaries/StavixSelections.h"
#include "measurements/ComplexJoinPlan.h"
#include "measurements/MesSummaryLinker.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataDataTypes.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_UGLSamples.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_PreSelection.h"

namespace stavix {

// ---------------------------------------------------------------- linker

void TIDO_LinkPart::ClearPartData() {
  // Frees the table when the part owns it. A borrowed table is left alone and its pointer stays
  // set, so HasRecords can still answer true for it afterwards. That is why SumLinkInvidRecords
  // sets PartData to null itself after this call.
  if (FreePartData && PartData) StavixDeleter()(PartData);
  if (FreePartData) PartData = nullptr;
}

// A part without a table and a part whose records are used up count the same, so the linking loop
// needs no separate null test.
bool TIDO_LinkPart::HasRecords() const { return PartData && PartData->RecordCount() > 0; }

// Gives the first part, in linker order, that may start a new row. Parts that describe a state are
// passed over: their records are looked up but not removed, so a row loop that started from them
// would not end.
TIDO_LinkPart* TIDO_Linker::SearchPartWithData() const {
  for (int i = 0; i < Count(); ++i)
    if (At(i)->StateIndex != TIDO_LinkPart::kStateIndex && At(i)->HasRecords()) return At(i);
  return nullptr;
}

void TIDO_Linker::ClearPartData() {
  for (int i = 0; i < Count(); ++i) At(i)->ClearPartData();
}

namespace {

using MDT = TSClass_MeasurementDataType;
using Ext_math::RoundToDigit;

constexpr const char16_t* kSumOffsetField = u"___:%BEG+OFF";

bool SumHas(TSVO_InterpretationTypes options, TSVO_InterpretationType o) { return (options & InterpretOpt(o)) != 0; }

// What one summary table reads beside the linker: the joins of this call,
// the options and the pre-selection.
struct TSumContext {
  const TSClass_MeasurementDescription& Description;
  // Filled by COMPLEX_PrepareJoin in SumPrepareLinkStructure, so that function has to run before
  // HasSelectedSubs or the join steps read it.
  TComplexJoinPlan Plan;
  TSVO_InterpretationTypes Options = 0;
  const TSClass_PreSelection* PreSelection = nullptr;
  // complete field lists by data type, made once per call
  std::map<const MDT*, StavixPtr<TSClass_FieldDefs>> FieldLists;

  // Builds the field list on the first request and keeps it under the address of the data type.
  // SumRecordPasses asks for it once per record, so without the cache the list would be rebuilt
  // for each of them. The returned reference stays valid while the context lives, because later
  // entries do not move the list.
  const TSClass_FieldDefs& CompleteFields(const MDT& dataType) {
    StavixPtr<TSClass_FieldDefs>& f = FieldLists[&dataType];
    if (!f) {
      f = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
      dataType.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*f, TDataTypeFieldListType::dtfltp_CompleteTable);
    }
    return *f;
  }
  // True also means that Plan.Find(root) is not null. The code that reads ComplexStructure relies
  // on this and tests HasSelectedSubs first.
  bool HasSelectedSubs(const MDT& root) const {
    const TComplexDataTypeJoin* j = Plan.Find(root);
    return j && j->HasSelectedSubs;
  }
  bool CopyExt() const { return SumHas(Options, tsvo_AppendExtMesData); }
};

// The selectors of the pre-selection that concern the data type: those that
// name no object or name the data type.
template <class F>
void SumEachSelector(const TSClass_PreSelection* preSelection, StringView descriptor, F&& f) {
  if (!preSelection || !preSelection->Selectors()) return;
  const TSClass_Selectors& selectors = *preSelection->Selectors();
  for (int i = 0; i < selectors.Count(); ++i) {
    const TSClass_Selector* s = selectors.Selector(i);
    if (s->UndefinedObject() || SameText(s->SelectionObject(), descriptor)) f(*s);
  }
}

// A record passes when every selector that concerns its data type holds;
// an error while testing lets it pass.
bool SumRecordPasses(TSumContext& ctx, const MDT& dataType, const TSClass_Record& record) {
  if (!ctx.PreSelection) return true;
  const TSClass_FieldDefs& fields = ctx.CompleteFields(dataType);
  bool passes = true;
  SumEachSelector(ctx.PreSelection, dataType.Descriptor(), [&](const TSClass_Selector& s) {
    // The selectors are joined by AND: after the first one that fails, the remaining ones are not
    // evaluated.
    if (!passes) return;
    try {
      bool fieldMissing = false;
      passes = IsRecordConditionTrue(s.Expression(), &record, &fields, u'_', u'%', fieldMissing, false);
    } catch (const std::exception&) {
      // The value was true before this selector was tried, so an error drops just this one
      // condition. Later selectors can still reject the record.
      passes = true;
    }
  });
  return passes;
}

// The day, month and year at the fixed places of DD.MM.YYYY; 0 when they make no date.
double SumFixedDate(const String& text) {
  // Reads characters 0-1, 3-4 and 6-9 and ignores the rest, so "05.03.2021 10:30" gives day 5,
  // month 3, year 2021. The separators are not checked. A text under ten characters, or a part
  // that is no number, gives 0.
  int64_t day = 0, month = 0, year = 0;
  double date = 0;
  if (text.size() < 10) return 0;
  if (!TryStrToInt64(StringView(text).substr(0, 2), day) || !TryStrToInt64(StringView(text).substr(3, 2), month) ||
      !TryStrToInt64(StringView(text).substr(6, 4), year))
    return 0;
  return Ext_Str::TryEncodeDate(int(year), int(month), int(day), date) ? date : 0;
}

// The head structures of the object type, in the object type's order.
std::vector<TSClass_TableStructure*> SumHeadStructures(const TSClass_StavixObject& object) {
  // The order of this list fixes the column order of the head data. SumAppendHeadStructures lays
  // the columns out by it and SumLinkObjectRecords fills them by it, so both must get the same
  // sequence. With a known object type, a structure named twice is listed once; otherwise the
  // checked structures are taken in the order of the definitions.
  std::vector<TSClass_TableStructure*> out;
  TSClass_ObjectTypeDefinitions* definitions = object.ObjectTypeDefinitions();
  if (const TSClass_ObjectType* type = definitions->FindObjectType(object.ObjectDescriptor(), false)) {
    for (const String& name : type->GetTableNames())
      if (TSClass_TableStructure* s = object.TABLES_FindStructure(name))
        if (s->Description()->Tab_Type() == 1 && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
  }
  TSClass_TableStructures* all = definitions->TableStructures();
  for (int i = 0; i < all->Count(); ++i)
    if (all->Structure(i)->Description()->Tab_Type() == 1 && all->Structure(i)->ObjectTypeStructureChecked)
      out.push_back(all->Structure(i));
  return out;
}

void SumAppendHeadStructures(const TSClass_StavixObject& object, TSClass_FieldDefs& fields) {
  for (TSClass_TableStructure* s : SumHeadStructures(object))
    fields.AppendFields(*s->FieldDefs(), AppOpt(appfo_SetAllowNegative), String());
}

// ---------------------------------------------------------------- layout

bool SumPrepareLinkStructure(TSumContext& ctx, TSClass_StavixObject* object, TSClass_Table& table,
                             TIDO_Linker& linker, const std::vector<String>& dataTypes, uint8_t invIDType) {
  // The table type is set and the fields are emptied before the type is tested. For a type other
  // than 1, 8 or 9 the caller therefore gets false and a table without columns.
  table.TableStructure()->Description()->SetTab_Type(invIDType);
  TSClass_FieldDefs& fields = *table.FieldDefs();
  fields.FreeAll();
  if (invIDType == 1 || invIDType == 8)
    linker.LinkType = TIDO_LinkType::tidolt_smpdate;
  else if (invIDType == 9)
    linker.LinkType = TIDO_LinkType::tidolt_smpname;
  else
    return false;
  linker.INVIDType = invIDType;
  // Must come before the loop, which walks DTListMain and asks the plan which roots have selected
  // sub types.
  ctx.Description.COMPLEX_PrepareJoin(dataTypes, linker.DTListMain, ctx.Plan);

  uint32_t offsetFlags = 0;
  String offsetUnit;
  for (size_t i = 0; i < linker.DTListMain.size(); ++i) {
    const MDT* root = ctx.Description.DATATYPE_ROOT_FindDataType(linker.DTListMain[i]);
    if (!root) continue;
    auto* part = new TIDO_LinkPart();
    part->DatTypeDesc = linker.DTListMain[i];
    part->RootDatType = root;
    // Start of the part's block of columns in the summary row. If the first data type has 10
    // fields, its block is 0 to 9 and the second part starts at 10. Field numbers kept in the part
    // are relative to its own table; this start is added when values are written to the row.
    part->SumStrStart = fields.Count();
    // A root with selected subs takes the columns of the joined structure under the names they
    // have there. A plain data type gets its descriptor and a colon before each field name, which
    // keeps equal field names of two data types apart.
    if (ctx.HasSelectedSubs(*root))
      fields.AppendFields(*ctx.Plan.Find(*root)->ComplexStructure->FieldDefs(), 0, String());
    else
      fields.AppendFields(ctx.CompleteFields(*root), 0, root->Descriptor() + u":");
    part->PartFieldCnt = fields.Count() - part->SumStrStart;
    for (int f = part->SumStrStart; f < fields.Count(); ++f) {
      if (!fields.Field(f)->IsMesParamOffset()) continue;
      // Relative to the part: an offset found at column 13 of a block starting at 10 is stored as
      // 3. The search stops at the first offset field. When several parts have one, the flags and
      // the unit of the last such part go to the common offset column.
      part->OffsetField = f - part->SumStrStart;
      linker.LinkOffsets = true;
      offsetFlags = fields.Field(f)->Field_Opt();
      offsetUnit = fields.Field(f)->Field_Unit();
      break;
    }
    part->StateIndex = root->Option_DescribeStateOrDefaults() ? TIDO_LinkPart::kStateIndex : int(i);
    // An offset field takes precedence over the sample date or name. Without one, the records are
    // linked by field 4 (date) or field 3 (name) of the data type's own table.
    if (part->OffsetField >= 0)
      part->LinkField = part->OffsetField;
    else
      part->LinkField = linker.LinkType == TIDO_LinkType::tidolt_smpdate ? 4 : 3;
    linker.Insert(part);
  }

  bool result = false;
  if (fields.Count() > 0) {
    // The common offset column stands directly behind the blocks of all parts. It is added even
    // when no part has an offset field; it then carries no flags and no unit.
    TSClass_FieldDef* f = fields.AddField(kSumOffsetField, u"N", 8, 2, 0, offsetFlags, kSumOffsetField);
    f->SetField_Unit(offsetUnit);
    linker.MESCBEGPOFF = fields.Count() - 1;
    result = true;
  }

  TSClass_TableStructure* own = object ? object->TABLES_FindStructure(int(invIDType)) : nullptr;
  if (own) {
    // The object's columns begin here. They are filled per inventory id after the measurement rows
    // have been linked.
    linker.GenDataStart = fields.Count();
    if (invIDType == 1) {
      SumAppendHeadStructures(*object, fields);
      linker.ZBegField = fields.FindFieldIndex(u"ZCOORDB");
    } else {
      fields.AppendFields(*own->FieldDefs(), 0, String());
      linker.ZBegField = fields.FindFieldIndex(u"INVZBEG");
      // The geology columns exist for this structure alone. Elsewhere MESCGEOLDESC is not set
      // here, and SumLinkObjectRecords tests it to decide whether to look up layers. They stand
      // behind the structure's own fields, so copying the object record by its field count does
      // not reach them.
      if (SameText(own->Description()->Tab_Desc(), u"G1SAMPLE")) {
        fields.AddField(u"%GEOLDESC", u"M", 0, 0);
        linker.MESCGEOLDESC = fields.Count() - 1;
        fields.AddField(u"%GEOLDESC_FROM", u"N", 8, 2);
        linker.SMPGEOLDESC_FROM = fields.Count() - 1;
        fields.AddField(u"%GEOLDESC_TO", u"N", 8, 2);
        linker.SMPGEOLDESC_TO = fields.Count() - 1;
        fields.AddField(u"%GEOLDESC_GROUNDUNIT", u"C", 50, 0);
        linker.SMPGROUNDUNIT = fields.Count() - 1;
        if (SumHas(ctx.Options, tsvo_TranslateSpecialStyleSheets)) {
          if (TUGLConfigs* configs = UGLConfigs())
            configs->AddSpecialTranslationStyleFields(
                object->ObjectTypeDefinitions()->GetObjectGroundDescriptionStructureDescriptor(), fields);
        }
      }
    }
    result = true;
  }
  return result;
}

// ---------------------------------------------------------------- complex rows

void SumJoinStep(TSumContext& ctx, TSClass_MesdataData& item, const MDT& dataType, const TSClass_Record& record,
                 TSClass_Record& joined, TSClass_Table& result) {
  // Writes the record into its own columns of the shared row, then descends into the selected sub
  // types, depth first. A row is stored where no deeper record matches. Sibling sub types do not
  // multiply: a root record with 2 matches in one sub and 3 in another, none having deeper
  // matches, gives 5 rows and not 6.
  const TComplexDataTypeJoin* join = ctx.Plan.Find(dataType);
  if (!join) return;
  joined.AddValues(record, join->DataTypeEnd - join->DataTypeStart + 1, join->DataTypeStart, ctx.CopyExt());
  bool matched = false;
  const TSClass_MeasurementDataTypeGroups* groups = dataType.MeasurementDataTypeGroups();
  if (join->DataTypeSMPID != -1 && groups) {
    // Read from the joined row, since DataTypeSMPID is a column of the joined structure, while
    // DataTypeParentSMPID below is a field of the detail record. Deeper steps write to the right
    // of this data type, so the id holds through the loops.
    const int64_t ownID = joined.GetValueInt(join->DataTypeSMPID);
    const int width = result.FieldDefs()->Count();
    for (int g = 0; g < groups->Count(); ++g) {
      auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(groups->ObjectAt(g));
      TSClass_MeasurementDataTypes* subs = group ? group->MeasurementDataTypes() : nullptr;
      for (int s = 0; subs && s < subs->Count(); ++s) {
        const MDT& sub = *subs->DataType(s);
        const TComplexDataTypeJoin* subJoin = ctx.Plan.Find(sub);
        // A sub type that is not selected ends its branch: the types beneath it are not visited
        // from here.
        if (!subJoin || !subJoin->Selected || subJoin->DataTypeParentSMPID == -1) continue;
        TSClass_MesdataDataType* data = item.GetMesdataDataTypes()->FindMesdataDataType(sub.Descriptor());
        TSClass_Table* loaded = data ? data->LoadedTable() : nullptr;
        for (int r = 0; loaded && r < loaded->RecordCount(); ++r) {
          const TSClass_Record& detail = *loaded->GetRecord(r);
          // A detail rejected by the pre-selection does not count as a match. When all details are
          // rejected, the parent still gets its row, with the detail columns empty.
          if (!SumRecordPasses(ctx, sub, detail)) continue;
          if (detail.GetValueInt(subJoin->DataTypeParentSMPID) != ownID) continue;
          // Empties everything right of this data type before the next detail is written. With the
          // root in columns 0-4, sub A in 5-9 and sub B in 10-14, a row for B would otherwise
          // still carry the values of the last A record.
          for (int c = join->DataTypeEnd + 1; c < width; ++c) joined.SetValue(c, String());
          SumJoinStep(ctx, item, sub, detail, joined, result);
          matched = true;
        }
      }
    }
  }
  // Keeps records without details, as a left join does.
  if (!matched) result.AddRecord(joined);
}

void SumCalculateComplexTable(TSumContext& ctx, TSClass_MesdataData& item, const MDT& root,
                              TSClass_MesdataDataType& data) {
  // The table belongs to the loaded data of the id and is rebuilt on each call. Linking may
  // therefore delete its records without harm to the next summary. The caller must have tested
  // HasSelectedSubs, because the plan entry is read without a null check.
  TSClass_Table& result = *data.CalculatedComplexTable;
  result.TableData()->ClearRecords();
  result.FieldDefs()->FreeAll();
  result.FieldDefs()->AppendFields(*ctx.Plan.Find(root)->ComplexStructure->FieldDefs(), 0, String());
  TSClass_Table* loaded = data.LoadedTable();
  if (!loaded) return;
  auto scratch = TS_Stavix::CreateRoot<TSClass_Table>();
  scratch->FieldDefs()->AppendFields(*result.FieldDefs(), 0, String());
  for (int r = 0; r < loaded->RecordCount(); ++r) {
    const TSClass_Record& record = *loaded->GetRecord(r);
    if (!SumRecordPasses(ctx, root, record)) continue;
    // The row is made anew for each root record, so no value of the preceding one is left in it.
    // The scratch table has the same fields as the result, which makes the column numbers of the
    // plan fit both.
    scratch->TableData()->ClearRecords();
    SumJoinStep(ctx, item, root, record, *scratch->AppendRecord(), result);
  }
}

// ---------------------------------------------------------------- linking

bool SumLinkInvidRecords(TSumContext& ctx, const TSClass_MesdataInvidList& list, TIDO_Linker& linker,
                         TSClass_Table& table, const String& invID) {
  if (linker.Count() == 0) return false;
  TSClass_MesdataData* item = list.GetInvid(invID);
  if (!item) return false;

  for (int i = 0; i < linker.Count(); ++i) {
    TIDO_LinkPart& part = *linker.At(i);
    // a table that is not the part's own belongs to the previous id's data
    part.ClearPartData();
    // Also drops a borrowed complex table of the previous id, which ClearPartData leaves in place.
    // If the new id has no data of this type, the part stays empty and takes no part in the
    // linking.
    part.PartData = nullptr;
    part.FreePartData = true;
    TSClass_MesdataDataType* data = item->GetMesdataDataTypes()->FindMesdataDataType(part.DatTypeDesc);
    if (!data) continue;
    if (ctx.HasSelectedSubs(*part.RootDatType)) {
      SumCalculateComplexTable(ctx, *item, *part.RootDatType, *data);
      part.PartData = data->CalculatedComplexTable.get();
      part.FreePartData = false;
      continue;
    }
    TSClass_Table* loaded = data->LoadedTable();
    if (!loaded) continue;
    // Linking deletes the records it has used, so it works on a copy; the loaded table must stay
    // whole for later calls. The part owns the copy and frees it in ClearPartData.
    part.PartData = static_cast<TSClass_Table*>(loaded->CreateCopy().release());
    if (!ctx.PreSelection || !ctx.PreSelection->HasRelatedSelection(part.DatTypeDesc)) continue;
    const TSClass_FieldDefs& fields = ctx.CompleteFields(*part.RootDatType);
    SumEachSelector(ctx.PreSelection, part.DatTypeDesc, [&](const TSClass_Selector& s) {
      try {
        part.PartData->TableData()->MakeSelection(fields, s.Expression(), u"%", u"_");
      } catch (const EStavixError&) {
        // an expression that cannot be evaluated leaves the records unfiltered
      }
    });
  }

  const bool copyExt = ctx.CopyExt();
  // Works like a full outer join. With samples S1, S2 in part A and S2, S3 in part B, the first
  // pass gives S1 from A alone, the second S2 from both, and the third S3 from B alone. Each pass
  // removes the record that started the row, so the loop ends.
  while (TIDO_LinkPart* part = linker.SearchPartWithData()) {
    TSClass_Record& row = *table.AppendRecord();
    TSClass_Record& first = *part->PartData->GetRecord(0);
    row.AddValues(first, part->PartFieldCnt, part->SumStrStart, copyExt);
    // Taken as a string of its own, because the record it comes from is deleted two lines further
    // down and the value is still needed for the search in the other parts.
    const String link = first.GetValue(part->LinkField);
    if (part->OffsetField >= 0 && linker.MESCBEGPOFF >= 0) row.SetValue(linker.MESCBEGPOFF, link);
    part->PartData->DeleteRecord(0);
    // An empty link value joins nothing; otherwise records without a date, name or offset would be
    // matched with each other.
    if (linker.Count() == 1 || link.empty()) continue;
    for (int i = 0; i < linker.Count(); ++i) {
      TIDO_LinkPart& other = *linker.At(i);
      if (&other == part || !other.HasRecords()) continue;
      // When offsets link the rows, the link field of a part without one holds a sample date or
      // name, which cannot be compared with an offset.
      if (linker.LinkOffsets && other.OffsetField < 0) continue;
      TSClass_TableData& records = *other.PartData->TableData();
      // State records stay in their table, so one can serve many rows. By date, a record dated on
      // or before the sample is enough: a state of 01.01.2020 can complete the rows of both
      // 05.01.2020 and 09.01.2020. By name, the values have to match.
      if (other.StateIndex == TIDO_LinkPart::kStateIndex) {
        const TSClass_Record* state = linker.LinkType == TIDO_LinkType::tidolt_smpdate
                                          ? records.FindRecordByOrBeforeDate(other.LinkField, SumFixedDate(link))
                                          : records.FindRecordByFieldValue(other.LinkField, StringView(link));
        if (state) row.AddValues(*state, other.PartFieldCnt, other.SumStrStart, copyExt);
        continue;
      }
      const int found = records.FindRecordIndexByFieldValue(other.LinkField, link);
      if (found < 0) continue;
      row.AddValues(*records.Record(found), other.PartFieldCnt, other.SumStrStart, copyExt);
      // A matched record is used once. If part A holds sample S1 twice and part B once, the first
      // row gets the values of B and the second row has none.
      records.DeleteRecord(found);
    }
  }
  linker.ClearPartData();
  return true;
}

// ---------------------------------------------------------------- sample geology

// The geology of the rows of one sample from the ground-description borehole
// of the object: the ground unit of the main layer at the row's depth, the
// text and range of the sample's layer starting at the row's offset.
struct TSumSampleGeology {
  TSClass_UGL_Borehole& Borehole;
  TSClass_Table& Table;
  const TIDO_Linker& Linker;
  const String& INVID;
  const TSClass_Record& ObjectRecord;
  int ObjectFieldCount;
  double DepthFactor;
  TSVO_InterpretationTypes Options;

  // Fills the geology columns of the row for the offset (hundredths of the
  // depth unit) below the sample's top; the sample layer found is returned.
  void FillRow(TSClass_Record& row, double offset, const TSClass_UGL_Layer* sampleLayer) const {
    const TIDO_Linker& l = Linker;
    if (l.ZBegField >= 0 && Borehole.LayerData()) {
      // The depth is the top plus the offset in depth units: top 2.50 and offset 30 with factor
      // 100 give 2.80. At offset 0 the search goes 0.01 deeper, here to 2.51, so that it does not
      // fall exactly on a layer boundary.
      const double depth = RoundToDigit(row.GetValueReal(l.ZBegField) + offset / DepthFactor, -2);
      const TSClass_UGL_Layer* main = Borehole.LayerData()->FindMainLayerByDepth(offset == 0 ? depth + 0.01 : depth);
      if (main && l.SMPGROUNDUNIT >= 0) row.SetValue(l.SMPGROUNDUNIT, main->GroundUnit());
    }
    // The ground unit above depends on the depth alone, so it is set even when the sample has no
    // layer starting at this offset.
    if (!sampleLayer) return;
    row.SetValue(l.MESCGEOLDESC, sampleLayer->Description());
    if (l.SMPGEOLDESC_FROM >= 0) row.SetValueReal(l.SMPGEOLDESC_FROM, RoundToDigit(sampleLayer->Top(), -2), 2);
    if (l.SMPGEOLDESC_TO >= 0) row.SetValueReal(l.SMPGEOLDESC_TO, RoundToDigit(sampleLayer->Bottom(), -2), 2);
    if (SumHas(Options, tsvo_TranslateSpecialStyleSheets))
      Borehole.TranslateSpecialStyles(*sampleLayer, *Table.FieldDefs(), row);
  }
};

void SumAddSampleGeology(const TSumSampleGeology& g) {
  auto* samples = dynamic_cast<TSClass_UGL_SampleData*>(g.Borehole.SampleData());
  // The flags live in the layers of the object and outlast this call. Without the reset, layers
  // shown for an earlier table would be missing from the extra rows below.
  if (samples) samples->ResetWasAddedToReportFlag();
  const bool atTop = SumHas(g.Options, tsvo_SampleGroundDescriptionAtTop);
  for (int i = 0; i < g.Table.RecordCount(); ++i) {
    TSClass_Record& row = *g.Table.GetRecord(i);
    const double offset = row.GetValueReal(g.Linker.MESCBEGPOFF);
    TSClass_UGL_Layer* layer =
        samples ? samples->FindLayerByFromDepth(g.INVID, atTop, RoundToDigit(offset / g.DepthFactor, -2)) : nullptr;
    g.FillRow(row, offset, layer);
    if (layer) layer->WasAddedToReport = true;
  }
  if (!SumHas(g.Options, tsvo_AddEmptyMesDS) || !samples || !samples->UGL_Samples()) return;
  // The layers of the sample that no row reached get rows of their own.
  const TSClass_UGL_Samples& list = *samples->UGL_Samples();
  for (int s = 0; s < list.Count(); ++s) {
    const TSClass_UGL_Sample* sample = list.Item(s);
    auto* data = sample && SameText(sample->INVID(), g.INVID)
                     ? dynamic_cast<TSClass_UGL_LayerData*>(sample->LayerData())
                     : nullptr;
    TSClass_UGL_Layers* layers = data ? data->UGL_Layers() : nullptr;
    for (int k = 0; layers && k < layers->Count(); ++k) {
      TSClass_UGL_Layer* layer = layers->Item(k);
      if (!layer || layer->WasAddedToReport) continue;
      TSClass_Record& row = *g.Table.AppendRecord();
      // The new row gets the object's data and the geology; its measurement columns stay empty.
      if (g.Linker.GenDataStart >= 0) row.AddValues(g.ObjectRecord, g.ObjectFieldCount, g.Linker.GenDataStart, false);
      // The sample's top is that of its record in the object.
      if (g.Linker.ZBegField >= 0)
        row.SetValueReal(g.Linker.ZBegField, RoundToDigit(row.GetValueReal(g.Linker.ZBegField), -2), 2);
      // The reverse of the division in FillRow: a layer top of 0.30 becomes offset 30 with factor
      // 100, and 0.50 becomes 6 with factor 12. The row then holds its offset in the same unit as
      // the measured rows.
      const double offset = RoundToDigit(layer->Top() * g.DepthFactor, -2);
      row.SetValueReal(g.Linker.MESCBEGPOFF, offset, 2);
      g.FillRow(row, offset, layer);
    }
  }
}

bool SumLinkObjectRecords(TSumContext& ctx, const TSClass_MesdataInvidList& list, TSClass_StavixObject* object,
                          const String& datasourceDesc, TSClass_Table& table, const String& invID,
                          TIDO_Linker& linker) {
  if (!object) return SumLinkInvidRecords(ctx, list, linker, table, invID);
  const int type = linker.INVIDType;
  TSClass_TableStructure* structure = object->TABLES_FindStructure(type);
  TSClass_Table* objectTable = object->TABLES_FindTableByType(type);
  if (!structure || !objectTable || objectTable->RecordCount() == 0) return false;
  // Type 1 uses the first record of the object table for whatever id is given. The other types
  // look the id up in field 2, and an id that is not found there gives no rows, even if
  // measurement data is loaded for it.
  const TSClass_Record* objectRecord =
      type == 1 ? objectTable->GetRecord(0) : objectTable->TableData()->FindRecordByFieldValue(2, StringView(invID));
  if (!objectRecord) return false;
  if (!SumLinkInvidRecords(ctx, list, linker, table, invID)) return false;

  const bool imperial = object->UNITS_ShowLocRegOptImperialUnit();
  const double depthFactor = imperial ? 12 : 100;
  // Done before the object's data is copied in, so the conversion meets rows that hold measurement
  // values and offsets alone.
  if (object->ActConversionType != 0 && SumHas(ctx.Options, tsvo_DoUnitConvert))
    table.MakeInterpretationAndUnitConvert(InterpretOpt(tsvo_DoUnitConvert),
                                           TUnitConversionType(object->ActConversionType));

  const bool addEmpty = SumHas(ctx.Options, tsvo_AddEmptyMesDS);
  if (table.RecordCount() > 0 || addEmpty) {
    // Gives an id without measurements one row to carry its object data.
    if (table.RecordCount() == 0) table.AppendRecord();
    if (linker.GenDataStart >= 0) {
      if (type == 1) {
        int column = linker.GenDataStart;
        for (TSClass_TableStructure* s : SumHeadStructures(*object)) {
          const TSClass_Table* head = object->TABLES_FindTable(s->Description()->Tab_Desc());
          if (head && head->RecordCount() > 0)
            table.AddValuesToAllRecords(*head->GetRecord(0), s->FieldDefs()->Count(), column, false);
          // Advances even when the table is missing or has no record, so later structures stay on
          // their columns. With structures of 12 and 7 fields starting at column 40, the second
          // begins at 52 whether or not the first had data.
          column += s->FieldDefs()->Count();
        }
      } else {
        table.AddValuesToAllRecords(*objectRecord, structure->FieldDefs()->Count(), linker.GenDataStart, false);
      }
    }
  }

  if (type == 9 && linker.MESCBEGPOFF >= 0 && linker.MESCGEOLDESC >= 0) {
    String source = object->ObjectTypeDefinitions()->GetObjectGroundDescriptionStructureDescriptor();
    // The part after the first colon names the source more closely: "->SMPREP:X" adds ":X" to the
    // descriptor of the ground description.
    if (StringView(datasourceDesc).substr(0, 9) == u"->SMPREP:")
      source += u":" + datasourceDesc.substr(datasourceDesc.find(u':') + 1);
    if (auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(object->TABLES_FindLayerDataClass(source)))
      SumAddSampleGeology({*borehole, table, linker, invID, *objectRecord, structure->FieldDefs()->Count(), depthFactor,
                           ctx.Options});
  }

  // Has to come last. The extra layer rows must exist by now, and FillRow reads the begin column
  // as the top of the sample, adding the offset itself.
  if (linker.LinkOffsets && linker.ZBegField >= 0) table.ReCalculateOffsets(linker.ZBegField, true, imperial);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the list's operations

void TSClass_MesdataInvidList::MakeSummaryTable(const TSClass_MeasurementDescription& description,
                                                TSClass_StavixObject* object, const String& datasourceDesc,
                                                TSClass_Table& resultTable, TSVO_InterpretationTypes options,
                                                const String& tableSelectionString,
                                                const TSClass_PreSelection* preSelection,
                                                const std::vector<String>& dataTypes,
                                                const std::vector<String>& invIDs, uint8_t invIDType) {
  resultTable.TableData()->ClearRecords();
  resultTable.FieldDefs()->FreeAll();
  if (invIDs.empty()) return;
  TSumContext ctx{description, {}, options, preSelection, {}};
  // One linker and one layout serve all ids of the call; what changes from id to id is the table
  // held by each part.
  TIDO_Linker linker;
  if (!SumPrepareLinkStructure(ctx, object, resultTable, linker, dataTypes, invIDType)) return;

  for (const String& invID : invIDs) {
    if (Cancel && Cancel()) {
      resultTable.TableData()->ClearRecords();
      return;
    }
    // Each id is built in a table of its own. Unit conversion, the copying of object data to all
    // records and the recalculation of offsets work on whole tables and would otherwise hit the
    // rows of earlier ids again.
    auto temp = TS_Stavix::CreateRoot<TSClass_Table>();
    temp->TableStructure()->AssignClass(resultTable.TableStructure());
    // The result need not be tested: where it is false, the temporary table has no rows and
    // nothing is appended.
    SumLinkObjectRecords(ctx, *this, object, datasourceDesc, *temp, invID, linker);
    resultTable.TableData()->AppendRecords(*temp->TableData());
  }

  if (SumHas(options, tsvo_MakeLayerSelection))
    CheckDepthSelection(resultTable.FieldDefs()->SAMPLES_GetBestZEndField(linker.LinkOffsets), preSelection,
                        resultTable, object);
  if (!tableSelectionString.empty()) {
    try {
      resultTable.MakeSelection(tableSelectionString, u"%", u"_");
    } catch (const EStavixError&) {
      // a selection text that cannot be evaluated leaves the rows as they are
    }
  }
  // Comes after both selections, so that they test the values before interpretation. Units were
  // dealt with per id in SumLinkObjectRecords, hence no conversion type here.
  if (SumHas(options, tsvo_DoInterpret))
    resultTable.MakeInterpretationAndUnitConvert(options, TUnitConversionType::uvc_NoConversion);
}

void TSClass_MesdataInvidList::MakeSummaryTableINVID(const TSClass_MeasurementDescription& description,
                                                     TSClass_StavixObject* object, TSClass_Table& resultTable,
                                                     TSVO_InterpretationTypes options,
                                                     const String& tableSelectionString,
                                                     const TSClass_PreSelection* preSelection,
                                                     const std::vector<String>& dataTypes, const String& invID,
                                                     uint8_t invIDType) {
  MakeSummaryTable(description, object, String(), resultTable, options, tableSelectionString, preSelection, dataTypes,
                   std::vector<String>{invID}, invIDType);
}

void TSClass_MesdataInvidList::CheckDepthSelection(int depthToField, const TSClass_PreSelection* preSelection,
                                                   TSClass_Table& resultTable, const TSClass_StavixObject* object) {
  if (depthToField == -1 || !object || !object->LAYERS_HasDepthSelection(preSelection)) return;
  // Runs from the end, because deleting a record moves the following ones up; going forward, the
  // record after a deleted one would be skipped.
  for (int i = resultTable.RecordCount() - 1; i >= 0; --i)
    if (!object->LAYERS_CheckDepthSelection(preSelection, resultTable.GetRecord(i)->GetValueReal(depthToField)))
      resultTable.DeleteRecord(i);
}

void TSClass_MesdataInvidList::AddObjectTableStructures(const TSClass_StavixObject& object, int invIDType,
                                                        TSClass_Table& table) {
  TSClass_FieldDefs& fields = *table.FieldDefs();
  auto append = [&](int type) {
    // A structure the object does not have adds no columns, so those appended after it move to the
    // left. Find columns by field name, not by a fixed number.
    if (TSClass_TableStructure* s = object.TABLES_FindStructure(type))
      fields.AppendFields(*s->FieldDefs(), 0, String());
  };
  if (invIDType == 8 || invIDType == 9) {
    append(invIDType);
    return;
  }
  if (invIDType == 0) {
    append(8);
    append(9);
  }
  SumAppendHeadStructures(object, fields);
}

}  // namespace stavix
