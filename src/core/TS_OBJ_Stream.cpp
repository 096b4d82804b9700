// Writing and reading persistent objects in the binary object stream, and
// the file and settings-store entry points.
#include <bit>
#include <cstdio>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/EXT_REG.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
#include "core/TS_StavixLoaded.h"

namespace stavix {

// Converts an object tree to and from a binary record, optionally preceded by a header, and wraps
// this for files and the settings store. GetStmIdf governs both directions: a non-empty identifier
// makes saving write a header and loading expect one, so the two must agree for a class. Loading
// parses the bytes into a TS_StavixLoaded tree, and RebuildFromLoaded exposes that tree through
// loaded_ while the properties are rebuilt from it. The abstract loaders assign from the parsed
// tree instead. Generic objects remember the header they read and return it when saved.
TSTMIdf TS_Stavix::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  return StreamIdentifierOfClass(ClassName());
}

static uint16_t ClassIdForWriting(const TS_Stavix& o) {
  const TS_ClassInfo& cls = o.ClassInfo();
  // An object read with a class id the registry lacks (0 included) keeps the
  // id it was read with, so that writing it back loses nothing.
  if (cls.RegisteredId || cls.Parent == &TS_StavixGeneric::StaticClassInfo()) return cls.RegisteredId;
  // Reached when the class info carries no id and its parent is not the generic class; the id is
  // then found by class name.
  return GetStavixClassGUID(o.ClassName());
}

void TS_Stavix::WriteItem(TSWriter& w) {
  BeforeTSStore();
  // A destructor runs AfterTSStore, so the hook follows BeforeTSStore even when a write throws.
  struct After {
    TS_Stavix* o;
    ~After() { o->AfterTSStore(); }
  } after{this};
  uint8_t head[8];
  uint16_t id = ClassIdForWriting(*this);
  // The count is taken after BeforeTSStore, which may still change the items. It must equal the
  // number of records written below, as it stands in the head before them. Numbers go low byte
  // first: three items give 03 00 00 00.
  uint32_t n = uint32_t(items_.size());
  head[0] = kTagObject;
  head[1] = FIdent;
  head[2] = uint8_t(id);
  head[3] = uint8_t(id >> 8);
  for (int i = 0; i < 4; ++i) head[4 + i] = uint8_t(n >> (8 * i));
  w.Write(head, 8);
  for (TS_Object* item : items_) item->WriteItem(w);
}

static void WriteHeader(TSWriter& w, int16_t oldId, const TSTMIdf& idf) {
  w.WriteU16(uint16_t(oldId));
  w.WriteSTM_ID(idf.STM_ID);
  w.WriteByte(idf.STM_SVHi);
  w.WriteByte(idf.STM_SVLo);
}

// Bytes the record of an item takes; a hint to size a memory stream once.
static size_t RecordSize(const TS_Object* item) {
  switch (item->Tag()) {
    case kTagObject: {
      size_t n = 8;
      for (const TS_Object* o : static_cast<const TS_Stavix*>(item)->Items()) n += RecordSize(o);
      return n;
    }
    // Text takes two bytes per character after six leading bytes, so "abc" counts as 12.
    case kTagString: return 6 + 2 * static_cast<const TS_PropertyString*>(item)->Value.size();
    case kTagMemo: return 6 + 2 * static_cast<const TS_PropertyMemo*>(item)->Value.size();
    case kTagStream: {
      const auto& d = static_cast<const TS_PropertyStream*>(item)->FData;
      return 6 + (d ? size_t(d->Size()) : 0);
    }
    case kTagByte: return 3;
    case kTagInt16: case kTagWord16: return 4;
    case kTagInt32: case kTagWord32: return 6;
    default: return 10;
  }
}

void TS_Stavix::SaveStavixClassToStream(TStream& s) {
  // Writing starts at the current position, so that is added to the estimate, with 64 bytes to
  // spare for the header. The estimate precedes BeforeTSStore and need not be exact, because
  // reserve changes only capacity.
  if (auto* ms = dynamic_cast<TMemoryStream*>(&s)) ms->Data().reserve(size_t(ms->Position()) + RecordSize(this) + 64);
  TSWriter w(s);
  int16_t oldId = 0;
  TSTMIdf idf = GetStmIdf(oldId);
  if (!idf.Empty()) WriteHeader(w, oldId, idf);
  WriteItem(w);
  // The writer buffers its output, so the stream is complete only after this call.
  w.FlushBuffer();
}

