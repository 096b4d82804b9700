/*
 * Embeds other layout files into a host document and takes them out again.
 * LAYOUTSNIPPETS_PrepareLayouts passes active, not yet embedded snippets to
 * LAYOUTSNIPPETS_EmbedLayout, which loads the file as a temporary document, moves its elements
 * onto a new host layer and merges object frames. The layer number kept in CurrentLayerID ties a
 * snippet to its elements, queries and layer; un-embedding, option changes and the save guard rely
 * on it, and -1 means nothing is embedded. Problems do not escape as standard exceptions but
 * collect as text in CurrentMessage. Clipboard operations go through absolute file names, so a
 * snippet can move between documents stored in different folders.
 */
#include "layouts/TS_EmbeddedLayouts.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_String.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_EmbeddedLayoutLayer, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EmbeddedLayout, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EmbeddedLayouts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_EmbeddedLayoutsConfig, TS_Stavix)

void AddEmbeddedLayoutClasses() {
  // The flag is static, so repeated calls, even from several threads, register the four classes a
  // single time.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_EmbeddedLayoutLayer::StaticClassInfo(), &TSClass_EmbeddedLayout::StaticClassInfo(),
          &TSClass_EmbeddedLayouts::StaticClassInfo(), &TSClass_EmbeddedLayoutsConfig::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

const String kCrLf = u"\r\n";

// The document whose object tree holds the object (the object itself when it is one).
TSClass_Graphic* OwningDocument(const TS_Stavix* o) {
  // The walk starts at the parent, so o itself is not tested. A null o, or a tree without a
  // document above o, gives null.
  for (TS_Stavix* p = o ? o->ParentStavix : nullptr; p; p = p->ParentStavix)
    if (auto* g = dynamic_cast<TSClass_Graphic*>(p)) return g;
  return nullptr;
}

// Backslashes are turned into slashes first because std::filesystem treats a backslash as an
// ordinary name character on systems other than Windows.
std::filesystem::path PathOf(const String& name) {
  String s = name;
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return std::filesystem::path(ToUtf8(s));
}

}  // namespace

String CanonicalFileName(const String& folder, const String& name) {
  std::filesystem::path p = PathOf(name);
  // An absolute name ignores the folder. With folder "/jobs/a" and name "../b/x" the joined path
  // is "/jobs/a/../b/x", which the next step reduces to "/jobs/b/x".
  if (p.is_relative()) p = PathOf(folder) / p;
  p = p.lexically_normal();
  // The error_code overload does not throw for file system errors; when resolving fails, the
  // result is the path that was normalised by text alone.
  std::error_code ec;
  std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
  return FromUtf8((ec ? p : c).string());
}

// ----------------------------------------------------------------------------- the snippet's layer

void TSClass_EmbeddedLayoutLayer::InitProperties() {
  inherited::InitProperties();
  // The starting value is 1 | 2 | 4 = 7: visible, on screen and on the printer, without quick
  // setting. It is written only when InitProperty returns true. LAYOUTSNIPPETS_EmbedLayout falls
  // back to the same 7 when a snippet has no settings object.
  if (InitProperty<TS_PropertyInt32>(1)) SetOptions(LayerVisible | LayerScreen | LayerPrinter);
}

String TSClass_EmbeddedLayoutLayer::GetUserClassName() const { return GetMessage(2019); }

// ----------------------------------------------------------------------------- one snippet

void TSClass_EmbeddedLayout::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The starting values describe a snippet that is active, goes in front of the host's elements in
  // list order, leaves its page size alone and brings its frame queries along. Each one is written
  // only when InitProperty returns true.
  if (InitProperty<TS_PropertyByte>(2)) SetIsActive(true);
  if (InitProperty<TS_PropertyByte>(3)) SetForeGround(false);
  if (InitProperty<TS_PropertyByte>(4)) SetFitToDestination(false);
  InitStavixClass<TSClass_EmbeddedLayoutLayer>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  if (InitProperty<TS_PropertyByte>(8)) SetAddFrameQueries(true);
}

void TSClass_EmbeddedLayout::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  CurrentLayerID = -1;
  CurrentMessage.clear();
  // The list is created as a root, so its items have no document above them. Their absolute names
  // must therefore be worked out before they are put here.
  EmbeddedChildLayouts = TS_Stavix::CreateRoot<TSClass_EmbeddedLayouts>();
}

