// The stored queries a portal link runs, in request order.
#pragma once

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_SLQuery;

class TSClass_SLQueries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLQueries, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 260; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  TSClass_SLQuery* Item(int index) const;
  TSClass_SLQuery* AddQuery(const String& queryName);
  // Appends the request text of every query, numbered from 1.
  void AppendRequestText(const TLinkValueTranslate& translate, String& request) const;
};

}  // namespace stavix
