// The engine documents: parameter elements by property and variation type
// (checked against the input schema by xmllint), and the reader of the
// output and result documents with its caps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "calculation/TS_TolvanEngineXML.h"
#include "core/EStavixError.h"
#include "core/StavixTypes.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

using P = TTolvanParamPropertyType;
using V = TTolvanParamVariation;

// The attributes as name="value" pairs joined by blanks.
std::string AttributeText(const TTolvanXmlAttributes& a) {
  // The order of the attributes is kept and nothing is escaped, so the expected strings below also
  // fix the order in which attributes are written.
  std::string s;
  for (const auto& [n, v] : a) s += (s.empty() ? "" : " ") + ToUtf8(n) + "=\"" + ToUtf8(v) + "\"";
  return s;
}

// Automatic, UseInObjectIds, Decimals and the value fields keep their defaults. That is why most
// expected texts hold auto="false" and no use-in-object-ids.
TTolvanParameterSpec Spec(P type, V variation) {
  TTolvanParameterSpec s;
  s.GUID = u"{0A1B2C3D-0000-4000-8000-00000000000A}";
  s.Name = u"phi";
  s.PropertyType = type;
  s.Variation = variation;
  s.UnitShortName = u"kN/m2";
  return s;
}

TEST(TolvanEngineXML, ParameterAttributesByPropertyAndVariationType) {
  struct Case {
    const char* name;
    TTolvanParameterSpec spec;
    std::string expected;
  };
  // push_back stores a copy of the specification, so a block can change the same variable
  // afterwards and add it again as another case.
  std::vector<Case> cases;
  // Each expected text starts with these two attributes. The blank at the end separates them from
  // what follows.
  const std::string head = R"(guid="{0A1B2C3D-0000-4000-8000-00000000000A}" name="phi" )";
  {
    auto s = Spec(P::Numeric, V::Increment);
    // With 2 decimals the three numbers are written as 1.00, 3.00 and 0.50.
    s.IncrementStart = 1.0, s.IncrementEnd = 3.0, s.Increment = 0.5, s.Decimals = 2;
    cases.push_back({"numeric range", s,
                     head + R"(auto="false" variation="range" min-value="1.00" max-value="3.00" inc-value="0.50" )"
                            R"(type="float" unit="kN/m2")"});
  }
  {
    auto s = Spec(P::Numeric, V::Constant);
    s.Value = u"2.5";
    s.UseInObjectIds = true;
    s.Automatic = true;
    cases.push_back({"numeric constant", s,
                     head + R"(use-in-object-ids="yes" auto="true" value="2.5" type="float" unit="kN/m2")"});
  }
  {
    auto s = Spec(P::Numeric, V::List);
    // A list with one entry is written like a constant, with "value" and no variation. From two
    // entries on it becomes variation="values" with the whole list.
    s.ValueList = u"4";
    cases.push_back({"numeric list of one", s, head + R"(auto="false" value="4" type="float" unit="kN/m2")"});
    s.ValueList = u"4,5,6";
    cases.push_back(
        {"numeric list", s, head + R"(auto="false" variation="values" values="4,5,6" type="float" unit="kN/m2")"});
  }
  // A statistic variation writes neither a variation nor a value, just the type and the unit.
  cases.push_back({"numeric statistic", Spec(P::Numeric, V::Statistic), head + R"(auto="false" type="float" unit="kN/m2")"});
  cases.push_back({"numeric no value", Spec(P::Numeric, V::NoValue),
                   head + R"(auto="false" variation="noValue" type="float" unit="kN/m2")"});
  cases.push_back(
      {"numeric auto", Spec(P::Numeric, V::Auto), head + R"(auto="false" variation="auto" type="float" unit="kN/m2")"});
  {
    auto s = Spec(P::Text, V::Constant);
    // For text the type stands before the value, while for numbers it follows. The unit set by
    // Spec is not written for text.
    s.IsEnum = true;
    s.Value = u"CL";
    cases.push_back({"enumeration", s, head + R"(auto="false" type="enum" value="CL")"});
    s.Variation = V::List;
    s.ValueList = u"CL,SA";
    cases.push_back({"enumeration list", s, head + R"(auto="false" type="enum" variation="values" values="CL,SA")"});
    s.IsEnum = false;
    s.Variation = V::NoValue;
    cases.push_back({"text no value", s, head + R"(auto="false" type="string" variation="noValue")"});
  }
  {
    // A constant file name without a value is written as noValue and loses its type; with a value
    // it becomes a plain string.
    auto s = Spec(P::FileName, V::Constant);
    cases.push_back({"empty file name", s, head + R"(auto="false" variation="noValue")"});
    s.Value = u"/data/a.txt";
    cases.push_back({"file name", s, head + R"(auto="false" type="string" value="/data/a.txt")"});
  }
  // A date writes nothing beyond the common attributes and auto.
  cases.push_back({"date", Spec(P::Date, V::Constant), head + R"(auto="false")"});
  for (const Case& c : cases) EXPECT_EQ(AttributeText(TolvanParameterAttributes(c.spec)), c.expected) << c.name;
}

