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
// The largest entry the one-argument form (and the extraction) unpacks.
constexpr size_t kMaxUnzippedEntryBytes = size_t(256) << 20;
// The most bytes one extraction unpacks in all.
constexpr uint64_t kMaxUnzippedTotalBytes = uint64_t(1) << 30;
// The most an entry grows by unpacking: its unpacked size over its packed size.
// Entries up to kZipRatioFreeBytes are exempt (small repetitive files pack tighter).
constexpr uint64_t kMaxZipRatio = 100;
constexpr uint64_t kZipRatioFreeBytes = uint64_t(1) << 20;

// The limits of an extraction. An archive beyond them is refused before
// anything is written from the sizes it states; an entry that unpacks to more
// than it states fails when it does. One entry at a time is held in memory.
struct TZipLimits {
  uint64_t MaxEntryBytes = kMaxUnzippedEntryBytes;
  uint64_t MaxTotalBytes = kMaxUnzippedTotalBytes;
  uint64_t MaxRatio = kMaxZipRatio;
  uint64_t RatioFreeBytes = kZipRatioFreeBytes;
};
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
// Entry names that are absolute or hold ".." are refused, so is an archive
// beyond the limits (EZipException).
void ExtractAll(TStavixZipArchive& archive, const String& targetFolder, uint8_t options,
                const TZipLimits& limits = TZipLimits());
void ExtractZipStream(TMemoryStream& stream, const String& targetFolder, uint8_t options,
                      const TZipLimits& limits = TZipLimits());

}  // namespace stavix
