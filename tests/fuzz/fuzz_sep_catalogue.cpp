// Feeds arbitrary bytes to the line readers of the SEP file and catalogue
// imports: every line is decoded (UTF-8 or the ANSI code page) and tested
// for starting a catalogue record, and the catalogue is cut into records as
// the import cuts it. Each line is looked at a bounded number of times.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "projectstore/PJO_ObjectImports.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    size_t start = 0, records = 0, lines = 0, written = 0;
    bool inRecord = false;
    while (start <= bytes.size()) {
      const size_t nl = bytes.find('\n', start);
      std::string_view line = bytes.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const String decoded = DecodeSEPLine(line);
      STAVIX_FUZZ_CHECK(decoded.size() <= line.size());
      if (IsSEPCatalogueRecordLine(WidenSEPBytes(line))) {
        inRecord = true;
      } else if (inRecord) {
        ++records;
        inRecord = false;
      }
      written += line.size();
      ++lines;
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
    STAVIX_FUZZ_CHECK(records <= lines && written <= size);
  } catch (const std::exception&) {
  }
  return 0;
}
