// Comparison lists: limit values for parameters of a measurement data type,
// grouped into ordered classes (a record belongs to the first list whose
// limits it keeps), with the groups of each data type as stored in the
// system library file COMPLIST.SYS.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "core/TS_StringList.h"
#include "core/TS_ValidInfo.h"
#include "measurements/MeasurementDescriptionAccess.h"

namespace stavix {

class TSClass_FieldDef;
class TSClass_FieldDefs;
class TSClass_Record;
class TSClass_Table;
class TSClass_CompListGroup;

// What the comparison lists need of the measurement description.
struct TCompListServices {
  // The parameter field of the name in the data type that owns a list
  // (the data type as a complex data type of the description); null when none.
  std::function<TSClass_FieldDef*(TS_Stavix& dataType, StringView fieldName)> FindDataTypeField;
  // Converts a legacy COMPLIST.SYS object (stream version below 2) into the collection.
  std::function<void(TStream& s, TS_Stavix& collection)> ConvertLegacyCollection;
};
TCompListServices& CompListServices();


// One limit of a list.
class TSClass_CompListField : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompListField, TS_Stavix)
 public:
  void InitProperties() override;
  // The record view of a list's fields: 0 long name, 1 field name, 2 limit,
  // 3 unit, 4 the field definition in the class XML form (record: TSClass_Record).
  void CollectionItemToRecord(void* record) override;
  void CollectionItemFromRecord(void* record) override;

  TSClass_FieldDef* Field() const;
  double Value() const { return GetPVReal(2); }
  void SetValue(double v) { SetPVReal(2, v); }
  TSClass_StringList* Faktoren_Unused() const { return GetChild<TSClass_StringList>(3); }
  int32_t Options() const { return GetPVInt32(4); }
  void SetOptions(int32_t v) { SetPVInt32(4, v); }
  String Formula_Unused() const { return GetPVString(5); }
  void SetFormula_Unused(const String& v) { SetPVString(5, v); }
  // The field definition's name and unit (empty without one).
  String FieldName() const;
  String FieldUnit() const;
};

class TSClass_CompListFields : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompListFields, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_CompListField* ListField(int i) const { return static_cast<TSClass_CompListField*>(At(i)); }
  // The first field whose field-definition name is the name, ignoring case.
  TSClass_CompListField* FIELD_Get(StringView fieldName) const;
  // Appends each field's long name with the field.
  void FIELD_GetNameList(std::vector<std::pair<String, TS_Stavix*>>& list) const;
};

class TSClass_CompList : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompList, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  bool GetDisplayCompareFrame() const override;
  bool CollectionCompareItemID(String& id) const override {
    id = ListName();
    return true;
  }
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String ListName() const { return GetPVString(1); }
  void SetListName(const String& v) { SetPVString(1, v); }
  String Short() const { return GetPVString(2); }
  void SetShort(const String& v) { SetPVString(2, v); }
  String Stand() const { return GetPVString(3); }
  void SetStand(const String& v) { SetPVString(3, v); }
  TSClass_CompListFields* CompListFields() const { return GetChild<TSClass_CompListFields>(4); }
  TSClass_StringList* Formeln_Unused() const { return GetChild<TSClass_StringList>(5); }
  uint32_t Options() const { return GetPVWord32(6); }
  void SetOptions(uint32_t v) { SetPVWord32(6, v); }

  TSClass_CompListField* FIELD_Get(StringView fieldName) const { return CompListFields()->FIELD_Get(fieldName); }
  // Adds a limit for a copy of the field definition.
  TSClass_CompListField* AddField(const TSClass_FieldDef& field, double limit);
  // Short, or ListName when Short is empty: the class a classification answers.
  String ClassName() const;
  // The descriptor of the measurement data type that owns the list, or empty.
  String MemberOfDatTyp() const;
  TSClass_CompListGroup* Group() const;
  // Writes the list as "[COMPLIST]" text (UTF-8 with a byte-order mark);
  // nothing when the list belongs to no group.
  void ExportToFile(const String& fileName) const;
  String ExportText() const;
  // Reads such a text (UTF-8, or Windows-1252 when it is not UTF-8); a text
  // without the marker line or cut short before the list lines shows message
  // 7380 and changes nothing (false).
  bool ImportFromFile(const String& fileName);
  bool ImportText(StringView text);
};

class TSClass_CompLists : public TS_Stavix {
  STAVIX_CLASS(TSClass_CompLists, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_CompList* List(int i) const { return static_cast<TSClass_CompList*>(At(i)); }
  TSClass_CompList* COMPLIST_Get(StringView listName) const;
};

}  // namespace stavix
