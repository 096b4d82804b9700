#include "reports/TS_ReportPlugins.h"

#include <mutex>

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

// A value that becomes a program path or a line of a plug-in's input must
// not hold a control character (a line break would add lines to the input,
// a zero character cut the path).
String CheckedValue(const TExtIniFile& ini, const String& section, const String& key) {
  String value = ini.ReadString(section, key, String());
  for (char16_t c : value)
    if (c < 0x20 || c == 0x7F) throw EStavixError::CreateResFmt(61560, {Variant(section), Variant(key)});
  return value;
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
  std::vector<String> sections;
  ini.ReadSectionValuesReduced(u"ReportPlugins", sections);
  for (const String& section : sections) {
    if (section.empty() || !ini.SectionExists(section)) continue;
    std::vector<String> lines;
    ini.ReadSectionValues(section, lines);
    if (lines.empty()) continue;
    const String name = CheckedValue(ini, section, u"Name");
    if (name.empty()) continue;
    const String server = CheckedValue(ini, section, u"Server");
    if (server.empty()) continue;
    const String module = CheckedValue(ini, section, u"Module");
    auto* plugin =
        static_cast<TSClass_ReportPlugin*>(AddClassToCollection(TSClass_ReportPlugin::StaticClassInfo()));
    plugin->SetPluginName(name);
    plugin->SetPluginServer(server);
    plugin->SetPluginModul(module);
    plugin->SetExecuteWithoutData(SameText(ini.ReadString(section, u"ExecuteWithoutData", String()), u"True"));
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
