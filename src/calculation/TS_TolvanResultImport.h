#pragma once
// The import of the engine's numbered result documents into the project:
// per result an analysis-result object (G1GRANLY, or G1GRPANL for a
// post-processing execution) holding a copy of the execution, and a result
// ground mass (G1GRGRM) and result foundation (G1GRACTN) when the document
// describes them; all with OBJECTOPT 2 and their PARENTGUID. A result that
// fails to import leaves none of its objects behind.
#include <cstdint>
#include <utility>
#include <vector>

#include "calculation/TS_TolvanEngineXML.h"
#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;
class TSClass_StavixObject;
class TSClass_Tolvan_Analyse;
class TSClass_TolvanO_AnalyseExecute;

class TTolvanResultImport {
 public:
  explicit TTolvanResultImport(TSClass_TolvanO_AnalyseExecute& execution) : execution_(execution) {}

  // Imports one numbered result document (nothing without a project).
  // Raises 1632 for an unreadable document and 4670 when its analysis type
  // names no configured analysis; the objects made for it are deleted again.
  void ReadResult(const String& fileName);

  // The location ids of the analysis-result objects imported so far.
  const std::vector<int32_t>& ResultObjects() const { return results_; }
  // The data sequences of the last imported result.
  const std::vector<TTolvanDataSequence>& LastSequences() const { return sequences_; }

 private:
  // Replaces the target's data sequences by the read ones and adds the depth
  // profiles of the value sets, each sequence named with its prefix.
  void StoreDataSequences(TSClass_StavixObject& target, const TSClass_Tolvan_Analyse* definition,
                          const std::vector<std::pair<const TS_Stavix*, String>>& profiles) const;

  TSClass_TolvanO_AnalyseExecute& execution_;
  std::vector<int32_t> results_;
  std::vector<TTolvanDataSequence> sequences_;
};

}  // namespace stavix
