/*
 * Declares the in-memory shapes that records of an older stream format are loaded into, and the
 * functions that fill and release them. Two kinds work together: TSObject classes that fill
 * themselves through a virtual Load, and plain parameter structs that a Read function fills as
 * part of the enclosing record. Nested records hang on LegRecord pointers, so a parent owns its
 * subtree, and the concrete type of a child has to be found by a cast. The graphic version in the
 * reader's load context is shared state that decides stored widths, so it must be right before a
 * dependent field is read. A field read with the wrong width displaces whatever follows it.
 */
#pragma once
// Graphic records of the previous file generation: the shared drawing
// parameter records, sign and symbol libraries, user palettes, the embedded
// bitmap, layout elements, layout documents, scenes, layout lists and charts.
// They are only read (from a TSReader), converted and freed.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "graphics/SL_TC.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/LEG_Stream.h"

namespace stavix {

using LegRecord = std::unique_ptr<TSObject>;
using LegRecords = std::vector<LegRecord>;

// ----------------------------------------------------------------------------- load context

// The graphic version (the loaded version of "Stavix20-CADGRF") in the load
// context of the reader.
struct TLegGraphicVersion {
  // Major and minor are separate integers, not a decimal fraction, so minor 10 is newer than minor
  // 9. The difference matters for coordinates: with minor 9 LegReadCoord consumes two bytes, with
  // minor 10 it consumes four.
  uint8_t Major = 0, Minor = 0;
};
// Returns a copy, so changing the result does not change the reader. To read under another
// version, put a TLegGraphicVersionScope on the stack.
TLegGraphicVersion LegGraphicVersion(TSReader& r);

// Installs another graphic version in the reader's load context for the rest
// of a record and puts the previous one back when it ends, also on failure.
class TLegGraphicVersionScope {
 public:
  // Give the scope a name when declaring it. An unnamed temporary is destroyed at the end of its
  // statement, which would put the old version back before the next field is read.
  TLegGraphicVersionScope(TSReader& r, uint8_t major, uint8_t minor);
  // Runs during stack unwinding too, which is what restores the version when a Load throws
  // halfway. Nested scopes undo in reverse order: with 3.9 in the context, an outer scope for 3.10
  // and an inner one for 3.5, the end of the inner scope gives 3.10 again and the end of the outer
  // one 3.9.
  ~TLegGraphicVersionScope();
  // A copy would restore the same saved version a second time, possibly after an enclosing scope
  // had already set a different one.
  TLegGraphicVersionScope(const TLegGraphicVersionScope&) = delete;
  TLegGraphicVersionScope& operator=(const TLegGraphicVersionScope&) = delete;

