// Object-type variables, object types, the definitions holder, the
// input-mask reference and the calculated location-type variables.
#include <filesystem>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "service/TS_MessageStack.h"

namespace stavix {

namespace {

String Msg(uint16_t id) { return GetMessage(id); }
// Puts " - " between the message texts in the order of the ids, so Joined({2397, 1120}) gives the
// text of 2397, " - ", then the text of 1120. The separator depends on the text built so far, not
// on the position, so an empty first message leaves no leading dash.
String Joined(std::initializer_list<uint16_t> ids) {
  String r;
  for (uint16_t id : ids) {
    if (!r.empty()) r += u" - ";
    r += GetMessage(id);
  }
  return r;
}
// Adds message 5819 in brackets. The names made this way belong to the values 42 to 53, which
// TLTO_CalculatedLocTypeVars works out with the angle factor, and the suffix tells them apart from
// the values without it.
String Inclined(uint16_t id) { return GetMessage(id) + u" (" + GetMessage(5819) + u")"; }

}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeVar, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeVars, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectType, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeDefinitionsHolder, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_InputMasksRef, TS_Stavix)

// ---------------------------------------------------------------- variables

void TSClass_ObjectTypeVar::InitProperties() {
  // The base class sets up its part first. The numbers are the slots under which the members are
  // fetched later: DisplayName_LocalizeStrings() asks for child 5, so renumbering here means
  // changing the getters too.
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyInt32>(3);
  InitProperty<TS_PropertyString>(4);
  InitStavixClass<TSClass_LocalizeStrings>(5);
}

TSClass_LocalizeStrings* TSClass_ObjectTypeVar::DisplayName_LocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(5);
}

// A variable stores no language id. It asks the object type above it, which looks up its own
// descriptor in the schema; -1 means that there is no object type above, or that the object type
// has no schema.
int32_t TSClass_ObjectTypeVar::GetLanguageID() const {
  TS_Stavix* t = GetParentClass(TSClass_ObjectType::StaticClassInfo());
  return t ? t->GetLanguageID() : -1;
}

// The language the definition is written in: the resource language of the
// object type's language id (the table set of its head table).
int32_t TSClass_ObjectTypeVar::GetHiddenResourceLanguage() const { return int32_t(ResourceLanguage()); }

// The default display name serves twice: as the base text handed to the localized strings, and as
// the result when there is no such child.
String TSClass_ObjectTypeVar::DisplayNameIPLocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildIPString(ResourceLanguage(), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_ObjectTypeVar::DisplayNameUILocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildUIString(ResourceLanguage(), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

// Shows the localized name followed by the placeholder for the variable: descriptor LBEGA gives
// "<name> [%LBEGA]".
String TSClass_ObjectTypeVar::ParameterListName() const {
  return DisplayNameUILocalized() + u" [%" + Descriptor() + u"]";
}

// Compares the whole value, so a keyword inside a longer text does not count. cmt_macro is the
// fallback for whatever matches none of the five keywords, including an empty value; it does not
// prove that the value holds a macro.
TLocVarCalcMacroType TSClass_ObjectTypeVar::GetCalcMacroType() const {
  const String v = VarValue();
  if (SameText(v, u"$%AUTOCHARID$")) return TLocVarCalcMacroType::cmt_autocharid;
  if (SameText(v, u"$%CLEAR$")) return TLocVarCalcMacroType::cmt_clear;
  if (SameText(v, u"$%DBUSERNAME$")) return TLocVarCalcMacroType::cmt_dbusername;
  if (SameText(v, u"$%NOW$")) return TLocVarCalcMacroType::cmt_now;
  if (SameText(v, u"$%WSUSERNAME$")) return TLocVarCalcMacroType::cmt_WUserName;
  return TLocVarCalcMacroType::cmt_macro;
}

// n is read only after a successful conversion, which is why it can stay uninitialized. Text that
// is no number yields 0, so a search for value 0 also finds variables with such text.
int32_t TSClass_ObjectTypeVar::VarValueInt() const {
  int32_t n;
  return Ext_Str::TryTextToInt(VarValue(), n) ? n : 0;
}

void TSClass_ObjectTypeVars::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ObjectTypeVar>();
}

void TSClass_ObjectTypeVars::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Fixes the element class of the collection. AddVar casts the new element to
  // TSClass_ObjectTypeVar without a check, so the two must name the same class.
  options.CollectionClass = &TSClass_ObjectTypeVar::StaticClassInfo();
}

String TSClass_ObjectTypeVars::GetUserClassName() const { return GetMessage(9315); }

// Appends without looking for an existing entry of the same type and value; callers that need a
// unique pair go through AddRuntimeObjectTypeVar. Mind the argument order: the descriptor comes
// before the name here, but after it there.
TSClass_ObjectTypeVar* TSClass_ObjectTypeVars::AddVar(const String& descriptor, const String& name, int32_t varType,
                                                      const String& value) {
  auto* v = static_cast<TSClass_ObjectTypeVar*>(AddClassToCollection(TSClass_ObjectTypeVar::StaticClassInfo()));
  v->SetDescriptor(descriptor);
  v->SetDisplayNameCLDefault(name);
  v->SetVarType(varType);
  v->SetVarValue(value);
  return v;
}

