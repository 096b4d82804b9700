// Feeds arbitrary bytes to the reader of the calculation engine's output and
// result documents: the node tree, the engine messages, the execution
// message, the data series with the sequences built from them, the
// data-point containers and the run date. Every count stays within what
// the document holds.
#include <stdexcept>
#include <string>

#include "FuzzInput.h"
#include "calculation/TS_TolvanEngineXML.h"

using namespace stavix;

namespace {

size_t CountNodes(const TTolvanXmlNode& n) {
  size_t count = 1;
  for (const auto& c : n.Children) count += CountNodes(*c);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto doc = ParseTolvanXml(data, size, u"fuzz.xml");
    STAVIX_FUZZ_CHECK(CountNodes(*doc) <= kTolvanMaxNodes);
    const TTolvanEngineMessages messages = ReadTolvanEngineMessages(*doc);
    STAVIX_FUZZ_CHECK(messages.ErrorCount + messages.WarningCount <= int(messages.Records.size()));
    String message;
    ReadTolvanExecuteMessage(*doc, message);
    const auto series = ReadTolvanDataSeries(*doc);
    const auto sequences = BuildTolvanDataSequences(series);
    STAVIX_FUZZ_CHECK(sequences.size() <= series.size());
    for (const auto& s : series) STAVIX_FUZZ_CHECK(s.Values.size() <= kTolvanMaxSeriesValues);
    for (const auto& s : sequences) STAVIX_FUZZ_CHECK(s.Lines.size() <= kTolvanMaxSeriesValues);
    const auto containers = ReadTolvanDataPointContainers(*doc);
    STAVIX_FUZZ_CHECK(containers.size() <= size);
    double runDate = 0;
    TolvanReadRunDate(doc->Attr(u"run-date"), doc->Attr(u"run-time"), runDate);
  } catch (const std::exception&) {
  }
  return 0;
}
