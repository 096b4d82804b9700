/*
 * Reads the records of the previous generation's binary streams into plain objects, field by
 * field, so that a converter can walk them afterwards. Nested records come through r.Get(), while
 * parameter blocks without an identity are read by free functions that elements and scenes share.
 * Which fields are present and how wide coordinates are depends largely on the graphic version in
 * the reader's load context, which a document sets from its own identity before its elements load.
 * All reads move one stream position, so the order of the statements is the file format, and
 * values that are not kept still have to be consumed. The registration functions at the end tie
 * the stored class names and numbers to the factories that create the objects.
 */
#include "legacy/LEG_GraphicRecords.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/CodePages.h"
#include "core/EStavixError.h"
#include "graphics/TS_TranslationTypes.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/SL3_SClasses.h"

namespace stavix {

namespace {
// Keys under which the load context stores a loaded version. Scene lists and sign libraries have
// entries of their own, so reading their identity leaves the version that decides coordinate
// widths alone.
constexpr int kGraphicEntry = kLegCadGrf;
constexpr int kSectionSceneEntry = kLegSScene;
constexpr int kSitePlanSceneEntry = kLegPScene;
constexpr int kSignLibEntry = kLegSgnLib;
}  // namespace

// ----------------------------------------------------------------------------- load context

TLegGraphicVersion LegGraphicVersion(TSReader& r) {
  // Asked afresh on each call and not cached, because the value changes while a stream loads: a
  // document's identity, an embedded graphic and a scene list read by itself all replace it.
  const TSTMVersion v = r.Context().LoadedVersion(kGraphicEntry);
  return {v.VHi, v.VLo};
}

// The old version is saved in the initialiser list, so it is taken before the body overwrites the
// entry. Passing the version already in force changes nothing at once and turns the scope into a
// plain restore point, which is how ReadPictParam uses it.
TLegGraphicVersionScope::TLegGraphicVersionScope(TSReader& r, uint8_t major, uint8_t minor)
    : r_(r), previous_(LegGraphicVersion(r)) {
  r.Context().SetLoadedVersion(kGraphicEntry, major, minor);
}
// Runs also when a read inside the scope throws, so an aborted nested load does not leave its
// version behind. Scopes have to nest, since each one puts back what it found.
TLegGraphicVersionScope::~TLegGraphicVersionScope() {
  r_.Context().SetLoadedVersion(kGraphicEntry, previous_.Major, previous_.Minor);
}

// ----------------------------------------------------------------------------- field forms

namespace {
// Many checks below compare the minor number alone, so there a version 1.2 takes the same branch
// as 0.2. Where the major number matters, the code asks for it as well.
uint8_t GraphicMinor(TSReader& r) { return LegGraphicVersion(r).Minor; }
uint8_t GraphicMajor(TSReader& r) { return LegGraphicVersion(r).Major; }
}  // namespace

// The length usually comes from the stream itself, so it is compared with the bytes left before
// memory is allocated: a stored length of 0xFFFFFFFF with 100 bytes remaining raises EReadError
// instead of asking for 4 GB. A length of zero gives an empty block without touching the stream.
Bytes LegReadBytes(TSReader& r, uint64_t n) {
  if (n > r.Remaining()) throw EReadError();
  Bytes b(static_cast<size_t>(n));
  if (n) r.Read(b.data(), size_t(n));
  return b;
}

// Reads and drops the bytes in pieces of at most 32, so 40 would go as 32 and 8, and the 17 of
// TSL_Coll as one piece. The gaps belong to the layout of each record; leaving one out would shift
// the fields behind it.
void LegSkip(TSReader& r, size_t n) {
  uint8_t buf[32];
  while (n > 0) {
    const size_t k = std::min(n, sizeof buf);
    r.Read(buf, k);
    n -= k;
  }
}

// Any non-zero byte counts as true.
bool LegReadBool(TSReader& r) { return r.ReadByte() != 0; }

// Coordinates take 16 bits up to minor 9 and 32 bits from minor 10 on; the narrow form is widened
// with its sign, so 0xFFFB gives -5. Use it only for fields that changed width, and ReadI16 for
// those that stayed narrow. With the wrong version in force each coordinate is off by two bytes
// and the rest of the record is misread.
int32_t LegReadCoord(TSReader& r) { return GraphicMinor(r) > 9 ? r.ReadI32() : int32_t(r.ReadI16()); }

// Switches at the same minor as LegReadCoord, so the rectangles and coordinates of a record change
// width together.
TRect32 LegReadRect(TSReader& r) { return GraphicMinor(r) > 9 ? r.Rect32Read() : r.Rect16Read(); }

// Gives null for a null record as well as for one that is not a TColl, since dynamic_cast passes
// null through. The result points into the record and lives no longer than it.
const LegRecords* LegCollItems(const TSObject* record) {
  if (const auto* c = dynamic_cast<const TColl*>(record)) return &c->FItems;
  return nullptr;
}

// Spares callers the null check: an absent record or one of another class looks like an empty
// collection. The empty list is static, so returning a reference to it is valid; otherwise the
// reference is tied to the life of coll.
const LegRecords& LegItems(const LegRecord& coll) {
  static const LegRecords kNone;
  const LegRecords* items = LegCollItems(coll.get());
  return items ? *items : kNone;
}

// ----------------------------------------------------------------------------- collections

String TSLO_Layers::KeyOf(const TSObject* item) const {
  // A null item or one of another class takes the empty key, the same as a layer without a name,
  // and raises no error.
  const auto* layer = dynamic_cast<const TSLO_Layer*>(item);
  return layer ? layer->Name : String();
}

// ----------------------------------------------------------------------------- parameter records

void ReadMergedSign(TSReader& r, T3SDSign& p) {
  // MainSignC does not limit the loop: the stream holds all slots of MainSign, used or not.
  // Stopping at the count would leave the remaining slots to be read as NebenSign and the colours.
  p.MainSignC = r.ReadByte();
  for (auto& m : p.MainSign) {
    m.SIdx = r.ReadI16();
    m.SQu = r.ReadByte();
  }
  p.NebenSign.SIdx = r.ReadI16();
  p.NebenSign.SQu = r.ReadByte();
  p.BackColor = r.ReadU32();
  p.SignColor = r.ReadU32();
  p.Transparent = LegReadBool(r);
}

namespace {
// Files before 0.3 do carry a transparency byte, but its value does not count and the sign is made
// opaque. The byte has already been consumed by ReadMergedSign, so this step only changes the
// field and may run after the rest of the block.
void OpaqueBeforeMinor3(TSReader& r, T3SDSign& s) {
  if (GraphicMajor(r) == 0 && GraphicMinor(r) < 3) s.Transparent = false;
}
}  // namespace

// Shares the sign and pen layout with ReadBaseFillParam but has no sign table, fill type or sign
// pen width in the stream, so the two readers cannot be exchanged.
void ReadRasterFillParam(TSReader& r, TSLBT_RasterFillParam& p) {
  ReadMergedSign(r, p.FillSign);
  p.PenInd = r.ReadI16();
  p.PenColor = r.ReadU32();
  p.PenWidth = r.ReadI16();
  LegSkip(r, 4);
  OpaqueBeforeMinor3(r, p.FillSign);
}

void ReadBaseFillParam(TSReader& r, TSLBT_BaseFillParam& p) {
  p.SignTab = r.ReadDescriptor();
  p.FillType = r.ReadByte();
  ReadMergedSign(r, p.FillSign);
  p.SignPenW = r.ReadI16();
  p.PenInd = r.ReadI16();
  p.PenColor = r.ReadU32();
  p.PenWidth = r.ReadI16();
  LegSkip(r, 4);
  OpaqueBeforeMinor3(r, p.FillSign);
}

void ReadBaseLineParam(TSReader& r, TSLBT_BaseLineParam& p) {
  p.PenInd = r.ReadI16();
  p.PenColor = r.ReadU32();
  p.PenWidth = r.ReadI16();
  LegSkip(r, 4);
}

// The nested fill consumes its own four filler bytes; the four skipped here are a second gap that
// belongs to the symbol block.
void ReadSymbolParam(TSReader& r, TSLBT_SymbolParam& p) {
  p.SymbTab = r.ReadDescriptor();
  p.SymbNr = r.ReadI16();
  ReadRasterFillParam(r, p.SymbDraw);
  p.BackMode = r.ReadByte();
  LegSkip(r, 4);
}

// The order follows the Windows LOGFONT structure, except that the face name is a string of
// varying length, so the block has no fixed size. An overlong name is read in full and cut only
// afterwards, which keeps the stream in step.
void ReadLogFont(TSReader& r, TLegLogFont& f) {
  f.lfHeight = r.ReadI32();
  f.lfWidth = r.ReadI32();
  f.lfEscapement = r.ReadI32();
  f.lfOrientation = r.ReadI32();
  f.lfWeight = r.ReadI32();
  f.lfItalic = r.ReadByte();
  f.lfUnderline = r.ReadByte();
  f.lfStrikeOut = r.ReadByte();
  f.lfCharSet = r.ReadByte();
  f.lfOutPrecision = r.ReadByte();
  f.lfClipPrecision = r.ReadByte();
  f.lfQuality = r.ReadByte();
  f.lfPitchAndFamily = r.ReadByte();
  f.lfFaceName = r.ReadString();
  // The face name field holds 32 characters with its terminator.
  if (f.lfFaceName.size() > 31) f.lfFaceName.resize(31);
}

void ReadTextParam(TSReader& r, TSLBT_TextParam& p) {
  p.TheText = r.ReadString();
  ReadLogFont(r, p.TheFont);
  p.TextCol = r.ReadU32();
  p.TheAlign = r.ReadU16();
  p.BackMode = r.ReadByte();
  p.BackColor = r.ReadU32();
  p.TrcNumb = r.ReadByte();
  ReadBaseLineParam(r, p.RandLine);
  p.IgnDBBS = LegReadBool(r);
  p.ReplBS = LegReadBool(r);
  p.WordBreak = LegReadBool(r);
  LegSkip(r, 1);
}

// BildType decides which payload follows, and each case fills only its own member; types 5 and 6
// share AnName. An unknown type reads no payload and goes on with the closing fields. If a payload
// fails, the partly filled record is emptied and the error passed on, so the caller is not left
// with a type whose data never arrived.
void ReadPictParam(TSReader& r, TSLBT_PictParam& p) {
  p.BildType = r.ReadByte();
  try {
    switch (p.BildType) {
      case 1:
        p.AnBitmap = ReadRecord<TSBitmap>(r);
        break;
      case 2:
        (void)r.ReadU16();
        // The 16-bit value before the length is consumed without being used. The length is 32 bits
        // wide, and LegReadBytes checks it against the rest of the stream.
        p.AnMetafile = std::make_unique<Bytes>(LegReadBytes(r, r.ReadU32()));
        break;
      case 3: {
        // The embedded graphic's identity sets its own graphic version; the
        // fields and elements after the picture follow the enclosing
        // document's version again, or they would be read in the wrong width.
        const TLegGraphicVersion enclosing = LegGraphicVersion(r);
        // Has to stand before the nested Get and live until after it. With an enclosing version
        // 0.15 and an embedded 0.9, the inner elements read 16-bit coordinates, and the end of
        // this block brings back the 32-bit ones for the outer elements that follow.
        TLegGraphicVersionScope keep(r, enclosing.Major, enclosing.Minor);
        p.AnStavix = r.Get();
        // Only a complete graphic document gets the mark; a record of another class is kept as it
        // is.
        if (auto* coll = dynamic_cast<TSL_Coll*>(p.AnStavix.get())) coll->IsInserted = true;
        break;
      }
      case 4:
        (void)r.ReadU16();
        // The type byte exists from minor 15 on. Reading it in an older file would take the first
        // byte of the length, so such files get 1.
        p.JPGType = GraphicMinor(r) >= 15 ? r.ReadByte() : uint8_t(1);
        p.AnJPG = std::make_unique<Bytes>(LegReadBytes(r, r.ReadU32()));
        break;
      case 5:
      case 6:
        p.AnName = r.ReadString();
        break;
      default:
        break;
    }
  } catch (...) {
    FreePictParam(p);
    throw;
  }
  p.Transparent = LegReadBool(r);
  p.MonoColor = r.ReadU32();
  p.OriXYLen = LegReadBool(r);
  LegSkip(r, 3);
}

// Releases the owned payloads and sets the type to 0, so type and payload agree again. AnName and
// the display flags keep their values.
void FreePictParam(TSLBT_PictParam& p) {
  p.AnBitmap.reset();
  p.AnMetafile.reset();
  p.AnStavix.reset();
  p.AnJPG.reset();
  p.BildType = 0;
}

// The fresh record assigned first clears whatever p held, so only the fields that differ from the
// plain defaults are set afterwards: one main sign of index 0, white background, black sign and
// pen index 1.
void InitRasterFillParam(TSLBT_RasterFillParam& p) {
  p = TSLBT_RasterFillParam{};
  p.FillSign.MainSignC = 1;
  p.FillSign.MainSign[0] = {0, 1};
  p.FillSign.BackColor = 0xFFFFFF;
  p.FillSign.SignColor = 0;
  p.PenInd = 1;
}

void InitSymbolParam(TSLBT_SymbolParam& p) {
  p = TSLBT_SymbolParam{};
  p.SymbTab = u"STAVDEF";
  p.SymbNr = 1;
  InitRasterFillParam(p.SymbDraw);
  // Has to follow InitRasterFillParam, which resets the whole fill and puts this index to 0; in
  // the other order the 1 would be lost.
  p.SymbDraw.FillSign.MainSign[0].SIdx = 1;
  p.BackMode = 0;
}

// In a Windows font record a negative height means the character height. By the rule of
// LegFontPointSize, -13 gives 13 * 72 / 96 = 9.75, rounded to 10 points. A weight of 400 is
// normal, and character set 1 is the default one.
void InitLogFont(TLegLogFont& f) {
  f = TLegLogFont{};
  f.lfHeight = -13;
  f.lfWeight = 400;
  f.lfCharSet = 1;
  f.lfQuality = 2;
  f.lfPitchAndFamily = 2;
  f.lfFaceName = u"Arial";
}

// ----------------------------------------------------------------------------- bitmap

void TSBitmap::Load(TSReader& r) {
  // The length is signed in the stream and is tested before the cast, which would turn -1 into
  // 2^64 - 1. A positive length beyond the end of the stream is refused by LegReadBytes.
  const int32_t n = r.ReadI32();
  if (n < 0) throw EReadError();
  FImage = LegReadBytes(r, uint64_t(n));
}

// ----------------------------------------------------------------------------- libraries

void TSymCiRect::Load(TSReader& r) {
  TSymBase::Load(r);
  X1 = r.ReadI16();
  Y1 = r.ReadI16();
  X2 = r.ReadI16();
  Y2 = r.ReadI16();
}

void TSymArc::Load(TSReader& r) {
  TSymBase::Load(r);
  // The list gives the stream order: four X, Y pairs of 16-bit values after the base part.
  for (int16_t* v : {&X1, &Y1, &X2, &Y2, &X3, &Y3, &X4, &Y4}) *v = r.ReadI16();
}

void TSymPoly::Load(TSReader& r) {
  TSymBase::Load(r);
  PCount = r.ReadI16();
  // A count below 1 holds no points.
  if (PCount <= 0) return;
  // A point takes two 16-bit values, hence four bytes: a count of 1000 needs 4000 bytes left in
  // the stream. The test comes before reserve, so a damaged count fails before any memory is taken
  // or any point read.
  if (uint64_t(PCount) * 4 > r.Remaining()) throw EReadError();
  PPolP.reserve(size_t(PCount));
  for (int i = 0; i < PCount; ++i) PPolP.push_back(r.Point16Read());
}

// A symbol stored without a name gets its number as text, so number 7 is named "7"; the number
// therefore has to be read first. Either drawing is a nested record of its own.
void TSymDraw::Load(TSReader& r) {
  SymNumb = r.ReadI16();
  SymName = r.ReadString();
  if (SymName.empty()) SymName = IntToStr(SymNumb);
  EmptyDraw = r.Get();
  FullDraw = r.Get();
}

void TSgnDraw::Load(TSReader& r) {
  SgnNumb = r.ReadI16();
  SgnName = r.ReadString();
  if (SgnName.empty()) SgnName = IntToStr(SgnNumb);
  SgnType = r.ReadByte();
  SgnBkCol = r.ReadU32();
  // The drawings are stored in pairs, empty and full for each of the three steps, not as three
  // empty ones followed by three full ones.
  for (int i = 0; i < 3; ++i) {
    EmptyDraw[size_t(i)] = r.Get();
    FullDraw[size_t(i)] = r.Get();
  }
  for (auto& v : DrawExt) v = r.ReadI16();
  // The version of the sign library decides here, not the graphic version; TAllSgn::Load has
  // stored it from its identity before the signs are read. The two widths exist only for types 8
  // and 9, so for other types reading them would eat into the next sign.
  if (r.Context().LoadedVersion(kSignLibEntry).VLo >= 1) {
    SgnVwCol = r.ReadU32();
    constexpr uint8_t kSgnWA = 8, kSgnWB = 9;
    if (SgnType == kSgnWA || SgnType == kSgnWB) {
      SgnHWide = r.ReadI16();
      SgnVWide = r.ReadI16();
    }
  }
}

namespace {
constexpr int kCyrillicLanguage = 22;
}  // namespace


// The order matters: the descriptor is read in the reader's current text mode, its language is
// looked up, and only then is the mode for the remaining texts chosen. The switch lives to the end
// of Load, so the display name and the names of the signs inside Signaturen are both read under
// it. Without a translation table, or with any other language, the current mode stays.
void TAllSgn::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kSignLibEntry);
  Descriptor = r.ReadDescriptor();
  const TSClass_TranslationTypes* types = TranslationTypes();
  TextModeSwitch mode(r, types && types->TryFindSignLibLanguage(Descriptor) == kCyrillicLanguage ? uint8_t(1)
                                                                                                 : r.TextMode());
  DisplayName = r.ReadString();
  SgnOptions = r.ReadI32();
  Signaturen = r.Get();
}

