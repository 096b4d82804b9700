#pragma once
// The depth scale: a layout element beside the master column of its graphic
// group that draws a vertical depth axis following the master's pages (axis
// line, main ticks with labels, help ticks and an optional band of
// alternately filled rectangles). Labels show the depth, the depth with a
// minus sign, or elevations from the frame object's elevation.
//
// The element owns two children: 1 the placement block, 2 the settings
// (TSClass_DepthScale: 1 axis, 2 text, 3 graphic). The tick lines of the
// graphic settings belong to the chart area's value axes; they are built
// here by their class id and read through their stored items.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

class TSClass_Font;
class TSClass_Line;

enum class TDepthScaleDirection : uint8_t { dsc_down, dsc_up, dsc_absolute };
enum class TDepthScaleTickOrientation : uint8_t { dsto_right, dsto_left };
enum class TDepthScaleDrawType : uint8_t { dsdt_simple, dsdt_rectangles };

// What the labels show and over which range.
class TSClass_DepthScaleAxis : public TS_Stavix {
  STAVIX_CLASS(TSClass_DepthScaleAxis, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TDepthScaleDirection Direction() const { return TDepthScaleDirection(GetPVByte(1)); }
  void SetDirection(TDepthScaleDirection v) { SetPVByte(1, uint8_t(v)); }
  bool UserRange() const { return GetPVBoolean(2); }
  void SetUserRange(bool v) { SetPVBoolean(2, v); }
  double RangeFrom() const { return GetPVReal(3); }
  void SetRangeFrom(double v) { SetPVReal(3, v); }
  double RangeTo() const { return GetPVReal(4); }
  void SetRangeTo(double v) { SetPVReal(4, v); }
  double Step() const { return GetPVReal(5); }
  void SetStep(double v) { SetPVReal(5, v); }
  uint8_t AnzahlTeil() const { return GetPVByte(6); }
  void SetAnzahlTeil(uint8_t v) { SetPVByte(6, v); }
  double Factor() const { return GetPVReal(7); }
  void SetFactor(double v) { SetPVReal(7, v); }
  bool UseAnzahlHaupt() const { return GetPVBoolean(8); }
  void SetUseAnzahlHaupt(bool v) { SetPVBoolean(8, v); }
  uint8_t AnzahlHaupt() const { return GetPVByte(9); }
  void SetAnzahlHaupt(uint8_t v) { SetPVByte(9, v); }
  bool UseObjectAngle() const { return GetPVBoolean(10); }
  void SetUseObjectAngle(bool v) { SetPVBoolean(10, v); }
  bool StartByNull() const { return GetPVBoolean(11); }
  void SetStartByNull(bool v) { SetPVBoolean(11, v); }
  bool CrossSectionHeight() const { return GetPVBoolean(12); }
  void SetCrossSectionHeight(bool v) { SetPVBoolean(12, v); }

  // A section limits the axis to its elevation range: from the highest
  // elevation down to the lowest.
  void CheckCrossSectionHeight(double SectionMinNN, double SectionMaxNN);
};

// Side of the ticks, decimals and font of the labels.
class TSClass_DepthScaleText : public TS_Stavix {
  STAVIX_CLASS(TSClass_DepthScaleText, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // A font may be pasted onto the text settings besides what the base accepts.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // A pasted font goes into Schriftart (its simple parameters reset); any
  // other accepted object is copied over the whole text settings.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  TDepthScaleTickOrientation TickOrientation() const { return TDepthScaleTickOrientation(GetPVByte(1)); }
  void SetTickOrientation(TDepthScaleTickOrientation v) { SetPVByte(1, uint8_t(v)); }
  uint8_t AnzKomma() const { return GetPVByte(2); }
  void SetAnzKomma(uint8_t v) { SetPVByte(2, v); }
  TSClass_Font* Schriftart() const;
};

// Axis line, ticks and the rectangle band.
class TSClass_DepthScaleGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_DepthScaleGraphic, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TDepthScaleDrawType DrawType() const { return TDepthScaleDrawType(GetPVByte(1)); }
  void SetDrawType(TDepthScaleDrawType v) { SetPVByte(1, uint8_t(v)); }
  uint8_t RectangleWidth() const { return GetPVByte(2); }
  void SetRectangleWidth(uint8_t v) { SetPVByte(2, v); }
  TSClass_Line* AxisLine() const;
  // The tick lines (class id 105: 1 Line, 2 TickLength, 3 AutoLength).
  TS_Stavix* MainTick() const { return GetChild(4); }
  TS_Stavix* HelpTick() const { return GetChild(5); }

