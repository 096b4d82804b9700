// The fill sign of one layer as a layer description yields it (main signs
// with their column split, sub signs, additional symbols and legend signs),
// the two consistency marks of a layer, and the depth pictures of a layer
// column that the location object computes for the borehole log: layer
// pictures with their components.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "dictionaries/SignParts.h"

namespace stavix {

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

struct TLayerSign {
  std::array<TCodeSignRef, 4> MainSigns{};
  int32_t MainSignsC = 0;
  std::array<TCodeSignRef, 6> SubSigns{};
  int32_t SubSignsC = 0;
  std::array<int32_t, 4> AddSigns{};
  int32_t AddSignsC = 0;
  std::array<TLegendSign, 4> MainLegendSigns{};
  int32_t MainLegendSignsC = 0;
  std::array<TLegendSign, 6> SubLegendSigns{};
  int32_t SubLegendSignsC = 0;
};

// How a log compares layer signs; the main-columns kinds also change how
// the main signs of a layer are chosen.
enum class TLayerSignType : uint8_t {
  dlogst_auto,
  dlogst_merge,
  dlogst_nen,
  dlogst_maincols,
  dlogst_firstmainprozent,
  dlogst_mainprozent
};


void ClearLayerSign(TLayerSign& sign);
void ClearConsistencyRefs(TConsistencyRefs& refs);
// The background colour of the first main sign when the sign has a main
// sign with a non-zero quantity; white otherwise.
uint32_t LayerSignMainColor(const TLayerSign& sign);
// Every main sign whose index is not 0 or whose background is not white
// takes the colour; a sign without main signs gets one plain main sign of
// that colour over the whole column.
void SetLayerSignBackColor(TLayerSign& sign, uint32_t color);
// The legend text of a sign: that of its first main legend sign.
String LayerSignLegendText(const TLayerSign& sign);

// ---------------------------------------------------------------- pictures

enum class TSVO_LayerDrawType : uint8_t {
  svoldt_mainlayer,
  svoldt_interbedding,
  svoldt_sequence,
  svoldt_merge,
  svoldt_nodraw
};
enum class TSVO_ComponentDrawType : uint8_t { svocdt_symbol, svocdt_layer };

// One component of a layer: a symbol at a depth or a layer part with its
// own fill sign.
struct TSVO_ComponentPic {
  TSVO_ComponentDrawType DrawType = TSVO_ComponentDrawType::svocdt_layer;
  double HG = 0, LG = 0, Mitte = 0;
  int32_t SymbolNr = 0;
  TLayerSign FillSign;
  int32_t Anteil = -1;  // share in percent, -1 when none is given
  int32_t Folge = 0;
  bool Transparent = false;
  String LegendText;
};

// The components of one layer picture, kept sorted by share, highest first,
// components without share last; equal shares keep their order.
class TSVO_ComponentPicsWeight {
 public:
  void Add(TSVO_ComponentPic pic);
  int Count() const { return int(items_.size()); }
  TSVO_ComponentPic& operator[](int i) { return items_[size_t(i)]; }
  const TSVO_ComponentPic& operator[](int i) const { return items_[size_t(i)]; }
  // Removes every component with a share below the minimum; answers how
  // many remain.
  int EntferneAnteile(int32_t minimum);
  // Keeps the first count components.
  void KeepFirst(int count);
  // Scales the shares to a sum of 100 (a missing share counts as 100 / the
  // number of components), rounded to the nearest integer, ties to even.
  // Shares whose sum is 0 stay as they are.
  void NormiereZu100();

 private:
  std::vector<TSVO_ComponentPic> items_;
};

struct TSVO_LayerPic {
  TSVO_LayerPic() = default;
  TSVO_LayerPic(double hg, double lg, const TLayerSign& sign, const TConsistencyRefs& kons)
      : HG(hg), LG(lg), FillSign(sign), Konsistenz(kons) {}
  double HG = 0, LG = 0;
  TLayerSign FillSign;
  TConsistencyRefs Konsistenz;
  TSVO_LayerDrawType DrawType = TSVO_LayerDrawType::svoldt_mainlayer;
  std::unique_ptr<TSVO_ComponentPicsWeight> SubPics;  // created on demand
  TSVO_ComponentPicsWeight& SubPicsNeeded();
};

// The settings under which a list of pictures is computed.
struct TSVO_PicSettings {
  uint8_t ATRCDrv = 1;
  uint8_t MergeLevel = 0, BackColorLevel = 0, SignLevel = 0;
  TLayerSignType BSDrawTrc = TLayerSignType::dlogst_auto;
  bool DoMerge = false;
  double Von = 0, Bis = 0;
  bool AutoRange = true;
};

// The layer pictures of one layer column, top down.
class TSVO_LayerPics : public TSVO_PicSettings {
 public:
  int32_t BreakProz = 0;
  uint8_t MaxInterCount = 3;
  uint8_t MinInterPercent = 10;

  // Copies the settings of another list, not its pictures.
  void AssignProperties(const TSVO_LayerPics& source);
  TSVO_LayerPic& Add(std::unique_ptr<TSVO_LayerPic> pic);
  int Count() const { return int(items_.size()); }
  TSVO_LayerPic& operator[](int i) { return *items_[size_t(i)]; }
  const TSVO_LayerPic& operator[](int i) const { return *items_[size_t(i)]; }
  void Clear() { items_.clear(); }
  // Sorts the pictures by base, ascending (stable).
  void SortUp();
  // Each picture's top becomes the base of the one before it, 0 for the first.
  void AdjustHG();

 private:
  std::vector<std::unique_ptr<TSVO_LayerPic>> items_;
};

// The components of a component column.
class TSVO_ComponentPics : public TSVO_PicSettings {
 public:
  void Add(TSVO_ComponentPic pic) { items_.push_back(std::move(pic)); }
  int Count() const { return int(items_.size()); }
  TSVO_ComponentPic& operator[](int i) { return items_[size_t(i)]; }
  const TSVO_ComponentPic& operator[](int i) const { return items_[size_t(i)]; }

 private:
  std::vector<TSVO_ComponentPic> items_;
};

// A depth range with the two marks of a special symbol group.
struct TSVO_SpecialPic {
  double HG = 0, LG = 0;
  TConsistencyRefs Konsistenz;
};

// Special pictures, sorted by base ascending (equal bases keep their order).
class TSVO_SpecialPics {
 public:
  void Add(TSVO_SpecialPic pic);
  int Count() const { return int(items_.size()); }
  const TSVO_SpecialPic& operator[](int i) const { return items_[size_t(i)]; }

 private:
  std::vector<TSVO_SpecialPic> items_;
};

// ---------------------------------------------------------------- services

// What the layer signs use of areas above this one.
struct TLayerSignServices {
  // The draw type of a sign number in the sign library of the translation
  // driver's table set (10 and 11 are symbol types).
  // The sign registry of graphics answers; unset: 0 (no sign is a symbol),
  // so every sign part can become a main or sub sign.
  std::function<int(uint8_t trcDrv, int32_t signNumber)> SignTypeByNumber;
};
TLayerSignServices& LayerSignServices();

}  // namespace stavix
