/*
 * Writes a STAVIX.INI into a temporary folder, loads a configuration from it and checks the values
 * that reach the section objects, lists and path macros. Load does this in a fixed order: file,
 * configuration object, login name, then reading. The configuration made by CreateStavixConfig
 * lives until FreeStavixConfig, so a test that loads more than once frees the earlier one first,
 * and TearDown frees the last. The command-line test is the exception and owns its object itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/StavixMessages.h"
#include "service/ServiceClasses.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// A program-data folder with a STAVIX.INI that uses every section the configuration reads.
class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InitServiceClasses();
    // Process number and test name together give each test its own folder, also when several runs
    // share the temporary directory.
    dir_ = fs::temp_directory_path() / ("stavix_cfg_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    pd_ = FromUtf8(dir_.string() + "/");
  }
  // The configuration is released before its folder disappears, and the next test starts without
  // one.
  void TearDown() override {
    FreeStavixConfig();
    fs::remove_all(dir_);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // anything reads it. Binary mode keeps the line ends as given.
  void WriteIni(const std::string& text) { std::ofstream(dir_ / "STAVIX.INI", std::ios::binary) << text; }
  // The returned pointer is not the caller's to delete. The login is set before reading because
  // the dictionary rights in the file are filtered by it while they are read.
  TSClass_StavixConfig* Load(const std::string& text, const String& login = u"anna") {
    WriteIni(text);
    auto* c = CreateStavixConfig(pd_);
    c->LoginName = login;
    c->ReadStavixIni();
    return c;
  }
  fs::path dir_;
  // The program-data folder as the configuration gets it, with a closing slash. Expected paths are
  // built by appending to it directly.
  String pd_;
};

// Takes its argument by value and changes the copy, so two spellings of one path can be compared.
String SlashPathForTest(String s) {
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return s;
}

// The values cover different notations on purpose: switches as 0, 1, true, false and yes, a number
// that is none, paths with backslashes and a doubled one at the end, and lists with numbered keys.
const char* kFullIni =
    "[System]\n"
    "SysPath=$%STAVIXROOT$\\SYSLIB\\\\\n"
    "SysObjChange=0\n"
    "SysPassword=secret\n"
    "SysGLL=$%STAVIXROOT$LAYOUTS\\MAIN.SLL\n"
    "ComServerPlugins=1\n"
    "EditUGLConfig=true\n"
    "InstallSource=/media/install\n"
    "LongHelpShortCut=F5\n"
    "SpoolTimeOut=abc\n"
    "UseOnlineUpdate=yes\n"
    "UserInterfaceEffects=false\n"
    "GoogleAPIKey=KEY\n"
    "[Database]\n"
    "DefaultDB=Demo\n"
    "AutoSave=0\n"
    "AutoCalcTK25=1\n"
    "CheckLastLayerDepth=1\n"
    "QueryMesEditCount=25\n"
    "[SpecialFunctions]\n"
    "NetworkZAZI=1\n"
    "GISTK25=$%STAVIXROOT$GIS\\TK25.shp\n"
    "GISTK25FIELD=NAME\n"
    "NetworkTLUG=0\n"
    "NetworkQuelmar=1\n"
    "ZURUVGetHoehe=proc_h\n"
    "[FIBV_WFM]\n"
    "ADOConnection=conn\n"
    "StavixProjectInfoProcedure=pinfo\n"
    "[DictionaryEdit]\n"
    "BOREHOLE=anna,bert\n"
    "WELL=carl\n"
    "[InputCategories]\n"
    "BOHRUNG=Drilling\n"
    "[SystemDataBasesGroups]\n"
    "1=Zeta\n"
    "2=alpha\n"
    "[SystemDataBases]\n"
    "1=Demo\n"
    "[DBCreateList]\n"
    "1=Demo\n"
    "[DBHiddenList]\n"
    "1=Hidden\n"
    "[PrintDevices]\n"
    "PDF=Printer A\n"
    "[TextMacros]\n"
    "M1=Macro one\n"
    "[DataSequenceCalculation]\n"
    "1=$%STAVIXROOT$LAYOUTS\\A.slo\n"
    "2=>DS:X$\n"
    "[Help]\n"
    "LocalRTF=$%STAVIXROOT$HELP\n"
    "[Tolvan]\n"
    "DefaultUnitSystem=SI\n"
    "[LayoutLists]\n"
    "1=$%STAVIXROOT$LAYOUTS\\LIST.SLL\n"
    "[LayoutFolders]\n"
    "1=$%STAVIXROOT$LAYOUTS\n";

TEST_F(ConfigFixture, ReadsEverySectionOfTheMainConfiguration) {
  auto* c = Load(kFullIni);
  auto* s = c->GetConfigSystem();
  EXPECT_EQ(s->GetProgramDataFolder(), pd_);
  // The macro brings its own slash and the two closing backslashes shrink to one, so the folder
  // ends in a single delimiter.
  EXPECT_EQ(s->SyslibFolder, pd_ + u"SYSLIB/");
  EXPECT_FALSE(s->SystemEdit);
  EXPECT_EQ(s->SystemPassword, u"secret");
  EXPECT_TRUE(s->ComServerPlugins);
  EXPECT_TRUE(s->EditUGLConfig);
  EXPECT_FALSE(s->ChangeUGLGUID);
  // A folder given without a closing delimiter gets one.
  EXPECT_EQ(s->InstallSource, u"/media/install/");
  // F5 is the fifth key counted from F1 at 112, hence 112 + 4 = 116.
  EXPECT_EQ(s->LongHelpShortCut, 116);
  // "abc" is not a number and reads as 0 instead of failing the load.
  EXPECT_EQ(s->SpoolTimeOut, 0);
  EXPECT_FALSE(s->UseOnlineUpdate);  // on-switch: only "true" or "1"
  EXPECT_FALSE(s->UserInterfaceEffects);
  EXPECT_EQ(s->GoogleAPIKey, u"KEY");
  EXPECT_EQ(s->ConfigFolder(), pd_ + u"CONFIG/");
  EXPECT_EQ(s->TolvanConfFile(), pd_ + u"CONFIG/TolvanConfig.set");

  auto* d = c->GetConfigDatabase();
  EXPECT_EQ(d->DefaultDatabase, u"Demo");
  EXPECT_FALSE(d->AutoSave);
  EXPECT_TRUE(d->AutoCalcTK25);
  EXPECT_TRUE(d->CheckLastLayerDepth);
  // The text has no entry for this switch, so the value comes from its default.
  EXPECT_TRUE(d->UserADODatabases);
  EXPECT_EQ(d->QueryMesEditCount, 25);

  auto* f = c->GetConfigSpecialFunctions();
  EXPECT_TRUE(f->NetworkZAZI);
  EXPECT_EQ(f->ZAZISettings.GISTK25, pd_ + u"GIS/TK25.shp");
  EXPECT_EQ(f->ZAZISettings.GISTK25Field, u"NAME");
  // The text sets NetworkTLUG=0, so this answer does not follow that switch alone.
  EXPECT_TRUE(f->ShowMethod_TLUGLAGBImportExtData());
  // the mixed-sample switch is a switch of its own, beside NetworkQuelt
  EXPECT_TRUE(f->NetworkQuelmar);
  EXPECT_FALSE(f->NetworkQuelt);
  EXPECT_EQ(f->ZURUVGetHoehe, u"proc_h");
  EXPECT_EQ(f->FIBV_WFM_ADOConnection, u"conn");
  EXPECT_EQ(f->FIBV_WFM_Procedure, u"pinfo");

  // The login is "anna": BOREHOLE names her, while WELL lists only "carl" and is left out.
  EXPECT_EQ(c->GetConfigDictionaryEdit()->Dictionaries, std::vector<String>{u"BOREHOLE"});
  EXPECT_EQ(c->GetConfigInputCategories()->ObjectTypeInputCategory(u"bohrung"), u"Drilling");
  // Sorted ignoring case, not in file order. A sort by character code would put "Zeta" before
  // "alpha".
  EXPECT_EQ(c->SystemDatabasesGroups, (std::vector<String>{u"alpha", u"Zeta"}));
  EXPECT_EQ(c->SystemDataBases, std::vector<String>{u"Demo"});
  EXPECT_EQ(c->DBHiddenList, std::vector<String>{u"Hidden"});
  // Here the key is part of the entry, unlike the numbered lists above, which keep just the value.
  EXPECT_EQ(c->PrintDevices, std::vector<String>{u"PDF=Printer A"});
  EXPECT_EQ(c->TextMacros, std::vector<String>{u"M1=Macro one"});
  EXPECT_EQ(c->LocalRTFFolder, pd_ + u"HELP/");
  EXPECT_EQ(c->TolvanDefaultUnitSystem, u"SI");
  EXPECT_EQ(c->SystemLayoutLists, std::vector<String>{pd_ + u"LAYOUTS/LIST.SLL"});
  // This list keeps the folder as written, without adding the closing slash that LocalRTFFolder
  // gets.
  EXPECT_EQ(c->SystemLayoutFolders, std::vector<String>{pd_ + u"LAYOUTS"});

  auto* ds = c->DataseqCalculations();
  // An ASSERT, because the two lines below access both elements.
  ASSERT_EQ(ds->Count(), 2);
  auto* layout = static_cast<TSClass_DataseqCalculation*>(ds->At(0));
  auto* formula = static_cast<TSClass_DataseqCalculation*>(ds->At(1));
  EXPECT_EQ(layout->CalculationType(), TDataseqCalculationType::tdsct_layout);
  // The kind follows from the value: a path gives a layout whose caption is the file name without
  // folder and extension, "A". A value starting with ">DS:" gives a formula, and ">DS:X$" is shown
  // as "X".
  EXPECT_EQ(layout->Name(), pd_ + u"LAYOUTS/A.slo");
  EXPECT_EQ(layout->GetUserClassName(), u"A");
  EXPECT_EQ(formula->CalculationType(), TDataseqCalculationType::tdsct_formula);
  EXPECT_EQ(formula->GetUserClassName(), u"X");
}

TEST_F(ConfigFixture, MissingFileKeepsDefaults) {
  // No INI file exists here, so creation alone must already provide usable values, including the
  // folders derived from pd_.
  auto* c = CreateStavixConfig(pd_);
  EXPECT_TRUE(c->GetConfigSystem()->SystemEdit);
  EXPECT_EQ(c->GetConfigSystem()->LongHelpShortCut, 112);
  EXPECT_EQ(c->GetConfigSystem()->SyslibFolder, pd_ + u"SYSLIB/");
  EXPECT_TRUE(c->GetConfigDatabase()->AutoSave);
  EXPECT_TRUE(c->SystemDataBases.empty());
  EXPECT_TRUE(c->AllowProjectCreateInDatabase(u"Any"));
  EXPECT_EQ(c->LocaleSettings.ShortDateFormat, u"DD/MM/YYYY");
  // Day 44189 is 24 December 2020. The slash in the format stands for the date separator of the
  // locale settings, which is why dots come out.
  EXPECT_EQ(Ext_Str::FormatDateTime(c->LocaleSettings.ShortDateFormat, 44189.0, c->LocaleSettings), u"24.12.2020");
}

TEST_F(ConfigFixture, HelpKeyOnlyFromF1ToF12) {
  struct Case {
    const char* value;
    int32_t expected;
  } cases[] = {{"F5", 116}, {"F1", 112}, {"F12", 123}, {"F13", 112}, {"X1", 112}, {"F", 112}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    auto* c = Load(std::string("[System]\nLongHelpShortCut=") + k.value + "\n");
    EXPECT_EQ(c->GetConfigSystem()->LongHelpShortCut, k.expected);
    // Load creates a new configuration on each pass, so the old one has to go first.
    FreeStavixConfig();
  }
}

// The switch has three states. With 0 nothing is calculated, without an entry ABDBSEP3 is but
// SSGKRZV1 is not, and with 1 both are. "OTHER" is refused even with 1, so the switch widens a
// fixed choice and does not open it to any name.
TEST_F(ConfigFixture, CalculateTK25FollowsTheSwitch) {
  auto* c = Load("[Database]\nAutoCalcTK25=0\n");
  EXPECT_FALSE(c->GetConfigDatabase()->CalculateTK25(u"ABDBSEP3"));
  FreeStavixConfig();
  c = Load("");
  EXPECT_TRUE(c->GetConfigDatabase()->CalculateTK25(u"abdbsep3"));
  EXPECT_FALSE(c->GetConfigDatabase()->CalculateTK25(u"SSGKRZV1"));
  FreeStavixConfig();
  c = Load("[Database]\nAutoCalcTK25=1\n");
  EXPECT_TRUE(c->GetConfigDatabase()->CalculateTK25(u"SSGKRZV1"));
  EXPECT_TRUE(c->GetConfigDatabase()->CalculateTK25(u"ABDBSEP3"));
  EXPECT_FALSE(c->GetConfigDatabase()->CalculateTK25(u"OTHER"));
}

TEST_F(ConfigFixture, DictionaryEditingFollowsTheLogin) {
  // SysObjChange=0 turns general system editing off, so the list decides. Both login and
  // dictionary name match regardless of case: "BERT" finds "bert", and "borehole" finds BOREHOLE.
  auto* c = Load("[System]\nSysObjChange=0\n[DictionaryEdit]\nBOREHOLE=anna,bert\n", u"BERT");
  EXPECT_TRUE(c->CanEditDictionary(u"borehole"));
  FreeStavixConfig();
  c = Load("[System]\nSysObjChange=0\n[DictionaryEdit]\nBOREHOLE=anna,bert\n", u"carl");
  EXPECT_FALSE(c->CanEditDictionary(u"BOREHOLE"));
}

TEST_F(ConfigFixture, RootMacroExpandsAndCollapses) {
  auto* c = Load("");
  // pd_ without its closing slash, to show that expansion yields exactly one slash whether or not
  // the text has one behind the macro.
  String pdNoSlash = pd_.substr(0, pd_.size() - 1);
  EXPECT_EQ(c->ExpandRootPath(u"$%STAVIXROOT$/LAYOUTS/A.SLO"), pdNoSlash + u"/LAYOUTS/A.SLO");
  EXPECT_EQ(c->ExpandRootPath(u"$%stavixroot$LAYOUTS/A.SLO"), pd_ + u"LAYOUTS/A.SLO");
  // "\" reads like "/" in the path behind the macro, with or without a delimiter after it.
  const struct {
    const char16_t* text;
    String expanded;
  } cases[] = {
      {u"$%STAVIXROOT$GIS\\TK25.shp", pd_ + u"GIS/TK25.shp"},
      {u"$%STAVIXROOT$\\GIS\\TK25.shp", pd_ + u"GIS/TK25.shp"},
      {u"$%stavixroot$/GIS\\TK25.shp", pd_ + u"GIS/TK25.shp"},
      {u"$%STAVIXROOT$A\\x;$%STAVIXROOT$\\B", pd_ + u"A/x;" + pd_ + u"B"},
      // Only the path behind the macro: other items of a connection string keep their backslashes.
      {u"Data Source=$%STAVIXROOT$DB\\demo.db;Server=HOST\\SQL", u"Data Source=" + pd_ + u"DB/demo.db;Server=HOST\\SQL"},
      {u"C:\\NoMacro\\x", u"C:\\NoMacro\\x"},
  };
  // In the fourth case the semicolon ends the first path, and the second macro starts a new one.
  // UTF-8 makes the texts readable in a failure message.
  for (const auto& k : cases) EXPECT_EQ(ToUtf8(c->ExpandRootPath(k.text)), ToUtf8(k.expanded)) << ToUtf8(k.text);
  EXPECT_EQ(c->CollapseRootPath(pd_ + u"LAYOUTS/A.SLO"), u"$%STAVIXROOT$/LAYOUTS/A.SLO");
  // Only the folder itself collapses, not a sibling whose name begins like it,
  // so that every path expands back to itself.
  for (const String& path : {pd_ + u"A.SLO", pdNoSlash + u"2/A.SLO", pdNoSlash + u"_old\\A.SLO"}) {
    // If the folder is /d/x, a plain prefix match would collapse /d/x2/A.SLO to the macro followed
    // by 2/A.SLO, which expands to /d/x/2/A.SLO, another file. Both sides are compared with
    // forward slashes because expansion may change the delimiters.
    const String collapsed = c->CollapseRootPath(path);
    EXPECT_EQ(ToUtf8(SlashPathForTest(c->ExpandRootPath(collapsed))), ToUtf8(SlashPathForTest(path)))
        << ToUtf8(collapsed);
  }
  // Path properties of persistent objects go through the same macro.
  EXPECT_EQ(ObjectModelHooks().ExpandPath(u"$%STAVIXROOT$X"), pd_ + u"X");
}

TEST_F(ConfigFixture, CommandLineFindsTheProgramDataFolder) {
  WriteIni("[Database]\nDefaultDB=FromAF\n");
  auto c = TS_Stavix::CreateRoot<TSClass_StavixConfig>();
  // The quotes around the -af argument are stripped and the text behind -em becomes the method
  // name. The application folder is the one above bin, so /opt/stavix/bin/stavix-service gives
  // /opt/stavix/.
  c->Locate(String(), {u"-service", u"\"-af" + pd_ + u"\"", u"-emRun"}, u"/opt/stavix/bin/stavix-service");
  c->ReadStavixIni();
  EXPECT_TRUE(c->StartInfo().StartAsService);
  EXPECT_EQ(c->StartInfo().ExecuteMethod, u"Run");
  EXPECT_EQ(c->GetConfigSystem()->GetApplicationFolder(), u"/opt/stavix/");
  EXPECT_EQ(c->GetStavixIniFileName(), pd_ + u"STAVIX.INI");
  EXPECT_EQ(c->GetConfigDatabase()->DefaultDatabase, u"FromAF");
}

TEST_F(ConfigFixture, WrittenValuesReachTheFileOnSave) {
  auto* c = Load("[Database]\nDefaultDB=Demo\n");
  c->WriteString(u"Database", u"DefaultDB", u"Other");
  // WriteString takes section, key and value. Reading again after the save shows that the new
  // value takes the place of "Demo" in the section object.
  c->SaveStavixIniFile();
  // The file holds the system password: only its owner may read it.
  EXPECT_EQ(fs::status(dir_ / "STAVIX.INI").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  c->ReadStavixIni();
  EXPECT_EQ(c->GetConfigDatabase()->DefaultDatabase, u"Other");
}

}  // namespace
