/*
 * Defines the stored tree of laboratory settings for grain-size analysis and keeps its single
 * global root. Entry classes declare numbered properties, list classes name their item class and
 * minimum count, and most validity checks apply only to objects below a configuration. Loading
 * looks ahead in the stream to tell a file with a header from one without, and the first save
 * after reading the latter keeps its form: GetStmIdf notes this and the WriteItem that follows
 * acts on it. RegisterGrainConfigStep ties creation, loading and release to the start and end of
 * the system library.
 */
#include "reports/TS_GrainConfiguration.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/CodePages.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"
#include "core/TS_ValidInfo.h"
#include "core/Variant.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

namespace stavix {

// Each class named here also has its line in AddGrainConfigurationClasses; a new class needs both.
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfFilter, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfFilters, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfFilterSet, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfFilterSets, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfAreometer, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfAreometers, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfDispersion, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfDispersions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainAlluviumConf, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfIdentRange, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfIdentRanges, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfIdent, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfIdents, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfCurvesAreas, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfAreometerDefaultTime, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfAreometerDefaultTimes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfAreometerDefaultTimesSet, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfAreometerDefaultTimesSets, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GrainConfiguration, TS_Stavix)

namespace {

// Records the object and message and returns false, so a check can end with a single return
// statement. The const_cast is needed because the info keeps a non-const pointer while the checks
// run on const objects.
bool ConfFail(TTS_ValidInfo& info, const TS_Stavix* object, uint16_t messageId) {
  info.IsValid = false;
  info.InvalidClass = const_cast<TS_Stavix*>(object);
  info.ErrorNumber = messageId;
  info.ErrorMessage = GetMessage(messageId);
  return false;
}

// Lets an entry without a name still show a readable label, the general caption of its kind.
String NameOr(const String& name, uint16_t messageId) { return name.empty() ? GetMessage(messageId) : name; }

// Gives null for an index outside the list and for an empty slot, so callers test the result
// before using it.
template <class T>
T* ItemAt(const TS_Stavix& list, int index) {
  if (index < 0 || index >= list.Count()) return nullptr;
  TS_Stavix* item = list.ObjectAt(index);
  return item ? item->As<T>() : nullptr;
}

template <class T>
T* AddItem(TS_Stavix& list) {
  // The cast relies on the list creating exactly the class it is handed. The new item belongs to
  // the list, and the returned pointer is only borrowed.
  return static_cast<T*>(list.AddClassToCollection(T::StaticClassInfo()));
}

// Call this after the inherited method, so that the values set here are the ones that remain.
void CollectionOf(TCollectionOptions& options, const TS_ClassInfo& cls, uint16_t minCount) {
  options.CollectionClass = &cls;
  options.MinItemCount = minCount;
}

// A real as plain decimal text with "." (up to 12 significant digits).
String ConfPlainNumber(double v) {
  if (!std::isfinite(v)) return u"0";
  const double a = std::fabs(v);
  // Counts the digits before the point to share out 12 digits in all. 1234.5 has 4, so 8 decimals
  // are written and the trimming below leaves "1234.5". From 1e12 on no decimals remain.
  int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
  int decimals = std::clamp(12 - intDigits, 0, 15);
  // Fixed notation of the largest double needs 309 digits, which fits with room for the sign.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  // Zeros are trimmed only behind a point; otherwise "100" would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A negative value too small for the decimals leaves "-0" after trimming.
  if (s == "-0") s = "0";
  return FromUtf8(s);
}

// The only owner of the global configuration. GrainConfiguration and CreateGrainConfiguration hand
// out plain pointers into it, which end with the next create or free.
StavixPtr<TSClass_GrainConfiguration> gGrainConfiguration;

}  // namespace

// Walks from the object itself up through its parents. The validity checks use this so that the
// same classes pass unchecked when they are used outside the configuration.
bool IsInGrainConfiguration(const TS_Stavix& object) {
  for (const TS_Stavix* p = &object; p; p = p->ParentStavix)
    if (p->Is<TSClass_GrainConfiguration>()) return true;
  return false;
}

// ---------------------------------------------------------------- sieve sets

void TSClass_GrainConfFilter::InitProperties() {
  inherited::InitProperties();
  // The property number identifies the value in stored data, so existing numbers have to stay as
  // they are.
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyReal>(2);
}

