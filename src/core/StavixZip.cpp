/*
 * Packs files, folders or a memory stream into zip archives with libzip and unpacks them again
 * under size limits. The file and folder functions all end in ZipFiles, which adds entries to a
 * Writer; libzip does the packing when the Writer is closed, and an unclosed Writer discards its
 * work. Reading goes through a TStavixZipArchive, whose entries ReadEntry unpacks piece by piece
 * up to a byte bound. ExtractAll checks the stated sizes of the whole archive first, then unpacks,
 * writes and counts entry by entry. Failures are thrown as exceptions, so the cleanup rests on
 * destructors and on explicit releases before each throw.
 */
#include "core/StavixZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "core/StavixIOUtils.h"

namespace stavix {

namespace {

// Takes over the cleanup of err: the message is copied out first because the text belongs to the
// error object, which is then finished. Callers must not finish it again.
[[noreturn]] void ThrowZip(const std::string& what, zip_error_t* err) {
  std::string msg = what + ": " + (err ? zip_error_strerror(err) : "unknown error");
  if (err) zip_error_fini(err);
  throw EZipException(msg);
}

// The text is read from za, so the archive must still be open here; a Writer further up the stack
// discards it only while the exception unwinds.
[[noreturn]] void ThrowArchive(const std::string& what, zip_t* za) { throw EZipException(what + ": " + zip_strerror(za)); }

// Entries are always deflated: the library's default method would store
// data that deflate does not make smaller.
bool DeflateEntry(zip_t* za, zip_int64_t index) {
  // The last argument, 0, selects the default compression level.
  return zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
}

// Starts the progress report when asked and stops it on every path.
class Progress {
 public:
  Progress(uint8_t options, int64_t steps) : options_(options) {
    if (options_ & zipOpt_Progress) {
      TSDActionOptions o;
      if (options_ & zipOpt_AllowCancel) o.insert(TSDActionOption::sdaOpt_AllowCancel);
      SDAction().Start(uint16_t(5468), int32_t(steps), o);
    }
  }
  ~Progress() {
    if (options_ & zipOpt_Progress) SDAction().Stop();
  }
  void Step(const String& name) {
    if (options_ & zipOpt_Progress) {
      SDAction().ActionTxtInc = ShortenPath(name, 40);
      SDAction().IncProgressPosition();
    }
  }
  // Without zipOpt_AllowCancel the action is not asked at all and the answer is false. The option
  // is tested independently of zipOpt_Progress.
  bool Cancelled() const { return (options_ & zipOpt_AllowCancel) && SDAction().CheckShowHandCancel(true); }

