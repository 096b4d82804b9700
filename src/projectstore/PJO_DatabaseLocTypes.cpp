// The object-type definitions of a project: read from and written to the
// four object-type system tables of the project database.
#include <algorithm>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// Moves object types, their tables and the tables' fields between database rows and the in-memory
// definitions behind DatabaseOTD(). A load reads four tables as one command set, checks keys and
// cross references, and then builds the definitions; these enum values are positions in that set,
// so they must follow the order of the reads array. Registering a type looks in memory first, then
// in the database, and otherwise writes it from a source definition and adds it to memory. Hooks
// in PJO_ObjectTypeServices() can replace or extend single steps. Loads and writes take their
// columns from DatabaseStructures(), which must already know the system tables.
enum { kCmdLOCTYPES = 0, kCmdLOCTABTY = 1, kCmdLOCTABS = 2, kCmdLOCSTRS = 3 };

// Column values arrive as text, possibly padded with blanks: " 12 " gives 12, while text that does
// not convert, such as "abc", gives 0 instead of an error.
int64_t IntOf(const String& text) {
  String t = text;
  while (!t.empty() && t.back() == u' ') t.pop_back();
  while (!t.empty() && t.front() == u' ') t.erase(0, 1);
  int64_t v = 0;
  return SDO_TextToInt64(t, v) ? v : 0;
}

// The column of a field of a read command's table definition (-1 when missing).
int ColumnOf(const TSDO_DF_ReadCommand& cmd, const char16_t* fieldName) {
  for (int i = 0; i < cmd.TabDef.Count(); ++i)
    if (SameText(cmd.TabDef[i]->FldName, fieldName)) return i;
  return -1;
}

// Turns the -1 of ColumnOf into an empty value, so a column absent from the table definition does
// not stop the load.
String ValueOf(const TSDO_DF_DataRecord& r, int column) { return column >= 0 ? r.GetStringValue(column) : String(); }

}  // namespace

