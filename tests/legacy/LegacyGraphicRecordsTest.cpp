// The graphic records of the previous generation as read from fixtures the
// tests write: version-dependent field forms, libraries, palettes, charts,
// and files that are cut short, over-counted or nested too deep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LegacyGraphicFixtures.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "legacy/LEG_GraphicRecords.h"
#include "legacy/LEG_RecordsMeasurements.h"

namespace stavix {
namespace {

using legacytest::Rec;
using legacytest::W;

class LegacyGraphicRecords : public ::testing::Test {
 protected:
  void SetUp() override { legacytest::EnsureLegacyGraphicClasses(); }

  template <class T>
  static std::unique_ptr<T> Read(const Bytes& b, uint8_t minor = 17) {
    return legacytest::ReadGraphicRecord<T>(b, minor);
  }
  static bool HasLine(const EStavixError& e, uint16_t message) {
    const String text = GetMessage(message);
    for (const String& l : e.Errors())
      if (l.find(text.substr(0, 20)) != String::npos) return true;
    return false;
  }
};

Bytes Rectangle(uint8_t minor, int32_t x, int32_t w) {
  return Rec(minor, [&](W& b) { b.Id(3012).RectBase(SLOT_ERectangle, x, 7, w, 9).BaseFill(); });
}

TEST_F(LegacyGraphicRecords, CoordinatesAre16BitUpToVersion9And32BitFrom10) {
  struct Case {
    uint8_t Minor;
    size_t Bytes;
  } cases[] = {{9, 1 + 2 * 2 + 12 + 2 + 4 * 2 + 1 + 2 + 1 + 4 + 2 * 2 + 12 + 4 + 49},
               {10, 1 + 2 * 4 + 12 + 2 + 4 * 4 + 1 + 2 + 1 + 4 + 2 * 4 + 12 + 4 + 49}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Minor));
    const Bytes b = Rectangle(c.Minor, 1234, 567);
    EXPECT_EQ(b.size(), 2 + c.Bytes);
    auto r = Read<TSLO_ERectangle>(b, c.Minor);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->XPos, 1234);
    EXPECT_EQ(r->XWide, 567);
    // The minimum widths of the rectangle base are 16-bit in both.
    EXPECT_EQ(r->MinXWide, 567);
    EXPECT_DOUBLE_EQ(r->RXPos, 123.4);
    EXPECT_EQ(r->DrawParam.SignTab, u"STAVDEF");
    EXPECT_EQ(r->DrawParam.FillSign.MainSign[3].SIdx, 8);
  }
}

TEST_F(LegacyGraphicRecords, VersionDependentDefaults) {
  // A merged sign of version 0.2 is opaque whatever the file says.
  for (uint8_t minor : {2, 3}) {
    auto r = Read<TSLO_ERectangle>(Rectangle(minor, 1, 1), minor);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->DrawParam.FillSign.Transparent, minor >= 3) << int(minor);
  }
  // A layer column of 0.8 whose sign kind is 3 reads 0; 0.9 keeps 3.
  for (uint8_t minor : {8, 9}) {
    auto e = Read<TSLO_EDinCol>(Rec(minor, [](W& b) { b.Id(3051).PGBase(SLOT_EDinCol).DinColDP(0, 3); }), minor);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->DrawParam.TrcDrvBSArt, minor == 8 ? 0 : 3);
    EXPECT_FALSE(e->DrawParam.SignSVQuery);
    EXPECT_EQ(e->DrawParam.SVQuerySign.BackCol, 0xFFFFFFu);
  }
  // Version 0.15 reads the layer query of the column.
  auto q = Read<TSLO_EDinCol>(Rec(15, [](W& b) { b.Id(3051).PGBase(SLOT_EDinCol).DinColDP(0, 1); }), 15);
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->DrawParam.SignSVQuery);
  EXPECT_EQ(q->DrawParam.SVQueryField, u"PETRO");
  EXPECT_EQ(q->DrawParam.SVQuerySign.SignNr2, 12);
  // Well: before 0.8 the piezometer distances are not stored.
  auto well = Read<TSLO_EAusbau>(Rec(7, [](W& b) { b.Id(3054).PGBase(SLOT_EAusbau).AusbauDP(3); }), 7);
  ASSERT_TRUE(well);
  EXPECT_TRUE(well->DrawParam.ASBAutoDist);
  EXPECT_EQ(well->DrawParam.ASBDistanzen[5], 0);
  EXPECT_TRUE(well->DrawParam.HideRT[1]);
}

