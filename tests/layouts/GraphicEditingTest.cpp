// Editing a graphic document without a screen: selection and element order,
// undo snapshots, groups and structural edits, the clipboard.
#include <gtest/gtest.h>
#include <uwmf.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <functional>
#include <mutex>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_LoadedStavixObject.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "measurements/TS_MesdataInvidList.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_MultiSelectedObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "platform/Clipboard.h"
#include "LayoutTestElements.h"

namespace stavix {

// A legend that always breaks off.
class TestBreakOffLegend : public TestLayoutElement {
  STAVIX_CLASS(TestBreakOffLegend, TestLayoutElement)
 public:
  // Reports success without touching either argument, which is enough for LEGEND_BreakOff to treat
  // the legend as broken off and store its undo step.
  bool BreakOff(TS_Stavix*, uint8_t) override { return true; }
};
inline STAVIX_IMPLEMENT_CLASS(TestBreakOffLegend, TestLayoutElement)

// A single-object frame with a given ground level and surface position.
class TestGroundFrame : public TSClass_SObjectFrame {
  STAVIX_CLASS(TestGroundFrame, TSClass_SObjectFrame)
 public:
  // Both outputs are written only when a level exists. On false the caller's variables keep their
  // old values, so the return value has to be checked before NN or GOK is used.
  bool GetNNGOK(double& NN, int32_t& GOK) override {
    if (!HasLevel) return false;
    NN = Level;
    GOK = Surface;
    return true;
  }
  // Switched off to play a frame without level data. The defaults describe a frame with data at
  // level 0 and surface 0, so a test that sets nothing still gets true from GetNNGOK.
  bool HasLevel = true;
  double Level = 0;
  int32_t Surface = 0;
};
inline STAVIX_IMPLEMENT_CLASS(TestGroundFrame, TSClass_SObjectFrame)

// A depth scale column for the insertion tests (the column classes are built
// elsewhere); of this file only, apart from the real one of the log columns.
namespace {
class TSClass_DrawDepthScale : public TestLayoutElement {
  STAVIX_CLASS(TSClass_DrawDepthScale, TestLayoutElement)
};
STAVIX_IMPLEMENT_CLASS(TSClass_DrawDepthScale, TestLayoutElement)
}  // namespace

namespace {

namespace fs = std::filesystem;

// Keeps what the document tells its editor, in order of arrival. Messages and boxes go into
// separate lists, so the order between a message and a box is not recorded.
class RecordingEditor : public IGraphicEditorNotify {
 public:
  void EditorMessage(const TGraphicEditorMessage& m) override { Messages.push_back(m); }
  void EditorShowMessage(const String& Caption, const String& Text) override {
    // Caption and text are joined by a bar so that one string comparison covers both, for example
    // message 1489, then "|", then message 1488.
    Boxes.push_back(Caption + u"|" + Text);
  }
  std::vector<TGraphicEditorMessage> Messages;
  std::vector<String> Boxes;
};

// The members are public because the grouping test reaches them through a GraphicEditingTest
// reference from within a derived test class, which protected access would not allow.
class GraphicEditingTest : public ::testing::Test {
 public:
  // Runs before each test and again inside the loops of table-driven tests, so it has to be
  // repeatable. It replaces the document and clears the records, so no elements, undo steps or
  // messages leak from one case into the next. Element pointers taken before a repeated call must
  // not be used after it.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    static std::once_flag once;
    // SetUp runs many times in a process, while the two test classes are registered once under
    // their fixed numbers.
    std::call_once(once, [] {
      RegisterStavixClass(TestBreakOffLegend::StaticClassInfo(), 62771);
      RegisterStavixClass(TestGroundFrame::StaticClassInfo(), 62772);
    });
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc_->GraphicLayers()->SetUseAllLayers(true);
    editor_.Messages.clear();
    editor_.Boxes.clear();
    // The document is given the address of the fixture's recorder. A repeated SetUp creates a new
    // document, so the attachment has to be made again each time.
    doc_->AttachEditor(&editor_);
  }

  TSClass_GraphicObjects& Objects() { return *doc_->GraphicObjects(); }

  // Elements named by the letters, side by side, 100 units apart.
  std::vector<TSClass_GraphicElementar*> AddElements(const std::string& names, TSClass_GraphicObjects* to = nullptr) {
    // The position depends on how many elements the target list already holds, the new one
    // included. In an empty list "AB" gives A at x 200..280 and B at 300..380, both at y 200..250.
    // Groups count as well, and a member list starts again at 200. Tests rely on these numbers.
    std::vector<TSClass_GraphicElementar*> added;
    for (char c : names) {
      TSClass_GraphicObjects& list = to ? *to : Objects();
      auto* e = AddTestElement(list, SLOT_ERectangle, String(1, char16_t(c)), 1);
      e->SetElementPosition(100 + 100 * int32_t(list.Count()), 200, 80, 50);
      // The extent is brought up to date after the position, because several tests compare ExtR or
      // expect invalidated rectangles built from the extents.
      e->SetExtention();
      added.push_back(e);
    }
    return added;
  }

  // The group covers 100..900 x 1000..1500, well below the elements that AddElements puts at y
  // 200..250. It goes into the top-level list and starts without members. Its rectangle is fixed
  // here and is not derived from members added later.
  TSClass_GraphicGroup* AddGroup(const String& name, uint16_t kind = SLOT_EGroup) {
    auto* g = AddTestElement<TSClass_GraphicGroup>(Objects(), kind, name, 1);
    g->SetElementPosition(100, 1000, 800, 500);
    g->SetExtention();
    return g;
  }

  // Reads the list from index 0, the back, to the last index, the front. Members of a group are
  // not included: a group shows up by its own name, and its members need a second call on their
  // own list.
  static String Order(const TSClass_GraphicObjects& list) {
    String s;
    for (int i = 0; i < list.Count(); ++i) s += list.Element(i)->Basic()->ElementName();
    return s;
  }

  // Selects the elements whose names are among the letters.
  static void Select(const TSClass_GraphicObjects& list, const std::string& letters) {
    // Each element of the list is either selected or deselected, so an empty letter string clears
    // the list's selection. The loop does not descend into groups. It sets the flags directly and
    // does not refresh the document's own selection count.
    for (int i = 0; i < list.Count(); ++i) {
      TSClass_GraphicElementar* e = list.Element(i);
      const String n = e->Basic()->ElementName();
      // Names longer than one character never match, so an element with a long name is always
      // deselected here.
      e->Basic()->SetSelected(n.size() == 1 && letters.find(char(n[0])) != std::string::npos);
    }
  }

