/*
 * Draws one page of a borehole column in layers of paint: main layer fills first, then
 * interbedded, sequential or merged components, area components, symbols and well filters, and
 * last the lines that those fills may have covered. TSClass_DrawLog gathers the element's
 * pictures, settings, sign tables and filters into a TLogColumnSource, and a painter made for that
 * one page carries geometry and flags from pass to pass. The free functions before the painter
 * divide a layer by component shares, in depths for bands and in page units for stripes. Each pass
 * turns depths into page y through CalculateLayerY and skips what that call rejects. Settings,
 * scale and the no-line style must be in place before the first pass runs.
 */
#include "boreholelogs/TS_DrawLogColumn.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_LogSubLayers.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GraphicRound.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/Q3_TC.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_LayerFill.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_TranslationTypes.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "graphics/World.h"

namespace stavix {

// ------------------------------------------------------------------ scheme arithmetic

int32_t LogInterbeddingRepeats(int32_t height, int32_t minBlockHeight) {
  // A block height of 0 would divide by zero: the scheme is drawn once.
  if (minBlockHeight <= 0) return 1;
  // The whole blocks that fit are counted, and a remainder of more than half a block adds one
  // more, so blocks may come out a little lower than the minimum. With a minimum of 100, a height
  // of 250 gives 2 repeats and 260 gives 3.
  int32_t n = height / minBlockHeight;
  // A layer lower than one block still shows its components once.
  if (n < 1) return 1;
  if (double(height - n * minBlockHeight) > double(minBlockHeight) / 2) ++n;
  return n;
}

std::vector<TLogSchemeBand> LogInterbeddingBands(double hg, double lg, int32_t repeats,
                                                 const std::vector<int32_t>& shares) {
  std::vector<TLogSchemeBand> bands;
  // Without shares or repeats the result is empty, and this also keeps the division below from
  // meeting zero.
  if (shares.empty() || repeats < 1) return bands;
  const double e = (lg - hg) / repeats;
  double f = hg;
  for (int32_t k = 1; k <= repeats; ++k) {
    for (size_t i = 0; i < shares.size(); ++i) {
      // The last component ends at the computed end of its repeat and not at its own share. It
      // takes up shares that don't add up to 100, and rounding errors don't build up from one
      // repeat to the next.
      const double bottom = i + 1 == shares.size() ? hg + k * e : f + shares[i] * e / 100;
      bands.push_back(TLogSchemeBand{int(i), f, bottom});
      f = bottom;
    }
  }
  return bands;
}

// Lays the components once from top to bottom, with the last one reaching lg whatever its share
// says. For a layer from 0 to 10 with shares 25 and 25, the bands are 0 to 2.5 and 2.5 to 10.
// Empty shares give no bands.
std::vector<TLogSchemeBand> LogSequenceBands(double hg, double lg, const std::vector<int32_t>& shares) {
  std::vector<TLogSchemeBand> bands;
  double f = hg;
  for (size_t i = 0; i < shares.size(); ++i) {
    const double bottom = i + 1 == shares.size() ? lg : f + shares[i] * (lg - hg) / 100;
    bands.push_back(TLogSchemeBand{int(i), f, bottom});
    f = bottom;
  }
  return bands;
}

// Divides the column's width instead of its depth, so the components stand side by side. For left
// 10, right 110 and three shares of 33, the stripes are 10 to 43, 43 to 76 and 76 to 110.
std::vector<TLogMergeStripe> LogMergeStripes(int32_t left, int32_t right, const std::vector<int32_t>& shares) {
  std::vector<TLogMergeStripe> stripes;
  const int32_t w = right - left;
  int32_t x = left;
  for (size_t i = 0; i < shares.size(); ++i) {
    // Each stripe starts at the rounded end of the one before it, so rounding leaves neither gaps
    // nor overlaps, and the last stripe closes exactly at the right edge.
    const int32_t r = i + 1 == shares.size() ? right : x + RoundHalfEven(double(w) * shares[i] / 100);
    stripes.push_back(TLogMergeStripe{int(i), x, r});
    x = r;
  }
  return stripes;
}

// Pulls a band edge onto the layer edge when they are fewer than 5 page units apart, which avoids
// a sliver between them. With the layer's top at 100, a band top of 104 becomes 100 and one of 105
// stays.
void LogSnapBandEdges(int32_t layerTop, int32_t layerBottom, int32_t& bandTop, int32_t& bandBottom) {
  if (std::abs(bandTop - layerTop) < 5) bandTop = layerTop;
  if (std::abs(bandBottom - layerBottom) < 5) bandBottom = layerBottom;
}

// Returns indices into the components, leaving the components themselves in place. Folge values of
// 2, 1, 1 give the order 1, 2, 0.
std::vector<int> LogComponentsInFolgeOrder(const TSVO_ComponentPicsWeight& components) {
  std::vector<int> order(size_t(components.Count()));
  std::iota(order.begin(), order.end(), 0);
  // The sort has to be stable so that components with equal Folge keep their stored order and the
  // picture is the same at every drawing.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return components[a].Folge < components[b].Folge; });
  return order;
}

// ------------------------------------------------------------------ column

namespace {

String LogColumnNumbered(const char16_t* prefix, int32_t n) {
  String s(prefix);
  // Decimal digits and a minus sign are plain ASCII, so each char can be widened to char16_t
  // without a conversion.
  for (char c : std::to_string(n)) s.push_back(char16_t(c));
  return s;
}

// The state of one page's drawing.
class TLogColumnPainter {
 public:
  // Keeps references to the source, options and world, so these must outlive the painter. The
  // source's Element is dereferenced here and must not be null, which DrawLogColumn checks
  // beforehand.
  TLogColumnPainter(const TLogColumnSource& src, gfx::DeviceContext* dc, IGrfExpGroup* exportGroup, double pageEnd,
                    double pageBegin, int32_t page, const TSL_DrawOptions& opt, const TWO_System& world)
      : src_(src), el_(*src.Element), dc_(dc), exp_(exportGroup), pageEnd_(pageEnd), pageBegin_(pageBegin),
        page_(page), opt_(opt), world_(world) {}

