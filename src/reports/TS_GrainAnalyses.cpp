/*
 * Turns weighed sieve remainders and hydrometer readings of a grading test into grain diameters
 * and passing percentages. The sieve part walks its items from the coarsest sieve to the pan with
 * a running sum; the hydrometer part gets a diameter from time and reading, and a percentage from
 * the corrected reading. In a combined analysis the hydrometer percentages are scaled on the sieve
 * results, and a pre-sieving scales them again. The parts find each other through the owner,
 * searched up the parent chain. The hydrometer's ReCalc reads the stored sieve results without
 * refreshing them, so the sieve analysis has to be recalculated first.
 */
#include "reports/TS_GrainAnalyses.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_ValidInfo.h"
#include "core/Variant.h"
#include "dictionaries/Stavix_FormelTree.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GrainFilter, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainFilters, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainFilterSet, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainFilterAnalysis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainKoehnAnalysis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainAreometer, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainAreometers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainAreometerSet, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainAlluviumAnalysis, TS_Stavix)

namespace {

// Fills the info and returns false, so that a check can report and leave in a single return
// statement.
bool AnalysisFail(TTS_ValidInfo& info, const TS_Stavix* object, uint16_t messageId) {
  info.IsValid = false;
  // The cast only serves the field's type; the object is handed on for the caller to find and is
  // not changed here.
  info.InvalidClass = const_cast<TS_Stavix*>(object);
  info.ErrorNumber = messageId;
  info.ErrorMessage = GetMessage(messageId);
  return false;
}

// A real as plain decimal text with "." (up to 12 significant digits, never
// in exponent form).
String AnalysisPlainNumber(double v) {
  // Infinity and not-a-number have no decimal text a formula could read, so they become "0".
  if (!std::isfinite(v)) return u"0";
  const double a = std::fabs(v);
  // Counts the digits before the point: 1234.5 has 4, which leaves 12 - 4 = 8 decimals. Values
  // below 1 count as one digit, which also keeps the logarithm away from 0.
  const int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
  const int decimals = std::max(0, std::min(15, 12 - intDigits));
  // Large enough for the fixed form of the largest double, which has 309 digits before the point.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  // Zeros are cut only behind a point; without this test "100" would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    // With its decimals gone, "20." loses the point too and becomes "20".
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative value such as -1e-13 is written with 11 decimals as "-0.00000000000" and
  // trimmed to "-0"; the sign is dropped here.
  if (s == "-0") s = "0";
  return FromUtf8(s);
}

// The value of a dispersing agent's formula at the temperature; false when
// it does not evaluate.
bool FormulaAt(const String& formula, double T, double& value) {
  if (formula.empty()) return false;
  // The temperature is put into the text of the formula, which is why it must be plain decimal
  // text. A result that is not finite counts as a failure as well.
  return CalcFormulaValue(Ext_Str::ReplaceAll(formula, u"$T$", AnalysisPlainNumber(T)), value) && std::isfinite(value);
}

// The density of a reading: (R + 1000) / 1000 rounded to three decimals.
double RhoOf(double R) { return Ext_math::RoundToDigit((R + 1000.0) / 1000.0, -3); }

}  // namespace

// Starts at the parent, so an object is not its own owner, and the nearest one wins. Null means
// the object stands alone; callers then work without pre-sieving and without a combined analysis.
IGrainAnalysisOwner* FindGrainAnalysisOwner(const TS_Stavix& object) {
  for (TS_Stavix* p = object.ParentStavix; p; p = p->ParentStavix)
    if (auto* owner = dynamic_cast<IGrainAnalysisOwner*>(p)) return owner;
  return nullptr;
}

// ---------------------------------------------------------------- sieves

void TSClass_GrainFilter::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 8; ++i) InitProperty<TS_PropertyReal>(i);
}

// Item order matters beyond display: the calculations add up from item to item, take the last item
// as the pan and the one before it as the finest sieve.
Variant TSClass_GrainFilter::GetSortValue() const { return Variant::FromDouble(Diameter()); }

void TSClass_GrainFilters::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainFilter>();
}

void TSClass_GrainFilters::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_GrainFilter::StaticClassInfo();
  // The list may be empty, so the calculations check the count themselves before they use it.
  options.MinItemCount = 0;
  options.HintRes = 5778;
}

String TSClass_GrainFilters::GetUserClassName() const { return GetMessage(5794); }

