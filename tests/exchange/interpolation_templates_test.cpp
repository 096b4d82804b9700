// The interpolation export settings and their template file: defaults
// without a file, the written file read back, and the old format that is
// declined (or converted when the question is answered yes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../dictionaries/dictionary_fixture.h"
#include "core/EStavixError.h"
#include "core/StavixMsg.h"
#include "core/StavixStream.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_InterpolationExport.h"
#include "service/TS_ConfigObjects.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

// Binary mode keeps the bytes as stored, so offsets into the result match offsets in the file. A
// file that cannot be opened gives an empty string rather than an error.
std::string ReadAll(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each test gets the path of the template file from the configuration in file_. The tests either
// plant a file there with WriteTemplateFile or let UpdateToFile create it, then call Prepare on a
// freshly created settings object, so whatever it holds beyond the defaults came from the file.
class InterpolationTemplatesTest : public test::DictionaryFixture {
 protected:
  void SetUp() override {
    DictionaryFixture::SetUp();
    AddExchangeClasses();
    file_ = ToUtf8(StavixConfig()->GetConfigSystem()->SurferTemplateFile());
  }
  void TearDown() override {
    // The hook outlives the test body and may hold a lambda that refers to the test's locals.
    // Clearing it here also covers a test that left early on a failed ASSERT.
    MessageDialogHooks().Answer = nullptr;
    DictionaryFixture::TearDown();
  }
  // Settings with one script, written to the template file with the version given.
  void WriteTemplateFile(uint8_t versionHi, uint8_t versionLo) {
    auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
    settings->ScriptContainer()->SetScripterPath(u"/opt/surfer/scripter");
    auto* script = static_cast<TSClass_CommandScript*>(
        settings->ScriptContainer()->Scripts()->AddClassToCollection(TSClass_CommandScript::StaticClassInfo()));
    script->SetDisplayName(u"Kriging");
    script->SetScript(u"Sub Main\nEnd Sub");
    TStavixStream s;
    settings->SaveStavixClassToStream(s);
    // The version is two bytes, high then low, directly after the identifier, which itself starts
    // at offset 4.
    const size_t versionAt = 4 + TSClass_InterpolationExport::InterpolationExportIdentifier().STM_ID.size();
    // Proves that the offset really hits the 3.3 just written before anything is patched. A failed
    // ASSERT leaves only this helper, so the calling test would go on without the file.
    ASSERT_EQ(s.Data()[versionAt], 3);
    ASSERT_EQ(s.Data()[versionAt + 1], 3);
    // Only the version bytes change; the rest keeps the layout written for 3.3. The tests
    // therefore exercise the decision on the version, not the reading of an older layout.
    s.Data()[versionAt] = versionHi;
    s.Data()[versionAt + 1] = versionLo;
    // An ofstream does not create missing folders.
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a test reads it. An existing file is replaced.
    std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(s.Data().data()),
                                                std::streamsize(s.Data().size()));
  }
  static void ExpectDefaults(const TSClass_InterpolationExport& settings) {
    EXPECT_EQ(settings.ScriptContainer()->ScripterPath(), TSClass_SurferScriptContainer::kDefaultScripterPath);
    EXPECT_EQ(settings.ScriptContainer()->ScripterExecuteParam(), u"-x");
    EXPECT_EQ(settings.ScriptContainer()->Scripts()->Count(), 0);
  }
  std::string file_;
};

TEST_F(InterpolationTemplatesTest, WithoutFilePrepareAnswersFalseAndKeepsDefaults) {
  auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  EXPECT_FALSE(settings->ScriptsOK());
  EXPECT_FALSE(settings->Prepare());
  EXPECT_FALSE(settings->ScriptsOK());
  ExpectDefaults(*settings);
  EXPECT_EQ(settings->GetUserClassName(), u"Interpolation");
}

