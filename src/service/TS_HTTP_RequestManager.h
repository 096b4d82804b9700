// The request manager: one worker per HTTP request, the running workers and
// the temporary result files in locked lists, the request counts, and a
// five-second housekeeping tick that deletes old temporary files and keeps
// the request counts of the last twenty time slots.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "service/TS_HTTP_RequestWorker.h"

namespace boost::asio {
class io_context;
}

namespace stavix {

// What the HTTP server object keeps for the manager: its request counters,
// error log, last SQL trace, statistics file and usage text.
class IRequestObserver {
 public:
  virtual ~IRequestObserver() = default;
  // One more request of the type (types without a counter are ignored).
  virtual void CountRequest(TStavixHTTPRequestType type) = 0;
  virtual void LogError(TStavixErrorCategorie category, const String& message, const String& source) = 0;
  virtual void SetLastSQLLog(const String& text) = 0;
  virtual void SaveStatistics() = 0;
  // The request counts of the last time slots, comma-separated.
  virtual void SetLastUsage(const String& text) = 0;
};

// The observer of a manager that no HTTP server object observes (a new
// manager, tests): it only records the calls. The service gives every
// manager its HTTP server object as observer.
class TRecordingRequestObserver : public IRequestObserver {
 public:
  struct TErrorEntry {
    TStavixErrorCategorie Category;
    String Message;
    String Source;
  };
  void CountRequest(TStavixHTTPRequestType type) override;
  void LogError(TStavixErrorCategorie category, const String& message, const String& source) override;
  void SetLastSQLLog(const String& text) override;
  void SaveStatistics() override;
  void SetLastUsage(const String& text) override;

  int Count(TStavixHTTPRequestType type) const;
  std::vector<TErrorEntry> Errors() const;
  String LastSQLLog() const;
  String LastUsage() const;
  int StatisticSaves() const;

 private:
  mutable std::mutex mutex_;
  std::map<TStavixHTTPRequestType, int> counts_;
  std::vector<TErrorEntry> errors_;
  String lastSQLLog_, lastUsage_;
  int saves_ = 0;
};

struct TManagedTempFile {
  String FileName;
  double TimeStamp = 0;
};

class TSClass_HTTP_RequestManager : public TS_Stavix {
  STAVIX_CLASS(TSClass_HTTP_RequestManager, TS_Stavix)
 public:
  static constexpr int kTimerInterval = 5000;  // ms
  static constexpr size_t kMaxTimeSlots = 20;

  TSClass_HTTP_RequestManager();
  // Deletes every temporary file still registered.
  ~TSClass_HTTP_RequestManager() override;

  void SetContext(TRequestWorkerContext context, std::shared_ptr<IRequestObserver> observer);
  const TRequestWorkerContext& Context() const { return context_; }
  IRequestObserver* Observer() const { return observer_.get(); }

  void ManageRequest(const TStavixHTTPRequest& request, TStavixHTTPResponse& response, TStavixHTTPRequestType type);
  void CountRequest(TStavixHTTPRequestType type);
  void RegisterTempFile(const String& fileName, double now);

  // Housekeeping at the time now (days): old temporary files, request statistics.
  void TimerTick(double now);
  // Runs TimerTick every five seconds on the loop until the manager is freed.
  void StartTimer(boost::asio::io_context& loop);

  int RunningRequests() const;
  bool StatisticNeedSave() const;
  int RequestsInTimeSlot() const;
  std::vector<String> LastActionCounts() const;
  std::vector<TManagedTempFile> TempFiles() const;

 private:
  void TimerTickInner(double now);

  TRequestWorkerContext context_;
  std::shared_ptr<IRequestObserver> observer_;
  mutable std::mutex FRequestListLock;
  std::vector<TSClass_HTTP_RequestWorker*> FRequestList;
  int FRunningRequests = 0;
  mutable std::mutex FTempFileListLock;
  std::vector<TManagedTempFile> FTempFileList;
  mutable std::mutex FCountLock;  // the time-slot counts
  bool FStatisticNeedSave = false;
  int FRequestsInTimeSlot = 0;
  std::vector<String> FLastActionCounts;
  struct TTimerState;
  std::shared_ptr<TTimerState> timer_;
};

void AddServiceHTTPManagerClasses();

}  // namespace stavix
