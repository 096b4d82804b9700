// The demo's sounding layout prepared for a request: the data-sequence
// element of its single-object frame reads the stored sequence "CPT 1" of
// borehole 1 and hands its values on to the object's data table, and an
// element reads stored sequences whenever any of its series, or the link of
// one, names a sequence the object holds. The profile layout's element reads
// measured values of the samples, with their angles, and of the filters.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "DemoCoreFixture.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DrawDataSequence.h"
#include "core/StavixTypes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicPortal.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {
namespace {

class DemoSoundingRequestTest : public DemoCoreFixture {
 protected:
  static void SetUpTestSuite() { StartDemoCore("sounding_request"); }
  static void TearDownTestSuite() { StopDemoCore(); }

  // The command text of a request for a layout of the demo's web folder
  // (the sounding layout unless told) for borehole 1.
  static String Command(const std::string& layout = "Sounding.slo") {
    return FromUtf8("[Params]\r\nEXECUTE=ProducePortalImage\r\nLAYOUT=" + (root_ / "demo" / "web" / layout).string() +
                    "\r\n\r\n[Database]\r\nName=Demo\r\n\r\n[Objects]\r\nObjectID1=DEMO010001???000\r\n\r\n"
                    "[Image]\r\nImageType=41\r\n");
  }

  // depth=value of each record of a data-sequence table
  static std::vector<std::string> Values(const TSClass_Table& table) {
    std::vector<std::string> values;
    for (int i = 0; i < table.RecordCount(); ++i)
      values.push_back(ToUtf8(table.GetRecord(i)->GetValue(3)) + "=" + ToUtf8(table.GetRecord(i)->GetValue(4)));
    return values;
  }
};

TEST_F(DemoSoundingRequestTest, TheStoredSequenceJoinsTheDataTableOfTheFrameObject) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(Command(), true, false, nullptr);
  auto* element = FindElement<TSClass_DrawDataSequence>(*doc);
  ASSERT_NE(element, nullptr);
  ASSERT_TRUE(element->INFO_IsPartOfSFrame());
  TSClass_StavixObject* borehole = element->GetLoadedFrameObject();
  ASSERT_NE(borehole, nullptr);
  ASSERT_TRUE(element->HasPict());
  const TSClass_Table* sequence = borehole->DATASEQ_FindTableByName(u"CPT 1");
  ASSERT_NE(sequence, nullptr);
  ASSERT_EQ(sequence->RecordCount(), 81);
  const TSClass_Table* data = borehole->TABLES_FindTableByType(11);
  ASSERT_NE(data, nullptr);
  // each value once, however often the layout was calculated
  EXPECT_EQ(Values(*data), Values(*sequence));
}

TEST_F(DemoSoundingRequestTest, AnySeriesOrLinkNamingAStoredSequenceReadsTheStoredSequences) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(Command(), true, false, nullptr);
  auto* element = FindElement<TSClass_DrawDataSequence>(*doc);
  ASSERT_NE(element, nullptr);
  TSClass_StavixObject* borehole = element->GetLoadedFrameObject();
  ASSERT_NE(borehole, nullptr);
  TSClass_DataSeqSeries& series = *element->Series();
  while (series.Count() < 2) series.AddSerie();
  struct Case {
    const char16_t* First;
    const char16_t* Second;
    const char16_t* Link;  // the second series' link, nullptr for none
    bool Expected;
  } const cases[] = {
      {u">DS:CPT 1", u"-> W01:PH", nullptr, true},
      {u"CPT 1", u"-> W01:PH", nullptr, true},
      {u"-> W01:PH", u">DS:cpt 1", nullptr, true},
      {u"-> W01:PH", u"-> W01:LF", u">DS:CPT 1", true},
      {u"-> W01:PH", u"-> W01:LF", u">DS:CPT 2", false},
      {u">DS:CPT 2", u"-> W01:LF", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.First) + u" / " + c.Second + u" / " + (c.Link ? c.Link : u"-")));
    series.Serie(0)->ParamDef()->SetParamName(c.First);
    TSClass_DataSeqSerie& second = *series.Serie(1);
    second.ParamDef()->SetParamName(c.Second);
    second.Graphic()->Link()->SetUseLink(c.Link != nullptr);
    second.Graphic()->Link()->ParamDef()->SetParamName(c.Link ? c.Link : u">DS:CPT 1");
    EXPECT_EQ(element->UseLocSondData(borehole), c.Expected);
  }
}

