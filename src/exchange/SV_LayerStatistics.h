#pragma once
// The counters and error lists of one layer-text conversion run: the caller
// of a conversion provides one, the conversions update it and the caller
// reads it afterwards.
#include <cstdint>

#include "core/Ext_Str.h"

namespace stavix {

using Ext_Str::StringList;

class TLayerStatistic {
 public:
  int32_t FLayerCnt = 0;
  int32_t FSubLayerCnt = 0;
  int32_t FsuccLayerCnt = 0;
  int32_t FsuccSubLayerCnt = 0;
  int32_t FErrLayerCnt = 0;
  int32_t FErrSubLayerCnt = 0;
  // The error number the check of the current layer's main text left; 0 = none.
  int32_t FHSErrCode = 0;
  // Error entries of the sub-layers of the current layer.
  StringList FSubSchichtError;
  // Petrography codes collected for the current layer (case-sensitive).
  StringList FPetCodes;
  // The main rock code determined for the current layer.
  String FMainRock;
  // Number of main-rock (upper-case) petrography codes of the current layer.
  int32_t FPethHCount = 0;
  int32_t FObjectCount = 0;
  double FPrjStart = 0;

  bool HasHauptError() const { return FHSErrCode != 0; }
  // Counters, error number, object count and start time to 0; the lists,
  // the main rock and the main-rock count keep their contents.
  void Reset();
};

}  // namespace stavix
