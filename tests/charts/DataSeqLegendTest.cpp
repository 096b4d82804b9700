// The data-sequence element's legend items and macros, its link to a chart
// element's colour legend, the quick-view range control and the editor's
// operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "OnePageTestDocument.h"
#include "TestElementGroup.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesData.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_ValueAxis.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_MObjectFrame.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_Selector.h"

namespace stavix {
namespace {

// A chart element that records the colour legends it is asked for.
class RecordingChart : public TSClass_DrawSDChart {
  STAVIX_CLASS(RecordingChart, TSClass_DrawSDChart)
 public:
  using TSClass_DrawSDChart::CalculateLegend;
  // Stands in for the real colour calculation: it notes the series number and the address of the
  // pictures and leaves the pictures unchanged. A test can thus tell whether a chart was asked,
  // how often and about which pictures.
  void CalculateLegend(int SerieNr, TSVO_DataSeqPics& SONPics) override {
    SerieNumbers.push_back(SerieNr);
    LastPictures = &SONPics;
  }
  std::vector<int> SerieNumbers;
  // Compared by address and not owned; it points into the object data of the series the request
  // was made for.
  const TSVO_DataSeqPics* LastPictures = nullptr;
};
STAVIX_IMPLEMENT_CLASS(RecordingChart, TSClass_DrawSDChart)

// A depth group with a frame object and members the links look through.
class LinkGroup : public TestElementGroup {
  STAVIX_CLASS(LinkGroup, TestElementGroup)
 public:
  // A null Location plays an element without a frame object, which several tests switch to midway.
  TSClass_StavixObject* GetFirstFrameObject() override { return Location; }
  int32_t GroupMemberCount() const override { return int32_t(Members.size()); }
  // The index is not checked, so callers must stay below GroupMemberCount. The pointers are
  // borrowed from the tests, which keep the members alive.
  TSClass_GraphicElementar* GroupMember(int32_t Index) const override { return Members[size_t(Index)]; }
  TSClass_StavixObject* Location = nullptr;
  std::vector<TSClass_GraphicElementar*> Members;
};
STAVIX_IMPLEMENT_CLASS(LinkGroup, TestElementGroup)

class DataSeqLegendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    // Fixes the language, so the message texts looked up in the tests do not depend on what
    // another test set.
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddScaleParamsClasses();
    AddChartClasses();
    document_ = TS_Stavix::CreateRoot<OnePageTestDocument>();
    group_ = TS_Stavix::CreateRuntime<LinkGroup>(document_.get());
    // The same size as the page that EditorOperations draws on.
    group_->Extent = TRect{0, 0, 2100, 2970};
    group_->HasParams = true;
    group_->HasPages = true;
    location_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    group_->Location = location_.get();
    element_ = TS_Stavix::CreateRuntime<TSClass_DrawDataSequence>(group_.get());
    element_->SetDefaults();
    // Left, top, width and height: the element spans 100 to 1100 across and 100 to 2100 down, the
    // extent EditorOperations sets again in ExtR.
    element_->SetElementPosition(100, 100, 1000, 2000);
    // The element is itself member 0 of the group, so a search for a linked chart also passes over
    // the element that asks.
    group_->Members.push_back(element_.get());
  }
  // The index counts from 0 and the series are added on demand: Serie(3) on an empty element
  // creates four series.
  TSClass_DataSeqSerie& Serie(int i) {
    while (element_->Series()->Count() <= i) element_->Series()->AddSerie();
    return *element_->Series()->Serie(i);
  }
  // One valid picture from depth 0 to 1 with value 5 is enough to count as a series with pictures.
  static void GivePictures(TSClass_DataSeqSerie& serie) {
    TDataSequenceObjectData& od = serie.SeriesData()->AddObjectData(u"X", 0);
    od.SONPics.Add(TSVO_DataSeqPic(0, 1, 5, true, u"5", 0));
  }
  // Sets all four conditions of a chart link: legend in use, type chart, a name and a series.
  // chartSerie counts from 1, while the chart is asked with a number counting from 0.
  static void UseChartLegend(TSClass_DataSeqSerie& serie, const String& chartName, uint16_t chartSerie) {
    TSClass_DataSeqCurveLegend& legend = *serie.Graphic()->Curve()->CurveLegend();
    legend.SetUseLegend(true);
    legend.SetColorLegendType(TColorLegendType::tclt_chart);
    legend.SetChartName(chartName);
    legend.SetChartSerie(chartSerie);
  }