TSClass_GrainFilter* TSClass_GrainFilters::Filter(int index) const {
  // An index out of range gives null instead of an error, as does an item of another class; the
  // loops skip such items.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_GrainFilter>() : nullptr;
}

TSClass_GrainFilter* TSClass_GrainFilters::AddFilter(double diameter, double remainder) {
  // The collection creates the item and keeps it; the returned pointer is only for filling it in.
  auto* f = static_cast<TSClass_GrainFilter*>(AddClassToCollection(TSClass_GrainFilter::StaticClassInfo()));
  f->SetDiameter(diameter);
  f->SetRemainder(remainder);
  return f;
}

void TSClass_GrainFilterSet::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_GrainFilters>(2);
}

void TSClass_GrainFilterAnalysis::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyReal>(2);
  InitStavixClass<TSClass_GrainFilterSet>(3);
  for (uint8_t i = 4; i <= 8; ++i) InitProperty<TS_PropertyReal>(i);
  // The preset is written only when the property is newly set up. RecalcFilterData replaces it
  // once a sieve has let everything through.
  if (InitProperty<TS_PropertyReal>(9)) SetLargestGrain(10000);
}

String TSClass_GrainFilterAnalysis::GetUserClassName() const { return GetMessage(FIdent == 9 ? 5794 : 5695); }

TSClass_GrainFilters* TSClass_GrainFilterAnalysis::Filters() const {
  TSClass_GrainFilterSet* set = FilterSet();
  return set ? set->Filters() : nullptr;
}

// Compares the object itself with the owner's pre-sieving, since the main and the pre-sieving are
// of the same class.
bool TSClass_GrainFilterAnalysis::IsPreFilterAnalysis() const {
  IGrainAnalysisOwner* owner = FindGrainAnalysisOwner(*this);
  return owner && owner->GrainPreFilterAnalysis() == this;
}

// Derives each sieve's sums and percentages from the weights left on it. With a sample of 200 and
// remainders 0, 50, 100, 50 the sums are 0, 50, 150, 200, the passing percentages 100, 75, 25, 0
// and the single remainders 0, 25, 50, 25. Fewer than two items leave the stored values untouched.
void TSClass_GrainFilterAnalysis::RecalcFilterData() {
  TSClass_GrainFilters* filters = Filters();
  if (!filters || filters->Count() < 2) return;
  IGrainAnalysisOwner* owner = FindGrainAnalysisOwner(*this);
  // The pre-sieve factor of the main sieving.
  const TSClass_GrainFilterAnalysis* pre = nullptr;
  // Only the owner's main sieving gets the factor. The pre-sieving runs through the same code, and
  // its pre stays null.
  if (owner && owner->GrainPreSieve() && owner->GrainFilterAnalysis() == this) pre = owner->GrainPreFilterAnalysis();
  const double probe = ProbeWeight();
  SetRemainder(0);
  double running = 0;
  double passAbove = 100;
  for (int i = 0; i < filters->Count(); ++i) {
    TSClass_GrainFilter* f = filters->Filter(i);
    if (!f) continue;
    const double sum = f->Remainder() + running;
    f->SetRemainderSum(sum);
    // Without a sample weight there is nothing to divide by, so both percentages become 0; the
    // passing share of the whole and the single remainder keep their earlier values.
    if (probe <= 0) {
      f->SetRemainderPercent(0);
      f->SetPassPercent(0);
    } else {
      f->SetRemainderPercent(sum / probe * 100.0);
      const double pass = 100.0 - f->RemainderPercent();
      f->SetPassPercent(pass);
      double all = pass;
      // Converts the passing share to the whole sample: with a portion of 150 out of 600, a pass
      // of 80 % becomes 20 %.
      if (pre && pre->ProbeWeight() != 0) all = pre->PortionWeight() / pre->ProbeWeight() * pass;
      f->SetPassPercentAll(all);
      f->SetSingleRemainderPercent((i == 0 ? 100.0 : passAbove) - pass);
    }
    passAbove = f->PassPercent();
    // Overwritten while nothing has been held back, so it ends at the last sieve in order that
    // everything passes. If the first sieve already holds material, the earlier value stays.
    if (sum == 0) SetLargestGrain(f->Diameter());
    running = sum;
    SetRemainder(running);
  }
  // When the whole sample is accounted for by the net weight, what lies in the pan is the portion
  // that goes on to the next test, and that weight scales the other analyses. The comparison is
  // exact.
  if (probe == NetWeight())
    if (TSClass_GrainFilter* pan = filters->Filter(filters->Count() - 1)) SetPortionWeight(pan->Remainder());
  // The main sieving's factor uses this pre-sieving's portion weight, so it has to follow each
  // change. The test against this prevents endless recursion should the owner return one object
  // for both.
  if (owner && owner->GrainPreFilterAnalysis() == this)
    if (TSClass_GrainFilterAnalysis* main = owner->GrainFilterAnalysis(); main && main != this)
      main->RecalcFilterData();
}

