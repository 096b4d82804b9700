// stavix-dev ROOT senddata [PASSWORD]
// Mails the demo project DEMO01 (its project node of the object-manager
// tree) through the send-data method and section [Mail] of the root's
// StavixService.ini: one attachment, the zip of a SQLite project database
// holding the project with its boreholes (AES-256 encrypted with PASSWORD).
// Prints the attachment names and the result text; exits 1 when the mail
// was not sent.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "DemoSession.h"
#include "DemoTree.h"
#include "DevCommands.h"
#include "core/TSE_ViewHandlers.h"
#include "exchange/MAIL_SendData.h"
#include "exchange/TS_Exchange.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_Databases.h"
#include "objecttree/TSOMSY_System.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"

namespace stavix {

int RunSendDataCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT senddata [PASSWORD]\n");
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("senddata", root)) return 1;
  try {
    PrepareDevTreeClasses(true);
    TDevDemoTree demoTree;
    TSOMDB_Project* project = demoTree.DemoProject();

    auto method = TS_Stavix::CreateRoot<TSClass_PublicationMethodSendData>();
    method->Database = &session.DemoProject()->NeedDatabase();
    method->SOMClass = project;
    method->InitMethod();
    if (!args.empty()) method->Password = FromUtf8(args[0]);
    method->Run();
    for (const String& a : method->AttachmentNames) std::printf("attachment: %s\n", ToUtf8(a).c_str());
    std::printf("%s\n", ToUtf8(method->Result.Text).c_str());
    return method->Result.Sent ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-dev senddata: %s\n", e.what());
    return 1;
  }
}

}  // namespace stavix