  // Members are destroyed in reverse order, so the element and the location go before the group
  // that holds plain pointers to them, and the document goes last.
  StavixPtr<OnePageTestDocument> document_;
  StavixPtr<LinkGroup> group_;
  StavixPtr<TSClass_StavixObject> location_;
  StavixPtr<TSClass_DrawDataSequence> element_;
};

// One item per normal series with pictures, its symbols by draw type.
TEST_F(DataSeqLegendTest, ItemsOfTheSeriesWithPictures) {
  struct TCase {
    TDataSeqDrawType DrawType;
    bool Pictures;
    int Symbols;  // -1: no item
  };
  // Symbols follow the draw type: a curve with symbols needs two, the line and the mark, and the
  // others one. The second row is a curve without pictures and leaves a hole in the numbering.
  const TCase cases[] = {
      {TDataSeqDrawType::dsqdt_Curve, true, 1},        {TDataSeqDrawType::dsqdt_Curve, false, -1},
      {TDataSeqDrawType::dsqdt_CurveSymbols, true, 2}, {TDataSeqDrawType::dsqdt_bar, true, 1},
      {TDataSeqDrawType::dsqdt_table, true, 1},        {TDataSeqDrawType::dsqdt_symbols, true, 1},
  };
  // Holds the series index behind each item. Series 1 gives no item, so item 1 belongs to series 2
  // and the indices are 0, 2, 3, 4, 5.
  std::vector<int> expected;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    TSClass_DataSeqSerie& s = Serie(i);
    s.Graphic()->SetDrawType(cases[i].DrawType);
    s.LegendMacros()->AddMacro(u"series " + IntToStr(i));
    if (cases[i].Pictures) GivePictures(s);
    if (cases[i].Symbols >= 0) expected.push_back(i);
  }
  element_->LEGEND_FinalCalculation();
  // The pointer is fetched once and read again after the second calculation, so the collection
  // must be refilled in place rather than replaced.
  const TSClass_LegendItems* items = element_->LEGEND_GetItems();
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->Count(), int(expected.size()));
  for (size_t k = 0; k < expected.size(); ++k) {
    const TSClass_LegendItem& item = *items->Item(int(k));
    EXPECT_EQ(item.Text(), u"series " + IntToStr(expected[k]));
    EXPECT_EQ(item.LegendSymbols()->Count(), cases[expected[k]].Symbols) << k;
  }
  // a new calculation starts afresh
  element_->Series()->ClearSeriesPictures();
  element_->LEGEND_FinalCalculation();
  EXPECT_EQ(items->Count(), 0);
}

// The measured-parameter macros are replaced only in their "$" form,
// ignoring case; a series without a frame object keeps its macro text.
TEST_F(DataSeqLegendTest, LegendMacrosOfTheFrameObject) {
  TSClass_DataSeqSerie& s = Serie(0);
  s.ParamDef()->SetParamName(u"-> Water content");
  // Three spellings: lower case with "$", upper case without it, and upper case with it. The first
  // and last are replaced, here by empty text, which leaves two blanks between A and B; the middle
  // one stays as typed.
  s.LegendMacros()->AddMacro(u"A $%mesparamlong$ B %MESPARAMLONG C $%MESPARAMUNIT$");
  GivePictures(s);
  element_->LEGEND_FinalCalculation();
  ASSERT_EQ(element_->LEGEND_GetItems()->Count(), 1);
  EXPECT_EQ(element_->LEGEND_GetItems()->Item(0)->Text(), u"A  B %MESPARAMLONG C ");

  // The macro text itself was not altered by the first replacement, so a second calculation
  // without a frame object shows it in full.
  group_->Location = nullptr;
  element_->LEGEND_FinalCalculation();
  EXPECT_EQ(element_->LEGEND_GetItems()->Item(0)->Text(), u"A $%mesparamlong$ B %MESPARAMLONG C $%MESPARAMUNIT$");
}

