/*
 * Turns the loaded value tables of a data-sequence series into pictures, which are depth intervals
 * with a value, and derives value ranges, text widths, colours and stacked values from them.
 * CalcSONPic builds the pictures of one object from its loaded and linked tables, and the later
 * steps work on that list: cutting long intervals, stacking, elevation shift and colouring. The
 * per-series range comes from the object ranges, and the range of all series from the series, so
 * CalcMinMaxValues needs the pictures to be calculated before it. The unset limits kDataSeqNoMin
 * and kDataSeqNoMax start each search for a minimum or maximum. Searches by bottom and the walk to
 * a page start rely on the pictures being sorted by bottom.
 */
#include "charts/TS_DataSeqSeriesData.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DataSeq.h"
#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "graphics/TS_Font.h"
#include "measurements/MesSoundingTables.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

namespace {

// The depth of a sounding record (0 when it is no finite number).
double DataSeqDepth(const TSClass_Record& record) {
  bool ok = false;
  const double d = Ext_Str::TextToFloatCheck(record.GetValue(sondi_Depth), ok);
  return ok && std::isfinite(d) ? d : 0;
}

// A value text without one leading "<" or ">", read with point or comma;
// not valid when empty or no number.
double DataSeqValue(const String& text, bool& valid) {
  // One mark is removed at most, so "<0.5" gives 0.5, while "<<0.5" still begins with "<" when it
  // reaches the number parser.
  StringView t(text);
  if (!t.empty() && (t[0] == u'<' || t[0] == u'>')) t.remove_prefix(1);
  valid = false;
  if (Ext_Str::Trim(t).empty()) return 0;
  const double v = Ext_Str::TextToFloatCheck(t, valid);
  // An infinite or NaN result counts as no value, because it would spoil the minimum and maximum
  // and every coordinate derived from it.
  if (valid && !std::isfinite(v)) valid = false;
  return valid ? v : 0;
}

// The records of the linked table by depth, to find the n-th record (in
// table order) at a depth nearly equal to a given one: records of nearly
// equal depths form one group, found by binary search.
class TLinkedDepthIndex {
 public:
  // Sorts pairs of depth and table index, then cuts the sorted run into groups. A null table
  // leaves the index empty, and Find then returns none.
  explicit TLinkedDepthIndex(const TSClass_Table* table) : table_(table) {
    if (!table) return;
    std::vector<std::pair<double, int>> entries;
    entries.reserve(size_t(table->RecordCount()));
    for (int i = 0; i < table->RecordCount(); ++i) entries.emplace_back(DataSeqDepth(*table->GetRecord(i)), i);
    std::sort(entries.begin(), entries.end());
    for (const auto& [depth, index] : entries) {
      // The comparison is with the first depth of the group, not with the depth added last, so a
      // long chain of tiny steps cannot grow into one group.
      if (groups_.empty() || !Ext_math::SameValueTol(groups_.back().Depth, depth)) groups_.push_back({depth, {}});
      groups_.back().Indices.push_back(index);
    }
    // Within a group the entries came in depth order. Sorting the indices brings back table order,
    // which the n in Find counts by.
    for (Group& g : groups_) std::sort(g.Indices.begin(), g.Indices.end());
  }

  // The n-th (1-based) record nearly at depth; none when there are fewer.
  const TSClass_Record* Find(double depth, int n) const {
    if (!table_ || n < 1 || groups_.empty()) return nullptr;
    // Finds the first group whose depth is not below the wanted one. Because of the tolerance the
    // match may also be the group before it, so both neighbours are tested.
    auto it = std::lower_bound(groups_.begin(), groups_.end(), depth,
                               [](const Group& g, double d) { return g.Depth < d; });
    // The nearest group at or below the depth, or the one just above it.
    const Group* g = nullptr;
    if (it != groups_.end() && Ext_math::SameValueTol(it->Depth, depth)) g = &*it;
    else if (it != groups_.begin() && Ext_math::SameValueTol(std::prev(it)->Depth, depth)) g = &*std::prev(it);
    // Fewer than n records at this depth give none, rather than the last one again.
    if (!g || int(g->Indices.size()) < n) return nullptr;
    return table_->GetRecord(g->Indices[size_t(n - 1)]);
  }

