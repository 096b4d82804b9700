// The schema class: its file, object-type look-ups, variables, input
// categories and user-right table options.
#include "model/TS_ObjectTypeDefinitions.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixLoaded.h"
#include "core/TS_StringList.h"
#include "model/ModelServices.h"
#include "service/TS_MessageStack.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeDefinitions, TS_Stavix)

namespace {

constexpr int16_t kLTPDEFOldStreamClassId = 2081;
// Built at the first call and shared by GetStmIdf and the loader, so the identifier that is
// reported and the one that is checked cannot drift apart.
const TSTMIdf& LTPDEFIdentifier() {
  static const TSTMIdf idf{u"Stavix20-LTPDEF", 2, 2, 0, 0};
  return idf;
}

// The schema locks this thread holds, innermost last.
thread_local std::vector<const std::shared_mutex*> tHeldSchemaLocks;

// A lock is known by the address of its mutex. Holding one schema therefore does not count as
// holding another.
bool HoldsSchemaLock(const std::shared_mutex* m) {
  return std::find(tHeldSchemaLocks.begin(), tHeldSchemaLocks.end(), m) != tHeldSchemaLocks.end();
}

}  // namespace

// If this thread already holds the schema, shared or exclusive, taken_ stays null and the
// destructor releases nothing. Locking a std::shared_mutex twice in one thread is undefined, and a
// nested look-up would also get stuck at the turnstile behind a writer that waits for the outer
// look-up to end.
TSClass_ObjectTypeDefinitions::SchemaReadLock::SchemaReadLock(const TSClass_ObjectTypeDefinitions& defs) {
  if (HoldsSchemaLock(&defs.runtimeLock_)) return;
  { std::lock_guard turn(defs.runtimeTurnstile_); }
  defs.runtimeLock_.lock_shared();
  taken_ = &defs.runtimeLock_;
  tHeldSchemaLocks.push_back(taken_);
}

// Removes the last entry without searching for it, so locks must be released in the reverse order
// of taking them. Local lock objects do this by themselves.
TSClass_ObjectTypeDefinitions::SchemaReadLock::~SchemaReadLock() {
  if (!taken_) return;
  tHeldSchemaLocks.pop_back();
  taken_->unlock_shared();
}

// Write locks do not nest: a thread that holds the schema in either way gets the exception instead
// of waiting for ever.
TSClass_ObjectTypeDefinitions::SchemaWriteLock::SchemaWriteLock(TSClass_ObjectTypeDefinitions& defs)
    : lock_(defs.runtimeLock_) {
  // an addition from inside a look-up would wait for itself
  if (HoldsSchemaLock(&lock_)) throw std::logic_error("schema changed while this thread reads it");
  // Held only until the exclusive lock is won. New readers queue up here meanwhile, and those
  // already reading finish, so the writer gets its turn.
  std::lock_guard turn(defs.runtimeTurnstile_);
  lock_.lock();
  // Entered like a read lock, so look-ups called during the change find the schema held and do not
  // try to lock it.
  tHeldSchemaLocks.push_back(&lock_);
}

TSClass_ObjectTypeDefinitions::SchemaWriteLock::~SchemaWriteLock() {
  tHeldSchemaLocks.pop_back();
  lock_.unlock();
}

// The child numbers 1 and 2 are the ones ObjectTypes() and TableStructures() ask for; they have to
// be changed together.
void TSClass_ObjectTypeDefinitions::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ObjectTypes>(1, 1);
  InitStavixClass<TSClass_TableStructures>(2, 2);
}

// The inherited defaults come first, then the run-time variables, then the table updates.
// LoadLegacy calls this too, once a converted schema has been filled.
void TSClass_ObjectTypeDefinitions::SetDefaults() {
  inherited::SetDefaults();
  AddRuntimeObjectTypeVars();
  CheckStructureUpdate();
}

TSTMIdf TSClass_ObjectTypeDefinitions::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kLTPDEFOldStreamClassId;
  return LTPDEFIdentifier();
}

