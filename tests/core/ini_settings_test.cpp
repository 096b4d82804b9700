/*
 * Drives two layers: INI text held in memory or tied to a file, and typed settings kept in such a
 * file under section paths joined with backslashes. The store finds its file through the
 * STAVIX_SETTINGS_FILE variable, which the fixture points into a temporary folder and unsets
 * afterwards. Numbers and texts stand in the file with a prefix such as int: or str:, and some
 * tests write these lines by hand to set up a state. The last tests let the store keep its parse
 * of the file at once and check that changes still reach the next read. Environment, languages and
 * the keep time belong to the process, so tests that alter them restore them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/AtomicFile.h"
#include "core/EXT_REG.h"
#include "core/ExtIniFile.h"
#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "core/TS_StringResources.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Owns a new folder and deletes it with its content when the object goes out of scope, also when
// an ASSERT leaves a test early.
class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "stavix-ini-XXXXXX").string();
    path_ = ::mkdtemp(t.data());
  }
  ~TempDir() {
    // The error code form does not throw on a failed removal; an exception leaving a destructor
    // would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces the whole file with exactly these bytes. Folders are not created, so the parent must
// exist.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every settings test works on a store in a temporary folder, never the user's.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders cfg/stavix do not exist yet, so the first write through the store has to create
    // them.
    file_ = dir_.File("cfg/stavix/settings.ini");
    ::setenv("STAVIX_SETTINGS_FILE", file_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("STAVIX_SETTINGS_FILE"); }
  TempDir dir_;
  std::string file_;
};

}  // namespace

// ---------------------------------------------------------------- INI layer

TEST(MemIniFile, SectionsAndKeysIgnoreCaseAndLinesStayAsTheyStand) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(
      u"; comment\r\n[Main]\r\n  Name = Value x \r\nvalueonly\r\n\r\n[Second]\nA=1\n[MAIN]\nLate=2\n");
  EXPECT_EQ(ini.ReadString(u"main", u"NAME", u"d"), u"Value x");
  EXPECT_EQ(ini.ReadString(u"MAIN", u"late", u"d"), u"2");  // a repeated section joins the first
  // A line without an equals sign is listed as a key but has no value, so reading it gives the
  // default.
  EXPECT_EQ(ini.ReadString(u"Main", u"valueonly", u"d"), u"d");
  std::vector<String> lines;
  ini.ReadSectionValues(u"main", lines);
  EXPECT_EQ(lines, (std::vector<String>{u"Name=Value x", u"valueonly", u"Late=2"}));
  ini.ReadSections(lines);
  EXPECT_EQ(lines, (std::vector<String>{u"Main", u"Second"}));
  ini.ReadSection(u"main", lines);
  EXPECT_EQ(lines, (std::vector<String>{u"Name", u"valueonly", u"Late"}));
  EXPECT_EQ(ini.ReadInteger(u"Second", u"a", 7), 1);
  // "Value x" is not a number, so the default 7 comes back instead of an error.
  EXPECT_EQ(ini.ReadInteger(u"Main", u"Name", 7), 7);
  ini.WriteString(u"second", u"a", u"3");  // replaces, keeps the first spelling of the section
  // The text is rebuilt from the parsed content: the comment is gone, blanks around names and
  // values are trimmed and the repeated [MAIN] has joined [Main]. The key takes the spelling of
  // the last write, a, while the section keeps Second.
  EXPECT_EQ(ini.GetText(), u"[Main]\r\nName=Value x\r\nvalueonly\r\nLate=2\r\n\r\n[Second]\r\na=3\r\n\r\n");
}

TEST(MemIniFile, SectionStringAndReduction) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(u"[Empty]\r\n[Colors]\r\nColor1=red\r\nSize=3\r\nCOLORX=blue\r\n[L]\r\nLayer0=a\r\nLayer2=c\r\n");
  EXPECT_EQ(ini.GetSectionString(u"Empty"), u"[Empty]\r\n");
  // The header is built from the name as the caller spelled it, even when the section does not
  // exist. A result is therefore no proof that the section is there.
  EXPECT_EQ(ini.GetSectionString(u"Missing"), u"[Missing]\r\n");
  EXPECT_EQ(ini.GetSectionString(u"l"), u"[l]\r\nLayer0=a\r\nLayer2=c\r\n");

  std::vector<String> list{u"old"};
  // Collects the values of keys that begin with the prefix, ignoring case: Color1 and COLORX
  // match, Size does not. The old content of the list is replaced.
  ini.CheckSectionParams(u"Colors", u"COLOR", list);
  EXPECT_EQ(list, (std::vector<String>{u"red", u"blue"}));

  // Tries Layer0 to Layer2. The missing Layer1 is skipped and does not end the list, unlike the
  // string lists of the settings store.
  ini.ReadListOfStrings(u"L", u"Layer", 3, list);
  EXPECT_EQ(list, (std::vector<String>{u"a", u"c"}));

  // Parameter names compare with the letter case of the locale, umlauts included.
  ini.SetStringsFromString(u"[P]\r\n\u00e4nderung1=a\r\n\u00c4NDERUNGX=b\r\nAendern=c\r\n");
  ini.CheckSectionParams(u"P", u"\u00c4nderung", list);
  EXPECT_EQ(list, (std::vector<String>{u"a", u"b"}));
}

TEST(ExtIniFile, ChangesAreWrittenToTheFileAtOnce) {
  TempDir dir;
  String name = FromUtf8(dir.File("a.ini"));
  {
    TExtIniFile ini(name);
    ini.WriteString(u"S", u"Keep", u"1");
    ini.WriteString(u"S", u"Drop", u"2");
    // Writing an empty text this way deletes the key, and "drop" finds "Drop" because case is
    // ignored.
    ini.WriteNotEmptyString(u"S", u"drop", String());
    ini.WriteNotEmptyString(u"S", u"New", u"x");
    ini.WriteSectionValues(u"Lines", std::vector<String>{u"a=1", u"plain", u"b=x=y"});
  }
  // A second object reads the file anew, so the checks below see what reached the disk and not the
  // memory of the writer.
  TExtIniFile ini(name);
  EXPECT_FALSE(ini.ValueExists(u"S", u"Drop"));
  EXPECT_EQ(ini.ReadString(u"S", u"Keep", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"S", u"New", u""), u"x");
  std::vector<String> lines;
  ini.ReadSectionValues(u"Lines", lines);
  // Lines are split at the first equals sign, so b keeps the value x=y. A line without one is
  // written as a key with an empty value, which turns plain into "plain=".
  EXPECT_EQ(lines, (std::vector<String>{u"a=1", u"plain=", u"b=x=y"}));
  EXPECT_EQ(ini.ReadSectionFirstLine(u"Lines"), u"a=1");
  EXPECT_EQ(ini.ReadSectionFirstLine(u"None"), u"");
  ini.ReadSectionValuesReduced(u"Lines", lines);
  EXPECT_EQ(lines, (std::vector<String>{u"1", u"", u"x=y"}));
  // The single text replaces the whole section, not just a line of it.
  ini.WriteSectionValues(u"Lines", String(u"only"));
  ini.ReadSectionValues(u"Lines", lines);
  EXPECT_EQ(lines, (std::vector<String>{u"only="}));
}

TEST(ExtIniFile, AChangeKeepsWhatOthersWroteToTheFileMeanwhile) {
  TempDir dir;
  String name = FromUtf8(dir.File("shared.ini"));
  // Both objects are opened before anything is written, so each starts from an empty file. If the
  // last write of first saved only its own view, key B and section L would be lost.
  TExtIniFile first(name), second(name);
  first.WriteString(u"S", u"A", u"1");
  second.WriteString(u"S", u"B", u"2");
  second.WriteSectionValues(u"L", std::vector<String>{u"x=1"});
  first.WriteNotEmptyString(u"S", u"C", u"3");
  TExtIniFile back(name);
  EXPECT_EQ(back.ReadString(u"S", u"A", u""), u"1");
  EXPECT_EQ(back.ReadString(u"S", u"B", u""), u"2");
  EXPECT_EQ(back.ReadString(u"S", u"C", u""), u"3");
  EXPECT_EQ(back.ReadSectionFirstLine(u"L"), u"x=1");
}

TEST(ExtIniFile, ReadsUtf8Utf16AndAnsiFiles) {
  TempDir dir;
  // The same letter is stored in four encodings. In the ANSI case the byte E4 is followed by a
  // carriage return, which is not valid UTF-8, so the two can be told apart. The UTF-16 text needs
  // its length of 16 given, because it contains zero bytes that would end a C string.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"utf8", "[S]\r\nK=\xC3\xA4\r\n"},
      {"utf8 bom", "\xEF\xBB\xBF[S]\nK=\xC3\xA4\n"},
      {"ansi", "[S]\r\nK=\xE4\r\n"},
      {"utf16", std::string("\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE4\0", 16)},
  };
  for (const auto& c : cases) {
    std::string f = dir.File("x.ini");
    WriteBytes(f, c.bytes);
    TExtIniFile ini(FromUtf8(f));
    EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"\u00e4") << c.what;
  }
}

// ---------------------------------------------------------------- settings store

TEST_F(SettingsStore, TypedValuesRoundTripAndMissingOnesGiveDefaults) {
  // Outer blanks, a line break, quotes, backslash, equals sign, brackets and semicolon could be
  // lost or misread if the text stood in the INI file unescaped.
  const String text = u"  two\r\nlines \"quoted\" \\ back=slash [x] ; \u00e4  ";
  WriteRegString(u"UserSettings\\", u"Proxy", u"Proxyserver", text);
  // The section and item names carry characters that are part of the INI syntax, so names need the
  // same protection as values.
  WriteRegString(u"", u"Database\\my=db]", u"Odd = name", u"v");
  WriteRegInteger(u"ChildWindows\\LOCEDIT", u"EditOptions", u"EditDimension", -42);
  WriteRegBool(u"UserSettings\\", u"Proxy", u"ProxyUse", true);

  EXPECT_EQ(ReadRegString(u"UserSettings\\", u"Proxy", u"Proxyserver", u"d"), text);
  EXPECT_EQ(ReadRegString(u"", u"Database\\my=db]", u"Odd = name", u"d"), u"v");
  EXPECT_EQ(ReadRegInteger(u"ChildWindows\\LOCEDIT", u"EditOptions", u"EditDimension", 0), -42);
  EXPECT_TRUE(ReadRegBool(u"UserSettings\\", u"Proxy", u"ProxyUse", false));
  // Key paths and names ignore case and doubled or trailing delimiters.
  EXPECT_EQ(ReadRegString(u"usersettings", u"\\PROXY\\", u"PROXYSERVER", u"d"), text);
  EXPECT_EQ(ReadRegInteger(u"UserSettings\\", u"Proxy", u"ProxyPort", 80), 80);
  EXPECT_EQ(ReadRegString(u"UserSettings\\", u"Other", u"Proxyserver", u"def"), u"def");
  // A number read as text and a number text read as number.
  EXPECT_EQ(ReadRegString(u"ChildWindows\\LOCEDIT", u"EditOptions", u"EditDimension", u""), u"-42");
  WriteRegString(u"", u"S", u"N", u"17");
  EXPECT_EQ(ReadRegInteger(u"", u"S", u"N", 0), 17);
  WriteRegString(u"", u"S", u"N", u"x17");
  // The text x17 does not count as a number in part: the default 5 comes back.
  EXPECT_EQ(ReadRegInteger(u"", u"S", u"N", 5), 5);
}

TEST_F(SettingsStore, FlagsReadOnlyZeroAndOne) {
  struct Case {
    int stored;
    bool def, expected;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {2, false, false}, {-5, true, true}, {-5, false, false}};
  // A stored 2 with default false must read as false. A plain conversion from int to bool would
  // give true, so these rows guard against that shortcut.
  for (const auto& c : cases) {
    WriteRegInteger(u"", u"Flags", u"F", c.stored);
    EXPECT_EQ(ReadRegBool(u"", u"Flags", u"F", c.def), c.expected) << c.stored;
  }
  EXPECT_TRUE(ReadRegBool(u"", u"Flags", u"Missing", true));
  EXPECT_FALSE(ReadRegBool(u"", u"Flags", u"Missing", false));
}

TEST_F(SettingsStore, StoreFileIsOwnerOnlyAndSettingsFileHonoursEnvironment) {
  WriteRegString(u"", u"System\\", u"ExecuteMethod", u"x");
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(SettingsFileName(), file_);

  ::unsetenv("STAVIX_SETTINGS_FILE");
  // The value is copied because a later setenv may invalidate the pointer from getenv. Afterwards
  // the pointer only tells whether the variable existed, so that it is removed and not left empty.
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/xdg/home", 1);
  EXPECT_EQ(SettingsFileName(), "/xdg/home/stavix/settings.ini");
  // A name set in code wins over the XDG folder, which is still set at this point.
  SetSettingsFileName(file_ + ".other");
  EXPECT_EQ(SettingsFileName(), file_ + ".other");
  SetSettingsFileName("");
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("STAVIX_SETTINGS_FILE", file_.c_str(), 1);
}

TEST_F(SettingsStore, StringListsKeepTheirCountAndEndAtAMissingItem) {
  std::vector<String> list;
  WriteRegStringList(u"ChildWindows\\GRFMAIN", u"QVLayoutLists", u"E", {u"a", u"b", u"c"});
  ReadRegStringList(u"ChildWindows\\GRFMAIN", u"QVLayoutLists", u"E", list, 100);
  EXPECT_EQ(list, (std::vector<String>{u"a", u"b", u"c"}));

  // An empty item does not cut a list that carries its count.
  WriteRegStringList(u"L", u"S", u"E", {u"a", u"", u"c"});
  ReadRegStringList(u"L", u"S", u"E", list, 100);
  EXPECT_EQ(list, (std::vector<String>{u"a", u"", u"c"}));

  // A deleted item ends the list.
  {
    // The file is edited directly, past the store. In it the key path and the section form one
    // section name joined by a backslash, and the items are numbered from 0.
    TExtMemIniFile ini(FromUtf8(file_));
    ini.DeleteKey(u"ChildWindows\\GRFMAIN\\QVLayoutLists", u"E1");
    WriteFileAtomic(file_, ToUtf8(ini.GetText()), true);
  }
  ReadRegStringList(u"ChildWindows\\GRFMAIN", u"QVLayoutLists", u"E", list, 100);
  // E2 still holds c, but reading stops at the gap left by E1.
  EXPECT_EQ(list, (std::vector<String>{u"a"}));

  // A store without counts ends its lists at the first empty item.
  WriteBytes(file_, "[ChildWindows\\SLQEDIT\\SearchPath]\nP0=str:\"x\"\nP1=str:\"\"\nP2=str:\"z\"\n");
  ReadRegStringList(u"ChildWindows\\SLQEDIT", u"SearchPath", u"P", list, 100);
  EXPECT_EQ(list, (std::vector<String>{u"x"}));

  std::vector<String> many;
  for (int i = 0; i < 150; ++i) many.push_back(u"item" + IntToStr(i));
  WriteRegStringList(u"", u"Many", u"E", many);
  // The limit cuts only what is read: 100 of the 150 items arrive. The file keeps the rest, as the
  // call with 255 shows.
  ReadRegStringList(u"", u"Many", u"E", list, 100);
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list[99], u"item99");
  ReadRegStringList(u"", u"Many", u"E", list, 255);
  EXPECT_EQ(list.size(), 150u);
}

TEST_F(SettingsStore, ClearedAndRewrittenSectionsLoseOldItemsAndSubSections) {
  std::vector<String> list{u"keep?"};
  EXPECT_FALSE(RegSectionExists(u"X", u"List"));
  WriteRegStringList(u"X", u"List", u"E", {u"1", u"2", u"3"});
  WriteRegString(u"X", u"List\\Sub", u"V", u"sub");
  EXPECT_TRUE(RegSectionExists(u"x", u"list"));
  // A key path counts as existing when only sections below it hold values.
  EXPECT_TRUE(RegSectionExists(u"X", u""));

  // Writing a shorter list clears the section first, so the old second and third items and the
  // subsection List\\Sub disappear.
  WriteRegStringList(u"X", u"List", u"E", {u"only"});
  ReadRegStringList(u"X", u"List", u"E", list, 100);
  EXPECT_EQ(list, (std::vector<String>{u"only"}));
  EXPECT_FALSE(RegSectionExists(u"X", u"List\\Sub"));

  ClearRegSection(u"X", u"List");
  // A cleared section still exists, but it is empty. Existence therefore does not tell whether it
  // holds any items.
  EXPECT_TRUE(RegSectionExists(u"X", u"List"));
  ReadRegStringList(u"X", u"List", u"E", list, 100);
  EXPECT_TRUE(list.empty());
}

TEST_F(SettingsStore, DIN4022LimitsGiveTheDefaults) {
  EXPECT_EQ(GetDIN4022FontSize(), 8);
  EXPECT_EQ(GetDIN4022DepthDecimals(), 2);
  struct Case {
    int stored, expected;
  } font[] = {{5, 8}, {9, 8}, {6, 6}, {7, 7}, {8, 8}}, decimals[] = {{-1, 2}, {6, 2}, {0, 0}, {5, 5}};
  for (const auto& c : font) {
    WriteRegInteger(u"", u"DIN4022", u"FontSize", c.stored);
    EXPECT_EQ(GetDIN4022FontSize(), c.expected) << c.stored;
  }
  for (const auto& c : decimals) {
    WriteRegInteger(u"", u"DIN4022", u"DepthDecimals", c.stored);
    EXPECT_EQ(GetDIN4022DepthDecimals(), c.expected) << c.stored;
  }
}

// The languages a user chose in the settings store, section "System".
TEST_F(SettingsStore, UserLanguagesFromTheSettingsStore) {
  EnsureMessageTablesLoaded();
  // The language choices are process-wide and are put back at the end, or later tests would run in
  // another language.
  const TResourceLanguage user = UserLanguage(), input = DataInputLanguage();
  const int preview = DataPreviewLanguage();
  const char* lang = std::getenv("LANG");
  const std::string oldLang = lang ? lang : "";
  const char* oldAll = std::getenv("LC_ALL");
  const char* oldMessages = std::getenv("LC_MESSAGES");
  // LC_ALL and LC_MESSAGES take precedence over LANG in the locale lookup, so they are saved and
  // unset to let the French LANG decide.
  const std::string keepAll = oldAll ? oldAll : "", keepMessages = oldMessages ? oldMessages : "";
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "fr_FR.UTF-8", 1);

  // Nothing stored: the locale's language and 0 for the other two.
  SetDataInputLanguage(TResourceLanguage::sstr_german);
  // The input and preview languages start with other values, so the checks prove that missing
  // entries reset them and do not just leave them alone.
  SetDataPreviewLanguage(4);
  SetUserLanguageFromRegistry();
  EXPECT_EQ(UserLanguage(), TResourceLanguage::sstr_france);
  EXPECT_EQ(DataInputLanguage(), TResourceLanguage::sstr_automatic);
  EXPECT_EQ(DataPreviewLanguage(), 0);

  // The fallbacks differ: user id 19 ends in English, while the input ids 12 and -1 end in
  // automatic. The preview id is taken over as stored.
  struct Case {
    int userLId, inputLId, previewLId;
    TResourceLanguage user, input;
  } cases[] = {
      {7, 2, 3, TResourceLanguage::sstr_german, TResourceLanguage::sstr_english},
      {31, 11, 5, TResourceLanguage::sstr_turkish, TResourceLanguage::sstr_swedish},
      {19, 12, 0, TResourceLanguage::sstr_english, TResourceLanguage::sstr_automatic},  // Dutch: English
      {10, -1, 7, TResourceLanguage::sstr_spanish, TResourceLanguage::sstr_automatic},
  };
  for (const Case& c : cases) {
    WriteRegInteger(u"", u"System\\", u"UserLId", c.userLId);
    WriteRegInteger(u"", u"System\\", u"UserDataInputLId", c.inputLId);
    WriteRegInteger(u"", u"System\\", u"UserDataPreviewLId", c.previewLId);
    SetUserLanguageFromRegistry();
    EXPECT_EQ(UserLanguage(), c.user) << c.userLId;
    EXPECT_EQ(DataInputLanguage(), c.input) << c.inputLId;
    EXPECT_EQ(DataPreviewLanguage(), c.previewLId);
  }

  if (lang) ::setenv("LANG", oldLang.c_str(), 1); else ::unsetenv("LANG");
  // A variable that was not set before needs no action here, as it is already unset.
  if (oldAll) ::setenv("LC_ALL", keepAll.c_str(), 1);
  if (oldMessages) ::setenv("LC_MESSAGES", keepMessages.c_str(), 1);
  SetUserLanguageValue(user);
  SetDataInputLanguage(input);
  SetDataPreviewLanguage(preview);
}

TEST_F(SettingsStore, BinaryValuesAndObjectsRoundTrip) {
  // The bytes include zero, 0xFF and both line end characters, which a text conversion on the way
  // to the INI file could damage.
  TMemoryStream s(Bytes{0, 1, 0xFF, 0x7F, 10, 13});
  WriteRegBinary(u"", u"ChildWindows\\EGIS", u"Blob", s);
  // The stream starts with two old bytes, so a read that appended instead of replacing would show.
  TMemoryStream back(Bytes{9, 9});
  EXPECT_EQ(ReadRegBinary(u"", u"ChildWindows\\EGIS", u"Blob", back), 6);
  EXPECT_EQ(back.Data(), s.Data());
  TMemoryStream untouched(Bytes{9, 9});
  // A missing value returns 0 and leaves the stream as it was, so callers can preset a default.
  EXPECT_EQ(ReadRegBinary(u"", u"ChildWindows\\EGIS", u"Missing", untouched), 0);
  EXPECT_EQ(untouched.Data(), (Bytes{9, 9}));

  EnsureMessageTablesLoaded();
  auto obj = TS_Stavix::CreateRoot<TSClass_StringResourceEntry>();
  obj->SetPVWord32(1, 4711);
  obj->SetPVString(3, u"English text");
  obj->SaveStavixClassToStreamRegistry(u"UserSettings\\", u"Objects", u"Entry");

  auto loaded = TS_Stavix::CreateRoot<TSClass_StringResourceEntry>();
  ASSERT_TRUE(loaded->LoadStavixClassFromStreamRegistry(u"UserSettings\\", u"Objects", u"Entry"));
  EXPECT_EQ(loaded->GetPVWord32(1), 4711u);
  EXPECT_EQ(loaded->GetPVString(3), u"English text");

  // A failed load must not reset the object: the value 5 set beforehand has to survive.
  auto other = TS_Stavix::CreateRoot<TSClass_StringResourceEntry>();
  other->SetPVWord32(1, 5);
  EXPECT_FALSE(other->LoadStavixClassFromStreamRegistry(u"UserSettings\\", u"Objects", u"Missing"));
  EXPECT_EQ(other->GetPVWord32(1), 5u);
}

TEST_F(SettingsStore, ConcurrentWritersLoseNoValue) {
  std::vector<std::thread> threads;
  // Four threads write 15 values each into sections of their own, so no value is overwritten on
  // purpose. One of the 60 can only go missing if a writer saves the file from a view that lacks
  // another's change.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 15; ++i) WriteRegInteger(u"", u"T" + IntToStr(t), u"V" + IntToStr(i), t * 100 + i);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadRegInteger(u"", u"T" + IntToStr(t), u"V" + IntToStr(i), -1), t * 100 + i);
}

TEST_F(SettingsStore, UnwritableStoreRaises) {
  ::setenv("STAVIX_SETTINGS_FILE", "/proc/stavix-no/settings.ini", 1);
  // New folders cannot be created under /proc, even by root. Writing reports this with an
  // exception, while reading treats the store as empty and returns the default.
  EXPECT_THROW(WriteRegString(u"", u"S", u"I", u"v"), ERegistryException);
  EXPECT_EQ(ReadRegString(u"", u"S", u"I", u"def"), u"def");
}

// ------------------------------------------------------ the kept parse

namespace {

// Reads keep their parse of the settings file (at once: no wait for the file
// to age); each case changes the file one way and the next read must see it.
class KeptSettings : public SettingsStore {
 protected:
  void SetUp() override {
    SettingsStore::SetUp();
    // Zero lets even a file changed a moment ago be kept, so the tests reach the kept parse
    // without waiting two seconds.
    SetSettingsKeepRecentChangeNs(0);
  }
  void TearDown() override {
    // The keep time is shared by the process; without this the tests that follow would run with a
    // limit of zero.
    SetSettingsKeepRecentChangeNs(2'000'000'000);
    SettingsStore::TearDown();
  }
  // The file system stamps files with a coarse clock: a change right after a
  // read could keep the stamp the read saw, which is why files younger than
  // two seconds are not kept outside this fixture.
  static void NextClockStep() { std::this_thread::sleep_for(std::chrono::milliseconds(25)); }
  // The default -1 marks a missing file or value, as the tests store only values from 0 up.
  int32_t Units() { return ReadRegInteger(u"Projects", u"P1", u"ObjectUnits", -1); }
};

// Values of one digit give files of equal length, so a change cannot be noticed by size alone.
std::string UnitsFile(int value) { return "[Projects\\P1]\nObjectUnits=int:" + std::to_string(value) + "\n"; }

}  // namespace

TEST_F(KeptSettings, EveryChangeOfTheFileIsSeenByTheNextRead) {
  fs::create_directories(fs::path(file_).parent_path());
  WriteBytes(file_, UnitsFile(1));
  ASSERT_EQ(Units(), 1);
  ASSERT_EQ(Units(), 1);  // from the kept parse
  const std::string other = file_ + ".other";
  struct Case {
    const char* Change;
    std::function<void()> Apply;
    int32_t Expected;
  };
  // The order matters, since each case starts from the file the one before it left. The last one
  // expects 5 because that was written before the switch to the other file.
  const Case cases[] = {
      {"rewritten in place, same size",
       [&] {
         // Opening for both reading and writing does not truncate, so the same file keeps its size
         // and only its content and time stamps change.
         std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
         f << UnitsFile(2);
       },
       2},
      {"written through the store (renamed into place)",
       [&] { WriteRegInteger(u"Projects", u"P1", u"ObjectUnits", 3); }, 3},
      {"replaced by a file of the same size", [&] {
         // The new file is written beside the old one and renamed over it, so the path leads to a
         // different file of the same size.
         WriteBytes(file_ + ".new", UnitsFile(4));
         fs::rename(file_ + ".new", file_);
       },
       4},
      {"removed", [&] { fs::remove(file_); }, -1},
      {"written again", [&] { WriteBytes(file_, UnitsFile(5)); }, 5},
      {"another file named by the environment", [&] {
         WriteBytes(other, UnitsFile(6));
         ::setenv("STAVIX_SETTINGS_FILE", other.c_str(), 1);
       },
       6},
      {"the first file named again", [&] { ::setenv("STAVIX_SETTINGS_FILE", file_.c_str(), 1); }, 5},
  };
  for (const Case& c : cases) {
    // The wait comes before the change, so that the new time stamp differs from the one seen by
    // the last read.
    NextClockStep();
    c.Apply();
    EXPECT_EQ(Units(), c.Expected) << c.Change;
    // The first read has to notice the change; the second checks that the parse kept from it gives
    // the same value.
    EXPECT_EQ(Units(), c.Expected) << c.Change << " (kept)";
    EXPECT_EQ(ReadRegString(u"Projects", u"P1", u"ObjectUnits", u"none"), c.Expected < 0 ? String(u"none") : IntToStr(c.Expected))
        << c.Change;
  }
}

// Readers on several threads while the file is written: each reader sees
// the values in the order they were written, never an older one after a
// newer one, and the last read after the writes sees the last value.
TEST_F(KeptSettings, ReadersOnSeveralThreadsSeeTheWritesInOrder) {
  // A value must exist before the readers start. Otherwise they could read the default -1, which
  // is below their start value 0 and would count as out of order.
  WriteRegInteger(u"Projects", u"P1", u"ObjectUnits", 0);
  std::atomic<bool> done{false};
  std::atomic<int> outOfOrder{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      int32_t last = 0;
      while (!done.load()) {
        const int32_t v = Units();
        // Equal values are fine, since a reader may be faster than the writer. A smaller one means
        // that an older parse came back after a newer one.
        if (v < last || v > 40) ++outOfOrder;
        last = v;
      }
    });
  for (int32_t v = 1; v <= 40; ++v) WriteRegInteger(u"Projects", u"P1", u"ObjectUnits", v);
  // Set only after the last write, so the readers run during all 40 writes. The join then makes
  // their count final before it is checked.
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(outOfOrder.load(), 0);
  EXPECT_EQ(Units(), 40);
}