// pathRoot is put directly before each table name, so it must already end with its separator, as
// in "X_SYS_" + "LOCTYPES". Definitions are added to whatever DatabaseOTD() holds; a caller who
// wants a full reload has to put an empty root there first.
void TPJO_Database::LOCTYPE_LoadSystemData(const String& pathRoot, bool callFromLTPCreator) {
  try {
    TSDO_DF_ReadCommandSet set;
    struct Read {
      const char16_t* name;
      const char16_t* orderBy;
    };
    // The order must match the kCmd values, because the results are fetched by these positions.
    // Sorting LOCSTRS by TAB_DESC and FIELD_CNT hands over the fields of each table in their
    // counted order.
    const Read reads[] = {{u"LOCTYPES", u"GEN_NAME"}, {u"LOCTABTY", u""}, {u"LOCTABS", u""},
                          {u"LOCSTRS", u"TAB_DESC,FIELD_CNT"}};
    for (const Read& r : reads) {
      TSDO_DF_ReadCommand* cmd = set.Add();
      cmd->SQLCmd.SQLCmd = SDO_CreateSimpleSelect(pathRoot + r.name, false, u"*", String(), r.orderBy);
      TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(r.name);
      if (!s) throw EStavixError::CreateStr(u"The structure of the system table " + String(r.name) + u" is unknown.");
      s->FieldDefs()->AssignToDFTabDef(cmd->TabDef);
      cmd->RecIDField = -1;
      // Taken after AssignToDFTabDef has filled TabDef; before that call the count would not cover
      // the structure's columns.
      cmd->ReadColumns = cmd->TabDef.Count();
    }
    SDO_ReadCommandSet(set);

    const TSDO_DF_ReadCommand& types = *set.CommandSet[kCmdLOCTYPES];
    const TSDO_DF_ReadCommand& tabty = *set.CommandSet[kCmdLOCTABTY];
    const TSDO_DF_ReadCommand& tabs = *set.CommandSet[kCmdLOCTABS];
    const TSDO_DF_ReadCommand& strs = *set.CommandSet[kCmdLOCSTRS];
    const int typesDesc = ColumnOf(types, u"GEN_DESC"), tabsGen = ColumnOf(tabs, u"GEN_DESC");
    const int tabsTab = ColumnOf(tabs, u"TAB_DESC"), tabtyDesc = ColumnOf(tabty, u"TAB_DESC");
    const int strsDesc = ColumnOf(strs, u"TAB_DESC");

    // GEN_DESC and TAB_DESC are the keys by which the rows are joined below, so duplicates are
    // looked for before anything is built.
    set.CheckUniqueEntries(kCmdLOCTYPES, typesDesc, SDO_GetOwnerTabName(pathRoot + u"LOCTYPES"), u"GEN_DESC");
    set.CheckUniqueEntries(kCmdLOCTABTY, tabtyDesc, SDO_GetOwnerTabName(pathRoot + u"LOCTABTY"), u"TAB_DESC");
    struct Relation {
      int cmd1, fld1, cmd2, fld2;
      uint16_t msg;
      const char16_t* name1;
      const char16_t* name2;
    };
    // Each entry links two columns that must refer to each other. The first, for example, holds
    // LOCTABS.GEN_DESC against LOCTYPES.GEN_DESC and reports a gap with message 1905.
    const Relation relations[] = {
        {kCmdLOCTABS, tabsGen, kCmdLOCTYPES, typesDesc, 1905, u"LOCTABS", u"LOCTYPES"},
        {kCmdLOCTABTY, tabtyDesc, kCmdLOCTABS, tabsTab, 1906, u"LOCTABTY", u"LOCTABS"},
        {kCmdLOCTABTY, tabtyDesc, kCmdLOCSTRS, strsDesc, 1906, u"LOCTABTY", u"LOCSTRS"},
    };
    for (const Relation& r : relations) {
      String entry;
      const int missing = set.TestRelation(r.cmd1, r.fld1, r.cmd2, r.fld2, entry);
      if (missing == 1) throw EStavixError::CreateResFmt(r.msg, {String(r.name1), String(r.name2)});
      // Result 2 means the gap lies on the opposite side from result 1, so the two table names
      // change places in the message.
      if (missing == 2) throw EStavixError::CreateResFmt(r.msg, {String(r.name2), String(r.name1)});
    }

    TSClass_ObjectTypeDefinitions& otd = *DatabaseOTD();
    const int typesName = ColumnOf(types, u"GEN_NAME"), typesOpt = ColumnOf(types, u"GEN_OPT");
    for (int i = 0; i < types.DataRecords.Count(); ++i) {
      const TSDO_DF_DataRecord& r = *types.DataRecords[i];
      const String desc = ValueOf(r, typesDesc);
      TSClass_ObjectType* t =
          otd.ObjectTypes()->AddObjectType(desc, ValueOf(r, typesName), uint32_t(IntOf(ValueOf(r, typesOpt))));
      // Joins by scanning all LOCTABS rows for each type. Names are compared with SameText, and
      // the tables are added in the order in which the rows were read.
      for (int k = 0; k < tabs.DataRecords.Count(); ++k) {
        const TSDO_DF_DataRecord& tr = *tabs.DataRecords[k];
        if (!SameText(ValueOf(tr, tabsGen), desc)) continue;
        const String tab = ValueOf(tr, tabsTab);
        // A link row without a table name stops the whole load, and the message names the object
        // type it belongs to.
        if (tab.empty()) throw EStavixError::CreateResFmt(1886, {desc});
        t->TableNames()->AddString(tab);
      }
    }
    const int tName = ColumnOf(tabty, u"TAB_NAME"), tType = ColumnOf(tabty, u"TAB_TYPE");
    const int tOpt = ColumnOf(tabty, u"TAB_OPT"), tTrc = ColumnOf(tabty, u"TAB_TRC");
    const int tInv = ColumnOf(tabty, u"INV_TYPE");
    const String strsTable = pathRoot + u"LOCSTRS";
    for (int i = 0; i < tabty.DataRecords.Count(); ++i) {
      const TSDO_DF_DataRecord& r = *tabty.DataRecords[i];
      // The collection creates the entry and s points to it, so the calls below fill the stored
      // structure directly. The cast relies on the class info passed here being that of
      // TSClass_TableStructure.
      auto* s = static_cast<TSClass_TableStructure*>(
          otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      TSClass_TableDescription& d = *s->Description();
      const String desc = ValueOf(r, tabtyDesc);
      d.SetTab_Desc(desc);
      d.SetDisplayNameCLDefault(ValueOf(r, tName));
      d.SetTab_Opt(uint32_t(IntOf(ValueOf(r, tOpt))));
      d.SetTab_Type(uint16_t(IntOf(ValueOf(r, tType))));
      // The column TAB_TRC feeds Tab_LanguageID despite the different name. LOCTYPE_AddToDatabase
      // writes the same value back at position 4 of the LOCTABTY record, so change both places
      // together.
      d.SetTab_LanguageID(uint16_t(IntOf(ValueOf(r, tTrc))));
      d.SetTab_InvestigationType(ValueOf(r, tInv));
      // strs holds the fields of all tables; desc selects those of the current one.
      s->FieldDefs()->AssignFromReadCommand(strs, strsTable, desc);
    }
    // The stored field lists can contain the project id field, since LOCTYPE_AddToDatabase adds it
    // before writing. It is taken out again here unless the LTP creator asked for the load.
    if (!callFromLTPCreator) otd.RemoveFieldPrjID();
    otd.CheckObjectTypeStructures();
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 1907);
  }
}

