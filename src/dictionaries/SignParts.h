// The fill sign of a layer (the sign numbers drawn, their colours) and the
// list of soil-component proportions decoded from one layer description,
// which the borehole-log graphics draw.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

struct TDrawSignEntry {
  uint16_t Sign = 0;
  uint8_t Quantity = 0;
};

// An empty fill sign has no entries; its background is white, as a sign
// definition's default.
struct TDrawSign {
  std::array<TDrawSignEntry, 4> MainSign{};
  uint8_t MainSignC = 0;
  TDrawSignEntry SubSign{};  // sign number and quantity
  uint32_t BackColor = 0xFFFFFF;
  uint32_t SignColor = 0;
  bool Transparent = false;
  std::array<uint16_t, 4> AddSign{};
  uint8_t AddSignC = 0;
};

// One main or sub sign of a layer sign. For main signs Quantity tells the
// log column how the layer is split; for sub signs it is the share.
struct TCodeSignRef {
  int32_t Index = 0;
  uint8_t Quantity = 0;
  uint32_t BackColor = 0xFFFFFF;
  uint32_t SignColor = 0;
  uint8_t Percent = 0;
  uint8_t StartPercent = 0;
};

struct TLegendSign {
  int32_t SignIndex1 = 0;
  int32_t SignIndex2 = 0;
  uint32_t BackColor = 0xFFFFFF;
  uint32_t SignColor = 0;
  String LegendText;
};

// One soil component of a layer description.
struct TWBO_GA {
  String SignCode, SignRepl, SignDExt, SignLong;
  int32_t Intensity = 0;
  bool UseCommaSeparator = false;
  uint8_t OriZahl = 0, SignProz = 0, RelWide = 0, RelStart = 0;
  int32_t SignNo1 = 0, SignNo2 = 0;
  uint32_t SignC = 0, BackC = 0;

  // The component as a legend sign (sign numbers, colours, long text) and
  // as a sub sign (first sign number, share, colours, width and start).
  void ToLegendSign(TLegendSign& legendSign) const;
  void ToSubSign(TCodeSignRef& subSign) const;
};

// The components of one layer description, largest quantity (OriZahl)
// first; equal quantities keep the order in which they were added.
class TWBO_GAnteile {
 public:
  // Adds one component. Intensity 0 is ignored, and so is intensity 10 with
  // neither sign number, sign colour 0 and a white background. A component
  // with the same code (exact) and both sign numbers is merged into the
  // listed one, which takes the new quantity and percentage when the new
  // quantity is larger.
  void AddAnteil(const String& signCode, const String& signRepl, const String& signDExt, const String& signLong,
                 int32_t intensity, bool useCommaSeparator, uint8_t oriZahl, uint8_t signProz, uint8_t relWide,
                 uint8_t relStart, int32_t signNo1, int32_t signNo2, uint32_t signC, uint32_t backC);
  const std::vector<TWBO_GA>& Anteile() const { return anteile_; }
  int Count() const { return int(anteile_.size()); }
  void Clear() { anteile_.clear(); }

 private:
  std::vector<TWBO_GA> anteile_;
};

// A consistency mark of a layer (two per layer: the sign and its legend).
struct TConsistencyRef {
  uint8_t DrType = 0;
  int32_t SymbolNr = 0;
  TDrawSign FillSign;
  String LegendText;
};
using TConsistencyRefs = std::array<TConsistencyRef, 2>;

}  // namespace stavix
