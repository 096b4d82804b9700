// A section built in code over a SQLite project with four locations (two at
// one point, one without elevation): its layers, frames and scene elements,
// the depth range of the frames, and the placement by elevation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawGraphicLegend.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawWell.h"
#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_WellSettings.h"
#include "SectionTestSupport.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_ValueAxis.h"
#include "core/RequestScope.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_GraphicEditor.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicSections.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_DistanceRuler.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionScenes.h"
#include "core/TS_IDList.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {
namespace {

constexpr uint16_t kSectionStyle = 32;

class SectionOverProject : public frametest::FrameRegistryFixture {
 protected:
  void SetUp() override {
    FrameRegistryFixture::SetUp();
    sectiontest::RegisterSectionClasses();
    SaveLocation(1, u"50", u"West");
    SaveLocation(2, u"52", u"Middle");
    SaveLocation(3, u"", u"Middle without elevation");
    SaveLocation(4, u"48", u"Far away");
    graphic_ = sectiontest::NewGraphicWithSection();
    section_ = sectiontest::MasterSection(*graphic_);
    ASSERT_NE(section_, nullptr);
    auto project = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    project->SetPrjID(u"DEMO01");
    project->SetPrjDatabaseName(u"Demo");
    // location 1 is a node of the line, 2 and 3 stand at one point beside
    // it, 4 lies beyond its end
    const struct {
      int16_t id;
      double x, y;
    } where[] = {{1, 0, 0}, {2, 100, 20}, {3, 100, 20}, {4, 500, 500}};
    for (const auto& w : where) {
      TSectionLocationInfo info;
      info.HasCoords = true;
      info.X = w.x;
      info.Y = w.y;
      info.LongName = u"Location " + IntToStr(w.id);
      ASSERT_NE(section_->AddSectionObject(*project, w.id, info, String()), nullptr);
    }
    section_->SectionParams()->ScaleParams()->SetScale(100);
    section_->SectionParams()->SetHorizontalScale(1000);
    section_->LoadSLine({{{0, 0}, {200, 0}}});
    for (int i = 0; i < section_->SectionObjects()->Count(); ++i) {
      TSClass_SectionObject* o = section_->SectionObjects()->Object(i);
      if (o->PositionType() == spt_none && section_->CheckBrgVertical(*o)) o->SetPositionType(spt_projection);
    }
  }

  TSClass_SectionObject* ByLocation(int16_t id) const { return section_->SectionObjects()->ReturnBrg(u"DEMO01", id); }

  // The elements of the graphic on the layer.
  std::vector<TSClass_GraphicElementar*> OnLayer(int16_t layer) const {
    std::vector<TSClass_GraphicElementar*> list;
    TSClass_GraphicObjects* elements = graphic_->GraphicObjects();
    for (int i = 0; i < elements->Count(); ++i)
      if (TSClass_GraphicElementar* e = elements->Element(i); e && e->Layer() == layer) list.push_back(e);
    return list;
  }

  bool FrameHasScene(const TSClass_SectionObject& o, uint16_t type, const String& id) const {
    return o.ObjectFrame && o.ObjectFrame->GroupObjects()->FindByName(type, id) != nullptr;
  }

  // The scene's element in the frame of the location, or nullptr.
  TSClass_GraphicElementar* ElementOf(int16_t id, const TSClass_SectionScene& scene) const {
    const TSClass_SectionObject* o = ByLocation(id);
    return o && o->ObjectFrame ? o->ObjectFrame->GroupObjects()->FindByName(uint16_t(scene.SceneObjectType()),
                                                                            scene.SceneElementNameIdent())
                               : nullptr;
  }

  StavixPtr<TSClass_Graphic> graphic_;
  TSClass_Section* section_ = nullptr;
};

TEST_F(SectionOverProject, OneLayerAndOneFramePerPositionedObject) {
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  TSClass_Layers* layers = graphic_->GraphicLayers()->Layers();
  for (int16_t id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    TSClass_SectionObject* o = ByLocation(id);
    ASSERT_NE(o->GraphicLayerID(), 0);
    TSClass_Layer* layer = layers->ByNumber(o->GraphicLayerID());
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->SectionObjectLayer());
    EXPECT_EQ(layer->Name(), u"Cross-section: Location " + IntToStr(id));
    const std::vector<TSClass_GraphicElementar*> on = OnLayer(o->GraphicLayerID());
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(on.front(), o->ObjectFrame);
    EXPECT_TRUE(o->ObjectFrame->Basic()->Style() & kSectionStyle);
    // the frame holds the database object of its location
    ASSERT_TRUE(o->CanUsedForConstruction());
    EXPECT_EQ(o->ObjectFrame->FrameParams()->LocationID(), id);
    // the log and the name of every user scene, with the section's style
    for (const String& scene : {String(u"1"), String(u"2")}) {
      TSClass_GraphicElementar* e =
          o->ObjectFrame->GroupObjects()->FindByName(scene == u"1" ? SLOT_EDinCol : SLOT_ESCText, scene);
      ASSERT_NE(e, nullptr) << ToUtf8(scene);
      EXPECT_TRUE(e->Basic()->Style() & kSectionStyle);
      EXPECT_EQ(e->Layer(), o->GraphicLayerID());
    }
  }
  EXPECT_EQ(ByLocation(4)->GraphicLayerID(), 0);
  EXPECT_EQ(ByLocation(4)->ObjectFrame, nullptr);

