// The runs of a layer query that build on the classification: packets
// (generalisation), packet sequences, geothermal values per layer or depth
// interval, and calculations that reduce a location to one value.
//
// Everything a run changes (the packet list of the generalisation, each
// packet's occurrence counter and expression parameters, each sequence's
// counter, the temporary classification and generalisation, the interval
// sums) lives in the run object; the shared query is only read.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "queries/SVQ_ExecuteTypes.h"
#include "queries/TS_SVQ_Classification.h"
#include "queries/TS_SVQ_Paket.h"
#include "queries/TS_SVQ_ResultLayers.h"

namespace stavix {

class TSClass_LogLayerQueryGeothermic;
class TSClass_Record;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_TableStructure;
class TSClass_SVQ_LayerQuery;
class TSVQ_FormelParams;

// What the packet expression of a result layer needs of its packet.
struct TSVQ_PaketExpression {
  std::vector<uint16_t> LayerList;  // the layer classifications of the members
  String Expression;                // the result expression
  std::vector<String> ExprParams;   // its macros, "$" marks included
};

// The values of a result layer's merged layers that belong to the packet:
// with fldNr other than -1 that field of each member's layer record, else
// by kind (2 thickness, 15 top, 16 bottom, 17 and 18 absAnsatz minus top or
// bottom, 38 the result value).
void SVQ_GetGenDetailValues(const TSVO_QSSchicht& layer, const std::vector<uint16_t>& layerList, int valueType,
                            int fldNr, double absAnsatz, std::vector<double>& values);
// "MEAN", "MIN", "MAX", "SUM"; anything else the first value; 0 without values.
double SVQ_CalcGenDetailValue(const std::vector<double>& values, const String& format);
// Sets the layer's PaketExprValue and PaketExprError from the expression.
void SVQ_CalcPaketExpression(TSVO_QSSchicht& layer, const TSClass_TableStructure& tabStructure,
                             const TSVQ_PaketExpression& paket, TSClass_StavixObject& location);

class TSVQ_PaketRun {
 public:
  TSVQ_PaketRun(const TSClass_SVQ_LayerQuery& query, TSClass_StavixObject& location);

  // The groundwater level as a depth; asked of the location unless given.
  void GiveGroundWater(bool known, double level) { classification_.GiveGroundWater(known, level); }
  TSVQ_ClassificationRun& Classification() { return classification_; }

  // Packets of a generalisation: 2 without it, the classification's codes
  // otherwise (5 still yields packets).
  TSVQ_ClassError CalcGeneralSchichten(uint16_t aGeneralID, TSClass_Table& layerTable, bool rangeCheck, double von,
                                       double bis, bool autoRange, TSVO_QSchichten& theSchichten);
  // Sequences of packets of a profile type: 2 without it.
  TSVQ_ClassError CalcAbfolgeSchichten(uint16_t aAbfolgeID, TSClass_Table& layerTable, bool rangeCheck, double von,
                                       double bis, bool autoRange, TSVO_QSchichten& theSchichten);
  // Geothermal values per layer piece above and below the groundwater
  // level, and with interval options the means over the intervals: 2
  // without the definition or its classification, 6 when the options give
  // no interval.
  TSVQ_ClassError CalcGeothermicSchichten(uint16_t aGeothermicID, const TSVQ_FormelParams* geothermicValues,
                                          const TSClass_LogLayerQueryGeothermic* geothermicOptions,
                                          TSClass_Table& layerTable, TSClass_Record* layerRecord, bool rangeCheck,
                                          double von, double bis, bool autoRange, TSVO_QSchichten& theSchichten);
  // One result for the whole location: 2 without the calculation or for a
  // basis that computes nothing.
  TSVQ_ClassError CalcCalculationSchichten(uint16_t aCalculationID, TSClass_Table& layerTable,
                                           TSVO_QSchichten& theSchichten);

  // The packet ids of the last generalisation, ascending.
  const std::vector<uint16_t>& GeneralPakete() const { return generalPakete_; }
  // The run state of a packet (none before it was used).
  const TSVQ_PaketRunState* PaketState(uint16_t paketID) const;

 private:
  // The packets a generalisation names: all packets or these ids.
  struct GeneralSpec {
    bool All = false;
    std::vector<uint16_t> IDs;
  };
  TSVQ_ClassError RunGeneral(const GeneralSpec& spec, TSClass_Table& layerTable, bool rangeCheck, double von,
                             double bis, bool autoRange, TSVO_QSchichten& theSchichten);
  std::vector<uint16_t> SpecPakete(const GeneralSpec& spec) const;

  const TSClass_SVQ_LayerQuery& query_;
  TSClass_StavixObject& location_;
  TSVQ_ClassificationRun classification_;
  std::vector<uint16_t> generalPakete_;
  std::map<uint16_t, TSVQ_PaketRunState> paketStates_;
  std::map<uint16_t, int32_t> folgeStockNr_;
};

}  // namespace stavix
