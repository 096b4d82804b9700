// The data-sequence settings: defaults of a new definition, storing and
// reading it back, the sources and names derived from parameter names, the
// flags of colour legends and the series collection, and the portal control
// of the value range.
#include <gtest/gtest.h>

#include <vector>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_ValueAxis.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignOutLine.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

// GoogleTest builds a new fixture object for each test, so every test works on its own definition
// and may change it freely without affecting the next one.
class DataSeqDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs again before each test, so these three calls are repeated within one process and
    // must tolerate that. They come before CreateRoot, as in the range control test below.
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddChartClasses();
    seq_ = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  }

  // Relies on the one series a new definition already contains. It returns a reference into the
  // collection owned by seq_, so the result must not outlive the fixture.
  TSClass_DataSeqSerie& First() { return *seq_->Serien()->Serie(0); }

  StavixPtr<TSClass_DataSeq> seq_;
};

// Saves the source and loads the bytes into a separate root, which the caller owns. What a test
// reads from the result therefore came through the stream and is not shared with the source.
StavixPtr<TSClass_DataSeq> StreamBack(TSClass_DataSeq& source) {
  TStavixStream s;
  source.SaveStavixClassToStream(s);
  // Writing leaves the position behind the stored data; without going back to 0 the load would
  // start at the end and find nothing.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  back->LoadStavixClassFromStream(s);
  return back;
}

TEST_F(DataSeqDefinitionTest, NewDefinitionHasOneSeriesAndTheDefaultsOfItsParts) {
  // An ASSERT, because First() dereferences series 0 and the rest of the test would be meaningless
  // without it.
  ASSERT_EQ(seq_->Serien()->Count(), 1);
  const TSClass_DataSeqSerie& s = First();
  EXPECT_EQ(s.Graphic()->DrawType(), TDataSeqDrawType::dsqdt_bar);
  EXPECT_EQ(s.ParamDef()->MFrameObjIndex(), 1);
  EXPECT_EQ(s.SerieType(), TDataSeqSerieType::dsst_normal);
  EXPECT_TRUE(s.Graphic()->Curve()->CloseToAxis());
  EXPECT_DOUBLE_EQ(s.Graphic()->Curve()->CutCurveDistance(), 1);
  EXPECT_EQ(s.Graphic()->Curve()->CurveLegend()->ChartSerie(), 1);
  EXPECT_EQ(s.Graphic()->Tabelle()->Decimals(), 2);
  EXPECT_TRUE(s.Graphic()->Link()->DrawValues());
  EXPECT_FALSE(s.Graphic()->Link()->UseLink());

  // The curve fill: a user-coloured brush sign 17 in yellow.
  const TSClass_GraphicSign* sign = s.Graphic()->Curve()->SignOutLine()->Sign();
  EXPECT_EQ(sign->SignDefs()->SignType(), FTSL_Brush);
  EXPECT_EQ(sign->SignDefs()->MainSign(1)->Index(), 17);
  EXPECT_TRUE(sign->Colors()->UserDefined());
  // 65535 is 0x00FFFF: with red in the lowest byte that is red 255, green 255 and blue 0, which
  // makes yellow.
  EXPECT_EQ(sign->Colors()->SignColor(), 65535u);

  // Symbols turn from 0 in the positive sense: a value of 30 is drawn at 30.
  const TSClass_AngleParam* angle = s.Graphic()->AngleParam();
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(angle->ZeroPosition(), 0);
  EXPECT_EQ(angle->Direction(), TRotationDir::rot_positiv);
  EXPECT_DOUBLE_EQ(angle->Angle(30), 30);

  const TSClass_DataSeqSeriesOptions& o = *seq_->DrawSeries()->SeriesOptions();
  EXPECT_FALSE(o.ArangeHorizontal());
  EXPECT_TRUE(o.DrawEmptySeries());
  EXPECT_TRUE(o.AutoHorizontalWide());
  // The user width and distance have defaults of their own even while the automatic flags are on,
  // so the flags and the numbers are checked separately.
  EXPECT_EQ(o.UserHorizontalWide(), 400);
  EXPECT_TRUE(o.AutoHorizontalDistance());
  EXPECT_EQ(o.UserHorizontalDistance(), 100);
  EXPECT_DOUBLE_EQ(seq_->DrawSeries()->SeriesExtOptions()->CutCurveDistance(), 1);

  // Label alignments of the two axes and of the caption.
  EXPECT_EQ(seq_->ParameterAchse()->Beschriftung()->Schriftart()->TextAlign(), 14);
  EXPECT_EQ(seq_->TiefenAchse()->Beschriftung()->Schriftart()->TextAlign(), 10);
  EXPECT_EQ(seq_->Layout()->SeqCaption()->Schriftart()->TextAlign(), 6);
  EXPECT_TRUE(seq_->Layout()->SeqCaption()->DrawCaption());

  // The depth axis: step 1, no ticks on the right, a long top-left main tick.
  const TSClass_DepthAxis& depth = *seq_->TiefenAchse();
  EXPECT_DOUBLE_EQ(depth.Skala()->Step(), 1);
  EXPECT_EQ(depth.Skala()->AnzahlHaupt(), 2);
  EXPECT_EQ(depth.Beschriftung()->AnzKomma(), 1);
  ASSERT_NE(depth.Darstellung(), nullptr);
  // The bottom right side is checked by its tick lengths and, for the main tick, also by
  // DefaultLength; the top left side is checked by DefaultLength alone.
  EXPECT_EQ(depth.Darstellung()->BottomRight()->MainTick()->TickLength(), 0);
  EXPECT_EQ(depth.Darstellung()->BottomRight()->HelpTick()->TickLength(), 0);
  EXPECT_EQ(depth.Darstellung()->TopLeft()->MainTick()->DefaultLength, 10);
  EXPECT_EQ(depth.Darstellung()->TopLeft()->HelpTick()->DefaultLength, 0);
  EXPECT_EQ(depth.Darstellung()->BottomRight()->MainTick()->DefaultLength, 0);
}

