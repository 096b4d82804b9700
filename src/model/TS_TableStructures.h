// The collection of table structures of a schema, a project database or
// the built-in system tables.
#pragma once

#include <vector>

#include "model/TS_TableStructure.h"

namespace stavix {

class TSClass_TableStructures : public TS_Stavix {
  STAVIX_CLASS(TSClass_TableStructures, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 461; }
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  // Inside a definitions holder every structure is a child node; elsewhere none.
  void TreeViewUI_CreateChildNodes() override;

  TSClass_TableStructure* Structure(int i) const { return static_cast<TSClass_TableStructure*>(At(i)); }
  TSClass_TableStructure* TableStructureByName(StringView aName) const;
  TSClass_TableStructure* TableStructureByDescriptor(StringView aDescriptor) const;
  bool StructureChecked(StringView structureName) const;
  bool SetStructureFlag(StringView structureName);
  void DeleteTableStructure(StringView structureName);
  void AddTableStructuresForUnits(const std::vector<String>& aDescList);
  static bool CanHaveUnits(const std::vector<String>& aDescList);
  bool HasFieldsConvertUnits(const std::vector<String>& aDescList) const;
  void InsertStructures(const TSClass_TableStructures& aTableStructures);
  void SetDynamicUnitFldFmt(TUnitType unitType);
  void CopyUnitSystem(const String& aSourceGUID, const String& aDestGUID);
  void RemoveUnitSystem(const String& aGUID);
  void ConvertDynamicUnitToUCSSystem();
  // Appends a copy with the database table's physical types, positions and
  // lengths and its further columns; nothing when the descriptor exists.
  void AddDatabaseStructure(const TSClass_TableStructure& structure, const TSDO_DF_TabDef& physTabDef,
                            bool removePrjIDField);
};

}  // namespace stavix
