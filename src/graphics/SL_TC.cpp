/*
 * Fills a problem record with its message texts and sets up and reads the options of a drawing
 * pass.
 */
#include "graphics/SL_TC.h"

#include "core/StavixMessages.h"

namespace stavix {

void TSL_ProblemInfo::Set(uint16_t problem, uint16_t solution) {
  TheProblem = problem;
  TheLoesung = solution;
  TheProblemStr = GetMessage(problem);
  TheLoesungStr = solution ? GetMessage(solution) : String();
}

}  // namespace stavix

namespace stavix::SL_TC {

void InitDrawOptions(uint8_t actLayer, TSL_DrawOptions& options) {
  options = TSL_DrawOptions{};
  options.ActLayer = actLayer;
}

bool ShowNoData(const TSL_DrawOptions& options) {
  // Printer, DXF and HTML share one switch, which is off by default.
  return options.OutDest == SLDT_Screen ? options.NoDataScreen : options.NoDataOther;
}

}  // namespace stavix::SL_TC
