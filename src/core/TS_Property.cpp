/*
 * Makes, frees, copies and writes the typed values held by persistent objects. NewProperty turns a
 * stream tag into an object of the matching class; Clone builds on it and fills the new object
 * through AssignValue. WriteItem puts tag, ident and value on the stream, in that order. Small
 * objects get their memory from per-thread free lists, which operator delete fills and operator
 * new empties, so both must compute the same block size for an object.
 */
#include "core/TS_Property.h"

#include "core/StavixStream.h"

#include <cstring>
#include <type_traits>

// The sanitizers see every block freed and made again: no kept memory there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define STAVIX_KEEP_PROPERTY_MEMORY 0
#endif
#endif
#if !defined(STAVIX_KEEP_PROPERTY_MEMORY) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#define STAVIX_KEEP_PROPERTY_MEMORY 0
#endif
#ifndef STAVIX_KEEP_PROPERTY_MEMORY
#define STAVIX_KEEP_PROPERTY_MEMORY 1
#endif

namespace stavix {

#if STAVIX_KEEP_PROPERTY_MEMORY
namespace {

// Blocks of 8, 16 ... 64 bytes; a property of n bytes takes the smallest that holds it.
constexpr size_t kGrain = 8;
constexpr size_t kSizes = 8;
// Limits one thread to 4096 * (8 + 16 + ... + 64) = 4096 * 288 = 1179648 kept bytes.
constexpr uint32_t kKeptOfASize = 4096;

// Rounds up to whole grains and counts from 0: 24 bytes give (24 + 7) / 8 - 1 = 2, 25 bytes give
// 3. From 65 bytes on the result is 8 or more, which is outside the lists.
size_t SizeIndex(size_t n) { return (n + kGrain - 1) / kGrain - 1; }
size_t BlockBytes(size_t index) { return (index + 1) * kGrain; }

// The link lies in the freed block itself, so the lists need no memory of their own, but the
// smallest block must be able to hold a pointer.
struct TFreeBlock {
  TFreeBlock* Next;
};

// What one thread keeps. Trivially destructible, so a property freed on the
// thread after its end handler ran (a static's destructor) still finds
// Closed set and goes back to the allocator.
struct TKeptBlocks {
  TFreeBlock* Head[kSizes];
  uint32_t Count[kSizes];
  bool Closed;
};
thread_local TKeptBlocks tKept{};

// Gives the thread's kept blocks back when the thread ends.
struct TKeptBlocksEnd {
  ~TKeptBlocksEnd() {
    // Set before the lists are emptied: a later free on this thread must not refill a list that
    // nobody empties again.
    tKept.Closed = true;
    for (size_t i = 0; i < kSizes; ++i)
      while (TFreeBlock* b = tKept.Head[i]) {
        tKept.Head[i] = b->Next;
        ::operator delete(b, BlockBytes(i));
      }
  }
};

}  // namespace

void* TS_Property::operator new(size_t n) {
  const size_t i = SizeIndex(n);
  if (i >= kSizes) return ::operator new(n);
  TKeptBlocks& k = tKept;
  if (TFreeBlock* b = k.Head[i]) {
    k.Head[i] = b->Next;
    --k.Count[i];
    return b;
  }
  // Asks for the rounded size, not n, so that the block can later serve any property of its size
  // class.
  return ::operator new(BlockBytes(i));
}

// The destructor is virtual, so n is the size of the real class and gives the index operator new
// used. The block joins the list of the freeing thread, whichever thread made it.
void TS_Property::operator delete(void* p, size_t n) noexcept {
  if (!p) return;
  const size_t i = SizeIndex(n);
  if (i >= kSizes) {
    ::operator delete(p, n);
    return;
  }
  TKeptBlocks& k = tKept;
  if (k.Closed || k.Count[i] >= kKeptOfASize) {
    ::operator delete(p, BlockBytes(i));
    return;
  }
  static thread_local TKeptBlocksEnd end;  // set up by the thread's first kept block
  (void)end;
  auto* b = static_cast<TFreeBlock*>(p);
  b->Next = k.Head[i];
  k.Head[i] = b;
  ++k.Count[i];
}
#else
void* TS_Property::operator new(size_t n) { return ::operator new(n); }
// the unsized form: a compiler without sized deallocation (clang before 19)
// has no two-argument global delete
void TS_Property::operator delete(void* p, size_t) noexcept { ::operator delete(p); }
#endif

// Writes the value low byte first on every platform: an Int16 of -2 with ident 5 becomes 04 05 FE
// FF.
template <uint8_t TagV, class T>
void TS_PropertyFixed<TagV, T>::WriteItem(TSWriter& w) {
  uint8_t b[2 + sizeof(T)];
  b[0] = TagV;
  b[1] = FIdent;
  uint64_t u = 0;
  if constexpr (std::is_floating_point_v<T>) {
    std::memcpy(&u, &Value, sizeof(T));
  } else {
    u = uint64_t(std::make_unsigned_t<T>(Value));
  }
  for (size_t i = 0; i < sizeof(T); ++i) b[2 + i] = uint8_t(u >> (8 * i));
  w.Write(b, sizeof b);
}

// The body of WriteItem is visible only here, so a further fixed-size class needs its own line in
// this list to link.
template class TS_PropertyFixed<kTagByte, uint8_t>;
template class TS_PropertyFixed<kTagInt16, int16_t>;
template class TS_PropertyFixed<kTagInt32, int32_t>;
template class TS_PropertyFixed<kTagWord16, uint16_t>;
template class TS_PropertyFixed<kTagWord32, uint32_t>;
template class TS_PropertyFixed<kTagReal, double>;
template class TS_PropertyFixed<kTagDateTime, double>;
template class TS_PropertyFixed<kTagTime, double>;

void TS_PropertyString::WriteItem(TSWriter& w) {
  w.WriteByte(kTagString);
  w.WriteByte(FIdent);
  w.WriteString(Value);
}

// A source of another class leaves the target unchanged. The 8-bit text is copied or dropped along
// with Value, so none from the former value stays behind.
void TS_PropertyString::AssignValue(const TS_Property& source) {
  if (source.Tag() != kTagString) return;
  const auto& s = static_cast<const TS_PropertyString&>(source);
  Value = s.Value;
  if (s.FAnsiValue)
    FAnsiValue = std::make_unique<std::string>(*s.FAnsiValue);
  else
    FAnsiValue.reset();
}

String TS_PropertyString::ParamName() const {
  auto p = Value.find(u'=');
  return p == String::npos ? String() : Value.substr(0, p);
}

// Splits at the first equals sign: "a=b=c" has the name "a" and the value "b=c". Without the sign
// both name and value are empty.
String TS_PropertyString::ParamValue() const {
  auto p = Value.find(u'=');
  return p == String::npos ? String() : Value.substr(p + 1);
}

void TS_PropertyMemo::WriteItem(TSWriter& w) {
  w.WriteByte(kTagMemo);
  w.WriteByte(FIdent);
  w.WriteMemo(Value);
}

void TS_PropertyStream::WriteItem(TSWriter& w) {
  w.WriteByte(kTagStream);
  w.WriteByte(FIdent);
  uint32_t n = FData ? uint32_t(FData->Size()) : 0;
  w.WriteU32(n);
  if (n) w.Write(FData->Memory(), n);
}

void TS_PropertyStream::AssignValue(const TS_Property& source) {
  if (source.Tag() != kTagStream) return;
  const auto& s = static_cast<const TS_PropertyStream&>(source);
  // An empty source stream leaves the target without a stream, the same state a new property has.
  FData.reset();
  if (s.FData && s.FData->Size() > 0) FData = std::make_unique<TStavixStream>(s.FData->Data());
}

std::unique_ptr<TS_Property> NewProperty(TS_PropertyClass cls, uint8_t ident) {
  std::unique_ptr<TS_Property> p;
  switch (cls) {
    case kTagString: p = std::make_unique<TS_PropertyString>(); break;
    case kTagByte: p = std::make_unique<TS_PropertyByte>(); break;
    case kTagInt16: p = std::make_unique<TS_PropertyInt16>(); break;
    case kTagInt32: p = std::make_unique<TS_PropertyInt32>(); break;
    case kTagWord16: p = std::make_unique<TS_PropertyWord16>(); break;
    case kTagWord32: p = std::make_unique<TS_PropertyWord32>(); break;
    case kTagReal: p = std::make_unique<TS_PropertyReal>(); break;
    case kTagDateTime: p = std::make_unique<TS_PropertyDateTime>(); break;
    case kTagStream: p = std::make_unique<TS_PropertyStream>(); break;
    case kTagMemo: p = std::make_unique<TS_PropertyMemo>(); break;
    case kTagTime: p = std::make_unique<TS_PropertyTime>(); break;
    default: return nullptr;
  }
  p->FIdent = ident;
  return p;
}

std::unique_ptr<TS_Property> TS_Property::Clone() const {
  auto p = NewProperty(Tag(), FIdent);
  p->AssignValue(*this);
  return p;
}

const char* PropertyClassXMLIdent(TS_PropertyClass cls) {
  // Indexed by tag minus 2, so the order must follow the tag enum: kTagReal is 8 and takes entry
  // 6, "FL".
  static const char* const codes[] = {"ST", "BY", "IS", "IL", "WS", "WL", "FL", "DT", "BS", "ME", "TI"};
  return cls >= kTagString && cls <= kTagTime ? codes[cls - kTagString] : "";
}

const char* PropertyClassName(TS_PropertyClass cls) {
  static const char* const names[] = {"TS_PropertyString",   "TS_PropertyByte",     "TS_PropertyInt16",
                                      "TS_PropertyInt32",    "TS_PropertyWord16",   "TS_PropertyWord32",
                                      "TS_PropertyReal",     "TS_PropertyDateTime", "TS_PropertyStream",
                                      "TS_PropertyMemo",     "TS_PropertyTime"};
  return cls >= kTagString && cls <= kTagTime ? names[cls - kTagString] : "";
}

const char* TS_Property::ClassXMLIdent() const { return PropertyClassXMLIdent(Tag()); }

}  // namespace stavix