// Works like TAllSgn::Load, but files its identity under the symbol library entry and looks the
// language up among the symbol libraries.
void TAllSym::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegSymLib);
  Descriptor = r.ReadDescriptor();
  const TSClass_TranslationTypes* types = TranslationTypes();
  TextModeSwitch mode(r, types && types->TryFindSymbolLibLanguage(Descriptor) == kCyrillicLanguage ? uint8_t(1)
                                                                                                   : r.TextMode());
  DisplayName = r.ReadString();
  SymOptions = r.ReadI32();
  Symbole = r.Get();
}

// ----------------------------------------------------------------------------- palettes

void TPALO_UsrFillEntry::Load(TSReader& r) {
  FillName = r.ReadString();
  ReadBaseFillParam(r, FillParam);
}
void TPALO_UsrLineEntry::Load(TSReader& r) {
  LineName = r.ReadString();
  ReadBaseLineParam(r, LineParam);
}
void TPALO_UsrSymbEntry::Load(TSReader& r) {
  SymbName = r.ReadString();
  ReadSymbolParam(r, SymbParam);
}
// One class serves the fill, line, font and symbol palettes; four registered names create it. The
// kinds differ only in the class of the records in Entries, so code that needs the kind has to
// look there or at the collection the palette came from.
void TPALO_UsrPal::Load(TSReader& r) {
  Descriptor = r.ReadDescriptor();
  DisplayName = r.ReadString();
  Options = r.ReadI32();
  Entries = r.Get();
}
void TPALO_UserPals::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegUsrPal);
  FillPals = r.Get();
  LinePals = r.Get();
  TextPals = r.Get();
  SymbPals = r.Get();
}
// Returns a borrowed pointer that is valid as long as coll keeps the item. An absent collection,
// an index outside it and an item that is not a palette all give null, so callers need one test
// for the three cases.
TPALO_UsrPal* TPALO_UserPals::Pal(const LegRecord& coll, int index) {
  const LegRecords* items = LegCollItems(coll.get());
  if (!items || index < 0 || size_t(index) >= items->size()) return nullptr;
  return dynamic_cast<TPALO_UsrPal*>((*items)[size_t(index)].get());
}

