#pragma once
// A table of values by text key under a byte cap, the least recently used
// leaving first. Each entry costs its key's bytes, the bytes its owner counts
// for its value and a fixed overhead for the bookkeeping. It takes no lock:
// a table shared between threads is guarded by its owner.
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace stavix {

template <class V>
class TByteCappedLru {
 public:
  TByteCappedLru(size_t capBytes, size_t entryOverhead) : cap_(capBytes), overhead_(entryOverhead) {}

  // The value of the key, now the most recently used; null when none.
  V* Find(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &std::get<1>(*it->second);
  }

  // Keeps the value of a key that is not in the table yet, counted as
  // ValueBytes, and lets the least recently used go until all fit under the
  // cap. An entry that alone costs more than MaxEntryBytes is not kept.
  void Add(std::string key, V value, size_t valueBytes, size_t maxEntryBytes) {
    const size_t cost = key.size() + valueBytes + overhead_;
    if (cost > maxEntryBytes || index_.count(std::string_view(key))) return;
    while (!order_.empty() && bytes_ + cost > cap_) {
      const auto& last = order_.back();
      bytes_ -= std::get<2>(last);
      index_.erase(std::string_view(std::get<0>(last)));
      order_.pop_back();
    }
    order_.emplace_front(std::move(key), std::move(value), cost);
    index_.emplace(std::string_view(std::get<0>(order_.front())), order_.begin());
    bytes_ += cost;
  }

 private:
  using TEntries = std::list<std::tuple<std::string, V, size_t>>;
  size_t cap_, overhead_;
  TEntries order_;
  std::unordered_map<std::string_view, typename TEntries::iterator> index_;
  size_t bytes_ = 0;
};

}  // namespace stavix
