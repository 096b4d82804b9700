// Feeds arbitrary bytes to the reader of the grain-size configuration file
// "GrainConf.sxk": with or without stream header (bit 0 of the selector:
// read from a memory stream, or through the file loader from a file of the
// scratch folder). A reading leaves the text mode of the thread at the
// current mode, also when it fails; a configuration that was read is written
// back (without header after a header-less file, then with it), and each
// written form reads again.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_Reports.h"

using namespace stavix;

namespace {

// The checks of the identification rules and metering-time sets: linear in
// their ranges and times.
void Validate(const TSClass_GrainConfiguration& c) {
  const TSClass_GrainConfIdents* idents = c.Idents();
  for (int i = 0; idents && i < idents->Count() && i < 64; ++i)
    if (const TSClass_GrainConfIdent* ident = idents->Ident(i)) {
      TTS_ValidInfo info;
      (void)ident->ClassIsValid(info);
    }
  const TSClass_GrainConfAreometerDefaultTimesSets* sets = c.AreometerDefaultTimesSets();
  for (int i = 0; sets && i < sets->Count() && i < 64; ++i)
    if (const TSClass_GrainConfAreometerDefaultTimesSet* set = sets->TimesSet(i)) {
      TTS_ValidInfo info;
      (void)set->ClassIsValid(info);
    }
  (void)(sets ? sets->GetDefaultSet() : nullptr);
}

// Writes the configuration and reads the written bytes again.
void WriteAndReadBack(TSClass_GrainConfiguration& c) {
  TStavixStream out;
  c.SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto back = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
  back->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddReportClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  auto config = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
  bool read = false;
  try {
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("GrainConf.sxk", in.Rest);
      config->LoadFromConfigFile(file.string());
      STAVIX_FUZZ_CHECK(config->LoadedFromFile);
    } else {
      TStavixStream s(in.RestBytes());
      config->LoadStavixClassFromStream(s);
    }
    read = true;
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  Validate(*config);
  // What was read is written back and reads again: a header-less
  // configuration once in its own form, then with the header.
  const bool headerless = config->WithOutStreamVersion;
  WriteAndReadBack(*config);
  if (headerless) WriteAndReadBack(*config);
  return 0;
}
