// The additional specifications of measured values: the catalogues of
// analytical methods, matrices and research laboratories, one process-wide
// object kept in "MESVALEXT.SYS" of the system library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/TS_OBJ.h"
#include "measurements/TS_MesValueLaboratories.h"
#include "measurements/TS_MesValueMatrixes.h"
#include "measurements/TS_MesValueMethods.h"

namespace stavix {

class TSClass_MesValueExtensions : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesValueExtensions, TS_Stavix)
 public:
  // Largest "Methoden_Import.txt" that is read (bytes).
  static constexpr uint64_t kMaxMethodImportFileSize = 8u << 20;

  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8103); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  // Version 1 or lower is read with 8-bit texts of the system code page.
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_MesValueMethods* GetMethods() const { return GetChild<TSClass_MesValueMethods>(1); }
  TSClass_MesValueMatrixes* GetMatrixes() const { return GetChild<TSClass_MesValueMatrixes>(2); }
  TSClass_MesValueLaboratories* GetLaboratories() const { return GetChild<TSClass_MesValueLaboratories>(3); }

  // Reads "MESVALEXT.SYS" of the folder (ending with a delimiter) when it
  // exists, converts "METHODEN.SYS" and takes in "Methoden_Import.txt" when
  // they exist; a converted file is deleted once "MESVALEXT.SYS" holds its
  // methods. Raises when "MESVALEXT.SYS" or "METHODEN.SYS" cannot be read;
  // failures of writing and deleting are logged and the source stays.
  void Initialize(const String& folder);
  // Writes the object to "MESVALEXT.SYS" of the system library folder.
  void SaveStandard();
  void SaveToFolder(const String& folder);

  // The name of the method with that number in the process-wide object;
  // empty for a text that is no integer above 0, for an unknown number and
  // when there is no process-wide object.
  static String GetMethodNameByID(const String& AMethodId);
};

// What the value extensions need of the legacy area.
struct TMesValueExtensionServices {
  // Reads the previous generation's method catalogue (identity
  // "Stavix20-Methoden") and appends each method whose number the extensions
  // do not hold yet. Raises 1630 when it cannot be read. Unset: the file is
  // refused with 1630.
  std::function<void(const String& fileName, TSClass_MesValueExtensions& extensions)> ConvertLegacyMethods;
  // The system library folder (with a trailing delimiter) for SaveStandard.
  std::function<String()> SyslibFolder;
};
TMesValueExtensionServices& MesValueExtensionServices();

// The process-wide object: set by the start-up, read afterwards; null when
// the start could not make it.
TSClass_MesValueExtensions* MesValueExtensions();
// Creates and initialises it from the folder; on failure it stays null and
// the error passes.
void LoadMesValueExtensions(const String& syslibFolder);
void FreeMesValueExtensions();

// Registers the classes of the value extensions (once).
void AddMesValueExtensionClasses();

}  // namespace stavix