// A series whose colour legend reads a further sequence has every stored
// sequence read for it, each joining the data table in the order of the
// register; without a colour legend only the series' own is read.
TEST_F(DemoSoundingRequestTest, AColourLegendOfAnotherSequenceReadsEveryStoredSequence) {
  // borehole 1 gets a second sequence "CPT 9" (the suite's own demo database)
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((root_ / "demo" / "DEMO.db").string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db,
                         "insert into STAVIX_LOC_BHSNDREG select PRJ_ID, LOCID, 9, 9, 'CPT 9', PARDESC, SNDDATA "
                         "from STAVIX_LOC_BHSNDREG where LOCID=1 and SNDNAME='CPT 1'",
                         nullptr, nullptr, &error),
            SQLITE_OK)
      << (error ? error : "");
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_free(error);
  sqlite3_close(db);
  for (const bool colourLegend : {false, true}) {
    SCOPED_TRACE(colourLegend);
    {
      auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
      layout->LoadFromFileExt(FromUtf8((root_ / "demo" / "web" / "Sounding.slo").string()));
      auto* element = FindElement<TSClass_DrawDataSequence>(*layout);
      ASSERT_NE(element, nullptr);
      TSClass_DataSeqSerie& serie = *element->Series()->Serie(0);
      serie.ParamDef()->SetParamName(u">DS:CPT 9");
      serie.Graphic()->Curve()->CurveLegend()->SetDataSequenceParam(colourLegend ? u"CPT 1" : u"");
      layout->SaveToFile(FromUtf8((root_ / "demo" / "web" / "SoundingLegend.slo").string()));
    }
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    portal.PORTAL_PrepareLayout(Command("SoundingLegend.slo"), true, false, nullptr);
    auto* element = FindElement<TSClass_DrawDataSequence>(*doc);
    ASSERT_NE(element, nullptr);
    TSClass_StavixObject* borehole = element->GetLoadedFrameObject();
    ASSERT_NE(borehole, nullptr);
    const TSClass_Table* first = borehole->DATASEQ_FindTableByName(u"CPT 1");
    const TSClass_Table* ninth = borehole->DATASEQ_FindTableByName(u"CPT 9");
    ASSERT_NE(ninth, nullptr);
    ASSERT_EQ(ninth->RecordCount(), 81);
    std::vector<std::string> expected;
    if (colourLegend) {
      ASSERT_NE(first, nullptr);
      ASSERT_EQ(first->RecordCount(), 81);
      expected = Values(*first);
    }
    const std::vector<std::string> own = Values(*ninth);
    expected.insert(expected.end(), own.begin(), own.end());
    const TSClass_Table* data = borehole->TABLES_FindTableByType(11);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Values(*data), expected);
  }
}

// Symbols of the samples' pH turned by their water temperature: the angle
// parameter names the measured parameter itself, or a head-data macro of the
// borehole that gives it.
TEST_F(DemoSoundingRequestTest, SymbolsOfMeasuredValuesTakeTheirAngleFromTheNamedParameter) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((root_ / "demo" / "DEMO.db").string().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "update STAVIX_LOC_BHHEAD set DRILLER='-}  W01:Water temperature' where LOCID=1",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  for (const char16_t* title : {u"-}  W01:Water temperature", u"$DRILLER$"}) {
    SCOPED_TRACE(ToUtf8(title));
    {
      auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
      layout->LoadFromFileExt(FromUtf8((root_ / "demo" / "web" / "Profile.slo").string()));
      auto* element = FindElement<TSClass_DrawDataSequence>(*layout);
      ASSERT_NE(element, nullptr);
      TSClass_DataSeqSerie& serie = *element->Series()->Serie(0);
      serie.Graphic()->SetDrawType(TDataSeqDrawType::dsqdt_symbols);
      serie.Graphic()->AngleParam()->SetTitle(title);
      layout->SaveToFile(FromUtf8((root_ / "demo" / "web" / "ProfileAngle.slo").string()));
    }
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    portal.PORTAL_PrepareLayout(Command("ProfileAngle.slo"), true, false, nullptr);
    auto* element = FindElement<TSClass_DrawDataSequence>(*doc);
    ASSERT_NE(element, nullptr);
    const TSVO_DataSeqPics* pics = element->Series()->Serie(0)->SeriesData()->GetMasterSONPics();
    ASSERT_NE(pics, nullptr);
    // the interval above the first sample holds no value
    ASSERT_GE(pics->Count(), 4);
    EXPECT_FALSE((*pics)[0].WertOK);
    EXPECT_DOUBLE_EQ((*pics)[1].Angle, 10.5);
    EXPECT_DOUBLE_EQ((*pics)[2].Angle, 10.1);
    EXPECT_DOUBLE_EQ((*pics)[3].Angle, 9.8);
  }
}

// The measurements of the borehole's filters are those of every filter: the
// sample kinds a series names choose among samples only.
TEST_F(DemoSoundingRequestTest, MeasuredValuesOfTheFiltersIgnoreTheSampleKinds) {
  for (const char16_t* kinds : {u"", u"W"}) {
    SCOPED_TRACE(ToUtf8(kinds));
    {
      auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
      layout->LoadFromFileExt(FromUtf8((root_ / "demo" / "web" / "Profile.slo").string()));
      auto* element = FindElement<TSClass_DrawDataSequence>(*layout);
      ASSERT_NE(element, nullptr);
      TSClass_DataSeqSerie& serie = *element->Series()->Serie(0);
      serie.ParamDef()->SetParamName(u"-;  W01:pH value");
      serie.ParamDef()->SetProbenarten(kinds);
      layout->SaveToFile(FromUtf8((root_ / "demo" / "web" / "ProfileFilter.slo").string()));
    }
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    portal.PORTAL_PrepareLayout(Command("ProfileFilter.slo"), true, false, nullptr);
    auto* element = FindElement<TSClass_DrawDataSequence>(*doc);
    ASSERT_NE(element, nullptr);
    const TSVO_DataSeqPics* pics = element->Series()->Serie(0)->SeriesData()->GetMasterSONPics();
    ASSERT_NE(pics, nullptr);
    // the filter from 5 to 7 m with its last reading
    ASSERT_EQ(pics->Count(), 2);
    EXPECT_FALSE((*pics)[0].WertOK);
    EXPECT_DOUBLE_EQ((*pics)[1].HG, 5);
    EXPECT_DOUBLE_EQ((*pics)[1].LG, 7);
    EXPECT_TRUE((*pics)[1].WertOK);
    EXPECT_DOUBLE_EQ((*pics)[1].Wert, 7.38);
  }
}

}  // namespace
}  // namespace stavix
