// The command sets of the database object: read, table-definition and
// execute commands, BLOB reads and writes, transactions.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CodePages.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
#include "database/SDO_CORE.h"
#include "database/SDO_CORE_Messages.h"
#include "database/SDO_Driver.h"
#include "database/SDO_DriverUtil.h"

namespace stavix {

namespace {

using FT = TStavixFieldType;
using DT = TSDO_DataBaseType;

// The most records bound into one parameter array by RunExecuteCommand. With 12000 records the
// batches hold 5000, 5000 and 2000, so the memory for bound values stays bounded whatever the size
// of the command.
constexpr size_t kBatchSize = 5000;

String TrimRightCopy(const String& s) {
  // Takes off trailing spaces only, not tabs or line ends. A text made of spaces alone runs down
  // to e = 0 and gives an empty text.
  size_t e = s.size();
  while (e > 0 && s[e - 1] == u' ') --e;
  return s.substr(0, e);
}
String TrimCopy(const String& s) {
  size_t b = s.find_first_not_of(u" \t\r\n");
  // A text of white space alone has no first character to keep; without this return, substr would
  // be called with npos and throw.
  if (b == String::npos) return String();
  size_t e = s.find_last_not_of(u" \t\r\n");
  return s.substr(b, e - b + 1);
}
// A statement that defines tables or indexes (by its first word).
bool IsTableStatement(const String& sql) {
  // Only leading ASCII letters are read, so the statement must come in trimmed: with a space in
  // front the word would be empty and the answer false. RunExecuteCommand therefore passes its
  // text through TrimCopy first.
  size_t end = 0;
  while (end < sql.size() && ((sql[end] >= u'A' && sql[end] <= u'Z') || (sql[end] >= u'a' && sql[end] <= u'z'))) ++end;
  const String word = sql.substr(0, end);
  for (const char16_t* w : {u"CREATE", u"ALTER", u"DROP", u"RENAME", u"TRUNCATE"})
    if (SameText(word, w)) return true;
  return false;
}
// A BLOB in a text column: its bytes are the characters of the ANSI code
// page (Windows-1252, which gives every byte a character of its own), so
// that every byte comes back as it was written, and a text written by an
// older client in that code page reads as its bytes.
String BlobBytesAsText(const Bytes& data) {
  // The view is built from pointer and length, so a zero byte inside the data does not end the
  // text early.
  return DecodeCodePage(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), TCodePage::Ansi);
}
// The bytes of a text column's value read as a BLOB: the code page's bytes,
// or the UTF-8 form of a text with characters beyond the code page.
Bytes TextAsBlobBytes(const String& text) {
  std::string bytes = EncodeCodePage(text, TCodePage::Ansi);
  // The way back decides: a text that decodes to itself fits the code page and keeps those bytes.
  // A character the code page lacks, such as a Greek omega, does not come back the same, and the
  // whole text is then given as UTF-8.
  if (DecodeCodePage(bytes, TCodePage::Ansi) != text) bytes = ToUtf8(text);
  return Bytes(bytes.begin(), bytes.end());
}

// Tells a pattern with its own places for field name and type from a plain keyword; RunDDLCommand
// needs this to build the statement that modifies a field.
bool ContainsPercentS(const String& s) { return s.find(u"%s") != String::npos || s.find(u"%S") != String::npos; }

// Re-raises with the failed statement and its parameter text.
[[noreturn]] void RaiseWithStatement(const std::exception& e, const String& sql, const String& paramText) {
  // Adds message 1405, the statement and the values, one per line, to the error. The values are
  // "-" as long as no record was bound.
  ReRaiseAddText(e, GetMessage(1405) + u":" + u"\r\n" + sql + u"\r\n" + u"PARAMETER" + u"\r\n" + paramText);
}

// The text of one result value converted by the entry's field type.
bool ReadValue(TSDO_DriverCursor& c, int col, FT type, String& out) {
  // False means "no value" to both callers, RunReadCommand and TSDO_DF_DataSource::GetRecordData.
  // They then leave the field out of the record, so NULL, an empty text and a value that cannot be
  // converted look alike afterwards.
  try {
    switch (type) {
      case FT::stavft_Small:
      case FT::stavft_Long:
      case FT::stavft_Double: {
        bool numberForm = false;
        if (!c.GetRecordText(col, out, numberForm)) return false;
        // The driver already gave a plain number text here, so the rewriting below is skipped.
        if (numberForm) return true;
        // A decimal comma becomes a point, "1,5" turning into "1.5". This comes before the
        // exponent step, which so meets one kind of decimal sign only.
        for (auto& ch : out)
          if (ch == u',') ch = u'.';
        if (out.find_first_of(u"eE") != String::npos) out = Ext_Str::ExpandExponent(out);
        return true;
      }
      case FT::stavft_Date: {
        double v;
        // The date value 0 stands for no date. BindRecord writes a 0 as NULL, so both directions
        // agree.
        if (!c.GetDateTime(col, v) || v == 0) return false;
        out = Ext_Str::DateToDMYStr(v);
        return true;
      }
      case FT::stavft_TimeStamp: {
        double v;
        if (!c.GetDateTime(col, v) || v == 0) return false;
        out = Ext_Str::DateTimeToDMYStr(v);
        return true;
      }
      case FT::stavft_Blob:
        // BLOB fields get no entry in a record. Their bytes are read through SDO_GetBlobData or,
        // for stored geometries, by RunReadCommand itself.
        return false;
      default: {
        bool numberForm = false;
        return c.GetRecordText(col, out, numberForm);
      }
    }
  } catch (const std::exception&) {
    return false;  // a conversion error gives an empty value
  }
}

// One field of the records a read command fills.
struct ReadStep {
  int32_t field;  // field number
  int column;     // result column
  // The type from the table definition, not the column's own; it chooses the conversion in
  // ReadValue.
  FT type;
};

TCheckTableOptions CheckOptionsOf(TReadTableContentOptions o) {
  // Expansion is always switched on, because RunReadCommand asks for these options only when the
  // read is an expanding one.
  TCheckTableOptions c{TCheckTableOption::ctopt_ExpandStructure};
  if (o.Has(TReadTableContentOption::rtcoo_AllowAlternateOrder)) c.Include(TCheckTableOption::ctopt_AllowAlternateOrder);
  if (o.Has(TReadTableContentOption::rtcoo_DetectDateTimeFields))
    c.Include(TCheckTableOption::ctopt_DetectDateTimeFields);
  return c;
}

// Runs the clean-up of a failed step; a failure of the clean-up itself
// gives way to the step's error, which the caller goes on to report.
template <class F>
void CleanUpAfterFailure(F&& cleanUp) noexcept {
  // Meant to be called inside a catch block. The inner handler ends here, so a plain "throw;"
  // after the call passes on the first error again. Since the function is noexcept, letting
  // anything out would end the program.
  try {
    cleanUp();
  } catch (...) {
  }
}

}  // namespace

// The class of the stored geometries of a GIS result (the map area
// registers its implementation).
static constexpr uint16_t kClassIdEGISGeometry = 1011;

void SDO_AppendBlobGeometry(TS_Stavix& collection, Bytes& blob) {
  // The stream takes over the bytes, so the caller's buffer is used up by this call.
  TStavixStream stream(std::move(blob));
  // A moved-from container is only known to be valid, not empty. The assignment makes it empty, so
  // the caller can fill it again for the next row.
  blob = Bytes();
  // The geometry joins the collection before it is loaded, so a failure below has to take it out
  // again.
  TS_Stavix* geometry = collection.AddClassToCollection(RequireStavixClass(kClassIdEGISGeometry));
  try {
    int16_t oldStreamClassId = 0;
    const TSTMIdf idf = geometry->GetStmIdf(oldStreamClassId);
    // The stream's identification is checked before the content is loaded, and only for a class
    // that has one.
    if (!idf.Empty()) stream.CheckStream(idf);
    geometry->LoadStavixClassFromStream(stream);
  } catch (...) {
    // Removes the half-loaded geometry, so the collection keeps only geometries that were read
    // completely.
    collection.FreeCollectionItem(geometry);
    throw;
  }
}

