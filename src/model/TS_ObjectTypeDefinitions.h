// The schema of a system library or project database: object types with
// their tables, variables and input categories, the table structures they
// name, the file LTPDEF.SYS, the look-ups of table structures, the structure
// check and the automatic updates; the definitions holder of one folder and
// the input-mask reference of an object type.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "model/TS_TableStructures.h"

namespace stavix {

class TSClass_StringList;
class TSClass_LocalizeStrings;
class TSClass_ObjectTypeInputCategories;
class TSClass_UserRights;
class TSClass_FieldDef;
class TSClass_StavixTree;
class TSDODatabase;
class TSClass_StavixTreeNode;
class TSE_CustomListViewHandler;
class TObjectTypeEntries;

// A list of texts with the objects they stand for.
using TStringObjectList = std::vector<std::pair<String, TS_Stavix*>>;
// A set of table kinds (0 to 255).
using TTableKinds = std::set<int>;
struct TextLessIgnoreCase {
  bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
};
// A sorted list of names without duplicates (letter case ignored).
using TSortedNames = std::set<String, TextLessIgnoreCase>;

// How the dictionaries of an object type are loaded (bit n = option n).
enum TDictionaryLoadOption : int { dilopt_CheckObjectTypeInstalled = 0, dilopt_LoadTabsDictionaries = 1 };
using TDictionaryLoadOptions = uint32_t;
constexpr TDictionaryLoadOptions DLOpt(TDictionaryLoadOption o) { return 1u << o; }

enum class TLocVarCalcMacroType : uint8_t {
  cmt_macro,
  cmt_autocharid,
  cmt_dbusername,
  cmt_now,
  cmt_clear,
  cmt_WUserName
};

enum class TObjectLinkType : uint8_t { ltNotLinked = 0, ltLocLinked = 1, ltPrbLinked = 2 };

// Options of table-name lists (bit n = option n).
enum TLTO_BuildTableListOption : int {
  lbtlo_excludeUnvisible,
  lbtlo_onlyCalculatedTables,
  lbtlo_localizeIPName,
  lbtlo_localizeUIName,
  lbtlo_addImageIndex,
  lbtlo_UGL_AddDescriptionTypes
};
using TLTO_BuildTableListOptions = uint32_t;
constexpr TLTO_BuildTableListOptions BTLOpt(TLTO_BuildTableListOption o) { return 1u << o; }

// ---------------------------------------------------------------- variables

class TSClass_ObjectTypeVar : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeVar, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return DisplayNameCLDefault(); }
  String GetObjectPathCollectionItemIdentifier() const override { return Descriptor(); }
  int32_t GetLanguageID() const override;
  int32_t GetHiddenResourceLanguage() const override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  int32_t VarType() const { return GetPVInt32(3); }
  void SetVarType(int32_t v) { SetPVInt32(3, v); }
  String VarValue() const { return GetPVString(4); }
  void SetVarValue(const String& v) { SetPVString(4, v); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const;
  String DisplayNameIPLocalized() const;
  String DisplayNameUILocalized() const;

  String ParameterListName() const;
  TLocVarCalcMacroType GetCalcMacroType() const;
  // VarValue read as an integer, 0 when it is none.
  int32_t VarValueInt() const;
};

class TSClass_ObjectTypeVars : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeVars, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 64; }
  // The variables are not shown in a tree view.
  void TreeViewUI_CreateChildNodes() override {}

  TSClass_ObjectTypeVar* Var(int i) const { return static_cast<TSClass_ObjectTypeVar*>(At(i)); }
  TSClass_ObjectTypeVar* AddVar(const String& descriptor, const String& name, int32_t varType, const String& value);
  TSClass_ObjectTypeVar* FindObjectTypeVar(int32_t varType, int32_t varValue) const;
  void DeleteObjectTypeVar(int32_t varType, int32_t varValue);
  void AddRuntimeObjectTypeVar(int32_t varType, int32_t varValue, const String& aName, const String& aDesc);
  void ChangeLongNames();
  bool IsAutoCharIDField(StringView tabName, StringView fieldName) const;
  TSClass_ObjectTypeVar* FindFLDMACROVar(StringView destinationField) const;
};

