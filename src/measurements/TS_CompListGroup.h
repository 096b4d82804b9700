// Groups of comparison lists: classification of a record and comparison of
// single values against one list; the groups of the data types in COMPLIST.SYS.
#pragma once

#include <utility>
#include <vector>

#include "measurements/TS_CompList.h"

namespace stavix {

class TSClass_CompListGroup : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompListGroup, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void SetUserClassName(const String& name) override { SetGroupName(name); }
  String GetObjectPathCollectionItemIdentifier() const override { return GroupName(); }
  TS_Stavix* NamedCollectionItems() const override { return CompLists(); }
  bool CollectionCompareItemID(String& id) const override {
    id = GroupName();
    return true;
  }
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  // Each list of the group is a child node.
  void TreeViewUI_CreateChildNodes() override;

  String GroupName() const { return GetPVString(1); }
  void SetGroupName(const String& v) { SetPVString(1, v); }
  String Short() const { return GetPVString(2); }
  void SetShort(const String& v) { SetPVString(2, v); }
  TSClass_CompLists* CompLists() const { return GetChild<TSClass_CompLists>(3); }
  TSClass_StringList* Formeln_Unused() const { return GetChild<TSClass_StringList>(4); }
  uint32_t Options() const { return GetPVWord32(5); }
  void SetOptions(uint32_t v) { SetPVWord32(5, v); }

  TSClass_CompList* COMPLIST_Get(StringView listName) const { return CompLists()->COMPLIST_Get(listName); }
  TSClass_CompList* AddList(const String& listName, const String& shortName);
  void COMPLIST_GetListNames(std::vector<String>& list) const;

  // The record value in the unit of the list field; false (compareValue
  // unchanged) when no conversion between the units is known.
  static bool LISTCOMPARE_TryGetRecordCompareValue(const TSClass_FieldDef& recordFieldDef,
                                                   const TSClass_CompListField& compListField, double& compareValue,
                                                   double recordValue);
  // The class of a record of a table: the short name (or name) of the first
  // list none of its values exceeds, ">" and the last list when all are
  // exceeded, empty when no list names a field of the record, "Unit Error"
  // when a unit cannot be converted.
  String LISTCOMPARE_ClassificateRecord(const TSClass_Record& record) const;
  // True when the value at the field index exceeds the list field's limit;
  // then the result record holds field name, long name, limit, unit,
  // converted value, ratio and excess in percent, with the field index as record id.
  static bool LISTCOMPARE_CalculateField(const TSClass_Record& record, const TSClass_FieldDef& field,
                                         TSClass_Record& compareResult, const TSClass_CompListField& compListField,
                                         int fieldIndex);
  static bool LISTCOMPARE_CalculateField(const TSClass_Record& record, const TSClass_FieldDef& field,
                                         const TSClass_CompListField& compListField, int fieldIndex);
  // Appends one result row (the seven columns above) per named field that
  // exceeds its limit in the list.
  static void LISTCOMPARE_CalculateRecord(const TSClass_CompList& compList, const TSClass_Record& record,
                                          TSClass_Table& results, const std::vector<String>& fields,
                                          const TSClass_FieldDefs& fieldDefs);
};

class TSClass_CompListGroups : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompListGroups, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_CompListGroup* Group(int i) const { return static_cast<TSClass_CompListGroup*>(At(i)); }
  TSClass_CompListGroup* AddGroup(const String& groupName);
  TSClass_CompListGroup* GROUP_Get(StringView groupName) const;
  // Clears the list and fills the group names.
  void GROUPS_GetList(std::vector<String>& list) const;
  // Clears the list and adds "group: list" for every list of every group.
  void LISTS_GetAll(std::vector<String>& list) const;
};

// The groups of one data type in COMPLIST.SYS.
class TSClass_CompListDatTyp : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompListDatTyp, TS_Stavix)
 public:
  void InitProperties() override;
  String DatTyp() const { return GetPVString(1); }
  void SetDatTyp(const String& v) { SetPVString(1, v); }
  TSClass_CompListGroups* Groups() const { return GetChild<TSClass_CompListGroups>(2); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
};

// The root object of COMPLIST.SYS.
class TSClass_CompListCollection : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompListCollection, TS_Stavix)
 public:
  void InitProperties() override;
  // The current stream (version 2) is read as stored; an older one goes
  // through the legacy converter in text mode 0.
  void LoadStavixClassFromStream(TStream& s) override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_CompListDatTyp* Entry(int i) const { return static_cast<TSClass_CompListDatTyp*>(At(i)); }
};

}  // namespace stavix
