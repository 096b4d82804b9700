// Object paths through the application root: the state and message of each
// step for reading and inserting.
#include "ObjectManagerTestSupport.h"
#include "core/StavixMessages.h"
#include "core/TS_ObjectPath.h"
#include "projectstore/TS_DatabaseProjects.h"

namespace stavix {
namespace {

using omtest::RegistryFixture;

// "Class" or "Class:identifier" per step.
StavixPtr<TSClass_StavixObjectPath> MakePath(std::initializer_list<const char16_t*> steps) {
  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  for (const char16_t* s : steps) {
    const String text = s;
    // Only the first colon separates: "Database:b" gives class Database and identifier b, and a
    // further colon would stay in the identifier. A step without a colon is added by class name
    // alone.
    const size_t colon = text.find(u':');
    if (colon == String::npos)
      path->AddPathItem(text);
    else
      path->AddPathItem(text.substr(0, colon), text.substr(colon + 1), false);
  }
  return path;
}

// Adds project PRJ001, named One, to database b. The base SetUp has to run first, because
// CreateProject looks the database up in the registry. The paths below count on this being a known
// project, while PRJ009 is not.
class ObjectPathFixture : public RegistryFixture {
 protected:
  void SetUp() override {
    RegistryFixture::SetUp();
    CreateProject(u"b", u"PRJ001", u"One");
  }
};

TEST_F(ObjectPathFixture, ReadingSetsStateAndMessageOfTheFailingStep) {
  // The messages tell three failures apart. 4697 is a class that is unknown or cannot start a
  // path, so Databases fails as a first step. 4698 is a known class below the wrong parent and
  // names both. 4699 is a fitting class whose identifier finds nothing. The last row succeeds
  // although the case of the root and of the database name differs.
  struct Case {
    std::initializer_list<const char16_t*> steps;
    int failingStep;  // -1: every step successful
    TStavixObjectPathItemState state;
    String message;
  } cases[] = {
      {{u"Databases"}, 0, cpts_InvalidClassName, GetMessageFmt(4697, {String(u"Databases")})},
      {{u"StavixApplication", u"NoSuchClass"}, 1, cpts_InvalidClassName, GetMessageFmt(4697, {String(u"NoSuchClass")})},
      {{u"StavixApplication", u"Databases", u"SystemConfiguration"},
       2,
       cpts_InvalidClassName,
       GetMessageFmt(4698, {String(u"SystemConfiguration"), String(u"Databases")})},
      {{u"StavixApplication", u"Database:b"},
       1,
       cpts_InvalidClassName,
       GetMessageFmt(4698, {String(u"Database"), String(u"StavixApplication")})},
      {{u"StavixApplication", u"Databases", u"Database:x"}, 2, cpts_InvalidObjectIdentifier,
       GetMessageFmt(4699, {String(u"x")})},
      {{u"StavixApplication", u"Databases", u"Database:b", u"DatabaseProjects", u"DatabaseProject:PRJ009"},
       4,
       cpts_InvalidObjectIdentifier,
       GetMessageFmt(4699, {String(u"PRJ009")})},
      {{u"StavixApplication", u"Databases", u"Database:b", u"DatabaseProjects", u"DatabaseProject:prj001",
        u"DatabaseObject:ABC"},
       5,
       cpts_InvalidObjectIdentifier,
       GetMessageFmt(4699, {String(u"ABC")})},
      {{u"StavixApplication", u"Databases", u"Database:b", u"DatabaseProjects", u"DatabaseProject:PRJ001",
        u"DatabaseObject:PRJ0010007000000"},
       5,
       cpts_InvalidObjectIdentifier,
       GetMessageFmt(4699, {String(u"PRJ0010007000000")})},
      {{u"StavixApplication", u"Databases", u"Database:b", u"SQQuery:ALL.SQQ"}, 3, cpts_InvalidObjectIdentifier,
       GetMessageFmt(4699, {String(u"ALL.SQQ")})},
      {{u"StavixApplication", u"SystemConfiguration", u"UGL_Conf:DIN"}, 2, cpts_InvalidObjectIdentifier,
       GetMessageFmt(4699, {String(u"DIN")})},
      {{u"stavixAPPLICATION", u"Databases", u"Database:B", u"DatabaseProjects", u"DatabaseProject:PRJ001"},
       -1,
       cpts_Successful,
       String()},
  };
  for (const Case& c : cases) {
    auto path = MakePath(c.steps);
    // The class of the last step labels a failed check, so the row can be recognized in the
    // output.
    const std::string label = ToUtf8(path->Step(int(c.steps.size()) - 1)->StavixClassName());
    TS_Stavix* found = API_ReadObject(*path);
    if (c.failingStep < 0) {
      EXPECT_NE(found, nullptr) << label;
      // A successful read must mark the whole path, not just its last step.
      for (int i = 0; i < path->StepCount(); ++i) EXPECT_EQ(path->Step(i)->PathItemState(), cpts_Successful) << label;
      continue;
    }
    EXPECT_EQ(found, nullptr) << label;
    // Steps before the failing one keep their successful state, so a caller can see how far the
    // path was resolved.
    for (int i = 0; i < c.failingStep; ++i) EXPECT_EQ(path->Step(i)->PathItemState(), cpts_Successful) << label;
    EXPECT_EQ(path->Step(c.failingStep)->PathItemState(), c.state) << label;
    String message;
    // The message is asked of the path as a whole, which has to come up with the text of the
    // failing step.
    ASSERT_TRUE(path->HasStateMessage(message)) << label;
    EXPECT_EQ(message, c.message) << label;
  }
}

TEST_F(ObjectPathFixture, ProjectStepGivesTheCachedProject) {
  auto path = MakePath({u"StavixApplication", u"Databases", u"Database:b", u"DatabaseProjects",
                        u"DatabaseProject:PRJ001"});
  TS_Stavix* found = API_ReadObject(*path);
  // The same pointer is expected, not an equal copy: a full project path leads to the object the
  // registry itself holds.
  EXPECT_EQ(found, registry_->FindProject(u"b", u"PRJ001"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->As<TSClass_DatabaseProject>()->ProjectName(), u"One");
}

TEST_F(ObjectPathFixture, StepsWithoutFurtherStepsAnswerCopies) {
  // the root alone: a fresh, empty root
  auto root = MakePath({u"StavixApplication"});
  TS_Stavix* fresh = API_ReadObject(*root);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, app_);
  EXPECT_TRUE(fresh->Is<TSClass_StavixApplication>());
  // The running application has its databases loaded, so a count of 0 shows that nothing was
  // carried over into the new root.
  EXPECT_EQ(fresh->As<TSClass_StavixApplication>()->GetDatabases()->Count(), 0);
  // the registry: its names only, not the registry itself
  auto names = MakePath({u"StavixApplication", u"Databases"});
  TS_Stavix* copy = API_ReadObject(*names);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, registry_);
  auto* databases = copy->As<TSClass_Databases>();
  ASSERT_EQ(databases->Count(), registry_->Count());
  // D is configured with two connections and is therefore listed twice with a number added. After
  // b, A and c its first entry stands at index 3.
  EXPECT_EQ(databases->Item(3)->DatabaseName(), u"D [1]");
  EXPECT_EQ(databases->Item(0)->ObjectTypeDefinitions(), nullptr);
  // the project list of a database, read from its project manager
  auto projects = MakePath({u"StavixApplication", u"Databases", u"Database:b", u"DatabaseProjects"});
  auto* list = API_ReadObject(*projects)->As<TSClass_DatabaseProjects>();
  ASSERT_NE(list, nullptr);
  // The project is found by its identifier in any case; it was created as PRJ001.
  ASSERT_NE(list->FindProjectParams(u"prj001"), nullptr);
  EXPECT_EQ(list->FindProjectParams(u"PRJ001")->PrjDatabaseName(), u"b");
  // The list was read into an object of its own, so the one kept at the registry's database item
  // stays empty.
  EXPECT_EQ(registry_->FindDataBaseItem(u"b")->APIDatabaseProjects()->Count(), 0);
}

TEST_F(ObjectPathFixture, InsertingSetsStateAndMessageOfTheLastStep) {
  struct Case {
    std::initializer_list<const char16_t*> steps;
    // The number of steps after the call, which can exceed the number given. The root alone grows
    // to two steps, and the added one has no class name, hence the empty text in its message.
    int stepCount;
    // The state of the last step even when an earlier one failed. With Databases as the first step
    // the path stops there, so the last step stays cpts_Unknown while the message names Databases.
    TStavixObjectPathItemState lastState;
    String message;
  } cases[] = {
      {{u"StavixApplication"}, 2, cpts_InvalidClassName, GetMessageFmt(4697, {String()})},
      {{u"Databases", u"Database"}, 2, cpts_Unknown, GetMessageFmt(4697, {String(u"Databases")})},
      {{u"StavixApplication", u"Databases", u"Database"},
       3,
       cpts_InvalidInsertObject,
       GetMessageFmt(4700, {String(u"Database"), String(u"Databases")})},
      {{u"StavixApplication", u"Databases", u"Database:b", u"DatabaseObject"},
       4,
       cpts_InvalidInsertObject,
       GetMessageFmt(4700, {String(u"DatabaseObject"), String(u"Database")})},
      {{u"StavixApplication", u"Databases", u"Database:b", u"DatabaseProjects", u"DatabaseProject:PRJ001",
        u"DatabaseObject"},
       6,
       cpts_InvalidInsertObject,
       GetMessageFmt(4700, {String(u"DatabaseObject"), String(u"Database")})},
      {{u"StavixApplication", u"Databases", u"Database:b", u"NoSuchClass"}, 4, cpts_InvalidClassName,
       GetMessageFmt(4697, {String(u"NoSuchClass")})},
  };
  for (const Case& c : cases) {
    auto path = MakePath(c.steps);
    // Each row passes the same small XML text, so only the path decides the outcome.
    API_InsertObject(*path, Variant(String(u"<xml/>")));
    ASSERT_EQ(path->StepCount(), c.stepCount);
    TSClass_StavixObjectPathItem* last = path->Step(c.stepCount - 1);
    const std::string label = ToUtf8(last->StavixClassName());
    EXPECT_EQ(last->PathItemState(), c.lastState) << label;
    String message;
    ASSERT_TRUE(path->HasStateMessage(message)) << label;
    EXPECT_EQ(message, c.message) << label;
  }
}

TEST_F(ObjectPathFixture, LoginOptionsOpenTheirOwnConnectionAndLoseThePassword) {
  auto path = MakePath({u"StavixApplication", u"Databases", u"Database:b"});
  auto options = TS_Stavix::CreateRoot<TSClass_PathItemOptionsDatabase>();
  options->SetUsername(u"reader");
  options->SetPassword(u"s3cret-pw");
  // Step 2 is Database:b, the step that opens the connection. release() hands the options over to
  // the step, so this test must not free them.
  path->Step(2)->SetObject(4, options.release());
  ASSERT_NE(API_ReadObject(*path), nullptr);
  EXPECT_EQ(path->Step(2)->PathItemState(), cpts_Successful);
  // The path is saved after the read. The user name has to be in the text, the password must not.
  const String xml = path->SaveToClassXMLString();
  EXPECT_EQ(xml.find(u"s3cret-pw"), String::npos);
  EXPECT_NE(xml.find(u"reader"), String::npos);
  // the login has a connection of its own beside the configured one
  TSClass_Database* item = registry_->FindDataBaseItem(u"b");
  // One read with a login leaves exactly one login item at the database.
  ASSERT_EQ(item->LoginItems().size(), 1u);
  // The login must not reuse the configured connection, or its reads would run under the wrong
  // user.
  EXPECT_NE(item->LoginItems()[0]->SDODatabase.get(), item->SDODatabase.get());
  EXPECT_TRUE(item->LoginItems()[0]->SDODatabase->IsOpen());
}

}  // namespace
}  // namespace stavix