  StavixPtr<TSClass_Graphic> doc_;
  RecordingEditor editor_;
};

// ----------------------------------------------------------------------------- order

TEST_F(GraphicEditingTest, BringToFrontAndSendToBackFollowTheListRules) {
  // The letters to select, the direction, and the resulting order from back to front. Each row
  // starts from ABCDE.
  struct Case {
    const char* selected;
    bool forward;
    const char* expected;
  };
  const Case cases[] = {
      {"ABD", true, "CEBDA"},   // selected elements above the topmost unselected one rotate among themselves
      {"", true, "ABCDE"},      // nothing selected: nothing moves
      {"E", true, "ABCDE"},     // already on top
      {"B", true, "ACDEB"},
      {"BD", false, "BDACE"},   // send to back keeps the selected ones' order
      {"A", false, "ABCDE"},
      {"CE", false, "CEABD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.selected) + (c.forward ? " forward" : " backward"));
    // A fresh document for each row. Otherwise the elements and undo steps of the previous rows
    // would add up and the exact step count below would fail.
    SetUp();
    AddElements("ABCDE");
    Select(Objects(), c.selected);
    // Turns undo recording on and stores the starting snapshot. Without it the Arange calls would
    // store nothing.
    doc_->PrepareBackFunction();
    // Cleared after the setup, so that a set flag afterwards can only come from the Arange call
    // under test.
    doc_->IsBadGraph = false;
    TRect inv;
    if (c.forward)
      doc_->ArangeForward(inv);
    else
      doc_->ArangeBackward(inv);
    EXPECT_EQ(Order(Objects()), FromUtf8(c.expected));
    // every call stores a step and marks the document, also when nothing moved
    EXPECT_TRUE(doc_->IsBadGraph);
    // The starting snapshot plus one for the call.
    EXPECT_EQ(doc_->GetBackStepCount(), 2);
    EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(c.forward ? 1535 : 1536));
    // Reordering also renumbers: SortID follows the list position, counted from 1, so in CEBDA
    // element C gets 1 and A gets 5.
    for (int i = 0; i < Objects().Count(); ++i) EXPECT_EQ(Objects().Element(i)->SortID, i + 1);
  }
}

// One call handles the top-level list and the member lists separately. G moves to the front of
// AGHB, giving AHBG, while the selected x moves to the end of its own list inside H, although H
// itself is not selected. No element changes its list.
TEST_F(GraphicEditingTest, GroupsAndMembersMoveWithinTheirOwnLists) {
  AddElements("A");
  TSClass_GraphicGroup* g1 = AddGroup(u"G");
  TSClass_GraphicGroup* g2 = AddGroup(u"H");
  AddElements("xyz", g2->GroupObjects());
  AddElements("B");
  g1->Basic()->SetSelected(true);
  g2->GroupObjects()->Element(0)->Basic()->SetSelected(true);
  TRect inv;
  doc_->ArangeForward(inv);
  EXPECT_EQ(Order(Objects()), u"AHBG");
  EXPECT_EQ(Order(*g2->GroupObjects()), u"yzx");
  // the union of the selected extents: the group and the member
  EXPECT_EQ(inv, (TRect{100, 200, 900, 1500}));
}

// Here the elements are chosen by the selected layer and not by their selection: none is selected.
// B and D on layer 2 go to the front and then to the back, B staying ahead of D both times.
TEST_F(GraphicEditingTest, LayerElementsMoveToTheEndsKeepingTheirOrder) {
  auto es = AddElements("ABCDE");
  for (auto* e : {es[1], es[3]}) e->Basic()->SetLayer(2);
  doc_->GraphicLayers()->SelectedLayer = 2;
  doc_->PrepareBackFunction();
  TRect inv;
  doc_->ArangeLayerForward(inv);
  EXPECT_EQ(Order(Objects()), u"ACEBD");
  // The rectangle spans the moved elements, from the left edge of B at 300 to the right edge of D
  // at 580.
  EXPECT_EQ(inv.Left, es[1]->ExtR.Left);
  EXPECT_EQ(inv.Right, es[3]->ExtR.Right);
  doc_->ArangeLayerBackward(inv);
  EXPECT_EQ(Order(Objects()), u"BDACE");
  // The starting snapshot and one step for each direction.
  EXPECT_EQ(doc_->GetBackStepCount(), 3);

  // a list of one element is left alone
  auto single = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
  AddTestElement(*single, SLOT_ERectangle, u"S", 2);
  TRect untouched{1, 2, 3, 4};
  // The only element is on the requested layer, yet false comes back and the rectangle keeps its
  // four values, so a caller must not count on it being reset.
  EXPECT_FALSE(doc_->ArangeElementsForward(*single, 0, 2, untouched));
  EXPECT_EQ(untouched, (TRect{1, 2, 3, 4}));
}

TEST_F(GraphicEditingTest, SelectionQueriesAnswerForTheSelectedElements) {
  // The list is handed out as const, while the lookups below are made through a non-const pointer.
  // The null case is kept apart so that the assertion reports it instead of a crash.
  TSClass_Layers* layers = doc_->GraphicLayerList() ? const_cast<TSClass_Layers*>(doc_->GraphicLayerList()) : nullptr;
  ASSERT_NE(layers, nullptr);
  doc_->GraphicLayers()->LayerNeeded(u"Second", true, false);
  // The number is looked up by name, so the test does not depend on which number the new layer was
  // given.
  const int32_t second = layers->NumberByName(u"Second");
  auto es = AddElements("ABC");
  es[0]->Basic()->SetSelected(true);
  es[2]->Basic()->SetSelected(true);
  es[2]->Basic()->SetLayer(uint8_t(second));
  int32_t layer = 0;
  // A and C are on different layers, so there is no common name: the text is message 3116 and the
  // number -1. An empty selection also gives -1 but with an empty text, so the number alone does
  // not tell the two cases apart.
  EXPECT_EQ(doc_->GetMultiSelectedLayerName(layer), GetMessage(3116));
  EXPECT_EQ(layer, -1);
  es[2]->Basic()->SetLayer(1);
  EXPECT_EQ(doc_->GetMultiSelectedLayerName(layer), layers->NameByNumber(1));
  EXPECT_EQ(layer, 1);
  doc_->Q4_ResetAllSelection();
  EXPECT_EQ(doc_->GetMultiSelectedLayerName(layer), u"");
  EXPECT_EQ(layer, -1);

  // equal kinds
  EXPECT_EQ(doc_->Q4_GetEqualSelectedObjects(), SLOT_Null);
  es[0]->Basic()->SetSelected(true);
  es[1]->Basic()->SetSelected(true);
  EXPECT_EQ(doc_->Q4_GetEqualSelectedObjects(), SLOT_ERectangle);
  EXPECT_TRUE(doc_->CanSelectEqual());
  // One differing kind among the selected elements is enough to end the equality, although both
  // elements are still of the same class.
  es[1]->Basic()->SetIdent(SLOT_EEllipse);
  EXPECT_FALSE(doc_->CanSelectEqual());

  // the left-most element, the earlier one on equal positions
  es[2]->SetElementPosition(es[0]->Basic()->XPos(), 0, 10, 10);
  EXPECT_EQ(doc_->GetMinLeftGroup({SLOT_ERectangle}, false), es[0]);
}

TEST_F(GraphicEditingTest, SelectionChangesPublishStatusTexts) {
  auto es = AddElements("AB");
  // Discards what the setup sent, so that the exact comparison below sees just the messages of the
  // call.
  editor_.Messages.clear();
  doc_->Q4_SelectionChangedSelectUnknown();
  EXPECT_EQ(doc_->CurrentElementName, GetMessage(1059) + u"\t");
  // code 1 is sent at once; code 3 waits until the editor takes it
  EXPECT_EQ(editor_.Messages, (std::vector<TGraphicEditorMessage>{{1, 0}}));
  // Delivers the queue. Tests that look for a posted message have to call this first, since
  // nothing else in the test pumps it.
  doc_->DispatchPostedEditorMessages();
  EXPECT_EQ(editor_.Messages.back(), (TGraphicEditorMessage{3, 0}));

  es[0]->Basic()->SetSelected(true);
  es[1]->Basic()->SetSelected(true);
  // The flags were set directly on the elements. This call rebuilds the count, the status text and
  // the multi-selection list from them.
  doc_->Q4_SelectionChangedSelectUnknown();
  EXPECT_EQ(doc_->Q4_CountSelected, 2);
  EXPECT_EQ(doc_->CurrentElementName, GetMessageFmt(1060, {Variant(2)}) + u"\t");
  EXPECT_EQ(doc_->Q4_MultiSelected()->SelectedObjects.size(), 2u);

  // without an editor nothing is sent or queued
  doc_->AttachEditor(nullptr);
  // Empties what earlier calls left in the queue, so that an entry found afterwards could only
  // come from the call made without an editor.
  doc_->PostedEditorMessages.clear();
  doc_->Q4_NoObjectMessage();
  EXPECT_TRUE(doc_->PostedEditorMessages.empty());
}

// R is the left-most frame and the reference: it stays at y 100 and F is shifted. The level
// difference divided by the scale gives page units, to which the difference of the surface
// positions is added. A target outside the page is refused with a box that names the frame, and
// nothing moves.
TEST_F(GraphicEditingTest, GroundLevelAlignmentMovesFramesWithinThePage) {
  struct Case {
    double otherLevel;
    bool moves;
  };
  // A level of 95 is 5 below the reference and gives a shift that still fits on the page. A level
  // of minus one million pushes the frame far beyond it.
  for (const Case& c : {Case{95.0, true}, Case{-1e6, false}}) {
    SetUp();
    auto* r = AddTestElement<TestGroundFrame>(Objects(), SLOT_SObjectFrame, u"R", 1);
    auto* f = AddTestElement<TestGroundFrame>(Objects(), SLOT_SObjectFrame, u"F", 1);
    r->SetElementPosition(100, 100, 300, 300);
    f->SetElementPosition(600, 100, 300, 300);
    r->Level = 100;
    r->Surface = 300;
    f->Level = c.otherLevel;
    f->Surface = 320;
    r->Basic()->SetSelected(true);
    f->Basic()->SetSelected(true);
    doc_->PrepareBackFunction();
    const double s = r->GetOutScaleFromFrame();
    // For the first row this is the rounded value of 5 / s, less 20 for the surfaces 300 and 320.
    // std::round differs from rounding to even just on an exact half, which the next test covers.
    const int32_t dy = int32_t(std::round((100 - c.otherLevel) / s)) + 300 - 320;
    EXPECT_EQ(doc_->DoArangeNN(), c.moves);
    EXPECT_EQ(f->Basic()->YPos(), c.moves ? 100 + dy : 100);
    EXPECT_EQ(r->Basic()->YPos(), 100);
    if (c.moves) {
      EXPECT_TRUE(editor_.Boxes.empty());
      EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1538));
    } else {
      ASSERT_EQ(editor_.Boxes.size(), 1u);
      EXPECT_EQ(editor_.Boxes[0],
                GetMessage(1489) + u"|" + GetMessageFmt(1490, {Variant(f->GetLocationShortName())}));
      // A refused alignment stores no step, so the starting snapshot stays alone.
      EXPECT_EQ(doc_->GetBackStepCount(), 1);
    }
  }
  // the reference without data
  SetUp();
  auto* r = AddTestElement<TestGroundFrame>(Objects(), SLOT_SObjectFrame, u"R", 1);
  auto* f = AddTestElement<TestGroundFrame>(Objects(), SLOT_SObjectFrame, u"F", 1);
  f->SetElementPosition(600, 100, 300, 300);
  // With no level on the reference there is nothing to align to. The caption is the same as for a
  // shift off the page, but the text is message 1488 and names no frame.
  r->HasLevel = false;
  r->Basic()->SetSelected(true);
  f->Basic()->SetSelected(true);
  EXPECT_FALSE(doc_->DoArangeNN());
  EXPECT_EQ(editor_.Boxes, (std::vector<String>{GetMessage(1489) + u"|" + GetMessage(1488)}));
}

