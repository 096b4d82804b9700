#pragma once
// The graphic symbol: the persistent description of one symbol (number,
// library, angle, fill sign and outline) that draws itself into any world
// rectangle. Symbols of ordinary libraries are drawn from their vector
// commands over the 100 by 100 design square, scaled to the rectangle and
// optionally rotated; the built-in sets "$Consistency", "$Sampletypes" and
// "$Groundwater" are drawn as consistency, sample and groundwater marks.
#include <array>
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolMarks.h"

namespace stavix {

// The symbol definition: 1 Index (number in the library), 2 SymbTab
// (library descriptor or built-in set), 3 SymbolAngle (tenths of a degree,
// 0-3599), 4 ScaleRotatedSymbol (a rotated symbol shrinks to stay within its square).
class TSClass_SingleSymbol : public TS_Stavix {
  STAVIX_CLASS(TSClass_SingleSymbol, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // 173 under a user symbol, else 32.
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 209; }

  uint16_t Index() const { return GetPVWord16(1); }
  void SetIndex(uint16_t v) { SetPVWord16(1, v); }
  String SymbTab() const { return GetPVString(2); }
  void SetSymbTab(const String& v) { SetPVString(2, v); }
  uint16_t SymbolAngle() const { return GetPVWord16(3); }
  void SetSymbolAngle(uint16_t v) { SetPVWord16(3, v); }
  bool ScaleRotatedSymbol() const { return GetPVBoolean(4); }
  void SetScaleRotatedSymbol(bool v) { SetPVBoolean(4, v); }

  bool IsConsistencySymbol() const;
  bool IsSampleTypesSymbol() const;
  bool IsGroundwaterSymbol() const;
  // False for the three built-in sets, whose marks are never rotated.
  bool UseSymbolAngle() const;
  // An angle in tenths of a degree reduced to 0-3599.
  static uint16_t ConvertAngleToWord(int32_t AAngle);
};

// One row of the groundwater mark table: offset and up to three (standard
// code, groundwater type) pairs; the first pair is the one drawn.
struct TGroundwaterSymbolRow {
  int32_t DX;
  int32_t DY;
  int32_t PairCount;
  std::array<std::array<int32_t, 2>, 3> Pairs;
};
const std::array<TGroundwaterSymbolRow, 21>& GroundwaterSymbolTable();

// 1 SymbolDefs (the definition), 2 SignOutLine (the sign of the filled
// shapes and the line of the outlines).
class TSClass_GraphicSymbol : public TS_Stavix, public IElementSymbol {
  STAVIX_CLASS(TSClass_GraphicSymbol, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  TSClass_SingleSymbol* SymbolDefs() const { return GetChild<TSClass_SingleSymbol>(1); }
  TSClass_SignOutLine* SignOutLine() const { return GetChild<TSClass_SignOutLine>(2); }
  String SymbolTab() const override;
  // The symbol definition, then the sign outline of an ordinary library; of
  // the consistency and sample-type sets the sign and outline line of the
  // symbols that carry a fill (consistency 43, sample type 0), else only the
  // outline line.
  void TreeViewUI_CreateChildNodes() override;

  // Draws the symbol into the world rectangle with top-left (X, Y) and size
  // XWide by YWide, on the device or, with ParentClass, into that export
  // group. A library that is not loaded draws nothing; errors end the
  // drawing silently.
  void DrawSymbolToWorld(gfx::DeviceContext* DC, IGrfExpGroup* ParentClass, const TWO_System& World, uint8_t Layer,
                         int32_t X, int32_t Y, int32_t XWide, int32_t YWide, const TSL_RenderSettings& Render = {});

  // The symbol of a sample mark, a consistency mark or a groundwater mark.
  void PrepareFromSample(const TSVO_SamplePic& SamplePic, const String& SgnTabDesc, const String& SymTabDesc,
                         const TSClass_Line& LineType);
  void PrepareFromConsistency(const TConsistencyRef& ConsistencyRef, const String& SgnTabDesc,
                              const TSClass_Line& LineType);
  void PrepareFromGroundwater(const TSVO_GWaterPic& GWaterPic, int32_t Language, const TSClass_Line& LineType,
                              bool SymbolColorFromDictionary);

 private:
  void DrawLibrarySymbol(gfx::DeviceContext* DC, IGrfExpGroup* ParentClass, const TWO_System& World, uint8_t Layer,
                         int32_t X, int32_t Y, int32_t XWide, int32_t YWide, const TSL_RenderSettings& Render);
};

// Registers the symbol definition and the graphic symbol.
void AddGraphicSymbolClasses();

}  // namespace stavix