// ----------------------------------------------------------------------------- charts

void TCTO_SDChartBrush::Load(TSReader& r) {
  Color = r.ReadU32();
  Style = r.ReadByte();
}
void TCTO_SDChartPen::Load(TSReader& r) {
  Color = r.ReadU32();
  Mode = r.ReadByte();
  Style = r.ReadByte();
  Width = r.ReadI16();
  Visible = LegReadBool(r);
}
void TCTO_SDChartFont::Load(TSReader& r) {
  Name = r.ReadString();
  Height = r.ReadI16();
  Color = r.ReadU32();
  // Only the value 1 sets the style: a stored 2 gives false here, while LegReadBool would give
  // true.
  Bold = r.ReadByte() == 1;
  Italic = r.ReadByte() == 1;
  Underline = r.ReadByte() == 1;
  StrikeOut = r.ReadByte() == 1;
}
void TCTO_SDSeriesPointer::Load(TSReader& r) {
  Pen = r.Get();
  Brush = r.Get();
  Style = r.ReadByte();
  HorizSize = r.ReadI16();
  VertSize = r.ReadI16();
  Visible = LegReadBool(r);
  Draw3d = LegReadBool(r);
  InflateMargins = LegReadBool(r);
}
void TCTO_SDChartWall::Load(TSReader& r) {
  Brush = r.Get();
  Color = r.ReadU32();
  Pen = r.Get();
}
void TCTO_SDChartGradient::Load(TSReader& r) {
  Direction = r.ReadByte();
  StartColor = r.ReadU32();
  EndColor = r.ReadU32();
  Visible = LegReadBool(r);
}
void TCTO_SDChartTitle::Load(TSReader& r) {
  AdjustFrame = LegReadBool(r);
  Alignment = r.ReadByte();
  Brush = r.Get();
  Font = r.Get();
  Frame = r.Get();
  Text = r.ReadUSStrColl();
  Visible = LegReadBool(r);
}
void TCTO_SDChartAxisTitle::Load(TSReader& r) {
  Angle = r.ReadI16();
  Caption = r.ReadString();
  Font = r.Get();
}
// Only the three nested records are kept. The fixed values before and after them are consumed in
// their stored widths because the chart's margins follow directly behind the legend.
void TCTO_SDChartLegend::Load(TSReader& r) {
  (void)r.ReadByte();  // Alignment
  (void)r.ReadU32();   // Color
  (void)r.ReadI16();   // ColorWidth
  DividingLines = r.Get();
  Font = r.Get();
  Frame = r.Get();
  (void)r.ReadByte();  // Inverted
  (void)r.ReadByte();  // LegendStyle
  (void)r.ReadU32();   // ShadowColor
  (void)r.ReadI16();   // ShadowSize
  (void)r.ReadByte();  // TextStyle
  (void)r.ReadByte();  // Visible
  (void)r.ReadByte();  // ResizeChart
  (void)r.ReadI16();   // HorizMargin
  (void)r.ReadI16();   // VertMargin
  (void)r.ReadI16();   // TopPos
  (void)r.ReadI32();   // FirstValue
}
// Kept and dropped values alternate in this record. The tick counts, lengths and flags are read
// only to reach MinorTicks, TicksInner and Ticks, so removing one of those seemingly idle reads
// would make the next nested record start at the wrong byte.
void TCTO_SDChartAxis::Load(TSReader& r) {
  Automatic = LegReadBool(r);
  AutomaticMaximum = LegReadBool(r);
  AutomaticMinimum = LegReadBool(r);
  Axis = r.Get();
  AxisValuesFormat = r.ReadString();
  DateTimeFormat = r.ReadString();
  ExactDateTime = LegReadBool(r);
  Grid = r.Get();
  Increment = r.ReadDouble();
  Inverted = LegReadBool(r);
  Labels = LegReadBool(r);
  LabelsAngle = r.ReadI16();
  LabelsFont = r.Get();
  LabelsOnAxis = LegReadBool(r);
  // The two sizes stand before the label style in the stream.
  LabelsSeparation = r.ReadI16();
  LabelsSize = r.ReadI16();
  LabelStyle = r.ReadByte();
  Logarithmic = LegReadBool(r);
  Maximum = r.ReadDouble();
  Minimum = r.ReadDouble();
  (void)r.ReadI16();  // MinorTickCount
  (void)r.ReadI16();  // MinorTickLength
  MinorTicks = r.Get();
  (void)r.ReadByte();  // RoundFirstLabel
  (void)r.ReadI16();   // TickInnerLength
  (void)r.ReadI16();   // TickLength
  (void)r.ReadByte();  // TickOnLabelsOnly
  TicksInner = r.Get();
  Ticks = r.Get();
  Title = r.Get();
  (void)r.ReadI16();  // TitleSize
  Visible = LegReadBool(r);
}
// The point, line, bar and area series call this first and then read their own records, so a
// change to a field here moves the start of all of those.
void TCTO_SDBaseSeries::Load(TSReader& r) {
  DatTypDesc = r.ReadShortDescriptor();
  FField = r.ReadString();
  Name = r.ReadString();
  FieldNr = r.ReadI16();
  IdIndex = r.ReadI16();
  ShowZero = LegReadBool(r);
  Aggregation = r.ReadI16();
  Typ = r.ReadI16();
  Faktor = r.ReadReal();
  UnderLimit = r.ReadReal();
  ShowInLegend = LegReadBool(r);
  XValueDateTime = LegReadBool(r);
  YValueDateTime = LegReadBool(r);
  HorAxis = r.ReadI16();
  VertAxis = r.ReadI16();
  Comment = r.ReadString();
  Invert = LegReadBool(r);
  InvId = r.ReadString16();
}
void TCTO_SDPointSeries::Load(TSReader& r) {
  TCTO_SDBaseSeries::Load(r);
  Pointer = r.Get();
}
void TCTO_SDLineSeries::Load(TSReader& r) {
  TCTO_SDBaseSeries::Load(r);
  LinePen = r.Get();
  LineBrush = r.ReadByte();
  Pointer = r.Get();
  Stairs = LegReadBool(r);
  InvertedStairs = LegReadBool(r);
}
void TCTO_SDBarSeries::Load(TSReader& r) {
  TCTO_SDBaseSeries::Load(r);
  BarBrush = r.Get();
  BarPen = r.Get();
  BarStyle = r.ReadByte();
  MultiBar = r.ReadByte();
}
void TCTO_SDAreaSeries::Load(TSReader& r) {
  TCTO_SDBaseSeries::Load(r);
  AreaBrush = r.Get();
  AreaPen = r.Get();
}
// The identity is filed under the chart entry, not the graphic one. Border, bevel, margin and 3D
// settings are consumed without being kept; the walls, axes, titles and series between them are
// nested records.
void TCTO_SDChart::Load(TSReader& r) {
  ChartVersion = ReadLegacyIdentity(r, kLegChart);
  Color = r.ReadU32();
  Brush = r.Get();
  (void)r.ReadByte();  // BevelInner
  (void)r.ReadByte();  // BevelOuter
  (void)r.ReadI16();   // BevelWidth
  (void)r.ReadI16();   // BorderWidth
  (void)r.ReadByte();  // BorderStyle
  (void)r.ReadByte();  // AxisVisible
  BackColor = r.ReadU32();
  BottomAxis = r.Get();
  BottomWall = r.Get();
  (void)r.ReadI16();   // Chart3dPercent
  (void)r.ReadByte();  // ClipPoints
  Foot = r.Get();
  Frame = r.Get();
  Gradient = r.Get();
  LeftAxis = r.Get();
  LeftWall = r.Get();
  Legend = r.Get();
  for (int i = 0; i < 4; ++i) (void)r.ReadI16();  // margins
  RightAxis = r.Get();
  Title = r.Get();
  TopAxis = r.Get();
  (void)r.ReadByte();  // View3D
  (void)r.ReadByte();  // View3DWalls
  SeriesList = r.Get();
  Comment = r.ReadString();
  (void)r.ReadI16();  // MetaResolutionX
  (void)r.ReadI16();  // MetaResolutionY
}
// Stored dates come in two countings that lie 693594 days apart, and the larger one is brought
// down to the smaller: 730000 becomes 36406, while a stored 36406 stays as it is. The limit
// itself, 693594, is left unchanged.
double LegChartDate(double stored) { return stored > 693594 ? stored - 693594 : stored; }
// The record holds two identities: the chart part reads its own first, and the one of the layout
// follows only after the whole chart, series included.
void TCTO_SDZeitreihe::Load(TSReader& r) {
  TCTO_SDChart::Load(r);
  LayoutVersion = ReadLegacyIdentity(r, kLegZLayout);
  ChartType = r.ReadByte();
  FirstDate = LegChartDate(r.ReadDouble());
  LastDate = LegChartDate(r.ReadDouble());
  DateAutomatic = LegReadBool(r);
}

// ----------------------------------------------------------------------------- element parameter records

