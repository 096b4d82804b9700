// File and folder helpers: folders, file lists, dates, copies, temporary
// files and the list of temporary files deleted at stop, name manipulation,
// the file and folder selection dialogs with their remembered folders, input
// checks of paths, and files to and from byte arrays.
//
// File names are texts; "/" is the path delimiter. The name helpers also
// take "\" as a delimiter, so that names written on other systems split the
// same way. Dates are date-times in local time (days since 1899-12-30).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

inline constexpr char16_t PathDelim = u'/';

// ---- folders and files
// Creates the file's folder with all missing parents; 2759 when that fails.
void ForceFileDirectory(const String& fileName);
void DeleteFolder(const String& folder);
// When folders is not empty: clears the list and fills it with every file of
// every folder (";"-separated) matching every mask (";"-separated, letter
// case ignored, "*.*" matches every name), searched recursively when asked;
// sorted ignoring case, without duplicates.
void GetFileList(const String& folders, const String& masks, std::vector<String>& list, bool recursive);
// Appends the folder's sub-folders (with their sub-folders when asked).
void GetSubFolders(const String& folder, std::vector<String>& list, bool recursive);
// Size of the first file matching the path (its name may be a mask); -1 when none.
int64_t GetFileSize(const String& path);
// Modification date-time; 0 for a missing file.
double GetFileDate(const String& fileName);
void SetFileDate(const String& fileName, double dateTime);
// 1044 when the source is missing; copies (overwriting, keeping the
// modification time) with the copy writable by its owner; any failure is
// raised again with 1709 (the target) added.
void CopyFileNormal(const String& source, const String& target);
// Copies (creating the target's folder) when the source exists and the target
// is missing or, by mode, 0: the source is not older, 1: the source is newer,
// 2: always. Answers whether it copied.
bool CopyFileIfNewer(const String& source, const String& target, int mode);
// True when either file is missing, else whether the source is newer.
bool FileIsNewer(const String& source, const String& target);
// Appends the line and CR LF in UTF-8, creating the file.
void AppendLineUTF8(const String& fileName, const String& line);
// The user's temporary folder ($TMPDIR or /tmp) with a trailing delimiter.
String GetTempPath();
// Creates a new empty file "STV*.tmp" in the temporary folder; 5642 on failure.
String GetTempFileName();
// folder + "/" + "STAVIX_" + 32 hex digits of a new GUID + "." + extension.
String GetUniqueFileName(const String& folder, const String& extension);
void CreateEmptyFile(const String& fileName);
// Creates the file empty and deletes it again; 1709 when it cannot be created.
void PrepareFileCreate(const String& fileName);
bool TryDeleteFile(const String& fileName);
// The name with the new extension; the file is renamed to it, failures ignored.
String RenameFileExt(const String& fileName, const String& extension);

// The process-wide list of temporary files deleted at stop. Adding is safe
// from any thread.
void CreateTempFileList();
void AddTempFile(const String& fileName);
// Deletes every listed file (a failure on one does not stop the others) and empties the list.
void DeleteTempFiles();
std::vector<String> TempFileListSnapshot();

// ---- names
String ExtractFilePath(const String& fileName);  // folder with trailing delimiter
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);   // with its dot; empty when none
String FileBaseName(const String& fileName);
String RemoveFileExt(const String& fileName);
String FileExtNoDot(const String& fileName);
String ChangeExt(const String& fileName, const String& extension);
String LastFolderName(const String& path);
String ShortenPath(const String& fileName, int length);
String NumberedFileName(const String& fileName, int number);
// Each of ? < > | " ' * . , / \ : ; replaced by "_".
String ValidFileName(const String& text);
String RelativeFileName(const String& fileName, const String& baseFileName);
String AbsoluteFileName(const String& fileName, const String& baseFileName);
String IncludeTrailingPathDelimiter(const String& path);
bool FileExists(const String& fileName);
bool DirectoryExists(const String& folder);

Bytes FileToVariantBytes(const String& fileName);
void VariantBytesToFile(const Bytes& data, const String& fileName);

// ---- input checks: state -1 (empty), 364 (valid) or 420 (invalid) and a hint
inline constexpr int kCheckEmpty = -1;
inline constexpr int kCheckValid = 364;
inline constexpr int kCheckInvalid = 420;
void CheckFolderExists(const String& path, int& state, String& hint);
void CheckFileExists(const String& path, int& state, String& hint);
void CheckFileNotExists(const String& path, int& state, String& hint);

// ---- file and folder dialogs
// The service has no user: a dialog is run through the hook, which a front
// end (or a test) sets; without one every dialog is cancelled.
enum class TFileDialogKind : uint8_t { Save, Open, Folder };
struct TFileDialogRequest {
  TFileDialogKind Kind = TFileDialogKind::Open;
  String Caption;
  String Filter;        // the filter lines joined by "|"
  int FilterIndex = 1;  // in and out
  String InitialDir;
  String FileName;      // in and out
  String DefaultExt;
  bool AllowNewFolder = false;
};
struct TFileDialogHooks {
  // True when the user chose; the request then holds the choice.
  std::function<bool(TFileDialogRequest&)> Run;
};
TFileDialogHooks& FileDialogHooks();

class TEIO_SaveName {
 public:
  std::vector<String> Filters;  // "description|mask" per line
  int FilterIndex = 1;
  String FileName;
  String StavixRegKey;
  bool ExtensionDifferent = false;
  String DefaultExt;
  bool Execute();
  void UpdateDefaultExt();
};

class TEIO_OpenName {
 public:
  std::vector<String> Filters;
  int FilterIndex = 1;
  String FileName;
  String StavixRegKey;
  bool Execute();
};

bool SelectSaveFileNameFilters(const std::vector<String>& filters, String& fileName, const String& regKey,
                               bool extensionDifferent);
bool SelectSaveFileName(const String& filter, String& fileName, const String& regKey, bool extensionDifferent);
bool SelectOpenFileNameFilters(const std::vector<String>& filters, String& fileName, int& filterIndex,
                               const String& regKey);
bool SelectOpenFileName(const String& filter, String& fileName, int& filterIndex, const String& regKey);
bool SelectOpenFileNameSimple(const String& filter, String& fileName, const String& regKey);
bool SelectFolder(const String& caption, String& folder, const String& regKey, bool allowNewFolder);

}  // namespace stavix
