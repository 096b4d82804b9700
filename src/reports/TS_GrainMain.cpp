/*
 * Merges the sub-analyses of one soil sample into a single grain-size curve and writes the results
 * into chart legends and reports. A TSClass_GrainMain owns its sub-analyses, chart setup, add-on
 * and TSClass_GrainCalcs as numbered children. GetMessVals is the hub: it clears the curve points
 * held by TSClass_GrainCalcs and refills them from the sub-analyses that the analysis kind
 * selects, adding table rows on request. Whatever evaluates the curve depends on those points, so
 * GetMessVals has to run first. The add-on's CalcFg and CalcDIN18196 and the report text do this
 * themselves, while the GrainCalcs legend macros use the points already there.
 */
#include "reports/TS_GrainMain.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "charts/TS_GrainConfCurveAreas.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_PolyPoints.h"
#include "measurements/MesChartParams.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "reports/TS_GrainAnalyses.h"
#include "reports/TS_GrainCalcs.h"
#include "reports/TS_GrainConfiguration.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GrainChartSetup, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainAddon, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainPortion, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainMain, TS_Stavix)

namespace {

// The child `inner` of the child `outer` of an analysis; none where either
// is missing.
const TS_Stavix* Grandchild(const TS_Stavix* analysis, uint8_t outer, uint8_t inner) {
  // A missing link at either level gives null, which RealOf and StringOf turn into 0 and an empty
  // text, so callers can chain these lookups without checks of their own.
  const TS_Stavix* child = analysis ? analysis->GetChild(outer) : nullptr;
  return child ? child->GetChild(inner) : nullptr;
}

// The sieves of a sieve or Koehn analysis (FilterSet 3, its Filters 2), top first.
const TS_Stavix* SieveList(const TS_Stavix* analysis) { return Grandchild(analysis, 3, 2); }

// The readings of a hydrometer analysis (AreometerSet 1, its Areometers 3).
const TS_Stavix* ReadingList(const TS_Stavix* analysis) { return Grandchild(analysis, 1, 3); }

// The hydrometer and dispersing-agent copies of a hydrometer analysis (its
// configuration 2: hydrometer 1, dispersing agent 2).
const TS_Stavix* HydrometerCopy(const TS_Stavix* analysis) { return Grandchild(analysis, 2, 1); }
const TS_Stavix* DispersionCopy(const TS_Stavix* analysis) { return Grandchild(analysis, 2, 2); }

// In the report macros a missing sub-analysis therefore shows as the number 0 and not as an error.
double RealOf(const TS_Stavix* o, uint8_t ident) { return o ? o->GetPVReal(ident) : 0; }
String StringOf(const TS_Stavix* o, uint8_t ident) { return o ? o->GetPVString(ident) : String(); }

// Sieve properties: 1 Remainder, 4 PassPercent, 5 Diameter,
// 7 SingleRemainderPercent, 8 PassPercentAll.
// Reading properties: 2 Diameter, 7 PassPercentAll, 8 SingleRemainderPercent.
constexpr uint8_t kSieveRemainder = 1, kSievePassPercent = 4, kSieveDiameter = 5, kSieveSingle = 7,
                  kSievePassAll = 8;
// Idents 7 and 8 have opposite meanings in the two classes: on a sieve 7 is the single remainder
// and 8 the cumulative pass, on a reading 7 is the cumulative pass and 8 the single remainder.
// Reading one class with the other's constants would still yield a percentage, only the wrong one.
constexpr uint8_t kReadingDiameter = 2, kReadingPassAll = 7, kReadingSingle = 8;

// A null table is a normal case: it lets GetMessVals fill only the curve values of GrainCalcs.
// Field 0 must stay the diameter, because RemoveRowsAbove parses it back from there.
void AppendGrainRow(TSClass_Table* table, double diameter, double percent) {
  if (!table) return;
  TSClass_Record* record = table->AppendRecord();
  record->SetValueReal(0, diameter, 6);
  record->SetValueReal(1, percent, 6);
}

// Removes the trailing rows whose diameter exceeds the given one.
void RemoveRowsAbove(TSClass_Table& table, double diameter) {
  // Looks only at the tail, so it relies on rows being appended from fine to coarse. With rows
  // 0.002, 0.02, 0.063 and 0.1 and a sieve of 0.063, the row 0.1 goes; 0.063 is not above the
  // sieve, so it stays and ends the loop.
  while (table.RecordCount() > 0) {
    const TSClass_Record* last = table.GetRecord(table.RecordCount() - 1);
    bool ok = false;
    const double d = Ext_Str::TextToFloatCheck(last->GetValue(0), ok);
    // An unreadable diameter stops the removal instead of being deleted. The negated comparison
    // also stops on a NaN, which a plain d <= diameter would let through.
    if (!ok || !(d > diameter)) break;
    table.DeleteRecord(table.RecordCount() - 1);
  }
}

// The recalculations of the sub-analyses (nothing for none or for an
// object of another class).
void GrainRecalcSieves(TS_Stavix* analysis) {
  if (auto* a = analysis ? analysis->As<TSClass_GrainFilterAnalysis>() : nullptr) a->RecalcFilterData();
}
void GrainRecalcHydrometer(TS_Stavix* analysis) {
  if (auto* a = analysis ? analysis->As<TSClass_GrainAlluviumAnalysis>() : nullptr) a->ReCalc();
}
void GrainRecalcKoehn(TS_Stavix* analysis) {
  if (auto* a = analysis ? analysis->As<TSClass_GrainKoehnAnalysis>() : nullptr) a->Recalc();
}
// The 0 returned for a missing analysis doubles as "no result"; CalcDg stores only values above 0.
double GrainSieveDg(TS_Stavix* analysis) {
  auto* a = analysis ? analysis->As<TSClass_GrainFilterAnalysis>() : nullptr;
  return a ? a->CalcDg() : 0;
}

String MacroDateText(double dt) { return Ext_Str::FormatDateTime(u"dd.mm.yyyy", dt); }
String MacroGeneral(double v) { return Ext_Str::FloatToLocalStrGeneral(v); }

}  // namespace