 private:
  // Held by reference, so the reader must outlive the scope.
  TSReader& r_;
  TLegGraphicVersion previous_;
};

// ----------------------------------------------------------------------------- field forms

// n bytes, bounded by the bytes left.
Bytes LegReadBytes(TSReader& r, uint64_t n);
// The count is a size_t, while LegReadBytes takes a uint64_t. On a 32-bit build a stored 64-bit
// length has to be range-checked before it is passed here, since the conversion drops the upper
// half.
void LegSkip(TSReader& r, size_t n);
bool LegReadBool(TSReader& r);
// A graphic coordinate: int32 from graphic minor 10, else int16.
int32_t LegReadCoord(TSReader& r);
// The result has 32-bit members whatever width the stream used, so callers need no version check
// of their own.
TRect32 LegReadRect(TSReader& r);

// The items of a collection record (any collection class of the previous
// generation); nullptr when the record is no collection.
const LegRecords* LegCollItems(const TSObject* record);
// The items of a collection member; an empty list when it is nil or no collection.
const LegRecords& LegItems(const LegRecord& coll);

// ----------------------------------------------------------------------------- collections

// The layers of a layout, sorted by name (ordinal, case-sensitive); the
// stored order is kept when reading.
class TSLO_Layers : public TSortedByStringColl {
 public:
  // Supplies only the key; the ordering itself lives in the base class. The item arrives as a
  // plain TSObject, so the key can only be taken after treating it as the layer type this
  // collection holds.
  String KeyOf(const TSObject* item) const override;
};

// ----------------------------------------------------------------------------- parameter records (inline)

struct T3SDSignEntry {
  int16_t SIdx = 0;
  uint8_t SQu = 0;
};
struct T3SDSign {
  uint8_t MainSignC = 0;
  // There are four slots whatever MainSignC contains. A loop bounded by that byte must also stop
  // at index 3, because the byte itself can hold up to 255.
  std::array<T3SDSignEntry, 4> MainSign{};
  T3SDSignEntry NebenSign;
  uint32_t BackColor = 0, SignColor = 0;
  bool Transparent = false;
};
struct TSLBT_RasterFillParam {
  T3SDSign FillSign;
  int16_t PenInd = 0;
  uint32_t PenColor = 0;
  int16_t PenWidth = 0;
};
struct TSLBT_BaseFillParam {
  String SignTab;
  uint8_t FillType = 0;
  T3SDSign FillSign;
  int16_t SignPenW = 0, PenInd = 0;
  uint32_t PenColor = 0;
  int16_t PenWidth = 0;
};
struct TSLBT_BaseLineParam {
  int16_t PenInd = 0;
  uint32_t PenColor = 0;
  int16_t PenWidth = 0;
};
struct TSLBT_SymbolParam {
  String SymbTab;
  int16_t SymbNr = 0;
  TSLBT_RasterFillParam SymbDraw;
  uint8_t BackMode = 0;
};
struct TLegLogFont {
  // The sign of lfHeight carries meaning in the Windows LOGFONT convention: -16 asks for a
  // character height of 16 units, +16 for a cell height of 16. Keep the sign when converting and
  // do not take the absolute value.
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0, lfClipPrecision = 0,
          lfQuality = 0, lfPitchAndFamily = 0;
  // A String of free length, while the LOGFONT of Windows has room for 31 characters and a
  // terminator. Code that fills a real LOGFONT from this has to limit the copy.
  String lfFaceName;
};
struct TSLBT_TextParam {
  String TheText;
  TLegLogFont TheFont;
  uint32_t TextCol = 0;
  uint16_t TheAlign = 0;
  uint8_t BackMode = 0;
  uint32_t BackColor = 0;
  uint8_t TrcNumb = 0;
  TSLBT_BaseLineParam RandLine;
  bool IgnDBBS = false, ReplBS = false, WordBreak = false;
};

// Declared ahead because TSLBT_PictParam holds a unique_ptr to it. The pointer member is fine with
// an incomplete type, but code that destroys a TSLBT_PictParam must come after the full class
// definition, since deleting the bitmap needs it.
class TSBitmap;
// Owns up to four forms of picture data through unique_ptr members, so the struct can be moved but
// not copied, and the same holds for records that contain it by value. Each pointer starts out
// null and has to be tested before use. For the two Bytes members a null pointer is distinct from
// a present but empty buffer.
struct TSLBT_PictParam {
  uint8_t BildType = 0;
  std::unique_ptr<TSBitmap> AnBitmap;
  std::unique_ptr<Bytes> AnMetafile;
  LegRecord AnStavix;
  std::unique_ptr<Bytes> AnJPG;
  uint8_t JPGType = 0;
  String AnName;
  bool Transparent = false;
  uint32_t MonoColor = 0;
  bool OriXYLen = false;
};

// The Read functions from here on fill a struct supplied by the caller and return nothing, so no
// status tells how far they got. If one throws, treat the struct as partly filled. They continue
// at the reader's current position, which makes the order of calls within a record part of the
// format.
void ReadMergedSign(TSReader& r, T3SDSign& p);
void ReadRasterFillParam(TSReader& r, TSLBT_RasterFillParam& p);
void ReadBaseFillParam(TSReader& r, TSLBT_BaseFillParam& p);
void ReadBaseLineParam(TSReader& r, TSLBT_BaseLineParam& p);
void ReadSymbolParam(TSReader& r, TSLBT_SymbolParam& p);
void ReadLogFont(TSReader& r, TLegLogFont& f);
void ReadTextParam(TSReader& r, TSLBT_TextParam& p);
void ReadPictParam(TSReader& r, TSLBT_PictParam& p);
// Releases the picture data before the struct itself goes away. Without this call the unique_ptr
// members would still free it on destruction, so it matters for memory held during conversion and
// not for leaks.
void FreePictParam(TSLBT_PictParam& p);
// The Init functions reset an instance that already holds values. A newly constructed one already
// has the defaults of its member initializers.
void InitRasterFillParam(TSLBT_RasterFillParam& p);
void InitSymbolParam(TSLBT_SymbolParam& p);
void InitLogFont(TLegLogFont& f);

// ----------------------------------------------------------------------------- embedded bitmap

class TSBitmap : public TSObject {
 public:
  // Overrides the base loader to fill FImage, which holds the bytes by value; the bitmap therefore
  // owns its data and needs no release step beyond its own destruction.
  void Load(TSReader& r) override;
  Bytes FImage;
};

// ----------------------------------------------------------------------------- sign and symbol libraries

class TSymBase : public TSObject {
 public:
  // Consumes exactly one byte. Dispatch is virtual, so for a derived shape only its own override
  // runs, and DrawType gets filled only if that override calls this one or reads the byte itself.
  void Load(TSReader& r) override { DrawType = r.ReadByte(); }
  uint8_t DrawType = 0;
};
class TSymCiRect : public TSymBase {
 public:
  void Load(TSReader& r) override;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
class TSymArc : public TSymBase {
 public:
  void Load(TSReader& r) override;
  // Four 16-bit coordinate pairs, twice as many as TSymCiRect has. Sums and differences of them
  // should be formed in a wider type: 30000 - (-30000) is 60000, beyond the int16 maximum of
  // 32767.
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
};
class TSymPoly : public TSymBase {
 public:
  void Load(TSReader& r) override;
  // Signed, so zero and negative values are possible. Loop over PPolP.size() and not over this
  // count: -1 converted to an unsigned size becomes an enormous number, while the vector is simply
  // empty in that case.
  int16_t PCount = 0;
  std::vector<TPoint16> PPolP;  // empty unless PCount > 0
};
class TSymDraw : public TSObject {
 public:
  void Load(TSReader& r) override;
  int16_t SymNumb = 0;
  String SymName;
  // Two independent drawings of the same symbol. Either pointer is null until something has been
  // loaded into it, so check each one separately.
  LegRecord EmptyDraw, FullDraw;
};
class TSgnDraw : public TSObject {
 public:
  void Load(TSReader& r) override;
  int16_t SgnNumb = 0;
  String SgnName;
  uint8_t SgnType = 0;
  uint32_t SgnBkCol = 0, SgnVwCol = 0;
  // Three slots per variant, indices 0 to 2, each owning its record and null by default. An empty
  // slot can sit before a filled one as far as the type is concerned, so test every slot and do
  // not stop at the first null.
  std::array<LegRecord, 3> EmptyDraw, FullDraw;
  std::array<int16_t, 4> DrawExt{};
  // Both widths start at 100, unlike the zeros elsewhere in the class, so clearing an instance to
  // zero is not the same as constructing a new one.
  int16_t SgnHWide = 100, SgnVWide = 100;
};
class TAllSgn : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion Version;
  String Descriptor, DisplayName;
  int32_t SgnOptions = 0;
  LegRecord Signaturen;
};
class TAllSym : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion Version;
  String Descriptor, DisplayName;
  int32_t SymOptions = 0;
  LegRecord Symbole;
};


// ----------------------------------------------------------------------------- user palettes