// Sorting by diameter puts equal sieves next to each other, which RemoveDuplicates depends on.
Variant TSClass_GrainConfFilter::GetSortValue() const { return Variant::FromDouble(FilterDiameter()); }
String TSClass_GrainConfFilter::GetUserClassName() const { return GetMessage(5779); }

void TSClass_GrainConfFilters::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfFilter>();
}

void TSClass_GrainConfFilters::SetDefaults() {
  inherited::SetDefaults();
  // The list requires at least one item, so a new one starts with a blank sieve. The count test
  // keeps existing sieves from gaining an extra one.
  if (Count() == 0) AddItem<TSClass_GrainConfFilter>(*this);
}

void TSClass_GrainConfFilters::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfFilter::StaticClassInfo(), 1);
}

String TSClass_GrainConfFilters::GetUserClassName() const { return GetMessage(5778); }

TSClass_GrainConfFilter* TSClass_GrainConfFilters::Filter(int index) const {
  return ItemAt<TSClass_GrainConfFilter>(*this, index);
}

TSClass_GrainConfFilter* TSClass_GrainConfFilters::AddFilter(uint8_t number, double diameter) {
  auto* f = AddItem<TSClass_GrainConfFilter>(*this);
  f->SetFilterNumber(number);
  f->SetFilterDiameter(diameter);
  return f;
}

// Compares each sieve with the last one kept, so only neighbours are recognised as duplicates and
// the list has to be sorted by diameter. Diameters are compared with a tolerance.
void TSClass_GrainConfFilters::RemoveDuplicates() {
  if (Count() < 2) return;
  double kept = Filter(0) ? Filter(0)->FilterDiameter() : 0;
  for (int i = 1; i < Count();) {
    TSClass_GrainConfFilter* f = Filter(i);
    if (f && Ext_math::SameValueTol(f->FilterDiameter(), kept)) {
      // The next item moves into this position, so the index stays. For 0.063, 0.063, 2 the second
      // item goes and 2 is then examined at index 1.
      AtFree(i);
      continue;
    }
    if (f) kept = f->FilterDiameter();
    ++i;
  }
}

void TSClass_GrainConfFilterSet::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_GrainConfFilters>(2);
}

String TSClass_GrainConfFilterSet::GetUserClassName() const { return NameOr(FilterSetName(), 5777); }

bool TSClass_GrainConfFilterSet::ClassIsValid(TTS_ValidInfo& info) const {
  // A sieve set outside the configuration may stay without a name; inside it the name is required.
  if (!IsInGrainConfiguration(*this)) return true;
  if (FilterSetName().empty()) return ConfFail(info, this, 1643);
  return true;
}

void TSClass_GrainConfFilterSets::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfFilterSet>();
}

void TSClass_GrainConfFilterSets::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfFilterSet::StaticClassInfo(), 0);
}

// The configuration holds two lists of this class, under the numbers 1 and 6, and the list's own
// number decides which caption it shows.
String TSClass_GrainConfFilterSets::GetUserClassName() const { return GetMessage(FIdent == 1 ? 5776 : 5374); }

TSClass_GrainConfFilterSet* TSClass_GrainConfFilterSets::FilterSet(int index) const {
  return ItemAt<TSClass_GrainConfFilterSet>(*this, index);
}

// The name is not checked here; an empty one is reported only by ClassIsValid.
TSClass_GrainConfFilterSet* TSClass_GrainConfFilterSets::AddFilterSet(const String& name) {
  auto* set = AddItem<TSClass_GrainConfFilterSet>(*this);
  set->SetFilterSetName(name);
  return set;
}

// ---------------------------------------------------------------- hydrometers, dispersing agents

void TSClass_GrainConfAreometer::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 7; ++i) InitProperty<TS_PropertyReal>(i);
  InitProperty<TS_PropertyString>(8);
  InitProperty<TS_PropertyReal>(9);
  // The default is set only when InitProperty returns true. Together with the 1.03 for Height8 it
  // already meets the rule in ClassIsValid that Height8 lies above Height1.
  if (InitProperty<TS_PropertyReal>(10)) SetHeight1(0.995);
  for (uint8_t i = 11; i <= 16; ++i) InitProperty<TS_PropertyReal>(i);
  if (InitProperty<TS_PropertyReal>(17)) SetHeight8(1.03);
}

