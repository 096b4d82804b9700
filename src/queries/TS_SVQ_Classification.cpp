/*
 * Works out which layer classifications hold for the collected layers of a location and what their
 * result expressions yield. PrepareClassification has to run first, as it fixes the groundwater
 * level, the ids to evaluate and the parameter names. Layers are then collected as main entries
 * with their sub-layers, and for each layer the parameters are resolved once and put into the
 * conditions as constants or literal tokens. The sub-layer rules come last, because they read the
 * matches of the sub-layers and may take back a match of the main layer.
 */
#include "queries/TS_SVQ_Classification.h"

#include <algorithm>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "dictionaries/StavixTreeSep3.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {

namespace {

constexpr const char16_t* kSvqRunTrue = u"(1=1)";
constexpr const char16_t* kSvqRunFalse = u"(1=0)";
constexpr const char16_t* kSvqRunNumericNull = u"NumericNULL";

// A range T1..B1 and a request T2..B2 overlap when the request is not
// empty and one holds the other's top, bottom or whole.
bool SvqRunOverlaps(double t1, double b1, double t2, double b2) {
  // Ranges that only touch do not overlap: 1..2 against a request of 2..5 fails all three tests,
  // while 1..3 passes the second one because 2 < 3 and 3 <= 5.
  if (t2 == b2) return false;
  return (t2 <= t1 && t1 < b2) || (t2 < b1 && b1 <= b2) || (t1 <= t2 && b1 >= b2);
}

// A number with "," or "." as decimal separator.
bool SvqRunReadNumber(const String& text, double& value) {
  bool ok = false;
  // "1,5" is read as "1.5". The value is only meaningful when the function returns true, and the
  // callers here test that first.
  value = Ext_Str::TextToFloatCheck(Ext_Str::ReplaceAll(Ext_Str::Trim(text), u",", u"."), ok);
  return ok;
}

// The first square-bracket part of a parameter, nesting counted; empty when none.
String SvqRunBracketPart(const String& param) {
  const size_t open = param.find(u'[');
  if (open == String::npos) return String();
  // For "A[B[1]]" the depth goes 1, 2, 1, 0 and the result is "B[1]". Stopping at the first
  // closing bracket would cut it to "B[1".
  int depth = 0;
  for (size_t i = open; i < param.size(); ++i) {
    if (param[i] == u'[') ++depth;
    if (param[i] == u']' && --depth == 0) return param.substr(open + 1, i - open - 1);
  }
  // A bracket that is not closed yields the whole rest of the text.
  return param.substr(open + 1);
}

// The value of a numeric parameter with a "NULL" option: the comparison
// after "NULL" applied to the value, or true for an empty value.
String SvqRunNullOption(const String& option, const String& valueText) {
  const size_t cut = valueText.find(u"NULL");
  // The text carries the value in front of the word "NULL". Without that word, or with nothing
  // before it, the value counts as empty and the option holds.
  const String value = cut == String::npos ? String() : Ext_Str::TrimRight(valueText.substr(0, cut));
  if (value.empty()) return kSvqRunTrue;
  // Needs an option of at least four characters; PrepareParams calls this only after checking that
  // it starts with "NULL".
  const String rest = option.substr(4);
  // The two-character operators are tried first. With ">" in front, ">=2" would be taken as ">"
  // and leave "=2" as the number. Example: option "NULL>=2" and value "2,5" compare 2.5 >= 2 and
  // give (1=1).
  for (const char16_t* op : {u">=", u"<=", u"<>", u"<", u">", u"="}) {
    const String o(op);
    if (rest.compare(0, o.size(), o) != 0) continue;
    double a = 0, b = 0;
    // A value or limit that is no number makes the option false instead of raising a syntax error.
    if (!SvqRunReadNumber(value, a) || !SvqRunReadNumber(rest.substr(o.size()), b)) return kSvqRunFalse;
    const bool holds = o == u">=" ? a >= b : o == u"<=" ? a <= b : o == u"<>" ? a != b
                     : o == u"<"  ? a < b  : o == u">"  ? a > b  : a == b;
    return holds ? kSvqRunTrue : kSvqRunFalse;
  }
  return kSvqRunFalse;
}

// The names that refer to a layer's top and bottom: entries 0 to 2 top,
// 3 to 5 bottom, 6 (thickness) both. The variables are those of the
// location's own definitions (a database's may differ from the system's),
// the same that resolve the parameters.
std::vector<std::vector<String>> SvqRunDepthReferenceNames(const TSClass_ObjectTypeDefinitions* defs,
                                                           const String& objectType) {
  std::vector<std::vector<String>> names(7);
  auto vars = [&](int32_t value, std::vector<String>& list) {
    // Without definitions the variable lists stay empty, and only the fixed names DEPTHFROM and
    // DEPTHTO are recognised.
    if (defs) defs->AddObjectTypeVarsToList(objectType, 1, value, list);
  };
  vars(15, names[0]);
  vars(17, names[1]);
  names[2] = {u"DEPTHFROM"};
  vars(16, names[3]);
  vars(18, names[4]);
  names[5] = {u"DEPTHTO"};
  vars(2, names[6]);
  return names;
}

bool SvqRunRefersTo(const String& expression, const std::vector<String>& names) {
  for (const String& n : names)
    if (!n.empty() && Ext_Str::ContainsText(n, expression)) return true;
  return false;
}

}  // namespace