// ---------------------------------------------------------------- object types

class TSClass_InputMasksRef;
class TSClass_ObjectTypeDefinitions;

class TSClass_ObjectType : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectType, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override { return DisplayNameCLDefault(); }
  int32_t GetClassImageIndex() const override { return 171; }
  int32_t GetLanguageID() const override;
  int32_t GetHiddenResourceLanguage() const override;
  String GetObjectPathCollectionItemIdentifier() const override { return Descriptor(); }
  Variant GetSortValue() const override { return Variant(GetUserClassName()); }
  // Under a definitions holder: the localized display names, the variables,
  // the table names, the input-masks reference and the input categories;
  // elsewhere no child nodes.
  void TreeViewUI_CreateChildNodes() override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
  TSClass_StringList* TableNames() const;
  TSClass_ObjectTypeVars* ObjectTypeVars() const { return GetChild<TSClass_ObjectTypeVars>(5); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const;
  uint32_t Version() const { return GetPVWord32(7); }
  void SetVersion(uint32_t v) { SetPVWord32(7, v); }
  TSClass_ObjectTypeInputCategories* InputCategories() const;
  String DisplayNameIPLocalized() const;
  String DisplayNameUILocalized() const;

  // --- run-time fields ---
  bool DICSIGNLoaded = false;
  String CurrentInputCategory;
  bool SystemInputCategory = false;
  TSClass_InputMasksRef* InputMasksRef() const;

  // --- options ---
  // A bit outside the 32 option bits is never set (a shift by it would wrap).
  bool Option(int bit) const { return bit >= 0 && bit < 32 && ((Options() >> bit) & 1u); }
  bool IsDocumentDescription() const { return Option(7); }
  bool IsGraphicAttribute() const { return Option(5); }
  bool HasDynamicUnits() const { return Option(6); }
  bool CanCreate() const { return Option(2); }
  bool CanCreateMesProgramms() const { return Option(4); }
  bool IsObjectType() const { return !Option(5) && !Option(7); }
  static void GetOptionList(std::vector<String>& aList);

  // --- table names ---
  std::vector<String> GetTableNames() const;
  bool HasTableName(StringView tabDesc) const;

  void AddRuntimeObjectTypeVars();
  void DeleteRuntimeObjectTypeVars();
  String GetCurrentInputCategoryName() const;
  TSClass_ObjectTypeDefinitions* OwningSchema() const;

 private:
  StavixPtr<TS_Stavix> inputMasksRef_;
};

class TSClass_ObjectTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 170; }

  TSClass_ObjectType* ObjectType(int i) const { return static_cast<TSClass_ObjectType*>(At(i)); }
  TSClass_ObjectType* AddObjectType(const String& descriptor, const String& displayName, uint32_t options);
  TSClass_ObjectType* ObjectTypeByDescriptor(StringView descriptor) const;
  void SetTableDescs(StringView aOldDesc, const String& aNewDesc);
  void DeleteTable(StringView aTableDesc);
};

// ---------------------------------------------------------------- schema