// A shift of 2.5 page units becomes 2 and -2.5 becomes -2, so F ends at y 102 or 98. Rounding
// halves away from zero would give 103 and 97.
TEST_F(GraphicEditingTest, GroundLevelShiftRoundsAnExactHalfToTheEvenNeighbour) {
  struct Case {
    double halves;  // the level difference in page units
    int32_t dy;
  };
  for (const Case& c : {Case{2.5, 2}, Case{-2.5, -2}}) {
    SetUp();
    auto* r = AddTestElement<TestGroundFrame>(Objects(), SLOT_SObjectFrame, u"R", 1);
    auto* f = AddTestElement<TestGroundFrame>(Objects(), SLOT_SObjectFrame, u"F", 1);
    r->SetElementPosition(100, 100, 300, 300);
    f->SetElementPosition(600, 100, 300, 300);
    const double s = r->GetOutScaleFromFrame();
    r->Level = 0;
    // R is at level 0, so the difference is exactly halves * s and dividing it by s should give
    // the halves back.
    f->Level = -c.halves * s;
    // Multiplying and then dividing by s can lose the last bit in floating point. Without an exact
    // half the test would prove nothing about halves, so this premise is checked first.
    ASSERT_EQ((r->Level - f->Level) / s, c.halves);
    // Equal surfaces add 0 to the shift and leave just the rounded level difference.
    r->Surface = 300;
    f->Surface = 300;
    r->Basic()->SetSelected(true);
    f->Basic()->SetSelected(true);
    EXPECT_TRUE(doc_->DoArangeNN());
    EXPECT_EQ(f->Basic()->YPos(), 100 + c.dy) << c.halves;
  }
}

// ----------------------------------------------------------------------------- undo

TEST_F(GraphicEditingTest, UndoHistoryIsBoundedByCountAndKeepsTheCurrentStep) {
  AddElements("AB");
  EXPECT_EQ(doc_->GetBackStepMenuName(), u"&Undo\tCtrl+Z");
  EXPECT_FALSE(doc_->AllowBack());
  EXPECT_FALSE(doc_->AllowRecall());
  EXPECT_EQ(doc_->GetBackStepCount(), 0);
  EXPECT_EQ(doc_->GetActBackStep(), 0);
  // Until PrepareBackFunction has run, a store is silently ignored and the count stays at 0.
  doc_->StoreToBackStream(1518);  // recording is off
  EXPECT_EQ(doc_->GetBackStepCount(), 0);

  // The first snapshot is the state to return to, not an undoable action, which is why undo needs
  // at least a second one.
  doc_->PrepareBackFunction();
  EXPECT_EQ(doc_->GetBackStepCount(), 1);
  EXPECT_EQ(doc_->GetActBackStep(), 1);
  // Eight snapshots would exist by now, but the history is capped at 6: the two oldest are dropped
  // and the current step stays the newest.
  for (int i = 0; i < 7; ++i) doc_->StoreToBackStream(1518);
  EXPECT_EQ(doc_->GetBackStepCount(), 6);
  EXPECT_EQ(doc_->GetActBackStep(), 6);
  EXPECT_TRUE(doc_->AllowBack());
  EXPECT_FALSE(doc_->AllowRecall());

  // a store below the top drops the redo snapshots
  doc_->BackSteps()->ActStep = 3;
  EXPECT_TRUE(doc_->AllowRecall());
  // This overload puts free text in front of the numbered message, which is how a step name can
  // carry an object name.
  doc_->StoreToBackStream(String(u"x "), 1519);
  EXPECT_EQ(doc_->GetBackStepCount(), 4);
  EXPECT_EQ(doc_->GetActBackStep(), 4);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, u"x " + GetMessage(1519));

  // a snapshot holds the document itself, also for a layout
  doc_->SetIsLayout(true);
  doc_->StoreToBackStream(1518);
  EXPECT_TRUE(doc_->IsLayout());
  TStavixStream& snapshot = doc_->BackSteps()->TheSteps.back()->TheStream;
  // Writing has left the stream position behind the data, so it is set back to the start before
  // reading.
  snapshot.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadStavixClassFromStream(snapshot);
  EXPECT_EQ(Order(*back->GraphicObjects()), u"AB");
  EXPECT_FALSE(back->IsLayout());
}

TEST_F(GraphicEditingTest, UndoCaptionNamesTheStepOrThePendingPropertyChange) {
  auto es = AddElements("AB");
  doc_->PrepareBackFunction();
  // The starting snapshot has no name, so the caption ends right after the colon.
  EXPECT_EQ(doc_->GetBackStepMenuName(), u"&Undo: \tCtrl+Z");
  es[0]->Basic()->SetSelected(true);
  doc_->Q4_SelectionChangedSelectUnknown();
  TRect inv;
  // Moves A from x 200 to 210 and stores a step. The call works on the selection that
  // Q4_SelectionChangedSelectUnknown took over just before.
  ASSERT_TRUE(doc_->UI_KeyboardMoveSelectedObjects(10, 0, inv));
  EXPECT_EQ(doc_->GetBackStepMenuName(), u"&Undo: Move element(s)\tCtrl+Z");
  EXPECT_EQ(es[0]->Basic()->XPos(), 210);

  doc_->FixSelectedObjects(true);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, u"Fix");
  doc_->UnFixSelectedObjects(true);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1534));

  // a pending property change of the selected element is the next thing to undo
  doc_->PrepareBackFunction();
  EXPECT_FALSE(doc_->AllowBack());
  // A changed but not yet stored property can be undone even with a single snapshot. The caption
  // is then built from the name of the selected element, so A has to be still selected here.
  doc_->IsChangedGraph = true;
  EXPECT_TRUE(doc_->AllowBack());
  EXPECT_EQ(doc_->GetBackStepMenuName(), u"&Undo: " + es[0]->GetObjName() + u" " + GetMessage(1520) + u"\tCtrl+Z");

  // a legend broken off stores its step
  auto* legend = AddTestElement<TestBreakOffLegend>(Objects(), SLOT_Legend, u"L", 1);
  ASSERT_TRUE(doc_->LEGEND_BreakOff(legend));
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(2693));
}

