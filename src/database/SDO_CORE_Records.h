// Data-transfer records and command sets: everything read from or written to
// a database travels in these objects. Values are texts, one per field
// number: integers in decimal, reals with a point and no exponent, dates as
// DD.MM.YYYY and time stamps as DD.MM.YYYY hh:nn:ss.zzz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;

// The field types of the system's table definitions.
enum class TStavixFieldType : uint8_t {
  stavft_Text = 0,
  stavft_Small = 1,
  stavft_Long = 2,
  stavft_Double = 3,
  stavft_Date = 4,
  stavft_TimeStamp = 5,
  stavft_Blob = 6,
  stavft_Memo = 7,
  stavft_Unknown = 8
};

// The physical type of a column or parameter as the driver reports it.
enum class TSDO_FieldType : uint8_t {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraClob,
  ftLongWord,
  ftShortint
};

bool SDO_IsTextFieldType(TSDO_FieldType t);
bool SDO_IsIntegerFieldType(TSDO_FieldType t);
bool SDO_IsFloatFieldType(TSDO_FieldType t);
bool SDO_IsNumericFieldType(TSDO_FieldType t);  // integer or float types
bool SDO_IsDateFieldType(TSDO_FieldType t);      // date, time, date-time, time stamp
bool SDO_IsBlobFieldType(TSDO_FieldType t);

enum class TDDLAction : uint8_t {
  tddl_unknown = 0,
  tddl_Exists = 1,
  tddl_Check = 2,
  tddl_CheckOrCreate = 3,
  tddl_Create = 4,
  tddl_Delete = 5,
  tddl_DropFields = 6,
  tddl_AddField = 7,
  tddl_ModifyField = 8
};

enum class TCheckTableOption : uint8_t {
  ctopt_ExpandStructure = 0,
  ctopt_AllowAlternateOrder = 1,
  ctopt_RemoveFieldPrjID = 2,
  ctopt_CallFromLTPCreator = 3,
  ctopt_RaiseException = 4,
  ctopt_DetectDateTimeFields = 5
};

enum class TReadTableContentOption : uint8_t {
  rtcoo_ExpandStructure = 0,
  rtcoo_AllowAlternateOrder = 1,
  rtcoo_CountRecordsOnly = 2,
  rtcoo_AppendData = 3,
  rtcoo_DetectDateTimeFields = 4
};

enum class TExeCmdAction : uint8_t { tecmd_insert = 0, tecmd_update = 1, tecmd_delete = 2, tecmd_select = 3 };

// A set of one of the option enumerations: bit n for value n.
template <class E>
struct TSDOSet {
  uint8_t Bits = 0;
  TSDOSet() = default;
  TSDOSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  bool Has(E e) const { return (Bits >> uint8_t(e)) & 1u; }
  TSDOSet& Include(E e) {
    Bits = uint8_t(Bits | (1u << uint8_t(e)));
    return *this;
  }
  TSDOSet& Exclude(E e) {
    Bits = uint8_t(Bits & ~(1u << uint8_t(e)));
    return *this;
  }
  bool operator==(const TSDOSet&) const = default;
};
using TCheckTableOptions = TSDOSet<TCheckTableOption>;
using TReadTableContentOptions = TSDOSet<TReadTableContentOption>;

// One value of a record.
struct TSDO_DF_ColEntry {
  int32_t Idx = 0;
  String HDat;
};

// One row: at most one entry per field number, in the order of first setting;
// an empty value is never stored.
class TSDO_DF_DataRecord {
 public:
  std::vector<TSDO_DF_ColEntry> Data;
  int32_t RecID = 0;

  void SetStringValue(int32_t fieldNr, const String& value);
  void SetStringValue(int32_t fieldNr, String&& value);
  String GetStringValue(int32_t fieldNr) const;
  // The stored text or nullptr (no copy).
  const String* FindValue(int32_t fieldNr) const;
  void SetIntValue(int32_t fieldNr, int64_t value);
  int32_t GetIntValue(int32_t fieldNr) const;
  double GetRealValue(int32_t fieldNr) const;
  void SetDateValue(int32_t fieldNr, double date);
  double GetDateValue(int32_t fieldNr) const;
  void SetTimeStamp(int32_t fieldNr, double dt);
  double GetTimeStamp(int32_t fieldNr) const;
  int GetIdxOfIdx(int32_t idx) const;
  void Assign(const TSDO_DF_DataRecord& source);
};

