// The project manager of a project database: the table that lists the
// projects (found or created), the rules and generation of project ids, the
// parameters of a new project, the project list with its order, filter,
// hidden projects and per-user options, the caption of a project, the
// project history entries and the delete of a whole project.
//
// Every value (project id, name, author ...) travels as a bound parameter.
// The only SQL text taken from outside the code is the project-list
// condition "ProjectListWhere", a setting of the site's own configuration
// of the database (never request input).
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// The descriptor of the project manager's structure.
constexpr const char16_t* kPrjMgrStructure = u"PRJMGR";
// The column of the project's GUID, appended to a project manager the
// system creates.
constexpr const char16_t* kGuidField = u"STAVIXGUID";
// The sub-key of the per-database settings.
constexpr const char16_t* kRegDatabase = u"Database";
// The dictionary whose registration marks an installation with the
// geotechnical project data.
constexpr const char16_t* kGeoZoneDictionary = u"G1GEOZON";
// Flag bit of a hidden project.
constexpr uint32_t kPrjOptHidden = 1u << 5;
// Length of a project id.
constexpr size_t kPrjIDLength = 6;

using DDL = TDDLAction;
using CO = TCheckTableOption;

// A copy of the built-in structure of the project manager.
StavixPtr<TSClass_TableStructure> SystemPrjMgrCopy() {
  // The built-in structure is shared, while callers add columns to what they get. Handing out a
  // copy keeps those additions out of the system structure. A missing built-in structure is an
  // error, not an empty result.
  TSClass_SystemStructures* sys = SystemStructures();
  TSClass_TableStructure* s = sys ? sys->GetSystemStructure(kPrjMgrStructure) : nullptr;
  if (!s) throw EStavixError::CreateStr(u"The system table PRJMGR has no built-in structure.");
  auto copy = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  copy->AssignClass(s);
  return copy;
}

// Appends the GUID column: text 38, indexed, unique.
void AddGuidField(TSClass_FieldDefs& fields) {
  // fob_HasIndex and fob_HasUniqueIndex are bit positions, so each has to be shifted into the
  // mask; combining them unshifted would set other options.
  const uint32_t options = (1u << fob_HasIndex) | (1u << fob_HasUniqueIndex);
  fields.AddField(kGuidField, u"C", 38, 0, fields.Count() + 1, options, String(kGuidField));
}

// The registry values of the database never stop the caller: a value that
// cannot be read gives its default.
int32_t RegInteger(const String& section, const char16_t* ident, int32_t def) {
  try {
    return ReadRegInteger(kRegDatabase, section, ident, def);
  } catch (const std::exception&) {
    return def;
  }
}

// Empty text stands for a missing entry as well as an unreadable one, so callers cannot tell the
// two apart and treat both as "not set".
String RegString(const String& section, const char16_t* ident) {
  try {
    return ReadRegString(kRegDatabase, section, ident, String());
  } catch (const std::exception&) {
    return String();
  }
}

bool RegBool(const String& section, const char16_t* ident, bool def) {
  try {
    return ReadRegBool(kRegDatabase, section, ident, def);
  } catch (const std::exception&) {
    return def;
  }
}

// The tokens "ExtInfo1" to "ExtInfo10" replaced by the additional
// parameters in one pass: "ExtInfo10" is always the tenth, never the first
// followed by "0", and a replacement is never read again as a token.
String ReplaceExtInfoTokens(const String& text, const TSClass_StringList* extra) {
  static const String token = u"ExtInfo";
  // Tokens count from 1 and the list from 0. A number beyond the list gives empty text, so its
  // token disappears from the caption instead of staying visible.
  auto value = [&](int n) { return extra && n <= extra->LineCount() ? extra->GetString(n - 1) : String(); };
  String out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, token.size(), token) == 0) {
      const size_t j = i + token.size();
      int n = 0;
      size_t len = 0;
      // The two-character number has to be tested before the single digit. "ExtInfo12" is no tenth
      // parameter: it becomes the first parameter followed by a plain "2".
      if (text.compare(j, 2, u"10") == 0) {
        n = 10;
        len = 2;
      } else if (j < text.size() && text[j] >= u'1' && text[j] <= u'9') {
        n = text[j] - u'0';
        len = 1;
      }
      if (n > 0) {
        out += value(n);
        i = j + len;
        continue;
      }
    }
    // Plain characters land here, and so does a token word without a usable number: "ExtInfo0" is
    // copied letter by letter as ordinary text.
    out += text[i++];
  }
  return out;
}

}  // namespace

