// The DataSet a result gives the calculation engine: its object's data
// sequences as parameter series over shared depth columns.
#include <gtest/gtest.h>

#include <string>

#include "../objects/MacroObjectFixture.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "calculation/TS_TolvanExecute.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

// Gives the macro test object two tables for data sequences: DSREG with the names and DSVAL with
// the depths and values, both keyed by SNDID.
class TolvanResultDataSet : public mactest::MacroObject {
 protected:
  void SetUp() override {
    MacroObject::SetUp();
    Add(u"DSREG", 10, {{u"SNDID", u"N", 5, 0}, {u"SNDNAME", u"C", 40, 0}});
    Add(u"DSVAL", 11, {{u"SNDID", u"N", 5, 0}, {u"DEPTH", u"N", 10, 3}, {u"SNDVALUE", u"N", 12, 3}});
  }
  void Sequence(const String& name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
    TSClass_Table* t = o->DATASEQ_CreateNew(name);
    for (const auto& [depth, value] : rows) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      // Positions 3 and 4 are those of the record, not of the field list given for DSVAL, where
      // DEPTH is second and SNDVALUE third.
      r->SetValue(3, depth);
      r->SetValue(4, value);
    }
  }
};

// Depths are compared as numbers: "0.0" and "1.50" equal "0" and "1.5", so Stress shares depth1
// with Settlement, while Other, reaching to 2, needs depth2. The unit is taken out of the brackets
// in the name.
TEST_F(TolvanResultDataSet, SequencesShareEqualDepthColumns) {
  Sequence(u"Settlement [mm]", {{u"0", u"1"}, {u"1.5", u"2.25"}});
  Sequence(u"Other", {{u"0", u"7"}, {u"2", u"8"}});
  Sequence(u"Stress [kPa]", {{u"0.0", u"5"}, {u"1.50", u"6"}});
  TTolvanXmlOut dataSet(u"DataSet");
  TSClass_TolvanO_AnalyseExecute::AddResultDataSet(*o, dataSet);
  const std::string xml = TolvanXmlText(dataSet);
  const std::string expected =
      R"(<parameterSeries name="depth1" type="float" separator="," unit="m">0.000,1.500</parameterSeries>)"
      R"(<parameterSeries name="depth2" type="float" separator="," unit="m">0.000,2.000</parameterSeries>)"
      R"(<parameterSeries name="Settlement" type="float" separator="," unit="mm" independent-parameter-series="depth1">1,2.25</parameterSeries>)"
      R"(<parameterSeries name="Other" type="float" separator="," unit="" independent-parameter-series="depth2">7,8</parameterSeries>)"
      R"(<parameterSeries name="Stress" type="float" separator="," unit="kPa" independent-parameter-series="depth1">5,6</parameterSeries>)";
  // the text without the layout between elements
  std::string compact;
  for (size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == '>') {
      size_t j = i + 1;
      while (j < xml.size() && (xml[j] == ' ' || xml[j] == '\n' || xml[j] == '\r' || xml[j] == '\t')) ++j;
      compact += '>';
      // Continues just before the next element, since the loop adds one. White space followed by
      // text is kept.
      if (j < xml.size() && xml[j] == '<') i = j - 1;
      continue;
    }
    compact += xml[i];
  }
  // One connected text is searched, so the order counts too: depth columns first, then the
  // parameters as created.
  EXPECT_NE(compact.find(expected), std::string::npos) << xml;
}

}  // namespace
}  // namespace stavix