class TPALO_UsrFillEntry : public TSObject {
 public:
  void Load(TSReader& r) override;
  String FillName;
  TSLBT_BaseFillParam FillParam;
};
class TPALO_UsrLineEntry : public TSObject {
 public:
  void Load(TSReader& r) override;
  String LineName;
  TSLBT_BaseLineParam LineParam;
};
class TPALO_UsrFontEntry : public TSObject {
 public:
  // The whole entry is one text parameter record. There is no separate name member as in the fill,
  // line and symbol entries, so code that lists palette entries by name needs a different path for
  // fonts.
  void Load(TSReader& r) override { ReadTextParam(r, TextParam); }
  TSLBT_TextParam TextParam;
};
class TPALO_UsrSymbEntry : public TSObject {
 public:
  void Load(TSReader& r) override;
  String SymbName;
  TSLBT_SymbolParam SymbParam;
};
// One palette of any kind (fill 1609, line 1611, font 1613, symbol 1615).
class TPALO_UsrPal : public TSObject {
 public:
  void Load(TSReader& r) override;
  String Descriptor, DisplayName;
  int32_t Options = 0;
  // The class does not say which kind of entry the collection holds. That follows from which of
  // the four lists in TPALO_UserPals the palette was taken from, so keep that knowledge along with
  // the pointer.
  LegRecord Entries;
};
class TPALO_UserPals : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion Version;
  LegRecord FillPals, LinePals, TextPals, SymbPals;
  // The palette at the index of a collection; nullptr outside it.
  TPALO_UsrPal* GetFillPal(int index) const { return Pal(FillPals, index); }
  // The pointer is borrowed from the collection and dies with it. It is also non-const although
  // the getter is const, so a caller can change the palette through a const TPALO_UserPals.
  TPALO_UsrPal* GetLinePal(int index) const { return Pal(LinePals, index); }
  TPALO_UsrPal* GetFontPal(int index) const { return Pal(TextPals, index); }
  TPALO_UsrPal* GetSymbPal(int index) const { return Pal(SymbPals, index); }

 private:
  // Static because it depends only on the collection and index passed in; the four getters differ
  // solely in the member they hand over. The index is signed, so a negative value reaches this
  // function as it is and falls under the nullptr rule.
  static TPALO_UsrPal* Pal(const LegRecord& coll, int index);
};

// ----------------------------------------------------------------------------- chart records

class TCTO_SDChartBrush : public TSObject {
 public:
  void Load(TSReader& r) override;
  uint32_t Color = 0;
  uint8_t Style = 0;
};
class TCTO_SDChartPen : public TSObject {
 public:
  void Load(TSReader& r) override;
  uint32_t Color = 0;
  uint8_t Mode = 0, Style = 0;
  int16_t Width = 0;
  bool Visible = false;
};
class TCTO_SDChartFont : public TSObject {
 public:
  void Load(TSReader& r) override;
  String Name;
  int16_t Height = 0;
  uint32_t Color = 0;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};
class TCTO_SDSeriesPointer : public TSObject {
 public:
  void Load(TSReader& r) override;
  // Pen and brush are owned by this pointer record alone. Sharing one between two records is not
  // possible with LegRecord; a second user needs its own object.
  LegRecord Pen, Brush;
  uint8_t Style = 0;
  int16_t HorizSize = 0, VertSize = 0;
  bool Visible = false, Draw3d = false, InflateMargins = false;
};
class TCTO_SDChartWall : public TSObject {
 public:
  void Load(TSReader& r) override;
  LegRecord Brush, Pen;
  uint32_t Color = 0;
};
class TCTO_SDChartGradient : public TSObject {
 public:
  void Load(TSReader& r) override;
  uint8_t Direction = 0;
  uint32_t StartColor = 0, EndColor = 0;
  bool Visible = false;
};
class TCTO_SDChartTitle : public TSObject {
 public:
  void Load(TSReader& r) override;
  bool AdjustFrame = false, Visible = false;
  uint8_t Alignment = 0;
  LegRecord Brush, Font, Frame;
  std::vector<String> Text;
};
class TCTO_SDChartAxisTitle : public TSObject {
 public:
  void Load(TSReader& r) override;
  int16_t Angle = 0;
  String Caption;
  LegRecord Font;
};
class TCTO_SDChartLegend : public TSObject {
 public:
  void Load(TSReader& r) override;
  LegRecord DividingLines, Font, Frame;
};
class TCTO_SDChartAxis : public TSObject {
 public:
  void Load(TSReader& r) override;
  bool Automatic = false, AutomaticMaximum = false, AutomaticMinimum = false;
  // These seven parts are separate owned records and null until loaded. A converter has to test
  // each before casting it to its concrete class.
  LegRecord Axis, Grid, LabelsFont, MinorTicks, TicksInner, Ticks, Title;
  String AxisValuesFormat, DateTimeFormat;
  bool ExactDateTime = false, Inverted = false, Labels = false, LabelsOnAxis = false, Logarithmic = false;
  double Increment = 0, Maximum = 0, Minimum = 0;
  int16_t LabelsAngle = 0, LabelsSeparation = 0, LabelsSize = 0;
  uint8_t LabelStyle = 0;
  bool Visible = false;
};
class TCTO_SDBaseSeries : public TSObject {
 public:
  // The concrete series classes extend this record. An item that comes out of a chart's SeriesList
  // is typed only as TSObject, so a dynamic_cast to the derived class is needed to reach its extra
  // members.
  void Load(TSReader& r) override;
  String DatTypDesc, FField, Name, Comment, InvId;
  int16_t FieldNr = 0, IdIndex = 0, Aggregation = 0, Typ = 0, HorAxis = 0, VertAxis = 0;
  bool ShowZero = false, ShowInLegend = false, XValueDateTime = false, YValueDateTime = false, Invert = false;
  double Faktor = 0, UnderLimit = 0;
};
class TCTO_SDPointSeries : public TCTO_SDBaseSeries {
 public:
  void Load(TSReader& r) override;
  // Point and line series each declare their own Pointer member; it is not part of the base
  // series. Code that handles both through TCTO_SDBaseSeries must cast before it can reach it.
  LegRecord Pointer;
};
class TCTO_SDLineSeries : public TCTO_SDBaseSeries {
 public:
  void Load(TSReader& r) override;
  LegRecord LinePen, Pointer;
  uint8_t LineBrush = 0;
  bool Stairs = false, InvertedStairs = false;
};
class TCTO_SDBarSeries : public TCTO_SDBaseSeries {
 public:
  void Load(TSReader& r) override;
  LegRecord BarBrush, BarPen;
  uint8_t BarStyle = 0, MultiBar = 0;
};
class TCTO_SDAreaSeries : public TCTO_SDBaseSeries {
 public:
  void Load(TSReader& r) override;
  LegRecord AreaBrush, AreaPen;
};
class TCTO_SDChart : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion ChartVersion;
  uint32_t Color = 0, BackColor = 0;
  LegRecord Brush, BottomAxis, BottomWall, Foot, Frame, Gradient, LeftAxis, LeftWall, Legend, RightAxis, Title,
      TopAxis, SeriesList;
  String Comment;
};
class TCTO_SDZeitreihe : public TCTO_SDChart {
 public:
  void Load(TSReader& r) override;
  TSTMVersion LayoutVersion;
  uint8_t ChartType = 0;
  // On the scale LegChartDate returns, 1 January 1900 is 2 and days before 30 December 1899 are
  // negative. The conversion must be applied exactly once: a second pass would move a date back by
  // about 1899 years.
  double FirstDate = 0, LastDate = 0;
  bool DateAutomatic = false;
};
// A day number counted from the year 1 becomes one whose day 0 is 30 December 1899.
double LegChartDate(double stored);

