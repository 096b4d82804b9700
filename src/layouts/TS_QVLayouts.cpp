/*
 * Builds and keeps a tree of layout folders and entries, read from list files and from scanned
 * directories, and answers lookups, jumps and favoured sets from it. Entries hold plain pointers
 * into the lists they come from, and the selection, expansion, favoured and jump state holds plain
 * pointers into the tree. Removal therefore runs in one direction: drop those pointers, free the
 * folders, then free the lists. A full build restores the settings, adds and prepares the lists,
 * then scans the directories. Text addresses are resolved against the existing roots first, and a
 * source that is not there yet is added on demand.
 */
#include "layouts/TS_QVLayouts.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objecttree/TSOM_Elementar.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_QVLayouts, TS_Stavix)

namespace {

// Gives nullptr for a null object as well as for one of another class, so callers can test the
// result without checking the argument first.
TSClass_QVLayoutFolder* CatalogueFolder(TS_Stavix* o) { return o ? o->As<TSClass_QVLayoutFolder>() : nullptr; }
TSClass_QVLayout* CatalogueEntry(TS_Stavix* o) { return o ? o->As<TSClass_QVLayout>() : nullptr; }

// Every entry below the folder, depth first.
void ForEachEntry(TSClass_QVLayoutFolder& folder, const std::function<void(TSClass_QVLayout&)>& f) {
  // A folder is descended into and is not itself passed to the callback. The walk goes by index
  // over the live collection, so the callback may change an entry but must not add or remove any.
  TSClass_QVLayoutFolderObjects* objects = folder.FolderObjects();
  for (int i = 0; i < objects->Count(); ++i) {
    TS_Stavix* o = objects->ObjectAt(i);
    if (TSClass_QVLayoutFolder* sub = CatalogueFolder(o))
      ForEachEntry(*sub, f);
    else if (TSClass_QVLayout* entry = CatalogueEntry(o))
      f(*entry);
  }
}

// An object counts as below itself, so asking about a root folder also matches the root. A null
// object gives false. The walk follows ParentStavix, which means every node on the way up must
// still be alive.
bool IsBelow(const TS_Stavix* object, const TS_Stavix* ancestor) {
  for (const TS_Stavix* p = object; p; p = p->ParentStavix)
    if (p == ancestor) return true;
  return false;
}

// A path shortened for the progress text: its first component, "\...\" and its last one.
String ShortProgressPath(const String& path) {
  // With 40 characters or fewer the path is returned untouched, trailing separator included. A
  // longer one such as "/data/layouts/customers/north/reports/invoices/" (47) loses its last
  // separator, then first is 5 and last is 37, which gives "/data\...\invoices".
  if (path.size() <= 40) return path;
  String s = path;
  while (s.size() > 1 && (s.back() == u'/' || s.back() == u'\\')) s.pop_back();
  // The search starts at index 1 so that the leading separator of an absolute path is not taken
  // for the end of the first component.
  const size_t first = s.find_first_of(u"/\\", 1);
  const size_t last = s.find_last_of(u"/\\");
  // With fewer than two separators to cut between there is nothing to leave out, and the path is
  // returned whole.
  if (first == String::npos || last == String::npos || first >= last) return s;
  return s.substr(0, first) + u"\\...\\" + s.substr(last + 1);
}

// The directory's path with its links resolved, without a trailing separator.
std::string RealDirectory(const std::filesystem::path& path) {
  // The error code overload keeps an unresolvable path from raising. Such a path is only
  // normalised as text, so links in it stay unresolved. Trailing separators go because ScanFolder
  // compares these strings for equality, and one side may come from a name that ends in a
  // separator.
  std::error_code ec;
  std::string real = std::filesystem::weakly_canonical(path, ec).string();
  if (ec) real = path.lexically_normal().string();
  while (real.size() > 1 && real.back() == '/') real.pop_back();
  return real;
}

}  // namespace

void TSClass_QVLayouts::InitProperties() {
  inherited::InitProperties();
  // The numbers are the child positions that Config, LayoutLists, LayoutFolders and SOMObjects
  // pass to GetChild; change both together.
  InitStavixClass<TSClass_QVLayoutsConfig>(1);
  InitStavixClass<TSClass_LayoutLists>(2);
  InitStavixClass<TSClass_QVLayoutFolders>(3);
  InitStavixClass<TSClass_SQResult>(4);
}

void TSClass_QVLayouts::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The reference lists are a root object of their own, not a numbered child, so they have to be
  // freed explicitly wherever the catalogue is emptied.
  FRuntimeSLCs = TS_Stavix::CreateRoot<TSClass_LayoutReferenceLists>();
  Progress = std::make_unique<TSAction>();
  LastPrintDest = qvlprd_printer;
}

