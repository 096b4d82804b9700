#pragma once
// Topology processes of a map: a process is a named, ordered list of
// operations; each takes source A and source B (TS_EGIS_TopoSources.h) and
// writes its result shapes into a result layer of its own by union,
// intersection, difference, symmetric difference, convex hull, buffer, or a
// comparison that picks the shapes of A and B that do or do not meet. A
// source may be the result of another operation of the same process, so
// operations chain. The last process used is kept in the user's settings.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "maps/GK_Topology.h"

namespace stavix {

namespace gk {
class GkShape;
class GkVectorLayer;
}  // namespace gk

class TSClass_EGIS_Map;
class TSClass_EGIS_TSQSources;
class TSClass_EGIS_TSQSource;
class TSClass_EGIS_TopoOperations;

// "Process", "Processes", "Operations"
inline constexpr uint16_t kEGISMsgTopoProcess = 8219;
inline constexpr uint16_t kEGISMsgTopoProcesses = 8220;
inline constexpr uint16_t kEGISMsgTopoOperations = 8221;
// "The operation [%s] cannot be executed. The first source definition has no results."
inline constexpr uint16_t kEGISMsgTopoNoResults = 8263;
// "The operation [%s] cannot be executed. The first source definition has multiple results. ..."
inline constexpr uint16_t kEGISMsgTopoMultipleResults = 8264;
// The user settings that keep the last process: "ChildWindows\EGIS".
inline constexpr char16_t kEGISTopoRegSubKey[] = u"ChildWindows\\";
inline constexpr char16_t kEGISTopoRegSection[] = u"EGIS\\";
inline constexpr char16_t kEGISTopoRegIdent[] = u"LastTopoOperation";

enum TTopoOpType : uint8_t {
  tot_Union = 0,
  tot_Intersect = 1,
  tot_Difference = 2,
  tot_SymDifference = 3,
  tot_ConvexHull = 4,
  tot_Buffer = 5,
  tot_Compare = 6,
};
enum TLayerCompareType : uint8_t { lct_Match = 0, lct_NoMatch = 1, lct_MatchAOnly = 2, lct_MatchBOnly = 3 };
enum TPreviewType : uint8_t { pt_Symbol = 0, pt_RealData = 1 };

// Property 1 Distance (map units, default 10).
class TSClass_EGIS_BufferOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_BufferOptions, TS_Stavix)
 public:
  void InitProperties() override;
  double Distance() const { return GetPVReal(1); }
  void SetDistance(double v) { SetPVReal(1, v); }
};

// Properties 1 CompareType, 2 UseToleranceDistance, 3 ToleranceDistance
// (the tolerance is kept and edited, the comparison does not use it).
class TSClass_EGIS_CompareOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_CompareOptions, TS_Stavix)
 public:
  void InitProperties() override;
  TLayerCompareType CompareType() const { return TLayerCompareType(GetPVByte(1)); }
  void SetCompareType(TLayerCompareType v) { SetPVByte(1, uint8_t(v)); }
  bool UseToleranceDistance() const { return GetPVBoolean(2); }
  void SetUseToleranceDistance(bool v) { SetPVBoolean(2, v); }
  double ToleranceDistance() const { return GetPVReal(3); }
  void SetToleranceDistance(double v) { SetPVReal(3, v); }
};

// Children 1 BufferOptions, 2 CompareOptions.
class TSClass_EGIS_TopoOperationParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TopoOperationParams, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_EGIS_BufferOptions* BufferOptions() const;
  TSClass_EGIS_CompareOptions* CompareOptions() const;
};

