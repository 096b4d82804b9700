// Table-structure look-ups of a schema.
#include <algorithm>
#include <mutex>
#include <set>

#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_StringList.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_ObjectTypeListViews.h"
#include "model/TS_SystemStructures.h"

namespace stavix {

namespace {

// AddQueryObjectTypeTables takes a table only when its kind is in this set and in the caller's
// kinds as well. Kinds 11 to 14 and 17 are absent, so asking for them there adds nothing.
const std::set<int> kLocationTableKinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 18, 19};

// The comparison is exact, letter case included. A text shorter than the prefix fails before
// substr is reached, and an empty prefix matches every text.
bool StartsWithExact(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool IsRegisterName(StringView n) { return SameText(n, u"LOCREG") || SameText(n, u"FILREG") || SameText(n, u"PRBREG"); }

// A null result covers both a system library that is not there and a name it does not know, so
// callers test one pointer only.
TSClass_TableStructure* SystemStructure(StringView desc) {
  TSClass_SystemStructures* sys = SystemStructures();
  return sys ? sys->GetSystemStructure(desc) : nullptr;
}

}  // namespace

// Collects the tables that most look-ups below walk through. An empty object type means the whole
// schema, in schema order; a known one gives its own tables, in the order of its name list; an
// unknown one gives false and an empty vector. The pointers lead into the schema and the lock
// taken here ends on return, so a caller has to hold its own read lock while using them. Callers
// that must not search the whole schema test for an empty object type first.
bool TSClass_ObjectTypeDefinitions::Candidates(StringView objectType,
                                               std::vector<TSClass_TableStructure*>& out) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  out.clear();
  if (objectType.empty()) {
    for (int i = 0; i < all->Count(); ++i) out.push_back(all->Structure(i));
    return true;
  }
  TSClass_ObjectType* t = ObjectTypes()->ObjectTypeByDescriptor(objectType);
  if (!t) return false;
  // A name listed by the object type without a structure in the schema is left out, so the result
  // can be shorter than the name list and holds no null.
  for (const String& name : t->GetTableNames())
    if (TSClass_TableStructure* s = all->TableStructureByDescriptor(name)) out.push_back(s);
  return true;
}

// --- by descriptor ---

TSClass_TableStructure* TSClass_ObjectTypeDefinitions::TableStructureByDescriptorUnlocked(
    StringView strDesc, StringView objectType) const {
  // With an object type given, the table must also be in that type's name list. A table that
  // exists in the schema but belongs to other types gives null.
  if (!objectType.empty()) {
    TSClass_ObjectType* t = ObjectTypes()->ObjectTypeByDescriptor(objectType);
    if (!t || !t->HasTableName(strDesc)) return nullptr;
  }
  return TableStructures()->TableStructureByDescriptor(strDesc);
}

// Takes the read lock and leaves the work to the variant that takes none itself. Other look-ups
// call this one while already holding the read lock, so the lock has to allow being taken again by
// the same thread.
TSClass_TableStructure* TSClass_ObjectTypeDefinitions::TableStructureByDescriptor(StringView strDesc,
                                                                                  StringView objectType) const {
  SchemaReadLock lock(*this);
  return TableStructureByDescriptorUnlocked(strDesc, objectType);
}

// Some descriptors stand for a table kind and not for one table: "SV_V7", for example, is answered
// by the table of kind 19, whatever its own descriptor is. These patterns are case-sensitive and
// final. When the object type has no table of that kind the result is null, with no second try by
// descriptor.
TSClass_TableStructure* TSClass_ObjectTypeDefinitions::TableStructureByDescriptorExt(StringView strDesc,
                                                                                     StringView objectType) const {
  SchemaReadLock lock(*this);
  if (strDesc == u"->SMPSND" || strDesc == u"->MESSND") return TableStructureByType(11, false, objectType, -1);
  if (StartsWithExact(strDesc, u"SV_V")) return TableStructureByType(19, false, objectType, -1);
  if (StartsWithExact(strDesc, u"HNMT")) return TableStructureByType(23, false, objectType, -1);
  if (StartsWithExact(strDesc, u"ABRT")) return TableStructureByType(6, false, objectType, -1);
  return TableStructureByDescriptor(strDesc, objectType);
}

// Uses the same pattern rules as TableStructureByDescriptorExt, but reports the kind stored in the
// table found. 0 means that no table was found.
int TSClass_ObjectTypeDefinitions::TableStructureTypeByDescriptorExt(StringView strDesc,
                                                                     StringView objectType) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByDescriptorExt(strDesc, objectType);
  return s ? s->Description()->Tab_Type() : 0;
}

// --- by kind ---