// Type and value together form the key, since the same value can occur under different types. With
// duplicates the first one in collection order is returned, and nullptr if there is none.
TSClass_ObjectTypeVar* TSClass_ObjectTypeVars::FindObjectTypeVar(int32_t varType, int32_t varValue) const {
  for (int i = 0; i < Count(); ++i)
    if (Var(i)->VarType() == varType && Var(i)->VarValueInt() == varValue) return Var(i);
  return nullptr;
}

void TSClass_ObjectTypeVars::DeleteObjectTypeVar(int32_t varType, int32_t varValue) {
  // Runs from the end so that freeing entry i does not shift the entries still to be visited. The
  // loop goes on after a hit, so duplicates are removed as well; without a match nothing happens.
  for (int i = Count() - 1; i >= 0; --i)
    if (Var(i)->VarType() == varType && Var(i)->VarValueInt() == varValue) AtFree(i);
}

void TSClass_ObjectTypeVars::AddRuntimeObjectTypeVar(int32_t varType, int32_t varValue, const String& aName,
                                                     const String& aDesc) {
  // Deleting first makes repeated calls replace the variable instead of piling up copies. The
  // replacement goes to the end of the collection, and pointers to the old entry become invalid.
  DeleteObjectTypeVar(varType, varValue);
  AddVar(aDesc, aName, varType, SDO_IntText(varValue));
}

void TSClass_ObjectTypeVars::ChangeLongNames() {
  for (int i = 0; i < Count(); ++i) {
    // Concerns only type 1 with the values 36 to 38, the variables that AddRuntimeObjectTypeVars
    // leaves alone if they already exist. This gives those existing entries the same message texts
    // that newly added ones receive.
    if (Var(i)->VarType() != 1) continue;
    switch (Var(i)->VarValueInt()) {
      case 36: Var(i)->SetDisplayNameCLDefault(Msg(4560)); break;
      case 37: Var(i)->SetDisplayNameCLDefault(Msg(4561)); break;
      case 38: Var(i)->SetDisplayNameCLDefault(Msg(4562)); break;
      default: break;
    }
  }
}

bool TSClass_ObjectTypeVars::IsAutoCharIDField(StringView tabName, StringView fieldName) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_ObjectTypeVar* v = Var(i);
    // Only types 15 and 24 are considered, and of these only variables whose whole value is the
    // AUTOCHARID keyword. For them the display name is not a caption but the destination field.
    if ((v->VarType() != 15 && v->VarType() != 24) ||
        v->GetCalcMacroType() != TLocVarCalcMacroType::cmt_autocharid)
      continue;
    String target = v->DisplayNameCLDefault();
    // Splits at the first dot: "TAB.FIELD" gives TAB and FIELD, while "A.B.C" gives A and B.C.
    // Without a dot both parts stay empty, so the entry cannot match a real table and field name.
    size_t dot = target.find(u'.');
    String t = dot == String::npos ? String() : target.substr(0, dot);
    String f = dot == String::npos ? String() : target.substr(dot + 1);
    if (SameText(t, tabName) && SameText(f, fieldName)) return true;
  }
  return false;
}

// Compares the display name as a whole, so the destination has to be passed in the same
// "TAB.FIELD" form that IsAutoCharIDField splits. The kind of macro plays no part here; the first
// variable of type 15 or 24 with that destination is returned.
TSClass_ObjectTypeVar* TSClass_ObjectTypeVars::FindFLDMACROVar(StringView destinationField) const {
  for (int i = 0; i < Count(); ++i)
    if ((Var(i)->VarType() == 15 || Var(i)->VarType() == 24) &&
        SameText(Var(i)->DisplayNameCLDefault(), destinationField))
      return Var(i);
  return nullptr;
}

// ---------------------------------------------------------------- object type

void TSClass_ObjectType::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitStavixClass<TSClass_StringList>(4);
  InitStavixClass<TSClass_ObjectTypeVars>(5);
  InitStavixClass<TSClass_LocalizeStrings>(6);
  // The start value 1 is written only when InitProperty returns true, not on each pass through
  // this method.
  if (InitProperty<TS_PropertyWord32>(7)) SetPVWord32(7, 1);
  InitStavixClass<TSClass_ObjectTypeInputCategories>(8);
}

void TSClass_ObjectType::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DICSIGNLoaded = false;
  CurrentInputCategory.clear();
  SystemInputCategory = false;
  // The input-mask reference is a runtime object held by this member and not one of the numbered
  // children. It is created without a parent; SetDefaults links it later, and until then it cannot
  // find a descriptor or a registration.
  inputMasksRef_ = TS_Stavix::CreateRuntime(TSClass_InputMasksRef::StaticClassInfo(), nullptr);
}

