// The structured ground description of a location: the class data of a
// ground-description layer table. It holds boreholes (one per description
// type of the table's configuration, or a single one); a borehole holds the
// main layers with their sub-layers and the samples. A layer's description is
// an interbedding code and its ground types, whose properties hold coded or
// free values; the layer's XML form, run through a translation style sheet of
// the coding standard, gives the description text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "model/TS_FieldDef.h"
#include "model/TS_Record.h"

struct _xmlNode;

namespace stavix {

class TSClass_Table;
class TSClass_FieldDefs;
class TSClass_Dictionary;
class TSClass_Record;
class TSClass_TableStructure;
class TSClass_UGL_Conf;
class TSClass_UGL_Conf_Standard;
class TSClass_UGL_Conf_DescriptionType;
class TSClass_UGL_Conf_GroundType;
class TSClass_UGL_Conf_GroundTypes;
class TSClass_UGL_Conf_Property;
class TSClass_UGL_Conf_PropertyLink;
class TSClass_UGL_Conf_TransStyleSheet;
class TSClass_UGL_Conf_TransStyleSheets;
class TSClass_UGL_Borehole;
class TSClass_UGL_Layer;
class TSClass_UGL_SubLayer;
class TSClass_UGL_LayerData;
class TTS_ValidInfo;

// Registers the ground-description model classes (one call; idempotent).
void AddUGLGroundDescriptionClasses();

// Registers what the object-type installation and parameter trees ask of
// the configurations (dictionaries, layer-query variables, style fields,
// loading and removing configurations); called once at start-up.
void RegisterUGLObjectTypeServices();

// Services of the sample descriptions (a later unit of this area registers them).
struct TUGLGroundDescriptionHooks {
  // Synchronises a borehole's samples with the samples of its location object.
  std::function<void(TSClass_UGL_Borehole& borehole)> PrepareSamples;
  // The run-time sample borelog and sample description tables of a borehole
  // of the table with the descriptor, before drawing (first: the first borehole).
  std::function<void(TSClass_UGL_Borehole& borehole, const String& descriptor, bool first)> PrepareRuntimeSampleBorelog;
  std::function<void(TSClass_UGL_Borehole& borehole, bool first)> PrepareRuntimeSampleDescriptions;
};
TUGLGroundDescriptionHooks& UGLGroundDescriptionHooks();

inline constexpr uint16_t kClassIdUGLObjectGroundDescription = 1270;
inline constexpr uint16_t kClassIdUGLBoreholeClass = 539;
inline constexpr uint16_t kClassIdUGLSampleData = 614;
inline constexpr uint16_t kClassIdUGLSample = 540;

// Depth comparison with the tolerance of layer lookups: equal when the
// values differ by at most 1e-12 times the smaller magnitude (at least 1e-12).
bool UGLSameDepth(double a, double b);

// --------------------------------------------------------------------- properties and ground types

class TSClass_UGL_Property : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Property, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  uint16_t PropertyGUID() const { return GetPVWord16(1); }
  void SetPropertyGUID(uint16_t v) { SetPVWord16(1, v); }
  String PropValue() const { return GetPVString(2); }
  void SetPropValue(const String& v) { SetPVString(2, v); }
  String UGL_PropertyGUID() const { return GetPVString(3); }
  void RefreshGUIDS();
  TSClass_UGL_Conf_PropertyLink* UGL_Conf_PropertyLink() const;
  TSClass_UGL_Conf_Property* UGL_Conf_Property() const;
  String StructureFieldName() const;
  bool MainRequired() const;
  bool SubRequired() const;
  String PropertyName() const;
  // Writes the "PROPERTY" element; returns the grammar type found (0 = none).
  int UGLXML(_xmlNode* parent, uint8_t translationId, int currentGrammar) const;
};

class TSClass_UGL_Properties : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Properties, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_UGL_Property* Item(int index) const;
  TSClass_UGL_Property* FindProperty(uint16_t guid) const;
  void RefreshGUIDS();
};

