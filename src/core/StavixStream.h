// Streams, the buffered reader and writer of the binary object stream, the
// stream identifiers of the file kinds, and the reading primitives and the
// stream-class registry of the previous file generation.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// The run-time library's stream read error: a read past the end.
class EReadError : public std::runtime_error {
 public:
  EReadError() : std::runtime_error("Stream read error") {}
};

class TStream {
 public:
  virtual ~TStream() = default;
  virtual size_t Read(void* buf, size_t n) = 0;
  virtual void Write(const void* buf, size_t n) = 0;
  virtual uint64_t Size() const = 0;
  virtual uint64_t Position() const = 0;
  virtual void SetPosition(uint64_t pos) = 0;
  void ReadBuffer(void* buf, size_t n) {
    if (Read(buf, n) != n) throw EReadError();
  }
  uint64_t Remaining() const { return Size() > Position() ? Size() - Position() : 0; }
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(Bytes data) : data_(std::move(data)) {}
  size_t Read(void* buf, size_t n) override;
  void Write(const void* buf, size_t n) override;
  uint64_t Size() const override { return data_.size(); }
  uint64_t Position() const override { return pos_; }
  void SetPosition(uint64_t pos) override { pos_ = pos; }
  void Clear() {
    data_.clear();
    pos_ = 0;
  }
  void SetSize(size_t n) {
    data_.resize(n);
    if (pos_ > n) pos_ = n;
  }
  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }
  const Bytes& Data() const { return data_; }
  Bytes& Data() { return data_; }
  void LoadFromFile(const std::string& path);

 private:
  Bytes data_;
  uint64_t pos_ = 0;
};

// Stream identifier of a file kind, written in front of the object record.
struct TSTMIdf {
  String STM_ID;
  uint8_t STM_SVHi = 0, STM_LVHi = 0, STM_SVLo = 0, STM_LVLo = 0;
  bool Empty() const { return STM_ID.empty(); }
};

struct TSTMVersion {
  uint8_t VHi = 0, VLo = 0;
};

// The table of stream identifiers; entry 0 is the empty identifier.
struct TStreamIdentifierEntry {
  int Number;
  const char16_t* Id;
  uint8_t VHi, VLo;
  const char16_t* ClassName;  // class that writes or checks it (may be empty)
};
const std::vector<TStreamIdentifierEntry>& StreamIdentifierTable();
// Identifier of entry number n with its versions (LV as last read on this thread).
TSTMIdf StreamIdentifier(int number);
// Reads the header of a stored object at the stream's position (old class id,
// identifier with its 16-bit length, major and minor version) and leaves the
// position behind it. A foreign identifier raises 1633, a newer version 1627.
TSTMVersion ReadStreamHeader(TStream& s, const TSTMIdf& idf);
// The identifier a class writes, looked up by the exact class name; empty when none.
TSTMIdf StreamIdentifierOfClass(StringView className);
// Last-read version bytes of an entry, kept per thread (one reading's state).
void SetLastReadVersion(int number, uint8_t hi, uint8_t lo);
// Resets the last-read versions of the graphic, layout and list entries.
void ResetLegacyLoadState();

// Text mode of a reading: 3 = UTF-16LE (current), 0 = 8-bit ANSI,
// 1 = 8-bit code page 1251, 2 = 1251 when the text looks Cyrillic.
// A TextModeScope sets the mode for the next object reading on this thread;
// the reading takes it over and every path resets it.
class TextModeScope {
 public:
  explicit TextModeScope(uint8_t mode);
  ~TextModeScope();
  TextModeScope(const TextModeScope&) = delete;
  TextModeScope& operator=(const TextModeScope&) = delete;

 private:
  uint8_t previous_;
};
// Takes the pending mode of this thread for one reading and resets it to 3.
uint8_t TakePendingTextMode();
uint8_t PendingTextMode();

// The load context of one reading of the previous generation's records: the
// version (major, minor) each top record found in its file, the Cyrillic
// data-type list (present only while the measurement description loads) and
// the scene-file flag. It belongs to one load: a reader takes the context
// installed on its thread by a LegacyLoadScope, or makes its own; nothing of
// it outlives the load. The text mode is the reader's own (TSReader::TextMode).
class TLegacyLoadContext {
 public:
  // The version found in the file of identity entry `number` during this load;
  // outside it (not set here) the thread's last-read version, which is the
  // newest version unless a graphic loader installed another.
  TSTMVersion LoadedVersion(int number) const;
  void SetLoadedVersion(int number, uint8_t hi, uint8_t lo);
  bool HasLoadedVersion(int number) const { return versions_.count(number) != 0; }

