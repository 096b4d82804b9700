/*
 * Does the depth arithmetic for the pictures of a borehole log: ordered insertion, scaling,
 * shifting and clipping at depth 0. Sorted lists find a picture's place when it is added, through
 * a comparator given to TSVO_SortedPics or a search of their own, and do not move it when its key
 * changes later. TSVO_LayerPics appends instead, so SortUp has to run before AdjustHG, which
 * chains each top to the base before it. Lists hand scaling and shifting to their pictures, and a
 * layer picture hands them on to its components.
 */
#include "objects/TS_LayerPictures.h"

#include <algorithm>
#include <cmath>

#include "model/TS_Record.h"

namespace stavix {

void ClearLayerSign(TLayerSign& sign) { sign = TLayerSign(); }

void ClearConsistencyRefs(TConsistencyRefs& refs) { refs = TConsistencyRefs(); }

uint32_t LayerSignMainColor(const TLayerSign& sign) {
  // Only the first main sign counts: if its quantity is 0 the answer is white, even when later
  // signs have a colour.
  if (sign.MainSignsC > 0 && sign.MainSigns[0].Quantity != 0) return sign.MainSigns[0].BackColor;
  return 0xFFFFFF;
}

void SetLayerSignBackColor(TLayerSign& sign, uint32_t color) {
  if (sign.MainSignsC == 0) {
    sign.MainSigns[0] = TCodeSignRef{0, 1, color, 0, 100, 0};
    sign.MainSignsC = 1;
    return;
  }
  for (int i = 0; i < sign.MainSignsC; ++i) {
    TCodeSignRef& m = sign.MainSigns[size_t(i)];
    if (m.Index != 0 || m.BackColor != 0xFFFFFF) m.BackColor = color;
  }
}

String LayerSignLegendText(const TLayerSign& sign) {
  return sign.MainLegendSignsC > 0 ? sign.MainLegendSigns[0].LegendText : String();
}

// ---------------------------------------------------------------- components

void TSVO_ComponentPic::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
  Mitte *= angleFactor;
}

// Nothing is clipped here, so a component can end up with negative depths even where its layer
// picture is cut at 0.
void TSVO_ComponentPic::RecalcElevation(double offset) {
  HG += offset;
  LG += offset;
  Mitte += offset;
}

void TSVO_ComponentPic::BuildLegendTextFromFillSign() {
  if (FillSign.MainLegendSignsC > 0) LegendText = FillSign.MainLegendSigns[0].LegendText;
}

void TSVO_ComponentPicsWeight::Add(TSVO_ComponentPic pic) {
  // Highest share first, components without share (-1) last.
  auto before = [&](const TSVO_ComponentPic& listed) {
    if (pic.Anteil == -1) return false;
    return listed.Anteil == -1 || pic.Anteil > listed.Anteil;
  };
  // The first listed entry that must follow the new one marks the place. With 50, 30, -1 listed, a
  // new 30 passes the 50 and the equal 30 and lands before the -1; a new -1 matches nothing and
  // goes to the end.
  auto at = std::find_if(items_.begin(), items_.end(), before);
  items_.insert(at, std::move(pic));
}

int TSVO_ComponentPicsWeight::EntferneAnteile(int32_t minimum) {
  // Components without a share (-1) survive any minimum; without the first test a minimum of 0
  // would already remove them.
  std::erase_if(items_, [&](const TSVO_ComponentPic& c) { return c.Anteil != -1 && c.Anteil < minimum; });
  return Count();
}

// A negative count, or one not below the present size, changes nothing, so the list is never
// padded with blank components.
void TSVO_ComponentPicsWeight::KeepFirst(int count) {
  if (count >= 0 && size_t(count) < items_.size()) items_.resize(size_t(count));
}

void TSVO_ComponentPicsWeight::NormiereZu100() {
  if (items_.empty()) return;
  const double missing = 100.0 / double(items_.size());
  auto share = [&](const TSVO_ComponentPic& c) { return c.Anteil == -1 ? missing : double(c.Anteil); };
  double sum = 0;
  for (const auto& c : items_) sum += share(c);
  if (sum == 0) return;  // nothing to scale by
  // Each share is rounded by itself, so the total can miss 100: three components without shares
  // become 33 each, 99 together. No -1 marker is left afterwards.
  for (auto& c : items_) c.Anteil = int32_t(std::nearbyint(share(c) * 100.0 / sum));
}