// Decides by the high version number in the header: from 2 on the content is read and the schema
// rebuilt from it, below that the file goes to LoadLegacy.
void TSClass_ObjectTypeDefinitions::LoadStavixClassFromStream(TStream& s) {
  // Kept because reading the header moves the stream on, and the legacy reader needs it from the
  // beginning.
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, LTPDEFIdentifier());
  if (v.VHi >= 2) {
    const uint8_t mode = TakePendingTextMode();
    auto stored = TS_StavixLoaded::ReadFromStream(s, mode);
    RebuildFromLoaded(*stored);
    return;
  }
  // The legacy record begins with the header just checked.
  s.SetPosition(start);
  LoadLegacy(s);
}

// Reads the old record as an object of its own and lets the registered converter fill this schema
// from it. A missing converter and a stream that yields no object end in the same error.
void TSClass_ObjectTypeDefinitions::LoadLegacy(TStream& s) {
  // The converter of the previous generation's object-type record is
  // registered by the legacy area; without it such a file is unreadable.
  auto& convert = ModelServices().ConvertObjectTypeDefinitions;
  if (!convert) throw EStavixError::CreateRes(1631);
  (void)TakePendingTextMode();
  std::unique_ptr<TSObject> legacy;
  {
    // The inner block ends the reader before the conversion starts.
    TSReader reader(s, 0);
    legacy = reader.Get();
  }
  if (!legacy) throw EStavixError::CreateRes(1631);
  convert(*legacy, *this);
  // The old record is released before the defaults are set, as nothing needs it after the
  // conversion.
  legacy.reset();
  SetDefaults();
}

// --- object types ---

TSClass_ObjectType* TSClass_ObjectTypeDefinitions::FindObjectType(StringView descriptor, bool checkCanCreate) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = ObjectTypes()->ObjectTypeByDescriptor(descriptor);
  // A type without the can-create option (bit 2) counts as not found when the caller asks for
  // creatable ones: options 4 pass, options 3 do not.
  if (t && checkCanCreate && !t->CanCreate()) return nullptr;
  return t;
}

// The lock is taken here although FindObjectType takes it too, so that it also covers reading the
// name from the type found. The inner call sees it held and goes straight on. The look-ups below
// follow the same pattern.
String TSClass_ObjectTypeDefinitions::ObjectTypeDisplayNameIPLocalized(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  return t ? t->DisplayNameIPLocalized() : String();
}

String TSClass_ObjectTypeDefinitions::ObjectTypeDisplayNameUILocalized(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  return t ? t->DisplayNameUILocalized() : String();
}

bool TSClass_ObjectTypeDefinitions::ObjectTypeIsDocumentDescription(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  return t && t->IsDocumentDescription();
}

bool TSClass_ObjectTypeDefinitions::ObjectTypeIsGraphicAttribute(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  return t && t->IsGraphicAttribute();
}

bool TSClass_ObjectTypeDefinitions::ObjectTypeHasDynamicUnits(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  return t && t->HasDynamicUnits();
}

// The ID is that of the type's table of kind 1, unseen tables included; -1 stands for no such
// table.
int32_t TSClass_ObjectTypeDefinitions::FindObjectTypeTranslationID(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = TableStructureByType(1, false, d, -1);
  return s ? s->Description()->Tab_LanguageID() : -1;
}

int32_t TSClass_ObjectTypeDefinitions::FindInvTypeTranslationID(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructure* s = FindInvTypeStructure(d);
  return s ? s->Description()->Tab_LanguageID() : -1;
}

// An object type is tried before a table. If the type exists but yields -1, the descriptor is
// still looked up as a table, so one name can serve both.
int32_t TSClass_ObjectTypeDefinitions::FindMaskTranslationID(StringView d) const {
  SchemaReadLock lock(*this);
  if (FindObjectType(d, false)) {
    int32_t id = FindObjectTypeTranslationID(d);
    if (id != -1) return id;
  }
  TSClass_TableStructure* s = TableStructureByDescriptor(d);
  return s ? s->Description()->Tab_LanguageID() : -1;
}

// Tells whether at least one object type still names the table.
bool TSClass_ObjectTypeDefinitions::NeedStructure(StringView tabDesc) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i)
    if (types->ObjectType(i)->HasTableName(tabDesc)) return true;
  return false;
}

