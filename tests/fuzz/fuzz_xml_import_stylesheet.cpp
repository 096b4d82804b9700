// Feeds arbitrary bytes to the loader of the XML export's import style
// sheet (the database target): the input's parts, separated by NUL bytes,
// are the style sheet "import.xsl", a file "common.xsl" beside it and a file
// "sub/inner.xsl" it may import or include (bit 0 of the selector: a file
// "outside.xsl" in the folder above as well, which no sheet may reach). A
// sheet that loads is applied to a small produced document (bit 1: to the
// fourth part as the document); its text is UTF-8. The loader reads at most
// 64 files; no file is read or written while the sheet runs.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "exchange/XML_ExportMethod.h"

using namespace stavix;

namespace {

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

constexpr std::string_view kProduced =
    "<?xml version=\"1.0\"?>\n<borehole xmlns:bml=\"urn:stavix:bml\" name=\"B1\"><bml:id>SRC-1</bml:id>"
    "<bml:exportDate>02.03.2024 08:00:00</bml:exportDate><layer depth=\"1.5\" soil=\"sand\"/>"
    "<layer depth=\"3\" soil=\"clay &amp; silt\"/></borehole>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  const std::vector<std::string_view> parts = in.Parts(4);
  const std::filesystem::path root = fuzz::ScratchFolder() / "xslt";
  const std::filesystem::path folder = root / "templates";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  WriteFile(folder / "import.xsl", parts[0]);
  WriteFile(folder / "common.xsl", parts[1]);
  WriteFile(folder / "sub" / "inner.xsl", parts[2]);
  if (in.Selector & 1) WriteFile(root / "outside.xsl", parts[1]);
  const auto sheet = TXMLImportTransformation::Load(FromUtf8((folder / "import.xsl").string()));
  if (!sheet) return 0;
  const std::string document = (in.Selector & 2) ? std::string(parts[3]) : std::string(kProduced);
  try {
    const String text = sheet->Transform(document);
    (void)ToUtf8(text);
  } catch (const EStavixError&) {
  }
  // Nothing was written beside the files of the input.
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec))
    if (e.is_regular_file()) ++files;
  STAVIX_FUZZ_CHECK(files <= 4);
  return 0;
}
