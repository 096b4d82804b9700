// Feeds arbitrary bytes to the reader of a mask file "<descriptor>.SBM":
// from a memory stream (bit 0 of the selector clear) or through the file
// loader; the older format goes to the legacy converter. A mask that was
// read (a per-use copy of it) is bound to a small
// structure, prepared as a general-data grid, written back and read again.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzClasses.h"
#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_Mask.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  bool read = false;
  try {
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("FUZZ.SBM", in.Rest);
      mask->LoadStavixClassFromFile(file.string());
    } else {
      TStavixStream s(in.RestBytes());
      mask->LoadStavixClassFromStream(s);
    }
    read = true;
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  try {
    auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    structure->FieldDefs()->AddFieldDef(u"DEPTH", TStavixFieldType::stavft_Double, 8);
    structure->FieldDefs()->AddFieldDef(u"DAY", TStavixFieldType::stavft_Date, 8);
    structure->FieldDefs()->AddFieldDef(u"SOIL", TStavixFieldType::stavft_Text, 20);
    auto copy = mask->CreateUseCopy();
    auto indexes = TS_Stavix::CreateRoot<TSClass_IDList>();
    copy->PrepareGeneralDataGrid(*structure, TUnitType::tuc_metric, *indexes);
    STAVIX_FUZZ_CHECK(indexes->Count() <= 3);
    (void)copy->FindItem_Edit(u"DEPTH");
    (void)copy->FindItem_Radio(1);
    (void)copy->HasInputCategory(u"x");
    (void)copy->DisplayWidth();
    TStavixStream out;
    mask->SaveStavixClassToStream(out);
    out.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_Mask>();
    back->LoadStavixClassFromStream(out);
  } catch (const std::exception&) {
  }
  return 0;
}
