#pragma once
// The run-time data of a data-sequence series: per bound location object the
// loaded value tables and the pictures built from them, and per series the
// stacked pictures and the value range. Never stored; rebuilt by every
// picture calculation of the element.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class TSClass_Table;

// Unset minima and maxima of value ranges.
constexpr double kDataSeqNoMin = 1.7e38;
constexpr double kDataSeqNoMax = -1.7e38;

// The data of one series for one location object. The tables hold column
// 0 depth, 1 value text, 2 label text, 3 angle.
class TDataSequenceObjectData {
 public:
  TDataSequenceObjectData();
  ~TDataSequenceObjectData();
  TDataSequenceObjectData(const TDataSequenceObjectData&) = delete;
  TDataSequenceObjectData& operator=(const TDataSequenceObjectData&) = delete;

  String INVID;
  StavixPtr<TSClass_Table> LoadedData;
  StavixPtr<TSClass_Table> LinkedData;
  TSVO_DataSeqPics SONPics;
  double MinValue = 0, MaxValue = 0;
  double Elevation = 0;

  // The last (deepest) picture; none without pictures.
  TSVO_DataSeqPic* GetLastPic();
  const TSVO_DataSeqPic* GetLastPic() const;
  // Appends a copy of the first loaded record with the depth maxDepth, so
  // that a head-data value holds from the top down to that depth; nothing
  // without records.
  void SetGeneralDataMaxDepth(double maxDepth);
  // The picture at index: false outside the pictures.
  bool GetSonYWert(int index, double& Y, double& Wert, double& SecWert, bool& WertOK, bool& SecWertOK,
                   bool& YCalculated, String& AnTxt, uint32_t& PicColor) const;
  bool GetSonAngle(int index, double& AAngle) const;
  // The values a page starting at pageStart begins with: the last picture
  // ending at or above the page start, or the range's own before-range
  // values (BeforeBegPicture -1) when none does and the range follows no data.
  void GetBeforePageRangeInfo(double pageStart, TSVO_DataSeqRangeInfo& pageRangeInfo) const;
};

using TDataSequenceObjectDatas = std::vector<std::unique_ptr<TDataSequenceObjectData>>;

// The data of one series: one object data per bound object (the first is
// the master object's), the pictures collected while stacking and the
// series' value range.
class TDataSequenceSeriesData {
 public:
  TDataSequenceSeriesData() = default;
  TDataSequenceSeriesData(const TDataSequenceSeriesData&) = delete;
  TDataSequenceSeriesData& operator=(const TDataSequenceSeriesData&) = delete;

  TDataSequenceObjectDatas ObjectData;
  TSVO_DataSeqPics StapelPics;
  double MinValue = 0, MaxValue = 0;

  // Frees all object data and the stacked pictures.
  void ClearPictures();
  // Resets the series' range and widens it, and minData/maxData, by every
  // object data with pictures; true when one had pictures.
  bool GetMinMaxData(double& minData, double& maxData);
  TDataSequenceObjectData* GetMasterObjectData() const;
  // The master object's pictures when it has any, else none.
  TSVO_DataSeqPics* GetMasterSONPics() const;
  // The master object's pictures become the stacked ones; stacking starts afresh.
  void StapelToSONPics();
  // The loaded table of the object data at index; none past the end.
  TSClass_Table* GetParamValueTab(int index) const;
  TDataSequenceObjectData& AddObjectData(const String& invid, double objectElevation);
};

}  // namespace stavix