 private:
  uint8_t options_;
};

// An archive being written; discarded unless closed.
struct Writer {
  zip_t* za = nullptr;
  ~Writer() {
    if (za) zip_discard(za);
  }
  void Close() {
    // When zip_close fails, the archive stays open and za stays set, so the destructor still
    // discards it. After success libzip has freed it, and za must be cleared to avoid a second
    // release.
    if (zip_close(za) != 0) ThrowArchive("Cannot write the archive", za);
    za = nullptr;
  }
};

// The bytes of a zip archive without entries (end of central directory only).
const Bytes& EmptyArchive() {
  static const Bytes b = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return b;
}

// Tells whether a name stays below the target folder when appended to it. Both slashes count as
// separators, whatever the platform, and just a whole component of two dots is refused: "a/../b"
// fails while "a..b/c" passes. Empty names fail too, which lets ExtractAll look at the last
// character without a check of its own.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  size_t start = 0;
  // Uses <= so that the component after the last separator is looked at as well; with a trailing
  // slash that component is empty and passes.
  while (start <= name.size()) {
    size_t p = name.find_first_of("/\\", start);
    if (p == std::string::npos) p = name.size();
    if (name.compare(start, p - start, "..") == 0 && p - start == 2) return false;
    start = p + 1;
  }
  return true;
}

// The unpacked entry; false when it holds more than maxBytes. An entry whose
// stated size is beyond the bound is refused before anything is unpacked; one
// that unpacks to more than it states is damaged. Reading stops at the bound
// either way, and the buffer is reserved once for the stated size, so no
// growth ever holds two copies.
bool ReadEntry(zip_t* za, zip_uint64_t index, const zip_stat_t& st, size_t maxBytes, Bytes& data) {
  data.clear();
  // A size of 0xFFFFFFFF counts as not stated, so such an entry is limited by maxBytes alone and
  // its buffer grows as it is read.
  const bool stated = (st.valid & ZIP_STAT_SIZE) && st.size != 0xFFFFFFFFu;
  if (stated && st.size > maxBytes) return false;
  zip_file_t* f = zip_fopen_index(za, index, 0);
  if (!f) ThrowArchive("Cannot read the archive entry", za);
  if (stated) {
    data.reserve(size_t(st.size));
    // From here on the stated size is the bound. It is not above the caller's, so going past it
    // means the entry contradicts its own header, which throws instead of returning false.
    maxBytes = size_t(st.size);
  }
  uint8_t buf[65536];
  for (;;) {
    zip_int64_t n = zip_fread(f, buf, sizeof buf);
    if (n < 0) {
      // The text belongs to the open entry and must be copied before zip_fclose.
      std::string msg = zip_file_strerror(f);
      zip_fclose(f);
      throw EZipException("Cannot read the archive entry: " + msg);
    }
    if (n == 0) break;
    // Compares with the room left instead of adding, so nothing can overflow; data never exceeds
    // maxBytes, so the subtraction cannot go below zero. With a bound of 100 and 80 bytes held, a
    // piece of 21 is refused.
    if (size_t(n) > maxBytes - data.size()) {
      zip_fclose(f);
      data.clear();
      // Clearing alone would keep the reserved memory with the caller.
      data.shrink_to_fit();
      if (stated) throw EZipException("The archive entry holds more than its stated size");
      return false;
    }
    data.insert(data.end(), buf, buf + n);
  }
  zip_fclose(f);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- archive for reading

TStavixZipArchive TStavixZipArchive::OpenFile(const String& fileName) {
  int err = 0;
  // ZIP_CHECKCONS makes libzip apply stricter consistency checks while opening, so an inconsistent
  // archive fails here and not at an entry.
  zip_t* z = zip_open(ToUtf8(fileName).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, err);
    ThrowZip("Cannot open the archive \"" + ToUtf8(fileName) + "\"", &e);
  }
  return TStavixZipArchive(z, nullptr);
}

TStavixZipArchive TStavixZipArchive::OpenBytes(const Bytes& data) {
  // libzip reads from this buffer without owning it (the 0 below), so the archive object carries
  // the copy along. Being on the heap, it keeps its address when the object is moved, and the
  // caller may change data as soon as this returns.
  auto copy = std::make_unique<Bytes>(data);
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(copy->data(), copy->size(), 0, &err);
  if (!src) ThrowZip("Cannot open the archive", &err);
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) {
    // The source passes to the archive only when opening succeeds; on failure it is still ours to
    // free.
    zip_source_free(src);
    ThrowZip("Cannot open the archive", &err);
  }
  zip_error_fini(&err);
  return TStavixZipArchive(z, std::move(copy));
}

TStavixZipArchive::TStavixZipArchive(TStavixZipArchive&& o) noexcept : zip_(o.zip_), data_(std::move(o.data_)) {
  // Leaves the source without a handle, otherwise both destructors would discard the same archive.
  o.zip_ = nullptr;
}

TStavixZipArchive& TStavixZipArchive::operator=(TStavixZipArchive&& o) noexcept {
  if (this != &o) {
    // The old archive goes before its buffer is replaced, since its source still points into that
    // buffer.
    if (zip_) zip_discard(zip_);
    zip_ = o.zip_;
    data_ = std::move(o.data_);
    o.zip_ = nullptr;
  }
  return *this;
}

TStavixZipArchive::~TStavixZipArchive() {
  if (zip_) zip_discard(zip_);
}

int64_t TStavixZipArchive::Count() const { return zip_get_num_entries(zip_, 0); }

String TStavixZipArchive::EntryName(int64_t index) const {
  // libzip answers null for an index out of range, which becomes an empty name.
  const char* n = zip_get_name(zip_, zip_uint64_t(index), 0);
  return n ? FromUtf8(n) : String();
}

