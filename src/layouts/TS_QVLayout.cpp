/*
 * Manages quick view entries, each holding a working copy of a layout graphic from which it
 * answers captions, thumbnails, object assignment and saves. The copy comes from a layout list or
 * a file, directly or through a loader thread. A loader shares a job with its entry, reads the
 * file under one process-wide lock, and reports on the owner thread, where LoadGraphicDone takes
 * over the result. While InGraphicLoader is set, the entry's methods keep off the copy.
 * CreateQVLayoutGlobals has to run before the first loader, which cannot be created without the
 * lock.
 */
#include "layouts/TS_QVLayout.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "core/EStavixError.h"
#include "core/OwnerThreadExecutor.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_LinkMapItems.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_QVLayoutFolder.h"
#include "layouts/TS_QVLayouts.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_QVLayout, TS_Stavix)

// ----------------------------------------------------------------------------- process-wide state

namespace {

// The loader lock is held through a shared pointer so that it can outlive FreeQVLayoutGlobals.
// RunningLoaders is atomic and needs no guard.
struct TQVLayoutGlobals {
  std::mutex Guard;  // guards Lock and Current
  std::shared_ptr<std::mutex> Lock;
  StavixPtr<TSClass_QVLayouts> Current;
  std::atomic<int32_t> RunningLoaders{0};
};

TQVLayoutGlobals& Globals() {
  static TQVLayoutGlobals globals;
  return globals;
}

}  // namespace

// An existing lock is kept when this is called again; a second mutex would let old and new loaders
// read files at the same time. The current layouts are dropped on every call.
void CreateQVLayoutGlobals() {
  TQVLayoutGlobals& g = Globals();
  std::lock_guard lock(g.Guard);
  if (!g.Lock) g.Lock = std::make_shared<std::mutex>();
  g.Current.reset();
}

void FreeQVLayoutGlobals() {
  TQVLayoutGlobals& g = Globals();
  // Declared outside the locked block, so the layouts are released after Guard is free. Their
  // teardown may then call functions that take Guard, which is not recursive.
  StavixPtr<TSClass_QVLayouts> current;
  {
    std::lock_guard lock(g.Guard);
    current = std::move(g.Current);
    // A loader still running keeps its own reference to the lock.
    g.Lock.reset();
  }
}

// Answers nullptr before CreateQVLayoutGlobals and after FreeQVLayoutGlobals; the TQVLoader
// constructor turns that into an error.
std::shared_ptr<std::mutex> QVLoaderLock() {
  TQVLayoutGlobals& g = Globals();
  std::lock_guard lock(g.Guard);
  return g.Lock;
}

int32_t QVRunningLoaders() { return Globals().RunningLoaders.load(); }

// The guard covers only the read. The pointer carries no ownership and holds good only until the
// current layouts are replaced or freed.
TSClass_QVLayouts* CurrentQVLayouts() {
  TQVLayoutGlobals& g = Globals();
  std::lock_guard lock(g.Guard);
  return g.Current.get();
}

void SetCurrentQVLayouts(StavixPtr<TSClass_QVLayouts> Layouts) {
  TQVLayoutGlobals& g = Globals();
  // Declared before the lock so that it is destroyed after it: the previous layouts are released
  // with Guard already unlocked.
  StavixPtr<TSClass_QVLayouts> old;
  std::lock_guard lock(g.Guard);
  old = std::move(g.Current);
  g.Current = std::move(Layouts);
}

// ----------------------------------------------------------------------------- retry timer