String TSClass_GrainConfAreometer::GetUserClassName() const { return NameOr(Name(), 5780); }

// Reports the first failure in a fixed order: missing dimensions, then the name, then the two
// heights. A hydrometer with several gaps therefore shows one message at a time.
bool TSClass_GrainConfAreometer::ClassIsValid(TTS_ValidInfo& info) const {
  if (!IsInGrainConfiguration(*this)) return true;
  if (HeightScale() == 0 || Volume() == 0 || CrossSectionSurface() == 0 || HeightBody() == 0)
    return ConfFail(info, this, 5791);
  if (Name().empty()) return ConfFail(info, this, 1643);
  // Equal heights fail as well, since the scale between them must have a positive extent.
  if (Height8() - Height1() <= 0) return ConfFail(info, this, 5692);
  return true;
}

void TSClass_GrainConfAreometers::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfAreometer>();
}

void TSClass_GrainConfAreometers::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfAreometer::StaticClassInfo(), 0);
}

String TSClass_GrainConfAreometers::GetUserClassName() const { return GetMessage(5780); }

TSClass_GrainConfAreometer* TSClass_GrainConfAreometers::Areometer(int index) const {
  return ItemAt<TSClass_GrainConfAreometer>(*this, index);
}

// Apart from the name only the two default heights are set, so the dimensions have to be filled in
// before the entry passes ClassIsValid.
TSClass_GrainConfAreometer* TSClass_GrainConfAreometers::AddAreometer(const String& name) {
  auto* a = AddItem<TSClass_GrainConfAreometer>(*this);
  a->SetName(name);
  return a;
}

void TSClass_GrainConfDispersion::InitProperties() {
  inherited::InitProperties();
  // All three values are texts. Toughness and Density hold formulas that may contain the
  // placeholder $T$, which is why they are not stored as numbers.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_GrainConfDispersion::GetUserClassName() const { return NameOr(Name(), 5797); }

bool TSClass_GrainConfDispersion::ClassIsValid(TTS_ValidInfo& info) const {
  if (!IsInGrainConfiguration(*this)) return true;
  if (Name().empty()) return ConfFail(info, this, 1643);
  double v = 0;
  // Tries the formula with 20 in place of $T$, so "0.001*$T$" is evaluated as "0.001*20". The
  // value itself is thrown away; only whether it can be calculated counts, and only at this one
  // setting.
  if (!CalcFormulaValue(Ext_Str::ReplaceAll(Toughness(), u"$T$", u"20"), v)) return ConfFail(info, this, 5466);
  if (!CalcFormulaValue(Ext_Str::ReplaceAll(Density(), u"$T$", u"20"), v)) return ConfFail(info, this, 5467);
  return true;
}

void TSClass_GrainConfDispersions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfDispersion>();
}

void TSClass_GrainConfDispersions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfDispersion::StaticClassInfo(), 0);
}

String TSClass_GrainConfDispersions::GetUserClassName() const { return GetMessage(5797); }

TSClass_GrainConfDispersion* TSClass_GrainConfDispersions::Dispersion(int index) const {
  return ItemAt<TSClass_GrainConfDispersion>(*this, index);
}

// Takes the formulas as they are; they are first tried out in ClassIsValid.
TSClass_GrainConfDispersion* TSClass_GrainConfDispersions::AddDispersion(const String& name, const String& toughness,
                                                                         const String& density) {
  auto* d = AddItem<TSClass_GrainConfDispersion>(*this);
  d->SetName(name);
  d->SetToughness(toughness);
  d->SetDensity(density);
  return d;
}

// Holds one hydrometer and one dispersing agent directly instead of in lists. Their checks apply
// only if this object itself sits below a configuration.
void TSClass_GrainAlluviumConf::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GrainConfAreometer>(1);
  InitStavixClass<TSClass_GrainConfDispersion>(2);
}

// ---------------------------------------------------------------- identification rules

void TSClass_GrainConfIdentRange::InitProperties() {
  inherited::InitProperties();
  // CalcKeyName reads ranges by number, with 1 and 2 as the bounds and 4 as the short name, so
  // these numbers are also a contract with the calculation.
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyReal>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
}

void TSClass_GrainConfIdentRanges::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfIdentRange>();
}

