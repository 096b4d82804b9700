#pragma once
// The object types of a schema shown in a list view of an editor.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_ObjectTypeDefinitions;
class TSE_CustomListViewHandler;
class TS_Stavix;

// Clears the list view and puts in the lines ("name [descriptor]" with the
// object of each), in one update that ends even when adding fails.
void ListViewUI_SetDescItems(TSE_CustomListViewHandler& handler,
                             const std::vector<std::pair<String, TS_Stavix*>>& lines);

// The lines of the schema's GetObjectTypeNames ("name [descriptor]" with the
// object type), sorted with the letter case ignored, put into the cleared
// list view in one update. A kind of -1 takes every object type.
void ListViewUI_GetObjectTypeNames(const TSClass_ObjectTypeDefinitions& schema, TSE_CustomListViewHandler& handler,
                                   int32_t spezType1, int32_t spezType2, StringView onlyThisTypes);
inline void ListViewUI_GetObjectTypeNames(const TSClass_ObjectTypeDefinitions& schema,
                                          TSE_CustomListViewHandler& handler, int32_t spezType1,
                                          StringView onlyThisTypes) {
  ListViewUI_GetObjectTypeNames(schema, handler, spezType1, -1, onlyThisTypes);
}
inline void ListViewUI_GetObjectTypeNames(const TSClass_ObjectTypeDefinitions& schema,
                                          TSE_CustomListViewHandler& handler, StringView onlyThisTypes) {
  ListViewUI_GetObjectTypeNames(schema, handler, -1, -1, onlyThisTypes);
}

}  // namespace stavix