namespace {

class TOwnerThreadTimer : public IQVTimer {
 public:
  // The executor is kept by reference and must outlive the timer. Tick and stop flag are copied
  // into each queued call, so a tick may destroy its own timer, as ExecuteGraphicLoader does, and
  // still finish on valid data.
  TOwnerThreadTimer(TOwnerThreadExecutor& owner, int32_t intervalMs, std::function<void()> tick)
      : stop_(std::make_shared<std::atomic<bool>>(false)) {
    std::shared_ptr<std::atomic<bool>> stop = stop_;
    thread_ = std::thread([this, &owner, intervalMs, tick = std::move(tick), stop] {
      std::unique_lock lock(mutex_);
      for (;;) {
        // True means the stop flag was set and ends the thread; false means the interval passed
        // without a stop. The predicate also keeps a spurious wake-up from counting as a tick.
        if (changed_.wait_for(lock, std::chrono::milliseconds(intervalMs), [&] { return stop->load(); })) return;
        // The tick runs on the owner thread, unless the timer was stopped meanwhile.
        owner.Queue([tick, stop] {
          if (!stop->load()) tick();
        });
      }
    });
  }
  ~TOwnerThreadTimer() override {
    {
      // The flag is set under the mutex so that the thread cannot check it, miss the notification
      // and sleep through another full interval while join waits.
      std::lock_guard lock(mutex_);
      stop_->store(true);
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::shared_ptr<std::atomic<bool>> stop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<IQVTimer> CreateOwnerThreadTimer(TOwnerThreadExecutor& Owner, int32_t IntervalMs,
                                                 std::function<void()> Tick) {
  return std::make_unique<TOwnerThreadTimer>(Owner, IntervalMs, std::move(Tick));
}

// ----------------------------------------------------------------------------- the loader

// What a loader and its entry share. The working copy is touched by the
// loader thread only while it reads the file (the entry does not use it
// while InGraphicLoader); the other fields are used on the owner thread.
class TQVLoadJob {
 public:
  // Not owning. The entry's SGraphic keeps the copy alive, or Orphan once the entry has been freed
  // during the load.
  TSClass_Graphic* Graphic = nullptr;
  // The working copy, once the entry let go of it while the loader ran.
  StavixPtr<TSClass_Graphic> Orphan;
  String FileName;
  String LoadException;  // written by the loader thread before it reports
  TSClass_QVLayout* Entry = nullptr;  // nullptr once the entry is gone
  // Set on the owner thread when the termination handler runs; from then on a freed entry need not
  // leave its copy behind in Orphan.
  bool Reported = false;
};

// The check for the lock comes before the count is raised, so a failed creation leaves
// RunningLoaders unchanged. The count includes suspended loaders and falls only in the call queued
// by Start, so a loader that is created must also be started.
TQVLoader::TQVLoader(std::shared_ptr<TQVLoadJob> Job, TOwnerThreadExecutor& Owner,
                     std::function<void(TQVLoader&)> OnTerminate, bool CreateSuspended)
    : job_(std::move(Job)), owner_(Owner), onTerminate_(std::move(OnTerminate)), lock_(QVLoaderLock()) {
  if (!lock_) throw EStavixError::CreateStr(u"IERR:LayoutGlobals");
  job_->LoadException.clear();
  Globals().RunningLoaders.fetch_add(1);
  if (!CreateSuspended) Start();
}

// The loader is deleted by a call that its own thread queued, so join waits only for the last
// steps of that thread. Deleting it on the loader thread itself would make join fail.
TQVLoader::~TQVLoader() {
  if (thread_.joinable()) thread_.join();
}

// A second call does nothing once the thread exists. The queued call lowers the count before the
// handler runs, so the handler already sees the free slot, and it takes ownership first, so the
// loader is freed even if the handler raises.
void TQVLoader::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] {
    Execute();
    finished_ = true;
    // The termination handler runs on the owner thread and frees the loader.
    owner_.Queue([this] {
      Globals().RunningLoaders.fetch_sub(1);
      std::unique_ptr<TQVLoader> self(this);
      if (onTerminate_) onTerminate_(*this);
    });
  });
}

String TQVLoader::LoadException() const { return job_->LoadException; }

void TQVLoader::Execute() {
  // Loaders may run side by side, but only one at a time gets past this point. The lock stays held
  // during Synchronize, so code run there must not take it.
  std::lock_guard lock(*lock_);
  TSClass_Graphic* graphic = job_->Graphic;
  try {
    // An empty name means the graphic is already in memory and only its thumbnail is missing. With
    // a name, the file is read on this thread and only the preparation moves to the owner thread.
    if (job_->FileName.empty()) {
      owner_.Synchronize([graphic] { graphic->QView_CallThumbNeeded(); });
    } else {
      graphic->LoadFromFileExt(job_->FileName);
      owner_.Synchronize([graphic] { graphic->QView_PrepareGraphic(); });
    }
  } catch (const std::exception& e) {
    job_->LoadException = GetErrorText(e, false);
  }
}

// ----------------------------------------------------------------------------- the entry

void TSClass_QVLayout::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // A lifetime token: timer ticks and the wait in GraphicNeeded hold it weakly and stop touching
  // the entry once it has expired.
  alive_ = std::make_shared<char>(0);
  LayoutListID = -1;
  PrintDestination = qvlprd_printer;
}

