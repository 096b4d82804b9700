// Sign libraries: the text form, the ".SGN" file and the sign registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_TranslationTypes.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A small library: a tile sign, a scattered symbol and the empty sign.
const std::vector<String> kSmallText = {
    u"; sands and gravels",
    u"[Sand#7]\t[TYP3A]\t[$00FFFF]\t[100,100]\t[0]",
    u"Line=0,0,100,100",
    u"FullCircle=50,50,10",
    u"",
    u"[Gravel#8][TYP1A][$00FFFF][][$FF]",
    u"Circle=0,0,5",
    u"[Empty#3]\t[TYPNULL]\t[$FFFFFF]",
};

// Gives each test a temporary folder of its own, with a "syslib" subfolder that stands in for the
// system library folder. The text tests work on libraries in memory through FromText; the registry
// tests first put files there with WriteLibrary or WriteBytes and then build a registry on
// Folder().
class SignLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddSignLibClasses();
    // Process id and test name together keep test processes that run at the same time out of each
    // other's folders, so TearDown can remove the whole tree.
    dir_ = fs::temp_directory_path() / ("stavix-sgn-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "syslib");
    SetSettingsFileName((dir_ / "settings.ini").string());
  }
  void TearDown() override {
    // The settings name is reset before the folder goes, so it doesn't keep pointing at a removed
    // file.
    SetSettingsFileName(std::string());
    fs::remove_all(dir_);
  }
  String Folder() const { return FromUtf8((dir_ / "syslib").string() + "/"); }

  // Drops the line counter, so it suits texts that should load or whose error is judged by its
  // message alone. Tests that check the failing line call CreateFromASCII themselves. An import
  // error passes through as EStavixError.
  static StavixPtr<TSClass_SignLib> FromText(const std::vector<String>& lines, int32_t off = 0) {
    auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    lib->CreateFromASCII(lines, off, line);
    return lib;
  }
  // Writes a library made from the text as a file of the system library folder.
  void WriteLibrary(const std::string& fileName, const std::vector<String>& lines) const {
    auto lib = FromText(lines);
    // The descriptor is the file name without its ending, so "nen.sgn" holds "nen". It has to be
    // set before saving because it is stored in the file.
    lib->SetDescriptor(FromUtf8(fs::path(fileName).stem().string()));
    lib->SaveStavixClassToFile((dir_ / "syslib" / fileName).string());
  }
  // Writes the bytes exactly as given, without a library behind them, for files that must fail to
  // load or be left out of the list. Inserting a std::string writes its full length, so zero bytes
  // inside it are kept.
  void WriteBytes(const std::string& fileName, const std::string& bytes) const {
    std::ofstream f(dir_ / "syslib" / fileName, std::ios::binary);
    f << bytes;
  }
  static Bytes Saved(TSClass_SignLib& lib) {
    TStavixStream s;
    lib.SaveStavixClassToStream(s);
    return s.Data();
  }

  fs::path dir_;
};

// ----------------------------------------------------------------------------- text form