// Each value stored here differs from the default of a new definition, for example index 0 against
// 1, width 250 against 400 and alignment 2 against 6. A value lost on the way would come back as
// its default and fail the comparison.
TEST_F(DataSeqDefinitionTest, StoredDefinitionReadsBackWithItsValuesAndSeries) {
  seq_->Serien()->AddSerie();
  TSClass_DataSeqSerie& second = *seq_->Serien()->Serie(1);
  second.ParamDef()->SetParamName(u"-}  PH");
  second.ParamDef()->SetMFrameObjIndex(0);
  second.SetUserCaption(u"pH");
  second.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_CurveSymbols);
  second.Graphic()->Curve()->SetCutCurveDistance(2.5);
  second.LegendMacros()->AddMacro(u"%LEG");
  seq_->TiefenAchse()->SetAlignElevation(true);
  seq_->TiefenAchse()->SetStartElevation(12.5);
  seq_->Layout()->Gitter()->SetDrawWithOutData(true);
  seq_->DrawSeries()->SeriesOptions()->SetUserHorizontalWide(250);
  seq_->Layout()->SeqCaption()->Schriftart()->SetTextAlign(2);

  auto back = StreamBack(*seq_);
  // The root that is read into already starts with one series, and two were stored. A count of 2
  // shows that loading replaces the default series; appending would give 3.
  ASSERT_EQ(back->Serien()->Count(), 2);
  const TSClass_DataSeqSerie& s = *back->Serien()->Serie(1);
  EXPECT_EQ(s.ParamDef()->ParamName(), u"-}  PH");
  EXPECT_EQ(s.ParamDef()->MFrameObjIndex(), 0);
  EXPECT_EQ(s.UserCaption(), u"pH");
  EXPECT_EQ(s.Graphic()->DrawType(), TDataSeqDrawType::dsqdt_CurveSymbols);
  EXPECT_DOUBLE_EQ(s.Graphic()->Curve()->CutCurveDistance(), 2.5);
  ASSERT_NE(s.LegendMacros(), nullptr);
  EXPECT_EQ(s.LegendMacros()->GetMasterLegendMacro(), u"%LEG");
  EXPECT_TRUE(back->TiefenAchse()->AlignElevation());
  EXPECT_DOUBLE_EQ(back->TiefenAchse()->StartElevation(), 12.5);
  EXPECT_TRUE(back->Layout()->Gitter()->DrawWithOutData());
  EXPECT_EQ(back->DrawSeries()->SeriesOptions()->UserHorizontalWide(), 250);
  // A stored value wins over a default given to new items.
  EXPECT_EQ(back->Layout()->SeqCaption()->Schriftart()->TextAlign(), 2);
  // Run-time data exists for series read from a file.
  EXPECT_NE(s.SeriesData(), nullptr);

  // The class XML form keeps the same values.
  auto xml = TS_Stavix::CreateRoot<TSClass_DataSeq>();
  // The XML is produced from seq_, not from the object read back above, so this check does not
  // depend on the binary form being right.
  xml->LoadFromClassXMLString(seq_->SaveToClassXMLString());
  ASSERT_EQ(xml->Serien()->Count(), 2);
  EXPECT_EQ(xml->Serien()->Serie(1)->ParamDef()->ParamName(), u"-}  PH");
  EXPECT_DOUBLE_EQ(xml->TiefenAchse()->StartElevation(), 12.5);
  EXPECT_EQ(xml->Serien()->Serie(1)->Graphic()->DrawType(), TDataSeqDrawType::dsqdt_CurveSymbols);
}

