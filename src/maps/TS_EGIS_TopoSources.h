#pragma once
// The inputs of a topology operation: a source either takes shapes of a
// vector layer of the operation's target map (the selected ones, those
// meeting a condition, or all; merged into one shape on request) or refers
// to the results of another operation of the same process. A layer source
// collects its shapes with an object search and keeps them once executed.
// Also the stored descriptions of tile services.
//
// Threads: a layer source belongs to the thread of its map. Its search runs
// on a worker it owns; a new search stops and joins a running one first, and
// the source joins its worker before its results or temporary layer go.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "maps/TS_EGIS_MapSearchQuery.h"

namespace stavix {

namespace gk {
class GkShape;
class GkVectorLayer;
}  // namespace gk

class TSClass_EGIS_Map;
class TSClass_EGIS_TopoOperation;
class TSClass_EGIS_TSQLayerSource;
class TSClass_EGIS_TSQLinkSource;

// "Layer", "Result reference", "Selection", "No condition", "All objects"
inline constexpr uint16_t kEGISMsgSourceLayer = 3834;
inline constexpr uint16_t kEGISMsgSourceResultLink = 7897;
inline constexpr uint16_t kEGISMsgSourceSelection = 4891;
inline constexpr uint16_t kEGISMsgSourceNoCondition = 8217;
inline constexpr uint16_t kEGISMsgSourceAllObjects = 2316;
// "Data sources are currently checked. Please wait for completion before closing the dialogue!"
inline constexpr uint16_t kEGISMsgSourcesSearching = 8227;

enum TTSQSourceType : uint8_t { st_Layer = 0, st_ResultLink = 1 };

struct TTSQSourceTypeDesc {
  TTSQSourceType SourceType;
  uint16_t ResID;
};
inline constexpr TTSQSourceTypeDesc TSQSourceTypeDescs[] = {{st_Layer, kEGISMsgSourceLayer},
                                                           {st_ResultLink, kEGISMsgSourceResultLink}};

// Property 1 LinkName: the display name of another operation of the process.
class TSClass_EGIS_TSQLinkSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TSQLinkSource, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return LinkName(); }
  int32_t GetClassImageIndex() const override { return 112; }

  String LinkName() const { return GetPVString(1); }
  void SetLinkName(const String& v) { SetPVString(1, v); }
  // The names of the other operations of the process.
  void GetPossibleLinkSources(std::vector<String>& AList) const;
};

// Properties: 1 LayerName, 2 SourceType, 3 Condition, 4 MergeMode.
class TSClass_EGIS_TSQLayerSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TSQLayerSource, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 210; }
  // Invalid (8227) while a search runs.
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String LayerName() const { return GetPVString(1); }
  void SetLayerName(const String& v) { SetPVString(1, v); }
  TTSQLayerSourceType SourceType() const { return TTSQLayerSourceType(GetPVByte(2)); }
  void SetSourceType(TTSQLayerSourceType v) { SetPVByte(2, uint8_t(v)); }
  String Condition() const { return GetPVString(3); }
  void SetCondition(const String& v) { SetPVString(3, v); }
  TMergeMode MergeMode() const { return TMergeMode(GetPVByte(4)); }
  void SetMergeMode(TMergeMode v) { SetPVByte(4, uint8_t(v)); }

  // The display names of the vector layers of the target map.
  void GetMapLayerNames(std::vector<String>& AList) const;
  TSClass_EGIS_Map* TargetMap() const;
  // The kit layer of the vector layer named LayerName, looked up once.
  gk::GkVectorLayer* SourceLayer();

  // Starts a search (stopping a running one); when waiting, returns after
  // it ended with the source executed. A malformed condition raises the
  // kit's error after the wait.
  void StartGetSourceObjects(bool AWaitForFinish);
  // The end notice of a search (on the map's thread).
  void OnSearchFinished();
  // Runs a waiting search unless executed; true when it ran.
  bool ExecuteIfNeeded();
  gk::GkShape* GetResultObject(int AIndex) const;
  int32_t ResultCount() const { return FThreadResults ? FThreadResults->ResultCounter() : 0; }
  bool HasMergedResult() const { return FThreadResults && FThreadResults->HasGeneratedResult; }
  bool Executed() const { return FExecuted; }
  bool IsSearching() const { return FIsSearching; }
  // A search that ended without a notice (no owner executor) is taken in.
  void CheckSearchFinished();
  bool AllowMerge() const { return FAllowMerge; }
  void SetAllowMerge(bool v) { FAllowMerge = v; }
  std::function<void(TSClass_EGIS_TSQLayerSource*)> OnSearchResultAvailable;

 private:
  void MarkExecuted();

  bool FExecuted = false;
  std::mutex FSearchLock;
  bool FIsSearching = false;
  bool FInWaitForFinishMode = false;
  std::unique_ptr<gk::GkVectorLayer> FTempResLayer;
  std::unique_ptr<TThreadResultObj> FThreadResults;
  gk::GkVectorLayer* FSourceLayer = nullptr;
  bool FSourceLayerLooked = false;
  bool FAllowMerge = true;
  // Expires with the run-time fields: a queued end notice checks it.
  std::shared_ptr<bool> FAlive;
  // Declared last, so destroyed first: the worker writes the results and
  // the temporary layer above.
  std::unique_ptr<TEGISObjectSearch> FSearchThread;
};

// Property 1 SourceType; children 2 EGIS_TSQLayerSource, 3 EGIS_TSQLinkSource.
class TSClass_EGIS_TSQSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TSQSource, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }

  TTSQSourceType SourceType() const { return TTSQSourceType(GetPVByte(1)); }
  void SetSourceType(TTSQSourceType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_EGIS_TSQLayerSource* EGIS_TSQLayerSource() const;
  TSClass_EGIS_TSQLinkSource* EGIS_TSQLinkSource() const;
  // The child the source type selects (shown in the tree).
  std::vector<TS_Stavix*> TreeChildren() const;
  void TreeViewUI_CreateChildNodes() override;

  static void GetSourceTypeNames(std::vector<String>& AList);
  static TTSQSourceTypeDesc GetSourceTypeByName(StringView AName);
  static String GetSourceTypeNameByType(TTSQSourceType ASourceType);
};

// Sources of an operation: item 1 is source A, item 2 source B.
class TSClass_EGIS_TSQSources : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TSQSources, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void AfterAddCollectionItem() override { SetSortIDsByOrder(); }

  TSClass_EGIS_TSQSource* Source(int index) const;
  TSClass_EGIS_TSQSource* AddSource();
};

// Properties: 1 ServiceName, 2 ServiceDescription, 3 ServiceConfigString.
class TSClass_EGIS_TMSConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TMSConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return ServiceName(); }

  String ServiceName() const { return GetPVString(1); }
  void SetServiceName(const String& v) { SetPVString(1, v); }
  String ServiceDescription() const { return GetPVString(2); }
  void SetServiceDescription(const String& v) { SetPVString(2, v); }
  String ServiceConfigString() const { return GetPVString(3); }
  void SetServiceConfigString(const String& v) { SetPVString(3, v); }
};

class TSClass_EGIS_TMSConfigs : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_TMSConfigs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

void AddEGISTopoSourceClasses();

}  // namespace stavix
