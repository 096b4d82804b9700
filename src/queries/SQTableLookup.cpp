/*
 * Resolves table names and user SQL texts to table structures, and uses them to find fields, to
 * name and type the columns of tables read from SQL, to build the field tree and to write
 * explanation texts. FindTableStructure is the centre: it tries the structures the program knows
 * first and asks the database last. Structures that are costly to get are cached in one map, by
 * upper-cased table name or by user SQL text, under cacheMutex_. They are copied in and out, so no
 * caller holds a pointer into the cache. The public settings such as Tables and QueryType are read
 * without a lock and must be in place before a lookup starts.
 */
#include "queries/SQTableLookup.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/TS_SQTemplate.h"

namespace stavix {

namespace {

using SQLookupRO = TReadTableContentOption;

bool SQLookupStartsWithExact(const String& text, const String& prefix, String& rest) {
  // The comparison is case-sensitive, so an upper-cased table name matches only if the prefix is
  // upper case too. On a mismatch rest stays unchanged, which lets the caller try several prefixes
  // in turn.
  if (text.size() < prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
  rest = text.substr(prefix.size());
  return true;
}

bool SQLookupSystemStructure(StringView name, TSClass_TableStructure& target) {
  TSClass_SystemStructures* sys = SystemStructures();
  TSClass_TableStructure* s = sys ? sys->GetSystemStructure(name) : nullptr;
  if (!s) return false;
  target.AssignClass(s);
  return true;
}

// "NAME_1" or "NAME:1" (how drivers tell repeated column names apart) gives
// "NAME"; empty when the name has no such suffix.
String SQLookupWithoutRepeatSuffix(const String& name) {
  // "XCOORD_1" gives "XCOORD", while "NAME_A", "NAME_" and "_1" all give an empty text. A genuine
  // field name ending in "_1" would be cut as well, so the full name has to be tried before this
  // one.
  size_t p = name.find_last_of(u"_:");
  if (p == String::npos || p == 0 || p + 1 >= name.size()) return String();
  for (size_t i = p + 1; i < name.size(); ++i)
    if (name[i] < u'0' || name[i] > u'9') return String();
  return name.substr(0, p);
}

}  // namespace

TSQ_TableLookup::TSQ_TableLookup() = default;
TSQ_TableLookup::~TSQ_TableLookup() = default;

void TSQ_TableLookup::ClearExternalTableStrucs() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  externalTableStrucs_.clear();
}

bool TSQ_TableLookup::CopyCached(const String& name, TSClass_TableStructure& target) {
  // The lock is held during the copy as well, so that ClearExternalTableStrucs cannot free the
  // structure while it is being read.
  std::lock_guard<std::mutex> lock(cacheMutex_);
  auto it = externalTableStrucs_.find(name);
  if (it == externalTableStrucs_.end()) return false;
  target.AssignClass(it->second.get());
  return true;
}

void TSQ_TableLookup::Cache(const String& name, const TSClass_TableStructure& structure) {
  // The copy is made before the lock is taken, which keeps the locked part short. When two threads
  // have read the same table, emplace keeps the first entry and drops the second.
  auto copy = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  copy->AssignClass(&structure);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  externalTableStrucs_.emplace(name, std::move(copy));
}

bool TSQ_TableLookup::FindTableStructure(const String& tableName, TPJO_Database* db, TSClass_TableStructure& target,
                                         String& dataTypeCode, String& displayName) {
  dataTypeCode.clear();
  displayName.clear();
  if (!db || !db->DatabaseOTD()) return false;
  const ISQMeasurementDescription* mes = SQMeasurementDescription();
  // When a measurement description is registered but does not cover this database, no table
  // resolves at all, whatever its kind.
  if (mes && !mes->HasDescription(*db)) return false;
  const TSClass_ObjectTypeDefinitions& otd = *db->DatabaseOTD();
  const String n = UpperCaseAscii(tableName);

  // The join kinds hold logical names without a prefix. A name unknown to both catalogues fails
  // here; the database is not asked, and both output texts stay empty.
  if (QueryType == TSQ_SingleQueryType::sqsqt_DefaultJoin || QueryType == TSQ_SingleQueryType::sqsqt_UserJoin)
    return otd.FindStavixLOCTab(n, target) || otd.FindStavixSLQTab(n, target);

  // The other kinds hold full names: with the table set prefix "P1", "P1_LOC_LOCREG" leaves
  // "LOCREG" in r. A name whose prefix fits but whose rest is unknown runs on through the later
  // tests and ends at the database.
  const String p = db->OneTableSetPrefix();
  String r;
  if (SQLookupStartsWithExact(n, p + u"_LOC_", r) && otd.FindStavixLOCTab(r, target)) return true;
  if (SQLookupStartsWithExact(n, p + u"_HIS_", r) && otd.FindStavixHISTab(r, target)) return true;
  if (SQLookupStartsWithExact(n, p + u"_SLQ_", r) && otd.FindStavixSLQTab(r, target)) return true;
  if (SQLookupStartsWithExact(n, p + u"_ADC_", r) && otd.FindStavixADCTab(r, target)) return true;
  if (SQLookupStartsWithExact(n, p + u"_MES_", r)) {
    if (r == u"MESREG") {
      if (SQLookupSystemStructure(u"MESREG", target)) return true;
    } else if (r.size() == 8 && mes) {
      // The eight characters are a three-character data-type code and a five-character tail:
      // "ABCVAL01" gives "ABC" and "VAL01".
      const String code = UpperCaseAscii(StringView(r).substr(0, 3));
      TSQ_MesDataTypeInfo info;
      // Without field definitions to fill, this call only checks that the code exists and gets its
      // display name. The fields are asked for further down, and only when the cache has no entry.
      if (mes->FindDataType(*db, code, info, nullptr)) {
        const String tail = UpperCaseAscii(StringView(r).substr(3));
        if (tail == u"TAB01") {
          // Both outputs are set before the cache is asked, because a cached entry holds the
          // structure alone.
          dataTypeCode = code;
          displayName = info.DisplayName;
          if (CopyCached(n, target)) return true;
          auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
          mes->FindDataType(*db, code, info, s->FieldDefs());
          s->Description()->SetDisplayNameCLDefault(n);
          Cache(n, *s);
          target.AssignClass(s.get());
          return true;
        }
        // The value, text and date tables share one system structure per tail, so only the code
        // tells their data types apart. Any other tail leaves system null and the name goes on to
        // the tests below.
        const char16_t* system = tail == u"VAL01" ? u"LDMVAL" : tail == u"TXT01" ? u"LDMTXT" : tail == u"DAT01" ? u"LDMDAT" : nullptr;
        if (system && SQLookupSystemStructure(system, target)) {
          dataTypeCode = code;
          return true;
        }
      }
    }
  }
  if (SQLookupStartsWithExact(n, p + u"_SYS_", r) && db->DatabaseStructures()) {
    if (TSClass_TableStructure* s = db->DatabaseStructures()->TableStructureByDescriptor(r)) {
      target.AssignClass(s);
      return true;
    }
  }
  // any other table: described by the database itself
  displayName = n;
  // The key is the table name without the database, so a cached structure is returned whichever db
  // is passed. Using the lookup with another database needs ClearExternalTableStrucs first.
  if (CopyCached(n, target)) return true;
  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  db->CreateTabStructureFromTable(n, *s);
  s->Description()->SetDisplayNameCLDefault(n);
  Cache(n, *s);
  target.AssignClass(s.get());
  return true;
}

bool TSQ_TableLookup::ResolveTableStructure(const String& tableName, TPJO_Database* db,
                                            TSClass_TableStructure& target, String& dataTypeCode) {
  String displayName;
  return FindTableStructure(tableName, db, target, dataTypeCode, displayName);
}

String SQ_UserSQLStructureText(const String& userSQL) {
  // "ID='$INVID$' AND L=$LOCID$" becomes "ID='' AND L=0". The number needs a digit in its place,
  // since it may stand without quotes.
  String s = Ext_Str::ReplaceAllText(userSQL, u"$INVID$", u"");
  s = Ext_Str::ReplaceAllText(s, u"$PRJID$", u"");
  return Ext_Str::ReplaceAllText(s, u"$LOCID$", u"0");
}

String SQ_ZeroRowStatement(const String& selectText) {
  // 1=2 holds for no row, so only the column list comes back. The subquery has a name because some
  // database systems demand one in FROM.
  return u"SELECT * FROM (" + selectText + u") SQ_COLUMNS WHERE 1=2";
}

bool TSQ_TableLookup::GetUserSQLStructure(TPJO_Database* db, TSClass_TableStructure& target) {
  const String key = SQ_UserSQLStructureText(UserSQLText);
  // The cache is asked before db is checked, so a text already learned resolves without a database
  // too.
  if (CopyCached(key, target)) return true;
  if (!db) return false;
  // the columns are learned without running the statement: only a single
  // SELECT can be asked as a zero-row subquery
  const String text = Ext_Str::Trim(key);
  // A semicolon is refused wherever it stands, even inside a quoted text, and so is a statement
  // that starts with WITH.
  if (!StartsWithText(text, u"SELECT") || text.find(u';') != String::npos) return false;
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TReadTableContentOptions options;
  options.Include(SQLookupRO::rtcoo_CountRecordsOnly);
  // The placeholders are bound as for no object (empty texts and 0), the
  // way the query binds them when it runs: one written outside quotes must
  // not leave a gap in the statement.
  TSDO_SQLCondition statement(u"SELECT * FROM (");
  // Built from UserSQLText rather than from key, whose placeholders are already replaced as text.
  // The key serves the cache, the check above and the display name.
  statement.Append(SQ_ReplaceObjectPlaceholders(Ext_Str::Trim(UserSQLText), String()))
      .Text(u") SQ_COLUMNS WHERE 1=2");
  db->ReadBoundStatement(statement, *table, options);
  // Has to run before AppendFields, so that the new structure takes over the renamed fields.
  table->FieldDefs()->RenameDotFieldNames();
  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  s->FieldDefs()->AppendFields(*table->FieldDefs(), 0, String());
  s->Description()->SetDisplayNameCLDefault(key);
  Cache(key, *s);
  target.AssignClass(s.get());
  return true;
}

bool TSQ_TableLookup::FindFieldInTables(TPJO_Database* db, const String& fieldName, TSClass_FieldDef* target,
                                        String& dataTypeCode, String& tableName) {
  // "LOCREG.XCOORD" is searched only in the table LOCREG, letter case ignored. A bare "XCOORD"
  // goes to the first table in the order of Tables that has such a field.
  const size_t dot = fieldName.find(u'.');
  const String field = dot == String::npos ? fieldName : fieldName.substr(dot + 1);
  for (const String& t : Tables) {
    // Both outputs are overwritten for each table visited, so after a false return they describe
    // no hit and must not be used.
    tableName = t;
    auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    if (!ResolveTableStructure(t, db, *s, dataTypeCode)) continue;
    if (dot != String::npos && !SameText(StringView(fieldName).substr(0, dot), t)) continue;
    if (TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(field)) {
      if (target) target->AssignClass(f);
      return true;
    }
  }
  return false;
}

String TSQ_TableLookup::CheckFieldFunction(const String& tabFieldName, bool& fieldFunctionDetected) const {
  fieldFunctionDetected = false;
  if (tabFieldName.find(u'(') == String::npos) return tabFieldName;
  fieldFunctionDetected = true;
  const String upper = Ext_Str::UpperCaseLocale(tabFieldName);
  for (const String& t : Tables) {
    // In "MAX(LOCREG.XCOORD)" the table is found at 4 and the scan stops at the ")" at 17, which
    // leaves "LOCREG.XCOORD". The order of Tables decides, not the order in the text, when several
    // tables occur. The position comes from the upper-cased copy and is applied to the original,
    // so both need the same length.
    size_t start = upper.find(Ext_Str::UpperCaseLocale(t));
    if (t.empty() || start == String::npos) continue;
    size_t end = start;
    auto inSet = [](char16_t c) {
      return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
             c == u'.';
    };
    while (end < tabFieldName.size() && inSet(tabFieldName[end])) ++end;
    return tabFieldName.substr(start, end - start);
  }
  // "MAX(XCOORD)" names no table and comes back whole with the flag set. Field_Needed then returns
  // false, because it finds no dot.
  return tabFieldName;
}

bool TSQ_TableLookup::Field_Needed(const String& tabFieldName, TPJO_Database* db, TSClass_FieldDef& dataField) {
  bool detected = false;
  return Field_Needed(tabFieldName, db, dataField, detected);
}

bool TSQ_TableLookup::Field_Needed(const String& tabFieldName, TPJO_Database* db, TSClass_FieldDef& dataField,
                                   bool& fieldFunctionDetected) {
  const String ref = CheckFieldFunction(tabFieldName, fieldFunctionDetected);
  const size_t dot = ref.find(u'.');
  // A table part is required here, unlike in FindFieldInTables. In return the table need not be
  // listed in Tables. dataField is written only on success.
  if (dot == String::npos) return false;
  auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  String code;
  if (!ResolveTableStructure(ref.substr(0, dot), db, *s, code)) return false;
  TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(StringView(ref).substr(dot + 1));
  if (!f) return false;
  dataField.AssignClass(f);
  return true;
}

char16_t TSQ_TableLookup::Field_TypeNeeded(const String& tabFieldName, TPJO_Database* db) {
  auto f = TS_Stavix::CreateRoot<TSClass_FieldDef>();
  bool detected = false;
  // A field function counts as text even if the field inside it is a number, because the type of
  // the function's result is not known here.
  if (!Field_Needed(tabFieldName, db, *f, detected) || detected) return u'C';
  const String t = f->Field_Type();
  return t.empty() ? u'C' : t[0];
}

TSQ_ConditionFieldInfo TSQ_TableLookup::ConditionFieldInfo(TPJO_Database* db) {
  // The lookup runs when the function is called, not now, so this object and db must outlive the
  // returned function.
  return [this, db](const String& fieldName, String& label, char16_t& typeLetter) {
    auto f = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    if (!Field_Needed(fieldName, db, *f)) return false;
    label = f->Field_LongDisplay();
    typeLetter = f->Field_Type().empty() ? u'C' : f->Field_Type()[0];
    return true;
  };
}

void TSQ_TableLookup::MakeGoodTableStructure(TPJO_Database* db, TSClass_Table& table,
                                             const String& optionalFieldList, const String& separator) {
  std::vector<String> names;
  if (optionalFieldList.empty()) {
    // Without a field list the columns are taken to come as from "SELECT *" over Tables in order.
    // Tables A with X and Y, and B with Z, name the columns "A.X", "A.Y" and "B.Z".
    for (const String& t : Tables) {
      auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
      String code;
      if (!ResolveTableStructure(t, db, *s, code)) {
        // One unresolved table would shift the positions of all names after it, so the whole list
        // is dropped and the columns keep the names they were read with.
        names.clear();
        break;
      }
      for (int i = 0; i < s->FieldDefs()->Count(); ++i) names.push_back(t + u"." + s->FieldDefs()->Field(i)->Field_Name());
    }
  } else {
    Ext_Str::StringList parts;
    Ext_Str::SplitByChar(optionalFieldList, u',', parts, true, false);
    names.assign(parts.begin(), parts.end());
  }
  const ISQMeasurementDescription* mes = SQMeasurementDescription();
  bool timeStamp = false;
  TSClass_FieldDefs& columns = *table.FieldDefs();
  for (int i = 0; i < columns.Count(); ++i) {
    TSClass_FieldDef* col = columns.Field(i);
    // Names are matched by position alone; columns beyond the end of the list keep their own.
    if (size_t(i) < names.size()) col->SetField_Name(names[size_t(i)]);
    auto found = TS_Stavix::CreateRoot<TSClass_FieldDef>();
    String code, tab;
    String name = col->Field_Name();
    bool hit = FindFieldInTables(db, name, found.get(), code, tab);
    // The first try uses the name as it stands, the second puts the table part of the positional
    // name before a bare one. The repeat suffix is cut last, because a real field name may itself
    // end in one.
    if (!hit) {
      if (name.find(u'.') == String::npos && size_t(i) < names.size())
        name = Ext_Str::TextBeforeChar(names[size_t(i)], u'.', false) + u"." + name;
      hit = FindFieldInTables(db, name, found.get(), code, tab);
      if (!hit) {
        const String plain = SQLookupWithoutRepeatSuffix(name);
        if (!plain.empty()) hit = FindFieldInTables(db, plain, found.get(), code, tab);
      }
    }
    // A column found in no table keeps its type and the name it has by now.
    if (!hit) continue;
    // Must be read before SetField_Type below overwrites it. A column the database delivered as a
    // date, but whose definition has type "S", is marked as a time stamp.
    const bool columnIsDate = !col->Field_Type().empty() && col->Field_Type()[0] == u'D';
    // Measurement fields are qualified by data-type code instead of table name: code "ABC",
    // separator ":" and field "VALUE" give "ABC:VALUE".
    col->SetField_Name((code.empty() ? tab : code) + separator + found->Field_Name());
    col->SetField_Type(found->Field_Type());
    if (columnIsDate && !found->Field_Type().empty() && found->Field_Type()[0] == u'S')
      col->SetFieldTypeType(TStavixFieldType::stavft_TimeStamp);
    for (uint8_t ident = 6; ident <= 12; ++ident)
      if (found->TS_Stavix::GetProperty(ident) && col->TS_Stavix::GetProperty(ident))
        col->SetPropertyValue(ident, found->GetPropertyValueVariant(ident));
    if (code.empty()) col->SetMesParamNegativeAllowed(true);
    if (!found->Field_Dic().empty()) {
      try {
        if (const auto& load = ModelServices().GetDictionary) load(found->Field_Dic());
      } catch (...) {
        // a dictionary that does not load leaves the column as it is
      }
    }
    TSQ_MesDataTypeInfo info;
    // One data type that uses time stamps is enough to convert the sample date column.
    if (!code.empty() && mes && db && mes->FindDataType(*db, code, info, nullptr) && info.UseTimeStamp)
      timeStamp = true;
  }
  // Runs after the loop because it looks for the column under its new qualified name, written here
  // with ":" between table and field.
  if (timeStamp && db)
    if (TSClass_FieldDef* f = columns.FindFieldDef(db->SDO_GetPrefixTabName(u"MES_MESREG") + u":SMPDATE"))
      f->MES_SMPDateToTimeStamp();
}

void TSQ_TableLookup::ReadGoodTableStructure(TPJO_Database* db, TSClass_Table& table, const TSDO_SQLCondition& sql,
                                             const String& optionalFieldList, const String& separator) {
  // Without a database the table is left untouched.
  if (!db) return;
  TSDO_SQLCondition statement(u"SELECT * FROM (");
  statement.Append(sql).Text(u") SQ_COLUMNS WHERE 1=2");
  TReadTableContentOptions options;
  options.Include(SQLookupRO::rtcoo_CountRecordsOnly);
  db->ReadBoundStatement(statement, table, options);
  // Comes after the read, since it renames and types columns that have to exist in the table by
  // then.
  MakeGoodTableStructure(db, table, optionalFieldList, separator);
}

}  // namespace stavix

