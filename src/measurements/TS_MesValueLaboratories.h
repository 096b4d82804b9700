// The research laboratories of the measurement value extensions.
#pragma once

#include <utility>
#include <vector>

#include "measurements/TS_MesValueLaboratory.h"

namespace stavix {

class TSClass_MesValueLaboratories : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesValueLaboratories, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8116); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MesValueLaboratory* Laboratory(int i) const { return static_cast<TSClass_MesValueLaboratory*>(At(i)); }
  // An empty first entry (no laboratory), then each laboratory's name with the laboratory.
  void GetNameList(std::vector<std::pair<String, TSClass_MesValueLaboratory*>>& list) const;
};

}  // namespace stavix
