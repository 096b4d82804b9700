// Topology over the kit (union, intersection, differences, hull, buffer and
// the intersects test on unit squares), the topology processes with their
// operations and layer sources, and the object search that collects and
// merges the shapes of a source.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/OwnerThreadExecutor.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ValidInfo.h"
#include "maps/GK_Topology.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_EGIS_MapSearchQuery.h"
#include "maps/TS_EGIS_TopoSources.h"
#include "maps/TS_EGIS_Topology.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// The ring runs counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1, and its first point is
// not repeated at the end. The third coordinate of each point is 0.
gk::GkGeometry Rect(double x0, double y0, double x1, double y1) {
  return {gk::GkShapeKind::Polygon, {{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}}};
}
// The given point is the lower left corner, so Square(1, 0) shares the edge x = 1 with Square(0,
// 0), and Square(3, 0) leaves a gap of 2.
gk::GkGeometry Square(double x, double y) { return Rect(x, y, x + 1, y + 1); }

// Passes all the parts at once, because holes and islands count only in relation to each other:
// rings of 100, 36 and 4 give 100 - 36 + 4 = 68.
double Area(const gk::GkGeometry& g) { return gk::GkArea(g.Kind, g.Parts); }

String ErrorText(const std::exception& e) { return GetErrorText(e, false); }

// A map with shape layers built in code.
class EGISTopology : public ::testing::Test {
 protected:
  // Connects the processes to the map before any operation exists, since sources find their layers
  // in the map by name. The comparison test also calls this directly to begin each of its cases
  // with an empty map.
  void SetUp() override {
    EnsureMapClasses();
    map_ = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    processes_ = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcesses>();
    processes_->ConnectMap(map_.get());
  }

