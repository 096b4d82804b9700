#pragma once
// The settings of a borehole log element: where the layers of the column
// come from (a layer table of the location, a layer query, or the location's
// documents), how the column is drawn (graphic column or table, main
// layers, sign composition, borders, consistency marks, lines, filters),
// how its texts are made (macro, options, font) and how document pictures
// are shown. The tree is stored in layout files; it draws nothing itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "boreholelogs/TS_LogSubLayers.h"
#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "graphics/World.h"
#include "model/ModelServices.h"
#include "objects/TS_LayerPictures.h"
#include "queries/SVQ_ExecuteTypes.h"

namespace stavix {

class TADCObject;
class TADCPictureLogPages;
class TSJPGImage;

class TSClass_Font;
class TSClass_GraphicElementar;
class TSClass_GraphicSign;
class TSClass_Line;
class TSClass_SignOutLine;
class TSClass_SVQ_LayerQuery;

// Where the fill signs of the layers come from.
enum class TSignSourceType : uint8_t { dlogsst_data, dlogsst_query };
// What a layer query of a log runs.
enum class TLayerQueryType : uint8_t { dloglqt_operation, dloglqt_singlequery };
enum class TLayerQueryOperationType : uint8_t {
  dloglct_classification,
  dloglct_generalisation,
  dloglct_profiletype,
  dloglct_geothermic
};
// Graphic column or a table of texts.
enum class TLogDrawType : uint8_t { dlogdt_Borhole, dlogdt_table };
enum class TLogTableType : uint8_t { dlogtt_table, dlogtt_rectangle, dlogtt_roundrectangle, dlogtt_circle };

// The layer query operation of the settings; slqo_calculation is never chosen.
TSVQ_Operation LogEngineOperation(TLayerQueryOperationType type);

// --------------------------------------------------------------------------- data source

// A one-condition classification: 1 QueryField ("table.field" or "field"),
// 2 QueryDefinition (the text searched for), 3 QuerySign (sort id 1).
class TSClass_LogLayerSingleQuery : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogLayerSingleQuery, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  String QueryField() const { return GetPVString(1); }
  void SetQueryField(const String& v) { SetPVString(1, v); }
  String QueryDefinition() const { return GetPVString(2); }
  void SetQueryDefinition(const String& v) { SetPVString(2, v); }
  TSClass_GraphicSign* QuerySign() const;

  // The field name without its table: the part after the first point.
  String QueryFieldName() const;
  // The name of the clause and result layer the condition makes:
  // "<field> contains '<definition>'" in the user language. The name is a
  // display text only; the condition itself travels as a value.
  String ClauselName() const;
};

// One operation of a stored layer query: 1 OperationType, 2 OperationFile
// (may hold the program-data macro), 3 OperationID, 4 OperationParams
// (parameter values of a geothermic operation), 5 GeothermicOptions.
class TSClass_LogLayerQueryOperation : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogLayerQueryOperation, TS_Stavix)
 public:
  // The children the editor tree shows for the current values (a geothermic
  // operation prepares its parameter values first).
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes();
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  // Only a geothermic operation stores parameter values.
  void BeforeTSStore() override;
  String GetUserClassName() const override;
  // For a geothermic operation the parameter values (prepared first) and
  // the geothermic options; nothing for the others.
  std::vector<TS_Stavix*> EditorChildNodes();

  TLayerQueryOperationType OperationType() const { return TLayerQueryOperationType(GetPVByte(1)); }
  void SetOperationType(TLayerQueryOperationType v) { SetPVByte(1, uint8_t(v)); }
  String OperationFile() const { return GetPVString(2); }
  void SetOperationFile(const String& v) { SetPVString(2, v); }
  int16_t OperationID() const { return GetPVInt16(3); }
  void SetOperationID(int16_t v) { SetPVInt16(3, v); }
  TS_Stavix* OperationParams() const { return GetChild(4); }
  TS_Stavix* GeothermicOptions() const { return GetChild(5); }

  // OperationFile with the program-data macro expanded, resolved inside
  // the folders the layer-query manager searches (the query-definition
  // folder of the configuration without a manager) or the system library
  // (a relative name against the system library). Empty (a file that is not
  // there) when the name is empty, there is no configuration, or the file
  // lies outside those folders.
  String OperationFileName() const;
  // For a geothermic operation: brings the parameter values in line with
  // the input properties of its definition in the layer query. A query that
  // cannot be loaded or a missing definition leaves them as they are.
  void PrepareOperationParams();
};

