/*
 * Keeps the list of tables that a query uses and derives text from it: a select list, the name of
 * a measurement value table, and SQL in which the listed tables carry an owner. TSClass_SQTables
 * collects TSClass_SQTable entries, each holding one name as property 1. AddDBOwnerNames hands
 * these names to SQ_AddOwnerToTables, which walks the SQL once from left to right and copies
 * everything but the matching names unchanged.
 */
#include "queries/TS_SQTables.h"

#include <algorithm>

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "database/SDO_CORE.h"
#include "database/SDO_CORE_Defs.h"
#include "database/SDO_CORE_Messages.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQTable, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQTables, TS_Stavix)

namespace {

constexpr uint16_t kSQTableClassPublicationSQLStep = 1193;

// Table names may hold letters beyond ASCII (umlauts and the like): they
// belong to the name, so such a table is found and a longer name holding a
// table's name is not taken for it.
bool SQTablesIdentStart(char16_t c) {
  // From 0x00C0 upwards everything counts as a letter except the multiplication sign 0x00D7 and
  // the division sign 0x00F7, which lie among the accented letters.
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
         (c >= 0x00C0 && c != 0x00D7 && c != 0x00F7);
}
// Digits, "$" and "#" may continue a name but not begin one.
bool SQTablesIdentChar(char16_t c) {
  return SQTablesIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$' || c == u'#';
}

// The end of a quoted run starting at i (the quote character at i), a
// doubled quote standing for one; the text's end when it is not closed.
size_t SQTablesSkipQuoted(const String& s, size_t i) {
  const char16_t q = s[i];
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != q) continue;
    // A doubled quote is stepped over as a pair: for 'it''s' followed by a blank, the quotes at 3
    // and 4 are skipped and the one at 6 ends the run, giving 7.
    if (j + 1 < s.size() && s[j + 1] == q) {
      ++j;
      continue;
    }
    return j + 1;
  }
  return s.size();
}

}  // namespace

// ---------------------------------------------------------------- table

void TSClass_SQTable::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

void TSClass_SQTable::InitHelpClassID() {
  SetHelpClassID(HasAsParent(kSQTableClassPublicationSQLStep) ? 10614 : 6894);
}

String TSClass_SQTable::GetUserClassName() const {
  String name = TableName();
  // An empty name shows a message text in its place, so what is displayed is not always the stored
  // name.
  return name.empty() ? GetMessage(3469) : name;
}

bool TSClass_SQTable::CollectionCompareItemID(String& id) const {
  id = TableName();
  return true;
}

// ---------------------------------------------------------------- tables

void TSClass_SQTables::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQTable>();
}

String TSClass_SQTables::GetUserClassName() const { return GetMessage(1137); }

void TSClass_SQTables::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SQTable::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.PropsMsg = 306;
  options.HintRes = 3256;
  options.MinItemCount = 0;
  options.OrderImportant = false;
}

TSClass_SQTable* TSClass_SQTables::AddTable(const String& tableName) {
  auto* t = static_cast<TSClass_SQTable*>(AddClassToCollection(TSClass_SQTable::StaticClassInfo()));
  t->SetTableName(tableName);
  return t;
}

void TSClass_SQTables::AddTables(const std::vector<String>& list) {
  for (const String& name : list) AddTable(name);
}

// Names are appended and the list is not cleared, so a caller can gather the tables of several
// collections.
void TSClass_SQTables::GetTableNames(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i) list.push_back(Table(i)->TableName());
}

bool TSClass_SQTables::HasTable(StringView tableName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Table(i)->TableName(), tableName)) return true;
  return false;
}

String TSClass_SQTables::TablesSelectAll() const {
  String out;
  for (int i = 0; i < Count(); ++i) {
    // The comma goes before each table but the first, which leaves none at the end.
    if (i > 0) out += u',';
    out += Table(i)->TableName() + u".*";
  }
  return out;
}