void TSClass_QVLayout::FreeRuntimeFields() {
  // The timer goes first so that no retry can start another load while the entry is being taken
  // apart.
  QVListItemTimer.reset();
  if (job_) {
    // A loader still works on the working copy: it keeps it until it ends.
    job_->Entry = nullptr;
    // The loader thread still uses the raw pointer in the job, so ownership of the copy moves
    // there instead of ending with the entry. Clearing Entry keeps the handler from calling back
    // into a freed object.
    if (!job_->Reported) job_->Orphan = std::move(SGraphic);
    job_.reset();
  }
  alive_.reset();
  SGraphic.reset();
  inherited::FreeRuntimeFields();
}

// The copy's own description comes first, but not during a load, when the list, the linked graphic
// or the file name has to serve. A list entry whose layout is missing or has no description shows
// three question marks.
String TSClass_QVLayout::GetUserClassName() const {
  if (SGraphic && !InGraphicLoader) return SGraphic->Description();
  if (FParentSLL) {
    const TSClass_Graphic* layout = FParentSLL->GetLayoutByLListID(LayoutListID, false);
    const String name = layout ? layout->Description() : String();
    return name.empty() ? String(u"???") : name;
  }
  if (PLLGraphic) return PLLGraphic->Description();
  return FileBaseName(FileName);
}

int32_t TSClass_QVLayout::GetClassImageIndex() const { return IsPortalLayout() ? 287 : 145; }

String TSClass_QVLayout::GetFrameMainCaption() const { return GetMessage(IsEGISPrintEntry ? 4192 : 3513); }

TSClass_QVLayoutFolder* TSClass_QVLayout::ParentFolder() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* folder = p->As<TSClass_QVLayoutFolder>()) return folder;
  return nullptr;
}

TSClass_QVLayouts* TSClass_QVLayout::ParentLayouts() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* layouts = p->As<TSClass_QVLayouts>()) return layouts;
  return nullptr;
}

// Without a folder or layouts above it, an entry counts as immediate. Entries of a layout list or
// reference list follow the root folder's setting, others that of their own folder.
bool TSClass_QVLayout::ImmediateCalculate() const {
  TSClass_QVLayoutFolder* folder = ParentFolder();
  if (!folder || !ParentLayouts()) return true;
  if (FParentSLL || FParentSLC) folder = folder->RootFolder();
  return folder->ImmediateCalculate();
}

// Builds the copy on the calling thread. A failure leaves no graphic, the error text in
// LoadException and SGraphicCalculated false.
void TSClass_QVLayout::PrepareQVGraphic() {
  SGraphic.reset();
  SGraphicCalculated = false;
  LoadException.clear();
  try {
    // The empty graphic is also the fallback: it stays in place when the reference list entry has
    // no linked graphic or the list has no layout with this id.
    SGraphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
    if (FParentSLC) {
      if (PLLGraphic) SGraphic = PLLGraphic->GetCopyOfGraphic(true, false);
    } else if (FParentSLL) {
      if (TSClass_Graphic* layout = FParentSLL->GetLayoutByLListID(LayoutListID, false))
        SGraphic = layout->GetCopyOfGraphic(true, false);
      SGraphic->QVLayoutList = FParentSLL;
    } else if (!FileName.empty()) {
      SGraphic->LoadFromFileExt(FileName);
    }
    PrepareGraphicForQV();
  } catch (const std::exception& e) {
    SGraphic.reset();
    LoadException = GetErrorText(e, false);
  }
}

