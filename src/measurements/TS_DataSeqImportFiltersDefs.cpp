/*
 * Holds the one process-wide set of import filter definitions and fills it at start-up. Loading
 * reads the file into a new object and renews the special filters there; a standard exception on
 * the way replaces that object by one with the built-in filters, and only the finished object is
 * moved into the global pointer. Both ways end in ReplaceSpezialFilters, so DUNIPLOT and ROSTSOND
 * are made anew whatever the file contains. Lookups go by descriptor and ignore case.
 */
#include "measurements/TS_DataSeqImportFiltersDefs.h"

#include <filesystem>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixLoaded.h"
#include "service/StavixServiceMainForm.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqImportFiltersDefs, TS_Stavix)

namespace {

StavixPtr<TSClass_DataSeqImportFiltersDefs> gFiltersDefs;

constexpr uint16_t kDSFilterMsgSeries = 1746;
constexpr uint16_t kDSFilterMsgUserFormat = 5928;
constexpr uint8_t kDSFilterCPTDecimals = 3;

const char16_t* const kDSUserFilter = u"SONDUSER";
const char16_t* const kDSUniplotFilter = u"DUNIPLOT";
const char16_t* const kDSRostFilter = u"ROSTSOND";

// Texts are kept as message numbers and turned into text when a filter is made. The length of
// Series is also the filter's series count.
struct TDSBuiltInFilter {
  const char16_t* Descriptor;
  uint16_t DisplayName;
  std::vector<uint16_t> Series;
};

const std::vector<TDSBuiltInFilter>& DSCPTFilters() {
  static const std::vector<TDSBuiltInFilter> filters{
      {u"CPT3PARA", 9061, {9073, 9074, 9075}},
      {u"CPT4PARA", 9072, {9073, 9074, 9076, 9075}},
      {u"CPT5PARA", 9078, {9073, 9074, 9076, 9077, 9075}},
  };
  return filters;
}

String DSUserFilterName() { return GetMessage(kDSFilterMsgUserFormat) + u"..."; }

}  // namespace

TDataSeqImportFilterServices& DataSeqImportFilterServices() {
  static TDataSeqImportFilterServices services;
  return services;
}

void TSClass_DataSeqImportFiltersDefs::InitProperties() {
  inherited::InitProperties();
  // Slot 1 is the one that Filters() reads, so the two numbers must stay equal.
  InitStavixClass<TSClass_DataSeqImportFilters>(1);
}

TSTMIdf TSClass_DataSeqImportFiltersDefs::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kOldStreamClassId;
  return StreamIdentifierOfClass(ClassName());
}

void TSClass_DataSeqImportFiltersDefs::LoadStavixClassFromStream(TStream& s) {
  const uint8_t mode = TakePendingTextMode();
  int16_t oldId = 0;
  // Reading the header moves the stream on. The converter expects the stream at its header, so the
  // start is kept for the way back.
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, GetStmIdf(oldId));
  if (v.VHi >= 1) {
    TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
    return;
  }
  // The previous generation's filters are converted by the legacy area,
  // whose reader reads 8-bit texts for this conversion only.
  const auto& convert = DataSeqImportFilterServices().ConvertLegacyFilters;
  // Without a converter a version 0 stream ends here. During start-up LoadDataSeqImportFiltersDefs
  // catches this error and turns to the built-in filters.
  if (!convert) throw EStavixError::CreateResFmt(1627, {int(v.VHi), int(v.VLo)});
  s.SetPosition(start);
  convert(s, *this);
}

TSClass_DataSeqImportFilter* TSClass_DataSeqImportFiltersDefs::GetFilterByDescriptor(StringView descriptor) const {
  const TSClass_DataSeqImportFilters* filters = Filters();
  if (!filters) return nullptr;
  for (int i = 0; i < filters->Count(); ++i)
    if (SameText(filters->Filter(i)->GetDescriptor(), descriptor)) return filters->Filter(i);
  return nullptr;
}

TSClass_DataSeqImportFilter* TSClass_DataSeqImportFiltersDefs::NeedFilter(StringView descriptor) const {
  TSClass_DataSeqImportFilter* filter = GetFilterByDescriptor(descriptor);
  if (!filter) throw EStavixError::CreateResFmt(3354, {String(descriptor)});
  return filter;
}

String TSClass_DataSeqImportFiltersDefs::GetNewDescriptor() const {
  int32_t last = 0;
  const TSClass_DataSeqImportFilters* filters = Filters();
  // Runs from the end and stops at the first usable number, so position decides and not size:
  // SFLT0007 followed by SFLT0003 gives SFLT0004.
  for (int i = filters ? filters->Count() - 1 : -1; i >= 0; --i) {
    const String d = filters->Filter(i)->GetDescriptor();
    if (!StartsWithText(d, u"SFLT")) continue;
    int32_t number = 0;
    // The prefix test has made sure of four characters, so position 4 is a valid start even when
    // nothing follows the prefix.
    if (!Ext_Str::TryTextToInt(StringView(d).substr(4, 4), number)) continue;
    last = number;
    break;
  }
  return u"SFLT" + Ext_Str::IntToStrZeroPad(int64_t(last) + 1, 4);
}

