// Symbol libraries: the text form, the ".SYM" file, the CGM export, the
// symbol registry and the start-up step of the graphic libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicLibraries.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_TranslationTypes.h"
#include "service/TS_StavixService.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A small library: a cross with a dot, a filled square and a nameless,
// numberless third symbol.
const std::vector<String> kSymbolText = {
    u"; point symbols",
    u"[Cross#7]",
    u"Line=0,0,100,100",
    u"Rectangle=10,20,30,40",
    u"FullCircle=50,50,10",
    u"",
    u"[ Box # 12 ] trailing text",
    u"FullRectangle=0,0,100,100",
    u"[]",
    u"Line=100,50,0,50",
};

// Gives each test its own temporary directory, with a "syslib" folder below it standing in for the
// system library folder. Tests write libraries there and open a registry on Folder(). The level
// above is free for the settings path, exports and files that a registry must not find.
class SymbolLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The checks compare raised errors with GetMessage texts and look up class 971 by number, so
    // messages and classes are set up before a test body runs.
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddSymbolLibClasses();
    AddSignLibClasses();
    // The process id keeps test programs running at the same time apart, and the test name keeps
    // the tests of one program apart.
    dir_ = fs::temp_directory_path() / ("stavix-sym-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "syslib");
    SetSettingsFileName((dir_ / "settings.ini").string());
  }
  void TearDown() override {
    // The settings name is changed before the directory goes, so that it no longer points into a
    // removed folder.
    SetSettingsFileName(std::string());
    fs::remove_all(dir_);
  }
  String Folder() const { return FromUtf8((dir_ / "syslib").string() + "/"); }

  // Drops the line counter and lets import errors pass to the caller. Tests that look at the
  // reached line call CreateFromASCII themselves.
  static StavixPtr<TSClass_SymbolLib> FromText(const std::vector<String>& lines) {
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    int32_t line = 0;
    lib->CreateFromASCII(lines, line);
    return lib;
  }
  // Writes a library made from the text as a file of the system library folder.
  void WriteLibrary(const std::string& fileName, const std::vector<String>& lines) const {
    auto lib = FromText(lines);
    // The descriptor is the file name without its extension and keeps its case: "nen.sym" stores
    // "nen".
    lib->SetDescriptor(FromUtf8(fs::path(fileName).stem().string()));
    lib->SaveStavixClassToFile((dir_ / "syslib" / fileName).string());
  }
  // Puts raw bytes in place of a real library, for files that must fail to load or must merely
  // exist. Binary mode keeps the bytes from being translated.
  void WriteBytes(const std::string& fileName, const std::string& bytes) const {
    std::ofstream f(dir_ / "syslib" / fileName, std::ios::binary);
    f << bytes;
  }
  static Bytes Saved(TSClass_SymbolLib& lib) {
    TStavixStream s;
    lib.SaveStavixClassToStream(s);
    return s.Data();
  }

  fs::path dir_;
};

// ----------------------------------------------------------------------------- text form

