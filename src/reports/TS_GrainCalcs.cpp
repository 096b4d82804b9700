/*
 * Derives characteristic diameters, coefficients, conductivity estimates and soil names from a
 * curve of passing percentage over grain diameter, and puts the results into texts in place of
 * macros. A calculator packs the stored curve and its settings into TCurveArgs, builds an integral
 * TWorkingCurve from them and looks values up there. Lookups answer 0 outside the curve, and the
 * calculators carry that 0 on as "no value". CalculateGrainParams fills the result texts and has
 * to run before ReplaceResultMacros; the legend and report methods keep that order themselves.
 * CalcFg, CalcKeyName and CalcDIN18196 return their answer directly and leave the result texts
 * alone.
 */
#include "reports/TS_GrainCalcs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_PolyPoints.h"
#include "measurements/MesChartParams.h"
#include "reports/TS_GrainMain.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GrainCalcs, TS_Stavix)

void AddGrainCalcsClasses() {
  // Repeated or concurrent calls register the class once; a second caller waits until the first
  // has finished.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_GrainCalcs::StaticClassInfo()); });
}

// ----------------------------------------------------------------------------- macro tables

namespace {

// The names carry the leading percent sign but no dollar signs, which ReplaceGrainMacro adds.
// GrainReportParameterGroups copies these vectors on its first call, so that call has to come
// after the statics of this file are initialised.
const std::vector<TGrainMacro> kSieveMacros{
    {u"%GRAINWetMassF", 5313},   {u"%GRAINWaterPercent", 5314}, {u"%GRAINSampleMassF", 4801},
    {u"%GRAINDryMassF", 5798},   {u"%GRAINRemainderF", 4803},   {u"%GRAINLossF", 4804},
    {u"%GRAINLargestGrainFPre", 4805}};

const std::vector<TGrainMacro> kHydrometerMacros{
    {u"%GRAINAreometerName", 5780},       {u"%GRAINAreometerVolume", 5787},
    {u"%GRAINAreometerSquare", 5789},     {u"%GRAINAreometerLengthBody", 5790},
    {u"%GRAINAreometerLengthScale", 5786}, {u"%GRAINAreometerDiffBodyScale", 5307},
    {u"%GRAINAreometerConst", 5783},      {u"%GRAINDispersion", 5797},
    {u"%GRAINDryMassA", 4813},            {u"%GRAINMuA", 5470},
    {u"%GRAINDensity", 4817}};

}  // namespace

const std::vector<TGrainMacroGroup>& GrainReportParameterGroups() {
  // Built on the first call and kept for the rest of the run, so callers may hold the reference.
  // The sieve macros appear under two captions, 5695 and 5413, because both sieving steps offer
  // the same names.
  static const std::vector<TGrainMacroGroup> groups{{3308, GrainCalculatedMacros()},
                                                     {5695, kSieveMacros},
                                                     {5413, kSieveMacros},
                                                     {5427, kHydrometerMacros},
                                                     {5674, GrainAddonMacros()}};
  return groups;
}

// ----------------------------------------------------------------------------- number forms

String ReplaceGrainMacro(const String& text, StringView macro, const String& value) {
  // "%GRAINKf_Beyer" becomes "$%GRAINKf_Beyer$". The closing dollar sign keeps the short name from
  // matching the start of "$%GRAINKf_BeyerLagerung$", so macros can be replaced in any order.
  String pattern = u"$";
  pattern.append(macro);
  pattern.push_back(u'$');
  return Ext_Str::ReplaceAllText(text, pattern, value);
}

String GrainFormatFixed(double value, int decimals) { return Ext_Str::FloatToLocalStrFixed(decimals, value); }