namespace {
// A table or sounding element always has at least one data selection: a list
// that is empty, missing from the stream or not stored at all gets one new,
// empty selection.
void EnsureOneSelection(LegRecord& selections) {
  // A newly made list is empty, so it also runs through the second step and gets its entry there.
  // A record that is present but is no collection is left untouched.
  if (!selections) selections = std::make_unique<TIVO_Selections>();
  if (auto* list = dynamic_cast<TColl*>(selections.get()); list && list->Count() == 0)
    list->Insert(std::make_unique<TIVO_DatSelection>());
}
}  // namespace

// The element blocks do not carry these two scale blocks in the stream, so their readers call this
// first to give them defined values, with automatic drawing and automatic scale switched on. The
// scale of a TSLO_Profil, by contrast, is stored and comes from ReadScaleP.
void InitScaleParams(TSLPG_ScaleP& p, TSLPG_ExtScaleP& e) {
  p = TSLPG_ScaleP{};
  p.BSDrawAuto = true;
  p.BSAutoScale = true;
  e = TSLPG_ExtScaleP{};
}

void InitQuerySign(TLegQuerySign& s) { s = TLegQuerySign{}; }

void ReadScaleP(TSReader& r, TSLPG_ScaleP& p) {
  p.BSVerScale = r.ReadU16();
  p.BSOVerScale = r.ReadU16();
  p.BSDrawVon = r.ReadReal();
  p.BSDrawBis = r.ReadReal();
  p.BSDrawAuto = LegReadBool(r);
  p.BSAutoScale = LegReadBool(r);
  p.BSPageScale = LegReadBool(r);
}

void ReadEMSkalaDP(TSReader& r, TSLPG_EMSkalaDP& p) {
  p.MSTyp = r.ReadByte();
  p.MSOrient = r.ReadByte();
  p.MSColSk = r.ReadU32();
  p.MSColAn = r.ReadU32();
  p.MSMess = LegReadBool(r);
  p.MSStep = r.ReadReal();
  p.MSUseO = LegReadBool(r);
  p.MSBeg = r.ReadReal();
  p.MSEnd = r.ReadReal();
  p.MSTeil = r.ReadByte();
  ReadLogFont(r, p.TXFont);
  p.TXFontC = r.ReadU32();
  p.TXKomma = r.ReadByte();
  p.MSFact = r.ReadReal();
  // Code that uses MSFact can count on a value above zero: a stored 0 and a stored -2 both become
  // 1.
  if (p.MSFact <= 0) p.MSFact = 1;
  LegSkip(r, 10);
}

void ReadEDinColDP(TSReader& r, TSLPG_EDinColDP& p) {
  InitScaleParams(p.DlgScaleP, p.DlgExtScaleP);
  p.ActTabDesc = r.ReadDescriptor();
  p.ActTabAuto = LegReadBool(r);
  p.ActQBEDesc = r.ReadDescriptor();
  p.ColDrawType = r.ReadByte();
  p.TrcDrvBS = r.ReadByte();
  p.TrcDrvBSArt = r.ReadByte();
  // In files before 0.9 a value above 2 is not taken over: a stored 3 becomes 0 in a 0.8 file but
  // stays 3 in a 0.9 file.
  if (GraphicMajor(r) == 0 && GraphicMinor(r) < 9 && p.TrcDrvBSArt > 2) p.TrcDrvBSArt = 0;
  p.TrcDrvBSWide = r.ReadI16();
  p.BSColDraw = LegReadBool(r);
  p.TrcDrvTxArt = r.ReadByte();
  p.TrcDrvTxAlign = r.ReadByte();
  p.TXWhat = r.ReadByte();
  p.TXFormel = r.ReadString();
  p.TXReducEqual = LegReadBool(r);
  p.TXTeufe = LegReadBool(r);
  p.TXTeufeNN = LegReadBool(r);
  p.TXGeologie = LegReadBool(r);
  ReadLogFont(r, p.TXFont);
  p.TXFontC = r.ReadU32();
  p.TXFontOpaque = LegReadBool(r);
  ReadBaseLineParam(r, p.LNRand);
  ReadBaseLineParam(r, p.LNGrenze);
  ReadBaseLineParam(r, p.LNAnstrich);
  p.TabUmrType = r.ReadByte();
  ReadRasterFillParam(r, p.TabUmrFill);
  p.KSDraw = LegReadBool(r);
  p.KSColor = r.ReadU32();
  p.BSDrawFilter = LegReadBool(r);
  p.SignLineWide = r.ReadByte();
  p.WhatSignUse = r.ReadByte();
  p.NoDrawCol = LegReadBool(r);
  p.DrawVertLine = LegReadBool(r);
  p.BSTransparent = LegReadBool(r);
  p.DepthRelSubs = LegReadBool(r);
  p.IgnDBBS = LegReadBool(r);
  // The query fields are stored from minor 15 on. For older files they are reset one by one, so
  // the result does not depend on what p held before, and the nine filler bytes follow in either
  // case.
  if (GraphicMinor(r) > 14) {
    p.SignSVQuery = LegReadBool(r);
    p.SVQueryType = r.ReadByte();
    p.SVQueryField = r.ReadString();
    p.SVQueryDef = r.ReadString();
    p.SVQuerySign.SignTab = r.ReadDescriptor();
    p.SVQuerySign.SignNr1 = r.ReadI16();
    p.SVQuerySign.SignNr2 = r.ReadI16();
    p.SVQuerySign.PenCol = r.ReadU32();
    p.SVQuerySign.BackCol = r.ReadU32();
    p.SVQueryFile = r.ReadString();
    p.SVQueryID = r.ReadI16();
  } else {
    p.SignSVQuery = false;
    p.SVQueryType = 0;
    p.SVQueryField.clear();
    p.SVQueryDef.clear();
    p.SVQueryFile.clear();
    InitQuerySign(p.SVQuerySign);
    p.SVQueryID = 0;
  }
  LegSkip(r, 9);
}

void ReadEProbenDP(TSReader& r, TSLPG_EProbenDP& p) {
  InitScaleParams(p.DlgScaleP, p.DlgExtScaleP);
  p.PrbDrawType = r.ReadByte();
  p.TrcDrvPB = r.ReadByte();
  p.TrcDrvPBArt = r.ReadByte();
  p.TrcDrvPBWide = r.ReadI16();
  // A stored width of 0 becomes 20, and further down a text alignment of 0 becomes 3; other values
  // pass unchanged.
  if (p.TrcDrvPBWide == 0) p.TrcDrvPBWide = 20;
  p.TrcDrvPBHigh = r.ReadI16();
  p.PBColDraw = LegReadBool(r);
  p.PBDrawInt = LegReadBool(r);
  p.PBArten = r.ReadString();
  p.TrcDrvTxArt = r.ReadByte();
  p.TrcDrvTxAlign = r.ReadByte();
  if (p.TrcDrvTxAlign == 0) p.TrcDrvTxAlign = 3;
  p.TXText = LegReadBool(r);
  p.TXFormel = r.ReadString();
  p.TXTeufeNN = LegReadBool(r);
  p.TXAnstrich = LegReadBool(r);
  ReadLogFont(r, p.TXFont);
  p.TXFontC = r.ReadU32();
  ReadBaseLineParam(r, p.LNGrenze);
  ReadBaseLineParam(r, p.LNAnstrich);
  ReadBaseLineParam(r, p.LNRand);
  p.PBCorrBreite = LegReadBool(r);
  p.PBIgnoreLapp = LegReadBool(r);
  p.PBArtenAsExcl = LegReadBool(r);
  LegSkip(r, 13);
}

void ReadESondiDP(TSReader& r, TSLPG_ESondiDP& p) {
  InitScaleParams(p.DlgScaleP, p.DlgExtScaleP);
  p.SondiName = r.ReadString();
  p.ActTabAuto = LegReadBool(r);
  p.SOVerStep = r.ReadReal();
  p.SOVerTeil = r.ReadByte();
  p.SOVerText = LegReadBool(r);
  p.SOVerNN = LegReadBool(r);
  p.SOVerKomma = r.ReadByte();
  ReadBaseLineParam(r, p.SOVerMainLine);
  ReadBaseLineParam(r, p.SOVerHelpLine);
  p.SOHorStep = r.ReadReal();
  p.SOHorTeil = r.ReadByte();
  p.SOHorLogScale = LegReadBool(r);
  p.SOHorSpiegel = LegReadBool(r);
  p.SOHorUser = LegReadBool(r);
  p.SOHorUserVon = r.ReadReal();
  p.SOHorUserBis = r.ReadReal();
  p.SOHorAbstand = r.ReadI16();
  p.SOHorText = LegReadBool(r);
  p.SOHorKomma = r.ReadByte();
  ReadBaseLineParam(r, p.SOHorMainLine);
  ReadBaseLineParam(r, p.SOHorHelpLine);
  p.SOGittVorder = LegReadBool(r);
  ReadLogFont(r, p.SOGittFont);
  p.SOGittFontC = r.ReadU32();
  p.SOHeaderDraw = LegReadBool(r);
  ReadLogFont(r, p.SOWertFont);
  p.SOWertFontC = r.ReadU32();
  p.SOWertWHor = LegReadBool(r);
  p.SOWertOverX = LegReadBool(r);
  p.SOWertCenter = LegReadBool(r);
  p.SOWertDNull = LegReadBool(r);
  p.SOWertINull = LegReadBool(r);
  ReadBaseLineParam(r, p.SOWertLine);
  p.SOTypVerb = r.ReadByte();
  p.SOPointWideX = r.ReadI16();
  if (p.SOPointWideX <= 0) p.SOPointWideX = 10;
  (void)r.ReadU32();  // the caption font colour is always the grid font colour
  p.SOPointWideY = r.ReadI16();
  ReadRasterFillParam(r, p.SOFill);
  p.SOLineToNull = LegReadBool(r);
  p.SOGittEndLen = LegReadBool(r);
  // These fields are stored from minor 11 on and the selections further down only from minor 14.
  // The two flags between them are in all versions, so the two version checks cannot be merged: a
  // file of minor 12 has the fill, symbol and caption font but no selections.
  if (GraphicMinor(r) > 10) {
    ReadRasterFillParam(r, p.GittFill);
    ReadSymbolParam(r, p.SymbParam);
    ReadLogFont(r, p.SOCaptFont);
    p.PBArten = r.ReadString();
    p.SecSondiName = r.ReadString();
    p.SecPBArten = r.ReadString();
    p.SODiffKomma = r.ReadByte();
  } else {
    InitRasterFillParam(p.GittFill);
    // Overrides the pen index 1 that InitRasterFillParam has just set, so the order of the two
    // lines matters.
    p.GittFill.PenInd = 0;
    InitSymbolParam(p.SymbParam);
    // Older files have no caption font and take the one of the grid, which therefore has to be
    // read before this point.
    p.SOCaptFont = p.SOGittFont;
    p.PBArten.clear();
    p.SecSondiName.clear();
    p.SecPBArten.clear();
    p.SODiffKomma = 0;
  }
  // Holds for both branches, and needs SOGittFontC to have been read above.
  p.SOCaptFontC = p.SOGittFontC;
  p.PBArtenAsExcl = LegReadBool(r);
  p.SecPBArtenAsExcl = LegReadBool(r);
  if (GraphicMinor(r) > 13) {
    p.MessSelections = r.Get();
    p.SecMessSelections = r.Get();
  } else {
    p.MessSelections.reset();
    p.SecMessSelections.reset();
  }
  // Runs after both branches, since a stored list can be empty as well as absent; later code then
  // finds an entry in either list without checking the file version.
  EnsureOneSelection(p.MessSelections);
  EnsureOneSelection(p.SecMessSelections);
  LegSkip(r, 13);
}

