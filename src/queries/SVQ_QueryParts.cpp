/*
 * Finds the parts of a stored layer query by fixed child numbers: a caller climbs from an object
 * to its query, picks a collection there and searches it by id. A missing part gives a null
 * pointer, 0 or an empty text.
 */
#include "queries/SVQ_QueryParts.h"

#include "core/TS_ClassRegistry.h"

namespace stavix {

namespace {
constexpr uint8_t kQueryDefinitionsIdent = 4;
constexpr uint8_t kQueryExecuteIdent = 5;
}  // namespace

TS_Stavix* SVQ_OwningQuery(const TS_Stavix& o) { return o.GetParentClass(kClassIdSVQ_LayerQuery); }

TS_Stavix* SVQ_DefinitionItems(const TS_Stavix& query, TSVQ_DefinitionList list) {
  TS_Stavix* definitions = query.GetChild(kQueryDefinitionsIdent);
  return definitions ? definitions->GetChild(uint8_t(list)) : nullptr;
}

TS_Stavix* SVQ_ExecuteItems(const TS_Stavix& query, TSVQ_ExecuteList list) {
  TS_Stavix* execute = query.GetChild(kQueryExecuteIdent);
  return execute ? execute->GetChild(uint8_t(list)) : nullptr;
}

TS_Stavix* SVQ_FindItemByID(const TS_Stavix* collection, uint32_t id) {
  if (!collection) return nullptr;
  for (int i = 0; i < collection->Count(); ++i) {
    TS_Stavix* item = collection->ObjectAt(i);
    // Items without an id property are passed over, so a search for 0 does not return them
    // although SVQ_ItemID reports 0 for them.
    if (item && item->GetProperty(1) && uint32_t(item->GetPVWord16(1)) == id) return item;
  }
  return nullptr;
}

uint16_t SVQ_ItemID(const TS_Stavix& item) { return item.GetProperty(1) ? item.GetPVWord16(1) : 0; }

String SVQ_ItemName(const TS_Stavix& item) { return item.GetProperty(2) ? item.GetPVString(2) : String(); }

}  // namespace stavix