class TSClass_ObjectTypeDefinitions : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeDefinitions, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override { UpdateList.clear(); }
  void FreeRuntimeFields() override { UpdateList.clear(); }
  void SetDefaults() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_ObjectTypes* ObjectTypes() const { return GetChild<TSClass_ObjectTypes>(1); }
  TSClass_TableStructures* TableStructures() const { return GetChild<TSClass_TableStructures>(2); }
  std::vector<String> UpdateList;
  // The object type of the last object created with its inventory items
  // (run time, empty at first; requests set it at once, so it is guarded).
  String LastCreatedObjectType() const {
    std::lock_guard<std::mutex> lock(lastCreatedLock_);
    return lastCreatedObjectType_;
  }
  void SetLastCreatedObjectType(const String& objectType) {
    std::lock_guard<std::mutex> lock(lastCreatedLock_);
    lastCreatedObjectType_ = objectType;
  }

  // --- object types ---
  TSClass_ObjectType* FindObjectType(StringView objectTypeDescriptor, bool checkCanCreateFlag) const;
  bool HasObjectType(StringView objectTypeDescriptor, bool checkCanCreateFlag) const {
    return FindObjectType(objectTypeDescriptor, checkCanCreateFlag) != nullptr;
  }
  String ObjectTypeDisplayNameIPLocalized(StringView objectTypeDescriptor) const;
  String ObjectTypeDisplayNameUILocalized(StringView objectTypeDescriptor) const;
  bool ObjectTypeIsDocumentDescription(StringView objectTypeDescriptor) const;
  bool ObjectTypeIsGraphicAttribute(StringView objectTypeDescriptor) const;
  bool ObjectTypeHasDynamicUnits(StringView objectTypeDescriptor) const;
  int32_t FindObjectTypeTranslationID(StringView objectTypeDescriptor) const;
  int32_t FindInvTypeTranslationID(StringView invTypeDescriptor) const;
  int32_t FindMaskTranslationID(StringView maskLinkDescriptor) const;
  bool NeedStructure(StringView tabDesc) const;
  void ObjectType_ChangeTableDescriptor(StringView aOldDesc, const String& aNewDesc);
  bool CheckObjectTypesOnlineUpdate();
  void ConvertDynamicUnitToUCSSystem() { TableStructures()->ConvertDynamicUnitToUCSSystem(); }
  bool ObjectTypeHasFieldsConvertUnits(StringView aObjectTypeDesc) const;
  // Writes DestinationFolder + "LTPDEF.SYS" (the folder ends with a delimiter).
  void SaveUpdates(const String& destinationFolder);
  // Copies one object type with the structures it names from the source.
  void AddObjectTypeDef(const TSClass_ObjectTypeDefinitions& source, StringView objectTypeDescriptor);

  // --- table-structure look-ups ---
  TSClass_TableStructure* TableStructureByDescriptor(StringView strDesc,
                                                     StringView optionalObjectTypeDescriptor = {}) const;
  bool HasTableStructureByDescriptor(StringView strDesc) const { return TableStructureByDescriptor(strDesc); }
  TSClass_TableStructure* TableStructureByDescriptorExt(StringView strDesc,
                                                        StringView optionalObjectTypeDescriptor = {}) const;
  int TableStructureTypeByDescriptorExt(StringView strDesc, StringView optionalObjectTypeDescriptor = {}) const;
  TSClass_TableStructure* TableStructureByType(int tableType, bool ignoreUnvisible,
                                               StringView optionalObjectTypeDescriptor = {},
                                               int64_t optionalTableOption = -1) const;
  String TableStructureDescByType(int tableType, bool ignoreUnvisible, StringView optionalObjectTypeDescriptor = {},
                                  int64_t optionalTableOption = -1) const;
  bool HasTableStructureByType(int tableType, bool ignoreUnvisible,
                               StringView optionalObjectTypeDescriptor = {}) const {
    return TableStructureByType(tableType, ignoreUnvisible, optionalObjectTypeDescriptor, -1);
  }
  bool HasTableStructureWithTableClassData() const;
  void SetTableMainStructureDesc(int tableType, String& mainDesc) const;
  bool ObjectTypeHasCheckedDefaultTable(StringView objectTypeDescriptor) const;
  bool GeneralDataGridAllowed(StringView objectTypeDescriptor) const;
  bool HasWellDesignTables(bool ignoreUnvisible, StringView optionalObjectTypeDescriptor = {}) const;
  String FindWellDesignTableDesc(bool workWithVersions) const;
  String FindLayerTableDesc(const String& previousTable) const;
  void GetDIN4022PrintTableNames(std::vector<String>& list, StringView optionalObjectTypeDescriptor = {}) const;
  bool HasDIN4022PrintTableNames(StringView optionalObjectTypeDescriptor = {}) const;
  String GetDINFormularTabDesc() const;
  bool HasDINFormularTabDesc() const { return !GetDINFormularTabDesc().empty(); }
  void GetObjectGroundDescriptionStructureDescriptors(std::vector<String>& list,
                                                      StringView optionalObjectTypeDescriptor = {}) const;
  String GetObjectGroundDescriptionStructureDescriptor(StringView optionalObjectTypeDescriptor = {}) const;
  bool HasObjectGroundDescriptionStructure(StringView optionalObjectTypeDescriptor = {}) const {
    return !GetObjectGroundDescriptionStructureDescriptor(optionalObjectTypeDescriptor).empty();
  }
  String GetObjectGroundDescriptionSelection(const String& aSelectionObject) const;
  TSClass_TableStructure* FindInvTypeStructure(StringView invTypeDescriptor) const;
  int TableStructureTypeByInvType(StringView invTypeDesc) const;
  String FindObjectTypeDescriptorForInvType(StringView invTypeDescriptor) const;
  void GetObjectTypeInvTypes(StringView objectTypeDescriptor, std::vector<String>& list) const;
  void GetAllInvTypes(std::vector<String>& list) const;
  void GetObjectInvTypes(const std::vector<String>& objectTypes, std::vector<String>& list) const;
  bool ObjectTypeHasInvType(StringView objectTypeDescriptor, StringView investigationType) const;
  int GetRegisterType(StringView invType) const;
  bool ObjectTypeNeedLink(StringView objectTypeDescriptor, TSClass_TableStructure*& lnkStr, String& anInvT) const;
  TObjectLinkType ObjectLinkType() const;
  bool ObjectTypeHasNoDeleteRecordFlags(StringView objectTypeDescriptor) const;
  String GetObjectTypesByTabList(const std::vector<String>& tabList, std::vector<String>* locTypesList, int abTab,
                                 bool locTypeMustHaveAllTabs) const;
  TSClass_ObjectType* FindObjectTypeByTable(StringView tableDescriptor) const;
  String FindObjectTypeDescByTable(StringView tableDescriptor) const;
  bool FindStavixLOCTab(StringView shortTabName, TSClass_TableStructure& tableStructure) const;
  bool FindStavixHISTab(StringView shortTabName, TSClass_TableStructure& tableStructure) const;
  bool FindStavixSLQTab(StringView shortTabName, TSClass_TableStructure& tableStructure) const;
  bool FindStavixADCTab(StringView shortTabName, TSClass_TableStructure& tableStructure) const;
  bool HasCheckedHistoryTable(StringView tableDesc) const;
  String GetTableDisplayName(StringView tableDesc) const;
  void AddQueryObjectTypeTables(StringView objectTypeDescriptor, TStringObjectList& list,
                                const String& oneTableSetPrefix, const TTableKinds& tabs) const;
  TSClass_FieldDef* GetTableField(StringView tabName, StringView fldName, int& fldIdx) const;
  bool TableHasField(StringView tabName, StringView fldName) const;
  bool FindTableField(StringView tabVarName, TSClass_FieldDef& field) const;
  TSClass_FieldDef* FindGeneralDataField(StringView objectTypeDescriptor, StringView fieldName) const;
  void CorrectFieldEntriesByObjectTypeDef(TSClass_FieldDefs& fieldDefs) const;
  TS_Stavix* GetFieldDictionary(StringView tableDesc, StringView fieldDesc) const;
  static void GetPoolAndTabVar(StringView aVar, String& pool, String& resVar);
  void AddTableNames(TStringObjectList& list, const TTableKinds& tabs, TLTO_BuildTableListOptions options,
                     StringView optionalObjectTypeDescriptor = {}) const;
  void AddTableNamesImages(TStringObjectList& list, const TTableKinds& tabs) const;
  int CountTables(const TTableKinds& tabs, TLTO_BuildTableListOptions options,
                  StringView optionalObjectTypeDescriptor = {}) const;
  void GetFieldNamesExt(StringView tableDescriptor, std::vector<TFieldNameEntry>& list,
                        TLTO_BuildFieldListOptions options, const String& tabDescPrefix, int startField,
                        int endField) const;
  void GetFieldNamesExt(StringView tableDescriptor, std::vector<TFieldNameEntry>& list,
                        TLTO_BuildFieldListOptions options, int startField) const {
    GetFieldNamesExt(tableDescriptor, list, options, String(), startField, -1);
  }
  void GetFieldNamesExt(StringView tableDescriptor, std::vector<TFieldNameEntry>& list,
                        TLTO_BuildFieldListOptions options) const {
    GetFieldNamesExt(tableDescriptor, list, options, String(), -1, -1);
  }
  void GetFieldNamesExt(std::vector<TFieldNameEntry>& list, const TTableKinds& tabs,
                        TLTO_BuildFieldListOptions options, int startField,
                        StringView optionalObjectTypeDescriptor) const;
  // The list view cleared and filled, in one update, with the lines of the
  // gathered form above (each line with its field definition).
  void ListViewUI_GetFieldNamesExt(TSE_CustomListViewHandler& handler, const TTableKinds& tabs,
                                   TLTO_BuildFieldListOptions options, int startField,
                                   StringView optionalObjectTypeDescriptor) const;
  // Appends a run-time structure (under the schema's lock).
  TSClass_TableStructure* AddRuntimeStructure(StringView objectDescriptor, const String& tableDescriptor,
                                              const String& tableDisplayName, uint32_t tableOptions,
                                              uint16_t tableType, uint16_t tableTRC);
  void GeneralDataBuildTableStructure(StringView objectTypeDescriptor, TSClass_TableStructure& structure) const;

  // --- object-type variables ---
  void AddRuntimeObjectTypeVars();
  void DeleteRuntimeObjectTypeVars();
  TSClass_ObjectTypeVars* FindObjectTypeVars(StringView objectTypeDescriptor) const;
  TSClass_ObjectTypeVar* FindObjectTypeVarByDescriptor(StringView objectTypeDescriptor, StringView descriptor) const;
  TSClass_ObjectTypeVar* FindObjectTypeVarByType(StringView objectTypeDescriptor, int32_t varType) const;
  bool GetObjectTypeVarValueByType(StringView objectTypeDescriptor, int32_t varType, String& varValue) const;
  bool GetObjectTypeVarInfoByTypeAndValue(StringView objectTypeDescriptor, int32_t varType, StringView varValue,
                                          String& varDesc, String& varName) const;
  bool FindObjectTypeVarDefs(StringView objectTypeDescriptor, StringView descriptor, int32_t& varType,
                             String& varValue) const;
  void GetSpecialObjectTypeVarList(StringView objectTypeDescriptor, int32_t vType1, int32_t vType2,
                                   std::vector<String>& list) const;
  void AddObjectTypeVarsToList(StringView objectTypeDescriptor, int32_t vType, int32_t vValue,
                               std::vector<String>& list) const;
  String GetObjectTypeVarsSQLOrder(StringView objectTypeDescriptor, StringView tabDesc) const;
  TTableKinds GetTabSetForObjectTypeVar(const TSClass_ObjectTypeVar& objectTypeVar) const;
  TSClass_ObjectTypeVar* FindMesEditObjectNameVar(StringView objectTypeDescriptor,
                                                  TMesPointRegType mesPointRegType) const;

  // --- parameter trees and name lists ---
  void BuildObjectTypeParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                 StringView objectTypeDesc, StringView tabDesc, int32_t vType1, int32_t vType2,
                                 TLTO_BuildFieldListOptions options, const String& specialPrefix) const;
  String BuildInvTypeParameters(TSClass_StavixTree& tree, StringView objectTypeDesc, int actINVType,
                                TLTO_BuildFieldListOptions options) const;
  void GetObjectTypeNames(TStringObjectList& list, int32_t spezType1, int32_t spezType2,
                          StringView onlyThisTypes) const;
  void GetObjectTypeNames(TStringObjectList& list, int32_t spezType1, StringView onlyThisTypes) const {
    GetObjectTypeNames(list, spezType1, -1, onlyThisTypes);
  }
  void GetObjectTypeNames(TStringObjectList& list, StringView onlyThisTypes) const {
    GetObjectTypeNames(list, -1, -1, onlyThisTypes);
  }
  int CountObjectTypes(int32_t spezType1, int32_t spezType2 = -1) const;
  bool HasADCTypes() const { return CountObjectTypes(7) > 0; }
  bool HasSLQTypes() const;
  bool HasLayerQueryObjectTypes() const;
  String GetLayerQueryTableDescriptor(StringView objectTypeDescriptor) const;
  TSClass_TableStructure* GetLayerQueryTableStructure(StringView objectTypeDescriptor) const;
  void GetLayerQueryFields(std::vector<String>& list) const;
  String GetHExtHint() const;
  void DisplayDependencies(StringView objectTypeDescriptor, TSClass_StavixTree& tree) const;
  void BuildObjectTypesTV(const String& aSourceDir, TSClass_StavixTree& tree, TObjectTypeEntries& foundedLTPs,
                          const String& selectLTPDesc, uint32_t aType) const;

  // --- installation and dictionaries of object types ---
  void AddObjectType(const TSClass_ObjectTypeDefinitions& source, StringView objectTypeDescriptor,
                     bool updateStructures, bool removeSystemData);
  void RemoveObjectType(StringView objectTypeDescriptor);
  void DeleteObjectType(StringView objectTypeDescriptor, bool withFiles, const String& path);
  bool NeedMask(StringView maskDesc) const;
  bool CheckInstallObjectType(StringView objectTypeDescriptor) const;
  bool CheckObjectTypeConditions(const TSClass_StringList& conditions) const;
  // Dictionaries (and configuration descriptors when given) of an object
  // type; the lists avoid duplicates only when they are sorted sets.
  void BuildDictionaryList(StringView objectTypeDescriptor, bool loadTabsDictionaries, const TTableKinds& loadTabs,
                           const TTableKinds& skipTabs, TSortedNames& dictionaries, TSortedNames* uglConfigs) const;
  void GetCompleteDictUGLList(TSortedNames& dictList, TSortedNames* uglList) const;
  void RemoveNeededDicsUGLFromList(std::vector<String>& dictList, std::vector<String>* uglList) const;
  // The object types using a registered dictionary: that of its
  // ground-description configuration, else those with a field of it.
  void ListOfObjectTypesUseDictionary(const String& dictionaryDescriptor, bool isUGLDictionary,
                                      const String& uglConfigDescriptor, std::vector<String>& objectTypeList,
                                      bool addObjectTypeDescriptors) const;
  bool ObjectTypesUseDictionary(const String& dictionaryDescriptor, bool isUGLDictionary,
                                const String& uglConfigDescriptor) const;
  void BuildDictionariesList(std::vector<String>& list) const;
  // Loads what an object type needs for display, once per type and schema.
  void LoadObjectTypeDictionaries(TSDODatabase* inDB, StringView objectTypeDescriptor,
                                  TDictionaryLoadOptions dictionaryLoadOptions, const TTableKinds& loadTabs,
                                  const TTableKinds& skipTabs);
  void LoadUGLConfigs(const String& folder) const;
  // Hands the field dictionaries of all object types with the database to
  // the registration's check for new database dictionaries.
  void RefreshDatabaseDictionaries(TSDODatabase* database) const;
  // Copies the object type's dictionaries from one registration and folder
  // to another and saves the destination registration into dPath.
  void CopyObjectTypeDictionaries(StringView objectTypeDescriptor, TS_Stavix* sourceDIC, TS_Stavix* destinationDIC,
                                  const String& sPath, const String& dPath) const;
  // Copies the sign and symbol libraries of the object type's tables from
  // sPath to dPath where the target is missing or older.
  void CopyObjectTypeSign(StringView objectTypeDescriptor, const String& sPath, const String& dPath) const;

  // --- structure checks and updates ---
  void CheckObjectTypeStructures();
  void CheckStructureUpdate();
  bool ObjectTypeStructuresPhysicalChecked(StringView objectTypeDescriptor) const;
  void CheckAllFldCnt(String& name) const;
  void CheckInvTypes(String& name) const;
  bool SearchReservedWords(std::vector<String>& founded) const;
  void AddFieldPrjID();
  void RemoveFieldPrjID();
  bool RenameField(StringView tableDesc, StringView oldFldName, const String& newFldName);
  void ResetGeneralDataDefaults(TSClass_ObjectTypeDefinitions& destination) const;
  void AddSystemObjectTypeParameters();
  // The system structure a table of that kind is compared with (empty: none).
  static String SystemStructureOfKind(int kind, bool depthNumbered);

  // --- input categories and user rights ---
  void InitalizeInputCategories();
  void ObjectTypeInputCategoryInfo(StringView objectTypeDescriptor, String& inputCategory,
                                   String& inputCategoryName) const;
  void SetUserRightTableOptions(const TSClass_UserRights& userRights, const String& selector,
                                const String& parentNodeName, bool parentIsGroup);
  static void SetUserRightStructureOptions(TSClass_TableStructure& structure, const TSClass_UserRights& userRights,
                                           const String& selector, const String& parentNodeName, bool parentIsGroup);

 private:
  // Candidates of a look-up: all structures, or those an object type names
  // (false when the object type is missing).
  bool Candidates(StringView optionalObjectTypeDescriptor, std::vector<TSClass_TableStructure*>& out) const;
  TSClass_TableStructure* TableStructureByTypeUnlocked(int tableType, bool ignoreUnvisible,
                                                       StringView optionalObjectTypeDescriptor,
                                                       int64_t optionalTableOption) const;
  TSClass_TableStructure* TableStructureByDescriptorUnlocked(StringView strDesc,
                                                             StringView optionalObjectTypeDescriptor) const;
  void LoadLegacy(TStream& s);

  // The schema's lock: look-ups take it shared, run-time additions
  // exclusively. A thread that holds it already (a look-up calling another)
  // does not take it again. Structures and object types are owned by
  // pointer, so what a look-up hands out stays valid while others are added.
  class SchemaReadLock {
   public:
    explicit SchemaReadLock(const TSClass_ObjectTypeDefinitions& defs);
    ~SchemaReadLock();
    SchemaReadLock(const SchemaReadLock&) = delete;
    SchemaReadLock& operator=(const SchemaReadLock&) = delete;

   private:
    std::shared_mutex* taken_ = nullptr;
  };
  class SchemaWriteLock {
   public:
    explicit SchemaWriteLock(TSClass_ObjectTypeDefinitions& defs);
    ~SchemaWriteLock();
    SchemaWriteLock(const SchemaWriteLock&) = delete;
    SchemaWriteLock& operator=(const SchemaWriteLock&) = delete;

   private:
    std::shared_mutex& lock_;
  };
  mutable std::shared_mutex runtimeLock_;
  // Passed by every reader before it takes the lock and held by a waiting
  // writer, so that a steady stream of look-ups cannot starve an addition.
  mutable std::mutex runtimeTurnstile_;
  mutable std::mutex lastCreatedLock_;
  String lastCreatedObjectType_;
};