  // Returns a borrowed pointer: the map's layer owns the kit layer after the call. The shapes are
  // named after the layer and numbered from 1, the same count their ids follow, so the second
  // shape of A has id 2 and the name "A2".
  gk::GkVectorLayer* AddLayer(const String& name, const std::vector<gk::GkGeometry>& shapes) {
    auto* layer = static_cast<TSClass_EGIS_LayerADC*>(
        map_->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
    layer->SetDisplayName(name);
    layer->LayerBasic()->SetLayerType(lt_SHP);
    auto kit = std::make_unique<gk::GkVectorLayer>();
    kit->SetName(name);
    kit->SetCaption(name);
    kit->AddField(u"NAME", gk::GkFieldType::String, 20, 0);
    int n = 0;
    for (const auto& g : shapes) kit->AddShape(g).SetField(u"NAME", Variant::FromString(name + IntToStr(++n)));
    // Runs after the last shape is added, so that the extent covers them all.
    kit->RecalcExtent();
    // Taken before the move, because the unique pointer is null afterwards.
    gk::GkVectorLayer* raw = kit.get();
    layer->SetTatukLayer(std::move(kit));
    return raw;
  }

  // Relies on a new process already holding one operation, which is why index 0 exists without an
  // add. Each call makes a process of its own, so tests that link operations by name build their
  // process by hand instead.
  TSClass_EGIS_TopoOperation* NewOperation(TTopoOpType type) {
    auto* process = static_cast<TSClass_EGIS_TopoProcess*>(
        processes_->AddClassToCollection(TSClass_EGIS_TopoProcess::StaticClassInfo()));
    TSClass_EGIS_TopoOperation* op = process->EGIS_TopoOperations()->Operation(0);
    op->SetOperationType(type);
    return op;
  }

  // Source index 0 (A) or 1 (B) as a layer source.
  static TSClass_EGIS_TSQLayerSource* LayerSource(TSClass_EGIS_TopoOperation& op, int index, const String& layer,
                                                  TTSQLayerSourceType type = lst_allObjects,
                                                  TMergeMode merge = mm_Union) {
    // The loop below adds sources until the index exists, so asking for B first also creates A. A
    // source that is already there is set up again, not replaced, and a pointer from an earlier
    // call with the same index refers to the same object.
    TSClass_EGIS_TSQSources* sources = op.EGIS_TSQSources();
    while (sources->Count() <= index) sources->AddSource();
    TSClass_EGIS_TSQSource* s = sources->Source(index);
    // Set on every call, because the source may have been turned into a result link before.
    s->SetSourceType(st_Layer);
    TSClass_EGIS_TSQLayerSource* ls = s->EGIS_TSQLayerSource();
    ls->SetLayerName(layer);
    ls->SetSourceType(type);
    ls->SetMergeMode(merge);
    return ls;
  }

  // The link name is the name of another operation, such as its display name "Cut". It is only
  // stored here; a name that leads nowhere shows up when the operation is executed.
  static void LinkSource(TSClass_EGIS_TopoOperation& op, int index, const String& linkName) {
    TSClass_EGIS_TSQSources* sources = op.EGIS_TSQSources();
    while (sources->Count() <= index) sources->AddSource();
    sources->Source(index)->SetSourceType(st_ResultLink);
    sources->Source(index)->EGIS_TSQLinkSource()->SetLinkName(linkName);
  }

  // Keeps the order of the results, so a comparison with an expected list checks the order as well
  // as the content.
  static std::vector<String> ResultNames(const TSClass_EGIS_TopoOperation& op) {
    std::vector<String> names;
    // The layer's name and the source shape's id ("A1": shape 1 of A).
    for (int i = 0; i < op.ResultCount(); ++i)
      names.push_back(op.GetResult(i)->GetField(u"LayerName").AsString() +
                      op.GetResult(i)->GetField(u"SourceUID").AsString());
    return names;
  }

  // Declared before the processes, so that it is destroyed after them: members go in reverse
  // order, and the processes are connected to this map.
  StavixPtr<TSClass_EGIS_Map> map_;
  StavixPtr<TSClass_EGIS_TopoProcesses> processes_;
};

// ----------------------------------------------------------------------------- kit topology

// The rings of r, each as a part, in order.
gk::GkGeometry Rings(const std::vector<gk::GkGeometry>& r) {
  // The kind stays at its default, which the island case below checks to be Polygon. Only the
  // first part of each input is taken, which is enough for the single-ring shapes of Rect.
  gk::GkGeometry g;
  for (const auto& ring : r) g.Parts.push_back(ring.Parts[0]);
  return g;
}

TEST(GkTopology, CombinationsOfSquaresHaveTheirKnownAreas) {
  // a and b each have area 4 and share the unit square from (1, 1) to (2, 2). That gives 4 + 4 - 1
  // = 7 for the union, 4 - 1 = 3 for the difference and 7 - 1 = 6 for the symmetric difference.
  const gk::GkGeometry a = Rect(0, 0, 2, 2), b = Rect(1, 1, 3, 3), far = Square(10, 10);
  // A square with a square hole and an island in the hole, as a shape file
  // or OGR lists it: outer ring, hole, island.
  const gk::GkGeometry island = Rings({Rect(0, 0, 10, 10), Rect(2, 2, 8, 8), Rect(4, 4, 6, 6)});
  // Area 7 * 6 = 42, cutting through outer ring, hole and island alike. It shares 5 * 5 = 25 with
  // the outer square, less 3 * 3 = 9 of the hole, plus 1 of the island, which makes 17; the union
  // is then 68 + 42 - 17 = 93.
  const gk::GkGeometry cut = Rect(5, -1, 12, 5);
  struct Case {
    const char* name;
    gk::GkGeometry outcome;
    double area;
    // Overridden only by the buffer case. A circle of radius 1 drawn with 32 chords has an area of
    // about 3.121, some 0.02 below pi, so that case needs the wider 0.03.
    double tolerance = 1e-9;
  } cases[] = {
      {"union of overlapping squares", gk::GkCombine(a, b, gk::GkCombineType::Union), 7},
      {"intersection", gk::GkCombine(a, b, gk::GkCombineType::Intersection), 1},
      {"difference a - b", gk::GkCombine(a, b, gk::GkCombineType::Difference), 3},
      {"symmetric difference", gk::GkCombine(a, b, gk::GkCombineType::SymDifference), 6},
      {"union of disjoint squares (two polygons)", gk::GkCombine(a, far, gk::GkCombineType::Union), 5},
      {"convex hull of two unit squares side by side", gk::GkConvexHull(
                                                           gk::GkCombine(Square(0, 0), Square(2, 0),
                                                                         gk::GkCombineType::Union)),
       3},
      // The quarter circles are drawn with 8 segments each.
      {"buffer of a unit square by 1 (1 + 4 + pi)", gk::GkBuffer(Square(0, 0), 1), 1 + 4 + 3.14159265, 0.03},
      {"a square minus an inner square keeps its hole", gk::GkCombine(Rect(0, 0, 4, 4), Rect(1, 1, 2, 2),
                                                                       gk::GkCombineType::Difference),
       15},
      {"an island in a hole is an area again", island, 68},
      {"union with an island in a hole", gk::GkCombine(island, cut, gk::GkCombineType::Union), 93},
      {"intersection with an island in a hole", gk::GkCombine(island, cut, gk::GkCombineType::Intersection), 17},
      {"a square minus a ring with a hole keeps the island it leaves",
       gk::GkCombine(Rect(0, 0, 10, 10), Rings({Rect(2, 2, 8, 8), Rect(4, 4, 6, 6)}), gk::GkCombineType::Difference),
       68},
  };
  // Area alone would not notice rings that cross or are nested wrongly, so the kind and the
  // validity of each outcome are checked too.
  for (const auto& c : cases) {
    EXPECT_EQ(c.outcome.Kind, gk::GkShapeKind::Polygon) << c.name;
    EXPECT_NEAR(Area(c.outcome), c.area, c.tolerance) << c.name;
    EXPECT_TRUE(gk::GkIsValid(c.outcome.Kind, c.outcome.Parts)) << c.name;
  }
  // The point (5, 5) lies in the island, which spans 4 to 6. The point (3, 5) below lies in the
  // hole, one unit from the hole's edge at x = 2 and one from the island's at x = 4.
  EXPECT_EQ(gk::GkDistance(island.Kind, island.Parts, 5, 5), 0) << "the island's centre lies in the shape";
  EXPECT_EQ(gk::GkDistance(island.Kind, island.Parts, 3, 5), 1) << "the hole lies outside";
  // Empty outcomes are checked outside the table, whose loop expects a valid polygon with an area.
  EXPECT_TRUE(gk::GkCombine(a, far, gk::GkCombineType::Intersection).IsEmpty());
  EXPECT_TRUE(gk::GkBuffer(Square(0, 0), -1).IsEmpty()) << "a square shrunk by more than its half is gone";
}

TEST(GkTopology, IntersectsCountsTouchingAndLinesButNotDistantShapes) {
  // Runs at y = 0.5 from x = -1 to x = 5, so it crosses Square(2, 0) and passes below Square(2,
  // 2), which starts at y = 2. An empty geometry meets nothing, as the last case shows.
  const gk::GkGeometry line{gk::GkShapeKind::Arc, {{{-1, 0.5, 0}, {5, 0.5, 0}}}};
  struct Case {
    gk::GkGeometry a, b;
    bool meets;
  } cases[] = {
      {Square(0, 0), Square(0.5, 0.5), true},
      {Square(0, 0), Square(1, 0), true},  // a shared edge
      {Square(0, 0), Square(3, 0), false},
      {Square(2, 0), line, true},
      {Square(2, 2), line, false},
      {Square(0, 0), gk::GkGeometry{}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(gk::GkIntersects(cases[i].a, cases[i].b), cases[i].meets) << "case " << i;
}

TEST(GkTopology, ALayerDeletesShapesKeepingTheOtherIdsAndACloneIsIndependent) {
  gk::GkVectorLayer layer;
  layer.AddField(u"A", gk::GkFieldType::String, 10, 0);
  layer.AddField(u"B", gk::GkFieldType::String, 10, 0);
  // The ids count from 1 while the value counts from 0, so the shape with id 3 holds "2".
  for (int i = 0; i < 3; ++i) layer.AddShape(Square(i, 0)).SetField(u"B", Variant::FromString(IntToStr(i)));
  // Removing A moves B from index 0's neighbour to index 0. The values of B must move along, which
  // the lookups by name below confirm.
  layer.DeleteField(0);
  // Deleting id 2 leaves ids 1 and 3 in place without renumbering. A second delete of the same id
  // finds nothing and returns false.
  EXPECT_TRUE(layer.DeleteShape(2));
  EXPECT_FALSE(layer.DeleteShape(2));
  ASSERT_EQ(layer.ShapeCount(), 2u);
  EXPECT_EQ(layer.ShapeByUid(3)->GetField(u"B").AsString(), u"2");
  auto copy = layer.CloneVector();
  ASSERT_EQ(copy->Fields().size(), 1u) << "a deleted field is not copied";
  EXPECT_EQ(copy->ShapeByUid(3)->GetField(u"B").AsString(), u"2");
  // Deletes in the copy only: the original must still count two shapes afterwards.
  copy->DeleteShape(1);
  EXPECT_EQ(layer.ShapeCount(), 2u);
  // The copy holds a single shape at this point, so an id taken from the count would be 2. It is 4
  // because numbering goes on from the highest id given out, 3.
  EXPECT_EQ(copy->AddShape(Square(0, 0)).Uid(), 4) << "new ids continue after the original's";
}

// ----------------------------------------------------------------------------- processes

TEST_F(EGISTopology, ANewProcessHoldsOneIntersectionAndAStoredOneExactlyItsOperations) {
  auto process = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcess>();
  ASSERT_EQ(process->EGIS_TopoOperations()->Count(), 1);
  TSClass_EGIS_TopoOperation* op = process->EGIS_TopoOperations()->Operation(0);
  EXPECT_EQ(op->OperationType(), tot_Intersect);
  // Without a display name, an operation is named by its type and its position counted from 1. A
  // display name replaces both, as "Last" does further down.
  EXPECT_EQ(op->GetUserClassName(), u"Intersect (1)");
  EXPECT_EQ(process->GetUserClassName(), GetMessage(kEGISMsgTopoProcess));

  // The umlaut also checks that text beyond ASCII survives the stream.
  process->SetDisplayName(u"Flächen");
  process->EGIS_TopoOperations()->AddOperation()->SetOperationType(tot_Buffer);
  process->EGIS_TopoOperations()->AddOperation()->SetDisplayName(u"Last");
  TStavixStream s;
  process->SaveStavixClassToStream(s);
  // This process starts with its own default operation. Loading has to replace it, or the count
  // below would be 4 instead of 3.
  auto loaded = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcess>();
  TStavixStream in{Bytes(s.Data())};
  loaded->LoadStavixClassFromStream(in);
  EXPECT_EQ(loaded->DisplayName(), u"Flächen");
  ASSERT_EQ(loaded->EGIS_TopoOperations()->Count(), 3) << "no default operation is added to a stored process";
  EXPECT_EQ(loaded->EGIS_TopoOperations()->Operation(1)->GetUserClassName(), u"Buffer (2)");
  EXPECT_EQ(loaded->EGIS_TopoOperations()->Operation(2)->GetUserClassName(), u"Last");

  // An empty stored process stays empty.
  auto empty = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcess>();
  // Removes the default operation, so that the stream holds a list of length zero. Loading must
  // tell this from a new process and drop the default operation of the target.
  empty->EGIS_TopoOperations()->Clear();
  TStavixStream s2;
  empty->SaveStavixClassToStream(s2);
  auto loadedEmpty = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcess>();
  TStavixStream in2{Bytes(s2.Data())};
  loadedEmpty->LoadStavixClassFromStream(in2);
  EXPECT_EQ(loadedEmpty->EGIS_TopoOperations()->Count(), 0);
}

TEST_F(EGISTopology, OperationNamesAndCombineTypes) {
  std::vector<String> names;
  TSClass_EGIS_TopoOperation::GetOperationNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"Union", u"Intersect", u"Difference", u"Sym. Difference", u"Convex hull",
                                        u"Buffer"}));
  // The lookup ignores case, and an unknown name falls back to Intersect instead of failing.
  EXPECT_EQ(TSClass_EGIS_TopoOperation::OpTypeByName(u"sym. difference"), tot_SymDifference);
  EXPECT_EQ(TSClass_EGIS_TopoOperation::OpTypeByName(u"nothing"), tot_Intersect);
  // Comparison is missing from the list of names, so it takes the fallback for its name and for
  // its combine type.
  EXPECT_EQ(TSClass_EGIS_TopoOperation::OpNameByType(tot_Compare), u"Intersect");
  EXPECT_EQ(TSClass_EGIS_TopoOperation::TranslateToTatukCombineType(tot_Compare), gk::GkCombineType::Intersection);
  // Hull and buffer work on one shape and have no counterpart among the combine types, so the
  // translation throws instead of falling back.
  for (TTopoOpType t : {tot_ConvexHull, tot_Buffer}) {
    try {
      TSClass_EGIS_TopoOperation::TranslateToTatukCombineType(t);
      ADD_FAILURE() << "no error for " << int(t);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.Message(), u"internal Error: 5253/070111");
    }
  }
}