class TSDO_DF_DataRecords {
 public:
  std::vector<std::unique_ptr<TSDO_DF_DataRecord>> Items;
  int Count() const { return int(Items.size()); }
  TSDO_DF_DataRecord* operator[](int i) const { return Items.at(size_t(i)).get(); }
  TSDO_DF_DataRecord* Add();
  void Clear() { Items.clear(); }
  void Assign(const TSDO_DF_DataRecords& source);
};

class TSDO_DF_FldEntry {
 public:
  TSDO_DF_FldEntry() = default;
  TSDO_DF_FldEntry(String name, TStavixFieldType type, uint16_t len, int32_t opt = 0)
      : FldName(std::move(name)), FldType(type), FldLen(len), FldOpt(opt) {}
  String FldName;
  TStavixFieldType FldType = TStavixFieldType::stavft_Text;
  uint16_t FldLen = 0;  // text length; 0 for a memo without limit
  int32_t FldOpt = 0;   // bit 0: index when created, bit 1: unique index
  TSDO_FieldType FldBDETyp = TSDO_FieldType::ftUnknown;
  int32_t PhysIndex = -1;
  bool IsFullMemo() const { return FldType == TStavixFieldType::stavft_Memo && FldLen == 0; }
};

class TSDO_DF_TabDef {
 public:
  std::vector<std::unique_ptr<TSDO_DF_FldEntry>> Items;
  int Count() const { return int(Items.size()); }
  TSDO_DF_FldEntry* operator[](int i) const { return Items.at(size_t(i)).get(); }
  TSDO_DF_FldEntry* Add(const String& name, TStavixFieldType type, uint16_t len, int32_t opt = 0);
  TSDO_DF_FldEntry* FindField(StringView name) const;
  // The entry whose field number is idx, or null.
  TSDO_DF_FldEntry* ByIndex(int32_t idx) const {
    return idx >= 0 && idx < Count() ? Items[size_t(idx)].get() : nullptr;
  }
  String GetDataSourceFieldList() const;
  void Clear() { Items.clear(); }
  void Assign(const TSDO_DF_TabDef& source);
};

// The first character of a table-names request, followed by the database name.
inline constexpr char16_t kSDOGetTableNamesChar = u'\u0087';

class TSDO_DF_SQLCmd {
 public:
  String SQLCmd;
  void Clear() { SQLCmd.clear(); }
  void Assign(const TSDO_DF_SQLCmd& source) { SQLCmd = source.SQLCmd; }
  bool IsGetTableNames() const { return !SQLCmd.empty() && SQLCmd[0] == kSDOGetTableNamesChar; }
  // The text with every CR and LF replaced by a blank.
  String SQLCmdText() const;
};

class TSDO_DF_ReadCommand {
 public:
  TSDO_DF_SQLCmd SQLCmd;
  TSDO_DF_TabDef TabDef;
  TSDO_DF_DataRecords DataRecords;  // parameter records in, result rows out
  int32_t RecIDField = 0;           // -1: number the rows 1, 2, 3 ...
  int32_t ReadColumns = 0;          // -1 with rtcoo_ExpandStructure: all columns
  TS_Stavix* FBlobObjectColl = nullptr;  // receives geometry objects; not owned
  TReadTableContentOptions CommandOptions;
  // The one parameter record only carries the bound values of a plain
  // statement: the command is run once as a plain query (and so reads GIS
  // geometries into FBlobObjectColl).
  bool BoundValuesOnly = false;
};

// Appends one stored geometry (the class registered under id 1011) to the
// collection and reads it from a BLOB of a GIS result, which it takes over.
// A BLOB that is no geometry stream raises the stream's error and leaves the
// collection as it was; the reading is bounded by the BLOB's size.
void SDO_AppendBlobGeometry(TS_Stavix& collection, Bytes& blob);