void TSClass_QVLayout::PrepareGraphicForQV() {
  SGraphic->QView_PrepareGraphic();
  SingleFrameCount = SGraphic->SingleFrameCount();
  // Set last, so an exception in the preparation leaves the entry uncalculated.
  SGraphicCalculated = true;
}

// Answers 0 when there is nothing to load (no copy, already calculated, or a list entry), 1 when a
// load is running or waiting for a free slot, and 2 when one was started. Without an owner thread
// the load is already over when 2 is returned.
uint8_t TSClass_QVLayout::ExecuteGraphicLoader(IQVListItem* ListItem) {
  if (!SGraphic || SGraphicCalculated || FParentSLL || FParentSLC) return 0;
  // Remembered before the check for a running load, so that load refreshes the most recent list
  // item when it ends.
  if (ListItem) QVListItem = ListItem;
  if (InGraphicLoader) return 1;
  TSClass_QVLayouts* layouts = ParentLayouts();
  TOwnerThreadExecutor* owner = layouts ? layouts->OwnerThread : nullptr;
  // At the limit the entry keeps a single timer that calls back here until a slot is free. The
  // limit does not apply without an owner thread, since no loader thread is started then.
  if (owner && QVRunningLoaders() >= kQVMaxLoaders) {
    if (!QVListItemTimer) {
      std::weak_ptr<char> alive = alive_;
      auto tick = [this, alive] {
        if (!alive.expired()) QVListItemTimerHit();
      };
      QVListItemTimer = layouts->TimerFactory ? layouts->TimerFactory(kQVLoaderRetryMs, tick)
                                              : CreateOwnerThreadTimer(*owner, kQVLoaderRetryMs, tick);
    }
    return 1;
  }
  QVListItemTimer.reset();
  StartLoader(false);
  return 2;
}

// False means the copy was calculated before the call. True does not promise a graphic: after a
// failed load SGraphic is empty and LoadException holds the text.
bool TSClass_QVLayout::GraphicNeeded() {
  if (SGraphicCalculated) return false;
  if (!SGraphic) {
    PrepareQVGraphic();
    if (SGraphicCalculated || !SGraphic) return true;
  }
  // Goes straight to StartLoader, so a graphic needed now does not wait for the loader limit.
  if (!InGraphicLoader) StartLoader(true);
  TSClass_QVLayouts* layouts = ParentLayouts();
  if (TOwnerThreadExecutor* owner = layouts ? layouts->OwnerThread : nullptr) {
    std::weak_ptr<char> alive = alive_;
    // Completion arrives through the owner's queue, so the wait has to keep that queue running; a
    // plain block would never see InGraphicLoader fall. The entry may be freed meanwhile, so
    // expiry is tested first and no member is used afterwards.
    owner->RunUntil([this, alive] { return alive.expired() || !InGraphicLoader; });
  }
  return true;
}

void TSClass_QVLayout::StartLoader(bool Wait) {
  (void)Wait;
  InGraphicLoader = true;
  job_ = std::make_shared<TQVLoadJob>();
  job_->Graphic = SGraphic.get();
  // Print entries pass an empty name, which makes the loader build only the thumbnail instead of
  // reading a file.
  job_->FileName = IsEGISPrintEntry ? String() : FileName;
  job_->Entry = this;
  TSClass_QVLayouts* layouts = ParentLayouts();
  TOwnerThreadExecutor* owner = layouts ? layouts->OwnerThread : nullptr;
  if (!owner) {
    // Without an owner thread the load runs here, as a loader would.
    try {
      if (job_->FileName.empty()) {
        SGraphic->QView_CallThumbNeeded();
      } else {
        SGraphic->LoadFromFileExt(job_->FileName);
        SGraphic->QView_PrepareGraphic();
      }
    } catch (const std::exception& e) {
      job_->LoadException = GetErrorText(e, false);
    }
    job_->Reported = true;
    InGraphicLoader = false;
    if (job_->LoadException.empty()) {
      SingleFrameCount = SGraphic->SingleFrameCount();
    } else {
      SGraphic.reset();
      LoadException = job_->LoadException;
    }
    // Also set after a failure, so GraphicNeeded does not repeat a load that has already failed.
    SGraphicCalculated = true;
    job_.reset();
    return;
  }
  // The handler captures the job and not the entry, which may be gone by then; job->Entry tells
  // whether there is still someone to report to.
  std::shared_ptr<TQVLoadJob> job = job_;
  TQVLoader* loader = nullptr;
  try {
    loader = new TQVLoader(
        job, *owner,
        [job](TQVLoader& sender) {
          job->Reported = true;
          if (job->Entry) job->Entry->LoadGraphicDone(sender);
        },
        true);
  } catch (...) {
    // The loader's constructor can raise when the lock is missing. Taking the loading state back
    // keeps the entry from looking busy forever.
    InGraphicLoader = false;
    job_.reset();
    throw;
  }
  // The loader frees itself after its termination handler ran.
  loader->Start();
}