// One row of the source test: the two names to set, then the source and the measurement flag
// expected from them. The query flag has no column because it follows from the source.
struct SourceCase {
  const char16_t* paramName;
  const char16_t* queryName;
  TSV_DataSequenceSource source;
  bool fromMeasurement;
};

TEST_F(DataSeqDefinitionTest, SourceFollowsTheMarkOfTheNameAndAQueryWins) {
  // The rows pin down where a mark ends: "->" is followed by one blank, the other marks by two. So
  // "-|  LAYERS:FIELD" is a layer source, while the same text with a single blank counts as a
  // plain data sequence name. The last two rows show that a query name decides, whether the
  // parameter name has a mark or is empty.
  const std::vector<SourceCase> cases = {
      {u"-> PH", u"", dsqsource_Samples, false},
      {u"-|  LAYERS:FIELD", u"", dsqsource_Layers, false},
      {u"-+  DEPTH", u"", dsqsource_GeneralData, false},
      {u"-}  PH", u"", dsqsource_MESSamples, true},
      {u"-;  PH", u"", dsqsource_MESFilters, true},
      {u"-:  PH", u"", dsqsource_MESObject, true},
      {u"SPT", u"", dsqsource_DataSequence, false},
      {u"-| LAYERS:FIELD", u"", dsqsource_DataSequence, false},  // one blank is no mark
      {u"-}  PH", u"Q1", dsqsource_Query, false},
      {u"", u"Q1", dsqsource_Query, false},
  };
  // The same parameter object serves all rows. Each row sets both names, so nothing is carried
  // over from the row before.
  TSClass_DataSeqParam& p = *First().ParamDef();
  for (const SourceCase& c : cases) {
    // The row number is the distance of c from the start of the vector, which works only because
    // the loop takes c by reference; a copy would have an unrelated address.
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases.data()));
    p.SetParamName(c.paramName);
    p.SetQueryName(c.queryName);
    EXPECT_EQ(p.DataSequenceSource(), c.source);
    EXPECT_EQ(p.ParamFromMeasurement(), c.fromMeasurement);
    EXPECT_EQ(p.ParamFromQuery(), c.source == dsqsource_Query);
    // The optional macro is allowed for exactly the two groups tested above, measurement sources
    // and queries. A layer or sample row expects false.
    EXPECT_EQ(First().Graphic()->Tabelle()->OptionalMacroAllowed(), c.fromMeasurement || c.source == dsqsource_Query);
  }
}