// Rounds to two decimals first and trims afterwards: 2.5 goes from "2.50" to "2.5", and 3 goes
// from "3.00" to "3".
String GrainFormatUpTo2(double value) {
  const char16_t sep = Ext_Str::DefaultLocaleSettings().DecimalSeparator;
  String text = Ext_Str::FloatToLocalStrFixed(2, value);
  const size_t point = text.find(sep);
  // Without a separator the zeros belong to the integer part, and trimming would turn "100" into
  // "1".
  if (point == String::npos) return text;
  while (!text.empty() && text.back() == u'0') text.pop_back();
  if (!text.empty() && text.back() == sep) text.pop_back();
  // A tiny negative value rounds to zero but can keep its sign, so the bare "-0" is normalised.
  if (text == u"-0") text = u"0";
  return text;
}

// Formats with std::to_chars, which ignores the locale, and then rebuilds the text: 0.00123 gives
// "1.230e-03" and becomes "1.230E-03", with the local separator in place of the point. A plus sign
// is dropped, so 1500 ends in "E03". Infinite values and NaN give an empty text.
String GrainFormatExp(double value) {
  if (!std::isfinite(value)) return String();
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 3);
  if (result.ec != std::errc()) return String();
  const std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  if (e == std::string::npos) return String();
  size_t pos = e + 1;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  while (text.size() - pos > 2 && text[pos] == '0') ++pos;
  const char16_t sep = Ext_Str::DefaultLocaleSettings().DecimalSeparator;
  String r;
  for (size_t i = 0; i < e; ++i) r.push_back(text[i] == '.' ? sep : char16_t(text[i]));
  r.push_back(u'E');
  if (negative) r.push_back(u'-');
  // Pads the exponent to two digits; the loop above has already cut leading zeros down to that
  // width.
  for (size_t i = text.size() - pos; i < 2; ++i) r.push_back(u'0');
  for (size_t i = pos; i < text.size(); ++i) r.push_back(char16_t(text[i]));
  return r;
}

// ----------------------------------------------------------------------------- working curve

namespace {

// Quality 6 scales by 1000000, so 0.5 mm is held as 500000 and 100 percent as 100000000.
// Coordinates must fit 32 bits, which limits them to about 2147 at this quality; at quality 8 a
// point at 100 percent no longer fits.
constexpr uint8_t kDefaultQuality = 6;
constexpr uint8_t kDefaultStorageTypeBeyer = 1;

// The curve values made integral: X = trunc(RX * f), Y = trunc(RY * f) with
// f = trunc(10^quality). Empty when f or a point cannot be represented.
class TWorkingCurve {
 public:
  TWorkingCurve(const TSClass_PolyPoints* values, uint8_t quality, int32_t splineQuality, int32_t interpol)
      : quality_(quality), splineQuality_(splineQuality), interpol_(interpol) {
    // Created before any early return, because Empty and the other methods use points_ without a
    // null check.
    points_ = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
    const double scale = std::pow(10.0, double(quality));
    // The limit lies just below 2^63, so the conversion to int64_t on the next line stays defined.
    // Quality 18 passes and 19 does not.
    if (!values || !std::isfinite(scale) || scale >= 9.2e18) return;
    f_ = double(int64_t(std::trunc(scale)));
    if (f_ <= 0) return;
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    // Points are collected here first, so a late point that does not fit cannot leave half a curve
    // behind.
    std::vector<std::pair<int32_t, int32_t>> integral;
    for (int i = 0; i < values->Count(); ++i) {
      const TSClass_PolyPoint* p = values->PointAt(i);
      if (!p) continue;
      const double x = std::trunc(p->RX() * f_), y = std::trunc(p->RY() * f_);
      // A value the integral curve cannot hold leaves the whole curve empty.
      if (!std::isfinite(x) || !std::isfinite(y) || x < lo || x > hi || y < lo || y > hi) return;
      integral.emplace_back(int32_t(x), int32_t(y));
    }
    // The scaled integers go into the first two arguments, where AddValue passes zeros and gives
    // the real numbers third and fourth. The stored order is kept, and LastDiameter and LastPass
    // take the final point as the end of the curve.
    for (const auto& [x, y] : integral) points_->AddPoint(x, y, 0, 0, false);
  }