// One set of hooks serves the whole process. The reference lets other modules fill them in; a hook
// may be unset, so test it before calling it, as the callers here do.
TPJO_Database::TPrjMgrServices& TPJO_Database::PRJMAN_Services() {
  static TPrjMgrServices services;
  return services;
}

// ================================================================ the table

bool TPJO_Database::PRJMAN_CheckProjectManager() {
  // A registered structure answers at once without touching the database. Otherwise the table is
  // checked against a fresh copy, and that same copy is registered after the check has passed.
  if (DatabaseStructures()->TableStructureByDescriptor(kPrjMgrStructure)) return true;
  try {
    auto copy = SystemPrjMgrCopy();
    CheckTableInDB(kPrjMgrTableName, DDL::tddl_Check, *copy->FieldDefs(),
                   TCheckTableOptions{CO::ctopt_ExpandStructure});
    DatabaseStructures()->AddClassCopyToCollection(*copy);
    return true;
  } catch (const std::exception&) {
    // Any failure counts as "no project manager", a missing table as much as a failed check.
    // PRJMAN_Prepare takes this false as its cue to create the table.
    return false;
  }
}

// Decides between the extended and the plain form of the project manager. A database with unique
// location ids or an installation without the dictionary gets the plain one, and so does any
// failure on the way.
bool TPJO_Database::ZERUVOProjectManager() {
  try {
    if (DatabaseDefs().FUniqueLocationID) return false;
    const auto& hasItem = PRJMAN_Services().HasDictionaryRegistrationItem;
    if (!hasItem || !hasItem(kGeoZoneDictionary)) return false;
    // An existing table decides by its own columns, whatever the configuration says now. The
    // configuration below counts only while the database is empty or its project manager fails the
    // check.
    if (!EmptyDatabase() && PRJMAN_CheckProjectManager())
      return DatabaseStructures()->TableStructureByDescriptor(kPrjMgrStructure)->FieldDefs()->HasExtendPrMgr_ZeruvO();
    const TSClass_StavixConfig* config = StavixConfig();
    const TSClass_StavixConfigDatabase* section = config ? config->GetConfigDatabase() : nullptr;
    return section && section->GeotechnicalProjectDialog;
  } catch (const std::exception&) {
    return false;
  }
}

// Makes sure the table exists and its structure is registered, which PRJMAN_HandleProjectParams
// relies on. It returns early if the check succeeds, so repeated calls create nothing again.
void TPJO_Database::PRJMAN_Prepare() {
  if (PRJMAN_CheckProjectManager()) return;
  try {
    auto copy = SystemPrjMgrCopy();
    bool created = false;
    if (ZERUVOProjectManager()) {
      copy->FieldDefs()->ExtendPrMgr_ZeruvO();
      AddGuidField(*copy->FieldDefs());
      // The extended form is only an attempt: its failure is swallowed and the plain form is tried
      // below. A failure of the plain form does reach the caller, under message 1984.
      try {
        CheckTableInDB(kPrjMgrTableName, DDL::tddl_Create, *copy->FieldDefs(), TCheckTableOptions{});
        created = true;
      } catch (const std::exception&) {
        // the plain project manager instead
        copy = SystemPrjMgrCopy();
      }
    }
    if (!created) {
      // The copy is plain here, either from the start or because the failed attempt replaced it,
      // so it has no GUID column yet. Reusing the extended copy would carry its extra columns into
      // the plain table.
      AddGuidField(*copy->FieldDefs());
      CheckTableInDB(kPrjMgrTableName, DDL::tddl_Create, *copy->FieldDefs(), TCheckTableOptions{});
    }
    // Registered only after the table was created. The other way round, a failed creation would
    // leave a structure that PRJMAN_CheckProjectManager accepts without looking at the database.
    DatabaseStructures()->AddClassCopyToCollection(*copy);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1984, -1, {SDO_GetOwnerTabName(kPrjMgrTableName)});
  }
}

