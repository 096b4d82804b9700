// The location object: one location of a database project (borehole, well,
// sounding, measuring point or any other configured object type) with its
// parameters, its own copy of its object type's definitions and its data
// tables, and the run-time state of its register entry that is never stored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableData.h"
#include "objects/TS_DataSeqImportFilterIntf.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObjectDataSeq.h"
#include "objects/TS_StavixObjectParams.h"
#include "objects/TS_StavixObjectServices.h"
#include "projectstore/PJO_LocationObject.h"
#include "projectstore/PJO_LocReg.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}

class TSClass_DatabaseProject;
class TSClass_Table;

// One entry of a list of drawable class data: the table's display name, the
// class data's image index and the class data.
struct TStavixDrawClassItem {
  String Caption;
  int32_t ImageIndex = -1;
  TS_Stavix* Object = nullptr;
};
class TSClass_TableStructure;
class TSVO_SEPFltr;
class TSClass_Record;
class TSClass_FieldDef;
class TSClass_Dictionary;
class TSClass_IDList;
class TSClass_UGL_Layers;
class TTS_ValidInfo;
class TDictionaryQueryRestriction;

// How an editor moves between versions.
enum class TEditorNavigation : uint8_t { engd_GotoFirst, engd_GotoLast, engd_GotoPrev, engd_GotoNext, engd_Create };

// The version kind of a version title table.
enum class TVersionTableType : uint8_t { vttps_NotDefined, vttps_Layer, vttps_Pumping, vttps_WellDesign };

// The stream identity of a stored location object.
inline constexpr int16_t kLOCOBJOldStreamClassId = 2000;
const TSTMIdf& LOCOBJIdentifier();

// The text of the error raised when an object has no definitions at all.
inline constexpr const char* kLOCOBJNoDefinitions = "IERR:QK20140328";
// "The location object is stored in the format of the previous generation (%s); that format cannot be read."
inline constexpr uint16_t kLOCOBJMsgPreviousFormat = 60601;

// What the location object uses of the application root.
struct TLocationObjectServices {
  // The open project of that database and id in the registry of the
  // application root, or nullptr. Set at start-up; unset, an object has no
  // parent project.
  std::function<TSClass_DatabaseProject*(const String& databaseName, const String& projectID)> FindProject;
};
TLocationObjectServices& LocationObjectServices();

// The text setting of one well table of a well column: the use-text switch,
// the text template (field macros) and the alignment byte; the borehole
// logs' well-text settings hand theirs over in this form.
struct TWellTableTextSetting {
  int TabType = 0;  // 4 borehole, 5 backfill, 6 well design, 7 special features, 8 filter information
  bool UseTextSwitch = true;
  String Template;
  uint8_t Align = 0;
  bool UseText() const { return UseTextSwitch && !Template.empty(); }
};
// The five settings of a well column, indexed borehole, backfill, well
// design, special features, filter information.
struct TWellTextSettings {
  TWellTextSettings() {
    const int types[5] = {4, 5, 6, 7, 8};
    for (int i = 0; i < 5; ++i) Items[size_t(i)].TabType = types[i];
  }
  std::array<TWellTableTextSetting, 5> Items;
  const TWellTableTextSetting& Borehole() const { return Items[0]; }
  const TWellTableTextSetting& Backfill() const { return Items[1]; }
  const TWellTableTextSetting& WellDesign() const { return Items[2]; }
  const TWellTableTextSetting& Special() const { return Items[3]; }
  const TWellTableTextSetting& Filter() const { return Items[4]; }
};

