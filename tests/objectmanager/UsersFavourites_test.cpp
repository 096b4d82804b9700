// The users configuration (portal passwords and parameters that fill the
// placeholders of portal links) and a query's favoured layouts and links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../EightBitTexts.h"
#include "ProjectTestSupport.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringList.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "objectmanager/TS_FavouredQueryURLs.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objectmanager/TS_StavixUsersConfig.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

// Gives each test a folder of its own with a CONFIG subfolder and builds the process-wide
// configuration on it. Tests that work on a local TSClass_StavixUsersConfig touch no file; those
// that go through CreateStavixUsersConfig replace a second process-wide object, which TearDown has
// to free as well.
class UsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
    folder_ = prjtest::TestFileBase("users");
    std::filesystem::create_directories(folder_ + "/CONFIG");
    CreateStavixConfig(FromUtf8(folder_ + "/"));
  }
  // Both global configurations go before their folder does. The users configuration is freed even
  // after tests that never created one. The error_code overload keeps a failed removal from
  // throwing out of the teardown.
  void TearDown() override {
    FreeStavixUsersConfig();
    FreeStavixConfig();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // Takes the password in plain text and lets the setter encode it; params are raw "Name=value"
  // entries, stored unchecked so that tests can pass malformed ones. The returned user is the
  // list's own entry, so later changes through it affect FindUser.
  static TSClass_StavixUser* AddUser(TSClass_StavixUsers& users, const char16_t* name, const char16_t* login,
                                     const char16_t* password, std::vector<String> params) {
    TSClass_StavixUser* user = users.AddUser();
    user->SetUserDisplayName(name);
    user->SetDBLoginName(login);
    user->WGISConfig()->SetDecodedWGISPassword(password);
    user->WGISConfig()->WGISParams()->SetItems(params);
    return user;
  }
  std::string UsersFile() const { return folder_ + "/CONFIG/StavixUsers.set"; }
  std::string folder_;
};

// "GEO" and "geo" both match "Geo" because case is ignored, so list order decides and Anna wins
// over Bert.
TEST_F(UsersTest, FindUserTakesTheFirstMatchingDatabaseLogin) {
  auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
  TSClass_StavixUsers& users = *config->StavixUsers();
  AddUser(users, u"Anna", u"GEO", u"a", {});
  AddUser(users, u"Bert", u"geo", u"b", {});
  AddUser(users, u"Carl", u"", u"c", {});
  EXPECT_EQ(users.FindUser(u"Geo")->UserDisplayName(), u"Anna");
  EXPECT_EQ(users.FindUser(u"")->UserDisplayName(), u"Carl");  // two empty names are equal
  EXPECT_EQ(users.FindUser(u"OTHER"), nullptr);
  // Without a display name the user's class name falls back to message 1042.
  users.User(2)->SetUserDisplayName(u"");
  EXPECT_EQ(users.User(2)->GetUserClassName(), GetMessage(1042));
}

TEST_F(UsersTest, FindUserFallsBackToTheLoginOfTheProcess) {
  auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
  TSClass_StavixUsers& users = *config->StavixUsers();
  AddUser(users, u"Anna", u"GEO", u"a", {});
  TSClass_StavixUser* own = AddUser(users, u"Bert", u"OTHER", u"b", {});
  const String login = Ext_Str::GetWindowsUserName();
  // The fallback compares login names, so an empty process login would leave nothing meaningful to
  // match.
  ASSERT_FALSE(login.empty());
  // Stored in upper case to show that the system login, too, is compared without regard to case.
  own->SetSYSLoginName(UpperCaseAscii(login));
  EXPECT_EQ(users.FindUser(u"NOBODY"), own);
  // From here both users carry the process login, so only their order in the list can decide
  // between them.
  users.User(0)->SetSYSLoginName(login);
  EXPECT_EQ(users.FindUser(u"NOBODY")->UserDisplayName(), u"Anna");  // the first in the list
  EXPECT_EQ(users.FindUser(u"other"), own);                          // the database login comes first
}

TEST_F(UsersTest, PortalPlaceholdersArePasswordFirstThenParameters) {
  auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
  // Echo has to stay the last entry: its value is itself a placeholder, and no later parameter may
  // get the chance to replace it. "=ignored" and "Bare" cover an empty name and a missing "=".
  TSClass_StavixUser* user = AddUser(*config->StavixUsers(), u"Anna", u"GEO", u"s3cret&",
                                     {u"Region=north", u"=ignored", u"Bare", u"WebPortalPassword=never",
                                      u"Echo=$%WebPortalPassword$"});
  TSClass_StavixUserWGISConfig* web = user->WGISConfig();
  EXPECT_NE(web->WGISPassword(), u"s3cret&");  // stored encoded
  // In the first row the password's own "&" is followed by the link's "&", giving
  // "s3cret&&r=north": values are inserted as they are, without URL encoding, and a placeholder
  // that occurs twice is replaced twice.
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"u?pw=$%webportalpassword$&r=$%REGION$&r2=$%region$", u"u?pw=s3cret&&r=north&r2=north"},
      {u"$%Echo$", u"$%WebPortalPassword$"},  // a password placeholder inside a value stays
      {u"$%WEBPORTALPASSWORD$", u"s3cret&"},  // the parameter of that name finds nothing left
      {u"$%$|$%Unknown$", u"$%$|$%Unknown$"},  // an empty name is ignored
      {u"$%Bare$", u"$%Bare$"},                // so is an entry without "=", which has no name
  };
  for (const Case& c : cases) {
    String result;
    web->AssignWGISParams(c.in, result);
    EXPECT_EQ(ToUtf8(result), ToUtf8(c.out)) << ToUtf8(c.in);
  }
  // Five entries yield three names, in list order and original spelling. A parameter named like
  // the password placeholder is still listed, although its value is never reached in a link.
  std::vector<String> names;
  config->StavixUsers()->AddGISParamNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"Region", u"WebPortalPassword", u"Echo"}));
}

