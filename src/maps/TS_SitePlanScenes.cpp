/*
 * Holds the scenes of a site plan, each wrapping one line, symbol, text or frame object, and the
 * parameters that turn a requested coordinate frame into the final map frame and scale. A scene's
 * kind follows from the object in its property 1; the scene list loads the scenes from a stream,
 * adds and offers them, and tells the owning plan about layers and deletions. The parameters ask
 * that list for the smallest grid step count: with one, the frame is snapped to whole grid steps,
 * otherwise it is rounded or taken as requested. The requested frame is never overwritten by the
 * calculation; the final frame and often the map scale are. The two QV flags record a scale or
 * start set from outside and change what the next calculation may replace.
 */
#include "maps/TS_SitePlanScenes.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"
#include "core/Variant.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SitePlanFrame.h"
#include "graphics/World.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanScene, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanScenes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SiteplanCalculationOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SitePlanParams, TS_Stavix)

void AddSitePlanSceneClasses() {
  // A call that ends in an exception leaves the flag unset, so the next call tries the
  // registration again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddSitePlanFrameClasses();
    AddLineClasses();
    AddTextClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SitePlanScene::StaticClassInfo(), &TSClass_SitePlanScenes::StaticClassInfo(),
          &TSClass_SiteplanCalculationOptions::StaticClassInfo(), &TSClass_SitePlanParams::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// The search starts at the parent, so an item that is itself a plan is not returned for itself. A
// null item or a chain without a plan gives nullptr, which callers must check.
ISitePlanModel* FindSitePlanModel(const TS_Stavix* item) {
  for (const TS_Stavix* p = item ? item->ParentStavix : nullptr; p; p = p->ParentStavix)
    if (auto* model = dynamic_cast<ISitePlanModel*>(const_cast<TS_Stavix*>(p))) return model;
  return nullptr;
}

// ----------------------------------------------------------------------------- name-value lines

void TSitePlanNameValues::SetValue(const String& name, const String& value) {
  // The first matching line is overwritten in place and keeps its position; only an unknown name
  // adds a line, so repeated calls with one name do not create duplicates.
  for (auto& line : Lines)
    if (SameText(line.first, name)) {
      line.second = value;
      return;
    }
  Lines.emplace_back(name, value);
}

// An absent name and a name stored with an empty value give the same result; Has tells them apart.
String TSitePlanNameValues::Value(const String& name) const {
  for (const auto& line : Lines)
    if (SameText(line.first, name)) return line.second;
  return String();
}

bool TSitePlanNameValues::Has(const String& name) const {
  return std::any_of(Lines.begin(), Lines.end(), [&](const auto& line) { return SameText(line.first, name); });
}

// ----------------------------------------------------------------------------- scene

void TSClass_SitePlanScene::InitProperties() {
  inherited::InitProperties();
  // The scene object keeps the class it was stored with.
  if (LoaderHasClass(1)) InitVariantStavixClass(1);
  InitProperty<TS_PropertyString>(2);
  // Here and in the parameters below, a default is written only when InitProperty returns true, so
  // the setter must stay inside that condition.
  if (InitProperty<TS_PropertyInt16>(3)) SetUserWide(-1);
  InitProperty<TS_PropertyInt16>(4);
  InitProperty<TS_PropertyInt16>(5);
  if (InitProperty<TS_PropertyByte>(6)) SetVisible(true);
  InitProperty<TS_PropertyInt16>(7);
}

void TSClass_SitePlanScene::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  SymbolLegendDescriptions.Clear();
  SymbolLegendOrders.Clear();
}

void TSClass_SitePlanScene::FreeRuntimeFields() {
  SymbolLegendDescriptions.Clear();
  SymbolLegendOrders.Clear();
  // The scene's own lists are emptied before the base class releases its fields, the reverse of
  // the order in InitRuntimeFields.
  inherited::FreeRuntimeFields();
}

void TSClass_SitePlanScene::InitHelpClassID() { SetHelpClassID(7440); }

