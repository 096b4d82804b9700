// Structure checks and automatic updates of a schema.
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// Kinds whose inventory-type code is padded after the check (1: main tables only).
bool PadsInvType(int kind) { return kind == 1 || kind == 6 || kind == 8 || kind == 9 || kind == 29 || kind == 31; }

// Drops fields from the end until n are left, so the indexes of the fields that stay do not move.
// A list with n fields or fewer is left as it is.
void CutFields(TSClass_FieldDefs& f, int n) {
  while (f.Count() > n) f.AtFree(f.Count() - 1);
}

}  // namespace

// Kinds without a case give an empty name, which CheckObjectTypeStructures takes as "nothing to
// compare with". Several kinds share one structure (1 and 25, 16 and 37, 12 to 14, 22 and 23), and
// the depth flag matters for kinds 2 and 19 alone: kind 19 gives LOCDEPNV with it and LOCDEPTV
// without.
String TSClass_ObjectTypeDefinitions::SystemStructureOfKind(int kind, bool depthNumbered) {
  switch (kind) {
    case 1: return u"LOCHEAD";
    case 2: return depthNumbered ? u"LOCDEPTN" : u"LOCDEPTH";
    case 3: return u"ASBSTAMM";
    case 4: return u"ASBBOHRL";
    case 5: return u"ASBVERFL";
    case 6: return u"ASBRTOUR";
    case 7: return u"ASBSEINB";
    case 8: return u"ASBFILTR";
    case 9: return u"LOCPRBS";
    case 10: return u"SNDREG";
    case 11: return u"SNDDATA";
    case 12: case 13: case 14: return u"LNKREG";
    case 15: return u"ASBSPUEL";
    case 16: return u"LOCHEADN";
    case 18: return u"LOCSVZN";
    case 19: return depthNumbered ? u"LOCDEPNV" : u"LOCDEPTV";
    case 22: case 23: return u"LOCHNM";
    case 25: return u"LOCHEAD";
    case 26: return u"ASBVTI";
    case 27: return u"ASBVBL";
    case 28: return u"ASBVVF";
    case 29: return u"ASBVRT";
    case 30: return u"ASBVSE";
    case 31: return u"ASBVFI";
    case 32: return u"ASBVSP";
    case 33: return u"ADCDESC";
    case 34: return u"EGISCLS";
    case 37: return u"LOCHEADN";
    default: return String();
  }
}

// Compares each table with the system structure of its kind. A table without such a structure is
// passed over and keeps the checked flag it had; without a system schema this applies to the whole
// list.
void TSClass_ObjectTypeDefinitions::CheckObjectTypeStructures() {
  TSClass_SystemStructures* sys = SystemStructures();
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    TSClass_TableDescription* d = s->Description();
    try {
      // The try block sits inside the loop so that the description of the failing table is at hand
      // for the message.
      String sysName = SystemStructureOfKind(d->Tab_Type(), d->IsDepthNumb());
      TSClass_TableStructure* ref = sysName.empty() || !sys ? nullptr : sys->GetSystemStructure(sysName);
      if (!ref) continue;
      s->FieldDefs()->CompareFieldDefs(*ref->FieldDefs(), ref->FieldDefs()->Count());
      // Set only after the comparison has returned; an exception from it leaves the flag as it
      // was.
      s->ObjectTypeStructureChecked = true;
      int k = d->Tab_Type();
      if (PadsInvType(k) && (k != 1 || d->IsMainTab())) d->CorrectInvType();
    } catch (const std::exception& e) {
      ReRaiseWithMessage(e, 2, 1919, -1, {d->Tab_Desc(), d->DisplayNameCLDefault()});
    }
  }
}

