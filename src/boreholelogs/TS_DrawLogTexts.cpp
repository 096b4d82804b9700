// The texts of the borehole log element: the depth of the layer boundaries
// left of the column, each layer's description right of it (or the rows of
// the table mode), the leader ticks between a boundary and a displaced text,
// and the table lines and frames.
//
// All positions are page units of the element's page; the text element the
// log borrows as its text engine measures and draws every text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/Ext_Str.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GraphicRound.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawEllipse.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/World.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

namespace {

// Windows text alignment bits of the borrowed text element.
constexpr uint16_t kLogTextTopLeft = 0;
constexpr uint16_t kLogTextTopRight = 2;
constexpr uint16_t kLogTextBottomRight = 2 | 8;
// The depth text whose height is the least height of a block.
constexpr char16_t kLogDepthSample[] = u"888.00";

}  // namespace

// A temporary text element measuring and drawing on behalf of the log; it
// only borrows the log as its parent and never belongs to it.
class TLogTextEngine {
 public:
  TLogTextEngine(TSClass_DrawLog& Log, const TSClass_Font* Font) : text_(TS_Stavix::CreateRoot<TSClass_DrawText>()) {
    text_->SetDefaults();
    text_->PrepareSimpleText(&Log, Log.Layer(), Font);
  }
  ~TLogTextEngine() { text_->ParentStavix = nullptr; }
  TLogTextEngine(const TLogTextEngine&) = delete;
  TLogTextEngine& operator=(const TLogTextEngine&) = delete;

  TSClass_DrawText& Text() { return *text_; }
  // Width of the widest line and height of a text wrapped to Width.
  void MeasureWrapped(gfx::DeviceContext& DC, const TWO_System& World, const String& S, int32_t Width,
                      int32_t& XWide, int32_t& YWide) {
    XWide = YWide = 0;
    text_->CalcTextExtentionWordBreak(DC, World, S, std::max(Width, 1), XWide, YWide);
  }
  int32_t LineHeight(gfx::DeviceContext& DC, const TWO_System& World) {
    int32_t w = 0, h = 0;
    MeasureWrapped(DC, World, kLogDepthSample, 100000, w, h);
    return h;
  }

 private:
  StavixPtr<TSClass_DrawText> text_;
};

void TSClass_DrawLog::TPlaceEngineDelete::operator()(TLogTextEngine* Engine) const { delete Engine; }

// ----------------------------------------------------------------------------- depth texts

String TSClass_DrawLog::LogDepthText(double Depth) const {
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  const double elevation = location ? location->Elevation() : 0.0;
  double maxElevation = 0;
  const double offset = MFrameUseElevation(maxElevation) ? maxElevation - elevation : 0.0;
  return GetAngleTiefenText(Depth, elevation, offset, FTRCTNach);
}

bool TSClass_DrawLog::LayerTextOnPage(int32_t PictNr, double PageBegin, double PageEnd) const {
  if (!LogParams()->LogText()->LogTextOptions()->TextOnLayerBottomOnly()) return true;
  const double reference = FTextAlignTC == 3 ? PictLG(PictNr) : PictHG(PictNr);
  return PageBegin <= reference && reference <= PageEnd;
}

// ----------------------------------------------------------------------------- placing one block

