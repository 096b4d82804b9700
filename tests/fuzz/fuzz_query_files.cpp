// Feeds arbitrary bytes to the readers of query files, chosen by the first
// byte: an object query and a layer query (each read as a stream file and
// written again).
#include "FuzzClasses.h"
#include "core/StavixStream.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SVQ_LayerQuery.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  try {
    StavixPtr<TS_Stavix> query = (in.Selector & 1) ? TS_Stavix::CreateRoot(TSClass_SVQ_LayerQuery::StaticClassInfo())
                                                   : TS_Stavix::CreateRoot(TSClass_SQQuery::StaticClassInfo());
    TStavixStream s(in.RestBytes());
    query->LoadStavixClassFromStream(s);
    TStavixStream out;
    query->SaveStavixClassToStream(out);
  } catch (const std::exception&) {
  }
  return 0;
}