  // a second run keeps layers and frames
  const int16_t layer1 = ByLocation(1)->GraphicLayerID();
  TSClass_SObjectFrame* frame1 = ByLocation(1)->ObjectFrame;
  const int elements = graphic_->GraphicObjects()->Count();
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  EXPECT_EQ(ByLocation(1)->GraphicLayerID(), layer1);
  EXPECT_EQ(ByLocation(1)->ObjectFrame, frame1);
  EXPECT_EQ(graphic_->GraphicObjects()->Count(), elements);

  // an object that loses its position loses its layer and elements
  ByLocation(2)->SetPositionType(spt_none);
  const int16_t layer2 = ByLocation(2)->GraphicLayerID();
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  EXPECT_EQ(ByLocation(2)->GraphicLayerID(), 0);
  EXPECT_EQ(layers->ByNumber(layer2), nullptr);
  EXPECT_TRUE(OnLayer(layer2).empty());
}

// A frame is bound to exactly its one object: one that holds another as well
// is bound afresh, and a layer with two frames gets a new one in their place.
TEST_F(SectionOverProject, EachFrameHoldsExactlyItsObject) {
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  TSClass_SectionObject* o = ByLocation(1);
  o->ObjectFrame->LoadedSVs()->AddLStavixObject(*project_, 2);
  ASSERT_EQ(o->ObjectFrame->LoadedSVs()->Count(), 2);
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  ASSERT_EQ(o->ObjectFrame->LoadedSVs()->Count(), 1);
  EXPECT_EQ(o->ObjectFrame->GetFirstFrameObject()->ObjectID(), 1);

  // a second frame on the layer: both go with everything on the layer
  auto* second = static_cast<TSClass_SObjectFrame*>(
      graphic_->GraphicObjects()->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
  second->Basic()->SetLayer(uint8_t(o->GraphicLayerID()));
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  const std::vector<TSClass_GraphicElementar*> on = OnLayer(o->GraphicLayerID());
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on.front(), o->ObjectFrame);
  EXPECT_TRUE(o->CanUsedForConstruction());
  EXPECT_NE(o->ObjectFrame->GroupObjects()->FindByName(SLOT_EDinCol, u"1"), nullptr);
}