TEST_F(EGISTopology, AnIntersectionResultNamesItselfAndNoLayer) {
  AddLayer(u"A", {Rect(0, 0, 2, 2)});
  AddLayer(u"B", {Rect(1, 1, 3, 3), Rect(1.5, -1, 2.5, 0.5), Square(10, 10)});
  TSClass_EGIS_TopoOperation* op = NewOperation(tot_Intersect);
  LayerSource(*op, 0, u"A");
  // B stays unmerged, so each of its shapes is cut with A separately and gives a result of its
  // own. The second overlaps A from x = 1.5 to 2 and y = 0 to 0.5, an area of 0.25.
  LayerSource(*op, 1, u"B", lst_allObjects, mm_None);
  op->Execute();
  ASSERT_EQ(op->ResultCount(), 2) << "the distant square gives an empty outcome, which is left out";
  for (int i = 0; i < 2; ++i) {
    gk::GkShape* r = op->GetResult(i);
    // An intersection creates a new shape that belongs to no source layer, so the result refers to
    // its own id and the layer name stays empty. Comparison results, in contrast, name the layer
    // and id they came from.
    EXPECT_EQ(r->GetField(u"SourceUID").AsInt64(), r->Uid());
    EXPECT_EQ(r->GetField(u"LayerName").AsString(), u"");
  }
  EXPECT_NEAR(Area(op->GetResult(0)->Geometry()), 1, 1e-9);
  EXPECT_NEAR(Area(op->GetResult(1)->Geometry()), 0.25, 1e-9);
}

