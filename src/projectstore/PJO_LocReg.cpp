// The location register operations of a project database: the next unique
// location number, the object type and coordinates of a location, register
// rows and display names for lists of inventory ids, the stored
// data-sequence text of a location, and the uniqueness checks of archive
// numbers, registration numbers and coordinates.
#include "projectstore/PJO_LocReg.h"

#include <algorithm>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixZip.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

using LocRegRO = TReadTableContentOption;

// The register tables as the statements name them: owner and table-set prefix.
String LocRegTable(const TSDODatabase& db, const String& name) {
  return db.SDO_GetOwnerTabName(db.SDO_GetPrefixTabName(name));
}

// Removes leading and trailing blanks, but no tabs or line feeds. A text of blanks gives an empty
// string; past that test a last non-blank character is certain to exist.
String LocRegTrim(const String& s) {
  const size_t b = s.find_first_not_of(u' ');
  if (b == String::npos) return String();
  return s.substr(b, s.find_last_not_of(u' ') - b + 1);
}

// A field list of column names (optionally table-qualified) separated by ",".
void LocRegCheckFieldList(const String& fieldList) {
  Ext_Str::StringList items;
  Ext_Str::SplitByChar(fieldList, u',', items, true, false);
  // The list becomes part of the statement text, so an empty one is refused and each item has to
  // pass the same name check as a table.
  if (items.empty()) throw EStavixError::CreateResFmt(kBASMsgInvalidFieldList, {fieldList});
  for (const String& item : items)
    if (!SDO_IsValidTableName(item)) throw EStavixError::CreateResFmt(kBASMsgInvalidFieldList, {fieldList});
}

// Runs a select whose condition values are bound, into the table; with
// rtcoo_ExpandStructure the columns of the result are appended to the
// table's structure. Records already in the table are replaced unless
// rtcoo_AppendData is given.
int LocRegReadBound(TSDODatabase& db, const TPJO_BoundSelect& select, TSClass_Table& table, int32_t readColumns,
              TReadTableContentOptions options) {
  // With this option the readColumns argument is ignored and the column count is worked out from
  // the table below.
  const bool expand = options.Has(LocRegRO::rtcoo_ExpandStructure);
  const bool append = options.Has(LocRegRO::rtcoo_AppendData);
  TSDO_DF_ReadCommandSet set;
  TSDO_DF_ReadCommand* cmd = set.Add();
  cmd->SQLCmd.SQLCmd = select.Text();
  // The command is given the table's present fields, which matters from the second batch on, when
  // the first has already shaped the table.
  table.FieldDefs()->AssignToDFTabDef(cmd->TabDef);
  cmd->CommandOptions = options;
  cmd->RecIDField = -1;
  // with the structure expanded, the columns the table has already are read
  // as well (-1 reads the result's columns only when the table has none)
  const int known = table.FieldDefs()->Count();
  cmd->ReadColumns = expand ? (known > 0 ? known : -1) : readColumns;
  // the one parameter record carries the condition's values
  TSDO_DF_DataRecord* params = cmd->DataRecords.Add();
  params->RecID = 0;
  // Values are assigned from the same condition that rendered the text, which keeps parameters and
  // placeholders in the same order.
  select.Where.AssignParams(*params);
  db.SDO_ReadCommandSet(set);
  // Counted from this command's records, so when appending, the result is the number of rows of
  // this read and not the table's total.
  const int rows = cmd->DataRecords.Count();
  if (!append) table.TableData()->ClearRecords();
  table.TableData()->AssignDataFromSDO(cmd->DataRecords, true);
  // This has to follow the read, because the result's columns are known from the command's
  // definition only afterwards.
  if (expand) {
    table.FieldDefs()->AppendFieldsFromDFTabDef(cmd->TabDef);
    table.FieldDefs()->GetPhysDataTypesFromDFTabDef(cmd->TabDef);
  }
  return rows;
}

