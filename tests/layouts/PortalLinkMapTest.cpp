/*
 * Tests how a layout's portal links become clickable areas, exported pages, request texts and
 * check messages. Small element classes supply link areas, a database login, query names, a page
 * count and a text. The fixture saves layouts built from them into a temporary folder and loads
 * them back, and a TGraphicPortal on the loaded document does the work under test. Because the
 * layouts go through files, the element classes have to be registered before a test writes or
 * loads one. One test goes further and sends requests through the HTTP module, following the link
 * found in each answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include <unistd.h>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectIDs.h"
#include "graphics/TS_SLQueries.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LayoutDataRequestBackend.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_RequestManager.h"
#include "service/TS_HTTP_WebModule.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_TextCommand.h"
#include "LayoutTestElements.h"

namespace stavix {

// An element with a portal link (stored as child 20) that adds one
// clickable area and answers a text of its own.
class TestPortalLinkElement : public TestLayoutElement {
  STAVIX_CLASS(TestPortalLinkElement, TestLayoutElement)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // The link object is created together with the element, because PORTAL_GetLinkMap and
    // WriteLayout use Link() without a null check.
    InitStavixClass<TSClass_SLLink>(20);
  }
  TSClass_SLLink* Link() const { return GetChild<TSClass_SLLink>(20); }
  // Called once per map build with the world of that map. The element knows its area only in page
  // units and leaves the scaling to World, so the same code serves the full-page map and the image
  // map.
  void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& Items) override {
    TSLLinkParams p;
    TSLLinkContext context;
    context.LinkMap = &Items;
    // When the link yields no parameters, the element adds no area at all instead of an area that
    // leads nowhere.
    if (!Link()->GetLinkParams(p, String(), nullptr, nullptr, nullptr, context)) return;
    // In a world of page units the rectangle stays 100,100,600,400. For an image of 566 by 800
    // pixels on a page of 2100 by 2970 units it becomes 27,27,162,108, for example 600 * 566 /
    // 2100 = 161.7, rounded to 162.
    const TRect r = World.ConWRect(TRect{100, 100, 600, 400});
    TSClass_LinkMapItem* item = Items.AddItem(r.Left, r.Top, r.Right, r.Bottom);
    item->SetStavixServiceAction(p.Action);
    item->SetURLParams(p.Params);
    item->SetHREFMacro(p.HREFMacro);
  }
  String PORTAL_RenderText() override { return u"Text of " + Basic()->ElementName(); }
};
inline STAVIX_IMPLEMENT_CLASS(TestPortalLinkElement, TestLayoutElement)

// A group connected to a database (not stored).
class TestPortalDBGroup : public TestLayoutElement, public IPortalGroupDatabase {
  STAVIX_CLASS(TestPortalDBGroup, TestLayoutElement)
 public:
  // Returning true tells the portal that a database is available. These three values are the ones
  // expected in the [Database] section of the prepared requests; without such a group
  // PORTAL_CheckGraphic answers with message 1582.
  bool PORTAL_GetGroupDatabase(TPortalDatabaseLogin& Login) const override {
    Login = TPortalDatabaseLogin{u"Demo", u"reader", u"secret"};
    return true;
  }
};
inline STAVIX_IMPLEMENT_CLASS(TestPortalDBGroup, TestLayoutElement)

// A frame whose query names are stored as child 20 ("A;B").
class TestPortalFrame : public TestLayoutElement, public IPortalFrameQueryNames {
  STAVIX_CLASS(TestPortalFrame, TestLayoutElement)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitProperty<TS_PropertyString>(20);
  }
  // The names come from the stored property, so they are still there when the portal loads the
  // target layout from its file to check the queries of a link.
  void PORTAL_FrameQueryNames(std::vector<String>& QueryNames) const override {
    Ext_Str::SplitByChar(GetPVString(20), u';', QueryNames, true, true);
  }
};
inline STAVIX_IMPLEMENT_CLASS(TestPortalFrame, TestLayoutElement)

// An element spanning the pages it stores (property 21).
class TestPortalPagesElement : public TestLayoutElement {
  STAVIX_CLASS(TestPortalPagesElement, TestLayoutElement)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // The page count is a stored property and not a plain member, because the service loads the
    // layout from its file and a member would be lost on the way. As a 16-bit value it can hold at
    // most 65535 pages.
    InitProperty<TS_PropertyWord16>(21);
  }
  void SetPages(uint16_t pages) { SetPVWord16(21, pages); }
  int32_t GetPageC() const override { return GetPVWord16(21); }
};
inline STAVIX_IMPLEMENT_CLASS(TestPortalPagesElement, TestLayoutElement)

// A layout list holding some layouts.
class TestPortalList : public TS_Stavix, public IPortalLayoutList {
  STAVIX_CLASS(TestPortalList, TS_Stavix)
 public:
  // The comparison is exact and accepts the single name B, so a link to C counts as outside the
  // list.
  bool PORTAL_HasLayout(const String& LayoutName) const override { return LayoutName == u"B"; }
};
inline STAVIX_IMPLEMENT_CLASS(TestPortalList, TS_Stavix)

namespace {

namespace fs = std::filesystem;

class PortalLinkMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    static std::once_flag once;
    // SetUp runs before each test, but class registration is global to the process, so it happens
    // on the first run only. Each class needs an id of its own.
    std::call_once(once, [] {
      RegisterStavixClass(TestPortalLinkElement::StaticClassInfo(), 62641);
      RegisterStavixClass(TestPortalDBGroup::StaticClassInfo(), 62642);
      RegisterStavixClass(TestPortalFrame::StaticClassInfo(), 62643);
      RegisterStavixClass(TestPortalList::StaticClassInfo(), 62644);
      RegisterStavixClass(TestPortalPagesElement::StaticClassInfo(), 62645);
    });
    // Process id and test name together keep parallel test processes and the tests within one
    // process out of each other's folders. A folder left behind under the same name is removed
    // first, so old files cannot satisfy a check on existing or up-to-date pages.
    dir_ = fs::temp_directory_path() / ("stavix-portallinks-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An empty name gives the folder with a trailing separator, since joining a path with an empty
  // part adds one. The tests rely on this when they append a file name directly to PathOf("").
  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }

  // A portal-enabled A4 layout "<name>.slo" whose one element links to the
  // portal page of target (none when empty); configure adds more.
  String WriteLayout(const std::string& name, const String& target,
                     const std::function<void(TSClass_Graphic&)>& configure = {}) {
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    layout->SetIsLayout(true);
    layout->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
    layout->GraphicLayers()->LayerNeeded(u"Frame", true, false);
    // Portal functions have to be switched on in the layout itself; with them off, the link map
    // stays empty, as the first test shows at its end.
    layout->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
    if (!target.empty()) {
      auto* e = AddTestElement<TestPortalLinkElement>(*layout->GraphicObjects(), 1, u"Link", 1);
      e->Link()->SetLinkType(slinkt_GetPortalPage);
      e->Link()->LinkGetPortalPage()->SetLayoutName(target);
    }
    // Runs after the standard content is in place and before saving, so whatever configure adds
    // ends up in the file.
    if (configure) configure(*layout);
    // The extension is written in lower case, while the paths expected from the portal end in
    // .SLO.
    const String file = PathOf(name + ".slo");
    layout->SaveToFile(file);
    return file;
  }
  // Returns the owner of the document. A portal built on it works on the document itself and sees
  // later changes, so the result must outlive the portal.
  static StavixPtr<TSClass_Graphic> Load(const String& file) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->LoadFromFileExt(file);
    doc->SetGRLPagesC();
    return doc;
  }
  static std::string ReadText(const fs::path& file) {
    // Binary mode keeps line ends as they were written. A file that cannot be opened gives an
    // empty string, so a missing page shows up as a failed text search.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

TEST_F(PortalLinkMapTest, ElementsAddTheirAreasToThePageAndItsImageMap) {
  const String file = WriteLayout("A", u"B");
  auto doc = Load(file);
  TGraphicPortal portal(*doc);
  // The full-page map follows the page count, in page units.
  TSClass_LinkMapItems& map = portal.LinkMapItems();
  ASSERT_EQ(map.Count(), 1);
  TRect r;
  map.Item(0)->GetRectangle(r);
  EXPECT_EQ(r, (TRect{100, 100, 600, 400}));
  EXPECT_EQ(map.Item(0)->FullURL(), u"/getportalpage?LAYOUT=B");
  // Found under a device position of a world of page units, edges excluded.
  const TWO_System world(0, 2970, 2100, 0, 0, 2970, 2100, 0, false, FitType::UnFit);
  // The left edge 100 belongs to the area and 399 is the last position before the edge at 400. The
  // next check uses x = 600, the right edge, which is already outside.
  EXPECT_EQ(portal.PORTAL_FindLinkItem(world, TPoint{100, 399}), map.Item(0));
  EXPECT_EQ(portal.PORTAL_FindLinkItem(world, TPoint{600, 200}), nullptr);
  // The page body rebuilds the map at image size.
  map.Service = u"/svc";
  map.EncodeURL = false;
  // The map is rebuilt in place, so the Service prefix and EncodeURL set just before apply to the
  // new areas. The ampersand in the address has to appear as &amp; because it stands inside an
  // HTML attribute.
  const String body = portal.PORTAL_GetPortalPageBody(566, 800);
  EXPECT_TRUE(Ext_Str::ContainsText(u"<MAP NAME=\"LinkMap\">\r\n  <AREA SHAPE=RECT COORDS=\"27,27,162,108\" "
                                    u"HREF=\"/svc/getportalpage?LAYOUT=B&amp;PORTAL=0\">\r\n</MAP>\r\n",
                                    body))
      << ToUtf8(body);
  // A layout without portal functions has no areas.
  doc->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(false);
  // The switch alone does not touch the areas already collected; the map has to be built again
  // before it comes out empty.
  portal.PORTAL_GetLinkMapFullPage();
  EXPECT_EQ(map.Count(), 0);
}

TEST_F(PortalLinkMapTest, StaticExportOfTwoLayoutsLinkingEachOtherWritesEachPageOnce) {
  WriteLayout("B", u"A");
  const String start = WriteLayout("A", u"B");
  auto doc = Load(start);
  const fs::path site = dir_ / "site";
  // The two layouts link in a circle, so the export must remember which pages it has written or it
  // would not end. The start layout A is written as Index, and the link from B back to A must
  // therefore lead to Index.html and not to A.html.
  TGraphicPortal(*doc).PORTAL_CreateStaticPages(FromUtf8(site.string()));
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(site)) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"B.PNG", "B.html", "Index.PNG", "Index.html"}));
  const std::string index = ReadText(site / "Index.html");
  const std::string b = ReadText(site / "B.html");
  EXPECT_NE(index.find("HREF=\"B.html\""), std::string::npos) << index;
  EXPECT_NE(index.find("<IMG SRC=\"Index.PNG\""), std::string::npos) << index;
  EXPECT_NE(b.find("HREF=\"Index.html\""), std::string::npos) << b;

  // A second export finds everything up to date and writes nothing again.
  const auto before = fs::last_write_time(site / "B.html");
  // Document and portal are new here, so nothing remembered in memory can explain the skipped
  // writing; it has to come from the files on disk. The temporaries live until the end of the
  // statement.
  TGraphicPortal(*Load(start)).PORTAL_CreateStaticPages(FromUtf8(site.string()));
  EXPECT_EQ(fs::last_write_time(site / "B.html"), before);
}

TEST_F(PortalLinkMapTest, AStaticNameLeavingTheSiteFolderIsRefused) {
  const String start = WriteLayout("A", u"../../outside");
  WriteLayout("outside", String());
  auto doc = Load(start);
  try {
    TGraphicPortal(*doc).PORTAL_CreateStaticPages(FromUtf8((dir_ / "site").string()));
    // Reached only when the export did not throw; without it the test would pass although the name
    // was accepted.
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(ExceptionMessage(e), GetMessageFmt(61140, {String(u"../../outside")}));
  }
  // Seen from the site folder, two steps up lead to the parent of the test folder, which is where
  // the page would have landed.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "outside.html"));
}

TEST_F(PortalLinkMapTest, ClientPreparationPerLinkType) {
  const String file = WriteLayout("A", String());
  auto doc = Load(file);
  TGraphicPortal portal(*doc);
  const String folder = PathOf("");
  struct Case {
    const char16_t* action;
    const char16_t* params;
    uint8_t type;
    String url;
    std::vector<String> lines;
  };
  // Each case gives action and parameters of an area, then the expected link type, address and
  // request lines. ServiceQuery repeats the parameters still encoded, while the single lines hold
  // decoded values: %3F becomes a question mark and R%201 becomes "R 1". Layout names gain the
  // folder and an extension, .SLO or .SLL for a list. The last case has no service action, so its
  // address passes unchanged and no request lines arise.
  const Case cases[] = {
      {u"/getportalpage?",
       u"LAYOUT=B&PageNumber=2&ObjectID1=DEMO010001%3F%3F%3F000&Query1=Depth~Param1=5&QLConfig1=476~Param1=12", 1,
       folder + u"B.SLO",
       {u"[Params]",
        u"ServiceQuery=LAYOUT=B&PageNumber=2&ObjectID1=DEMO010001%3F%3F%3F000&Query1=Depth~Param1=5&QLConfig1=476~"
        u"Param1=12",
        u"EXECUTE=ProducePortalPage", u"LAYOUT=" + folder + u"B.SLO", u"PageNumber=2", u"Resolution=1000",
        u"Compression=70", u"[Database]", u"Name=Demo", u"Username=reader", u"Password=secret", u"[Objects]",
        u"ObjectID1=DEMO010001???000", u"[QueryParams]", u"Query1=Depth~Param1=5", u"[QLConfigs]",
        u"QLConfig1=476~Param1=12"}},
      {u"/getportaldata?", u"LAYOUT=T&Dataformat=2", 6, folder + u"T.SLO",
       {u"[Params]", u"ServiceQuery=LAYOUT=T&Dataformat=2", u"EXECUTE=ProducePortalData",
        u"LAYOUT=" + folder + u"T.SLO", u"Dataformat=2", u"[Database]", u"Name=Demo", u"Username=reader",
        u"Password=secret"}},
      {u"/getportalreport?", u"LAYOUTLIST=L&REPORTNAME=R%201", 4, folder + u"L.SLL",
       {u"[Params]", u"ServiceQuery=LAYOUTLIST=L&REPORTNAME=R%201", u"EXECUTE=ProducePortalReport",
        u"LAYOUTLIST=" + folder + u"L.SLL", u"REPORTNAME=R 1", u"RESULTTYPE=FileName", u"[Database]", u"Name=Demo",
        u"Username=reader", u"Password=secret"}},
      {u"/showdocument?", u"DOCUMENT=Plan.pdf", 5, u"Plan.pdf",
       {u"[Params]", u"ServiceQuery=DOCUMENT=Plan.pdf", u"EXECUTE=ShowDocument", u"DOCUMENT=Plan.pdf", u"[Database]",
        u"Name=Demo", u"Username=reader", u"Password=secret"}},
      {u"", u"https://example.org/?a=1", 3, u"https://example.org/?a=1", {}},
  };
  // The group joins the document after the portal was built, so the portal must look for the login
  // when it prepares a request and not when it is constructed.
  AddTestElement<TestPortalDBGroup>(*doc->GraphicObjects(), 1, u"Group", 1);
  for (const Case& c : cases) {
    auto map = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
    TSClass_LinkMapItem* item = map->AddItem(0, 0, 1, 1);
    item->SetStavixServiceAction(c.action);
    item->SetURLParams(c.params);
    TSO_LinkJumpItem jump;
    portal.PORTAL_ClientPrepareRequest(*item, jump);
    EXPECT_EQ(jump.LinkType, c.type) << ToUtf8(c.params);
    EXPECT_EQ(jump.URL, c.url) << ToUtf8(c.params);
    EXPECT_EQ(jump.RequestParams, c.lines) << ToUtf8(c.params);
  }
  // A value cannot add a line to the request text.
  auto map = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  TSClass_LinkMapItem* bad = map->AddItem(0, 0, 1, 1);
  bad->SetStavixServiceAction(u"/showdocument?");
  // Decoded, the value is "a", a line break and "[Database]". Written into the line-based request
  // it would open a second section, so the preparation has to throw.
  bad->SetURLParams(u"DOCUMENT=a%0D%0A%5BDatabase%5D");
  TSO_LinkJumpItem jump;
  EXPECT_THROW(portal.PORTAL_ClientPrepareRequest(*bad, jump), EStavixError);
}

TEST_F(PortalLinkMapTest, LinkCheckMessages) {
  WriteLayout("B", String(), [](TSClass_Graphic& doc) {
    AddTestElement<TestPortalFrame>(*doc.GraphicObjects(), SLOT_SObjectFrame, u"Frame", 1)->SetPVString(20, u"Depth");
  });
  const String file = WriteLayout("A", String());
  auto doc = Load(file);
  TGraphicPortal portal(*doc);
  String protocol;
  // Without a database group the check yields just this one message, with no line break after it.
  portal.PORTAL_CheckGraphic(protocol);
  EXPECT_EQ(protocol, u"- " + GetMessage(1582));

  AddTestElement<TestPortalDBGroup>(*doc->GraphicObjects(), 1, u"Group", 1);
  TSClass_LinkMapItems& map = portal.LinkMapItems();
  // The areas are added by hand, so no elements with links are needed. PORTAL_CheckGraphic has to
  // work on the map as it stands; a rebuild would drop them.
  const auto add = [&map](const String& params) {
    TSClass_LinkMapItem* item = map.AddItem(0, 0, 1, 1);
    item->SetStavixServiceAction(u"/getportalpage?");
    item->SetURLParams(params);
  };
  // Layout B holds a frame with the query Depth, so Query1 passes and only Missing is reported.
  // The text after the tilde is a parameter and not part of the query name.
  add(u"LAYOUT=B&Query1=Depth~Param1=1&Query2=Missing");
  add(u"LAYOUT=C");
  // a missing target with queries also names why it could not be loaded
  add(u"LAYOUT=D&Query1=Depth");
  protocol.clear();
  portal.PORTAL_CheckGraphic(protocol);
  const String c = PathOf("C.SLO");
  const String d = PathOf("D.SLO");
  String loadError;
  try {
    // The same failing load is done here to obtain its message, so the expected protocol does not
    // depend on a fixed wording. D appears twice in the protocol: once as a missing file and once
    // with this text.
    TS_Stavix::CreateRoot<TSClass_Graphic>()->LoadFromFileExt(d);
  } catch (const std::exception& e) {
    loadError = ExceptionMessage(e);
  }
  ASSERT_FALSE(loadError.empty());
  EXPECT_EQ(protocol, u"/getportalpage?LAYOUT=B&Query1=Depth~Param1=1&Query2=Missing\r\n- " +
                          GetMessageFmt(1581, {String(u"Missing")}) + u"\r\n/getportalpage?LAYOUT=C\r\n- " +
                          GetMessageFmt(3692, {c}) + u"\r\n/getportalpage?LAYOUT=D&Query1=Depth\r\n- " +
                          GetMessageFmt(3692, {d}) + u"\r\n/getportalpage?LAYOUT=D&Query1=Depth\r\n" + loadError +
                          u"\r\n");

  // In a layout list the target must be one of its layouts.
  auto list = TS_Stavix::CreateRoot<TestPortalList>();
  doc->QVLayoutList = list.get();
  map.ClearItems();
  add(u"LAYOUT=C");
  protocol.clear();
  portal.PORTAL_CheckGraphic(protocol);
  // The list is owned by the local variable, which is destroyed before the document. The pointer
  // is cleared ahead of the checks so that the document is never left pointing to a destroyed
  // list.
  doc->QVLayoutList = nullptr;
  EXPECT_EQ(protocol, u"/getportalpage?LAYOUT=C\r\n- " + GetMessageFmt(3304, {String(u"C")}) + u"\r\n");
}

// The next-page link of a page, followed through the service, shows the
// following page of the same layout, however many pages were turned before.
TEST_F(PortalLinkMapTest, NextPageLinksFollowedThroughTheServiceKeepTheLayout) {
  const String file = WriteLayout("Pages", String(), [](TSClass_Graphic& doc) {
    AddTestElement<TestPortalPagesElement>(*doc.GraphicObjects(), 1, u"Log", 1)->SetPages(5);
    auto* next = static_cast<TSClass_DrawVarText*>(
        doc.GraphicObjects()->AddClassToCollection(TSClass_DrawVarText::StaticClassInfo()));
    next->Basic()->SetLayer(1);
    next->SetText(u"Next page");
    next->SetElementPosition(100, 100, 500, 60);
    TSClass_SLLink* link = next->AddPortalPageLink(u"Pages")->SLLink();
    // The link names its layout, and only then becomes a go-to-page link with a relative action.
    // The page it leads to depends on the page being shown.
    link->SetLinkType(slinkt_GoToPage);
    link->LinkGoToPage()->SetGoToPageAction(gotopa_next);
  });
  // a site of that layout, without a start layout to fall back to
  InitServiceClasses();
  fs::create_directories(dir_ / "tmp");
  auto sites = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
  auto* site = static_cast<TSClass_StavixConfigWebSite*>(
      sites->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
  site->SetName(u"Demo");
  site->SetWebSiteRoot(PathOf(""));
  site->SetPVPathString(6, PathOf("tmp"));
  // The site maps the name Pages to the file, which is why a request with LAYOUT=Pages must reach
  // the runner with the full file path.
  site->GetLayouts()->AddLayout(u"Pages", file);
  // The manager is shared with the module, but must be freed the way StavixPtr does it. The
  // deleter therefore wraps the raw pointer in a StavixPtr that ends at once and takes the object
  // with it.
  std::shared_ptr<TSClass_HTTP_RequestManager> manager(
      TS_Stavix::CreateRoot<TSClass_HTTP_RequestManager>().release(),
      [](TSClass_HTTP_RequestManager* m) { StavixPtr<TSClass_HTTP_RequestManager>{m}; });
  std::vector<String> commands;
  TRequestWorkerContext context;
  // Only a plain pointer is passed. The sites are declared before the manager and so are destroyed
  // after it.
  context.WebSites = sites.get();
  auto backend = std::make_shared<TLayoutDataRequestBackend>(nullptr);
  // Records each request text for the checks below and then really executes it, so the answer
  // contains a genuine page with a link to follow.
  context.Runner = [&commands, backend](const String& text, std::vector<String>& log) {
    commands.push_back(text);
    TDataResult result;
    TInterface_DataRequest(backend).Execute(text, log, result);
    return result;
  };
  manager->SetContext(context, std::make_shared<TRecordingRequestObserver>());

  std::string target = "/getportalpage?LAYOUT=Pages";
  // The layout has 5 pages and each pass needs a link to a following page, so the loop ends at 4.
  // The first target carries no page number, and the service must fill in PageNumber=1.
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE("page " + std::to_string(page) + ": " + target);
    TStavixHTTPRequest request;
    request.Method = u"GET";
    request.SetTarget(target);
    request.Host = u"localhost";
    request.ServerPort = 8080;
    TStavixHTTPResponse response;
    TStavixHTTPModule([&manager] { return manager; }).HandleRequest(request, response);
    ASSERT_EQ(response.StatusCode, 200) << response.Content;
    ASSERT_FALSE(commands.empty());
    const String command = commands.back();
    EXPECT_TRUE(Ext_Str::ContainsText(u"\r\nLAYOUT=" + file + u"\r\n", command)) << ToUtf8(command);
    // The line breaks on both sides make this a match of a whole line, so that a longer number
    // beginning with the same digit does not count.
    EXPECT_TRUE(Ext_Str::ContainsText(u"\r\nPageNumber=" + IntToStr(page) + u"\r\n", command)) << ToUtf8(command);
    // the page's one area leads to the next page
    const std::string prefix = "HREF=\"http://localhost:8080";
    const size_t at = response.Content.find(prefix);
    ASSERT_NE(at, std::string::npos) << response.Content;
    const size_t start = at + prefix.size();
    // Takes everything after host and port up to the closing quote. The result starts with
    // /getportalpage? again and becomes the target of the next pass.
    target = response.Content.substr(start, response.Content.find('"', start) - start);
    ASSERT_EQ(target.rfind("/getportalpage?", 0), 0u) << target;
  }
}

TEST_F(PortalLinkMapTest, TextOfANamedElement) {
  const String file = WriteLayout("A", u"B");
  auto doc = Load(file);
  TGraphicPortal portal(*doc);
  String text;
  // The element is named Link and asked for as link, so the search must ignore case. An unknown
  // name and a request without ElementName both give false.
  EXPECT_TRUE(portal.PORTAL_ProduceText(u"[Params]\r\nElementName=link\r\n", text));
  EXPECT_EQ(text, u"Text of Link");
  EXPECT_FALSE(portal.PORTAL_ProduceText(u"[Params]\r\nElementName=Other\r\n", text));
  EXPECT_FALSE(portal.PORTAL_ProduceText(u"[Params]\r\n", text));
}

}  // namespace
}  // namespace stavix
