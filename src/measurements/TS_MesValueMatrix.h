// A matrix (the medium analysed) that a measured value can name.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_MesValueMatrix : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesValueMatrix, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8112); }
  String GetUserClassName() const override { return Name(); }
  int32_t GetClassImageIndex() const override { return 110; }

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String Comment() const { return GetPVString(2); }
  void SetComment(const String& v) { SetPVString(2, v); }
};

}  // namespace stavix
