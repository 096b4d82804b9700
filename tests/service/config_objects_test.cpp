// The small configuration objects: change protocol, data-sequence
// parameters, rich-text template, command scripts, load options and the
// user settings with their proxy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "service/ServiceClasses.h"
#include "service/TS_ConfigObjects.h"
#include "service/TS_HTTP_ProxyConfig.h"

using namespace stavix;

namespace {

// Checks what the small configuration objects hold when new, how they behave after a save and
// load, and which captions, ranges and editor options they report. Objects are made through
// CreateRoot. Round trips write one object to a stream, rewind it and load a second, fresh object,
// so that defaults set on creation meet stored values. Most tests touch only their own objects,
// but the proxy test redirects the settings file name, which is shared by the whole process and
// must be put back.
class ConfigObjectsTest : public ::testing::Test {
 protected:
  // Runs before each test, so InitServiceClasses has to tolerate being called repeatedly in one
  // process.
  void SetUp() override { InitServiceClasses(); }
};

TEST_F(ConfigObjectsTest, ChangeProtocolJoinsPerKindAndResetClearsAll) {
  auto p = TS_Stavix::CreateRoot<TSClass_DataChangeProtocol>();
  p->AddParameter(dcpChange, u"A");
  p->AddParameter(dcpChange, u"B");
  p->AddParameter(dcpError, u"X");
  // Each kind keeps its own list, joined with a semicolon, and its own count. "X" goes to the
  // error kind and does not lengthen the change list.
  EXPECT_EQ(p->Parameters(dcpChange), u"A;B");
  EXPECT_EQ(p->ParameterCount(dcpChange), 2);
  EXPECT_EQ(p->Parameters(dcpError), u"X");
  EXPECT_EQ(p->Parameters(dcpAdd), u"");
  EXPECT_EQ(p->GetPVString(3), u"A;B");  // stored as property 3 with its count as 4
  EXPECT_EQ(p->GetPVInt16(4), 2);
  p->Reset();
  for (dcpType t : {dcpAdd, dcpChange, dcpIgnore, dcpDelete, dcpError}) {
    EXPECT_EQ(p->Parameters(t), u"");
    EXPECT_EQ(p->ParameterCount(t), 0);
  }
}

TEST_F(ConfigObjectsTest, NewDataSeqParamsHoldOneParameterAndKeepLoadedOnes) {
  auto params = TS_Stavix::CreateRoot<TSClass_DataSeqParams>();
  ASSERT_EQ(params->Count(), 1);
  // A new collection is not empty: it already holds one parameter of class 126 with sort number 1.
  EXPECT_EQ(params->ObjectAt(0)->StavixClassRegGUID(), 126);
  EXPECT_EQ(params->ObjectAt(0)->SortID, 1);
  EXPECT_EQ(params->GetUserClassName(), GetMessage(3700));
  // Two stored parameters come back as two, not three.
  params->Insert(TS_Stavix::CreateWithParent(RequireStavixClass(126), params.get()).release());
  TStavixStream s;
  params->SaveStavixClassToStream(s);
  s.SetPosition(0);
  // The reading object also starts with its one default parameter. Loading has to replace it,
  // otherwise the two stored ones would give a count of 3.
  auto read = TS_Stavix::CreateRoot<TSClass_DataSeqParams>();
  read->LoadStavixClassFromStream(s);
  EXPECT_EQ(read->Count(), 2);
}

TEST_F(ConfigObjectsTest, NewRtfTemplateHoldsTheEmptyDocument) {
  auto t = TS_Stavix::CreateRoot<TSClass_ADC_NewRTFTemplate>();
  TStavixStream* data = t->RTFTemplateData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(data->Data().begin(), data->Data().end()),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Verdana;}}"
            "\\viewkind4\\uc1\\pard\\f0\\fs20\\par}");
  EXPECT_EQ(t->GetDocumentType(), u"RTF");
  // Prepare leaves an empty stream in place of the default document, so the bytes written next are
  // the whole template.
  t->PrepareRTFTemplateData();
  EXPECT_EQ(t->RTFTemplateData()->Size(), 0u);
  // A stored template keeps its own text.
  const std::string own = "{\\rtf1 own}";
  t->RTFTemplateData()->Write(own.data(), own.size());
  TStavixStream s;
  t->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto read = TS_Stavix::CreateRoot<TSClass_ADC_NewRTFTemplate>();
  read->LoadStavixClassFromStream(s);
  EXPECT_EQ(std::string(read->RTFTemplateData()->Data().begin(), read->RTFTemplateData()->Data().end()), own);
}