// Gives the name of the table the project list is read from; empty text means there is no list.
// That is the case with unique location ids, with the setting "NULL", and when the default table
// does not exist.
String TPJO_Database::PRJMAN_CheckProjectListSource() {
  if (DatabaseDefs().FUniqueLocationID) return String();
  const String setting = ProjectListDataSource();
  if (SameText(setting, u"NULL")) return String();
  const String source = setting.empty() ? String(kPrjMgrTableName) : setting;
  // With the structure registered, the name is returned without a look at the database, so the
  // existence checks below run only before registration.
  if (DatabaseStructures()->TableStructureByDescriptor(kPrjMgrStructure)) return source;
  // A missing default table is a normal state and just means no list. A table named by the setting
  // but not found is a configuration mistake, so it is reported together with the setting's name.
  if (setting.empty()) {
    if (!TableInDBExists(kPrjMgrTableName)) return String();
  } else if (!TableInDBExists(setting)) {
    throw EStavixError(1882, GetMessageFmt(1882, {setting, DatabaseName()}) + u"\r\n" + GetMessage(1879) + u"\r\n" +
                                 GetMessageFmt(2829, {String(u"ProjectListDataSource")}));
  }
  // This concerns the project manager even if the list comes from another table: its structure
  // supplies the sort column, so PRJMAN_GetTableData reads nothing without it.
  PRJMAN_Prepare();
  return source;
}

// ================================================================ project ids and parameters

void TPJO_Database::PRJMAN_PrjIdExist(const String& projectID) {
  try {
    std::vector<String> found;
    ReadFieldValues(kPrjMgrTableName, u"PRJ_ID", TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", projectID), false,
                    &found);
    if (!found.empty()) throw EStavixError::CreateResFmt(1986, {projectID});
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1987, -1, {String(kPrjMgrTableName)});
  }
}

bool TPJO_Database::PRJMAN_HoldsProject(const String& projectID) {
  // With unique location ids the question is not put to the database: every id counts as held.
  if (DatabaseDefs().FUniqueLocationID) return true;
  if (EmptyDatabase()) return false;
  // ids are kept in capitals; the cache finds an id in any case, and so does this
  TSDO_SQLCondition condition(u"(PRJ_ID = ");
  // For "ab12cd" the condition looks for "ab12cd" and "AB12CD". The brackets keep the OR together
  // as one term should the condition be joined to others.
  condition.Value(projectID).Text(u" OR PRJ_ID = ").Value(UpperCaseAscii(projectID)).Text(u")");
  std::vector<String> found;
  std::vector<String> tables{String(kPrjMgrTableName)};
  // The list may come from a table of its own, so that one is searched too. "NULL" is a switch and
  // not a table name, and the project manager is not searched twice.
  const String setting = ProjectListDataSource();
  if (!setting.empty() && !SameText(setting, u"NULL") && !SameText(setting, kPrjMgrTableName))
    tables.push_back(setting);
  for (const String& table : tables) {
    if (!TableInDBExists(table)) continue;
    ReadFieldValues(table, u"PRJ_ID", condition, true, &found);
    if (!found.empty()) return true;
  }
  // A project without a row in the list tables still counts as held if LOC_LOCREG has entries
  // under its id.
  ReadFieldValues(SDO_GetPrefixTabName(u"LOC_LOCREG"), u"PRJ_ID", condition, true, &found);
  return !found.empty();
}

// Lower case is refused, not converted: "AB12CD" passes, "ab12cd" and "AB12C" do not. Callers that
// accept any case must change the id to capitals first.
bool TPJO_Database::PRJMAN_IsValidPrjID(const String& projectID) {
  if (projectID.size() != kPrjIDLength) return false;
  for (char16_t c : projectID)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  return true;
}

String TPJO_Database::PRJMAN_PrjIDFromSeconds(int64_t seconds) {
  if (seconds <= 0) return kPrjMgrFallbackPrjID;
  // Six base-35 digits cover values below 1,838,265,625 seconds, about 58 years. Longer numbers
  // are cut to their first six characters.
  String id = Ext_Str::IntToBase35(seconds).substr(0, kPrjIDLength);
  // Shorter numbers are filled with zeros on the right. From 52,521,875 seconds on, about 608
  // days, the number has six digits of its own and nothing is added.
  id.resize(kPrjIDLength, u'0');
  return id;
}

