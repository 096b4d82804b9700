// The result layers of a layer-query run: one entry per main layer of the
// location with its sub-layers, each carrying its classification results,
// packet, sequence and geothermal values; the summary record of one result
// layer; and the result sign (hatches and colours of the layer picture) and
// result parameters of a result layer. Nothing here is stored; every list
// owns its entries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "objects/TS_LayerPictures.h"
#include "queries/SVQ_ExecuteTypes.h"

namespace stavix {

class TSClass_Record;
class TSClass_TableStructure;
class TSClass_SVQ_Geothermic;
class TSClass_SVQ_Layer;

// The summary of one result layer.
struct TSVO_SLQExecuteResult {
  TSClass_Record* PLayerRecord = nullptr;  // the layer record, not owned
  double SHG = 0, SLG = 0;                 // top and bottom
  uint16_t MainID = 0;                     // the result id
  bool Unique = true;
  double ExprValue = 0;
  bool ExprError = true;
};

// One summary of a layer merged into a packet, sequence or interval.
struct TSVO_SLQExeResult {
  TSVO_SLQExecuteResult SLQExecuteResult;
};

// One result layer.
class TSVO_QSSchicht {
 public:
  TSClass_Record* PLayerRecord = nullptr;  // the layer record of the location's table, not owned
  int32_t RECID = 0;
  double HG = 0, LG = 0;                   // top and bottom depth
  double RangeHG = 0, RangeLG = 0;         // the depths clipped to a requested range
  bool IsSub = false;
  bool HGTCalc = false, LGTCalc = false;   // top, bottom taken from the main layer or derived
  TSVQ_CalculatedLayers CalcLay;           // the classification results
  uint16_t PaketID = 0;                    // packet id, 0 none; for a calculation result the basis id
  std::vector<std::unique_ptr<TSVO_SLQExeResult>> GenDetails;  // summaries of the merged layers
  int32_t StockNr = 0;                     // occurrence number of its packet or sequence
  double PaketExprValue = 0;
  bool PaketExprError = true;
  uint16_t FolgeID = 0;                    // sequence id, 0 none
  double GeothermicValue = 0;
  double GeothermicValueText = 0;          // the value shown for it
  bool GeothermicValueError = true;

  double Thickness() const { return LG - HG; }
  // A true single result's id is in the list.
  bool IsOneTrueLayerIDInList(const TSClass_IDList& layerIDs) const;
  // At least one single result is true and every true one's id is in the list.
  bool AllTrueLayerIDsInList(const TSClass_IDList& layerIDs) const;
  // The layer classification of the first true single result in the query;
  // none when no result is true or its classification is missing.
  TSClass_SVQ_Layer* FirstTrueLayer(const TS_Stavix& query) const;

  // Classification summary: the record and depths, and the id, value and
  // error of the first true single result; unique when exactly one is true.
  void GetExecuteResult(TSVO_SLQExecuteResult& result) const;
  // Packet summary: the packet id and expression; unique when no detail is
  // not unique. No layer record.
  void GetGeneralResult(TSVO_SLQExecuteResult& result) const;
  // Sequence summary: the sequence id; a layer with a sequence id is unique
  // when no detail is not unique. No layer record, no value.
  void GetFolgeResult(TSVO_SLQExecuteResult& result) const;
  void AddExecuteResultToGenDetails(const TSVO_QSSchicht& source);
  void AddGeneralResultToGenDetails(const TSVO_QSSchicht& source);
  // Moves the source's details, in order, to the end of this layer's details.
  void MoveGenDetails(TSVO_QSSchicht& source);

  // One more main sign (hatch, share code 1, colours) unless there are four.
  static void AddOneStyle(int32_t rSchraff, uint32_t rSignC, uint32_t rBackC, TLayerSign& resultSign);
  // The share codes by the number of main signs: 2 signs 3, 3; 3 signs
  // 3, 4, 4; 4 signs 4, 4, 4, 4; 0 or 1 sign unchanged.
  static void MakeResultSign(TLayerSign& resultSign);

  // The classification sign: one main sign per true single result with an
  // existing classification (at most four); the layer record's result
  // fields (after the table structure's fields) take the ids and names
  // joined by "; " and the expression value (4 decimals) when exactly one
  // classification matched.
  void GetClassSign(const TS_Stavix& query, const TSClass_TableStructure& tabStructure, TLayerSign& resultSign) const;
  // Packet, sequence and geothermal signs with their result parameters:
  // 0 id, 1 name, 2 value (4 decimals), 3 top, 4 bottom, 5 and 6 the
  // heights of top and bottom below absAnsatz, 7 thickness (2 decimals).
  void GetGeneralSign(const TS_Stavix& query, TLayerSign& resultSign, double absAnsatz,
                      TSClass_Record& slqParams) const;
  void GetFolgeSign(const TS_Stavix& query, TLayerSign& resultSign, double absAnsatz,
                    TSClass_Record& slqParams) const;
  void GetGeothermicSign(const TSClass_SVQ_Geothermic* usedGeothermic, TLayerSign& resultSign, double absAnsatz,
                         TSClass_Record& slqParams) const;

 private:
  void WriteDepthParams(double absAnsatz, TSClass_Record& slqParams) const;
};

// One result main entry: its main layer and its sub-layers in table order.
class TSVO_QMSchicht {
 public:
  TSVO_QMSchicht() : MSchicht(std::make_unique<TSVO_QSSchicht>()) {}
  std::unique_ptr<TSVO_QSSchicht> MSchicht;
  std::vector<std::unique_ptr<TSVO_QSSchicht>> SubSchichten;

  double RangeMaecht() const { return MSchicht->RangeLG - MSchicht->RangeHG; }
  // The main layer's HG and RangeHG become aHG, LG and RangeLG aLG.
  void SetHGLG(double aHG, double aLG);
};

// A run's result list, in depth order.
class TSVO_QSchichten {
 public:
  std::vector<std::unique_ptr<TSVO_QMSchicht>> Schichten;

  TSVO_QMSchicht& Add() {
    Schichten.push_back(std::make_unique<TSVO_QMSchicht>());
    return *Schichten.back();
  }
  int Count() const { return int(Schichten.size()); }
  TSVO_QMSchicht& operator[](int i) { return *Schichten[size_t(i)]; }
  const TSVO_QMSchicht& operator[](int i) const { return *Schichten[size_t(i)]; }
  // Moves all entries of the other list, in order, to the end of this one.
  void AddFrom(TSVO_QSchichten& newSchichten);
};

// What result signs use of the ground-description entries behind the layer
// records; set at start-up with the query result services and only read
// afterwards.
struct TSVQ_ResultServices {
  // Writes a classification result into the ground-description entry a
  // layer record is tagged with (its SLQ_ID, SLQ_NAME and SLQ_RESULT);
  // false when the tag is no such entry.
  // Registered with the query result services.
  std::function<bool(void* recordTag, const String& id, const String& name, const String& result)>
      SetGroundDescriptionResult;
};
TSVQ_ResultServices& SVQ_ResultServices();

}  // namespace stavix
