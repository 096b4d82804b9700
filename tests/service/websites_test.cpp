/*
 * Exercises the website configuration classes and a few small service classes through their public
 * methods, on object trees built in memory. The website tests start from one helper that returns a
 * root collection, and the sites and layouts they use are raw pointers reached through that root,
 * which therefore stays in scope to the end of the test. Two tests replace process-wide hooks and
 * put the saved copy back afterwards, and two others work on one layout list from several threads
 * and judge the final state after joining them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/StavixMessages.h"
#include "service/ServiceClasses.h"
#include "service/TS_MessageStack.h"
#include "service/TS_StavixConfigWebSite.h"

using namespace stavix;

namespace {

// The classes are initialised before the root is created. Sites are added in the order of the
// names, so Site(0) is the first name given.
StavixPtr<TSClass_StavixConfigWebSites> MakeSites(std::initializer_list<const char16_t*> names) {
  InitServiceClasses();
  auto sites = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
  for (const char16_t* n : names)
    static_cast<TSClass_StavixConfigWebSite*>(sites->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()))
        ->SetName(n);
  return sites;
}

TEST(WebSites, ChoosingTheSiteOfARequest) {
  auto one = MakeSites({u"Demo"});
  auto two = MakeSites({u"Demo", u"Other"});
  String p1 = u"1", p2 = u"2", px = u"x", demo = u"Demo", lower = u"demo";
  EXPECT_EQ(ChooseWebSite(*one, &p1, nullptr)->Name(), u"Demo");
  EXPECT_EQ(ChooseWebSite(*two, &p2, nullptr)->Name(), u"Other");
  EXPECT_EQ(ChooseWebSite(*one, nullptr, nullptr)->Name(), u"Demo");  // the only site
  EXPECT_EQ(ChooseWebSite(*two, nullptr, nullptr), nullptr);          // none named among several
  EXPECT_EQ(ChooseWebSite(*two, &px, &demo)->Name(), u"Demo");         // PORTAL=x falls back to WEBSITE
  // Both entries run against the single site Demo: number 2 is past the end, and "demo" differs
  // from the name in case. A single site is thus no fallback once a request names one that does
  // not match.
  struct Bad {
    const String* portal;
    const String* website;
  } bad[] = {{&p2, nullptr}, {nullptr, &lower}};
  for (const auto& b : bad) {
    try {
      ChooseWebSite(*one, b.portal, b.website);
      // Without this line, a call that returns normally would let the test pass.
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 8146);
      EXPECT_EQ(e.ErrorCategorie(), TStavixErrorCategorie::EC_WebService_URL_Error);
    }
  }
}

TEST(WebSites, OneStartLayoutPerSite) {
  auto sites = MakeSites({u"Demo"});
  auto* layouts = sites->Site(0)->GetLayouts();
  auto* a = layouts->AddLayout(u"A", u"/x/a.slo");
  auto* b = layouts->AddLayout(u"B", u"/x/b.slo");
  a->SetIsStartLayout(true);
  // Marking B takes the mark from A, so a site has at most one start layout.
  b->SetIsStartLayout(true);
  EXPECT_FALSE(a->IsStartLayout());
  EXPECT_EQ(sites->Site(0)->GetStartLayout(), b);
  // Clearing the mark on B leaves the site with no start layout; A does not get it back.
  b->SetIsStartLayout(false);
  EXPECT_EQ(sites->Site(0)->GetStartLayout(), nullptr);
  // The second argument set to true makes the lookup ignore case, so "a" finds A; with false the
  // same text finds nothing.
  EXPECT_EQ(layouts->FindByURLName(u"a", true), a);
  EXPECT_EQ(layouts->FindByURLName(u"a", false), nullptr);
  auto* untitled = layouts->AddLayout(u"", u"");
  EXPECT_EQ(untitled->GetUserClassName(), GetMessage(1042));
}

TEST(WebSites, DefaultsAndStreamRoundTrip) {
  auto sites = MakeSites({u"Demo"});
  auto* site = sites->Site(0);
  EXPECT_TRUE(site->EncodeURL());
  EXPECT_FALSE(site->EnableSQLLog());
  site->SetWebSiteRoot(u"/srv/site");
  site->GetLayouts()->AddLayout(u"Log", u"/srv/site/log.slo")->SetIsStartLayout(true);
  TStavixStream s;
  sites->SaveStavixClassToStream(s);
  // Writing leaves the position behind the data, so loading needs it back at the start.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
  back->LoadStavixClassFromStream(s);
  ASSERT_EQ(back->Count(), 1);
  // The root was set without a final slash and reads back with one.
  EXPECT_EQ(back->Site(0)->GetWebSiteRoot(), u"/srv/site/");
  EXPECT_EQ(back->Site(0)->GetStartLayout()->URLName(), u"Log");
}

// Path items are stored with the program-data folder as its macro and read
// expanded; each "Hint" gives the stored text.
TEST(WebSites, PathItemsAreStoredWithTheMacroAndReadExpanded) {
  auto sites = MakeSites({u"Demo"});
  auto& hooks = ObjectModelHooks();
  // The hooks are shared by the whole process and changed through a reference, so a copy is kept
  // for restoring.
  const auto saved = hooks;
  // rfind with position 0 tests for a prefix. "$R$tmp" loses its three macro characters and
  // becomes "/data/tmp"; other paths pass unchanged.
  hooks.ExpandPath = [](const String& s) { return s.rfind(u"$R$", 0) == 0 ? u"/data/" + s.substr(3) : s; };
  hooks.CollapsePath = [](const String& s) { return s.rfind(u"/data/", 0) == 0 ? u"$R$" + s.substr(6) : s; };
  auto* site = sites->Site(0);
  site->SetWebSiteRoot(u"/data/site");
  site->SetPVPathString(6, u"/data/tmp");
  site->SetPVPathString(7, u"/data/tools.html");
  auto* layout = site->GetLayouts()->AddLayout(u"Log", u"/data/log.slo");
  layout->SetWrapperTemplate(u"/elsewhere/wrap.html");
  // The strings are read into this array while the replaced hooks are still active, so the
  // comparisons can run after the hooks are restored. The site root shows that the slash is added
  // on reading: "$R$site" is stored, "/data/site/" is read. The wrapper lies outside /data/ and
  // keeps its full path both ways.
  const struct {
    String hint, expanded, hintWanted, expandedWanted;
  } cases[] = {
      {site->WebSiteRootHint(), site->GetWebSiteRoot(), u"$R$site", u"/data/site/"},
      {site->TmpFileFolderHint(), site->TmpFileFolder(), u"$R$tmp", u"/data/tmp"},
      {site->ImageToolsTemplateHint(), site->ImageToolsTemplate(), u"$R$tools.html", u"/data/tools.html"},
      {layout->FileNameHint(), layout->FileName(), u"$R$log.slo", u"/data/log.slo"},
      {layout->WrapperTemplateHint(), layout->WrapperTemplate(), u"/elsewhere/wrap.html", u"/elsewhere/wrap.html"},
  };
  hooks = saved;
  for (const auto& c : cases) {
    EXPECT_EQ(c.hint, c.hintWanted);
    EXPECT_EQ(c.expanded, c.expandedWanted);
  }
}

TEST(WebSites, LayoutsImportedFromAFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("stavix_web_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  for (const char* f : {"one.SLO", "two.SLO", "skip.txt", "sub/deep.SLO"}) std::ofstream(dir / f) << "x";
  auto sites = MakeSites({u"Demo"});
  auto* layouts = sites->Site(0)->GetLayouts();
  EXPECT_TRUE(layouts->ImportFolder(FromUtf8(dir.string())));
  std::vector<String> names;
  for (TS_Object* o : layouts->Items()) names.push_back(static_cast<TSClass_StavixConfigWebLayout*>(o)->URLName());
  // Directory order is unspecified, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  // Names lose their extension; the text file and the layout in the subfolder are not imported.
  EXPECT_EQ(names, (std::vector<String>{u"one", u"two"}));
  fs::remove_all(dir);
}

TEST(WebSites, LayoutsAppendedFromSeveralThreads) {
  auto sites = MakeSites({u"Demo"});
  auto* layouts = sites->Site(0)->GetLayouts();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        // The factor 1000 keeps the threads' names apart: thread 2 at step 5 adds L2005.
        String name = u"L" + IntToStr(t * 1000 + i);
        layouts->AddLayout(name, u"/x.slo");
        // This lookup runs while other threads append, so it tests reading during growth as well
        // as the append itself.
        EXPECT_NE(layouts->FindByURLName(name, true), nullptr);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(layouts->Count(), 400);
}

TEST(WebSites, FindOrAddAndTheStartLayoutAreEachOneLockedStep) {
  auto sites = MakeSites({u"Demo"});
  auto* layouts = sites->Site(0)->GetLayouts();
  auto* first = layouts->AddLayout(u"A", u"/a.slo");
  auto* second = layouts->AddLayout(u"B", u"/b.slo");
  // A start layout must exist before the threads run, because the reading thread expects one at
  // every step.
  first->SetIsStartLayout(true);
  std::vector<std::thread> threads;
  // Sized beforehand, so each thread writes its own element and the vector never reallocates.
  std::vector<TSClass_StavixConfigWebLayout*> found(4);
  // Requests naming the same layout file add it once; the start layout changes meanwhile.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) found[size_t(t)] = layouts->FindOrAddLayout(u"extra", u"/extra.slo");
    });
  threads.emplace_back([&] {
    for (int i = 0; i < 200; ++i) (i % 2 ? first : second)->SetIsStartLayout(true);
  });
  threads.emplace_back([&] {
    // A null here would mean the move of the mark between layouts was visible half done.
    for (int i = 0; i < 200; ++i) EXPECT_NE(layouts->StartLayout(), nullptr);
  });
  for (auto& t : threads) t.join();
  EXPECT_EQ(layouts->Count(), 3);
  for (auto* f : found) EXPECT_EQ(f, found[0]);
  // The last step is i = 199, which is odd and so marks the first layout.
  EXPECT_EQ(layouts->StartLayout(), first);
  EXPECT_FALSE(second->IsStartLayout());
}

TEST(SmallClasses, UserRightsAndInputCategories) {
  InitServiceClasses();
  auto rights = TS_Stavix::CreateRoot<TSClass_UserRights>();
  EXPECT_EQ(rights->GetValByTyp(8), u"");
  // Property 3 takes the type and property 5 the value.
  for (auto [typ, val] : {std::pair{3, u"12"}, std::pair{8, u"x=1"}}) {
    TS_Stavix* r = rights->AddClassToCollection(TSClass_UserRight::StaticClassInfo());
    r->SetPVInt32(3, typ);
    r->SetPVString(5, val);
  }
  EXPECT_EQ(rights->GetValByTyp(8), u"x=1");
  EXPECT_TRUE(rights->HasRightVal(12));
  // 8 occurs only as a type, and HasRightVal looks at values, where 12 is found.
  EXPECT_FALSE(rights->HasRightVal(8));

  auto cat = TS_Stavix::CreateRoot<TSClass_ObjectTypeInputCategory>();
  cat->SetPVString(1, u"B");
  cat->SetPVString(2, u"Borehole");
  EXPECT_EQ(cat->GetUserClassName(), u"B: Borehole");
}

TEST(SmallClasses, DefinitionsCacheKeepsOneEntryPerObjectType) {
  InitServiceClasses();
  // A stand-in for the data model: definitions whose first object type's descriptor is property 1.
  auto& access = ObjectTypeDefinitionsAccess();
  auto saved = access;
  access.FirstObjectTypeDescriptor = [](const TS_Stavix& d, String& desc) {
    desc = d.GetPVString(1);
    // An empty descriptor or "0" counts as no object type.
    return !desc.empty() && desc != u"0";
  };
  access.AddObjectTypeDef = [](TS_Stavix& dest, const TS_Stavix&, const String& desc) {
    // The property is created on the new entry before its value is set. Storing it in upper case
    // turns "borehole" into "BOREHOLE".
    dest.InitProperty<TS_PropertyString>(1);
    dest.SetPVString(1, UpperCaseAscii(desc));
  };
  auto cache = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitionsCache>();
  auto source = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
  TS_Stavix* first = cache->AddObjectTypeDefinitions(*source, u"borehole");
  // A spelling that differs only in case returns the existing entry instead of adding a second.
  EXPECT_EQ(cache->AddObjectTypeDefinitions(*source, u"BOREHOLE"), first);
  EXPECT_EQ(cache->Count(), 1);
  EXPECT_EQ(cache->FindObjectTypeDefinitions(u"Borehole"), first);
  EXPECT_EQ(cache->FindObjectTypeDefinitions(u"WELL"), nullptr);
  access = saved;
}

}  // namespace
