#include "reports/TS_ReportPlugins.h"

#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportPlugins, TS_Stavix)

namespace {

StavixPtr<TSClass_ReportPlugins> gReportPlugins;

// The sections of an INI content by their upper-case names, each with its
// lines: one pass over the content.
using TSectionLines = std::unordered_map<String, std::vector<String>>;
TSectionLines SectionsOf(const TMemIniFile& ini) {
  std::vector<String> all;
  ini.GetStrings(all);
  TSectionLines sections;
  std::vector<String>* current = nullptr;
  for (String& line : all) {
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']')
      current = &sections[UpperCaseAscii(StringView(line).substr(1, line.size() - 2))];
    else if (current && !line.empty())
      current->push_back(std::move(line));
  }
  return sections;
}

// The value of the first line of the key (as the INI file's look-up finds
// it); empty without one.
String ValueOf(const std::vector<String>& lines, StringView key) {
  for (const String& line : lines) {
    const size_t p = line.find(u'=');
    if (p != String::npos && SameText(StringView(line).substr(0, p), key)) return line.substr(p + 1);
  }
  return String();
}

// A value that becomes a program path or a line of a plug-in's input must
// not hold a control character (a line break would add lines to the input,
// a zero character cut the path).
String CheckedValue(const std::vector<String>& lines, const String& section, const String& key) {
  String value = ValueOf(lines, key);
  for (char16_t c : value)
    if (c < 0x20 || c == 0x7F) throw EStavixError::CreateResFmt(61560, {Variant(section), Variant(key)});
  return value;
}

struct TPluginEntry {
  String Name, Server, Module;
  bool WithoutData = false;
};

// The entry a section describes; none when it lacks a name or a program.
std::optional<TPluginEntry> EntryOf(const std::vector<String>& lines, const String& section) {
  TPluginEntry e;
  e.Name = CheckedValue(lines, section, u"Name");
  if (e.Name.empty()) return std::nullopt;
  e.Server = CheckedValue(lines, section, u"Server");
  if (e.Server.empty()) return std::nullopt;
  e.Module = CheckedValue(lines, section, u"Module");
  e.WithoutData = SameText(ValueOf(lines, u"ExecuteWithoutData"), u"True");
  return e;
}

String FolderOf(const String& fileName) {
  const size_t slash = fileName.find_last_of(u'/');
  return slash == String::npos ? String() : fileName.substr(0, slash + 1);
}

}  // namespace

void AddReportPluginClasses() {
  AddReportPluginClass();
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_ReportPlugins::StaticClassInfo()); });
}

void TSClass_ReportPlugins::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportPlugin>();
}

void TSClass_ReportPlugins::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ReportPlugin::StaticClassInfo();
  options.MinItemCount = 0;
}

void TSClass_ReportPlugins::ReadFromConfig(const String& configFileName) {
  FreeAll();
  configFolder_ = FolderOf(configFileName);
  TExtIniFile ini(configFileName);
  std::vector<String> names;
  ini.ReadSectionValuesReduced(u"ReportPlugins", names);
  const TSectionLines sections = SectionsOf(ini);
  // Work linear in the file: a section named several times is read once.
  std::unordered_map<String, std::optional<TPluginEntry>> entries;
  for (const String& name : names) {
    if (name.empty()) continue;
    const String key = UpperCaseAscii(name);
    auto known = entries.find(key);
    if (known == entries.end()) {
      const auto section = sections.find(key);
      std::optional<TPluginEntry> entry;
      if (section != sections.end() && !section->second.empty()) entry = EntryOf(section->second, name);
      known = entries.emplace(key, std::move(entry)).first;
    }
    if (!known->second) continue;
    const TPluginEntry& e = *known->second;
    auto* plugin =
        static_cast<TSClass_ReportPlugin*>(AddClassToCollection(TSClass_ReportPlugin::StaticClassInfo()));
    plugin->SetPluginName(e.Name);
    plugin->SetPluginServer(e.Server);
    plugin->SetPluginModul(e.Module);
    plugin->SetExecuteWithoutData(e.WithoutData);
  }
}

void TSClass_ReportPlugins::GetItems(std::vector<String>& list) const {
  list.push_back(GetMessage(3343));
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_ReportPlugin* p = Plugin(i)) list.push_back(p->PluginName());
}

const TSClass_ReportPlugin* TSClass_ReportPlugins::Plugin(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ReportPlugin>() : nullptr;
}

const TSClass_ReportPlugin* TSClass_ReportPlugins::FindPlugin(StringView name) const {
  if (name.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_ReportPlugin* p = Plugin(i);
    if (p && SameText(p->PluginName(), name)) return p;
  }
  return nullptr;
}

const TSClass_ReportPlugins* ReportPlugins() { return gReportPlugins.get(); }

void LoadReportPlugins(const String& configFileName) {
  // The list exists before it is filled, so that an error while reading
  // keeps what was read up to it.
  gReportPlugins = TS_Stavix::CreateGlobal<TSClass_ReportPlugins>();
  gReportPlugins->ReadFromConfig(configFileName);
}

void FreeReportPlugins() { gReportPlugins.reset(); }

void RegisterReportPluginStep() {
  // Guarded: an error while reading keeps the entries read up to it and the
  // service starts.
  AddSystemLibraryStep(
      TSystemLibraryStep::ReportPlugins, u"Report plug-ins",
      [](const String&) {
        const TSClass_StavixConfig* config = StavixConfig();
        LoadReportPlugins(config ? config->GetStavixIniFileName() : String());
      },
      [] { FreeReportPlugins(); });
}

}  // namespace stavix
