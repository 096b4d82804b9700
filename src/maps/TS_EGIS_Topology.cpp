/*
 * Computes topology results by running operations that may feed one another. Execute picks one of
 * three run paths by operation type; each reads its sources through the TSQ source objects,
 * running a linked operation first where one is named, and writes through AddResult. Results live
 * in two members kept in step: a layer that owns the shapes and a list of their ids, which gives
 * them their order. Operations find their siblings, the map and the preview mode by walking up to
 * the enclosing collections, so they depend on being placed in that tree.
 */
#include "maps/TS_EGIS_Topology.h"

#include <cmath>
#include <mutex>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_EGIS_TopoSources.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_BufferOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_CompareOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TopoOperationParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TopoOperation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TopoOperations, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TopoProcess, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TopoProcesses, TS_Stavix)

void AddEGISTopologyClasses() {
  // Repeated or concurrent calls register the classes one time. If registration throws, the flag
  // stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddEGISTopoSourceClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_BufferOptions::StaticClassInfo(), &TSClass_EGIS_CompareOptions::StaticClassInfo(),
          &TSClass_EGIS_TopoOperationParams::StaticClassInfo(), &TSClass_EGIS_TopoOperation::StaticClassInfo(),
          &TSClass_EGIS_TopoOperations::StaticClassInfo(), &TSClass_EGIS_TopoProcess::StaticClassInfo(),
          &TSClass_EGIS_TopoProcesses::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// The names of the operation types, in type order (the comparison has none).
constexpr uint16_t kOpNames[] = {8198, 8199, 8200, 8201, 8202, 8203};

// Relies on the numeric order of TTopoOpType: 0 to 3 combine two sources, 4 (hull) and 5 (buffer)
// take one, and 6 (comparison) takes two again. A new type inserted among these values changes the
// answer.
bool IsTwoSourceType(TTopoOpType t) { return t <= tot_SymDifference || t == tot_Compare; }

// Both AddResult overloads fill these two fields by name, so a field renamed here must be renamed
// there as well.
std::unique_ptr<gk::GkVectorLayer> NewResultLayer() {
  auto layer = std::make_unique<gk::GkVectorLayer>();
  layer->AddField(u"SourceUID", gk::GkFieldType::Number, 10, 0);
  layer->AddField(u"LayerName", gk::GkFieldType::String, 254, 0);
  return layer;
}

}  // namespace

// ----------------------------------------------------------------------------- options

void TSClass_EGIS_BufferOptions::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty answers true; otherwise the value already held
  // is kept.
  if (InitProperty<TS_PropertyReal>(1)) SetDistance(10);
}

void TSClass_EGIS_CompareOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetCompareType(lct_Match);
  if (InitProperty<TS_PropertyByte>(2)) SetUseToleranceDistance(true);
  if (InitProperty<TS_PropertyReal>(3)) SetToleranceDistance(1);
}

void TSClass_EGIS_TopoOperationParams::InitProperties() {
  inherited::InitProperties();
  // The child numbers given here are the ones BufferOptions() and CompareOptions() pass to
  // GetChild; the two sides must change together.
  InitStavixClass<TSClass_EGIS_BufferOptions>(1);
  InitStavixClass<TSClass_EGIS_CompareOptions>(2);
}

TSClass_EGIS_BufferOptions* TSClass_EGIS_TopoOperationParams::BufferOptions() const {
  return GetChild<TSClass_EGIS_BufferOptions>(1);
}

TSClass_EGIS_CompareOptions* TSClass_EGIS_TopoOperationParams::CompareOptions() const {
  return GetChild<TSClass_EGIS_CompareOptions>(2);
}

// ----------------------------------------------------------------------------- operation

void TSClass_EGIS_TopoOperation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetOperationType(tot_Intersect);
  // Children 3 and 4 are fetched by the same numbers in EGIS_TSQSources() and
  // EGIS_TopoOperationParams().
  InitStavixClass<TSClass_EGIS_TSQSources>(3);
  InitStavixClass<TSClass_EGIS_TopoOperationParams>(4);
}

