/*
 * Finds projects by id in two collections of a database: the parameter sets of its projects and
 * its open project objects. An object path step of the project class goes from the id in the step
 * to a parameter set, and from there to the ProjectNeeded callback, which supplies the project
 * object. The callbacks sit in one process-wide struct that has to be filled before such a step
 * can succeed. Both lookups walk their list from the front and compare ids with
 * SameProjectKeyText.
 */
#include "projectstore/TS_DatabaseProjects.h"

#include "core/TS_Collections.h"
#include "core/TS_ObjectPath.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DatabaseProjects, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DatabaseProjectsCache, TS_Stavix)

TProjectListServices& ProjectListServices() {
  // Created at the first call and shared by later ones, so a callback set through the returned
  // reference is seen by every caller.
  static TProjectListServices services;
  return services;
}

bool SameProjectKeyText(StringView a, StringView b) {
  // Two empty texts end here as equal. An empty text against "P1" fails the test below, so an item
  // without a key does not match a real id.
  if (a == b) return true;
  return !a.empty() && !b.empty() && SameText(a, b);
}

// ================================================================ projects of a database

void TSClass_DatabaseProjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ProjectParams>();
}

void TSClass_DatabaseProjects::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  OwnerDatabase = nullptr;
}

void TSClass_DatabaseProjects::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ProjectParams::StaticClassInfo();
}

TSClass_ProjectParams* TSClass_DatabaseProjects::FindProjectParams(StringView projectID) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = dynamic_cast<TSClass_ProjectParams*>(At(i)); p && SameProjectKeyText(p->PrjID(), projectID))
      return p;
  return nullptr;
}

TS_Stavix* TSClass_DatabaseProjects::ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) {
  if (classId != kClassIdDatabaseProject) return inherited::ObjectPathFindItem(classId, step);
  TSClass_ProjectParams* params = FindProjectParams(step.StavixObjectIdentifier());
  const auto& needed = ProjectListServices().ProjectNeeded;
  // An unknown id and an unset callback end in the same state; the step does not tell them apart.
  if (!params || !needed) {
    step.SetStateInvalidObjectIdentifier();
    return nullptr;
  }
  // OwnerDatabase may still be null here; the callback then goes by the database named in the
  // parameters.
  TSClass_DatabaseProject* project = needed(OwnerDatabase, *params);
  step.SetState(cpts_Successful, String());
  return project;
}

// ================================================================ open projects

void TSClass_DatabaseProjectsCache::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DatabaseProject>();
}

void TSClass_DatabaseProjectsCache::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DatabaseProject::StaticClassInfo();
}

// Gives nullptr for an empty slot or an item that is not an object, which is why FindProject tests
// the result before reading the id.
TSClass_DatabaseProject* TSClass_DatabaseProjectsCache::Project(int i) const {
  TS_Object* o = At(i);
  return o && o->IsObject() ? static_cast<TS_Stavix*>(o)->As<TSClass_DatabaseProject>() : nullptr;
}

TSClass_DatabaseProject* TSClass_DatabaseProjectsCache::FindProject(StringView projectID) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DatabaseProject* p = Project(i); p && SameProjectKeyText(p->ProjectID(), projectID)) return p;
  return nullptr;
}

}  // namespace stavix