TEST_F(SignLibTest, TextFormBuildsSignsAndTables) {
  auto lib = FromText(kSmallText);
  EXPECT_EQ(lib->DisplayName(), u"STAVIX-SGNTAB");
  ASSERT_EQ(lib->SignCount(), 3);
  const TSClass_BasicSign* sand = lib->Sign(0);
  EXPECT_EQ(sand->SignName(), u"Sand");
  EXPECT_EQ(sand->SignNumber(), 7);
  // The type words of the text and the enumerators don't match by name: TYP3A is read as Sgn1A,
  // while TYP1A is read as Sgn12a.
  EXPECT_EQ(sand->SignType(), Sgn1A);
  EXPECT_EQ(sand->BKColor(), 0x00FFFF);
  // The second argument picks the list: false gives the outline commands, here the Line, and true
  // the filled ones, here the FullCircle.
  EXPECT_EQ(sand->GetCommands(0, false)->Count(), 1);
  EXPECT_EQ(sand->GetCommands(0, true)->Count(), 1);
  EXPECT_EQ(sand->DrawExt()->Rect().Right, 100);
  EXPECT_EQ(sand->DrawExt()->Rect().Bottom, 100);
  // No size field: 100 by 100; the sign colour from the fifth field.
  const TSClass_BasicSign* gravel = lib->Sign(1);
  EXPECT_EQ(gravel->SignHWide(), 100);
  EXPECT_EQ(gravel->SignVWide(), 100);
  EXPECT_EQ(gravel->SYColor(), 0xFF);
  // The extent of a scattered symbol comes from its commands and not from the 100 by 100 size:
  // Circle=0,0,5 spans -5 to 5 both ways.
  const TRect ext = gravel->DrawExt()->Rect();
  EXPECT_EQ(ext.Left, -5);
  EXPECT_EQ(ext.Top, -5);
  EXPECT_EQ(ext.Right, 5);
  EXPECT_EQ(ext.Bottom, 5);

  EXPECT_EQ(lib->GetSignIndexByNumber(8), 1);
  EXPECT_EQ(lib->GetSignByNumber(3), lib->Sign(2));
  EXPECT_EQ(lib->GetSignByNumber(99), nullptr);
  // An unknown number gives index 0, which is also the index of a real first sign. Only
  // GetSignByNumber, with its nullptr, tells a miss from a hit; the search by name answers -1.
  EXPECT_EQ(lib->GetSignIndexByNumber(99), 0);
  EXPECT_EQ(lib->GetSignIndexByName(u"gravel"), 1);
  EXPECT_EQ(lib->GetSignIndexByName(u"Clay"), -1);
  EXPECT_EQ(lib->GetSignNumberByIndex(3), -1);
  EXPECT_EQ(lib->GetSignNameByIndex(-1), u"");
  // Colors has one entry per sign, named after it. UniqueColors merges equal colours under the
  // first sign's name: Sand and Gravel share 00FFFF, so two entries remain, Sand and the white of
  // the empty sign.
  ASSERT_EQ(lib->Colors().Count(), 3);
  EXPECT_EQ(lib->Colors().GetColorName(1), u"Gravel");
  ASSERT_EQ(lib->UniqueColors().Count(), 2);
  EXPECT_EQ(lib->UniqueColors().GetColorName(0), u"Sand");
  EXPECT_EQ(lib->UniqueColors().GetColor(1), 0xFFFFFFu);

  // A second import replaces the signs; a failing one keeps the signs read
  // before the error, with tables that match them.
  int32_t line = 0;
  lib->CreateFromASCII({u"[Clay#2]\t[TYPNULL]"}, 0, line);
  EXPECT_EQ(lib->SignCount(), 1);
  EXPECT_EQ(lib->Colors().Count(), 1);
  // Silt is already in the library when its command fails on the value 99, so two signs stay: Clay
  // at index 0 and Silt at index 1. The tables must be rebuilt on the error path too, or the
  // search for number 4 would not find index 1.
  EXPECT_THROW(lib->CreateFromASCII({u"[Clay#2]\t[TYPNULL]", u"[Silt#4]\t[TYP1A]", u"Line=0,0,99,0"}, 0, line),
               EStavixError);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(lib->SignCount(), 2);
  EXPECT_EQ(lib->Colors().Count(), 2);
  EXPECT_EQ(lib->GetSignIndexByNumber(4), 1);
}

TEST_F(SignLibTest, TextFormNumbersAndOffset) {
  // The offset is added to the numbers of drawn signs, 5 + 1000 = 1005, but the empty sign keeps
  // its 5. Without a "#" the running count stands in for the number and takes the offset as well,
  // 1 + 1000 = 1001. Blanks around the name are dropped and the type word may be in lower case.
  struct Case {
    const char16_t* Header;
    int32_t Off;
    uint16_t Number;
    const char16_t* Name;
  } cases[] = {
      {u"[Sand#5]\t[TYP1A]", 1000, 1005, u"Sand"},
      {u"[Sand#5]\t[TYPNULL]", 1000, 5, u"Sand"},
      {u"[Sand]\t[TYP1A]", 1000, 1001, u"Sand"},     // running count
      {u"[#12]\t[TYP1A]", 0, 12, u"1"},               // empty name: the running count
      {u"[ Silt # x ]\t[typ1a]", 0, 0, u"Silt"},      // not a number: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Header));
    std::vector<String> text = {c.Header};
    // A drawn sign without a command is an error when it closes, and the empty sign accepts no
    // command, so the body depends on the type.
    if (!String(c.Header).ends_with(u"[TYPNULL]")) text.push_back(u"Circle=0,0,3");
    auto lib = FromText(text, c.Off);
    ASSERT_EQ(lib->SignCount(), 1);
    EXPECT_EQ(lib->Sign(0)->SignNumber(), c.Number);
    EXPECT_EQ(lib->Sign(0)->SignName(), c.Name);
  }
}