// Returns the middle of the sieve class that holds the largest share of the sample, or 0 when
// there are too few sieves or the user declines. It may open a dialog.
double TSClass_GrainFilterAnalysis::CalcDg() {
  // The search below reads the single remainders, so they are brought up to date first.
  RecalcFilterData();
  TSClass_GrainFilters* filters = Filters();
  if (!filters || filters->Count() < 2) return 0;
  auto same = [](double a, double b) { return Ext_math::SameValueTol(a, b); };
  // The pairs of sieves; the pan below the finest sieve has no opening.
  for (int i = 0; i + 2 < filters->Count(); ++i) {
    const TSClass_GrainFilter* upper = filters->Filter(i);
    const TSClass_GrainFilter* lower = filters->Filter(i + 1);
    if (!upper || !lower) continue;
    // Pairs touching these sizes are not tested: 31.5 to 16 and 0.125 to 0.063 are only nearly
    // halves and would fail the exact test below.
    if (same(lower->Diameter(), 16) || same(lower->Diameter(), 0.063) || same(upper->Diameter(), 31.5) ||
        same(upper->Diameter(), 0.125))
      continue;
    // The sieves are expected to halve from one to the next, such as 4 to 2; the first pair that
    // does not leads to the question.
    if (same(upper->Diameter(), 2 * lower->Diameter())) continue;
    if (MessageDlgResButtons(5682, 2787, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                             TMsgDlgBtn::mbNo) != mrYes)
      return 0;
    // One confirmation covers all further odd pairs, so the user is asked no more than once.
    break;
  }
  double largest = 0, dg = 0;
  for (int i = 1; i < filters->Count(); ++i) {
    const TSClass_GrainFilter* above = filters->Filter(i - 1);
    const TSClass_GrainFilter* f = filters->Filter(i);
    if (!above || !f) continue;
    // With >= a tie goes to the later class in the list. The pan's class takes part as well; what
    // lies on the first sieve does not, because the loop starts at the second item.
    if (f->SingleRemainderPercent() >= largest) {
      largest = f->SingleRemainderPercent();
      // Sieves 4 and 2 give a middle of 3.
      dg = (above->Diameter() + f->Diameter()) / 2;
    }
  }
  return dg;
}

bool TSClass_GrainFilterAnalysis::ClassIsValid(TTS_ValidInfo& info) const {
  IGrainAnalysisOwner* owner = FindGrainAnalysisOwner(*this);
  // The checks apply only to a pure sieve analysis with pre-sieving; everything else passes as
  // valid, including an object without an owner.
  if (!owner || owner->GrainAnalysisType() != an_Filter || !owner->GrainPreSieve()) return true;
  const TSClass_GrainFilters* filters = Filters();
  if (!filters || filters->Count() == 0) return AnalysisFail(info, this, 5367);
  for (int i = 1; i < filters->Count(); ++i) {
    const TSClass_GrainFilter* above = filters->Filter(i - 1);
    const TSClass_GrainFilter* f = filters->Filter(i);
    // The running sums can only grow or stay equal from sieve to sieve. The stored sums are read,
    // so they must have been recalculated before.
    if (above && f && f->RemainderSum() < above->RemainderSum()) return AnalysisFail(info, this, 5354);
  }
  const TSClass_GrainFilter* last = filters->Filter(filters->Count() - 1);
  if (last && NetWeight() < last->RemainderSum()) return AnalysisFail(info, this, 5353);
  return true;
}

void TSClass_GrainKoehnAnalysis::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyReal>(2);
  InitStavixClass<TSClass_GrainFilterSet>(3);
  InitProperty<TS_PropertyReal>(4);
}

