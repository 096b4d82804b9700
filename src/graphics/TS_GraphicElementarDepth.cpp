// The depth calculation of the element base: the master of a group breaks
// the output into pages (at fixed depth intervals, at depths, or between
// pictures) and the other members lay out their pictures on the master's
// pages; with it the page and placement arithmetic of depth columns.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_ScaleParams.h"

namespace stavix {

namespace {

// Pages a calculation may make before it gives up (code 4).
constexpr int32_t kDepthMaxPages = 1000;

// The calculation codes of the base.
constexpr uint8_t kDepthErrMasterNotCalculated = 1;
// Set when the scale check of picture mode fails, and when the output scale is zero, negative,
// infinite or not a number.
constexpr uint8_t kDepthErrScale = 2;
// Set when CalculatePlace refuses a picture; the layout stops there, and CalcOK stays false.
constexpr uint8_t kDepthErrPlace = 3;
constexpr uint8_t kDepthErrPages = TSClass_GraphicElementar::kCalcErrorPageLimit;
// The group names no master, the master has no basic data, or it names this element although
// IsMaster is false here.
constexpr uint8_t kDepthErrNoMaster = 7;

// Limits a 64-bit sum to the 32-bit range, so far-off positions stop at the edge instead of
// wrapping to the other sign.
int32_t DepthClampInt32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// base + Round(depth / OutScale), saturated.
int32_t DepthPageY(int32_t base, double depth, double outScale) {
  // The sum is made in 64 bits before it is clamped. With base 300, depth 50 and scale 0.1 the
  // result is 300 + 500 = 800. The scale must not be zero; CalculateMaster checks that before its
  // first call.
  return DepthClampInt32(int64_t(base) + int64_t(RoundHalfEven(depth / outScale)));
}

// User breaks are the break mode only with a positive interval.
bool DepthUserBreaks(const TSClass_ScaleParams& sp) { return sp.UserBreak() && sp.UserBreakBy() > 0; }

// Trunc of a real, limited to the unsigned 32-bit range (NaN gives 0).
uint32_t DepthTruncU32(double v) {
  // Written as a negated test because NaN fails each comparison: v <= 0 would let it through to
  // the cast, which has no defined result for it.
  if (!(v > 0)) return 0;
  // Converting a real beyond the target range is undefined, so the limit has to be applied before
  // the cast.
  if (v >= 4294967295.0) return 4294967295u;
  return uint32_t(v);
}

// Puts the inner offset back when the master calculation ends, also on exceptions.
class DepthBasePYRestore {
 public:
  // Takes the offset as it is now, so the object has to be created before the first SetBasePY of
  // the calculation.
  explicit DepthBasePYRestore(TSClass_GraphicBasic& basic) : basic_(basic), value_(basic.BasePY()) {}
  ~DepthBasePYRestore() { basic_.SetBasePY(value_); }
  DepthBasePYRestore(const DepthBasePYRestore&) = delete;
  DepthBasePYRestore& operator=(const DepthBasePYRestore&) = delete;
  // The offset before the calculation changed it; each page after the first goes back to it.
  int32_t Value() const { return value_; }

