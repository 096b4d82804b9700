// AGS rows of ground-description layers, read back with Python's csv
// module: AGS 3.1 continuation lines of at most 240 characters that always
// end, AGS 4 "DATA" rows, sub-layer rows and legend rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "MacroObjectFixture.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/StavixTypes.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_TableDescription.h"
#include "objects/TS_StavixObjectAGS.h"
#include "objects/TS_UGLGroundDescription.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows as Python's csv module reads them; each line's length in code
// points goes with its row as the last field.
Rows ReadBack(const std::vector<String>& lines) {
  // The process id in the name keeps test programs that run at the same time apart. Calls within
  // one process share the path, so each call removes the folder once its rows are read.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ags_rows_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "rows.csv";
  {
    // The inner block ends the stream's life here, which flushes and closes the file before Python
    // opens it.
    std::ofstream out(file, std::ios::binary);
    for (const String& line : lines) out << ToUtf8(line) << "\r\n";
  }
  // Row i is paired with physical line i, so the length is right only while no field holds a line
  // break; a quoted break would join two lines into one row and shift the lengths after it. The
  // fields are joined with 0x1F because commas, quotes and blanks occur in the texts themselves.
  const std::string script =
      "import csv,sys\n"
      "f=open(sys.argv[1],newline='',encoding='utf-8')\n"
      "lines=open(sys.argv[1],encoding='utf-8',newline='').read().split('\\r\\n')\n"
      "for i,row in enumerate(csv.reader(f)):\n"
      "  print('\\x1f'.join(row+[str(len(lines[i]))]))\n";
  const std::filesystem::path py = dir / "read.py";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before popen starts it.
  std::ofstream(py) << script;
  Rows rows;
  FILE* p = ::popen(("python3 '" + py.string() + "' '" + file.string() + "'").c_str(), "r");
  if (!p) return rows;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  // A script that fails shows up here by its exit status, not only later as missing rows.
  EXPECT_EQ(::pclose(p), 0);
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::vector<std::string> fields;
    const std::string line = out.substr(start, end - start);
    size_t a = 0;
    // The loop stores a field before it looks for the end, so an empty text still gives one field.
    // For a row of the script the last one is the length, which Fields and Length rely on.
    while (true) {
      const size_t b = line.find('\x1f', a);
      fields.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    rows.push_back(fields);
    start = end + 1;
  }
  std::filesystem::remove_all(dir);
  return rows;
}

// The row without its trailing line length.
std::vector<std::string> Fields(const std::vector<std::string>& row) {
  // The row must hold at least its length field; on an empty row, end() - 1 would be out of range.
  return std::vector<std::string>(row.begin(), row.end() - 1);
}
// Python's len counts code points, so the 240 limit is checked in characters and not in UTF-8
// bytes.
int Length(const std::vector<std::string>& row) { return std::stoi(row.back()); }

// A layer from 1 to 2 with each text filled and no sub-layers. The geology code is lower case on
// purpose: the rows are expected to carry it as CL, so the tests also cover the change to upper
// case.
TAGSLayerValues Layer(const String& description) {
  TAGSLayerValues l;
  l.Top = 1;
  l.Bottom = 2;
  l.Description = description;
  l.LegendNumber = u"7";
  l.LegendText = u"Clay, silty";
  l.GroundUnit = u"Unit A";
  l.GeologyCode = u"cl";
  l.GeologyText = u"Clay";
  return l;
}

