// The map document's operations for an interactive viewer: tools, scale,
// selection events, the object ids of a selection, layer groups and the
// confirmed removal of layers and groups.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MapsTestSupport.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "maps/GK_MapView.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "model/TS_SQQuery.h"
#include "objectmanager/TS_FavouredLayouts.h"
#include "objectmanager/TS_FavouredQueryLayouts.h"
#include "queries/TS_SQQuery.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// Answers every dialog with the given result while it lives.
class DialogAnswer {
 public:
  // The hook keeps a pointer to this object, so an instance must stay where it was created and not
  // be copied. The text is stored before the answer is returned, which lets a test check what was
  // asked.
  explicit DialogAnswer(int result) {
    MessageDialogHooks().Answer = [this, result](const TStavixMessageDialog& d) {
      texts.push_back(d.Text);
      return result;
    };
  }
  // Clears the hook instead of putting back an earlier one, so only one instance should be alive
  // at a time. Afterwards dialogs count as unanswered.
  ~DialogAnswer() { MessageDialogHooks().Answer = nullptr; }
  std::vector<String> texts;
};

// Holds a map on a 100 by 100 viewer and records its selection events and messages. Tests add
// layers through the helpers and then call the map directly.
class EGISMapViewer : public ::testing::Test {
 protected:
  // One test calls this again to start over with a new map, which is why the recorded messages and
  // events are reset here.
  void SetUp() override {
    EnsureMapClasses();
    map_ = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    view_.SetSize(100, 100);
    map_->LoadMapSettings(&view_, UseCompleteLoading);
    map_->OnMapSelectionChanged = [this](TSClass_EGIS_Map*) { ++events_; };
    messages_.clear();
    events_ = 0;
    map_->OnMapMessage = [this](const String& m) { messages_.push_back(m); };
  }

  template <class L>
  L* AddLayer(const String& name) {
    auto* layer = static_cast<L*>(map_->EGIS_Layers()->AddClassToCollection(L::StaticClassInfo()));
    layer->SetDisplayName(name);
    // The branch is compiled for document layers only. They need the shape kind set, because the
    // map decides by it whether a layer counts as a vector layer.
    if constexpr (std::is_same_v<L, TSClass_EGIS_LayerADC>) layer->LayerBasic()->SetLayerType(lt_SHP);
    auto kit = std::make_unique<gk::GkVectorLayer>();
    kit->SetName(name);
    kit->SetCaption(name);
    // A single point at (1, 1) is enough for a selection rectangle to have something to hit.
    kit->AddShape({gk::GkShapeKind::Point, {{{1, 1, 0}}}});
    kit->RecalcExtent();
    layer->SetTatukLayer(std::move(kit));
    map_->AddLayerToViewer(layer->ReleaseTatukLayer());
    return layer;
  }

  TSClass_EGIS_LayerQuery* AddQueryLayer(const String& name, bool withLayouts, const std::vector<String>& selected,
                                         TSQ_QueryResultType type = TSQ_QueryResultType::sqqrt_loc) {
    auto* q = AddLayer<TSClass_EGIS_LayerQuery>(name);
    // The result type decides which list GetSelectedObjectIDs puts this layer's ids into.
    q->SQQuery()->SetPVByte(4, uint8_t(type));
    if (withLayouts) q->SQQuery()->FavouredQueryLayouts()->ResultLayouts()->AddLayout(u"Log.slo", u"Log", true);
    // The ids are written straight into the layer, so no shape has to be selected and no selection
    // event is needed.
    q->SelectedObjectIDsRef() = selected;
    return q;
  }

  // Outlives the map, because members are destroyed in reverse order of declaration.
  gk::MapView view_;
  StavixPtr<TSClass_EGIS_Map> map_;
  int events_ = 0;
  std::vector<String> messages_;
};

TEST(EGISScale, TheScaleIsTheIntegerAfterTheColon) {
  // Whatever follows the colon must be a complete positive 32-bit integer. A thousands separator,
  // a missing colon, an empty or negative number and 99999999999, which exceeds 2147483647, all
  // give -1.
  struct Case {
    String text;
    int32_t scale;
  } cases[] = {{u"1:2500", 2500}, {u"1:2.500", -1}, {u"2500", -1}, {u"1:", -1}, {u"1:-5", -1}, {u"1:99999999999", -1}};
  for (const auto& c : cases) EXPECT_EQ(EGIS_ScaleFromText(c.text), c.scale) << ToUtf8(c.text);
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  EXPECT_EQ(map->CurrentScale(), -1) << "without a viewer";
}

