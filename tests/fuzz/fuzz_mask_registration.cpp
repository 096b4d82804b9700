// Feeds arbitrary bytes to the reader of the input-mask registration
// "MSKREG.SYS" (from a memory stream, or through the file loader when bit 0
// of the selector is set; the older format goes to the legacy converter). A
// registration that was read answers its lookups and choosers (with no mask
// files beside it), applies a hiding right, is written back and read again.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzClasses.h"
#include "core/StavixStream.h"
#include "measurements/TS_InputMaskRegistration.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  auto reg = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  reg->MaskFolder = FromUtf8((fuzz::ScratchFolder() / "nomasks" / "").string());
  bool read = false;
  try {
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("MSKREG.SYS", in.Rest);
      reg->LoadStavixClassFromFile(file.string());
    } else {
      TStavixStream s(in.RestBytes());
      reg->LoadStavixClassFromStream(s);
    }
    read = true;
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  try {
    const TSClass_InputMaskLists* lists = reg->MaskLists();
    const int n = lists ? std::min(lists->Count(), 16) : 0;
    for (int i = 0; i < n; ++i) {
      const String table = lists->List(i)->Descriptor();
      std::vector<String> names;
      reg->GetMaskNames(table, TStavixMaskType::smaskt_GeneralData, String(), names);
      bool changed = false;
      STAVIX_FUZZ_CHECK(reg->LoadStavixEditMask(table, TStavixMaskType::smaskt_GeneralData, {}, changed) == nullptr);
      (void)reg->TryLoadGridMask(table);
    }
    const TSClass_InputMaskRegistrationItems* items = reg->RegistrationItems();
    if (items && items->Count() > 0)
      reg->SetUserRights({{4, u"S", UpperCaseAscii(items->Item(0)->Descriptor()) + u"=0"}}, u"S");
    TStavixStream out;
    reg->SaveStavixClassToStream(out);
    out.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
    back->LoadStavixClassFromStream(out);
  } catch (const std::exception&) {
  }
  return 0;
}
