/*
 * Carries each HTTP request through a worker of its own and does the periodic housekeeping around
 * it. ManageRequest lists the worker, gives it callbacks that lead to the observer and the
 * temporary-file list, counts the request, runs the operation for its type and logs what was
 * noted. The files registered on that way are deleted by a later timer tick or by the destructor.
 * The worker list, the file list and the counts have a mutex each, and the manager's own code
 * takes no two of them together. SetContext belongs before the first request, StartTimer after
 * construction.
 */
#include "service/TS_HTTP_RequestManager.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/TS_ClassRegistry.h"
#include "service/RequestNotes.h"

namespace stavix {

// ---- recording observer

void TRecordingRequestObserver::CountRequest(TStavixHTTPRequestType type) {
  std::lock_guard lock(mutex_);
  ++counts_[type];
}

void TRecordingRequestObserver::LogError(TStavixErrorCategorie category, const String& message, const String& source) {
  std::lock_guard lock(mutex_);
  errors_.push_back({category, message, source});
}

void TRecordingRequestObserver::SetLastSQLLog(const String& text) {
  std::lock_guard lock(mutex_);
  lastSQLLog_ = text;
}

void TRecordingRequestObserver::SaveStatistics() {
  std::lock_guard lock(mutex_);
  ++saves_;
}

void TRecordingRequestObserver::SetLastUsage(const String& text) {
  std::lock_guard lock(mutex_);
  lastUsage_ = text;
}

int TRecordingRequestObserver::Count(TStavixHTTPRequestType type) const {
  std::lock_guard lock(mutex_);
  // Looks the type up with find, so asking for one that was never counted adds no entry and gives
  // 0.
  auto it = counts_.find(type);
  return it == counts_.end() ? 0 : it->second;
}

// Returns a copy made under the lock, so the caller can walk it while other threads log further
// errors.
std::vector<TRecordingRequestObserver::TErrorEntry> TRecordingRequestObserver::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

String TRecordingRequestObserver::LastSQLLog() const {
  std::lock_guard lock(mutex_);
  return lastSQLLog_;
}

String TRecordingRequestObserver::LastUsage() const {
  std::lock_guard lock(mutex_);
  return lastUsage_;
}

int TRecordingRequestObserver::StatisticSaves() const {
  std::lock_guard lock(mutex_);
  return saves_;
}

// ---- manager

struct TSClass_HTTP_RequestManager::TTimerState {
  // The state is shared by the manager and the pending wait, so a handler that runs after the
  // manager is freed still finds it. The mutex is held for a whole tick, which makes the
  // destructor wait for a running one.
  std::mutex mutex;
  TSClass_HTTP_RequestManager* owner = nullptr;  // nullptr once the manager is freed
  std::unique_ptr<boost::asio::steady_timer> timer;
};

STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_RequestManager, TS_Stavix)

TSClass_HTTP_RequestManager::TSClass_HTTP_RequestManager() : observer_(std::make_shared<TRecordingRequestObserver>()) {}

// No request may still be running here, because its callbacks use this manager and its observer.
TSClass_HTTP_RequestManager::~TSClass_HTTP_RequestManager() {
  if (timer_) {
    std::lock_guard lock(timer_->mutex);
    // A handler already queued when cancel() is called still gets a success code; the cleared
    // owner is what stops it.
    timer_->owner = nullptr;
    if (timer_->timer) timer_->timer->cancel();
  }
  std::lock_guard lock(FTempFileListLock);
  for (const TManagedTempFile& f : FTempFileList)
    if (FileExists(f.FileName)) TryDeleteFile(f.FileName);
  FTempFileList.clear();
}

// A null observer leaves the current one in place, so observer_ is never null. Don't call this
// while requests run: workers hold the address of context_ and a bare observer pointer, and no
// lock covers either.
void TSClass_HTTP_RequestManager::SetContext(TRequestWorkerContext context, std::shared_ptr<IRequestObserver> observer) {
  context_ = std::move(context);
  if (observer) observer_ = std::move(observer);
}