TEST_F(EGISMapViewer, TheCurrentScaleFollowsTheViewersScaleText) {
  view_.SetVisibleExtent({0, 0, 100, 100});  // 100 m on 100 pixels of 0.2646 mm
  EXPECT_EQ(view_.ScaleAsText(), u"1:3780");
  EXPECT_EQ(map_->CurrentScale(), 3780);
}

TEST_F(EGISMapViewer, EachToolSetsTheViewerModeAndCursor) {
  auto* active = AddLayer<TSClass_EGIS_LayerADC>(u"A");
  // The hotlink cursor is taken from the active layer, so this value has to come back as 3501 in
  // the table below.
  active->FCurrentHotlinkCursorID = 3501;
  map_->SetActiveTatukLayer(active->TatukLayer());
  // Five of the tools share the Select mode and differ only in their cursor. Plain selection comes
  // last, which also shows that the cursor returns to 0 after the special ones.
  struct Case {
    TEGIS_CurrentMethod method;
    gk::GkViewerMode mode;
    int32_t cursor;
  } cases[] = {
      {methInfo, gk::GkViewerMode::Select, 3436},     {methZoom, gk::GkViewerMode::Zoom, 3435},
      {methDigitize, gk::GkViewerMode::Edit, -3},     {methPan, gk::GkViewerMode::Drag, 3424},
      {methHotlink, gk::GkViewerMode::Select, 3501},  {methDistance, gk::GkViewerMode::Select, 3437},
      {methShowCrossSection, gk::GkViewerMode::Select, 3439}, {methSelect, gk::GkViewerMode::Select, 0},
  };
  for (const auto& c : cases) {
    map_->SetCurrentMethod(c.method);
    EXPECT_EQ(map_->CurrentMethod(), c.method);
    EXPECT_EQ(view_.Mode(), c.mode) << int(c.method);
    EXPECT_EQ(view_.CursorID(), c.cursor) << int(c.method);
  }
}

TEST_F(EGISMapViewer, AZeroSizeRectangleSelectsNothingAndFiresNoEvent) {
  AddLayer<TSClass_EGIS_LayerADC>(u"A");
  view_.SetVisibleExtent({0, 0, 100, 100});
  // Left and right are both 10, so the width is zero although the height is 40; one empty side is
  // enough to ignore the rectangle.
  map_->DoSelectRect(false, {10, 10, 10, 50});
  EXPECT_EQ(events_, 0);
  map_->DoSelectRect(false, {0, 0, 100, 100});
  EXPECT_EQ(events_, 1);
  EXPECT_TRUE(map_->ShiftDown() == false);
  EXPECT_EQ(map_->MouseRect().Right, 100);
}

TEST_F(EGISMapViewer, TheSelectionFlagFollowsTheSelectionModeAndShift) {
  gk::GkVectorLayer layer;
  gk::GkShape& s = layer.AddShape({gk::GkShapeKind::Point, {{{0, 0, 0}}}});
  // Selected from the start, so that a toggle has to yield false and can be told apart from a
  // plain selection.
  s.SetSelected(true);
  map_->FSelectionMode = selModeRem;
  EXPECT_FALSE(map_->GetSelectionFlag(s));
  map_->FSelectionMode = selModeAdd;
  EXPECT_TRUE(map_->GetSelectionFlag(s));
  map_->FSelectionMode = selModeNew;
  // The empty rectangle leaves the selection alone and raises no event, yet the shift state is
  // kept for the next GetSelectionFlag.
  map_->DoSelectRect(true, {0, 0, 0, 0});  // only stores the shift state
  EXPECT_FALSE(map_->GetSelectionFlag(s)) << "shift toggles";
  map_->DoSelectRect(false, {0, 0, 0, 0});
  EXPECT_TRUE(map_->GetSelectionFlag(s));
}