int32_t TSClass_SitePlanScene::GetClassImageIndex() const {
  switch (SceneType()) {
    case SLOT_Line: return 12;
    case SLOT_Symbol: return 19;
    case SLOT_Text: return 50;
    case SLOT_Rectangle: return 94;
    default: return 1;
  }
}

void TSClass_SitePlanScene::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // The id is set to 0 before the plan checks the layers, so a scene added as a copy does not
  // bring along the layer of its source.
  SetGraphicLayerID(0);
  CheckSceneLayer();
}

// The kind is not stored but read from the class of the scene object, so it cannot disagree with
// it. An empty scene and an object of another class both give SLOT_Null.
TSL_OType TSClass_SitePlanScene::SceneType() const {
  const TS_Stavix* o = SceneObject();
  if (!o) return SLOT_Null;
  if (o->Is<TSClass_Line>()) return SLOT_Line;
  if (o->Is<TSClass_SitePlanSymbol>()) return SLOT_Symbol;
  if (o->Is<TSClass_TextOut>()) return SLOT_Text;
  if (o->Is<TSClass_SitePlanFrame>()) return SLOT_Rectangle;
  return SLOT_Null;
}

// Sets up property 1 for the wanted kind; SceneType reports that kind afterwards. A kind without a
// case here frees the object and leaves the scene empty.
void TSClass_SitePlanScene::PrepareScene(TSL_OType sceneType) {
  switch (sceneType) {
    case SLOT_Line: ResetStavixClass(TSClass_Line::StaticClassInfo(), 1); break;
    case SLOT_Symbol: ResetStavixClass(TSClass_SitePlanSymbol::StaticClassInfo(), 1); break;
    case SLOT_Text: {
      auto* text = static_cast<TSClass_TextOut*>(ResetStavixClass(TSClass_TextOut::StaticClassInfo(), 1));
      // A new text scene starts with a placeholder instead of blank text.
      if (TSClass_TextParams* params = text->TextParams()) params->SetText(u"$LONGNAME$");
      break;
    }
    case SLOT_Rectangle: ResetStavixClass(TSClass_SitePlanFrame::StaticClassInfo(), 1); break;
    default: FreeObject(1); break;
  }
}

void TSClass_SitePlanScene::CheckSceneLayer() {
  // A scene that hangs below no plan, such as one still being built in AddScene, passes through
  // here without effect.
  if (ISitePlanModel* plan = FindSitePlanModel(this)) plan->CheckSitePlanLayers(this);
}

TSClass_Line* TSClass_SitePlanScene::LineObject() const { return GetChild<TSClass_Line>(1); }
TSClass_SitePlanSymbol* TSClass_SitePlanScene::SymbolObject() const { return GetChild<TSClass_SitePlanSymbol>(1); }
TSClass_TextOut* TSClass_SitePlanScene::TextObject() const { return GetChild<TSClass_TextOut>(1); }
// The typed accessors all look at property 1, so the first one that returns an object decides the
// node list. An empty scene has no child nodes.
std::vector<TS_Stavix*> TSClass_SitePlanScene::TreeViewChildNodes() const {
  if (const TSClass_TextOut* text = TextObject()) return {text->TextParams(), text->Font()};
  if (const TSClass_SitePlanSymbol* symbol = SymbolObject())
    return {symbol->SymbolType(), symbol->ColorType(), symbol->SizeType(), symbol->SymbolParams()};
  if (const TSClass_SitePlanFrame* frame = FrameObject()) return {frame->Borders(), frame->Grid(), frame->GridText()};
  if (TSClass_Line* line = LineObject()) return {line};
  return {};
}

void TSClass_SitePlanScene::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewChildNodes()); }

TSClass_SitePlanFrame* TSClass_SitePlanScene::FrameObject() const { return GetChild<TSClass_SitePlanFrame>(1); }

bool TSClass_SitePlanScene::CanPasteSceneObject(const TS_Stavix& source) const {
  const TS_Stavix* o = SceneObject();
  // Class descriptions are compared by address, so the classes must be identical: an object of a
  // derived class is refused, and so is pasting into an empty scene.
  return o && &o->ClassInfo() == &source.ClassInfo();
}