String TSClass_SQTables::GetFullMESTableName(const TSDODatabase& database, StringView dataTypeDescriptor) const {
  return GetFullMESTableName(database.OneTableSetPrefix(), dataTypeDescriptor);
}

// With the prefix ABC and the descriptor GWS, the name ABC_MES_GWSVAL01 matches: after "ABC_MES_"
// comes GWS and then the kind VAL01. Text after these eight characters is not looked at.
String TSClass_SQTables::GetFullMESTableName(StringView tableSetPrefix, StringView dataTypeDescriptor) const {
  const String start = String(tableSetPrefix) + u"_MES_";
  for (int i = 0; i < Count(); ++i) {
    const String name = Table(i)->TableName();
    if (name.size() < start.size() || name.compare(0, start.size(), start) != 0) continue;
    StringView rest = StringView(name).substr(start.size());
    // A shorter rest cannot hold three characters of descriptor and five of kind, and cutting the
    // kind out of it could fail.
    if (rest.size() < 8) continue;
    StringView kind = rest.substr(3, 5);
    const bool valueTable = SameText(kind, u"TAB01") || SameText(kind, u"VAL01") || SameText(kind, u"TXT01") ||
                            SameText(kind, u"DAT01");
    // Three characters are compared with the whole descriptor, so one of another length finds
    // nothing.
    if (valueTable && SameText(rest.substr(0, 3), dataTypeDescriptor)) return name;
  }
  return String();
}

String TSClass_SQTables::AddDBOwnerNames(const String& dbOwner, const String& sql) const {
  std::vector<String> names;
  GetTableNames(names);
  return SQ_AddOwnerToTables(dbOwner, names, sql);
}

// With the owner "dbo." and the table T1, "SELECT t1.A FROM T1" becomes "SELECT dbo.T1.A FROM
// dbo.T1". A stays as it is because it follows a dot.
String SQ_AddOwnerToTables(const String& dbOwner, const std::vector<String>& tableNames, const String& sql) {
  // The empty owner must leave before the next test, which reads its last character.
  if (dbOwner.empty()) return sql;
  // The part before the final dot must be a valid identifier by itself: "dbo." passes, "dbo"
  // raises the error. This is checked because the owner goes into the SQL as text.
  if (dbOwner.back() != u'.' || !SDO_IsValidIdentifier(StringView(dbOwner).substr(0, dbOwner.size() - 1)))
    throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {dbOwner});
  String out;
  out.reserve(sql.size() + 16);
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const char16_t c = sql[i];
    // The end starts one past i, so the loop moves on by at least one character whatever it finds.
    size_t end = i + 1;
    if (c == u'\'' || c == u'"' || c == u'`') {
      end = SQTablesSkipQuoted(sql, i);
    } else if (c == u'[') {
      size_t close = sql.find(u']', i + 1);
      end = close == String::npos ? n : close + 1;
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      size_t nl = sql.find(u'\n', i);
      // The line break is left for the next round and copied as ordinary text.
      end = nl == String::npos ? n : nl;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      size_t close = sql.find(u"*/", i + 2);
      end = close == String::npos ? n : close + 2;
    } else if (SQTablesIdentStart(c) && (i == 0 || !SQTablesIdentChar(sql[i - 1]))) {
      while (end < n && SQTablesIdentChar(sql[end])) ++end;
      StringView token = StringView(sql).substr(i, end - i);
      const bool qualified = i > 0 && sql[i - 1] == u'.';
      if (!qualified) {
        auto hit = std::find_if(tableNames.begin(), tableNames.end(),
                                [&](const String& name) { return !name.empty() && SameText(name, token); });
        if (hit != tableNames.end()) {
          out += dbOwner;
          // The spelling of the list is written, not that of the SQL text.
          out += *hit;
          i = end;
          continue;
        }
      }
    }
    // Quoted runs, comments, other names and single characters are copied here unchanged.
    out.append(sql, i, end - i);
    i = end;
  }
  return out;
}

}  // namespace stavix
