// The complete definition of one table: description, field definitions,
// plausibility rules and calculation formulas, with the answers that
// depend on the table kind (depth and layer fields, SEP columns, generated
// inventory ids), value formatting for display and the statement texts of
// location tables.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"

namespace stavix {

class TSClass_StavixTree;

class TSClass_TableStructure : public TS_Stavix {
  STAVIX_CLASS(TSClass_TableStructure, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  Variant GetSortValue() const override { return Variant(GetUserClassName()); }
  String GetObjectPathCollectionItemIdentifier() const override;
  int32_t GetClassImageIndex() const override;

  TSClass_TableDescription* Description() const { return GetChild<TSClass_TableDescription>(1); }
  TSClass_FieldDefs* FieldDefs() const { return GetChild<TSClass_FieldDefs>(2); }
  TS_Stavix* Plausibilities() const { return GetChild(3); }
  TS_Stavix* CalcFormulas() const { return GetChild(4); }

  // --- run-time fields ---
  bool ObjectTypeStructureChecked = false;
  bool StructurePhysicalChecked = false;
  bool DefaultTableChecked = false;
  bool HistoryTableChecked = false;
  StavixPtr<TS_Stavix> HistoryTableFieldDefs;  // TSClass_FieldDefs or none
  int32_t HistoryLastID = 0;
  bool ClassTableChecked = false;
  StavixPtr<TS_Stavix> ClassTableFieldDefs;  // TSClass_FieldDefs or none
  TS_Stavix* InputMasksRef() const { return inputMasksRef_.get(); }

  // --- depth and layer fields ---
  int GetDepthFromFldNr() const;
  int GetDepthToFldNr() const;
  int GetDepthLayerIDFld() const;
  int GetDepthLayerCntFld() const;
  int GetPlotLayerFld() const;

  // --- SEP layer format ---
  int GetSEPDefWB(int fieldIndex) const;
  bool IsSEPCompatible(int fieldIndex) const;
  bool HasDictionarySEP3() const;

  // --- options and kind ---
  bool HasTableOption(int flag) const;
  bool ObjectTypeStructureOK(int whatTab) const;
  int ShouldCreateINVID() const;
  static String GetTabTypeAsString(int aType);

  // --- dictionaries and validation ---
  TS_Stavix* GetFieldDictionary(int fldIndex) const;
  TS_Stavix* GetFieldDictionary(StringView fldName) const;
  void PrepareValidationInfo(int fieldIndex, TTS_ValidInfo& validInfo) const;
  int CalcBreakProz(int whatSignUse) const;

  // --- display ---
  String FormatFieldData(StringView fieldName, const String& fieldData, const String& formatString, int32_t atrcDrv,
                         double absDatum, TSVO_TransOpts transOpts,
                         const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;

  // --- statement texts of location tables ---
  // "UPDATE": fields 2 to MaxField set from their parameters, the record
  // selected by RECID as parameter 1; parameter n is the field at position n.
  String LOCATION_CreateUpdateCmdText(const String& finalTableName, const String& whereClausel, int maxField) const;
  // "INSERT": LOCID as a number, fields 1 to MaxField from their parameters.
  // With OneTableSet the project id is bound as the parameter one past the
  // last field (prjIDParam receives its number, -1 without OneTableSet): the
  // command's table definition is the field list followed by a PRJ_ID entry.
  String LOCATION_CreateInsertCmdText(const String& finalTableName, bool oneTableSet, int32_t locID, int maxField,
                                      int& prjIDParam) const;

  // --- parameter trees ---
  void AddFieldDefsParams(TSClass_StavixTree& tree, bool macroInDollar) const;
  void AddFieldDefsParams(TSClass_StavixTree& tree) const;

 private:
  StavixPtr<TS_Stavix> inputMasksRef_;
};

// The registered class of an id (a generic class when it has no
// implementation), TS_Stavix when the id is not registered.
const TS_ClassInfo& ModelClassOfId(uint16_t classId);

}  // namespace stavix