// A layer name consists of the mark, the table, a colon and the field. From "-|  LAYERS:FIELD" the
// table lookup takes the part between mark and colon, and the caption takes the part after the
// colon.
TEST_F(DataSeqDefinitionTest, LayerParameterGivesItsTableAndFieldCaption) {
  TSClass_DataSeqSerie& s = First();
  s.ParamDef()->SetParamName(u"-|  LAYERS:FIELD");
  EXPECT_EQ(s.ParamDef()->DataSequenceSource(), dsqsource_Layers);
  EXPECT_EQ(TSClass_DataSeqSerie::GetLayerTabName(s.GetFinalFirstParamName(nullptr)), u"LAYERS");
  EXPECT_EQ(s.GetCaptionParamName(nullptr), u"FIELD");
  // Without a colon the text after the mark is not taken as a table, so "-|  LAYERS" gives an
  // empty name just as the bare mark does.
  EXPECT_EQ(TSClass_DataSeqSerie::GetLayerTabName(u"-|  LAYERS"), u"");
  EXPECT_EQ(TSClass_DataSeqSerie::GetLayerTabName(u"-|  "), u"");

  // A caption wins; the editor name shows both.
  s.SetUserCaption(u"Grain");
  EXPECT_EQ(s.GetCaptionParamName(nullptr), u"Grain");
  EXPECT_EQ(s.GetUserClassName(), u"-|  LAYERS:FIELD (Grain)");

  // A name without mark keeps its colon.
  s.SetUserCaption(u"");
  s.ParamDef()->SetParamName(u"A:B");
  EXPECT_EQ(s.GetCaptionParamName(nullptr), u"A:B");
}

TEST_F(DataSeqDefinitionTest, FinalNamesWithoutObjectStayAsWritten) {
  EXPECT_EQ(TSClass_DataSeqSerie::GetFinalParamName(u"$HEAD", nullptr), u"$HEAD");
  // The exception to keeping names as written: a name of blanks only is reduced to an empty one.
  EXPECT_EQ(TSClass_DataSeqSerie::GetFinalParamName(u"   ", nullptr), u"");
  EXPECT_EQ(TSClass_DataSeqSerie::GetFinalParamName(u"SPT", nullptr), u"SPT");
  TSClass_DataSeqSerie& s = First();
  // The second name comes from the parameter of the series' link, the first from the series' own
  // parameter. The first is still unset here, which is why the editor name below consists only of
  // a message in parentheses.
  s.Graphic()->Link()->ParamDef()->SetParamName(u"SPT2");
  EXPECT_EQ(s.GetFinalSecondParamName(nullptr), u"SPT2");
  EXPECT_EQ(s.GetUserClassName(), u"(" + GetMessage(1038) + u")");

  // With an object an empty name reads the object's first data sequence.
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The services are shared by the whole process, so a copy is kept and put back at the end. The
  // checks in between are EXPECTs, which carry on after a failure; an ASSERT would leave the test
  // before the services are restored.
  const TDataSeqObjectServices saved = DataSeqObjectServices();
  // The replacement ignores the object and returns a fixed name, so "CPT1" in a result can only
  // have come through this service.
  DataSeqObjectServices().GetFirstName = [](TSClass_StavixObject&) { return String(u"CPT1"); };
  EXPECT_EQ(TSClass_DataSeqSerie::GetFinalParamName(u" ", location.get()), u"CPT1");
  EXPECT_EQ(s.GetFinalFirstParamName(location.get()), u"CPT1");
  EXPECT_EQ(s.GetCaptionParamName(location.get()), u"CPT1");
  // The service fills in for a missing name only; a written name is kept even when an object is
  // given.
  EXPECT_EQ(TSClass_DataSeqSerie::GetFinalParamName(u"SPT", location.get()), u"SPT");
  DataSeqObjectServices() = saved;
}

// One row of the legend test: the draw type and legend type to set, then whether a chart legend or
// a series legend is expected to be in effect.
struct LegendCase {
  TDataSeqDrawType drawType;
  TColorLegendType type;
  bool chart, serie;
};

