// One layout of the layout catalogue: a layout file of a folder, a layout of
// a layout list or reference list, or a map print format. The entry keeps
// its own working copy of the layout, prepared for quick-view work; a
// working copy still to read is read by a loader thread (at most five run at
// once, one after the other under the process-wide loader lock) whose
// results reach the catalogue's owner thread through its executor.
//
// The catalogue belongs to one thread (its owner); every operation here runs
// on it. A loader thread touches only the working copy of its entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/TS_OBJ.h"
#include "layouts/TS_QVLayoutsConfig.h"

namespace stavix {

namespace gfx {
struct TBitmap;
}

class TOwnerThreadExecutor;
class TSClass_Graphic;
class TSClass_LayoutList;
class TSClass_LayoutReferenceList;
class TSClass_QVLayouts;
class TSClass_QVLayoutFolder;
class TQVLoadJob;

// "Unable to open file %s."
inline constexpr uint16_t kQVMsgUnableToOpenFile = 1686;
// "The layout/the report %s is not part of the layout list."
inline constexpr uint16_t kQVMsgNotInLayoutList = 3304;
// "The file %s could not be opened."
inline constexpr uint16_t kQVMsgFileNotOpened = 1044;
// "Test, whether the folder that contains the layout is included in the configured folders ..."
inline constexpr uint16_t kQVMsgCheckConfiguredFolders = 1123;
// At most this many loader threads run at once; an entry that finds them
// all busy retries after this many milliseconds.
inline constexpr int32_t kQVMaxLoaders = 5;
inline constexpr int32_t kQVLoaderRetryMs = 100;

// ----------------------------------------------------------------------------- user-interface hooks

// A list item of the user interface that waits for an entry's thumbnail.
class IQVListItem {
 public:
  virtual ~IQVListItem() = default;
  virtual void SetCaption(const String& Caption) = 0;
  // Redraws the item (the list then asks the entry for its thumbnail).
  virtual void Refresh() = 0;
};

// A repeating timer; destroying it stops it (no tick runs afterwards).
class IQVTimer {
 public:
  virtual ~IQVTimer() = default;
};
// Makes a timer whose tick runs on the catalogue's owner thread every
// IntervalMs milliseconds.
using TQVTimerFactory = std::function<std::unique_ptr<IQVTimer>(int32_t IntervalMs, std::function<void()> Tick)>;

// A timer of a thread of its own that queues each tick into the executor.
std::unique_ptr<IQVTimer> CreateOwnerThreadTimer(TOwnerThreadExecutor& Owner, int32_t IntervalMs,
                                                 std::function<void()> Tick);

// ----------------------------------------------------------------------------- process-wide state

// Created when the core starts and freed when it stops: the loader lock, the
// count of running loaders and the catalogue in use.
void CreateQVLayoutGlobals();
void FreeQVLayoutGlobals();
// The lock every loader holds for its whole work; nullptr while the globals
// are not created.
std::shared_ptr<std::mutex> QVLoaderLock();
// Loader threads created and not yet reported back.
int32_t QVRunningLoaders();
// The catalogue in use (owned by the globals; freed when they are), or nullptr.
TSClass_QVLayouts* CurrentQVLayouts();
void SetCurrentQVLayouts(StavixPtr<TSClass_QVLayouts> Layouts);

// ----------------------------------------------------------------------------- the loader

// Reads a layout file into a working copy on a thread of its own (or, with
// an empty file name, lets the working copy make its thumbnail), then
// prepares it on the owner thread; the owner thread finally runs the
// termination handler, and the loader frees itself. Creating one counts it
// among the running loaders (the handler's side uncounts it).
class TQVLoader {
 public:
  TQVLoader(std::shared_ptr<TQVLoadJob> Job, TOwnerThreadExecutor& Owner, std::function<void(TQVLoader&)> OnTerminate,
            bool CreateSuspended);
  ~TQVLoader();
  TQVLoader(const TQVLoader&) = delete;
  TQVLoader& operator=(const TQVLoader&) = delete;
  void Start();
  const std::shared_ptr<TQVLoadJob>& Job() const { return job_; }
  // The message text of the load's failure; empty after success.
  String LoadException() const;
  // Whether the thread's work is over (its termination handler may still be queued).
  bool Finished() const { return finished_; }

 private:
  void Execute();
  std::shared_ptr<TQVLoadJob> job_;
  TOwnerThreadExecutor& owner_;
  std::function<void(TQVLoader&)> onTerminate_;
  std::shared_ptr<std::mutex> lock_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
};

// ----------------------------------------------------------------------------- the entry

// No stored properties.
class TSClass_QVLayout : public TQVCatalogueObject {
  STAVIX_CLASS(TSClass_QVLayout, TQVCatalogueObject)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // The working copy's Description; else for a list entry the Description of
  // the list's layout with its id ("???" when empty); else the file name
  // without folder and extension.
  String GetUserClassName() const override;
  // 287 for a portal layout, else 145.
  int32_t GetClassImageIndex() const override;
  // 4192 "Print map" for a map print entry, else 3513 "Objects to display".
  String GetFrameMainCaption() const override;