void TSClass_DataSeqImportFiltersDefs::GetFilterNames(std::vector<String>& list, bool withUser) const {
  list.clear();
  const TSClass_DataSeqImportFilters* filters = Filters();
  for (int i = 0; filters && i < filters->Count(); ++i) {
    const TSClass_DataSeqImportFilter* f = filters->Filter(i);
    if (!withUser && SameText(f->GetDescriptor(), kDSUserFilter)) continue;
    list.push_back(f->DisplayName() + u" [" + f->GetDescriptor() + u"]");
  }
}

// Appends without looking for filters of the same descriptor, so it is meant for a new, empty list
// as in LoadDataSeqImportFiltersDefs.
void TSClass_DataSeqImportFiltersDefs::InitDefaultFilters() {
  TSClass_DataSeqImportFilters* filters = Filters();
  TSClass_DataSeqImportFilter* user = filters->AddFilter();
  user->SetDescriptor(kDSUserFilter);
  user->SetDisplayName(DSUserFilterName());
  user->SetSeriesCount(1);
  // CPT4PARA, for example, gets four series named by the messages 9073, 9074, 9076 and 9075, each
  // with three decimals.
  for (const TDSBuiltInFilter& b : DSCPTFilters()) {
    TSClass_DataSeqImportFilter* f = filters->AddFilter();
    f->SetDescriptor(b.Descriptor);
    f->SetDisplayName(GetMessage(b.DisplayName));
    f->SetSeriesCount(int32_t(b.Series.size()));
    for (size_t i = 0; i < b.Series.size(); ++i) {
      f->SetSeriesName(int32_t(i), GetMessage(b.Series[i]));
      f->SetSeriesDecimals(int32_t(i), kDSFilterCPTDecimals);
    }
  }
  ReplaceSpezialFilters();
}

void TSClass_DataSeqImportFiltersDefs::ReplaceSpezialFilters() {
  TSClass_DataSeqImportFilters* filters = Filters();
  // SONDUSER is reset where it exists but not added where it is missing.
  if (TSClass_DataSeqImportFilter* user = GetFilterByDescriptor(kDSUserFilter)) {
    user->SetReduction(1);
    user->SetDisplayName(DSUserFilterName());
    user->SetSeriesCount(1);
    user->SetSeriesName(0, GetMessage(kDSFilterMsgSeries) + u" 1");
  }
  // Counting down keeps the indexes still to be visited unchanged when an item is removed.
  for (int i = filters->Count() - 1; i >= 0; --i) {
    const TSClass_DataSeqImportFilter* f = filters->Filter(i);
    if (f->GetIsUniPlot() || SameText(f->GetDescriptor(), kDSRostFilter)) filters->AtFree(i);
  }
  TSClass_DataSeqImportFilter* uniplot = filters->AddFilter();
  uniplot->SetDescriptor(kDSUniplotFilter);
  uniplot->SetDisplayName(GetMessage(9140));
  uniplot->PrepareBasicUniplot();
  TSClass_DataSeqImportFilter* rost = filters->AddFilter();
  rost->SetDescriptor(kDSRostFilter);
  rost->SetDisplayName(GetMessage(9090));
}

void TSClass_DataSeqImportFiltersDefs::SaveImportFilterDefs(const std::string& fileName) {
  SaveStavixClassToFile(fileName);
}

TSClass_DataSeqImportFiltersDefs* DataSeqImportFiltersDefs() { return gFiltersDefs.get(); }

void LoadDataSeqImportFiltersDefs(const String& syslibFolder) {
  // Folder and name are joined as they are, so the folder must end with its path separator.
  const String file = syslibFolder + u"SONIFLTR.SYS";
  auto defs = TS_Stavix::CreateRoot<TSClass_DataSeqImportFiltersDefs>();
  try {
    defs->LoadStavixClassFromFile(ToUtf8(file));
    defs->ReplaceSpezialFilters();
  } catch (const std::exception& e) {
    // With an error code the existence test reports a failure instead of throwing a second
    // exception inside the handler.
    std::error_code ec;
    if (std::filesystem::exists(ToUtf8(file), ec)) {
      ServiceEventLog_Information(file);
      ServiceEventLog_Error(e);
    }
    // Starts over with a new object, since the failed load may have left some filters in the first
    // one.
    defs = TS_Stavix::CreateRoot<TSClass_DataSeqImportFiltersDefs>();
    defs->InitDefaultFilters();
  }
  gFiltersDefs = std::move(defs);
}

void FreeDataSeqImportFiltersDefs() { gFiltersDefs.reset(); }

void AddDataSeqImportFilterClasses() {
  static std::once_flag once;
  // A second caller, also one in another thread, returns only after the first registration is
  // complete.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_DataSeqImportSerie::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqImportSeries::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqImportFilter::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqImportFilters::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqImportFiltersDefs::StaticClassInfo());
  });
}

}  // namespace stavix