void TSClass_QVLayouts::FreeRuntimeFields() {
  // The members that point into the tree without owning it are emptied before the nodes they refer
  // to are freed.
  ActiveFavouredLayouts.clear();
  ActiveJumpLayouts.clear();
  TreeSelected = nullptr;
  TreeExpanded.clear();
  ActiveNode = nullptr;
  SingleQuery.reset();
  // The entries of the folders point into the reference lists: free them first.
  if (TSClass_QVLayoutFolders* folders = LayoutFolders()) folders->FreeAll();
  FRuntimeSLCs.reset();
  Progress.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_QVLayouts::GetUserClassName() const { return GetMessage(ShowFavouredLayouts ? 1058 : 3511); }

TSClass_QVLayoutsConfig* TSClass_QVLayouts::Config() const { return GetChild<TSClass_QVLayoutsConfig>(1); }
TSClass_LayoutLists* TSClass_QVLayouts::LayoutLists() const { return GetChild<TSClass_LayoutLists>(2); }
TSClass_QVLayoutFolders* TSClass_QVLayouts::LayoutFolders() const { return GetChild<TSClass_QVLayoutFolders>(3); }
TSClass_SQResult* TSClass_QVLayouts::SOMObjects() const { return GetChild<TSClass_SQResult>(4); }

void TSClass_QVLayouts::ForgetLastLayout() { Config()->LastLayoutObject = nullptr; }

// ----------------------------------------------------------------------------- building

void TSClass_QVLayouts::PrepareFromConfig(std::vector<String>& EStack) {
  TSClass_QVLayoutsConfig* config = Config();
  config->REGRestore(CRG_FullSave);
  const std::vector<String> lists = config->LayoutLists()->GetItems();
  Progress->Start(uint16_t(1997), int32_t(lists.size()) + 1, {TSDActionOption::sdaOpt_AllowCancel});
  LayoutCount = 0;
  for (const String& list : lists) {
    Progress->ActionTxtInc = list;
    try {
      AddLayoutList(list, true);
    } catch (const std::exception& e) {
      GetErrorList(e, EStack);
    }
  }
  // The first progress range counted list files. From here it counts layouts, using the total that
  // the list builders have just added up in LayoutCount.
  Progress->Max = LayoutCount + 1;
  // Runs before the folders are added because ScanFolder prepares each file's entry itself as it
  // finds it. In a build that starts empty, this call meets list roots only.
  PrepareAllLayouts();
  const std::vector<String> folders = config->LayoutFolders()->GetItems();
  Progress->Max = int32_t(folders.size()) + 1;
  for (const String& folder : folders) {
    Progress->ActionTxtInc = ShortProgressPath(folder);
    try {
      AddFolder(folder);
    } catch (const std::exception& e) {
      GetErrorList(e, EStack);
    }
  }
  Progress->Stop();
}

void TSClass_QVLayouts::RefreshFromConfig(std::vector<String>& EStack) {
  // Saving has to come first: PrepareFromConfig begins by restoring the settings, which would
  // replace changes held only in memory.
  Config()->REGSave(CRG_FullSave);
  // LastFavouredLayouts may keep its old value, since HandleFavouredLayouts compares it only while
  // ShowFavouredLayouts is true. The next favoured set is therefore built anew after this.
  ShowFavouredLayouts = false;
  ActiveFavouredLayouts.clear();
  ActiveJumpLayouts.clear();
  TreeSelected = nullptr;
  TreeExpanded.clear();
  ForgetLastLayout();
  // Folders go before both kinds of list, because their entries point at the lists and at the
  // layouts inside them.
  LayoutFolders()->FreeAll();
  LayoutLists()->FreeAll();
  FRuntimeSLCs->FreeAll();
  SOMObjects()->Clear();
  PrepareFromConfig(EStack);
}

void TSClass_QVLayouts::AddLayoutList(const String& AFileName, bool ARaiseException) {
  // The extension is compared in upper case, so ".sll" is accepted like ".SLL".
  const String ext = UpperCaseAscii(ExtractFileExt(AFileName));
  if ((ext != u".SLL" && ext != u".SLC") || !FileExists(AFileName)) return;
  try {
    // The two formats end up in different owners: an ".SLC" file goes to FRuntimeSLCs, an ".SLL"
    // file to the LayoutLists child. DeleteRunTimeFolder has to tell them apart again.
    if (ext == u".SLC") {
      AddLayoutReferenceList(AFileName);
      return;
    }
    TSClass_LayoutLists* lists = LayoutLists();
    // The smart pointer owns the list until Insert takes it over, so a failure in LoadFromFile
    // frees the half-read list and leaves the catalogue without it.
    StavixPtr<TS_Stavix> made = TS_Stavix::CreateWithParent(TSClass_LayoutList::StaticClassInfo(), lists);
    auto* list = static_cast<TSClass_LayoutList*>(made.get());
    list->ParentStavix = lists;
    list->LoadFromFile(AFileName);
    lists->Insert(made.release());
    AddLayoutListFolder(*list, Config());
  } catch (...) {
    if (ARaiseException) throw;
  }
}

// Builds the root of an ".SLC" file with one folder per report; unlike an ".SLL" root it gets no
// group folders and no folder of all layouts. PLayoutList is not set on this root, and
// DeleteRunTimeFolder takes its absence as the sign to search FRuntimeSLCs.
void TSClass_QVLayouts::AddLayoutReferenceList(const String& AFileName) {
  StavixPtr<TS_Stavix> made =
      TS_Stavix::CreateWithParent(TSClass_LayoutReferenceList::StaticClassInfo(), FRuntimeSLCs.get());
  auto* refs = static_cast<TSClass_LayoutReferenceList*>(made.get());
  refs->ParentStavix = FRuntimeSLCs.get();
  refs->LoadFromFile(AFileName);
  // Must run before the reports are walked, because the entries below take their graphics from
  // RuntimeLayouts.
  refs->PrepareRuntimeLayouts();
  FRuntimeSLCs->Insert(made.release());
  TSClass_QVLayoutFolder* root = LayoutFolders()->AddFolder(qvlft_LayoutList, AFileName, FileBaseName(AFileName));
  TSClass_LayoutReports* reports = refs->LayoutReports();
  TSClass_LayoutReferences* references = refs->LayoutReferences();
  for (int r = 0; r < reports->Count(); ++r) {
    TSClass_LayoutReport* report = reports->Report(r);
    if (!report) continue;
    TSClass_QVLayoutFolder* folder = root->FolderObjects()->AddFolder(qvlft_report, AFileName, report->Name());
    for (int32_t i = 0; i < report->IDCount(); ++i) {
      // Counts each ID of the report, including those skipped just below for having no valid
      // reference or no layout.
      ++LayoutCount;
      // The entry names the reference whose ID it holds.
      const int32_t position = references->IndexOfID(report->IDAt(i));
      if (position < 0 || !refs->GetIsValidLayout(position)) continue;
      TSClass_Graphic* layout = refs->RuntimeLayouts()->Layout(position);
      if (!layout) continue;
      TSClass_QVLayout* entry = folder->FolderObjects()->AddLayout();
      entry->SetParentLayoutList(refs);
      // Here LayoutListID is the position in the reference list, not the ID itself. If a report
      // names ID 70 and that reference stands at position 2, the entry gets 2. Entries of an
      // ".SLL" root hold the ID.
      entry->LayoutListID = position;
      entry->PLLGraphic = layout;
      entry->FileName = layout->GetClassFileName();
    }
  }
}

// Builds report folders, then group folders, then one folder with all layouts. The same layout can
// so have several entries, each with its own place in the tree but sharing one PLLGraphic owned
// elsewhere. Without ASearchFromConfig the remembered last layout is not looked for.
TSClass_QVLayoutFolder* TSClass_QVLayouts::AddLayoutListFolder(TSClass_LayoutList& ALayoutList,
                                                               TSClass_QVLayoutsConfig* ASearchFromConfig) {
  const String listFile = ALayoutList.GetClassFileName();
  TSClass_QVLayoutFolder* root =
      LayoutFolders()->AddFolder(qvlft_LayoutList, listFile, RemoveFileExt(ALayoutList.GetUserClassName()));
  root->PLayoutList = &ALayoutList;
  TSClass_QVLayoutsConfig* config = ASearchFromConfig;
  // The last layout is recognised by three texts: list file, parent key and shown name. The key is
  // "REPORT:" or "GROUP:" plus the folder name, or empty in the folder of all layouts. With
  // LastLayoutParent "GROUP:Labels" and LastLayout "Address", only an entry "Address" in the group
  // "Labels" matches. If several match, the latest one checked wins.
  const auto checkLast = [&](TSClass_QVLayout* entry, const String& parentKey) {
    if (config && SameText(listFile, config->LastLayoutList) && SameText(parentKey, config->LastLayoutParent) &&
        SameText(entry->GetUserClassName(), config->LastLayout))
      config->LastLayoutObject = entry;
  };
  const auto addEntry = [&](TSClass_QVLayoutFolder& folder, int32_t id, TSClass_Graphic* layout) {
    TSClass_QVLayout* entry = folder.FolderObjects()->AddLayout();
    entry->SetParentLayoutList(&ALayoutList);
    entry->LayoutListID = id;
    entry->PLLGraphic = layout;
    return entry;
  };
  const auto addGroup = [&](TSClass_LayoutIDGroup& group, TQVLayoutFolderType type, const String& prefix) {
    TSClass_QVLayoutFolder* folder = root->FolderObjects()->AddFolder(type, listFile, group.Name());
    const String key = prefix + group.Name();
    for (int32_t i = 0; i < group.IDCount(); ++i) {
      const int32_t id = int32_t(group.IDAt(i));
      // An ID that the list does not resolve is passed over without an entry and without being
      // counted.
      TSClass_Graphic* layout = ALayoutList.GetLayoutByLListID(id, false);
      if (!layout) continue;
      ++LayoutCount;
      checkLast(addEntry(*folder, id, layout), key);
    }
  };
  TSClass_LayoutReports* reports = ALayoutList.Reports();
  for (int r = 0; r < reports->Count(); ++r)
    if (TSClass_LayoutReport* report = reports->Report(r)) addGroup(*report, qvlft_report, u"REPORT:");
  TSClass_LayoutGroups* groups = ALayoutList.LayoutGroups();
  for (int g = 0; g < groups->Count(); ++g)
    if (TSClass_LayoutGroup* group = groups->Group(g)) addGroup(*group, qvlft_group, u"GROUP:");
  TSClass_QVLayoutFolder* all = root->FolderObjects()->AddFolder(qvlft_allLayouts, listFile, GetMessage(3514));
  // The root and the list both keep a pointer to this folder, so it can be reached from either
  // side.
  root->PAllQVLayoutsFolder = all;
  ALayoutList.PAllQVLayoutsFolder = all;
  std::vector<TSClass_QVLayout*> entries;
  // These entries do not raise LayoutCount. A list of 5 layouts with a report of 2 and a group of
  // 1 adds 3 to it, not 8.
  for (int32_t i = 0; i < ALayoutList.LayoutCount(); ++i) {
    TSClass_Graphic* layout = ALayoutList.Layout(i);
    if (!layout) continue;
    TSClass_QVLayout* entry = addEntry(*all, layout->LListID(), layout);
    entries.push_back(entry);
  }
  all->ResortFolderObjects();
  // Walks the entries in list order, not in the sorted order of the folder, so the sort does not
  // influence which of two equally named layouts becomes the last one.
  for (TSClass_QVLayout* entry : entries) checkLast(entry, String());
  return root;
}

// A cancelled scan is not an error: the entries found so far stay, folders left empty are removed,
// and the root is returned as after a full scan.
TSClass_QVLayoutFolder* TSClass_QVLayouts::AddFolder(const String& AFolderName) {
  if (AFolderName.empty() || !DirectoryExists(AFolderName)) return nullptr;
  TSClass_QVLayoutFolder* root = LayoutFolders()->AddFolder(qvlft_folder, AFolderName, AFolderName);
  bool cancelled = false;
  std::vector<std::string> visited;
  ScanFolder(*root, AFolderName, visited, cancelled);
  root->RemoveEmptyFolders();
  return root;
}

// Goes depth first, subdirectories before the files of the directory itself. Cancelled is handed
// through all levels, so that one cancel request ends the whole scan instead of just the current
// directory.
void TSClass_QVLayouts::ScanFolder(TSClass_QVLayoutFolder& Folder, const String& Path,
                                   std::vector<std::string>& Visited, bool& Cancelled) {
  if (Progress->CheckShowHandCancel(true)) {
    Cancelled = true;
    return;
  }
  const String base = IncludeTrailingPathDelimiter(Path);
  // Visited is the chain from the root down to this directory, not a record of all directories
  // seen. Two sibling links to one target are both scanned; only a link back into the chain is
  // left out.
  Visited.push_back(RealDirectory(ToUtf8(base)));
  // Takes the path off the chain on every way out, including the early returns and an exception,
  // so the caller finds Visited as it passed it.
  struct TPop {
    std::vector<std::string>& V;
    ~TPop() { V.pop_back(); }
  } pop{Visited};
  std::vector<String> directories;
  // Errors end the listing instead of raising, so an unreadable directory contributes the
  // subdirectories read up to that point. The names are collected first, and the iterator is
  // closed before the recursion starts.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ToUtf8(base), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // is_directory follows links, so a link to a directory passes this test and has to be checked
    // against the chain. While scanning "/a/b", Visited is {"/a", "/a/b"}; a link "/a/b/up" to
    // "/a" resolves to "/a" and is skipped.
    if (!it->is_directory(typeError)) continue;
    // A link to a directory being scanned would lead round in a circle.
    if (std::find(Visited.begin(), Visited.end(), RealDirectory(it->path())) != Visited.end()) continue;
    directories.push_back(base + FromUtf8(it->path().filename().string()));
  }
  for (const String& directory : directories) {
    TSClass_QVLayoutFolder* sub = Folder.FolderObjects()->AddFolder(qvlft_folder, directory, directory);
    ScanFolder(*sub, directory, Visited, Cancelled);
    if (Cancelled) return;
  }
  std::vector<String> files;
  GetFileList(base, u"*.SLO", files, false);
  TSClass_QVLayoutsConfig* config = Config();
  for (const String& file : files) {
    ++LayoutCount;
    TSClass_QVLayout* entry = Folder.FolderObjects()->AddLayout();
    entry->FileName = file;
    Progress->ActionTxtInc = FileBaseName(file);
    entry->PrepareQVGraphic();
    // An empty LastLayoutList means that the last layout was no list entry; LastLayout is then
    // compared with the file name.
    if (config->LastLayoutList.empty() && SameText(config->LastLayout, file)) config->LastLayoutObject = entry;
    // Asked after the entry is complete, so a cancel keeps the file just added.
    if (Progress->CheckShowHandCancel(true)) {
      Cancelled = true;
      return;
    }
  }
}