// May be called repeatedly; later calls do nothing. Should the registration throw, call_once
// leaves the flag unset and the next call runs the whole list again from the start.
void AddGrainMainClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddGrainCalcsClasses();
    AddImplementedClass(TSClass_GrainChartSetup::StaticClassInfo());
    AddImplementedClass(TSClass_GrainAddon::StaticClassInfo());
    AddImplementedClass(TSClass_GrainPortion::StaticClassInfo());
    AddImplementedClass(TSClass_GrainMain::StaticClassInfo());
    // Hands over the function that turns stored class XML into an IGrainMain, so the measurement
    // side can read analyses without knowing the classes here.
    SetGrainMainReader(ReadGrainMainClassXML);
  });
}

// ----------------------------------------------------------------------------- chart setup

void TSClass_GrainChartSetup::InitProperties() {
  // The idents given here are the ones the accessors in the header use, so a change must be made
  // in both places. Ident 4 is not used. The defaults 6 and 1 are written only when InitProperty
  // reports success for their property.
  inherited::InitProperties();
  InitStavixClass<TSClass_GrainConfIdent>(1);
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_GrainConfCurveAreas>(3);
  if (InitProperty<TS_PropertyByte>(5)) SetQuality(6);
  InitStavixClass<TSClass_PolyCurve>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetStorageTypeBeyer(1);
}

String TSClass_GrainChartSetup::GetUserClassName() const { return GetMessage(1545); }

TSClass_GrainConfCurveAreas* TSClass_GrainChartSetup::CurveAreas() const {
  return GetChild<TSClass_GrainConfCurveAreas>(3);
}

TSClass_PolyCurve* TSClass_GrainChartSetup::PolyCurve() const { return GetChild<TSClass_PolyCurve>(6); }

// ----------------------------------------------------------------------------- add-on