// Query and location are kept as references, so both must outlive the run.
TSVQ_ClassificationRun::TSVQ_ClassificationRun(const TSClass_SVQ_LayerQuery& query, TSClass_StavixObject& location)
    : query_(query), location_(location) {}

// std::unique drops only neighbouring duplicates, hence the sort before it: 7, 3, 7 becomes 3, 7.
// An empty list still counts as a temporary classification, since the optional is set, and the run
// then evaluates it instead of a stored one.
void TSVQ_ClassificationRun::UseTemporaryClassification(std::vector<uint16_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  tempIDs_ = std::move(ids);
}

bool TSVQ_ClassificationRun::HasClassification(uint16_t aClassID) const {
  return tempIDs_.has_value() || query_.FindClassification(aClassID) != nullptr;
}

void TSVQ_ClassificationRun::GiveGroundWater(bool known, double level) {
  // Stays set for the life of the run, so later PrepareClassification calls keep this level even
  // when it was given as unknown.
  gwGiven_ = true;
  hasGW_ = known;
  gw_ = known ? level : 0;
}

// The state is filled while parameters are resolved, so it describes the layer evaluated last; a
// clause not met so far gives nullptr.
const TSVQ_ClauselRunState* TSVQ_ClassificationRun::ClauselState(const TSClass_SVQ_Clausel& clausel) const {
  auto it = clauselStates_.find(&clausel);
  return it == clauselStates_.end() ? nullptr : &it->second;
}

// The pointer is valid until the next PrepareClassification, which clears these states.
const TSVQ_LayerRunState* TSVQ_ClassificationRun::LayerState(const TSClass_SVQ_Layer& layer) const {
  auto it = layerStates_.find(&layer);
  return it == layerStates_.end() ? nullptr : &it->second;
}

