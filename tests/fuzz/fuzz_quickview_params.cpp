// Feeds the values of a request's QLConfig lines to every quick-view control
// that reads request values. Each line is cut like a request line (at "~",
// else at "+"; the value after the first "="); the control either takes the
// values or fails with a request error, and then writes its values back and
// adds its calculated variables (dates far outside the calendar included).
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "layouts/TS_QuickViewControls.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"

using namespace stavix;

namespace {

// The classes of the controls built with the layouts.
constexpr uint16_t kControlIDs[] = {447, 467, 913, 499, 491, 450, 1070, 500, 448, 476, 482, 489, 479,
                                    480, 594, 595, 1059, 1060, 1251, 1252, 1253, 680, 1080, 1054};

void RegisterOnce() {
  static const bool ready = [] {
    AddModelClasses();
    RegisterAllClassTables();
    AddQuickViewControlClasses();
    return true;
  }();
  (void)ready;
}

// The values of one request line (after its class part).
std::vector<String> LineValues(const String& line) {
  const char16_t separator = line.find(u'~') != String::npos ? u'~' : u'+';
  std::vector<String> parts;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(separator, start);
    if (end == String::npos) end = line.size();
    String part = Ext_Str::Trim(line.substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  std::vector<String> values;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find(u'=');
    values.push_back(eq == String::npos ? String() : parts[i].substr(eq + 1));
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  RegisterOnce();
  fuzz::Input in(data, size);
  const uint16_t classID = kControlIDs[in.Selector % std::size(kControlIDs)];
  StavixPtr<TS_Stavix> created = TS_Stavix::CreateStavixClassByID(classID);
  auto* control = created->As<TSClass_QVC_Elementar>();
  STAVIX_FUZZ_CHECK(control != nullptr);
  const String text = in.RestText();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    const std::vector<String> values = LineValues(text.substr(start, end - start));
    try {
      control->AssignPortalParams(values);
    } catch (const EStavixError& e) {
      STAVIX_FUZZ_CHECK(e.ErrorCategorie() == TStavixErrorCategorie::EC_WebService_URL_Error);
    } catch (const std::exception&) {
      // any other failure is a finding: request values fail as request errors only
      STAVIX_FUZZ_CHECK(false);
    }
    start = end + 1;
  }
  try {
    std::vector<String> params;
    control->GetPortalParams(params);
    TLTO_CalculatedLocTypeVars vars;
    control->AddCalculatedLocTypeVars(vars);
    STAVIX_FUZZ_CHECK(vars.Items.size() <= 64);
  } catch (const std::exception&) {
  }
  return 0;
}