class TSClass_UGL_GroundType : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_GroundType, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 63; }
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  uint16_t GroundTypeGUID() const { return GetPVWord16(1); }
  void SetGroundTypeGUID(uint16_t v) { SetPVWord16(1, v); }
  TSClass_UGL_Properties* UGL_Properties() const { return GetChild<TSClass_UGL_Properties>(2); }
  String UGL_GroudTypeGUID() const { return GetPVString(3); }

  TSClass_UGL_Conf_Standard* UGL_Conf_Standard() const;
  TSClass_UGL_Conf_GroundType* UGL_Conf_GroundType() const;
  // Adds an empty property for each link of the configuration ground type
  // with the GUID that has none yet; first frees unlinked ones when asked.
  void PrepareNeededProperties(uint16_t newGuid, bool deleteOthers);
  // True when a property the current ground type links but the new one does
  // not holds a value; their names, each followed by a line break.
  bool CheckLooseProperties(uint16_t newGuid, String& names) const;
  // Sets a property value (adds the property when missing).
  void SetPropertyValue(uint16_t propertyGuid, const String& value);
  String PropertyValue(uint16_t propertyGuid) const;
  bool CheckProperties(TTS_ValidInfo& info) const;
  // A record of the ground type's structure: the depths of its layer or
  // sub-layer and each property value in the field named by its GUID.
  StavixPtr<TSClass_Record> CreateRuntimeStructureRecord(const TSClass_TableStructure& structure) const;
  void FromRuntimeStructureRecord(const TSClass_TableStructure& structure, const TSClass_Record& record);
  // Both or none (no configuration ground type).
  bool CreateStructureAndRuntimeRecord(StavixPtr<TSClass_TableStructure>& structure,
                                       StavixPtr<TSClass_Record>& record) const;
  String UGLClassData() const;
  // A pasted ground type shows its own display text (the cached one goes).
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
  // The display text: the configuration ground type's localized name (or
  // empty without configuration ground type). Cached until refreshed.
  String ClassNameDescription() const;
  // The display text of the ground type: the description template of its
  // configuration ground type translated against the record (nullptr: a
  // record made from the properties), with the localized name when there is
  // no template, no location object above or the text is empty; empty
  // without a configuration ground type.
  String CreateClassNameDescriptionRecord(TSClass_Record* record) const;
  // The ground types of the standard.
  TSClass_UGL_Conf_GroundTypes* UGL_Conf_GroundTypes() const;
  // The configuration ground type in use and the one of `newGuid`, and, when
  // asked for, the GUIDs of the properties each links.
  void GetActAndNewConfGroundType(uint16_t newGuid, TSClass_UGL_Conf_GroundType*& current,
                                  std::vector<uint16_t>* newGuids, std::vector<uint16_t>* currentGuids,
                                  TSClass_UGL_Conf_GroundType*& next) const;
  void CheckCalcDescription();
  void UGLXML(_xmlNode* parent, uint8_t translationId) const;
  void RefreshGUIDS();

  mutable String FRuntimeClassNameDescription;
  mutable bool FRuntimeClassNameDone = false;
};

class TSClass_UGL_GroundTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_GroundTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 211; }
  TSClass_UGL_GroundType* Item(int index) const;
  TSClass_UGL_GroundType* AddGroundType(uint16_t guid = 0);
  String GetClassNameDescriptions() const;
  void RefreshGUIDS();
};

class TSClass_UGL_Description : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Description, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  String InterbeddedCode() const { return GetPVString(1); }
  void SetInterbeddedCode(const String& v);
  TSClass_UGL_GroundTypes* UGL_GroundTypes() const { return GetChild<TSClass_UGL_GroundTypes>(2); }
  bool IsInterbedded() const;
  // Interbedded: at least two ground types; homogeneous: exactly one.
  void CheckGroundTypeCount();
  TSClass_UGL_GroundType* MainGroundType() const;
  TSClass_UGL_Conf_Standard* UGL_Conf_Standard() const;
  bool HasValidInterbeddedCode() const;
  void UGLXML(_xmlNode* parent, uint8_t translationId) const;
  String AGSLegendNumber() const;
  // The layer-query classification of the AGS legend: its SLQ_ID, SLQ_NAME
  // and SLQ_RESULT.
  String AGSRuntime1, AGSRuntime2, AGSRuntime3;
};