// Left scenes only on the left-most object, right scenes only on the
// right-most, or on the only one.
TEST_F(SectionOverProject, LeftAndRightScenes) {
  TSClass_SectionScene* log = section_->SectionScenes()->FindSceneByID(1);
  TSClass_SectionScene* name = section_->SectionScenes()->FindSceneByID(2);
  log->SetSceneObjectsType(ssot_right);
  name->SetSceneObjectsType(ssot_left);
  section_->CheckSectionObjects(socfl_ScenesChanged);
  // order along the line: 1 (node at 0), then 2 and 3 at 100 in list order
  EXPECT_EQ(ByLocation(1)->ObjectHorPosition, sohp_left);
  EXPECT_EQ(ByLocation(2)->ObjectHorPosition, sohp_middle);
  EXPECT_EQ(ByLocation(3)->ObjectHorPosition, sohp_right);
  struct Case {
    int16_t id;
    bool log, name;
  };
  for (const Case c : {Case{1, false, true}, Case{2, false, false}, Case{3, true, false}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(FrameHasScene(*ByLocation(c.id), SLOT_EDinCol, u"1"), c.log);
    EXPECT_EQ(FrameHasScene(*ByLocation(c.id), SLOT_ESCText, u"2"), c.name);
  }
  // with one positioned object the right scene is drawn on it
  for (int16_t id : {2, 3}) ByLocation(id)->SetPositionType(spt_none);
  section_->CheckSectionObjects(socfl_ScenesChanged);
  EXPECT_TRUE(FrameHasScene(*ByLocation(1), SLOT_EDinCol, u"1"));
  EXPECT_TRUE(FrameHasScene(*ByLocation(1), SLOT_ESCText, u"2"));
}

// A break-off loads nothing and creates nothing: the elements that exist get
// their scenes' names, the frame its layer's name.
TEST_F(SectionOverProject, BreakOffNamesTheElementsAndCreatesNone) {
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  TSClass_SectionObject* o = ByLocation(1);
  // a scene added afterwards has no element yet
  TSClass_SectionScene* extra = section_->SectionScenes()->AddScene(u"Extra text", SLOT_ESCText);
  ASSERT_NE(extra, nullptr);
  // the name and the left depth scale were drawn, the log not (the fixture
  // has no layer table)
  o->ObjectFrame->GroupObjects()->FindByName(SLOT_ESCText, u"2")->CalcOK = true;
  TSClass_SectionScene* leftScale = section_->SectionScenes()->FindSceneByID(3);
  auto* scale = dynamic_cast<TSClass_DrawDepthScale*>(ElementOf(1, *leftScale));
  ASSERT_NE(scale, nullptr);
  ASSERT_TRUE(scale->DrawParam()->Axis()->CrossSectionHeight());
  scale->CalcOK = true;
  section_->CheckSectionObjects(socfl_BreakOff);
  TSClass_GraphicObjects* members = o->ObjectFrame->GroupObjects();
  // a depth scale left behind no longer follows the section's height
  scale = dynamic_cast<TSClass_DrawDepthScale*>(members->FindByName(SLOT_EMSkala, leftScale->SceneName()));
  ASSERT_NE(scale, nullptr);
  EXPECT_FALSE(scale->DrawParam()->Axis()->CrossSectionHeight());
  EXPECT_EQ(members->FindByName(SLOT_ESCText, extra->SceneElementNameIdent()), nullptr);
  EXPECT_EQ(members->FindByName(SLOT_ESCText, u"Extra text"), nullptr);
  EXPECT_NE(members->FindByName(SLOT_ESCText, u"Borehole name"), nullptr);
  EXPECT_EQ(members->FindByName(SLOT_ESCText, u"2"), nullptr);
  // an element that was not drawn does not stay
  EXPECT_EQ(members->FindByName(SLOT_EDinCol, u"1"), nullptr);
  EXPECT_EQ(o->ObjectFrame->Basic()->ElementName(),
            graphic_->GraphicLayers()->Layers()->NameByNumber(o->GraphicLayerID()));
}

// A log column takes a hundredth of the overview map's larger extent as its
// borehole width.
TEST_F(SectionOverProject, LogColumnsTakeTheSectionsBoreholeWidth) {
  section_->FMaxExtend = 2500;
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  auto* log = dynamic_cast<TSClass_DrawLog*>(ElementOf(1, *section_->SectionScenes()->FindSceneByID(1)));
  ASSERT_NE(log, nullptr);
  EXPECT_DOUBLE_EQ(log->BoreholeWidth, 25);
}

// An object whose project is not among the section's projects gets no data
// and no elements; a frame that held its object keeps what it had.
TEST_F(SectionOverProject, AnObjectWithoutItsProjectGetsNoElements) {
  TSClass_SectionObject* o = ByLocation(2);
  o->SetProjectID(u"OTHER1");
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  ASSERT_NE(o->ObjectFrame, nullptr);
  EXPECT_EQ(o->ObjectFrame->GroupObjects()->Count(), 0);
  EXPECT_FALSE(o->CanUsedForConstruction());

  o->SetProjectID(u"DEMO01");
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  ASSERT_TRUE(o->CanUsedForConstruction());
  const int held = o->ObjectFrame->GroupObjects()->Count();
  ASSERT_GT(held, 0);
  o->SetProjectID(u"OTHER1");
  TSClass_SectionScene* extra = section_->SectionScenes()->AddScene(u"Extra text", SLOT_ESCText);
  section_->SectionObjectsChanged(socfl_ScenesChanged);
  EXPECT_EQ(o->ObjectFrame->GroupObjects()->Count(), held);
  EXPECT_NE(ElementOf(1, *extra), nullptr);
  EXPECT_EQ(o->ObjectFrame->GroupObjects()->FindByName(SLOT_ESCText, extra->SceneElementNameIdent()), nullptr);
}

// A rebuild and a change of the layers' visibility ask an attached editor
// for a repaint; showing what is shown already asks nothing.
TEST_F(SectionOverProject, ChangesAskTheEditorForARepaint) {
  struct Editor final : IGraphicEditorNotify {
    void EditorMessage(const TGraphicEditorMessage&) override {}
    void EditorShowMessage(const String&, const String&) override {}
  } editor;
  graphic_->AttachEditor(&editor);
  struct Case {
    const char* name;
    std::function<void()> change;
    bool repaint;
  } const cases[] = {
      {"a rebuild", [&] { section_->SectionObjectsChanged(socfl_RecalcAllObjects); }, true},
      {"hiding the layers", [&] { section_->ChangeVisible(false); }, true},
      {"hiding them again", [&] { section_->ChangeVisible(false); }, false},
      {"showing them", [&] { section_->ChangeVisible(true); }, true},
  };
  const TGraphicEditorMessage repaint{gec_SignPreview, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graphic_->PostedEditorMessages.clear();
    c.change();
    const auto& posted = graphic_->PostedEditorMessages;
    EXPECT_EQ(std::find(posted.begin(), posted.end(), repaint) != posted.end(), c.repaint);
  }
  graphic_->AttachEditor(nullptr);
}

TEST_F(SectionOverProject, DepthRangeOfTheFrames) {
  TSClass_SectionParams* p = section_->SectionParams();
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  TSClass_ScaleParams* scale = ByLocation(1)->ObjectFrame->GroupScaleParams();
  EXPECT_TRUE(scale->AutoRange());
  EXPECT_EQ(scale->RangeTo(), 0);

  p->SetCutGOK(true);
  p->SetCutGOKValue(5);
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  scale = ByLocation(1)->ObjectFrame->GroupScaleParams();
  EXPECT_FALSE(scale->AutoRange());
  EXPECT_DOUBLE_EQ(scale->RangeTo(), 5);

  // a cut at an absolute elevation: the smaller depth wins
  p->SetCutAbsolute(true);
  p->SetCutAbsoluteValue(47);
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  EXPECT_DOUBLE_EQ(ByLocation(1)->ObjectFrame->GroupScaleParams()->RangeTo(), 3);

  // a range that would end above its start ends 0.01 below it
  p->ScaleParams()->SetRangeFrom(10);
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  EXPECT_DOUBLE_EQ(ByLocation(1)->ObjectFrame->GroupScaleParams()->RangeTo(), 10.01);
}

TEST_F(SectionOverProject, MissingElevationTakesTheMeanOfTheOthers) {
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  EXPECT_TRUE(section_->ProblemText().empty());
  EXPECT_DOUBLE_EQ(ByLocation(1)->NNHoehe, 50);
  EXPECT_DOUBLE_EQ(ByLocation(2)->NNHoehe, 52);
  EXPECT_DOUBLE_EQ(ByLocation(3)->NNHoehe, 51);
  // frames stand at their distance along the line and with their tops at
  // their elevations (1:1000 horizontally, 1:100 vertically)
  const int32_t x0 = section_->SectionParams()->XPosition();
  const int32_t y0 = section_->SectionParams()->YPosition();
  EXPECT_EQ(ByLocation(1)->PapX, x0);
  EXPECT_EQ(ByLocation(2)->PapX, x0 + 1000);
  EXPECT_EQ(ByLocation(2)->PapY, y0);
  EXPECT_EQ(ByLocation(1)->PapY, y0 + 200);
  EXPECT_EQ(ByLocation(3)->PapY, y0 + 100);
}

TEST_F(SectionOverProject, GroundLevelScalePlacesTheFrames) {
  TSClass_SectionParams* p = section_->SectionParams();
  p->SetUseGroundLevelScale(true);
  p->SetGroundLevelScale(500);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  const int32_t y0 = p->YPosition();
  EXPECT_EQ(ByLocation(2)->PapY, y0);
  EXPECT_EQ(ByLocation(1)->PapY, y0 + 40);
  // the columns keep the vertical scale
  EXPECT_EQ(ByLocation(1)->ObjectFrame->GroupScaleParams()->Scale(), 100u);
}

// A scale of 0 is a problem of the section, never a division by zero.
TEST_F(SectionOverProject, ZeroScalesGiveAProblemText) {
  struct Case {
    const char* what;
    uint32_t vertical;
    double horizontal;
    bool groundLevel;
  };
  for (const Case& c : {Case{"vertical", 0, 1000, false}, Case{"horizontal", 100, 0, false},
                        Case{"ground level", 100, 1000, true}}) {
    SCOPED_TRACE(c.what);
    TSClass_SectionParams* p = section_->SectionParams();
    p->ScaleParams()->SetScale(c.vertical);
    p->SetHorizontalScale(c.horizontal);
    p->SetUseGroundLevelScale(c.groundLevel);
    p->SetGroundLevelScale(0);
    section_->SectionObjectsChanged(socfl_RecalcAllObjects);
    EXPECT_FALSE(section_->ProblemText().empty());
  }
}

// Without elements that report a depth range (the demo project has no layer
// table here), the placement takes the highest elevation as the top and never
// overflows the page coordinates.
TEST_F(SectionOverProject, PlacementWithoutElementsStaysOnThePage) {
  for (int s = section_->SectionScenes()->Count() - 1; s >= 0; --s)
    section_->SectionScenes()->FindSceneByID(uint8_t(s + 1))->SetVisible(false);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  EXPECT_EQ(section_->MinElementY, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ByLocation(2)->PapY, section_->SectionParams()->YPosition());
  // a ruler above elements that were never placed stands above the paper origin
  TSClass_SectionScene* ruler = section_->SectionScenes()->AddScene(u"Ruler", SLOT_SectionObjectInfo);
  ruler->SetSectionSceneYPosition(ssyp_top);
  ruler->SetOffsetY(-20);
  EXPECT_EQ(section_->SpanningSceneTop(*ruler), section_->SectionParams()->YPosition() - 20 - ruler->UserHeight());
  ruler->SetSectionSceneYPosition(ssyp_bottom);
  EXPECT_EQ(section_->SpanningSceneTop(*ruler), section_->SchnittHCMM - 20);
}

// An edited scene passes its template to the scene's element of every frame.
TEST_F(SectionOverProject, SceneEditsReachTheElements) {
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  TSClass_SectionScene* name = section_->SectionScenes()->FindSceneByID(2);
  auto* text = name->SceneObject()->As<TSClass_TextOut>();
  ASSERT_NE(text, nullptr);
  text->TextParams()->SetText(u"$SHORTNAME$ (edited)");
  section_->SectionPropChange(text->TextParams(), 202);
  for (int16_t id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    auto* e = ByLocation(id)->ObjectFrame->GroupObjects()->FindByName(SLOT_ESCText, u"2");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->As<TSClass_DrawVarText>()->Text(), u"$SHORTNAME$ (edited)");
  }
  EXPECT_TRUE(graphic_->IsChangedGraph);
}