// 1 LayerQueryType, 2 LayerQueryOperation, 3 LayerSingleQuery.
class TSClass_LogLayerQuery : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogLayerQuery, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;

  TLayerQueryType LayerQueryType() const { return TLayerQueryType(GetPVByte(1)); }
  void SetLayerQueryType(TLayerQueryType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_LogLayerQueryOperation* LayerQueryOperation() const {
    return GetChild<TSClass_LogLayerQueryOperation>(2);
  }
  TSClass_LogLayerSingleQuery* LayerSingleQuery() const { return GetChild<TSClass_LogLayerSingleQuery>(3); }
};

// 1 DataSource (layer table descriptor, or ">DOC..." for document
// pictures), 2 SignSourceType, 3 LayerQuery, 4 MFrameObjIndex (1),
// 5 DocumentSource.
class TSClass_LogDataSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogDataSource, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  TS_Stavix* GetFrameInfoHandler() const override;

  String DataSource() const { return GetPVString(1); }
  void SetDataSource(const String& v) { SetPVString(1, v); }
  TSignSourceType SignSourceType() const { return TSignSourceType(GetPVByte(2)); }
  void SetSignSourceType(TSignSourceType v) { SetPVByte(2, uint8_t(v)); }
  TSClass_LogLayerQuery* LayerQuery() const { return GetChild<TSClass_LogLayerQuery>(3); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(4); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(4, v); }
  String DocumentSource() const { return GetPVString(5); }
  void SetDocumentSource(const String& v) { SetPVString(5, v); }

  // The column shows document pictures: DataSource begins with ">DOC" (exact case).
  bool BuildFromDocuments() const;
};

// --------------------------------------------------------------------------- graphic column

// 1 SignType (dlogst_auto: the merge type of the table set in use).
class TSClass_LayerSign : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayerSign, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TLayerSignType SignType() const { return TLayerSignType(GetPVByte(1)); }
  void SetSignType(TLayerSignType v) { SetPVByte(1, uint8_t(v)); }
};

// 1 DrawMainLayers (true), 2 DrawColors (true), 3 Transparent,
// 4 SignPenWidth, 5 LayerSign, 6 LayerSignLevel, 7 LayerBorders.
class TSClass_MainLayers : public TS_Stavix {
  STAVIX_CLASS(TSClass_MainLayers, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;

  bool DrawMainLayers() const { return GetPVBoolean(1); }
  void SetDrawMainLayers(bool v) { SetPVBoolean(1, v); }
  bool DrawColors() const { return GetPVBoolean(2); }
  void SetDrawColors(bool v) { SetPVBoolean(2, v); }
  bool Transparent() const { return GetPVBoolean(3); }
  void SetTransparent(bool v) { SetPVBoolean(3, v); }
  uint8_t SignPenWidth() const { return GetPVByte(4); }
  void SetSignPenWidth(uint8_t v) { SetPVByte(4, v); }
  TSClass_LayerSign* LayerSign() const { return GetChild<TSClass_LayerSign>(5); }
  TSClass_LayerSignLevel* LayerSignLevel() const { return GetChild<TSClass_LayerSignLevel>(6); }
  TSClass_LayerBorders* LayerBorders() const { return GetChild<TSClass_LayerBorders>(7); }
};

// 1 DrawLayers (true), 2 LogTRC (0: the table set of the layer table),
// 3 LogWidthAuto (true), 4 LogWidth (100), 5 MainLayers, 6 SubLayers.
class TSClass_LogLayers : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogLayers, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;

  bool DrawLayers() const { return GetPVBoolean(1); }
  void SetDrawLayers(bool v) { SetPVBoolean(1, v); }
  uint8_t LogTRC() const { return GetPVByte(2); }
  void SetLogTRC(uint8_t v) { SetPVByte(2, v); }
  bool LogWidthAuto() const { return GetPVBoolean(3); }
  void SetLogWidthAuto(bool v) { SetPVBoolean(3, v); }
  int16_t LogWidth() const { return GetPVInt16(4); }
  void SetLogWidth(int16_t v) { SetPVInt16(4, v); }
  TSClass_MainLayers* MainLayers() const { return GetChild<TSClass_MainLayers>(5); }
  TSClass_SubLayers* SubLayers() const { return GetChild<TSClass_SubLayers>(6); }
};