void TSClass_QVLayout::LoadGraphicDone(TQVLoader& Sender) {
  // Only the load the entry is currently waiting for may change its state.
  if (Sender.Job() != job_) return;
  if (Sender.LoadException().empty()) {
    if (SGraphic) SingleFrameCount = SGraphic->SingleFrameCount();
  } else {
    SGraphic.reset();
    LoadException = Sender.LoadException();
  }
  job_.reset();
  SGraphicCalculated = true;
  InGraphicLoader = false;
  QVListItemTimer.reset();
  // The item is refreshed once and then forgotten. The flags are already updated here, so whatever
  // the refresh asks of the entry sees the finished state.
  if (QVListItem) {
    QVListItem->SetCaption(u"_");
    QVListItem->Refresh();
    QVListItem = nullptr;
  }
}

// Passing nullptr keeps the list item remembered from the first request.
void TSClass_QVLayout::QVListItemTimerHit() { ExecuteGraphicLoader(nullptr); }

// For a list item that is about to go away, since the entry holds only a plain pointer to it. A
// load that is already running continues; one still waiting for a slot is no longer retried.
void TSClass_QVLayout::RemoveFromListItem() {
  QVListItemTimer.reset();
  QVListItem = nullptr;
}

// During a load the linked graphic's thumbnail serves if there is one, otherwise nullptr.
const gfx::TBitmap* TSClass_QVLayout::ThumbNeeded() {
  if (SGraphic && !InGraphicLoader) return SGraphic->QView_ThumbNeeded();
  if (PLLGraphic) return PLLGraphic->QView_ThumbNeeded();
  return nullptr;
}

void TSClass_QVLayout::CreateRealTimeThumb() {
  if (SGraphic && !InGraphicLoader) SGraphic->QView_CreateThumb();
}

bool TSClass_QVLayout::HasMFrame() const { return SGraphic && !InGraphicLoader && SGraphic->HasMFrames(); }

// Answers false during a load, so a portal layout shows the ordinary image index until its copy is
// ready.
bool TSClass_QVLayout::IsPortalLayout() const { return SGraphic && !InGraphicLoader && SGraphic->PortalEnabled(); }

bool TSClass_QVLayout::IsEGISPrintLayout() const {
  const TSClass_QVLayouts* layouts = ParentLayouts();
  return layouts && layouts->ShowEGISPrintLayouts;
}

// Hands the selected objects to the copy's frames and returns the text of the assignment without
// its first character, cut to 255. A text of 300 characters therefore yields its characters 2 to
// 256.
String TSClass_QVLayout::AssignQVSOMObjects(bool AllowAssignStartObjectOnly) {
  if (!SGraphic || InGraphicLoader) return String();
  TSClass_QVLayouts* layouts = ParentLayouts();
  if (!layouts) throw EStavixError::CreateStr(u"IERR:ParentLayouts");
  SGraphic->LinkMapItems().ServiceQuery.clear();
  layouts->Config()->LastObjectStartIndex = ObjectStartIndex;
  TLayoutQueryResult objects(*layouts->SOMObjects());
  String text = SGraphic->AssignSOMObjects(layouts->ActiveNode, objects, layouts->SingleQuery.get(), ObjectStartIndex,
                                           AllowAssignStartObjectOnly);
  if (!text.empty()) text.erase(0, 1);
  if (text.size() > 255) text.resize(255);
  return text;
}