  // The items of a tick line (0, false and nullptr when it is missing).
  static uint8_t TickLength(const TS_Stavix* Tick);
  static void SetTickLength(TS_Stavix* Tick, uint8_t v);
  static bool AutoLength(const TS_Stavix* Tick);
  static void SetAutoLength(TS_Stavix* Tick, bool v);
  static TSClass_Line* TickLine(const TS_Stavix* Tick);
};

class TSClass_DepthScale : public TS_Stavix {
  STAVIX_CLASS(TSClass_DepthScale, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TSClass_DepthScaleAxis* Axis() const { return GetChild<TSClass_DepthScaleAxis>(1); }
  TSClass_DepthScaleText* Text() const { return GetChild<TSClass_DepthScaleText>(2); }
  TSClass_DepthScaleGraphic* Graphic() const { return GetChild<TSClass_DepthScaleGraphic>(3); }
};

// ----------------------------------------------------------------------------- axis arithmetic

// What the page parameters of one page read; the element fills it from its
// settings, its group and its frame.
struct TDepthScaleInput {
  TDepthScaleDirection Direction = TDepthScaleDirection::dsc_down;
  bool UserRange = false;
  double RangeFrom = 0, RangeTo = 0;
  double Step = 1;
  bool UseAnzahlHaupt = false;
  uint8_t AnzahlHaupt = 2;
  bool StartByNull = false;
  uint8_t AnzKomma = 1;
  // The factor before the non-positive check (1 with the graphic's angle,
  // the frame's angle factor with UseObjectAngle, else Factor).
  double Factor = 1;
  double OutScale = 1;     // c: metres per layout unit
  double Elevation = 0;    // E: the frame's elevation
  double PageMeter = 0;    // P: the depth shown per page
  int32_t YPos = 0, YWide = 0;
};

// The state of one page after the page parameters.
struct TDepthScalePage {
  bool Empty = false;  // nothing to draw on the page
  double TBeg = 0, TEnd = 0;
  int32_t Y = 0;
  double UsedFactor = 1, UsedStep = 1, StartNN = 0;
  int8_t RoundToRange = 0;
  int32_t BegM = 0, EndM = 0;
};

// The page parameters: from the page's begin and end depth and its y
// offset, the range, ticks and offset of what is drawn.
TDepthScalePage DepthScalePageParameters(const TDepthScaleInput& In, double TBeg, double TEnd, int32_t Y);
// The label value of main tick m.
double DepthScaleLabelValue(const TDepthScaleInput& In, const TDepthScalePage& Page, int32_t m);
// The label text of main tick m (decimals AnzKomma, "-" in front for dsc_up).
String DepthScaleLabelText(const TDepthScaleInput& In, const TDepthScalePage& Page, int32_t m);
// The page y of a label value V; l is the top of the drawn axis.
int32_t DepthScaleValueY(const TDepthScaleInput& In, const TDepthScalePage& Page, int32_t l, double V);

// ----------------------------------------------------------------------------- element

class TSClass_DrawDepthScale : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawDepthScale, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  TS_Stavix* GraphicProperties() const override { return DrawParam(); }
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // The editor tree opens the axis settings.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  TSClass_DepthScale* DrawParam() const { return GetChild<TSClass_DepthScale>(2); }

  bool KeepInSectionBreakOff() const override { return CalcOK; }
  void CheckStyle() override;
  String GetObjName() const override;
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;

  // The inputs of the page parameters from the settings, group and frame.
  TDepthScaleInput AxisInput() const;
  // The page parameters of a page; sets the run-time fields.
  bool PageParameters(const TDepthScaleInput& In, double& TBeg, double& TEnd, int32_t& Y);
  // The colour of the no-data placeholder; false when none is drawn.
  bool NoDataPlaceholderColor(gfx::TColor& Color) const;

  // The elevation of the frame (the greatest of a multi-object frame that
  // uses elevations) and the elevation of the master's frame object.
  virtual double FrameElevation() const { return GetOverAllNNHoehe(); }
  virtual double MasterFrameElevation(const TSClass_GraphicElementar& Master) const {
    return Master.GetFirstNNHoehe();
  }
  // Whether the element's frame has a loaded object.
  virtual bool HasFrameObject() const { return GetLoadedFrameObject() != nullptr; }
  // The smallest page begin, its y offset in the group and the largest page
  // end over the group's depth columns on a page.
  virtual void GroupPageBegEnd(int32_t Page, double& BegT, double& EndT, int32_t& MinYPos) const;

  // --- run-time fields (never stored) ---
  int32_t ATextHigh = 0;
  int32_t BegM = 0;
  int32_t EndM = 0;
  double UsedStep = 1;
  double UsedFactor = 1;
  double StartNN = 0;
  int8_t RoundToRange = 0;
  int32_t MainTickDefaultLength = 10;
  int32_t HelpTickDefaultLength = 15;

 private:
  // A new width; with left ticks the right edge stays.
  void SetNewWidth(int32_t NewWidth);
};

// Adds the depth-scale element and its settings classes to the class registry (once).
void AddDepthScaleClasses();

}  // namespace stavix
