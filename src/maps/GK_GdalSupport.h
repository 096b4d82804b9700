#pragma once
// Private to the kit's sources: GDAL start-up, quiet error scopes and the
// conversion of our texts to GDAL's UTF-8 file names. Includes GDAL headers;
// never include it outside GK_*.cpp.
#include <string>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include "core/StavixTypes.h"

namespace stavix::gk::detail {

// Registers GDAL's drivers once per process.
void EnsureGdal();

// Keeps GDAL's messages off stderr for the calls of this scope and remembers
// the last one (the handler stack is per thread).
class GdalErrorScope {
 public:
  GdalErrorScope();
  ~GdalErrorScope();
  GdalErrorScope(const GdalErrorScope&) = delete;
  GdalErrorScope& operator=(const GdalErrorScope&) = delete;
  std::string LastMessage() const;
};

// Reads our WKT text (WKT2) into a spatial reference.
inline OGRErr ImportWkt(OGRSpatialReferenceH srs, const std::string& wkt) {
  char* p = const_cast<char*>(wkt.c_str());
  return OSRImportFromWkt(srs, &p);
}

// "what: file: GDAL's last message".
std::string Describe(const char* what, const String& fileName);

// Upper-case extension without the dot ("" when none).
String ExtensionOf(const String& fileName);

// Writes into a fresh folder beside the target and moves every file written
// there into the target's folder on Commit (so a failed write leaves no
// partial files under the target's name). The folder is removed in the
// destructor.
class StagedOutput {
 public:
  explicit StagedOutput(const String& targetFileName);
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  // The name to hand GDAL (same base name, in the staging folder).
  const std::string& StagedName() const { return staged_; }
  void Commit();

 private:
  std::string dir_;
  std::string staged_;
  std::string targetDir_;
};

}  // namespace stavix::gk::detail