// The first column of every row read.
std::vector<String> LocRegReadFirstColumn(TSDODatabase& db, const TPJO_BoundSelect& select) {
  auto tmp = TS_Stavix::CreateRoot<TSClass_Table>();
  // One character field of 254 receives the column, so numbers such as MAX(ARNUM) arrive as text
  // too.
  tmp->FieldDefs()->AddField(u"FIELD1", u"C", 254, 0);
  LocRegReadBound(db, select, *tmp, 1, TReadTableContentOptions{});
  std::vector<String> values;
  for (int i = 0; i < tmp->RecordCount(); ++i) values.push_back(tmp->GetRecord(i)->GetValue(0));
  return values;
}

String LocRegFirstValue(TSDODatabase& db, const TPJO_BoundSelect& select) {
  const std::vector<String> values = LocRegReadFirstColumn(db, select);
  // No row and a first row with an empty value both give an empty string; the Has checks below
  // rely on this and take empty as not found.
  return values.empty() ? String() : values.front();
}

bool LocRegAllDigits(StringView s) {
  // The empty text is excluded explicitly, because all_of is true for an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A project id fit to stand in a statement: six letters A to Z or digits.
void LocRegCheckProjectID(const String& projectID) {
  // The length is exact and lower-case letters are refused: "00001A" passes, "00001a" and "1A" do
  // not.
  const bool ok = projectID.size() == 6 && std::all_of(projectID.begin(), projectID.end(), [](char16_t c) {
                    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
                  });
  if (!ok) throw EStavixError::CreateRes(2005);
}

// Sets the entry of the id in the list to "id=name": the line that is the
// id itself or whose name part is the id; appended when there is none.
void LocRegSetIdEntry(std::vector<String>& list, const String& id, const String& name) {
  const String line = id + u"=" + name;
  for (String& entry : list) {
    const size_t eq = entry.find(u'=');
    // An entry without "=" counts as a bare id. For the id 12, both "12" and "12=old" are
    // replaced, while "123=x" is not, since the whole name part is compared.
    const StringView entryName = eq == String::npos ? StringView(entry) : StringView(entry).substr(0, eq);
    if (SameText(entryName, id)) {
      entry = line;
      return;
    }
  }
  list.push_back(line);
}

}  // namespace

// ================================================================ statements

String TPJO_BoundSelect::Text() const {
  // An empty condition gives a select without WHERE, which returns all rows; callers that mean "no
  // ids" must not run it.
  return Where.Empty() ? Select : Select + u" WHERE " + Where.Render();
}

// Builds one bracketed comparison per id, joined by OR, with the ids as bound values. The prefix
// is empty or a table name with its dot, needed where a join has INVID in both tables. An empty id
// list gives an empty condition.
TSDO_SQLCondition PJO_InvIDsCondition(const std::vector<String>& invIDs, const String& columnPrefix) {
  TSDO_SQLCondition c;
  for (size_t i = 0; i < invIDs.size(); ++i) {
    if (i) c.Text(u" OR ");
    c.Text(u"(" + columnPrefix + u"INVID = ").Value(invIDs[i]).Text(u")");
  }
  return c;
}

