// Object types built from short table lists, for the developer commands, the
// tests and the fuzz targets that convert objects between schemes.
#pragma once

#include <vector>

#include "core/StavixTypes.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

// One table of an object type: its descriptor, its kind, whether its records
// are numbered by depth, and its own fields as "NAME" (text) or "NAME:T"
// with the field type T ("N" number, "D" date, "M" memo ...).
struct TObjectTypeTable {
  const char16_t* Desc;
  int Type;
  bool DepthNumbered;
  std::vector<const char16_t*> Fields;
};

// The object type typeName with these tables. Each table starts with the
// fields of the system structure of its kind (of the location head when the
// kind has none); a field that structure already holds is not added again.
StavixPtr<TSClass_ObjectTypeDefinitions> BuildObjectTypeTables(const String& typeName,
                                                              const std::vector<TObjectTypeTable>& tables);

}  // namespace stavix
