/*
 * Checks the plain sign and drawing structures with the free functions that convert, compare and
 * fill them, then value codes, file extensions, languages, drawing options and page ranges. Layer
 * signs and draw signs keep fixed arrays with a count beside them, and the tests often fill
 * entries beyond a count to show that these are ignored. A layer sign holds colours and a quantity
 * for each entry, whereas a draw sign has one colour pair for the whole, so converting between
 * them has to choose or spread colours. The tests need no fixture; the language test changes
 * global settings and restores them itself.
 */
#include <gtest/gtest.h>

#include "core/TS_String.h"
#include "graphics/Q3_TC.h"
#include "graphics/SL_OBJ.h"
#include "graphics/SL_TC.h"

namespace stavix {
namespace {

using namespace Q3_TC;

// The default colours matter: index 0 with a white background stands for no sign, while index 0
// with another background is a sign that consists of colour only.
TCodeSignRef SignRef(int32_t index, uint8_t quantity, TSignColor back = kSignWhite, TSignColor sign = 0) {
  TCodeSignRef r;
  r.Index = index;
  r.Quantity = quantity;
  r.BackColor = back;
  r.SignColor = sign;
  return r;
}

TLayerSign LayerWithSubSigns(std::initializer_list<TCodeSignRef> subs) {
  TLayerSign l;
  // The count grows with each entry written. Nothing checks the length, so the list must fit into
  // SubSigns.
  for (const TCodeSignRef& s : subs) l.SubSigns[size_t(l.SubSignsC++)] = s;
  return l;
}

TEST(GraphicTypesDrawSign, ComparisonIgnoresTransparencyAndUnusedEntries) {
  TDrawSign a, b;
  InitDrawSign(a);
  EXPECT_EQ(a.BackColor, 0xFFFFFFu);
  EXPECT_EQ(a.MainSignC, 0);
  a.MainSign[0] = TSignQ{12, 3};
  a.MainSignC = 1;
  // b is set back to a before each new difference, so every failed comparison has exactly one
  // cause.
  b = a;
  b.Transparent = true;
  // MainSignC is 1, so position 2 is not compared; the same goes for AddSign[1] with a count of 0.
  b.MainSign[2] = TSignQ{99, 9};  // not used
  b.AddSign[1] = 7;              // not used
  EXPECT_TRUE(SameDrawSign(a, b));
  b.SubSign.Quantity = 1;
  EXPECT_FALSE(SameDrawSign(a, b));
  b = a;
  b.MainSign[0].Quantity = 4;
  EXPECT_FALSE(SameDrawSign(a, b));
  b = a;
  // The entries are still equal here; the differing count alone makes the signs differ.
  b.AddSignC = 1;
  EXPECT_FALSE(SameDrawSign(a, b));
}

TEST(GraphicTypesDrawSign, LayerSignBecomesDrawSignFromStart) {
  TLayerSign l;
  l.MainSigns[0] = SignRef(5, 1, 0x0000FF, 0x00FF00);
  l.MainSigns[1] = SignRef(0, 2);  // index 0 and white: no sign
  l.MainSigns[2] = SignRef(0, 3, 0x123456, 0x1);
  l.MainSignsC = 3;
  l.AddSigns = {1, 2, 3, 4};
  l.AddSignsC = 2;
  TDrawSign d;
  // Three entries go in and two come out. Entry 0 is taken, entry 1 is skipped as no sign, and
  // entry 2 moves up to position 1 because its background 0x123456 makes it a sign despite index
  // 0. The colours are those of entry 0, where the conversion starts.
  LayerSignToDrawSign(l, 0, d);
  ASSERT_EQ(d.MainSignC, 2);
  EXPECT_EQ(d.MainSign[0].Sign, 5);
  EXPECT_EQ(d.MainSign[1].Sign, 0);
  EXPECT_EQ(d.MainSign[1].Quantity, 3);
  EXPECT_EQ(d.BackColor, 0x0000FFu);
  EXPECT_EQ(d.SignColor, 0x00FF00u);
  EXPECT_EQ(d.AddSignC, 2);
  EXPECT_EQ(d.AddSign[1], 2);
  // Nothing appended: the colours still come from the sign at Start.
  l.MainSigns[1] = SignRef(0, 2, kSignWhite, 0x777777);
  // The sign at the start is skipped and the third is appended. The colours are taken neither from
  // the skipped sign nor from the third one, so the sign colour stays at its initial 0.
  LayerSignToDrawSign(l, 1, d);
  EXPECT_EQ(d.MainSignC, 1);  // only the third, which is not the one at Start
  EXPECT_EQ(d.SignColor, 0u);
  // Lowering the count hides the third sign, so nothing is appended. Now the colours of the
  // skipped start sign are used after all, which gives 0x777777.
  l.MainSignsC = 2;
  LayerSignToDrawSign(l, 1, d);
  EXPECT_EQ(d.MainSignC, 0);
  EXPECT_EQ(d.SignColor, 0x777777u);
  // A start beyond the main signs leaves the initial colours.
  LayerSignToDrawSign(l, 4, d);
  EXPECT_EQ(d.BackColor, kSignWhite);
}

TEST(GraphicTypesDrawSign, DrawSignBecomesLayerSign) {
  TDrawSign d;
  d.MainSign = {TSignQ{3, 1}, TSignQ{4, 2}, TSignQ{}, TSignQ{}};
  d.MainSignC = 2;
  d.SubSign = TSignQ{8, 2};
  d.BackColor = 0xAA;
  d.SignColor = 0xBB;
  TLayerSign l;
  // Both values are leftovers in the target: the legend count must be reset to 0, while the
  // percentage has no counterpart in a draw sign and stays.
  l.MainSigns[1].Percent = 40;
  l.MainLegendSignsC = 2;
  DrawSignToLayerSign(l, d);
  EXPECT_EQ(l.MainLegendSignsC, 0);
  ASSERT_EQ(l.MainSignsC, 2);
  EXPECT_EQ(l.MainSigns[1].Index, 4);
  // The single colour pair of the draw sign is spread over the entries, to the main signs and to
  // the sub sign alike.
  EXPECT_EQ(l.MainSigns[1].BackColor, 0xAAu);
  EXPECT_EQ(l.MainSigns[1].Percent, 40);  // left as it was
  ASSERT_EQ(l.SubSignsC, 1);
  EXPECT_EQ(l.SubSigns[0].Index, 8);
  EXPECT_EQ(l.SubSigns[0].SignColor, 0xBBu);
}

TEST(GraphicTypesDrawSign, BackColours) {
  TLayerSign l;
  EXPECT_EQ(LayerSignMainColor(l), kSignWhite);
  // A layer without main signs gets one. Its quantity is set to 1 because LayerSignMainColor takes
  // a colour only from a first sign that has a quantity.
  SetLayerSignBackColor(l, 0x00AA00);
  ASSERT_EQ(l.MainSignsC, 1);
  EXPECT_EQ(l.MainSigns[0].Quantity, 1);
  EXPECT_EQ(l.MainSigns[0].Percent, 100);
  EXPECT_EQ(LayerSignMainColor(l), 0x00AA00u);
  // Only signs with an index or a colour take the new colour.
  l.MainSigns[1] = SignRef(0, 1);
  // The quantity plays no part in recolouring: index 7 is enough, even at quantity 0. Entry 0 has
  // index 0 but qualifies through the green background it was given above.
  l.MainSigns[2] = SignRef(7, 0);
  l.MainSignsC = 3;
  SetLayerSignBackColor(l, 0x0000BB);
  EXPECT_EQ(l.MainSigns[0].BackColor, 0x0000BBu);
  EXPECT_EQ(l.MainSigns[1].BackColor, kSignWhite);
  EXPECT_EQ(l.MainSigns[2].BackColor, 0x0000BBu);
}

TEST(GraphicTypesDrawSign, MainColourNeedsAQuantityOnTheFirstMainSign) {
  TLayerSign l;
  l.MainSigns[0] = SignRef(3, 0, 0x0000AA);
  l.MainSigns[1] = SignRef(4, 2, 0x00BB00);
  l.MainSignsC = 2;
  // The second sign has a quantity and a colour, but it is not used as a substitute: without a
  // quantity on the first sign the answer is white.
  EXPECT_EQ(LayerSignMainColor(l), kSignWhite);
  l.MainSigns[0].Quantity = 1;
  EXPECT_EQ(LayerSignMainColor(l), 0x0000AAu);
}

TEST(GraphicTypesDrawSign, SubSignQuantities) {
  struct Case {
    uint8_t quantity;
    int32_t wantIndex;
    uint8_t wantQuantity;
  };
  // The percentage becomes a coarse code that falls as the share rises: below 10 there is no sub
  // sign, from 10 to 15 the code is 2, and from 16 on it is 1. The pairs 9 and 10, and 15 and 16,
  // pin both limits.
  const Case cases[] = {{9, 0, 0}, {10, 6, 2}, {12, 6, 2}, {15, 6, 2}, {16, 6, 1}, {20, 6, 1}};
  for (const Case& c : cases) {
    TDrawSign d;
    AddSubSignToDrawSign(LayerWithSubSigns({SignRef(6, c.quantity)}), d);
    EXPECT_EQ(d.SubSign.Sign, c.wantIndex) << int(c.quantity);
    EXPECT_EQ(d.SubSign.Quantity, c.wantQuantity) << int(c.quantity);
  }
  TDrawSign d;
  // A sufficient quantity does not help without an index, so no sub sign is set.
  AddSubSignToDrawSign(LayerWithSubSigns({SignRef(0, 20)}), d);
  EXPECT_EQ(d.SubSign.Sign, 0);
}

TEST(GraphicTypesDrawSign, CollectSubSignsSkipsWhatPassesTheLimit) {
  const TLayerSign l = LayerWithSubSigns(
      {SignRef(1, 40), SignRef(2, 50), SignRef(3, 100), SignRef(4, 0), SignRef(0, 5), SignRef(5, 20)});
  TSubSignsRefs refs;
  // The running total starts with 40. Adding 50 would make 90 and adding 100 would make 140, both
  // above 80, so these are passed over without ending the search. Quantity 0 and index 0 do not
  // count, and the last 20 brings the total to 60.
  EXPECT_EQ(CollectSubSigns(l, 80, refs), 60);
  ASSERT_EQ(refs.SubSignsC, 2);
  EXPECT_EQ(refs.SubSigns[0].Index, 1);
  EXPECT_EQ(refs.SubSigns[1].Index, 5);
  TSubSignsRefs other;
  // This list contains just the two signs that survived above, so equal results show that skipped
  // entries leave no trace.
  CollectSubSigns(LayerWithSubSigns({SignRef(1, 40), SignRef(5, 20)}), 80, other);
  EXPECT_TRUE(SameSubSignRefs(refs, other));
  other.SubSigns[1].SignColor = 1;
  EXPECT_FALSE(SameSubSignRefs(refs, other));
}

TEST(GraphicTypesDrawSign, SameLayerSignByMode) {
  TLayerSign a;
  a.MainSigns[0] = SignRef(5, 1);
  a.MainSignsC = 1;
  // Copied before a receives its sub sign, so it shares only the main sign. The later copy
  // otherMain includes the sub sign and differs in the main index alone.
  TLayerSign sameMainOtherSub = a;
  a.SubSigns[0] = SignRef(9, 20);
  a.SubSignsC = 1;
  // 12 and 20 fall on different sides of the quantity limits, giving codes 2 and 1, so they differ
  // both as percentages and as codes.
  sameMainOtherSub.SubSigns[0] = SignRef(9, 12);
  sameMainOtherSub.SubSignsC = 1;
  TLayerSign otherMain = a;
  otherMain.MainSigns[0].Index = 6;
  struct Case {
    const char* name;
    const TLayerSign* b;
    TLayerSignType mode;
    bool want;
  };
  using M = TLayerSignType;
  const Case cases[] = {
      {"merge: sub quantity codes differ", &sameMainOtherSub, M::dlogst_merge, false},
      {"merge: equal", &a, M::dlogst_merge, true},
      {"nen: sub percentages differ", &sameMainOtherSub, M::dlogst_nen, false},
      {"nen: equal", &a, M::dlogst_nen, true},
      {"main colours: subs ignored", &sameMainOtherSub, M::dlogst_maincols, true},
      {"main colours: other main sign", &otherMain, M::dlogst_maincols, false},
      {"auto", &otherMain, M::dlogst_auto, true},
      {"first main percent", &otherMain, M::dlogst_firstmainprozent, true},
      {"main percent", &otherMain, M::dlogst_mainprozent, true},
  };
  // The automatic mode and the two percent modes report equality even for another main sign, so a
  // true result from them does not mean that the signs match.
  for (const Case& c : cases) EXPECT_EQ(SameLayerSign(a, *c.b, 100, c.mode), c.want) << c.name;
}

TEST(GraphicTypesDrawSign, ConsistencyMarks) {
  TConsistencyRefs a;
  a[0].DrType = 2;
  a[1].SymbolNr = 7;
  a[1].LegendText = u"x";
  TConsistencyRefs b = a;
  // The legend text is not part of the comparison, but clearing does empty it.
  b[1].LegendText = u"other";
  EXPECT_TRUE(SameConsistencyRefs(a, b));
  b[1].FillSign.SignColor = 3;
  EXPECT_FALSE(SameConsistencyRefs(a, b));
  ClearConsistencyRefs(a);
  EXPECT_EQ(a[0].DrType, 0);
  EXPECT_EQ(a[1].SymbolNr, 0);
  EXPECT_TRUE(a[1].LegendText.empty());
}

TEST(GraphicTypesCodes, NoValueCodes) {
  for (double v : {-66.0, -77.0, -88.0, -99.0, -999.0}) EXPECT_TRUE(IsNoValueCode(v)) << v;
  // The codes are exact values, not a range: -98 and -99.5 lie close to codes and still count as
  // real values.
  for (double v : {-98.0, 0.0, 99.0, -99.5, -9999.0}) EXPECT_FALSE(IsNoValueCode(v)) << v;
}

TEST(GraphicTypesCodes, FileKinds) {
  struct Case {
    const char16_t* ext;
    TStavixImageFormat format;
    bool layout, metafile, graphic;
  };
  using F = TStavixImageFormat;
  // Extensions are expected without the dot and in any case, so ".png" is unknown while "Bmp" is
  // found. The two spellings of JPEG and of TIFF remain separate formats. rtf and sgm count as
  // graphic files without belonging to any of the three narrower groups.
  const Case cases[] = {
      {u"jpeg", F::sifmt_jpeg, false, false, true}, {u"JPG", F::sifmt_jpg, false, false, true},
      {u"Bmp", F::sifmt_bmp, false, false, true},   {u"png", F::sifmt_png, false, false, true},
      {u"TIFF", F::sifmt_tiff, false, false, true}, {u"ico", F::sifmt_ico, false, false, true},
      {u"pcx", F::sifmt_pcx, false, false, true},   {u"tif", F::sifmt_tif, false, false, true},
      {u"slo", F::sifmt_unknown, true, false, true}, {u"SGF", F::sifmt_unknown, true, false, true},
      {u"sll", F::sifmt_unknown, true, false, true}, {u"emf", F::sifmt_unknown, false, true, true},
      {u"WMF", F::sifmt_unknown, false, true, true}, {u"rtf", F::sifmt_unknown, false, false, true},
      {u"SGM", F::sifmt_unknown, false, false, true}, {u"", F::sifmt_unknown, false, false, false},
      {u"gif", F::sifmt_unknown, false, false, false}, {u".png", F::sifmt_unknown, false, false, false},
  };
  for (const Case& c : cases) {
    const String ext = c.ext;
    // Starts as a valid format to show that a failed lookup also writes the output and sets it to
    // unknown.
    TStavixImageFormat f = F::sifmt_png;
    EXPECT_EQ(ImageFormatFromExt(ext, f), c.format != F::sifmt_unknown) << ToUtf8(ext);
    EXPECT_EQ(f, c.format) << ToUtf8(ext);
    EXPECT_EQ(IsImageFileExt(ext), c.format != F::sifmt_unknown) << ToUtf8(ext);
    EXPECT_EQ(IsLayoutFileExt(ext), c.layout) << ToUtf8(ext);
    EXPECT_EQ(IsMetafileExt(ext), c.metafile) << ToUtf8(ext);
    EXPECT_EQ(IsGraphicFileExt(ext), c.graphic) << ToUtf8(ext);
  }
}

TEST(GraphicTypesLanguage, UserLanguageForGraphicsDataInputLanguageForInputTexts) {
  const TResourceLanguage savedUser = UserLanguage();
  const TResourceLanguage savedInput = DataInputLanguage();
  // Saved before RegisterActiveLanguage runs, so that the end of the test restores whatever hook
  // was there earlier.
  auto savedHook = LocalizeLanguageHooks().ActiveLanguage;
  RegisterActiveLanguage();
  SetUserLanguageValue(TResourceLanguage::sstr_german);
  // Automatic means that no input language is chosen, so the input texts follow the user language,
  // German.
  SetDataInputLanguage(TResourceLanguage::sstr_automatic);
  EXPECT_EQ(Q3_TC::ActiveLanguage(), TResourceLanguage::sstr_german);
  EXPECT_EQ(stavix::ActiveLanguage(), TResourceLanguage::sstr_german);
  // A data-input language changes the texts of input, not the graphics' language.
  SetDataInputLanguage(TResourceLanguage::sstr_spanish);
  EXPECT_EQ(Q3_TC::ActiveLanguage(), TResourceLanguage::sstr_german);
  EXPECT_EQ(stavix::ActiveLanguage(), TResourceLanguage::sstr_spanish);
  // Without a user language the graphics take the default language.
  SetUserLanguageValue(TResourceLanguage::sstr_automatic);
  EXPECT_EQ(Q3_TC::ActiveLanguage(), TResourceLanguage::sstr_english);
  // With German as user language and Spanish for input, Polish can only come from the hook set
  // next.
  SetUserLanguageValue(TResourceLanguage::sstr_german);
  // Localised texts of the core ask the registered language.
  LocalizeLanguageHooks().ActiveLanguage = [] { return TResourceLanguage::sstr_polish; };
  EXPECT_EQ(stavix::ActiveLanguage(), TResourceLanguage::sstr_polish);
  // The checks above use EXPECT, which lets the test continue after a failure, so the shared
  // settings are restored in that case too.
  LocalizeLanguageHooks().ActiveLanguage = savedHook;
  SetDataInputLanguage(savedInput);
  SetUserLanguageValue(savedUser);
}

TEST(GraphicTypesDrawOptions, ScreenDefaultsAndNoDataPlaceholders) {
  TSL_DrawOptions o;
  // These values are set first to show that the initialisation overwrites an options object that
  // was already in use.
  o.OnlyLayer = 4;
  o.ClipRect = TRect{1, 2, 3, 4};
  SL_TC::InitDrawOptions(7, o);
  EXPECT_EQ(o.OutDest, SLDT_Screen);
  EXPECT_EQ(o.ActLayer, 7);
  EXPECT_EQ(o.OnlyLayer, -1);
  EXPECT_TRUE(o.DrawGroup && o.DrawEmptyFrames && o.UsePrj);
  EXPECT_FALSE(o.OnlyPolys || o.PolyKnoten || o.DrawOnlySelected || o.DrawAsFaks);
  EXPECT_EQ(o.ClipRect, TRect{});
  struct Case {
    TSL_DestType dest;
    bool noDataScreen, noDataOther, want;
  };
  // The screen looks only at its own switch and the other destinations only at theirs. In each row
  // exactly one switch is on, so reading the wrong one would turn the result round.
  const Case cases[] = {{SLDT_Screen, true, false, true},  {SLDT_Screen, false, true, false},
                        {SLDT_HTML, true, false, false},   {SLDT_HTML, false, true, true},
                        {SLDT_Printer, false, true, true}, {SLDT_DXF, true, false, false}};
  for (const Case& c : cases) {
    o.OutDest = c.dest;
    o.NoDataScreen = c.noDataScreen;
    o.NoDataOther = c.noDataOther;
    EXPECT_EQ(SL_TC::ShowNoData(o), c.want) << int(c.dest);
  }
  // Settings that every drawing pass carries with it.
  const TSL_RenderSettings s;
  EXPECT_FALSE(s.WhiteToHollow);
  EXPECT_TRUE(s.AutoScaleSigns);
  EXPECT_EQ(s.PrintLineFactor, 1);
  EXPECT_TRUE(s.OpaqueRectMode);
  // The destinations are stored as bits in one mask, so a destination must go through DestTypeBit
  // before it is tested.
  EXPECT_TRUE(VectorFillDestinations & DestTypeBit(SLDT_HTML));
  EXPECT_FALSE(VectorFillDestinations & DestTypeBit(SLDT_Screen));
}

TEST(GraphicTypesFlexPages, LookupsOutsideTheListsAreZero) {
  TFlexPages p;
  EXPECT_EQ(p.PageCount, 1);
  p.PagePictures.push_back(std::make_unique<TPagePictRange>(0, 4));
  p.PagePictures.push_back(std::make_unique<TPagePictRange>(5, 9));
  p.PageDepths.push_back(std::make_unique<TPageDepthRange>(0.0, 12.5));
  p.PageCount = 2;
  // Pages count from 1 and the lists from 0, so page 2 reads the second range, 5 to 9.
  EXPECT_EQ(p.BeginPic(2), 5);
  EXPECT_EQ(p.EndPic(2), 9);
  EXPECT_EQ(p.BeginPic(0), 0);
  EXPECT_EQ(p.BeginPic(p.PageCount + 1), 0);
  EXPECT_DOUBLE_EQ(p.EndDepth(1), 12.5);
  // Page 2 exists by the page count, but only one depth range was added. The length of each list
  // decides, not PageCount, and the lookup gives 0.
  EXPECT_DOUBLE_EQ(p.BeginDepth(2), 0);
  EXPECT_DOUBLE_EQ(p.EndDepth(-1), 0);
  p.Clear();
  // A cleared object still has one page, as a new one does, although its lists are empty.
  EXPECT_EQ(p.PageCount, 1);
  EXPECT_EQ(p.EndPic(1), 0);
  EXPECT_DOUBLE_EQ(p.EndDepth(1), 0);
}

}  // namespace
}  // namespace stavix