// The distance ruler spans the objects and names, for each of them, the
// distance to the next positioned object (none for the last).
TEST_F(SectionOverProject, TheDistanceRulerNamesTheDistanceToTheNextObject) {
  TSClass_SectionScene* ruler = section_->SectionScenes()->AddScene(u"Ruler", SLOT_SectionObjectInfo);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  auto* e = dynamic_cast<TSClass_DrawSectionObjectInfo*>(ElementOf(3, *ruler));
  ASSERT_NE(e, nullptr);
  // 1 at distance 0, 2 and 3 at 100 m (1:1000 from the paper origin 500)
  EXPECT_EQ(e->Basic()->XPos(), 500 - 200);
  EXPECT_EQ(e->Basic()->XRight(), 1500 + 200);
  EXPECT_EQ(e->Basic()->YPos(), section_->SchnittHCMM);
  EXPECT_EQ(e->Basic()->YWide(), 50);
  const TSClass_SectionObjectTexts* texts = e->SectionObjectInfo()->SectionObjectTexts();
  ASSERT_EQ(texts->Count(), 3);
  const struct {
    int32_t x;
    const char16_t* text;
  } expected[] = {{500, u"100.00"}, {1500, u"0.00"}, {1500, u""}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts->Text(i)->ObjectPosition(), expected[i].x);
    EXPECT_EQ(texts->Text(i)->ObjectText(), expected[i].text);
  }
}