// ================================================================ structure check

void SDO_CheckStructure(TSDO_DriverCursor& cursor, TSDO_DF_TabDef& tabDef, TCheckTableOptions options,
                        const String& tableName) {
  // Finds the result column of every defined field, checks its type and writes length, column
  // position and database type back into the definition. These are written field by field, so
  // after an error the fields before the failing one are already changed.
  try {
    const int cols = cursor.ColumnCount();
    const bool alt = options.Has(TCheckTableOption::ctopt_AllowAlternateOrder);
    // More columns than fields are allowed, fewer are not. This also keeps the access by position
    // below within the result's columns.
    if (cols < tabDef.Count()) throw EStavixError::CreateResFmt(1887, {cols, tabDef.Count()});
    for (int i = 0; i < tabDef.Count(); ++i) {
      TSDO_DF_FldEntry& f = *tabDef[i];
      int col = -1;
      // In free order each field is looked up by name and the first match counts. In fixed order,
      // field i must be column i and bear its name. The messages count fields from 1.
      if (alt) {
        for (int k = 0; k < cols; ++k)
          if (SameText(TrimRightCopy(cursor.Column(k).Name), f.FldName)) {
            col = k;
            break;
          }
        if (col < 0) throw EStavixError::CreateResFmt(1888, {i + 1, f.FldName, String(u"-")});
      } else {
        col = i;
        if (!SameText(cursor.Column(i).Name, f.FldName))
          throw EStavixError::CreateResFmt(1888, {i + 1, f.FldName, cursor.Column(i).Name});
      }
      const TSDO_ColumnInfo& ci = cursor.Column(col);
      TSDO_FieldType t = ci.Type;
      // Each field type accepts a family of column types, not one exact type. Types not listed
      // here, such as BLOB, pass without a check.
      switch (f.FldType) {
        case FT::stavft_Text:
        case FT::stavft_Memo:
          if (!SDO_IsTextFieldType(t)) throw EStavixError::CreateResFmt(1889, {ci.Name});
          break;
        case FT::stavft_Small:
        case FT::stavft_Long:
        case FT::stavft_Double:
          if (!SDO_IsNumericFieldType(t)) throw EStavixError::CreateResFmt(1890, {ci.Name});
          break;
        case FT::stavft_Date:
          if (t != TSDO_FieldType::ftDate && t != TSDO_FieldType::ftDateTime && t != TSDO_FieldType::ftTimeStamp)
            throw EStavixError::CreateResFmt(1891, {ci.Name});
          break;
        case FT::stavft_TimeStamp:
          // A pure date column is refused because it cannot hold the time of day. The other way
          // round is fine: a date field accepts a date-time column.
          if (t != TSDO_FieldType::ftDateTime && t != TSDO_FieldType::ftTimeStamp)
            throw EStavixError::CreateResFmt(5868, {ci.Name});
          break;
        default:
          break;
      }
      // The length known to the database replaces the defined one, and BindRecord later cuts texts
      // to it. The length field has 16 bits: a size of 70000 is held at 65535, where a bare cast
      // would leave 4464. A size of 0 or less keeps the defined length.
      if (f.FldType == FT::stavft_Text && ci.Size > 0) f.FldLen = uint16_t(std::min<int32_t>(ci.Size, 65535));
      // RunReadCommand reads through this position when the column order is free.
      f.PhysIndex = col;
      f.FldBDETyp = t;
    }
    if (options.Has(TCheckTableOption::ctopt_ExpandStructure) && tabDef.Count() < cols) {
      // In fixed order the leading columns are matched already, so with 3 fields and 5 columns
      // only columns 3 and 4 are added. In free order any column may be the new one, so all are
      // visited and known names skipped.
      for (int k = alt ? 0 : tabDef.Count(); k < cols; ++k) {
        const TSDO_ColumnInfo& ci = cursor.Column(k);
        String name = TrimRightCopy(ci.Name);
        // Fields added in this loop count as known too, so a column name that occurs twice in the
        // result is added once.
        if (alt && tabDef.FindField(name)) continue;
        TSDO_FieldType t = ci.Type;
        FT ft;
        uint16_t len;
        if (SDO_IsIntegerFieldType(t)) {
          ft = FT::stavft_Long;
          len = 10;
        } else if (SDO_IsFloatFieldType(t)) {
          ft = FT::stavft_Double;
          len = 20;
        } else if (SDO_IsDateFieldType(t)) {
          // A column with a time of day becomes a time-stamp field only when the caller asked for
          // it. Otherwise it becomes a date field, and reading it gives the day alone.
          bool ts = (t == TSDO_FieldType::ftDateTime || t == TSDO_FieldType::ftTimeStamp) &&
                    options.Has(TCheckTableOption::ctopt_DetectDateTimeFields);
          ft = ts ? FT::stavft_TimeStamp : FT::stavft_Date;
          len = ts ? 20 : 10;
        } else if (t == TSDO_FieldType::ftMemo || t == TSDO_FieldType::ftFmtMemo || t == TSDO_FieldType::ftWideMemo) {
          ft = FT::stavft_Memo;
          len = 0;
        } else {
          ft = FT::stavft_Text;
          // Every type not handled above is read as text. A column whose driver reports no size
          // gets length 254; larger sizes are held at the 16-bit limit.
          len = ci.Size < 1 ? 254 : uint16_t(std::min<int32_t>(ci.Size, 65535));
        }
        TSDO_DF_FldEntry* e = tabDef.Add(name, ft, len, 0);
        e->PhysIndex = k;
        e->FldBDETyp = t;
      }
    }
  } catch (const std::exception& e) {
    // Wraps the detailed error in message 1892 with the table name. CheckTable gives that name,
    // while RunReadCommand passes an empty one, as its result may not belong to a single table.
    ReRaiseWithMessage(e, 2, 1892, -1, {tableName});
  }
}

// ================================================================ parameters

struct TSDODatabase::Prepared {
  // The state of one prepared statement, kept for all records a command binds to it.
  std::unique_ptr<TSDO_DriverCursor> cursor;
  // Entry k is the field number behind marker k of the driver's statement; it picks both the value
  // from the record and the entry of the table definition.
  std::vector<int32_t> fieldNrs;
  std::vector<TSDO_FieldType> types;  // per marker: the type the value is bound as
  String paramText = u"-";            // the values of the last bound record
};