 private:
  TSClass_GraphicBasic& basic_;
  int32_t value_;
};

}  // namespace

// ----------------------------------------------------------------------------- page access

int32_t TGraphicPageElementAccess::PageSizeX() const {
  const TSClass_PageParams* p = page_.PageParams();
  return p ? p->PageSizeX() : 2100;
}

// Falls back to the same height as GetGraphPageFY, so a page without parameters and an element
// without a page calculate alike.
int32_t TGraphicPageElementAccess::PageSizeY() const {
  const TSClass_PageParams* p = page_.PageParams();
  return p ? p->PageSizeY() : 2970;
}

// ----------------------------------------------------------------------------- group and document values

TSClass_ScaleParams* TSClass_GraphicElementar::GetGroupScaleProperties() const {
  // Null for an element outside a group. DoCalculation then returns at once, and the page and
  // layer queries answer 0 or false.
  const IGraphicElementGroup* g = GetGroup();
  return g ? g->GroupScaleParams() : nullptr;
}

TSClass_GraphicElementar* TSClass_GraphicElementar::GetMasterElementFromGroup() const {
  const IGraphicElementGroup* g = GetGroup();
  return g ? g->GroupMasterElement() : nullptr;
}

// The page list belongs to the group and is shared: the master fills it in CalculateMaster, and
// the other members reach it through the master's GetPageBeg and GetPageEnd.
TFlexPages* TSClass_GraphicElementar::GetFlexPagesFromGroup() const {
  IGraphicElementGroup* g = GetGroup();
  return g ? g->GroupFlexPages() : nullptr;
}

int32_t TSClass_GraphicElementar::GetGroupMaxBasePY() const {
  const IGraphicElementGroup* g = GetGroup();
  return g ? g->GroupMaxBasePY() : 0;
}

// Without a page the element counts as standing on page 1 of 1, which also selects the first-page
// rules in CalculateLayerY.
int32_t TSClass_GraphicElementar::GetGraphActPage() const {
  const IGraphicElementPage* p = GetGraphicPage();
  return p ? p->ActiveGraphPage() : 1;
}

int32_t TSClass_GraphicElementar::GetGraphMaxPage() const {
  const IGraphicElementPage* p = GetGraphicPage();
  return p ? p->PageCount() : 1;
}

int32_t TSClass_GraphicElementar::GetGraphPageFX() const {
  const IGraphicElementPage* p = GetGraphicPage();
  return p ? p->PageSizeX() : 2100;
}

int32_t TSClass_GraphicElementar::GetGraphPageFY() const {
  const IGraphicElementPage* p = GetGraphicPage();
  return p ? p->PageSizeY() : 2970;
}

// Without scale parameters the factor is the neutral 1, so a product with it leaves the value as
// it was.
double TSClass_GraphicElementar::GetOutScaleFromFrame() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  return sp ? sp->GraphicOutScale() : 1.0;
}

double TSClass_GraphicElementar::GetAngleFactorFromFrame() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  return sp ? sp->AngleFactor : 1.0;
}

double TSClass_GraphicElementar::GetDepthFactorFromFrame() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  return sp ? sp->ScaleFactor() : 1.0;
}

bool TSClass_GraphicElementar::UseAngleInGraphic() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  return sp && sp->UseAngleInGraphic();
}

bool TSClass_GraphicElementar::UseDepthFactorInGraphic() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  return sp && sp->UseFactor();
}

// ----------------------------------------------------------------------------- calculation

