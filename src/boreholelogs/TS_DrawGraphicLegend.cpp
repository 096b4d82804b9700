/*
 * Shows a legend whose entries come from another object. CalcDraw finds the source, copies its
 * items into m_RuntimeLegendItems, measures their texts, has the copy place them and keeps the
 * alignment offsets. BuildParts turns that placed copy into rectangles, lines, symbols and texts:
 * DrawToDevice sends them into a short-lived collection at each drawing, BreakOff into the
 * collection it is given. Both therefore rely on an earlier CalcDraw. Sources that are not layout
 * elements are resolved through one function registered for the whole process.
 */
#include "boreholelogs/TS_DrawGraphicLegend.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_TextFrame.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawGraphicLegend, TSClass_GraphicElementar)

namespace {

// Null until SetLegendSourceItems is called; FindLegendItems then finds items only through layout
// elements.
std::atomic<TLegendSourceItems> gLegendSourceItems{nullptr};

// The legend's no-data mark.
constexpr gfx::TColor kLegendNoDataColor = 0xFF0000;

TSClass_LegendItems* AsLegendItems(TS_Stavix* o) { return o ? o->As<TSClass_LegendItems>() : nullptr; }

// A temporary text element that measures with the legend's font; the font
// is released and the element given up on every path.
class TLegendTextMeasure {
 public:
  // DC and World are kept as references and must outlive this object. The font stays selected in
  // DC from here to the destructor, so one selection serves all the texts measured in between.
  TLegendTextMeasure(TSClass_DrawGraphicLegend& Owner, const TSClass_Font* Font, gfx::DeviceContext& DC,
                     const TWO_System& World)
      : dc_(DC), world_(World) {
    text_ = TS_Stavix::CreateRoot<TSClass_DrawText>();
    text_->PrepareSimpleText(&Owner, Owner.Layer(), Font);
    font_ = text_->GetFont();
    if (font_) font_->SelectFont(&world_, dc_, false, false);
  }
  ~TLegendTextMeasure() {
    if (font_) font_->ReleaseFont(dc_);
    // The constructor attached the element to the legend, so the link is cut before text_ gives
    // the element up.
    text_->ParentStavix = nullptr;
  }
  TLegendTextMeasure(const TLegendTextMeasure&) = delete;
  TLegendTextMeasure& operator=(const TLegendTextMeasure&) = delete;

  // The width of the widest line and the height of the text.
  void Measure(const String& Text, int32_t& Width, int32_t& Height) {
    Width = Height = 0;
    // An empty text or a missing font measures as 0 by 0, so the entry adds nothing to the maxima
    // in CalcDraw.
    if (Text.empty() || !font_) return;
    text_->OutPutText = Text;
    int32_t rx = 0, ry = 0, ml = 0;
    text_->CalcExtention(dc_, world_, rx, ry, ml);
    // The width is taken from ml, the widest line, and not from rx.
    Width = ml;
    Height = ry;
  }

 private:
  gfx::DeviceContext& dc_;
  const TWO_System& world_;
  StavixPtr<TSClass_DrawText> text_;
  TSClass_Font* font_ = nullptr;
};

}  // namespace

// Replaces the earlier answer; passing null switches this kind of lookup off again.
void SetLegendSourceItems(TLegendSourceItems Answer) { gLegendSourceItems = Answer; }

void AddDrawGraphicLegendClasses() {
  // Registration may be requested from several places and threads; the flag lets the body complete
  // only once.
  static std::once_flag once;
  std::call_once(once, [] {
    AddLegendItemClasses();
    AddImplementedClass(TSClass_DrawGraphicLegend::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- declaration

void TSClass_DrawGraphicLegend::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  // The slot number has to match the one GraphicLegend() reads, which is 2.
  InitStavixClass<TSClass_GraphicLegend>(2);
}

void TSClass_DrawGraphicLegend::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  m_RuntimeLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  m_Rahmen = TRect{};
  m_XDiff1 = m_XDiff2 = 0;
}

void TSClass_DrawGraphicLegend::FreeRuntimeFields() {
  // BuildParts tests for the missing list and then adds nothing; CalcDraw creates a new one when
  // needed.
  m_RuntimeLegendItems.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawGraphicLegend::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Legend);
}

void TSClass_DrawGraphicLegend::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  (void)clipClass;
  info = TTS_ClipboardInfo();
}