class TSDO_DF_ReadCommandSet {
 public:
  std::vector<std::unique_ptr<TSDO_DF_ReadCommand>> CommandSet;
  TSDO_DF_ReadCommand* Add();
  // The non-empty values of field fldID of the records of command readCmdID.
  void GetStrings(int readCmdID, int32_t fldID, std::vector<String>& list) const;
  void CheckUniqueEntries(int readCmdID, int32_t fldID, const String& tblName, const String& fldName) const;
  int TestRelation(int readCmdID1, int32_t fldID1, int readCmdID2, int32_t fldID2, String& errorEntry) const;
};

class TSDO_DF_DDLCommand {
 public:
  TDDLAction DDLAction = TDDLAction::tddl_unknown;
  String TableName;
  TSDO_DF_TabDef TabDef;
  TCheckTableOptions CommandOptions{TCheckTableOption::ctopt_RaiseException};
  bool TabExists = false;
  bool StrCheckOK = false;
};

class TSDO_DF_DDLCommandSet {
 public:
  std::vector<std::unique_ptr<TSDO_DF_DDLCommand>> CommandSet;
  TSDO_DF_DDLCommand* Add(TDDLAction action, const String& tableName);
};

class TSDO_DF_ExecuteCommand {
 public:
  virtual ~TSDO_DF_ExecuteCommand() = default;
  TSDO_DF_SQLCmd SQLCmd;
  TSDO_DF_TabDef TabDef;  // parameter fields by field number
  TSDO_DF_DataRecords DataRecords;
  // A new empty record; a command whose statement binds values shared by
  // all its rows hands out records that already hold them.
  virtual TSDO_DF_DataRecord* AppendRecord() { return DataRecords.Add(); }
};

class TSDO_DF_ExecuteCommandSet {
 public:
  std::vector<std::unique_ptr<TSDO_DF_ExecuteCommand>> CommandSet;
  TSDO_DF_ExecuteCommand* Add(const String& sql);
};

// The rows of an opened data source, kept for lookups by key (defined with
// the read commands).
class TSDO_DataSourceQuery;

// A statement opened as a result that stays open for lookups of single rows
// by their key columns (the database's SDO_OpenDataSource opens it). The
// rows are kept in memory, at most kSDODataSourceMaxBytes of values.
class TSDO_DF_DataSource {
 public:
  TSDO_DF_DataSource();
  ~TSDO_DF_DataSource();
  TSDO_DF_DataSource(const TSDO_DF_DataSource&) = delete;
  TSDO_DF_DataSource& operator=(const TSDO_DF_DataSource&) = delete;

  // The statement; its values are parameters ":P<n>" whose values SQLParams
  // holds by field number.
  String SQL;
  TSDO_DF_DataRecord SQLParams;
  // The key columns of the lookups, separated by ";".
  String KeyFieldNames;
  // The fields read from the rows, by field number.
  TSDO_DF_TabDef TabDef;

  bool Active() const { return FADOQuery != nullptr; }
  // Frees the open result; nothing when closed.
  void CloseDataSource();
  // Every entry of TabDef gets the position of the result column of its name
  // (letter case ignored), -1 when the result has none.
  void DetectFields();
  // Finds the row whose key columns equal recordID (several key columns: the
  // parts of recordID separated by ";") and stores the values of the entries
  // with a position into the record under their field numbers, converted as
  // read commands convert them (empty values are not stored). False when
  // the data source is closed or no row matches.
  bool GetRecordData(const String& recordID, TSDO_DF_DataRecord& record) const;
  bool GetRecordData(int64_t recordID, TSDO_DF_DataRecord& record) const;

  // The open result (set by the database's SDO_OpenDataSource).
  std::unique_ptr<TSDO_DataSourceQuery> FADOQuery;
};

// The most bytes of values an open data source keeps.
inline constexpr size_t kSDODataSourceMaxBytes = size_t(64) << 20;

// Texts of values in records.
String SDO_IntText(int64_t v);
String SDO_RealText(double v);
// The same texts written into out (its buffer is reused, no temporary).
void SDO_AssignIntText(String& out, int64_t v);
void SDO_AssignRealText(String& out, double v);
// Reads a decimal text (a comma counts as a point); 0 for an invalid text.
double SDO_TextToReal(StringView text);
bool SDO_TextToInt64(StringView text, int64_t& value);

}  // namespace stavix
