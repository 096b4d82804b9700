/*
 * Converts fill signs between the layer form, a list of sign references with their own colours,
 * and the flat draw form, and decides when two signs count as equal. SameLayerSign ties the
 * helpers together: both layers become draw signs first, then their sub signs are merged in or
 * collected separately, as the mode asks. Counts stored in the records are clamped to the array
 * before they bound a loop. The rest classifies file extensions and picks the language of graphic
 * texts.
 */
#include "graphics/Q3_TC.h"

#include <algorithm>

#include "core/TS_String.h"

namespace stavix::Q3_TC {

namespace {

// The used entries of a fixed array whose count comes from stored data.
template <class A>
int Q3UsedCount(const A& array, int64_t count) {
  // A negative count gives 0 and one above the array size gives the size, so a damaged record
  // cannot make a loop read past the array.
  return int(std::clamp<int64_t>(count, 0, int64_t(array.size())));
}

bool Q3SameSignQ(const TSignQ& a, const TSignQ& b) { return a.Sign == b.Sign && a.Quantity == b.Quantity; }

bool Q3SameCodeSignRef(const TCodeSignRef& a, const TCodeSignRef& b) {
  return a.Index == b.Index && a.Quantity == b.Quantity && a.BackColor == b.BackColor && a.SignColor == b.SignColor;
}

bool Q3ExtIsOneOf(StringView ext, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (SameText(ext, n)) return true;
  return false;
}

}  // namespace

void InitDrawSign(TDrawSign& sign) { sign = TDrawSign{}; }

// The counts are compared as stored and only then clamped. Entries past the count are not looked
// at, so leftovers there do not make two signs differ.
bool SameDrawSign(const TDrawSign& a, const TDrawSign& b) {
  if (a.MainSignC != b.MainSignC) return false;
  const int mains = Q3UsedCount(a.MainSign, a.MainSignC);
  for (int i = 0; i < mains; ++i)
    if (!Q3SameSignQ(a.MainSign[size_t(i)], b.MainSign[size_t(i)])) return false;
  if (!Q3SameSignQ(a.SubSign, b.SubSign) || a.BackColor != b.BackColor || a.SignColor != b.SignColor ||
      a.AddSignC != b.AddSignC)
    return false;
  const int adds = Q3UsedCount(a.AddSign, a.AddSignC);
  for (int i = 0; i < adds; ++i)
    if (a.AddSign[size_t(i)] != b.AddSign[size_t(i)]) return false;
  return true;
}

void LayerSignToDrawSign(const TLayerSign& layerSign, int32_t start, TDrawSign& drawSign) {
  // Main signs are appended at the current MainSignC, so whatever the caller left in the target
  // has to go first.
  InitDrawSign(drawSign);
  const int mains = Q3UsedCount(layerSign.MainSigns, layerSign.MainSignsC);
  if (start >= 0 && start < mains) {
    bool appended = false;
    for (int i = start; i < mains; ++i) {
      const TCodeSignRef& m = layerSign.MainSigns[size_t(i)];
      // Entries with sign 0 on white are left out and the later ones close up, so positions in the
      // draw sign can differ from those in the layer.
      if (m.Index == 0 && m.BackColor == kSignWhite) continue;
      drawSign.MainSign[drawSign.MainSignC] = TSignQ{uint16_t(m.Index), m.Quantity};
      ++drawSign.MainSignC;
      if (i == start) {
        drawSign.BackColor = m.BackColor;
        drawSign.SignColor = m.SignColor;
      }
      appended = true;
    }
    // Nothing appended means the start entry itself was sign 0 on white; its colours are still
    // taken over.
    if (!appended) {
      drawSign.BackColor = layerSign.MainSigns[size_t(start)].BackColor;
      drawSign.SignColor = layerSign.MainSigns[size_t(start)].SignColor;
    }
  }
  // The array is copied in full; the clamped count below tells readers how many entries are in
  // use.
  for (size_t i = 0; i < drawSign.AddSign.size(); ++i) drawSign.AddSign[i] = uint16_t(layerSign.AddSigns[i]);
  drawSign.AddSignC = uint8_t(Q3UsedCount(layerSign.AddSigns, layerSign.AddSignsC));
}

void DrawSignToLayerSign(TLayerSign& layerSign, const TDrawSign& drawSign) {
  // Only the counts are cleared: percentages of the main signs stay as they were.
  layerSign.MainSignsC = 0;
  layerSign.SubSignsC = 0;
  layerSign.AddSignsC = 0;
  layerSign.MainLegendSignsC = 0;
  layerSign.SubLegendSignsC = 0;
  const int mains = Q3UsedCount(drawSign.MainSign, drawSign.MainSignC);
  for (int i = 0; i < mains && layerSign.MainSignsC < 4; ++i) {
    // Sign numbers of a draw sign are never negative: every main sign is taken.
    const TSignQ& s = drawSign.MainSign[size_t(i)];
    TCodeSignRef& m = layerSign.MainSigns[size_t(layerSign.MainSignsC++)];
    m.Index = s.Sign;
    m.Quantity = s.Quantity;
    // A draw sign has one colour pair, so each main sign gets the same one. Different colours per
    // sign do not survive a conversion there and back.
    m.BackColor = drawSign.BackColor;
    m.SignColor = drawSign.SignColor;
  }
  // Sign number 0 means that there is no sub sign, and SubSignsC then stays 0.
  if (drawSign.SubSign.Sign != 0) {
    TCodeSignRef& sub = layerSign.SubSigns[0];
    sub.Index = drawSign.SubSign.Sign;
    sub.Quantity = drawSign.SubSign.Quantity;
    sub.BackColor = drawSign.BackColor;
    sub.SignColor = drawSign.SignColor;
    layerSign.SubSignsC = 1;
  }
}

void AddSubSignToDrawSign(const TLayerSign& layerSign, TDrawSign& drawSign) {
  if (layerSign.SubSignsC <= 0) return;
  const TCodeSignRef& first = layerSign.SubSigns[0];
  if (first.Index == 0 || first.Quantity < 10) return;
  drawSign.SubSign.Sign = uint16_t(first.Index);
  // The layer's quantity becomes a coarse step: 12 gives 2, while 16 or 30 gives 1.
  drawSign.SubSign.Quantity = first.Quantity <= 15 ? 2 : 1;
}

int32_t CollectSubSigns(const TLayerSign& layerSign, int32_t maxPercent, TSubSignsRefs& refs) {
  refs.SubSignsC = 0;
  int32_t sum = 0;
  const int subs = Q3UsedCount(layerSign.SubSigns, layerSign.SubSignsC);
  for (int i = 0; i < subs; ++i) {
    const TCodeSignRef& s = layerSign.SubSigns[size_t(i)];
    if (s.Index == 0 || s.Quantity == 0 || s.Quantity >= 100) continue;
    // A sign that does not fit is passed over and smaller ones after it may still be taken: with a
    // limit of 30, quantities 20, 15 and 10 keep 20 and 10 and return 30.
    if (sum + s.Quantity > maxPercent) continue;
    refs.SubSigns[size_t(refs.SubSignsC++)] = s;
    sum += s.Quantity;
  }
  return sum;
}

// Order matters: the same sub signs in another sequence count as different.
bool SameSubSignRefs(const TSubSignsRefs& a, const TSubSignsRefs& b) {
  if (a.SubSignsC != b.SubSignsC) return false;
  const int n = Q3UsedCount(a.SubSigns, a.SubSignsC);
  for (int i = 0; i < n; ++i)
    if (!Q3SameCodeSignRef(a.SubSigns[size_t(i)], b.SubSigns[size_t(i)])) return false;
  return true;
}

bool SameLayerSign(const TLayerSign& a, const TLayerSign& b, int32_t maxPercent, TLayerSignType mode) {
  TDrawSign da, db;
  LayerSignToDrawSign(a, 0, da);
  LayerSignToDrawSign(b, 0, db);
  switch (mode) {
    case TLayerSignType::dlogst_merge:
      // Once merged, the sub sign takes part in SameDrawSign. In the other modes it keeps its
      // initial value on both sides and so has no influence there.
      AddSubSignToDrawSign(a, da);
      AddSubSignToDrawSign(b, db);
      return SameDrawSign(da, db);
    case TLayerSignType::dlogst_nen: {
      if (!SameDrawSign(da, db)) return false;
      TSubSignsRefs ra, rb;
      const int32_t sa = CollectSubSigns(a, maxPercent, ra);
      const int32_t sb = CollectSubSigns(b, maxPercent, rb);
      return sa == sb && SameSubSignRefs(ra, rb);
    }
    case TLayerSignType::dlogst_maincols:
      return SameDrawSign(da, db);
    case TLayerSignType::dlogst_auto:
    case TLayerSignType::dlogst_firstmainprozent:
    case TLayerSignType::dlogst_mainprozent:
      break;
  }
  return true;
}

bool SameConsistencyRefs(const TConsistencyRefs& a, const TConsistencyRefs& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].DrType != b[i].DrType || a[i].SymbolNr != b[i].SymbolNr || !SameDrawSign(a[i].FillSign, b[i].FillSign))
      return false;
  return true;
}

