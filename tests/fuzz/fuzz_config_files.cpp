// Feeds arbitrary bytes to the readers of three configuration files and of
// the marker image: the selector (mod 4) picks the users configuration
// "StavixUsers.set", the map page's "GoogleConfig.set", an update list
// ("STAVIX-UPDATES"), or the PNG header of a marker. Every reading leaves
// the thread's text mode at the current mode, also when it fails; what was
// read is written and reads again, and a map page configuration that was
// read fills its template.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "model/ModelClasses.h"
#include "model/TS_Updates.h"
#include "objectmanager/TS_StavixUsersConfig.h"
#include "service/ServiceClasses.h"
#include "service/GoogleHelper.h"
#include "service/TS_GoogleConfiguration.h"

using namespace stavix;

namespace {

template <class T>
void ReadWriteRead(const Bytes& bytes) {
  auto object = TS_Stavix::CreateGlobal<T>();
  try {
    TStavixStream s(bytes);
    object->LoadStavixClassFromStream(s);
  } catch (const std::exception&) {
    STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
    return;
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  TStavixStream out;
  object->SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto back = TS_Stavix::CreateGlobal<T>();
  back->LoadStavixClassFromStream(out);
  if constexpr (std::is_same_v<T, TSClass_StavixUsersConfig>) {
    TSClass_StavixUsers* users = back->StavixUsers();
    for (int i = 0; users && i < users->Count() && i < 16; ++i)
      if (TSClass_StavixUser* u = users->User(i)) {
        String result;
        u->WGISConfig()->AssignWGISParams(u"$%WebPortalPassword$?$%Region$", result);
      }
    (void)(users ? users->FindUser(u"GEO") : nullptr);
  }
  if constexpr (std::is_same_v<T, TSClass_GoogleConfiguration>) {
    (void)back->MarkerIconAnchorString();
    (void)back->DefaultMapTypeString();
    TGoogleHelper helper(u"");
    (void)helper.GetLocationHtmlFragment(u"1", u"2", false, back->HTMLTemplateString().substr(0, 256), u"id");
  }
  if constexpr (std::is_same_v<T, TSClass_Updates>) (void)back->GetLastBuildUpdate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    InitServiceClasses();
    AddModelClasses();
    AddStavixUsersClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  const Bytes bytes = in.RestBytes();
  try {
    switch (in.Selector % 4) {
      case 0: ReadWriteRead<TSClass_StavixUsersConfig>(bytes); break;
      // A version 4 or older file asks to download, which the service answers No: 1044.
      case 1: ReadWriteRead<TSClass_GoogleConfiguration>(bytes); break;
      case 2: ReadWriteRead<TSClass_Updates>(bytes); break;
      default: {
        int32_t w = 0, h = 0;
        if (PNGImageSize(bytes, w, h)) STAVIX_FUZZ_CHECK(w > 0 && h > 0);
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
