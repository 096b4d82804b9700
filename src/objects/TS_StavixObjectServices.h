// What the location-object methods use of areas above this one: the input
// masks, the selectors of pre-selections and the parameter trees of the
// object-type definitions. The higher areas register their answers at
// start-up; every unset answer is the interim one stated beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/Variant.h"

namespace stavix {

class TSClass_Record;
class TSClass_StavixObject;
class TSClass_Table;
class TSClass_StavixTree;
class TSClass_StavixTreeNode;
class TSClass_TableStructure;

// One selector of a pre-selection, as the layer methods read it.
struct TDepthSelectorInfo {
  String Relation;  // the table the selector tests
  String Expression;
  bool DataTypeSelection = false;
  bool HasAnyTest = false;  // holds a test of "HAS" with "%ANY"
  const void* Source = nullptr;  // the selector itself, for ExpressionHolds
};

// Which part of an object type a parameter tree receives.
enum class TObjectTypeParamsKind : uint8_t { SingleTable, LocVars };

struct TStavixObjectServices {
  // --- head-data input masks ---
  // The last used general-data mask of the global input-mask registration
  // and the loading of masks (registered by the measurements area). Unset: no
  // mask was used before (empty), nothing is kept, no mask loads and
  // preparing the primary mask does nothing.
  std::function<String()> LastUsedMask;
  std::function<void(const String& maskDescriptor)> SetLastUsedMask;
  std::function<bool(const String& maskDescriptor)> TryLoadHeadDataMask;
  std::function<void(const String& objectDescriptor)> PreparePrimaryMask;

  // --- selectors of pre-selections ---
  // The selectors of a pre-selection and the test of a selector's expression
  // against a record; the query area registers them. Unset: a pre-selection
  // has no selectors, so there is no depth selector and every depth passes.
  std::function<std::vector<TDepthSelectorInfo>(const TS_Stavix& preSelection)> Selectors;
  std::function<bool(const TDepthSelectorInfo& selector, const TSClass_TableStructure& structure,
                     const TSClass_Record& record)>
      ExpressionHolds;

  // --- parameter trees ---
  // The object-type definitions' parameter tree of a table (its fields) or
  // of the object type's variables of two variable types (255: none),
  // registered by RegisterObjectTypeParameterTrees from the global schema.
  // Unset: a table's fields through the field definitions' own tree
  // builder; no variables.
  std::function<void(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parent, TObjectTypeParamsKind kind,
                     uint8_t varType1, uint8_t varType2, const String& tableDescriptor,
                     const String& objectTypeDescriptor)>
      BuildObjectTypeParameters;

  // --- GIS files ---
  // The value of a GIS file at a point given in the system of an EPSG code
  // (0: the file's own): the attribute named by the first argument of the
  // shape there (vector file) or the band of that index (raster file); the
  // map area registers it. May raise. Unset: no value can be read, so the
  // macro "%EGIS_GETPOINTVALUE" reports a parameter error.
  std::function<Variant(double x, double y, const String& fileName, const std::vector<String>& args,
                        int32_t sourceEPSG)>
      GISPointValue;

  // --- layer queries ---
  // The value of a layer query's location variable for one layer record
  // (the query file, its operation code and operation id); may raise. The
  // layer-query manager registers it. Unset: the macro "%SLQ" reports a
  // parameter error.
  std::function<String(TSClass_StavixObject& location, const String& queryFile, int32_t operation,
                       int32_t operationID, TSClass_Table& layerTable, TSClass_Record* layerRecord)>
      LayerQueryVariable;

  // --- layer syntax classes ---
  // The syntax operation of the layer queries for an object type and layer
  // table (-1: none), and the layer-syntax message of one record (empty:
  // it passes). The layer-query manager registers both. Unset: no object
  // type has a syntax class, so every record passes.
  std::function<int32_t(const String& objectTypeDesc, const String& layerTabDesc)> LayerSyntaxOperationID;
  std::function<String(TSClass_StavixObject& location, const String& layerTabDesc, TSClass_Table& table,
                       TSClass_Record& record)>
      CheckLayerSyntax;
};
TStavixObjectServices& StavixObjectServices();
// Answers the parameter trees from the global object-type definitions.
void RegisterObjectTypeParameterTrees();

}  // namespace stavix