// Builds one select for three questions. NextARNUM asks for the highest number and ignores the
// number argument, HasARNUM asks for an exact number, and HasENWNR uses textValue1 with the number
// and ignores textValue2.
TPJO_BoundSelect PJO_SQLArchiveCheck(const TSDODatabase& db, TPJO_ArchiveCheck kind, const String& headTable,
                                     const String& invID, const String& textValue1, const String& textValue2,
                                     int32_t number) {
  // The head table's name is joined into the statement text, so it has to be a plain identifier.
  SDO_CheckIdentifier(headTable);
  const String reg = LocRegTable(db, u"LOC_LOCREG");
  const String join = TSDOBASDatabase::InnerJoinPRJID_LOCID(LocRegTable(db, u"LOC_" + headTable), reg);
  TPJO_BoundSelect s;
  // the register's INVID: the head table may carry a column of that name too
  s.Select = (kind == TPJO_ArchiveCheck::NextARNUM ? u"SELECT MAX(ARNUM) FROM " : u"SELECT " + reg + u".INVID FROM ") +
             join;
  // The location being edited is left out, so its own stored number neither raises the maximum nor
  // counts as a duplicate. This term comes first, which is why the ones below can begin with AND.
  s.Where.Text(reg + u".INVID <> ").Value(invID);
  switch (kind) {
    case TPJO_ArchiveCheck::NextARNUM:
      s.Where.Text(u" AND TK25 = ").Value(textValue1).Text(u" AND ARFACH = ").Value(textValue2);
      break;
    case TPJO_ArchiveCheck::HasARNUM:
      s.Where.Text(u" AND TK25 = ").Value(textValue1).Text(u" AND ARFACH = ").Value(textValue2);
      s.Where.Text(u" AND ARNUM = ").Value(int64_t(number));
      break;
    case TPJO_ArchiveCheck::HasENWNR:
      s.Where.Text(u" AND EINWANDNR = ").Value(textValue1).Text(u" AND LFDNR = ").Value(int64_t(number));
      break;
  }
  return s;
}

TPJO_BoundSelect PJO_SQLDuplicateCoordinates(const TSDODatabase& db, const String& invID, double x, double y) {
  TPJO_BoundSelect s;
  s.Select = u"SELECT INVID FROM " + LocRegTable(db, u"LOC_LOCREG");
  s.Where.Text(u"INVID <> ").Value(invID);
  // Coordinates are bound as doubles from a text with a decimal point, independent of regional
  // settings. The comparison is for equality, without a tolerance.
  s.Where.Text(u" AND XCOORD = ").Value(Ext_Str::FloatToDotStr(x), TStavixFieldType::stavft_Double);
  s.Where.Text(u" AND YCOORD = ").Value(Ext_Str::FloatToDotStr(y), TStavixFieldType::stavft_Double);
  return s;
}

void PJO_SubRegisterNameRead(const TSDODatabase& db, const String& subRegister, String& fieldList, String& fromText,
                             String& columnPrefix) {
  const String sub = LocRegTable(db, u"LOC_" + subRegister);
  // INVID is qualified because both joined tables have it. The order of the columns is a contract
  // with LOCATION_ReadREGNames, which reads them by position.
  fieldList = sub + u".INVID,SHORTNAME,INVNAME,INVZBEG,INVZEND,OPT_PARAM";
  fromText = TSDOBASDatabase::InnerJoinPRJID_LOCID(sub, LocRegTable(db, u"LOC_LOCREG"));
  columnPrefix = sub + u".";
}

// Accepts a single table name or exactly the join that InnerJoinPRJID_LOCID produces. The two
// names are cut out and checked, the join is built again from them and compared with the whole
// text, so extra conditions or further tables are refused.
bool PJO_IsRegisterFromText(const String& fromText) {
  const String from = LocRegTrim(fromText);
  if (SDO_IsValidTableName(from)) return true;
  const size_t join = from.find(u" INNER JOIN ");
  if (join == String::npos) return false;
  const String first = from.substr(0, join);
  const size_t on = from.find(u" ON ", join);
  if (on == String::npos) return false;
  // 12 is the length of " INNER JOIN " with its two blanks, so the second name runs from there up
  // to " ON ".
  const String second = from.substr(join + 12, on - join - 12);
  if (!SDO_IsValidTableName(first) || !SDO_IsValidTableName(second)) return false;
  return TSDOBASDatabase::InnerJoinPRJID_LOCID(first, second) == from;
}

// ================================================================ operations