void ReadEAusbauDP(TSReader& r, TSLPG_EAusbauDP& p) {
  InitScaleParams(p.DlgScaleP, p.DlgExtScaleP);
  p.ASBHorScale = r.ReadU16();
  p.ASBHorScaleKorr = r.ReadByte();
  p.ASBHorAutoScale = LegReadBool(r);
  p.TrcDrvASB = r.ReadByte();
  p.TrcDrvASArt = r.ReadByte();
  p.ASBColDraw = LegReadBool(r);
  p.ASBDrawWand = LegReadBool(r);
  p.ASBWandColor = r.ReadU32();
  p.ASBLineWide = r.ReadI16();
  p.TrcDrvTxArt = r.ReadByte();
  p.TXTeufe = LegReadBool(r);
  p.TXTeufeNN = LegReadBool(r);
  (void)r.ReadByte();
  p.TXTransOpt = r.Get();
  ReadLogFont(r, p.TXFont);
  p.TXFontC = r.ReadU32();
  p.ASBHorConst = r.ReadByte();
  p.SignLineWide = r.ReadByte();
  // The distances are stored from minor 8 on. Older files get automatic distances with all values
  // at 0, and no byte is consumed for them.
  if (GraphicMinor(r) > 7) {
    p.ASBAutoDist = LegReadBool(r);
    for (auto& d : p.ASBDistanzen) d = r.ReadI16();
  } else {
    p.ASBAutoDist = true;
    p.ASBDistanzen.fill(0);
  }
  p.HideBohrl = LegReadBool(r);
  p.HideSEinb = LegReadBool(r);
  for (auto& h : p.HideRT) h = LegReadBool(r);
  LegSkip(r, 3);
}

void ReadEGrundwDP(TSReader& r, TSLPG_EGrundwDP& p) {
  p.ActTabDesc = r.ReadDescriptor();
  p.ActTabAuto = LegReadBool(r);
  p.GWTrc = r.ReadByte();
  ReadLogFont(r, p.TXFont);
  p.TXFontC = r.ReadU32();
  p.GWTiefe = LegReadBool(r);
  p.GWNN = LegReadBool(r);
  p.GWText = LegReadBool(r);
  p.TXKomma = r.ReadByte();
  p.GWAnstriche = LegReadBool(r);
  p.GWASColor = r.ReadU32();
  p.GWDRColor = r.ReadU32();
  p.GWCorrBreite = LegReadBool(r);
  p.TXFontOpaque = LegReadBool(r);
  p.GWText2 = LegReadBool(r);
  LegSkip(r, 13);
}

void ReadESonderDP(TSReader& r, TSLPG_ESonderDP& p) {
  p.ActTabDesc = r.ReadDescriptor();
  p.ActTabAuto = LegReadBool(r);
  p.SpezCode = r.ReadI16();
  p.DrawColor = r.ReadU32();
  p.DrawText = LegReadBool(r);
  ReadLogFont(r, p.TXFont);
  p.TXFontC = r.ReadU32();
  LegSkip(r, 15);
}

// Supplies the block for section scenes whose list is too old to store it. InitLogFont comes
// before the weight, because it rebuilds the whole font and would put 400 back in place of 200.
void InitESonderDP(TSLPG_ESonderDP& p) {
  p = TSLPG_ESonderDP{};
  InitLogFont(p.TXFont);
  p.TXFont.lfWeight = 200;
}

void ReadLTableParam(TSReader& r, TSLPG_LTableParam& p) {
  p.ActTabDesc = r.ReadDescriptor();
  p.ActTabAuto = LegReadBool(r);
  p.TopMargin = r.ReadI16();
  if (GraphicMinor(r) > 12) {
    p.BottomMargin = r.ReadI16();
    p.LeftMargin = r.ReadI16();
    p.RightMargin = r.ReadI16();
  } else {
    // Up to minor 12 one margin was stored for all four sides: a top margin of 10 gives 10 at the
    // bottom, left and right too.
    p.BottomMargin = p.LeftMargin = p.RightMargin = p.TopMargin;
  }
  ReadBaseLineParam(r, p.LNRand);
  ReadBaseLineParam(r, p.LNHorLines);
  ReadBaseLineParam(r, p.LNVerLines);
  p.ColDefs = r.Get();
  // Asks for the same minor as the margins above, but in a second check, because the line blocks
  // and column definitions of all versions stand between the two groups of fields. The selections
  // below came one minor later, with 14.
  if (GraphicMinor(r) > 12) {
    p.PBArten = r.ReadString();
    p.ReportDefs = r.Get();
  } else {
    p.PBArten.clear();
    p.ReportDefs.reset();
  }
  p.PBArtenAsExcl = LegReadBool(r);
  p.CheckEmptyLines = LegReadBool(r);
  p.CheckColBeg = r.ReadByte();
  if (GraphicMinor(r) > 13)
    p.MessSelections = r.Get();
  else
    p.MessSelections.reset();
  EnsureOneSelection(p.MessSelections);
  LegSkip(r, 13);
}

void ReadVarPictParam(TSReader& r, TSLPG_VarPictParam& p) {
  p.TheVar = r.ReadString();
  p.TrcNumb = r.ReadByte();
  p.TXWhat = r.ReadByte();
  p.ImageSource = r.ReadByte();
  p.ImageLayer = r.ReadByte();
  p.PrintIcon = LegReadBool(r);
  LegSkip(r, 1);
}

void ReadGRFChartParam(TSReader& r, TSLPG_GRFChartParam& p) {
  p.GRFChart = r.Get();
  LegSkip(r, 4);
  p.GRFChartType = 1;  // grf_SSLChart: not in the stream
}

// Drops only the owned records; margins, lines and texts keep their values. Resetting an empty
// pointer has no effect, so a second call does no harm.
void FreeLTableParam(TSLPG_LTableParam& p) {
  p.ColDefs.reset();
  p.ReportDefs.reset();
  p.MessSelections.reset();
}

void FreeESondiDP(TSLPG_ESondiDP& p) {
  p.MessSelections.reset();
  p.SecMessSelections.reset();
}

void FreeEAusbauDP(TSLPG_EAusbauDP& p) { p.TXTransOpt.reset(); }

void FreeGRFChartParam(TSLPG_GRFChartParam& p) { p.GRFChart.reset(); }

void TSLPG_LTableCol::Load(TSReader& r) {
  TextMakro = r.ReadString();
  (void)r.ReadByte();
  TrcNumb = r.ReadByte();
  ReadLogFont(r, TXFont);
  TXFontC = r.ReadU32();
  HorAlign = r.ReadByte();
  VerAlign = r.ReadByte();
  ColWide = r.ReadI16();
  IgnDBBS = LegReadBool(r);
  RemoveDups = LegReadBool(r);
  ReplBS = LegReadBool(r);
  LegSkip(r, 5);
}

void TWBO_DSTransOpt::Load(TSReader& r) {
  TabType = r.ReadByte();
  UseText = LegReadBool(r);
  TransKey = r.ReadString();
  TxAlign = r.ReadByte();
}

// ----------------------------------------------------------------------------- elements

void TSLO_EBasis::Load(TSReader& r) {
  // The common head that derived elements read before their own fields. Position and group
  // rectangle follow the graphic version, while the angle stays at 16 bits, so the version of the
  // enclosing document has to be in force by now.
  Ident = r.ReadByte();
  XPos = LegReadCoord(r);
  YPos = LegReadCoord(r);
  RXPos = r.ReadReal();
  RYPos = r.ReadReal();
  ObjAngle = r.ReadI16();
  GroupRect = LegReadRect(r);
  Selecte = LegReadBool(r);
  Style = r.ReadU16();
  Layer = r.ReadByte();
  LegSkip(r, 4);
}

// The minimum sizes are normally 16 bits wide in all versions, even where the sizes above them
// grew to 32; coordMinimum is for records that store them in coordinate width. Up to minor 9 both
// settings read the same bytes, and from minor 10 on they differ by four, two for each value.
void TSLO_EBaseRectangle::LoadRect(TSReader& r, bool coordMinimum) {
  TSLO_EBasis::Load(r);
  XWide = LegReadCoord(r);
  YWide = LegReadCoord(r);
  RXWide = r.ReadReal();
  RYWide = r.ReadReal();
  MinXWide = coordMinimum ? LegReadCoord(r) : int32_t(r.ReadI16());
  MinYWide = coordMinimum ? LegReadCoord(r) : int32_t(r.ReadI16());
}