// Works in three steps: settle the type of each marker, build the text of all values, then bind
// them one by one. Without a record every marker is bound as NULL. The returned text serves the
// trace, and the copy in p.paramText serves the error message.
String TSDODatabase::BindRecord(Prepared& p, const TSDO_DF_DataRecord* rec, const TSDO_DF_TabDef& tabDef) {
  String paramText;
  auto& c = *p.cursor;
  // Done for the first record only; later records and array rows of the same statement reuse the
  // types.
  if (p.types.empty() && !p.fieldNrs.empty()) {
    // the database's own parameter types where it gives them, else the table definition's
    p.types.resize(p.fieldNrs.size());
    for (size_t k = 0; k < p.fieldNrs.size(); ++k) {
      TSDO_FieldType t = c.ParamType(int(k));
      // There may be no entry, for BLOB statements and data sources pass an empty definition. The
      // type then rests on the driver alone.
      TSDO_DF_FldEntry* entry = tabDef.ByIndex(p.fieldNrs[k]);
      TSDO_FieldType defined = TSDO_FieldType::ftUnknown;
      if (entry) {
        switch (entry->FldType) {
          case FT::stavft_Text: defined = TSDO_FieldType::ftWideString; break;
          case FT::stavft_Memo: defined = TSDO_FieldType::ftWideMemo; break;
          case FT::stavft_Small: defined = TSDO_FieldType::ftSmallint; break;
          case FT::stavft_Long: defined = TSDO_FieldType::ftInteger; break;
          case FT::stavft_Double: defined = TSDO_FieldType::ftFloat; break;
          case FT::stavft_Date: defined = TSDO_FieldType::ftDate; break;
          case FT::stavft_TimeStamp: defined = TSDO_FieldType::ftDateTime; break;
          case FT::stavft_Blob: defined = TSDO_FieldType::ftBlob; break;
          default: break;
        }
      }
      // some drivers (MariaDB, SQLite ODBC) describe every parameter as text:
      // a number or date of the definition is then bound as what it is, for
      // the database to convert, not as its record text
      if (t == TSDO_FieldType::ftUnknown ||
          (SDO_IsTextFieldType(t) && (SDO_IsNumericFieldType(defined) || SDO_IsDateFieldType(defined))))
        t = defined == TSDO_FieldType::ftUnknown ? t : defined;
      // The definition comes in as const, yet its entry is written through this pointer: binding
      // changes the database type noted in the caller's definition.
      if (entry && t != TSDO_FieldType::ftUnknown) entry->FldBDETyp = t;
      // Example: the driver calls a marker text, but the definition says stavft_Long. The type
      // becomes ftInteger, and the value "42" goes out through BindInt.
      p.types[k] = t;
    }
  }
  for (size_t k = 0; k < p.fieldNrs.size(); ++k) {
    const String* v = rec ? rec->FindValue(p.fieldNrs[k]) : nullptr;
    if (k) paramText += u"\r\n";
    paramText += (!v || v->empty()) ? String(u"NULL") : *v;
  }
  // Set before the first value is bound, so that a value failing to convert below is reported
  // together with all values of its own record, not those of the record before.
  p.paramText = paramText;
  for (size_t k = 0; k < p.fieldNrs.size(); ++k) {
    const String* v = rec ? rec->FindValue(p.fieldNrs[k]) : nullptr;
    // A missing entry and an empty text both become NULL; an empty string is never written as
    // such.
    if (!v || v->empty()) {
      c.BindNull(int(k));
      continue;
    }
    TSDO_FieldType t = p.types[k];
    const TSDO_DF_FldEntry* entry = tabDef.ByIndex(p.fieldNrs[k]);
    if (SDO_IsIntegerFieldType(t)) {
      int64_t iv;
      // A text that is no integer stops the command rather than reaching the database in some
      // other form.
      if (!SDO_TextToInt64(*v, iv)) throw EConvertError(u"'" + *v + u"' is not a valid integer value");
      c.BindInt(int(k), iv);
    } else if (SDO_IsFloatFieldType(t)) {
      String s = *v;
      // Both decimal signs are accepted: "3,5" is bound as 3.5.
      std::replace(s.begin(), s.end(), u',', u'.');
      c.BindReal(int(k), Ext_Str::StrToFloatStrict(s));
    } else if (SDO_IsDateFieldType(t)) {
      double dt;
      if (!SDODriverUtil::ParseDateTimeText(*v, dt))
        throw EConvertError(u"'" + *v + u"' is not a valid date and time");
      // Counterpart of the rule in ReadValue: the value 0 means no date.
      if (dt == 0)
        c.BindNull(int(k));
      else
        c.BindDateTime(int(k), dt, t == TSDO_FieldType::ftDate);
    } else if (SDO_IsBlobFieldType(t)) {
      std::string u = ToUtf8(*v);
      c.BindBlob(int(k), reinterpret_cast<const uint8_t*>(u.data()), u.size());
    } else if (entry && entry->FldLen > 0 && !entry->IsFullMemo() && v->size() > entry->FldLen) {
      // The text is cut to the field's length, counted in 16-bit units: with length 10, a text of
      // 12 units loses its last 2. Full memo fields and fields without a length are not cut.
      c.BindText(int(k), StringView(*v).substr(0, entry->FldLen));
    } else {
      c.BindText(int(k), *v);
    }
  }
  return paramText;
}

// ================================================================ read commands

void TSDODatabase::SDO_ReadCommandSet(TSDO_DF_ReadCommandSet& set) {
  SDOTrace::BlockBegin(u"READCMDSET:", KindTag(), FDatabaseName);
  // For the REM kind the set is left as it came: nothing is checked or read, and no error is
  // raised.
  if (FDatabaseType != DT::REM_DataBase) {
    CheckSupported(u"ISDO4");
    // the reads of one set see one state of the database (all tables of a
    // location from the same commit), and the driver locks once for them
    const bool together = set.CommandSet.size() > 1 && Session().TransactionDepth == 0 && Conn().BeginReads();
    try {
      for (auto& cmd : set.CommandSet) RunReadCommand(*cmd);
      // Ends only a read state that this call began. For a single command, or inside a transaction
      // already open, none was begun here and the surrounding transaction stays untouched.
      if (together) Conn().EndReads();
    } catch (...) {
      // Gives up the common read state, also when EndReads itself failed, so that the connection
      // does not stay in it.
      if (together) CleanUpAfterFailure([&] { Conn().Rollback(); });
      throw;
    }
  }
  SDOTrace::BlockEnd(u"READCMDSET:");
}

// Serves three forms: the list of table names, a plain query, and a query run once per parameter
// record. In the last form cmd.DataRecords holds the parameters on entry and the result rows on
// return.
void TSDODatabase::RunReadCommand(TSDO_DF_ReadCommand& cmd) {
  auto& conn = Conn();
  if (cmd.SQLCmd.IsGetTableNames()) {
    SDOTrace::Command(u"GETTABLENAMES");
    try {
      std::vector<String> names;
      conn.GetTableNames(names);
      // Each table name becomes a record of its own, held in field 0.
      for (auto& n : names) cmd.DataRecords.Add()->SetStringValue(0, n);
    } catch (const std::exception& e) {
      SDOTrace::Exception(e);
      throw;
    }
    SDOTrace::OK();
    return;
  }
  TSDO_DF_DataRecords params;
  const bool paramQuery = cmd.DataRecords.Count() > 0;
  // The parameter records move to a local list. The command's list starts empty, and the result
  // rows do not mix with the parameters.
  if (paramQuery) std::swap(params.Items, cmd.DataRecords.Items);
  const String sql = paramQuery ? cmd.SQLCmd.SQLCmdText() : cmd.SQLCmd.SQLCmd;
  SDOTrace::Command(paramQuery ? u"PARAMQUERY" : u"QUERY", sql);
  if (paramQuery) SDOTrace::RecordCount(params.Count());
  Prepared p;
  try {
    String driverSql;
    SDO_ParseParameters(sql, driverSql, p.fieldNrs);
    p.cursor = conn.Prepare(driverSql);
    auto& c = *p.cursor;
    // The rows of all runs are gathered in the one list of the command, in the order of the
    // parameter records.
    const int runs = paramQuery ? params.Count() : 1;
    const bool alt = cmd.CommandOptions.Has(TReadTableContentOption::rtcoo_AllowAlternateOrder);
    // A working copy, so the command's own setting, such as -1 for "take the structure", survives
    // for its next use.
    int readColumns = cmd.ReadColumns;
    int geoCol = -1;
    std::vector<ReadStep> plan;
    for (int r = 0; r < runs; ++r) {
      const TSDO_DF_DataRecord* rec = paramQuery ? params[r] : nullptr;
      // A statement with markers but without parameter records is still bound, each marker as
      // NULL.
      if (paramQuery || !p.fieldNrs.empty()) {
        String text = BindRecord(p, rec, cmd.TabDef);
        if (paramQuery) SDOTrace::Record(r + 1, text);
      }
      c.Execute();
      // The structure and the number of columns to read are settled after the first execution,
      // when the result's columns are known, and hold for all later runs.
      if (r == 0) {
        if (cmd.CommandOptions.Has(TReadTableContentOption::rtcoo_ExpandStructure) &&
            (cmd.TabDef.Count() < c.ColumnCount() || alt)) {
          // Needed when the result is wider than the definition, or when the order is free and the
          // positions must be found. With 5 fields, 5 columns and fixed order it is skipped.
          SDO_CheckStructure(c, cmd.TabDef, CheckOptionsOf(cmd.CommandOptions), String());
        }
        // an expanding read takes every column of the structure, also when
        // the structure held them all before
        if (readColumns == -1 && cmd.CommandOptions.Has(TReadTableContentOption::rtcoo_ExpandStructure))
          readColumns = cmd.TabDef.Count();
        // A negative number that no expansion replaced means no columns: the rows then give
        // records with an ID but without values.
        if (readColumns < 0) readColumns = 0;
        // Never more than the definition has fields: a wish for 8 columns with 5 fields reads 5.
        // The plan below indexes the definition with this number.
        readColumns = std::min(readColumns, cmd.TabDef.Count());
        // The geometry column is looked for only when the caller gave a collection to fill.
        if ((!paramQuery || cmd.BoundValuesOnly) && cmd.FBlobObjectColl)
          for (int k = 0; k < c.ColumnCount(); ++k)
            if (SameText(c.Column(k).Name, u"EGISCLSDAT")) geoCol = k;
      }
      const int colCount = c.ColumnCount();
      // which result column and conversion fill each field number
      plan.clear();
      for (int col = 0; col < readColumns; ++col) {
        const TSDO_DF_FldEntry& f = *cmd.TabDef.Items[size_t(col)];
        // In free order the field's checked position counts. With fields A, B and result columns
        // B, A the plan reads field 0 from column 1 and field 1 from column 0. A field without a
        // column has no step.
        int src = alt ? f.PhysIndex : col;
        if (src >= 0 && src < colCount) plan.push_back({col, src, f.FldType});
      }
      // The running number starts again with every parameter record, so it is unique within one
      // run only.
      int32_t running = 0;
      Bytes geo;
      while (c.Fetch()) {
        if (geoCol >= 0) {
          // A row without a geometry is passed over completely. Each record made in such a read
          // therefore has its geometry in the collection, in the same order.
          if (!c.GetBlob(geoCol, geo) || geo.empty()) continue;
          SDO_AppendBlobGeometry(*cmd.FBlobObjectColl, geo);
        }
        auto rec2 = std::make_unique<TSDO_DF_DataRecord>();
        // The value -1 numbers the rows from 1; a column position takes the ID from that column.
        // Any other value leaves the ID a new record starts with.
        if (cmd.RecIDField == -1) {
          rec2->RecID = ++running;
        } else if (cmd.RecIDField >= 0 && cmd.RecIDField < colCount) {
          int64_t id = 0;
          try {
            if (!c.GetInt(cmd.RecIDField, id)) id = 0;
          } catch (const std::exception&) {
            // An ID that cannot be read as a number becomes 0 and does not stop the read.
            id = 0;
          }
          // Record IDs have 32 bits, so only the low half is kept: 4294967297 gives 1.
          rec2->RecID = int32_t(uint32_t(uint64_t(id)));
        }
        // each value is read straight into its entry; an empty one is taken back
        auto& data = rec2->Data;
        data.reserve(plan.size());
        for (const ReadStep& step : plan) {
          TSDO_DF_ColEntry& e = data.emplace_back();
          e.Idx = step.field;
          if (!ReadValue(c, step.column, step.type, e.HDat) || e.HDat.empty()) data.pop_back();
        }
        cmd.DataRecords.Items.push_back(std::move(rec2));
      }
      // The result is closed before the same prepared statement is executed with the next
      // parameter record.
      c.CloseResult();
    }
    if (paramQuery && FDatabaseType == DT::ADO_DataBase) SDOTrace::FurtherRecords(params.Count());
  } catch (const std::exception& e) {
    SDOTrace::Exception(e);
    // Reports the statement with its own markers, not the driver's form, since the values listed
    // belong to those markers.
    RaiseWithStatement(e, sql, p.paramText);
  }
  SDOTrace::OK();
}

