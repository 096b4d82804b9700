// The object-manager tree of the configuration in use, shown into a memory
// view, with the method host its nodes need in scope while it lives; the
// demo's nodes are found and expanded on demand.
#pragma once

#include "core/StavixTypes.h"
#include "core/TSE_ViewHandlers.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMSY_System.h"

namespace stavix {

class TSOMDB_Databases;
class TSOMDB_Project;
class TSOM_Elementar;

// Registers the query and object-tree classes (and the exchange classes when
// asked), loads the system queries and creates the application.
void PrepareDevTreeClasses(bool withExchange);

class TDevDemoTree {
 public:
  TDevDemoTree();
  TDevDemoTree(const TDevDemoTree&) = delete;
  TDevDemoTree& operator=(const TDevDemoTree&) = delete;

  TSOM_Stavix& Tree() { return *tree_; }
  TSOM_MethodHost& Host() { return host_; }
  // Each node is found and expanded once, on the first call.
  // The expanded database list; raises when there is none.
  TSOMDB_Databases* Databases();
  // The expanded project DEMO01 of the database "Demo"; raises when missing.
  TSOMDB_Project* DemoProject();
  // The "All objects" query of DEMO01 (its objects folder expanded); raises when missing.
  TSOM_Elementar* AllObjects();

 private:
  TSOM_MethodHost host_;
  TSOM_MethodHostScope hostScope_{&host_};
  TSE_MemoryTreeViewHandler view_;
  StavixPtr<TSOM_Stavix> tree_;
  TSOMDB_Databases* databases_ = nullptr;
  TSOMDB_Project* project_ = nullptr;
  TSOM_Elementar* all_ = nullptr;
};

}  // namespace stavix
