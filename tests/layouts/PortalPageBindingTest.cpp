// A portal page of a layout whose single-object frame holds a variable text:
// the request's object is bound and its data reaches the page's text block.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "core/Ext_Str.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PaperSizes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix::frametest {
namespace {

class PortalPageBinding : public FrameRegistryFixture {
 protected:
  // A portal layout: a single-object frame with a variable text shown as an
  // HTML block and linking to the layout "Start".
  String WriteLayout() {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    doc->GetGraphicPageClass()->PageParams()->SetDefaultPageSizes(1, false);
    doc->GraphicLayers()->LayerNeeded(u"Frame", true, false);
    doc->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
    auto* frame = AddTestElement<TSClass_SObjectFrame>(*doc->GraphicObjects(), SLOT_SObjectFrame, u"Borehole", 1);
    frame->Basic()->SetElementRectangle(TElementRectangle{100, 100, 1900, 400});
    auto* text = AddTestElement<TSClass_DrawVarText>(*frame->GroupObjects(), SLOT_ESCText, u"Title", 1);
    text->Basic()->SetElementRectangle(TElementRectangle{150, 150, 1800, 150});
    text->SetText(u"Probe: $LONGNAME$");
    text->TextRenderOptions()->SetTextRenderType(ptro_html);
    text->AddPortalPageLink(u"Start");
    const String file = FromUtf8(folder_ + "/Probe.slo");
    doc->SaveToFile(file);
    return file;
  }
};

TEST_F(PortalPageBinding, TheRequestedLocationFillsTheTextBlock) {
  SaveLocation(1, u"102.50", u"Borehole one");
  const String file = WriteLayout();
  struct Case {
    const char* name;
    const char16_t* objects;
    const char* expected;
  } cases[] = {
      {"bound", u"[Objects]\nObjectID1=DEMO010001???000\n", "Probe: Borehole one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    portal.PORTAL_PrepareLayout(u"[Params]\nLAYOUT=" + file + u"\n[Database]\nName=Demo\n" + c.objects, true, false,
                                nullptr);
    const std::string page = ToUtf8(portal.PORTAL_GetPortalPage());
    EXPECT_NE(page.find(c.expected), std::string::npos) << page;
    EXPECT_NE(page.find("<AREA SHAPE=RECT"), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace stavix::frametest