// Touches only the names listed in the object types. The descriptor in the table's own description
// has to be changed separately, as CheckStructureUpdate does.
void TSClass_ObjectTypeDefinitions::ObjectType_ChangeTableDescriptor(StringView aOldDesc, const String& aNewDesc) {
  ObjectTypes()->SetTableDescs(aOldDesc, aNewDesc);
}

// Lists the installed types whose version is below the one required here: version 0 is listed,
// version 1 is not, and a type that is not installed is passed over. UpdateList is not cleared
// first, so the result also reflects entries from before the call.
bool TSClass_ObjectTypeDefinitions::CheckObjectTypesOnlineUpdate() {
  static const std::pair<const char16_t*, uint16_t> kUpdates[] = {{u"ABWASSER", 1}, {u"SSGALTLA", 1}};
  for (const auto& [desc, version] : kUpdates) {
    TSClass_ObjectType* t = FindObjectType(desc, false);
    if (t && t->Version() < version) UpdateList.push_back(desc);
  }
  return !UpdateList.empty();
}

bool TSClass_ObjectTypeDefinitions::ObjectTypeHasFieldsConvertUnits(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  return t && TableStructures()->HasFieldsConvertUnits(t->GetTableNames());
}

void TSClass_ObjectTypeDefinitions::SaveUpdates(const String& destinationFolder) {
  SaveStavixClassToFile(ToUtf8(destinationFolder + u"LTPDEF.SYS"));
}

// Does nothing when the type is already here or the source lacks it. Of the tables it names, only
// those not yet present are copied: for a type with two tables, one of them here already, a single
// structure is added. A name without a structure in the source is skipped.
void TSClass_ObjectTypeDefinitions::AddObjectTypeDef(const TSClass_ObjectTypeDefinitions& source,
                                                     StringView objectTypeDescriptor) {
  // Asked first under the shared lock, so the common case does not hold up other readers.
  if (FindObjectType(objectTypeDescriptor, false)) return;
  SchemaWriteLock lock(*this);
  SchemaReadLock sourceLock(source);
  // another thread may have added it while this one waited for the lock
  if (ObjectTypes()->ObjectTypeByDescriptor(objectTypeDescriptor)) return;
  TSClass_ObjectType* st = source.ObjectTypes()->ObjectTypeByDescriptor(objectTypeDescriptor);
  if (!st) return;
  ObjectTypes()->AddClassCopyToCollection(*st);
  // a structure that another object type brought along already is shared
  for (const String& name : st->GetTableNames())
    if (TSClass_TableStructure* s = source.TableStructures()->TableStructureByDescriptor(name))
      if (!TableStructures()->TableStructureByDescriptor(name)) TableStructures()->AddClassCopyToCollection(*s);
}

// --- variables ---

void TSClass_ObjectTypeDefinitions::AddRuntimeObjectTypeVars() {
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i) {
    types->ObjectType(i)->AddRuntimeObjectTypeVars();
    // Comes after the run-time variables have been added, so that their names are handled as well.
    types->ObjectType(i)->ObjectTypeVars()->ChangeLongNames();
  }
}

void TSClass_ObjectTypeDefinitions::DeleteRuntimeObjectTypeVars() {
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i) types->ObjectType(i)->DeleteRuntimeObjectTypeVars();
}

// Null means an unknown object type. The pointer is used by the other variable look-ups while they
// hold the lock themselves.
TSClass_ObjectTypeVars* TSClass_ObjectTypeDefinitions::FindObjectTypeVars(StringView d) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  return t ? t->ObjectTypeVars() : nullptr;
}

// Property 1 of a variable is its descriptor; the first match in list order is returned.
TSClass_ObjectTypeVar* TSClass_ObjectTypeDefinitions::FindObjectTypeVarByDescriptor(StringView d,
                                                                                    StringView descriptor) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVars* vars = FindObjectTypeVars(d);
  if (!vars) return nullptr;
  for (int i = 0; i < vars->Count(); ++i)
    if (vars->Var(i)->SameTextPV(1, descriptor)) return vars->Var(i);
  return nullptr;
}

