/*
 * Keeps the state of the layout catalogue in the per-user settings store and merges in the names
 * that the main configuration prescribes. REGRestore reads the stored values and then appends the
 * prescribed names, while REGSave first takes those names out of the same in-memory lists, so that
 * the user's own entries are what gets written. MerkeLastLayout fills the text fields that a later
 * REGSave stores; the object pointer beside them is not stored. Section names depend on the
 * option, so a save and the restore that is to read it need the same option.
 */
#include "layouts/TS_QVLayoutsConfig.h"

#include <mutex>
#include <vector>

#include "core/EXT_REG.h"
#include "core/StavixIOUtils.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"
#include "layouts/TS_QVLayout.h"
#include "layouts/TS_QVLayoutFolder.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_QVLayoutsConfig, TS_Stavix)

namespace {

// Lets the two accessors below return a reference even without a main configuration, so their
// callers can loop without a null check.
const std::vector<String> kNoNames;

const std::vector<String>& SystemLayoutLists() {
  TSClass_StavixConfig* config = StavixConfig();
  return config ? config->SystemLayoutLists : kNoNames;
}

const std::vector<String>& SystemLayoutFolders() {
  TSClass_StavixConfig* config = StavixConfig();
  return config ? config->SystemLayoutFolders : kNoNames;
}

// Each name is deleted until the list no longer has it, so duplicates go as well. The live list is
// changed, not a copy: after REGSave the system names are missing from it until REGRestore appends
// them again.
void RemoveNames(TSClass_StringList& list, const std::vector<String>& names) {
  for (const String& name : names)
    while (list.HasString(name, true)) list.DeleteString(name, true);
}

// An empty list has nothing to write, so its section is cleared instead; otherwise the entries of
// an earlier save would be read back.
void WriteList(const TSClass_StringList& list, const String& section) {
  if (list.LineCount() == 0)
    ClearRegSection(kQVLayoutsRegKey, section);
  else
    list.REGWriteStrings(kQVLayoutsRegKey, section);
}

// A missing section leaves the list as it is, so the entries from SetDefaults survive when nothing
// has been saved yet.
void ReadList(TSClass_StringList& list, const String& section) {
  if (!RegSectionExists(kQVLayoutsRegKey, section)) return;
  std::vector<String> items;
  ReadRegStringList(kQVLayoutsRegKey, section, u"E", items, 100);
  list.SetItems(items);
}

constexpr const char16_t* kOptions = u"QVLayoutOptions";

}  // namespace

void TSClass_QVLayoutsConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StringList>(1);
  InitStavixClass<TSClass_StringList>(2);
}

void TSClass_QVLayoutsConfig::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  LastLayoutList.clear();
  LastLayoutParent.clear();
  LastLayout.clear();
  LastLayoutObject = nullptr;
  LastObjectStartIndex = 0;
  AutoFullScreenType = qvft_never;
}

void TSClass_QVLayoutsConfig::SetDefaults() {
  inherited::SetDefaults();
  const String list = ReadRegString(kQVLayoutsRegKey, u"LayoutList", u"Default", String());
  // An empty default names no list: the list stays without an empty line.
  if (!list.empty()) LayoutLists()->AddString(list);
  if (TSClass_StavixConfig* config = StavixConfig())
    if (TSClass_StavixConfigSystem* system = config->GetConfigSystem()) LayoutFolders()->AddString(system->LayoutFolder());
}

TSClass_StringList* TSClass_QVLayoutsConfig::LayoutLists() const { return GetChild<TSClass_StringList>(1); }
TSClass_StringList* TSClass_QVLayoutsConfig::LayoutFolders() const { return GetChild<TSClass_StringList>(2); }

