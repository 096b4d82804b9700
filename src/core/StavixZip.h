// Zip archives (deflate): one stream packed into an archive in memory and
// back, files and folders packed into an archive file, and archives
// extracted into a folder, with progress reporting and cancellation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

struct zip;

namespace stavix {

// Errors of the archive layer: a damaged archive, a file that cannot be
// read or written, an entry name that would leave the target folder.
class EZipException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Option flags of the archive routines.
inline constexpr uint8_t zipOpt_Progress = 1;
inline constexpr uint8_t zipOpt_AllowCancel = 2;
inline constexpr uint8_t zipOpt_NoFolders = 4;

// An archive opened for reading.
class TStavixZipArchive {
 public:
  static TStavixZipArchive OpenFile(const String& fileName);
  static TStavixZipArchive OpenBytes(const Bytes& data);
  TStavixZipArchive(TStavixZipArchive&&) noexcept;
  TStavixZipArchive& operator=(TStavixZipArchive&&) noexcept;
  ~TStavixZipArchive();
  int64_t Count() const;
  String EntryName(int64_t index) const;
  // The archive handle (valid while the object lives).
  ::zip* Handle() const { return zip_; }

 private:
  TStavixZipArchive(::zip* z, std::unique_ptr<Bytes> data) : zip_(z), data_(std::move(data)) {}
  ::zip* zip_ = nullptr;
  std::unique_ptr<Bytes> data_;  // backing bytes of an archive opened from memory
};

// The stream's whole content packed as one entry; the archive replaces the content.
void ZipToStream(TMemoryStream& stream, const String& entryName);
// The stream's content replaced by the unpacked first entry; 2916 for an
// archive without entries. Unpacking stops as soon as the entry grows beyond
// maxBytes: false then, and the stream keeps the archive.
bool UnzipFirstEntry(TMemoryStream& stream, size_t maxBytes);
// The largest entry the one-argument form unpacks.
constexpr size_t kMaxUnzippedEntryBytes = size_t(256) << 20;
// As above, bounded by kMaxUnzippedEntryBytes (EZipException beyond).
void UnzipFirstEntry(TMemoryStream& stream);
// Packs the files under their names relative to the base folder (an existing
// archive is replaced). A cancelled packing leaves no archive.
void ZipFiles(const std::vector<String>& fileNames, const String& baseFolder, const String& archiveFileName,
              uint8_t options);
void ZipFile(const String& fileName, const String& baseFolder, const String& archiveFileName, uint8_t options);
// Every file below each folder, then the further names; nothing for no folders.
void ZipFolders(const std::vector<String>& folders, const std::vector<String>* furtherFiles, const String& baseFolder,
                uint8_t options, const String& archiveFileName);
void ZipFolder(const String& folder, const String& baseFolder, const String& archiveFileName, uint8_t options);
// Extracts every entry into the target folder (without the entries' folders
// with zipOpt_NoFolders) and sets each file's time to the entry's time.
// Entry names that are absolute or hold ".." are refused.
void ExtractAll(TStavixZipArchive& archive, const String& targetFolder, uint8_t options);
void ExtractZipStream(TMemoryStream& stream, const String& targetFolder, uint8_t options);

}  // namespace stavix