void TSClass_GrainKoehnAnalysis::SetDefaults() {
  inherited::SetDefaults();
  // 0 counts as "not set", so a percentage of 0 does not survive this call.
  if (KoehnPercent() == 0) SetKoehnPercent(1);
}

String TSClass_GrainKoehnAnalysis::GetUserClassName() const { return GetMessage(5369); }

TSClass_GrainFilters* TSClass_GrainKoehnAnalysis::Filters() const {
  TSClass_GrainFilterSet* set = FilterSet();
  return set ? set->Filters() : nullptr;
}

// The same running sum as in the sieve analysis, but measured against the net weight and with no
// pre-sieve factor, so the share of the whole sample equals the passing percentage. Fewer than two
// items change nothing.
void TSClass_GrainKoehnAnalysis::Recalc() {
  TSClass_GrainFilters* filters = Filters();
  if (!filters || filters->Count() < 2) return;
  const double net = NetWeight();
  double previousSum = 0, passAbove = 100;
  for (int i = 0; i < filters->Count(); ++i) {
    TSClass_GrainFilter* f = filters->Filter(i);
    if (!f) continue;
    const double sum = f->Remainder() + previousSum;
    f->SetRemainderSum(sum);
    if (net <= 0) {
      f->SetRemainderPercent(0);
      f->SetPassPercent(0);
    } else {
      f->SetRemainderPercent(sum / net * 100.0);
      const double pass = 100.0 - f->RemainderPercent();
      f->SetPassPercent(pass);
      f->SetPassPercentAll(pass);
      f->SetSingleRemainderPercent((i == 0 ? 100.0 : passAbove) - pass);
    }
    passAbove = f->PassPercent();
    previousSum = sum;
  }
}

// ---------------------------------------------------------------- hydrometer

void TSClass_GrainAreometer::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyReal>(2);
  InitProperty<TS_PropertyDateTime>(3);
  InitProperty<TS_PropertyReal>(4);
  InitProperty<TS_PropertyReal>(5);
  InitProperty<TS_PropertyDateTime>(6);
  InitProperty<TS_PropertyReal>(7);
  InitProperty<TS_PropertyReal>(8);
}

void TSClass_GrainAreometer::SetDefaults() {
  inherited::SetDefaults();
  // The density is kept in a plain field beside the properties, so it is worked out again from the
  // reading here: R = 12 gives 1.012.
  FRho = RhoOf(R());
}

void TSClass_GrainAreometers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainAreometer>();
}

void TSClass_GrainAreometers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_GrainAreometer::StaticClassInfo();
  options.MinItemCount = 1;
}

String TSClass_GrainAreometers::GetUserClassName() const { return GetMessage(5795); }

TSClass_GrainAreometer* TSClass_GrainAreometers::Reading(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_GrainAreometer>() : nullptr;
}

TSClass_GrainAreometer* TSClass_GrainAreometers::AddReading() {
  return static_cast<TSClass_GrainAreometer*>(AddClassToCollection(TSClass_GrainAreometer::StaticClassInfo()));
}

void TSClass_GrainAreometers::RemoveNullAremoeters() {
  // Runs backwards because freeing an item moves the later ones down; a forward loop would skip
  // the item after each one it removes.
  for (int i = Count() - 1; i >= 0; --i)
    if (TSClass_GrainAreometer* r = Reading(i); r && r->Time() == 0) AtFree(i);
}

void TSClass_GrainAreometerSet::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyTime>(2);
  InitStavixClass<TSClass_GrainAreometers>(3);
}

void TSClass_GrainAlluviumAnalysis::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GrainAreometerSet>(1);
  InitStavixClass<TSClass_GrainAlluviumConf>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  for (uint8_t i = 5; i <= 16; ++i) InitProperty<TS_PropertyReal>(i);
  if (InitProperty<TS_PropertyDateTime>(17)) {
    // Now with its minute set to 0 (seconds kept).
    const double now = Ext_Str::NowDateTime();
    // Minutes since midnight; the small addend keeps a full minute from falling to the one before
    // through rounding. For 10:37:20 this is 637, its remainder by 60 is 37, and taking 37 minutes
    // away gives 10:00:20.
    const double minutes = std::floor((now - std::floor(now)) * 1440.0 + 1e-7);
    SetStartTime(now - std::fmod(minutes, 60.0) / 1440.0);
  }
  InitProperty<TS_PropertyReal>(18);
  if (InitProperty<TS_PropertyByte>(19)) SetEqualDin(true);
}

