// A stored query's favoured layouts and portal links.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "objectmanager/TS_StavixApplication.h"
#include "queries/TS_SQQuery.h"

namespace stavix {
namespace {

class QueryFavouritesTest : public ::testing::Test {
 protected:
  // Both registrations come before any CreateRoot or loading, as the test creates queries and
  // reads their child objects back from a stream.
  void SetUp() override {
    AddObjectManagerClasses();
    AddQueryObjectQueryClasses();
  }
};

// Fills both favourites, saves the query to a stream and loads it into a new one. The children
// must come back as their own classes with their entries, and the link must keep its $%INVID$
// placeholder unreplaced.
TEST_F(QueryFavouritesTest, StoredQueryKeepsItsFavouritesAsTheirClasses) {
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  ASSERT_NE(query->FavouredQueryLayouts(), nullptr);
  ASSERT_NE(query->FavouredQueryURLs(), nullptr);
  query->FavouredQueryLayouts()->ResultLayouts()->AddLayout(u"r.sxl", u"", true);
  query->FavouredQueryURLs()->QueryURLs()->AddURL(u"https://portal/?id=$%INVID$");
  EXPECT_EQ(query->FavouredQueryLayouts()->ResultLayouts()->GetUserClassName(), GetMessage(1091));
  EXPECT_EQ(query->FavouredQueryURLs()->QueryURLs()->GetUserClassName(), GetMessage(1062));
  TStavixStream s;
  query->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data, so reading has to start at 0 again.
  s.SetPosition(0);
  auto read = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  read->LoadStavixClassFromStream(s);
  ASSERT_NE(read->FavouredQueryLayouts(), nullptr);
  TSClass_FavouredLayouts* layouts = read->FavouredQueryLayouts()->ResultLayouts();
  // Asserted, since the next lines read entry 0.
  ASSERT_EQ(layouts->Count(), 1);
  EXPECT_EQ(layouts->Layout(0)->FavLayoutFile(), u"r.sxl");
  EXPECT_TRUE(layouts->Layout(0)->IsStartLayout());
  ASSERT_EQ(read->FavouredQueryURLs()->QueryURLs()->Count(), 1);
  EXPECT_EQ(read->FavouredQueryURLs()->QueryURLs()->URL(0)->URLMacro(), u"https://portal/?id=$%INVID$");
}

}  // namespace
}  // namespace stavix