void TSClass_EmbeddedLayout::FreeRuntimeFields() {
  EmbeddedChildLayouts.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_EmbeddedLayout::GetUserClassName() const {
  if (!Name().empty()) return Name();
  if (!LayoutFileName().empty()) return LayoutFileName();
  return GetMessage(1993);
}

int32_t TSClass_EmbeddedLayout::GetClassImageIndex() const {
  if (!IsActive()) return 481;
  return CurrentMessage.empty() ? 482 : 483;
}

// Works on the text of the paths and does not touch the disk. With the host in "/jobs",
// "/jobs/parts/a" becomes "parts/a", while "/other/a" would become "../other/a" and is therefore
// returned unchanged.
String TSClass_EmbeddedLayout::GetRelativeLayoutFileName(const String& FileName) const {
  const TSClass_Graphic* doc = OwningDocument(this);
  if (!doc || doc->GetClassFileName().empty()) return FileName;
  const std::filesystem::path folder = PathOf(ExtractFilePath(doc->GetClassFileName())).lexically_normal();
  const std::filesystem::path relative = PathOf(FileName).lexically_normal().lexically_relative(folder);
  // The result is empty when no relative path exists, for instance between two Windows drives.
  if (relative.empty()) return FileName;
  const std::string r = relative.generic_string();
  // A file outside the host's folder keeps its absolute name.
  if (r == ".." || r.rfind("../", 0) == 0) return FileName;
  return FromUtf8(r);
}

// The result is not guaranteed to be absolute: without a document, or with an unsaved document and
// a relative name, the stored name comes back as it is. LAYOUTSNIPPETS_EmbedLayout checks for that
// before loading.
String TSClass_EmbeddedLayout::GetAbsoluteLayoutFileName() const {
  const TSClass_Graphic* doc = OwningDocument(this);
  if (!doc || LayoutFileName().empty()) return LayoutFileName();
  // A document without a file has no folder: only an absolute name resolves.
  if (doc->GetClassFileName().empty() && PathOf(LayoutFileName()).is_relative()) return LayoutFileName();
  return CanonicalFileName(ExtractFilePath(doc->GetClassFileName()), LayoutFileName());
}

// Compares the stored absolute names of the children only; this snippet's own name is left out,
// which is the difference from DependingOn.
bool TSClass_EmbeddedLayout::HasChildLayoutName(const String& AbsoluteName) const {
  if (!EmbeddedChildLayouts) return false;
  for (int i = 0; i < EmbeddedChildLayouts->Count(); ++i) {
    const TSClass_EmbeddedLayout* child = EmbeddedChildLayouts->Layout(i);
    if (!child) continue;
    if (SameText(child->AbsoluteFileName(), AbsoluteName) || child->HasChildLayoutName(AbsoluteName)) return true;
  }
  return false;
}

// Lets LAYOUTSNIPPETS_CheckChanges find a snippet through a file nested below it: if a embeds b
// and b embeds c, the snippet for a depends on all three names.
bool TSClass_EmbeddedLayout::DependingOn(const String& AbsoluteName) const {
  if (SameText(AbsoluteFileName(), AbsoluteName)) return true;
  if (!EmbeddedChildLayouts) return false;
  for (int i = 0; i < EmbeddedChildLayouts->Count(); ++i)
    if (const TSClass_EmbeddedLayout* child = EmbeddedChildLayouts->Layout(i); child && child->DependingOn(AbsoluteName))
      return true;
  return false;
}

void TSClass_EmbeddedLayout::AddMessage(const String& AMessage) {
  if (!CurrentMessage.empty()) CurrentMessage += kCrLf;
  CurrentMessage += AMessage;
}

namespace {

// The non-empty messages of the snippets below, at any depth, in order.
void AddChildMessages(const TSClass_EmbeddedLayouts* children, String& message) {
  // A child's message comes before those of its own children, and the separator is added only once
  // there is text before it. A null list ends the loop at once.
  for (int i = 0; children && i < children->Count(); ++i) {
    const TSClass_EmbeddedLayout* child = children->Layout(i);
    if (!child) continue;
    if (!child->CurrentMessage.empty()) message += (message.empty() ? String() : kCrLf) + child->CurrentMessage;
    AddChildMessages(child->EmbeddedChildLayouts.get(), message);
  }
}

}  // namespace

void TSClass_EmbeddedLayout::BuildSummaryMessage() {
  // A snippet's own snippets summarise nothing while they load: the
  // problems of every depth are collected here.
  AddChildMessages(EmbeddedChildLayouts.get(), CurrentMessage);
}

void TSClass_EmbeddedLayout::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* s = dynamic_cast<const TSClass_EmbeddedLayout*>(source);
  if (!s) return;
  CurrentLayerID = s->CurrentLayerID;
  CurrentMessage = s->CurrentMessage;
  // The children travel with the copy, so that a copy answers for the
  // files nested below it as the original does.
  if (!EmbeddedChildLayouts) EmbeddedChildLayouts = TS_Stavix::CreateRoot<TSClass_EmbeddedLayouts>();
  // Skips the assignment when both sides hold the same list, so a list is not assigned to itself.
  if (s->EmbeddedChildLayouts && s->EmbeddedChildLayouts.get() != EmbeddedChildLayouts.get())
    EmbeddedChildLayouts->AssignClass(s->EmbeddedChildLayouts.get());
}

