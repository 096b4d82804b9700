#include "DemoPublications.h"

#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_String.h"
#include "database/SDO_CORE.h"
#include "exchange/PUB_ExportAGS.h"
#include "exchange/PUB_Publications.h"
#include "exchange/TS_Exchange.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_LayoutList.h"
#include "queries/TS_SQLExecute.h"

namespace stavix {

namespace {

// The class id of the object-manager's object-query node.
constexpr uint32_t kObjectQueryNodeClassId = 1112;

void WriteDemoPublication(const String& fileName) {
  auto publication = TS_Stavix::CreateRoot<TSClass_Publication>();
  publication->SOMNameLocalizeStrings()->SetString(TResourceLanguage::sstr_english, kDemoPublicationName);
  publication->SOMNameLocalizeStrings()->SetString(TResourceLanguage::sstr_german, kDemoPublicationName);
  publication->MethodHintLocalizeStrings()->SetString(TResourceLanguage::sstr_english,
                                                      u"Copies the project's objects into PUBLISHED_<project>.");
  publication->Config()->SOMClassIDs()->AddID(kObjectQueryNodeClassId);
  auto* step = publication->Elements()->AddElement<TSClass_PublicationElementSQLExecute>();
  step->SetName(u"Publish $PRJID$");
  step->SQLExecute()->GetSQLCommands()->AddCommand(TSDO_ProviderType::ProviderType_Unknown, kDemoPublicationSQL);
  publication->SaveStavixClassToFile(ToUtf8(fileName));
}

void WriteDemoAGSExportDefinition(const String& fileName) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  auto* report =
      list->Reports()->AddClassToCollection(TSClass_LayoutReport::StaticClassInfo())->As<TSClass_LayoutReport>();
  report->SetName(u"AGSExport");
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetDescription(u"Geology");
  layout->QVConfig()->SetComments(u"AGSEXPORT=GEOL");
  report->AddID(uint32_t(list->AddLayout(std::move(layout))));
  list->SaveToFileExt(fileName);
}

}  // namespace

void WriteDemoPublications(const String& configFolder) {
  AddExchangeClasses();
  ForceFileDirectory(configFolder + u"Demo.SPC");
  WriteDemoPublication(configFolder + u"Demo.SPC");
  WriteDemoAGSExportDefinition(configFolder + kAGSExportDefinitionFile);
}

}  // namespace stavix