TEST_F(SignLibTest, TextFormAcceptsVariantsAndValuesByType) {
  // The bodies sit at or near the limits of their type: 11 either way for TYP1C, 25 for TYP2, and
  // the sign's own 200 by 50 for TYP4A. Variants may skip a number, as Symbol3 after Symbol1 does,
  // and their keyword ignores case.
  struct Case {
    const char16_t* Type;
    std::vector<String> Body;
  } cases[] = {
      {u"TYP1C", {u"Symbol1:", u"Circle=0,0,3", u"Symbol3:", u"Line=-11,0,11,0"}},
      {u"TYP1B", {u"Circle=0,0,3", u"symbol2:", u"FullPolyLine=0,0,5,5,5,0,7"}},
      {u"TYP2", {u"Line=12,0,25,-25"}},
      {u"TYP4A", {u"Rectangle=0,0,150,40"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Type));
    std::vector<String> text = {u"[S#1]\t[" + String(c.Type) + u"]\t[FFFFFF]\t[200,50]"};
    if (String(c.Type) != u"TYP4A") text[0] = u"[S#1]\t[" + String(c.Type) + u"]";
    text.insert(text.end(), c.Body.begin(), c.Body.end());
    EXPECT_NO_THROW(FromText(text));
  }
  // The odd last value of a polyline is ignored; variant 2 got the polyline.
  auto lib = FromText({u"[S#1]\t[TYP1B]", u"Circle=0,0,3", u"Symbol2:", u"FullPolyLine=0,0,5,5,5,0,7"});
  ASSERT_EQ(lib->Sign(0)->GetCommands(1, true)->Count(), 1);
  // Seven values make three points, (0,0), (5,5) and (5,0); the 7 has no partner.
  EXPECT_EQ(lib->Sign(0)->GetCommands(1, true)->Command(0)->PointCount(), 3);
}