TEST_F(LegacyGraphicRecords, FontFaceKeepsThirtyOneCharacters) {
  const std::string face(40, 'F');
  auto t = Read<TSLO_EText>(Rec(17, [&](W& b) {
    b.Id(3018).RectBase(SLOT_EText, 0, 0, 10, 10).Text("Hi").Font(-16, 0, 700, face).U32(0).U16(0).U8(0);
    b.U32(0).U8(0).Line(0, 0, 0).Bool(true).Bool(false).Bool(true).Zero(1);
  }));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->TextParam.TheFont.lfFaceName, String(31, u'F'));
  EXPECT_EQ(t->TextParam.TheText, u"Hi");
  EXPECT_TRUE(t->TextParam.WordBreak);
}

TEST_F(LegacyGraphicRecords, SampleDefaultsForZeroWidthAndAlignment) {
  auto s = Read<TSLO_EProben>(Rec(17, [](W& b) {
    b.Id(3056).PGBase(SLOT_EProben).U8(1).U8(0).U8(0).I16(0).I16(0).Bool(false).Bool(false).Text("BK");
    b.U8(0).U8(0).Bool(true).Text("").Bool(false).Bool(false).Font(-13).U32(0);
    b.Line(1, 0, 1).Line(1, 0, 1).Line(1, 0, 1).Bool(false).Bool(false).Bool(false).Zero(13);
  }));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->DrawParam.TrcDrvPBWide, 20);
  EXPECT_EQ(s->DrawParam.TrcDrvTxAlign, 3);
  EXPECT_EQ(s->DrawParam.PBArten, u"BK");
}

// What each graphic version stores of a layout document and of its section
// and site-plan settings; the whole record is read in every version.
TEST_F(LegacyGraphicRecords, LayoutSectionAndSitePlanFieldsByVersion) {
  for (uint8_t minor : {1, 2, 4, 8, 9, 11, 13, 14}) {
    SCOPED_TRACE(int(minor));
    Bytes tail;
    auto add = [&tail](const Bytes& b) { tail.insert(tail.end(), b.begin(), b.end()); };
    if (minor > 1)
      add(Rec(minor, [&](W& b) {
        b.Id(3105).Nil().Nil().Nil().Nil().Extended(9).ScaleP(500).Real(2).Coord(1).Coord(2);
        b.Bool(true).Bool(false).Bool(true);
        if (minor > 8) b.Bool(true).Real(100).Bool(true);
        if (minor > 10) b.Text("$Z$");
      }));
    if (minor > 3)
      add(Rec(minor, [&](W& b) {
        b.Id(3110).Nil().Nil().Nil().Extended(7).ScaleP(1000).Bool(true).Real(5).Real(2500).Coord(3).Coord(4);
        b.Bool(false).Bool(true).I16(12).Bool(false).Bool(true).Bool(false);
        if (minor > 8) b.Bool(true);
      }));
    const Bytes doc = Rec(minor, [&](W& b) { b.Coll(minor, {}, tail); });
    LegacyLoadScope scope;
    TMemoryStream stream(doc);
    TSReader r(stream, 0);
    std::unique_ptr<TSObject> o = r.Get();
    EXPECT_EQ(r.Remaining(), 0u);
    auto* coll = dynamic_cast<TSL_Coll*>(o.get());
    ASSERT_NE(coll, nullptr);
    const auto* section = dynamic_cast<const TSLO_Schnitt*>(coll->SchnittParams.get());
    const auto* plan = dynamic_cast<const TSLO_Plan*>(coll->PlanParams.get());
    // Settings a version does not store are empty records with nil lists.
    ASSERT_NE(section, nullptr);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(section->PosX, minor > 1 ? 1 : 0);
    EXPECT_FALSE(section->BrgList);
    EXPECT_EQ(section->CutNN, minor > 8);
    EXPECT_EQ(section->Sueden, minor > 8);
    EXPECT_DOUBLE_EQ(section->CutNNValue, minor > 8 ? 100 : 0);
    EXPECT_EQ(section->CalcNNVar, minor > 10 ? u"$Z$" : u"");
    EXPECT_EQ(plan->PosY, minor > 3 ? 4 : 0);
    EXPECT_DOUBLE_EQ(plan->MapScale, minor > 3 ? 2500 : 0);
    EXPECT_EQ(plan->Sueden, minor > 8);
  }
}