// Checks the request, prepares the run, collects the layers and evaluates them. Nothing here
// clears theSchichten, so entries the caller left in it are evaluated along with the new ones.
TSVQ_ClassError TSVQ_ClassificationRun::CalcClassificationSchichten(uint16_t aClassID, TSClass_Table& layerTable,
                                                                    TSClass_Record* layerRecord, bool rangeCheck,
                                                                    double von, double bis, bool autoRange,
                                                                    TSVO_QSchichten& theSchichten) {
  if (!HasClassification(aClassID)) return TSVQ_ClassError::slqce_opid;
  if (!SameText(query_.ObjectTypeDesc(), location_.ObjectDescriptor())) return TSVQ_ClassError::slqce_loctype;
  TSClass_TableStructure* ts = layerTable.TableStructure();
  // Must come before the evaluation below, which relies on the ids and parameter names set here.
  PrepareClassification(aClassID, ts->Description()->Tab_Desc());

  const TSClass_TableDescription* desc = ts->Description();
  const bool depthNumb = desc->IsDepthNumb();
  const bool nullBased = desc->IsNullBased();
  const int cntFld = depthNumb ? ts->GetDepthLayerCntFld() : -1;
  const int fromFld = ts->GetDepthFromFldNr(), toFld = ts->GetDepthToFldNr();
  std::vector<TSClass_Record*> mains;
  for (int i = 0; i < layerTable.RecordCount(); ++i) {
    TSClass_Record* r = layerTable.GetRecord(i);
    // In a depth-numbered table a count of 0 marks a main layer; other values belong to
    // sub-layers, which AddSchichtToQSchichten attaches to their main layer. In other tables each
    // record is a main layer.
    if (r && (!depthNumb || r->GetValueInt(cntFld) == 0)) mains.push_back(r);
  }
  // Without main layers the run succeeds with nothing added, even when a single record was passed
  // in.
  if (mains.empty()) return TSVQ_ClassError::slqce_OK;

  if (rangeCheck) {
    // Each range check starts with the bottom left by the main layer before it as its top, so the
    // records have to be visited in table order. Of a layer 1..4 and a request 2..3, the clipped
    // range 2..3 is stored.
    double previousBottom = 0;
    for (size_t k = 0; k < mains.size(); ++k) {
      TSClass_Record& r = *mains[k];
      const int position = int(k);  // main layers are counted in table order
      double hg = previousBottom, lg = 0;
      if (location_.LAYERS_CheckRecordRange(layerTable, r, position, nullBased, depthNumb, fromFld, toFld, hg, lg)) {
        if (autoRange)
          AddSchichtToQSchichten(layerTable, r, hg, lg, true, theSchichten);
        else if (SvqRunOverlaps(hg, lg, von, bis))
          AddSchichtToQSchichten(layerTable, r, std::max(hg, von), std::min(lg, bis), true, theSchichten);
      }
      previousBottom = lg;
    }
  } else if (layerRecord) {
    // A single record is used only without the range check. It may be a sub-layer, in which case
    // its entry is flagged as such.
    AddSchichtToQSchichten(layerTable, *layerRecord, 0, 0, false, theSchichten);
  } else {
    for (TSClass_Record* r : mains) AddSchichtToQSchichten(layerTable, *r, 0, 0, false, theSchichten);
  }
  return CalcClassificationForSchichten(aClassID, *ts, theSchichten) ? TSVQ_ClassError::slqce_OK
                                                                      : TSVQ_ClassError::slqce_calc;
}

// Sets up what stays the same for all layers of the run. It has to be repeated whenever the
// classification changes, because the ids, parameter names and depth flags are replaced as a
// whole.
void TSVQ_ClassificationRun::PrepareClassification(uint16_t aClassID, const String& tabDesc) {
  if (!gwGiven_) {
    String gwTable = tabDesc;
    // A VOZE query takes the level from the special table name as soon as the location has content
    // in GISGW; otherwise the layer table's own descriptor is used.
    if (query_.QueryVOZE() && !location_.GENDATA_GetFieldContent(u"GISGW").empty()) gwTable = u"$GISGW$";
    hasGW_ = false;
    gw_ = 0;
    hasGW_ = location_.GWATER_GetHighestValue(gwTable, gw_);
  }
  // Has to happen before a layer is evaluated, since ClauselTrue works on the search lists of the
  // clauses.
  query_.EnsureClauselsPrepared();
  paramNames_.clear();
  // Temporary ids take precedence, and aClassID plays no part in the choice of layers and
  // parameters then.
  if (tempIDs_) {
    classLayers_ = SVQ_CreateClassLayerList(query_, *tempIDs_);
    query_.AddLayerParamsToList(classLayers_, paramNames_, false);
  } else {
    classLayers_ = SVQ_CreateClassLayerList(query_, aClassID);
    query_.AddClassificationParamsToList(aClassID, paramNames_, false);
  }
  // The depth references of the result expressions.
  layerStates_.clear();
  const auto names = SvqRunDepthReferenceNames(location_.ObjectTypeDefinitions(), query_.ObjectTypeDesc());
  for (uint16_t id : classLayers_) {
    const TSClass_SVQ_Layer* layer = query_.FindLayer(id);
    if (!layer) continue;
    // The state is created even for a layer without a result expression, so LayerState finds it
    // with its flags at their defaults.
    TSVQ_LayerRunState& state = layerStates_[layer];
    const String expression = layer->LayerResult()->ResultExpression();
    if (expression.empty()) continue;
    // The thickness names set both flags, because a thickness depends on top and bottom alike.
    state.ExprHasDepthF = SvqRunRefersTo(expression, names[0]) || SvqRunRefersTo(expression, names[1]) ||
                          SvqRunRefersTo(expression, names[2]) || SvqRunRefersTo(expression, names[6]);
    state.ExprHasDepthT = SvqRunRefersTo(expression, names[3]) || SvqRunRefersTo(expression, names[4]) ||
                          SvqRunRefersTo(expression, names[5]) || SvqRunRefersTo(expression, names[6]);
  }
}