bool TSClass_SitePlanScene::PasteSceneObject(const TS_Stavix& source) {
  if (!CanPasteSceneObject(source)) return false;
  // The content is assigned to the existing scene object, which therefore stays in place; the name
  // and layer of the scene are not touched here.
  SceneObject()->AssignClass(&source);
  return true;
}

// ----------------------------------------------------------------------------- scene list

void TSClass_SitePlanScenes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SitePlanScene>();
}

void TSClass_SitePlanScenes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // new scenes are chosen from the prepared ones
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_addnewclassinstance};
  options.CollectionClass = &TSClass_SitePlanScene::StaticClassInfo();
  options.PropsMsg = 238;
  options.HintRes = 3256;
  // The list may become empty; SetDefaults fills an empty list again when it is called.
  options.MinItemCount = 0;
}

void TSClass_SitePlanScenes::SetDefaults() {
  inherited::SetDefaults();
  // Scenes already present are kept, so calling this again adds nothing.
  if (Count() > 0) return;
  AddScene(GetMessage(1476), SLOT_Rectangle);
  AddScene(GetMessage(1455), SLOT_Symbol);
  AddScene(GetMessage(1468), SLOT_Line);
  AddScene(GetMessage(1360), SLOT_Text);
}

void TSClass_SitePlanScenes::InitHelpClassID() { SetHelpClassID(7438); }

String TSClass_SitePlanScenes::GetUserClassName() const { return GetMessage(3654); }

TSTMIdf TSClass_SitePlanScenes::GetStmIdf(int16_t& oldStreamClassId) const {
  // Version 0.17 is the one named here; LoadStavixClassFromStream treats 0.16 and anything up to
  // 0.15 separately, so a change of the number must be matched there.
  oldStreamClassId = 3109;
  TSTMIdf idf;
  idf.STM_ID = u"Stavix20-PSCENE";
  idf.STM_SVHi = 0;
  idf.STM_LVHi = 0;
  idf.STM_SVLo = 17;
  idf.STM_LVLo = 17;
  return idf;
}

TSitePlanSceneServices& SitePlanSceneServices() {
  // One shared instance, created at first use. It is returned by reference so that a converter can
  // be put into it before older lists are loaded.
  static TSitePlanSceneServices services;
  return services;
}

void TSClass_SitePlanScenes::LoadStavixClassFromStream(TStream& s) {
  // The mode a caller set for this reading is taken over here, so that it
  // never reaches a later reading; the version decides the mode below.
  const uint8_t pendingMode = TakePendingTextMode();
  // Checked before anything is read, counting from the current position to the end of the stream.
  if (s.Remaining() > kMaxStreamSize) throw EStavixError::CreateRes(1631);
  int16_t oldId;
  const TSTMIdf idf = GetStmIdf(oldId);
  // The position is noted before the header is read, because the converter is given the start of
  // the whole list and not the place after its header.
  const uint64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  if (v.VHi == 0 && v.VLo <= 15) {
    // Scene lists of the previous file generation are converted by the
    // legacy area; without its converter such a list is refused.
    const auto& convert = SitePlanSceneServices().ConvertSitePlanScenes;
    if (!convert) {
      EStavixError error = EStavixError::CreateRes(1631);
      std::vector<String> lines = error.Errors();
      // Adds the stream id and version to the message lines, for example "Stavix20-PSCENE 0.15".
      lines.push_back(idf.STM_ID + u" " + IntToStr(v.VHi) + u"." + IntToStr(v.VLo));
      error.SetErrors(lines);
      throw error;
    }
    try {
      convert(s, start, *this);
    } catch (...) {
      // The legacy state is reset on failure as well as on success, so a broken list cannot
      // influence the next one loaded.
      ResetLegacyLoadState();
      throw;
    }
    ResetLegacyLoadState();
    return;
  }
  // Version 16 holds 8-bit texts of the system code page; the mode belongs
  // to this reading only (the reader restores it also when reading fails).
  const uint8_t mode = (v.VHi == 0 && v.VLo == 16) ? uint8_t(0) : pendingMode;
  // A stream that does not parse leaves the list as it was.
  TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
}

