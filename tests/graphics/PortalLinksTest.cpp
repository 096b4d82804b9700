/*
 * Checks how a portal link turns its settings into a request string, and how a link map turns such
 * strings into HTML image-map areas, click targets and static file names. A link gets its type,
 * then the parameter child for that type is filled, and GetLinkParams writes the action, the
 * encoded parameters and the HREF macro. Paging links instead rework the query of the current
 * request, taken from the link map in the context. Link map items are fed action and parameter
 * strings directly, and GetHTML adds service path and portal number to them. Both fixtures need
 * the class registration in SetUp before they create an object.
 */
#include <gtest/gtest.h>

#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectIDs.h"
#include "graphics/TS_SLQLSettingParams.h"
#include "graphics/TS_SLQLSettings.h"
#include "graphics/TS_SLQueries.h"
#include "graphics/TS_SLQuery.h"
#include "graphics/TS_SLQueryParams.h"
#include "model/ModelClasses.h"

namespace stavix {
namespace {

// SetUp runs before each test, so within one process the four setup calls are repeated and must
// tolerate that.
class PortalLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    RegisterAllClassTables();
    AddPortalLinkClasses();
  }
  // Joins action and parameters so that one string comparison covers both. A refused link becomes
  // "(none)", which lets the case tables list refusals beside normal results. Structure, record
  // and object are passed as null, so the texts used here must resolve without them.
  static String Params(const TSClass_SLLink& link, const TSLLinkContext& context = TSLLinkContext()) {
    TSLLinkParams p;
    if (!link.GetLinkParams(p, String(), nullptr, nullptr, nullptr, context)) return u"(none)";
    return p.Action + p.Params;
  }
};

TEST_F(PortalLinksTest, ClassesAreRegisteredUnderTheirIdsAndStartWithTheirDefaults) {
  // The lookup must return the very same class info object, so the pointers are compared. Another
  // class answering to one of these ids fails the row, and the id is printed with the failure.
  const std::pair<uint16_t, const TS_ClassInfo*> rows[] = {
      {498, &TSClass_SLLink::StaticClassInfo()},           {497, &TSClass_SLGetPortalPage::StaticClassInfo()},
      {507, &TSClass_SLGoToPage::StaticClassInfo()},       {584, &TSClass_SLGoToURL::StaticClassInfo()},
      {521, &TSClass_SLGetPortalReport::StaticClassInfo()}, {862, &TSClass_SLShowDocument::StaticClassInfo()},
      {998, &TSClass_SLGetPortalData::StaticClassInfo()},  {524, &TSClass_SLQLSetting::StaticClassInfo()},
      {525, &TSClass_SLQLSettings::StaticClassInfo()},     {572, &TSClass_SLConditionLink::StaticClassInfo()},
      {573, &TSClass_SLConditionLinks::StaticClassInfo()}, {887, &TSClass_SLTextRenderOptions::StaticClassInfo()},
      {885, &TSClass_LinkMapItem::StaticClassInfo()},      {886, &TSClass_LinkMapItems::StaticClassInfo()},
  };
  for (const auto& [id, cls] : rows) EXPECT_EQ(GetStavixClass(id), cls) << id;

  auto link = TS_Stavix::CreateRoot<TSClass_SLLink>();
  EXPECT_EQ(link->LinkType(), slinkt_None);
  // All six parameter children always exist.
  EXPECT_TRUE(link->LinkGetPortalPage() && link->LinkGoToPage() && link->LinkGoToURL() &&
              link->LinkGetPortalReport() && link->LinkShowDocument() && link->LinkGetPortalData());
  EXPECT_EQ(link->GetUserClassName(), u"Portal link");
  auto condition = TS_Stavix::CreateRoot<TSClass_SLConditionLink>();
  EXPECT_EQ(condition->CellTextFormat(), 2);
  EXPECT_EQ(condition->ConditionLinkType(), tcl_withoutcondition);
  // A quick-view class nobody knows is "not defined", its parameters "Not used".
  auto setting = TS_Stavix::CreateRoot<TSClass_SLQLSetting>();
  setting->SetQVClassID(476);
  EXPECT_EQ(setting->GetUserClassName(), u"not defined");
  EXPECT_EQ(setting->QVParamDescription(0), u"Not used");
}

