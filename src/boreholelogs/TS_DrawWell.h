#pragma once
// The well column: the layout element that draws the construction of one
// well (borehole and backfill, pipe sequences with filters and fittings,
// special installations, depth marks and texts) beside a borehole log, at a
// horizontal scale of its own and paged with its graphic group (it can be
// the group's master).
//
// The element owns two children: 1 the placement block, 2 the well settings
// (TSClass_Well). Its picture lists are run-time data of the request's copy
// of the layout: every calculation rebuilds them from the location, and
// drawing only reads them.
#include <cstdint>
#include <memory>
#include <vector>

#include "boreholelogs/TS_WellSettings.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_WellElementValues.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class TSClass_StavixObject;
class TSClass_StavixTree;

// What the well pictures are computed from.
struct TWellPictureRequest {
  uint8_t SignTRC = 0;
  uint8_t TextTRC = 0;
  int32_t BoreHolePercent = 0;
  TWellTextSettings Texts;
  bool HideBorehole = false;
  bool HideSpecialCasing = false;
  TSV_ASBHideRT HideRT{};
  double AngleFactor = 1.0;
};
// The lists and values a location computes for the well column.
struct TWellPictureResult {
  TSVO_BackFillPics* BackFill = nullptr;
  TSVO_WellPics* Pipes = nullptr;
  TSVO_WellPics* Specials = nullptr;
  TSVO_WellDepthPics* Depths = nullptr;
  TSVO_WellTextPics* Texts = nullptr;
  double MinT = 0, MaxT = 0;
  int32_t MaxDum = 0, RohrAbst = 0, RohrBeg = 0;
  bool NeedKorr = false, HasVFDum = false;
};

// What the well column asks of the location object of its frame. The
// element wraps the loaded location object in it; tests hand prepared ones.
class IWellLocation {
 public:
  virtual ~IWellLocation() = default;
  virtual double Elevation() const = 0;
  // The table set of the location's well tables.
  virtual uint8_t WellTranslation() const = 0;
  // The location's default text macro of a well table kind (4 to 8).
  virtual String DefaultTextMacro(uint8_t TextTRC, int TabType) const = 0;
  // The name of the well version a descriptor names (empty: the first).
  virtual String VersionName(const String& Version) const = 0;
  // Keeps the current well version, selects one by name, puts the kept one back.
  virtual void SaveVersion() = 0;
  virtual void SelectVersion(const String& Version) = 0;
  virtual void RestoreVersion() = 0;
  // Fills the lists; true when there are construction depths.
  virtual bool CalcPictures(const TWellPictureRequest& Request, TWellPictureResult& Result) = 0;
  // Adds the fields of the object type's table of a kind (4 to 8) to an
  // editor's parameter tree, with the location variables of a macro.
  // Nothing by default.
  virtual void BuildTableParameters(int TabType, TSClass_StavixTree& Tree) const {
    (void)TabType;
    (void)Tree;
  }
};

// The adapter of a loaded location object (nullptr for none).
std::unique_ptr<IWellLocation> MakeWellLocation(TSClass_StavixObject* Location);

class TSClass_DrawWell : public TSClass_GraphicElementar, public IWellElementValues {
  STAVIX_CLASS(TSClass_DrawWell, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawWell() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  // 1327 for the element, 1328 for its placement block.
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 83; }
  // Nothing of a well column can be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  // The editor's field tree: hint 2715; for a well table text with a frame
  // object the fields of its table, with the location variables.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;

  // --- settings ---
  TSClass_Well* WellParams() const { return GetChild<TSClass_Well>(2); }
  int32_t BeginPX() const { return Basic()->BeginPX(); }

  // --- horizontal geometry (layout units) ---
  double BlFactor() const;
  // Scale / 10, or, with UseConstantWide, ASBMaxDum × blFactor / ConstantWide.
  double DrawHorScale() const;
  // Width of the graphic for a scale, a percent and the constant width.
  int32_t GetGraphicWide(uint16_t AScale, int16_t APercent, bool AUseConstant, uint16_t AConstantWide) const;
  // The well axis and the axis of pipe sequence k offset by a (diameter
  // units), relative to XPos.
  int32_t WellAxis() const;
  int32_t PipeAxis(int32_t k, double a) const;
  // Applies a changed horizontal scale: the axis and right edge stay;
  // false when nothing changed.
  bool SetNewHorScale(TRect& RefreshRect);
  bool SetNewHorScale();

