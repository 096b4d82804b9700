/*
 * Imports small generated text files into an object's data sequences and checks the depths,
 * values, register entries and messages that result. A test fills a TestFilter, writes its input
 * into the fixture's import folder, calls DATASEQ_Import and reads the stored sequences back by
 * name. Covered are delimited and free text, UNIPLOT tables with fixed-width records, and ROST
 * sets of four files that belong together. Tests that loop over cases build a new object for each,
 * because an import refuses a sequence name that exists already. The ROST tests also derive wave
 * ratios for a second baseline from the bands stored by the import.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataSeqImportFixture.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"

namespace stavix::dsimport {
namespace {

using Lines = std::vector<String>;

// Writes rows with Python's csv module (delimiter ";"); false when Python is missing.
bool WriteCsvWithPython(const fs::path& file, const std::vector<std::vector<std::string>>& rows) {
  const fs::path script = file.parent_path() / "write_csv.py";
  // The rows are written into the script as a Python list, for example [['0.5','12.3',],]; Python
  // accepts the trailing commas. Fields are not escaped, so they must hold no single quote and no
  // backslash.
  std::string data = "[";
  for (const auto& row : rows) {
    data += "[";
    for (const std::string& f : row) data += "'" + f + "',";
    data += "],";
  }
  data += "]";
  std::ofstream(script) << "import csv,sys\n"
                           "with open(sys.argv[1],'w',newline='',encoding='utf-8') as f:\n"
                           "  w=csv.writer(f,delimiter=';')\n"
                           "  for r in " + data + ":\n"
                           "    w.writerow(r)\n";
  const std::string cmd = "python3 '" + script.string() + "' '" + file.string() + "'";
  // The exit status alone is not enough; the file must exist too, or the caller skips its test.
  return std::system(cmd.c_str()) == 0 && fs::exists(file);
}

TEST_F(DSImportFixture, CsvColumnsSplitAtTheListSeparator) {
  const fs::path file = dir_ / "import" / "cpt.csv";
  if (!WriteCsvWithPython(file, {{"0.5", "12.3"}, {"1.0", "14.1"}})) GTEST_SKIP() << "python3 is missing";
  TestFilter f;
  f.AddSerie(u"Cone");
  f.ImportFileName = FromUtf8(file.string());
  object_->DATASEQ_Import(f);
  // The series "Cone" takes the second column, while the first gives the depths. In a record,
  // field 3 holds the depth and field 4 the value.
  ASSERT_EQ(Values(u"Cone"), (std::vector<double>{12.3, 14.1}));
  TSClass_Table* t = object_->DATASEQ_FindTableByName(u"Cone");
  EXPECT_DOUBLE_EQ(t->GetRecord(0)->GetValueReal(3), 0.5);
  EXPECT_DOUBLE_EQ(t->GetRecord(1)->GetValueReal(3), 1.0);
  // The text is stored with the two decimals that AddSerie sets by default, so 12.3 becomes 12.30.
  EXPECT_EQ(t->GetRecord(0)->GetValue(4), u"12.30");
  EXPECT_EQ(t->GetRecord(1)->GetValue(4), u"14.10");
  // one sequence only; the values reached the value table
  EXPECT_EQ(object_->DATASEQ_RegisterTable()->RecordCount(), 1);
  EXPECT_EQ(object_->DATASEQ_ValuesTable()->RecordCount(), 2);
}

TEST_F(DSImportFixture, FreeAsciiLines) {
  // The decimal delimiter works both ways: it decides how numbers are read and how the values are
  // written, so with a comma 12,3 is stored as 12,30. A number with an exponent is the exception
  // to the fixed decimals and keeps its text.
  struct Case {
    const char* name;
    std::string text;
    String delimiter;
    int reduction;
    Lines expected;
  } cases[] = {
      {"header words are no numbers", "Depth Value\r\n1.0 2.5\r\n2.0 3.5\r\n", u".", 1, {u"2.50", u"3.50"}},
      {"a line starting with a tab is read", "\t1.0\t7\r\n", u".", 1, {u"7.00"}},
      {"letters later in a line separate", "1.0m 4.25kN\r\n", u".", 1, {u"4.25"}},
      {"a comma delimiter gives comma values", "0,5 12,3\r\n1,0 14,1\r\n", u",", 1, {u"12,30", u"14,10"}},
      {"an exponent keeps its text", "1.0 1.5E2\r\n", u".", 1, {u"1.5E2"}},
      {"reduction 2 keeps the first, the extremes and the last", "1 5\n2 3\n3 9\n4 4\n", u".", 2,
       {u"5.00", u"3.00", u"9.00", u"4.00"}},
      {"an equal point is stored once", "1 5\n1 5\n2 6\n", u".", 1, {u"5.00", u"6.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case imports a series named S, which would be refused in an object that has it from the
    // case before.
    MakeObject();
    TestFilter f;
    f.AddSerie(u"S");
    f.DecimalDelimiter = c.delimiter;
    f.UsedReduction = int16_t(c.reduction);
    f.ImportFileName = Write("free.txt", c.text);
    object_->DATASEQ_Import(f);
    Lines values;
    TSClass_Table* t = object_->DATASEQ_FindTableByName(u"S");
    // A missing sequence leaves the list empty, so the comparison below reports it instead of the
    // loop using a null table.
    for (int i = 0; t && i < t->RecordCount(); ++i) values.push_back(t->GetRecord(i)->GetValue(4));
    EXPECT_EQ(values, c.expected);
  }
}

// Depth and not size sets the order of the two extremes. In the reduction case above, the smallest
// value 3 at 2 m comes before the largest 9 at 3 m; here the largest is the shallower one and
// comes first.
TEST_F(DSImportFixture, ReductionStoresTheShallowerExtremeFirst) {
  TestFilter f;
  f.AddSerie(u"S");
  f.UsedReduction = 2;
  f.ImportFileName = Write("r.txt", "1 5\n2 9\n3 1\n4 4\n5 8\n");
  object_->DATASEQ_Import(f);
  // first 5; the block 5, 9, 1, 4: largest 9 at 2 m, then smallest 1 at 3 m; the last 8
  EXPECT_EQ(Values(u"S"), (std::vector<double>{5, 9, 1, 8}));
}

TEST_F(DSImportFixture, AGapBreaksASeriesAndTwoSeriesReadTheirColumns) {
  TestFilter f;
  // Series take the value columns in the order they are added: A reads the first after the depth,
  // B the second. B has one decimal, so 20 is stored as 20.0.
  f.AddSerie(u"A").AddSerie(u"B", 1);
  f.SeriesNamePrefix = u"P ";
  // line 2 has no value for B: B gets a gap 0.01 below its last record
  f.ImportFileName = Write("two.txt", "1 10 20\n2 11\n3 12 22\n");
  object_->DATASEQ_Import(f);
  EXPECT_EQ(Values(u"P A"), (std::vector<double>{10, 11, 12}));
  const TSClass_Table* b = object_->DATASEQ_FindTableByName(u"P B");
  ASSERT_NE(b, nullptr);
  // Two values and the gap between them. The gap is a record of its own with a depth and an empty
  // value: 1 + 0.01 = 1.01, which keeps it above the next value at 3.
  ASSERT_EQ(b->RecordCount(), 3);
  EXPECT_DOUBLE_EQ(b->GetRecord(1)->GetValueReal(3), 1.01);
  EXPECT_TRUE(b->GetRecord(1)->GetValue(4).empty());
  EXPECT_EQ(b->GetRecord(0)->GetValue(4), u"20.0");
  EXPECT_EQ(b->GetRecord(2)->GetValue(4), u"22.0");
}

TEST_F(DSImportFixture, ExistingNamesAndMissingFilesFail) {
  // The names differ only in case, so the test shows that the check for existing names ignores it.
  // The message quotes the name as the filter spells it.
  object_->DATASEQ_CreateNew(u"CPT 1");
  TestFilter f;
  f.AddSerie(u"cpt 1");
  f.ImportFileName = Write("a.txt", "1 2\n");
  Lines e = ErrorLines([&] { object_->DATASEQ_Import(f); });
  EXPECT_TRUE(Holds(e, Ext_Str::ReplaceAll(GetMessage(5601), u"%s", u"cpt 1"))) << ToUtf8(e.empty() ? u"" : e[0]);

  // a file outside the import folders is refused like a missing one
  std::ofstream(dir_ / "outside.txt") << "1 2\n";
  TestFilter g;
  g.AddSerie(u"X");
  // The path begins with the import folder and leaves it again through "..", and the file does
  // exist. Comparing the start of the path would let it pass; it has to be resolved first.
  g.ImportFileName = FromUtf8((dir_ / "import" / ".." / "outside.txt").string());
  e = ErrorLines([&] { object_->DATASEQ_Import(g); });
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0], Format(GetMessage(1686), {g.ImportFileName}));
  EXPECT_TRUE(Holds(e, Format(GetMessage(2082), {g.ImportFileName})));
}

TEST_F(DSImportFixture, ImportOneSeriesIntoAnExistingSequence) {
  TSClass_Table* t = object_->DATASEQ_CreateNew(u"Old");
  // This record must be gone afterwards: importing into an existing sequence replaces its contents
  // instead of adding to them.
  TSClass_Record* r = t->AppendRecord();
  r->SetValue(3, u"9.00");
  r->SetValue(4, u"99");
  TestFilter f;
  f.ImportOneMR = true;
  // The target is chosen by its table descriptor, not by a series name, so the filter needs no
  // series here.
  f.ImportOneDesc = t->Descriptor();
  f.ImportFileName = Write("one.txt", "1 2\n");
  object_->DATASEQ_Import(f);
  EXPECT_EQ(Values(u"Old"), (std::vector<double>{2}));
  TestFilter g;
  g.ImportOneMR = true;
  // No sequence has this descriptor, and the import must report that instead of creating one.
  g.ImportOneDesc = u"SOND0099";
  g.ImportFileName = f.ImportFileName;
  EXPECT_TRUE(Holds(ErrorLines([&] { object_->DATASEQ_Import(g); }), u"internal Error: 514B/191109"));
}

// ---------------------------------------------------------------- UNIPLOT

std::string Pad(const std::string& s, size_t width) { return s.size() >= width ? s : s + std::string(width - s.size(), ' '); }
// A text longer than its column is not cut and would push the columns after it to the right, so
// the values used must fit.
std::string Right(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
// A record line: record 5, depth 9, time 10, then 11 characters per series.
std::string Record(const std::string& rec, const std::string& depth, const std::vector<std::string>& values) {
  // The fixed part is 5 + 9 + 10 = 24 characters wide, so the first value fills the 11 characters
  // after it and the second the next 11.
  std::string l = Right(rec, 5) + Right(depth, 9) + Right("0", 10);
  for (const std::string& v : values) l += Right(v, 11);
  return l + "\r\n";
}

// The three fixed columns come first and the measured ones follow; the DATA TABLE line ends the
// description and starts the records.
std::string UniplotHeader(const std::vector<std::string>& columns) {
  std::string h = "UNIPLOT data file\r\n\r\nTABLE DESCRIPTION\r\nCOLUMN ID : Columns\r\nREC : Record\r\n"
                  "DEPTH : Depth\r\nTIME : Time\r\n";
  for (const std::string& c : columns) h += c + "\r\n";
  return h + "DATA TABLE\r\n";
}

TEST_F(DSImportFixture, UniplotColumnsAndData) {
  // The filter first splits "Temp, degC" into a name and a description. Only then do Temp and temp
  // count as the same name, and both get a number. Of the six records four are stored or kept as
  // data up to the blank depth: 1, 2 and 4 count, 3 is skipped and 6 is never reached.
  const std::string text = UniplotHeader({"C1 : Temp, degC", "C2 : temp", "C3 : Cond"}) +
                           Record("1", "0.50", {"10.5", "11", "100"}) +
                           Record("2", "1.00", {"10.6", "12", "101"}) +
                           Record("3", "0.90", {"99", "99", "99"}) +  // not deeper: skipped
                           "\r\n" +                                  // a block break
                           Record("4", "1.50", {"10.7", "13", "102"}) +
                           Pad("    5", 14) + "\r\n" +  // a blank depth ends the data
                           Record("6", "2.00", {"1", "1", "1"});
  TestFilter f;
  f.UniPlot = true;
  f.SeriesNamePrefix = u"U ";
  f.ImportFileName = Write("u.txt", text);
  object_->DATASEQ_Import(f);
  // The 0 is the gap record that the block break puts between 10.6 and 10.7; the skipped 99 does
  // not appear.
  EXPECT_EQ(Values(u"U Temp (1)"), (std::vector<double>{10.5, 10.6, 0, 10.7}));
  EXPECT_EQ(Values(u"U temp (2)"), (std::vector<double>{11, 12, 0, 13}));
  EXPECT_EQ(Values(u"U Cond"), (std::vector<double>{100, 101, 0, 102}));
  const TSClass_Table* t = object_->DATASEQ_FindTableByName(u"U Cond");
  // The gap lies 0.001 below the last depth of 1.00, closer than the 0.01 used for free text.
  EXPECT_DOUBLE_EQ(t->GetRecord(2)->GetValueReal(3), 1.001);  // the gap below the block
  EXPECT_EQ(t->GetRecord(0)->GetValue(4), u"100.0000");        // four decimals
  // the parameter description reaches the register
  EXPECT_EQ(object_->DATASEQ_GetUniplotParamDescription(
                object_->DATASEQ_FindTableByName(u"U Temp (1)")->Descriptor()),
            u"degC");
}

TEST_F(DSImportFixture, UniplotFailures) {
  std::vector<std::string> many;
  // 129 series are one more than the limit allows.
  for (int i = 0; i < 129; ++i) many.push_back("C" + std::to_string(i) + " : P" + std::to_string(i));
  struct Case {
    const char* name;
    std::string text;
    uint16_t message;
  } cases[] = {
      {"no key word", "TABLE DESCRIPTION\r\nDATA TABLE\r\n", 1938},
      {"more than 128 series", UniplotHeader(many), 1787},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeObject();
    TestFilter f;
    f.UniPlot = true;
    f.ImportFileName = Write("bad.txt", c.text);
    const Lines e = ErrorLines([&] { object_->DATASEQ_Import(f); });
    // The errors are stacked: the cause comes first, and the two messages that name the import
    // file come last.
    ASSERT_GE(e.size(), 3u);
    // Only the first 12 characters are compared, so differences in the text after them do not
    // matter.
    EXPECT_EQ(e[0].substr(0, 12), GetMessage(c.message).substr(0, 12));
    EXPECT_EQ(e[e.size() - 2], Format(GetMessage(1686), {f.ImportFileName}));
    EXPECT_EQ(e.back(), Format(GetMessage(2082), {f.ImportFileName}));
  }
}

// ---------------------------------------------------------------- ROST

class RostImport : public DSImportFixture {
 protected:
  // A ROST set: limits f1 = 4, f2 = 8, f3 = 12 and a reference spectrum of
  // one value per channel (1 ... 300 in steps of 2 hold value 1: total
  // T = 150, area 300000).
  String WriteRost(double storedArea, const std::string& pstValue = "1") {
    std::string head;
    for (int i = 1; i <= 9; ++i) head += "line " + std::to_string(i) + "\r\n";
    head += Ext_Str::FloatToDotStrGeneral(storedArea).empty() ? "" : ToUtf8(Ext_Str::FloatToDotStrGeneral(storedArea));
    head += ",x\r\n";
    for (int i = 11; i <= 14; ++i) head += "line " + std::to_string(i) + "\r\n";
    head += "4,8,12\r\n";
    std::string pst;
    // The odd channels 1 to 299 make 150 entries, so the total T is 150 for a value of 1 and 0 for
    // a value of 0.
    for (int ch = 1; ch <= 300; ch += 2) pst += std::to_string(ch) + " " + pstValue + "\r\n";
    // the total signal: 3000 and 1500 at two depths
    const std::string avd = "Depth Signal\r\n1.00 3000\r\n2.00 1500\r\n";
    // the spectra: depth, then 150 channel values
    auto spectrum = [](const std::string& depth, int a) {
      std::string l = depth;
      // Only the first three channel values differ between the depths. They all fall into band 1,
      // so the other bands are equal at both depths.
      for (int i = 0; i < 150; ++i) l += " " + std::to_string(i < 3 ? a : 1);
      return l + "\r\n";
    };
    const std::string fvd = "Header\r\n" + spectrum("1.00", 3) + spectrum("2.00", 1);
    Write("probe.PST", pst);
    Write("probe.AVD", avd);
    Write("probe.FVD", fvd);
    // The four files share one base name. The caller gets the .ROS name, while the import leaves
    // the .FVD name in the filter.
    return Write("probe.ROS", head);
  }
};

TEST_F(RostImport, EvaluatesBandsAndTheWaveRatio) {
  TestFilter f;
  // The lower-case spelling selects the ROST import just as the upper-case one in the failure test
  // does.
  f.Descriptor = u"rostsond";
  f.RostBaseLine = 0.5;
  f.ImportFileName = WriteRost(300000);
  object_->DATASEQ_Import(f);
  // With the area of 300000, the signals 3000 and 1500 give 1.0 and 0.5 as totals. Band 1 adds up
  // to 9 and 3, which over T = 150 gives 6 and 2 percent.
  EXPECT_TRUE(f.ImportFileName.ends_with(u".FVD"));
  // total: signal / area * 100
  EXPECT_EQ(Rows(GetMessage(9097)), (Lines{u"1.00=1.00000", u"2.00=0.50000"}));
  // band 1 reads numbers 2 .. 4 (f1 div 2 + 2): 3 + 3 + 3 at 1 m, / T * 100
  EXPECT_EQ(Rows(GetMessage(9092)), (Lines{u"1.00=6.00000", u"2.00=2.00000"}));
  // band 2: numbers 5 .. 6; band 3: 7 .. 8; band 4: 9 .. 151 (143 numbers; 152 is missing)
  EXPECT_EQ(Values(GetMessage(9093)), (std::vector<double>{1.33333, 1.33333}));
  // 143 / 150 * 100 = 95.33333. A line has the depth and 150 values, so its numbers end at 151.
  EXPECT_EQ(Values(GetMessage(9095)), (std::vector<double>{95.33333, 95.33333}));
  // w = (b3 + b4 - b2 - b1) / total
  const double w1 = (1.33333 + 95.33333 - 1.33333 - 6.0) / 1.0;
  // The baseline is part of the name with one decimal, so sequences for several baselines can
  // stand side by side. For the first depth the ratio is 89.33333.
  const std::vector<double> plus = Values(GetMessage(9096) + u"+ (0.5)");
  ASSERT_EQ(plus.size(), 2u);
  // The stored texts are rounded to five decimals, so an exact comparison would be too strict.
  EXPECT_NEAR(plus[0], w1, 1e-4);
  EXPECT_EQ(Values(GetMessage(9096) + u"- (0.5)")[0], -plus[0]);
  EXPECT_TRUE(object_->DATASEQ_CanChangeRostBasis());

  // a baseline above every total gives zeros
  object_->DATASEQ_ChangeRostBasis(5);
  EXPECT_EQ(Rows(GetMessage(9096) + u"+ (5.0)"), (Lines{u"1.00=0.00000", u"2.00=0.00000"}));
  EXPECT_EQ(Rows(GetMessage(9096) + u"- (5.0)"), (Lines{u"1.00=0.00000", u"2.00=0.00000"}));
  // the same baseline again: the sequences exist
  EXPECT_FALSE(ErrorLines([&] { object_->DATASEQ_ChangeRostBasis(5); }).empty());
}

TEST_F(RostImport, Failures) {
  // The first case stores an area 0.2 away from the computed 300000, and the message names the
  // computed value first, then the stored one. In the second case both areas are 0 and agree, so
  // the failure must come from the spectrum, whose total would be the divisor.
  struct Case {
    const char* name;
    double area;
    std::string pstValue;
    String expected;
  } cases[] = {
      {"area off by 0.2", 300000.2, "1",
       Format(GetMessage(2644), {Ext_Str::FloatToDotStrGeneral(300000), Ext_Str::FloatToDotStrGeneral(300000.2)})},
      {"a zero spectrum", 0, "0", String()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeObject();
    TestFilter f;
    f.Descriptor = u"ROSTSOND";
    f.ImportFileName = WriteRost(c.area, c.pstValue);
    const Lines e = ErrorLines([&] { object_->DATASEQ_Import(f); });
    ASSERT_GE(e.size(), 2u);
    // The zero spectrum fixes no wording for its first message; for that case only the last
    // message and the missing band are checked.
    if (!c.expected.empty()) EXPECT_EQ(e[0], c.expected);
    EXPECT_EQ(e.back(), Format(GetMessage(1629), {f.ImportFileName}));
    // A failed import must not leave band sequences behind, as the baseline change would take them
    // for valid input.
    EXPECT_EQ(object_->DATASEQ_FindTableByName(GetMessage(9092)), nullptr);
  }
  // the baseline change needs the band sequences
  MakeObject();
  // The new object has no sequences. The query answers false without raising an error, while the
  // change itself fails and names the first band as the missing one.
  EXPECT_FALSE(object_->DATASEQ_CanChangeRostBasis());
  const Lines e = ErrorLines([&] { object_->DATASEQ_ChangeRostBasis(1); });
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0], Format(GetMessage(2648), {GetMessage(9092)}));
}

}  // namespace
}  // namespace stavix::dsimport