TEST_F(SymbolLibTest, TextFormBuildsSymbols) {
  // The three headers make three symbols; the line starting with ";" and the empty line add
  // nothing. Symbols keep the order of the text, so the indexes 0 to 2 follow the headers.
  auto lib = FromText(kSymbolText);
  EXPECT_EQ(lib->DisplayName(), u"STAVIX-SYMTAB");
  ASSERT_EQ(lib->SymbolCount(), 3);
  const TSClass_BasicSymbol* cross = lib->Symbol(0);
  EXPECT_EQ(cross->SymbolName(), u"Cross");
  EXPECT_EQ(cross->SymbolNumber(), 7);
  // The commands of one symbol are split over two lists. Line and Rectangle go to the empty list
  // and FullCircle to the fill list, so the rectangle is command 1 of its own list.
  ASSERT_EQ(cross->EmptyDrawCommands()->Count(), 2);
  ASSERT_EQ(cross->FillDrawCommands()->Count(), 1);
  EXPECT_EQ(cross->EmptyDrawCommands()->Command(1)->CommandType(), SymRectangle);
  const TSClass_BasicDrawCommand* circle = cross->FillDrawCommands()->Command(0);
  // Being filled is expressed by the list and not by the type: FullCircle is stored as SymCircle.
  // The single radius 10 fills both X2 and Y2.
  EXPECT_EQ(circle->CommandType(), SymCircle);
  EXPECT_EQ(circle->X2(), 10);
  EXPECT_EQ(circle->Y2(), 10);
  // Name and number inside the first brackets, trimmed.
  EXPECT_EQ(lib->Symbol(1)->SymbolName(), u"Box");
  EXPECT_EQ(lib->Symbol(1)->SymbolNumber(), 12);
  // The third symbol without a number part and name: number 3, name "3";
  // its line was entered right to left and is stored left to right.
  const TSClass_BasicSymbol* third = lib->Symbol(2);
  EXPECT_EQ(third->SymbolNumber(), 3);
  EXPECT_EQ(third->SymbolName(), u"3");
  EXPECT_EQ(third->EmptyDrawCommands()->Command(0)->X1(), 0);
  EXPECT_EQ(third->EmptyDrawCommands()->Command(0)->X2(), 100);

  EXPECT_EQ(lib->GetSymbolIndexByNumber(12), 1);
  EXPECT_EQ(lib->GetSymbolByNumber(3), lib->Symbol(2));
  EXPECT_EQ(lib->GetSymbolByNumber(99), nullptr);
  // An unknown number gives index 0, which is also the index of the first symbol. A caller that
  // must tell the two apart needs GetSymbolByNumber, which gives null. The search by name ignores
  // case and gives -1 when it finds nothing.
  EXPECT_EQ(lib->GetSymbolIndexByNumber(99), 0);
  EXPECT_EQ(lib->GetSymbolIndexByName(u"BOX"), 1);
  EXPECT_EQ(lib->GetSymbolIndexByName(u"Star"), -1);
  // Index 3 is one past the last of three symbols. Indexes out of range are answered with -1 or an
  // empty name and raise nothing.
  EXPECT_EQ(lib->GetSymbolNumberByIndex(3), -1);
  EXPECT_EQ(lib->GetSymbolNameByIndex(-1), u"");

  // Header forms: the number part is optional and may be no number.
  struct Case {
    const char16_t* Header;
    // A header without a number part takes the symbol's position, here 1. A number part that is no
    // number gives 0, as in "[Dot#x]".
    uint16_t Number;
    // A header without a name takes its number as the name, so "[#5]" is called "5". If the
    // closing bracket is absent, or the first one stands before the opening bracket, name and
    // number both count as absent and become 1.
    const char16_t* Name;
  } cases[] = {
      {u"[Star]", 1, u"Star"},     {u"[#5]", 5, u"5"},          {u"[Dot#x]", 0, u"Dot"},
      {u"x[ Ring ]y]", 1, u"Ring"}, {u"[no closing", 1, u"1"},  {u"];[Late]", 1, u"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Header));
    // The circle is needed because a symbol without drawing commands is itself an error.
    auto one = FromText({c.Header, u"Circle=50,50,5"});
    ASSERT_EQ(one->SymbolCount(), 1);
    EXPECT_EQ(one->Symbol(0)->SymbolNumber(), c.Number);
    EXPECT_EQ(one->Symbol(0)->SymbolName(), c.Name);
  }

  // A second import replaces the symbols.
  int32_t line = 0;
  lib->CreateFromASCII({u"[Dot#1]", u"Circle=50,50,5"}, line);
  EXPECT_EQ(lib->SymbolCount(), 1);
  // After a successful import the counter holds the number of lines read, here 2. It was passed in
  // as 0.
  EXPECT_EQ(line, 2);
  EXPECT_EQ(lib->GetSymbolIndexByNumber(12), 0);
  EXPECT_EQ(lib->GetSymbolByNumber(12), nullptr);
}

TEST_F(SymbolLibTest, TextFormChecksTheDesignSquare) {
  // The design square runs from 0 to 100 on both axes, edges included. Circles are checked by
  // their extent: 95 + 10 = 105 is refused, 95 + 5 = 100 passes and 5 - 6 = -1 is refused. The
  // centre is checked too, so 101 fails even with radius 0.
  struct Case {
    const char* What;
    // The range check covers just the values a shape uses: four for a line, eight for a pie or
    // arc, all of them for a polyline. Too few values give 1620. A word that is not known exactly
    // gives 1621, and the blank in "Line " already makes it unknown.
    const char16_t* Command;
    uint16_t Message;  // 0: accepted
  } cases[] = {
      {"circle leaves the square on the right", u"Circle=95,50,10", 1618},
      {"circle touching the right edge", u"Circle=95,50,5", 0},
      {"circle leaves the square at the top", u"FullCircle=50,5,6", 1618},
      {"circle filling the square", u"Circle=50,50,50", 0},
      {"centre outside", u"Circle=101,50,0", 1618},
      {"value 101 in a rectangle", u"Rectangle=0,0,101,50", 1618},
      {"value -1 in a rectangle", u"FullRectangle=-1,0,50,50", 1618},
      {"fifth value of a line is not checked", u"Line=0,0,50,50,200", 0},
      {"every polyline value is checked", u"PolyLine=0,0,50,50,101", 1618},
      {"polyline of two points", u"FullPolyLine=0,0,50,50", 0},
      {"ninth value of a pie is not checked", u"FullPie=0,0,100,100,0,50,100,50,-5", 0},
      {"eighth value of an arc is checked", u"Arc=0,0,100,100,0,50,100,-50", 1618},
      {"too few values of a line", u"Line=0,0,50", 1620},
      {"too few values of a polyline", u"PolyLine=0,0,50", 1620},
      {"too few values of a chord", u"Chord=0,0,100,100,0,50,100", 1620},
      {"too few values of a circle", u"Circle=50,50", 1620},
      {"empty values read as 0", u"Ellipse=,,50,50", 0},
      {"unknown word", u"Square=0,0,10,10", 1621},
      {"word as it stands", u"Line =0,0,10,10", 1621},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    // Starting from -1 shows that the line number seen in the handler was set by the import.
    int32_t line = -1;
    const std::vector<String> text = {u"[Dot#1]", u"Circle=50,50,5", u"[S#2]", u";", c.Command};
    try {
      lib->CreateFromASCII(text, line);
      // Reached when the import accepted the command, which is right for the cases with message 0
      // alone.
      EXPECT_EQ(c.Message, 0) << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.Message);
      EXPECT_EQ(line, 5);
      EXPECT_EQ(e.Message(), GetMessageFmt(c.Message, {String(c.Command), 5}));
      // The symbols read before the error stay.
      EXPECT_EQ(lib->SymbolCount(), 2);
      EXPECT_EQ(lib->GetSymbolIndexByNumber(1), 0);
    }
  }
}

