// The stored attribute search of a map: its three modes, the moving of the
// viewer to the results, and the checks of the layers and fields it needs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_EGIS_MapSearchQuery.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// Each test fills a map with small shape layers, runs a stored query on them and reads the outcome
// back from the shapes, the query's result texts and the viewer. SetUp loads the map onto a 200 by
// 200 viewer and takes the query from the map, so one DoSearch reaches every layer that AddLayer
// has put in before it. Conditions, modes and selections stay in these shared objects between
// calls, so the steps within a test build on each other.
class EGISMapSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    map_ = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    view_.SetSize(200, 200);
    map_->LoadMapSettings(&view_, UseCompleteLoading);
    // The handler is attached after the load, so only selection changes made by the test itself
    // are counted.
    map_->OnMapSelectionChanged = [this](TSClass_EGIS_Map*) { ++selectionEvents_; };
    query_ = map_->MapSearchQuery();
  }

  // A shape layer of unit squares at x = 0, 10, 20 ...; NAME from the list.
  TSClass_EGIS_LayerADC* AddLayer(const String& name, const std::vector<String>& names,
                                  TEGISLayerType kind = lt_SHP) {
    auto* layer = static_cast<TSClass_EGIS_LayerADC*>(
        map_->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
    layer->SetDisplayName(name);
    layer->LayerBasic()->SetLayerType(kind);
    // Any other kind stops here: the layer is in the map's collection but gets no kit layer, and
    // the names are ignored. Selected() can therefore be used on shape layers only.
    if (kind != lt_SHP) return layer;
    auto kit = std::make_unique<gk::GkVectorLayer>();
    kit->SetName(name);
    kit->AddField(u"NAME", gk::GkFieldType::String, 20, 0);
    double x = 0;
    for (const String& n : names) {
      // Ids follow the order of adding and start at 1, so the names x, y, x give shapes 1, 2 and
      // 3, the last one reaching from x = 20 to 21.
      kit->AddShape({gk::GkShapeKind::Polygon, {{{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}}})
          .SetField(u"NAME", Variant::FromString(n));
      x += 10;
    }
    kit->RecalcExtent();
    // The kit layer passes through the map layer first and is then released to the viewer. The map
    // layer can still reach it afterwards, which Selected() relies on.
    layer->SetTatukLayer(std::move(kit));
    map_->AddLayerToViewer(layer->ReleaseTatukLayer());
    return layer;
  }

  // Ids come in the order of the layer's shapes, so the expected lists have to be in that order
  // too.
  static std::vector<int64_t> Selected(const TSClass_EGIS_LayerADC& layer) {
    std::vector<int64_t> ids;
    for (const auto& s : layer.AsVectorLayer()->Shapes())
      if (s->Selected()) ids.push_back(s->Uid());
    return ids;
  }

  // Declared before the map, so the viewer is destroyed after the map that was loaded onto it.
  gk::MapView view_;
  StavixPtr<TSClass_EGIS_Map> map_;
  TSClass_EGIS_MapSearchQuery* query_ = nullptr;
  int selectionEvents_ = 0;
};

TEST_F(EGISMapSearch, TheRunTimeQueryBelongsToTheMap) {
  ASSERT_NE(query_, nullptr);
  EXPECT_EQ(query_->Map(), map_.get());
  EXPECT_EQ(query_->GIS(), &view_);
  EXPECT_EQ(query_->GetUserClassName(), u"Search");
  auto alone = TS_Stavix::CreateRoot<TSClass_EGIS_MapSearchQuery>();
  // With a condition in place, the missing map is what keeps this search from finding anything.
  alone->SetSearchCondition(u"NAME = 'x'");
  EXPECT_NO_THROW(alone->DoSearch(true)) << "without a map a search does nothing";
  EXPECT_EQ(alone->ResultCount(), 0);
}

TEST_F(EGISMapSearch, SuccessiveSearchesStepThroughTheMatchesAndThenSelectNothing) {
  TSClass_EGIS_LayerADC* layer = AddLayer(u"Plots", {u"x", u"y", u"x"});
  query_->SetSearchMode(msm_SelectSuccessively);
  query_->SetSearchCondition(u"NAME = 'x'");
  query_->SetMoveToResults(true);
  // Shapes 1 and 3 match. Each search adds the next one to the selection; the third has none left,
  // so the selection stays as it was while the counter still runs on to 3 of 2.
  struct Step {
    std::vector<int64_t> selected;
    String text;
  } steps[] = {
      {{1}, u"Matches: 1 / 2"},
      {{1, 3}, u"Matches: 2 / 2"},
      {{1, 3}, u"Matches: 3 / 2"},
  };
  int search = 0;
  for (const auto& step : steps) {
    ++search;
    query_->DoSearch(true);
    EXPECT_EQ(Selected(*layer), step.selected) << "search " << search;
    EXPECT_EQ(query_->ResultText(), step.text) << "search " << search;
    EXPECT_EQ(query_->ResultCount(), 2);
  }
  // Three searches but two flashes, since the third found no shape. The selection event, in
  // contrast, is expected from all three.
  EXPECT_EQ(view_.FlashCount(), 2u) << "each shape found is flashed once";
  EXPECT_EQ(view_.LastFlashUid(), 3);
  EXPECT_EQ(selectionEvents_, 3);

  query_->SetSearchCondition(u"NAME = 'y'");  // a change starts over
  query_->DoSearch(true);
  EXPECT_EQ(query_->ResultText(), u"Matches: 1 / 1");
}

// No mode is set here, so this also pins the mode a new query starts in: all matches at once.
TEST_F(EGISMapSearch, SelectingAllMatchesMovesTheViewOnlyWhenAsked) {
  TSClass_EGIS_LayerADC* a = AddLayer(u"A", {u"x", u"y", u"x"});
  TSClass_EGIS_LayerADC* b = AddLayer(u"B", {u"x"});
  TSClass_EGIS_LayerADC* off = AddLayer(u"Off", {u"x"});
  // Its shape would match, so only this switch can keep it out of the count.
  off->SwitchUseForSearch(false);
  // The squares lie between 0 and 21, far outside this view, so an unwanted move would show.
  view_.SetVisibleExtent({100, 100, 200, 200});
  const gk::GkExtent before = view_.VisibleExtent();
  query_->SetSearchCondition(u"NAME = 'x'");
  std::vector<int32_t> percentages;
  // In layer A the matches are ids 1 and 3 of 3, giving 33 and 100. Layer B's single match gives
  // 100 again, which is no change and so adds no entry.
  query_->OnStatusChanged = [&](TSClass_EGIS_MapSearchQuery* q) { percentages.push_back(q->PercentageDone()); };
  query_->DoSearch(true);
  EXPECT_EQ(query_->ResultCount(), 3);
  EXPECT_EQ(query_->ResultText(), u"Matches: 3");
  // a match's id against its layer's last id, reported when it changes
  EXPECT_EQ(percentages, (std::vector<int32_t>{33, 100}));
  EXPECT_EQ(Selected(*a), (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(Selected(*b), (std::vector<int64_t>{1}));
  EXPECT_TRUE(Selected(*off).empty());
  EXPECT_FALSE(query_->ResultExtent().IsSet());
  EXPECT_EQ(view_.VisibleExtent().XMin, before.XMin);
  EXPECT_EQ(view_.VisibleExtent().YMax, before.YMax);

  query_->SetMoveToResults(true);
  query_->DoSearch(true);
  EXPECT_EQ(query_->ResultExtent().XMin, 0);
  // The extent spans the matches of both layers: from 0, where the first squares start, to 21, the
  // right edge of A's third. The view may become larger than that, hence the bounds below.
  EXPECT_EQ(query_->ResultExtent().XMax, 21);
  EXPECT_LE(view_.VisibleExtent().XMin, 0);
  EXPECT_GE(view_.VisibleExtent().XMax, 21);
  EXPECT_TRUE(query_->MoveToResultPossible());
}

TEST_F(EGISMapSearch, HidingWhatDoesNotMatchFiltersEveryVectorLayer) {
  TSClass_EGIS_LayerADC* a = AddLayer(u"A", {u"x"});
  TSClass_EGIS_LayerADC* off = AddLayer(u"Off", {u"y"});
  off->SwitchUseForSearch(false);
  // Selected beforehand, so that the empty selection checked at the end shows that this mode
  // clears it.
  a->SelectShapeByID(1, true);
  query_->SetSearchMode(msm_HideNotMatching);
  query_->SetSearchCondition(u"NAME = 'x'");
  query_->DoSearch(false);
  // This mode does not count: -1 stands for no count, unlike 0 for no matches.
  EXPECT_EQ(query_->ResultCount(), -1);
  EXPECT_EQ(a->ScopeCondition(), u"NAME = 'x'");
  // The filter reaches this layer although it is switched off for searching; that switch does not
  // matter in this mode.
  EXPECT_EQ(off->ScopeCondition(), u"NAME = 'x'");
  EXPECT_TRUE(Selected(*a).empty());
  EXPECT_FALSE(query_->MoveToResultPossible());
}

TEST_F(EGISMapSearch, MissingRequiredLayersAndFieldsStopTheSearchWithAClearError) {
  TSClass_EGIS_LayerADC* a = AddLayer(u"A", {u"x"});
  AddLayer(u"Photo", {}, lt_TIFF);
  query_->SetSearchCondition(u"NAME = 'x'");
  struct Case {
    String layer, field;
    uint16_t error;  // 0: no error
  } cases[] = {
      {u"A", u"name", 0},
      {u"Photo", u"ANYTHING", 0},  // a raster layer is skipped
      {u"Nowhere", u"NAME", kEGISMsgLayerNotFound},
      {u"A", u"DEPTH", kEGISMsgLayerFieldMissing},
  };
  for (const auto& c : cases) {
    // Requirements add up, so the list is emptied to test one pair at a time.
    query_->RequiredLayers()->Clear();
    query_->AddRequiredLayer(c.layer, c.field);
    // The cases without an error select the matching shape. Without this reset the check that a
    // failed search selected nothing would see that old selection.
    a->DeselectAll();
    if (c.error == 0) {
      EXPECT_NO_THROW(query_->DoSearch(true)) << ToUtf8(c.layer);
      continue;
    }
    try {
      query_->DoSearch(true);
      ADD_FAILURE() << "no error for " << ToUtf8(c.layer);
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.error);
      EXPECT_NE(e.Message().find(u"The following map query can not be executed: NAME = 'x'"), String::npos)
          << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.layer), String::npos);
      EXPECT_TRUE(Selected(*a).empty()) << "the search did not run";
    }
  }
  EXPECT_THROW(query_->AddSearchLayerByName(u"Nowhere"), EStavixError);
  // The list is held as the layers' own UseForSearch flags: clearing switches them off, and adding
  // by name, whatever its case, switches one on again.
  query_->ClearSearchLayerList();
  EXPECT_FALSE(a->UseForSearch());
  query_->AddSearchLayerByName(u"a");
  EXPECT_TRUE(a->UseForSearch());
  EXPECT_EQ(query_->GetLayerByFieldName(u"name"), a);
  EXPECT_EQ(query_->GetLayerByFieldName(u"DEPTH"), nullptr);
}

}  // namespace
