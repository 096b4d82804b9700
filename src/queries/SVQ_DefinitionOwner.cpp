/*
 * Small helpers for validating definitions: finding the query above an item, recording a failure,
 * and splitting or searching text.
 */
#include "queries/SVQ_DefinitionOwner.h"

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"

namespace stavix {

const TSVQ_DefinitionOwner* OwningLayerQuery(const TS_Stavix& item) {
  // Starts at the parent, so an item is never its own owner.
  for (const TS_Stavix* p = item.ParentStavix; p; p = p->ParentStavix)
    if (auto* owner = dynamic_cast<const TSVQ_DefinitionOwner*>(p)) return owner;
  return nullptr;
}

// Answers false so that a check can record the failure and return in one statement.
bool SVQ_InvalidWith(TTS_ValidInfo& info, const TS_Stavix& item, const String& message) {
  info.IsValid = false;
  info.InvalidClass = const_cast<TS_Stavix*>(&item);
  info.ErrorMessage = message;
  return false;
}

std::vector<String> SVQ_SplitCommaList(StringView text) {
  Ext_Str::StringList list;
  Ext_Str::SplitByChar(text, u',', list, true, true);
  return list;
}

size_t SVQ_FindText(StringView text, StringView keyword, size_t start) {
  // An empty keyword counts as absent; otherwise it would match at every position.
  if (keyword.empty() || text.size() < keyword.size()) return StringView::npos;
  for (size_t i = start; i + keyword.size() <= text.size(); ++i)
    if (SameText(text.substr(i, keyword.size()), keyword)) return i;
  return StringView::npos;
}

}  // namespace stavix
