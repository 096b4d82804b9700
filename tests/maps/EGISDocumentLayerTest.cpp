// Document and cross-section layer rules: the parameter text of a layer,
// the extent of a placed raster image, the document-id check of old maps,
// unsupported table-layer connections, the section buffer's change date and
// the report of a line of section without two points.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_EGISLayerConfig.h"
#include "projectstore/ADC_OBJ.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// Checks document layers and cross-section layers without a project database. Plain EGIS_
// functions are called with texts and numbers, and layers are built in memory and inspected
// afterwards. A cross-section layer gets its documents through two callbacks into the fixture. A
// test adds document references first, then BuildLayer fetches names, dates and lines through the
// callbacks and leaves shapes, buffers, messages and an error stack to compare. Both fixtures call
// EnsureMapClasses before each test, because the tests create layers through the class system.
class EGISDocumentLayer : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMapClasses(); }
};

// A text that sets none of the four bounds still yields an extent, with zeros throughout. The
// missing value is reserved for the empty text, so a caller has to tell "nothing given" from
// "placed at zero".
TEST_F(EGISDocumentLayer, APlacedImageTakesItsExtentFromTheParameterLines) {
  struct Case {
    const char16_t* Params;
    struct {
      // The order is both lower bounds, then both upper bounds. The rows below fill the members by
      // position, so reordering them would silently swap YMin and XMax.
      double XMin, YMin, XMax, YMax;
    } Extent;
  };
  // The rows cover CR LF and bare LF line ends, key names in lower case and a decimal comma (1,5
  // reads as 1.5). In the third row YMAX=abc is no number and gives 0, just like the absent YMIN
  // and XMAX, while XMIN=1 is still taken.
  const Case cases[] = {
      {u"XMIN=3500000\r\nYMIN=5800000\r\nXMAX=3500500.5\r\nYMAX=5800400", {3500000, 5800000, 3500500.5, 5800400}},
      {u"xmin=1,5\nYMIN=2,25\nXMAX=3\nYMAX=4", {1.5, 2.25, 3, 4}},
      {u"XMIN=1\r\nYMAX=abc\r\nOTHER=9", {1, 0, 0, 0}},
      {u"LAYER=x", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Params));
    const auto extent = EGIS_SpecialParamsExtent(c.Params);
    // A fatal check, since the lines below dereference the optional.
    ASSERT_TRUE(extent.has_value());
    // Exact comparison works because all expected bounds, such as 3500500.5 and 2.25, have an
    // exact binary form.
    EXPECT_EQ(extent->XMin, c.Extent.XMin);
    EXPECT_EQ(extent->YMin, c.Extent.YMin);
    EXPECT_EQ(extent->XMax, c.Extent.XMax);
    EXPECT_EQ(extent->YMax, c.Extent.YMax);
  }
  EXPECT_FALSE(EGIS_SpecialParamsExtent(u"").has_value()) << "an empty text places nothing";
}

// The limit depends on the map version: 70000 does not fit in 16 bits and is refused for version
// 3, but the same id passes for version 4.
TEST_F(EGISDocumentLayer, AnOldMapRefusesDocumentIdsAbove16Bits) {
  try {
    EGIS_CheckDocumentIDForMapVersion(3, 70000);
    // Reached only when the call above returns normally. FAIL leaves the test function, so a
    // missing error cannot slip through to the checks below.
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 5069);
    // The message takes two texts: the map's own version, 3, and 4, the version that accepts the
    // larger id.
    EXPECT_EQ(e.Message(), GetMessageFmt(5069, {String(u"3"), String(u"4")}));
  }
  // 65535 is the largest 16-bit value and must still pass, which fixes the limit as inclusive.
  EXPECT_NO_THROW(EGIS_CheckDocumentIDForMapVersion(3, 65535));
  EXPECT_NO_THROW(EGIS_CheckDocumentIDForMapVersion(4, 70000));
}