TSClass_TableStructure* TSClass_ObjectTypeDefinitions::TableStructureByTypeUnlocked(int tableType,
                                                                                    bool ignoreUnvisible,
                                                                                    StringView objectType,
                                                                                    int64_t tableOption) const {
  std::vector<TSClass_TableStructure*> c;
  // Candidates locks only for its own run, while the structures it returns are read in the loop
  // below. The caller therefore has to hold the lock around this whole method, as
  // TableStructureByType does.
  if (!Candidates(objectType, c)) return nullptr;
  TSClass_TableStructure* found = nullptr;
  for (TSClass_TableStructure* s : c) {
    TSClass_TableDescription* d = s->Description();
    if (d->Tab_Type() != tableType) continue;
    if (ignoreUnvisible && d->UnVisible()) continue;
    // -1 accepts any options. Every other value is compared with the whole option word and not bit
    // by bit, so a table with options 5 is found by 5 but not by 1 or 4.
    if (tableOption != -1 && int64_t(d->Tab_Opt()) != tableOption) continue;
    // The first match is kept until a main table turns up. With matches A, B (main) and C the
    // result is B, because C does not replace it; if C were a main table too, C would win. Without
    // a main table it stays A.
    if (!found || d->IsMainTab()) found = s;
  }
  return found;
}

TSClass_TableStructure* TSClass_ObjectTypeDefinitions::TableStructureByType(int tableType, bool ignoreUnvisible,
                                                                            StringView objectType,
                                                                            int64_t tableOption) const {
  SchemaReadLock lock(*this);
  return TableStructureByTypeUnlocked(tableType, ignoreUnvisible, objectType, tableOption);
}

String TSClass_ObjectTypeDefinitions::TableStructureDescByType(int tableType, bool ignoreUnvisible,
                                                               StringView objectType, int64_t tableOption) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByType(tableType, ignoreUnvisible, objectType, tableOption);
  return s ? s->Description()->Tab_Desc() : String();
}

bool TSClass_ObjectTypeDefinitions::HasTableStructureWithTableClassData() const {
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i)
    if (all->Structure(i)->Description()->IsClassData()) return true;
  return false;
}

// Takes the first main table in schema order that passes the structure check for the kind. When
// there is none, mainDesc keeps the value the caller put in, so it has to be initialised
// beforehand.
void TSClass_ObjectTypeDefinitions::SetTableMainStructureDesc(int tableType, String& mainDesc) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    if (s->ObjectTypeStructureOK(tableType) && s->Description()->IsMainTab()) {
      mainDesc = s->Description()->Tab_Desc();
      return;
    }
  }
}

bool TSClass_ObjectTypeDefinitions::ObjectTypeHasCheckedDefaultTable(StringView objectType) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByType(1, false, objectType, -1);
  return s && s->DefaultTableChecked;
}

// An object type without a table of kind 1 gets false, just like one whose table holds class data.
bool TSClass_ObjectTypeDefinitions::GeneralDataGridAllowed(StringView objectType) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByType(1, false, objectType, -1);
  return s && !s->Description()->IsClassData();
}

// --- well design, layers, DIN forms ---

bool TSClass_ObjectTypeDefinitions::HasWellDesignTables(bool ignoreUnvisible, StringView objectType) const {
  SchemaReadLock lock(*this);
  for (int k : {4, 15, 5, 6, 7, 3})
    if (HasTableStructureByType(k, ignoreUnvisible, objectType)) return true;
  return false;
}

String TSClass_ObjectTypeDefinitions::FindWellDesignTableDesc(bool workWithVersions) const {
  SchemaReadLock lock(*this);
  std::vector<int> kinds;
  // Kind 3 also closes the fixed list below, so this entry changes only its rank. In a schema with
  // tables of kinds 3 and 5, working with versions gives the table of kind 3, and working without
  // them the one of kind 5. The repeated look-up of kind 3 at the end does no harm.
  if (workWithVersions) kinds.push_back(3);
  for (int k : {4, 15, 5, 6, 7, 3}) kinds.push_back(k);
  for (int k : kinds) {
    // Invisible tables count here, and the empty object type makes the search cover the whole
    // schema.
    String d = TableStructureDescByType(k, false, {}, -1);
    if (!d.empty()) return d;
  }
  return String();
}

String TSClass_ObjectTypeDefinitions::FindLayerTableDesc(const String& previousTable) const {
  SchemaReadLock lock(*this);
  // A previous choice is kept as long as its table exists, without a look at its kind or
  // visibility. Only otherwise is a visible table of kind 2 sought, then one of kind 19; the
  // result is empty when both are missing.
  if (TableStructureByDescriptor(previousTable)) return previousTable;
  String d = TableStructureDescByType(2, true, {}, -1);
  if (d.empty()) d = TableStructureDescByType(19, true, {}, -1);
  return d;
}