void TSClass_GraphicElementar::CorrectBasePY(const TWO_System& World) {
  // Moves the top edge of the frame while the start of the pictures and the bottom edge stay. With
  // position 500, offset 100 and height 1000, a new offset of 150 gives position 450 and height
  // 1050: the start remains at 600 and the bottom at 1500.
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const int32_t oldBase = b->BasePY();
  const int32_t newBase = CalculateBasePY(World);
  if (newBase != oldBase) {
    // a stored base of any value: the moved position and height saturate
    // instead of overflowing
    const auto saturated = [](int64_t v) {
      return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    b->SetYPos(saturated(int64_t(b->YPos()) + oldBase - newBase));
    b->SetYWide(saturated(int64_t(b->YWide()) + newBase - oldBase));
    b->SetBasePY(newBase);
  }
  // Set even when the offset did not change, because the height may have been altered since the
  // last calculation.
  InnerBottom = b->YWide();
}

void TSClass_GraphicElementar::CorrectBasePX(const TWO_System& World) {
  // The same exchange across the page: XPos + BasePX and the right edge XPos + XWide keep their
  // places, and only the left edge moves.
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const int32_t oldBase = b->BasePX();
  const int32_t newBase = CalculateBasePX(World);
  if (newBase != oldBase) {
    b->SetXPos(b->XPos() + oldBase - newBase);
    b->SetXWide(b->XWide() + newBase - oldBase);
    b->SetBasePX(newBase);
  }
  InnerRight = b->XWide();
}

void TSClass_GraphicElementar::DoCalculation(gfx::DeviceContext* CalcDC, bool NullBased) {
  // The result counts as invalid until a calculation has run to its end. An element without
  // pictures leaves here with CalcOK false and CalcError 0, so a missing result is not always an
  // error.
  CalcOK = false;
  CalcError = 0;
  TSClass_GraphicBasic* b = Basic();
  if (!GetGroupScaleProperties() || !b) return;
  if (HasPict()) {
    const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
    // Calls ReleaseCalculation on each way out of this block, also when PrepareCalculation reports
    // a code or a step throws. It runs before the plain-frame step below.
    struct Release {
      TSClass_GraphicElementar& e;
      ~Release() { e.ReleaseCalculation(); }
    } release{*this};
    CalcError = PrepareCalculation(World);
    if (CalcError == 0) {
      // The offset has to be settled first, since both layouts start their text at YPos + BasePY.
      CorrectBasePY(World);
      if (IsMaster) {
        CalculateMaster(CalcDC, World);
        // CalculateMaster has put its temporary offset back on return, so this second correction
        // compares against the stored offset and not the enlarged one of the first page.
        CorrectBasePY(World);
      } else {
        // Members read the master's pages, so the master has to be calculated before them;
        // otherwise they end with the code for an uncalculated master.
        TSClass_GraphicElementar* m = GetMasterElementFromGroup();
        const TSClass_GraphicBasic* mb = m ? m->Basic() : nullptr;
        if (!m || !mb || m == this) {
          CalcError = kDepthErrNoMaster;
        } else if (!m->CalcOK) {
          CalcError = kDepthErrMasterNotCalculated;
        } else {
          // Gives this element the same height below its offset as the master has. A master of
          // height 1000 with offset 100 leaves 900; with an own offset of 150 the height becomes
          // 1050.
          b->SetYWide(mb->YWide() - mb->BasePY() + b->BasePY());
          CalculateNoMaster(CalcDC, World, *m, NullBased);
        }
      }
    }
  }
  if (!CalcOK) {
    // A plain frame: the inner offset becomes part of the position.
    b->SetYPos(b->YPos() + b->BasePY());
    // The bottom edge stays: position 450, offset 150 and height 1050 become position 600 and
    // height 900, both ending at 1500.
    b->SetYWide(b->YWide() - b->BasePY());
    // With the offset at zero, running this step again adds nothing, so the frame does not creep
    // down the page.
    b->SetBasePY(0);
    InnerBottom = b->YWide();
  }
}

// Rounds a scale up to a multiple of a step that grows with its size: 7 gives 10, 130 gives 150
// and 1234 gives 1500. A number already on the step is kept.
uint32_t TSClass_GraphicElementar::NiceScaleNumber(uint32_t c) {
  uint32_t step;
  if (c < 20) step = 5;
  else if (c < 100) step = 10;
  else if (c < 200) step = 25;
  else if (c < 500) step = 50;
  else if (c < 1000) step = 100;
  else if (c <= 9999) step = 500;
  else step = 1000;
  // Adding the step in 64 bits keeps a scale close to the 32-bit limit from wrapping to a small
  // one.
  const uint64_t n = (uint64_t(c) + step - 1) / step * step;
  // Caps the result at the largest multiple of the step that 32 bits can hold, so it is still a
  // round number.
  return uint32_t(std::min<uint64_t>(n, uint64_t(4294967295u) / step * step));
}

// Chooses the scale and answers whether the thickness then fits the frame height. The chosen scale
// is written to the group's parameters even when the answer is false. Without page fitting or
// automatic scaling it just tests the present scale.
bool TSClass_GraphicElementar::CheckAutoScaling() {
  TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = Basic();
  if (!sp || !b) return false;
  double SumM = 0, Maecht = 0;
  GetSumAndMae(SumM, Maecht);
  const int32_t H = b->YWide();
  uint32_t n = sp->Scale();
  // Candidates and scales are compared as 32-bit values (a 16-bit scale
  // would wrap above 65535).
  if (sp->FitToPage()) {
    // Page fitting may raise or lower the scale. A sum of 100 in a height of 1150 gives 100 / 1000
    // * 10000 + 1 = 1001, rounded up to 1500. A height of 150 or less keeps the present scale.
    if (H - 150 > 0) n = NiceScaleNumber(DepthTruncU32(SumM / double(H - 150) * 10000.0) + 1);
  } else if (sp->AutoScale() && H > 0) {
    // Automatic scaling can only raise the scale. A thickness of 200 in a height of 1000 needs
    // 2001: a present scale of 1000 becomes 2500, one of 5000 stays.
    uint32_t c = DepthTruncU32(Maecht / double(H) * 10000.0) + 1;
    c = std::max(c, DepthTruncU32(SumM / 3.0) + 1);
    if (c > n) n = NiceScaleNumber(c);
  }
  sp->SetScale(n);
  // Compared as reals, so a large thickness at a small scale does not have to fit an integer
  // first.
  return double(H) >= double(RoundHalfEven(Maecht / (double(n) / 10000.0)));
}

// Fills the group's page list in one of three ways: fixed intervals that need no placing, pages
// that break at depths and may cut a picture in two, or pages that break between whole pictures.
// Success shows in CalcOK, failure in CalcError; pages already made remain in the list after a
// failure.
void TSClass_GraphicElementar::CalculateMaster(gfx::DeviceContext* CalcDC, const TWO_System& World) {
  TSClass_ScaleParams* sp = GetGroupScaleProperties();
  TFlexPages* fp = GetFlexPagesFromGroup();
  TSClass_GraphicBasic* b = Basic();
  if (!sp || !fp || !b) return;
  fp->Clear();

  if (DepthUserBreaks(*sp)) {
    const double R = sp->AutoRange() ? GetMaxTiefe() : sp->RangeFinalTo() - sp->RangeFinalFrom();
    const double q = R / sp->UserBreakBy();
    // Rounds up by hand: a range of 250 at an interval of 100 gives 2.5 and so 3 pages, a range of
    // 200 exactly 2.
    double pages = std::trunc(q);
    if (pages < q) pages += 1;
    // An empty range still has its one page.
    fp->PageCount = int32_t(std::clamp(pages, 1.0, double(std::numeric_limits<int32_t>::max())));
    if (fp->PageCount <= kDepthMaxPages) {
      // No page ranges are stored in this mode; GetPageBeg and GetPageEnd work them out from the
      // interval.
      InnerBottom = b->YWide();
      CalcOK = true;
    } else {
      CalcError = kDepthErrPages;
    }
    return;
  }

  // CheckAutoScaling may change the scale, so it has to run before the output scale is read below.
  // Depth mode skips it, because there a picture may go on to the next page.
  if (!sp->AutoBreak() && !CheckAutoScaling()) {
    CalcError = kDepthErrScale;
    return;
  }
  const double OutScale = sp->GraphicOutScale();
  // The positions divide by this scale and the page range multiplies by it; the negated test also
  // stops NaN.
  if (!(OutScale > 0) || !std::isfinite(OutScale)) {
    CalcError = kDepthErrScale;
    return;
  }

  // Has to stand before the offset is enlarged, or the enlarged value would be the one put back.
  DepthBasePYRestore restore(*b);
  // On the first page the pictures start lower by the group's largest offset. CalculateLayerY adds
  // the same amount on page 1, so layout and drawing agree.
  if (sp->MoveNullBase()) b->SetBasePY(restore.Value() + GetGroupMaxBasePY());
  ScreenActTextBegin = World.ConWY(b->YPos() + b->BasePY());
  // The lower edge in the same converted coordinates as the text and picture positions, so they
  // can be compared directly; it stays the same on each page.
  const int32_t Bottom = World.ConWY(b->YPos() + b->YWide());
  fp->PageCount = 1;
  const int32_t count = PictCount();
  String text;
  const TPlaceRunScope placeRun(*this);

  // y of depth d on the current page starting at depth s.
  auto pageY = [&](double d, double s) { return World.ConWY(DepthPageY(b->YPos() + b->BasePY(), d - s, OutScale)); };
  // Opens a page, or sets the page-limit code and answers false, upon which the loops stop. The
  // limit is tested before counting, so PageCount does not pass it here. The text position returns
  // to the top; otherwise the new page would inherit the overflow of the last one.
  auto newPage = [&]() {
    if (fp->PageCount + 1 > kDepthMaxPages) {
      CalcError = kDepthErrPages;
      return false;
    }
    ++fp->PageCount;
    b->SetBasePY(restore.Value());
    ScreenActTextBegin = World.ConWY(b->YPos() + b->BasePY());
    return true;
  };

  if (sp->AutoBreak()) {
    // Depth mode: pages break at depths.
    fp->PageDepths.push_back(std::make_unique<TPageDepthRange>(count > 0 ? PictHG(0) : 0.0, 0.0));
    // Uses the offset of the first page, already enlarged where the null base moves. The resulting
    // depth per page, R, then serves for the later pages too.
    const double H = double(b->YWide() - b->BasePY());
    const double R = H * OutScale;
    // The smallest listed step above a twentieth of the page depth. For R = 200 the bound is 10
    // and the step 20; when no candidate is large enough, 100 remains.
    double step = 100;
    for (double candidate : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0})
      if (candidate > R / 20) {
        step = candidate;
        break;
      }
    // Ends the current range and begins the next at the same depth, so neighbouring pages leave no
    // gap and do not overlap.
    auto startPageAt = [&](double d) {
      fp->PageDepths.back()->EndDepth = d;
      if (!newPage()) return false;
      fp->PageDepths.push_back(std::make_unique<TPageDepthRange>(d, 0.0));
      return true;
    };
    // Bottom of the last picture placed; without pictures it is the start, and the single page
    // gets an empty range.
    double lastBottom = fp->PageDepths.back()->BeginDepth;
    int32_t i = 0;
    // The index moves on only when a picture is finished. After a page break the same picture
    // comes round again and is placed from the new page's start.
    while (i < count) {
      // a request abandoned at its time-out stops here
      TRequestScope::ThrowIfCancelled();
      const double s = fp->PageDepths.back()->BeginDepth;
      // A picture cut by the break goes on from the page start: one from 180 to 260 on a page
      // starting at 220 is placed as 220 to 260.
      const double top = std::max(PictHG(i), s);
      const double bottom = PictLG(i);
      const int32_t yb = pageY(bottom, s);
      if (Bottom < yb && i > 0) {
        // A page that is at least ninety per cent full breaks after the previous picture.
        const double used = PictLG(i - 1) - s;
        // With R = 200, a page starting at 0 whose previous picture ends at 185 breaks there,
        // since 185 lies between 180 and 200. On the new page the used depth is 0, so for a
        // positive R the rule does not apply twice to one picture.
        if (used >= R - R / 10 && used <= R) {
          if (!startPageAt(PictLG(i - 1))) break;
          continue;
        }
      }
      ScreenRealPictureBegin = pageY(top, s);
      ScreenActTextEnd = yb;
      if (!CalculatePlace(CalcDC, World, i, bottom - top, text)) {
        CalcError = kDepthErrPlace;
        break;
      }
      lastBottom = bottom;
      if (Bottom < ScreenActTextBegin || Bottom < ScreenActTextEnd || Bottom < yb) {
        // With s = 30, R = 200 and step 20 the new page starts at 20 * (1 + 10) = 220.
        if (Bottom < yb) {
          // The picture itself does not fit: the next page starts at a round depth.
          if (!startPageAt(step * (std::trunc(s / step) + std::trunc(R / step)))) break;
          continue;
        }
        // Only its text does not fit.
        if (!startPageAt(bottom)) break;
      }
      // Also reached when just the text ran over: the picture itself is complete, so the new page
      // begins with the next one.
      ++i;
    }
    // The last page ends with its last placed picture, not at the foot of the paper. This also
    // replaces an end set by a page that could not be opened.
    fp->PageDepths.back()->EndDepth = lastBottom;
  } else {
    // Picture mode: pages break between pictures.
    fp->PagePictures.push_back(std::make_unique<TPagePictRange>(0, 0));
    int32_t a = 0;
    while (count > 0) {
      TRequestScope::ThrowIfCancelled();
      // Depths on the page are measured from the top of its first picture.
      const double s = PictHG(fp->PagePictures.back()->BeginPic);
      ScreenRealPictureBegin = pageY(PictHG(a), s);
      ScreenActTextEnd = pageY(PictLG(a), s);
      if (!CalculatePlace(CalcDC, World, a, PictLG(a) - PictHG(a), text)) {
        CalcError = kDepthErrPlace;
        break;
      }
      if (Bottom < ScreenActTextBegin || Bottom < ScreenActTextEnd) {
        // The picture that ran over is taken off this page and tried again at the head of the
        // next, with the text position reset.
        fp->PagePictures.back()->EndPic = a - 1;
        if (!newPage()) break;
        fp->PagePictures.push_back(std::make_unique<TPagePictRange>(a, a));
        continue;
      }
      if (a >= count - 1) break;
      ++a;
    }
    // The last page's end is not known until the loop stops; without pictures it stays 0.
    fp->PagePictures.back()->EndPic = a;
  }
  CalcOK = CalcError == 0;
}

