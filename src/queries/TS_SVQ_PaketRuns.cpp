/*
 * Computes layer packets, packet sequences, geothermal values and calculations from a layer table,
 * merging, cutting or replacing the entries of one result list. Classification comes first on each
 * path: packets group classified layers, sequences group packets, geothermal values cut classified
 * layers at the water level, and calculations condense one of these results. The classification
 * object, the packet states and the occurrence counters are members shared by the calls, so one
 * object cannot serve two overlapping runs. A failed or empty classification returns before the
 * later steps rework the list.
 */
#include "queries/TS_SVQ_PaketRuns.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_IDList.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {

namespace {

using TEntries = std::vector<std::unique_ptr<TSVO_QMSchicht>>;

// slqce_calc counts as success here, so the later steps still run on such a result and the code is
// handed back to the caller at the end.
bool SvqOK(TSVQ_ClassError e) { return e == TSVQ_ClassError::slqce_OK || e == TSVQ_ClassError::slqce_calc; }

// Keeps the order and duplicates of the list but narrows the ids to 16 bits, the width of the
// packet and classification ids used in this run.
std::vector<uint16_t> SvqIDs(const TSClass_IDList& list) {
  std::vector<uint16_t> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(uint16_t(list.GetID(i)));
  return out;
}

bool SvqHas(const std::vector<uint16_t>& ids, uint16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The following entry's bottom goes to the first; with details its merged
// summaries too.
void SvqMergeInto(TSVO_QMSchicht& first, TSVO_QMSchicht& next, bool withDetails) {
  // The top and the ids of the first entry stay. Merging 5 to 9 into 2 to 5 gives 2 to 9, so the
  // entries must be neighbours in depth order; the caller discards the second one.
  first.MSchicht->LG = next.MSchicht->LG;
  first.MSchicht->RangeLG = next.MSchicht->RangeLG;
  if (withDetails) first.MSchicht->MoveGenDetails(*next.MSchicht);
}

// Consecutive entries with the same key are merged into the first of each run.
template <class Key>
void SvqMergeRuns(TSVO_QSchichten& list, Key key, bool withDetails) {
  TEntries out;
  for (auto& e : list.Schichten) {
    // The comparison is with the last kept entry, so only neighbours merge: keys 1, 1, 2, 1 become
    // 1, 2, 1.
    if (!out.empty() && key(*out.back()) == key(*e))
      SvqMergeInto(*out.back(), *e, withDetails);
    else
      out.push_back(std::move(e));
  }
  list.Schichten = std::move(out);
}

// Reals equal within the run-time library's default resolution.
bool SvqSameValue(double a, double b) {
  // The tolerance is relative to the larger value. Two zeros still compare equal, because 0 <= 0
  // holds.
  return std::fabs(a - b) <= 1e-15 * std::max(std::fabs(a), std::fabs(b));
}

std::vector<String> SvqMacroNames(const String& expression) {
  Ext_Str::StringList names;
  Ext_Str::ExtractMacroNames(expression, names);
  return std::vector<String>(names.begin(), names.end());
}

}  // namespace

// ---------------------------------------------------------------- packet expression

void SVQ_GetGenDetailValues(const TSVO_QSSchicht& layer, const std::vector<uint16_t>& layerList, int valueType,
                            int fldNr, double absAnsatz, std::vector<double>& values) {
  for (const auto& d : layer.GenDetails) {
    const TSVO_SLQExecuteResult& r = d->SLQExecuteResult;
    // A packet can enclose layers of other classifications whose details were merged in as well;
    // they must not enter its values.
    if (!SvqHas(layerList, r.MainID)) continue;
    // A field number takes precedence over valueType. Details without a record add nothing, so the
    // number of values can be smaller than the number of matching details.
    if (fldNr != -1) {
      if (r.PLayerRecord) values.push_back(r.PLayerRecord->GetValueReal(fldNr));
      continue;
    }
    switch (valueType) {
      case 2: values.push_back(r.SLG - r.SHG); break;
      case 15: values.push_back(r.SHG); break;
      // Depths count downwards from absAnsatz: with 120 and a top depth of 5 the value is 115.
      case 16: values.push_back(r.SLG); break;
      case 17: values.push_back(absAnsatz - r.SHG); break;
      case 18: values.push_back(absAnsatz - r.SLG); break;
      case 38: values.push_back(r.ExprValue); break;
      default: break;
    }
  }
}

double SVQ_CalcGenDetailValue(const std::vector<double>& values, const String& format) {
  // No values give 0, which also keeps MEAN from dividing by zero.
  if (values.empty()) return 0;
  const String f = UpperCaseAscii(format);
  if (f == u"MEAN") {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / double(values.size());
  }
  if (f == u"MIN") {
    double m = 1.7e38;
    for (double v : values)
      if (v < m) m = v;
    return m;
  }
  if (f == u"MAX") {
    double m = -1.7e38;
    for (double v : values)
      if (v > m) m = v;
    return m;
  }
  if (f == u"SUM") {
    double sum = 0;
    for (double v : values) sum += v;
    return sum;
  }
  // An empty or unknown format takes the value of the first matching detail.
  return values.front();
}

void SVQ_CalcPaketExpression(TSVO_QSSchicht& layer, const TSClass_TableStructure& tabStructure,
                             const TSVQ_PaketExpression& paket, TSClass_StavixObject& location) {
  // The failure state is set before anything else, so the early return for an empty expression
  // leaves 0 with the error flag rather than values of an earlier calculation.
  layer.PaketExprValue = 0;
  layer.PaketExprError = true;
  if (paket.Expression.empty()) return;
  String text = paket.Expression;
  const TSClass_FieldDefs& fields = *tabStructure.FieldDefs();
  // Field macros are accepted only for numeric fields placed after the depth-to field; the depths
  // themselves are reached through the percent variables below.
  const int toFld = tabStructure.GetDepthToFldNr();
  for (const String& m : paket.ExprParams) {
    String name, lead, condition, unit, trail, aggregate;
    bool percent = false;
    Ext_Str::ParseMacroReference(m, name, lead, percent, condition, unit, trail);
    // The parser keeps the part after the at sign apart already.
    Ext_Str::SplitAtSign(name, aggregate);
    // Without a part after the at sign, the unit part of the macro names the aggregate, so either
    // notation can select MEAN, MIN, MAX or SUM.
    if (aggregate.empty()) aggregate = unit;
    if (!name.empty() && name[0] == u'%') {
      percent = true;
      name.erase(0, 1);
    }
    std::vector<double> values;
    bool count = false;
    // Only the number of values matters for COUNT. Kind 16 serves because it yields one value for
    // each matching detail and needs no layer record.
    if (percent && SameText(name, u"COUNT")) {
      count = true;
      SVQ_GetGenDetailValues(layer, paket.LayerList, 16, -1, 0, values);
    } else if (percent) {
      int32_t varType = 0;
      String varValue;
      const TSClass_ObjectTypeDefinitions* otd = location.ObjectTypeDefinitions();
      // Other percent names are looked up in the object type's variables. The variable must be of
      // type 1 and its text must be one of the kinds that SVQ_GetGenDetailValues handles,
      // otherwise no value is collected.
      if (otd && otd->FindObjectTypeVarDefs(location.ObjectDescriptor(), name, varType, varValue) && varType == 1) {
        int32_t kind = 0;
        if (Ext_Str::TryTextToInt(Ext_Str::Trim(varValue), kind) &&
            (kind == 2 || kind == 15 || kind == 16 || kind == 17 || kind == 18 || kind == 38))
          SVQ_GetGenDetailValues(layer, paket.LayerList, kind, -1, location.GENDATA_GetElevation(), values);
      }
    } else {
      const int idx = fields.FindFieldIndex(UpperCaseAscii(name));
      if (idx >= 0 && idx > toFld && fields.Field(idx)->Field_TypeC() == u"N")
        SVQ_GetGenDetailValues(layer, paket.LayerList, 0, idx, 0, values);
    }
    // The macro then stays in the text unreplaced, and CalcFormulaValue decides what becomes of
    // the expression.
    if (values.empty()) continue;
    const String replacement =
        count ? IntToStr(int32_t(values.size())) : Ext_Str::FloatToDotStr(SVQ_CalcGenDetailValue(values, aggregate));
    // The whole macro text is replaced wherever it occurs, so a macro used twice needs only one
    // pass. Numbers are inserted with a dot, whatever the locale.
    text = Ext_Str::ReplaceAllText(text, m, replacement);
  }
  double value = 0;
  bool ok = false;
  // A formula that throws a standard exception is treated like one that cannot be calculated: it
  // marks this entry only and does not end the run.
  try {
    ok = CalcFormulaValue(text, value);
  } catch (const std::exception&) {
    ok = false;
  }
  layer.PaketExprValue = ok ? value : 0;
  layer.PaketExprError = !ok;
}

// ---------------------------------------------------------------- run

TSVQ_PaketRun::TSVQ_PaketRun(const TSClass_SVQ_LayerQuery& query, TSClass_StavixObject& location)
    : query_(query), location_(location), classification_(query, location) {}

const TSVQ_PaketRunState* TSVQ_PaketRun::PaketState(uint16_t paketID) const {
  // Null means that no run of this object has prepared the packet yet. A state found here holds
  // the counter as the latest run left it.
  auto it = paketStates_.find(paketID);
  return it == paketStates_.end() ? nullptr : &it->second;
}

std::vector<uint16_t> TSVQ_PaketRun::SpecPakete(const GeneralSpec& spec) const {
  std::vector<uint16_t> out;
  if (spec.All) {
    // With All set, the packets come in collection order. Listed ids are returned unchecked, so
    // callers must cope with ids that no packet has.
    const TS_Stavix* pakete = SVQ_DefinitionItems(query_, TSVQ_DefinitionList::Pakete);
    for (int i = 0; pakete && i < pakete->Count(); ++i) out.push_back(SVQ_ItemID(*pakete->ObjectAt(i)));
  } else {
    out = spec.IDs;
  }
  return out;
}

TSVQ_ClassError TSVQ_PaketRun::CalcGeneralSchichten(uint16_t aGeneralID, TSClass_Table& layerTable, bool rangeCheck,
                                                    double von, double bis, bool autoRange,
                                                    TSVO_QSchichten& theSchichten) {
  // The operation either stands for all packets or lists its own; only this choice is passed on,
  // so that the sequences can call RunGeneral with a selection that no stored operation holds.
  const TSClass_SVQ_Operation* op = query_.FindGeneralisation(aGeneralID);
  if (!op) return TSVQ_ClassError::slqce_opid;
  GeneralSpec spec;
  spec.All = op->OperationID0();
  if (!spec.All) spec.IDs = SvqIDs(*op->IDs());
  return RunGeneral(spec, layerTable, rangeCheck, von, bis, autoRange, theSchichten);
}

TSVQ_ClassError TSVQ_PaketRun::RunGeneral(const GeneralSpec& spec, TSClass_Table& layerTable, bool rangeCheck,
                                          double von, double bis, bool autoRange, TSVO_QSchichten& theSchichten) {
  // The temporary classification: the layer classifications of the packets.
  std::vector<uint16_t> classIDs;
  for (uint16_t id : SpecPakete(spec)) {
    const TSClass_SVQ_Paket* p = query_.FindPaket(id);
    if (!p) continue;
    TSVQ_PaketRunState& state = paketStates_[id];
    // The counter must restart for each run. Otherwise the first occurrence in a second table
    // could get number 4 instead of 1 and fail the level filter below.
    state.Prepare();
    // Packets may share a classification, so each id is entered once.
    for (uint16_t l : SvqIDs(*p->LayerList()))
      if (!SvqHas(classIDs, l)) classIDs.push_back(l);
    const String expression = p->PaketResult()->ResultExpression();
    if (!expression.empty()) state.ExprParams = SvqMacroNames(expression);
  }
  classification_.UseTemporaryClassification(classIDs);
  TSVQ_ClassError result = TSVQ_ClassError::slqce_opid;
  try {
    // The id 0 goes with the temporary classification set just above. It has to be dropped on the
    // exception path too, because classification_ outlives this call and would carry it into the
    // next one.
    result = classification_.CalcClassificationSchichten(0, layerTable, nullptr, rangeCheck, von, bis, autoRange,
                                                         theSchichten);
  } catch (...) {
    classification_.DropTemporaryClassification();
    throw;
  }
  classification_.DropTemporaryClassification();
  if (!SvqOK(result) || theSchichten.Count() == 0) return result;

  generalPakete_ = SpecPakete(spec);
  // Sorting decides between packets that share a classification: if packets 3 and 7 both hold it,
  // the layer goes to 3, whatever the order of the operation's list.
  std::sort(generalPakete_.begin(), generalPakete_.end());

  // Each main layer joins the first packet that holds its classification.
  for (auto& e : theSchichten.Schichten) {
    TSVO_QSSchicht& main = *e->MSchicht;
    TSVO_SLQExecuteResult summary;
    main.GetExecuteResult(summary);
    // 0 marks a layer outside any packet, which the steps below rely on; it stays when the layer
    // has no classification or no packet holds it.
    main.PaketID = 0;
    if (summary.MainID == 0) continue;
    for (uint16_t id : generalPakete_) {
      const TSClass_SVQ_Paket* p = query_.FindPaket(id);
      if (!p || !p->LayerList()->HasID(summary.MainID)) continue;
      main.PaketID = id;
      // The layer records its own summary as a detail before any merging. The merges move details
      // only, so without this the first layer of a packet would be missing from the packet
      // expression.
      main.AddExecuteResultToGenDetails(main);
      break;
    }
  }
  auto byPaket = [](const TSVO_QMSchicht& e) { return e.MSchicht->PaketID; };
  // From here on, two neighbouring entries never carry the same packet id, and unassigned
  // neighbours form one entry.
  SvqMergeRuns(theSchichten, byPaket, true);

  // Packets within their limits, from the top.
  TEntries& list = theSchichten.Schichten;
  TEntries out;
  size_t front = 0;
  while (front < list.size()) {
    TSVO_QMSchicht& head = *list[front];
    const uint16_t pid = head.MSchicht->PaketID;
    if (pid == 0) {
      out.push_back(std::move(list[front++]));
      continue;
    }
    const TSClass_SVQ_Paket* paket = query_.FindPaket(pid);
    // The id was taken from a packet found above, so a failed lookup is an inconsistency and not a
    // user error.
    if (!paket) throw EStavixError::CreateStr(u"ISECLPAKID");
    const bool incZw = paket->PaketThickness()->MaechtIncZw();
    // Thickness of the entries from the head to offset j. With 2 and 3 of the packet around a
    // foreign 0.5, the result is 5.5 when MaechtIncZw is set and 5 when it is not.
    auto thickness = [&](size_t j) {
      double sum = 0;
      for (size_t k = 0; k <= j; ++k) {
        const TSVO_QSSchicht& s = *list[front + k]->MSchicht;
        if (incZw || s.PaketID == pid) sum += s.LG - s.HG;
      }
      return sum;
    };
    auto check = [&](size_t j) {
      if (!paket->IsPaketMaxMaechtOK(thickness(j))) return false;
      // The head alone encloses nothing, so the rules on foreign layers apply only from the second
      // entry on.
      if (j == 0) return true;
      if (!paket->AllowEinSchalt()) return false;
      double largest = 0, total = 0;
      int32_t number = 0;
      for (size_t k = 1; k <= j; ++k) {
        const TSVO_QSSchicht& s = *list[front + k]->MSchicht;
        // Anything not of this packet is foreign, including entries already assigned to another
        // packet; once enclosed, they are absorbed by the merge below.
        if (s.PaketID == pid) continue;
        largest = std::max(largest, s.LG - s.HG);
        total += s.LG - s.HG;
        ++number;
      }
      const TSClass_SVQ_PaketGeneral& g = *paket->PaketGeneral();
      // Reaching a limit is allowed: a largest foreign layer of 0.5 passes a limit of 0.5. Limits
      // that are switched off are skipped.
      if (g.UseMaechtEinzel() && g.MaechtEinzel() < largest) return false;
      if (g.UseMaechtSumme() && g.MaechtSumme() < total) return false;
      if (g.UseAnzahlEinzel() && g.AnzahlEinzel() < number) return false;
      return true;
    };
    size_t n = 0;
    // Only entries of the packet can end a span, so it never closes on a foreign layer. Thickness
    // and foreign totals grow with j, so the first failure ends the search. With a maximum of 5,
    // MaechtIncZw set, a permitted gap and packet layers at 0 to 2, 3 to 4 and 6 to 9, the totals
    // are 2, 4 and 9, and the span stops at 4.
    for (size_t j = 0; front + j < list.size(); ++j) {
      if (list[front + j]->MSchicht->PaketID != pid) continue;
      if (!check(j)) break;
      n = j;
    }
    // n is also 0 when the head itself failed, so it is checked again. The minimum is tested only
    // on the finished span, since a thin head may still grow into a valid packet.
    if (check(n) && paket->IsPaketMinMaechtOK(thickness(n))) {
      TSVQ_PaketRunState& state = paketStates_[pid];
      // Only accepted spans are numbered, from 1 at the top, and the number is set before the
      // entry moves to the output.
      head.MSchicht->StockNr = ++state.ActStockNr;
      out.push_back(std::move(list[front++]));
      for (size_t k = 0; k < n; ++k) SvqMergeInto(*out.back(), *list[front++], true);
    } else {
      // Only the head loses its packet. The search resumes at the very next entry, so a later
      // layer of the same packet can still start a valid span.
      head.MSchicht->PaketID = 0;
      out.push_back(std::move(list[front++]));
    }
  }
  list = std::move(out);

  // Structural levels: only the listed occurrences keep their packet.
  for (auto& e : list) {
    TSVO_QSSchicht& main = *e->MSchicht;
    if (main.PaketID == 0) continue;
    const TSClass_SVQ_Paket* p = query_.FindPaket(main.PaketID);
    if (!p) continue;
    const TSClass_IDList& levels = *p->PaketStockwerk()->StockwerkList();
    // An empty level list keeps all occurrences. Numbers were given before this filter, so a list
    // of 1 and 3 keeps the first and third occurrence and does not renumber them.
    if (levels.Count() > 0 && !levels.HasID(uint32_t(main.StockNr))) main.PaketID = 0;
  }
  // Entries that lost their packet may now lie next to unassigned ones, so runs are merged again.
  SvqMergeRuns(theSchichten, byPaket, true);

  const TSClass_TableStructure& ts = *layerTable.TableStructure();
  for (auto& e : list) {
    TSVO_QSSchicht& main = *e->MSchicht;
    if (main.PaketID == 0) continue;
    const TSClass_SVQ_Paket* p = query_.FindPaket(main.PaketID);
    if (!p || p->PaketResult()->ResultExpression().empty()) continue;
    TSVQ_PaketExpression pe;
    pe.LayerList = SvqIDs(*p->LayerList());
    pe.Expression = p->PaketResult()->ResultExpression();
    // The macro names were extracted once at the start of the run and are taken from its state;
    // the expressions are calculated last, when the merged details are complete.
    pe.ExprParams = paketStates_[main.PaketID].ExprParams;
    SVQ_CalcPaketExpression(main, ts, pe, location_);
  }
  return result;
}

// ---------------------------------------------------------------- sequences

TSVQ_ClassError TSVQ_PaketRun::CalcAbfolgeSchichten(uint16_t aAbfolgeID, TSClass_Table& layerTable, bool rangeCheck,
                                                    double von, double bis, bool autoRange,
                                                    TSVO_QSchichten& theSchichten) {
  const TSClass_SVQ_Operation* op = query_.FindProfileType(aAbfolgeID);
  if (!op) return TSVQ_ClassError::slqce_opid;
  // The temporary generalisation: the packets of the sequences.
  std::vector<uint16_t> folgen;
  if (op->OperationID0()) {
    const TS_Stavix* all = SVQ_DefinitionItems(query_, TSVQ_DefinitionList::Folgen);
    for (int i = 0; all && i < all->Count(); ++i) folgen.push_back(SVQ_ItemID(*all->ObjectAt(i)));
  } else {
    for (uint16_t id : SvqIDs(*op->IDs()))
      if (query_.FindFolge(id)) folgen.push_back(id);
  }
  GeneralSpec spec;
  // Collects the packets of the chosen sequences once each, so layers are assigned to packets no
  // sequence asks for only through none of these definitions.
  for (uint16_t id : folgen)
    if (const TSClass_SVQ_Folge* f = query_.FindFolge(id))
      for (uint16_t p : SvqIDs(*f->PaketList()))
        if (!SvqHas(spec.IDs, p)) spec.IDs.push_back(p);
  std::sort(spec.IDs.begin(), spec.IDs.end());

  const TSVQ_ClassError result = RunGeneral(spec, layerTable, rangeCheck, von, bis, autoRange, theSchichten);
  if (!SvqOK(result) || theSchichten.Count() == 0) return result;
  // Each call numbers the occurrences of a sequence from 1 again.
  for (uint16_t id : folgen) folgeStockNr_[id] = 0;

  const double gw = classification_.GW();
  TEntries& list = theSchichten.Schichten;
  TEntries out;
  size_t front = 0;
  // The span of a sequence at the head: its length, 0 when it does not match.
  auto match = [&](const TSClass_SVQ_Folge& f) -> size_t {
    const std::vector<uint16_t> elems = SvqIDs(*f.PaketList());
    size_t p = 0;
    for (size_t k = 0; k < elems.size(); ++k) {
      // The entries must suffice for all elements. A final 0 also needs an entry to look at, even
      // if it then takes none.
      if (front + p >= list.size()) return 0;
      if (elems[k] != 0) {
        if (list[front + p]->MSchicht->PaketID != elems[k]) return 0;
        ++p;
        continue;
      }
      // A 0 in the sequence is a placeholder for foreign packets and may stay empty when the next
      // element follows directly. Otherwise it takes entries until one has an id found in elems.
      // For the sequence 1, 0, 2 over packets 1, 5, 2 it takes the 5 and the span is 3. An
      // unassigned entry stops it too, because 0 is itself in elems.
      if (k + 1 < elems.size() && list[front + p]->MSchicht->PaketID == elems[k + 1]) continue;
      while (front + p < list.size() && !SvqHas(elems, list[front + p]->MSchicht->PaketID)) ++p;
    }
    if (p == 0) return 0;
    const TSClass_SVQ_FolgeDepth& depth = *f.FolgeDepth();
    const TSVQ_GrundWasser rule = f.FolgeGroundWater()->GroundWater();
    const double top = list[front]->MSchicht->HG, bottom = list[front + p - 1]->MSchicht->LG;
    // The window includes both ends. Depending on TiefenBereich it applies to the top of the span,
    // to its bottom, or to both.
    if (depth.TiefenCheck()) {
      auto inWindow = [&](double d) { return depth.TiefeMin() <= d && d <= depth.TiefeMax(); };
      switch (depth.TiefenBereich()) {
        case TSVQ_FolgenTiefe::qlf_begin:
          if (!inWindow(top)) return 0;
          break;
        case TSVQ_FolgenTiefe::qlf_end:
          if (!inWindow(bottom)) return 0;
          break;
        default:
          if (!inWindow(top) || !inWindow(bottom)) return 0;
          break;
      }
    }
    // Depths grow downwards, so above the water means a bottom no deeper than gw. With gw at 4, a
    // span of 1 to 4 passes qlw_oben, 4 to 9 passes qlw_unten, and both pass qlw_zwischen because
    // touching counts. Other rule values add no condition.
    if (rule == TSVQ_GrundWasser::qlw_oben && !(bottom <= gw)) return 0;
    if (rule == TSVQ_GrundWasser::qlw_unten && !(top >= gw)) return 0;
    if (rule == TSVQ_GrundWasser::qlw_zwischen && !(top <= gw && bottom >= gw)) return 0;
    return p;
  };
  while (front < list.size()) {
    // A sequence cannot begin at an entry without a packet.
    if (list[front]->MSchicht->PaketID == 0) {
      out.push_back(std::move(list[front++]));
      continue;
    }
    bool applied = false;
    // The first matching sequence in the order of folgen wins, even if a later one would cover
    // more entries.
    for (uint16_t id : folgen) {
      const TSClass_SVQ_Folge* f = query_.FindFolge(id);
      if (!f) throw EStavixError::CreateStr(u"ISECLFLGID");
      const size_t span = match(*f);
      if (span == 0) continue;
      TSVO_QSSchicht& head = *list[front]->MSchicht;
      head.FolgeID = id;
      head.StockNr = ++folgeStockNr_[id];
      out.push_back(std::move(list[front++]));
      // Only the depths are extended; the details of the absorbed packets are not moved. The head
      // keeps its own PaketID beside the new FolgeID.
      for (size_t k = 1; k < span; ++k) SvqMergeInto(*out.back(), *list[front++], false);
      applied = true;
      break;
    }
    // The entry stays single, and the next one gets its own chance to start a sequence.
    if (!applied) out.push_back(std::move(list[front++]));
  }
  list = std::move(out);

  for (auto& e : list) {
    TSVO_QSSchicht& main = *e->MSchicht;
    if (main.FolgeID == 0) continue;
    const TSClass_SVQ_Folge* f = query_.FindFolge(main.FolgeID);
    if (!f) continue;
    const TSClass_IDList& levels = *f->FolgeStockwerk()->StockwerkList();
    // As with the packets, an empty list keeps all occurrences and the numbers refer to the count
    // before filtering.
    if (levels.Count() > 0 && !levels.HasID(uint32_t(main.StockNr))) main.FolgeID = 0;
  }
  // Neighbours outside any sequence merge; sequences stay apart.
  TEntries merged;
  for (auto& e : list) {
    // SvqMergeRuns with FolgeID as key would also join two neighbouring occurrences of the same
    // sequence, so the merge is limited to entries with 0.
    if (!merged.empty() && merged.back()->MSchicht->FolgeID == 0 && e->MSchicht->FolgeID == 0)
      SvqMergeInto(*merged.back(), *e, false);
    else
      merged.push_back(std::move(e));
  }
  list = std::move(merged);
  return result;
}

// ---------------------------------------------------------------- geothermal values

TSVQ_ClassError TSVQ_PaketRun::CalcGeothermicSchichten(uint16_t aGeothermicID,
                                                       const TSVQ_FormelParams* geothermicValues,
                                                       const TSClass_LogLayerQueryGeothermic* geothermicOptions,
                                                       TSClass_Table& layerTable, TSClass_Record* layerRecord,
                                                       bool rangeCheck, double von, double bis, bool autoRange,
                                                       TSVO_QSchichten& theSchichten) {
  const TSClass_SVQ_Geothermic* geo = query_.FindGeothermic(aGeothermicID);
  // The basis must be a classification of this query, because its layers supply the formula
  // values.
  if (!geo || !query_.FindClassification(geo->BasisID())) return TSVQ_ClassError::slqce_opid;
  const TSVQ_ClassError r = classification_.CalcClassificationSchichten(geo->BasisID(), layerTable, layerRecord,
                                                                        rangeCheck, von, bis, autoRange, theSchichten);
  if (!SvqOK(r) || theSchichten.Count() == 0) return r;

  const bool sumText =
      geothermicOptions && geothermicOptions->GeothermicText() == TLayerQueryGeothermicText::lqgtv_sum;
  const bool hasGW = classification_.HasGW();
  const double gw = classification_.GW();
  TEntries pieces;
  for (auto& e : theSchichten.Schichten) {
    const TSVO_QSSchicht& main = *e->MSchicht;
    const TSClass_SVQ_Layer* layer = main.FirstTrueLayer(query_);
    auto piece = [&](double top, double bottom, const String& formula) {
      auto p = std::make_unique<TSVO_QMSchicht>();
      TSVO_QSSchicht& s = *p->MSchicht;
      s.HG = s.RangeHG = top;
      s.LG = s.RangeLG = bottom;
      // A main layer without a true layer still yields its piece, so the depth range stays
      // complete, but no value is calculated for it.
      if (layer) {
        bool error = true;
        s.GeothermicValue = layer->CalculateFormel(formula, geothermicValues, error);
        s.GeothermicValueError = error;
        s.GeothermicValueText = s.GeothermicValue;
        // The text shows the value times the thickness: 50 over 2 to 5 gives 150. GeothermicValue
        // itself stays per unit of depth, as the interval sums below need it.
        if (sumText && !error) s.GeothermicValueText = s.GeothermicValue * (s.RangeLG - s.RangeHG);
      }
      pieces.push_back(std::move(p));
    };
    if (hasGW) {
      // A level above the reference point (a negative depth) leaves no part
      // above the water: the range 0 to it is empty, not reversed.
      if (gw > 0 && SVQ_DepthRangesOverlap(main.RangeHG, main.RangeLG, 0, gw))
        piece(std::max(main.RangeHG, 0.0), std::min(main.RangeLG, gw), geo->ExpressionWithoutWater());
      // The upper bound 1000000 serves as an open end. With water at 4, a layer from 2 to 7
      // becomes 2 to 4 without water and 4 to 7 with water; with water at -1 it stays whole and
      // uses the formula with water.
      if (SVQ_DepthRangesOverlap(main.RangeHG, main.RangeLG, gw, 1000000))
        piece(std::max(main.RangeHG, gw), std::min(main.RangeLG, 1000000.0), geo->ExpressionWithWater());
    } else {
      piece(main.RangeHG, main.RangeLG, geo->ExpressionUnknownWater());
    }
  }
  theSchichten.Schichten = std::move(pieces);
  TEntries& list = theSchichten.Schichten;
  if (list.empty()) return r;
  // Relies on the pieces running from top to bottom, so the last one ends deepest. The depth is
  // copied because the list is emptied before its last use.
  const double deepest = list.back()->MSchicht->RangeLG;
  if (deepest == 0 || !geothermicOptions ||
      geothermicOptions->GeothermicDisplay() == TLayerQueryGeothermicDisplay::lqgtd_Layers)
    return r;

  // The run sums into intervals of its own; the options are only read.
  auto intervals = geothermicOptions->BuildIntervalls();
  if (intervals.empty()) return TSVQ_ClassError::slqce_params;
  const bool ignore = geothermicOptions->IgnoreUnknownLayers();
  for (auto& iv : intervals) {
    for (auto& e : list) {
      const TSVO_QSSchicht& s = *e->MSchicht;
      if (!SVQ_DepthRangesOverlap(s.RangeHG, s.RangeLG, iv->HG, iv->LG)) continue;
      // A value of 0 counts as unknown, just like a formula error.
      const bool bad = s.GeothermicValueError || s.GeothermicValue == 0;
      if (bad) {
        iv->HasErrors = true;
        // Without the ignore option one unknown piece spoils the interval, so its remaining pieces
        // are not summed. With it, the piece stays in the sums, and a 0 lowers the average by its
        // share of the thickness.
        if (!ignore) break;
      }
      // Only the overlap counts: a piece of 8 to 12 with value 50 adds 100 over a thickness of 2
      // to the interval 0 to 10.
      const double d = std::min(s.RangeLG, iv->LG) - std::max(s.RangeHG, iv->HG);
      iv->SummeEntzug += s.GeothermicValue * d;
      iv->SummeMaecht += d;
    }
  }
  list.clear();
  for (auto& iv : intervals) {
    // Intervals wholly below the deepest layer are left out, and the one reaching past it is cut
    // there.
    if (!SVQ_DepthRangesOverlap(iv->HG, iv->LG, 0, deepest)) continue;
    auto entry = std::make_unique<TSVO_QMSchicht>();
    TSVO_QSSchicht& s = *entry->MSchicht;
    s.HG = s.RangeHG = std::max(iv->HG, 0.0);
    s.LG = s.RangeLG = std::min(iv->LG, deepest);
    // Unless unknown layers are ignored, the summed thickness must fill the whole cut interval, so
    // a gap between layers leaves it without a value. The test for 0 protects the division.
    if ((!iv->HasErrors || ignore) && iv->SummeMaecht != 0 && (SvqSameValue(s.LG - s.HG, iv->SummeMaecht) || ignore)) {
      s.GeothermicValueError = false;
      // The average is weighted by thickness: 50 over 2 and 40 over 8 give 420 / 10 = 42.
      s.GeothermicValue = iv->SummeEntzug / iv->SummeMaecht;
      s.GeothermicValueText = sumText ? iv->SummeEntzug : s.GeothermicValue;
    }
    list.push_back(std::move(entry));
  }
  return r;
}

// ---------------------------------------------------------------- calculations

TSVQ_ClassError TSVQ_PaketRun::CalcCalculationSchichten(uint16_t aCalculationID, TSClass_Table& layerTable,
                                                        TSVO_QSchichten& theSchichten) {
  const TSClass_SVQ_Calculation* calc = query_.FindCalculation(aCalculationID);
  if (!calc) return TSVQ_ClassError::slqce_opid;
  // The meaning of this id depends on the calculation basis: it is used as a layer classification,
  // as the id compared in the packet summary, or as a geothermal definition.
  const uint16_t basis = calc->BasisID();
  // The summary entry over all result entries.
  auto summarise = [&](bool packets) {
    auto s = std::make_unique<TSVO_QMSchicht>();
    bool haveRecord = false;
    for (auto& e : theSchichten.Schichten) {
      auto detail = std::make_unique<TSVO_SLQExeResult>();
      if (packets)
        e->MSchicht->GetGeneralResult(detail->SLQExecuteResult);
      else
        e->MSchicht->GetExecuteResult(detail->SLQExecuteResult);
      // The first entry that matches the basis lends its record id to the summary; without a match
      // the summary keeps its initial one.
      if (!haveRecord && detail->SLQExecuteResult.MainID == basis) {
        haveRecord = true;
        s->MSchicht->RECID = e->MSchicht->RECID;
      }
      s->MSchicht->GenDetails.push_back(std::move(detail));
    }
    // The details already hold the results, so the source entries can go. An empty result stays
    // empty instead of becoming an entry without details.
    theSchichten.Schichten.clear();
    if (!s->MSchicht->GenDetails.empty()) {
      s->MSchicht->PaketID = basis;
      theSchichten.Schichten.push_back(std::move(s));
    }
  };
  TSVQ_ClassError r = TSVQ_ClassError::slqce_opid;
  switch (calc->CalculationBasis()) {
    case TSVQ_CalcBasis::qlc_layer: {
      classification_.UseTemporaryClassification({basis});
      try {
        r = classification_.CalcClassificationSchichten(0, layerTable, nullptr, false, 0, 0, true, theSchichten);
      } catch (...) {
        classification_.DropTemporaryClassification();
        throw;
      }
      classification_.DropTemporaryClassification();
      if (!SvqOK(r)) return r;
      summarise(false);
      break;
    }
    case TSVQ_CalcBasis::qlc_paket:
      // Calculations cover the whole table, so no depth range is checked.
      r = CalcGeneralSchichten(calc->GeneralID(), layerTable, false, 0, 0, true, theSchichten);
      if (!SvqOK(r)) return r;
      summarise(true);
      break;
    case TSVQ_CalcBasis::qlc_geothermic: {
      auto options = TS_Stavix::CreateRoot<TSClass_LogLayerQueryGeothermic>();
      // The options live only for this call and ask for a single log value down to 100, passing
      // over unknown layers.
      options->SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_SingleLog);
      options->SetEndDepth(100);
      options->SetIgnoreUnknownLayers(true);
      r = CalcGeothermicSchichten(basis, nullptr, options.get(), layerTable, nullptr, false, 0, 0, true,
                                  theSchichten);
      if (theSchichten.Count() > 0) {
        TSVO_QSSchicht& first = *theSchichten[0].MSchicht;
        // The value is copied to the expression fields, where the other two bases leave their
        // result too. This branch returns directly, so the calculation's own expression is not
        // evaluated for it.
        first.PaketExprValue = first.GeothermicValue;
        first.PaketExprError = first.GeothermicValueError;
      }
      return r;
    }
    default:
      return TSVQ_ClassError::slqce_opid;
  }
  if (theSchichten.Count() > 0 && !calc->Expression().empty()) {
    TSVQ_PaketExpression pe;
    // Only details of the basis enter the expression, although the summary entry holds those of
    // all result entries.
    pe.LayerList = {basis};
    pe.Expression = calc->Expression();
    pe.ExprParams = SvqMacroNames(pe.Expression);
    SVQ_CalcPaketExpression(*theSchichten[0].MSchicht, *layerTable.TableStructure(), pe, location_);
  }
  return r;
}

}  // namespace stavix