// Adds an entry without looking for an existing one, so call FindLayoutFile first, as
// COMLayoutNeeded and PortalLayoutNeeded do; otherwise the file appears twice.
TSClass_QVLayout* TSClass_QVLayouts::AddSingleLayoutFile(const String& ALayoutFile) {
  const String folderName = ExtractFilePath(ALayoutFile);
  TSClass_QVLayoutFolder* root = FindARootFolder(qvlft_folder, folderName);
  // SourceName is compared as text, and a root may have been added without the final separator.
  // For "/data/x/a.SLO" both "/data/x/" and "/data/x" are tried. The size check keeps a lone "/"
  // from being cut to an empty name.
  if (!root && folderName.size() > 1) root = FindARootFolder(qvlft_folder, folderName.substr(0, folderName.size() - 1));
  if (!root) root = LayoutFolders()->AddFolder(qvlft_folder, folderName, folderName);
  TSClass_QVLayout* entry = root->FolderObjects()->AddLayout();
  entry->FileName = ALayoutFile;
  ++LayoutCount;
  entry->PrepareQVGraphic();
  root->ResortFolderObjects();
  return entry;
}

TSClass_QVLayoutFolder* TSClass_QVLayouts::AddRunTimeFolder(TQVLayoutFolderType AFolderType, const String& AName) {
  TSClass_QVLayoutFolder* root = nullptr;
  if (AFolderType == qvlft_LayoutList) {
    // AddLayoutList returns no folder, so the new root is looked up by its name. A missing file or
    // a foreign extension adds nothing and the result is then normally nullptr, whereas a failure
    // to read is raised.
    AddLayoutList(AName, true);
    root = FindARootFolder(qvlft_LayoutList, AName);
  } else {
    root = AddFolder(AName);
  }
  // Every layout of the catalogue is prepared again, those of the other
  // roots included: a layout changed since they were read shows its new state.
  ResortRootFolders();
  PrepareAllLayouts();
  return root;
}