// ---------------------------------------------------------------- streams

void ZipToStream(TMemoryStream& stream, const String& entryName) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!out) ThrowZip("Cannot create the archive", &err);
  // Takes a second reference. Opening the archive hands one to libzip, which drops it on close or
  // discard; ours keeps the packed bytes readable afterwards and must be released on every path
  // below.
  zip_source_keep(out);
  Bytes packed;
  {
    Writer w;
    w.za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    if (!w.za) {
      // After a failed open both references are still ours, hence two releases.
      zip_source_free(out);
      zip_source_free(out);
      ThrowZip("Cannot create the archive", &err);
    }
    // Points into the stream's memory without copying it. libzip reads it during Close, so the
    // stream must not change before then.
    zip_source_t* entry = zip_source_buffer(w.za, stream.Memory(), stream.Size(), 0);
    const zip_int64_t index =
        entry ? zip_file_add(w.za, ToUtf8(entryName).c_str(), entry, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      // zip_file_add takes the entry source over only when it succeeds.
      if (entry) zip_source_free(entry);
      zip_source_free(out);
      ThrowArchive("Cannot add the archive entry", w.za);
    }
    if (!DeflateEntry(w.za, index)) {
      zip_source_free(out);
      ThrowArchive("Cannot set the compression of the archive entry", w.za);
    }
    try {
      w.Close();
    } catch (...) {
      // Drops just our reference; the other one goes when the Writer discards the archive.
      zip_source_free(out);
      throw;
    }
  }
  bool ok = zip_source_open(out) == 0;
  if (ok) {
    zip_source_seek(out, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    ok = size >= 0;
    if (ok) {
      packed.resize(size_t(size));
      ok = zip_source_read(out, packed.data(), zip_uint64_t(size)) == size;
    }
    zip_source_close(out);
  }
  zip_source_free(out);
  zip_error_fini(&err);
  if (!ok) throw EZipException("Cannot read the packed archive");
  // The stream is replaced only after the whole archive was read back, so each failure above
  // leaves its old contents in place.
  stream.Data() = std::move(packed);
  stream.SetPosition(0);
}

bool UnzipFirstEntry(TMemoryStream& stream, size_t maxBytes) {
  // The archive works on its own copy of the bytes, which is why the stream can be overwritten
  // below while it is still open. Entries after the first are ignored.
  TStavixZipArchive a = TStavixZipArchive::OpenBytes(stream.Data());
  if (a.Count() <= 0) throw EStavixError::CreateRes(2916);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(a.Handle(), 0, 0, &st) != 0) ThrowArchive("Cannot read the archive entry", a.Handle());
  Bytes data;
  // On false the stream keeps its packed contents and its position.
  if (!ReadEntry(a.Handle(), 0, st, maxBytes, data)) return false;
  stream.Data() = std::move(data);
  stream.SetPosition(0);
  return true;
}

void UnzipFirstEntry(TMemoryStream& stream) {
  // Turns the false of the bounded overload into an exception, so callers of this one need no
  // check.
  if (!UnzipFirstEntry(stream, kMaxUnzippedEntryBytes))
    throw EZipException("The archive entry holds more than " + std::to_string(kMaxUnzippedEntryBytes) + " bytes");
}

// ---------------------------------------------------------------- files