  bool Empty() const { return points_->Count() == 0; }
  // Passing percentage at the diameter; 0 beyond the curve.
  double P(double d) {
    // A result of 0 may mean "outside the curve" or a true 0 percent; callers that care have to
    // tell the two apart themselves.
    return Empty() ? 0 : TSClass_PolyPoints::GetValueY(d, *points_, interpol_, quality_, splineQuality_);
  }
  // Diameter at the passing percentage; 0 beyond the curve.
  double D(double p) {
    return Empty() ? 0 : TSClass_PolyPoints::GetValueX(p, *points_, interpol_, quality_, splineQuality_);
  }
  // f_ is above 0 whenever the curve has points, so the division is defined.
  double LastDiameter() const { return Empty() ? 0 : points_->PointAt(points_->Count() - 1)->X() / f_; }
  double LastPass() const { return Empty() ? 0 : points_->PointAt(points_->Count() - 1)->Y() / f_; }

 private:
  StavixPtr<TSClass_PolyPoints> points_;
  double f_ = 0;
  uint8_t quality_;
  int32_t splineQuality_;
  int32_t interpol_;
};

// Values is borrowed and has to outlive this struct. A null pointer is allowed and builds an empty
// curve.
struct TCurveArgs {
  const TSClass_PolyPoints* Values;
  uint8_t Quality;
  int32_t SplineQuality;
  int32_t Interpol;
  TWorkingCurve Build() const { return TWorkingCurve(Values, Quality, SplineQuality, Interpol); }
};

// Returns d60/d10, for example 0.8/0.2 = 4, or 0 when either diameter is not available. The
// conductivity methods turn that 0 into the text "U=0".
double CalcUniformity(const TCurveArgs& a) {
  TWorkingCurve c = a.Build();
  if (c.Empty()) return 0;
  const double d10 = c.D(10), d60 = c.D(60);
  return d10 > 0 && d60 > 0 ? d60 / d10 : 0;
}

// The diameters keep their values even when C stays 0, so a curve that reaches only some
// percentages still reports those.
struct TCurvature {
  double C = 0;
  double d10 = 0, d30 = 0, d50 = 0, d60 = 0, d90 = 0;
};

TCurvature CalcCurvature(const TCurveArgs& a) {
  TCurvature r;
  TWorkingCurve c = a.Build();
  if (c.Empty()) return r;
  r.d10 = c.D(10);
  r.d30 = c.D(30);
  r.d50 = c.D(50);
  r.d90 = c.D(90);
  r.d60 = c.D(60);
  // With d10 = 0.1, d30 = 0.3 and d60 = 0.6 this gives 0.09 / 0.06 = 1.5.
  if (r.d10 > 0 && r.d30 > 0 && r.d60 > 0) r.C = r.d30 * r.d30 / (r.d10 * r.d60);
  return r;
}

double D10(const TCurveArgs& a) {
  TWorkingCurve c = a.Build();
  return c.D(10);
}

String CalcHazen(const TCurveArgs& a) {
  const double U = CalcUniformity(a);
  if (U == 0) return u"U=0";
  if (U > 5) return u"U>5";
  const double d10 = D10(a);
  if (d10 < 0.1) return u"D10<0,1";
  if (d10 > 3) return u"D10>3";
  const double c = U >= 3 ? 0.0116 : 0.0139;
  return GrainFormatExp(c * d10 * d10);
}

String CalcBeyer(const TCurveArgs& a) {
  const double U = CalcUniformity(a);
  if (U == 0) return u"U=0";
  if (U < 1) return u"U<1";
  const double d10 = D10(a);
  if (d10 < 0.06) return u"D10<0,06";
  if (d10 > 0.6) return u"D10>0,6";
  // The tests cascade, so there are no gaps between the bands: U = 2.95 fails the first and takes
  // 0.009. Above 19.9 the last factor applies without an upper limit.
  const double c = U <= 2.9 ? 0.01 : U <= 4.9 ? 0.009 : U <= 9.9 ? 0.008 : U <= 19.9 ? 0.007 : 0.006;
  return GrainFormatExp(c * d10 * d10);
}

String CalcBeyerPacking(const TCurveArgs& a, uint8_t storageType) {
  const double U = CalcUniformity(a);
  if (U == 0) return u"U=0";
  if (U > 20) return u"U>20";
  if (U < 1) return u"U<1";
  const double d10 = D10(a);
  if (d10 < 0.06) return u"D10<0,06";
  if (d10 > 0.6) return u"D10>0,6";
  // These are the constants for storage type 1 and for any value other than 0 and 2. With U = 1.6
  // and d10 = 0.1 they give (2.68 / 5 + 0.55) * 0.01 = 0.01086.
  double pa = 2.68, pb = 3.4, pe = 0.55;
  if (storageType == 0) {
    pa = 3.49, pb = 4.4, pe = 0.8;
  } else if (storageType == 2) {
    pa = 2.34, pb = 3.1, pe = 0.39;
  }
  return GrainFormatExp((pa / (U + pb) + pe) * d10 * d10);
}

double CalcSeelheim(const TCurveArgs& a) {
  TWorkingCurve c = a.Build();
  const double d50 = c.D(50);
  // D already answers 0 for an empty curve, so no separate check is needed. The 0 leaves the
  // result text blank, without a reason as in CalcHazen.
  return d50 != 0 ? 0.00357 * d50 * d50 : 0;
}

double CalcUSBR(const TCurveArgs& a) {
  TWorkingCurve c = a.Build();
  const double d10 = c.D(10), d20 = c.D(20);
  // The negated form also rejects NaN. A d20 of 0 passes but makes k 0, which again leaves the
  // text blank.
  if (!(d10 <= 0.06 && d20 <= 0.11)) return 0;
  const double k = 0.0036 * std::pow(d20, 2.3);
  return std::isfinite(k) ? k : 0;
}

// Takes the passing at five limits in tens of percent, rounds it and writes the increase from
// limit to limit. Passings of 10, 30, 70, 100 and 100 percent become 1, 3, 7, 10, 10 and give the
// key "12430".
String CalcKeyNumber(const TCurveArgs& a) {
  static constexpr double kLimits[5] = {0.002, 0.063, 2, 60, 100};
  TWorkingCurve curve = a.Build();
  if (curve.Empty()) return String();
  const double dL = curve.LastDiameter();
  const double t = curve.LastPass() / 10;
  double c[5];
  for (int i = 0; i < 5; ++i) {
    // P gives 0 past the end of the curve. For a curve ending at 20 mm with 100 percent, the limit
    // 60 takes the final value 10, because the limit before it, 2, is inside the curve. The limit
    // 100 stays 0, since 60 is already outside, and later adds a 0 to the key.
    c[i] = curve.P(kLimits[i]) / 10;
    // The curve ends between the two limits.
    if (i >= 1 && c[i] == 0 && c[i - 1] > 0 && kLimits[i - 1] < dL) c[i] = t;
  }
  // Nothing is known at 0.002 mm although more than 15 percent passes 0.063 mm, so the two finest
  // fractions cannot be separated and no key is given.
  if (c[0] == 0 && c[1] > 1.5) return String();
  for (double& v : c) {
    // A value below the final one must not round up to it, or the remaining fraction would vanish:
    // 9.7 with t = 10 becomes 9. Likewise a small share such as 0.3 is raised to 1 below. Both
    // tests need the unrounded value, so they come before the rounding.
    if (v < t && double(std::nearbyint(v)) == t) v = t - 1;
    if (v > 0 && std::nearbyint(v) == 0) v = 1;
    v = std::nearbyint(v);  // halves to the even neighbour
  }
  String key;
  double s = 0;
  for (double v : c) {
    // s is the sum of the digits written so far. A value that does not rise above it gives 0,
    // never a negative digit.
    double digit = v - s;
    if (digit < 0) digit = 0;
    key += FromUtf8(std::to_string(int64_t(digit)));
    s += digit;
  }
  return key;
}

}  // namespace

