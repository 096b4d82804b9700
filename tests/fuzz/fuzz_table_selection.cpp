// Feeds arbitrary texts to the table selection the way layouts and portal
// requests reach it: the first part is the stored expression macro, the
// second the stored parameter, the third the selection name and the fourth a
// quick-view value received for a name (the third part, or the fourth
// itself). The first byte chooses whether the quick view is allowed and
// which name the request gives. Afterwards the expression is resolved, its
// field and data-type references are listed (each once, never more than the
// macro has references), and the parameter is read as date and number.
#include <algorithm>
#include <exception>
#include <vector>

#include "FuzzInput.h"
#include "boreholelogs/TS_TableSelection.h"
#include "core/TS_ClassRegistry.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddTableSelectionClasses();
    return true;
  }();
  (void)classes;
  const fuzz::Input in(data, size);
  const auto parts = in.Parts(4);
  const String macro = FromUtf8(parts[0]), param = FromUtf8(parts[1]), name = FromUtf8(parts[2]),
               value = FromUtf8(parts[3]);
  try {
    auto s = TS_Stavix::CreateRoot<TSClass_TableSelection>();
    s->SetExpressionMacro(macro);
    s->SetSelectorDefaultParam(param);
    s->SetSelectionName(name);
    s->SetAllowQuickConfig((in.Selector & 1) != 0);
    const String macroBefore = s->ExpressionMacro();
    bool changed = false;
    try {
      changed = s->HasChangedQVSelector((in.Selector & 2) != 0 ? name : value, value);
    } catch (const std::exception&) {
      // a refused value changes nothing
      STAVIX_FUZZ_CHECK(s->ExpressionMacro() == macroBefore);
    }
    if (!changed) STAVIX_FUZZ_CHECK(s->ExpressionMacro() == macroBefore);
    // a replaced macro stays within its limit
    if (changed && !s->HasParam() && s->ExpressionMacro() != macroBefore)
      STAVIX_FUZZ_CHECK(s->ExpressionMacro().size() <= TSClass_TableSelection::kMaxQuickViewExpression);
    // the selector follows the items
    STAVIX_FUZZ_CHECK(s->Selector()->ExpressionMacro() == s->ExpressionMacro());
    STAVIX_FUZZ_CHECK(s->Selector()->SelectorDefaultParam() == s->SelectorDefaultParam());
    (void)s->Expression();
    (void)s->GetParamFrameText();
    (void)s->ParamAsDate();
    (void)s->ParamAsNumber();
    TQVSelectorList list;
    (void)s->HasQVSelector(&list);
    STAVIX_FUZZ_CHECK(list.size() <= 1);
    std::vector<String> fields, types;
    s->AddQueryFieldNames(fields);
    s->AddQueryFieldNames(fields);
    s->GetUsedDatTypes(types);
    s->GetUsedDatTypes(types);
    // every reference lies between "$" marks and is listed once
    const String m = s->ExpressionMacro();
    const size_t dollars = size_t(std::count(m.begin(), m.end(), u'$'));
    STAVIX_FUZZ_CHECK(fields.size() <= dollars);
    STAVIX_FUZZ_CHECK(types.size() <= dollars);
  } catch (const std::exception&) {
    // bad input raises an error of its own
  }
  return 0;
}
