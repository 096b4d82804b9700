/*
 * Implements three collections of a layer query: layers, packets and sequences. They share one
 * description helper and one deletion helper, and differ in item class, check function and message
 * list. On a user deletion, the collection hands its check to the helper, which finds the owning
 * query, runs the check on the item's id and turns a refusal into a warning. Layers and packets
 * can also be asked whether an item of theirs links to a given layer id.
 */
#include "queries/TS_SVQ_DefinitionCollections.h"

#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "queries/SVQ_DefinitionEditing.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_Paket.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Layers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Pakete, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Folgen, TS_Stavix)

namespace {

// The description the three collections share, apart from the item class.
void SvqCollectionInfo(TCollectionOptions& options, const TS_ClassInfo& itemClass) {
  options.CollectionClass = &itemClass;
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons, TCollectionFrameOption::tcfb_hideworkbutton};
  options.PropsMsg = 0;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

// Asks the owning query whether the item may go; a refusal shows the
// message of the check's result (0: free, none shown). Outside a query
// every deletion is allowed.
bool SvqCollectionMayDelete(const TS_Stavix& collection, const TS_Stavix* item,
                            uint8_t (*check)(const TSClass_SVQ_LayerQuery&, int32_t),
                            std::initializer_list<uint16_t> messages) {
  // A collection without a query above it leaves owner null; dynamic_cast keeps it null, so the
  // test below allows the deletion.
  const TS_Stavix* owner = collection.GetParentClass(TSClass_SVQ_LayerQuery::StaticClassInfo());
  const auto* query = dynamic_cast<const TSClass_SVQ_LayerQuery*>(owner);
  if (!query || !item) return true;
  const uint8_t result = check(*query, SVQ_ItemID(*item));
  // Results count from 1, so result 3 from the layer check picks the third entry, 4465. A result
  // beyond the list also allows the deletion; a check that gains a new refusal result therefore
  // needs its message added at the matching position.
  if (result == 0 || result > messages.size()) return true;
  MessageDlgResFmt(messages.begin()[result - 1], {}, 1086, TMsgDlgType::mtWarning);
  return false;
}

}  // namespace

// ---------------------------------------------------------------- layers

void TSClass_SVQ_Layers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SVQ_Layer>();
}

String TSClass_SVQ_Layers::GetUserClassName() const { return GetMessage(4089); }

void TSClass_SVQ_Layers::GetCollectionClassInfo(TCollectionOptions& options) const {
  // Must run before SvqCollectionInfo, which overwrites the inherited settings with the shared
  // ones.
  inherited::GetCollectionClassInfo(options);
  SvqCollectionInfo(options, TSClass_SVQ_Layer::StaticClassInfo());
}

bool TSClass_SVQ_Layers::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  // The order of the messages is fixed by the check's results: 1 shows 4399, 4 shows 4548.
  return SvqCollectionMayDelete(*this, item, SVQ_CanDeleteThisLayerID, {4399, 4464, 4465, 4548});
}

bool TSClass_SVQ_Layers::HasLinkToThisLayerID(uint16_t id) const {
  // ObjectAt is tested before As is called on its result, and a null layer is passed over. The
  // first link found ends the search; an empty collection answers false.
  for (int i = 0; i < Count(); ++i)
    if (const auto* layer = ObjectAt(i) ? ObjectAt(i)->As<TSClass_SVQ_Layer>() : nullptr;
        layer && layer->HasLinkToThisLayerID(id))
      return true;
  return false;
}

// ---------------------------------------------------------------- packets

void TSClass_SVQ_Pakete::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SVQ_Paket>();
}

String TSClass_SVQ_Pakete::GetUserClassName() const { return GetMessage(4458); }

void TSClass_SVQ_Pakete::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SvqCollectionInfo(options, TSClass_SVQ_Paket::StaticClassInfo());
}

bool TSClass_SVQ_Pakete::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  // Three messages belong to results 1 to 3 of the packet check, in this order.
  return SvqCollectionMayDelete(*this, item, SVQ_CanDeleteThisPaketID, {4494, 4512, 4543});
}

bool TSClass_SVQ_Pakete::HasLinkToThisLayerID(uint16_t id) const {
  // The operands of the condition must keep their order: the packet is tested before its
  // LayerList, and the list before HasID. A packet without a layer list counts as having no link.
  for (int i = 0; i < Count(); ++i)
    if (const auto* paket = ObjectAt(i) ? ObjectAt(i)->As<TSClass_SVQ_Paket>() : nullptr;
        paket && paket->LayerList() && paket->LayerList()->HasID(id))
      return true;
  return false;
}

// ---------------------------------------------------------------- sequences

void TSClass_SVQ_Folgen::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SVQ_Folge>();
}

String TSClass_SVQ_Folgen::GetUserClassName() const { return GetMessage(4466); }

void TSClass_SVQ_Folgen::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SvqCollectionInfo(options, TSClass_SVQ_Folge::StaticClassInfo());
}

bool TSClass_SVQ_Folgen::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  // With a single message, only result 1 refuses the deletion.
  return SvqCollectionMayDelete(*this, item, SVQ_CanDeleteThisFolgeID, {4516});
}

}  // namespace stavix