// ---------------------------------------------------------------- holder

class TSClass_ObjectTypeDefinitionsHolder : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeDefinitionsHolder, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 462; }
  // The object types, the table structures, the mask registration and the
  // dictionary registration of the folder, in this order.
  void TreeViewUI_CreateChildNodes() override;

  TSClass_ObjectTypeDefinitions* ObjectTypeDefinitions() const {
    return GetChild<TSClass_ObjectTypeDefinitions>(1);
  }
  TSClass_ObjectTypeDefinitions* GetObjectTypeDefinitions() const { return ObjectTypeDefinitions(); }
  String FolderName;
  TS_Stavix* DictionaryRegistration() const { return dictionaryRegistration_.get(); }
  TS_Stavix* InputMaskRegistration() const { return inputMaskRegistration_.get(); }

  void LoadFromFolder();
  void ClearItems();

 private:
  StavixPtr<TS_Stavix> dictionaryRegistration_;
  StavixPtr<TS_Stavix> inputMaskRegistration_;
};

class TSClass_InputMasksRef : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputMasksRef, TS_Stavix)
 public:
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 477; }
  TS_Stavix* GetInputMaskRegistration() const;
  TS_Stavix* InputMaskRegistration() const { return GetInputMaskRegistration(); }
  String GetDescriptor() const;
  String Descriptor() const { return GetDescriptor(); }
  bool ParentIsObject() const;
};

