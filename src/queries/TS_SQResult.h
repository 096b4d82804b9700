// The result of an object query: the result objects (locations and
// measurement points named by their 16-character object identifier, with a
// display name) and the projects they belong to. The same classes hold the
// content of a stored object group.
//
// The query-level operations that work on the result alone (building a
// result from object identifiers, the object list, removing objects of a
// project, moving a group to other project parameters) live here so that
// the object query and the project store's group hooks share them.
#pragma once

#include <optional>
#include <vector>

#include "core/TS_OBJ.h"
#include "model/TS_FieldDef.h"
#include "model/TS_SQQuery.h"
#include "projectstore/PJO_LocRegInfo.h"

namespace stavix {

class TSClass_ProjectList;
class TSClass_ProjectParams;
class TSClass_DatabaseProject;
class TSClass_SQSingleQuery;

enum class TSQResultObjectType : uint8_t { tmofot_location = 0, tmofot_mespoint = 1 };

class TSClass_SQResultObject : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQResultObject, TS_Stavix)
 public:
  void InitProperties() override;
  // Clears HasINV, HasADC and KeepSequence.
  void InitRuntimeFields() override;
  // Copies HasINV and HasADC.
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override { return VisName(); }
  // 98 for a measurement point, 97 otherwise.
  int32_t GetClassImageIndex() const override;
  // The display name: the result sorts by it.
  Variant GetSortValue() const override;

  TSQResultObjectType ObjectType() const { return TSQResultObjectType(GetPVByte(1)); }
  void SetObjectType(TSQResultObjectType v) { SetPVByte(1, uint8_t(v)); }
  String ObjectIdent() const { return GetPVString(2); }
  void SetObjectIdent(const String& v) { SetPVString(2, v); }
  String VisName() const { return GetPVString(3); }
  void SetVisName(const String& v) { SetPVString(3, v); }

  // Characters 1-10 (project id and location number).
  String SVObjectID() const { return ObjectIdent().substr(0, 10); }
  // Characters 1-6.
  String PRJID() const { return ObjectIdent().substr(0, 6); }
  // Characters 7-10 as a decimal number; raises the conversion error when
  // they are no number.
  int32_t LocationID() const;
  String INVID() const { return ObjectIdent(); }
  // Characters 11-13.
  String INVTYPE() const;
  // The object-manager image by object type, measurements and documents.
  int32_t SOMImageIndex() const;
  // The inventory type is known (not "???").
  bool FullLocationIDCalulated() const;

  // --- run-time fields (not stored) ---
  bool HasINV = false;
  bool HasADC = false;
  bool KeepSequence = false;
  double FGoogleX = 0;
  double FGoogleY = 0;
  // The single query whose run added the object; none when it was added
  // otherwise. Only compared, never followed, until the owning query has
  // found it among its single queries again.
  const TSClass_SQSingleQuery* SourceQuery = nullptr;
};

