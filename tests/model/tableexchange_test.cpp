// Tables read from delimited text and instrument exports, written as
// delimited text, CSV (read back by Python's csv module) and Maxima
// matrices; the pivot of long measurement tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;
using Ext_Str::StringList;

namespace {

namespace fs = std::filesystem;

// Registers the model classes before it creates the root, so a test needs no setup of its own.
// Several tests call it more than once in one process, so repeated registration has to be
// harmless.
StavixPtr<TSClass_Table> NewTable() {
  AddModelClasses();
  return TS_Stavix::CreateRoot<TSClass_Table>();
}

std::vector<String> FieldNames(const TSClass_Table& t) {
  std::vector<String> names;
  for (int i = 0; i < t.FieldDefs()->Count(); ++i) names.push_back(t.FieldDefs()->Field(i)->Field_Name());
  return names;
}

// Reads each record across the full field count, not across the parts its own line had. A record
// from a short line must therefore answer for the later columns too: "1;2" beside "3;4;5" is
// expected as 1, 2 and an empty value.
std::vector<std::vector<String>> Rows(const TSClass_Table& t) {
  std::vector<std::vector<String>> rows;
  for (int i = 0; i < t.RecordCount(); ++i) {
    rows.emplace_back();
    for (int f = 0; f < t.FieldDefs()->Count(); ++f) rows.back().push_back(t.GetRecord(i)->GetValue(f));
  }
  return rows;
}

// Binary mode keeps \r\n as written, so line ends can be compared exactly. A file that can't be
// opened gives an empty string, which then fails the comparison.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary and closes at the end of this statement, so the bytes are on file
  // before the code under test opens it.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Collects standard output only and drops the exit status. A command that fails shows up as
// missing output in the caller's comparison.
std::string RunAndCapture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A folder of its own for the files of one test, set as the only
// table-file folder.
class TableFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs out of each other's files. The folder
    // is still removed first, because an aborted run with the same id could have left files
    // behind.
    dir = fs::temp_directory_path() /
          ("stavix_tableio_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // Only the data subfolder becomes a root. Files put directly into dir are therefore outside
    // it, which the refusal cases rely on.
    SetTableFileRoots({FromUtf8((dir / "data").string())});
  }
  void TearDown() override {
    // The roots are global state. Clearing them keeps a later test from reading through a folder
    // that no longer exists.
    SetTableFileRoots({});
    fs::remove_all(dir);
  }
  String Name(const fs::path& p) const { return FromUtf8(p.string()); }
  fs::path dir;
};

}  // namespace

