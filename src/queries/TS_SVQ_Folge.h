// A packet-sequence definition: an ordered run of packets (the id 0 standing
// for any packets in between), with depth and groundwater conditions,
// structural levels, a sign and result parameters.
#pragma once

#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/TS_SVQ_FolgeDepth.h"
#include "queries/TS_SVQ_GroundWater.h"
#include "queries/TS_SVQ_ResultParams.h"
#include "queries/TS_SVQ_Stockwerk.h"

namespace stavix {

class TSClass_SVQ_Folge : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Folge, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(6616); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 252; }
  // Takes the smallest id no other sequence definition of the collection uses.
  void AfterAddCollectionItem() override;

  uint16_t FolgeID() const { return GetPVWord16(1); }
  void SetFolgeID(uint16_t v) { SetPVWord16(1, v); }
  String FolgeName() const { return GetPVString(2); }
  void SetFolgeName(const String& v) { SetPVString(2, v); }
  // The packet-definition ids in order; 0 stands for any packets in between.
  TSClass_IDList* PaketList() const { return GetChild<TSClass_IDList>(3); }
  TSClass_SVQ_FolgeDepth* FolgeDepth() const { return GetChild<TSClass_SVQ_FolgeDepth>(4); }
  TSClass_SVQ_GroundWater* FolgeGroundWater() const { return GetChild<TSClass_SVQ_GroundWater>(5); }
  TSClass_SVQ_Stockwerk* FolgeStockwerk() const { return GetChild<TSClass_SVQ_Stockwerk>(6); }
  TS_Stavix* FolgeSign() const { return GetChild(7); }
  TSClass_SVQ_ResultParams* FolgeResult() const { return GetChild<TSClass_SVQ_ResultParams>(8); }

  // False with 1643, 4513, 4514 or, inside a query, 4515. The occurrence
  // counter of a sequence is run state, kept by the run.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
