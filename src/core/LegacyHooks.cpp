/*
 * Keeps the one set of conversion hooks and reads an old record into a temporary tree for a
 * converter.
 */
#include "core/LegacyHooks.h"

#include <memory>

#include "core/EStavixError.h"

namespace stavix {

TLegacyConversionHooks& LegacyConversionHooks() {
  static TLegacyConversionHooks hooks;
  return hooks;
}

void ConvertLegacyRecord(TStream& s, TS_Stavix& target,
                         const std::function<void(TSObject& legacy, TS_Stavix& target)>& convert) {
  std::unique_ptr<TSObject> legacy;
  {
    // The block ends the reader's life before the converter runs.
    TSReader reader(s, 0);
    legacy = reader.Get();
  }
  if (!legacy) throw EStavixError::CreateRes(1631);
  convert(*legacy, target);
}

}  // namespace stavix
