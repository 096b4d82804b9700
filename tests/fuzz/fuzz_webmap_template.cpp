// Feeds arbitrary texts to the tag scanner of web-map templates: every tag
// is replaced by nothing (the output never grows) or by its name and
// parameters (bounded by the caps).
#include <stdexcept>
#include <vector>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "maps/Stavix_NetUtils.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const String text = in.RestText();
  try {
    if (in.Selector % 2 == 0) {
      const String out = StavixReplaceTemplateTags(text, nullptr);
      STAVIX_FUZZ_CHECK(out.size() <= text.size());
    } else {
      const TStavixTagHandler echo = [](StringView name, const std::vector<TStavixTagParam>& params, String& r) {
        r.assign(name);
        for (const auto& p : params) r += p.Name + u"=" + p.Value;
        return true;
      };
      const String out = StavixReplaceTemplateTags(text, echo);
      STAVIX_FUZZ_CHECK(out.size() <= TStavixPageProducer::kMaxContentChars);
    }
  } catch (const EStavixError&) {
  }
  return 0;
}
