#pragma once
// The persistent font of every text the layouts draw: face, size, styles,
// colours, angle, alignment and character set. It turns itself into a
// device font (96 pixels per inch; in a world system a pixel counts as 2.7
// page units), measures texts in world units, writes single and word-wrapped
// multi-line texts and gives the HTML tags of its styles.
//
// A font object keeps the state of one selection at a time: SelectFont and
// ReleaseFont come in pairs on the same device context, never nested for the
// same font object. A font belongs to one document and the thread drawing it.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"

namespace stavix {

// Text alignments of a font: bit 3 bottom (else top), bits 1-2 the side
// (0 left, 2 right, 6 centre).
inline constexpr uint16_t kTextAlignTopCentre = 6;
inline constexpr uint16_t kTextAlignBottomLeft = 8;
inline constexpr uint16_t kTextAlignBottomRight = 10;
inline constexpr uint16_t kTextAlignBottomCentre = 14;

class IGrfExpGroup;
class TSClass_Line;

// One character set a face is installed in: the script name and the
// Windows character-set number.
struct TFontCharSetEntry {
  String Script;
  uint8_t CharSet = 0;
};

class TSClass_Font : public TS_Stavix {
  STAVIX_CLASS(TSClass_Font, TS_Stavix)
 public:
  // Character sets of the device model.
  static constexpr uint8_t kAnsiCharSet = 0;
  static constexpr uint8_t kDefaultCharSet = 1;
  static constexpr uint8_t kMacCharSet = 77;
  static constexpr uint8_t kRussianCharSet = 204;
  // The default font character set of the system (Western).
  static constexpr uint8_t kSystemDefaultCharSet = kAnsiCharSet;
  // Face names reach the device font with at most this many characters.
  static constexpr size_t kMaxFaceLength = 31;

  void InitProperties() override;
  void SetDefaults() override { CheckFontCharSet(); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 26; }
  uint16_t GetClassChangeMsg() const override { return 202; }
  // The editing frame the editor shows for the font, by owner.
  String GetFrameClassName() const;

  // --- properties ---
  String FontName() const { return GetPVString(1); }
  void SetFontName(const String& v) { SetPVString(1, v); }
  uint16_t FontSize() const { return GetPVWord16(2); }
  void SetFontSize(uint16_t v) { SetPVWord16(2, v); }
  bool FontBold() const { return GetPVBoolean(3); }
  void SetFontBold(bool v) { SetPVBoolean(3, v); }
  bool FontItalic() const { return GetPVBoolean(4); }
  void SetFontItalic(bool v) { SetPVBoolean(4, v); }
  bool FontUnderline() const { return GetPVBoolean(5); }
  void SetFontUnderline(bool v) { SetPVBoolean(5, v); }
  bool FontStrikeOut() const { return GetPVBoolean(6); }
  void SetFontStrikeOut(bool v) { SetPVBoolean(6, v); }
  int32_t FontColor() const { return GetPVInt32(7); }
  void SetFontColor(int32_t v) { SetPVInt32(7, v); }
  // Tenths of a degree, counter-clockwise.
  uint16_t FontAngle() const { return GetPVWord16(8); }
  void SetFontAngle(uint16_t v) { SetPVWord16(8, v); }
  uint16_t TextAlign() const { return GetPVWord16(9); }
  void SetTextAlign(uint16_t v) { SetPVWord16(9, v); }
  bool Transparent() const { return GetPVBoolean(10); }
  void SetTransparent(bool v) { SetPVBoolean(10, v); }
  int32_t BackColor() const { return GetPVInt32(11); }
  void SetBackColor(int32_t v) { SetPVInt32(11, v); }
  uint8_t FontCharSet() const { return GetPVByte(12); }
  void SetFontCharSet(uint8_t v) { SetPVByte(12, v); }

  // Bit 0 bold, 1 italic, 2 underline, 3 strike-out.
  uint8_t FontStyle() const;
  void SetFontStyle(uint8_t style);
  bool TextAlignBottom() const { return (TextAlign() & 8) != 0; }
  bool TextAlignTop() const { return !TextAlignBottom(); }
  bool TextAlignRight() const { return (TextAlign() & 6) == 2; }
  bool TextAlignCenter() const { return (TextAlign() & 6) == 6; }
  bool TextAlignLeft() const { return !TextAlignRight() && !TextAlignCenter(); }
  // Report cells: low byte horizontal, high byte vertical code.
  uint8_t SpecialHorAlign() const { return uint8_t(TextAlign() & 0xFF); }
  void SetSpecialHorAlign(uint8_t v) { SetTextAlign(uint16_t((TextAlign() & 0xFF00) | v)); }
  uint8_t SpecialVerAlign() const { return uint8_t(TextAlign() >> 8); }
  void SetSpecialVerAlign(uint8_t v) { SetTextAlign(uint16_t((TextAlign() & 0x00FF) | (uint16_t(v) << 8))); }

