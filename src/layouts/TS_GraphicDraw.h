#pragma once
// What the document's drawing and data binding use besides the document
// itself: the extended draw options of a host that draws a document into a
// rectangle, the query result distributed over a layout's frames, and the
// data side of an object frame.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"

namespace stavix {

class TSClass_SQResult;
class TSClass_Graphic;
class TSClass_GraphicElementar;

// A legend that belongs to a legend scene of one of the document's
// cross-sections is broken off by its section (into plain elements, the
// scene deleted). The map area registers the handler at start-up; it answers
// true when the legend was such a legend (and the section took it over).
using TSectionLegendBreakOff = bool (*)(TSClass_Graphic& Graphic, TSClass_GraphicElementar& Legend);
void SetSectionLegendBreakOff(TSectionLegendBreakOff Handler);

// Options a host hands to DrawStavixClass; only TSL_ExtendedDrawOptions draws.
class TSL_ExtendedOptions : public TS_DrawClassOptions {};

class TSL_ExtendedDrawOptions : public TSL_ExtendedOptions {
 public:
  TSL_DrawOptions DrawOptions;
  bool KeepAspect = true;
};

// A query result whose objects are shown one per single-object frame or all
// together in multi-object frames.
class ILayoutObjectResult {
 public:
  virtual ~ILayoutObjectResult() = default;
  virtual int32_t Count() const = 0;
  virtual String ObjectName(int32_t Index) const = 0;
  // Finds the object's project among the result's projects and opens it;
  // false when it is missing or cannot be opened.
  virtual bool OpenObjectProject(int32_t Index) = 0;
  // The condition, its text macros resolved against the object's location,
  // evaluated; may raise.
  virtual bool EvaluateCondition(int32_t Index, const String& Condition) = 0;
  // The query result behind the objects; nullptr when there is none.
  virtual TSClass_SQResult* SQResult() { return nullptr; }
};

// The data side of a single- or multi-object frame (both frames implement
// it; an element of a frame kind without it takes no part in the binding).
class ILayoutObjectFrame {
 public:
  virtual ~ILayoutObjectFrame() = default;
  virtual void ClearData(bool Refresh) = 0;
  virtual void RefreshData(bool ClearFrameQueryParams) = 0;
  virtual void DataFromSOM(TS_Stavix* SOMClass) = 0;
  // The whole result; a single-object frame takes its first object.
  virtual void DataFromSQResult(ILayoutObjectResult& Result, TS_Stavix* SOMQuery, bool FirstPage,
                                TS_Stavix* SourceNode) = 0;
  virtual void CheckExecuteMasterFrameQuery() = 0;
  virtual void SetFlexPageCount(int32_t Count) = 0;
  // True when the frame binds itself to a fixed database of the source node.
  virtual bool CheckAssignSOMDB(TS_Stavix* SourceNode) = 0;
  // Connects the frame to the result's object (a link), or leaves it empty.
  virtual void ConnectToObject(ILayoutObjectResult& Result, int32_t Index, TS_Stavix* SOMQuery) = 0;
  virtual void SetEmpty() = 0;
};

}  // namespace stavix