void TSClass_EmbeddedLayout::CopyToClipboard() const {
  // The copy carries the file wherever it is pasted.
  const_cast<TSClass_EmbeddedLayout*>(this)->RefreshAbsoluteLayoutFileName();
  inherited::CopyToClipboard();
}

void TSClass_EmbeddedLayout::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass || insertOption != tclpo_PasteClass) return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  // Must come before the inherited paste: un-embedding needs this snippet's current layer number,
  // which the pasted data may replace.
  if (TSClass_Graphic* doc = OwningDocument(this)) doc->LAYOUTSNIPPETS_UnEmbedLayout(*this);
  inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  // The pasted snippet is not embedded in this document (its layer number
  // belongs to the document it came from).
  CurrentLayerID = -1;
  // Messages and children describe an embedding in the source document, so they are dropped
  // together with the layer number.
  CurrentMessage.clear();
  if (EmbeddedChildLayouts) EmbeddedChildLayouts->FreeAll();
  // The relative name that was pasted refers to the source document's folder. It is rebuilt from
  // the absolute name against this document's folder, or stays absolute when the file lies outside
  // it.
  if (!AbsoluteFileName().empty()) SetLayoutFileName(GetRelativeLayoutFileName(AbsoluteFileName()));
}

// ----------------------------------------------------------------------------- the snippet list

void TSClass_EmbeddedLayouts::CopyToClipboard() const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_EmbeddedLayout* l = Layout(i)) l->RefreshAbsoluteLayoutFileName();
  inherited::CopyToClipboard();
}

void TSClass_EmbeddedLayouts::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass || (insertOption != tclpo_ReplaceItems && insertOption != tclpo_AddItems))
    return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  for (int i = 0; i < Count(); ++i)
    if (TSClass_EmbeddedLayout* l = Layout(i)) l->RefreshAbsoluteLayoutFileName();
  TSClass_Graphic* doc = OwningDocument(this);
  // Runs while the old snippets are still in the list, because their layer numbers are the only
  // link to the elements to be removed.
  if (doc && insertOption == tclpo_ReplaceItems) doc->LAYOUTSNIPPETS_RemoveLayouts();
  // Index of the first pasted snippet, taken before the paste changes the count. Adding 2 snippets
  // to a list of 3 gives 3, so only items 3 and 4 are reset below and the embedded ones before
  // them keep their state.
  const int kept = insertOption == tclpo_ReplaceItems ? 0 : Count();
  inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  for (int i = kept; i < Count(); ++i) {
    TSClass_EmbeddedLayout* l = Layout(i);
    if (!l) continue;
    // pasted snippets are not embedded in this document
    l->CurrentLayerID = -1;
    l->CurrentMessage.clear();
    if (l->EmbeddedChildLayouts) l->EmbeddedChildLayouts->FreeAll();
    if (!l->AbsoluteFileName().empty()) l->SetLayoutFileName(l->GetRelativeLayoutFileName(l->AbsoluteFileName()));
  }
}

void TSClass_EmbeddedLayouts::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_EmbeddedLayout>();
}

String TSClass_EmbeddedLayouts::GetUserClassName() const { return GetMessage(1992); }

void TSClass_EmbeddedLayouts::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_EmbeddedLayout::StaticClassInfo();
  options.PropsMsg = 301;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

bool TSClass_EmbeddedLayouts::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  auto* layout = item ? item->As<TSClass_EmbeddedLayout>() : nullptr;
  // The elements have to go while the snippet still exists; after the deletion its layer number
  // would be lost. The result is true in every case, including when there is no document.
  if (TSClass_Graphic* doc = OwningDocument(this); doc && layout) doc->LAYOUTSNIPPETS_UnEmbedLayout(*layout);
  return true;
}

TSClass_EmbeddedLayout* TSClass_EmbeddedLayouts::AddLayout() {
  return static_cast<TSClass_EmbeddedLayout*>(AddClassToCollection(TSClass_EmbeddedLayout::StaticClassInfo()));
}