void TSClass_QVLayoutsConfig::REGSave(QVLConfigRegOption Option) {
  RemoveNames(*LayoutLists(), SystemLayoutLists());
  RemoveNames(*LayoutFolders(), SystemLayoutFolders());
  String section = kOptions;
  if (Option == CRG_SingleLL) {
    section = u"LayoutList";
  } else {
    WriteList(*LayoutLists(), u"QVLayoutLists");
    WriteList(*LayoutFolders(), u"QVLayoutFolders");
  }
  WriteRegString(kQVLayoutsRegKey, section, u"QVLastLayoutList", LastLayoutList);
  WriteRegString(kQVLayoutsRegKey, section, u"QVLastLayoutParent", LastLayoutParent);
  WriteRegString(kQVLayoutsRegKey, section, u"QVLastLayout", LastLayout);
  WriteRegInteger(kQVLayoutsRegKey, section, u"QVFullScreenMode", int32_t(AutoFullScreenType));
}

void TSClass_QVLayoutsConfig::REGRestore(QVLConfigRegOption Option) {
  // The pointer is dropped first because the names read below may belong to another layout than
  // the object it points to.
  LastLayoutObject = nullptr;
  String section = kOptions;
  if (Option == CRG_SingleLL) {
    section = u"LayoutList";
  } else {
    ReadList(*LayoutLists(), u"QVLayoutLists");
    ReadList(*LayoutFolders(), u"QVLayoutFolders");
  }
  LastLayoutList = ReadRegString(kQVLayoutsRegKey, section, u"QVLastLayoutList", String());
  LastLayoutParent = ReadRegString(kQVLayoutsRegKey, section, u"QVLastLayoutParent", String());
  LastLayout = ReadRegString(kQVLayoutsRegKey, section, u"QVLastLayout", String());
  // The fallback 3 is qvft_startportallayout, not the qvft_never set by InitRuntimeFields. A
  // stored 7 would leave the current mode unchanged.
  const int32_t mode = ReadRegInteger(kQVLayoutsRegKey, section, u"QVFullScreenMode", 3);
  if (mode >= 0 && mode <= 3) AutoFullScreenType = QVLConfigAutoFullScreenType(mode);
  // Runs for CRG_SingleLL too, where the stored lists were not read. The HasString test keeps
  // repeated restores from adding a name twice.
  for (const String& list : SystemLayoutLists())
    if (FileExists(list) && !LayoutLists()->HasString(list, true)) LayoutLists()->AddString(list);
  for (const String& folder : SystemLayoutFolders())
    if (DirectoryExists(folder) && !LayoutFolders()->HasString(folder, true)) LayoutFolders()->AddString(folder);
}

void TSClass_QVLayoutsConfig::MerkeLastLayout(TSClass_QVLayout* ALayout) {
  LastLayoutObject = ALayout;
  // Null forgets the object but keeps the three names, so the next REGSave still writes the
  // previous layout.
  if (!ALayout) return;
  TSClass_LayoutList* list = ALayout->ParentSLL();
  String listFile;
  if (list) {
    listFile = list->GetClassFileName();
  } else if (TSClass_LayoutReferenceList* refs = ALayout->ParentSLC()) {
    listFile = refs->GetClassFileName();
  }
  if (listFile.empty()) {
    LastLayoutList.clear();
    LastLayoutParent.clear();
    LastLayout = ALayout->FileName;
    return;
  }
  LastLayoutList = listFile;
  LastLayoutParent.clear();
  if (TSClass_QVLayoutFolder* folder = ALayout->ParentFolder()) {
    // A report folder named "Wells" gives "REPORT:Wells". The prefix keeps it apart from a group
    // of the same name; other folder types leave the parent empty.
    if (folder->LayoutFolderType == qvlft_report)
      LastLayoutParent = u"REPORT:" + folder->FolderName();
    else if (folder->LayoutFolderType == qvlft_group)
      LastLayoutParent = u"GROUP:" + folder->FolderName();
  }
  LastLayout = ALayout->GetUserClassName();
}

bool TSClass_QVLayoutsConfig::IsListFromIniFile(const String& AList) {
  for (const String& s : SystemLayoutLists())
    if (s == AList) return true;
  return false;
}

bool TSClass_QVLayoutsConfig::IsFolderFromIniFile(const String& AFolder) {
  for (const String& s : SystemLayoutFolders())
    if (s == AFolder) return true;
  return false;
}

void AddQVLayoutsConfigClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_QVLayoutsConfig::StaticClassInfo()); });
}

}  // namespace stavix
