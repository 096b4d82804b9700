// Feeds arbitrary bytes to the reader of a site plan's scene list (stream
// header "Stavix20-PSCENE"). Bit 0 of the selector: the caller asks for
// 8-bit texts before the reading (the reading takes the mode over). A reading
// leaves the text mode of the thread at the current mode, also when it
// fails; a list that was read answers its scene queries, is written back and
// reads again with as many scenes.
#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SitePlanScenes.h"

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
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  bool read = false;
  try {
    TStavixStream s(in.RestBytes());
    if (in.Selector & 1) {
      TextModeScope mode(0);
      scenes->LoadStavixClassFromStream(s);
    } else {
      scenes->LoadStavixClassFromStream(s);
    }
    read = true;
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  for (int i = 0; i < scenes->SceneCount(); ++i)
    if (TSClass_SitePlanScene* scene = scenes->Scene(i)) {
      (void)scene->SceneType();
      (void)scene->GetClassImageIndex();
    }
  (void)scenes->GetLayersIDs();
  (void)scenes->MinGridStepCount();
  (void)scenes->HasAnstrichScene();
  TStavixStream out;
  scenes->SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  back->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(back->SceneCount() == scenes->SceneCount());
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  return 0;
}
