// The settings of the previous generation's data-bound elements converted
// into the settings objects of the current elements: log, well, data
// sequence, report and time-line chart (series formulas, aggregations and
// calculated lines).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LegacyGraphicFixtures.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_LogSubLayers.h"
#include "graphics/TS_GraphicSymbol.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_ValueAxis.h"
#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "legacy/LEG_ElementConversion.h"
#include "legacy/LEG_GraphicConversion.h"
#include "legacy/LEG_GraphicRecords.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"

namespace stavix {
namespace {

using legacytest::Rec;
using legacytest::W;

// The tests share one pattern: build a record's bytes in memory, read them as the legacy class,
// convert its DrawParam into a current settings object and compare that object's values. No files
// are involved.
class LegacyElementConversion : public ::testing::Test {
 protected:
  // The graphic classes have to be registered before a test reads its first record or creates a
  // settings object.
  void SetUp() override { legacytest::EnsureLegacyGraphicClasses(); }

  template <class T>
  static std::unique_ptr<T> Read(const Bytes& b, uint8_t minor = 15) {
    // The minor version tells the reader which fields to expect. It has to be the number that was
    // given to Rec, as the report test shows by passing 12 in both places; bytes built for one
    // version and read as another would shift all later fields.
    return legacytest::ReadGraphicRecord<T>(b, minor);
  }
};

// ----------------------------------------------------------------------------- log

TEST_F(LegacyElementConversion, LogWidthSignKindQueryAndFont) {
  struct Case {
    int16_t Width;
    bool Auto;
    int16_t Expected;
    int32_t Escapement;
    uint16_t Align;
  } cases[] = {{0, true, -1, 0, 0}, {25, false, 25, 900, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    auto e = Read<TSLO_EDinCol>(Rec(15, [&](W& b) { b.Id(3051).PGBase(SLOT_EDinCol).DinColDP(c.Width, 3, c.Escapement); }));
    ASSERT_TRUE(e);
    auto log = TS_Stavix::CreateRoot<TSClass_Log>();
    // Width and alignment are noted before the conversion because the automatic case is expected
    // to leave them alone. Comparing with the noted defaults keeps the test right if those
    // defaults change.
    const int16_t before = log->LogLayers()->LogWidth();
    const uint16_t alignBefore = log->LogText()->Schriftart()->TextAlign();
    ConvertLogSettings(e->DrawParam, *log);
    EXPECT_EQ(log->LogLayers()->LogWidthAuto(), c.Auto);
    EXPECT_EQ(log->LogLayers()->LogWidth(), c.Auto ? before : c.Expected);
    // Only turned text gets a new alignment; with an escapement of 0 the log keeps the one it was
    // created with.
    EXPECT_EQ(log->LogText()->Schriftart()->TextAlign(), c.Escapement ? c.Align : alignBefore);
    EXPECT_EQ(log->LogLayers()->MainLayers()->LayerSign()->SignType(), TLayerSignType::dlogst_maincols);
    EXPECT_EQ(log->LogDataSource()->SignSourceType(), TSignSourceType::dlogsst_query);
    EXPECT_EQ(log->LogDataSource()->LayerQuery()->LayerQueryType(), TLayerQueryType::dloglqt_singlequery);
    TSClass_LogLayerSingleQuery& q = *log->LogDataSource()->LayerQuery()->LayerSingleQuery();
    EXPECT_EQ(q.QueryField(), u"PETRO");
    EXPECT_EQ(q.QuerySign()->SignDefs()->MainSign(2)->Index(), 12);
    EXPECT_EQ(q.QuerySign()->Colors()->BackColor(), 6u);
    EXPECT_EQ(log->LogText()->Schriftart()->FontSize(), 10);
    EXPECT_EQ(log->LogText()->LogTextMacro()->TextMacro(), u"$TEXT$");
    EXPECT_EQ(log->LogDataSource()->DataSource(), u"LAYERS");
  }
  // An object of another class is left alone.
  auto other = TS_Stavix::CreateRoot<TSClass_Line>();
  auto e = Read<TSLO_EDinCol>(Rec(15, [](W& b) { b.Id(3051).PGBase(SLOT_EDinCol).DinColDP(5); }));
  // The converter takes any settings object and has to check the class itself. Here it gets a line
  // instead of a log and must return without throwing.
  EXPECT_NO_THROW(ConvertLogSettings(e->DrawParam, *other));
}

// ----------------------------------------------------------------------------- well

TEST_F(LegacyElementConversion, WellConstantWidthAndTableTexts) {
  struct Case {
    uint8_t HorConst;
    bool HasWidth;
  } cases[] = {{3, true}, {0, false}};
  for (const Case& c : cases) {
    auto e = Read<TSLO_EAusbau>(
        Rec(15, [&](W& b) { b.Id(3054).PGBase(SLOT_EAusbau).AusbauDP(c.HorConst, {{6, "FIRST"}, {6, "SECOND"}, {4, "HOLE"}}); }));
    ASSERT_TRUE(e);
    // The object is created by class name and reached through numbered children and properties
    // only. These numbers are therefore part of what the test fixes: renumbering a property of the
    // well breaks it.
    auto well = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(u"TSClass_Well"));
    ConvertWellSettings(e->DrawParam, *well);
    TS_Stavix* scale = well->GetChild(2);
    ASSERT_TRUE(scale);
    // Without a constant width the default width stays and is not used.
    EXPECT_EQ(scale->GetPVWord16(3), c.HasWidth ? 30 : 100);
    EXPECT_EQ(scale->GetPVBoolean(2), c.HasWidth);
    TS_Stavix* text = well->GetChild(5);
    // The child's number is the table type less one: type 4 is found at child 3, type 6 at 5 and
    // type 8 at 7.
    EXPECT_EQ(text->GetChild(3)->GetPVString(3), u"HOLE");    // table type 4
    EXPECT_EQ(text->GetChild(5)->GetPVString(3), u"FIRST");   // table type 6: the first entry
    EXPECT_EQ(text->GetChild(7)->GetPVString(3), u"");        // no entry of table type 8
    EXPECT_EQ(text->GetChild(7)->GetPVByte(2), 0);             // it keeps the default macro
    // Piezometer 2 is hidden; the offsets are the stored distances.
    EXPECT_FALSE(well->GetChild(6)->GetChild(3)->GetPVBoolean(1));
    EXPECT_EQ(well->GetChild(6)->GetChild(4)->GetPVInt16(2), 20);
  }
}

TEST_F(LegacyElementConversion, SamplesWithoutTicksDrawNoTableLines) {
  // Both runs store the same three lines and differ in the tick flag alone, so any difference in
  // the result comes from that flag.
  for (bool ticks : {false, true}) {
    SCOPED_TRACE(ticks);
    auto e = Read<TSLO_EProben>(Rec(15, [&](W& b) {
      b.Id(3056).PGBase(SLOT_EProben).U8(1).U8(2).U8(0).I16(30).I16(0).Bool(true).Bool(false).Text("BK");
      b.U8(1).U8(2).Bool(true).Text("$NR$").Bool(false).Bool(ticks).Font(-16).U32(0);
      // Every line gets a style of its own, 1, 2 and 3, so that the checks can tell which stored
      // line ended up where.
      b.Line(1, 1, 1).Line(2, 2, 1).Line(3, 3, 1).Bool(true).Bool(true).Bool(false).Zero(13);
    }));
    ASSERT_TRUE(e);
    auto samples = TS_Stavix::CreateStavixClassByID(GetStavixClassGUID(u"TSClass_Samples"));
    ConvertSampleSettings(e->DrawParam, *samples);
    TS_Stavix* draw = samples->GetChild(3);
    EXPECT_EQ(draw->GetPVByte(1), 0);  // graphic
    TS_Stavix* table = draw->GetChild(4);
    // Boundaries from the boundary line, sides from the frame line, ticks from the tick line.
    const uint8_t styles[] = {1, 3, 2};
    for (uint8_t id = 1; id <= 3; ++id)
      EXPECT_EQ(table->GetChild<TSClass_Line>(id)->Style(), ticks ? styles[id - 1] : 0) << int(id);
    // The rectangle height is not stored: the symbol spans the interval.
    EXPECT_TRUE(draw->GetChild(3)->GetChild(1)->GetPVBoolean(7));
    // The stored width of 30 is taken over unchanged.
    EXPECT_EQ(draw->GetChild(3)->GetChild(1)->GetPVWord16(5), 30);
    EXPECT_EQ(samples->GetChild(4)->GetChild(2)->GetPVString(2), u"$NR$");
    // The stored height is -16, and 12 points agrees with 16 * 72 / 96. The report column and the
    // axis labels expect the same result from the same height.
    EXPECT_EQ(samples->GetChild(4)->GetChild<TSClass_Font>(3)->FontSize(), 12);
  }
}

// ----------------------------------------------------------------------------- data sequence

TEST_F(LegacyElementConversion, DataSequenceDrawKindsAndTableValues) {
  struct Case {
    uint8_t TypVerb;
    TDataSeqDrawType Kind;
    bool TableValues;
  } cases[] = {{1, TDataSeqDrawType::dsqdt_Curve, true},
               {2, TDataSeqDrawType::dsqdt_bar, true},
               {3, TDataSeqDrawType::dsqdt_table, true},
               {4, TDataSeqDrawType::dsqdt_symbols, false},
               {0, TDataSeqDrawType::dsqdt_symbols, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.TypVerb));
    // The -1 is the stored symbol width. It is replaced while reading, before any conversion,
    // which is why the record is checked first and the converted symbol later shows 10 as well.
    auto e = Read<TSLO_ESondi>(Rec(15, [&](W& b) { b.Id(3064).PGBase(SLOT_ESondi).SondiDP(c.TypVerb, -1); }));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->DrawParam.SOPointWideX, 10);  // -1 reads 10
    auto seq = TS_Stavix::CreateRoot<TSClass_DataSeq>();
    ConvertDataSeqSettings(e->DrawParam, *seq);
    // The legacy record describes a single parameter, so it becomes one series, and the axis
    // settings go to the sequence as a whole.
    ASSERT_EQ(seq->Serien()->Count(), 1);
    TSClass_DataSeqSerie& serie = *seq->Serien()->Serie(0);
    EXPECT_EQ(serie.ParamDef()->ParamName(), u"DPH");
    EXPECT_EQ(serie.Graphic()->DrawType(), c.Kind);
    EXPECT_EQ(serie.Graphic()->Tabelle()->DrawValues(), c.TableValues);
    EXPECT_EQ(serie.Graphic()->Symbol()->XWide(), 10);
    EXPECT_EQ(serie.Graphic()->Symbol()->YWide(), 14);
    EXPECT_EQ(serie.Graphic()->Symbol()->Symbol()->SymbolDefs()->Index(), 6);
    EXPECT_EQ(seq->TiefenAchse()->Skala()->AnzahlTeil(), 4);
    EXPECT_DOUBLE_EQ(seq->ParameterAchse()->Skala()->Step(), 5);
    EXPECT_EQ(seq->ParameterAchse()->Skala()->UserAbstCMM(), 30);
    EXPECT_EQ(seq->ParameterAchse()->Darstellung()->BottomRight()->MainTick()->Line()->Color(), 3);
  }
}

