// Result layers of a layer-query run: summaries, detail moves, and the
// result signs and result parameters built from the query's definitions.
#include <gtest/gtest.h>

#include <algorithm>

#include "SVQ_QueryFixture.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_TableStructure.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_ResultLayers.h"

namespace stavix::test {
namespace {

// A layer table structure of three fields; the result fields follow at 3, 4, 5.
class ResultSignTest : public ::testing::Test {
 protected:
  // Hatch 100 + id and sign colour id let a wrong definition be recognised from the result. Field
  // 3 starts with stale text because a run without a true definition has to blank it.
  void SetUp() override {
    fx.AddLayer(1, u"Sand", 101, 0x000001, 0x0000FF);
    fx.AddLayer(2, u"Clay", 102, 0x000002, 0x00FF00);
    fx.AddLayer(3, u"Silt", 103, 0x000003, 0xFF0000);
    fx.AddLayer(4, u"Peat", 104, 0x000004, 0xFFFF00);
    fx.AddLayer(5, u"Rock", 105, 0x000005, 0x00FFFF);
    structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    for (const char16_t* f : {u"LOCID", u"DEPTH", u"SOIL"}) structure->FieldDefs()->AddField(f, u"C", 20, 0);
    record = TS_Stavix::CreateRoot<TSClass_Record>();
    record->SetValue(3, u"stale");
    layer.PLayerRecord = record.get();
    layer.HG = 1.5;
    layer.LG = 4.25;
  }
  // One single result per listed id, true where listed in trueIDs.
  void Classify(std::initializer_list<uint16_t> ids, std::initializer_list<uint16_t> trueIDs) {
    // Appends to the results already there, so a caller with several cases clears the list first.
    // The value id * 1.5 ties a result to its id: 2 gives 3.0000.
    for (uint16_t id : ids) {
      TSVQ_CalculatedSingleLayer& s = layer.CalcLay.Add();
      s.LayerID = id;
      s.LayerTrue = std::find(trueIDs.begin(), trueIDs.end(), id) != trueIDs.end();
      s.ExprErr = false;
      s.ExprValue = id * 1.5;
    }
  }
  static std::vector<int> Shares(const TLayerSign& sign) {
    std::vector<int> out;
    for (int i = 0; i < sign.MainSignsC; ++i) out.push_back(sign.MainSigns[size_t(i)].Quantity);
    return out;
  }
  static std::vector<int> Hatches(const TLayerSign& sign) {
    std::vector<int> out;
    for (int i = 0; i < sign.MainSignsC; ++i) out.push_back(sign.MainSigns[size_t(i)].Index);
    return out;
  }

