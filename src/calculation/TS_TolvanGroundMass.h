// Ground masses (ground models) of the calculation link: a stack of ground
// units with their bottoms, ground types, ground behaviours and parameter
// values, plus the parameters of the whole model; and the result selections
// of a post-processing execution. A ground mass is the class data of a
// location object of type G1GRGRM; OBJECTOPT 1 marks a generator that the
// user edits, 2 one the engine returned.
#pragma once

#include <cstdint>
#include <vector>

#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanExecute.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StavixObject;
class TSClass_Table;
class TTS_ValidInfo;
class TSClass_InputPropertiesValues;
class TSClass_InputPropertyValue;
class TSClass_InputPropertyRefs;
class TTolvanXmlOut;

// Class ids of the calculation objects and of the value classes they hold.
inline constexpr uint16_t kClassIdTolvanGroundUnit = 802;
inline constexpr uint16_t kClassIdTolvanGroundUnits = 803;
inline constexpr uint16_t kClassIdTolvanGroundMass = 804;
inline constexpr uint16_t kClassIdTolvanFoundation = 810;
inline constexpr uint16_t kClassIdInputPropertiesValuesCollection = 812;
inline constexpr uint16_t kClassIdTolvanFoundations = 813;
inline constexpr uint16_t kClassIdInputPropertyValue = 866;
inline constexpr uint16_t kClassIdTolvanCoordinates = 1069;

// The bottom-depth parameter of a ground unit.
inline constexpr char16_t kTolvanBottomDepthGUID[] = u"{C5B57EBD-231F-436F-B986-F24601D41B18}";
// A ground-unit parameter of older configurations and the two parameters
// that took its place; loading a unit gives each of them its value.
inline constexpr char16_t kTolvanSplitParameterGUID[] = u"{B22A5679-A6D7-4D86-A067-4DD4B39624E0}";
inline constexpr const char16_t* kTolvanSplitParameterCopies[] = {u"{75F7109F-AB9C-4625-A924-AEDF4F0757B2}",
                                                                   u"{13538691-7092-48C7-8AE5-8C74E5C9D5FD}"};

// The configuration's default unit system (the built-in one without a configuration).
String TolvanDefaultUnitSystem();
// The configuration's ConfigFileVersion; empty without a configuration.
String TolvanConfigFileVersion();
// The current unit abbreviation of a value (a TSClass_InputPropertyValue); empty for none.
String TolvanValueUnitAbbreviation(const TS_Stavix* value);
// Collects the references of the source lists into the reference list
// (without duplicate GUIDs) and all of them into the summary list.
void TolvanCollectRefs(const TSClass_InputPropertyRefs* source, TSClass_InputPropertyRefs& refs,
                       TSClass_InputPropertyRefs& summary);
// Prepares the value set from the configuration with the references (the
// automatic types computed from the summary first), not-used values
// removed, in the unit system.
void TolvanPrepareValues(TSClass_InputPropertiesValues& values, TSClass_InputPropertyRefs& refs,
                         const TSClass_InputPropertyRefs& summary, const String& unitSystemGUID);
// Prepares the value set as a result's: all configured properties, read-only.
void TolvanPrepareResultValues(TSClass_InputPropertiesValues& values);
// Whether the enclosing object's general-data field OBJECTOPT is 1.
bool TolvanObjectIsGenerator(const TS_Stavix& classData);

// The coordinates node of a ground mass (no properties).
class TSClass_TolvanO_Coordinates : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_Coordinates, TS_Stavix)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 94; }
};

class TSClass_TolvanO_GroundMass;

class TSClass_TolvanO_GroundUnit : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_GroundUnit, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  String GetClipboardName() const override;
  int32_t GetClassImageIndex() const override { return 63; }
  uint16_t GetClassChangeMsg() const override { return 296; }
  void AfterAddCollectionItem() override;

  // --- stored ---
  double Bottom() const { return GetPVReal(1); }
  void SetBottomValue(double v) { SetPVReal(1, v); }
  String GroundType() const { return GetPVString(2); }
  void SetGroundType(const String& v) { SetPVString(2, v); }
  String GroundBehaviour() const { return GetPVString(3); }
  void SetGroundBehaviour(const String& v) { SetPVString(3, v); }
  // TSClass_InputPropertiesValues (867): the unit's parameter values.
  TSClass_InputPropertiesValues* InputPropertiesValues() const;
  // TSClass_InputPropertyValue (866): the bottom as a parameter value.
  TSClass_InputPropertyValue* BottomVariant() const;

  // --- computed ---
  TSClass_TolvanO_GroundMass* GroundMass() const;
  // Bottom of the previous unit of the collection; 0 for the first unit or outside one.
  double Top() const;
  String GroundTypeName() const { return GroundType(); }
  // Long text of the behaviour code in the ground-behaviour dictionary, "?" when unknown.
  String GroundBehaviourName() const;
  bool IsGenerator() const;
  // Variation count of the unit's values times that of its bottom.
  int64_t VariationCount() const;

  // --- run time ---
  bool HasConfigAnalysis = false;

  // --- operations ---
  void PrepareGroundUnitProperties();
  void PrepareInputBottomDepth();
  void BottomValueChange();
  // Sets the bottom and moves every following unit by the same difference.
  void SetBottom(double value);
  std::vector<String> GetPossibleBehaviours() const;
  bool HasPossibleBehaviour() const;
  bool ClassIsValid(TTS_ValidInfo& info);
  // The check tidies what it checks, so the base's const entry point runs it
  // on the object itself.
  bool ClassIsValid(TTS_ValidInfo& info) const override {
    return const_cast<TSClass_TolvanO_GroundUnit*>(this)->ClassIsValid(info);
  }
};

