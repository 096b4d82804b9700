// A SQLite project PRJ001 with the four object types of the calculation
// module (ground mass G1GRGRM, foundation G1GRACTN, executions G1GRANLY and
// G1GRPANL; their class data in the general-data table named after the type,
// the shared fields OBJECTGUID, PARENTGUID, OBJECTOPT, ANTYPEGUID and
// RESOBJNAME in G1GROOPT; the engine messages G1GRWAER, the data-point
// tables G1GRDYDA and the data sequences G1GRSREG/G1GRSDAT of executions, the chosen
// results G1PCAREL of post-processing executions), holding one ground mass, one foundation
// and one execution made the way the project makes new objects.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/StavixTypes.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix::calctest {

class CalcProjectFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds an object of the type as the project adds one (class data
  // created, OBJECTGUID and OBJECTOPT 1 written); its location id.
  int32_t AddObject(const String& objectType, const String& name);
  // The object loaded with its tables and class data.
  StavixPtr<TSClass_StavixObject> LoadObject(int32_t locationID);
  // The class data of a loaded object (nullptr when it has none).
  static TS_Stavix* ClassData(TSClass_StavixObject& object);
  template <class T> static T* ClassDataAs(TSClass_StavixObject& object) {
    TS_Stavix* d = ClassData(object);
    return d && d->Is<T>() ? static_cast<T*>(d) : nullptr;
  }
  // The OBJECTGUID, PARENTGUID and OBJECTOPT of the object's G1GROOPT row
  // ("" / -1 without a row).
  String ObjectGUID(int32_t locationID);
  String ParentGUID(int32_t locationID);
  int ObjectOpt(int32_t locationID);
  // Sets the fields of the object's G1GROOPT row (a bound update).
  void SetResultFields(int32_t locationID, const String& parentGUID, int objectOpt);
  // Rows of a table (with the STAVIX_ prefix) that satisfy the condition.
  int Rows(const String& table, const String& where = u"1=1");
  void Sql(const String& text);

  std::string file_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_DatabaseProject> project;
  int32_t GroundMassID = 0;
  int32_t FoundationID = 0;
  int32_t ExecutionID = 0;
};

}  // namespace stavix::calctest