bool TSClass_SitePlanScenes::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  // The plan is told while the scene still exists. The result is true in every case, so this
  // method does not hold back a deletion, even without a plan.
  if (auto* scene = item ? item->As<TSClass_SitePlanScene>() : nullptr)
    if (ISitePlanModel* plan = FindSitePlanModel(this)) plan->SitePlanSceneBeforeDelete(scene);
  return true;
}

TSClass_SitePlanScene* TSClass_SitePlanScenes::Scene(int index) const {
  TS_Stavix* o = ObjectAt(index);
  // An item of another class gives nullptr, which is why the loops below test each scene before
  // using it.
  return o ? o->As<TSClass_SitePlanScene>() : nullptr;
}

TSClass_SitePlanScene* TSClass_SitePlanScenes::AddScene(const String& name, TSL_OType sceneType) {
  // The scene is complete (name and object) before the site plan sees it.
  StavixPtr<TSClass_SitePlanScene> scene = TS_Stavix::Create<TSClass_SitePlanScene>();
  scene->SetSceneName(name);
  scene->PrepareScene(sceneType);
  // The list receives a copy and the local scene is released on return, so the pointer handed back
  // must be the list's own item.
  TS_Stavix* added = AddClassCopyToCollection(*scene);
  return added->As<TSClass_SitePlanScene>();
}

// ListViewUI_NewScenes uses this to offer a line scene only while the list has none.
bool TSClass_SitePlanScenes::HasAnstrichScene() const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SitePlanScene* scene = Scene(i); scene && scene->SceneType() == SLOT_Line) return true;
  return false;
}

// Only frames whose grid uses a step count take part; with counts of 8 and 5 the result is 5. The
// value 0 means there is none, and CalculateFinalValues then takes the path without a grid.
int32_t TSClass_SitePlanScenes::MinGridStepCount() const {
  int32_t result = 0;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SitePlanScene* scene = Scene(i);
    TSClass_SitePlanFrame* frame = scene ? scene->FrameObject() : nullptr;
    TSClass_SitePlanGrid* grid = frame ? frame->Grid() : nullptr;
    if (!grid || !grid->UseStepCount()) continue;
    const int32_t n = grid->StepCount();
    if (result == 0 || n < result) result = n;
  }
  return result;
}

String TSClass_SitePlanScenes::GetLayersIDs() const {
  String result;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SitePlanScene* scene = Scene(i);
    if (!scene) continue;
    if (!result.empty()) result += u",";
    // Ids are joined in list order, such as "4,7". A scene whose id is still 0 appears as 0 and is
    // not left out.
    result += IntToStr(scene->GraphicLayerID());
  }
  return result;
}

// Puts every scene back to the id it has when it is newly added.
void TSClass_SitePlanScenes::ResetLayerIDs() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SitePlanScene* scene = Scene(i)) scene->SetGraphicLayerID(0);
}

// Builds prepared scenes that belong to the returned vector and not to this list, so they vanish
// with it unless the caller takes them over.
std::vector<StavixPtr<TSClass_SitePlanScene>> TSClass_SitePlanScenes::ListViewUI_NewScenes() const {
  std::vector<StavixPtr<TSClass_SitePlanScene>> result;
  auto offer = [&](uint16_t nameMsg, TSL_OType type) {
    StavixPtr<TSClass_SitePlanScene> scene = TS_Stavix::Create<TSClass_SitePlanScene>();
    scene->SetSceneName(GetMessage(nameMsg));
    scene->PrepareScene(type);
    if (TS_Stavix* o = scene->SceneObject()) o->SortID = 1;
    result.push_back(std::move(scene));
  };
  offer(1476, SLOT_Rectangle);
  offer(1455, SLOT_Symbol);
  offer(1360, SLOT_Text);
  if (!HasAnstrichScene()) offer(1468, SLOT_Line);
  return result;
}

// ----------------------------------------------------------------------------- parameters

void TSClass_SiteplanCalculationOptions::InitHelpClassID() { SetHelpClassID(7464); }
String TSClass_SiteplanCalculationOptions::GetUserClassName() const { return GetMessage(1469); }

