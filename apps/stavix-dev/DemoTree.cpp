/*
 * Builds the object-manager tree in memory and walks down it on demand. AllObjects calls
 * DemoProject, which calls Databases, so asking for the deepest node expands the levels above it
 * first. A found node is kept in a member; a missing one raises before that member is set, so a
 * later call searches again.
 */
#include "DemoTree.h"

#include <stdexcept>

#include "exchange/TS_Exchange.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"

namespace stavix {

void PrepareDevTreeClasses(bool withExchange) {
  AddQueryObjectQueryClasses();
  RegisterQuerySystemQueryServices();
  LoadSystemQueries(String());
  AddObjectTreeClasses();
  if (withExchange) AddExchangeClasses();
  CreateStavixApplication();
}

// Members are initialised in declaration order, so the host scope and the view exist before the
// tree is created and outlive it on destruction.
TDevDemoTree::TDevDemoTree() : tree_(TS_Stavix::CreateRoot<TSOM_Stavix>()) {
  tree_->TreeViewUI_AddRootClassNode(&view_);
  tree_->ExpandNode();
}

TSOMDB_Databases* TDevDemoTree::Databases() {
  if (databases_) return databases_;
  TSOMDB_Databases* databases = tree_->Databases();
  if (!databases) throw std::runtime_error("no database list");
  databases->ExpandNode();
  return databases_ = databases;
}

TSOMDB_Project* TDevDemoTree::DemoProject() {
  if (project_) return project_;
  TSOMDB_Database* demo = Databases()->FindDatabaseByName(u"Demo");
  if (!demo) throw std::runtime_error("no database Demo");
  demo->ExpandNode();
  TSOMDB_Project* project = demo->SearchProjektKnoten(u"DEMO01");
  if (!project) throw std::runtime_error("no project DEMO01");
  project->ExpandNode();
  return project_ = project;
}

TSOM_Elementar* TDevDemoTree::AllObjects() {
  if (all_) return all_;
  // The cast is unchecked; a null node stays null and is caught on the next line.
  auto* objects = static_cast<TSOMDB_Objects*>(DemoProject()->GetLocationsNode());
  if (!objects) throw std::runtime_error("no objects folder");
  objects->ExpandNode();
  TSOM_Elementar* all = objects->GetDescLocQuery(String());
  if (!all) throw std::runtime_error("no all-objects query");
  return all_ = all;
}

}  // namespace stavix