void TSClass_GrainAddon::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyReal>(3);
  InitProperty<TS_PropertyReal>(4);
  InitProperty<TS_PropertyReal>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyReal>(7);
  InitProperty<TS_PropertyReal>(8);
  InitProperty<TS_PropertyString>(9);
}

String TSClass_GrainAddon::GetUserClassName() const { return GetMessage(5674); }

// Searches the parents for the enclosing analysis. The static_cast relies on GetParentClass having
// been asked for exactly this class. The result is null for an add-on that stands alone, and the
// Calc methods then return without changing anything.
TSClass_GrainMain* TSClass_GrainAddon::OwnerAnalysis() const {
  TS_Stavix* owner = GetParentClass(TSClass_GrainMain::StaticClassInfo());
  return owner ? static_cast<TSClass_GrainMain*>(owner) : nullptr;
}

// Works straight from the sieve analysis (child 9) and needs no GetMessVals. A result of 0 or less
// leaves the stored Dg as it was, so a value entered earlier survives.
void TSClass_GrainAddon::CalcDg() {
  TSClass_GrainMain* grain = OwnerAnalysis();
  if (!grain) return;
  const double dg = GrainSieveDg(grain->GetChild(9));
  if (dg > 0) SetDg(dg);
}

void TSClass_GrainAddon::CalcFg() {
  TSClass_GrainMain* grain = OwnerAnalysis();
  if (!grain || !grain->GrainCalcs()) return;
  // Refills the curve points before they are evaluated; otherwise CalcFg would work on whatever
  // the last call left behind. The null table asks for the points alone, and true takes the stored
  // percentages without recalculating the sub-analyses.
  grain->GetMessVals(static_cast<TSClass_Table*>(nullptr), true);
  const TSClass_GrainChartSetup* setup = grain->GrainChartSetup();
  const TSClass_PolyCurve* curve = setup ? setup->PolyCurve() : nullptr;
  // Without a chart setup the quality falls back to 6, the same default InitProperties gives it.
  // Spline quality and curve type fall back to 0 when there is no curve object.
  SetFg(grain->GrainCalcs()->CalcFg(setup ? setup->Quality() : 6, curve ? curve->SplineQuality() : 0,
                                    curve ? curve->PolyCurveType() : 0));
}

// Prepares the curve in the same way as CalcFg, then also passes this add-on's Flow and Roll. Both
// limits must be set before the call, since a later change does not update the stored soil group.
void TSClass_GrainAddon::CalcDIN18196() {
  TSClass_GrainMain* grain = OwnerAnalysis();
  if (!grain || !grain->GrainCalcs()) return;
  grain->GetMessVals(static_cast<TSClass_Table*>(nullptr), true);
  const TSClass_GrainChartSetup* setup = grain->GrainChartSetup();
  const TSClass_PolyCurve* curve = setup ? setup->PolyCurve() : nullptr;
  SetDIN18196(grain->GrainCalcs()->CalcDIN18196(setup ? setup->Quality() : 6, curve ? curve->SplineQuality() : 0,
                                                curve ? curve->PolyCurveType() : 0, Flow(), Roll()));
}

// ----------------------------------------------------------------------------- fine fraction

void TSClass_GrainPortion::InitProperties() {
  inherited::InitProperties();
  // All thirteen values are plain reals with consecutive idents, and nothing in this class
  // computes one from another.
  for (uint8_t id = 1; id <= 13; ++id) InitProperty<TS_PropertyReal>(id);
}

String TSClass_GrainPortion::GetUserClassName() const { return GetMessage(5799); }

// ----------------------------------------------------------------------------- analysis

