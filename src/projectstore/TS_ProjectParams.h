// The parameters of one project of a project database (its key, names,
// option bits and additional parameters) and a list of them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringList;

class TSClass_ProjectParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_ProjectParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetObjectPathCollectionItemIdentifier() const override;
  int32_t GetClassImageIndex() const override { return 99; }
  // A project is shown by its name.
  String GetUserClassName() const override { return PrjName(); }

  String PrjID() const { return GetPVString(1); }
  void SetPrjID(const String& v) { SetPVString(1, v); }
  String PrjName() const { return GetPVString(2); }
  void SetPrjName(const String& v) { SetPVString(2, v); }
  String PrjAlias() const { return GetPVString(3); }
  void SetPrjAlias(const String& v) { SetPVString(3, v); }
  uint32_t PrjOptions() const { return GetPVWord32(4); }
  void SetPrjOptions(uint32_t v) { SetPVWord32(4, v); }
  String PrjAuthor() const { return GetPVString(5); }
  void SetPrjAuthor(const String& v) { SetPVString(5, v); }
  double PrjCreateDate() const { return GetPVTDateTime(6); }
  void SetPrjCreateDate(double v) { SetPVTDateTime(6, v); }
  String PrjDatabaseName() const { return GetPVString(7); }
  void SetPrjDatabaseName(const String& v) { SetPVString(7, v); }
  TSClass_StringList* EnhancedProjectParams() const;
  TSClass_StringList* GetEnhancedProjectParams() const { return EnhancedProjectParams(); }
  String PrjGUID() const { return GetPVString(9); }
  void SetPrjGUID(const String& v) { SetPVString(9, v); }

  bool Option(int bit) const { return (PrjOptions() >> bit) & 1u; }
  bool IsReadOnly() const { return Option(0); }
  bool GetIsReadOnly() const { return IsReadOnly(); }
  bool NoObjectInsert() const { return Option(1); }
  bool NoObjectDelete() const { return Option(2); }
  bool NoObjectExport() const { return Option(3); }
  bool QueryReadOnly() const { return Option(4); }
  bool IsHidden() const { return Option(5); }
  bool CreateObjectImperialUnit() const { return Option(6); }
  void SetCreateObjectImperialUnit(bool on);
  bool NoProjectDelete() const { return Option(7); }
  bool CanDelete() const { return !IsReadOnly() && !NoProjectDelete(); }

  // Empties the key, names, author, database name, options, date and
  // additional parameters; the GUID stays.
  void ClearProperties();
};

// The projects of a database, looked up by id ignoring case.
class TSClass_ProjectList : public TS_Stavix {
  STAVIX_CLASS(TSClass_ProjectList, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_ProjectParams* Project(int i) const { return static_cast<TSClass_ProjectParams*>(At(i)); }
  TSClass_ProjectParams* FindProject(StringView projectID) const;
  TSClass_ProjectParams* FindProjectParams(StringView projectID) const { return FindProject(projectID); }
  // The item of that database and project id (an empty database name finds
  // only items without one).
  TSClass_ProjectParams* FindProjectParams(StringView databaseName, StringView projectID) const;
  // Appends a copy unless an item of the same database and project id exists.
  void CheckAddProjectParams(const TSClass_ProjectParams& params);
  // The field names of the general-data tables of every object type of the
  // databases whose project of the list is open, sorted, each once.
  void GetGenDataFieldNames(std::vector<String>& list, uint32_t buildOptions) const;
  // A new item at the end of the list.
  TSClass_ProjectParams* AddProject();
};

}  // namespace stavix