// The id is the number of seconds since 1 January 2005. Two calls within the same second give the
// same id, and the database is not asked; PRJMAN_PrjIdExist is the check for that. A clock at or
// before that date gives the fallback id.
String TPJO_Database::PRJMAN_GeneratePrjID() {
  double base = 0;
  if (!Ext_Str::TryEncodeDate(2005, 1, 1, base)) return kPrjMgrFallbackPrjID;
  const double now = Ext_Str::NowDateTime();
  if (now <= base) return kPrjMgrFallbackPrjID;
  // Date values count in days, so the difference times 86400 gives seconds: half a day is 43200.
  // The fraction is cut off.
  return PRJMAN_PrjIDFromSeconds(int64_t((now - base) * 86400.0));
}

// Checks id, name and author in this order and stops at the first failure with its message in
// errorText. On false, params may already hold the values that passed, so it must not be used as a
// finished project.
bool TPJO_Database::PRJMAN_PrepareProjectParams(TSClass_ProjectParams& params, const String& projectID,
                                                const String& name, const String& author, const String& alias,
                                                const std::vector<String>& values, bool imperialUnits,
                                                String& errorText) {
  errorText.clear();
  // Only an empty id is replaced by a generated one. A given id that breaks the rules is reported,
  // never corrected.
  const String id = projectID.empty() ? PRJMAN_GeneratePrjID() : projectID;
  if (!PRJMAN_IsValidPrjID(id)) {
    errorText = GetMessage(2005);
    return false;
  }
  params.SetPrjID(id);
  // Trimming serves the test alone: a name of blanks is refused, but an accepted name is stored
  // with its blanks. The author is treated the same way.
  if (Ext_Str::Trim(name).empty()) {
    errorText = GetMessage(2007);
    return false;
  }
  params.SetPrjName(name);
  if (Ext_Str::Trim(author).empty()) {
    errorText = GetMessage(2008);
    return false;
  }
  params.SetPrjAuthor(author);
  params.SetPrjAlias(alias);
  params.SetPrjOptions(0);
  params.SetCreateObjectImperialUnit(imperialUnits);
  params.SetPrjCreateDate(Ext_Str::NowDateTime());
  params.SetPrjDatabaseName(DatabaseName());
  // Each successful call draws a new GUID, so preparing the same project twice gives two different
  // ones.
  params.SetPrjGUID(Ext_Str::NewGUIDString());
  TSClass_StringList* extra = params.EnhancedProjectParams();
  // The list is emptied first because params may have been used before; old entries would shift
  // the new values to later columns. In the plain form it stays empty. The extended form gets
  // exactly six entries: two given values are followed by four empty ones, and values beyond the
  // sixth are dropped.
  extra->FreeAll();
  if (ZERUVOProjectManager())
    for (size_t i = 0; i < 6; ++i) extra->AddString(i < values.size() ? values[i] : String());
  return true;
}