// The system parameters are added after the load because they extend object types that must
// already be there.
void TPJO_Database::LOCTYPE_LoadSystemDataStavixDB() {
  LOCTYPE_LoadSystemData(OneTableSetPrefix() + u"_" + u"SYS_", false);
  DatabaseOTD()->AddSystemObjectTypeParameters();
}

// Asks the table and not the loaded definitions. LOCTYPE_Register uses this to tell a type that is
// stored but not loaded from one that still has to be written.
bool TPJO_Database::LOCTYPE_IsInDatabase(const String& objectType) {
  std::vector<String> values;
  ReadFieldValues(SDO_GetPrefixTabName(u"SYS_LOCTYPES"), u"GEN_DESC",
                  TSDO_SQLCondition::Compare(u"GEN_DESC", u"=", objectType), false, &values);
  return !values.empty();
}

// Writes the type, its table links and the descriptions of tables the database does not know yet.
// An object type unknown to source is skipped without an error. The source is changed during the
// call: it carries the project id field until the write has ended, and both the normal and the
// error path remove it.
void TPJO_Database::LOCTYPE_AddToDatabase(const String& objectType, TSClass_ObjectTypeDefinitions& source) {
  TSClass_ObjectType* type = source.FindObjectType(objectType, false);
  if (!type) return;
  source.AddFieldPrjID();
  try {
    std::vector<String> known;
    ReadFieldValues(SDO_GetPrefixTabName(u"SYS_LOCTABTY"), u"TAB_DESC", TSDO_SQLCondition(), false, &known);
    // No progress text: the service has no progress display.
    TSDO_DF_ExecuteCommandSet set;
    // Columns come from the system structure in its field order. The numeric positions in the
    // SetStringValue calls below depend on that order, so a field inserted into a structure shifts
    // them.
    auto insertOf = [&](const char16_t* desc) {
      TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(desc);
      if (!s) throw EStavixError::CreateStr(u"The structure of the system table " + String(desc) + u" is unknown.");
      return IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, set,
                                       SDO_GetPrefixTabName(String(u"SYS_") + desc),
                                       s->FieldDefs()->GetFieldName(0), *s->FieldDefs(), -1, false);
    };
    // LOCTYPES and LOCTABS must be created first, because the set may be cut down to its first two
    // commands before it runs.
    TSDO_DF_ExecuteCommand* types = insertOf(u"LOCTYPES");
    TSDO_DF_ExecuteCommand* tabs = insertOf(u"LOCTABS");
    TSDO_DF_ExecuteCommand* tabty = insertOf(u"LOCTABTY");
    TSDO_DF_ExecuteCommand* strs = insertOf(u"LOCSTRS");

    TSDO_DF_DataRecord* r = types->AppendRecord();
    r->SetStringValue(0, type->Descriptor());
    r->SetStringValue(1, type->DisplayNameCLDefault());
    r->SetStringValue(2, SDO_IntText(type->Options()));
    bool anyNew = false;
    for (const String& tab : type->GetTableNames()) {
      TSDO_DF_DataRecord* t = tabs->AppendRecord();
      t->SetStringValue(0, type->Descriptor());
      t->SetStringValue(1, tab);
      // The link row above is written for a known table too, as several object types can share one
      // table; its description and fields are already stored and must not be inserted twice.
      if (std::any_of(known.begin(), known.end(), [&](const String& k) { return SameText(k, tab); })) continue;
      TSClass_TableStructure* s = source.TableStructureByDescriptor(tab);
      if (!s) continue;
      anyNew = true;
      // Remembered at once, so a table name listed twice in this type gets one description.
      known.push_back(tab);
      const TSClass_TableDescription& d = *s->Description();
      TSDO_DF_DataRecord* y = tabty->AppendRecord();
      y->SetStringValue(0, tab);
      y->SetStringValue(1, d.DisplayNameCLDefault());
      y->SetStringValue(2, SDO_IntText(d.Tab_Type()));
      y->SetStringValue(3, SDO_IntText(d.Tab_Opt()));
      y->SetStringValue(4, SDO_IntText(d.Tab_LanguageID()));
      y->SetStringValue(5, d.Tab_InvestigationType());
      const TSClass_FieldDefs& fields = *s->FieldDefs();
      for (int i = 0; i < fields.Count(); ++i) {
        const TSClass_FieldDef& f = *fields.Field(i);
        TSDO_DF_DataRecord* x = strs->AppendRecord();
        x->SetStringValue(0, tab);
        x->SetStringValue(1, f.Field_Name());
        x->SetStringValue(2, f.Field_Type());
        x->SetStringValue(3, SDO_IntText(f.Field_Len()));
        x->SetStringValue(4, SDO_IntText(f.Field_Dec()));
        x->SetStringValue(5, SDO_IntText(f.Field_Cnt()));
        x->SetStringValue(6, SDO_IntText(f.Field_Opt()));
        x->SetStringValue(7, f.Field_Long());
        x->SetStringValue(8, f.Field_Dic());
        x->SetStringValue(9, f.Field_Grp());
        x->SetStringValue(10, f.Field_Unit());
        x->SetStringValue(11, f.Field_Fmt());
        x->SetStringValue(12, f.Field_Def());
      }
    }
    // Without a new table the LOCTABTY and LOCSTRS commands have no records. A type whose two
    // tables are both known, for example, leaves one LOCTYPES row and two LOCTABS rows to run.
    if (!anyNew) set.CommandSet.resize(2);
    SDO_ExecuteCommandSet(set);
  } catch (const std::exception& e) {
    source.RemoveFieldPrjID();
    ReRaiseWithMessage(e, 2, 1909, -1, {objectType});
  }
  source.RemoveFieldPrjID();
}

