/*
 * Holds the settings by which a text file is cut into depths and series, together with run-time
 * fields that last for one import. Stored settings live in indexed properties and in a child
 * collection of series, and the series methods go through that collection and tolerate its
 * absence. ResetRuntimeParams clears only the run-time fields, and ResetReduction restarts the
 * reduction state of each series. For Uniplot files, PrepareBasicUniplot sets the layout and
 * CheckUniplotParamDescription tidies the series names, which must be filled in by then.
 */
#include "measurements/TS_DataSeqImportFilter.h"

#include "core/Ext_Str.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqImportFilter, TS_Stavix)

void TSClass_DataSeqImportFilter::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitProperty<TS_PropertyByte>(4);
  // A default is written only when InitProperty returns true; otherwise the value is left as it
  // is.
  if (InitProperty<TS_PropertyInt16>(5)) SetDepthColumn(1);
  if (InitProperty<TS_PropertyInt16>(6)) SetDataStart(2);
  if (InitProperty<TS_PropertyString>(7)) SetDecimalDelimiter(u".");
  if (InitProperty<TS_PropertyInt16>(8)) SetReduction(1);
  InitStavixClass<TSClass_DataSeqImportSeries>(9);
}

char16_t TSClass_DataSeqImportFilter::GetDecimalDelimiterC() const {
  const String d = GetDecimalDelimiter();
  // Only the first character counts; an empty delimiter gives the character 0.
  return d.empty() ? char16_t(0) : d.front();
}

int32_t TSClass_DataSeqImportFilter::GetSeriesCount() const {
  const TSClass_DataSeqImportSeries* series = GetImportSeries();
  return series ? series->Count() : 0;
}

void TSClass_DataSeqImportFilter::SetSeriesCount(int32_t value) {
  TSClass_DataSeqImportSeries* series = GetImportSeries();
  if (!series) return;
  while (series->Count() < value) series->AddClassToCollection(TSClass_DataSeqImportSerie::StaticClassInfo());
  // A negative count stops here, since the loop below would otherwise go on past an empty
  // collection. Freeing from the end keeps the indexes of the remaining series.
  if (value < 0) return;
  while (series->Count() > value) series->AtFree(series->Count() - 1);
}

TSClass_DataSeqImportSerie* TSClass_DataSeqImportFilter::Serie(int32_t index) const {
  const TSClass_DataSeqImportSeries* series = GetImportSeries();
  return series ? series->Serie(index) : nullptr;
}

String TSClass_DataSeqImportFilter::GetSeriesName(int32_t index) const {
  const TSClass_DataSeqImportSerie* s = Serie(index);
  return s ? s->GetSeriesName() : String();
}

void TSClass_DataSeqImportFilter::SetSeriesName(int32_t index, const String& value) {
  if (TSClass_DataSeqImportSerie* s = Serie(index)) s->SetSeriesName(value);
}

uint8_t TSClass_DataSeqImportFilter::GetSeriesDecimals(int32_t index) const {
  const TSClass_DataSeqImportSerie* s = Serie(index);
  return s ? s->GetDecimals() : 0;
}

void TSClass_DataSeqImportFilter::SetSeriesDecimals(int32_t index, uint8_t value) {
  if (TSClass_DataSeqImportSerie* s = Serie(index)) s->SetDecimals(value);
}

void TSClass_DataSeqImportFilter::SetAllSeriesDecimals(uint8_t value) {
  // Serie(i) needs no null check, because the count is 0 when the collection is missing.
  for (int32_t i = 0; i < GetSeriesCount(); ++i) Serie(i)->SetDecimals(value);
}

void TSClass_DataSeqImportFilter::ResetRuntimeParams() {
  ImportFileName.clear();
  SeriesNamePrefix.clear();
  UsedReduction = 1;
  ImportOneMR = false;
  ImportOneDesc.clear();
  AlternatDecChar = u' ';
  for (int32_t i = 0; i < GetSeriesCount(); ++i) Serie(i)->ResetRuntimeParams();
}

void TSClass_DataSeqImportFilter::ResetReduction() {
  for (int32_t i = 0; i < GetSeriesCount(); ++i) {
    TSClass_DataSeqImportSerie* s = Serie(i);
    // The extremes start reversed, so that an ordinary first value lies above MaxS and below MinS.
    s->MaxS = -1.7e38;
    s->MinS = 1.7e38;
    s->CurrentReduction = 0;
    s->FirstWert = true;
    s->LastIstDa = false;
  }
}

// Overwrites the stored layout settings, not just run-time fields; the series stay as they are.
void TSClass_DataSeqImportFilter::PrepareBasicUniplot() {
  SetIsUniPlot(true);
  SetDataStart(4);
  SetDepthColumn(2);
  SetDecimalDelimiter(u".");
  SetReduction(1);
}

void TSClass_DataSeqImportFilter::CheckUniplotParamDescription() {
  const int32_t n = GetSeriesCount();
  for (int32_t i = 0; i < n; ++i) {
    TSClass_DataSeqImportSerie* s = Serie(i);
    const String name = s->GetSeriesName();
    // Only the first comma splits: "A, x, y" becomes the name "A" with the description "x, y". A
    // name without a comma keeps its earlier description.
    const size_t comma = name.find(u',');
    if (comma == String::npos) continue;
    s->UniplotParamDescription = Ext_Str::Trim(StringView(name).substr(comma + 1));
    s->SetSeriesName(Ext_Str::Trim(StringView(name).substr(0, comma)));
  }
  // Runs after all names are cut, since names may become equal only then. From "A", "a", "A" the
  // later ones become "a (2)" and "A (3)", each in its own spelling, and the first becomes "A
  // (1)".
  for (int32_t i = 0; i < n; ++i) {
    TSClass_DataSeqImportSerie* s = Serie(i);
    const String name = s->GetSeriesName();
    int k = 1;
    for (int32_t j = i + 1; j < n; ++j) {
      TSClass_DataSeqImportSerie* later = Serie(j);
      if (!SameText(later->GetSeriesName(), name)) continue;
      later->SetSeriesName(later->GetSeriesName() + u" (" + IntToStr(++k) + u")");
    }
    // The first name is changed last, and only if a duplicate was found, so a unique name gets no
    // number.
    if (k > 1) s->SetSeriesName(name + u" (1)");
  }
}

// Only the class is taken over, not this filter's settings or series. The caller owns the new
// filter.
std::unique_ptr<IDataSeqImportFilter> TSClass_DataSeqImportFilter::NewLocalFilter() const {
  StavixPtr<TS_Stavix> created = TS_Stavix::CreateRoot(ClassInfo());
  auto* filter = static_cast<TSClass_DataSeqImportFilter*>(created.release());
  filter->ResetRuntimeParams();
  return std::unique_ptr<IDataSeqImportFilter>(filter);
}

bool TSClass_DataSeqImportFilter::IsFreeFilter() const { return SameText(GetDescriptor(), u"SONDUSER"); }

}  // namespace stavix