TEST_F(GraphicEditingTest, UndoMemoryBoundTrimsOlderSnapshotsBeforeAppending) {
  // a document of about 1.3 MB
  const String longName(300, u'n');
  for (int i = 0; i < 2000; ++i) {
    auto* e = AddTestElement(Objects(), SLOT_ERectangle, longName, 1);
    e->SetElementPosition(i, i, 10, 10);
  }
  doc_->PrepareBackFunction();
  // The size of a single snapshot, used below to work out how many fit under the bound. The
  // assertion makes sure that the memory bound is reached before the cap of 6 steps.
  const int64_t one = doc_->BackSteps()->Memory(true);
  ASSERT_GT(one, 1000000);
  for (int i = 0; i < 6; ++i) {
    doc_->StoreToBackStream(1518);
    const TSLO_BackSteps& steps = *doc_->BackSteps();
    // Holds after each store, because older snapshots are removed before the new one is appended.
    // Memory(false) leaves the new one out, Memory(true) includes it.
    EXPECT_LE(steps.Memory(false), TSLO_BackSteps::kMaxBackStepMemory) << i;
    EXPECT_EQ(steps.ActStep, steps.Count());
  }
  // four fit under the bound, the new one is appended whatever its size
  EXPECT_EQ(doc_->GetBackStepCount(), int32_t(TSLO_BackSteps::kMaxBackStepMemory / one) + 1);
  // The total may exceed the bound by the newest snapshot, which is kept in any case so that the
  // current state can be restored.
  EXPECT_GT(doc_->BackSteps()->Memory(true), TSLO_BackSteps::kMaxBackStepMemory);
}

// ----------------------------------------------------------------------------- structure

TEST_F(GraphicEditingTest, GroupingNeedsSeveralPlainElementsOutsideGroups) {
  // The selection is a function that takes the fixture, because SetUp replaces the document for
  // each row. Pointers collected while the table is built would refer to elements of an earlier
  // document.
  struct Case {
    const char* name;
    std::function<void(GraphicEditingTest&)> select;
    bool create;
    bool join;
  };
  auto sel = [](TSClass_GraphicElementar* e) { e->Basic()->SetSelected(true); };
  const Case cases[] = {
      {"one element", [&](GraphicEditingTest& t) { sel(t.Objects().Element(0)); }, false, false},
      {"two elements", [&](GraphicEditingTest& t) { sel(t.Objects().Element(0)), sel(t.Objects().Element(1)); },
       true, false},
      {"element and group", [&](GraphicEditingTest& t) { sel(t.Objects().Element(0)), sel(t.Objects().Element(2)); },
       false, false},
      {"element and group member",
       [&](GraphicEditingTest& t) {
         sel(t.Objects().Element(0));
         sel(TSClass_GraphicObjects::GroupMembers(t.Objects().Element(2))->Element(0));
       },
       false, false},
      {"two groups", [&](GraphicEditingTest& t) { sel(t.Objects().Element(2)), sel(t.Objects().Element(3)); }, false,
       true},
      {"group and single frame", [&](GraphicEditingTest& t) { sel(t.Objects().Element(2)), sel(t.Objects().Element(4)); },
       false, true},
      {"single and multi frame", [&](GraphicEditingTest& t) { sel(t.Objects().Element(4)), sel(t.Objects().Element(5)); },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the same list for each row: 0 and 1 are the plain elements A and B, 2 is group G with
    // member x, 3 is the empty group H, 4 a single-object frame and 5 a multi-object frame. The
    // indices in the table refer to this order.
    SetUp();
    AddElements("AB");
    AddElements("x", AddGroup(u"G")->GroupObjects());
    AddGroup(u"H");
    AddTestElement<TSClass_SObjectFrame>(Objects(), SLOT_SObjectFrame, u"S", 1);
    AddTestElement<TSClass_MObjectFrame>(Objects(), SLOT_MObjectFrame, u"M", 1);
    c.select(*this);
    // The rows set the flags directly on the elements, so the document has to take over the
    // selection before it is asked what is possible.
    doc_->Q4_SelectionChangedSelectUnknown();
    EXPECT_EQ(doc_->CanCreateGroup(), c.create);
    EXPECT_EQ(doc_->CanJoinGroups(), c.join);
  }
}

TEST_F(GraphicEditingTest, GroupKeepsTheOrderAndGoesOnTopUngroupReleasesPlainGroupsOnly) {
  auto es = AddElements("ABCDEF");
  // Selects B at 300..380 and E at 600..680, with C and D between them, so the test also shows
  // that unselected elements in between stay outside.
  es[1]->Basic()->SetSelected(true);
  es[4]->Basic()->SetSelected(true);
  doc_->Q4_SelectionChangedSelectUnknown();
  doc_->PrepareBackFunction();
  TRect inv;
  doc_->CreateGroup(inv);
  // Six elements less two members plus the new group. The group is appended at the end, in front
  // of the others.
  ASSERT_EQ(Objects().Count(), 5);
  EXPECT_EQ(Order(Objects()).substr(0, 4), u"ACDF");
  auto* group = dynamic_cast<TSClass_GraphicGroup*>(Objects().Element(4));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Order(*group->GroupObjects()), u"BE");
  // The group starts at B's left edge, 300, and is 380 wide, up to E's right edge at 680.
  EXPECT_EQ(group->Basic()->XPos(), es[1]->ExtR.Left);
  EXPECT_EQ(group->Basic()->XWide(), es[4]->ExtR.Right - es[1]->ExtR.Left);
  EXPECT_EQ(inv, (TRect{es[1]->ExtR.Left, 200, es[4]->ExtR.Right, 250}));
  EXPECT_TRUE(group->Basic()->Selected());
  EXPECT_EQ(doc_->Q4_SelectedElement, group);
  EXPECT_FALSE(es[1]->Basic()->Selected());
  // Style bit 64 marks an element as locked inside its group. It is set on joining the group and
  // removed again on release.
  EXPECT_TRUE(es[1]->Basic()->Style() & 64);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1529));
  EXPECT_FALSE(doc_->CanCreateGroup());  // a group alone
  EXPECT_TRUE(doc_->CanDestroyGroup());

  // a selected frame is left alone, the plain group released
  auto* frame = AddTestElement<TSClass_SObjectFrame>(Objects(), SLOT_SObjectFrame, u"S", 1);
  AddElements("y", frame->GroupObjects());
  // The group made above is still selected, so the selection now holds a plain group and a frame,
  // and DestroyGroup has to tell them apart.
  frame->Basic()->SetSelected(true);
  doc_->DestroyGroup(inv);
  // The group disappears and its members are appended at the end in their order, behind the frame.
  // They do not return to their old places between A, C and D.
  EXPECT_EQ(Order(Objects()), u"ACDFSBE");
  EXPECT_EQ(frame->GroupObjects()->Count(), 1);
  EXPECT_TRUE(es[1]->Basic()->Selected());
  EXPECT_FALSE(es[1]->Basic()->Style() & 64);
  // The frame, which stays selected, and the two released members.
  EXPECT_EQ(doc_->Q4_CountSelected, 3);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1530));
}

TEST_F(GraphicEditingTest, DuplicatesMoveByTheNextStepOfTheOffsetLadder) {
  struct Case {
    double unitsPerPixel;
    int32_t offset;
  };
  // The offset grows with the page units a pixel covers, in steps and not in proportion. The
  // values 12.2 and 12.4 lie on either side of the change from 50 to 100. At 30 units a pixel the
  // copy of A, which stands at 200, lands at 700.
  for (const Case& c : {Case{1, 10}, Case{30, 500}, Case{300, 5000}, Case{12.2, 50}, Case{12.4, 100}}) {
    SCOPED_TRACE(c.unitsPerPixel);
    SetUp();
    auto es = AddElements("AB");
    TSClass_GraphicGroup* g = AddGroup(u"G");
    auto members = AddElements("xy", g->GroupObjects());
    es[0]->Basic()->SetSelected(true);
    // One selected element is at the top level and one inside the group. Each copy goes to the end
    // of the list its original is in, so both lists grow by one.
    members[1]->Basic()->SetSelected(true);
    // 1000 pixels show 1000 * unitsPerPixel page units
    const TWO_System world(0, 0, 1000 * c.unitsPerPixel, 1000 * c.unitsPerPixel, 0, 1000, 1000, 0, false, FitType{});
    TRect inv;
    doc_->Clone(world, inv);
    ASSERT_EQ(Objects().Count(), 4);
    TSClass_GraphicElementar* copy = Objects().Element(3);
    EXPECT_EQ(copy->Basic()->ElementName(), u"A");
    EXPECT_EQ(copy->Basic()->XPos(), es[0]->Basic()->XPos() + c.offset);
    EXPECT_TRUE(copy->Basic()->Selected());
    EXPECT_FALSE(es[0]->Basic()->Selected());
    ASSERT_EQ(g->GroupObjects()->Count(), 3);
    EXPECT_EQ(g->GroupObjects()->Element(2)->Basic()->XPos(), members[1]->Basic()->XPos() + c.offset);
    // The selection passes from the originals to the copies, so a following move affects the new
    // elements.
    EXPECT_EQ(doc_->Q4_CountSelected, 2);
  }
}

