// Feeds arbitrary bytes to the reader of a section's scene list
// ("Stavix20-SSCENE"): bit 0 of the selector reads from a memory stream or
// through the file loader from a file of the scratch folder. A reading leaves
// the text mode of the thread at the current mode, also when it fails; a list
// that was read answers its look-ups, is written back, and the written form
// reads again with the same scenes.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SectionScenes.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddLayoutClasses();
    AddMapClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  bool read = false;
  try {
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("scenes.ssc", in.Rest);
      list->LoadStavixClassFromFile(file.string());
    } else {
      TStavixStream s(in.RestBytes());
      list->LoadStavixClassFromStream(s);
    }
    read = true;
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  const int32_t free = list->GetFreeSceneID();
  STAVIX_FUZZ_CHECK(free == -1 || (free >= 1 && free <= kMaxSectionSceneID));
  STAVIX_FUZZ_CHECK(free == -1 || list->FindSceneByID(free) == nullptr);
  for (int i = 0; i < list->SceneCount(); ++i)
    if (TSClass_SectionScene* scene = list->Scene(i)) {
      (void)scene->SceneObjectType();
      (void)scene->RequiresObjectLink();
      (void)scene->SceneElementNameIdent();
    }
  TStavixStream out;
  list->SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  back->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(back->SceneCount() == list->SceneCount());
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  return 0;
}
