// Feeds arbitrary bytes as a free ASCII data-sequence file; the first byte
// chooses the number of series (1 to 4), the depth column, the decimal
// delimiter and the reduction.
#include "FuzzDataSeqImport.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  fuzz::DSFilter f;
  f.SetSeriesCount(1 + (in.Selector & 3));
  f.DepthColumn = int16_t(1 + ((in.Selector >> 2) & 1));
  f.DataStart = int16_t(f.DepthColumn + 1);
  f.DecimalDelimiter = (in.Selector & 8) ? u"," : u".";
  f.AlternatDecChar = (in.Selector & 16) ? u',' : u' ';
  f.UsedReduction = int16_t(1 + ((in.Selector >> 5) & 3));
  f.ImportFileName = fuzz::DSWrite("free.txt", in.Rest);
  fuzz::DSRun(f, size);
  return 0;
}
