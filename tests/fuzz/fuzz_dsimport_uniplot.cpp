// Feeds arbitrary bytes as a UNIPLOT data-sequence file (header, column
// description and fixed-width data lines); the first byte chooses whether a
// series-name prefix is set.
#include "FuzzDataSeqImport.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  fuzz::DSFilter f;
  f.UniPlot = true;
  if (in.Selector & 1) f.SeriesNamePrefix = u"U ";
  f.ImportFileName = fuzz::DSWrite("uniplot.txt", in.Rest);
  fuzz::DSRun(f, size);
  return 0;
}
