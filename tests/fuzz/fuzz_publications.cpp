// Feeds arbitrary bytes to the reader of publication files (".SPC" of the
// configuration folder): bit 0 of the selector clear reads them from a memory
// stream, set through the publication list's reading of a folder (header
// check: foreign and newer files, the size cap; a file that cannot be read
// stays in the list with its failure). What was read answers its questions
// (name, hint, conditions without database, icon, steps and their SQL text
// without database) and is written back; the written form reads again with
// the same steps.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "exchange/PUB_Publications.h"
#include "exchange/TS_Exchange.h"
#include "queries/TS_SQResult.h"

using namespace stavix;

namespace {

int Questions(const TSClass_Publication& p) {
  (void)p.GetUserClassName();
  (void)p.MethodHint();
  (void)p.CloseDatabaseAfterExecute();
  STAVIX_FUZZ_CHECK(!p.CheckPublicationConditions(nullptr, nullptr));
  TPublicationMethodImage image;
  p.GetMethodIconImage(image);
  STAVIX_FUZZ_CHECK(image.ImageIndex == 150 || !image.Png.empty());
  const TSClass_PublicationElements* steps = p.Elements();
  const int count = steps ? steps->Count() : 0;
  TPublicationRunContext context;  // no database: no step runs anything
  for (int i = 0; i < count; ++i) {
    TSClass_PublicationElement* step = steps->Element(i);
    if (!step) continue;
    (void)step->ParsedName(nullptr);
    if (auto* sql = dynamic_cast<TSClass_PublicationElementSQLExecute*>(step)) {
      STAVIX_FUZZ_CHECK(sql->PreparedSQL(context).empty());
      STAVIX_FUZZ_CHECK(sql->Execute(context));
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddQueryTableAndResultClasses();
    AddExchangeClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  auto publication = TS_Stavix::CreateRoot<TSClass_Publication>();
  if (in.Selector & 1) {
    const std::filesystem::path folder = fuzz::ScratchFolder() / "publications";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "P.SPC", std::ios::binary | std::ios::trunc)
        .write(in.Rest.data(), std::streamsize(in.Rest.size()));
    auto list = TS_Stavix::CreateRoot<TSClass_Publications>();
    list->ReadFromConfig(FromUtf8(folder.string() + "/"));
    STAVIX_FUZZ_CHECK(list->Count() == 1);
    const TSClass_Publication* read = list->Publication(0);
    if (!read->LoadException.empty()) {
      STAVIX_FUZZ_CHECK(!read->CheckPublicationConditions(nullptr, nullptr));
      return 0;
    }
    publication->AssignClass(read);
  } else {
    try {
      TStavixStream s(in.RestBytes());
      publication->LoadStavixClassFromStream(s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  const int steps = Questions(*publication);
  TStavixStream written;
  publication->SaveStavixClassToStream(written);
  written.SetPosition(0);
  auto again = TS_Stavix::CreateRoot<TSClass_Publication>();
  int16_t oldId = 0;
  STAVIX_FUZZ_CHECK(written.CheckStream(again->GetStmIdf(oldId)).VHi == 1);
  written.SetPosition(0);
  again->LoadStavixClassFromStream(written);
  STAVIX_FUZZ_CHECK(Questions(*again) == steps);
  return 0;
}