// The error names the offending key, "Data Source=", and says that it is not supported, but it
// must not carry the file path from the connection text. An empty text is refused with the same
// error class.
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
  // Dates count in days, so a millisecond is 1/86400000, about 1.16e-8. Neighbouring doubles near
  // 46000.5 lie about 7.3e-12 apart, so even a quarter of a millisecond makes a distinct date and
  // the tolerance is really exercised.
  const double ms = 1.0 / 86400000.0;
  EXPECT_TRUE(EGIS_SectionBufferCurrent(date, date));
  EXPECT_TRUE(EGIS_SectionBufferCurrent(date, date + ms / 4));
  EXPECT_FALSE(EGIS_SectionBufferCurrent(date, date + ms));
  // A stamp of 0 is far from a date such as 46000.5, so a buffer carrying it is not current.
  EXPECT_FALSE(EGIS_SectionBufferCurrent(0, date));
}

// The first argument is the number of references in the layer. With one reference the plain
// message goes to the error list. With two it stays out of that list and gets the section's name
// in front, since the reader must learn which section is short.
TEST_F(EGISDocumentLayer, AOnePointLineOfTheOnlyReferenceGoesToTheErrorList) {
  const TEGISShortLineReport only = EGIS_ShortSectionLineReport(1, u"Section A");
  EXPECT_TRUE(only.ToErrorList);
  EXPECT_EQ(only.Text, GetMessage(3747));
  const TEGISShortLineReport ofTwo = EGIS_ShortSectionLineReport(2, u"Section A");
  EXPECT_FALSE(ofTwo.ToErrorList);
  EXPECT_EQ(ofTwo.Text, u"Section A: " + GetMessage(3747));
}

// The text mixes a bare CR, a bare LF and the end of the text as line ends. Names match without
// regard to case, and a value runs from the first equals sign to the line end, so ADO=a=b gives
// a=b. An absent name gives an empty text, not an error.
TEST_F(EGISDocumentLayer, ParameterValuesAreFoundByNameInAnyLineEnding) {
  const String params = u"LAYER=wells\rDIALECT=MSJET\nADO=a=b";
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"layer"), u"wells");
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"DIALECT"), u"MSJET");
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"ADO"), u"a=b");
  EXPECT_EQ(EGIS_SpecialParamValue(params, u"MISSING"), u"");
}

}  // namespace