// ================================================================ table-definition commands

void TSDODatabase::SDO_DDLCommandSet(TSDO_DF_DDLCommandSet& set, const std::vector<String>& aList) {
  SDOTrace::BlockBegin(u"DDLCMDSET:", KindTag(), FDatabaseName);
  if (FDatabaseType != DT::REM_DataBase)
    for (auto& cmd : set.CommandSet) {
      try {
        RunDDLCommand(*cmd, aList);
      } catch (const std::exception&) {
        // Without ctopt_RaiseException a failed command is passed over and the next one runs. The
        // failed command has then not set its result flags, which is all the caller can see of it.
        if (cmd->CommandOptions.Has(TCheckTableOption::ctopt_RaiseException)) throw;
      }
    }
  SDOTrace::BlockEnd(u"DDLCMDSET:");
}

// Tests by running a select on the table: if it prepares and executes, the table exists. Any
// exception from the select counts as "does not exist", whatever its cause.
bool TSDODatabase::TableExists(const String& tableName) {
  CheckSupported(u"ISDO1");
  SDO_CheckTableName(tableName);
  const String owner = SDO_GetOwnerTabName(tableName);
  // The condition is never true, so no rows are produced, yet the database still has to find the
  // table.
  const String sql = u"SELECT * FROM " + owner + u" WHERE 1=2";
  SDOTrace::Command(u"TABLEEXIST:" + owner);
  SDOTrace::Statement(sql);
  auto& conn = Conn();
  bool exists = true;
  // inside a transaction a failed test must not end it
  if (Session().TransactionDepth > 0) Savepoint(u"SAVEPOINT", Session().TransactionDepth + 1);
  try {
    auto c = conn.Prepare(sql);
    c->Execute();
    c->CloseResult();
  } catch (const std::exception&) {
    exists = false;
  }
  // The test uses the level one above the depth, a name no open level holds: at depth 1 it is
  // SDO_SP2, while the next nested transaction would take SDO_SP1. After a failed test the
  // rollback comes first, and then the savepoint itself is released.
  if (Session().TransactionDepth > 0) {
    if (!exists) Savepoint(u"ROLLBACK TO SAVEPOINT", Session().TransactionDepth + 1);
    Savepoint(u"RELEASE SAVEPOINT", Session().TransactionDepth + 1);
  }
  SDOTrace::OK(exists ? 1 : 0);
  return exists;
}

// Compares the columns of a select on the table with the definition. The two flags are set at the
// very end, so an error on the way leaves them as they were.
void TSDODatabase::CheckTable(TSDO_DF_DDLCommand& cmd) {
  CheckSupported(u"ISDO3");
  if (cmd.TabDef.Count() == 0) {
    // With no fields there is nothing to compare; both flags are set without asking the database.
    cmd.TabExists = cmd.StrCheckOK = true;
    return;
  }
  const TSDO_DF_FldEntry& first = *cmd.TabDef[0];
  SDO_CheckIdentifier(first.FldName);
  // Only the column descriptions matter, not the rows. A condition on the first field that few
  // rows should meet keeps the result small; for a first field ID of type stavft_Long it reads
  // "ID=0".
  String cond = first.FldName;
  if (first.FldType == FT::stavft_Text || first.FldType == FT::stavft_Memo) cond += u"=''";
  else if (first.FldType == FT::stavft_Small || first.FldType == FT::stavft_Long || first.FldType == FT::stavft_Double)
    cond += u"=0";
  else
    cond += u" is null";
  String sql = SDO_CreateSimpleSelect(cmd.TableName, false, u"*", cond, String());
  SDOTrace::Command(u"CHECKTABLE:" + cmd.TableName);
  SDOTrace::Statement(sql);
  auto c = Conn().Prepare(sql);
  c->Execute();
  SDO_CheckStructure(*c, cmd.TabDef, cmd.CommandOptions, cmd.TableName);
  c->CloseResult();
  cmd.TabExists = cmd.StrCheckOK = true;
  SDOTrace::OK();
}

String TSDODatabase::FieldTypeWord(const TSDO_DF_FldEntry& f) const {
  const auto& d = *FDatabaseDefs;
  switch (f.FldType) {
    // The type words come from the database's settings, and text is the only type that adds a
    // length: "VARCHAR" with length 40 gives "VARCHAR(40)".
    case FT::stavft_Text: return d.FDDLVARCHAR + u"(" + IntToStr(f.FldLen) + u")";
    case FT::stavft_Small: return d.FDDLSMALLINT;
    case FT::stavft_Long: return d.FDDLINTEGER;
    case FT::stavft_Double: return d.FDDLFLOAT;
    case FT::stavft_Date: return d.FDDLDATE;
    case FT::stavft_TimeStamp: return d.FDDLTIMESTAMP;
    case FT::stavft_Blob: return d.FDDLBLOB;
    case FT::stavft_Memo: return d.FDDLMEMO;
    default: return u"UNKNOWN FIELDTYPE";
  }
}