void TSClass_ObjectType::FreeRuntimeFields() {
  // Released before the base class tears down its own runtime fields, the reverse of the order in
  // InitRuntimeFields.
  inputMasksRef_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_ObjectType::TreeViewUI_CreateChildNodes() {
  // Object types outside a definitions holder get no child nodes. The same condition decides in
  // SetDefaults whether the input-mask reference is linked to its parent, so the node appears only
  // where the reference can be resolved.
  if (!TreeViewUI_HasConnection() || !HasAsParent(TSClass_ObjectTypeDefinitionsHolder::StaticClassInfo())) return;
  TreeViewUI_AddChildClass(DisplayName_LocalizeStrings());
  TreeViewUI_AddChildClass(ObjectTypeVars());
  TreeViewUI_AddChildClass(TableNames());
  TreeViewUI_AddChildClass(InputMasksRef());
  TreeViewUI_AddChildClass(InputCategories());
}

TSClass_InputMasksRef* TSClass_ObjectType::InputMasksRef() const {
  return static_cast<TSClass_InputMasksRef*>(inputMasksRef_.get());
}

TSClass_StringList* TSClass_ObjectType::TableNames() const { return GetChild<TSClass_StringList>(4); }
TSClass_LocalizeStrings* TSClass_ObjectType::DisplayName_LocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(6);
}
TSClass_ObjectTypeInputCategories* TSClass_ObjectType::InputCategories() const {
  return GetChild<TSClass_ObjectTypeInputCategories>(8);
}