TEST_F(SignLibTest, TextFormErrorsNameTheLine) {
  struct Case {
    const char* What;
    std::vector<String> Text;
    uint16_t Message;
    int32_t Line;
    int SignsKept;
  } cases[] = {
      {"width below 10", {u"[S#1]\t[TYP1A]\t[0]\t[5,100]"}, 1619, 1, 1},
      {"height above 500", {u"[S#1]\t[TYP1A]\t[0]\t[100,501]"}, 1619, 1, 1},
      {"unknown type", {u"[S#1]\t[TYP9]", u"Circle=0,0,3"}, 1619, 1, 1},
      {"no type", {u"[S#1]"}, 1619, 1, 1},
      {"second variant of TYP1A", {u"[S#1]\t[TYP1A]", u"Circle=0,0,3", u"Symbol2:"}, 1619, 3, 1},
      {"command in the empty sign", {u"[S#1]\t[TYPNULL]", u"Line=0,0,1,1"}, 1619, 2, 1},
      {"command before any sign", {u"Line=0,0,1,1"}, 1619, 1, 0},
      {"value 12 in TYP1A", {u"[S#1]\t[TYP1A]", u"Line=12,0,0,0"}, 1618, 2, 1},
      {"value 26 in TYP2", {u"[S#1]\t[TYP2]", u"Line=0,0,0,-26"}, 1618, 2, 1},
      {"negative value in a tile", {u"[S#1]\t[TYP3A]", u"Line=-1,0,50,50"}, 1618, 2, 1},
      {"unchecked fifth value still counts", {u"[S#1]\t[TYP1A]", u";", u"PolyLine=0,0,1,1,30"}, 1618, 3, 1},
      {"too few values", {u"[S#1]\t[TYP1A]", u"Line=0,0,1"}, 1620, 2, 1},
      {"too few arc values", {u"[S#1]\t[TYP1A]", u"Arc=0,0,1,1,2,2,3"}, 1620, 2, 1},
      {"unknown command", {u"[S#1]\t[TYP1A]", u"Square=0,0,1,1"}, 1621, 2, 1},
      {"command word as it stands", {u"[S#1]\t[TYP1A]", u"Line =0,0,1,1"}, 1621, 2, 1},
      {"circle leaves the tile", {u"[S#1]\t[TYP3A]", u"Circle=95,50,10"}, 1621, 2, 1},
      {"sign without commands", {u"[A#1]\t[TYP1A]", u"Circle=0,0,1", u"[B#2]\t[TYP1A]", u"", u"[C#3]\t[TYP1A]"},
       1618, 3, 2},
      {"tile extent outside at closing", {u"[S#1]\t[TYP3A]\t[0]\t[60,20]", u"Line=0,0,0,50"}, 1618, 1, 1},
      {"repeated number after the whole text",
       {u"[A#4]\t[TYP1A]", u"Circle=0,0,1", u"[B#4]\t[TYP1A]", u"Circle=0,0,1", u"; end"}, 1616, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
    // Starts at a value no case expects, so a match proves that the import sets the counter
    // itself.
    int32_t line = -1;
    try {
      lib->CreateFromASCII(c.Text, 0, line);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.Message);
      EXPECT_EQ(line, c.Line);
      // Repeated numbers are looked for after the whole text is read, so the line is the last one
      // and the message names the number instead.
      if (c.Message != 1616) {
        EXPECT_NE(e.Message().find(u"in line " + IntToStr(c.Line)), String::npos) << ToUtf8(e.Message());
      }
    }
    EXPECT_EQ(lib->SignCount(), c.SignsKept);
  }
  // The repeated number is named.
  try {
    FromText({u"[A#4]\t[TYP1A]", u"Circle=0,0,1", u"[B#4]\t[TYP1A]", u"Circle=0,0,1"});
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), u"Double fill number: 4");
  }
}

// ----------------------------------------------------------------------------- the file

TEST_F(SignLibTest, FileKeepsSignsBehindItsHeader) {
  auto lib = FromText(kSmallText);
  lib->SetDescriptor(u"STAVDEF");
  const Bytes data = Saved(*lib);
  // The header takes 21 bytes; stopping here keeps the indexing below inside the data.
  ASSERT_GT(data.size(), 21u);
  // Layout of the header: a 16-bit number, low byte first, then the length 15 in the same form,
  // the 15 identity characters at offsets 4 to 18, the major version at 19 and the minor at 20.
  EXPECT_EQ(data[0] | (data[1] << 8), 1607);
  EXPECT_EQ(data[2] | (data[3] << 8), 15);
  EXPECT_EQ(std::string(data.begin() + 4, data.begin() + 19), "Stavix20-SGNLIB");
  EXPECT_EQ(data[19], 2);
  EXPECT_EQ(data[20], 2);

  TStavixStream s;
  s.Data() = data;
  auto back = TS_Stavix::CreateRoot<TSClass_SignLib>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->Descriptor(), u"STAVDEF");
  ASSERT_EQ(back->SignCount(), 3);
  EXPECT_EQ(back->GetSignIndexByNumber(8), 1);  // the run-time tables are rebuilt
  EXPECT_EQ(back->Colors().Count(), 3);
  EXPECT_EQ(back->UniqueColors().Count(), 2);
  // Saving the loaded library again must give the same bytes, which shows a loss in any stored
  // field the checks above don't look at.
  EXPECT_EQ(Saved(*back), data);
}