  void Draw();

 private:
  // Maps a depth range to page y for this page. A false result means there is nothing to draw for
  // the range, and callers skip it. It needs scale_, which Draw sets.
  bool LayerY(double top, double bottom, int32_t& yTop, int32_t& yBottom) const {
    return el_.CalculateLayerY(pageBegin_, pageEnd_, top, bottom, scale_, yTop, yBottom);
  }
  // Every picture, or, for a master breaking pages by pictures, those of the page.
  bool VisitsAllPictures() const {
    // The scale parameters are used without a null test for a master element, so this may be
    // called only after Draw has checked them.
    const TSClass_ScaleParams* sp = el_.GetGroupScaleProperties();
    return !el_.IsMaster || sp->UserBreak() || sp->AutoBreak() || !el_.GetFlexPagesFromGroup();
  }
  std::vector<int> VisitedPictures() const;
  void Fill(const TLayerSign& sign, const TRect& rect, bool transparent, const TSClass_Line* boundary,
            const TSClass_Line* side, const String& blockName, IGrfExpGroup* group);
  // A null line is accepted and draws nothing, so callers can hand over optional settings lines
  // directly.
  void Line(const TSClass_Line* line, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (line) line->DrawWorld(dc_, exp_, world_, layer_, x1, y1, x2, y2);
  }
  void FirstPass();
  void SubLayerSchemes(int32_t minBlockHeight, const TSClass_Line* interbedding, const TSClass_Line* sequence,
                       const TSClass_Line* merge);
  void ComponentBand(int32_t layerTop, int32_t layerBottom, const TSVO_ComponentPic& c, double top, double bottom,
                     const TSClass_Line* line);
  void AreaComponents();
  void SymbolComponents();
  void Filters();
  void SecondPass();

  const TLogColumnSource& src_;
  TSClass_GraphicElementar& el_;
  gfx::DeviceContext* dc_;
  IGrfExpGroup* exp_;
  double pageEnd_, pageBegin_;
  int32_t page_;
  const TSL_DrawOptions& opt_;
  const TWO_System& world_;