// --------------------------------------------------------------------- layers

class TSClass_UGL_SubLayer : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_SubLayer, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 210; }
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  double Top() const { return GetPVReal(1); }
  void SetTop(double v) { SetPVReal(1, v); }
  bool TopDefined() const { return GetPVByte(2) != 0; }
  void SetTopDefined(bool v) { SetPVByte(2, v ? 1 : 0); }
  double Bottom() const { return GetPVReal(3); }
  void SetBottom(double v) { SetPVReal(3, v); }
  bool BottomDefined() const { return GetPVByte(4) != 0; }
  void SetBottomDefined(bool v) { SetPVByte(4, v ? 1 : 0); }
  TSClass_UGL_Description* UGL_Description() const { return GetChild<TSClass_UGL_Description>(5); }
  String Description() const { return GetPVString(6); }
  void SetDescription(const String& v) { SetPVString(6, v); }
  bool PlotToGraphic() const { return GetPVByte(7) != 0; }
  void SetPlotToGraphic(bool v) { SetPVByte(7, v ? 1 : 0); }
  bool TransparentGraphic() const { return GetPVByte(8) != 0; }
  bool UserDefinedDescription() const { return GetPVByte(9) != 0; }
  void SetUserDefinedDescription(bool v) { SetPVByte(9, v ? 1 : 0); }
  bool AtDefined() const { return GetPVByte(10) != 0; }
  void SetAtDefined(bool v) { SetPVByte(10, v ? 1 : 0); }
  String UGL_SubLayerGUID() const { return GetPVString(11); }

  TSClass_UGL_Layer* MainLayer() const;
  double TopCalculated() const;
  double BottomCalculated() const;
  double RemarkDepth() const;
  String DescriptionWithoutLF() const;
  void GenerateDescription();
  void CheckAutoCalcDescription();
  void UGLXML(_xmlNode* parent, uint8_t translationId) const;
  void RefreshGUIDS();

  bool MustCalcDescription = false;
};

class TSClass_UGL_SubLayers : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_SubLayers, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 44; }
  TSClass_UGL_SubLayer* Item(int index) const;
  TSClass_UGL_SubLayer* AddSubLayer();
};

class TSClass_UGL_Layer : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Layer, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return IsSampleLayer() ? 210 : 43; }
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  double Bottom() const { return GetPVReal(1); }
  void SetBottom(double v) { SetPVReal(1, v); }
  TSClass_UGL_Description* UGL_Description() const { return GetChild<TSClass_UGL_Description>(2); }
  TSClass_UGL_SubLayers* UGL_SubLayers() const { return GetChild<TSClass_UGL_SubLayers>(3); }
  String Description() const { return GetPVString(4); }
  void SetDescription(const String& v) { SetPVString(4, v); }
  bool UserDefinedDescription() const { return GetPVByte(5) != 0; }
  void SetUserDefinedDescription(bool v) { SetPVByte(5, v ? 1 : 0); }
  String GroundUnit() const { return GetPVString(6); }
  void SetGroundUnit(const String& v) { SetPVString(6, v); }
  String UnitSymbol() const { return GetPVString(7); }
  void SetUnitSymbol(const String& v) { SetPVString(7, v); }
  String UGL_LayerGUID() const { return GetPVString(8); }

  double Top() const;
  TSClass_UGL_Layer* GetPreviousLayer() const;
  TSClass_UGL_Layer* GetNextLayer() const;
  TSClass_UGL_LayerData* LayerData() const;
  // The sample above (class 540), nullptr for a layer of the borehole.
  TS_Stavix* ParentSample() const;
  bool IsSampleLayer() const { return ParentSample() != nullptr; }
  double TopSampleLayer() const;
  double BottomSampleLayer() const;
  double GetBottomSampleDUnits(TUnitType unitType) const;
  String GetBottomSampleDUnitsString(TUnitType unitType) const;
  String BottomDisplayText() const;
  String DescriptionWithoutLF() const;
  String FullLayerDescription() const;
  void GenerateDescription();
  void CheckAutoCalcDescription();
  void CheckAutoCalcDescriptionNextLayer();
  bool CheckInsertToGraphic(bool automaticRange, double& outTop, double& outBottom, double rangeBottom,
                            double rangeTop) const;
  // The standard's unit-symbol dictionary while the database configuration
  // switch for unit symbols is on; nullptr otherwise.
  TSClass_Dictionary* GetUnitSymbolDictionary() const;
  void UGLXML(_xmlNode* parent, uint8_t translationId) const;
  void RefreshGUIDS();
  // A layer a user adds to a sample: the first one of a sample continues the
  // last layer of the sample before it; every one reaches to the sample's
  // bottom. Layers of the borehole take nothing.
  void AfterUserAddCollectionItem() override;
  // Pasting a whole layer copies it; a sample layer keeps no sub-layers.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  bool MustCalcDescription = false;
  bool WasAddedToReport = false;
  bool RuntimeEmptySampleLayer = false;
  mutable int LastFoundedGrammatik = 0;
};

