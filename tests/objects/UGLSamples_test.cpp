// Samples of a ground-description borehole: the inventory ids that follow a
// moved object, the look-up of a sample's layers, the order by top and the
// display text in metric and imperial units.
#include <gtest/gtest.h>

#include "MacroObjectFixture.h"
#include "UGLTestFolder.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_UGLSamples.h"

namespace stavix {
namespace {

using namespace mactest;

// The expected ids show the rule: project code, location number padded to four digits, then at
// most six characters of the old id from the 11th on. For "OLD9990003SMP001" the first ten
// characters go and "SMP001" stays, so project PRJ001 with location 12 gives PRJ001 + 0012 +
// SMP001. "SHORT" has no 11th character, so its result ends after the ten new ones.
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

// Works on a sample list without a location object around it, so the units come in as an argument
// of SampleText and ids are changed by calling the list directly.
TEST(UGLSamples, LookUpSortAndText) {
  RegisterAllClassTables();
  AddUGLSampleClasses();
  auto data = TS_Stavix::CreateRoot<TSClass_UGL_SampleData>();
  TSClass_UGL_Samples* samples = data->UGL_Samples();
  ASSERT_NE(samples, nullptr);
  // The deeper sample goes in first on purpose: in order of depth, SortByTop would have nothing to
  // move and the checks on Item(0) and Item(1) would pass without it.
  TSClass_UGL_Sample* deep = samples->AddSample(u"PRJ0010017SMP002");
  deep->SampleTop = 3.0;
  deep->SampleBottom = 3.2;
  TSClass_UGL_Sample* top = samples->AddSample(u"PRJ0010017SMP001");
  top->SampleTop = 1.0;
  top->SampleBottom = 1.5;
  top->SampleType = u"GP";
  top->SampleName = u"S1";
  samples->SortByTop();
  // Pointers are compared, not ids. Sorting has to move the existing samples, since callers such
  // as this test keep pointers to them across the sort.
  EXPECT_EQ(samples->Item(0), top);
  EXPECT_EQ(samples->Item(1), deep);
  ASSERT_NE(deep->LayerData(), nullptr);
  // No layer data were set by hand; a sample brings its own. The next check makes sure that two
  // samples do not share one object, as layers added to one would then appear in the other.
  EXPECT_TRUE(deep->LayerData()->IsClassType(561));
  EXPECT_NE(top->LayerData(), deep->LayerData());
  EXPECT_EQ(samples->GetLayerDataFromSample(u"PRJ0010017SMP002"), deep->LayerData());
  EXPECT_EQ(samples->GetLayerDataFromSample(u"PRJ0010017SMP009"), nullptr);
  // The text is built from type, name, top and thickness. The thickness is 1.5 - 1.0 = 0.5,
  // printed as 50 cm in metric and as 0.50 ft in imperial. The flag changes the unit and format,
  // not the stored numbers: the top reads 1.00 both times, so depths must be converted separately.
  EXPECT_EQ(top->SampleText(false), u"GP-S1 (1.00 m - 50 cm)");
  EXPECT_EQ(top->SampleText(true), u"GP-S1 (1.00 ft - 0.50 ft)");
  // The list applies the id rule to each of its samples: the first ten characters become PRJ002
  // and 0004, and the tails SMP001 and SMP002 keep the samples apart. The order by top stays as it
  // was.
  samples->ChangeINVID(u"PRJ002", 4);
  EXPECT_EQ(samples->Item(0)->INVID(), u"PRJ0020004SMP001");
  EXPECT_EQ(samples->Item(1)->INVID(), u"PRJ0020004SMP002");
}

// The search has two stages: the sample is found by its id, then one of its layers by depth.
// Depths count from the top of the sample, so the two layers cover 0 to 0.5 and 0.5 to 1.0, each
// stored by its bottom alone.
TEST(UGLSamples, LayerByDepthInTheFirstMatchingSample) {
  RegisterAllClassTables();
  AddObjectsClasses();
  auto data = TS_Stavix::CreateRoot<TSClass_UGL_SampleData>();
  TSClass_UGL_Samples* samples = data->UGL_Samples();
  // LayerData returns the general base type, so a cast is needed to reach the layers. A failed
  // cast comes back as null, which the assertion below turns into a clean stop.
  auto layersOf = [](TSClass_UGL_Sample* s) {
    auto* d = dynamic_cast<TSClass_UGL_LayerData*>(s->LayerData());
    return d ? d->UGL_Layers() : nullptr;
  };
  TSClass_UGL_Layers* first = layersOf(samples->AddSample(u"PRJ0010017SMP001"));
  ASSERT_NE(first, nullptr);
  TSClass_UGL_Layer* upper = first->AddLayer(0.5);
  TSClass_UGL_Layer* lower = first->AddLayer(1.0);
  layersOf(samples->AddSample(u"PRJ0010017SMP001"))->AddLayer(3.0);  // same INVID: never searched
  // Depth 0.5 belongs to the lower layer in both modes, and 1.0 to none, so a layer includes its
  // top and excludes its bottom. Depth 2.0 would lie in the 0 to 3.0 layer of the second sample
  // with the same id; null shows that the search ends at the first match. The id in small letters
  // is found as well.
  struct Case {
    const char16_t* INVID;
    // True accepts a depth that is the top of a layer, so 0.25 finds nothing; false accepts a
    // depth inside a layer too, so 0.25 finds the upper one.
    bool AtTopOnly;
    double Depth;
    TSClass_UGL_Layer* Found;
  } cases[] = {
      {u"PRJ0010017SMP001", true, 0.5, lower},  {u"PRJ0010017SMP001", false, 0.5, lower},
      {u"prj0010017smp001", true, 0.0, upper},  {u"PRJ0010017SMP001", false, 0.25, upper},
      {u"PRJ0010017SMP001", true, 0.25, nullptr}, {u"PRJ0010017SMP001", false, 1.0, nullptr},
      {u"PRJ0010017SMP001", false, 2.0, nullptr}, {u"PRJ0010017SMP009", false, 0.25, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(data->FindLayerByFromDepth(c.INVID, c.AtTopOnly, c.Depth), c.Found)
        << ToUtf8(c.INVID) << " " << c.AtTopOnly << " " << c.Depth;
  // Both flags are raised first, because a reset that did nothing could not be told from flags
  // that were false from the start.
  upper->WasAddedToReport = lower->WasAddedToReport = true;
  data->ResetWasAddedToReportFlag();
  EXPECT_FALSE(upper->WasAddedToReport || lower->WasAddedToReport);
}

// The sample list follows the location object's samples: a deleted sample
// goes with its layers, a new one comes without layers, all sorted by top.
class UGLSampleSync : public MacroObject {};

// PrepareFromINVIDs takes the wanted samples as pairs of id and record and brings the list into
// line: it drops ids that are not named, adds missing ones, refreshes depths and texts from the
// records and sorts. Its result tells whether the list changed.
TEST_F(UGLSampleSync, TheListFollowsTheSampleRecords) {
  AddUGLSampleClasses();
  Add(u"MSAMPLES", 9,
      {{u"INVID", u"C", 16, 0}, {u"TOP", u"N", 10, 2}, {u"BOTTOM", u"N", 10, 2}, {u"NAME", u"C", 20, 0},
       {u"X", u"C", 5, 0}, {u"TESTTYPE", u"C", 5, 0}});
  // Values are addressed by field position. INVID, the first field listed above, sits at position
  // 2, so TOP is 3, BOTTOM 4, NAME 5, X 6 and TESTTYPE 7. Inserting a field above would shift
  // these numbers.
  auto record = [&](const char16_t* invID, const char16_t* top, const char16_t* bottom, const char16_t* name) {
    return Record(u"MSAMPLES", {{2, invID}, {3, top}, {4, bottom}, {5, name}, {7, u"GP"}});
  };
  TSClass_Record* first = record(u"PRJ0010017SMP001", u"3.0", u"3.2", u"S1");
  TSClass_Record* second = record(u"PRJ0010017SMP002", u"1.0", u"1.5", u"S2");
  auto data = TS_Stavix::CreateRoot<TSClass_UGL_SampleData>();
  TSClass_UGL_Samples* samples = data->UGL_Samples();
  samples->AddSample(u"PRJ0010017SMP009");  // deleted from the object
  samples->AddSample(u"PRJ0010017SMP001");
  // Remembered before the update, to show afterwards that a surviving sample keeps the very same
  // layer object. Rebuilding the sample from its record would lose the layers a user has
  // described.
  TS_Stavix* keptLayers = samples->Item(1)->LayerData();
  EXPECT_TRUE(samples->PrepareFromINVIDs({{u"PRJ0010017SMP001", first}, {u"PRJ0010017SMP002", second}}));
  ASSERT_EQ(samples->Count(), 2);
  EXPECT_EQ(samples->Item(0)->INVID(), u"PRJ0010017SMP002");  // by top
  EXPECT_EQ(samples->Item(0)->SampleText(false), u"GP-S2 (1.00 m - 50 cm)");
  EXPECT_EQ(samples->Item(1)->INVID(), u"PRJ0010017SMP001");
  EXPECT_EQ(samples->Item(1)->LayerData(), keptLayers);
  EXPECT_DOUBLE_EQ(samples->Item(1)->SampleBottom, 3.2);
  // The same call again finds nothing to add, drop or refresh and answers false, so a caller can
  // use the result to decide whether there is something to save.
  EXPECT_FALSE(samples->PrepareFromINVIDs({{u"PRJ0010017SMP001", first}, {u"PRJ0010017SMP002", second}}));
  // through the object: the table of the configuration is marked for saving
  TSClass_Table* ground = o->TABLES_TableNeeded(u"MLAYER");
  // The flag is cleared by hand so that the true expected below can come from UGL_PrepareSamples
  // alone and not from creating the table.
  ground->TableData()->WasUpdateC = false;
  // Position 1 holds the second record, SMP002. Once it is deleted, UGL_PrepareSamples, which
  // reads the sample records from the object itself, has to shrink the list from two samples to
  // SMP001.
  o->TABLES_FindTable(u"MSAMPLES")->DeleteRecord(1);
  UGL_PrepareSamples(*o, *samples, String(), u"MLAYER");
  ASSERT_EQ(samples->Count(), 1);
  EXPECT_EQ(samples->Item(0)->INVID(), u"PRJ0010017SMP001");
  EXPECT_TRUE(ground->TableData()->WasUpdateC);
}

// The plan is computed from plain numbers, without object or tables, so the rules for gaps and
// overlaps can be checked apart from the run-time table that a later test builds.
TEST(UGLSampleBorelog, SamplesWithAGapAndCoveredLayers) {
  using L = std::vector<std::pair<double, double>>;
  struct Case {
    const char* Name;
    // A sample is given as its top, followed by its layers as pairs of top and bottom that count
    // from this top: {1.0, {0, 0.5}} is a layer from 1.0 to 1.5 in the borehole.
    std::vector<TUGLSampleLayers> Samples;
    // An entry holds the index of the sample, the index of the layer in it, and top and bottom as
    // borehole depths. An index of -1 in both places marks an empty filling layer. In the case
    // with the covered layer, sample 0 reaches 2.0; layer 0 of sample 1 would be 1.5 to 1.8 and
    // drops out, layer 1 would be 1.8 to 2.3 and is cut to 2.0 to 2.3.
    std::vector<TUGLSampleBorelogLayer> Plan;
  } cases[] = {
      // layers store only their bottom: without the empty layer above the
      // first sample, that sample would reach up to the surface
      {"gap above the first sample and between two samples",
       {{1.0, L{{0, 0.5}}}, {3.0, L{{0, 0.2}}}},
       {{-1, -1, 0.0, 1.0}, {0, 0, 1.0, 1.5}, {-1, -1, 1.5, 3.0}, {1, 0, 3.0, 3.2}}},
      {"a sample at the surface needs no empty layer",
       {{0.0, L{{0, 0.4}, {0.4, 1.0}}}, {1.0, L{{0, 0.5}}}},
       {{0, 0, 0.0, 0.4}, {0, 1, 0.4, 1.0}, {1, 0, 1.0, 1.5}}},
      {"a layer above the covered depth is left out",
       {{1.0, L{{0, 1.0}}}, {1.5, L{{0, 0.3}, {0.3, 0.8}}}},
       {{-1, -1, 0.0, 1.0}, {0, 0, 1.0, 2.0}, {1, 1, 2.0, 2.3}}},
      {"no samples", {}, {}},
  };
  for (const Case& c : cases) {
    const auto plan = UGL_SampleBorelogPlan(c.Samples);
    // This has to stop the test on a mismatch, since the loop uses one index for both lists and
    // would read past the end of the shorter one.
    ASSERT_EQ(plan.size(), c.Plan.size()) << c.Name;
    for (size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].Sample, c.Plan[i].Sample) << c.Name << " " << i;
      EXPECT_EQ(plan[i].Layer, c.Plan[i].Layer) << c.Name << " " << i;
      EXPECT_DOUBLE_EQ(plan[i].Top, c.Plan[i].Top) << c.Name << " " << i;
      EXPECT_DOUBLE_EQ(plan[i].Bottom, c.Plan[i].Bottom) << c.Name << " " << i;
    }
  }
}

// The run-time sample borelog: samples at 1.0-1.5 and 3.0-3.2 give four
// layers, empty ones above the first sample (0.0-1.0) and in the gap
// (1.5-3.0), so that the first sample's layer is 1.0-1.5, not 0.0-1.5.
class UGLSampleBorelogTable : public MacroObject {};

// Follows the whole path from sample records over the borehole's sample data to the run-time
// table, then repeats the steps to show that a second run adds neither structures nor fields.
TEST_F(UGLSampleBorelogTable, TheSampleLayersBecomeOneBorehole) {
  RegisterAllClassTables();
  AddObjectsClasses();
  Add(u"G1SAMPLE", 9, {{u"INVID", u"C", 16, 0}});
  Record(u"G1SAMPLE", {{2, u"PRJ0010017SMP001"}});
  Record(u"G1SAMPLE", {{2, u"PRJ0010017SMP009"}});
  TSClass_TableStructure* s = Add(u"MGROUND", 2, {});
  s->Description()->SetFlag(10, true);  // a ground description
  TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
  auto* ground = t ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(t->TableClassData()) : nullptr;
  ASSERT_NE(ground, nullptr);
  TSClass_UGL_Borehole* borehole = ground->UGL_Boreholes()->AddBorehole();
  auto* data = dynamic_cast<TSClass_UGL_SampleData*>(borehole->SampleData());
  ASSERT_NE(data, nullptr);
  // An added borehole follows the object's samples at once; this test lays
  // out samples of its own.
  ASSERT_EQ(data->UGL_Samples()->Count(), 2);
  EXPECT_EQ(data->UGL_Samples()->Item(1)->INVID(), u"PRJ0010017SMP009");
  // Emptying the list takes away the two samples made from the records, so that the indexes and
  // depths below depend on the specs alone. The sample records stay in G1SAMPLE and are needed
  // again for the descriptions.
  data->UGL_Samples()->FreeAll();
  // Top and Bottom are borehole depths, while LayerBottoms count from the top of the sample: 0.5
  // in the sample at 1.0 ends at 1.5.
  struct SampleSpec {
    double Top, Bottom;
    std::vector<double> LayerBottoms;
  } specs[] = {{1.0, 1.5, {0.5}}, {3.0, 3.2, {0.2}}};
  int n = 0;
  for (const SampleSpec& spec : specs) {
    TSClass_UGL_Sample* sample = data->UGL_Samples()->AddSample(u"PRJ0010017SMP00" + IntToStr(++n));
    sample->SampleTop = spec.Top;
    sample->SampleBottom = spec.Bottom;
    auto* layerData = dynamic_cast<TSClass_UGL_LayerData*>(sample->LayerData());
    ASSERT_NE(layerData, nullptr);
    for (double b : spec.LayerBottoms) layerData->UGL_Layers()->AddLayer(b)->SetDescription(u"sample layer");
  }

  UGL_PrepareRuntimeSampleBorelog(*borehole, u"MGROUND", true);
  TSClass_Table* borelog = o->TABLES_FindTable(u"%G1SMPGD");
  ASSERT_NE(borelog, nullptr);
  EXPECT_EQ(borelog->TableStructure()->Description()->Tab_Type(), 40);
  auto* runtime = dynamic_cast<TSClass_UGL_Borehole*>(borelog->TableClassData());
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->FSampleGD_Config_Descriptor, u"MGROUND");
  TSClass_UGL_Layers* layers = runtime->LayerData()->UGL_Layers();
  ASSERT_EQ(layers->Count(), 4);
  const double bottoms[] = {1.0, 1.5, 3.0, 3.2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(layers->Item(i)->Bottom(), bottoms[i]) << i;
    EXPECT_EQ(layers->Item(i)->RuntimeEmptySampleLayer, i == 0 || i == 2) << i;
  }
  // The top is not stored with the layer but follows from the bottom of the one above it, here the
  // empty layer ending at 1.0.
  EXPECT_DOUBLE_EQ(layers->Item(1)->Top(), 1.0);
  EXPECT_EQ(layers->Item(1)->Description(), u"sample layer");
  EXPECT_EQ(layers->Item(3)->Description(), u"sample layer");
  // a second preparation builds the same table again
  const int structures = o->ObjectTypeDefinitions()->TableStructures()->Count();
  UGL_PrepareRuntimeSampleBorelog(*borehole, u"MGROUND", true);
  // The count stays the same because the structure made by the first run is used again; otherwise
  // each preparation would leave one more structure in the object's definitions.
  EXPECT_EQ(o->ObjectTypeDefinitions()->TableStructures()->Count(), structures);
  // The borehole is fetched anew, since rebuilding the table may replace its class data and leave
  // the earlier pointer without an object.
  runtime = dynamic_cast<TSClass_UGL_Borehole*>(o->TABLES_FindTable(u"%G1SMPGD")->TableClassData());
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->LayerData()->UGL_Layers()->Count(), 4);
  // no structure for the descriptor: nothing
  UGL_PrepareRuntimeSampleBorelog(*borehole, u"NOSUCH", true);
  // A descriptor without a structure leaves the earlier result in place: the table still holds the
  // same borehole object, neither emptied nor rebuilt.
  EXPECT_EQ(o->TABLES_FindTable(u"%G1SMPGD")->TableClassData(), runtime);
  // the sample records get the texts of their samples' layers
  if (auto* ld = dynamic_cast<TSClass_UGL_LayerData*>(data->UGL_Samples()->Item(0)->LayerData()))
    ld->UGL_Layers()->AddLayer(0.9)->SetDescription(u"second");
  UGL_PrepareRuntimeSampleDescriptions(*borehole, true);
  const int position = Structure(u"G1SAMPLE")->FieldDefs()->FindFieldIndex(u"%SMPDESC");
  ASSERT_GE(position, 0);
  EXPECT_GE(borelog->TableStructure()->FieldDefs()->FindFieldIndex(u"%SMPDESC"), 0);
  TSClass_Table* records = o->TABLES_FindTable(u"G1SAMPLE");
  // The layer texts are joined in order of depth, each closed with a full stop, so "sample layer"
  // and "second" become "sample layer. second.". Record and sample are matched by id: record 0 is
  // SMP001. Record 1 is SMP009, which is no longer among the samples, so its text is empty.
  EXPECT_EQ(records->GetRecord(0)->GetValue(position), u"sample layer. second.");
  EXPECT_EQ(records->GetRecord(1)->GetValue(position), u"");
  UGL_PrepareRuntimeSampleDescriptions(*borehole, true);  // the field is added once
  EXPECT_EQ(Structure(u"G1SAMPLE")->FieldDefs()->FindFieldIndex(u"%SMPDESC"), position);
}