bool TSClass_EmbeddedLayouts::HasActiveLayouts() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_EmbeddedLayout* l = Layout(i); l && l->IsActive()) return true;
  return false;
}

// Only the document's own file and the children of its snippets count. The listed snippets' own
// names are not compared, so two entries of the list may name the same file.
bool TSClass_EmbeddedLayouts::HasLayoutName(const String& AbsoluteName) const {
  if (const TSClass_Graphic* doc = OwningDocument(this); doc && !doc->GetClassFileName().empty()) {
    const String own = CanonicalFileName(String(), doc->GetClassFileName());
    if (SameText(own, AbsoluteName)) return true;
  }
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_EmbeddedLayout* l = Layout(i); l && l->HasChildLayoutName(AbsoluteName)) return true;
  return false;
}

// ----------------------------------------------------------------------------- the configuration child

void TSClass_EmbeddedLayoutsConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_EmbeddedLayouts>(1);
}

String TSClass_EmbeddedLayoutsConfig::GetUserClassName() const { return GetMessage(1992); }

// ----------------------------------------------------------------------------- document operations

TSClass_EmbeddedLayouts* TSClass_Graphic::LAYOUTSNIPPETS_List() const {
  // Gives null as soon as one link of the chain is missing; the callers check for that before they
  // use the list.
  const auto* ext = GetChild<TSClass_GraphicExtConfig>(11);
  const TSClass_EmbeddedLayoutsConfig* config = ext ? ext->EmbeddedLayoutsConfig() : nullptr;
  return config ? config->EmbeddedLayouts() : nullptr;
}

bool TSClass_Graphic::LAYOUTSNIPPETS_HasActiveLayouts() const {
  const auto* ext = GetChild<TSClass_GraphicExtConfig>(11);
  const TSClass_EmbeddedLayouts* list = LAYOUTSNIPPETS_List();
  return ext && ext->EnableEmbeddedLayouts() && list && list->HasActiveLayouts();
}

void TSClass_Graphic::LAYOUTSNIPPETS_PrepareLayouts() {
  // This test also proves that the list exists, which is why the loop below uses it without a
  // check of its own.
  if (!LAYOUTSNIPPETS_HasActiveLayouts()) return;
  TSClass_EmbeddedLayouts* list = LAYOUTSNIPPETS_List();
  for (int i = 0; i < list->Count(); ++i) {
    TSClass_EmbeddedLayout* e = list->Layout(i);
    if (!e) continue;
    // Cleared for each snippet so that LAYOUTSNIPPETS_EmbedLayout makes the snippet itself the
    // receiver of its messages, rather than the one handled before it.
    ParentEmbeddedLayout = nullptr;
    // A snippet embedded already (a second calculation of the document)
    // keeps its elements instead of getting them twice.
    if (e->IsActive() && e->CurrentLayerID == -1) LAYOUTSNIPPETS_EmbedLayout(*e);
  }
}

namespace {

// The file names of the documents being loaded, from this one up to the top
// document (a document loaded as a snippet leads through the snippet it is
// loaded for to the document that holds that snippet).
bool InLoadingChain(const TSClass_Graphic& host, const String& AbsoluteName) {
  const TSClass_Graphic* doc = &host;
  // Remembers the documents visited, so the walk ends even if the links should lead back to one of
  // them.
  std::set<const TSClass_Graphic*> seen;
  while (doc && seen.insert(doc).second) {
    if (!doc->GetClassFileName().empty() && SameText(CanonicalFileName(String(), doc->GetClassFileName()), AbsoluteName))
      return true;
    // If a loads b and b asks for a, the walk starts at b, steps through b's EmbeddingSnippet to
    // the document a and finds the name there. The top document has no such snippet, which gives
    // null and ends the loop.
    doc = OwningDocument(doc->EmbeddingSnippet);
  }
  return false;
}

// Moves the element out of its collection into Destination (appended, or at
// Index when Index >= 0); the element is neither copied nor freed.
void MoveElement(TS_Stavix& Source, int SourceIndex, TS_Stavix& Destination, int Index) {
  TS_Object* item = Source.AtDelete(SourceIndex);
  // An index equal to the count is accepted and also places the item at the end; a negative or
  // larger index appends.
  if (Index >= 0 && Index <= Destination.Count())
    Destination.AtInsert(Index, item);
  else
    Destination.Insert(item);
  // The parent link must follow the move, since OwningDocument and similar walks find the document
  // through it.
  static_cast<TS_Stavix*>(item)->ParentStavix = &Destination;
}

// Turns position and size into edges, as the frame union needs them: XPos 10 with XWide 30 gives
// Left 10 and Right 40.
TRect ExtentOf(const TSClass_GraphicElementar& e) {
  const TElementRectangle r = e.ElementRectangle();
  return TRect{r.XPos, r.YPos, r.XPos + r.XWide, r.YPos + r.YWide};
}

}  // namespace