void TSLO_EBaseRectangle::Load(TSReader& r) { LoadRect(r, false); }

void TSLO_EGroup::Load(TSReader& r) {
  TSLO_EBaseRectangle::Load(r);
  WantSel = LegReadBool(r);
  OriMinXWide = LegReadCoord(r);
  OriMinYWide = LegReadCoord(r);
  TheObjects = r.Get();
}

void TSLO_PGElement::Load(TSReader& r) {
  TSLO_EBaseRectangle::Load(r);
  FirstPSet = LegReadBool(r);
  InnRect = LegReadRect(r);
  GOKBeg = LegReadCoord(r);
}

void TSLO_ERectangle::Load(TSReader& r) {
  TSLO_EBaseRectangle::Load(r);
  ReadBaseFillParam(r, DrawParam);
}
void TSLO_EEllipse::Load(TSReader& r) {
  TSLO_EBaseEllipse::Load(r);
  ReadBaseFillParam(r, DrawParam);
}
// A circle is built on the basic head and not on the rectangle: it stores a radius in place of two
// sizes, and its minimum radius has the full coordinate width.
void TSLO_ECircle::Load(TSReader& r) {
  TSLO_EBasis::Load(r);
  Radius = LegReadCoord(r);
  RRadius = r.ReadReal();
  MinRadius = LegReadCoord(r);
  ReadBaseFillParam(r, DrawParam);
}
void TSLO_ELine::Load(TSReader& r) {
  TSLO_EBaseRectangle::Load(r);
  ReadBaseLineParam(r, DrawParam);
  // Stored from minor 14 on. In older files AttrDS keeps the state it was created with and nothing
  // is read; the same holds for the polyline below.
  if (GraphicMinor(r) > 13) AttrDS = r.Get();
}
void TSLO_EPolyPoint::Load(TSReader& r) {
  X = LegReadCoord(r);
  Y = LegReadCoord(r);
  RX = r.ReadReal();
  RY = r.ReadReal();
}
void TSLO_EPolyline::Load(TSReader& r) {
  TSLO_EBaseRectangle::Load(r);
  ReadBaseFillParam(r, DrawParam);
  PP = r.Get();
  if (GraphicMinor(r) > 13) AttrDS = r.Get();
}
void TSLO_EText::Load(TSReader& r) {
  TSLO_EBaseRectangle::Load(r);
  ReadTextParam(r, TextParam);
}
void TSLO_EPicture::Load(TSReader& r) {
  TSLO_EBaseRectangle::Load(r);
  ReadPictParam(r, PictParam);
}
void TSLO_ESymbol::Load(TSReader& r) {
  TSLO_EBaseEllipse::Load(r);
  ReadSymbolParam(r, DrawParam);
}
void TSLO_EVarPict::Load(TSReader& r) {
  TSLO_EPicture::Load(r);
  ReadVarPictParam(r, VarPictParam);
}
void TSLO_ESSL::Load(TSReader& r) {
  TSLO_EPicture::Load(r);
  ReadGRFChartParam(r, GRFChartParam);
}
void TSLO_EDinCol::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadEDinColDP(r, DrawParam);
}
void TSLO_EAusbau::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadEAusbauDP(r, DrawParam);
}
void TSLO_EProben::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadEProbenDP(r, DrawParam);
}
void TSLO_EMSkala::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadEMSkalaDP(r, DrawParam);
}
void TSLO_EGrundW::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadEGrundwDP(r, DrawParam);
}
void TSLO_ESondi::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadESondiDP(r, DrawParam);
}
void TSLO_ESonder::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadESonderDP(r, DrawParam);
}
void TSLO_ELTable::Load(TSReader& r) {
  TSLO_PGElement::Load(r);
  ReadLTableParam(r, DrawParam);
}

void FreeProfilDP(TSLO_Profil& p) {
  p.ThePrjID = TPJO_PrjID();
  p.FrameDefs.reset();
}

void TSLO_Profil::Load(TSReader& r) {
  TSLO_EGroup::Load(r);
  // Taken once, after the group with its children has loaded. Pictures among the children have put
  // the enclosing version back by then, so this is the version of the document itself. A file of
  // minor 11, for example, has ScaleVon, VertAlign and the two break fields, but neither ActINVID
  // nor FrameDefs.
  const uint8_t minor = GraphicMinor(r);
  JoinTyp = r.ReadByte();
  ThePrjID.Load(r);
  ActLocID = r.ReadI16();
  if (minor > 12) ActINVID = r.ReadString16();
  ReadScaleP(r, ScaleP);
  if (minor > 9) {
    ScaleVon = r.ReadString();
    VertAlign = LegReadBool(r);
  }
  if (minor > 10) {
    UserBreak = LegReadBool(r);
    UserBreakD = r.ReadReal();
  }
  if (minor > 12) FrameDefs = r.Get();
  TheSV = r.Get();
}

// ----------------------------------------------------------------------------- documents and scenes

int64_t TLegRealKeyColl::KeyOf(const TSObject* item) const {
  // The bits of a double, turned so that integer order is the order of the
  // values (negative values have their magnitude bits inverted).
  const double v = RealKeyOf(item);
  // For 1.0 the sign bit is clear and the bits are used as they are. For -1.0 and -2.0 the
  // inversion gives 0xC00FFFFFFFFFFFFF and 0xBFFFFFFFFFFFFFFF, so -2.0 sorts below -1.0, as it
  // should. Negative zero becomes -1 and thus has a key of its own just below that of 0.0.
  int64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits < 0 ? bits ^ INT64_MAX : bits;
}
// A null item or one of another class counts as 0 and sorts together with a unit of factor 0. The
// two collections below do the same with the X coordinate.
double TSLO_Units::RealKeyOf(const TSObject* item) const {
  const auto* u = dynamic_cast<const TSLO_Unit*>(item);
  return u ? u->Faktor : 0;
}
double TSLO_SchnittBrg::RealKeyOf(const TSObject* item) const {
  const auto* b = dynamic_cast<const TSLO_PSBrg*>(item);
  return b ? double(b->XCoord) : 0;
}
double TSLO_LPBrgL::RealKeyOf(const TSObject* item) const {
  const auto* b = dynamic_cast<const TSLO_LPBrg*>(item);
  return b ? double(b->XCoord) : 0;
}

void TSLO_Layer::Load(TSReader& r) {
  Number = r.ReadByte();
  Name = r.ReadString();
  Options = r.ReadI32();
  ObjCount = r.ReadU16();
}

void TSLO_Unit::Load(TSReader& r) {
  Faktor = r.ReadReal();
  ProjectionUnitName = r.ReadString();
}

// Paper position and page size follow the graphic version, but the world values do not. From minor
// 10 on the fixed part is therefore eight bytes longer, two for each of the four coordinates.
void TSLO_PrjSystem::Load(TSReader& r) {
  PapX = LegReadCoord(r);
  PapY = LegReadCoord(r);
  WldX = r.ReadExtended();
  WldY = r.ReadExtended();
  WldXS = r.ReadExtended();
  WldYS = r.ReadExtended();
  ToRight = LegReadBool(r);
  ToDown = LegReadBool(r);
  IsOn = LegReadBool(r);
  PageFormat = r.ReadByte();
  PageOrient = r.ReadByte();
  PageFX = LegReadCoord(r);
  PageFY = LegReadCoord(r);
  DefFaktor = r.ReadReal();
  DefUnit = r.ReadString();
  PosUnits = r.Get();
  SizeUnits = r.Get();
}

void TSLO_PSBrg::Load(TSReader& r) {
  PrjID = r.ReadString6();
  LocID = r.ReadI16();
  XCoord = r.ReadExtended();
  YCoord = r.ReadExtended();
  XCoordKorr = r.ReadExtended();
  YCoordKorr = r.ReadExtended();
  VIXCoord = r.ReadReal();
  VIYCoord = r.ReadReal();
  Abschnitt = r.ReadI16();
  ShortName = r.ReadString();
  LongName = r.ReadString();
  ZBeg = r.ReadReal();
  ZEnd = r.ReadReal();
  PosArt = r.ReadByte();
  // Read as one raw block, so the size of the array is part of the stored layout and cannot be
  // changed on its own.
  r.Read(ScUse.data(), ScUse.size());
}

void TSLO_SLinePoint::Load(TSReader& r) {
  RX = r.ReadExtended();
  RY = r.ReadExtended();
  PrjID = r.ReadString6();
  LocID = r.ReadI16();
}

void TSLO_SScene::Load(TSReader& r) {
  ScName = r.ReadString();
  ScType = r.ReadByte();
  UsrWide = r.ReadI16();
  OffX = r.ReadI16();
  OffY = r.ReadI16();
  ReadEDinColDP(r, DinColP);
  ReadEAusbauDP(r, AusbauP);
  ReadESondiDP(r, SondiP);
  ReadEProbenDP(r, ProbenP);
  ReadEGrundwDP(r, GrundwP);
  ReadEMSkalaDP(r, MSkalaP);
  ReadTextParam(r, VTextP);
  LegSkip(r, 16);
  // This check asks for the version of the section scene list, while the blocks above ask for the
  // graphic version. The list has read its identity before its scenes, so the entry is set by now.
  // Up to minor 4 the block is not stored and gets its defaults.
  if (r.Context().LoadedVersion(kSectionSceneEntry).VLo > 4)
    ReadESonderDP(r, SonderP);
  else
    InitESonderDP(SonderP);
}

