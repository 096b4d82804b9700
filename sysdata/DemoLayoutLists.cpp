/*
 * Collects copies of two finished layouts in one list, groups them in a report and saves the list
 * both whole and as a reference list.
 */
#include "DemoLayoutLists.h"

#include <filesystem>

#include "core/StavixIOUtils.h"
#include "core/TS_IDList.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_LayoutList.h"

namespace stavix {

void WriteDemoLayoutLists(const String& webFolder) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  auto* report = list->Reports()->AddClassToCollection(TSClass_LayoutReport::StaticClassInfo())->As<TSClass_LayoutReport>();
  report->SetName(u"Logs");
  for (const char16_t* name : {u"Log", u"Profile"}) {
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    // The name is appended directly, so webFolder must end with a path delimiter.
    layout->LoadFromFileExt(webFolder + name + u".slo");
    layout->SetDescription(name);
    // The list takes over the layout, and the report refers to it by id.
    report->AddID(uint32_t(list->AddLayout(std::move(layout))));
  }
  list->SaveToFileExt(webFolder + u"Demo.sll");
  // The conversion refuses a folder that exists: a new run writes it anew.
  std::filesystem::remove_all(ToUtf8(webFolder + u"DemoRefs"));
  list->SaveTOSLR(webFolder + u"DemoRefs.slc");
}

}  // namespace stavix