void TSClass_QVLayout::SaveListAtomic(TSClass_LayoutList& List) { List.SaveToFileExt(List.GetClassFileName()); }

// Changes the flags of the caller's graphic itself, stores it, and with RefreshGraphic replaces
// the entry's copy with a fresh one.
void TSClass_QVLayout::SaveQVWork(TSClass_Graphic& SourceGraphic, bool RefreshGraphic) {
  SourceGraphic.SetIsLayout(true);
  SourceGraphic.SetIsQuickLayout(false);
  SourceGraphic.SetAllSelectionFlag(false);
  if (FParentSLL) {
    TSClass_Graphic* layout = FParentSLL->GetLayoutByLListID(LayoutListID, false);
    if (!layout) throw EStavixError::CreateStr(u"IERR:LayoutListID");
    FParentSLL->ExchangeLayout(*layout, SourceGraphic);
    SaveListAtomic(*FParentSLL);
    if (RefreshGraphic) {
      SGraphic = SourceGraphic.GetCopyOfGraphic(true, false);
      SGraphic->QVLayoutList = FParentSLL;
      PrepareGraphicForQV();
    }
    // The current layouts and the entry's own may be two different trees showing the same list;
    // each is told once.
    if (TSClass_QVLayouts* current = CurrentQVLayouts()) current->CheckRefreshLayoutListLayout(*this);
    if (TSClass_QVLayouts* own = ParentLayouts(); own && own != CurrentQVLayouts())
      own->CheckRefreshLayoutListLayout(*this);
  } else {
    // The document's own writer replaces the file through a temporary file.
    SourceGraphic.SaveToFile(FileName);
    if (RefreshGraphic) {
      SGraphic = SourceGraphic.GetCopyOfGraphic(true, false);
      SGraphic->SetClassFileName(FileName);
      PrepareGraphicForQV();
    }
  }
  if (SGraphic) SGraphic->SetIsQuickLayout(true);
  // Reached only if nothing above raised, so a failed save leaves the document marked as changed.
  SourceGraphic.IsChangedGraph = false;
  SourceGraphic.IsNewGraph = false;
}

// Entries of a layout list are saved to the folder of all layouts when the root folder has one,
// otherwise to their parent folder.
TSClass_QVLayoutFolder* TSClass_QVLayout::GetSaveAsFolder() const {
  TSClass_QVLayoutFolder* parent = ParentFolder();
  if (FParentSLL && parent)
    if (TSClass_QVLayoutFolder* all = parent->RootFolder()->PAllQVLayoutsFolder) return all;
  return parent;
}

// The new file lands beside the current one: Plans/A.SLO saved as B becomes Plans/B.SLO.
String TSClass_QVLayout::GetSaveAsNewFileName(const String& NewName) const {
  return ExtractFilePath(FileName) + ValidFileName(NewName) + u".SLO";
}

bool TSClass_QVLayout::HasSaveAsNewName(const String& NewName) const {
  TSClass_QVLayoutFolder* folder = GetSaveAsFolder();
  return folder && folder->FolderObjects()->FindChildLayout(NewName) != nullptr;
}