// ----------------------------------------------------------------------------- libraries

Bytes SignLib(uint8_t minor, uint8_t type, int16_t pcount, uint32_t signCount = 1) {
  W b;
  b.Id(1607).Identity("Stavix20-SGNLIB", 1, minor).Desc("OLDSGN", 9).Text("Old signs").I32(0);
  b.Id(50).U32(signCount);
  for (uint32_t i = 0; i < std::min<uint32_t>(signCount, 1); ++i) {
    b.Id(1606).I16(17).Text("").U8(type).U32(0xABCDEF);
    // empty 1, full 1 (a polygon and a rectangle), then four nil lists
    b.Nil();
    b.Id(50).U32(2).Id(1603).U8(4).I16(pcount);
    for (int p = 0; p < pcount; ++p) b.I16(int16_t(p)).I16(int16_t(10 * p));
    b.Id(1601).U8(2).I16(1).I16(2).I16(3).I16(4);
    b.Nil().Nil().Nil().Nil();
    b.I16(-5).I16(-6).I16(105).I16(106);
    if (minor >= 1) {
      b.U32(0x123456);
      if (type == 8 || type == 9) b.I16(80).I16(60);
    }
  }
  return b.B;
}

TEST_F(LegacyGraphicRecords, SignLibraryByItsMinorVersion) {
  struct Case {
    uint8_t Minor, Type;
    uint32_t ViewColor;
    int16_t HWide, VWide;
  } cases[] = {{0, 8, 0, 100, 100}, {1, 8, 0x123456, 80, 60}, {1, 5, 0x123456, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Minor) * 100 + c.Type);
    auto lib = Read<TAllSgn>(SignLib(c.Minor, c.Type, 3));
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->Descriptor, u"OLDSGN");
    const auto& signs = LegItems(lib->Signaturen);
    ASSERT_EQ(signs.size(), 1u);
    const auto* s = dynamic_cast<const TSgnDraw*>(signs[0].get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SgnName, u"17");  // an empty name is the number
    EXPECT_EQ(s->SgnVwCol, c.ViewColor);
    EXPECT_EQ(s->SgnHWide, c.HWide);
    EXPECT_EQ(s->SgnVWide, c.VWide);
    EXPECT_EQ(s->DrawExt[2], 105);
  }
}

TEST_F(LegacyGraphicRecords, NegativePointCountReadsNoPoints) {
  auto lib = Read<TAllSgn>(SignLib(1, 5, -3));
  ASSERT_TRUE(lib);
  const auto* s = dynamic_cast<const TSgnDraw*>(LegItems(lib->Signaturen)[0].get());
  const auto* poly = dynamic_cast<const TSymPoly*>(LegItems(s->FullDraw[0])[0].get());
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->PCount, -3);
  EXPECT_TRUE(poly->PPolP.empty());
}

TEST_F(LegacyGraphicRecords, TruncatedAndOverCountedFilesFailWithTheirMessage) {
  const Bytes full = SignLib(1, 5, 3);
  for (size_t cut : {size_t(3), full.size() / 2, full.size() - 1}) {
    SCOPED_TRACE(cut);
    const Bytes part(full.begin(), full.begin() + std::ptrdiff_t(cut));
    try {
      Read<TAllSgn>(part);
      ADD_FAILURE() << "a cut file was read";
    } catch (const EStavixError& e) {
      EXPECT_TRUE(HasLine(e, 1631));
    }
  }
  // A count far above the bytes left fails at once instead of reserving for it.
  EXPECT_THROW(Read<TAllSgn>(SignLib(1, 5, 3, 0x7FFFFFFF)), EStavixError);
  // A point count above the bytes left as well.
  EXPECT_THROW(Read<TAllSgn>(Rec(17, [](W& b) { b.Id(1603).U8(4).I16(30000).I16(1).I16(1); })), std::exception);
  // An unknown stream type id raises 3208 and each enclosing record adds 1631.
  try {
    Read<TAllSgn>(Rec(17, [](W& b) { b.Id(1607).Identity("Stavix20-SGNLIB", 1, 1).Desc("X", 9).Text("").I32(0).Id(777); }));
    ADD_FAILURE();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
    EXPECT_TRUE(HasLine(e, 1631));
  }
}

