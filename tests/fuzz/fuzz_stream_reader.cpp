// Feeds arbitrary bytes to the object-stream reader: a root of a class that
// keeps every stored item, a collection class, and the header check. Every
// input must either load or raise; a loaded object must write again.
#include <cstddef>
#include <cstdint>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringResources.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    EnsureMessageTablesLoaded();
    return true;
  }();
  (void)ready;
  const uint8_t mode = size ? data[0] % 4 : 3;
  Bytes bytes(data + (size ? 1 : 0), data + size);
  // A generic object of a class with a stream identifier (header read first).
  for (uint16_t id : {uint16_t(731), uint16_t(441), uint16_t(377)}) {
    try {
      TStavixStream s(bytes);
      auto o = TS_Stavix::CreateStavixClassByID(id);
      {
        TextModeScope scope(mode);
        o->LoadStavixClassFromStream(s);
      }
      TStavixStream out;
      o->SaveStavixClassToStream(out);
    } catch (const std::exception&) {
    }
  }
  try {
    TStavixStream s(bytes);
    auto o = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    o->LoadAbstractStavixClassFromStream(s, 0, 0, 0);
  } catch (const std::exception&) {
  }
  try {
    TStavixStream s(bytes);
    s.CheckStream(StreamIdentifier(6));
    s.HasCorrectHeader(StreamIdentifier(6));
  } catch (const std::exception&) {
  }
  try {
    TStavixStream s(bytes);
    TSReader r(s, mode);
    r.ReadStrColl();
    r.ReadReal();
    r.ReadMemo();
  } catch (const std::exception&) {
  }
  return 0;
}