// Walks through the master's pages and places on each the parts of this element's pictures that
// fall into its depth range, so all columns break at the same depths. With user breaks the pages
// are fixed and nothing has to be placed.
void TSClass_GraphicElementar::CalculateNoMaster(gfx::DeviceContext* CalcDC, const TWO_System& World,
                                                 TSClass_GraphicElementar& MasterEl, bool NullBased) {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = Basic();
  if (!sp || !b) return;
  if (!DepthUserBreaks(*sp)) {
    const double OutScale = sp->GraphicOutScale();
    const int32_t count = PictCount();
    const int32_t pages = std::min(MasterEl.GetPageC(), kDepthMaxPages);
    String text;
    const TPlaceRunScope placeRun(*this);
    for (int32_t p = 1; p <= pages; ++p) {
      TRequestScope::ThrowIfCancelled();
      // Text starts again at the top of each page; what the previous page used must not push it
      // down.
      ScreenActTextBegin = World.ConWY(b->YPos() + b->BasePY());
      const double ps = MasterEl.GetPageBeg(p), pe = MasterEl.GetPageEnd(p);
      for (int32_t i = 0; i < count; ++i) {
        double newStart = 0, newEnd = 0;
        TRect r{};
        // Skips pictures outside this page and cuts the others to it, so one picture can be placed
        // on several pages.
        if (!CalculateLayerY(ps, pe, PictHG(i), PictLG(i), OutScale, newStart, newEnd, r)) continue;
        ScreenRealPictureBegin = World.ConWY(r.Top);
        ScreenActTextEnd = World.ConWY(r.Bottom);
        if (!CalculatePlace(CalcDC, World, i, newEnd - newStart, text)) {
          CalcError = kDepthErrPlace;
          return;
        }
        // The exact comparison of reals holds because newEnd is an unchanged copy of either the
        // picture's end or the page's end. CalculatePlace has to accept the index PictCount() with
        // thickness 0 for this call.
        if (NullBased && i == count - 1 && newEnd == PictLG(i)) {
          // The last picture ends on this page: its closing place.
          ScreenActTextEnd = World.ConWY(r.Bottom);
          if (!CalculatePlace(CalcDC, World, count, 0, text)) {
            CalcError = kDepthErrPlace;
            return;
          }
        }
      }
    }
  }
  CalcOK = true;
  InnerBottom = b->YWide();
}