void TSClass_SitePlanParams::InitProperties() {
  inherited::InitProperties();
  // The scale is a denominator: with the default map size of 1000 set below, one side covers 1000
  // * 25000 / 10000 = 2500 coordinate units.
  if (InitProperty<TS_PropertyReal>(1)) SetMapScale(25000);
  InitProperty<TS_PropertyReal>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetRoundMapLimits(true);
  if (InitProperty<TS_PropertyReal>(4)) SetRoundStep(1000);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyByte>(7);
  if (InitProperty<TS_PropertyWord16>(8)) SetCTPMaxTickLen(15);
  if (InitProperty<TS_PropertyByte>(9)) SetCTPTickToSymbolCenter(true);
  InitProperty<TS_PropertyInt32>(10);
  InitProperty<TS_PropertyInt32>(11);
  if (InitProperty<TS_PropertyByte>(12)) SetKonfigurePage(true);
  if (InitProperty<TS_PropertyByte>(13)) SetKonfigureProjection(true);
  if (InitProperty<TS_PropertyByte>(14)) SetCTPTextAlignToTick(true);
  for (uint8_t id = 15; id <= 18; ++id) InitProperty<TS_PropertyReal>(id);
  if (InitProperty<TS_PropertyReal>(19)) SetCoordFactor(1);
  InitProperty<TS_PropertyByte>(20);
  if (InitProperty<TS_PropertyInt32>(21)) SetMapSizeX(1000);
  if (InitProperty<TS_PropertyInt32>(22)) SetMapSizeY(1000);
  InitProperty<TS_PropertyByte>(23);
  if (InitProperty<TS_PropertyString>(24)) SetMapScaleConstrains(u"1,2,5");
  if (InitProperty<TS_PropertyString>(25)) SetXCoordFieldName(u"XCOORD");
  if (InitProperty<TS_PropertyString>(26)) SetYCoordFieldName(u"YCOORD");
}

void TSClass_SitePlanParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  SiteplanCalculationOptions = TS_Stavix::CreateRuntime<TSClass_SiteplanCalculationOptions>(this);
  // Both frames start empty and no QV value is in force, so the first calculation is free to set
  // scale and frame.
  FinalMinR = FinalMaxR = FinalMinH = FinalMaxH = 0;
  FitFinalMinR = FitFinalMaxR = FitFinalMinH = FitFinalMaxH = 0;
  FitStepWide = 0;
  FinalValuesFited = QVScaleSetting = QVStartSetting = false;
}

void TSClass_SitePlanParams::FreeRuntimeFields() {
  SiteplanCalculationOptions.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_SitePlanParams::InitHelpClassID() { SetHelpClassID(7436); }

String TSClass_SitePlanParams::GetUserClassName() const { return GetMessage(1120) + u" / " + GetMessage(1256); }

void TSClass_SitePlanParams::SetRequestedFrame(double minR, double maxR, double minH, double maxH) {
  // Only the requested frame is stored. The final frame and the scale stay as they were until one
  // of the calculation methods runs.
  SetMinRP(minR);
  SetMaxRP(maxR);
  SetMinHP(minH);
  SetMaxHP(maxH);
}

// An explicitly set Owner takes precedence; the parent chain is searched only without one. The
// result can still be nullptr.
ISitePlanModel* TSClass_SitePlanParams::SitePlan() const { return Owner ? Owner : FindSitePlanModel(this); }

}  // namespace stavix

namespace stavix {

// ----------------------------------------------------------------------------- scale

std::vector<int64_t> TSClass_SitePlanParams::ParseScaleConstrains(const String& text) {
  // Parts that are not whole numbers are skipped, so "5,x,2" gives 2 and 5. The end of the text
  // counts as a final comma, which moves start past the size and ends the loop.
  std::vector<int64_t> result;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(u',', start);
    if (comma == String::npos) comma = text.size();
    int64_t v;
    if (TryStrToInt64(StringView(text).substr(start, comma - start), v)) result.push_back(v);
    start = comma + 1;
  }
  // ApplyScaleConstrains takes the first value that is large enough and relies on this ascending
  // order.
  std::sort(result.begin(), result.end());
  return result;
}

