// Feeds arbitrary bytes to the reader of user palette files ("Stavix-USRPAL":
// the current stream, the 8-bit text version 2 and the previous generation's
// palettes through the legacy converter), then writes the palette again.
#include "FuzzClasses.h"
#include "core/StavixStream.h"
#include "graphics/TS_UserPalette.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  AddUserPaletteClasses();
  fuzz::Input in(data, size);
  try {
    auto palette = TS_Stavix::CreateRoot<TSClass_UserPalette>();
    TStavixStream s(in.RestBytes());
    palette->LoadStavixClassFromStream(s);
    std::vector<String> names;
    palette->GetPaletteEntryNames(sbsUsrFill, names);
    (void)palette->SelectedColor();
    TStavixStream out;
    palette->SaveStavixClassToStream(out);
  } catch (const std::exception&) {
  }
  return 0;
}