// Answers nullptr without a target folder, before the source is touched.
TSClass_QVLayout* TSClass_QVLayout::SaveQVWorkAs(TSClass_Graphic& SourceGraphic, const String& NewName) {
  TSClass_QVLayoutFolder* folder = GetSaveAsFolder();
  if (!folder) return nullptr;
  SourceGraphic.SetIsLayout(true);
  SourceGraphic.SetIsQuickLayout(false);
  SourceGraphic.SetAllSelectionFlag(false);
  SourceGraphic.SetDescription(NewName);
  TSClass_QVLayout* entry = nullptr;
  if (FParentSLL) {
    // The list gets one copy and the new entry another, so later work on the entry's copy does not
    // alter the stored layout.
    const int32_t id = FParentSLL->AddLayout(SourceGraphic.GetCopyOfGraphic(true, false));
    SaveListAtomic(*FParentSLL);
    entry = folder->FolderObjects()->AddLayout();
    entry->SetParentLayoutList(FParentSLL);
    entry->LayoutListID = id;
    entry->SGraphic = SourceGraphic.GetCopyOfGraphic(true, false);
    entry->SGraphic->SetLListID(uint16_t(id));
    entry->SGraphic->QVLayoutList = FParentSLL;
  } else {
    const String fileName = GetSaveAsNewFileName(NewName);
    SourceGraphic.SaveToFile(fileName);
    entry = folder->FolderObjects()->AddLayout();
    entry->FileName = fileName;
    entry->SGraphic = SourceGraphic.GetCopyOfGraphic(true, false);
    entry->SGraphic->SetClassFileName(fileName);
  }
  try {
    entry->PrepareGraphicForQV();
  } catch (const std::exception& e) {
    // The layout is stored by now, so a failed preparation does not undo the save: the entry stays
    // in the folder with the error text and no graphic.
    entry->SGraphic.reset();
    entry->LoadException = GetErrorText(e, false);
  }
  folder->ResortFolderObjects();
  SourceGraphic.IsChangedGraph = false;
  SourceGraphic.IsNewGraph = false;
  if (TSClass_QVLayouts* layouts = ParentLayouts()) layouts->Config()->MerkeLastLayout(entry);
  return entry;
}

// Searches only the entry's own folder and compares file names, not captions; the entry itself can
// be the match.
TSClass_QVLayout* TSClass_QVLayout::FindPortalLayout(const String& LayoutName) const {
  TSClass_QVLayoutFolder* folder = ParentFolder();
  if (!folder) return nullptr;
  TSClass_QVLayoutFolderObjects* objects = folder->FolderObjects();
  for (int i = 0; i < objects->Count(); ++i)
    if (auto* entry = objects->ObjectAt(i) ? objects->ObjectAt(i)->As<TSClass_QVLayout>() : nullptr)
      if (SameText(entry->FileName, LayoutName)) return entry;
  return nullptr;
}

// A plain file entry answers just its file name. List entries answer REPORT: with the folder name
// or LAYOUT: with the caption, then a bar and the list's file name, which may be empty.
String TSClass_QVLayout::GetCOMParameter() const {
  String listFile;
  if (FParentSLL)
    listFile = FParentSLL->GetClassFileName();
  else if (FParentSLC)
    listFile = FParentSLC->GetClassFileName();
  if (listFile.empty() && !FParentSLL && !FParentSLC) return FileName;
  TSClass_QVLayoutFolder* folder = ParentFolder();
  if (folder && folder->LayoutFolderType == qvlft_report)
    return u"REPORT:" + folder->FolderName() + u"|" + listFile;
  return u"LAYOUT:" + GetUserClassName() + u"|" + listFile;
}

String TSClass_QVLayout::LayoutFileName() const { return (FParentSLL || FParentSLC) ? String() : FileName; }

void TSClass_QVLayout::RedrawAllMFrameDataSequences() {
  if (SGraphic && !InGraphicLoader) SGraphic->QView_RedrawAllMFrameDataSequences();
}

// Each overload clears the other parent. The two must never be set together, because
// PrepareQVGraphic tests the reference list first and GetCOMParameter the layout list.
void TSClass_QVLayout::SetParentLayoutList(TSClass_LayoutList* List) {
  FParentSLL = List;
  FParentSLC = nullptr;
}

void TSClass_QVLayout::SetParentLayoutList(TSClass_LayoutReferenceList* List) {
  FParentSLC = List;
  FParentSLL = nullptr;
}

// Print layouts keep their objects. For others the manual data flag is cleared even while a load
// keeps the copy itself untouched.
void TSClass_QVLayout::BeforeLeaveNode() {
  if (IsEGISPrintLayout()) return;
  if (SGraphic && !InGraphicLoader) SGraphic->DATA_ClearObjects();
  ManualDataCalculated = false;
}

void AddQVLayoutClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_QVLayout::StaticClassInfo()); });
}

}  // namespace stavix