TEST_F(EGISTopology, SeveralShapesOfSourceANeedMerging) {
  AddLayer(u"A", {Square(0, 0), Square(1, 0), Square(2, 0)});
  AddLayer(u"B", {Rect(0.5, 0, 2.5, 1)});
  TSClass_EGIS_TopoOperation* op = NewOperation(tot_Intersect);
  op->SetDisplayName(u"Cut");
  // Leaves three separate shapes in source A. An intersection accepts several shapes only from B,
  // so executing fails.
  LayerSource(*op, 0, u"A", lst_allObjects, mm_None);
  LayerSource(*op, 1, u"B");
  try {
    op->Execute();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), kEGISMsgTopoMultipleResults);
    // The message carries the operation's display name in brackets, so that the user can tell
    // which operation failed.
    EXPECT_NE(e.Message().find(u"[Cut]"), String::npos);
  }

  TSClass_EGIS_TopoOperation* merged = NewOperation(tot_Intersect);
  // The three squares become one strip from x = 0 to 3 and height 1. B covers it from 0.5 to 2.5,
  // which gives the area of 2.
  TSClass_EGIS_TSQLayerSource* a = LayerSource(*merged, 0, u"A", lst_allObjects, mm_Union);
  LayerSource(*merged, 1, u"B");
  merged->Execute();
  EXPECT_TRUE(a->HasMergedResult());
  ASSERT_EQ(merged->ResultCount(), 1);
  EXPECT_NEAR(Area(merged->GetResult(0)->Geometry()), 2, 1e-9) << "B meets the merged strip over 2 units";
}