// ---------------------------------------------------------------- object-type browser

// An object type found in an LTPDEF.SYS of an installation source.
class TObjectTypeEntry {
 public:
  String SourceDir;  // folder of the file
  String LTPDesc;    // object-type descriptor
  String LTPName;    // display name
  bool Checked = false;
};

class TObjectTypeEntries {
 public:
  TObjectTypeEntry* Add(std::unique_ptr<TObjectTypeEntry> entry);
  TObjectTypeEntry* FindEntry(StringView descriptor) const;
  int Count() const { return int(items_.size()); }
  TObjectTypeEntry* Entry(int i) const { return items_.at(size_t(i)).get(); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TObjectTypeEntry>> items_;
};

// ---------------------------------------------------------------- calculated variables

struct TLTO_CalculatedLocTypeVar {
  int32_t ID = 0;
  String Value;
};

class TLTO_CalculatedLocTypeVars {
 public:
  TLTO_CalculatedLocTypeVars();
  void SetLAYERInfo(double hg, double lg, double nn, double angle, uint8_t decimals);
  void SetPRBInfo(double hg, double lg, double nn, double angle, uint8_t decimals);
  void SetFILInfo(double hg, double lg, double nn, double angle, uint8_t decimals);
  String GetValue(int32_t id) const;
  std::vector<TLTO_CalculatedLocTypeVar> Items;