// Moving the object renumbers the samples kept in a ground-description table.
class UGLSampleIds : public MacroObject {};

// The ids live inside the class data of a table, not in a record field, so a move of the object
// has to search the class data for samples as well.
TEST_F(UGLSampleIds, MovingTheObjectChangesTheSampleIds) {
  AddUGLSampleClasses();
  TSClass_TableStructure* s = Add(u"MGROUND", 2, {});
  TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
  ASSERT_NE(t, nullptr);
  // The flag is set on the structure made by the fixture and on the one the table reports, so the
  // test does not depend on both being the same object.
  s->Description()->SetFlag(10, true);  // class data
  t->TableStructure()->Description()->SetFlag(10, true);
  auto data = TS_Stavix::CreateRoot<TSClass_UGL_SampleData>();
  data->UGL_Samples()->AddSample(u"PRJ0010017SMP001");
  // the sample data sit somewhere below the table's class data
  t->SetTableClassData(StavixPtr<TS_Stavix>(data.release()));
  o->INVID_ChangeINVID(u"PRJ001", 12);
  // The table took ownership of the sample data through release(), so they are reached through the
  // table again and no longer through the local pointer.
  auto* stored = dynamic_cast<TSClass_UGL_SampleData*>(t->TableClassData());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->UGL_Samples()->Item(0)->INVID(), u"PRJ0010012SMP001");
}

