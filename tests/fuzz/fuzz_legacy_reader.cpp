// Feeds arbitrary bytes to the reader of the previous generation's record
// streams: one record read in the text mode of the selector (bits 0-1), inside
// a load context with a Cyrillic data-type list (bit 2), and the file loader
// with the identity check of a legacy file kind (bits 3-7 choose the kind).
// Every input either reads or raises; a reading leaves no load context and no
// pending text mode behind, and the look-ups of a record tree that was read
// stay within it.
#include <fstream>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "legacy/LEG_RecordsDictionaries.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/LEG_Stream.h"
#include "legacy/SL3_SClasses.h"
#include "legacy/TS_Legacy.h"

using namespace stavix;

namespace {

const int kIdentities[] = {kLegLocObj,    kLegLtpDef,   kLegDicReg,     kLegDicStm,   kLegMskReg,
                           kLegMask,      kLegInvDef,   kLegCompList,   kLegDtOptions, kLegMethoden,
                           kLegSonFlt,    kLegImExFltr, kLegLayerQuery, kLegObjQuery, kLegAdcStruc,
                           kLegSelection};

// The look-ups the converters use on a tree that was read.
void Use(const TSObject* o) {
  if (const auto* ltp = dynamic_cast<const TLTO_LTP*>(o)) (void)ltp->LTPTableStructureByType(1);
  if (const auto* d = dynamic_cast<const TWBO_DIC*>(o)) {
    (void)d->CODE_GetSignDefs(u"A");
    (void)d->FindSysVarText(1, u"$TYP1", 0);
    (void)d->GetNormTypeOfType(u"1");
    if (d->Dic_Tree) {
      TWBO_SortIDTreeEntries children;
      d->Dic_Tree->GetSortedChildEntries(0, children);
      (void)d->Dic_Tree->GetByEntryID(1);
    }
  }
  if (const auto* f = dynamic_cast<const TSVO_SEPFltrs*>(o)) (void)f->GetFltr(u"A");
  if (const auto* t = dynamic_cast<const TADCDocumentTree*>(o)) {
    TADCSortIDTreeEntries children;
    t->GetSortedChildEntries(1, children);
    (void)t->GetRootEntry();
    if (t->TreeEntries) (void)t->TreeEntries->GetNextID();
  }
  if (const auto* m = dynamic_cast<const TMasken*>(o))
    if (m->MaskPages)
      for (const TMaske* p : m->MaskPages->ItemsOf<TMaske>()) (void)p->CountEntryType(MEStatic);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    AddLegacyClasses();
    RegisterLegacyStreamClasses();
    return true;
  }();
  (void)classes;
  const fuzz::Input in(data, size);
  const uint8_t mode = in.Selector & 3;
  try {
    TStavixStream s(in.RestBytes());
    if (in.Selector & 4) {
      LegacyLoadScope scope;
      scope.Context().CreateCyrillicDataTypes();
      scope.Context().AddCyrillicDataType(u"KGV");
      TSReader r(s, mode);
      auto o = r.Get();
      Use(o.get());
      STAVIX_FUZZ_CHECK(r.TextMode() == mode);
    } else {
      TSReader r(s, mode);
      auto o = r.Get();
      Use(o.get());
      STAVIX_FUZZ_CHECK(r.TextMode() == mode);
    }
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(ActiveLegacyLoadContext() == nullptr);
  // The file loader with the identity of one legacy file kind.
  try {
    const int identity = kIdentities[(in.Selector >> 3) % (sizeof kIdentities / sizeof kIdentities[0])];
    const std::string path = (fuzz::ScratchFolder() / "legacy.sys").string();
    {
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f.write(in.Rest.data(), std::streamsize(in.Rest.size()));
    }
    TextModeScope textMode(mode);
    auto o = SL3_SClasses::LoadSObjectFromFile(StreamIdentifier(identity), FromUtf8(path), 1630);
    Use(o.get());
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  STAVIX_FUZZ_CHECK(ActiveLegacyLoadContext() == nullptr);
  return 0;
}