 private:
  struct Group {
    double Depth;
    std::vector<int> Indices;
  };
  const TSClass_Table* table_;
  std::vector<Group> groups_;
};

// The first picture with exactly this bottom (the pictures are sorted by
// bottom, then top); none when there is none.
TSVO_DataSeqPic* DataSeqPicByLG(TSVO_DataSeqPics& pics, double lg) {
  // Narrows down to the leftmost picture whose bottom is not below lg, so with several equal
  // bottoms the first of them is returned. CalcStapel counts on this when it steps through equal
  // bottoms.
  int lo = 0, hi = pics.Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (pics[mid].LG < lg) lo = mid + 1;
    else hi = mid;
  }
  return lo < pics.Count() && pics[lo].LG == lg ? &pics[lo] : nullptr;
}

// The drawing types in which a long interval may be cut; tables and symbols pass through
// SchneideLeerStellen unchanged.
bool DataSeqCutDrawType(TDataSeqDrawType t) {
  return t == TDataSeqDrawType::dsqdt_Curve || t == TDataSeqDrawType::dsqdt_bar ||
         t == TDataSeqDrawType::dsqdt_CurveSymbols;
}

}  // namespace

// ----------------------------------------------------------------------------- object data

TDataSequenceObjectData::TDataSequenceObjectData() : LoadedData(CreateSondiTable()), LinkedData(CreateSondiTable()) {}

// Defined here, where TSClass_Table is a complete type; the header only forward-declares it.
TDataSequenceObjectData::~TDataSequenceObjectData() = default;

TSVO_DataSeqPic* TDataSequenceObjectData::GetLastPic() {
  return SONPics.Count() > 0 ? &SONPics[SONPics.Count() - 1] : nullptr;
}

const TSVO_DataSeqPic* TDataSequenceObjectData::GetLastPic() const {
  return SONPics.Count() > 0 ? &SONPics[SONPics.Count() - 1] : nullptr;
}

// A single head-data record at depth 0 becomes two records with the same value, at 0 and at
// maxDepth, so CalcSONPic gets an interval that spans the whole depth.
void TDataSequenceObjectData::SetGeneralDataMaxDepth(double maxDepth) {
  if (!LoadedData || LoadedData->RecordCount() == 0) return;
  TSClass_Record* copy = LoadedData->AddRecord(*LoadedData->GetRecord(0));
  copy->SetValueReal(sondi_Depth, maxDepth);
}

// With an index outside the pictures the output arguments keep what the caller had in them.
bool TDataSequenceObjectData::GetSonYWert(int index, double& Y, double& Wert, double& SecWert, bool& WertOK,
                                          bool& SecWertOK, bool& YCalculated, String& AnTxt,
                                          uint32_t& PicColor) const {
  if (index < 0 || index >= SONPics.Count()) return false;
  const TSVO_DataSeqPic& p = SONPics[index];
  Y = p.LG;
  Wert = p.Wert;
  SecWert = p.SecWert;
  WertOK = p.WertOK;
  SecWertOK = p.SecWertOK;
  YCalculated = p.LGCalculated;
  AnTxt = p.TheText;
  PicColor = p.PicColor;
  return true;
}

bool TDataSequenceObjectData::GetSonAngle(int index, double& AAngle) const {
  if (index < 0 || index >= SONPics.Count()) return false;
  AAngle = SONPics[index].Angle;
  return true;
}

// The caller must hand in a reset info, as DrawObject does: a picture is taken only if it lies at
// or below the depth already stored there. Page start 5 with bottoms 2, 4 and 7 gives the values
// of the picture at 4 and BeforeBegPicture 1.
void TDataSequenceObjectData::GetBeforePageRangeInfo(double pageStart, TSVO_DataSeqRangeInfo& info) const {
  bool found = false;
  for (int i = 0; i < SONPics.Count(); ++i) {
    const TSVO_DataSeqPic& p = SONPics[i];
    // The pictures are sorted by bottom, so the first one clearly below the page start ends the
    // search.
    if (!(p.LG <= pageStart || Ext_math::SameValueTol(p.LG, pageStart))) break;
    found = true;
    // Equal depths pass too, so of several pictures with the same bottom the last one supplies the
    // values.
    if (p.LG >= info.BeforeRangeDepth) {
      info.BeforeRangeDepth = p.LG;
      info.BeforeRangeValue = p.Wert;
      info.BeforeRangeFnd = p.WertOK;
      info.BeforeRangeSecValue = p.SecWert;
      info.BeforeRangeSecFnd = p.SecWertOK;
      info.BeforeBegPicture = i;
    }
  }
  // With an automatic range there are no stored values from outside the range, so info stays as
  // the caller passed it.
  if (found || SONPics.RangeInfo.AutoRange) return;
  const TSVO_DataSeqRangeInfo& own = SONPics.RangeInfo;
  info.BeforeRangeDepth = own.BeforeRangeDepth;
  info.BeforeRangeValue = own.BeforeRangeValue;
  info.BeforeRangeFnd = own.BeforeRangeFnd;
  info.BeforeRangeSecValue = own.BeforeRangeSecValue;
  info.BeforeRangeSecFnd = own.BeforeRangeSecFnd;
  info.BeforeBegPicture = -1;
}