class TSClass_SQResultObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQResultObjects, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQResultObject* Object(int i) const { return static_cast<TSClass_SQResultObject*>(At(i)); }

  // The first object of the type whose identifier equals objectID exactly.
  TSClass_SQResultObject* FindObject(TSQResultObjectType type, StringView objectID) const;
  // The first location whose first 10 characters are the project id and
  // the number as four digits.
  TSClass_SQResultObject* FindLocationObject(StringView projectID, int32_t locationID) const;
  TSClass_SQResultObject* FindMesPointObject(StringView invID) const {
    return FindObject(TSQResultObjectType::tmofot_mespoint, invID);
  }
  // Appends a location "<PRJID><LOCID 4 digits>???000".
  TSClass_SQResultObject* AddLocationObject(StringView projectID, int32_t locationID, const String& visName);
  // Appends a location with the given identifier.
  TSClass_SQResultObject* AddLocationObject(const String& invID, const String& visName);
  TSClass_SQResultObject* AddMesPointObject(const String& invID, const String& visName);

  // Some object's first 6 characters are the project id (exact comparison).
  bool UseThisProject(StringView projectID) const;
  // No measurement point / no location (both true when empty).
  bool OnlyLocations() const;
  bool OnlyMesPoints() const;
  void GetObjectIDs(std::vector<String>& items) const;
  // The identifiers of the objects of the inventory type (all for an empty
  // type; letter case ignored); with dictionaryNames also a line
  // "<id>\t<display name>" each.
  void GetObjectIDs(std::vector<String>& items, std::vector<String>* dictionaryNames, StringView invType) const;
  void GetObjectIDsDictionary(std::vector<String>& dictionaryNames) const;
  // Each inventory type once, in first-seen order, after those already listed.
  void GetObjectINVTypes(std::vector<String>& invTypes) const;
  void ResetKeepSequence();
  // Frees every object not marked KeepSequence, then clears the marks.
  void RemoveUnkeepedSequenceObjects();

 private:
  TSClass_SQResultObject* Append(TSQResultObjectType type, const String& invID, const String& visName);
};

class TSClass_SQResult : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQResult, TS_Stavix)
 public:
  void InitProperties() override;

  TSClass_SQResultObjects* GetObjects() const { return GetChild<TSClass_SQResultObjects>(1); }
  TSClass_ProjectList* GetProjects() const;
  // Frees all result objects and project entries.
  void Clear();
  // The index of the entry of the project id (letter case ignored), a copy
  // of the parameters added when there is none.
  int CheckAddProject(const TSClass_ProjectParams& params);
  // Copies a result object of another result into this one; none when its
  // project has no entry there or the object is here already.
  TSClass_SQResultObject* AddSQResultObject(const TSClass_SQResult& source, const TSClass_SQResultObject& object);
  // Removes the project entries no result object refers to (exact comparison).
  void DeleteUnUsedProjects();
  // The open project of the object's project entry, or none.
  TSClass_DatabaseProject* ProjektNeeded(const TSClass_SQResultObject& object) const;
  // Reads the register entry of the object's location in its project; none
  // when the project has no entry, cannot be opened or has no such location.
  TPJO_LOCRegInfo* ReadLOCREGInfo(const TSClass_SQResultObject& object, TPJ_LocRegLoadSet load,
                                  TUnitType unitType) const;

  // --- what the object query does with its result ---
  // Adds the object of the identifier (a location when the serial is
  // "000", else a measurement point) with the identifier as display name,
  // and the project of its first 6 characters with the database name
  // unless listed; clearResult empties the result first. Raises 5931 for an
  // identifier that is not 16 characters of the safe set (a "$" included);
  // what was added before stays. Answers the kind of the object.
  TSQ_QueryResultType MakeResultFromObjectID(const String& databaseName, const String& objectID, bool clearResult);
  // Clears the result and adds every identifier; the kind of the last one,
  // none for an empty list.
  std::optional<TSQ_QueryResultType> MakeResultFromObjectIDs(const String& databaseName,
                                                             const std::vector<String>& objectIDs);
  // One line per object: "<PRJID>,<location number>" for sqqrt_loc, the
  // identifier for sqqrt_mes.
  void GetObjectList(TSQ_QueryResultType resultType, std::vector<String>& list) const;
  // Removes the objects of the project (and location, unless -1), then the
  // unused projects; true when an object was removed.
  bool DeleteResultObj(StringView projectID, int32_t locationID);
  // When there are projects: the first takes a copy of the parameters and
  // every object the new project id in its first 6 characters.
  void ChangeGroupProjectParams(const TSClass_ProjectParams& params);
  // Sets the database name of every project entry.
  void SetProjectsDatabaseName(const String& databaseName);
};

// Registers the query-table, SQL-step, table-relation and result classes.
void AddQueryTableAndResultClasses();
// Fills the project store's group hooks from the result classes.
void RegisterQueryResultServices();

}  // namespace stavix