// Sets up the state that belongs to a run and is not held in properties. -1 lies outside the
// percentages 0 to 100, so the first percentage of the first comparison differs from it and is
// reported, even when it is 0.
void TSClass_EGIS_TopoOperation::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FResultUIDs = TS_Stavix::CreateRoot<TSClass_IDList>();
  FResultLayer = NewResultLayer();
  FTargetMap = nullptr;
  FTargetMapLooked = false;
  FProgress = -1;
  FExecuting = false;
}

void TSClass_EGIS_TopoOperation::FreeRuntimeFields() {
  FResultLayer.reset();
  FResultUIDs.reset();
  // Dropping the callback also releases whatever its closure captured.
  OnProgress = nullptr;
  inherited::FreeRuntimeFields();
}

// Without a display name the text is built from type and position, for example the type name
// followed by " (3)" for the operation with sort id 3. Links are not resolved by this text:
// FindOperation compares GetUniqueCollectionItemName().
String TSClass_EGIS_TopoOperation::GetUserClassName() const {
  if (!DisplayName().empty()) return DisplayName();
  return OpNameByType(OperationType()) + u" (" + IntToStr(SortID) + u")";
}

TSClass_EGIS_TSQSources* TSClass_EGIS_TopoOperation::EGIS_TSQSources() const {
  return GetChild<TSClass_EGIS_TSQSources>(3);
}

TSClass_EGIS_TopoOperationParams* TSClass_EGIS_TopoOperation::EGIS_TopoOperationParams() const {
  return GetChild<TSClass_EGIS_TopoOperationParams>(4);
}

TSClass_EGIS_TSQSource* TSClass_EGIS_TopoOperation::SourceA() const {
  return EGIS_TSQSources() ? EGIS_TSQSources()->Source(0) : nullptr;
}

TSClass_EGIS_TSQSource* TSClass_EGIS_TopoOperation::SourceB() const {
  return EGIS_TSQSources() ? EGIS_TSQSources()->Source(1) : nullptr;
}

// The position in the list equals the numeric type: entry 0 is tot_Union and entry 5 is
// tot_Buffer. An index chosen from this list can therefore be cast to TTopoOpType.
void TSClass_EGIS_TopoOperation::GetOperationNames(std::vector<String>& AList) {
  AList.clear();
  for (uint16_t id : kOpNames) AList.push_back(GetMessage(id));
}

// Compares the localized message texts, so a name is recognised only in the language GetMessage
// currently returns. A match at index i is type i; an unknown name gives tot_Intersect, not an
// error.
TTopoOpType TSClass_EGIS_TopoOperation::OpTypeByName(StringView AOpName) {
  for (size_t i = 0; i < std::size(kOpNames); ++i)
    if (SameText(GetMessage(kOpNames[i]), AOpName)) return TTopoOpType(i);
  return tot_Intersect;
}

// tot_Compare is 6 while the name list ends at index 5, so a comparison gets the name of
// tot_Intersect. Turning a type into its name and back is therefore not lossless for that type.
String TSClass_EGIS_TopoOperation::OpNameByType(TTopoOpType AOpType) {
  if (size_t(AOpType) < std::size(kOpNames)) return GetMessage(kOpNames[AOpType]);
  return GetMessage(kOpNames[tot_Intersect]);
}

// The comparison maps to an intersection for CalculatePreview; RunComparison tests pairs with
// GkIntersects and does not come through here.
gk::GkCombineType TSClass_EGIS_TopoOperation::TranslateToTatukCombineType(TTopoOpType AOpType) {
  switch (AOpType) {
    case tot_Union: return gk::GkCombineType::Union;
    case tot_Intersect: return gk::GkCombineType::Intersection;
    case tot_Difference: return gk::GkCombineType::Difference;
    case tot_SymDifference: return gk::GkCombineType::SymDifference;
    case tot_Compare: return gk::GkCombineType::Intersection;
    default: break;
  }
  throw EStavixError::CreateStr(u"internal Error: 5253/070111");
}