TEST(TableReadFromASCII, SplitsLinesIntoTextColumns) {
  struct Case {
    const char* what;
    StringList lines;
    char16_t delimiter;
    bool header;
    std::vector<String> fields;
    std::vector<std::vector<String>> rows;
  };
  // In the blank-delimited cases a run of three or four blanks counts as two delimiters, so "1
  // 2" gives 1, an empty part and 2. In the trimming case the header "x ; y;" has an empty third
  // part, and that column takes the generated name Col 3.
  const Case cases[] = {
      {"header names, empty part kept", {u"a;b;c", u"1;;3"}, u';', true, {u"a", u"b", u"c"}, {{u"1", u"", u"3"}}},
      {"later line widens", {u"1;2", u"3;4;5"}, u';', false, {u"Col 1", u"Col 2", u"Col 3"},
       {{u"1", u"2", u""}, {u"3", u"4", u"5"}}},
      {"four blanks become two", {u"1    2"}, u' ', false, {u"Col 1", u"Col 2", u"Col 3"}, {{u"1", u"", u"2"}}},
      {"three blanks become two", {u"1   2"}, u' ', false, {u"Col 1", u"Col 2", u"Col 3"}, {{u"1", u"", u"2"}}},
      {"parts trimmed, empty line is an empty record, trailing delimiter is a part",
       {u"x ; y;", u"", u" 7 ;8 ; "}, u';', true, {u"x", u"y", u"Col 3"}, {{u"", u"", u""}, {u"7", u"8", u""}}},
      {"backslash fields", {u"OCT>1\\2026-01-02 10:00"}, u'\\', false, {u"Col 1", u"Col 2"},
       {{u"OCT>1", u"2026-01-02 10:00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = NewTable();
    t->ReadFromASCII(c.lines, c.delimiter, c.header);
    EXPECT_EQ(FieldNames(*t), c.fields);
    EXPECT_EQ(Rows(*t), c.rows);
    // Columns read from text are plain text fields of length 255, whatever their content looks
    // like; "1" does not make a number field.
    for (int f = 0; f < t->FieldDefs()->Count(); ++f) {
      EXPECT_EQ(t->FieldDefs()->Field(f)->Field_Type(), u"C");
      EXPECT_EQ(t->FieldDefs()->Field(f)->Field_Len(), 255);
    }
  }
}

TEST(TableReadFromASCII, TooManyColumnsLinesOrValuesAreRefused) {
  auto t = NewTable();
  // The first line is acceptable and the second has kMaxTableTextColumns + 1 delimiters, hence two
  // parts more than allowed. The zero counts afterwards show that the good line left neither
  // fields nor records behind.
  StringList lines{u"1;2", String(size_t(kMaxTableTextColumns) + 1, u';')};
  EXPECT_THROW(t->ReadFromASCII(lines, u';', false), EStavixError);
  EXPECT_EQ(t->FieldDefs()->Count(), 0);
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_THROW(t->ReadFromASCII(StringList(kMaxTableTextLines + 1), u';', false), EStavixError);
  EXPECT_EQ(t->RecordCount(), 0);
  // Four values a line make the total number of values the limit that is hit. If the limit were
  // 10, 10 / 4 + 1 = 3 lines would hold 12 values and be refused, and after pop_back 2 lines with
  // 8 values would pass.
  StringList many(kMaxTableTextValues / 4 + 1, u"1;2;3;4");
  EXPECT_THROW(t->ReadFromASCII(many, u';', false), EStavixError);
  EXPECT_EQ(t->RecordCount(), 0);
  many.pop_back();
  t->ReadFromASCII(many, u';', false);
  EXPECT_EQ(size_t(t->RecordCount()), many.size());
}

TEST_F(TableFiles, ReadsOnlyFilesInsideTheTableFolders) {
  // UTF-8 with byte-order mark, then an ANSI file (0xE4 is a-umlaut).
  WriteBytes(dir / "data" / "utf8.txt", "\xEF\xBB\xBFName;Wert\r\nK\xC3\xA4se;1.5\r\n");
  WriteBytes(dir / "data" / "sub" / "ansi.txt", "Name;Wert\nK\xE4se;2\n");
  WriteBytes(dir / "outside.txt", "a;b\n");
  auto t = NewTable();
  t->ReadFromASCII(Name(dir / "data" / "utf8.txt"), u';', true);
  EXPECT_EQ(Rows(*t), (std::vector<std::vector<String>>{{u"K\u00E4se", u"1.5"}}));
  auto a = NewTable();
  // A relative name is resolved against the table folder, not the working directory, and may lead
  // into a subfolder.
  a->ReadFromASCII(u"sub/ansi.txt", u';', true);
  EXPECT_EQ(Rows(*a), (std::vector<std::vector<String>>{{u"K\u00E4se", u"2"}}));

  // The second and third names start in the data folder but climb out through "..", so comparing
  // the beginning of the path would not be enough. A missing file and an empty name give the same
  // error number as a file outside.
  for (const String& refused : {Name(dir / "outside.txt"), Name(dir / "data" / ".." / "outside.txt"),
                                String(u"../outside.txt"), Name(dir / "data" / "missing.txt"), String()}) {
    SCOPED_TRACE(ToUtf8(refused));
    auto r = NewTable();
    try {
      r->ReadFromASCII(refused, u';', true);
      // ADD_FAILURE records the failure and goes on, so the remaining names are still tried; FAIL
      // would leave the test here.
      ADD_FAILURE() << "read";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 1044);
    }
    EXPECT_EQ(r->FieldDefs()->Count(), 0);
  }
}

TEST(TableCreateASCII, HeadersAndNumbers) {
  auto t = NewTable();
  t->FieldDefs()->AddField(u"DEPTH", u"N", 10, 2, u"Depth")->SetField_Unit(u"m");
  t->FieldDefs()->AddField(u"ZERO", u"C", 10, 0, u"Zero [x]");
  t->FieldDefs()->AddField(u"ONE", u"C", 10, 0, u"One");
  t->FieldDefs()->AddField(u"TXT", u"C", 10, 0, u"");
  TSClass_Record* r = t->AppendRecord();
  for (auto [f, v] : {std::pair{0, u"2.5"}, {1, u"0.0"}, {2, u"5"}, {3, u"a.b"}}) r->SetValue(f, v);
  r = t->AppendRecord();
  // Field 3 stays unset in this record, which is why its expected lines end with a delimiter.
  for (auto [f, v] : {std::pair{0, u"-1.25"}, {1, u"1e3"}, {2, u".5"}}) r->SetValue(f, v);

  struct Case {
    char16_t delimiter;
    TMESExportHeaderType header;
    StringList lines;
  };
  // With ';' the decimal point becomes a comma, also in text fields: 2.5 gives 2,5 and .5 gives
  // ,5. The values 0.0, 1e3 and a.b stay as they are. With ',' or a tab the point is kept, since a
  // comma would clash with the first of these delimiters.
  const Case cases[] = {
      {u';', meh_None, {u"2,5;0.0;5;a.b", u"-1,25;1e3;,5;"}},
      {u';', meh_Shortname, {u"DEPTH;ZERO;ONE;TXT", u"2,5;0.0;5;a.b", u"-1,25;1e3;,5;"}},
      {u',', meh_ShortWithUnit, {u"DEPTH [m],ZERO,ONE,TXT", u"2.5,0.0,5,a.b", u"-1.25,1e3,.5,"}},
      // the empty long name at the end leaves no trailing delimiter
      {u'\t', meh_Longname, {u"Depth\tZero [x]\tOne", u"2.5\t0.0\t5\ta.b", u"-1.25\t1e3\t.5\t"}},
      {u'\t', meh_LongWithUnit, {u"Depth [m]\tZero [x]\tOne", u"2.5\t0.0\t5\ta.b", u"-1.25\t1e3\t.5\t"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.header));
    // The line already in the list must survive, because CreateASCII appends to the caller's list
    // instead of replacing it.
    StringList lines{u"kept"};
    t->CreateASCII(lines, c.delimiter, c.header);
    StringList expected{u"kept"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(TableFiles, MaximaMatrixFile) {
  auto t = NewTable();
  t->FieldDefs()->AddField(u"A", u"N", 4, 0);
  t->FieldDefs()->AddField(u"B", u"N", 4, 0);
  for (auto [a, b] : {std::pair{u"1", u"2"}, {u"3", u"4"}}) {
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, a);
    r->SetValue(1, b);
  }
  // The target lies outside the folder set as table-file root, so saving has to work where reading
  // would be refused.
  t->SaveMaximaMatrix(Name(dir / "m.mac"));
  // Rows are joined by a comma and the last one has none. The empty table below keeps the same
  // frame with no rows between the brackets.
  EXPECT_EQ(ReadBytes(dir / "m.mac"), "M : matrix(\r\n[1,2],\r\n[3,4]\r\n);\r\n");
  auto empty = NewTable();
  empty->SaveMaximaMatrix(Name(dir / "e.mac"));
  EXPECT_EQ(ReadBytes(dir / "e.mac"), "M : matrix(\r\n);\r\n");
}

// Fields holding the separator, quotes or line breaks keep their column
// when a standard CSV reader reads the file.
TEST_F(TableFiles, SimpleCSVReadBackByPython) {
  auto t = NewTable();
  for (const char16_t* f : {u"NAME", u"NOTE", u"VAL"}) t->FieldDefs()->AddField(f, u"C", 50, 0, f);
  const std::vector<std::vector<String>> values = {
      {u"B1", u"plain", u"2.5"},
      {u"B;2", u"say \"hi\"", u"0.0"},
      {u"B3", u"two\r\nlines", u""},
      {u"", u"", u"7"},
  };
  for (const auto& row : values) {
    TSClass_Record* r = t->AppendRecord();
    for (size_t f = 0; f < row.size(); ++f) r->SetValue(int(f), row[f]);
  }
  t->SaveToSimpleCSV(Name(dir / "t.csv"), meh_Shortname);
  // newline='' hands the line breaks to the csv module untouched, so \r\n inside a quoted field
  // survives. The script then replaces it by <NL>, which keeps each record on one line of output.
  const std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
      "    for row in csv.reader(f, delimiter=';'):\n"
      "        print('|'.join(v.replace('\\r\\n', '<NL>') for v in row))\n";
  WriteBytes(dir / "read.py", script);
  // Needs python3 on the PATH; without it nothing is captured and the comparison fails. The single
  // quotes keep paths with blanks in one argument.
  const std::string out = RunAndCapture("python3 '" + (dir / "read.py").string() + "' '" + (dir / "t.csv").string() + "'");
  // The split into fields shows that the quoting works: B;2 stays one value. The number 2.5
  // arrives as 2,5 while 0.0 is left alone, as in CreateASCII with ';'.
  EXPECT_EQ(out,
            "NAME|NOTE|VAL\n"
            "B1|plain|2,5\n"
            "B;2|say \"hi\"|0.0\n"
            "B3|two<NL>lines|\n"
            "||7\n");
}

TEST(TableFieldValuesToString, JoinsAndFormatsNumbers) {
  auto t = NewTable();
  t->FieldDefs()->AddField(u"V", u"C", 20, 0);
  for (const char16_t* v : {u"1.5", u"<0.25", u"abc", u"", u">3"}) t->AppendRecord()->SetValue(0, v);
  EXPECT_EQ(t->FieldValuesToString(0, u'|'), u"1.5|<0.25|abc||>3");
  Ext_Str::TLocaleSettings ls;
  ls.DecimalSeparator = u',';
  // The form with a digit count formats the number behind a leading < or > and keeps the sign:
  // <0.25 gives <0,25 and >3 gives >3,00. Text that is no number and empty values pass through, so
  // the positions in the joined string still match the records.
  EXPECT_EQ(t->FieldValuesToString(0, 2, u'|', ls), u"1,50|<0,25|abc||>3,00");
}

namespace {

// Values are assigned by position, so each row has to follow the order of fields. The fields are
// created as text, numbers included.
StavixPtr<TSClass_Table> LongTable(std::initializer_list<std::vector<const char16_t*>> rows,
                                   std::initializer_list<const char16_t*> fields) {
  auto t = NewTable();
  for (const char16_t* f : fields) t->FieldDefs()->AddField(f, u"C", 50, 0);
  for (const auto& row : rows) {
    TSClass_Record* r = t->AppendRecord();
    for (size_t f = 0; f < row.size(); ++f) r->SetValue(int(f), row[f]);
  }
  return t;
}

}  // namespace

TEST(TableTransformLDM, OneRecordPerSampleOneColumnPerParameter) {
  // Names and group values match without regard to case or outer blanks: b1 joins B1, and " Cl ",
  // cl and Cl share a column. A row with an empty value or an empty parameter adds nothing. For B1
  // and pH the later 7.3 replaces 7.1.
  auto source = LongTable({{u"B1", u"pH", u"7.1", u"lab A"},
                           {u"B1", u" Cl ", u"20", u"lab B"},
                           {u"b1", u"PH", u" 7.3 ", u"lab C"},
                           {u"B2", u"cl", u"", u"lab D"},
                           {u"B2", u"", u"5", u"lab E"},
                           {u"B2", u"Cl", u"30", u"lab F"}},
                          {u"LOC", u"PARAM", u"VALUE", u"LAB"});
  auto t = NewTable();
  ASSERT_TRUE(t->TransformLDMTable(*source, {u"loc"}, u"PARAM", u"VALUE"));
  // The group field comes first under its name in the source, then the parameters in sorted order
  // rather than in order of appearance: Cl stands before pH although pH came first.
  EXPECT_EQ(FieldNames(*t), (std::vector<String>{u"LOC", u"Cl", u"pH"}));
  EXPECT_EQ(Rows(*t), (std::vector<std::vector<String>>{{u"B1", u"20", u"7.3"}, {u"B2", u"30", u""}}));
  // The comment belongs to the row that supplied the value, so it names lab C and not lab A, whose
  // 7.1 was replaced.
  EXPECT_EQ(t->GetRecord(0)->GetValueExtRead(2)->MesComment(), u"LAB:lab C");
  EXPECT_EQ(t->GetRecord(1)->GetValueExtRead(1)->MesComment(), u"LAB:lab F");
  // Source fields that are neither group, parameter nor value are kept as field definitions in the
  // table's class data.
  auto* other = dynamic_cast<TSClass_FieldDefs*>(t->TableClassData());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->Count(), 1);
  EXPECT_EQ(other->Field(0)->Field_Name(), u"LAB");
}

// (1, 23) and (12, 3) are two samples.
TEST(TableTransformLDM, SamplesKeyedByTheTupleOfGroupValues) {
  // Joined without a separator, both pairs would read 123 and merge. The third row belongs to the
  // first sample although another one lies between them.
  auto source = LongTable({{u"1", u"23", u"pH", u"7"}, {u"12", u"3", u"pH", u"8"}, {u"1", u"23", u"Cl", u"9"}},
                          {u"A", u"B", u"PARAM", u"VALUE"});
  auto t = NewTable();
  ASSERT_TRUE(t->TransformLDMTable(*source, {u"A", u"B"}, u"PARAM", u"VALUE"));
  EXPECT_EQ(Rows(*t), (std::vector<std::vector<String>>{{u"1", u"23", u"9", u"7"}, {u"12", u"3", u"", u"8"}}));
  EXPECT_EQ(t->GetRecord(0)->GetValueExtRead(3), nullptr);  // no other fields: no comment
}

TEST(TableTransformLDM, MissingFieldsGiveFalse) {
  auto source = LongTable({{u"B1", u"pH", u"7"}}, {u"LOC", u"PARAM", u"VALUE"});
  struct Case {
    StringList groups;
    const char16_t* parameter;
    const char16_t* value;
    std::vector<String> fieldsLeft;
  };
  // Group fields found before the failure stay in the target: LOC is left even when NONE, the
  // parameter or the value field is missing.
  const Case cases[] = {
      {{}, u"PARAM", u"VALUE", {}},
      {{u"LOC", u"NONE"}, u"PARAM", u"VALUE", {u"LOC"}},
      {{u"LOC"}, u"NONE", u"VALUE", {u"LOC"}},
      {{u"LOC"}, u"PARAM", u"NONE", {u"LOC"}},
  };
  for (const Case& c : cases) {
    // The target starts with a field and a record of its own, which shows that old content is
    // cleared even when the call returns false.
    auto t = LongTable({{u"old"}}, {u"OLD"});
    EXPECT_FALSE(t->TransformLDMTable(*source, c.groups, c.parameter, c.value));
    EXPECT_EQ(FieldNames(*t), c.fieldsLeft);
    EXPECT_EQ(t->RecordCount(), 0);
  }
  // no values at all: the columns but no record
  auto empty = LongTable({{u"B1", u"pH", u" "}}, {u"LOC", u"PARAM", u"VALUE"});
  auto t = NewTable();
  EXPECT_FALSE(t->TransformLDMTable(*empty, {u"LOC"}, u"PARAM", u"VALUE"));
  EXPECT_EQ(FieldNames(*t), (std::vector<String>{u"LOC", u"pH"}));
}

TEST_F(TableFiles, OctowareExport) {
  // OCT opens a sample with id, date and time, and its seventh part is the name. EST fills the
  // second column. PPA gives a parameter whose third and fourth parts are trimmed and joined: 512
  // and uS become 512uS, 6 and .9 become 6.9.
  const std::string text =
      "PPA> pH \\x\\1\\\n"  // before the first sample: ignored
      "OCT>4711\\2026-03-04 10:15\\a\\b\\c\\d\\Spring 1\n"
      "EST>P7\n"
      "PPA> pH \\x\\ 7.2 \\ \n"
      "PPA>Cond\\x\\512\\ uS\n"
      "XYZ>ignored\\1\\2\\3\n"
      "OCT>4712\\2026-03-05\n"
      "PPA>PH\\x\\6\\.9\n";
  WriteBytes(dir / "data" / "oct.txt", text);
  auto t = NewTable();
  ASSERT_TRUE(t->TransformOctowareTable(Name(dir / "data" / "oct.txt")));
  // The second name is taken from the message table, so the expectation doesn't depend on the
  // wording of that message.
  EXPECT_EQ(FieldNames(*t),
            (std::vector<String>{u"ID", GetMessage(6211), u"SMPNAME", u"SMPDATE", u"SMPTIME", u"Cond", u"pH"}));
  // The second sample has no EST line, no name and no time. Those values must be empty and not
  // carried over from the sample before.
  EXPECT_EQ(Rows(*t), (std::vector<std::vector<String>>{
                          {u"4711", u"P7", u"Spring 1", u"2026-03-04", u"10:15", u"512uS", u"7.2"},
                          {u"4712", u"", u"", u"2026-03-05", u"", u"", u"6.9"}}));
  EXPECT_EQ(t->FieldDefs()->Field(3)->Field_Type(), u"D");
  EXPECT_EQ(t->FieldDefs()->Field(1)->Field_Len(), 100);

  // Without an OCT line there is no sample to attach values to. The columns, Cl included, are
  // still created, but the result is false.
  WriteBytes(dir / "data" / "none.txt", "PPA>Cl\\x\\1\\\nEST>P1\n");
  auto n = NewTable();
  EXPECT_FALSE(n->TransformOctowareTable(Name(dir / "data" / "none.txt")));
  EXPECT_EQ(FieldNames(*n), (std::vector<String>{u"ID", GetMessage(6211), u"SMPNAME", u"SMPDATE", u"SMPTIME", u"Cl"}));
  EXPECT_EQ(n->RecordCount(), 0);

  // The same text that was read above is now outside the root, so only its location can be the
  // reason for the refusal.
  WriteBytes(dir / "elsewhere.txt", text);
  auto outside = NewTable();
  try {
    outside->TransformOctowareTable(Name(dir / "elsewhere.txt"));
    ADD_FAILURE() << "read";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1044);
  }
}