// An edited ruler takes the options, frame style and font of its scene (not
// its texts) and is built again along the objects.
TEST_F(SectionOverProject, AnEditedRulerIsBuiltAgain) {
  TSClass_SectionScene* ruler = section_->SectionScenes()->AddScene(u"Ruler", SLOT_SectionObjectInfo);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  auto* info = ruler->SceneObject()->As<TSClass_SectionObjectInfo>();
  ASSERT_NE(info, nullptr);
  info->SectionObjectInfoOptions()->SetTextLineStartOffsetX(-300);
  info->SectionObjectInfoOptions()->SetTextMacro(u"$%Distance@.1$ m");
  info->ObjectsFont()->SetFontSize(14);
  info->SectionObjectTexts()->AddText(7, u"not a text of the drawn ruler");
  section_->SectionPropChange(info->SectionObjectInfoOptions(), 202);
  auto* e = dynamic_cast<TSClass_DrawSectionObjectInfo*>(ElementOf(3, *ruler));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->SectionObjectInfo()->SectionObjectInfoOptions()->TextLineStartOffsetX(), -300);
  EXPECT_EQ(e->SectionObjectInfo()->ObjectsFont()->FontSize(), 14u);
  EXPECT_EQ(e->Basic()->XPos(), 500 - 300);
  const TSClass_SectionObjectTexts* texts = e->SectionObjectInfo()->SectionObjectTexts();
  ASSERT_EQ(texts->Count(), 3);
  EXPECT_EQ(texts->Text(0)->ObjectText(), u"100.0 m");
  EXPECT_EQ(texts->Text(2)->ObjectText(), u" m");
}

// A legend spans the objects from its start to its end offset, below the
// elements: an edit of its own scene and every edit that places an object
// again leave it there.
TEST_F(SectionOverProject, EditsLeaveTheLegendSpanningTheObjects) {
  TSClass_SectionScene* legend = section_->SectionScenes()->AddScene(u"Legend", SLOT_Legend);
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  auto* settings = legend->SceneObject()->As<TSClass_GraphicLegend>();
  ASSERT_NE(settings, nullptr);
  auto* logScene = section_->SectionScenes()->FindSceneByID(1);
  auto* nameScene = section_->SectionScenes()->FindSceneByID(2);
  struct Case {
    const char* name;
    TSClass_SectionScene* edited;
    int32_t action;
    int16_t startOffset;
    bool copied;  // the element takes the scene's settings
  } const cases[] = {
      {"the legend's own scene", legend, 202, -100, true},
      {"a log scene", logScene, 201, -150, false},
      {"a text scene", nameScene, 202, -50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings->SetPVInt16(4, c.startOffset);
    legend->SetOffsetY(int16_t(c.startOffset / 10));
    section_->SectionPropChange(c.edited->SceneObject(), c.action);
    TSClass_GraphicElementar* e = ElementOf(3, *legend);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Basic()->XPos(), 500 + c.startOffset);
    EXPECT_GE(e->Basic()->XRight(), 1500 + settings->LegendEndOffsetX());
    EXPECT_EQ(e->Basic()->YPos(), section_->SchnittHCMM + legend->OffsetY());
    if (c.copied) {
      EXPECT_EQ(e->As<TSClass_DrawGraphicLegend>()->GraphicLegend()->LegendStartOffsetX(), c.startOffset);
    }
  }
}