// ----------------------------------------------------------------------------- report

TEST_F(LegacyElementConversion, ReportColumnsAndEqualMarginsBeforeVersion13) {
  // Version 12 stores a single margin of 15 and no report definitions. The reader has to fill the
  // right margin from it and leave ReportDefs empty, and the conversion then works with a complete
  // record.
  auto e = Read<TSLO_ELTable>(Rec(12, [](W& b) {
    b.Id(3073).PGBase(SLOT_ELTable).Desc("SAMPLES", 9).Bool(true).I16(15);
    b.Line(1, 0, 1).Line(2, 0, 1).Line(3, 0, 1);
    // A collection of one column; its text, translation 4, font and width 300 are the values
    // compared below.
    b.Id(50).U32(1).Id(3072).Text("$NR$").U8(9).U8(4).Font(-16).U32(0xFF).U8(1).U8(2).I16(300);
    b.Bool(true).Bool(true).Bool(false).Zero(5);
    b.Bool(false).Bool(true).U8(2).Zero(13);
  }), 12);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->DrawParam.RightMargin, 15);
  EXPECT_FALSE(e->DrawParam.ReportDefs);
  auto report = TS_Stavix::CreateRoot<TSClass_Report>();
  ConvertReportSettings(e->DrawParam, *report);
  ASSERT_EQ(report->ReportCols()->Count(), 1);
  TSClass_ReportCol& col = *report->ReportCols()->Col(0);
  EXPECT_EQ(col.TextParams()->Text(), u"$NR$");
  EXPECT_EQ(col.TextParams()->Translation(), 4);
  EXPECT_EQ(col.ColParams()->ColWide(), 300);
  EXPECT_EQ(col.Font()->FontSize(), 12);
  // An empty column list gets its one default column.
  TSLPG_LTableParam empty;
  // The report still holds the column of the first conversion. A count of 1 afterwards shows that
  // a conversion replaces the columns and does not add to them.
  ConvertReportSettings(empty, *report);
  EXPECT_EQ(report->ReportCols()->Count(), 1);
}

