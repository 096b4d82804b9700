// The field lists of a single query beyond the object identity:
//
// - display fields (TSClass_SQVisuals): read with every row; their values,
//   each followed by its appended text, make a result object's display name,
//   and they may sort the rows;
// - sort fields (TSClass_SQOrders): only sort; each says whether it sorts the
//   object-query SQL ("ForSOM"), the layout data and template parameters, or
//   both;
// - result fields (TSClass_SQResultFields): extra columns of GIS results and
//   exports.
//
// Field names are a logical table name, "." and a field name. All three lists
// tell which tables a user-join query needs (HasTable). A single query builds
// its SELECT list from AddToSelectList / GetFieldList and its ORDER BY list
// from GetVisualAndOrderOrderBy.
//
// Note the numbering of the sort kinds: ascending is 1 for a display field
// and 0 for a sort field. Both are stored as byte ordinals.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

enum class TSQ_VisualSort : uint8_t { sqvs_NoSort = 0, sqvs_AscSort = 1, sqvs_DescSort = 2 };
enum class TSQ_OrderSort : uint8_t { sqvo_AscSort = 0, sqvo_DescSort = 1 };

// A list of SELECT or ORDER BY field names. Membership ("already in the
// list", "stands in the list") compares names ignoring case.
using TSQFieldNameList = std::vector<String>;

// ---------------------------------------------------------------- display fields

class TSClass_SQVisual : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQVisual, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6934); }
  // "not defined" for an empty field name, else the field name followed
  // directly by the appended text.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 306; }
  bool CollectionCompareItemID(String& id) const override {
    id = FieldName();
    return true;
  }

  String FieldName() const { return GetPVString(1); }
  void SetFieldName(const String& v) { SetPVString(1, v); }
  // The text written after the field's value in a result object's display name.
  String ExtendText() const { return GetPVString(2); }
  void SetExtendText(const String& v) { SetPVString(2, v); }
  TSQ_VisualSort SortType() const { return TSQ_VisualSort(GetPVByte(3)); }
  void SetSortType(TSQ_VisualSort v) { SetPVByte(3, uint8_t(v)); }
};

class TSClass_SQVisuals : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQVisuals, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6934); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 153; }
  uint16_t GetClassChangeMsg() const override { return 306; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQVisual* Visual(int i) const { return static_cast<TSClass_SQVisual*>(At(i)); }
  // Appends a display field (ascending unless a sort kind is given).
  TSClass_SQVisual* AddVisual(const String& fieldName = String(), const String& extendText = String(),
                              TSQ_VisualSort sortType = TSQ_VisualSort::sqvs_AscSort);
  // Some display field's table part (the text before ".") equals the name, ignoring case.
  bool HasTable(StringView tableName) const;
  // The field names that are not empty, in order, joined by ", " (a name may repeat).
  String GetFieldList() const;
  // Appends each field name that is not empty and not yet in the list.
  void AddToSelectList(TSQFieldNameList& list) const;
  // The sort list: each field that is not empty and sorts, in order, with
  // " DESC" for a descending one, joined by ", ".
  String GetOrderBy() const;
  // The same, taking only fields whose name stands in the list.
  String GetOrderBy(const TSQFieldNameList& fieldList) const;
};

// ---------------------------------------------------------------- sort fields

class TSClass_SQOrder : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQOrder, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6951); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return SortType() == TSQ_OrderSort::sqvo_DescSort ? 255 : 254; }
  uint16_t GetClassChangeMsg() const override { return 306; }
  bool CollectionCompareItemID(String& id) const override {
    id = FieldName();
    return true;
  }

  String FieldName() const { return GetPVString(1); }
  void SetFieldName(const String& v) { SetPVString(1, v); }
  TSQ_OrderSort SortType() const { return TSQ_OrderSort(GetPVByte(2)); }
  void SetSortType(TSQ_OrderSort v) { SetPVByte(2, uint8_t(v)); }
  // Sorts the rows of the object-query SQL.
  bool ForObjectQuery() const { return GetPVBoolean(3); }
  void SetForObjectQuery(bool v) { SetPVBoolean(3, v); }
  // Sorts layout data and template parameters.
  bool ForLayoutData() const { return GetPVBoolean(4); }
  void SetForLayoutData(bool v) { SetPVBoolean(4, v); }
  // The flag that decides for one use: the object query when forSOM is true.
  bool UsedFor(bool forSOM) const { return forSOM ? ForObjectQuery() : ForLayoutData(); }
};

class TSClass_SQOrders : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQOrders, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6951); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 184; }
  uint16_t GetClassChangeMsg() const override { return 306; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQOrder* Order(int i) const { return static_cast<TSClass_SQOrder*>(At(i)); }
  // Appends a sort field: ascending, used by the object query and by layout data.
  TSClass_SQOrder* AddOrder(const String& fieldName = String());
  bool HasTable(StringView tableName) const;
  // The sort list of the fields that are not empty and used for forSOM.
  String GetOrderBy(bool forSOM) const;
  // The same, taking only fields whose name stands in the list.
  String GetOrderBy(bool forSOM, const TSQFieldNameList& fieldList) const;
  // Appends each field used for forSOM that is not yet in the list. Fields
  // without a name are left out: they would leave a gap in a SELECT list.
  void AddToSelectList(bool forSOM, TSQFieldNameList& list) const;
};

// ---------------------------------------------------------------- result fields

class TSClass_SQResultField : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQResultField, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6958); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GetClassChangeMsg() const override { return 306; }

  String FieldName() const { return GetPVString(1); }
  void SetFieldName(const String& v) { SetPVString(1, v); }
};

class TSClass_SQResultFields : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQResultFields, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6958); }
  // "Result fields (Export)".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 109; }
  uint16_t GetClassChangeMsg() const override { return 306; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQResultField* ResultField(int i) const { return static_cast<TSClass_SQResultField*>(At(i)); }
  TSClass_SQResultField* AddResultField(const String& fieldName);
  bool HasTable(StringView tableName) const;
  // Appends each field name not yet in the list (fields without a name are left out).
  void AddToSelectList(TSQFieldNameList& list) const;
};

// ---------------------------------------------------------------- both sort lists

// The sort list of a single query: the display fields' list, then the sort
// fields' list for forSOM, joined by ", " (an empty part leaves no
// separator). With a field list only fields that stand in it are taken.
// Either list may be missing.
String GetVisualAndOrderOrderBy(const TSClass_SQVisuals* visuals, const TSClass_SQOrders* orders, bool forSOM,
                                const TSQFieldNameList* fieldList = nullptr);

// The table part of a query field name: the text before the first "."; empty without one.
String SQFieldTablePart(StringView fieldName);

}  // namespace stavix
