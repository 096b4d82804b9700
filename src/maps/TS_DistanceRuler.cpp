/*
 * Computes a ruler band as plain numbers first and turns them into graphic elements afterwards.
 * RulerPieces derives the positions from the placement rectangle and the entries; AddPieces
 * collects its inputs from the element's children and adds the results to an element list. Drawing
 * uses a temporary list and BreakOff the caller's list, and both go through AddPieces.
 * FLastTextHeight carries the line height from a drawing to a later BreakOff, which has no world
 * to measure with. The two layer-info classes are independent of the ruler and hold names and
 * outline styles.
 */
#include "maps/TS_DistanceRuler.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StavixTree.h"
#include "graphics/GfxMeasure.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "maps/TS_SectionScenes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SectionLayerInfo, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionLayerInfos, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawSectionObjectInfo, TSClass_GraphicElementar)

void AddDistanceRulerClasses() {
  // The flag makes repeated or concurrent calls harmless: the classes are added by one call and
  // the others return without adding them again.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_SectionLayerInfo::StaticClassInfo(), &TSClass_SectionLayerInfos::StaticClassInfo(),
          &TSClass_DrawSectionObjectInfo::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- grid-layer infos

void TSClass_SectionLayerInfo::InitProperties() {
  inherited::InitProperties();
  // The numbers 1 and 2 are the property slots that the getters read, so both sides have to change
  // together.
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_SignOutLine>(2);
}

void TSClass_SectionLayerInfo::SetUserClassName(const String& name) {
  // The fallback text itself is stored, so the getter later returns the message as it read at this
  // call and can't tell it from a name that was typed in.
  SetSectionLayername(name.empty() ? GetMessage(1042) : name);
}

TSClass_SignOutLine* TSClass_SectionLayerInfo::SignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }

void TSClass_SectionLayerInfos::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionLayerInfo>();
}

void TSClass_SectionLayerInfos::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_SectionLayerInfo::StaticClassInfo();
  options.PropsMsg = 0;
  options.HintRes = 3256;
  // An empty collection is allowed, so callers of SectionLayerInfo and Info have to expect null.
  options.MinItemCount = 0;
}

String TSClass_SectionLayerInfos::GetUserClassName() const { return GetMessage(3908); }

TSClass_SectionLayerInfo* TSClass_SectionLayerInfos::SectionLayerInfo() const {
  // This looks up by ident, while Info counts by position: a first item whose ident is not 1 is
  // found by Info(0) but not here.
  return GetChild<TSClass_SectionLayerInfo>(1);
}

TSClass_SectionLayerInfo* TSClass_SectionLayerInfos::Info(int index) const {
  // The range is tested before ObjectAt is called, so a negative index or one past the end gives
  // null.
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_SectionLayerInfo>() : nullptr;
}

// ----------------------------------------------------------------------------- the ruler's pieces

TRulerPieces RulerPieces(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide, int32_t LineHeight,
                         const String& Caption, const std::vector<TRulerEntry>& Entries, bool BetweenObjects) {
  TRulerPieces pieces;
  pieces.XPos = XPos;
  pieces.YPos = YPos;
  pieces.XWide = XWide;
  pieces.YWide = YWide;
  // Positions and sizes come from stored elements: sums stay in 64 bits and
  // are saturated back.
  auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // Centres one text line in the band: YPos 100, YWide 60 and LineHeight 20 give 100 + 40 / 2 =
  // 120. A line higher than the band gives a negative offset, so the text starts above YPos.
  const int32_t y = clamp(int64_t(YPos) + (int64_t(YWide) - LineHeight) / 2);
  // The caption is added even when it is empty, which keeps it at index 0 of Texts.
  pieces.Texts.push_back({clamp(int64_t(XPos) + 10), y, Caption, false});
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TRulerEntry& e = Entries[i];
    // An entry without a text adds no text piece, but it still gets its separator below and still
    // serves as the neighbour for the entry before it.
    if (!e.ObjectText.empty()) {
      int64_t x = e.ObjectPosition;
      // Positions 100 and 160 put the first text at 130. The last entry has no neighbour and keeps
      // its own position.
      if (BetweenObjects && i + 1 < Entries.size())
        x += (int64_t(Entries[i + 1].ObjectPosition) - e.ObjectPosition) / 2;
      pieces.Texts.push_back({clamp(x), y, e.ObjectText, true});
    }
    if (BetweenObjects) pieces.Lines.push_back({e.ObjectPosition, YPos, YWide});
  }
  return pieces;
}

// ----------------------------------------------------------------------------- the ruler element

namespace {

constexpr uint16_t kRulerAlignLeftTop = 0;
constexpr uint16_t kRulerAlignCenterTop = 6;

}  // namespace

void TSClass_DrawSectionObjectInfo::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_SectionObjectInfo>(2);
}

void TSClass_DrawSectionObjectInfo::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Until the first drawing the height is 0, so a BreakOff before it puts the top of the texts at
  // half the band height.
  FLastTextHeight = 0;
}

void TSClass_DrawSectionObjectInfo::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_SectionObjectInfo);
}