// Runs the statements in order and stops at the first failure. Those already run are not undone
// here.
void TSDODatabase::RunDDLStatements(const String& word, const String& detail, const std::vector<String>& statements) {
  SDOTrace::Command(word, detail);
  auto& conn = Conn();
  try {
    for (const auto& s : statements) {
      SDOTrace::Statement(s);
      try {
        conn.ExecuteDirect(s);
      } catch (...) {
        // Needed on the failure path too: otherwise a nested level that now rolls back would name
        // a savepoint the server no longer has.
        CleanUpAfterFailure([&] { RenewSavepointsAfterDDL(); });
        throw;
      }
      RenewSavepointsAfterDDL();
    }
  } catch (const std::exception& e) {
    SDOTrace::Exception(e);
    throw;
  }
  SDOTrace::OK();
}

// All statements are built first and run together afterwards. A bad field name is thus found
// before the table exists, and the index statements can use the names checked in the first loop.
void TSDODatabase::CreateTable(TSDO_DF_DDLCommand& cmd) {
  CheckSupported(u"ISDO2");
  CheckWritable();
  SDO_CheckTableName(cmd.TableName);
  const String owner = SDO_GetOwnerTabName(cmd.TableName);
  try {
    String sql = u"CREATE TABLE " + owner + u" (";
    for (int i = 0; i < cmd.TabDef.Count(); ++i) {
      SDO_CheckIdentifier(cmd.TabDef[i]->FldName);
      if (i) sql += u", ";
      sql += cmd.TabDef[i]->FldName + u" " + FieldTypeWord(*cmd.TabDef[i]);
    }
    sql += u")";
    std::vector<String> statements{sql};
    // Index names are built from the part after the first point, "OWN.TAB" giving "TAB", so the
    // owner does not get into the index name.
    String bare = cmd.TableName.substr(cmd.TableName.find(u'.') == String::npos ? 0 : cmd.TableName.find(u'.') + 1);
    for (int i = 0; i < cmd.TabDef.Count(); ++i) {
      const auto& f = *cmd.TabDef[i];
      // Bit 1 of the option asks for an index, and bit 2 makes it unique; bit 2 alone does
      // nothing. Option 3 on the third field of TAB gives a unique index TAB_I3.
      if (!(f.FldOpt & 1)) continue;
      statements.push_back(Format((f.FldOpt & 2) ? u"CREATE UNIQUE INDEX %s ON %s (%s)" : u"CREATE INDEX %s ON %s (%s)",
                                  {bare + u"_I" + IntToStr(i + 1), owner, f.FldName}));
    }
    RunDDLStatements(u"CREATETABLE:" + owner, String(), statements);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1884, -1, {owner, FDatabaseName});
  }
}

void TSDODatabase::RunDDLCommand(TSDO_DF_DDLCommand& cmd, const std::vector<String>& aList) {
  using A = TDDLAction;
  switch (cmd.DDLAction) {
    case A::tddl_Exists:
      cmd.TabExists = TableExists(cmd.TableName);
      break;
    case A::tddl_Check:
      CheckTable(cmd);
      break;
    case A::tddl_CheckOrCreate:
      // An existing table is only checked and never changed, even when its structure does not
      // match. Only a missing table goes on to be created.
      if (TableExists(cmd.TableName)) {
        CheckTable(cmd);
        break;
      }
      [[fallthrough]];
    case A::tddl_Create:
      CreateTable(cmd);
      // The check after creation reads the structure back from the database. It fills in the
      // column positions, types and lengths and sets the command's flags.
      CheckTable(cmd);
      break;
    case A::tddl_Delete: {
      // These checks stand before the try block, so their errors keep their own message; only a
      // failure of the statement itself is wrapped in 1924.
      CheckSupported(u"ISDO5");
      CheckWritable();
      SDO_CheckTableName(cmd.TableName);
      const String owner = SDO_GetOwnerTabName(cmd.TableName);
      try {
        RunDDLStatements(u"DROPTABLE:" + owner, String(), {u"DROP TABLE " + owner});
      } catch (const std::exception& e) {
        ReRaiseWithMessage(e, 2, 1924, -1, {owner, FDatabaseName});
      }
      break;
    }
    case A::tddl_DropFields: {
      CheckSupported(u"ISDO6");
      CheckWritable();
      SDO_CheckTableName(cmd.TableName);
      const String owner = SDO_GetOwnerTabName(cmd.TableName);
      try {
        String sql = u"ALTER TABLE " + owner + u" " + FDatabaseDefs->FDDLDROPCOLUMN;
        // The fields come from the list given with the command set, not from the definition.
        // Fields A and B end up in one statement, as "A,B" after the configured drop word.
        for (size_t i = 0; i < aList.size(); ++i) {
          SDO_CheckIdentifier(aList[i]);
          sql += (i ? u"," : u" ") + aList[i];
        }
        RunDDLStatements(u"DROPFIELDS:", owner, {sql});
      } catch (const std::exception& e) {
        ReRaiseWithMessage(e, 2, 5181, -1, {owner});
      }
      break;
    }
    case A::tddl_AddField:
    case A::tddl_ModifyField: {
      const bool add = cmd.DDLAction == A::tddl_AddField;
      CheckSupported(add ? u"ISDO7" : u"ISDO8");
      CheckWritable();
      SDO_CheckTableName(cmd.TableName);
      const String owner = SDO_GetOwnerTabName(cmd.TableName);
      // Adding and modifying concern the first field of the definition only; further fields are
      // ignored.
      String fld = cmd.TabDef.Count() ? cmd.TabDef[0]->FldName : String();
      try {
        // Raised inside the try block, so the error for an empty definition is also reported with
        // the table's name.
        if (!cmd.TabDef.Count()) throw EStavixError::CreateResFmt(kSDOMsgInvalidIdentifier, {String()});
        SDO_CheckIdentifier(fld);
        String type = FieldTypeWord(*cmd.TabDef[0]);
        String sql = u"ALTER TABLE " + owner + u" ";
        const String& word = add ? FDatabaseDefs->FDDLADDCOLUMN : FDatabaseDefs->FDDLALTERCOLUMN;
        // A modify word may be a pattern. "ALTER COLUMN %s TYPE %s" with field NAME gives "ALTER
        // COLUMN NAME TYPE VARCHAR(40)", while a plain "MODIFY" gets both parts put behind it:
        // "MODIFY NAME VARCHAR(40)".
        if (!add && ContainsPercentS(word))
          sql += Format(word, {fld, type});
        else
          sql += Format(word + u" %s %s", {fld, type});
        RunDDLStatements(u"ALTERTABLE:" + owner, String(), {sql});
      } catch (const std::exception& e) {
        ReRaiseWithMessage(e, 2, add ? 5164 : 5251, -1, {fld, owner});
      }
      break;
    }
    default:
      break;
  }
}

// ================================================================ execute commands

void TSDODatabase::SDO_ExecuteCommandSet(TSDO_DF_ExecuteCommandSet& set) {
  SDOTrace::BlockBegin(u"EXECCMDSET:", KindTag(), FDatabaseName);
  // Both checks come before the transaction begins, so a refused set leaves none open.
  CheckSupported(u"ISDO10");
  CheckWritable();
  SDO_InTransaction([&] {
    for (auto& cmd : set.CommandSet) RunExecuteCommand(*cmd);
  });
  // the FireDAC kind with parameterised SQL hands its records to the
  // database as arrays: each command ends empty once the whole set is in
  // (without parameterised SQL each record runs on its own and stays). A
  // failed set is rolled back whole, so its commands keep every record, also
  // those of batches already sent.
  if (FDatabaseType == DT::FDC_DataBase && FDatabaseDefs->FUseParamSQL)
    for (auto& cmd : set.CommandSet) cmd->DataRecords.Items.clear();
  SDOTrace::BlockEnd(u"EXECCMDSET:");
}

