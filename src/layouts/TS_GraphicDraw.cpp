// Drawing, calculation and data binding of a graphic document: every
// operation walks the element collection and asks the elements, then
// recomputes the page count.
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicEditHelpers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <cmath>

#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/TS_StringList.h"
#include "graphics/GfxMeasure.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_PaperSizes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_GraphicSitePlans.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "layouts/TS_SObjectFrame.h"
#include "layouts/TS_VOZEGeothermic.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {


// The top-level elements, taken before a walk that may change the collection.
std::vector<TSClass_GraphicElementar*> DrawTopLevel(const TSClass_GraphicObjects* objects) {
  // Null entries are left out, and a missing collection gives an empty list. The list holds plain
  // pointers: elements added during the walk are not visited, and those in the list must stay
  // alive until the walk ends.
  std::vector<TSClass_GraphicElementar*> list;
  if (!objects) return list;
  for (int i = 0; i < objects->Count(); ++i)
    if (TSClass_GraphicElementar* e = objects->Element(i)) list.push_back(e);
  return list;
}

// The top-level frames of the kind that take part in data binding.
std::vector<ILayoutObjectFrame*> DrawFramesOf(const TSClass_GraphicObjects* objects, uint16_t kind) {
  // An element of the right kind without the frame interface is skipped, so callers need no null
  // checks. Collection order is kept, which makes front() the first frame of its kind.
  std::vector<ILayoutObjectFrame*> frames;
  for (TSClass_GraphicElementar* e : DrawTopLevel(objects))
    if (edit::KindOf(e) == kind)
      if (auto* f = dynamic_cast<ILayoutObjectFrame*>(e)) frames.push_back(f);
  return frames;
}

// Runs the finishing step when the scope is left, also by an exception.
template <class F>
class DrawFinally {
 public:
  explicit DrawFinally(F f) : f_(std::move(f)) {}
  // The destructor may throw: on a normal exit an error of the finishing step reaches the caller
  // like any other. During unwinding a second exception leaving it would end the program, so there
  // it is swallowed.
  ~DrawFinally() noexcept(false) {
    // Comparing with the count at construction, not with zero, keeps this right when the object is
    // made while another exception is already in flight: 1 > 1 is false, so the step still reports
    // its own errors.
    if (std::uncaught_exceptions() > count_) {
      try {
        f_();
      } catch (...) {  // the first failure is the one reported
      }
    } else {
      f_();
    }
  }
  // A copy would run the finishing step a second time.
  DrawFinally(const DrawFinally&) = delete;
  DrawFinally& operator=(const DrawFinally&) = delete;

 private:
  F f_;
  int count_ = std::uncaught_exceptions();
};

}  // namespace

// ---------------------------------------------------------------- calculation

void TSClass_Graphic::CalcAllDraw(gfx::DeviceContext* CalcDC, bool CalcAfterLoad) {
  CalcTopLevel(CalcDC, CalcAfterLoad, false);
}

// Skips groups that report their measures as still valid. A cancelled request ends here, before
// the update rectangle or an element is touched.
void TSClass_Graphic::CalcChangedDraw() {
  TRequestScope::ThrowIfCancelled();
  CalcTopLevel(nullptr, false, true);
}

// Common walk behind CalcAllDraw and CalcChangedDraw: it clears the new update rectangle, measures
// the top-level elements in collection order and brings the page count up to date, even if an
// element throws.
void TSClass_Graphic::CalcTopLevel(gfx::DeviceContext* CalcDC, bool CalcAfterLoad, bool KeepMeasured) {
  // Measuring context for callers that pass none. It is declared outside the if so that it lives
  // until the walk ends.
  gfx::MeasureDC calcContext;
  if (!CalcDC) CalcDC = &calcContext;
  ClearRectUpdNew();
  // The old value is put back afterwards instead of a plain false, so a nested calculation does
  // not end the primary phase of an outer one.
  const bool wasPrimary = FQ4_PrimaryCalc;
  FQ4_PrimaryCalc = CalcAfterLoad;
  DrawFinally finish([&] {
    FQ4_PrimaryCalc = wasPrimary;
    SetGRLPagesC();
  });
  for (TSClass_GraphicElementar* e : DrawTopLevel(GraphicObjects())) {
    // Only groups can be skipped; other elements are measured again in either mode.
    if (KeepMeasured)
      if (const auto* g = dynamic_cast<const TSClass_GraphicGroup*>(e); g && g->MeasuredAsIs(CalcDC)) continue;
    e->CalcDraw(CalcDC);
  }
}