// ----------------------------------------------------------------------------- time line

Bytes Series(uint16_t id, const std::string& type, const std::string& field, int16_t typ, int16_t idIndex,
             double underLimit = 0.5, double factor = 1, bool invert = false, const std::string& invId = "",
             bool legend = true) {
  // Arguments that a test leaves out give a plain series: factor 1, no inversion, no object index.
  // The type id chooses the class, and only 3552 has the pen and pointer fields at the end, so the
  // id must agree with what is written.
  return Rec(15, [&](W& b) {
    // The title is made from idIndex, so a series can be recognised after the conversion: number 1
    // is called "S1". The same number is what calculated lines use to find their series, and two
    // entries may share it.
    b.Id(id).Desc(type, 4).Text(field).Text("S" + std::to_string(idIndex)).I16(0).I16(idIndex).Bool(false);
    // typ decides what becomes of the entry: with 0 it is a series of its own, with 1 it
    // aggregates another one, and with 4 it is a mean line that is added to a series.
    b.I16(0).I16(typ).Real(factor).Real(underLimit).Bool(legend).Bool(true).Bool(false).I16(0).I16(typ == 0 ? 1 : 0);
    b.Text("").Bool(invert).Short(invId, 16);
    if (id == 3552) {
      b.Id(3501).U32(0x0000FF).U8(4).U8(1).I16(2).Bool(true).U8(0);
      // The pointer: a dotted green pen, a brush of colour 0x123456, a circle of 3 by 4.
      b.Id(3503).Id(3501).U32(0x00FF00).U8(4).U8(2).I16(1).Bool(true).Id(3500).U32(0x123456).U8(0);
      b.U8(1).I16(3).I16(4).Bool(true).Bool(false).Bool(false).Bool(false).Bool(false);
    }
  });
}