// Some rows are edge cases: -0.0001 rounds to zero and must lose its minus sign, infinity becomes
// zero, and -3.25 with one decimal is an exact tie that goes to the even digit, giving -3.2.
TEST(TolvanEngineXML, NumbersUseAPointAndTheirDecimals) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{2.5, 2, "2.50"}, {-0.0001, 2, "0.00"}, {1234567.891, 3, "1234567.891"}, {1.0 / 0.0, 2, "0.00"},
               {0.125, 0, "0"},  {-3.25, 1, "-3.2"}};
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(TolvanFormatNumber(c.value, c.decimals)), c.text) << c.value;
}

// A whole input document of every variation form is accepted by the schema.
TEST(TolvanEngineXML, TheInputDocumentIsValidAgainstTheSchema) {
  TTolvanXmlOut doc(u"AnalysisInputData");
  doc.Set(u"version", u"2.1").Set(u"output-filename", u"/tmp/run/output.xml");
  TTolvanXmlOut& gen = doc.Add(u"AnalysisGenerator");
  // The angle brackets, the ampersand and the quotes must be escaped in the written text, or
  // xmllint could not even parse the file.
  gen.Set(u"name", u"Footing <1> & \"2\"");
  gen.Add(u"parameter")
      .Set(u"name", u"analysisType")
      .Set(u"type", u"enum")
      .Set(u"variation", u"values")
      .Set(u"values", u"Settlement,Bearing")
      .Set(u"valuesGUID", u"{11111111-2222-3333-4444-555555555555},{11111111-2222-3333-4444-666666666666}");
  // The fields for all variations are filled for each one, so this also shows that a parameter
  // writes what its variation needs and the schema accepts the result.
  for (V v : {V::Constant, V::List, V::Increment, V::Statistic, V::NoValue, V::Auto}) {
    auto s = Spec(P::Numeric, v);
    s.Value = u"1";
    s.ValueList = u"1,2";
    // Decimals is not set here, and the range is still expected as 1.00, 3.00 and 0.50 below, so
    // the default gives two decimals.
    s.IncrementStart = 1, s.IncrementEnd = 3, s.Increment = 0.5;
    gen.AddParameter(s);
  }
  TTolvanXmlOut& gm = doc.Add(u"GroundmassModelGenerators").Add(u"GroundmassModelGenerator");
  gm.Set(u"use-in-object-ids", u"yes").Set(u"name", u"GM").Set(u"guid", u"{AAAAAAAA-0000-0000-0000-000000000001}");
  TTolvanXmlOut& unit = gm.Add(u"GroundUnitGenerator");
  unit.Add(u"parameter").Set(u"name", u"groundType").Set(u"type", u"enum").Set(u"value", u"Clay");
  TTolvanXmlOut& action = doc.Add(u"ActionGenerators").Add(u"ActionGenerator");
  action.Set(u"name", u"F").Set(u"guid", u"{BBBBBBBB-0000-0000-0000-000000000001}");
  action.Add(u"parameter")
      .Set(u"guid", u"{CCCCCCCC-0000-0000-0000-000000000001}")
      .Set(u"name", u"foundationType")
      .Set(u"type", u"enum")
      .Set(u"value", u"strip");
  action.Add(u"Sections").AddParameter(Spec(P::Numeric, V::Constant));

  const std::string text = TolvanXmlText(doc);
  // the range keeps its attribute order in the written text
  EXPECT_NE(text.find(R"(variation="range" min-value="1.00" max-value="3.00" inc-value="0.50" type="float")"),
            std::string::npos);
  const fs::path file = fs::temp_directory_path() / ("tolvan-input-" + std::to_string(::getpid()) + ".xml");
  // The stream is a temporary that closes at the end of the statement. xmllint must find the
  // complete file.
  std::ofstream(file) << text;
  // The test data path is a string literal joined at compile time. Sending the error stream to the
  // output lets a failure show what xmllint said.
  const std::string command = "xmllint --noout --relaxng '" TOLVAN_TEST_DATA "/TolvanEngineInput.rng' '" +
                              file.string() + "' 2>&1";
  std::string output;
  // Stays -1 if the command cannot be started, which makes the check for 0 fail instead of passing
  // without a validation.
  int status = -1;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) output.append(buffer, n);
    // The value is the wait status of the shell, and it is 0 when xmllint ended normally with exit
    // code 0.
    status = ::pclose(p);
  }
  fs::remove(file);
  EXPECT_EQ(status, 0) << output << "\n" << text;

  // and a document without output-filename is not
  TTolvanXmlOut bad(u"AnalysisInputData");
  bad.Add(u"AnalysisGenerator").Set(u"name", u"x");
  bad.Add(u"GroundmassModelGenerators");
  bad.Add(u"ActionGenerators");
  std::ofstream(file) << TolvanXmlText(bad);
  // A missing xmllint would give a value other than 0 here as well. The check for 0 on the first
  // document is what proves that the tool ran.
  EXPECT_NE(std::system(("xmllint --noout --relaxng '" TOLVAN_TEST_DATA "/TolvanEngineInput.rng' '" + file.string() +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);
  fs::remove(file);
}

// ---------------------------------------------------------------- reader

std::unique_ptr<TTolvanXmlNode> Parse(const std::string& text) {
  // The size is passed on its own, so the text needs no terminator and an empty string arrives as
  // a document of zero bytes. The name "doc.xml" is a label, not a file that is opened.
  return ParseTolvanXml(reinterpret_cast<const uint8_t*>(text.data()), text.size(), u"doc.xml");
}

// Element names are compared ignoring case, as MESSAGES and warnings show. The Other element
// inside Errors is not counted, while an empty Warning is.
TEST(TolvanEngineXML, MessagesCountErrorsAndWarningsOnly) {
  auto doc = Parse(R"(<Out><MESSAGES><message>first</message><Message>second</Message></MESSAGES>
    <Errors><Error><type>E</type><category>c</category><message>m1</message><ID>1</ID><analysisGUID>g</analysisGUID></Error>
            <Error><type>E</type></Error><Other/></Errors>
    <warnings><Warning/><Warning/><Warning><message>w3</message></Warning></warnings>
    <Message><Message><message>info</message></Message></Message></Out>)");
  const TTolvanEngineMessages m = ReadTolvanEngineMessages(*doc);
  EXPECT_EQ(m.ErrorCount, 2);
  EXPECT_EQ(m.WarningCount, 3);
  // the first element named Message (any case) is the execution message,
  // which has no Message children: the third group stays empty here
  ASSERT_EQ(m.Records.size(), 5u);
  EXPECT_EQ(ToUtf8(m.Records[0].Message), "m1");
  EXPECT_EQ(ToUtf8(m.Records[0].AnalysisGUID), "g");
  // Errors come before warnings in the records: two errors take the places 0 and 1, so the third
  // warning stands at 4.
  EXPECT_EQ(ToUtf8(m.Records[4].Message), "w3");
  // a document whose first Message element holds Message children records them, uncounted
  const TTolvanEngineMessages info =
      ReadTolvanEngineMessages(*Parse("<Out><Message><Message><message>info</message></Message></Message></Out>"));
  ASSERT_EQ(info.Records.size(), 1u);
  EXPECT_EQ(info.Records[0].Kind, TTolvanMessageKind::Message);
  EXPECT_EQ(ToUtf8(info.Records[0].Message), "info");
  EXPECT_EQ(info.ErrorCount + info.WarningCount, 0);
  // The execution message is the first message of the MESSAGES group. A document without one gives
  // false, which differs from an empty message.
  String first;
  ASSERT_TRUE(ReadTolvanExecuteMessage(*doc, first));
  EXPECT_EQ(ToUtf8(first), "first");
  EXPECT_FALSE(ReadTolvanExecuteMessage(*Parse("<Out/>"), first));
}

// A series becomes a sequence when it names another series as its independent one. Each line is
// the independent value with three decimals, a tab and the series' own value, for example 0.000,
// tab, 1. The shorter of the two series sets the number of lines, so 10 values over 8 depths give
// 8.
TEST(TolvanEngineXML, DataSeriesBecomeSequencesOverTheirIndependentSeries) {
  struct Case {
    const char* name;
    std::string dataSet;
    std::vector<std::string> sequences;  // name | independent | first line | line count
  } cases[] = {
      {"two over one depth",
       R"(<DataSet><parameterSeries name="depth1" unit="m" seperator=";">0;0.5;1</parameterSeries>
          <parameterSeries name="s" unit="cm" seperator=";" independent-parameter-series="DEPTH1">1;2;3</parameterSeries>
          <parameterSeries name="t" independent-parameter-series="depth1">7,8,9</parameterSeries></DataSet>)",
       {"s [cm]|depth1 [m]|0.000\t1|3", "t|depth1 [m]|0.000\t7|3"}},
      {"a single series makes none",
       R"(<DataSet><parameterSeries name="s" independent-parameter-series="s">1,2</parameterSeries></DataSet>)", {}},
      {"10 values over 8 depths give 8 lines",
       R"(<DataSet><parameterSeries name="d">1,2,3,4,5,6,7,8</parameterSeries>
          <parameterSeries name="v" independent-parameter-series="d">1,2,3,4,5,6,7,8,9,10</parameterSeries></DataSet>)",
       {"v|d|1.000\t1|8"}},
      {"an unknown independent series and an empty series are skipped",
       R"(<DataSet><parameterSeries name="d">1,2</parameterSeries><parameterSeries name="e"> </parameterSeries>
          <parameterSeries name="v" independent-parameter-series="e">1,2</parameterSeries>
          <parameterSeries name="w" independent-parameter-series="x">1,2</parameterSeries></DataSet>)",
       {}},
      {"a comma as decimal separator of depths",
       R"(<DataSet><parameterSeries name="d" seperator=";">1,5;2,25</parameterSeries>
          <parameterSeries name="v" seperator=";" independent-parameter-series="d">a;b</parameterSeries></DataSet>)",
       {"v|d|1.500\ta|2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Parse("<R>" + c.dataSet + "</R>");
    std::vector<std::string> got;
    for (const TTolvanDataSequence& s : BuildTolvanDataSequences(ReadTolvanDataSeries(*doc))) {
      std::string independent = ToUtf8(s.IndependentName);
      // The unit goes in brackets if there is one, so "depth1" with "m" compares as "depth1 [m]"
      // and "d" without a unit as plain "d".
      if (!s.IndependentUnit.empty()) independent += " [" + ToUtf8(s.IndependentUnit) + "]";
      got.push_back(ToUtf8(s.Name) + "|" + independent + "|" + (s.Lines.empty() ? "" : ToUtf8(s.Lines[0])) + "|" +
                    std::to_string(s.Lines.size()));
    }
    EXPECT_EQ(got, c.sequences);
  }
}

