// Feeds arbitrary bytes to the reader of instrument exports ('\'-separated
// lines tagged OCT>, EST>, PPA>) as a file inside the table-file folder and,
// with the first bit of the selector, long tables (the same text read with
// ';') to the pivot by the first field. A sample never outnumbers the lines,
// and the pivot never outnumbers the source records.
#include <exception>
#include <fstream>

#include "FuzzInput.h"
#include "model/ModelClasses.h"
#include "model/TS_Table.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool registered = [] {
    AddModelClasses();
    SetTableFileRoots({FromUtf8(fuzz::ScratchFolder().string())});
    return true;
  }();
  (void)registered;
  fuzz::Input in(data, size);
  const std::filesystem::path file = fuzz::WriteScratchFile("export.txt", in.Rest);
  try {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    const bool any = t->TransformOctowareTable(u"export.txt");
    STAVIX_FUZZ_CHECK(any == (t->RecordCount() > 0));
    STAVIX_FUZZ_CHECK(size_t(t->RecordCount()) <= in.Rest.size());
    if (in.Selector & 1) {
      auto source = TS_Stavix::CreateRoot<TSClass_Table>();
      source->ReadFromASCII(u"export.txt", u';', true);
      if (source->FieldDefs()->Count() >= 3) {
        auto pivot = TS_Stavix::CreateRoot<TSClass_Table>();
        const auto* f = source->FieldDefs();
        pivot->TransformLDMTable(*source, {f->Field(0)->Field_Name()}, f->Field(1)->Field_Name(),
                                 f->Field(2)->Field_Name());
        STAVIX_FUZZ_CHECK(pivot->RecordCount() <= source->RecordCount());
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