Bytes Axis(const std::string& title) {
  return Rec(15, [&](W& b) {
    b.Id(3509).Bool(true).Bool(true).Bool(true).Nil().Text("0.0").Text("dd.mm.yyyy").Bool(false).Nil().Double(1);
    // The label angle is stored in degrees and the font holds tenths, so 90 is read back as 900.
    // The name, the height of -16 and the bold flag belong to the label font.
    b.Bool(false).Bool(true).I16(90).Id(3502).Text("Arial").I16(-16).U32(0).U8(1).U8(0).U8(0).U8(0);
    b.Bool(false).I16(0).I16(0).U8(0).Bool(false).Double(0).Double(0).I16(0).I16(0).Nil().Bool(false).I16(0).I16(0);
    b.Bool(false).Nil().Nil().Id(3507).I16(0).Text(title).Nil().I16(0).Bool(true);
  });
}

Bytes TimeLineChart(const std::vector<Bytes>& series) {
  return Rec(15, [&](W& b) {
    b.Id(3556).Identity("Stavix30-Chart", 1, 0).U32(0xFFFFFF).Id(3500).U32(0).U8(1);
    // Three axes follow one another in a fixed order, first the time axis, then the left and the
    // right value axis. Their titles differ so that a mix-up would show in the checks.
    b.U8(0).U8(0).I16(0).I16(0).U8(0).Bool(true).U32(0).Raw(Axis("Time")).Nil().I16(0).Bool(false);
    b.Nil().Nil().Nil().Raw(Axis("Level")).Nil().Nil().I16(0).I16(0).I16(0).I16(0).Raw(Axis("Right")).Nil().Nil();
    // The count comes from the vector, so it can't disagree with the series written after it.
    b.Bool(false).Bool(false).Id(50).U32(uint32_t(series.size()));
    for (const Bytes& s : series) b.Raw(s);
    b.Text("").I16(0).I16(0);
    // Stored dates are higher than the ones in memory by 693594: the reader turns 693594 + 100
    // into 100, the FirstDate that the tests expect.
    b.Identity("Stavix30-Z-Layout", 1, 0).U8(0).Double(693594 + 100).Double(693594 + 200).Bool(false);
  });
}

