// Tables written into the spreadsheet adapter and read back from the .xlsx
// file by the zip and XML libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/StavixMessages.h"
#include "layouts/ExcelAdapter.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "XlsxReader.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// NAME text, DEPTH real, CNT small integer, DAY date, STAMP time stamp, DATA binary.
StavixPtr<TSClass_Table> MakeTable(std::initializer_list<std::initializer_list<const char16_t*>> rows) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs* f = t->FieldDefs();
  f->AddField(u"NAME", u"C", 20, 0, u"Name");
  f->AddField(u"DEPTH", u"N", 8, 2, u"Depth");
  f->AddField(u"CNT", u"N", 4, 0, u"Count");
  f->AddField(u"DAY", u"D", 10, 0, u"Day");
  f->AddField(u"STAMP", u"S", 19, 0, u"Stamp");
  f->AddField(u"DATA", u"B", 10, 0, u"Data");
  for (const auto& row : rows) {
    TSClass_Record* r = t->AppendRecord();
    int i = 0;
    // Values go in by position, so a row shorter than the six fields leaves the later ones unset.
    // They are passed as text, dates in the form dd.mm.yyyy.
    for (const char16_t* v : row) r->SetValue(i++, v);
  }
  return t;
}

class ExcelAdapterTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    // Process id and test name keep test processes running at the same time apart.
    dir_ = fs::temp_directory_path() / ("stavix-sheet-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ExcelAdapterTableTest, TwoTablesShareOneHeaderAndCellsFollowTheFieldTypes) {
  // The rows mix the cases on purpose: a date before the spreadsheet's zero date, a binary value,
  // and empty values between filled ones.
  auto first = MakeTable({{u"Sand", u"1.5", u"3", u"01.01.1850", u"02.03.2020 10:20:30", u"xx"},
                          {u"", u"2.25", u"", u"15.06.2001", u"", u""}});
  auto second = MakeTable({{u"Clay", u"4", u"7", u"", u"", u""}});
  TExcelAdapter adapter;
  EXPECT_EQ(adapter.FRowIndex, 0);
  adapter.ConnectTable(*first, meh_Shortname);
  adapter.ConnectTable(*second, meh_Shortname);
  // FRowIndex is the next free row, counted from 0: one header, two rows of the first table and
  // one of the second make 4. The last row written is index 3, which is row 4 in the file.
  EXPECT_EQ(adapter.FRowIndex, 4);
  const std::string file = (dir_ / "Table.xlsx").string();
  adapter.SaveToFile(String(file.begin(), file.end()));

  const xlsxtest::ReadBook book = xlsxtest::ReadSheet(file, 1);
  // A cell that does not exist gives a marker text, and number gives -1e9 for a missing or
  // non-numeric cell, so a wrong sheet fails a comparison instead of throwing.
  auto text = [&](const char* ref) {
    auto it = book.Cells.find(ref);
    return it == book.Cells.end() ? std::string("<none>") : it->second.Text;
  };
  auto number = [&](const char* ref) {
    auto it = book.Cells.find(ref);
    return it == book.Cells.end() || !it->second.Number ? -1e9 : *it->second.Number;
  };
  EXPECT_EQ(text("A1"), "NAME");
  EXPECT_EQ(text("F1"), "DATA");
  EXPECT_EQ(text("A2"), "Sand");
  EXPECT_DOUBLE_EQ(number("B2"), 1.5);
  EXPECT_DOUBLE_EQ(number("C2"), 3);
  EXPECT_EQ(text("D2"), "01.01.1850");  // before the zero date: the date's text
  // Dates are day numbers with the time as a fraction: 02.03.2020 is 43892, and 10:20:30 is 37230
  // of 86400 seconds, about 0.43090.
  EXPECT_NEAR(number("E2"), 43892.43090, 1e-4);
  EXPECT_EQ(book.Cells.at("E2").Format, "dd.mm.yyyy hh:mm:ss");
  EXPECT_EQ(book.Cells.count("F2"), 0u);  // binary fields get no cell
  EXPECT_EQ(book.Cells.count("A3"), 0u);  // empty values neither
  // The day 15.06.2001 as a number. Its row has no cell in column A, so an empty value leaves a
  // gap and does not shift its neighbours.
  EXPECT_DOUBLE_EQ(number("D3"), 37057);
  EXPECT_EQ(book.Cells.at("D3").Format, "dd.mm.yyyy");
  EXPECT_EQ(text("A4"), "Clay");  // the second table below the first, no second header
  EXPECT_EQ(book.Cells.count("A5"), 0u);
}