// Loads the file into a temporary document, records the snippets nested in it, creates a host
// layer, then moves or merges the elements in list order. Failures are gathered in problem and
// reported at the end. An empty file name leaves the snippet un-embedded without a message.
void TSClass_Graphic::LAYOUTSNIPPETS_EmbedLayout(TSClass_EmbeddedLayout& E) {
  E.CurrentMessage.clear();
  if (E.LayoutFileName().empty()) return;
  E.RefreshAbsoluteLayoutFileName();
  const String absoluteName = E.AbsoluteFileName();
  // For a nested snippet this is the outermost document, so the duplicate check below sees what
  // has been recorded for the whole tree and not just for this level.
  TSClass_Graphic* top = EmbeddingTopDocument ? EmbeddingTopDocument : this;
  if (!ParentEmbeddedLayout) ParentEmbeddedLayout = &E;

  String problem;
  const TSClass_EmbeddedLayouts* topList = top->LAYOUTSNIPPETS_List();
  // The list check covers the top layout and the files already recorded as
  // children; the chain check covers a file that is being loaded right now
  // (a file embedding itself through other snippets would never end).
  if (!PathOf(absoluteName).is_absolute()) {
    // A relative name of a document without a file has no folder to be
    // read from (never the program's working folder): a missing file.
    problem = GetMessageFmt(3692, {absoluteName});
  } else if ((topList && topList->HasLayoutName(absoluteName)) || InLoadingChain(*this, absoluteName)) {
    problem = GetMessageFmt(2003, {u"\"" + absoluteName + u"\""});
  } else {
    try {
      auto snippet = TS_Stavix::CreateRoot<TSClass_Graphic>();
      // These links are set before the load because an embedding that runs inside the new document
      // reads them: the top document for the duplicate check, and EmbeddingSnippet for the walk in
      // InLoadingChain.
      snippet->EmbeddingTopDocument = top;
      snippet->ParentEmbeddedLayout = &E;
      snippet->EmbeddingSnippet = &E;
      snippet->LoadFromFileExt(absoluteName);
      // a. the snippets the file embeds itself
      if (TSClass_EmbeddedLayouts* own = snippet->LAYOUTSNIPPETS_List()) {
        for (int i = 0; i < own->Count(); ++i) {
          TSClass_EmbeddedLayout* child = own->Layout(i);
          if (!child) continue;
          // The name is resolved while the child still has a document above it; the copy made next
          // is placed in a root list, where a relative name could no longer be resolved.
          if (child->AbsoluteFileName().empty() && !child->LayoutFileName().empty())
            child->RefreshAbsoluteLayoutFileName();
          // Copies are needed because the temporary document, together with its own list, is
          // destroyed at the end of the try block. The list takes over the released copy, and its
          // parent is set by hand.
          auto copy = TS_Stavix::CreateRoot<TSClass_EmbeddedLayout>();
          copy->AssignClass(child);
          TS_Stavix* raw = copy.release();
          E.EmbeddedChildLayouts->Insert(raw);
          raw->ParentStavix = E.EmbeddedChildLayouts.get();
        }
      }
      snippet->DATA_ClearObjects();
      // b. the layer that receives the snippet
      TSClass_GraphicLayers* graphicLayers = GraphicLayers();
      TSClass_Layers* layers = graphicLayers ? graphicLayers->Layers() : nullptr;
      TSClass_GraphicObjects* hostObjects = GraphicObjects();
      TSClass_GraphicObjects* snippetObjects = snippet->GraphicObjects();
      // Caught by the handler below, so a missing list ends up as a message of the snippet and not
      // as an exception for the caller.
      if (!layers || !hostObjects || !snippetObjects) throw EStavixError::CreateResFmt(1632, {absoluteName});
      // The layer is named after the snippet: its Name, else its file name, else message 1993.
      TSClass_Layer* layer = layers->AddNewLayer(E.GetUserClassName());
      const TSClass_EmbeddedLayoutLayer* settings = E.LayoutLayer();
      const int32_t options = settings ? settings->Options() : 7;
      layer->SetEmbeddedLayoutLayer(true);
      layer->SetVisible(options & TSClass_EmbeddedLayoutLayer::LayerVisible);
      // Screen and printer are stored the opposite way round on the layer. Options 5 (1 + 4) gives
      // a visible layer with NoScreen true and NoPrinter false.
      layer->SetNoScreen(!(options & TSClass_EmbeddedLayoutLayer::LayerScreen));
      layer->SetNoPrinter(!(options & TSClass_EmbeddedLayoutLayer::LayerPrinter));
      layer->SetQuickSetting(options & TSClass_EmbeddedLayoutLayer::LayerQuickSetting);
      layers->CreateVisTab();
      // The number fits in a byte, so -1 in CurrentLayerID cannot collide with a real layer.
      const uint8_t layerNumber = layer->Number();
      for (int i = 0; i < snippetObjects->Count(); ++i)
        if (TSClass_GraphicElementar* e = snippetObjects->Element(i)) e->ChangeLayer(layerNumber, false);
      // Recorded before the elements move: if a later step throws, LAYOUTSNIPPETS_UnEmbedLayout
      // still knows which layer to clear. All top-level snippet elements carry the number by then.
      E.CurrentLayerID = layerNumber;
      // c. the host's page size
      if (E.FitToDestination()) snippet->SetNewPage(GetPageSizeX(), GetPageSizeY());
      // d. the host's first object frame
      TSClass_GraphicGroup* frame = nullptr;
      for (int i = 0; i < hostObjects->Count() && !frame; ++i)
        if (TSClass_GraphicElementar* e = hostObjects->Element(i); e && TSClass_GraphicObjects::IsObjectFrame(e))
          frame = dynamic_cast<TSClass_GraphicGroup*>(e);
      // e., f. the snippet's elements
      const bool foreGround = E.ForeGround();
      // Insert position for elements that go in front of the host's own. Host [H1, H2] and snippet
      // [S1, S2] become [S1, S2, H1, H2]; with ForeGround set they are appended, giving [H1, H2,
      // S1, S2].
      int below = 0;
      int i = 0;
      // The index advances only past null entries. Moving or freeing an element brings the next
      // one to the same index, so advancing there would skip it.
      while (i < snippetObjects->Count()) {
        TSClass_GraphicElementar* e = snippetObjects->Element(i);
        if (!e) {
          ++i;
          continue;
        }
        auto* snippetFrame = TSClass_GraphicObjects::IsObjectFrame(e) ? dynamic_cast<TSClass_GraphicGroup*>(e) : nullptr;
        if (!snippetFrame || !frame) {
          // When the host has no object frame, the snippet's first one is moved over whole and
          // becomes the target into which the snippet's further frames merge.
          if (snippetFrame) frame = snippetFrame;
          MoveElement(*snippetObjects, i, *hostObjects, foreGround ? -1 : below++);
          continue;
        }
        // merged into the host's frame
        TRect bounds = ExtentOf(*frame);
        const TRect add = ExtentOf(*snippetFrame);
        bounds.Left = std::min(bounds.Left, add.Left);
        bounds.Top = std::min(bounds.Top, add.Top);
        bounds.Right = std::max(bounds.Right, add.Right);
        bounds.Bottom = std::max(bounds.Bottom, add.Bottom);
        frame->SetElementPosition(bounds);
        TSClass_GraphicObjects* from = snippetFrame->GroupObjects();
        TSClass_GraphicObjects* into = frame->GroupObjects();
        if (from && into) {
          // Always takes the first item until the source is empty, while k counts the insert
          // position, so the moved items keep their order in front of the host frame's items.
          for (int k = 0; from->Count() > 0; ++k) MoveElement(*from, 0, *into, foreGround ? -1 : k);
          into->SetSortIDsByOrder();
        }
        if (E.AddFrameQueries()) {
          const TSClass_SQSingleQueries* queries = snippetFrame->FrameQueries();
          TSClass_SQSingleQueries* hostQueries = frame->FrameQueries();
          for (int q = 0; queries && hostQueries && q < queries->Count(); ++q) {
            const TSClass_SQSingleQuery* query = queries->Query(q);
            if (!query) continue;
            // Queries are copied, not moved, since the snippet frame that owns the originals is
            // freed below.
            auto* copy = static_cast<TSClass_SQSingleQuery*>(hostQueries->AddClassToCollection(query->ClassInfo()));
            copy->AssignClass(query);
            // Set after AssignClass so that the assignment cannot overwrite it.
            // LAYOUTSNIPPETS_UnEmbedLayout finds the merged queries through this number.
            copy->EmbeddedLayoutLayer = layerNumber;
          }
        }
        // By now the frame's objects and wanted queries have been taken over; what is left of it
        // is destroyed, and the next element moves to index i.
        snippetObjects->AtFree(i);
      }
      // g.
      hostObjects->SetSortIDsByOrder();
    } catch (const std::exception& ex) {
      std::vector<String> lines;
      GetErrorList(ex, lines);
      for (const String& line : lines) problem += (problem.empty() ? String() : kCrLf) + line;
    }
  }
  // The text names the document whose embedding failed, followed by the problem, which may run
  // over several lines.
  if (!problem.empty() && ParentEmbeddedLayout)
    ParentEmbeddedLayout->AddMessage(GetMessage(2015) + u": \"" + GetClassFileName() + u"\":" + kCrLf + problem);
  // Only the top document summarises. If every level did so, a problem two levels down would be
  // collected into the level above it and then a second time on its own.
  if (top == this) E.BuildSummaryMessage();
}

