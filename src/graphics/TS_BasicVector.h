#pragma once
// The vector model of signs and symbols: integer points and point lists, the
// draw command with its command lists and sets of lists, the integer
// rectangle, the basic symbol (with its clear-text CGM form) and the basic
// sign. Signs and symbols are small vector drawings over integer design
// coordinates; the sign and symbol libraries hold them and the hatch fill and
// symbol code draw them.
#include <cstdint>
#include <vector>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "graphics/TSymDrawType.h"

namespace stavix {

// The kind of a sign (stored as a byte): where the hatch fill places it and
// which of its command lists it uses.
enum TSgnDrawType : uint8_t {
  SgnInvalid = 0,  // not a valid sign
  SgnNull = 1,     // the empty sign: nothing is drawn
  Sgn12a = 2,      // small symbol at scattered positions (list 1, -11..11)
  Sgn12b = 3,      // small symbol, two variants (lists 1 and 2)
  Sgn12c = 4,      // small symbol, three variants (lists 1 to 3)
  Sgn4 = 5,        // medium symbol at up to four points (list 1, -25..25)
  Sgn1A = 6,       // tile pattern, shares the tile by quarters when mixed
  Sgn1B = 7,       // tile pattern over the whole tile (overlay)
  SgnWA = 8,       // tile pattern with its own tile size
  SgnWB = 9,       // overlay tile pattern with its own tile size
  SgnAddA = 10,    // additional sign, one variant drawn at two points
  SgnAddB = 11,    // additional sign, two variants
};

// ----------------------------------------------------------------------------- command names of the text forms

// One word of the text forms of the sign and symbol libraries.
struct TSymCommandName {
  const char16_t* Word;
  TSymDrawType CommandType;
  bool Fill;  // the command goes into the fill list, else into the empty (outline) list
};
// The words in code order: code n (1 to 14) is entry n - 1.
const std::vector<TSymCommandName>& SymCommandNames();
// The code of a command word compared without regard to case; 0 for a word
// that is not in the table.
int32_t SymCommandCode(StringView word);

// ----------------------------------------------------------------------------- points

class TSClass_IntPoint2D : public TS_Stavix {
  STAVIX_CLASS(TSClass_IntPoint2D, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t X() const { return GetPVInt32(1); }
  void SetX(int32_t v) { SetPVInt32(1, v); }
  int32_t Y() const { return GetPVInt32(2); }
  void SetY(int32_t v) { SetPVInt32(2, v); }
};

class TSClass_IntPoints2D : public TS_Stavix {
  STAVIX_CLASS(TSClass_IntPoints2D, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_IntPoint2D* Point(int index) const;
  TSClass_IntPoint2D* AddPoint(int32_t x, int32_t y);
  // The coordinate of the point at a zero-based position: 0 for a position
  // that does not exist; writing one does nothing.
  int32_t X(int index) const;
  int32_t Y(int index) const;
  void SetX(int index, int32_t v);
  void SetY(int index, int32_t v);
};

// ----------------------------------------------------------------------------- draw commands

class TSClass_BasicDrawCommand : public TS_Stavix {
  STAVIX_CLASS(TSClass_BasicDrawCommand, TS_Stavix)
 public:
  void InitProperties() override;

  TSymDrawType CommandType() const { return TSymDrawType(GetPVByte(1)); }
  void SetCommandType(TSymDrawType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_IntPoints2D* Points() const { return GetChild<TSClass_IntPoints2D>(2); }

  // Points 1 to 4; 0 when the point does not exist.
  int32_t X1() const { return PointX(1); }
  int32_t Y1() const { return PointY(1); }
  int32_t X2() const { return PointX(2); }
  int32_t Y2() const { return PointY(2); }
  int32_t X3() const { return PointX(3); }
  int32_t Y3() const { return PointY(3); }
  int32_t X4() const { return PointX(4); }
  int32_t Y4() const { return PointY(4); }
  int32_t PointX(int number) const;
  int32_t PointY(int number) const;
  int PointCount() const;
  // The number of points divided by 2, truncated.
  int XYPointsCount() const { return PointCount() / 2; }

  // Orders the end points of a line: a horizontal line left to right, a
  // vertical line top to bottom (smaller y first), any other line so that it
  // runs toward larger y.
  void RotateLine();
};

class TSClass_BasicDrawCommands : public TS_Stavix {
  STAVIX_CLASS(TSClass_BasicDrawCommands, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_BasicDrawCommand* Command(int index) const;
  TSClass_BasicDrawCommand* AddCommand(TSymDrawType type);
};

class TSClass_BasicDrawCommandsSet : public TS_Stavix {
  STAVIX_CLASS(TSClass_BasicDrawCommandsSet, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_BasicDrawCommands* List(int index) const;
  TSClass_BasicDrawCommands* AddList();
};

class TSClass_IntRectangle : public TS_Stavix {
  STAVIX_CLASS(TSClass_IntRectangle, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t Left() const { return GetPVInt32(1); }
  int32_t Top() const { return GetPVInt32(2); }
  int32_t Right() const { return GetPVInt32(3); }
  int32_t Bottom() const { return GetPVInt32(4); }
  void SetRect(const TRect& source);
  TRect Rect() const;
};

// ----------------------------------------------------------------------------- symbols and signs

class TSClass_BasicSymbol : public TS_Stavix {
  STAVIX_CLASS(TSClass_BasicSymbol, TS_Stavix)
 public:
  void InitProperties() override;

