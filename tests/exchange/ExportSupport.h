// What the export-method tests share: a target SQLite database read back
// through the SQLite library, and an object-query node over a project
// database whose result is a fixed list of locations.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjectTreeTestSupport.h"
#include "core/StavixTypes.h"
#include "projectstore/PJO_PrjDefs.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix::exporttest {

// The rows of a statement, each value as text ("" for NULL).
inline std::vector<std::vector<std::string>> ReadRows(const std::string& file, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* v = sqlite3_column_text(st, c);
        row.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// The tables of a SQLite file, sorted.
inline std::vector<std::string> TableNames(const std::string& file) {
  std::vector<std::string> names;
  for (auto& row : ReadRows(file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
    names.push_back(row[0]);
  return names;
}

// An object-query node below a project node (whose project id is the
// query's template) below a database node, in a memory tree view; the query
// is a group of the given locations (a group's result is its content: it
// never runs).
struct QueryNode {
  somtest::TestTree Tree;
  somtest::TestNode* Node = nullptr;
  TSClass_SQQuery* Query = nullptr;

  // databaseName: the registered database whose projects the result names
  // (so that the objects can be loaded); empty: none.
  QueryNode(TPJO_Database* db, const String& projectID,
            const std::vector<std::pair<String, int32_t>>& locations, const String& databaseName = String()) {
    Tree.Root->Kind = TSOMNodeKind::Database;
    Tree.Root->Db = db;
    somtest::TestNode* project = Tree.Root->AddChild(TSOMNodeKind::Project, u"project");
    project->PrjId = projectID;
    project->TemplateId = projectID;
    Node = project->AddChild(TSOMNodeKind::ObjectQuery, u"query");
    Node->PrjId = projectID;
    Node->OwnDef = std::make_unique<TPJO_PrjDefObj>();
    auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    query->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
    for (const auto& [prj, loc] : locations) {
      query->QueryResult()->GetObjects()->AddLocationObject(prj, loc, prj + u"/" + IntToStr(loc));
      if (databaseName.empty()) continue;
      auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
      params->SetPrjID(prj);
      params->SetPrjDatabaseName(databaseName);
      query->QueryResult()->GetProjects()->CheckAddProjectParams(*params);
    }
    Query = query.get();
    Node->OwnDef->Obj_TSData = std::move(query);
  }
};

// A measurement-query node (below a database node) whose query is a group
// of the given measurement points.
struct MesQueryNode {
  somtest::TestTree Tree;
  somtest::TestNode* Node = nullptr;

  MesQueryNode(TPJO_Database* db, const std::vector<String>& points) {
    Tree.Root->Kind = TSOMNodeKind::Database;
    Tree.Root->Db = db;
    Node = Tree.Root->AddChild(TSOMNodeKind::MesQuery, u"points");
    Node->OwnDef = std::make_unique<TPJO_PrjDefObj>();
    auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    query->SetQueryExecuteType(TSQ_QueryExecuteType::sqqet_group);
    for (const String& invID : points) query->QueryResult()->GetObjects()->AddMesPointObject(invID, u"P " + invID.substr(10));
    Node->OwnDef->Obj_TSData = std::move(query);
  }
};

}  // namespace stavix::exporttest