String TSClass_ObjectType::DisplayNameIPLocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildIPString(ResourceLanguage(), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_ObjectType::DisplayNameUILocalized() const {
  TSClass_LocalizeStrings* l = DisplayName_LocalizeStrings();
  return l ? l->BuildUIString(ResourceLanguage(), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

TSClass_ObjectTypeDefinitions* TSClass_ObjectType::OwningSchema() const {
  return static_cast<TSClass_ObjectTypeDefinitions*>(GetParentClass(TSClass_ObjectTypeDefinitions::StaticClassInfo()));
}

// The language id is kept by the schema and looked up by descriptor, so it depends on the
// descriptor being set. An object type that is not inside a schema reports -1, and its variables
// pass that on.
int32_t TSClass_ObjectType::GetLanguageID() const {
  TSClass_ObjectTypeDefinitions* s = OwningSchema();
  return s ? s->FindObjectTypeTranslationID(Descriptor()) : -1;
}

int32_t TSClass_ObjectType::GetHiddenResourceLanguage() const { return int32_t(ResourceLanguage()); }

void TSClass_ObjectType::SetDefaults() {
  inherited::SetDefaults();
  // Only the object type ABDBSEP3 gets built-in texts. The three variants share the part with
  // SART, DEPTHFROM and DEPTHTO and differ in the field list around it: plain field names, the
  // same names with @C, or $%DIN$ in place of the list. A change to the shared part has to be made
  // in all three.
  if (SameText(Descriptor(), u"ABDBSEP3")) {
    static const char16_t* const kPlain =
        u"$STRAT[  ]$$PETRO$$[, ]GENESE$$[, ]FARBE$$[, ]ZUSATZ$$[, ]KALKGEH$$[, ]BESCHBG$$[, ]BESCHBV$$[, ]GRUPPE$\u00a7"
        u"\\-{$%COND[#DEPTHTO#=0][ bei ]DEPTHFROM[m]$|$[ von ]DEPTHFROM[m]$$[ bis ]DEPTHTO[m]$} $SART$ "
        u"$STRAT[  ]$$PETRO$$[, ]GENESE$$[, ]FARBE$$[, ]ZUSATZ$$[, ]KALKGEH$$[, ]BESCHBG$$[, ]BESCHBV$$[, ]GRUPPE$\u00a7";
    static const char16_t* const kCode =
        u"$STRAT@C[  ]$$PETRO@C$$[, ]GENESE@C$$[, ]FARBE@C$$[, ]ZUSATZ@C$$[, ]KALKGEH@C$$[, ]BESCHBG@C$$[, ]BESCHBV@C$$"
        u"[, ]GRUPPE@C$\u00a7\\-{$%COND[#DEPTHTO#=0][ bei ]DEPTHFROM[m]$|$[ von ]DEPTHFROM[m]$$[ bis ]DEPTHTO[m]$} $SART$ "
        u"$STRAT@C[  ]$$PETRO@C$$[, ]GENESE@C$$[, ]FARBE@C$$[, ]ZUSATZ@C$$[, ]KALKGEH@C$$[, ]BESCHBG@C$$[, ]BESCHBV@C$$"
        u"[, ]GRUPPE@C$\u00a7";
    static const char16_t* const kDin =
        u"$%DIN$\u00a7\\-{$%COND[#DEPTHTO#=0][ bei ]DEPTHFROM[m]$|$[ von ]DEPTHFROM[m]$$[ bis ]DEPTHTO[m]$} $SART$ "
        u"$%DIN$\u00a7";
    TSClass_ObjectTypeVars* vars = ObjectTypeVars();
    // Overwrites the value of the first variable of the given type and leaves further ones alone.
    // If the type is missing, nothing is created. The assignment is unconditional, so a value set
    // earlier is replaced whenever SetDefaults runs for this object type.
    auto setFirst = [&](int32_t kind, const char16_t* text) {
      for (int i = 0; i < vars->Count(); ++i)
        if (vars->Var(i)->VarType() == kind) {
          vars->Var(i)->SetVarValue(text);
          return;
        }
    };
    setFirst(5, kPlain);
    setFirst(14, kCode);
    setFirst(6, kDin);
  }
  // Completes what InitRuntimeFields began: the reference walks up from ParentStavix to find its
  // descriptor and the holder's registration. The link is made only below a holder, and the null
  // test covers a call made while the runtime fields do not exist.
  if (HasAsParent(TSClass_ObjectTypeDefinitionsHolder::StaticClassInfo()) && inputMasksRef_)
    inputMasksRef_->ParentStavix = this;
}

void TSClass_ObjectType::GetOptionList(std::vector<String>& aList) {
  // Replaces the contents of the caller's list instead of appending to it. The texts are literals
  // here, unlike the names elsewhere that come from GetMessage.
  aList = {u"Stavix-Systemobjektart (kann nicht ver\u00e4ndert werden)",
           u"SEP-kompatible Objektart, darf importiert werden",
           u"Objektart wird beim 'Anlegen' angezeigt",
           u"Objektart verlangt Verkn\u00fcpfung zu anderen",
           u"Objektart erlaubt Erstellung von Standardmessprogrammen",
           u"Attributierung von Grafikelementen",
           u"Dynamische Einheiten",
           u"Dokumentbeschreibung"};
}

std::vector<String> TSClass_ObjectType::GetTableNames() const { return TableNames()->GetItems(); }

bool TSClass_ObjectType::HasTableName(StringView tabDesc) const { return TableNames()->HasString(tabDesc, true); }

String TSClass_ObjectType::GetCurrentInputCategoryName() const {
  return InputCategories()->CategoryName(CurrentInputCategory);
}

void TSClass_ObjectType::AddRuntimeObjectTypeVars() {
  TSClass_ObjectTypeVars* v = ObjectTypeVars();
  // Each pair of type and value added in this method must also stand in kRemove of
  // DeleteRuntimeObjectTypeVars, or the variable stays behind after the clean-up. Since
  // AddRuntimeObjectTypeVar replaces, calling this twice does not double the entries.
  v->AddRuntimeObjectTypeVar(3, 40, Msg(6955), u"CLISTGRP");
  v->AddRuntimeObjectTypeVar(3, 41, Msg(6954), u"CLIST");
  // The values 42 to 53 are the ids under which TLTO_CalculatedLocTypeVars keeps its results: type
  // 1 uses 46 to 49 from SetLAYERInfo, type 4 uses 42 to 45 from SetPRBInfo and type 12 uses 50 to
  // 53 from SetFILInfo. The numbers have to agree in both places.
  v->AddRuntimeObjectTypeVar(1, 46, Inclined(5822), u"LBEGA");
  v->AddRuntimeObjectTypeVar(1, 47, Inclined(5824), u"LENDA");
  v->AddRuntimeObjectTypeVar(1, 48, Inclined(5825), u"LBEGAABS");
  v->AddRuntimeObjectTypeVar(1, 49, Inclined(5826), u"LENDAABS");
  v->AddRuntimeObjectTypeVar(4, 42, Inclined(5822), u"IBEGA");
  v->AddRuntimeObjectTypeVar(4, 43, Inclined(5824), u"IENDA");
  v->AddRuntimeObjectTypeVar(4, 44, Inclined(5825), u"IBEGAABS");
  v->AddRuntimeObjectTypeVar(4, 45, Inclined(5826), u"IENDAABS");
  v->AddRuntimeObjectTypeVar(12, 50, Inclined(5822), u"WBEGA");
  v->AddRuntimeObjectTypeVar(12, 51, Inclined(5824), u"WENDA");
  v->AddRuntimeObjectTypeVar(12, 52, Inclined(5825), u"WBEGAABS");
  v->AddRuntimeObjectTypeVar(12, 53, Inclined(5826), u"WENDAABS");
  // These three are added only if absent, unlike the others, which are replaced. An entry that
  // already exists keeps its name and descriptor until ChangeLongNames gives it the message text.
  if (Ext_Str::IsLayerStandardObjectType(Descriptor())) {
    if (!v->FindObjectTypeVar(1, 36)) v->AddRuntimeObjectTypeVar(1, 36, Msg(4560), u"SLQ_LID");
    if (!v->FindObjectTypeVar(1, 37)) v->AddRuntimeObjectTypeVar(1, 37, Msg(4561), u"SLQ_LNAM");
    if (!v->FindObjectTypeVar(1, 38)) v->AddRuntimeObjectTypeVar(1, 38, Msg(4562), u"SLQ_CRES");
  }
  v->AddRuntimeObjectTypeVar(3, 54, Msg(5899), u"INVID");
  v->AddRuntimeObjectTypeVar(3, 62, u"PRJ_ID", u"PRJ_ID");
  v->AddRuntimeObjectTypeVar(3, 63, u"LOCID", u"LOCID");
  v->AddRuntimeObjectTypeVar(3, 64, Msg(1786), u"SelectedSOMObject");
  v->AddRuntimeObjectTypeVar(3, 67, Msg(4065), u"VistrelDate");
  v->AddRuntimeObjectTypeVar(3, 68, Msg(4066), u"VistrelTime");
  v->AddRuntimeObjectTypeVar(3, 69, Msg(4133), u"OBJECTCOUNT");
  v->AddRuntimeObjectTypeVar(3, 70, Msg(8435), u"GenerateGUID");
  v->AddRuntimeObjectTypeVar(3, 71, Joined({2397, 1120}), u"SiteplanScale");
  v->AddRuntimeObjectTypeVar(3, 72, Joined({2382, 3239}), u"SectionHorizontalScale");
  v->AddRuntimeObjectTypeVar(3, 73, Joined({2382, 3573}), u"SectionVerticalScale");
  v->AddRuntimeObjectTypeVar(3, 74, Joined({2382, 8838}), u"Distance");
  v->AddRuntimeObjectTypeVar(3, 75, Msg(2516), u"ObjectType");
  v->AddRuntimeObjectTypeVar(3, 76, Msg(1422), u"BoreholeVersion");
  v->AddRuntimeObjectTypeVar(3, 77, Msg(1437), u"WellVersion");
  // The names are put together from parts: 3393 goes with START and 3396 with END, followed by
  // 2229 for WEEK, 6585 for MONTH or 3496 for YEAR. The descriptor, not the name, tells the eight
  // variables apart independently of the language.
  v->AddRuntimeObjectTypeVar(3, 55, Joined({5940, 3397, 3393}), u"QS_TIMELINE_START");
  v->AddRuntimeObjectTypeVar(3, 56, Joined({5940, 3397, 3396}), u"QS_TIMELINE_END");
  v->AddRuntimeObjectTypeVar(3, 65, Joined({5940, 3397, 3393, 2229}), u"QS_TIMELINE_STARTWEEK");
  v->AddRuntimeObjectTypeVar(3, 66, Joined({5940, 3397, 3396, 2229}), u"QS_TIMELINE_ENDWEEK");
  v->AddRuntimeObjectTypeVar(3, 57, Joined({5940, 3397, 3393, 6585}), u"QS_TIMELINE_STARTMONTH");
  v->AddRuntimeObjectTypeVar(3, 58, Joined({5940, 3397, 3396, 6585}), u"QS_TIMELINE_ENDMONTH");
  v->AddRuntimeObjectTypeVar(3, 59, Joined({5940, 3397, 3393, 3496}), u"QS_TIMELINE_STARTYEAR");
  v->AddRuntimeObjectTypeVar(3, 60, Joined({5940, 3397, 3396, 3496}), u"QS_TIMELINE_ENDYEAR");
  // Under type 26 the values 54 to 56 are taken out and only 61 is added. The variables 54 to 56
  // of type 3 added above are not affected, because type and value must both match.
  v->DeleteObjectTypeVar(26, 54);
  v->DeleteObjectTypeVar(26, 55);
  v->DeleteObjectTypeVar(26, 56);
  v->AddRuntimeObjectTypeVar(26, 61, Joined({5947, 1034}), u"PORTAL_TIMEAXIS_TICKDATETIME");
}

void TSClass_ObjectType::DeleteRuntimeObjectTypeVars() {
  TSClass_ObjectTypeVars* v = ObjectTypeVars();
  // Mirrors the pairs of AddRuntimeObjectTypeVars, plus 54 to 56 under type 26. The pairs 36 to 38
  // of type 1 are removed whatever the descriptor is, including entries that were present before
  // the runtime variables were added. Pairs that do not exist are skipped silently.
  static const std::pair<int32_t, int32_t> kRemove[] = {
      {3, 40}, {3, 41}, {1, 46}, {1, 47}, {1, 48}, {1, 49}, {4, 42}, {4, 43}, {4, 44}, {4, 45}, {12, 50},
      {12, 51}, {12, 52}, {12, 53}, {1, 36}, {1, 37}, {1, 38}, {3, 54}, {3, 62}, {3, 63}, {3, 64}, {3, 67},
      {3, 68}, {3, 69}, {3, 70}, {3, 71}, {3, 72}, {3, 73}, {3, 74}, {3, 75}, {3, 76}, {3, 77}, {3, 55},
      {3, 56}, {3, 65}, {3, 66}, {3, 57}, {3, 58}, {3, 59}, {3, 60}, {26, 54}, {26, 55}, {26, 56}, {26, 61}};
  for (const auto& [kind, value] : kRemove) v->DeleteObjectTypeVar(kind, value);
}

void TSClass_ObjectTypes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ObjectType>();
}

void TSClass_ObjectTypes::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ObjectType::StaticClassInfo();
}

String TSClass_ObjectTypes::GetUserClassName() const { return GetMessage(1982); }

// Does not check whether the descriptor is already in use. With duplicates ObjectTypeByDescriptor
// returns the earlier one, so callers should look there first.
TSClass_ObjectType* TSClass_ObjectTypes::AddObjectType(const String& descriptor, const String& displayName,
                                                       uint32_t options) {
  auto* t = static_cast<TSClass_ObjectType*>(AddClassToCollection(TSClass_ObjectType::StaticClassInfo()));
  t->SetDescriptor(descriptor);
  t->SetDisplayNameCLDefault(displayName);
  t->SetOptions(options);
  return t;
}

TSClass_ObjectType* TSClass_ObjectTypes::ObjectTypeByDescriptor(StringView descriptor) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(ObjectType(i)->Descriptor(), descriptor)) return ObjectType(i);
  return nullptr;
}