int64_t TPJO_Database::LOCATION_GetFreeUniqueID(String& projectID, int32_t& locationID) {
  const String table = SDO_GetPrefixTabName(u"LOC_LOCREG");
  const String maxInvID = GetFieldValueUserSQL(u"SELECT MAX(INVID) FROM " + SDO_GetOwnerTabName(table));
  // An empty register starts at 1, which gives the project id 000000 and location 1.
  int64_t number = 1;
  if (!maxInvID.empty()) {
    const String head = maxInvID.substr(0, 10);
    int64_t value = 0;
    // The digit test comes before the conversion so that signs and blanks are refused as well, not
    // just values that fail to convert.
    if (!LocRegAllDigits(head) || !SDO_TextToInt64(head, value))
      throw EStavixError::CreateResFmt(1608, {table, String(u"INVID")});
    // A highest id 0000120034 gives 120035, padded to 0000120035: project id 000012 and location
    // 35.
    number = value + 1;
    // location ids run from 1 to 9998; 9999 marks the stored defaults
    if (number % 10000 == 9999) number += 2;
    // After 0000019998 the next number 19999 is raised by 2 to 20001; after 0000019999 the next
    // number 20000 is raised by 1. Both give location 1 of the following project id.
    if (number % 10000 == 0) number += 1;
  }
  // Ten digits are the limit of the id. The check follows the corrections because they can cross
  // it: 9999999999 becomes 10000000001 and is refused.
  if (number > 9999999999LL) throw EStavixError::CreateResFmt(kBASMsgNoFreeID, {String(u"INVID"), table});
  const String text = Ext_Str::IntToStrZeroPad(number, 10);
  projectID = text.substr(0, 6);
  locationID = Ext_Str::TextToInt(text.substr(6, 4));
  return number;
}

String TPJO_Database::LOCATION_GetObjectTypeDesc(const String& projectID, int32_t locationID) {
  TSDO_SQLCondition c(u"PRJ_ID = ");
  c.Value(projectID).Text(u" AND LOCID = ").Value(int64_t(locationID));
  // The value starts empty and the result of the read is not tested, so a row that supplies no
  // value leads to an empty description.
  String value;
  GetFieldValue(SDO_GetPrefixTabName(u"LOC_LOCREG"), u"LOCTYPE", c, value);
  return value;
}

void TPJO_Database::LOCATION_GetCoords(const String& invID, double& x, double& y) {
  const String table = SDO_GetPrefixTabName(u"LOC_LOCREG");
  const TSDO_SQLCondition c = TSDO_SQLCondition(u"INVID = ").Value(invID);
  String xText, yText;
  // The two coordinates are read by separate statements that share one condition. Text is read
  // first and converted below.
  GetFieldValue(table, u"XCOORD", c, xText);
  GetFieldValue(table, u"YCOORD", c, yText);
  x = Ext_Str::TextToFloat(xText);
  y = Ext_Str::TextToFloat(yText);
}

void TPJO_Database::LOCATION_ReadREGInfo(const std::vector<String>& invIDs, const String& fromText,
                                         const String& fieldList, const String& invIDColumnPrefix,
                                         TSClass_Table& result) {
  // Field list, source and column prefix all become statement text and are checked before the
  // first batch runs, so a refused argument leaves the result table untouched.
  LocRegCheckFieldList(fieldList);
  if (!PJO_IsRegisterFromText(fromText)) throw EStavixError::CreateResFmt(kLocRegMsgFromText, {fromText});
  if (!invIDColumnPrefix.empty() &&
      (invIDColumnPrefix.back() != u'.' || !SDO_IsValidTableName(invIDColumnPrefix.substr(0, invIDColumnPrefix.size() - 1))))
    throw EStavixError::CreateResFmt(kBASMsgInvalidFieldList, {invIDColumnPrefix + u"INVID"});
  // The ids are split into batches to limit the number of bound values in one statement. An empty
  // list runs no statement, which also avoids a select without a condition.
  for (size_t start = 0; start < invIDs.size(); start += kLocRegIdBatch) {
    const size_t end = std::min(invIDs.size(), start + kLocRegIdBatch);
    const std::vector<String> batch(invIDs.begin() + std::ptrdiff_t(start), invIDs.begin() + std::ptrdiff_t(end));
    TPJO_BoundSelect s;
    s.Select = u"SELECT " + fieldList + u" FROM " + LocRegTrim(fromText);
    s.Where = PJO_InvIDsCondition(batch, invIDColumnPrefix);
    // rtcoo_AppendData keeps the rows of earlier batches, which would otherwise be cleared. Rows
    // that were in the table before the call stay as well.
    LocRegReadBound(*this, s, result, result.FieldDefs()->Count(),
              TReadTableContentOptions{LocRegRO::rtcoo_AppendData, LocRegRO::rtcoo_ExpandStructure});
  }
}