TEST_F(GraphicEditingTest, DeletingByLayerKeepsProtectedMembersAndStoresNoStep) {
  auto es = AddElements("AB");
  es[1]->Basic()->SetLayer(3);
  TSClass_GraphicGroup* g = AddGroup(u"G");
  auto members = AddElements("xyz", g->GroupObjects());
  // The members are on layer 3 while G itself stays on layer 1, so the group survives although two
  // of its members are removed.
  for (auto* m : members) m->Basic()->SetLayer(3);
  members[1]->Basic()->RemoveStyle(1);  // may not be deleted inside its group
  doc_->PrepareBackFunction();
  EXPECT_TRUE(doc_->DeleteByLayer(3));
  EXPECT_EQ(Order(Objects()), u"AG");
  EXPECT_EQ(Order(*g->GroupObjects()), u"y");
  // Deleting by layer leaves the undo history alone, so a caller that wants the deletion undoable
  // has to store the step itself.
  EXPECT_EQ(doc_->GetBackStepCount(), 1);
  // No element is on layer 7, so nothing is deleted and the result is false.
  EXPECT_FALSE(doc_->DeleteByLayer(7));

  // deleting the selection stores its step
  Objects().Element(0)->Basic()->SetSelected(true);
  // With -1 in place of a layer number, the selected elements are deleted.
  EXPECT_TRUE(doc_->DeleteGraphicElements(-1, true));
  EXPECT_EQ(Order(Objects()), u"G");
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1522));
  EXPECT_EQ(doc_->Q4_CountSelected, 0);
}

TEST_F(GraphicEditingTest, PastedElementsLandOnTheActiveLayerMovableOnesOffsetBySevenPixels) {
  // The format name is static state shared by all documents in the process. It is set for this
  // part and cleared again below, where the copy without a format is tested.
  TSClass_Graphic::SetLayoutElementClipboardFormat(u"Stavix layout elements");
  auto es = AddElements("AB");
  es[1]->Basic()->AddStyle(32);  // fixed
  es[0]->Basic()->SetSelected(true);
  es[1]->Basic()->SetSelected(true);
  doc_->IntCopyToClipboard(true, false, false);

  auto target = TS_Stavix::CreateRoot<TSClass_Graphic>();
  target->GraphicLayers()->SetUseAllLayers(true);
  target->GraphicLayers()->LayerNeeded(u"Paste", true, true);
  // Read after the layer "Paste" was requested, since that call can change the active layer.
  const uint8_t active = target->ActLayer();
  target->UIScreenWorld = TWO_System(0, 0, 2000, 2000, 0, 1000, 1000, 0, false, FitType{});  // 2 units a pixel
  target->PrepareBackFunction();
  ASSERT_TRUE(target->UI_PasteFromClipboard());
  TSClass_GraphicObjects& pasted = *target->GraphicObjects();
  ASSERT_EQ(Order(pasted), u"AB");
  // Seven pixels at 2 units each are 14 page units, so A moves from 200 to 214. The fixed element
  // B keeps its exact position.
  EXPECT_EQ(pasted.Element(0)->Basic()->XPos(), es[0]->Basic()->XPos() + 14);
  EXPECT_EQ(pasted.Element(0)->Basic()->YPos(), es[0]->Basic()->YPos() + 14);
  EXPECT_EQ(pasted.Element(1)->Basic()->XPos(), es[1]->Basic()->XPos());
  EXPECT_EQ(pasted.Element(1)->Basic()->Layer(), active);
  EXPECT_EQ(target->Q4_CountSelected, 2);
  EXPECT_EQ(target->BackSteps()->TheSteps.back()->StepName, GetMessage(1527));
  TSClass_Graphic::SetLayoutElementClipboardFormat(u"");

  // without a registered format nothing of the elements travels
  platform::Clipboard::Instance().Empty();
  doc_->IntCopyToClipboard(true, false, false);
  EXPECT_FALSE(target->UI_PasteFromClipboard());
}

TEST_F(GraphicEditingTest, CopiedPictureIsAPlaceableMetafilePastedAsAThousandUnitPicture) {
  auto* rect = doc_->Insert_DrawRectangle(TElementRectangle{100, 100, 400, 300});
  rect->Basic()->SetSelected(true);
  // The flags are the reverse of those in the element test: a picture is put on the clipboard and
  // no elements.
  doc_->IntCopyToClipboard(false, true, true);
  std::vector<uint8_t> wmf;
  ASSERT_TRUE(platform::Clipboard::Instance().GetData(u"CF_METAFILEPICT", wmf));
  const char* data = reinterpret_cast<const char*>(wmf.data());
  const char* limit = data + wmf.size();
  U_WMRPLACEABLE placeable;
  U_WMRHEADER header;
  const int headerBytes = wmfheader_get(data, limit, &placeable, &header);
  // The placeable header takes 22 bytes and the metafile header 18, so the first record starts at
  // byte 40.
  ASSERT_EQ(headerBytes, 22 + 18);
  size_t at = size_t(headerBytes);
  // Walks the records by their own lengths. A length of 0 means a record that does not fit, and
  // the assertion ends the test there, since the position would no longer advance. Ending exactly
  // at the size shows that no bytes are left over.
  while (at < wmf.size()) {
    const size_t n = U_WMRRECSAFE_get(data + at, limit);
    ASSERT_GT(n, 0u) << "record at " << at;
    at += n;
  }
  EXPECT_EQ(at, wmf.size());

  Bytes handed;
  // The factory is global and decides which element a pasted picture becomes. This one keeps the
  // bytes it receives and adds a plain test element to the collection it is given.
  SetPastedPictureFactory([&](TS_Stavix& objects, const Bytes& picture) {
    handed = picture;
    return static_cast<TSClass_GraphicElementar*>(objects.AddClassToCollection(TestLayoutElement::StaticClassInfo()));
  });
  auto target = TS_Stavix::CreateRoot<TSClass_Graphic>();
  target->PrepareBackFunction();
  ASSERT_TRUE(target->UI_PasteFromClipboard());
  // The lambda refers to the local variable handed, so it must not stay installed after the test
  // has returned.
  SetPastedPictureFactory(nullptr);
  EXPECT_EQ(handed, Bytes(wmf.begin(), wmf.end()));
  ASSERT_EQ(target->GraphicObjects()->Count(), 1);
  TSClass_GraphicElementar* picture = target->GraphicObjects()->Element(0);
  // The size does not depend on the picture: the copied rectangle was 400 x 300, the pasted
  // element is 1000 x 1000 at the origin.
  EXPECT_EQ(picture->ElementRectangle(), (TElementRectangle{0, 0, 1000, 1000}));
  EXPECT_EQ(target->Q4_SelectedElement, picture);
  EXPECT_EQ(target->GetBackStepCount(), 2);

  // a damaged picture inserts nothing but still stores the step
  platform::Clipboard::Instance().SetData(u"CF_METAFILEPICT", {1, 2, 3});
  EXPECT_FALSE(target->UI_PasteFromClipboard());
  EXPECT_EQ(target->GraphicObjects()->Count(), 1);
  // The step count still grows from 2 to 3, so a new step does not prove that something was
  // inserted.
  EXPECT_EQ(target->GetBackStepCount(), 3);
}