// Carries a renamed table over into the table lists of the object types. One entry per object type
// is changed, the one IndexOfString finds; object types that do not list the table stay as they
// are.
void TSClass_ObjectTypes::SetTableDescs(StringView aOldDesc, const String& aNewDesc) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_StringList* names = ObjectType(i)->TableNames();
    int k = names->IndexOfString(aOldDesc, true);
    if (k >= 0) names->SetString(k, aNewDesc);
  }
}

// Removes only the mention of the table in the object types. The table structures of the schema
// are a separate collection and are not touched here. One entry per object type is freed, so the
// index needs no correction afterwards.
void TSClass_ObjectTypes::DeleteTable(StringView aTableDesc) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_StringList* names = ObjectType(i)->TableNames();
    int k = names->IndexOfString(aTableDesc, true);
    if (k >= 0) names->AtFree(k);
  }
}

// ---------------------------------------------------------------- holder

void TSClass_ObjectTypeDefinitionsHolder::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ObjectTypeDefinitions>(1);
}

// A registered hook takes precedence and gets the parent, so linking the new object is its job.
// Without a hook the class is found by its id, and the parent is set by hand because CreateRoot
// takes none.
static StavixPtr<TS_Stavix> NewDictionaryRegistration(TS_Stavix* parent) {
  if (auto& f = ModelServices().CreateDictionaryRegistration) return f(parent);
  constexpr uint16_t kClassIdDictionaryRegistration = 930;
  auto r = TS_Stavix::CreateRoot(ModelClassOfId(kClassIdDictionaryRegistration));
  r->ParentStavix = parent;
  return r;
}

