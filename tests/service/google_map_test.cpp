// The map page's configuration file and the page helper: template
// placeholders, the marker image, the location entries and the refusal of
// a missing or outdated configuration (the service answers No).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "service/ServiceClasses.h"
#include "service/GoogleHelper.h"
#include "service/TS_GoogleConfiguration.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// A 3 x 2 pixel PNG image.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00"
    "\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x0c\x70\x16\x00\x41"
    "\xd2\x05\xfb\x87\xf0\xb9\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

// Gives a test its own configuration file, with helpers to write it and to turn a template into a
// finished page.
class GoogleMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitServiceClasses();
    // Process id and test name make the directory unique, so tests running side by side do not
    // overwrite each other's files.
    dir_ = fs::temp_directory_path() / ("stavix_google_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    file_ = FromUtf8((dir_ / "GoogleConfig.set").string());
  }
  void TearDown() override {
    // The helper reports its temporary files by full name and they need not lie in dir_, so they
    // are deleted singly. A page without a marker leaves an empty entry, which is skipped.
    for (const String& f : temps_)
      if (!f.empty()) fs::remove(ToUtf8(f));
    fs::remove_all(dir_);
  }
  // The numbers reappear in the pages as words or digits: zoom 12 as 12, anchor 4 as BOTTOM_CENTER
  // and map type 2 as HYBRID.
  void WriteConfig(const String& html, bool withMarker) {
    auto config = TS_Stavix::CreateRoot<TSClass_GoogleConfiguration>();
    config->SetHTMLTemplateString(html);
    config->SetDefaultZoom(12);
    config->SetMarkerIconAnchor(4);
    config->SetDefaultMapType(2);
    if (withMarker) {
      const fs::path png = dir_ / "pin.png";
      // The unnamed stream is closed at the end of the statement, so the image is completely on
      // disk before the configuration reads it.
      std::ofstream(png, std::ios::binary) << kPng;
      config->NewMarkerFromFile(FromUtf8(png.string()));
    }
    config->SaveStavixClassToFile(ToUtf8(file_));
  }
  String Page(const String& html, bool withMarker) {
    WriteConfig(html, withMarker);
    TGoogleHelper helper(file_);
    // Starts as true, so the check below proves that a successful call clears it.
    bool error = true;
    const String page = helper.PrepareGoogleMapHTML(error, temps_);
    EXPECT_FALSE(error);
    EXPECT_EQ(helper.MaxConfiguredCount(), 100);
    return page;
  }
  fs::path dir_;
  String file_;
  std::vector<String> temps_;
};

TEST_F(GoogleMapTest, TemplatePlaceholdersFirstOnlyExceptTheMarkerIcon) {
  const String page = Page(u"z=$%DefaultZoom$ z2=$%defaultzoom$ a=$%MarkerIconAnchor$ t=$%DefaultMapType$ "
                           u"m=$%ViewMouseCoordinates$ i1=$%MarkerIcon$ i2=$%markericon$ "
                           u"s=$%MarkerSizeX$x$%MarkerSizeY$ d=$%Datamanagement$ d2=$%Datamanagement$",
                           false);
  // The second zoom and data management placeholders stay as they are, while both icon
  // placeholders are replaced, here by nothing. Without a marker the sizes come out as -1.
  EXPECT_EQ(ToUtf8(page), ToUtf8(u"z=12 z2=$%defaultzoom$ a=BOTTOM_CENTER t=HYBRID m=false i1= i2= s=-1x-1 d=" +
                                 GetMessage(4929) + u" d2=$%Datamanagement$"));
  // One entry is added even without a marker, and it is empty; callers have to expect that before
  // deleting.
  ASSERT_EQ(temps_.size(), 1u);
  EXPECT_TRUE(temps_[0].empty());
}