// One instance for the whole process, created at the first call. It is returned by reference, so
// hooks set by a caller are seen by each later use.
TPJO_ObjectTypeServices& PJO_ObjectTypeServices() {
  static TPJO_ObjectTypeServices services;
  return services;
}

void PJO_AddObjectTypeToSchema(TSClass_ObjectTypeDefinitions& schema, const TSClass_ObjectTypeDefinitions& source,
                               const String& objectType) {
  const auto& install = PJO_ObjectTypeServices().AddObjectType;
  if (install)
    install(schema, source, objectType);
  else
    schema.AddObjectTypeDef(source, objectType);
}

// Returns true when the type was missing from the loaded definitions, whether it was then reloaded
// from the database or newly written. Failures while adding it are raised again with message 2010
// and the type's name.
bool TPJO_Database::LOCTYPE_Register(const String& objectType, TSClass_ObjectTypeDefinitions* source,
                                     TObjectTypeRegisterOptions options, const std::vector<String>& tablesToLoad,
                                     const std::vector<String>& tablesToSkip) {
  const TPJO_ObjectTypeServices& services = PJO_ObjectTypeServices();
  if (services.CheckInstallObjectType) services.CheckInstallObjectType(*DatabaseOTD(), objectType);
  const bool added = !DatabaseOTD()->FindObjectType(objectType, false);
  if (added) {
    try {
      if (LOCTYPE_IsInDatabase(objectType)) {
        // The load adds to the existing collections, so it needs an empty root; otherwise the
        // types already loaded would be added a second time. References taken from the earlier
        // definitions must be fetched again afterwards.
        databaseOTD_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
        LOCTYPE_LoadSystemDataStavixDB();
        // The reload built new table structures, so the options derived from user rights have to
        // be applied again.
        if (services.ApplyUserRightTableOptions)
          services.ApplyUserRightTableOptions(*this);
        else
          USERRIGHTS_ApplyTableOptions();
      } else {
        if (HasOption(options, TObjectTypeRegisterOption::otrop_MustExist))
          throw EStavixError::CreateResFmt(1911, {objectType});
        if (!source && services.SystemObjectTypeDefinitions) source = services.SystemObjectTypeDefinitions();
        // Works on a copy, because the structure update and the temporary project id field would
        // otherwise change the caller's definitions. Without a source the copy stays empty and the
        // search below ends with message 1928.
        auto copy = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
        if (source) {
          copy->AssignClass(source);
          copy->CheckStructureUpdate();
        }
        if (!copy->FindObjectType(objectType, false)) throw EStavixError::CreateResFmt(1928, {objectType});
        // The database comes first: if the write fails, the type does not appear in the loaded
        // definitions.
        LOCTYPE_AddToDatabase(objectType, *copy);
        PJO_AddObjectTypeToSchema(*DatabaseOTD(), *copy, objectType);
        DatabaseOTD()->AddSystemObjectTypeParameters();
      }
    } catch (const std::exception& e) {
      ReRaiseWithMessage(e, 2, 2010, -1, {objectType});
    }
  }
  // Runs for types that were already loaded as well, so a repeated registration can still bring in
  // dictionaries. It lies outside the try block, and its errors keep their own text.
  if (!HasOption(options, TObjectTypeRegisterOption::otrop_WithoutLoadingDictionaries) &&
      services.LoadObjectTypeDictionaries)
    services.LoadObjectTypeDictionaries(*this, objectType, tablesToLoad, tablesToSkip,
                                        HasOption(options, TObjectTypeRegisterOption::otrop_LoadTabsDictionaries));
  return added;
}

