// The object identifiers a portal link passes, in request order.
#pragma once

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_SLObjectID;

class TSClass_SLObjectIDs : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLObjectIDs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 158; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override;

  TSClass_SLObjectID* Item(int index) const;
  TSClass_SLObjectID* AddObjectID(const String& objectId);
  // Appends "&ObjectID<n>=<identifier>" for every item (n from 1), each
  // identifier translated first.
  void AppendRequestText(const TLinkValueTranslate& translate, String& request) const;
};

}  // namespace stavix