// Appends one entry for a record and, for a main layer of a depth-numbered table, all its
// sub-layers. HG and LG keep the layer's own depths, while RangeHG and RangeLG hold the part that
// was asked for.
void TSVQ_ClassificationRun::AddSchichtToQSchichten(TSClass_Table& layerTable, TSClass_Record& theDS, double rangeHG,
                                                    double rangeLG, bool hasRange,
                                                    TSVO_QSchichten& theSchichten) const {
  TSVO_QMSchicht& entry = theSchichten.Add();
  TSVO_QSSchicht& main = *entry.MSchicht;
  main.PLayerRecord = &theDS;
  main.RECID = theDS.RecordID;
  location_.LAYERS_GetLayerBegEnd(layerTable, theDS, main.HG, main.LG, main.HGTCalc, main.LGTCalc);
  main.RangeHG = hasRange ? rangeHG : main.HG;
  main.RangeLG = hasRange ? rangeLG : main.LG;
  main.IsSub = false;

  const TSClass_TableStructure* ts = layerTable.TableStructure();
  if (!ts->Description()->IsDepthNumb()) return;
  const int idFld = ts->GetDepthLayerIDFld(), cntFld = ts->GetDepthLayerCntFld();
  // A record that is itself a sub-layer stands alone in its entry; no siblings are gathered for
  // it.
  if (theDS.GetValueInt(cntFld) != 0) {
    main.IsSub = true;
    return;
  }
  const int fromFld = ts->GetDepthFromFldNr(), toFld = ts->GetDepthToFldNr();
  const int32_t layerID = theDS.GetValueInt(idFld);
  const double argHG = hasRange ? rangeHG : 0, argLG = hasRange ? rangeLG : 0;
  for (int i = 0; i < layerTable.RecordCount(); ++i) {
    TSClass_Record* r = layerTable.GetRecord(i);
    // Sub-layers share the layer id of their main layer and differ from it by a count other than
    // 0.
    if (!r || r->GetValueInt(idFld) != layerID || r->GetValueInt(cntFld) == 0) continue;
    auto sub = std::make_unique<TSVO_QSSchicht>();
    sub->PLayerRecord = r;
    sub->RECID = r->RecordID;
    // An empty depth is taken from the main layer and flagged as derived. In a main layer 1..5, a
    // sub-layer with no top and a bottom of 3 becomes 1..3 with HGTCalc set. The flag later keeps
    // result expressions from using the borrowed depth.
    sub->HGTCalc = r->GetValueEmpty(fromFld);
    sub->HG = sub->HGTCalc ? main.HG : r->GetValueReal(fromFld);
    sub->LGTCalc = r->GetValueEmpty(toFld);
    sub->LG = sub->LGTCalc ? main.LG : r->GetValueReal(toFld);
    // With a range the sub-layer is clipped to it: 1..3 within a range 2..4 gives 2..3.
    sub->RangeHG = std::max(sub->HG, argHG);
    sub->RangeLG = std::min(sub->LG, argLG);
    sub->IsSub = true;
    entry.SubSchichten.push_back(std::move(sub));
  }
}

bool TSVQ_ClassificationRun::CalcClassificationForSchichten(uint16_t aClassID,
                                                            const TSClass_TableStructure& tabStructure,
                                                            TSVO_QSchichten& theSchichten) {
  // Progress of several layers goes to the progress interface, which shows
  // nothing in this service.
  bool result = true;
  for (int i = 0; i < theSchichten.Count(); ++i) {
    TSVO_QMSchicht& entry = theSchichten[i];
    // A failure is remembered but does not stop the loop, so the remaining layers are still
    // classified.
    if (!CalcClassificationForQSSchicht(aClassID, tabStructure, *entry.MSchicht)) result = false;
    for (auto& sub : entry.SubSchichten)
      if (!CalcClassificationForQSSchicht(aClassID, tabStructure, *sub)) result = false;
  }
  // Needs the finished matches of all sub-layers, so it cannot move into the loop above.
  ApplySubLayerRules(aClassID, theSchichten);
  return result;
}

