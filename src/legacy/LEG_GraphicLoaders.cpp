// The hooks through which the loaders of the graphics, layouts and maps areas
// hand a stream of the previous generation to the legacy graphic converter.

#include <memory>

#include "core/EStavixError.h"
#include "core/LegacyHooks.h"
#include "core/StavixStream.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_VectorLibrary.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_LayoutList.h"
#include "legacy/LEG_GraphicConversion.h"
#include "legacy/LEG_GraphicRecords.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SitePlanScenes.h"

namespace stavix {

void LoadLegacyRecord(TStream& s, uint64_t start, bool sceneFile, const std::function<void(TSObject&)>& convert) {
  // The load context belongs to this load and ends with it.
  LegacyLoadScope scope;
  scope.Context().SceneFile = sceneFile;
  s.SetPosition(start);
  std::unique_ptr<TSObject> record;
  {
    // Texts of the previous generation are 8-bit texts of the system code page.
    TSReader reader(s, 0);
    record = reader.Get();
  }
  if (!record) throw EStavixError::CreateRes(1631);
  convert(*record);
}

namespace {

template <class Legacy, class Target, class Convert>
void ConvertAs(TSObject& record, Target& target, Convert&& convert) {
  auto* legacy = dynamic_cast<Legacy*>(&record);
  // A record of another family where the file kind promised this one.
  if (!legacy) throw EStavixError::CreateRes(1631);
  convert(*legacy, target);
}

void ConvertLibraryStream(TStream& s, uint64_t start, TS_Stavix& lib) {
  LoadLegacyRecord(s, start, false, [&lib](TSObject& record) {
    if (auto* signs = lib.As<TSClass_SignLib>())
      ConvertAs<TAllSgn>(record, *signs, [](const TAllSgn& l, TSClass_SignLib& t) { ConvertSignLib(l, t); });
    else if (auto* symbols = lib.As<TSClass_SymbolLib>())
      ConvertAs<TAllSym>(record, *symbols, [](const TAllSym& l, TSClass_SymbolLib& t) { ConvertSymbolLib(l, t); });
    else
      throw EStavixError::CreateRes(1631);
  });
}

void ConvertGraphicStream(TStream& s, uint64_t start, TSClass_Graphic& graphic) {
  LoadLegacyRecord(s, start, false, [&graphic](TSObject& record) {
    ConvertAs<TSL_Coll>(record, graphic, [](const TSL_Coll& l, TSClass_Graphic& t) { ConvertGraphic(l, t); });
  });
}

void ConvertLayoutListStream(TStream& s, uint64_t start, TSClass_LayoutList& list) {
  LoadLegacyRecord(s, start, false, [&list](TSObject& record) {
    ConvertAs<TSL_LayoutList>(record, list,
                              [](const TSL_LayoutList& l, TSClass_LayoutList& t) { ConvertLayoutList(l, t); });
  });
}

void ConvertSectionScenesStream(TStream& s, uint64_t start, TSClass_SectionScenes& scenes) {
  // A scene list read by itself reads its scenes by its own file version.
  LoadLegacyRecord(s, start, true, [&scenes](TSObject& record) {
    ConvertAs<TSLO_SScenen>(record, scenes,
                            [](const TSLO_SScenen& l, TSClass_SectionScenes& t) { ConvertSectionScenes(&l, t); });
  });
}

void ConvertSitePlanScenesStream(TStream& s, uint64_t start, TSClass_SitePlanScenes& scenes) {
  LoadLegacyRecord(s, start, true, [&scenes](TSObject& record) {
    ConvertAs<TSLO_PScenen>(record, scenes,
                            [](const TSLO_PScenen& l, TSClass_SitePlanScenes& t) { ConvertSitePlanScenes(&l, t); });
  });
}

}  // namespace

void AddLegacyGraphicClasses() {
  AddLegacyGraphicRecordClasses();
  LegacyLibraryServices().ConvertLibrary = &ConvertLibraryStream;
  LegacyGraphicServices().ConvertGraphic = &ConvertGraphicStream;
  LegacyGraphicServices().ConvertLayoutList = &ConvertLayoutListStream;
  SectionSceneServices().ConvertSectionScenes = &ConvertSectionScenesStream;
  SitePlanSceneServices().ConvertSitePlanScenes = &ConvertSitePlanScenesStream;
  LegacyConversionHooks().ConvertUserPalette = [](TSObject& legacy, TS_Stavix& target) {
    const auto* pals = dynamic_cast<const TPALO_UserPals*>(&legacy);
    if (!pals) throw EStavixError::CreateRes(1631);
    ConvertUserPalette(*pals, target);
  };
}

}  // namespace stavix