void TSClass_GrainMain::InitProperties() {
  // A new analysis has the kind an_None, for which GetMessVals yields an empty curve until a kind
  // is chosen. Both dates start at the current time, but only Completed passes through a setter
  // that cuts it to the minute. Idents 9 and 21 share one class: 9 is the main sieve analysis, 21
  // the preliminary one.
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetAnalysisType(an_None);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyDateTime>(4)) SetCompleted(Ext_Str::NowDateTime());
  InitProperty<TS_PropertyString>(5);
  if (InitProperty<TS_PropertyDateTime>(6)) SetExtractionDate(Ext_Str::NowDateTime());
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyString>(8);
  InitStavixClass<TSClass_GrainFilterAnalysis>(9);
  InitStavixClass<TSClass_GrainAlluviumAnalysis>(10);
  InitStavixClass<TSClass_GrainPortion>(11);
  InitProperty<TS_PropertyByte>(12);
  InitProperty<TS_PropertyString>(13);
  InitProperty<TS_PropertyString>(14);
  InitStavixClass<TSClass_GrainKoehnAnalysis>(15);
  InitProperty<TS_PropertyByte>(16);
  InitStavixClass<TSClass_GrainChartSetup>(17);
  InitStavixClass<TSClass_GrainCalcs>(18);
  InitProperty<TS_PropertyString>(19);
  InitStavixClass<TSClass_GrainAddon>(20);
  InitStavixClass<TSClass_GrainFilterAnalysis>(21);
  InitProperty<TS_PropertyByte>(22);
}

void TSClass_GrainMain::SetDefaults() {
  inherited::SetDefaults();
  // The kind is read after the inherited defaults have been applied. Only the main sieve analysis
  // is recalculated here, not the preliminary one in child 21.
  if (AnalysisType() == an_Filter || AnalysisType() == an_Combined) GrainRecalcSieves(GetChild(9));
}

void TSClass_GrainMain::BeforeTSStore() {
  inherited::BeforeTSStore();
  // Writes the date back through its own setter, so a value that reached property 4 by another way
  // is also stored as whole minutes. Cutting a value that is already whole changes nothing, so
  // repeated stores do not shift it.
  SetCompleted(Completed());
}

String TSClass_GrainMain::GetUserClassName() const { return GetMessage(5325); }

namespace {

// The date-time cut to whole minutes, toward zero. The time of day is first
// taken to whole milliseconds, the resolution of the stored forms: a minute
// that is already whole can come out just below itself when multiplied back
// to minutes in floating point, and a plain trunc(v * 1440) would then take
// a minute off on every store.
double TruncToWholeMinutes(double v) {
  // NaN and infinity are returned as they are, because llround has no defined result for them.
  if (!std::isfinite(v)) return v;
  constexpr int64_t kMSecsPerDay = 86400000, kMSecsPerMinute = 60000;
  double day = std::trunc(v);
  // The day part and the time of day are handled apart, the time as a positive amount even for
  // negative dates. For 10.2503472 the fraction is about 21630000 ms, or 06:00:30; taking off the
  // remainder of 30000 leaves 21600000 ms, and the result is 10.25.
  int64_t ms = std::llround(std::fabs(v - day) * double(kMSecsPerDay));
  if (ms >= kMSecsPerDay) {  // within half a millisecond of the next midnight
    ms -= kMSecsPerDay;
    // The carry moves away from zero, in the direction of the value's sign. A fraction of
    // 0.999999999 rounds to 86400000 ms, so the time becomes 0 and the day advances by one;
    // without the carry a whole day would be lost.
    day += v < 0 ? -1 : 1;
  }
  ms -= ms % kMSecsPerMinute;
  const double time = double(ms) / double(kMSecsPerDay);
  // The time was made positive above, so it is subtracted for negative values: -1.75 splits into
  // day -1 and time 0.75 and comes back as -1.75.
  return v < 0 ? day - time : day + time;
}

}  // namespace

void TSClass_GrainMain::SetCompleted(double v) { SetPVTDateTime(4, TruncToWholeMinutes(v)); }

