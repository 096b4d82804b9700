// The tables a single query or an SQL step uses: their names, the select
// list of all of them, the measurement value table of a data type among
// them, and the owner prefix put in front of them inside an SQL text.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSDODatabase;

class TSClass_SQTable : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQTable, TS_Stavix)
 public:
  void InitProperties() override;
  // 10614 below a publication SQL step, else 6894.
  void InitHelpClassID() override;
  // The table name, or "not defined" when it is empty.
  String GetUserClassName() const override;
  void SetUserClassName(const String& name) override { SetTableName(name); }
  int32_t GetClassImageIndex() const override { return 109; }
  uint16_t GetClassChangeMsg() const override { return 306; }
  bool CollectionCompareItemID(String& id) const override;

  String TableName() const { return GetPVString(1); }
  void SetTableName(const String& v) { SetPVString(1, v); }
};

class TSClass_SQTables : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQTables, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 146; }
  uint16_t GetClassChangeMsg() const override { return 306; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQTable* Table(int i) const { return static_cast<TSClass_SQTable*>(At(i)); }
  TSClass_SQTable* AddTable(const String& tableName);
  void AddTables(const std::vector<String>& list);
  void GetTableNames(std::vector<String>& list) const;
  // Letter case ignored.
  bool HasTable(StringView tableName) const;
  // "T1.*,T2.*,..." (empty for no tables).
  String TablesSelectAll() const;
  // The first table "<prefix>_MES_<desc><kind>..." whose data-type
  // descriptor (characters 1-3 after "_MES_") is the descriptor and whose
  // kind (characters 4-8) is TAB01, VAL01, TXT01 or DAT01, both without
  // regard to case; the prefix part is compared exactly. Empty when none.
  String GetFullMESTableName(const TSDODatabase& database, StringView dataTypeDescriptor) const;
  String GetFullMESTableName(StringView tableSetPrefix, StringView dataTypeDescriptor) const;
  // The SQL with the owner put in front of every table of the list (see
  // SQ_AddOwnerToTables); an empty owner leaves it unchanged.
  String AddDBOwnerNames(const String& dbOwner, const String& sql) const;
};

// Puts the owner (a schema name ending in ".") in front of each occurrence
// of a table name in the SQL text, letter case ignored. Only whole
// identifier tokens outside string literals, quoted identifiers and
// comments are touched, and a token right after a "." (already qualified)
// is left alone, so a name is never prefixed twice and never inside a
// longer name or a value. An owner that is no valid identifier followed by
// "." raises the database layer's invalid-identifier error.
String SQ_AddOwnerToTables(const String& dbOwner, const std::vector<String>& tableNames, const String& sql);

}  // namespace stavix