void TSDODatabase::SDO_InTransaction(const std::function<void()>& work) {
  // Stands outside the try block: if the begin itself fails there is no level of this call to roll
  // back, and a rollback would hit the caller's level instead.
  SDO_BeginTransaction();
  try {
    work();
  } catch (...) {
    CleanUpAfterFailure([&] { SDO_RollbackTransaction(); });
    throw;
  }
  SDO_CommitTransaction();
}

void TSDODatabase::RunExecuteCommand(TSDO_DF_ExecuteCommand& cmd) {
  auto& conn = Conn();
  const String sql = TrimCopy(cmd.SQLCmd.SQLCmdText());
  SDOTrace::Command(u"EXECUTE", sql);
  const size_t total = cmd.DataRecords.Items.size();
  Prepared p;
  const bool tableStatement = IsTableStatement(sql);
  try {
    String driverSql;
    SDO_ParseParameters(sql, driverSql, p.fieldNrs);
    p.cursor = conn.Prepare(driverSql);
    auto& c = *p.cursor;
    if (total > 0) {
      SDOTrace::RecordCount(int64_t(total));
      // batches of at most kBatchSize records: one execution of a parameter
      // array where the driver has them, else the prepared statement once per
      // record. The records stay with the command (see SDO_ExecuteCommandSet).
      const bool arrays = c.SupportsArrays();
      std::vector<String> texts;
      for (size_t from = 0; from < total; from += kBatchSize) {
        const size_t n = std::min(kBatchSize, total - from);
        if (!arrays) {
          for (size_t k = 0; k < n; ++k) {
            String text = BindRecord(p, cmd.DataRecords.Items[from + k].get(), cmd.TabDef);
            SDOTrace::Record(int64_t(from + k + 1), text);
            c.Execute();
            c.CloseResult();
          }
          continue;
        }
        // The text of every row in the batch is kept, since the driver tells only after the
        // execution which row failed.
        texts.resize(n);
        for (size_t k = 0; k < n; ++k) {
          // Chooses the array row that the following bind calls fill, so it must come before
          // BindRecord.
          c.SetArrayRow(k);
          texts[k] = BindRecord(p, cmd.DataRecords.Items[from + k].get(), cmd.TabDef);
          SDOTrace::Record(int64_t(from + k + 1), texts[k]);
        }
        try {
          // Passes the number of rows bound in this batch, which for the last batch may be smaller
          // than the array used before.
          c.ExecuteArray(n);
        } catch (const std::exception&) {
          // the error names the values of the record the driver blamed
          const int64_t bad = c.FailedArrayRow();
          // When the driver names no row, or one outside the batch, the message keeps the values
          // of the record bound last.
          if (bad >= 0 && size_t(bad) < n) p.paramText = texts[size_t(bad)];
          throw;
        }
      }
      SDOTrace::FurtherRecords(int64_t(total));
    } else {
      // A command without records still runs once; any markers it has are then NULL.
      if (!p.fieldNrs.empty()) BindRecord(p, nullptr, cmd.TabDef);
      c.Execute();
      c.CloseResult();
    }
  } catch (const std::exception& e) {
    SDOTrace::Exception(e);
    // Done before the error goes out, because the callers' rollback to a savepoint follows
    // directly.
    if (tableStatement) CleanUpAfterFailure([&] { RenewSavepointsAfterDDL(); });
    RaiseWithStatement(e, sql, p.paramText);
  }
  if (tableStatement) RenewSavepointsAfterDDL();
  SDOTrace::OK();
}

// ================================================================ BLOBs

bool TSDODatabase::SDO_GetBlobData(const String& sqlCmd, TStream& theBlob) {
  // With an empty record, any marker in the statement is bound as NULL.
  return SDO_GetBlobData(sqlCmd, TSDO_DF_DataRecord(), theBlob);
}

// Reads the first column of the first row. True says that a row was found, not that it held data:
// for a NULL the stream stays untouched, and for an empty BLOB only its position is set to the
// start.
bool TSDODatabase::SDO_GetBlobData(const String& sqlCmd, const TSDO_DF_DataRecord& params, TStream& theBlob) {
  SDOTrace::BlockBegin(u"READBLOB:", KindTag(), FDatabaseName);
  CheckSupported(u"ISDO11");
  const String sql = FDatabaseType == DT::FDC_DataBase ? TSDO_DF_SQLCmd{sqlCmd}.SQLCmdText() : sqlCmd;
  SDOTrace::Statement(sql);
  bool found = false;
  try {
    Prepared p;
    String driverSql;
    SDO_ParseParameters(sql, driverSql, p.fieldNrs);
    p.cursor = Conn().Prepare(driverSql);
    if (!p.fieldNrs.empty()) BindRecord(p, &params, TSDO_DF_TabDef());
    p.cursor->Execute();
    if (p.cursor->Fetch()) {
      found = true;
      Bytes data;
      bool have = false;
      if (p.cursor->ColumnCount() > 0) {
        const TSDO_FieldType t = p.cursor->Column(0).Type;
        String text;
        if (SDO_IsBlobFieldType(t)) {
          have = p.cursor->GetBlob(0, data);
        } else if (SDO_IsTextFieldType(t) && p.cursor->GetText(0, text)) {
          data = TextAsBlobBytes(text);
          have = true;
        }
      }
      if (have) {
        // The bytes go in at the stream's current position; afterwards the stream stands at its
        // start, ready for reading.
        if (!data.empty()) theBlob.Write(data.data(), data.size());
        theBlob.SetPosition(0);
      }
    }
    p.cursor->CloseResult();
  } catch (const std::exception& e) {
    if (FDatabaseType == DT::ADO_DataBase) SDOTrace::Exception(e);
    throw;
  }
  SDOTrace::BlockEnd(u"READBLOB:");
  return found;
}

// ================================================================ data sources

// The rows of an opened data source. It answers the value reads of a cursor
// for its current row, so that its values are converted exactly as read
// commands convert the values of a live result.
class TSDO_DataSourceQuery final : public TSDO_DriverCursor {
 public:
  struct Cell {
    // A cell starts as NULL, so a BLOB cell that is skipped, or a cell reset after a conversion
    // error, reads as having no value.
    bool null = true;
    bool numberForm = false;
    bool hasDateTime = false;
    // The driver's own date value, kept beside the text so that a later read need not parse the
    // text again.
    double dateTime = 0;
    String text;
  };
  std::vector<TSDO_ColumnInfo> Columns;
  std::vector<std::vector<Cell>> Rows;
  // The row the value reads answer for; the caller sets it before reading. Lookups move it even
  // through const methods, so lookups on one data source must not run at the same time.
  size_t Current = 0;
  // key text -> row, built at the first lookup of a key-column set
  mutable String IndexedKeys;
  // Empty means that no index can be used: none was built yet, or one of the key names is not a
  // column of the result.
  mutable std::vector<int> KeyColumns;
  mutable std::unordered_multimap<String, size_t> Index;

  int ParamCount() const override { return 0; }
  TSDO_FieldType ParamType(int) override { return TSDO_FieldType::ftUnknown; }
  void BindNull(int) override { Refuse(); }
  void BindText(int, StringView) override { Refuse(); }
  void BindInt(int, int64_t) override { Refuse(); }
  void BindReal(int, double) override { Refuse(); }
  void BindDateTime(int, double, bool) override { Refuse(); }
  void BindBlob(int, const uint8_t*, size_t) override { Refuse(); }
  void Execute() override { Refuse(); }
  // The rows are not stepped through; a reader sets Current instead.
  bool Fetch() override { return false; }
  int ColumnCount() override { return int(Columns.size()); }
  const TSDO_ColumnInfo& Column(int i) override { return Columns.at(size_t(i)); }
  bool GetText(int i, String& value) override {
    bool numberForm;
    return GetRecordText(i, value, numberForm);
  }
  bool GetRecordText(int i, String& value, bool& numberForm) override {
    const Cell& c = At(i);
    // Set before the test for NULL, so the caller's flag has a value on every path.
    numberForm = c.numberForm;
    if (c.null) return false;
    value = c.text;
    return true;
  }
  bool GetInt(int i, int64_t& value) override {
    const Cell& c = At(i);
    if (c.null) return false;
    if (SDO_TextToInt64(c.text, value)) return true;
    // A text that is no integer is read as a real number and cut toward zero, so "7.9" gives 7.
    value = int64_t(SDO_TextToReal(c.text));
    return true;
  }
  bool GetReal(int i, double& value) override {
    const Cell& c = At(i);
    if (c.null) return false;
    value = SDO_TextToReal(c.text);
    return true;
  }
  bool GetDateTime(int i, double& value) override {
    const Cell& c = At(i);
    if (c.null) return false;
    if (c.hasDateTime) {
      value = c.dateTime;
      return true;
    }
    // A number text in a date field is taken as the date value itself, without parsing.
    if (c.numberForm) {
      value = SDO_TextToReal(c.text);
      return true;
    }
    if (!SDODriverUtil::ParseDateTimeText(c.text, value))
      throw EConvertError(u"'" + c.text + u"' is not a valid date and time");
    return true;
  }
  bool GetBlob(int, Bytes&) override { return false; }
  void CloseResult() override {}