class TSClass_TolvanO_GroundUnits : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_GroundUnits, TS_Stavix)
 public:
  static constexpr int kMaxUnits = 99;
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 211; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  TSClass_TolvanO_GroundUnit* Unit(int index) const;
  // Product over the units of their variation counts; 1 for no units.
  int64_t VariationCount() const;
  // Adds a unit below the unit at the index (at the top for -1) the way the
  // user does: bottom = top + 1, deeper units move down by 1. Refuses past 99 units.
  TSClass_TolvanO_GroundUnit* UserInsertUnit(int afterIndex);
  // Deletes the unit the way the user does: deeper units move up by its thickness.
  void UserDeleteUnit(int index);
};

class TSClass_TolvanO_GroundMass : public TS_Stavix, public ITolvanAnalysisOwner {
  STAVIX_CLASS(TSClass_TolvanO_GroundMass, TS_Stavix)
 public:
  TOwnerKind AnalysisOwnerKind() const override { return TOwnerKind::GroundMass; }
  void PrepareObjectProperties() override { PrepareProperties(); }
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 210; }
  void SObjectClassData_AfterLoad() override;
  void SObjectClassData_AfterCreate(bool createCopy) override;
  void SObjectClassData_SetName(const String& newName) override;
  String SObjectClassData_GetVersion() const override;
  void SObjectClassData_SetVersion() override;
  void AfterAddCollectionItem() override;
  // The tree shows, for a generator, the coordinates node (when it has
  // coordinates) and the analyses, then always the ground units.
  void TreeViewUI_CreateChildNodes() override;

  // --- stored ---
  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String GUID() const { return GetPVString(2); }
  void SetGUID(const String& v) { SetPVString(2, v); }
  String Comment() const { return GetPVString(3); }
  // TSClass_TolvanO_Analyses (807): analyses selected for this ground mass.
  TSClass_TolvanO_Analyses* TolvanO_Analyses() const { return GetChild<TSClass_TolvanO_Analyses>(4); }
  TSClass_TolvanO_GroundUnits* TolvanO_GroundUnits() const { return GetChild<TSClass_TolvanO_GroundUnits>(5); }
  String TreeName() const { return GetPVString(6); }
  void SetTreeName(const String& v) { SetPVString(6, v); }
  // TSClass_InputPropertiesValues (867): the ground-model parameter values.
  TSClass_InputPropertiesValues* GroundModelPropertiesValues() const;
  String UnitSystemGUID() const { return GetPVString(8); }
  void SetUnitSystemGUID(const String& v) { SetPVString(8, v); }
  String VariationName() const { return GetPVString(9); }
  void SetVariationName(const String& v) { SetPVString(9, v); }
  String FullName() const { return GetPVString(10); }
  void SetFullName(const String& v) { SetPVString(10, v); }
  String ConfigVersion() const { return GetPVString(11); }

  // --- computed ---
  bool IsGenerator() const override;
  int64_t VariationCount() const;

  // --- run time ---
  bool HasCoordinates = false;
  StavixPtr<TSClass_Table> GROOPTCopy;                 // copy of the object's G1GROOPT table
  StavixPtr<TSClass_TolvanO_Coordinates> Coordinates;  // parent: this ground mass

  // --- operations ---
  void PrepareProperties();
  void PrepareGroundModelProperties();
  void PrepareGroundUnitProperties();
  void SetupUnitSystem();
  void RefreshFieldContentOnSVObject();
  // Writes the ground mass into the engine input: a GroundmassModelGenerator
  // element (use-in-object-ids when asked) with GroundUnitGenerator units,
  // or as a result a GroundmassModel element with its engine names and
  // GroundUnit units.
  void TolvanXML(TTolvanXmlOut& parentNode, bool useInObjectIds, bool writeAsResult) const;
  bool ClassIsValid(TTS_ValidInfo& info);
  // The check tidies what it checks, so the base's const entry point runs it
  // on the object itself.
  bool ClassIsValid(TTS_ValidInfo& info) const override {
    return const_cast<TSClass_TolvanO_GroundMass*>(this)->ClassIsValid(info);
  }
};

void AddGroundMassClasses();

}  // namespace stavix
