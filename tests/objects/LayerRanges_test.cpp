// Layer depth ranges and layer records: tops derived from the stored bases,
// negative depths, sub-records of depth-numbered tables, the record at a
// depth, the window of a drawing pass and record creation and deletion.
#include <tuple>

#include "LayerFixture.h"

namespace stavix::laytest {
namespace {

// Checks how stored depths become layer ranges, and how layer records are found, listed, made and
// deleted. A plain table stores one depth per layer and takes the other end from its neighbour, so
// the records have to be walked in order. A depth-numbered table stores both ends; a main record
// has counter 0, and its sub-records fall back on its range. Calls that address a record by index
// count within a group: -1 selects the main layers, another number the components of the layer
// with that id.
class LayerRanges : public LayerFixture {};

// A positive value is a base, a negative one a top. For -2, -1, 3, 5 the first layer ends at the
// next top -1, the second at 0, and the third starts at 0 again. A single -2 therefore runs to 0.
// Decimal commas and surrounding blanks are accepted.
TEST_F(LayerRanges, StoredBasesGiveTheRangesOfPlainLayers) {
  struct Case {
    std::vector<String> Stored;
    std::vector<std::pair<double, double>> Ranges;
  };
  const Case cases[] = {
      {{u"3", u"5"}, {{0, 3}, {3, 5}}},
      {{u"-2", u"-1", u"3", u"5"}, {{-2, -1}, {-1, 0}, {0, 3}, {3, 5}}},
      {{u"-2"}, {{-2, 0}}},
      {{u"1,5", u" 4 "}, {{0, 1.5}, {1.5, 4}}},
  };
  for (const Case& c : cases) {
    MakeObject();
    std::vector<std::pair<String, String>> rows;
    for (const String& s : c.Stored) rows.push_back({s, String()});
    TSClass_Table& t = PlainLayers(rows);
    for (int i = 0; i < t.RecordCount(); ++i) {
      // 99 occurs in no expected range, so a value the call leaves unwritten would show.
      double top = 99, base = 99;
      object_->LAYERS_GetLayerBegEnd(t, *t.GetRecord(i), top, base);
      EXPECT_EQ(top, c.Ranges[size_t(i)].first) << "layer " << i << " of case " << c.Stored.size();
      EXPECT_EQ(base, c.Ranges[size_t(i)].second) << "layer " << i << " of case " << c.Stored.size();
    }
    // The walk of the drawing passes gives the same ranges.
    double hg = 0, lg = 0;
    for (int i = 0; i < t.RecordCount(); ++i) {
      // hg goes in as the base of the layer before and comes out as the top of this one. For a
      // stored -2 it enters as 0 and leaves as -2.
      EXPECT_TRUE(object_->LAYERS_CheckRecordRange(t, *t.GetRecord(i), i, false, false, -1, 2, hg, lg));
      EXPECT_EQ(hg, c.Ranges[size_t(i)].first);
      EXPECT_EQ(lg, c.Ranges[size_t(i)].second);
      // Without this step the next positive layer would start at the wrong top.
      hg = lg;
    }
  }
}

// A depth on a boundary belongs to the layer above it: 3 finds the layer 0..3, and 3.0001 the next
// one. Zero is the exception: it is the base of -1..0 but finds the layer 0..3. Depths above the
// first top or below the last base find nothing.
TEST_F(LayerRanges, TheRecordAtADepthTakesTheBaseButNotTheTop) {
  MakeObject();
  TSClass_Table& t = PlainLayers({{u"-2", u""}, {u"-1", u""}, {u"3", u""}, {u"5", u""}});
  const std::pair<double, int> cases[] = {{3, 2}, {3.0001, 3}, {0, 2}, {5, 3}, {-1.5, 0}, {-0.5, 1}, {5.5, -1}, {-3, -1}};
  for (const auto& [depth, index] : cases) {
    TSClass_Record* r = object_->LAYERS_GetRecordByDepth(u"LTLAYER", depth);
    EXPECT_EQ(r ? t.TableData()->IndexOfRecord(r) : -1, index) << "depth " << depth;
  }
  EXPECT_EQ(object_->LAYERS_GetRecordByDepth(u"NOTABLE", 1), nullptr);
}

// The two flags tell which end of a sub-record was taken from its main layer. A main record
// reports false for both, even when its own top is derived from the layer before.
TEST_F(LayerRanges, SubRecordsTakeWhatTheyLackFromTheirMainLayer) {
  MakeObject();
  TSClass_Table& t = Components({
      {1, 0, u"", u"3", u"S"},
      {2, 0, u"", u"5", u"G"},
      {2, 1, u"", u"", u"u"},
      {2, 2, u"3,5", u"", u"C"},
      {2, 3, u"4", u"4.5", u"S"},
      {3, 0, u"", u"9", u"S"},
  });
  struct Case {
    int Index;
    double Top, Base;
    bool HG, LG;
  };
  // Record 2 stores nothing and takes 3..5 whole; record 3 stores its top 3,5 and takes only the
  // base. Record 5 starts at 5, the base of main layer 2, and not at 4.5, where the last
  // sub-record before it ends.
  const Case cases[] = {
      {0, 0, 3, false, false}, {1, 3, 5, false, false}, {2, 3, 5, true, true},
      {3, 3.5, 5, false, true}, {4, 4, 4.5, false, false}, {5, 5, 9, false, false},
  };
  for (const Case& c : cases) {
    double top = -1, base = -1;
    bool hg = false, lg = false;
    object_->LAYERS_GetLayerBegEnd(t, *t.GetRecord(c.Index), top, base, hg, lg);
    EXPECT_EQ(top, c.Top) << c.Index;
    EXPECT_EQ(base, c.Base) << c.Index;
    EXPECT_EQ(hg, c.HG) << c.Index;
    EXPECT_EQ(lg, c.LG) << c.Index;
  }
  double top = 0, base = 0;
  EXPECT_EQ(object_->LAYERS_GetMainFromTo(u"LTCOMP", 2, u"SOIL", top, base), u"G");
  EXPECT_EQ(top, 3);
  EXPECT_EQ(base, 5);
  // An unknown layer id resets both depths to 0 instead of leaving the 3 and 5 of the call before.
  EXPECT_EQ(object_->LAYERS_GetMainFromTo(u"LTCOMP", 7, u"SOIL", top, base), u"");
  EXPECT_EQ(top, 0);
  EXPECT_EQ(base, 0);

  double lo = 0, hi = 0;
  // Only stored depths count. The derived ends 3 and 5 would widen the result beyond 3.5..4.5.
  EXPECT_TRUE(object_->LAYERS_GetSubMinMax(u"LTCOMP", 2, lo, hi));
  EXPECT_EQ(lo, 3.5);
  EXPECT_EQ(hi, 4.5);
  // Without sub-records the call returns false and leaves the limits at their reversed extremes,
  // so they must not be used as a range.
  EXPECT_FALSE(object_->LAYERS_GetSubMinMax(u"LTCOMP", 1, lo, hi));
  EXPECT_EQ(lo, 1.7E38);
  EXPECT_EQ(hi, -1.7E38);

  // Profile order: each main record followed by its sub-records.
  std::vector<TSClass_Record*> order;
  EXPECT_EQ(object_->LAYERS_GetLayerRecordPointers(u"LTCOMP", true, order), 6);
  std::vector<int> indexes;
  for (TSClass_Record* r : order) indexes.push_back(t.TableData()->IndexOfRecord(r));
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  order.clear();
  // False leaves out the sub-records, so just the three main records remain.
  EXPECT_EQ(object_->LAYERS_GetLayerRecordPointers(u"LTCOMP", false, order), 3);
  std::vector<TSClass_Record*> comps;
  // Layer 2 has three components, layer 3 has none; the main record itself is not counted.
  EXPECT_EQ(TSClass_StavixObject::LAYERS_GetLayerComponents(t, 2, 2, 3, comps), 3);
  EXPECT_EQ(TSClass_StavixObject::LAYERS_GetLayerComponents(t, 2, 3, 3, comps), 0);
}

// Here the stored depth is the top, so a layer needs its successor for the base: 0 ends at 2, and
// 2 ends at 6. The last record has no successor and therefore gives no range.
TEST_F(LayerRanges, ATopBasedTableEndsEachLayerAtTheNextTop) {
  MakeObject();
  TSClass_Table& t = PlainLayers({{u"0", u""}, {u"2", u""}, {u"6", u""}});
  double hg = 0, lg = 0;
  EXPECT_TRUE(object_->LAYERS_CheckRecordRange(t, *t.GetRecord(0), 0, true, false, -1, 2, hg, lg));
  EXPECT_EQ(lg, 2);
  EXPECT_TRUE(object_->LAYERS_CheckRecordRange(t, *t.GetRecord(1), 1, true, false, -1, 2, hg, lg));
  EXPECT_EQ(lg, 6);
  EXPECT_FALSE(object_->LAYERS_CheckRecordRange(t, *t.GetRecord(2), 2, true, false, -1, 2, hg, lg));
}

// A layer is taken when it shares a stretch with the window, not just a point: 0..3 does not enter
// 3..5. The empty window 2..2 takes nothing although it lies inside 0..3, unless the automatic
// range is on, which returns the layer uncut.
TEST_F(LayerRanges, TheWindowTakesOverlappingLayersAndClipsThem) {
  struct Case {
    double HG, LG, Von, Bis;
    bool Auto, Taken;
    double Top, Bottom;
  };
  const Case cases[] = {
      {0, 3, 1, 2, false, true, 1, 2},   {0, 3, 2, 5, false, true, 2, 3},  {3, 5, 0, 4, false, true, 3, 4},
      {0, 3, 3, 5, false, false, 0, 0},  {0, 3, 2, 2, false, false, 0, 0}, {5, 8, 0, 5, false, false, 0, 0},
      {0, 3, 2, 2, true, true, 0, 3},
  };
  for (const Case& c : cases) {
    double top = 0, bottom = 0;
    const bool taken = TSClass_StavixObject::LAYERS_LayerInRange(c.HG, c.LG, c.Von, c.Bis, c.Auto, top, bottom);
    EXPECT_EQ(taken, c.Taken) << c.HG << ".." << c.LG << " in " << c.Von << ".." << c.Bis;
    // Top and bottom have a meaning only when the layer was taken.
    if (taken) {
      EXPECT_EQ(top, c.Top);
      EXPECT_EQ(bottom, c.Bottom);
    }
  }
}

// LAYERS_RecordNeeded returns whether it had to add records, so false means the index was already
// there. It fills up to the index, which can take several records at once.
TEST_F(LayerRanges, RecordsAreMadeAndDeletedPerLayer) {
  MakeObject();
  TSClass_Table& t = Components({{1, 0, u"", u"3", u"S"}, {1, 1, u"", u"", u"u"}, {1, 2, u"", u"", u"C"},
                                 {2, 0, u"", u"5", u"G"}, {2, 1, u"", u"", u"u"}});
  // Index 3 of main layers: two new main records at the end.
  EXPECT_TRUE(object_->LAYERS_RecordNeeded(u"LTCOMP", 3, -1, false, false));
  EXPECT_EQ(t.GetTypeDependedRecordCount(-1), 4);
  // Index 1 exists already, so nothing is added.
  EXPECT_FALSE(object_->LAYERS_RecordNeeded(u"LTCOMP", 1, -1, false, false));
  // Inserted before the first component of layer 1.
  EXPECT_TRUE(object_->LAYERS_RecordNeeded(u"LTCOMP", 0, 1, true, false));
  EXPECT_EQ(t.GetTypeDependedRecordCount(1), 3);
  // The new record follows the main record directly, ahead of the components with counters 1 and
  // 2. Record order and counter order therefore differ from here on.
  EXPECT_EQ(t.GetRecord(1)->GetValueInt(2), 1);
  EXPECT_EQ(t.GetRecord(1)->GetValueInt(3), 3);  // the next free counter

  // Layer 1 now has its main record and three components, which makes the four that disappear.
  const int before = t.RecordCount();
  object_->LAYERS_DeleteRecord(u"LTCOMP", 0, -1);  // main layer 1 with its three components
  EXPECT_EQ(t.RecordCount(), before - 4);
  for (int i = 0; i < t.RecordCount(); ++i) EXPECT_NE(t.GetRecord(i)->GetValueInt(2), 1);
  object_->LAYERS_DeleteRecord(u"LTCOMP", 0, 2);  // one component of layer 2
  EXPECT_EQ(t.GetTypeDependedRecordCount(2), 0);
  // Layer 2 and the two main records added at the start are left.
  EXPECT_EQ(t.GetTypeDependedRecordCount(-1), 3);

  // Plain tables use the record index.
  EXPECT_TRUE(object_->LAYERS_RecordNeeded(u"LTLAYER", 2, -1, false, false));
  // The table was empty, so asking for index 2 makes three records.
  EXPECT_EQ(object_->TABLES_FindTable(u"LTLAYER")->RecordCount(), 3);
  object_->LAYERS_DeleteRecord(u"LTLAYER", 1, -1);
  EXPECT_EQ(object_->TABLES_FindTable(u"LTLAYER")->RecordCount(), 2);
}

// Two main records have an empty layer id. If components were matched by that empty id, deleting
// the first would remove the second as well; just one record may go.
TEST_F(LayerRanges, AMainRecordWithoutLayerIdTakesNoOtherRecordWithIt) {
  MakeObject();
  TSClass_Table& t = Components({{1, 0, u"", u"3", u"S"}, {2, 0, u"", u"5", u"G"}, {3, 0, u"", u"7", u"U"}});
  t.GetRecord(0)->SetValueByFieldName(u"LAYERID", u"");
  t.GetRecord(1)->SetValueByFieldName(u"LAYERID", u"");
  object_->LAYERS_DeleteRecord(u"LTCOMP", 0, -1);
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"SOIL"), u"G");
}

