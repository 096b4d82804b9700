// The collections of a layer query's definitions part: layer
// classifications, layer packets and packet sequences. Each owns its items
// and refuses to delete an item that another part of the query still uses.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TCollectionOptions;

// The layer classifications of a query.
class TSClass_SVQ_Layers : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Layers, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 329; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Inside a query: refuses (4399, 4464, 4465 or 4548) to delete a
  // classification that the query still uses.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  // Some classification of the collection names the id in its sub-layer lists.
  bool HasLinkToThisLayerID(uint16_t id) const;
};

// The layer-packet definitions of a query.
class TSClass_SVQ_Pakete : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Pakete, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 327; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Inside a query: refuses (4494, 4512 or 4543) to delete a packet that
  // the query still uses.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  // Some packet of the collection merges the layer classification.
  bool HasLinkToThisLayerID(uint16_t id) const;
};

// The packet-sequence definitions of a query.
class TSClass_SVQ_Folgen : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Folgen, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 252; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Inside a query: refuses (4516) to delete a sequence a profile type uses.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
};

}  // namespace stavix