// ----------------------------------------------------------------------------- the object

void TSClass_GrainCalcs::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  m_Values = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
}

void TSClass_GrainCalcs::FreeRuntimeFields() {
  m_Values.reset();
  inherited::FreeRuntimeFields();
}

// Recreates the curve if FreeRuntimeFields has released it. Result texts do not follow the change
// until CalculateGrainParams runs again.
void TSClass_GrainCalcs::AddValue(double Diameter, double Pass) {
  if (!m_Values) m_Values = TS_Stavix::CreateRoot<TSClass_PolyPoints>();
  m_Values->AddPoint(0, 0, Diameter, Pass, false);
}

void TSClass_GrainCalcs::ClearValues() {
  if (m_Values) m_Values->Clear();
}

void TSClass_GrainCalcs::CalculateGrainParams(TStavixPolyCurveType PolyCurveType, int32_t SplineQuality,
                                              const TSClass_GrainChartSetup* AGrainSetup) {
  const uint8_t quality = AGrainSetup ? AGrainSetup->Quality() : kDefaultQuality;
  const uint8_t storage = AGrainSetup ? AGrainSetup->StorageTypeBeyer() : kDefaultStorageTypeBeyer;
  const TCurveArgs a{m_Values.get(), quality, SplineQuality, int32_t(PolyCurveType)};
  // Everything is cleared before the empty check, so a curve without usable points leaves blank
  // results, not those of the previous run.
  m_KeyNumber = m_U = m_C = m_Hazen = m_Seelheim = m_Beyer = m_BeyerLagerung = m_USBR = String();
  m_d10 = m_d30 = m_d50 = m_d60 = m_d90 = String();
  if (a.Build().Empty()) return;
  m_KeyNumber = CalcKeyNumber(a);
  const double U = CalcUniformity(a);
  if (U > 0) m_U = GrainFormatFixed(U, 4);
  const TCurvature curvature = CalcCurvature(a);
  if (curvature.C > 0) m_C = GrainFormatFixed(curvature.C, 4);
  // The diameters are written even when they are 0, so a percentage the curve does not reach shows
  // as zero with four decimals, while U and C stay blank.
  m_d10 = GrainFormatFixed(curvature.d10, 4);
  m_d30 = GrainFormatFixed(curvature.d30, 4);
  m_d50 = GrainFormatFixed(curvature.d50, 4);
  m_d90 = GrainFormatFixed(curvature.d90, 4);
  m_d60 = GrainFormatFixed(curvature.d60, 4);
  m_Hazen = CalcHazen(a);
  m_Beyer = CalcBeyer(a);
  m_BeyerLagerung = CalcBeyerPacking(a, storage);
  const double seelheim = CalcSeelheim(a);
  if (seelheim > 0) m_Seelheim = GrainFormatExp(seelheim);
  const double usbr = CalcUSBR(a);
  if (usbr > 0) m_USBR = GrainFormatExp(usbr);
}

