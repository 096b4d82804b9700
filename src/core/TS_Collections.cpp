/*
 * Computes free numbers, a delimited text and order statistics over plain value lists. Except for
 * the text, each method first sorts the stored values in place, so positions read earlier may no
 * longer hold. The median and the percentile give 0 for an empty list.
 */
#include "core/TS_Collections.h"

namespace stavix {

int32_t TStavixIntegerCollection::GetFirstFreeValue() {
  std::sort(values_.begin(), values_.end());
  int64_t a = 0;
  for (int32_t v : values_) {
    if (v > a + 1) break;
    a = v;
  }
  return int32_t(a + 1);
}

int32_t TStavixIntegerCollection::GetNextFreeValue() {
  std::sort(values_.begin(), values_.end());
  return values_.empty() ? 1 : values_.back() + 1;
}

String TStavixIntegerCollection::GetAsString(char16_t delimiter) const {
  String s;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (i) s.push_back(delimiter);
    s += IntToStr(values_[i]);
  }
  return s;
}

double TStavixRealCollection::Median() {
  std::sort(values_.begin(), values_.end());
  size_t n = values_.size();
  if (n == 0) return 0;
  if (n % 2) return values_[n / 2];
  return (values_[n / 2 - 1] + values_[n / 2]) / 2;
}

double TStavixRealCollection::Percentile(double percent) {
  std::sort(values_.begin(), values_.end());
  if (percent < 0 || percent > 100) return 0;
  const double n = double(values_.size());
  double p = n * percent / 100;
  if (p == std::floor(p)) {
    int64_t k = int64_t(p);
    // Four values at 50 percent give p = 2, so the second and third are averaged, the same result
    // Median gives for them.
    if (k >= 1 && k < int64_t(values_.size())) return (values_[size_t(k - 1)] + values_[size_t(k)]) / 2;
    return 0;
  }
  int64_t pos = int64_t(std::nearbyint(p)) - 1;
  if (pos >= 0 && pos < int64_t(values_.size())) return values_[size_t(pos)];
  return 0;
}

}  // namespace stavix
