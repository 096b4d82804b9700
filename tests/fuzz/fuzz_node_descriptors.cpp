// Feeds arbitrary text to the reader of plug-in node descriptor lines and
// asks every positional parameter of the descriptor; a text over the cap
// raises its error and leaves the descriptor as it was.
#include "FuzzInput.h"
#include "objecttree/TQ3_Methods.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  TQ3_PluginNodeDesc desc;
  desc.NodeParams = {u"kept"};
  try {
    desc.ReadNodeParams(FromUtf8(in.Rest));
    STAVIX_FUZZ_CHECK(desc.NodeParams.size() <= in.Rest.size() + 1);
  } catch (const std::exception&) {
    STAVIX_FUZZ_CHECK(desc.NodeParams.size() == 1 && desc.NodeParams[0] == u"kept");
  }
  for (int i = -1; i <= int(desc.NodeParams.size()); ++i) (void)desc.GetNodeParam(i);
  (void)desc.OnlyWhenSOMEmpty();
  (void)desc.GetMustBeOpen();
  (void)desc.GetMustBeClose();
  (void)desc.GetPRJID();
  (void)desc.GetInsertIndex();
  (void)desc.GetADCParam();
  return 0;
}