void TPJO_Database::LOCATION_ReadREGNames(uint8_t objectKind, std::vector<String>& invIDs) {
  // Turns the entries into "id=name" in place. Ids that no register returns keep their entry as it
  // was given.
  if (invIDs.empty()) return;
  // the ids as they were given: the entries are replaced while reading
  std::vector<String> ids;
  // Entries that already have a name, such as "12=old", are reduced to the id, so the list can be
  // passed in again to refresh the names.
  for (const String& entry : invIDs) ids.push_back(Ext_Str::TextBeforeChar(entry, u'=', true));
  if (objectKind == 0) {
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    LOCATION_ReadREGInfo(ids, LocRegTable(*this, u"LOC_LOCREG"), u"INVID,LONGNAME", String(), *table);
    for (int i = 0; i < table->RecordCount(); ++i) {
      const TSClass_Record& r = *table->GetRecord(i);
      LocRegSetIdEntry(invIDs, r.GetValue(0), r.GetValue(1));
    }
    return;
  }
  // Both registers are asked for all ids, since the id's register is not known beforehand. PRBREG
  // comes second, so its name would replace one set from FILREG.
  for (const char16_t* sub : {u"FILREG", u"PRBREG"}) {
    String fields, from, prefix;
    PJO_SubRegisterNameRead(*this, sub, fields, from, prefix);
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    LOCATION_ReadREGInfo(ids, from, fields, prefix, *table);
    // columns: INVID, SHORTNAME, INVNAME, INVZBEG, INVZEND, OPT_PARAM
    for (int i = 0; i < table->RecordCount(); ++i) {
      const TSClass_Record& r = *table->GetRecord(i);
      // Bit 4 of OPT_PARAM selects the unit text; an option value of 6 contains it and 3 does not.
      // The depths are printed as stored, without conversion.
      const bool feet = (r.GetValueInt(5) & 4) != 0;
      // Short name B1, name F2 and depths 1.5 and 3 give "B1 : F2 (1.50 - 3.00m)", or "ft." in
      // place of "m" when the bit is set.
      const String name = r.GetValue(1) + u" : " + r.GetValue(2) + u" (" +
                          Ext_Str::FloatToDotStrFixed(2, r.GetValueReal(3)) + u" - " +
                          Ext_Str::FloatToDotStrFixed(2, r.GetValueReal(4)) + (feet ? u"ft." : u"m") + u")";
      LocRegSetIdEntry(invIDs, r.GetValue(0), name);
    }
  }
}