// 1 LogLayers (sort id 1).
class TSClass_LogBorhole : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogBorhole, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TSClass_LogLayers* LogLayers() const { return GetChild<TSClass_LogLayers>(1); }
};

// Consistency marks: 1 DrawPlasticity (true), 2 LineType, 3 ShowInLegend (true).
class TSClass_LogPlasticity : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogPlasticity, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  bool DrawPlasticity() const { return GetPVBoolean(1); }
  void SetDrawPlasticity(bool v) { SetPVBoolean(1, v); }
  TSClass_Line* LineType() const;
  bool ShowInLegend() const { return GetPVBoolean(3); }
  void SetShowInLegend(bool v) { SetPVBoolean(3, v); }
};

// 1 DrawLines, 2 CenterLine, 3 BottomLine.
class TSClass_LogLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogLines, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  bool DrawLines() const { return GetPVBoolean(1); }
  void SetDrawLines(bool v) { SetPVBoolean(1, v); }
  TSClass_Line* CenterLine() const;
  TSClass_Line* BottomLine() const;
};

// 1 DrawFilters.
class TSClass_LogFilters : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogFilters, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  bool DrawFilters() const { return GetPVBoolean(1); }
  void SetDrawFilters(bool v) { SetPVBoolean(1, v); }
};

// 1 LogPlasticity, 2 LogLines, 3 LogFilters (sort ids 1 to 3).
class TSClass_LogSpecialElements : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogSpecialElements, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSClass_LogPlasticity* LogPlasticity() const { return GetChild<TSClass_LogPlasticity>(1); }
  TSClass_LogLines* LogLines() const { return GetChild<TSClass_LogLines>(2); }
  TSClass_LogFilters* LogFilters() const { return GetChild<TSClass_LogFilters>(3); }
};

// Table drawing: 1 TableType, 2 Boundaries, 3 Sides, 4 Ticks, 5 SignOutLine.
class TSClass_LogTable : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogTable, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;

  TLogTableType TableType() const { return TLogTableType(GetPVByte(1)); }
  void SetTableType(TLogTableType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_Line* Boundaries() const;
  TSClass_Line* Sides() const;
  TSClass_Line* Ticks() const;
  TSClass_SignOutLine* SignOutLine() const;
};

// 1 DrawType, 2 LogBorhole, 3 LogSpecialElements, 4 LogTable.
class TSClass_LogGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogGraphic, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;

  TLogDrawType DrawType() const { return TLogDrawType(GetPVByte(1)); }
  void SetDrawType(TLogDrawType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_LogBorhole* LogBorhole() const { return GetChild<TSClass_LogBorhole>(2); }
  TSClass_LogSpecialElements* LogSpecialElements() const { return GetChild<TSClass_LogSpecialElements>(3); }
  TSClass_LogTable* LogTable() const { return GetChild<TSClass_LogTable>(4); }
};

// --------------------------------------------------------------------------- texts

// 1 TextTRC, 2 DrawDepth (true), 3 AbsoluteDepth, 4 DrawData (true),
// 5 DepthRelatedComponents, 6 TextAlignTRC, 7 TextTicks,
// 8 TextOnLayerBottomOnly, 9 UseObjectAngle.
class TSClass_LogTextOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogTextOptions, TS_Stavix)
 public:
  void InitProperties() override;

  uint8_t TextTRC() const { return GetPVByte(1); }
  void SetTextTRC(uint8_t v) { SetPVByte(1, v); }
  bool DrawDepth() const { return GetPVBoolean(2); }
  void SetDrawDepth(bool v) { SetPVBoolean(2, v); }
  bool AbsoluteDepth() const { return GetPVBoolean(3); }
  void SetAbsoluteDepth(bool v) { SetPVBoolean(3, v); }
  bool DrawData() const { return GetPVBoolean(4); }
  void SetDrawData(bool v) { SetPVBoolean(4, v); }
  bool DepthRelatedComponents() const { return GetPVBoolean(5); }
  void SetDepthRelatedComponents(bool v) { SetPVBoolean(5, v); }
  uint8_t TextAlignTRC() const { return GetPVByte(6); }
  void SetTextAlignTRC(uint8_t v) { SetPVByte(6, v); }
  TSClass_Line* TextTicks() const;
  bool TextOnLayerBottomOnly() const { return GetPVBoolean(8); }
  void SetTextOnLayerBottomOnly(bool v) { SetPVBoolean(8, v); }
  bool UseObjectAngle() const { return GetPVBoolean(9); }
  void SetUseObjectAngle(bool v) { SetPVBoolean(9, v); }
};