// Appends to the list without clearing it, and leaves it as it was for an unknown object type.
// HasDIN4022PrintTableNames depends on passing a fresh list, since it judges by whether the list
// is empty.
void TSClass_ObjectTypeDefinitions::GetDIN4022PrintTableNames(std::vector<String>& list,
                                                              StringView objectType) const {
  SchemaReadLock lock(*this);
  std::vector<TSClass_TableStructure*> c;
  if (!Candidates(objectType, c)) return;
  for (TSClass_TableStructure* s : c)
    if (s->Description()->CanPrintDIN4022()) list.push_back(s->Description()->DisplayNameDesc());
}

bool TSClass_ObjectTypeDefinitions::HasDIN4022PrintTableNames(StringView objectType) const {
  SchemaReadLock lock(*this);
  std::vector<String> l;
  GetDIN4022PrintTableNames(l, objectType);
  return !l.empty();
}

String TSClass_ObjectTypeDefinitions::GetDINFormularTabDesc() const {
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    // Narrower than GetDIN4022PrintTableNames, which takes a printable table of any kind: here the
    // structure must also pass the check for kind 2 or 19. The first one in schema order wins.
    if ((s->ObjectTypeStructureOK(2) || s->ObjectTypeStructureOK(19)) && s->Description()->CanPrintDIN4022())
      return s->Description()->Tab_Desc();
  }
  return String();
}

// --- ground descriptions ---

void TSClass_ObjectTypeDefinitions::GetObjectGroundDescriptionStructureDescriptors(std::vector<String>& list,
                                                                                   StringView objectType) const {
  SchemaReadLock lock(*this);
  std::vector<TSClass_TableStructure*> c;
  if (!Candidates(objectType, c)) return;
  for (TSClass_TableStructure* s : c)
    if (s->Description()->IsObjectGroundDescription()) list.push_back(s->Description()->Tab_Desc());
}

// With several ground-description tables the first candidate decides: schema order for an empty
// object type, otherwise the order of the type's name list.
String TSClass_ObjectTypeDefinitions::GetObjectGroundDescriptionStructureDescriptor(StringView objectType) const {
  SchemaReadLock lock(*this);
  std::vector<String> l;
  GetObjectGroundDescriptionStructureDescriptors(l, objectType);
  return l.empty() ? String() : l.front();
}

// Reduces a selection that begins with the ground-description descriptor to that descriptor. With
// the descriptor "ABC", the selection "ABC.X" becomes "ABC", while "XYZ.X" comes back unchanged.
// It is a plain prefix test that asks for no delimiter.
String TSClass_ObjectTypeDefinitions::GetObjectGroundDescriptionSelection(const String& aSelectionObject) const {
  SchemaReadLock lock(*this);
  String d = GetObjectGroundDescriptionStructureDescriptor();
  return StartsWithExact(aSelectionObject, d) ? d : aSelectionObject;
}

// --- inventory types and registers ---

TSClass_TableStructure* TSClass_ObjectTypeDefinitions::FindInvTypeStructure(StringView invType) const {
  // Searches the whole schema, so a code shared by several tables leads to the first of them. The
  // look-ups of kind and object type by code build on this choice.
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i)
    if (SameText(all->Structure(i)->Description()->Tab_InvestigationType(), invType)) return all->Structure(i);
  return nullptr;
}

int TSClass_ObjectTypeDefinitions::TableStructureTypeByInvType(StringView invTypeDesc) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = FindInvTypeStructure(invTypeDesc);
  return s ? s->Description()->Tab_Type() : 0;
}

String TSClass_ObjectTypeDefinitions::FindObjectTypeDescriptorForInvType(StringView invType) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = FindInvTypeStructure(invType);
  if (!s) return String();
  // Goes from the code to its first table, and from there to the first object type listing that
  // table. The result is empty when either step finds nothing.
  TSClass_ObjectType* t = FindObjectTypeByTable(s->Description()->Tab_Desc());
  return t ? t->Descriptor() : String();
}

void TSClass_ObjectTypeDefinitions::GetObjectTypeInvTypes(StringView objectType, std::vector<String>& list) const {
  SchemaReadLock lock(*this);
  // Stops unknown object types before Candidates is asked, which is why its return value needs no
  // test below.
  if (!FindObjectType(objectType, false)) return;
  std::vector<TSClass_TableStructure*> c;
  Candidates(objectType, c);
  for (TSClass_TableStructure* s : c) {
    String code = s->Description()->Tab_InvestigationType();
    // Only codes of exactly three characters count, so tables with an empty code drop out. The
    // duplicate check covers what the caller's list already held: with "ABC" in the list, a type
    // with the codes "ABC", "" and "XYZ" adds just "XYZ". GetAllInvTypes and GetObjectInvTypes
    // need this to build one list over several types.
    if (code.size() == 3 && std::find(list.begin(), list.end(), code) == list.end()) list.push_back(code);
  }
}

