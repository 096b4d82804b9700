// Feeds arbitrary bytes to the readers of the two files of the SEP to SEP3
// conversion: the conversion configuration "ABDBSEP3.CNV" (bit 0 of the
// selector clear; 8-bit or UTF-16 texts by the stored version; bit 1: from
// a memory stream or through the file loader) and the code list
// "SVZ-SEP1-SEP3.trl" (bit 0 set; imported into a default conversion). A
// reading leaves the thread's text mode at the current mode, also when it
// fails; what was read answers its look-ups and is written back, and the
// written form reads again with the same conversions.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/StavixStreamTextMode.h"
#include "core/TS_ClassRegistry.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"

using namespace stavix;

namespace {

void LookUps(const TSClass_ObjectConvertConfig& config) {
  (void)config.GetObjectConversion(u"SEP");
  const TSClass_ObjectConversions* list = config.ObjectConversions();
  for (int i = 0; list && i < list->Count(); ++i) {
    const TSClass_ObjectConversion* c = list->Item(i);
    if (!c) continue;
    (void)c->HasObjectType(u"sep");
    if (const TSClass_SvzCodeTransformer* svz = c->SvzCodeTransformer()) {
      if (const TSClass_SvzCodeTransformDictionary* d = svz->GetDictionary(u"CODE", u"CODE", u"S3PETRO")) {
        String alternative;
        (void)d->ConvertCode(u"Ton", alternative);
        (void)d->ConvertCodeParts(u"Tonig");
      }
    }
    if (const TSClass_DictCodeTransformer* head = c->GenCodeTransformer()) (void)head->TranformCode(u"BOHRVERF", u"BT");
    if (const TSClass_DictCodeTransformers* more = c->DictTransformers()) (void)more->GetDictTransformer(u"S3STAMM");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddExchangeClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  const std::filesystem::path folder = fuzz::ScratchFolder() / "sep3conf";
  std::filesystem::create_directories(folder);
  if (in.Selector & 1) {
    std::ofstream(folder / "SVZ-SEP1-SEP3.trl", std::ios::binary | std::ios::trunc)
        .write(in.Rest.data(), std::streamsize(in.Rest.size()));
    auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
    try {
      config->Initialize(String(), FromUtf8(folder.string() + "/"));
      LookUps(*config);
    } catch (const std::exception&) {
    }
    STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
    return 0;
  }
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  bool read = false;
  try {
    if (in.Selector & 2) {
      const std::filesystem::path file = folder / "ABDBSEP3.CNV";
      fuzz::WriteFuzzFile(file, in.Rest);
      config->LoadStandard(FromUtf8(file.string()));
    } else {
      TStavixStream s(in.RestBytes());
      config->LoadStavixClassFromStream(s);
    }
    read = true;
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  LookUps(*config);
  TStavixStream out;
  config->SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto again = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  again->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(again->ObjectConversions()->Count() == config->ObjectConversions()->Count());
  return 0;
}
