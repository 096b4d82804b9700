#include "legacy/SL3_SClasses.h"

#include <filesystem>
#include <system_error>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "legacy/LEG_Stream.h"

namespace stavix {
namespace SL3_SClasses {

namespace {
// Legacy files are system files of a few megabytes at most; a larger file is
// refused before it is read into memory.
constexpr uintmax_t kMaxLegacyFileSize = uintmax_t(256) << 20;
}  // namespace

std::unique_ptr<TSObject> LoadSObjectFromFile(const TSTMIdf& identity, const String& fileName,
                                              uint16_t readErrorMessage) {
  // The caller's text mode is taken for this load; the pending mode is 3 again.
  const uint8_t mode = TakePendingTextMode();
  try {
    if (!FileExists(fileName)) throw EStavixError::CreateRes(1626);
    TStavixStream s;
    try {
      std::error_code ec;
      const std::filesystem::path path(ToUtf8(fileName));
      const uintmax_t size = std::filesystem::file_size(path, ec);
      if (ec || size > kMaxLegacyFileSize) throw EReadError();
      s.LoadFromFile(path.string());
      s.CheckStream(identity);
    } catch (const std::exception& e) {
      ReRaiseWithMessage(e, 2, 1629, -1, {fileName});
    }
    try {
      s.SetPosition(0);
      TSReader r(s, mode);
      return r.Get();
    } catch (const std::exception& e) {
      ReRaiseAddMessage(e, readErrorMessage);
    }
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1686, -1, {fileName});
  }
}

void RegisterCollectionStreamClasses() { RegisterLegacyRecord<TColl>(u"TColl", 50); }

void AddLegacyStreamRegistrations() {
  for (auto* routine :
       {&RegisterCollectionStreamClasses, &RegisterObjectTypeStreamClasses, &RegisterLocationStreamClasses,
        &RegisterFilterStreamClasses, &RegisterValidatorStreamClasses, &RegisterMaskStreamClasses,
        &RegisterDictionaryStreamClasses, &RegisterInventoryStreamClasses, &RegisterInventoryOptionStreamClasses,
        &RegisterCompListStreamClasses, &RegisterObjectQueryStreamClasses, &RegisterLayerQueryStreamClasses,
        &RegisterDocumentTreeStreamClasses})
    AddLegacyStreamClassRegistration(routine);
}

}  // namespace SL3_SClasses
}  // namespace stavix