void TSClass_ObjectTypeDefinitions::GetAllInvTypes(std::vector<String>& list) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i) GetObjectTypeInvTypes(types->ObjectType(i)->Descriptor(), list);
}

void TSClass_ObjectTypeDefinitions::GetObjectInvTypes(const std::vector<String>& objectTypes,
                                                      std::vector<String>& list) const {
  SchemaReadLock lock(*this);
  for (const String& d : objectTypes) GetObjectTypeInvTypes(d, list);
}

bool TSClass_ObjectTypeDefinitions::ObjectTypeHasInvType(StringView objectType, StringView invType) const {
  SchemaReadLock lock(*this);
  std::vector<TSClass_TableStructure*> c;
  // Candidates would take an empty object type as the whole schema, and a code of some unrelated
  // type would then count as a hit.
  if (objectType.empty() || !Candidates(objectType, c)) return false;
  for (TSClass_TableStructure* s : c)
    if (SameText(s->Description()->Tab_InvestigationType(), invType)) return true;
  return false;
}

// Gives 2 for kind 9, 1 for kinds 6, 8, 29 and 31, and 0 when no table decides. A table with the
// right code but another kind does not end the search, so a later table with the same code can
// still settle the answer. The code compared is GetInvTypeDesc, not Tab_InvestigationType as in
// FindInvTypeStructure.
int TSClass_ObjectTypeDefinitions::GetRegisterType(StringView invType) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableDescription* d = all->Structure(i)->Description();
    if (!SameText(d->GetInvTypeDesc(), invType)) continue;
    int k = d->Tab_Type();
    if (k == 9) return 2;
    if (k == 6 || k == 8 || k == 29 || k == 31) return 1;
  }
  return 0;
}

// True needs both option 3 on the object type and a table that passes the check for kind 12. The
// two output parameters are written only then, so a caller must not read them after false.
bool TSClass_ObjectTypeDefinitions::ObjectTypeNeedLink(StringView objectType, TSClass_TableStructure*& lnkStr,
                                                       String& anInvT) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(objectType, false);
  if (!t || !t->Option(3)) return false;
  std::vector<TSClass_TableStructure*> c;
  Candidates(objectType, c);
  for (TSClass_TableStructure* s : c)
    if (s->ObjectTypeStructureOK(12)) {
      lnkStr = s;
      anInvT = s->Description()->GetInvTypeDesc();
      return true;
    }
  return false;
}

TObjectLinkType TSClass_ObjectTypeDefinitions::ObjectLinkType() const {
  SchemaReadLock lock(*this);
  // Kind 12 is asked first and takes precedence: a schema with tables of kinds 12 and 14 counts as
  // ltLocLinked.
  if (HasTableStructureByType(12, false)) return TObjectLinkType::ltLocLinked;
  if (HasTableStructureByType(14, false)) return TObjectLinkType::ltPrbLinked;
  return TObjectLinkType::ltNotLinked;
}

bool TSClass_ObjectTypeDefinitions::ObjectTypeHasNoDeleteRecordFlags(StringView objectType) const {
  SchemaReadLock lock(*this);
  std::vector<TSClass_TableStructure*> c;
  if (objectType.empty() || !Candidates(objectType, c)) return false;
  for (TSClass_TableStructure* s : c)
    if (!s->Description()->AllowDeleteRecord()) return true;
  return false;
}

// --- object types by table ---

String TSClass_ObjectTypeDefinitions::GetObjectTypesByTabList(const std::vector<String>& tabList,
                                                              std::vector<String>* locTypesList, int abTab,
                                                              bool mustHaveAll) const {
  SchemaReadLock lock(*this);
  if (locTypesList) locTypesList->clear();
  String names;
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i) {
    TSClass_ObjectType* t = types->ObjectType(i);
    bool any = false, all = true;
    // Tables before abTab are not looked at, and a negative abTab counts as 0. For the list A, B,
    // C with abTab 1, a type that has only B passes when one table is enough and fails when
    // mustHaveAll is set. If nothing is left to test, "all" stays true and "any" false, so
    // mustHaveAll then takes every object type and the other mode none.
    for (size_t k = size_t(std::max(0, abTab)); k < tabList.size(); ++k) {
      bool has = t->HasTableName(tabList[k]);
      any = any || has;
      all = all && has;
    }
    if (!(mustHaveAll ? all : any)) continue;
    // Descriptors and display names are added in the same pass, so entry n of the list belongs to
    // the n-th name in the returned text.
    if (locTypesList) locTypesList->push_back(t->Descriptor());
    if (!names.empty()) names += u", ";
    names += t->DisplayNameUILocalized();
  }
  return names;
}

