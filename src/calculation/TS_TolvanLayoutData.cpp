/*
 * Flattens an execution, its analyses, a ground mass and a foundation into one list of named text
 * fields and shows them through run-time tables of the enclosing location object. The overload
 * that takes just the execution finds that object, reads temporary copies of the ground mass and
 * foundation and hands them to the fuller overload. That one extends the general-data structure,
 * builds the ground and foundation tables, and writes the texts into the record last, because they
 * are addressed by field index in the extended table. Field names link these steps, so a name must
 * come out the same when it is defined and when it is filled.
 */
#include "calculation/TS_TolvanLayoutData.h"

#include <algorithm>
#include <utility>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanExecute.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// Callers fill this by position, and the members share one type, so a swapped pair would compile
// and show up only as wrong texts in the drawing.
struct TNameSource {
  String Name, VariationName, FullName, TreeName, Comment;
};

// Suffixes and values are parallel arrays joined by index, so a new entry needs both arrays and
// the loop bound changed. With the prefixes "%FOUNDATION" and "Foundation", index 1 gives the
// field "%FOUNDATION_VARIATION" with the long name "Foundation variation".
void AddNameFields(std::vector<TTolvanLayoutField>& fields, StringView prefix, StringView longPrefix,
                   const TNameSource& s) {
  const std::pair<const char16_t*, const char16_t*> suffixes[] = {{u"_NAME", u" name"},
                                                                  {u"_VARIATION", u" variation"},
                                                                  {u"_FULL_NAME", u" full name"},
                                                                  {u"_TREE_NAME", u" tree name"},
                                                                  {u"_COMMENT", u" comment"}};
  const String values[] = {s.Name, s.VariationName, s.FullName, s.TreeName, s.Comment};
  for (size_t i = 0; i < 5; ++i)
    fields.push_back({String(prefix) + suffixes[i].first, String(longPrefix) + suffixes[i].second, u"C", 254, 0,
                      values[i]});
}

// The fields of a value set as the set adds them to a structure (one per
// value with a field name, numbers with a "_UNIT" field), filled with the
// values' display texts and unit abbreviations, as an object's run-time
// general data shows them.
void AddValueFields(std::vector<TTolvanLayoutField>& fields, const TSClass_InputPropertiesValues* set,
                    StringView fieldPrefix, StringView longPrefix) {
  // A missing set adds no fields, which lets callers pass their getters' results unchecked.
  if (!set) return;
  // The set writes its fields into a scratch list, so names, types and lengths are the ones it
  // would give a real structure. The list is freed on return.
  auto defs = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  set->AddToStructure(*defs, String(fieldPrefix), String(longPrefix));
  for (int i = 0; i < defs->Count(); ++i) {
    const TSClass_FieldDef* d = defs->Field(i);
    TTolvanLayoutField f{d->Field_Name(), d->Field_Long(), d->Field_Type(), d->Field_Len(), d->Field_Dec(), {}};
    // Finds the value behind a field by comparing names. There is no break, so if two values yield
    // the same field name the later one's text stands; a field that no value matches is still
    // added, with an empty text.
    for (int k = 0; k < set->Count(); ++k) {
      const TSClass_InputPropertyValue* v = set->Value(k);
      String name;
      if (!v || !v->CanAddToStructure(String(fieldPrefix), name)) continue;
      if (SameText(name, f.Name)) f.Value = v->DisplayValue();
      // The unit field belongs to the value whose own field name precedes the suffix: for a value
      // named X, the field X_UNIT takes X's unit abbreviation.
      if (SameText(name + u"_UNIT", f.Name)) f.Value = v->GetCurrentUnitAbbreviation();
    }
    fields.push_back(std::move(f));
  }
}

}  // namespace

// The pattern gives 19 characters, which fits the length of 20 that the %KERNELRUN field declares.
String TolvanKernelRunText(double dateTime) { return Ext_Str::FormatDateTime(u"dd.mm.yyyy hh:nn:ss", dateTime); }

std::vector<TTolvanSectionPrefix> TolvanSectionPrefixes(int sectionCount) {
  std::vector<TTolvanSectionPrefix> r;
  // Three sections give the indexes 0, 1, 2 as SEC01 to SEC03 and then 2 again as SECLAST. Twelve
  // sections give 0 to 9 and then 11, so index 10 gets no prefix. A count of zero or less gives an
  // empty list.
  for (int n = 1; n <= std::min(sectionCount, 10); ++n) {
    const String nn = Ext_Str::PadLeft(IntToStr(n), u'0', 2);
    r.push_back({n - 1, u"FOUNDATION_SEC" + nn + u"_", u"Foundation Section " + nn + u" "});
  }
  if (sectionCount > 0) r.push_back({sectionCount - 1, u"FOUNDATION_SECLAST_", u"Foundation Section Last "});
  return r;
}

