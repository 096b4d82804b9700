// Feeds arbitrary texts to the reader of a portal request's date-time
// values: a day number, an ISO date with an optional time, or a dotted date.
// An accepted value is a finite date-time other than 0 (no date), and
// reading it is one pass over the text.
#include <cmath>
#include <cstdlib>

#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "queries/TS_SQSingleQuery.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  // a request value: at most a few kilobytes reach this reader
  if (in.Rest.size() > 4096) return 0;
  String text = in.RestText();
  if (in.Selector & 1) text = u"  " + text + u"  ";
  double value = 0;
  try {
    if (PortalReadDateTime(text, value) && (!std::isfinite(value) || value == 0)) std::abort();
  } catch (const std::exception&) {
    // a refused text may raise; any exception is a clean refusal here
  }
  return 0;
}
