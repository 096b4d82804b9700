#pragma once
// Two searches over the shapes of a map's vector layers:
// - TSClass_EGIS_MapSearchQuery, the stored attribute search of a map: a
//   condition (OGR SQL WHERE dialect) over the layers marked for search,
//   selecting all matches, stepping through them one by one, or hiding what
//   does not match;
// - TEGISObjectSearch, a worker that collects the ids of one layer's shapes
//   (selected ones, those meeting a condition, or all) and may merge them
//   into one shape; the layer sources of topology operations use it.
//
// Threads: a map search runs on the thread of the map's viewer. An object
// search runs on a worker thread of its own that only reads the source layer
// and writes the caller's result object and temporary layer; the owner joins
// it (stop requested first) before any of these is freed, and reads the
// results only after it has ended.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "maps/GK_Types.h"

namespace stavix {

namespace gk {
class GkLayer;
class GkShape;
class GkVectorLayer;
class MapView;
}  // namespace gk

class TSClass_EGIS_Map;
class TSClass_EGIS_LayerElementarVector;
class TSClass_EGIS_MapSearchRequiredLayers;
class TOwnerThreadExecutor;

inline constexpr uint16_t kEGISMapSearchQueryClassID = 954;
// "Search"
inline constexpr uint16_t kEGISMsgSearch = 5002;
// "Matches"
inline constexpr uint16_t kEGISMsgMatches = 5009;
// "The Layer %s could not be found in the map."
inline constexpr uint16_t kEGISMsgLayerNotFound = 8131;
// "The following map query can not be executed: %s"
inline constexpr uint16_t kEGISMsgMapQueryFailed = 8132;
// "The Layer %s does not contain the field %s"
inline constexpr uint16_t kEGISMsgLayerFieldMissing = 8133;

enum TMapSearchExtent : uint8_t { mse_MapExtent = 0, mse_VisibleExtent = 1 };
enum TMapSearchMode : uint8_t { msm_SelectAllMatches = 0, msm_SelectSuccessively = 1, msm_HideNotMatching = 2 };
// Which shapes of a layer an object search takes.
enum TTSQLayerSourceType : uint8_t { lst_activeSelection = 0, lst_Condition = 1, lst_allObjects = 2 };
// The stored merge choice of a layer source.
enum TMergeMode : uint8_t { mm_None = 0, mm_Union = 1 };

// Four reals; -1 in all four while nothing is set.
struct TEGISSearchExtent {
  double XMin = -1, YMin = -1, XMax = -1, YMax = -1;
  bool IsSet() const { return XMin != -1 && YMin != -1 && XMax != -1 && YMax != -1; }
};

// Properties: 1 SearchExtentType, 2 SearchMode, 3 SearchCondition, 4
// RequiredLayers (child), 5 MoveToResults. Every operation acts on the map
// that is the query's nearest parent; without one it does nothing.
class TSClass_EGIS_MapSearchQuery : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_MapSearchQuery, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override {}
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 90; }

  TMapSearchExtent SearchExtentType() const { return TMapSearchExtent(GetPVByte(1)); }
  void SetSearchExtentType(TMapSearchExtent v);
  TMapSearchMode SearchMode() const { return TMapSearchMode(GetPVByte(2)); }
  void SetSearchMode(TMapSearchMode v);
  String SearchCondition() const { return GetPVString(3); }
  void SetSearchCondition(const String& v);
  TSClass_EGIS_MapSearchRequiredLayers* RequiredLayers() const;
  bool MoveToResults() const { return GetPVBoolean(5); }
  void SetMoveToResults(bool v) { SetPVBoolean(5, v); }

  // The map above the query and its viewer (nil when none).
  TSClass_EGIS_Map* Map() const;
  gk::MapView* GIS() const;
  bool HasActiveFilters() const;
  bool MoveToResultPossible() const { return SearchMode() != msm_HideNotMatching; }

  // Runs the search: with DoQueryChecks the required layers and fields are
  // checked first (8131 / 8133 inside 8132); then the mode runs and the
  // map's selection-changed event fires.
  void DoSearch(bool DoQueryChecks);
  void AddRequiredLayer(const String& ALayerName, const std::vector<String>& AFieldList);
  void AddRequiredLayer(const String& ALayerName, const String& AFieldName);
  void ClearSearchLayerList();
  // Marks the vector layer of that name for search; 8131 when no layer has it.
  void AddSearchLayerByName(const String& ALayerName);
  TSClass_EGIS_LayerElementarVector* GetLayerByFieldName(StringView AFieldName) const;

  // --- results
  int32_t ResultCount() const { return FResultCount; }
  const String& ResultText() const { return FResultString; }
  int32_t PercentageDone() const { return FPercentage; }
  const TEGISSearchExtent& ResultExtent() const { return FResultExtent; }
  std::function<void(TSClass_EGIS_MapSearchQuery*)> OnStatusChanged;

 private:
  void CheckRequiredLayers(TSClass_EGIS_Map& map) const;
  // The searched extent; nullopt: every shape (the map's full extent).
  bool SearchExtent(TSClass_EGIS_Map& map, gk::GkExtent& extent) const;
  std::vector<gk::GkShape*> Matches(TSClass_EGIS_Map& map, gk::GkVectorLayer& layer) const;
  int32_t SelectMatches(TSClass_EGIS_Map& map, TSClass_EGIS_LayerElementarVector& layer);

  bool FFirstSearch = true;
  // The matches of a successive search: kit layer and shape id (looked up
  // again when used, so a rebuilt layer leaves no dangling shape).
  std::vector<std::pair<const gk::GkLayer*, int64_t>> FResultShapes;
  int32_t FResultCount = 0;
  int32_t FPercentage = -1;
  String FResultString;
  TEGISSearchExtent FResultExtent;
  int32_t FCurrentSearchCursor = 0;
};

