/*
 * Stores the parameters of a project in numbered properties and keeps lists of such parameter
 * sets. A list is searched by id alone or by database name and id together, and the second search
 * also decides whether a copy is added. To collect field names, the list asks the FindProject
 * callback for the open project of each item and reads the table structures of that project's
 * object types. Items whose project is not open add no names.
 */
#include "projectstore/TS_ProjectParams.h"

#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_DatabaseProjects.h"

#include <algorithm>

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ProjectParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ProjectList, TS_Stavix)

void TSClass_ProjectParams::InitProperties() {
  inherited::InitProperties();
  // These numbers are the ones the accessors in the class use: GetPVString(7), for example, reads
  // the database name. A number or type changed here has to change there too. Number 8 is a child
  // object and not a plain value.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyWord32>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyDateTime>(6);
  InitProperty<TS_PropertyString>(7);
  InitStavixClass<TSClass_StringList>(8);
  InitProperty<TS_PropertyString>(9);
}

String TSClass_ProjectParams::GetObjectPathCollectionItemIdentifier() const { return PrjID(); }

TSClass_StringList* TSClass_ProjectParams::EnhancedProjectParams() const {
  return GetChild<TSClass_StringList>(8);
}

void TSClass_ProjectParams::SetCreateObjectImperialUnit(bool on) {
  uint32_t o = PrjOptions();
  // 0x40 is bit 6, the bit CreateObjectImperialUnit reads. Options 0x05 become 0x45 when switched
  // on and 0x05 again when switched off; the other bits stay.
  SetPrjOptions(on ? (o | 0x40u) : (o & ~0x40u));
}

void TSClass_ProjectParams::ClearProperties() {
  SetPrjID(String());
  SetPrjName(String());
  SetPrjAlias(String());
  SetPrjAuthor(String());
  SetPrjDatabaseName(String());
  SetPrjOptions(0);
  SetPrjCreateDate(0);
  // The list object itself stays as the child and only loses its entries.
  if (auto* l = EnhancedProjectParams()) l->FreeAll();
}

void TSClass_ProjectList::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ProjectParams>();
}

void TSClass_ProjectList::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ProjectParams::StaticClassInfo();
}

TSClass_ProjectParams* TSClass_ProjectList::FindProject(StringView projectID) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = dynamic_cast<TSClass_ProjectParams*>(At(i)); p && SameText(p->PrjID(), projectID)) return p;
  return nullptr;
}

TSClass_ProjectParams* TSClass_ProjectList::FindProjectParams(StringView databaseName, StringView projectID) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* p = dynamic_cast<TSClass_ProjectParams*>(At(i));
        p && SameProjectKeyText(p->PrjDatabaseName(), databaseName) && SameProjectKeyText(p->PrjID(), projectID))
      return p;
  return nullptr;
}

// An item with the same key is left as it is, so differing names or options in params do not
// update it.
void TSClass_ProjectList::CheckAddProjectParams(const TSClass_ProjectParams& params) {
  if (FindProjectParams(params.PrjDatabaseName(), params.PrjID())) return;
  AddProject()->AssignClass(&params);
}

void TSClass_ProjectList::GetGenDataFieldNames(std::vector<String>& list, uint32_t buildOptions) const {
  list.clear();
  const auto& find = ProjectListServices().FindProject;
  std::vector<String> names;
  // Without a callback the loop body does not run, and the result is an empty list.
  for (int i = 0; i < Count() && find; ++i) {
    auto* p = dynamic_cast<TSClass_ProjectParams*>(At(i));
    if (!p) continue;
    TSClass_DatabaseProject* project = find(p->PrjDatabaseName(), p->PrjID());
    TSClass_ObjectTypeDefinitions* otd = project ? project->DatabaseOTD() : nullptr;
    TSClass_ObjectTypes* types = otd ? otd->ObjectTypes() : nullptr;
    for (int t = 0; types && t < types->Count(); ++t) {
      TSClass_TableStructure* s = otd->TableStructureByType(1, false, types->ObjectType(t)->Descriptor(), -1);
      if (!s || !s->FieldDefs()) continue;
      std::vector<TFieldNameEntry> entries;
      s->FieldDefs()->GetFieldNamesExt(entries, buildOptions);
      for (const TFieldNameEntry& e : entries) names.push_back(e.Text);
    }
  }
  // The sort has to ignore case as the comparison below does, because std::unique removes only
  // neighbours. "Top", "AREA", "top" sort to AREA followed by the two spellings of top, of which
  // one remains; which one is not defined.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), [](const String& a, const String& b) { return SameText(a, b); }),
              names.end());
  list.insert(list.end(), names.begin(), names.end());
}

TSClass_ProjectParams* TSClass_ProjectList::AddProject() {
  auto p = TS_Stavix::CreateWithParent(TSClass_ProjectParams::StaticClassInfo(), this);
  // The smart pointer gives up the item here, so leaving this function does not free what Insert
  // has put into the list.
  auto* raw = static_cast<TSClass_ProjectParams*>(p.release());
  Insert(raw);
  return raw;
}

}  // namespace stavix