  // The row positions whose key columns hold the key (parts separated by ";").
  std::vector<size_t> Find(const String& keyFieldNames, const String& key) const {
    // The index is kept as long as the key columns stay the same, so repeated lookups do not go
    // through all rows again. If the last build found no usable columns, it is tried again.
    if (!SameText(IndexedKeys, keyFieldNames) || KeyColumns.empty()) BuildIndex(keyFieldNames);
    std::vector<size_t> rows;
    if (KeyColumns.empty()) return rows;
    auto [from, to] = Index.equal_range(NormalKey(key));
    for (auto it = from; it != to; ++it) rows.push_back(it->second);
    // The map does not promise the order of rows with equal keys. Sorting restores the order of
    // the result, so the front is its first matching row.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

 private:
  [[noreturn]] static void Refuse() { throw EStavixError::CreateStr(u"IERR:SDO_DataSource"); }
  const Cell& At(int i) const { return Rows.at(Current).at(size_t(i)); }
  // A key part that is an integer compares by its value ("007" finds 7).
  static String NormalPart(const String& part) {
    int64_t v;
    // Spaces around an integer are ignored, but a part that is no integer is compared exactly as
    // it stands.
    if (SDO_TextToInt64(Ext_Str::Trim(part), v)) return SDO_IntText(v);
    return part;
  }
  static String NormalKey(const String& key) {
    std::vector<String> parts;
    Ext_Str::SplitByChar(key, u';', parts, false, false);
    String out;
    // Must join the parts just as BuildIndex does, or no lookup would match. The key "007;AB"
    // becomes "7" and "AB" with the character 0x1F between them.
    for (size_t k = 0; k < parts.size(); ++k) out += (k ? u"\x1f" : u"") + NormalPart(parts[k]);
    return out;
  }
  void BuildIndex(const String& keyFieldNames) const {
    IndexedKeys = keyFieldNames;
    KeyColumns.clear();
    Index.clear();
    std::vector<String> names;
    Ext_Str::SplitByChar(keyFieldNames, u';', names, true, true);
    for (const String& n : names) {
      int found = -1;
      for (size_t c = 0; c < Columns.size() && found < 0; ++c)
        if (SameText(Ext_Str::TrimRight(Columns[c].Name), n)) found = int(c);
      if (found < 0) {
        // One unknown name makes the whole key unusable. Clearing the columns lets Find return no
        // rows, instead of matching on part of the key.
        KeyColumns.clear();
        return;
      }
      KeyColumns.push_back(found);
    }
    for (size_t r = 0; r < Rows.size(); ++r) {
      String key;
      bool complete = true;
      for (size_t k = 0; k < KeyColumns.size(); ++k) {
        const Cell& c = Rows[r][size_t(KeyColumns[k])];
        // A row with a NULL in any key column is left out of the index, so no key can find it.
        if (c.null) complete = false;
        key += (k ? u"\x1f" : u"") + NormalPart(c.text);
      }
      if (complete) Index.emplace(std::move(key), r);
    }
  }
};

// Constructor and destructor are defined here because releasing the held rows needs the complete
// type TSDO_DataSourceQuery.
TSDO_DF_DataSource::TSDO_DF_DataSource() = default;
TSDO_DF_DataSource::~TSDO_DF_DataSource() = default;

// Drops the rows with their key index; lookups answer false until the data source is opened again.
void TSDO_DF_DataSource::CloseDataSource() { FADOQuery.reset(); }

void TSDO_DF_DataSource::DetectFields() {
  // All positions are cleared first, so none from an earlier result survives and a closed data
  // source has no field mapped.
  for (auto& f : TabDef.Items) f->PhysIndex = -1;
  if (!FADOQuery) return;
  for (size_t c = 0; c < FADOQuery->Columns.size(); ++c)
    for (auto& f : TabDef.Items)
      if (f->PhysIndex == -1 && SameText(f->FldName, Ext_Str::TrimRight(FADOQuery->Columns[c].Name))) {
        // With the position set, later columns of the same name are passed over: the first one
        // wins.
        f->PhysIndex = int32_t(c);
        f->FldBDETyp = FADOQuery->Columns[c].Type;
      }
}

// Finds the row by its key and copies the values of the mapped fields. A field without a value is
// not written, so whatever the record held for it before stays.
bool TSDO_DF_DataSource::GetRecordData(const String& recordID, TSDO_DF_DataRecord& record) const {
  if (!FADOQuery) return false;
  const std::vector<size_t> rows = FADOQuery->Find(KeyFieldNames, recordID);
  if (rows.empty()) return false;
  TSDO_DataSourceQuery& q = *FADOQuery;
  // If several rows share the key, the first one in the result is taken.
  q.Current = rows.front();
  for (int i = 0; i < TabDef.Count(); ++i) {
    const TSDO_DF_FldEntry& f = *TabDef[i];
    if (f.PhysIndex < 0 || f.PhysIndex >= q.ColumnCount()) continue;
    String value;
    if (ReadValue(q, f.PhysIndex, f.FldType, value) && !value.empty()) record.SetStringValue(i, std::move(value));
  }
  return true;
}

bool TSDO_DF_DataSource::GetRecordData(int64_t recordID, TSDO_DF_DataRecord& record) const {
  return GetRecordData(SDO_IntText(recordID), record);
}

void TSDODatabase::SDO_OpenDataSource(TSDO_DF_DataSource& dataSource) {
  // Closed before anything that can fail, so an error below never leaves the former rows in place.
  dataSource.CloseDataSource();
  SDOTrace::BlockBegin(u"DATASOURCE:", KindTag(), FDatabaseName);
  CheckSupported(u"ISDO4");
  const String& sql = dataSource.SQL;
  SDOTrace::Command(u"QUERY", sql);
  // The rows are collected in a local object and handed over only when the whole result is in.
  auto query = std::make_unique<TSDO_DataSourceQuery>();
  Prepared p;
  try {
    String driverSql;
    SDO_ParseParameters(sql, driverSql, p.fieldNrs);
    p.cursor = Conn().Prepare(driverSql);
    auto& c = *p.cursor;
    if (!p.fieldNrs.empty()) BindRecord(p, &dataSource.SQLParams, TSDO_DF_TabDef());
    c.Execute();
    const int columns = c.ColumnCount();
    // The descriptions are copied because the driver's cursor ends with this method, while the
    // rows live on.
    for (int k = 0; k < columns; ++k) query->Columns.push_back(c.Column(k));
    size_t bytes = 0;
    while (c.Fetch()) {
      auto& row = query->Rows.emplace_back(size_t(columns));
      // The size is an estimate: the cells plus two bytes for each text unit, without the overhead
      // of the containers.
      bytes += sizeof(TSDO_DataSourceQuery::Cell) * size_t(columns);
      for (int k = 0; k < columns; ++k) {
        TSDO_DataSourceQuery::Cell& cell = row[size_t(k)];
        const TSDO_FieldType t = query->Columns[size_t(k)].Type;
        if (SDO_IsBlobFieldType(t)) continue;  // BLOB values are read as empty
        try {
          cell.null = !c.GetRecordText(k, cell.text, cell.numberForm);
          if (!cell.null && SDO_IsDateFieldType(t)) cell.hasDateTime = c.GetDateTime(k, cell.dateTime);
        } catch (const std::exception&) {
          // a value the driver cannot convert reads as empty, as in read commands
          cell = TSDO_DataSourceQuery::Cell();
        }
        bytes += cell.text.size() * sizeof(char16_t);
      }
      // Checked after each row, so the limit may be passed by up to one row before the read stops.
      if (bytes > kSDODataSourceMaxBytes) {
        c.CloseResult();
        // The shift by 20 turns bytes into MiB for the message: 104857600 would give 100.
        throw EStavixError::CreateResFmt(kSDOMsgDataSourceTooLarge, {int32_t(kSDODataSourceMaxBytes >> 20)});
      }
    }
    c.CloseResult();
  } catch (const std::exception& e) {
    SDOTrace::Exception(e);
    RaiseWithStatement(e, sql, p.paramText);
  }
  // The trace takes an int, so a larger row count is held at the greatest int value.
  SDOTrace::OK(int(std::min<size_t>(query->Rows.size(), size_t(2147483647))));
  dataSource.FADOQuery = std::move(query);
  // Must follow the handover, since it matches the fields against the columns of the held result.
  dataSource.DetectFields();
  SDOTrace::BlockEnd(u"DATASOURCE:");
}

void TSDODatabase::SDO_PutBlobData(const String& sqlTabName, const String& fldName, const String& clausel,
                                   TSDO_FieldType fldTyp, TStream& theBlob) {
  SDO_PutBlobData(sqlTabName, fldName, clausel, TSDO_DF_DataRecord(), fldTyp, theBlob);
}

void TSDODatabase::SDO_PutBlobData(const String& sqlTabName, const String& fldName, const String& clausel,
                                   const TSDO_DF_DataRecord& params, TSDO_FieldType fldTyp, TStream& theBlob) {
  SDOTrace::BlockBegin(u"WRITEBLOB:", KindTag(), FDatabaseName);
  CheckSupported(u"ISDO12");
  CheckWritable();
  SDO_CheckTableName(TrimCopy(sqlTabName));
  SDO_CheckIdentifier(fldName);
  // Example: table DOC, field DATA and clause "ID=:P2" update DATA from marker :P1, while :P2
  // takes its value from field 2 of the parameters.
  const String sql = u"UPDATE " + TrimCopy(sqlTabName) + u" SET " + fldName + u"=:P1 " + u" WHERE " + clausel;
  SDOTrace::Statement(sql);
  try {
    Prepared p;
    String driverSql;
    SDO_ParseParameters(sql, driverSql, p.fieldNrs);
    p.cursor = Conn().Prepare(driverSql);
    Bytes data(size_t(theBlob.Size()));
    // Goes to the start first, so the whole stream is stored wherever the caller left its
    // position.
    theBlob.SetPosition(0);
    if (!data.empty()) theBlob.Read(data.data(), data.size());
    // the clause's values first, then the BLOB in place of :P1
    BindRecord(p, &params, TSDO_DF_TabDef());
    for (size_t k = 0; k < p.fieldNrs.size(); ++k) {
      // Markers with other numbers keep the value bound above; a value the parameters hold under
      // number 1 is replaced by the BLOB.
      if (p.fieldNrs[k] != 1) {
        continue;
      } else if (SDO_IsTextFieldType(fldTyp)) {
        // Where the driver does not keep zero characters in a text, such data could not come back
        // as written, so the write is refused before the statement runs.
        if (std::find(data.begin(), data.end(), uint8_t(0)) != data.end() && !Conn().TextKeepsZeroCharacters())
          throw EStavixError::CreateResFmt(kSDOMsgZeroByteInText, {fldName});
        p.cursor->BindText(int(k), BlobBytesAsText(data));
      } else {
        p.cursor->BindBlob(int(k), data.data(), data.size());
      }
    }
    p.cursor->Execute();
    p.cursor->CloseResult();
  } catch (const std::exception& e) {
    if (FDatabaseType == DT::ADO_DataBase) SDOTrace::Exception(e);
    throw;
  }
  SDOTrace::BlockEnd(u"WRITEBLOB:");
}

// ================================================================ transactions

void TSDODatabase::Savepoint(const char16_t* action, int level) {
  const bool msSql = FProviderType == TSDO_ProviderType::ProviderType_MSSQLServer;
  String a = action;
  // SQL Server and Oracle have no statement to release a savepoint; there it simply ends with the
  // transaction, and nothing is sent.
  if (a == u"RELEASE SAVEPOINT" &&
      (msSql || FProviderType == TSDO_ProviderType::ProviderType_Oracle))
    return;
  // SQL Server uses words of its own: level 1 is set by "SAVE TRANSACTION SDO_SP1" and taken back
  // by "ROLLBACK TRANSACTION SDO_SP1".
  if (msSql) a = a == u"SAVEPOINT" ? u"SAVE TRANSACTION" : u"ROLLBACK TRANSACTION";
  Conn().ExecuteDirect(a + u" SDO_SP" + IntToStr(level));
}

bool TSDODatabase::SDO_TableStatementsCommit() const {
  return FProviderType == TSDO_ProviderType::ProviderType_MySQL ||
         FProviderType == TSDO_ProviderType::ProviderType_Oracle;
}

void TSDODatabase::RenewSavepointsAfterDDL() {
  // The commit before a table statement (also one that then fails) ends the
  // savepoints of the transaction in work: they are set again, so that the
  // nested levels still end as they began.
  if (!SDO_TableStatementsCommit()) return;
  // At depth 3 the open savepoints are SDO_SP1 and SDO_SP2. At depth 1 there is only the
  // transaction itself, and the loop does nothing.
  for (int level = 1; level < Session().TransactionDepth; ++level) Savepoint(u"SAVEPOINT", level);
}

// Transactions serve both connection kinds, not the ADO kind alone: every
// execute set is one transaction, and the SQLite and server databases are
// reached through either kind alike (the other kinds raise ISDO13 to ISDO15).
void TSDODatabase::SDO_BeginTransaction() {
  CheckSupported(u"ISDO13");
  auto& conn = Conn();
  // The outermost call opens the real transaction; a nested one sets a savepoint named after the
  // depth before it, so the second level gets SDO_SP1.
  if (Session().TransactionDepth == 0)
    conn.BeginTransaction();
  else
    Savepoint(u"SAVEPOINT", Session().TransactionDepth);
  // Counted only after the step succeeded, so a failed begin leaves the depth unchanged.
  ++Session().TransactionDepth;
}

void TSDODatabase::SDO_CommitTransaction() {
  CheckSupported(u"ISDO14");
  if (Session().TransactionDepth == 0) throw EStavixError::CreateResFmt(kSDOMsgNoTransaction, {FDatabaseName});
  // Only the outermost commit makes the changes lasting. An inner one just releases its savepoint,
  // SDO_SP2 at depth 3, and its changes can still be undone by an outer rollback.
  if (Session().TransactionDepth == 1)
    Conn().Commit();
  else
    Savepoint(u"RELEASE SAVEPOINT", Session().TransactionDepth - 1);
  // A commit that throws does not get here, so its level still counts as open.
  --Session().TransactionDepth;
}

void TSDODatabase::SDO_RollbackTransaction() {
  CheckSupported(u"ISDO15");
  if (Session().TransactionDepth == 0) throw EStavixError::CreateResFmt(kSDOMsgNoTransaction, {FDatabaseName});
  // Counted down first, unlike in the commit: the level counts as ended even when the rollback
  // fails. The new depth is also the number of the savepoint to go back to, so from depth 2 it is
  // SDO_SP1.
  --Session().TransactionDepth;
  if (Session().TransactionDepth == 0) {
    Conn().Rollback();
  } else {
    Savepoint(u"ROLLBACK TO SAVEPOINT", Session().TransactionDepth);
    // Rolling back to a savepoint undoes the work after it but keeps the savepoint itself, so it
    // is released as a second step.
    Savepoint(u"RELEASE SAVEPOINT", Session().TransactionDepth);
  }
}

}  // namespace stavix
