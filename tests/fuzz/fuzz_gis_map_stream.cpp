// Feeds arbitrary bytes to the reader of stored GIS maps: a map document
// read from memory. Whatever the bytes, a later reading on the thread is in
// UTF-16 text mode again, and a map that was read answers its version and
// its load reports.
#include <exception>

#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_Maps.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddMapClasses();
    return true;
  }();
  (void)ready;
  const fuzz::Input in(data, size);
  TMemoryStream s(in.RestBytes());
  try {
    auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    map->LoadStavixClassFromStream(s);
    if (map->InternalVersion() < 0 || map->InternalVersion() > kEGISMapStreamVHi) __builtin_trap();
    (void)map->GetMapLoadErrorsText();
    (void)map->ProjectedExtent();
    if (in.Selector & 1) {
      TMemoryStream out;
      map->SaveStavixClassToStream(out);
    }
  } catch (const std::exception&) {
  }
  if (PendingTextMode() != 3) __builtin_trap();
  return 0;
}