TEST_F(SymbolLibTest, TextFormErrorsAtTheEnd) {
  // These errors show up when a symbol or the whole text ends and not at a single command, so each
  // case states which line is reported and how much of the library remains.
  struct Case {
    const char* What;
    std::vector<String> Text;
    uint16_t Message;
    int32_t Line;
    // The faulty symbol is counted and the one after it is not. In the first case A and B remain
    // and C was never added.
    int SymbolsKept;
  } cases[] = {
      {"symbol without commands before the next",
       {u"[A#1]", u"Circle=50,50,5", u"[B#2]", u"", u"[C#3]", u"Circle=50,50,5"}, 1618, 4, 2},
      {"last symbol without commands", {u"[A#1]", u"Circle=50,50,5", u"; end", u"[B#2]", u"Note: none"}, 1618, 5, 2},
      {"repeated number", {u"[A#4]", u"Circle=50,50,5", u"[B#4]", u"Circle=50,50,5", u"; end"}, 1615, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    int32_t line = -1;
    try {
      lib->CreateFromASCII(c.Text, line);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.Message);
      EXPECT_EQ(line, c.Line);
      // The text for a repeated number names that number; the other errors here name the line.
      if (c.Message == 1615) {
        EXPECT_EQ(e.Message(), u"Double symbol number: 4");
      } else {
        EXPECT_NE(e.Message().find(u"in line " + IntToStr(c.Line)), String::npos) << ToUtf8(e.Message());
      }
    }
    EXPECT_EQ(lib->SymbolCount(), c.SymbolsKept);
  }
  // Commands before the first symbol and lines without "=" are ignored; an
  // empty text gives an empty library.
  EXPECT_EQ(FromText({u"Circle=500,0,0", u"[A#1]", u"comment", u"Circle=50,50,5"})->SymbolCount(), 1);
  EXPECT_EQ(FromText({})->SymbolCount(), 0);
}

// ----------------------------------------------------------------------------- the file

