// Feeds arbitrary texts to the data sequences of a location object: two
// stored sequence texts (the BLOB form, "depth<TAB>value" lines), then a
// formula over them. The texts are read into sequences, written back as
// BLOB texts that read to the same records, joined in a summary table,
// turned into a design profile (its area and interpolation at a depth the
// first byte chooses) and computed by the formula. The summary never holds
// more rows than the two sequences together.
#include <cstdint>
#include <exception>
#include <string_view>

#include "FuzzInput.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"

using namespace stavix;

namespace {

constexpr size_t kMaxTextBytes = 256 * 1024;

StavixPtr<TSClass_StavixObject> NewObject() {
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  TSClass_ObjectTypeDefinitions& d = *o->ObjectTypeDefinitions();
  TSClass_ObjectType* type = d.ObjectTypes()->AddObjectType(u"FUZZDS", u"Fuzz", 0);
  auto add = [&](const char16_t* desc, int kind, std::initializer_list<const char16_t*> fields) {
    auto* s = static_cast<TSClass_TableStructure*>(
        d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    for (const char16_t* f : fields) s->FieldDefs()->AddField(f, u"C", 40, 0);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(uint16_t(kind));
    s->ObjectTypeStructureChecked = true;
    type->TableNames()->AddString(desc);
  };
  add(u"FDSREG", 10, {u"LOCID", u"RECID", u"SNDID", u"SNDNAME"});
  add(u"FDSVAL", 11, {u"LOCID", u"RECID", u"SNDID", u"DEPTH", u"SNDVALUE"});
  o->DATASEQ_CreateDesignProfileTable();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool registered = [] {
    RegisterAllClassTables();
    AddObjectsClasses();
    return true;
  }();
  (void)registered;
  fuzz::Input in(data, size);
  const auto parts = in.Parts(3);
  if (parts[0].size() > kMaxTextBytes || parts[1].size() > kMaxTextBytes || parts[2].size() > kMaxTextBytes)
    return 0;
  try {
    auto o = NewObject();
    TSClass_Table* a = o->DATASEQ_CreateNew(u"_DPBE:A");
    TSClass_Table* b = o->DATASEQ_CreateNew(u"b");
    STAVIX_FUZZ_CHECK(a && b);
    a->AddDataSequenceBlobString(1, FromUtf8(parts[0]));
    b->AddDataSequenceBlobString(2, FromUtf8(parts[1]));
    // the written text reads to the records that have a depth
    const String text = o->DATASEQ_CreateSndBlobString(*a);
    StavixPtr<TSClass_Table> back = TS_Stavix::CreateRoot<TSClass_Table>();
    back->TableStructure()->AssignClass(a->TableStructure());
    back->AddDataSequenceBlobString(1, text);
    int withDepth = 0;
    for (int i = 0; i < a->RecordCount(); ++i)
      if (!a->GetRecord(i)->GetValue(3).empty()) ++withDepth;
    STAVIX_FUZZ_CHECK(back->RecordCount() <= withDepth);

    StavixPtr<TSClass_Table> summary = o->DATASEQ_CreateSummaryTable(true);
    STAVIX_FUZZ_CHECK(summary->RecordCount() <= a->RecordCount() + b->RecordCount());

    o->DATASEQ_PrepareDesignProfileTable(u"A");
    const double depth = double(in.Selector) / 16.0;
    (void)o->DATASEQ_CalculateDesignProfileArea(3, 4, depth);
    (void)o->DATASEQ_CalculateDesignProfileInterpolate(3, 4, depth);
    o->DATASEQ_CalculateFormula(FromUtf8(parts[2]));
    o->DATASEQ_DeleteEmptySndTables();
  } catch (const std::exception&) {
  }
  return 0;
}