TEST_F(EGISTopology, ASourceNamingNoLayerStartsNoSearchAndSourceAThenHasNoResults) {
  AddLayer(u"A", {Square(0, 0)});
  TSClass_EGIS_TopoOperation* op = NewOperation(tot_Union);
  op->SetDisplayName(u"U");
  TSClass_EGIS_TSQLayerSource* a = LayerSource(*op, 0, u"missing");
  // Returns without starting a search, because the map has no layer of that name. The source still
  // counts as valid with zero results, so validity alone does not promise any shapes.
  a->StartGetSourceObjects(false);
  EXPECT_FALSE(a->IsSearching());
  TTS_ValidInfo info;
  EXPECT_TRUE(a->ClassIsValid(info));
  EXPECT_EQ(a->ResultCount(), 0);
  try {
    // The missing results become an error only here, when the operation needs a shape from source
    // A.
    op->Execute();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), kEGISMsgTopoNoResults);
    EXPECT_NE(e.Message().find(u"[U]"), String::npos);
  }
}

TEST_F(EGISTopology, ComparisonModesPickTheShapesThatDoOrDoNotMeet) {
  // a1 meets b1 and b2, a2 meets nothing; b3 (when present) meets nothing.
  struct Case {
    // In the first case b2 also meets a1 but is not listed, since a1 stops at its first match, b1.
    // The last two types list the shapes of one source that meet nothing: a2 for A, b3 for B.
    TLayerCompareType type;
    bool withB3;
    std::vector<String> expected;
  } cases[] = {
      {lct_Match, false, {u"A1", u"B1"}},
      {lct_NoMatch, false, {u"A2"}},
      {lct_NoMatch, true, {u"A2", u"B3"}},
      {lct_MatchAOnly, true, {u"A2"}},
      {lct_MatchBOnly, true, {u"B3"}},
  };
  for (const auto& c : cases) {
    // Replaces the map and the processes, so that the layers A and B of the previous case are gone
    // and names lead to the new ones.
    SetUp();
    AddLayer(u"A", {Rect(0, 0, 3, 1), Square(10, 10)});
    std::vector<gk::GkGeometry> b{Square(0.5, 0), Square(2, 0.5)};
    if (c.withB3) b.push_back(Square(20, 20));
    AddLayer(u"B", b);
    TSClass_EGIS_TopoOperation* op = NewOperation(tot_Compare);
    op->EGIS_TopoOperationParams()->CompareOptions()->SetCompareType(c.type);
    // Both sources stay unmerged, because the comparison is about single shapes and reports their
    // ids.
    LayerSource(*op, 0, u"A", lst_allObjects, mm_None);
    LayerSource(*op, 1, u"B", lst_allObjects, mm_None);
    // Two shapes on each side make four pairs, 25 percent each. a1 matches b1 at 25, then a2 tries
    // b1 at 50 and b2 at 75; the skipped pair of a1 and b2 is why 100 is never reported.
    std::vector<int32_t> progress;
    op->OnProgress = [&](int32_t v) { progress.push_back(v); };
    op->Execute();
    EXPECT_EQ(ResultNames(*op), c.expected) << "compare type " << int(c.type) << (c.withB3 ? " with b3" : "");
    if (c.type == lct_Match) {
      EXPECT_EQ(progress.front(), 25) << "the first of four pairs";
      EXPECT_EQ(progress.back(), 75) << "a1 stops at its first match: three of four pairs are tried";
    }
  }
}

TEST_F(EGISTopology, HullAndBufferWorkOnTheFirstSourceAndThePreviewBuffersByOne) {
  // an L of three unit squares: its hull adds the missing half square
  AddLayer(u"L", {Square(0, 0), Square(1, 0), Square(0, 1)});
  AddLayer(u"Q", {Square(5, 5)});
  TSClass_EGIS_TopoOperation* hull = NewOperation(tot_ConvexHull);
  LayerSource(*hull, 0, u"L", lst_allObjects, mm_Union);
  // Set up although a hull uses source A only: if Q were included, the area would not be 3.5 and
  // the tree would show two children.
  LayerSource(*hull, 1, u"Q");
  // the first source's layer is used whatever its kind says
  hull->EGIS_TSQSources()->Source(0)->SetSourceType(st_ResultLink);
  hull->Execute();
  ASSERT_EQ(hull->ResultCount(), 1);
  // The hull is the 2 by 2 square around the L without the corner triangle of area 0.5, so 4 - 0.5
  // = 3.5.
  EXPECT_NEAR(Area(hull->GetResult(0)->Geometry()), 3.5, 1e-9);
  EXPECT_EQ(hull->TreeChildren().size(), 1u) << "a single-shape operation shows source A only";

  TSClass_EGIS_TopoOperation* buffer = NewOperation(tot_Buffer);
  LayerSource(*buffer, 0, u"Q");
  buffer->EGIS_TopoOperationParams()->BufferOptions()->SetDistance(2);
  buffer->Execute();
  ASSERT_EQ(buffer->ResultCount(), 1);
  // a unit square widened by 2: 1 + 4 * 2 + pi * 2^2 (the kit's arcs are polygons)
  EXPECT_NEAR(Area(buffer->GetResult(0)->Geometry()), 9 + M_PI * 4, 0.2);

  // A unit square buffered by 1 has the area 1 + 4 + pi. With the distance of 2 set above, it
  // would be about 21.6.
  const gk::GkGeometry preview = buffer->CalculatePreview(Square(0, 0), Square(0, 0), Square(5, 5));
  EXPECT_NEAR(Area(preview), 5 + M_PI, 0.05) << "the preview buffers by 1, not by the distance";
  buffer->SetOperationType(tot_Union);
  // The first two squares touch and unite to an area of 2. The third argument plays no part in the
  // outcome, or the area would be 3.
  EXPECT_NEAR(Area(buffer->CalculatePreview(Square(0, 0), Square(1, 0), Square(5, 5))), 2, 1e-9);
  LayerSource(*buffer, 1, u"L");
  EXPECT_EQ(buffer->TreeChildren().size(), 2u) << "a two-source operation shows both";
}