TEST_F(DataSeqDefinitionTest, ColourLegendsOnlyForCurvesAndBars) {
  const std::vector<LegendCase> cases = {
      {TDataSeqDrawType::dsqdt_Curve, TColorLegendType::tclt_chart, true, false},
      {TDataSeqDrawType::dsqdt_bar, TColorLegendType::tclt_chart, true, false},
      {TDataSeqDrawType::dsqdt_CurveSymbols, TColorLegendType::tclt_chart, true, false},
      {TDataSeqDrawType::dsqdt_table, TColorLegendType::tclt_chart, false, false},
      {TDataSeqDrawType::dsqdt_symbols, TColorLegendType::tclt_chart, false, false},
      {TDataSeqDrawType::dsqdt_Curve, TColorLegendType::tclt_serie, false, true},
      {TDataSeqDrawType::dsqdt_symbols, TColorLegendType::tclt_serie, false, false},
  };
  TSClass_DataSeqSerie& s = First();
  TSClass_DataSeqCurveLegend& legend = *s.Graphic()->Curve()->CurveLegend();
  // The chart name and the colour sequence are both filled in before the loop, so in each row only
  // the draw type and the legend type decide which legend applies.
  legend.SetUseLegend(true);
  legend.SetChartName(u"Pie");
  legend.SetDataSequenceParam(u"COLORS");
  for (const LegendCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases.data()));
    s.Graphic()->SetDrawType(c.drawType);
    legend.SetColorLegendType(c.type);
    EXPECT_EQ(s.UseChartLegend(), c.chart);
    EXPECT_EQ(s.UseSeriesLegend(), c.serie);
    EXPECT_EQ(s.HasColorLegend(), c.chart || c.serie);
    // The name is looked up as "pIE" although "Pie" was set, so the comparison must ignore case. A
    // set name is not enough: the link counts only while the chart legend is in effect, so the
    // table and symbol rows expect false.
    EXPECT_EQ(seq_->Serien()->IsLinkedTo(u"pIE"), c.chart);
  }
  // Without a name nothing is linked, and off means off.
  s.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  legend.SetColorLegendType(TColorLegendType::tclt_chart);
  legend.SetUseLegend(false);
  EXPECT_FALSE(s.UseChartLegend());
  legend.SetUseLegend(true);
  legend.SetChartName(u"");
  EXPECT_FALSE(s.UseChartLegend());
}

TEST_F(DataSeqDefinitionTest, NewSeriesTakeTheMasterScaleWhenAllSeriesUseIt) {
  TSClass_ValueAxis& axis = *seq_->ParameterAchse();
  // The first half depends on the master scale being on by default; if that changed, the copied
  // limits below would prove nothing.
  ASSERT_TRUE(axis.UseMasterSkala());
  axis.Skala()->SetUserVon(5);
  axis.Skala()->SetUserBis(50);
  TSClass_DataSeqSerie* added = seq_->Serien()->AddSerie();
  EXPECT_DOUBLE_EQ(added->ParamAxisSerie()->UserVon(), 5);
  EXPECT_DOUBLE_EQ(added->ParamAxisSerie()->UserBis(), 50);

  axis.SetUseMasterSkala(false);
  axis.Skala()->SetUserVon(7);
  TSClass_DataSeqSerie* own = seq_->Serien()->AddSerie();
  // With the master scale switched off, a new series starts with its own lower limit of 0 and does
  // not take the 7 just set.
  EXPECT_DOUBLE_EQ(own->ParamAxisSerie()->UserVon(), 0);

  // Every series gets a copy of the master scale.
  seq_->Serien()->ParamAxisChange(*axis.Skala());
  for (int i = 0; i < seq_->Serien()->Count(); ++i)
    EXPECT_DOUBLE_EQ(seq_->Serien()->Serie(i)->ParamAxisSerie()->UserVon(), 7);

  // A stored definition with the master scale hands it out when read.
  axis.SetUseMasterSkala(true);
  // 9 differs from the 7 handed out before, so a series that merely kept its earlier limit would
  // be noticed after reading.
  axis.Skala()->SetUserVon(9);
  auto back = StreamBack(*seq_);
  for (int i = 0; i < back->Serien()->Count(); ++i)
    EXPECT_DOUBLE_EQ(back->Serien()->Serie(i)->ParamAxisSerie()->UserVon(), 9);
}

TEST_F(DataSeqDefinitionTest, SeriesLabelTheirOwnAxisWhenTheLayoutSeparatesThem) {
  // In each row the master and eachSerie flags are both off or both on, and the two arrangements
  // answer them in opposite ways: when both are off, the horizontal layout separates the axes and
  // the other does not; when both are on, it is the reverse.
  const struct {
    bool horizontal, master, eachSerie, separate;
  } cases[] = {
      {true, false, false, true},  {true, true, true, false},  {false, false, false, false},
      {false, true, true, true},
  };
  TSClass_DataSeqSeriesOptions& options = *seq_->DrawSeries()->SeriesOptions();
  TSClass_ValueAxis& axis = *seq_->ParameterAchse();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << c.master << c.eachSerie);
    options.SetArangeHorizontal(c.horizontal);
    options.SetParameterAxisEachSerie(c.eachSerie);
    axis.SetUseMasterSkala(c.master);
    // The answer is asked of the axis labels but depends on the series options as well as on the
    // axis, so a change to either part can alter it.
    EXPECT_EQ(axis.Beschriftung()->SeparateAxisOnSeries(), c.separate);
  }
}

