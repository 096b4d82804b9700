// A query's favoured layouts: those for the query and those for its results.
#pragma once

#include "core/TS_OBJ.h"
#include "objectmanager/TS_FavouredLayouts.h"

namespace stavix {

class TSClass_FavouredQueryLayouts : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredQueryLayouts, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  TSClass_FavouredLayouts* QueryLayouts() const { return GetChild<TSClass_FavouredLayouts>(1); }
  TSClass_FavouredLayouts* ResultLayouts() const { return GetChild<TSClass_FavouredLayouts>(2); }
};

}  // namespace stavix