TEST_F(EGISTopology, ResultLinksChainOperationsAndABadLinkIsAClearError) {
  AddLayer(u"A", {Rect(0, 0, 2, 2)});
  AddLayer(u"B", {Rect(1, 0, 3, 2)});
  // All three operations go into one process, because links look for their target by name among
  // the operations there.
  auto* process = static_cast<TSClass_EGIS_TopoProcess*>(
      processes_->AddClassToCollection(TSClass_EGIS_TopoProcess::StaticClassInfo()));
  TSClass_EGIS_TopoOperations* ops = process->EGIS_TopoOperations();
  TSClass_EGIS_TopoOperation* cut = ops->Operation(0);
  cut->SetDisplayName(u"Cut");
  LayerSource(*cut, 0, u"A");
  LayerSource(*cut, 1, u"B");
  // This is a buffer in spite of the variable's name. It gets no display name, so it appears among
  // the possible links under its generated name, "Buffer (2)".
  TSClass_EGIS_TopoOperation* hull = ops->AddOperation();
  hull->SetOperationType(tot_Buffer);
  hull->EGIS_TopoOperationParams()->BufferOptions()->SetDistance(0.5);
  LayerSource(*hull, 0, u"B");
  TSClass_EGIS_TopoOperation* chained = ops->AddOperation();
  chained->SetDisplayName(u"Chain");
  chained->SetOperationType(tot_Union);
  LinkSource(*chained, 0, u"Cut");
  LinkSource(*chained, 1, u"Cut");
  // Only the last operation is executed by the test; the link makes "Cut" deliver its result. A
  // and B overlap in a strip of 1 by 2, and uniting that strip with itself leaves the area at 2.
  chained->Execute();
  ASSERT_EQ(chained->ResultCount(), 1);
  EXPECT_NEAR(Area(chained->GetResult(0)->Geometry()), 2, 1e-9);

  std::vector<String> possible;
  // The operation asking is not offered as its own source.
  chained->EGIS_TSQSources()->Source(0)->EGIS_TSQLinkSource()->GetPossibleLinkSources(possible);
  EXPECT_EQ(possible, (std::vector<String>{u"Cut", u"Buffer (2)"}));

  // A link to itself would otherwise have the operation wait for its own result without end, so it
  // must be reported as an error.
  LinkSource(*chained, 0, u"Chain");
  EXPECT_THROW(chained->Execute(), EStavixError) << "an operation that reaches itself";
  LinkSource(*chained, 0, u"Nowhere");
  try {
    chained->Execute();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    // The message names both the operation that failed and the link it could not follow.
    EXPECT_NE(e.Message().find(u"[Chain]"), String::npos) << ToUtf8(e.Message());
    EXPECT_NE(e.Message().find(u"Nowhere"), String::npos);
  }
}