// Charts and data sequences take only the property values of their edited
// scene, keeping their own series, except on a structure change (203, 204),
// which copies the whole template; a data sequence then hands its master
// value axis to its series again.
TEST_F(SectionOverProject, ChartsAndDataSequencesTakeTheWholeTemplateOnlyOnStructureChanges) {
  struct Case {
    const char* name;
    TSL_OType type;
    int32_t action;
    int seriesAfter;  // the template has two series, the element had one
  } const cases[] = {
      {"data sequence, property", SLOT_ESondi, 202, 1}, {"data sequence, structure", SLOT_ESondi, 203, 2},
      {"data sequence, structure 204", SLOT_ESondi, 204, 2}, {"chart, property", SLOT_ESSL, 202, 1},
      {"chart, structure", SLOT_ESSL, 203, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    TSClass_SectionScene* scene = section_->SectionScenes()->AddScene(u"Scene " + IntToStr(n), c.type);
    TSClass_DataSeq* sequence = scene->SceneObject()->As<TSClass_DataSeq>();
    TSClass_SDChartParams* chart = scene->SceneObject()->As<TSClass_SDChartParams>();
    ASSERT_TRUE(sequence || chart);
    auto seriesOf = [](TS_Stavix* settings) -> TS_Stavix* {
      if (auto* d = settings ? settings->As<TSClass_DataSeq>() : nullptr) return d->Serien();
      if (auto* p = settings ? settings->As<TSClass_SDChartParams>() : nullptr) return p->DrawSeries()->Series();
      return nullptr;
    };
    auto addSerie = [&] {
      if (sequence) sequence->Serien()->AddSerie();
      else chart->DrawSeries()->Series()->AddSerie();
    };
    auto setCaption = [&](const String& caption) {
      if (sequence) sequence->Serien()->Serie(0)->SetUserCaption(caption);
      else chart->DrawSeries()->Series()->Serie(0)->SetUserCaption(caption);
    };
    while (seriesOf(scene->SceneObject())->Count() < 1) addSerie();
    if (sequence) sequence->ParameterAchse()->SetUseMasterSkala(true);
    section_->SectionObjectsChanged(socfl_ScenesChanged);
    TSClass_GraphicElementar* e = ElementOf(1, *scene);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(seriesOf(e->GraphicProperties())->Count(), 1);

    setCaption(u"edited " + IntToStr(n));
    addSerie();
    if (sequence) sequence->ParameterAchse()->Skala()->SetUserBis(10.0 * n);
    section_->SectionPropChange(scene->SceneObject(), c.action);
    e = ElementOf(1, *scene);
    ASSERT_NE(e, nullptr);
    TS_Stavix* series = seriesOf(e->GraphicProperties());
    EXPECT_EQ(series->Count(), c.seriesAfter);
    if (auto* d = e->As<TSClass_DrawDataSequence>()) {
      EXPECT_EQ(d->SOParams()->Serien()->Serie(0)->UserCaption(), u"edited " + IntToStr(n));
      EXPECT_DOUBLE_EQ(d->SOParams()->Serien()->Serie(0)->ParamAxisSerie()->UserBis(), 10.0 * n);
    } else if (auto* ch = e->As<TSClass_DrawSDChart>()) {
      EXPECT_EQ(ch->SDChartParams()->DrawSeries()->Series()->Serie(0)->UserCaption(), u"edited " + IntToStr(n));
    } else {
      ADD_FAILURE() << "no chart or data sequence";
    }
  }
}

// A well edited with a new horizontal scale applies it.
TEST_F(SectionOverProject, AnEditedWellAppliesItsHorizontalScale) {
  TSClass_SectionScene* scene = section_->SectionScenes()->AddScene(u"Well", SLOT_EAusbau);
  section_->SectionObjectsChanged(socfl_ScenesChanged);
  auto* well = dynamic_cast<TSClass_DrawWell*>(ElementOf(1, *scene));
  ASSERT_NE(well, nullptr);
  TSClass_Well* settings = scene->SceneObject()->As<TSClass_Well>();
  ASSERT_NE(settings, nullptr);
  settings->WellHorScale()->SetScale(25);
  well->CalcOK = true;  // as after a calculation with well data
  section_->SectionPropChange(settings->WellHorScale(), 212);
  well = dynamic_cast<TSClass_DrawWell*>(ElementOf(1, *scene));
  ASSERT_NE(well, nullptr);
  EXPECT_EQ(well->WellParams()->WellHorScale()->Scale(), 25u);
  EXPECT_FALSE(well->WellParams()->WellHorScale()->DiffersFromApplied());
}

// A scene's settings are edited in the frame of an element that shows the
// scene: with no layout element above them, the scene's objects answer that
// element (through the scene's frame-info handler), and nothing before the
// scene is shown.
TEST_F(SectionOverProject, ASceneHandsItsObjectsTheElementThatShowsIt) {
  TSClass_SectionScene* name = section_->SectionScenes()->FindSceneByID(2);
  auto* text = name->SceneObject()->As<TSClass_TextOut>();
  ASSERT_NE(text, nullptr);
  const TS_Stavix& scene = *name;
  const TS_Stavix& params = *text->TextParams();
  EXPECT_EQ(scene.GetFrameInfoHandler(), nullptr);
  EXPECT_EQ(ParentGraphicElementar(params), nullptr);

  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  TS_Stavix* handler = scene.GetFrameInfoHandler();
  ASSERT_NE(handler, nullptr);
  std::vector<TSClass_GraphicElementar*> shown;
  for (int16_t id : {1, 2, 3})
    shown.push_back(ByLocation(id)->ObjectFrame->GroupObjects()->FindByName(SLOT_ESCText, u"2"));
  EXPECT_NE(std::find(shown.begin(), shown.end(), handler), shown.end());
  EXPECT_EQ(ParentGraphicElementar(params), handler);
  EXPECT_EQ(params.GetParentGraphicElementar(), handler);  // the base finds the scene by its class id
  EXPECT_EQ(GetParentFrameInfoHandler(*text), handler);
  // an element answers for itself; its own objects answer it, not the scene
  const TS_Stavix& element = *shown.front();
  EXPECT_EQ(element.GetFrameInfoHandler(), &element);
  const TS_Stavix& inElement = *shown.front()->Basic();
  EXPECT_EQ(inElement.GetParentGraphicElementar(), &element);
}

// A copy of a section moves its paper origin, builds layers of its own and
// ends by switching work mode.
// A location of a query's result joins a section once, with the register's
// coordinates, elevation and names; a location the register does not hold
// or one without coordinates stays out.
TEST_F(SectionOverProject, AQueryResultAddsItsLocationOnce) {
  db_->ExecuteSQL(u"UPDATE STAVIX_LOC_LOCREG SET XCOORD = 10, YCOORD = 20, ZCOORDE = 12 WHERE LOCID = 1");
  auto query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  query->MakeResultFromObjectIDs(*db_, {LocationINVID(1), LocationINVID(2), LocationINVID(9)});
  ASSERT_EQ(query->ObjectCount(), 3);
  query->ObjectAt(0)->SetVisName(u"West from the query");
  auto section = sectiontest::NewSection();
  TSClass_SectionObject* o = section->AddQueryResult(*query, *query->ObjectAt(0));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ProjectID(), u"DEMO01");
  EXPECT_EQ(o->LocationID(), 1);
  EXPECT_EQ(o->XCalcCoord(), 10);
  EXPECT_EQ(o->YCalcCoord(), 20);
  EXPECT_EQ(o->ZCoordB(), 50);
  EXPECT_EQ(o->ZCoordE(), 12);
  EXPECT_EQ(o->LongName(), u"West from the query");
  EXPECT_EQ(o->SceneIDs()->Count(), section->SectionScenes()->Count());
  EXPECT_EQ(section->ProjectList()->Count(), 1);
  EXPECT_EQ(section->AddQueryResult(*query, *query->ObjectAt(0)), nullptr);  // once
  EXPECT_EQ(section->AddQueryResult(*query, *query->ObjectAt(1)), nullptr);  // no coordinates
  EXPECT_EQ(section->AddQueryResult(*query, *query->ObjectAt(2)), nullptr);  // not in the register
  EXPECT_EQ(section->SectionObjects()->Count(), 1);
}