TSClass_EGIS_Map* TSClass_EGIS_TopoOperation::TargetMap() {
  if (!FTargetMapLooked) {
    // Set before the search so that a null outcome is remembered too. ConnectMap has to be called
    // on the processes collection before the first call here, since a map connected later is not
    // picked up until InitRuntimeFields resets the flag.
    FTargetMapLooked = true;
    TS_Stavix* p = GetParentClass(TSClass_EGIS_TopoProcesses::StaticClassInfo());
    auto* processes = p ? p->As<TSClass_EGIS_TopoProcesses>() : nullptr;
    FTargetMap = processes ? processes->Map() : nullptr;
  }
  return FTargetMap;
}

// The preview mode is stored in the processes collection, so all operations below that collection
// share it. An operation outside such a collection answers false.
bool TSClass_EGIS_TopoOperation::RealDataPreview() const {
  TS_Stavix* p = GetParentClass(TSClass_EGIS_TopoProcesses::StaticClassInfo());
  auto* processes = p ? p->As<TSClass_EGIS_TopoProcesses>() : nullptr;
  return processes && processes->PreviewType() == pt_RealData;
}

// Changes the mode for every operation under the same processes collection; without that
// collection the call has no effect.
void TSClass_EGIS_TopoOperation::SetRealDataPreview(bool v) {
  TS_Stavix* p = GetParentClass(TSClass_EGIS_TopoProcesses::StaticClassInfo());
  if (auto* processes = p ? p->As<TSClass_EGIS_TopoProcesses>() : nullptr)
    processes->SetPreviewType(v ? pt_RealData : pt_Symbol);
}

void TSClass_EGIS_TopoOperation::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeChildren()); }

// Source B is left out for hull and buffer even if the source list holds a second item.
std::vector<TS_Stavix*> TSClass_EGIS_TopoOperation::TreeChildren() const {
  std::vector<TS_Stavix*> r;
  if (TSClass_EGIS_TSQSource* a = SourceA()) r.push_back(a);
  if (IsTwoSourceType(OperationType()))
    if (TSClass_EGIS_TSQSource* b = SourceB()) r.push_back(b);
  return r;
}

// Goes from index to uid to shape, because the id list holds the result order. The shape belongs
// to FResultLayer, so the pointer is valid only until ClearResults replaces that layer in a later
// run.
gk::GkShape* TSClass_EGIS_TopoOperation::GetResult(int AIndex) const {
  if (!FResultUIDs || !FResultLayer || AIndex < 0 || AIndex >= FResultUIDs->Count()) return nullptr;
  return FResultLayer->ShapeByUid(FResultUIDs->GetID(AIndex));
}

// Works on the geometries passed in and leaves the stored results alone. Hull and buffer read only
// shape C, the other types only A and B.
gk::GkGeometry TSClass_EGIS_TopoOperation::CalculatePreview(const gk::GkGeometry& AInputShapeA,
                                                            const gk::GkGeometry& AInputShapeB,
                                                            const gk::GkGeometry& AInputShapeC) const {
  switch (OperationType()) {
    case tot_ConvexHull: return gk::GkConvexHull(AInputShapeC);
    // The preview uses a fixed distance of 1.0 rather than the distance in the buffer options.
    case tot_Buffer: return gk::GkBuffer(AInputShapeC, 1.0);
    default: return gk::GkCombine(AInputShapeA, AInputShapeB, TranslateToTatukCombineType(OperationType()));
  }
}

// The old layer is destroyed here, along with the shapes handed out by GetResult and the pointer
// handed out by ResultLayer(). The id list is emptied in the same step, because its uids refer to
// the old layer.
void TSClass_EGIS_TopoOperation::ClearResults() {
  FResultLayer = NewResultLayer();
  if (FResultUIDs) FResultUIDs->Clear();
}

// Keeps an unchanged source shape as a result. The copy is listed under its own uid in the result
// layer, while SourceUID holds the uid in the layer it came from; a shape without a layer gets an
// empty LayerName.
void TSClass_EGIS_TopoOperation::AddResult(const gk::GkShape& shape) {
  gk::GkShape& copy = FResultLayer->CopyShape(shape);
  copy.SetField(u"SourceUID", Variant::FromInt64(shape.Uid()));
  copy.SetField(u"LayerName", Variant::FromString(shape.Layer() ? shape.Layer()->Name() : String()));
  FResultUIDs->AddID(uint32_t(copy.Uid()));
}

