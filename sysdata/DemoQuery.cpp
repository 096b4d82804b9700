/*
 * Builds one object query in memory, a default join of two tables showing one field, and stores it
 * through the query object's own save method.
 */
#include "DemoQuery.h"

#include <filesystem>

#include "core/Ext_Str.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTables.h"

namespace stavix {

void WriteDemoQuery(const String& queryFolder) {
  AddQueryObjectQueryClasses();
  std::filesystem::create_directories(ToUtf8(queryFolder));
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->SetQueryName(u"All boreholes");
  query->SetQueryType(TSQ_QueryType::sqsqt_SysExecute);
  query->SetQueryResultType(TSQ_QueryResultType::sqqrt_loc);
  TSClass_SQSingleQuery* single = query->Queries()->UnionQueries()->AddQuery();
  single->SetName(u"Boreholes");
  single->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);
  // the register names the location, the head table makes it a borehole
  single->Tables()->AddTable(u"LOCREG");
  single->Tables()->AddTable(u"BHHEAD");
  single->Visuals()->AddVisual(u"LOCREG.SHORTNAME");
  // Folder and file name are joined as they stand, so queryFolder must already end with a path
  // separator.
  query->SaveStavixClassToFile(ToUtf8(queryFolder + kDemoQueryFileName));
}

}  // namespace stavix
