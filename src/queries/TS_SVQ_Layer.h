// A layer classification: a named layer type defined by a condition over
// clause results, with rules on sub-layers and groundwater, a sign and
// result parameters.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/TS_SVQ_GroundWater.h"
#include "queries/TS_SVQ_LayerSearch.h"
#include "queries/TS_SVQ_ResultParams.h"

namespace stavix {

// The values of a run's input properties that a formula may name as
// "$name$". The input property values of the calculation link implement it;
// a run without parameter values passes none.
class TSVQ_FormelParams {
 public:
  virtual ~TSVQ_FormelParams() = default;
  virtual String ReplaceFormelParams(const String& formula) const = 0;
};

// What a classification run notes about one layer classification: whether
// its result expression refers to the top or the bottom depth. Run state,
// kept by the run, never in the shared query.
struct TSVQ_LayerRunState {
  bool ExprHasDepthF = false;
  bool ExprHasDepthT = false;
};

class TSClass_SVQ_Layer : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Layer, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(6388); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 329; }
  // Takes the smallest id no other classification of the collection uses.
  void AfterAddCollectionItem() override;

  uint16_t LayerID() const { return GetPVWord16(1); }
  void SetLayerID(uint16_t v) { SetPVWord16(1, v); }
  String LayerName() const { return GetPVString(2); }
  void SetLayerName(const String& v) { SetPVString(2, v); }
  // The condition over clause results that makes a layer this type.
  String LayerDef() const { return GetPVString(3); }
  void SetLayerDef(const String& v) { SetPVString(3, v); }
  TSClass_SVQ_LayerSearch* LayerSearch() const { return GetChild<TSClass_SVQ_LayerSearch>(4); }
  TSClass_SVQ_GroundWater* LayerGroundWater() const { return GetChild<TSClass_SVQ_GroundWater>(5); }
  TS_Stavix* LayerSign() const { return GetChild(6); }
  TSClass_SVQ_ResultParams* LayerResult() const { return GetChild<TSClass_SVQ_ResultParams>(7); }

  // The id stands in one of the sub-layer lists of this classification.
  bool HasLinkToThisLayerID(uint16_t id) const { return LayerSearch()->HasLinkToLayerID(id); }

  // The formula with the result parameters and then the operation's
  // parameters put in, evaluated; 0 with calcError true when it fails.
  double CalculateFormel(const String& formel, const TSVQ_FormelParams* operationParams, bool& calcError) const;

  // The children the editor tree shows: the layer-type rule (not for the
  // object kinds that have no sub-layers), groundwater, sign and results.
  void EditorChildNodes(std::vector<TS_Stavix*>& nodes) const;
  // Shows the editor children as the node's children in a tree view.
  void TreeViewUI_CreateChildNodes() override;

  // False with 1643, 4109 or, inside a query, the condition's syntax message.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
