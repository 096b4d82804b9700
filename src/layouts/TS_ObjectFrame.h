#pragma once
// What both object frames share: the application's database registry as the
// frames reach it, the document around a frame, the master frame query of a
// portal request, and a query result seen as the objects a layout shows.
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "layouts/TS_GraphicDraw.h"

namespace stavix {

class TPJO_Database;
class TSClass_Databases;
class TSClass_DatabaseProject;
class TSClass_Graphic;
class TSClass_GraphicElementar;
class TSClass_ProjectParams;
class TSClass_SQQuery;
class TSClass_SQResult;
class TSClass_SQSingleQueries;
struct TSO_PortalData;

// Adds the object frames and their settings to the class registry (once).
void AddObjectFrameClasses();

// The database registry of the running application; nullptr without one
// (frames then answer no project and no database).
TSClass_Databases* FrameDatabaseRegistry();

// Opens every project of a result that a portal request named by its object
// ids; an id the request's database does not hold (or any other failure to
// open it) raises, so that the request fails instead of drawing empty frames.
void FrameRequestedProjectsNeeded(const TSClass_SQResult& result);

// The project of the parameters in the registry (nullptr when it is not open there).
TSClass_DatabaseProject* FrameFindProject(const TSClass_ProjectParams& params);
// The open database of that name in the registry, nullptr otherwise.
TPJO_Database* FrameFindOpenDatabase(const String& name);

// The frame queries take the request's query parameters (none: empty ones)
// with the database.
void FrameSetPortalQueryParams(TSClass_SQSingleQueries* queries, const TSO_PortalData* PortalData,
                               TPJO_Database* DataBase);
// Runs the master frame query (the first frame query, when its template
// defines destination fields) into Query; false when there is none to run.
bool FrameRunMasterQuery(TSClass_SQQuery& Query, TSClass_SQSingleQueries* queries, const TSO_PortalData* PortalData,
                         TPJO_Database& DataBase);

// One location in a layout: loads the layout into the document and links
// its first single-object frame (raises 2546 with the file name without
// one) to the location of the project, with the scale and version names;
// the page count is recomputed.
void GetImageGraph(TSClass_Graphic& Graphic, TSClass_DatabaseProject& TheProject, int32_t LocationID,
                   const String& VersionName, const String& LayoutFileName, int32_t Scale);
// GetImageGraph, then the page image of the image kind code; PageCount
// answers the document's page count.
Bytes GetImage(TSClass_Graphic& Graphic, TSClass_DatabaseProject& TheProject, int32_t LocationID,
               const String& VersionName, const String& LayoutFileName, const String& OutFileName, int32_t ImageType,
               int32_t MaxResolution, int32_t Compression, int32_t Scale, int32_t PageNumber, int32_t& PageCount);

// A query result whose objects the document distributes over its frames.
class TLayoutQueryResult : public ILayoutObjectResult {
 public:
  explicit TLayoutQueryResult(TSClass_SQResult& Result) : result_(Result) {}
  int32_t Count() const override;
  String ObjectName(int32_t Index) const override;
  bool OpenObjectProject(int32_t Index) override;
  // The condition's macros are resolved against the object's location.
  bool EvaluateCondition(int32_t Index, const String& Condition) override;
  TSClass_SQResult* SQResult() override { return &result_; }

 private:
  TSClass_SQResult& result_;
};

}  // namespace stavix