TEST(TolvanEngineXML, DataPointContainersWithHeaders) {
  auto doc = Parse(R"(<R><DataPointContainers>
      <DataPointContainer name="xy" full-name="Load curve"><DataPointHeaders>
        <DataPointHeader type="float" name="x" full-name="X" unit="m"/><DataPointHeader name="label"/><DataPointHeader/>
      </DataPointHeaders><DataPoints><DataPoint><v name="x">1.5</v><v name="label">a</v><v>skip</v></DataPoint>
      <DataPoint/></DataPoints></DataPointContainer>
      <DataPointContainer><DataPointHeaders/></DataPointContainer>
      <DataPointContainer name="no headers"/></DataPointContainers></R>)");
  const auto containers = ReadTolvanDataPointContainers(*doc);
  // The container with an empty header list is kept, and the one without a DataPointHeaders
  // element is left out.
  ASSERT_EQ(containers.size(), 2u);
  EXPECT_TRUE(containers[0].HasAttributes);
  EXPECT_EQ(ToUtf8(containers[0].FullName), "Load curve");
  // The third header has no name and is dropped.
  ASSERT_EQ(containers[0].Headers.size(), 2u);
  EXPECT_TRUE(containers[0].Headers[0].IsFloat());
  EXPECT_FALSE(containers[0].Headers[1].IsFloat());
  // An empty DataPoint still counts as a point. In the first point the value without a name is
  // skipped, which leaves two of three.
  ASSERT_EQ(containers[0].Points.size(), 2u);
  ASSERT_EQ(containers[0].Points[0].size(), 2u);
  EXPECT_EQ(ToUtf8(containers[0].Points[0][0].second), "1.5");
  EXPECT_FALSE(containers[1].HasAttributes);
}

