// The values one object carries for the calculation module (a foundation, a
// foundation section, a ground unit, an execution, the parameters of a
// layer-query calculation), kept in configuration order, with the
// dependences that hide values, the formula parameters and the table fields
// they make; and the ordered sections of a foundation.
#pragma once

#include <cstdint>
#include <vector>

#include "calculation/TS_InputPropertyValue.h"
#include "core/TS_OBJ.h"
#include "queries/TS_SVQ_Layer.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_Record;
class TSClass_Table;
class TTolvanXmlOut;
class TTS_ValidInfo;

// Options of PrepareFromConfig, used as a set (bit n = option n).
enum TIpvPrepareOption : uint8_t { tipvpo_RemoveNotUsed = 0, tipvpo_UnvisibleNotUsed = 1, tipvpo_PrepareExisting = 2 };
using TIpvPrepareOptions = uint8_t;
constexpr TIpvPrepareOptions IpvPrepareOption(TIpvPrepareOption o) { return TIpvPrepareOptions(1u << o); }

class TSClass_InputPropertiesValues : public TS_Stavix, public TSVQ_FormelParams {
  STAVIX_CLASS(TSClass_InputPropertiesValues, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6734); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void AfterAddCollectionItem() override;

  TSClass_InputPropertyValue* Value(int i) const { return static_cast<TSClass_InputPropertyValue*>(At(i)); }
  // The editor arranges the inputs horizontally except inside a graphic document.
  bool HorizontalInputProperties() const;

  void PrepareFromConfig(const TSClass_InputProperties* config, const TSClass_InputPropertyRefs* propertyRefs,
                         TIpvPrepareOptions prepareOptions, const String& unitSystemGUID);
  TSClass_InputPropertyValue* AddProperty(const TSClass_InputProperty& inputProperty, const String& unitSystemGUID,
                                          bool autoValueIsDefault);
  TSClass_InputPropertyValue* GetPropertyValueByGUID(const String& propertyGUID) const;
  // Every "$MacroName$" (any letter case) of a value with definitions is
  // replaced by the value's ResultValue; other "$" texts stay.
  String ReplaceFormelParams(const String& calcFormel) const override;
  void AddToStructure(TSClass_FieldDefs& structure, const String& fldNamePrefix, const String& longNamePrefix) const;
  void AddToRecord(TSClass_Record& destinationRecord, const TSClass_FieldDefs& recordStructure,
                   const String& fldNamePrefix) const;
  int VariationCount() const;
  int GetVariationCount() const { return VariationCount(); }
  void SetupUnitSystem(const String& unitSystemGUID);
  bool HasUseFullDependencies() const;
  void CheckDependencies();
  void ResetDependenceUnvisible();
  void DisableShowUseInAnalysisName();
  void DisableShowVariations();
  void DisableAllowEdit();
  // The values that take part in the engine input, in set order.
  std::vector<TSClass_InputPropertyValue*> EngineInputValues() const;
  // Writes, in set order, the parameter element of every engine input value.
  void TolvanXML(TTolvanXmlOut& parentNode) const;

 private:
  // Ensures a value for the property (given the definition again, or added).
  TSClass_InputPropertyValue* EnsureValue(const TSClass_InputProperty& property, const String& unitSystemGUID,
                                          TPropRefSeriesValueCheck seriesValueCheck,
                                          TPropAutomaticType automaticType, bool showAutomaticType,
                                          bool autoValueIsDefault);
};

// The sections of a foundation, from the first to the last.
class TSClass_InputPropertiesValuesCollection : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputPropertiesValuesCollection, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_InputPropertiesValues* Section(int i) const { return static_cast<TSClass_InputPropertiesValues*>(At(i)); }
  void AddToTable(TSClass_Table& table, const String& fldNamePrefix) const;
  int VariationCount() const;
  int GetVariationCount() const { return VariationCount(); }
  bool IsInGenerator() const;
};

void AddInputPropertiesValuesClasses();

}  // namespace stavix