// The stored ordinals of the layer text kind: DIN 0, SEP 1, Klartext 2, UserDef 3.
uint8_t LogTextTypeOrdinal(TWB_WhatText v);
TWB_WhatText LogTextTypeOfOrdinal(uint8_t ordinal);

// 1 TextType (Klartext), 2 TextMacro, 3 IgnoreBackSlashInDBFields,
// 4 Reduce, 5 IgnoreUnknownFields.
class TSClass_LogTextMacro : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogTextMacro, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TS_Stavix* GetFrameInfoHandler() const override;

  TWB_WhatText TextType() const { return LogTextTypeOfOrdinal(GetPVByte(1)); }
  void SetTextType(TWB_WhatText v) { SetPVByte(1, LogTextTypeOrdinal(v)); }
  String TextMacro() const { return GetPVString(2); }
  void SetTextMacro(const String& v) { SetPVString(2, v); }
  bool IgnoreBackSlashInDBFields() const { return GetPVBoolean(3); }
  void SetIgnoreBackSlashInDBFields(bool v) { SetPVBoolean(3, v); }
  bool Reduce() const { return GetPVBoolean(4); }
  void SetReduce(bool v) { SetPVBoolean(4, v); }
  bool IgnoreUnknownFields() const { return GetPVBoolean(5); }
  void SetIgnoreUnknownFields(bool v) { SetPVBoolean(5, v); }
};

// 1 LogTextOptions, 2 LogTextMacro (sort id 1), 3 Schriftart (sort id 2).
class TSClass_LogText : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogText, TS_Stavix)
 public:
  void InitProperties() override;
  // A macro read as 8-bit text of an older file whose font has the Cyrillic
  // character set (204) is decoded again from code page 1251.
  void SetDefaults() override;
  String GetUserClassName() const override;

  TSClass_LogTextOptions* LogTextOptions() const { return GetChild<TSClass_LogTextOptions>(1); }
  TSClass_LogTextMacro* LogTextMacro() const { return GetChild<TSClass_LogTextMacro>(2); }
  TSClass_Font* Schriftart() const;
};

// --------------------------------------------------------------------------- document pictures

// The header strip cut from the first picture: 1 DrawHeader,
// 2 RepeatHeader (true), 3 UserSelection, 4 PosTop, 5 PosBottom.
class TSClass_LogBoreholeDocumentsHeader : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogBoreholeDocumentsHeader, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;

  bool DrawHeader() const { return GetPVBoolean(1); }
  void SetDrawHeader(bool v) { SetPVBoolean(1, v); }
  bool RepeatHeader() const { return GetPVBoolean(2); }
  void SetRepeatHeader(bool v) { SetPVBoolean(2, v); }
  bool UserSelection() const { return GetPVBoolean(3); }
  void SetUserSelection(bool v) { SetPVBoolean(3, v); }
  int32_t PosTop() const { return GetPVInt32(4); }
  void SetPosTop(int32_t v) { SetPVInt32(4, v); }
  int32_t PosBottom() const { return GetPVInt32(5); }
  void SetPosBottom(int32_t v) { SetPVInt32(5, v); }

  // Run-time: the height in pixels of the header area of the first picture.
  int32_t Pixel = 0;
};

