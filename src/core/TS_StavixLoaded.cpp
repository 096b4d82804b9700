/*
 * Scans a binary object record into a tree of nodes, where an entry notes only the tag, ident and
 * place of a value in the shared bytes, and builds property objects from the entries on request.
 * The ways in differ in who holds the bytes: a copy, bytes handed over, or a memory stream's own
 * for the length of a callback. FindFirst and MakeProperty serve a reader that takes single items,
 * while Materialize turns all entries into the generic item list and passes the child nodes on to
 * it.
 */
#include "core/TS_StavixLoaded.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/CodePages.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TS_StavixLoaded, TS_Stavix)

TS_StavixLoaded::~TS_StavixLoaded() {
  // Before Materialize the node owns its children, also when reading breaks off half way;
  // afterwards the item list owns them and a delete here would free them twice.
  if (!materialized_)
    for (TS_StavixLoaded* c : children_) StavixDeleter()(c);
}

namespace {

inline uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

[[noreturn]] void BadBlock() { throw EStavixError::CreateRes(1631); }

// Checks the bytes of one record and builds its node; recursion is bounded.
StavixPtr<TS_StavixLoaded> ReadNode(const std::shared_ptr<TS_LoadContext>& ctx, size_t& pos, int depth);

}  // namespace

// The scanner lives in a friend-less helper: it fills a node through this
// small accessor.
struct TS_StavixLoadedBuilder {
  static std::vector<TS_StavixLoaded::Entry>& Entries(TS_StavixLoaded& n) { return n.entries_; }
  static std::vector<TS_StavixLoaded*>& Children(TS_StavixLoaded& n) { return n.children_; }
  static void SetContext(TS_StavixLoaded& n, std::shared_ptr<TS_LoadContext> c) { n.ctx_ = std::move(c); }
  static void SetDuplicates(TS_StavixLoaded& n, bool d) { n.duplicateIdents_ = d; }
};

namespace {

// On entry pos is just after the record's tag byte, on return just after the record. With the tag
// at offset 0, the bytes 01 05 0A 00 01 00 00 00 03 02 07 give a node with ident 5, class id 10
// and the entry {10, kTagByte, 2}, as the value 07 lies at offset 10; pos ends at 11.
StavixPtr<TS_StavixLoaded> ReadNode(const std::shared_ptr<TS_LoadContext>& ctx, size_t& pos, int depth) {
  if (depth > kMaxStoredDepth) BadBlock();
  const uint8_t* d = ctx->Data;
  const size_t size = ctx->Size;
  // As pos does not pass size, the difference cannot wrap, whereas a sum of pos and a large length
  // could.
  if (size - pos < 7) throw EReadError();
  auto node = StavixPtr<TS_StavixLoaded>(static_cast<TS_StavixLoaded*>(
      TS_Stavix::CreateBare(TS_StavixLoaded::StaticClassInfo(), nullptr).release()));
  node->FIdent = d[pos];
  node->LoadedStavixClassID = U16(d + pos + 1);
  uint32_t count = U32(d + pos + 3);
  pos += 7;
  TS_StavixLoadedBuilder::SetContext(*node, ctx);
  auto& entries = TS_StavixLoadedBuilder::Entries(*node);
  auto& children = TS_StavixLoadedBuilder::Children(*node);
  // Every item takes at least three bytes: no count can promise more items than bytes allow.
  entries.reserve(std::min<size_t>(count, (size - pos) / 3 + 1));
  // One bit for each of the 256 possible idents: ident 70 is bit 6 of word 1.
  uint64_t seen[4] = {0, 0, 0, 0};
  bool dup = false;
  const bool legacy = ctx->TextMode != 3;
  for (uint32_t i = 0; i < count; ++i) {
    if (pos >= size) throw EReadError();
    uint8_t tag = d[pos++];
    if (tag == kTagObject) {
      if (pos >= size) throw EReadError();
      // Only looked at here: ReadNode reads the same byte again as the first of the child's
      // header.
      uint8_t ident = d[pos];
      auto child = ReadNode(ctx, pos, depth + 1);
      child->ParentStavix = node.get();
      entries.push_back({uint32_t(children.size()), kTagObject, ident});
      children.push_back(child.release());
      uint64_t bit = uint64_t(1) << (ident & 63);
      if (seen[ident >> 6] & bit) dup = true;
      seen[ident >> 6] |= bit;
      continue;
    }
    if (tag < kTagString || tag > kTagTime) BadBlock();
    if (pos >= size) throw EReadError();
    uint8_t ident = d[pos++];
    size_t valuePos = pos;
    size_t need;
    switch (tag) {
      case kTagByte: need = 1; break;
      case kTagInt16: case kTagWord16: need = 2; break;
      case kTagInt32: case kTagWord32: need = 4; break;
      case kTagReal: case kTagDateTime: case kTagTime: need = 8; break;
      case kTagStream: {
        if (size - pos < 4) throw EReadError();
        // A negative length counts as no data, so only the four length bytes are skipped;
        // MakeProperty treats it the same way.
        int32_t n = int32_t(U32(d + pos));
        need = 4 + (n > 0 ? size_t(n) : 0);
        break;
      }
      case kTagString:
        // 8-bit strings carry a two-byte length, while memos have four bytes in every text mode.
        if (legacy) {
          if (size - pos < 2) throw EReadError();
          need = 2 + size_t(U16(d + pos));
          break;
        }
        [[fallthrough]];
      default: {  // memo, or string in the current mode
        if (size - pos < 4) throw EReadError();
        uint32_t n = U32(d + pos);
        // UTF-16 texts take two bytes a code unit: an odd count is a damaged record.
        if (!legacy && (n & 1)) BadBlock();
        need = 4 + size_t(n);
      }
    }
    // Later reads rely on this check: MakeProperty takes lengths and values from the buffer
    // without testing bounds again.
    if (need > size - pos) throw EReadError();
    pos += need;
    // For texts and streams the offset is that of the length, not of the first data byte.
    entries.push_back({uint32_t(valuePos), tag, ident});
    uint64_t bit = uint64_t(1) << (ident & 63);
    if (seen[ident >> 6] & bit) dup = true;
    seen[ident >> 6] |= bit;
  }
  TS_StavixLoadedBuilder::SetDuplicates(*node, dup);
  return node;
}

}  // namespace

