// Feeds arbitrary bytes to the readers of measurement-import definitions:
// a stored import (stream "STAVIX-MESIMPORTCFG"), or an older import
// definition in class XML form taken over by an import (bit 0 of the
// selector). What was read is written back and reads again; the links it
// holds answer their look-ups.
#include <exception>

#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/MesImportClasses.h"
#include "measurements/TS_MesImportLegacy.h"
#include "measurements/TS_SMesImport.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddMesImportClasses();
    if (!SystemStructures()) CreateSystemStructures();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  try {
    if (in.Selector & 1) {
      auto old = TS_Stavix::CreateRoot<TSClass_MesImport>();
      old->LoadFromClassXMLString(in.RestText());
      import->AssignDefinitions(*old);
    } else {
      TStavixStream s(in.RestBytes());
      import->LoadStavixClassFromStream(s);
    }
  } catch (const std::exception&) {
    return 0;
  }
  double factor = 1;
  (void)import->MesPointLink()->GetINVID(u"A");
  (void)import->ParameterLink()->GetDataTypeFieldName(u"A", factor);
  (void)import->MesPointLink()->AutoLink();
  try {
    TStavixStream out;
    import->SaveStavixClassToStream(out);
    out.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_SMesImport>();
    back->LoadStavixClassFromStream(out);
    STAVIX_FUZZ_CHECK(back->ParameterLink()->LinkItems()->RecordCount() ==
                      import->ParameterLink()->LinkItems()->RecordCount());
  } catch (const std::exception&) {
    STAVIX_FUZZ_CHECK(!"a written import reads again");
  }
  return 0;
}