TSClass_GrainFilterAnalysis* TSClass_GrainMain::FilterAnalysis() const {
  return GetChild<TSClass_GrainFilterAnalysis>(9);
}
TSClass_GrainAlluviumAnalysis* TSClass_GrainMain::AlluviumAnalysis() const {
  return GetChild<TSClass_GrainAlluviumAnalysis>(10);
}
TSClass_GrainKoehnAnalysis* TSClass_GrainMain::KoehnAnalysis() const {
  return GetChild<TSClass_GrainKoehnAnalysis>(15);
}
TSClass_GrainFilterAnalysis* TSClass_GrainMain::PreFilterAnalysis() const {
  return GetChild<TSClass_GrainFilterAnalysis>(21);
}
TSClass_GrainPortion* TSClass_GrainMain::Portion() const { return GetChild<TSClass_GrainPortion>(11); }
TSClass_GrainChartSetup* TSClass_GrainMain::GrainChartSetup() const { return GetChild<TSClass_GrainChartSetup>(17); }
TSClass_GrainCalcs* TSClass_GrainMain::GrainCalcs() const { return GetChild<TSClass_GrainCalcs>(18); }
TSClass_GrainAddon* TSClass_GrainMain::GrainAddon() const { return GetChild<TSClass_GrainAddon>(20); }

// Adds the sedimentation part first and the sieves after it, each from fine to coarse, which is
// the order RemoveRowsAbove needs. GrainCalcs receives cumulative percentages in either mode;
// Summarisch only decides what the table rows show and whether the sub-analyses are recalculated.
// The table is not emptied first, so rows the caller left in it stay in front. Without GrainCalcs
// nothing happens, not even to the table.
void TSClass_GrainMain::GetMessVals(TSClass_Table* ResultTable, bool Summarisch) {
  TSClass_GrainCalcs* calcs = GrainCalcs();
  if (!calcs) return;
  calcs->ClearValues();
  const TTrialType type = AnalysisType();
  const bool sedimentation = type == an_Areometer || type == an_Combined;
  // Koehn picks the source of the fine part: 0 the hydrometer readings, 1 the Koehn analysis. Any
  // other value adds no sedimentation points at all.
  if (sedimentation && Koehn() == 0) {
    TS_Stavix* hydrometer = GetChild(10);
    // Must come before the readings are fetched, so that the loop sees the recalculated diameters
    // and percentages.
    if (!Summarisch) GrainRecalcHydrometer(hydrometer);
    if (const TS_Stavix* readings = ReadingList(hydrometer)) {
      for (int i = readings->Count() - 1; i >= 0; --i) {
        const TS_Stavix* r = readings->ObjectAt(i);
        if (!r) continue;
        const double d = r->GetPVReal(kReadingDiameter);
        AppendGrainRow(ResultTable, d, Summarisch ? r->GetPVReal(kReadingPassAll) : r->GetPVReal(kReadingSingle));
        calcs->AddValue(d, r->GetPVReal(kReadingPassAll));
      }
    }
  } else if (sedimentation && Koehn() == 1) {
    TS_Stavix* koehn = GetChild(15);
    if (!Summarisch) GrainRecalcKoehn(koehn);
    if (const TS_Stavix* sieves = SieveList(koehn)) {
      // Starts at Count() - 2 because the last entry of the list gives no curve point. A list of
      // five entries is walked from index 3 down to 0; one with fewer than two entries adds
      // nothing.
      for (int i = sieves->Count() - 2; i >= 0; --i) {
        const TS_Stavix* s = sieves->ObjectAt(i);
        if (!s) continue;
        const double d = s->GetPVReal(kSieveDiameter);
        // A sieve that retained nothing adds no point. With remainders 0, 12, 0, 5 and a last
        // entry, the points come from indexes 3 and 1, and index 2 is skipped.
        if (s->GetPVReal(kSieveRemainder) > 0) {
          AppendGrainRow(ResultTable, d, Summarisch ? s->GetPVReal(kSievePassPercent) : s->GetPVReal(kSieveSingle));
          calcs->AddValue(d, s->GetPVReal(kSievePassPercent));
        } else if (type == an_Areometer && i == 0) {
          calcs->AddValue(d, 100);
          if (Summarisch) AppendGrainRow(ResultTable, d, 100);
        }
      }
    }
  }
  // A pure sedimentation analysis and an_None end here, so the PreSieve flag has no effect on
  // them.
  if (type != an_Filter && type != an_Combined) return;

  // The sieves from the finest up; in a combined analysis the table loses
  // the sedimentation rows coarser than each sieve first.
  auto addSieves = [&](TS_Stavix* analysis, bool removeCoarser) {
    const TS_Stavix* sieves = SieveList(analysis);
    if (!sieves) return;
    // Skips the last entry of the list, as the Koehn loop does. Unlike there, sieves without a
    // remainder are kept, and the percentage is PassPercentAll instead of PassPercent.
    for (int i = sieves->Count() - 2; i >= 0; --i) {
      const TS_Stavix* s = sieves->ObjectAt(i);
      if (!s) continue;
      const double d = s->GetPVReal(kSieveDiameter);
      // Only the table is trimmed; points already handed to GrainCalcs are not taken back here.
      if (removeCoarser && ResultTable) RemoveRowsAbove(*ResultTable, d);
      AppendGrainRow(ResultTable, d, Summarisch ? s->GetPVReal(kSievePassAll) : s->GetPVReal(kSieveSingle));
      calcs->AddValue(d, s->GetPVReal(kSievePassAll));
    }
  };
  TS_Stavix* sieve = GetChild(9);
  if (!Summarisch) GrainRecalcSieves(sieve);
  addSieves(sieve, type == an_Combined);
  if (PreSieve()) {
    TS_Stavix* pre = GetChild(21);
    if (!Summarisch) GrainRecalcSieves(pre);
    // Rows are trimmed here even in a plain sieve analysis, so the preliminary sieves take over
    // the coarse end of the table from the main ones added just before.
    addSieves(pre, true);
  }
}