TEST_F(DataSeqDefinitionTest, CollectionFlagsLookAtEverySeries) {
  TSClass_DataSeqSeries& series = *seq_->Serien();
  TSClass_DataSeqSerie& a = First();
  // The reference to the first series is used again after this call, so adding a series must not
  // move the existing ones in memory.
  TSClass_DataSeqSerie& b = *series.AddSerie();
  a.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_table);
  b.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_table);
  EXPECT_TRUE(series.AllSeriesAsTabelle());
  EXPECT_FALSE(series.HasGraphWithTab());
  b.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_Curve);
  EXPECT_FALSE(series.AllSeriesAsTabelle());
  // A table series next to a curve series is not enough; the flag turns true only once the curve
  // series itself also draws its values as a table.
  EXPECT_FALSE(series.HasGraphWithTab());
  b.Graphic()->Tabelle()->SetDrawValues(true);
  EXPECT_TRUE(series.HasGraphWithTab());
  EXPECT_FALSE(series.HasMeasurementSerie());
  b.ParamDef()->SetParamName(u"-:  TEMP");
  // One measurement series is enough, since the first series still has no such mark.
  EXPECT_TRUE(series.HasMeasurementSerie());
  EXPECT_FALSE(series.HasAllMFrameSeries());
  // The first series keeps its default index of 1, so the flag turns true through this one series
  // alone, whatever "All" in its name may suggest.
  b.ParamDef()->SetMFrameObjIndex(0);
  EXPECT_TRUE(series.HasAllMFrameSeries());
  // Outside a multi-object frame no series shows all objects.
  EXPECT_FALSE(b.ShowAllMFrameObjects());
  EXPECT_FALSE(series.HasQVSelectors());

  // A separate axis is drawn for graphs only.
  b.ParamAxisSerie()->SetDrawAxis(true);
  EXPECT_TRUE(b.DrawSeparateParamAxis());
  b.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_table);
  EXPECT_FALSE(b.DrawSeparateParamAxis());

  seq_->DrawSeries()->SeriesOptions()->SetDrawStapel(true);
  EXPECT_TRUE(series.ListViewUI_AddFirst());
}

// The names of the table and link parts are not fixed but follow the draw type of the graphic that
// holds them. They are compared through GetMessage, so the test does not depend on the language of
// the message texts.
TEST_F(DataSeqDefinitionTest, EditorNamesFollowTheDrawType) {
  TSClass_DataSeqGraphic& g = *First().Graphic();
  g.SetDrawType(TDataSeqDrawType::dsqdt_symbols);
  EXPECT_EQ(g.Tabelle()->GetUserClassName(), GetMessage(1292));
  EXPECT_EQ(g.Link()->GetUserClassName(), GetMessage(2604));
  EXPECT_FALSE(g.LinkAsBand());
  g.SetDrawType(TDataSeqDrawType::dsqdt_bar);
  EXPECT_EQ(g.Tabelle()->GetUserClassName(), GetMessage(1173));
  EXPECT_EQ(g.Link()->GetUserClassName(), GetMessage(4576));
  EXPECT_TRUE(g.LinkAsBand());
  EXPECT_EQ(seq_->Layout()->Gitter()->GridHor()->GetUserClassName(), GetMessage(3097));
  EXPECT_EQ(seq_->Layout()->Gitter()->GridVer()->GetUserClassName(), GetMessage(3098));
}

TEST_F(DataSeqDefinitionTest, SignTableReplacementReachesCurvesAndBackground) {
  // A second series makes sure the replacement walks through the whole collection and does not
  // stop at the first curve.
  seq_->Serien()->AddSerie();
  seq_->LoadSgnSymTabs(u"MYSIGNS");
  for (int i = 0; i < seq_->Serien()->Count(); ++i)
    EXPECT_EQ(seq_->Serien()->Serie(i)->Graphic()->Curve()->SignOutLine()->Sign()->SignDefs()->SignTab(), u"MYSIGNS");
  EXPECT_EQ(seq_->Layout()->BackFill()->Sign()->SignDefs()->SignTab(), u"MYSIGNS");
  // Without a replacement the tables stay.
  seq_->LoadSgnSymTabs(u"");
  EXPECT_EQ(seq_->Layout()->BackFill()->Sign()->SignDefs()->SignTab(), u"MYSIGNS");
}