// Works like NewDictionaryRegistration with its own hook and class id. It is also called by
// ClearItems, which swaps the whole registration for a new one.
static StavixPtr<TS_Stavix> NewInputMaskRegistration(TS_Stavix* parent) {
  if (auto& f = ModelServices().CreateInputMaskRegistration) return f(parent);
  constexpr uint16_t kClassIdInputMaskRegistration = 936;
  auto r = TS_Stavix::CreateRoot(ModelClassOfId(kClassIdInputMaskRegistration));
  r->ParentStavix = parent;
  return r;
}

void TSClass_ObjectTypeDefinitionsHolder::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The folder starts empty and has to be set before LoadFromFolder. Both registrations exist from
  // here on, which LoadFromFolder and ClearItems rely on when they dereference them.
  FolderName.clear();
  dictionaryRegistration_ = NewDictionaryRegistration(this);
  inputMaskRegistration_ = NewInputMaskRegistration(this);
}

void TSClass_ObjectTypeDefinitionsHolder::FreeRuntimeFields() {
  dictionaryRegistration_.reset();
  inputMaskRegistration_.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_ObjectTypeDefinitionsHolder::GetUserClassName() const { return GetMessage(5518); }

// Loads a registration file through the hook; without one the file loader's
// missing-file error, else the bad-block error (no reader for the format).
static void LoadRegistration(const std::function<void(TS_Stavix&, const std::string&)>& hook, TS_Stavix& reg,
                             const std::string& fileName) {
  if (hook) {
    hook(reg, fileName);
    return;
  }
  const String name = FromUtf8(fileName);
  // Both errors are thrown inside the try block on purpose, so that the handler can wrap them in
  // message 1686 with the file name. A filesystem error raised by is_regular_file itself takes the
  // same way.
  try {
    if (!std::filesystem::is_regular_file(fileName)) throw EStavixError::CreateResFmt(3692, {name});
    throw EStavixError::CreateRes(1631);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1686, -1, {name});
  }
}

void TSClass_ObjectTypeDefinitionsHolder::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TSClass_ObjectTypeDefinitions* defs = ObjectTypeDefinitions();
  // Without definitions the first two entries are passed as nullptr, so the registrations can
  // still be offered as nodes.
  TreeViewUI_AddChildClasses({defs ? defs->ObjectTypes() : nullptr, defs ? defs->TableStructures() : nullptr,
                              InputMaskRegistration(), DictionaryRegistration()});
}

void TSClass_ObjectTypeDefinitionsHolder::LoadFromFolder() {
  // The file names are appended directly, so FolderName must end with a separator: "data/" gives
  // "data/LTPDEF.SYS", while "data" would give "dataLTPDEF.SYS". An empty name means the current
  // directory. An exception from one load skips the following ones and leaves what was loaded
  // before it in place.
  const std::string folder = ToUtf8(FolderName);
  ObjectTypeDefinitions()->LoadStavixClassFromFile(folder + "LTPDEF.SYS", true);
  LoadRegistration(ModelServices().LoadInputMaskRegistration, *inputMaskRegistration_, folder + "MSKREG.SYS");
  LoadRegistration(ModelServices().LoadDictionaryRegistration, *dictionaryRegistration_, folder + "DICREG.SYS");
}

void TSClass_ObjectTypeDefinitionsHolder::ClearItems() {
  // The definitions object itself stays and only its two collections are emptied, so pointers to
  // it remain usable while pointers to single object types or table structures do not.
  ObjectTypeDefinitions()->ObjectTypes()->FreeAll();
  ObjectTypeDefinitions()->TableStructures()->FreeAll();
  if (auto& clear = ModelServices().ClearDictionaryRegistration)
    clear(*dictionaryRegistration_);
  else
    dictionaryRegistration_->FreeAll();
  // The input-mask registration is replaced, not emptied, so a pointer to it from before this call
  // must be fetched again. The dictionary registration above keeps its object and loses only its
  // contents.
  inputMaskRegistration_ = NewInputMaskRegistration(this);
}

String TSClass_InputMasksRef::GetUserClassName() const { return GetMessage(4130); }