TEST_F(SectionOverProject, ADuplicateGetsItsOwnLayers) {
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  const int16_t before = ByLocation(1)->GraphicLayerID();
  const int32_t x = section_->SectionParams()->XPosition(), y = section_->SectionParams()->YPosition();
  section_->AfterUserDuplicateCollectionItem();
  EXPECT_EQ(section_->SectionParams()->XPosition(), x + 100);
  EXPECT_EQ(section_->SectionParams()->YPosition(), y + 100);
  EXPECT_NE(ByLocation(1)->GraphicLayerID(), 0);
  EXPECT_NE(ByLocation(1)->GraphicLayerID(), before);
  EXPECT_EQ(OnLayer(ByLocation(1)->GraphicLayerID()).size(), 1u);
  EXPECT_TRUE(section_->WorkStarted);
}

// The loops stop at the cancel of the request they work for.
TEST_F(SectionOverProject, ACancelledRequestBuildsNoFurtherFrames) {
  {
    TRequestScope request;
    request.Cancel();
    section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  }
  for (int16_t id : {1, 2, 3}) EXPECT_EQ(ByLocation(id)->GraphicLayerID(), 0) << id;
  section_->SectionObjectsChanged(socfl_RecalcAllObjects);
  for (int16_t id : {1, 2, 3}) EXPECT_NE(ByLocation(id)->GraphicLayerID(), 0) << id;
}

