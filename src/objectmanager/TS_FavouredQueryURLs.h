// A query's favoured portal links: those for the query and those for its
// results; and the registration of the favourites' classes.
#pragma once

#include "core/TS_OBJ.h"
#include "objectmanager/TS_FavouredURLs.h"

namespace stavix {

class TSClass_FavouredQueryURLs : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredQueryURLs, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  TSClass_FavouredURLs* QueryURLs() const { return GetChild<TSClass_FavouredURLs>(1); }
  TSClass_FavouredURLs* ResultURLs() const { return GetChild<TSClass_FavouredURLs>(2); }
};

void AddFavouredClasses();

}  // namespace stavix