// The boreholes' operations reach the layers of the samples as well.
class UGLBoreholesWithSamples : public MacroObject {};

// Builds one borehole with a main layer and a sample layer and runs each operation from the top,
// to show that it descends into both branches.
TEST_F(UGLBoreholesWithSamples, GUIDsIdsAndUnitsReachTheSampleLayers) {
  RegisterAllClassTables();
  AddObjectsClasses();
  TSClass_TableStructure* s = Add(u"MGROUND", 2, {});
  s->Description()->SetFlag(10, true);  // a ground description
  TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
  auto* ground = t ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(t->TableClassData()) : nullptr;
  ASSERT_NE(ground, nullptr);
  TSClass_UGL_Boreholes* boreholes = ground->UGL_Boreholes();
  EXPECT_FALSE(boreholes->HasLayerData());  // no borehole
  TSClass_UGL_Borehole* borehole = boreholes->AddBorehole();
  EXPECT_FALSE(boreholes->HasLayerData());  // a borehole without layers
  TSClass_UGL_Layer* main = borehole->LayerData()->UGL_Layers()->AddLayer(1.0);
  EXPECT_TRUE(boreholes->HasLayerData());
  auto* data = dynamic_cast<TSClass_UGL_SampleData*>(borehole->SampleData());
  ASSERT_NE(data, nullptr);
  TSClass_UGL_Sample* sample = data->UGL_Samples()->AddSample(u"PRJ0010017SMP001");
  auto* sampleData = dynamic_cast<TSClass_UGL_LayerData*>(sample->LayerData());
  ASSERT_NE(sampleData, nullptr);
  TSClass_UGL_Layer* sampleLayer = sampleData->UGL_Layers()->AddLayer(0.5);

  // New GUIDs for the main layers and for the sample layers.
  const String mainGUID = main->UGL_LayerGUID(), sampleGUID = sampleLayer->UGL_LayerGUID();
  ground->GUID_GenerateNew();
  EXPECT_NE(main->UGL_LayerGUID(), mainGUID);
  EXPECT_NE(sampleLayer->UGL_LayerGUID(), sampleGUID);
  // A cleared GUID would also differ from the old one, so the new one is checked for content too.
  EXPECT_FALSE(sampleLayer->UGL_LayerGUID().empty());

  boreholes->ChangeSamplesINVID(u"PRJ002", 5);
  EXPECT_EQ(sample->INVID(), u"PRJ0020005SMP001");

  // Metres to feet for the borehole's layers and the sample's layers.
  boreholes->UnitConversion(TUnitConversionType::ucv_Metric2Imperial);
  // One metre is about 3.2808 ft and half a metre about 1.6404 ft. The tolerance of 0.005 accepts
  // the exact value as well as one rounded to two decimals.
  EXPECT_NEAR(main->Bottom(), 3.28, 0.005);
  EXPECT_NEAR(sampleLayer->Bottom(), 1.64, 0.005);
  // With no conversion asked for, the depth must stay; applying the factor again would give about
  // 10.76.
  boreholes->UnitConversion(TUnitConversionType::uvc_NoConversion);
  EXPECT_NEAR(main->Bottom(), 3.28, 0.005);

  // The unit type is read from the object's display flag when asked for. Converting the depths to
  // feet above did not change it, so the numbers and the flag have to be switched together by
  // whoever converts.
  EXPECT_EQ(borehole->UnitType(), TUnitType::tuc_metric);
  o->ShowImperialUnit = true;
  EXPECT_EQ(borehole->UnitType(), TUnitType::tuc_imperial);
}

