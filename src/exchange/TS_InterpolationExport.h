#pragma once
// The interpolation export settings: the grid-interpolation program's
// scripting executable, its command-line parameter and the script templates
// (a script text, a description and the number format of the temporary CSV
// file the script reads). They are one object in the configuration folder's
// "InterpolationTemplates.set". The system stores the scripter's path and
// the scripts; it never starts the program.
#include <cstdint>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_CommandScripts;

// 1 ScripterPath, 2 ScripterExecuteParam, 3 Scripts (the script templates).
class TSClass_SurferScriptContainer : public TS_Stavix {
  STAVIX_CLASS(TSClass_SurferScriptContainer, TS_Stavix)
 public:
  static constexpr const char16_t* kDefaultScripterPath =
      u"C:\\program files\\golden software\\surfer\\scripter\\scripter.exe";
  static constexpr const char16_t* kDefaultScripterExecuteParam = u"-x";

  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7280); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 129; }

  String ScripterPath() const { return GetPVString(1); }
  void SetScripterPath(const String& v) { SetPVString(1, v); }
  String ScripterExecuteParam() const { return GetPVString(2); }
  void SetScripterExecuteParam(const String& v) { SetPVString(2, v); }
  TSClass_CommandScripts* Scripts() const;
};

// 1 ScriptContainer. The template file's stream identity is
// "Stavix20-InterpolationExport" 3.3; files up to 3.3 are read, a file of
// major version 2 or older is an old format that is not read (see
// LoadStavixClassFromStream).
class TSClass_InterpolationExport : public TS_Stavix {
  STAVIX_CLASS(TSClass_InterpolationExport, TS_Stavix)
 public:
  // A template file above this size is refused with 1686 unread.
  static constexpr uint64_t kMaxFileBytes = uint64_t(16) << 20;

  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 338; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Checks the header (1633 foreign, 1627 newer than 3.3). Major version 3
  // and newer: read as usual. Older: asks 10127 whether the file may be
  // converted; unless the answer is yes 1044 names the template file, which
  // stays unchanged; on yes the file is renamed to ".bak" and nothing is
  // read (the object keeps its defaults, so that UpdateToFile writes the
  // new format). The service has no user: the question answers no.
  void LoadStavixClassFromStream(TStream& s) override;
  String GetClassFileName() const override { return templateFile_; }
  void SetClassFileName(const String& name) override { templateFile_ = name; }

  TSClass_SurferScriptContainer* ScriptContainer() const;
  // Whether the template file exists and was read by the last Prepare.
  bool ScriptsOK() const { return scriptsOK_; }
  // The template file used: set explicitly, else the configuration folder's
  // "InterpolationTemplates.set" of the process's main configuration.
  String TemplateFile() const;

  // ScriptsOK := whether the template file exists; when it does, the file
  // is read into the object (failures pass on). Returns ScriptsOK.
  bool Prepare();
  // Creates the template file's folder when missing (2759 on failure) and
  // writes the object with its stream header.
  void UpdateToFile();

  // The identity written and checked.
  static TSTMIdf InterpolationExportIdentifier();

 private:
  bool scriptsOK_ = false;
  String templateFile_;
};

void AddInterpolationExportClasses();

}  // namespace stavix