void TSClass_Graphic::LAYOUTSNIPPETS_UnEmbedLayout(TSClass_EmbeddedLayout& E) {
  // Makes the call harmless for a snippet that is not embedded, so callers need not check first.
  if (E.CurrentLayerID == -1) return;
  const int32_t layerNumber = E.CurrentLayerID;
  // DeleteByLayer takes a byte; without the range check a number such as 256 would wrap to 0 and
  // address a different layer.
  if (layerNumber >= 0 && layerNumber <= 255) DeleteByLayer(uint8_t(layerNumber));
  if (TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i) {
      TSClass_GraphicElementar* e = objects->Element(i);
      auto* frame = e && TSClass_GraphicObjects::IsObjectFrame(e) ? dynamic_cast<TSClass_GraphicGroup*>(e) : nullptr;
      // Queries merged into a host frame are not elements on the layer, so deleting by layer does
      // not reach them; they are found by the layer number stamped on them.
      if (TSClass_SQSingleQueries* queries = frame ? frame->FrameQueries() : nullptr)
        queries->RemoveEmbeddedLayoutQueries(layerNumber);
    }
  if (TSClass_GraphicLayers* graphicLayers = GraphicLayers())
    if (TSClass_Layers* layers = graphicLayers->Layers()) {
      const int index = layers->IdxByNumber(layerNumber);
      if (index >= 0) {
        layers->AtFree(index);
        // Rebuilt after the removal, as it is after a layer is added, so that it matches the
        // changed list.
        layers->CreateVisTab();
      }
    }
  E.CurrentLayerID = -1;
  E.CurrentMessage.clear();
  if (E.EmbeddedChildLayouts) E.EmbeddedChildLayouts->FreeAll();
}