void TSClass_Graphic::CALC_Initialization() {
  // The layout snippets are embedded before anything is calculated, then the
  // quick-view controls are made and filled from the layout.
  LAYOUTSNIPPETS_PrepareLayouts();
  QView_RefreshClasses();
  {
    // Declared before the calculation, so the selection and the database choices are reset even
    // when measuring fails.
    DrawFinally finish([&] {
      SetAllSelectionFlag(false);
      // The databases chosen for or refused to the links of this layout are
      // asked afresh for the next one.
      if (TSClass_Databases* registry = FrameDatabaseRegistry()) registry->ResetChooseRenameDatabases();
    });
    gfx::MeasureDC calcContext;
    CalcAllDraw(&calcContext, true);
    // The sign tables the elements use; a table that cannot be loaded leaves the sign as drawn without it.
    try {
      LoadUsedSgnTabs(String());
    } catch (const std::exception&) {
    }
  }
}

// Reads the count left by the last SetGRLPagesC and returns at least 1, also when there is no page
// class.
int32_t TSClass_Graphic::PageCount() const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  return page ? std::max(1, page->PageInformation.PageCount) : 1;
}

// The largest page count reported by an element becomes that of the graphic: elements with 1, 4
// and 2 pages give 4, and an empty graphic gives 1.
void TSClass_Graphic::SetGRLPagesC() {
  int32_t count = 1;
  for (TSClass_GraphicElementar* e : DrawTopLevel(GraphicObjects())) count = std::max(count, e->GetPageC());
  TSClass_GraphicPage* page = GetGraphicPageClass();
  if (!page) return;
  // Stored before the calls below, so that they already find the new count.
  page->PageInformation.PageCount = count;
  // The link map of the full page follows the page count; an active page
  // beyond it becomes the last page, in the link map too. The service has
  // no editor window to notify.
  if (page->ActiveGraphPage > count)
    SetActiveGraphPage(count);
  else
    TGraphicPortal(*this).PORTAL_GetLinkMapFullPage();
}

// Reloads data through the top-level groups and makes no CalcDraw call itself. The page count is
// brought up to date even when a group fails.
void TSClass_Graphic::FullReCalculation(bool ClearFrameQueryParams) {
  DrawFinally finish([&] { SetGRLPagesC(); });
  for (TSClass_GraphicElementar* e : DrawTopLevel(GraphicObjects()))
    if (auto* g = dynamic_cast<IGraphicElementGroup*>(e)) g->RefreshData(ClearFrameQueryParams);
}

// Single frames are refreshed before multi frames. The frame list is taken anew for each kind, so
// the second pass sees changes the first one made to the collection.
void TSClass_Graphic::RefreshData() {
  DrawFinally finish([&] { SetGRLPagesC(); });
  const TSClass_GraphicObjects* objects = GraphicObjects();
  for (uint16_t kind : {uint16_t(SLOT_SObjectFrame), uint16_t(SLOT_MObjectFrame)})
    for (ILayoutObjectFrame* f : DrawFramesOf(objects, kind)) f->RefreshData(false);
}

// ---------------------------------------------------------------- drawing

void TSClass_Graphic::DrawAll(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                              const TSL_DrawOptions& DrawOpt) {
  if (TSClass_GraphicObjects* objects = GraphicObjects())
    objects->DrawAll(DrawDC, ParentClass, World, DrawOpt, TSL_RenderSettings());
}

void TSClass_Graphic::ClearScreenBuffers() {
  if (TSClass_GraphicObjects* objects = GraphicObjects()) objects->ClearScreenBuffers();
}

// OutPut is not cleared here; the caller decides whether earlier entries stay.
void TSClass_Graphic::CreateOutPutCollection(const TSL_DrawOptions& DrawOpt,
                                             std::vector<TSClass_GraphicElementar*>& OutPut) {
  for (TSClass_GraphicElementar* e : DrawTopLevel(GraphicObjects())) {
    const TSL_DrawOptions copy = DrawOpt;
    e->CreateOutPutCollection(copy, OutPut);
  }
}