// Does nothing when there is no such root. The last layout is forgotten in any case, even if it
// belongs to another root.
void TSClass_QVLayouts::DeleteRunTimeFolder(TQVLayoutFolderType AFolderType, const String& AName) {
  TSClass_QVLayoutFolder* root = FindARootFolder(AFolderType, AName);
  if (!root) return;
  ForgetLastLayout();
  // The lists of shown objects, the selection and the expanded nodes are cleared of this root
  // while it still exists, since IsBelow reads the parent chain of each object.
  const auto below = [root](const std::pair<String, TS_Stavix*>& item) { return IsBelow(item.second, root); };
  std::erase_if(ActiveFavouredLayouts, below);
  std::erase_if(ActiveJumpLayouts, below);
  if (IsBelow(TreeSelected, root)) TreeSelected = nullptr;
  std::erase_if(TreeExpanded, [root](const TS_Stavix* o) { return IsBelow(o, root); });
  // Fetched now because the root that holds the pointer is freed next, and the list itself must
  // outlive the entries that refer to it.
  TSClass_LayoutList* list = root->PLayoutList;
  LayoutFolders()->FreeI(root);
  if (AFolderType != qvlft_LayoutList) return;
  if (list) {
    LayoutLists()->FreeI(list);
  } else {
    // No PLayoutList means the root came from an ".SLC" file, whose reference list is found again
    // by its file name.
    for (int i = 0; i < FRuntimeSLCs->Count(); ++i)
      if (TSClass_LayoutReferenceList* refs = FRuntimeSLCs->ReferenceList(i);
          refs && SameText(refs->GetClassFileName(), AName)) {
        FRuntimeSLCs->AtFree(i);
        break;
      }
  }
}

