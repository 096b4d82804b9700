/*
 * Runs the shape search behind each input of a topology operation and sets up the stored
 * properties of sources and tile services. A layer source finds its map through the operation
 * above it, resolves the layer by name and hands it to a search worker together with a temporary
 * layer and a result object. The worker fills these; once it is joined, the source is marked
 * executed and GetResultObject turns the stored ids into shapes. InitRuntimeFields must have run
 * before a search starts, since it creates what the worker writes to. Waiting and background
 * searches share the same fields and differ in who takes in the end of the search.
 */
#include "maps/TS_EGIS_TopoSources.h"

#include <exception>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_ValidInfo.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_EGIS_Topology.h"

namespace stavix {

// The classes implemented here are the same ones AddEGISTopoSourceClasses registers, so a class
// added to one list belongs in the other.
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TSQLinkSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TSQLayerSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TSQSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TSQSources, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TMSConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_TMSConfigs, TS_Stavix)

void AddEGISTopoSourceClasses() {
  // May be called repeatedly and from several threads: the first call registers, and concurrent
  // callers wait until it is done.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_EGIS_TSQLinkSource::StaticClassInfo(), &TSClass_EGIS_TSQLayerSource::StaticClassInfo(),
          &TSClass_EGIS_TSQSource::StaticClassInfo(), &TSClass_EGIS_TSQSources::StaticClassInfo(),
          &TSClass_EGIS_TMSConfig::StaticClassInfo(), &TSClass_EGIS_TMSConfigs::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// Returns null for an object that is not placed under an operation, so callers must check.
TSClass_EGIS_TopoOperation* ParentOperation(const TS_Stavix* o) {
  TS_Stavix* p = o->GetParentClass(TSClass_EGIS_TopoOperation::StaticClassInfo());
  return p ? p->As<TSClass_EGIS_TopoOperation>() : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------- link source

void TSClass_EGIS_TSQLinkSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

// Lists the operations a link may refer to, in collection order. With own operation "Clip" among
// "Buffer", "Clip" and "Union", the list is "Buffer" and "Union". Outside an operations collection
// it stays empty.
void TSClass_EGIS_TSQLinkSource::GetPossibleLinkSources(std::vector<String>& AList) const {
  AList.clear();
  TS_Stavix* p = GetParentClass(TSClass_EGIS_TopoOperations::StaticClassInfo());
  auto* ops = p ? p->As<TSClass_EGIS_TopoOperations>() : nullptr;
  if (!ops) return;
  TSClass_EGIS_TopoOperation* own = ParentOperation(this);
  const String ownName = own ? own->GetUniqueCollectionItemName() : String();
  for (int i = 0; i < ops->Count(); ++i)
    if (TSClass_EGIS_TopoOperation* op = ops->Operation(i)) {
      const String name = op->GetUniqueCollectionItemName();
      // The link is stored as a name, so another operation with the same name as the own one is
      // left out too; it could not be told apart from a link to itself.
      if (op != own && name != ownName) AList.push_back(name);
    }
}

// ----------------------------------------------------------------------------- layer source

void TSClass_EGIS_TSQLayerSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The default is set only when InitProperty returns true; otherwise the value already held
  // stays. The merge mode below follows the same rule.
  if (InitProperty<TS_PropertyByte>(2)) SetSourceType(lst_Condition);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetMergeMode(mm_Union);
}

void TSClass_EGIS_TSQLayerSource::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FExecuted = false;
  FIsSearching = false;
  FInWaitForFinishMode = false;
  FTempResLayer = std::make_unique<gk::GkVectorLayer>();
  FThreadResults = std::make_unique<TThreadResultObj>();
  // Forgets the cached layer, so the next SourceLayer call looks it up again.
  FSourceLayer = nullptr;
  FSourceLayerLooked = false;
  FAllowMerge = true;
  FAlive = std::make_shared<bool>(true);
}