// The name comes from the first series, in order, whose legend is in use and names a chart. Series
// 0 has no name and series 1 has its legend switched off, so series 2 supplies "Piper".
TEST_F(DataSeqLegendTest, LinkNameSkipsEmptyNamesAndOtherLegends) {
  UseChartLegend(Serie(0), u"", 1);
  UseChartLegend(Serie(1), u"Other", 1);
  Serie(1).Graphic()->Curve()->CurveLegend()->SetUseLegend(false);
  UseChartLegend(Serie(2), u"Piper", 1);
  UseChartLegend(Serie(3), u"Later", 1);
  EXPECT_EQ(element_->GetLink_LinkToName(), u"Piper");
  // The link test ignores case and looks at every series, not just the one that gives the link
  // name, so "Later" counts too. An empty name matches nothing, although series 0 holds an empty
  // chart name.
  EXPECT_TRUE(element_->Link_IsLinkedTo(u"piper"));
  EXPECT_TRUE(element_->Link_IsLinkedTo(u"Later"));
  EXPECT_FALSE(element_->Link_IsLinkedTo(u"Other"));
  EXPECT_FALSE(element_->Link_IsLinkedTo(u""));
}

// The chart the element is linked to colours the master pictures of a
// series through its series number; a linked element of another kind or a
// series without pictures asks nothing.
TEST_F(DataSeqLegendTest, ChartLegendIsAskedOfTheLinkedChartOnly) {
  auto chart = TS_Stavix::CreateRuntime<RecordingChart>(group_.get());
  chart->SetDefaults();
  chart->Basic()->SetElementName(u"Piper");
  // The chart is found through the group's members by its element name, so it must be listed here
  // and named before the first check.
  group_->Members.push_back(chart.get());
  TSClass_DataSeqSerie& s = Serie(0);
  UseChartLegend(s, u"Piper", 3);
  element_->CheckLegendChart(s);
  EXPECT_TRUE(chart->SerieNumbers.empty());

  GivePictures(s);
  element_->CheckLegendChart(s);
  // Series 3 of the legend setting arrives as 2, because the chart counts its series from 0.
  ASSERT_EQ(chart->SerieNumbers, std::vector<int>{2});
  // The chart gets the series' own master pictures and not a copy, so colours it sets land in what
  // the element draws.
  EXPECT_EQ(chart->LastPictures, s.SeriesData()->GetMasterSONPics());

  // The name still matches, but with another ident the member no longer passes as a chart, and the
  // count of requests stays at 1.
  chart->Basic()->SetIdent(SLOT_ESondi);
  element_->CheckLegendChart(s);
  EXPECT_EQ(chart->SerieNumbers.size(), 1u);
  // The ident is set to a chart's again, so that the unknown chart name alone keeps the next
  // request away.
  chart->Basic()->SetIdent(SLOT_ESSL);
  UseChartLegend(s, u"Nowhere", 3);
  element_->CheckLegendChart(s);
  EXPECT_EQ(chart->SerieNumbers.size(), 1u);
}

