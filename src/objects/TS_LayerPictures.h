// The fill sign of one layer as a layer description yields it (main signs
// with their column split, sub signs, additional symbols and legend signs),
// the two consistency marks of a layer, and the depth pictures of a layer
// column that the location object computes for the borehole log: layer
// pictures with their components.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "dictionaries/SignParts.h"

namespace stavix {

class TSClass_Record;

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
// The background colour of the first main sign when the sign has main
// signs and the first has a non-zero quantity; white otherwise.
uint32_t LayerSignMainColor(const TLayerSign& sign);
// Every main sign whose index is not 0 or whose background is not white
// takes the colour; a sign without main signs gets one plain main sign of
// that colour over the whole column.
void SetLayerSignBackColor(TLayerSign& sign, uint32_t color);
// The legend text of a sign: that of its first main legend sign.
String LayerSignLegendText(const TLayerSign& sign);

// ---------------------------------------------------------------- pictures
//
// Picture records carry depths in the depth unit of the data (HG the top,
// LG the bottom of a range, depths grow downwards), never page positions.
// RecalcBoreholeAngle scales the depths of an inclined borehole by the angle
// factor, RecalcElevation shifts them by an elevation offset; the lists pass
// both on to their pictures. Each is applied once per calculation.
//
// The sorted picture lists keep pictures of equal key in the order they were
// added: two samples, readings or texts at the same depth are all drawn.

enum class TSVO_LayerDrawType : uint8_t {
  svoldt_mainlayer,
  svoldt_interbedding,
  svoldt_sequence,
  svoldt_merge,
  svoldt_nodraw
};
enum class TSVO_ComponentDrawType : uint8_t { svocdt_symbol, svocdt_layer };
enum class TSVO_WellPicDrawType : uint8_t { svowpdt_draw, svowpdt_nodraw };

// One component of a layer: a symbol at a depth or a layer part with its
// own fill sign.
struct TSVO_ComponentPic {
  TSVO_ComponentDrawType DrawType = TSVO_ComponentDrawType::svocdt_layer;
  double HG = 0, LG = 0, Mitte = 0;  // Mitte: depth at which a symbol is drawn
  int32_t SymbolNr = 0;
  TLayerSign FillSign;
  int32_t Anteil = -1;  // share in percent, -1 when none is given
  int32_t Folge = 1;    // order number
  bool Transparent = false;
  String LegendText;

  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);
  // The legend text becomes that of the first main legend sign, if any.
  void BuildLegendTextFromFillSign();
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
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);

 private:
  std::vector<TSVO_ComponentPic> items_;
};

// The components of a layer in order of their order number (equal numbers
// keep their order): a view over weight lists, owning nothing.
class TSVO_ComponentPicsOrder {
 public:
  void AddPicsPointer(const TSVO_ComponentPicsWeight& subPics);
  int Count() const { return int(items_.size()); }
  const TSVO_ComponentPic& operator[](int i) const { return *items_[size_t(i)]; }
  void Clear() { items_.clear(); }

 private:
  std::vector<const TSVO_ComponentPic*> items_;
};

struct TSVO_LayerPic {
  TSVO_LayerPic();
  TSVO_LayerPic(double hg, double lg, const TLayerSign& sign, const TConsistencyRefs& kons);
  // A gap filler that is not drawn.
  TSVO_LayerPic(double hg, double lg);
  ~TSVO_LayerPic();
  TSVO_LayerPic(TSVO_LayerPic&&) noexcept;
  TSVO_LayerPic& operator=(TSVO_LayerPic&&) noexcept;

  double HG = 0, LG = 0;
  TLayerSign FillSign;
  TConsistencyRefs Konsistenz;
  StavixPtr<TSClass_Record> SLQParams;  // the layer query's record, when one is kept
  TSVO_LayerDrawType DrawType = TSVO_LayerDrawType::svoldt_mainlayer;
  std::unique_ptr<TSVO_ComponentPicsWeight> SubPics;  // created on demand
  TSVO_ComponentPicsWeight& SubPicsNeeded();
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);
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
  void RecalcBoreholeAngle(double angleFactor);
  // A positive offset puts a gap filler from 0 to the offset first; a
  // picture shifted above depth 0 is clipped at 0, or not drawn (0-0) when
  // it lies wholly above.
  void RecalcElevation(double offset);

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
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);

 private:
  std::vector<TSVO_ComponentPic> items_;
};

// A list of pictures of one kind kept in ascending order of a key, pictures
// of equal key in the order they were added.
template <class T>
class TSVO_SortedPics {
 public:
  using Less = bool (*)(const T&, const T&);
  explicit TSVO_SortedPics(Less less) : less_(less) {}
  T& Add(T pic) {
    auto at = std::upper_bound(items_.begin(), items_.end(), pic, less_);
    return *items_.insert(at, std::move(pic));
  }
  int Count() const { return int(items_.size()); }
  T& operator[](int i) { return items_[size_t(i)]; }
  const T& operator[](int i) const { return items_[size_t(i)]; }
  void Clear() { items_.clear(); }
  void RecalcBoreholeAngle(double angleFactor) {
    for (T& p : items_) p.RecalcBoreholeAngle(angleFactor);
  }
  void RecalcElevation(double offset) {
    for (T& p : items_) p.RecalcElevation(offset);
  }