void TSClass_EGIS_TSQLayerSource::FreeRuntimeFields() {
  // The worker goes first: it writes the results and the temporary layer.
  FSearchThread.reset();
  // A notice still queued holds only a weak reference to this flag. Once it is gone, the notice
  // does nothing instead of reaching into freed fields.
  FAlive.reset();
  FThreadResults.reset();
  FTempResLayer.reset();
  OnSearchResultAvailable = nullptr;
  inherited::FreeRuntimeFields();
}

String TSClass_EGIS_TSQLayerSource::GetUserClassName() const {
  switch (SourceType()) {
    case lst_activeSelection:
      return GetMessage(kEGISMsgSourceSelection);
    case lst_Condition: {
      const String c = Condition();
      if (c.empty()) return GetMessage(kEGISMsgSourceNoCondition);
      // Only the first line of a condition is shown: "A = 1\r\nAND B = 2" becomes "A = 1...". The
      // carriage return is cut off as well, so that it does not end up before the dots.
      const size_t lf = c.find(u'\n');
      if (lf == String::npos) return c;
      String first = c.substr(0, lf);
      if (!first.empty() && first.back() == u'\r') first.pop_back();
      return first + u"...";
    }
    case lst_allObjects:
      return GetMessage(kEGISMsgSourceAllObjects);
  }
  return String();
}

// The info is written only on failure; a valid source leaves it as the caller passed it.
bool TSClass_EGIS_TSQLayerSource::ClassIsValid(TTS_ValidInfo& info) const {
  if (!FIsSearching) return true;
  info.IsValid = false;
  info.InvalidClass = const_cast<TSClass_EGIS_TSQLayerSource*>(this);
  info.ErrorMessage = GetMessage(kEGISMsgSourcesSearching);
  return false;
}

TSClass_EGIS_Map* TSClass_EGIS_TSQLayerSource::TargetMap() const {
  TSClass_EGIS_TopoOperation* op = ParentOperation(this);
  return op ? op->TargetMap() : nullptr;
}

void TSClass_EGIS_TSQLayerSource::GetMapLayerNames(std::vector<String>& AList) const {
  AList.clear();
  TSClass_EGIS_Map* map = TargetMap();
  if (!map || !map->EGIS_Layers()) return;
  for (TSClass_EGIS_LayerElementar* l : map->EGIS_Layers()->VectorLayers()) AList.push_back(l->DisplayName());
}

// A failed lookup is remembered as well, so a missing layer gives null without another search
// until InitRuntimeFields clears the flag. The pointer is borrowed from the map layer and not
// owned here.
gk::GkVectorLayer* TSClass_EGIS_TSQLayerSource::SourceLayer() {
  if (!FSourceLayerLooked) {
    FSourceLayerLooked = true;
    TSClass_EGIS_Map* map = TargetMap();
    TSClass_EGIS_LayerElementar* layer = map ? map->GetStavixLayerVector(LayerName()) : nullptr;
    FSourceLayer = layer ? layer->AsVectorLayer() : nullptr;
  }
  return FSourceLayer;
}

void TSClass_EGIS_TSQLayerSource::MarkExecuted() {
  // Set before the handler is called, so the handler already sees an executed source and can read
  // its results.
  FExecuted = true;
  if (OnSearchResultAvailable) OnSearchResultAvailable(this);
}

