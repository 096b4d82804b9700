// The configuration of an object query: the requirements a database and
// user must meet for a system query to apply, where a system-execute query
// hangs in the object manager, and which object-manager methods its node and
// its result nodes offer.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"
#include "queries/TSC_SQ.h"

namespace stavix {

class TSClass_IDList;
class TSClass_StringList;

// Where a system-execute query hangs: the kind of parent node, for location
// and measurement-point nodes the object types ("LOCTYPE" lines), whether
// it is shown only with results, and its position among its siblings.
class TSClass_SQConfigSysExecute : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQConfigSysExecute, TS_Stavix)
 public:
  void InitProperties() override;
  // "Display conditions".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 127; }
  uint16_t GetClassChangeMsg() const override { return 305; }

  TSQ_QueryParentNodeType ParentNodeType() const { return TSQ_QueryParentNodeType(GetPVByte(1)); }
  void SetParentNodeType(TSQ_QueryParentNodeType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_StringList* NodeConditions() const;
  bool OnlyIfResultsExists() const { return GetPVBoolean(3); }
  void SetOnlyIfResultsExists(bool v) { SetPVBoolean(3, v); }
  int32_t OrderID() const { return GetPVInt32(4); }
  void SetOrderID(int32_t v) { SetPVInt32(4, v); }
};

// The object-manager options of a query node: whether its result nodes
// open and show details, and the methods offered on the node and on its
// result nodes (an empty list offers every method).
class TSClass_SQConfigSOM : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQConfigSOM, TS_Stavix)
 public:
  void InitProperties() override;
  // "Display options".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 96; }
  uint16_t GetClassChangeMsg() const override { return 305; }

  bool AllowOpenChildNodes() const { return GetPVBoolean(1); }
  void SetAllowOpenChildNodes(bool v) { SetPVBoolean(1, v); }
  bool DetailsForChildsNodes() const { return GetPVBoolean(2); }
  void SetDetailsForChildsNodes(bool v) { SetPVBoolean(2, v); }
  TSClass_IDList* MethodListQuery() const;
  TSClass_IDList* MethodListResultObjects() const;
  // False while the list is empty, else true for a method not in it.
  bool IsHiddenQueryMethod(uint32_t methodVUID) const;
  bool IsHiddenResultObjectsMethod(uint32_t methodVUID) const;
};

// The configuration child of every object query.
class TSClass_SQConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQConfig, TS_Stavix)
 public:
  void InitProperties() override;
  // "Requirements".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 305; }
  // A comparison shows this frame when the requirement lines differ.
  bool GetDisplayCompareFrame() const override;
  // In a query: the system-execution settings (for a system-execution
  // query only) and the object-manager settings.
  void TreeViewUI_CreateChildNodes() override;

  // Requirements on the database and user as name=value lines (Username,
  // WORKSTATIONLOGIN, ADOConnectionHas, LOCTYPE, DatType).
  TSClass_StringList* QueryConditions() const;
  TSClass_SQConfigSysExecute* ConfigSysExecute() const { return GetChild<TSClass_SQConfigSysExecute>(2); }
  TSClass_SQConfigSOM* ConfigSOM() const { return GetChild<TSClass_SQConfigSOM>(3); }
};

// Adds the configuration classes.
void AddQueryConfigClasses();

}  // namespace stavix