TEST_F(SymbolLibTest, FileKeepsSymbolsBehindItsHeader) {
  EXPECT_EQ(GetStavixClass(971), &TSClass_SymbolLib::StaticClassInfo());
  auto lib = FromText(kSymbolText);
  lib->SetDescriptor(u"STAVDEF");
  const Bytes data = Saved(*lib);
  // The header takes 21 bytes: a 16-bit number, the 16-bit length 15, fifteen characters of
  // identity, then major and minor version, which is 2 + 2 + 15 + 2. Both 16-bit values have the
  // low byte first. The symbols follow behind it.
  ASSERT_GT(data.size(), 21u);
  EXPECT_EQ(data[0] | (data[1] << 8), 1605);
  EXPECT_EQ(data[2] | (data[3] << 8), 15);
  EXPECT_EQ(std::string(data.begin() + 4, data.begin() + 19), "Stavix20-SYMLIB");
  EXPECT_EQ(data[19], 2);
  EXPECT_EQ(data[20], 0);

  TStavixStream s;
  // The bytes are put straight into a fresh stream, so loading starts at the header without a call
  // to SetPosition.
  s.Data() = data;
  auto back = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->Descriptor(), u"STAVDEF");
  EXPECT_EQ(back->DisplayName(), u"STAVIX-SYMTAB");
  ASSERT_EQ(back->SymbolCount(), 3);
  EXPECT_EQ(back->GetSymbolIndexByNumber(12), 1);  // the index is rebuilt
  EXPECT_EQ(back->Symbol(0)->FillDrawCommands()->Count(), 1);
  // Saving the loaded library again must give the same bytes, which also covers the stored values
  // that the checks above do not look at.
  EXPECT_EQ(Saved(*back), data);

  // A copy has its own index.
  auto copy = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
  copy->AssignClass(back.get());
  // Number 3 stands at index 2. An index that lacked the number would answer 0, so the check can
  // tell the two apart.
  EXPECT_EQ(copy->GetSymbolIndexByNumber(3), 2);
}

TEST_F(SymbolLibTest, FileHeaderIsChecked) {
  auto lib = FromText(kSymbolText);
  const Bytes good = Saved(*lib);
  struct Case {
    const char* What;
    size_t Offset;  // byte changed, or the length kept when Truncate
    // Offsets count from the start of the file. Offset 19 is the major and 20 the minor version;
    // offset 14 is character 14 - 4 = 10 of the identity, counted from 0, which turns "SYMLIB"
    // into "SGMLIB".
    uint8_t Value;
    // Cutting at 12 bytes ends the file inside the identity text. It gives the same error as a
    // foreign identity.
    bool Truncate;
    // A higher version is refused with 1627 even if just the minor number is higher. The older
    // major version 1 has its own message, 1631.
    uint16_t Message;
  } cases[] = {
      {"newer minor version", 20, 1, false, 1627}, {"newer major version", 19, 3, false, 1627},
      {"foreign identity", 14, 'G', false, 1633},  {"shorter than the header", 12, 0, true, 1633},
      {"previous generation", 19, 1, false, 1631},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TStavixStream s;
    // Every case starts from the intact bytes, so that a change made for one case does not reach
    // the next.
    s.Data() = good;
    if (c.Truncate) {
      s.Data().resize(c.Offset);
    } else {
      s.Data()[c.Offset] = c.Value;
    }
    auto back = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
    try {
      back->LoadStavixClassFromStream(s);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.Message);
      if (c.Message == 1627) {
        EXPECT_NE(e.Message().find(u"higher than 2.0"), String::npos);
      }
      if (c.Message == 1631) {
        // The version 1.0 in the text comes from the file: the major byte was set to 1 and the
        // minor byte is still 0.
        EXPECT_NE(GetErrorText(e, false).find(u"symbol library has the file version 1.0"), String::npos);
      }
    }
  }
}

// ----------------------------------------------------------------------------- CGM export

