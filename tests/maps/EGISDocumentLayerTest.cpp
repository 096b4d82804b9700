// Document and cross-section layer rules: the parameter text of a layer,
// the extent of a placed raster image, the document-id check of old maps,
// unsupported table-layer connections, the section buffer's change date and
// the report of a line of section without two points.
#include <gtest/gtest.h>

#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "maps/TS_EGISDocumentLayers.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

class EGISDocumentLayer : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMapClasses(); }
};

TEST_F(EGISDocumentLayer, APlacedImageTakesItsExtentFromTheParameterLines) {
  struct Case {
    const char16_t* Params;
    TEGISExtent Extent;
  };
  const Case cases[] = {
      {u"XMIN=3500000\r\nYMIN=5800000\r\nXMAX=3500500.5\r\nYMAX=5800400", {3500000, 5800000, 3500500.5, 5800400}},
      {u"xmin=1,5\nYMIN=2,25\nXMAX=3\nYMAX=4", {1.5, 2.25, 3, 4}},
      {u"XMIN=1\r\nYMAX=abc\r\nOTHER=9", {1, 0, 0, 0}},
      {u"LAYER=x", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Params));
    const auto extent = EGIS_SpecialParamsExtent(c.Params);
    ASSERT_TRUE(extent.has_value());
    EXPECT_EQ(*extent, c.Extent);
  }
  EXPECT_FALSE(EGIS_SpecialParamsExtent(u"").has_value()) << "an empty text places nothing";
}

TEST_F(EGISDocumentLayer, AnOldMapRefusesDocumentIdsAbove16Bits) {
  try {
    EGIS_CheckDocumentIDForMapVersion(3, 70000);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 5069);
    EXPECT_EQ(e.Message(), GetMessageFmt(5069, {String(u"3"), String(u"4")}));
  }
  EXPECT_NO_THROW(EGIS_CheckDocumentIDForMapVersion(3, 65535));
  EXPECT_NO_THROW(EGIS_CheckDocumentIDForMapVersion(4, 70000));
}

TEST_F(EGISDocumentLayer, DesktopDatabaseConnectionsAreReportedAsUnsupported) {
  try {
    EGIS_CheckTableLayerConnection(
        u"LAYER=wells\r\nDIALECT=MSJET\r\nADO=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/wells.mdb");
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(e.Message().find(u"\"Data Source=\""), String::npos);
    EXPECT_NE(e.Message().find(u"not supported"), String::npos);
    EXPECT_EQ(e.Message().find(u"wells.mdb"), String::npos) << "the connection text is not repeated";
  }
  EXPECT_THROW(EGIS_CheckTableLayerConnection(u""), EStavixError);
}

TEST_F(EGISDocumentLayer, TheSectionBufferIsCurrentOnlyForTheSameMillisecond) {
  const double date = 46000.5;
  const double ms = 1.0 / 86400000.0;
  EXPECT_TRUE(EGIS_SectionBufferCurrent(date, date));
  EXPECT_TRUE(EGIS_SectionBufferCurrent(date, date + ms / 4));
  EXPECT_FALSE(EGIS_SectionBufferCurrent(date, date + ms));
  EXPECT_FALSE(EGIS_SectionBufferCurrent(0, date));
}

TEST_F(EGISDocumentLayer, AOnePointLineOfTheOnlyReferenceGoesToTheErrorList) {
  const TEGISShortLineReport only = EGIS_ShortSectionLineReport(1, u"Section A");
  EXPECT_TRUE(only.ToErrorList);
  EXPECT_EQ(only.Text, GetMessage(3747));
  const TEGISShortLineReport ofTwo = EGIS_ShortSectionLineReport(2, u"Section A");
  EXPECT_FALSE(ofTwo.ToErrorList);
  EXPECT_EQ(ofTwo.Text, u"Section A: " + GetMessage(3747));
}

TEST_F(EGISDocumentLayer, ParameterValuesAreFoundByNameInAnyLineEnding) {
  const String params = u"LAYER=wells\rDIALECT=MSJET\nADO=a=b";
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"layer"), u"wells");
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"DIALECT"), u"MSJET");
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"ADO"), u"a=b");
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"MISSING"), u"");
}

}  // namespace