TEST_F(EGISTopology, TheLastProcessRoundTripsThroughTheUserSettings) {
  // The random number in the directory name keeps test runs at the same time from sharing a
  // settings file.
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("topo-settings-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  // Points the settings at a file of this test, so that storing the last process does not
  // overwrite the user's own.
  SetSettingsFileName((dir / "settings.ini").string());
  auto process = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcess>();
  process->SetDisplayName(u"Stored");
  // Differs from the default Intersect, so that finding it after loading proves it came from the
  // settings.
  process->EGIS_TopoOperations()->Operation(0)->SetOperationType(tot_SymDifference);
  process->SaveToUserRegistry();
  EXPECT_FALSE(ReadRegString(u"ChildWindows\\", u"EGIS\\", u"LastTopoOperation", String()).empty());
  auto loaded = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcess>();
  loaded->LoadFromUserRegistry();
  EXPECT_EQ(loaded->DisplayName(), u"Stored");
  ASSERT_EQ(loaded->EGIS_TopoOperations()->Count(), 1);
  EXPECT_EQ(loaded->EGIS_TopoOperations()->Operation(0)->OperationType(), tot_SymDifference);

  // A value that cannot be parsed must not stop the program: loading swallows the failure and the
  // process keeps its default operation.
  WriteRegString(u"ChildWindows\\", u"EGIS\\", u"LastTopoOperation", u"<damaged");
  auto kept = TS_Stavix::CreateRoot<TSClass_EGIS_TopoProcess>();
  EXPECT_NO_THROW(kept->LoadFromUserRegistry());
  EXPECT_EQ(kept->EGIS_TopoOperations()->Count(), 1);
  // The file name is shared by the whole program, so it is changed before the directory is removed
  // and later tests do not inherit the path.
  SetSettingsFileName(std::string());
  std::filesystem::remove_all(dir);
}

// ----------------------------------------------------------------------------- sources

TEST_F(EGISTopology, SourcesAreNamedByTheirKindPositionAndCondition) {
  AddLayer(u"Wells", {Square(0, 0)});
  TSClass_EGIS_TopoOperation* op = NewOperation(tot_Union);
  TSClass_EGIS_TSQLayerSource* a = LayerSource(*op, 0, u"Wells", lst_Condition);
  // No layer "Plots" exists in the map. The source's name comes from the stored layer name, so it
  // can be shown all the same.
  LayerSource(*op, 1, u"Plots");
  EXPECT_EQ(op->EGIS_TSQSources()->Source(0)->GetUserClassName(), u"A: Wells");
  EXPECT_EQ(op->EGIS_TSQSources()->Source(1)->GetUserClassName(), u"B: Plots");
  LinkSource(*op, 1, u"Other");
  EXPECT_EQ(op->EGIS_TSQSources()->Source(1)->GetUserClassName(), u"Result reference");

  struct Case {
    // A condition is shown up to its first line break, with "..." for the rest, and a carriage
    // return before the break is dropped too. The other types ignore the condition, so "X=1" does
    // not appear for a selection.
    TTSQLayerSourceType type;
    String condition, name;
  } cases[] = {
      {lst_Condition, u"", u"No condition"},
      {lst_Condition, u"A=1\nB=2", u"A=1..."},
      {lst_Condition, u"A=1\r\nB=2", u"A=1..."},
      {lst_Condition, u"DEPTH > 3", u"DEPTH > 3"},
      {lst_activeSelection, u"X=1", u"Selection"},
      {lst_allObjects, u"", u"All objects"},
  };
  for (const auto& c : cases) {
    a->SetSourceType(c.type);
    a->SetCondition(c.condition);
    EXPECT_EQ(a->GetUserClassName(), c.name);
  }

  for (const String& text : {String(u"Result reference"), String(u"RESULT REFERENCE")}) {
    // The type name is matched without regard to case, but only as a whole: "Result" in the next
    // loop is not enough and falls back to a layer.
    const TTSQSourceTypeDesc d = TSClass_EGIS_TSQSource::GetSourceTypeByName(text);
    EXPECT_EQ(d.SourceType, st_ResultLink);
    EXPECT_EQ(d.ResID, 7897);
  }
  for (const String& text : {String(u"Layer"), String(u"Result"), String()}) {
    const TTSQSourceTypeDesc d = TSClass_EGIS_TSQSource::GetSourceTypeByName(text);
    EXPECT_EQ(d.SourceType, st_Layer);
    EXPECT_EQ(d.ResID, 3834);
  }
  EXPECT_EQ(TSClass_EGIS_TSQSource::GetSourceTypeNameByType(TTSQSourceType(9)), u"Layer");
  std::vector<String> layers;
  // Lists the layers the map really has, so "Plots" is missing although a source names it.
  a->GetMapLayerNames(layers);
  EXPECT_EQ(layers, std::vector<String>{u"Wells"});
}

TEST_F(EGISTopology, ObjectSearchTakesSelectedMatchingOrAllShapesAndMergesThem) {
  gk::GkVectorLayer layer;
  layer.AddField(u"KIND", gk::GkFieldType::String, 5, 0);
  // The kinds are y, x, y, so the condition finds ids 1 and 3. Only id 3 is selected.
  for (int i = 0; i < 3; ++i) layer.AddShape(Square(i, 0)).SetField(u"KIND", Variant::FromString(i == 1 ? u"x" : u"y"));
  layer.ShapeByUid(3)->SetSelected(true);
  // Receives the shapes a search generates by merging, while the results hold ids. The searches
  // keep pointers to both, so both are declared first and outlive them.
  gk::GkVectorLayer temp;
  TThreadResultObj results;
  struct Case {
    TTSQLayerSourceType type;
    bool merge;
    std::vector<uint32_t> ids;
    bool generated;
  } cases[] = {
      {lst_allObjects, false, {1, 2, 3}, false},
      {lst_Condition, false, {1, 3}, false},
      {lst_activeSelection, false, {3}, false},
      {lst_activeSelection, true, {3}, false},  // one shape: its own id
  };
  for (const auto& c : cases) {
    // The condition is handed to every search but used only by lst_Condition; all objects still
    // gives 1, 2 and 3. The results are shared by the cases, so each search has to clear what the
    // one before left.
    TEGISObjectSearch search(&layer, c.type, c.merge, &temp, &results, u"KIND = 'y'");
    search.Start();
    // The ids are written by the search's thread and may be read only after it has ended.
    search.WaitFor();
    std::vector<uint32_t> ids;
    for (int i = 0; i < results.ResultCounter(); ++i) ids.push_back(results.ResultUIDs()->GetID(i));
    EXPECT_EQ(ids, c.ids) << "type " << int(c.type);
    EXPECT_EQ(results.HasGeneratedResult, c.generated);
  }
  TEGISObjectSearch merge(&layer, lst_allObjects, true, &temp, &results, String());
  // Calling Execute directly runs the search on this thread, so there is nothing to wait for and
  // the stop token can be chosen freely.
  merge.Execute(std::stop_token());
  ASSERT_EQ(results.ResultCounter(), 1);
  EXPECT_TRUE(results.HasGeneratedResult);
  // With a generated result, the id belongs to the temporary layer and not to the searched one.
  const gk::GkShape* merged = temp.ShapeByUid(results.ResultUIDs()->GetID(0));
  ASSERT_NE(merged, nullptr);
  EXPECT_NEAR(Area(merged->Geometry()), 3, 1e-9);

  std::stop_source stop;
  // The stop is requested before the search begins. Even so, it must clear the ids and the merged
  // shape of the previous run, or they would pass for its own results.
  stop.request_stop();
  merge.Execute(stop.get_token());
  EXPECT_EQ(results.ResultCounter(), 0) << "a search stopped during the enumeration leaves no ids";
  EXPECT_EQ(temp.ShapeCount(), 0u);

  TEGISObjectSearch bad(&layer, lst_Condition, false, &temp, &results, u"KIND = = 'y'");
  // A malformed condition does not throw from here: the search returns, keeps the error for the
  // caller to ask for, and leaves no ids.
  bad.Execute(std::stop_token());
  EXPECT_TRUE(bad.Error());
  EXPECT_EQ(results.ResultCounter(), 0);
}

TEST_F(EGISTopology, ANewSearchOfASourceStopsAndJoinsTheRunningOne) {
  std::vector<gk::GkGeometry> many;
  for (int i = 0; i < 400; ++i) many.push_back(Square(i, 0));
  AddLayer(u"Many", many);
  TSClass_EGIS_TopoOperation* op = NewOperation(tot_Union);
  TSClass_EGIS_TSQLayerSource* a = LayerSource(*op, 0, u"Many", lst_allObjects, mm_Union);
  int available = 0;
  a->OnSearchResultAvailable = [&](TSClass_EGIS_TSQLayerSource*) { ++available; };
  a->StartGetSourceObjects(false);
  // Stops and joins the first search before starting its own, so two threads never write the
  // results of one source. The third call does the same and then waits for the end.
  a->StartGetSourceObjects(false);
  a->StartGetSourceObjects(true);
  EXPECT_FALSE(a->IsSearching());
  EXPECT_TRUE(a->Executed());
  EXPECT_EQ(available, 1) << "only the search that was waited for reports";
  ASSERT_EQ(a->ResultCount(), 1);
  // The squares lie side by side and merge into a strip of 400 by 1.
  EXPECT_NEAR(Area(a->GetResultObject(0)->Geometry()), 400, 1e-6);
  EXPECT_FALSE(a->ExecuteIfNeeded()) << "an executed source keeps its results";

  TSClass_EGIS_TSQLayerSource* bad = LayerSource(*op, 1, u"Many", lst_Condition, mm_None);
  bad->SetCondition(u"NAME = = 1");
  // The search itself only records the error. It can be thrown here because the call waits for the
  // end.
  EXPECT_ANY_THROW(bad->StartGetSourceObjects(true)) << "a malformed condition is a clear error";
  // A source freed while its search runs joins it first.
  TSClass_EGIS_TSQLayerSource* c = LayerSource(*op, 1, u"Many", lst_allObjects, mm_Union);
  c->StartGetSourceObjects(false);
  // Destroys the source while its thread may still be reading the layer and writing results, so
  // the destructor has to join before the members go.
  op->EGIS_TSQSources()->Clear();
}

TEST_F(EGISTopology, TheEndOfASearchIsNoticedOnTheMapsThread) {
  std::vector<gk::GkGeometry> many;
  for (int i = 0; i < 50; ++i) many.push_back(Square(i, 0));
  AddLayer(u"Many", many);
  TOwnerThreadExecutor owner;
  // The map only borrows the executor, which lives on this function's stack.
  map_->OwnerThread = &owner;
  TSClass_EGIS_TopoOperation* op = NewOperation(tot_Union);
  TSClass_EGIS_TSQLayerSource* a = LayerSource(*op, 0, u"Many", lst_allObjects, mm_None);
  int available = 0;
  a->OnSearchResultAvailable = [&](TSClass_EGIS_TSQLayerSource*) { ++available; };
  a->StartGetSourceObjects(false);
  TTS_ValidInfo info;
  // The check is made only while the search counts as running: a source is not valid until its
  // results are in.
  if (a->IsSearching()) EXPECT_FALSE(a->ClassIsValid(info));
  // The end of the search is noticed by work queued for this thread, so the test has to run that
  // queue; blocking here would keep the notice from ever being processed.
  owner.RunUntil([&] { return !a->IsSearching(); });
  EXPECT_TRUE(a->Executed());
  EXPECT_EQ(available, 1);
  EXPECT_EQ(a->ResultCount(), 50);
  EXPECT_TRUE(a->ClassIsValid(info));

  // A source freed before its notice is processed: the notice does nothing.
  TSClass_EGIS_TSQLayerSource* b = LayerSource(*op, 1, u"Many", lst_allObjects, mm_Union);
  b->StartGetSourceObjects(false);
  op->EGIS_TSQSources()->Clear();
  // Runs the queue only after the sources are cleared, so that a waiting notice finds its source
  // already gone.
  owner.ProcessPending();
  // The fixture's map outlives the local executor, so the pointer is reset before the executor is
  // destroyed.
  map_->OwnerThread = nullptr;
}

}  // namespace