TEST_F(DataSeqLegendTest, RangeControlChangesOnlyItsOwnElement) {
  TSClass_ValueAxis& axis = *element_->SOParams()->ParameterAchse();
  TSClass_ValueAxisParams& skala = *axis.Skala();
  // Setting the limits does not switch the user range on; UserRange is still false further down,
  // until the control's values are applied.
  skala.SetUserVon(1);
  skala.SetUserBis(9);
  auto control = TS_Stavix::CreateRoot<TSClass_QVC_DataSeqRangeSelElement>();
  control->Elementar = element_.get();
  // With quick configuration off, the element turns down even the control that names it as its
  // Elementar.
  axis.SetAllowQuickConfig(false);
  EXPECT_EQ(element_->QView_IAmQVClassHandler(control.get()), nullptr);
  EXPECT_FALSE(element_->QView_PrepareConfigClass(control.get()));

  axis.SetAllowQuickConfig(true);
  EXPECT_EQ(element_->QView_IAmQVClassHandler(control.get()), element_.get());
  ASSERT_TRUE(element_->QView_PrepareConfigClass(control.get()));
  EXPECT_EQ(control->UserFrom(), 1);
  EXPECT_EQ(control->UserTo(), 9);

  // a control of another element changes nothing
  auto other = TS_Stavix::CreateRuntime<TSClass_DrawDataSequence>(group_.get());
  other->SetDefaults();
  auto foreign = TS_Stavix::CreateRoot<TSClass_QVC_DataSeqRangeSelElement>();
  foreign->Elementar = other.get();
  // Values unlike the axis's 1 and 9, so a change taken over by mistake would show.
  ASSERT_TRUE(foreign->SetUserFromText(u"20"));
  ASSERT_TRUE(foreign->SetUserToText(u"30"));
  element_->QView_DoPropChange(foreign.get(), 0);
  EXPECT_FALSE(element_->QView_PrepareConfigClass(foreign.get()));
  EXPECT_FALSE(skala.UserRange());
  EXPECT_EQ(skala.UserVon(), 1);

  // Comma and point are both read as the decimal sign: "2,5" gives 2.5 and "7.5" gives 7.5.
  ASSERT_TRUE(control->SetUserFromText(u"2,5"));
  ASSERT_TRUE(control->SetUserToText(u"7.5"));
  // Applying the control writes both limits and also switches the axis to its user range.
  element_->QView_DoPropChange(control.get(), 0);
  EXPECT_TRUE(skala.UserRange());
  EXPECT_EQ(skala.UserVon(), 2.5);
  EXPECT_EQ(skala.UserBis(), 7.5);
}

// In a multi-object frame the element names the objects its series show
// once each; a series showing all objects names 0 and ends the list.
TEST_F(DataSeqLegendTest, UsedObjectsOfAMultiObjectFrame) {
  AddLayoutClasses();
  auto frame = TS_Stavix::CreateRoot<TSClass_MObjectFrame>();
  // The element is created through the frame's own collection, which makes it a member of the
  // frame, unlike element_, whose parent is the LinkGroup.
  auto* member = static_cast<TSClass_DrawDataSequence*>(
      frame->GroupObjects()->AddClassToCollection(TSClass_DrawDataSequence::StaticClassInfo()));
  member->SetDefaults();
  // Series are added but not removed between calls. Both lists have three entries; a shorter
  // second list would leave an old series with its old index in the result.
  const auto usedWith = [&](std::vector<uint16_t> indices) {
    TSClass_DataSeqSeries& series = *member->Series();
    while (series.Count() < int(indices.size())) series.AddSerie();
    for (size_t i = 0; i < indices.size(); ++i) series.Serie(int(i))->ParamDef()->SetMFrameObjIndex(indices[i]);
    std::vector<String> items;
    member->MFrameGetUsedObjects(items);
    return items;
  };
  EXPECT_EQ(usedWith({2, 2, 3}), (std::vector<String>{u"2", u"3"}));
  // The 2 found before the 0 stays in the list, while the 3 after it is no longer looked at.
  EXPECT_EQ(usedWith({2, 0, 3}), (std::vector<String>{u"2", u"0"}));
  // outside a frame nothing is used
  std::vector<String> items;
  element_->MFrameGetUsedObjects(items);
  EXPECT_TRUE(items.empty());
}