std::vector<TTolvanLayoutField> TolvanExecutionLayoutFields(const TSClass_TolvanO_AnalyseExecute& execution,
                                                            const TSClass_TolvanO_GroundMass* groundMass,
                                                            const TSClass_TolvanO_Foundation* foundation) {
  std::vector<TTolvanLayoutField> f;
  AddNameFields(f, u"%ANALYSIS", u"Analysis",
                {execution.Name(), execution.VariationName(), execution.FullName(), execution.TreeName(),
                 execution.Comment()});
  // Both prefixes are empty here, whereas the values of the ground mass and the foundation get
  // GROUNDMODEL_ and FOUNDATION_ in front, which keeps the three groups apart.
  AddValueFields(f, execution.InputPropertiesValues() ? execution.InputPropertiesValues()->As<TSClass_InputPropertiesValues>()
                                                      : nullptr,
                 u"", u"");
  if (TS_Stavix* list = execution.TolvanO_Analyses()) {
    TSClass_TolvanO_Analyses* analyses = list->As<TSClass_TolvanO_Analyses>();
    for (int i = 0; analyses && i < analyses->Count(); ++i) {
      TSClass_TolvanO_Analyse* a = analyses->Analyse(i);
      if (!a) continue;
      // the type-name field is re-set for each analysis: the last one stands
      bool found = false;
      for (auto& x : f)
        if (x.Name == u"%ANALYSISTYPENAME") {
          x.Value = a->GetUserClassName();
          found = true;
        }
      if (!found) f.push_back({u"%ANALYSISTYPENAME", u"Analysis type name", u"C", 254, 0, a->GetUserClassName()});
      // per model choice: "%" + model name, the chosen norms' names
      TSClass_TolvanO_ModelNorms* choices = a->ModelNorms();
      // Unlike the type name, these fields are appended without a search. Two analyses with the
      // same model name therefore give two entries of one name; the structure gets the field once,
      // and the later entry's text is the one left in the record.
      for (int m = 0; choices && m < choices->Count(); ++m)
        if (const TSClass_TolvanO_ModelNorm* c = choices->ModelNorm(m)) {
          const String model = c->ModelName();
          f.push_back({u"%" + model, model, u"C", 254, 0, c->NormNames()});
        }
    }
  }
  if (groundMass) {
    AddNameFields(f, u"%GROUNDMODEL", u"Ground model",
                  {groundMass->Name(), groundMass->VariationName(), groundMass->FullName(), groundMass->TreeName(),
                   groundMass->Comment()});
    AddValueFields(f, groundMass->GroundModelPropertiesValues(), u"GROUNDMODEL_", u"Ground model ");
  }
  if (foundation) {
    AddNameFields(f, u"%FOUNDATION", u"Foundation",
                  {foundation->Name(), foundation->VariationName(), foundation->FullName(), foundation->TreeName(),
                   foundation->Comment()});
    // The type is handled as a plain TS_Stavix here, so its text is read by property number
    // instead of through a named getter.
    if (const TS_Stavix* type = foundation->GetFoundationType())
      f.push_back({u"%FOUNDATIONTYPENAME", u"Foundation type name", u"C", 254, 0, type->GetPVString(2)});
    AddValueFields(f, foundation->InputPropertiesValues(), u"FOUNDATION_", u"Foundation ");
    if (foundation->TypeHasSections()) {
      // The prefixes are built from the size of this same vector, so each SetIndex is a valid
      // position in it. The last set can be added twice: with two sections, set 1 appears under
      // both SEC02 and SECLAST.
      const std::vector<TSClass_InputPropertiesValues*> sets = foundation->SectionSets();
      for (const TTolvanSectionPrefix& p : TolvanSectionPrefixes(int(sets.size())))
        AddValueFields(f, sets[size_t(p.SetIndex)], p.FieldPrefix, p.LongPrefix);
    }
  }
  // These four fields close the list whether or not a ground mass or foundation was given.
  f.push_back({u"%EXECUTEMESSAGE", u"Execute Message", u"C", 254, 0, execution.ExecuteMessage()});
  f.push_back({u"%KERNELNAME", u"Kernel name", u"C", 254, 0, execution.KernelName()});
  f.push_back({u"%KERNELVERSION", u"Kernel version", u"C", 254, 0, execution.KernelVersion()});
  f.push_back({u"%KERNELRUN", u"Kernel run time stamp", u"S", 20, 10, TolvanKernelRunText(execution.KernelRun())});
  return f;
}

