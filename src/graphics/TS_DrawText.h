#pragma once
// The text element: a fixed text of one or several lines, word-wrapped or
// not, at any angle, plain or rich text, with an optional background,
// border and separator lines. Other elements borrow it as their text engine
// (PrepareSimpleText, then the measuring and output operations below). For
// the portal it draws itself into the page image or answers an absolutely
// positioned HTML block.
//
// In stored texts a backslash stands for a line break and "¶" for a
// literal backslash.
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_TextFrame.h"

namespace stavix {

class TSClass_Line;

// The text parameters of a text output.
class TSClass_TextParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_TextParams, TS_Stavix)
 public:
  void InitProperties() override;
  // "Text macro" below a variable text element, otherwise "Text".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 202; }
  // The nearest layout element above, else the nearest site plan above.
  TS_Stavix* GetFrameInfoHandler() const override;

  String Text() const { return GetPVString(1); }
  void SetText(const String& v) { SetPVString(1, v); }
  uint8_t Translation() const { return GetPVByte(2); }
  void SetTranslation(uint8_t v) { SetPVByte(2, v); }
  bool WordBreak() const { return GetPVBoolean(3); }
  void SetWordBreak(bool v) { SetPVBoolean(3, v); }
  // The wrap width of rotated word-wrapped texts, world units.
  int32_t WordBreakBy() const { return GetPVInt32(4); }
  void SetWordBreakBy(int32_t v) { SetPVInt32(4, v); }
  bool IgnoreDBBackSlash() const { return GetPVBoolean(5); }
  void SetIgnoreDBBackSlash(bool v) { SetPVBoolean(5, v); }
  bool ReplaceDBBackSlash() const { return GetPVBoolean(6); }
  void SetReplaceDBBackSlash(bool v) { SetPVBoolean(6, v); }
  bool AllowQuickConfig() const { return GetPVBoolean(7); }
  void SetAllowQuickConfig(bool v) { SetPVBoolean(7, v); }
  bool AsRTF() const { return GetPVBoolean(8); }
  void SetAsRTF(bool v) { SetPVBoolean(8, v); }
  bool IgnoreUnknownFields() const { return GetPVBoolean(9); }
  void SetIgnoreUnknownFields(bool v) { SetPVBoolean(9, v); }
  // The object's rich text is its text (a rich text when AsRTF is set).
  String GetRTFText() const override { return Text(); }
  void SetRTFText(const String& text) override { SetText(text); }
  // The text without rich-text formatting.
  String PlainText() const;
  // Stores the value, or, for a rich text, the current rich text with its text replaced.
  void SetPlainText(const String& v);
  // The translation code (Translation, or the default when it is 0) and the
  // option bits: 1, plus 2, 4 and 0x100 for the three translation options.
  void PrepareTranslationParams(int32_t defaultTrc, uint8_t& trc, uint32_t& transOpts) const;
};

// The settings of a text: text parameters (1), font (2) and text frame (3).
// The frame is the class registered under its identifier; the text reads
// its margins and lines by identifier (0 and none while the frame has none).
class TSClass_TextOut : public TS_Stavix {
  STAVIX_CLASS(TSClass_TextOut, TS_Stavix)
 public:
  void InitProperties() override;
  // Texts of Cyrillic fonts read from 8-bit streams are decoded with code page 1251.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  uint16_t GetClassChangeMsg() const override { return 203; }

  TSClass_TextParams* TextParams() const { return GetChild<TSClass_TextParams>(1); }
  TSClass_Font* Font() const { return GetChild<TSClass_Font>(2); }
  TSClass_TextFrame* TextFrame() const { return GetChild<TSClass_TextFrame>(3); }
  // The frame's separator line (1) and border (2); nullptr when it has none.
  TSClass_Line* TextLine() const;
  TSClass_Line* TextBorder() const;
  uint16_t TopMargin() const;
  uint16_t BottomMargin() const;
  uint16_t LeftMargin() const;
  uint16_t RightMargin() const;
};