TEST_F(ExcelAdapterTableTest, EachSheetKeepsItsOwnNextRow) {
  auto first = MakeTable({{u"Sand", u"1.5"}, {u"Silt", u"2"}});
  auto second = MakeTable({{u"Clay", u"4"}});
  TExcelAdapter adapter;
  adapter.ConnectTable(*first, meh_Shortname);
  // Sheets are counted from 0 here, while ReadSheet counts them from 1. Switching swaps the row
  // counter along with the sheet, so the new sheet starts at 0 and gets its own header.
  adapter.SetActiveWorksheet(1);
  EXPECT_EQ(adapter.FRowIndex, 0);
  adapter.ConnectTable(*second, meh_Shortname);  // a header of its own
  adapter.SetActiveWorksheet(0);
  // Back on the first sheet the counter is still 3, one header and two rows. Because it is not 0,
  // the next table is appended without a second header.
  EXPECT_EQ(adapter.FRowIndex, 3);
  adapter.ConnectTable(*second, meh_Shortname);  // below the rows of the first table
  const std::string file = (dir_ / "Sheets.xlsx").string();
  adapter.SaveToFile(String(file.begin(), file.end()));

  struct Case {
    int Sheet;
    std::vector<std::string> NamesByRow;  // column A, rows 1 ...
  };
  for (const Case& c : {Case{1, {"NAME", "Sand", "Silt", "Clay"}}, Case{2, {"NAME", "Clay"}}}) {
    SCOPED_TRACE(c.Sheet);
    const xlsxtest::ReadBook book = xlsxtest::ReadSheet(file, c.Sheet);
    std::vector<std::string> names;
    // Walks down column A until the first cell that does not exist, so an extra row directly below
    // would show up in the list.
    for (size_t row = 1; book.Cells.count("A" + std::to_string(row)); ++row)
      names.push_back(book.Cells.at("A" + std::to_string(row)).Text);
    EXPECT_EQ(names, c.NamesByRow);
    EXPECT_EQ(book.Cells.count("B1"), 1u);
  }
}

TEST_F(ExcelAdapterTableTest, HeaderTypesAndSheetCaptions) {
  // Without records, FRowIndex shows the header alone: 1 when one was written and 0 for meh_None.
  auto t = MakeTable({});
  struct Case {
    TMESExportHeaderType type;
    const char16_t* first;
  };
  for (const Case& c : {Case{meh_None, nullptr}, Case{meh_Longname, u"Name"}, Case{meh_ShortWithUnit, u"NAME"}}) {
    TExcelAdapter a;
    a.ConnectTable(*t, c.type);
    if (!c.first) {
      EXPECT_EQ(a.Cell(0, 0), nullptr);
      EXPECT_EQ(a.FRowIndex, 0);
    } else {
      ASSERT_NE(a.Cell(0, 0), nullptr);
      EXPECT_EQ(std::get<String>(a.Cell(0, 0)->Value), c.first);
      EXPECT_EQ(a.FRowIndex, 1);
    }
  }

  TExcelAdapter a;
  // Choosing index 2 on a new adapter also creates the sheets before it. Default captions count
  // from 1, so index 1 is Sheet2.
  a.SetActiveWorksheet(2);
  EXPECT_EQ(a.Sheet(1).Caption, u"Sheet2");
  const String caption = u"Borehole B1: layers [all] of the site*?/\\x";  // 41 characters
  a.SetActiveWorkSheetCaption(caption.substr(0, 40));
  // The colon and both brackets each become a space, which keeps the length. The caption is then
  // cut to 31 characters, the limit for sheet names, and ends inside the word "the".
  EXPECT_EQ(a.Sheet(2).Caption, u"Borehole B1  layers  all  of th");
  EXPECT_EQ(a.Sheet(2).Caption.size(), 31u);
  EXPECT_FALSE(a.CheckShowExcelFile(u"/tmp/x.xlsx"));
}

}  // namespace
}  // namespace stavix
