#pragma once
// The sign description of an area: either a brush of the brush-style
// palette or a vector sign of a sign library (main, sub and additional
// signs), with its colours. Sign outlines own one; fills, legends and
// reports turn it into a draw sign for the hatch fill.
#include <cstdint>
#include <functional>

#include "core/TS_OBJ.h"
#include "dictionaries/SignParts.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

// How a graphic sign paints: a brush of the palette or a vector sign.
enum TSLBT_FillType : uint8_t { FTSL_Brush = 0, FTSL_Vector = 1 };

// The colours of a sign.
class TSClass_SignColors : public TS_Stavix {
  STAVIX_CLASS(TSClass_SignColors, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 201; }

  bool UserDefined() const { return GetPVBoolean(1); }
  void SetUserDefined(bool v) { SetPVBoolean(1, v); }
  uint32_t BackColor() const { return GetPVWord32(2); }
  void SetBackColor(uint32_t v) { SetPVWord32(2, v); }
  uint32_t SignColor() const { return GetPVWord32(3); }
  void SetSignColor(uint32_t v) { SetPVWord32(3, v); }
  bool Transparent() const { return GetPVBoolean(4); }
  void SetTransparent(bool v) { SetPVBoolean(4, v); }
  uint8_t PenWidth() const { return GetPVByte(5); }
  void SetPenWidth(uint8_t v) { SetPVByte(5, v); }
};

// One sign number (or brush index) with its quantity 1-5.
class TSClass_SingleSign : public TS_Stavix {
  STAVIX_CLASS(TSClass_SingleSign, TS_Stavix)
 public:
  void InitProperties() override;
  // An intensity of 0 or above 5 becomes 1.
  void SetDefaults() override;

  uint16_t Index() const { return GetPVWord16(1); }
  void SetIndex(uint16_t v) { SetPVWord16(1, v); }
  uint8_t Intensity() const { return GetPVByte(2); }
  void SetIntensity(uint8_t v) { SetPVByte(2, v); }
};

// The signs of a fill: type, library, main signs 1-4, the sub sign and
// additional signs 1-4.
class TSClass_MergedSign : public TS_Stavix {
  STAVIX_CLASS(TSClass_MergedSign, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 201; }

  TSLBT_FillType SignType() const { return TSLBT_FillType(GetPVByte(1)); }
  void SetSignType(TSLBT_FillType v) { SetPVByte(1, uint8_t(v)); }
  String SignTab() const { return GetPVString(2); }
  void SetSignTab(const String& v) { SetPVString(2, v); }
  // Main sign idx (1-4; any other idx means 1).
  TSClass_SingleSign* MainSign(int idx) const;
  // The number of main signs whose Index is not 0.
  int MainSignC() const;
  TSClass_SingleSign* HelpSign() const { return GetChild<TSClass_SingleSign>(7); }
  // Additional sign idx (1-4; any other idx means 1).
  uint16_t AddSign(int idx) const;
  void SetAddSign(int idx, uint16_t sign);
  int AddSignC() const;
  // Main and sub signs get Index 0 and Intensity 1, additional signs 0.
  void Clear();
};

// What a sign needs of the sign registry and of the sign hatch fill.
// The sign registry registers DefaultSignTable and SignBackColor (while no
// registry exists the default library is "STAVDEF" and a sign's entry white),
// the hatch fill FillRect (a preview draws no hatch while no registry exists).
struct TSignPreviewFill {
  gfx::DeviceContext* DC = nullptr;
  const TWO_System* World = nullptr;
  TRect Region;  // world rectangle to fill
  String SignTab;
  TDrawSign Sign;
  int32_t MaxXWide = 100;
  double SHFactor = 1;
  int32_t PenWidth = 0;
  bool AutoScale = true;
  bool WhiteToHollow = false;
};
struct TSignRegistryServices {
  std::function<String()> DefaultSignTable;
  // The colour-table entry of the position of the sign number in the library.
  std::function<uint32_t(const String& signTab, uint16_t signNumber)> SignBackColor;
  std::function<void(const TSignPreviewFill& fill)> FillRect;
};
TSignRegistryServices& SignRegistryServices();

class TSClass_GraphicSign : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicSign, TS_Stavix)
 public:
  void InitProperties() override;
  // Named after the owner: background, fill or column heading.
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 201; }
  // The editing frame: the simple vector-sign frame for the signs of layer
  // queries and graphic symbols, else the frame of every object.
  String GetFrameClassName() const;
  // Only pasting a whole object takes the clip (a graphic sign): the sign
  // becomes its copy; under the simple vector-sign frame its merged sign and
  // colours get the sort id 0.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  TSClass_MergedSign* SignDefs() const { return GetChild<TSClass_MergedSign>(1); }
  TSClass_SignColors* Colors() const { return GetChild<TSClass_SignColors>(2); }

  // The draw sign of the hatch fill (without the library: callers pass SignTab with it).
  TDrawSign GetDrawSign() const;
  TDrawSign DrawSign() const { return GetDrawSign(); }
  // Takes signs and colours of a draw sign; type and library stay.
  void BuildFromDrawSign(const TDrawSign& sign);
  // A vector sign of one main sign (intensity 1) or two (intensities 3).
  void SetVectorSign(const String& signTab, uint16_t signIdx, uint32_t signColor, uint32_t signBackColor,
                     uint16_t signIdx2 = 0);
  void BuildFromLegendSign(const String& signTab, const TLegendSign& legendSign);

  bool HasSolidHatch() const;
  bool IsEmptySign() const;
  bool HasVectorSign() const;
  // The background of a vector sign, the sign colour of a brush sign.
  uint32_t GetMasterColor() const;
  uint16_t MainSignIndex() const;
  // The library's colour of main sign 1 for a vector sign, white for a brush
  // sign; the sign colour is 0 for both.
  void GetDefaultColors(uint32_t& backColor, uint32_t& signColor) const;
  // Paints destRect in the background colour (with the current pen) and
  // hatches it with the sign, vectorWide world units across.
  void DrawVectorPreview(gfx::DeviceContext& dc, const TRect& destRect, int32_t vectorWide) const;
};

// Registers the classes of the sign descriptions.
void AddGraphicSignClasses();

}  // namespace stavix