TSClass_ObjectType* TSClass_ObjectTypeDefinitions::FindObjectTypeByTable(StringView tableDescriptor) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i)
    if (types->ObjectType(i)->HasTableName(tableDescriptor)) return types->ObjectType(i);
  return nullptr;
}

String TSClass_ObjectTypeDefinitions::FindObjectTypeDescByTable(StringView tableDescriptor) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectTypeByTable(tableDescriptor);
  return t ? t->Descriptor() : String();
}

// --- system tables for queries ---

bool TSClass_ObjectTypeDefinitions::FindStavixLOCTab(StringView name, TSClass_TableStructure& ts) const {
  SchemaReadLock lock(*this);
  // The registers come from the system structures, and a missing one gives false without a try in
  // the schema. The spelling must match exactly, unlike in IsRegisterName.
  if (name == u"LOCREG" || name == u"FILREG" || name == u"PRBREG") {
    TSClass_TableStructure* s = SystemStructure(name);
    if (!s) return false;
    ts.AssignClass(s);
    return true;
  }
  TSClass_TableStructure* s = TableStructureByDescriptor(name);
  if (!s) return false;
  ts.AssignClass(s);
  // The project-ID field goes into the caller's structure and not into the schema's. The registers
  // above are handed over without it.
  ts.FieldDefs()->AddFieldPrjID();
  return true;
}

bool TSClass_ObjectTypeDefinitions::FindStavixHISTab(StringView name, TSClass_TableStructure& ts) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByDescriptor(name);
  if (!s || !s->HistoryTableFieldDefs) return false;
  ts.AssignClass(s);
  // The whole structure has to be assigned before its field definitions are exchanged for those of
  // the history table and the name is changed; in the other order the assignment would replace
  // both. The new name is built from the source structure s.
  ts.FieldDefs()->AssignClass(s->HistoryTableFieldDefs.get());
  ts.Description()->SetDisplayNameCLDefault(GetMessage(5841) + u": " + s->Description()->DisplayNameCLDefault());
  return true;
}

bool TSClass_ObjectTypeDefinitions::FindStavixSLQTab(StringView name, TSClass_TableStructure& ts) const {
  SchemaReadLock lock(*this);
  // Query names are turned into the names of the system structures, so "LAYER" looks up
  // "SLQLAYER". Other names pass unchanged, which lets a caller give "SLQLAYER" directly.
  String sys(name);
  if (SameText(name, u"LAYER"))
    sys = u"SLQLAYER";
  else if (SameText(name, u"EXECUTE"))
    sys = u"SLQEXEC";
  else if (SameText(name, u"RESDESC"))
    sys = u"SLQDESC";
  TSClass_TableStructure* s = SystemStructure(sys);
  if (!s) return false;
  ts.AssignClass(s);
  return true;
}

bool TSClass_ObjectTypeDefinitions::FindStavixADCTab(StringView name, TSClass_TableStructure& ts) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = SystemStructure(name);
  // The schema is asked second, so a system structure hides a schema table of the same name.
  if (!s) s = TableStructureByDescriptor(name);
  if (!s) return false;
  ts.AssignClass(s);
  return true;
}

bool TSClass_ObjectTypeDefinitions::HasCheckedHistoryTable(StringView tableDesc) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByDescriptor(tableDesc);
  return s && s->HistoryTableFieldDefs;
}

String TSClass_ObjectTypeDefinitions::GetTableDisplayName(StringView tableDesc) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = IsRegisterName(tableDesc) || SameText(tableDesc, u"SLQLAYER")
                                  ? SystemStructure(tableDesc)
                                  : TableStructureByDescriptor(tableDesc);
  return s ? s->Description()->DisplayNameUILocalized() : String();
}

// --- query tables ---

void TSClass_ObjectTypeDefinitions::AddQueryObjectTypeTables(StringView objectType, TStringObjectList& list,
                                                             const String& prefix, const TTableKinds& tabs) const {
  // The list is emptied first and stays empty for an empty or unknown object type. Its order is
  // fixed: main tables, then LOCREG, then the rest. With the prefix "Q", a main table "AAA" and
  // another table "BBB" the lines are "Q_LOC_AAA", "Q_LOC_LOCREG" and "Q_LOC_BBB".
  SchemaReadLock lock(*this);
  list.clear();
  std::vector<TSClass_TableStructure*> c;
  if (objectType.empty() || !Candidates(objectType, c)) return;
  auto qualifies = [&](TSClass_TableStructure* s) {
    int k = s->Description()->Tab_Type();
    return tabs.count(k) && kLocationTableKinds.count(k);
  };
  for (TSClass_TableStructure* s : c)
    if (s->Description()->IsMainTab() && qualifies(s)) list.emplace_back(prefix + u"_LOC_" + s->Description()->Tab_Desc(), s);
  // This line is added for every known object type, even when no table qualifies. It carries a
  // null object, so readers of the list have to test the pointer before using it.
  list.emplace_back(prefix + u"_LOC_" + u"LOCREG", nullptr);
  for (TSClass_TableStructure* s : c)
    if (!s->Description()->IsMainTab() && qualifies(s))
      list.emplace_back(prefix + u"_LOC_" + s->Description()->Tab_Desc(), s);
}