void TSClass_HTTP_RequestManager::ManageRequest(const TStavixHTTPRequest& request, TStavixHTTPResponse& response,
                                                TStavixHTTPRequestType type) {
  using T = TStavixHTTPRequestType;
  auto worker = TS_Stavix::CreateRoot<TSClass_HTTP_RequestWorker>();
  worker->Request = &request;
  worker->Response = &response;
  worker->Context = &context_;
  // Must be set before the worker first builds its request parameters, which take the flag over
  // once. It lets a layout name that is not in the site's list resolve to a file in the site
  // folder; for other types, such as hrt_GetPrintFile, only names already listed resolve.
  worker->IsPortalRequest =
      type == T::hrt_GetPortalPage || type == T::hrt_GetPortalFile || type == T::hrt_GetPortalData ||
      type == T::hrt_GetPortalReport;
  {
    std::lock_guard lock(FRequestListLock);
    FRequestList.push_back(worker.get());
    IRequestObserver* observer = observer_.get();
    worker->OnError = [observer](TStavixErrorCategorie c, const String& m, const String& s) {
      observer->LogError(c, m, s);
    };
    worker->OnSQLLog = [observer](const String& text) { observer->SetLastSQLLog(text); };
    // The age of a file counts from this moment. A portal page registers its image name before the
    // image is made, so the file is cleaned up even if the request fails halfway.
    worker->OnRegisterTempFile = [this](const String& name) { RegisterTempFile(name, Ext_Str::NowDateTime()); };
    FRunningRequests = int(FRequestList.size());
  }
  // The list holds bare pointers, so the entry has to go before the worker is destroyed at the end
  // of ManageRequest.
  auto unregister = [&] {
    std::lock_guard lock(FRequestListLock);
    FRequestList.erase(std::remove(FRequestList.begin(), FRequestList.end(), worker.get()), FRequestList.end());
  };
  // what the request met without failing goes to the log after its answer
  TRequestNotes notes;
  try {
    CountRequest(type);
    switch (type) {
      case T::hrt_GetImage: worker->ExecuteGetImage(); break;
      case T::hrt_GetImageTools: worker->ExecuteGetImageTools(); break;
      case T::hrt_GetInfoPage: worker->ExecuteGetInfo(); break;
      case T::hrt_GetPortalPage: worker->ExecuteGetPortalPage(); break;
      case T::hrt_GetPortalFile: worker->ExecuteGetPortalFile(); break;
      case T::hrt_GetPortalData: worker->ExecuteGetPortalData(); break;
      case T::hrt_GetPortalReport: worker->ExecuteGetPortalReport(); break;
      case T::hrt_ShowDocument: worker->ExecuteShowDocument(); break;
      case T::hrt_GetDefaultPage: worker->ExecuteGetDefaultPage(); break;
      case T::hrt_GetPrintFile: worker->ExecuteGetPrintFile(); break;
      case T::hrt_GetMap: worker->ExecuteGetMap(); break;
    }
  } catch (...) {
    // The info and default pages have no guard of their own: their failure
    // also answers the error page.
    try {
      // The guarded operations answer their own failures, so an exception from one of them gets
      // here only if its HandleException threw; it is then handled a second time.
      worker->HandleException(std::current_exception());
    } catch (...) {
      // HandleException can throw after it has set the page, for example from the observer's
      // LogError. Only the status changes then: a 404 becomes 500 and the page stays.
      response.StatusCode = 500;
    }
  }
  const std::vector<TRequestNotes::TNote> noted = notes.Notes();
  if (!noted.empty() && worker->OnError) {
    // named as received
    const String source = request.PathInfo + u"?" + Ext_Str::JoinNonEmpty(request.QueryFields, u"\r\n");
    for (const TRequestNotes::TNote& note : noted) worker->OnError(note.Category, note.Text, source);
  }
  unregister();
}

void TSClass_HTTP_RequestManager::CountRequest(TStavixHTTPRequestType type) {
  using T = TStavixHTTPRequestType;
  // The lock is held across the observer call, so an observer must not call back into the
  // manager's count methods. Three image requests and one info page make 4 in the time slot but
  // only 3 calls to the observer.
  std::lock_guard lock(FCountLock);
  if (type != T::hrt_GetInfoPage && type != T::hrt_GetDefaultPage && type != T::hrt_GetMap) FStatisticNeedSave = true;
  ++FRequestsInTimeSlot;
  if (type != T::hrt_GetInfoPage && type != T::hrt_GetDefaultPage && type != T::hrt_GetMap)
    observer_->CountRequest(type);
}

void TSClass_HTTP_RequestManager::RegisterTempFile(const String& fileName, double now) {
  std::lock_guard lock(FTempFileListLock);
  FTempFileList.push_back({fileName, now});
}

// An exception that got through would leave the timer handler before it armed the next wait, and
// would come out of the loop's run().
void TSClass_HTTP_RequestManager::TimerTick(double now) {
  try {
    TimerTickInner(now);
  } catch (...) {
    // The next tick runs anyway.
  }
}

