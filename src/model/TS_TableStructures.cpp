/*
 * Keeps a collection of table structures, finds them by descriptor or display name and changes
 * their field definitions in bulk. A lookup walks the collection from the start and gives the
 * first match or null, so callers test the result before they use it. Structures are added as
 * copies, which lets the code strip or extend their fields without touching the source. Unit
 * system changes are passed on to the field definitions of each structure held here.
 */
#include "model/TS_TableStructures.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TableStructures, TS_Stavix)

void TSClass_TableStructures::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TableStructure>();
}

void TSClass_TableStructures::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TableStructure::StaticClassInfo();
}

String TSClass_TableStructures::GetUserClassName() const { return GetMessage(1946); }

void TSClass_TableStructures::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection() || !HasAsParent(TSClass_ObjectTypeDefinitionsHolder::StaticClassInfo())) return;
  for (int i = 0; i < Count(); ++i) TreeViewUI_AddChildClass(Structure(i));
}

// The object types drop the table by its descriptor first, while the structure can still be read.
// Outside a definitions holder, or with an item or parent of another class, nothing more happens.
// The result is true in each case, so this method does not stop a deletion.
bool TSClass_TableStructures::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  auto* s = dynamic_cast<TSClass_TableStructure*>(item);
  auto* defs = dynamic_cast<TSClass_ObjectTypeDefinitions*>(ParentStavix);
  if (s && defs && HasAsParent(TSClass_ObjectTypeDefinitionsHolder::StaticClassInfo()))
    defs->ObjectTypes()->DeleteTable(s->Description()->Tab_Desc());
  return true;
}

// Compares the default display name, not the descriptor that the other lookups use.
TSClass_TableStructure* TSClass_TableStructures::TableStructureByName(StringView aName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Structure(i)->Description()->DisplayNameCLDefault(), aName)) return Structure(i);
  return nullptr;
}

TSClass_TableStructure* TSClass_TableStructures::TableStructureByDescriptor(StringView aDescriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (Structure(i)->Description()->SameTextPV(1, aDescriptor)) return Structure(i);
  return nullptr;
}

// An unknown descriptor gives the same answer as a structure that was not checked yet.
bool TSClass_TableStructures::StructureChecked(StringView structureName) const {
  TSClass_TableStructure* s = TableStructureByDescriptor(structureName);
  return s && s->StructurePhysicalChecked;
}

bool TSClass_TableStructures::SetStructureFlag(StringView structureName) {
  TSClass_TableStructure* s = TableStructureByDescriptor(structureName);
  if (!s) return false;
  s->StructurePhysicalChecked = true;
  return true;
}

void TSClass_TableStructures::DeleteTableStructure(StringView structureName) {
  // Runs backwards because a removal moves the later items down by one; every match is removed,
  // not just the first.
  for (int i = Count() - 1; i >= 0; --i)
    if (SameText(Structure(i)->Description()->Tab_Desc(), structureName)) AtFree(i);
}

// Unknown descriptors and tables that cannot have units are skipped. The copies keep only their
// Double fields, the global structures keep all of theirs.
void TSClass_TableStructures::AddTableStructuresForUnits(const std::vector<String>& aDescList) {
  for (const String& desc : aDescList) {
    TSClass_TableStructure* s = ModelGlobalTableStructure(desc);
    if (!s || !s->Description()->CanHaveUnits()) continue;
    auto* copy = static_cast<TSClass_TableStructure*>(AddClassCopyToCollection(*s));
    TSClass_FieldDefs* f = copy->FieldDefs();
    for (int i = f->Count() - 1; i >= 0; --i)
      if (f->Field(i)->FieldTypeType() != TStavixFieldType::stavft_Double) f->AtFree(i);
  }
}

// Asks the global structures, while HasFieldsConvertUnits looks only at those in this collection.
bool TSClass_TableStructures::CanHaveUnits(const std::vector<String>& aDescList) {
  for (const String& desc : aDescList) {
    TSClass_TableStructure* s = ModelGlobalTableStructure(desc);
    if (s && s->Description()->CanHaveUnits()) return true;
  }
  return false;
}

bool TSClass_TableStructures::HasFieldsConvertUnits(const std::vector<String>& aDescList) const {
  for (const String& desc : aDescList) {
    TSClass_TableStructure* s = TableStructureByDescriptor(desc);
    if (s && s->FieldDefs()->HasFieldUnitConvert()) return true;
  }
  return false;
}

// Merges into structures and fields that exist on both sides; whatever is only in the other
// collection is left out, and nothing is added or removed here.
void TSClass_TableStructures::InsertStructures(const TSClass_TableStructures& other) {
  for (int i = 0; i < other.Count(); ++i) {
    TSClass_TableStructure* src = other.Structure(i);
    TSClass_TableStructure* dst = TableStructureByDescriptor(src->Description()->Tab_Desc());
    if (!dst) continue;
    TSClass_FieldDefs* sf = src->FieldDefs();
    TSClass_FieldDefs* df = dst->FieldDefs();
    for (int j = 0; j < sf->Count(); ++j) {
      int k = df->FindFieldIndex(sf->Field(j)->Field_Name());
      if (k < 0) continue;
      TSClass_FieldDef* target = df->Field(k);
      // AssignClass takes over the source field as a whole, so the target's own ident and sort
      // position are saved before it and put back after it.
      const uint8_t ident = target->FIdent;
      const int32_t sortId = target->SortID;
      target->AssignClass(sf->Field(j));
      target->FIdent = ident;
      target->SortID = sortId;
    }
  }
}

void TSClass_TableStructures::SetDynamicUnitFldFmt(TUnitType unitType) {
  for (int i = 0; i < Count(); ++i) Structure(i)->FieldDefs()->SetDynamicUnitFldFmt(unitType);
}

void TSClass_TableStructures::CopyUnitSystem(const String& aSourceGUID, const String& aDestGUID) {
  for (int i = 0; i < Count(); ++i) Structure(i)->FieldDefs()->CopyUnitSystem(aSourceGUID, aDestGUID);
}

void TSClass_TableStructures::RemoveUnitSystem(const String& aGUID) {
  for (int i = 0; i < Count(); ++i) Structure(i)->FieldDefs()->RemoveUnitSystem(aGUID);
}

void TSClass_TableStructures::ConvertDynamicUnitToUCSSystem() {
  for (int i = 0; i < Count(); ++i) Structure(i)->FieldDefs()->ConvertDynamicUnitToUCSSystem();
}

}  // namespace stavix

namespace stavix {

void TSClass_TableStructures::AddDatabaseStructure(const TSClass_TableStructure& structure,
                                                   const TSDO_DF_TabDef& physTabDef, bool removePrjIDField) {
  if (TableStructureByDescriptor(structure.Description()->Tab_Desc())) return;
  auto* s = static_cast<TSClass_TableStructure*>(AddClassCopyToCollection(structure));
  // The known fields get their physical types before the table's further columns are appended. The
  // project id field goes last, so that one brought in by the append is removed too.
  s->FieldDefs()->GetPhysDataTypesFromDFTabDef(physTabDef);
  s->FieldDefs()->AppendFieldsFromDFTabDef(physTabDef);
  if (removePrjIDField) s->FieldDefs()->RemoveFieldPrjID();
}

}  // namespace stavix