void TSClass_Graphic::LAYOUTSNIPPETS_RemoveLayouts() {
  TSClass_EmbeddedLayouts* list = LAYOUTSNIPPETS_List();
  for (int i = 0; list && i < list->Count(); ++i)
    if (TSClass_EmbeddedLayout* e = list->Layout(i)) LAYOUTSNIPPETS_UnEmbedLayout(*e);
}

void TSClass_Graphic::LAYOUTSNIPPETS_RefreshLayouts() {
  // The removal has to come first: it sets the layer numbers back to -1, and
  // LAYOUTSNIPPETS_PrepareLayouts skips every snippet with another value.
  LAYOUTSNIPPETS_RemoveLayouts();
  LAYOUTSNIPPETS_PrepareLayouts();
}

// Carries a change made on the drawing layer back into the snippet's saved settings, because the
// layer itself is not saved and is created again from them. Turning on NoScreen takes Options from
// 7 to 5.
void TSClass_Graphic::LAYOUTSNIPPETS_LayerOptionChanged(const TSClass_Layer& Layer) {
  TSClass_EmbeddedLayouts* list = LAYOUTSNIPPETS_List();
  for (int i = 0; list && i < list->Count(); ++i) {
    TSClass_EmbeddedLayout* e = list->Layout(i);
    if (!e || e->CurrentLayerID != int32_t(Layer.Number())) continue;
    TSClass_EmbeddedLayoutLayer* settings = e->LayoutLayer();
    if (!settings) continue;
    settings->SetOption(TSClass_EmbeddedLayoutLayer::LayerVisible, Layer.Visible());
    settings->SetOption(TSClass_EmbeddedLayoutLayer::LayerScreen, !Layer.NoScreen());
    settings->SetOption(TSClass_EmbeddedLayoutLayer::LayerPrinter, !Layer.NoPrinter());
    settings->SetOption(TSClass_EmbeddedLayoutLayer::LayerQuickSetting, Layer.QuickSetting());
  }
}