// Looks up the holder on each call instead of keeping a pointer, and so finds the new registration
// after ClearItems. Returns nullptr while the reference is not linked below a holder.
TS_Stavix* TSClass_InputMasksRef::GetInputMaskRegistration() const {
  auto* h = static_cast<TSClass_ObjectTypeDefinitionsHolder*>(
      GetParentClass(TSClass_ObjectTypeDefinitionsHolder::StaticClassInfo()));
  return h ? h->InputMaskRegistration() : nullptr;
}

String TSClass_InputMasksRef::GetDescriptor() const {
  if (!ParentStavix) return String();
  // The order matters: a direct object-type parent wins, then an enclosing table structure with
  // its table descriptor, and only then an object type further up. Swapping the last two would
  // give a reference inside a table structure the descriptor of the object type around it, if
  // there is one.
  if (auto* t = dynamic_cast<TSClass_ObjectType*>(ParentStavix)) return t->Descriptor();
  if (auto* s = GetParentClass(TSClass_TableStructure::StaticClassInfo()))
    return static_cast<TSClass_TableStructure*>(s)->Description()->Tab_Desc();
  if (auto* t = GetParentClass(TSClass_ObjectType::StaticClassInfo()))
    return static_cast<TSClass_ObjectType*>(t)->Descriptor();
  return String();
}

// Tests the direct parent only, so it is false for a reference that merely has an object type
// further up, although GetDescriptor may still return that type's descriptor.
bool TSClass_InputMasksRef::ParentIsObject() const {
  return ParentStavix && ParentStavix->Is<TSClass_ObjectType>();
}

// ---------------------------------------------------------------- calculated variables

TLTO_CalculatedLocTypeVars::TLTO_CalculatedLocTypeVars() {
  // This list fixes which ids can hold a value: Set ignores an id that is not in it, so a new
  // result needs an entry here first. The ids stand in the groups of SetLAYERInfo, SetPRBInfo and
  // SetFILInfo. The values are empty until one of these fills them.
  for (int32_t id : {2, 15, 16, 17, 18, 46, 47, 48, 49, 19, 20, 42, 43, 44, 45, 21, 22, 23, 50, 51, 52, 53})
    Items.push_back({id, String()});
}

void TLTO_CalculatedLocTypeVars::Set(int32_t id, double value, uint8_t decimals) {
  for (TLTO_CalculatedLocTypeVar& v : Items)
    if (v.ID == id) {
      v.Value = Ext_Str::FloatToDotStrFixed(decimals, value);
      return;
    }
}

// The angle is a plain factor, not degrees; the caller converts it, and 1 leaves the depths
// unchanged. With hg 2, lg 5, nn 100 and angle 0.5, id 2 gets 3, ids 15 and 16 get 2 and 5, 17 and
// 18 get 98 and 95, 46 and 47 get 1 and 2.5, 48 and 49 get 99 and 97.5.
void TLTO_CalculatedLocTypeVars::SetLAYERInfo(double hg, double lg, double nn, double angle, uint8_t d) {
  Set(2, lg - hg, d);
  Set(15, hg, d);
  Set(16, lg, d);
  Set(17, nn - hg, d);
  Set(18, nn - lg, d);
  Set(46, hg * angle, d);
  Set(47, lg * angle, d);
  Set(48, nn - hg * angle, d);
  Set(49, nn - lg * angle, d);
}

// Uses the formulas of SetLAYERInfo but has no ids for the plain hg and lg or their difference.
// The ids of the other two groups keep their values, so the three setters can be called in any
// order on one object.
void TLTO_CalculatedLocTypeVars::SetPRBInfo(double hg, double lg, double nn, double angle, uint8_t d) {
  Set(19, nn - hg, d);
  Set(20, nn - lg, d);
  Set(42, hg * angle, d);
  Set(43, lg * angle, d);
  Set(44, nn - hg * angle, d);
  Set(45, nn - lg * angle, d);
}

// As SetPRBInfo, with the difference lg - hg added as id 23: hg 2 and lg 5 give 3. The difference
// does not use the angle factor.
void TLTO_CalculatedLocTypeVars::SetFILInfo(double hg, double lg, double nn, double angle, uint8_t d) {
  Set(21, nn - hg, d);
  Set(22, nn - lg, d);
  Set(23, lg - hg, d);
  Set(50, hg * angle, d);
  Set(51, lg * angle, d);
  Set(52, nn - hg * angle, d);
  Set(53, nn - lg * angle, d);
}

// An empty result can mean an unknown id or a known one that has not been set yet; the caller
// cannot tell them apart.
String TLTO_CalculatedLocTypeVars::GetValue(int32_t id) const {
  for (const TLTO_CalculatedLocTypeVar& v : Items)
    if (v.ID == id) return v.Value;
  return String();
}