TEST_F(DataSeqLegendTest, EditorOperations) {
  TSClass_GraphicBasic& b = *element_->Basic();
  b.SetBasePX(150);
  b.SetBasePY(40);
  int32_t x = 0, y = 0;
  // The base offsets are taken off the point: 400 - 150 = 250 and 300 - 40 = 260.
  element_->PosPoint2XY(400, 300, x, y);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 260);
  EXPECT_EQ(element_->TabList_GetInfoHint(1), GetMessage(2715));

  // the moving outline: corner marks of the extent and the drawing area
  element_->ExtR = TRect{100, 100, 1100, 2100};
  const TWO_System World = TWO_System::CreatePage(2100, 2970);
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  // The last two arguments shift the outline by 10 across and 20 down, which is why 10 is added to
  // the edges looked for below.
  element_->DrawFaks(dc, fm_draw, World, 0, 10, 20);
  bool area = false;
  int lines = 0;
  for (const gfx::TRecord& r : dc.Recording().Records) {
    if (r.Kind == gfx::RecordKind::Rectangle)
      area = area || (r.I[0] == b.BeginPX() + 10 && std::abs(r.I[2] - (b.XPos() + b.XWide() + 10)) <= 1);
    // Each comparison adds 0 or 1, so this counts the line records of both kinds.
    lines += r.Kind == gfx::RecordKind::Polyline || r.Kind == gfx::RecordKind::LineTo;
  }
  EXPECT_TRUE(area) << dc.Recording().Dump().substr(0, 2000);
  EXPECT_GE(lines, 8);

  // the position point lies at the base offsets of the element's corner
  TSL_ObjPKoord& pos = document_->ObjPosPoint();
  // The qualified name runs the base class version and bypasses the override. Its result is the
  // reference from which the element's own version must differ by exactly the base offsets.
  element_->TSClass_GraphicElementar::SetPosPoint(0, 0, 0, 0);
  const int32_t baseX = pos.ObjPointX1, baseY = pos.ObjPointY1;
  element_->SetPosPoint(0, 0, 0, 0);
  EXPECT_EQ(pos.ObjPointX1, baseX + 150);
  EXPECT_EQ(pos.ObjPointY1, baseY + 40);
  EXPECT_EQ(pos.ObjPointWX1, pos.ObjPointX1);
  // and is drawn with a rectangle reaching the base offsets further
  pos.ChangeStatus = 0;
  // The rectangle looked for starts at this point and ends at 500 + 150 = 650 and 600 + 40 = 640,
  // with one unit allowed for rounding.
  pos.NewPointX1 = 500;
  pos.NewPointY1 = 600;
  pos.NewPointX2 = 30;
  pos.NewPointY2 = 30;
  gfx::RecordingDC posDC(TRect{0, 0, 2100, 2970});
  element_->DrawPositionFaks(posDC, World);
  bool toBase = false;
  for (const gfx::TRecord& r : posDC.Recording().Records)
    toBase = toBase || (r.Kind == gfx::RecordKind::Rectangle && r.I[0] == 500 && r.I[1] == 600 &&
                        std::abs(r.I[2] - 650) <= 1 && std::abs(r.I[3] - 640) <= 1);
  EXPECT_TRUE(toBase) << posDC.Recording().Dump().substr(0, 2000);

  // list items: without a location a parameter definition offers "none"
  // only and a selector nothing
  group_->Location = nullptr;
  std::vector<String> list;
  element_->TabList_AddListItems(Serie(0).ParamDef(), 1, list);
  ASSERT_EQ(list.size(), 1u);
  // The entry has to contain the message text but may hold more than that.
  EXPECT_NE(list[0].find(GetMessage(1326)), String::npos);
  auto selector = TS_Stavix::CreateRuntime<TSClass_Selector>(&Serie(0));
  list.clear();
  element_->TabList_AddListItems(selector.get(), 1, list);
  EXPECT_TRUE(list.empty());
  // and the parameter tree stays empty with the hint why
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint;
  // The call reports success although the tree gets no nodes; the hint is what tells the user why.
  EXPECT_TRUE(element_->BuildParameterTree(selector.get(), 1, hint, *tree));
  EXPECT_EQ(hint, GetMessage(2715));
  EXPECT_EQ(tree->GetItems()->Count(), 0);
}

TEST_F(DataSeqLegendTest, TreeDefaultNodeAndNoClipboardFormat) {
  EXPECT_EQ(element_->TreeViewUI_DefaultClass(), group_->Params.get());
  TTS_ClipboardInfo info;
  // A value other than 0 beforehand shows that the call really resets the field.
  info.ClipboardInfo = 7;
  element_->GetClipboardInfo(&TSClass_DrawDataSequence::StaticClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
}

}  // namespace
}  // namespace stavix
