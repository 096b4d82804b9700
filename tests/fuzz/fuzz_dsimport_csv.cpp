// Feeds arbitrary bytes as a CSV data-sequence file (columns split at the
// list separator); the first byte chooses the number of series, the depth
// column and the reduction.
#include "FuzzDataSeqImport.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  fuzz::DSFilter f;
  f.SetSeriesCount(1 + (in.Selector & 7));
  f.DepthColumn = int16_t(1 + ((in.Selector >> 3) & 1));
  f.DataStart = int16_t(f.DepthColumn + 1);
  f.UsedReduction = int16_t(1 + ((in.Selector >> 4) & 3));
  f.ImportFileName = fuzz::DSWrite("data.CSV", in.Rest);
  fuzz::DSRun(f, size);
  return 0;
}