void TSClass_GrainConfIdentRanges::SetDefaults() {
  inherited::SetDefaults();
  // The list needs at least one range. This one starts at 0 and has a short name, so a new rule
  // passes the range checks of TSClass_GrainConfIdent as it stands.
  if (Count() == 0) AddRange(0, 0.002, String(), u"T");
}

void TSClass_GrainConfIdentRanges::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfIdentRange::StaticClassInfo(), 1);
}

TSClass_GrainConfIdentRange* TSClass_GrainConfIdentRanges::Range(int index) const {
  return ItemAt<TSClass_GrainConfIdentRange>(*this, index);
}

// Adds the range without comparing it to its neighbours; the caller has to supply the ranges in
// ascending, touching order.
TSClass_GrainConfIdentRange* TSClass_GrainConfIdentRanges::AddRange(double fromV, double toV, const String& name,
                                                                    const String& nameShort) {
  auto* r = AddItem<TSClass_GrainConfIdentRange>(*this);
  r->SetFromV(fromV);
  r->SetToV(toV);
  r->SetName(name);
  r->SetNameShort(nameShort);
  return r;
}

void TSClass_GrainConfIdent::InitProperties() {
  inherited::InitProperties();
  // CalcKeyName reaches the ranges through number 2 and the limits and their signs through 3 to 6,
  // without knowing this class.
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_GrainConfIdentRanges>(2);
  InitProperty<TS_PropertyInt32>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyInt32>(5);
  InitProperty<TS_PropertyString>(6);
}

String TSClass_GrainConfIdent::GetUserClassName() const { return NameOr(Name(), 5336); }

bool TSClass_GrainConfIdent::ClassIsValid(TTS_ValidInfo& info) const {
  if (!IsInGrainConfiguration(*this)) return true;
  if (Name().empty()) return ConfFail(info, this, 1643);
  // Every range is checked; the last failing message is kept.
  uint16_t failed = 0;
  // Starting from 0 forces the first range to begin at 0. Each later one has to begin where the
  // previous one ended: 0 to 0.002 followed by 0.002 to 0.063 passes, while a next range from 0.1
  // gives 5341. This way the shares worked out by CalcKeyName neither overlap nor leave gaps.
  double previousTo = 0;
  if (const TSClass_GrainConfIdentRanges* ranges = GrainConfIdentRanges()) {
    for (int i = 0; i < ranges->Count(); ++i) {
      const TSClass_GrainConfIdentRange* r = ranges->Range(i);
      if (!r) continue;
      // The three tests do not exclude each other, and a later one overwrites an earlier one. A
      // range that fails them all is therefore reported as 5340, the missing short name.
      if (r->FromV() < 0 || r->FromV() > 2147483647.0 || r->ToV() < r->FromV()) failed = 5339;
      if (!Ext_math::SameValueTol(r->FromV(), previousTo)) failed = 5341;
      if (r->NameShort().empty()) failed = 5340;
      // Updated even after a failure, so the next range is measured against its direct neighbour.
      previousTo = r->ToV();
    }
  }
  if (failed) return ConfFail(info, this, failed);
  return true;
}

void TSClass_GrainConfIdents::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfIdent>();
}

void TSClass_GrainConfIdents::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfIdent::StaticClassInfo(), 0);
}

String TSClass_GrainConfIdents::GetUserClassName() const { return GetMessage(5335); }

TSClass_GrainConfIdent* TSClass_GrainConfIdents::Ident(int index) const {
  return ItemAt<TSClass_GrainConfIdent>(*this, index);
}

// Only the name is set here; limits, signs and ranges are left to the caller.
TSClass_GrainConfIdent* TSClass_GrainConfIdents::AddIdent(const String& name) {
  auto* ident = AddItem<TSClass_GrainConfIdent>(*this);
  ident->SetName(name);
  return ident;
}

// ---------------------------------------------------------------- area curves

void TSClass_GrainConfCurvesAreas::InitProperties() {
  inherited::InitProperties();
  // The item class is registered by AddGrainConfCurveAreaClasses and not by a line of its own in
  // this file.
  LoadClassCollection<TSClass_GrainConfCurveAreas>();
}

void TSClass_GrainConfCurvesAreas::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfCurveAreas::StaticClassInfo(), 0);
}

String TSClass_GrainConfCurvesAreas::GetUserClassName() const { return GetMessage(5363); }

