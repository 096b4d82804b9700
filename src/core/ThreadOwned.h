// A value that each thread keeps for itself. A request runs on one worker
// thread from start to end, so state an object keeps "for the current
// request" (the last record it read, a counter of its last call) lives
// here while the object itself is shared by every request. A thread's value
// starts as the initial value; it is freed when the thread ends or, for the
// destroying thread, with the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace stavix {

uint64_t NextThreadOwnedId();

template <class T>
class TThreadOwned {
 public:
  using TInit = T (*)();
  explicit TThreadOwned(TInit init = nullptr) : id_(NextThreadOwnedId()), init_(init) {}
  ~TThreadOwned() { Slots().erase(id_); }
  TThreadOwned(const TThreadOwned&) = delete;
  TThreadOwned& operator=(const TThreadOwned&) = delete;

  T& Get() const {
    auto& slots = Slots();
    auto it = slots.find(id_);
    if (it == slots.end()) it = slots.emplace(id_, init_ ? init_() : T{}).first;
    return it->second;
  }
  operator T&() const { return Get(); }
  TThreadOwned& operator=(T value) {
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
  static std::unordered_map<uint64_t, T>& Slots() {
    thread_local std::unordered_map<uint64_t, T> slots;
    return slots;
  }
  uint64_t id_;
  TInit init_;
};

}  // namespace stavix