// ----------------------------------------------------------------------------- element parameter records (inline)

struct TSLPG_ScaleP {
  // Unsigned 16-bit values, so neither scale can exceed 65535. Assigning 100000 would wrap to
  // 34464 (100000 - 65536), so check the range before writing one back.
  uint16_t BSVerScale = 0, BSOVerScale = 0;
  double BSDrawVon = 0, BSDrawBis = 0;
  bool BSDrawAuto = false, BSAutoScale = false, BSPageScale = false;
};
// The extended scale parameters of the layer-column parameter records.
struct TSLPG_ExtScaleP {
  String ScaleVon;
  bool UserBreak = false;
  double UserBreakD = 0;
};
// The scale parameters that the layer column, well, sample and data-sequence
// records keep for their dialogs; they are never in the stream.
void InitScaleParams(TSLPG_ScaleP& p, TSLPG_ExtScaleP& e);
struct TSLPG_EMSkalaDP {
  uint8_t MSTyp = 0, MSOrient = 0;
  uint32_t MSColSk = 0, MSColAn = 0;
  bool MSMess = false, MSUseO = false;
  // MSFact starts at 1 while the other numbers of this struct start at 0. Construct a fresh
  // instance to reset it; filling it with zeros would give a different state.
  double MSStep = 0, MSBeg = 0, MSEnd = 0, MSFact = 1;
  uint8_t MSTeil = 0, TXKomma = 0;
  TLegLogFont TXFont;
  uint32_t TXFontC = 0;
};
struct TLegQuerySign {
  String SignTab;
  int16_t SignNr1 = 0, SignNr2 = 0;
  // The initializers already match the state that InitQuerySign describes, so that function is
  // needed only for an instance that has been used before.
  uint32_t PenCol = 0, BackCol = 0xFFFFFF;
};
// An empty query sign: no table, no signs, pen colour 0 and background white.
void InitQuerySign(TLegQuerySign& s);
struct TSLPG_EDinColDP {
  TSLPG_ScaleP DlgScaleP;  // not in the stream (InitScaleParams)
  TSLPG_ExtScaleP DlgExtScaleP;
  // Since the stream does not supply it, the value after loading is whatever the instance held
  // before, false for a new one.
  bool NullBased = false;  // not in the stream
  String ActTabDesc, ActQBEDesc;
  bool ActTabAuto = false;
  uint8_t ColDrawType = 0, TrcDrvBS = 0, TrcDrvBSArt = 0;
  int16_t TrcDrvBSWide = 0;
  bool BSColDraw = false;
  uint8_t TrcDrvTxArt = 0, TrcDrvTxAlign = 0, TXWhat = 0;
  String TXFormel;
  bool TXReducEqual = false, TXTeufe = false, TXTeufeNN = false, TXGeologie = false;
  TLegLogFont TXFont;
  uint32_t TXFontC = 0;
  bool TXFontOpaque = false;
  TSLBT_BaseLineParam LNRand, LNGrenze, LNAnstrich;
  uint8_t TabUmrType = 0;
  TSLBT_RasterFillParam TabUmrFill;
  bool KSDraw = false;
  uint32_t KSColor = 0;
  bool BSDrawFilter = false;
  uint8_t SignLineWide = 0, WhatSignUse = 0;
  bool NoDrawCol = false, DrawVertLine = false, BSTransparent = false, DepthRelSubs = false, IgnDBBS = false;
  bool SignSVQuery = false;
  uint8_t SVQueryType = 0;
  String SVQueryField, SVQueryDef, SVQueryFile;
  TLegQuerySign SVQuerySign;
  int16_t SVQueryID = 0;
};
struct TSLPG_EProbenDP {
  TSLPG_ScaleP DlgScaleP;  // not in the stream (InitScaleParams)
  TSLPG_ExtScaleP DlgExtScaleP;
  uint8_t PrbDrawType = 0, TrcDrvPB = 0, TrcDrvPBArt = 0;
  int16_t TrcDrvPBWide = 0, TrcDrvPBHigh = 0;
  bool PBColDraw = false, PBDrawInt = false;
  String PBArten;
  uint8_t TrcDrvTxArt = 0, TrcDrvTxAlign = 0;
  bool TXText = false;
  String TXFormel;
  bool TXTeufeNN = false, TXAnstrich = false;
  TLegLogFont TXFont;
  uint32_t TXFontC = 0;
  TSLBT_BaseLineParam LNGrenze, LNAnstrich, LNRand;
  bool PBCorrBreite = false, PBIgnoreLapp = false, PBArtenAsExcl = false;
};
struct TSLPG_ESondiDP {
  TSLPG_ScaleP DlgScaleP;  // not in the stream (InitScaleParams)
  TSLPG_ExtScaleP DlgExtScaleP;
  String SondiName;
  bool ActTabAuto = false;
  double SOVerStep = 0;
  uint8_t SOVerTeil = 0;
  bool SOVerText = false, SOVerNN = false;
  uint8_t SOVerKomma = 0;
  TSLBT_BaseLineParam SOVerMainLine, SOVerHelpLine;
  double SOHorStep = 0;
  uint8_t SOHorTeil = 0;
  bool SOHorLogScale = false, SOHorSpiegel = false, SOHorUser = false;
  double SOHorUserVon = 0, SOHorUserBis = 0;
  int16_t SOHorAbstand = 0;
  bool SOHorText = false;
  uint8_t SOHorKomma = 0;
  TSLBT_BaseLineParam SOHorMainLine, SOHorHelpLine;
  bool SOGittVorder = false;
  TLegLogFont SOGittFont;
  uint32_t SOGittFontC = 0;
  bool SOHeaderDraw = false;
  TLegLogFont SOWertFont;
  uint32_t SOWertFontC = 0;
  bool SOWertWHor = false, SOWertOverX = false, SOWertCenter = false, SOWertDNull = false, SOWertINull = false;
  TSLBT_BaseLineParam SOWertLine;
  uint8_t SOTypVerb = 0;
  int16_t SOPointWideX = 0, SOPointWideY = 0;
  TSLBT_RasterFillParam SOFill;
  bool SOLineToNull = false, SOGittEndLen = false;
  TSLBT_RasterFillParam GittFill;
  TSLBT_SymbolParam SymbParam;
  TLegLogFont SOCaptFont;
  uint32_t SOCaptFontC = 0;
  String PBArten, SecSondiName, SecPBArten;
  uint8_t SODiffKomma = 0;
  bool PBArtenAsExcl = false, SecPBArtenAsExcl = false;
  // Owned selections, released early by FreeESondiDP. They make the whole struct move-only, and
  // with it the scene classes that embed it.
  LegRecord MessSelections, SecMessSelections;
};
struct TSLPG_EAusbauDP {
  TSLPG_ScaleP DlgScaleP;  // not in the stream (InitScaleParams)
  TSLPG_ExtScaleP DlgExtScaleP;
  uint16_t ASBHorScale = 0;
  uint8_t ASBHorScaleKorr = 0;
  bool ASBHorAutoScale = false;
  uint8_t TrcDrvASB = 0, TrcDrvASArt = 0;
  bool ASBColDraw = false, ASBDrawWand = false;
  uint32_t ASBWandColor = 0;
  int16_t ASBLineWide = 0;
  uint8_t TrcDrvTxArt = 0;
  bool TXTeufe = false, TXTeufeNN = false;
  // The one owned record in this struct, and so the one FreeEAusbauDP has to release. It is null
  // by default.
  LegRecord TXTransOpt;
  TLegLogFont TXFont;
  uint32_t TXFontC = 0;
  uint8_t ASBHorConst = 0, SignLineWide = 0;
  bool ASBAutoDist = true;
  // Nine slots, as in HideRT below. Both arrays accept indices 0 to 8 only.
  std::array<int16_t, 9> ASBDistanzen{};
  bool HideBohrl = false, HideSEinb = false;
  std::array<bool, 9> HideRT{};
  String DrawVersion;
};
struct TSLPG_EGrundwDP {
  String ActTabDesc;
  bool ActTabAuto = false;
  uint8_t GWTrc = 0;
  TLegLogFont TXFont;
  uint32_t TXFontC = 0;
  bool GWTiefe = false, GWNN = false, GWText = false;
  uint8_t TXKomma = 0;
  bool GWAnstriche = false;
  uint32_t GWASColor = 0, GWDRColor = 0;
  bool GWCorrBreite = false, TXFontOpaque = false, GWText2 = false;
};
struct TSLPG_ESonderDP {
  String ActTabDesc;
  bool ActTabAuto = true;
  // SpezCode starts at 16 and ActTabAuto at true, so a default-constructed record is not all
  // zeros.
  int16_t SpezCode = 16;
  uint32_t DrawColor = 0;
  bool DrawText = false;
  TLegLogFont TXFont;
  uint32_t TXFontC = 0;
};
struct TSLPG_LTableParam {
  String ActTabDesc;
  bool ActTabAuto = false;
  int16_t TopMargin = 0, BottomMargin = 0, LeftMargin = 0, RightMargin = 0;
  TSLBT_BaseLineParam LNRand, LNHorLines, LNVerLines;
  // ColDefs, ReportDefs and MessSelections are the three records that FreeLTableParam releases. A
  // table without one of them has a null pointer there, not an empty collection.
  LegRecord ColDefs;
  String PBArten;
  LegRecord ReportDefs;
  bool PBArtenAsExcl = false, CheckEmptyLines = false;
  uint8_t CheckColBeg = 0;
  LegRecord MessSelections;
};
struct TSLPG_VarPictParam {
  String TheVar;
  uint8_t TrcNumb = 0, TXWhat = 0, ImageSource = 0, ImageLayer = 0;
  bool PrintIcon = false;
};
struct TSLPG_GRFChartParam {
  LegRecord GRFChart;
  uint8_t GRFChartType = 1;  // grf_SSLChart
};

