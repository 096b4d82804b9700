/*
 * Splits the three comma-separated texts of a search definition into lists that runs can read
 * without parsing again.
 */
#include "queries/TS_SVQ_SearchDef.h"

#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_SearchDef, TS_Stavix)

std::vector<String> SVQ_SplitSearchDefinition(StringView text) {
  static constexpr StringView kInTree = u"INTREE";
  std::vector<String> list;
  String rest(text);
  // "A%,INTREE(B,C),D" yields INTREEB and INTREEC, then the entries of the remainder "A%,,D".
  // Erasing the group is what lets the loop advance; a group lacking a bracket ends it and stays
  // in the plain text.
  for (size_t at = SVQ_FindText(rest, kInTree); at != String::npos; at = SVQ_FindText(rest, kInTree)) {
    const size_t open = rest.find(u'(', at + kInTree.size());
    if (open == String::npos) break;
    const size_t close = rest.find(u')', open + 1);
    if (close == String::npos) break;
    for (String& code : SVQ_SplitCommaList(StringView(rest).substr(open + 1, close - open - 1)))
      list.push_back(String(kInTree) + code);
    rest.erase(at, close + 1 - at);
  }
  for (String& entry : SVQ_SplitCommaList(rest)) list.push_back(std::move(entry));
  return list;
}

void TSClass_SVQ_SearchDef::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  Prepare();
}

void TSClass_SVQ_SearchDef::FreeRuntimeFields() {
  listDef_.clear();
  listQuant_.clear();
  listFZ_.clear();
  inherited::FreeRuntimeFields();
}

void TSClass_SVQ_SearchDef::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The lists are rebuilt from this object's own texts, not copied from the source, so the texts
  // must already be assigned.
  Prepare();
}

void TSClass_SVQ_SearchDef::Prepare() {
  listDef_ = SVQ_SplitSearchDefinition(SingleDef());
  listQuant_ = SVQ_SplitCommaList(SingleQuant());
  listFZ_ = SVQ_SplitCommaList(SingleFZ());
}

}  // namespace stavix
