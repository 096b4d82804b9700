// Feeds arbitrary configured statements and coordinate texts to the binding
// of the terrain-height and district statements: the statement (before the
// first NUL) gets the two following parts bound as its coordinates. Format
// items other than two "%s", and coordinates that are no finite numbers,
// raise errors; a bound statement carries exactly the two values and never
// their texts.
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  const std::vector<std::string_view> parts = in.Parts(3);
  const String statement = FromUtf8(parts.size() > 0 ? parts[0] : std::string_view());
  const String x = FromUtf8(parts.size() > 1 ? parts[1] : std::string_view());
  const String y = FromUtf8(parts.size() > 2 ? parts[2] : std::string_view());
  try {
    const TSDO_SQLCondition bound = TPJO_Database::ZURUV_BindStatement(statement, x, y);
    STAVIX_FUZZ_CHECK(bound.ParamCount() == 2);
    const String rendered = bound.Render();
    STAVIX_FUZZ_CHECK(rendered.size() <= statement.size() + 32);
  } catch (const std::exception&) {
  }
  return 0;
}