// Skips the header: unsigned 16-bit, text with unsigned 16-bit length, two bytes.
static void SkipHeader(TStream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  uint16_t n = uint16_t(b[2] | (b[3] << 8));
  // The length is checked before the position moves, so a truncated header raises a read error
  // here. A text of 10 bytes needs 12 more and puts the record 16 bytes after the header's start.
  if (s.Remaining() < uint64_t(n) + 2) throw EReadError();
  s.SetPosition(s.Position() + n + 2);
}

void TS_Stavix::RebuildFromLoaded(TS_StavixLoaded& stored) {
  // The stored tree belongs to the caller and is valid only for this call, so the pointer is
  // cleared on both the normal and the failing path.
  loaded_ = &stored;
  try {
    RebuildProperties();
  } catch (...) {
    loaded_ = nullptr;
    throw;
  }
  loaded_ = nullptr;
}

void TS_Stavix::RebuildProperties() {
  // Loading appends to items_, so the old items must go first or a second load would add to them.
  // With no stored tree, the same steps build an object with its defaults.
  FreeAll();
  if (loaded_) items_.reserve(loaded_->EntryCount());
  InitProperties();
  SetDefaults();
  InitHelpClassID();
}

void TS_Stavix::LoadStavixClassFromStream(TStream& s) {
  const uint8_t mode = TakePendingTextMode();
  int16_t oldId;
  // The header is only stepped over here, not compared; LoadStavixClassFromFile does the
  // comparison through CheckStream when asked to.
  if (!GetStmIdf(oldId).Empty()) SkipHeader(s);
  TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
}

void TS_Stavix::SaveStavixClassToFile(const std::string& fileName) {
  TStavixStream s;
  // The object is saved in memory first, so a failure while saving leaves the existing file
  // untouched. The file name is recorded only once the write has succeeded.
  SaveStavixClassToStream(s);
  WriteFileAtomic(fileName, s.Data());
  SetClassFileName(FromUtf8(fileName));
}

static bool IsHeaderError(const std::exception& e) {
  auto* se = dynamic_cast<const EStavixError*>(&e);
  return se && (se->SDError() == 1627 || se->SDError() == 1633);
}

void TS_Stavix::LoadStavixClassFromFile(const std::string& fileName, bool checkHeader) {
  SetClassFileName(FromUtf8(fileName));
  const String name = FromUtf8(fileName);
  try {
    // Thrown inside the outer try, so a missing file is also reported with the 1686 message naming
    // the file.
    if (!std::filesystem::is_regular_file(fileName)) throw EStavixError::CreateResFmt(3692, {name});
    TStavixStream s;
    s.LoadFromFile(fileName);
    int16_t oldId;
    TSTMIdf idf = GetStmIdf(oldId);
    if (checkHeader && !idf.Empty()) {
      try {
        s.CheckStream(idf);
      } catch (const std::exception& e) {
        ReRaiseWithMessage(e, 2, 1629, -1, {name});
      }
    }
    try {
      LoadStavixClassFromStream(s);
    } catch (const std::exception& e) {
      if (IsHeaderError(e)) throw;
      ReRaiseAddMessage(e, 1631);
    }
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1686, -1, {name});
  }
}

void TS_Stavix::LoadAbstractStavixClassFromStream(TStream& s, uint16_t streamClassId, uint8_t minVHi, uint8_t minVLo) {
  const uint8_t mode = TakePendingTextMode();
  try {
    // An id of 0 means that the stream has no header and starts with the record itself.
    if (streamClassId != 0) {
      uint8_t b[4];
      s.ReadBuffer(b, 4);
      if (uint16_t(b[0] | (b[1] << 8)) != streamClassId) throw EStavixError::CreateRes(1631);
      uint16_t n = uint16_t(b[2] | (b[3] << 8));
      if (s.Remaining() < uint64_t(n) + 2) throw EReadError();
      // Stops at the two version bytes, which are read next, although the check above has already
      // counted them.
      s.SetPosition(s.Position() + n);
      uint8_t v[2];
      s.ReadBuffer(v, 2);
      // The stored version must reach the minimum as a pair (major, minor):
      // a newer major version with a lower minor one (2.0 against 1.5) is a
      // newer file and is read, not refused.
      if (v[0] < minVHi || (v[0] == minVHi && v[1] < minVLo)) throw EStavixError::CreateRes(1631);
    }
    TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) {
      stored.Materialize();
      AssignClass(&stored);
    });
  } catch (const EReadError&) {
    // A stream that ends too early is reported with the same error as a wrong id or too low a
    // version; other exceptions pass unchanged.
    throw EStavixError::CreateRes(1631);
  }
}

