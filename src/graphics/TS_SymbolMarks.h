#pragma once
// The drawing of sample and consistency marks that the built-in symbol sets
// "$Sampletypes" and "$Consistency" use; the mark records are the location
// object's sample and groundwater pictures.
#include <cstdint>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "dictionaries/SignParts.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
class IGrfExpGroup;
class TSClass_Line;
class TWO_System;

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

// The layer fills register their sample and consistency marks here with the
// sign registry's services (RegisterLayerFillServices); while none is set
// (nullptr) symbols of "$Sampletypes" and "$Consistency" draw nothing. Set
// before requests run.
ISymbolMarkDrawing* SymbolMarkDrawing();
void SetSymbolMarkDrawing(ISymbolMarkDrawing* drawing);

}  // namespace stavix
