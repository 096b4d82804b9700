#pragma once
// Small helpers shared by the units of the cross-section model.
#include <atomic>

#include "core/RequestScope.h"
#include "core/TS_OBJ.h"

namespace stavix::section_detail {

// The request's own cancel flag; false outside a request.
inline bool RequestCancelled() {
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  return flag && flag->load();
}

// The item at the index when it is of that class, else nullptr.
template <class T, class C>
T* ItemAt(const C* list, int i) {
  TS_Stavix* o = list ? list->ObjectAt(i) : nullptr;
  return o ? o->template As<T>() : nullptr;
}

inline int CountOf(const TS_Stavix* list) { return list ? list->Count() : 0; }

}  // namespace stavix::section_detail