  // --- simple services ---
  // Name, size and styles into a device font description.
  void GetFontParams(gfx::TFontDesc& desc) const;
  bool IstSchraeg() const;
  bool IstSenkrecht() const;
  void ResetSimpleFontParams();
  // Opening tags in the order bold, italic, underline, strike-out; the
  // closing tags close them innermost first.
  void GetHTMLFontStyle(String& Opening, String& Closing) const;
  int32_t DXFAttachmentpoint() const;

  // --- character sets ---
  // For a Cyrillic font (204) read in an 8-bit text mode of the previous
  // generation (TextMode not 3), the string property Ident of Object is read
  // again with code page 1251 instead of the ANSI code page.
  void CheckCyrillicProperty(TS_Stavix& Object, uint8_t Ident, uint8_t TextMode) const;
  // The character sets the face is installed in, sorted by script name
  // (ASCII case ignored); nothing for an empty or uninstalled face.
  void GetFontCharSets(std::vector<TFontCharSetEntry>& List) const;
  // A character set the face lacks becomes its first one, or the default
  // character set (1) when the face is not installed.
  void CheckFontCharSet();

  // --- device font ---
  // The device font description (height in device units of World, or of
  // the 96-dpi screen without a world).
  gfx::TFontDesc DeviceFontDesc(const TWO_System* World, bool UseFontAngle) const;
  // Selects the font and its colours and alignment; ReleaseFont puts back
  // what it replaced.
  gfx::Font SelectFont(const TWO_System* World, gfx::DeviceContext& DC, bool OpaqueRect, bool UseFontAngle);
  void ReleaseFont(gfx::DeviceContext& DC);

  // --- measuring (world units) ---
  void GetDCTextExtend(const TWO_System* World, gfx::DeviceContext& DC, StringView Text, int32_t& XWide,
                       int32_t& YWide) const;
  // With a screen context of its own unless one is given.
  void GetTextExtend(const TWO_System* World, StringView Text, int32_t& XWide, int32_t& YWide,
                     gfx::DeviceContext* Screen = nullptr);
  void GetTextExtendAngle(const TWO_System* World, StringView Text, int32_t& XWide, int32_t& YWide,
                          gfx::DeviceContext* Screen = nullptr);
  void GetMaxTextExtend(const TWO_System* World, StringView Text, int32_t& XWide, int32_t& YWide,
                        gfx::DeviceContext* Screen = nullptr);
  int32_t GetLineHighPixels(const TWO_System* World, gfx::DeviceContext* Screen = nullptr);
  int32_t GetLineHighWorld(const TWO_System& World, gfx::DeviceContext* Screen = nullptr);
  // The four corners of the rotated text box around the centre and their
  // bounding rectangle.
  void CalcAnglePoly(int32_t Width, int32_t Height, int32_t MidX, int32_t MidY, TPoint (&Poly)[4],
                     TRect& Bounds) const;

  // --- writing ---
  // One text at the device point with the selected font (nothing for an empty text).
  static void DrawText(gfx::DeviceContext& DC, int32_t X, int32_t Y, StringView Text);
  // The lines of Text, word-wrapped to the width of ARect (device units;
  // right edge INT32_MAX = unlimited), from line DiffToStart on, at most
  // MaxLines (-1 all). Answers the height output; ARect becomes the used
  // box and DiffToStart the next line (-1 after the last). The font must be
  // selected on DC.
  int32_t DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, IGrfExpGroup* ParentClass,
                            uint8_t ALayer, StringView DText, const TRect& ExtRect, TRect& ARect, bool CalcOnly,
                            int32_t MaxLines, int32_t DrehCX, int32_t DrehCY, int32_t CXW, int32_t CYW,
                            const TSClass_Line* ZLine, int32_t& DiffToStart);
  int32_t DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, IGrfExpGroup* ParentClass,
                            uint8_t ALayer, StringView DText, const TRect& ExtRect, TRect& ARect, bool CalcOnly,
                            int32_t DrehCX, int32_t DrehCY, int32_t CXW, int32_t CYW, const TSClass_Line* ZLine);
  int32_t DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, StringView DText, TRect& ARect,
                            bool CalcOnly, int32_t MaxLines, int32_t& DiffToStart);
  int32_t DrawMultiLineText(gfx::DeviceContext& DC, const TWO_System& World, StringView DText, TRect& ARect,
                            bool CalcOnly, int32_t MaxLines);

  // --- run-time fields of the current selection ---
  gfx::Font OldDCFont;
  gfx::TColor OldDCTextColor = 0;
  gfx::BkMode OldDCBKMode = gfx::BkMode::Opaque;
  gfx::TColor OldDCBKColor = 0;
  bool UseBKColor = false;
};

// Splits a text into lines at CR LF, CR or LF (a final break adds no line).
std::vector<String> SplitTextLines(StringView Text);

// Registers the font class.
void AddFontClasses();

}  // namespace stavix