// Works in two passes that must keep their order. The first checks main-layer matches against the
// matches of their sub-layers; the second removes matches of ids that were evaluated only to make
// that check possible. Clearing first would take away what the rules look for.
void TSVQ_ClassificationRun::ApplySubLayerRules(uint16_t aClassID, TSVO_QSchichten& theSchichten) const {
  for (int i = 0; i < theSchichten.Count(); ++i) {
    TSVO_QMSchicht& entry = theSchichten[i];
    if (entry.MSchicht->IsSub) continue;
    const bool hasSubs = !entry.SubSchichten.empty();
    for (auto& single : entry.MSchicht->CalcLay.CalculatedLayers) {
      if (!single->LayerTrue) continue;
      const TSClass_SVQ_Layer* d = query_.FindLayer(single->LayerID);
      if (!d) continue;
      const TSClass_SVQ_LayerSearch& search = *d->LayerSearch();
      // Classifications for sub-layers only, or indifferent to sub-layers, have nothing to check.
      if (search.LayerSearch() == TSVQ_LayerSearch::qls_subonly || search.LayerSub() == TSVQ_LayerSub::qsu_egal)
        continue;
      bool holds = true;
      const TSVQ_LayerSub rule = search.LayerSub();
      if (rule == TSVQ_LayerSub::qsu_ohne && hasSubs) holds = false;
      if (rule == TSVQ_LayerSub::qsu_must && !hasSubs) holds = false;
      if (holds && (rule == TSVQ_LayerSub::qsu_can || rule == TSVQ_LayerSub::qsu_must)) {
        const TSClass_IDList& must = *search.LayerSubMust();
        if (must.Count() > 0) {
          bool found = false;
          // It is enough that one sub-layer has a true id from the must list; the ids need not all
          // occur.
          for (const auto& sub : entry.SubSchichten) found = found || sub->IsOneTrueLayerIDInList(must);
          holds = found;
        }
        const TSClass_IDList& oe = *search.LayerSubOEDef();
        if (holds && oe.Count() > 0) {
          // Unlike the must list, this has to hold for all sub-layers: a single one that breaks
          // the rule is enough to withdraw the match.
          for (const auto& sub : entry.SubSchichten) {
            if (search.LayerSubOE() == TSVQ_LayerSubOnlyExcl::qsu_only && !sub->AllTrueLayerIDsInList(oe)) holds = false;
            if (search.LayerSubOE() == TSVQ_LayerSubOnlyExcl::qsu_excl && sub->IsOneTrueLayerIDInList(oe)) holds = false;
          }
        }
      }
      // Only the flag is taken back. An expression value already calculated stays in the entry, so
      // readers have to look at LayerTrue first.
      if (!holds) single->LayerTrue = false;
    }
  }
  // Classifications evaluated only for the sub-layer rules do not count.
  std::vector<uint16_t> own;
  if (tempIDs_) {
    own = *tempIDs_;
  } else {
    const TSClass_SVQ_Operation* op = query_.FindClassification(aClassID);
    // Here the evaluated ids all count as results, and no match is cleared.
    if (!op || op->OperationID0()) return;
    for (int i = 0; i < op->IDs()->Count(); ++i) own.push_back(uint16_t(op->IDs()->GetID(i)));
  }
  auto clear = [&](TSVO_QSSchicht& qs) {
    // The entries remain in the list with LayerTrue off, so the list keeps one entry per evaluated
    // classification.
    for (auto& single : qs.CalcLay.CalculatedLayers)
      if (single->LayerTrue && std::find(own.begin(), own.end(), single->LayerID) == own.end())
        single->LayerTrue = false;
  };
  for (int i = 0; i < theSchichten.Count(); ++i) {
    clear(*theSchichten[i].MSchicht);
    for (auto& sub : theSchichten[i].SubSchichten) clear(*sub);
  }
}