double TSClass_SitePlanParams::ApplyScaleConstrains(double scale, const std::vector<int64_t>& allowed) {
  // The negated comparison also catches NaN, which is returned unchanged like a scale of 1e20 or
  // more.
  if (allowed.empty() || !(scale < 1e20)) return scale;
  // Rounds up to an allowed value times a power of ten: with 1, 2, 5 a scale of 13000 passes 5000
  // and 10000 and becomes 20000. The lowest power that reaches the scale wins, so a list spanning
  // more than one decade need not give the smallest product: 1 and 20 turn 8 into 20, not 10.
  for (double p = 1; p <= 1e20; p *= 10)
    for (int64_t v : allowed)
      if (double(v) * p >= scale) return double(v) * p;
  return scale;
}

double TSClass_SitePlanParams::ScaleForFrame(double minR, double maxR, double minH, double maxH) const {
  const double sx = NiceGridStep(MapSizeX(), CoordFactor() * (maxR - minR));
  const double sy = NiceGridStep(MapSizeY(), CoordFactor() * (maxH - minH));
  // Each axis gives its own scale and the larger one is used, so that the frame fits the map in
  // both directions. The constraints below only enlarge it further.
  double scale = std::max(sx, sy);
  const String constraints = MapScaleConstrains();
  if (!constraints.empty()) scale = ApplyScaleConstrains(scale, ParseScaleConstrains(constraints));
  return scale;
}

void TSClass_SitePlanParams::GridStepCounts(int32_t mapSizeX, int32_t mapSizeY, int32_t n, int32_t& nx,
                                            int32_t& ny) {
  // The count n applies to the shorter side and the longer one gets proportionally more: 2000 by
  // 1000 with n = 5 gives 10 and 5. A size of zero or less leaves n for both and avoids the
  // division.
  nx = ny = n;
  if (mapSizeX <= 0 || mapSizeY <= 0) return;
  if (mapSizeX < mapSizeY)
    ny = RoundHalfEven(double(n) * mapSizeY / mapSizeX);
  else if (mapSizeY < mapSizeX)
    nx = RoundHalfEven(double(n) * mapSizeX / mapSizeY);
}

// ----------------------------------------------------------------------------- final frame

bool TSClass_SitePlanParams::FitFrameToGrid(double s, int32_t nx, int32_t ny) {
  // A scale set through SetQVCMapScale is kept; otherwise the scale is derived anew from the
  // current final frame, so widening that frame also widens the grid step.
  if (!QVScaleSetting) SetMapScale(ScaleForFrame(FinalMinR, FinalMaxR, FinalMinH, FinalMaxH));
  // The width of one grid step in coordinates, from its size s on the map: 200 at scale 25000
  // gives 200 * 25000 / 10000 = 500.
  const double w = MapScale() * s / 10000;
  if (!(w > 0) || !std::isfinite(w)) {
    // No grid step of this scale: the frame stays as it is.
    ProblemText = GetMessageColonBlank(1120) + FloatToStrGeneral(MapScale());
    // A step of 0 makes CenterFrameInGrid do nothing, and the problem text set above ends the
    // retry loop in CalculateFinalValues.
    fitStep_ = 0;
    return false;
  }
  fitStep_ = w;
  // Whole steps downward (the same as truncation for positive coordinates;
  // a negative frame keeps its minimum inside the grid).
  FinalMinR = std::floor(FinalMinR / w) * w;
  FinalMaxR = FinalMinR + nx * w;
  FinalMinH = std::floor(FinalMinH / w) * w;
  FinalMaxH = FinalMinH + ny * w;
  // Snapping the minimum down also pulls the maximum down, so the requested frame may stick out.
  // With step 500 and 5 steps, a minimum of 1230 gives 1000 to 3500, which covers a requested
  // maximum of 3400 but not 3600.
  return FinalMinR <= MinRP() && FinalMaxR >= MaxRP() && FinalMinH <= MinHP() && FinalMaxH >= MaxHP();
}