class TSClass_StavixObject : public TS_Stavix, public TPJO_LocationObject {
  STAVIX_CLASS(TSClass_StavixObject, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;

  // --- stored children ---
  TSClass_StavixObjectParams* Params() const { return GetChild<TSClass_StavixObjectParams>(1); }
  // Child 2, else ExtObjectTypeDefinitions; raises "IERR:QK20140328" (not
  // an EStavixError) when there is neither.
  TSClass_ObjectTypeDefinitions* ObjectTypeDefinitions() const;
  TSClass_Tables* DataTables() const { return GetChild<TSClass_Tables>(3); }

  // --- run-time fields ---
  TSClass_ObjectTypeDefinitions* ExtObjectTypeDefinitions = nullptr;  // not owned
  std::array<StavixPtr<TSClass_Tables>, 6> CategorieTables;
  StavixPtr<TSClass_Table> DesignProfile;
  String DatabaseName;
  String CreateDate;
  int32_t LocRegOptions = 0;
  bool DataSeqDataLoaded = false;
  bool LocRegUpdate = false;
  bool LastLayerDepthChecked = false;
  TUnitType LoadedUnitType = TUnitType::tuc_original;
  uint8_t ActConversionType = 0;  // uvc_NoConversion
  bool UnitsConverted = false;
  bool ShowImperialUnit = false;
  String REM_LoadTK25, REM_LoadARFACH, REM_LoadARNUM;
  double REM_CurrentXCoord = 0, REM_CurrentYCoord = 0, REM_CurrentZCoordB = 0;
  bool REM_ZURUV_CalcGemError = false;

  // --- derived values ---
  String ObjectDescriptor() const;
  String ObjectTypeNameUILocalized() const;
  String ObjectTypeNameIPLocalized() const;
  int32_t ObjectID() const { return int32_t(Params()->LocationID()); }
  String ProjectID() const { return Params()->ProjectID(); }
  bool ObjectReadOnly() const { return (LocRegOptions & 1) != 0 || UnitsConverted; }
  bool IsSEP3() const;
  String DatabaseUserName() const;
  TSClass_DatabaseProject* ParentProject() const;

  // --- what the project store uses ---
  TS_Stavix& LocationStavix() override { return *this; }
  TSClass_ObjectTypeDefinitions* LocationDefinitions() const override { return ObjectTypeDefinitions(); }
  TSClass_Tables* LocationTables() const override { return DataTables(); }
  String LocationDescriptor() const override { return ObjectDescriptor(); }
  String LocationProjectID() const override { return ProjectID(); }
  void SetLocationProjectID(const String& projectID) override { Params()->SetProjectID(projectID); }
  int32_t LocationID() const override { return ObjectID(); }
  void SetLocationID(int32_t locationID) override { Params()->SetLocationID(uint32_t(locationID)); }
  String LocationINVID() const override { return Params()->INVID(); }
  void INVID_SetLocation(const String& projectID, int32_t locationID) override;
  String LocationDatabaseName() const override { return DatabaseName; }
  void SetLocationDatabaseName(const String& name) override { DatabaseName = name; }
  String LocationCreateDate() const override { return CreateDate; }
  void SetLocationCreateDate(const String& date) override { CreateDate = date; }
  int32_t LocationRegOptions() const override { return LocRegOptions; }
  void SetLocationRegOptions(int32_t options) override { LocRegOptions = options; }
  bool LocationRegUpdate() const override { return LocRegUpdate; }
  void SetLocationRegUpdate(bool update) override { LocRegUpdate = update; }
  bool LocationDataSeqDataLoaded() const override { return DataSeqDataLoaded; }
  void SetLocationDataSeqDataLoaded(bool loaded) override { DataSeqDataLoaded = loaded; }

  void RUNTIME_InitialisationLoadFromProject(const String& databaseName, const String& projectID, int32_t locationID,
                                             TSClass_ObjectTypeDefinitions& source, const String& objectType,
                                             const String& createDate, int32_t regOptions) override;
  void RUNTIME_InitialisationBeforeLoad(const String& databaseName, const String& projectID, int32_t locationID,
                                        TSClass_ObjectTypeDefinitions& source, const String& objectType,
                                        const String& createDate, int32_t regOptions) override;
  void RUNTIME_PrepareTempTables() override;
  void RUNTIME_SpecialInitsAfterLoad() override;
  void RUNTIME_SpecialInitsAfterCreate(bool asImport) override;

  TSClass_Table* TABLES_TableNeeded(const String& descriptor) override;
  TSClass_Table* TABLES_FindTable(const String& descriptor) const override;
  void TABLES_RemoveEmptyTables() override;
  void TABLES_ResetUpdateFlags() override;
  void TABLES_SetAllUpdStatus() override;
  bool TABLES_CalculateUpdated() override;
  void TABLES_RecodeInputCodes() override;
  bool TABLES_HasWellVersions() const override;
  bool DATASEQ_HasBlobs() const override;
  TSClass_Tables* TABLES_CategoryTables() const override { return CategorieTables[0].get(); }


  // ------------------------------------------------------------------
  // Object tables, head data, inventory ids, update flags, before-save
  // calculations and run-time initialisation (TABLES_, GENDATA_, INVID_,
  // RUNTIME_)
  // structures (checked ones only) and tables
  TSClass_TableStructure* TABLES_FindStructure(StringView descriptor) const;
  TSClass_TableStructure* TABLES_FindStructure(int tableType) const;
  TSClass_TableStructure* TABLES_FindGenDataStructure() const { return TABLES_FindStructure(1); }
  String TABLES_GetLongTabNameIPLocalized(StringView descriptor) const;
  bool TABLES_TableIsClassData(StringView descriptor) const;
  String TABLES_GetFieldDictDesc(StringView descriptor, int fieldNr) const;
  TSClass_Table* TABLES_FindTableByType(int tableType) const;
  TSClass_Table* TABLES_TableNeeded(int tableType);
  TSClass_Table* TABLES_CreateObjectTable(const TSClass_TableStructure& structure);
  TSClass_Table* TABLES_CreateObjectTable(StringView descriptor);
  StavixPtr<TSClass_Table> TABLES_CreateEmptyObjectTable(StringView descriptor);
  void TABLES_CreateSpezialTables(int tableType);
  void TABLES_DeleteSpezialTabs(int tableType);
  void TABLES_DeleteTable(StringView descriptor) { DataTables()->DeleteTableByDescriptor(descriptor); }
  TS_Stavix* TABLES_FindTableClassData(StringView descriptor, uint16_t classId) const;
  TS_Stavix* TABLES_FindTableClassDataByType(int tableType, uint16_t classId) const;
  TS_Stavix* TABLES_FindTableClassData(uint16_t classId, String& descriptor) const;
  TS_Stavix* TABLES_FindTableClassData(uint16_t classId) const;
  TS_Stavix* TABLES_FindLayerDataClass(StringView dataSource) const;
  // The class data that draw an edit preview, one item per table.
  void TABLES_AddStavixDrawClasses(std::vector<TStavixDrawClassItem>& list) const;
  // Draws the edit preview of the class data of the table into the
  // rectangle; false when the table is missing, its class data has none or
  // there is no device context.
  bool TABLES_DrawStavixClass(StringView source, gfx::DeviceContext* drawDC, const TRect& destination) const;
  // records
  int TABLES_GetRecordCount(StringView descriptor) const;
  // The same count, for callers that name the table by its descriptor.
  int TABLES_GetRecordCountByDescriptor(StringView descriptor) const;
  bool TABLES_HasDataInSepzTable(int tableType) const;
  int TABLES_GetTypeDependedRecordCount(StringView descriptor, int32_t layerID) const;
  TSClass_Record* TABLES_GetRecord(StringView descriptor, int recordNr, int32_t layerID) const;
  void TABLES_DeleteLastEmptyRecord(StringView descriptor, int32_t layerID);
  bool TABLES_RecordWasInserted(StringView descriptor, int recordIndex) const;
  double TABLES_GetMaxTableDepth(const TSClass_Table* table) const;
  double TABLES_GetMaxTableDepth(StringView descriptor) const;
  double TABLES_GetMaxTableDepth(int tableType) const;
  TSClass_TableStructure* TABLES_FindMacroTable(const String& macro, StringView predefinedINVID, String& tableName,
                                                int& recordNo) const;
  void TABLES_SetGridFldIndexes(const TSClass_TableStructure& structure, std::vector<int>& fieldIndexes) const;
  void TABLES_SetGridFldIndexes(StringView descriptor, std::vector<int>& fieldIndexes) const;

  // head data
  std::vector<TSClass_TableStructure*> GENDATA_Structures() const;
  TSClass_Record* GENDATA_FindRecord(StringView descriptor);
  String GENDATA_GetFieldContent(StringView fieldName);
  int32_t GENDATA_GetFieldContentInteger(StringView fieldName);
  double GENDATA_GetFieldContentReal(StringView fieldName);
  double GENDATA_GetFieldContentDateTime(StringView fieldName);
  bool GENDATA_HasFieldContent(StringView fieldName, StringView content) {
    return GENDATA_GetFieldContent(fieldName) == content;
  }
  bool GENDATA_HasSameFieldContent(StringView fieldName, StringView content);
  TSClass_FieldDef* GENDATA_FindField(StringView fieldName, TSClass_TableStructure** structure = nullptr) const;
  bool GENDATA_HasField(StringView fieldName) const { return GENDATA_FindField(fieldName) != nullptr; }
  double GENDATA_GetElevation() { return GENDATA_GetFieldContentReal(u"ZCOORDB"); }
  double GENDATA_GetEndDepth() { return GENDATA_GetFieldContentReal(u"ZCOORDE"); }
  String GENDATA_GetShortName() { return GENDATA_GetFieldContent(u"SHORTNAME"); }
  String GENDATA_GetLongName() { return GENDATA_GetFieldContent(u"LONGNAME"); }
  double GENDATA_GetX() { return GENDATA_GetFieldContentReal(u"XCOORD"); }
  double GENDATA_GetY() { return GENDATA_GetFieldContentReal(u"YCOORD"); }
  int32_t GENDATA_GetEPSG() { return GENDATA_GetFieldContentInteger(u"EPSG"); }
  bool GENDATA_HasCoordinates() { return GENDATA_GetX() != 0 || GENDATA_GetY() != 0; }
  void GENDATA_SetFieldContent(StringView fieldName, const String& content, bool doOverride, bool onlyInChangedRecords);
  void GENDATA_SetFieldContentDateTime(StringView fieldName, double content, bool doOverride,
                                       bool onlyInChangedRecords);
  void GENDATA_SetFieldContentReal(StringView fieldName, double content, bool doOverride);
  void GENDATA_SetFieldContentInteger(StringView fieldName, int64_t content, bool doOverride);
  void GENDATA_SetLongName(const String& name);
  void GENDATA_PrepareAllHeadRecords();
  void GENDATA_UpdateRecord(const TSClass_Table& table, const std::vector<int>& fields);
  String GENDATA_MainTableDescriptor() const;
  void GENDATA_BuildTableStructure(TSClass_TableStructure& structure) const;
  void GENDATA_BuildRecord(const TSClass_Table& table, TSClass_Record& record);
  bool GENDATA_IsStavixClass(String& descriptor) const;
  bool GENDATA_IsStavixClass() const { String d; return GENDATA_IsStavixClass(d); }
  TSClass_Table* GENDATA_GetStavixClassTable() const;
  void GENDATA_SetStavixClassTableUpdated();
  bool GENDATA_WasChanged();
  bool GENDATA_ObjectReadOnly() const;
  bool GENDATA_ReadOnly() const;
  bool GENDATA_MainTableAllowInsertRecord() const;
  bool GENDATA_HasUnvisibleTable() const;
  struct TImportCol {
    int ImportIdx = 0;
    String DestName;
  };
  void GENDATA_ImportData(const TSClass_Record& importRecord, const std::vector<TImportCol>& importCols,
                          const String& importDateFormat, std::vector<String>* protocol);
  void GENDATA_SetDefaults(const TSClass_ObjectTypeDefinitions& source);
  int32_t GENDATA_CHECK_GETTK25PRJID(StringView projectID) const;
  bool GENDATA_CHECK_TK25PRJID(StringView projectID);
  bool GENDATA_CHECK_HLUGARNUM(const String& registerTable, bool excludeLOCID);

  // inventory ids
  String INVID_GetLocationInvType() const;
  String INVID_GetTableInvType(int tableType) const;
  String INVID_GetLocationINVID() const;
  String TABLES_GetNewInvID(const TSClass_Table& table, int invFieldNr) const;
  bool TABLES_GetInvIdByRecId(int tableType, int32_t recordID, String& invID) const;
  String INVID_GetINVIDByDataSourcePosition(int dataSourceType, int position) const;
  String INVID_GetLongName(StringView invID);
  String INVID_GetLongNameByDataSourcePosition(int dataSourceType, int position);
  // Lines "long name<TAB>[INVID]": 1 the location, 2 its filters, 3 its samples.
  void INVID_GetInvIDList(int whatInvs, std::vector<String>& list);
  String INVID_ChangeObject(StringView invID, StringView newProjectID, int32_t newLocationID) const;
  String INVID_ChangeObject(StringView invID) const { return INVID_ChangeObject(invID, ProjectID(), ObjectID()); }
  void INVID_ListChangeObject(std::vector<String>& invIDs, StringView newProjectID, int32_t newLocationID) const;
  void INVID_ChangeTableINVID(int tableType, int invFieldNr, const String& newProjectID, const String& newInvType,
                              int32_t newLocationID);
  void INVID_ChangeASBINVID(const String& newProjectID, int32_t newLocationID);
  void INVID_ChangePRBINVID(const String& newProjectID, int32_t newLocationID);
  void INVID_ChangeINVID(const String& newProjectID, int32_t newLocationID);
  void INVID_ChangeLinks(const String& newProjectID, int16_t newLocationID) override;
  // One INVID with its record (nullptr for the location).
  using TINVIDList = std::vector<std::pair<String, TSClass_Record*>>;
  void INVID_PrepareINVIDs(int invIDType, StringView frameINVID, StringView invKinds, StringView invKindField,
                           bool invKindsExclude, const String& optionalSelection, TINVIDList& list);

  // update flags, before-save calculations, computed fields
  void TABLES_SetUpdateFlagsBeforeImport();
  void TABLES_CheckSetLocRegUpdate(StringView fieldName);
  void TABLES_SpecialCalcBeforeSave(uint8_t options) override;
  void TABLES_SpecialCalcLayersBeforeSave(uint8_t options);
  void TABLES_AutoCalculateFields(uint8_t options);
  void TABLES_AutoCalculateFormulas(uint8_t options);
  void TABLES_AutoCalculateOnChangeFields(uint8_t options);
  String TABLES_LOCVARS_SpecialMacros(uint8_t options, const String& sourceMacro,
                                      const TSClass_Table* table, const TSClass_Record* record,
                                      bool formulaCalculation, bool& parameterError);
  // "%EGIS_GETPOINTVALUE": the value of the GIS file that the database's
  // parameter Source names at the record's point; false on any error.
  bool GISPointValueMacro(const std::vector<String>& parameters, const TSClass_Table* table,
                          const TSClass_Record* record, bool formulaCalculation, String& value) const;
  // "%SLQ=key": the location variable of the layer query that the
  // database's parameter key names (key + "OPERATION", key + "OPERATIONID"
  // give the operation); false on any error.
  bool LayerQueryVariableMacro(uint8_t options, const String& key, const TSClass_Table* table,
                               const TSClass_Record* record, String& value);
  void TABLES_ClearAutoCharIDs(const TSClass_TableStructure& structure, TSClass_Record& record) const;
  // options: the import options of the project store (TPJO_ImportLOCOption bits)
  static bool TABLES_ObjectHasOnlyGeneralData(uint8_t options);

  // run time
  void RUNTIME_InitialisationNewInProject(const String& databaseName, const String& projectID, int32_t locationID,
                                          TSClass_ObjectTypeDefinitions& source, const String& objectType) override;
  // withTempTables: also the run-time tables derived from the data (off
  // where a load builds them once its data are read)
  void RUNTIME_Initialisation(const String& projectID, int32_t locationID, TSClass_ObjectTypeDefinitions& source,
                              const String& objectType, bool withTempTables = true);
  void RUNTIME_Prepare();
  void RUNTIME_PrepareStructureData();
  void RUNTIME_SpecialInitsBeforeEdit();
  bool RUNTIME_SpecialWarningAfterEditAfterSave();
  void RUNTIME_PrepareForGraphic() override;
  void RUNTIME_AddProjectInfoForGraphic();
  TSClass_FieldDef* RUNTIME_AddGenDataField(const String& name, const String& type, uint8_t length, uint8_t decimals,
                                            const String& longName);
  bool RUNTIME_LocCreateDOZA() const;
  bool RUNTIME_LocEditZURUV() const;
  bool RUNTIME_CanDeleteFromDatabase() const;
  void RUNTIME_PrepareBasicMacros();
  String RUNTIME_CalcSimpleMacros(const String& macro);
  // ------------------------------------------------------------------

  // --- taking over another object's data ---
  void TABLES_AssignMapObjectType(TPJO_LocationObject& source, bool clearSourceTableData) override;
  // The head values of the source's checked general-data structures, field
  // by field, into this object's fields of the same names.
  void TABLES_AssignGENDATA(TPJO_LocationObject& source);
  // The class data of the source's tables whose structures have class data.
  void TABLES_AssignClassData(TPJO_LocationObject& source);
  // The records of the source's table into this object's table of the
  // destination descriptor, value by value for the fields of the same name
  // whose definitions accept the source's data; the record ids are kept.
  // changeList: lines "source name|destination name" that rename a field
  // on the way (nullptr: none).
  void TABLES_AssignDataByFieldName(TPJO_LocationObject& source, const String& sourceDescriptor,
                                    const String& destinationDescriptor,
                                    const std::vector<String>* changeList = nullptr);
  bool TOLVAN_IsResultObject() const override;

  // ------------------------------------------------------------------
  // Layer texts, layer checks, summaries and code replacement
  // (TS_StavixObjectLayerTexts.cpp, TS_StavixObjectLayerChecks.cpp,
  // TS_StavixObjectLayerSums.cpp, TS_StavixObjectNEN.cpp)
  // Frees the data tables and gives every table of the definitions one
  // record of sample values ("A", "B", "1", "03.01.1964").
  void TABLES_CreateDummyRecordWithData();
  // Replaces the code (or quoted text) toSearch in the coded value oldInh of
  // field fieldNr; true when it was found. newFieldData: the new value.
  bool TABLES_ReplaceCodes(const TSClass_TableStructure& tabDef, int fieldNr, const String& oldInh,
                           const String& toSearch, const String& toReplace, String& newFieldData) const;
  // Replaces in every record of the table's field; the number of values
  // changed (0 and wasReadOnly for protected data).
  int TABLES_SearchAndReplace(const String& aTab, const String& fieldName, const String& toSearch,
                              const String& toReplace, bool& wasReadOnly, bool withWildCard);
  void TABLES_InsertLink(int lnkType, const String& aInv, const String& aInvT) override;

  // layer texts
  String LAYERS_GetDefaultMacro(const String& tabDesc, uint8_t atrcDrv, TWB_WhatText whatText) const;
  void LAYERS_CalculateMacro(TSClass_Table* dataTable, const String& tabDesc, uint8_t atrcDrv, double von, double bis,
                             bool autoRange, TSVO_TransOpts transOpts, const String& macro, double angleFactor,
                             TSVO_LayerTexts& resTxte, TSVO_SubLayerTexts* resSubs);
  void LAYERS_CalculateRecordMacro(TSClass_Table& table, TSClass_Record& gRecord, double hg, double lg,
                                   const String& macro, int32_t translationID, TLTO_CalculatedLocTypeVars& calcVars,
                                   TSVO_TransOpts transOpts, TSVO_LayerTexts& resTxte, TSVO_SubLayerTexts* resSubs);
  String LAYERS_CalculateRecordMacro(TSClass_Table& table, TSClass_Record& gRecord, const String& macro,
                                     int32_t translationID, TSVO_TransOpts transOpts);
  bool SVQ_CalcSLQTexte(const String& txFormel, const TSVO_LayerPics& dinPics, TSVO_LayerTexts& resTxte);
  // One line a layer (sub-records as "  >" lines), each with its record.
  using TFullTextLines = std::vector<std::pair<String, TSClass_Record*>>;
  void LAYERS_CreateFullText(const String& tabDesc, TFullTextLines& theText, int maxFields, bool forSEP,
                             char16_t decSep, bool& hasComponents, TSClass_TableStructure* mainTabDef,
                             TSClass_TableStructure* subTabDef);
  void LAYERS_CreateFullTextEditor(const String& tabDesc, TFullTextLines& theText, char16_t decSep,
                                   bool& hasComponents, TSClass_TableStructure* mainTabDef,
                                   TSClass_TableStructure* subTabDef);
  void LAYERS_CreateFullTextSEPExport(const String& tabDesc, TFullTextLines& theText);
  void LAYERS_UpdateFullText(const String& tabDesc, const std::vector<String>& theText);

  // layer checks
  bool LAYERS_DABOValidation(const TSClass_TableStructure& validateTableStructure, TSClass_Record& validateRecord,
                             const TSClass_IDList& fields, TTS_ValidInfo& validInfo);
  void LAYERS_GetDABOSchichtInfo(const TSClass_Record& aRecord, const TSClass_TableStructure& structure,
                                 bool& isDABOW, bool& isDABOK, bool& isDABOABF, bool& hasRegStrat) const;
  String LAYERS_GetDABORegStratClassData(const String& chronoStrat, const TSClass_Dictionary* chronoDic,
                                         int32_t& codeCount, bool& alterOK);
  String LAYERS_CalcDABOTextDS(const TSClass_Record& layerRecord, const String& tabDesc, int32_t what,
                               uint8_t atrcDrv) const;
  // -1 when every record passed, else the index of the last faulty record.
  int LAYERS_CheckSyntax(const String& tabDesc, std::vector<String>* errorLog);
  int32_t SVQ_GetSyntaxSLS(const String& aDesc);
  String SVQ_CheckSchichtSyntaxSLS(const String& aDesc, TSClass_Table& theTab, TSClass_Record& theDS);
  // The depth checks of an edited layer record (fields: the edited fields).
  void Edit_ValidateLayerDepths(const TSClass_TableStructure& validateStructure, const TSClass_Record& validateRecord,
                                const TSClass_IDList& fields, TTS_ValidInfo& validInfo);

  // summaries, preview, ground units
  bool LAYERS_CalculateSummaryTables();
  bool LAYERS_CalculateSummaryTable(const String& tableDesc);
  void LAYERS_LayerPreview_Change(TSClass_StavixObject& sourceObject, const String& dataTableDescriptor,
                                  const String& drawTableDescriptor, TSClass_UGL_Layers* uglLayers,
                                  int recordIndex);
  void LAYERS_AddGroundUnitData(TSClass_Table& aDataTable, TSClass_Table& aDepthTable,
                                const String& groundUnitField);
  // The NEN 5104 classification of every record of "NLGCLAAG".
  void LAYERS_CalcDHV();

  // --- layers: depth ranges, records, sign parts, signs and pictures ---
  // Top and base of the record's layer; the flags tell that a sub-record's
  // top or base was taken from its main layer.
  void LAYERS_GetLayerBegEnd(const TSClass_Table& table, const TSClass_Record& layerRecord, double& depthFrom,
                             double& depthTo, bool& hgCalculated, bool& lgCalculated) const;
  void LAYERS_GetLayerBegEnd(const TSClass_Table& table, const TSClass_Record& layerRecord, double& depthFrom,
                             double& depthTo) const;
  void LAYERS_GetLayerBegEnd(const String& tableDescriptor, const TSClass_Record& layerRecord, double& depthFrom,
                             double& depthTo) const;
  // Range of the main layer with that id and, with extFld, that field's value
  // in the main record.
  String LAYERS_GetMainFromTo(const TSClass_Table& table, int32_t actLayerId, const String& extFld, double& depthFrom,
                              double& depthTo) const;
  String LAYERS_GetMainFromTo(const String& tableDesc, int32_t actLayerId, const String& extFld, double& depthFrom,
                              double& depthTo) const;
  TSClass_Record* LAYERS_GetRecordByDepth(const String& tabDesc, double aDepth) const;
  // The range of layer i for the passes that walk the layers in order: hg
  // holds the base of the layer before; false when the record yields no layer.
  bool LAYERS_CheckRecordRange(const TSClass_Table& table, const TSClass_Record& layerRecord, int i, bool isNullBased,
                               bool isDepthNumb, int depthFromFld, int depthToFld, double& hg, double& lg) const;
  // Whether the layer hg..lg lies in the window von..bis, and the part drawn.
  static bool LAYERS_LayerInRange(double hg, double lg, double von, double bis, bool autoRange, double& drawTop,
                                  double& drawBottom);
  bool LAYERS_GetSubMinMax(const String& tabDesc, int32_t actLayerId, double& minDepth, double& maxDepth) const;
  int LAYERS_GetLayerRecordPointers(const String& tabDesc, bool withSubs,
                                    std::vector<TSClass_Record*>& resultRecords) const;
  static int LAYERS_GetLayerComponents(const TSClass_Table& layerTab, int layerIDFld, int32_t layerID, int layerCntFld,
                                       std::vector<TSClass_Record*>& comps);
  bool LAYERS_RecordNeeded(const String& tabDesc, int recordIndex, int32_t layerID, bool doInsert, bool useDefs);
  void LAYERS_DeleteRecord(const String& tabDesc, int recordIndex, int32_t layerID);
  bool LAYERS_CheckLastDepth(const String& tabDesc);
  // Top of the first and base of the last ground-description layer.
  void LAYERS_UGL_GetMinMaxDepth(double& aTop, double& aBottom) const;

  void LAYERS_CalulateFieldSignParts(const TSClass_Record& layerRecord, const TSClass_TableStructure& layerStructure,
                                     int fieldNr, TWBO_GAnteile& gAnteile, TConsistencyRefs& konsistenz,
                                     const String& dictionaryDesc, uint8_t anLangDrv) const;
  void LAYERS_CalulateRecordSignParts(const TSClass_Record& layerRecord, const TSClass_TableStructure& layerStructure,
                                      uint8_t atrcDrv, uint8_t whatSignUse, TWBO_GAnteile& gAnteile,
                                      TConsistencyRefs& konsistenz) const;
  void LAYERS_CalculateRecordPicture(const TSClass_Record& layerRecord, const TSClass_TableStructure& layerStructure,
                                     uint8_t atrcDrv, uint8_t whatSignUse, TLayerSignType layerSignType,
                                     TLayerSign& createdSign, TConsistencyRefs& konsistenz) const;
  String LAYERS_CalculateRecordNormText(const TSClass_Record& layerRecord, const TSClass_TableStructure& layerStructure,
                                        uint8_t atrcDrv, uint8_t whatSignUse) const;
  // The codes of the record whose code-group option sonderCode is set, as
  // norm texts, codes or long texts.
  String LAYERS_CalculateRecordSpecialText(const TSClass_Record& layerRecord,
                                           const TSClass_TableStructure& layerStructure, uint8_t atrcDrv,
                                           uint8_t sonderCode, TWB_WhatText whatText) const;
  // The long names of the sign fields of the level, one a line (CR).
  String LAYERS_GetSignLevelFieldNames(const String& tabDesc, uint8_t whatSignUse) const;

  bool LAYERS_CalculateTablePictures(const String& tabDesc, uint8_t signLevel, TSVO_LayerPics& resDINPic,
                                     int32_t& breakProz) const;
  bool LAYERS_CalculateMergedTablePictures(const String& tabDesc, TSVO_LayerPics& resDINPic) const;
  bool LAYERS_ComponentsDORA_Z1(const String& tabDesc, const String& layerTypeField,
                                TSVO_ComponentPics& resCOMPic) const;
  bool LAYERS_ComponentsG1(const String& tabDesc, TSVO_ComponentPics& resCOMPic) const;
  bool LAYERS_CalcSpezialPictures(const String& tabDesc, int32_t spezCode, bool useComponentData,
                                  TSVO_SpecialPics& resGrf) const;

  // --- layer tables, layer versions and interpretation groups ---
  // One line a layer table ("name [descriptor]") or run-time version table;
  // with addUGLDescriptionTypes also the description types of a ground description.
  void LAYERS_AddTableNames(std::vector<String>& list, bool addUGLDescriptionTypes) const;
  // The same lines sorted, each as "23", a tab and the line.
  void LAYERS_AddTableNamesLV(std::vector<String>& list, bool addUGLDescriptionTypes) const;
  String LAYERS_AutoFindTable() const;
  String LAYERS_GetSEPTabDesc() const;
  bool LAYERS_IsDINFormularTabDesc(const String& desc) const;
  // 0 when the full-text editor may edit the table, else the reason: 1 no
  // structure, 6 a read-only field, 4 no inserting or deleting, 5 a
  // depth-numbered table, 3 a value holding "/".
  uint8_t LAYERS_CanUseFullEditor(const String& tabDesc) const;
  bool LAYERS_GetVersionByIntGruppe(const String& grpDesc, bool autoTab, String& versDesc) const;
  String LAYERS_GetSVDescByVersionName(const String& svVersionName) const;
  String LAYERS_GetVersionNameBySVDesc(const String& descriptor) const;
  int32_t LAYERS_GetSVVersionCount() const;
  bool LAYERS_SEP3SchichtVersionIsERST(int32_t version) const;
  bool LAYERS_TableHasIntKlassen(int32_t svzID) const;
  void LAYERS_SetIntGruppe(int32_t svzID, const String& intGrp);
  // The new version number, -1 on failure; versionRecordIndex: the new title record.
  int32_t LAYERS_CopyVersion(int32_t actVersion, int32_t& versionRecordIndex);
  String LAYERS_GetBestDOZA2() const;

  // --- AGS rows of the ground-description layers (TS_StavixObjectAGS.cpp) ---
  // The GEOL, DETL and legend rows of the borehole the description type
  // names (nothing when it names no ground-description borehole with
  // layers); the text of the legend step, empty when it succeeded.
  String LAYERS_ToAGS(std::vector<String>& geolList, std::vector<String>& detlList, std::vector<String>& abbrList,
                      bool ags31, const String& descriptionTypeDesc);
  String SVQ_GroundDescriptionCreateAGSLegend(const String& descriptionTypeDesc);
  void SVQ_GroundDescriptionPrepareTable(const String& dataSource, TSClass_Table& layerTable);

  // ------------------------------------------------------------------
  // Data sequences (DATASEQ_): register, per-sequence tables and loading
  // (TS_StavixObjectDataSeq.cpp), design profiles
  // (TS_StavixObjectDesignProfiles.cpp), parameters, curves, summary tables
  // and formulas (TS_StavixObjectDataSeqParams.cpp).
  // The register (type 10) and value (type 11) tables, or nullptr.
  TSClass_Table* DATASEQ_RegisterTable() const;
  TSClass_Table* DATASEQ_ValuesTable() const;
  // Gives each per-sequence table the name of its register record.
  void DATASEQ_NameTables();
  // The BLOB text of one sequence table: "depth<TAB>value<CR><LF>" a record
  // with a depth.
  String DATASEQ_CreateSndBlobString(const TSClass_Table& theTab) const override;
  // Loads the values of the named sequence (empty: all) on demand.
  void DATASEQ_CheckLoadGraphicData(bool addToDataTable, const String& dateSequenceName);
  void DATASEQ_CheckLoadGraphicData(bool addToDataTable, const std::vector<String>& dateSequenceNames);
  // Loads the value table from the database once (table form).
  void DATASEQ_CheckLoadData();
  void DATASEQ_UnloadData();
  bool DATASEQ_IsRegistered(const String& dsName) const;
  bool DATASEQ_Register(const String& aDesc, const String& aName);
  bool DATASEQ_CheckRegister(const String& aDesc, const String& aName);
  String DATASEQ_GetFirstName() const;
  TSClass_Table* DATASEQ_FindTableByName(const String& aSondiName) const;
  void DATASEQ_RenameSndTable(const String& altDesc, const String& altName);
  void DATASEQ_DeleteSndTable(const String& altDesc);
  void DATASEQ_DeleteEmptySndTables();
  void DATASEQ_RemoveAll();
  static TSClass_Record* DATASEQ_GetRecordByLG(const TSClass_Table& table, double lg);
  String DATASEQ_ReturnFreeSndDesc() const;
  void DATASEQ_UpdatedTempTables();
  TSClass_Table* DATASEQ_GetTable(const String& tabDesc) const;
  TSClass_Table* DATASEQ_GetTable(int32_t id) const;
  TSClass_Table* DATASEQ_CreateDataTable(const String& aDesc, const String& aName);
  // Raises 2081 when the name exists.
  TSClass_Table* DATASEQ_CreateNew(const String& aName);
  TSClass_Table* DATASEQ_TableNeeded(const String& sndName);
  TSClass_Record* DATASEQ_ReturnSndRegRecord(const String& tabDesc) const;
  String DATASEQ_GetUniplotParamDescription(const String& sndDesc) const;
  String DATASEQ_GetUniplotParamDescriptionHeader(const String& sndDesc) const;
  String DATASEQ_GetUniplotParamDescriptionStatusLine(const String& sndDesc) const;
  String DATASEQ_SetUniplotParamDescription(const String& sndDesc, const String& description);
  String DATASEQ_GetNamesDictionary() const;

  // design profiles: the run-time table DesignProfile ("$DPSTRUC")
  void DATASEQ_CreateDesignProfileTable();
  void DATASEQ_PrepareDesignProfileTable(const String& profilName);
  void DATASEQ_UpdateDesignProfiles();
  void DATASEQ_CreateDesignProfile(const String& profilName, TSVO_DesignProfilType designProfilType);
  void DATASEQ_DeleteDesignProfile(const String& profilName);
  void DATASEQ_RenameDesignProfile(const String& profilName);
  String DATASEQ_CalculateDesignProfileArea(int depthFieldIndex, int valueFieldIndex, double searchDepth) const;
  String DATASEQ_CalculateDesignProfileInterpolate(int depthFieldIndex, int valueFieldIndex, double searchDepth) const;

  // name lists and parameter trees
  void DATASEQ_AddNames(std::vector<String>& list, bool withTabs, bool namesOnly, bool reduceNames,
                        TSVO_SndListType sndListType) const;
  void DATASEQ_AddTableNamesLV(std::vector<String>& list) const;
  void DATASEQ_BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                               TLTO_BuildFieldListOptions buildFieldListOptions) const;
  void DATASEQ_BuildSampleParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                     String& prbInvTypeDesc) const;
  void DATASEQ_BuildLayerParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode) const;
  void TABLES_AddFieldNames(const String& tableDescriptor, TSClass_StavixTree& tree,
                            TSClass_StavixTreeNode* parentNode, TLTO_BuildFieldListOptions buildFieldListOptions,
                            const String& prefix) const;
  void TABLES_AddFieldNames(int tableType, TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                            TLTO_BuildFieldListOptions buildFieldListOptions, const String& prefix) const;
  // curves of samples ("-> "), head data ("-+  ") and layers ("-|  "):
  // records of depth (0) and value (1)
  void DATASEQ_CreateFromSamples(const String& graphicParamName, const std::vector<String>& invIDList,
                                 uint8_t punktDarstellung, TSClass_Table& destTable) const;
  void DATASEQ_CreateFromGenData(const String& graphicParamName, TSClass_Table& finalParamValues) const;
  void DATASEQ_CreateFromLayers(const String& graphicParamName, TSClass_Table& finalParamValues) const;
  // summary tables (owned by the caller) and formulas
  StavixPtr<TSClass_Table> DATASEQ_CreateSummaryTable(const std::vector<String>& sndNames) const;
  StavixPtr<TSClass_Table> DATASEQ_CreateSummaryTable(bool withData) const;
  static void DATASEQ_AddSNDToSummaryTable(const TSClass_Table& originalTable, TSClass_Table& summaryTable,
                                           int summaryFldIndex);
  void DATASEQ_FillSummaryTable(const std::vector<String>& sndNames, TSClass_Table& summaryTable) const;
  void DATASEQ_CalculateFormula(const String& formula);

  // The register values of the object (head table values and parameters).
  TPJO_LocRegObjectData LOCREG_ObjectData() const;
  // The general-data (type 1) table of the object, or nullptr.
  TSClass_Table* GENDATA_Table() const;

  // --- SEP records (TS_StavixObjectSEP.cpp; filters in TS_SEPRecords.h) ---
  // Reads one SEP record (its lines) into the object through the filter.
  // Meridian: the SEP code of the Gauss-Krueger strip to transform into (0:
  // none); saveX, saveY: head fields that keep the coordinates as read.
  // 0: read; 1: no head-data structure; 2: the lines ended inside the head
  // part; 3: the SEP layer table (or LGR2SVST) is missing.
  uint8_t IMPORT_ReadSEP1(const std::vector<String>& sep1, const TSVO_SEPFltr& impFltr, int32_t meridian,
                          const String& saveX, const String& saveY);
  // Recodes one imported layer record of a SEP-compatible structure through
  // the dictionaries of its fields.
  void IMPORT_RecodeSEPRecord(TSClass_Record& aRecord, const TSClass_TableStructure& tabDef) const;
  // Writes the object as SEP lines (appended). 0: written; 1: no head-data
  // structure; 2: no SEP filter for the object's type; 3: no layer table
  // (the head lines are written all the same).
  uint8_t EXPORT_WriteSEPToStrings(std::vector<String>& resultStrings);
  // The same with the given filter.
  uint8_t EXPORT_WriteSEPToStrings(std::vector<String>& resultStrings, const TSVO_SEPFltr& filter);

  // --- text macros, unit conversion, temporary tables and versions ---
  // Text macros (TS_StavixObjectMacros.cpp). A value list and an
  // inventory id may be absent (nullptr, empty).
  String TRANSLATE_Core(const String& theMacro, TSClass_Record* translateRecord, TSClass_TableStructure* tableStructure,
                        int32_t languageID, const TLTO_CalculatedLocTypeVars* theValueList, TSVO_TransOpts transOpts,
                        TStavixFieldType& calcVarType, const String& anInvid);
  String TRANSLATE_RecordDataExtendedSpezVar(const String& textMacro, TSClass_Record* translateRecord,
                                             TSClass_TableStructure* tableStructure,
                                             const TLTO_CalculatedLocTypeVars* theValueList,
                                             TStavixFieldType& calcVarType, const String& anInvid,
                                             TSVO_TransOpts transOpts, uint8_t atrc);
  String TRANSLATE_RecordDataExtended(const String& textMacro, TSClass_Record* translateRecord,
                                      TSClass_TableStructure* tableStructure,
                                      const TLTO_CalculatedLocTypeVars* theValueList, TSVO_TransOpts transOpts,
                                      uint8_t atrc);
  String TRANSLATE_RecordData(const String& textMacro, TSClass_Record* translateRecord,
                              TSClass_TableStructure* tableStructure, TSVO_TransOpts transOpts, uint8_t atrc);
  String TRANSLATE_GeneralDataExtended(const String& textMacro, const TLTO_CalculatedLocTypeVars* theValueList,
                                       TStavixFieldType& calcVarType, const String& anInvid, TSVO_TransOpts transOpts,
                                       uint8_t atrc);
  String TRANSLATE_GeneralData(const String& textMacro, TSVO_TransOpts transOpts, uint8_t atrc);
  String TRANSLATE_GeneralData(const String& textMacro, const TLTO_CalculatedLocTypeVars* theValueList,
                               TSVO_TransOpts transOpts, uint8_t atrc);
  String Translate_GeneralDataINVID(const String& textMacro, const String& anInvid,
                                    const TLTO_CalculatedLocTypeVars* theValueList, TSVO_TransOpts transOpts,
                                    uint8_t atrc);
  int32_t TRANSLATE_GenerateDescriptionGetInfo(const TSClass_TableStructure& tableStructure, String& fieldName) const;
  void TRANSLATE_GenerateDescription(TSClass_Record& translateRecord, TSClass_TableStructure& tableStructure,
                                     int32_t descriptionField, int32_t actLayerID);

  // Unit conversion (TS_StavixObjectUnits.cpp); a table set is a set of
  // table types, empty for all tables.
  bool UNITS_LocRegOptImperialUnit() const;
  bool UNITS_ShowLocRegOptImperialUnit() const;
  void UNITS_SetLocOptionsImperialUnit(bool setOn);
  void UNITS_SetPrimary(TUnitType primaryUnit) override;
  void UNITS_SetLocRegOptShowUnit(TUnitType showUnit);
  void UNITS_AssignLocRegOpt(int32_t aSourceLocRegOpt);
  void UNITS_PrepareConversionType();
  void UNITS_ConversionAfterLoad(const std::set<int>& aTabs);
  void UNITS_PrepareDynamicUnitFldFmt(TUnitType unitType) override;
  void UNITS_CheckConversion(TUnitType aUnitType, const std::set<int>& aTabs) override;

  // Temporary tables and table versions (TS_StavixObjectTempTables.cpp).
  static int32_t TTABS_GetTempTabID(const String& descriptor);
  static String TTABS_GetTempTabDesc(const String& prefix, int32_t id);
  static TSClass_Table* TTABS_FindTempTable(const TSClass_Tables* tTabs, int32_t id);
  static TSClass_Table* TTABS_FindTempTable(const TSClass_Tables* tTabs, const String& descriptor);
  void TTABS_CreateTempTableSet(int mainTableType, int subTableType, int splitID, StavixPtr<TSClass_Tables>& tTabs);
  void TTABS_CreateTempTables(int subTableType, const std::vector<int32_t>& listOfIds,
                              StavixPtr<TSClass_Tables>& tTabs);
  void TTABS_UpdateTempTables(int spezTabType, StavixPtr<TSClass_Tables>& theTTabs, int32_t actEditTabNo,
                              int32_t actEditTabRow, int32_t& actInvRecId);
  void TTABS_UpdateTempTables(int spezTabType, StavixPtr<TSClass_Tables>& theTTabs);
  TSClass_Table* TTABS_GetDetailTab(int tabType, int32_t anID) const;
  TSClass_Table* TTABS_GetDetailTabByRegisterRecord(int tabType, const TSClass_Record& regDS) const;
  bool TTABS_RegisterRecordEmpty(int tabType, const TSClass_Table& regTab, const TSClass_Record* regDS) const;
  bool TTABS_DetailTabEmpty(int tabType, const TSClass_Record& regDS) const;
  bool TTABS_GetTITDesc(TVersionTableType sType, String& theTitDesc, int32_t& vIntFld, String& detailTabDesc) const;
  TVersionTableType TTABS_GetVersionTableType(const String& tableDescriptor) const;
  int32_t TTABS_GetVersionFieldIndex(TVersionTableType versionTableType) const;
  int32_t TTABS_GetRecordVersion(const String& tableDescriptor, const TSClass_Record& gRecord) const;
  TSClass_Record* TTABS_GetGenRecordByVersion(TVersionTableType sType, int32_t intV, int32_t& sep3IntGrpFld) const;
  TSClass_Record* TTABS_GetGenRecordByVersion(TVersionTableType sType, int32_t intV) const;
  int32_t TTABS_GetFirstVersion(TVersionTableType sType) const;
  int32_t TTABS_GetNewVersionNumber(TVersionTableType sType) const;
  TSClass_Table* TTABS_CreateNewVersion(TVersionTableType sType, int32_t intV, String& titDesc, String& datDesc,
                                        int32_t& titDSNr);
  TSClass_Table* TTABS_CreateNewVersion(TVersionTableType sType, int32_t intV, int32_t& titDSNr);
  TSClass_Table* TTABS_CreateNewVersionTable(TSClass_Tables& theTTabs, const String& strDesc, const String& tabDesc);
  int32_t TTABS_DeleteVersion(TVersionTableType sType, int32_t intV);
  void TTABS_FindVersionTable(TVersionTableType sType, int32_t versionRecordIndex, String& titDesc, String& datDesc);
  bool TTABS_HasLayerTab(String& outTabDesc) const;
  static constexpr int32_t TTABS_GetWELLVersionFld() { return 4711; }
  void TTABS_PrepareTempASBVersionsStructures();
  void TTABS_PrepareWELLTable(int32_t versionID, int sourceTabType, int destTabType);
  void TTABS_PrepareWELLVersion(int32_t versionID);
  void TTABS_UpdateDataFromTempVersion(int32_t versionID, int asbActTabType);
  int32_t WELL_GetVersionByName(const String& versionName) const;
  void WELL_PrepareVersionByName(const String& versionName);
  String WELL_GetVersionNameByDesc(const String& descriptor) const;
  void WELL_AddVersionNames(std::vector<String>& list) const;
  void WELL_SaveCurentVersion();
  void WELL_RestoreCurentVersion();
  String WELL_GetStmTabDesc() const;
  String WELL_GetFILTabDesc() const;
  StavixPtr<TSClass_Table> WELL_CreateFILREGTable(const TSClass_Table& sourceTable) const override;

  // Head-data masks and site-plan symbols, field lists of inventory tables,
  // depth selectors of pre-selections and macro parameter trees
  // (TS_StavixObjectEditorAids.cpp; services in TS_StavixObjectServices.h).
  bool GENDATA_SetMaskFromLocVars();
  int32_t GENDATA_GetSitePlanSymbol(StringView fieldName, String& symbolDescription, int32_t& symbolOrder);
  String TABLES_GetINVTabFieldNames(int invTabType, std::vector<TFieldNameEntry>& list,
                                    TLTO_BuildFieldListOptions options, int startField) const;
  TSClass_TableStructure* LAYERS_IsDepthSelector(const TDepthSelectorInfo& selector, String& usedTable) const;
  bool LAYERS_HasDepthSelection(const TS_Stavix* preSelection) const;
  bool LAYERS_CheckDepthSelection(const TS_Stavix* preSelection, double bottomDepth) const;
  void TRANSLATE_BuildParameters(const String& tabDesc, TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                 bool addLocVars) const;

  // ------------------------------------------------------------------
  // Data-sequence import (ROST, UNIPLOT, ASCII, CSV) through an import filter
  // (TS_StavixObjectDSImport.cpp; the filter interface in
  // TS_DataSeqImportFilterIntf.h)
  void DATASEQ_Import(IDataSeqImportFilter& importFilter);
  void DATASEQ_ImportROST(IDataSeqImportFilter& impFilter);
  void DATASEQ_ImportASCII(IDataSeqImportFilter& impFilter);
  void DATASEQ_PrepareImport(IDataSeqImportFilter& importFilter);
  // A data sequence "340 nm" exists.
  bool DATASEQ_CanChangeRostBasis() const;
  // Evaluates the stored ROST sequences again for another baseline.
  void DATASEQ_ChangeRostBasis(double newBasis);

  // Results of the calculation module and dynamic measurement tables
  // (TS_StavixObjectResults.cpp). The input-property sets are class data of
  // the calculation area, reached through StavixObjectServices().
  void TOLVAN_SetCoords(const TSClass_Table& sourceTable);
  String TOLVAN_ConfigVersion() const;
  void TOLVAN_AddRuntimeGeneralData(const TS_Stavix& inputPropertiesValues, TSClass_TableStructure& generalDataStructure,
                                    const String& fldNamePrefix, const String& longNamePrefix);
  bool TOLVAN_AddRuntimeProfilData(const TS_Stavix& inputPropertiesValues, const String& dsPrefix);
  bool UGL_Borehole_InvalidConfigFile() const;
  // The tables of the object's dynamic measurement data (none without).
  std::vector<TSClass_Table*> DYNMESDATA_Tables() const;
  void DYNMESDATA_BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                  TLTO_BuildFieldListOptions options, const String& dataTableDesc) const;
  void DYNMESDATA_AddTableNames(std::vector<String>& list) const;
  TSClass_Table* DYNMESDATA_FindTable(const String& dataTableDesc) const;

  // Editing and validation of records (TS_StavixObjectEdit.cpp).
  TSClass_Table* EDIT_PrepareVersion(TVersionTableType sType, int32_t& version, int32_t& versionRecordIndex,
                                     String& masterTableDesc, String& detailTableDesc);
  TSClass_Table* EDIT_PrepareVersion(TVersionTableType sType, int32_t& version);
  // The version number reached, or -1.
  int32_t EDIT_NavigateVersion(TVersionTableType sType, TEditorNavigation navigation, int32_t& versionRecordIndex);
  void Edit_ValidateRecordContent(TSClass_Record& validateRecord, const TSClass_IDList& fields,
                                  TTS_ValidInfo& validInfo);
  // A layer-syntax message: invalid; a field named in its last brackets is
  // the offending one and the message is cut before them.
  void Edit_SyntaxMessageToValidInfo(const TSClass_Record& record, const String& message,
                                     TTS_ValidInfo& validInfo) const;
  TSClass_TableStructure* Edit_FindObjectSystemStructure(const TSClass_Record& aRecord) const;
  // The plausibilities and formulas of the system structure (none when empty).
  const TS_Stavix* Edit_FindObjectPlausibilities(const TSClass_Record& validateRecord) const;
  void Edit_ValidateObjectPlausibilities(TSClass_Record& validateRecord, TTS_ValidInfo& validInfo) const;
  const TS_Stavix* Edit_FindObjectFormulas(const TSClass_Record& editRecord) const;
  void Edit_CalculateObjectFormulas(TSClass_Record& editRecord, TSClass_IDList& calculatedFields,
                                    uint8_t formulaCalculationOptions) const;
  void Edit_FieldContentChanged(TSClass_Record& editRecord, int fieldIndex, TSClass_IDList& calculatedFields,
                                TSClass_IDList& dictionaryRefreshFields, String& calculationMessage);
  bool Edit_GetDictionaryRestriction(const TSClass_Record& editRecord, int fieldIndex, const String& defaultClassName,
                                     TDictionaryQueryRestriction& restriction);
  bool Edit_CanEditField(const TSClass_Record& editRecord, int fieldIndex);
  bool Edit_ZAZI_HasValidCoordinates();
  // The map-sheet keys at the location (kept in EDIT_ZAZIValidKeys, the
  // object's own list: the shared dictionary is not changed).
  bool Edit_PrepareZAZI_DictionaryBPKART();
  void Edit_ZAZI_TransformCoordinates(TSClass_Record& editRecord, TSClass_IDList& calculatedFields,
                                      String& calculationMessage);
  std::vector<String> EDIT_ZAZIValidKeys;
  // ------------------------------------------------------------------
  // --- wells, samples and groundwater (TS_StavixObjectWells.cpp,
  // TS_StavixObjectWellData.cpp, TS_StavixObjectSamples.cpp,
  // TS_StavixObjectGroundWater.cpp) ---
  // Translation-code driver numbers (word 5 of a table description).
  uint8_t TRC_GetMainDrvNumb() const;
  uint8_t TRC_GetASBDrvNumb() const;
  uint8_t TRC_GetPRBDrvNumb() const;
  uint8_t TRC_GetDrvNumb(const String& tabDesc) const;

  bool WELL_HasVersions() const;
  bool WELL_HasData(bool& hasLockedINV) const;
  bool WELL_FindBoreholeDiameter(double byDepth, int32_t& diameter) const;
  bool WELL_FindFilterByInvID(const String& searchInvID, TSClass_Record*& anFilDS,
                              TSClass_TableStructure*& filTabDef) const;
  void WELL_CreateDefaultTranslations(uint8_t atrcDrv, TWellTableTextSetting& wellTableText) const;
  String WELL_InsertWellText(TSVO_WellTextPics& resASBElemente, double von, double bis, uint8_t aAlign,
                             int32_t aFolgDum, int32_t aHalfDum, const String& mat, bool murmel) const;
  void WELL_CalcBackFillPics(uint8_t atrcDrv, uint8_t trcTx, const TWellTextSettings& wellText, bool hideBL,
                             double angleFactor, TSVO_BackFillPics& resASBPic, TSVO_WellDepthPics& resASBTeufen,
                             TSVO_WellTextPics& resASBElemente, int32_t& maxBlDum, double& minASBTiefe,
                             double& maxASBTiefe, bool& hasVFDum);
  int32_t WELL_CalcWellPictures(uint8_t atrcDrv, uint8_t trcTx, const TWellTextSettings& wellText,
                                const TSV_ASBHideRT& hideRT, double angleFactor, TSVO_WellPics& resARTPic,
                                TSVO_WellDepthPics& resASBTeufen, TSVO_WellTextPics& resASBElemente,
                                int32_t& maxRTDum, double& minASBTiefe, double& maxASBTiefe);
  void WELL_CalcSpecialPictures(uint8_t atrcDrv, uint8_t trcTx, const TWellTextSettings& wellText, bool hideSE,
                                double angleFactor, TSVO_WellPics& resASEPic, TSVO_WellDepthPics& resASBTeufen,
                                TSVO_WellTextPics& resASBElemente, int32_t& maxSEDum, double& minASBTiefe,
                                double& maxASBTiefe);
  bool WELL_CalcFILPics(uint8_t atrcDrv, TSVO_WellPics& resFILPics) const;
  bool WELL_CalcPictures(uint8_t atrcDrv, uint8_t trcTx, int32_t horBlKorr, const TWellTextSettings& wellText,
                         bool hideBL, bool hideSE, const TSV_ASBHideRT& hideRT, double angleFactor,
                         TSVO_BackFillPics& resASBAPics, TSVO_WellPics& resASBRPics, TSVO_WellPics& resASBEPics,
                         TSVO_WellDepthPics& resASBTeufen, TSVO_WellTextPics& resASBElemente, double& asbMinT,
                         double& asbMaxT, int32_t& asbMaxDum, int32_t& asbRohrAbst, int32_t& asbRohrBeg,
                         bool& needKorr, bool& hasVFDum);

  // Well data maintenance.
  void WELL_FindInvIDInRTTabs(const String& searchInvID, int32_t& tabNo, int32_t& row, int32_t& recID) const;
  bool WELL_CheckINVIDs(const String& rtDesc, const String& thePrjID);
  void WELL_AddBohrloch(double von, double bis, int32_t dum);
  void WELL_AddVerfullung(uint8_t what, double von, double bis);
  void WELL_AddFilter(int32_t toRT, double von, double bis, double dum, const String& mat);
  // Values and recids: name=value lines. Raises the conversion error when a
  // record id is requested and not mapped; checks every record first.
  void WELL_ChangeInvids(uint8_t spezTab, int32_t invFieldNr, const std::vector<String>& values,
                         const std::vector<String>& recids, bool restoreRecid);
  void WELL_ChangeInvIds(const std::vector<String>& values, const std::vector<String>& recids);
  void WELL_AssignData(TSClass_StavixObject& sourceObject);
  bool WELL_CheckFilters(TSClass_StavixObject& importObject);

  // Samples, sample pictures and table-name lists.
  StavixPtr<TSClass_Table> SAMPLES_CreateSampleList(double von, double bis) const;
  StavixPtr<TSClass_Table> SAMPLES_CreateSampleList(const String& desc, int32_t recordIndex, int32_t layerID) const;
  bool SAMPLES_FindSampleByInvID(const String& searchInvID, TSClass_Record*& anPRBDS,
                                 TSClass_TableStructure*& sampleTabDef) const;
  String SAMPLES_CreateDefaultTranslation() const;
  void SAMPLES_CheckInvIds(const String& prbDesc);
  bool SAMPLES_EditG12Sample(const String& sampleDesc) const;
  bool SAMPLES_GetSampleCondition(const String& invID, TSClass_Record*& sampleRecord, int32_t& smpCondField,
                                  int32_t& smpCondValue) const;
  // 0: pictures made; -1: none; -2: cannot start.
  int32_t SAMPLES_CalculatePictures(uint8_t atrcDrv, uint8_t trcTx, double von, double bis, double angle, bool autoRange,
                                    const String& symbolField, const String& macro, const String& pbArten,
                                    const String& pbArtenField, bool pbArtenAsExcl, const String& optionalSelection,
                                    TSVO_SamplePics& resPRBPic, const String& sampleBegField,
                                    const String& sampleEndField);
  void HNM_AddTableNames(std::vector<String>& list) const;
  void HNM_AddTableNamesLV(std::vector<String>& list) const;
  // The description types of the ground description's boreholes for samples.
  void UGL_AddDescriptionTypesListToSamples(std::vector<String>& aList, const String& aMesKennung) const;
  // In an object tree the object's child nodes are its data tables.
  void TreeViewUI_CreateChildNodes() override;

  // Groundwater pictures by standard.
  bool GWATER_CalculatePictures(const String& tabDesc, TSVO_GWaterPics& gwPics,
                                const CWB_GWSet& removeGWaterFromFieldContent);
  bool GWATER_CalculateSEP3(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateG3(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateOENORM(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateG1G2(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateR1(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateZ1(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateBotswana(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateFIBV(const String& gwTab, TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateZambia(TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateBML(TSVO_GWaterPics& gwPics);
  bool GWATER_CalculateZORIDO(TSVO_GWaterPics& gwPics);
  void GWATER_AddGWaterPic(TSVO_GWaterPics& gwPics, uint8_t gwType, const String& depthField,
                           const String& dateField);
  void GWATER_AddGWaterPic(TSVO_GWaterPics& gwPics, uint8_t gwType, const TSClass_Record& aRecord,
                           const TSClass_TableStructure& structure, const String& depthField,
                           const String& dateField);
  bool GWATER_GetHighestValue(const String& gwTab, double& gw);
  // --- end of wells, samples and groundwater ---
};

// Adds the classes of the location objects and fills the hooks by which the
// project store reaches them; runs once.
void AddObjectsClasses();

// The data text of a profile sequence: each depth with three decimals, a tab
// and the value at the same position; surplus depths stay as they are.
String TOLVAN_ProfileBlobText(const std::vector<String>& depths, const std::vector<String>& values);

}  // namespace stavix