String TSVQ_ClassificationRun::Substitute(const String& text, const std::vector<Param>& params) const {
  // A literal token written into the text itself is broken up, so that it
  // stays a syntax error instead of standing for a layer value.
  String r = Ext_Str::ReplaceAll(text, String(1, kFormulaLiteralStart), String(2, kFormulaLiteralStart));
  // Must follow the doubling above, which would otherwise break up the tokens inserted here.
  // Parameters without a value keep their name in the text.
  for (const Param& p : params)
    if (p.HasValue) r = Ext_Str::ReplaceAllText(r, p.Name, p.Value);
  return r;
}

// Resolves the parameters for one layer in two steps. Plain parameters get their text at once;
// clauses are first gathered by field and then evaluated, so that clauses on the same field can
// share one parsed tree.
void TSVQ_ClassificationRun::PrepareParams(uint16_t aClassID, const TSClass_TableStructure& tabStructure,
                                           TSVO_QSSchicht& qs, std::vector<Param>& params,
                                           TFormulaLiterals& literals, bool& syntaxError) {
  (void)aClassID;
  params.clear();
  literals.clear();
  syntaxError = false;
  if (paramNames_.empty()) return;
  // Set in advance, so that each early return below reports an error; only the last line of the
  // method takes it back.
  syntaxError = true;
  for (const String& name : paramNames_) params.push_back({name, String(), false});

  TLTO_CalculatedLocTypeVars vars;
  vars.SetLAYERInfo(qs.HG, qs.LG, location_.GENDATA_GetElevation(), 1.0, 4);
  TSVQ_FieldSortedClausels sorted;
  auto* structure = const_cast<TSClass_TableStructure*>(&tabStructure);
  for (size_t i = 0; i < params.size(); ++i) {
    Param& p = params[i];
    if (SVQ_IsClauselID(p.Name)) {
      const int32_t id = SVQ_GetClauselID(p.Name);
      if (id < 0) return;
      // Clause id 0 stands for a condition that holds for any layer, and it is recorded among the
      // true clauses as well.
      if (id == 0) {
        p.Value = kSvqRunTrue;
        p.HasValue = true;
        qs.CalcLay.TrueClausels.push_back(0);
        continue;
      }
      const TSClass_SVQ_Clausel* clausel = query_.FindClausel(id);
      if (!clausel) return;
      const int fieldNr = tabStructure.FieldDefs()->FindFieldIndex(clausel->ClauselField());
      if (fieldNr < 0) return;
      // The sorted list refers to this state while further clauses are added. A std::map does not
      // move its elements on insertion, so the reference stays valid; a vector could not replace
      // it here.
      TSVQ_ClauselRunState& state = clauselStates_[clausel];
      state.FieldNr = fieldNr;
      state.FieldDict = tabStructure.FieldDefs()->GetFieldDictionaryDesc(fieldNr);
      state.ParamIdx = int32_t(i);
      sorted.Add(*clausel, state);
      continue;
    }
    TStavixFieldType kind = TStavixFieldType::stavft_Text;
    const String valueText = location_.TRANSLATE_RecordDataExtendedSpezVar(p.Name, qs.PLayerRecord, structure, &vars,
                                                                           kind, String(), 0, 0);
    const int k = int(kind);
    // Kinds 1 to 3 are treated as numbers. Their "NULL" option is decided here and enters the
    // condition as a finished true or false.
    if (k >= 1 && k <= 3) {
      const String option = SvqRunBracketPart(p.Name);
      if (option.compare(0, 4, u"NULL") == 0) {
        p.Value = SvqRunNullOption(option, valueText);
      } else if (Ext_Str::Trim(valueText).empty()) {
        // This marker makes the caller skip the condition: the layer does not match, but that is
        // no error.
        p.Value = kSvqRunNumericNull;
      } else {
        // The value enters the condition as one number operand.
        p.Value = LiteralToken(literals.size());
        literals.push_back({valueText, false});
      }
    } else {
      String text = valueText;
      // Year-first digits make text order equal to date order: 20191231 sorts before 20200101.
      if (k == 4) text = Ext_Str::ReformatDateText(valueText, u"yyyymmdd");
      if (k == 5) text = Ext_Str::FormatDMYDateTimeText(valueText, u"yyyymmddhhmmss");
      // The value enters the condition as one text operand, whatever it holds.
      p.Value = LiteralToken(literals.size());
      literals.push_back({text, true});
    }
    p.HasValue = true;
  }

  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  int32_t previous = -1;
  for (int i = 0; i < sorted.Count(); ++i) {
    const TSVQ_FieldSortedClausel& entry = *sorted.At(i);
    // Relies on entries arriving in ascending field number. For fields 3, 3, 5 the tree is built
    // for the first and third entry, and the second reuses it. Starting from -1 makes the first
    // entry build one.
    const bool rebuild = entry.State->FieldNr > previous;
    previous = entry.State->FieldNr;
    const String content = qs.PLayerRecord ? qs.PLayerRecord->GetValue(entry.State->FieldNr) : String();
    const bool holds = entry.Clausel->ClauselTrue(*tree, entry.State->FieldDict, content, rebuild);
    Param& p = params[size_t(entry.State->ParamIdx)];
    p.Value = holds ? kSvqRunTrue : kSvqRunFalse;
    p.HasValue = true;
    if (holds) qs.CalcLay.TrueClausels.push_back(entry.Clausel->ClauselID());
  }
  syntaxError = false;
}