// ----------------------------------------------------------------------------- layer positions

bool TSClass_GraphicElementar::CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd,
                                               double OutScale, double& NewLayerStart, double& NewLayerEnd,
                                               TRect& LayerRect) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return false;
  // Touching is not overlapping for a layer with thickness. On a page from 100 to 200, layers 50
  // to 100 and 200 to 250 are left out, while 150 to 250 is kept and cut to 150 to 200. An empty
  // page takes nothing.
  const bool overlaps = PageStart != PageEnd &&
                        ((LayerStart >= PageStart && LayerStart < PageEnd) ||
                         (LayerEnd > PageStart && LayerEnd <= PageEnd) ||
                         (LayerStart <= PageStart && LayerEnd >= PageEnd));
  if (!overlaps) return false;
  // The results are written only from here on; after an answer of false the caller's variables
  // keep their old values.
  NewLayerStart = std::max(LayerStart, PageStart);
  NewLayerEnd = std::min(LayerEnd, PageEnd);
  int32_t base = GetNullBaseLine();
  double origin = PageStart;
  // The first page measures from the start of the range instead of the page start, so a page
  // beginning deeper keeps its distance from the top.
  if (GetGraphActPage() == 1) {
    origin = sp->AutoRange() ? 0.0 : sp->RangeFrom();
    if (sp->MoveNullBase()) base = DepthClampInt32(int64_t(base) + GetGroupMaxBasePY());
  }
  // With base 300, a later page from 200 to 350, scale 0.1 and a layer from 250 to 400, the top is
  // 300 + 500 = 800 and the bottom, cut at 350, is 300 + 1500 = 1800.
  LayerRect.Top = DepthPageY(base, NewLayerStart - origin, OutScale);
  LayerRect.Bottom = DepthPageY(base, NewLayerEnd - origin, OutScale);
  return true;
}

