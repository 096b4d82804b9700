/*
 * Counts the layers that met their condition and maps a class error to its message ids.
 */
#include "queries/SVQ_ExecuteTypes.h"

namespace stavix {

int TSVQ_CalculatedLayers::TrueCount() const {
  int n = 0;
  for (const auto& single : CalculatedLayers)
    if (single->LayerTrue) ++n;
  return n;
}

// Callers have to preset both ids: slqce_OK changes neither, and slqce_tabs sets only the problem.
// For slqce_calc the solution depends on the query, 4451 for a single one and 4407 otherwise.
void GetLayerQueryErrorMsgIDs(TSVQ_ClassError error, bool singleQuery, uint16_t& problemID, uint16_t& solutionID) {
  switch (error) {
    case TSVQ_ClassError::slqce_OK:
      return;
    case TSVQ_ClassError::slqce_classfile:
      problemID = 4402;
      solutionID = 4403;
      return;
    case TSVQ_ClassError::slqce_opid:
      problemID = 4404;
      solutionID = 4405;
      return;
    case TSVQ_ClassError::slqce_loctype:
      problemID = 4450;
      solutionID = 0;
      return;
    case TSVQ_ClassError::slqce_tabs:
      problemID = 1186;
      return;
    case TSVQ_ClassError::slqce_calc:
      problemID = 4406;
      solutionID = singleQuery ? 4451 : 4407;
      return;
    case TSVQ_ClassError::slqce_params:
      problemID = 2282;
      solutionID = 0;
      return;
  }
}

}  // namespace stavix
