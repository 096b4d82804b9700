// Feeds arbitrary bytes to the readers of the measurement files of the system
// library, through the start-up loads of a scratch system library folder
// (selector byte modulo 5): 0 "MESVALEXT.SYS", 1 "METHODEN.SYS" (the
// previous generation's method catalogue), 2 "Methoden_Import.txt",
// 3 "SONIFLTR.SYS" (current or previous generation), 4 "PAPERSIZES.SYS".
// A load leaves the thread's text mode at the current mode; the filter
// definitions always end with DUNIPLOT and ROSTSOND, each once; extensions
// and paper sizes that were read are written and read again.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_SystemPaperSizes.h"
#include "legacy/LEG_SystemFiles.h"
#include "legacy/TS_Legacy.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/MeasurementSystemLibraryClasses.h"
#include "measurements/TS_DataSeqImportFiltersDefs.h"
#include "measurements/TS_MesValueExtensions.h"

using namespace stavix;

namespace {

const char* const kFiles[] = {"MESVALEXT.SYS", "METHODEN.SYS", "Methoden_Import.txt", "SONIFLTR.SYS",
                              "PAPERSIZES.SYS"};

template <class T>
void WriteAndReadBack(T& object) {
  TStavixStream out;
  object.SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<T>();
  back->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
}

void CheckFilters(const TSClass_DataSeqImportFiltersDefs& defs) {
  const TSClass_DataSeqImportFilters* filters = defs.Filters();
  STAVIX_FUZZ_CHECK(filters && filters->Count() >= 2);
  int uniplot = 0, rost = 0;
  for (int i = 0; i < filters->Count(); ++i) {
    uniplot += SameText(filters->Filter(i)->GetDescriptor(), u"DUNIPLOT") ? 1 : 0;
    rost += SameText(filters->Filter(i)->GetDescriptor(), u"ROSTSOND") ? 1 : 0;
  }
  STAVIX_FUZZ_CHECK(uniplot == 1 && rost == 1);
  STAVIX_FUZZ_CHECK(SameText(filters->Filter(filters->Count() - 1)->GetDescriptor(), u"ROSTSOND"));
  (void)defs.GetNewDescriptor();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddMeasurementMethodClasses();
    AddMeasurementSystemLibraryClasses();
    AddGraphicPageClasses();
    AddSystemPaperSizesClasses();
    AddLegacyClasses();
    AddLegacySystemFileConverters();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  const int kind = in.Selector % 5;
  const std::filesystem::path dir = fuzz::ScratchFolder() / "messys";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  fuzz::WriteFuzzFile(dir / kFiles[kind], in.Rest);
  const String syslib = FromUtf8(dir.string() + "/");
  try {
    switch (kind) {
      case 0:
      case 1:
      case 2:
        LoadMesValueExtensions(syslib);
        if (TSClass_MesValueExtensions* ext = MesValueExtensions()) {
          (void)TSClass_MesValueExtensions::GetMethodNameByID(u"1");
          WriteAndReadBack(*ext);
        }
        break;
      case 3:
        LoadDataSeqImportFiltersDefs(syslib);
        CheckFilters(*DataSeqImportFiltersDefs());
        break;
      default:
        LoadSystemPaperSizes(syslib);
        WriteAndReadBack(*SystemPaperSizes());
        break;
    }
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  FreeMesValueExtensions();
  FreeDataSeqImportFiltersDefs();
  FreeSystemPaperSizes();
  return 0;
}
