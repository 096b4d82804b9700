// The matrices of the measurement value extensions.
#pragma once

#include <utility>
#include <vector>

#include "measurements/TS_MesValueMatrix.h"

namespace stavix {

class TSClass_MesValueMatrixes : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesValueMatrixes, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8112); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_MesValueMatrix* Matrix(int i) const { return static_cast<TSClass_MesValueMatrix*>(At(i)); }
  // An empty first entry (no matrix), then each matrix's name with the matrix.
  void GetNameList(std::vector<std::pair<String, TSClass_MesValueMatrix*>>& list) const;
};

}  // namespace stavix
