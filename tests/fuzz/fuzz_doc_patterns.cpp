// Feeds arbitrary expressions and file names to the document-import pattern
// matcher: the expression (before the first NUL) is compiled for caseless
// matching and every further NUL-separated part is a file name cut by it.
// Invalid expressions and matches beyond the match limits raise errors.
#include <vector>

#include "FuzzInput.h"
#include "core/EXT_RegExSearch.h"
#include "objectmanager/TS_DocImportDepths.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool ready = [] {
    AddDocImportClasses();
    return true;
  }();
  (void)ready;
  fuzz::Input in(data, size);
  const std::vector<std::string_view> parts = in.Parts(8);
  std::vector<String> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(FromUtf8(parts[i]));
  try {
    auto depths = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
    depths->ProcessExpression(files, FromUtf8(parts[0]));
    STAVIX_FUZZ_CHECK(depths->Count() <= int(files.size()));
    for (int i = 0; i < depths->Count(); ++i) (void)depths->Item(i)->GetDocumentName(u"");
    if (depths->Count() > 0) {
      auto one = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
      depths->GetCollectionByObjectName(depths->Item(0)->ObjectName, *one);
      STAVIX_FUZZ_CHECK(one->Count() >= 1);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