void TSClass_EGIS_TopoOperation::AddResult(const gk::GkGeometry& geometry) {
  // A computed shape has no layer: it names itself and no layer.
  gk::GkShape& copy = FResultLayer->AddShape(geometry);
  // The uid exists only once the shape has been added, so the fields are filled afterwards.
  copy.SetField(u"SourceUID", Variant::FromInt64(copy.Uid()));
  copy.SetField(u"LayerName", Variant::FromString(String()));
  FResultUIDs->AddID(uint32_t(copy.Uid()));
}

// Searches the enclosing operations collection by unique item name, ignoring case; the first match
// wins. It throws instead of returning null, also when there is no enclosing collection, which is
// why the callers use the result without a check.
TSClass_EGIS_TopoOperation* TSClass_EGIS_TopoOperation::FindOperation(const String& name) const {
  TS_Stavix* p = GetParentClass(TSClass_EGIS_TopoOperations::StaticClassInfo());
  auto* ops = p ? p->As<TSClass_EGIS_TopoOperations>() : nullptr;
  if (ops)
    for (int i = 0; i < ops->Count(); ++i)
      if (TSClass_EGIS_TopoOperation* op = ops->Operation(i); op && SameText(op->GetUniqueCollectionItemName(), name))
        return op;
  // A link that names no operation is reported with the linking operation.
  throw EStavixError::CreateStr(u"The operation [" + GetUserClassName() + u"] refers to the operation [" + name +
                                u"], which the process does not contain.");
}

// The combining and single-shape runs work on exactly one shape from source A, and the count is
// checked here before the first one is returned. A null return means that source A or its layer
// source is absent, or that the first result object is null; a count of zero throws instead.
const gk::GkShape* TSClass_EGIS_TopoOperation::FirstSourceShape() {
  TSClass_EGIS_TSQSource* a = SourceA();
  if (!a) return nullptr;
  // With merged false the count must be 1: 0 and 3 both throw, with different messages. With
  // merged true, 3 is accepted and the caller takes the first.
  auto check = [](int32_t count, bool merged, const String& name, TTopoOpType type) {
    if (count == 0) throw EStavixError::CreateResFmt(kEGISMsgTopoNoResults, {name});
    if (count > 1 && !merged)
      throw EStavixError::CreateResFmt(kEGISMsgTopoMultipleResults, {name, OpNameByType(type)});
  };
  if (a->SourceType() == st_ResultLink && OperationType() != tot_ConvexHull && OperationType() != tot_Buffer) {
    TSClass_EGIS_TSQLinkSource* link = a->EGIS_TSQLinkSource();
    TSClass_EGIS_TopoOperation* linked = FindOperation(link ? link->LinkName() : String());
    // The linked operation runs afresh each time and is not read from an earlier run, so its
    // result follows the current sources. The call may recurse along a chain of links, which the
    // flag in Execute stops from looping.
    linked->Execute();
    check(linked->ResultCount(), false, linked->DisplayName(), linked->OperationType());
    return linked->GetResult(0);
  }
  TSClass_EGIS_TSQLayerSource* layer = a->EGIS_TSQLayerSource();
  if (!layer) return nullptr;
  layer->ExecuteIfNeeded();
  // Several shapes are tolerated only when the layer source merges by union.
  check(layer->ResultCount(), layer->MergeMode() == mm_Union, DisplayName(), OperationType());
  return layer->GetResultObject(0);
}

void TSClass_EGIS_TopoOperation::Execute() {
  // Detects link cycles. If operation 1 links to 2 and 2 links back to 1, the second entry into 1
  // finds the flag set and throws, where the recursion would otherwise not end.
  if (FExecuting)
    throw EStavixError::CreateStr(u"The operation [" + GetUserClassName() +
                                  u"] refers to its own result through its sources.");
  FExecuting = true;
  // Clears the flag on every way out, including an exception from a source. Without it, one failed
  // run would make each later run report a cycle.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{FExecuting};
  switch (OperationType()) {
    case tot_Compare: RunComparison(); break;
    case tot_ConvexHull:
    case tot_Buffer: RunSingleShape(); break;
    default: RunCombination(); break;
  }
}