TEST_F(SignLibTest, FileHeaderIsChecked) {
  auto lib = FromText(kSmallText);
  const Bytes good = Saved(*lib);
  // Each case damages one place in a fresh copy of a good file. Offset 13 is the tenth identity
  // character, the S of SGNLIB; a length of 12 ends inside the identity. Major version 1 with the
  // minor left at 2 is reported as version 1.2.
  struct Case {
    const char* What;
    size_t Offset;  // byte changed, or the length kept when Truncate
    uint8_t Value;
    bool Truncate;
    uint16_t Message;
  } cases[] = {
      {"newer minor version", 20, 3, false, 1627}, {"newer major version", 19, 3, false, 1627},
      {"foreign identity", 13, 'X', false, 1633},  {"shorter than the header", 12, 0, true, 1633},
      {"previous generation", 19, 1, false, 1631},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TStavixStream s;
    s.Data() = good;
    if (c.Truncate) {
      s.Data().resize(c.Offset);
    } else {
      s.Data()[c.Offset] = c.Value;
    }
    auto back = TS_Stavix::CreateRoot<TSClass_SignLib>();
    try {
      back->LoadStavixClassFromStream(s);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.Message);
      if (c.Message == 1627) {
        EXPECT_NE(e.Message().find(u"higher than 2.2"), String::npos);
      }
      if (c.Message == 1631) {
        EXPECT_NE(GetErrorText(e, false).find(u"version 1.2"), String::npos);
      }
    }
  }
}

// ----------------------------------------------------------------------------- the registry

TEST_F(SignLibTest, RegistryHoldsTheBuiltInLibrary) {
  // No file has been written, so what the registry holds here it made itself.
  TSGN_SgnReg reg(Folder());
  EXPECT_EQ(reg.LoadedDescriptors(), std::vector<String>{u"$TSISYTB"});
  EXPECT_EQ(reg.GetSignCount(u"$tsisytb"), 1);
  EXPECT_EQ(reg.GetSignName(u"$TSISYTB", 0), GetMessage(1617));
  EXPECT_EQ(reg.GetSignType(u"$TSISYTB", 0), SgnNull);
  EXPECT_EQ(reg.GetColorByIndex(u"$TSISYTB", 0), 0xFFFFFFu);
  // A library that is not loaded answers empty, never raising.
  EXPECT_EQ(reg.GetSignCount(u"NEN"), 0);
  EXPECT_EQ(reg.GetSignName(u"NEN", 0), u"");
  EXPECT_EQ(reg.GetSignIndexByName(u"NEN", u"Sand"), -1);
  EXPECT_EQ(reg.GetSignIndexByNumber(u"NEN", 7), 0);
  EXPECT_EQ(reg.GetSignByNumber(u"NEN", 7), nullptr);
  EXPECT_EQ(reg.GetSignNumberByIndex(u"NEN", 0), -1);
  EXPECT_EQ(reg.GetSignType(u"NEN", 0), SgnNull);
  // Compares addresses: the fallback is the one standard palette itself and not a copy, which is
  // why the counts below are 16.
  EXPECT_EQ(reg.GetColorTable(u"NEN").get(), &StandardColorPalette());
  EXPECT_EQ(reg.GetColorCount(u"NEN"), 16);
  EXPECT_EQ(reg.GetUniqueColorCount(u"NEN"), 16);
  EXPECT_EQ(reg.GetColorIndexByName(u"NEN", u"white"), 15);
}