void TSVO_ComponentPicsWeight::RecalcBoreholeAngle(double angleFactor) {
  for (auto& c : items_) c.RecalcBoreholeAngle(angleFactor);
}

void TSVO_ComponentPicsWeight::RecalcElevation(double offset) {
  for (auto& c : items_) c.RecalcElevation(offset);
}

// Stores the addresses of the components inside subPics. That list must outlive this view and must
// not gain, lose or move components while the view is in use, or the pointers dangle.
void TSVO_ComponentPicsOrder::AddPicsPointer(const TSVO_ComponentPicsWeight& subPics) {
  for (int i = 0; i < subPics.Count(); ++i) {
    const TSVO_ComponentPic* c = &subPics[i];
    auto at = std::upper_bound(items_.begin(), items_.end(), c,
                               [](const TSVO_ComponentPic* a, const TSVO_ComponentPic* b) { return a->Folge < b->Folge; });
    items_.insert(at, c);
  }
}

void TSVO_ComponentPics::RecalcBoreholeAngle(double angleFactor) {
  for (auto& c : items_) c.RecalcBoreholeAngle(angleFactor);
}

void TSVO_ComponentPics::RecalcElevation(double offset) {
  for (auto& c : items_) c.RecalcElevation(offset);
}

// ---------------------------------------------------------------- pictures

TSVO_LayerPic::TSVO_LayerPic() = default;
TSVO_LayerPic::TSVO_LayerPic(double hg, double lg, const TLayerSign& sign, const TConsistencyRefs& kons)
    : HG(hg), LG(lg), FillSign(sign), Konsistenz(kons) {}
TSVO_LayerPic::TSVO_LayerPic(double hg, double lg) : HG(hg), LG(lg), DrawType(TSVO_LayerDrawType::svoldt_nodraw) {}
// The special members are defined here because the header only forward-declares TSClass_Record,
// while releasing SLQParams may need the complete type.
TSVO_LayerPic::~TSVO_LayerPic() = default;
TSVO_LayerPic::TSVO_LayerPic(TSVO_LayerPic&&) noexcept = default;
TSVO_LayerPic& TSVO_LayerPic::operator=(TSVO_LayerPic&&) noexcept = default;

void TSVO_LayerPic::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
  if (SubPics) SubPics->RecalcBoreholeAngle(angleFactor);
}

void TSVO_LayerPic::RecalcElevation(double offset) {
  HG += offset;
  LG += offset;
  if (SubPics) SubPics->RecalcElevation(offset);
}

TSVO_ComponentPicsWeight& TSVO_LayerPic::SubPicsNeeded() {
  if (!SubPics) SubPics = std::make_unique<TSVO_ComponentPicsWeight>();
  return *SubPics;
}

void TSVO_LayerPics::AssignProperties(const TSVO_LayerPics& source) {
  // Assigns just the base-class part. Assigning the whole object would not compile, because the
  // pictures are held by unique_ptr.
  static_cast<TSVO_PicSettings&>(*this) = source;
  BreakProz = source.BreakProz;
  MaxInterCount = source.MaxInterCount;
  MinInterPercent = source.MinInterPercent;
}

// The pointer must not be null, as it is dereferenced at once. The returned reference survives
// later additions, since a growing vector moves the pointers and not the pictures.
TSVO_LayerPic& TSVO_LayerPics::Add(std::unique_ptr<TSVO_LayerPic> pic) {
  items_.push_back(std::move(pic));
  return *items_.back();
}

void TSVO_LayerPics::SortUp() {
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return a->LG < b->LG; });
}

// Bases 2, 5 and 9 give the ranges 0-2, 2-5 and 5-9, so gaps and overlaps vanish. With unsorted
// bases a top could lie deeper than its own base.
void TSVO_LayerPics::AdjustHG() {
  double top = 0;
  for (auto& p : items_) {
    p->HG = top;
    top = p->LG;
  }
}

void TSVO_LayerPics::RecalcBoreholeAngle(double angleFactor) {
  for (auto& p : items_) p->RecalcBoreholeAngle(angleFactor);
}

