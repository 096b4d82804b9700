// Feeds arbitrary bytes to the reader of ground-description configurations
// (".UGL"): with the stream header of the configuration files (selector bit
// 0 puts it in front) or as a header-less file of the previous format. A
// configuration that reads answers its lists and registers its dictionaries;
// written again, it reads back with the same standards; a failed reading
// leaves the text mode of the next reading untouched.
#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "objects/TS_UGLConfig.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddUGLConfigClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  try {
    Bytes bytes;
    if (in.Selector & 1) {
      const std::string id = "STAVIX-UGLCONFIG";
      bytes = {0, 0, uint8_t(id.size()), 0};
      bytes.insert(bytes.end(), id.begin(), id.end());
      bytes.push_back(1);
      bytes.push_back(0);
    }
    const Bytes rest = in.RestBytes();
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    conf->ConfDescriptor = u"FUZZ";
    TStavixStream s(bytes);
    bool read = false;
    try {
      conf->LoadStavixClassFromStream(s);
      read = true;
    } catch (const std::exception&) {
    }
    STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
    if (!read) return 0;
    std::vector<String> list;
    conf->GetDictionaryList(list);
    conf->GetDescriptionTypeList(list);
    (void)conf->CountDescriptionTypes();
    auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    conf->AddUGLDictionaries(*registration);
    TStavixStream written;
    conf->SaveStavixClassToStream(written);
    written.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    back->LoadStavixClassFromStream(written);
    STAVIX_FUZZ_CHECK(back->UGL_Conf_Standards()->Count() == conf->UGL_Conf_Standards()->Count());
  } catch (const std::exception&) {
  }
  return 0;
}
