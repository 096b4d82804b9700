/*
 * Converts soil components into the sign records used for drawing and collects the components of
 * one layer. AddAnteil first filters out components without a sign, then looks for an entry to
 * merge with, and inserts a new one only if there is none.
 */
#include "dictionaries/SignParts.h"

namespace stavix {

void TWBO_GA::ToLegendSign(TLegendSign& legendSign) const {
  legendSign.SignIndex1 = SignNo1;
  legendSign.SignIndex2 = SignNo2;
  legendSign.BackColor = BackC;
  legendSign.SignColor = SignC;
  legendSign.LegendText = SignLong;
}

void TWBO_GA::ToSubSign(TCodeSignRef& subSign) const {
  // The share SignProz goes to Quantity; Percent takes the relative width instead.
  subSign.Index = SignNo1;
  subSign.Quantity = SignProz;
  subSign.BackColor = BackC;
  subSign.SignColor = SignC;
  subSign.Percent = RelWide;
  subSign.StartPercent = RelStart;
}

void TWBO_GAnteile::AddAnteil(const String& signCode, const String& signRepl, const String& signDExt,
                              const String& signLong, int32_t intensity, bool useCommaSeparator, uint8_t oriZahl,
                              uint8_t signProz, uint8_t relWide, uint8_t relStart, int32_t signNo1, int32_t signNo2,
                              uint32_t signC, uint32_t backC) {
  if (intensity == 0) return;
  if (intensity == 10 && signNo1 == 0 && signNo2 == 0 && signC == 0 && backC == 0xFFFFFF) return;
  // Colours, texts and widths are not compared, so on a match the listed entry keeps its own.
  for (TWBO_GA& a : anteile_)
    if (a.SignCode == signCode && a.SignNo1 == signNo1 && a.SignNo2 == signNo2) {
      if (oriZahl > a.OriZahl) {
        a.OriZahl = oriZahl;
        a.SignProz = signProz;
      }
      return;
    }
  // The new entry goes behind the last one whose quantity is at least as large: adding 5 to 8, 5,
  // 5, 2 gives index 3.
  size_t at = 0;
  for (size_t i = 0; i < anteile_.size(); ++i)
    if (anteile_[i].OriZahl >= oriZahl) at = i + 1;
  TWBO_GA a;
  a.SignCode = signCode;
  a.SignRepl = signRepl;
  a.SignDExt = signDExt;
  a.SignLong = signLong;
  a.Intensity = intensity;
  a.UseCommaSeparator = useCommaSeparator;
  a.OriZahl = oriZahl;
  a.SignProz = signProz;
  a.RelWide = relWide;
  a.RelStart = relStart;
  a.SignNo1 = signNo1;
  a.SignNo2 = signNo2;
  a.SignC = signC;
  a.BackC = backC;
  anteile_.insert(anteile_.begin() + long(at), std::move(a));
}

}  // namespace stavix