StavixPtr<TS_StavixLoaded> TS_StavixLoaded::Read(std::shared_ptr<TS_LoadContext> ctx, size_t& pos) {
  if (ctx->Size > 0xFFFFFFF0u) BadBlock();  // offsets are 32-bit
  return ReadNode(ctx, pos, 0);
}

// Entries hold offsets, not pointers, so the bytes can move and only Data has to follow.
void TS_LoadContext::OwnBytes() {
  if (Size == 0 || Data == Owned.data()) return;
  Owned.assign(Data, Data + Size);
  Data = Owned.data();
}

namespace {

// Reads the record at the stream's position into a tree whose context covers
// the record's bytes only (offsets count from the record's tag byte). A memory
// stream's bytes are borrowed; those of any other stream are read into the
// context. The stream's position ends after the record.
StavixPtr<TS_StavixLoaded> ReadRecord(TStream& s, const std::shared_ptr<TS_LoadContext>& ctx) {
  const uint64_t start = s.Position();
  if (auto* ms = dynamic_cast<TMemoryStream*>(&s)) {
    if (start >= ms->Size()) throw EReadError();
    ctx->Data = ms->Memory() + start;
    ctx->Size = size_t(ms->Size() - start);
  } else {
    ctx->Owned.resize(size_t(s.Remaining()));
    ctx->Owned.resize(s.Read(ctx->Owned.data(), ctx->Owned.size()));
    ctx->Data = ctx->Owned.data();
    ctx->Size = ctx->Owned.size();
  }
  if (ctx->Size == 0) throw EReadError();
  if (ctx->Data[0] != kTagObject) BadBlock();
  size_t pos = 1;
  auto node = TS_StavixLoaded::Read(ctx, pos);
  ctx->Size = pos;  // the record's bytes; anything after it is not the tree's
  s.SetPosition(start + pos);
  return node;
}

}  // namespace

StavixPtr<TS_StavixLoaded> TS_StavixLoaded::ReadFromStream(TStream& s, uint8_t textMode) {
  auto ctx = std::make_shared<TS_LoadContext>();
  ctx->TextMode = textMode;
  auto node = ReadRecord(s, ctx);
  // Bytes the context already owns are cut to the record; borrowed ones are copied by OwnBytes,
  // which does nothing in the first case.
  if (ctx->Data == ctx->Owned.data()) ctx->Owned.resize(ctx->Size);
  ctx->OwnBytes();
  return node;
}

StavixPtr<TS_StavixLoaded> TS_StavixLoaded::ReadFromBytes(Bytes data, uint8_t textMode) {
  auto ctx = std::make_shared<TS_LoadContext>();
  ctx->TextMode = textMode;
  ctx->Owned = std::move(data);
  ctx->Data = ctx->Owned.data();
  ctx->Size = ctx->Owned.size();
  if (ctx->Size == 0) throw EReadError();
  if (ctx->Data[0] != kTagObject) BadBlock();
  size_t pos = 1;
  return Read(ctx, pos);
}

void TS_StavixLoaded::ReadFromStreamScoped(TStream& s, uint8_t textMode,
                                           const std::function<void(TS_StavixLoaded&)>& use) {
  auto ctx = std::make_shared<TS_LoadContext>();
  ctx->TextMode = textMode;
  auto node = ReadRecord(s, ctx);
  // Only the tree's nodes share the context: any other holder after the tree
  // is freed is a node kept beyond `use`, which must not see the stream again.
  auto release = [&] {
    // The tree goes first, so that a count above 1 can only come from a node that was kept.
    node.reset();
    if (ctx.use_count() > 1) ctx->OwnBytes();
  };
  try {
    use(*node);
  } catch (...) {
    release();
    throw;
  }
  release();
}