// Document pictures shown instead of the layers: 1 MaxWidthScale,
// 2 DisplayStatic, 3 PosLeft, 4 PosRight, 5 LogBoreholeDocumentsHeader
// (sort id 1), 6 CutLeft, 7 Align, 8 SignOutLine (sort id 2), 9 AlignFull.
class TSClass_LogBoreholeDocuments : public TS_Stavix {
  STAVIX_CLASS(TSClass_LogBoreholeDocuments, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;

  bool MaxWidthScale() const { return GetPVBoolean(1); }
  void SetMaxWidthScale(bool v) { SetPVBoolean(1, v); }
  bool DisplayStatic() const { return GetPVBoolean(2); }
  void SetDisplayStatic(bool v) { SetPVBoolean(2, v); }
  int32_t PosLeft() const { return GetPVInt32(3); }
  void SetPosLeft(int32_t v) { SetPVInt32(3, v); }
  int32_t PosRight() const { return GetPVInt32(4); }
  void SetPosRight(int32_t v) { SetPVInt32(4, v); }
  TSClass_LogBoreholeDocumentsHeader* LogBoreholeDocumentsHeader() const {
    return GetChild<TSClass_LogBoreholeDocumentsHeader>(5);
  }
  int32_t CutLeft() const { return GetPVInt32(6); }
  void SetCutLeft(int32_t v) { SetPVInt32(6, v); }
  FitType Align() const { return FitType(GetPVByte(7)); }
  void SetAlign(FitType v) { SetPVByte(7, uint8_t(v)); }
  TSClass_SignOutLine* SignOutLine() const;
  bool AlignFull() const { return GetPVBoolean(9); }
  void SetAlignFull(bool v) { SetPVBoolean(9, v); }

  // --- composition of the pictures into page images (TS_PictureLog.cpp) ---
  // The usable columns of a picture: its calibrated range (a PixRight of 0
  // becomes ImageWidth in the calibration) or the whole width, narrowed by
  // the static margins when they leave columns.
  void GetLeftRight(TADCObject& ADC, int32_t& Left, int32_t& Right, int32_t ImageWidth) const;
  // Top and bottom of the picture's overlap with the page in a page image
  // of height MainHeight (Left and Right 0).
  TRect FitVertical(const TADCObject& ADC, int32_t MainHeight, double BegPage, double EndPage) const;
  // Left and right of a strip of width TempWidth and height-to-width ratio
  // Ratio in a page image of width MainWidth, from the strip's height in
  // Rect (its Top and Bottom stay).
  void FitHorizontal(TRect& Rect, int32_t MainWidth, int32_t TempWidth, double Ratio) const;
  // Draws the picture's part of the page into the page image.
  void FillImage(TADCObject& ADC, TSJPGImage& MainImage, double BegPage, double EndPage) const;
  // Makes the header image of the pages from the header area of the first
  // picture, at the vertical scale of the page image.
  void AddHeader(TADCObject* FirstADC, TADCPictureLogPages& PictureLogPages, int32_t MainImageWidth,
                 int32_t MainImageHeight, double BegPage, double EndPage) const;

  // Run-time fields set by the element while it composes the pictures.
  TRect PageRect{};
  TRect FrameRect{};
  int32_t DisplayWidth = 0;
  int32_t NewLeft = 0;
  int32_t MaxCutLeft = 0;
};

// --------------------------------------------------------------------------- root

// The settings of a borehole log element (its child 2): 2 LogDataSource,
// 3 LogGraphic, 4 LogText, 5 LogBoreholeDocuments.
class TSClass_Log : public TS_Stavix {
  STAVIX_CLASS(TSClass_Log, TS_Stavix)
 public:
  // The children the editor tree shows for the current values.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  void InitProperties() override;
  String GetUserClassName() const override;
  // The children the editor shows for the current values.
  std::vector<TS_Stavix*> EditorChildNodes() const;

  TSClass_LogDataSource* LogDataSource() const { return GetChild<TSClass_LogDataSource>(2); }
  TSClass_LogGraphic* LogGraphic() const { return GetChild<TSClass_LogGraphic>(3); }
  TSClass_LogText* LogText() const { return GetChild<TSClass_LogText>(4); }
  TSClass_LogBoreholeDocuments* LogBoreholeDocuments() const { return GetChild<TSClass_LogBoreholeDocuments>(5); }

  // Shortcuts into the tree.
  TSClass_LogLayers* LogLayers() const { return LogGraphic()->LogBorhole()->LogLayers(); }

  // Loads the sign and symbol libraries of the table set LogTRC when it is
  // not 0; a failed load is dropped.
  void LoadSgnSymTabs() const;
};

// What the log settings use of areas above them (the layer-query manager,
// the calculation links); set at start-up, only read afterwards.
struct TLogSettingsServices {
  // The layer query of a file, shared by every request once loaded; raises
  // when the file cannot be read.
  // The program registers the process-wide layer-query manager here; unset,
  // each call reads the file into a query of its own.
  std::function<std::shared_ptr<const TSClass_SVQ_LayerQuery>(const String& fileName)> LoadLayerQuery;
  // Brings parameter values in line with the input properties of a
  // geothermic definition, removing the values it does not know. The
  // input-property values of the calculation link register it; unset, the
  // values stay as they are.
  std::function<void(TS_Stavix& values, const TS_Stavix& inputProperties)> PrepareParamsFromConfig;
};
TLogSettingsServices& LogSettingsServices();

// Registers the classes of the log settings and of the sub-layer schemes (once).
void AddLogSettingsClasses();

}  // namespace stavix