namespace {
// Reads a scene list: its identity, then, when the list is read from a file
// of its own, the rest of it by the list's own version.
template <class Body>
void LoadSceneList(TSReader& r, int entry, TSTMVersion& version, Body&& body) {
  version = ReadLegacyIdentity(r, entry);
  // Inside a document the scenes were written in the document's version, which is already in
  // force. A list in a file of its own has no document around it, so its own version serves as the
  // graphic version while the body runs: with a list of version 0.12, ReadESondiDP sees minor 12
  // and reads the caption font but no selections.
  if (r.Context().SceneFile) {
    TLegGraphicVersionScope scope(r, version.VHi, version.VLo);
    body();
  } else {
    body();
  }
}
}  // namespace

void TSLO_SScenen::Load(TSReader& r) {
  LoadSceneList(r, kSectionSceneEntry, Version, [&] {
    ReadScaleP(r, SaveScaleP);
    SceneList = r.Get();
  });
}

void TSLO_Schnitt::Load(TSReader& r) {
  BrgList = r.Get();
  PrjList = r.Get();
  SchnittL = r.Get();
  Scenen = r.Get();
  Meridian = r.ReadExtended();
  ReadScaleP(r, ScaleP);
  HorScale = r.ReadReal();
  PosX = LegReadCoord(r);
  PosY = LegReadCoord(r);
  KonfPage = LegReadBool(r);
  KonfPrj = LegReadBool(r);
  KonfLay = LegReadBool(r);
  // The closing fields are tied to major version 0: the cut values and Sueden from 0.9 on,
  // CalcNNVar from 0.11 on. Loading Scenen above does not disturb the check, since the identity of
  // a scene list goes to an entry of its own.
  if (GraphicMajor(r) == 0) {
    if (GraphicMinor(r) > 8) {
      CutNN = LegReadBool(r);
      CutNNValue = r.ReadReal();
      Sueden = LegReadBool(r);
    }
    if (GraphicMinor(r) > 10) CalcNNVar = r.ReadString();
  }
}

void TSLO_LPBrg::Load(TSReader& r) {
  PrjID = r.ReadString6();
  LocID = r.ReadI16();
  XCoord = r.ReadExtended();
  YCoord = r.ReadExtended();
  XCoordKorr = r.ReadExtended();
  YCoordKorr = r.ReadExtended();
  ShortName = r.ReadString();
  LongName = r.ReadString();
}

// Uses the same parameter readers as TSLO_SScene but in another order: the text block stands
// before the column blocks here and after the scale block there. A site plan scene has no SonderP,
// so it needs no check of the list version.
void TSLO_PScene::Load(TSReader& r) {
  ScName = r.ReadString();
  ScType = r.ReadByte();
  UsrWide = r.ReadI16();
  OffX = r.ReadI16();
  OffY = r.ReadI16();
  ReadBaseLineParam(r, LPRahmP.RahmLineP);
  for (auto& b : LPRahmP.RahmDraw) b = LegReadBool(r);
  ReadBaseLineParam(r, LPRahmP.GittLineP);
  for (auto& b : LPRahmP.GittDraw) b = LegReadBool(r);
  LPRahmP.GittStep = r.ReadReal();
  ReadLogFont(r, LPRahmP.TextFontP);
  LPRahmP.TextFontC = r.ReadU32();
  for (auto& b : LPRahmP.TextDraw) b = LegReadBool(r);
  LPRahmP.TextKomma = r.ReadByte();
  ReadSymbolParam(r, LPSymP.SymbolP);
  LPSymP.SymType = r.ReadByte();
  LPSymP.SymFld = r.ReadString();
  LPSymP.ColType = r.ReadByte();
  LPSymP.ColFld = r.ReadString();
  LPSymP.WidType = r.ReadByte();
  LPSymP.WidFld = r.ReadString();
  LPSymP.SWide = r.ReadI16();
  LPSymP.PenType = r.ReadByte();
  ReadBaseLineParam(r, AnstrichP);
  ReadTextParam(r, VTextP);
  ReadEDinColDP(r, DinColP);
  ReadEAusbauDP(r, AusbauP);
  ReadESondiDP(r, SondiP);
  ReadEProbenDP(r, ProbenP);
  ReadEGrundwDP(r, GrundwP);
  ReadEMSkalaDP(r, MSkalaP);
  LegSkip(r, 16);
}

void TSLO_PScenen::Load(TSReader& r) {
  LoadSceneList(r, kSitePlanSceneEntry, Version, [&] {
    ReadScaleP(r, SaveScaleP);
    SceneList = r.Get();
  });
}

void TSLO_Plan::Load(TSReader& r) {
  BrgList = r.Get();
  PrjList = r.Get();
  Scenen = r.Get();
  Meridian = r.ReadExtended();
  ReadScaleP(r, ScaleP);
  RoundEcken = LegReadBool(r);
  StepWide = r.ReadReal();
  MapScale = r.ReadReal();
  PosX = LegReadCoord(r);
  PosY = LegReadCoord(r);
  KonfPage = LegReadBool(r);
  KonfPrj = LegReadBool(r);
  DPBZAnWide = r.ReadI16();
  DPBZIgnLimit = LegReadBool(r);
  DPBZOver = LegReadBool(r);
  DPBZCenter = LegReadBool(r);
  // Stored only from 0.9 on within major version 0; otherwise Sueden keeps its initial value.
  if (GraphicMajor(r) == 0 && GraphicMinor(r) > 8) Sueden = LegReadBool(r);
}

void TSL_Coll::Load(TSReader& r) {
  // The identity becomes the graphic version for this document; a document
  // embedded as a picture has the enclosing version put back by its reader.
  Version = ReadLegacyIdentity(r, kGraphicEntry);
  Precision = r.ReadByte();
  LListID = r.ReadI16();
  LayoutType = r.ReadByte();
  LegSkip(r, 17);
  const uint32_t n = ReadRecordCount(r);
  Items.reserve(n);
  // Whatever Get returns is stored, even a null, so Items has exactly as many entries as the
  // stored count and keeps the stored order.
  for (uint32_t i = 0; i < n; ++i) Items.push_back(r.Get());
  LongName = r.ReadString();
  ActLayer = r.ReadByte();
  GraphLayer = r.Get();
  PrjSystem = r.Get();
  // The parts below were added over time, and the document's own identity tells which are there.
  // Older files get default objects for section and plan, so a file of version 0.3 has a stored
  // SchnittParams and a default PlanParams. AttributeDef is not replaced in this way and stays
  // unset before minor 14.
  if (Version.VLo > 1)
    SchnittParams = r.Get();
  else
    SchnittParams = std::make_unique<TSLO_Schnitt>();
  if (Version.VLo > 3)
    PlanParams = r.Get();
  else
    PlanParams = std::make_unique<TSLO_Plan>();
  if (Version.VLo > 13) AttributeDef = r.Get();
}

// Used for groups and also for reports: both registered names create this class, so only the
// collection an object stands in tells the two apart.
void TSL_LayoutGroup::Load(TSReader& r) {
  GroupName = r.ReadString();
  LayoutIDs = r.Get();
}

void TSL_LayoutImage::Load(TSReader& r) {
  ImageName = r.ReadString();
  ReadPictParam(r, Image);
}

void TSL_LayoutList::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegLayList);
  (void)r.ReadByte();  // CodeWord1
  LayoutList = r.Get();
  (void)r.ReadByte();  // CodeWord2
  // The version of the list itself decides here. Before minor 13 only the layouts are stored, and
  // the other three collections are created empty, so code that walks them needs no version check.
  if (Version.VLo > 12) {
    LayoutGroups = r.Get();
    LayoutReports = r.Get();
    LayoutImages = r.Get();
  } else {
    LayoutGroups = std::make_unique<TColl>();
    LayoutReports = std::make_unique<TColl>();
    LayoutImages = std::make_unique<TColl>();
  }
}

// ----------------------------------------------------------------------------- registration

namespace {
// Factory for the registration below: makes an object with its default values and hands it over as
// a TSObject owned by the caller. It needs a T that can be created without arguments.
template <class T>
std::unique_ptr<TSObject> Make() {
  return std::make_unique<T>();
}
std::unique_ptr<TSObject> MakeColl() { return std::make_unique<TColl>(); }
}  // namespace

// Each line ties a stored class name and number to a factory. Both belong to the format of
// existing files, so the class behind an entry may change but not the name or the number.
void SL3_SClasses::RegisterSymbolStreamClasses() {
  RegisterStreamClass(u"TSymBase", 1600, &Make<TSymBase>);
  RegisterStreamClass(u"TSymCiRect", 1601, &Make<TSymCiRect>);
  RegisterStreamClass(u"TSymArc", 1602, &Make<TSymArc>);
  RegisterStreamClass(u"TSymPoly", 1603, &Make<TSymPoly>);
  RegisterStreamClass(u"TSymDraw", 1604, &Make<TSymDraw>);
  RegisterStreamClass(u"TAllSym", 1605, &Make<TAllSym>);
  RegisterStreamClass(u"TSgnDraw", 1606, &Make<TSgnDraw>);
  RegisterStreamClass(u"TAllSgn", 1607, &Make<TAllSgn>);
}