bool TSClass_GraphicElementar::CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd,
                                               double OutScale, TRect& LayerRect) const {
  double s = 0, e = 0;
  return CalculateLayerY(PageStart, PageEnd, LayerStart, LayerEnd, OutScale, s, e, LayerRect);
}

bool TSClass_GraphicElementar::CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd,
                                               double OutScale, double& NewLayerStart, double& NewLayerEnd,
                                               int32_t& LayerTop, int32_t& LayerBottom) const {
  TRect r{};
  if (!CalculateLayerY(PageStart, PageEnd, LayerStart, LayerEnd, OutScale, NewLayerStart, NewLayerEnd, r))
    return false;
  LayerTop = r.Top;
  LayerBottom = r.Bottom;
  return true;
}

bool TSClass_GraphicElementar::CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double LayerEnd,
                                               double OutScale, int32_t& LayerTop, int32_t& LayerBottom,
                                               bool InitScreenTextPars) {
  double s = 0, e = 0;
  if (!CalculateLayerY(PageStart, PageEnd, LayerStart, LayerEnd, OutScale, s, e, LayerTop, LayerBottom)) return false;
  // On request the layer also becomes the picture range that CheckTextAlign works with.
  // ScreenActTextBegin is left alone, so the caller has to set it.
  if (InitScreenTextPars) {
    ScreenRealPictureBegin = LayerTop;
    ScreenActTextEnd = LayerBottom;
  }
  return true;
}