TEST_F(SignLibTest, RegistryLoadsStoresAndRefreshes) {
  WriteLibrary("STAVDEF.SGN", kSmallText);
  TSGN_SgnReg reg(Folder());
  // With false as second argument a failed load raises an error; with true it stays quiet.
  // Descriptors are matched without regard to case, here and in the queries.
  reg.LoadSignLib(u"stavdef", false);
  EXPECT_EQ(reg.LoadedDescriptors(), (std::vector<String>{u"$TSISYTB", u"STAVDEF"}));
  reg.LoadSignLib(u"STAVDEF", false);  // loaded once
  EXPECT_EQ(reg.LoadedDescriptors().size(), 2u);
  EXPECT_EQ(reg.FindSignLib(u"StavDef")->Descriptor(), u"STAVDEF");
  EXPECT_EQ(reg.GetSignCount(u"stavdef"), 3);
  EXPECT_EQ(reg.GetSignIndexByName(u"STAVDEF", u"GRAVEL"), 1);
  EXPECT_EQ(reg.GetSignByNumber(u"STAVDEF", 8)->SignName(), u"Gravel");
  EXPECT_EQ(reg.GetSignNumberByIndex(u"STAVDEF", 2), 3);
  // An unknown number gives the first position and so that sign's type.
  EXPECT_EQ(reg.GetSignIndexByNumber(u"STAVDEF", 999), 0);
  EXPECT_EQ(reg.GetSignTypeByNumber(u"STAVDEF", 999), Sgn1A);
  EXPECT_EQ(reg.GetSignTypeByNumber(u"STAVDEF", 8), Sgn12a);
  EXPECT_EQ(reg.GetColorCount(u"STAVDEF"), 3);
  EXPECT_EQ(reg.GetUniqueColorIndexByColor(u"STAVDEF", 0xFFFFFF), 1);
  // Sand and Gravel both have this colour; the search gives the first index.
  EXPECT_EQ(reg.GetColorIndexByColor(u"STAVDEF", 0x00FFFF), 0);

  // A sign handed out survives the unloading of its library.
  auto held = reg.GetSignByNumber(u"STAVDEF", 7);
  const std::string copy = (dir_ / "copy.sgn").string();
  reg.StoreSignLib(u"STAVDEF", FromUtf8(copy));
  reg.UnLoadSignLib(u"stavdef");
  EXPECT_EQ(reg.FindSignLib(u"STAVDEF"), nullptr);
  EXPECT_EQ(held->SignName(), u"Sand");
  // The library is no longer loaded, so storing does nothing: no error and no file.
  reg.StoreSignLib(u"STAVDEF", FromUtf8((dir_ / "none.sgn").string()));
  EXPECT_FALSE(fs::exists(dir_ / "none.sgn"));

  auto stored = TS_Stavix::CreateRoot<TSClass_SignLib>();
  stored->LoadStavixClassFromFile(copy);
  EXPECT_EQ(stored->SignCount(), 3);
  // The registry takes over the library and gives it the descriptor of the call, so the file's
  // STAVDEF becomes NEN. NEN was not loaded before, so a refresh also adds; the next one replaces
  // it.
  reg.RefreshSignLib(u"NEN", std::move(stored));
  EXPECT_EQ(reg.GetSignCount(u"nen"), 3);
  EXPECT_EQ(reg.FindSignLib(u"NEN")->Descriptor(), u"NEN");
  reg.RefreshSignLib(u"NEN", FromText({u"[Clay#1]\t[TYPNULL]"}));
  EXPECT_EQ(reg.GetSignCount(u"NEN"), 1);
  EXPECT_EQ(reg.LoadedDescriptors().size(), 2u);
}

// A drawing asks for its library on every draw: a missing one is looked for
// once, until it is put, unloaded or the registry is made anew.
TEST_F(SignLibTest, RegistryRemembersAFailedLoadUntilTheLibrariesReload) {
  WriteLibrary("STAVDEF.SGN", kSmallText);
  TSGN_SgnReg reg(Folder());
  EXPECT_THROW(reg.LoadSignLib(u"LATER", false), EStavixError);
  WriteLibrary("LATER.SGN", kSmallText);
  // the file is there now, but the failure is remembered with its error
  EXPECT_NO_THROW(reg.LoadSignLib(u"later", true));
  EXPECT_FALSE(reg.FindSignLib(u"LATER"));
  try {
    reg.LoadSignLib(u"LATER", false);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(GetErrorText(e, false).find(GetMessageFmt(1614, {String(u"LATER")})), String::npos);
  }
  // a registry made anew (the libraries reloaded) finds it
  TSGN_SgnReg reloaded(Folder());
  reloaded.LoadSignLib(u"LATER", false);
  EXPECT_TRUE(reloaded.FindSignLib(u"LATER"));
  // unloading forgets the failure
  reg.UnLoadSignLib(u"LATER");
  reg.LoadSignLib(u"LATER", false);
  EXPECT_TRUE(reg.FindSignLib(u"LATER"));
}