 protected:
  std::vector<T> items_;

 private:
  Less less_;
};

// The text of a layer picture (one per picture, same index).
struct TSVO_LayerText {
  double LG = 0;
  const TSClass_Record* LayerRecord = nullptr;  // the record the text was made from; not owned
  String TheText;
};
class TSVO_LayerTexts {
 public:
  void Add(TSVO_LayerText text) { items_.push_back(std::move(text)); }
  int Count() const { return int(items_.size()); }
  TSVO_LayerText& operator[](int i) { return items_[size_t(i)]; }
  const TSVO_LayerText& operator[](int i) const { return items_[size_t(i)]; }
  // Sorts the texts by base, ascending (stable).
  void SortUp();
  // True when no text has any content.
  bool IsEmptyText() const;

 private:
  std::vector<TSVO_LayerText> items_;
};

// The text of a sub-layer at a depth, sorted by its sort depth.
struct TSVO_SubLayerText {
  double HG = 0, LG = 0, BeiTiefe = 0, SortTiefe = 0;
  String TheText;
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);
};
class TSVO_SubLayerTexts : public TSVO_SortedPics<TSVO_SubLayerText> {
 public:
  TSVO_SubLayerTexts();
};

// A text block of a layer placed on a page with user breaks.
struct TSVO_UserBreakText {
  String TheText;
  bool IsMain = false;  // text of a layer, not of a depth-related component
  int32_t MainTop = 0, MainBottom = 0, MainRight = 0;
  int32_t RealTop = 0, RealBottom = 0;  // page y of the layer, clipped to the page
  double RHG = 0, RLG = 0;              // the layer's depths clipped to the page
  double PicHG = 0, PicLG = 0;          // the layer picture's own depths
};

// A backfill range of a well.
struct TSVO_BackFillPic {
  double HG = 0, LG = 0;
  int32_t Dum = 0;  // width value
  TDrawSign FillSign;
  int32_t LineType = 0;
  TSVO_WellPicDrawType DrawElType = TSVO_WellPicDrawType::svowpdt_draw;
  void RecalcBoreholeAngle(double angleFactor);
  // Clipped at depth 0; not drawn (0-0) when wholly above it.
  void RecalcElevation(double offset);
};
// Sorted by top.
class TSVO_BackFillPics : public TSVO_SortedPics<TSVO_BackFillPic> {
 public:
  TSVO_BackFillPics();
};
// Sorted by width, widest first.
class TSVO_BackFillPicsWide : public TSVO_SortedPics<TSVO_BackFillPic> {
 public:
  TSVO_BackFillPicsWide();
};

// A pipe or other built-in part of a well, or a groundwater mark in it.
struct TSVO_WellPic {
  TSVO_WellPic() = default;
  // LG becomes the greater of the two depths.
  TSVO_WellPic(uint8_t folge, double hg, double lg, int32_t dum, int32_t hgblDum, double ws, const TDrawSign& fillSign,
               uint8_t drawType, uint8_t drawOrder, uint8_t lineType, uint8_t symbolNr);
  // A groundwater mark at one depth.
  static TSVO_WellPic CreateGW(uint8_t folge, double tiefe, int32_t hgblDum);

  uint8_t Folge = 0;  // pipe sequence number
  double HG = 0, LG = 0;
  int32_t Dum = 0, HGBLDum = 0;
  double Ws = 0;
  TDrawSign FillSign;
  uint8_t DrawType = 0, DrawOrder = 0, LineType = 0, SymbolNr = 0;
  TSVO_WellPicDrawType DrawElType = TSVO_WellPicDrawType::svowpdt_draw;
  String LegendText;
  void RecalcBoreholeAngle(double angleFactor);
  // Clipped at depth 0; not drawn (0-0) when wholly above it.
  void RecalcElevation(double offset);
};
// Sorted by sequence number, then top.
class TSVO_WellPics : public TSVO_SortedPics<TSVO_WellPic> {
 public:
  TSVO_WellPics();
  // The length of one pipe sequence: greatest base less smallest top of its
  // pictures; 0 when none has the number.
  double GetRohrFolgenLen(int32_t folgeNr) const;
};