// All pointers to the old root and its entries are invalid afterwards; use the returned folder. A
// source that no longer exists is removed and gets no new root.
TSClass_QVLayoutFolder* TSClass_QVLayouts::RefreshRunTimeFolder(TQVLayoutFolderType AFolderType, const String& AName) {
  DeleteRunTimeFolder(AFolderType, AName);
  return AddRunTimeFolder(AFolderType, AName);
}

// ----------------------------------------------------------------------------- finding

TSClass_QVLayoutFolder* TSClass_QVLayouts::FindARootFolder(TQVLayoutFolderType AFolderType,
                                                           const String& ASourceName) const {
  // Both the type and the name must match. Names are compared as text without normalising paths,
  // so "/data/x" and "/data/x/" are different roots.
  TSClass_QVLayoutFolders* roots = LayoutFolders();
  for (int i = 0; i < roots->Count(); ++i)
    if (TSClass_QVLayoutFolder* root = roots->Folder(i);
        root && root->LayoutFolderType == AFolderType && SameText(root->SourceName, ASourceName))
      return root;
  return nullptr;
}

// Looks only in directory roots. The entries of an ".SLC" root carry a FileName too but are not
// found here.
TSClass_QVLayout* TSClass_QVLayouts::FindLayoutFile(const String& AFileName) const {
  TSClass_QVLayoutFolders* roots = LayoutFolders();
  for (int i = 0; i < roots->Count(); ++i)
    if (TSClass_QVLayoutFolder* root = roots->Folder(i); root && root->LayoutFolderType == qvlft_folder)
      if (TSClass_QVLayout* entry = root->FindLayoutFile(AFileName)) return entry;
  return nullptr;
}

TSClass_QVLayoutFolder* TSClass_QVLayouts::FindFolder(const String& AFolderName) const {
  TSClass_QVLayoutFolders* roots = LayoutFolders();
  for (int i = 0; i < roots->Count(); ++i)
    if (TSClass_QVLayoutFolder* root = roots->Folder(i))
      if (TSClass_QVLayoutFolder* found = root->FindFolder(AFolderName)) return found;
  return nullptr;
}

TSClass_QVLayout* TSClass_QVLayouts::FindLayoutListLayout(const TSClass_QVLayout& ASourceLayout,
                                                          const String& ALayoutName) const {
  TSClass_QVLayoutFolder* root = nullptr;
  // The folder that holds the source is the direct way to its root. An entry outside any folder
  // falls back to the root that carries the file name of its list.
  if (TSClass_QVLayoutFolder* folder = ASourceLayout.ParentFolder()) root = folder->RootFolder();
  if (!root && ASourceLayout.ParentSLL())
    root = FindARootFolder(qvlft_LayoutList, ASourceLayout.ParentSLL()->GetClassFileName());
  return root ? root->FindLayoutListLayout(u"LAYOUT:" + ALayoutName) : nullptr;
}

