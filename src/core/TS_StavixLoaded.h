// The stored tree of a record as read from the binary object stream, before
// the classes take their items from it (schema-on-read).
//
// The tree is a compact view of the read bytes: property values stay in the
// buffer until a declaration takes them, so a large stream is read without
// building every value twice. The bytes belong to the tree (its context holds
// them), so a tree outlives the stream it was read from.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

// The bytes of one reading and its text mode; shared by all nodes of a tree.
struct TS_LoadContext {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  uint8_t TextMode = 3;
  Bytes Owned;  // the bytes, once the context holds its own
  // Makes Data point into Owned, copying the bytes when they are borrowed.
  void OwnBytes();
};

class TS_StavixLoaded : public TS_Stavix {
  STAVIX_CLASS(TS_StavixLoaded, TS_Stavix)
 public:
  struct Entry {
    uint32_t Pos;   // offset of the value (property) or child index (object)
    uint8_t Tag;
    uint8_t Ident;
  };
  uint16_t LoadedStavixClassID = 0;

  // Reads the record that starts after its tag byte at offset pos of the
  // context; returns the offset after the record. Raises 1631 for a bad tag
  // and EReadError for a record that runs past the end.
  static StavixPtr<TS_StavixLoaded> Read(std::shared_ptr<TS_LoadContext> ctx, size_t& pos);
  // Reads a whole record (tag byte included) from the stream's position and
  // leaves the position after it. The tree holds its own copy of the record's
  // bytes: it stays valid when the stream is freed or changed afterwards.
  static StavixPtr<TS_StavixLoaded> ReadFromStream(TStream& s, uint8_t textMode);
  // The same from bytes that the tree takes over (no copy); the record starts at 0.
  static StavixPtr<TS_StavixLoaded> ReadFromBytes(Bytes data, uint8_t textMode);
  // Reads a record like ReadFromStream but lets the tree read the memory
  // stream's own bytes while `use` runs, and frees the tree when it returns
  // (also when it raises). The stream must stay unchanged during `use`; a node
  // kept beyond it gets a copy of the bytes before this returns.
  static void ReadFromStreamScoped(TStream& s, uint8_t textMode, const std::function<void(TS_StavixLoaded&)>& use);

  size_t EntryCount() const { return entries_.size(); }
  const Entry& EntryAt(size_t i) const { return entries_[i]; }
  // The first entry with the ident, -1 when none.
  int FindFirst(uint8_t ident);
  TS_StavixLoaded* ChildOf(const Entry& e) const { return children_[e.Pos]; }
  ~TS_StavixLoaded() override;
  // A new property holding the stored value of a property entry.
  std::unique_ptr<TS_Property> MakeProperty(const Entry& e) const;
  // Builds the generic item list (properties and child trees) from the entries.
  void Materialize();
  const TS_LoadContext& Context() const { return *ctx_; }

 private:
  friend struct TS_StavixLoadedBuilder;
  std::shared_ptr<TS_LoadContext> ctx_;
  std::vector<Entry> entries_;
  // Owned until Materialize hands them to the item list.
  std::vector<TS_StavixLoaded*> children_;
  size_t cursor_ = 0;
  bool duplicateIdents_ = false;
  bool materialized_ = false;
};

// Largest nesting of object records a reading accepts.
constexpr int kMaxStoredDepth = 256;

}  // namespace stavix