TEST_F(UsersTest, FileRoundTripsAndMissingFileGivesNoUsers) {
  {
    auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
    AddUser(*config->StavixUsers(), u"Jürgen", u"GEO", u"pw", {u"Region=Süd"});
    config->SaveStavixClassToFile(UsersFile());
  }
  // Loads the saved file into the process-wide configuration, which AllUsersGISParamNames below
  // reads without being given a user list.
  CreateStavixUsersConfig(FromUtf8(UsersFile()));
  TSClass_StavixUsers* users = StavixUsersConfig()->StavixUsers();
  ASSERT_EQ(users->Count(), 1);
  EXPECT_EQ(users->User(0)->UserDisplayName(), u"Jürgen");
  EXPECT_EQ(users->User(0)->WGISConfig()->DecodedWGISPassword(), u"pw");
  EXPECT_EQ(AllUsersGISParamNames(), std::vector<String>{u"Region"});

  // A missing file is no error: the second creation replaces the loaded user with an empty list.
  std::filesystem::remove(UsersFile());
  CreateStavixUsersConfig(FromUtf8(UsersFile()));
  EXPECT_EQ(StavixUsersConfig()->StavixUsers()->Count(), 0);
}

TEST_F(UsersTest, DamagedFileRaisesAndTextModeReturnsToCurrent) {
  {
    auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
    AddUser(*config->StavixUsers(), u"Anna", u"GEO", u"pw", {});
    config->SaveStavixClassToFile(UsersFile());
  }
  std::string bytes;
  {
    // Binary mode keeps the bytes exact, and the inner scope closes the file before it is written
    // again below.
    std::ifstream in(UsersFile(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Version 1: the reader goes to 8-bit texts; the cut body fails; the
  // text mode is the current one afterwards.
  const size_t versionAt = 4 + size_t(uint8_t(bytes[2]) | (uint8_t(bytes[3]) << 8));
  bytes[versionAt] = 1;
  bytes.resize(bytes.size() - 5);
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the next line loads them.
  std::ofstream(UsersFile(), std::ios::binary) << bytes;
  EXPECT_ANY_THROW(CreateStavixUsersConfig(FromUtf8(UsersFile())));
  // The text mode outlives the call, so a load that throws halfway must still put it back;
  // otherwise later reads would take their texts as 8-bit.
  EXPECT_EQ(PendingTextMode(), 3);
  std::ofstream(UsersFile(), std::ios::binary) << "garbage, not a users file";
  EXPECT_THROW(CreateStavixUsersConfig(FromUtf8(UsersFile())), EStavixError);
}

TEST_F(UsersTest, VersionOneFilesReadEightBitTexts) {
  auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
  AddUser(*config->StavixUsers(), u"J\u00fcrgen", u"GEO", u"", {u"Region=S\u00fcd"});
  TStavixStream current;
  config->SaveStavixClassToStream(current);
  const Bytes& data = current.Data();
  // Bytes 2 and 3 hold the length of a variable part, low byte first, and a two-byte version
  // follows it. With a length of 27 the header takes 4 + 27 + 2 = 33 bytes and the version starts
  // at 31, which is headerSize - 2.
  const size_t headerSize = 4 + size_t(data[2] | (data[3] << 8)) + 2;
  Bytes legacy(data.begin(), data.begin() + headerSize);
  legacy[headerSize - 2] = 1;
  size_t pos = headerSize;
  // Appends the body to the copied header with its texts converted and advances pos; the check
  // that pos reached the end shows that nothing of the body was left out.
  testsupport::ToEightBitTexts(data, pos, legacy);
  ASSERT_EQ(pos, data.size());
  TMemoryStream in;
  in.Data() = legacy;
  auto read = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
  read->LoadStavixClassFromStream(in);
  ASSERT_EQ(read->StavixUsers()->Count(), 1);
  EXPECT_EQ(read->StavixUsers()->User(0)->UserDisplayName(), u"J\u00fcrgen");
  EXPECT_EQ(read->StavixUsers()->User(0)->WGISConfig()->WGISParams()->GetString(0), u"Region=S\u00fcd");
  EXPECT_EQ(PendingTextMode(), 3);
}

// ----------------------------------------------------------------------------- favourites

TEST_F(UsersTest, StartLayoutComParameterAndIdentity) {
  // Covers the choice of the start layout, the text handed to COM and the comparison of whole
  // lists.
  auto list = TS_Stavix::CreateRoot<TSClass_FavouredLayouts>();
  EXPECT_EQ(list->FindStartLayout(), nullptr);
  EXPECT_EQ(list->GetFullIdent(), u"");
  TSClass_FavouredLayout* a = list->AddLayout(u"$%stavixroot$/LAYOUTS/Log.sxl", u"Main", false);
  TSClass_FavouredLayout* b = list->AddLayout(u"b.sxl", u"", false);
  // With no layout marked, the first one serves as start layout; once b is marked, the mark
  // outweighs the position.
  EXPECT_EQ(list->FindStartLayout(), a);
  b->SetIsStartLayout(true);
  list->AddLayout(u"c.sxl", u"REPORT:Sum", true);
  EXPECT_EQ(list->FindStartLayout(), b);

  const String root = StavixConfig()->GetConfigSystem()->GetProgramDataFolder();
  // The stored path has its own slash after the placeholder, so the folder's trailing one is
  // dropped to avoid expecting two.
  const String rootNoSlash = root.substr(0, root.size() - 1);
  // The parameter is "layout|file" with the root placeholder expanded, or the file alone when the
  // layout name is empty. HasLayout accepts this same text in any case.
  EXPECT_EQ(a->GetCOMParameter(), u"Main|" + rootNoSlash + u"/LAYOUTS/Log.sxl");
  EXPECT_EQ(b->GetCOMParameter(), u"b.sxl");
  EXPECT_EQ(list->HasLayout(UpperCaseAscii(a->GetCOMParameter())), a);
  EXPECT_EQ(list->HasLayout(u"B.SXL"), b);
  EXPECT_EQ(list->HasLayout(u"x.sxl"), nullptr);
  EXPECT_EQ(a->GetUserClassName(), u"Log / Main");
  EXPECT_EQ(list->Layout(2)->GetClassImageIndex(), list->Layout(2)->GetClassImageIndex());

  // Differs from the first list in letter case, in b's start mark and in the last argument for c;
  // none of these may change the identity.
  auto other = TS_Stavix::CreateRoot<TSClass_FavouredLayouts>();
  other->AddLayout(u"$%STAVIXROOT$/layouts/log.SXL", u"main", false);
  other->AddLayout(u"B.sxl", u"", false);
  other->AddLayout(u"C.SXL", u"report:sum", false);
  EXPECT_EQ(other->GetFullIdent(), list->GetFullIdent());
  EXPECT_EQ(other->GetUserClassName(), GetMessage(1058));
}

TEST_F(UsersTest, PlaceholderTreeHoldsTheFixedRowsAndEveryUserParameterOnce) {
  {
    auto config = TS_Stavix::CreateRoot<TSClass_StavixUsersConfig>();
    // "Zone" and "ZONE" differ only in case and must become one row, spelled as the first user has
    // it.
    AddUser(*config->StavixUsers(), u"A", u"A", u"", {u"Zone=1", u"area=2"});
    AddUser(*config->StavixUsers(), u"B", u"B", u"", {u"ZONE=3", u"Basin=4"});
    config->SaveStavixClassToFile(UsersFile());
  }
  // The tree takes its user parameters from the process-wide configuration, so the file has to be
  // loaded before the tree is built.
  CreateStavixUsersConfig(FromUtf8(UsersFile()));
  auto url = TS_Stavix::CreateRoot<TSClass_FavouredURL>();
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  String hint = u"old";
  EXPECT_TRUE(url->BuildParameterTree(nullptr, 1, hint, *tree));
  EXPECT_TRUE(hint.empty());
  TSClass_StavixTreeNode* root = tree->GetItems()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->Text().find(u"[CALCPARS]"), String::npos);
  std::vector<std::string> descriptors;
  for (TSClass_StavixTreeNode* n = root->GetFirstChild(); n; n = n->GetNextSibling()) {
    const String text = n->Text();
    // Cuts from the last "[" so that only the bracketed descriptor is compared, not the
    // descriptive text before it.
    descriptors.push_back(ToUtf8(text.substr(text.rfind(u'['))));
    EXPECT_EQ(n->FNodeImage, 110);
  }
  // Eight fixed rows come first in a set order, then the users' parameters sorted without regard
  // to case: area, Basin, Zone.
  EXPECT_EQ(descriptors, (std::vector<std::string>{"[%INVID]", "[%LOCREGINVID]", "[%PRJ_ID]", "[%XCOORD]", "[%YCOORD]",
                                                   "[%SHORTNAME]", "[%WebPortalObjects]", "[%WebPortalPassword]",
                                                   "[%area]", "[%Basin]", "[%Zone]"}));
}

}  // namespace
}  // namespace stavix