// For a report the result can be nullptr while AParentReport is set, so a caller that accepts
// "REPORT:" addresses must look at both. A name that matches nothing raises instead of returning
// nullptr; only an empty address gives nullptr and no report.
TSClass_QVLayout* TSClass_QVLayouts::COMLayoutNeeded(const String& ACOMParam, bool ARefreshTree,
                                                     TSClass_QVLayoutFolder** AParentReport) {
  if (AParentReport) *AParentReport = nullptr;
  if (ACOMParam.empty()) return nullptr;
  if (!StartsWithText(ACOMParam, u"LAYOUT:") && !StartsWithText(ACOMParam, u"REPORT:")) {
    // The file has to exist even if the catalogue already has an entry for it.
    if (!FileExists(ACOMParam)) throw EStavixError::CreateResFmt(kQVMsgUnableToOpenFile, {ACOMParam});
    if (TSClass_QVLayout* entry = FindLayoutFile(ACOMParam)) return entry;
    TSClass_QVLayout* entry = AddSingleLayoutFile(ACOMParam);
    if (ARefreshTree) RefreshTree();
    return entry;
  }
  // "LAYOUT:Invoice|/data/main.SLL" has its bar at 14: the first 14 characters stay as the name
  // with its prefix, and the list file starts at 15. Without a bar the whole text is the name and
  // all list roots are searched in order, the first hit winning.
  const size_t bar = ACOMParam.find(u'|');
  const String namePart = bar == String::npos ? ACOMParam : ACOMParam.substr(0, bar);
  std::vector<TSClass_QVLayoutFolder*> roots;
  if (bar != String::npos) {
    const String listFile = ACOMParam.substr(bar + 1);
    TSClass_QVLayoutFolder* root = FindARootFolder(qvlft_LayoutList, listFile);
    if (!root) {
      if (!FileExists(listFile)) throw EStavixError::CreateResFmt(kQVMsgUnableToOpenFile, {listFile});
      // A list that is not in the catalogue yet is loaded on demand and stays there. If its
      // extension is not a list's, no root results and the search ends in the exception at the
      // bottom.
      root = AddRunTimeFolder(qvlft_LayoutList, listFile);
      if (ARefreshTree) RefreshTree();
    }
    if (root) roots.push_back(root);
  } else {
    TSClass_QVLayoutFolders* all = LayoutFolders();
    for (int i = 0; i < all->Count(); ++i)
      if (TSClass_QVLayoutFolder* root = all->Folder(i); root && root->LayoutFolderType == qvlft_LayoutList)
        roots.push_back(root);
  }
  for (TSClass_QVLayoutFolder* root : roots) {
    TSClass_QVLayoutFolder* report = nullptr;
    TSClass_QVLayout* entry = root->FindLayoutListLayout(namePart, report);
    if (entry || report) {
      if (AParentReport) *AParentReport = report;
      return entry;
    }
  }
  // Both prefixes are 7 characters long, so substr(7) leaves the bare name for the message.
  throw EStavixError::CreateResFmt(kQVMsgNotInLayoutList, {namePart.substr(7)});
}

// The source decides where the target is sought: a list entry jumps only within its own list, a
// file in favoured mode jumps to any directory root or existing file, and otherwise the source
// entry resolves the name itself.
TSClass_QVLayout* TSClass_QVLayouts::PortalLayoutNeeded(const TSClass_QVLayout& ASourceLayout,
                                                        const String& ADestLayout) {
  TSClass_QVLayout* target = nullptr;
  if (ASourceLayout.ParentSLL()) {
    target = FindLayoutListLayout(ASourceLayout, ADestLayout);
  } else if (ShowFavouredLayouts) {
    target = FindLayoutFile(ADestLayout);
    if (!target && FileExists(ADestLayout)) target = AddSingleLayoutFile(ADestLayout);
    // In favoured mode the tree shows just the favoured and jump lists, so a target outside both
    // is added to the jump list to become visible.
    if (target && !IsShownInTree(target)) {
      ActiveJumpLayouts.emplace_back(target->GetUserClassName(), target);
      RefreshTree();
    }
  } else {
    target = ASourceLayout.FindPortalLayout(ADestLayout);
  }
  if (!target)
    throw EStavixError(kQVMsgFileNotOpened,
                       GetMessageFmt(kQVMsgFileNotOpened, {ADestLayout}) + u"\r\n" + GetMessage(kQVMsgCheckConfiguredFolders));
  return target;
}

// ----------------------------------------------------------------------------- favoured layouts

void TSClass_QVLayouts::FavouredLayoutsNeeded(const TSClass_FavouredLayouts* AFavouredLayouts,
                                              std::vector<String>& EStack) {
  ActiveFavouredLayouts.clear();
  ActiveJumpLayouts.clear();
  if (AFavouredLayouts) {
    for (int i = 0; i < AFavouredLayouts->Count(); ++i) {
      TSClass_FavouredLayout* favoured = AFavouredLayouts->Layout(i);
      if (!favoured) continue;
      // The address is stored with the object because HandleFavouredLayouts later finds the start
      // layout by it.
      const String address = favoured->GetCOMParameter();
      try {
        TSClass_QVLayoutFolder* report = nullptr;
        // No tree refresh per layout; the single one at the end covers the whole set.
        TSClass_QVLayout* entry = COMLayoutNeeded(address, false, &report);
        // A favoured report is shown as its folder, even when the lookup also gave an entry. An
        // empty address yields neither and is left out.
        TS_Stavix* shown = report ? static_cast<TS_Stavix*>(report) : entry;
        if (shown) ActiveFavouredLayouts.emplace_back(address, shown);
      } catch (const std::exception& e) {
        GetErrorList(e, EStack);
      }
    }
  }
  LastFavouredLayouts = AFavouredLayouts ? AFavouredLayouts->GetFullIdent() : String();
  RefreshTree();
}

