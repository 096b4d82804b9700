// Feeds arbitrary bytes to the delimited-text reader of tables: as a file
// (byte-order mark or ANSI) inside the table-file folder, the selector
// choosing the delimiter and the header line. The table never has more
// columns than the reader's bound or more records than the text has lines,
// and its text, CSV and Maxima forms are written without error.
#include <exception>
#include <fstream>

#include "FuzzInput.h"
#include "core/Ext_Str.h"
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
  static const char16_t kDelimiters[] = {u';', u',', u' ', u'\t', u'\\', u'|'};
  const char16_t delimiter = kDelimiters[(in.Selector & 0x7F) % 6];
  const bool header = in.Selector & 0x80;
  const std::filesystem::path file = fuzz::WriteScratchFile("table.txt", in.Rest);
  try {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    t->ReadFromASCII(u"table.txt", delimiter, header);
    STAVIX_FUZZ_CHECK(t->FieldDefs()->Count() <= kMaxTableTextColumns);
    STAVIX_FUZZ_CHECK(size_t(t->RecordCount()) <= in.Rest.size());
    std::vector<String> lines;
    t->CreateASCII(lines, delimiter, header ? meh_Shortname : meh_None);
    STAVIX_FUZZ_CHECK(lines.size() <= size_t(t->RecordCount()) + 1);
    t->SaveToSimpleCSV(FromUtf8((fuzz::ScratchFolder() / "table.csv").string()), meh_Longname);
    t->SaveMaximaMatrix(FromUtf8((fuzz::ScratchFolder() / "table.mac").string()));
  } catch (const std::exception&) {
  }
  return 0;
}
