#pragma once
// The borehole log element: the layout element that draws the layer table of
// one location as a column of bands filled with each layer's signs (or as a
// table of text rows), paged with its graphic group.
//
// The element owns two children: 1 the placement block, 2 the log settings
// (TSClass_Log). Its picture lists are run-time data of the request's copy of
// the layout: every calculation rebuilds them from the location, and drawing
// only reads them.
#include <cstdint>
#include <memory>

#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_LogSettings.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_GraphicSectionTools.h"
#include "objects/TS_LayerPictures.h"
#include "queries/SVQ_ExecuteTypes.h"

namespace stavix {

class TSClass_StavixObject;
class TSClass_LogLayerQueryGeothermic;
class TSClass_SVQ_LayerQuery;
class TSVQ_FormelParams;
class TSVO_WellPics;
class TSVO_LayerTexts;
class TSVO_SubLayerTexts;

// Object-type codes that select a sub-layer scheme of the log.
enum class TLogComponentBuilder : uint8_t { lcb_none, lcb_DORA_Z1, lcb_G1 };
struct TLogComponentScheme {
  TLogComponentBuilder Builder = TLogComponentBuilder::lcb_none;
  // The scheme whose level settings the components take (slcft_empty: none).
  TSubLayerConfigType ConfigType = TSubLayerConfigType::slcft_empty;
  // The layer-type field handed to the DORA/Z1 builder (empty: none).
  String LayerTypeField;
};
// The scheme of an object-type code, compared without regard to case; none
// for any other code.
TLogComponentScheme LogComponentSchemeOf(StringView objectType);

// What the log element asks of the location object of its frame. The
// element wraps the loaded location object in it; tests hand prepared ones.
class ILogLocation {
 public:
  virtual ~ILogLocation() = default;
  virtual String ObjectType() const = 0;
  // Whether the location has a layer-data class for the data-source descriptor.
  virtual bool HasLayerDataClass(const String& DataSourceDesc) const = 0;
  // Whether the location has a table structure for the table descriptor.
  virtual bool HasTableStructure(const String& TableDesc) const = 0;
  // The default translation of the layer table (the borehole configuration's
  // standard, else the table description's translation id).
  virtual uint8_t DefaultTranslation(const String& DataSourceDesc, const String& TableDesc) const = 0;
  virtual bool TableNullBased(const String& TableDesc) const = 0;
  // Display decimals of the depth-to field; negative when it cannot be found.
  virtual int32_t DepthToDecimals(const String& TableDesc) const = 0;
  // The location's default layer macro.
  virtual String DefaultLayerMacro(const String& Desc, uint8_t TextTRC, TWB_WhatText TextType) const = 0;
  // The greatest depth of the layer table, 0 without one.
  virtual double MaxLayerDepth(const String& TableDesc) const = 0;
  virtual double Elevation() const = 0;
  virtual String LayerVersionName(const String& DataSourceDesc) const = 0;
  // --- picture builders: false on failure ---
  virtual bool CalculateMergedTablePictures(const String& DataSourceDesc, TSVO_LayerPics& Pics) = 0;
  virtual bool ComponentsDORA_Z1(const String& DataSourceDesc, const String& LayerTypeField,
                                 TSVO_ComponentPics& Pics) = 0;
  virtual bool ComponentsG1(const String& DataSourceDesc, TSVO_ComponentPics& Pics) = 0;
  virtual bool CalcFILPics(uint8_t SignTRC, TSVO_WellPics& Pics) = 0;
  // --- layer texts: one text per layer picture ---
  struct TLayerTextRequest {
    String Macro;
    double AngleFactor = 1.0;
    uint16_t TransOptions = 1;
    bool AutoRange = true;
    double Von = 0, Bis = 0;
    uint8_t TextTRC = 0;
  };
  // The texts of the layer table by the macro (SubTexts, when given, takes
  // the depth-related component texts).
  virtual bool CalculateMacroTexts(const String& DataSourceDesc, const TLayerTextRequest& Request,
                                   TSVO_LayerTexts& Texts, TSVO_SubLayerTexts* SubTexts) = 0;
  // The texts of layer-query pictures by the macro.
  virtual bool CalculateQueryTexts(const TSVO_LayerPics& Pics, const String& Macro, TSVO_LayerTexts& Texts) = 0;
  // --- layer-query classification into the pictures ---
  // A single-clause query: Clause is the literal search definition, never
  // part of a condition text.
  struct TSingleQuery {
    String FieldName;     // the field after the table prefix
    String Clause;        // QueryDefinition, handed over as it stands
    String ClauselName;   // what users see: field, "contains" and the definition
    String SignTab;
    int16_t SignIndex = 0;
    uint32_t SignColor = 0, BackColor = 0xFFFFFF;
  };
  virtual TSVQ_ClassError ClassifySingle(const String& TableDesc, const TSingleQuery& Query, double Von, double Bis,
                                         bool AutoRange, TSVO_LayerPics& Pics) = 0;
  virtual TSVQ_ClassError ClassifyOperation(const String& TableDesc, const TSClass_SVQ_LayerQuery& Query,
                                            TSVQ_Operation Operation, int16_t OperationID, double Von, double Bis,
                                            bool AutoRange, TSVO_LayerPics& Pics,
                                            const TSVQ_FormelParams* OperationParams,
                                            const TSClass_LogLayerQueryGeothermic* GeothermicOptions) = 0;
};

// Builds the adapter of a loaded location object (nullptr for none).
std::unique_ptr<ILogLocation> MakeLogLocation(TSClass_StavixObject* Location);

class TLogTextEngine;

class TSClass_DrawLog : public TSClass_GraphicElementar, public ISectionToolLayerPick, public ILayerPreviewLog {
  STAVIX_CLASS(TSClass_DrawLog, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawLog() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 23; }