// Evaluates all classifications for one layer, with one parameter resolution shared between them.
// Each known classification gets an entry, including those skipped below, so a missing match shows
// as LayerTrue off and not as a gap.
bool TSVQ_ClassificationRun::CalcClassificationForQSSchicht(uint16_t aClassID,
                                                            const TSClass_TableStructure& tabStructure,
                                                            TSVO_QSSchicht& qs) {
  std::vector<Param> params;
  TFormulaLiterals literals;
  bool syntaxError = false;
  PrepareParams(aClassID, tabStructure, qs, params, literals, syntaxError);
  bool result = !syntaxError;
  for (uint16_t id : classLayers_) {
    const TSClass_SVQ_Layer* d = query_.FindLayer(id);
    if (!d) continue;
    TSVQ_CalculatedSingleLayer& single = qs.CalcLay.Add();
    single.LayerID = id;
    single.LayerErr = syntaxError;
    single.LayerTrue = false;

    const TSVQ_LayerSearch search = d->LayerSearch()->LayerSearch();
    if (search == TSVQ_LayerSearch::qls_subonly && !qs.IsSub) continue;
    if (search == TSVQ_LayerSearch::qls_mainonly && qs.IsSub) continue;
    const TSVQ_GrundWasser gw = d->LayerGroundWater()->GroundWater();
    if (gw != TSVQ_GrundWasser::qlw_egal) {
      // With an unknown level, a classification that asks for a position relative to groundwater
      // cannot match.
      if (!hasGW_) continue;
      // Depths grow downwards. With a level at 5, a layer 2..5 lies above and 5..8 below, while
      // 4..6 crosses the level and fits neither.
      if (gw == TSVQ_GrundWasser::qlw_oben && !(qs.LG <= gw_)) continue;
      if ((gw == TSVQ_GrundWasser::qlw_unten || gw == TSVQ_GrundWasser::qlw_zwischen) && !(qs.HG >= gw_)) continue;
    }
    if (d->LayerDef().empty()) continue;

    const String condition = Substitute(d->LayerDef(), params);
    if (condition.find(kSvqRunNumericNull) != String::npos) {
      result = true;
      continue;
    }
    // The evaluator reports a broken condition by throwing. Catching it per classification lets
    // the next ones still be evaluated.
    try {
      single.LayerTrue = CalcFormulaCondition(condition, literals);
      single.LayerErr = false;
      result = true;
    } catch (const std::exception&) {
      single.LayerErr = true;
      result = false;
      continue;
    }
    if (!single.LayerTrue) continue;
    const String expression = d->LayerResult()->ResultExpression();
    if (expression.empty()) continue;
    if (qs.IsSub) {
      const TSVQ_LayerRunState* state = LayerState(*d);
      // The match stands, but no value is calculated when the expression needs a depth that was
      // only borrowed from the main layer.
      if (state && ((qs.HGTCalc && state->ExprHasDepthF) || (qs.LGTCalc && state->ExprHasDepthT))) continue;
    }
    double value = 0;
    bool ok = false;
    try {
      ok = CalcFormulaValue(Substitute(expression, params), value, literals);
    } catch (const std::exception&) {
      ok = false;
    }
    // A failed expression gives 0 with ExprErr set. It neither undoes the match nor affects the
    // return value.
    single.ExprValue = ok ? value : 0;
    single.ExprErr = !ok;
  }
  return result;
}

}  // namespace stavix