namespace stavix {

// ================================================================ field tree

void TSQ_TableLookup::BuildTableParameters(TSClass_StavixTree& tree, TPJO_Database* db,
                                           TLTO_BuildFieldListOptions options) {
  // Options are numbered by bit, so option 19 is tested as 1 << 19.
  auto has = [options](int bit) { return (options & (1u << bit)) != 0; };
  auto addFields = [&](TSClass_StavixTreeNode* node, const TSClass_TableStructure& s, const String& code,
                       const String& table) {
    std::vector<TFieldNameEntry> names;
    // The data-type code takes precedence over the table name when both prefixes are asked for.
    // With the code option alone, a table without a code gets plain field names.
    if (has(kSQTreeAppendDatTypeDesc) && !code.empty())
      s.FieldDefs()->GetFieldNamesExt(names, options | LBOpt(lbtvo_PrefixDelCharDD), code, -1, -1);
    else if (has(lbtvo_AppendTabDesc))
      s.FieldDefs()->GetFieldNamesExt(names, options | LBOpt(lbtvo_PrefixDelCharDD), table, -1, -1);
    else
      s.FieldDefs()->GetFieldNamesExt(names, options);
    for (const TFieldNameEntry& e : names) tree.AddNameNode(node, e.Text, e.Field, 110);
  };
  // A user SQL query has one node, named after the query, and Tables is not looked at. If its
  // columns cannot be learned the tree stays as it was.
  if (QueryType == TSQ_SingleQueryType::sqsqt_UserSQL) {
    auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    if (!GetUserSQLStructure(db, *s)) return;
    addFields(tree.AddNameDescriptorNode(nullptr, QueryName, nullptr, 163, QueryName), *s, String(), QueryName);
    return;
  }
  for (const String& t : Tables) {
    auto s = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    String code, display;
    if (!FindTableStructure(t, db, *s, code, display)) continue;
    // An empty code means no measurement table: it is skipped under lbtvo_DatTypeTabsOnly, a
    // measurement table under lbtvo_DatTypeTabsExcluse. With both options set, no table remains.
    if (code.empty() ? has(lbtvo_DatTypeTabsOnly) : has(lbtvo_DatTypeTabsExcluse)) continue;
    // Structures from the catalogues leave display empty, so their localized name is used instead.
    if (display.empty() && s->Description()) display = s->Description()->DisplayNameUILocalized();
    addFields(tree.AddNameDescriptorNode(nullptr, display, nullptr, s->GetClassImageIndex(), t), *s, code, t);
  }
}

// ================================================================ explanations

namespace {

// The sections of an explanation, an empty line between two sections.
class SQLookupInfoText {
 public:
  explicit SQLookupInfoText(const TSClass_ObjectTypeDefinitions& otd) : otd_(otd) {}
  void Section(uint16_t message) {
    if (!lines_.empty()) lines_.push_back(String());
    lines_.push_back(GetMessage(message));
  }
  void Line(const String& text) { lines_.push_back(text); }
  void Table(const String& name) { lines_.push_back(u" - " + otd_.GetTableDisplayName(name)); }
  void Types(const std::vector<String>& descriptors) {
    // A descriptor without an object type is passed over without a line.
    for (const String& d : descriptors)
      if (const TSClass_ObjectType* t = otd_.FindObjectType(d, false)) lines_.push_back(u" - " + t->DisplayNameUILocalized());
  }
  void AllTypes() {
    TSClass_ObjectTypes* types = otd_.ObjectTypes();
    for (int i = 0; types && i < types->Count(); ++i)
      if (types->ObjectType(i)->IsObjectType()) lines_.push_back(u" - " + types->ObjectType(i)->DisplayNameUILocalized());
  }
  // The field names of the table, one line, joined by ", ".
  void Fields(const String& name) {
    std::vector<TFieldNameEntry> names;
    const String upper = UpperCaseAscii(name);
    // These three registers are described by the system structures; the fields of other tables
    // come from the object type definitions.
    if (upper == u"LOCREG" || upper == u"FILREG" || upper == u"PRBREG") {
      TSClass_SystemStructures* sys = SystemStructures();
      if (TSClass_TableStructure* s = sys ? sys->GetSystemStructure(upper) : nullptr)
        s->FieldDefs()->GetFieldNamesExt(names, LBOpt(lbtvo_FieldNames));
    } else {
      otd_.GetFieldNamesExt(name, names, LBOpt(lbtvo_FieldNames));
    }
    String line;
    for (const TFieldNameEntry& e : names) line += (line.empty() ? u"" : u", ") + e.Text;
    // Added even when no field was found, so the section then shows an empty line.
    lines_.push_back(line);
  }
  String Text() const {
    String s;
    for (size_t i = 0; i < lines_.size(); ++i) s += (i ? u"\r\n" : u"") + lines_[i];
    return s;
  }