void TSClass_GrainAlluviumAnalysis::SetDefaults() {
  inherited::SetDefaults();
  // Default readings are made only for an empty list, so readings that already exist are left
  // alone.
  if (TSClass_GrainAreometers* readings = Readings(); readings && readings->Count() == 0) {
    const TSClass_GrainConfiguration* config = GrainConfiguration();
    const TSClass_GrainConfAreometerDefaultTimesSet* set = nullptr;
    // A configuration that did not come from a file is passed over, and the list then falls back
    // to a single blank reading.
    if (config && config->LoadedFromFile)
      if (const TSClass_GrainConfAreometerDefaultTimesSets* sets = config->AreometerDefaultTimesSets())
        set = sets->GetDefaultSet();
    const TSClass_GrainConfAreometerDefaultTimes* times = set ? set->GrainConfAreometerDefaultTimes() : nullptr;
    if (times && times->Count() > 0) {
      for (int i = 0; i < times->Count(); ++i) {
        const TSClass_GrainConfAreometerDefaultTime* t = times->Time(i);
        if (!t) continue;
        TSClass_GrainAreometer* r = readings->AddReading();
        // Durations are held as parts of a day: 120 seconds become 120 / 86400. The time of day is
        // then the start time plus the duration, so the start time must be set before this.
        r->SetTimeD(t->MakeSeconds() / 86400.0);
        r->SetTime(StartTime() + r->TimeD());
      }
    } else {
      readings->AddReading();
    }
  }
  // Equal ends mean a scale without length, as when neither was filled in; the later division by
  // the scale's length needs them to differ.
  if (TSClass_GrainConfAreometer* a = Areometer(); a && a->Height8() == a->Height1()) {
    a->SetHeight1(0.995);
    a->SetHeight8(1.03);
  }
}

String TSClass_GrainAlluviumAnalysis::GetUserClassName() const { return GetMessage(5795); }

TSClass_GrainAreometers* TSClass_GrainAlluviumAnalysis::Readings() const {
  TSClass_GrainAreometerSet* set = AreometerSet();
  return set ? set->Areometers() : nullptr;
}

TSClass_GrainConfAreometer* TSClass_GrainAlluviumAnalysis::Areometer() const {
  TSClass_GrainAlluviumConf* conf = AlluviumConf();
  return conf ? conf->GrainConfAreometer() : nullptr;
}

TSClass_GrainConfDispersion* TSClass_GrainAlluviumAnalysis::Dispersion() const {
  TSClass_GrainAlluviumConf* conf = AlluviumConf();
  return conf ? conf->GrainConfDispersion() : nullptr;
}

// A top mark from 8 up to just below 9 is replaced by the density scale 0.995 to 1.03, and the
// change is stored. CalcDiameter and CheckinputAreometerReading are const and make the same
// replacement on local copies, so the three places must stay in step.
void TSClass_GrainAlluviumAnalysis::RepairAreometerScale() {
  TSClass_GrainConfAreometer* a = Areometer();
  if (a && std::trunc(a->Height8()) == 8) {
    a->SetHeight1(0.995);
    a->SetHeight8(1.03);
  }
}

// The temperature correction added to a reading, rounded to two decimals: at 25 the formula gives
// 1.0283 and the result is 1.03.
double TSClass_GrainAlluviumAnalysis::Ct(double T) {
  const double v = 0.00528 * T * T - 0.03133 * T - 1.48845;
  if (!std::isfinite(v)) return 0;
  // Rounded to two decimals through a text without exponent and with a
  // point, whatever the process's number settings.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  double back = 0;
  std::from_chars(buf, r.ptr, back);
  // At 20 the formula gives about -0.003, which is written as "-0.00" and read back as a negative
  // zero; it is returned as plain 0.
  return back == 0 ? 0.0 : back;  // no negative zero
}

// The percentage still in suspension: with Mu 50, a reading of 20 and a correction of 1 it is 100
// / 50 * 21 = 42. A Mu of 0 gives 0 instead of a division by zero.
double TSClass_GrainAlluviumAnalysis::CalcSquare(double ct, double R) const {
  return Mu() != 0 ? 100.0 / Mu() * (R + ct) : 0.0;
}

bool TSClass_GrainAlluviumAnalysis::IsCombined() const {
  IGrainAnalysisOwner* owner = FindGrainAnalysisOwner(*this);
  return owner && owner->GrainAnalysisType() == an_Combined;
}

