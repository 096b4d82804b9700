// Feeds arbitrary bytes as the four files of a ROST probe record (the import
// file, ".PST", ".AVD" and ".FVD", separated by NUL bytes); the first byte
// chooses the baseline. A successful import may be evaluated again for a
// second baseline.
#include "FuzzDataSeqImport.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  const std::vector<std::string_view> parts = in.Parts(4);
  fuzz::DSFilter f;
  f.Descriptor = u"ROSTSOND";
  f.RostBaseLine = double(in.Selector) / 16;
  f.ImportFileName = fuzz::DSWrite("probe.ROS", parts[0]);
  fuzz::DSWrite("probe.PST", parts[1]);
  fuzz::DSWrite("probe.AVD", parts[2]);
  fuzz::DSWrite("probe.FVD", parts[3]);
  auto o = fuzz::DSObject();
  try {
    o->DATASEQ_Import(f);
    if (o->DATASEQ_CanChangeRostBasis()) o->DATASEQ_ChangeRostBasis(f.RostBaseLine + 1);
  } catch (const std::exception&) {
  }
  return 0;
}