TEST_F(GoogleMapTest, MarkerGoesToATemporaryPngWithItsSize) {
  const String page = Page(u"<img src=\"$%MarkerIcon$\" w=$%MarkerSizeX$ h=$%MarkerSizeY$> $%MarkerICON$", true);
  ASSERT_EQ(temps_.size(), 1u);
  const String marker = temps_[0];
  EXPECT_EQ(ToUtf8(ExtractFileExt(marker)), ".png");
  // The page carries the bare file name while temps_ holds the whole path. The sizes 3 and 2 are
  // those of the test image, and the icon placeholder is found again in another letter case.
  EXPECT_EQ(ToUtf8(page), ToUtf8(u"<img src=\"" + ExtractFileName(marker) + u"\" w=3 h=2> " + ExtractFileName(marker)));
  std::ifstream in(ToUtf8(marker), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kPng);
}

TEST_F(GoogleMapTest, OnlyPngFilesReplaceTheMarker) {
  auto config = TS_Stavix::CreateRoot<TSClass_GoogleConfiguration>();
  struct Case {
    const char* name;
    std::string bytes;
    // All four files hold the same valid image, so the extension alone decides. Its letter case
    // does not matter, and a wrong one is ignored without an exception.
    bool loads;
  } cases[] = {{"a.png", kPng, true}, {"b.PnG", kPng, true}, {"c.gif", kPng, false}, {"d.pngx", kPng, false}};
  for (const Case& c : cases) {
    // Without clearing, the marker of an earlier case would make a refused file look loaded.
    config->ClearMarker();
    const fs::path f = dir_ / c.name;
    std::ofstream(f, std::ios::binary) << c.bytes;
    config->NewMarkerFromFile(FromUtf8(f.string()));
    EXPECT_EQ(config->Marker() && config->Marker()->Size() == kPng.size(), c.loads) << c.name;
  }
  // A ".png" that is no PNG image is refused and keeps the marker.
  config->NewMarkerFromFile(FromUtf8((dir_ / "a.png").string()));
  const fs::path fake = dir_ / "fake.png";
  std::ofstream(fake, std::ios::binary) << "GIF89a not a png at all";
  // Unlike a wrong extension, wrong contents raise. The old marker must survive, so the new bytes
  // have to be checked before they replace it.
  EXPECT_THROW(config->NewMarkerFromFile(FromUtf8(fake.string())), EStavixError);
  EXPECT_EQ(config->Marker()->Size(), kPng.size());
}