class TSClass_UGL_Layers : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Layers, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 11; }
  TSClass_UGL_Layer* Item(int index) const;
  TSClass_UGL_Layer* AddLayer(double bottom);
};

class TSClass_UGL_LayerData : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_LayerData, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 28; }
  TSClass_UGL_Layers* UGL_Layers() const { return GetChild<TSClass_UGL_Layers>(1); }
  TSClass_UGL_Borehole* Borehole() const;
  TSClass_UGL_Conf_Standard* UGL_Conf_Standard() const;
  TUnitType UnitType() const;
  String InterbeddedDictionaryName() const;
  String UnitSymbolDictionaryName() const;
  String LayerUserClassName(const TSClass_UGL_Description& description) const;
  static String GetDefaultMacro();
  TSClass_UGL_Layer* FindMainLayerByDepth(double depth) const;
  // Appends (top, bottom, unit) rows for each main layer of the ground unit.
  bool FindAllLayerByGroundUnitName(StringView groundUnit, std::vector<std::vector<double>>& depths) const;
  // Fills the layer table with one record per main layer and sub-layer.
  void CreateStavixLayerTable(TSClass_Table& table) const;
  double MaxDepth() const;
  void UnitConversion(TUnitConversionType conversion);
};

// --------------------------------------------------------------------- boreholes