TS_Stavix* TSClass_DrawGraphicLegend::TreeViewUI_DefaultClass() const {
  const TSClass_GraphicLegend* legend = GraphicLegend();
  return legend ? legend->LegendOptions() : nullptr;
}

void TSClass_DrawGraphicLegend::InitHelpClassID() {
  // Each level is tested before its children are reached, so a legend with parts missing still
  // gets the numbers for those it has.
  SetHelpClassID(2698);
  if (TSClass_GraphicBasic* b = Basic()) b->SetHelpClassID(2700);
  TSClass_GraphicLegend* legend = GraphicLegend();
  if (!legend) return;
  legend->SetHelpClassID(2701);
  if (TSClass_LegendOptions* o = legend->LegendOptions()) o->SetHelpClassID(2696);
  if (TSClass_LegendItemStructure* s = legend->LegendItemStructure()) {
    s->SetHelpClassID(2703);
    if (TSClass_Font* f = s->Font()) f->SetHelpClassID(2734);
  }
  if (TSClass_SignOutLine* so = legend->SignOutline()) {
    so->SetHelpClassID(2716);
    if (TSClass_GraphicSign* sign = so->Sign()) {
      sign->SetHelpClassID(2718);
      if (TS_Stavix* defs = sign->SignDefs()) defs->SetHelpClassID(2720);
      if (TS_Stavix* colors = sign->Colors()) colors->SetHelpClassID(2722);
    }
    if (TSClass_Line* outline = so->OutLine()) outline->SetHelpClassID(2724);
  }
}

String TSClass_DrawGraphicLegend::GetUserClassName() const { return ElementNameOr(1335); }

String TSClass_DrawGraphicLegend::GetObjName() const { return GetMessage(1335); }

// An empty result means that no source is named. Link_IsLinkedTo and GetProblemInfo both depend on
// that meaning.
String TSClass_DrawGraphicLegend::GetLink_LinkToName() const {
  const TSClass_GraphicLegend* legend = GraphicLegend();
  const TSClass_LegendOptions* options = legend ? legend->LegendOptions() : nullptr;
  return options ? options->SourceElementName() : String();
}

bool TSClass_DrawGraphicLegend::Link_IsLinkedTo(StringView ALinkToName) const {
  if (ALinkToName.empty()) return false;
  const String source = GetLink_LinkToName();
  // A legend without a source name is linked to nothing, so the empty name is ruled out before the
  // comparison.
  return !source.empty() && SameText(source, ALinkToName);
}

// ----------------------------------------------------------------------------- the source

TSClass_LegendItems* TSClass_DrawGraphicLegend::FindLegendItems() const {
  // Loaded once, so that the null test and the call below use the same pointer even if another
  // thread registers a new answer in between.
  const TLegendSourceItems answer = gLegendSourceItems.load();
  // On such a layer the section that owns the layer is the source, and the linked name is not
  // consulted.
  if (ElementInSectionObjectLayer()) {
    auto* document = dynamic_cast<TSClass_Graphic*>(GetParentGraphic());
    if (!document) return nullptr;
    TS_Stavix* section = document->FindSectionByLayer(Layer());
    return section && answer ? answer(*section) : nullptr;
  }
  TS_Stavix* target = Link_GetLinkTo();
  if (!target) return nullptr;
  // A layout element answers for itself. If it has no items the result is nullptr, and the
  // registered function is not tried as a second choice.
  if (const auto* element = dynamic_cast<const TSClass_GraphicElementar*>(target))
    return AsLegendItems(element->LEGEND_GetItems());
  return answer ? answer(*target) : nullptr;
}