// Combines the single shape of A with each shape of B separately, so the outcomes are not
// accumulated. Three shapes in B, one of which gives an empty geometry, leave two results.
void TSClass_EGIS_TopoOperation::RunCombination() {
  ClearResults();
  if (!SourceA()) return;
  const gk::GkShape* shapeA = FirstSourceShape();
  if (!shapeA) return;
  // Held by value because running source B can destroy shapeA. When A and B link to the same
  // operation, the second Execute on it replaces the layer that owns shapeA.
  const gk::GkGeometry a = shapeA->Geometry();
  const gk::GkCombineType type = TranslateToTatukCombineType(OperationType());
  TSClass_EGIS_TSQSource* b = SourceB();
  if (!b) return;
  auto combine = [&](const gk::GkShape* shape) {
    if (!shape) return;
    gk::GkGeometry outcome = gk::GkCombine(a, shape->Geometry(), type);
    // Empty outcomes are dropped, so ResultCount can be smaller than the number of shapes in B,
    // and result indexes need not match B's indexes.
    if (!outcome.IsEmpty()) AddResult(outcome);
  };
  if (b->SourceType() == st_Layer) {
    TSClass_EGIS_TSQLayerSource* layer = b->EGIS_TSQLayerSource();
    if (!layer) return;
    layer->ExecuteIfNeeded();
    for (int i = 0; i < layer->ResultCount(); ++i) combine(layer->GetResultObject(i));
  } else {
    TSClass_EGIS_TSQLinkSource* link = b->EGIS_TSQLinkSource();
    TSClass_EGIS_TopoOperation* linked = FindOperation(link ? link->LinkName() : String());
    // B may deliver any number of shapes, so the checks made for source A do not apply; a linked
    // operation without results simply adds nothing. The link cannot lead back here, as Execute
    // would have thrown, so AddResult does not alter the layer being read.
    linked->Execute();
    for (int i = 0; i < linked->ResultCount(); ++i) combine(linked->GetResult(i));
  }
}

void TSClass_EGIS_TopoOperation::RunSingleShape() {
  ClearResults();
  if (!SourceA()) return;
  const gk::GkShape* shape = FirstSourceShape();
  if (!shape) return;
  gk::GkGeometry outcome;
  if (OperationType() == tot_ConvexHull) {
    outcome = gk::GkConvexHull(shape->Geometry());
  } else {
    TSClass_EGIS_TopoOperationParams* params = EGIS_TopoOperationParams();
    // 10 equals the default set in TSClass_EGIS_BufferOptions and applies when the options object
    // is missing.
    const double distance = params && params->BufferOptions() ? params->BufferOptions()->Distance() : 10;
    outcome = gk::GkBuffer(shape->Geometry(), distance);
  }
  if (!outcome.IsEmpty()) AddResult(outcome);
}