void TSClass_SitePlanParams::CenterFrameInGrid(int32_t nx, int32_t ny) {
  // Needs the step left by the last FitFrameToGrid call. The shifts are whole steps, so the frame
  // stays on the grid.
  const double w = fitStep_;
  if (!(w > 0)) return;
  auto spare = [w](double frameMax, double requestedMax, int32_t steps) {
    int32_t m = 0;
    // Counts the whole steps that could be cut off above the requested maximum. For a frame of
    // 1000 to 3500 with step 500 and a requested maximum of 1900 these are 3.
    for (int32_t k = 1; k <= steps && frameMax - k * w > requestedMax; ++k) m = k;
    return m;
  };
  // Half of the spare steps, rounded down, move below the frame: 3 spare steps shift it by one,
  // from 1000 to 3500 to 500 to 3000. The requested maximum stays covered because no more than the
  // spare steps are used.
  const int32_t mh = spare(FinalMaxH, MaxHP(), ny) / 2;
  if (mh > 0) {
    FinalMinH -= mh * w;
    FinalMaxH -= mh * w;
  }
  const int32_t mr = spare(FinalMaxR, MaxRP(), nx) / 2;
  if (mr > 0) {
    FinalMinR -= mr * w;
    FinalMaxR -= mr * w;
  }
}

void TSClass_SitePlanParams::CalculateFinalValues() {
  ProblemText.clear();
  ISitePlanModel* plan = SitePlan();
  int32_t n = 0;
  // The grid path needs all of these conditions; if one fails, n stays 0 and the frame is rounded
  // or copied at the end of the method.
  if (AutoFrame() && DefineMapSize() && MapSizeX() > 0 && MapSizeY() > 0 && plan)
    if (TSClass_SitePlanScenes* scenes = plan->SitePlanScenes()) n = scenes->MinGridStepCount();
  if (n > 0) {
    // A start set through SetQVCMapStart stays in force: the frame is left exactly as that call
    // placed it.
    if (QVStartSetting) return;
    // The step size on the map comes from the shorter side, to match GridStepCounts: 2000 by 1000
    // with n = 5 gives 200.
    const double s = double(std::min(MapSizeX(), MapSizeY())) / n;
    int32_t nx, ny;
    GridStepCounts(MapSizeX(), MapSizeY(), n, nx, ny);
    if (QVScaleSetting) {
      // With a fixed scale the frame is snapped once around its present place. It may then leave
      // part of the requested frame uncovered, so the result is not used and the remembered fit
      // stays unchanged.
      FitFrameToGrid(s, nx, ny);
    } else {
      FinalMinR = MinRP();
      FinalMaxR = MaxRP();
      FinalMinH = MinHP();
      FinalMaxH = MaxHP();
      double k = 1.1;
      // The fit runs before the try count is tested, so even when the tries run out the frame ends
      // on the grid, though perhaps without covering the request. Only a problem text leaves it
      // unsnapped.
      for (int tries = 0; !FitFrameToGrid(s, nx, ny) && ProblemText.empty() && tries < kMaxFitTries; ++tries) {
        // Each retry widens the requested frame afresh and does not add to the previous margin.
        // For a width of 2000 and 5 steps the margin is 440 on each side at first, then 480, as k
        // grows from 1.1 to 1.2.
        const double d = (MaxRP() - MinRP()) / nx * k;
        const double e = (MaxHP() - MinHP()) / ny * k;
        FinalMinR = MinRP() - d;
        FinalMaxR = MaxRP() + d;
        FinalMinH = MinHP() - e;
        FinalMaxH = MaxHP() + e;
        k += 0.1;
      }
      if (plan->SitePlanHasObjects()) CenterFrameInGrid(nx, ny);
      // Kept apart from the final frame, which later zooming and moving change; SetQVCMapScale
      // takes its centre from here.
      FitFinalMinR = FinalMinR;
      FitFinalMaxR = FinalMaxR;
      FitFinalMinH = FinalMinH;
      FitFinalMaxH = FinalMaxH;
      FitStepWide = fitStep_;
      FinalValuesFited = true;
      // The plan is notified last, when scale, frame and fit values agree with each other.
      plan->QView_ParametersChanged();
    }
    return;
  }
  // Clears the mark of an earlier grid fit, so that SetQVCMapScale centres on the current final
  // frame and not on an outdated one.
  FinalValuesFited = false;
  const double r = RoundStep();
  if (RoundMapLimits() && r > 0) {
    // Outward to whole steps: downward for the minimum, upward for the
    // maximum (for positive coordinates the same as truncation; a negative
    // frame still covers the requested one).
    FinalMinR = std::floor(MinRP() / r) * r;
    // Subtracting 1 keeps a maximum that already lies on a step from growing by another: with step
    // 1000, 3000 stays 3000 while 3001 becomes 4000.
    FinalMaxR = std::floor((MaxRP() - 1) / r) * r + r;
    FinalMinH = std::floor(MinHP() / r) * r;
    FinalMaxH = std::floor((MaxHP() - 1) / r) * r + r;
  } else {
    FinalMinR = MinRP();
    FinalMaxR = MaxRP();
    FinalMinH = MinHP();
    FinalMaxH = MaxHP();
  }
}