namespace {

// A cross-section layer over documents held in memory: each document has a
// name, a change date and its lines of section.
class EGISCrossSectionLayer : public ::testing::Test {
 protected:
  struct Doc {
    String Name;
    // Change date in days. The layer keeps it as the time stamp of its buffer and compares it on
    // the next build.
    double Date;
    std::vector<TEGISSectionLine> Lines;
  };
  void SetUp() override { EnsureMapClasses(); }
  // Makes a layer whose document access goes to docs_. The callbacks capture this fixture and look
  // at docs_ when they are called, so a test can alter a document between two builds, but the
  // layer must not be built after the fixture is gone.
  StavixPtr<TSClass_EGIS_LayerCrossSection> Layer() {
    auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerCrossSection>();
    layer->SetDefaults();
    layer->SetDisplayName(u"Sections");
    layer->Documents.Read = [this](uint32_t id) -> std::optional<TEGISSectionDocument> {
      const auto it = docs_.find(id);
      // An unknown id ends in an exception instead of an empty optional. The layer has to catch it
      // and go on with its next reference.
      if (it == docs_.end()) throw std::runtime_error("no such document");
      return TEGISSectionDocument{it->second.Name, String(), it->second.Date};
    };
    // Counts each fetch and returns the lines by value, so replacing a document's lines later does
    // not touch what the layer has buffered.
    layer->Documents.SectionLines = [this](uint32_t id) {
      ++loads_;
      return docs_.at(id).Lines;
    };
    return layer;
  }
  std::map<uint32_t, Doc> docs_;
  // Number of times lines were fetched. It stays unchanged when a build is served from the buffer.
  int loads_ = 0;
};

// Builds the same layer three times: first with an empty buffer, then with new lines under the old
// date, and last with a new date. Only the date decides whether the lines are fetched again.
TEST_F(EGISCrossSectionLayer, AnUnchangedDocumentIsDrawnFromItsBuffer) {
  docs_[7] = {u"Section A", 46000.25, {{{0, 0}, {100, 50}, {200, 0}}, {{5, 5}, {6, 6}}}};
  auto layer = Layer();
  EXPECT_EQ(layer->LayerType(), lt_StavixSGF);
  layer->AddDocReference(7);
  layer->BuildLayer(UseCompleteLoading);
  EXPECT_TRUE(layer->ErrorStack().empty()) << ToUtf8(layer->ErrorText());
  EXPECT_EQ(loads_, 1);
  // Fatal, because the next line indexes the shape list. The document has two lines of section,
  // and each becomes one arc shape.
  ASSERT_EQ(layer->TatukVectorLayer()->ShapeCount(), 2u);
  const gk::GkShape& first = *layer->TatukVectorLayer()->Shapes()[0];
  EXPECT_EQ(first.Kind(), gk::GkShapeKind::Arc);
  EXPECT_EQ(first.PointCount(), 3u);
  EXPECT_EQ(first.GetField(u"Name").AsString(), u"Section A");
  EXPECT_EQ(first.GetField(u"ADC_ID").AsString(), u"7");
  EXPECT_EQ(layer->CrossSectionRefs()->Ref(0)->CSTimeStamp(), 46000.25);

  // unchanged: the buffer draws the same lines, the graphic is not loaded
  docs_[7].Lines = {{{1, 1}, {2, 2}}};
  layer->BuildLayer(UseCompleteLoading);
  EXPECT_EQ(loads_, 1);
  ASSERT_EQ(layer->TatukVectorLayer()->ShapeCount(), 2u);
  // Point 1 of the first line still has X = 100 from the first fetch. Had the new line been
  // loaded, it would be 2.
  EXPECT_EQ(layer->TatukVectorLayer()->Shapes()[0]->Parts()[0][1].X, 100);

  // changed: the buffer is replaced
  docs_[7].Date += 1.0 / 86400;
  // The date has moved by 1/86400 of a day, one second, which is far beyond the millisecond within
  // which a buffer counts as current.
  layer->BuildLayer(UseCompleteLoading);
  EXPECT_EQ(loads_, 2);
  ASSERT_EQ(layer->TatukVectorLayer()->ShapeCount(), 1u);
  // The count is one per line, not per point: the new document has a single line of two points.
  EXPECT_EQ(layer->CrossSectionRefs()->Ref(0)->BufferedSectionPoints()->Count(), 1);
  EXPECT_EQ(layer->CrossSectionRefs()->Ref(0)->CSTimeStamp(), docs_[7].Date);
}

// The same one-point line is built in a layer with one reference, in a layer with two, and in a
// layer of a map, to follow where its message ends up.
TEST_F(EGISCrossSectionLayer, AOnePointLineIsReportedByHowManyReferencesThereAre) {
  docs_[1] = {u"Short", 1, {{{0, 0}}}};
  docs_[2] = {u"Long", 1, {{{0, 0}, {1, 1}}}};
  auto only = Layer();
  only->AddDocReference(1);
  only->BuildLayer(UseCompleteLoading);
  EXPECT_EQ(only->ErrorStack(), (std::vector<String>{GetMessage(3747)}));

  auto two = Layer();
  std::vector<String> messages;
  // Set before BuildLayer, since messages are sent during the build. The handler writes to the
  // local vector by reference.
  two->OnMapMessage = [&messages](const String& m) { messages.push_back(m); };
  two->AddDocReference(1);
  two->AddDocReference(2);
  two->BuildLayer(UseCompleteLoading);
  EXPECT_TRUE(two->ErrorStack().empty());
  EXPECT_EQ(messages, (std::vector<String>{u"Short: " + GetMessage(3747)}));
  // The one-point line gives no shape; the single shape is that of "Long".
  EXPECT_EQ(two->TatukVectorLayer()->ShapeCount(), 1u);

  // a layer of a map tells the map's message handler
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  std::vector<String> mapMessages;
  map->OnMapMessage = [&mapMessages](const String& m) { mapMessages.push_back(m); };
  auto* inMap = static_cast<TSClass_EGIS_LayerCrossSection*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerCrossSection::StaticClassInfo()));
  inMap->SetDefaults();
  // Takes over the callbacks, so this layer reads the same docs_. It has no message handler of its
  // own, which is why the text must arrive at the map's handler.
  inMap->Documents = two->Documents;
  inMap->AddDocReference(1);
  inMap->AddDocReference(2);
  inMap->BuildLayer(UseCompleteLoading);
  EXPECT_TRUE(inMap->ErrorStack().empty()) << ToUtf8(inMap->ErrorText());
  EXPECT_EQ(mapMessages, (std::vector<String>{u"Short: " + GetMessage(3747)}));
}