namespace {

// Without a setup, or with one that has no curve settings, the lookup is linear with spline
// quality 0.
void SetupCurve(const TSClass_GrainChartSetup* setup, TStavixPolyCurveType& type, int32_t& splineQuality) {
  type = tspdt_linear;
  splineQuality = 0;
  const TSClass_PolyCurve* curve = setup ? setup->PolyCurve() : nullptr;
  if (!curve) return;
  type = curve->PolyCurveType();
  splineQuality = curve->SplineQuality();
}

}  // namespace

String TSClass_GrainCalcs::ReplaceResultMacros(const String& text) const {
  // The table points at the members, so it sees the current results. A blank result replaces its
  // macro with nothing, which removes the placeholder from the text.
  const std::pair<const char16_t*, const String*> table[] = {
      {u"%GRAININDICATORS", &m_KeyNumber}, {u"%GRAIN_U", &m_U},
      {u"%GRAIN_C", &m_C},                 {u"%GRAINKf_Beyer", &m_Beyer},
      {u"%GRAINKf_BeyerLagerung", &m_BeyerLagerung}, {u"%GRAINKf_Hazen", &m_Hazen},
      {u"%GRAINKf_Seelheim", &m_Seelheim}, {u"%GRAINKf_USBR", &m_USBR},
      {u"%GRAINd10", &m_d10},              {u"%GRAINd30", &m_d30},
      {u"%GRAINd50", &m_d50},              {u"%GRAINd60", &m_d60},
      {u"%GRAINd90", &m_d90}};
  String r = text;
  for (const auto& [macro, value] : table) r = ReplaceGrainMacro(r, macro, *value);
  return r;
}