void ZipFiles(const std::vector<String>& fileNames, const String& baseFolder, const String& archiveFileName,
              uint8_t options) {
  String base = IncludeTrailingPathDelimiter(baseFolder);
  std::string archive = ToUtf8(archiveFileName);
  bool cancelled = false;
  size_t added = 0;
  {
    // One step more than there are files: the loop uses one for each, and the last is still open
    // while Close does the packing.
    Progress progress(options, int64_t(fileNames.size()) + 1);
    Writer w;
    int errCode = 0;
    w.za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errCode);
    if (!w.za) {
      zip_error_t e;
      zip_error_init_with_code(&e, errCode);
      ThrowZip("Cannot create the archive \"" + archive + "\"", &e);
    }
    for (const String& name : fileNames) {
      String rel = name;
      // Strips the base folder, ignoring ASCII case. With base "/data/", the name
      // "/data/sub/a.txt" becomes the entry "sub/a.txt". A name without that prefix is taken as
      // relative to the base.
      if (rel.size() >= base.size() && SameText(StringView(rel).substr(0, base.size()), base))
        rel = rel.substr(base.size());
      while (!rel.empty() && (rel[0] == u'/' || rel[0] == u'\\')) rel.erase(0, 1);
      progress.Step(rel);
      if (progress.Cancelled()) {
        cancelled = true;
        break;
      }
      String file = base + rel;
      // Throwing here discards the unfinished archive, and an earlier file of that name stays as
      // it was.
      if (!FileExists(file)) throw EStavixError::CreateResFmt(1044, {file});
      // Opens the source for the whole file (-1), but the contents are read only in Close, so the
      // files must stay in place until then. A name given twice replaces its earlier entry.
      zip_source_t* src = zip_source_file(w.za, ToUtf8(file).c_str(), 0, -1);
      const zip_int64_t index =
          src ? zip_file_add(w.za, ToUtf8(rel).c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
      if (index < 0) {
        if (src) zip_source_free(src);
        ThrowArchive("Cannot add \"" + ToUtf8(file) + "\" to the archive", w.za);
      }
      if (!DeflateEntry(w.za, index))
        ThrowArchive("Cannot set the compression of \"" + ToUtf8(file) + "\"", w.za);
      ++added;
    }
    if (!cancelled && added > 0) w.Close();
    // Otherwise the writer discards the archive; an old file stays until removed below.
  }
  // Runs after the Writer is gone. A cancelled run unlinks the archive path, which also takes away
  // an archive from an earlier run.
  if (cancelled) {
    ::unlink(archive.c_str());
  } else if (added == 0) {
    // libzip removes the file instead of writing an archive without entries, so the empty one is
    // written directly.
    WriteFileAtomic(archive, EmptyArchive());
  }
}

void ZipFile(const String& fileName, const String& baseFolder, const String& archiveFileName, uint8_t options) {
  ZipFiles({fileName}, baseFolder, archiveFileName, options);
}

void ZipFolders(const std::vector<String>& folders, const std::vector<String>* furtherFiles, const String& baseFolder,
                uint8_t options, const String& archiveFileName) {
  // Without folders no archive is written, even when furtherFiles has names. Folders in which no
  // files are found do go on, and ZipFiles then writes an empty archive.
  if (folders.empty()) return;
  std::vector<String> files;
  for (const String& folder : folders) {
    std::vector<String> found;
    GetFileList(folder, u"*", found, true);
    files.insert(files.end(), found.begin(), found.end());
  }
  if (furtherFiles) files.insert(files.end(), furtherFiles->begin(), furtherFiles->end());
  ZipFiles(files, baseFolder, archiveFileName, options);
}

void ZipFolder(const String& folder, const String& baseFolder, const String& archiveFileName, uint8_t options) {
  ZipFolders({folder}, nullptr, baseFolder, options, archiveFileName);
}

// ---------------------------------------------------------------- extraction

namespace {

// The most bytes the entry may unpack to under the limits, whatever it states.
uint64_t EntryBound(const zip_stat_t& st, const TZipLimits& limits) {
  // Example with MaxRatio 100 and RatioFreeBytes 1000000: an entry packed to 2000 bytes may reach
  // 1000000, one packed to 50000 may reach 5000000, each still capped by MaxEntryBytes. A MaxRatio
  // of 0 turns the ratio rule off.
  uint64_t bound = limits.MaxEntryBytes;
  if (limits.MaxRatio > 0) {
    // An unknown packed size counts as 0, which leaves the entry just RatioFreeBytes.
    const uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? uint64_t(st.comp_size) : 0;
    // Tests by division first, so that the product saturates instead of wrapping to a small bound.
    const uint64_t byRatio =
        packed > std::numeric_limits<uint64_t>::max() / limits.MaxRatio ? std::numeric_limits<uint64_t>::max()
                                                                         : packed * limits.MaxRatio;
    bound = std::min(bound, std::max(byRatio, limits.RatioFreeBytes));
  }
  return bound;
}

std::string LimitText(const std::string& name, uint64_t bound) {
  return "The archive entry \"" + name + "\" unpacks to more than " + std::to_string(bound) +
         " bytes (the limit of its size or of its packing ratio)";
}

std::string TotalText(uint64_t total) {
  return "The archive unpacks to more than " + std::to_string(total) + " bytes in all";
}

// The stated name and sizes of entry i; an entry without a name is an error.
zip_stat_t StatEntry(zip_t* za, int64_t i) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
    ThrowArchive("Cannot read the archive entry", za);
  // The name in the result points into the archive and is valid only while that stays open.
  return st;
}

}  // namespace

