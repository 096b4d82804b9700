// Symbols among the run-time elements of the element collection: a symbol
// appended on top and the north arrow of a map.
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSymbol.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

namespace {
constexpr uint16_t kNorthArrowSymbol = 129;
}  // namespace

TSClass_DrawSymbol* TSClass_GraphicObjects::AddSymbol(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide,
                                                      uint8_t ALayer, const TSClass_GraphicSymbol& GraphicSymbol) {
  auto* symbol = static_cast<TSClass_DrawSymbol*>(
      AppendRuntimeElement(TSClass_DrawSymbol::StaticClassInfo(), XPos, YPos, XWide, YWide, ALayer, true));
  if (TSClass_GraphicSymbol* own = symbol->Symbol()) own->AssignClass(&GraphicSymbol);
  return symbol;
}

TSClass_DrawSymbol* TSClass_GraphicObjects::EGIS_AddNorthArrow(uint8_t ALayer, int32_t AXPos, int32_t AYPos,
                                                               int32_t AXWidth, int32_t AYHeight, double AAngle) {
  auto* arrow = static_cast<TSClass_DrawSymbol*>(
      AppendRuntimeElement(TSClass_DrawSymbol::StaticClassInfo(), AXPos, AYPos, AXWidth, AYHeight, ALayer, false));
  if (TSClass_SingleSymbol* symbol = arrow->Symbol() ? arrow->Symbol()->SymbolDefs() : nullptr) {
    symbol->SetIndex(kNorthArrowSymbol);
    // Tenths of a degree counted the other way round; a full turn is kept
    // as 3600, anything outside one turn is brought back into it.
    const int32_t angle = RoundHalfEven(3600 - 10 * AAngle);
    symbol->SetSymbolAngle(angle >= 0 && angle <= 3600 ? uint16_t(angle)
                                                       : TSClass_SingleSymbol::ConvertAngleToWord(angle));
  }
  arrow->CalcDrawDC();
  return arrow;
}

}  // namespace stavix