TEST_F(LegacyGraphicRecords, NestingIsCappedInsteadOfExhaustingTheStack) {
  // Groups inside groups, far deeper than any layout holds.
  W b;
  const int depth = 5000;
  for (int i = 0; i < depth; ++i) b.Id(3031).GroupBase(SLOT_EGroup).Id(3030).U32(1);
  b.Nil();
  try {
    Read<TSLO_EGroup>(b.B);
    ADD_FAILURE() << "the nesting was not capped";
  } catch (const EStavixError& e) {
    EXPECT_TRUE(HasLine(e, 1631));
  }
  // A graphic inside a picture record inside a graphic, and so on.
  W p;
  p.Minor = 17;
  for (int i = 0; i < 200; ++i) {
    p.Id(3000).Identity("Stavix20-CADGRF", 0, 17).U8(0).I16(0).U8(0).Zero(17).U32(1);
    p.Id(3019).RectBase(SLOT_EPicture, 0, 0, 1, 1).U8(3);
  }
  EXPECT_THROW(Read<TSL_Coll>(p.B), EStavixError);
  // The graphic version outside a load is untouched.
  EXPECT_EQ(StreamIdentifier(kLegCadGrf).STM_LVLo, 17);
}

// ----------------------------------------------------------------------------- palettes and charts

TEST_F(LegacyGraphicRecords, PaletteLookupsOutsideTheListGiveNothing) {
  auto pals = Read<TPALO_UserPals>(Rec(17, [](W& b) {
    b.Id(1616).Identity("Stavix-USRPAL", 2, 0);
    b.Id(50).U32(0);
    b.Id(50).U32(1).Id(1611).Desc("LINES", 9).Text("Lines").I32(0).Id(50).U32(1).Id(1610).Text("thin").Line(2, 0xFF, 1);
    b.Nil();
    b.Id(50).U32(1).Id(1615).Desc("SYM", 9).Text("Symbols").I32(0).Id(50).U32(0);
  }));
  ASSERT_TRUE(pals);
  EXPECT_EQ(pals->GetFillPal(0), nullptr);
  ASSERT_NE(pals->GetLinePal(0), nullptr);
  EXPECT_EQ(pals->GetLinePal(0)->DisplayName, u"Lines");
  EXPECT_EQ(pals->GetFontPal(0), nullptr);
  EXPECT_NE(pals->GetSymbPal(0), nullptr);
  EXPECT_EQ(pals->GetSymbPal(-1), nullptr);
  EXPECT_EQ(pals->GetSymbPal(1), nullptr);
}

Bytes ChartFont(uint8_t bold, uint8_t italic, uint8_t underline, uint8_t strike, int16_t height = -16) {
  return Rec(17, [&](W& b) { b.Id(3502).Text("Arial").I16(height).U32(0xFF).U8(bold).U8(italic).U8(underline).U8(strike); });
}

TEST_F(LegacyGraphicRecords, ChartFontStylesAndDates) {
  auto f = Read<TCTO_SDChartFont>(ChartFont(1, 0, 2, 1));
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Bold);
  EXPECT_FALSE(f->Italic);
  EXPECT_FALSE(f->Underline);
  EXPECT_TRUE(f->StrikeOut);
  struct Case {
    double Stored, Read;
  } dates[] = {{693595, 1}, {693594, 693594}, {0, 0}, {693594 + 40000.5, 40000.5}};
  for (const Case& c : dates) EXPECT_DOUBLE_EQ(LegChartDate(c.Stored), c.Read) << c.Stored;
}

// Reads an inline parameter record from the bytes under graphic version 0.17
// and answers the byte that follows it.
template <class P, class F>
int ReadInline(const Bytes& b, P& p, F&& read, uint8_t minor = 17) {
  LegacyLoadScope scope;
  scope.Context().SetLoadedVersion(kLegCadGrf, 0, minor);
  TMemoryStream s(b);
  TSReader r(s, 0);
  read(r, p);
  return r.ReadByte();
}

