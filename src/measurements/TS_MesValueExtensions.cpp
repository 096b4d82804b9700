/*
 * Loads, converts, saves and publishes the catalogue of methods, matrixes and laboratories.
 * LoadMesValueExtensions builds a new object, and its Initialize reads the current file, then
 * takes over an old method catalogue if there is one, then a method import file. Both sources are
 * deleted only after the result has been saved, so an interrupted takeover is repeated at the next
 * start. The finished object becomes the one global instance, which GetMethodNameByID uses for its
 * lookups.
 */
#include "measurements/TS_MesValueExtensions.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixLoaded.h"
#include "service/StavixServiceMainForm.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueExtensions, TS_Stavix)

namespace {

StavixPtr<TSClass_MesValueExtensions> gMesValueExtensions;

const char16_t* const kExtensionsFile = u"MESVALEXT.SYS";
const char16_t* const kLegacyMethodsFile = u"METHODEN.SYS";
const char16_t* const kMethodImportFile = u"Methoden_Import.txt";

// A failure the initialisation goes on after: it is written to the event log.
void MesValueLogSwallowed(const String& what, const std::exception& e) {
  ServiceEventLog_Information(what);
  ServiceEventLog_Error(e);
}

// With the error code overload a path that cannot be examined counts as no file instead of
// raising.
bool MesValueIsFile(const String& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ToUtf8(name), ec);
}

// Removes a converted source; a failure raises (the caller logs it).
void MesValueRemoveFile(const String& name) {
  std::error_code ec;
  // remove also returns false when the file was not there, so that case raises too.
  if (!std::filesystem::remove(ToUtf8(name), ec) || ec)
    throw std::runtime_error("Cannot delete file \"" + ToUtf8(name) + "\": " + ec.message());
}

}  // namespace

// The hooks are one shared object created at first use. They must be set before loading, since
// Initialize and SaveStandard call them.
TMesValueExtensionServices& MesValueExtensionServices() {
  static TMesValueExtensionServices services;
  return services;
}

void TSClass_MesValueExtensions::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_MesValueMethods>(1, 1);
  InitStavixClass<TSClass_MesValueMatrixes>(2, 2);
  InitStavixClass<TSClass_MesValueLaboratories>(3, 3);
}

String TSClass_MesValueExtensions::GetUserClassName() const { return GetMessage(7887); }

void TSClass_MesValueExtensions::LoadStavixClassFromStream(TStream& s) {
  // The pending mode is taken before the header is read, and a file whose high version number is 1
  // or less overrides it with 0.
  uint8_t mode = TakePendingTextMode();
  int16_t oldId = 0;
  const TSTMVersion v = ReadStreamHeader(s, GetStmIdf(oldId));
  // The first generation of this file stored 8-bit texts; the reader's own
  // mode applies to this reading only.
  if (v.VHi <= 1) mode = 0;
  TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
}

void TSClass_MesValueExtensions::SaveToFolder(const String& folder) {
  // Folder and name are joined as they are, so the folder must end with its separator.
  const std::string file = ToUtf8(folder + kExtensionsFile);
  // A write-protected file stays as it is: writing it fails like on a
  // read-only medium (the replacing rename would ignore the protection).
  struct stat st;
  // 0222 covers the write bits of owner, group and others: mode 0444 is refused, 0644 passes. If
  // the file does not exist, stat fails and saving goes on.
  if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
    throw std::runtime_error("Cannot write file \"" + file + "\": the file is read-only");
  SaveStavixClassToFile(file);
}

void TSClass_MesValueExtensions::SaveStandard() {
  const auto& folder = MesValueExtensionServices().SyslibFolder;
  // Without a folder hook the bare file name is used, which is relative to the current directory.
  SaveToFolder(folder ? folder() : String());
}

