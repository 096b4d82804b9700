// Feeds arbitrary bytes to the readers of stored archives: the stored
// location data of a data sequence (an archive whose first entry is
// inflated within its cap, then read as an ANSI text) and an archive's
// entry list.
#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/StavixZip.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  try {
    if (in.Selector & 1) {
      // as the sounding reader: at most 64 MB unpacked, else refused
      constexpr size_t kMaxSoundingBytes = 64 * 1024 * 1024;
      TMemoryStream blob(in.RestBytes());
      if (in.Selector & 2) {
        if (!UnzipFirstEntry(blob, kMaxSoundingBytes)) return 0;
        STAVIX_FUZZ_CHECK(blob.Size() <= kMaxSoundingBytes);
      } else {
        UnzipFirstEntry(blob);
        STAVIX_FUZZ_CHECK(blob.Size() <= kMaxUnzippedEntryBytes);
      }
      const Bytes& b = blob.Data();
      (void)Ext_Str::AnsiToWide(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), false);
    } else {
      auto archive = TStavixZipArchive::OpenBytes(in.RestBytes());
      for (int64_t i = 0; i < archive.Count() && i < 64; ++i) (void)archive.EntryName(i);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