TEST_F(LegacyGraphicRecords, VariablePictureAndChartParametersReadInline) {
  TSLPG_VarPictParam v;
  const Bytes vb = Rec(17, [](W& b) { b.Text("$BILD$").U8(2).U8(3).U8(1).U8(4).Bool(true).U8(0xEE).U8(0x55); });
  EXPECT_EQ(ReadInline(vb, v, ReadVarPictParam), 0x55);  // the reserved byte is skipped
  EXPECT_EQ(v.TheVar, u"$BILD$");
  EXPECT_EQ(v.TrcNumb, 2);
  EXPECT_EQ(v.TXWhat, 3);
  EXPECT_EQ(v.ImageSource, 1);
  EXPECT_EQ(v.ImageLayer, 4);
  EXPECT_TRUE(v.PrintIcon);

  // The chart record (nil here), 4 reserved bytes; the kind is always the SSL chart.
  TSLPG_GRFChartParam c;
  c.GRFChartType = 0;
  EXPECT_EQ(ReadInline(Rec(17, [](W& b) { b.Nil().U32(0xFFFFFFFF).U8(7); }), c, ReadGRFChartParam), 7);
  EXPECT_EQ(c.GRFChart, nullptr);
  EXPECT_EQ(c.GRFChartType, 1);

}

TEST_F(LegacyGraphicRecords, PictureKindsKeepTheStreamInStep) {
  // Kind 1 holds its bitmap as a record of its own (type id and fields).
  TSLBT_PictParam bitmap;
  const Bytes bb = Rec(17, [](W& b) {
    b.U8(1).Id(1559).I32(3).U8(0x42).U8(0x4D).U8(0x07);
    b.Bool(true).U32(0x00112233).Bool(true).Zero(3).U8(0x5A);
  });
  EXPECT_EQ(ReadInline(bb, bitmap, ReadPictParam), 0x5A);
  EXPECT_EQ(bitmap.BildType, 1);
  ASSERT_TRUE(bitmap.AnBitmap);
  EXPECT_EQ(bitmap.AnBitmap->FImage, (Bytes{0x42, 0x4D, 0x07}));
  EXPECT_TRUE(bitmap.Transparent);
  EXPECT_EQ(bitmap.MonoColor, 0x00112233u);
  EXPECT_TRUE(bitmap.OriXYLen);
  // A missing bitmap (id 0) leaves the picture empty and the fields after it in place.
  TSLBT_PictParam none;
  EXPECT_EQ(ReadInline(Rec(17, [](W& b) { b.U8(1).Nil().Bool(false).U32(7).Bool(false).Zero(3).U8(0x5B); }), none,
                       ReadPictParam),
            0x5B);
  EXPECT_FALSE(none.AnBitmap);
  EXPECT_EQ(none.MonoColor, 7u);
}

// A graphic of another version embedded as a picture is read by its own
// version; the elements after it are read by the enclosing layout's again.
TEST_F(LegacyGraphicRecords, EmbeddedGraphicKeepsTheEnclosingVersion) {
  const Bytes embedded = Rec(9, [](W& b) { b.Coll(9, {Rectangle(9, 11, 22)}); });
  const Bytes picture = Rec(17, [&](W& b) {
    b.Id(3019).RectBase(SLOT_EPicture, 0, 0, 50, 50).U8(3).Raw(embedded).Bool(false).U32(0).Bool(false).Zero(3);
  });
  const Bytes doc = Rec(17, [&](W& b) { b.Coll(17, {picture, Rectangle(17, 70000, 567)}); });
  LegacyLoadScope scope;
  TMemoryStream stream(doc);
  TSReader r(stream, 0);
  std::unique_ptr<TSObject> o = r.Get();
  EXPECT_EQ(r.Remaining(), 0u);
  auto* coll = dynamic_cast<TSL_Coll*>(o.get());
  ASSERT_NE(coll, nullptr);
  ASSERT_EQ(coll->Items.size(), 2u);
  const auto* pict = dynamic_cast<const TSLO_EPicture*>(coll->Items[0].get());
  ASSERT_NE(pict, nullptr);
  const auto* inner = dynamic_cast<const TSL_Coll*>(pict->PictParam.AnStavix.get());
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->IsInserted);
  EXPECT_EQ(inner->Version.VLo, 9);
  ASSERT_EQ(inner->Items.size(), 1u);
  const auto* innerRect = dynamic_cast<const TSLO_ERectangle*>(inner->Items[0].get());
  ASSERT_NE(innerRect, nullptr);
  EXPECT_EQ(innerRect->XPos, 11);
  const auto* after = dynamic_cast<const TSLO_ERectangle*>(coll->Items[1].get());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->XPos, 70000);
  EXPECT_EQ(after->XWide, 567);
}