void TSVO_LayerPics::RecalcElevation(double offset) {
  if (offset == 0) return;
  size_t first = 0;
  if (offset > 0) {
    items_.insert(items_.begin(), std::make_unique<TSVO_LayerPic>(0.0, offset));
    // The filler is already given in shifted depths, so the loop starts behind it.
    first = 1;
  }
  for (size_t i = first; i < items_.size(); ++i) {
    TSVO_LayerPic& p = *items_[i];
    p.RecalcElevation(offset);
    if (p.HG >= 0) continue;
    // With offset -4 a picture 3-6 becomes -1 to 2 and is cut to 0-2, while 0-3 becomes -4 to -1
    // and is hidden. A base of exactly 0 is hidden too. The components were shifted along but are
    // not cut.
    if (p.LG > 0) {
      p.HG = 0;
    } else {
      p.DrawType = TSVO_LayerDrawType::svoldt_nodraw;
      p.HG = p.LG = 0;
    }
  }
}

// ---------------------------------------------------------------- texts

void TSVO_LayerTexts::SortUp() {
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return a.LG < b.LG; });
}

// A list without entries also counts as empty.
bool TSVO_LayerTexts::IsEmptyText() const {
  return std::all_of(items_.begin(), items_.end(), [](const TSVO_LayerText& t) { return t.TheText.empty(); });
}

// SortTiefe is left alone; the place in the list was settled by it when the text was added.
void TSVO_SubLayerText::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
  BeiTiefe *= angleFactor;
}

void TSVO_SubLayerText::RecalcElevation(double offset) {
  HG += offset;
  LG += offset;
  BeiTiefe += offset;
}

TSVO_SubLayerTexts::TSVO_SubLayerTexts()
    : TSVO_SortedPics([](const TSVO_SubLayerText& a, const TSVO_SubLayerText& b) { return a.SortTiefe < b.SortTiefe; }) {}

// ---------------------------------------------------------------- wells

namespace {

// A well range shifted above depth 0 is cut there, or not drawn at all.
void ClipWellRangeAtZero(double& hg, double& lg, TSVO_WellPicDrawType& drawElType) {
  if (hg >= 0) return;
  // Expects depths that are already shifted: -3 to 2 becomes 0-2, while -3 to 0 has no length left
  // and is hidden.
  if (lg > 0) {
    hg = 0;
  } else {
    drawElType = TSVO_WellPicDrawType::svowpdt_nodraw;
    hg = lg = 0;
  }
}

}  // namespace

void TSVO_BackFillPic::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
}

void TSVO_BackFillPic::RecalcElevation(double offset) {
  HG += offset;
  LG += offset;
  ClipWellRangeAtZero(HG, LG, DrawElType);
}

TSVO_BackFillPics::TSVO_BackFillPics()
    : TSVO_SortedPics([](const TSVO_BackFillPic& a, const TSVO_BackFillPic& b) { return a.HG < b.HG; }) {}
// Add reads the comparator as "comes before", so the reversed comparison puts the greatest Dum
// first, and equal widths still keep their order.
TSVO_BackFillPicsWide::TSVO_BackFillPicsWide()
    : TSVO_SortedPics([](const TSVO_BackFillPic& a, const TSVO_BackFillPic& b) { return a.Dum > b.Dum; }) {}

// Reversed depths are not swapped but collapse onto the top: hg 5 and lg 3 give the range 5 to 5.
TSVO_WellPic::TSVO_WellPic(uint8_t folge, double hg, double lg, int32_t dum, int32_t hgblDum, double ws,
                           const TDrawSign& fillSign, uint8_t drawType, uint8_t drawOrder, uint8_t lineType,
                           uint8_t symbolNr)
    : Folge(folge), HG(hg), LG(std::max(hg, lg)), Dum(dum), HGBLDum(hgblDum), Ws(ws), FillSign(fillSign),
      DrawType(drawType), DrawOrder(drawOrder), LineType(lineType), SymbolNr(symbolNr) {}

// Top and base are the same depth, so the mark has no length. Shifted to exactly 0 it is still
// drawn; shifted above 0 it is hidden.
TSVO_WellPic TSVO_WellPic::CreateGW(uint8_t folge, double tiefe, int32_t hgblDum) {
  return TSVO_WellPic(folge, tiefe, tiefe, 0, hgblDum, 0, TDrawSign(), 4, 7, 0, 0);
}