// Several variables may share a type; only the first is returned. Use GetSpecialObjectTypeVarList
// to get them all.
TSClass_ObjectTypeVar* TSClass_ObjectTypeDefinitions::FindObjectTypeVarByType(StringView d, int32_t varType) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVars* vars = FindObjectTypeVars(d);
  if (!vars) return nullptr;
  for (int i = 0; i < vars->Count(); ++i)
    if (vars->Var(i)->VarType() == varType) return vars->Var(i);
  return nullptr;
}

// varValue is written only on success, so a default set by the caller survives a miss.
bool TSClass_ObjectTypeDefinitions::GetObjectTypeVarValueByType(StringView d, int32_t varType,
                                                                String& varValue) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVar* v = FindObjectTypeVarByType(d, varType);
  if (!v) return false;
  varValue = v->VarValue();
  return true;
}

// Both the type and the value must match, the value as text. The two output texts stay untouched
// when nothing is found.
bool TSClass_ObjectTypeDefinitions::GetObjectTypeVarInfoByTypeAndValue(StringView d, int32_t varType,
                                                                       StringView varValue, String& varDesc,
                                                                       String& varName) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVars* vars = FindObjectTypeVars(d);
  if (!vars) return false;
  for (int i = 0; i < vars->Count(); ++i) {
    TSClass_ObjectTypeVar* v = vars->Var(i);
    if (v->VarType() == varType && SameText(v->VarValue(), varValue)) {
      varDesc = v->Descriptor();
      varName = v->DisplayNameCLDefault();
      return true;
    }
  }
  return false;
}

bool TSClass_ObjectTypeDefinitions::FindObjectTypeVarDefs(StringView d, StringView descriptor, int32_t& varType,
                                                          String& varValue) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVar* v = FindObjectTypeVarByDescriptor(d, descriptor);
  if (!v) return false;
  varType = v->VarType();
  varValue = v->VarValue();
  return true;
}

// A type of -1 switches that filter off: 27 and -1 lists the variables of type 27, and -1 twice
// lists none. A variable that meets both filters is appended once.
void TSClass_ObjectTypeDefinitions::GetSpecialObjectTypeVarList(StringView d, int32_t vType1, int32_t vType2,
                                                                std::vector<String>& list) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVars* vars = FindObjectTypeVars(d);
  if (!vars) return;
  for (int i = 0; i < vars->Count(); ++i) {
    int32_t k = vars->Var(i)->VarType();
    if ((vType1 != -1 && k == vType1) || (vType2 != -1 && k == vType2))
      list.push_back(vars->Var(i)->ParameterListName());
  }
}

// The value is compared as a number, and a text that is no integer reads as 0. Asking for 0
// therefore also brings variables with such texts.
void TSClass_ObjectTypeDefinitions::AddObjectTypeVarsToList(StringView d, int32_t vType, int32_t vValue,
                                                            std::vector<String>& list) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVars* vars = FindObjectTypeVars(d);
  if (!vars) return;
  for (int i = 0; i < vars->Count(); ++i)
    if (vars->Var(i)->VarType() == vType && vars->Var(i)->VarValueInt() == vValue)
      list.push_back(u"%" + vars->Var(i)->Descriptor());
}

// The display name of a type 27 variable holds the table it applies to. The loop runs to the end,
// so the last match wins, unlike in the look-ups above.
String TSClass_ObjectTypeDefinitions::GetObjectTypeVarsSQLOrder(StringView d, StringView tabDesc) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVars* vars = FindObjectTypeVars(d);
  String r;
  if (!vars) return r;
  for (int i = 0; i < vars->Count(); ++i)
    if (vars->Var(i)->VarType() == 27 && SameText(vars->Var(i)->DisplayNameCLDefault(), tabDesc))
      r = vars->Var(i)->VarValue();
  return r;
}