// ----------------------------------------------------------------------------- series data

void TDataSequenceSeriesData::ClearPictures() {
  ObjectData.clear();
  StapelPics = TSVO_DataSeqPics();
}

// The series' own range is reset here, but minData and maxData are only widened. The caller
// therefore sets them to the unset limits once and passes them through all series. Without
// pictures the own range stays unset, with its minimum above its maximum.
bool TDataSequenceSeriesData::GetMinMaxData(double& minData, double& maxData) {
  MinValue = kDataSeqNoMin;
  MaxValue = kDataSeqNoMax;
  bool any = false;
  for (const auto& od : ObjectData) {
    if (od->SONPics.Count() == 0) continue;
    any = true;
    MinValue = std::min(MinValue, od->MinValue);
    MaxValue = std::max(MaxValue, od->MaxValue);
    minData = std::min(minData, od->MinValue);
    maxData = std::max(maxData, od->MaxValue);
  }
  return any;
}

TDataSequenceObjectData* TDataSequenceSeriesData::GetMasterObjectData() const {
  return ObjectData.empty() ? nullptr : ObjectData.front().get();
}

TSVO_DataSeqPics* TDataSequenceSeriesData::GetMasterSONPics() const {
  TDataSequenceObjectData* od = GetMasterObjectData();
  return od && od->SONPics.Count() > 0 ? &od->SONPics : nullptr;
}

// Replaces the pictures of the first object data alone. If nothing was stacked, the master object
// ends up without pictures.
void TDataSequenceSeriesData::StapelToSONPics() {
  if (ObjectData.empty()) return;
  ObjectData.front()->SONPics = std::move(StapelPics);
  // A moved-from list has no defined content to build on, so a fresh one takes its place.
  StapelPics = TSVO_DataSeqPics();
}

TSClass_Table* TDataSequenceSeriesData::GetParamValueTab(int index) const {
  if (index < 0 || index >= int(ObjectData.size())) return nullptr;
  return ObjectData[size_t(index)]->LoadedData.get();
}

// The object data sits behind a unique_ptr, so the returned reference stays valid when the vector
// grows.
TDataSequenceObjectData& TDataSequenceSeriesData::AddObjectData(const String& invid, double objectElevation) {
  auto od = std::make_unique<TDataSequenceObjectData>();
  od->INVID = invid;
  od->Elevation = objectElevation;
  ObjectData.push_back(std::move(od));
  return *ObjectData.back();
}

// ----------------------------------------------------------------------------- one series

bool TSClass_DataSeqSerie::IsEmptySerie() const {
  if (!seriesData_) return true;
  for (const auto& od : seriesData_->ObjectData)
    if (od->SONPics.Count() > 0) return false;
  return true;
}

void TSClass_DataSeqSerie::ClearPictures() {
  if (seriesData_) seriesData_->ClearPictures();
}