// Selects whole source shapes instead of computing new geometry. Both sources must be layers;
// links are not followed here.
void TSClass_EGIS_TopoOperation::RunComparison() {
  TSClass_EGIS_TSQSource* sa = SourceA();
  TSClass_EGIS_TSQSource* sb = SourceB();
  if (!sa || !sb || sa->SourceType() != st_Layer || sb->SourceType() != st_Layer) return;
  TSClass_EGIS_TSQLayerSource* la = sa->EGIS_TSQLayerSource();
  TSClass_EGIS_TSQLayerSource* lb = sb->EGIS_TSQLayerSource();
  if (!la || !lb) return;
  la->ExecuteIfNeeded();
  lb->ExecuteIfNeeded();
  ClearResults();
  // Null result objects are skipped, so positions in these vectors may differ from the indexes of
  // the layer sources.
  std::vector<const gk::GkShape*> as, bs;
  for (int i = 0; i < la->ResultCount(); ++i)
    if (const gk::GkShape* s = la->GetResultObject(i)) as.push_back(s);
  for (int i = 0; i < lb->ResultCount(); ++i)
    if (const gk::GkShape* s = lb->GetResultObject(i)) bs.push_back(s);
  // ga[i] belongs to as[i] and gb[j] to bs[j]. The loops below test the geometry and then add the
  // shape at the same index, so the vectors must keep equal length and order.
  std::vector<gk::GkGeometry> ga, gb;
  for (const auto* s : as) ga.push_back(s->Geometry());
  for (const auto* s : bs) gb.push_back(s->Geometry());
  // Stops at the first hit. Against an empty list the answer is false, so with no shapes in B
  // every shape of A counts as unmatched.
  auto meetsAny = [](const gk::GkGeometry& g, const std::vector<gk::GkGeometry>& others) {
    for (const auto& o : others)
      if (gk::GkIntersects(g, o)) return true;
    return false;
  };
  const TSClass_EGIS_TopoOperationParams* params = EGIS_TopoOperationParams();
  const TLayerCompareType type =
      params && params->CompareOptions() ? params->CompareOptions()->CompareType() : lct_Match;
  switch (type) {
    case lct_Match: {
      // Multiplied as double so that large layers do not overflow an integer product. If either
      // side is empty the total is 0, but the loop body then never runs and nothing is divided by
      // it.
      const double total = double(as.size()) * double(bs.size());
      double tried = 0;
      for (size_t i = 0; i < as.size(); ++i)
        for (size_t j = 0; j < bs.size(); ++j) {
          const bool meets = gk::GkIntersects(ga[i], gb[j]);
          ++tried;
          const int32_t percentage = int32_t(std::trunc(tried * 100 / total));
          // Reports only when the whole percentage changes. With 10 by 100 shapes the total is
          // 1000, so tests 1 to 9 all truncate to 0 and test 10 gives 1.
          if (percentage != FProgress) {
            FProgress = percentage;
            if (OnProgress) OnProgress(percentage);
          }
          if (meets) {
            // A match is stored as two neighbouring results, the A shape and then its B shape. The
            // break keeps one partner per A shape, but a B shape can recur: if a0 and a1 both
            // first meet b0, the results are a0, b0, a1, b0.
            AddResult(*as[i]);
            AddResult(*bs[j]);
            break;
          }
        }
      break;
    }
    // Gives the unmatched shapes of both sides, those of A first. With a0, a1 in A and b0, b1 in
    // B, where only a0 and b0 meet, the results are a1, b1.
    case lct_NoMatch:
      for (size_t i = 0; i < as.size(); ++i)
        if (!meetsAny(ga[i], gb)) AddResult(*as[i]);
      for (size_t j = 0; j < bs.size(); ++j)
        if (!meetsAny(gb[j], ga)) AddResult(*bs[j]);
      break;
    // Despite the name, this picks the shapes of A that meet nothing in B; in the example above,
    // only a1.
    case lct_MatchAOnly:
      for (size_t i = 0; i < as.size(); ++i)
        if (!meetsAny(ga[i], gb)) AddResult(*as[i]);
      break;
    // The mirror case: the shapes of B that meet nothing in A, here b1.
    case lct_MatchBOnly:
      for (size_t j = 0; j < bs.size(); ++j)
        if (!meetsAny(gb[j], ga)) AddResult(*bs[j]);
      break;
  }
}

// ----------------------------------------------------------------------------- operations

void TSClass_EGIS_TopoOperations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_TopoOperation>();
  // Numbering follows the loading, since the items must exist first.
  // TSClass_EGIS_TopoOperation::GetUserClassName shows these numbers for unnamed operations.
  SetSortIDsByOrder();
}

void TSClass_EGIS_TopoOperations::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_EGIS_TopoOperation::StaticClassInfo();
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add,    TCollectionFrameButton::tcfbtn_Insert,
                                   TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up,     TCollectionFrameButton::tcfbtn_Down};
  // The collection may become empty; the single starting operation comes from
  // TSClass_EGIS_TopoProcess::SetDefaults.
  options.MinItemCount = 0;
}

String TSClass_EGIS_TopoOperations::GetUserClassName() const { return GetMessage(kEGISMsgTopoOperations); }

// Gives null for an index out of range, so callers check the pointer.
TSClass_EGIS_TopoOperation* TSClass_EGIS_TopoOperations::Operation(int index) const {
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_TopoOperation>() : nullptr;
}