// Fills only the TSLPG_ScaleP part. The extended scale parameters are a separate struct, so a
// record that stores them has to read them on its own.
void ReadScaleP(TSReader& r, TSLPG_ScaleP& p);
void ReadEMSkalaDP(TSReader& r, TSLPG_EMSkalaDP& p);
void ReadEDinColDP(TSReader& r, TSLPG_EDinColDP& p);
void ReadEProbenDP(TSReader& r, TSLPG_EProbenDP& p);
void ReadESondiDP(TSReader& r, TSLPG_ESondiDP& p);
void ReadEAusbauDP(TSReader& r, TSLPG_EAusbauDP& p);
void ReadEGrundwDP(TSReader& r, TSLPG_EGrundwDP& p);
void ReadESonderDP(TSReader& r, TSLPG_ESonderDP& p);
void InitESonderDP(TSLPG_ESonderDP& p);
void ReadLTableParam(TSReader& r, TSLPG_LTableParam& p);
void ReadVarPictParam(TSReader& r, TSLPG_VarPictParam& p);
void ReadGRFChartParam(TSReader& r, TSLPG_GRFChartParam& p);
// Free the records a parameter record owns; the members are nil afterwards.
void FreeLTableParam(TSLPG_LTableParam& p);
// These functions release the owned records while the rest of the struct stays readable. Take what
// is needed from the selections first, because borrowed pointers into them dangle after the call.
void FreeESondiDP(TSLPG_ESondiDP& p);
void FreeEAusbauDP(TSLPG_EAusbauDP& p);
void FreeGRFChartParam(TSLPG_GRFChartParam& p);