// A sample shows itself in the units of its location object, and its
// layer list shows the sample.
TEST_F(UGLBoreholesWithSamples, ASampleAndItsLayerListShowTheSampleInTheObjectsUnits) {
  RegisterAllClassTables();
  AddObjectsClasses();
  Add(u"MGROUND", 2, {})->Description()->SetFlag(10, true);
  TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
  auto* ground = t ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(t->TableClassData()) : nullptr;
  ASSERT_NE(ground, nullptr);
  // The sample is made below a borehole of the object and not as a free root, because its display
  // text needs the location object to learn the units.
  auto* data = dynamic_cast<TSClass_UGL_SampleData*>(ground->UGL_Boreholes()->AddBorehole()->SampleData());
  ASSERT_NE(data, nullptr);
  TSClass_UGL_Sample* sample = data->UGL_Samples()->AddSample(u"PRJ0010017SMP001");
  sample->SampleType = u"GP";
  sample->SampleName = u"S1";
  sample->SampleTop = 1.0;
  sample->SampleBottom = 1.5;
  ASSERT_NE(sample->LayerData(), nullptr);
  EXPECT_EQ(sample->GetUserClassName(), u"GP-S1 (1.00 m - 50 cm)");
  EXPECT_EQ(sample->LayerData()->GetUserClassName(), sample->GetUserClassName());
  o->ShowImperialUnit = true;
  EXPECT_EQ(sample->GetUserClassName(), u"GP-S1 (1.00 ft - 0.50 ft)");
}

