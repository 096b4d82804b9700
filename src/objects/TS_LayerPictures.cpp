#include "objects/TS_LayerPictures.h"

#include <algorithm>
#include <cmath>

namespace stavix {

void ClearLayerSign(TLayerSign& sign) { sign = TLayerSign(); }

void ClearConsistencyRefs(TConsistencyRefs& refs) { refs = TConsistencyRefs(); }

uint32_t LayerSignMainColor(const TLayerSign& sign) {
  for (int i = 0; i < sign.MainSignsC; ++i)
    if (sign.MainSigns[size_t(i)].Quantity != 0) return sign.MainSigns[0].BackColor;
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

void TSVO_ComponentPicsWeight::Add(TSVO_ComponentPic pic) {
  // Highest share first, components without share (-1) last.
  auto before = [&](const TSVO_ComponentPic& listed) {
    if (pic.Anteil == -1) return false;
    return listed.Anteil == -1 || pic.Anteil > listed.Anteil;
  };
  auto at = std::find_if(items_.begin(), items_.end(), before);
  items_.insert(at, std::move(pic));
}

int TSVO_ComponentPicsWeight::EntferneAnteile(int32_t minimum) {
  std::erase_if(items_, [&](const TSVO_ComponentPic& c) { return c.Anteil != -1 && c.Anteil < minimum; });
  return Count();
}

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
  for (auto& c : items_) c.Anteil = int32_t(std::nearbyint(share(c) * 100.0 / sum));
}

// ---------------------------------------------------------------- pictures

TSVO_ComponentPicsWeight& TSVO_LayerPic::SubPicsNeeded() {
  if (!SubPics) SubPics = std::make_unique<TSVO_ComponentPicsWeight>();
  return *SubPics;
}

void TSVO_LayerPics::AssignProperties(const TSVO_LayerPics& source) {
  static_cast<TSVO_PicSettings&>(*this) = source;
  BreakProz = source.BreakProz;
  MaxInterCount = source.MaxInterCount;
  MinInterPercent = source.MinInterPercent;
}

TSVO_LayerPic& TSVO_LayerPics::Add(std::unique_ptr<TSVO_LayerPic> pic) {
  items_.push_back(std::move(pic));
  return *items_.back();
}

void TSVO_LayerPics::SortUp() {
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return a->LG < b->LG; });
}

void TSVO_LayerPics::AdjustHG() {
  double top = 0;
  for (auto& p : items_) {
    p->HG = top;
    top = p->LG;
  }
}

void TSVO_SpecialPics::Add(TSVO_SpecialPic pic) {
  auto at = std::upper_bound(items_.begin(), items_.end(), pic.LG,
                             [](double lg, const TSVO_SpecialPic& listed) { return lg < listed.LG; });
  items_.insert(at, std::move(pic));
}

// ---------------------------------------------------------------- services

TLayerSignServices& LayerSignServices() {
  static TLayerSignServices services;
  return services;
}

}  // namespace stavix