TEST_F(EGISMapViewer, SeveralQueryLayersWithLayoutsAndSelectionsAreReported) {
  // Messages begin with the second layer that has layouts. From then on a further layer adds one
  // more even without layouts of its own, so true, true, false gives 2.
  struct Case {
    std::vector<bool> layouts;  // per query layer (each with a selection)
    size_t messages;
  } cases[] = {{{true}, 0}, {{true, false}, 0}, {{true, true}, 1}, {{true, true, false}, 2}};
  for (const auto& c : cases) {
    // Without a new map the layers of the earlier cases would stay and be counted again.
    SetUp();
    int n = 0;
    for (bool withLayouts : c.layouts) AddQueryLayer(u"Q" + IntToStr(++n), withLayouts, {u"ID" + IntToStr(n)});
    std::vector<String> loc, mes, adc;
    map_->GetSelectedObjectIDs(loc, mes, adc);
    EXPECT_EQ(messages_.size(), c.messages) << c.layouts.size() << " layers";
    if (!messages_.empty()) EXPECT_EQ(messages_[0], GetMessage(kEGISMsgSeveralLayouts));
    // The message is only a notice: the ids of every query layer are still delivered.
    EXPECT_EQ(loc.size(), c.layouts.size());
  }
  SetUp();
  AddQueryLayer(u"Loc", false, {u"L1"});
  AddQueryLayer(u"Mes", false, {u"M1", u"M2"}, TSQ_QueryResultType::sqqrt_mes);
  auto* docs = AddLayer<TSClass_EGIS_LayerADC>(u"Docs");
  docs->FObjIDFldName = u"ADC_ID";
  docs->SelectedObjectIDsRef() = {u"7"};
  // The old entry shows that the list is emptied before it is filled, not appended to.
  std::vector<String> loc{u"old"}, mes, adc;
  map_->GetSelectedObjectIDs(loc, mes, adc);
  EXPECT_EQ(loc, std::vector<String>{u"L1"});
  EXPECT_EQ(mes, (std::vector<String>{u"M1", u"M2"}));
}

TEST_F(EGISMapViewer, LayersMoveBetweenGroupsOnlyWhenTheGroupChanges) {
  auto* a = AddLayer<TSClass_EGIS_LayerADC>(u"A");
  EXPECT_FALSE(map_->Hierarchy_MoveLayerToGroup(a, u"Wells", false)) << "no such group, none created";
  // The ampersand is dropped from the name, so the group is created as Wells.
  EXPECT_TRUE(map_->Hierarchy_MoveLayerToGroup(a, u"&Wells", true));
  EXPECT_EQ(map_->Hierarchy_GetGroupName(a), u"Wells");
  // Names are compared without regard to case. False means that nothing was moved, not that the
  // call failed.
  EXPECT_FALSE(map_->Hierarchy_MoveLayerToGroup(a, u"wells", true)) << "the group it is in";
  EXPECT_TRUE(map_->Hierarchy_MoveLayerToGroup(a, u"Plots", true));
  std::vector<String> names;
  map_->Hierarchy_GetGroupNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"All Layer", u"Wells", u"Plots"})) << "after the group of a load";
  // A group stays in the hierarchy, and in the list of names, after its last layer has left.
  EXPECT_EQ(view_.Hierarchy().FindGroup(u"Wells")->Layers.size(), 0u);
  EXPECT_FALSE(map_->Hierarchy_MoveLayerToNewGroup(a));
  EXPECT_FALSE(map_->IsGroupLayer(a->TatukLayer()));
}

