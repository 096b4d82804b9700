// Feeds arbitrary bytes to the reader of layout files: a layout read as a
// stream file, its elements prepared as after loading, and written again.
#include "FuzzClasses.h"
#include "core/StavixStream.h"
#include "layouts/TS_Graphic.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  try {
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TStavixStream s(in.RestBytes());
    layout->LoadStavixClassFromStream(s);
    TStavixStream out;
    layout->SaveStavixClassToStream(out);
  } catch (const std::exception&) {
  }
  return 0;
}