// Stokes' law of settling: the diameter is the root of 18.35 * eta * h / (density difference *
// seconds). With eta 0.01, h 16.5, difference 1.65 and 1835 seconds the root is taken of 0.001,
// which gives about 0.032. A result of 0 means that no diameter could be worked out.
double TSClass_GrainAlluviumAnalysis::CalcDiameter(const TSClass_GrainAreometer& reading) const {
  const TSClass_GrainConfDispersion* agent = Dispersion();
  const TSClass_GrainConfAreometer* a = Areometer();
  if (!agent || !a) return 0;
  double eta = 0, rhoW = 0;
  if (!FormulaAt(agent->Toughness(), reading.T(), eta) || !FormulaAt(agent->Density(), reading.T(), rhoW)) return 0;
  double h1 = a->Height1(), h8 = a->Height8();
  if (std::trunc(h8) == 8) {
    h1 = 0.995;
    h8 = 1.03;
  }
  double h = 0;
  // Without a volume h stays 0, and the test further down then returns 0.
  if (a->Volume() > 0) {
    double g = h8 - h1;
    if (g <= 0) throw EStavixError::CreateRes(5692);
    double l = 0;
    // A length below 1 means that the marks are densities while the reading counts thousandths
    // above 1. Marks 0.995 and 1.03 become a start of -5 and a length of 35, which match the
    // reading's unit.
    if (g < 1) {
      l = (h1 - 1) * 1000;
      g *= 1000;
    }
    // A corrected reading at the lower mark adds the full scale height and one at the upper mark
    // adds none. The last term is half of the body height less the volume spread over the cross
    // section.
    h = a->Scale() + a->HeightScale() * (1 - ((reading.R() + a->FullKorr()) - l) / g) +
        (a->HeightBody() - a->Volume() / a->CrossSectionSurface()) * 0.5;
  }
  const double dRho = GrainDensity() - rhoW;
  const double seconds = reading.TimeD() * 86400.0;
  // Grains no denser than the water do not settle, and a duration of 0 cannot be divided by; h can
  // turn out negative, which the test of q catches before the root.
  if (dRho > 0 && h != 0 && seconds > 0) {
    const double q = 18.35 * eta / dRho * h / seconds;
    if (q > 0 && std::isfinite(q)) return std::sqrt(q);
  }
  return 0;
}