TSClass_EGIS_TopoOperation* TSClass_EGIS_TopoOperations::AddOperation() {
  TS_Stavix* item = AddClassToCollection(TSClass_EGIS_TopoOperation::StaticClassInfo());
  // Renumbers before returning, so the caller already sees the new operation's final sort id.
  SetSortIDsByOrder();
  return item ? item->As<TSClass_EGIS_TopoOperation>() : nullptr;
}

// ----------------------------------------------------------------------------- process

void TSClass_EGIS_TopoProcess::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_EGIS_TopoOperations>(2, 1);
}

bool TSClass_EGIS_TopoProcess::WasLoaded() const {
  // A process read from a stored tree is rebuilt from it: LoaderHasClass
  // only answers while that runs, so SetDefaults asks it there.
  return LoaderHasClass(1);
}

void TSClass_EGIS_TopoProcess::SetDefaults() {
  inherited::SetDefaults();
  TSClass_EGIS_TopoOperations* ops = EGIS_TopoOperations();
  // A new process starts with one operation that has source A. A loaded process is left as stored,
  // even if its operation list is empty, and the count check prevents a second starting operation.
  if (!WasLoaded() && ops && ops->Count() == 0) {
    TSClass_EGIS_TopoOperation* op = ops->AddOperation();
    // Source A of the new operation.
    if (op && op->EGIS_TSQSources() && op->EGIS_TSQSources()->Count() == 0) op->EGIS_TSQSources()->AddSource();
  }
}

String TSClass_EGIS_TopoProcess::GetUserClassName() const {
  return DisplayName().empty() ? GetMessage(kEGISMsgTopoProcess) : DisplayName();
}

TSTMIdf TSClass_EGIS_TopoProcess::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  TSTMIdf idf;
  idf.STM_ID = u"Stavix-StavixEmbeddedGISProcess";
  idf.STM_SVHi = 1;
  idf.STM_LVHi = 1;
  idf.STM_SVLo = 0;
  idf.STM_LVLo = 0;
  return idf;
}

TSClass_EGIS_TopoOperations* TSClass_EGIS_TopoProcess::EGIS_TopoOperations() const {
  return GetChild<TSClass_EGIS_TopoOperations>(2);
}

void TSClass_EGIS_TopoProcess::SaveToUserRegistry() {
  // The three registry names must stay the same as in LoadFromUserRegistry, or the saved process
  // is not found again.
  WriteRegString(kEGISTopoRegSubKey, kEGISTopoRegSection, kEGISTopoRegIdent, SaveToClassXMLString());
}

void TSClass_EGIS_TopoProcess::LoadFromUserRegistry() {
  // The empty default makes a missing entry and an empty one look alike; in both cases this
  // process is left untouched.
  const String text = ReadRegString(kEGISTopoRegSubKey, kEGISTopoRegSection, kEGISTopoRegIdent, String());
  if (text.empty()) return;
  try {
    LoadFromClassXMLString(text);
  } catch (const std::exception&) {
    // A damaged stored process is ignored: the current one stays.
  }
}

// ----------------------------------------------------------------------------- processes

void TSClass_EGIS_TopoProcesses::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_TopoProcess>();
}

void TSClass_EGIS_TopoProcesses::InitRuntimeFields() {
  // The map and the preview mode are plain members, not properties. After this reset the owner has
  // to call ConnectMap again, and previews start in symbol mode.
  inherited::InitRuntimeFields();
  FStavixMap = nullptr;
  FPreviewType = pt_Symbol;
}

void TSClass_EGIS_TopoProcesses::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_EGIS_TopoProcess::StaticClassInfo();
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add,    TCollectionFrameButton::tcfbtn_Insert,
                                   TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up,     TCollectionFrameButton::tcfbtn_Down};
  options.MinItemCount = 0;
}

String TSClass_EGIS_TopoProcesses::GetUserClassName() const { return GetMessage(kEGISMsgTopoProcesses); }

// Null for an index outside the collection, like Operation() in the operations collection.
TSClass_EGIS_TopoProcess* TSClass_EGIS_TopoProcesses::Process(int index) const {
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_TopoProcess>() : nullptr;
}

}  // namespace stavix