TEST_F(LegacyElementConversion, TimeLineFormulas) {
  // The first field is "LEVEL|M", and the part from the bar on must not reach the formula. The
  // second series adds a factor of 2.5 and the inversion.
  auto chart = Read<TCTO_SDZeitreihe>(TimeLineChart({Series(3550, "WL", "LEVEL|M", 0, 1),
                                                     Series(3550, "WL", "LEVEL", 0, 2, 0.5, 2.5, true)}));
  ASSERT_TRUE(chart);
  EXPECT_DOUBLE_EQ(chart->FirstDate, 100);
  const auto& items = LegItems(chart->SeriesList);
  ASSERT_EQ(items.size(), 2u);
  // The lower limit of 0.5 is written with two decimals as @B0.50. A factor of 1 and a missing
  // inversion add nothing, so the formula ends there.
  EXPECT_EQ(LegTimeLineFormula(*dynamic_cast<const TCTO_SDBaseSeries*>(items[0].get())), u"$WL:LEVEL@B0.50$");
  EXPECT_EQ(LegTimeLineFormula(*dynamic_cast<const TCTO_SDBaseSeries*>(items[1].get())),
            u"$WL:LEVEL@B0.50$ / 2.5000 * (-1)");
}

TEST_F(LegacyElementConversion, TimeLineAggregationsAndCalculatedLines) {
  TSLPG_GRFChartParam p;
  // Five entries are stored, and three become series. The fourth is a calculated line for number 1
  // and the fifth one for number 7, which doesn't exist, so neither shows up as a series of its
  // own.
  p.GRFChart = Read<TCTO_SDZeitreihe>(TimeLineChart({
      Series(3552, "WL", "LEVEL", 0, 1, 0.5, 1, false, "INDEX=3"),
      Series(3550, "WL", "LEVEL", 1, 2, 0.5, 1, false, "INDEX=0"),
      Series(3550, "PH", "VALUE", 0, 3, 0.5, 1, false, "index=4"),
      Series(3552, "WL", "LEVEL", 4, 1),
      Series(3550, "WL", "LEVEL", 3, 7),
  }));
  ASSERT_TRUE(p.GRFChart);
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  ConvertTimeLineSettings(p, *params);
  EXPECT_EQ(params->SDChart()->ChartType(), TCTO_DiagrammTyp::sdtTimeLine);
  TS_Stavix& series = *params->TimeLineDrawSeries()->Series();
  ASSERT_EQ(series.Count(), 3);
  TS_Stavix& s1 = *series.ObjectAt(0);
  TS_Stavix& s2 = *series.ObjectAt(1);
  TS_Stavix& s3 = *series.ObjectAt(2);
  EXPECT_EQ(s1.GetPVString(1), u"S1");
  EXPECT_EQ(s1.GetChild(3)->GetPVString(4), u"$WL:LEVEL@B0.50$");
  EXPECT_EQ(s1.GetChild(3)->GetPVWord16(2), 3);   // INDEX=3
  // An index of 0 is a case of its own: it changes the kind in property 1 and is not stored as
  // object number 0.
  EXPECT_EQ(s2.GetChild(3)->GetPVByte(1), 1);     // INDEX=0
  // A lower-case index changes nothing: the object index keeps its default.
  EXPECT_EQ(s3.GetChild(3)->GetPVWord16(2), 1);
  EXPECT_EQ(s3.GetChild(3)->GetPVByte(1), 8);
  // Series 2 aggregates series 1 only; its own formula is emptied.
  EXPECT_EQ(s2.GetPVByte(2), 1);
  // Only series 1 has the data type and field of series 2; series 3 reads PH and VALUE and must
  // not be in the list.
  EXPECT_EQ(s2.GetChild(8)->GetChild<TSClass_IDList>(1)->GetSeparatedIDs(u','), u"1");
  EXPECT_EQ(s2.GetChild(3)->GetPVString(4), u"");
  // The mean line of number 1 goes to series 1; number 7 matches none.
  ASSERT_TRUE(s1.GetChild(6));
  ASSERT_EQ(s1.GetChild(6)->Count(), 1);
  EXPECT_EQ(s1.GetChild(6)->ObjectAt(0)->GetPVByte(1), 1);  // tlsl_mean
  EXPECT_EQ(s1.GetChild(6)->ObjectAt(0)->GetChild<TSClass_Line>(3)->Color(), 0x0000FF);
  ASSERT_TRUE(s3.GetChild(6));
  // The list of calculated lines exists for every series here but stays empty where no line refers
  // to it.
  EXPECT_EQ(s3.GetChild(6)->Count(), 0);
  // The line series draws its symbols (pointer visible, style 1).
  EXPECT_TRUE(s1.GetChild(5)->GetPVBoolean(10));
  // Its symbol is the pointer's: a circle filled with the brush colour,
  // outlined by the pointer's pen, four times the pointer's size.
  auto* symbol = s1.GetChild(5)->GetChild<TSClass_DataSeqSymbol>(11);
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->Symbol()->SymbolDefs()->Index(), 56);
  // The pointer is stored as 3 by 4, so 4 * 3 = 12 is its width and 4 * 4 = 16 its height.
  EXPECT_EQ(symbol->XWide(), 12);
  EXPECT_EQ(symbol->YWide(), 16);
  const TSClass_SignOutLine& outline = *symbol->Symbol()->SignOutLine();
  EXPECT_EQ(outline.Sign()->SignDefs()->MainSign(1)->Index(), 1);
  EXPECT_EQ(outline.Sign()->Colors()->SignColor(), 0x123456u);
  EXPECT_EQ(outline.OutLine()->Color(), 0x00FF00);
  EXPECT_EQ(outline.OutLine()->Style(), 3);  // dotted
  // The time axis: title, fixed range from the dates, label font; the value axes.
  TS_Stavix& timeLine = *params->SDChart()->TimeLineChart();
  EXPECT_EQ(timeLine.GetChild(1)->GetPVString(1), u"Time");
  EXPECT_EQ(timeLine.GetChild(1)->GetChild(2)->GetPVByte(1), 1);
  // This is the chart's first date after the reader has taken off the 693594, not the stored
  // number.
  EXPECT_DOUBLE_EQ(timeLine.GetChild(1)->GetChild(2)->GetPVTDateTime(2), 100);
  auto* labels = timeLine.GetChild(1)->GetChild(4)->GetChild<TSClass_Font>(7);
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->FontSize(), 12);
  EXPECT_EQ(labels->FontAngle(), 900);
  EXPECT_TRUE(labels->FontBold());
  EXPECT_EQ(timeLine.GetChild(2)->GetPVString(3), u"Level");
  // Minimum and maximum 0 keep the user range values.
  EXPECT_DOUBLE_EQ(timeLine.GetChild(2)->GetChild<TSClass_ValueAxisParams>(4)->UserBis(),
                   TS_Stavix::CreateRoot<TSClass_ValueAxisParams>()->UserBis());
}