TEST_F(EGISMapViewer, RemovingTheActiveLayerOrAGroupNeedsAYes) {
  auto* a = AddLayer<TSClass_EGIS_LayerADC>(u"A");
  auto* b = AddLayer<TSClass_EGIS_LayerADC>(u"B");
  map_->SetActiveTatukLayer(a->TatukLayer());
  {
    DialogAnswer no(mrNo);
    EXPECT_FALSE(map_->RemoveActiveLayer());
    // Asserted, not just expected, because the next line reads the first text.
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_NE(no.texts[0].find(u"Shall the layer A really"), String::npos);
  }
  // The DialogAnswer is gone by now, so this call also shows the default when nobody answers.
  EXPECT_FALSE(map_->RemoveActiveLayer()) << "without a user the answer is No";
  EXPECT_EQ(map_->EGIS_Layers()->Count(), 2);
  // Set just before the removal, so that the checks after it can tell that the view did not follow
  // the new full extent.
  view_.SetVisibleExtent({0, 0, 100, 100});
  {
    DialogAnswer yes(mrYes);
    EXPECT_TRUE(map_->RemoveActiveLayer());
  }
  EXPECT_EQ(map_->EGIS_Layers()->Count(), 1);
  // the full extent follows the layers left; what the user sees stays
  EXPECT_EQ(view_.VisibleExtent().XMax, 100);
  EXPECT_EQ(view_.VisibleExtent().YMin, 0);
  // Removing the layer also clears it as the active one, so the next call has nothing to remove
  // and returns false.
  EXPECT_EQ(map_->GetActiveTatukLayer(), nullptr);
  EXPECT_FALSE(map_->RemoveActiveLayer()) << "no active layer";

  map_->Hierarchy_MoveLayerToGroup(b, u"G", true);
  // The group to remove is found through this name, not through the active layer, which is null at
  // this point.
  map_->LegendSelectedGroup = u"G";
  EXPECT_FALSE(map_->Hierarchy_RemoveActiveLayerGroup());
  EXPECT_NE(view_.Hierarchy().FindGroup(u"G"), nullptr);
  {
    DialogAnswer yes(mrYes);
    EXPECT_TRUE(map_->Hierarchy_RemoveActiveLayerGroup());
    EXPECT_NE(yes.texts.at(0).find(u"remove the entire group G"), String::npos);
  }
  // Layer b was in the group and is removed from the map along with it.
  EXPECT_EQ(map_->EGIS_Layers()->Count(), 0);
  EXPECT_EQ(view_.Hierarchy().FindGroup(u"G"), nullptr);
  map_->LegendSelectedGroup = u"Empty";
  view_.Hierarchy().CreateGroup(u"Empty", u"Empty");
  // No DialogAnswer is alive, so a question would have been answered with No and returned false.
  // True therefore proves that none was asked.
  EXPECT_TRUE(map_->Hierarchy_RemoveActiveLayerGroup()) << "an empty group goes without a question";
}

TEST_F(EGISMapViewer, TheMouseGivesCoordinateTextsAndAFullSearchFlashesTheObject) {
  map_->GetMapSettings()->SetCoordDisplayDecimals(3);
  view_.SetVisibleExtent({0, 0, 100, 100});
  // One pixel is one map unit here. Pixel rows count downwards and map coordinates upwards, so row
  // 25 becomes 100 - 25 = 75, written with the three decimals set above.
  const TCoordString c = map_->GetMouse(50, 25);
  EXPECT_EQ(c.X, u"50.000");
  EXPECT_EQ(c.Y, u"75.000");
  // No object has this id, so the search reports false and leaves the viewer without a flash.
  EXPECT_FALSE(map_->DoFullSearch(u"NONE"));
  EXPECT_EQ(view_.FlashCount(), 0u);
}

}  // namespace

namespace {

TEST_F(EGISMapViewer, TheActiveVectorLayerIsTheLayerOwningTheActiveKitLayerWhenItIsOfAVectorKind) {
  auto* shapes = AddLayer<TSClass_EGIS_LayerADC>(u"Shapes");
  auto* picture = AddLayer<TSClass_EGIS_LayerADC>(u"Picture");
  // Its kit layer is still a vector layer; only the kind of the map layer has changed, and that
  // alone makes the result null.
  picture->LayerBasic()->SetLayerType(lt_JPG);
  // Never handed to the map, so the lookup from kit layer to owning map layer finds nothing.
  gk::GkVectorLayer stray;
  struct Case {
    const char* what;
    gk::GkLayer* active;
    TSClass_EGIS_LayerElementarVector* expected;
  } cases[] = {
      {"no active layer", nullptr, nullptr},
      {"a shape layer", shapes->TatukLayer(), shapes},
      {"a picture layer is no vector layer", picture->TatukLayer(), nullptr},
      {"a kit layer that no layer owns", &stray, nullptr},
  };
  for (const Case& c : cases) {
    map_->SetActiveTatukLayer(c.active);
    // Every miss is reported as null, so callers have to check the result before they use it.
    EXPECT_EQ(map_->ActiveStavixLayerVector(), c.expected) << c.what;
  }
}

}  // namespace