// Estimates the width from the longest text, replaced by as many "8" digits: "12.5" is measured as
// "8888". Only the master object's texts count. Both widths are 0 without texts, and the second
// stays 0 for a table, which has no peak values.
void TSClass_DataSeqSerie::GetMaxTxtLen(const TWO_System& world, int32_t& einzelwerte, int32_t& ausreisser) const {
  einzelwerte = 0;
  ausreisser = 0;
  const TSVO_DataSeqPics* pics = seriesData_ ? seriesData_->GetMasterSONPics() : nullptr;
  if (!pics) return;
  size_t len = 0;
  for (int i = 0; i < pics->Count(); ++i) len = std::max(len, (*pics)[i].TheText.size());
  if (len == 0) return;
  const String digits(len, u'8');
  int32_t w = 0, h = 0;
  if (TSClass_Font* font = Graphic()->Tabelle()->Schriftart()) {
    font->GetTextExtend(&world, digits, w, h);
    einzelwerte = w;
  }
  if (Graphic()->DrawType() == TDataSeqDrawType::dsqdt_table) return;
  if (TSClass_Font* font = Graphic()->Ausreisser()->Schriftart()) {
    w = h = 0;
    font->GetTextExtend(&world, digits, w, h);
    ausreisser = w;
  }
}

// Gives each picture of the master object a colour from the table named by the curve legend, using
// the record that GetRecordByLG returns for the picture's bottom. Missing services, table or
// pictures leave the colours untouched.
void TSClass_DataSeqSerie::CalculateSeriesLegend(TSClass_StavixObject* stavixObject, const TMESCancel& cancel) {
  if (!stavixObject || !seriesData_) return;
  const TDataSeqObjectServices& services = DataSeqObjectServices();
  if (!services.FindTableByName || !services.GetRecordByLG) return;
  TSClass_Table* table =
      services.FindTableByName(*stavixObject, Graphic()->Curve()->CurveLegend()->DataSequenceParam());
  TSVO_DataSeqPics* pics = seriesData_->GetMasterSONPics();
  if (!table || !pics) return;
  constexpr int kColorColumn = 4;
  for (int i = 0; i < pics->Count(); ++i) {
    // After a cancel the remaining pictures keep the colours they had.
    if (cancel && cancel()) break;
    TSVO_DataSeqPic& p = (*pics)[i];
    // White is set before the lookup, so that a missing record or an empty text does not leave a
    // colour from an earlier calculation.
    p.PicColor = 0xFFFFFF;
    const TSClass_Record* record = services.GetRecordByLG(*table, p.LG);
    if (!record) continue;
    const String text = record->GetValue(kColorColumn);
    if (text.empty()) continue;
    bool ok = false;
    const double v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(text), ok);
    // A text that is no number counts as 0 and so yields colour 0, unlike an empty text, which
    // leaves white.
    const double rounded = std::nearbyint(ok ? v : 0);
    // A number too large for a colour leaves the picture white.
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<int32_t>::min()) ||
        rounded > double(std::numeric_limits<int32_t>::max()))
      continue;
    // The detour through int32_t is defined for negative numbers as well: -1 becomes 0xFFFFFFFF.
    // Casting a negative double straight to an unsigned type is not defined.
    p.PicColor = uint32_t(int32_t(rounded));
  }
}

void TSClass_DataSeqSerie::AddValuesFromSndTable(TSClass_Table& destTable, TSClass_StavixObject* stavixObject,
                                                 const TSClass_Table& sourceTable,
                                                 const TSClass_PreSelection* preSelection) {
  AddValuesFromSndTable(destTable, sourceTable, MakeSondiContext(stavixObject, preSelection, String()));
}

// Copies the records whose depth passes the context and marks skipped stretches by a record with
// an empty value. Depths 1, 2 and 3 with 2 rejected become 1, 2.999 without value, and 3, so the
// curve is interrupted between them. Rejected records at the end leave no marker, since it is
// written with the next record that passes.
void TSClass_DataSeqSerie::AddValuesFromSndTable(TSClass_Table& destTable, const TSClass_Table& sourceTable,
                                                 const TSondiContext& context) {
  constexpr int kSourceDepth = 3;
  constexpr int kSourceValue = 4;
  bool gap = false;
  for (int i = 0; i < sourceTable.RecordCount(); ++i) {
    const TSClass_Record& source = *sourceTable.GetRecord(i);
    bool ok = false;
    const double d = Ext_Str::TextToFloatCheck(source.GetValue(kSourceDepth), ok);
    const double depth = ok && std::isfinite(d) ? d : 0;
    if (!context.Passes(depth)) {
      gap = true;
      continue;
    }
    if (gap) {
      gap = false;
      TSClass_Record* last = destTable.RecordCount() > 0 ? destTable.GetRecord(destTable.RecordCount() - 1) : nullptr;
      // A last record that already has no value is moved to the new depth instead of adding a
      // second marker behind it.
      TSClass_Record* gapRecord = last && last->GetValue(sondi_Value).empty() ? last : destTable.AppendRecord();
      gapRecord->SetValueReal(sondi_Depth, depth - 0.001, 4);
      gapRecord->SetValue(sondi_Value, String());
    }
    TSClass_Record* r = destTable.AppendRecord();
    // A depth of practically 0 is stored as 0.0001, so the record stays apart from depth 0, where
    // the first interval in CalcSONPic begins.
    r->SetValueReal(sondi_Depth, Ext_math::SameValueTol(depth, 0) ? 0.0001 : depth);
    r->SetValue(sondi_Value, source.GetValue(kSourceValue));
  }
}