void TSClass_GrainMain::CalculateLegendMacroTexts(std::vector<String>& texts) const {
  const TSClass_GrainAddon* addon = GrainAddon();
  // The values are worked out once and then used for all texts. %GRAINKeyName is filled from
  // Rates, not from the KeyName property. Without an add-on its numbers are formatted from 0 and
  // its texts are empty.
  const std::pair<const char16_t*, String> table[] = {
      {u"%GRAINExNr", Number()},
      {u"%GRAINExType", ExtractionType()},
      {u"%GRAINExPerson", Person()},
      {u"%GRAINAccDate", MacroDateText(Completed())},
      {u"%GRAINExDate", MacroDateText(ExtractionDate())},
      {u"%GRAINComment", Comment()},
      {u"%GRAINKeyName", Rates()},
      {u"%GRAINSoilType", SoilType()},
      {u"%GRAINDg", GrainFormatFixed(addon ? addon->Dg() : 0, 2)},
      {u"%GRAINFg", GrainFormatUpTo2(addon ? addon->Fg() : 0)},
      {u"%GRAINDs", GrainFormatFixed(addon ? addon->Ds() : 0, 2)},
      {u"%GRAINKorngrp", addon ? addon->Korngrp() : String()},
      {u"%GRAINDIN18196", addon ? addon->DIN18196() : String()}};
  for (String& text : texts)
    for (const auto& [macro, value] : table) text = ReplaceGrainMacro(text, macro, value);
}

// Gathers all texts first so that the macro values are built only once, then writes them back by
// index. The number of items must therefore not change in between.
void TSClass_GrainMain::CalculateLegendMacros(IMesLegendMacros& LegendMacros) {
  std::vector<String> texts;
  for (int i = 0; i < LegendMacros.Count(); ++i) texts.push_back(LegendMacros.Item(i).LegendText());
  CalculateLegendMacroTexts(texts);
  for (int i = 0; i < LegendMacros.Count(); ++i) LegendMacros.Item(i).SetLegendText(texts[size_t(i)]);
}