// Fills in diameter and percentages for each complete reading. When a weight, the density, the
// agent or the hydrometer is missing it returns early, and the earlier results stay in place.
void TSClass_GrainAlluviumAnalysis::ReCalc() {
  const TSClass_GrainConfDispersion* agent = Dispersion();
  if (!(Mu() > 0 && Md() > 0 && GrainDensity() > 0)) return;
  if (!agent || agent->Name().empty()) return;
  if (!Areometer() || Areometer()->Name().empty()) return;
  TSClass_GrainAreometers* readings = Readings();
  if (!readings) return;
  // Comes before the loop so that the stored scale and the one CalcDiameter works with agree.
  RepairAreometerScale();
  const double fullKorr = Areometer()->FullKorr();
  IGrainAnalysisOwner* owner = FindGrainAnalysisOwner(*this);
  const bool combined = owner && owner->GrainAnalysisType() == an_Combined;
  const TSClass_GrainFilterAnalysis* sieve = owner ? owner->GrainFilterAnalysis() : nullptr;
  const TSClass_GrainFilterAnalysis* pre = owner && owner->GrainPreSieve() ? owner->GrainPreFilterAnalysis() : nullptr;
  // The finest sieve: the item before the pan.
  const TSClass_GrainFilter* finest = nullptr;
  if (sieve)
    if (const TSClass_GrainFilters* filters = sieve->Filters(); filters && filters->Count() >= 2)
      finest = filters->Filter(filters->Count() - 2);
  // The first reading's percentages before the pre-sieve factor: the
  // readings after it are scaled on them (its stored values while it is
  // skipped).
  const TSClass_GrainAreometer* first = readings->Reading(0);
  double p5First = first ? first->PassPercent() : 0, p7First = first ? first->PassPercentAll() : 0;
  for (int i = 0; i < readings->Count(); ++i) {
    TSClass_GrainAreometer* r = readings->Reading(i);
    // Incomplete readings are skipped and keep their stored values. Written as a negated "greater
    // than", the test also catches not-a-number.
    if (!r || !(r->TimeD() > 0) || !(r->R() > 0) || !(r->T() > 0)) continue;
    r->SetDiameter(CalcDiameter(*r));
    r->SetPassPercent(CalcSquare(Ct(r->T()), r->R() + fullKorr));
    if (combined && SingleProbe() == 1) {
      // With a single sample the reading already refers to the whole, so the percentage as read is
      // the share of the whole, and the share within the portion is worked back from it. A portion
      // of 40 out of 200 is 0.2, so 15 % as read becomes 75 %.
      r->SetPassPercentAll(r->PassPercent());
      // The percentage is divided by the portion's share of the sample; a
      // sieve analysis without portion weight has no share to divide by, so
      // the percentage stays as read rather than becoming infinite.
      if (sieve && sieve->ProbeWeight() != 0 && sieve->PortionWeight() != 0)
        r->SetPassPercent(r->PassPercentAll() / (sieve->PortionWeight() / sieve->ProbeWeight()));
    } else if (combined) {
      const double finestPass = finest ? finest->PassPercent() : 0;
      if (EqualDin()) {
        // The suspension holds only what passed the finest sieve: if 30 % passed, a reading of 80
        // % stands for 24 % of the whole.
        r->SetPassPercentAll(finestPass / 100.0 * r->PassPercent());
      } else {
        if (i == 0) {
          // Ties the hydrometer curve to the sieve curve at the first reading. If that reads 80 %
          // and the finest sieve passes 30 %, a later 40 % becomes 30 - 40 * 30 / 80 = 15 %.
          p5First = r->PassPercent();
          p7First = finestPass;
        }
        // Scaled by the first reading; a first reading of 0 % leaves the
        // reading at the first reading's share instead of dividing by 0.
        r->SetPassPercentAll(p5First != 0 ? p7First - (p5First - r->PassPercent()) * (p7First / p5First) : p7First);
      }
    } else {
      r->SetPassPercentAll(r->PassPercent());
    }
    // Comes last and changes only the share of the whole. The sieve value used above is the one
    // before the pre-sieve factor, so the factor enters once.
    if (combined && pre && pre->ProbeWeight() != 0)
      r->SetPassPercentAll(r->PassPercentAll() * (pre->PortionWeight() / pre->ProbeWeight()));
    // Uses the previous item's stored percentage, even if that reading was skipped, and 100 for
    // the first. It has to follow the steps above, which may still change this reading's
    // percentage.
    const TSClass_GrainAreometer* previous = i > 0 ? readings->Reading(i - 1) : nullptr;
    r->SetSingleRemainderPercent((previous ? previous->PassPercent() : 100.0) - r->PassPercent());
  }
}

// The durations are the fixed values and the clock times follow from them, so this is the call to
// make after the start time has changed.
void TSClass_GrainAlluviumAnalysis::ReCalcTime() {
  TSClass_GrainAreometers* readings = Readings();
  if (!readings) return;
  for (int i = 0; i < readings->Count(); ++i)
    if (TSClass_GrainAreometer* r = readings->Reading(i)) r->SetTime(r->TimeD() + StartTime());
}

// Moves a reading that lies off the scale onto its nearest end and returns false if it had to.
// Reading and density are changed together so that they keep describing the same value.
bool TSClass_GrainAlluviumAnalysis::CheckinputAreometerReading(TSClass_GrainAreometer& reading) const {
  const TSClass_GrainConfAreometer* a = Areometer();
  if (!a) return true;
  double h1 = a->Height1(), h8 = a->Height8();
  if (std::trunc(h8) == 8) {
    h1 = 0.995;
    h8 = 1.03;
  }
  bool unchanged = true;
  // A top mark of 2 or more cannot be a density here, so the reading itself is tested and the
  // density follows from it. Otherwise the density is tested and the reading follows.
  if (h8 >= 2) {
    const double g = h8 - h1;
    if (g <= 0) throw EStavixError::CreateRes(5692);
    double lo = h1, hi = h8;
    if (g < 1) {
      lo = (h1 - 1) * 1000;
      hi = (h8 - 1) * 1000;
    }
    if (reading.R() > hi) {
      reading.SetR(hi);
      unchanged = false;
    } else if (reading.R() < lo) {
      reading.SetR(lo);
      unchanged = false;
    }
    if (!unchanged) reading.FRho = (reading.R() + 1000) / 1000;
  } else {
    // On a scale ending at 1.03 a density of 1.04 is set to 1.03 and the reading to 30.
    if (reading.FRho > h8) {
      reading.FRho = h8;
      reading.SetR((h8 - 1) * 1000);
      unchanged = false;
    } else if (reading.FRho < h1) {
      reading.FRho = h1;
      reading.SetR((h1 - 1) * 1000);
      unchanged = false;
    }
  }
  return unchanged;
}