namespace {

// The object's run-time table of the descriptor: its structure is added to
// the definitions once (under their lock); the table keeps its own copy of
// the fields, so that objects drawn at the same time do not share them.
TSClass_Table* RuntimeTable(TSClass_StavixObject& object, const String& descriptor, const String& displayName,
                            uint16_t tableType) {
  TSClass_ObjectTypeDefinitions* defs = object.ObjectTypeDefinitions();
  if (!defs->TableStructureByDescriptorExt(descriptor))
    defs->AddRuntimeStructure(object.ObjectDescriptor(), descriptor, displayName, 0, tableType, 9);
  TSClass_Tables* tables = object.DataTables();
  // A table left by an earlier drawing is freed first, so records do not pile up when the object
  // is drawn again. Pointers to that earlier table are invalid afterwards.
  if (TSClass_Table* old = tables->FindTableByDescriptor(descriptor)) tables->AtFree(tables->IndexOf(old));
  return object.TABLES_CreateObjectTable(StringView(descriptor));
}

// Works in two passes over the units: the first collects the columns, the second writes one record
// per unit.
void BuildGroundModelTable(TSClass_StavixObject& object, const TSClass_TolvanO_GroundMass& mass) {
  TSClass_Table* t = RuntimeTable(object, u"%GROUNDMODEL", u"Ground model", 2);
  if (!t) return;
  TSClass_FieldDefs* fd = t->FieldDefs();
  TSClass_FieldDef* depth = fd->AddField(u"DEPTH", u"N", 20, 4, 3, 0, u"Depth to");
  depth->SetField_FmtText(u"20.2");
  fd->AddField(u"DEPTH_UNIT", u"C", 60, 0, u"Depth to " + GetMessage(6317));
  fd->AddField(u"GROUNDUNIT", u"C", 40, 0, 4, 0, u"Ground unit");
  TSClass_FieldDef* behaviour = fd->AddField(u"GROUNDBEHAV", u"C", 40, 0, 5, 4, u"Ground behaviour");
  // The records hold the behaviour code, not its long text, so the column needs the dictionary
  // that the code belongs to.
  behaviour->SetField_Dic(u"$GEGBEHA");
  TSClass_TolvanO_GroundUnits* units = mass.TolvanO_GroundUnits();
  // Units can carry different parameters, so the columns of all of them are defined before the
  // first record is appended. Adding columns while writing would leave earlier records made for a
  // shorter structure.
  for (int i = 0; units && i < units->Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = units->Unit(i); u && u->InputPropertiesValues())
      u->InputPropertiesValues()->AddToStructure(*fd, u"GROUNDMODEL_", u"Ground model ");
  fd->RenumberFieldCnt();
  for (int i = 0; units && i < units->Count(); ++i) {
    TSClass_TolvanO_GroundUnit* u = units->Unit(i);
    // A missing unit produces no record, so a record's position need not equal the unit's index.
    if (!u) continue;
    TSClass_Record* r = t->AppendRecord();
    r->SetValueReal(fd->FindFieldIndex(u"DEPTH"), u->Bottom(), 2, u'.');
    r->SetValue(fd->FindFieldIndex(u"DEPTH_UNIT"), TolvanValueUnitAbbreviation(u->BottomVariant()));
    r->SetValue(fd->FindFieldIndex(u"GROUNDUNIT"), u->GroundType());
    r->SetValue(fd->FindFieldIndex(u"GROUNDBEHAV"), u->GroundBehaviour());
    if (TSClass_InputPropertiesValues* v = u->InputPropertiesValues()) v->AddToRecord(*r, *fd, u"GROUNDMODEL_");
  }
}

void BuildFoundationTable(TSClass_StavixObject& object, const TSClass_TolvanO_Foundation& foundation) {
  TSClass_Table* t = RuntimeTable(object, u"%FOUNDATION", u"Foundation", 16);
  // The check comes after RuntimeTable, so a foundation without sections still replaces an earlier
  // table, leaving one without section fields or records.
  if (!t || !foundation.TypeHasSections()) return;
  const std::vector<TSClass_InputPropertiesValues*> sets = foundation.SectionSets();
  if (sets.empty()) return;
  // The columns come from the first section alone. The prefix here and in AddToTable must be the
  // same, or the values would not meet their columns.
  sets.front()->AddToStructure(*t->FieldDefs(), u"FOUNDATION_", u"Foundation ");
  t->FieldDefs()->RenumberFieldCnt();
  if (const TSClass_InputPropertiesValuesCollection* c = foundation.SubInputPropertyValues())
    c->AddToTable(*t, u"FOUNDATION_");
}

// The foundation copy table: a run-time table of the G1GRACTN structure of
// the project (its own copy of the fields, table type 35, options 1025,
// language 9) whose class data is a copy of the first foundation, so that
// the foundation drawings of layouts find it. The structure stays with the
// object's table; the shared definitions are not changed.
void BuildFoundationCopyTable(TSClass_StavixObject& object, const TSClass_TolvanO_Foundation& foundation) {
  TSClass_DatabaseProject* project = object.ParentProject();
  TSClass_ObjectTypeDefinitions* defs = project ? project->DatabaseOTD() : nullptr;
  const TSClass_TableStructure* source = defs ? defs->TableStructureByDescriptor(u"G1GRACTN") : nullptr;
  // Without a project or a G1GRACTN structure nothing is changed, and a table from an earlier
  // drawing stays.
  if (!source) return;
  TSClass_Tables* tables = object.DataTables();
  if (TSClass_Table* old = tables->FindTableByDescriptor(u"G1GRACTN")) tables->AtFree(tables->IndexOf(old));
  auto* t = static_cast<TSClass_Table*>(tables->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  t->TableStructure()->AssignClass(source);
  TSClass_TableDescription* d = t->TableStructure()->Description();
  d->SetTab_Type(35);
  d->SetTab_Opt(1025);
  d->SetTab_LanguageID(9);
  // The table takes ownership of its own copy, because the foundation passed in may be a temporary
  // that is freed once preparation ends.
  StavixPtr<TS_Stavix> copy = foundation.CreateCopy();
  t->SetTableClassData(std::move(copy));
}

}  // namespace

void TolvanPrepareExecutionForGraphic(TSClass_TolvanO_AnalyseExecute& execution, TSClass_StavixObject& object,
                                      TSClass_TolvanO_GroundMass* groundMass, TSClass_TolvanO_Foundation* foundation) {
  TSClass_TableStructure* head = object.TABLES_FindGenDataStructure();
  if (!head) return;
  // The list is built once and used twice, first to define the fields and later to fill them, so
  // both steps work on identical names.
  const std::vector<TTolvanLayoutField> fields = TolvanExecutionLayoutFields(execution, groundMass, foundation);
  // Fields that already exist keep their definition, which makes repeated preparation harmless to
  // the structure. Their content is still overwritten further down.
  for (const TTolvanLayoutField& f : fields)
    if (!head->FieldDefs()->FindFieldDef(f.Name))
      head->FieldDefs()->AddField(f.Name, f.Type, f.Length, f.Decimals, f.LongName);
  head->FieldDefs()->RenumberFieldCnt();
  if (groundMass) BuildGroundModelTable(object, *groundMass);
  if (foundation) {
    BuildFoundationTable(object, *foundation);
    BuildFoundationCopyTable(object, *foundation);
  }
  // the head table takes the extended structure, its records kept; the
  // values are run-time only, the record keeps its state
  const String desc = head->Description()->Tab_Desc();
  TSClass_Table* t = object.DataTables()->FindTableByDescriptor(desc);
  if (!t) return;
  t->TableStructure()->AssignClass(head);
  TSClass_Record* r = object.GENDATA_FindRecord(desc);
  if (!r) return;
  // Values are written in list order, so for a name that occurs twice the later text stands. A
  // field the table does not have is skipped.
  for (const TTolvanLayoutField& f : fields) {
    const int i = t->FieldDefs()->FindFieldIndex(f.Name);
    if (i >= 0) r->SetValue(i, f.Value);
  }
}

void TolvanPrepareExecutionForGraphic(TSClass_TolvanO_AnalyseExecute& execution) {
  TSClass_StavixObject* object = TolvanEnclosingObject(execution);
  // The fuller overload checks the structure again; testing it here saves reading from the project
  // when nothing could be drawn.
  if (!object || !object->TABLES_FindGenDataStructure()) return;
  // temporary copies of the first ground mass and foundation, freed with their lists
  auto masses = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
  auto foundations = TS_Stavix::CreateRoot<TSClass_TolvanO_Foundations>();
  // Both pointers refer into the lists above and stay valid only as long as those lists live,
  // which is until this function returns.
  TSClass_TolvanO_GroundMass* mass = nullptr;
  TSClass_TolvanO_Foundation* foundation = nullptr;
  if (TSClass_DatabaseProject* project = object->ParentProject()) {
    // An empty GUID reads nothing and leaves the pointer null, and the fields and tables of that
    // part are then left out.
    if (const String guid = execution.FirstGroundMassGUID(); !guid.empty()) {
      project->TOLVAN_ReadObjects(u"G1GRGRM", *masses, false, guid, 0);
      if (masses->Count() > 0 && masses->ObjectAt(0)) mass = masses->ObjectAt(0)->As<TSClass_TolvanO_GroundMass>();
      if (mass) mass->PrepareProperties();
    }
    if (const String guid = execution.FirstActionGUID(); !guid.empty()) {
      project->TOLVAN_ReadObjects(u"G1GRACTN", *foundations, false, guid, 0);
      foundation = foundations->Count() > 0 ? foundations->Foundation(0) : nullptr;
      if (foundation) foundation->PrepareProperties();
    }
  }
  TolvanPrepareExecutionForGraphic(execution, *object, mass, foundation);
}

}  // namespace stavix
