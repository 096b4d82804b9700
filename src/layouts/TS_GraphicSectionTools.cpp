/*
 * Collects layer rectangles picked in log columns and turns them into a polygon outline and a fill
 * sign, and separately picks a standard page size for a drawing. Items are kept in order of their
 * left edges, and the outline and the fill both rely on this: front and back of the list are taken
 * as the two ends of the connection. The outline and the fill need at least two items and leave
 * their targets untouched with fewer.
 */
#include "layouts/TS_GraphicSectionTools.h"

#include <algorithm>
#include <exception>

#include "graphics/Q3_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_PaperSizes.h"
#include "graphics/TS_PolyPoints.h"

namespace stavix {

int32_t ChooseStandardPageFormat(int32_t L, int32_t H, bool& Landscape) {
  Landscape = false;
  const auto& formats = StandardPageFormats();
  for (int32_t i = 0; i < int32_t(formats.size()); ++i) {
    // Both comparisons are strict, so a drawing exactly as wide or as high as a format goes on to
    // the next one. Portrait is tried before landscape within one format.
    const TStandardPageFormat& f = formats[size_t(i)];
    if (L < f.Width && H < f.Height) return i;
    if (L < f.Height && H < f.Width) {
      Landscape = true;
      return i;
    }
  }
  return 7;
}

void TSO_SectionTool::AddItem(const TSO_SectionToolItem& Item) {
  // upper_bound places an item behind those with the same left edge, so equal edges keep the order
  // in which they were added.
  const auto at = std::upper_bound(SectionToolItems.begin(), SectionToolItems.end(), Item,
                                   [](const TSO_SectionToolItem& a, const TSO_SectionToolItem& b) {
                                     return a.RightInfo.RightRect.Left < b.RightInfo.RightRect.Left;
                                   });
  SectionToolItems.insert(at, Item);
}

void TSO_SectionTool::Reset() {
  SectionToolItems.clear();
  ToolStarted = false;
}

bool TSO_SectionTool::CheckAutoConnect2() const { return kAutoConnectTwoLayers && SectionToolItems.size() == 2; }

// Walks the tops left to right and the bottoms back, ending on the starting point in every mode.
// Mode 1 with A (left 0, top 10, right 20, bottom 50) and B (60, 15, 80, 40) gives (20,10),
// (60,15), (60,40), (20,50), (20,10).
void TSO_SectionTool::FillPolyPoints(const IGraphicElementPage* GraphicPage, TSClass_PolyPoints& PolyPoints,
                                     int32_t Mode) const {
  const size_t n = SectionToolItems.size();
  if (n < 2) return;
  const auto add = [&](int32_t x, int32_t y) {
    PolyPoints.AddPoint(x, y, GraphicPage ? GraphicPage->GetWX(x) : 0.0, GraphicPage ? GraphicPage->GetWY(y) : 0.0,
                        false);
  };
  struct Edges {
    int32_t L, R, T, B, M;
  };
  const auto edges = [this](size_t i) {
    const TRect& r = SectionToolItems[i].RightInfo.RightRect;
    return Edges{r.Left, r.Right, r.Top, r.Bottom, r.Left + (r.Right - r.Left) / 2};
  };
  // Along the tops from the first to the last item.
  for (size_t i = 0; i < n; ++i) {
    const Edges e = edges(i);
    const bool first = i == 0, last = i + 1 == n;
    switch (Mode) {
      case 1:
        if (first) add(e.R, e.T);
        else if (last) { add(e.L, e.T); add(e.L, e.B); }
        else { add(e.L, e.T); add(e.R, e.T); }
        break;
      case 2:
        add(e.M, e.T);
        if (last) add(e.M, e.B);
        break;
      case 3:
        if (first) add(e.L, e.T);
        else if (last) { add(e.R, e.T); add(e.R, e.B); }
        else add(e.M, e.T);
        break;
      default:
        add(e.L, e.T);
        add(e.R, e.T);
        if (last) { add(e.R, e.B); add(e.L, e.B); }
        break;
    }
  }
  // Along the bottoms from the second-last back to the first.
  for (size_t k = n - 1; k-- > 0;) {
    const Edges e = edges(k);
    const bool first = k == 0;
    switch (Mode) {
      case 1:
        add(e.R, e.B);
        if (first) add(e.R, e.T);
        else add(e.L, e.B);
        break;
      case 2:
        add(e.M, e.B);
        if (first) add(e.M, e.T);
        break;
      case 3:
        if (first) { add(e.L, e.B); add(e.L, e.T); }
        else add(e.M, e.B);
        break;
      default:
        add(e.R, e.B);
        add(e.L, e.B);
        if (first) add(e.L, e.T);
        break;
    }
  }
}

bool TSO_SectionTool::PrepareConnection(TSClass_GraphicSign& ResSign) {
  // Cleared first so that an early return or an exception leaves no answer from an earlier call.
  AutoFillOK = false;
  if (SectionToolItems.size() <= 1) return false;
  try {
    const TSO_SectionToolItem& first = SectionToolItems.front();
    const TSO_SectionToolItem& last = SectionToolItems.back();
    TDrawSign firstSign, lastSign;
    Q3_TC::InitDrawSign(firstSign);
    Q3_TC::InitDrawSign(lastSign);
    Q3_TC::LayerSignToDrawSign(first.LayerSign, 0, firstSign);
    Q3_TC::LayerSignToDrawSign(last.LayerSign, 0, lastSign);
    TSClass_MergedSign* defs = ResSign.SignDefs();
    if (!defs || !ResSign.Colors()) return false;
    defs->SetSignTab(first.SignTab);
    defs->SetSignType(FTSL_Vector);
    // The whole sign comes from the first item; the merge below only replaces its main signs.
    ResSign.BuildFromDrawSign(firstSign);
    if (SameText(first.SignTab, last.SignTab)) {
      if (Q3_TC::SameDrawSign(firstSign, lastSign)) {
        AutoFillOK = kFillSameSigns;
      } else if (firstSign.MainSignC == 1 && lastSign.MainSignC == 1) {
        // MainSign[0] of the draw sign is zero-based, while the slots of the merged sign count
        // from 1.
        defs->MainSign(1)->SetIndex(uint16_t(firstSign.MainSign[0].Sign));
        defs->MainSign(1)->SetIntensity(3);
        defs->MainSign(2)->SetIndex(uint16_t(lastSign.MainSign[0].Sign));
        defs->MainSign(2)->SetIntensity(3);
        for (int i = 3; i <= 4; ++i) {
          defs->MainSign(i)->SetIndex(0);
          defs->MainSign(i)->SetIntensity(0);
        }
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace stavix