TEST_F(SignLibTest, RegistryRefusesWhatItCannotLoad) {
  WriteBytes("BROKEN.SGN", "not a sign library");
  WriteLibrary("STAVDEF.SGN", kSmallText);
  // A library beside the system library folder is never reached.
  {
    auto lib = FromText(kSmallText);
    lib->SaveStavixClassToFile((dir_ / "OUTSIDE.SGN").string());
  }
  const String cases[] = {u"MISSING", u"BROKEN", u"../OUTSIDE", u"..", u"", u"STAVDEF1X", u"A B", u"sub/x"};
  for (const String& descriptor : cases) {
    SCOPED_TRACE(ToUtf8(descriptor));
    // A new registry per case keeps remembered failures and loaded libraries of one case out of
    // the next.
    TSGN_SgnReg reg(Folder());
    try {
      reg.LoadSignLib(descriptor, false);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      const String text = GetErrorText(e, false);
      EXPECT_NE(text.find(GetMessageFmt(1614, {descriptor})), String::npos) << ToUtf8(text);
    }
    EXPECT_NO_THROW(reg.LoadSignLib(descriptor, true));
    EXPECT_EQ(reg.LoadedDescriptors().size(), 1u);
  }
  // A newer file keeps its own error under the registry's.
  {
    auto lib = FromText(kSmallText);
    Bytes data = Saved(*lib);
    // Byte 20 is the minor version, so the file claims to be 2.3.
    data[20] = 3;
    WriteBytes("NEWER.SGN", std::string(data.begin(), data.end()));
    TSGN_SgnReg reg(Folder());
    try {
      reg.LoadSignLib(u"newer", false);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      // The registry adds its own text 1614 but leaves the error number of the cause, so callers
      // can still tell a newer file from a missing one.
      EXPECT_EQ(e.SDError(), 1627);
      EXPECT_NE(GetErrorText(e, false).find(GetMessageFmt(1614, {String(u"newer")})), String::npos);
    }
  }
  // A leading "$" and an underscore are allowed, and the "$" name may be longer than eight
  // characters.
  EXPECT_TRUE(IsValidLibraryDescriptor(u"$Groundwater"));
  EXPECT_TRUE(IsValidLibraryDescriptor(u"DIN_4023"));
}

TEST_F(SignLibTest, SignListAndDefaultLibrary) {
  WriteLibrary("STAVDEF.SGN", kSmallText);
  WriteLibrary("nen.sgn", kSmallText);
  WriteLibrary("ABCDEFGHI.SGN", kSmallText);  // 9 characters: not listed
  WriteBytes("BROKEN.SGN", "broken");
  WriteBytes("NOTES.TXT", "");
  // A setting counts only if the library is listed and also loads. ABCDEFGHI has a good file but
  // is not listed; BROKEN is listed but fails to load; both end at STAVDEF.
  struct Case {
    const char16_t* Setting;
    const char16_t* Default;
    bool NenLoaded;
  } cases[] = {
      {u"NEN", u"nen", true},
      {u"ABCDEFGHI", u"STAVDEF", false},
      {u"BROKEN", u"STAVDEF", false},
      {u"UNKNOWN", u"STAVDEF", false},
      {u"", u"STAVDEF", false},  // no table sets in this test: the standard library
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Setting));
    // Written anew for each case, because InitializeDefaultSignTable stores the library it settled
    // on, as the last check shows.
    WriteRegString(u"ChildWindows\\GRFMAIN", u"UserPalOpt", u"DefaultSignLIB", c.Setting);
    TSGN_SgnReg reg(Folder());
    reg.ReadSignList();
    // The list goes by file name and not by content, so BROKEN is in it. It is sorted without
    // regard to case and keeps the spelling on disk.
    EXPECT_EQ(reg.SGN_List(), (std::vector<String>{u"BROKEN", u"nen", u"STAVDEF"}));
    reg.InitializeDefaultSignTable();
    EXPECT_TRUE(SameText(reg.DefaultSignTable(), c.Default)) << ToUtf8(reg.DefaultSignTable());
    EXPECT_EQ(reg.FindSignLib(u"NEN") != nullptr, c.NenLoaded);
    EXPECT_TRUE(SameText(ReadRegString(u"ChildWindows\\GRFMAIN", u"UserPalOpt", u"DefaultSignLIB", String()),
                         c.Default));
  }
}

