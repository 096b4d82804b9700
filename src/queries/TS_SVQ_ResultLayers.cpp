/*
 * Turns a result layer of a query run into a summary or a sign with parameter values, and moves
 * merged details and whole entries between lists. The result getters reset their output before
 * filling it; the methods that add to GenDetails store such summaries, whose Unique flags later
 * decide whether a packet or sequence is itself unique. The sign methods clear the sign, add
 * styles from the definitions or the legend, and set the share codes last, because these depend on
 * the final number of signs. GetClassSign also writes into the layer record.
 */
#include "queries/TS_SVQ_ResultLayers.h"

#include "core/Ext_Str.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_TableStructure.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_Paket.h"

namespace stavix {

namespace {

// Gives null when the list has no item with this id, so a result may outlive its definition;
// callers must test the pointer.
template <class T>
T* FindDefinition(const TS_Stavix& query, TSVQ_DefinitionList list, uint32_t id) {
  TS_Stavix* item = SVQ_FindItemByID(SVQ_DefinitionItems(query, list), id);
  return item ? item->As<T>() : nullptr;
}

// An empty list counts as unique, since no detail speaks against it.
bool DetailsAllUnique(const std::vector<std::unique_ptr<TSVO_SLQExeResult>>& details) {
  for (const auto& d : details)
    if (!d->SLQExecuteResult.Unique) return false;
  return true;
}

void AddSignStyle(const TS_Stavix* sign, TLayerSign& resultSign) {
  const TSVQ_SignStyle style = SVQ_ReadGraphicSign(sign);
  TSVO_QSSchicht::AddOneStyle(style.SignNr, style.SignColor, style.BackColor, resultSign);
}

// Appends a part to a "; "-separated record value.
void AppendResultPart(TSClass_Record& record, int fieldIndex, const String& part) {
  const String old = record.GetValue(fieldIndex);
  record.SetValue(fieldIndex, old.empty() ? part : old + u"; " + part);
}

}  // namespace

// The one instance is built on the first call and handed out by reference, so a callback
// registered through it is seen by later callers.
TSVQ_ResultServices& SVQ_ResultServices() {
  static TSVQ_ResultServices services;
  return services;
}

// ---------------------------------------------------------------- result layer

bool TSVO_QSSchicht::IsOneTrueLayerIDInList(const TSClass_IDList& layerIDs) const {
  for (const auto& single : CalcLay.CalculatedLayers)
    if (single->LayerTrue && layerIDs.HasID(single->LayerID)) return true;
  return false;
}

bool TSVO_QSSchicht::AllTrueLayerIDsInList(const TSClass_IDList& layerIDs) const {
  bool anyTrue = false;
  for (const auto& single : CalcLay.CalculatedLayers) {
    if (!single->LayerTrue) continue;
    anyTrue = true;
    if (!layerIDs.HasID(single->LayerID)) return false;
  }
  // Without this flag a layer with no true result would pass, because nothing in it could fail the
  // list test.
  return anyTrue;
}

TSClass_SVQ_Layer* TSVO_QSSchicht::FirstTrueLayer(const TS_Stavix& query) const {
  // The search ends at the first true result even if its definition is missing; a later true
  // result isn't tried, so the id matches MainID in GetExecuteResult.
  for (const auto& single : CalcLay.CalculatedLayers)
    if (single->LayerTrue) return FindDefinition<TSClass_SVQ_Layer>(query, TSVQ_DefinitionList::Layers, single->LayerID);
  return nullptr;
}

void TSVO_QSSchicht::GetExecuteResult(TSVO_SLQExecuteResult& result) const {
  // The reset matters when no result is true: MainID then stays 0, ExprError stays true and Unique
  // stays true, while record and depths are still filled.
  result = TSVO_SLQExecuteResult();
  result.PLayerRecord = PLayerRecord;
  result.SHG = HG;
  result.SLG = LG;
  for (const auto& single : CalcLay.CalculatedLayers)
    if (single->LayerTrue) {
      result.MainID = single->LayerID;
      // With true results 3 and 7 in that order, MainID is 3 with the value of 3, and Unique is
      // false.
      result.Unique = CalcLay.TrueCount() == 1;
      result.ExprValue = single->ExprValue;
      result.ExprError = single->ExprErr;
      return;
    }
}

void TSVO_QSSchicht::GetGeneralResult(TSVO_SLQExecuteResult& result) const {
  result = TSVO_SLQExecuteResult();
  result.MainID = PaketID;
  result.SHG = HG;
  result.SLG = LG;
  result.Unique = DetailsAllUnique(GenDetails);
  result.ExprValue = PaketExprValue;
  result.ExprError = PaketExprError;
}

void TSVO_QSSchicht::GetFolgeResult(TSVO_SLQExecuteResult& result) const {
  result = TSVO_SLQExecuteResult();
  result.MainID = FolgeID;
  result.SHG = HG;
  result.SLG = LG;
  // A layer outside any sequence is unique whatever its details say. ExprError keeps the true set
  // by the reset, as a sequence carries no value here.
  result.Unique = FolgeID == 0 || DetailsAllUnique(GenDetails);
}

void TSVO_QSSchicht::AddExecuteResultToGenDetails(const TSVO_QSSchicht& source) {
  auto detail = std::make_unique<TSVO_SLQExeResult>();
  source.GetExecuteResult(detail->SLQExecuteResult);
  GenDetails.push_back(std::move(detail));
}

void TSVO_QSSchicht::AddGeneralResultToGenDetails(const TSVO_QSSchicht& source) {
  auto detail = std::make_unique<TSVO_SLQExeResult>();
  source.GetGeneralResult(detail->SLQExecuteResult);
  GenDetails.push_back(std::move(detail));
}

void TSVO_QSSchicht::MoveGenDetails(TSVO_QSSchicht& source) {
  // Appending to the vector being iterated would invalidate the loop, and the clear afterwards
  // would drop the layer's own details.
  if (&source == this) return;
  for (auto& d : source.GenDetails) GenDetails.push_back(std::move(d));
  // The moved-from pointers are null by now; clearing removes them so that DetailsAllUnique can't
  // dereference one.
  source.GenDetails.clear();
}

void TSVO_QSSchicht::AddOneStyle(int32_t rSchraff, uint32_t rSignC, uint32_t rBackC, TLayerSign& resultSign) {
  // A full sign ignores further styles without an error; MainSignsC is both the number used and
  // the next free index.
  if (resultSign.MainSignsC >= int32_t(resultSign.MainSigns.size())) return;
  TCodeSignRef& entry = resultSign.MainSigns[size_t(resultSign.MainSignsC)];
  ++resultSign.MainSignsC;
  entry.Index = rSchraff;
  entry.Quantity = 1;
  entry.BackColor = rBackC;
  entry.SignColor = rSignC;
}

// Must run after the last AddOneStyle. Three signs get 3, 4, 4, for example, while a single sign
// keeps the 1 that AddOneStyle gave it.
void TSVO_QSSchicht::MakeResultSign(TLayerSign& resultSign) {
  static const uint8_t kShares2[] = {3, 3};
  static const uint8_t kShares3[] = {3, 4, 4};
  static const uint8_t kShares4[] = {4, 4, 4, 4};
  const uint8_t* shares = nullptr;
  switch (resultSign.MainSignsC) {
    case 2: shares = kShares2; break;
    case 3: shares = kShares3; break;
    case 4: shares = kShares4; break;
    default: return;
  }
  for (int i = 0; i < resultSign.MainSignsC; ++i) resultSign.MainSigns[size_t(i)].Quantity = shares[i];
}

void TSVO_QSSchicht::GetClassSign(const TS_Stavix& query, const TSClass_TableStructure& tabStructure,
                                  TLayerSign& resultSign) const {
  ClearLayerSign(resultSign);
  const TSClass_FieldDefs* fields = tabStructure.FieldDefs();
  const int n = fields ? fields->Count() : 0;
  // The three result fields sit directly behind the n defined ones. They are emptied first because
  // parts are appended: a second call would otherwise turn "3" into "3; 3".
  if (PLayerRecord)
    for (int i = n; i <= n + 2; ++i) PLayerRecord->SetValue(i, String());
  int matched = 0;
  for (const auto& single : CalcLay.CalculatedLayers) {
    if (!single->LayerTrue) continue;
    const TSClass_SVQ_Layer* d = FindDefinition<TSClass_SVQ_Layer>(query, TSVQ_DefinitionList::Layers, single->LayerID);
    if (!d) continue;
    // Counts results whose definition exists, so a true result with a deleted definition neither
    // adds a sign nor suppresses the value of the remaining one.
    ++matched;
    AddSignStyle(d->LayerSign(), resultSign);
    if (!PLayerRecord) continue;
    // Ids and names are still appended after the sign is full, so the record can list more
    // classifications than the sign shows.
    AppendResultPart(*PLayerRecord, n, IntToStr(single->LayerID));
    AppendResultPart(*PLayerRecord, n + 1, d->LayerName());
    // The value belongs to the one matching classification; with several
    // matches no single value describes the layer.
    if (matched == 1)
      PLayerRecord->SetValueReal(n + 2, single->ExprValue, 4);
    else
      PLayerRecord->SetValue(n + 2, String());
  }
  // Runs after the loop and reads the finished texts back from the record; without a match it
  // passes the emptied fields on.
  if (PLayerRecord && PLayerRecord->StavixTag && SVQ_ResultServices().SetGroundDescriptionResult)
    SVQ_ResultServices().SetGroundDescriptionResult(PLayerRecord->StavixTag, PLayerRecord->GetValue(n),
                                                   PLayerRecord->GetValue(n + 1), PLayerRecord->GetValue(n + 2));
  MakeResultSign(resultSign);
}

// With absAnsatz 100, top 2 and bottom 5, parameters 3 to 7 become 2, 5, 98, 95 and 3. Callers
// clear the record first, as clearing later would lose these.
void TSVO_QSSchicht::WriteDepthParams(double absAnsatz, TSClass_Record& slqParams) const {
  slqParams.SetValueReal(3, HG, 2);
  slqParams.SetValueReal(4, LG, 2);
  slqParams.SetValueReal(5, absAnsatz - HG, 2);
  slqParams.SetValueReal(6, absAnsatz - LG, 2);
  slqParams.SetValueReal(7, LG - HG, 2);
}

void TSVO_QSSchicht::GetGeneralSign(const TS_Stavix& query, TLayerSign& resultSign, double absAnsatz,
                                    TSClass_Record& slqParams) const {
  ClearLayerSign(resultSign);
  slqParams.Clear();
  WriteDepthParams(absAnsatz, slqParams);
  // Without a packet, or with an unknown id, the depth parameters remain but id, name and value
  // stay cleared and the sign stays empty.
  if (PaketID != 0)
    if (const auto* paket = FindDefinition<TSClass_SVQ_Paket>(query, TSVQ_DefinitionList::Pakete, PaketID)) {
      AddSignStyle(paket->PaketSign(), resultSign);
      slqParams.SetValueInt(0, PaketID);
      slqParams.SetValue(1, paket->PaketName());
      slqParams.SetValueReal(2, PaketExprValue, 4);
    }
  MakeResultSign(resultSign);
}

void TSVO_QSSchicht::GetFolgeSign(const TS_Stavix& query, TLayerSign& resultSign, double absAnsatz,
                                  TSClass_Record& slqParams) const {
  ClearLayerSign(resultSign);
  slqParams.Clear();
  WriteDepthParams(absAnsatz, slqParams);
  // Parameter 2 is left cleared, since a sequence has no expression value.
  if (FolgeID != 0)
    if (const auto* folge = FindDefinition<TSClass_SVQ_Folge>(query, TSVQ_DefinitionList::Folgen, FolgeID)) {
      AddSignStyle(folge->FolgeSign(), resultSign);
      slqParams.SetValueInt(0, FolgeID);
      slqParams.SetValue(1, folge->FolgeName());
    }
  MakeResultSign(resultSign);
}

void TSVO_QSSchicht::GetGeothermicSign(const TSClass_SVQ_Geothermic* usedGeothermic, TLayerSign& resultSign,
                                       double absAnsatz, TSClass_Record& slqParams) const {
  ClearLayerSign(resultSign);
  slqParams.Clear();
  WriteDepthParams(absAnsatz, slqParams);
  slqParams.SetValue(1, String());
  slqParams.SetValueReal(2, GeothermicValueText, 4);
  // The legend is searched with GeothermicValue, whereas parameter 2 shows GeothermicValueText;
  // the two may differ. An error or a missing legend gives no sign.
  if (!GeothermicValueError && usedGeothermic && usedGeothermic->Legend())
    if (const TS_Stavix* sign = usedGeothermic->Legend()->FindLegendSign(GeothermicValue))
      AddSignStyle(sign, resultSign);
  MakeResultSign(resultSign);
}

// ---------------------------------------------------------------- main entry and list

void TSVO_QMSchicht::SetHGLG(double aHG, double aLG) {
  // Overwrites any clipping, so RangeMaecht then equals aLG minus aHG. The sub-layers keep their
  // depths.
  MSchicht->HG = aHG;
  MSchicht->RangeHG = aHG;
  MSchicht->LG = aLG;
  MSchicht->RangeLG = aLG;
}

void TSVO_QSchichten::AddFrom(TSVO_QSchichten& newSchichten) {
  // Appending a list to itself would invalidate the loop and then clear all entries.
  if (&newSchichten == this) return;
  for (auto& s : newSchichten.Schichten) Schichten.push_back(std::move(s));
  newSchichten.Schichten.clear();
}

}  // namespace stavix
