// Samples of a ground-description borehole: the inventory ids that follow a
// moved object, the look-up of a sample's layers, the order by top and the
// display text in metric and imperial units.
#include <gtest/gtest.h>

#include "MacroObjectFixture.h"
#include "model/TS_TableDescription.h"
#include "objects/TS_UGLSamples.h"

namespace stavix {
namespace {

using namespace mactest;

TEST(UGLSamples, ChangedInventoryIds) {
  struct Case {
    const char16_t* Old;
    const char16_t* Project;
    int32_t Location;
    const char16_t* New;
  } cases[] = {
      {u"OLD9990003SMP001", u"PRJ001", 12, u"PRJ0010012SMP001"},
      {u"OLD9990003SMP001XYZ", u"DEMO01", 3, u"DEMO010003SMP001"},  // six characters from the 11th
      {u"SHORT", u"PRJ001", 7, u"PRJ0010007"},
  };
  for (const Case& c : cases) EXPECT_EQ(UGL_ChangedSampleINVID(c.Old, c.Project, c.Location), c.New);
}

TEST(UGLSamples, LookUpSortAndText) {
  AddUGLSampleClasses();
  auto data = TS_Stavix::CreateRoot<TSClass_UGL_SampleData>();
  TSClass_UGL_Samples* samples = data->UGL_Samples();
  ASSERT_NE(samples, nullptr);
  TSClass_UGL_Sample* deep = samples->AddSample(u"PRJ0010017SMP002");
  deep->SampleTop = 3.0;
  deep->SampleBottom = 3.2;
  TSClass_UGL_Sample* top = samples->AddSample(u"PRJ0010017SMP001");
  top->SampleTop = 1.0;
  top->SampleBottom = 1.5;
  top->SampleType = u"GP";
  top->SampleName = u"S1";
  samples->SortByTop();
  EXPECT_EQ(samples->Item(0), top);
  EXPECT_EQ(samples->Item(1), deep);
  EXPECT_EQ(samples->GetLayerDataFromSample(u"PRJ0010017SMP002"), deep->LayerData());
  EXPECT_EQ(samples->GetLayerDataFromSample(u"PRJ0010017SMP009"), nullptr);
  EXPECT_EQ(top->SampleText(false), u"GP-S1 (1.00 m - 50 cm)");
  EXPECT_EQ(top->SampleText(true), u"GP-S1 (1.00 ft - 0.50 ft)");
  samples->ChangeINVID(u"PRJ002", 4);
  EXPECT_EQ(samples->Item(0)->INVID(), u"PRJ0020004SMP001");
  EXPECT_EQ(samples->Item(1)->INVID(), u"PRJ0020004SMP002");
}

// Moving the object renumbers the samples kept in a ground-description table.
class UGLSampleIds : public MacroObject {};

TEST_F(UGLSampleIds, MovingTheObjectChangesTheSampleIds) {
  AddUGLSampleClasses();
  TSClass_TableStructure* s = Add(u"MGROUND", 2, {});
  TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
  ASSERT_NE(t, nullptr);
  s->Description()->SetFlag(10, true);  // class data
  t->TableStructure()->Description()->SetFlag(10, true);
  auto data = TS_Stavix::CreateRoot<TSClass_UGL_SampleData>();
  data->UGL_Samples()->AddSample(u"PRJ0010017SMP001");
  // the sample data sit somewhere below the table's class data
  t->SetTableClassData(StavixPtr<TS_Stavix>(data.release()));
  o->INVID_ChangeINVID(u"PRJ001", 12);
  auto* stored = dynamic_cast<TSClass_UGL_SampleData*>(t->TableClassData());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->UGL_Samples()->Item(0)->INVID(), u"PRJ0010012SMP001");
}

}  // namespace
}  // namespace stavix