TEST_F(InterpolationTemplatesTest, UpdateToFileCreatesTheFolderAndPrepareReadsItBack) {
  // If the folder already existed, the test could not show that UpdateToFile creates it.
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(file_).parent_path()));
  auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  settings->ScriptContainer()->SetScripterExecuteParam(u"-q");
  auto* script = static_cast<TSClass_CommandScript*>(
      settings->ScriptContainer()->Scripts()->AddClassToCollection(TSClass_CommandScript::StaticClassInfo()));
  script->SetDisplayName(u"Grid");
  settings->UpdateToFile();
  ASSERT_TRUE(std::filesystem::exists(file_));
  // Written as 3.3.
  const std::string bytes = ReadAll(file_);
  // The identifier is spelled out here instead of taken from the class, so a changed identifier
  // fails the test. It has 28 characters, which puts the version at offsets 32 and 33.
  const size_t versionAt = 4 + std::string("Stavix20-InterpolationExport").size();
  ASSERT_GT(bytes.size(), versionAt + 1);
  EXPECT_EQ(bytes.substr(4, versionAt - 4), "Stavix20-InterpolationExport");
  EXPECT_EQ(int(bytes[versionAt]), 3);
  EXPECT_EQ(int(bytes[versionAt + 1]), 3);

  auto back = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  EXPECT_TRUE(back->Prepare());
  EXPECT_TRUE(back->ScriptsOK());
  EXPECT_EQ(back->ScriptContainer()->ScripterExecuteParam(), u"-q");
  EXPECT_EQ(back->ScriptContainer()->ScripterPath(), TSClass_SurferScriptContainer::kDefaultScripterPath);
  // Fatal on purpose, because ObjectAt(0) below needs an entry.
  ASSERT_EQ(back->ScriptContainer()->Scripts()->Count(), 1);
  EXPECT_EQ(static_cast<TSClass_CommandScript*>(back->ScriptContainer()->Scripts()->ObjectAt(0))->DisplayName(),
            u"Grid");
}

TEST_F(InterpolationTemplatesTest, VersionsOfTheTemplateFile) {
  struct Case {
    uint8_t Hi, Lo;
    int Error;  // 0: read
  };
  // 3.0 as the core's table lists it and 3.3 as written are read; a newer
  // file is refused (1627).
  for (const Case& c : {Case{3, 0, 0}, Case{3, 3, 0}, Case{3, 4, 1627}, Case{4, 0, 1627}}) {
    SCOPED_TRACE(std::to_string(c.Hi) + "." + std::to_string(c.Lo));
    WriteTemplateFile(c.Hi, c.Lo);
    auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
    if (c.Error == 0) {
      EXPECT_TRUE(settings->Prepare());
      EXPECT_EQ(settings->ScriptContainer()->ScripterPath(), u"/opt/surfer/scripter");
      EXPECT_EQ(settings->ScriptContainer()->Scripts()->Count(), 1);
    } else {
      try {
        settings->Prepare();
        // Without this, a Prepare that returns normally would let the case pass unnoticed.
        ADD_FAILURE() << "no error";
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.SDError(), c.Error);
      }
    }
  }
}

TEST_F(InterpolationTemplatesTest, AForeignFileIsRefused) {
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
  // These 26 bytes end before offset 32, where the version would be. The expected error differs
  // from the 1627 of a newer version.
  std::ofstream(file_, std::ios::binary) << "not a template file at all";
  auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  try {
    settings->Prepare();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1633);
  }
}

TEST_F(InterpolationTemplatesTest, AnOldFileIsDeclinedWithoutUserAndStaysUnchanged) {
  // No Answer hook is set in this test, so nobody says yes to the conversion.
  WriteTemplateFile(2, 1);
  const std::string before = ReadAll(file_);
  auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  try {
    settings->Prepare();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1044);
    EXPECT_NE(ToUtf8(e.Message()).find(file_), std::string::npos) << ToUtf8(e.Message());
  }
  EXPECT_EQ(ReadAll(file_), before);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file_).replace_extension(".bak")));
  // The planted file holds a script and another scripter path, so defaults here show that nothing
  // of it was taken over.
  ExpectDefaults(*settings);
}

TEST_F(InterpolationTemplatesTest, AnOldFileAnsweredYesIsMovedToBackupAndTheDefaultsAreWrittenNext) {
  WriteTemplateFile(2, 0);
  const std::string before = ReadAll(file_);
  String question;
  MessageDialogHooks().Answer = [&](const TStavixMessageDialog& d) {
    question = d.Text;
    return mrYes;
  };
  auto settings = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  // Prepare succeeds although the old contents are not taken over: the planted script and path are
  // gone from the settings and survive only in the backup.
  EXPECT_TRUE(settings->Prepare());
  EXPECT_NE(ToUtf8(question).find("out of date"), std::string::npos);
  const std::string backup = std::filesystem::path(file_).replace_extension(".bak").string();
  // Prepare only moves the old file away; a new one appears with the UpdateToFile call below.
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_EQ(ReadAll(backup), before);
  ExpectDefaults(*settings);
  settings->UpdateToFile();
  auto back = TS_Stavix::CreateRoot<TSClass_InterpolationExport>();
  EXPECT_TRUE(back->Prepare());
  ExpectDefaults(*back);
}

}  // namespace
}  // namespace stavix