bool TSClass_GrainAlluviumAnalysis::ClassIsValid(TTS_ValidInfo& info) const {
  IGrainAnalysisOwner* owner = FindGrainAnalysisOwner(*this);
  if (owner) {
    const TTrialType type = owner->GrainAnalysisType();
    // Nothing of the hydrometer test is needed for these kinds of analysis, so incomplete data
    // must not block them. Without an owner the checks below do run.
    if (type == an_Filter || type == an_None || owner->GrainUsesKoehn()) return true;
  }
  const TSClass_GrainConfDispersion* agent = Dispersion();
  if (!agent || agent->Name().empty()) return AnalysisFail(info, this, 5465);
  const TSClass_GrainConfAreometer* a = Areometer();
  if (!a || a->Name().empty()) return AnalysisFail(info, this, 5366);
  if (GrainDensity() == 0) return AnalysisFail(info, this, 5333);
  if (Md() < 0) return AnalysisFail(info, this, 5430);
  const TSClass_GrainAreometers* readings = Readings();
  if (!readings || readings->Count() == 0) return true;
  const TSClass_GrainAreometer* first = readings->Reading(0);
  // The first reading is compared with itself, so its value passes, but its duration must already
  // be greater than 0.
  double refR = first ? first->R() : 0, refTime = 0;
  for (int i = 0; i < readings->Count(); ++i) {
    const TSClass_GrainAreometer* r = readings->Reading(i);
    if (!r) continue;
    // Durations must rise strictly, so two readings at the same time fail. The value may stay
    // equal from one reading to the next but not rise, since grains only settle out.
    if (!(r->TimeD() > refTime)) return AnalysisFail(info, this, 5331);
    if (r->R() > refR) return AnalysisFail(info, this, 5332);
    refTime = r->TimeD();
    refR = r->R();
  }
  return true;
}

// The cell texts of one table row in a fixed column order. Diameter and percentages are the stored
// ones, so ReCalc must have run; the temperature correction and the corrected readings are worked
// out here.
std::vector<String> TSClass_GrainAlluviumAnalysis::ReadingRow(const TSClass_GrainAreometer& reading) const {
  const TSClass_GrainConfAreometer* a = Areometer();
  const double fullKorr = a ? a->FullKorr() : 0;
  const double ct = Ct(reading.T());
  auto num = [](double v) { return Ext_Str::DotToDecimalSeparator(FloatToStrGeneral(v)); };
  return {DateTimeToStrDefault(reading.Time()),
          Ext_Str::DurationText(StartTime(), reading.Time()),
          num(reading.FRho),
          num(reading.R()),
          num(reading.R() + fullKorr),
          num(reading.Diameter()),
          num(reading.T()),
          num(ct),
          num(reading.R() + ct),
          num(reading.PassPercent()),
          num(reading.PassPercentAll())};
}

void AddGrainAnalysisClasses() {
  static std::once_flag once;
  // Repeated calls, also from several threads, register the classes only once. The configuration
  // classes go first because the analysis classes contain objects of them.
  std::call_once(once, [] {
    AddGrainConfigurationClasses();
    AddImplementedClass(TSClass_GrainFilter::StaticClassInfo());
    AddImplementedClass(TSClass_GrainFilters::StaticClassInfo());
    AddImplementedClass(TSClass_GrainFilterSet::StaticClassInfo());
    AddImplementedClass(TSClass_GrainFilterAnalysis::StaticClassInfo());
    AddImplementedClass(TSClass_GrainKoehnAnalysis::StaticClassInfo());
    AddImplementedClass(TSClass_GrainAreometer::StaticClassInfo());
    AddImplementedClass(TSClass_GrainAreometers::StaticClassInfo());
    AddImplementedClass(TSClass_GrainAreometerSet::StaticClassInfo());
    AddImplementedClass(TSClass_GrainAlluviumAnalysis::StaticClassInfo());
  });
}

}  // namespace stavix