  uint16_t SymbolNumber() const { return GetPVWord16(1); }
  void SetSymbolNumber(uint16_t v) { SetPVWord16(1, v); }
  String SymbolName() const { return GetPVString(2); }
  void SetSymbolName(const String& v) { SetPVString(2, v); }
  // Shapes drawn filled, and shapes drawn as outlines.
  TSClass_BasicDrawCommands* FillDrawCommands() const { return GetChild<TSClass_BasicDrawCommands>(3); }
  TSClass_BasicDrawCommands* EmptyDrawCommands() const { return GetChild<TSClass_BasicDrawCommands>(4); }

  // Appends the symbol as a clear-text CGM picture, one statement a line; the
  // design square 0..100 maps onto the picture extent -10000..10000 with y up.
  void CreateCGM(std::vector<String>& CGMLines) const;
};

class TSClass_BasicSymbols : public TS_Stavix {
  STAVIX_CLASS(TSClass_BasicSymbols, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_BasicSymbol* Symbol(int index) const;
  TSClass_BasicSymbol* AddSymbol();
};

class TSClass_BasicSign : public TS_Stavix {
  STAVIX_CLASS(TSClass_BasicSign, TS_Stavix)
 public:
  void InitProperties() override;
  // Runs PrepareCommandSets.
  void SetDefaults() override;

  uint16_t SignNumber() const { return GetPVWord16(1); }
  void SetSignNumber(uint16_t v) { SetPVWord16(1, v); }
  String SignName() const { return GetPVString(2); }
  void SetSignName(const String& v) { SetPVString(2, v); }
  TSgnDrawType SignType() const { return TSgnDrawType(GetPVByte(3)); }
  void SetSignType(TSgnDrawType v) { SetPVByte(3, uint8_t(v)); }
  // Tile width and height in design units.
  uint16_t SignHWide() const { return GetPVWord16(4); }
  void SetSignHWide(uint16_t v) { SetPVWord16(4, v); }
  uint16_t SignVWide() const { return GetPVWord16(5); }
  void SetSignVWide(uint16_t v) { SetPVWord16(5, v); }
  // The background colour (also the sign's entry in the library's colour table) and the sign colour.
  int32_t BKColor() const { return GetPVInt32(6); }
  void SetBKColor(int32_t v) { SetPVInt32(6, v); }
  int32_t SYColor() const { return GetPVInt32(7); }
  void SetSYColor(int32_t v) { SetPVInt32(7, v); }
  // The bounding box of all commands with a margin, used for clipping.
  TSClass_IntRectangle* DrawExt() const { return GetChild<TSClass_IntRectangle>(8); }
  TSClass_BasicDrawCommandsSet* FillDrawCommandsSet() const { return GetChild<TSClass_BasicDrawCommandsSet>(9); }
  TSClass_BasicDrawCommandsSet* EmptyDrawCommandsSet() const { return GetChild<TSClass_BasicDrawCommandsSet>(10); }

  // Appends empty command lists to both sets until each holds three.
  void PrepareCommandSets();
  // Command list Index (zero-based) of the fill or of the empty set; nullptr
  // when the set has no such list.
  TSClass_BasicDrawCommands* GetCommands(int Index, bool Fill) const;
  // True when one of the three variants has a command in its fill or empty list.
  bool HasCommands() const;
};

class TSClass_BasicSigns : public TS_Stavix {
  STAVIX_CLASS(TSClass_BasicSigns, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_BasicSign* Sign(int index) const;
  TSClass_BasicSign* AddSign();
};

// Registers the classes of the vector model.
void AddBasicVectorClasses();

}  // namespace stavix