class TSClass_DrawText : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawText, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  // The help topics of the element, its placement, text output, text parameters and font.
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  String GetObjName() const override;
  TRect CalculateScreenRefreshRectangle() override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  bool KeepInSectionBreakOff() const override { return CalcOK; }
  void SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) override;
  void CheckStyle() override;
  String PORTAL_RenderDiv(const TWO_System& World) override;
  String PORTAL_RenderText() override;
  // Quick view: with AllowQuickConfig the element handles the content
  // control of text elements; preparing one that refers to it gives it Text
  // and AsRTF, a change takes its text and redraws.
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;
  // A text element answers as any object does (another text element of its
  // class may be pasted over it), not with the element base's empty answer.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    TS_Stavix::GetClipboardInfo(clipClass, info);
  }
  // Pasting another text element takes its text output and render options.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;
  // Prepares OutPutText (and OutScreenOnly).
  virtual void GetOutPutText(bool ForDrawToDevice);
  virtual int32_t GetConditionFontColor() const;

  // --- children ---
  TSClass_TextOut* TextO() const { return GetChild<TSClass_TextOut>(2); }
  TSClass_TextParams* TextParams() const;
  // The text parameters are the node opened first.
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  TSClass_Font* GetFont() const override;
  TSClass_SLTextRenderOptions* TextRenderOptions() const { return GetChild<TSClass_SLTextRenderOptions>(5); }
  TTextRenderType TextRenderType() const;

  // --- shape ---
  bool IstEinzeilig() const;
  bool UseRectangleExtension() const;
  TRect GetTextFrameRectangle() const;
  void CalcTextPosAngle(int32_t CalcRWideX, int32_t CalcRWideY, int32_t MidX, int32_t MidY);
  // Size calculation in world units; the caller has selected the font without angle.
  void CalcExtention(gfx::DeviceContext& CalcDC, const TWO_System& World, int32_t& RTextXWide, int32_t& RTextYWide,
                     int32_t& MLineTextXWide);
  void KorrAlign(int32_t OldXWide, int32_t OldYWide);
  // Set for a text of a layout stored before version 13: its first
  // calculation moves a vertical single line once (then the flag clears).
  bool LegacyVerticalCorrection = false;
  // The move of a vertical single line of such a layout, from its measured
  // width X and height Y before they are swapped.
  void CorrectLegacyVerticalLine(int32_t X, int32_t Y);
  // The left-top corner of a text whose position point is (X, Y).
  void PosPoint2XY(int32_t& X, int32_t& Y) const;
  // After a change of the text: the output text again, the size, and a redraw.
  void RecalculateAndRedraw();

  // --- borrowed use by other elements (world units) ---
  void PrepareSimpleText(TS_Stavix* AParentStavix, uint8_t Layer, const TSClass_Font* Schriftart);
  void CalcTextExtentionNoWordBreak(gfx::DeviceContext& CalcDC, const TWO_System& World, const String& AText,
                                    int32_t& AXWide, int32_t& AYWide);
  void CalcTextExtentionWordBreak(gfx::DeviceContext& CalcDC, const TWO_System& World, const String& AText,
                                  int32_t GivenXWide, int32_t& AXWide, int32_t& AYWide);
  int32_t CalcTextHeight(gfx::DeviceContext& CalcDC, const TWO_System& World);
  TRect CalcTextExtentionAligned(gfx::DeviceContext& DC, const TWO_System& World, uint16_t Align, bool WordBreak,
                                 int32_t AlignedX, int32_t AlignedY, const String& TheText);
  TRect AlignedTextOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                       TSL_DrawOptions& DrawOpt, uint16_t Align, bool WordBreak, int32_t AlignedX, int32_t AlignedY,
                       const String& TheText, bool CalcExtentionOnly, const TSL_RenderSettings& Render = {});
  TRect AlignedTextOutFontAlign(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                TSL_DrawOptions& DrawOpt, bool WordBreak, int32_t AlignedX, int32_t AlignedY,
                                const String& TheText, bool CalcExtentionOnly, const TSL_RenderSettings& Render = {});
  void RectangleTextOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                        TSL_DrawOptions& DrawOpt, uint16_t Align, bool WordBreak, const TRect& DestRect,
                        const String& TheText, const TSL_RenderSettings& Render = {});
  void RectangleTextOutFontAlign(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                 TSL_DrawOptions& DrawOpt, bool WordBreak, const TRect& DestRect,
                                 const String& TheText, const TSL_RenderSettings& Render = {});
  void PointTextOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, int32_t X, int32_t Y, const String& TheText,
                    const TSL_RenderSettings& Render = {});

  // --- run-time fields ---
  String OutPutText;
  bool OutScreenOnly = false;
  TPoint AnglePoly[4];
  TRect AngleBounds;
  int32_t AlignX = 0;
  int32_t AlignY = 0;
  bool BuildExpGroup = true;
  int32_t SitePlanSceneOffsetX = 0;
  int32_t SitePlanSceneOffsetY = 0;

 private:
  void WritePlainText(gfx::DeviceContext* DrawDC, IGrfExpGroup* Group, const TWO_System& World,
                      const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  void WriteRichText(gfx::DeviceContext& DrawDC, const TWO_System& World, const TSL_DrawOptions& DrawOpt,
                     const TSL_RenderSettings& Render);
  void PaintBackground(gfx::DeviceContext* DrawDC, IGrfExpGroup* Group, const TWO_System& World,
                       const TSL_RenderSettings& Render);
  void DrawBorder(gfx::DeviceContext* DrawDC, IGrfExpGroup* Group, const TWO_System& World,
                  const TSL_RenderSettings& Render);
  void CalcExtentionAs(gfx::DeviceContext& CalcDC, const TWO_System& World, bool Rich, int32_t& RTextXWide,
                       int32_t& RTextYWide, int32_t& MLineTextXWide);
};

// Registers the font, the text parameters, the text output and the text element.
void AddTextClasses();

}  // namespace stavix