// Before drawing, the fields of the special styles of every borehole's
// standard join the ground-description table and the object's structure.
class UGLGroundDescriptionForGraphic : public MacroObject {};

// The standards travel through a file: they are built here, saved, loaded into the shared
// configurations and then picked by the boreholes through their GUIDs 1 and 2. The preparation for
// drawing collects the style fields from there.
TEST_F(UGLGroundDescriptionForGraphic, SpecialStyleFieldsOfEveryBoreholeJoinTheStructure) {
  // Comes first because it registers the class tables and configuration classes and creates the
  // system library folder into which the configuration is saved below.
  ugltest::TUGLTestFolder folder("uglgraphic");
  AddObjectsClasses();
  CreateUGLConfigs();
  auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
  conf->UGL_Conf_Standards()->AddStandard(1, u"One")->UGL_Conf_ExtendedTransStyleSheets()->AddStyle(u"Short",
                                                                                                    u"SHORTDESC");
  conf->UGL_Conf_Standards()->AddStandard(2, u"Two")->UGL_Conf_ExtendedTransStyleSheets()->AddStyle(u"Long",
                                                                                                    u"LONGDESC");
  // The file carries the descriptor of the ground-description table as its name, as the loader is
  // given the folder and this descriptor.
  conf->SaveStavixClassToFile(ToUtf8(folder.SysLib + u"MGROUND.UGL"));
  UGLConfigs()->CheckLoadUGL(folder.SysLib, u"MGROUND");
  ASSERT_NE(UGLConfigs()->FindUGL(u"MGROUND"), nullptr);
  Add(u"MGROUND", 2, {})->Description()->SetFlag(10, true);
  TSClass_Table* t = o->TABLES_TableNeeded(u"MGROUND");
  auto* ground = t ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(t->TableClassData()) : nullptr;
  ASSERT_NE(ground, nullptr);
  // The boreholes use different standards, so taking the fields from the first borehole alone
  // would miss LONGDESC.
  ground->UGL_Boreholes()->AddBorehole()->SetStandardGUID(1);
  ground->UGL_Boreholes()->AddBorehole()->SetStandardGUID(2);
  o->RUNTIME_PrepareForGraphic();
  o->RUNTIME_PrepareForGraphic();  // each field once
  // The table and the object's structure each offer a field list, and both are checked, as a field
  // added to one of them could be missing in the other.
  for (TSClass_FieldDefs* fields : {t->FieldDefs(), o->TABLES_FindStructure(u"MGROUND")->FieldDefs()}) {
    std::vector<String> styles;
    for (int i = 0; i < fields->Count(); ++i)
      if (fields->Field(i)->IsUGLStyleSheetField()) styles.push_back(fields->Field(i)->Field_Name());
    EXPECT_EQ(styles, (std::vector<String>{u"SHORTDESC", u"LONGDESC"}));
  }
  // The table's configuration allows one borehole, or one per description type.
  TCollectionOptions options;
  ground->UGL_Boreholes()->GetCollectionClassInfo(options);
  EXPECT_EQ(options.MaxItemCount, 1);
  // The loaded configuration is changed in place, without saving or loading it again. One
  // description type in the first standard and two in the second give the limit of 3 below, so the
  // types of all standards are added up.
  TSClass_UGL_Conf_Standards* standards = UGLConfigs()->FindUGL(u"MGROUND")->UGL_Conf_Standards();
  standards->Item(0)->UGL_Conf_DescriptionTypes()->AddDescriptionType(u"Field", u"SHORTDESC", u"FLD");
  standards->Item(1)->UGL_Conf_DescriptionTypes()->AddDescriptionType(u"Lab", u"", u"LAB");
  standards->Item(1)->UGL_Conf_DescriptionTypes()->AddDescriptionType(u"Core", u"", u"CORE");
  ground->UGL_Boreholes()->GetCollectionClassInfo(options);
  EXPECT_EQ(options.MaxItemCount, 3);
  // The configurations are shared by the whole program, so they are released here; left in place,
  // they would be visible to tests that run later.
  FreeUGLConfigs();
}

}  // namespace
}  // namespace stavix
