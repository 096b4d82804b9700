// Feeds arbitrary bytes to the reader of the measurement import's CSV
// source (UTF-8 with byte-order mark or ANSI, CR LF, LF or CR lines): the
// selector chooses the separator and the header line. The table never has
// more records than the text has lines nor more columns than the table
// reader's bound.
#include <exception>

#include "FuzzInput.h"
#include "measurements/MesImportClasses.h"
#include "measurements/TS_SMesImport.h"
#include "model/TS_Table.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    AddMesImportClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  const char16_t separator = (in.Selector & 1) ? u';' : u',';
  const bool header = in.Selector & 2;
  size_t lines = 1;
  for (char c : in.Rest) lines += (c == '\n' || c == '\r');
  try {
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    MesImportReadSourceText(std::string(in.Rest), separator, header, *table);
    STAVIX_FUZZ_CHECK(size_t(table->RecordCount()) <= lines);
    STAVIX_FUZZ_CHECK(table->FieldDefs()->Count() <= kMaxTableTextColumns);
  } catch (const std::exception&) {
  }
  return 0;
}