bool TSClass_DrawLog::CalculatePlace(gfx::DeviceContext* CalcDC, const TWO_System& World, int32_t PictNr,
                                     double PictHigh, String& TheText) {
  (void)PictHigh;
  TheText.clear();
  RealMLineTextXWide = 0;
  bool fits = true;
  const TSClass_LogText* logText = LogParams()->LogText();
  const TSClass_LogTextOptions* options = logText->LogTextOptions();
  TSClass_Font* font = logText->Schriftart();
  gfx::MeasureDC screen;
  gfx::DeviceContext& dc = CalcDC ? *CalcDC : screen;
  // the run's engine, or one for this call outside a run
  std::optional<TLogTextEngine> own;
  TLogTextEngine& engine = FPlaceEngine ? *FPlaceEngine : own.emplace(*this, font);
  int32_t dataHigh = 0, depthHigh = 0;
  if (options->DrawData() && LayerTexts) {
    TheText = GetLayerText(PictNr);
    if (!TheText.empty() && (!font || font->FontAngle() == 0)) {
      int32_t width = 0;
      engine.MeasureWrapped(dc, World, TheText, WideForText(), width, dataHigh);
      RealMLineTextXWide = width;
    }
  }
  if (options->DrawDepth()) depthHigh = engine.LineHeight(dc, World);
  ScreenTextBlockHigh = std::max(dataHigh, depthHigh);
  if (RealMLineTextXWide > 0 && RealMLineTextXWide > WideForText()) fits = false;
  CheckTextAlign(FTextAlignTC, false, ScreenTextBlockHigh, ScreenTextBlockHigh, AlignedTextBlockTop);
  return fits;
}

void TSClass_DrawLog::PlaceRun(bool Begin) {
  if (Begin) {
    if (FPlaceRunDepth++ == 0) FPlaceEngine.reset(new TLogTextEngine(*this, LogParams()->LogText()->Schriftart()));
  } else if (FPlaceRunDepth > 0 && --FPlaceRunDepth == 0) {
    FPlaceEngine.reset();
  }
}

// ----------------------------------------------------------------------------- drawing a page

namespace {

// The drawing of one page's texts.
class TLogTextPainter {
 public:
  TLogTextPainter(TSClass_DrawLog& Log, gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd, double PageBegin,
                  int32_t PageNr, TSL_DrawOptions& Opt, const TWO_System& World, const TSL_RenderSettings& Render)
      : log_(Log), dc_(DC), group_(Group), pageEnd_(PageEnd), pageBegin_(PageBegin), pageNr_(PageNr), opt_(Opt),
        world_(World), render_(Render), settings_(*Log.LogParams()), options_(*settings_.LogText()->LogTextOptions()),
        table_(*settings_.LogGraphic()->LogTable()), font_(settings_.LogText()->Schriftart()),
        engine_(Log, font_) {}

  void Draw();

 private:
  struct TLayerView {
    int32_t Nr = 0;
    double TopDepth = 0, BottomDepth = 0;  // the depths the texts show
    int32_t Top = 0, Bottom = 0;           // the layer's page y
    bool OnPage = true;                    // whether its texts are written on this page
  };

  gfx::DeviceContext& MeasuringDC() { return dc_ ? *dc_ : screen_; }
  int32_t BlockBottom() const { return log_.AlignedTextBlockTop + log_.ScreenTextBlockHigh; }
  bool Rotated() const { return font_ && font_->FontAngle() != 0; }

  void PrepareGroups();
  void DrawLayer(const TLayerView& V, const String& Text);
  void DrawComponents(const TLayerView& V);
  void DrawClosing(const TLayerView& Last);
  void DrawUserBreakLayout();

  // --- primitives ---
  void DataText(int32_t Top, int32_t Bottom, const String& Text, bool Unlimited = false);
  void DepthText(double Depth, int32_t Y, bool AlignBottom);
  void DataTick(int32_t FromY, int32_t ToY);
  void DepthTick(int32_t FromY, int32_t ToY);
  void Tick(IGrfExpGroup* Group, int32_t X1, int32_t X2, int32_t X3, int32_t X4, int32_t FromY, int32_t ToY);
  void Frame();
  void RowLine(int32_t Y);
  void RowTicks(int32_t DepthY, int32_t RowY);
  void Sides(int32_t Y1, int32_t Y2);
  void NextRow(int32_t LayerTop);
  void CloseTable();
  // The depth texts and ticks of a layer whose block is the current one.
  void DepthTexts(const TLayerView& V);

  TSClass_DrawLog& log_;
  gfx::DeviceContext* dc_;
  IGrfExpGroup* group_;
  double pageEnd_, pageBegin_;
  int32_t pageNr_;
  TSL_DrawOptions& opt_;
  const TWO_System& world_;
  const TSL_RenderSettings& render_;
  const TSClass_Log& settings_;
  const TSClass_LogTextOptions& options_;
  const TSClass_LogTable& table_;
  TSClass_Font* font_;
  TLogTextEngine engine_;
  gfx::MeasureDC screen_;

