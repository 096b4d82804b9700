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
class TSClass_FieldDefs;
class TTS_ValidInfo;

// One selector of a pre-selection, as the layer methods read it.
struct TDepthSelectorInfo {
  String Relation;  // the table the selector tests
  String Expression;
  bool DataTypeSelection = false;
  bool HasAnyTest = false;  // holds a test of "HAS" with "%ANY"
  const void* Source = nullptr;  // the selector itself, for ExpressionHolds
};

// Which part of an object type a parameter tree receives: a table's fields
// (SingleTableWithTabDesc: named with the table descriptor in front, as the
// formulas of measurement data refer to them) or the object type's variables.
enum class TObjectTypeParamsKind : uint8_t { SingleTable, LocVars, SingleTableWithTabDesc };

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

  // --- calculation input properties, coordinate transforms, GIS files, record rules ---
  // (dseq-edit group: results of the calculation module and record editing)
  // The visible property values of a set of calculation input properties
  // (class data of the calculation area) as run-time fields of a structure;
  // the calculation area registers it. Unset: no field is added.
  std::function<void(const TS_Stavix& inputPropertiesValues, TSClass_FieldDefs& structure,
                     const String& fldNamePrefix, const String& longNamePrefix)>
      InputPropertiesAddToStructure;
  // The head fields of such a set: per value that can be added, its field
  // name, display text and current unit abbreviation. Unset: none.
  struct TInputPropertyHeadField {
    String FieldName, DisplayValue, UnitAbbreviation;
  };
  std::function<std::vector<TInputPropertyHeadField>(const TS_Stavix& inputPropertiesValues,
                                                     const String& fldNamePrefix)>
      InputPropertiesHeadFields;
  // The profile inputs of such a set that have a profile value: the profile
  // value's display name, the property's depths and the profile value's
  // numbers. Unset: none.
  struct TInputPropertyProfile {
    String DisplayName;
    std::vector<String> Depths, Values;
  };
  std::function<std::vector<TInputPropertyProfile>(const TS_Stavix& inputPropertiesValues)> InputPropertiesProfiles;

  // The plausibilities of a system structure (error level) on a record,
  // the first violation copied into the validation result; the measurements
  // area registers it. Unset: every record is plausible.
  std::function<void(const TS_Stavix& plausibilities, TSClass_Record& record, TTS_ValidInfo& validInfo)>
      ValidateRecordPlausibilities;
  // The formulas of a system structure calculated on a record (original
  // units), adding the indexes of the fields they set. Unset: nothing is
  // calculated.
  std::function<void(const TS_Stavix& formulas, TSClass_Record& record, uint8_t formulaCalculationOptions,
                     std::vector<int32_t>& calculatedFields)>
      CalculateRecordFormulas;
  // A point from one EPSG system into another (may raise), and the validity
  // extent of a system (false when the system is unknown); the map area
  // registers them. Unset: no transform is possible (raises) and no extent
  // is known.
  std::function<void(int32_t sourceEPSG, int32_t destEPSG, double x, double y, double& outX, double& outY)>
      ConvertCoordinate2D;
  std::function<bool(int32_t epsg, double& minX, double& minY, double& maxX, double& maxY)> CoordinateSystemExtent;
};
TStavixObjectServices& StavixObjectServices();
// Answers the parameter trees from the global object-type definitions.
void RegisterObjectTypeParameterTrees();

}  // namespace stavix
