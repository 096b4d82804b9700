// Feeds arbitrary bytes to the readers of stored data: the stored location
// data of a data sequence (an archive whose first entry is inflated within
// its cap, then read as an ANSI text), an archive's entry list, and (bit 2
// of the selector) the GIS class data of a location as a read command hands
// them to its geometry collection: a geometry that reads is kept and writes
// a stream that reads back; one that does not leaves the collection empty.
#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/StavixZip.h"
#include "core/TS_ClassRegistry.h"
#include "database/SDO_CORE_Records.h"
#include "maps/TS_EGISGeometry.h"
#include "maps/TS_Maps.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddMapClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  try {
    if (in.Selector & 4) {
      auto collection = TS_Stavix::CreateRoot<TS_Stavix>();
      Bytes blob = in.RestBytes();
      bool read = false;
      try {
        SDO_AppendBlobGeometry(*collection, blob);
        read = true;
      } catch (const std::exception&) {
      }
      STAVIX_FUZZ_CHECK(collection->Count() == (read ? 1 : 0));
      if (!read) return 0;
      auto* geometry = dynamic_cast<TSClass_EGIS_Geometry*>(collection->ObjectAt(0));
      STAVIX_FUZZ_CHECK(geometry != nullptr);
      TMemoryStream written;
      geometry->SaveStavixClassToStream(written);
      Bytes again = written.Data();
      auto back = TS_Stavix::CreateRoot<TS_Stavix>();
      SDO_AppendBlobGeometry(*back, again);
      auto* reread = dynamic_cast<TSClass_EGIS_Geometry*>(back->ObjectAt(0));
      STAVIX_FUZZ_CHECK(reread && reread->GeometryType() == geometry->GeometryType());
    } else if (in.Selector & 1) {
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