// Switches between the full catalogue and a favoured set and picks the node to select. Without a
// set it returns to the full catalogue, unless only favoured layouts are allowed: then the mode
// stays on with an empty list. A set with the same ident as the last one is not rebuilt, but its
// start layout is selected again.
void TSClass_QVLayouts::HandleFavouredLayouts(const TSClass_FavouredLayouts* AFavouredLayouts,
                                              std::vector<String>& EStack, bool& DoAutoFullScreen) {
  DoAutoFullScreen = false;
  if (!AFavouredLayouts) {
    if (OnlyFavouredLayoutsAllowed) {
      ShowFavouredLayouts = true;
      FavouredLayoutsNeeded(nullptr, EStack);
      CheckSelectDefaultNode();
    } else if (ShowFavouredLayouts) {
      ShowFavouredLayouts = false;
      ActiveFavouredLayouts.clear();
      ActiveJumpLayouts.clear();
      LastFavouredLayouts.clear();
      RefreshTree();
      ForgetLastLayout();
      CheckSelectDefaultNode();
    }
    return;
  }
  if (!ShowFavouredLayouts) {
    ShowFavouredLayouts = true;
    ForgetLastLayout();
    FavouredLayoutsNeeded(AFavouredLayouts, EStack);
  } else if (!SameText(AFavouredLayouts->GetFullIdent(), LastFavouredLayouts)) {
    ForgetLastLayout();
    FavouredLayoutsNeeded(AFavouredLayouts, EStack);
  }
  const QVLConfigAutoFullScreenType mode = Config()->AutoFullScreenType;
  // This mode asks for full screen whether or not a start layout is found; the other two depend on
  // the node selected below.
  if (mode == qvft_ever) DoAutoFullScreen = true;
  for (int i = 0; i < AFavouredLayouts->Count(); ++i) {
    TSClass_FavouredLayout* favoured = AFavouredLayouts->Layout(i);
    if (!favoured || !favoured->IsStartLayout()) continue;
    const String address = favoured->GetCOMParameter();
    const auto it = std::find_if(ActiveFavouredLayouts.begin(), ActiveFavouredLayouts.end(),
                                 [&](const auto& item) { return SameText(item.first, address); });
    // A start layout that could not be resolved has no item here, and the next one marked as start
    // is tried.
    if (it == ActiveFavouredLayouts.end()) continue;
    TS_Stavix* selected = it->second;
    // A report is opened and its first direct entry selected. If it has none, the report folder
    // itself stays selected.
    if (TSClass_QVLayoutFolder* folder = CatalogueFolder(selected)) {
      TreeExpanded.insert(folder);
      TSClass_QVLayoutFolderObjects* objects = folder->FolderObjects();
      for (int j = 0; j < objects->Count(); ++j)
        if (TSClass_QVLayout* first = CatalogueEntry(objects->ObjectAt(j))) {
          selected = first;
          break;
        }
    }
    SelectNode(selected);
    if (mode == qvft_startlayout) DoAutoFullScreen = true;
    if (mode == qvft_startportallayout)
      if (TSClass_QVLayout* entry = CatalogueEntry(selected); entry && entry->IsPortalLayout()) DoAutoFullScreen = true;
    return;
  }
  CheckSelectDefaultNode();
}

void TSClass_QVLayouts::RemoveJumpLayouts() {
  const size_t before = ActiveJumpLayouts.size();
  // The jump layout being looked at stays, so the selection does not vanish from the tree. The
  // others only leave the list; their catalogue entries remain.
  std::erase_if(ActiveJumpLayouts, [this](const auto& item) { return item.second != TreeSelected; });
  if (ActiveJumpLayouts.size() != before) RefreshTree();
}

bool TSClass_QVLayouts::IsShownInTree(const TS_Stavix* Object) const {
  if (!Object) return false;
  // Outside favoured mode every node under LayoutFolders is shown. In favoured mode an entry
  // inside a shown report counts as well, because IsBelow climbs from it to the listed folder.
  if (!ShowFavouredLayouts) return IsBelow(Object, LayoutFolders());
  for (const auto& list : {&ActiveFavouredLayouts, &ActiveJumpLayouts})
    for (const auto& item : *list)
      if (IsBelow(Object, item.second)) return true;
  return false;
}

void TSClass_QVLayouts::CheckSelectDefaultNode() {
  if (TSClass_QVLayout* last = Config()->LastLayoutObject) {
    SelectNode(last);
    return;
  }
  // With no remembered layout the catalogue node is expanded and its first root folder selected,
  // or the catalogue itself when there are no roots.
  TreeExpanded.insert(this);
  TSClass_QVLayoutFolders* roots = LayoutFolders();
  SelectNode(roots->Count() > 0 ? static_cast<TS_Stavix*>(roots->Folder(0)) : this);
}

// ----------------------------------------------------------------------------- refreshing