// Builds a portal-page link: layout, two objects, a query with parameters
// 1 and 3 defined and a further text, a quick-view setting.
void FillPortalPage(TSClass_SLGetPortalPage& page) {
  page.SetLayoutName(u"Probe");
  page.ObjectIDs()->AddObjectID(u"DEMO010001");
  page.ObjectIDs()->AddObjectID(u"DEMO010002");
  TSClass_SLQuery* q = page.Queries()->AddQuery(u"Depth");
  q->QueryParams()->AddParam(u"5");
  // The empty parameter holds position 2. It is left out of the text, but the next one keeps its
  // number: "5", "", "9" gives Param1=5~Param3=9, not Param2=9.
  q->QueryParams()->AddParam(String());
  q->QueryParams()->AddParam(u"9");
  // The further text is encoded as a whole, so its "=" arrives as %3D and X=1 cannot pass for
  // another ParamN=value pair.
  q->SetExtendedParams(u"X=1");
  TSClass_SLQLSetting* s = page.QLSettings()->AddSetting(476);
  s->QVCParams()->AddParam(u"12");
}

TEST_F(PortalLinksTest, LinkParamsOfEveryKind) {
  auto link = TS_Stavix::CreateRoot<TSClass_SLLink>();
  // A portal page: objects, queries (undefined parameter 2 skipped, numbers kept) and quick-view settings.
  link->SetLinkType(slinkt_GetPortalPage);
  FillPortalPage(*link->LinkGetPortalPage());
  // Two levels of separators: "&" stands between request parameters, "~" between the parts of one
  // query or quick-view value. Objects, queries and settings are each numbered from 1.
  EXPECT_EQ(Params(*link),
            u"/getportalpage?LAYOUT=Probe&ObjectID1=DEMO010001&ObjectID2=DEMO010002"
            u"&Query1=Depth~Param1=5~Param3=9~X%3D1&QLConfig1=476~Param1=12");
  link->LinkGetPortalPage()->SetCreateImageOnly(true);
  // ContainsText takes the text to look for first and the text to search second. The searched
  // piece also fixes the place of IMAGEONLY, between the layout and the first object.
  EXPECT_EQ(Ext_Str::ContainsText(u"LAYOUT=Probe&IMAGEONLY=1&ObjectID1=", Params(*link)), true);

  struct Case {
    TSLinkType type;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the link they are given.
    void (*fill)(TSClass_SLLink&);
    const char16_t* expected;
  };
  // Unfilled page and document links are refused instead of giving a request with empty values. An
  // outside URL passes through untouched: its "&" stays and its %20 does not become %2520.
  const Case cases[] = {
      {slinkt_GetPortalPage, [](TSClass_SLLink&) {}, u"(none)"},
      {slinkt_GoToURL, [](TSClass_SLLink& l) { l.LinkGoToURL()->SetURLMacro(u"https://example.org/a?b=1&c=%20"); },
       u"https://example.org/a?b=1&c=%20"},
      {slinkt_GetPortalReport, [](TSClass_SLLink& l) { l.LinkGetPortalReport()->SetLayoutListName(u"Reports"); },
       u"(none)"},
      {slinkt_GetPortalReport,
       [](TSClass_SLLink& l) {
         // A report needs more than its list: with "Reports" alone the case above is refused, with
         // the report name added it gives a request.
         l.LinkGetPortalReport()->SetLayoutListName(u"Reports");
         l.LinkGetPortalReport()->SetReportName(u"Sheet 1");
         l.LinkGetPortalReport()->ObjectIDs()->AddObjectID(u"DEMO010001");
       },
       u"/getportalreport?LAYOUTLIST=Reports&REPORTNAME=Sheet%201&ObjectID1=DEMO010001"},
      {slinkt_ShowDocument, [](TSClass_SLLink&) {}, u"(none)"},
      {slinkt_ShowDocument, [](TSClass_SLLink& l) { l.LinkShowDocument()->SetParams(u"Plan.pdf"); },
       u"/showdocument?DOCUMENT=Plan.pdf"},
      {slinkt_GetPortalData, [](TSClass_SLLink& l) { l.LinkGetPortalData()->SetLayoutName(u"Table"); },
       u"/getportaldata?LAYOUT=Table&Dataformat=1"},
      {slinkt_GetPortalData,
       [](TSClass_SLLink& l) {
         l.LinkGetPortalData()->SetLayoutName(u"Table");
         // Without this call the data link writes Dataformat=1, as the case above shows; json
         // changes it to 2.
         l.LinkGetPortalData()->SetPortalDataFormat(gpdftm_json);
       },
       u"/getportaldata?LAYOUT=Table&Dataformat=2"},
      // A value cannot add a parameter: "&", "=", "#" and "?" arrive encoded.
      {slinkt_GetPortalPage,
       [](TSClass_SLLink& l) {
         l.LinkGetPortalPage()->SetLayoutName(u"A&LAYOUT=B");
         l.LinkGetPortalPage()->ObjectIDs()->AddObjectID(u"DEMO010001???000#");
       },
       u"/getportalpage?LAYOUT=A%26LAYOUT%3DB&ObjectID1=DEMO010001%3F%3F%3F000%23"},
      {slinkt_None, [](TSClass_SLLink&) {}, u"(none)"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh link, so nothing filled in by one case, such as the list name
    // "Reports", can make a later one succeed.
    auto l = TS_Stavix::CreateRoot<TSClass_SLLink>();
    l->SetLinkType(c.type);
    c.fill(*l);
    EXPECT_EQ(Params(*l), String(c.expected)) << int(c.type);
  }
}

TEST_F(PortalLinksTest, GoToPageTargetsStayInsideThePages) {
  TSL_PageInformation info;
  info.PageCount = 3;
  // A go-to-page link has no layout of its own and builds on this query. Its values are already
  // encoded and must not be encoded again: A%26B would turn into A%2526B and name another layout.
  auto map = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  // the request's query part as it came, a value holding "&" (%26) and a blank (%20)
  map->ServiceQuery = u"LAYOUT=A%26B&PORTAL=2&PageNumber=3&ObjectID1=A%20B&x";
  TSLLinkContext context;
  // The context holds pointers to info and map, so the changes made to both in the loop below
  // reach each call without filling the context again. Both must outlive it.
  context.PageInfo = &info;
  context.LinkMap = map.get();
  struct Case {
    TGoToPageAction action;
    bool tiled;
    int32_t page;
    int32_t expected;
    bool canGo;
  };
  // Targets are held within 1 and the last page, which is PageCount (3) for normal pages and
  // Tiled_MaxPageCount (4) for tiled ones. So "last" from page 1 gives 3 or 4. In these rows canGo
  // is false exactly where the target equals the current page.
  const Case cases[] = {
      {gotopa_next, false, 3, 3, false}, {gotopa_next, false, 2, 3, true}, {gotopa_prev, false, 1, 1, false},
      {gotopa_prev, false, 3, 2, true},  {gotopa_first, false, 2, 1, true}, {gotopa_last, false, 1, 3, true},
      {gotopa_next, true, 2, 3, true},   {gotopa_last, true, 1, 4, true},   {gotopa_prev, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    auto cond = TS_Stavix::CreateRoot<TSClass_SLConditionLink>();
    // The link belongs to the condition, so GetLinkParams and CheckCanGoToPage are tested on the
    // same settings.
    TSClass_SLLink& link = *cond->SLLink();
    link.SetLinkType(slinkt_GoToPage);
    link.LinkGoToPage()->SetGoToPageAction(c.action);
    map->PageNumber = c.page;
    info.IsTiledQuickLayout = c.tiled;
    info.Tiled_CurrentPage = c.page;
    info.Tiled_MaxPageCount = 4;
    info.Tiled_SingleFrameCount = 3;
    info.Tiled_SOMObjectCount = 10;
    // The tiled numbers agree with each other: 10 objects at 3 per page make 4 pages, and the
    // start index counts from 0, so page 2 starts at object index 3.
    info.Tiled_ObjectStartIndex = (c.page - 1) * 3;
    TSLLinkParams p;
    ASSERT_TRUE(link.GetLinkParams(p, String(), nullptr, nullptr, nullptr, context));
    EXPECT_EQ(p.ClientJumpPageNumber, c.expected) << int(c.action) << " " << c.page;
    // PORTAL dropped, PageNumber replaced in place, the other fields as they came.
    EXPECT_EQ(p.Params, u"LAYOUT=A%26B&PageNumber=" + IntToStr(int64_t(c.expected)) + u"&ObjectID1=A%20B&x");
    EXPECT_EQ(cond->CheckCanGoToPage(context), c.canGo) << int(c.action) << " " << c.page;
  }
  // Without page information a go-to-page link gives nothing.
  auto link = TS_Stavix::CreateRoot<TSClass_SLLink>();
  link->SetLinkType(slinkt_GoToPage);
  EXPECT_EQ(Params(*link), u"(none)");
}

TEST_F(PortalLinksTest, ConditionalLinksTakeTheFirstThatApplies) {
  auto links = TS_Stavix::CreateRoot<TSClass_SLConditionLinks>();
  // The order of adding is the order of testing, and the entry without a condition comes last
  // because it would hide those after it.
  TSClass_SLConditionLink* count = links->AddConditionLink();
  count->SetConditionLinkType(tcl_resultcondition);
  count->SetCondition(u"$%CELLTEXT$ >= $%objectcount$");
  TSClass_SLConditionLink* big = links->AddConditionLink();
  big->SetConditionLinkType(tcl_resultcondition);
  big->SetCondition(u"$%CELLTEXT$ > 10");
  TSClass_SLConditionLink* otherwise = links->AddConditionLink();
  otherwise->SetConditionLinkName(u"Else");
  // With an object count of 20, "12,5" fails the first condition and passes the second. The comma
  // is not a thousands sign, since 125 would have met the first. "25" meets both and the earlier
  // one wins; "3" meets neither and falls to the entry without a condition.
  EXPECT_EQ(links->FindTrueCondition(u"12,5", nullptr, nullptr, 20), big);
  EXPECT_EQ(links->FindTrueCondition(u"25", nullptr, nullptr, 20), count);
  EXPECT_EQ(links->FindTrueCondition(u"3", nullptr, nullptr, 20), otherwise);
  // The caption is the position counted from 1, followed by the link's name.
  EXPECT_EQ(otherwise->GetUserClassName(), u"3.) Else");
  // A record condition without a table structure never applies.
  otherwise->SetConditionLinkType(tcl_recordcondition);
  otherwise->SetCondition(u"DEPTH > 1");
  // With no unconditional entry left the result is null, so callers must handle "no link applies".
  EXPECT_EQ(links->FindTrueCondition(u"3", nullptr, nullptr, 20), nullptr);
}

TEST_F(PortalLinksTest, FieldNamesOfALink) {
  auto link = TS_Stavix::CreateRoot<TSClass_SLLink>();
  link->SetLinkType(slinkt_GetPortalPage);
  link->LinkGetPortalPage()->SetLayoutName(u"$LAYOUT$");
  link->LinkGetPortalPage()->ObjectIDs()->AddObjectID(u"$OBJ:ID$");
  link->LinkGetPortalPage()->Queries()->AddQuery(u"Q")->QueryParams()->AddParam(u"$depth$ m");
  link->SetHREFMacro(u"HREF=\"$STAVIXHREF$\" TITLE=\"$name$\"");
  // The list starts with one name to show that names are added to it and compared without case:
  // $LAYOUT$ finds "layout" and is not added again.
  std::vector<String> names{u"layout"};
  link->AddQueryFieldNames(names);
  // Added names are in upper case and the colon of OBJ:ID becomes a dot. The query name Q is
  // collected although it has no "$" around it. The HREF macro's names come last.
  const std::vector<String> expected{u"layout", u"OBJ.ID", u"Q", u"DEPTH", u"STAVIXHREF", u"NAME"};
  EXPECT_EQ(names, expected);
}

// A link map with a portal-page item, an outside URL and a data link.
class LinkMapTest : public PortalLinksTest {
 protected:
  // The base SetUp goes first so that the classes are registered before the map is created.
  // EncodeURL is off to keep the references readable for the comparisons.
  void SetUp() override {
    PortalLinksTest::SetUp();
    map = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
    map->Service = u"/stavix";
    map->Portal = 2;
    map->EncodeURL = false;
  }
  // Gives each item the same rectangle, so items added this way lie on top of each other. An empty
  // action marks an outside URL, an empty macro leads to a plain HREF attribute.
  TSClass_LinkMapItem* Add(const String& action, const String& params, const String& macro = String()) {
    TSClass_LinkMapItem* item = map->AddItem(10, 20, 110, 60);
    item->SetStavixServiceAction(action);
    item->SetURLParams(params);
    item->SetHREFMacro(macro);
    return item;
  }
  StavixPtr<TSClass_LinkMapItems> map;
};

TEST_F(LinkMapTest, ImageMapText) {
  // An empty map gives no text at all, or, with the second argument true, a map with one
  // placeholder area.
  EXPECT_EQ(map->GetHTML(nullptr, false), u"");
  EXPECT_EQ(map->GetHTML(nullptr, true),
            u"<MAP NAME=\"LinkMap\">\r\n  <AREA SHAPE=RECT COORDS=\"0,0,1,1\" HREF=\"NULL\"></MAP>\r\n");
  Add(u"/getportalpage?", u"LAYOUT=Probe&ObjectID1=DEMO010001");
  Add(String(), u"https://example.org/x?a=1&b=\"2\"");
  Add(u"/getportaldata?", u"LAYOUT=T&Dataformat=2", u"onclick=\"go('$stavixhref$')\" href=\"#\"");
  // Only items with a service action get the service path and PORTAL=2; the outside URL is merely
  // escaped. In the macro $stavixhref$ is found despite its lower case, and the macro's own quotes
  // stay as written.
  EXPECT_EQ(map->GetHTML(nullptr, true),
            u"<MAP NAME=\"LinkMap\">\r\n"
            u"  <AREA SHAPE=RECT COORDS=\"10,20,110,60\" "
            u"HREF=\"/stavix/getportalpage?LAYOUT=Probe&amp;ObjectID1=DEMO010001&amp;PORTAL=2\">\r\n"
            u"  <AREA SHAPE=RECT COORDS=\"10,20,110,60\" HREF=\"https://example.org/x?a=1&amp;b=&quot;2&quot;\">\r\n"
            u"  <AREA SHAPE=RECT COORDS=\"10,20,110,60\" "
            u"onclick=\"go('/stavix/getportaldata?LAYOUT=T&amp;Dataformat=2&amp;PORTAL=2')\" href=\"#\">\r\n"
            u"</MAP>\r\n");
  // The stored reference keeps its plain "&"; the escaping to &amp; belongs to the HTML text
  // alone.
  EXPECT_EQ(map->Item(0)->DynamicREF(), u"/stavix/getportalpage?LAYOUT=Probe&ObjectID1=DEMO010001&PORTAL=2");

  // Encoded: the service part stays, the parameters become one scrambled
  // block; an outside URL is never encoded.
  map->EncodeURL = true;
  // The returned text is dropped; the references of the items are what is checked after the switch
  // to encoding.
  map->GetHTML(nullptr, false);
  const String ref = map->Item(0)->DynamicREF();
  ASSERT_TRUE(ref.rfind(u"/stavix/getportalpage?", 0) == 0);
  EXPECT_FALSE(Ext_Str::ContainsText(u"LAYOUT=", ref));
  EXPECT_EQ(map->Item(1)->DynamicREF(), u"https://example.org/x?a=1&b=\"2\"");
}

TEST_F(LinkMapTest, FindItemExcludesRightAndBottomEdges) {
  Add(u"/getportalpage?", u"LAYOUT=A");
  // Overlaps the first rectangle from x = 100 to 109. The point (109, 59) lies in both and goes to
  // the item added first, while x = 110 is already outside the first and reaches the second.
  map->AddItem(100, 20, 200, 60);
  EXPECT_EQ(map->FindItem(TPoint{10, 20}), map->Item(0));
  EXPECT_EQ(map->FindItem(TPoint{109, 59}), map->Item(0));
  EXPECT_EQ(map->FindItem(TPoint{110, 30}), map->Item(1));
  EXPECT_EQ(map->FindItem(TPoint{50, 60}), nullptr);
  EXPECT_EQ(map->FoundedItem, nullptr);
}

TEST_F(LinkMapTest, TheRectangleIsKeptAsTwoPointsOfThePointList) {
  using XY = std::vector<std::pair<int32_t, int32_t>>;
  const auto points = [](const TSClass_LinkMapItem& item) {
    XY r;
    for (const TPoint& p : item.PolyPoints()->Points()) r.emplace_back(p.X, p.Y);
    return r;
  };
  TSClass_LinkMapItem* item = Add(u"/getportalpage?", u"LAYOUT=A");
  ASSERT_NE(item->PolyPoints(), nullptr);
  EXPECT_EQ(points(*item), (XY{{10, 20}, {110, 60}}));
  // A new rectangle replaces both points.
  item->SetRectangle(5, 6, 7, 8);
  EXPECT_EQ(points(*item), (XY{{5, 6}, {7, 8}}));
  // The points travel with the item in the class stream.
  TMemoryStream stream;
  map->SaveStavixClassToStream(stream);
  // Saving leaves the position at the end of the stream, so it must go back to 0 before loading.
  stream.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  back->LoadStavixClassFromStream(stream);
  ASSERT_NE(back->Item(0), nullptr);
  TRect r;
  back->Item(0)->GetRectangle(r);
  EXPECT_EQ(r, (TRect{5, 6, 7, 8}));
  // An item with fewer than two points has the empty rectangle and is never found.
  back->Item(0)->PolyPoints()->FreeAll();
  back->Item(0)->GetRectangle(r);
  EXPECT_EQ(r, TRect{});
  // Right and bottom edges do not count, so a rectangle of zeros does not even contain its own
  // corner (0, 0).
  EXPECT_EQ(back->FindItem(TPoint{0, 0}), nullptr);
}

TEST_F(LinkMapTest, StaticReferencesReuseTheirNames) {
  // The export's documents run without service path and portal number.
  map->Service.clear();
  map->Portal = 0;
  // This second map serves as the list of export targets: GetHTML looks up each reference here and
  // adds those it does not find.
  auto pages = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  pages->ImageType = spimt_jpg;
  TSClass_LinkMapItem* index = pages->AddItem(0, 0, 0, 0);
  // Must equal the reference the map builds with an empty service path and portal 0, including
  // PORTAL=0. Otherwise the link back to the start page would not be recognised and would get an
  // entry of its own.
  index->SetDynamicREF(u"/getportalpage?LAYOUT=Start&PORTAL=0");
  index->SetStaticREF(u"Index");
  index->SetStaticCall(lmisc_html);
  index->SetStaticREFProduced(true);

  Add(u"/getportalpage?", u"ObjectID1=X");                    // no LAYOUT: Page0002
  Add(u"/getportalpage?", u"LAYOUT=Next%20One&IMAGEONLY=1");  // image
  Add(u"/getportalpage?", u"LAYOUT=Start");                   // back to the start page
  Add(u"/getportalreport?", u"LAYOUTLIST=L&REPORTNAME=R1");
  Add(u"/getportaldata?", u"LAYOUT=T&Dataformat=1");  // stays dynamic
  Add(u"/getportalpage?", u"ObjectID1=X");            // the same target again
  const String html = map->GetHTML(pages.get(), true);
  // The name comes from the decoded layout or from the report name; without a layout it is the
  // entry's position in the list, here 2. The ending follows the kind of target: html for pages,
  // JPG for images as set by ImageType, PDF for reports.
  const std::vector<String> expected{u"Page0002.html", u"Next One.JPG",
                                     u"Index.html",    u"R1.PDF",
                                     u"/getportaldata?LAYOUT=T&amp;Dataformat=1&amp;PORTAL=0",
                                     u"Page0002.html"};
  for (const String& ref : expected) EXPECT_TRUE(Ext_Str::ContainsText(u"HREF=\"" + ref + u"\"", html)) << ToUtf8(ref);
  // Start, Page0002, Next One, R1: each target once, none produced yet but the start page.
  ASSERT_EQ(pages->Count(), 4);
  // Returns the first target not yet marked as produced. Item 0 was marked above, so the search
  // stops at Page0002; null means nothing is left to produce.
  EXPECT_EQ(pages->GetNotExecuted(), pages->Item(1));
  EXPECT_EQ(pages->Item(3)->StaticCall(), lmisc_report);
  pages->Item(1)->SetStaticREFProduced(true);
  pages->Item(2)->SetStaticREFProduced(true);
  pages->Item(3)->SetStaticREFProduced(true);
  EXPECT_EQ(pages->GetNotExecuted(), nullptr);
}

TEST_F(LinkMapTest, HREFMacroValuesAreEscapedButNotTheMarkup) {
  auto link = TS_Stavix::CreateRoot<TSClass_SLLink>();
  link->SetLinkType(slinkt_GoToURL);
  link->LinkGoToURL()->SetURLMacro(u"https://example.org");
  link->SetHREFMacro(u"HREF=\"$STAVIXHREF$\" TARGET=\"_blank\"");
  TSLLinkParams p;
  ASSERT_TRUE(link->GetLinkParams(p, String(), nullptr, nullptr, nullptr));
  EXPECT_EQ(p.Action, u"");
  // $STAVIXHREF$ must survive this step, because the final reference is only known when the link
  // map writes its HTML and replaces it there.
  EXPECT_EQ(p.HREFMacro, u"HREF=\"$STAVIXHREF$\" TARGET=\"_blank\"");
}

TEST_F(LinkMapTest, PageNumberCheck) {
  // Valid pages run from 1 to the given count, both included. Anything outside goes to page 1, not
  // to the nearest valid page: 4 of 3 becomes 1, not 3.
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {-3, 1}, {4, 1}, {3, 3}, {1, 1}};
  for (const auto& [page, expected] : cases) {
    map->PageNumber = page;
    map->CheckPageNumber(3);
    EXPECT_EQ(map->PageNumber, expected) << page;
  }
}

}  // namespace
}  // namespace stavix