bool TSClass_GraphicElementar::CalculateLayerY(double PageStart, double PageEnd, double LayerStart, double OutScale,
                                               int32_t& LayerTop) const {
  // A single depth is passed as a layer without thickness. One that lies exactly on a page end is
  // accepted there, and again on the page starting at that depth.
  double s = 0, e = 0;
  int32_t bottom = 0;
  return CalculateLayerY(PageStart, PageEnd, LayerStart, LayerStart, OutScale, s, e, LayerTop, bottom);
}

int32_t TSClass_GraphicElementar::GetNullBaseLine() const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return 0;
  // Without a valid calculation the frame's top serves as base line.
  if (!CalcOK) return b->YPos();
  if (IsMaster) return b->YPos() + b->BasePY();
  const TSClass_GraphicElementar* m = GetMasterElementFromGroup();
  const TSClass_GraphicBasic* mb = m ? m->Basic() : nullptr;
  // Members take the master's line rather than their own, so equal depths stand at equal heights
  // in all columns.
  return mb ? mb->YPos() + mb->BasePY() : b->YPos();
}

// ----------------------------------------------------------------------------- pages

double TSClass_GraphicElementar::GetPageBeg(int32_t OnPage) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !CalcOKAndHasPict()) return 0;
  // Interval pages are computed by each element itself; in the other modes a member asks the
  // master. Testing for this element stops an endless call when the group names it as master.
  if (DepthUserBreaks(*sp) || !IsMaster) {
    double r = 0;
    if (DepthUserBreaks(*sp)) {
      r = GetDrawVonUserBreak(OnPage);
    } else {
      const TSClass_GraphicElementar* m = GetMasterElementFromGroup();
      r = m && m != this ? m->GetPageBeg(OnPage) : 0;
    }
    const TSClass_GraphicBasic* b = Basic();
    // On page 1 a first picture above the computed start pulls the start up to its top: with a
    // start of 0 and a picture at -2 the page begins at -2.
    if (OnPage == 1 && sp->AutoRange() && b && b->BasePY() > 0 && PictCount() > 0) r = std::min(r, PictHG(0));
    return r;
  }
  const TFlexPages* fp = GetFlexPagesFromGroup();
  if (!fp || OnPage > GetPageC()) return 0;
  // Depth mode stores depths; picture mode stores picture numbers, which are turned into the top
  // of the page's first picture here.
  return sp->AutoBreak() ? fp->BeginDepth(OnPage) : PictHG(fp->BeginPic(OnPage));
}