TEST_F(SectionOverProject, TheGraphicAnswersWithItsSections) {
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  TSClass_GraphicElementar* name =
      ByLocation(1)->ObjectFrame->GroupObjects()->FindByName(SLOT_ESCText, u"2");
  ASSERT_NE(name, nullptr);
  String scene;
  ASSERT_TRUE(graphic_->GraphSectionSceneName(*name, scene));
  EXPECT_EQ(scene, u"Borehole name");
  double horizontal = 0;
  String vertical;
  ASSERT_TRUE(graphic_->GraphMasterSectionScales(horizontal, vertical));
  EXPECT_EQ(horizontal, 1000);
  EXPECT_EQ(vertical, u"100");
}

// With KonfigurePage the placement fits the page to the section's drawing
// and tells an attached editor; without it the page keeps its size. The
// frames here calculate no elements (the project has no layer table), so the
// drawing is empty and takes the smallest standard format.
TEST_F(SectionOverProject, ThePageFollowsTheSectionsDrawing) {
  struct Editor final : IGraphicEditorNotify {
    void EditorMessage(const TGraphicEditorMessage&) override {}
    void EditorShowMessage(const String&, const String&) override {}
  } editor;
  graphic_->AttachEditor(&editor);
  struct Case {
    const char* name;
    bool konfigure;
    int32_t width, height;  // the page after the placement
    bool told;
  } const cases[] = {
      {"the page keeps its size", false, 2970, 4200, false},
      {"the page is fitted", true, 1480, 2100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSClass_PageParams* page = graphic_->GetGraphicPageClass()->PageParams();
    page->SetPageSizeX(2970);
    page->SetPageSizeY(4200);
    page->OldPageSizeX = 2970;
    page->OldPageSizeY = 4200;
    graphic_->PostedEditorMessages.clear();
    section_->SectionParams()->SetKonfigurePage(c.konfigure);
    section_->SectionObjectsChanged(socfl_RecalcAllObjects);
    EXPECT_EQ(section_->SchnittLCMM, 0);
    EXPECT_EQ(graphic_->GetPageSizeX(), c.width);
    EXPECT_EQ(graphic_->GetPageSizeY(), c.height);
    const TGraphicEditorMessage fitted{gec_PageFitted, 0};
    const auto& posted = graphic_->PostedEditorMessages;
    EXPECT_EQ(std::find(posted.begin(), posted.end(), fitted) != posted.end(), c.told);
    // a second placement finds the page fitted already
    graphic_->PostedEditorMessages.clear();
    section_->SectionObjectsChanged(socfl_RecalcAllObjects);
    EXPECT_EQ(graphic_->GetPageSizeX(), c.width);
    EXPECT_EQ(std::find(posted.begin(), posted.end(), fitted), posted.end());
  }
  graphic_->AttachEditor(nullptr);
}

// The section's legend: one pass per item kind over the log scenes of all
// objects, each pass compacted on its own, in the fixed order of the kinds.
TEST_F(SectionOverProject, LegendItemsAreCollectedKindByKind) {
  section_->CheckSectionObjects(socfl_RecalcAllObjects);
  auto logOf = [&](int16_t id) {
    TSClass_GraphicElementar* e = ByLocation(id)->ObjectFrame->GroupObjects()->FindByName(SLOT_EDinCol, u"1");
    return e ? e->As<TSClass_DrawLog>() : nullptr;
  };
  TSClass_DrawLog* log1 = logOf(1);
  TSClass_DrawLog* log2 = logOf(2);
  ASSERT_TRUE(log1 && log2);
  auto add = [](TSClass_DrawLog& log, const char16_t* text, TLegendItemType kind, int32_t sign) {
    TLegendSign s;
    s.SignIndex1 = sign;
    log.LEGEND_GetItems()->AddSignOutLineItem(text, kind, u"SGN", s);
  };
  log1->LEGEND_GetItems()->FreeAll();
  log2->LEGEND_GetItems()->FreeAll();
  add(*log1, u"filter", TLegendItemType::legit_MeasurementPoint, 9);
  add(*log1, u"soft", TLegendItemType::legit_Consistency, 8);
  add(*log1, u"Sand", TLegendItemType::legit_LayerMainSign, 5);
  add(*log2, u"Sand", TLegendItemType::legit_LayerMainSign, 5);
  add(*log2, u"peaty", TLegendItemType::legit_LayerSubSign, 7);
  add(*log2, u"Clay", TLegendItemType::legit_LayerMainSign, 6);
  section_->CollectLegendItems();
  const TSClass_LegendItems* items = section_->LegendItems();
  ASSERT_NE(items, nullptr);
  std::string texts;
  for (int i = 0; i < items->Count(); ++i) texts += ToUtf8(items->Item(i)->Text()) + ";";
  EXPECT_EQ(texts, "Clay;Sand;peaty;soft;filter;");
}

}  // namespace
}  // namespace stavix