void TSClass_GrainCalcs::CalculateLegendMacros(IMesLegendMacros& LegendMacros,
                                               const TSClass_GrainChartSetup* AGrainSetup) {
  TStavixPolyCurveType type;
  int32_t splineQuality;
  SetupCurve(AGrainSetup, type, splineQuality);
  CalculateGrainParams(type, splineQuality, AGrainSetup);
  // One calculation serves all items, since they share the same curve and setup.
  for (int i = 0; i < LegendMacros.Count(); ++i) {
    IMesLegendMacro& item = LegendMacros.Item(i);
    item.SetLegendText(ReplaceResultMacros(item.LegendText()));
  }
}

void TSClass_GrainCalcs::CalculateLegendMacroTexts(std::vector<String>& texts,
                                                   const TSClass_GrainChartSetup* AGrainSetup) {
  TStavixPolyCurveType type;
  int32_t splineQuality;
  SetupCurve(AGrainSetup, type, splineQuality);
  CalculateGrainParams(type, splineQuality, AGrainSetup);
  // Placeholders are overwritten in place, so repeating this for another curve needs the original
  // texts again.
  for (String& text : texts) text = ReplaceResultMacros(text);
}

String TSClass_GrainCalcs::GetReportparams(const String& AString, const TSClass_GrainChartSetup* GrainSetup) {
  TStavixPolyCurveType type;
  int32_t splineQuality;
  SetupCurve(GrainSetup, type, splineQuality);
  // Besides producing the returned text, this overwrites the stored results of the object.
  CalculateGrainParams(type, splineQuality, GrainSetup);
  return ReplaceResultMacros(AString);
}

// A missing U counts as 0 and gives 0. Between 1 and 5 the result is U + 5, so 3 gives 8; from 5
// on it stays at 10, which joins without a jump.
double TSClass_GrainCalcs::CalcFg(uint8_t AQuality, int32_t SplineQuality, int32_t Interpol) const {
  const double U = CalcUniformity(TCurveArgs{m_Values.get(), AQuality, SplineQuality, Interpol});
  if (U <= 1) return 0;
  if (U < 5) return U + 5;
  return 10;
}