// --- fields ---

TSClass_FieldDef* TSClass_ObjectTypeDefinitions::GetTableField(StringView tabName, StringView fldName,
                                                               int& fldIdx) const {
  SchemaReadLock lock(*this);
  // Set before the table is sought, so the index is -1 both for an unknown table and for an
  // unknown field. The pointer returned on success leads into the schema's own definition.
  fldIdx = -1;
  TSClass_TableStructure* s = TableStructureByDescriptor(tabName);
  if (!s) return nullptr;
  fldIdx = s->FieldDefs()->FindFieldIndex(fldName);
  return fldIdx >= 0 ? s->FieldDefs()->Field(fldIdx) : nullptr;
}

bool TSClass_ObjectTypeDefinitions::TableHasField(StringView tabName, StringView fldName) const {
  SchemaReadLock lock(*this);
  int i;
  return GetTableField(tabName, fldName, i) != nullptr;
}

bool TSClass_ObjectTypeDefinitions::FindTableField(StringView tabVarName, TSClass_FieldDef& field) const {
  SchemaReadLock lock(*this);
  if (tabVarName.empty()) return false;
  // Only the first dot separates: "LOCREG.LOCID" gives the table "LOCREG" and the field "LOCID",
  // while "A.B.C" gives "A" and "B.C". Without a dot the whole text is the table and the field
  // name is empty. The caller's field is assigned only when a definition was found.
  size_t dot = tabVarName.find(u'.');
  StringView table = tabVarName.substr(0, dot);
  StringView name = dot == StringView::npos ? StringView() : tabVarName.substr(dot + 1);
  TSClass_FieldDef* f = nullptr;
  if (IsRegisterName(table)) {
    if (TSClass_TableStructure* s = SystemStructure(table)) f = s->FieldDefs()->FindFieldDef(name);
  } else {
    int i;
    f = GetTableField(table, name, i);
  }
  if (!f) return false;
  field.AssignClass(f);
  return true;
}

TSClass_FieldDef* TSClass_ObjectTypeDefinitions::FindGeneralDataField(StringView objectType,
                                                                      StringView fieldName) const {
  SchemaReadLock lock(*this);
  std::vector<TSClass_TableStructure*> c;
  if (objectType.empty() || !Candidates(objectType, c)) return nullptr;
  // An object type can have several tables that pass the check for kind 1. The first one holding
  // the field answers, in the order of the type's table names.
  for (TSClass_TableStructure* s : c)
    if (s->ObjectTypeStructureOK(1))
      if (TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(fieldName)) return f;
  return nullptr;
}

void TSClass_ObjectTypeDefinitions::CorrectFieldEntriesByObjectTypeDef(TSClass_FieldDefs& fieldDefs) const {
  SchemaReadLock lock(*this);
  // One scratch definition serves all entries; FindTableField fills it anew before it is read.
  // Entries it cannot resolve are skipped and keep their attributes. The name is not among the
  // attributes taken over, so a resolved entry keeps its "table.field" spelling.
  auto ref = TS_Stavix::CreateRoot<TSClass_FieldDef>();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    TSClass_FieldDef* f = fieldDefs.Field(i);
    if (!FindTableField(f->Field_Name(), *ref)) continue;
    f->SetField_Len(ref->Field_Len());
    f->SetField_Dec(ref->Field_Dec());
    f->SetField_Opt(ref->Field_Opt());
    f->SetField_Long(ref->Field_Long());
    f->SetField_Dic(ref->Field_Dic());
    f->SetField_Grp(ref->Field_Grp());
    f->SetField_Unit(ref->Field_Unit());
    f->SetField_FmtText(ref->Field_Fmt());
    f->SetField_Def(ref->Field_Def());
    f->SetField_Fmt();
  }
}

TS_Stavix* TSClass_ObjectTypeDefinitions::GetFieldDictionary(StringView tableDesc, StringView fieldDesc) const {
  SchemaReadLock lock(*this);
  int i;
  TSClass_FieldDef* f = GetTableField(tableDesc, fieldDesc, i);
  if (!f || f->Field_Dic().empty()) return nullptr;
  return ModelGetDictionary(f->Field_Dic());
}

