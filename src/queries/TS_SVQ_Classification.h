// The classification run of a layer query: which layer classifications of
// a classification operation hold for each main layer and sub-layer of a
// location's layer table, and the result value of each that holds. It is
// the first stage of every run of the query.
//
// The run context holds everything a run works on; the query itself is
// only read, so runs on one shared query may go on at the same time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "dictionaries/Stavix_FormelTree.h"
#include "queries/SVQ_ExecuteTypes.h"
#include "queries/TS_SVQ_Clausel.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_ResultLayers.h"

namespace stavix {

class TSClass_Record;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_TableStructure;
class TSClass_SVQ_LayerQuery;

class TSVQ_ClassificationRun {
 public:
  TSVQ_ClassificationRun(const TSClass_SVQ_LayerQuery& query, TSClass_StavixObject& location);

  // The groundwater level as a depth, known or not. PrepareClassification
  // asks the location unless the level was given here.
  void GiveGroundWater(bool known, double level);
  bool HasGW() const { return hasGW_; }
  double GW() const { return gw_; }
  // A classification that exists only for this run (the packet and
  // sequence runs build one from their packets): with it the run uses
  // these layer-classification ids instead of a stored classification,
  // whatever id it is given. The shared query is not touched.
  void UseTemporaryClassification(std::vector<uint16_t> ids);
  void DropTemporaryClassification() { tempIDs_.reset(); }
  // The ids of the layer classifications evaluated, ascending.
  const std::vector<uint16_t>& ClassLayers() const { return classLayers_; }

  // The whole run: 2 without that classification, 3 for a location of
  // another object type, 5 when a layer condition could not be resolved
  // or evaluated (the other layers are still classified), else 0. With
  // rangeCheck the main layers are taken in table order with their ranges
  // (all of them with autoRange, else those overlapping von..bis, clipped);
  // without it the one record given, or every main layer.
  TSVQ_ClassError CalcClassificationSchichten(uint16_t aClassID, TSClass_Table& layerTable,
                                              TSClass_Record* layerRecord, bool rangeCheck, double von, double bis,
                                              bool autoRange, TSVO_QSchichten& theSchichten);

  // The steps of the run, for callers that classify single records.
  void PrepareClassification(uint16_t aClassID, const String& tabDesc);
  void AddSchichtToQSchichten(TSClass_Table& layerTable, TSClass_Record& theDS, double rangeHG, double rangeLG,
                              bool hasRange, TSVO_QSchichten& theSchichten) const;
  // False when a layer condition could not be resolved or evaluated.
  bool CalcClassificationForSchichten(uint16_t aClassID, const TSClass_TableStructure& tabStructure,
                                      TSVO_QSchichten& theSchichten);
  bool CalcClassificationForQSSchicht(uint16_t aClassID, const TSClass_TableStructure& tabStructure,
                                      TSVO_QSSchicht& qsSchicht);

  // The state the run keeps about one clause (its field and parameter
  // position) and one layer classification (its depth references).
  const TSVQ_ClauselRunState* ClauselState(const TSClass_SVQ_Clausel& clausel) const;
  const TSVQ_LayerRunState* LayerState(const TSClass_SVQ_Layer& layer) const;

 private:
  // One resolved parameter: its text and the text that replaces it.
  struct Param {
    String Name;
    String Value;
    bool HasValue = false;
  };
  void PrepareParams(uint16_t aClassID, const TSClass_TableStructure& tabStructure, TSVO_QSSchicht& qs,
                     std::vector<Param>& params, TFormulaLiterals& literals, bool& syntaxError);
  String Substitute(const String& text, const std::vector<Param>& params) const;
  void ApplySubLayerRules(uint16_t aClassID, TSVO_QSchichten& theSchichten) const;
  bool HasClassification(uint16_t aClassID) const;

  std::optional<std::vector<uint16_t>> tempIDs_;

  const TSClass_SVQ_LayerQuery& query_;
  TSClass_StavixObject& location_;
  bool gwGiven_ = false;
  bool hasGW_ = false;
  double gw_ = 0;
  std::vector<uint16_t> classLayers_;
  std::vector<String> paramNames_;  // the parameters of the classification, scanned once
  std::map<const TSClass_SVQ_Clausel*, TSVQ_ClauselRunState> clauselStates_;
  std::map<const TSClass_SVQ_Layer*, TSVQ_LayerRunState> layerStates_;
};

}  // namespace stavix
