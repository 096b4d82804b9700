// The unit systems of the system library (STAVIXUNITSSYSTEMS.SYS): the three
// predefined systems and those users define, each a named choice of display
// units identified by its GUID; and one entry of the program's update history.
#pragma once

#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_LocalizeStrings;

// The predefined systems, always the first three of a list.
inline constexpr int kPredefinedUnitSystemCount = 3;
inline constexpr const char16_t* kInternationalUnitSystemGUID = u"{75B31B90-E720-4986-83C8-099AAD85F1A7}";

class TSClass_UnitSystem : public TS_Stavix {
  STAVIX_CLASS(TSClass_UnitSystem, TS_Stavix)
 public:
  void InitProperties() override;
  // The name in the user-interface language, "Unit system" when empty.
  String GetUserClassName() const override;
  String GetClipboardName() const override { return String(); }
  // This object is the copy: a new GUID, the names prefixed with "Copy of",
  // and the source system's settings copied to the new GUID.
  void AfterUserDuplicateCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  TSClass_LocalizeStrings* Name() const;
  String CurrentName() const;
};

class TSClass_UnitSystems : public TS_Stavix {
  STAVIX_CLASS(TSClass_UnitSystems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override { return GetMessage(8385); }
  String GetClipboardName() const override { return String(); }
  // A predefined system is refused; any other is first removed from the
  // measurement data types and the table structures of the system library.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  // Only a system with a GUID can be duplicated.
  bool BeforeUserDuplicateCollectionItem(TS_Stavix* item) override;

  TSClass_UnitSystem* Item(int index) const;
  // Inserts the predefined systems at the front, named from the message tables.
  void AddPredefinedUnitSystems();
  // The GUID is that of one of the first three items (exact text).
  bool IsPredefinedUnitSystem(const String& aGUID) const;
  TSClass_UnitSystem* FindUnitSystem(const String& aGUID) const;
  int GetIndex(const String& aGUID) const;
  // Every system's name in the user-interface language, with the system.
  void GetAsList(std::vector<std::pair<String, TS_Stavix*>>& aList) const;

  // The editor's duplicate and delete: the copy appended after the hooks
  // allowed it (nil when refused); the item freed when allowed.
  TSClass_UnitSystem* UserDuplicate(TSClass_UnitSystem* item);
  bool UserDelete(TSClass_UnitSystem* item);
};

class TSClass_UnitSystemsHolder : public TS_Stavix {
  STAVIX_CLASS(TSClass_UnitSystemsHolder, TS_Stavix)
 public:
  void InitProperties() override;
  // The file holds only the user-defined systems: the predefined ones are
  // taken out while storing and put back afterwards.
  void BeforeTSStore() override;
  void AfterTSStore() override;
  void InitPreDefinedUnitSystems();
  TSClass_UnitSystems* GetUnitSystems() const;

 private:
  bool predefinedTakenOut_ = false;
};

class TSClass_Update : public TS_Stavix {
  STAVIX_CLASS(TSClass_Update, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void InitHelpClassID() override {}
  // The build updates are the only child node.
  void TreeViewUI_CreateChildNodes() override;
  uint8_t MajorVersion() const { return GetPVByte(1); }
  void SetMajorVersion(uint8_t v) { SetPVByte(1, v); }
  TS_Stavix* GetBuildUpdates() const { return GetChild(2); }
  TS_Stavix* GetLastBuildUpdate() const;
};

// The unit systems of the system library and the user's current unit
// system: set at start-up (nil while the core is stopped), read afterwards.
TSClass_UnitSystemsHolder* SystemUnitSystemsHolder();
void LoadSystemUnitSystems(const String& syslibFolder);
void FreeSystemUnitSystems();
inline constexpr const char16_t* kUnitSystemsFileName = u"STAVIXUNITSSYSTEMS.SYS";
String CurrentUnitSystemGUID();
// Reads the value "UnitSystem" of the user settings' unit conversion.
void ReadCurrentUnitSystemGUID();
void ClearCurrentUnitSystemGUID();

}  // namespace stavix