  int32_t X_ = 0, W_ = 0, L_ = 0, R_ = 0, dataLeft_ = 0, yPos_ = 0, bottomEdge_ = 0;
  uint8_t layer_ = 0;
  double scale_ = 1;
  IGrfExpGroup* depthGroup_ = nullptr;
  IGrfExpGroup* dataGroup_ = nullptr;
  // The table lines' memory of the previous row.
  bool anyRow_ = false;
  int32_t prevTop_ = 0, prevBottom_ = 0, prevBlockEnd_ = 0;
};

void TLogTextPainter::Draw() {
  const TSClass_ScaleParams* sp = log_.GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = log_.Basic();
  if (!options_.DrawDepth() && !options_.DrawData()) return;
  if (!log_.FrameLocation() || !sp || !b) return;
  X_ = b->XPos();
  W_ = b->XWide();
  L_ = log_.BeginPX();
  R_ = X_ + log_.InnerRight;
  dataLeft_ = log_.IsTableMode() ? X_ + 20 : R_ + 70;
  yPos_ = b->YPos();
  bottomEdge_ = b->YPos() + b->YWide();
  layer_ = b->Layer();
  scale_ = sp->GraphicOutScale();
  if (!(scale_ > 0)) return;
  log_.ScreenActTextBegin = yPos_;
  PrepareGroups();

  const int32_t count = log_.PictCount();
  const TFlexPages* fp = log_.GetFlexPagesFromGroup();
  const bool breaks = sp->UserBreak() || sp->AutoBreak();
  const TPlaceRunScope placeRun(log_);
  if (!log_.IsMaster || breaks || !fp) {
    if (breaks && options_.DrawData() && !Rotated() && log_.LayerTexts) {
      DrawUserBreakLayout();
      return;
    }
    for (int32_t i = 0; i < count; ++i) {
      const TSVO_LayerPic& pic = (*log_.FLayerPics)[i];
      if (pic.DrawType == TSVO_LayerDrawType::svoldt_nodraw) continue;
      TLayerView v;
      v.Nr = i;
      if (!log_.CalculateLayerY(pageBegin_, pageEnd_, pic.HG, pic.LG, scale_, v.TopDepth, v.BottomDepth, v.Top,
                                v.Bottom))
        continue;
      v.OnPage = log_.LayerTextOnPage(i, pageBegin_, pageEnd_);
      log_.ScreenRealPictureBegin = v.Top;
      log_.ScreenActTextEnd = v.Bottom;
      String text;
      log_.CalculatePlace(dc_, world_, i, v.BottomDepth - v.TopDepth, text);
      if (!v.OnPage) text.clear();
      DrawLayer(v, text);
      if (options_.DepthRelatedComponents() && v.OnPage) DrawComponents(v);
      if (i == count - 1 && pic.LG == v.BottomDepth) DrawClosing(v);
    }
  } else {
    const int32_t first = std::max(0, fp->BeginPic(pageNr_));
    const int32_t last = std::min(count - 1, fp->EndPic(pageNr_));
    for (int32_t i = first; i <= last; ++i) {
      const TSVO_LayerPic& pic = (*log_.FLayerPics)[i];
      if (pic.DrawType == TSVO_LayerDrawType::svoldt_nodraw) continue;
      TLayerView v;
      v.Nr = i;
      double s = 0, e = 0;
      if (!log_.CalculateLayerY(pageBegin_, pageEnd_, pic.HG, pic.LG, scale_, s, e, v.Top, v.Bottom)) continue;
      v.TopDepth = pic.HG;
      v.BottomDepth = pic.LG;
      log_.ScreenRealPictureBegin = v.Top;
      log_.ScreenActTextEnd = v.Bottom;
      String text;
      log_.CalculatePlace(dc_, world_, i, pic.LG - pic.HG, text);
      DrawLayer(v, text);
      if (options_.DepthRelatedComponents()) DrawComponents(v);
      if (i == count - 1) DrawClosing(v);
    }
  }
  if (anyRow_ && log_.IsPlainTable()) CloseTable();
}

void TLogTextPainter::PrepareGroups() {
  if (!group_) return;
  if (log_.IsTableMode()) {
    depthGroup_ = dataGroup_ = group_;
    return;
  }
  if (options_.DrawDepth()) {
    depthGroup_ = group_->AddGroup();
    depthGroup_->SetBaseInfo(X_, yPos_, L_, bottomEdge_, layer_, u"DepthText");
  }
  if (options_.DrawData()) {
    dataGroup_ = group_->AddGroup();
    dataGroup_->SetBaseInfo(R_, yPos_, X_ + W_, bottomEdge_, layer_, u"DataText");
  }
}

void TLogTextPainter::DrawLayer(const TLayerView& V, const String& Text) {
  const int32_t cursor = log_.ScreenActTextBegin;
  if (opt_.OutDest == SLDT_Screen && cursor > bottomEdge_) return;
  const bool drawData = options_.DrawData() && V.OnPage && !Text.empty();
  if (log_.IsFramedTable() && drawData) Frame();
  if (drawData) {
    if (!Rotated())
      DataText(log_.AlignedTextBlockTop, BlockBottom(), Text);
    else
      DataText(V.Top, V.Bottom, Text);
  }
  if (log_.ShowsDataTicks() && V.OnPage) {
    switch (log_.FTextAlignTC) {
      case 2:
        if (V.TopDepth == pageBegin_) DataTick(V.Top, V.Top);
        if (V.Bottom < cursor)
          DataTick(V.Bottom, BlockBottom());
        else
          DataTick(V.Bottom, V.Bottom);
        break;
      case 3:
        DataTick(V.Bottom, BlockBottom());
        break;
      default:
        DataTick(V.Top, log_.AlignedTextBlockTop);
        break;
    }
  }
  if (log_.IsPlainTable()) NextRow(V.Top);
  prevTop_ = V.Top;
  prevBottom_ = V.Bottom;
  prevBlockEnd_ = V.Bottom < cursor ? BlockBottom() : V.Bottom;
  anyRow_ = true;
  if (log_.ShowsDepthTicks() && V.OnPage) DepthTexts(V);
}

void TLogTextPainter::DepthTexts(const TLayerView& V) {
  const int32_t cursor = log_.ScreenActTextBegin;
  switch (log_.FTextAlignTC) {
    case 2:
      if (V.TopDepth == pageBegin_) {
        DepthText(V.TopDepth, V.Top, false);
        DepthTick(V.Top, V.Top);
      }
      if (V.Bottom < cursor) {
        DepthText(V.BottomDepth, BlockBottom(), true);
        DepthTick(V.Bottom, BlockBottom());
      } else {
        DepthText(V.BottomDepth, V.Bottom, false);
        DepthTick(V.Bottom, V.Bottom);
      }
      break;
    case 3:
      if (V.BottomDepth <= pageEnd_) {
        DepthText(V.BottomDepth, BlockBottom(), true);
        DepthTick(V.Bottom, BlockBottom());
      }
      break;
    default:
      if (V.TopDepth >= pageBegin_) {
        DepthText(V.TopDepth, log_.AlignedTextBlockTop, false);
        DepthTick(V.Top, log_.AlignedTextBlockTop);
      }
      break;
  }
}

void TLogTextPainter::DrawComponents(const TLayerView& V) {
  if (!log_.FSubLayerTexts) return;
  const TSVO_SubLayerTexts& texts = *log_.FSubLayerTexts;
  const double maxDepth = log_.GetMaxTiefe();
  const int32_t half = engine_.LineHeight(MeasuringDC(), world_) / 2;
  int32_t y = BlockBottom();
  for (int i = 0; i < texts.Count(); ++i) {
    const TSVO_SubLayerText& t = texts[i];
    if (t.TheText.empty()) continue;
    const bool inside = (t.BeiTiefe >= V.TopDepth && t.BeiTiefe < V.BottomDepth) ||
                        (t.BeiTiefe == V.BottomDepth && t.BeiTiefe == maxDepth);
    if (!inside) continue;
    const int32_t at = std::max(y, yPos_ + RoundHalfEven((t.BeiTiefe - pageBegin_) / scale_) - half);
    int32_t w = 0, h = 0;
    engine_.MeasureWrapped(MeasuringDC(), world_, t.TheText, log_.WideForText(), w, h);
    DataText(at, at + h, t.TheText, true);
    y = at + h;
  }
  log_.ScreenActTextBegin = std::max(log_.ScreenActTextBegin, y);
}

void TLogTextPainter::DrawClosing(const TLayerView& Last) {
  const int32_t cursor = log_.ScreenActTextBegin;
  if (options_.DrawData() && log_.FNullBased) {
    const String text = log_.GetLayerText(log_.PictCount());
    if (!text.empty()) DataText(cursor, cursor + log_.ScreenTextBlockHigh, text);
    if (log_.ShowsDataTicks()) DataTick(Last.Bottom, cursor);
  }
  // With alignment 2 every layer has already written its bottom depth at this place.
  if (log_.ShowsDepthTicks() && log_.FTextAlignTC == 1) {
    DepthText(Last.BottomDepth, cursor, false);
    DepthTick(Last.Bottom, cursor);
  }
}

// ----------------------------------------------------------------------------- user breaks

void TLogTextPainter::DrawUserBreakLayout() {
  std::vector<TSVO_UserBreakText> blocks;
  const int32_t count = log_.PictCount();
  const int32_t lineHigh = engine_.LineHeight(MeasuringDC(), world_);
  const int32_t wide = log_.WideForText();
  int32_t minTop = 0, lastBottom = 0;
  bool any = false, lastOnPage = true;
  // Whether the texts of each block's layer are written on this page.
  std::vector<bool> onPageOf;
  // Appends the block of a text w wide and h high at mainTop, written for
  // the layer part [rhg, rlg] of picture pic that stands at top..bottom.
  auto pushBlock = [&](const String& text, bool isMain, int32_t mainTop, int32_t w, int32_t h, int32_t top,
                       int32_t bottom, double rhg, double rlg, const TSVO_LayerPic& pic, bool onPage) {
    TSVO_UserBreakText b;
    b.TheText = text;
    b.IsMain = isMain;
    b.MainTop = mainTop;
    b.MainBottom = mainTop + h;
    b.MainRight = dataLeft_ + w;
    b.RealTop = top;
    b.RealBottom = bottom;
    b.RHG = rhg;
    b.RLG = rlg;
    b.PicHG = pic.HG;
    b.PicLG = pic.LG;
    blocks.push_back(std::move(b));
    onPageOf.push_back(onPage);
  };
  auto addMain = [&](bool onPage, const String& text, int32_t top, int32_t bottom, double rhg, double rlg,
                     const TSVO_LayerPic& pic) {
    int32_t w = 0, h = 0;
    if (!text.empty()) engine_.MeasureWrapped(MeasuringDC(), world_, text, wide, w, h);
    log_.ScreenRealPictureBegin = top;
    log_.ScreenActTextEnd = bottom;
    int32_t blockTop = 0;
    log_.CheckTextAlign(log_.FTextAlignTC, false, h, h, blockTop);
    pushBlock(text, true, blockTop, w, h, top, bottom, rhg, rlg, pic, onPage);
    minTop = any ? std::min(minTop, top) : top;
    any = true;
    lastBottom = bottom;
  };
  int32_t lastPic = -1;
  for (int32_t i = 0; i < count; ++i) {
    const TSVO_LayerPic& pic = (*log_.FLayerPics)[i];
    if (pic.DrawType == TSVO_LayerDrawType::svoldt_nodraw) continue;
    double s = 0, e = 0;
    int32_t top = 0, bottom = 0;
    if (!log_.CalculateLayerY(pageBegin_, pageEnd_, pic.HG, pic.LG, scale_, s, e, top, bottom)) continue;
    const bool onPage = log_.LayerTextOnPage(i, pageBegin_, pageEnd_);
    lastOnPage = onPage;
    addMain(onPage, onPage ? log_.GetLayerText(i) : String(), top, bottom, s, e, pic);
    lastPic = i;
    if (options_.DepthRelatedComponents() && log_.FSubLayerTexts && onPage) {
      const TSVO_SubLayerTexts& texts = *log_.FSubLayerTexts;
      const double maxDepth = log_.GetMaxTiefe();
      for (int k = 0; k < texts.Count(); ++k) {
        const TSVO_SubLayerText& t = texts[k];
        if (t.TheText.empty()) continue;
        if (!((t.BeiTiefe >= s && t.BeiTiefe < e) || (t.BeiTiefe == e && t.BeiTiefe == maxDepth))) continue;
        int32_t w = 0, h = 0;
        engine_.MeasureWrapped(MeasuringDC(), world_, t.TheText, wide, w, h);
        const int32_t at = std::max(blocks.back().MainBottom,
                                    yPos_ + RoundHalfEven((t.BeiTiefe - pageBegin_) / scale_) - lineHigh / 2);
        pushBlock(t.TheText, false, at, w, h, top, bottom, s, e, pic, true);
      }
    }
  }
  if (!any) return;
  const int32_t layersBottom = lastBottom;
  if (log_.FNullBased && lastPic >= 0) {
    // The text after the last layer stands in one line below its bottom.
    const TSVO_LayerPic& pic = (*log_.FLayerPics)[lastPic];
    const double d = blocks.back().RLG;
    addMain(lastOnPage, lastOnPage ? log_.GetLayerText(count) : String(), layersBottom, layersBottom + lineHigh, d, d,
            pic);
    lastBottom = layersBottom;
  }

  // Blocks that overrun the last layer move up into the nearest gap above them.
  while (!blocks.empty() && blocks.back().MainBottom > lastBottom) {
    const int32_t overhang = blocks.back().MainBottom - lastBottom;
    if (blocks.size() == 1) {
      const int32_t by = std::max(0, std::min(overhang, blocks[0].MainTop - minTop));
      blocks[0].MainTop -= by;
      blocks[0].MainBottom -= by;
      break;
    }
    size_t from = 0;
    int32_t gap = 0;
    for (size_t k = blocks.size() - 1; k >= 1 && gap == 0; --k)
      if (blocks[k].MainTop > blocks[k - 1].MainBottom) {
        gap = blocks[k].MainTop - blocks[k - 1].MainBottom;
        from = k;
      }
    if (gap == 0 && blocks[0].MainTop > minTop) {
      gap = blocks[0].MainTop - minTop;
      from = 0;
    }
    if (gap <= 0) break;
    const int32_t by = std::min(gap, overhang);
    for (size_t k = from; k < blocks.size(); ++k) {
      blocks[k].MainTop -= by;
      blocks[k].MainBottom -= by;
    }
  }

  // Drawing.
  const uint8_t align = log_.FTextAlignTC;
  bool first = true;
  int32_t prevBlockBottom = 0;
  for (size_t k = 0; k < blocks.size(); ++k) {
    const TSVO_UserBreakText& b = blocks[k];
    const bool onPage = onPageOf[k];
    log_.AlignedTextBlockTop = b.MainTop;
    log_.ScreenTextBlockHigh = b.MainBottom - b.MainTop;
    log_.RealMLineTextXWide = b.MainRight - dataLeft_;
    if (!b.TheText.empty()) {
      if (log_.IsFramedTable()) Frame();
      DataText(b.MainTop, b.MainBottom, b.TheText, !b.IsMain);
    }
    if (b.IsMain) {
      int32_t y0 = std::min(b.RealTop, b.MainTop);
      if (!first) y0 = std::max(y0, prevBlockBottom);
      if (log_.ShowsDataTicks() && onPage) {
        if (first) {
          if (align != 3) DataTick(minTop, minTop);
        } else {
          DataTick(b.RealTop, y0);
        }
      }
      if (log_.IsPlainTable()) {
        if (first) {
          RowLine(minTop);
          RowTicks(minTop, minTop);
        } else {
          RowLine(y0);
          RowTicks(b.RealTop, y0);
        }
        Sides(b.RealTop, b.RealBottom);
      }
      const bool skipDepth = log_.FNullBased && b.RHG == b.RLG && (align == 2 || align == 3);
      if (log_.ShowsDepthTicks() && onPage && !skipDepth) {
        log_.ScreenActTextBegin = b.MainBottom;
        TLayerView v;
        v.TopDepth = b.RHG;
        v.BottomDepth = b.RLG;
        v.Top = b.RealTop;
        v.Bottom = b.RealBottom;
        DepthTexts(v);
      }
      first = false;
    }
    prevBlockBottom = b.MainBottom;
  }
  const int32_t end = std::max(lastBottom, blocks.back().MainBottom);
  if (log_.IsPlainTable()) {
    // closed like a following row: the row line at the end, tied to the last
    // layer's bottom by the row ticks
    Sides(lastBottom, end);
    RowLine(end);
    RowTicks(lastBottom, end);
  }
  if (log_.ShowsDataTicks() && lastOnPage && align != 1) DataTick(lastBottom, lastBottom);
  // The bottom of the last layer, when it lies on this page, gets its depth as
  // after the last layer of pages cut by picture; a null-based table wrote it
  // with the block of its closing text.
  if (!log_.FNullBased && lastPic >= 0 && lastOnPage && log_.ShowsDepthTicks() && align == 1) {
    const TSVO_LayerPic& pic = (*log_.FLayerPics)[lastPic];
    const auto lastMain = std::find_if(blocks.rbegin(), blocks.rend(), [](const TSVO_UserBreakText& b) { return b.IsMain; });
    if (lastMain != blocks.rend() && lastMain->RLG == pic.LG) {
      DepthText(pic.LG, end, false);
      DepthTick(layersBottom, end);
    }
  }
}

// ----------------------------------------------------------------------------- primitives

void TLogTextPainter::DataText(int32_t Top, int32_t Bottom, const String& Text, bool Unlimited) {
  TSClass_DrawText& t = engine_.Text();
  const int32_t wide = log_.WideForText();
  if (Rotated()) {
    if (TSClass_TextParams* p = t.TextParams()) p->SetWordBreakBy(std::max(Bottom - Top, 1));
  }
  if (Unlimited) {
    int32_t w = 0, h = 0;
    engine_.MeasureWrapped(MeasuringDC(), world_, Text, wide, w, h);
    Bottom = Top + h;
  }
  t.RectangleTextOutFontAlign(dc_, dataGroup_, world_, opt_, true, TRect{dataLeft_, Top, dataLeft_ + wide, Bottom}, Text,
                              render_);
}

void TLogTextPainter::DepthText(double Depth, int32_t Y, bool AlignBottom) {
  TSClass_DrawText& t = engine_.Text();
  t.AlignedTextOut(dc_, depthGroup_, world_, opt_, AlignBottom ? kLogTextBottomRight : kLogTextTopRight, false,
                   L_ - 50, Y, log_.LogDepthText(Depth), false, render_);
}

void TLogTextPainter::Tick(IGrfExpGroup* Group, int32_t X1, int32_t X2, int32_t X3, int32_t X4, int32_t FromY,
                           int32_t ToY) {
  const TSClass_Line* line = options_.TextTicks();
  if (!line) return;
  if (FromY == ToY)
    line->DrawWorldAnstrich(dc_, Group, world_, layer_, 2, X1, FromY, X4, ToY, 0, 0, 0, 0);
  else
    line->DrawWorldAnstrich(dc_, Group, world_, layer_, 4, X1, FromY, X2, FromY, X3, ToY, X4, ToY);
}

void TLogTextPainter::DataTick(int32_t FromY, int32_t ToY) {
  Tick(dataGroup_, R_ + 10, R_ + 45, R_ + 55, R_ + 65, FromY, ToY);
}

void TLogTextPainter::DepthTick(int32_t FromY, int32_t ToY) {
  Tick(depthGroup_, L_ - 10, L_ - 30, L_ - 40, L_ - 50, FromY, ToY);
}

void TLogTextPainter::Frame() {
  const int32_t wide = log_.WideForText();
  int32_t left = dataLeft_;
  if (font_ && font_->TextAlignCenter())
    left += (wide - log_.RealMLineTextXWide) / 2;
  else if (font_ && font_->TextAlignRight())
    left += wide - log_.RealMLineTextXWide;
  const TRect r{left - 4, log_.AlignedTextBlockTop - 4, left - 4 + log_.RealMLineTextXWide + 8,
                log_.AlignedTextBlockTop - 4 + log_.ScreenTextBlockHigh + 8};
  TSClass_SignOutLine* outline = table_.SignOutLine();
  if (!outline) return;
  switch (table_.TableType()) {
    case TLogTableType::dlogtt_rectangle:
    case TLogTableType::dlogtt_roundrectangle: {
      auto rect = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
      rect->SetDefaults();
      rect->Rounded = table_.TableType() == TLogTableType::dlogtt_roundrectangle;
      rect->SimpleRectangleOut(&log_, layer_, dc_, dataGroup_, world_, outline, opt_, r, render_);
      rect->ParentStavix = nullptr;
      break;
    }
    case TLogTableType::dlogtt_circle: {
      const double w = r.Right - r.Left, h = r.Bottom - r.Top;
      const int32_t radius = RoundHalfEven(std::sqrt(w * w + h * h) / 2);
      outline->DrawCircle(dc_, dataGroup_, world_, layer_, (r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0, radius,
                          false);
      break;
    }
    default:
      break;
  }
}

void TLogTextPainter::RowLine(int32_t Y) {
  if (const TSClass_Line* line = table_.Boundaries())
    line->DrawWorld(dc_, dataGroup_, world_, layer_, X_ + 20, Y, X_ + W_ - 20, Y);
}

void TLogTextPainter::RowTicks(int32_t DepthY, int32_t RowY) {
  const TSClass_Line* line = table_.Ticks();
  if (!line) return;
  line->DrawWorldAnstrich(dc_, dataGroup_, world_, layer_, 3, X_, DepthY, X_ + 10, DepthY, X_ + 20, RowY, 0, 0);
  line->DrawWorldAnstrich(dc_, dataGroup_, world_, layer_, 3, X_ + W_, DepthY, X_ + W_ - 10, DepthY, X_ + W_ - 20,
                          RowY, 0, 0);
}

void TLogTextPainter::Sides(int32_t Y1, int32_t Y2) {
  const TSClass_Line* line = table_.Sides();
  if (!line) return;
  line->DrawWorld(dc_, dataGroup_, world_, layer_, X_, Y1, X_, Y2);
  line->DrawWorld(dc_, dataGroup_, world_, layer_, X_ + W_, Y1, X_ + W_, Y2);
}

void TLogTextPainter::NextRow(int32_t LayerTop) {
  if (!anyRow_) {
    RowLine(LayerTop);
    RowTicks(LayerTop, LayerTop);
    return;
  }
  CloseTable();
}

void TLogTextPainter::CloseTable() {
  RowLine(prevBlockEnd_);
  RowTicks(prevBottom_, prevBlockEnd_);
  Sides(prevTop_, prevBottom_);
}

}  // namespace

void TSClass_DrawLog::DrawLayerTexts(gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd, double PageBegin,
                                     int32_t PageNr, TSL_DrawOptions& Opt, const TWO_System& World,
                                     const TSL_RenderSettings& Render) {
  if (!FLayerPics) return;
  TLogTextPainter(*this, DC, Group, PageEnd, PageBegin, PageNr, Opt, World, Render).Draw();
}

}  // namespace stavix