String TPJO_Database::LOCATION_ReadDataSequenceBlob(const String& projectID, int32_t locationID, int32_t dataSeqID,
                                                    const String& registerDescriptor) {
  // Project id and register descriptor are checked before the statement is put together; the
  // sequence id is bound.
  LocRegCheckProjectID(projectID);
  SDO_CheckIdentifier(registerDescriptor);
  TSDO_SQLCondition where = GetSQLPrjIDLOCID(projectID, locationID);
  where.Text(u" AND (SNDID = ").Value(int64_t(dataSeqID)).Text(u")");
  TSDO_DF_DataRecord params;
  where.AssignParams(params);
  // The blob is a packed archive whose first entry is the text. An empty blob gives an empty
  // string and is not treated as an error.
  TMemoryStream blob;
  SDO_GetBlobData(u"SELECT SNDDATA FROM " + LocRegTable(*this, u"LOC_" + registerDescriptor) + u" WHERE " +
                      where.Render(),
                  params, blob);
  if (blob.Size() == 0) return String();
  // the archive and its content are bounded before they are used
  constexpr int64_t kMaxSoundingBytes = 64 * 1024 * 1024;
  // The packed size is tested first, so an oversized archive is refused before unpacking starts.
  // The limit is 67108864 bytes, and the same limit then applies to the unpacked content.
  if (int64_t(blob.Size()) > kMaxSoundingBytes) throw EStavixError::CreateResFmt(60603, {dataSeqID, kMaxSoundingBytes});
  // unpacking stops at the bound, whatever size the archive states
  if (!UnzipFirstEntry(blob, size_t(kMaxSoundingBytes)))
    throw EStavixError::CreateResFmt(60603, {dataSeqID, kMaxSoundingBytes});
  const Bytes& data = blob.Data();
  // The length is passed explicitly because the unpacked bytes need not end with a zero. They are
  // single-byte text and are widened here.
  return Ext_Str::AnsiToWide(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), false);
}

int32_t TPJO_Database::LOCATION_GetNextARNUM(const String& headTable, const String& invID, const String& tk25,
                                             const String& arfach) {
  const String value = Ext_Str::Trim(
      LocRegFirstValue(*this, PJO_SQLArchiveCheck(*this, TPJO_ArchiveCheck::NextARNUM, headTable, invID, tk25, arfach, 0)));
  // MAX over no rows is null and arrives as an empty text, so the first number for a pair of tk25
  // and arfach is 1. With a highest number of 17 the result is 18; gaps below the maximum are not
  // filled.
  if (value.empty()) return 1;
  int32_t n = 0;
  if (!Ext_Str::TryTextToInt(value, n)) throw EConvertError(u"'" + value + u"' is not a valid integer value");
  return n + 1;
}

bool TPJO_Database::LOCATION_HasARNUM(const String& headTable, const String& invID, const String& tk25,
                                      const String& arfach, int32_t arnum) {
  // The select returns the ids of other locations with this number, so any non-empty first value
  // means that it is taken.
  return !LocRegFirstValue(*this, PJO_SQLArchiveCheck(*this, TPJO_ArchiveCheck::HasARNUM, headTable, invID, tk25, arfach,
                                                arnum))
              .empty();
}

bool TPJO_Database::LOCATION_HasENWNR(const String& headTable, const String& invID, const String& registrationNumber,
                                      int32_t runningNumber) {
  // The registration number and the running number must both match; the unused second text is
  // passed empty.
  return !LocRegFirstValue(*this, PJO_SQLArchiveCheck(*this, TPJO_ArchiveCheck::HasENWNR, headTable, invID,
                                                registrationNumber, String(), runningNumber))
              .empty();
}

bool TPJO_Database::LOCATION_HasDuplicateCoordinates(const String& invID, double x, double y, String& longName) {
  // Cleared first, so the caller does not keep an old name when there is no duplicate.
  longName.clear();
  // With several matches, the one the database returns first is reported, since the select has no
  // order.
  const String found = LocRegFirstValue(*this, PJO_SQLDuplicateCoordinates(*this, invID, x, y));
  if (found.empty()) return false;
  TPJO_BoundSelect s;
  s.Select = u"SELECT LONGNAME FROM " + LocRegTable(*this, u"LOC_LOCREG");
  s.Where.Text(u"INVID = ").Value(found);
  // The name is informative only: the result is true even if the location found has an empty long
  // name.
  longName = LocRegFirstValue(*this, s);
  return true;
}

}  // namespace stavix
