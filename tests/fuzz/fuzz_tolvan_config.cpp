// Feeds arbitrary bytes to the reader of the calculation-module configuration
// "TolvanConfig.set" (bit 0 of the selector: read from a memory stream, or
// through the file loader from a file of the scratch folder; bit 1: the
// default unit system is named in other letter case). A reading leaves the
// thread's text mode at the current mode, also when it fails; a configuration
// that was read answers its look-ups (work linear in its items: prerequisite
// chains stop at a cycle) and is written back, and the written form reads
// again with the same items.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "calculation/TS_Calculation.h"
#include "calculation/TS_TolvanConfig.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/DictionaryClasses.h"

using namespace stavix;

namespace {

void LookUps(const TSClass_Tolvan_Config& c) {
  const TSClass_InputProperties* props = c.InputProperties();
  const TSClass_Tolvan_UnitSystems* systems = c.TolvanUnitSystems();
  for (int i = 0; props && i < props->Count(); ++i) {
    const TSClass_InputProperty* p = props->Item(i);
    if (!p) continue;
    (void)p->GetUserClassName();
    (void)p->TolvanNumericDef(p->NumericDefinitions()->PropertyUnitGUID());
    (void)p->FindUnitGUID(c.DefaultUnitSystemGUID());
    TTS_ValidInfo info;
    (void)p->ClassIsValid(info);
    (void)p->NumericDefinitions()->HasWarningRange();
    (void)p->NumericDefinitions()->GetUserClassName();
  }
  const TSClass_Tolvan_Analyses* analyses = c.Tolvan_Analyses();
  for (int i = 0; analyses && i < analyses->Count() && i < 64; ++i) {
    const TSClass_Tolvan_Analyse* a = analyses->Item(i);
    if (!a) continue;
    const auto chain = analyses->PrerequisiteChain(a->GUID());
    STAVIX_FUZZ_CHECK(chain.size() <= size_t(analyses->Count()));
    (void)a->Models()->GetFirstFoundationClassGUID();
    TTolvanNameObjectList behaviours;
    a->Models()->AddBehaviours(behaviours);
  }
  TTolvanNameObjectList list;
  if (systems) systems->GetValidUnitSystems(list, 2);
  c.Tolvan_FoundationClasses()->GetFoundationTypesList(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddDictionaryClasses();
    AddCalculationClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  const String unitSystem = (in.Selector & 2) ? u"si" : u"SI";
  auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  bool read = false;
  try {
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("TolvanConfig.set", in.Rest);
      read = config->LoadFromConfigFile(file.string(), unitSystem);
    } else {
      TStavixStream s(in.RestBytes());
      config->LoadStavixClassFromStream(s);
      config->SelectDefaultUnitSystem(unitSystem);
      read = true;
    }
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  LookUps(*config);
  TStavixStream out;
  config->SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto back = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  back->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  STAVIX_FUZZ_CHECK(back->InputProperties()->Count() == config->InputProperties()->Count());
  STAVIX_FUZZ_CHECK(back->Tolvan_Analyses()->Count() == config->Tolvan_Analyses()->Count());
  return 0;
}