void TSClass_HTTP_RequestManager::TimerTickInner(double now) {
  {
    std::lock_guard lock(FTempFileListLock);
    std::vector<TManagedTempFile> kept;
    for (TManagedTempFile& f : FTempFileList) {
      // The times are in days, so the factor gives milliseconds, and the division below cuts to
      // whole minutes: 0.0027 days is 233280 ms, 3 minutes, and the file stays; 0.0028 is 241920
      // ms, 4 minutes, and it goes. The absolute value lets a file stamped in the future, after
      // the clock was set back, age out too.
      const int64_t ms = std::llround(std::fabs(now - f.TimeStamp) * 86400000.0);
      if (ms / 60000 >= 4) {
        // The file may be gone already, since SendFile deletes what it has sent. The entry is
        // dropped whatever the deletion achieves.
        if (FileExists(f.FileName)) TryDeleteFile(f.FileName);
      } else {
        kept.push_back(std::move(f));
      }
    }
    FTempFileList = std::move(kept);
  }
  bool save;
  {
    std::lock_guard lock(FCountLock);
    save = FStatisticNeedSave;
    // Cleared before saving, which runs without the lock: a request counted meanwhile sets the
    // flag again and is covered by the next tick.
    FStatisticNeedSave = false;
  }
  if (save) {
    // A failed save must not keep the time slot below from being closed.
    try {
      observer_->SaveStatistics();
    } catch (...) {
    }
  }
  std::lock_guard lock(FCountLock);
  // An idle slot is recorded as 0, so the list stays evenly spaced, oldest first. If it holds 3
  // and 0 and seven requests came since, the usage text becomes "3,0,7"; twenty slots cover about
  // 100 seconds.
  FLastActionCounts.push_back(IntToStr(FRequestsInTimeSlot));
  while (FLastActionCounts.size() > kMaxTimeSlots) FLastActionCounts.erase(FLastActionCounts.begin());
  FRequestsInTimeSlot = 0;
  String usage;
  for (size_t i = 0; i < FLastActionCounts.size(); ++i) usage += (i ? u"," : u"") + FLastActionCounts[i];
  observer_->SetLastUsage(usage);
}

// Call it once per manager, as the destructor detaches only the state kept in timer_. The loop
// must outlive the manager, whose destructor still cancels the timer.
void TSClass_HTTP_RequestManager::StartTimer(boost::asio::io_context& loop) {
  auto state = std::make_shared<TTimerState>();
  state->owner = this;
  state->timer = std::make_unique<boost::asio::steady_timer>(loop);
  timer_ = state;
  struct Arm {
    static void Next(const std::shared_ptr<TTimerState>& s) {
      s->timer->expires_after(std::chrono::milliseconds(kTimerInterval));
      // The handler's copy of s keeps the state and its timer alive until the wait completes or is
      // dropped.
      s->timer->async_wait([s](const boost::system::error_code& ec) {
        if (ec) return;
        std::lock_guard lock(s->mutex);
        if (!s->owner) return;
        s->owner->TimerTick(Ext_Str::NowDateTime());
        // Armed only after the tick, so ticks never overlap, and still under the lock, because the
        // destructor may cancel the same timer from another thread.
        Next(s);
      });
    }
  };
  Arm::Next(state);
}

// A request counts until its notes are logged, so one whose answer is ready may still be included.
int TSClass_HTTP_RequestManager::RunningRequests() const {
  std::lock_guard lock(FRequestListLock);
  return int(FRequestList.size());
}

bool TSClass_HTTP_RequestManager::StatisticNeedSave() const {
  std::lock_guard lock(FCountLock);
  return FStatisticNeedSave;
}

int TSClass_HTTP_RequestManager::RequestsInTimeSlot() const {
  std::lock_guard lock(FCountLock);
  return FRequestsInTimeSlot;
}

std::vector<String> TSClass_HTTP_RequestManager::LastActionCounts() const {
  std::lock_guard lock(FCountLock);
  return FLastActionCounts;
}

std::vector<TManagedTempFile> TSClass_HTTP_RequestManager::TempFiles() const {
  std::lock_guard lock(FTempFileListLock);
  return FTempFileList;
}

// Registers the worker's class as well, so a caller needs only this function for both.
void AddServiceHTTPManagerClasses() {
  AddImplementedClass(TSClass_HTTP_RequestManager::StaticClassInfo());
  AddServiceHTTPRequestClasses();
}

}  // namespace stavix