TEST_F(GraphicEditingTest, ActivePageFallsBackToTheFirstPage) {
  auto* e = AddTestElement(Objects(), SLOT_ERectangle, u"A", 1);
  e->Pages = 3;
  // Takes the number of pages over from the elements, here 3. It has to run after Pages was
  // changed.
  doc_->SetGRLPagesC();
  // Values outside 1..3 are not clamped to the nearest page: 4 gives page 1 and not 3. The link
  // map takes the same page number.
  for (auto [value, expected] : std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {0, 1}, {3, 3}, {4, 1}, {-5, 1}}) {
    doc_->SetActiveGraphPage(value);
    EXPECT_EQ(doc_->GetActiveGraphPage(), expected) << value;
    EXPECT_EQ(doc_->LinkMapItems().PageNumber, expected);
  }
}

TEST_F(GraphicEditingTest, LayoutSavedAfterEditsReloadsEqual) {
  // The process number in the name keeps test runs that go on at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("stavix-editing-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto es = AddElements("ABCD");
  es[0]->Basic()->SetSelected(true);
  es[2]->Basic()->SetSelected(true);
  doc_->Q4_SelectionChangedSelectUnknown();
  TRect inv;
  // A and C become a group, which leaves B, D and the group. The clone adds a second group, and
  // moving B to the front then changes the order again, so the saved file covers nested lists as
  // well as a reordered one.
  doc_->CreateGroup(inv);
  doc_->Clone(TWO_System::CreatePage(2100, 2970), inv);
  doc_->Q4_ResetAllSelection();
  es[1]->Basic()->SetSelected(true);
  doc_->ArangeForward(inv);
  doc_->Q4_ResetAllSelection();  // a loaded document starts without selection
  const String file = FromUtf8((dir / "edited.SGF").string());
  doc_->SaveToFile(file);
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  back->LoadFromFileExt(file);
  ASSERT_EQ(Order(*back->GraphicObjects()), Order(Objects()));
  for (int i = 0; i < Objects().Count(); ++i) {
    EXPECT_EQ(back->GraphicObjects()->Element(i)->ElementRectangle(), Objects().Element(i)->ElementRectangle());
    const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(Objects().Element(i));
    const TSClass_GraphicObjects* backMembers = TSClass_GraphicObjects::GroupMembers(back->GraphicObjects()->Element(i));
    // GroupMembers is null for an element that cannot hold members. Both sides have to agree on
    // that before the member lists are compared.
    ASSERT_EQ(members != nullptr, backMembers != nullptr);
    if (members) EXPECT_EQ(Order(*backMembers), Order(*members));
  }
  const String again = FromUtf8((dir / "again.SGF").string());
  back->SaveToFile(again);
  // Saving the reloaded document gives the same bytes, which also covers fields not compared one
  // by one above.
  EXPECT_EQ(ReadWholeFile(ToUtf8(again)), ReadWholeFile(ToUtf8(file)));
  fs::remove_all(dir);
}

TEST_F(GraphicEditingTest, MergedGroupsGatherTheMembersInTheLeftMostGroup) {
  TSClass_GraphicGroup* g = AddGroup(u"G");
  TSClass_GraphicGroup* h = AddGroup(u"H");
  // H lies to the right of G and above it, so the merged rectangle has to grow in both directions.
  // G at x 100 is the left-most and becomes the target.
  h->SetElementPosition(1000, 200, 500, 300);
  h->SetExtention();
  AddElements("x", g->GroupObjects());
  AddElements("yz", h->GroupObjects());
  g->Basic()->SetSelected(true);
  h->Basic()->SetSelected(true);
  doc_->Q4_SelectionChangedSelectUnknown();
  ASSERT_TRUE(doc_->CanJoinGroups());
  doc_->PrepareBackFunction();
  TRect inv;
  doc_->JoinGroups(inv);
  ASSERT_EQ(Order(Objects()), u"G");
  // The members of H are appended behind those already in G, and H leaves the list.
  EXPECT_EQ(Order(*g->GroupObjects()), u"xyz");
  // Position and size, not edges: from 100 to H's right edge at 1500 is 1400, and from H's top at
  // 200 to G's bottom at 1500 is 1300.
  EXPECT_EQ(g->ElementRectangle(), (TElementRectangle{100, 200, 1400, 1300}));
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1574));
  EXPECT_EQ(doc_->Q4_SelectedElement, g);
}

TEST_F(GraphicEditingTest, LockedGroupMembersAreUnlockedThroughTheirGroup) {
  TSClass_GraphicGroup* g = AddGroup(u"G");
  auto members = AddElements("xy", g->GroupObjects());
  members[0]->Basic()->SetSelected(true);
  doc_->PrepareBackFunction();
  // Locks the selected member and deselects it as well, since a locked member no longer takes part
  // on its own. Its neighbour y is not touched.
  doc_->EnableDisableGroupElements(false);
  EXPECT_TRUE(members[0]->Basic()->Style() & 64);
  EXPECT_FALSE(members[0]->Basic()->Selected());
  EXPECT_FALSE(members[1]->Basic()->Style() & 64);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1531));
  // The locked member is no longer selected, so the way back goes through the group: with G
  // selected, the call unlocks its members.
  g->Basic()->SetSelected(true);
  doc_->EnableDisableGroupElements(true);
  EXPECT_FALSE(members[0]->Basic()->Style() & 64);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(1532));
}

TEST_F(GraphicEditingTest, ConvertedFrameTakesTheMembersAndThePlaceOfTheSource) {
  AddElements("A");
  auto* single = AddTestElement<TSClass_SObjectFrame>(Objects(), SLOT_SObjectFrame, u"S", 1);
  single->SetElementPosition(100, 300, 600, 900);
  single->SetExtention();
  AddElements("xy", single->GroupObjects());
  AddElements("B");
  // Read before the conversion, because the source frame is replaced and must not be used
  // afterwards.
  const int32_t sortId = single->SortID;
  doc_->PrepareBackFunction();
  TRect inv;
  doc_->ChangeFrame(single, inv);
  EXPECT_EQ(inv, (TRect{100, 300, 700, 1200}));
  ASSERT_EQ(Objects().Count(), 3);
  // The new frame is at the end of the list, after A and B, but keeps the SortID of the frame it
  // replaces. List index and SortID therefore differ until the next renumbering.
  auto* multi = dynamic_cast<TSClass_MObjectFrame*>(Objects().Element(2));
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->Basic()->Ident(), SLOT_MObjectFrame);
  EXPECT_EQ(multi->Basic()->ElementName(), u"S");
  EXPECT_EQ(multi->ElementRectangle(), (TElementRectangle{100, 300, 600, 900}));
  EXPECT_EQ(Order(*multi->GroupObjects()), u"xy");
  EXPECT_EQ(multi->SortID, sortId);
  EXPECT_EQ(doc_->Q4_SelectedElement, multi);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, GetMessage(4003));
  // any other element is left as it is
  doc_->ChangeFrame(Objects().Element(0), inv);
  EXPECT_EQ(Objects().Count(), 3);
}

TEST_F(GraphicEditingTest, TypedInLineCornersStayInsideTheLineGroup) {
  TSClass_GraphicGroup* g = AddGroup(u"G");  // 100..900 x 1000..1500
  auto* line = AddTestElement<TSClass_DrawLine>(*g->GroupObjects(), SLOT_Line, u"L", 1);
  line->SetElementPosition(200, 1100, 300, 100);
  line->SetExtention();
  // A reference to the coordinates kept by the page object, so CorrectPosChanging changes them in
  // place and the checks read the corrected values.
  TSL_ObjPKoord& pos = doc_->GraphicPage()->ObjPosPoint();
  pos.NewPointX1 = 50;
  pos.NewPointY1 = 1700;
  pos.NewPointX2 = 950;
  pos.NewPointY2 = 1200;
  doc_->CorrectPosChanging(line);
  // Each coordinate is limited separately to the group, 100..900 x 1000..1500: 50 becomes 100,
  // 1700 becomes 1500 and 950 becomes 900. The 1200 is already inside and stays.
  EXPECT_EQ(pos.NewPointX1, 100);
  EXPECT_EQ(pos.NewPointY1, 1500);
  EXPECT_EQ(pos.NewPointX2, 900);
  EXPECT_EQ(pos.NewPointY2, 1200);

  TSL_ObjPKoord wanted;
  wanted.ObjPointX1 = 50;
  wanted.ObjPointY1 = 1100;
  wanted.ObjPointX2 = 400;
  wanted.ObjPointY2 = 1600;
  TRect inv;
  EXPECT_TRUE(doc_->ChangeObjKoord(TWO_System::CreatePage(2100, 2970), line, wanted, inv));
  // The corners (50, 1100) and (400, 1600) are limited to (100, 1100) and (400, 1500), which gives
  // a size of 300 x 400. The line keeps the typed right edge and is shortened, not shifted.
  EXPECT_EQ(line->ElementRectangle(), (TElementRectangle{100, 1100, 300, 400}));
  EXPECT_TRUE(doc_->IsBadGraph);
}