  // --- element operations ---
  bool KeepInSectionBreakOff() const override { return CalcOK; }
  String GetObjName() const override;
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  TSClass_StavixObject* GetLoadedFrameObject() const override;
  void LoadSgnSymTabs(const String& ChangeSTAVDEF) override;
  void ClearElementPictures() override;
  void CreateElementPictures() override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  uint8_t PrepareCalculation(const TWO_System& World) override;
  void CalcWorldCoord() override;
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  // The inverse of SetPosPoint: a position point on the well axis to the
  // element's left-top corner.
  void PosPoint2XY(int32_t& X, int32_t& Y) const;
  // While moving: the element's edges and the graphic from the base x to
  // XPos + InnerRight over the height; while a corner is dragged, the base outline.
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  // The old and the new position of the page's position record, each drawn
  // as the move outline at the corner its axis point gives.
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  double GetMinTiefe() const override;
  double GetMaxTiefe() const override;
  bool HasPict() const override { return AnyASBExist; }
  void GetSumAndMae(double& SumM, double& Maecht) const override;
  double GetPageBeg(int32_t OnPage) const override;
  double GetPageEnd(int32_t OnPage) const override;
  bool UseAbsoluteTiefenText() const override;
  bool UseAngleTiefenText() const override;
  int32_t GetDefaultBasePX() const override { return 150; }
  int32_t CalculateBasePX(const TWO_System& World) override;
  int32_t CalculateBasePY(const TWO_System& World) override;
  void MFrameGetUsedObjects(std::vector<String>& Items) override;
  String GetWellVersionName() const override;
  // The base's answer; a calculated column answers the right-click parameter 1.
  void GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  // The colour of the no-data placeholder; false when none is drawn.
  bool NoDataPlaceholderColor(gfx::TColor& Color) const;
  // --- quick view: the horizontal scale control ---
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;

  // --- what the variable text reads ---
  uint16_t WellHorizontalScale() const override;
  int16_t WellBoreHolePercent() const override;
  double WellWidthFactor() const override;
  std::vector<double> WellPipeSequenceLengths() const override;

  // --- calculation steps ---
  // Table sets and default macros for a location.
  void GetCalculateParams(IWellLocation& Location);
  void SetDefaultTextMacro(TSClass_WellTableText& Text, IWellLocation* Location) const;
  // The page division of the master.
  void CalculateWellMaster();
  // The location of the frame as the column reads it (nullptr: none loaded).
  virtual std::unique_ptr<IWellLocation> FrameLocation() const;

  // --- run-time fields (never stored) ---
  std::unique_ptr<TSVO_BackFillPics> ASBAPics;
  std::unique_ptr<TSVO_WellPics> ASBRPics;
  std::unique_ptr<TSVO_WellPics> ASBEPics;
  std::unique_ptr<TSVO_WellDepthPics> ASBTeufen;
  std::unique_ptr<TSVO_WellTextPics> ASBElemente;
  uint8_t SignTRC = 0;
  uint8_t TextTRC = 0;
  bool AnyASBExist = false;
  double ASBMinT = 0, ASBMaxT = 0;
  double NNHoehe = 0;
  int32_t ASBRohrAbst = 0, ASBRohrBeg = 0, ASBMaxDum = 0;
  bool NeedKorr = false;
  bool HasVFDum = false;
  int32_t YWideForUse = 0;
  int32_t ALineHigh = 0;
  // Whether a location was loaded at the last picture construction.
  bool FHasLocation = false;
};

// The calculation error of pipe sequences that do not fit into the borehole.
inline constexpr uint8_t kWellErrPipesDoNotFit = 6;

// Adds the well column and its settings classes to the class registry (once).
void AddWellClasses();

}  // namespace stavix
