// Feeds arbitrary bytes to the reader of the DXF colour table's site file
// ACAD_COLORS.TXT (bit 0 of the selector: applied as text, or read through
// the file reader from a file of the scratch folder). The table grows by at
// most one entry per line, keeps every index within a byte, and answers the
// colour mapping of every colour of the input afterwards.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "legacy/TS_ACADColors.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AddACADColorClasses();
  fuzz::Input in(data, size);
  const std::string_view text = in.Rest;
  auto table = TS_Stavix::CreateRoot<TSClass_ACADColors>();
  table->AddStandardColors();
  if (in.Selector & 1) {
    const std::filesystem::path& folder = fuzz::ScratchFolder();
    fuzz::WriteFuzzFile(folder / "ACAD_COLORS.TXT", text);
    table->ReadUserColors(FromUtf8(folder.string()));
  } else {
    table->ApplyUserColors(text);
  }
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (size_t(table->Count()) > 255 + lines) std::abort();
  for (int i = 0; i < table->Count(); ++i)
    if (uint32_t(table->Entry(i)->ColorIndex()) > 255) std::abort();
  for (size_t i = 0; i + 3 <= text.size() && i < 300; i += 3) {
    const int32_t c = uint8_t(text[i]) | (uint8_t(text[i + 1]) << 8) | (uint8_t(text[i + 2]) << 16);
    (void)table->GetDXFColor(c);
  }
  return 0;
}