void TSClass_Graphic::LAYOUTSNIPPETS_CheckChanges(const String& AbsoluteName, bool ReCalculation) {
  TSClass_EmbeddedLayouts* list = LAYOUTSNIPPETS_List();
  bool embedded = false;
  for (int i = 0; list && i < list->Count(); ++i) {
    TSClass_EmbeddedLayout* e = list->Layout(i);
    if (!e || !e->IsActive() || !e->DependingOn(AbsoluteName)) continue;
    // Un-embedding first removes the old elements and layer, so the file's new content replaces
    // them and does not appear next to them.
    LAYOUTSNIPPETS_UnEmbedLayout(*e);
    ParentEmbeddedLayout = nullptr;
    LAYOUTSNIPPETS_EmbedLayout(*e);
    embedded = true;
  }
  // One recalculation after the loop serves all snippets embedded again; none takes place when no
  // snippet depends on the file.
  if (embedded && ReCalculation) FullReCalculation(true);
}

// ----------------------------------------------------------------------------- saving without snippets

TLayoutSnippetsSaveGuard::TLayoutSnippetsSaveGuard(TSClass_Graphic& Document) {
  std::set<int32_t> embeddedLayers;
  if (const TSClass_EmbeddedLayouts* list = Document.LAYOUTSNIPPETS_List())
    for (int i = 0; i < list->Count(); ++i)
      if (const TSClass_EmbeddedLayout* e = list->Layout(i); e && e->CurrentLayerID >= 0)
        embeddedLayers.insert(e->CurrentLayerID);
  // Nothing is embedded, so no list is touched and Restore has nothing to put back.
  if (embeddedLayers.empty()) return;
  // Keeps in List only the items Keep accepts; the others stay in saved_.
  auto filter = [this](TS_Stavix* List, auto Keep) {
    if (!List) return;
    // The full content is recorded before the list is emptied. From then on saved_ is the only
    // place that still knows the removed items and the original order.
    saved_.push_back({List, List->Items()});
    List->DeleteAll();
    for (TS_Object* item : saved_.back().Items)
      if (Keep(item)) List->Insert(item);
  };
  auto onSnippetLayer = [&embeddedLayers](TS_Object* item) {
    // The downcast is valid only for items that are not properties, hence the check before it.
    // Elements without Basic data count as the host's own.
    auto* o = item && !item->IsProperty() ? static_cast<TS_Stavix*>(item) : nullptr;
    auto* e = o ? dynamic_cast<TSClass_GraphicElementar*>(o) : nullptr;
    return e && e->Basic() && embeddedLayers.count(int32_t(e->Basic()->Layer())) > 0;
  };
  try {
    TSClass_GraphicObjects* objects = Document.GraphicObjects();
    for (int i = 0; objects && i < objects->Count(); ++i) {
      auto* group = dynamic_cast<TSClass_GraphicGroup*>(objects->Element(i));
      if (!group) continue;
      // The groups are filtered before the object list that holds them, while every group can
      // still be reached through that list, including one lying on a snippet layer.
      filter(group->GroupObjects(), [&](TS_Object* item) { return !onSnippetLayer(item); });
      filter(group->FrameQueries(), [](TS_Object* item) {
        auto* q = item && !item->IsProperty() ? dynamic_cast<TSClass_SQSingleQuery*>(static_cast<TS_Stavix*>(item))
                                               : nullptr;
        // Only queries marked as belonging to an embedded layout are held back; the frame's own
        // queries and any other items stay in the list.
        return !q || !q->GetIsInEmbeddedLayout();
      });
    }
    filter(objects, [&](TS_Object* item) { return !onSnippetLayer(item); });
    if (TSClass_GraphicLayers* graphicLayers = Document.GraphicLayers())
      filter(graphicLayers->Layers(), [&embeddedLayers](TS_Object* item) {
        auto* l = item && !item->IsProperty() ? dynamic_cast<TSClass_Layer*>(static_cast<TS_Stavix*>(item)) : nullptr;
        return !l || embeddedLayers.count(int32_t(l->Number())) == 0;
      });
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so the lists changed so
    // far have to be put back here.
    Restore();
    throw;
  }
}

TLayoutSnippetsSaveGuard::~TLayoutSnippetsSaveGuard() { Restore(); }

void TLayoutSnippetsSaveGuard::Restore() {
  // Undoes the changes in reverse order, last list first. Each list is emptied and refilled from
  // its record, which brings back the original order, and clearing saved_ makes a further call do
  // nothing.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    it->List->DeleteAll();
    for (TS_Object* item : it->Items) it->List->Insert(item);
  }
  saved_.clear();
}

}  // namespace stavix