TTableKinds TSClass_ObjectTypeDefinitions::GetTabSetForObjectTypeVar(const TSClass_ObjectTypeVar& var) const {
  SchemaReadLock lock(*this);
  TTableKinds kinds;
  // the table parts of the variable's $TABLE.FIELD$ macros, read as every
  // macro is read (options, conditions and unit suffixes set aside), each
  // up to a "(" when it has one
  Ext_Str::StringList names, tables;
  Ext_Str::CollectMacroNames(var.VarValue(), names, &tables, false, false, true);
  for (const String& table : tables) {
    const int k = TableStructureTypeByDescriptorExt(table);
    // Keeps the kinds within the range of TTableKinds that stand for a table; 0 and negative
    // results are dropped. Tables of the same kind give one entry.
    if (k >= 1 && k <= 255) kinds.insert(k);
  }
  return kinds;
}

// Variable type 20 belongs to filter registers, 21 to sample registers and 19 to everything else.
// The first variable of that type named "Default", or with the object type's own descriptor, is
// taken; neither has precedence over the other.
TSClass_ObjectTypeVar* TSClass_ObjectTypeDefinitions::FindMesEditObjectNameVar(StringView d,
                                                                               TMesPointRegType regType) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectTypeVars* vars = FindObjectTypeVars(d);
  if (!vars) return nullptr;
  int32_t kind = regType == TMesPointRegType::mprt_FilReg ? 20 : regType == TMesPointRegType::mprt_PrbReg ? 21 : 19;
  for (int i = 0; i < vars->Count(); ++i) {
    TSClass_ObjectTypeVar* v = vars->Var(i);
    if (v->VarType() == kind && (SameText(v->DisplayNameCLDefault(), u"Default") || SameText(v->Descriptor(), d)))
      return v;
  }
  return nullptr;
}

// --- input categories and user rights ---

void TSClass_ObjectTypeDefinitions::InitalizeInputCategories() {
  TSClass_StavixConfig* config = StavixConfig();
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i) {
    TSClass_ObjectType* t = types->ObjectType(i);
    TSClass_ObjectTypeInputCategories* cats = t->InputCategories();
    // Types without categories have nothing to choose from.
    if (!cats || cats->Count() == 0) continue;
    String code;
    if (config && config->GetConfigInputCategories())
      code = config->GetConfigInputCategories()->ObjectTypeInputCategory(t->Descriptor());
    // The configured category comes first and is marked as set by the system. A code counts only
    // if the type itself has it; otherwise the registry is asked.
    if (!code.empty() && cats->HasCategoryCode(code)) {
      t->CurrentInputCategory = code;
      t->SystemInputCategory = true;
      continue;
    }
    // The choice stored for this type. If it is empty or no longer among the categories, the
    // current category stays as it was.
    code = ReadRegString(String(), u"InputCategories", t->Descriptor(), String());
    if (!code.empty() && cats->HasCategoryCode(code)) t->CurrentInputCategory = code;
  }
}

// Both texts are always written; they are empty for an unknown type.
void TSClass_ObjectTypeDefinitions::ObjectTypeInputCategoryInfo(StringView d, String& inputCategory,
                                                                String& inputCategoryName) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(d, false);
  inputCategory = t ? t->CurrentInputCategory : String();
  inputCategoryName = t ? t->GetCurrentInputCategoryName() : String();
}

// Applies rights of type 1 whose selector equals the key. Each value reads TABLE=number, and
// entries that do not fit this form or name an unknown table are skipped. If a table occurs twice,
// the later entry replaces the bits of the earlier one.
void TSClass_ObjectTypeDefinitions::SetUserRightTableOptions(const TSClass_UserRights& userRights,
                                                             const String& selector, const String& parentNodeName,
                                                             bool parentIsGroup) {
  if (userRights.Count() == 0) return;
  String key = selector;
  // A parent node takes the place of the selector: a group named A gives the key "Group=A", any
  // other parent "Query=A".
  if (!parentNodeName.empty()) key = (parentIsGroup ? String(u"Group") : String(u"Query")) + u"=" + parentNodeName;
  constexpr uint32_t kRightBits = (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7);
  for (TS_Object* o : userRights.Items()) {
    auto* r = dynamic_cast<TSClass_UserRight*>(o);
    if (!r || r->Typ() != 1 || !SameText(r->Sel(), key)) continue;
    const String val = r->Val();
    size_t eq = val.find(u'=');
    // Without an equals sign there is no number, and with one at the start there is no table name.
    if (eq == String::npos || eq == 0) continue;
    String table = UpperCaseAscii(val.substr(0, eq));
    int32_t number;
    if (!Ext_Str::TryTextToInt(val.substr(eq + 1), number)) continue;
    TSClass_TableStructure* s = TableStructures()->TableStructureByDescriptor(table);
    if (!s) continue;
    TSClass_TableDescription* d = s->Description();
    // Replaces bits 4 to 7 (mask 240) and keeps the others. With options 19 and the number 32, 19
    // is reduced to 3 and the result is 35; bits of the number outside the mask are ignored.
    d->SetTab_Opt((d->Tab_Opt() & ~kRightBits) | (uint32_t(number) & kRightBits));
  }
}