// Does not call GetMessVals, so the texts reflect the curve points of the most recent call; a
// caller has to run that first. Without GrainCalcs the texts stay unchanged.
void TSClass_GrainMain::CalculateGrainCalcsLegendMacros(std::vector<String>& legendTexts) {
  TSClass_GrainCalcs* calcs = GrainCalcs();
  if (!calcs) return;
  calcs->CalculateLegendMacroTexts(legendTexts, GrainChartSetup());
}

String TSClass_GrainMain::CalculateReportValues(const String& AString) {
  TSClass_GrainCalcs* calcs = GrainCalcs();
  // Without GrainCalcs the text comes back untouched, including the macros that need no curve,
  // such as the sample number.
  if (!calcs) return AString;
  {
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    // Run for its effect on GrainCalcs, whose points GetReportparams needs below. The table is
    // only scratch space and is released at the end of the block.
    GetMessVals(table.get(), true);
  }
  String r = calcs->GetReportparams(AString, GrainChartSetup());
  // The values of these sub-analyses are filled in whatever the analysis kind is, so a report can
  // show hydrometer data even for a plain sieve analysis.
  const TS_Stavix* hydrometer = GetChild(10);
  const TS_Stavix* areometer = HydrometerCopy(hydrometer);
  const TS_Stavix* sieve = GetChild(9);
  const TS_Stavix* pre = GetChild(21);
  const TSClass_GrainAddon* addon = GrainAddon();
  const std::pair<const char16_t*, String> table[] = {
      {u"%GRAINKeyName", Rates()},
      {u"%GRAINSoilType", SoilType()},
      {u"%GRAINExPerson", Person()},
      {u"%GRAINExNr", Number()},
      {u"%GRAINExType", ExtractionType()},
      {u"%GRAINAccDate", MacroDateText(Completed())},
      {u"%GRAINExDate", MacroDateText(ExtractionDate())},
      {u"%GRAINComment", Comment()},
      {u"%GRAINAreometerName", StringOf(areometer, 8)},
      {u"%GRAINAreometerVolume", MacroGeneral(RealOf(areometer, 2))},
      {u"%GRAINAreometerSquare", MacroGeneral(RealOf(areometer, 3))},
      {u"%GRAINAreometerLengthBody", MacroGeneral(RealOf(areometer, 4))},
      {u"%GRAINAreometerLengthScale", MacroGeneral(RealOf(areometer, 1))},
      {u"%GRAINAreometerDiffBodyScale", MacroGeneral(RealOf(areometer, 9))},
      {u"%GRAINAreometerConst", MacroGeneral(RealOf(areometer, 7))},
      {u"%GRAINDryMassA", MacroGeneral(RealOf(hydrometer, 15))},
      {u"%GRAINMuA", MacroGeneral(RealOf(hydrometer, 14))},
      {u"%GRAINDensity", MacroGeneral(RealOf(hydrometer, 16))},
      {u"%GRAINDispersion", StringOf(DispersionCopy(hydrometer), 1)},
      {u"%GRAINWetMassF", MacroGeneral(RealOf(sieve, 4))},
      {u"%GRAINWaterPercent", MacroGeneral(RealOf(sieve, 5))},
      {u"%GRAINSampleMassF", MacroGeneral(RealOf(sieve, 6))},
      {u"%GRAINDryMassF", MacroGeneral(RealOf(sieve, 1))},
      {u"%GRAINRemainderF", MacroGeneral(RealOf(sieve, 7))},
      {u"%GRAINLossF", MacroGeneral(RealOf(sieve, 8))},
      {u"%GRAINLargestGrainFPre", MacroGeneral(RealOf(sieve, 9))},
      {u"%GRAINDg", GrainFormatFixed(addon ? addon->Dg() : 0, 2)},
      {u"%GRAINFg", GrainFormatUpTo2(addon ? addon->Fg() : 0)},
      {u"%GRAINDs", GrainFormatFixed(addon ? addon->Ds() : 0, 2)},
      {u"%GRAINKorngrp", addon ? addon->Korngrp() : String()},
      {u"%GRAINDIN18196", addon ? addon->DIN18196() : String()},
      {u"%GRAINWetMassFPre", MacroGeneral(RealOf(pre, 4))},
      {u"%GRAINWaterPercentPre", MacroGeneral(RealOf(pre, 5))},
      {u"%GRAINSampleMassFPre", MacroGeneral(RealOf(pre, 6))},
      {u"%GRAINDryMassFPre", MacroGeneral(RealOf(pre, 1))},
      {u"%GRAINRemainderFPre", MacroGeneral(RealOf(pre, 7))},
      {u"%GRAINLossFPre", MacroGeneral(RealOf(pre, 8))}};
  for (const auto& [macro, value] : table) r = ReplaceGrainMacro(r, macro, value);
  return r;
}