  // Frees the working copy and makes a new one from the list's layout, the
  // reference list's working copy or the file, then PrepareGraphicForQV. A
  // failure frees the working copy and keeps its text in LoadException.
  void PrepareQVGraphic();
  void PrepareGraphicForQV();
  // 0: nothing to load (prepared, or a list entry); 1: a loader works for
  // the entry or all loaders are busy (the entry then retries every 100 ms);
  // 2: a loader was started.
  uint8_t ExecuteGraphicLoader(IQVListItem* ListItem);
  // Reads and prepares the working copy when it is not prepared yet, waiting
  // for the loader; false when it was prepared.
  bool GraphicNeeded();
  void LoadGraphicDone(TQVLoader& Sender);
  void QVListItemTimerHit();
  void RemoveFromListItem();
  const gfx::TBitmap* ThumbNeeded();
  void CreateRealTimeThumb();
  bool HasMFrame() const;
  bool IsPortalLayout() const;
  // The catalogue shows map print layouts.
  bool IsEGISPrintLayout() const;
  // Passes the catalogue's chosen objects to the working copy; its text
  // without the first character, cut to 255 characters. Empty without a
  // working copy; outside a catalogue "IERR:ParentLayouts".
  String AssignQVSOMObjects(bool AllowAssignStartObjectOnly);
  // Writes the work done on SourceGraphic back: into the list's layout and
  // the list file, or into the entry's file (replaced atomically).
  void SaveQVWork(TSClass_Graphic& SourceGraphic, bool RefreshGraphic);
  // A new entry for SourceGraphic named NewName in the save-as folder (a new
  // layout of the list, or a new file next to the entry's); nullptr without
  // a save-as folder.
  TSClass_QVLayout* SaveQVWorkAs(TSClass_Graphic& SourceGraphic, const String& NewName);
  // The all-layouts folder of the entry's list, else the parent folder.
  TSClass_QVLayoutFolder* GetSaveAsFolder() const;
  // The folder of the entry's file, NewName made a valid file name, ".SLO".
  String GetSaveAsNewFileName(const String& NewName) const;
  bool HasSaveAsNewName(const String& NewName) const;
  // The entry with that file name in the parent folder.
  TSClass_QVLayout* FindPortalLayout(const String& LayoutName) const;
  // "REPORT:" + report + "|" + list file in a report folder, "LAYOUT:" +
  // shown name + "|" + list file for other list entries, else the file name.
  String GetCOMParameter() const;
  // The file name; empty for a list entry.
  String LayoutFileName() const;
  void RedrawAllMFrameDataSequences();
  void SetParentLayoutList(TSClass_LayoutList* List);
  void SetParentLayoutList(TSClass_LayoutReferenceList* List);
  // Printing from the catalogue is not part of the service: nothing happens.
  void Print(bool DoShowDialogs, const String& PrintDevice, const String& PrintFileName) {
    (void)DoShowDialogs, (void)PrintDevice, (void)PrintFileName;
  }
  // The working copy drops its loaded data (not for map print layouts).
  void BeforeLeaveNode();
  // The entry's ImmediateCalculate: its list root's or its parent folder's;
  // true without either.
  bool ImmediateCalculate() const;

  // The folder the entry stands in (nullptr at the top of the catalogue).
  TSClass_QVLayoutFolder* ParentFolder() const;
  // The catalogue above the entry, or nullptr.
  TSClass_QVLayouts* ParentLayouts() const;
  TSClass_LayoutList* ParentSLL() const { return FParentSLL; }
  TSClass_LayoutReferenceList* ParentSLC() const { return FParentSLC; }

  // --- run-time ---
  String FileName;
  TSClass_LayoutList* FParentSLL = nullptr;           // not owned
  TSClass_LayoutReferenceList* FParentSLC = nullptr;  // not owned
  int32_t LayoutListID = -1;
  StavixPtr<TSClass_Graphic> SGraphic;
  bool SGraphicCalculated = false;
  bool InGraphicLoader = false;
  IQVListItem* QVListItem = nullptr;  // not owned
  std::unique_ptr<IQVTimer> QVListItemTimer;
  TSClass_Graphic* PLLGraphic = nullptr;  // not owned
  int32_t SingleFrameCount = 0;
  int32_t ObjectStartIndex = 0;
  String LoadException;
  TQVLayoutPrintDesc PrintDestination = qvlprd_printer;
  TS_Stavix* ADCObject = nullptr;  // not owned
  bool EGISPrintCalculated = false;
  bool ManualDataCalculated = false;
  // A map print format (its working copy is made, not read).
  bool IsEGISPrintEntry = false;

 private:
  // Starts a loader for the working copy; with Wait, processes the owner's
  // work until it reported.
  void StartLoader(bool Wait);
  void SaveListAtomic(TSClass_LayoutList& List);
  std::shared_ptr<TQVLoadJob> job_;
  // Lets callbacks queued for the owner thread see that the entry is gone.
  std::shared_ptr<char> alive_;
};

void AddQVLayoutClasses();

}  // namespace stavix
