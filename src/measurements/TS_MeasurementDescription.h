// The measurement description: the inventory types and the measurement data
// types of the system library (INVDEF.SYS) or of a project database.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_StringList.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementInvTypes.h"

namespace stavix {

inline constexpr const char16_t* kSystemDataTypeGrainSize = u"G78";
inline constexpr const char16_t* kMeasurementDescriptionFileName = u"INVDEF.SYS";

class TComplexJoinPlan;
class TSClass_CompList;
class TSClass_CompListGroup;
class TSClass_DictionaryRegistrationItem;
class TSClass_FieldDef;
class TSClass_DictionaryRegistration;
class TSClass_MeasurementDataTypeDiffs;
class TSClass_MesProgram;
class TSClass_ObjectTypeDefinitions;
class TSClass_UserRights;
class TSDO_SQLCondition;

// Options of the data-type list for an inventory-type selection.
enum class TDataTypeListOption : uint8_t { datatlopt_ComplexDataTypes, datatlopt_AddImage };
using TDataTypeListOptions = std::set<TDataTypeListOption>;

// One entry of a data type's measurement-program list: the three fixed
// entries carry the tag 1 (all parameters), 2 (used parameters) or
// 3 (laboratory contract); a program carries tag 0 and the program.
struct TMesProgramListEntry {
  String Text;
  int32_t Tag = 0;
  TSClass_MesProgram* Program = nullptr;
};

class TSClass_MeasurementDescription : public TS_Stavix, public IMeasurementDescription {
  STAVIX_CLASS(TSClass_MeasurementDescription, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override { return GetMessage(3219); }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;
  // Only in a comparison: the data types as the one child node.
  void TreeViewUI_CreateChildNodes() override;

  TSClass_MeasurementInvTypes* GetInvTypes() const { return GetChild<TSClass_MeasurementInvTypes>(1); }
  TSClass_MeasurementDataTypes* GetDataTypes() const { return GetChild<TSClass_MeasurementDataTypes>(2); }

  // --- run-time fields ---
  TMESDescriptionType DescriptionType = TMESDescriptionType::mesdest_NotDefined;
  // The project database that owns the description; none for the system's.
  const void* ParentDatabase = nullptr;
  // Run time: the folder DESCRIPTION_LoadFromFolder reads from (the legacy
  // conversion finds the side files there); empty otherwise.
  String LoadFolder;

  // --- files ---
  // Reads AFolder + fileName (INVDEF.SYS when empty); the folder ends with a delimiter.
  void DESCRIPTION_LoadFromFolder(const String& folder, const String& fileName = String());
  // Writes AFolder + INVDEF.SYS without the system data types.
  void DESCRIPTION_SaveToFolder(const String& folder);

  // --- system data types ---
  // Adds the grain-size data type G78 (once) and lists it with every
  // inventory type of the sample register.
  void DESCRIPTION_AddSystemDataTypes();
  // Removes G78; inventory types left without data types are dropped.
  void DESCRIPTION_DeleteSystemDataTypes();

  // --- look-ups ---
  TSClass_MeasurementDataType* DATATYPE_ROOT_FindDataType(StringView descriptor) const;
  TSClass_MeasurementDataType* FindDataType(StringView descriptor) const;
  IMeasurementDataType* DATATYPE_COMPLEX_FindDataType(StringView descriptor) const override { return FindDataType(descriptor); }
  int32_t DATATYPE_COMPLEX_ResourceLanguageID(StringView descriptor) const override;
  // The translation id of the data type's first inventory type in the given
  // object-type definitions (the process-wide ones when null); -1 when no
  // definitions exist or no inventory type lists the data type.
  int32_t DATATYPE_COMPLEX_ResourceLanguageID(StringView descriptor,
                                              const TSClass_ObjectTypeDefinitions* definitions) const;
  bool HasParentDatabase() const override { return ParentDatabase != nullptr; }
  TMESDescriptionType GetDescriptionType() const override { return DescriptionType; }
  // Every data type a "DatType" item of the conditions names exists; true without such items.
  bool DESCRIPTION_CheckDataTypeConditions(const TSClass_StringList& conditions) const;

  // --- complex trees: joins, adding, extending, merging, deleting and comparing
  // data types (TS_MeasurementDescriptionComplex.cpp). The join state lives in
  // the caller's plan, never in the data types: a description is read by many
  // requests. The other operations change the description; callers serialise
  // them with every reader of that description. ---
  void COMPLEX_ResetSelection(TComplexJoinPlan& plan) const;
  // Selects each data type found (whole trees) with its ancestors; unknown descriptors are skipped.
  void COMPLEX_SelectPaths(const std::vector<String>& datTypeList, TComplexJoinPlan& plan) const;
  // Appends the selected data types in complex order that the list lacks;
  // the subtree of an unselected data type is not visited.
  void COMPLEX_GetSelected(std::vector<String>& datTypeList, const TComplexJoinPlan& plan) const;
  // Completes the list by the ancestors of its data types.
  void COMPLEX_CreateComplexList(std::vector<String>& datTypeList) const;
  // Selects the paths of the list and builds the joined record layout of
  // every selected root data type (its descriptor is appended to rootDatTypeList).
  void COMPLEX_PrepareJoin(const std::vector<String>& datTypeList, std::vector<String>& rootDatTypeList,
                           TComplexJoinPlan& plan) const;
  // A copy of the source's tree in the destination list: only the selected
  // parameters, ids renumbered after this description's highest, its own
  // formulas switched off, the source's inventory types brought over.
  TSClass_MeasurementDataType* DATATYPE_COMPLEX_AddDataType(TSClass_MeasurementDataTypes& destinationDataTypes,
                                                            const TSClass_MeasurementDescription& sourceDescription,
                                                            const TSClass_MeasurementDataType& sourceDataType,
                                                            const std::vector<String>& validInvTypes,
                                                            const std::vector<String>* selectedFields);
  TSClass_MeasurementDataType* DATATYPE_COMPLEX_AddDataType(const TSClass_MeasurementDescription& sourceDescription,
                                                            const TSClass_MeasurementDataType& sourceDataType,
                                                            const std::vector<String>& validInvTypes,
                                                            const std::vector<String>* selectedFields);
  // Adds the data type and writes the description into the system library
  // folder; a failure takes the data type out again and passes on.
  void DATATYPE_COMPLEX_AddToSystemConfiguration(const TSClass_MeasurementDescription& sourceDescription,
                                                 const TSClass_MeasurementDataType& sourceDataType);
  void DATATYPE_COMPLEX_UpdateInvTypes(const TSClass_MeasurementDescription& sourceDescription,
                                       const TSClass_MeasurementDataType& rootDataType,
                                       const std::vector<String>& validInvTypes);
  void DATATYPE_COMPLEX_AddSubDataTypesToInvTypes(const TSClass_MeasurementDataType& dataType);
  // Frees the root data type of exactly that descriptor with its tree; a sub data type's descriptor does nothing.
  void DATATYPE_COMPLEX_DeleteDataType(StringView dataTypeDescriptor);
  // Takes back a root data type that the caller has just added: exactly that
  // one goes, a data type of the same descriptor held before stays listed.
  void DATATYPE_COMPLEX_FreeAddedDataType(TSClass_MeasurementDataType* added);
  // Adds the source's parameters (or the selected ones) that the destination
  // lacks, with new ids; copies of the added ones go to addedFields.
  void DATATYPE_COMPLEX_ExtendDataType(const TSClass_MeasurementDataType& sourceDataType,
                                       TSClass_MeasurementDataType& destinationDataType,
                                       const TSClass_FieldDefs* selectedFields, TSClass_FieldDefs* addedFields);
  // Merges the source tree into the destination tree.
  void DESCRIPTION_COMPLEX_UpdateDataType(const TSClass_MeasurementDescription& sourceDescription,
                                          const TSClass_MeasurementDataType& sourceDataType,
                                          TSClass_MeasurementDataType& destinationDataType,
                                          const std::vector<String>& validInvTypes);
  void DESCRIPTION_SYSTEM_Update(const TSClass_MeasurementDescription& sourceDescription,
                                 const TSClass_DictionaryRegistration& sourceDicREG,
                                 TSClass_DictionaryRegistration& destinationDicREG, const String& sourceFolder,
                                 const String& destinationFolder);
  void DESCRIPTION_RemoveUselessDataTypes(const TSClass_ObjectTypeDefinitions& definitions, const String& objectType);
  // Appends the missing data types, then each common data type's parameter differences.
  void CalculateDataTypeDiffs(const TSClass_MeasurementDescription& sourceDescription,
                              const std::vector<String>& dataTypes, TSClass_MeasurementDataTypeDiffs& dataTypeDiffs) const;

  // --- checks, look-ups, lists, counters, dictionaries, user rights and id clauses
  // (TS_MeasurementDescriptionChecks.cpp, TS_MeasurementDescriptionLookups.cpp,
  // TS_MeasurementDescriptionServices.cpp, TS_MeasurementDescriptionLocalize.cpp) ---
  // Raises on duplicate inventory types, data-type descriptors or names and
  // on the duplicates inside each tree; the error's last line is 6834.
  void DESCRIPTION_COMPLEX_CheckBasicDataTypeDefs() const;
  bool DATATYPE_COMPLEX_HasActiveFormulas(StringView dataTypeDescriptor) const;
  bool DATATYPE_COMPLEX_HasReadOnlyConditions(StringView dataTypeDescriptor) const;
  bool DATATYPE_COMPLEX_HasValidationConditions(StringView dataTypeDescriptor) const;
  TSClass_CompListGroup* COMPLIST_FindGroup(StringView dataTypeDescriptor, StringView groupName) const;
  TSClass_CompList* COMPLIST_FindList(StringView dataTypeDescriptor, StringView groupName, StringView listName) const;
  String COMPLEX_GetFieldProperty(StringView dataType, StringView fieldName, const String& propertyName) const;
  // "DDD?FIELD": the parameter FIELD of the data type DDD; nullptr when either is missing.
  TSClass_FieldDef* COMPLEX_FindGraphicParam(StringView graphicParam) const;
  // Resolves a sounding parameter reference ("-}  DDD:long name" or "...$field");
  // fieldName becomes "DDD:FIELD" when a parameter is found.
  TSClass_MeasurementDataType* COMPLEX_HasSndMesParam(StringView sndParamName, String& fieldName) const;
  void DATATYPE_COMPLEX_GetMesPrograms(StringView descriptor, bool addLabor, std::vector<TMesProgramListEntry>& list) const;
  void DATATYPE_COMPLEX_GetMesProgramFields(StringView descriptor, StringView mesProgram,
                                            std::vector<String>& fields) const;
  void DATATYPE_COMPLEX_ObjectTypesDataTypes(const TSClass_ObjectTypeDefinitions& definitions,
                                             const std::vector<String>& objectTypes,
                                             std::vector<String>& dataTypes) const;
  void DATATYPE_ROOT_ObjectTypesDataTypes(const TSClass_ObjectTypeDefinitions& definitions,
                                          const std::vector<String>& objectTypes, std::vector<String>& dataTypes) const;
  int DATATYPE_ROOT_ObjectTypesDataTypesCount(const TSClass_ObjectTypeDefinitions& definitions,
                                              const String& objectType) const;
  // The root data types of every listed inventory type (all when the list is empty).
  void INVTYPES_AddPossibleDataTypes(const std::vector<String>& mesEditInvTypes,
                                     std::vector<String>& dataTypesList) const;
  void INVTYPES_AddPossibleDataTypes(StringView invTypeDescriptor, std::vector<String>& dataTypesList) const;
  // Copies the source's inventory type and the root data types it lists that this description lacks.
  void API_AddMeasurementDescription(const String& invType, const TSClass_MeasurementDescription& source);
  // Adds the empty data type "$SI" of a sample import, listed by that inventory type.
  void DATATYPE_AddEmptyDataTypeSampleImport(const String& invTypeDesc);
  // The visible data types of the inventory types, sorted by display name
  // with descriptor, each once; an empty entry stands for all inventory types.
  void GUI_BuildDataTypesList(const std::vector<String>& invTypesList,
                              std::vector<std::pair<String, TSClass_MeasurementDataType*>>& list,
                              TDataTypeListOptions options) const;
  // One node per inventory type (only the one named, ignoring case, when
  // invTypeDesc is not empty) with the parameter nodes of its root data
  // types, sorted by their display names.
  void GUI_COMPLEX_BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                   const String& invTypeDesc, const String& prefix,
                                   TLTO_BuildFieldListOptions options) const;
  // Inventory types of the object-type definitions' tables that this description lacks.
  void INVTYPES_AddObjectsInvTypes(const TSClass_ObjectTypeDefinitions& definitions);
  // The system's root data types of the object type that this description
  // lacks and that have a standard measurement program, with the system data type.
  void DATATYPE_ROOT_ObjectTypeMesProgDataTypes(const String& objectType,
                                                std::vector<std::pair<String, TSClass_MeasurementDataType*>>& dataTypes) const;
  int DATATYPE_ROOT_ObjectTypeMesProgDataTypesCount(const String& objectType) const;
  // The resource language of the data type's first inventory type (German when unknown).
  TResourceLanguage DATATYPE_COMPLEX_ResourceLanguage(StringView descriptor,
                                                     const TSClass_ObjectTypeDefinitions* definitions = nullptr) const;
  // Every data type's, group's and parameter's own name becomes its
  // translation in the data type's resource language.
  void DESCRIPTION_PrepareSystemLocalizeStrings();
  // A database description takes the translations and system options of the
  // system description's data types and inventory types of the same descriptors.
  // The resource languages come from the given object-type definitions (a
  // database passes its own), the process-wide ones when null.
  void DESCRIPTION_AddSystemDataTypeParameters(const TSClass_ObjectTypeDefinitions* definitions = nullptr);
  void DESCRIPTION_ROOT_ResetRecordCount();
  bool DATATYPE_ROOT_WithoutRecordCount() const;
  void DESCRIPTION_COMPLEX_ResetValueCount();
  uint32_t COMPLEX_PARAMID_GetLast() const;
  void ConvertDynamicUnitToUCSSystem();
  void DICT_COMPLEX_GetList(std::vector<String>& dictionaries) const;
  bool DICT_COMPLEX_NeedDictionary(StringView descriptor) const;
  void DICT_COMPLEX_ListOfDatTypesUseDictionary(StringView descriptor, std::vector<String>& dataTypeList) const;
  // Which object types and data types use the dictionary, as a text; empty when none does.
  String DICT_DictionaryUsage(const TSClass_DictionaryRegistrationItem& registrationItem) const;
  // Removes the registration entries and the files (folder + descriptor + ".SSD")
  // of the dictionaries the system description does not need; returns their number.
  int DICT_COMPLEX_RemoveUnusedDictionaries(const String& folder, std::vector<String> checkDictionaries) const;
  // Copies the hidden and read-only bits of the data-type rights (type 2,
  // "descriptor=number") into the data types. Rights belong to one user:
  // apply them to that user's copy (CloneForUser), never to a shared description.
  void USERRIGHTS_SetDataTypeOptions(const TSClass_UserRights& userRights);
  // A copy takes the kind of description of its source.
  void AssignRuntime(const TS_Stavix* source) override;
  // A copy of the description for one user's rights (kind and parent
  // database included); the shared one stays untouched.
  StavixPtr<TSClass_MeasurementDescription> CloneForUser() const;
  // "SMPID = 5 OR SMPID = 7"; raises for an id that is no integer.
  static String SQL_GetClauselSMPIDList(const std::vector<String>& smpIDList);
  // "INVID = 'A' OR INVID = 'B'"; raises for an id with a character other
  // than letters, digits, blanks, "?", "_", "-" and ".".
  static String SQL_GetClauselINVIDList(const std::vector<String>& invIDList);
  // The same conditions with the ids as bound values, for the database layer.
  static TSDO_SQLCondition SQL_GetConditionSMPIDList(const std::vector<String>& smpIDList);
  static TSDO_SQLCondition SQL_GetConditionINVIDList(const std::vector<String>& invIDList);
};

// What the dictionary clean-up and usage text of the description ask of other areas.
struct TMeasurementDictionaryServices {
  // Removes the dictionaries that the ground-description configurations of
  // the system library need. Set by the program at start-up; unset, the list
  // stays as it is.
  std::function<void(std::vector<String>& dictionaries)> RemoveNeededDicsUGLFromList;
  // The object types whose tables use the dictionary, sorted. Unset: those of
  // the global object-type definitions (none while they do not exist).
  std::function<void(const TSClass_DictionaryRegistrationItem& item, std::vector<String>& objectTypes)>
      ListOfObjectTypesUseDictionary;
};
TMeasurementDictionaryServices& MeasurementDictionaryServices();

// Adds the description's class (and the classes it owns) to the implemented classes.
void AddMeasurementDescriptionClasses();

// The process-wide description of the system library: start-up loads it
// from the folder when INVDEF.SYS exists there (an empty one otherwise).
void LoadSystemMeasurementDescription(const String& syslibFolder);
void FreeSystemMeasurementDescription();
TSClass_MeasurementDescription* GetSystemMeasurementDescription();

}  // namespace stavix