TEST_F(GoogleMapTest, MissingOrOutdatedConfigurationIsRefusedWith1044) {
  TGoogleHelper helper(file_);
  // Starts as false here, to show that the failing call sets it.
  bool error = false;
  std::vector<String> temps;
  const String expected = GetMessageFmt(1044, {Variant(file_)});
  try {
    helper.PrepareGoogleMapHTML(error, temps);
    ADD_FAILURE() << "a missing file was loaded";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1044);
    EXPECT_NE(std::string(e.what()).find(ToUtf8(expected)), std::string::npos) << e.what();
  }
  EXPECT_TRUE(error);
  // Version 4 of the file: outdated; 5 is the oldest kept.
  WriteConfig(u"x", false);
  std::string bytes;
  {
    std::ifstream in(ToUtf8(file_), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Bytes 2 and 3 hold the length of the header text, low byte first, the text begins at 4 and the
  // version byte follows it. A length of 26 puts the version at 30.
  const size_t versionAt = 4 + size_t(uint8_t(bytes[2]) | (uint8_t(bytes[3]) << 8));
  // Only this byte differs between the rounds, so it alone explains the refusals. Version 5 comes
  // last and also shows that the same helper still works after failed calls.
  for (char version : {char(4), char(1), char(5)}) {
    bytes[versionAt] = version;
    std::ofstream(ToUtf8(file_), std::ios::binary) << bytes;
    if (version == 5) {
      EXPECT_EQ(helper.PrepareGoogleMapHTML(error, temps), u"x");
    } else {
      // The refusal names the outdated file, as for a missing one.
      try {
        helper.PrepareGoogleMapHTML(error, temps);
        ADD_FAILURE() << "an outdated file was loaded: " << int(version);
      } catch (const EStavixError& e) {
        EXPECT_NE(std::string(e.what()).find(ToUtf8(expected)), std::string::npos) << e.what();
      }
      EXPECT_TRUE(fs::exists(ToUtf8(file_)));  // nothing deleted on No
    }
  }
}

TEST_F(GoogleMapTest, LocationEntriesQuoteAndEscapeNameAndId) {
  TGoogleHelper helper(file_);
  // The arguments come as x, then y, but the entry lists y first: 13.4 and 52.5 turn into
  // 52.5,13.4. The third argument marks the last entry and drops the comma after the bracket.
  EXPECT_EQ(helper.GetLocationHtmlFragment(u"13.4", u"52.5", false, u"B\u00fcro & Co", u"ID1"),
            u"['B&uuml;ro &amp; Co',52.5,13.4,'ID1'],\r\n");
  EXPECT_EQ(helper.GetLocationHtmlFragment(u"1", u"2", true, u"x", u"y"), u"['x',2,1,'y']\r\n");
  // Neither the string nor the script can be ended by a name.
  const String hostile = helper.GetLocationHtmlFragment(u"1", u"2", true, u"a'];</script><b>\\\n", u"i'd");
  // In the name the apostrophe becomes an HTML entity, in the id it gets a backslash. The name's
  // own backslash is doubled and its line feed becomes a backslash and an n.
  EXPECT_EQ(ToUtf8(hostile), "['a&apos;];&lt;/script&gt;&lt;b&gt;\\\\\\n',2,1,'i\\'d']\r\n");
  EXPECT_EQ(helper.GetEPSGCode(), -1);
}

// The helper converts through the GIS converter of the map area; no code
// (0, or the helper's own -1) and no converter convert nothing.
TEST_F(GoogleMapTest, CoordinatesGoThroughTheConverterOfTheMapArea) {
  TGoogleHelper helper(file_);
  // Marker values: calls that convert nothing must leave them untouched.
  double x = -7, y = -8;
  EXPECT_FALSE(helper.CoordToGeoCS(31467, 5800000, 3500000, x, y));  // no converter
  std::vector<int32_t> asked;
  // The hook is shared by all helpers and holds a reference to the local vector, so it has to be
  // cleared before the test returns.
  GoogleHelperHooks().Coord2GeoCS = [&asked](int32_t epsg, double inX, double inY, double& outX, double& outY) {
    asked.push_back(epsg);
    if (epsg == 99999) return false;
    outX = inX / 1000, outY = inY / 1000;
    return true;
  };
  EXPECT_FALSE(helper.CoordToGeoCS(0, 5800000, 3500000, x, y));
  EXPECT_FALSE(helper.CoordToGeoCS(helper.GetEPSGCode(), 5800000, 3500000, x, y));
  EXPECT_FALSE(helper.CoordToGeoCS(99999, 5800000, 3500000, x, y));
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -8);
  EXPECT_TRUE(helper.CoordToGeoCS(31467, 5800000, 3500000, x, y));
  // The second coordinate argument arrives as inX: 3500000 / 1000 gives x = 3500, and the first
  // gives y = 5800.
  EXPECT_EQ(x, 3500);
  EXPECT_EQ(y, 5800);
  // Code 0 and the helper's -1 are missing here, so they were turned away before the converter was
  // asked.
  EXPECT_EQ(asked, (std::vector<int32_t>{99999, 31467}));
  GoogleHelperHooks().Coord2GeoCS = nullptr;
}

TEST_F(GoogleMapTest, PngHeaderReaderRefusesWhatIsNoImage) {
  int32_t w = 0, h = 0;
  Bytes png(kPng.begin(), kPng.end());
  EXPECT_TRUE(PNGImageSize(png, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // The cuts are an empty file, the signature alone, and 23 bytes, one short of the end of the
  // height, which fills bytes 20 to 23.
  for (size_t cut : {size_t(0), size_t(8), size_t(23)}) {
    Bytes part(png.begin(), png.begin() + long(cut));
    EXPECT_FALSE(PNGImageSize(part, w, h)) << cut;
  }
  // Byte 12 is the first letter of the IHDR chunk name; the signature before it stays intact.
  png[12] = 'X';
  EXPECT_FALSE(PNGImageSize(png, w, h));
}

}  // namespace