std::vector<TS_Stavix*> TSClass_GrainMain::TreeViewUI_ChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  if (PreSieve()) nodes.push_back(GetChild(21));
  switch (AnalysisType()) {
    case an_Filter: nodes.push_back(GetChild(9)); break;
    case an_Areometer: nodes.push_back(GetChild(10)); break;
    case an_Combined:
      nodes.push_back(GetChild(9));
      nodes.push_back(Koehn() == 1 ? GetChild(15) : GetChild(10));
      break;
    default: break;
  }
  nodes.push_back(GetChild(17));
  nodes.push_back(GetChild(20));
  // Children are added above without a check, so missing ones are dropped here in one go and
  // callers never receive a null node.
  std::erase(nodes, nullptr);
  return nodes;
}

void TSClass_GrainMain::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

const TS_Stavix* TSClass_GrainMain::CurveAreas() const {
  const TSClass_GrainChartSetup* setup = GrainChartSetup();
  return setup ? setup->CurveAreas() : nullptr;
}

const TS_Stavix* TSClass_GrainMain::PolyCurve() const {
  const TSClass_GrainChartSetup* setup = GrainChartSetup();
  return setup ? setup->PolyCurve() : nullptr;
}

// ----------------------------------------------------------------------------- stored analyses

namespace {

// Owns an analysis read from stored data for the measurement side.
class TGrainMainHolder final : public IGrainMain {
 public:
  // Lets the analysis be handed out as a plain unique_ptr to the interface while StavixPtr still
  // controls its release. The methods use the pointer unchecked, so it must not be null. The
  // objects returned by CurveAreas and PolyCurve belong to the analysis and must not be used after
  // the holder is gone.
  explicit TGrainMainHolder(StavixPtr<TSClass_GrainMain> grain) : grain_(std::move(grain)) {}
  const TS_Stavix* CurveAreas() const override { return grain_->CurveAreas(); }
  const TS_Stavix* PolyCurve() const override { return grain_->PolyCurve(); }
  void GetMessVals(TSClass_Table& resultTable, bool summation) override { grain_->GetMessVals(&resultTable, summation); }
  void CalculateGrainCalcsLegendMacros(std::vector<String>& texts) override {
    grain_->CalculateGrainCalcsLegendMacros(texts);
  }
  void CalculateLegendMacros(std::vector<String>& texts) override { grain_->CalculateLegendMacroTexts(texts); }

 private:
  StavixPtr<TSClass_GrainMain> grain_;
};

}  // namespace

std::unique_ptr<IGrainMain> ReadGrainMainClassXML(const String& classXML) {
  // The length is checked before any parsing. A text of exactly 8388608 characters is still read;
  // one more gives no analysis.
  if (classXML.empty() || classXML.size() > kMaxGrainResultChars) return nullptr;
  try {
    auto grain = TS_Stavix::CreateRoot<TSClass_GrainMain>();
    // If loading throws, the partly filled object is released as the stack unwinds, so a caller
    // gets either a fully loaded analysis or null. Exceptions not derived from std::exception
    // still pass through.
    grain->LoadFromClassXMLString(classXML);
    return std::make_unique<TGrainMainHolder>(std::move(grain));
  } catch (const std::exception&) {
    return nullptr;  // an unreadable analysis reads as none
  }
}

}  // namespace stavix