TEST_F(SymbolLibTest, CgmExportWritesOneFilePerSymbol) {
  auto lib = FromText(kSymbolText);
  lib->SetDescriptor(u"STAVDEF");
  const fs::path root = dir_ / "cgm" / "symbols";  // missing parents are created
  lib->CreateCGM(FromUtf8(root.string() + "/"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root)) names.push_back(entry.path().filename().string());
  // A directory iterator gives the files in no fixed order, so the names are sorted before the
  // comparison.
  std::sort(names.begin(), names.end());
  // A file name is the descriptor, an underscore and the symbol number padded to five digits. The
  // number is used and not the index, so symbol 7 becomes "00007" although it is the first.
  EXPECT_EQ(names, (std::vector<std::string>{"STAVDEF_00003.cgm", "STAVDEF_00007.cgm", "STAVDEF_00012.cgm"}));

  std::ifstream f(root / "STAVDEF_00007.cgm", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The design square is mapped to -10000..10000 with the y axis turned upwards: x becomes 200x -
  // 10000 and y becomes 10000 - 200y. The rectangle corner 10,20 therefore gives -8000 6000, and
  // radius 10 gives 2000. Empty commands come first, the filled ones after "INTSTYLE SOLID".
  EXPECT_EQ(text,
            "BEGMF;\r\n"
            "BEGPIC \"Cross\";\r\n"
            "vdcext -10000 -10000 10000 10000;\r\n"
            "BEGPICBODY;\r\n"
            "linewidth 2;\r\n"
            "LINE -10000 10000 10000 -10000;\r\n"
            "RECT -8000 6000 -4000 2000;\r\n"
            "INTSTYLE SOLID;\r\n"
            "CIRCLE 0 0 2000;\r\n"
            "ENDPIC;\r\n"
            "ENDMF;\r\n");

  // A folder that cannot be made raises and writes nothing.
  std::ofstream(dir_ / "plainfile") << "x";
  // An ordinary file stands where a parent folder would have to be, so the folder "sub" cannot be
  // created.
  EXPECT_THROW(lib->CreateCGM(FromUtf8((dir_ / "plainfile" / "sub").string() + "/")), EStavixError);
}

// ----------------------------------------------------------------------------- the registry

TEST_F(SymbolLibTest, RegistryHoldsTheBuiltInSets) {
  // The folder is still empty, so the four sets come from the constructor and not from files.
  TSGN_SymReg reg(Folder());
  EXPECT_EQ(reg.LoadedDescriptors(),
            (std::vector<String>{u"$TSISYTB", u"$Consistency", u"$Sampletypes", u"$Groundwater"}));
  struct Case {
    const char16_t* Descriptor;
    int Count;
    // First and Last are the symbol numbers at the lowest and the highest index. $Consistency has
    // 43 symbols but ends at 44, because one number in its range is left out.
    int32_t First, Last;
  } cases[] = {
      {u"$tsisytb", 1, 0, 0},
      {u"$CONSISTENCY", 43, 1, 44},
      {u"$sampletypes", 22, 0, 21},
      {u"$Groundwater", 21, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Descriptor));
    EXPECT_EQ(reg.GetSymbolCount(c.Descriptor), c.Count);
    EXPECT_EQ(reg.GetSymbolNumberByIndex(c.Descriptor, 0), c.First);
    EXPECT_EQ(reg.GetSymbolNumberByIndex(c.Descriptor, c.Count - 1), c.Last);
    // Built-in sets show their own descriptor as display name, while a library made from text
    // shows "STAVIX-SYMTAB".
    EXPECT_EQ(reg.FindSymbolLib(c.Descriptor)->DisplayName(), reg.FindSymbolLib(c.Descriptor)->Descriptor());
    // Numbers and names only.
    const auto symbol = reg.GetSymbolByIndex(c.Descriptor, c.Count - 1);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->FillDrawCommands()->Count() + symbol->EmptyDrawCommands()->Count(), 0);
  }
  EXPECT_EQ(reg.GetSymbolName(u"$TSISYTB", 0), GetMessage(1617));
  // There is no consistency mark 42.
  EXPECT_EQ(reg.GetSymbolByNumber(u"$Consistency", 42), nullptr);
  EXPECT_EQ(reg.GetSymbolIndexByNumber(u"$Consistency", 42), 0);
  // Up to 41 a mark's number is its index plus 1. The gap at 42 moves the later ones down by one
  // more, so 43 stands at index 41. Code must not work out one from the other.
  EXPECT_EQ(reg.GetSymbolIndexByNumber(u"$Consistency", 43), 41);
  EXPECT_EQ(reg.GetSymbolName(u"$Consistency", 41), u"43");
  EXPECT_EQ(reg.GetSymbolIndexByName(u"$Groundwater", u"20"), 20);

  // A library that is not loaded answers empty, never raising.
  EXPECT_EQ(reg.GetSymbolCount(u"NEN"), 0);
  EXPECT_EQ(reg.GetSymbolName(u"NEN", 0), u"");
  EXPECT_EQ(reg.GetSymbolIndexByName(u"NEN", u"Cross"), -1);
  // A library that is not loaded gives -1 here, whereas an unknown number in a loaded library
  // gives 0.
  EXPECT_EQ(reg.GetSymbolIndexByNumber(u"NEN", 7), -1);
  EXPECT_EQ(reg.GetSymbolNumberByIndex(u"NEN", 0), -1);
  EXPECT_EQ(reg.GetSymbolByNumber(u"NEN", 7), nullptr);
  EXPECT_EQ(reg.GetSymbolByIndex(u"NEN", 0), nullptr);
  EXPECT_EQ(reg.FindSymbolLib(u"NEN"), nullptr);
}