// Brings tables of older layout into the present one. SetDefaults calls it, so it can run more
// than once on the same schema: each step looks for its table first and does nothing when the
// table is absent.
void TSClass_ObjectTypeDefinitions::CheckStructureUpdate() {
  TSClass_TableStructures* all = TableStructures();
  if (TSClass_TableStructure* old = all->TableStructureByDescriptor(u"DINT4022")) {
    auto* first = static_cast<TSClass_TableStructure*>(all->AddClassCopyToCollection(*old));
    // The first part keeps the fields at indexes 0 to 106. With 120 fields in the old table, those
    // at 107 to 119 are left for the second part.
    CutFields(*first->FieldDefs(), 107);
    first->Description()->SetTab_Desc(u"D4022_01");
    first->Description()->SetDisplayNameCLDefault(u"Angaben zum Kopfblatt DIN 4022 (01)");
    // Renames the table inside the object types. This has to come before the loop below, which
    // finds the types concerned by the new name.
    ObjectTypes()->SetTableDescs(u"DINT4022", u"D4022_01");

    auto* second = static_cast<TSClass_TableStructure*>(all->AddClassCopyToCollection(*old));
    // The second part repeats the first two fields of the old table and then takes the fields that
    // the first part lacks.
    CutFields(*second->FieldDefs(), 2);
    TSClass_FieldDefs* src = old->FieldDefs();
    // The two repeated fields come before the copied ones, so counting goes on at 3. In the
    // example of 120 differently named fields, 13 are copied and numbered 3 to 15.
    uint16_t cnt = 3;
    for (int i = 2; i < src->Count(); ++i) {
      // Compared by name, not by index, so a field past index 106 whose name also occurs in the
      // first part is not copied.
      if (first->FieldDefs()->HasField(src->Field(i)->Field_Name())) continue;
      auto* f = static_cast<TSClass_FieldDef*>(second->FieldDefs()->AddClassCopyToCollection(*src->Field(i)));
      f->SetField_Cnt(cnt++);
    }
    second->Description()->SetTab_Desc(u"D4022_02");
    second->Description()->SetDisplayNameCLDefault(u"Angaben zum Kopfblatt DIN 4022 (02)");
    TSClass_ObjectTypes* types = ObjectTypes();
    // An object type that used the old table needs both halves, so the second name is added
    // wherever the first one stands.
    for (int i = 0; i < types->Count(); ++i)
      if (types->ObjectType(i)->HasTableName(u"D4022_01")) types->ObjectType(i)->TableNames()->AddString(u"D4022_02");
    // Must stay last: both copies and the field loop read from the old structure. With it gone, a
    // later run skips the whole block and does not add the second name again.
    all->FreeCollectionItem(old);
  }
  if (TSClass_TableStructure* s = all->TableStructureByDescriptor(u"SSGSTDT1")) CutFields(*s->FieldDefs(), 127);
  TSClass_StavixConfig* config = StavixConfig();
  // Both the configuration and its special functions may be absent; the dictionaries are then left
  // alone.
  if (config && config->GetConfigSpecialFunctions() && config->GetConfigSpecialFunctions()->NetworkZAZI) {
    if (TSClass_TableStructure* s = all->TableStructureByDescriptor(u"S3STAMM")) {
      if (TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(u"TK5")) f->SetField_Dic(u"SHDGK5");
      if (TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(u"BOHRPUNKTK")) f->SetField_Dic(u"SHBPKART");
    }
  }
}

// True when each table the object type names is present and physically checked. An unknown type or
// a missing table gives false, while a type that names no tables gives true.
bool TSClass_ObjectTypeDefinitions::ObjectTypeStructuresPhysicalChecked(StringView objectType) const {
  SchemaReadLock lock(*this);
  TSClass_ObjectType* t = FindObjectType(objectType, false);
  if (!t) return false;
  for (const String& name : t->GetTableNames()) {
    TSClass_TableStructure* s = TableStructures()->TableStructureByDescriptor(name);
    if (!s || !s->StructurePhysicalChecked) return false;
  }
  return true;
}

// Stops at the first table whose field count is not in order. When all are in order, name keeps
// the value it came with, so the caller has to pass it empty to tell the cases apart.
void TSClass_ObjectTypeDefinitions::CheckAllFldCnt(String& name) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i)
    if (!all->Structure(i)->FieldDefs()->FldCntOK()) {
      name = all->Structure(i)->Description()->DisplayNameCLDefault();
      return;
    }
}

// Reports the first table whose investigation type is shorter than three characters, for the same
// kinds that CheckObjectTypeStructures passes to CorrectInvType. Here name is cleared first, so it
// stays empty when no table is found.
void TSClass_ObjectTypeDefinitions::CheckInvTypes(String& name) const {
  SchemaReadLock lock(*this);
  name.clear();
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableDescription* d = all->Structure(i)->Description();
    int k = d->Tab_Type();
    bool relevant = k == 6 || k == 8 || k == 9 || k == 29 || k == 31 || (k == 1 && d->IsMainTab());
    if (relevant && d->Tab_InvestigationType().size() < 3) {
      name = d->DisplayNameCLDefault();
      return;
    }
  }
}

// Appends to the list without clearing it; the result tells only whether this call added a line. A
// line holds the table descriptor, a colon, two spaces and the field name in upper case.
bool TSClass_ObjectTypeDefinitions::SearchReservedWords(std::vector<String>& founded) const {
  SchemaReadLock lock(*this);
  bool any = false;
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    TSClass_FieldDefs* f = s->FieldDefs();
    for (int k = 0; k < f->Count(); ++k) {
      String n = f->Field(k)->Field_Name();
      if (!IsReservedFieldName(n, false)) continue;
      founded.push_back(s->Description()->Tab_Desc() + u":  " + UpperCaseAscii(n));
      any = true;
    }
  }
  return any;
}