TEST(AGSRows, A500CharacterDescriptionContinuesOverTwoLines) {
  std::vector<String> geol, detl, abbr;
  AGS_LayerRows(u"BH12", {Layer(String(500, u'x'))}, true, geol, detl, abbr);
  ASSERT_EQ(geol.front().find(u"\"BH12\",\"1.00\",\"2.00\""), 0u);  // a line of 20 characters before the text
  const Rows rows = ReadBack(geol);
  ASSERT_EQ(rows.size(), 3u);
  // The first line is filled exactly: 20 characters before the text, a comma and two quotes, 205
  // characters of text, and four empty fields of 3 characters each make 240.
  EXPECT_EQ(Fields(rows[0]), (std::vector<std::string>{"BH12", "1.00", "2.00", std::string(205, 'x'), "", "", "", ""}));
  // The continuation prefix with its two empty fields takes 14 characters instead of 20, so 6 more
  // fit: 14 + 3 + 211 + 12 = 240.
  EXPECT_EQ(Fields(rows[1]), (std::vector<std::string>{"<CONT>", "", "", std::string(211, 'x'), "", "", "", ""}));
  // The rest is 500 - 205 - 211 = 84 characters. The fields behind the description carry their
  // values on this last line alone; the lines before it hold them empty, so that each line has the
  // full 8 fields.
  EXPECT_EQ(Fields(rows[2]),
            (std::vector<std::string>{"<CONT>", "", "", std::string(84, 'x'), "7", "CL", "", "Unit A"}));
  for (const auto& row : rows) EXPECT_LE(Length(row), 240);
  const Rows legend = ReadBack(abbr);
  ASSERT_EQ(legend.size(), 2u);
  // The legend text keeps its case, while the geology code and its text in the next row go out in
  // upper case.
  EXPECT_EQ(Fields(legend[0]), (std::vector<std::string>{"GEOL_LEG", "7", "Clay, silty"}));
  EXPECT_EQ(Fields(legend[1]), (std::vector<std::string>{"GEOL_GEOL", "CL", "CLAY"}));
  EXPECT_TRUE(detl.empty());
}