TEST(TolvanEngineXML, UnreadableDocumentsAre1632) {
  const std::string deep = std::string(300 * 3, ' ');
  std::string nested;
  // The tags are balanced, so the nesting beyond the cap is the one thing wrong with this
  // document.
  for (int i = 0; i < kTolvanMaxDepth + 5; ++i) nested += "<a>";
  for (int i = 0; i < kTolvanMaxDepth + 5; ++i) nested += "</a>";
  // Two outcomes pass for each text: error 1632, or a document whose root holds no text.
  for (const std::string& text :
       {std::string(), std::string("<a>"), std::string("not xml"), nested,
        std::string(R"(<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/passwd">]><a>&e;</a>)")}) {
    try {
      auto doc = Parse(text);
      // an external entity is never loaded: the text stays empty
      EXPECT_EQ(ToUtf8(doc->Text), "") << text.substr(0, 40);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 1632) << text.substr(0, 40);
    }
  }
  EXPECT_THROW(LoadTolvanXmlFile(u"/nonexistent/file.xml"), EStavixError);
}

TEST(TolvanEngineXML, ResultFileNamesAndRunDates) {
  // The number goes in front of the extension, not at the end of the name.
  EXPECT_EQ(ToUtf8(TolvanResultFileName(u"/tmp/run/output.xml", 12)), "/tmp/run/output_12.xml");
  double dt = 0;
  ASSERT_TRUE(TolvanReadRunDate(u"2024-05-06", u"07:08:09", dt));
  // The whole part counts the days since 30 December 1899 and the fraction is the time of day:
  // 07:08:09 is 25689 seconds, or about 0.2973 of a day.
  EXPECT_NEAR(dt, 45418 + (7 * 3600 + 8 * 60 + 9) / 86400.0, 1e-9);
  // An empty date, another order of day and year, and a month 13 are refused, even where a valid
  // time is given.
  EXPECT_FALSE(TolvanReadRunDate(u"", u"07:08:09", dt));
  EXPECT_FALSE(TolvanReadRunDate(u"06.05.2024", u"", dt));
  EXPECT_FALSE(TolvanReadRunDate(u"2024-13-40", u"", dt));
}

}  // namespace
}  // namespace stavix