void TSClass_Graphic::FindElementsByName(StringView AName, std::vector<TSClass_GraphicElementar*>& Collection) {
  for (TSClass_GraphicElementar* e : DrawTopLevel(GraphicObjects())) e->FindElementsByName(AName, Collection);
}

// ByX and ByY run through the selected elements one after another, so a later element works on the
// values an earlier one left.
void TSClass_Graphic::CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2,
                                  int32_t& ByX, int32_t& ByY) {
  const TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  for (TSClass_GraphicElementar* e : objects->AllElements())
    if (e->IsSelected(ActLayer(), UseAllLayers())) e->CheckByXByY(ActCorner, DrawNewPoly, ShiftPressed, World2, ByX, ByY);
}

// Gives the device rectangle to repaint, the box around the old and the new update rectangle. One
// without width or height counts as absent, and with both absent the result is empty.
TRect TSClass_Graphic::CalcInvRgn(const TWO_System& ScreenWorld) const {
  auto device = [&](const TRect& r) {
    // The conversion may turn an axis round, so the edges are put in order again. The min and max
    // below rely on that.
    TRect d = ScreenWorld.ConWRect(r);
    if (d.Left > d.Right) std::swap(d.Left, d.Right);
    if (d.Top > d.Bottom) std::swap(d.Top, d.Bottom);
    return d;
  };
  auto filled = [](const TRect& r) { return r.Right > r.Left && r.Bottom > r.Top; };
  const bool hasOld = filled(Q4_UpdRectOld), hasNew = filled(Q4_UpdRectNew);
  if (!hasOld && !hasNew) return TRect{};
  if (!hasOld) return device(Q4_UpdRectNew);
  if (!hasNew) return device(Q4_UpdRectOld);
  // Both areas are covered by one box: old 10 to 50 and new 70 to 90 across give 10 to 90, the gap
  // included.
  const TRect a = device(Q4_UpdRectOld), b = device(Q4_UpdRectNew);
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// The origin is 0,0, so Right and Bottom double as page width and height, which the methods below
// rely on. Without page parameters the rectangle is empty.
TRect TSClass_Graphic::GetFullPageRect() const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  const TSClass_PageParams* params = page ? page->PageParams() : nullptr;
  return params ? TRect{0, 0, params->PageSizeX(), params->PageSizeY()} : TRect{};
}

// Fit, which DrawStavixClass takes from KeepAspect, centres the page in DestRect. Drawing and
// GetFittedGraphicRect share this mapping, so the reported rectangle agrees with a fitted drawing.
TWO_System TSClass_Graphic::InitStretchDraw(const TRect& DestRect, bool Fit) const {
  const TRect page = GetFullPageRect();
  return TWO_System(0, page.Bottom, page.Right, 0, DestRect.Left, DestRect.Bottom, DestRect.Right, DestRect.Top, Fit,
                    Fit ? FitType::Center : FitType::UnFit);
}

