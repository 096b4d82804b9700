// Feeds arbitrary bytes to the dBase reader: as a table read into an
// in-memory database, or (selector bit 0) as a ".DBF" file of a folder opened
// as a dBase database and named by a statement. Every row read is one
// record of the file, so there are never more rows than bytes; the values of
// every row are read back.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "database/SDO_Driver.h"

using namespace stavix;

namespace {

size_t ReadAll(TSDO_DriverConnection& c, const String& sql) {
  auto cursor = c.Prepare(sql);
  cursor->Execute();
  size_t rows = 0;
  String text;
  double real = 0;
  while (cursor->Fetch()) {
    ++rows;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      cursor->GetText(i, text);
      if (cursor->Column(i).Type == TSDO_FieldType::ftDate) {
        try {
          cursor->GetDateTime(i, real);
        } catch (const std::exception&) {
        }
      }
    }
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  try {
    if (in.Selector & 1) {
      const std::filesystem::path folder = fuzz::ScratchFolder() / "dbase";
      std::filesystem::create_directories(folder);
      fuzz::WriteFuzzFile(folder / "LINES.DBF", in.Rest);
      auto c = SDO_OpenDBaseConnection(FromUtf8(folder.string()));
      STAVIX_FUZZ_CHECK(ReadAll(*c, u"SELECT * FROM lines") <= in.Rest.size());
    } else {
      auto memory = SDO_OpenSQLiteConnection(u":memory:", false);
      SDO_LoadDBaseTable(*memory, u"t", in.RestBytes(), u"t.dbf");
      STAVIX_FUZZ_CHECK(ReadAll(*memory, u"SELECT * FROM t") <= in.Rest.size());
    }
  } catch (const std::exception&) {
  }
  return 0;
}