void TS_Stavix::LoadAbstractStavixClassFromFile(const std::string& fileName, uint16_t streamClassId, uint8_t minVHi,
                                                 uint8_t minVLo) {
  const String name = FromUtf8(fileName);
  try {
    if (!std::filesystem::is_regular_file(fileName)) throw EStavixError::CreateResFmt(3692, {name});
    TStavixStream s;
    s.LoadFromFile(fileName);
    try {
      LoadAbstractStavixClassFromStream(s, streamClassId, minVHi, minVLo);
    } catch (const std::exception& e) {
      ReRaiseAddMessage(e, 1631);
    }
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1686, -1, {name});
  }
}

void TS_Stavix::SaveStavixClassToStreamRegistry(const String& path, const String& section, const String& ident) {
  TStavixStream s;
  SaveStavixClassToStream(s);
  WriteRegBinary(path, section, ident, s.Data());
}

bool TS_Stavix::LoadStavixClassFromStreamRegistry(const String& path, const String& section, const String& ident) {
  Bytes data;
  // A missing or empty entry returns false, whereas data that cannot be read as an object throws.
  if (ReadRegBinary(path, section, ident, data) <= 0 || data.empty()) return false;
  TStavixStream s(std::move(data));
  LoadStavixClassFromStream(s);
  return true;
}

// ---------------------------------------------------------------- generic classes

TSTMIdf TS_StavixGeneric::GetStmIdf(int16_t& oldStreamClassId) const {
  if (hasHeader_) {
    oldStreamClassId = oldStreamClassId_;
    return storedHeader_;
  }
  return TS_Stavix::GetStmIdf(oldStreamClassId);
}

void TS_StavixGeneric::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A source that is not generic has no stored header to give, so this object keeps its own.
  if (!source || !source->InheritsFrom(TS_StavixGeneric::StaticClassInfo())) return;
  const auto* g = static_cast<const TS_StavixGeneric*>(source);
  hasHeader_ = g->hasHeader_;
  oldStreamClassId_ = g->oldStreamClassId_;
  storedHeader_ = g->storedHeader_;
}

void TS_StavixGeneric::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  hasHeader_ = false;
  // The base version is called explicitly, because the override answers from the stored header.
  // The flag is cleared beforehand and set only once the whole header has been read, so a failed
  // read leaves none marked as present.
  if (!TS_Stavix::GetStmIdf(oldId).Empty()) {
    // Keep the stored header so that writing reproduces it.
    uint8_t b[4];
    s.ReadBuffer(b, 4);
    uint16_t n = uint16_t(b[2] | (b[3] << 8));
    if (s.Remaining() < uint64_t(n) + 2) throw EReadError();
    std::string id(n, '\0');
    s.ReadBuffer(id.data(), n);
    uint8_t v[2];
    s.ReadBuffer(v, 2);
    oldStreamClassId_ = int16_t(b[0] | (b[1] << 8));
    storedHeader_ = TSTMIdf();
    // The cast through uint8_t prevents sign extension where char is signed: byte E9 becomes 00E9,
    // not FFE9.
    for (char c : id) storedHeader_.STM_ID.push_back(char16_t(uint8_t(c)));
    storedHeader_.STM_SVHi = storedHeader_.STM_LVHi = v[0];
    storedHeader_.STM_SVLo = storedHeader_.STM_LVLo = v[1];
    hasHeader_ = true;
  }
  const uint8_t mode = TakePendingTextMode();
  TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
}

}  // namespace stavix