// Makes one picture per loaded record, reaching from the depth of the record before it down to its
// own. With autoRange every record counts in full; otherwise the interval is limited to von..bis,
// and the nearest values outside are kept in RangeInfo. Returns false when no picture results.
// MinValue and MaxValue cover the valid values of the pictures built.
bool TSClass_DataSeqSerie::CalcSONPic(TDataSequenceObjectData& objectData, double von, double bis,
                                      bool autoRange) const {
  objectData.MinValue = kDataSeqNoMin;
  objectData.MaxValue = kDataSeqNoMax;
  // A new calculation replaces the pictures of an earlier one.
  TSVO_DataSeqPics& pics = objectData.SONPics;
  pics = TSVO_DataSeqPics();
  pics.ResetRange();
  pics.RangeInfo.AutoRange = autoRange;
  const TSClass_Table* loaded = objectData.LoadedData.get();
  if (!loaded || loaded->RecordCount() == 0) return false;

  // An empty linked table is treated like none, so the second values are not touched.
  const TSClass_Table* linkedTable =
      objectData.LinkedData && objectData.LinkedData->RecordCount() > 0 ? objectData.LinkedData.get() : nullptr;
  const TLinkedDepthIndex linked(linkedTable);
  const bool useMacro = ShouldUseOptionalMacro();
  const bool symbols = Graphic()->DrawType() == TDataSeqDrawType::dsqdt_symbols;
  TSVO_DataSeqRangeInfo& range = pics.RangeInfo;

  // The first interval starts at depth 0. The start value of q is no real depth, so the first
  // picture begins a new count of repeats.
  double p = 0;
  double q = kDataSeqNoMin;
  int repeat = 1;
  bool anyValid = false;
  std::vector<TSVO_DataSeqPic> built;
  for (int i = 0; i < loaded->RecordCount(); ++i) {
    const TSClass_Record& record = *loaded->GetRecord(i);
    const double d = DataSeqDepth(record);
    double top = 0, bottom = 0;
    bool have = false;
    if (autoRange) {
      have = true;
      top = p;
      bottom = d;
    } else if (Ext_math::SameValueTol(d, von)) {
      have = true;
      // A record exactly at the start of the range has no extent inside it, yet it gets a picture
      // of zero height so that its value is not lost.
      top = bottom = d;
    } else {
      have = Ext_math::RangeOverlap(top, bottom, p, d, von, bis);
    }

    if (!autoRange) {
      // The values just outside the range draw the curve into it. The
      // second value is that of the linked record at the same depth: without
      // one there is none, rather than the one of a record further away.
      const auto secondValue = [&](double& value, bool& found) {
        // Without linked data the second values of the range keep their reset state.
        if (!linkedTable) return;
        const TSClass_Record* l = linked.Find(d, 1);
        found = false;
        value = l ? DataSeqValue(l->GetValue(sondi_Value), found) : 0;
      };
      // Keeps the deepest record above the range without needing sorted records. Of equal depths
      // the last one wins here, while the strict comparison for the values below the range lets
      // the first one win.
      if (d < von && d >= range.BeforeRangeDepth) {
        range.BeforeRangeDepth = d;
        range.BeforeRangeValue = DataSeqValue(record.GetValue(sondi_Value), range.BeforeRangeFnd);
        secondValue(range.BeforeRangeSecValue, range.BeforeRangeSecFnd);
      }
      if (d > bis && d < range.AfterRangeDepth) {
        range.AfterRangeDepth = d;
        range.AfterRangeValue = DataSeqValue(record.GetValue(sondi_Value), range.AfterRangeFnd);
        secondValue(range.AfterRangeSecValue, range.AfterRangeSecFnd);
      }
    }

    if (have) {
      const String t = record.GetValue(sondi_Value);
      bool valid = false;
      const double value = DataSeqValue(t, valid);
      TSVO_DataSeqPic pic;
      pic.HG = top;
      pic.LG = bottom;
      pic.Wert = value;
      pic.WertOK = valid;
      pic.TheText = useMacro ? record.GetValue(sondi_Label) : t;
      // An end that differs from the record's depths is marked as calculated. If a record reaches
      // from 1 to 3 and the overlap starts at 2, then top is 2 and p is 1, so the top is marked
      // and the bottom is not.
      pic.HGCalculated = top != p;
      pic.LGCalculated = bottom != d;
      if (symbols) {
        bool angleOK = false;
        const double angle = Ext_Str::TextToFloatCheck(record.GetValue(sondi_Angle), angleOK);
        pic.Angle = angleOK && std::isfinite(angle) ? angle : 0;
      }
      if (valid) {
        anyValid = true;
        objectData.MinValue = std::min(objectData.MinValue, value);
        objectData.MaxValue = std::max(objectData.MaxValue, value);
      }
      // Counts records at nearly the same depth, so that the second one at a depth is paired with
      // the second linked one. Depths 2, 2, 3 give the repeats 1, 2, 1.
      if (Ext_math::SameValueTol(d, q)) {
        ++repeat;
      } else {
        q = d;
        repeat = 1;
      }
      if (const TSClass_Record* l = linked.Find(d, repeat))
        pic.SecWert = DataSeqValue(l->GetValue(sondi_Value), pic.SecWertOK);
      built.push_back(std::move(pic));
    }
    // Moves on even for a record without a picture, because the next interval starts at this depth
    // regardless.
    p = d;
  }
  // Added in depth order, so that each goes to the end of the list.
  std::stable_sort(built.begin(), built.end(), [](const TSVO_DataSeqPic& a, const TSVO_DataSeqPic& b) {
    // Exact comparison is intended here: a tolerance would not be a consistent order for sorting.
    // Pictures with equal bottom and top keep their table order through the stable sort.
    return a.LG != b.LG ? a.LG < b.LG : a.HG < b.HG;
  });
  for (TSVO_DataSeqPic& pic : built) pics.Add(std::move(pic));
  // Without a valid value the range becomes 0 to 0, so the unset limits do not reach the axis
  // scaling.
  if (!anyValid) {
    objectData.MinValue = 0;
    objectData.MaxValue = 0;
  }
  return pics.Count() > 0;
}

