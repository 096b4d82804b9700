// Feeds arbitrary XML to the readers of the class XML form, the class
// chosen by the first byte: the web-site configuration, a dictionary, the
// unit catalogue, a layout, an object query, any class named by a class id
// from the input (read as a report plug-in's answer when the selector says
// so), and the generic tree of any XML document. External
// entities and network access stay off; a loaded object must write again.
#include "FuzzClasses.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/TS_Dictionary.h"
#include "layouts/TS_Graphic.h"
#include "model/TS_SUnitSystem.h"
#include "queries/TS_SQQuery.h"
#include "reports/TS_SReport.h"
#include "service/TS_StavixConfigWebSite.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  try {
    const int mode = in.Selector % 7;
    if (mode == 6) {
      auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
      TStavixStream s(in.RestBytes());
      tree->LoadXMLStream(s);
      return 0;
    }
    StavixPtr<TS_Stavix> object;
    Bytes bytes = in.RestBytes();
    switch (mode) {
      case 0: object = TS_Stavix::CreateRoot(TSClass_StavixConfigWebSites::StaticClassInfo()); break;
      case 1: object = TS_Stavix::CreateRoot(TSClass_Dictionary::StaticClassInfo()); break;
      case 2: object = TS_Stavix::CreateRoot(TSClass_SUnitSystem::StaticClassInfo()); break;
      case 3: object = TS_Stavix::CreateRoot(TSClass_Graphic::StaticClassInfo()); break;
      case 4: object = TS_Stavix::CreateRoot(TSClass_SQQuery::StaticClassInfo()); break;
      case 5: {  // a class id in the first two bytes
        if (bytes.size() < 2) return 0;
        const uint16_t id = uint16_t(bytes[0] | (bytes[1] << 8));
        bytes.erase(bytes.begin(), bytes.begin() + 2);
        object = TS_Stavix::CreateStavixClassByID(id);
        break;
      }
    }
    if (mode == 5 && (in.Selector / 7) % 2 == 1) {
      // A report plug-in's answer: its cells keep the designs they hold.
      TSReportPluginReadingScope reading;
      object->LoadFromClassXMLVariant(bytes);
    } else {
      object->LoadFromClassXMLVariant(bytes);
    }
    (void)object->SaveToClassXMLString();
  } catch (const std::exception&) {
  }
  return 0;
}