TSClass_GrainConfCurveAreas* TSClass_GrainConfCurvesAreas::CurveAreas(int index) const {
  return ItemAt<TSClass_GrainConfCurveAreas>(*this, index);
}

TSClass_GrainConfCurveAreas* TSClass_GrainConfCurvesAreas::AddCurveAreas(const String& name) {
  auto* areas = AddItem<TSClass_GrainConfCurveAreas>(*this);
  areas->SetName(name);
  return areas;
}

// ---------------------------------------------------------------- default metering times

void TSClass_GrainConfAreometerDefaultTime::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 4; ++i) InitProperty<TS_PropertyInt32>(i);
}

void TSClass_GrainConfAreometerDefaultTime::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // DateTimeValue is a run-time copy of the four stored parts. Code that changes a part has to
  // refresh it, as SetFromRow and AddTime do.
  DateTimeValue = ToDateTime();
}

// Sorts by the freshly converted parts and not by DateTimeValue, so a copy that is out of date
// cannot disturb the order.
Variant TSClass_GrainConfAreometerDefaultTime::GetSortValue() const { return Variant::FromDouble(ToDateTime()); }

// Adds up in double, so a large number of days cannot overflow a 32-bit product. 1 day, 2 hours, 3
// minutes and 4 seconds give 93784.
double TSClass_GrainConfAreometerDefaultTime::MakeSeconds() const {
  return double(Seconds()) + 60.0 * Minutes() + 3600.0 * Hours() + 86400.0 * Days();
}

// Reads days, hours, minutes and seconds from the first four cells and writes the accepted values
// back, so the row shows what was stored. "1", "25", "70", "5" become 1, 23, 59, 5, and the fifth
// cell receives the combined value.
void TSClass_GrainConfAreometerDefaultTime::SetFromRow(std::vector<String>& row) {
  // A short row is filled up with empty cells, which read as 0, and the fifth cell is needed for
  // the output.
  if (row.size() < 5) row.resize(5);
  auto field = [&](size_t i) {
    int64_t v = 0;
    if (!TryStrToInt64(Ext_Str::Trim(row[i]), v)) v = 0;
    // The text is read with 64 bits and limited here, so an oversized number ends at the 32-bit
    // bound instead of wrapping.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  int32_t days = field(0), hours = field(1), minutes = field(2), seconds = field(3);
  // Values that are too large are capped and not carried over: 70 minutes become 59 minutes, not 1
  // hour and 10.
  if (hours > 23) hours = 23;
  if (minutes >= 60) minutes = 59;
  if (seconds >= 60) seconds = 59;
  SetDays(days);
  SetHours(hours);
  SetMinutes(minutes);
  SetSeconds(seconds);
  row[0] = IntToStr(days);
  row[1] = IntToStr(hours);
  row[2] = IntToStr(minutes);
  row[3] = IntToStr(seconds);
  // Has to follow the setters, because ToDateTime works from the stored parts.
  DateTimeValue = ToDateTime();
  row[4] = ConfPlainNumber(DateTimeValue);
}

void TSClass_GrainConfAreometerDefaultTimes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfAreometerDefaultTime>();
}

void TSClass_GrainConfAreometerDefaultTimes::SetDefaults() {
  inherited::SetDefaults();
  // A new list starts with one blank time, although the minimum count of 0 allows it to be emptied
  // later.
  if (Count() == 0) AddItem<TSClass_GrainConfAreometerDefaultTime>(*this);
}

void TSClass_GrainConfAreometerDefaultTimes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfAreometerDefaultTime::StaticClassInfo(), 0);
}

TSClass_GrainConfAreometerDefaultTime* TSClass_GrainConfAreometerDefaultTimes::Time(int index) const {
  return ItemAt<TSClass_GrainConfAreometerDefaultTime>(*this, index);
}

// Unlike SetFromRow this takes the parts without capping them, so the caller is responsible for
// their ranges.
TSClass_GrainConfAreometerDefaultTime* TSClass_GrainConfAreometerDefaultTimes::AddTime(int32_t days, int32_t hours,
                                                                                       int32_t minutes,
                                                                                       int32_t seconds) {
  auto* t = AddItem<TSClass_GrainConfAreometerDefaultTime>(*this);
  t->SetDays(days);
  t->SetHours(hours);
  t->SetMinutes(minutes);
  t->SetSeconds(seconds);
  t->DateTimeValue = t->ToDateTime();
  return t;
}