void TSClass_DataSeqSerie::SchneideLeerStellen(TSVO_DataSeqPics& pictures, bool cutAll, double cutAllDistance) const {
  if (!DataSeqCutDrawType(Graphic()->DrawType()) || pictures.Count() == 0) return;
  double distance = cutAllDistance;
  if (!cutAll) {
    const TSClass_DataSeqCurve* curve = Graphic()->Curve();
    if (!curve->CutCurve()) return;
    distance = curve->CutCurveDistance();
  }
  TSVO_DataSeqPics cut;
  // The finished list replaces the old one entirely, so the range values must be carried over
  // first.
  cut.RangeInfo = pictures.RangeInfo;
  for (int i = 0; i < pictures.Count(); ++i) {
    TSVO_DataSeqPic p = pictures[i];
    if (p.LG - p.HG >= distance) {
      TSVO_DataSeqPic gap;
      gap.HG = p.HG;
      // Ends just above the old bottom, so that the empty part and the value part have different
      // bottoms and keep their order.
      gap.LG = p.LG - 0.001;
      cut.Add(std::move(gap));
      p.HG = p.LG - 0.001;
    }
    cut.Add(std::move(p));
  }
  pictures = std::move(cut);
}

// ----------------------------------------------------------------------------- the series

TSClass_DataSeqSerie* TSClass_DataSeqSeries::GetMasterSerie(TSVO_DataSeqPics*& masterPics) const {
  // Looks for the object data whose last picture lies deepest, over all series. On equal depth the
  // earlier one stays, and a last picture at or above depth 0 does not qualify. Without a result
  // masterPics is left unchanged.
  TSClass_DataSeqSerie* best = nullptr;
  TSVO_DataSeqPics* bestPics = nullptr;
  double bestLG = 0;
  for (int i = 0; i < Count(); ++i) {
    TSClass_DataSeqSerie* s = Serie(i);
    if (!s || !s->SeriesData()) continue;
    for (const auto& od : s->SeriesData()->ObjectData) {
      const TSVO_DataSeqPic* last = od->GetLastPic();
      if (last && last->LG > 0 && last->LG > bestLG) {
        best = s;
        bestPics = &od->SONPics;
        bestLG = last->LG;
      }
    }
  }
  if (best) masterPics = bestPics;
  return best;
}