int TS_StavixLoaded::FindFirst(uint8_t ident) {
  const size_t n = entries_.size();
  if (duplicateIdents_) {
    // With repeated idents a search from the cursor could meet a later entry first.
    for (size_t i = 0; i < n; ++i)
      if (entries_[i].Ident == ident) return int(i);
    return -1;
  }
  // Idents are unique here: start where the last declaration was found, as
  // classes declare in the order they stored.
  for (size_t k = 0; k < n; ++k) {
    size_t i = cursor_ + k;
    // Both terms are below n, so one subtraction brings the index back into range. For stored
    // idents 1, 2, 3, 4, finding 3 sets the cursor to index 3, so 4 is found at the first try and
    // the cursor returns to 0.
    if (i >= n) i -= n;
    if (entries_[i].Ident == ident) {
      cursor_ = i + 1 < n ? i + 1 : 0;
      return int(i);
    }
  }
  return -1;
}

// Takes property entries only: for an object entry Pos is a child index and NewProperty returns
// nullptr. The casts are valid because NewProperty picks the class by the same tag.
std::unique_ptr<TS_Property> TS_StavixLoaded::MakeProperty(const Entry& e) const {
  const uint8_t* p = ctx_->Data + e.Pos;
  auto prop = NewProperty(e.Tag, e.Ident);
  switch (e.Tag) {
    case kTagByte: static_cast<TS_PropertyByte*>(prop.get())->Value = p[0]; break;
    case kTagInt16: static_cast<TS_PropertyInt16*>(prop.get())->Value = int16_t(U16(p)); break;
    case kTagWord16: static_cast<TS_PropertyWord16*>(prop.get())->Value = U16(p); break;
    case kTagInt32: static_cast<TS_PropertyInt32*>(prop.get())->Value = int32_t(U32(p)); break;
    case kTagWord32: static_cast<TS_PropertyWord32*>(prop.get())->Value = U32(p); break;
    case kTagReal: case kTagDateTime: case kTagTime: {
      // 1.0 is stored as 00 00 00 00 00 00 F0 3F: the low half is 0, the high half 0x3FF00000, and
      // the copy keeps the bits as they are.
      uint64_t u = uint64_t(U32(p)) | (uint64_t(U32(p + 4)) << 32);
      double v;
      std::memcpy(&v, &u, 8);
      if (e.Tag == kTagReal) static_cast<TS_PropertyReal*>(prop.get())->Value = v;
      else if (e.Tag == kTagDateTime) static_cast<TS_PropertyDateTime*>(prop.get())->Value = v;
      else static_cast<TS_PropertyTime*>(prop.get())->Value = v;
      break;
    }
    case kTagStream: {
      int32_t n = int32_t(U32(p));
      if (n > 0) {
        auto s = std::make_unique<TStavixStream>(Bytes(p + 4, p + 4 + n));
        static_cast<TS_PropertyStream*>(prop.get())->FData = std::move(s);
      }
      break;
    }
    case kTagString: case kTagMemo: {
      String text;
      if (ctx_->TextMode == 3) {
        // The stored length counts bytes: 8 bytes are 4 code units. ReadNode has already refused
        // odd lengths.
        uint32_t n = U32(p) / 2;
        text.resize(n);
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(text.data(), p + 4, size_t(n) * 2);
        } else {
          for (uint32_t i = 0; i < n; ++i) text[i] = char16_t(U16(p + 4 + 2 * i));
        }
        if (e.Tag == kTagString) static_cast<TS_PropertyString*>(prop.get())->Value = std::move(text);
        else static_cast<TS_PropertyMemo*>(prop.get())->Value = std::move(text);
      } else if (e.Tag == kTagString) {
        const uint16_t n = U16(p);
        std::string raw(reinterpret_cast<const char*>(p + 2), size_t(n));
        auto* sp = static_cast<TS_PropertyString*>(prop.get());
        // Must come before raw is moved into FAnsiValue.
        sp->Value = ConvertAnsiString(raw, ctx_->TextMode);
        sp->FAnsiValue = std::make_unique<std::string>(std::move(raw));
      } else {
        const uint32_t n = U32(p);
        std::string raw(reinterpret_cast<const char*>(p + 4), size_t(n));
        static_cast<TS_PropertyMemo*>(prop.get())->Value = ConvertAnsiString(raw, ctx_->TextMode);
      }
      break;
    }
  }
  return prop;
}

void TS_StavixLoaded::Materialize() {
  // A second run would insert every item again.
  if (materialized_) return;
  for (TS_StavixLoaded* c : children_) c->Materialize();
  ReserveItems(entries_.size());
  for (const Entry& e : entries_) {
    if (e.Tag == kTagObject) {
      TS_StavixLoaded* c = children_[e.Pos];
      c->ParentStavix = this;
      Insert(c);
    } else {
      Insert(MakeProperty(e).release());
    }
  }
  // The entries and child pointers stay in place, but from here on the destructor no longer frees
  // the children through them.
  materialized_ = true;
}

}  // namespace stavix
