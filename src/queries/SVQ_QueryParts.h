// Finding the parts of a layer query from any object inside it: the query
// itself, its definition collections and its execute collections, and
// items by id. The look-ups follow the query's stored structure (the query
// holds its definitions as child 4 and its execute part as child 5), so
// they serve every class stored inside a query.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

// Class identifier of the layer query.
inline constexpr uint16_t kClassIdSVQ_LayerQuery = 857;

// Definition collections of a query's definitions part.
enum class TSVQ_DefinitionList : uint8_t { Clausels = 1, Layers = 2, Pakete = 3, Folgen = 4 };
// Collections of a query's execute part.
enum class TSVQ_ExecuteList : uint8_t {
  Classifications = 1,
  Generalisations = 2,
  ProfileTypes = 3,
  Calculations = 4,
  Geothermics = 5
};

// The nearest layer query above the object; none outside a query.
TS_Stavix* SVQ_OwningQuery(const TS_Stavix& o);
// A definition collection of the query; none when the query lacks it.
TS_Stavix* SVQ_DefinitionItems(const TS_Stavix& query, TSVQ_DefinitionList list);
// An execute collection of the query; none when the query lacks it.
TS_Stavix* SVQ_ExecuteItems(const TS_Stavix& query, TSVQ_ExecuteList list);
// The first item of a collection whose id (property 1) is the id; none when absent.
TS_Stavix* SVQ_FindItemByID(const TS_Stavix* collection, uint32_t id);
// The id (property 1) of an item of a query collection.
uint16_t SVQ_ItemID(const TS_Stavix& item);
// The name (property 2) of an item of a query collection.
String SVQ_ItemName(const TS_Stavix& item);

}  // namespace stavix