void TSClass_EGIS_TSQLayerSource::StartGetSourceObjects(bool AWaitForFinish) {
  gk::GkVectorLayer* layer = SourceLayer();
  // Without a layer nothing is touched: a running search goes on and the executed state stays as
  // it was.
  if (!layer) return;
  FIsSearching = true;
  FInWaitForFinishMode = AWaitForFinish;
  // A running search is stopped and joined: it writes the same results.
  FSearchThread.reset();
  // Shapes are merged only if the source asks for a union and FAllowMerge permits it; either one
  // alone gives separate shapes.
  FSearchThread = std::make_unique<TEGISObjectSearch>(layer, SourceType(), FAllowMerge && MergeMode() == mm_Union,
                                                      FTempResLayer.get(), FThreadResults.get(), Condition());
  // The notice may arrive after the run-time fields are gone, so it carries a weak reference and
  // uses the object only while that can still be locked.
  std::weak_ptr<bool> alive = FAlive;
  FSearchThread->OnTerminate = [alive, this] {
    if (alive.lock()) OnSearchFinished();
  };
  if (!AWaitForFinish) {
    TSClass_EGIS_Map* map = TargetMap();
    // Must be set before Start, so the worker knows where to deliver its end notice. Without a map
    // the executor is null, and CheckSearchFinished has to take in the result.
    FSearchThread->Executor = map ? map->OwnerThread : nullptr;
  }
  FSearchThread->Start();
  if (!AWaitForFinish) return;
  FSearchThread->WaitFor();
  // Fetched before the worker is destroyed, because the error is read from it.
  std::exception_ptr error = FSearchThread->Error();
  // A failed search counts as executed too, so ExecuteIfNeeded does not repeat it.
  MarkExecuted();
  FSearchThread.reset();
  FIsSearching = false;
  // Thrown last, with the worker released and the searching flag cleared; otherwise ClassIsValid
  // would keep reporting a running search after an error.
  if (error) std::rethrow_exception(error);
}

void TSClass_EGIS_TSQLayerSource::OnSearchFinished() {
  FIsSearching = false;
  // In waiting mode StartGetSourceObjects still uses the worker after its wait and finishes the
  // job itself, so only the flag is cleared here. Otherwise the worker is joined before the
  // handler reads the results.
  if (FSearchThread && !FInWaitForFinishMode) {
    FSearchThread->WaitFor();
    MarkExecuted();
    FSearchThread.reset();
  }
}

// Meant to be called repeatedly for a background search without an executor. It does not block on
// a running search, since it waits only once Finished reports true.
void TSClass_EGIS_TSQLayerSource::CheckSearchFinished() {
  if (FSearchThread && !FInWaitForFinishMode && FSearchThread->Executor == nullptr && FSearchThread->Finished())
    FSearchThread->WaitFor();  // runs the end notice here
}

bool TSClass_EGIS_TSQLayerSource::ExecuteIfNeeded() {
  if (FExecuted) return false;
  // The handler is dropped for good, not just for this run: the caller gets the results directly,
  // and a later background search needs it set again.
  OnSearchResultAvailable = nullptr;
  StartGetSourceObjects(true);
  return true;
}

// Null covers an index outside 0 to ResultCount() - 1, missing results and an id the layer no
// longer holds.
gk::GkShape* TSClass_EGIS_TSQLayerSource::GetResultObject(int AIndex) const {
  if (!FThreadResults || AIndex < 0 || AIndex >= FThreadResults->ResultCounter()) return nullptr;
  const uint32_t id = FThreadResults->ResultUIDs()->GetID(AIndex);
  // An id means something only within its own layer: merged shapes live in the temporary layer,
  // all others in the source layer. Asking for a union is not enough, as the search must also have
  // produced a merged shape.
  if (MergeMode() == mm_Union && FThreadResults->HasGeneratedResult)
    return FTempResLayer ? FTempResLayer->ShapeByUid(id) : nullptr;
  return FSourceLayer ? FSourceLayer->ShapeByUid(id) : nullptr;
}

// ----------------------------------------------------------------------------- source

void TSClass_EGIS_TSQSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // Both children are set up whatever the source type is, so switching the type does not discard
  // the settings of the other one.
  InitStavixClass<TSClass_EGIS_TSQLayerSource>(2, 0);
  InitStavixClass<TSClass_EGIS_TSQLinkSource>(3, 0);
}

TSClass_EGIS_TSQLayerSource* TSClass_EGIS_TSQSource::EGIS_TSQLayerSource() const {
  return GetChild<TSClass_EGIS_TSQLayerSource>(2);
}

