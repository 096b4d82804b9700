// The process-wide data-sequence import filter definitions: the filters of
// "SONIFLTR.SYS" in the system library, completed by the built-in filters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "measurements/TS_DataSeqImportFilters.h"

namespace stavix {

class TSClass_DataSeqImportFiltersDefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqImportFiltersDefs, TS_Stavix)
 public:
  static constexpr int16_t kOldStreamClassId = 2008;

  void InitProperties() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // A stream of the previous generation (major version 0) is converted.
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_DataSeqImportFilters* Filters() const { return GetChild<TSClass_DataSeqImportFilters>(1); }

  // The first filter of the descriptor (ignoring case), or null.
  TSClass_DataSeqImportFilter* GetFilterByDescriptor(StringView descriptor) const;
  // The same; raises 3354 with the descriptor when there is none.
  TSClass_DataSeqImportFilter* NeedFilter(StringView descriptor) const;
  // "SFLT" and four digits: one more than the number of the last "SFLT"
  // filter whose number part is an integer; "SFLT0001" when there is none.
  String GetNewDescriptor() const;
  // "display name [descriptor]" of each filter; "SONDUSER" only with withUser.
  void GetFilterNames(std::vector<String>& list, bool withUser) const;
  // Appends SONDUSER and the three CPT filters, then renews the special filters.
  void InitDefaultFilters();
  // Resets SONDUSER; replaces every Uniplot filter and ROSTSOND by new
  // DUNIPLOT and ROSTSOND filters at the end.
  void ReplaceSpezialFilters();
  void SaveImportFilterDefs(const std::string& fileName);
};

// What the filter definitions need of the legacy area.
struct TDataSeqImportFilterServices {
  // Converts a previous-generation filter stream (at its header) into the
  // definitions. Unset: such a file is refused with 1627.
  std::function<void(TStream& s, TSClass_DataSeqImportFiltersDefs& defs)> ConvertLegacyFilters;
};
TDataSeqImportFilterServices& DataSeqImportFilterServices();

// The process-wide definitions: made by the start-up, read afterwards.
TSClass_DataSeqImportFiltersDefs* DataSeqImportFiltersDefs();
// Reads "SONIFLTR.SYS" of the folder and renews the special filters; when
// that fails in any way (a missing file included) the definitions are the
// built-in filters; the error of a file that exists is logged.
void LoadDataSeqImportFiltersDefs(const String& syslibFolder);
void FreeDataSeqImportFiltersDefs();

// Registers the classes of the import filters (once).
void AddDataSeqImportFilterClasses();

}  // namespace stavix