 private:
  // Held by reference, so the definitions must outlive this helper; both callers keep it as a
  // local variable.
  const TSClass_ObjectTypeDefinitions& otd_;
  std::vector<String> lines_;
};

}  // namespace

String TSQ_TableLookup::GetLinkedLocTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const {
  SQLookupInfoText info(otd);
  // With no table or just one, the text is the general one about LOCREG and lists all object
  // types, whatever the single table is called.
  if (Tables.size() <= 1) {
    info.Section(1961);
    info.Section(1962);
    info.AllTypes();
    info.Section(1967);
    info.Table(u"LOCREG");
    info.Section(1968);
    info.Fields(u"LOCREG");
    return info.Text();
  }
  // The first table is left out as the base of the join. The size check above guarantees that it
  // exists.
  const std::vector<String> later(Tables.begin() + 1, Tables.end());
  if (QueryType == TSQ_SingleQueryType::sqsqt_UserJoin) {
    info.Section(2413);
    for (const String& t : later) info.Table(t);
    return info.Text();
  }
  // Two tables mean a single linked one and heading 1963; three or more take 1965.
  info.Section(Tables.size() == 2 ? 1963 : 1965);
  for (const String& t : later) info.Table(t);
  info.Section(1964);
  info.Line(GetMessage(1966));
  std::vector<String> types;
  otd.GetObjectTypesByTabList(Tables, &types, 1, true);
  info.Types(types);
  info.Section(1969);
  for (const String& t : Tables) info.Table(t);
  info.Section(1968);
  // LOCREG is written here in place of the first table, so the section fits only a list that
  // starts with it.
  info.Fields(u"LOCREG");
  for (const String& t : later) info.Fields(t);
  return info.Text();
}

String TSQ_TableLookup::GetLinkedInvTabsInfo(const TSClass_ObjectTypeDefinitions& otd) const {
  SQLookupInfoText info(otd);
  if (Tables.size() == 1) {
    const String t = UpperCaseAscii(Tables[0]);
    // A single table other than these three registers has no heading, and the explanation is
    // empty.
    const uint16_t heading = t == u"FILREG" ? 1971 : t == u"PRBREG" ? 1972 : t == u"LOCREG" ? 1973 : 0;
    if (heading == 0) return String();
    info.Section(heading);
    info.Section(1967);
    info.Table(t);
    info.Section(1968);
    info.Fields(t);
    return info.Text();
  }
  if (Tables.empty()) return String();
  if (QueryType == TSQ_SingleQueryType::sqsqt_UserJoin) {
    info.Section(2413);
    // Starts at 1 because, as in the location text, the user join lists only the tables linked to
    // the first.
    for (size_t i = 1; i < Tables.size(); ++i) info.Table(Tables[i]);
    return info.Text();
  }
  info.Section(1965);
  // Here the first table is listed and described too, since the code fixes no register as the base
  // of a measurement-point query.
  for (const String& t : Tables) info.Table(t);
  info.Section(1974);
  info.Line(GetMessage(1975));
  std::vector<String> types;
  otd.GetObjectTypesByTabList(Tables, &types, 1, true);
  info.Types(types);
  info.Section(1967);
  for (const String& t : Tables) info.Table(t);
  info.Section(1968);
  for (const String& t : Tables) info.Fields(t);
  return info.Text();
}

}  // namespace stavix