  // --- settings ---
  TSClass_Log* LogParams() const { return GetChild<TSClass_Log>(2); }
  int32_t BeginPX() const { return Basic()->BeginPX(); }
  int32_t BeginPY() const { return Basic()->BeginPY(); }
  int32_t WideForText() const;
  bool IsTableMode() const;
  bool IsFramelessColumn() const;
  bool IsPlainTable() const;
  bool IsFramedTable() const;
  bool ShowsDataTicks() const;
  bool ShowsDepthTicks() const;
  // A location is loaded and its layer table reaches deeper (or less deep)
  // than the last picture.
  bool IsCutAboveTableEnd() const;

  // --- element operations ---
  uint8_t GetCalculationLevel() const override { return 1; }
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
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  double GetMinTiefe() const override;
  double GetMaxTiefe() const override;
  double GetMaxTiefeParams() const override;
  bool HasPict() const override;
  int32_t PictCount() const override;
  double PictLG(int32_t Nr) const override;
  double PictHG(int32_t Nr) const override;
  void GetSumAndMae(double& SumM, double& Maecht) const override;
  bool UseAbsoluteTiefenText() const override;
  bool UseAngleTiefenText() const override;
  int32_t GetDefaultBasePX() const override { return 150; }
  int32_t CalculateBasePX(const TWO_System& World) override;
  int32_t CalculateBasePY(const TWO_System& World) override;
  void MFrameGetUsedObjects(std::vector<String>& Items) override;
  void PlaceRun(bool Begin) override;
  bool CalculatePlace(gfx::DeviceContext* CalcDC, const TWO_System& World, int32_t PictNr, double PictHigh,
                      String& TheText) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;

  // The graphic column of one page (drawn by the column drawing).
  void DrawBoreholeColumn(gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd, double PageBegin,
                          int32_t PageNr, const TSL_DrawOptions& Opt, const TWO_System& World,
                          const TSL_RenderSettings& Render);
  // The depth and data texts of one page (the rows in table mode).
  void DrawLayerTexts(gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd, double PageBegin, int32_t PageNr,
                      TSL_DrawOptions& Opt, const TWO_System& World, const TSL_RenderSettings& Render);
  // The text of a depth as the depth texts write it.
  String LogDepthText(double Depth) const;
  // Whether the texts of a layer are written on the page from PageBegin to
  // PageEnd (always, unless only the page of the layer's reference depth
  // takes them).
  bool LayerTextOnPage(int32_t PictNr, double PageBegin, double PageEnd) const;
  // The colour of the no-data placeholder; false when none is drawn.
  bool NoDataPlaceholderColor(gfx::TColor& Color) const;

