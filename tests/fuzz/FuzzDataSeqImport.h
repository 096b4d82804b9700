// What the data-sequence import fuzz targets share: a location object with a
// data-sequence register and value table, an import folder in the scratch
// folder, and a small import filter. Each run writes the input as the import
// file(s) and imports them into a fresh object; every error must be an
// exception, and every stored record must hold a depth.
#pragma once

#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../objects/DataSeqTestTypes.h"
#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_DataSeqImportFilterIntf.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDSImport.h"

namespace stavix::fuzz {

class DSFilter : public dstest::TestFilterBase<DSFilter> {
 public:
  void CheckUniplotParamDescription() override {
    // equal names are made unique by their position
    for (size_t i = 0; i < Series.size(); ++i)
      Series[i]->SetSeriesName(Series[i]->GetSeriesName() + u" #" + IntToStr(int64_t(i)));
  }
};

inline TSClass_ObjectTypeDefinitions& DSDefinitions() {
  static StavixPtr<TSClass_ObjectTypeDefinitions> otd = [] {
    AddObjectsClasses();
    if (!SystemStructures()) CreateSystemStructures();
    auto d = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    dstest::AddDataSeqObjectType(*d, u"DSFUZZ", u"DSFUZZ", {u"DSHEAD", u"DSREG", u"DSDATA"});
    SetDataSeqImportRoots({FromUtf8(ScratchFolder().string())});
    return d;
  }();
  return *otd;
}

inline StavixPtr<TSClass_StavixObject> DSObject() {
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  o->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, DSDefinitions(), u"DSFUZZ", u"20240101", 0);
  return o;
}

inline String DSWrite(const std::string& name, std::string_view bytes) {
  const auto file = ScratchFolder() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return FromUtf8(file.string());
}

// Imports through the filter; checks what every import leaves behind.
inline void DSRun(DSFilter& filter, size_t inputSize) {
  auto o = DSObject();
  try {
    o->DATASEQ_Import(filter);
  } catch (const std::exception&) {
  }
  TSClass_Tables* tables = o->CategorieTables[1].get();
  size_t records = 0;
  for (int i = 0; tables && i < tables->Count(); ++i) records += size_t(tables->Table(i)->RecordCount());
  // at most a few records per input byte (a value, a gap, a flushed pair)
  STAVIX_FUZZ_CHECK(records <= 4 * inputSize + 16);
}

}  // namespace stavix::fuzz