void TSVO_WellPic::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
}

void TSVO_WellPic::RecalcElevation(double offset) {
  HG += offset;
  LG += offset;
  ClipWellRangeAtZero(HG, LG, DrawElType);
}

TSVO_WellPics::TSVO_WellPics()
    : TSVO_SortedPics([](const TSVO_WellPic& a, const TSVO_WellPic& b) {
        return a.Folge != b.Folge ? a.Folge < b.Folge : a.HG < b.HG;
      }) {}

double TSVO_WellPics::GetRohrFolgenLen(int32_t folgeNr) const {
  // The start values are crossed extremes, so the first matching picture replaces both. Pictures
  // 0-4 and 6-10 give 10, the gap included. Without a match top stays above bottom, and the last
  // line turns that into 0.
  double top = 1.7e38, bottom = -1.7e38;
  for (const TSVO_WellPic& p : items_) {
    if (p.Folge != folgeNr) continue;
    top = std::min(top, p.HG);
    bottom = std::max(bottom, p.LG);
  }
  const double len = bottom - top;
  return len > 1.7e37 || top > bottom ? 0 : len;
}

void TSVO_WellTextPic::RecalcBoreholeAngle(double angleFactor) { Teufe *= angleFactor; }

void TSVO_WellTextPic::RecalcElevation(double offset) {
  Teufe += offset;
  if (Teufe < 0) {
    Teufe = 0;
    DrawElType = TSVO_WellPicDrawType::svowpdt_nodraw;
  }
}

TSVO_WellTextPics::TSVO_WellTextPics()
    : TSVO_SortedPics([](const TSVO_WellTextPic& a, const TSVO_WellTextPic& b) { return a.Teufe < b.Teufe; }) {}

void TSVO_WellDepthPics::RecalcBoreholeAngle(double angleFactor) {
  // Scales every value, including a -9999 marker, so it has to run before RecalcElevation sets
  // such markers.
  for (double& d : Values()) d *= angleFactor;
}

void TSVO_WellDepthPics::RecalcElevation(double offset) {
  for (double& d : Values()) {
    d += offset;
    // A value that is already -9999 stays so for any offset below 9999, because the sum is still
    // negative.
    if (d < 0) d = -9999;
  }
}

// ---------------------------------------------------------------- samples, data sequences, groundwater

void TSVO_SamplePic::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
}

void TSVO_SamplePic::RecalcElevation(double offset) {
  HG += offset;
  LG += offset;
}

TSVO_SamplePics::TSVO_SamplePics()
    : TSVO_SortedPics([](const TSVO_SamplePic& a, const TSVO_SamplePic& b) { return a.LG < b.LG; }) {}

// Restores the same values as the member initialisers in the header, so a reused list starts like
// a new one; keep the two in step.
void TSVO_DataSeqRangeInfo::Reset() {
  AutoRange = true;
  BeforeRangeDepth = BeforeRangeValue = BeforeRangeSecValue = 0;
  BeforeRangeFnd = BeforeRangeSecFnd = false;
  BeforeBegPicture = -1;
  AfterRangeDepth = 1.7e38;
  AfterRangeValue = AfterRangeSecValue = 0;
  AfterRangeFnd = AfterRangeSecFnd = false;
}

// The flag lets the caller tell a stored 0 from a missing value, as both return 0.
double TSVO_DataSeqPic::GetCalulationValue(bool& wertWasOK) const {
  wertWasOK = WertOK;
  return WertOK ? Wert : 0;
}

void TSVO_DataSeqPic::SetNewValue(double v) {
  Wert = v;
  WertOK = true;
}

void TSVO_DataSeqPic::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
}

void TSVO_DataSeqPic::RecalcElevation(double offset) {
  LG += offset;
  // With offset 2 a picture 1-3 becomes 3-5, but 0-3 becomes 0-5: a range starting at 0 keeps its
  // top and grows.
  if (HG > 0) HG += offset;
}

