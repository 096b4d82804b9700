// The complete definition of one table: description, field definitions,
// plausibility rules and calculation formulas, with the answers that
// depend on the table kind (depth and layer fields, SEP columns, generated
// inventory ids), value formatting for display and the INSERT and UPDATE
// commands of location tables.
#pragma once

#include <memory>

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "database/SDO_CORE_Records.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"

namespace stavix {

class TSClass_StavixTree;

// The INSERT command of a location table: the location id and the project id
// are the same for all its rows and are bound from parameters past the field
// list, which every record appended through AppendRecord (and so every
// TSClass_Record::AddDFRecord) holds from the start.
class TSLocationInsertCommand : public TSDO_DF_ExecuteCommand {
 public:
  TSLocationInsertCommand(int32_t locIDParam, int32_t locID, int32_t prjIDParam, String prjID)
      : FLocIDParam(locIDParam), FLocID(locID), FPrjIDParam(prjIDParam), FPrjID(std::move(prjID)) {}
  TSDO_DF_DataRecord* AppendRecord() override;
  int32_t LocIDParam() const { return FLocIDParam; }
  int32_t PrjIDParam() const { return FPrjIDParam; }  // -1 without one table set

 private:
  int32_t FLocIDParam;
  int32_t FLocID;
  int32_t FPrjIDParam;
  String FPrjID;
};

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
  // Inside a definitions holder: the localized display names, the field
  // definitions, the input-masks reference, the plausibilities and the
  // calculation formulas; elsewhere no child nodes.
  void TreeViewUI_CreateChildNodes() override;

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

  // --- commands of location tables ---
  // "UPDATE FinalTableName SET" fields 2 to MaxField from their parameters,
  // the record selected by the caller's condition and by RECID as parameter
  // 1; the table definition is the field list, so parameter n is field n.
  // The condition is SQL of the caller's making, taken as it is; the table
  // and field names are checked.
  std::unique_ptr<TSDO_DF_ExecuteCommand> LOCATION_CreateUpdateCmd(const String& finalTableName,
                                                                   const String& whereClausel, int maxField) const;
  // "INSERT INTO FinalTableName": fields 1 to MaxField from their
  // parameters, field 0 the location id and, with OneTableSet, PRJ_ID the
  // project id. Both are bound (parameter numbers one and two past the
  // field list) and every record the command appends already holds them.
  std::unique_ptr<TSLocationInsertCommand> LOCATION_CreateInsertCmd(const String& finalTableName, const String& prjID,
                                                                    bool oneTableSet, int32_t locID,
                                                                    int maxField) const;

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
