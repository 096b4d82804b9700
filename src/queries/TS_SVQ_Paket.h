// A layer-packet definition: consecutive layers of the listed layer
// classifications merged into one packet, with thickness limits, rules on
// enclosed foreign layers, structural levels, a sign and result parameters.
#pragma once

#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/TS_SVQ_PaketGeneral.h"
#include "queries/TS_SVQ_PaketThickness.h"
#include "queries/TS_SVQ_ResultParams.h"
#include "queries/TS_SVQ_Stockwerk.h"

namespace stavix {

// What a generalisation run keeps for one packet definition: the working
// values of the expression parameters and the occurrence counter. Run
// state, kept by the run, never in the shared query.
struct TSVQ_PaketRunState {
  std::vector<String> ExprParams;
  int32_t ActStockNr = 0;
  void Prepare() {
    ExprParams.clear();
    ActStockNr = 0;
  }
};

class TSClass_SVQ_Paket : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Paket, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(6581); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 327; }
  // Takes the smallest id no other packet definition of the collection uses.
  void AfterAddCollectionItem() override;

  uint16_t PaketID() const { return GetPVWord16(1); }
  void SetPaketID(uint16_t v) { SetPVWord16(1, v); }
  String PaketName() const { return GetPVString(2); }
  void SetPaketName(const String& v) { SetPVString(2, v); }
  // The ids of the layer classifications merged into the packet.
  TSClass_IDList* LayerList() const { return GetChild<TSClass_IDList>(3); }
  TSClass_SVQ_PaketThickness* PaketThickness() const { return GetChild<TSClass_SVQ_PaketThickness>(4); }
  TSClass_SVQ_PaketGeneral* PaketGeneral() const { return GetChild<TSClass_SVQ_PaketGeneral>(5); }
  TSClass_SVQ_Stockwerk* PaketStockwerk() const { return GetChild<TSClass_SVQ_Stockwerk>(6); }
  TS_Stavix* PaketSign() const { return GetChild(7); }
  TSClass_SVQ_ResultParams* PaketResult() const { return GetChild<TSClass_SVQ_ResultParams>(8); }

  // The thickness is within the limits (always when the limits are off).
  bool IsPaketMaxMaechtOK(double maecht) const;
  bool IsPaketMinMaechtOK(double maecht) const;
  // The packet may enclose foreign layers.
  bool AllowEinSchalt() const { return PaketGeneral()->AllowEinSchalt(); }

  // False with 1643, 4463 or, inside a query, 4395.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
