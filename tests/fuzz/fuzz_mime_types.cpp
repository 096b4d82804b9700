// Feeds arbitrary texts to the readers of the shared MIME database: a glob
// list (globs2 form) with an extension to look up, and a type file's text
// with its description.
#include <stdexcept>

#include "FuzzInput.h"
#include "platform/MimeTypes.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  try {
    if (in.Selector % 2 == 0) {
      const auto parts = in.Parts(2);
      const std::string type = platform::MimeGlobMediaType(parts[1], parts[0]);
      STAVIX_FUZZ_CHECK(type.size() <= parts[1].size());
    } else {
      const std::string comment = platform::MimeTypeComment(in.Rest);
      // entities only shrink the text (a character reference gives at most 4 bytes)
      STAVIX_FUZZ_CHECK(comment.size() <= in.Rest.size());
    }
  } catch (const std::exception&) {
  }
  return 0;
}