TSClass_DataSeqSerie* TSClass_DataSeqSeries::GetMasterSerie() const {
  TSVO_DataSeqPics* pics = nullptr;
  return GetMasterSerie(pics);
}

// Each series also recalculates its own range on the way. GetMinMaxData stands before the "or"
// because it must run for every series; behind it, the call would be skipped after the first hit.
void TSClass_DataSeqSeries::CalcMinMaxValues() {
  MinSonValue = kDataSeqNoMin;
  MaxSonValue = kDataSeqNoMax;
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DataSeqSerie* s = Serie(i); s && s->SeriesData())
      any = s->SeriesData()->GetMinMaxData(MinSonValue, MaxSonValue) || any;
  if (!any) {
    MinSonValue = 0;
    MaxSonValue = 0;
  }
}

double TSClass_DataSeqSeries::FirstSeriesElevation() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_DataSeqSerie* s = Serie(i); s && s->SeriesData() && !s->SeriesData()->ObjectData.empty())
      return s->SeriesData()->ObjectData.front()->Elevation;
  return 0;
}

// Shifts the pictures of each object by its distance below the highest elevation: with
// maxElevation 100 an object at 97 is passed 3.
void TSClass_DataSeqSeries::CalcElevations(double maxElevation) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_DataSeqSerie* s = Serie(i);
    if (!s || !s->SeriesData()) continue;
    for (const auto& od : s->SeriesData()->ObjectData)
      if (od->SONPics.Count() > 0) od->SONPics.RecalcElevation(maxElevation - od->Elevation);
  }
}

