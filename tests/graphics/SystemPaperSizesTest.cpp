// The installation's paper formats of "PAPERSIZES.SYS".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_SystemPaperSizes.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh temporary directory as its library folder. The list behind
// SystemPaperSizes() is shared by the whole process, so TearDown frees it before removing the
// folder and no formats carry over into the next test.
class SystemPaperSizesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddGraphicPageClasses();
    AddSystemPaperSizesClasses();
    // mkdtemp replaces the six X characters in place, so the template must be a writable string.
    // dir_ copies the resulting path before tmpl goes out of scope.
    std::string tmpl = (fs::path(::testing::TempDir()) / "papers.XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    syslib_ = FromUtf8(dir_.string() + "/");
  }
  void TearDown() override {
    FreeSystemPaperSizes();
    // With an error code, remove_all reports a failed removal through ec instead of throwing out
    // of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The collection creates the entry itself and hands back a pointer to fill in, so nothing is
  // freed here. graphicOnly decides whether AddGraphicToUser later picks the entry up.
  static void Add(TSClass_PaperSizes& list, const String& name, double w, double h, bool graphicOnly) {
    auto* p = static_cast<TSClass_PaperSize*>(list.AddClassToCollection(TSClass_PaperSize::StaticClassInfo()));
    p->SetName(name);
    p->SetWidth(w);
    p->SetHeight(h);
    p->IsGraphicOnly = graphicOnly;
  }
  static std::vector<String> Names(const TSClass_PaperSizes& list) {
    std::vector<String> names;
    for (int i = 0; i < list.PaperSizeCount(); ++i) names.push_back(list.PaperSize(i)->Name());
    return names;
  }
  std::string FileBytes() const {
    std::ifstream in(dir_ / "PAPERSIZES.SYS", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
  String syslib_;
};

// A missing file is no error: loading still creates a list, an empty one, and does not write a
// file.
TEST_F(SystemPaperSizesTest, WithoutTheFileThereAreNoInstallationFormats) {
  LoadSystemPaperSizes(syslib_);
  ASSERT_NE(SystemPaperSizes(), nullptr);
  EXPECT_EQ(SystemPaperSizes()->PaperSizes()->Count(), 0);
  auto list = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  AddInstallationPaperSizes(*list);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "PAPERSIZES.SYS"));
}

TEST_F(SystemPaperSizesTest, AFileOfTwoFormatsAddsThoseTwo) {
  {
    auto sizes = TS_Stavix::CreateRoot<TSClass_SystemPaperSizes>();
    Add(*sizes->PaperSizes(), u"Site sheet", 50, 70, false);
    Add(*sizes->PaperSizes(), u"Strip", 21, 120, false);
    sizes->SaveStavixClassToFile((dir_ / "PAPERSIZES.SYS").string());
  }
  // Header: old class id 0, "Stavix-SystemPaperSizes", version 1.0.
  const std::string bytes = FileBytes();
  // The name starts after 4 bytes and is 23 characters long, so the version bytes sit at 4 + 23 =
  // 27 and at 28. The assertion stops the test before a short file is indexed out of range.
  ASSERT_GT(bytes.size(), 29u);
  EXPECT_EQ(bytes.substr(4, 23), "Stavix-SystemPaperSizes");
  EXPECT_EQ(bytes[27], 1);
  EXPECT_EQ(bytes[28], 0);

  LoadSystemPaperSizes(syslib_);
  auto list = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  AddInstallationPaperSizes(*list);
  EXPECT_EQ(Names(*list), (std::vector<String>{u"Site sheet", u"Strip"}));
  EXPECT_EQ(list->PaperSize(1)->Height(), 120);

  // A file marked 1.1 reads the same; 1.2 is refused at the start.
  std::string v11 = bytes;
  v11[28] = 1;
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next load reads them.
  std::ofstream(dir_ / "PAPERSIZES.SYS", std::ios::binary) << v11;
  LoadSystemPaperSizes(syslib_);
  // Two names rather than four also show that a second load replaces the list instead of appending
  // to it.
  EXPECT_EQ(Names(*SystemPaperSizes()->PaperSizes()), (std::vector<String>{u"Site sheet", u"Strip"}));
  std::string v12 = bytes;
  v12[28] = 2;
  std::ofstream(dir_ / "PAPERSIZES.SYS", std::ios::binary) << v12;
  EXPECT_THROW(LoadSystemPaperSizes(syslib_), EStavixError);
}

TEST_F(SystemPaperSizesTest, GraphicFormatsGoToTheUsersFile) {
  LoadSystemPaperSizes(syslib_);
  auto graphic = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
  Add(*graphic, u"A4", 21, 29.7, false);
  SystemPaperSizes()->AddGraphicToUser(*graphic);
  ASSERT_TRUE(fs::exists(dir_ / "PAPERSIZES.SYS"));
  // The first call wrote a file although A4 is not marked. Its bytes are the reference for the
  // next call.
  const std::string empty = FileBytes();

  // Nothing marked: the list stays and the file is written unchanged.
  SystemPaperSizes()->AddGraphicToUser(*graphic);
  EXPECT_EQ(FileBytes(), empty);
  EXPECT_EQ(SystemPaperSizes()->PaperSizes()->Count(), 0);

  Add(*graphic, u"Panel", 90, 30, true);
  SystemPaperSizes()->AddGraphicToUser(*graphic);
  // The file is read into an object of its own, so the check covers what was stored and not the
  // list in memory. A4 is still in the graphic's list but must not arrive.
  auto read = TS_Stavix::CreateRoot<TSClass_SystemPaperSizes>();
  read->LoadStavixClassFromFile((dir_ / "PAPERSIZES.SYS").string());
  EXPECT_EQ(Names(*read->PaperSizes()), (std::vector<String>{u"Panel"}));
  EXPECT_EQ(read->PaperSizes()->PaperSize(0)->Width(), 90);
}

// Requests add their graphic's formats while others list the installation's.
TEST_F(SystemPaperSizesTest, ParallelAddsAndListsKeepEveryFormat) {
  // The shared list must exist before the threads start, because each of them goes straight to
  // SystemPaperSizes().
  LoadSystemPaperSizes(syslib_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      auto graphic = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
      Add(*graphic, u"Sheet " + IntToStr(t), 40 + t, 60, true);
      for (int i = 0; i < 5; ++i) {
        SystemPaperSizes()->AddGraphicToUser(*graphic);
        auto list = TS_Stavix::CreateRoot<TSClass_PaperSizes>();
        AddInstallationPaperSizes(*list);
      }
    });
  for (std::thread& t : threads) t.join();
  // Four threads add one marked format five times each, 4 * 5 = 20. Entries of the same name are
  // kept, so an update lost between threads would show as a smaller count, here or in the file.
  EXPECT_EQ(SystemPaperSizes()->PaperSizes()->Count(), 20);
  auto read = TS_Stavix::CreateRoot<TSClass_SystemPaperSizes>();
  read->LoadStavixClassFromFile((dir_ / "PAPERSIZES.SYS").string());
  EXPECT_EQ(read->PaperSizes()->Count(), 20);
}

}  // namespace
}  // namespace stavix
