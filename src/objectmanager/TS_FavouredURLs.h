// A list of favoured portal links.
#pragma once

#include "core/TS_OBJ.h"
#include "objectmanager/TS_FavouredURL.h"

namespace stavix {

class TSClass_FavouredURLs : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredURLs, TS_Stavix)
 public:
  void InitProperties() override;
  // Matches the ID that a query's favourites assign to their lists, so a list shows the same help
  // alone or nested.
  void InitHelpClassID() override { SetHelpClassID(7818); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  // May return null, so test the result.
  TSClass_FavouredURL* URL(int index) const;
  // The list owns the returned link; callers must not delete it.
  TSClass_FavouredURL* AddURL(const String& urlMacro);
};

}  // namespace stavix