class TSLPG_LTableCol : public TSObject {
 public:
  void Load(TSReader& r) override;
  String TextMakro;
  uint8_t TrcNumb = 0;
  TLegLogFont TXFont;
  uint32_t TXFontC = 0;
  uint8_t HorAlign = 0, VerAlign = 0;
  int16_t ColWide = 0;
  bool IgnDBBS = false, RemoveDups = false, ReplBS = false;
};
class TWBO_DSTransOpt : public TSObject {
 public:
  void Load(TSReader& r) override;
  uint8_t TabType = 0;
  bool UseText = false;
  String TransKey;
  uint8_t TxAlign = 0;
};

// ----------------------------------------------------------------------------- layout elements

// Element kinds: TSL_OType of the element base (graphics/SL_TC.h).

class TSLO_EBasis : public TSObject {
 public:
  void Load(TSReader& r) override;
  uint8_t Ident = 0;
  // The integer and the real position are separate members and nothing here keeps them in step.
  // Code that moves an element has to update both pairs.
  int32_t XPos = 0, YPos = 0;
  double RXPos = 0, RYPos = 0;
  int16_t ObjAngle = 0;
  TRect32 GroupRect{0, 0, 0, 0};
  bool Selecte = false;
  uint16_t Style = 0;
  uint8_t Layer = 0;
};
// The rectangle and ellipse bases (ellipses read 32-bit minimum widths).
class TSLO_EBaseRectangle : public TSLO_EBasis {
 public:
  void Load(TSReader& r) override;
  int32_t XWide = 0, YWide = 0;
  double RXWide = 0, RYWide = 0;
  int32_t MinXWide = 0, MinYWide = 0;

 protected:
  // Shared loader of the rectangle and ellipse families; the flag picks the stored form of the
  // minimum widths. A class passing the wrong value consumes a different number of bytes, so the
  // fields after the minimums would be read from the wrong place.
  void LoadRect(TSReader& r, bool coordMinimum);
};
class TSLO_EBaseEllipse : public TSLO_EBaseRectangle {
 public:
  // Calls LoadRect directly and not the Load of the rectangle base, because that one takes no flag
  // and so could not ask for the wider minimums.
  void Load(TSReader& r) override { LoadRect(r, true); }
};
class TSLO_EGroup : public TSLO_EBaseRectangle {
 public:
  void Load(TSReader& r) override;
  bool WantSel = false;
  int32_t OriMinXWide = 0, OriMinYWide = 0;
  // Members of a group may be groups themselves, so walk this recursively. Destroying the group
  // destroys its whole subtree, and pointers to inner elements end with it.
  LegRecord TheObjects;
};
class TSLO_PGElement : public TSLO_EBaseRectangle {
 public:
  void Load(TSReader& r) override;
  bool FirstPSet = false;
  TRect32 InnRect{0, 0, 0, 0};
  int32_t GOKBeg = 0;
};
class TSLO_ERectangle : public TSLO_EBaseRectangle {
 public:
  void Load(TSReader& r) override;
  TSLBT_BaseFillParam DrawParam;
};
class TSLO_EEllipse : public TSLO_EBaseEllipse {
 public:
  void Load(TSReader& r) override;
  TSLBT_BaseFillParam DrawParam;
};
// Derives from the element base and not from the ellipse base, so it has one radius and no width
// members. A cast to TSLO_EBaseRectangle fails for circles.
class TSLO_ECircle : public TSLO_EBasis {
 public:
  void Load(TSReader& r) override;
  int32_t Radius = 0, MinRadius = 0;
  double RRadius = 0;
  TSLBT_BaseFillParam DrawParam;
};
class TSLO_ELine : public TSLO_EBaseRectangle {
 public:
  void Load(TSReader& r) override;
  TSLBT_BaseLineParam DrawParam;
  LegRecord AttrDS;
};
class TSLO_EPolyPoint : public TSObject {
 public:
  void Load(TSReader& r) override;
  int32_t X = 0, Y = 0;
  double RX = 0, RY = 0;
};
class TSLO_EPolyline : public TSLO_EBaseRectangle {
 public:
  void Load(TSReader& r) override;
  TSLBT_BaseFillParam DrawParam;
  // Go through LegItems to iterate; a null pointer then simply yields an empty list. The reference
  // it returns for a loaded collection points into that collection, so it must not be kept after
  // PP is reset.
  LegRecord PP, AttrDS;
};
class TSLO_EText : public TSLO_EBaseRectangle {
 public:
  void Load(TSReader& r) override;
  TSLBT_TextParam TextParam;
};
class TSLO_EPicture : public TSLO_EBaseRectangle {
 public:
  void Load(TSReader& r) override;
  TSLBT_PictParam PictParam;
};
// Built on the ellipse base, so its minimum widths are read in the 32-bit form and not as those of
// a plain rectangle element.
class TSLO_ESymbol : public TSLO_EBaseEllipse {
 public:
  void Load(TSReader& r) override;
  TSLBT_SymbolParam DrawParam;
};
class TSLO_EVarPict : public TSLO_EPicture {
 public:
  void Load(TSReader& r) override;
  TSLPG_VarPictParam VarPictParam;
};
class TSLO_ESSL : public TSLO_EPicture {
 public:
  void Load(TSReader& r) override;
  TSLPG_GRFChartParam GRFChartParam;
};
class TSLO_EDinCol : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_EDinColDP DrawParam;
};
class TSLO_EAusbau : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_EAusbauDP DrawParam;
};
class TSLO_EProben : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_EProbenDP DrawParam;
};
class TSLO_EMSkala : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_EMSkalaDP DrawParam;
};
class TSLO_EGrundW : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_EGrundwDP DrawParam;
};
class TSLO_ESondi : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_ESondiDP DrawParam;
};
class TSLO_ESonder : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_ESonderDP DrawParam;
};
class TSLO_ELTable : public TSLO_PGElement {
 public:
  void Load(TSReader& r) override;
  TSLPG_LTableParam DrawParam;
};
class TSLO_Profil : public TSLO_EGroup {
 public:
  void Load(TSReader& r) override;
  uint8_t JoinTyp = 0;
  TPJO_PrjID ThePrjID;  // read inline, without type id
  int16_t ActLocID = 0;
  String ActINVID;
  TSLPG_ScaleP ScaleP;
  // ScaleVon, UserBreak and UserBreakD have the same types as the members of TSLPG_ExtScaleP but
  // stand alone here. A converter has to copy them one by one.
  String ScaleVon;
  bool VertAlign = true, UserBreak = false;
  double UserBreakD = 0;
  LegRecord FrameDefs, TheSV;
};
// Frees what the profile's parameters own: the project parameters (left
// empty) and the frame definitions (nil afterwards).
void FreeProfilDP(TSLO_Profil& p);

