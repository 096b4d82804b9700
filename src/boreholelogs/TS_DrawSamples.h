#pragma once
// The samples column: the layout element that shows the samples of one
// location beside a borehole log, one symbol, text and depth tick per sample
// or a table of sample texts, paged with its graphic group (it can be the
// group's master).
//
// The element owns two children: 1 the placement block, 2 the samples
// settings (TSClass_Samples). Its pictures are run-time data of the
// request's copy of the layout: every calculation rebuilds them from the
// location, and drawing only reads them.
#include <cstdint>
#include <memory>
#include <vector>

#include "boreholelogs/TS_SampleSettings.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicElementar.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class TSClass_StavixObject;
class TSClass_StavixTree;

// What the samples column asks of the location object of its frame. The
// element wraps the loaded location object in it; tests hand prepared ones.
class ISampleLocation {
 public:
  virtual ~ISampleLocation() = default;
  virtual bool HasSampleTable() const = 0;
  // The translation set of the sample table.
  virtual uint8_t SampleTranslation() const = 0;
  virtual String DefaultSampleMacro() const = 0;
  // The deepest depth of the sample table (0 without one).
  virtual double MaxSampleDepth() const = 0;
  virtual double Elevation() const = 0;
  struct TPictureRequest {
    uint8_t SignTRC = 0, TextTRC = 0;
    String EndField, BeginField, Selection;
    bool KindsExcluded = false;
    String KindField, Kinds, TextMacro, SymbolField;
    bool AutoRange = true;
    double AngleFactor = 1.0;
    double RangeTo = 0, RangeFrom = 0;
  };
  // 0 pictures made, -1 no picture results, -2 the source cannot be used.
  virtual int32_t CalculatePictures(const TPictureRequest& Request, TSVO_SamplePics& Pics) = 0;
  // Adds the fields of the object type's samples table to an editor's
  // parameter tree, with the location variables of a text macro when
  // AddLocVars is set. Nothing by default.
  virtual void BuildSampleParameters(TSClass_StavixTree& Tree, bool AddLocVars) const {
    (void)Tree;
    (void)AddLocVars;
  }
};

// Builds the adapter of a loaded location object (nullptr for none).
std::unique_ptr<ISampleLocation> MakeSampleLocation(TSClass_StavixObject* Location);

class TSClass_DrawSamples : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawSamples, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawSamples() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 77; }
  // Nothing of a samples column can be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // The scale settings of the enclosing element.
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  // The editor's field tree: hint 2715; with a frame object the fields of
  // the samples table, with the location variables for the text macro and
  // without them for the row selection.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;

  TSClass_Samples* SampleParams() const { return GetChild<TSClass_Samples>(2); }
  // The width a sample text may take.
  int32_t WideForText() const;
  // The text of picture Index (empty out of range).
  String GetPRBTxt(int32_t Index) const;
  // The translation sets and, for the default macro type, the macro from the location.
  void GetCalculateParams(ISampleLocation* Location);
  String GetDefaultTextMacro() const;
  // The location of the frame as the column reads it (nullptr: none loaded).
  virtual std::unique_ptr<ISampleLocation> FrameLocation() const;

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
  bool CalculatePlace(gfx::DeviceContext* CalcDC, const TWO_System& World, int32_t PictNr, double PictHigh,
                      String& TheText) override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  double GetMaxTiefe() const override;
  double GetMaxTiefeParams() const override;
  bool HasPict() const override { return PRBPics != nullptr; }
  int32_t PictCount() const override { return PRBPics ? PRBPics->Count() : 0; }
  double PictLG(int32_t Nr) const override;
  double PictHG(int32_t Nr) const override;
  void GetSumAndMae(double& SumM, double& Maecht) const override;
  double GetPageEnd(int32_t OnPage) const override;
  void LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) override;
  void MFrameGetUsedObjects(std::vector<String>& Items) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  // The samples of one page.
  void DrawProben(gfx::DeviceContext* DC, IGrfExpGroup* Group, int32_t Page, double PageBegin, double PageEnd,
                  TSL_DrawOptions& DrawOpt, const TWO_System& World, const TSL_RenderSettings& Render);
  // The colour of the no-data placeholder; false when none is drawn.
  bool NoDataPlaceholderColor(gfx::TColor& Color) const;
  // While moving: lines at the top and bottom and a rectangle over the
  // middle third of the height; while a corner is dragged, the base outline.
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  // The sample under the mouse on the page being shown: its picture index
  // (as GetPRBTxt takes it) and its rectangle, the element's width over the
  // sample's depth range on the page.
  void GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) override;

  // A picture drawn on a page, with its depth extent and its page y range.
  struct TPagePicture {
    int32_t Index = 0;
    double High = 0;
    int32_t LT = 0, LB = 0;
  };
  // The pictures drawn on a page, in drawing order.
  std::vector<TPagePicture> PagePictures(int32_t Page, double PageBegin, double PageEnd) const;

  // --- run-time fields (never stored) ---
  uint8_t SignTRC = 0;
  uint8_t TextTRC = 0;
  std::unique_ptr<TSVO_SamplePics> PRBPics;
  int32_t CalcRes = 0;

 private:
  TSClass_DrawText& MeasuringText();
  StavixPtr<TSClass_DrawText> FText;
  // Whether a location was loaded at the last picture calculation.
  bool FHasLocation = false;
};

// Adds the samples column and its settings classes to the class registry (once).
void AddSampleClasses();

}  // namespace stavix
