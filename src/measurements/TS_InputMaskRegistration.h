// The input-mask registration (file "MSKREG.SYS" of a system library folder):
// which masks exist there, their kind and which tables or object types they
// belong to. It loads masks on demand and keeps them, chooses the mask to
// edit a record with, hides or shows masks by user rights and copies the
// masks of an object type into another folder.
//
// Requests share the global registration: the loaded masks, the last used
// and the remembered masks are guarded by one mutex. A mask handed out stays
// owned by the registration and is only read; binding it to a structure
// works on its CreateUseCopy.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "measurements/TS_InputMaskLists.h"
#include "measurements/TS_InputMaskRegistrationItems.h"
#include "measurements/TS_Mask.h"

namespace stavix {

class TSClass_ObjectTypes;

enum class TMaskSelectionOption : uint8_t { mslop_AutoSelectPrimaryMask, mslop_ShowDialog, mslop_AllowDialog };
using TMaskSelectionOptions = std::set<TMaskSelectionOption>;

// One user right as the registration reads it (type, selector, value).
struct TMaskUserRight {
  int32_t Typ = 0;
  String Sel;
  String Val;
};

class TSClass_InputMaskRegistration;
// Supplies the current input category and its display name.
using TSD_GetInputCategoryEvent =
    std::function<void(TSClass_InputMaskRegistration& sender, String& inputCategory, String& inputCategoryName)>;
// Lets a user interface choose one of the display entries; answers the
// chosen mask or nil.
using TSD_GetSelectInputMaskEvent = std::function<TSClass_Mask*(
    TSClass_InputMaskRegistration& sender, const std::vector<String>& maskList, TStavixMaskType maskType,
    const String& inputCategoryName)>;

inline constexpr int kMaskTypeCount = 11;

class TSClass_InputMaskRegistration : public TS_Stavix {
  STAVIX_CLASS(TSClass_InputMaskRegistration, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_InputMaskRegistrationItems* RegistrationItems() const {
    return GetChild<TSClass_InputMaskRegistrationItems>(1);
  }
  TSClass_InputMaskLists* MaskLists() const { return GetChild<TSClass_InputMaskLists>(2); }

  // --- lookups (case ignored unless told) ---
  TSClass_InputMaskRegistrationItem* GetRegistrationItemByDescriptor(StringView descriptor) const;
  TSClass_InputMaskList* FindMaskList(StringView searchDesc) const;
  String FindMaskLink(StringView maskDescriptor) const;
  int32_t FindMaskTranslationID(StringView maskDescriptor) const;
  bool InputMaskListHasItem(StringView objectTypeDescriptor, StringView itemDescriptor) const;
  String GetCurrentMaskDisplayName(TStavixMaskType maskType) const;

  // --- loading masks ---
  TSClass_Mask* FindLoadStavixMask(StringView descriptor) const;
  // Raises the loader's error; no half-loaded mask stays.
  TSClass_Mask* LoadStavixMask(const String& descriptor);
  void UnloadStavixMask(StringView descriptor);
  TSClass_Mask* TryLoadStavixMask(TStavixMaskType maskType, const String& descriptor);
  TSClass_Mask* TryLoadGridMask(StringView gridTableDescriptor);
  TSClass_Mask* PreparePrimaryMask(StringView searchDesc, TStavixMaskType maskType, const String& inputCategory);
  int32_t PrimaryMaskFieldDecimals(StringView searchDesc, StringView fieldName);
  void GetMaskNames(StringView searchDesc, TStavixMaskType maskType, const String& inputCategory,
                    std::vector<String>& list);
  TSClass_Mask* LoadStavixEditMask(StringView searchDesc, TStavixMaskType maskType,
                                   const TMaskSelectionOptions& options, bool& mskChanged);
  TSClass_Mask* LoadStavixEditMask(StringView searchDesc, TStavixMaskType maskType,
                                   const TMaskSelectionOptions& options);
  bool SelectNewStavixEditMask(StringView searchDesc, TStavixMaskType maskType, bool& mskChanged, bool forceDialog);
  String GetIniMask(StringView searchDesc, TStavixMaskType maskType) const;
  void PutIniMask(StringView searchDesc, const String& maskDesc, TStavixMaskType maskType);
  // A per-use copy of a loaded mask (nil when it is not loaded).
  StavixPtr<TSClass_Mask> CopyLoadedMask(StringView descriptor) const;

  // --- the last used values ---
  String LastUsedMask(TStavixMaskType maskType) const;
  void SetLastUsedMask(TStavixMaskType maskType, const String& descriptor);
  String LastUsedLayerTable() const;
  void SetLastUsedLayerTable(const String& descriptor);

  // --- editing the lists ---
  void AddToMaskLists(const String& objectTypeDescriptor, const String& itemDescriptor);
  void DeleteFromMaskLists(StringView objectTypeDescriptor, StringView itemDescriptor);
  void GetObjectTypeMaskList(const TSClass_ObjectTypes& objectTypes, StringView objectTypeDescriptor,
                             std::vector<String>& list, TSClass_InputMaskRegistration* destination);
  void CopyObjectTypeMasks(const TSClass_ObjectTypes& objectTypes, StringView objectTypeDescriptor,
                           TSClass_InputMaskRegistration& destination, const String& sourceFolder,
                           const String& destinationFolder);
  // The mask lists as descriptor and mask descriptors, copied under the lock.
  std::vector<std::pair<String, std::vector<String>>> MaskListContents() const;
  // The user-interface display name of a registered mask; false when the
  // registration does not know the mask.
  bool RegisteredMaskDisplayName(StringView maskDescriptor, String& displayName) const;
  // Uninstalling masks: removes the registration items of the masks (and
  // forgets them when loaded), then every mask list whose descriptor
  // keepList refuses, and saves the registration into MaskFolder.
  void UninstallMasks(const std::vector<String>& masks, const std::function<bool(const String&)>& keepList);

  // --- saving and rights ---
  void SaveRegistration();
  void RestoreRegistration();
  void SaveInputMaskRegistration(const String& destinationFolder);
  void SetUserRights(const std::vector<TMaskUserRight>& userRights, StringView selector);

  // The folder of the mask files (ending with a path delimiter); the system
  // library folder for the global registration.
  String MaskFolder;
  TSD_GetInputCategoryEvent OnGetInputCategory;
  TSD_GetSelectInputMaskEvent OnSelectInputMask;

  // Values kept for the callers (guarded like the masks through the accessors).
  String LastUsedWellTable, LastUsedSampleTable, LastUsedLinkTable, LastUsed1ToManyTable;
  int32_t LastGeneralDataPage = 0;

  TS_Stavix* SavedRegistrationItems() const { return savedItems_.get(); }
  TS_Stavix* SavedMaskLists() const { return savedLists_.get(); }

 private:
  TSClass_Mask* FindLoadedLocked(StringView descriptor) const;
  TSClass_Mask* LoadMaskLocked(const String& descriptor);
  TSClass_Mask* TryLoadLocked(TStavixMaskType maskType, const String& descriptor);
  TSClass_Mask* PreparePrimaryLocked(StringView searchDesc, TStavixMaskType maskType, const String& inputCategory);
  void GetMaskNamesLocked(StringView searchDesc, TStavixMaskType maskType, const String& inputCategory,
                          std::vector<String>& list);
  String GetIniMaskLocked(StringView searchDesc, TStavixMaskType maskType) const;
  void PutIniMaskLocked(StringView searchDesc, const String& maskDesc, TStavixMaskType maskType);

  mutable std::recursive_mutex mutex_;
  StavixPtr<TS_Stavix> savedItems_;
  StavixPtr<TS_Stavix> savedLists_;
  std::vector<StavixPtr<TSClass_Mask>> loadedMasks_;
  std::vector<std::pair<String, String>> maskInitRegistry_;
  std::array<String, kMaskTypeCount> lastUsedMasks_;
  String lastUsedLayerTable_;
};

// The descriptor between "[" and "]" of a chooser entry.
String MaskDescriptorOfEntry(StringView entry);

// The global registration of the system library (nil before the start-up
// step and after the stop).
TSClass_InputMaskRegistration* GlobalInputMaskRegistration();
// Creates the global registration, loads "<syslib>MSKREG.SYS" with header
// check and reads the edit-dimension setting; a failure leaves no registration
// and raises the loader's message.
void LoadGlobalInputMaskRegistration(const String& syslibFolder);
void FreeGlobalInputMaskRegistration();

// Fills the model's and the location objects' hooks that ask for the input
// masks (once), among them the input-mask hooks of the object-type
// installation, answered from the global registration.
void RegisterInputMaskServices();

// Reads a registration stream of the older object format into the
// registration; registered by the legacy area. Unset: such a file raises 1633.
std::function<void(TStream& s, TSClass_InputMaskRegistration& registration)>& LegacyInputMaskRegistrationConverter();

}  // namespace stavix
