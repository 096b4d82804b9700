/*
 * Wraps file system work, file name arithmetic and file dialogs behind functions that take UTF-16
 * strings and convert to UTF-8 for the system calls. The name functions work on text alone, while
 * the folder and file functions touch the disk. Failures are reported in different ways: writing
 * and copying throw with a message number, queries return false, 0 or -1, and deletions ignore
 * errors or return false. The dialog functions fill a request, pass it to a replaceable hook and
 * remember the chosen folder under a registry key for the next call. The list of temporary files
 * is shared by all threads and guarded by a mutex.
 */
#include "core/StavixIOUtils.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"

namespace stavix {

namespace fs = std::filesystem;

namespace {

// Both separators count on every platform, so names written with backslashes can be split too.
bool IsDelim(char16_t c) { return c == u'/' || c == u'\\'; }

fs::path P(const String& s) { return fs::path(ToUtf8(s)); }
String FromPath(const fs::path& p) { return FromUtf8(p.string()); }

// Keeps empty parts: "a;" gives "a" and "", and an empty text gives one empty part. The callers
// that need real entries skip the empty ones.
std::vector<String> SplitText(const String& text, char16_t sep) {
  std::vector<String> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t p = text.find(sep, start);
    if (p == String::npos) p = text.size();
    parts.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  return parts;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  // fnmatch would demand a dot for "*.*"; this shortcut lets it match names without an extension
  // as well.
  if (mask == "*.*" || mask == "*") return true;
  return ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// Local date-time (days since 1899-12-30) of a moment.
double ToDateTime(struct timespec ts) {
  time_t t = ts.tv_sec;
  struct tm lt {};
  localtime_r(&t, &lt);
  // Whole days from 1899-12-30 to the local calendar date.
  int y = lt.tm_year + 1900, m = lt.tm_mon + 1, d = lt.tm_mday;
  // Counts the year from March, so that a leap day falls at its end; January and February belong
  // to the year before. For 1899-12-30, a = 0, yy = 6699 and mm = 9, which gives jdn 2415019 and
  // therefore day 0.
  int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  int64_t jdn = d + (153 * mm + 2) / 5 + 365LL * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  double days = double(jdn - 2415019);  // JDN of 1899-12-30
  double secs = lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + ts.tv_nsec / 1e9;
  return days + secs / 86400.0;
}

struct timespec FromDateTime(double dt) {
  // floor keeps the time of day positive before the base date too: -0.25 becomes day -1 and 64800
  // seconds, which is 18:00.
  double days = std::floor(dt);
  double secs = (dt - days) * 86400.0;
  int64_t jdn = int64_t(days) + 2415019;
  // Calendar date of a Julian day number.
  int64_t a = jdn + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
  struct tm lt {};
  lt.tm_mday = int(e - (153 * m + 2) / 5 + 1);
  lt.tm_mon = int(m + 3 - 12 * (m / 10)) - 1;
  lt.tm_year = int(100 * b + d - 4800 + m / 10) - 1900;
  // Rounding to milliseconds first absorbs the error of the binary fraction. A time just before
  // midnight may round up to hour 24, which mktime carries over to the next day.
  int64_t ms = std::llround(secs * 1000.0);
  lt.tm_hour = int(ms / 3600000);
  lt.tm_min = int(ms / 60000 % 60);
  lt.tm_sec = int(ms / 1000 % 60);
  // Lets mktime find out whether daylight saving time applies on that date.
  lt.tm_isdst = -1;
  struct timespec ts {};
  ts.tv_sec = mktime(&lt);
  ts.tv_nsec = long(ms % 1000) * 1000000L;
  return ts;
}

bool StatFile(const String& name, struct stat& st) {
  // stat follows symbolic links, so a link to a regular file passes, while folders and devices do
  // not.
  return ::stat(ToUtf8(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Modification time in nanoseconds; false for a missing file.
bool FileTimeNs(const String& name, int64_t& ns) {
  struct stat st {};
  if (!StatFile(name, st)) return false;
  ns = int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

// Hold this mutex for every access to g_tempFiles.
std::mutex g_tempMutex;
std::vector<String> g_tempFiles;

}  // namespace

// ---------------------------------------------------------------- folders and files

bool FileExists(const String& fileName) {
  struct stat st {};
  return !fileName.empty() && StatFile(fileName, st);
}

bool DirectoryExists(const String& folder) {
  struct stat st {};
  return !folder.empty() && ::stat(ToUtf8(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ForceFileDirectory(const String& fileName) {
  String folder = ExtractFilePath(fileName);
  if (folder.empty()) return;
  std::error_code ec;
  fs::create_directories(P(folder), ec);
  // The result of create_directories is not looked at; what counts is whether the folder exists
  // afterwards, so it does not matter who created it. A name without a folder part returns earlier
  // and checks nothing.
  if (!DirectoryExists(folder)) throw EStavixError::CreateResFmt(2759, {folder});
}

// Removes the folder with everything in it. Errors are dropped, so a caller that needs to know
// must check whether the folder still exists.
void DeleteFolder(const String& folder) {
  std::error_code ec;
  fs::remove_all(P(folder), ec);
}

void GetFileList(const String& folders, const String& masks, std::vector<String>& list, bool recursive) {
  // Returns before the list is cleared, so with no folders the caller's entries stay.
  if (folders.empty()) return;
  list.clear();
  std::vector<std::string> maskList;
  // Without at least one non-empty mask nothing can match and the list ends up empty.
  for (const String& m : SplitText(masks, u';'))
    if (!m.empty()) maskList.push_back(ToUtf8(m));
  for (const String& folder : SplitText(folders, u';')) {
    if (folder.empty()) continue;
    fs::path dir = P(IncludeTrailingPathDelimiter(folder));
    std::error_code ec;
    auto take = [&](const fs::directory_entry& e) {
      std::error_code ec2;
      if (!e.is_regular_file(ec2)) return;
      std::string name = e.path().filename().string();
      for (const auto& mask : maskList)
        if (MatchesMask(name, mask)) {
          list.push_back(FromPath(e.path()));
          // Leaves after the first matching mask, so a file that fits both "*.txt" and "a*" is
          // added once.
          return;
        }
    };
    if (recursive) {
      // An error ends the walk of this folder only; files found so far are kept and the next
      // folder follows.
      for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
           !ec && it != end; it.increment(ec))
        take(*it);
    } else {
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) take(*it);
    }
  }
  // Names that CompareText holds equal are ordered by plain comparison, so identical paths end up
  // side by side. std::unique needs this to drop files found twice because a folder was listed
  // twice or lies inside another.
  std::sort(list.begin(), list.end(), [](const String& a, const String& b) {
    int c = CompareText(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Appends without clearing, which the recursion depends on. Each folder comes before its own
// subfolders.
void GetSubFolders(const String& folder, std::vector<String>& list, bool recursive) {
  std::error_code ec;
  for (fs::directory_iterator it(P(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_directory(ec2)) continue;
    String sub = FromPath(it->path());
    list.push_back(sub);
    if (recursive) GetSubFolders(sub, list, true);
  }
}

// With a wildcard in the name part, the size is that of the first match in the sort order of
// GetFileList. The result is -1 when nothing is found or the plain path is a folder.
int64_t GetFileSize(const String& path) {
  String folder = ExtractFilePath(path), mask = ExtractFileName(path);
  if (mask.find_first_of(u"*?") == String::npos) {
    struct stat st {};
    return ::stat(ToUtf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? int64_t(st.st_size) : -1;
  }
  std::vector<String> found;
  GetFileList(folder.empty() ? String(u".") : folder, mask, found, false);
  if (found.empty()) return -1;
  struct stat st {};
  return ::stat(ToUtf8(found.front()).c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

double GetFileDate(const String& fileName) {
  struct stat st {};
  if (!StatFile(fileName, st)) return 0;
  return ToDateTime(st.st_mtim);
}

void SetFileDate(const String& fileName, double dateTime) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = FromDateTime(dateTime);
  ::utimensat(AT_FDCWD, ToUtf8(fileName).c_str(), times, 0);
}

void CopyFileNormal(const String& source, const String& target) {
  if (!FileExists(source)) throw EStavixError::CreateResFmt(1044, {source});
  try {
    std::string src = ToUtf8(source);
    Bytes data = ReadWholeFile(src);
    WriteFileAtomic(ToUtf8(target), data);
    struct stat st {};
    if (::stat(src.c_str(), &st) == 0) {
      // The times are copied after the write, because writing gives the target a new modification
      // time. With equal times, CopyFileIfNewer in mode 1 does not copy the same file again.
      struct timespec times[2] = {st.st_atim, st.st_mtim};
      ::utimensat(AT_FDCWD, ToUtf8(target).c_str(), times, 0);
    }
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1709, -1, {target});
  }
}

bool CopyFileIfNewer(const String& source, const String& target, int mode) {
  int64_t s = 0, t = 0;
  if (!FileTimeNs(source, s)) return false;
  // A missing target is copied in any mode. For equal times mode 0 copies and mode 1 does not;
  // mode 2 copies regardless of time.
  bool copy = !FileTimeNs(target, t) || mode == 2 || (mode == 0 && s >= t) || (mode == 1 && s > t);
  if (!copy) return false;
  ForceFileDirectory(target);
  CopyFileNormal(source, target);
  return true;
}

bool FileIsNewer(const String& source, const String& target) {
  int64_t s = 0, t = 0;
  // If either file is missing the answer is true, even when it is the source.
  if (!FileTimeNs(source, s) || !FileTimeNs(target, t)) return true;
  return s > t;
}

void AppendLineUTF8(const String& fileName, const String& line) {
  std::string data = ToUtf8(line) + "\r\n";
  int fd = ::open(ToUtf8(fileName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw EStavixError::CreateResFmt(1709, {fileName});
  size_t done = 0;
  // write may accept only part of the data, so the loop goes on from what is done; an interrupted
  // call is repeated.
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw EStavixError::CreateResFmt(1709, {fileName});
    }
    done += size_t(n);
  }
  ::close(fd);
}

String GetTempPath() {
  const char* t = std::getenv("TMPDIR");
  String dir = FromUtf8(t && *t ? t : "/tmp");
  return IncludeTrailingPathDelimiter(dir);
}

String GetTempFileName() {
  std::string tmpl = ToUtf8(GetTempPath()) + "STVXXXXXX.tmp";
  // The 4 is the length of ".tmp", the part behind the X characters that mkstemps replaces in
  // place. The file is created by the call and stays on disk empty, which reserves the name. The
  // limit counts UTF-8 bytes, so 259 is the longest path accepted.
  int fd = tmpl.size() < 260 ? ::mkstemps(tmpl.data(), 4) : -1;
  if (fd < 0) throw EStavixError::CreateRes(5642);
  ::close(fd);
  return FromUtf8(tmpl);
}

// Only builds a name from 16 random bytes; no file is created. The extension may be given with or
// without its dot.
String GetUniqueFileName(const String& folder, const String& extension) {
  uint8_t g[16];
  size_t got = 0;
  while (got < sizeof g) {
    // getrandom may deliver fewer bytes than asked for or be interrupted, so it is called until
    // the array is full.
    ssize_t n = ::getrandom(g + got, sizeof g - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("No random numbers available");
    got += size_t(n);
  }
  // The upper four bits become 4 and the lower ones stay random: 0xAB turns into 0x4B. The next
  // line fixes the two top bits of byte 8 to binary 10, the variant mark.
  g[6] = uint8_t((g[6] & 0x0F) | 0x40);  // version 4
  g[8] = uint8_t((g[8] & 0x3F) | 0x80);
  static const char16_t hex[] = u"0123456789ABCDEF";
  String name = IncludeTrailingPathDelimiter(folder) + u"STAVIX_";
  for (uint8_t b : g) {
    name += hex[b >> 4];
    name += hex[b & 0xF];
  }
  if (!extension.empty()) name += extension[0] == u'.' ? extension : u"." + extension;
  return name;
}

void CreateEmptyFile(const String& fileName) {
  int fd = ::open(ToUtf8(fileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw EStavixError::CreateResFmt(1709, {fileName});
  ::close(fd);
}

// Fails with an exception if the path cannot be opened for writing. Afterwards no file of that
// name is left, so the contents of an existing one are lost.
void PrepareFileCreate(const String& fileName) {
  CreateEmptyFile(fileName);
  ::unlink(ToUtf8(fileName).c_str());
}

bool TryDeleteFile(const String& fileName) { return ::unlink(ToUtf8(fileName).c_str()) == 0; }

String RenameFileExt(const String& fileName, const String& extension) {
  // On POSIX systems the rename replaces a file that already has the new name.
  String result = ChangeExt(fileName, extension);
  ::rename(ToUtf8(fileName).c_str(), ToUtf8(result).c_str());
  return result;
}

// Forgets the names without deleting the files; DeleteTempFiles is the call that removes them.
void CreateTempFileList() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  g_tempFiles.clear();
}

void AddTempFile(const String& fileName) {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  g_tempFiles.push_back(fileName);
}

void DeleteTempFiles() {
  std::vector<String> files;
  {
    std::lock_guard<std::mutex> lock(g_tempMutex);
    // Taking the whole list under the lock lets the slow deletions run without it. Names added
    // meanwhile stay in the list for the next call.
    files.swap(g_tempFiles);
  }
  for (const String& f : files) TryDeleteFile(f);
}

std::vector<String> TempFileListSnapshot() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  return g_tempFiles;
}

// ---------------------------------------------------------------- names

static size_t LastDelim(const String& s) {
  // Counts one above the index, because an unsigned counter could not go below 0 to end the loop.
  for (size_t i = s.size(); i > 0; --i)
    if (IsDelim(s[i - 1])) return i - 1;
  return String::npos;
}

String IncludeTrailingPathDelimiter(const String& path) {
  // An empty path falls through and becomes the delimiter alone, so callers that mean the current
  // folder have to pass "." instead, as GetFileSize does.
  if (!path.empty() && IsDelim(path.back())) return path;
  return path + PathDelim;
}

String ExtractFilePath(const String& fileName) {
  size_t p = LastDelim(fileName);
  return p == String::npos ? String() : fileName.substr(0, p + 1);
}

String ExtractFileName(const String& fileName) {
  size_t p = LastDelim(fileName);
  return p == String::npos ? fileName : fileName.substr(p + 1);
}

String ExtractFileExt(const String& fileName) {
  // Searching the name part alone keeps a dot in a folder from counting: "a.b/c" has no extension.
  // The result includes the dot.
  String name = ExtractFileName(fileName);
  size_t p = name.rfind(u'.');
  return p == String::npos ? String() : name.substr(p);
}

String FileBaseName(const String& fileName) {
  String name = ExtractFileName(fileName);
  size_t p = name.rfind(u'.');
  // For ".profile" the base name is empty and the whole name is the extension.
  return p == String::npos ? name : name.substr(0, p);
}

String RemoveFileExt(const String& fileName) { return ExtractFilePath(fileName) + FileBaseName(fileName); }

String FileExtNoDot(const String& fileName) {
  String ext = ExtractFileExt(fileName);
  size_t i = 0;
  while (i < ext.size() && ext[i] == u'.') ++i;
  return ext.substr(i);
}

// "a/b.txt" becomes "a/b.bak" for both "bak" and ".bak"; an empty extension removes the old one.
String ChangeExt(const String& fileName, const String& extension) {
  if (extension.empty()) return RemoveFileExt(fileName);
  return RemoveFileExt(fileName) + (extension[0] == u'.' ? extension : u"." + extension);
}

String LastFolderName(const String& path) {
  String p = path;
  // Without this a path ending in a delimiter would give an empty name. Only one delimiter is
  // removed.
  if (!p.empty() && IsDelim(p.back())) p.pop_back();
  return ExtractFileName(p);
}

// The length decides only whether to shorten; the result may still be longer.
// "C:\Data\Jobs\Old\a.txt" becomes "C:\...\Old\a.txt", keeping the first and last folder parts.
// With two parts or fewer there is nothing to leave out.
String ShortenPath(const String& fileName, int length) {
  if (int64_t(fileName.size()) < length) return fileName;
  String folder = ExtractFilePath(fileName), name = ExtractFileName(fileName);
  if (!folder.empty()) folder.pop_back();
  // Split at the delimiters the name uses ("\" for names of other systems).
  char16_t delim = folder.find(u'/') != String::npos ? u'/' : u'\\';
  std::vector<String> parts = SplitText(folder, delim);
  if (parts.size() <= 2) return fileName;
  String result = parts.front() + delim + u"..." + delim + parts.back();
  if (!name.empty()) result += delim + name;
  return result;
}

String NumberedFileName(const String& fileName, int number) {
  // "a/b.txt" with number 3 gives "a/b_3.txt".
  return ExtractFilePath(fileName) + FileBaseName(fileName) + u"_" + IntToStr(number) + ExtractFileExt(fileName);
}

String ValidFileName(const String& text) {
  // Dots and path delimiters are in the set too, so pass a bare name and add the extension
  // afterwards: "a.b" becomes "a_b".
  static const StringView invalid = u"?<>|\"'*.,/\\:;";
  String out = text;
  for (char16_t& c : out)
    if (invalid.find(c) != StringView::npos) c = u'_';
  return out;
}

String RelativeFileName(const String& fileName, const String& baseFileName) {
  fs::path folder = P(ExtractFilePath(fileName)), base = P(ExtractFilePath(baseFileName));
  // Works on the text of the paths, without looking at the disk. "/a/b/x.txt" relative to
  // "/a/c/y.txt" gives "../b/x.txt". The result is empty when no relative path exists, for
  // instance between an absolute and a relative one, and the name is then returned unchanged.
  fs::path rel = folder.lexically_normal().lexically_relative(base.lexically_normal());
  if (rel.empty()) return fileName;
  String r = FromPath(rel);
  // Both files are in the same folder, so the bare name is enough.
  if (r == u".") r.clear();
  if (!r.empty()) r = IncludeTrailingPathDelimiter(r);
  return r + ExtractFileName(fileName);
}

String AbsoluteFileName(const String& fileName, const String& baseFileName) {
  String folder = ExtractFilePath(fileName);
  fs::path f = P(folder);
  // The counterpart of RelativeFileName: "../b/x.txt" with base "/a/c/y.txt" gives "/a/b/x.txt".
  // If the base is relative too, so is the result.
  if (f.is_relative()) f = P(ExtractFilePath(baseFileName)) / f;
  String canonical = FromPath(f.lexically_normal());
  if (!canonical.empty()) canonical = IncludeTrailingPathDelimiter(canonical);
  return canonical + ExtractFileName(fileName);
}

Bytes FileToVariantBytes(const String& fileName) {
  if (!FileExists(fileName)) throw EStavixError::CreateResFmt(1044, {fileName});
  return ReadWholeFile(ToUtf8(fileName));
}

void VariantBytesToFile(const Bytes& data, const String& fileName) {
  try {
    WriteFileAtomic(ToUtf8(fileName), data);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1709, -1, {fileName});
  }
}

// ---------------------------------------------------------------- checks

void CheckFolderExists(const String& path, int& state, String& hint) {
  // Clearing first means that a hint is left only in the invalid state.
  hint.clear();
  if (path.empty()) {
    state = kCheckEmpty;
  } else if (DirectoryExists(path)) {
    state = kCheckValid;
  } else {
    state = kCheckInvalid;
    hint = GetMessageFmt(8212, {path});
  }
}

void CheckFileExists(const String& path, int& state, String& hint) {
  hint.clear();
  if (path.empty()) {
    state = kCheckEmpty;
  } else if (FileExists(path)) {
    state = kCheckValid;
  } else {
    state = kCheckInvalid;
    hint = GetMessageFmt(3692, {path});
  }
}

void CheckFileNotExists(const String& path, int& state, String& hint) {
  hint.clear();
  if (path.empty()) {
    state = kCheckEmpty;
  } else if (FileExists(path)) {
    state = kCheckInvalid;
    hint = GetMessageFmt(10105, {path});
  } else {
    state = kCheckValid;
  }
}

// ---------------------------------------------------------------- dialogs

TFileDialogHooks& FileDialogHooks() {
  // One object for the whole program, created on first use; a hook set through the reference
  // applies to later dialogs.
  static TFileDialogHooks hooks;
  return hooks;
}

static bool RunFileDialog(TFileDialogRequest& r) {
  auto& h = FileDialogHooks();
  // Without a hook the result is the same as when the user cancels.
  return h.Run ? h.Run(r) : false;
}

static String JoinFilters(const std::vector<String>& filters) {
  String s;
  // "Text|*.txt" and "All|*.*" become "Text|*.txt|All|*.*".
  for (size_t i = 0; i < filters.size(); ++i) s += (i ? u"|" : u"") + filters[i];
  return s;
}

static String RememberedFolder(const String& regKey) {
  if (regKey.empty()) return String();
  // ExtractFilePath cuts whatever follows the last delimiter, so the stored folder must end in
  // one. An empty key switches remembering off.
  return ExtractFilePath(ReadRegString(u"Folders", u"Recent", regKey, String()));
}

static void RememberFolder(const String& regKey, const String& folder) {
  if (!regKey.empty()) WriteRegString(u"Folders", u"Recent", regKey, folder);
}

void TEIO_SaveName::UpdateDefaultExt() {
  // FilterIndex starts at 1. An index out of range, or a filter without a bar, leaves DefaultExt
  // as it was.
  if (FilterIndex < 1 || size_t(FilterIndex) > Filters.size()) return;
  const String& f = Filters[size_t(FilterIndex - 1)];
  size_t p = f.find(u'|');
  if (p == String::npos) return;
  // Skips the three characters "|*." and takes at most six: in "Text|*.txt" the bar is at 4, so
  // the extension starts at 7 and is "txt".
  DefaultExt = p + 3 < f.size() ? f.substr(p + 3, 6) : String();
}

bool TEIO_SaveName::Execute() {
  TFileDialogRequest r;
  r.Kind = TFileDialogKind::Save;
  r.Filter = JoinFilters(Filters);
  r.FilterIndex = FilterIndex;
  UpdateDefaultExt();
  r.FileName = FileName;
  if (FileName.empty()) r.InitialDir = RememberedFolder(StavixRegKey);
  for (;;) {
    // Set again in each round, because the user may have picked another filter in the last one.
    r.DefaultExt = DefaultExt;
    if (!RunFileDialog(r)) return false;
    FileName = r.FileName;
    FilterIndex = r.FilterIndex;
    UpdateDefaultExt();
    RememberFolder(StavixRegKey, ExtractFilePath(FileName));
    // The extension must match that of the chosen filter, ignoring case, unless ExtensionDifferent
    // allows others. Otherwise the message appears and the dialog opens again with the last choice
    // still in the request.
    if (ExtensionDifferent || SameText(ExtractFileExt(FileName), u"." + DefaultExt)) return true;
    MessageDlgResFmt(2786, {DefaultExt}, 2787, TMsgDlgType::mtError);
  }
}

bool TEIO_OpenName::Execute() {
  TFileDialogRequest r;
  r.Kind = TFileDialogKind::Open;
  r.Filter = JoinFilters(Filters);
  r.FilterIndex = FilterIndex;
  r.FileName = FileName;
  // The folder of a given name takes precedence over the remembered one.
  r.InitialDir = !FileName.empty() ? ExtractFilePath(FileName) : RememberedFolder(StavixRegKey);
  if (!RunFileDialog(r)) return false;
  FileName = r.FileName;
  FilterIndex = r.FilterIndex;
  RememberFolder(StavixRegKey, ExtractFilePath(FileName));
  return true;
}

bool SelectSaveFileNameFilters(const std::vector<String>& filters, String& fileName, const String& regKey,
                               bool extensionDifferent) {
  TEIO_SaveName d;
  d.Filters = filters;
  d.FileName = fileName;
  d.StavixRegKey = regKey;
  d.ExtensionDifferent = extensionDifferent;
  // On cancel the caller's fileName is left untouched.
  if (!d.Execute()) return false;
  fileName = d.FileName;
  return true;
}

bool SelectSaveFileName(const String& filter, String& fileName, const String& regKey, bool extensionDifferent) {
  // A filter line whose mask is "*.*" accepts any extension as well: its
  // default extension would be "*", which no chosen name has, so the dialog
  // would reject every choice.
  size_t p = filter.find(u'|');
  bool anyExt = filter == u"*.*" || (p != String::npos && filter.substr(p + 1) == u"*.*");
  return SelectSaveFileNameFilters({filter}, fileName, regKey, extensionDifferent || anyExt);
}

bool SelectOpenFileNameFilters(const std::vector<String>& filters, String& fileName, int& filterIndex,
                               const String& regKey) {
  TEIO_OpenName d;
  d.Filters = filters;
  d.FileName = fileName;
  d.StavixRegKey = regKey;
  if (!d.Execute()) return false;
  fileName = d.FileName;
  filterIndex = d.FilterIndex;
  return true;
}

bool SelectOpenFileName(const String& filter, String& fileName, int& filterIndex, const String& regKey) {
  return SelectOpenFileNameFilters({filter}, fileName, filterIndex, regKey);
}

bool SelectOpenFileNameSimple(const String& filter, String& fileName, const String& regKey) {
  // Receives the chosen filter index, which this short form does not pass on.
  int index = 1;
  return SelectOpenFileName(filter, fileName, index, regKey);
}

bool SelectFolder(const String& caption, String& folder, const String& regKey, bool allowNewFolder) {
  if (folder.empty() && !regKey.empty()) folder = ReadRegString(u"Folders", u"Recent", regKey, String());
  TFileDialogRequest r;
  r.Kind = TFileDialogKind::Folder;
  r.Caption = caption;
  r.FileName = folder;
  r.InitialDir = folder;
  r.AllowNewFolder = allowNewFolder;
  if (!RunFileDialog(r)) return false;
  // The trailing delimiter matters beyond this call: the file dialogs read the same registry entry
  // through RememberedFolder, which would otherwise cut off the last folder.
  folder = IncludeTrailingPathDelimiter(r.FileName);
  RememberFolder(regKey, folder);
  return true;
}

}  // namespace stavix
