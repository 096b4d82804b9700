// The XML export publication method: which files it writes or skips, its
// log, its enabling and the errors of an empty query. The export of a real
// project through the object-manager tree is the demo test (xmlexport).
#include <gtest/gtest.h>

#include <fstream>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "exchange/XML_ExportMethod.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "xml_fixture.h"

namespace stavix {
namespace {

class XmlExportMethod : public test::XmlFixture {
 protected:
  void SetUp() override {
    XmlFixture::SetUp();
    AddQueryObjectQueryClasses();
    folder_ = FromUtf8(dir_.string() + "/out/");
    std::filesystem::create_directories(dir_ / "out");
    method_ = TS_Stavix::CreateRoot<TSClass_PublicationMethodExportXML>();
    NewTemplate(u"borehole");
    method_->TemplateColl = std::move(config_);
    doc_ = method_->TemplateColl->XML_Documents()->Item(0);
    method_->ExportOptions()->SetTemplateName(u"T");
    method_->ExportOptions()->SetExportFolder(folder_);
    query_ = TS_Stavix::CreateRoot<TSClass_SQQuery>();
    method_->QuerySource = query_.get();
  }
  void Touch(const String& name) { std::ofstream(ToUtf8(folder_ + name)) << "old"; }
  std::vector<std::string> LogLines() const {
    std::ifstream in(ToUtf8(method_->ExportOptions()->ExportLogFileName()));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  String folder_;
  StavixPtr<TSClass_PublicationMethodExportXML> method_;
  StavixPtr<TSClass_SQQuery> query_;
};

TEST_F(XmlExportMethod, ExistingFilesAreSkippedWithoutOverridingAndEqualNamesAreNumbered) {
  for (int i = 1; i <= 2; ++i) query_->QueryResult()->GetObjects()->AddLocationObject(u"PRJ001", i, u"B/1");
  // Both files exist: equal names get " (1)" and " (2)" after the name made valid.
  Touch(u"B_1 (1).XML");
  Touch(u"B_1 (2).XML");
  method_->ExportOptions()->TargetOptions()->File()->SetOverrideExisting(false);
  std::vector<String> refused;
  method_->OnCanNotWriteFile = [&](const String& name) { refused.push_back(name); };
  method_->Run();
  EXPECT_EQ(refused, (std::vector<String>{u"B/1", u"B/1"}));
  EXPECT_EQ(method_->ToDoCount, 0);
  // The files were left alone, and a clean export logs exactly the success line.
  std::ifstream old(ToUtf8(folder_ + u"B_1 (1).XML"));
  std::string content;
  std::getline(old, content);
  EXPECT_EQ(content, "old");
  EXPECT_EQ(LogLines(), std::vector<std::string>{ToUtf8(GetMessage(8441)) + "\r"});

  // The zip target never refuses a file.
  refused.clear();
  method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_ZipFile);
  EXPECT_TRUE(method_->ExportOptions()->CanWriteFile(folder_ + u"B_1 (1).XML"));
}

TEST_F(XmlExportMethod, EmptyQueryRaisesBeforeAnythingIsExported) {
  try {
    method_->Run();
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 8297);
  }
}

TEST_F(XmlExportMethod, DatabaseTargetNeedsTheTransformationFile) {
  EXPECT_TRUE(method_->GetExecuteEnabled());
  method_->ExportOptions()->SetExportTarget(TExportTarget::xmlET_Database);
  doc_->SetImportXSLT(folder_ + u"import.xsl");
  EXPECT_FALSE(method_->GetExecuteEnabled());
  std::ofstream(ToUtf8(folder_ + u"import.xsl")) << "<xsl:stylesheet/>";
  EXPECT_TRUE(method_->GetExecuteEnabled());
  // Without a template of the chosen name nothing is enabled.
  method_->ExportOptions()->SetTemplateName(u"other");
  EXPECT_FALSE(method_->GetExecuteEnabled());
}

}  // namespace
}  // namespace stavix