// ----------------------------------------------------------------------------- object search

// The results of an object search: the ids of the shapes found, or the one
// id of a merged shape in the caller's temporary layer.
class TThreadResultObj {
 public:
  TThreadResultObj();
  ~TThreadResultObj();
  TThreadResultObj(const TThreadResultObj&) = delete;
  TThreadResultObj& operator=(const TThreadResultObj&) = delete;

  TSClass_IDList* ResultUIDs() const { return FResultUIDs.get(); }
  int32_t ResultCounter() const { return FResultUIDs ? FResultUIDs->Count() : 0; }
  bool HasGeneratedResult = false;

 private:
  StavixPtr<TSClass_IDList> FResultUIDs;
};

// A worker that searches one kit layer. The owner starts it, may ask it to
// stop, and must join it (WaitFor, or the destructor) before the source
// layer, the result object or the temporary layer is freed. Its end notice
// (OnTerminate) runs through the owner thread's executor when one is given
// (the owner processes it), else on the owner's thread after WaitFor.
class TEGISObjectSearch {
 public:
  TEGISObjectSearch(gk::GkVectorLayer* ALayer, TTSQLayerSourceType ASourceType, bool AUseMergeMode,
                    gk::GkVectorLayer* ATempResLayer, TThreadResultObj* AThreadResObj, const String& ACondition);
  // Asks the worker to stop and joins it.
  ~TEGISObjectSearch();
  TEGISObjectSearch(const TEGISObjectSearch&) = delete;
  TEGISObjectSearch& operator=(const TEGISObjectSearch&) = delete;

  std::function<void()> OnTerminate;
  TOwnerThreadExecutor* Executor = nullptr;

  void Start();
  void Terminate();
  // Joins the worker; without an executor the end notice runs here.
  void WaitFor();
  bool Finished() const { return FFinished.load(); }
  // The error that ended the search early (a malformed condition), or null.
  std::exception_ptr Error() const { return FError; }

  // The search itself; the worker runs it, a test may call it directly.
  void Execute(std::stop_token stop);

 private:
  gk::GkVectorLayer* FSourceLayer;
  TTSQLayerSourceType FSourceType;
  String FCondition;
  bool FMergeMode;
  TThreadResultObj* FThreadResObj;
  gk::GkVectorLayer* FTempResLayer;
  std::jthread FThread;
  std::atomic<bool> FFinished{false};
  bool FNoticeSent = false;
  std::exception_ptr FError;
};

void AddEGISMapSearchClasses();

}  // namespace stavix