// Id 99 is not in docs_, so reading it throws. The failure leaves two entries on the error stack,
// the second being message 2132 with the id, and the build still goes on to document 2 and draws
// its line.
TEST_F(EGISCrossSectionLayer, AMissingDocumentIsSkippedWithItsMessage) {
  docs_[2] = {u"Long", 1, {{{0, 0}, {1, 1}}}};
  auto layer = Layer();
  layer->AddDocReference(99);
  layer->AddDocReference(2);
  layer->BuildLayer(UseCompleteLoading);
  ASSERT_EQ(layer->ErrorStack().size(), 2u);
  EXPECT_EQ(layer->ErrorStack()[1], GetMessageFmt(2132, {99}));
  EXPECT_EQ(layer->TatukVectorLayer()->ShapeCount(), 1u);
}

// A copied map rewrites the document ids of its layers through the change
// record's map of old to new ids; ids the record does not name stay.
TEST_F(EGISCrossSectionLayer, DocumentIdsFollowTheChangeRecord) {
  auto info = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  // The new id 70007 lies above 16 bits, so a rewrite through a 16-bit value would show.
  info->AddADCIDMap(7, 70007);
  info->AddADCIDMap(8, 12);
  auto sections = Layer();
  // Id 9 stands between two mapped ids and is not in the record. The result 70007, 9, 12 shows
  // that each reference is rewritten in place and the order is kept.
  for (uint32_t id : {7u, 9u, 8u}) sections->AddDocReference(id);
  sections->ChangeInternalDocumentLinks(*info);
  std::vector<uint32_t> ids;
  for (int i = 0; i < sections->CrossSectionRefs()->Count(); ++i) ids.push_back(sections->CrossSectionRefs()->Ref(i)->ADCID());
  EXPECT_EQ(ids, (std::vector<uint32_t>{70007, 9, 12}));

  // The same rule for a layer of a single document: 8 becomes 12, and 5, unknown to the record,
  // stays.
  auto document = TS_Stavix::CreateRoot<TSClass_EGIS_LayerADC>();
  document->SetDefaults();
  document->SetADC_ID(8);
  document->ChangeInternalDocumentLinks(*info);
  EXPECT_EQ(document->ADC_ID(), 12u);
  document->SetADC_ID(5);
  document->ChangeInternalDocumentLinks(*info);
  EXPECT_EQ(document->ADC_ID(), 5u);
}

// Each entry reads "old=new", and blanks around either number are ignored. An entry whose new id
// is empty or no number counts as no mapping, and the entry without an equals sign does not
// disturb the others.
TEST_F(EGISDocumentLayer, MappedDocumentIdsAreDecimalNumbersOf32Bits) {
  const std::vector<String> map = {u"1=2", u" 3 = 4 ", u"5=x", u"6=4294967296", u"7=", u"8=4294967295", u"nonsense"};
  EXPECT_EQ(EGIS_MappedDocumentID(map, 1), 2u);
  EXPECT_EQ(EGIS_MappedDocumentID(map, 3), 4u);
  EXPECT_EQ(EGIS_MappedDocumentID(map, 5), std::nullopt);
  // 4294967296 is 2 to the power of 32, one more than fits. It must give no mapping and not wrap
  // round to 0.
  EXPECT_EQ(EGIS_MappedDocumentID(map, 6), std::nullopt);
  EXPECT_EQ(EGIS_MappedDocumentID(map, 7), std::nullopt);
  EXPECT_EQ(EGIS_MappedDocumentID(map, 8), 4294967295u);
  // 2 occurs only as the new id of 1, and the lookup goes by old ids.
  EXPECT_EQ(EGIS_MappedDocumentID(map, 2), std::nullopt);
}

