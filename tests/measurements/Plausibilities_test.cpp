/*
 * Checks a collection of plausibility rules: the defaults of a new rule, copying, validation,
 * queries over the whole collection, and the text form used for export and import. The tests share
 * a fixture that creates an empty rule collection and a scratch folder for each test, so rules are
 * added through the fixture and read back by index. Export and import are tied together by one
 * golden file: export must reproduce it byte for byte, and import must read it back into the same
 * rules. Hand-written input files cover encodings, line forms and errors.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_Plausibilities.h"
#include "MeasurementFakes.h"

using namespace stavix;
using namespace stavix::test;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF pairs and encoded letters as they are on disk, so comparing two results
// compares the files byte for byte. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The length comes from the string and not from a terminating zero, so UTF-16 text with its zero
// bytes is written whole. The stream closes on return, which flushes the file before an import
// opens it. An existing file is replaced.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// The golden text lies beside the tests of this area.
const fs::path kGolden = fs::path(STAVIX_TEST_DATA).parent_path() / "measurements" / "data" / "plausibilities.txt";

// Holds the rule collection under test and a folder for its files. GoogleTest builds a new fixture
// object for each test, so no rules carry over from one test to the next.
class PlausibilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeasurementMethodClasses();
    rules = TS_Stavix::CreateRoot<TSClass_Plausibilities>();
    // The process id in the folder name keeps test processes that run at the same time from
    // deleting each other's files in TearDown.
    dir = fs::temp_directory_path() / ("stavix_plausi_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The rule belongs to the collection, and the returned pointer is only for further settings. It
  // must not be used after FreeAll or after the rule has been freed.
  TSClass_Plausibility* Add(const String& name, const String& formula, const String& message = String()) {
    TSClass_Plausibility* r = rules->AddRule();
    r->SetName(name);
    r->SetFormula(formula);
    r->SetMessageMacro(message);
    return r;
  }
  std::vector<String> Names() const {
    std::vector<String> n;
    for (int i = 0; i < rules->Count(); ++i) n.push_back(rules->Rule(i)->Name());
    return n;
  }
  // Only builds the path, so a test can also name a file that does not exist.
  String File(const char* name) const { return FromUtf8((dir / name).string()); }
  StavixPtr<TSClass_Plausibilities> rules;
  fs::path dir;
};

TEST_F(PlausibilitiesTest, NewRuleDefaults) {
  TSClass_Plausibility* r = rules->AddRule();
  EXPECT_EQ(r->Name(), GetMessage(1042));
  EXPECT_EQ(r->GetPlausiType(), TPlausiType::pt_Error);
  EXPECT_EQ(r->GetPlausiMode(), TPlausiMode::pm_UnPlausible);
  EXPECT_TRUE(r->PlausiEnabled());
  EXPECT_TRUE(r->IsPlausible);
  EXPECT_EQ(r->PlausiState, TPlausiState::pstate_notCalculated);
  EXPECT_EQ(r->DestFieldIndex, -1);
  // A condition counts for the record only once the rule has been calculated and found not
  // plausible. The fresh rule is neither, and the two assignments below bring it into that state.
  EXPECT_FALSE(r->RecordConditionTrue());
  r->PlausiState = TPlausiState::pstate_Calculated;
  r->IsPlausible = false;
  EXPECT_TRUE(r->RecordConditionTrue());
}

TEST_F(PlausibilitiesTest, StoredValuesAreKeptOnRead) {
  // Each stored value differs from the default of a new rule, so a copy that fell back to defaults
  // would be noticed. The empty name matters most, because a new rule starts with message 1042 as
  // its name.
  TSClass_Plausibility* r = Add(u"", u"$A$>1");
  r->SetPlausiType(TPlausiType::pt_RecordReadOnly);
  r->SetPlausiMode(TPlausiMode::pm_Plausible);
  r->SetPlausiEnabled(false);
  auto copy = rules->CreateCopy();
  auto* c = static_cast<TSClass_Plausibilities*>(copy.get())->Rule(0);
  EXPECT_EQ(c->Name(), u"");  // not the default name
  EXPECT_EQ(c->GetPlausiType(), TPlausiType::pt_RecordReadOnly);
  EXPECT_EQ(c->GetPlausiMode(), TPlausiMode::pm_Plausible);
  EXPECT_FALSE(c->PlausiEnabled());
}

TEST_F(PlausibilitiesTest, PlausibleCondition) {
  TSClass_Plausibility* r = rules->AddRule();
  // The mode says what a true condition means. With pm_UnPlausible a true condition marks the data
  // as implausible, with pm_Plausible as plausible, so the result equals the condition only in the
  // second mode.
  const struct {
    TPlausiMode mode;
    bool condition, plausible;
  } cases[] = {{TPlausiMode::pm_UnPlausible, true, false},
               {TPlausiMode::pm_UnPlausible, false, true},
               {TPlausiMode::pm_Plausible, true, true},
               {TPlausiMode::pm_Plausible, false, false}};
  for (const auto& c : cases) {
    r->SetPlausiMode(c.mode);
    EXPECT_EQ(r->IsPlausibleCondition(c.condition), c.plausible);
  }
}

TEST_F(PlausibilitiesTest, Validation) {
  TSClass_Plausibility* a = Add(u"Range", u"$PH$ > 14");
  TSClass_Plausibility* b = Add(u"", u"$PH$ < 0");
  // Rule b goes through each state in turn while a keeps the name Range. RANGE is refused as a
  // duplicate because names are compared ignoring case, and a missing formula is refused even when
  // the name is free.
  const struct {
    const char16_t* name;
    const char16_t* formula;
    int message;  // 0: valid
  } cases[] = {{u"", u"$PH$ < 0", 7042}, {u"RANGE", u"$PH$ < 0", 1644}, {u"Low", u"", 6065}, {u"Low", u"$PH$ < 0", 0}};
  for (const auto& c : cases) {
    b->SetName(c.name);
    b->SetFormula(c.formula);
    // A new info object per case keeps the message of one failed check from showing up in the
    // next, which matters for the last, valid case, where the message must be empty.
    TTS_ValidInfo info;
    EXPECT_EQ(b->ClassIsValid(info), c.message == 0) << ToUtf8(c.name);
    EXPECT_EQ(info.ErrorMessage, c.message ? GetMessage(uint16_t(c.message)) : String()) << ToUtf8(c.name);
  }
  TTS_ValidInfo info;
  // By now b is called Low, so a has no rival, and its own name must not count as a duplicate of
  // itself.
  EXPECT_TRUE(a->ClassIsValid(info));
}

TEST_F(PlausibilitiesTest, QueriesOverTheRules) {
  TSClass_Plausibility* a = Add(u"Chloride", u"$W01:CL$ > $W02:LIM$", u"$W03:CL$ too high");
  TSClass_Plausibility* b = Add(u"Chloride 2", u"$B$ > $A$", u"$A$ and $C$");
  a->SetPlausiType(TPlausiType::pt_RecordReadOnly);
  b->SetPlausiType(TPlausiType::pt_Message);
  b->SetPlausiEnabled(false);

  // B and A come from the formula, A and C from the message. A occurs in both and is listed once.
  EXPECT_EQ(b->GetMacroVariables(), (std::vector<String>{u"A", u"B", u"C"}));
  // Names are sorted and kept once ignoring case, the first spelling met staying.
  struct MacroCase {
    const char16_t *formula, *message;
    std::vector<String> variables;
  } macroCases[] = {
      {u"$w01:ph$ > $W01:LF$", u"$W01:PH$ too high", {u"W01:LF", u"w01:ph"}},
      {u"$b$ > $A$", u"$a$ and $B$ and $c$", {u"A", u"b", u"c"}},
      {u"", u"", {}},
  };
  for (const MacroCase& c : macroCases) {
    TSClass_Plausibility* rule = Add(u"Case", c.formula, c.message);
    EXPECT_EQ(rule->GetMacroVariables(), c.variables) << ToUtf8(c.formula);
    // Removes the trial rule again, because the counts below expect only a and b in the
    // collection.
    rules->FreeCollectionItem(rule);
  }
  std::vector<String> vars;
  rules->CalcAllMacroVariables(vars);
  // Rule a gives W01:CL, W02:LIM and W03:CL, and rule b gives A, B and C.
  EXPECT_EQ(vars.size(), 3u + 3u);

  // The code is the part of a variable before the colon, so A, B and C of rule b add nothing. W03
  // stands only in a message and therefore separates the two queries, and the entry "old" shows
  // which of them empties the list.
  std::vector<String> codes{u"old"};
  rules->GetUsedDataTypes(codes);  // formulas only, appended
  EXPECT_EQ(codes, (std::vector<String>{u"old", u"W01", u"W02"}));
  rules->GetUsedDatTypes(codes);  // emptied first, messages too
  EXPECT_EQ(codes, (std::vector<String>{u"W01", u"W02", u"W03"}));

  // Both names start with Chloride, so the count is not one of exact names. Letter case matters
  // here, unlike in the duplicate check, and an empty text matches both rules.
  EXPECT_EQ(rules->CountPlausibility(u"Chloride"), 2);
  EXPECT_EQ(rules->CountPlausibility(u"chloride"), 0);
  EXPECT_EQ(rules->CountPlausibility(u""), 2);

  EXPECT_TRUE(rules->HasReadOnlyConditions());
  EXPECT_FALSE(rules->HasValidationConditions());
  // Rule b is disabled and still found, so this query goes by type alone. The read-only query does
  // heed the enabled state, as its change after a is disabled shows.
  EXPECT_TRUE(rules->HasPlausibilitiesTypes(TPlausiType::pt_Message));
  EXPECT_FALSE(rules->HasPlausibilitiesTypes(TPlausiType::pt_Error));
  a->SetPlausiEnabled(false);
  EXPECT_FALSE(rules->HasActivePlausi());
  EXPECT_FALSE(rules->HasReadOnlyConditions());

  auto target = TS_Stavix::CreateRoot<TSClass_Plausibilities>();
  // This rule must vanish: a count of 2 instead of 3 shows that the target is emptied before it is
  // filled.
  target->AddRule();
  rules->GetPlausibilities(*target, 0);  // every rule, disabled ones too
  EXPECT_EQ(target->Count(), 2);
  // A mask other than 0 selects by type. Rule a is pt_RecordReadOnly and drops out, while b stays
  // although it is disabled.
  rules->GetPlausibilities(*target, PlausiTypes(TPlausiType::pt_Message) | PlausiTypes(TPlausiType::pt_Error));
  ASSERT_EQ(target->Count(), 1);
  EXPECT_EQ(target->Rule(0)->Name(), u"Chloride 2");
}

TEST_F(PlausibilitiesTest, ExportWritesTheGoldenText) {
  Add(u"pH range", u"$PH$ < 4 OR $PH$ > 10", u"The pH value $PH$ is outside 4 to 10");
  Add(u"Chloride [CL]", u"$W01:CL$ > 250");
  Add(u"Without formula", u"", u"not written");
  Add(u"Ölgehalt", u"$OEL$ > 1", u"Öl: $OEL$ mg/l");
  const String file = File("export.txt");
  rules->ExportPlausis(file);
  EXPECT_EQ(ReadBytes(ToUtf8(file)), ReadBytes(kGolden));
}

TEST_F(PlausibilitiesTest, ImportNamesRepeatedRulesWithACount) {
  // With both names already taken, the imported rule has to move on to (3). Import appends, so the
  // two old rules keep positions 0 and 1 and the imported ones start at 2.
  Add(u"pH range", u"old");
  Add(u"pH range (2)", u"old");
  rules->ImportPlausis(FromUtf8(kGolden.string()));
  EXPECT_EQ(Names(), (std::vector<String>{u"pH range", u"pH range (2)", u"pH range (3)", u"Chloride [CL]",
                                          u"Without formula", u"Ölgehalt"}));
  TSClass_Plausibility* ph = rules->Rule(2);
  EXPECT_EQ(ph->Formula(), u"$PH$ < 4 OR $PH$ > 10");
  EXPECT_EQ(ph->MessageMacro(), u"The pH value $PH$ is outside 4 to 10");
  EXPECT_EQ(rules->Rule(3)->MessageMacro(), u"");
  EXPECT_EQ(rules->Rule(5)->MessageMacro(), u"Öl: $OEL$ mg/l");
  // the text form carries no kind: imported rules have the defaults
  EXPECT_EQ(ph->GetPlausiType(), TPlausiType::pt_Error);
  // a rule exported without formula comes back without one and is invalid
  TTS_ValidInfo info;
  EXPECT_FALSE(rules->Rule(4)->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(6065));
}

TEST_F(PlausibilitiesTest, RoundTrip) {
  rules->ImportPlausis(FromUtf8(kGolden.string()));
  const String file = File("again.txt");
  rules->ExportPlausis(file);
  EXPECT_EQ(ReadBytes(ToUtf8(file)), ReadBytes(kGolden));
}

TEST_F(PlausibilitiesTest, ImportLineForms) {
  const struct {
    const char* text;
    std::vector<String> names, formulas, messages;
  } cases[] = {
      // Windows-1252 without byte-order mark, LF line ends
      {"[PLAUSIBILITIES]\n[\xD6l]\n$A$>1|\xD6l zu hoch\n", {u"Öl"}, {u"$A$>1"}, {u"Öl zu hoch"}},
      // a later line overwrites; the text after a second bar is dropped
      {"[PLAUSIBILITIES]\r\n[R]\r\n$A$|x\r\n$B$|m|rest\r\n", {u"R"}, {u"$B$"}, {u"m"}},
      // an empty line after a rule empties its formula and message
      {"[PLAUSIBILITIES]\r\n[R]\r\n$A$|x\r\n\r\n", {u"R"}, {u""}, {u""}},
      // another first line (letter case) imports nothing
      {"[Plausibilities]\r\n[R]\r\n$A$|x\r\n", {}, {}, {}},
  };
  for (const auto& c : cases) {
    // Import appends to what is there, so the rules of the previous case have to go first.
    rules->FreeAll();
    const String file = File("in.txt");
    WriteBytes(ToUtf8(file), c.text);
    rules->ImportPlausis(file);
    ASSERT_EQ(Names(), c.names) << c.text;
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(rules->Rule(int(i))->Formula(), c.formulas[i]) << c.text;
      EXPECT_EQ(rules->Rule(int(i))->MessageMacro(), c.messages[i]) << c.text;
    }
  }
}

// A file saved as UTF-16 is read by its byte-order mark, either byte order.
TEST_F(PlausibilitiesTest, ImportReadsUtf16FilesByTheirByteOrderMark) {
  const String text = u"[PLAUSIBILITIES]\r\n[\u00D6l]\r\n$A$>1|\u00D6l zu hoch\r\n";
  for (const bool littleEndian : {true, false}) {
    // The mark is FF FE for low byte first and FE FF for high byte first. The letter U+00D6 then
    // follows as D6 00 or as 00 D6.
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t c : text) {
      const char lo = char(c & 0xFF), hi = char(c >> 8);
      bytes += littleEndian ? lo : hi;
      bytes += littleEndian ? hi : lo;
    }
    rules->FreeAll();
    const String file = File("utf16.txt");
    WriteBytes(ToUtf8(file), bytes);
    rules->ImportPlausis(file);
    ASSERT_EQ(Names(), std::vector<String>{u"\u00D6l"}) << littleEndian;
    EXPECT_EQ(rules->Rule(0)->Formula(), u"$A$>1");
    EXPECT_EQ(rules->Rule(0)->MessageMacro(), u"\u00D6l zu hoch");
  }
}

TEST_F(PlausibilitiesTest, ImportErrorsEndWithTheFileLine) {
  const String bad = File("bad.txt");
  WriteBytes(ToUtf8(bad), "[PLAUSIBILITIES]\r\n$A$|before any rule\r\n");
  const String missing = File("missing.txt");
  // The first file exists but has a rule line before any rule name, the second does not exist.
  // Both errors must end with the line naming the file, and for the first the list also starts
  // with the actual cause.
  for (const String& file : {bad, missing}) {
    try {
      rules->ImportPlausis(file);
      ADD_FAILURE() << "no error for " << ToUtf8(file);
    } catch (const EStavixError& e) {
      std::vector<String> lines;
      GetErrorList(e, lines);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), GetMessageFmt(1044, {file}));
      if (file == bad) {
        EXPECT_EQ(lines.front(), GetMessage(7537));
      }
    }
  }
  // an export that cannot write raises and leaves no file
  const String unwritable = File("no-such-folder/out.txt");
  EXPECT_ANY_THROW(rules->ExportPlausis(unwritable));
  EXPECT_FALSE(fs::exists(ToUtf8(unwritable)));
  // rules appended before a failure stay
  WriteBytes(ToUtf8(bad), "[PLAUSIBILITIES]\r\n[R]\r\n$A$|x\r\n");
  rules->ImportPlausis(bad);
  EXPECT_EQ(rules->Count(), 1);
}

TEST_F(PlausibilitiesTest, OwnersOfARule) {
  // The answer depends on where the rule collection hangs: below a data type the rule belongs to
  // it, while a rule in a root collection does not. The description must stay alive as long as the
  // data type and rule pointers are used.
  auto description = TS_Stavix::CreateRoot(FakeDescription::StaticClassInfo());
  FakeDataType* dt = static_cast<FakeDescription*>(description.get())->AddDataType({u"W01"});
  auto* inDataType = MakeChild<TSClass_Plausibilities>(*dt)->AddRule();
  EXPECT_TRUE(inDataType->IsDataType());
  EXPECT_FALSE(inDataType->IsReportPlausibility());
  EXPECT_FALSE(rules->AddRule()->IsDataType());
}

}  // namespace
