// The project lists of a configured database: the projects it holds (as an
// object path sees them) and the cache of its open projects.
#pragma once

#include <functional>

#include "core/TS_OBJ.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

class TSClass_DatabaseProject;

// What the project lists use of the database registry of the application
// root. Set by the application root when it is created; unset, no project
// is opened or found.
struct TProjectListServices {
  // The open project of the parameters, opened when needed; the database
  // is the configured database that listed them (nullptr: the one the
  // parameters name).
  std::function<TSClass_DatabaseProject*(TS_Stavix* database, TSClass_ProjectParams& params)> ProjectNeeded;
  // The open project of that database, or nullptr.
  std::function<TSClass_DatabaseProject*(const String& databaseName, const String& projectID)> FindProject;
};
TProjectListServices& ProjectListServices();

// Equal when both texts are the same, or both are non-empty and equal ignoring the case of ASCII letters.
bool SameProjectKeyText(StringView a, StringView b);

// The projects of one database as an object path sees them.
class TSClass_DatabaseProjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_DatabaseProjects, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // A project step (class 1071) names a project by its id: the project,
  // opened through the database registry.
  TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) override;

  TSClass_ProjectParams* Project(int i) const { return static_cast<TSClass_ProjectParams*>(At(i)); }
  TSClass_ProjectParams* FindProjectParams(StringView projectID) const;

  // The configured database the list was read from (not owned; run-time).
  TS_Stavix* OwnerDatabase = nullptr;
};

// The open projects of one database, keyed by project id.
class TSClass_DatabaseProjectsCache : public TS_Stavix {
  STAVIX_CLASS(TSClass_DatabaseProjectsCache, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_DatabaseProject* Project(int i) const;
  TSClass_DatabaseProject* FindProject(StringView projectID) const;
};

}  // namespace stavix
