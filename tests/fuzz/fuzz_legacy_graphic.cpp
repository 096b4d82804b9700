// Feeds arbitrary bytes to the loaders of graphics, sign and symbol libraries
// and section and site-plan scene lists as files of the previous generation:
// the selector chooses the kind (bits 0-2) and the stored minor version
// (bits 3-6); the file is that kind's header followed by the input, so that
// the legacy records and their conversion into current objects are reached.
// Every input either loads or raises; a load leaves no load context and no
// pending text mode behind, and a loaded object writes its class XML.
#include "FuzzClasses.h"
#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SitePlanScenes.h"

using namespace stavix;

namespace {

struct Kind {
  uint16_t TypeId;
  const char* Identity;
  uint8_t Major;
  const TS_ClassInfo& (*Class)();
};

const Kind kKinds[] = {
    {3000, "Stavix20-CADGRF", 0, &TSClass_Graphic::StaticClassInfo},
    {1607, "Stavix20-SGNLIB", 1, &TSClass_SignLib::StaticClassInfo},
    {1605, "Stavix20-SYMLIB", 1, &TSClass_SymbolLib::StaticClassInfo},
    {3101, "Stavix20-SSCENE", 0, &TSClass_SectionScenes::StaticClassInfo},
    {3109, "Stavix20-PSCENE", 0, &TSClass_SitePlanScenes::StaticClassInfo},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  static const bool streams = [] {
    RegisterLegacyStreamClasses();
    return true;
  }();
  (void)streams;
  const fuzz::Input in(data, size);
  const Kind& kind = kKinds[(in.Selector & 7) % (sizeof kKinds / sizeof kKinds[0])];
  const uint8_t minor = uint8_t((in.Selector >> 3) & 15);
  Bytes file{uint8_t(kind.TypeId), uint8_t(kind.TypeId >> 8)};
  const std::string id = kind.Identity;
  file.push_back(uint8_t(id.size()));
  file.push_back(0);
  file.insert(file.end(), id.begin(), id.end());
  file.push_back(kind.Major);
  file.push_back(minor);
  const Bytes rest = in.RestBytes();
  file.insert(file.end(), rest.begin(), rest.end());
  try {
    StavixPtr<TS_Stavix> object = TS_Stavix::CreateRoot(kind.Class());
    TStavixStream s(file);
    object->LoadStavixClassFromStream(s);
    (void)object->SaveToClassXMLString();
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(ActiveLegacyLoadContext() == nullptr);
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  return 0;
}
