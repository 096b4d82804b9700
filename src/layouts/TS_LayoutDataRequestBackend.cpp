#include "layouts/TS_LayoutDataRequestBackend.h"

#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"

namespace stavix {

TLayoutDataRequestBackend::TLayoutDataRequestBackend(std::shared_ptr<IDataRequestBackend> next)
    : next_(std::move(next)) {}

TDataResult TLayoutDataRequestBackend::PortalPage(const String& commandText) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(commandText, true, false, nullptr);
  return TDataResult::FromText(portal.PORTAL_GetPortalPage());
}

TDataResult TLayoutDataRequestBackend::PortalImage(const String& commandText) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(commandText, true, false, nullptr);
  auto result = portal.PORTAL_ProduceImage(commandText);
  if (const int32_t* count = std::get_if<int32_t>(&result)) return TDataResult::FromText(IntToStr(*count));
  return TDataResult::FromBytes(std::move(std::get<Bytes>(result)));
}

TDataResult TLayoutDataRequestBackend::PortalData(const String& commandText) {
  return TDataResult::FromBytes(TGraphicPortal::PORTAL_ProduceData(commandText));
}

TDataResult TLayoutDataRequestBackend::PortalReport(const String& layoutListFile, bool referenceList,
                                                    const String& commandText) {
  TPortalReportResult result;
  if (referenceList) {
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
    list->LoadFromFile(layoutListFile);
    result = list->PORTAL_ProduceReport(commandText);
  } else {
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    list->LoadFromFile(layoutListFile);
    result = list->PORTAL_ProduceReport(commandText);
  }
  if (String* file = std::get_if<String>(&result)) return TDataResult::FromText(std::move(*file));
  return TDataResult::FromBytes(std::move(std::get<Bytes>(result)));
}

void RegisterLayoutDataRequestBackend() {
  SetDefaultDataRequestBackend(std::make_shared<TLayoutDataRequestBackend>(DefaultDataRequestBackend()));
}

}  // namespace stavix