String TSClass_DrawSectionObjectInfo::GetUserClassName() const { return GetMessage(8837); }
bool TSClass_DrawSectionObjectInfo::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                                       TSClass_StavixTree& tree) const {
  (void)propStavix;
  (void)propId;
  (void)infoHint;
  const TSClass_StavixObject* object = GetLoadedFrameObject();
  const TSClass_ObjectTypeDefinitions* defs = object ? object->ObjectTypeDefinitions() : nullptr;
  // Without a loaded object or its type definitions the tree stays as it was, and the answer is
  // still true.
  if (!defs) return true;
  defs->BuildObjectTypeParameters(tree, nullptr, object->ObjectDescriptor(), {}, -1, -1,
                                  LBOpt(lbtvo_addallheadtables), String());
  // The group node has to exist first, as "%Distance" is hung beneath it.
  TSClass_StavixTreeNode* calculated = tree.AddNameDescriptorNode(nullptr, uint16_t(3308), nullptr, 46, u"CALCPARS");
  tree.AddNameDescriptorNode(calculated, uint16_t(8838), nullptr, 110, u"%Distance");
  return true;
}

String TSClass_DrawSectionObjectInfo::GetObjName() const { return GetMessage(8837); }

TSClass_SectionObjectInfo* TSClass_DrawSectionObjectInfo::SectionObjectInfo() const {
  return GetChild<TSClass_SectionObjectInfo>(2);
}

bool TSClass_DrawSectionObjectInfo::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg,
                                                 double& ObjYEnd) {
  (void)AUserWide;
  // The width the user asked for is ignored; the minimum is fixed.
  ObjXWide = 20;
  ObjYBeg = 0;
  ObjYEnd = 0;
  return true;
}

void TSClass_DrawSectionObjectInfo::AddPieces(TSClass_GraphicObjects& Destination, const TWO_System* World,
                                              uint8_t Layer) {
  const TSClass_GraphicBasic* b = Basic();
  TSClass_SectionObjectInfo* info = SectionObjectInfo();
  // Without a placement block or the section info nothing is added, and the stored line height
  // stays unchanged.
  if (!b || !info) return;
  TSClass_Font* font = info->ObjectsFont();
  TSClass_SignOutLine* frame = info->FrameStyle();
  const TSClass_SectionObjectInfoOptions* options = info->SectionObjectInfoOptions();
  gfx::MeasureDC screen;  // texts are measured against the screen
  // The height has to be refreshed before RulerPieces reads it. With no world or no font the value
  // of the last drawing stays in use.
  if (World && font) FLastTextHeight = font->GetLineHighWorld(*World, &screen);
  std::vector<TRulerEntry> entries;
  if (const TSClass_SectionObjectTexts* texts = info->SectionObjectTexts())
    for (int i = 0; i < texts->Count(); ++i)
      if (const TSClass_SectionObjectText* t = texts->Text(i)) entries.push_back({t->ObjectPosition(), t->ObjectText()});
  // Missing options count as texts placed at the objects, with an empty caption and no separators.
  const bool between = options && options->TextPositionType() == spoitp_BetweenObjects;
  const TRulerPieces pieces = RulerPieces(b->XPos(), b->YPos(), b->XWide(), b->YWide(), FLastTextHeight,
                                          options ? options->TextCaption() : String(), entries, between);
  // Each style governs its own pieces: without a frame style the rectangle is left out, without a
  // font the texts.
  if (frame) Destination.AddRect(pieces.XPos, pieces.YPos, pieces.XWide, pieces.YWide, Layer, *frame);
  if (font)
    for (const TRulerText& t : pieces.Texts)
      Destination.AddText(t.X, t.Y, Layer, t.Text, *font, t.Centered ? kRulerAlignCenterTop : kRulerAlignLeftTop,
                          &screen);
  // Separators borrow the outline of the frame style, so they vanish with it. The width of 0 makes
  // each line vertical.
  if (const TSClass_Line* outline = frame ? frame->OutLine() : nullptr)
    for (const TRulerLine& l : pieces.Lines) Destination.AddLine(l.X, l.Y, 0, l.Height, Layer, *outline);
}

bool TSClass_DrawSectionObjectInfo::BreakOff(TS_Stavix* Destination, uint8_t DestinationLayer) {
  auto* list = Destination ? Destination->As<TSClass_GraphicObjects>() : nullptr;
  if (!list) return false;
  // The null world makes AddPieces use the line height of the last drawing.
  AddPieces(*list, nullptr, DestinationLayer);
  return true;
}

void TSClass_DrawSectionObjectInfo::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                 const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                                 const TSL_RenderSettings& Render) {
  // One target is enough: a device context for drawing or a group for export.
  if (!DrawDC && !ParentClass) return;
  IGrfExpGroup* target = ParentClass;
  // When CheckExportBlock gives no block, the pieces go straight into the parent group.
  if (ParentClass)
    if (IGrfExpGroup* block = CheckExportBlock(ParentClass, String())) target = block;
  // A temporary list under the element's graphic, freed afterwards.
  TS_Stavix* graphic = GetParentClass(TSClass_Graphic::StaticClassInfo());
  auto pieces = TS_Stavix::CreateRuntime<TSClass_GraphicObjects>(graphic);
  AddPieces(*pieces, &World, Layer());
  pieces->DrawAdHocElements(DrawDC, target, World, DrawOpt, Render);
}

}  // namespace stavix