void TPJO_Database::LOCTYPE_CorrectOENRMLOC() {
  if (StavixDBType() != TSDO_DataBaseType::ADO_DataBase && StavixDBType() != TSDO_DataBaseType::FDC_DataBase) return;
  if (!DatabaseOTD()->FindObjectType(u"OENRMLOC", false)) return;
  // Matches ids of ten characters followed by "000", thirteen in all. Corrected ids have sixteen
  // characters and no longer match, so running this at each open does no further work on them.
  const TSDO_SQLCondition oldForm = TSDO_SQLCondition::Compare(u"INVID", u"LIKE", SDO_SingleJoker(10) + u"000");
  // the id of every matching row, and the inventory type of the head table
  auto correct = [&](const String& tableName) {
    std::vector<String> ids;
    ReadFieldValues(tableName, u"INVID", oldForm, true, &ids);
    if (ids.empty()) return;
    TSDO_DF_ExecuteCommandSet set;
    TSDO_DF_ExecuteCommand* update =
        set.Add(u"UPDATE " + SDO_GetOwnerTabName(tableName) + u" SET INVID = :P0 WHERE INVID = :P1");
    for (const String& id : ids) {
      TSDO_DF_DataRecord* r = update->AppendRecord();
      // Keeps the first ten characters and puts the investigation type before the number:
      // "ABC1230007000" becomes "ABC1230007BRG000".
      r->SetStringValue(0, id.substr(0, 10) + u"BRG000");
      r->SetStringValue(1, id);
    }
    TSDO_DF_ExecuteCommand* invType = set.Add(u"UPDATE " + SDO_GetOwnerTabName(SDO_GetPrefixTabName(u"SYS_LOCTABTY")) +
                                              u" SET INV_TYPE = :P0 WHERE TAB_DESC = :P1");
    TSDO_DF_DataRecord* r = invType->AppendRecord();
    r->SetStringValue(0, u"BRG");
    r->SetStringValue(1, u"OENSTAMM");
    SDO_ExecuteCommandSet(set);
  };
  correct(SDO_GetPrefixTabName(u"LOC_LOCREG"));
  // The open routine runs this before it checks the document tables, so the
  // flag of checked document tables is not set yet: the links are looked up.
  const String links = SDO_GetPrefixTabName(u"ADC_ADCLINK");
  if (HasADCTabs || TableInDBExists(links)) correct(links);
  // The definitions were loaded before the rows were corrected, so the copy in memory has to be
  // set as well.
  if (TSClass_TableStructure* s = DatabaseOTD()->TableStructureByDescriptor(u"OENSTAMM"))
    s->Description()->SetTab_InvestigationType(u"BRG");
}

bool TPJO_Database::LOCTYPE_HasTolvanObjects() const {
  for (const char16_t* t : {u"G1GRACTN", u"G1GRANLY", u"G1GRPANL", u"G1GRGRM"})
    if (DatabaseOTD()->FindObjectType(t, false)) return true;
  return false;
}

}  // namespace stavix
