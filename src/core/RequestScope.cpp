#include "core/RequestScope.h"

#include <algorithm>

namespace stavix {
namespace {
thread_local TRequestScope* tCurrentRequestScope = nullptr;
}  // namespace

TRequestScope::TRequestScope() : outer_(tCurrentRequestScope) { tCurrentRequestScope = this; }

TRequestScope::~TRequestScope() {
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->unlock();
  tCurrentRequestScope = outer_;
}

TRequestScope* TRequestScope::Current() { return tCurrentRequestScope; }

bool TRequestScope::Holds(const std::recursive_mutex& resource) const {
  for (const TRequestScope* s = this; s; s = s->outer_)
    if (std::find(s->held_.begin(), s->held_.end(), &resource) != s->held_.end()) return true;
  return false;
}

void TRequestScope::Hold(std::recursive_mutex& resource) {
  if (Holds(resource)) return;
  resource.lock();
  held_.push_back(&resource);
}

void HoldForRequest(std::recursive_mutex& resource) {
  if (TRequestScope* scope = TRequestScope::Current()) scope->Hold(resource);
}

}  // namespace stavix