// Units and boreholes are kept with the largest factor or x coordinate first;
// the layers by name.
TEST_F(LegacyGraphicRecords, SortedListsPutTheLargestKeyFirst) {
  TSLO_Units units;
  for (double f : {1.0, 1000.0, 0.01, -5.0, 2.5}) {
    auto u = std::make_unique<TSLO_Unit>();
    u->Faktor = f;
    EXPECT_TRUE(units.Insert(std::move(u))) << f;
  }
  std::vector<double> factors;
  for (const auto& u : units.FItems) factors.push_back(static_cast<const TSLO_Unit*>(u.get())->Faktor);
  EXPECT_EQ(factors, (std::vector<double>{1000.0, 2.5, 1.0, 0.01, -5.0}));
  EXPECT_EQ(units.IndexOf(units.FItems[3].get()), 3);
  TSLO_LPBrgL boreholes;
  for (double x : {-3.0, 4512345.5, 20.0}) {
    auto b = std::make_unique<TSLO_LPBrg>();
    b->XCoord = x;
    boreholes.Insert(std::move(b));
  }
  ASSERT_EQ(boreholes.FItems.size(), 3u);
  EXPECT_EQ(double(static_cast<const TSLO_LPBrg*>(boreholes.FItems[0].get())->XCoord), 4512345.5);
  EXPECT_EQ(double(static_cast<const TSLO_LPBrg*>(boreholes.FItems[2].get())->XCoord), -3.0);
}

// A table element's parameters of the given graphic version; from 0.14 on the
// stored selection list is an empty list or nil.
Bytes TableParam(uint8_t minor, bool emptySelectionList) {
  return Rec(minor, [&](W& b) {
    b.Desc("SAMPLES", 9).Bool(false).I16(15);
    if (minor > 12) b.I16(16).I16(17).I16(18);
    b.Line(1, 0, 1).Line(1, 0, 1).Line(1, 0, 1).Nil();
    if (minor > 12) b.Text("BK").Nil();
    b.Bool(false).Bool(true).U8(2);
    if (minor > 13) {
      if (emptySelectionList)
        b.Id(2132).Identity("Stavix30-Selection", 1, 0).U32(0);
      else
        b.Nil();
    }
    b.Zero(13).U8(0x77);
  });
}

TEST_F(LegacyGraphicRecords, TableAndSoundingElementsHaveAtLeastOneSelection) {
  auto oneEmptySelection = [](const LegRecord& list) {
    const auto* c = dynamic_cast<const TColl*>(list.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), 1u);
    const auto* s = c->AtAs<TIVO_DatSelection>(0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IV_Name.empty());
    EXPECT_FALSE(s->Selectors);
  };
  struct Case {
    uint8_t Minor;
    bool EmptyList;
  } cases[] = {{12, false}, {14, true}, {14, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Minor));
    TSLPG_LTableParam t;
    // Whatever the record held before is replaced by what the version stores.
    t.PBArten = u"old";
    t.ReportDefs = std::make_unique<TSObject>();
    EXPECT_EQ(ReadInline(TableParam(c.Minor, c.EmptyList), t, ReadLTableParam, c.Minor), 0x77);
    oneEmptySelection(t.MessSelections);
    if (c.Minor == 12) {
      // Version 0.12: equal margins on all four sides, no sample kinds, no report definitions.
      EXPECT_EQ(t.BottomMargin, 15);
      EXPECT_EQ(t.LeftMargin, 15);
      EXPECT_EQ(t.RightMargin, 15);
      EXPECT_TRUE(t.PBArten.empty());
      EXPECT_FALSE(t.ReportDefs);
    } else {
      EXPECT_EQ(t.RightMargin, 18);
      EXPECT_EQ(t.PBArten, u"BK");
    }
  }
  // Sounding curves: before 0.14 neither list is stored, from 0.14 both may be nil.
  for (uint8_t minor : {10, 15}) {
    SCOPED_TRACE(int(minor));
    TSLPG_ESondiDP so;
    so.PBArten = u"old";
    so.SecSondiName = u"old";
    so.SODiffKomma = 4;
    ReadInline(Rec(minor, [](W& b) { b.SondiDP().U8(0); }), so, ReadESondiDP, minor);
    oneEmptySelection(so.MessSelections);
    oneEmptySelection(so.SecMessSelections);
    EXPECT_EQ(so.PBArten, minor > 10 ? u"BK" : u"");
    EXPECT_TRUE(so.SecSondiName.empty());
    EXPECT_EQ(so.SODiffKomma, minor > 10 ? 2 : 0);
  }
}

