/*
 * Checks the rules for a list of measurement programs: which lists are valid, that one program at
 * most is the standard, and how names and fields are read out. Validation has two levels, the list
 * as a whole and then each program, and the helper Check runs them in that order and reduces the
 * outcome to a message number.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_MesPrograms.h"

using namespace stavix;

namespace {

class MesProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    programs = TS_Stavix::CreateRoot<TSClass_MesPrograms>();
  }
  TSClass_MesProgram* Add(const char16_t* name, std::initializer_list<const char16_t*> fields, bool standard = false) {
    auto* p = static_cast<TSClass_MesProgram*>(programs->AddClassToCollection(TSClass_MesProgram::StaticClassInfo()));
    p->SetName(name);
    for (const char16_t* f : fields) p->FieldList()->AddString(f);
    p->SetStandard(standard);
    return p;
  }
  // 0 when valid, else the message id found.
  int Check() {
    TTS_ValidInfo info;
    // A message other than the expected ones gives -1, so an unforeseen error cannot pass for a
    // valid list.
    if (!programs->ClassIsValid(info)) return info.ErrorMessage == GetMessage(7632) ? 7632 : -1;
    for (int i = 0; i < programs->Count(); ++i) {
      TTS_ValidInfo item;
      if (programs->Program(i)->ClassIsValid(item)) continue;
      for (int id : {1643, 5670, 7632})
        if (item.ErrorMessage == GetMessage(uint16_t(id))) return id;
      return -1;
    }
    return 0;
  }
  StavixPtr<TSClass_MesPrograms> programs;
};

TEST_F(MesProgramsTest, Validation) {
  EXPECT_EQ(Check(), 0);  // no programs
  Add(u"Lab", {u"PH"});
  EXPECT_EQ(Check(), 0);  // no standard program
  TSClass_MesProgram* empty = Add(u"Field", {}, true);
  EXPECT_EQ(Check(), 7632);
  empty->FieldList()->AddString(u"TEMP");
  EXPECT_EQ(Check(), 0);
  // The name Lab is now used twice, which is reported as 5670.
  Add(u"Lab", {u"LF"});
  EXPECT_EQ(Check(), 5670);
}

TEST_F(MesProgramsTest, StandardCountAndNames) {
  Add(u"Lab", {}, true);
  Add(u"Lab 2", {});
  TSClass_MesProgram* third = Add(u"Laboratory", {u"PH", u"LF"});
  Add(u"field", {});
  // Making the third program the standard has to take the mark from the first.
  third->SetStandardProgram(true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(programs->Program(i)->Standard(), i == 2);
  EXPECT_EQ(third->GetClassImageIndex(), 17);
  third->SetStandardProgram(false);
  EXPECT_FALSE(third->Standard());
  // Names are counted by their beginning and with regard to case: Lab, Lab 2 and Laboratory match.
  EXPECT_EQ(programs->CountMesProgram(u"Lab"), 3);
  EXPECT_EQ(programs->CountMesProgram(u"lab"), 0);
  std::vector<std::pair<String, TSClass_MesProgram*>> names;
  programs->GetNames(names);
  ASSERT_EQ(names.size(), 4u);
  // The names are sorted without regard to case; by character code "field" would come last.
  EXPECT_EQ(names[0].first, u"field");
  EXPECT_EQ(names[3].second, third);
  // The old entry must disappear even though the program has no fields.
  std::vector<String> fields{u"stale"};
  programs->Program(1)->GetFields(fields);
  EXPECT_TRUE(fields.empty());
  third->GetFields(fields);
  EXPECT_EQ(fields, (std::vector<String>{u"PH", u"LF"}));
  EXPECT_EQ(Add(u"", {})->GetUserClassName(), GetMessage(6124));
}

}  // namespace
