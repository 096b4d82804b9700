#pragma once
// The mark descriptions of samples and groundwater levels, which borehole
// logs, legends and graphic symbols draw, and the drawing of sample and
// consistency marks that the built-in symbol sets "$Sampletypes" and
// "$Consistency" use.
#include <cstdint>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "dictionaries/SignParts.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class IGrfExpGroup;
class TSClass_Line;
class TWO_System;

// A sample mark: depth and length, fill sign, mark type (0-21), line type,
// texts and, for type 8, the symbol it draws.
struct TSVO_SamplePic {
  double HG = 0;
  double LG = 0;
  TDrawSign FillSign;
  uint8_t DrawType = 0;
  uint8_t LineType = 0;
  String TheText;
  String LegendText;
  int32_t SymbolNr = 0;

  static TSVO_SamplePic Create(double AHG, double ALG, const TDrawSign& AFillSign, uint8_t ADrawType,
                               uint8_t ALineType, const String& AText, const String& ALegendText,
                               int32_t ASymbolNr) {
    TSVO_SamplePic p;
    p.HG = AHG;
    p.LG = ALG;
    p.FillSign = AFillSign;
    p.DrawType = ADrawType;
    p.LineType = ALineType;
    p.TheText = AText;
    p.LegendText = ALegendText;
    p.SymbolNr = ASymbolNr;
    return p;
  }
};

// A groundwater mark: depth, groundwater type with its text, label texts,
// number and colour (-1: none).
struct TSVO_GWaterPic {
  double LG = 0;
  uint8_t GWType = 0;
  String GWTypeText;
  String Txt;
  String Txt2;
  int32_t SNumb = 0;
  int32_t GWColor = -1;
};

// The mark drawings of the sign registry: a sample mark into a rectangle and
// the two consistency marks of a layer beside a column (world coordinates;
// into the export group when one is given).
class ISymbolMarkDrawing {
 public:
  virtual ~ISymbolMarkDrawing() = default;
  virtual void DrawSample(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                          uint8_t LayerNumb, bool BMPFill, const TSVO_SamplePic& Sample,
                          const TSClass_Line& SymbolLine, const TRect& DestinationRectangle,
                          const String& SgnTabDesc, const String& SymTabDesc, bool UseColors) = 0;
  virtual void DrawKons(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                        uint8_t LayerNumb, const String& BlockName, bool BMPFill, int32_t X1, int32_t Y1, int32_t Y2,
                        int32_t Breite, int32_t Abstand, const TConsistencyRefs& TheKons, const String& TheSymTable,
                        const String& TheSgnTable, const TSClass_Line& LineType) = 0;
};

// PENDING(graphics): the layer fills register their sample and consistency
// marks here at start-up; until then (nullptr) symbols of "$Sampletypes"
// and "$Consistency" draw nothing. Set before requests run.
ISymbolMarkDrawing* SymbolMarkDrawing();
void SetSymbolMarkDrawing(ISymbolMarkDrawing* drawing);

}  // namespace stavix