// Splits a variable into its pool prefix and the name used in that pool. "SLQLAYER.X" gives "SLQ_"
// and "LAYER.X"; "ABC.X" gives "LOC_" and stays "ABC.X". aVar must not be a view of pool or
// resVar, because both are written before the rest of aVar is read.
void TSClass_ObjectTypeDefinitions::GetPoolAndTabVar(StringView aVar, String& pool, String& resVar) {
  size_t dot = aVar.find(u'.');
  StringView table = aVar.substr(0, dot);
  pool = u"LOC_";
  if (SameText(table, u"SLQLAYER")) {
    pool = u"SLQ_";
    resVar = u"LAYER";
    if (dot != StringView::npos) resVar += u"." + String(aVar.substr(dot + 1));
  } else {
    resVar = String(aVar);
  }
}

// --- table-name and field-name lists ---

void TSClass_ObjectTypeDefinitions::AddTableNames(TStringObjectList& list, const TTableKinds& tabs,
                                                  TLTO_BuildTableListOptions o, StringView objectType) const {
  SchemaReadLock lock(*this);
  std::vector<TSClass_TableStructure*> c;
  if (!Candidates(objectType, c)) return;
  for (TSClass_TableStructure* s : c) {
    TSClass_TableDescription* d = s->Description();
    int k = d->Tab_Type();
    // Three conditions apply together: a kind of at most 255, a kind the caller asked for, and a
    // structure that passes the check for its own kind.
    if (k > 255 || !tabs.count(k) || !s->ObjectTypeStructureOK(k)) continue;
    if ((o & BTLOpt(lbtlo_excludeUnvisible)) && d->UnVisible()) continue;
    if ((o & BTLOpt(lbtlo_onlyCalculatedTables)) && !d->IsCalculated()) continue;
    // When both localising options are set, the IP name wins over the UI name; with neither, the
    // default name is used.
    String name = (o & BTLOpt(lbtlo_localizeIPName))   ? d->DisplayNameIPLocalized()
                  : (o & BTLOpt(lbtlo_localizeUIName)) ? d->DisplayNameUILocalized()
                                                       : d->DisplayNameCLDefault();
    String prefix = (o & BTLOpt(lbtlo_addImageIndex)) ? SDO_IntText(s->GetClassImageIndex()) + u"\t" : String();
    // A line reads "name [descriptor]", preceded by the image index and a tab when asked for, as
    // in "12", tab, "Name [ABC]". GetFieldNamesExt reads the descriptor back out of the brackets,
    // so this form must not change on its own.
    list.emplace_back(prefix + name + u" [" + d->Tab_Desc() + u"]", s);
    // Adds a line for each description type below its table, with the same structure as object. An
    // unset hook adds none.
    if ((o & BTLOpt(lbtlo_UGL_AddDescriptionTypes)) && d->IsObjectGroundDescription() &&
        ModelServices().GroundDescriptionTypes)
      for (const String& t : ModelServices().GroundDescriptionTypes(d->Tab_Desc())) list.emplace_back(prefix + t, s);
  }
}

void TSClass_ObjectTypeDefinitions::AddTableNamesImages(TStringObjectList& list, const TTableKinds& tabs) const {
  SchemaReadLock lock(*this);
  AddTableNames(list, tabs,
                BTLOpt(lbtlo_excludeUnvisible) | BTLOpt(lbtlo_addImageIndex) | BTLOpt(lbtlo_localizeUIName));
}

// Counts the lines AddTableNames would write. With lbtlo_UGL_AddDescriptionTypes the description
// types are counted too, so the number can exceed that of the tables.
int TSClass_ObjectTypeDefinitions::CountTables(const TTableKinds& tabs, TLTO_BuildTableListOptions o,
                                               StringView objectType) const {
  SchemaReadLock lock(*this);
  TStringObjectList l;
  AddTableNames(l, tabs, o, objectType);
  return int(l.size());
}

void TSClass_ObjectTypeDefinitions::GetFieldNamesExt(StringView tableDescriptor, std::vector<TFieldNameEntry>& list,
                                                     TLTO_BuildFieldListOptions options, const String& prefix,
                                                     int startField, int endField) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByDescriptor(tableDescriptor);
  if (s) s->FieldDefs()->GetFieldNamesExt(list, options, prefix, startField, endField);
}