// A label of a well at a depth.
struct TSVO_WellTextPic {
  double Teufe = 0;
  uint8_t Align = 0;
  int32_t FolgDum = 0, HalfDum = 0;
  String Beschrift;
  bool DrawMurmel = false;
  TSVO_WellPicDrawType DrawElType = TSVO_WellPicDrawType::svowpdt_draw;
  void RecalcBoreholeAngle(double angleFactor);
  // A label shifted above depth 0 sits at 0 and is not drawn.
  void RecalcElevation(double offset);
};
class TSVO_WellTextPics : public TSVO_SortedPics<TSVO_WellTextPic> {
 public:
  TSVO_WellTextPics();
};

// Depths of a well; a depth shifted above 0 becomes -9999.
class TSVO_WellDepthPics : public TStavixRealCollection {
 public:
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);
};

struct TSVO_SamplePic {
  double HG = 0, LG = 0;
  TDrawSign FillSign;
  uint8_t DrawType = 0, LineType = 0;
  String TheText, LegendText;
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
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);
};
// Sorted by base.
class TSVO_SamplePics : public TSVO_SortedPics<TSVO_SamplePic> {
 public:
  TSVO_SamplePics();
};

// What lies next to the depth range of a data sequence.
struct TSVO_DataSeqRangeInfo {
  void Reset();
  bool AutoRange = true;
  double BeforeRangeDepth = 0, BeforeRangeValue = 0;
  bool BeforeRangeFnd = false;
  double BeforeRangeSecValue = 0;
  bool BeforeRangeSecFnd = false;
  int32_t BeforeBegPicture = -1;
  double AfterRangeDepth = 1.7e38, AfterRangeValue = 0;
  bool AfterRangeFnd = false;
  double AfterRangeSecValue = 0;
  bool AfterRangeSecFnd = false;
};

// One value of a data sequence over a depth range.
struct TSVO_DataSeqPic {
  TSVO_DataSeqPic() = default;
  TSVO_DataSeqPic(double hg, double lg, double wert, bool wertOK, const String& text, int32_t angle)
      : HG(hg), LG(lg), Wert(wert), WertOK(wertOK), TheText(text), Angle(double(angle)) {}
  double HG = 0, LG = 0;
  double Wert = 0;
  bool WertOK = false;
  String TheText;
  double SecWert = 0;
  bool SecWertOK = false;
  double Angle = 0;
  bool HGCalculated = false, LGCalculated = false;
  uint32_t PicColor = 0xFFFFFF;

  // The value when it is set, else 0.
  double GetCalulationValue(bool& wertWasOK) const;
  void SetNewValue(double v);
  void RecalcBoreholeAngle(double angleFactor);
  // The top is shifted only when it is greater than 0.
  void RecalcElevation(double offset);
};
// Sorted by base, then top; a picture goes before those of equal depths.
class TSVO_DataSeqPics {
 public:
  TSVO_DataSeqRangeInfo RangeInfo;
  TSVO_DataSeqPic& Add(TSVO_DataSeqPic pic);
  int Count() const { return int(items_.size()); }
  TSVO_DataSeqPic& operator[](int i) { return items_[size_t(i)]; }
  const TSVO_DataSeqPic& operator[](int i) const { return items_[size_t(i)]; }
  void ResetRange() { RangeInfo.Reset(); }
  // The first picture with exactly this base; none when there is none.
  const TSVO_DataSeqPic* GetByLG(double lg) const;
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);

 private:
  std::vector<TSVO_DataSeqPic> items_;
};

// The hide flags of pipe strings 1 to 9 of a well column (strings beyond 9
// are never hidden).
using TSV_ASBHideRT = std::array<bool, 9>;

// A set of groundwater kinds (0 to 255).
using CWB_GWSet = std::bitset<256>;

// A groundwater reading at a depth.
struct TSVO_GWaterPic {
  double LG = 0;
  uint8_t GWType = 0;
  String GWTypeText, Txt, Txt2;
  int32_t SNumb = 0;  // series: readings with the same number belong together
  int32_t GWColor = -1;  // -1: none
  void RecalcBoreholeAngle(double angleFactor) { LG *= angleFactor; }
  void RecalcElevation(double offset) { LG += offset; }
};
// Sorted by depth.
class TSVO_GWaterPics : public TSVO_SortedPics<TSVO_GWaterPic> {
 public:
  TSVO_GWaterPics();
  // The reading of the same series that forms a pair with forGW (fallen or
  // risen water with its level, seepage with its partner); none when there
  // is none.
  const TSVO_GWaterPic* FindSecondGW(const TSVO_GWaterPic& forGW) const;
};

// A depth range with the two marks of a special symbol group.
struct TSVO_SpecialPic {
  double HG = 0, LG = 0;
  TConsistencyRefs Konsistenz;
  void RecalcBoreholeAngle(double angleFactor);
  void RecalcElevation(double offset);
};

// Special pictures, sorted by base ascending (equal bases keep their order).
class TSVO_SpecialPics : public TSVO_SortedPics<TSVO_SpecialPic> {
 public:
  TSVO_SpecialPics();
  const TSVO_SpecialPic& operator[](int i) const { return items_[size_t(i)]; }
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