void ExtractAll(TStavixZipArchive& archive, const String& targetFolder, uint8_t options, const TZipLimits& limits) {
  zip_t* za = archive.Handle();
  int64_t count = archive.Count();
  // The stated sizes first: an archive beyond the limits writes nothing.
  uint64_t statedTotal = 0;
  for (int64_t i = 0; i < count; ++i) {
    const zip_stat_t st = StatEntry(za, i);
    // An entry that states no size is left to the bound applied while unpacking.
    if (!(st.valid & ZIP_STAT_SIZE)) continue;
    if (uint64_t(st.size) > EntryBound(st, limits)) throw EZipException(LimitText(st.name, EntryBound(st, limits)));
    // Cuts a huge stated size to one above the limit, which is enough to fail the next test: with
    // a limit of 100 and 60 so far, the sum becomes at most 161.
    statedTotal += std::min<uint64_t>(st.size, limits.MaxTotalBytes + 1);
    if (statedTotal > limits.MaxTotalBytes) throw EZipException(TotalText(limits.MaxTotalBytes));
  }
  Progress progress(options, count + 1);
  String target = IncludeTrailingPathDelimiter(targetFolder);
  uint64_t total = 0;
  for (int64_t i = 0; i < count; ++i) {
    const zip_stat_t st = StatEntry(za, i);
    std::string name = st.name;
    String wname = FromUtf8(name);
    progress.Step(wname);
    // Stops quietly; what was written before the cancel stays in the target folder.
    if (progress.Cancelled()) break;
    if (!SafeEntryName(name)) throw EZipException("The archive entry \"" + name + "\" lies outside the target folder");
    bool isFolder = name.back() == '/' || name.back() == '\\';
    if (isFolder) {
      if (!(options & zipOpt_NoFolders)) ForceFileDirectory(target + wname);
      continue;
    }
    // The stated sizes are not relied on here: total counts the bytes really unpacked. Each entry
    // is held to what remains, so total cannot pass MaxTotalBytes and the subtraction cannot wrap.
    const uint64_t bound = std::min(EntryBound(st, limits), limits.MaxTotalBytes - total);
    Bytes data;
    if (!ReadEntry(za, zip_uint64_t(i), st, size_t(std::min<uint64_t>(bound, SIZE_MAX)), data))
      throw EZipException(bound < EntryBound(st, limits) ? TotalText(limits.MaxTotalBytes) : LimitText(name, bound));
    total += data.size();
    // With zipOpt_NoFolders, "a/x.txt" and "b/x.txt" end up at the same path.
    String out = (options & zipOpt_NoFolders) ? target + ExtractFileName(wname) : target + wname;
    // Needed for files as well, since an archive may hold "a/x.txt" without an entry for "a/".
    ForceFileDirectory(out);
    WriteFileAtomic(ToUtf8(out), data);
    // Comes after the write, which would otherwise set a new modification time. UTIME_OMIT leaves
    // the access time alone, and a failure to set the time is ignored.
    if (st.valid & ZIP_STAT_MTIME) {
      struct timespec times[2];
      times[0].tv_sec = 0;
      times[0].tv_nsec = UTIME_OMIT;
      times[1].tv_sec = st.mtime;
      times[1].tv_nsec = 0;
      ::utimensat(AT_FDCWD, ToUtf8(out).c_str(), times, 0);
    }
  }
}

void ExtractZipStream(TMemoryStream& stream, const String& targetFolder, uint8_t options, const TZipLimits& limits) {
  // Copies the stream's bytes, so the stream keeps its contents and position.
  TStavixZipArchive a = TStavixZipArchive::OpenBytes(stream.Data());
  ExtractAll(a, targetFolder, options, limits);
}

}  // namespace stavix