void TSClass_MesValueExtensions::Initialize(const String& folder) {
  // This load stands outside the try blocks, so an error in it leaves Initialize and no catalogue
  // is published.
  if (MesValueIsFile(folder + kExtensionsFile)) LoadStavixClassFromFile(ToUtf8(folder + kExtensionsFile));

  const String methodsFile = folder + kLegacyMethodsFile;
  if (MesValueIsFile(methodsFile)) {
    const auto& convert = MesValueExtensionServices().ConvertLegacyMethods;
    // A missing converter, or an error raised by it, also ends the initialisation; only the save
    // and the removal below are logged and passed over.
    if (!convert) throw EStavixError::CreateRes(1630);
    convert(methodsFile, *this);
    // The old catalogue goes only once the new file holds its methods; else
    // it is converted again at the next start.
    try {
      SaveToFolder(folder);
      MesValueRemoveFile(methodsFile);
    } catch (const std::exception& e) {
      MesValueLogSwallowed(methodsFile, e);
    }
  }

  // The import runs after the conversion, so its methods replace those just converted.
  const String importFile = folder + kMethodImportFile;
  if (MesValueIsFile(importFile)) {
    try {
      std::error_code ec;
      const uint64_t size = std::filesystem::file_size(ToUtf8(importFile), ec);
      // The size is checked before the text is read into memory; a size that cannot be determined
      // is refused as well.
      if (ec || size > kMaxMethodImportFileSize) throw EStavixError::CreateResFmt(1686, {importFile});
      Ext_Str::StringList lines;
      Ext_Str::SplitLines(Ext_Str::LoadTextFile(importFile), &lines);
      // The methods are replaced only by a complete import.
      auto imported = TS_Stavix::CreateRoot<TSClass_MesValueMethods>();
      imported->ImportMethods(std::vector<String>(lines.begin(), lines.end()));
      // From here the old methods are gone from memory. If the save then fails, the imported ones
      // stay in use and the import file remains for the next start.
      GetMethods()->FreeAll();
      GetMethods()->AddCollectionClassItems(*imported);
      SaveToFolder(folder);
      MesValueRemoveFile(importFile);
    } catch (const std::exception& e) {
      MesValueLogSwallowed(importFile, e);
    }
  }
}

// Text that is not a number, or a number below 1, gives an empty name: "12" is looked up, "0" and
// "-3" are not. The lookup goes to the global instance, not to this object, so it finds nothing
// while that is still loading.
String TSClass_MesValueExtensions::GetMethodNameByID(const String& AMethodId) {
  int32_t id = 0;
  if (!Ext_Str::TryTextToInt(AMethodId, id) || id <= 0) return String();
  const TSClass_MesValueExtensions* global = gMesValueExtensions.get();
  if (!global || !global->GetMethods()) return String();
  return global->GetMethods()->GetMethodName(id);
}

TSClass_MesValueExtensions* MesValueExtensions() { return gMesValueExtensions.get(); }

void LoadMesValueExtensions(const String& syslibFolder) {
  // The old instance goes first and the new one is published only after Initialize returns. If
  // that raises, MesValueExtensions gives null, and pointers taken earlier are invalid in either
  // case.
  gMesValueExtensions.reset();
  auto extensions = TS_Stavix::CreateRoot<TSClass_MesValueExtensions>();
  extensions->Initialize(syslibFolder);
  gMesValueExtensions = std::move(extensions);
}

void FreeMesValueExtensions() { gMesValueExtensions.reset(); }

void AddMesValueExtensionClasses() {
  static std::once_flag once;
  // Repeated or concurrent calls register the classes once; callers that arrive meanwhile wait
  // until it is done.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_MesValueMatrix::StaticClassInfo());
    AddImplementedClass(TSClass_MesValueMatrixes::StaticClassInfo());
    AddImplementedClass(TSClass_MesValueLaboratory::StaticClassInfo());
    AddImplementedClass(TSClass_MesValueLaboratories::StaticClassInfo());
    AddImplementedClass(TSClass_MesValueExtensions::StaticClassInfo());
  });
}

}  // namespace stavix