TEST_F(SymbolLibTest, SymbolListPutsTheBuiltInSetsLast) {
  WriteLibrary("STAVDEF.SYM", kSymbolText);
  WriteLibrary("nen.sym", kSymbolText);
  WriteLibrary("ABCDEFGHI.SYM", kSymbolText);  // 9 characters: not listed
  WriteLibrary("A.SGN", kSymbolText);          // another kind of library
  // An empty file and a broken one are both listed below: the list goes by file names and does not
  // look at the content.
  WriteBytes("$ZZ.SYM", "");
  WriteBytes("BROKEN.SYM", "broken");
  TSGN_SymReg reg(Folder());
  // The constructor leaves the list empty; ReadSymbList has to be called to fill it.
  EXPECT_EQ(reg.SYM_List(), std::vector<String>{});
  reg.ReadSymbList();
  // Files are sorted without regard to case, which puts "nen" before "STAVDEF". A file whose name
  // starts with "$" stays among the files. Of the built-in sets, $TSISYTB is left out.
  EXPECT_EQ(reg.SYM_List(), (std::vector<String>{u"$ZZ", u"BROKEN", u"nen", u"STAVDEF", u"$Consistency",
                                                 u"$Sampletypes", u"$Groundwater"}));
  // Listing loads nothing.
  EXPECT_EQ(reg.LoadedDescriptors().size(), 4u);
}

TEST_F(SymbolLibTest, RegistryLoadsStoresAndRefreshes) {
  WriteLibrary("STAVDEF.SYM", kSymbolText);
  TSGN_SymReg reg(Folder());
  // The file is named in capitals, so the lookup has to find it without regard to case, on file
  // systems that tell case apart as well.
  reg.LoadSymbolLib(u"stavdef", false);
  reg.LoadSymbolLib(u"STAVDEF", false);  // loaded once
  EXPECT_EQ(reg.LoadedDescriptors().size(), 5u);
  EXPECT_EQ(reg.FindSymbolLib(u"StavDef")->Descriptor(), u"STAVDEF");
  EXPECT_EQ(reg.GetSymbolCount(u"stavdef"), 3);
  EXPECT_EQ(reg.GetSymbolIndexByName(u"STAVDEF", u"box"), 1);
  EXPECT_EQ(reg.GetSymbolIndexByNumber(u"STAVDEF", 12), 1);
  EXPECT_EQ(reg.GetSymbolIndexByNumber(u"STAVDEF", 999), 0);
  EXPECT_EQ(reg.GetSymbolNumberByIndex(u"STAVDEF", 2), 3);
  EXPECT_EQ(reg.GetSymbolNumberByIndex(u"STAVDEF", 3), -1);
  EXPECT_EQ(reg.GetSymbolByIndex(u"STAVDEF", 0)->SymbolName(), u"Cross");

  // A symbol handed out survives the unloading of its library.
  auto held = reg.GetSymbolByNumber(u"STAVDEF", 7);
  const std::string copy = (dir_ / "copy.sym").string();
  // The second argument is the full path of the target file and need not lie in the library
  // folder.
  reg.StoreSymbolLib(u"STAVDEF", FromUtf8(copy));
  reg.UnLoadSymbolLib(u"stavdef");
  EXPECT_EQ(reg.FindSymbolLib(u"STAVDEF"), nullptr);
  EXPECT_EQ(held->SymbolName(), u"Cross");
  // Storing a library that is no longer loaded does nothing: it raises no error and leaves no
  // file.
  reg.StoreSymbolLib(u"STAVDEF", FromUtf8((dir_ / "none.sym").string()));
  EXPECT_FALSE(fs::exists(dir_ / "none.sym"));

  auto stored = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
  stored->LoadStavixClassFromFile(copy);
  EXPECT_EQ(stored->SymbolCount(), 3);
  // The registry takes the library over and files it under the given descriptor, although none of
  // that name was loaded. The library's own descriptor, STAVDEF until now, becomes NEN.
  reg.RefreshSymbolLib(u"NEN", std::move(stored));
  EXPECT_EQ(reg.GetSymbolCount(u"nen"), 3);
  EXPECT_EQ(reg.FindSymbolLib(u"NEN")->Descriptor(), u"NEN");
  reg.RefreshSymbolLib(u"nen", FromText({u"[Dot#1]", u"Circle=50,50,5"}));
  EXPECT_EQ(reg.GetSymbolCount(u"NEN"), 1);
  // Four built-in sets and NEN make five. STAVDEF was unloaded, and the second refresh replaced
  // NEN instead of adding to it.
  EXPECT_EQ(reg.LoadedDescriptors().size(), 5u);
  // A built-in set can be unloaded; it is then looked for as a file.
  reg.UnLoadSymbolLib(u"$groundwater");
  EXPECT_EQ(reg.GetSymbolCount(u"$Groundwater"), 0);
  EXPECT_THROW(reg.LoadSymbolLib(u"$Groundwater", false), EStavixError);
}