  LayerQueryFixture fx;
  StavixPtr<TSClass_TableStructure> structure;
  StavixPtr<TSClass_Record> record;
  // Members are destroyed in reverse order, so the layer with its plain pointer to the record goes
  // before the record.
  TSVO_QSSchicht layer;
};

TEST_F(ResultSignTest, ClassificationSignsByTheNumberOfTrueDefinitions) {
  // A value is written when exactly one definition is true and blanked otherwise, which matters
  // because the cases share one record that still holds 3.0000 after the second. With five true
  // ones the picture stops at four signs, but ids and names list all five.
  struct Case {
    std::initializer_list<uint16_t> trueIDs;
    std::vector<int> hatches, shares;
    const char16_t *ids, *names, *value;
  } cases[] = {
      {{}, {}, {}, u"", u"", u""},
      {{2}, {102}, {1}, u"2", u"Clay", u"3.0000"},
      {{1, 3}, {101, 103}, {3, 3}, u"1; 3", u"Sand; Silt", u""},
      {{1, 2, 4}, {101, 102, 104}, {3, 4, 4}, u"1; 2; 4", u"Sand; Clay; Peat", u""},
      {{1, 2, 3, 4, 5}, {101, 102, 103, 104}, {4, 4, 4, 4}, u"1; 2; 3; 4; 5", u"Sand; Clay; Silt; Peat; Rock", u""},
  };
  for (const Case& c : cases) {
    layer.CalcLay.CalculatedLayers.clear();
    Classify({1, 2, 3, 4, 5}, c.trueIDs);
    TLayerSign sign;
    sign.MainSignsC = 2;  // whatever the picture held before is cleared
    layer.GetClassSign(*fx.query, *structure, sign);
    EXPECT_EQ(Hatches(sign), c.hatches) << ToUtf8(c.ids);
    EXPECT_EQ(Shares(sign), c.shares) << ToUtf8(c.ids);
    EXPECT_EQ(record->GetValue(3), c.ids);
    EXPECT_EQ(record->GetValue(4), c.names);
    EXPECT_EQ(record->GetValue(5), c.value) << ToUtf8(c.ids);
  }
}

TEST_F(ResultSignTest, SignColoursAndMissingDefinitions) {
  Classify({2, 9}, {2, 9});  // 9 names no classification of the query
  TLayerSign sign;
  layer.GetClassSign(*fx.query, *structure, sign);
  // The unknown id 9 is left out of the count, so this is treated as a single hit: one sign, and
  // in the callback below the value 3.0000 of id 2.
  ASSERT_EQ(sign.MainSignsC, 1);
  EXPECT_EQ(sign.MainSigns[0].SignColor, 0x000002u);
  EXPECT_EQ(sign.MainSigns[0].BackColor, 0x00FF00u);
  EXPECT_EQ(record->GetValue(3), u"2");
  ASSERT_NE(layer.FirstTrueLayer(*fx.query), nullptr);
  EXPECT_EQ(layer.FirstTrueLayer(*fx.query)->LayerName(), u"Clay");
  layer.CalcLay[0].LayerTrue = false;  // only the missing classification is true
  EXPECT_EQ(layer.FirstTrueLayer(*fx.query), nullptr);
  // Restored because the callback check below needs id 2 to be true again.
  layer.CalcLay[0].LayerTrue = true;

  // The ground-description entry a record is tagged with takes the result.
  int tagTarget = 0;
  String written;
  // The callback stays set beyond this call and captures locals by reference, so it must be taken
  // out before they go out of scope, or a later result would use dead references. It answers false
  // for a tag that is not its own.
  SVQ_ResultServices().SetGroundDescriptionResult = [&](void* tag, const String& id, const String& name,
                                                        const String& result) {
    if (tag != &tagTarget) return false;
    written = id + u"|" + name + u"|" + result;
    return true;
  };
  record->StavixTag = &tagTarget;
  layer.GetClassSign(*fx.query, *structure, sign);
  SVQ_ResultServices().SetGroundDescriptionResult = nullptr;
  EXPECT_EQ(written, u"2|Clay|3.0000");
}

TEST_F(ResultSignTest, PacketSequenceAndGeothermalSigns) {
  fx.AddPaket(7, u"Sandy", {1}, 207);
  fx.AddFolge(8, u"Coarse over fine", 208);
  auto params = TS_Stavix::CreateRoot<TSClass_Record>();
  TLayerSign sign;
  // Worked out from HG 1.5, LG 4.25 and the height 100 passed below: both depths, then 100 - 1.5 =
  // 98.50 and 100 - 4.25 = 95.75, and the thickness 4.25 - 1.5 = 2.75. They sit at positions 3 to
  // 7, behind id, name and value.
  const std::vector<String> depths = {u"1.50", u"4.25", u"98.50", u"95.75", u"2.75"};
  auto depthParams = [&] {
    std::vector<String> v;
    for (int i = 3; i <= 7; ++i) v.push_back(params->GetValue(i));
    return v;
  };

  // A packet entry without packet id: no sign, only the depths.
  params->SetValue(0, u"stale");
  layer.GetGeneralSign(*fx.query, sign, 100, *params);
  EXPECT_EQ(sign.MainSignsC, 0);
  EXPECT_EQ(params->GetValue(0), u"");
  EXPECT_EQ(depthParams(), depths);

  layer.PaketID = 7;
  layer.PaketExprValue = 2.5;
  layer.GetGeneralSign(*fx.query, sign, 100, *params);
  EXPECT_EQ(Hatches(sign), std::vector<int>{207});
  EXPECT_EQ(params->GetValue(0), u"7");
  EXPECT_EQ(params->GetValue(1), u"Sandy");
  EXPECT_EQ(params->GetValue(2), u"2.5000");

  layer.FolgeID = 8;
  layer.GetFolgeSign(*fx.query, sign, 100, *params);
  EXPECT_EQ(Hatches(sign), std::vector<int>{208});
  EXPECT_EQ(params->GetValue(1), u"Coarse over fine");
  // The sequence result carries no value, so the 2.5000 left by the packet must be blanked.
  EXPECT_EQ(params->GetValue(2), u"");
  layer.FolgeID = 99;  // no such sequence
  layer.GetFolgeSign(*fx.query, sign, 100, *params);
  EXPECT_EQ(sign.MainSignsC, 0);
  EXPECT_EQ(depthParams(), depths);

  TSClass_SVQ_Geothermic* g = fx.Execute().Geothermics()->AddGeothermic(u"Heat");
  TSClass_RangeLegendItem* range = g->Legend()->AddItem();  // [0, 10)
  range->SetMaxValue(10);
  SVQ_WriteGraphicSign(*range->Sign(), {301, 0, 0xFFFFFF});
  struct Case {
    double value;
    bool error;
    std::vector<int> hatches;
  } cases[] = {{4, false, {301}}, {12, false, {}}, {4, true, {}}};
  // The legend is searched with GeothermicValue, while the parameter shows GeothermicValueText;
  // making one twice the other reveals a mix-up. 4 gives hatch 301 and the text 8.0000. 12 finds
  // no range, and an error suppresses the sign even for 4, but the text is written in all three
  // cases.
  for (const Case& c : cases) {
    layer.GeothermicValue = c.value;
    layer.GeothermicValueText = c.value * 2;
    layer.GeothermicValueError = c.error;
    layer.GetGeothermicSign(g, sign, 100, *params);
    EXPECT_EQ(Hatches(sign), c.hatches) << c.value;
    EXPECT_EQ(params->GetValue(1), u"");
    EXPECT_EQ(params->GetValue(2), Ext_Str::FloatToDotStrFixed(4, c.value * 2));
  }
  layer.GetGeothermicSign(nullptr, sign, 100, *params);
  EXPECT_EQ(sign.MainSignsC, 0);
}

TEST(ResultSignShares, AddOneStyleStopsAtFourAndSharesFollowTheCount) {
  TLayerSign sign;
  for (int i = 1; i <= 5; ++i) TSVO_QSSchicht::AddOneStyle(i, 0, 0, sign);
  EXPECT_EQ(sign.MainSignsC, 4);
  // The fifth style is dropped and does not overwrite the last slot.
  EXPECT_EQ(sign.MainSigns[3].Index, 4);
  struct Case {
    int count;
    std::vector<int> shares;
  } cases[] = {{0, {}}, {1, {1}}, {2, {3, 3}}, {3, {3, 4, 4}}, {4, {4, 4, 4, 4}}};
  for (const Case& c : cases) {
    TLayerSign s;
    for (int i = 0; i < c.count; ++i) TSVO_QSSchicht::AddOneStyle(10 + i, 0, 0, s);
    // The shares depend on the final count, as the second sign gets 3 out of two but 4 out of
    // three, so this step comes after the last AddOneStyle.
    TSVO_QSSchicht::MakeResultSign(s);
    std::vector<int> shares;
    for (int i = 0; i < s.MainSignsC; ++i) shares.push_back(s.MainSigns[size_t(i)].Quantity);
    EXPECT_EQ(shares, c.shares) << c.count;
  }
}

TEST(ResultLayers, SummariesAndTrueIdLists) {
  EnsureLayerQueryClasses();
  TSVO_QSSchicht a;
  a.HG = 1;
  a.LG = 2;
  // Id 1 is false, 2 is true with a value, 3 is true with an error. The summary takes id and value
  // from the first true entry, so the error of 3 does not reach it.
  for (uint16_t id : {1, 2, 3}) {
    TSVQ_CalculatedSingleLayer& s = a.CalcLay.Add();
    s.LayerID = id;
    s.LayerTrue = id != 1;
    s.ExprErr = id != 2;
    s.ExprValue = id;
  }
  TSVO_SLQExecuteResult r;
  a.GetExecuteResult(r);
  EXPECT_EQ(r.MainID, 2);
  EXPECT_FALSE(r.Unique);  // 2 and 3 are true
  EXPECT_FALSE(r.ExprError);
  EXPECT_EQ(r.ExprValue, 2);
  EXPECT_EQ(r.SLG, 2);

  auto ids = TS_Stavix::CreateRoot<TSClass_IDList>();
  ids->SetSeparatedIDs(u"2", u',', false, false);
  EXPECT_TRUE(a.IsOneTrueLayerIDInList(*ids));
  // Both true ids, 2 and 3, must be listed; id 1 is not true and is not asked for.
  EXPECT_FALSE(a.AllTrueLayerIDsInList(*ids));
  ids->AddID(3);
  EXPECT_TRUE(a.AllTrueLayerIDsInList(*ids));
  TSVO_QSSchicht none;
  // Without a true layer the answer is false, although no true id is missing from the list.
  EXPECT_FALSE(none.AllTrueLayerIDsInList(*ids));
  // r still holds the summary of a, so the empty result must reset id, uniqueness and error.
  none.GetExecuteResult(r);
  EXPECT_EQ(r.MainID, 0);
  EXPECT_TRUE(r.Unique);
  EXPECT_TRUE(r.ExprError);

  // Packet summaries are unique only when every merged layer was.
  TSVO_QSSchicht packet;
  packet.PaketID = 4;
  packet.PaketExprError = false;
  packet.AddExecuteResultToGenDetails(none);
  packet.GetGeneralResult(r);
  EXPECT_TRUE(r.Unique);
  EXPECT_EQ(r.PLayerRecord, nullptr);
  packet.AddExecuteResultToGenDetails(a);
  // a has two true definitions, and this one detail is enough to make the packet ambiguous.
  packet.GetGeneralResult(r);
  EXPECT_FALSE(r.Unique);
  EXPECT_EQ(r.MainID, 4);
  EXPECT_FALSE(r.ExprError);

  TSVO_QSSchicht sequence;
  sequence.AddGeneralResultToGenDetails(packet);  // not unique
  sequence.GetFolgeResult(r);
  EXPECT_TRUE(r.Unique);  // without a sequence id
  sequence.FolgeID = 2;
  sequence.GetFolgeResult(r);
  EXPECT_FALSE(r.Unique);
  EXPECT_TRUE(r.ExprError);

  // The moved entries go behind those already there: one in the sequence plus two from the packet,
  // so index 2 is the summary of a with id 2.
  sequence.MoveGenDetails(packet);
  EXPECT_EQ(sequence.GenDetails.size(), 3u);
  EXPECT_TRUE(packet.GenDetails.empty());
  EXPECT_EQ(sequence.GenDetails[2]->SLQExecuteResult.MainID, 2);
}

TEST(ResultLayers, ListsMoveTheirEntries) {
  TSVO_QSchichten all, more;
  all.Add().SetHGLG(0, 1);
  more.Add().SetHGLG(1, 3);
  more.Add().SetHGLG(3, 3.5);
  // The child is held by a unique pointer and cannot be copied, so it has to move along with its
  // entry.
  more[0].SubSchichten.push_back(std::make_unique<TSVO_QSSchicht>());
  all.AddFrom(more);
  EXPECT_EQ(more.Count(), 0);
  ASSERT_EQ(all.Count(), 3);
  // Index 0 is the entry the list already had, so more[0] lands at 1 with a thickness of 3 - 1 =
  // 2.
  EXPECT_EQ(all[1].RangeMaecht(), 2);
  EXPECT_EQ(all[1].SubSchichten.size(), 1u);
  EXPECT_EQ(all[2].MSchicht->HG, 3);
  EXPECT_EQ(all[2].MSchicht->RangeLG, 3.5);
}

}  // namespace
}  // namespace stavix::test
