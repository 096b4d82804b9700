/*
 * Checks how a TSClass_Graphic document is written to disk, read back, named, copied and seen by
 * its elements. The fixture gives a test its own temporary folder, and SampleLayout supplies a
 * document whose element order and names later expectations rely on. The file tests save, reload
 * and often save again, comparing raw bytes, so content lost on loading shows up even where no
 * getter is checked. Damaged and older files are made by patching or building bytes around
 * ExpectedHeader, whose last byte is the low part of the version.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "LayoutTestElements.h"
#include "graphics/TS_DrawPolyLine.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Owns the temporary folder; a test's files live from SetUp to TearDown.
class GraphicDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Message tables are needed because expectations compare against GetMessage texts, and the
    // class registration because loading recreates the test elements from their stored classes.
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    // Process id and test name keep tests that run in parallel processes out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("stavix-graphic-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An aborted run with the same process id may have left files here. Clearing them matters for
    // cases that need a file to be absent, such as gone.SLO.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }

  // A layout with a described page, a layer and two named elements.
  StavixPtr<TSClass_Graphic> SampleLayout() {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    doc->SetDescription(u"Probe \u00e4\u00f6\u00fc");
    doc->GraphicLayers()->LayerNeeded(u"Frame", true, false);
    for (int i = 0; i < 2; ++i) {
      // Index 0 is Title and index 1 is Footer, both in layer 1. Tests address the elements by
      // these positions, so a new sample element belongs at the end.
      auto* e = AddTestElement(*doc->GraphicObjects(), SLOT_ESCText, i == 0 ? u"Title" : u"Footer", 1);
      e->SetElementPosition(100 * i, 200, 500, 80);
    }
    return doc;
  }

  static Bytes FileBytes(const String& name) { return ReadWholeFile(ToUtf8(name)); }

  // Flattens an exception with its causes into message lines. The load failures expect the line
  // that names the file to come last.
  static std::vector<String> Lines(const std::exception& e) {
    std::vector<String> lines;
    GetErrorList(e, lines);
    return lines;
  }

  fs::path dir_;
};

// The header the stream writes in front of the document: old class 3000,
// the identity of the file kind and version 0.17.
Bytes ExpectedHeader(const char* identity) {
  // 0xB8, 0x0B is 3000 with the low byte first (0x0BB8). The length and a zero byte follow, then
  // the characters without a terminator, then 0 and 17 for the version. With the 15 characters of
  // Stavix20-CADSHB the header takes 2 + 2 + 15 + 2 = 21 bytes.
  Bytes h{0xB8, 0x0B, uint8_t(std::strlen(identity)), 0};
  for (const char* p = identity; *p; ++p) h.push_back(uint8_t(*p));
  h.push_back(0);
  h.push_back(17);
  return h;
}

// The same sample is saved once as a layout and once as a graphic; the layout flag, not the file
// extension, is what the loop changes on the document before saving.
TEST_F(GraphicDocumentTest, LayoutAndGraphicFilesCarryTheirIdentityAndReadBack) {
  struct Case {
    bool layout;
    const char* file;
    const char* identity;
    const char16_t* type;
  };
  for (const Case& c : {Case{true, "a.SLO", "Stavix20-CADSHB", u"SLO"}, Case{false, "a.SGF", "Stavix20-CADGRF", u"SGF"}}) {
    SCOPED_TRACE(c.file);
    auto doc = SampleLayout();
    doc->SetIsLayout(c.layout);
    // The options must also be visible as property 7, the generic access path to the same value.
    EXPECT_EQ(doc->GraphicOptions(), doc->GetPVWord32(7));
    doc->SaveToFile(PathOf(c.file));
    EXPECT_FALSE(doc->IsNewGraph);
    EXPECT_EQ(doc->GetClassFileName(), PathOf(c.file));
    const Bytes saved = FileBytes(PathOf(c.file));
    EXPECT_EQ(doc->TheSize, int64_t(saved.size()));
    const Bytes header = ExpectedHeader(c.identity);
    // Stops here if the file is too short, since the next line advances an iterator by the
    // header's length.
    ASSERT_GT(saved.size(), header.size());
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + header.size()), header);

    auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
    // Loading into a fresh root means that kind, description and elements can come from the file
    // alone, not from the document that wrote it.
    back->LoadFromFileExt(PathOf(c.file));
    EXPECT_EQ(back->IsLayout(), c.layout);
    EXPECT_EQ(back->GetDocumentType(), c.type);
    EXPECT_FALSE(back->IsNewGraph);
    EXPECT_EQ(back->Description(), u"Probe \u00e4\u00f6\u00fc");
    ASSERT_EQ(back->GraphicObjects()->Count(), 2);
    EXPECT_EQ(back->GraphicObjects()->Element(1)->Basic()->ElementName(), u"Footer");
    // Writing the loaded document again gives the same bytes.
    back->SaveToFile(PathOf(std::string("again-") + c.file));
    EXPECT_EQ(FileBytes(PathOf(std::string("again-") + c.file)), saved);
  }
}

TEST_F(GraphicDocumentTest, LoadFailuresNameTheFileAndKeepTheCause) {
  auto doc = SampleLayout();
  doc->SaveToFile(PathOf("good.SLO"));
  const Bytes good = FileBytes(PathOf("good.SLO"));
  // The low version byte is the last of the header, at index 20. Patching it keeps the rest of the
  // file intact, so the version check alone is what fails.
  const size_t versionAt = ExpectedHeader("Stavix20-CADSHB").size() - 1;

  struct Case {
    const char* name;
    Bytes content;  // empty: no file at all
    std::vector<String> expectedLines;
  };
  // Half the file still contains the whole header, so this case gets past the identity and version
  // checks and breaks off in the body. Its expected lines therefore carry no identity or version
  // message.
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes newer = good;
  // One above the current 17 is refused as too new, and the message states 0.17 as its version. On
  // the other side 15 is refused with its own number; 16 is still readable, as
  // Version16FileReadsEightBitTexts shows.
  newer[versionAt] = 18;
  Bytes older = good;
  older[versionAt] = 15;
  Bytes foreign = good;
  // Index 6 is the third identity character: the class number and length take indexes 0 to 3, so
  // Stavix20 turns into StXvix20 while the length stays right.
  foreign[6] = 'X';
  const String gone = PathOf("gone.SLO");
  const std::vector<Case> cases{
      {"gone.SLO", {}, {GetMessageFmt(3692, {gone}), GetMessageFmt(1632, {gone})}},
      {"short.SLO", Bytes{0xB8, 0x0B},
       {GetMessageFmt(1633, {u"Stavix20-CADSHB"}), GetMessage(1631), GetMessageFmt(1632, {PathOf("short.SLO")})}},
      {"truncated.SLO", truncated, {GetMessage(1631), GetMessageFmt(1632, {PathOf("truncated.SLO")})}},
      {"newer.SLO", newer, {GetMessageFmt(1627, {0, 17}), GetMessage(1631), GetMessageFmt(1632, {PathOf("newer.SLO")})}},
      {"older.SLO", older,
       {GetMessageFmt(61000, {0, 15}), GetMessage(1631), GetMessageFmt(1632, {PathOf("older.SLO")})}},
      {"foreign.SLO", foreign,
       {GetMessageFmt(1633, {u"Stavix20-CADSHB"}), GetMessage(1631), GetMessageFmt(1632, {PathOf("foreign.SLO")})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty content marks the case whose file must not exist, so nothing is written for it.
    if (!c.content.empty()) WriteFileAtomic(ToUtf8(PathOf(c.name)), c.content);
    auto target = TS_Stavix::CreateRoot<TSClass_Graphic>();
    try {
      target->LoadFromFileExt(PathOf(c.name));
      // Reached when a damaged file loads without an exception; without it such a case would pass
      // silently.
      ADD_FAILURE() << "loaded";
    } catch (const EStavixError& e) {
      const std::vector<String> lines = Lines(e);
      // Guards the subtraction below, which would step before the start of a shorter list.
      ASSERT_GE(lines.size(), c.expectedLines.size());
      // Only the tail is compared: further lines from deeper causes may come first, but the
      // expected ones must close the list in this order.
      EXPECT_EQ(std::vector<String>(lines.end() - c.expectedLines.size(), lines.end()), c.expectedLines);
    }
  }
}

// An empty description is filled from the file name up to its first dot, so Site.A.SLO gives Site.
// A description already set is left alone.
TEST_F(GraphicDocumentTest, SavingWithoutDescriptionNamesTheDocumentAfterTheFile) {
  struct Case {
    const char* file;
    const char16_t* description;  // before saving
    const char16_t* expected;
  };
  for (const Case& c : {Case{"Site.A.SLO", u"", u"Site"}, Case{"Plain", u"", u"Plain"},
                        Case{"Site.A.SLO", u"Kept", u"Kept"}}) {
    SCOPED_TRACE(c.file);
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetDescription(c.description);
    doc->SaveToFile(PathOf(c.file));
    // Saving changes the document in memory too, not just the file, which is why both are checked.
    EXPECT_EQ(doc->Description(), c.expected);
    auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
    back->LoadFromFileExt(PathOf(c.file));
    EXPECT_EQ(back->Description(), c.expected);
  }
}

// A version-16 layout: its texts are 8-bit strings of the system code page.
TEST_F(GraphicDocumentTest, Version16FileReadsEightBitTexts) {
  // The literal is split because a hex escape takes as many hex digits as follow: written in one
  // piece, the e would join \xDF. The result is five bytes, with FC and DF standing for u-umlaut
  // and sharp s.
  const std::string text = "Gr\xFC\xDF" "e";
  Bytes b = ExpectedHeader("Stavix20-CADSHB");
  b.back() = 16;
  // The record ends with the text's byte count, 5, and a zero high byte; the text bytes are
  // appended right behind it without a terminator. If the string changes, the count follows
  // through text.size().
  const Bytes record{kTagObject, 0, 135, 0, 1, 0, 0, 0, kTagString, 3, uint8_t(text.size()), 0};
  b.insert(b.end(), record.begin(), record.end());
  b.insert(b.end(), text.begin(), text.end());
  WriteFileAtomic(ToUtf8(PathOf("v16.SLO")), b);

  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->LoadFromFileExt(PathOf("v16.SLO"));
  EXPECT_EQ(doc->Description(), u"Gr\u00fc\u00dfe");
  EXPECT_TRUE(doc->IsLayout());
  // The 8-bit mode belonged to that reading only: the next one reads UTF-16.
  auto next = SampleLayout();
  // The umlauts matter here: read in a leftover 8-bit mode, the UTF-16 text would come out
  // different.
  next->SaveToFile(PathOf("v17.SLO"));
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(PathOf("v17.SLO"));
  EXPECT_EQ(back->Description(), u"Probe \u00e4\u00f6\u00fc");
  // Saving writes the current version with UTF-16 texts.
  doc->SaveToFile(PathOf("v16-saved.SLO"));
  auto again = TS_Stavix::CreateRoot<TSClass_Graphic>();
  again->LoadFromFileExt(PathOf("v16-saved.SLO"));
  EXPECT_EQ(again->Description(), u"Gr\u00fc\u00dfe");
}

// Stored elements of classes this program does not build are written back unchanged.
TEST_F(GraphicDocumentTest, UnknownElementClassesSurviveLoadAndSave) {
  auto doc = SampleLayout();
  doc->SaveToFile(PathOf("known.SLO"));
  Bytes b = FileBytes(PathOf("known.SLO"));
  // The first element record (ident 0) becomes a legend element, a class
  // without implementation here.
  const uint16_t polyline = GetStavixClassGUID(u"TSClass_GraphicLegend");
  // The premise of the test: once this class gets an implementation, the element would load
  // normally and another unimplemented class has to be used.
  ASSERT_FALSE(FindImplementedClass(u"TSClass_GraphicLegend"));
  // The class number 62601 is 0xF489 and is stored low byte first, as 89 F4. Tag and ident 0 in
  // front narrow the search to the first element record.
  const Bytes pattern{kTagObject, 0, uint8_t(62601 & 0xFF), uint8_t(62601 >> 8)};
  auto at = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
  ASSERT_NE(at, b.end());
  // Two bytes are overwritten in place, so the file keeps its length and the rest of the record
  // still parses. The patched buffer is also the expected result of saving again.
  at[2] = uint8_t(polyline);
  at[3] = uint8_t(polyline >> 8);
  WriteFileAtomic(ToUtf8(PathOf("unknown.SLO")), b);

  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(PathOf("unknown.SLO"));
  ASSERT_EQ(back->GraphicObjects()->Count(), 2);
  // The unknown element still counts and keeps its index, but Element returns null for it. Code
  // that walks the list has to expect such gaps.
  EXPECT_EQ(back->GraphicObjects()->Element(0), nullptr);  // kept, not an element here
  EXPECT_NE(back->GraphicObjects()->Element(1), nullptr);
  back->SaveToFile(PathOf("resaved.SLO"));
  EXPECT_EQ(FileBytes(PathOf("resaved.SLO")), b);
}

// A polyline element keeps its vertices, curve settings and fill through a layout file.
TEST_F(GraphicDocumentTest, PolylineElementsSurviveLoadAndSave) {
  auto doc = SampleLayout();
  // Joins the two sample elements as the third, hence index 2 and a count of 3 after loading.
  auto* poly = AddTestElement<TSClass_DrawPolyLine>(*doc->GraphicObjects(), SLOT_PolyLine, u"Pond", 1);
  for (const TPoint& p : {TPoint{100, 100}, TPoint{400, 120}, TPoint{250, 500}}) poly->PolyPoints()->AddSimplePoint(p);
  poly->PolyCurve()->SetPolyCurveType(tspdt_bezier);
  poly->SignOutLinePair()->SetSolidSingleColor(0x00FF00);
  poly->SetExtention();
  doc->SaveToFile(PathOf("poly.SLO"));
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(PathOf("poly.SLO"));
  ASSERT_EQ(back->GraphicObjects()->Count(), 3);
  // The cast succeeds only if loading built a real polyline and not a kept record of an unknown
  // class.
  auto* loaded = dynamic_cast<TSClass_DrawPolyLine*>(back->GraphicObjects()->Element(2));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetUserClassName(), u"Pond");
  EXPECT_EQ(loaded->PointCount(), 3);
  EXPECT_EQ(loaded->PolyPoints()->PointAt(2)->Y(), 500);
  EXPECT_EQ(loaded->CurrentCurveType(), tspdt_bezier);
  // The last vertex (250, 500) differs from the first (100, 100), so closedness does not come from
  // a repeated point.
  EXPECT_TRUE(loaded->IsClosed());
  back->SaveToFile(PathOf("poly-resaved.SLO"));
  // Comparing bytes also covers what has no getter check here, such as the colour.
  EXPECT_EQ(FileBytes(PathOf("poly-resaved.SLO")), FileBytes(PathOf("poly.SLO")));
}

TEST_F(GraphicDocumentTest, SessionNumbersAreDistinctAcrossThreads) {
  constexpr int kThreads = 4, kEach = 500;
  // The outer vector gets its full size before the threads start, and a thread appends to its own
  // inner vector only, so no lock is needed.
  std::vector<std::vector<uint16_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ids, t] {
      // The document is destroyed at the end of the statement. The test thus also requires that a
      // released number is not handed out again within these 2000 documents, far fewer than the
      // 65536 values of a uint16_t.
      for (int i = 0; i < kEach; ++i) ids[t].push_back(TS_Stavix::CreateRoot<TSClass_Graphic>()->SessionID);
    });
  for (auto& th : threads) th.join();
  std::set<uint16_t> all;
  for (const auto& v : ids) all.insert(v.begin(), v.end());
  // A set drops duplicates, so one repeated number leaves fewer than 4 * 500 = 2000 entries.
  EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

TEST_F(GraphicDocumentTest, NamesStatesAndPlaceholders) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  // Without a file the short name is a placeholder message; after saving it becomes the file name,
  // as checked further down.
  EXPECT_EQ(doc->GetShortFileName(), GetMessage(1042));
  EXPECT_EQ(doc->GetUserClassName(), GetMessage(1169));
  doc->SetIsLayout(true);
  EXPECT_EQ(doc->GetUserClassName(), GetMessage(3032));

  struct Case {
    const char16_t* description;
    const char16_t* printName;
    bool din;
    const char16_t* tab;
  };
  // In the print name slash, colon and dot become underscores while spaces stay. The tab text is
  // whatever follows the colon, leading blank included, and is delivered even when the text is no
  // DIN4022 placeholder. That search ignores case.
  for (const Case& c : {Case{u"Site/2024: plan", u"Site_2024_ plan", false, u" plan"},
                        Case{u"SYSTEM print din4022:SOIL", u"SYSTEM print din4022_SOIL", true, u"SOIL"},
                        Case{u"system print DIN4022", u"system print DIN4022", true, u""},
                        Case{u"v1.2", u"v1_2", false, u""}}) {
    doc->SetDescription(c.description);
    EXPECT_EQ(doc->GetPrintFileName(), c.printName) << ToUtf8(c.description);
    // Preset so that a call which leaves the output untouched is noticed; without a colon it must
    // come back empty.
    String tab = u"x";
    EXPECT_EQ(doc->INFO_IsDIN4022PlaceHolder(tab), c.din) << ToUtf8(c.description);
    EXPECT_EQ(tab, c.tab);
  }
  doc->SetDescription(u"");
  doc->SaveToFile(PathOf("Named.Part.SLO"));
  EXPECT_EQ(doc->GetShortFileName(), u"Named.Part.SLO");
  // Saving has just filled the description, so it is emptied again to reach the fallback on the
  // file name. That fallback drops only the last extension, Named.Part.SLO giving Named_Part.
  doc->SetDescription(u"");
  EXPECT_EQ(doc->GetPrintFileName(), u"Named_Part");

  doc->GraphicStates = 0b11;
  EXPECT_TRUE(doc->HasGraphicState(gsta_InRemoveFromUI));
  EXPECT_FALSE(doc->HasGraphicState(8));
  EXPECT_TRUE(doc->NotHasGraphicState(9));

  // The text splits at its first tab: Log A goes to one name, and Well B with the second tab and C
  // goes to the other.
  doc->SetCOM_VersionName(u"Log A\tWell B\tC");
  EXPECT_EQ(doc->COM_SVVersionName(), u"Log A");
  EXPECT_EQ(doc->COM_ASBVersionName(), u"Well B\tC");
  // A text without a tab leaves the second name as it was.
  doc->SetCOM_VersionName(u"Log only");
  EXPECT_EQ(doc->COM_ASBVersionName(), u"Well B\tC");
}

// A quick layout is tiled when its page holds more than one single-object
// frame; its elements see that in the page information of portal links.
TEST_F(GraphicDocumentTest, TiledQuickLayoutNeedsAQuickLayoutOfSeveralFrames) {
  auto doc = SampleLayout();
  const TSClass_GraphicElementar* element = doc->GraphicObjects()->Element(0);
  struct Case {
    bool quick;
    int32_t frames;
    bool tiled;
  };
  for (const Case& c : {Case{true, 2, true}, Case{true, 1, false}, Case{false, 3, false}}) {
    doc->SetIsQuickLayout(c.quick);
    // The frame count is written straight into the page information, so no frame elements are
    // needed. Two frames with the flag are tiled; one frame, or three without the flag, are not.
    doc->GetGraphicPageClass()->PageInformation.Tiled_SingleFrameCount = c.frames;
    EXPECT_EQ(doc->IsTiledQuickLayout(), c.tiled) << c.frames;
    TSL_PageInformation info;
    ASSERT_TRUE(element->PORTAL_GetGraphicPageInfo(info));
    EXPECT_EQ(info.IsTiledQuickLayout, c.tiled) << c.frames;
  }
}

// Without a request's version names the document shows those of the first
// log and well columns of its first single-object frame.
TEST_F(GraphicDocumentTest, VersionNamesComeFromTheColumnsOfTheFirstFrame) {
  auto doc = SampleLayout();
  EXPECT_EQ(doc->BoreholeVersionName(), u"");
  auto* frame = AddTestElement<TSClass_SObjectFrame>(*doc->GraphicObjects(), SLOT_SObjectFrame, u"F", 1);
  // Stands before the log column and has a version name too, but its kind is no column, so it must
  // be passed over.
  AddTestElement(*frame->GroupObjects(), SLOT_ESCText, u"Title", 1)->ColumnVersionName = u"not a column";
  AddTestElement(*frame->GroupObjects(), SLOT_EDinCol, u"Log", 1)->ColumnVersionName = u"Layers 2";
  AddTestElement(*frame->GroupObjects(), SLOT_EDinCol, u"Log 2", 1)->ColumnVersionName = u"second log";
  AddTestElement(*frame->GroupObjects(), SLOT_EAusbau, u"Well", 1)->ColumnVersionName = u"Well 1";
  auto* later = AddTestElement<TSClass_SObjectFrame>(*doc->GraphicObjects(), SLOT_SObjectFrame, u"G", 1);
  AddTestElement(*later->GroupObjects(), SLOT_EDinCol, u"Log", 1)->ColumnVersionName = u"later frame";
  EXPECT_EQ(doc->BoreholeVersionName(), u"Layers 2");
  EXPECT_EQ(doc->WellVersionName(), u"Well 1");
  // Names from a request take precedence over those of the columns, for log and well alike.
  doc->SetCOM_VersionName(u"Asked\tAsked well");
  EXPECT_EQ(doc->BoreholeVersionName(), u"Asked");
  EXPECT_EQ(doc->WellVersionName(), u"Asked well");
}

TEST_F(GraphicDocumentTest, CopyIsIndependentAndTakesTheAskedKind) {
  auto doc = SampleLayout();
  doc->GraphicObjects()->Element(0)->SetSelectionFlag(true);
  // The first argument picks the kind of the copy, here a plain graphic from a layout, while the
  // source stays a layout.
  auto copy = doc->GetCopyOfGraphic(false, false);
  EXPECT_TRUE(doc->IsLayout());
  EXPECT_FALSE(copy->IsLayout());
  EXPECT_NE(copy->SessionID, doc->SessionID);
  EXPECT_EQ(copy->Description(), doc->Description());
  ASSERT_EQ(copy->GraphicObjects()->Count(), 2);
  // Selection is not carried over to the copy, and making the copy must not clear it in the
  // source.
  EXPECT_FALSE(copy->GraphicObjects()->Element(0)->Basic()->Selected());
  EXPECT_TRUE(doc->GraphicObjects()->Element(0)->Basic()->Selected());
  // Renaming in the copy shows that the elements themselves were duplicated and are not shared.
  copy->GraphicObjects()->Element(0)->Basic()->SetElementName(u"Changed");
  EXPECT_EQ(doc->GraphicObjects()->Element(0)->Basic()->ElementName(), u"Title");
  EXPECT_TRUE(doc->GetCopyOfGraphic(true, false)->IsLayout());
}

TEST_F(GraphicDocumentTest, ElementsSeeTheirDocument) {
  auto doc = SampleLayout();
  TSClass_GraphicElementar* e = doc->GraphicObjects()->Element(0);
  ASSERT_EQ(e->GetParentGraphic(), static_cast<IGraphicElementDocument*>(doc.get()));
  EXPECT_EQ(doc->ActLayer(), 1);
  // Holds because the sample elements were put into layer 1, which is also the active layer.
  EXPECT_TRUE(e->ElementInWorkLayer());
  ASSERT_NE(e->GetGraphicPage(), nullptr);
  EXPECT_EQ(e->GetGraphicPage()->PageCount(), 1);
  EXPECT_EQ(e->GetGraphicPage()->ActiveGraphPage(), 1);
  doc->AddRectToUpdNew(TRect{10, 10, 20, 20});
  doc->AddRectToUpdNew(TRect{0, 15, 5, 30});
  // An empty rectangle must be ignored. The first two join to (0, 10, 20, 30); taking in the empty
  // one would pull the top up to 0.
  doc->AddRectToUpdNew(TRect{});
  EXPECT_EQ(doc->Q4_UpdRectNew, (TRect{0, 10, 20, 30}));
  // An element's error is collected on the document's stack and not thrown to the caller.
  e->AddGraphException(std::runtime_error("element failed"));
  EXPECT_FALSE(doc->ExceptionStack.empty());
}

TEST_F(GraphicDocumentTest, SideFilesComeOnlyFromTheLayoutFolder) {
  fs::create_directories(dir_ / "site");
  WriteFileAtomic((dir_ / "site" / "page.htm").string(), std::string("<p>#STAVIXPORTALPAGECONTENT</p>"));
  WriteFileAtomic((dir_ / "secret.txt").string(), std::string("x"));
  // The link's name lies inside the layout folder but its target outside, so checking the name
  // alone would accept it.
  fs::create_symlink(dir_ / "secret.txt", dir_ / "site" / "link.htm");
  auto doc = SampleLayout();
  EXPECT_THROW(doc->ResolveGraphSourceFile(u"page.htm"), EStavixError);  // no file yet: no folder
  doc->SaveToFile(PathOf("site/Start.SLO"));
  // Both sides are compared in resolved form because the temporary folder may itself be reached
  // through a symbolic link.
  EXPECT_EQ(fs::path(doc->ResolveGraphSourceFile(u"page.htm")), fs::canonical(dir_ / "site" / "page.htm"));
  // Parent steps, an absolute path, a link leading out, a missing file and the folder itself all
  // end in the same error 3692, so the caller cannot tell them apart by number.
  for (const String& bad : {String(u"../secret.txt"), PathOf("secret.txt"), String(u"link.htm"),
                            String(u"missing.htm"), String(u"."), String()}) {
    try {
      doc->ResolveGraphSourceFile(bad);
      ADD_FAILURE() << ToUtf8(bad);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 3692) << ToUtf8(bad);
    }
  }
}

}  // namespace
}  // namespace stavix