TEST_F(ConfigObjectsTest, CaptionsDefaultsAndLoadRange) {
  auto script = TS_Stavix::CreateRoot<TSClass_CommandScript>();
  EXPECT_EQ(script->GetUserClassName(), GetMessage(5740));
  // The display name takes precedence as caption; until one is set, the message text stands in.
  script->SetDisplayName(u"Kriging");
  EXPECT_EQ(script->GetUserClassName(), u"Kriging");
  EXPECT_EQ(script->CSVTempFileFormat(), sctf_US);

  auto options = TS_Stavix::CreateRoot<TSClass_MeasurementDataTypeLoadOptions>();
  EXPECT_EQ(options->DataTypeLoadMode(), TDataTypeLoadMode::dtlm_all);
  EXPECT_EQ(options->TimeRange(), tiaxrt_months);
  EXPECT_EQ(options->RangeCount(), 1);
  // The minimum starts above the maximum, so the pair describes no range until real dates are
  // entered.
  EXPECT_EQ(options->MinDate, 2147483647.0);
  EXPECT_EQ(options->MaxDate, -2147483647.0);
  double start = 0, end = 12345;
  // The flags start as the opposite of what is expected, which proves that the call sets both. The
  // end value must come back untouched because no end is defined.
  bool startDefined = false, endDefined = true;
  const double before = Ext_Str::NowDateTime();
  EXPECT_TRUE(options->GetCurrentLoadRange(start, startDefined, endDefined, end));
  EXPECT_TRUE(startDefined);
  EXPECT_FALSE(endDefined);
  EXPECT_EQ(end, 12345);
  // The start lies 50 days before now although the range is one month. Dates count in days, so the
  // tolerance of 1/24 is one hour.
  EXPECT_NEAR(start, before - 50, 1.0 / 24);

  auto user = TS_Stavix::CreateRoot<TSClass_User_Config>();
  ASSERT_NE(user->HTTP_ProxyConfig(), nullptr);
  EXPECT_EQ(user->HTTP_ProxyConfig()->ProxyPort(), 80);
  EXPECT_FALSE(user->HTTP_ProxyConfig()->UseProxy());
  EXPECT_EQ(user->GetUserClassName(), GetMessage(5451));

  auto documents = TS_Stavix::CreateRoot<TSClass_ADC_NewDocument>();
  std::vector<const TS_ClassInfo*> classes;
  String title;
  documents->ListViewUI_SelectNewClass(classes, title);
  ASSERT_EQ(classes.size(), 3u);
  EXPECT_EQ(GetStavixClassGUID(classes[2]->Name), 1004);
  EXPECT_EQ(title, GetMessage(1661));
}

// A stored proxy port outside the 16-bit range reads as the default port,
// not as the nearest end of the range.
TEST_F(ConfigObjectsTest, AStoredProxyPortOutOfRangeReadsAsTheDefault) {
  // The process number in the name keeps test runs in parallel from sharing one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("stavix_proxyport_" + std::to_string(::getpid()) + ".ini");
  const std::string before = SettingsFileName();
  SetSettingsFileName(file.string());
  struct Case {
    int stored;
    int port;
  } const cases[] = {{8080, 8080}, {0, 0}, {65535, 65535}, {65536, 80}, {70000, 80}, {-1, 80}};
  for (const Case& c : cases) {
    WriteRegInteger(u"UserSettings\\", u"Proxy", u"ProxyPort", c.stored);
    auto config = TS_Stavix::CreateRoot<TSClass_HTTP_ProxyConfig>();
    // A fresh object per case, so no port from the previous pass can remain.
    config->REGRestore();
    EXPECT_EQ(config->ProxyPort(), c.port) << c.stored;
  }
  // The checks in the loop are EXPECTs, so a failed case still reaches this line and later tests
  // get their settings file back.
  SetSettingsFileName(before);
  std::error_code ec;
  // The overload with an error code does not throw if the file cannot be removed.
  std::filesystem::remove(file, ec);
}

// The collection editor: all buttons everywhere; the hint only where one is
// given; a parameter list keeps at least one parameter.
TEST_F(ConfigObjectsTest, EditorOptionsOfTheCollections) {
  struct Case {
    // The case owns its collection, and the loop takes the cases by reference so that ownership
    // stays in the table.
    StavixPtr<TS_Stavix> collection;
    uint16_t hint;
    uint16_t minimum;
  } cases[] = {{TS_Stavix::CreateRoot<TSClass_ADC_NewDocument>(), 3256, 0},
               {TS_Stavix::CreateRoot<TSClass_CommandScripts>(), 3256, 0},
               {TS_Stavix::CreateRoot<TSClass_DataSeqParams>(), 0, 1}};
  for (const Case& c : cases) {
    // Declared inside the loop, so options filled in by one collection cannot carry over to the
    // next.
    TCollectionOptions options;
    c.collection->GetCollectionClassInfo(options);
    EXPECT_TRUE(options.CollectionFrameOption.count(TCollectionFrameOption::tcfb_allbuttons)) << ToUtf8(c.collection->ClassName());
    EXPECT_EQ(options.HintRes, c.hint) << ToUtf8(c.collection->ClassName());
    EXPECT_EQ(options.MinItemCount, c.minimum) << ToUtf8(c.collection->ClassName());
  }
}

}  // namespace