// Properties 1 DisplayName, 2 OperationType; children 3 EGIS_TSQSources,
// 4 EGIS_TopoOperationParams.
class TSClass_EGIS_TopoOperation : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TopoOperation, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  void SetUserClassName(const String& name) override { SetDisplayName(name); }
  int32_t GetClassImageIndex() const override { return 108; }

  String DisplayName() const { return GetPVString(1); }
  void SetDisplayName(const String& v) { SetPVString(1, v); }
  TTopoOpType OperationType() const { return TTopoOpType(GetPVByte(2)); }
  void SetOperationType(TTopoOpType v) { SetPVByte(2, uint8_t(v)); }
  TSClass_EGIS_TSQSources* EGIS_TSQSources() const;
  TSClass_EGIS_TopoOperationParams* EGIS_TopoOperationParams() const;
  // Source A (item 1) and B (item 2), nil when missing.
  TSClass_EGIS_TSQSource* SourceA() const;
  TSClass_EGIS_TSQSource* SourceB() const;

  static void GetOperationNames(std::vector<String>& AList);
  static TTopoOpType OpTypeByName(StringView AOpName);
  static String OpNameByType(TTopoOpType AOpType);
  // Raises "internal Error: 5253/070111" for convex hull and buffer.
  static gk::GkCombineType TranslateToTatukCombineType(TTopoOpType AOpType);

  // The map of the nearest processes collection, remembered.
  TSClass_EGIS_Map* TargetMap();
  // Runs the operation into its result layer. An operation that reaches
  // itself again through result links raises an error, as does a link that
  // names no operation of the process.
  void Execute();
  gk::GkShape* GetResult(int AIndex) const;
  int32_t ResultCount() const { return FResultUIDs ? FResultUIDs->Count() : 0; }
  gk::GkVectorLayer* ResultLayer() const { return FResultLayer.get(); }
  // The outcome for a preview (a new geometry).
  gk::GkGeometry CalculatePreview(const gk::GkGeometry& AInputShapeA, const gk::GkGeometry& AInputShapeB,
                                  const gk::GkGeometry& AInputShapeC) const;
  // Source A always (when present); source B for the two-source types.
  std::vector<TS_Stavix*> TreeChildren() const;
  void TreeViewUI_CreateChildNodes() override;
  bool RealDataPreview() const;
  void SetRealDataPreview(bool v);

  std::function<void(int32_t AValue)> OnProgress;
  int32_t Progress() const { return FProgress; }

 private:
  void ClearResults();
  void AddResult(const gk::GkShape& shape);
  void AddResult(const gk::GkGeometry& geometry);
  TSClass_EGIS_TopoOperation* FindOperation(const String& name) const;
  // The one shape of source A (checks 8263 / 8264); nil when there is none.
  const gk::GkShape* FirstSourceShape();
  void RunCombination();
  void RunSingleShape();
  void RunComparison();

  StavixPtr<TSClass_IDList> FResultUIDs;
  std::unique_ptr<gk::GkVectorLayer> FResultLayer;
  TSClass_EGIS_Map* FTargetMap = nullptr;
  bool FTargetMapLooked = false;
  int32_t FProgress = -1;
  bool FExecuting = false;
};

// A collection of operations; items get sort ids 1, 2, ...
class TSClass_EGIS_TopoOperations : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TopoOperations, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 402; }
  void AfterAddCollectionItem() override { SetSortIDsByOrder(); }

  TSClass_EGIS_TopoOperation* Operation(int index) const;
  TSClass_EGIS_TopoOperation* AddOperation();
};

// Property 1 DisplayName; child 2 EGIS_TopoOperations. Stored on its own as
// "Stavix-StavixEmbeddedGISProcess" 1.0.
class TSClass_EGIS_TopoProcess : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TopoProcess, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  void SetUserClassName(const String& name) override { SetPVString(1, name); }
  int32_t GetClassImageIndex() const override { return 341; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;

  String DisplayName() const { return GetPVString(1); }
  void SetDisplayName(const String& v) { SetPVString(1, v); }
  TSClass_EGIS_TopoOperations* EGIS_TopoOperations() const;
  // The process was read from a stored tree.
  bool WasLoaded() const;

  // The process as class XML text in the user's settings.
  void SaveToUserRegistry();
  // Loads the stored process when there is one; a damaged one is ignored.
  void LoadFromUserRegistry();
};

// A collection of processes, connected to the map they work on.
class TSClass_EGIS_TopoProcesses : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TopoProcesses, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }

  void ConnectMap(TSClass_EGIS_Map* AMap) { FStavixMap = AMap; }
  TSClass_EGIS_Map* Map() const { return FStavixMap; }
  TPreviewType PreviewType() const { return FPreviewType; }
  void SetPreviewType(TPreviewType v) { FPreviewType = v; }
  TSClass_EGIS_TopoProcess* Process(int index) const;

 private:
  TSClass_EGIS_Map* FStavixMap = nullptr;
  TPreviewType FPreviewType = pt_Symbol;
};

void AddEGISTopologyClasses();

}  // namespace stavix