TEST_F(DataSeqDefinitionTest, PastedFontReplacesTheFontOnly) {
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  font->SetFontName(u"Courier New");
  TSClass_DataSeqCaption& caption = *seq_->Layout()->SeqCaption();
  // An offset that the font paste must leave alone; if the paste replaced the whole caption, the 7
  // would be lost.
  caption.SetXOffset(7);
  TS_Stavix& asBase = caption;  // the editors paste through the object base
  // The type of the pasted object decides what is replaced: a font changes only the caption's
  // font, while a caption, pasted further down with the same option, takes over offset and draw
  // flag too.
  asBase.ExecutePasteFromClipboard(font.get(), tclpo_PasteClass);
  EXPECT_EQ(caption.Schriftart()->FontName(), u"Courier New");
  EXPECT_EQ(caption.XOffset(), 7);

  auto other = TS_Stavix::CreateRoot<TSClass_DataSeqCaption>();
  other->SetXOffset(3);
  other->SetDrawCaption(false);
  asBase.ExecutePasteFromClipboard(other.get(), tclpo_PasteClass);
  EXPECT_EQ(caption.XOffset(), 3);
  EXPECT_FALSE(caption.DrawCaption());
}

// A plain TEST has no fixture, so the registration is repeated here and does not depend on another
// test having run before.
TEST(DataSeqRangeControlTest, RangeTakesOnlyFiniteNumbersFromRequests) {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddChartClasses();
  auto qvc = TS_Stavix::CreateRoot<TSClass_QVC_DataSeqRangeSelElement>();
  EXPECT_DOUBLE_EQ(qvc->UserFrom(), 0);
  EXPECT_DOUBLE_EQ(qvc->UserTo(), 100);
  EXPECT_EQ(qvc->StateIndex, 0);
  EXPECT_EQ(qvc->Elementar, nullptr);
  EXPECT_EQ(qvc->GetUserClassName(), GetMessage(1066) + u" - " + GetMessage(1148));

  // A decimal comma and a decimal point are both accepted, and blanks around the number are
  // ignored: "12,5" gives 12.5 and " 80.25 " gives 80.25.
  EXPECT_TRUE(qvc->SetUserFromText(u"12,5"));
  EXPECT_TRUE(qvc->SetUserToText(u" 80.25 "));
  // Besides empty text and words, the list holds spellings that common number parsers accept:
  // "nan" and the infinities, "1e999", which exceeds the range of a double, and "5x", which must
  // not be read as 5 with the rest dropped.
  for (const char16_t* bad : {u"", u"abc", u"nan", u"inf", u"-inf", u"1e999", u"5x"}) {
    SCOPED_TRACE(testing::Message() << "bad input " << String(bad).size());
    EXPECT_FALSE(qvc->SetUserFromText(bad));
    EXPECT_FALSE(qvc->SetUserToText(bad));
  }
  // Read after the rejected inputs, so this also shows that a failed call leaves the earlier
  // limits untouched.
  EXPECT_DOUBLE_EQ(qvc->UserFrom(), 12.5);
  EXPECT_DOUBLE_EQ(qvc->UserTo(), 80.25);

  // The text contains angle brackets, so the round trip shows that markup inside a value survives
  // the XML form and that the %CONTROL% mark is stored as it stands.
  qvc->SetPortalFrameHTML(u"<div>%CONTROL%</div>");
  auto back = TS_Stavix::CreateRoot<TSClass_QVC_DataSeqRangeSelElement>();
  back->LoadFromClassXMLString(qvc->SaveToClassXMLString());
  EXPECT_DOUBLE_EQ(back->UserFrom(), 12.5);
  EXPECT_EQ(back->GetPortalFrameHTML(), u"<div>%CONTROL%</div>");
}

}  // namespace
}  // namespace stavix