TEST_F(SymbolLibTest, RegistryRefusesWhatItCannotLoad) {
  WriteBytes("BROKEN.SYM", "not a symbol library");
  WriteLibrary("STAVDEF.SYM", kSymbolText);
  {
    // A library beside the system library folder is never reached.
    auto lib = FromText(kSymbolText);
    // This is a valid library, so what makes "../OUTSIDE" fail is its place and not its content.
    lib->SaveStavixClassToFile((dir_ / "OUTSIDE.SYM").string());
  }
  {
    // A sign library under a symbol library's name is foreign.
    auto sgn = TS_Stavix::CreateRoot<TSClass_SignLib>();
    sgn->SaveStavixClassToFile((dir_ / "syslib" / "SIGNS.SYM").string());
  }
  // The descriptors cover an absent file, unreadable content, path parts, an empty name, a blank
  // and a name of nine characters. Each has to fail with the same outer message.
  const String cases[] = {u"MISSING", u"BROKEN", u"SIGNS", u"../OUTSIDE", u"..", u"", u"STAVDEF1X", u"A B", u"sub/x"};
  for (const String& descriptor : cases) {
    SCOPED_TRACE(ToUtf8(descriptor));
    TSGN_SymReg reg(Folder());
    try {
      reg.LoadSymbolLib(descriptor, false);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      const String text = GetErrorText(e, false);
      // The causes differ, so the full error text is searched for message 1614, which names the
      // descriptor just as it was requested.
      EXPECT_NE(text.find(GetMessageFmt(1614, {descriptor})), String::npos) << ToUtf8(text);
    }
    // With true as second argument the same failure stays silent. In both ways nothing is added to
    // the four built-in sets.
    EXPECT_NO_THROW(reg.LoadSymbolLib(descriptor, true));
    EXPECT_EQ(reg.LoadedDescriptors().size(), 4u);
  }
  // A newer file keeps its own error under the registry's.
  auto lib = FromText(kSymbolText);
  Bytes data = Saved(*lib);
  // Byte 20 is the minor version, so the file now claims 2.1.
  data[20] = 1;
  WriteBytes("NEWER.SYM", std::string(data.begin(), data.end()));
  TSGN_SymReg reg(Folder());
  try {
    reg.LoadSymbolLib(u"newer", false);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1627);
    EXPECT_NE(GetErrorText(e, false).find(GetMessageFmt(1614, {String(u"newer")})), String::npos);
  }
}

TEST_F(SymbolLibTest, ParallelRequestsLoadEachLibraryOnce) {
  WriteLibrary("STAVDEF.SYM", kSymbolText);
  WriteLibrary("NEN.SYM", kSymbolText);
  TSGN_SymReg reg(Folder());
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&reg, &found, t] {
      for (int i = 0; i < 50; ++i) {
        // Each thread changes between the two libraries at every step, and neighbouring threads
        // start with different ones. Both libraries are thus requested by several threads at once.
        const String desc = (i + t) % 2 ? u"STAVDEF" : u"nen";
        reg.LoadSymbolLib(desc, false);
        // NEN is unloaded meanwhile by one of the threads; STAVDEF stays.
        if (desc == u"STAVDEF" && reg.GetSymbolByNumber(desc, 12)) ++found;
        // The result is ignored because it may be null at any moment; the call is there to read
        // while another thread unloads.
        reg.GetSymbolByNumber(u"NEN", 12);
        if (t == 0 && i % 10 == 0) reg.UnLoadSymbolLib(u"NEN");
      }
    });
  }
  // The threads hold references to reg and found, so they must end before the counts are read and
  // before both objects go out of scope.
  for (auto& th : threads) th.join();
  // Half of the 50 steps of each thread ask for STAVDEF, and 8 x 25 = 200 of them must find symbol
  // 12.
  EXPECT_EQ(found.load(), 200);
  const auto loaded = reg.LoadedDescriptors();
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), String(u"STAVDEF")), 1);
  // Whether NEN is loaded at the end depends on which thread came last, so 0 and 1 are both right;
  // 2 would mean a double load.
  EXPECT_LE(std::count(loaded.begin(), loaded.end(), String(u"NEN")), 1);
}