// Counterpart of RemoveFieldPrjID. The pair relies on the project field standing at index 0: once
// it is there, the former first field is at index 1 and gives up its unique index in tables of
// kinds 1 and 3.
void TSClass_ObjectTypeDefinitions::AddFieldPrjID() {
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    s->FieldDefs()->AddFieldPrjID();
    int k = s->Description()->Tab_Type();
    if ((k == 1 || k == 3) && s->FieldDefs()->Count() > 1) s->FieldDefs()->Field(1)->SetHasUniqueIndex(false);
  }
}

void TSClass_ObjectTypeDefinitions::RemoveFieldPrjID() {
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    s->FieldDefs()->RemoveFieldPrjID();
    int k = s->Description()->Tab_Type();
    // With the project field gone, the field at index 0 identifies the record alone again and gets
    // its unique index back.
    if ((k == 1 || k == 3) && s->FieldDefs()->Count() > 0) s->FieldDefs()->Field(0)->SetHasUniqueIndex(true);
  }
}

// Changes the name in the field definition and nothing else. The new name is stored as given,
// without a look for another field that bears it; false means that the table or the field was not
// found.
bool TSClass_ObjectTypeDefinitions::RenameField(StringView tableDesc, StringView oldFldName,
                                                const String& newFldName) {
  TSClass_TableStructure* s = TableStructures()->TableStructureByDescriptor(tableDesc);
  if (!s) return false;
  TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(oldFldName);
  if (!f) return false;
  f->SetField_Name(newFldName);
  return true;
}

// This schema is the source and is only read; the defaults are written to the destination. The
// read lock covers the source alone.
void TSClass_ObjectTypeDefinitions::ResetGeneralDataDefaults(TSClass_ObjectTypeDefinitions& destination) const {
  SchemaReadLock lock(*this);
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    if (!s->ObjectTypeStructureOK(1)) continue;
    TSClass_TableStructure* d = destination.TableStructures()->TableStructureByDescriptor(s->Description()->Tab_Desc());
    if (!d) continue;
    TSClass_FieldDefs* f = s->FieldDefs();
    // The first two fields keep their defaults. The others are matched by name, so their order may
    // differ between the schemas; an empty default in the source overwrites one in the
    // destination.
    for (int k = 2; k < f->Count(); ++k)
      if (TSClass_FieldDef* df = d->FieldDefs()->FindFieldDef(f->Field(k)->Field_Name()))
        df->SetField_Def(f->Field(k)->Field_Def());
  }
}

void TSClass_ObjectTypeDefinitions::AddSystemObjectTypeParameters() {
  TSClass_ObjectTypeDefinitions* sys = GlobalObjectTypeDefinitions();
  // The global schema has nothing to take over from itself.
  if (!sys || sys == this) return;
  TSClass_ObjectTypes* types = ObjectTypes();
  for (int i = 0; i < types->Count(); ++i) {
    TSClass_ObjectType* t = types->ObjectType(i);
    TSClass_ObjectType* st = sys->FindObjectType(t->Descriptor(), false);
    // Object types the system schema does not know keep their own variables and names.
    if (!st) continue;
    t->ObjectTypeVars()->AssignClass(st->ObjectTypeVars());
    t->DisplayName_LocalizeStrings()->AssignClass(st->DisplayName_LocalizeStrings());
  }
  TSClass_TableStructures* all = TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    TSClass_TableStructure* ss = sys->TableStructureByDescriptor(s->Description()->Tab_Desc());
    if (ss && s->Description()->DisplayName_LocalizeStrings() && ss->Description()->DisplayName_LocalizeStrings())
      s->Description()->DisplayName_LocalizeStrings()->AssignClass(ss->Description()->DisplayName_LocalizeStrings());
    // the own long name is the text of the language the table is written in
    const TResourceLanguage lang = s->Description()->ResourceLanguage();
    TSClass_FieldDefs* f = s->FieldDefs();
    for (int k = 0; k < f->Count(); ++k) {
      // A field without a system counterpart is still prepared, with a null pointer in place of
      // the system field.
      TSClass_FieldDef* sf = ss ? ss->FieldDefs()->FindFieldDef(f->Field(k)->Field_Name()) : nullptr;
      f->Field(k)->PrepareLocalizeStrings(sf, lang);
    }
  }
}

}  // namespace stavix