 private:
  void Set(int32_t id, double value, uint8_t decimals);
};

// One row of the fixed tables of calculated parameters.
struct TLTO_RuntimeCalculatedParam {
  const char16_t* MacroVarName;
  char16_t VarType;  // C text, N number, D date
  uint8_t VarUnit1;  // field width
  uint8_t VarUnit2;  // decimals
  uint16_t LongnameRes;
};
// The statistics of measurement parameters (24 rows).
const std::vector<TLTO_RuntimeCalculatedParam>& MesParamStatisticParams();
// Grain analysis: sieve, presieve, hydrometer, calculated and additional rows.
const std::vector<TLTO_RuntimeCalculatedParam>& GrainSieveParams();
const std::vector<TLTO_RuntimeCalculatedParam>& GrainPresieveParams();
const std::vector<TLTO_RuntimeCalculatedParam>& GrainHydrometerParams();
const std::vector<TLTO_RuntimeCalculatedParam>& GrainCalculatedParams();
const std::vector<TLTO_RuntimeCalculatedParam>& GrainAdditionalParams();

// The global system schema (created at start-up, freed at stop).
TSClass_ObjectTypeDefinitions* GlobalObjectTypeDefinitions();
TSClass_ObjectTypeDefinitions* CreateGlobalObjectTypeDefinitions();
void FreeGlobalObjectTypeDefinitions();

// Serves the object-type definitions cache of the service area.
void RegisterObjectTypeDefinitionsAccess();

}  // namespace stavix
