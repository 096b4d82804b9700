/*
 * Reads and writes the legacy binary format on top of a stream, with numbers stored low byte
 * first. TSWriter and TSReader buffer the stream; TSReader::Get reads a type id, finds its factory
 * in a mutex-guarded registry and lets the new object load itself, often through further Get
 * calls. Stream headers are checked against a table of identifiers and highest supported versions.
 * Versions last read, the pending text mode and the active load context are kept per thread.
 * Stream classes must be registered before an object of their type is read.
 */
#include "core/StavixStream.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "core/CodePages.h"
#include "core/EStavixError.h"
#include "platform/Clipboard.h"

namespace stavix {

// ---------------------------------------------------------------- memory stream

size_t TMemoryStream::Read(void* buf, size_t n) {
  // The position may lie beyond the end; that reads as end of data and also keeps the subtraction
  // below from wrapping.
  if (pos_ >= data_.size()) return 0;
  // A short read is normal: with 10 bytes, position 8 and n = 4, only 2 bytes are copied and 2 is
  // returned.
  size_t k = std::min<uint64_t>(n, data_.size() - pos_);
  std::memcpy(buf, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

void TMemoryStream::Write(const void* buf, size_t n) {
  if (n == 0) return;
  const auto* p = static_cast<const uint8_t*>(buf);
  // A position beyond the end is allowed; the gap up to it is filled with zero bytes before the
  // new data is placed.
  if (pos_ > data_.size()) data_.resize(size_t(pos_));
  // Overwrite what lies under the position, append the rest (no zero-fill first).
  size_t over = std::min<size_t>(n, data_.size() - size_t(pos_));
  if (over) std::memcpy(data_.data() + pos_, p, over);
  // With 10 bytes and position 8, a write of 5 overwrites 2 and appends 3, giving a size of 13 and
  // a position of 13.
  if (n > over) data_.insert(data_.end(), p + over, p + n);
  pos_ += n;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("Cannot open file \"" + path + "\"");
  f.seekg(0, std::ios::end);
  auto size = f.tellg();
  f.seekg(0);
  data_.resize(size_t(size));
  if (size > 0 && !f.read(reinterpret_cast<char*>(data_.data()), size)) throw EReadError();
  pos_ = 0;
}

// ---------------------------------------------------------------- stream identifiers

const std::vector<TStreamIdentifierEntry>& StreamIdentifierTable() {
  // Each row holds number, identifier, highest supported version (high, low) and class name. The
  // numbers have gaps, so rows are found by number and not by index. A row with an empty class
  // name cannot be reached through StreamIdentifierOfClass.
  static const std::vector<TStreamIdentifierEntry> table = {
      {0, u"", 0, 0, u"TS_Stavix"},
      {1, u"Stavix20-LOCOBJ", 1, 1, u"TSClass_StavixObject"},
      {2, u"Stavix20-LTPDEF", 2, 0, u"TSClass_ObjectTypeDefinitions"},
      {3, u"Stavix20-DICREG", 2, 2, u"TSClass_DictionaryRegistration"},
      {4, u"Stavix20-DICSTM", 2, 2, u"TSClass_Dictionary"},
      {5, u"Stavix20-MSKREG", 2, 0, u"TSClass_InputMaskRegistration"},
      {6, u"Stavix20-MASK", 6, 0, u"TSClass_Mask"},
      {7, u"STAVIX-UGLCONFIG", 1, 0, u"TSClass_UGL_Conf"},
      {8, u"STAVIX-TOLVANCONFIG", 3, 0, u"TSClass_Tolvan_Config"},
      {9, u"STAVIX-MESIMPORTCFG", 1, 0, u"TSClass_SMesImport"},
      {10, u"STAVIX-GRAINCONFIG", 1, 0, u"TSClass_GrainConfiguration"},
      {11, u"Stavix20-INVDEF", 2, 3, u"TSClass_MeasurementDescription"},
      {12, u"Stavix20-CompListObj", 2, 2, u"TSClass_CompListCollection"},
      {13, u"Stavix20-DTOPTIONS", 1, 3, u""},
      {14, u"Stavix20-Methoden", 1, 0, u""},
      {15, u"Stavix-MESVALEXT", 2, 0, u"TSClass_MesValueExtensions"},
      {16, u"Stavix-SONFLT", 1, 1, u"TSClass_DataSeqImportFiltersDefs"},
      {17, u"Stavix-SolutionDesign", 2, 0, u"TSClass_SolutionDesign"},
      {18, u"STAVIX-USERS", 2, 0, u"TSClass_StavixUsersConfig"},
      {19, u"STAVIX-UPDATES", 2, 0, u"TSClass_Updates"},
      {21, u"STAVIX-UNITSYSTEM", 1, 0, u"TSClass_SUnitSystem"},
      {22, u"STAVIX-USERUNITSYSTEM", 1, 0, u"TSClass_UnitSystemsHolder"},
      {23, u"Stavix20-ObjectConversion", 2, 0, u"TSClass_ObjectConvertConfig"},
      {24, u"Stavix20-GoogleMapsConfiguration", 6, 0, u"TSClass_GoogleConfiguration"},
      {25, u"Stavix20-StavixXMLTemplateConfiguration", 3, 0, u"TSClass_XML_TemplateConfig"},
      {26, u"Stavix20-StavixXMLDocumentTemplate", 1, 0, u"TSClass_XML_Document"},
      {27, u"Stavix-StavixCxUserView", 1, 0, u"TSClass_StavixCxUserView"},
      {29, u"Stavix20-StavixEmbeddedGISMap", 4, 0, u"TSClass_EGIS_Map"},
      {31, u"StavixWebMapTemplate", 1, 0, u"TSClass_WebMap_Template"},
      {32, u"Stavix-StavixEmbeddedGISGeometry", 2, 0, u"TSClass_EGIS_Geometry"},
      {33, u"Stavix-StavixEmbeddedGISProcess", 1, 0, u"TSClass_EGIS_TopoProcess"},
      {34, u"Stavix20-InterpolationExport", 3, 0, u"TSClass_InterpolationExport"},
      {35, u"Stavix-StavixDeveloperDocumentation", 1, 0, u"TSClass_StavixDeveloperDocumentation"},
      {36, u"Stavix-SystemPaperSizes", 1, 0, u"TSClass_SystemPaperSizes"},
      {37, u"Stavix-DynamicMeasurementData", 1, 0, u"TSClass_DynamicMeasurementData"},
      {38, u"Stavix-CalcFormulas", 1, 0, u"TSClass_CalcFormulas"},
      {39, u"Stavix-DocumentImportRegExStandards", 1, 0, u"TSClass_DocumentImportRegExStandards"},
      {40, u"Stavix-HTTP_ServerErrorStack", 1, 0, u"TSClass_HTTP_ServerErrorStack"},
      {42, u"Stavix-LayoutReferenceList", 1, 0, u"TSClass_LayoutReferenceList"},
      {43, u"Stavix-MeasurementDataTypes", 1, 0, u"TSClass_MeasurementDataTypes"},
      {44, u"StavixServiceConfiguration", 1, 0, u"TSClass_StavixService"},
      {45, u"StavixHTTPServerState", 1, 0, u"TSClass_HTTP_ServerInfo"},
      {46, u"Stavix20-IXFLTS", 0, 1, u""},
      {47, u"Stavix-SLQOBJECT", 9, 0, u"TSClass_SVQ_LayerQuery"},
      {48, u"Stavix30-Chart", 1, 0, u""},
      {49, u"Stavix30-Z-Layout", 1, 0, u""},
      {50, u"Stavix20-CADGRF", 0, 17, u""},
      {51, u"Stavix20-CADSHB", 0, 17, u"TSClass_Graphic"},
      {52, u"Stavix20-LAYLST", 0, 17, u"TSClass_LayoutList"},
      {53, u"Stavix20-SSCENE", 0, 17, u"TSClass_SectionScenes"},
      {54, u"Stavix20-PSCENE", 0, 17, u"TSClass_SitePlanScenes"},
      {55, u"Stavix20-SGNLIB", 2, 2, u"TSClass_SignLib"},
      {56, u"Stavix20-SYMLIB", 2, 0, u"TSClass_SymbolLib"},
      {57, u"Stavix-USRPAL", 3, 0, u"TSClass_UserPalette"},
      {58, u"Stavix-Publication", 1, 0, u"TSClass_Publication"},
      {59, u"Stavix30-LOCMESQUERY", 4, 0, u"TSClass_SQQuery"},
      {60, u"Stavix-ADCSTRUC", 2, 0, u"TSClass_DocumentStructure"},
      {65, u"Stavix30-Selection", 1, 0, u""},
  };
  return table;
}

namespace {

// Linear search; nullptr for a number that is not in the table. The pointer stays valid because
// the table is static and constant.
const TStreamIdentifierEntry* EntryByNumber(int number) {
  for (const auto& e : StreamIdentifierTable())
    if (e.Number == number) return &e;
  return nullptr;
}

// Last-read versions of one thread's readings.
struct LastRead {
  // Stream number to (high, low) version. Being thread-local, a load in one thread does not change
  // the versions another thread sees.
  std::map<int, std::pair<uint8_t, uint8_t>> lv;
};
thread_local LastRead tlLastRead;

// Text mode for the next reader that TStavixStream::Get creates. 3 is the resting value and means
// UTF-16 strings with a 32-bit byte count.
thread_local uint8_t tlPendingTextMode = 3;

}  // namespace

TSTMIdf StreamIdentifier(int number) {
  TSTMIdf r;
  const auto* e = EntryByNumber(number);
  // An unknown number gives a default-constructed identifier, not an error.
  if (!e) return r;
  r.STM_ID = e->Id;
  r.STM_SVHi = e->VHi;
  r.STM_SVLo = e->VLo;
  auto it = tlLastRead.lv.find(number);
  // Until this thread has recorded a version, the last-read fields equal the supported ones. For
  // number 24 they are 6.0, and after SetLastReadVersion(24, 4, 0) they are 4.0 while the
  // supported version stays 6.0.
  r.STM_LVHi = it == tlLastRead.lv.end() ? e->VHi : it->second.first;
  r.STM_LVLo = it == tlLastRead.lv.end() ? e->VLo : it->second.second;
  return r;
}

TSTMIdf StreamIdentifierOfClass(StringView className) {
  // Built once, on the first call. Row 0 and rows without a class name are left out, and emplace
  // keeps the first row if a class name occurs twice. Only the number is cached, so the last-read
  // version is looked up fresh on each call.
  static const std::unordered_map<String, int> byClass = [] {
    std::unordered_map<String, int> m;
    for (const auto& e : StreamIdentifierTable())
      if (e.Number != 0 && e.ClassName[0]) m.emplace(e.ClassName, e.Number);
    return m;
  }();
  auto it = byClass.find(String(className));
  return it == byClass.end() ? TSTMIdf() : StreamIdentifier(it->second);
}

void SetLastReadVersion(int number, uint8_t hi, uint8_t lo) { tlLastRead.lv[number] = {hi, lo}; }

void ResetLegacyLoadState() {
  // Rows 50 and 51 must stay in the table, since both pointers are used without a null test.
  const auto* e50 = EntryByNumber(50);
  const auto* e51 = EntryByNumber(51);
  SetLastReadVersion(50, e50->VHi, e50->VLo);
  SetLastReadVersion(51, e51->VHi, e51->VLo);
  // 52, 53 and 54 take the version of row 51, not of their own rows. Records for other numbers are
  // left as they are.
  for (int n : {52, 53, 54}) SetLastReadVersion(n, e51->VHi, e51->VLo);
}

TextModeScope::TextModeScope(uint8_t mode) : previous_(tlPendingTextMode) { tlPendingTextMode = mode; }
TextModeScope::~TextModeScope() { tlPendingTextMode = 3; (void)previous_; }
uint8_t TakePendingTextMode() {
  // Taking the mode also resets it, so it applies to one reader only and later ones start again at
  // 3. PendingTextMode looks without resetting.
  uint8_t m = tlPendingTextMode;
  tlPendingTextMode = 3;
  return m;
}
uint8_t PendingTextMode() { return tlPendingTextMode; }

// ---------------------------------------------------------------- load context

namespace {
thread_local TLegacyLoadContext* tlActiveContext = nullptr;

// Makes the lookup of data types case-insensitive for a to z only; other letters, such as umlauts,
// are compared as they are. Insert and lookup must both go through this key.
String DataTypeKey(StringView d) {
  String k(d);
  for (auto& c : k)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return k;
}
}  // namespace

TSTMVersion TLegacyLoadContext::LoadedVersion(int number) const {
  // A version set in this context wins; otherwise the thread's last-read version is used, and
  // failing that the supported one from the table.
  auto it = versions_.find(number);
  if (it != versions_.end()) return it->second;
  const TSTMIdf idf = StreamIdentifier(number);
  return {idf.STM_LVHi, idf.STM_LVLo};
}

void TLegacyLoadContext::SetLoadedVersion(int number, uint8_t hi, uint8_t lo) { versions_[number] = {hi, lo}; }

bool TLegacyLoadContext::AddCyrillicDataType(StringView descriptor) {
  // Without a set in the context nothing is recorded. True means the descriptor was newly added; a
  // repeat, in whatever ASCII case, returns false.
  if (!cyrillic_) return false;
  return cyrillic_->insert(DataTypeKey(descriptor)).second;
}

bool TLegacyLoadContext::IsCyrillicDataType(StringView descriptor) const {
  return cyrillic_ && cyrillic_->count(DataTypeKey(descriptor)) != 0;
}

// Starts a load with a fresh context, whatever was active before. Scopes must end in reverse order
// of their creation, because each destructor puts back the context it found.
LegacyLoadScope::LegacyLoadScope()
    : own_(std::make_unique<TLegacyLoadContext>()), ctx_(own_.get()), previous_(tlActiveContext) {
  tlActiveContext = ctx_;
}

// Joins a context owned by the caller, which must outlive the scope. Its depth, record count and
// versions carry on from earlier use.
LegacyLoadScope::LegacyLoadScope(TLegacyLoadContext& shared) : ctx_(&shared), previous_(tlActiveContext) {
  tlActiveContext = ctx_;
}

LegacyLoadScope::~LegacyLoadScope() { tlActiveContext = previous_; }

TLegacyLoadContext* ActiveLegacyLoadContext() { return tlActiveContext; }

bool IsCyrillicAnsiString(std::string_view s) {
  if (s.empty()) return false;
  // The prefix decides at once, even if no byte of the text is above 191.
  if (s.substr(0, 5) == "(RDC)") return true;
  size_t above = 0;
  for (char c : s)
    if (uint8_t(c) > 191) ++above;
  // A strict majority is needed: of 6 bytes, 4 above 191 give 4 > 2 and true, while 3 give 3 > 3
  // and false.
  return above > s.size() - above;
}

String ConvertAnsiString(std::string_view s, uint8_t textMode) {
  // Mode 1 is Cyrillic for every string, mode 2 decides string by string, and other values decode
  // as ANSI.
  if (textMode == 1 || (textMode == 2 && IsCyrillicAnsiString(s))) return DecodeCodePage(s, TCodePage::Cyrillic);
  return DecodeCodePage(s, TCodePage::Ansi);
}

// ---------------------------------------------------------------- legacy stream classes

namespace {
struct StreamClassEntry {
  String Name;
  uint16_t TypeId;
  TSObjectFactory Factory;
};
// Filled at start-up, read by every load afterwards.
std::shared_mutex gStreamClassMutex;
// Takes no lock itself, so callers must hold gStreamClassMutex. As a local static the map exists
// on first use, even for registrations made during static initialisation.
std::unordered_map<uint16_t, StreamClassEntry>& StreamClasses() {
  static std::unordered_map<uint16_t, StreamClassEntry> v;
  return v;
}
// The factory of a type id; nullptr when none is registered.
TSObjectFactory FindStreamClass(uint16_t typeId) {
  std::shared_lock<std::shared_mutex> lock(gStreamClassMutex);
  auto it = StreamClasses().find(typeId);
  return it == StreamClasses().end() ? nullptr : it->second.Factory;
}
// "added" lists the known routines, "run" those already executed; m guards both lists.
struct LegacyRoutines {
  std::mutex m;
  std::vector<void (*)()> added;
  std::vector<void (*)()> run;
};
LegacyRoutines& Routines() {
  static LegacyRoutines r;
  return r;
}
}  // namespace

void RegisterStreamClass(const String& className, uint16_t typeId, TSObjectFactory factory) {
  std::unique_lock<std::shared_mutex> lock(gStreamClassMutex);
  // A type id can be registered once; a second attempt throws, even with the same class. Test and
  // insert share one exclusive lock, so two threads cannot both pass the test.
  if (StreamClasses().count(typeId)) throw EStavixError::CreateResFmt(3209, {className});
  StreamClasses().emplace(typeId, StreamClassEntry{className, typeId, factory});
}

bool StreamClassRegistered(uint16_t typeId) {
  std::shared_lock<std::shared_mutex> lock(gStreamClassMutex);
  return StreamClasses().count(typeId) != 0;
}

String StreamClassName(uint16_t typeId) {
  std::shared_lock<std::shared_mutex> lock(gStreamClassMutex);
  auto it = StreamClasses().find(typeId);
  return it == StreamClasses().end() ? String() : it->second.Name;
}

size_t StreamClassCount() {
  std::shared_lock<std::shared_mutex> lock(gStreamClassMutex);
  return StreamClasses().size();
}

void ClearStreamClassRegistry() {
  {
    // This lock ends before the routine lock is taken. RegisterLegacyStreamClasses takes the two
    // in the opposite order, so holding both here could deadlock.
    std::unique_lock<std::shared_mutex> lock(gStreamClassMutex);
    StreamClasses().clear();
  }
  std::lock_guard<std::mutex> lock(Routines().m);
  // Forgetting what has run lets the next RegisterLegacyStreamClasses refill the empty registry;
  // the added routines themselves are kept.
  Routines().run.clear();
}

void AddLegacyStreamClassRegistration(void (*routine)()) {
  std::lock_guard<std::mutex> lock(Routines().m);
  auto& a = Routines().added;
  if (std::find(a.begin(), a.end(), routine) == a.end()) a.push_back(routine);
}

void RegisterLegacyStreamClasses() {
  // Each routine added runs once, in the order added; a later call runs the
  // routines added since.
  std::lock_guard<std::mutex> lock(Routines().m);
  auto& r = Routines();
  for (auto* routine : r.added) {
    if (std::find(r.run.begin(), r.run.end(), routine) != r.run.end()) continue;
    // Runs with the routine mutex held, so a routine must not call
    // AddLegacyStreamClassRegistration or this function. If it throws, it is not marked as run and
    // is tried again on the next call.
    routine();
    r.run.push_back(routine);
  }
}

// ---------------------------------------------------------------- writer

TSWriter::TSWriter(TStream& s) : s_(s) {}
TSWriter::~TSWriter() {
  // A destructor must not throw, so an error of this last write is dropped; only an earlier flush
  // can report one.
  try {
    FlushBuffer();
  } catch (...) {
  }
}

void TSWriter::FlushBuffer() {
  if (fill_) {
    s_.Write(buf_, fill_);
    // Reset only after the write succeeded, so the bytes stay in the buffer if Write throws.
    fill_ = 0;
  }
}

void TSWriter::WriteSlow(const void* p, size_t n) {
  // Buffered bytes go out first, or the new data would overtake them in the stream. Blocks of at
  // least kBuf bytes then bypass the buffer; smaller ones start it afresh.
  FlushBuffer();
  if (n >= kBuf) {
    s_.Write(p, n);
  } else {
    std::memcpy(buf_, p, n);
    fill_ = n;
  }
}

void TSWriter::WriteString(StringView s) {
  // The prefix counts bytes, not characters: three characters give 6. This is the form ReadString
  // and ReadMemo expect in text mode 3.
  WriteU32(uint32_t(s.size() * 2));
  if constexpr (std::endian::native == std::endian::little) {
    // On a little-endian machine the characters already lie in file order and go out in one block;
    // otherwise each is written low byte first.
    Write(s.data(), s.size() * 2);
  } else {
    for (char16_t c : s) WriteU16(c);
  }
}

void TSWriter::WriteSTM_ID(StringView s) {
  WriteU16(uint16_t(s.size()));
  // Keeps only the low byte of each character, which suffices for the ASCII identifiers of the
  // table. Unlike WriteString, the prefix is a 16-bit character count.
  for (char16_t c : s) WriteByte(uint8_t(c));
}

// ---------------------------------------------------------------- reader

TSReader::TSReader(TStream& s, uint8_t textMode) : s_(s), textMode_(textMode) {}

TSReader::~TSReader() {
  // The reader fetches ahead, so unread bytes are handed back: with 100 fetched and 30 used, the
  // stream moves back by 70. Whoever uses the stream next continues right behind the last value
  // read. Until then the stream's own position is ahead of the reader's.
  if (len_ > pos_) s_.SetPosition(s_.Position() - (len_ - pos_));
}

void TSReader::Fill() {
  // Overwrites the buffer, so it may run only when all its bytes are used. A len_ of 0 afterwards
  // means end of stream.
  pos_ = 0;
  len_ = s_.Read(buf_, kBuf);
}

void TSReader::Read(void* p, size_t n) {
  auto* out = static_cast<uint8_t*>(p);
  // A request may span several buffer fills. At the end of the stream it throws, and part of the
  // target may then already be filled.
  while (n > 0) {
    if (pos_ == len_) {
      Fill();
      if (len_ == 0) throw EReadError();
    }
    size_t k = std::min(n, len_ - pos_);
    std::memcpy(out, buf_ + pos_, k);
    pos_ += k;
    out += k;
    n -= k;
  }
}

// Counts buffered bytes as well as those still in the stream. The string readers compare lengths
// with it before they allocate, so a damaged length throws EReadError instead of requesting a huge
// block.
uint64_t TSReader::Remaining() const { return (len_ - pos_) + s_.Remaining(); }

uint8_t TSReader::ReadByte() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t TSReader::ReadU16() {
  uint8_t b[2];
  Read(b, 2);
  // Assembled from bytes, so the result does not depend on the machine's byte order: 0x34 0x12
  // gives 0x1234.
  return uint16_t(b[0] | (b[1] << 8));
}

uint32_t TSReader::ReadU32() {
  uint8_t b[4];
  Read(b, 4);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

double TSReader::ReadDouble() {
  uint8_t b[8];
  Read(b, 8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
  double d;
  // Copies the bit pattern into the double; a cast would convert the integer's value instead.
  std::memcpy(&d, &u, 8);
  return d;
}

String TSReader::ReadShortString(size_t maxLen) {
  // The field always takes maxLen + 1 bytes, however short its text is, so the whole field is read
  // to stay aligned with what follows.
  std::string raw(maxLen + 1, '\0');
  Read(raw.data(), raw.size());
  // The first byte is the length, capped at the field size: a length of 200 in a field of 10 gives
  // 10 characters.
  size_t n = std::min<size_t>(uint8_t(raw[0]), maxLen);
  return DecodeCodePage(std::string_view(raw).substr(1, n), TCodePage::Ansi);
}

String TSReader::ReadCharField(size_t width) {
  std::string raw(width, '\0');
  Read(raw.data(), width);
  // Text ends at the first zero byte or fills the whole width; all width bytes are consumed either
  // way.
  auto z = raw.find('\0');
  if (z != std::string::npos) raw.resize(z);
  return DecodeCodePage(raw, TCodePage::Ansi);
}

TLegacyLoadContext& TSReader::Context() {
  // Chosen on first use and then kept: the thread's active context if there is one, otherwise one
  // owned by this reader. A scope opened later does not change the choice.
  if (ctx_) return *ctx_;
  if ((ctx_ = ActiveLegacyLoadContext())) return *ctx_;
  ownCtx_ = std::make_unique<TLegacyLoadContext>();
  ctx_ = ownCtx_.get();
  return *ctx_;
}

std::string TSReader::ReadIdText() { return ReadAnsiString(); }

// Returns the raw bytes behind a 16-bit count, without decoding them. ReadAnsiMemo does the same
// with a 32-bit count.
std::string TSReader::ReadAnsiString() {
  uint16_t n = ReadU16();
  if (n > Remaining()) throw EReadError();
  std::string s(n, '\0');
  Read(s.data(), n);
  return s;
}

std::string TSReader::ReadAnsiMemo() {
  uint32_t n = ReadU32();
  if (n > Remaining()) throw EReadError();
  std::string s(n, '\0');
  Read(s.data(), n);
  return s;
}

static String ReadUtf16(TSReader& r, uint32_t byteCount) {
  if (byteCount > r.Remaining()) throw EReadError();
  std::string raw(byteCount, '\0');
  r.Read(raw.data(), byteCount);
  // An odd byte count is read in full but its last byte is dropped: 5 bytes give 2 characters.
  String s(byteCount / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
  return s;
}

String TSReader::ReadString() {
  // In mode 3 the count is 32 bits and in bytes; in the older modes it is 16 bits and the bytes go
  // through ConvertAnsiString. A wrong mode therefore misreads the lengths too, and everything
  // after them.
  if (textMode_ == 3) return ReadUtf16(*this, ReadU32());
  const uint16_t n = ReadU16();
  if (n == 0) return String();
  if (n > Remaining()) throw EReadError();
  std::string s(n, '\0');
  Read(s.data(), s.size());
  return ConvertAnsiString(s, textMode_);
}

String TSReader::ReadMemo() {
  // In mode 3 a memo is stored like a string; only in the older modes does it differ, by its
  // 32-bit count.
  if (textMode_ == 3) return ReadUtf16(*this, ReadU32());
  const uint32_t n = ReadU32();
  if (n == 0) return String();
  if (n > Remaining()) throw EReadError();
  std::string s(size_t(n), '\0');
  Read(s.data(), s.size());
  return ConvertAnsiString(s, textMode_);
}

std::vector<String> TSReader::ReadStrColl() {
  uint16_t id = ReadU16();
  if (id != 69) throw EStavixError::CreateResFmt(3208, {IntToStr(id)});
  uint32_t n = ReadU32();
  // Each string needs at least a 2-byte length, so 100 remaining bytes cannot hold more than 50
  // strings. The test bounds the reserve below.
  if (n > Remaining() / 2) throw EReadError();
  std::vector<String> v;
  v.reserve(n);
  for (uint32_t i = 0; i < n; ++i) v.push_back(ReadString());
  // This collection ends with one more byte, which must be consumed or the next value starts one
  // byte early. The type 70 collection in ReadUSStrColl has none.
  ReadByte();
  return v;
}

std::vector<String> TSReader::ReadUSStrColl() {
  uint16_t id = ReadU16();
  if (id != 70) throw EStavixError::CreateResFmt(3208, {IntToStr(id)});
  uint32_t n = ReadU32();
  if (n > Remaining() / 2) throw EReadError();
  std::vector<String> v;
  v.reserve(n);
  for (uint32_t i = 0; i < n; ++i) v.push_back(ReadString());
  return v;
}

TPoint16 TSReader::Point16Read() {
  // The values are stored as signed 16-bit numbers and widened, so negative coordinates keep their
  // sign.
  int32_t x = ReadI16();
  int32_t y = ReadI16();
  return {x, y};
}

TRect32 TSReader::Rect16Read() {
  TRect32 r;
  r.Left = ReadI16();
  r.Top = ReadI16();
  r.Right = ReadI16();
  r.Bottom = ReadI16();
  return r;
}

TRect32 TSReader::Rect32Read() {
  TRect32 r;
  r.Left = ReadI32();
  r.Top = ReadI32();
  r.Right = ReadI32();
  r.Bottom = ReadI32();
  return r;
}

double Real48ToDouble(const uint8_t b[6]) {
  // An exponent byte of 0 means zero, whatever the other bytes hold. It also keeps 0 away from the
  // logarithm below.
  if (b[0] == 0) return 0.0;
  uint64_t mant = 0;
  for (int i = 5; i >= 1; --i) mant = (mant << 8) | b[i];
  // Bytes 1 to 5 form 40 bits: the top one is the sign, the other 39 the fraction behind an
  // implied leading 1. Exponent byte 0x82 with 0x40 in the last byte gives 1.5 * 2^(130 - 129) =
  // 3.0.
  bool neg = (mant >> 39) & 1;
  mant &= (uint64_t(1) << 39) - 1;
  double v = std::ldexp(1.0 + double(mant) / double(uint64_t(1) << 39), int(b[0]) - 129);
  if (neg) v = -v;
  // Rounded once, through fixed notation, at 11 significant digits or at 8
  // decimals, whichever comes first. Rounding twice (to 11 digits, then to 8
  // decimals) would move a value such as 1.2345678949514 up to 1.23456790.
  const double a = std::fabs(v);
  // log10 can land just beside a whole number near powers of ten, so the next lines correct the
  // exponent by one where needed.
  int exp10 = int(std::floor(std::log10(a)));
  if (std::pow(10.0, exp10) > a) --exp10;
  else if (std::pow(10.0, exp10 + 1) <= a) ++exp10;
  // 1234.5 has exponent 3 and gets 7 decimals, 11 digits in all; 0.5 has exponent -1 and is held
  // to 8. From exponent 11 on the number turns negative and the %e form keeps 11 digits.
  const int decimals = std::min(8, 10 - exp10);
  char buf[512];
  if (decimals < 0)
    std::snprintf(buf, sizeof buf, "%.10e", v);  // more than 11 integer digits
  else
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return std::strtod(buf, nullptr);
}

long double Extended80ToLongDouble(const uint8_t b[10]) {
  // The 64-bit mantissa includes its leading 1 explicitly, unlike a double. Sign and 15-bit
  // exponent are in the last two bytes.
  uint64_t mant = 0;
  for (int i = 7; i >= 0; --i) mant = (mant << 8) | b[i];
  const bool neg = (b[9] & 0x80) != 0;
  const int exp = ((b[9] & 0x7F) << 8) | b[8];
  long double v;
  if (exp == 0x7FFF) {
    // The shift drops the explicit leading bit, so an empty fraction means infinity and a set one
    // NaN.
    v = (mant << 1) == 0 ? std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::quiet_NaN();
  } else if (exp == 0) {
    v = std::ldexp(static_cast<long double>(mant), 1 - 16383 - 63);  // zero or denormal
  } else {
    // 16383 is the exponent bias, and 63 is subtracted because the mantissa is taken as a whole
    // number. For 1.0 it is 2^63 with exponent 16383, giving 2^63 * 2^-63.
    v = std::ldexp(static_cast<long double>(mant), exp - 16383 - 63);
  }
  return neg ? -v : v;
}

long double TSReader::ReadExtended() {
  uint8_t b[10];
  Read(b, 10);
  return Extended80ToLongDouble(b);
}

double TSReader::ReadReal() {
  uint8_t b[6];
  Read(b, 6);
  return Real48ToDouble(b);
}

std::unique_ptr<TSObject> TSReader::Get() {
  uint16_t id = ReadU16();
  // Type id 0 stores an absent object, so callers must expect nullptr; an id without a factory
  // throws.
  if (id == 0) return nullptr;
  const TSObjectFactory factory = FindStreamClass(id);
  if (!factory) throw EStavixError::CreateResFmt(3208, {IntToStr(id)});
  TLegacyLoadContext& ctx = Context();
  // The outermost record installs the load context for readers of nested
  // streams; depth and record count are capped per load.
  struct Install {
    TLegacyLoadContext* previous;
    bool installed;
    // Only a call that finds no active context installs one and later removes it. Nested calls
    // leave it alone, so the outermost Get decides how long it stays active.
    Install(TLegacyLoadContext& c) : previous(ActiveLegacyLoadContext()), installed(previous == nullptr) {
      if (installed) tlActiveContext = &c;
    }
    ~Install() {
      if (installed) tlActiveContext = previous;
    }
  } install(ctx);
  // Tested before either counter is raised. Depth falls again when a record ends, but Records only
  // grows here, so a context shared by several loads counts them all together.
  if (ctx.Depth >= TLegacyLoadContext::kMaxDepth || ctx.Records >= TLegacyLoadContext::kMaxRecords)
    throw EStavixError::CreateRes(1631);
  ++ctx.Records;
  struct Level {
    TLegacyLoadContext& c;
    explicit Level(TLegacyLoadContext& x) : c(x) { ++c.Depth; }
    // Runs on exceptions too, so a failed record does not leave the depth of a shared context too
    // high.
    ~Level() { --c.Depth; }
  } level(ctx);
  std::unique_ptr<TSObject> o = factory();
  try {
    // Load reads from this same reader and may call Get for its children, which is how a tree of
    // objects is rebuilt.
    o->Load(*this);
  } catch (const std::exception& ex) {
    // The half-loaded object is destroyed before the error goes on. Each enclosing Get catches it
    // again and passes it through ReRaiseAddMessage in turn.
    o.reset();
    ReRaiseAddMessage(ex, 1631);
  }
  return o;
}

// ---------------------------------------------------------------- TStavixStream

TSTMVersion ReadStreamHeader(TStream& s, const TSTMIdf& idf) {
  uint8_t b[4];
  if (s.Read(b, 4) != 4) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
  // The length sits in bytes 2 and 3; the first two bytes are consumed but not compared.
  const uint16_t n = uint16_t(b[2] | (b[3] << 8));
  // The length must match exactly, and the identifier plus two version bytes must still be there,
  // before anything is allocated.
  if (n != idf.STM_ID.size() || s.Remaining() < uint64_t(n) + 2) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
  std::string id(n, '\0');
  s.ReadBuffer(id.data(), n);
  for (size_t i = 0; i < n; ++i)
    if (char16_t(uint8_t(id[i])) != idf.STM_ID[i]) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
  uint8_t v[2];
  s.ReadBuffer(v, 2);
  // The high part is compared first, then the low: with 2.2 supported, 2.3 and 3.0 are refused
  // while 1.9 and 2.2 pass. On success the stream stands right behind the header.
  if (v[0] > idf.STM_SVHi || (v[0] == idf.STM_SVHi && v[1] > idf.STM_SVLo))
    throw EStavixError::CreateResFmt(1627, {int(idf.STM_SVHi), int(idf.STM_SVLo)});
  return {v[0], v[1]};
}

TSTMVersion TStavixStream::CheckStream(const TSTMIdf& idf) {
  struct Rewind {
    TStavixStream* s;
    // The position returns to 0 on every way out, including a throw, so the caller can read the
    // header again.
    ~Rewind() { s->SetPosition(0); }
  } rewind{this};
  const size_t n = idf.STM_ID.size();
  // 6 is the four bytes before the identifier plus the two version bytes after it. For an
  // identifier of 8 characters the version is at offsets 12 and 13.
  if (Size() < n + 6) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
  SetPosition(0);
  const uint8_t* m = Memory();
  for (size_t i = 0; i < n; ++i)
    if (char16_t(m[4 + i]) != idf.STM_ID[i]) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
  uint8_t h = m[4 + n], l = m[5 + n];
  if (idf.STM_SVHi < h || (h == idf.STM_SVHi && idf.STM_SVLo < l))
    throw EStavixError::CreateResFmt(1627, {int(idf.STM_SVHi), int(idf.STM_SVLo)});
  return {h, l};
}

bool TStavixStream::HasCorrectHeader(const TSTMIdf& idf) {
  const size_t n = idf.STM_ID.size();
  // The stream is left at position 0 whatever the result. The version is not looked at, so a
  // stream that passes here can still be refused by CheckStream.
  SetPosition(0);
  if (Size() < n + 6) return false;
  const uint8_t* m = Memory();
  for (size_t i = 0; i < n; ++i)
    if (char16_t(m[4 + i]) != idf.STM_ID[i]) return false;
  return true;
}

std::unique_ptr<TSObject> TStavixStream::Get() {
  // Uses up the pending text mode, so a mode set beforehand covers this one object. When the
  // reader goes out of scope it returns its read-ahead, leaving the stream right behind the
  // object.
  TSReader r(*this, TakePendingTextMode());
  return r.Get();
}

void TStavixStream::WriteSingleAnsiString(StringView s) {
  // Neither a length nor a terminator is written. ReadSingleAnsiString accordingly takes the whole
  // content as one string, regardless of the position.
  std::string a = EncodeCodePage(s, TCodePage::Ansi);
  Write(a.data(), a.size());
}

String TStavixStream::ReadSingleAnsiString() {
  return DecodeCodePage(std::string_view(reinterpret_cast<const char*>(Memory()), size_t(Size())), TCodePage::Ansi);
}

void TStavixStream::CopyToClipboardFormat(const String& format, bool singleClipboardCopy) {
  auto& cb = platform::Clipboard::Instance();
  // With false the clipboard is neither opened nor closed here, so the caller has to do both
  // around the call.
  if (singleClipboardCopy) cb.Open();
  cb.SetData(format, std::vector<uint8_t>(Data().begin(), Data().end()));
  if (singleClipboardCopy) cb.Close();
}

void TStavixStream::PasteFromClipboardFormat(const String& format) {
  auto& cb = platform::Clipboard::Instance();
  // Without the format the stream keeps its content and position. Once past this test the old
  // content is gone, and the stream stays empty if GetData fails.
  if (!cb.HasFormat(format)) return;
  Clear();
  cb.Open();
  std::vector<uint8_t> b;
  if (cb.GetData(format, b)) Data().assign(b.begin(), b.end());
  cb.Close();
  SetPosition(0);
}

}  // namespace stavix