TEST_F(SignLibTest, ProcessRegistryLoadsForTableSets) {
  WriteLibrary("STAVDEF.SGN", kSmallText);
  WriteLibrary("NENNORM.SGN", kSmallText);
  CreateSignRegistry(Folder());
  // Frees the process-wide registry also when an ASSERT leaves the test early; otherwise later
  // tests would find it still there.
  struct Free {
    ~Free() { FreeSignRegistry(); }
  } free;
  ASSERT_NE(SignRegistry(), nullptr);
  EXPECT_EQ(SignRegistry()->GetSignCount(u"STAVDEF"), 3);
  EXPECT_EQ(SignRegistry()->DefaultSignTable(), u"STAVDEF");
  ASSERT_TRUE(bool(TableSetLibraryServices().LoadSignLib));
  TableSetLibraryServices().LoadSignLib(u"nennorm");
  EXPECT_EQ(SignRegistry()->GetSignCount(u"NENNORM"), 3);
  EXPECT_THROW(TableSetLibraryServices().LoadSignLib(u"MISSING"), EStavixError);
  // The sign descriptions ask the registry for the default library and for
  // a sign's colour-table entry, loading its library on demand.
  EXPECT_EQ(SignRegistryServices().DefaultSignTable(), u"STAVDEF");
  EXPECT_EQ(SignRegistryServices().SignBackColor(u"NENNORM", 8), 0x00FFFFu);
  EXPECT_EQ(SignRegistryServices().SignBackColor(u"STAVDEF", 3), 0xFFFFFFu);
  // Unlike the loading service above, this one does not raise for a missing library but answers
  // with the first standard colour.
  EXPECT_EQ(SignRegistryServices().SignBackColor(u"MISSING", 3), StandardColorPalette().GetColor(0));
  // The layer signs ask for a sign's type in the library of a table set.
  CreateTranslationTypes();
  // Declared after the registry's guard and so destroyed before it: the table sets go while the
  // registry still exists.
  struct FreeSets {
    ~FreeSets() { FreeTranslationTypes(); }
  } freeSets;
  EXPECT_EQ(LayerSignServices().SignTypeByNumber(2, 8), int(Sgn12a));
  // 70000 does not fit a 16-bit sign number; cut to 16 bits it would turn into 4464. The answer is
  // 0 instead.
  EXPECT_EQ(LayerSignServices().SignTypeByNumber(2, 70000), 0);
}

TEST_F(SignLibTest, ProcessRegistryNeedsTheStandardLibrary) {
  // No STAVDEF.SGN was written. The failed creation must leave no half-made registry behind.
  EXPECT_THROW(CreateSignRegistry(Folder()), EStavixError);
  EXPECT_EQ(SignRegistry(), nullptr);
}

TEST_F(SignLibTest, ParallelRequestsLoadEachLibraryOnce) {
  WriteLibrary("STAVDEF.SGN", kSmallText);
  WriteLibrary("NEN.SGN", kSmallText);
  TSGN_SgnReg reg(Folder());
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&reg, &found, t] {
      for (int i = 0; i < 50; ++i) {
        const String desc = (i + t) % 2 ? u"STAVDEF" : u"nen";
        // An error raised here would leave the thread function and end the whole test program.
        reg.LoadSignLib(desc, false);
        // NEN is unloaded meanwhile by one of the threads; STAVDEF stays.
        if (desc == u"STAVDEF" && reg.GetSignByNumber(desc, 8)) ++found;
        // The result is ignored on purpose: thread 0 may have unloaded NEN in between, so nullptr
        // is as valid as a sign.
        reg.GetSignByNumber(u"NEN", 8);
        // In thread 0 an even i asks for "nen", so each of its five unloads follows its own load
        // of that library.
        if (t == 0 && i % 10 == 0) reg.UnLoadSignLib(u"NEN");
      }
    });
  }
  for (auto& th : threads) th.join();
  // Of the 8 * 50 = 400 rounds half ask for STAVDEF, and each must find sign 8, so 200. A lower
  // count would mean a lookup missed a library that had just been loaded.
  EXPECT_EQ(found.load(), 200);
  const auto loaded = reg.LoadedDescriptors();
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), String(u"STAVDEF")), 1);
  // Zero or one, depending on whether the last unload came after the last load.
  EXPECT_LE(std::count(loaded.begin(), loaded.end(), String(u"NEN")), 1);
}

}  // namespace
}  // namespace stavix