void TSClass_GrainConfAreometerDefaultTimesSet::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // A byte used as a flag: 1 marks the default set, and SetDefaultSet writes 0 into the others.
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_GrainConfAreometerDefaultTimes>(3);
}

String TSClass_GrainConfAreometerDefaultTimesSet::GetUserClassName() const { return NameOr(Name(), 5456); }

bool TSClass_GrainConfAreometerDefaultTimesSet::ClassIsValid(TTS_ValidInfo& info) const {
  if (!IsInGrainConfiguration(*this)) return true;
  const TSClass_GrainConfAreometerDefaultTimes* times = GrainConfAreometerDefaultTimes();
  if (!times) return true;
  // Starting below 0 lets the first time be 0. Equal neighbours are accepted, so 30, 60, 60 passes
  // and 60, 30 fails with 5446.
  double previous = -1;
  for (int i = 0; i < times->Count(); ++i) {
    const TSClass_GrainConfAreometerDefaultTime* t = times->Time(i);
    if (!t) continue;
    const double s = t->MakeSeconds();
    if (s < previous) return ConfFail(info, this, 5446);
    previous = s;
  }
  return true;
}

void TSClass_GrainConfAreometerDefaultTimesSets::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GrainConfAreometerDefaultTimesSet>();
}

void TSClass_GrainConfAreometerDefaultTimesSets::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  CollectionOf(options, TSClass_GrainConfAreometerDefaultTimesSet::StaticClassInfo(), 0);
}

String TSClass_GrainConfAreometerDefaultTimesSets::GetUserClassName() const { return GetMessage(5456); }

// This check repairs instead of rejecting: if no set is marked as the default, the first one
// becomes it. It can therefore change the object, and it is not const for that reason.
bool TSClass_GrainConfAreometerDefaultTimesSets::ClassIsValid(TTS_ValidInfo& info) {
  (void)info;
  if (Count() > 0 && !GetDefaultSet()) SetDefaultSet(0);
  return true;
}

TSClass_GrainConfAreometerDefaultTimesSet* TSClass_GrainConfAreometerDefaultTimesSets::TimesSet(int index) const {
  return ItemAt<TSClass_GrainConfAreometerDefaultTimesSet>(*this, index);
}

TSClass_GrainConfAreometerDefaultTimesSet* TSClass_GrainConfAreometerDefaultTimesSets::AddTimesSet(
    const String& name) {
  auto* set = AddItem<TSClass_GrainConfAreometerDefaultTimesSet>(*this);
  set->SetName(name);
  return set;
}

// Returns the first marked set, or null when none is marked. Data that marks several sets is thus
// read as if only the first counted.
TSClass_GrainConfAreometerDefaultTimesSet* TSClass_GrainConfAreometerDefaultTimesSets::GetDefaultSet() const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GrainConfAreometerDefaultTimesSet* set = TimesSet(i); set && set->IsDefault() == 1) return set;
  return nullptr;
}

// Writes the flag in every set, which leaves at most one marked. An index outside the list clears
// them all.
void TSClass_GrainConfAreometerDefaultTimesSets::SetDefaultSet(int index) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GrainConfAreometerDefaultTimesSet* set = TimesSet(i)) set->SetIsDefault(i == index ? 1 : 0);
}

// ---------------------------------------------------------------- the configuration

void TSClass_GrainConfiguration::InitProperties() {
  inherited::InitProperties();
  // The same list class is created again under number 6. The two are told apart by that number
  // alone, also when their caption is chosen.
  InitStavixClass<TSClass_GrainConfFilterSets>(1, 4);
  InitStavixClass<TSClass_GrainConfAreometers>(2, 1);
  InitStavixClass<TSClass_GrainConfDispersions>(3, 3);
  InitStavixClass<TSClass_GrainConfIdents>(4, 6);
  InitStavixClass<TSClass_GrainConfCurvesAreas>(5, 7);
  InitStavixClass<TSClass_GrainConfFilterSets>(6, 5);
  InitStavixClass<TSClass_GrainConfAreometerDefaultTimesSets>(7, 2);
}

void TSClass_GrainConfiguration::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Both flags describe how this object was loaded and are not among its stored properties, so a
  // new object starts without them.
  WithOutStreamVersion = false;
  LoadedFromFile = false;
}