// ----------------------------------------------------------------------------- calculation

void TSClass_DrawGraphicLegend::CalcDraw(gfx::DeviceContext* CalcDC) {
  // Cleared first, so that a missing source or setting leaves the legend uncalculated and
  // DrawToDevice takes its no-data branch.
  CalcOK = false;
  TSClass_LegendItems* source = FindLegendItems();
  TSClass_GraphicLegend* legend = GraphicLegend();
  TSClass_GraphicBasic* b = Basic();
  if (source && legend && b && legend->LegendOptions() && legend->LegendItemStructure()) {
    AddRectToUpdNew(ScreenRefreshRectangle);
    gfx::MeasureDC display;
    // Without a context from the caller the texts are measured on a display context of its own.
    gfx::DeviceContext& dc = CalcDC ? *CalcDC : display;
    const TWO_System page = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
    if (!m_RuntimeLegendItems) m_RuntimeLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
    // Sizes and positions are written into this copy, which keeps the source's own items free of
    // this legend's layout.
    m_RuntimeLegendItems->AssignClass(source);
    TSClass_LegendItems& items = *m_RuntimeLegendItems;
    const TSClass_LegendOptions& options = *legend->LegendOptions();
    {
      // The inner block ends the measuring before the placement starts, which releases the font
      // from dc at that point.
      TLegendTextMeasure measure(*this, legend->LegendItemStructure()->Font(), dc, page);
      for (int i = 0; i < items.Count(); ++i) {
        TSClass_LegendItem* item = items.Item(i);
        if (!item) continue;
        measure.Measure(item->Text(), item->TextSizeX, item->TextSizeY);
        // Reset for each entry, because one without a text symbol must not keep sizes that came
        // with the copy. Only the first symbol of an entry is measured.
        item->SymbolTextSizeX = item->SymbolTextSizeY = 0;
        if (item->HasTextSymbol())
          if (const auto* symbolText = item->LegendSymbols()->ObjectAt(0)->As<TSClass_SymbolText>())
            measure.Measure(symbolText->SymbolString(), item->SymbolTextSizeX, item->SymbolTextSizeY);
      }
    }
    int32_t maxWidth = 0, maxHeight = 0;
    items.TextSymbolX = items.TextSymbolY = 0;
    for (int i = 0; i < items.Count(); ++i) {
      TSClass_LegendItem* item = items.Item(i);
      if (!item) continue;
      // A fixed width replaces the measured one before the maxima are taken, so every entry then
      // has the same text width.
      if (options.UseFixedWidth()) item->TextSizeX = options.FixedWidth();
      maxWidth = std::max(maxWidth, item->TextSizeX);
      maxHeight = std::max(maxHeight, item->TextSizeY);
      if (item->HasTextSymbol()) {
        items.TextSymbolX = std::max(items.TextSymbolX, item->SymbolTextSizeX);
        items.TextSymbolY = std::max(items.TextSymbolY, item->SymbolTextSizeY);
      }
    }
    // These go into CalculatePositions as the present size of the element and come back as the
    // size the entries need.
    int32_t sizeX = b->XWide(), sizeY = b->YWide();
    items.CalculatePositions(*legend, sizeX, sizeY, maxWidth, maxHeight);
    // The element never narrows itself; its height always follows.
    if (sizeX > b->XWide()) b->SetXWide(sizeX);
    b->SetYWide(sizeY);
    m_Rahmen = TRect{b->XPos(), b->YPos(), b->XPos() + sizeX, b->YPos() + sizeY};
    const int32_t width = sizeX, wide = b->XWide();
    // Align 1 centres the block, 2 puts it right and any other value left. With wide 1000 and
    // width 701 the spare room is 299. Centred, d is 149 and m_XDiff2 is -150; right gives 299 and
    // 0; left gives 0 and -299. In each case wide + m_XDiff2 - m_XDiff1 is 701 again.
    switch (options.Align()) {
      case 1: {
        const int32_t d = (wide - width) / 2;
        m_XDiff1 = d;
        // The block keeps its own width also when the spare room is odd.
        m_XDiff2 = width - wide + d;
        break;
      }
      case 2:
        m_XDiff1 = wide - width;
        m_XDiff2 = 0;
        break;
      default:
        m_XDiff1 = 0;
        m_XDiff2 = width - wide;
        break;
    }
    // A source with an empty list counts as no data, although the steps above went through.
    CalcOK = items.Count() > 0;
  }
  // The base calculation runs in either case, also when no source was found.
  inherited::CalcDraw(CalcDC);
}

