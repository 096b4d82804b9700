// Feeds arbitrary bytes to the reader of layout files: a layout read as a
// stream file, its elements prepared as after loading, and written again;
// and the same bytes as a layout file that a request's document is made
// from.
#include "FuzzClasses.h"
#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "layouts/TS_Graphic.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  const Bytes bytes = in.RestBytes();
  try {
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TStavixStream s(bytes);
    layout->LoadStavixClassFromStream(s);
    TStavixStream out;
    layout->SaveStavixClassToStream(out);
  } catch (const std::exception&) {
  }
  try {
    const auto file = fuzz::WriteScratchFile("layout.SLO", in.Rest);
    auto layout = TSClass_Graphic::CreateLoaded(FromUtf8(file.string()));
    TStavixStream out;
    layout->SaveStavixClassToStream(out);
  } catch (const std::exception&) {
  }
  return 0;
}