// Texts at the edges of the continuation rule: each one ends, keeps every
// non-blank character in order, and no line passes 240 characters.
TEST(AGSRows, ContinuationAlwaysEnds) {
  // The quotes case is harder than its 301 characters suggest: csv doubles each quote, so the text
  // takes 601 characters in the file, and a cut between the two halves of a pair would damage the
  // row. The blank cases would catch a cut that looks for a word end and makes no progress, and
  // the words vary from 4 to 10 letters so that the cuts fall at different places.
  struct Case {
    const char* Name;
    String Text;
  } cases[] = {
      {"blank run at the cut", String(200, u'a') + String(300, u' ') + u"b"},
      {"only blanks", String(700, u' ')},
      {"quotes", String(150, u'"') + u"q" + String(150, u'"')},
      {"long words", [] {
         String s;
         for (int i = 0; i < 120; ++i) s += u"word" + String(size_t(i % 7), u'y') + u" ";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    std::vector<String> geol, detl, abbr;
    AGS_LayerRows(u"BH12", {Layer(c.Text)}, true, geol, detl, abbr);
    const Rows rows = ReadBack(geol);
    ASSERT_FALSE(rows.empty()) << c.Name;
    std::string joined;
    for (const auto& row : rows) {
      EXPECT_LE(Length(row), 240) << c.Name;
      // A continuation line must keep the column count as well, or the values after the
      // description would move to other columns.
      ASSERT_EQ(Fields(row).size(), 8u) << c.Name;
      joined += row[3];
    }
    std::string expected;
    // Blanks are left out on both sides, so the comparison does not fix what happens to them at a
    // cut. The narrowing to char loses nothing, as the case texts are plain ASCII.
    for (char16_t ch : c.Text)
      if (ch != u' ') expected.push_back(char(ch));
    std::string kept;
    for (char ch : joined)
      if (ch != ' ') kept.push_back(ch);
    EXPECT_EQ(kept, expected) << c.Name;
    // The layer's last field must arrive on the final line even when the description holds nothing
    // but blanks.
    EXPECT_EQ(rows.back()[7], "Unit A") << c.Name;
  }
}

TEST(AGSRows, AFullLineStartsANewOne) {
  // a line that leaves no room for the text with its two trailing fields
  std::vector<String> list{String(231, u'z')};
  // The line has 231 characters; a comma, two quotes and two reserved empty fields take 9 more,
  // which makes 240 and leaves no room for a single character of text.
  AGS31_AppendField(list, u"abc", 4, 2);
  ASSERT_EQ(list.size(), 2u);
  // The old line is closed with three empty fields: the slot of the text itself and the two that
  // follow it. The new line then starts with the continuation mark and 4 empty fields, so that the
  // text lands in its own column.
  EXPECT_EQ(list[0], String(231, u'z') + u",\"\",\"\",\"\"");
  EXPECT_EQ(list[1], u"\"<CONT>\",\"\",\"\",\"\",\"\",\"abc\"");
  std::vector<String> empty{u"\"A\""};
  // An empty value is written as an empty field on the same line. The trailing count only reserves
  // room: the one trailing field asked for here is not written by this call.
  AGS31_AppendField(empty, String(), 1, 1);
  EXPECT_EQ(empty, std::vector<String>{u"\"A\",\"\""});
}

TEST(AGSRows, SubLayerRows) {
  TAGSLayerValues l = Layer(u"Sand");
  // Each depth comes with a flag that tells whether it is given; a depth without it is written as
  // an empty field, not as 0.00. The double nearest to 1.255 lies slightly below it, which is why
  // the row shows 1.25.
  l.SubLayers.push_back({false, 0, true, 1.255, String(400, u's')});
  l.SubLayers.push_back({true, 1.5, true, 1.75, String()});
  std::vector<String> geol, detl, abbr;
  AGS_LayerRows(u"BH12", {l}, true, geol, detl, abbr);
  const Rows rows = ReadBack(detl);
  ASSERT_EQ(rows.size(), 4u);
  // Sub-layer texts are cut at 190 characters and not where the line is full: this line is 16 + 3
  // + 190 = 209 characters long. The 400 characters therefore become 190, 190 and 20.
  EXPECT_EQ(Fields(rows[0]), (std::vector<std::string>{"BH12", "", "1.25", std::string(190, 's')}));
  EXPECT_EQ(Fields(rows[1]), (std::vector<std::string>{"<CONT>", "", "", std::string(190, 's')}));
  EXPECT_EQ(Fields(rows[2]), (std::vector<std::string>{"<CONT>", "", "", std::string(20, 's')}));
  // A sub-layer without a text still gives its row, because the depths have to be kept.
  EXPECT_EQ(Fields(rows[3]), (std::vector<std::string>{"BH12", "1.50", "1.75", ""}));
}

TEST(AGSRows, AGS4DataRows) {
  // More than 500 characters with quotes in them must stay in one row here, since the AGS 4 form
  // has no continuation lines; the quotes come back single after csv has undone the doubling.
  TAGSLayerValues l = Layer(String(500, u'x') + u" \"quoted\"");
  l.SubLayers.push_back({true, 1.2, false, 0, String(300, u'd')});
  TAGSLayerValues noLegend = Layer(u"Gravel");
  noLegend.LegendNumber.clear();
  noLegend.Top = 2;
  noLegend.Bottom = 4.5;
  std::vector<String> geol, detl, abbr;
  AGS_LayerRows(u"BH 1", {l, noLegend}, false, geol, detl, abbr);
  const Rows rows = ReadBack(geol);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Fields(rows[0]), (std::vector<std::string>{"DATA", "BH 1", "1.00", "2.00",
                                                        std::string(500, 'x') + " \"quoted\"", "7", "", "", "Unit A",
                                                        "CL", "Clay"}));
  EXPECT_EQ(Fields(rows[1])[3], "4.50");
  EXPECT_EQ(Fields(rows[1])[5], "");
  const Rows legend = ReadBack(abbr);
  // The second layer has a geology code but no legend number, and it adds neither of the two
  // abbreviation rows.
  ASSERT_EQ(legend.size(), 2u);  // only the layer with a legend number
  EXPECT_EQ(Fields(legend[0]), (std::vector<std::string>{"DATA", "GEOL_LEG", "7", "Clay, silty"}));
  EXPECT_EQ(Fields(legend[1]), (std::vector<std::string>{"DATA", "GEOL_BGS", "CL", "CLAY"}));
  const Rows sub = ReadBack(detl);
  ASSERT_EQ(sub.size(), 1u);
  EXPECT_EQ(Fields(sub[0]), (std::vector<std::string>{"DATA", "BH 1", "1.20", "", std::string(300, 'd')}));
}

// A layer without a geology code adds no abbreviation of an empty code: an
// abbreviation row must name its code, so only the legend row goes out.
TEST(AGSRows, ALayerWithoutGeologyCodeAbbreviatesOnlyItsLegend) {
  TAGSLayerValues l = Layer(u"Made ground");
  l.GeologyCode.clear();
  for (bool ags31 : {false, true}) {
    SCOPED_TRACE(ags31 ? "AGS 3.1" : "AGS 4");
    std::vector<String> geol, detl, abbr;
    AGS_LayerRows(u"BH1", {l, Layer(u"Clay")}, ags31, geol, detl, abbr);
    const Rows rows = ReadBack(abbr);
    // Two legend rows and one geology row. Both layers have the legend number 7 and each writes
    // its own row, so equal legend entries are not merged.
    ASSERT_EQ(rows.size(), 3u);
    // AGS 4 rows start with the DATA field, which moves the other columns one to the right.
    const size_t at = ags31 ? 0 : 1;
    EXPECT_EQ(Fields(rows[0])[at], "GEOL_LEG");
    EXPECT_EQ(Fields(rows[1])[at], "GEOL_LEG");
    EXPECT_EQ(Fields(rows[2])[at], ags31 ? "GEOL_GEOL" : "GEOL_BGS");
    EXPECT_EQ(Fields(rows[2])[at + 1], "CL");
  }
}

// The rows of an object: only a ground-description borehole gives rows; the
// legend step runs first and its text is the result.
class AGSObjectRows : public mactest::MacroObject {
 protected:
  void SetUp() override {
    RegisterAllClassTables();
    EnsureMessageTablesLoaded();
    MacroObject::SetUp();
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("stavix_ags_" + std::to_string(::getpid()));
    // A run that was broken off may have left a folder under the same process id; old files in it,
    // such as a legend query, would change the results.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "SYSLIB");
    // The configuration reads its system folder from this file, so it has to be written and closed
    // before CreateStavixConfig runs.
    std::ofstream(dir_ / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (dir_ / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
    TSClass_TableStructure* s = Add(u"MGROUND", 2, {});
    TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
    s->Description()->SetFlag(10, true);
    t->TableStructure()->Description()->SetFlag(10, true);
    // The class data of class 539 makes the table a borehole: the replacement below checks for
    // this class, and later tests cast the class data to TSClass_UGL_Borehole.
    t->SetTableClassData(TS_Stavix::CreateStavixClassByID(539));
    Record(u"MHEAD", {});
    // The replacement supplies two fixed layers, so the tests need no real layer data. The counter
    // lets a test prove that the layers were not read at all.
    AGSServices().BoreholeLayers = [this](TSClass_StavixObject&, TS_Stavix& borehole,
                                          std::vector<TAGSLayerValues>& layers) {
      ++reads_;
      EXPECT_TRUE(borehole.IsClassType(539));
      layers.push_back(Layer(u"Clay"));
      layers.push_back(Layer(u"Sand"));
      return true;
    };
  }
  void TearDown() override {
    // The services are global and the functions set by the tests hold the fixture or a local case
    // by reference. They must be gone before the next test, or it would call into objects that no
    // longer exist.
    AGSServices() = TAGSServices();
    FreeStavixConfig();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  int reads_ = 0;
};

TEST_F(AGSObjectRows, ABoreholeGivesRowsAndTheLegendStepsText) {
  std::vector<String> geol, detl, abbr;
  // a data table is no ground description: no rows, no text
  Record(u"MLAYER", {{3, u"2.0"}});
  EXPECT_EQ(o->LAYERS_ToAGS(geol, detl, abbr, true, u"MLAYER"), u"");
  EXPECT_TRUE(geol.empty());
  EXPECT_EQ(reads_, 0);
  // without the legend query file: the rows all the same and message 3692
  const String file = StavixConfig()->GetConfigSystem()->SyslibFolder + u"AGSLEGEND.SLQ";
  // A missing query file does not stop the export: the two layers still give their rows, and the
  // message comes back as the result.
  const String missing = o->LAYERS_ToAGS(geol, detl, abbr, false, u"MGROUND");
  EXPECT_EQ(missing, GetMessageFmt(3692, {file}));
  EXPECT_NE(missing.find(file), String::npos);
  EXPECT_EQ(geol.size(), 2u);
  // Two layers with one legend row and one geology row each.
  EXPECT_EQ(abbr.size(), 4u);
  // with it: the classification's text
  std::ofstream(dir_ / "SYSLIB" / "AGSLEGEND.SLQ") << "query";
  // Code 0 means success, so the result is empty even though the function below has set an error
  // text; code 4 hands that text on. An exception must not leave LAYERS_ToAGS but turn into
  // message 4402.
  struct Case {
    int Code;
    bool Throws;
    String Expected;
  } cases[] = {{0, false, String()}, {4, false, u"no layers"}, {0, true, GetMessage(4402)}};
  for (const Case& c : cases) {
    AGSServices().ClassifyLayers = [&c, file](TSClass_StavixObject&, const String& queryFile, TSClass_Table&,
                                              String& errorText) {
      EXPECT_EQ(queryFile, file);
      if (c.Throws) throw std::runtime_error("damaged");
      errorText = u"no layers";
      return c.Code;
    };
    // Rows are appended to the lists given, so without this the count of 2 would hold for the
    // first case alone.
    geol.clear();
    EXPECT_EQ(o->LAYERS_ToAGS(geol, detl, abbr, true, u"MGROUND"), c.Expected);
    EXPECT_EQ(geol.size(), 2u);
  }
}

// Without a replacement the rows come from the borehole's own layers.
TEST_F(AGSObjectRows, TheBoreholesLayersGiveTheRows) {
  // With no replacement set, LAYERS_ToAGS reads the layers stored in the borehole's class data.
  AGSServices().BoreholeLayers = nullptr;
  auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(o->TABLES_FindTable(u"MGROUND")->TableClassData());
  ASSERT_NE(borehole, nullptr);
  std::vector<String> geol, detl, abbr;
  EXPECT_EQ(o->LAYERS_ToAGS(geol, detl, abbr, false, u"MGROUND"), u"");  // no layers: no legend step
  EXPECT_TRUE(geol.empty());
  TSClass_UGL_Layers* layers = borehole->LayerData()->UGL_Layers();
  for (double bottom : {2.0, 5.5}) {
    // Only the bottom is given. A layer begins where the one before it ends, and the first at 0,
    // so the bottoms 2.0 and 5.5 give the tops 0.00 and 2.00.
    TSClass_UGL_Layer* l = layers->AddLayer(bottom);
    // The line break inside the description must not reach the row, as one row has to stay one
    // physical line.
    l->SetDescription(u"Layer\r\nto " + AGS_Depth(bottom));
    l->SetGroundUnit(u"GU" + AGS_Depth(bottom));
    TSClass_UGL_Description* d = l->UGL_Description();
    TSClass_UGL_GroundType* main = d->MainGroundType() ? d->MainGroundType() : d->UGL_GroundTypes()->AddGroundType(5);
    // Property 26 of the main ground type supplies the geology code, which shows up in column 9 in
    // upper case and in column 10 as text.
    main->SetPropertyValue(26, u"tl");
  }
  TSClass_UGL_SubLayer* sub = layers->Item(1)->UGL_SubLayers()->AddSubLayer();
  sub->SetDescription(u"lens");
  EXPECT_NE(o->LAYERS_ToAGS(geol, detl, abbr, false, u"MGROUND"), u"");  // no legend file
  const Rows rows = ReadBack(geol);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], "0.00");
  EXPECT_EQ(rows[1][2], "2.00");
  EXPECT_EQ(rows[1][3], "5.50");
  EXPECT_EQ(rows[1][4].find('\n'), std::string::npos);  // the description without line feeds
  EXPECT_EQ(rows[1][8], "GU5.50");
  EXPECT_EQ(rows[1][9], "TL");
  EXPECT_EQ(rows[1][10], "tl");  // no dictionary: the code as it is
  const Rows sub4 = ReadBack(detl);
  ASSERT_EQ(sub4.size(), 1u);
  EXPECT_EQ(sub4[0][4], "lens");
  EXPECT_TRUE(abbr.empty());  // no legend numbers without the legend step
}

// The geology text is the value translated through the geology dictionary:
// long texts without their comment, several codes joined with a blank after
// each separator, the value as it is without the dictionary.
TEST_F(AGSObjectRows, TheGeologyCodeIsTranslatedThroughItsDictionary) {
  AGSServices().BoreholeLayers = nullptr;
  // the registration of the tests before is given back at the end
  static TSClass_DictionaryRegistration* current = nullptr;
  // The two pointers are static because the functions passed to SetGlobalDictionaryRegistration
  // have no captures and could not reach ordinary locals.
  static TSClass_DictionaryRegistration* before = nullptr;
  before = GlobalDictionaryRegistration();
  auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  current = registration.get();
  SetGlobalDictionaryRegistration([]() { return current; });
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->GetDescription()->SetDescriptor(u"BRSTBGSC");
  d->GetDescription()->SetLanguageID(1);
  // The comma among the delimiters is what splits "tl,alv" into two codes that are looked up one
  // by one.
  d->GetDescription()->SetDelimiters(u",;()-+=");
  for (const auto& [code, text] : {std::pair{u"tl", u"Till [glacial deposit]"}, std::pair{u"alv", u"Alluvium"}}) {
    TSClass_DictionaryCode* c = d->GetCodes()->AddCode(code);
    c->CodeDefs()->CheckDefaultItem();
    c->CodeDefs()->DefaultCodeDef()->SetLong(text);
  }
  // The delimiters and the codes are complete at this point; the calls that prepare the dictionary
  // for lookup come after them and before the registration takes it over.
  d->GetDescription()->PrepareDelimiters();
  d->REFRESH_CodesRuntimes();
  d->PrepareZahlRange();
  registration->AddLoadedDictionary(std::move(d));

  auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(o->TABLES_FindTable(u"MGROUND")->TableClassData());
  ASSERT_NE(borehole, nullptr);
  TSClass_UGL_Layers* layers = borehole->LayerData()->UGL_Layers();
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"tl", "Till"}, {u"tl,alv", "Till, Alluvium"}, {u"xx", "xx"}};
  double bottom = 0;
  for (const auto& [code, text] : cases) {
    // The bottoms rise by 1 per case, so the layers keep the order of the cases and row i can be
    // compared with case i.
    TSClass_UGL_Layer* l = layers->AddLayer(bottom += 1);
    TSClass_UGL_Description* desc = l->UGL_Description();
    TSClass_UGL_GroundType* main =
        desc->MainGroundType() ? desc->MainGroundType() : desc->UGL_GroundTypes()->AddGroundType(5);
    main->SetPropertyValue(26, code);
  }
  std::vector<String> geol, detl, abbr;
  o->LAYERS_ToAGS(geol, detl, abbr, false, u"MGROUND");
  // The earlier registration is put back before the assertions, since a failing ASSERT leaves the
  // test at once and the global function would then return a registration that has been destroyed.
  SetGlobalDictionaryRegistration([]() { return before; });
  current = nullptr;
  const Rows rows = ReadBack(geol);
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][10], cases[i].second) << i;
}

}  // namespace
}  // namespace stavix