// The codes are compared exactly: -99 counts as missing, while -99.5 is an ordinary value.
bool IsNoValueCode(double value) {
  return value == -66 || value == -77 || value == -88 || value == -99 || value == -999;
}

bool ImageFormatFromExt(StringView ext, TStavixImageFormat& format) {
  static constexpr const char16_t* kNames[] = {u"JPEG", u"JPG", u"BMP", u"PNG", u"TIFF", u"ICO", u"PCX", u"TIF"};
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (SameText(ext, kNames[i])) {
      // The names stand in the order of the enum values after sifmt_unknown, so both lists must be
      // changed together. PNG at index 3 gives 4, which is sifmt_png.
      format = TStavixImageFormat(i + 1);
      return true;
    }
  }
  format = TStavixImageFormat::sifmt_unknown;
  return false;
}

bool IsImageFileExt(StringView ext) {
  TStavixImageFormat f;
  return ImageFormatFromExt(ext, f);
}

bool IsLayoutFileExt(StringView ext) { return Q3ExtIsOneOf(ext, {u"SLO", u"SGF", u"SLL"}); }

bool IsMetafileExt(StringView ext) { return Q3ExtIsOneOf(ext, {u"WMF", u"EMF"}); }

bool IsGraphicFileExt(StringView ext) {
  return IsMetafileExt(ext) || IsImageFileExt(ext) || IsLayoutFileExt(ext) || Q3ExtIsOneOf(ext, {u"RTF", u"SGM"});
}

TResourceLanguage ActiveLanguage() {
  const TResourceLanguage user = UserLanguage();
  return user != TResourceLanguage::sstr_automatic ? user : TResourceLanguage::sstr_english;
}

void RegisterActiveLanguage() {
  // The hook asks for the languages on each call, so a later change takes effect without
  // registering again.
  LocalizeLanguageHooks().ActiveLanguage = [] {
    const TResourceLanguage input = DataInputLanguage();
    return input != TResourceLanguage::sstr_automatic ? input : ActiveLanguage();
  };
}

}  // namespace stavix::Q3_TC
