// Feeds arbitrary text to the two readers of outside parameter texts of the
// object-manager tree: the selection text of the database list (an INI
// text) and the portal URL parameters of a database node. Over a tree
// without databases both end in their errors; neither may crash or take
// more than the capped text.
#include "FuzzInput.h"
#include "core/TSE_ViewHandlers.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_Databases.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  const String text = in.RestText();
  TSOM_MethodHost host;
  TSOM_MethodHostScope scope(&host);
  TSE_MemoryTreeViewHandler view;
  auto databases = TS_Stavix::CreateRoot<TSOMDB_Databases>();
  databases->TreeViewUI_AddRootClassNode(&view);
  try {
    if (in.Selector & 1) {
      (void)databases->COM_SelectObject(text);
    } else {
      auto* node = static_cast<TSOMDB_Database*>(databases->AddClassToCollection(TSOMDB_Database::StaticClassInfo()));
      databases->TreeViewUI_AddChildNode(node, databases.get());
      node->CallStavixMethodFromURLParams(text);
      STAVIX_FUZZ_CHECK(node->LastURLMethodParams.size() <= 4 * text.size() + 64);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