  // The Cyrillic data-type list: a sorted list without duplicates of data-type
  // descriptors (ASCII letters compared without case); absent by default.
  bool HasCyrillicDataTypes() const { return cyrillic_.has_value(); }
  void CreateCyrillicDataTypes() {
    if (!cyrillic_) cyrillic_.emplace();
  }
  void FreeCyrillicDataTypes() { cyrillic_.reset(); }
  // Adds when the list exists; answers whether the descriptor is new.
  bool AddCyrillicDataType(StringView descriptor);
  // False when the list is absent.
  bool IsCyrillicDataType(StringView descriptor) const;
  size_t CyrillicDataTypeCount() const { return cyrillic_ ? cyrillic_->size() : 0; }

  // Set while a section-scene or site-plan-scene file is read by itself.
  bool SceneFile = false;

  // Nesting depth of the records being read and records read so far: both
  // capped (kMaxDepth, kMaxRecords), so that a crafted file neither exhausts
  // the stack nor memory; memory then stays below a few hundred bytes a record.
  static constexpr int kMaxDepth = 200;
  static constexpr uint64_t kMaxRecords = 1000000;
  int Depth = 0;
  uint64_t Records = 0;

 private:
  std::map<int, TSTMVersion> versions_;
  std::optional<std::set<String>> cyrillic_;
};

// Installs a load context on this thread for its lifetime; readers created
// meanwhile (also those of nested streams) share it. The previous context is
// back afterwards on every path. A scope made with a context of the caller
// lets two loads share it (the measurement description's two files share the
// Cyrillic data-type list).
class LegacyLoadScope {
 public:
  LegacyLoadScope();
  explicit LegacyLoadScope(TLegacyLoadContext& shared);
  ~LegacyLoadScope();
  LegacyLoadScope(const LegacyLoadScope&) = delete;
  LegacyLoadScope& operator=(const LegacyLoadScope&) = delete;
  TLegacyLoadContext& Context() { return *ctx_; }

 private:
  std::unique_ptr<TLegacyLoadContext> own_;
  TLegacyLoadContext* ctx_;
  TLegacyLoadContext* previous_;
};
// The load context installed on this thread, or nullptr.
TLegacyLoadContext* ActiveLegacyLoadContext();

bool IsCyrillicAnsiString(std::string_view s);
String ConvertAnsiString(std::string_view s, uint8_t textMode);

class TSReader;
class TSWriter;

// Base of the stream classes of the previous generation.
class TSObject {
 public:
  virtual ~TSObject() = default;
  virtual void Load(TSReader& reader) { (void)reader; }
};

using TSObjectFactory = std::unique_ptr<TSObject> (*)();
// Registry of the previous generation's stream classes by type id.
void RegisterStreamClass(const String& className, uint16_t typeId, TSObjectFactory factory);
bool StreamClassRegistered(uint16_t typeId);
// The class name registered under a type id; empty when none.
String StreamClassName(uint16_t typeId);
size_t StreamClassCount();
void ClearStreamClassRegistry();
// The registration routines of the previous generation's stream classes, in
// the order they are added (a routine added twice counts once);
// RegisterLegacyStreamClasses runs each routine once, at start-up after the
// class tables; a later call runs only routines added since.
void AddLegacyStreamClassRegistration(void (*routine)());
void RegisterLegacyStreamClasses();

class TSWriter {
 public:
  explicit TSWriter(TStream& s);
  ~TSWriter();
  TSWriter(const TSWriter&) = delete;
  TSWriter& operator=(const TSWriter&) = delete;

  void Write(const void* p, size_t n) {
    if (n <= kBuf - fill_) {
      std::memcpy(buf_ + fill_, p, n);
      fill_ += n;
    } else {
      WriteSlow(p, n);
    }
  }
  void WriteByte(uint8_t b) {
    if (fill_ == kBuf) FlushBuffer();
    buf_[fill_++] = b;
  }
  void WriteU16(uint16_t v) { WriteLE(v); }
  void WriteU32(uint32_t v) { WriteLE(v); }
  void WriteI16(int16_t v) { WriteLE(uint16_t(v)); }
  void WriteI32(int32_t v) { WriteLE(uint32_t(v)); }
  void WriteDouble(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    WriteLE(u);
  }
  // Unsigned 32-bit byte count, then UTF-16LE, nothing after.
  void WriteString(StringView s);
  void WriteMemo(StringView s) { WriteString(s); }
  // Unsigned 16-bit length, then the low byte of every code unit.
  void WriteSTM_ID(StringView s);
  void FlushBuffer();