// ----------------------------------------------------------------------------- the registry of the process

const std::vector<String> kSignText = {u"[Sand#7]\t[TYP3A]", u"Line=0,0,100,100"};

TEST_F(SymbolLibTest, GraphicLibrariesLoadBothRegistries) {
  WriteLibrary("STAVDEF.SYM", kSymbolText);
  WriteLibrary("NENNORM.SYM", {u"[Dot#1]", u"Circle=50,50,5"});
  {
    auto sgn = TS_Stavix::CreateRoot<TSClass_SignLib>();
    int32_t line = 0;
    sgn->CreateFromASCII(kSignText, 0, line);
    sgn->SaveStavixClassToFile((dir_ / "syslib" / "STAVDEF.SGN").string());
  }
  LoadGraphicLibraries(Folder());
  // Frees the registries of the process even if an ASSERT leaves the test early. After the
  // explicit call further down it runs a second time, so freeing must also work when nothing is
  // loaded.
  struct Free {
    ~Free() { FreeGraphicLibraries(); }
  } free;
  ASSERT_NE(SymbolRegistry(), nullptr);
  ASSERT_NE(SignRegistry(), nullptr);
  EXPECT_EQ(SymbolRegistry()->GetSymbolCount(u"STAVDEF"), 3);
  EXPECT_EQ(SignRegistry()->GetSignCount(u"STAVDEF"), 1);
  // The list is already filled here: unlike the bare constructor, the start-up also reads the
  // folder.
  EXPECT_EQ(SymbolRegistry()->SYM_List(),
            (std::vector<String>{u"NENNORM", u"STAVDEF", u"$Consistency", u"$Sampletypes", u"$Groundwater"}));

  // The table sets load symbol libraries through the registry.
  ASSERT_TRUE(bool(TableSetLibraryServices().LoadSymbolLib));
  TableSetLibraryServices().LoadSymbolLib(u"nennorm");
  EXPECT_EQ(SymbolRegistry()->GetSymbolCount(u"NENNORM"), 1);
  try {
    TableSetLibraryServices().LoadSymbolLib(u"MISSING");
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(GetErrorText(e, false).find(GetMessageFmt(1614, {String(u"MISSING")})), String::npos);
  }

  FreeGraphicLibraries();
  EXPECT_EQ(SymbolRegistry(), nullptr);
  EXPECT_EQ(SignRegistry(), nullptr);
  // The service is emptied together with the registry, so that table sets cannot call into a
  // registry that is gone.
  EXPECT_FALSE(bool(TableSetLibraryServices().LoadSymbolLib));
}

TEST_F(SymbolLibTest, GraphicLibrariesNeedBothStandardLibraries) {
  // Without the standard symbol library nothing is made; without the
  // standard sign library the symbol registry made first is freed again.
  EXPECT_THROW(LoadGraphicLibraries(Folder()), EStavixError);
  EXPECT_EQ(SymbolRegistry(), nullptr);
  // Now the symbol library exists and the sign library does not, so the second call fails halfway,
  // after the symbol registry was made.
  WriteLibrary("STAVDEF.SYM", kSymbolText);
  try {
    LoadGraphicLibraries(Folder());
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(GetErrorText(e, false).find(GetMessageFmt(1614, {String(u"STAVDEF")})), String::npos);
  }
  EXPECT_EQ(SymbolRegistry(), nullptr);
  EXPECT_EQ(SignRegistry(), nullptr);
  EXPECT_FALSE(bool(TableSetLibraryServices().LoadSymbolLib));
}

TEST_F(SymbolLibTest, GraphicLibrariesAreASystemLibraryStep) {
  // The list of steps belongs to the process and the check expects exactly one entry, so it is
  // cleared before and again afterwards for the tests that follow.
  ClearStartupSteps();
  RegisterGraphicLibrarySteps();
  EXPECT_EQ(RegisteredSystemLibrarySteps(), std::vector<String>{u"Symbol and sign libraries"});
  ClearStartupSteps();
}

}  // namespace
}  // namespace stavix
