/*
 * Keeps the interpolation script templates in one settings object and moves it between memory and
 * its template file. Prepare finds the file, checks its size and loads it through the stream
 * method, which either reads the current format or offers to set an old file aside. UpdateToFile
 * writes the object back under the same stream identity. Both take the path from TemplateFile,
 * where an explicitly set name wins over the configuration.
 */
#include "exchange/TS_InterpolationExport.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"
#include "service/TS_ConfigObjects.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// The identity entry of the template file in the core's table.
constexpr int kInterpolationStreamEntry = 34;

}  // namespace

// ------------------------------------------------------------------ script container

STAVIX_IMPLEMENT_CLASS(TSClass_SurferScriptContainer, TS_Stavix)

void TSClass_SurferScriptContainer::InitProperties() {
  inherited::InitProperties();
  // The defaults are set only when InitProperty reports a new property, so a stored path or
  // parameter is not overwritten.
  if (InitProperty<TS_PropertyString>(1)) SetScripterPath(kDefaultScripterPath);
  if (InitProperty<TS_PropertyString>(2)) SetScripterExecuteParam(kDefaultScripterExecuteParam);
  InitStavixClass<TSClass_CommandScripts>(3, 1);
}

String TSClass_SurferScriptContainer::GetUserClassName() const { return GetMessage(3489); }

TSClass_CommandScripts* TSClass_SurferScriptContainer::Scripts() const {
  return GetChild<TSClass_CommandScripts>(3);
}

// ------------------------------------------------------------------ interpolation export

STAVIX_IMPLEMENT_CLASS(TSClass_InterpolationExport, TS_Stavix)

TSTMIdf TSClass_InterpolationExport::InterpolationExportIdentifier() {
  // The core's table lists this identity as 3.0; the file is written as 3.3,
  // and files up to 3.3 are read.
  TSTMIdf idf = StreamIdentifier(kInterpolationStreamEntry);
  idf.STM_SVHi = idf.STM_LVHi = 3;
  idf.STM_SVLo = idf.STM_LVLo = 3;
  return idf;
}

void TSClass_InterpolationExport::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SurferScriptContainer>(1, 1);
}

void TSClass_InterpolationExport::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // This flag is run-time state, not a stored property, so it starts as false until Prepare has
  // looked for the file.
  scriptsOK_ = false;
}

String TSClass_InterpolationExport::GetUserClassName() const { return GetMessage(4951); }

TSTMIdf TSClass_InterpolationExport::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  // Writing and the header check in the load method share this identity, so the two cannot drift
  // apart.
  return InterpolationExportIdentifier();
}

TSClass_SurferScriptContainer* TSClass_InterpolationExport::ScriptContainer() const {
  return GetChild<TSClass_SurferScriptContainer>(1);
}

// Falls back step by step: the set name, then the configured file, then an empty string when there
// is no configuration or no system section. Callers must therefore expect an empty path.
String TSClass_InterpolationExport::TemplateFile() const {
  if (!templateFile_.empty()) return templateFile_;
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  return system ? system->SurferTemplateFile() : String();
}

void TSClass_InterpolationExport::LoadStavixClassFromStream(TStream& s) {
  const uint64_t start = s.Position();
  const TSTMVersion version = ReadStreamHeader(s, InterpolationExportIdentifier());  // 1633, 1627
  // Reading the header moved the stream, and the inherited load has to begin at the header again.
  s.SetPosition(start);
  SetLastReadVersion(kInterpolationStreamEntry, version.VHi, version.VLo);
  // Versions 3.0 to 3.3 are read here, while 2.x and older go on to the question below.
  if (version.VHi > 2) {
    inherited::LoadStavixClassFromStream(s);
    return;
  }
  // The text mode set for this reading is not used by it.
  (void)TakePendingTextMode();
  const String file = TemplateFile();
  const String backup = ChangeExt(file, u".bak");
  const int answer = MessageDlgResFmtButtons(10127, {file, backup}, 1732, TMsgDlgType::mtConfirmation,
                                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo);
  if (answer != mrYes) throw EStavixError::CreateResFmt(1044, {file});
  if (!file.empty()) {
    std::error_code ec;
    // An existing backup file of the same name is replaced by the rename.
    std::filesystem::rename(ToUtf8(file), ToUtf8(backup), ec);  // a failure is ignored
  }
}

bool TSClass_InterpolationExport::Prepare() {
  const String file = TemplateFile();
  scriptsOK_ = !file.empty() && FileExists(file);
  if (!scriptsOK_) return false;
  // Fixes the path found, so a later UpdateToFile writes to this file even if the configuration
  // has changed meanwhile.
  templateFile_ = file;
  std::error_code ec;
  const auto size = std::filesystem::file_size(ToUtf8(file), ec);
  // The size is checked before the file is loaded into memory. The limit is 16 * 1048576 =
  // 16777216 bytes, and a file of exactly that size still passes. A failed size query raises the
  // same message.
  if (ec || size > kMaxFileBytes) throw EStavixError::CreateResFmt(1686, {file});
  TStavixStream s;
  s.LoadFromFile(ToUtf8(file));
  LoadStavixClassFromStream(s);
  return scriptsOK_;
}

void TSClass_InterpolationExport::UpdateToFile() {
  const String file = TemplateFile();
  if (file.empty()) throw EStavixError::CreateResFmt(1709, {file});
  // The folder must exist before the save can create the file in it.
  ForceFileDirectory(file);
  SaveStavixClassToFile(ToUtf8(file));
}

void AddInterpolationExportClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SurferScriptContainer::StaticClassInfo());
    AddImplementedClass(TSClass_InterpolationExport::StaticClassInfo());
  });
}

}  // namespace stavix
