// A value that each request keeps for itself. An object shared by every
// request (an open project) keeps here what it holds "for the current
// request": the last record it read, the result of its last save. A request
// runs on one worker thread from start to end; its values start as the
// initial value and are freed when the request ends, so nothing a request
// read survives into the next request on the same worker. Outside a request
// (start-up, tools, tests) the calling thread keeps its values until the
// thread ends or, for the destroying thread, until the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace stavix {

uint64_t NextRequestOwnedId();
// Registers, once per thread and value type, the function that frees the
// calling thread's values of that type; TRequestScope calls them when a
// request starts and when it ends.
void RegisterRequestOwnedClear(void (*clear)());
// Frees every request-owned value of the calling thread.
void ClearRequestOwnedValues();

template <class T>
class TRequestOwned {
 public:
  using TInit = T (*)();
  explicit TRequestOwned(TInit init = nullptr) : id_(NextRequestOwnedId()), init_(init) {}
  ~TRequestOwned() { Slots().erase(id_); }
  TRequestOwned(const TRequestOwned&) = delete;
  TRequestOwned& operator=(const TRequestOwned&) = delete;

  T& Get() const {
    auto& slots = Slots();
    auto it = slots.find(id_);
    if (it == slots.end()) it = slots.emplace(id_, init_ ? init_() : T{}).first;
    return it->second;
  }
  operator T&() const { return Get(); }
  TRequestOwned& operator=(T value) {
    Get() = std::move(value);
    return *this;
  }

  // For a smart pointer.
  auto operator->() const { return Get().operator->(); }
  auto& operator*() const { return *Get(); }
  auto get() const { return Get().get(); }
  void reset() { Get().reset(); }
  explicit operator bool() const
    requires(!std::is_same_v<T, bool>)
  {
    return bool(Get());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  struct TSlots {
    TSlots() { RegisterRequestOwnedClear(&ClearSlots); }
    std::unordered_map<uint64_t, T> values;
  };
  static std::unordered_map<uint64_t, T>& Slots() {
    thread_local TSlots slots;
    return slots.values;
  }
  // Moved out first: a value's destructor may reach request-owned values again.
  static void ClearSlots() {
    std::unordered_map<uint64_t, T> old = std::move(Slots());
    Slots().clear();
  }
  uint64_t id_;
  TInit init_;
};

}  // namespace stavix