// Measures the share of each range as the difference of two passings, sorts the shares and joins
// the short names. Shares of 62.4 for "S" and 25.5 for "U", with no limits set, give
// "S(62%),u(26%)".
String TSClass_GrainCalcs::CalcKeyName(const TS_Stavix& ConfIdent, uint8_t AQuality, int32_t SplineQuality,
                                       int32_t Interpol) const {
  TWorkingCurve curve(m_Values.get(), AQuality, SplineQuality, Interpol);
  if (curve.Empty()) return String();
  const double pL = curve.LastPass();
  struct TShare {
    const TS_Stavix* Range;
    double Share;
  };
  std::vector<TShare> shares;
  if (const TS_Stavix* ranges = ConfIdent.GetChild(2)) {
    for (int i = 0; i < ranges->Count(); ++i) {
      const auto* range = dynamic_cast<const TS_Stavix*>(ranges->ObjectAt(i));
      if (!range) continue;
      const double from = curve.P(range->GetPVReal(1));
      // Past the end of the curve P gives 0, so the difference turns negative. With 80 percent at
      // the lower diameter and a curve ending at 100, the share becomes 20. A range wholly outside
      // has 0 at both ends and keeps the share 0.
      double share = curve.P(range->GetPVReal(2)) - from;
      // The curve ends before the upper diameter.
      if (share < 0) share = pL - from;
      shares.push_back({range, share});
    }
  }
  // Largest share first; equal shares keep the order of their ranges.
  std::stable_sort(shares.begin(), shares.end(),
                   [](const TShare& a, const TShare& b) { return a.Share > b.Share; });
  const int32_t upperValue = ConfIdent.GetPVInt32(3);
  const int32_t lowerValue = ConfIdent.GetPVInt32(5);
  String name;
  for (size_t i = 0; i < shares.size(); ++i) {
    const double share = shares[i].Share;
    // The shares are sorted downwards, so nothing after a 0 can be positive.
    if (share == 0) break;
    const double rounded = std::nearbyint(share);
    // Tests the rounded share: 4.6 counts as 5 and is named, 4.5 rounds to 4 and is not. If the
    // first share is skipped, the smaller ones are too, so the name cannot start with a comma.
    if (rounded < 5) continue;
    const String shortName = shares[i].Range->GetPVString(4);
    if (i == 0) {
      name += shortName;
    } else {
      name += u",";
      name += Ext_Str::LowerCaseLocale(shortName);
    }
    // The limits are compared with the unrounded share, and a limit of 0 or less is switched off.
    if (lowerValue > 0 && share < lowerValue) name += ConfIdent.GetPVString(6);
    if (upperValue > 0 && share > upperValue) name += ConfIdent.GetPVString(4);
    name += u"(" + FromUtf8(std::to_string(int64_t(rounded))) + u"%)";
  }
  return name;
}

// Chooses the group from the passing at 0.063 mm and at 2 mm. Below 5 percent fines U and C
// decide, up to 40 percent a mixed group is named, and above that the two plasticity limits are
// used.
String TSClass_GrainCalcs::CalcDIN18196(uint8_t AQuality, int32_t SplineQuality, int32_t Interpol, double AFlow,
                                        double ARoll) const {
  const TCurveArgs args{m_Values.get(), AQuality, SplineQuality, Interpol};
  TWorkingCurve curve = args.Build();
  if (curve.Empty()) return String();
  const double a = curve.P(0.063), b = curve.P(2);
  const String main = b > 60 ? u"S" : u"G";
  if (a < 5) {
    const double U = CalcUniformity(args);
    const double C = CalcCurvature(args).C;
    // A U of 0, meaning not available, also ends up here. With 70 percent passing 2 mm, U = 8 and
    // C = 2 the answer is "SW".
    if (U < 6) return main + u"E";
    if (C >= 1 && C <= 3) return main + u"W";
    return main + u"I";
  }
  if (a <= 15) return main + u" U oder T";
  if (a <= 40) return main + u" U* oder T*";
  // Fine soil: by the plasticity chart.
  if (AFlow == 0 || ARoll == 0) return String();
  const double Ip = AFlow - ARoll;
  // A is the height of the dividing line at this liquid limit. For limits of 40 and 20, Ip is 20
  // and A is 14.6, so the point lies above the line and gives "TM".
  const double A = 0.73 * (AFlow - 20);
  auto byLiquidLimit = [AFlow](const char16_t* low, const char16_t* medium, const char16_t* high) {
    return String(AFlow < 35 ? low : AFlow <= 50 ? medium : high);
  };
  String group;
  // The order matters because a later match replaces an earlier one: limits of 60 and 40 give Ip =
  // 20 and A = 29.2, first "UA" and then "OT". An Ip between 4 and 7 on or above the line matches
  // none of the tests and leaves the group empty.
  if (Ip <= 4 || Ip < A) group = byLiquidLimit(u"UL", u"UM", u"UA");
  if (Ip >= 7 && Ip > A) group = byLiquidLimit(u"TL", u"TM", u"TA");
  if (Ip >= 7 && Ip < A) {
    if (AFlow > 50) group = u"OT";
    else if (AFlow >= 35) group = u"OU";
  }
  return group;
}

}  // namespace stavix