// A new layer of one version of the SEP 3 layer table takes the version's
// interpretation group; the flat table names no version.
TEST_F(LayerRanges, NewSep3VersionLayersTakeTheInterpretationGroup) {
  // The definitions are those of the new object itself, so MakeObject and otd_ play no part here.
  object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  TSClass_ObjectTypeDefinitions& d = *object_->ObjectTypeDefinitions();
  TSClass_ObjectType* type = d.ObjectTypes()->AddObjectType(u"SEP3TEST", u"SEP 3 test", 0);
  // version titles (field 11: interpretation group) and the depth-numbered layers
  for (auto [desc, kind, named] :
       {std::tuple<const char16_t*, int, std::vector<const char16_t*>>{u"S3SCHTIT", 18, {u"LOCID", u"RECID", u"INTV"}},
        std::tuple<const char16_t*, int, std::vector<const char16_t*>>{
            u"S3SCHDAT", 19, {u"LOCID", u"RECID", u"INTV", u"LAYERID", u"LAYERCNTR", u"DEPTHFROM", u"DEPTHTO"}}}) {
    auto* s = static_cast<TSClass_TableStructure*>(
        d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    // Fields are numbered in the order they are added, so INTV gets index 2. Fillers then bring
    // the count to 19, which makes index 18, read at the end, the last valid one.
    for (const char16_t* name : named) s->FieldDefs()->AddField(name, u"C", 20, 0);
    while (s->FieldDefs()->Count() < 19) s->FieldDefs()->AddField(u"F" + IntToStr(s->FieldDefs()->Count()), u"C", 20, 0);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(uint16_t(kind));
    if (kind == 19) s->Description()->SetFlag(8, true);
    // Set by hand, because this test does not call CheckObjectTypeStructures.
    s->ObjectTypeStructureChecked = true;
    type->TableNames()->AddString(desc);
  }
  object_->Params()->SetProjectID(u"PRJ001");
  TSClass_Record* title = object_->TABLES_TableNeeded(u"S3SCHTIT")->AppendObjectRecord(false);
  // The version number 2 reappears in the table name SV_V0002.
  title->SetValue(2, u"2");
  title->SetValue(11, u"INT2");
  // Must follow the title record, from which the version table is made.
  object_->RUNTIME_PrepareTempTables();
  ASSERT_NE(object_->TABLES_FindTable(u"SV_V0002"), nullptr);
  ASSERT_TRUE(object_->LAYERS_RecordNeeded(u"SV_V0002", 0, -1, false, false));
  EXPECT_EQ(object_->TABLES_FindTable(u"SV_V0002")->GetRecord(0)->GetValue(18), u"INT2");
  ASSERT_TRUE(object_->LAYERS_RecordNeeded(u"S3SCHDAT", 0, -1, false, false));
  EXPECT_EQ(object_->TABLES_FindTable(u"S3SCHDAT")->GetRecord(0)->GetValue(18), u"");
}

// The last record counts, not the deepest: with the bases 14 and 8 the layers end at 8, which
// differs from the end depth 10. A table without layers passes.
TEST_F(LayerRanges, TheLastLayerIsComparedWithTheEndDepth) {
  MakeObject();
  TSClass_Record* head = object_->TABLES_TableNeeded(u"LTHEAD")->AppendObjectRecord(false);
  head->SetValueByFieldName(u"ZCOORDE", u"10");
  EXPECT_TRUE(object_->LAYERS_CheckLastDepth(u"LTLAYER"));  // no layers
  PlainLayers({{u"14", u""}, {u"8", u""}});
  EXPECT_FALSE(object_->LAYERS_CheckLastDepth(u"LTLAYER"));  // the last layer ends at 8
  head->SetValueByFieldName(u"ZCOORDE", u"8");
  EXPECT_TRUE(object_->LAYERS_CheckLastDepth(u"LTLAYER"));
  head->SetValueByFieldName(u"ZCOORDE", u"20");
  // With this flag set the check passes without regard to the depths, here 20 against 8.
  object_->LastLayerDepthChecked = true;
  EXPECT_TRUE(object_->LAYERS_CheckLastDepth(u"LTLAYER"));
}

}  // namespace
}  // namespace stavix::laytest
