/*
 * Fills and holds the single set of system table definitions. Two constant arrays, included into
 * an unnamed namespace, supply the rows: SetDefaults joins them by TAB_DESC to build the
 * structures with their fields, and LanguageChanged walks them again to renew the texts in what
 * was built. CreateSystemStructures has to run before SystemStructures yields an object; after
 * FreeSystemStructures it yields null again.
 */
#include "model/TS_SystemStructures.h"

#include "core/StavixMessages.h"
#include "core/TS_String.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SystemStructures, TS_Stavix)

namespace {
#include "model/SystemStructuresTable.inc"

// The static sits inside a function, so it is constructed on the first call and does not depend on
// the initialisation order of other source files.
StavixPtr<TSClass_SystemStructures>& GlobalSystemStructures() {
  static StavixPtr<TSClass_SystemStructures> instance;
  return instance;
}
}  // namespace

const TSysTableDef* SysTableDefs(size_t& count) {
  count = std::size(kSysTableDefs);
  return kSysTableDefs;
}

const TSysFldDef* SysFldDefs(size_t& count) {
  count = std::size(kSysFldDefs);
  return kSysFldDefs;
}

void TSClass_SystemStructures::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_TableStructures>(1);
}

void TSClass_SystemStructures::SetDefaults() {
  inherited::SetDefaults();
  TSClass_TableStructures* list = TableStructures();
  // A list that already has entries stays as it is, so a repeated call adds no second copy of the
  // tables.
  if (!list || list->Count() > 0) return;
  for (const TSysTableDef& t : kSysTableDefs) {
    auto* s = static_cast<TSClass_TableStructure*>(list->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    TSClass_TableDescription* d = s->Description();
    d->SetTab_Desc(t.TAB_DESC);
    if (t.RESID != 0) {
      d->SetDisplayNameCLDefault(GetMessage(t.RESID));
      d->DisplayName_LocalizeStrings()->SetupFromResource(t.RESID);
    } else {
      d->SetDisplayNameCLDefault(t.TAB_NAME);
      d->DisplayName_LocalizeStrings()->SetString(TResourceLanguage::sstr_german, t.TAB_NAME);
    }
    TSClass_FieldDefs* fields = s->FieldDefs();
    // The whole field array is scanned per table, so the rows of one table need not be adjacent,
    // but their relative order decides the order of the AddField calls.
    for (const TSysFldDef& f : kSysFldDefs) {
      if (!SameText(f.TAB_DESC, t.TAB_DESC)) continue;
      TSClass_FieldDef* fd = fields->AddField(f.FIELD_NAME, f.FIELD_TYPE, f.FIELD_LEN, f.FIELD_DEC, f.FIELD_CNT,
                                              f.FIELD_OPT, f.FIELD_ResID ? GetMessage(f.FIELD_ResID) : String(),
                                              f.FIELD_DIC, f.FIELD_GRP, f.FIELD_UNIT, f.FIELD_FMT, f.FIELD_DEF);
      if (f.FIELD_ResID) fd->Field_LongLocalizeStrings()->SetupFromResource(f.FIELD_ResID);
    }
  }
}

TSClass_TableStructure* TSClass_SystemStructures::GetSystemStructure(StringView tabDesc) const {
  TSClass_TableStructures* list = TableStructures();
  return list ? list->TableStructureByDescriptor(tabDesc) : nullptr;
}

void TSClass_SystemStructures::LanguageChanged() {
  for (const TSysTableDef& t : kSysTableDefs) {
    TSClass_TableStructure* s = GetSystemStructure(t.TAB_DESC);
    if (!s) continue;
    // A table with RESID 0 keeps its fixed name, while a field without a message has its long name
    // cleared.
    if (t.RESID != 0) s->Description()->SetDisplayNameCLDefault(GetMessage(t.RESID));
    for (const TSysFldDef& f : kSysFldDefs) {
      if (!SameText(f.TAB_DESC, t.TAB_DESC)) continue;
      if (TSClass_FieldDef* fd = s->FieldDefs()->FindFieldDef(f.FIELD_NAME))
        fd->SetField_Long(f.FIELD_ResID ? GetMessage(f.FIELD_ResID) : String());
    }
  }
}

TSClass_SystemStructures* SystemStructures() { return GlobalSystemStructures().get(); }

TSClass_SystemStructures* CreateSystemStructures() {
  auto& g = GlobalSystemStructures();
  if (!g) g = TS_Stavix::CreateGlobal<TSClass_SystemStructures>();
  return g.get();
}

void FreeSystemStructures() { GlobalSystemStructures().reset(); }

}  // namespace stavix