// ----------------------------------------------------------------------------- the parts

void TSClass_DrawGraphicLegend::BuildParts(TS_Stavix& Destination, uint8_t Layer) const {
  auto* target = Destination.As<TSClass_GraphicObjects>();
  const TSClass_GraphicLegend* legend = GraphicLegend();
  const TSClass_GraphicBasic* b = Basic();
  // Nothing has been added to the destination up to here, so a missing part leaves it as it was.
  if (!target || !legend || !b || !m_RuntimeLegendItems) return;
  const TSClass_LegendOptions* options = legend->LegendOptions();
  const TSClass_LegendItemStructure* structure = legend->LegendItemStructure();
  if (!options || !structure || !structure->Font()) return;
  const TSClass_Font& font = *structure->Font();
  const bool fixedWidth = options->UseFixedWidth();
  gfx::MeasureDC info;
  // The destination may already hold elements. Remembering the count keeps the last loop to those
  // added here.
  const int first = target->Count();
  // The item rectangles are relative to the block, so the alignment offset enters once, through
  // x0.
  const int32_t x0 = b->XPos() + m_XDiff1, y0 = b->YPos();

  auto addText = [&](int32_t X, int32_t Y, const String& Text, int32_t WrapWidth) {
    TSClass_DrawText* text = target->AddText(X, Y, Layer, Text, font, font.TextAlign(), &info);
    if (TSClass_TextOut* out = text->TextO())
      if (TSClass_TextFrame* frame = out->TextFrame(); frame && structure->TextFrame())
        frame->AssignClass(structure->TextFrame());
    // AddText has already calculated the text at its natural width. Wrapping and the new width
    // only take effect through another CalcDraw, which therefore has to follow both settings.
    if (fixedWidth) {
      if (TSClass_TextParams* params = text->TextParams()) params->SetWordBreak(true);
      text->Basic()->SetXWide(WrapWidth);
      text->CalcDraw(&info);
    }
  };

  // The frame is added before the entries and so comes ahead of them in the order of the
  // collection.
  if (const TSClass_SignOutLine* frame = legend->SignOutline())
    target->AddRect(x0, y0, b->XWide() + m_XDiff2 - m_XDiff1, b->YWide(), Layer, *frame);
  const TSClass_LegendItems& items = *m_RuntimeLegendItems;
  for (int i = 0; i < items.Count(); ++i) {
    const TSClass_LegendItem* item = items.Item(i);
    if (!item) continue;
    const TRectI& t = item->TextRect;
    // An entry without text still gets its symbols.
    if (!item->Text().empty()) addText(x0 + t.Left, y0 + t.Top, item->Text(), t.Right - t.Left);
    const TRectI& s = item->SymbolRect;
    const int32_t sx = x0 + s.Left, sy = y0 + s.Top;
    const int32_t w = s.Right - s.Left, h = s.Bottom - s.Top;
    const TSClass_LegendSymbols* symbols = item->LegendSymbols();
    // All symbols of an entry share one rectangle and are laid over each other in list order.
    // Objects of a type not handled below are passed over.
    for (int k = 0; symbols && k < symbols->Count(); ++k) {
      TS_Stavix* o = symbols->ObjectAt(k);
      if (!o) continue;
      if (const auto* outline = o->As<TSClass_SignOutLine>()) {
        target->AddRect(sx, sy, w, h, Layer, *outline);
      } else if (const auto* line = o->As<TSClass_Line>()) {
        // A horizontal line at half height: with sy 100 and h 40 it runs at 120 over the full
        // width w.
        target->AddLine(sx, sy + h / 2, w, 0, Layer, *line);
      } else if (const auto* symbol = o->As<TSClass_DataSeqSymbol>()) {
        if (!symbol->Symbol()) continue;
        // Scaling is switched off on a copy, since the symbol itself belongs to the legend item
        // and must keep its setting.
        auto copy = TS_Stavix::CreateRoot<TSClass_GraphicSymbol>();
        copy->AssignClass(symbol->Symbol());
        if (copy->SymbolDefs()) copy->SymbolDefs()->SetScaleRotatedSymbol(false);
        // -1 stands for the size of the symbol rectangle; any other value is used as it is.
        const int32_t sw = symbol->XWide() == -1 ? w : symbol->XWide();
        const int32_t sh = symbol->YWide() == -1 ? h : symbol->YWide();
        // The position comes from the symbol size in the structure, not from sw and sh. A
        // SymbolWidth of 80 puts it 40 to the right of sx, however large the symbol is.
        target->AddSymbol(sx + structure->SymbolWidth() / 2, sy + structure->SymbolHeight() / 2, sw, sh, Layer,
                          *copy);
      } else if (const auto* symbolText = o->As<TSClass_SymbolText>()) {
        addText(sx, sy, symbolText->SymbolString(), w);
      }
    }
  }
  // The texts are calculated as they are added; the shapes take their extent here.
  for (int i = first; i < target->Count(); ++i)
    if (TSClass_GraphicElementar* e = target->Element(i); e && !e->Is<TSClass_DrawText>()) {
      e->CalcWorldCoord();
      e->SetExtention();
    }
}