 private:
  template <class T>
  void WriteLE(T v) {
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = uint8_t(v >> (8 * i));
    Write(b, sizeof(T));
  }
  void WriteSlow(const void* p, size_t n);
  static constexpr size_t kBuf = 4096;
  TStream& s_;
  uint8_t buf_[kBuf];
  size_t fill_ = 0;
};

struct TPoint16 { int32_t X, Y; };
struct TRect32 { int32_t Left, Top, Right, Bottom; };

class TSReader {
 public:
  explicit TSReader(TStream& s, uint8_t textMode = 3);
  ~TSReader();  // gives unread buffered bytes back to the stream
  TSReader(const TSReader&) = delete;
  TSReader& operator=(const TSReader&) = delete;

  uint8_t TextMode() const { return textMode_; }
  void SetTextMode(uint8_t m) { textMode_ = m; }
  // The load context this reader works in (see TLegacyLoadContext).
  TLegacyLoadContext& Context();

  void Read(void* p, size_t n);
  uint8_t ReadByte();
  uint16_t ReadU16();
  uint32_t ReadU32();
  int16_t ReadI16() { return int16_t(ReadU16()); }
  int32_t ReadI32() { return int32_t(ReadU32()); }
  double ReadDouble();

  char ReadAnsiChar() { return char(ReadByte()); }
  String ReadString6() { return ReadShortString(6); }
  String ReadString16() { return ReadShortString(16); }
  String ReadString20() { return ReadShortString(20); }
  String ReadString40() { return ReadShortString(40); }
  String ReadShortDescriptor() { return ReadCharField(4); }
  String ReadDescriptor() { return ReadCharField(9); }
  std::string ReadAnsiString();
  std::string ReadAnsiMemo();
  String ReadString();
  String ReadMemo();
  std::vector<String> ReadStrColl();
  std::vector<String> ReadUSStrColl();
  TPoint16 Point16Read();
  TRect32 Rect16Read();
  TRect32 Rect32Read();
  int32_t IntB16To32Read() { return ReadI16(); }
  double ReadReal();
  // 80-bit IEEE extended real.
  long double ReadExtended();
  // Identity text: unsigned 16-bit length and as many 8-bit characters, not
  // converted by the text mode (the caller converts it by its own rule).
  std::string ReadIdText();
  // Next object of the previous generation; nullptr for type id 0.
  std::unique_ptr<TSObject> Get();

  uint64_t Remaining() const;

 private:
  String ReadShortString(size_t maxLen);
  String ReadCharField(size_t width);
  void Fill();
  static constexpr size_t kBuf = 4096;
  TStream& s_;
  uint8_t textMode_;
  TLegacyLoadContext* ctx_ = nullptr;
  std::unique_ptr<TLegacyLoadContext> ownCtx_;
  uint8_t buf_[kBuf];
  size_t pos_ = 0, len_ = 0;
};

// Switches a reader's text mode for one record's fields and puts the previous
// mode back when it ends, also when a nested read fails.
class TextModeSwitch {
 public:
  TextModeSwitch(TSReader& r, uint8_t mode) : r_(r), previous_(r.TextMode()) { r.SetTextMode(mode); }
  ~TextModeSwitch() { r_.SetTextMode(previous_); }
  TextModeSwitch(const TextModeSwitch&) = delete;
  TextModeSwitch& operator=(const TextModeSwitch&) = delete;

 private:
  TSReader& r_;
  uint8_t previous_;
};

// The 6-byte real number of the previous generation as a double rounded to
// 11 significant digits and 8 decimals.
double Real48ToDouble(const uint8_t b[6]);
// The 80-bit IEEE extended real (little-endian: 64-bit mantissa with its
// explicit integer bit, then sign and 15-bit exponent).
long double Extended80ToLongDouble(const uint8_t b[10]);

class TS_Stavix;

// The memory stream of the binary object stream format.
class TStavixStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Checks the header against an identifier; position 0 afterwards.
  TSTMVersion CheckStream(const TSTMIdf& idf);
  bool HasCorrectHeader(const TSTMIdf& idf);
  std::unique_ptr<TSObject> Get();
  void WriteSingleAnsiString(StringView s);
  String ReadSingleAnsiString();
  void CopyToClipboardFormat(const String& format, bool singleClipboardCopy);
  void PasteFromClipboardFormat(const String& format);
};

}  // namespace stavix