// The table is built on the first call and shared by reference afterwards. Rows marked N carry 4
// in the fourth column, except the counts, which carry 0; the date rows are marked D with a length
// of 10. The last column is a message id.
const std::vector<TLTO_RuntimeCalculatedParam>& MesParamStatisticParams() {
  static const std::vector<TLTO_RuntimeCalculatedParam> t = {
      {u"%MESPARAMLONG", u'C', 80, 0, 3712},         {u"%MESPARAMSHORT", u'C', 80, 0, 3713},
      {u"%MESPARAMUNIT", u'C', 80, 0, 7090},         {u"%MESPARAMCOUNT", u'N', 20, 0, 4843},
      {u"%MESPARAMMID", u'N', 20, 4, 6149},          {u"%MESPARAMMAX", u'N', 20, 4, 6148},
      {u"%MESPARAMMIN", u'N', 20, 4, 6152},          {u"%MESPARAMYEAR", u'C', 20, 0, 3724},
      {u"%MESPARAMMONTH", u'C', 20, 0, 6585},        {u"%MESPARAMCOUNTNN", u'N', 20, 0, 3725},
      {u"%MESPARAMCOUNTNB", u'N', 20, 0, 3726},      {u"%MESPARAMCOUNTUN", u'N', 20, 0, 3727},
      {u"%MESPARAMMEDIAN", u'N', 20, 4, 6150},       {u"%MESPARAMSTDDEV", u'N', 20, 4, 3728},
      {u"%MESPARAMVARIANCE", u'N', 20, 4, 6164},     {u"%MESPARAMSUM", u'N', 20, 4, 6695},
      {u"%MESPARAMFIRST", u'N', 20, 4, 7415},        {u"%MESPARAMFIRSTDATE", u'D', 10, 0, 3529},
      {u"%MESPARAMLAST", u'N', 20, 4, 7416},         {u"%MESPARAMLASTDATE", u'D', 10, 0, 3530},
      {u"%MESPARAMMINIMUMDATE", u'D', 10, 0, 3531},  {u"%MESPARAMMAXIMUMDATE", u'D', 10, 0, 3532},
      {u"%MESPARAMCOUNTALL", u'N', 20, 0, 4844},     {u"%MESPARAMWEIGHTEDAVERAGE", u'N', 20, 4, 4849}};
  return t;
}

// Gives the grain rows their common columns, so {"%GRAINDg", 5678} becomes {"%GRAINDg", 'C', 50,
// 0, 5678}. Figures such as %GRAINd10 are therefore marked C as well, unlike the N rows of the
// statistics table. The order of the rows is kept.
static std::vector<TLTO_RuntimeCalculatedParam> GrainRows(
    std::initializer_list<std::pair<const char16_t*, uint16_t>> rows) {
  std::vector<TLTO_RuntimeCalculatedParam> r;
  for (const auto& [name, res] : rows) r.push_back({name, u'C', 50, 0, res});
  return r;
}

const std::vector<TLTO_RuntimeCalculatedParam>& GrainSieveParams() {
  static const auto t = GrainRows({{u"%GRAINWetMassF", 5313},
                                   {u"%GRAINWaterPercent", 5314},
                                   {u"%GRAINSampleMassF", 4801},
                                   {u"%GRAINDryMassF", 5798},
                                   {u"%GRAINRemainderF", 4803},
                                   {u"%GRAINLossF", 4804},
                                   {u"%GRAINLargestGrainFPre", 4805}});
  return t;
}

// Returns the very same vector as the sieve parameters, not a copy. A row added there appears in
// both, and a caller that joins the two lists gets each name twice.
const std::vector<TLTO_RuntimeCalculatedParam>& GrainPresieveParams() { return GrainSieveParams(); }

const std::vector<TLTO_RuntimeCalculatedParam>& GrainHydrometerParams() {
  static const auto t = GrainRows({{u"%GRAINAreometerName", 5780},
                                   {u"%GRAINAreometerVolume", 5787},
                                   {u"%GRAINAreometerSquare", 5789},
                                   {u"%GRAINAreometerLengthBody", 5790},
                                   {u"%GRAINAreometerLengthScale", 5786},
                                   {u"%GRAINAreometerDiffBodyScale", 5307},
                                   {u"%GRAINAreometerConst", 5783},
                                   {u"%GRAINDispersion", 5797},
                                   {u"%GRAINDryMassA", 4813},
                                   {u"%GRAINMuA", 5470},
                                   {u"%GRAINDensity", 4817}});
  return t;
}

const std::vector<TLTO_RuntimeCalculatedParam>& GrainCalculatedParams() {
  static const auto t = GrainRows({{u"%GRAININDICATORS", 5404}, {u"%GRAINKeyName", 5412},
                                   {u"%GRAIN_U", 5405},         {u"%GRAIN_C", 5411},
                                   {u"%GRAINKf_Beyer", 5406},   {u"%GRAINKf_BeyerLagerung", 8378},
                                   {u"%GRAINKf_Hazen", 5407},   {u"%GRAINKf_Seelheim", 5409},
                                   {u"%GRAINKf_USBR", 5408},    {u"%GRAINExNr", 5319},
                                   {u"%GRAINExType", 5321},     {u"%GRAINExPerson", 5322},
                                   {u"%GRAINAccDate", 5323},    {u"%GRAINExDate", 5324},
                                   {u"%GRAINComment", 1825},    {u"%GRAINSoilType", 1822},
                                   {u"%GRAINd10", 5391},        {u"%GRAINd30", 5392},
                                   {u"%GRAINd50", 5602},        {u"%GRAINd60", 5393},
                                   {u"%GRAINd90", 5603}});
  return t;
}

const std::vector<TLTO_RuntimeCalculatedParam>& GrainAdditionalParams() {
  static const auto t = GrainRows({{u"%GRAINDg", 5678},
                                   {u"%GRAINFg", 5679},
                                   {u"%GRAINDs", 5680},
                                   {u"%GRAINKorngrp", 5681},
                                   {u"%GRAINDIN18196", 9245}});
  return t;
}

}  // namespace stavix