// An object index is read only when the text after "INDEX=" is a 32-bit
// integer; a longer number changes nothing rather than wrapping round.
TEST_F(LegacyElementConversion, TimeLineObjectIndexOutOfRange) {
  TSLPG_GRFChartParam p;
  // Both texts are exactly 16 characters long, the size of the field that Series writes, so no
  // digit is cut off and the converter sees the full number.
  p.GRFChart = Read<TCTO_SDZeitreihe>(TimeLineChart({
      Series(3550, "WL", "LEVEL", 0, 1, 0.5, 1, false, "INDEX=4294967296"),
      Series(3550, "WL", "LEVEL", 0, 2, 0.5, 1, false, "INDEX=4294967299"),
  }));
  ASSERT_TRUE(p.GRFChart);
  auto params = TS_Stavix::CreateRoot<TSClass_SDChartParams>();
  ConvertTimeLineSettings(p, *params);
  TS_Stavix& series = *params->TimeLineDrawSeries()->Series();
  ASSERT_EQ(series.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The two numbers are chosen so that wrapping would show. 4294967296 is 2^32 and would wrap to
    // 0, which changes property 1 as INDEX=0 does; 4294967299 would wrap to 3 and appear here. The
    // defaults 1 and 8 rule out both.
    EXPECT_EQ(series.ObjectAt(i)->GetChild(3)->GetPVWord16(2), 1);
    EXPECT_EQ(series.ObjectAt(i)->GetChild(3)->GetPVByte(1), 8);
  }
}

}  // namespace
}  // namespace stavix