// The first object method of a cross-section layer is its hot-link method
// unless one was chosen.
TEST_F(EGISCrossSectionLayer, TheFirstMethodIsTheHotlink) {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerCrossSection>();
  layer->SetDefaults();
  EXPECT_EQ(layer->CurrentHotlinkMethodID(), -1) << "no methods, no hot-link";
  TSClass_EGIS_ObjectMethod* method = layer->SingleObjectMethods()->AddMethod(2);
  // Run again because the first call found no methods. Now the id and the cursor are both taken
  // from the first method.
  layer->SetDefaults();
  EXPECT_EQ(layer->CurrentHotlinkMethodID(), 2);
  EXPECT_EQ(layer->FCurrentHotlinkCursorID, method->CursorID());
  // An id chosen earlier survives SetDefaults, even though the list still holds just method 2.
  layer->SetCurrentHotlinkMethodID(8);
  layer->SetDefaults();
  EXPECT_EQ(layer->CurrentHotlinkMethodID(), 8);
}

// A new document layer without a parameter text of its own takes the
// document's display options; a stored layer keeps its own.
TEST_F(EGISDocumentLayer, ANewLayerTakesTheDocumentsDisplayOptions) {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerADC>();
  layer->SetDefaults();
  layer->SetDisplayName(u"Wells");
  layer->FDisplayOptions = u"Area.Color=Red";
  layer->SetTatukLayer(std::make_unique<gk::GkVectorLayer>());
  // The layer has no text of its own yet, so the display options are stored as its text, handed to
  // the kit layer, and the display name becomes the caption.
  layer->AssignLayerParams();
  EXPECT_EQ(layer->LayerBasic()->LayerConfigString(), u"Area.Color=Red");
  EXPECT_EQ(layer->TatukLayer()->SaveParamsToText(), u"Area.Color=Red");
  EXPECT_EQ(layer->TatukLayer()->Caption(), u"Wells");

  layer->LayerBasic()->SetLayerConfigString(u"Area.Color=Blue");
  layer->AssignLayerParams();
  EXPECT_EQ(layer->TatukLayer()->SaveParamsToText(), u"Area.Color=Blue") << "its own text wins";

  auto stored = TS_Stavix::CreateRoot<TSClass_EGIS_LayerADC>();
  // Marks the layer as read from a stream. Its text is empty too, but the options must not be
  // copied into it, or a stored layer would change just by being opened.
  stored->FLoadedFromStream = true;
  stored->FDisplayOptions = u"Area.Color=Red";
  stored->SetTatukLayer(std::make_unique<gk::GkVectorLayer>());
  stored->AssignLayerParams();
  EXPECT_EQ(stored->LayerBasic()->LayerConfigString(), u"");
}

// With an URL= line the address is that line's value, and the other lines are ignored. A text
// without such a line is taken whole, with the outer blanks removed. The placeholders in braces
// stay as they are.
TEST_F(EGISDocumentLayer, ATileServiceIsAddressedByItsURLLine) {
  EXPECT_EQ(EGIS_TileServiceAddress(u"[Service]\r\nURL=https://tiles.example.org/{z}/{x}/{y}.png\r\nMaxZoom=19"),
            u"https://tiles.example.org/{z}/{x}/{y}.png");
  EXPECT_EQ(EGIS_TileServiceAddress(u" https://t.example.org/{z}/{x}/{y}.png "), u"https://t.example.org/{z}/{x}/{y}.png");
}

}  // namespace