TEST_F(GraphicEditingTest, NewPageSizeIsTakenAndRemembered) {
  AddElements("A");
  EXPECT_TRUE(doc_->CanSetNewPage());
  doc_->SetNewPage(2970, 2100);
  EXPECT_EQ(doc_->GetPageSizeX(), 2970);
  EXPECT_EQ(doc_->GetPageSizeY(), 2100);
  const TSClass_PageParams* params = doc_->GetGraphicPageClass()->PageParams();
  // Despite their names, the Old fields hold the size just set and not the one before it.
  EXPECT_EQ(params->OldPageSizeX, 2970);
  EXPECT_EQ(params->OldPageSizeY, 2100);
  EXPECT_TRUE(doc_->IsBadGraph);
}

// ----------------------------------------------------------------------------- pointer

class GraphicPointerTest : public GraphicEditingTest {
 protected:
  // The base class replaces the document first and the new recorder is attached afterwards. The
  // document gets a plain pointer, while screen_ owns the recorder.
  void SetUp() override {
    GraphicEditingTest::SetUp();
    screen_ = std::make_unique<gfx::RecordingDC>(TRect{0, 0, 2100, 2970});
    doc_->UIScreenDC = screen_.get();
    doc_->UIScreenWorld = TWO_System::CreatePage(2100, 2970);  // one pixel a page unit
  }

  // The recorded outline commands: raster operations and figures.
  std::vector<std::string> Trace() {
    std::vector<std::string> out;
    for (const gfx::TRecord& r : screen_->Recording().Records) {
      if (r.Kind == gfx::RecordKind::Rop2) out.push_back("rop " + std::to_string(r.I[0]));
      if (r.Kind == gfx::RecordKind::Rectangle)
        out.push_back("rect " + std::to_string(r.I[0]) + "," + std::to_string(r.I[1]) + "," + std::to_string(r.I[2]) +
                      "," + std::to_string(r.I[3]));
    }
    // Has to follow the loop, which still reads the records being taken away here.
    screen_->TakeRecording();
    return out;
  }

  std::unique_ptr<gfx::RecordingDC> screen_;
};

TEST_F(GraphicPointerTest, MovingTheSelectionDrawsAndErasesInvertedOutlines) {
  auto es = AddElements("A");  // 200..280 x 200..250
  doc_->PrepareBackFunction();
  doc_->UI_LButtonDown(SLOT_Null, TPoint{220, 220}, false, false, false);
  EXPECT_EQ(doc_->Q4_SelectedElement, es[0]);
  // Throws away what the button press itself drew, so that the trace below starts with the first
  // move.
  Trace();
  // The pointer has moved by (30, 10) since the press, so the outline of A goes from (200, 200) to
  // (230, 210). The second move is also measured from the press, (40, 20) in all, giving (240,
  // 220). Right and bottom are recorded one unit beyond the 80 x 50 element.
  doc_->UI_LButtonMouseMove(SLOT_Null, TPoint{250, 230}, false, false, false);
  doc_->UI_LButtonMouseMove(SLOT_Null, TPoint{260, 240}, false, false, false);
  TRect inv;
  doc_->UI_LButtonUp(SLOT_Null, TPoint{260, 240}, false, false, false, inv);
  // Drawing the same outline a second time under rop 10 removes it, so each outline has to appear
  // exactly twice by the end. rop 13 follows each time, so later drawing is not inverted.
  const std::vector<std::string> expected = {
      "rop 10", "rect 230,210,311,261", "rop 13",                            // first outline
      "rop 10", "rect 230,210,311,261", "rect 240,220,321,271", "rop 13",  // erased, drawn anew
      "rop 10", "rect 240,220,321,271", "rop 13",                            // erased on release
  };
  const std::vector<std::string> trace = Trace();
  EXPECT_EQ(trace, expected) << ::testing::PrintToString(trace);
  EXPECT_EQ(es[0]->ElementRectangle(), (TElementRectangle{240, 220, 80, 50}));
  EXPECT_EQ(doc_->GetBackStepMenuName(), u"&Undo: Move element(s)\tCtrl+Z");
  doc_->DispatchPostedEditorMessages();
  // The message is searched for among all those delivered, since the selection and the move send
  // others too.
  EXPECT_NE(std::find(editor_.Messages.begin(), editor_.Messages.end(), TGraphicEditorMessage{26, 1}),
            editor_.Messages.end());
}

TEST_F(GraphicPointerTest, InsertByDragAndClickWithoutDragRemovesTheNewElement) {
  doc_->PrepareBackFunction();
  doc_->UI_LButtonDown(SLOT_Rectangle, TPoint{500, 500}, false, false, false);
  // The element already exists after the press. The release decides whether it stays: without any
  // movement it is removed again and no step is stored.
  ASSERT_EQ(Objects().Count(), 1);
  TRect inv;
  doc_->UI_LButtonUp(SLOT_Rectangle, TPoint{500, 500}, false, false, false, inv);
  EXPECT_EQ(Objects().Count(), 0);
  EXPECT_EQ(doc_->GetBackStepCount(), 1);

  doc_->UI_LButtonDown(SLOT_Rectangle, TPoint{500, 500}, false, false, false);
  doc_->UI_LButtonMouseMove(SLOT_Rectangle, TPoint{700, 650}, false, false, false);
  doc_->UI_LButtonUp(SLOT_Rectangle, TPoint{700, 650}, false, false, false, inv);
  ASSERT_EQ(Objects().Count(), 1);
  TSClass_GraphicElementar* e = Objects().Element(0);
  EXPECT_EQ(e->Basic()->Ident(), SLOT_Rectangle);
  EXPECT_EQ(e->Basic()->XPos(), 500);
  EXPECT_EQ(e->Basic()->YPos(), 500);
  // The size follows the drag of 200 x 150. The tolerance of 2 leaves room for the conversion
  // between pixels and page units.
  EXPECT_NEAR(e->Basic()->XWide(), 200, 2);
  EXPECT_NEAR(e->Basic()->YWide(), 150, 2);
  EXPECT_EQ(doc_->GetBackStepCount(), 2);
  EXPECT_EQ(doc_->BackSteps()->TheSteps.back()->StepName, e->GetObjName() + u" " + GetMessage(1518));
  doc_->DispatchPostedEditorMessages();
  // Two in total, although just one element stayed: the insertion that was given up is announced
  // as well.
  EXPECT_EQ(std::count(editor_.Messages.begin(), editor_.Messages.end(), TGraphicEditorMessage{2, 0}), 2);
}

TEST_F(GraphicPointerTest, InsertByDragBuildsTheElementOfTheKind) {
  struct Case {
    uint16_t kind;
    const char* cls;
  };
  for (const Case& c : {Case{SLOT_Rectangle, "TSClass_DrawRectangle"}, Case{SLOT_Ellipse, "TSClass_DrawEllipse"},
                        Case{SLOT_Circle, "TSClass_DrawCircle"}}) {
    SCOPED_TRACE(c.cls);
    // Virtual, so this also creates a new recorder and world for the new document.
    SetUp();
    doc_->PrepareBackFunction();
    TRect inv;
    doc_->UI_LButtonDown(c.kind, TPoint{500, 500}, false, false, false);
    doc_->UI_LButtonMouseMove(c.kind, TPoint{700, 650}, false, false, false);
    doc_->UI_LButtonUp(c.kind, TPoint{700, 650}, false, false, false, inv);
    ASSERT_EQ(Objects().Count(), 1);
    TSClass_GraphicElementar* e = Objects().Element(0);
    EXPECT_EQ(ToUtf8(e->ClassName()), c.cls);
    EXPECT_EQ(e->Basic()->Ident(), c.kind);
    EXPECT_GT(e->Basic()->XWide(), 0);
    EXPECT_EQ(doc_->GetBackStepCount(), 2);
  }
}

