#pragma once
// The program-wide graphic types: the fill-sign records of layers and the
// helpers that compare and convert them, the image formats and graphic file
// kinds, and the active language of layer and sign texts.
#include <array>
#include <cstdint>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "graphics/StavixImageFormat.h"
#include "dictionaries/SignParts.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

// The fill-sign records TDrawSign, TConsistencyRef(s) (dictionaries) and
// TCodeSignRef, TLegendSign, TLayerSign, TLayerSignType with ClearLayerSign,
// ClearConsistencyRefs, LayerSignMainColor and SetLayerSignBackColor
// (objects) are the system's own; the helpers below work on them.
using TSignColor = uint32_t;
constexpr TSignColor kSignWhite = 0xFFFFFF;
// A sign number with its quantity.
using TSignQ = TDrawSignEntry;

struct TSubSignsRefs {
  std::array<TCodeSignRef, 6> SubSigns{};
  int32_t SubSignsC = 0;
};

namespace Q3_TC {

void InitDrawSign(TDrawSign& sign);
// Equal used main signs, sub sign, colours and used additional signs;
// Transparent is not compared.
bool SameDrawSign(const TDrawSign& a, const TDrawSign& b);
// The draw sign of the layer's main signs from Start on and its additional signs.
void LayerSignToDrawSign(const TLayerSign& layerSign, int32_t start, TDrawSign& drawSign);
void DrawSignToLayerSign(TLayerSign& layerSign, const TDrawSign& drawSign);
// The layer's first sub sign as the draw sign's sub sign when its quantity is 10 or more.
void AddSubSignToDrawSign(const TLayerSign& layerSign, TDrawSign& drawSign);
// The sub signs with a partial quantity whose running sum stays within
// MaxPercent (one that would pass it is skipped); returns the sum.
int32_t CollectSubSigns(const TLayerSign& layerSign, int32_t maxPercent, TSubSignsRefs& refs);
bool SameSubSignRefs(const TSubSignsRefs& a, const TSubSignsRefs& b);
// Whether two neighbouring layers are drawn as one, by the log's comparison mode.
bool SameLayerSign(const TLayerSign& a, const TLayerSign& b, int32_t maxPercent, TLayerSignType mode);
bool SameConsistencyRefs(const TConsistencyRefs& a, const TConsistencyRefs& b);
// -66, -77, -88, -99 and -999 stand for a missing value.
bool IsNoValueCode(double value);

// File kinds by extension (without the dot, letter case ignored).
bool ImageFormatFromExt(StringView ext, TStavixImageFormat& format);
bool IsImageFileExt(StringView ext);
bool IsLayoutFileExt(StringView ext);
bool IsMetafileExt(StringView ext);
bool IsGraphicFileExt(StringView ext);

// The language of the graphics: the user-interface language when one is set,
// else the default language (English, as the message tables start).
TResourceLanguage ActiveLanguage();
// Makes localised input texts of the core take the data-input language when
// one is set, else the language above.
void RegisterActiveLanguage();

}  // namespace Q3_TC
}  // namespace stavix