// Builds a single record in the registered structure and hands it to the common record action with
// PRJ_ID as key. Without a registered structure it returns silently and writes nothing, so call
// PRJMAN_Prepare first.
void TPJO_Database::PRJMAN_HandleProjectParams(TExeCmdAction action, const TSClass_ProjectParams& params) {
  TSClass_TableStructure* structure = DatabaseStructures()->TableStructureByDescriptor(kPrjMgrStructure);
  if (!structure) return;
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  table->TableStructure()->AssignClass(structure);
  const TSClass_FieldDefs& fields = *table->FieldDefs();
  TSClass_Record* r = table->AppendRecord();
  r->SetValueByFieldName(u"PRJ_ID", params.PrjID());
  // A delete needs only the key, so the other fields stay unset.
  if (action != TExeCmdAction::tecmd_delete) {
    r->SetValueByFieldName(u"PRJ_NAME", params.PrjName());
    r->SetValueByFieldName(u"PRJ_ALIAS", params.PrjAlias());
    r->SetValueByFieldName(u"PRJ_TYPE", u"P");
    r->SetValueByFieldName(u"PRJ_OPT", IntToStr(int64_t(params.PrjOptions())));
    r->SetValueByFieldName(u"PRJ_USER", params.PrjAuthor());
    // Stored as day-month-year text; PRJMAN_GetTableData reads it back with the matching
    // conversion, so the two must change together.
    r->SetValueByFieldName(u"PRJ_DATE", Ext_Str::DateToDMYStr(params.PrjCreateDate()));
    r->SetValueByFieldName(u"PRJ_PATH", params.PrjDatabaseName());
    // the additional parameters fill the columns after PRJ_PATH in order;
    // the GUID has a column of its own
    const int path = fields.FindFieldIndex(u"PRJ_PATH");
    const int guid = fields.FindFieldIndex(kGuidField);
    const TSClass_StringList* extra = params.EnhancedProjectParams();
    int k = 0;
    // With PRJ_PATH at index 7 and the GUID at 9, the first parameter goes to 8 and the second to
    // 10. A table without PRJ_PATH gets none, and columns beyond the last parameter get empty
    // text. The reading side skips the GUID the same way, which keeps the positions equal.
    for (int i = path + 1; path >= 0 && i < fields.Count(); ++i) {
      if (i == guid) continue;
      r->SetValue(i, extra && k < extra->LineCount() ? extra->GetString(k) : String());
      ++k;
    }
    if (guid >= 0) r->SetValue(guid, params.PrjGUID());
  }
  try {
    IDCMD_RecordActionExecute(action, r, kPrjMgrTableName, u"PRJ_ID", fields, -1, false);
  } catch (const std::exception& e) {
    // Only an insert gets the message of its own; for the other actions the original exception
    // goes on unchanged.
    if (action == TExeCmdAction::tecmd_insert)
      ReRaiseWithMessage(e, 2, 2685, -1, {SDO_GetOwnerTabName(kPrjMgrTableName)});
    throw;
  }
}

// ================================================================ the project list

int32_t TPJO_Database::RegGetPrjOrder() const {
  // The value is a column index in the project manager's structure, with the numbering
  // GetSOMNodeText uses. Values not listed, 3 and 4 among them, fall back to 1.
  const int32_t v = RegInteger(DatabaseName(), u"ProjectListOrder", 1);
  switch (v) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 6:
      return v;
    default:
      return 1;
  }
}

int32_t TPJO_Database::RegGetPrjVis() const { return RegInteger(DatabaseName(), u"ProjectListVisual", 1); }

String TPJO_Database::RegGetPrjWhere() const { return RegString(DatabaseName(), u"ProjectListWhere"); }

// If this text is not empty, it takes precedence over the single column chosen by
// ProjectListVisual.
String TPJO_Database::RegGetPrjVisDef() const { return RegString(DatabaseName(), u"VisualDefinition"); }

