// A set of codes a clause looks for: code patterns and INTREE groups, with
// the accepted quantity levels and fraction marks.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_SVQ_SearchDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_SearchDef, TS_Stavix)
 public:
  // Declares the texts and prepares the lists from what was stored.
  void InitProperties() override;
  void InitRuntimeFields() override { Prepare(); }
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;

  // The codes, separated by commas; an entry is a pattern ("%" any run, "_"
  // one character) or an INTREE group "INTREE(code, code)".
  String SingleDef() const { return GetPVString(1); }
  void SetSingleDef(const String& v) { SetPVString(1, v); }
  // The accepted quantity levels; empty accepts every level.
  String SingleQuant() const { return GetPVString(2); }
  void SetSingleQuant(const String& v) { SetPVString(2, v); }
  // The accepted fraction marks; empty accepts every mark.
  String SingleFZ() const { return GetPVString(3); }
  void SetSingleFZ(const String& v) { SetPVString(3, v); }

  bool DefIsEmpty() const { return SingleDef().empty(); }

  // Fills the three lists from the texts: the entries of the INTREE groups
  // first (each as "INTREE" followed by the code), then the plain entries.
  // The lists are prepared when the object is created, read or copied; an
  // editor that changes a text prepares again. Runs only read them, so a
  // loaded query never changes while it is shared.
  void Prepare();
  const std::vector<String>& ListDef() const { return listDef_; }
  const std::vector<String>& ListQuant() const { return listQuant_; }
  const std::vector<String>& ListFZ() const { return listFZ_; }

 private:
  std::vector<String> listDef_, listQuant_, listFZ_;
};

// The entries of a search-definition text as Prepare lists them.
std::vector<String> SVQ_SplitSearchDefinition(StringView text);

}  // namespace stavix