// Puts a single structure into a temporary schema, so that SetUserRightTableOptions finds it by
// its descriptor and the rules exist only once. The options are changed in the caller's structure
// itself.
void TSClass_ObjectTypeDefinitions::SetUserRightStructureOptions(TSClass_TableStructure& structure,
                                                                 const TSClass_UserRights& userRights,
                                                                 const String& selector, const String& parentNodeName,
                                                                 bool parentIsGroup) {
  if (userRights.Count() == 0) return;
  auto temp = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  TSClass_TableStructures* list = temp->TableStructures();
  list->Insert(&structure);  // held without owning it
  // Takes the structure out of the list again on every way out, exceptions included. Being
  // declared after the temporary schema, it is destroyed before it, so the schema ends without the
  // caller's structure in its list.
  struct Unlink {
    TSClass_TableStructures* l;
    TSClass_TableStructure* s;
    ~Unlink() { l->Delete(s); }
  } unlink{list, &structure};
  temp->SetUserRightTableOptions(userRights, selector, parentNodeName, parentIsGroup);
}

// ---------------------------------------------------------------- global schema

namespace {
// Guards the pointer, not the schema behind it; reading and adding are covered by the schema's own
// locks.
std::mutex gGlobalMutex;
StavixPtr<TSClass_ObjectTypeDefinitions> gGlobal;
}  // namespace

// Null before the schema is created and after it is freed, so callers have to check.
TSClass_ObjectTypeDefinitions* GlobalObjectTypeDefinitions() {
  std::lock_guard lock(gGlobalMutex);
  return gGlobal.get();
}

// A second call returns the schema that exists already.
TSClass_ObjectTypeDefinitions* CreateGlobalObjectTypeDefinitions() {
  std::lock_guard lock(gGlobalMutex);
  if (!gGlobal) gGlobal = TS_Stavix::CreateGlobal<TSClass_ObjectTypeDefinitions>();
  return gGlobal.get();
}

// The pointers handed out before carry no ownership, so nobody may still be using one when this is
// called.
void FreeGlobalObjectTypeDefinitions() {
  std::lock_guard lock(gGlobalMutex);
  gGlobal.reset();
}

// The service area works with the base class, so both functions find out the real class by a cast.
// They capture nothing and act only on the schemas passed to them.
void RegisterObjectTypeDefinitionsAccess() {
  auto& access = ObjectTypeDefinitionsAccess();
  // Returns false and leaves the descriptor alone for an object of another class and for a schema
  // without object types.
  access.FirstObjectTypeDescriptor = [](const TS_Stavix& definitions, String& descriptor) {
    auto* d = dynamic_cast<const TSClass_ObjectTypeDefinitions*>(&definitions);
    if (!d || d->ObjectTypes()->Count() == 0) return false;
    descriptor = d->ObjectTypes()->ObjectType(0)->Descriptor();
    return true;
  };
  // If either object is no schema, the call has no effect and reports nothing.
  access.AddObjectTypeDef = [](TS_Stavix& destination, const TS_Stavix& source, const String& descriptor) {
    auto* d = dynamic_cast<TSClass_ObjectTypeDefinitions*>(&destination);
    auto* s = dynamic_cast<const TSClass_ObjectTypeDefinitions*>(&source);
    if (d && s) d->AddObjectTypeDef(*s, descriptor);
  };
}

}  // namespace stavix