void SL3_SClasses::RegisterGraphicStreamClasses() {
  RegisterStreamClass(u"TSBitmap", 1559, &Make<TSBitmap>);
  RegisterStreamClass(u"TPALO_UsrFillEntry", 1608, &Make<TPALO_UsrFillEntry>);
  RegisterStreamClass(u"TPALO_UsrFillPal", 1609, &Make<TPALO_UsrPal>);
  RegisterStreamClass(u"TPALO_UsrLineEntry", 1610, &Make<TPALO_UsrLineEntry>);
  RegisterStreamClass(u"TPALO_UsrLinePal", 1611, &Make<TPALO_UsrPal>);
  RegisterStreamClass(u"TPALO_UsrFontEntry", 1612, &Make<TPALO_UsrFontEntry>);
  RegisterStreamClass(u"TPALO_UsrFontPal", 1613, &Make<TPALO_UsrPal>);
  RegisterStreamClass(u"TPALO_UsrSymbEntry", 1614, &Make<TPALO_UsrSymbEntry>);
  RegisterStreamClass(u"TPALO_UsrSymbPal", 1615, &Make<TPALO_UsrPal>);
  RegisterStreamClass(u"TPALO_UserPals", 1616, &Make<TPALO_UserPals>);
  RegisterStreamClass(u"TInt16Obj", 71, &Make<TInt16Obj>);
  RegisterStreamClass(u"TWBO_DSTransOpt", 2052, &Make<TWBO_DSTransOpt>);
  // Layout documents and lists.
  RegisterStreamClass(u"TSL_Coll", 3000, &Make<TSL_Coll>);
  RegisterStreamClass(u"TSLO_Layer", 3001, &Make<TSLO_Layer>);
  RegisterStreamClass(u"TSLO_Layers", 3002, &Make<TSLO_Layers>);
  RegisterStreamClass(u"TSLO_PrjSystem", 3003, &Make<TSLO_PrjSystem>);
  RegisterStreamClass(u"TSLO_Unit", 3004, &Make<TSLO_Unit>);
  RegisterStreamClass(u"TSLO_Units", 3005, &Make<TSLO_Units>);
  RegisterStreamClass(u"TSL_LayoutList", 3006, &Make<TSL_LayoutList>);
  RegisterStreamClass(u"TSL_LayoutGroup", 3007, &Make<TSL_LayoutGroup>);
  RegisterStreamClass(u"TSL_LayoutReport", 3008, &Make<TSL_LayoutGroup>);
  RegisterStreamClass(u"TSL_LayoutImage", 3009, &Make<TSL_LayoutImage>);
  // Elements.
  RegisterStreamClass(u"TSLO_EBasis", 3010, &Make<TSLO_EBasis>);
  RegisterStreamClass(u"TSLO_EBaseRectangle", 3011, &Make<TSLO_EBaseRectangle>);
  RegisterStreamClass(u"TSLO_ERectangle", 3012, &Make<TSLO_ERectangle>);
  RegisterStreamClass(u"TSLO_EEllipse", 3013, &Make<TSLO_EEllipse>);
  RegisterStreamClass(u"TSLO_ECircle", 3014, &Make<TSLO_ECircle>);
  RegisterStreamClass(u"TSLO_ELine", 3015, &Make<TSLO_ELine>);
  RegisterStreamClass(u"TSLO_EPolyPoint", 3016, &Make<TSLO_EPolyPoint>);
  RegisterStreamClass(u"TSLO_EPolyline", 3017, &Make<TSLO_EPolyline>);
  RegisterStreamClass(u"TSLO_EText", 3018, &Make<TSLO_EText>);
  RegisterStreamClass(u"TSLO_EPicture", 3019, &Make<TSLO_EPicture>);
  RegisterStreamClass(u"TSLO_ESymbol", 3020, &Make<TSLO_ESymbol>);
  // A plain collection is enough here, and LegCollItems reaches the elements because the object is
  // a TColl.
  RegisterStreamClass(u"TSLO_GroupElements", 3030, &MakeColl);
  RegisterStreamClass(u"TSLO_EGroup", 3031, &Make<TSLO_EGroup>);
  // These groups store no fields beyond those of TSLO_EGroup and therefore share its class; the
  // C++ type of the loaded object does not tell them apart. TSLO_Profil is registered separately
  // because it reads fields of its own after the group part.
  static const struct {
    const char16_t* Name;
    uint16_t Id;
  } kGroups[] = {{u"TSLO_Rectangle", 3032}, {u"TSLO_Ellipse", 3033}, {u"TSLO_Circle", 3034},
                 {u"TSLO_Line", 3035},      {u"TSLO_PolyLine", 3036}, {u"TSLO_Text", 3037},
                 {u"TSLO_Picture", 3038},   {u"TSLO_Symbol", 3039},   {u"TSLO_DinCol", 3052},
                 {u"TSLO_Ausbau", 3055},    {u"TSLO_Proben", 3057},   {u"TSLO_SCText", 3059},
                 {u"TSLO_MSkala", 3061},    {u"TSLO_Grundw", 3063},   {u"TSLO_Sondi", 3065},
                 {u"TSLO_Sonder", 3067},    {u"TSLO_VarPict", 3069},  {u"TSLO_SSL", 3071},
                 {u"TSLO_LTable", 3074}};
  for (const auto& g : kGroups) RegisterStreamClass(g.Name, g.Id, &Make<TSLO_EGroup>);
  RegisterStreamClass(u"TSLO_PGElement", 3050, &Make<TSLO_PGElement>);
  RegisterStreamClass(u"TSLO_EDinCol", 3051, &Make<TSLO_EDinCol>);
  RegisterStreamClass(u"TSLO_Profil", 3053, &Make<TSLO_Profil>);
  RegisterStreamClass(u"TSLO_EAusbau", 3054, &Make<TSLO_EAusbau>);
  RegisterStreamClass(u"TSLO_EProben", 3056, &Make<TSLO_EProben>);
  // Has the same stored layout as TSLO_EText and is loaded as one, so the two cannot be told apart
  // by type afterwards.
  RegisterStreamClass(u"TSLO_ESCText", 3058, &Make<TSLO_EText>);
  RegisterStreamClass(u"TSLO_EMSkala", 3060, &Make<TSLO_EMSkala>);
  RegisterStreamClass(u"TSLO_EGrundW", 3062, &Make<TSLO_EGrundW>);
  RegisterStreamClass(u"TSLO_ESondi", 3064, &Make<TSLO_ESondi>);
  RegisterStreamClass(u"TSLO_ESonder", 3066, &Make<TSLO_ESonder>);
  RegisterStreamClass(u"TSLO_EVarPict", 3068, &Make<TSLO_EVarPict>);
  RegisterStreamClass(u"TSLO_ESSL", 3070, &Make<TSLO_ESSL>);
  RegisterStreamClass(u"TSLPG_LTableCol", 3072, &Make<TSLPG_LTableCol>);
  RegisterStreamClass(u"TSLO_ELTable", 3073, &Make<TSLO_ELTable>);
  // Sections and site plans.
  RegisterStreamClass(u"TSLO_SScene", 3100, &Make<TSLO_SScene>);
  RegisterStreamClass(u"TSLO_SScenen", 3101, &Make<TSLO_SScenen>);
  RegisterStreamClass(u"TSLO_PSBrg", 3102, &Make<TSLO_PSBrg>);
  RegisterStreamClass(u"TSLO_SchnittBrg", 3103, &Make<TSLO_SchnittBrg>);
  RegisterStreamClass(u"TSLO_SLinePoint", 3104, &Make<TSLO_SLinePoint>);
  RegisterStreamClass(u"TSLO_Schnitt", 3105, &Make<TSLO_Schnitt>);
  RegisterStreamClass(u"TSLO_LPBrg", 3106, &Make<TSLO_LPBrg>);
  RegisterStreamClass(u"TSLO_LPBrgL", 3107, &Make<TSLO_LPBrgL>);
  RegisterStreamClass(u"TSLO_PScene", 3108, &Make<TSLO_PScene>);
  RegisterStreamClass(u"TSLO_PScenen", 3109, &Make<TSLO_PScenen>);
  RegisterStreamClass(u"TSLO_Plan", 3110, &Make<TSLO_Plan>);
  // Charts.
  RegisterStreamClass(u"TCTO_SDChartBrush", 3500, &Make<TCTO_SDChartBrush>);
  RegisterStreamClass(u"TCTO_SDChartPen", 3501, &Make<TCTO_SDChartPen>);
  RegisterStreamClass(u"TCTO_SDChartFont", 3502, &Make<TCTO_SDChartFont>);
  RegisterStreamClass(u"TCTO_SDSeriesPointer", 3503, &Make<TCTO_SDSeriesPointer>);
  RegisterStreamClass(u"TCTO_SDChartWall", 3504, &Make<TCTO_SDChartWall>);
  RegisterStreamClass(u"TCTO_SDChartGradient", 3505, &Make<TCTO_SDChartGradient>);
  RegisterStreamClass(u"TCTO_SDChartTitle", 3506, &Make<TCTO_SDChartTitle>);
  RegisterStreamClass(u"TCTO_SDChartAxisTitle", 3507, &Make<TCTO_SDChartAxisTitle>);
  RegisterStreamClass(u"TCTO_SDChartLegend", 3508, &Make<TCTO_SDChartLegend>);
  RegisterStreamClass(u"TCTO_SDChartAxis", 3509, &Make<TCTO_SDChartAxis>);
  RegisterStreamClass(u"TCTO_SDBaseSeries", 3550, &Make<TCTO_SDBaseSeries>);
  RegisterStreamClass(u"TCTO_SDPointSeries", 3551, &Make<TCTO_SDPointSeries>);
  RegisterStreamClass(u"TCTO_SDLineSeries", 3552, &Make<TCTO_SDLineSeries>);
  RegisterStreamClass(u"TCTO_SDBarSeries", 3553, &Make<TCTO_SDBarSeries>);
  RegisterStreamClass(u"TCTO_SDAreaSeries", 3554, &Make<TCTO_SDAreaSeries>);
  RegisterStreamClass(u"TCTO_SDChart", 3555, &Make<TCTO_SDChart>);
  RegisterStreamClass(u"TCTO_SDZeitreihe", 3556, &Make<TCTO_SDZeitreihe>);
}

// Only passes on pointers to the two registration functions. AddLegacyGraphicClasses calls this
// before it installs the converters.
void AddLegacyGraphicRecordClasses() {
  AddLegacyStreamClassRegistration(&SL3_SClasses::RegisterSymbolStreamClasses);
  AddLegacyStreamClassRegistration(&SL3_SClasses::RegisterGraphicStreamClasses);
}

}  // namespace stavix