TSVO_DataSeqPic& TSVO_DataSeqPics::Add(TSVO_DataSeqPic pic) {
  // lower_bound places a picture before those of equal depths, unlike the upper_bound of
  // TSVO_SortedPics. The returned reference holds only until the next Add, which may move the
  // pictures.
  auto at = std::lower_bound(items_.begin(), items_.end(), pic, [](const TSVO_DataSeqPic& a, const TSVO_DataSeqPic& b) {
    return a.LG != b.LG ? a.LG < b.LG : a.HG < b.HG;
  });
  return *items_.insert(at, std::move(pic));
}

// Compares doubles exactly, so a depth reached by other arithmetic can miss: 0.1 + 0.2 does not
// find 0.3. Of several pictures with this base, the order set by Add yields the one with the
// smallest top.
const TSVO_DataSeqPic* TSVO_DataSeqPics::GetByLG(double lg) const {
  for (const TSVO_DataSeqPic& p : items_)
    if (p.LG == lg) return &p;
  return nullptr;
}

void TSVO_DataSeqPics::RecalcBoreholeAngle(double angleFactor) {
  for (auto& p : items_) p.RecalcBoreholeAngle(angleFactor);
}

void TSVO_DataSeqPics::RecalcElevation(double offset) {
  if (offset == 0) return;
  for (auto& p : items_) p.RecalcElevation(offset);
}

TSVO_GWaterPics::TSVO_GWaterPics()
    : TSVO_SortedPics([](const TSVO_GWaterPic& a, const TSVO_GWaterPic& b) { return a.LG < b.LG; }) {}

// Types 2, 11 and 12 look for a shallower reading of the series, type 3 for a deeper one, and
// types 7, 13 and 14 take the first other reading of the series whatever its type. Other types
// have no partner. For example, a type 2 reading at 4.5 finds a type 1 reading at 3.0 with the
// same SNumb.
const TSVO_GWaterPic* TSVO_GWaterPics::FindSecondGW(const TSVO_GWaterPic& forGW) const {
  const int type = forGW.GWType;
  const bool fallen = type == 2 || type == 11 || type == 12;
  const bool risen = type == 3;
  const bool any = type == 7 || type == 13 || type == 14;
  if (!fallen && !risen && !any) return nullptr;
  int own = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const TSVO_GWaterPic& c = items_[i];
    // The reading is recognised by address, so forGW must be an element of this list. A copy would
    // leave own at -1 and could be paired with its own original.
    if (&c == &forGW) {
      own = int(i);
      continue;
    }
    if (c.SNumb != forGW.SNumb) continue;
    if (any) return &c;
    // Readings run by ascending depth, so type 3 meets the nearest deeper one first, while the
    // shallower search meets the shallowest. That first hit decides: if it is neither type 1 nor 4
    // the answer is nullptr, and the neighbour is not tried.
    if ((fallen && c.LG < forGW.LG) || (risen && c.LG > forGW.LG))
      return c.GWType == 1 || c.GWType == 4 ? &c : nullptr;
  }
  // No partner in the series: the neighbour in the list, when it is a level.
  const int neighbour = own < 0 ? -1 : type == 2 ? own - 1 : type == 3 ? own + 1 : -1;
  // Only types 2 and 3 get this far with a neighbour, and its series number is not compared. The
  // bounds matter because own - 1 can be -1 and own + 1 can equal Count().
  if (neighbour >= 0 && neighbour < Count() && items_[size_t(neighbour)].GWType == 1) return &items_[size_t(neighbour)];
  return nullptr;
}

void TSVO_SpecialPic::RecalcBoreholeAngle(double angleFactor) {
  HG *= angleFactor;
  LG *= angleFactor;
}

void TSVO_SpecialPic::RecalcElevation(double offset) {
  HG += offset;
  LG += offset;
}

TSVO_SpecialPics::TSVO_SpecialPics()
    : TSVO_SortedPics([](const TSVO_SpecialPic& a, const TSVO_SpecialPic& b) { return a.LG < b.LG; }) {}

// ---------------------------------------------------------------- services

TLayerSignServices& LayerSignServices() {
  // Built on the first call and shared by the whole process. SignTypeByNumber starts unset, and
  // calling an empty std::function throws, so callers have to test it first.
  static TLayerSignServices services;
  return services;
}

}  // namespace stavix