TEST_F(LegacyGraphicRecords, FreeingParametersDropsTheRecordsTheyOwn) {
  auto rec = [] { return std::make_unique<TSObject>(); };
  TSLPG_LTableParam t;
  t.ColDefs = rec();
  t.ReportDefs = rec();
  t.MessSelections = rec();
  FreeLTableParam(t);
  EXPECT_FALSE(t.ColDefs || t.ReportDefs || t.MessSelections);

  TSLPG_ESondiDP s;
  s.MessSelections = rec();
  s.SecMessSelections = rec();
  FreeESondiDP(s);
  EXPECT_FALSE(s.MessSelections || s.SecMessSelections);

  TSLPG_EAusbauDP a;
  a.TXTransOpt = rec();
  FreeEAusbauDP(a);
  EXPECT_FALSE(a.TXTransOpt);

  TSLPG_GRFChartParam g;
  g.GRFChart = rec();
  FreeGRFChartParam(g);
  EXPECT_FALSE(g.GRFChart);

  TSLO_Profil p;
  p.ThePrjID.PrjId = u"P1";
  p.ThePrjID.ExtPrjInfo.push_back(u"x");
  p.FrameDefs = rec();
  p.TheSV = rec();
  FreeProfilDP(p);
  EXPECT_TRUE(p.ThePrjID.PrjId.empty());
  EXPECT_TRUE(p.ThePrjID.ExtPrjInfo.empty());
  EXPECT_FALSE(p.FrameDefs);
  EXPECT_TRUE(p.TheSV);  // the location data is not part of the parameters
}

TEST_F(LegacyGraphicRecords, FieldsNotInTheStreamGetTheirDefaults) {
  // A layer column before 0.15 has no layer query: whatever the record held
  // is set back, the query sign to an empty one with a white background.
  TSLPG_EDinColDP d;
  d.SignSVQuery = true;
  d.SVQueryType = 2;
  d.SVQueryDef = u"T*";
  d.SVQuerySign.SignTab = u"X";
  d.SVQuerySign.BackCol = 5;
  d.SVQueryID = 3;
  d.DlgScaleP.BSVerScale = 7;
  d.DlgExtScaleP.UserBreak = true;
  ReadInline(Rec(14, [](W& b) { b.DinColDP(0, 1).U8(0); }), d, ReadEDinColDP, 14);
  EXPECT_FALSE(d.SignSVQuery);
  EXPECT_EQ(d.SVQueryType, 0);
  EXPECT_TRUE(d.SVQueryDef.empty());
  EXPECT_TRUE(d.SVQuerySign.SignTab.empty());
  EXPECT_EQ(d.SVQuerySign.BackCol, 0xFFFFFFu);
  EXPECT_EQ(d.SVQueryID, 0);
  // The dialog scale parameters of the four records: automatic range and scale.
  auto checkScale = [](const TSLPG_ScaleP& s, const TSLPG_ExtScaleP& e) {
    EXPECT_EQ(s.BSVerScale, 0);
    EXPECT_TRUE(s.BSDrawAuto);
    EXPECT_TRUE(s.BSAutoScale);
    EXPECT_FALSE(s.BSPageScale);
    EXPECT_DOUBLE_EQ(s.BSDrawBis, 0);
    EXPECT_FALSE(e.UserBreak);
    EXPECT_TRUE(e.ScaleVon.empty());
  };
  checkScale(d.DlgScaleP, d.DlgExtScaleP);
  EXPECT_FALSE(d.NullBased);
  TSLPG_EProbenDP pr;
  ReadInline(Rec(17, [](W& b) { b.ProbenDP().U8(0); }), pr, ReadEProbenDP);
  checkScale(pr.DlgScaleP, pr.DlgExtScaleP);
  TSLPG_ESondiDP so;
  ReadInline(Rec(17, [](W& b) { b.SondiDP().U8(0); }), so, ReadESondiDP);
  checkScale(so.DlgScaleP, so.DlgExtScaleP);
  TSLPG_EAusbauDP au;
  ReadInline(Rec(17, [](W& b) { b.AusbauDP(1).U8(0); }), au, ReadEAusbauDP);
  checkScale(au.DlgScaleP, au.DlgExtScaleP);
}

}  // namespace
}  // namespace stavix