  // --- editing aids (TS_DrawLogEdit.cpp) ---
  // A layer picture as the hit tests see it on a page: its index and page y range.
  struct TLogHitLayer {
    int32_t Index = 0;
    int32_t Top = 0, Bottom = 0;
  };
  // The layer pictures the hit tests visit on the page (none when the
  // page does not exist).
  std::vector<TLogHitLayer> HitTestLayers(int32_t PageNr) const;
  bool SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) override;
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  // Outline while the element is moved: corner marks of the extent and the column inside it.
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;
  // The element's corner from a position point (the inverse of SetPosPoint:
  // in graphic mode the point lies at the column centre).
  void PositionPointToColumn(int32_t& X, int32_t& Y) const;
  // The outline at the old and the new position of the page's move status.
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  // The element's rectangle; an image log in a group refreshes up to the group's top.
  TRect CalculateScreenRefreshRectangle() override;
  // Corner marks of the rectangle L, T, R, B and the column from ColumnLeft inside it.
  void DrawLogFaksOutline(gfx::DeviceContext& DC, const TWO_System& World, int32_t L, int32_t T, int32_t R, int32_t B,
                          int32_t ColumnLeft) const;
  // The scale parameters of the parent group.
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  // The log offers no clipboard format.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  void GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt, TSL_RightInfo& RightInfo) override;
  // The section tool's pick of the layer under the page point.
  bool FindSectionToolLayer(TSClass_Graphic& Graphic, TPoint WorldMousePos, bool ShiftPress) override;
  // The pick on the page with the document's section tool.
  bool FindSectionToolLayer(const IGraphicElementPage* ThePage, TSO_SectionTool* Tool, TPoint MousePnt,
                            bool ShiftPress);
  // Movable boundary aids of the layers of page 1 on the layer "edit layer".
  void BuildGraphicSubElements() override;
  void TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID, std::vector<String>& List) const override;
  String TabList_GetInfoHint(uint8_t PropID) const override;
  bool BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                          TSClass_StavixTree& Tree) const override;
  // The log as the quick preview of one layer description.
  void LayerPreview_Init(const String& LTPDesc, const String& SVDesc, TSClass_GraphicElementar* TemplateDrawLog,
                         int32_t TranslationID) override;
  void SetLayerTextTranslation(int32_t TranslationID) override;
  String LayerTextMacro() override;

  // --- image log (a log built from documents) ---
  bool IsImageLog() const;
  // The calibrated photographs of the location, prepared for display.
  void CreateDocumentPictures();
  // The rendered page of that number and depth range (rendered on first
  // use, kept until the next calculation); null without documents.
  TADCPictureLogPage* GetPictureLogPage(int32_t PageNr, double PageEnd, double PageBegin);
  // Draws the page's picture strip, the header above it and the frame.
  void DrawPictureLog(gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd, double PageBegin,
                      int32_t PageNr, const TSL_DrawOptions& Opt, const TWO_System& World,
                      const TSL_RenderSettings& Render);

  // The sign and symbol tables of the log's sign translation FSignTRC; a
  // layer query as the data source replaces the sign table by the sign
  // table of its single query, or of its operation's layer query (unchanged
  // when that cannot be loaded). The sign library of the result is loaded
  // into the sign registry of the process.
  void GetSignSymbolTables(String& SignTable, String& SymbolTable);

  // --- picture construction ---
  void ApplyTableSettings(ILogLocation& Location, const String& TableDesc);
  void CreateLayerPictures();
  void CreateLayerTexts();
  String GetLayerText(int32_t AIndex) const;
  void MergeEqualLayers();
  bool UsesQueryTexts() const;
  // The layer query of the operation file (nullptr, with FClassError
  // slqce_classfile, when it cannot be loaded).
  std::shared_ptr<const TSClass_SVQ_LayerQuery> LoadOperationLayerQuery();
  String GetDefaultTextMacro() const;
  String GetBoreholeVersionName() const override;
  // --- legend ---
  void LEGEND_FinalCalculation() override;
  TSClass_LegendItems* LEGEND_GetItems() const override { return FLegendItems.get(); }
  void RecalcBoreholeAngle();
  void CalcElevations(double MaxElevation);
  bool SetNewBSWide();
  void SwitchDrawType();

  // The final descriptors of the data source (data class and table).
  String DataSourceDesc() const;
  String TableDesc() const;
  // The location of the frame as the log reads it (nullptr: none loaded).
  virtual std::unique_ptr<ILogLocation> FrameLocation() const;

  // --- run-time fields (never stored) ---
  std::unique_ptr<TSVO_LayerPics> FLayerPics;
  std::unique_ptr<TSVO_WellPics> FWellPics;
  std::unique_ptr<TSVO_ComponentPics> FComponentPics;
  std::unique_ptr<TSVO_SubLayerTexts> FSubLayerTexts;
  std::unique_ptr<TSVO_LayerTexts> LayerTexts;
  uint8_t FSignTRC = 0;
  TLayerSignType FSignMergeTRC = TLayerSignType::dlogst_auto;
  bool FNullBased = false;
  uint8_t FTextTRC = 0;
  uint8_t FTextAlignTC = 1;
  int32_t FTRCTNach = 2;
  TSVQ_ClassError FClassError = TSVQ_ClassError::slqce_OK;
  int32_t TRCBSWide = 100;
  // The borehole width a cross-section gives its log columns (a hundredth
  // of the larger extent of the section's overview map).
  double BoreholeWidth = 0;
  // Whether a location was loaded at the last picture construction.
  bool FHasLocation = false;
  // The legend items of the last picture construction.
  StavixPtr<TSClass_LegendItems> FLegendItems;
  // The documents of an image log and their rendered pages.
  std::unique_ptr<TADCGraphicADCs> FGraphicADCs;
  // The text engine of the current run of CalculatePlace calls (none
  // outside a run) and the depth of nested runs.
  struct TPlaceEngineDelete {
    void operator()(TLogTextEngine* Engine) const;
  };
  std::unique_ptr<TLogTextEngine, TPlaceEngineDelete> FPlaceEngine;
  int32_t FPlaceRunDepth = 0;
};

// Adds the log element and its settings classes to the class registry (once).
void AddBoreholeLogClasses();

}  // namespace stavix