double TSClass_GraphicElementar::GetPageEnd(int32_t OnPage) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !CalcOKAndHasPict()) return 0;
  // Asked before the master, because with user breaks the end follows from the page number alone.
  if (DepthUserBreaks(*sp)) return GetDrawBisUserBreak(OnPage);
  if (!IsMaster) {
    const TSClass_GraphicElementar* m = GetMasterElementFromGroup();
    return m && m != this ? m->GetPageEnd(OnPage) : 0;
  }
  const TFlexPages* fp = GetFlexPagesFromGroup();
  if (!fp || OnPage > GetPageC()) return 0;
  return sp->AutoBreak() ? fp->EndDepth(OnPage) : PictLG(fp->EndPic(OnPage));
}

double TSClass_GraphicElementar::GetDrawVonUserBreakD() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp || !(sp->UserBreakBy() > 0)) return 0;
  // Puts the first page on a multiple of the interval: a range from 250 at interval 100 starts at
  // 200. Truncation goes towards zero, so -50 gives 0.
  return sp->UserBreakBy() * std::trunc(sp->RangeFrom() / sp->UserBreakBy());
}

double TSClass_GraphicElementar::GetDrawVonUserBreak(int32_t OnPage) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return 0;
  // Pages count from 1. With interval 100 and a start of 200, page 3 runs from 400 to 500, and its
  // end is the beginning of page 4.
  return sp->UserBreakBy() * (OnPage - 1) + GetDrawVonUserBreakD();
}

double TSClass_GraphicElementar::GetDrawBisUserBreak(int32_t OnPage) const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return 0;
  return sp->UserBreakBy() * OnPage + GetDrawVonUserBreakD();
}

double TSClass_GraphicElementar::GetPageMeter() const {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const TSClass_GraphicBasic* b = Basic();
  if (!sp || !b) return 0;
  if (DepthUserBreaks(*sp)) return sp->UserBreakBy();
  // Height below the offset times scale: 2000 units at 0.1 show a depth of 200.
  return double(b->YWide() - b->BasePY()) * GetOutScaleFromFrame();
}

// ----------------------------------------------------------------------------- texts

void TSClass_GraphicElementar::CheckTextAlign(uint8_t TheAlign, bool AllowHoles, int32_t ScreenNettoHigh,
                                              int32_t ScreenTextBlockHigh, int32_t& AlignedTop) {
  // Works with the begin left by the previous text, so texts have to be aligned in order from top
  // to bottom.
  int32_t T = ScreenActTextBegin;
  const int32_t P = ScreenRealPictureBegin, E = ScreenActTextEnd, N = ScreenNettoHigh, B = ScreenTextBlockHigh;
  if (AllowHoles) {
    // Moves the text down just far enough to end with the picture, at most to the picture's top.
    // With T = 100, P = 300, E = 400 and N = 150 it starts at 250.
    if (T < P && T < E - N) T = std::min(P, E - N);
  } else if (T < P) {
    T = P;
  }
  switch (TheAlign) {
    case 1:
      AlignedTop = T;
      T = std::max(E, T + N);
      break;
    case 2:
      // Centred in the room down to the picture's end, or in the text's own height when that room
      // is too small. From 300 to 600 a block of 100 starts at 400.
      if (E < T + N) {
        AlignedTop = T + (N - B) / 2;
        T = T + N;
      } else {
        AlignedTop = T + (E - T - B) / 2;
        T = E;
      }
      break;
    case 3:
      // The block hangs from the lower end: with an end at 600 a block of 100 starts at 500.
      T = std::max(E, T + N);
      AlignedTop = T - B;
      break;
    default:
      break;
  }
  // Leaves the next free position for the following text. It may lie below the picture's end, and
  // CalculateMaster compares this field with the page's lower edge to find an overflow.
  ScreenActTextBegin = T;
}

String TSClass_GraphicElementar::GetAngleTiefenText(double ATiefe, double NNHoehe, double ElevationOffset,
                                                   int32_t Decimals) const {
  // The offset is taken away before the angle factor is applied, so the factor scales just the
  // remaining depth.
  double d = ATiefe - ElevationOffset;
  if (!UseAngleInGraphic() && UseAngleTiefenText()) d = GetAngleFactorFromFrame() * d;
  // An absolute text gives the height instead of the depth: a level of 120.5 and a depth of 20
  // show as 100.5.
  const double value = UseAbsoluteTiefenText() ? NNHoehe - d : d;
  return Ext_Str::FloatToLocalStrFixed(std::clamp(Decimals, 0, 15), value);
}

}  // namespace stavix