void TSClass_ObjectTypeDefinitions::GetFieldNamesExt(std::vector<TFieldNameEntry>& list, const TTableKinds& tabs,
                                                     TLTO_BuildFieldListOptions options, int /*startField*/,
                                                     StringView objectType) const {
  SchemaReadLock lock(*this);
  TStringObjectList tables;
  AddTableNames(tables, tabs, 0, objectType);
  std::set<String> names;
  std::vector<TFieldNameEntry> gathered;
  for (const auto& [line, obj] : tables) {
    String desc = Ext_Str::ExtractBracketed(line, u'[', u']');
    std::vector<TFieldNameEntry> fields;
    GetFieldNamesExt(desc, fields, options);
    // A text that occurs in several tables is taken once, from the first table that has it, and
    // the entry's field is then the one of that table.
    for (TFieldNameEntry& e : fields)
      if (names.insert(e.Text).second) gathered.push_back(e);
  }
  // Only the newly gathered entries are sorted, by plain string comparison. What the caller's list
  // already held stays in front in its old order.
  std::sort(gathered.begin(), gathered.end(),
            [](const TFieldNameEntry& a, const TFieldNameEntry& b) { return a.Text < b.Text; });
  list.insert(list.end(), gathered.begin(), gathered.end());
}

void TSClass_ObjectTypeDefinitions::ListViewUI_GetFieldNamesExt(TSE_CustomListViewHandler& handler,
                                                                const TTableKinds& tabs,
                                                                TLTO_BuildFieldListOptions options, int startField,
                                                                StringView objectType) const {
  // Takes no lock of its own: the look-up locks for its own run, and the list view is filled after
  // that lock has ended.
  std::vector<TFieldNameEntry> fields;
  GetFieldNamesExt(fields, tabs, options, startField, objectType);
  TStringObjectList lines;
  lines.reserve(fields.size());
  for (const TFieldNameEntry& f : fields) lines.emplace_back(f.Text, f.Field);
  ListViewUI_SetDescItems(handler, lines);
}

// --- run-time structures ---

TSClass_TableStructure* TSClass_ObjectTypeDefinitions::AddRuntimeStructure(StringView objectDescriptor,
                                                                           const String& tableDescriptor,
                                                                           const String& tableDisplayName,
                                                                           uint32_t tableOptions, uint16_t tableType,
                                                                           uint16_t tableTRC) {
  // The structure is completed before the write lock is taken, which keeps the locked part short.
  // LOCID and RECID are its first two fields.
  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  TSClass_TableDescription* d = s->Description();
  d->SetTab_Desc(tableDescriptor);
  d->SetDisplayNameCLDefault(tableDisplayName);
  d->SetTab_Opt(tableOptions);
  d->SetTab_Type(tableType);
  d->SetTab_LanguageID(tableTRC);
  s->FieldDefs()->AddField(u"LOCID", u"N", 4, 0, u"LOCID");
  s->FieldDefs()->AddField(u"RECID", u"N", 4, 0, u"RECID");
  s->ObjectTypeStructureChecked = true;
  // Request threads may read the schema meanwhile: the addition is made
  // under the schema's lock (the look-ups take it shared).
  SchemaWriteLock lock(*this);
  auto* added = static_cast<TSClass_TableStructure*>(TableStructures()->AddClassCopyToCollection(*s));
  // Set again on the structure in the collection, so the mark does not depend on the copy carrying
  // it over. The caller gets this structure and not the local one.
  added->ObjectTypeStructureChecked = true;
  // For an unknown object type the table is still in the schema, but no type lists it, so only
  // look-ups without an object type find it.
  if (TSClass_ObjectType* t = ObjectTypes()->ObjectTypeByDescriptor(objectDescriptor))
    t->TableNames()->AddString(tableDescriptor);
  return added;
}

// Merges the kind 1 tables of an object type into one structure. The table found by kind is
// assigned first and sets the base; the others add only fields whose names are still missing. A
// base with LOCID and NAME and a second table with LOCID and DEPTH give LOCID, NAME, DEPTH. An
// unknown object type leaves the structure untouched.
void TSClass_ObjectTypeDefinitions::GeneralDataBuildTableStructure(StringView objectType,
                                                                   TSClass_TableStructure& structure) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* type = FindObjectType(objectType, false);
  if (!type) return;
  TSClass_TableStructure* head = TableStructureByType(1, false, objectType, -1);
  String headDesc;
  if (head) {
    structure.AssignClass(head);
    headDesc = head->Description()->Tab_Desc();
  }
  std::vector<TSClass_TableStructure*> c;
  Candidates(objectType, c);
  for (TSClass_TableStructure* s : c) {
    // The base table is already in the structure and is skipped. Without one, the fields are added
    // to whatever the caller's structure holds, as nothing clears it here.
    if (!s->ObjectTypeStructureOK(1) || (head && s->Description()->Tab_Desc() == headDesc)) continue;
    TSClass_FieldDefs* f = s->FieldDefs();
    for (int i = 0; i < f->Count(); ++i)
      if (!structure.FieldDefs()->HasField(f->Field(i)->Field_Name()))
        structure.FieldDefs()->AddClassCopyToCollection(*f->Field(i));
  }
  // the object type's own spelling, not the caller's
  structure.Description()->SetTab_Desc(type->Descriptor());
}

}  // namespace stavix
