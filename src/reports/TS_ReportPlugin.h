#pragma once
// One configured report plug-in: the name report definitions refer to it
// by, the program that computes its reports, the module name handed on in
// its input and whether it also runs for an element without a database.
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ReportPlugin : public TS_Stavix {
  STAVIX_CLASS(TSClass_ReportPlugin, TS_Stavix)
 public:
  void InitProperties() override;
  // The plug-in name: look-ups by name in the list find the entry by it.
  String GetUserClassName() const override { return PluginName(); }
  void SetUserClassName(const String& name) override { SetPluginName(name); }

  String PluginName() const { return GetPVString(1); }
  void SetPluginName(const String& v) { SetPVString(1, v); }
  // The plug-in program: the path of an executable (a relative path is
  // taken from the folder of the configuration file the list was read from).
  String PluginServer() const { return GetPVString(2); }
  void SetPluginServer(const String& v) { SetPVString(2, v); }
  String PluginModul() const { return GetPVString(3); }
  void SetPluginModul(const String& v) { SetPVString(3, v); }
  bool ExecuteWithoutData() const { return GetPVBoolean(4); }
  void SetExecuteWithoutData(bool v) { SetPVBoolean(4, v); }
};

void AddReportPluginClass();

}  // namespace stavix