// ----------------------------------------------------------------------------- layout documents and scenes

class TSLO_Layer : public TSObject {
 public:
  void Load(TSReader& r) override;
  // Tests only bit 0 and ignores the other option bits: Options 5 (binary 101) is visible, 4
  // (binary 100) is not. A layer that was never loaded has Options 0 and so counts as hidden.
  bool IsVisible() const { return (Options & 1) != 0; }
  uint8_t Number = 0;
  String Name;
  int32_t Options = 0;
  uint16_t ObjCount = 0;
};
class TSLO_Unit : public TSObject {
 public:
  void Load(TSReader& r) override;
  double Faktor = 0;
  String ProjectionUnitName;
};
class TSLO_PrjSystem : public TSObject {
 public:
  void Load(TSReader& r) override;
  int32_t PapX = 0, PapY = 0;
  // The size and precision of long double depend on the compiler, and with MSVC it is no more
  // precise than double. Never use sizeof on these members as the stored width.
  long double WldX = 0, WldY = 0, WldXS = 0, WldYS = 0;
  bool ToRight = false, ToDown = false, IsOn = false;
  uint8_t PageFormat = 0, PageOrient = 0;
  int32_t PageFX = 0, PageFY = 0;
  double DefFaktor = 0;
  String DefUnit;
  LegRecord PosUnits, SizeUnits;
};
class TSLO_PSBrg : public TSObject {
 public:
  void Load(TSReader& r) override;
  String PrjID;
  int16_t LocID = 0;
  long double XCoord = 0, YCoord = 0, XCoordKorr = 0, YCoordKorr = 0;
  double VIXCoord = 0, VIYCoord = 0;
  int16_t Abschnitt = 0;
  String ShortName, LongName;
  double ZBeg = 0, ZEnd = 0;
  uint8_t PosArt = 0;
  // A fixed block of 50 bytes, one per index from 0 to 49. It has no length member, so scene
  // numbers or other indices must be checked against 50 before use.
  std::array<uint8_t, 50> ScUse{};
};
class TSLO_SLinePoint : public TSObject {
 public:
  void Load(TSReader& r) override;
  long double RX = 0, RY = 0;
  String PrjID;
  int16_t LocID = 0;
};
class TSLO_SScene : public TSObject {
 public:
  void Load(TSReader& r) override;
  String ScName;
  uint8_t ScType = 0;
  int16_t UsrWide = 0, OffX = 0, OffY = 0;
  // The eight parameter records are present in every scene whatever ScType holds, so those not
  // loaded just keep their defaults. Several own records, which makes a scene move-only.
  TSLPG_EDinColDP DinColP;
  TSLPG_EAusbauDP AusbauP;
  TSLPG_ESondiDP SondiP;
  TSLPG_EProbenDP ProbenP;
  TSLPG_EGrundwDP GrundwP;
  TSLPG_EMSkalaDP MSkalaP;
  TSLBT_TextParam VTextP;
  TSLPG_ESonderDP SonderP;
};
class TSLO_SScenen : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion Version;
  TSLPG_ScaleP SaveScaleP;
  LegRecord SceneList;
};
class TSLO_Schnitt : public TSObject {
 public:
  void Load(TSReader& r) override;
  LegRecord BrgList, PrjList, SchnittL, Scenen;
  long double Meridian = 0;
  TSLPG_ScaleP ScaleP;
  double HorScale = 0;
  int32_t PosX = 0, PosY = 0;
  bool KonfPage = false, KonfPrj = false, KonfLay = false;
  bool CutNN = false, Sueden = false;
  double CutNNValue = 0;
  String CalcNNVar;
};
class TSLO_LPBrg : public TSObject {
 public:
  void Load(TSReader& r) override;
  String PrjID;
  int16_t LocID = 0;
  long double XCoord = 0, YCoord = 0, XCoordKorr = 0, YCoordKorr = 0;
  String ShortName, LongName;
};
// The sorted lists keyed by a real value (a unit's factor, a borehole's x
// coordinate), the largest first; the stored order is kept when reading.
class TLegRealKeyColl : public TSortedColl {
 public:
  // The comparison is reversed to put the largest key first: Compare(5, 3) gives -1, so 5 sorts
  // before 3, Compare(3, 5) gives 1, and equal keys give 0. It sees only the integer keys, so two
  // real values that map to the same integer count as equal.
  int Compare(int64_t key1, int64_t key2) const override { return key1 > key2 ? -1 : key1 < key2 ? 1 : 0; }
  int64_t KeyOf(const TSObject* item) const override;