void TSClass_SitePlanParams::CalculateFinalFrame() {
  CalculateFinalValues();
  if (!DefineMapSize()) return;
  double minR, maxR, minH, maxH;
  // The adjusted frame goes into local variables first, so the final frame keeps its values when
  // no fit is possible.
  if (FitRectToAspect(FinalMinR, FinalMaxR, FinalMinH, FinalMaxH, MapSizeX(), MapSizeY(), minR, maxR, minH, maxH)) {
    FinalMinR = minR;
    FinalMaxR = maxR;
    FinalMinH = minH;
    FinalMaxH = maxH;
  }
}

void TSClass_SitePlanParams::CalculateAutoScale() {
  CalculateFinalValues();
  // Without a defined map size there is nothing to derive a scale from, and the current one stays.
  if (DefineMapSize()) SetMapScale(ScaleForFrame(FinalMinR, FinalMaxR, FinalMinH, FinalMaxH));
}

void TSClass_SitePlanParams::FrameChanged() {
  // The scale comes first because CalculateAutoScale derives the final frame anew; run second, it
  // could undo the aspect fit made by CalculateFinalFrame.
  CalculateAutoScale();
  CalculateFinalFrame();
}

bool TSClass_SitePlanParams::SetQVCMapScale(double scale) {
  // Zero, negative, NaN and infinite scales are refused before any state changes.
  if (!(scale > 0) || !std::isfinite(scale)) return false;
  SetMapScale(scale);
  QVScaleSetting = true;
  // A new scale replaces a start set earlier, so the next calculation may move the frame again.
  QVStartSetting = false;
  if (DefineMapSize()) {
    // Zooming keeps the centre. After a grid fit this is the centre of the fitted frame, so
    // repeated zooming does not drift with the snapped frames in between.
    const double cx = FinalValuesFited ? (FitFinalMinR + FitFinalMaxR) / 2 : (FinalMinR + FinalMaxR) / 2;
    const double cy = FinalValuesFited ? (FitFinalMinH + FitFinalMaxH) / 2 : (FinalMinH + FinalMaxH) / 2;
    // Half the map width in coordinates: size 1000 at scale 25000 gives 1250, so a centre of 2250
    // yields 1000 to 3500.
    const double hw = MapSizeX() * scale / 10000 / 2;
    const double hh = MapSizeY() * scale / 10000 / 2;
    FinalMinR = cx - hw;
    FinalMaxR = cx + hw;
    FinalMinH = cy - hh;
    FinalMaxH = cy + hh;
  }
  return true;
}

void TSClass_SitePlanParams::SetQVCMapStart(double minX, double minY) {
  QVStartSetting = true;
  // The extent is read before the minimum is overwritten; the frame moves without changing its
  // size or the scale.
  const double w = FinalMaxR - FinalMinR, h = FinalMaxH - FinalMinH;
  FinalMinR = minX;
  FinalMaxR = minX + w;
  FinalMinH = minY;
  FinalMaxH = minY + h;
}

}  // namespace stavix