class TSClass_UGL_Borehole : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Borehole, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 23; }
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  uint16_t StandardGUID() const { return GetPVWord16(1); }
  void SetStandardGUID(uint16_t v) { SetPVWord16(1, v); }
  TSClass_UGL_LayerData* LayerData() const { return GetChild<TSClass_UGL_LayerData>(2); }
  // The samples (class 614; a generic tree until the sample classes are registered).
  TS_Stavix* SampleData() const { return GetChild(3); }
  String DescriptionTypeMacro() const { return GetPVString(4); }
  void SetDescriptionTypeMacro(const String& v) { SetPVString(4, v); }

  // The descriptor of the configuration: the run-time one of a sample
  // borehole, else that of the table whose class data holds the borehole.
  String ConfigDescriptor() const;
  TSClass_Table* ParentTable() const;
  TSClass_UGL_Conf* UGL_Config() const;
  TSClass_UGL_Conf_Standard* UGL_Config_Standard() const;
  TSClass_UGL_Conf_DescriptionType* UGL_Config_DescriptionType() const;
  // The style-sheet pair the texts of the layers are made with.
  const TSClass_UGL_Conf_TransStyleSheets* TranslationStylePair() const;
  // Generates the text of a main layer or sub-layer (others: nothing).
  void GenerateDescription(TS_Stavix& layer) const;
  // The text of the layer's XML run through the style sheet; raises with the
  // style sheet's error line on a faulty sheet.
  static String XSLGenerateDescription(const TS_Stavix& layer, const TSClass_UGL_Conf_TransStyleSheet& sheet,
                                       uint8_t translationId);
  // The layer's XML document (UTF-8), root "MAINLAYER" or "SUBLAYER".
  static std::string LayerXML(const TS_Stavix& layer, uint8_t translationId);
  // Writes the text of each special style of the standard into the record's
  // field named like the style's macro, when the fields have it.
  void TranslateSpecialStyles(const TSClass_UGL_Layer& layer, const TSClass_FieldDefs& fields,
                              TSClass_Record& record) const;
  int SearchAndReplace(StringView fieldName, StringView searchText, const String& replacement);
  // Writes the layer into a record of the configuration's layer table
  // (without standard properties): top and bottom with two decimals, the
  // description text and the ground unit.
  void FillOutLayerRecord(const TSClass_UGL_Layer& layer, TSClass_Record& record) const;
  // Whether the main layer at the depth satisfies the record condition
  // (LIKE wildcards "_" and "%"); false without such a layer, configuration
  // or layer structure.
  bool CalulateLayerSelection(const String& condition, double depth) const;
  // Nothing can be pasted into a borehole.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  void ClearAllDescriptionsAfterStandardChange();
  void RefreshLayerGUIDS();
  void UGL_PrepareSamples();
  // The GUID of the standard the borehole uses; 0 without one.
  uint16_t UGL_StandardGUID() const;
  // Imperial when the location object above shows imperial units, else metric.
  TUnitType UnitType() const;
  // A borehole just added to a collection takes the first description type
  // no other borehole uses (when the configuration has any), then follows the
  // location object's samples.
  void AfterAddCollectionItem() override;
  // The configuration's layer table structure without the standard's
  // properties; nullptr without a configuration.
  StavixPtr<TSClass_TableStructure> CreateLayerTableStructure() const;
  // Adds the fields of the standard's special translation styles; nothing
  // without a standard.
  void AddSpecialTranslationStyleFields(TSClass_FieldDefs& fields) const;
  // The special style of the standard whose macro is the name in upper case;
  // nullptr without one or without a standard.
  TSClass_UGL_Conf_TransStyleSheets* FindSpecialTranslationStyle(StringView name) const;
  // Converts the depths of the layers and of the sample layers.
  void UnitConversion(TUnitConversionType conversion);
  // Deletes from the list the full names of the description types the other
  // boreholes of the collection use.
  void RemoveExistingDescriptionTypesFromList(std::vector<String>& list) const;

  String FSampleGD_Config_Descriptor;
};

class TSClass_UGL_Boreholes : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Boreholes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 491; }
  TSClass_UGL_Borehole* Item(int index) const;
  TSClass_UGL_Borehole* AddBorehole();
  void UGL_PrepareSamples();
  TSClass_UGL_Borehole* FindByDescriptionTypeMacro(StringView macro) const;
  // Deletes from the list the full names of the description types the
  // boreholes other than `except` use.
  void RemoveExistingDescriptionTypesFromList(std::vector<String>& list, const TSClass_UGL_Borehole* except) const;
  void GetDescriptionTypesAsListSamples(std::vector<String>& list, const String& measurementLabel) const;
  String GetFirstAvailableDescriptionType(StringView configDescriptor) const;
  void GetDescriptionTypesAsList(StringView configDescriptor, std::vector<String>& list) const;
  bool InvalidConfigFile() const;
  // New GUIDs for the layers of every borehole and of its samples.
  void RefreshLayerGUIDS();
  // Moves the INVIDs of every borehole's samples to the project and location.
  void ChangeSamplesINVID(const String& projectID, int32_t locationID);
  // True when the first borehole has at least one main layer.
  bool HasLayerData() const;
  void UnitConversion(TUnitConversionType conversion);
};

class TSClass_UGL_ObjectGroundDescription : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_ObjectGroundDescription, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TSClass_UGL_Boreholes* UGL_Boreholes() const { return GetChild<TSClass_UGL_Boreholes>(1); }
  void SObjectClassData_AfterLoad() override;
  void SObjectClassData_PrepareForGraphic() override;
  // Reads the class XML; data stored as a single borehole become one borehole.
  void LoadFromClassXMLStream(TStream& s) override;
  void GUID_GenerateNew() override;
  // What may be pasted is what the boreholes take.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  bool InvalidConfigFile() const;
  // The top of the first and the base of the last layer of the first
  // borehole; false when there is no such layer.
  bool GetMinMaxDepth(double& minDepth, double& maxDepth) const;
};

}  // namespace stavix