// The four values are input and output: they come in as the available space and go out as the part
// of it that the fitted page covers.
void TSClass_Graphic::GetFittedGraphicRect(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const {
  const TWO_System world = InitStretchDraw(TRect{Left, Top, Right, Bottom}, true);
  const TRect page = GetFullPageRect();
  Left = world.ConWX(0);
  Right = world.ConWX(page.Right);
  Top = world.ConWY(page.Bottom);
  Bottom = world.ConWY(0);
  // World and device heights may run in opposite directions, so the two edges are ordered before
  // they are returned.
  if (Top > Bottom) std::swap(Top, Bottom);
}

// The longer side of the page: 200 by 300 gives 300, and a missing page gives 0.
int32_t TSClass_Graphic::GetMaxExtend() const {
  const TRect page = GetFullPageRect();
  return std::max(page.Right, page.Bottom);
}

void TSClass_Graphic::GetMaxExtendSize(int32_t MaxExtend, int32_t& W, int32_t& DPM, int32_t& H) const {
  const TRect page = GetFullPageRect();
  // The namespace qualifier is needed, because an unqualified call would find this member of the
  // same name instead of the free function.
  stavix::GetMaxExtendSize(page.Right, page.Bottom, MaxExtend, W, DPM, H);
}

void TSClass_Graphic::StretchDraw(gfx::DeviceContext& DrawDC, const TSL_DrawOptions& DrawOpt, const TRect& DestRect,
                                  bool Fit) {
  // Works on a copy, so the caller's ClipRect is kept. The clip is the whole page in page units,
  // not DestRect.
  TSL_DrawOptions options = DrawOpt;
  options.ClipRect = GetFullPageRect();
  const TWO_System world = InitStretchDraw(DestRect, Fit);
  DrawAll(&DrawDC, nullptr, world, options);
}

// Only a call without options prepares the layout. DrawStavixClass does not calculate by itself,
// so this has to come first.
void TSClass_Graphic::PrepareDrawStavixClass(TS_DrawClassOptions* ExtendedPrepareOptions) {
  if (!ExtendedPrepareOptions) CALC_Initialization();
}

bool TSClass_Graphic::DrawStavixClass(gfx::DeviceContext& DrawDC, int32_t PixelsPerInch,
                                      TRect& DestinationRectangle, const TRect& ClipRectangle,
                                      TS_DrawClassOptions* ExtendedDrawOptions) {
  (void)PixelsPerInch;
  (void)ClipRectangle;
  // Null and options of another type both make the cast yield null, so nothing is drawn and the
  // answer is false.
  const auto* options = dynamic_cast<const TSL_ExtendedDrawOptions*>(ExtendedDrawOptions);
  if (!options) return false;
  StretchDraw(DrawDC, options->DrawOptions, DestinationRectangle, options->KeepAspect);
  return true;
}

// One walk over the elements serves all layers, whose counts are written afterwards. A null list
// sets the listed layers to 0, and elements on a number without a layer entry are not reported.
void TSClass_Graphic::CountLayerElements(const TSClass_GraphicObjects* ObjectsList) {
  int32_t counts[256] = {};
  if (ObjectsList)
    for (TSClass_GraphicElementar* e : ObjectsList->AllElements())
      if (const TSClass_GraphicBasic* b = e->Basic()) ++counts[b->Layer()];
  const TSClass_Layers* layers = GraphicLayerList();
  if (!layers) return;
  for (int i = 0; i < layers->Count(); ++i)
    if (TSClass_Layer* layer = layers->Layer(i)) layer->ObjCount = counts[layer->Number()];
}

// ---------------------------------------------------------------- data binding

void TSClass_Graphic::DATA_ClearObjects() {
  // The flag is put back at the end, so emptying the frames does not by itself mark the layout as
  // changed.
  const bool bad = IsBadGraph;
  DrawFinally finish([&] { IsBadGraph = bad; });
  for (uint16_t kind : {uint16_t(SLOT_SObjectFrame), uint16_t(SLOT_MObjectFrame)})
    for (ILayoutObjectFrame* f : DrawFramesOf(GraphicObjects(), kind)) f->ClearData(true);
  // the documents read for the old objects are read anew for the next ones
  adcObjectsCache_.reset();
  SitePlansFromLayoutOverview(nullptr);
  SetGRLPagesC();
}

// All top-level object frames are emptied, but only the first single and the first multi frame
// receive the object.
void TSClass_Graphic::SetObjectToFirstFrame(TS_Stavix* SOMClass) {
  const bool bad = IsBadGraph;
  DrawFinally finish([&] { IsBadGraph = bad; });
  const TSClass_GraphicObjects* objects = GraphicObjects();
  std::vector<ILayoutObjectFrame*> singles = DrawFramesOf(objects, SLOT_SObjectFrame);
  std::vector<ILayoutObjectFrame*> multis = DrawFramesOf(objects, SLOT_MObjectFrame);
  for (ILayoutObjectFrame* f : singles) f->ClearData(false);
  for (ILayoutObjectFrame* f : multis) f->ClearData(false);
  if (!singles.empty()) singles.front()->DataFromSOM(SOMClass);
  if (!multis.empty()) multis.front()->DataFromSOM(SOMClass);
  SetGRLPagesC();
}

// Unlike SetObjectToFirstFrame this clears nothing beforehand: frames after the first of each kind
// keep their content.
void TSClass_Graphic::SetQueryResultToLayout(ILayoutObjectResult& SQResult) {
  const bool bad = IsBadGraph;
  DrawFinally finish([&] { IsBadGraph = bad; });
  const TSClass_GraphicObjects* objects = GraphicObjects();
  std::vector<ILayoutObjectFrame*> singles = DrawFramesOf(objects, SLOT_SObjectFrame);
  std::vector<ILayoutObjectFrame*> multis = DrawFramesOf(objects, SLOT_MObjectFrame);
  if (!singles.empty()) singles.front()->DataFromSQResult(SQResult, nullptr, true, nullptr);
  if (!multis.empty()) multis.front()->DataFromSQResult(SQResult, nullptr, true, nullptr);
  SetGRLPagesC();
}

// Only a condition that evaluates to false refuses an object. A missing configuration, an empty
// condition or a failing evaluation lets it through.
bool TSClass_Graphic::LayoutOverviewAccepts(ILayoutObjectResult& SOMObjects, int32_t Index) const {
  const auto* config = GetChild<TSClass_GraphicExtConfig>(11);
  const String condition = config ? config->OverviewObjectCondition() : String();
  if (condition.empty()) return true;
  try {
    return SOMObjects.EvaluateCondition(Index, condition);
  } catch (const std::exception&) {
    return true;
  }
}

// Multi frames take the whole result, and the single frames are then left alone. Otherwise the
// single frames receive accepted objects in turn, from StartIndex on. The answer is the
// description in the first case, else the names of the connected objects with a plus sign before
// each: A and B give +A+B.
String TSClass_Graphic::AssignSOMObjects(TS_Stavix* SourceNode, ILayoutObjectResult& SOMObjects, TS_Stavix* SOMQuery,
                                         int32_t StartIndex, bool AllowAssignStartObjectOnly) {
  const bool bad = IsBadGraph;
  const TSClass_GraphicObjects* objects = GraphicObjects();
  TSClass_GraphicPage* page = GetGraphicPageClass();
  const std::vector<ILayoutObjectFrame*> singles = DrawFramesOf(objects, SLOT_SObjectFrame);
  const std::vector<ILayoutObjectFrame*> multis = DrawFramesOf(objects, SLOT_MObjectFrame);
  const int32_t frameCount = int32_t(singles.size());
  const int32_t objectCount = SOMObjects.Count();
  TSL_PageInformation scratch;
  // Without a page the counters go to a local record, so the search below, which depends on them,
  // works the same.
  TSL_PageInformation& info = page ? page->PageInformation : scratch;
  info.Tiled_SingleFrameCount = frameCount;
  info.Tiled_SOMObjectCount = objectCount;
  info.Tiled_ObjectStartIndex = StartIndex;
  if (frameCount > 0) {
    // The page count is rounded up: 7 objects in 3 frames give 6 / 3 + 1 = 3 pages, 6 objects give
    // 5 / 3 + 1 = 2. StartIndex 3 lies on page 3 / 3 + 1 = 2, and a negative one counts as 0.
    info.Tiled_MaxPageCount = objectCount > 0 ? (objectCount - 1) / frameCount + 1 : 1;
    info.Tiled_CurrentPage = std::max(0, StartIndex) / frameCount + 1;
  }
  // Reset before the search, because nextValid uses the valid count as its limit and -1 means that
  // no object has been accepted yet.
  info.QVPrint_CheckedSOMObjects = 0;
  info.QVPrint_ValidSOMObjects = 0;
  info.QVPrint_FirstValidSOMObject = -1;

  // Runs after the return value is built, for both ways out and for an exception.
  DrawFinally finish([&] {
    IsBadGraph = bad;
    SetGRLPagesC();
  });
  SetActiveGraphPage(1);
  if (!multis.empty()) {
    for (ILayoutObjectFrame* f : multis) {
      f->DataFromSQResult(SOMObjects, SOMQuery, true, SourceNode);
      f->CheckExecuteMasterFrameQuery();
    }
    SitePlansFromLayoutOverview(SOMObjects.SQResult());
    return Description();
  }

  String answer;
  int32_t next = std::max(0, StartIndex);
  bool searchStopped = false;
  // The next object the overview filter accepts, or -1.
  auto nextValid = [&]() -> int32_t {
    // The position is shared by the frames, so each call goes on where the last one stopped. The
    // search ends once there are as many accepted objects as single frames, or when the result is
    // used up.
    while (!searchStopped && info.QVPrint_ValidSOMObjects < frameCount && next < objectCount) {
      const int32_t index = next++;
      ++info.QVPrint_CheckedSOMObjects;
      // An object whose project does not open counts as checked but does not stop the search, even
      // with AllowAssignStartObjectOnly. Only a refusal by the filter does that.
      if (!SOMObjects.OpenObjectProject(index)) continue;
      if (LayoutOverviewAccepts(SOMObjects, index)) {
        if (info.QVPrint_FirstValidSOMObject < 0) info.QVPrint_FirstValidSOMObject = index;
        ++info.QVPrint_ValidSOMObjects;
        return index;
      }
      if (AllowAssignStartObjectOnly) searchStopped = true;
    }
    return -1;
  };
  for (ILayoutObjectFrame* f : singles) {
    f->SetFlexPageCount(1);
    // A frame that reports itself as assigned here takes no object from the search, so the next
    // frame gets it.
    if (f->CheckAssignSOMDB(SourceNode)) continue;
    // the start object once checked repeats in every further frame (its
    // name is answered once)
    const bool repeat = AllowAssignStartObjectOnly && info.QVPrint_CheckedSOMObjects > 0;
    // With AllowAssignStartObjectOnly, StartIndex 4 and three frames, the first frame checks
    // object 4. If it opens and is accepted, the three frames show it; if it opens and is refused,
    // the index is -1 for all three and they are emptied.
    const int32_t index = repeat ? info.QVPrint_FirstValidSOMObject : nextValid();
    if (index < 0) {
      f->SetEmpty();
      continue;
    }
    if (!repeat) answer += u"+" + SOMObjects.ObjectName(index);
    f->ConnectToObject(SOMObjects, index, SOMQuery);
  }
  return answer;
}

// ---------------------------------------------------------------- hooks

void TSClass_Graphic::ATTRIBUTES_ChangeLTPDescriptor(const String& NewDescriptor) {
  // The elements are cleared while the old descriptor is still in place; the new one is set
  // afterwards.
  for (TSClass_GraphicElementar* e : DrawTopLevel(GraphicObjects())) e->ATTRIBUTES_Clear();
  if (TSClass_GraphicAttributes* attributes = GraphicAttributes()) attributes->SetNewLTPDescriptor(NewDescriptor);
  IsBadGraph = true;
}

void TSClass_Graphic::PEN_BuildGraphicSubElements() {
  if (!IsSampleDescriptionLayout()) return;
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  // Earlier sub-elements go first, so building again replaces them instead of adding a second set.
  // The builders are listed after this, so the list holds none of the deleted ones.
  objects->DeleteGraphicSubElements();
  // the builders add their sub-elements to the collection: walk a fixed list
  std::vector<TSClass_GraphicElementar*> builders;
  for (TSClass_GraphicElementar* e : objects->AllElements()) builders.push_back(e);
  for (TSClass_GraphicElementar* e : builders) e->BuildGraphicSubElements();
}

// Searches the direct members of the groups and returns the first legend linked to the name. A
// legend outside a group is not found.
TSClass_GraphicElementar* TSClass_Graphic::LEGEND_FindLinkedTo(StringView SearchName) const {
  const TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return nullptr;
  for (TSClass_GraphicElementar* group : objects->GroupElements()) {
    const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(group);
    for (int k = 0; members && k < members->Count(); ++k)
      if (TSClass_GraphicElementar* m = members->Element(k);
          m && edit::KindOf(m) == SLOT_Legend && m->Link_IsLinkedTo(SearchName))
        return m;
  }
  return nullptr;
}

namespace {
// Atomic, so it can be set on one thread while another reads it. Null means that no section
// handler is asked.
std::atomic<TSectionLegendBreakOff> gSectionLegendBreakOff{nullptr};
}  // namespace

void SetSectionLegendBreakOff(TSectionLegendBreakOff Handler) { gSectionLegendBreakOff = Handler; }

// True only if the legend was broken off here; a legend taken over by the section handler also
// gives false. After true the caller must not use Legend any more.
bool TSClass_Graphic::LEGEND_BreakOff(TSClass_GraphicElementar* Legend) {
  if (!Legend) return false;
  // A legend of a section's legend scene is the section's to break off.
  if (const TSectionLegendBreakOff sectionBreakOff = gSectionLegendBreakOff.load();
      sectionBreakOff && sectionBreakOff(*this, *Legend))
    return false;
  // Taken from the legend itself, since it may sit in a collection other than the graphic's
  // top-level one.
  TS_Stavix* collection = Legend->ParentStavix;
  if (!collection || collection->IndexOf(Legend) < 0) return false;
  // The area is noted while the legend is still there to be asked for it.
  AddRectToUpdNew(Legend->CalculateScreenRefreshRectangle());
  const TSClass_GraphicBasic* basic = Legend->Basic();
  if (!Legend->BreakOff(collection, basic ? basic->Layer() : ActLayer())) return false;
  SetAllSelectionFlag(false);
  // Looked up again, because BreakOff is given this collection and may have shifted the position.
  const int index = collection->IndexOf(Legend);
  if (index >= 0) collection->AtFree(index);
  IsBadGraph = true;
  // Comes last, when selection, collection and flag have their final state.
  StoreToBackStream(2693);
  return true;
}

bool TSClass_Graphic::AdHocSpecialFunctionVOZEGeothermic() const {
  const auto* config = GetChild<TSClass_GraphicExtConfig>(11);
  return config && config->GeothermalProfileEnabled();
}

namespace {
// The location the geothermal evaluation computes: a run-time object of
// the portal's own project and location number.
constexpr const char16_t* kVOZEProjectID = u"030164";
constexpr int32_t kVOZELocationID = 9999;
constexpr const char16_t* kVOZEObjectType = u"LGRBSTV2";
constexpr const char16_t* kVOZESearchResult = u"%SEARCHRESULT";
}  // namespace

// Runs the geothermal evaluation into the first single frame and, if the parameters ask for it,
// passes the search result to the site plan. Without such a frame nothing happens. If the
// evaluation fails, the loaded objects are freed and the error is passed on.
void TSClass_Graphic::AdHocVOZEGeothermic(TPJO_Database& DataBase) {
  TSClass_SObjectFrame* frame = nullptr;
  for (TSClass_GraphicElementar* e : DrawTopLevel(GraphicObjects()))
    if (edit::KindOf(e) == SLOT_SObjectFrame && (frame = e->As<TSClass_SObjectFrame>())) break;
  if (!frame) return;
  auto parameters = TS_Stavix::CreateRoot<TSClass_VOZEGeothermic>();
  const auto* ext = GetChild<TSClass_GraphicExtConfig>(11);
  if (const TSClass_StringList* free = ext ? ext->GraphicExtParameters() : nullptr)
    parameters->InitParameters(*free);

  const bool bad = IsBadGraph;
  DrawFinally restore([&] { IsBadGraph = bad; });
  TSClass_LoadedStavixObjects* loaded = frame->LoadedSVs();
  loaded->FreeAll();
  TSClass_SObjectFrameParams* params = frame->FrameParams();
  TSClass_StavixObject* profile = nullptr;
  try {
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_ObjectTypeDefinitions* types = DataBase.DatabaseOTD();
    if (!types) throw EStavixError::CreateResFmt(1911, {String(kVOZEObjectType)});
    object->RUNTIME_Initialisation(kVOZEProjectID, kVOZELocationID, *types, kVOZEObjectType);
    DataBase.VOZE_CalculateGeothermic(*parameters, *object);
    // Taken before the move, which leaves object empty. From then on profile is good only as long
    // as the loaded list keeps the object.
    profile = object.get();
    loaded->AddLoadedStavixObject(std::move(object), false);
    // the object is shown as a frame's stored object; the frame stays bound
    // to the database (and does not run the evaluation again meanwhile)
    params->SetConnectionType(SLSCon_Data);
    frame->SetElementParams();
    params->SetConnectionType(SLSCon_Database);
  } catch (...) {
    loaded->FreeAll();
    // A failure in SetElementParams would leave the type at SLSCon_Data, so it is set back before
    // the error goes on.
    params->SetConnectionType(SLSCon_Database);
    throw;
  }
  // Outside the try block, so a failure while measuring leaves the evaluated object in the frame.
  CalcAllDraw();

  const TSClass_Table* found = profile->TABLES_FindTable(kVOZESearchResult);
  // Null for a missing child as well as for one that is no site plan; the plan step is then left
  // out.
  auto* master = dynamic_cast<ILayoutSitePlan*>(GetChild(9));
  if (parameters->CreateSitePlan() && found && master) {
    // The area is a square around the search point with MaxDistance to each side: x = 1000 and d =
    // 250 give 750 to 1250.
    const double x = parameters->SearchX(), y = parameters->SearchY(), d = parameters->MaxDistance();
    master->LayoutSitePlanGeothermicObjects(DataBase, *found, parameters->SearchXField(), parameters->SearchYField(),
                                            x - d, x + d, y - d, y + d);
  }
}

}  // namespace stavix