void TSClass_QVLayouts::CheckRefreshLayoutFile(const String& AFileName, const TSClass_Graphic& ChangedGraphic) {
  TSClass_QVLayout* entry = FindLayoutFile(AFileName);
  // An entry whose loader is still at work is left alone, so this call does not replace the
  // graphic in the middle of a load.
  if (!entry || entry->InGraphicLoader) return;
  try {
    // The entry receives its own copy, so later changes to the passed graphic do not reach it. On
    // failure the graphic is dropped and the error text kept, which leaves no half-prepared
    // graphic behind.
    entry->SGraphic = const_cast<TSClass_Graphic&>(ChangedGraphic).GetCopyOfGraphic(true, false);
    entry->SGraphic->SetClassFileName(AFileName);
    entry->LoadException.clear();
    entry->PrepareGraphicForQV();
  } catch (const std::exception& e) {
    entry->SGraphic.reset();
    entry->LoadException = GetErrorText(e, false);
  }
}

// Carries a changed layout to its other entries under the same root. If the layout with ID 12
// stands in a report, a group and the folder of all layouts, a change made through the report
// entry is copied to the other two. A source without a graphic or outside this catalogue is
// ignored.
void TSClass_QVLayouts::CheckRefreshLayoutListLayout(const TSClass_QVLayout& ASourceQVLayout) {
  TSClass_QVLayoutFolder* folder = ASourceQVLayout.ParentFolder();
  if (!folder || !ASourceQVLayout.SGraphic || !IsBelow(folder, this)) return;
  // The search stays within one root because the same LayoutListID in another list can name
  // another layout.
  ForEachEntry(*folder->RootFolder(), [&](TSClass_QVLayout& entry) {
    if (&entry == &ASourceQVLayout || entry.LayoutListID != ASourceQVLayout.LayoutListID || entry.InGraphicLoader)
      return;
    try {
      entry.SGraphic = ASourceQVLayout.SGraphic->GetCopyOfGraphic(true, false);
      // The copy is tied to the list of the entry that receives it.
      entry.SGraphic->QVLayoutList = entry.FParentSLL;
      entry.LoadException.clear();
      entry.PrepareGraphicForQV();
    } catch (const std::exception& e) {
      entry.SGraphic.reset();
      entry.LoadException = GetErrorText(e, false);
    }
  });
}

void TSClass_QVLayouts::ResortRootFolders() {
  TSClass_QVLayoutFolders* roots = LayoutFolders();
  // The pointers are copied out first, since DeleteAll empties the collection without freeing the
  // folders, which are then inserted again in the new order. FreeAll here would destroy them.
  std::vector<TS_Object*> items(roots->Items().begin(), roots->Items().end());
  std::stable_sort(items.begin(), items.end(), [](TS_Object* a, TS_Object* b) {
    auto* fa = static_cast<TSClass_QVLayoutFolder*>(a);
    auto* fb = static_cast<TSClass_QVLayoutFolder*>(b);
    // Type outranks name: directory "A" and lists "Z" and "b" come out as "b", "Z", "A". Equal
    // names keep their former order.
    const bool la = fa->LayoutFolderType == qvlft_LayoutList, lb = fb->LayoutFolderType == qvlft_LayoutList;
    if (la != lb) return la;
    return CompareText(fa->GetUserClassName(), fb->GetUserClassName()) < 0;
  });
  roots->DeleteAll();
  for (TS_Object* item : items) roots->Insert(item);
}

void TSClass_QVLayouts::PrepareAllLayouts() {
  TSClass_QVLayoutFolders* roots = LayoutFolders();
  for (int i = 0; i < roots->Count(); ++i)
    if (TSClass_QVLayoutFolder* root = roots->Folder(i)) root->PrepareLayouts();
}

void TSClass_QVLayouts::QVLayoutsHandleDataFromSOMObject(TS_Stavix* ASOMObject, bool AAppendData) {
  // The previous node and query are dropped before the new object is examined, so neither survives
  // a call with an unsuitable object. Such a call also clears the collected objects, whatever
  // AAppendData says.
  SingleQuery.reset();
  ActiveNode = nullptr;
  auto* node = ASOMObject ? ASOMObject->As<TSOM_Elementar>() : nullptr;
  if (!node) {
    SOMObjects()->Clear();
    return;
  }
  ActiveNode = node;
  node->AddObjectsToQueryResult(*SOMObjects(), AAppendData);
  if (TSClass_SQSingleQuery* query = node->GetParentSingleQuery()) {
    // The catalogue owns a copy of the query, while ActiveNode merely points to the node and must
    // not be used once that is freed.
    StavixPtr<TS_Stavix> copy = query->CreateCopy();
    SingleQuery.reset(static_cast<TSClass_SQSingleQuery*>(copy.release()));
  }
}

void TSClass_QVLayouts::CheckLayoutSnippets(const String& AbsoluteName) {
  TSClass_QVLayoutFolders* roots = LayoutFolders();
  for (int i = 0; i < roots->Count(); ++i)
    if (TSClass_QVLayoutFolder* root = roots->Folder(i)) root->CheckLayoutSnippets(AbsoluteName);
}

void AddQVLayoutsClasses() {
  // Repeated calls, also from several threads, register the classes a single time; a concurrent
  // caller waits until the registration is complete.
  static std::once_flag once;
  std::call_once(once, [] {
    AddQVLayoutsConfigClasses();
    AddQVLayoutFolderClasses();
    AddQVLayoutClasses();
    AddImplementedClass(TSClass_QVLayouts::StaticClassInfo());
  });
}

}  // namespace stavix
