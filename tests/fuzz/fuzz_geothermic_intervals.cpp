// Feeds arbitrary interval lists and end depths of stored presentation
// options to the interval construction and the coverage check.
#include <stdexcept>

#include "FuzzInput.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_SVQ_LayerQuery.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  try {
    AddLayerQueryClasses();
    auto options = TS_Stavix::CreateRoot<TSClass_LogLayerQueryGeothermic>();
    options->SetGeothermicDisplay(TLayerQueryGeothermicDisplay(in.Selector % 3));
    options->SetIntervalls(in.RestText());
    options->SetEndDepth(double(int8_t(in.Selector)) * 3.5);
    const bool any = options->PrepareIntervalls();
    STAVIX_FUZZ_CHECK(any == !options->CalcIntervalls.empty());
    // At most one interval per entry of the list; each below the one before.
    STAVIX_FUZZ_CHECK(options->CalcIntervalls.size() <= in.Rest.size() + 1);
    double previous = 0;
    for (const auto& i : options->CalcIntervalls) {
      STAVIX_FUZZ_CHECK(i->HG == previous && i->LG > i->HG);
      previous = i->LG;
    }
    options->IsHelpFullObject(double(in.Selector), double(in.Selector) * 2);
  } catch (const std::exception&) {
  }
  return 0;
}
