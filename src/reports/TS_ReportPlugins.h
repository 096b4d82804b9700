#pragma once
// The report plug-ins the service knows: read from the sections
// "ReportPlugins" of the main configuration file at start-up into one
// process-wide list, which is only read afterwards (parallel requests look
// plug-ins up in it) and freed at stop.
#include <vector>

#include "core/TS_OBJ.h"
#include "reports/TS_ReportPlugin.h"

namespace stavix {

class TCollectionOptions;

class TSClass_ReportPlugins : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportPlugins, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  // Replaces the content by the plug-ins configured in the INI file. The
  // entries are appended as they are read, so an error in one section (a
  // value holding a control character, an unreadable file) leaves the
  // entries read before it.
  void ReadFromConfig(const String& configFileName);
  // Message 3343 ("not chosen"), then every plug-in name in order.
  void GetItems(std::vector<String>& list) const;
  // The first entry of the name, ignoring case; none for an empty name.
  const TSClass_ReportPlugin* FindPlugin(StringView name) const;
  int PluginCount() const { return Count(); }
  const TSClass_ReportPlugin* Plugin(int index) const;
  // The folder of the configuration file the list was read from (ending
  // with a delimiter; empty before a read): relative program paths of the
  // entries start there.
  const String& ConfigFolder() const { return configFolder_; }

 private:
  String configFolder_;
};

void AddReportPluginClasses();

// The process-wide list: created empty and filled by the start-up step,
// freed at stop; none while the service is not started.
const TSClass_ReportPlugins* ReportPlugins();
// Creates the empty list (replacing one made before) and fills it from the
// configuration file; errors while reading pass on, the entries read before
// them stay in the list.
void LoadReportPlugins(const String& configFileName);
void FreeReportPlugins();
// Registers the guarded start-up step that fills the list from the main
// configuration file (STAVIX.INI) and frees it at stop.
void RegisterReportPluginStep();

}  // namespace stavix