TSClass_EGIS_TSQLinkSource* TSClass_EGIS_TSQSource::EGIS_TSQLinkSource() const {
  return GetChild<TSClass_EGIS_TSQLinkSource>(3);
}

String TSClass_EGIS_TSQSource::GetUserClassName() const {
  if (SourceType() == st_ResultLink) return GetMessage(kEGISMsgSourceResultLink);
  const String layerName = EGIS_TSQLayerSource() ? EGIS_TSQLayerSource()->LayerName() : String();
  // The letter comes from the position: SortID 1 gives "A: ", anything else "B: ". A layer "Wells"
  // in second place reads "B: Wells".
  return (SortID == 1 ? String(u"A: ") : String(u"B: ")) + layerName;
}

void TSClass_EGIS_TSQSource::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeChildren()); }

std::vector<TS_Stavix*> TSClass_EGIS_TSQSource::TreeChildren() const {
  // The casts bring both children to one pointer type, which the conditional expression needs.
  TS_Stavix* c = SourceType() == st_ResultLink ? static_cast<TS_Stavix*>(EGIS_TSQLinkSource())
                                               : static_cast<TS_Stavix*>(EGIS_TSQLayerSource());
  if (!c) return {};
  return {c};
}

void TSClass_EGIS_TSQSource::GetSourceTypeNames(std::vector<String>& AList) {
  AList.clear();
  for (const auto& d : TSQSourceTypeDescs) AList.push_back(GetMessage(d.ResID));
}

// Compares with the message texts that GetSourceTypeNames lists. An unknown name falls back to the
// first entry, a layer source, so the result is always usable.
TTSQSourceTypeDesc TSClass_EGIS_TSQSource::GetSourceTypeByName(StringView AName) {
  for (const auto& d : TSQSourceTypeDescs)
    if (SameText(GetMessage(d.ResID), AName)) return d;
  return TSQSourceTypeDescs[0];
}

String TSClass_EGIS_TSQSource::GetSourceTypeNameByType(TTSQSourceType ASourceType) {
  for (const auto& d : TSQSourceTypeDescs)
    if (d.SourceType == ASourceType) return GetMessage(d.ResID);
  return GetMessage(kEGISMsgSourceLayer);
}

// ----------------------------------------------------------------------------- sources

void TSClass_EGIS_TSQSources::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_TSQSource>();
  // Numbers the loaded items by their order, because the "A: " and "B: " labels depend on SortID.
  SetSortIDsByOrder();
}

void TSClass_EGIS_TSQSources::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_EGIS_TSQSource::StaticClassInfo();
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add,    TCollectionFrameButton::tcfbtn_Insert,
                                   TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up,     TCollectionFrameButton::tcfbtn_Down};
  // An operation needs at least one source, so the collection asks for a minimum of one item.
  options.MinItemCount = 1;
}

TSClass_EGIS_TSQSource* TSClass_EGIS_TSQSources::Source(int index) const {
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_EGIS_TSQSource>() : nullptr;
}

TSClass_EGIS_TSQSource* TSClass_EGIS_TSQSources::AddSource() {
  TS_Stavix* item = AddClassToCollection(TSClass_EGIS_TSQSource::StaticClassInfo());
  // Renumbered at once, so the new source shows the right letter without a reload.
  SetSortIDsByOrder();
  return item ? item->As<TSClass_EGIS_TSQSource>() : nullptr;
}

// ----------------------------------------------------------------------------- tile services

void TSClass_EGIS_TMSConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

void TSClass_EGIS_TMSConfigs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EGIS_TMSConfig>();
}

void TSClass_EGIS_TMSConfigs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_EGIS_TMSConfig::StaticClassInfo();
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add,    TCollectionFrameButton::tcfbtn_Insert,
                                   TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up,     TCollectionFrameButton::tcfbtn_Down};
  // Unlike the sources, the list of tile services may be empty.
  options.MinItemCount = 0;
}

}  // namespace stavix