// Adds the visible projects of the source to the list and leaves the entries already there.
// Without a source or a registered structure the list stays as it is.
void TPJO_Database::PRJMAN_GetTableData(TSClass_ProjectList& list, bool ignoreCondition) {
  const String source = PRJMAN_CheckProjectListSource();
  const TSClass_TableStructure* structure = DatabaseStructures()->TableStructureByDescriptor(kPrjMgrStructure);
  if (source.empty() || !structure) return;
  const int32_t order = RegGetPrjOrder();
  const TSClass_FieldDefs& structureFields = *structure->FieldDefs();
  // The name comes from the project manager's structure but sorts the source table, so a
  // configured source needs that column too.
  const String orderField = order < structureFields.Count() ? structureFields.GetFieldName(order) : u"PRJ_NAME";
  // the site's own configured condition, used as SQL text
  const String where = ignoreCondition ? String() : RegGetPrjWhere();

  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  try {
    ReadUnstructuredTableData(source, u"*", TSDO_SQLCondition(where), orderField, false, *table,
                              TReadTableContentOptions{});
  } catch (const std::exception& e) {
    // Without a condition the error goes on as it is. With one, message 2808 is added, since the
    // configured text may be the cause.
    if (where.empty()) throw;
    ReRaiseAddMessage(e, 2808);
  }

  // the columns by name: the source may be another table than the project manager
  const TSClass_FieldDefs& fields = *table->FieldDefs();
  // A column the source lacks has index -1, and value() below turns that into empty text instead
  // of failing.
  const int iID = fields.FindFieldIndex(u"PRJ_ID");
  const int iName = fields.FindFieldIndex(u"PRJ_NAME");
  const int iAlias = fields.FindFieldIndex(u"PRJ_ALIAS");
  const int iOpt = fields.FindFieldIndex(u"PRJ_OPT");
  const int iUser = fields.FindFieldIndex(u"PRJ_USER");
  const int iDate = fields.FindFieldIndex(u"PRJ_DATE");
  const int iPath = fields.FindFieldIndex(u"PRJ_PATH");
  const int iGuid = fields.FindFieldIndex(kGuidField);

  for (int row = 0; row < table->RecordCount(); ++row) {
    const TSClass_Record& r = *table->GetRecord(row);
    auto value = [&](int index) { return index >= 0 ? r.GetValue(index) : String(); };
    String id = UpperCaseAscii(value(iID));
    if (id.size() < kPrjIDLength) id = String(kPrjIDLength - id.size(), u'?') + id;
    // The first entry with an id wins. Later rows with the same id are skipped, as are projects
    // the list held before the call.
    if (list.FindProject(id)) continue;
    int32_t options = 0;
    if (!Ext_Str::TryTextToInt(value(iOpt), options)) options = 0;
    // A user's own entry can replace the stored options, hidden bit included, so the hidden test
    // has to come after this call.
    options = USERRIGHTS_CheckProjectConfig(id, options);
    // The hidden bit has the value 32: options 33 hide the project, options 1 do not.
    if (uint32_t(options) & kPrjOptHidden) continue;

    // In order 6 each row goes to the front, so the list ends up in the reverse of the order read.
    // All other orders append.
    auto* p = order == 6 ? static_cast<TSClass_ProjectParams*>(
                               list.InsertClassToCollection(0, TSClass_ProjectParams::StaticClassInfo()))
                         : list.AddProject();
    p->SetPrjID(id);
    p->SetPrjOptions(uint32_t(options));
    const String name = value(iName);
    p->SetPrjName(name.empty() ? String(u"???") : name);
    p->SetPrjAlias(value(iAlias));
    p->SetPrjAuthor(value(iUser));
    p->SetPrjCreateDate(Ext_Str::DMYStrToDate(value(iDate)));
    p->SetPrjGUID(value(iGuid));
    p->SetPrjDatabaseName(DatabaseName());
    TSClass_StringList* extra = p->EnhancedProjectParams();
    try {
      // Same rule as in PRJMAN_HandleProjectParams: the columns after PRJ_PATH, without the GUID.
      for (int i = iPath + 1; iPath >= 0 && i < fields.Count(); ++i)
        if (i != iGuid) extra->AddString(r.GetValue(i));
    } catch (const std::exception&) {
      // a column that cannot be read ends the additional parameters of the row
    }
  }
}

void TPJO_Database::PRJMAN_ReadProjectList(TSClass_ProjectList& list, bool ignoreSetting, bool ignoreCondition) {
  // A missing or unreadable ShowProjectList counts as true, so the list is switched off only by an
  // explicit entry. ignoreSetting reads it even then.
  if (!ignoreSetting && !RegBool(DatabaseName(), u"ShowProjectList", true)) return;
  PRJMAN_GetTableData(list, ignoreCondition);
}

String TPJO_Database::GetSOMNodeText(const TSClass_ProjectParams& params) const {
  const String date = Ext_Str::DateToDMYStr(params.PrjCreateDate());
  const String visualDefinition = RegGetPrjVisDef();
  // Without a definition the caption is one single value chosen by number; unlisted numbers show
  // the name.
  if (visualDefinition.empty()) {
    switch (RegGetPrjVis()) {
      case 0: return params.PrjID();
      case 2: return params.PrjAlias();
      case 5: return params.PrjAuthor();
      case 6: return date;
      default: return params.PrjName();
    }
  }
  String text = visualDefinition;
  const std::pair<uint16_t, String> tokens[] = {{2050, params.PrjID()},
                                                {2052, params.PrjAlias()},
                                                {2051, params.PrjName()},
                                                {2053, date},
                                                {2810, params.PrjAuthor()}};
  for (const auto& [messageID, replacement] : tokens) {
    const String token = GetMessage(messageID);
    // The words to replace are message texts, so a definition has to use exactly those. An empty
    // message is skipped, as there is nothing to search for.
    if (!token.empty()) text = Ext_Str::ReplaceAll(text, token, replacement);
  }
  return ReplaceExtInfoTokens(text, params.EnhancedProjectParams());
}