TEST_F(GraphicPointerTest, PolylineDrawnPointByPointEndsWithADoubleClick) {
  struct Case {
    int clicks;
    bool kept;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE(c.clicks);
    SetUp();
    doc_->PrepareBackFunction();
    TRect inv;
    // The points are (100, 100), (200, 150) and (300, 200). Releasing the button does not end the
    // line, which stays started until the double click.
    for (int i = 0; i < c.clicks; ++i) {
      doc_->UI_LButtonDown(SLOT_PolyLine, TPoint{100 + 100 * i, 100 + 50 * i}, false, false, false);
      doc_->UI_LButtonUp(SLOT_PolyLine, TPoint{100 + 100 * i, 100 + 50 * i}, false, false, false, inv);
      EXPECT_TRUE(doc_->Q4_PolyStarted);
    }
    // A line of a single point is dropped, gives false and stores no step. With two or more it is
    // kept. The double click adds no point of its own, so the number of points equals the number
    // of clicks.
    EXPECT_EQ(doc_->UI_LButtonDblClk(TPoint{100, 100}, SLOT_PolyLine, inv), c.kept);
    EXPECT_FALSE(doc_->Q4_PolyStarted);
    ASSERT_EQ(Objects().Count(), c.kept ? 1 : 0);
    EXPECT_EQ(doc_->GetBackStepCount(), c.kept ? 2 : 1);
    if (c.kept) EXPECT_EQ(dynamic_cast<TSClass_DrawPolyLine*>(Objects().Element(0))->PointCount(), c.clicks);
  }
}

TEST_F(GraphicPointerTest, VertexInsertionStopsAtTheLimit) {
  for (int count : {3, 8192}) {
    SetUp();
    auto* poly = AddTestElement<TSClass_DrawPolyLine>(Objects(), SLOT_PolyLine, u"P", 1);
    // Lays the points out in rows of 2000, 10 units apart, so that 8192 of them stay inside the
    // page width of 2100. In both cases the second point is at (1, 100), where the click goes.
    for (int i = 0; i < count; ++i) poly->PolyPoints()->AddSimplePoint(i % 2000, i / 2000 * 10 + 100);
    poly->SetExtention();
    doc_->SetSelectionToThis(poly);
    doc_->UI_LButtonDown(SLOT_PolyEdit, TPoint{1, 100}, false, true, false);
    // With 3 points the click adds a fourth. At 8192 the line is full and the click leaves it
    // unchanged.
    EXPECT_EQ(poly->PointCount(), count == 8192 ? 8192 : count + 1);
  }
}

TEST_F(GraphicPointerTest, RubberBandSelectsOnlyWhatLiesCompletelyInside) {
  auto es = AddElements("ABC");  // x 200..280, 300..380, 400..480; y 200..250
  TSClass_GraphicGroup* g = AddGroup(u"G");  // 100..900 x 1000..1500
  auto members = AddElements("x", g->GroupObjects());
  members[0]->SetElementPosition(200, 1100, 50, 50);
  members[0]->SetExtention();
  TRect inv;
  // The press lands on an empty spot left of and above A, so it starts a band instead of moving an
  // element.
  doc_->UI_LButtonDown(SLOT_Null, TPoint{190, 190}, false, false, false);
  // The band covers 190..350 x 190..1200. A ends at 280 and is inside, B reaches 380 and is not.
  // Member x at 200..250 x 1100..1150 is inside, although its group reaches 900.
  doc_->UI_LButtonMouseMove(SLOT_Null, TPoint{350, 1200}, false, false, false);
  doc_->UI_LButtonUp(SLOT_Null, TPoint{350, 1200}, false, false, false, inv);
  EXPECT_TRUE(es[0]->Basic()->Selected());
  EXPECT_FALSE(es[1]->Basic()->Selected());  // partly outside
  EXPECT_FALSE(es[2]->Basic()->Selected());
  EXPECT_FALSE(g->Basic()->Selected());
  EXPECT_TRUE(members[0]->Basic()->Selected());  // inside a group that is not
  EXPECT_EQ(doc_->Q4_CountSelected, 2);

  // Shift toggles a hit; a member whose group is selected is left alone
  doc_->UI_LButtonDown(SLOT_Null, TPoint{220, 220}, true, false, false);
  EXPECT_FALSE(es[0]->Basic()->Selected());
  EXPECT_EQ(doc_->Q4_CountSelected, 1);
}

TEST_F(GraphicPointerTest, AlignmentGuidesNeedExactlyEqualEdgesOfUnselectedElements) {
  auto es = AddElements("ABC");
  // A's edges are 100 and 300 across and 100 at the top. B shares the left edge, but its right
  // edge is 250 and its top 500, so just the left guide appears.
  es[0]->SetElementPosition(100, 100, 200, 100);
  es[1]->SetElementPosition(100, 500, 150, 100);   // same left
  es[2]->SetElementPosition(301, 700, 100, 100);  // right 401, not 300
  for (auto* e : es) e->SetExtention();
  doc_->SetSelectionToThis(es[0]);
  EXPECT_TRUE(doc_->UI_CheckShowPositionAligns());
  EXPECT_TRUE(doc_->PositionAlignEdges.EdgeLeft);
  EXPECT_EQ(doc_->PositionAlignEdges.Edges.Left, 100);
  EXPECT_FALSE(doc_->PositionAlignEdges.EdgeRight);
  EXPECT_FALSE(doc_->PositionAlignEdges.EdgeTop);
  // That leaves C as the only possible partner, and none of its edges equals one of A's.
  es[1]->Basic()->SetSelected(true);  // a selected element gives no guide
  doc_->Q4_SelectionChangedSelectUnknown();
  EXPECT_FALSE(doc_->UI_CheckShowPositionAligns());
}

TEST_F(GraphicPointerTest, AColumnClickedIntoAFrameKeepsTheFrameHeight) {
  // Registration lasts for the whole process, so it is skipped when the class is already known.
  if (!FindImplementedClass(u"TSClass_DrawDepthScale")) {
    RegisterStavixClass(TSClass_DrawDepthScale::StaticClassInfo(), 62773);
    AddImplementedClass(TSClass_DrawDepthScale::StaticClassInfo());
  }
  auto* frame = AddTestElement<TSClass_SObjectFrame>(Objects(), SLOT_SObjectFrame, u"S", 1);
  frame->SetElementPosition(100, 100, 800, 1500);
  frame->SetExtention();
  doc_->SetSelectionToThis(frame);
  doc_->PrepareBackFunction();
  // outside the selected frame nothing is inserted
  doc_->UI_LButtonDown(SLOT_MSkala, TPoint{1000, 500}, false, false, false);
  EXPECT_EQ(frame->GroupObjects()->Count(), 0);
  EXPECT_FALSE(doc_->Q4_MouseLButtonOK);

  doc_->UI_LButtonDown(SLOT_MSkala, TPoint{300, 500}, false, false, false);
  TRect inv;
  // The release is at the same point as the press. Unlike a rectangle, a column is kept without a
  // drag, because its size does not come from the pointer.
  doc_->UI_LButtonUp(SLOT_MSkala, TPoint{300, 500}, false, false, false, inv);
  ASSERT_EQ(frame->GroupObjects()->Count(), 1);
  TSClass_GraphicElementar* column = frame->GroupObjects()->Element(0);
  // The height is the frame's 1500, although the click was at y 500. The column can be neither
  // moved nor scaled vertically, so it keeps filling the frame.
  EXPECT_EQ(column->Basic()->YWide(), 1500);
  EXPECT_EQ(column->Basic()->XWide(), 100);
  EXPECT_EQ(column->Basic()->MinXWide(), 50);
  EXPECT_FALSE(column->CanMoveV());
  EXPECT_FALSE(column->CanScaleV());
  EXPECT_FALSE(column->CanScaleH());
  // One step for the inserted column. The click outside the frame stored none.
  EXPECT_EQ(doc_->GetBackStepCount(), 2);

  // without a selected group a column is not inserted
  doc_->Q4_ResetAllSelection();
  // The same point as before and still inside the frame, so the missing selection alone makes the
  // difference. The column does not end up in the top-level list either.
  doc_->UI_LButtonDown(SLOT_MSkala, TPoint{300, 500}, false, false, false);
  EXPECT_EQ(frame->GroupObjects()->Count(), 1);
  EXPECT_EQ(Objects().Count(), 1);
}

}  // namespace
}  // namespace stavix