String TSClass_GrainConfiguration::GetUserClassName() const { return GetMessage(5775); }

TSTMIdf TSClass_GrainConfiguration::GrainConfigIdentifier() {
  // The core's table names this identity with version 1.0; files are written
  // as 1.1 and both are read.
  TSTMIdf idf = StreamIdentifier(10);
  idf.STM_SVHi = idf.STM_LVHi = 1;
  idf.STM_SVLo = idf.STM_LVLo = 1;
  return idf;
}

// Has to be called before WriteItem during a save, as it passes the choice of form on through
// writeHeaderless_. For a configuration read without a header it returns an empty identity and
// resets the flag, so only the next save keeps the old form and later ones carry a header.
TSTMIdf TSClass_GrainConfiguration::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  writeHeaderless_ = WithOutStreamVersion;
  if (WithOutStreamVersion) {
    WithOutStreamVersion = false;
    return TSTMIdf();
  }
  return GrainConfigIdentifier();
}

namespace {

// An item in the form of a header-less file: strings with a 16-bit length
// and 8-bit characters (ANSI), memos with a 32-bit length; everything else
// as in the current form.
void WriteHeaderlessItem(TSWriter& w, TS_Object& item) {
  // Objects are written as tag, number, class id and item count, followed by their items in the
  // same form. There is no end mark, so the count must match the items that follow.
  switch (item.Tag()) {
    case kTagObject: {
      auto& o = static_cast<TS_Stavix&>(item);
      o.BeforeTSStore();
      // The destructor pairs AfterTSStore with BeforeTSStore even when writing a child throws.
      struct After {
        TS_Stavix& o;
        ~After() { o.AfterTSStore(); }
      } after{o};
      // Uses the id given at registration, or the one looked up by class name when that is 0.
      const uint16_t id = o.ClassInfo().RegisteredId ? o.ClassInfo().RegisteredId : GetStavixClassGUID(o.ClassName());
      w.WriteByte(kTagObject);
      w.WriteByte(o.FIdent);
      w.WriteU16(id);
      w.WriteU32(uint32_t(o.Count()));
      for (TS_Object* child : o.Items()) WriteHeaderlessItem(w, *child);
      break;
    }
    case kTagString: {
      std::string a = EncodeCodePage(static_cast<TS_PropertyString&>(item).Value, TCodePage::Ansi);
      // The length field has 16 bits, so a longer text is cut to 65535 bytes to keep the length
      // and the data in step. Memos have a 32-bit length and are not cut.
      if (a.size() > 0xFFFF) a.resize(0xFFFF);
      w.WriteByte(kTagString);
      w.WriteByte(item.FIdent);
      w.WriteU16(uint16_t(a.size()));
      w.Write(a.data(), a.size());
      break;
    }
    case kTagMemo: {
      const std::string a = EncodeCodePage(static_cast<TS_PropertyMemo&>(item).Value, TCodePage::Ansi);
      w.WriteByte(kTagMemo);
      w.WriteByte(item.FIdent);
      w.WriteU32(uint32_t(a.size()));
      w.Write(a.data(), a.size());
      break;
    }
    default:
      // Other kinds of items look the same in both forms and write themselves.
      item.WriteItem(w);
  }
}

}  // namespace

void TSClass_GrainConfiguration::WriteItem(TSWriter& w) {
  if (!writeHeaderless_) {
    inherited::WriteItem(w);
    return;
  }
  // Reset before writing, so an exception in the middle cannot force the old form on the next
  // save.
  writeHeaderless_ = false;
  WriteHeaderlessItem(w, *this);
}

