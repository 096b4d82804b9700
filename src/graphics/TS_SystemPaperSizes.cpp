/*
 * Keeps one process-wide list of extra paper formats and connects it to the built-in ones through
 * a hook. Loading fills the object before publishing it in gSystemPaperSizes, and the hook looks
 * the object up again at each call. Adding and copying formats take the same mutex, so a copy does
 * not see a half-extended list. Teardown clears the hook before it frees the object.
 */
#include "graphics/TS_SystemPaperSizes.h"

#include <filesystem>

#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SystemPaperSizes, TS_Stavix)

namespace {
StavixPtr<TSClass_SystemPaperSizes> gSystemPaperSizes;
}

void TSClass_SystemPaperSizes::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_PaperSizes>(1);
}

TSTMIdf TSClass_SystemPaperSizes::GetStmIdf(int16_t& oldStreamClassId) const {
  TSTMIdf idf = inherited::GetStmIdf(oldStreamClassId);
  oldStreamClassId = 0;
  // Files were written as 1.0 and as 1.1 (the same layout): both are read.
  if (reading_ && (idf.STM_SVHi < 1 || (idf.STM_SVHi == 1 && idf.STM_SVLo < kReadMinorVersion))) {
    // An expected version of 1.0 becomes 1.1 while reading; 1.1 or 2.0 would stay as it is.
    idf.STM_SVHi = 1;
    idf.STM_SVLo = kReadMinorVersion;
  }
  return idf;
}

void TSClass_SystemPaperSizes::LoadStavixClassFromFile(const std::string& fileName, bool checkHeader) {
  reading_ = true;
  // The destructor clears the flag also when the inherited load throws, so a later save gets the
  // unraised version from GetStmIdf.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{reading_};
  inherited::LoadStavixClassFromFile(fileName, checkHeader);
}

void TSClass_SystemPaperSizes::AddGraphicToUser(const TSClass_PaperSizes& APaperSizes) {
  std::lock_guard guard(lock_);
  TSClass_PaperSizes* own = PaperSizes();
  for (int i = 0; i < APaperSizes.PaperSizeCount(); ++i) {
    const TSClass_PaperSize* size = APaperSizes.PaperSize(i);
    if (!size || !size->IsGraphicOnly) continue;
    auto* copy = static_cast<TSClass_PaperSize*>(own->AddClassCopyToCollection(*size));
    // With the flag left set, copies handed out by CopyPaperSizesTo would be appended again when
    // their list comes back here.
    copy->IsGraphicOnly = false;
  }
  SaveStavixClassToFile(ToUtf8(syslibFolder_ + u"PAPERSIZES.SYS"));
}

void TSClass_SystemPaperSizes::CopyPaperSizesTo(TSClass_PaperSizes& into) const {
  std::lock_guard guard(lock_);
  const TSClass_PaperSizes* own = PaperSizes();
  for (int i = 0; own && i < own->PaperSizeCount(); ++i) into.AddClassCopyToCollection(*own->PaperSize(i));
}

TSClass_SystemPaperSizes* SystemPaperSizes() { return gSystemPaperSizes.get(); }

void LoadSystemPaperSizes(const String& syslibFolder) {
  auto sizes = TS_Stavix::CreateRoot<TSClass_SystemPaperSizes>();
  sizes->SetSyslibFolder(syslibFolder);
  const std::string file = ToUtf8(syslibFolder + u"PAPERSIZES.SYS");
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) sizes->LoadStavixClassFromFile(file);
  gSystemPaperSizes = std::move(sizes);
  SystemPaperSizesHooks().AddSystemPaperSizes = [](TSClass_PaperSizes& into) {
    if (const TSClass_SystemPaperSizes* own = SystemPaperSizes()) own->CopyPaperSizesTo(into);
  };
}

void FreeSystemPaperSizes() {
  SystemPaperSizesHooks().AddSystemPaperSizes = nullptr;
  gSystemPaperSizes.reset();
}

void AddSystemPaperSizesClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_SystemPaperSizes::StaticClassInfo()); });
}

}  // namespace stavix
