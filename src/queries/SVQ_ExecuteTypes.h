// The enumerations of a layer query's execute part, the per-layer results
// of a classification run and the table that explains a run's error code to
// the user. The enumerations are stored as byte ordinals: never reorder them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace stavix {

// The kind of operation a caller asks a layer query to run.
enum class TSVQ_Operation : uint8_t {
  slqo_class = 0,        // classification
  slqo_general = 1,      // generalisation into packets
  slqo_abfolge = 2,      // packet sequences (profile types)
  slqo_calculation = 3,  // calculation
  slqo_geothermic = 4    // geothermal values
};

// What a calculation runs over.
enum class TSVQ_CalcBasis : uint8_t {
  qlc_layer = 0,                // the layers of one layer classification
  qlc_paket = 1,                // the packets of one packet definition
  qlc_geothermic = 2,           // one geothermal value from depth 0 to 100
  qlc_MultiClassification = 3   // several classifications (the multi-classification export)
};

// Filter of calculation lists.
enum class TSVQ_CalculationBasis : uint8_t {
  qlcb_all = 0,                  // every calculation
  qlcb_normal = 1,               // those not over several classifications
  qlcb_MultiClassifications = 2  // only those over several classifications
};

// Options of an operation run (a set of bits).
enum TSVQ_CalculationOption : uint8_t { qlcop_Memas = 1, qlcop_WithoutSubLayers = 2 };
using TSVQ_CalculationOptions = uint8_t;

// The outcome of running or preparing a layer-query operation.
enum class TSVQ_ClassError : uint8_t {
  slqce_OK = 0,
  slqce_classfile = 1,  // query file missing or damaged
  slqce_opid = 2,       // the operation is not in the query
  slqce_loctype = 3,    // the location's object type is not the query's
  slqce_tabs = 4,       // the layer table is empty
  slqce_calc = 5,       // a layer condition could not be evaluated
  slqce_params = 6      // the geothermal depth intervals could not be built
};

// How a range-legend bound is compared.
enum class TRangeLegendItemComp : uint8_t {
  trltc_no = 0,        // no bound
  trltc_notEqual = 1,  // strict bound
  trltc_Equal = 2      // inclusive bound
};

// The result of one layer classification for one layer.
struct TSVQ_CalculatedSingleLayer {
  uint16_t LayerID = 0;
  bool LayerErr = false;   // its condition could not be evaluated
  bool LayerTrue = false;  // the layer belongs to the classification
  bool ExprErr = true;     // its result expression failed or was not evaluated
  double ExprValue = 0;
};

// The classification results of one layer: the clauses that were true and
// one single result per evaluated layer classification, in evaluation order.
class TSVQ_CalculatedLayers {
 public:
  std::vector<int32_t> TrueClausels;
  std::vector<std::unique_ptr<TSVQ_CalculatedSingleLayer>> CalculatedLayers;

  TSVQ_CalculatedSingleLayer& Add() {
    CalculatedLayers.push_back(std::make_unique<TSVQ_CalculatedSingleLayer>());
    return *CalculatedLayers.back();
  }
  int Count() const { return int(CalculatedLayers.size()); }
  TSVQ_CalculatedSingleLayer& operator[](int i) { return *CalculatedLayers[size_t(i)]; }
  const TSVQ_CalculatedSingleLayer& operator[](int i) const { return *CalculatedLayers[size_t(i)]; }
  // The number of single results with LayerTrue set.
  int TrueCount() const;
};

// The problem and solution messages of an error for a layout element's
// problem report. Each id is set only where the error names one (0 for
// "none"); slqce_tabs leaves the solution as the caller set it and
// slqce_OK sets neither. singleQuery: the element shows one single query.
void GetLayerQueryErrorMsgIDs(TSVQ_ClassError error, bool singleQuery, uint16_t& problemID, uint16_t& solutionID);

}  // namespace stavix
