// The installation's own paper formats, kept in "PAPERSIZES.SYS" of the
// system library and offered beside the built-in formats.
#pragma once

#include <mutex>
#include <string>

#include "graphics/TS_PaperSizes.h"

namespace stavix {

class TSClass_SystemPaperSizes : public TS_Stavix {
  STAVIX_CLASS(TSClass_SystemPaperSizes, TS_Stavix)
 public:
  // Files of version 1.0 and 1.1 are read; version 1.0 is written.
  static constexpr uint8_t kReadMinorVersion = 1;

  void InitProperties() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromFile(const std::string& fileName, bool checkHeader = true) override;

  TSClass_PaperSizes* PaperSizes() const { return GetChild<TSClass_PaperSizes>(1); }
  // The system library folder (with a trailing delimiter) the file lives in.
  void SetSyslibFolder(const String& folder) { syslibFolder_ = folder; }

  // Appends a copy of every format of the list that comes only from a
  // graphic, then writes "PAPERSIZES.SYS" of the system library folder (also
  // when nothing was added). Guarded: requests may call it at the same time.
  void AddGraphicToUser(const TSClass_PaperSizes& APaperSizes);
  // Copies of the formats into the list (under the same guard).
  void CopyPaperSizesTo(TSClass_PaperSizes& into) const;

 private:
  mutable std::mutex lock_;
  String syslibFolder_;
  bool reading_ = false;  // the header check accepts version 1.1
};

// The process-wide system paper sizes (null before the start-up step).
TSClass_SystemPaperSizes* SystemPaperSizes();
// Creates the object, reads "PAPERSIZES.SYS" of the folder when it exists
// (a header error passes) and lets AddInstallationPaperSizes offer its formats.
void LoadSystemPaperSizes(const String& syslibFolder);
void FreeSystemPaperSizes();

// Registers the class (once).
void AddSystemPaperSizesClasses();

}  // namespace stavix