// Stacks the pictures of all series at equal bottoms. The first series gets the total and each
// later one the total less the shares before it, so areas drawn in list order overlap correctly.
// Values 20, 30 and 50 become 100, 80 and 50. With stapel100 the values are scaled to a total of
// 100 first: 30 and 10 become 100 and 25.
void TSClass_DataSeqSeries::CalcStapel(bool stapel100) {
  if (Count() < 2) return;
  std::vector<TSClass_DataSeqSerie*> series;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DataSeqSerie* s = Serie(i); s && s->SeriesData()) {
      s->SeriesData()->StapelPics = TSVO_DataSeqPics();
      series.push_back(s);
    }
  TSClass_DataSeqSerie* master = nullptr;
  // The master here is the first series in list order that has pictures, not the deepest one that
  // GetMasterSerie returns. Its bottoms decide which depths are stacked.
  for (TSClass_DataSeqSerie* s : series)
    if (s->SeriesData()->GetMasterSONPics()) {
      master = s;
      break;
    }
  if (!master) return;

  // The other series with pictures, in list order. A picture moved to the
  // stacked list is taken only once: of several pictures at one bottom the
  // first one not yet moved answers.
  struct TStackSource {
    TSClass_DataSeqSerie* Serie;
    TSVO_DataSeqPics* Pics;
    int Remaining;
    std::unordered_map<int, int> Moved;  // first index of a bottom -> pictures moved there
    int Find(double lg) {
      TSVO_DataSeqPic* first = DataSeqPicByLG(*Pics, lg);
      if (!first) return -1;
      const int start = int(first - &(*Pics)[0]);
      // Pictures with equal bottoms stand next to each other, so the number already taken is the
      // offset to the next free one. After one was taken at a bottom starting at index 4, index 5
      // is tried, provided it still has that bottom.
      const int i = start + Moved[start];
      return i < Pics->Count() && (*Pics)[i].LG == lg ? i : -1;
    }
    void Take(double lg) {
      TSVO_DataSeqPic* first = DataSeqPicByLG(*Pics, lg);
      ++Moved[int(first - &(*Pics)[0])];
      --Remaining;
    }
  };
  std::vector<TStackSource> others;
  for (TSClass_DataSeqSerie* s : series)
    if (s != master)
      if (TSVO_DataSeqPics* pics = s->SeriesData()->GetMasterSONPics()) others.push_back({s, pics, pics->Count(), {}});

  TSVO_DataSeqPics& masterPics = *master->SeriesData()->GetMasterSONPics();
  for (int i = 0; i < masterPics.Count(); ++i) {
    TSVO_DataSeqPic& p = masterPics[i];
    double sum = p.WertOK ? p.Wert : 0;
    bool complete = true;
    for (TStackSource& other : others) {
      // A series whose pictures are all used up no longer takes part and does not make the depth
      // incomplete.
      if (other.Remaining == 0) continue;
      const int k = other.Find(p.LG);
      if (k < 0) {
        complete = false;
        break;
      }
      const TSVO_DataSeqPic& q = (*other.Pics)[k];
      if (q.WertOK && q.Wert > 0) sum += q.Wert;
    }
    // A depth that a series with pictures left does not have is dropped from the result of every
    // series.
    if (!complete) continue;

    const double total = stapel100 ? 100 : sum;
    double share = 0;
    if (p.WertOK) {
      // Guards the division by the sum: with a sum of 0 the values are set to 0.
      if (sum == 0) {
        p.Wert = 0;
      } else {
        // The share must be computed before p.Wert is overwritten with the total.
        share = p.Wert * total / sum;
        p.Wert = total;
      }
    }
    master->SeriesData()->StapelPics.Add(p);
    for (TStackSource& other : others) {
      // Searched again rather than remembered, since series that are used up have no match here
      // and are passed over.
      const int k = other.Find(p.LG);
      if (k < 0) continue;
      TSVO_DataSeqPic q = (*other.Pics)[k];
      other.Take(p.LG);
      if (q.WertOK) {
        if (sum == 0) {
          q.Wert = 0;
        } else if (q.Wert > 0) {
          const double old = q.Wert;
          // Takes what the earlier series left of the total; the share then grows by this series'
          // own scaled value, read from old because q.Wert has just changed.
          q.Wert = total - share;
          share += old * total / sum;
        }
      }
      other.Serie->SeriesData()->StapelPics.Add(std::move(q));
    }
  }
  // Only now do the stacked lists replace the pictures, because the loop above still reads and
  // counts in the old ones. A series without a match ends up with no pictures.
  for (TSClass_DataSeqSerie* s : series) s->SeriesData()->StapelToSONPics();
}

void TSClass_DataSeqSeries::ClearSeriesPictures() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_DataSeqSerie* s = Serie(i)) s->ClearPictures();
}

void TSClass_DataSeqSeries::GetMaxTxtLen(const TWO_System& world, int32_t& einzelwerte, int32_t& ausreisser) const {
  einzelwerte = 0;
  ausreisser = 0;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_DataSeqSerie* s = Serie(i);
    if (!s) continue;
    int32_t e = 0, a = 0;
    s->GetMaxTxtLen(world, e, a);
    einzelwerte = std::max(einzelwerte, e);
    ausreisser = std::max(ausreisser, a);
  }
}

// Reads only the first and the last record of each master object's table, which covers the full
// span when the records are in depth order. Without records the results stay at the unset limits,
// with the minimum above the maximum.
void TSClass_DataSeqSeries::CalculateMinMaxDepth(double& minDepth, double& maxDepth) const {
  minDepth = kDataSeqNoMin;
  maxDepth = kDataSeqNoMax;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_DataSeqSerie* s = Serie(i);
    const TDataSequenceObjectData* od = s && s->SeriesData() ? s->SeriesData()->GetMasterObjectData() : nullptr;
    const TSClass_Table* table = od ? od->LoadedData.get() : nullptr;
    if (!table || table->RecordCount() == 0) continue;
    for (const double d : {DataSeqDepth(*table->GetRecord(0)), DataSeqDepth(*table->GetRecord(table->RecordCount() - 1))}) {
      minDepth = std::min(minDepth, d);
      maxDepth = std::max(maxDepth, d);
    }
  }
}

}  // namespace stavix
