// The layout catalogue: the browsable collection of every layout a user may
// open, built from the configured layout lists (with their reports, groups
// and all layouts) and layout folders (scanned for ".SLO" files), and from
// sets of favoured layouts. Layouts are addressed from outside by a text:
// "LAYOUT:" + layout name or "REPORT:" + report name, each optionally
// followed by "|" and the list file, or a layout file name.
//
// No request of the service uses the catalogue; it is the component the
// system offers to an editor. It belongs to one thread, its owner: loader
// threads hand their work to it through OwnerThread. The tree of a user
// interface is held as state only (what is shown, selected and expanded).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "layouts/TS_QVLayout.h"
#include "layouts/TS_QVLayoutFolder.h"
#include "layouts/TS_QVLayoutsConfig.h"

namespace stavix {

class TOwnerThreadExecutor;
class TSAction;
class TSClass_FavouredLayouts;
class TSClass_Graphic;
class TSClass_LayoutList;
class TSClass_LayoutLists;
class TSClass_LayoutReferenceLists;
class TSClass_SQResult;
class TSClass_SQSingleQuery;

// Children: 1 Config, 2 LayoutLists, 3 LayoutFolders, 4 SOMObjects.
class TSClass_QVLayouts : public TQVCatalogueObject {
  STAVIX_CLASS(TSClass_QVLayouts, TQVCatalogueObject)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // 1058 "Favourite layouts" in favoured mode, else 3511 "Available layouts".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return ShowFavouredLayouts ? 291 : 95; }

  TSClass_QVLayoutsConfig* Config() const;
  TSClass_LayoutLists* LayoutLists() const;
  TSClass_QVLayoutFolders* LayoutFolders() const;
  TSClass_SQResult* SOMObjects() const;

  // Builds from the settings: the configured lists (a failure of one goes
  // to EStack), their layouts prepared, then the configured folders.
  void PrepareFromConfig(std::vector<String>& EStack);
  // Saves the settings, forgets everything built and builds again.
  void RefreshFromConfig(std::vector<String>& EStack);
  // Reads a ".SLL" or ".SLC" file and adds its root folder; a missing file
  // or another extension adds nothing. A failure to read is raised when
  // ARaiseException, else ignored.
  void AddLayoutList(const String& AFileName, bool ARaiseException);
  TSClass_QVLayoutFolder* AddLayoutListFolder(TSClass_LayoutList& ALayoutList, TSClass_QVLayoutsConfig* ASearchFromConfig);
  // The root folder of an existing directory, nullptr for anything else.
  TSClass_QVLayoutFolder* AddFolder(const String& AFolderName);
  // The entry of one file under the root folder of its directory (made when missing).
  TSClass_QVLayout* AddSingleLayoutFile(const String& ALayoutFile);
  TSClass_QVLayoutFolder* AddRunTimeFolder(TQVLayoutFolderType AFolderType, const String& AName);
  void DeleteRunTimeFolder(TQVLayoutFolderType AFolderType, const String& AName);
  TSClass_QVLayoutFolder* RefreshRunTimeFolder(TQVLayoutFolderType AFolderType, const String& AName);
  TSClass_QVLayoutFolder* FindARootFolder(TQVLayoutFolderType AFolderType, const String& ASourceName) const;
  // The first entry of that file in the directory roots (case ignored).
  TSClass_QVLayout* FindLayoutFile(const String& AFileName) const;
  TSClass_QVLayoutFolder* FindFolder(const String& AFolderName) const;
  // "LAYOUT:" + the name in the root folder of the source entry's list.
  TSClass_QVLayout* FindLayoutListLayout(const TSClass_QVLayout& ASourceLayout, const String& ALayoutName) const;
  // The entry of a layout address (nullptr for an empty one); raises 1686
  // for a missing file and 3304 for a name the list does not hold.
  TSClass_QVLayout* COMLayoutNeeded(const String& ACOMParam, bool ARefreshTree, TSClass_QVLayoutFolder** AParentReport);
  // The target of a jump from one layout to another; raises 1044 and 1123 when there is none.
  TSClass_QVLayout* PortalLayoutNeeded(const TSClass_QVLayout& ASourceLayout, const String& ADestLayout);
  void FavouredLayoutsNeeded(const TSClass_FavouredLayouts* AFavouredLayouts, std::vector<String>& EStack);
  void HandleFavouredLayouts(const TSClass_FavouredLayouts* AFavouredLayouts, std::vector<String>& EStack,
                             bool& DoAutoFullScreen);
  void RemoveJumpLayouts();
  void CheckRefreshLayoutFile(const String& AFileName, const TSClass_Graphic& ChangedGraphic);
  void CheckRefreshLayoutListLayout(const TSClass_QVLayout& ASourceQVLayout);
  // List roots first, then the others, each by shown name (case ignored).
  void ResortRootFolders();
  void PrepareAllLayouts();
  void CheckSelectDefaultNode();
  // Takes the objects of an object-manager node (appending or replacing);
  // anything else clears them.
  void QVLayoutsHandleDataFromSOMObject(TS_Stavix* ASOMObject, bool AAppendData);
  void CheckLayoutSnippets(const String& AbsoluteName);

  // Forgets the last layout (LastLayoutObject).
  void ForgetLastLayout();
  // Whether a tree of the user interface shows the object.
  bool IsShownInTree(const TS_Stavix* Object) const;

  // --- run-time ---
  StavixPtr<TSClass_LayoutReferenceLists> FRuntimeSLCs;
  StavixPtr<TSClass_SQSingleQuery> SingleQuery;
  int32_t LayoutCount = 0;
  TQVLayoutPrintDesc LastPrintDest = qvlprd_printer;
  bool ShowFavouredLayouts = false;
  bool OnlyFavouredLayoutsAllowed = false;
  bool ShowEGISPrintLayouts = false;
  String LastFavouredLayouts;
  std::vector<std::pair<String, TS_Stavix*>> ActiveFavouredLayouts;
  std::vector<std::pair<String, TS_Stavix*>> ActiveJumpLayouts;
  TS_Stavix* ActiveNode = nullptr;  // not owned
  // The progress of a build (shows nothing in the service; a front end may
  // set its cancel request).
  std::unique_ptr<TSAction> Progress;
  // The owner thread's executor; without one, loads run in the calling thread.
  TOwnerThreadExecutor* OwnerThread = nullptr;
  // Makes the retry timers of the loaders; unset: a timer thread queuing into OwnerThread.
  TQVTimerFactory TimerFactory;
  // --- the tree of a user interface, as state ---
  TS_Stavix* TreeSelected = nullptr;
  std::set<const TS_Stavix*> TreeExpanded;
  int32_t TreeRefreshCount = 0;

 private:
  void AddLayoutReferenceList(const String& AFileName);
  // Visited: the real paths of the directories being scanned (a link back
  // to one of them is not followed again).
  void ScanFolder(TSClass_QVLayoutFolder& Folder, const String& Path, std::vector<std::string>& Visited,
                  bool& Cancelled);
  void RefreshTree() { ++TreeRefreshCount; }
  void SelectNode(TS_Stavix* Node) { TreeSelected = Node; }
};

// Adds the catalogue's classes to the class registry (once).
void AddQVLayoutsClasses();

}  // namespace stavix