 protected:
  // Derived lists supply only this value; KeyOf turns it into the int64_t key and Compare orders
  // it. Any change to that mapping must keep larger reals at larger integers, or the lists stop
  // being sorted by value.
  virtual double RealKeyOf(const TSObject* item) const = 0;
};
class TSLO_Units : public TLegRealKeyColl {
 protected:
  double RealKeyOf(const TSObject* item) const override;
};
class TSLO_SchnittBrg : public TLegRealKeyColl {
 protected:
  double RealKeyOf(const TSObject* item) const override;
};
class TSLO_LPBrgL : public TLegRealKeyColl {
 protected:
  double RealKeyOf(const TSObject* item) const override;
};
struct TSLP_LPRahmDef {
  TSLBT_BaseLineParam RahmLineP;
  std::array<bool, 4> RahmDraw{};
  TSLBT_BaseLineParam GittLineP;
  std::array<bool, 2> GittDraw{};
  double GittStep = 0;
  TLegLogFont TextFontP;
  uint32_t TextFontC = 0;
  std::array<bool, 2> TextDraw{};
  uint8_t TextKomma = 0;
};
struct TSLP_LPSymDef {
  TSLBT_SymbolParam SymbolP;
  uint8_t SymType = 0, ColType = 0, WidType = 0, PenType = 0;
  String SymFld, ColFld, WidFld;
  int16_t SWide = 0;
};
class TSLO_PScene : public TSObject {
 public:
  void Load(TSReader& r) override;
  String ScName;
  uint8_t ScType = 0;
  int16_t UsrWide = 0, OffX = 0, OffY = 0;
  TSLP_LPRahmDef LPRahmP;
  TSLP_LPSymDef LPSymP;
  TSLBT_BaseLineParam AnstrichP;
  TSLBT_TextParam VTextP;
  // Unlike TSLO_SScene, this scene has no TSLPG_ESonderDP, and its text parameters stand before
  // the column ones. Code shared by the two scene kinds cannot rely on a common layout.
  TSLPG_EDinColDP DinColP;
  TSLPG_EAusbauDP AusbauP;
  TSLPG_ESondiDP SondiP;
  TSLPG_EProbenDP ProbenP;
  TSLPG_EGrundwDP GrundwP;
  TSLPG_EMSkalaDP MSkalaP;
};
class TSLO_PScenen : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion Version;
  TSLPG_ScaleP SaveScaleP;
  LegRecord SceneList;
};
class TSLO_Plan : public TSObject {
 public:
  void Load(TSReader& r) override;
  LegRecord BrgList, PrjList, Scenen;
  long double Meridian = 0;
  TSLPG_ScaleP ScaleP;
  bool RoundEcken = false;
  double StepWide = 0, MapScale = 0;
  int32_t PosX = 0, PosY = 0;
  bool KonfPage = false, KonfPrj = false;
  int16_t DPBZAnWide = 0;
  bool DPBZIgnLimit = false, DPBZOver = false, DPBZCenter = false, Sueden = false;
};
class TSL_Coll : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion Version;
  uint8_t Precision = 0;
  int16_t LListID = 0;
  uint8_t LayoutType = 0;
  // The layout owns its elements directly in a vector, while GraphLayer and the other parts hang
  // on single record pointers that may be null. An element pointer stays valid when the vector
  // grows, but an iterator or a reference to a LegRecord in it does not.
  LegRecords Items;
  String LongName;
  uint8_t ActLayer = 0;
  LegRecord GraphLayer, PrjSystem, SchnittParams, PlanParams, AttributeDef;
  bool IsInserted = false;
};
class TInt16Obj : public TSObject {
 public:
  // Reads two bytes. Wrapping the number in a TSObject lets it be an item of a record collection,
  // which can hold nothing but such pointers.
  void Load(TSReader& r) override { Wert = r.ReadI16(); }
  int16_t Wert = 0;
};
class TSL_LayoutGroup : public TSObject {
 public:
  void Load(TSReader& r) override;
  String GroupName;
  LegRecord LayoutIDs;
};
class TSL_LayoutImage : public TSObject {
 public:
  void Load(TSReader& r) override;
  String ImageName;
  // Held by value, so the image's data lives exactly as long as this record unless FreePictParam
  // releases it earlier.
  TSLBT_PictParam Image;
};
class TSL_LayoutList : public TSObject {
 public:
  void Load(TSReader& r) override;
  TSTMVersion Version;
  // Four independent collections, null until loaded. Reading them through LegItems spares a
  // separate null check for each.
  LegRecord LayoutList, LayoutGroups, LayoutReports, LayoutImages;
};

// ----------------------------------------------------------------------------- registration

// Adds the routines of the sign and symbol records and of the graphic records
// (SL3_SClasses) to the legacy registrations of the stream layer.
void AddLegacyGraphicRecordClasses();

}  // namespace stavix
