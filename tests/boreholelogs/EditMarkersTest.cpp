// The layer-boundary and data-type markers of log editing: the depth label,
// drawing only while selected and never into exports, the data-type marker's
// vertical drags and the message after a move.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "OnePageTestDocument.h"
#include "boreholelogs/TS_DrawEditMarkers.h"
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "layouts/TS_Graphic.h"
#include "graphics/TS_GraphicLayers.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {
namespace {

// Builds markers in small in-memory documents, changes their state and compares what they draw or
// report with fixed values. Drawing goes to a recording device or an export recorder, and messages
// go to a recording editor, so the tests read results back as text. The message tables, the
// language and the class tables are set up before a test body runs, because the tests create
// objects by their class information and compare message texts.
class EditMarkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddBoreholeLogClasses();
    // SetUp runs before every test of the fixture, but the test document's class is registered
    // once per process.
    static std::once_flag once;
    std::call_once(once, [] { AddImplementedClass(OnePageTestDocument::StaticClassInfo()); });
  }
  TWO_System page_ = TWO_System::CreatePage(2100, 2970);
};

// Keeps the caption and the text of one message at the same index. Ordinary editor messages are
// dropped, so the size of Texts counts just the shown ones.
struct RecordingEditor final : IGraphicEditorNotify {
  void EditorMessage(const TGraphicEditorMessage&) override {}
  void EditorShowMessage(const String& Caption, const String& Text) override {
    Captions.push_back(Caption);
    Texts.push_back(Text);
  }
  std::vector<String> Captions, Texts;
};

// The lower edge lies at 500 + 250 = 750. From BoreholeTop 500 that is 250 units, times OutScale
// 0.02 gives 5, plus PageBeg 10 gives 15, and the label writes a hundred times that.
TEST_F(EditMarkersTest, LayerBoundaryShowsTheDepthOfItsLowerEdgeOnlyWhileSelectedOnADevice) {
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawEdit_LayerBoundary"), 876);
  EXPECT_EQ(GetStavixClassGUID(u"TSClass_DrawEdit_DataType"), 815);
  auto page = TS_Stavix::CreateRoot<OnePageTestDocument>();
  auto m = TS_Stavix::CreateRuntime<TSClass_DrawEdit_LayerBoundary>(page.get());
  m->Basic()->SetLayer(1);
  m->SetElementPosition(300, 500, 600, 250);
  m->BoreholeTop = 500;
  m->OutScale = 0.02;
  m->PageBeg = 10;
  m->GetOutLine()->SetStyle(1);
  EXPECT_EQ(m->DepthLabel(), u"1500");
  EXPECT_EQ(m->ScreenRefreshRectangle.Bottom, 800) << "room for the label below the edge";

  TSL_DrawOptions opt;
  {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    m->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
    EXPECT_EQ(dc.Recording().Dump(), "") << "unselected: nothing";
  }
  m->Basic()->SetSelected(true);
  // The marker is selected by now, so an empty recorder shows that the export itself suppresses
  // the drawing, not the missing selection.
  TGrfExpRecorder exp;
  m->DrawToDevice(nullptr, &exp, page_, opt, TSL_RenderSettings{});
  EXPECT_TRUE(exp.Items.empty());
  EXPECT_TRUE(exp.Groups.empty());
  gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
  m->DrawToDevice(&dc, nullptr, page_, opt, TSL_RenderSettings{});
  const std::string dump = dc.Recording().Dump();
  EXPECT_NE(dump.find("MoveTo 300 750\nLineTo 900 750"), std::string::npos) << dump;
  EXPECT_NE(dump.find("1500"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Rectangle 300 500"), std::string::npos) << "only the lower edge is drawn\n" << dump;
}

TEST_F(EditMarkersTest, DataTypeMarkerMovesOnlyAlongItsLogAndReportsTheNewOffset) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  RecordingEditor editor;
  doc->AttachEditor(&editor);
  auto* log = static_cast<TSClass_DrawLog*>(
      doc->GraphicObjects()->AddClassToCollection(TSClass_DrawLog::StaticClassInfo()));
  log->SetElementPosition(300, 300, 600, 2000);
  auto* m = static_cast<TSClass_DrawEdit_DataType*>(
      doc->GraphicObjects()->AddClassToCollection(TSClass_DrawEdit_DataType::StaticClassInfo()));
  m->SetElementPosition(1000, 400, 50, 50);
  EXPECT_FALSE(m->FCanShow);
  EXPECT_DOUBLE_EQ(m->FOutscale, 1.0);
  m->InitialCalculate();
  EXPECT_FALSE(m->FCanShow) << "no \"X-Position\" element";

  int32_t bx = 30, by = -20;
  m->CheckByXByY(0, false, false, 2, bx, by);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(by, 0) << "without its log the marker does not move";

  m->ParentLog = log;
  m->FOutscale = 0.01;
  m->FBoreholeTop = 300;
  // The marker stands at y 400 and the log begins at 300; a move by -200 would end at 200, so the
  // vertical part is cancelled too.
  bx = 30, by = -200;
  m->CheckByXByY(0, false, false, 2, bx, by);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(by, 0) << "above the log's top";

  m->FOffset = 50;
  m->FDataTypeDescriptor = u"W01";
  // Moving from 400 to 500 puts the marker 200 units below FBoreholeTop; times FOutscale 0.01 that
  // is 2, shown as 200. The message sets this against the old FOffset of 50.
  m->MoveBy(0, 100);
  EXPECT_EQ(m->Basic()->YPos(), 500);
  EXPECT_DOUBLE_EQ(m->FDisplayOffset, 200.0);
  ASSERT_EQ(editor.Texts.size(), 1u);
  EXPECT_EQ(editor.Captions[0], GetMessage(5855));
  EXPECT_EQ(editor.Texts[0], u"alter Offset: 50\rneuer OffSet: 200\rDatTyp: W01");
  EXPECT_TRUE(m->MOUSE_DblClickHandled(TPoint{0, 0}));
  // The editor is declared after the document and so is destroyed first; detaching it keeps the
  // document from holding a pointer to a dead object.
  doc->AttachEditor(nullptr);
}

TEST_F(EditMarkersTest, TheDocumentSelectsALayerBoundaryByIndexOrTheDeepest) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->GraphicLayers()->SetUseAllLayers(true);
  doc->PEN_SelectUGLLayer(0);  // nothing without markers
  std::vector<TSClass_DrawEdit_LayerBoundary*> markers;
  // Index 3 is the fourth marker in order of creation, whatever its depth. Index 17 has no marker,
  // so the greatest PicLayerBottom decides, and of the two at 9.0 the earlier one wins.
  for (double bottom : {5.0, 9.0, 9.0, 2.0}) {
    auto* m = static_cast<TSClass_DrawEdit_LayerBoundary*>(
        doc->GraphicObjects()->AddClassToCollection(TSClass_DrawEdit_LayerBoundary::StaticClassInfo()));
    m->Basic()->SetLayer(1);
    m->SetElementPosition(100, int32_t(bottom * 100), 200, 100);
    m->PicLayerBottom = bottom;
    markers.push_back(m);
  }
  // Reads the flags afresh at every call, so the whole list also shows that the earlier selection
  // was taken back.
  const auto selected = [&] {
    std::vector<bool> s;
    for (auto* m : markers) s.push_back(m->Basic()->Selected());
    return s;
  };
  doc->PEN_SelectUGLLayer(3);
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, true}));
  doc->PEN_SelectUGLLayer(17);
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false, false})) << "the first of the deepest";
}

}  // namespace
}  // namespace stavix
