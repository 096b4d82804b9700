// Feeds arbitrary request lines of quick-view settings ("QLConfig" values,
// one a line) to the controls of a small layout: a frame with a log-kind
// member (vertical scale), a time interval, the last period and the
// coordinates offered; the values then reach the frame.
#include <stdexcept>

#include "FuzzInput.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_SObjectFrame.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::LoadMessagesOnce();
  RegisterAllClassTables();
  AddLayoutClasses();
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  doc->SetIsLayout(true);
  auto* frame = static_cast<TSClass_SObjectFrame*>(
      doc->GraphicObjects()->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
  frame->Basic()->SetIdent(SLOT_SObjectFrame);
  auto* column = static_cast<TSClass_DrawRectangle*>(
      frame->GroupObjects()->AddClassToCollection(TSClass_DrawRectangle::StaticClassInfo()));
  column->Basic()->SetIdent(SLOT_EDinCol);
  frame->GroupScaleParams()->SetUserBreak(in.Selector & 1);
  frame->GroupScaleParams()->SetUserBreakBy(10);
  TSClass_GraphicQVClasses* classes = doc->QVConfig()->GraphicQVClasses();
  for (uint16_t id : {447, 476, 448, 1080}) classes->AddQVClassID(id);
  doc->QView_RefreshClasses();
  const int kept = classes->QVConfigs()->Count();
  std::vector<String> lines;
  const String text = in.RestText();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  try {
    classes->SetPortalParams(lines);
    doc->QView_AllParamsToGraphic();
    STAVIX_FUZZ_CHECK(frame->GroupScaleParams()->UserBreakBy() > 0);
  } catch (const std::exception&) {
  }
  // request values never add or remove controls
  STAVIX_FUZZ_CHECK(classes->QVConfigs()->Count() == kept);
  return 0;
}
