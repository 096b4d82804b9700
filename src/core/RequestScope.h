// The shared resources that one request holds while it runs. A database
// connection and the objects read through it belong to one request at a
// time: the request's work runs inside a TRequestScope, and the first use of
// a database inside it locks that database's request mutex until the
// request ends. Outside a request scope (start-up, tools, tests) nothing is
// locked.
#pragma once

#include <mutex>
#include <vector>

namespace stavix {

class TRequestScope {
 public:
  TRequestScope();
  // Releases the held resources in reverse order.
  ~TRequestScope();
  TRequestScope(const TRequestScope&) = delete;
  TRequestScope& operator=(const TRequestScope&) = delete;

  // The innermost scope of the calling thread; nullptr outside a request.
  static TRequestScope* Current();
  // Locks the mutex for the rest of the request unless the request holds it.
  void Hold(std::recursive_mutex& resource);
  bool Holds(const std::recursive_mutex& resource) const;

 private:
  TRequestScope* outer_ = nullptr;
  std::vector<std::recursive_mutex*> held_;
};

// Holds the resource for the calling thread's request; does nothing outside
// a request scope. Callers must not hold other locks that a request holding
// this resource may wait for.
void HoldForRequest(std::recursive_mutex& resource);

}  // namespace stavix