void TSClass_GrainConfiguration::LoadStavixClassFromStream(TStream& s) {
  const TSTMIdf idf = GrainConfigIdentifier();
  // A header is there when the identity follows the old stream class id.
  bool withHeader = false;
  {
    // The look ahead must not consume anything: the position is restored below whatever the
    // outcome, and the real reading starts at the same byte.
    const uint64_t start = s.Position();
    const size_t n = idf.STM_ID.size();
    // A shorter stream cannot hold a header, and skipping the test also avoids reading past its
    // end.
    if (s.Remaining() >= n + 6) {
      std::string head(n + 4, '\0');
      s.ReadBuffer(head.data(), head.size());
      // Bytes 0 and 1 hold the old class id, and bytes 2 and 3 the length of the identity with the
      // low byte first. The identity follows with one byte per character and is compared only when
      // the length fits.
      const uint16_t len = uint16_t(uint8_t(head[2]) | (uint8_t(head[3]) << 8));
      withHeader = len == n;
      for (size_t i = 0; withHeader && i < n; ++i) withHeader = char16_t(uint8_t(head[4 + i])) == idf.STM_ID[i];
    }
    s.SetPosition(start);
  }
  if (withHeader) {
    ReadStreamHeader(s, idf);
    // A file with a header cancels the flag left by an earlier reading, so the next save writes a
    // header too.
    WithOutStreamVersion = false;
    const uint8_t mode = TakePendingTextMode();
    TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
    return;
  }
  // Without header the strings are 8-bit; the mode belongs to this reading
  // and the current mode is back when it ends, also on failure.
  WithOutStreamVersion = true;
  TextModeScope textMode(0);
  const uint8_t mode = TakePendingTextMode();
  TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
}

void TSClass_GrainConfiguration::LoadFromConfigFile(const std::string& fileName) {
  std::error_code ec;
  // A missing file is not an error: the configuration keeps its present content, and
  // LoadedFromFile stays false.
  if (!std::filesystem::is_regular_file(fileName, ec)) return;
  const auto size = std::filesystem::file_size(fileName, ec);
  // The limit is tested before anything is read. If the size cannot be determined, the test is
  // skipped and the reading itself shows whether the file can be used.
  if (!ec && size > kMaxFileBytes)
    throw EStavixError::CreateResFmt(1686, {FromUtf8(fileName)});
  // The header is checked by the reading itself (it is optional).
  try {
    LoadStavixClassFromFile(fileName, false);
  } catch (const std::exception& e) {
    ReRaiseDamagedFile(e, FromUtf8(fileName));
  }
  // Set last, so a missing or oversized file leaves it false and a later LoadConfigFile tries
  // again.
  LoadedFromFile = true;
}

// Does nothing without a global object, after a completed load, or while the main configuration
// that supplies the file name is not available. It can therefore be called repeatedly.
void TSClass_GrainConfiguration::LoadConfigFile() {
  TSClass_GrainConfiguration* config = gGrainConfiguration.get();
  if (!config || config->LoadedFromFile) return;
  const TSClass_StavixConfig* main = StavixConfig();
  const TSClass_StavixConfigSystem* system = main ? main->GetConfigSystem() : nullptr;
  if (!system) return;
  config->LoadFromConfigFile(ToUtf8(system->GrainConfFile()));
}

const TSClass_GrainConfiguration* GrainConfiguration() { return gGrainConfiguration.get(); }

// Replaces an existing configuration, so pointers taken from the former one must no longer be
// used.
TSClass_GrainConfiguration* CreateGrainConfiguration() {
  gGrainConfiguration = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
  return gGrainConfiguration.get();
}

void FreeGrainConfiguration() { gGrainConfiguration.reset(); }

void RegisterGrainConfigStep() {
  AddSystemLibraryStep(
      TSystemLibraryStep::GrainConfig, u"Grain configuration",
      [](const String&) {
        // The object has to exist first, because LoadConfigFile returns at once without one. If
        // there is no file, the new object remains in use with its defaults.
        CreateGrainConfiguration();
        TSClass_GrainConfiguration::LoadConfigFile();
      },
      [] { FreeGrainConfiguration(); });
}

void AddGrainConfigurationClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Registers the item class of TSClass_GrainConfCurvesAreas, which is implemented elsewhere,
    // along with the classes of this file.
    AddGrainConfCurveAreaClasses();
    AddImplementedClass(TSClass_GrainConfFilter::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfFilters::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfFilterSet::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfFilterSets::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfAreometer::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfAreometers::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfDispersion::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfDispersions::StaticClassInfo());
    AddImplementedClass(TSClass_GrainAlluviumConf::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfIdentRange::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfIdentRanges::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfIdent::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfIdents::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfCurvesAreas::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfAreometerDefaultTime::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfAreometerDefaultTimes::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfAreometerDefaultTimesSet::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfAreometerDefaultTimesSets::StaticClassInfo());
    AddImplementedClass(TSClass_GrainConfiguration::StaticClassInfo());
  });
}

}  // namespace stavix