  int32_t L_ = 0, R_ = 0, C_ = 0;
  double scale_ = 1;
  bool bmpFill_ = false;
  uint8_t layer_ = 0;
  int32_t mainCount_ = 0;
  // Set once a component fill may have covered main layer borders; SecondPass redraws the borders
  // only then.
  bool subLayer_ = false;
  IGrfExpGroup* logGroup_ = nullptr;
  IGrfExpGroup* plasticityGroup_ = nullptr;
  TSClass_MainLayers* main_ = nullptr;
  bool autoScale_ = false;
  // The line of fills without boundary or side lines.
  StavixPtr<TSClass_Line> noLine_ = TS_Stavix::CreateRoot<TSClass_Line>();
};

// Lists the picture indices for FirstPass and SecondPass, so both work on the same layers.
std::vector<int> TLogColumnPainter::VisitedPictures() const {
  std::vector<int> v;
  const int count = src_.Pictures->Count();
  if (VisitsAllPictures()) {
    for (int i = 0; i < count; ++i) v.push_back(i);
    return v;
  }
  // The pages can't be null here, because VisitsAllPictures returns true without them.
  const TFlexPages* fp = el_.GetFlexPagesFromGroup();
  // The page's picture range is clamped to the existing pictures. If nothing is left, first
  // exceeds last and the list stays empty.
  const int32_t first = std::max(fp->BeginPic(page_), 0);
  const int32_t last = std::min(fp->EndPic(page_), count - 1);
  for (int32_t i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// Gathers the arguments that the layer and component fills share. A null boundary or side stands
// for no line and is replaced by noLine_, since DINFillRect takes its lines by reference.
void TLogColumnPainter::Fill(const TLayerSign& sign, const TRect& rect, bool transparent,
                             const TSClass_Line* boundary, const TSClass_Line* side, const String& blockName,
                             IGrfExpGroup* group) {
  DINFillRect(*src_.Signs, dc_, group, world_, layer_, blockName, bmpFill_, rect, src_.SignTable, sign,
              main_->SignPenWidth(), side ? *side : *noLine_, boundary ? *boundary : *noLine_, main_->DrawColors(),
              transparent, autoScale_, src_.SignMergeTRC, src_.Pictures->BreakProz, src_.Render);
}

// Prepares the page geometry and runs the passes in painting order. Later passes paint over
// earlier ones, so changing their order changes what stays visible.
void TLogColumnPainter::Draw() {
  const TSClass_ScaleParams* sp = el_.GetGroupScaleProperties();
  const TSClass_GraphicBasic* basic = el_.Basic();
  if (!sp || !basic || !src_.Settings || !src_.Pictures || !src_.Signs) return;
  scale_ = sp->GraphicOutScale();
  // Written as a negated comparison so that a scale that is not a number is rejected too;
  // SubLayerSchemes later divides by it.
  if (!(scale_ > 0)) return;
  L_ = basic->BeginPX();
  R_ = basic->XPos() + el_.InnerRight;
  C_ = L_ + (R_ - L_) / 2;
  bmpFill_ = opt_.OutDest == SLDT_Screen;
  layer_ = basic->Layer();
  autoScale_ = TSClass_GraphicElementar::CanUseAutoScaleSign(opt_.OutDest, src_.Render);
  // Must come before the first fill, because Fill uses this line wherever a caller gives none.
  noLine_->SetStyle(0);
  main_ = src_.Settings->LogLayers()->MainLayers();

  TSClass_LogSpecialElements* special = src_.Settings->LogGraphic()->LogSpecialElements();
  if (exp_) {
    // Main layers, component fills and filters share this export group, while plasticity gets its
    // own. Both stay null when there is no export or no group could be added, and the passes hand
    // them on as they are.
    logGroup_ = exp_->AddGroup();
    if (logGroup_) logGroup_->SetBaseInfo(L_, el_.ExtR.Top, R_, el_.ExtR.Bottom, layer_, u"BoreholeLog");
    if (special->LogPlasticity()->DrawPlasticity()) {
      plasticityGroup_ = exp_->AddGroup();
      if (plasticityGroup_) plasticityGroup_->SetBaseInfo(L_, el_.ExtR.Top, R_, el_.ExtR.Bottom, layer_, u"Plasticity");
    }
  }

  FirstPass();
  if (src_.HasLocation) {
    TSClass_SubLayers* sub = src_.Settings->LogLayers()->SubLayers();
    // The scheme has to be chosen from the object type before ConfigType is read in the switch.
    sub->SetConfigTypeByDesc(src_.ObjectTypeDesc);
    switch (sub->ConfigType()) {
      case TSubLayerConfigType::slcft_zorido:
        if (sub->DrawSubLayers()) {
          const TSClass_SubLayersZORIDO* z = sub->SubLayersZORIDO();
          const TSClass_SubLayersZORIDOLines* lines = z->SubLayersZORIDOLines();
          SubLayerSchemes(z->SubLayersZORIDOParams()->MinBlockHeight(), lines->Wechselfolge(), lines->Abfolge(),
                          lines->Mischgestein());
        }
        break;
      case TSubLayerConfigType::slcft_g1: {
        const TSClass_SubLayersG1Interbedding* g = sub->SubLayersG1()->SubLayersG1Interbedding();
        const TSClass_Line* line = g->SubLayersG1InterbeddingLines()->Wechselfolge();
        // One line setting serves all three kinds of division here, whereas the other scheme has a
        // separate line for each.
        SubLayerSchemes(g->SubLayersG1InterbeddingParams()->MinBlockHeight(), line, line, line);
        break;
      }
      default:
        break;
    }
    // Area and symbol components don't depend on the scheme chosen above; their own switches
    // decide.
    AreaComponents();
    SymbolComponents();
  }
  Filters();
  SecondPass();
}

// Draws the main fills and the plasticity signs in one walk over the page's layers. Either can be
// switched off without affecting the other.
void TLogColumnPainter::FirstPass() {
  TSClass_LogLayers* layers = src_.Settings->LogLayers();
  const bool fillMain = layers->DrawLayers() && main_->DrawMainLayers();
  const TSClass_LayerBorders* borders = main_->LayerBorders();
  const TSClass_LogPlasticity* plasticity = src_.Settings->LogGraphic()->LogSpecialElements()->LogPlasticity();
  for (int i : VisitedPictures()) {
    const TSVO_LayerPic& pic = (*src_.Pictures)[i];
    int32_t top = 0, bottom = 0;
    if (pic.DrawType == TSVO_LayerDrawType::svoldt_nodraw || !LayerY(pic.HG, pic.LG, top, bottom)) continue;
    // Counts layers visible on this page even when fills are off. The numbers in the block names
    // therefore start again at 1 on each page.
    ++mainCount_;
    if (fillMain) {
      Fill(pic.FillSign, TRect{L_, top, R_, bottom}, main_->Transparent(), borders->Boundaries(), borders->Sides(),
           LogColumnNumbered(u"MAINLAYER", mainCount_), logGroup_);
    }
    if (plasticity->DrawPlasticity()) {
      // The sign is placed from 20 units right of the column's edge, so it doesn't cover the layer
      // fills.
      DrawKons(*src_.Signs, dc_, plasticityGroup_, world_, layer_, u"PLASTICITY", bmpFill_, R_ + 20, top, bottom, 15,
               20, pic.Konsistenz, src_.SymbolTable, src_.SignTable, *plasticity->LineType(), src_.Render);
    }
  }
}

// Divides each layer that has components according to its draw type: merge gives vertical stripes,
// interbedding repeated bands, and sequence a single run of bands. It walks through all pictures,
// not just the page's list, and leaves it to LayerY to drop the others.
void TLogColumnPainter::SubLayerSchemes(int32_t minBlockHeight, const TSClass_Line* interbedding,
                                        const TSClass_Line* sequence, const TSClass_Line* merge) {
  const TSVO_LayerPics& pics = *src_.Pictures;
  for (int i = 0; i < pics.Count(); ++i) {
    const TSVO_LayerPic& pic = pics[i];
    const TSVO_LayerDrawType t = pic.DrawType;
    if (t != TSVO_LayerDrawType::svoldt_interbedding && t != TSVO_LayerDrawType::svoldt_sequence &&
        t != TSVO_LayerDrawType::svoldt_merge)
      continue;
    if (!pic.SubPics || pic.SubPics->Count() == 0) continue;
    int32_t top = 0, bottom = 0;
    if (!LayerY(pic.HG, pic.LG, top, bottom)) continue;
    const TSVO_ComponentPicsWeight& subs = *pic.SubPics;
    // Bands and stripes number components by their place in this order, so the shares must be
    // collected in the same order and each Component number mapped back through it.
    const std::vector<int> order = LogComponentsInFolgeOrder(subs);
    std::vector<int32_t> shares;
    for (int k : order) shares.push_back(subs[k].Anteil);

    if (t == TSVO_LayerDrawType::svoldt_merge) {
      const TSClass_LayerBorders* borders = main_->LayerBorders();
      for (const TLogMergeStripe& s : LogMergeStripes(L_, R_, shares)) {
        // No side line is passed, because the separators between stripes are drawn with the merge
        // line below.
        Fill(subs[order[size_t(s.Component)]].FillSign, TRect{s.Left, top, s.Right, bottom}, main_->Transparent(),
             borders->Boundaries(), nullptr, u"SUBLAYER", logGroup_);
        // The first stripe begins at the column's own edge and needs no separator.
        if (s.Left > L_) Line(merge, s.Left, bottom, s.Left, top);
      }
      subLayer_ = true;
      continue;
    }
    // The height is taken from the layer's full depth and not from the part on this page, so a
    // layer that crosses a page break has the same number of repeats on both pages. A layer 3 deep
    // at a scale of 0.01 is 300 units high, which gives 3 repeats for a minimum of 100.
    const int32_t h = RoundHalfEven((pic.LG - pic.HG) / scale_);
    const std::vector<TLogSchemeBand> bands =
        t == TSVO_LayerDrawType::svoldt_interbedding
            ? LogInterbeddingBands(pic.HG, pic.LG, LogInterbeddingRepeats(h, minBlockHeight), shares)
            : LogSequenceBands(pic.HG, pic.LG, shares);
    const TSClass_Line* line = t == TSVO_LayerDrawType::svoldt_interbedding ? interbedding : sequence;
    for (const TLogSchemeBand& b : bands)
      ComponentBand(top, bottom, subs[order[size_t(b.Component)]], b.Top, b.Bottom, line);
  }
}

// Draws one band of a divided layer, given in depths, while layerTop and layerBottom are the
// layer's page y values on this page.
void TLogColumnPainter::ComponentBand(int32_t layerTop, int32_t layerBottom, const TSVO_ComponentPic& c, double top,
                                      double bottom, const TSClass_Line* line) {
  int32_t y1 = 0, y2 = 0;
  if (!LayerY(top, bottom, y1, y2)) return;
  // Snapping must come before the fill and the line test, since both use the adjusted edges.
  LogSnapBandEdges(layerTop, layerBottom, y1, y2);
  subLayer_ = true;
  Fill(c.FillSign, TRect{L_, y1, R_, y2}, main_->Transparent(), nullptr, main_->LayerBorders()->Sides(),
       u"SUBLAYER", logGroup_);
  // The line separates a band from the one above it. A band that starts at the layer's top, or was
  // snapped to it, gets none, as the layer's boundary belongs there.
  if (y1 > layerTop) Line(line, L_, y1, R_, y1);
}

// Draws components that have their own depth range as full-width fills, shifted sideways by the
// area offset. They use the area borders and their own transparency instead of the main layer
// settings.
void TLogColumnPainter::AreaComponents() {
  const TSVO_ComponentPics* comps = src_.Components;
  const TSClass_SubLayers* sub = src_.Settings->LogLayers()->SubLayers();
  if (!comps || comps->Count() == 0 || !sub->DrawSubLayers() || !sub->DrawAreaComponents()) return;
  const TSClass_LayerBorders* borders = sub->AreaLayerBorders();
  if (!borders) return;
  const int32_t off = sub->AreaXOffset();
  for (int i = 0; i < comps->Count(); ++i) {
    const TSVO_ComponentPic& c = (*comps)[i];
    int32_t top = 0, bottom = 0;
    if (c.DrawType != TSVO_ComponentDrawType::svocdt_layer || !LayerY(c.HG, c.LG, top, bottom)) continue;
    Fill(c.FillSign, TRect{L_ + off, top, R_ + off, bottom}, c.Transparent, borders->Boundaries(), borders->Sides(),
         u"SUBLAYER", logGroup_);
    subLayer_ = true;
  }
}

void TLogColumnPainter::SymbolComponents() {
  const TSVO_ComponentPics* comps = src_.Components;
  const TSClass_SubLayers* sub = src_.Settings->LogLayers()->SubLayers();
  if (!comps || comps->Count() == 0 || !sub->DrawSubLayers() || !sub->DrawSymbolComponents() ||
      !sub->SymbolSignOutLine())
    return;
  // A temporary symbol element with the log's symbol table and a copy of
  // the scheme's symbol outline draws each symbol around its place.
  StavixPtr<TSClass_DrawSymbol> symbol = TS_Stavix::CreateRoot<TSClass_DrawSymbol>();
  TSClass_GraphicSymbol* gs = symbol->Symbol();
  gs->SymbolDefs()->SetSymbTab(src_.SymbolTable);
  gs->SignOutLine()->AssignClass(sub->SymbolSignOutLine());
  // DrawToDevice takes the options by non-const reference, so it works on a copy and the caller's
  // options stay unchanged.
  TSL_DrawOptions opt = opt_;
  for (int i = 0; i < comps->Count(); ++i) {
    const TSVO_ComponentPic& c = (*comps)[i];
    // The page range is open at its begin and closed at its end, so a symbol on a page break is
    // drawn once. With pages 0 to 10 and 10 to 20, a Mitte of 10 falls on the first page only.
    if (c.DrawType != TSVO_ComponentDrawType::svocdt_symbol || !(pageBegin_ < c.Mitte && c.Mitte <= pageEnd_)) continue;
    // The page y of Mitte: the bottom of the range from the page's begin down to it.
    int32_t top = 0, y = 0;
    if (!LayerY(pageBegin_, c.Mitte, top, y)) continue;
    gs->SymbolDefs()->SetIndex(uint16_t(c.SymbolNr));
    symbol->SetElementPosition(C_ + sub->SymbolXOffset(), y, sub->SymbolXWide(), sub->SymbolYWide());
    symbol->DrawToDevice(dc_, exp_, world_, opt, src_.Render);
  }
}

void TLogColumnPainter::Filters() {
  const std::vector<TLogColumnFilter>* filters = src_.Filters;
  if (!filters || filters->empty() || !src_.Settings->LogGraphic()->LogSpecialElements()->LogFilters()->DrawFilters())
    return;
  const int32_t w = R_ - L_;
  // Leaves about a fifth of the width in the middle of the column for the filter. A width of 100
  // gives a margin of 40 on each side and a filter 20 wide.
  const int32_t a = (w - w / 5) / 2;
  StavixPtr<TSClass_Line> line = TS_Stavix::CreateRoot<TSClass_Line>();
  int32_t number = 0;
  for (const TLogColumnFilter& f : *filters) {
    // Counted before the visibility test, so a filter keeps the same number in its block name on
    // every page.
    ++number;
    int32_t top = 0, bottom = 0;
    if (!LayerY(f.HG, f.LG, top, bottom)) continue;
    TLayerSign sign;
    Q3_TC::DrawSignToLayerSign(sign, f.FillSign);
    line->SetStyle(f.LineType);
    // Bypasses Fill because filters use their own line for both sides and boundaries, are opaque,
    // and take a fixed merge type with a break percentage of 0 instead of the log's values.
    DINFillRect(*src_.Signs, dc_, logGroup_, world_, layer_, LogColumnNumbered(u"FILTER", number), bmpFill_,
                TRect{L_ + a, top, R_ - a, bottom}, src_.SignTable, sign, main_->SignPenWidth(), *line, *line,
                main_->DrawColors(), false, autoScale_, TLayerSignType::dlogst_merge, 0, src_.Render);
  }
}

// Runs last so that borders, centre line and bottom line lie on top of all component fills and
// filters.
void TLogColumnPainter::SecondPass() {
  TSClass_LogLayers* layers = src_.Settings->LogLayers();
  const TSClass_LogLines* lines = src_.Settings->LogGraphic()->LogSpecialElements()->LogLines();
  // Borders are redrawn only when components were filled over main layers that are themselves
  // drawn. With the sign type dlogst_firstmainprozent they are left as the first pass drew them.
  const bool borders = subLayer_ && layers->DrawLayers() && main_->DrawMainLayers() &&
                       main_->LayerSign()->SignType() != TLayerSignType::dlogst_firstmainprozent;
  const TSClass_Line* sides = main_->LayerBorders()->Sides();
  const TSClass_Line* boundaries = main_->LayerBorders()->Boundaries();
  const bool allVisited = VisitsAllPictures();
  const int last = src_.Pictures->Count() - 1;
  for (int i : VisitedPictures()) {
    const TSVO_LayerPic& pic = (*src_.Pictures)[i];
    double clipTop = 0, clipBottom = 0;
    int32_t top = 0, bottom = 0;
    if (pic.DrawType == TSVO_LayerDrawType::svoldt_nodraw ||
        !el_.CalculateLayerY(pageBegin_, pageEnd_, pic.HG, pic.LG, scale_, clipTop, clipBottom, top, bottom))
      continue;
    if (borders) {
      if (sides && sides->Style() != 0) {
        Line(sides, L_, top, L_, bottom);
        Line(sides, R_, top, R_, bottom);
      }
      if (boundaries && boundaries->Style() != 0) {
        Line(boundaries, L_, top, R_, top);
        Line(boundaries, L_, bottom, R_, bottom);
      }
    }
    if (!lines->DrawLines()) continue;
    Line(lines->CenterLine(), C_, top, C_, bottom);
    // The bottom line closes the column only at the real end of the last layer. When all pictures
    // are visited, a last layer from 8 to 14 on a page ending at 10 is cut at 10, so the line
    // waits for the page that shows 14.
    if (i == last && !src_.CutAboveTableEnd && (!allVisited || pic.LG == clipBottom))
      Line(lines->BottomLine(), L_, bottom, R_, bottom);
  }
}

}  // namespace

// An element is the one thing required here; Draw itself returns without drawing when settings,
// pictures, signs or scale are not usable.
void DrawLogColumn(const TLogColumnSource& source, gfx::DeviceContext* dc, IGrfExpGroup* exportGroup,
                   double pageEnd, double pageBegin, int32_t page, const TSL_DrawOptions& drawOptions,
                   const TWO_System& world) {
  if (!source.Element) return;
  TLogColumnPainter(source, dc, exportGroup, pageEnd, pageBegin, page, drawOptions, world).Draw();
}

// ------------------------------------------------------------------ element operations

void TSClass_DrawLog::GetSignSymbolTables(String& SignTable, String& SymbolTable) {
  // Both results are cleared first, so without a translation they come back empty and not with the
  // caller's old values.
  SignTable.clear();
  SymbolTable.clear();
  if (const TSClass_TranslationTypes* trc = TranslationTypes()) trc->GetSignSymbTables(FSignTRC, SignTable, SymbolTable);
  const TSClass_LogDataSource* ds = LogParams()->LogDataSource();
  // A query replaces just the sign table; the symbol table still comes from the translation. If
  // the query has no sign or can't be loaded, the translation's sign table stays in use.
  if (ds->SignSourceType() == TSignSourceType::dlogsst_query) {
    const TSClass_LogLayerQuery* q = ds->LayerQuery();
    if (q->LayerQueryType() == TLayerQueryType::dloglqt_singlequery) {
      if (const TSClass_GraphicSign* sign = q->LayerSingleQuery()->QuerySign()) SignTable = sign->SignDefs()->SignTab();
    } else if (std::shared_ptr<const TSClass_SVQ_LayerQuery> lq = LoadOperationLayerQuery()) {
      SignTable = lq->SignDesc();
    }
  }
  if (TSGN_SgnReg* reg = SignRegistry(); reg && !SignTable.empty()) reg->LoadSignLib(SignTable, true);
}

void TSClass_DrawLog::DrawBoreholeColumn(gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd,
                                         double PageBegin, int32_t PageNr, const TSL_DrawOptions& Opt,
                                         const TWO_System& World, const TSL_RenderSettings& Render) {
  // Without layer pictures there is nothing to draw, not even filters.
  if (!FLayerPics) return;
  TLogColumnSource src;
  src.Element = this;
  src.Signs = SignRegistry();
  src.Settings = LogParams();
  src.Pictures = FLayerPics.get();
  src.Components = FComponentPics.get();
  // the filter sections of the well
  std::vector<TLogColumnFilter> filters;
  if (FWellPics) {
    for (int i = 0; i < FWellPics->Count(); ++i) {
      const TSVO_WellPic& p = (*FWellPics)[i];
      TLogColumnFilter f;
      f.HG = p.HG;
      f.LG = p.LG;
      f.FillSign = p.FillSign;
      f.LineType = p.LineType;
      filters.push_back(f);
    }
    // The source only points to this local list, which is why the list is declared outside the
    // block and lives until DrawLogColumn returns.
    src.Filters = &filters;
  }
  // The location is needed just for its object type, so the adapter is released again before
  // drawing starts.
  if (std::unique_ptr<ILogLocation> location = FrameLocation()) {
    src.HasLocation = true;
    src.ObjectTypeDesc = location->ObjectType();
  }
  // Must run before DrawLogColumn, because it also loads the sign library that the fills look up
  // in the registry.
  GetSignSymbolTables(src.SignTable, src.SymbolTable);
  src.SignMergeTRC = FSignMergeTRC;
  src.CutAboveTableEnd = IsCutAboveTableEnd();
  src.Render = Render;
  DrawLogColumn(src, DC, Group, PageEnd, PageBegin, PageNr, Opt, World);
}

}  // namespace stavix
