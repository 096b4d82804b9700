// Curves of layer fields with a dictionary: each layer's value is the mean
// bar width of the codes its text names, a code the dictionary lacks
// counting nothing.
#include <gtest/gtest.h>

#include <vector>

#include "LayerFixture.h"
#include "model/TS_Table.h"

namespace stavix {
namespace {

using namespace laytest;

class DataSeqLayerCurves : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    MakeObject();
  }
};

TEST_F(DataSeqLayerCurves, CodesGiveTheMeanOfTheirBarWidths) {
  PlainLayers({{u"1", u"S,NOPE"}, {u"2.5", u"S-Q"}, {u"3", u""}, {u"4", u",-"}, {u"5", u"Q"}});
  StavixPtr<TSClass_Table> curve = TS_Stavix::CreateRoot<TSClass_Table>();
  object_->DATASEQ_CreateFromLayers(u"-|  LTLAYER : Soil", *curve);
  std::vector<String> depths, values;
  for (int i = 0; i < curve->RecordCount(); ++i) {
    depths.push_back(curve->GetRecord(i)->GetValue(0));
    values.push_back(curve->GetRecord(i)->GetValue(1));
  }
  EXPECT_EQ(depths, (std::vector<String>{u"1", u"2.5", u"3", u"4", u"5"}));
  // half of sand's 100; the mean of sand and cobbles (70); empty; separators only; cobbles
  EXPECT_EQ(values, (std::vector<String>{u"50.0000", u"85.0000", u"0.0000", u"0.0000", u"70.0000"}));
}

}  // namespace
}  // namespace stavix