// Splits an entry of the form type,database,id,name at its first three commas.
// "2,MAIN,AB12CD,Road, north" gives the name "Road, north"; "2,MAIN" fills only type and database.
void TPJO_Database::ReadMiniPrjParam(const String& entry, TPJ_MiniPrjParam& out) {
  // Cleared first, so fields a short entry does not supply keep no value of an earlier one.
  out = TPJ_MiniPrjParam{};
  std::vector<String> parts;
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    const size_t comma = entry.find(u',', start);
    if (comma == String::npos) break;
    parts.push_back(entry.substr(start, comma - start));
    start = comma + 1;
  }
  // the name is the rest: a name with a comma stays whole
  parts.push_back(entry.substr(start));
  // parts[0] exists even for an empty entry, because the rest is added in every case. Text that is
  // no integer gives type 0.
  if (!Ext_Str::TryTextToInt(parts[0], out.PrjType)) out.PrjType = 0;
  if (parts.size() > 1) out.DBName = parts[1];
  if (parts.size() > 2) out.PrjIdent = parts[2];
  if (parts.size() > 3) out.PrjName = parts[3];
}

// ================================================================ deleting a project

void TPJO_Database::MEASUREMENTS_DeleteProject(const String& projectID) {
  // Without a hook there is nothing to delete. The hook runs inside the transaction of
  // PROJECT_Delete, so an exception from it stops the whole delete.
  if (const auto& hook = PRJMAN_Services().DeleteProjectMeasurements) hook(*this, projectID);
}

void TPJO_Database::PROJECT_Delete(const TSClass_ProjectParams& params) {
  // Has to come first: without the registered structure the registration would silently not be
  // deleted. It may also create a table, which some database systems commit at once, so it stays
  // outside the transaction.
  PRJMAN_Prepare();
  SDAction().Start(uint16_t(2321), 3, TSDActionOptions{});
  const String projectID = params.PrjID();
  // The registration, the measurement data, the tables and the documents
  // go in one transaction: a failure anywhere leaves the project whole.
  bool registrationDeleted = false;
  try {
    SDO_InTransaction([&] {
      PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_delete, params);
      // Tells the handler below how far the delete came. A failure before this point goes on
      // unchanged; a later one is reported under 2032 with the project's id and name.
      registrationDeleted = true;

      MEASUREMENTS_DeleteProject(projectID);

      const TSDO_SQLCondition ofProject = TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", projectID);
      TSDO_DF_ExecuteCommandSet set;
      auto addTable = [&](const String& tableName) {
        // The command is only collected here and runs later with the others. Tables that this
        // database does not have are left out, since a delete on them would fail.
        if (TableInDBExists(tableName)) DeleteTableData4ECS(tableName, ofProject, set);
      };
      if (const TSClass_TableStructures* all = DatabaseOTD()->TableStructures()) {
        for (int i = 0; i < all->Count(); ++i) {
          const TSClass_TableDescription& d = *all->Structure(i)->Description();
          const String desc = d.Tab_Desc();
          // A descriptor X leads to LOC_X for each structure, to DEF_X only for type 1 without
          // class data, and to HIS_X only with a history.
          addTable(SDO_GetPrefixTabName(u"LOC_" + desc));
          if (d.Tab_Type() == 1 && !d.IsClassData()) addTable(SDO_GetPrefixTabName(u"DEF_" + desc));
          if (d.HasHistory()) addTable(SDO_GetPrefixTabName(u"HIS_" + desc));
        }
      }
      for (const char16_t* t : {u"SYS_PRJDEFS", u"LOC_FILREG", u"LOC_PRBREG", u"LOC_LOCREG"})
        addTable(SDO_GetPrefixTabName(t));
      // A database with none of these tables gives an empty set, which is not sent.
      if (!set.CommandSet.empty()) SDO_ExecuteCommandSet(set);

      DOCUMENTS_DeleteADCObjects(projectID, -1);
    });
  } catch (const std::exception& e) {
    // The action has to be stopped on this path too, and before the exception leaves the method.
    SDAction().Stop();
    if (!registrationDeleted) throw;
    ReRaiseWithMessage(e, 2, 2032, -1, {projectID, params.PrjName()});
  }
  SDAction().Stop();
}

}  // namespace stavix