bool TSClass_DrawGraphicLegend::BreakOff(TS_Stavix* Destination, uint8_t DestinationLayer) {
  // The type is tested before anything is built. After that the answer is true even if BuildParts
  // found nothing to add.
  if (!Destination || !Destination->Is<TSClass_GraphicObjects>()) return false;
  BuildParts(*Destination, DestinationLayer);
  // The sort numbers follow the order of building, so the frame stays ahead of the entries.
  Destination->SetSortIDsByOrder();
  return true;
}

void TSClass_DrawGraphicLegend::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                             const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                             const TSL_RenderSettings& Render) {
  if (CalcOK) {
    // Without a parent group, or when no block comes back, the parts go to DrawDC. Otherwise they
    // go to the block alone and are not drawn twice.
    IGrfExpGroup* block = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
    auto parts = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
    // The parts find the document (pages, layers) through the collection.
    parts->ParentStavix = dynamic_cast<TS_Stavix*>(GetParentGraphic());
    try {
      BuildParts(*parts, Layer());
      parts->DrawAdHocElements(block ? nullptr : DrawDC, block, World, DrawOpt, Render);
    } catch (...) {
      // The link to the document is cut on the failing path as well, before the collection is
      // dropped.
      parts->ParentStavix = nullptr;
      throw;
    }
    parts->ParentStavix = nullptr;
    return;
  }
  if (DrawDC && SL_TC::ShowNoData(DrawOpt)) DrawErrorFaks(*DrawDC, World, kLegendNoDataColor);
}

// ----------------------------------------------------------------------------- problems

void TSClass_DrawGraphicLegend::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  uint16_t problem = 0, solution = 0;
  // The missing name is tested first, so that at most one pair of messages is chosen.
  if (GetLink_LinkToName().empty()) {
    problem = 3868;
    solution = 3869;
  } else if (const TSClass_LegendItems* items = FindLegendItems(); !items || items->Count() == 0) {
    // A source that cannot be found and a source with an empty list give the same message. The
    // source is asked directly here, not the copy made by CalcDraw.
    problem = 3870;
    solution = 3871;
  }
  // Returning here leaves in place whatever GetProblemInfoFrameObjects has entered.
  if (problem == 0) return;
  ProblemInfo.Set(problem, solution);
}

}  // namespace stavix
